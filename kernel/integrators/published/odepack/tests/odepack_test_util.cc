/*
 * Supplies the right-hand sides, Jacobians and residuals that the tests hand to the integrators,
 * for a decay system with a known solution and for Robertson's kinetics. The callbacks count their
 * calls in one global record; nothing here resets it, so a test has to do that before it reads the
 * counts.
 */
#include "kernel/integrators/published/odepack/tests/odepack_test_util.h"

#include <algorithm>
#include <cmath>

#include "testsupport/cvode_reference.h"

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
  // Only the diagonal is written; the rest of pd relies on the solver passing it in zeroed.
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

void robertson_jac(int* /*neq*/, double* t, double* y, const int* /*ml*/, const int* /*mu*/,
                   double* pd, const int* nrowpd) {
  ++g_counters.jac_calls;
  jorvak_test::robertsonJacobian(*t, y, pd, *nrowpd, nullptr);
}

std::vector<double> robertson_touts() {
  std::vector<double> t;
  for (int k = 0; k <= 11; ++k) t.push_back(0.4 * std::pow(10.0, k));
  return t;
}

std::vector<double> robertson_reference() {
  const std::vector<double> touts = robertson_touts();
  jorvak_test::CvodeOptions options;
  options.rtol = 1e-11;
  options.atol = {1e-16, 1e-22, 1e-14};
  options.maxSteps = 1000000;
  jorvak_test::CvodeReference cv(3, jorvak_test::robertson, nullptr, options);
  const double y0[3] = {1.0, 0.0, 0.0};
  // Laid out by time: the three components at the first output time, then those at the next, 36
  // values in all.
  std::vector<double> out(3 * touts.size());
  EXPECT_EQ(cv.solve(0.0, y0, touts.data(), static_cast<int>(touts.size()), out.data()), 0);
  return out;
}

void robertson_res(int* /*neq*/, double* t, double* y, double* s, double* r, int* /*ires*/) {
  ++g_counters.f_calls;
  jorvak_test::robertsonDae(*t, y, r, nullptr);
  // The residual is g - A s, so the slope is subtracted only in the two differential rows. The
  // third row is the algebraic balance and has no derivative.
  r[0] -= s[0];
  r[1] -= s[1];
}

void robertson_adda(int* neq, double* /*t*/, double* /*y*/, const int* ml, const int* mu,
                    double* p, const int* nrowp) {
  // Added rather than assigned, because p may already hold the solver's own matrix terms. element
  // finds the place in full or band storage.
  element(p, 0, 0, ml, mu, nrowp, neq[0]) += 1.0;
  element(p, 1, 1, ml, mu, nrowp, neq[0]) += 1.0;
}

}  // namespace odepack_test
