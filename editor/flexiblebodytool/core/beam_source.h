#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_BEAM_SOURCE_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_BEAM_SOURCE_H

// The beam model source: the full model of a straight uniform beam on the body's x axis
// from its origin, n nodes (numbers 1 … n) joined by n − 1 equal elements. Fills the node
// tables, positions, the stiffness matrix, the three mass parts and coupling parts in the
// node-block layout (explicit zeros where no element contributes), the mass integrals over
// all DOFs, the nodal translation, rotation and stress operators, the node connectivity and
// the visualisation lines.

#include "editor/flexiblebodytool/core/flexible_body_tool_state.h"

namespace JorvakGUI {

struct BeamInput {
  int numberOfNodes{3};
  double length{1};
  double crossSectionArea{1};
  talvix::Vec3 momentOfInertia;
  double youngsModulus{1};
  double density{1};
  bool tension{false}, bendingAboutZAxis{false}, bendingAboutYAxis{false}, torsion{false};
};

// Throws std::runtime_error naming the field for fewer than 2 nodes, a non-positive or
// non-finite length, area, Young's modulus or density, or no deformation switched on.
void buildBeamModel(const BeamInput &in, FlexibleBodyToolState &state);

} // namespace JorvakGUI

#endif
