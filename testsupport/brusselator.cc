#include "testsupport/brusselator.h"

#include <cmath>

namespace jorvak_test {

void brusselator(double, const double *y, double *ydot, void *data) {
  const Brusselator &b = *static_cast<const Brusselator *>(data);
  const double c = b.alpha * (b.m + 1.0) * (b.m + 1.0);
  for (int i = 0; i < b.m; ++i) {
    const double u = y[2 * i], v = y[2 * i + 1];
    const double ul = i > 0 ? y[2 * i - 2] : 1.0, ur = i + 1 < b.m ? y[2 * i + 2] : 1.0;
    const double vl = i > 0 ? y[2 * i - 1] : 3.0, vr = i + 1 < b.m ? y[2 * i + 3] : 3.0;
    const double uuv = u * u * v;
    ydot[2 * i] = 1.0 + uuv - 4.0 * u + c * (ul - 2.0 * u + ur);
    ydot[2 * i + 1] = 3.0 * u - uuv + c * (vl - 2.0 * v + vr);
  }
}

std::vector<double> brusselatorStart(const Brusselator &b) {
  const double pi = std::acos(-1.0);
  std::vector<double> y(b.size());
  for (int i = 0; i < b.m; ++i) {
    const double x = (i + 1.0) / (b.m + 1.0);
    y[2 * i] = 1.0 + std::sin(2.0 * pi * x);
    y[2 * i + 1] = 3.0;
  }
  return y;
}

void brusselatorJacobianColumn(double, const double *y, int j, double *column, void *data) {
  const Brusselator &b = *static_cast<const Brusselator *>(data);
  const double c = b.alpha * (b.m + 1.0) * (b.m + 1.0);
  const int i = j / 2;
  const double u = y[2 * i], v = y[2 * i + 1];
  const int n = b.size();
  if (j % 2 == 0) {  // d/du_i
    column[j] = 2.0 * u * v - 4.0 - 2.0 * c;
    column[j + 1] = 3.0 - 2.0 * u * v;
  } else {  // d/dv_i
    column[j - 1] = u * u;
    column[j] = -u * u - 2.0 * c;
  }
  if (j - 2 >= 0) column[j - 2] = c;
  if (j + 2 < n) column[j + 2] = c;
}

void brusselatorPattern(const Brusselator &b, std::vector<int> &colptr, std::vector<int> &rowind) {
  const int n = b.size();
  colptr.assign(1, 0);
  rowind.clear();
  for (int j = 0; j < n; ++j) {
    const int lo = j % 2 == 0 ? j : j - 1;  // the (u, v) pair of the column's grid point
    if (j - 2 >= 0) rowind.push_back(j - 2);
    rowind.push_back(lo);
    rowind.push_back(lo + 1);
    if (j + 2 < n) rowind.push_back(j + 2);
    colptr.push_back(static_cast<int>(rowind.size()));
  }
}

} // namespace jorvak_test
