#ifndef JORVAK_FLEXIBLEBODY_RODS_FINITE_ELEMENT_1S33_COSSERAT_TRANSLATION_H
#define JORVAK_FLEXIBLEBODY_RODS_FINITE_ELEMENT_1S33_COSSERAT_TRANSLATION_H

// FiniteElement1s33CosseratTranslation: one segment of the spatial Cosserat rod, q = (r1, φ,
// r2): the two nodes and the Cardan angles of the segment's cross-section (directors t, n, b,
// the columns of R_x(α)·R_y(β)·R_z(γ)), all in the body's frame of reference. It carries the
// lumped mass (half the segment at each node), the rotary inertia ρ·l0·Θ(β, γ) on φ with its
// gyroscopic forces, axial and shear stiffness (strains t·Δr/l0 − 1, n·Δr/l0, b·Δr/l0), their
// damping (d_t, d_n, d_b; dissipation l0·Σ d·ε̇²) and the weight. M's translational diagonal is
// constant (initM); computeM refreshes the angle block only. computeh allocates nothing.

#include <memory>

#include "matrix/matrices.h"
#include "modules/flexiblebody/angles.h"
#include "modules/flexiblebody/discretization_interface.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FiniteElement1s33CosseratTranslation : public DiscretizationInterface {
 public:
  // g in the body's frame of reference (3 entries).
  FiniteElement1s33CosseratTranslation(double l0, double rho, double A, double E, double G, double In, double Ib,
                                       double It, const talvix::Vec &g, std::shared_ptr<Cardan> angle);
  ~FiniteElement1s33CosseratTranslation() override;

  const talvix::SymMat &getM() const override { return M; }
  const talvix::Vec &geth() const override { return h; }
  const talvix::SqrMat &getdhdq() const override { return dhdq; }
  const talvix::SqrMat &getdhdu() const override { return dhdu; }
  int getqSize() const override { return 9; }
  int getuSize() const override { return 9; }
  void computeM(const talvix::Vec &q) override;
  void computeh(const talvix::Vec &q, const talvix::Vec &u) override;
  [[noreturn]] void computedhdz(const talvix::Vec &, const talvix::Vec &) override;
  double computeKineticEnergy(const talvix::Vec &q, const talvix::Vec &u) override;
  double computeGravitationalEnergy(const talvix::Vec &q) override;
  double computeElasticEnergy(const talvix::Vec &q) override;

  void setMaterialDamping(double dt_, double dn_, double db_) {
    dt = dt_;
    dn = dn_;
    db = db_;
  }
  void initM();
  // (position 3, angles 3, velocity 3, angle rates 3) at s from the first node.
  const talvix::Vec &computeStateTranslation(const talvix::Vec &q, const talvix::Vec &u, double s);
  // Θ(β, γ): ½·ρ·l0·φ̇ᵀ·Θ·φ̇ is the segment's rotational kinetic energy.
  talvix::SymMat3 rotaryInertia(double beta, double gamma) const;

  [[noreturn]] talvix::Vec3 getPosition(const talvix::Vec &, double);
  [[noreturn]] talvix::SqrMat3 getOrientation(const talvix::Vec &, double);
  [[noreturn]] talvix::Vec3 getVelocity(const talvix::Vec &, const talvix::Vec &, double);
  [[noreturn]] talvix::Vec3 getAngularVelocity(const talvix::Vec &, const talvix::Vec &, double);
  [[noreturn]] talvix::Mat computeJXqG(const talvix::Vec &, double);
  [[noreturn]] talvix::Mat computeJacobianOfMotion(const talvix::Vec &q, double s) { computeJXqG(q, s); }

 private:
  double l0, rho, A, E, G, In, Ib, It;
  talvix::Vec g;
  double dt{0}, dn{0}, db{0};
  double kn{1.0}, kb{1.0};  // shear correction factors
  talvix::SymMat M;
  talvix::Vec h;
  talvix::SqrMat dhdq, dhdu;
  talvix::Vec X;
  std::shared_ptr<Cardan> angle;
};

} // namespace JorvakFlexibleBody

#endif
