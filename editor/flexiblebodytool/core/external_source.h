#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_EXTERNAL_SOURCE_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_EXTERNAL_SOURCE_H

// The model sources of matrices written by an outside finite element program, and the two
// file inputs of that path: the mode shape (and stress) matrix and the visualisation indices.
//
// Nodes file: "x y z" per line (node numbers 1, 2, …) or "number x y z".
// Stiffness file: triplets "a b value" (1-based DOFs) or "p d q e value" (node, direction;
// row (q−1)·3+e−1, column (p−1)·3+d−1). Mass file: triplets "a b value", each stored at its
// own position (the lines need not follow the stiffness file's), or one lumped mass per node.

#include <string>

#include "editor/flexiblebodytool/core/flexible_body_tool_state.h"

namespace JorvakGUI {

struct ExternalFEInput {
  std::string nodes, massMatrix, stiffnessMatrix;
};
struct ModeShapeInput {
  std::string modeShapeMatrix, stressMatrix;
};
struct GlimraInput {
  bool given{false};
  std::string glimraIndices;
};

// Throws std::runtime_error naming file and line for a nodes file of other than 3 or 4
// columns, a stiffness file of other than 3 or 5 columns or without lines, DOF or node
// indices outside the model, or a triplet mass file shorter than the stiffness file.
void readExternalModel(const ExternalFEInput &in, FlexibleBodyToolState &state);
// Mode shapes: one row per DOF of the model; stresses: six rows per node, the modes' count
// of columns. Other sizes are errors naming the file.
void readModeShapes(const ModeShapeInput &in, FlexibleBodyToolState &state);
// 1-based node indices, 0 ending a face; an index beyond the nodes is an error.
void readGlimraIndices(const GlimraInput &in, FlexibleBodyToolState &state);

// The name of a file field's text: quotes around it dropped.
std::string unquoted(const std::string &fieldText);

// Node numbers index tables of the tool's state (4 bytes a number each): the largest one
// taken, so that a short file cannot ask for gigabytes.
constexpr int largestNodeNumber = 10000000;
// "node number <n> is beyond <largestNodeNumber>, the largest node number taken"
std::string nodeNumberTooLarge(int number);

// Stores each line "a b value" of a triplet file at row a − 1, column b − 1 of `rows` (DOFs
// 1 ... rows.size()); a later line replaces an earlier one at the same position. Throws
// "<file>:<line>: the entry (a, b) lies outside the model's DOFs 1 ... n" and names file and
// line for an index that is no whole number or a value that is not finite.
void storeTriplets(const talvix::MatV &triplets, const std::string &file, RowAssembly &rows);

} // namespace JorvakGUI

#endif
