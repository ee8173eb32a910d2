#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_INPUT_DATA_FILE_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_INPUT_DATA_FILE_H

// The input data file of a reduced floating-frame-of-reference body: plain datasets in the
// root group (double, int for "glimra indices" and "node numbers"), read by the flexible-body
// module's FFR body. n modal coordinates, N nodes, S single interface nodes:
//   "mass", "position integral" (3), "position position integral" (3×3), "shape function
//   integral" (3×n), "stiffness matrix" (n×n), "damping matrix" (n×n, when damped),
//   "position shape function integral" (9×n, row 3i + d), "shape function shape function
//   integral" (6n×n: blocks (0,0), (0,1), (0,2), (1,1), (1,2), (2,2)), "nodal relative
//   position" (3(N+S)), "nodal shape matrix of translation" (3(N+S)×n), "nodal shape matrix
//   of rotation" and "nodal stress matrix" (3(N+S)×n, 6(N+S)×n; when given or S > 0),
//   "glimra indices" (when given), "node numbers" (N + S).

#include <string>

#include "editor/flexiblebodytool/core/flexible_body_tool_state.h"

namespace JorvakGUI {

// The name the file gets: quotes around the field text dropped, ".h5" appended unless it
// ends so (case-sensitive: "b.H5" gives "b.H5.h5"). Empty when the text names no file.
std::string inputDataFileNameOf(const std::string &fieldText);

// Writes the file for the state to `fileName` (as given by inputDataFileNameOf). The file
// is written under a temporary name beside it and renamed at the end, so a failure leaves
// an existing file of that name as it was. Throws std::runtime_error when the state has no
// modal coordinates, when the modal quantities disagree in their sizes, or when writing
// fails (naming the file).
void writeInputDataFile(const FlexibleBodyToolState &state, const std::string &fileName);

} // namespace JorvakGUI

#endif
