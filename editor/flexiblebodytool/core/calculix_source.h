#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_CALCULIX_SOURCE_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_CALCULIX_SOURCE_H

// The import of a CalculiX modal analysis: nodes, elements (20-node hexahedra, 15-node
// pentahedra, 10-node tetrahedra: types 4, 5, 6), the DISP and STRESS result blocks of the
// ASCII result file base.frd as mode shapes and stress modes, and the mass and stiffness
// matrices of base.mas and base.sti in triplet form, each triplet at its own position.
// Fixed-width numbers that run together ("1-1.0E+00") are read as separate numbers.

#include <string>

#include "editor/flexiblebodytool/core/flexible_body_tool_state.h"

namespace JorvakGUI {

struct CalculixInput {
  std::string resultFileName;
};

// Throws std::runtime_error naming file and line: "Unknown element type.", "Number of nodes
// does not match.", a file that ends inside a block, a number that is not finite, a node
// count below 0 or beyond what the file's size can hold, a result file without nodes, node
// numbers given twice or outside the node block, fewer STRESS than DISP blocks, matrix files
// that are missing, short or outside the DOFs.
void importCalculixResult(const CalculixInput &in, FlexibleBodyToolState &state);

} // namespace JorvakGUI

#endif
