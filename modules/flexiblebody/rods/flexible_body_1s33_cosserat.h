#ifndef JORVAK_FLEXIBLEBODY_RODS_FLEXIBLE_BODY_1S33_COSSERAT_H
#define JORVAK_FLEXIBLEBODY_RODS_FLEXIBLE_BODY_1S33_COSSERAT_H

// FlexibleBody1s33Cosserat: the spatial Cosserat rod, open or closed, built in code. With n
// elements q holds per node k the position r_k (6k … 6k+2) and the Cardan angles φ_k of segment
// k (6k+3 … 6k+5; segment k runs from r_k to r_{k+1}, a ring's last to r_0); an open rod ends
// with r_n (6n … 6n+2): 6n + 3 coordinates, a ring 6n. n translational elements (mass, rotary
// inertia, axial and shear springs and damping, weight) and n + 1 (open) or n (closed)
// rotational elements (bending and torsion between neighbouring segments). Node k is r_k with
// the orientation of segment k; r_n of an open rod is no node.
//
// Open ends are free: computeBoundaryCondition sets the boundary triples beyond the ends to
// the end segments' angles (and rates), so the end springs carry no moment. A ring's
// rotational element 0 sees φ_{n−1} with γ a full turn away from γ_0.
//
// M is block diagonal (constant lumped masses on the positions, ρ·l0·Θ(β, γ) on each angle
// triple) and declared with half-bandwidth 2: updateLLM factors the 3 × 3 blocks only, the
// constant position blocks once. Node frames get positions, orientations, velocities and
// Jacobians (the frame of reference taken as resting); Frame1s frames and accelerations are
// not provided (kinematics along the rod come from node frames or a neutral contour).

#include <string>
#include <vector>

#include "modules/flexiblebody/rods/finite_element_1s33_cosserat_rotation.h"
#include "modules/flexiblebody/rods/finite_element_1s33_cosserat_translation.h"
#include "modules/flexiblebody/rods/flexible_body_1s_cosserat.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBody1s33Cosserat : public FlexibleBody1sCosserat {
 public:
  FlexibleBody1s33Cosserat(const std::string &name, bool openStructure);
  ~FlexibleBody1s33Cosserat() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void updateLLM() override;
  void calcSize() override;
  void calcqSize() override;
  void calcuSize(int j) override;

  using FlexibleBody1sCosserat::updatePositions;
  using FlexibleBody1sCosserat::updateVelocities;
  using FlexibleBody1sCosserat::updateAccelerations;
  using FlexibleBody1sCosserat::updateJacobians;
  using FlexibleBody1sCosserat::updateGyroscopicAccelerations;
  void updatePositions(int k) override;
  void updateVelocities(int k) override;
  void updateAccelerations(int k) override;
  void updateJacobians(int k, int j) override;
  void updateGyroscopicAccelerations(int k) override;
  void BuildElements() override;
  using FlexibleBody1sCosserat::getAngles;
  // φ_k and φ̇_k: Cardan angles of segment k against the frame of reference.
  talvix::Vec3 getAngles(int k) override;
  talvix::Vec3 getDerivativeOfAngles(int k) override;
  void GlobalVectorContribution(int k, const talvix::Vec &locVec, talvix::Vec &gloVec) override;
  void GlobalMatrixContribution(int k, const talvix::Mat &locMat, talvix::Mat &gloMat) override;
  void GlobalMatrixContribution(int k, const talvix::SymMat &locMat, talvix::SymMat &gloMat) override;
  void exportPositionVelocity(const std::string &, const std::string &, const int &, const bool &) override;
  void importPositionVelocity(const std::string &, const std::string &) override;
  void updatePositions(Frame1s *frame) override;
  void updateVelocities(Frame1s *frame) override;
  void updateAccelerations(Frame1s *frame) override;
  void updateJacobians(Frame1s *frame, int j = 0) override;
  void updateGyroscopicAccelerations(Frame1s *frame) override;

  // n ≥ 1; q0 and u0 given before must have the rod's size (6n + 3 open, 6n closed).
  void setNumberElements(int n) override;
  using FlexibleBody1sCosserat::setMomentsInertia;
  using FlexibleBody1sCosserat::setCurlRadius;
  using FlexibleBody1sCosserat::setMaterialDamping;
  // I_n (about the normal), I_b (binormal), I_t (torsion); read when the elements are made.
  void setMomentsInertia(double In, double Ib, double It) override;
  void setCurlRadius(double Rn, double Rb) override;
  // Axial (each element gets n·d_t), shear along n and along b.
  void setMaterialDamping(double dt, double dn, double db) override;
  int getNumberOfElementDOF() const override { return 6; }
  int getNumberElements() const override { return elementCount; }
  void initInfo() override;
  void initM() override;
  void computeBoundaryCondition() override;
  // Free ends: the boundary triples are the end elements' own.
  int boundaryAnglesElement(bool atEnd) const override { return atEnd ? elementCount - 1 : 0; }
  void GlobalVectorContributionRotation(int j, const talvix::Vec &locVec, talvix::Vec &gloVec) override;

  // The angles at contour parameter s, linear between the segments' middles, from the
  // coordinate vector v laid out like q; an open rod's end half-segments keep the end
  // segments' triples (free ends). On an open rod v may hold the rates as well; a ring's
  // end half-segments turn γ by a full turn, which only angles take.
  talvix::Vec3 computeAngles(double s, const talvix::Vec &v);
  [[noreturn]] talvix::Vec getPositions(double s);
  [[noreturn]] talvix::Vec getVelocities(double s);

  FiniteElement1s33CosseratTranslation &translationalElement(int k) {
    return static_cast<FiniteElement1s33CosseratTranslation &>(*discretization[k]);
  }

 protected:
  double Ib{0}, It{0}, Rb{0}, db{0};
  // The constant position blocks' factors (lower triangles, 00 10 11 20 21 22), one per node
  // position (n, and r_n of an open rod).
  std::vector<double> positionFactors;

  int coordinateCount() const { return openStructure ? 6 * elementCount + 3 : 6 * elementCount; }
  // Global index of translational element k's coordinate i (the ring's last element wraps).
  int translationIndex(int k, int i) const { return k < elementCount - 1 || openStructure || i < 6 ? 6 * k + i : i - 6; }
  // The element lists for gravity g (built once; a second call replaces them).
  void createElements(const talvix::Vec &g, bool configured);
};

} // namespace JorvakFlexibleBody

#endif
