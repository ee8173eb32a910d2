/*
 * Robertson's equations are written once, in the plain residual that the DASPK one forwards to;
 * the hand-derived matrix must change with them.
 */
#include "kernel/integrators/published/daspk/tests/daspk_test_util.h"

namespace daspk_test {

void robertson_plain(double, const double* y, const double* yp, double* r, void*) {
  r[0] = -0.04 * y[0] + 1e4 * y[1] * y[2] - yp[0];
  r[1] = 0.04 * y[0] - 1e4 * y[1] * y[2] - 3e7 * y[1] * y[1] - yp[1];
  r[2] = y[0] + y[1] + y[2] - 1.0;
}

void robertson_res(const double* t, double* y, double* yp, const double*, double* delta, int*,
                   double*, int*) {
  robertson_plain(*t, y, yp, delta, nullptr);
}

void robertson_jac(const double*, double* y, double*, double* pd, const double* cj, double*,
                   int*) {
  // Columns are contiguous and indices start at 1: P(2, 3) is pd[7].
  auto P = [pd](int i, int j) -> double& { return pd[(j - 1) * 3 + i - 1]; };
  // Entries are dr/dy + cj dr/dy'; yp enters rows 1 and 2 with factor -1, hence -cj on their
  // diagonals.
  P(1, 1) = -0.04 - *cj;
  P(1, 2) = 1e4 * y[2];
  P(1, 3) = 1e4 * y[1];
  P(2, 1) = 0.04;
  P(2, 2) = -1e4 * y[2] - 6e7 * y[1] - *cj;
  P(2, 3) = -1e4 * y[1];
  P(3, 1) = 1.0;
  P(3, 2) = 1.0;
  P(3, 3) = 1.0;
}

}  // namespace daspk_test
