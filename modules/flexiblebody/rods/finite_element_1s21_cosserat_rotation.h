#ifndef JORVAK_FLEXIBLEBODY_RODS_FINITE_ELEMENT_1S21_COSSERAT_ROTATION_H
#define JORVAK_FLEXIBLEBODY_RODS_FINITE_ELEMENT_1S21_COSSERAT_ROTATION_H

// FiniteElement1s21CosseratRotation: the bending spring at a node of the planar Cosserat rod,
// q = (φ_a, x, y, φ_b): the angles of the segments before and after the node and the node.
// Moment m = E·I1·((φ_b − φ_a)/l0 − κ0), h = (m, 0, 0, −m); no mass, damping or weight.

#include "matrix/matrices.h"
#include "modules/flexiblebody/discretization_interface.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FiniteElement1s21CosseratRotation : public DiscretizationInterface {
 public:
  FiniteElement1s21CosseratRotation(double l0, double E, double G, double I1);
  ~FiniteElement1s21CosseratRotation() override;

  [[noreturn]] const talvix::SymMat &getM() const override;
  const talvix::Vec &geth() const override { return h; }
  const talvix::SqrMat &getdhdq() const override { return dhdq; }
  const talvix::SqrMat &getdhdu() const override { return dhdu; }
  int getqSize() const override { return 4; }
  int getuSize() const override { return 4; }
  [[noreturn]] void computeM(const talvix::Vec &) override;
  void computeh(const talvix::Vec &q, const talvix::Vec &u) override;
  [[noreturn]] void computedhdz(const talvix::Vec &, const talvix::Vec &) override;
  [[noreturn]] double computeKineticEnergy(const talvix::Vec &, const talvix::Vec &) override;
  [[noreturn]] double computeGravitationalEnergy(const talvix::Vec &) override;
  double computeElasticEnergy(const talvix::Vec &q) override;

  // |R| ≤ epsroot keeps the curvature offset (a straight rod by default).
  void setCurlRadius(double R);

  [[noreturn]] talvix::Vec3 getPosition(const talvix::Vec &, double);
  [[noreturn]] talvix::SqrMat3 getOrientation(const talvix::Vec &, double);
  [[noreturn]] talvix::Vec3 getVelocity(const talvix::Vec &, const talvix::Vec &, double);
  [[noreturn]] talvix::Vec3 getAngularVelocity(const talvix::Vec &, const talvix::Vec &, double);
  [[noreturn]] talvix::Mat computeJXqG(const talvix::Vec &, double);
  [[noreturn]] talvix::Mat getJacobianOfMotion(const talvix::Vec &q, double s) { computeJXqG(q, s); }

 private:
  double l0, E, G, I1;
  double kappa0{0};
  talvix::Vec h;
  talvix::SqrMat dhdq, dhdu;
};

} // namespace JorvakFlexibleBody

#endif
