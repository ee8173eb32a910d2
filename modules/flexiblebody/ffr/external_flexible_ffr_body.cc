// The body read from an input data file: its XML, the stages that read the file and hand
// the drawing its settings, and the reading of the data sets.
#include "modules/flexiblebody/ffr/external_flexible_ffr_body.h"

#include <algorithm>
#include <cmath>
#include <list>

#include <boost/filesystem.hpp>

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
    inputDataFileName = file.empty() ? file : Plexary::wrapElement(e)->convertPath(file).string();
  }
  if (auto *e = child("enableGlimra")) {
    visualisationSettings = make_shared<GlimraExternalFlexibleFfrBody>();
    visualisationSettings->initializeUsingXML(e);
  }
  if (auto *e = child("glimraNodeNumbers")) glimraNodeNumbers = ModelDataReaders::readIntegers(e);
  if (auto *e = child("plotNodeNumbers")) plotNodeNumbers = ModelDataReaders::readIntegers(e);
}

void ExternalFlexibleFfrBody::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (inputDataFileName.empty()) throwError("(ExternalFlexibleFfrBody::init): Input data file must be defined.");
    importData();
  } else if (stage == plotting && getPlotFeature(Jorvak::glimra) && visualisationSettings) {
    auto object = visualisationSettings->createGlimra();
    glimraBody = object;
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
  const string &set;

  [[noreturn]] void fail(const string &what) const { throw runtime_error("data set \"" + set + "\": " + what); }

  void equalRows(const Rows &A) const {
    for (const auto &row : A)
      if (row.size() != A[0].size()) fail("The rows of the input have different length.");
  }
  // The rule of symmetric matrices: |a_ij − a_ji| ≤ |a_ij·1e-13 + 1e-13|.
  SymMatV symmetric(const Rows &A, int required = -1) const {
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
    MatV B(static_cast<int>(A.size()), A.empty() ? 0 : static_cast<int>(A[0].size()));
    for (int r = 0; r < B.rows(); ++r)
      for (int c = 0; c < B.cols(); ++c) B(r, c) = A[r][c];
    return B;
  }
  // Rows first … first + rows − 1 and columns 0 … cols − 1 must be there.
  void enough(const Rows &A, int rows, int cols) const {
    if (static_cast<int>(A.size()) < rows)
      fail(to_string(rows) + " rows are needed, the data set has " + to_string(A.size()) + ".");
    for (int r = 0; r < rows; ++r)
      if (static_cast<int>(A[r].size()) < cols)
        fail("row " + to_string(r) + " holds " + to_string(A[r].size()) + " values, " + to_string(cols) +
             " are needed.");
  }
};

} // namespace

void ExternalFlexibleFfrBody::importData() {
  const string &file = inputDataFileName;
  if (!boost::filesystem::is_regular_file(file))
    throwError("(ExternalFlexibleFfrBody::init): the input data file \"" + file + "\" does not exist or is no file.");
  try {
    H5::File h5(file, H5::File::read);
    const list<string> childNames = h5.getChildObjectNames();
    vector<string> names(childNames.begin(), childNames.end());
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

    if (present(set = "mass", true)) {
      mass = h5.openChildObject<H5::SimpleDataset<double>>(set)->read();
      if (!(mass > 0 && std::isfinite(mass)))
        convert.fail("the mass must be a positive number (in kg), not " + talvix::toString(mass) + ".");
    }
    if (present(set = "position integral", true)) {
      const vector<double> d = values(set);
      if (d.size() < 3) convert.fail("3 values are needed, the data set has " + to_string(d.size()) + ".");
      for (int a = 0; a < 3; ++a) positionIntegral(a) = d[a];
    }
    if (present(set = "position position integral", true)) {
      const SymMatV P = convert.symmetric(rows(set), 3);
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b <= a; ++b) positionPositionIntegral(a, b) = P(a, b);
    }
    if (present(set = "shape function integral", true)) {
      const Rows C = rows(set);
      if (C.size() != 3)
        convert.fail("The input has " + to_string(C.size()) + " rows but 3 rows are required.");
      shapeFunctionIntegral <<= ModelDataReaders::entryFrom<Mat3xV>(convert.general(C), nullptr);
    }
    const int n = shapeFunctionIntegral.cols();
    if (present(set = "stiffness matrix", true)) stiffnessMatrix <<= convert.symmetric(rows(set));
    if (present(set = "damping matrix", false))
      dampingMatrix <<= convert.symmetric(rows(set));
    else
      dampingMatrix <<= SymMatV(stiffnessMatrix.size());
    if (present(set = "position shape function integral", true)) {
      const Rows A = rows(set);
      convert.enough(A, 9, n);
      positionShapeFunctionIntegralArray.assign(3, Mat3xV(n));
      for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < n; ++c) positionShapeFunctionIntegralArray[k](r, c) = A[3 * k + r][c];
    }
    if (present(set = "shape function shape function integral", true)) {
      const Rows A = rows(set);
      convert.enough(A, 6 * n, n);
      auto &S = shapeFunctionShapeFunctionIntegralArray;
      S.assign(3, vector<SqrMatV>(3, SqrMatV(n)));
      const int blocks[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
      for (int b = 0; b < 6; ++b) {
        const int k = blocks[b][0], l = blocks[b][1];
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < n; ++j) {
            S[k][l](i, j) = A[b * n + i][j];
            if (k != l) S[l][k](j, i) = A[b * n + i][j];
          }
      }
    }
    if (present(set = "nodal relative position", false)) {
      const vector<double> r = values(set);
      nodalRelativePositionArray.clear();
      for (size_t k = 0; k + 2 < r.size(); k += 3) nodalRelativePositionArray.push_back(Vec3({r[k], r[k + 1], r[k + 2]}));
    }
    if (present(set = "nodal shape matrix of translation", false))
      nodalShapeMatrixOfTranslationArray = ModelDataReaders::cutBlocks<Mat3xV>(convert.general(rows(set)), 3);
    if (present(set = "nodal shape matrix of rotation", false))
      nodalShapeMatrixOfRotationArray = ModelDataReaders::cutBlocks<Mat3xV>(convert.general(rows(set)), 3);
    if (present(set = "nodal stress matrix", false))
      nodalStressMatrixArray = ModelDataReaders::cutBlocks<Mat6xV>(convert.general(rows(set)), 6);
    if (present(set = "glimra indices", false)) glimraIndices = integers(set);
    if (present(set = "node numbers", false)) nodeNumbers = integers(set);
  } catch (const Jorvak::JorvakError &) {
    throw;
  } catch (const std::exception &e) {
    throwError("(ExternalFlexibleFfrBody::init): input data file \"" + file + "\": " + e.what());
  }
}

} // namespace JorvakFlexibleBody
