#ifndef JORVAK_FLEXIBLEBODY_ANCF_FLEXIBLE_BODY_1S33_ANCF_H
#define JORVAK_FLEXIBLEBODY_ANCF_FLEXIBLE_BODY_1S33_ANCF_H

// FlexibleBody1s33ANCF: a spatial beam for large deformations in absolute nodal
// coordinates, N equal elements of FiniteElement1s33ANCF. Node i owns (x, y, z, x', y', z')
// at 6i; an open beam has N + 1 nodes, a ring N, its last element ending at node 0. Built
// from code only; no material damping, no Euler perspective.
//
// The mass matrix is constant: it is assembled and factored whole once, at the end of the
// last initialisation stage, and the kernel does not touch it afterwards (band form,
// half-bandwidth 11; a ring's last node in border rows).
//
// Frames: Frame1s at a contour parameter and node frames (node-indexed updates; a node
// frame carries the node's position, its frame [t n b] and no rotation rate). A zero or
// vertical slope or chord is an error naming the body, the element or node and the time.

#include <string>

#include "modules/flexiblebody/ancf/ancf_beam.h"
#include "modules/flexiblebody/ancf/finite_element_1s33_ancf.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBody1s33ANCF : public AncfBeam<FiniteElement1s33ANCF, 6> {
 public:
  FlexibleBody1s33ANCF(const std::string &name, bool openStructure);
  ~FlexibleBody1s33ANCF() override;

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
  // The elements without a system, to evaluate the geometry (no mass matrix, no gravity).
  void initInfo();

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;

  using AncfBeam::updateJacobians;
  using AncfBeam::updatePositions;
  using AncfBeam::updateVelocities;
  void updateJacobians(Frame1s *frame, int j = 0) override;
  void updatePositions(int node) override;
  void updateVelocities(int node) override;
  void updateJacobians(int node, int j) override;

 protected:
  double youngsModulus{0};
  double shearModulus{0};
  double crossSectionArea{0};
  double momentOfInertia[3]{0, 0, 0};
  double density{0};
  double curlRadius1{0};
  double curlRadius2{0};

  void makeElements(const talvix::Vec &g);
};

} // namespace JorvakFlexibleBody

#endif
