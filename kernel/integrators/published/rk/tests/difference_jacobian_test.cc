#include "kernel/integrators/published/rk/difference_jacobian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Jorvak::rk::ComponentUnits;
using Jorvak::rk::DifferenceJacobianShape;

// f_i = s sin(y_i / s): a right-hand side that turns within s of y_i = 0 (as a friction turns
// with a slip that has just started), s = rdata[0]. Its Jacobian is diagonal, cos(y_i / s).
void turnsWithinS(const int* n, const double*, const double* y, double* f, double* rdata, int*) {
  for (int i = 0; i < *n; ++i) f[i] = rdata[0] * std::sin(y[i] / rdata[0]);
}

// The diagonal of the difference Jacobian of turnsWithinS at y = length * {0, 0.3, -2} * s,
// s = 1e-8 * length, the tolerances 1e-6 * length and 1e-6, full or banded (no off-diagonal).
std::vector<double> diagonalAt(double length, bool banded) {
  const int n = 3;
  double s = 1e-8 * length;
  std::vector<double> y{0.0, 0.3 * s, -2.0 * s}, f0(n), fy(n), ysave(n), delta(n);
  for (int i = 0; i < n; ++i) f0[i] = s * std::sin(y[i] / s);
  const int ld = banded ? 1 : n;
  std::vector<double> fjac(static_cast<std::size_t>(ld) * n, 0.0);
  const DifferenceJacobianShape shape{n, 0, n, n, banded, 0, 0, ld};
  const double rtol = 1e-6, atol = 1e-6 * length, x = 0;
  int idata = 0;
  Jorvak::rk::differenceJacobian(shape, ComponentUnits{&rtol, &atol, 0}, turnsWithinS, &x, y.data(),
                                 f0.data(), std::numeric_limits<double>::epsilon(), fjac.data(), fy.data(),
                                 ysave.data(), delta.data(), &s, &idata);
  std::vector<double> d(n);
  for (int i = 0; i < n; ++i) d[i] = fjac[static_cast<std::size_t>(i) * ld + (banded ? 0 : i)];
  return d;
}

// The same model written in other units of length, its absolute tolerance with them, is
// perturbed by the same amounts in its own units: its Jacobian is the same. With the codes'
// floor of the increment taken in the model's units, the increment at y = 0 in millimetres was
// 4.7 times s, and the quotient there sin(4.7) / 4.7 = -0.21 instead of 1.
TEST(DifferenceJacobian, AModelInOtherUnitsOfLengthHasTheSameJacobian) {
  for (bool banded : {false, true}) {
    SCOPED_TRACE(banded ? "banded" : "full");
    const std::vector<double> base = diagonalAt(1, banded);
    const double exact[] = {1.0, std::cos(0.3), std::cos(-2.0)};
    // A forward difference over 4.7e-3 s: off by up to half that times |sin|.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(base[i], exact[i], 3e-3) << i;
    for (double length : {1e-3, 1e-6, 1e2}) {
      SCOPED_TRACE(length);
      const std::vector<double> scaled = diagonalAt(length, banded);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(scaled[i], base[i], 1e-9) << i;
    }
  }
}

// A pure relative or pure absolute tolerance gives a component no unit of its own: it keeps
// the codes' increment in the model's units (before, 0 / rtol made every increment zero and
// the Jacobian NaN).
TEST(DifferenceJacobian, AToleranceWithoutBothPartsKeepsTheModelsUnits) {
  const int n = 1;
  double s = 1.0;
  double y = 0.3, f0 = std::sin(y), fy = 0, ysave = 0, delta = 0, x = 0, fjac = 0;
  int idata = 0;
  const DifferenceJacobianShape shape{n, 0, n, n, false, 0, 0, n};
  for (const auto &[rtol, atol] : {std::pair{1e-6, 0.0}, std::pair{0.0, 1e-6}}) {
    SCOPED_TRACE(std::to_string(rtol) + " " + std::to_string(atol));
    Jorvak::rk::differenceJacobian(shape, ComponentUnits{&rtol, &atol, 0}, turnsWithinS, &x, &y, &f0,
                                   std::numeric_limits<double>::epsilon(), &fjac, &fy, &ysave, &delta, &s,
                                   &idata);
    EXPECT_NEAR(fjac, std::cos(0.3), 1e-7);
  }
}

}  // namespace
