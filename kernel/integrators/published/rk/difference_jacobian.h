// Jacobian of the implicit one-step codes by forward differences, in the storage of the
// linear algebra: rows m1 + 1 .. n of df/dy, full (leading dimension ldjac >= nm1) or banded
// (LINPACK band rows without fill, diagonal in row mu + 1, columns grouped md = min(ml + mu
// + 1, m2) apart so that one evaluation serves a group).
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_DIFFERENCE_JACOBIAN_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_DIFFERENCE_JACOBIAN_H

#include <cmath>

#include "kernel/integrators/published/rk/rk_records.h"

namespace Jorvak {
namespace rk {

struct DifferenceJacobianShape {
  int n;
  int m1, m2, nm1;  // second-order structure (m1 = 0: none, m2 = n)
  bool banded;
  int ml, mu;  // Jacobian bandwidths (banded only)
  int ldjac;
};

/// The tolerances of a call (itol 0: one pair for every component), which give each component
/// its unit: atol_j / rtol_j, the size at which its absolute and its relative error weigh alike
/// (kept by the codes that transform their tolerances, which keep that ratio).
struct ComponentUnits {
  const double* rtol;
  const double* atol;
  int itol;
  /// A pair without that size (a pure relative or a pure absolute tolerance: atol or rtol zero)
  /// leaves the component in the model's units, as the codes' own increment has it.
  double of(int j) const {
    const double unit = atol[itol == 0 ? 0 : j] / rtol[itol == 0 ? 0 : j];
    return unit > 0 && std::isfinite(unit) ? unit : 1.0;
  }
};

/// The increment of component j at the value yj in its unit u: u * sqrt(uround * max(1e-5, |yj|
/// / u)), the codes' own increment sqrt(uround * max(1e-5, |yj|)) read in that unit. A model
/// written in other units, its absolute tolerances with them, is perturbed by the same amounts
/// in its own units. Read in the model's units, the floor 1e-5 perturbed a velocity near zero
/// by 4.7e-11 whatever the unit: for a box a thousandth the size, a thousand times as much of
/// its motion, past a slip that has just started (its friction's direction turned within the
/// increment and the stiff solves with it).
double differenceIncrement(double yj, double unit, double uround);

/// Fills fjac with the difference quotients (f(x, y + delta e_j) - f0)/delta_j, delta_j =
/// differenceIncrement(y_j, units.of(j), uround). y is perturbed and restored; fy (n)
/// receives the perturbed evaluations; ysave and delta (n each) are scratch of the banded
/// form. The evaluations are not counted.
void differenceJacobian(const DifferenceJacobianShape& shape, const ComponentUnits& units,
                        JorvakRkRhs fcn, const double* x, double* y, const double* f0,
                        double uround, double* fjac, double* fy, double* ysave, double* delta,
                        double* rdata, int* idata);

}  // namespace rk
}  // namespace Jorvak

#endif
