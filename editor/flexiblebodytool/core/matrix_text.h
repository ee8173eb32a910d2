#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_MATRIX_TEXT_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_MATRIX_TEXT_H

// The tool's one plain-text matrix format and the assembly of row-wise collected matrices
// into compressed rows.
//
// Matrix text: numbers separated by blanks, tabs or line breaks; one ',' or ';' may follow a
// number directly. Lines end in LF (CR LF is read alike). The rows are the lines (a last
// line without LF counts too; an empty line at the end is a row of zeros), the columns the
// count of numbers on the first line. The numbers fill the matrix row by row in file order,
// so a short line takes its missing numbers from the next one; missing numbers at the end
// are 0.

#include <string>

#include "editor/flexiblebodytool/core/flexible_body_tool_state.h"

namespace JorvakGUI {

// Throws std::runtime_error "<file>: cannot be opened" or "<file>:<line>: '<text>' is not a
// number (expected decimal numbers separated by blanks, ',' or ';')".
talvix::MatV readMat(const std::string &fileName);

// Order rows.size(); each row's entries in ascending column order.
talvix::SymSparseMat createSymSparseMat(const RowAssembly &rows);
// rows.size() × columns, each row's entries in ascending column order.
talvix::SparseMat createSparseMat(const RowAssembly &rows, int columns);

} // namespace JorvakGUI

#endif
