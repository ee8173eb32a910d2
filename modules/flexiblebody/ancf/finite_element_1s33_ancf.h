#ifndef JORVAK_FLEXIBLEBODY_ANCF_FINITE_ELEMENT_1S33_ANCF_H
#define JORVAK_FLEXIBLEBODY_ANCF_FINITE_ELEMENT_1S33_ANCF_H

// FiniteElement1s33ANCF: one element of the spatial beam in absolute nodal coordinates,
// q = (r1, r1', r2, r2') in the body's frame of reference (12 entries), interpolated by
// cubic Hermite functions of the arc length s from node 1.
//
// Its frame at s is [t n b]: the unit slope t, the horizontal normal n = e_z × t (normalised)
// and b = t × n. The angular velocity is the rate of that frame: the twist about t and the
// bending rate t × ṙ'/|r'|; the rotational columns of JGeneralized are its derivative by
// u, so Jᵀu = (velocity, ω). A zero or vertical slope, and in computeh coincident nodes or a
// vertical chord, raise DegenerateGeometry.
//
// computeh: gravity minus the gradient of the elastic energy (axial, two bendings with the
// curl curvatures 1/R1 and 1/R2, torsion) measured in the frame of the chord, integrated in
// closed form; u is not read. Nothing here allocates but the operations returning matrices.

#include "matrix/matrices.h"
#include "modules/flexiblebody/ancf/hermite.h"
#include "modules/flexiblebody/discretization_interface.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FiniteElement1s33ANCF : public DiscretizationInterface {
 public:
  // I0 torsion (with G), I1 bending about the chord frame's e2, I2 about e3; g gravity (3).
  FiniteElement1s33ANCF(double l0, double rho, double E, double G, double A, double I0, double I1, double I2,
                        const talvix::Vec &g);
  ~FiniteElement1s33ANCF() override;

  const talvix::SymMat &getM() const override { return M; }
  const talvix::Vec &geth() const override { return h; }
  const talvix::SqrMat &getdhdq() const override { return dhdq; }
  const talvix::SqrMat &getdhdu() const override { return dhdu; }
  int getqSize() const override { return 12; }
  int getuSize() const override { return 12; }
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
  virtual talvix::Mat computeJacobianOfMotion(const talvix::Vec &q, double s) { return JGeneralized(q, s); }

  // Each radius of magnitude above epsroot sets its curvature; a smaller one leaves it.
  void setCurlRadius(double R1, double R2);
  // The element has no material damping: always std::runtime_error.
  void setMaterialDamping(double);
  void initM();

  talvix::Mat GlobalShapeFunctions(double s) const;
  talvix::Vec3 getTangent(const talvix::Vec &q, double s) const;
  talvix::Vec3 getNormal(const talvix::Vec &q, double s) const;
  talvix::Vec3 getBinormal(const talvix::Vec &q, double s) const;
  // (position, Cardan angles of the orientation).
  talvix::Vec LocateBalken(const talvix::Vec &q, double s);
  // 12 × 6: translation in columns 0…2, rotation in 3…5, both in the body's frame.
  talvix::Mat JGeneralized(const talvix::Vec &q, double s);
  // (position, Cardan angles, velocity, angular velocity).
  talvix::Vec StateBalken(const talvix::Vec &q, const talvix::Vec &u, double s);

  double getLength() const { return l0; }
  double getCurvature1() const { return wr1; }
  double getCurvature2() const { return wr2; }

 protected:
  double l0, rho, E, G, A, I0, I1, I2;
  double wr1{0}, wr2{0};
  talvix::Vec g;
  talvix::SymMat M;
  talvix::Vec h;
  talvix::SqrMat dhdq, dhdu;
  ancf::HermiteIntegrals integrals;

  // The frame at s: the slope r', its length, the length of its horizontal part and the
  // columns t, n, b; a zero or vertical slope raises DegenerateGeometry naming `operation`.
  struct Frame {
    double r1[3], len, horizontal;
    double t[3], n[3], b[3];
  };
  Frame frameAt(const talvix::Vec &q, double s, const char *operation) const;
};

} // namespace JorvakFlexibleBody

#endif
