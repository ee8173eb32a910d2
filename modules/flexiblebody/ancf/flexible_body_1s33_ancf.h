#ifndef JORVAK_FLEXIBLEBODY_ANCF_FLEXIBLE_BODY_1S33_ANCF_H
#define JORVAK_FLEXIBLEBODY_ANCF_FLEXIBLE_BODY_1S33_ANCF_H

// FlexibleBody1s33ANCF: a spatial beam for large deformations in absolute nodal
// coordinates, N equal elements of FiniteElement1s33ANCF. Node i owns (x, y, z, x', y', z')
// at 6i; an open beam has N + 1 nodes, a ring N, its last element ending at node 0. Built
// from code only; no material damping, no Euler perspective.
//
// The mass matrix is constant: it is assembled and factored whole once, at the end of the
// last initialisation stage, and the kernel does not touch it afterwards (open beams in
// band form, half-bandwidth 11).
//
// Frames: Frame1s at a contour parameter and node frames (node-indexed updates; a node
// frame carries the node's position, its frame [t n b] and no rotation rate). A zero or
// vertical slope or chord is an error naming the body, the element or node and the time.

#include <string>

#include "modules/flexiblebody/ancf/finite_element_1s33_ancf.h"
#include "modules/flexiblebody/ancf/node_layout.h"
#include "modules/flexiblebody/flexible_body_1s.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBody1s33ANCF : public FlexibleBody1s {
 public:
  FlexibleBody1s33ANCF(const std::string &name, bool openStructure);
  ~FlexibleBody1s33ANCF() override;

  void setNumberElements(int N);
  int getNumberElements() const { return elementCount; }
  void setYoungsModulus(double E) { youngsModulus = E; }
  void setShearModulus(double G) { shearModulus = G; }
  void setCrossSectionArea(double A) { crossSectionArea = A; }
  // I0 torsion, I1 and I2 bending (with the first and second curl radius).
  void setMomentsInertia(double I0, double I1, double I2) {
    momentOfInertia[0] = I0;
    momentOfInertia[1] = I1;
    momentOfInertia[2] = I2;
  }
  void setDensity(double rho) { density = rho; }
  // Once initialised, passed on to every element at once.
  void setCurlRadius(double R1, double R2);
  // Straight from the origin at the angle alpha (open) or a circle about it (closed), at
  // rest; nothing once initialised.
  void initRelaxed(double alpha);
  // The elements without a system, to evaluate the geometry (no mass matrix, no gravity).
  void initInfo();
  // The element and local coordinate of the contour parameter s; an open beam refuses
  // s ≤ −l0 (before its first element).
  void BuildElement(double s, double &sLocal, int &k);
  void initM();
  FiniteElement1s33ANCF &element(int k) { return *static_cast<FiniteElement1s33ANCF *>(discretization[k]); }

  void calcSize() override;
  void calcqSize() override;
  void calcuSize(int j) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  // M and LLM are constant, set by initM.
  void updateM() override {}
  void updateLLM() override {}
  void updateh(int j = 0) override;
  void BuildElements() override;
  void GlobalVectorContribution(int n, const talvix::Vec &local, talvix::Vec &global) override;
  void GlobalMatrixContribution(int n, const talvix::Mat &local, talvix::Mat &global) override;
  void GlobalMatrixContribution(int n, const talvix::SymMat &local, talvix::SymMat &global) override;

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

 protected:
  int elementCount{0};
  double elementLength{0};
  double youngsModulus{0};
  double shearModulus{0};
  double crossSectionArea{0};
  double momentOfInertia[3]{0, 0, 0};
  double density{0};
  double curlRadius1{0};
  double curlRadius2{0};
  bool initialised{false};

  ancf::NodeLayout<6> layout() const { return {elementCount, openStructure}; }
  void createElements(const talvix::Vec &g);
  // Node index i of this beam, or an error naming the node.
  int nodeBase(int i) const;
};

} // namespace JorvakFlexibleBody

#endif
