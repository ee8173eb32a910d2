// The shared reference problems in the calling convention of the one-step codes: the
// right-hand side gets rdata as the problem's data (Van der Pol's eps).
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_TESTS_RK_PROBLEMS_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_TESTS_RK_PROBLEMS_H

#include "kernel/integrators/published/rk/radau5.h"
#include "testsupport/reference_problems.h"

namespace rk_test {

template <jorvak_test::PlainRhs F>
void rhs(const int*, const double* x, const double* y, double* f, double* rdata, int*) {
  F(*x, y, f, rdata);
}

template <jorvak_test::PlainJacobian J>
void jacobian(const int*, const double* x, const double* y, double* fjac, const int* ldjac,
              double* rdata, int*) {
  J(*x, y, fjac, *ldjac, rdata);
}

inline constexpr JorvakRkRhs vanDerPol = rhs<jorvak_test::vanDerPol>;
inline constexpr JorvakRadau5Jacobian vanDerPolJacobian = jacobian<jorvak_test::vanDerPolJacobian>;
inline constexpr JorvakRkRhs robertson = rhs<jorvak_test::robertson>;
inline constexpr JorvakRadau5Jacobian robertsonJacobian = jacobian<jorvak_test::robertsonJacobian>;
inline constexpr JorvakRkRhs robertsonDae = rhs<jorvak_test::robertsonDae>;
inline constexpr JorvakRkRhs arenstorf = rhs<jorvak_test::arenstorf>;
using jorvak_test::arenstorfPeriod;
using jorvak_test::arenstorfStart;

}  // namespace rk_test

#endif
