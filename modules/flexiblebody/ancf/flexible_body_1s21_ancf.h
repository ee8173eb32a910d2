#ifndef JORVAK_FLEXIBLEBODY_ANCF_FLEXIBLE_BODY_1S21_ANCF_H
#define JORVAK_FLEXIBLEBODY_ANCF_FLEXIBLE_BODY_1S21_ANCF_H

// FlexibleBody1s21ANCF: a planar beam for large deformations in absolute nodal
// coordinates, N equal elements of FiniteElement1s21ANCF in the x–y plane of the frame of
// reference. Node i owns (x, y, x', y') at 4i; an open beam has N + 1 nodes, a ring N, its
// last element ending at node 0. Built from code only.
//
// The mass matrix is constant: it is assembled and factored whole once, at the end of the
// last initialisation stage, and the kernel does not touch it afterwards (band form,
// half-bandwidth 7; a ring's last node in border rows). A ring may move in the Euler perspective: the material
// flows along the axis at v₀, velocities and rates gain v₀·∂/∂s.
//
// Frames: Frame1s at a contour parameter and node frames (node-indexed updates); a slope or
// chord without direction is an error naming the body, the element or node and the time.

#include <string>

#include "modules/flexiblebody/ancf/ancf_beam.h"
#include "modules/flexiblebody/ancf/finite_element_1s21_ancf.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBody1s21ANCF : public AncfBeam<FiniteElement1s21ANCF, 4> {
 public:
  FlexibleBody1s21ANCF(const std::string &name, bool openStructure);
  ~FlexibleBody1s21ANCF() override;

  void setYoungsModulus(double E) { youngsModulus = E; }
  void setCrossSectionArea(double A) { crossSectionArea = A; }
  void setMomentsInertia(double I) { momentOfInertia = I; }
  void setDensity(double rho) { density = rho; }
  // Once initialised, passed on to every element at once.
  void setCurlRadius(double rc);
  void setMaterialDamping(double strain, double curvature);
  // Closed beams only.
  void setEulerPerspective(bool on, double v0);
  // The elements without a system, to evaluate the geometry (no mass matrix, no gravity).
  void initInfo();

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void plot() override;

  using AncfBeam::updateJacobians;
  using AncfBeam::updatePositions;
  using AncfBeam::updateVelocities;
  void updateJacobians(Frame1s *frame, int j = 0) override;
  void updatePositions(int node) override;
  void updateVelocities(int node) override;
  void updateJacobians(int node, int j) override;

 protected:
  double youngsModulus{0};
  double crossSectionArea{0};
  double momentOfInertia{0};
  double density{0};
  double curlRadius{0};
  double strainDamping{0};
  double curvatureDamping{0};
  double axialVelocity{0};
  bool eulerPerspective{false};

  void makeElements(const talvix::Vec &g);
};

} // namespace JorvakFlexibleBody

#endif
