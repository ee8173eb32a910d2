/*
 * Builds a Jacobian by perturbing y and differencing against f0, one column per evaluation when
 * full, one group of columns when banded. Both forms put the saved y back, so rounding leaves no
 * trace in it.
 */
#include "kernel/integrators/published/rk/difference_jacobian.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Jorvak {
namespace rk {

double differenceIncrement(double yj, double unit, double uround) {
  return unit * std::sqrt(uround * std::max(1.0e-5, std::fabs(yj) / unit));
}

void differenceJacobian(const DifferenceJacobianShape& s, const ComponentUnits& units,
                        JorvakRkRhs fcn, const double* x, double* y, const double* f0,
                        double uround, double* fjac, double* fy, double* ysave, double* delta,
                        double* rdata, int* idata) {
  const int ld = s.ldjac;
  if (!s.banded) {
    for (int i = 0; i < s.n; ++i) {
      const double keep = y[i];
      const double delt = differenceIncrement(keep, units.of(i), uround);
      y[i] = keep + delt;
      fcn(&s.n, x, y, fy, rdata, idata);
      double* col = fjac + static_cast<std::ptrdiff_t>(i) * ld;
      for (int r = 0; r < s.nm1; ++r) col[r] = (fy[s.m1 + r] - f0[s.m1 + r]) / delt;
      y[i] = keep;
    }
    return;
  }
  // Columns md apart do not share rows of the band: perturb them together.
  const int md = std::min(s.ml + s.mu + 1, s.m2);
  for (int blk = 1; blk <= s.m1 / s.m2 + 1; ++blk) {
    for (int k = 1; k <= md; ++k) {
      // With ml = mu = 1, m1 = 0 and m2 = 5, md is 3 and k = 1 perturbs columns 1 and 4 in one
      // evaluation.
      for (int j = k + (blk - 1) * s.m2; j <= blk * s.m2; j += md) {
        ysave[j - 1] = y[j - 1];
        delta[j - 1] = differenceIncrement(y[j - 1], units.of(j - 1), uround);
        y[j - 1] += delta[j - 1];
      }
      fcn(&s.n, x, y, fy, rdata, idata);
      int j1 = k;
      int lbeg = std::max(1, j1 - s.mu) + s.m1;
      for (int j = k + (blk - 1) * s.m2; j <= blk * s.m2; j += md, j1 += md) {
        const int lend = std::min(s.m2, j1 + s.ml) + s.m1;
        y[j - 1] = ysave[j - 1];
        // Sends the diagonal, l = j1 + m1, to zero-based row mu of the band.
        const int rowShift = s.mu - j1 - s.m1 + 1;
        for (int l = lbeg; l <= lend; ++l)
          fjac[(l + rowShift - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld] =
              (fy[l - 1] - f0[l - 1]) / delta[j - 1];
        // The next column's rows start right after this one's: in the example above column 1 takes
        // rows 1 to 2 and column 4 rows 3 to 5.
        lbeg = lend + 1;
      }
    }
  }
}

}  // namespace rk
}  // namespace Jorvak
