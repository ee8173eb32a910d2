/*
 * Reads a CalculiX result into the tool state: nodes, element faces, mode shapes and stresses from
 * the .frd file, then mass and stiffness from the .mas and .sti files beside it. The .frd file is
 * read forward once, so node, element and result blocks are taken in that order, and the later
 * blocks are checked against the nodes. Reading alternates between whole lines, to find block
 * headers, and number(), which runs on across line ends; skipRestOfLine() leads from the first to
 * the second. Malformed input ends in a std::runtime_error.
 */
#include "editor/flexiblebodytool/core/calculix_source.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "editor/flexiblebodytool/core/external_source.h"
#include "editor/flexiblebodytool/core/matrix_text.h"

namespace JorvakGUI {

namespace {

// The result file read line by line; numbers are taken across line ends.
class ResultReader {
 public:
  // Binary mode makes the offset at the end the size in bytes. It also leaves the carriage return
  // of Windows line ends in place, so nextLine() strips it.
  explicit ResultReader(const std::string &file) : name(file), in(file, std::ios::binary) {
    if (!in) throw std::runtime_error(file + ": cannot be opened");
    in.seekg(0, std::ios::end);
    bytes = static_cast<long long>(in.tellg());
    in.seekg(0);
  }
  // The file's size: counts in it are checked against it before anything is allocated.
  long long size() const { return bytes; }
  bool nextLine() {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lineNumber;
    pos = 0;
    return true;
  }
  // Characters first … last (1-based) of the current line equal `text`.
  bool header(int first, const char *text) const {
    const std::string t = text;
    // The length test keeps compare() from starting past the end of a short line, which would
    // throw std::out_of_range.
    return line.size() >= 7 && line.compare(first - 1, t.size(), t) == 0;
  }
  // The next number, across lines; fixed-width fields may touch ("1-1.0E+00").
  double number() {
    while (true) {
      while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
      if (pos < line.size()) break;
      if (!nextLine()) fail("the file ends inside a block");
    }
    // strtod stops at the first character that cannot continue the number: "1-1.0E+00" gives 1,
    // and the next call starts at the minus sign and gives -1.
    const char *start = line.c_str() + pos;
    char *stop = nullptr;
    const double v = std::strtod(start, &stop);
    if (stop == start) fail("'" + word() + "' is not a number");
    // strtod also accepts inf and nan, and returns infinity on overflow, as for 1e999.
    if (!std::isfinite(v)) fail("'" + std::string(start, static_cast<const char *>(stop)) + "' is not a finite number");
    pos += stop - start;
    return v;
  }
  // The next blank-separated word of the current line.
  std::string word() {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const size_t b = pos;
    while (pos < line.size() && line[pos] != ' ') ++pos;
    return line.substr(b, pos - b);
  }
  void skipRestOfLine() { pos = line.size(); }
  // The n-th blank-separated field (1-based) of the current line.
  std::string field(int n) const {
    size_t p = 0;
    std::string w;
    for (int k = 0; k < n; ++k) {
      while (p < line.size() && line[p] == ' ') ++p;
      const size_t b = p;
      while (p < line.size() && line[p] != ' ') ++p;
      w = line.substr(b, p - b);
    }
    // A line with fewer than n words leaves w empty, which intField() reports as an error.
    return w;
  }
  int intField(int n) const {
    const std::string w = field(n);
    char *stop = nullptr;
    const long v = std::strtol(w.c_str(), &stop, 10);
    if (w.empty() || *stop) fail("field " + std::to_string(n) + " '" + w + "' is not a whole number");
    if (v < INT_MIN || v > INT_MAX) fail("field " + std::to_string(n) + " '" + w + "' is out of the range of an int");
    return static_cast<int>(v);
  }
  [[noreturn]] void fail(const std::string &what) const {
    throw std::runtime_error(name + ":" + std::to_string(lineNumber) + ": " + what);
  }

 private:
  std::string name;
  std::ifstream in;
  long long bytes{0};
  std::string line;
  size_t pos{0};
  int lineNumber{0};
};

int wholeNumber(ResultReader &r, const char *what) {
  const double v = r.number();
  // The limit of 2e9 lies below the largest 32-bit int, 2147483647, so the cast cannot overflow.
  if (v != std::floor(v) || std::fabs(v) > 2e9) r.fail(std::string(what) + " is not a whole number");
  return static_cast<int>(v);
}

// Faces of each accepted type (0-based corner positions).
const std::vector<std::vector<int>> &facesOf(int type) {
  // Faces use corner nodes only: positions 0 to 7 here, 0 to 5 and 0 to 3 in the next two tables.
  // The later nodes of an element's list take no part.
  static const std::vector<std::vector<int>> hexahedron = {{3, 2, 1, 0}, {4, 5, 6, 7}, {1, 2, 6, 5}, {2, 3, 7, 6}, {4, 7, 3, 0}, {0, 1, 5, 4}};
  static const std::vector<std::vector<int>> pentahedron = {{0, 1, 4, 3}, {0, 3, 5, 2}, {2, 5, 4, 1}, {0, 2, 1}, {3, 4, 5}};
  static const std::vector<std::vector<int>> tetrahedron = {{1, 2, 3}, {0, 1, 3}, {2, 0, 3}, {2, 1, 0}};
  return type == 4 ? hexahedron : type == 5 ? pentahedron : tetrahedron;
}

} // namespace

void importCalculixResult(const CalculixInput &in, FlexibleBodyToolState &s) {
  const std::string result = unquoted(in.resultFileName);
  if (result.empty()) throw std::runtime_error("CalculiX: no result file given.");
  // The last four characters are taken as the extension: "job.frd" gives "job", and from it
  // job.frd, job.mas and job.sti.
  const std::string base = result.size() >= 4 ? result.substr(0, result.size() - 4) : result;
  s.translationalDofsPerNode = 3;
  s.rotationalDofsPerNode = 0;
  ResultReader r(base + ".frd");

  int N = 0;
  while (r.nextLine())
    if (r.header(5, "2C")) {
      // N is bounded before it sizes the node tables: a file of 1000 bytes can claim at most 200
      // nodes.
      N = r.intField(2);
      // A node line holds at least five numbers of a digit each.
      if (N < 0 || N > r.size() / 5)
        r.fail("the node count " + std::to_string(N) + " is not 0 ... " + std::to_string(r.size() / 5) + ", the most the file's " +
               std::to_string(r.size()) + " bytes can hold");
      r.skipRestOfLine();
      break;
    }
  if (N == 0) throw std::runtime_error(base + ".frd: no nodes (expected a node block \"    2C\" with its count of nodes).");
  s.nodeNumbers.assign(N, 0);
  s.nodalRelativePosition.assign(N, talvix::Vec3());
  int largest = 0;
  for (int i = 0; i < N; ++i) {
    r.number();  // key
    const int number = wholeNumber(r, "a node number");
    if (number < 1) r.fail("node number " + std::to_string(number) + " is not 1 or more");
    // The largest number sets the length of nodeNumberToIndex, so each one is bounded before that
    // table is made.
    if (number > largestNodeNumber) r.fail(nodeNumberTooLarge(number));
    s.nodeNumbers[i] = number;
    for (int d = 0; d < 3; ++d) s.nodalRelativePosition[i](d) = r.number();
    largest = std::max(largest, number);
  }
  // -1 marks numbers without a node. Nodes 10, 30 and 20 in this order give 31 entries, with 0 at
  // 10, 1 at 30 and 2 at 20; an entry already set reveals a duplicate.
  s.nodeNumberToIndex.assign(largest + 1, -1);
  for (int i = 0; i < N; ++i) {
    if (s.nodeNumberToIndex[s.nodeNumbers[i]] >= 0)
      throw std::runtime_error(base + ".frd: node number " + std::to_string(s.nodeNumbers[i]) + " is given twice.");
    s.nodeNumberToIndex[s.nodeNumbers[i]] = i;
  }

  int E = 0;
  while (r.nextLine())
    if (r.header(5, "3C")) {
      E = r.intField(2);
      r.skipRestOfLine();
      break;
    }
  std::vector<std::vector<int>> elements;
  int lastType = 6;
  for (int e = 0; e < E; ++e) {
    r.number();  // key
    r.number();  // element number
    const int type = wholeNumber(r, "an element type");
    r.skipRestOfLine();
    if (type != 4 && type != 5 && type != 6) r.fail("Unknown element type.");
    // The mesh has to be of one type because the faces at the end are chosen by lastType alone.
    if (e > 0 && type != lastType) r.fail("elements of more than one type are not read");
    lastType = type;
    const int n = type == 4 ? 20 : type == 5 ? 15 : 10;
    std::vector<int> nodes;
    while (static_cast<int>(nodes.size()) < n) {
      const int v = wholeNumber(r, "a node number");
      // Node numbers are 1 or more, so dropping zero and negative values cannot lose a node.
      if (v <= 0) continue;  // the key of a continuation line
      if (v > largest || s.nodeNumberToIndex[v] < 0) r.fail("node " + std::to_string(v) + " is not in the node block");
      nodes.push_back(v);
    }
    r.skipRestOfLine();
    elements.push_back(nodes);
  }

  std::vector<std::vector<double>> displacements, stresses;
  while (r.nextLine()) {
    if (!r.header(3, "100C")) continue;
    if (r.intField(4) != N) r.fail("Number of nodes does not match.");
    if (!r.nextLine()) r.fail("the file ends inside a block");
    r.word();
    const std::string name = r.word();
    const bool disp = name == "DISP", stress = name == "STRESS";
    if (!disp && !stress) continue;
    // The rest of the name's line and the component lines: 5 lines for DISP, 7 for STRESS.
    for (int k = 1; k < (disp ? 5 : 7); ++k)
      if (!r.nextLine()) r.fail("the file ends inside a block");
    // The last component line is now current but unread; without this skip number() would take its
    // text for data.
    r.skipRestOfLine();
    const int values = disp ? 3 : 6;
    std::vector<double> v(values * N);
    // Values are stored by their position, so the block has to list the nodes in the order of the
    // node block. For DISP, node index 2 fills v[6] to v[8].
    for (int i = 0; i < N; ++i) {
      r.number();  // key
      r.number();  // node number
      for (int c = 0; c < values; ++c) v[values * i + c] = r.number();
    }
    (disp ? displacements : stresses).push_back(v);
  }
  // Each DISP block is one mode shape. Stresses are optional, but when present every mode shape
  // needs its own block; surplus STRESS blocks are not used.
  const int D = static_cast<int>(displacements.size());
  if (!stresses.empty() && static_cast<int>(stresses.size()) < D)
    throw std::runtime_error(base + ".frd: " + std::to_string(stresses.size()) + " STRESS blocks for " + std::to_string(D) +
                             " DISP blocks.");

  s.inputMassMatrix = readMat(base + ".mas");
  s.inputStiffnessMatrix = readMat(base + ".sti");
  const talvix::MatV &K = s.inputStiffnessMatrix, &M = s.inputMassMatrix;
  if (K.rows() == 0 || K.cols() != 3) throw std::runtime_error(base + ".sti: expected lines \"row column value\".");
  if (M.cols() != 3 || M.rows() < K.rows())
    throw std::runtime_error(base + ".mas: expected as many lines \"row column value\" as " + base + ".sti has (" +
                             std::to_string(K.rows()) + ").");
  const int ng = 3 * N;
  s.stiffnessMatrixRows.assign(ng, {});
  s.massMatrixRows.assign(ng, {});
  storeTriplets(K, base + ".sti", s.stiffnessMatrixRows);
  storeTriplets(M, base + ".mas", s.massMatrixRows);
  s.sparseStiffnessMatrix = createSymSparseMat(s.stiffnessMatrixRows);
  s.massMatrixParts[0] = createSymSparseMat(s.massMatrixRows);

  s.modeShapeMatrix.resize(3 * N, D);
  // A column holds six stress values per node; without STRESS blocks the matrix is set to 0 by 0.
  s.stressMatrix.resize(stresses.empty() ? 0 : 6 * N, stresses.empty() ? 0 : D);
  for (int j = 0; j < D; ++j) {
    for (int q = 0; q < 3 * N; ++q) s.modeShapeMatrix(q, j) = displacements[j][q];
    if (!stresses.empty())
      for (int q = 0; q < 6 * N; ++q) s.stressMatrix(q, j) = stresses[j][q];
  }
  s.glimraIndices.clear();
  for (const auto &nodes : elements)
    for (const auto &face : facesOf(lastType)) {
      // A corner position leads to a node number and that to a node index. A tetrahedron adds four
      // faces of three indices and a -1, 16 entries in all.
      for (int corner : face) s.glimraIndices.push_back(s.nodeNumberToIndex[nodes[corner]]);
      s.glimraIndices.push_back(-1);
    }
}

} // namespace JorvakGUI
