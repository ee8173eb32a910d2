#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_FINITE_ELEMENT_SOURCE_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_FINITE_ELEMENT_SOURCE_H

// The finite element model source: an isotropic linearly elastic solid meshed with the
// quadratic solid elements. Only nodes that elements reference take part; they get node
// indices in increasing order of their numbers, three translational DOFs each. The consistent
// mass (as its three direction parts and the direction-coupling parts), the stiffness in the
// node-block layout, the full model's mass integrals, the nodal translation operators, the
// node connectivity and the faces for the visualisation go into the state.
//
// Nodes file: "x y z" per line (numbers 1, 2, …) or "number x y z". Elements file: the n node
// numbers of an element per line, or an element number first.

#include <string>
#include <vector>

#include "editor/flexiblebodytool/core/flexible_body_tool_state.h"

namespace JorvakGUI {

struct FEElementData {
  // "C3D10", "C3D15", "C3D20" or "C3D20R" (quotes around it are dropped).
  std::string elementType;
  std::string elements;
};

struct FEInput {
  double youngsModulus{2e11}, poissonsRatio{0.3}, density{7870};
  std::string nodes;
  std::vector<FEElementData> elementData;
};

// Throws std::runtime_error naming file and line or element: "Unknown element type.", an
// elements file of other than n or n + 1 columns, node numbers outside the nodes file, a
// Poisson's ratio outside (−1, 0.5), a non-positive Young's modulus or density, and an
// element whose Jacobian determinant is not positive at one of its points.
void buildFiniteElementModel(const FEInput &in, FlexibleBodyToolState &state);

// The nodal stress mode shapes from the elements (the mean over the elements meeting at a
// node of each element's values extrapolated from its integration points).
void nodalStressesFromElements(const FEInput &material, FlexibleBodyToolState &state);

} // namespace JorvakGUI

#endif
