// Jacobian of the implicit one-step codes by forward differences, in the storage of the
// linear algebra: rows m1 + 1 .. n of df/dy, full (leading dimension ldjac >= nm1) or banded
// (LINPACK band rows without fill, diagonal in row mu + 1, columns grouped md = min(ml + mu
// + 1, m2) apart so that one evaluation serves a group).
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_DIFFERENCE_JACOBIAN_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_DIFFERENCE_JACOBIAN_H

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

/// Fills fjac with the difference quotients (f(x, y + delta e_j) - f0)/delta_j, delta_j =
/// sqrt(uround * max(1e-5, |y_j|)). y is perturbed and restored; fy (n) receives the
/// perturbed evaluations; ysave and delta (n each) are scratch of the banded form. The
/// evaluations are not counted.
void differenceJacobian(const DifferenceJacobianShape& shape, JorvakRkRhs fcn, const double* x,
                        double* y, const double* f0, double uround, double* fjac, double* fy,
                        double* ysave, double* delta, double* rdata, int* idata);

}  // namespace rk
}  // namespace Jorvak

#endif
