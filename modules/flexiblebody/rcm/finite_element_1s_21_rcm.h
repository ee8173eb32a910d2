#ifndef JORVAK_FLEXIBLEBODY_RCM_FINITE_ELEMENT_1S_21_RCM_H
#define JORVAK_FLEXIBLEBODY_RCM_FINITE_ELEMENT_1S_21_RCM_H

// FiniteElement1s21RCM: a planar, geometrically nonlinear beam element in redundant
// coordinates. Element coordinates q = (x1, y1, phi1, bendLeft, bendRight, x2, y2, phi2):
// the two nodes with position and axis angle, and two bending coordinates of the element.
// They map in closed form onto local coordinates qL = (xC, yC, phiC, epsilon, offsetLeft,
// tiltLeft, offsetRight, tiltRight) about the element centre, in which the beam axis is two
// quartic deflections of two reference lines; mass, energies and forces are evaluated there
// and carried back with J = dqL/dq. The local arc parameter s runs from −l0/2 (node 1)
// through 0 (centre) to +l0/2 (node 2).
//
// The map divides by cos((phi1 − phi2)/2): results are meaningful for |phi1 − phi2| < π.
// Every evaluation is closed-form arithmetic on storage allocated in the constructor; the
// operations that take q (and u) and return a value leave the members untouched. One
// element is evaluated by one thread at a time.

#include "matrix/matrices.h"
#include "modules/flexiblebody/discretization_interface.h"
#include "modules/flexiblebody/rcm/planar_closed_forms.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FiniteElement1s21RCM : public DiscretizationInterface {
 public:
  // gravity: its components 0 (x) and 1 (y) in the beam's plane are used.
  FiniteElement1s21RCM(double length, double massPerLength, double axialStiffness, double bendingStiffness,
                       const talvix::Vec &gravity);
  ~FiniteElement1s21RCM() override;

  const talvix::SymMat &getM() const override { return M; }
  const talvix::Vec &geth() const override { return h; }
  const talvix::SqrMat &getdhdq() const override { return dhdq; }
  const talvix::SqrMat &getdhdu() const override { return dhdu; }
  int getqSize() const override { return 8; }
  int getuSize() const override { return 8; }

  // M = Jᵀ·ML·J at q.
  void computeM(const talvix::Vec &q) override;
  // h = Jᵀ·(f + fD − ML·J̇·u): elastic, weight, centrifugal and Coriolis forces and the axial
  // damping. Leaves qLocal, qpLocal, J, J̇, MLocal and hLocal of (q, u) for computedhdz.
  void computeh(const talvix::Vec &q, const talvix::Vec &u) override;
  // dhdq = ∂h/∂q and dhdu = ∂h/∂u, exact, in closed form. Precondition: computeh(q, u) ran
  // last with the same arguments (the body's assembly keeps this order).
  void computedhdz(const talvix::Vec &q, const talvix::Vec &u) override;
  double computeKineticEnergy(const talvix::Vec &q, const talvix::Vec &u) override;
  double computeGravitationalEnergy(const talvix::Vec &q) override;
  double computeElasticEnergy(const talvix::Vec &q) override;
  // The mean axial strain of the element (the same for every point of it).
  double computePhysicalStrain(const talvix::Vec &q);
  // (mean axial strain, its rate, xC, yC, ẋC, ẏC, phi2 − phi1, its rate).
  talvix::Vec computeAdditionalElementData(const talvix::Vec &q, const talvix::Vec &u);

  // This element answers points through getPositions, getVelocities and JGeneralized; the
  // spatial queries throw "(FiniteElement1s21RCM::<operation>): not implemented!".
  talvix::Vec3 getPosition(const talvix::Vec &q, double s);
  talvix::SqrMat3 getOrientation(const talvix::Vec &q, double s);
  talvix::Vec3 getVelocity(const talvix::Vec &q, const talvix::Vec &u, double s);
  talvix::Vec3 getAngularVelocity(const talvix::Vec &q, const talvix::Vec &u, double s);
  talvix::Mat getJacobianOfMotion(const talvix::Vec &q, double s) { return JGeneralized(q, s); }

  // κ0 = 1/R; |R| < epsroot throws "CurlRadius must not be 0!\n" and keeps κ0.
  void setCurlRadius(double R);
  // Both add to the axial damping coefficient (calls accumulate); Lehr's D is a ratio of
  // the strain mode's critical damping 2·ω·m, m = ρA·l0³/12, ω = √(12·EA/(ρA·l0²)).
  void setMaterialDamping(double d);
  void setLehrDamping(double D);

  void BuildqLocal(const talvix::Vec &q, talvix::Vec &qLocal_) const;
  void BuildJacobi(const talvix::Vec &q, talvix::SqrMat &J) const;
  // J and J̇ along u; Jp must be zero-filled (its constant entries are not written).
  void BuildJacobi(const talvix::Vec &q, const talvix::Vec &u, talvix::SqrMat &J, talvix::SqrMat &Jp) const;
  // 8×3: ∂(x, y, φ)(s)/∂qL (left half for s < 0), ∂/∂q, and the time derivative of the
  // latter for a point moving along the element with ds/dt = sDot.
  talvix::Mat JGeneralizedInternal(const talvix::Vec &q, double s) const;
  talvix::Mat JGeneralized(const talvix::Vec &q, double s) const;
  talvix::Mat JpGeneralized(const talvix::Vec &q, const talvix::Vec &u, double s, double sDot) const;

  // (x, y, φ) and their rates at the local parameter s.
  talvix::Vec3 evalLocalPositions(const talvix::Vec &qLocal_, double s) const;
  talvix::Vec3 getPositions(const talvix::Vec &q, double s) const;
  talvix::Vec3 evalLocalVelocities(const talvix::Vec &qLocal_, const talvix::Vec &qpLocal_, double s) const;
  talvix::Vec3 getVelocities(const talvix::Vec &q, const talvix::Vec &u, double s) const;

  double getLength() const { return c.l0; }
  double getInitialCurvature() const { return c.k0; }
  double getAxialDamping() const { return axialDamping; }
  const talvix::Vec &getqLocal() const { return qLocal; }
  const talvix::Vec &getqpLocal() const { return qpLocal; }
  const talvix::Vec &gethLocal() const { return hLocal; }
  const talvix::SymMat &getMLocal() const { return MLocal; }
  const talvix::SqrMat &getTransformationJacobian() const { return transformationJacobian; }
  const talvix::SqrMat &getTransformationJacobianDot() const { return transformationJacobianDot; }
  const talvix::SqrMat &getLocalDamping() const { return localDamping; }

 private:
  planar_rcm::PlanarConstants c;
  double axialDamping{0};
  talvix::Vec gravity;
  talvix::SymMat M;
  talvix::Vec h;
  talvix::SqrMat dhdq, dhdu, localDamping;
  talvix::Vec qLocal, qpLocal, hLocal;
  talvix::SymMat MLocal;
  talvix::SqrMat transformationJacobian, transformationJacobianDot;
  talvix::Vec qLast, uLast;

  // Row-major working copies of the last computeh (read by computedhdz).
  double qa[8], ua[8], qLa[8], qpLa[8], Ja[64], Jda[64], MLa[64], hLa[8];

  void computeLocalState(const double *q, const double *u);
};

} // namespace JorvakFlexibleBody

#endif
