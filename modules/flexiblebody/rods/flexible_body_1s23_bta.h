#ifndef JORVAK_FLEXIBLEBODY_RODS_FLEXIBLE_BODY_1S23_BTA_H
#define JORVAK_FLEXIBLEBODY_RODS_FLEXIBLE_BODY_1S23_BTA_H

// FlexibleBody1s23BTA: a straight beam along x of its frame of reference that bends in y
// and z and twists about x (n equal FiniteElement1s23BTA elements, 5·(n + 1) coordinates,
// five per node: φ, v, v', w, w'). Read from the model file; it always starts straight,
// untwisted and at rest, and carries no weight. The frame of reference is taken as resting.
//
// Frame1s frames get positions, orientations, velocities and Jacobians; accelerations and
// node frames are not provided. The mass matrix is banded (half-bandwidth 9): its factor is
// the base's banded Cholesky. Angles at s are (φ, a_z, −a_y), the rotation rates and the
// Jacobian of rotation (φ̇, −ȧ_z, ȧ_y) (small rotations about x, y and z).

#include <string>

#include "modules/flexiblebody/flexible_body_1s.h"
#include "modules/flexiblebody/rods/finite_element_1s23_bta.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBody1s23BTA : public FlexibleBody1s {
 public:
  explicit FlexibleBody1s23BTA(const std::string &name = "");
  ~FlexibleBody1s23BTA() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  // Every child is checked: a missing or malformed one is an error located at the body.
  void initializeUsingXML(xercesc::DOMElement *element) override;

  // n ≥ 1; q0 and u0 become 5·(n + 1) zeros.
  void setNumberElements(int n);
  int getNumberElements() const { return elementCount; }
  void setLength(double L) { length = L; }
  void setYoungsModulus(double E_) { E = E_; }
  void setShearModulus(double G_) { G = G_; }
  void setCrossSectionArea(double A_) { A = A_; }
  void setDensity(double rho_) { rho = rho_; }
  // Deflection in z, in y, and the polar moment.
  void setMomentsInertia(double Iy_, double Iz_, double I0_) {
    Iy = Iy_;
    Iz = Iz_;
    I0 = I0_;
  }
  void setTorsionalDamping(double c) { torsionalDamping = c; }

  // The element holding s and the distance from its first node; s = L ends the last one.
  void BuildElement(double s, double &sLocal, int &i) const;
  void BuildElements() override;
  void GlobalVectorContribution(int n, const talvix::Vec &locVec, talvix::Vec &gloVec) override;
  void GlobalMatrixContribution(int n, const talvix::Mat &locMat, talvix::Mat &gloMat) override;
  void GlobalMatrixContribution(int n, const talvix::SymMat &locMat, talvix::SymMat &gloMat) override;

  using FlexibleBody1s::updatePositions;
  using FlexibleBody1s::updateVelocities;
  using FlexibleBody1s::updateAccelerations;
  using FlexibleBody1s::updateJacobians;
  using FlexibleBody1s::updateGyroscopicAccelerations;
  void updatePositions(Frame1s *frame) override;
  void updateVelocities(Frame1s *frame) override;
  void updateAccelerations(Frame1s *frame) override;
  void updateJacobians(Frame1s *frame, int j = 0) override;
  void updateGyroscopicAccelerations(Frame1s *frame) override;
  void updatePositions(int node) override;
  void updateVelocities(int node) override;
  void updateAccelerations(int node) override;
  void updateJacobians(int node, int j) override;
  void updateGyroscopicAccelerations(int node) override;

  using FlexibleBody1s::getOrientation;
  talvix::SqrMat3 getOrientation(double s) override;
  using FlexibleBody1s::getAngles;
  talvix::Vec3 getAngles(double s) override;
  // At s: the element's (sLocal, y, z, φ, a_z, −a_y) and its velocities.
  talvix::Vec getPositions(double s);
  talvix::Vec getVelocities(double s);

  FiniteElement1s23BTA &element(int i) { return static_cast<FiniteElement1s23BTA &>(*discretization[i]); }

 protected:
  int elementCount{0};
  double elementLength{0};
  double E{0}, G{0}, A{0}, Iy{0}, Iz{0}, I0{0}, rho{0}, torsionalDamping{0};
  bool initialStateGiven{false};

  void calcSize() override;
  void calcqSize() override { qSize = 5 * elementCount + 5; }
  void calcuSize(int j) override { uSize[j] = 5 * elementCount + 5; }

  // BuildElement, with the element slices brought up to date.
  int elementAt(double s, double &sLocal);
};

} // namespace JorvakFlexibleBody

#endif
