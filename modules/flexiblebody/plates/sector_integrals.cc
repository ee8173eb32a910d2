/*
 * Reduces the radial integrals of the plate elements to weighted sums over one table of moments.
 * The constructor fills the table for a pair of radii, integral() expands the product of two
 * linear factors into three coefficients and applies them to it, and thicknessCubed() gives
 * coefficients that fit its argument c. r1 must be positive and r2 must differ from r1, because
 * both r1 and r2 − r1 are divisors.
 */
#include "modules/flexiblebody/plates/sector_integrals.h"

#include <cmath>

namespace JorvakFlexibleBody {
namespace plates {

RadialMoments::RadialMoments(double r1_, double r2_) : r1(r1_), r2(r2_) {
  const double L = r2 - r1;
  m[0] = std::log1p(L / r1);
  // r2^n − r1^n = L·Σ_{i<n} r2^i·r1^(n−1−i), the sum built by Horner: s_n = r2·s_{n−1} + r1^(n−1).
  double s = 0, r1pow = 1;
  // With r1 = 1 and r2 = 2, n = 2 gives s = 2·1 + 1 = 3 and m[2] = 3/2, the integral of r.
  for (int n = 1; n <= 12; ++n) {
    s = r2 * s + r1pow;
    r1pow *= r1;
    m[n] = L * s / n;
  }
}

namespace {
// The linear factor as (constant, slope) in r.
void linear(Radial f, double r1, double r2, double &c0, double &c1) {
  const double L = r2 - r1;
  switch (f) {
    case Radial::R0: c0 = r2 / L; c1 = -1 / L; return;
    case Radial::R1: c0 = -r1 / L; c1 = 1 / L; return;
    case Radial::dR0: c0 = -1 / L; c1 = 0; return;
    case Radial::dR1: c0 = 1 / L; c1 = 0; return;
    case Radial::One: c0 = 1; c1 = 0; return;
  }
}
} // namespace

double RadialMoments::integral(const double *c, int n, int q, Radial f, Radial g) const {
  double f0 = 0, f1 = 0, g0 = 0, g1 = 0;
  linear(f, r1, r2, f0, f1);
  linear(g, r1, r2, g0, g1);
  const double fg[3] = {f0 * g0, f0 * g1 + f1 * g0, f1 * g1};
  double sum = 0;
  for (int j = 0; j < n; ++j) {
    if (c[j] == 0) continue;
    double t = 0;
    for (int k = 0; k < 3; ++k)
      if (fg[k] != 0) t += fg[k] * (*this)(j + q + k);
    sum += c[j] * t;
  }
  return sum;
}

std::array<double, 7> thicknessCubed(double d0, double d1, double d2) {
  return {d0 * d0 * d0,
          3 * d0 * d0 * d1,
          3 * d0 * d0 * d2 + 3 * d0 * d1 * d1,
          d1 * d1 * d1 + 6 * d0 * d1 * d2,
          3 * d1 * d1 * d2 + 3 * d0 * d2 * d2,
          3 * d1 * d2 * d2,
          d2 * d2 * d2};
}

} // namespace plates
} // namespace JorvakFlexibleBody
