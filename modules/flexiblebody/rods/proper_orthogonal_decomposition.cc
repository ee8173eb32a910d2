// The reduced basis of the planar Cosserat rod: the proper orthogonal decomposition of an
// earlier run's history of the rod's generalized positions.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "matrix/linear_algebra.h"
#include "modules/flexiblebody/rods/flexible_body_1s21_cosserat.h"
#include "timeseries/file.h"
#include "timeseries/vector_serie.h"

using talvix::Mat;
using talvix::SqrMat;

namespace JorvakFlexibleBody {

namespace {

bool startsWith(const std::string &s, const std::string &prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

} // namespace

Mat FlexibleBody1s21Cosserat::readPositionMatrix(const std::string &h5Path, const std::string &job) {
  H5::File file(h5Path, H5::File::read);
  auto *data = file.openChildObject<H5::VectorSerie<double>>("objects/" + getName() + "/data");
  const int rows = static_cast<int>(data->getRows()), cols = static_cast<int>(data->getColumns());
  const std::vector<std::string> labels = data->getColumnLabel();
  std::string selected = job;
  if (job != "A" && job != "q" && job != "u" && job != "z") {
    msg(Debug) << "---------------------------------------" << std::endl
               << "no job has been selected: make job = A" << std::endl
               << std::endl;
    selected = "A";
  }
  // Columns by their labels, not by position: a series with other columns in front or
  // between (further plot features of the body) still yields its positions.
  std::vector<int> columns;
  for (int c = 0; c < cols; ++c) {
    const std::string label = c < static_cast<int>(labels.size()) ? labels[c] : "";
    const bool isq = startsWith(label, "generalized position ("), isu = startsWith(label, "generalized velocity (");
    if (selected == "A" || (selected == "q" && isq) || (selected == "u" && isu) || (selected == "z" && (isq || isu)))
      columns.push_back(c);
  }
  Mat X(static_cast<int>(columns.size()), rows);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    const std::vector<double> column = data->getColumn(columns[i]);
    for (int t = 0; t < rows; ++t) X(i, t) = column[t];
  }
  return X;
}

int FlexibleBody1s21Cosserat::findPOMSize(const Mat &Us, const Mat &S, double precision) {
  const int mU = Us.rows();
  // Only as many singular values as S holds (fewer stored times than coordinates).
  const int available = std::min(S.rows(), S.cols());
  double total = 0;
  for (int i = 0; i < std::min(mU - 1, available); ++i) total += S(i, i);
  const double threshold = precision * total;
  if (!(threshold > 0) || mU <= 0) return 0;
  double sum = 0;
  int k = 0;
  while (k < std::min(mU, available)) {
    sum += S(k, k);
    ++k;
    if (!(sum < threshold)) break;
  }
  return k;
}

void FlexibleBody1s21Cosserat::enablePOD(const std::string &h5Path, int reduceEnergy, int POMSize) {
  Mat X = readPositionMatrix(h5Path, "q");
  const int N = fullSize(), b = X.cols();
  const std::string where = " (plot file \"" + h5Path + "\", body \"" + getName() + "\")";
  if (X.rows() != N)
    throwError("The earlier run holds " + std::to_string(X.rows()) + " generalized positions of the rod, not 3n = " +
               std::to_string(N) + where + ".");
  if (b < 1) throwError("The earlier run holds no stored time" + where + ".");
  if (reduceEnergy == 1 && POMSize < 1)
    throwError("FlexibleBody1s21Cosserat::enablePOD(): No valid POMSize chosen -> Has to be positive!");
  // A value that is not finite would pass through the decomposition into the basis (or make
  // it fail without saying where).
  for (int t = 0; t < b; ++t)
    for (int i = 0; i < N; ++i)
      if (!std::isfinite(X(i, t)))
        throwError("The earlier run holds a value that is not finite: generalized position " + std::to_string(i) +
                   " at stored time " + std::to_string(t) + where + ".");
  Mat S;
  SqrMat Us, VT;
  if (talvix::svd(X, S, Us, VT, 1) != 0)
    throwError("FlexibleBody1s21Cosserat::enablePOD(const string & h5Path, bool reduceEnergy): "
               "Single-Value-Decomposition was not succesfull");
  int m = POMSize;
  if (reduceEnergy != 1) m = findPOMSize(Mat(Us), S, 0.999);
  if (m < 1) throwError("The earlier run gives no basis: its history of positions is all zero" + where + ".");
  if (m > std::min(N, b))
    throwError("POMSize " + std::to_string(m) + " exceeds min(3n, stored times) = " + std::to_string(std::min(N, b)) +
               where + ".");
  Mat basis(N, m);
  for (int i = 0; i < N; ++i)
    for (int c = 0; c < m; ++c) basis(i, c) = Us(i, c);
  U <<= basis;
  PODreduced = true;
  updSize = true;
}

} // namespace JorvakFlexibleBody
