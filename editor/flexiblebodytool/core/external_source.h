#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_EXTERNAL_SOURCE_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_EXTERNAL_SOURCE_H

// The model sources of matrices written by an outside finite element program, and the two
// file inputs of that path: the mode shape (and stress) matrix and the visualisation indices.
//
// Nodes file: "x y z" per line (node numbers 1, 2, …) or "number x y z".
// Stiffness file: triplets "a b value" (1-based DOFs) or "p d q e value" (node, direction;
// row (q−1)·3+e−1, column (p−1)·3+d−1). Mass file: triplets aligned line by line with the
// stiffness file (its third column taken), or one lumped mass per node.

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

} // namespace JorvakGUI

#endif
