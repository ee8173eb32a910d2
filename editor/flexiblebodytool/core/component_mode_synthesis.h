#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_COMPONENT_MODE_SYNTHESIS_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_COMPONENT_MODE_SYNTHESIS_H

// Component mode synthesis: the full model's mode shape matrix from static modes of the
// interface DOFs (plain, or each interface reduced to one single interface node coupled
// kinematically or distributing) followed by chosen normal modes of the free, the fixed-
// interface or the constrained problem. Without any mode, every free DOF becomes one.

#include <vector>

#include "editor/flexiblebodytool/core/dof_partition.h"

namespace JorvakGUI {

struct CMSInterface {
  std::vector<int> nodeNumbers;
  // One per node; empty: 1 each.
  std::vector<double> weights;
  bool reduceToSingleNode{false};
  // 1-based DOFs of the single interface node (1–3 translations, 4–6 rotations).
  std::vector<int> degreesOfFreedom{1, 2, 3, 4, 5, 6};
  // −1: the next free number.
  int singleInterfaceNodeNumber{-1};
  // Empty: the mean of the nodes' positions.
  std::vector<double> positionOfReferenceNode;
};

struct CMSInput {
  std::vector<BoundaryCondition> boundaryConditions;
  bool kinematicCoupling{false};
  std::vector<CMSInterface> interfaces;
  // 1-based, in the order wanted.
  std::vector<int> normalModeNumbers;
  enum class NormalModes { freeBoundary, fixedBoundary, constrainedBoundary } normalModes{NormalModes::freeBoundary};
};

// Fills modeShapeMatrix and, for single interface nodes, their numbers (and with kinematic
// coupling their positions and shape rows). Throws std::runtime_error on input outside the
// model (node and DOF numbers, mode numbers beyond the problem, interface flags mixed,
// single nodes on models other than 3 translational DOFs per node), a failed solve or an
// eigen solve that did not converge.
void componentModeSynthesis(const CMSInput &in, FlexibleBodyToolState &state);

} // namespace JorvakGUI

#endif
