#include "kernel/integrators/published/odepack/tests/odepack_test_util.h"

#include <algorithm>

#include "testsupport/reference_problems.h"

namespace odepack_test {

Counters g_counters;

void decay_rhs(int* neq, double* t, double* y, double* ydot) {
  ++g_counters.f_calls;
  g_counters.t_max = std::max(g_counters.t_max, *t);
  for (int i = 0; i < neq[0]; ++i) ydot[i] = -(i + 1.0) * y[i];
}

void decay_jac_full(int* neq, double* /*t*/, double* /*y*/, const int* /*ml*/,
                    const int* /*mu*/, double* pd, const int* nrowpd) {
  ++g_counters.jac_calls;
  for (int i = 0; i < neq[0]; ++i) pd[i + i * *nrowpd] = -(i + 1.0);
}

void decay_jac_band(int* neq, double* /*t*/, double* /*y*/, const int* /*ml*/, const int* mu,
                    double* pd, const int* nrowpd) {
  ++g_counters.jac_calls;
  // The diagonal is row mu + 1 of the band storage.
  for (int i = 0; i < neq[0]; ++i) pd[*mu + i * *nrowpd] = -(i + 1.0);
}

void robertson_rhs(int* /*neq*/, double* t, double* y, double* ydot) {
  ++g_counters.f_calls;
  jorvak_test::robertson(*t, y, ydot, nullptr);
}

}  // namespace odepack_test
