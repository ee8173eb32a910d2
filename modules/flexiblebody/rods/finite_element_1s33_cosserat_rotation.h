#ifndef JORVAK_FLEXIBLEBODY_RODS_FINITE_ELEMENT_1S33_COSSERAT_ROTATION_H
#define JORVAK_FLEXIBLEBODY_RODS_FINITE_ELEMENT_1S33_COSSERAT_ROTATION_H

// FiniteElement1s33CosseratRotation: the bending and torsion springs at a node of the spatial
// Cosserat rod, q = (φ_a, r, φ_b): the Cardan angles of the segments before and after the
// node and the node's position. The curvatures come from φ' = (φ_b − φ_a)/l0 with the
// directors at φ̄ = (φ_a + φ_b)/2: torsion κ_t = b·(n_q·φ'), bending κ_n = t·(b_q·φ') and
// κ_b = n·(t_q·φ'); V = ½·l0·(E·I_n·(κ_n − κ_n0)² + G·I_t·κ_t² + E·I_b·(κ_b − κ_b0)²) and
// h = −∂V/∂q (h(3 … 5) = 0). No mass, damping or weight; computeh allocates nothing.

#include <memory>

#include "matrix/matrices.h"
#include "modules/flexiblebody/angles.h"
#include "modules/flexiblebody/discretization_interface.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FiniteElement1s33CosseratRotation : public DiscretizationInterface {
 public:
  FiniteElement1s33CosseratRotation(double l0, double E, double G, double In, double Ib, double It,
                                    std::shared_ptr<Cardan> angle);
  ~FiniteElement1s33CosseratRotation() override;

  [[noreturn]] const talvix::SymMat &getM() const override;
  const talvix::Vec &geth() const override { return h; }
  const talvix::SqrMat &getdhdq() const override { return dhdq; }
  const talvix::SqrMat &getdhdu() const override { return dhdu; }
  int getqSize() const override { return 9; }
  int getuSize() const override { return 9; }
  [[noreturn]] void computeM(const talvix::Vec &) override;
  // u is not used.
  void computeh(const talvix::Vec &q, const talvix::Vec &u) override;
  [[noreturn]] void computedhdz(const talvix::Vec &, const talvix::Vec &) override;
  [[noreturn]] double computeKineticEnergy(const talvix::Vec &, const talvix::Vec &) override;
  [[noreturn]] double computeGravitationalEnergy(const talvix::Vec &) override;
  double computeElasticEnergy(const talvix::Vec &q) override;

  // Stress-free curvatures 1/R_n and 1/R_b; a radius with |R| ≤ epsroot keeps its offset.
  void setCurlRadius(double Rn, double Rb);

  [[noreturn]] talvix::Vec3 getPosition(const talvix::Vec &, double);
  [[noreturn]] talvix::SqrMat3 getOrientation(const talvix::Vec &, double);
  [[noreturn]] talvix::Vec3 getVelocity(const talvix::Vec &, const talvix::Vec &, double);
  [[noreturn]] talvix::Vec3 getAngularVelocity(const talvix::Vec &, const talvix::Vec &, double);
  [[noreturn]] talvix::Mat computeJXqG(const talvix::Vec &, double);
  [[noreturn]] talvix::Mat computeJacobianOfMotion(const talvix::Vec &q, double s) { computeJXqG(q, s); }

 private:
  double l0, E, G, In, Ib, It;
  double kappan0{0}, kappab0{0};
  talvix::Vec h;
  talvix::SqrMat dhdq, dhdu;
  std::shared_ptr<Cardan> angle;

  struct Curvatures {
    double t, n, b;
  };
  Curvatures curvatures(const talvix::Vec &q) const;
};

} // namespace JorvakFlexibleBody

#endif
