/*
 * Reads matrix text files written by an outside finite element program into the tool's state and
 * throws an error naming the file when the input does not fit. A model has to be in the state
 * before readModeShapes or readGlimraIndices runs, because both check their sizes and indices
 * against its node count. readExternalModel provides one: it numbers the nodes, sends each matrix
 * entry through store into row assemblies, and converts those to sparse matrices once the checks
 * have passed. Line numbers in messages count from 1, while rows, DOFs and node indices inside the
 * state count from 0.
 */
#include "editor/flexiblebodytool/core/external_source.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "editor/flexiblebodytool/core/matrix_text.h"
#include "matrix/to_string.h"

namespace JorvakGUI {

namespace {

[[noreturn]] void fail(const std::string &file, int line, const std::string &what) {
  throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
}

// An index column of a matrix text: a whole number.
int wholeNumber(double v, const std::string &file, int line, const char *what) {
  // The bound of 2e9 keeps the cast below within int. NaN and infinity fail the first test.
  // Negative whole numbers pass, so the lower limit is left to the callers: store checks the DOFs,
  // readExternalModel the node numbers.
  if (!std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 2e9)
    fail(file, line, std::string(what) + " " + std::to_string(v) + " is not a whole number");
  return static_cast<int>(v);
}

// One entry of a matrix file at its 0-based (row, column), checked against the model's DOFs.
void store(RowAssembly &rows, long long row, long long column, double value, const std::string &file, int line) {
  // Row and column arrive as 64-bit values and are compared before the cast to int, so a huge node
  // number ends in the message and not in a wrapped index.
  const long long ng = static_cast<long long>(rows.size());
  if (row < 0 || row >= ng || column < 0 || column >= ng)
    fail(file, line, "the entry (" + std::to_string(row + 1) + ", " + std::to_string(column + 1) +
                         ") lies outside the model's DOFs 1 ... " + std::to_string(ng));
  if (!std::isfinite(value)) fail(file, line, "the value is not finite");
  // Assignment, not addition: a repeated position keeps the value of its last line.
  rows[row][static_cast<int>(column)] = value;
}

// A symmetric matrix of triplets (indices checked by storeTriplets): a position given above
// and below the diagonal with other values is refused, naming the later line of the two and
// the other one. Only the upper entries would be used, silently.
void refuseUnsymmetric(const talvix::MatV &T, const std::string &file, const char *what) {
  std::map<std::pair<long long, long long>, int> lineOf; // the last line of each position
  // Ascending l makes a later line overwrite an earlier one, matching what store keeps for a
  // repeated position, so the values compared are the ones in use.
  for (int l = 0; l < T.rows(); ++l) lineOf[{static_cast<long long>(T(l, 0)), static_cast<long long>(T(l, 1))}] = l;
  for (const auto &[position, l] : lineOf) {
    // Starting from upper positions alone visits each mirrored pair once and skips the diagonal.
    if (position.first >= position.second) continue;
    const auto mirror = lineOf.find({position.second, position.first});
    // A position given on one side of the diagonal only is accepted.
    if (mirror == lineOf.end()) continue;
    const double upper = T(l, 2), lower = T(mirror->second, 2);
    // The tolerance is relative to the larger magnitude, so rounding in the written text passes at
    // any scale. Using <= lets two zeros count as equal.
    if (std::fabs(upper - lower) <= 1e-12 * std::max(std::fabs(upper), std::fabs(lower))) continue;
    const auto entry = [](long long r, long long c) { return "(" + std::to_string(r) + ", " + std::to_string(c) + ")"; };
    const int later = std::max(l, mirror->second), earlier = std::min(l, mirror->second);
    const bool upperLater = later == l;
    fail(file, later + 1,
         std::string(what) + " is not symmetric: the entry " +
           (upperLater ? entry(position.first, position.second) : entry(position.second, position.first)) + " is " +
           talvix::toString(upperLater ? upper : lower) + ", the entry " +
           (upperLater ? entry(position.second, position.first) : entry(position.first, position.second)) + " on line " +
           std::to_string(earlier + 1) + " is " + talvix::toString(upperLater ? lower : upper));
  }
}

} // namespace

void storeTriplets(const talvix::MatV &T, const std::string &file, RowAssembly &rows) {
  // The file's DOFs count from 1: a line "4 1 2.5" lands in row 3, column 0.
  for (int l = 0; l < T.rows(); ++l)
    store(rows, wholeNumber(T(l, 0), file, l + 1, "DOF") - 1, wholeNumber(T(l, 1), file, l + 1, "DOF") - 1, T(l, 2), file, l + 1);
}

std::string nodeNumberTooLarge(int number) {
  return "node number " + std::to_string(number) + " is beyond " + std::to_string(largestNodeNumber) + ", the largest node number taken";
}

std::string unquoted(const std::string &text) {
  // The length test keeps a lone quote character from being taken as both the opening and the
  // closing one. A pair of quotes with nothing between gives an empty name, which the readers
  // treat as no file given.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

void readExternalModel(const ExternalFEInput &in, FlexibleBodyToolState &s) {
  const std::string nodesFile = unquoted(in.nodes), massFile = unquoted(in.massMatrix), stiffnessFile = unquoted(in.stiffnessMatrix);
  if (nodesFile.empty()) throw std::runtime_error("external model: no nodes file given.");
  if (stiffnessFile.empty()) throw std::runtime_error("external model: no stiffness matrix file given.");
  const talvix::MatV nodes = readMat(nodesFile);
  if (!massFile.empty()) s.inputMassMatrix = readMat(massFile);
  s.inputStiffnessMatrix = readMat(stiffnessFile);

  const int N = nodes.rows();
  if (nodes.cols() != 3 && nodes.cols() != 4)
    fail(nodesFile, 1, std::to_string(nodes.cols()) + " columns; expected \"x y z\" or \"number x y z\"");
  s.nodeNumbers.resize(N);
  s.nodalRelativePosition.assign(N, talvix::Vec3());
  // Column offset of x: 1 when a node number stands first, otherwise 0.
  const int o = nodes.cols() == 4 ? 1 : 0;
  // Without a number column the numbers are 1 ... N, so N is the largest.
  int largest = N;
  if (o) {
    largest = 0;
    // A first pass over the numbers, because the table below must be sized for the largest one
    // before it can be filled. The upper limit is checked here, ahead of that allocation.
    for (int i = 0; i < N; ++i) {
      const int n = wholeNumber(nodes(i, 0), nodesFile, i + 1, "node number");
      if (n < 1) fail(nodesFile, i + 1, "node number " + std::to_string(n) + " is not 1 or more");
      if (n > largestNodeNumber) fail(nodesFile, i + 1, nodeNumberTooLarge(n));
      largest = std::max(largest, n);
    }
  }
  // Indexed by node number itself, hence one extra slot for the unused 0. The value -1 marks a
  // number that no node has.
  s.nodeNumberToIndex.assign(largest + 1, -1);
  for (int i = 0; i < N; ++i) {
    const int n = o ? static_cast<int>(nodes(i, 0)) : i + 1;
    // A slot already filled means an earlier line used this number. Numbers 10, 5, 7 get the
    // indices 0, 1, 2: file order counts here, not the order of the numbers.
    if (s.nodeNumberToIndex[n] >= 0) fail(nodesFile, i + 1, "node number " + std::to_string(n) + " is given twice");
    s.nodeNumberToIndex[n] = i;
    s.nodeNumbers[i] = n;
    for (int d = 0; d < 3; ++d) s.nodalRelativePosition[i](d) = nodes(i, o + d);
  }

  const talvix::MatV &K = s.inputStiffnessMatrix;
  const int lines = K.rows();
  const bool triplets = K.cols() == 3;
  if (lines == 0) fail(stiffnessFile, 1, "the stiffness matrix has no entries");
  if (!triplets && K.cols() != 5)
    fail(stiffnessFile, 1, std::to_string(K.cols()) + " columns; expected \"a b value\" or \"p d q e value\"");
  const int ng = 3 * N;
  const talvix::MatV &M = s.inputMassMatrix;
  // A mass matrix counts as triplets only beside a triplet stiffness matrix. Otherwise no mass
  // rows are assembled here and the values stay in inputMassMatrix alone.
  const bool massTriplets = triplets && M.cols() == 3;
  // More mass lines than stiffness lines are accepted. The line reported is the last one of the
  // mass file.
  if (massTriplets && M.rows() < lines)
    fail(massFile, M.rows(), "the mass matrix has " + std::to_string(M.rows()) + " lines, the stiffness matrix " + std::to_string(lines));
  s.stiffnessMatrixRows.assign(ng, {});
  s.massMatrixRows.assign(massTriplets ? ng : 0, {});
  if (triplets) storeTriplets(K, stiffnessFile, s.stiffnessMatrixRows);
  for (int l = 0; !triplets && l < lines; ++l) {
    const int p = wholeNumber(K(l, 0), stiffnessFile, l + 1, "node"), d = wholeNumber(K(l, 1), stiffnessFile, l + 1, "direction");
    const int q = wholeNumber(K(l, 2), stiffnessFile, l + 1, "node"), e = wholeNumber(K(l, 3), stiffnessFile, l + 1, "direction");
    // Checked before the DOF is computed: direction 4 of node 1 would otherwise pass as direction
    // 1 of node 2.
    if (d < 1 || d > 3 || e < 1 || e > 3) fail(stiffnessFile, l + 1, "a direction is not 1, 2 or 3");
    // In int64: node numbers up to 2e9 would overflow the DOF.
    store(s.stiffnessMatrixRows, (q - 1) * 3LL + e - 1, (p - 1) * 3LL + d - 1, K(l, 4), stiffnessFile, l + 1);
  }
  if (massTriplets) {
    storeTriplets(M, massFile, s.massMatrixRows);
    // Runs after storeTriplets, which has established that the indices are whole numbers within
    // the model; the casts in refuseUnsymmetric rely on that.
    refuseUnsymmetric(M, massFile, "the mass matrix");
  }
  s.sparseStiffnessMatrix = createSymSparseMat(s.stiffnessMatrixRows);
  s.massMatrixParts[0] = createSymSparseMat(s.massMatrixRows);
  s.translationalDofsPerNode = 3;
  s.rotationalDofsPerNode = 0;
}

void readModeShapes(const ModeShapeInput &in, FlexibleBodyToolState &s) {
  const std::string modes = unquoted(in.modeShapeMatrix), stresses = unquoted(in.stressMatrix);
  if (!modes.empty()) {
    s.modeShapeMatrix = readMat(modes);
    // The row count comes from the DOFs per node that the model source put into the state, so the
    // model has to be loaded first.
    const int ng = s.numberOfNodes() * s.dofsPerNode();
    if (s.modeShapeMatrix.rows() != ng)
      throw std::runtime_error(modes + ": " + std::to_string(s.modeShapeMatrix.rows()) + " rows; the model has " + std::to_string(ng) +
                               " DOFs (one row each).");
  }
  if (!stresses.empty()) {
    s.stressMatrix = readMat(stresses);
    if (s.stressMatrix.rows() != 6 * s.numberOfNodes())
      throw std::runtime_error(stresses + ": " + std::to_string(s.stressMatrix.rows()) + " rows; the model has " +
                               std::to_string(s.numberOfNodes()) + " nodes (six rows each).");
    // If no mode shape file is named, the comparison uses the mode shape matrix already in the
    // state.
    if (s.stressMatrix.cols() != s.modeShapeMatrix.cols())
      throw std::runtime_error(stresses + ": " + std::to_string(s.stressMatrix.cols()) + " columns; the mode shape matrix has " +
                               std::to_string(s.modeShapeMatrix.cols()) + ".");
  }
}

void readGlimraIndices(const GlimraInput &in, FlexibleBodyToolState &s) {
  // Not given leaves the present indices alone, whereas given with an empty name clears them.
  if (!in.given) return;
  const std::string file = unquoted(in.glimraIndices);
  s.glimraIndices.clear();
  if (file.empty()) return;
  const talvix::MatV A = readMat(file);
  for (int i = 0; i < A.rows(); ++i) {
    const int n = wholeNumber(A(i, 0), file, i + 1, "index");
    if (n < 0 || n > s.numberOfNodes())
      fail(file, i + 1, "index " + std::to_string(n) + " is no node (1 ... " + std::to_string(s.numberOfNodes()) + ") nor 0");
    // Shifting to 0-based turns the face end 0 into -1, the same mark buildFiniteElementModel
    // writes after each face. A line sequence 1, 2, 3, 0 becomes 0, 1, 2, -1.
    s.glimraIndices.push_back(n - 1);
  }
}

} // namespace JorvakGUI
