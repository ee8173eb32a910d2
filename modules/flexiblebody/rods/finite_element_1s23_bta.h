#ifndef JORVAK_FLEXIBLEBODY_RODS_FINITE_ELEMENT_1S23_BTA_H
#define JORVAK_FLEXIBLEBODY_RODS_FINITE_ELEMENT_1S23_BTA_H

// FiniteElement1s23BTA: one element of a straight beam along x that bends in y and z and
// twists about x, without stretching. Coordinates per node (φ, v, v', w, w'): the torsion
// angle, linear in s, and two cubic Hermite deflections (v, w) held in the cross-section
// frame turned by φ, so that y = v·cos φ − w·sin φ and z = v·sin φ + w·cos φ.
//
// T = ½∫ρA(ẏ² + ż²) + ρI₀φ̇² ds, V = ½∫EI_z v'' ² + EI_y w'' ² ds + ½GI₀(φ₂ − φ₁)²/l0.
// M(q) and h(q, u) = −∂V/∂q + ∂T/∂q − Ṁu are integrated by five-point Gauss–Legendre
// quadrature in the turned frame, where the integrands are polynomials of degree ≤ 9 in s:
// the results are exact up to rounding. h adds the torsional damping c_t·(φ̇ⱼ − φ̇ᵢ) and
// carries no weight. Everything is in the body's frame of reference; all results are
// members, overwritten in place (no allocation per evaluation).

#include <stdexcept>

#include "matrix/matrices.h"
#include "modules/flexiblebody/discretization_interface.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FiniteElement1s23BTA : public DiscretizationInterface {
 public:
  // g is kept for the body's sake; the element applies no weight.
  FiniteElement1s23BTA(double l0, double rhoA, double EIy, double EIz, double rhoI0, double GI0, const talvix::Vec &g);
  ~FiniteElement1s23BTA() override;

  const talvix::SymMat &getM() const override { return M; }
  const talvix::Vec &geth() const override { return h; }
  const talvix::SqrMat &getdhdq() const override { return dhdq; }
  const talvix::SqrMat &getdhdu() const override { return dhdu; }
  int getqSize() const override { return 10; }
  int getuSize() const override { return 10; }
  void computeM(const talvix::Vec &q) override;
  void computeh(const talvix::Vec &q, const talvix::Vec &u) override;
  // Forward differences with step epsroot (21 evaluations of h); h is current afterwards.
  void computedhdz(const talvix::Vec &q, const talvix::Vec &u) override;
  [[noreturn]] double computeKineticEnergy(const talvix::Vec &, const talvix::Vec &) override;
  [[noreturn]] double computeGravitationalEnergy(const talvix::Vec &) override;
  [[noreturn]] double computeElasticEnergy(const talvix::Vec &) override;

  [[noreturn]] talvix::Vec3 getPosition(const talvix::Vec &q, double s);
  [[noreturn]] talvix::Vec3 getVelocity(const talvix::Vec &q, const talvix::Vec &u, double s);
  [[noreturn]] talvix::Vec3 getAngularVelocity(const talvix::Vec &q, const talvix::Vec &u, double s);
  [[noreturn]] void setMaterialDamping(double);
  [[noreturn]] void setLehrDamping(double);

  // At local s ∈ [0, l0]: (s, y, z, φ, a_z, −a_y), a_y and a_z the turned slopes.
  talvix::Vec getPositions(const talvix::Vec &q, double s) const;
  // (0, ẏ, ż, φ̇, −(Ḟ1'·sin φ + Ḟ2'·cos φ), Ḟ1'·cos φ − Ḟ2'·sin φ): the last two are the
  // rates of the small rotations about y and z without the φ̇ terms.
  talvix::Vec getVelocities(const talvix::Vec &q, const talvix::Vec &u, double s) const;
  // (1, dy/ds, dz/ds) normalised, the twist rate of the turned frame included.
  talvix::Vec3 getTangent(const talvix::Vec &q, double s) const;
  // Columns: the tangent, then the two cross-section axes.
  talvix::SqrMat3 getOrientation(const talvix::Vec &q, double s) const;
  // 10 × 5: row k the derivatives by q_k of (y, z, φ, −a_z, a_y).
  talvix::Mat JGeneralized(const talvix::Vec &q, double s) const;
  talvix::Mat getJacobianOfMotion(const talvix::Vec &q, double s) const { return JGeneralized(q, s); }

  double getLength() const { return l0; }

  // Set by the body.
  double torsionalDamping{0};

 private:
  double l0, rhoA, EIy, EIz, rhoI0, GI0;
  talvix::Vec g;
  talvix::SymMat M;
  talvix::Vec h;
  talvix::SqrMat dhdq, dhdu;
  double l0h2, l0h3;
  talvix::Vec h0, qP, uP;  // scratch of computedhdz
};

} // namespace JorvakFlexibleBody

#endif
