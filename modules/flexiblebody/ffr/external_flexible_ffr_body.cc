// The body read from an input data file: its XML, the stages that read the file and hand
// the drawing its settings, and the reading of the data sets.
#include "modules/flexiblebody/ffr/external_flexible_ffr_body.h"

#include <algorithm>
#include <cmath>
#include <list>

#include <boost/filesystem.hpp>

#include "kernel/core/admissible.h"
#include "kernel/core/jorvak_error.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/plot_feature.h"
#include "kernel/core/xml_util.h"
#include "matrix/to_string.h"
#include "modules/flexiblebody/ffr/glimra_flexible_body.h"
#include "modules/flexiblebody/ffr/model_data_readers.h"
#include "modules/flexiblebody/namespace.h"
#include "timeseries/file.h"
#include "timeseries/simple_dataset.h"
#include "visualisation/dynamic_indexed_face_set.h"
#include "visualisation/dynamic_indexed_line_set.h"

using namespace std;
using namespace talvix;

namespace JorvakFlexibleBody {

JORVAK_OBJECTFACTORY_REGISTERCLASS(flexibleBodyNamespace, ExternalFlexibleFfrBody)

optional<size_t> findChild(const vector<string> &names, const string &name) {
  // The result is optional because 0 is a valid position; importData erases at the position found,
  // so absence must stay distinct from it.
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return i;
  return nullopt;
}

ExternalFlexibleFfrBody::ExternalFlexibleFfrBody(const string &name) : GenericFlexibleFfrBody(name) {}

ExternalFlexibleFfrBody::~ExternalFlexibleFfrBody() = default;

void ExternalFlexibleFfrBody::initializeUsingXML(xercesc::DOMElement *element) {
  GenericFlexibleFfrBody::initializeUsingXML(element);
  const auto child = [&](const char *name) {
    return Plexary::wrapElement(element)->getFirstElementChildNamed(flexibleBodyNamespace % name);
  };
  if (auto *e = child("inputDataFileName")) {
    const string file = Jorvak::getUnquotedTextOrEmpty(e);
    // An empty text stays empty instead of going through convertPath, so the emptiness test in
    // init still catches it.
    inputDataFileName = file.empty() ? file : Plexary::wrapElement(e)->convertPath(file).string();
  }
  if (auto *e = child("enableGlimra")) {
    // The settings exist just when enableGlimra is present; init tests the pointer before it
    // creates a drawing.
    visualisationSettings = make_shared<GlimraExternalFlexibleFfrBody>();
    visualisationSettings->initializeUsingXML(e);
  }
  if (auto *e = child("glimraNodeNumbers")) glimraNodeNumbers = ModelDataReaders::readIntegers(e);
  if (auto *e = child("plotNodeNumbers")) plotNodeNumbers = ModelDataReaders::readIntegers(e);
}

// The work of this class comes before the base's in the same stage, so the base handles
// resolveStringRef with the model data already imported. The plotting branch relies on
// glimraIndices having been read by then.
void ExternalFlexibleFfrBody::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (inputDataFileName.empty()) throwError("(ExternalFlexibleFfrBody::init): Input data file must be defined.");
    importData();
  } else if (stage == plotting && getPlotFeature(Jorvak::glimra) && visualisationSettings) {
    auto object = visualisationSettings->createGlimra();
    glimraBody = object;
    // The settings decide which object is created. Indices go to the two indexed set types; for an
    // object of another type both casts give null and no indices are set.
    if (auto *l = dynamic_cast<Glimra::DynamicIndexedLineSet *>(object.get())) l->setIndices(glimraIndices);
    if (auto *f = dynamic_cast<Glimra::DynamicIndexedFaceSet *>(object.get())) f->setIndices(glimraIndices);
    glimraColorRepresentation = static_cast<int>(visualisationSettings->getColorRepresentation());
  }
  GenericFlexibleFfrBody::init(stage, config);
}

namespace {

using Rows = vector<vector<double>>;

// The conversions of the data sets; their errors name the data set (the caller adds the
// file and the body).
struct Conversion {
  // A reference, not a copy: importData assigns the name of the data set it is about to read to
  // this same string, so one Conversion serves the whole import and its errors name the current
  // set.
  const string &set;

  [[noreturn]] void fail(const string &what) const { throw runtime_error("data set \"" + set + "\": " + what); }

  void equalRows(const Rows &A) const {
    // An empty input never enters the loop, so A[0] is not touched without a first row.
    for (const auto &row : A)
      if (row.size() != A[0].size()) fail("The rows of the input have different length.");
  }
  // The rule of symmetric matrices: |a_ij − a_ji| ≤ |a_ij·1e-13 + 1e-13|.
  SymMatV symmetric(const Rows &A, int required = -1) const {
    // A required of -1 accepts any order. The upper triangle supplies the stored values, the lower
    // one is just compared with it: at a_ij = 1000 the two may differ by 1.001e-10, at a_ij = 0 by
    // 1e-13. The row lengths are checked first because the comparison indexes A[j][i] up to n - 1.
    const int n = static_cast<int>(A.size());
    if (required >= 0 && n != required) fail("The number of rows does not match.");
    for (const auto &row : A)
      if (static_cast<int>(row.size()) != n) fail("The rows of the input have different length.");
    SymMatV S(n);
    for (int i = 0; i < n; ++i)
      for (int j = i; j < n; ++j) {
        if (std::fabs(A[i][j] - A[j][i]) > std::fabs(A[i][j] * 1e-13 + 1e-13)) fail("The input is not symmetric.");
        S(j, i) = A[i][j];
      }
    return S;
  }
  MatV general(const Rows &A) const {
    equalRows(A);
    // An empty input becomes a 0 × 0 matrix, as there is no first row to give the columns.
    MatV B(static_cast<int>(A.size()), A.empty() ? 0 : static_cast<int>(A[0].size()));
    for (int r = 0; r < B.rows(); ++r)
      for (int c = 0; c < B.cols(); ++c) B(r, c) = A[r][c];
    return B;
  }
  // The shape the counts of modes and nodes give a data set; `why` says where they come from.
  // A data set of another shape (transposed, a row too many) describes another body.
  void shape(const Rows &A, int rows, int cols, const string &why) const {
    equalRows(A);
    // Without rows there is no column count to read, so the expected one is assumed and the row
    // count alone decides: with n = 0 modes, an empty data set passes where 6 * n = 0 rows are
    // expected.
    const int given = static_cast<int>(A.size()), givenCols = A.empty() ? cols : static_cast<int>(A[0].size());
    if (given != rows || givenCols != cols)
      fail(to_string(given) + " × " + to_string(givenCols) + " given, " + to_string(rows) + " × " + to_string(cols) +
           " expected (" + why + ").");
  }
  void length(const vector<double> &v, int n, const string &why) const {
    if (static_cast<int>(v.size()) != n)
      fail(to_string(v.size()) + " values given, " + to_string(n) + " expected (" + why + ").");
  }
};

// The count of nodes: fixed by the first nodal data set read, which every later one matches.
struct NodeCount {
  // -1 until a data set fixes the count; 0 is a real count, which an empty data set gives.
  int n{-1};
  string from;
  // Fixes the count from `set` of `rows` rows, perNode for each node, unless it is fixed.
  void fixFrom(const string &set, int rows, int perNode) {
    // A size that is no multiple of perNode leaves n alone, so a caller that still sees n < 0
    // knows that this size is the problem: 12 rows at 3 for each node fix 4 nodes, 13 rows fix
    // nothing.
    if (n >= 0 || rows % perNode != 0) return;
    n = rows / perNode;
    from = set;
  }
  string why(int perNode, const string &what) const {
    return to_string(perNode) + " " + what + " for each of the " + to_string(n) + " nodes of \"" + from + "\"";
  }
};

} // namespace

// The order of the reads matters. "shape function integral" comes before the other modal data
// because its columns fix the number of modes they are checked against, and the first nodal data
// set present fixes the number of nodes for the later ones. Members are filled as the reads go on,
// so a failure leaves those before it already set.
void ExternalFlexibleFfrBody::importData() {
  const string &file = inputDataFileName;
  if (!boost::filesystem::is_regular_file(file))
    throwError("(ExternalFlexibleFfrBody::init): the input data file \"" + file + "\" does not exist or is no file.");
  try {
    H5::File h5(file, H5::File::read);
    const list<string> childNames = h5.getChildObjectNames();
    vector<string> names(childNames.begin(), childNames.end());
    // Looks the name up among the objects at the root of the file and crosses it off when found. A
    // missing required set throws; a missing optional one gives false, and the caller decides what
    // the member holds then.
    const auto present = [&](const string &set, bool required) {
      const auto at = findChild(names, set);
      if (!at && required)
        throwError("(ExternalFlexibleFfrBody::init): keyword \"" + set + "\" not found in input data file.");
      if (at) names.erase(names.begin() + static_cast<long>(*at));
      return at.has_value();
    };
    const auto rows = [&](const string &set) { return h5.openChildObject<H5::SimpleDataset<Rows>>(set)->read(); };
    const auto values = [&](const string &set) {
      return h5.openChildObject<H5::SimpleDataset<vector<double>>>(set)->read();
    };
    const auto integers = [&](const string &set) {
      return h5.openChildObject<H5::SimpleDataset<vector<int>>>(set)->read();
    };
    string set;
    const Conversion convert{set};

    // The assignment inside the argument renames the current data set before anything can fail,
    // and convert sees the new name through its reference. The blocks below follow the same
    // pattern.
    if (present(set = "mass", true)) {
      mass = h5.openChildObject<H5::SimpleDataset<double>>(set)->read();
      // An empty text means that the value is accepted; otherwise it is the message to report.
      const string problem = Jorvak::settingFiniteAbove("mass", mass, 0);
      if (!problem.empty()) convert.fail(problem);
    }
    if (present(set = "position integral", true)) {
      const vector<double> d = values(set);
      convert.length(d, 3, "x, y and z");
      for (int a = 0; a < 3; ++a) positionIntegral(a) = d[a];
    }
    if (present(set = "position position integral", true)) {
      const SymMatV P = convert.symmetric(rows(set), 3);
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b <= a; ++b) positionPositionIntegral(a, b) = P(a, b);
    }
    if (present(set = "shape function integral", true)) {
      const Rows C = rows(set);
      // The row count is tested before the conversion to give a message of its own. The column
      // count is free here, since it defines the number of modes.
      if (C.size() != 3)
        convert.fail("The input has " + to_string(C.size()) + " rows but 3 rows are required.");
      shapeFunctionIntegral <<= ModelDataReaders::entryFrom<Mat3xV>(convert.general(C), nullptr);
    }
    // The number of modes, which sizes every modal and nodal matrix read from here on.
    const int n = shapeFunctionIntegral.cols();
    const string modes = "the " + to_string(n) + " modes of \"shape function integral\"";
    const string columns = "a column for each of " + modes;
    // A square matrix over the modes, by the symmetric conversion and its messages first.
    const auto modal = [&](const Rows &A) {
      // If the order differs from n, the matrix is square with another size, so shape is sure to
      // throw; it is called for its message.
      SymMatV S = convert.symmetric(A);
      if (S.size() != n) convert.shape(A, n, n, "a row and a column for each of " + modes);
      return S;
    };
    if (present(set = "stiffness matrix", true)) stiffnessMatrix <<= modal(rows(set));
    // Without damping data the matrix is newly constructed in the order of the stiffness matrix,
    // so the two agree in size either way.
    if (present(set = "damping matrix", false))
      dampingMatrix <<= modal(rows(set));
    else
      dampingMatrix <<= SymMatV(stiffnessMatrix.size());
    if (present(set = "position shape function integral", true)) {
      const Rows A = rows(set);
      convert.shape(A, 9, n, "3 rows for each of x, y and z, " + columns);
      positionShapeFunctionIntegralArray.assign(3, Mat3xV(n));
      // The 9 rows are three 3 × n matrices below each other: row 7 = 3 * 2 + 1 is row 1 of the
      // matrix for z.
      for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < n; ++c) positionShapeFunctionIntegralArray[k](r, c) = A[3 * k + r][c];
    }
    if (present(set = "shape function shape function integral", true)) {
      const Rows A = rows(set);
      convert.shape(A, 6 * n, n, "6 blocks of a row for each mode, " + columns);
      auto &S = shapeFunctionShapeFunctionIntegralArray;
      S.assign(3, vector<SqrMatV>(3, SqrMatV(n)));
      // The file holds just the blocks with k <= l, in this order; block b starts at row b * n.
      const int blocks[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
      for (int b = 0; b < 6; ++b) {
        const int k = blocks[b][0], l = blocks[b][1];
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < n; ++j) {
            S[k][l](i, j) = A[b * n + i][j];
            // The block (l, k) is the transpose of (k, l), hence the swapped i and j. With n = 4,
            // row 5 and column 2 of the file lie in block 1, (0, 1), at i = 1, j = 2: the value
            // goes to S[0][1](1, 2) and S[1][0](2, 1). Diagonal blocks are complete in the file
            // and need no mirroring.
            if (k != l) S[l][k](j, i) = A[b * n + i][j];
          }
      }
    }
    NodeCount nodes;
    const auto notPerNode = [&](int given, int perNode, const string &what) {
      convert.fail(to_string(given) + " " + what + " given, a multiple of " + to_string(perNode) + " expected (" +
                   to_string(perNode) + " for each node).");
    };
    if (present(set = "nodal relative position", false)) {
      const vector<double> r = values(set);
      // This is the first nodal set read, so the count can't be fixed yet, and a negative one
      // afterwards means that the values don't divide into triples.
      nodes.fixFrom(set, static_cast<int>(r.size()), 3);
      if (nodes.n < 0) notPerNode(static_cast<int>(r.size()), 3, "values");
      // The loop below appends, so a repeated import must start from an empty array.
      nodalRelativePositionArray.clear();
      for (size_t k = 0; k + 2 < r.size(); k += 3) nodalRelativePositionArray.push_back(Vec3({r[k], r[k + 1], r[k + 2]}));
    }
    // A nodal matrix: perNode rows for each node, a column for each mode.
    const auto nodal = [&](int perNode) {
      // Uses the set name current at the call, so it must follow the present that assigned it.
      // With the count already fixed, fixFrom does nothing and shape reports a mismatch, naming
      // the set that the count came from.
      const Rows A = rows(set);
      nodes.fixFrom(set, static_cast<int>(A.size()), perNode);
      if (nodes.n < 0) notPerNode(static_cast<int>(A.size()), perNode, "rows");
      convert.shape(A, perNode * nodes.n, n, nodes.why(perNode, "rows") + ", " + columns);
      return convert.general(A);
    };
    if (present(set = "nodal shape matrix of translation", false))
      nodalShapeMatrixOfTranslationArray = ModelDataReaders::cutBlocks<Mat3xV>(nodal(3), 3);
    if (present(set = "nodal shape matrix of rotation", false))
      nodalShapeMatrixOfRotationArray = ModelDataReaders::cutBlocks<Mat3xV>(nodal(3), 3);
    // Six rows belong to each node here, against three in the two shape matrices; the tall matrix
    // is cut into one matrix for each node.
    if (present(set = "nodal stress matrix", false))
      nodalStressMatrixArray = ModelDataReaders::cutBlocks<Mat6xV>(nodal(6), 6);
    if (present(set = "glimra indices", false)) glimraIndices = integers(set);
    if (present(set = "node numbers", false)) {
      nodeNumbers = integers(set);
      const int given = static_cast<int>(nodeNumbers.size());
      // One number for each node divides any size, so the count is fixed after this call at the
      // latest. If no other nodal set was present, the comparison below holds by itself.
      nodes.fixFrom(set, given, 1);
      if (given != nodes.n)
        convert.fail(to_string(given) + " values given, " + to_string(nodes.n) + " expected (" +
                     nodes.why(1, "number") + ").");
    }
  } catch (const Jorvak::JorvakError &) {
    // Errors such as that of a missing keyword are complete already. This handler must stay ahead
    // of the general one, which would put the prefix in front of them again.
    throw;
  } catch (const std::exception &e) {
    // Conversion's errors know just the data set, and those of the file library may not name the
    // file, so the file name is added here.
    throwError("(ExternalFlexibleFfrBody::init): input data file \"" + file + "\": " + e.what());
  }
}

} // namespace JorvakFlexibleBody
