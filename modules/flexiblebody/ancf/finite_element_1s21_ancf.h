#ifndef JORVAK_FLEXIBLEBODY_ANCF_FINITE_ELEMENT_1S21_ANCF_H
#define JORVAK_FLEXIBLEBODY_ANCF_FINITE_ELEMENT_1S21_ANCF_H

// FiniteElement1s21ANCF: one element of the planar beam in absolute nodal coordinates,
// q = (r1, r1', r2, r2') in the x–y plane of the body's frame of reference (8 entries),
// interpolated by cubic Hermite functions of the arc length s from node 1. It has a
// constant consistent mass matrix and closed-form forces: gravity, axial and bending
// elasticity measured in the frame of the chord (with the curvature 1/R of a curled
// stress-free beam), material damping of the strain and curvature rates, and, in the
// Euler perspective, the inertia of the material moving along the axis at speed c.
//
// The angular velocity is the rate of the tangent angle, (x'ẏ' − y'ẋ')/|r'|², and the
// rotational column of the Jacobian is its derivative by u, so that moments on frames of
// the beam do the work they should. A zero slope, or coincident nodes in computeh, raise
// DegenerateGeometry.

#include "matrix/matrices.h"
#include "modules/flexiblebody/ancf/hermite.h"
#include "modules/flexiblebody/discretization_interface.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FiniteElement1s21ANCF : public DiscretizationInterface {
 public:
  // g: gravity in the body's frame of reference (entries 0 and 1 are used).
  FiniteElement1s21ANCF(double l0, double rhoA, double EA, double EI, const talvix::Vec &g, bool eulerPerspective = false,
                        double axialVelocity = 0);
  ~FiniteElement1s21ANCF() override;

  const talvix::SymMat &getM() const override { return M; }
  const talvix::Vec &geth() const override { return h; }
  const talvix::SqrMat &getdhdq() const override { return dhdq; }
  const talvix::SqrMat &getdhdu() const override { return dhdu; }
  int getqSize() const override { return 8; }
  int getuSize() const override { return 8; }
  void computeM(const talvix::Vec &q) override;
  void computeh(const talvix::Vec &q, const talvix::Vec &u) override;
  void computedhdz(const talvix::Vec &q, const talvix::Vec &u) override;
  double computeKineticEnergy(const talvix::Vec &q, const talvix::Vec &u) override;
  double computeGravitationalEnergy(const talvix::Vec &q) override;
  double computeElasticEnergy(const talvix::Vec &q) override;

  virtual talvix::Vec3 getPosition(const talvix::Vec &q, double s);
  virtual talvix::SqrMat3 getOrientation(const talvix::Vec &q, double s);
  virtual talvix::Vec3 getVelocity(const talvix::Vec &q, const talvix::Vec &u, double s);
  virtual talvix::Vec3 getAngularVelocity(const talvix::Vec &q, const talvix::Vec &u, double s);
  virtual talvix::Mat getJacobianOfMotion(const talvix::Vec &q, double s) { return JGeneralized(q, s); }

  // |R| < epsroot: std::runtime_error "CurlRadius must not be 0!\n", the curvature kept.
  void setCurlRadius(double R);
  void setMaterialDamping(double strainDamping_, double curvatureDamping_);
  void initM();

  talvix::Mat GlobalShapeFunctions(double s) const;
  talvix::Mat GlobalShapeFunctions_1stDerivative(double s) const;
  talvix::Vec3 getTangent(const talvix::Vec &q, double s) const;
  // 8 × 3: translation (x, y) in columns 0 and 1, the rotation about z in column 2.
  talvix::Mat JGeneralized(const talvix::Vec &q, double s) const;
  // (x, y, φ), φ the tangent angle.
  talvix::Vec LocateBalken(const talvix::Vec &q, double s);
  // (x, y, φ, vx, vy, ω), agreeing with getPosition, getVelocity and getAngularVelocity.
  talvix::Vec StateBalken(const talvix::Vec &q, const talvix::Vec &u, double s);

  double getLength() const { return l0; }
  double getCurvature() const { return wr; }
  bool inEulerPerspective() const { return eulerPerspective; }
  double getAxialVelocity() const { return axialVelocity; }

 protected:
  double l0, rhoA, EA, EI;
  bool eulerPerspective;
  double axialVelocity;
  double wr{0};
  double strainDamping{0};
  double curvatureDamping{0};
  talvix::Vec g;
  talvix::SymMat M;
  talvix::Vec h;
  talvix::SqrMat dhdq, dhdu;
  ancf::HermiteIntegrals integrals;

  // The slope (x', y') at s; a zero slope raises DegenerateGeometry naming `operation`.
  void slopeAt(const talvix::Vec &q, double s, double r1[2], const char *operation) const;
};

} // namespace JorvakFlexibleBody

#endif
