#ifndef JORVAK_FLEXIBLEBODY_RCM_FINITE_ELEMENT_1S_33_RCM_H
#define JORVAK_FLEXIBLEBODY_RCM_FINITE_ELEMENT_1S_33_RCM_H

// FiniteElement1s33RCM: the spatial beam element in redundant coordinates. Element
// coordinates qG (16): r1, the reversed Cardan angles a1 of node 1, four bending coordinates,
// r2, a2. Its transformation (Trafo33RCM) maps them to internal coordinates (centre, frame
// angles, strain, the bending polynomials' end values and slopes, torsion) and its weight
// functions (Weight33RCM) give the deflections along the frame's normal and binormal and
// their integrals. Forces follow from Lagrange's equations in internal coordinates: the
// translational kinetic energy of the axis plus the torsion's, the elastic energy of strain,
// bending (against the curl curvatures) and torsion, the weight, and damping of the strain
// and torsion rates. The s-integrals of the inertia terms are polynomials of degree 10 at
// most and are evaluated exactly by a 6-point Gauss–Legendre rule; the torsion terms use the
// weight functions' Gauss points (1 … 5, set by the body).
//
// s runs from −l0/2 (node 1) to l0/2 (node 2). One element is evaluated by one thread at a
// time. The bending correction can fail with the transformation's error.

#include <memory>

#include "matrix/matrices.h"
#include "modules/flexiblebody/angles.h"
#include "modules/flexiblebody/discretization_interface.h"
#include "modules/flexiblebody/rcm/trafo_33_rcm.h"
#include "modules/flexiblebody/rcm/weight_33_rcm.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FiniteElement1s33RCM : public DiscretizationInterface {
 public:
  // I1 goes with the deflection along n, I2 with the one along b, I0 is the polar moment;
  // g in the body's frame of reference.
  FiniteElement1s33RCM(double l0, double rho, double A, double E, double G, double I1, double I2, double I0,
                       const talvix::Vec &g, std::shared_ptr<RevCardan> angle);
  ~FiniteElement1s33RCM() override;

  const talvix::SymMat &getM() const override { return M; }
  const talvix::Vec &geth() const override { return h; }
  const talvix::SqrMat &getdhdq() const override { return dhdq; }
  const talvix::SqrMat &getdhdu() const override { return dhdu; }
  int getqSize() const override { return 16; }
  int getuSize() const override { return 16; }
  // M = JIGᵀ·MI·JIG: the internal mass matrix of the last computeh when that ran at qG (within
  // 1e-8), otherwise computed here from qG alone (projections and implicit codes ask for M
  // without forces).
  void computeM(const talvix::Vec &qG) override;
  void computeh(const talvix::Vec &qG, const talvix::Vec &qGt) override;
  // Forward differences of computeh with the step epsroot (velocities, then positions);
  // leaves the element in the state of computeh(qG, qGt). Precondition: h is of (qG, qGt).
  void computedhdz(const talvix::Vec &qG, const talvix::Vec &qGt) override;
  double computeKineticEnergy(const talvix::Vec &qG, const talvix::Vec &qGt) override;
  double computeGravitationalEnergy(const talvix::Vec &qG) override;
  double computeElasticEnergy(const talvix::Vec &qG) override;
  double computePhysicalStrain(const talvix::Vec &qG, const talvix::Vec &qGt);

  // (position, angles) and (velocity, angle rates) at s; the Jacobian (16 × 6) of the
  // position and of the angular velocity by the element velocities.
  talvix::Vec getPositions(const talvix::Vec &qG, double s);
  talvix::Vec getVelocities(const talvix::Vec &qG, const talvix::Vec &qGt, double s);
  talvix::Mat computeJXqG(const talvix::Vec &qG, double s);
  talvix::Mat computeJacobianOfMotion(const talvix::Vec &qG, double s) { return computeJXqG(qG, s); }
  // (rS, a2 − a1, k0, eps, their rates).
  talvix::Vec computeData(const talvix::Vec &qG, const talvix::Vec &qGt);

  // Throw "(FiniteElement1s33RCM::<operation>): not implemented!".
  talvix::Vec3 getPosition(const talvix::Vec &qG, double s);
  talvix::SqrMat3 getOrientation(const talvix::Vec &qG, double s);
  talvix::Vec3 getVelocity(const talvix::Vec &qG, const talvix::Vec &qGt, double s);
  talvix::Vec3 getAngularVelocity(const talvix::Vec &qG, const talvix::Vec &qGt, double s);

  // A radius of magnitude up to epsroot keeps the curvature.
  void setCurlRadius(double R1, double R2);
  // Strain and torsion damping coefficients (replace the previous ones).
  void setMaterialDamping(double d1, double d2);
  // Ratios of the strain and torsion coordinates' critical damping (add).
  void setLehrDamping(double z1, double z2);
  Weight33RCM &weights() { return *wt; }
  Trafo33RCM &transformation() { return *tf; }
  double getStrainDamping() const { return epstD; }
  double getTorsionDamping() const { return k0D; }
  const talvix::SymMat &getMI() const { return MI; }

 private:
  double l0, rho, A, E, G, I1, I2, I0;
  talvix::Vec3 g;
  double k10{0}, k20{0}, epstD{0}, k0D{0};
  talvix::SymMat M;
  talvix::Vec h;
  talvix::SqrMat dhdq, dhdu;
  talvix::SymMat MI;
  double l0h2, l0h3;
  talvix::Vec qGOld, qGtOld;
  talvix::Vec hWork, qWork, qtWork;  // computedhdz
  bool forcesValid{false};
  const double tolComp{1e-8};
  std::shared_ptr<RevCardan> angle;
  std::shared_ptr<Trafo33RCM> tf;
  std::shared_ptr<Weight33RCM> wt;

  // ∫ρ·(A·JᵀJ) ds + ρ·I0·TomgqItqIt into MI, from the weights' current position state.
  void computeMI();
};

} // namespace JorvakFlexibleBody

#endif
