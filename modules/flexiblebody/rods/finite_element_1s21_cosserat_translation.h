#ifndef JORVAK_FLEXIBLEBODY_RODS_FINITE_ELEMENT_1S21_COSSERAT_TRANSLATION_H
#define JORVAK_FLEXIBLEBODY_RODS_FINITE_ELEMENT_1S21_COSSERAT_TRANSLATION_H

// FiniteElement1s21CosseratTranslation: one segment of the planar Cosserat rod, q = (x₁, y₁,
// φ, x₂, y₂): the two nodes in the x–y plane of the body's frame of reference and the angle
// of the segment's cross-section against x. It carries the lumped mass (half the segment at
// each node, ρ·l0·I1 on φ), axial and shear stiffness (strains ε = t·Δr/l0 − 1, γ = n·Δr/l0),
// their damping (c0, c1) and the weight (g_x, g_y). computeh overwrites h in place.

#include "matrix/matrices.h"
#include "modules/flexiblebody/discretization_interface.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FiniteElement1s21CosseratTranslation : public DiscretizationInterface {
 public:
  FiniteElement1s21CosseratTranslation(double l0, double rho, double A, double E, double G, double I1,
                                       const talvix::Vec &g);
  ~FiniteElement1s21CosseratTranslation() override;

  const talvix::SymMat &getM() const override { return M; }
  const talvix::Vec &geth() const override { return h; }
  const talvix::SqrMat &getdhdq() const override { return dhdq; }
  const talvix::SqrMat &getdhdu() const override { return dhdu; }
  int getqSize() const override { return 5; }
  int getuSize() const override { return 5; }
  // M is constant (initM).
  void computeM(const talvix::Vec &) override {}
  void computeh(const talvix::Vec &q, const talvix::Vec &u) override;
  [[noreturn]] void computedhdz(const talvix::Vec &, const talvix::Vec &) override;
  double computeKineticEnergy(const talvix::Vec &q, const talvix::Vec &u) override;
  double computeGravitationalEnergy(const talvix::Vec &q) override;
  double computeElasticEnergy(const talvix::Vec &q) override;

  void setMaterialDamping(double c0_, double c1_) {
    c0 = c0_;
    c1 = c1_;
  }
  void initM();
  // (position 3, angles 3, velocity 3, angular velocity 3) at s from the first node.
  const talvix::Vec &computeStateTranslation(const talvix::Vec &q, const talvix::Vec &u, double s);

  [[noreturn]] talvix::Vec3 getPosition(const talvix::Vec &, double);
  [[noreturn]] talvix::SqrMat3 getOrientation(const talvix::Vec &, double);
  [[noreturn]] talvix::Vec3 getVelocity(const talvix::Vec &, const talvix::Vec &, double);
  [[noreturn]] talvix::Vec3 getAngularVelocity(const talvix::Vec &, const talvix::Vec &, double);
  [[noreturn]] talvix::Mat computeJXqG(const talvix::Vec &, double);
  [[noreturn]] talvix::Mat getJacobianOfMotion(const talvix::Vec &q, double s) { computeJXqG(q, s); }

 private:
  double l0, rho, A, E, G, I1;
  talvix::Vec g;
  double c0{0}, c1{0};
  double kappa{1.0};  // shear correction factor
  talvix::SymMat M;
  talvix::Vec h;
  talvix::SqrMat dhdq, dhdu;
  talvix::Vec X;
};

} // namespace JorvakFlexibleBody

#endif
