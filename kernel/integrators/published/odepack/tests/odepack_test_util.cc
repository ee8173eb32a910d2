#include "kernel/integrators/published/odepack/tests/odepack_test_util.h"

#include <algorithm>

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

void robertson_plain(double /*t*/, const double* y, double* ydot, void* /*data*/) {
  const double r1 = 0.04 * y[0];
  const double r2 = 1.0e4 * y[1] * y[2];
  const double r3 = 3.0e7 * y[1] * y[1];
  ydot[0] = -r1 + r2;
  ydot[1] = r1 - r2 - r3;
  ydot[2] = r3;
}

void robertson_rhs(int* /*neq*/, double* t, double* y, double* ydot) {
  ++g_counters.f_calls;
  robertson_plain(*t, y, ydot, nullptr);
}

void vdp_plain(double /*t*/, const double* y, double* ydot, void* /*data*/) {
  ydot[0] = y[1];
  ydot[1] = ((1.0 - y[0] * y[0]) * y[1] - y[0]) / 1.0e-6;
}

void vdp_rhs(int* /*neq*/, double* t, double* y, double* ydot) {
  ++g_counters.f_calls;
  vdp_plain(*t, y, ydot, nullptr);
}

}  // namespace odepack_test
