#ifndef BENCH_LINKS_DOPRI5_RUN_H
#define BENCH_LINKS_DOPRI5_RUN_H

// DOPRI5 driven directly over a right-hand side of the benchmark: the system solver's state
// derivative (systemRhs) or a hand-written one, with the evaluations counted.

#include <cstring>
#include <vector>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/integrators/published/rk/dopri5.h"
#include "testsupport/allocation_counter.h"

namespace bench_links {

struct Run {
  Jorvak::DynamicSystemSolver *sys{nullptr};
  int n{0};
  long evaluations{0};
};

inline Run *runOf(int *ipar) {
  Run *r;
  std::memcpy(&r, ipar, sizeof r);
  return r;
}

inline void systemRhs(const int *, const double *t, const double *z, double *zd, double *, int *ipar) {
  Run *r = runOf(ipar);
  ++r->evaluations;
  r->sys->evalzd(*t, z, zd);
}

inline void quiet(int *, double *, double *, double *, int *, double *, int *, int *, double *, int *, int *) {}

// Integrates from z0 over [0, endTime] at the tolerance tol; returns the evaluations and
// leaves the final state in z0 when asked.
inline long integrate(JorvakRkRhs rhs, Run &r, const std::vector<double> &z0, double endTime, double tol,
                      std::vector<double> *zEnd = nullptr) {
  const int nn = static_cast<int>(z0.size());
  int lwork = 8 * nn + 5 * nn + 21, liwork = nn + 21;
  std::vector<double> work(lwork, 0.0), z(z0);
  std::vector<int> iwork(liwork, 0);
  iwork[0] = 2000000000;
  double t = 0, rtol = tol, atol = tol, rpar = 0;
  const double tend = endTime;
  int ipar[2], idid = 0;
  const int itol = 0, iout = 0;
  Run *p = &r;
  std::memcpy(ipar, &p, sizeof p);
  r.evaluations = 0;
  dopri5_(&nn, rhs, &t, z.data(), &tend, &rtol, &atol, &itol, quiet, &iout, work.data(), &lwork, iwork.data(),
          &liwork, &rpar, ipar, &idid);
  if (zEnd) *zEnd = z;
  return r.evaluations;
}

// The allocations of one evaluation of the system solver's right-hand side at z, after one
// evaluation there that is not counted.
inline long allocationsPerEvaluation(Run &r, std::vector<double> &z) {
  std::vector<double> zd(z.size());
  const int nn = static_cast<int>(z.size());
  const double t = 0.5;
  int ipar[2];
  Run *p = &r;
  std::memcpy(ipar, &p, sizeof p);
  systemRhs(&nn, &t, z.data(), zd.data(), nullptr, ipar);
  return static_cast<long>(
      jorvak_test::allocationsOf([&] { systemRhs(&nn, &t, z.data(), zd.data(), nullptr, ipar); }));
}

} // namespace bench_links

#endif
