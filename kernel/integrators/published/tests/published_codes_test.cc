// Every published code on every reference problem, at the tolerances 1e-6 ... 1e-10:
// - the error at the end against the closed form or SUNDIALS CVODE falls with the tolerance
//   and stays within a bound of the problem times the tolerance;
// - the code's evaluation counter is the number of calls of the right-hand side;
// - the dense output meets the solution at the ends of every accepted step;
// - the work arrays are not written past the lengths the code is given.
// A code joins by a row of `codes` (an adapter that runs it), a problem by a row of
// `problems`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kernel/integrators/published/odepack/krylov.h"
#include "kernel/integrators/published/daspk/daspk.h"
#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/odepack_sparse.h"
#include "kernel/integrators/published/rk/dop853.h"
#include "kernel/integrators/published/rk/dopri5.h"
#include "kernel/integrators/published/rk/odex.h"
#include "kernel/integrators/published/rk/phem56.h"
#include "kernel/integrators/published/rk/radau.h"
#include "kernel/integrators/published/rk/radau5.h"
#include "kernel/integrators/published/rk/rodas.h"
#include "kernel/integrators/published/rk/seulex.h"
#include "kernel/integrators/published/rk/rksuite.h"
#include "testsupport/cvode_reference.h"
#include "testsupport/reference_problems.h"

namespace {

using jorvak_test::PlainRhs;

// ---- Problems ---------------------------------------------------------------------------

void decay(double, const double* y, double* ydot, void*) {
  ydot[0] = -y[0];
  ydot[1] = -2.0 * y[1];
}

void oscillator(double, const double* y, double* ydot, void*) {
  ydot[0] = y[1];
  ydot[1] = -y[0];
}

double vanDerPolEps = 1.0;  // mildly non-linear, not stiff: every code can take it

struct Problem {
  const char* name;
  PlainRhs f;
  void* data;
  std::vector<double> y0;
  double tend;
  double errorBound;  // error at the end at most errorBound * tolerance
  bool strict;        // the error falls at every tenfold tolerance, not only over two
  std::function<std::vector<double>()> reference;
};

std::vector<double> cvodeReference(PlainRhs f, void* data, const std::vector<double>& y0,
                                   double tend) {
  jorvak_test::CvodeOptions options;
  options.bdf = false;  // Adams: the problems are not stiff
  options.rtol = 3e-15;  // Arenstorf's orbit then closes to 7e-10
  options.atol = {3e-15};
  options.stopAtOutputs = true;
  return jorvak_test::cvodeSolution(f, data, y0, 0.0, tend, options);
}

const std::vector<Problem>& problems() {
  static const std::vector<Problem> all = {
      {"Decay", decay, nullptr, {1.0, 1.0}, 2.0, 20.0, false,
       [] { return std::vector<double>{std::exp(-2.0), std::exp(-4.0)}; }},
      {"Oscillator", oscillator, nullptr, {1.0, 0.0}, 10.0, 300.0, false,
       [] { return std::vector<double>{std::cos(10.0), -std::sin(10.0)}; }},
      {"Arenstorf", jorvak_test::arenstorf, nullptr,
       std::vector<double>(jorvak_test::arenstorfStart, jorvak_test::arenstorfStart + 4),
       // The orbit passes close to the moon twice: errors grow by orders of magnitude.
       jorvak_test::arenstorfPeriod, 1e6, true,
       [] {
         return cvodeReference(jorvak_test::arenstorf, nullptr,
                               std::vector<double>(jorvak_test::arenstorfStart,
                                                   jorvak_test::arenstorfStart + 4),
                               jorvak_test::arenstorfPeriod);
       }},
      {"VanDerPol", jorvak_test::vanDerPol, &vanDerPolEps,
       std::vector<double>(jorvak_test::vanDerPolStart, jorvak_test::vanDerPolStart + 2), 5.0,
       100.0, false,
       [] {
         return cvodeReference(jorvak_test::vanDerPol, &vanDerPolEps,
                               std::vector<double>(jorvak_test::vanDerPolStart,
                                                   jorvak_test::vanDerPolStart + 2),
                               5.0);
       }},
  };
  return all;
}

// ---- What a run reports -------------------------------------------------------------------

// The run under way: its problem, the calls of the right-hand side and what the dense
// output gave at the ends of the accepted steps (the codes are not re-entrant, so one
// record serves every callback).
struct Current {
  const Problem* problem = nullptr;
  long rhsCalls = 0;
  double endMismatch = 0.0;    // largest relative difference at the end of a step
  double startMismatch = 0.0;  // the same at the start of a step
  std::vector<double> previousY;
  long steps = 0;
} current;

void evaluate(double t, const double* y, double* f) {
  ++current.rhsCalls;
  current.problem->f(t, y, f, current.problem->data);
}

double relative(double a, double b) { return std::fabs(a - b) / std::max(1.0, std::fabs(b)); }

// Called by the adapters after every accepted step from tPrev to t; dense(i, x) is the
// code's dense output of component i (1-based) at x. withStart: the code's dense output
// is a polynomial of this step alone, which also meets the step's start.
template <class Dense>
void acceptedStep(double tPrev, double t, const double* y, int n, bool withStart, Dense dense) {
  ++current.steps;
  for (int i = 1; i <= n; ++i) {
    current.endMismatch = std::max(current.endMismatch, relative(dense(i, t), y[i - 1]));
    if (withStart && !current.previousY.empty())
      current.startMismatch =
          std::max(current.startMismatch, relative(dense(i, tPrev), current.previousY[i - 1]));
  }
  current.previousY.assign(y, y + n);
}

struct Outcome {
  bool ok = false;
  std::string failure;
  std::vector<double> y;
  long evaluations = 0;   // the code's own counter
  long uncounted = 0;     // calls the counter leaves out by its definition
  bool sentinelsIntact = true;
};

// Work arrays of exactly `length` elements as the code sees them, with a guard band behind
// that must stay untouched.
template <class T>
struct Guarded {
  static constexpr int guard = 16;
  static constexpr T mark = T(-7777);
  std::vector<T> data;
  int length;
  explicit Guarded(int len) : data(len + guard, T(0)), length(len) {
    std::fill(data.begin() + len, data.end(), mark);
  }
  T* get() { return data.data(); }
  T& operator[](int k) { return data[k]; }
  bool intact() const {
    return std::all_of(data.begin() + length, data.end(), [](T v) { return v == mark; });
  }
};

// ---- Adapters: one per code -----------------------------------------------------------------

void rkRhs(const int*, const double* x, const double* y, double* f, double*, int*) {
  evaluate(*x, y, f);
}

Outcome runDormandPrince(const Problem& p, double tol, bool dop853) {
  Outcome out;
  int n = static_cast<int>(p.y0.size()), itol = 0, iout = 2, idid = 0, idata = 0;
  Guarded<double> work((dop853 ? 11 : 8) * n + (dop853 ? 8 : 5) * n + 20);
  Guarded<int> iwork(n + 20);
  iwork[4] = n;
  int lwork = work.length, liwork = iwork.length;
  double x = 0.0, xend = p.tend, rtol = tol, atol = tol, rdata = 0.0;
  out.y = p.y0;
  static bool isDop853;
  isDop853 = dop853;
  struct Output {
    static void step(int* nr, double* xold, double* x, double* y, int* n, double* coef,
                     int* clist, int* ndc, double*, int*, int*) {
      auto dense = [&](int i, double s) {
        return isDop853 ? contd8_(&i, &s, coef, clist, ndc) : contd5_(&i, &s, coef, clist, ndc);
      };
      if (*nr == 1)
        current.previousY.assign(y, y + *n);
      else
        acceptedStep(*xold, *x, y, *n, true, dense);
    }
  };
  (dop853 ? dop853_ : dopri5_)(&n, rkRhs, &x, out.y.data(), &xend, &rtol, &atol, &itol,
                               Output::step, &iout, work.get(), &lwork, iwork.get(), &liwork,
                               &rdata, &idata, &idid);
  out.ok = idid == 1 && x == xend;
  if (!out.ok) out.failure = "IDID " + std::to_string(idid);
  out.evaluations = iwork[16];
  out.sentinelsIntact = work.intact() && iwork.intact();
  return out;
}

Outcome runDopri5(const Problem& p, double tol) { return runDormandPrince(p, tol, false); }
Outcome runDop853(const Problem& p, double tol) { return runDormandPrince(p, tol, true); }

Outcome runOdex(const Problem& p, double tol) {
  Outcome out;
  int n = static_cast<int>(p.y0.size()), itol = 0, iout = 2, idid = 0, idata = 0;
  const int kmax = 9;
  Guarded<double> work(n * (kmax + 5) + 5 * kmax + 20 + (2 * kmax * (kmax + 2) + 5) * n);
  Guarded<int> iwork(2 * kmax + 21 + n);
  iwork[7] = n;
  int lwork = work.length, liwork = iwork.length;
  double x = 0.0, xend = p.tend, h = 0.0, rtol = tol, atol = tol, rdata = 0.0;
  out.y = p.y0;
  struct Output {
    static void step(int* nr, double* xold, double* x, double* y, int* n, double* coef,
                     int* ncoef, int* clist, int* ndc, double*, int*, int*) {
      auto dense = [&](int i, double s) { return contex_(&i, &s, coef, ncoef, clist, ndc); };
      if (*nr == 1)
        current.previousY.assign(y, y + *n);
      else
        acceptedStep(*xold, *x, y, *n, true, dense);
    }
  };
  odex_(&n, rkRhs, &x, out.y.data(), &xend, &h, &rtol, &atol, &itol, Output::step, &iout,
        work.get(), &lwork, iwork.get(), &liwork, &rdata, &idata, &idid);
  out.ok = idid == 1 && x == xend;
  if (!out.ok) out.failure = "IDID " + std::to_string(idid);
  out.evaluations = iwork[16];
  out.sentinelsIntact = work.intact() && iwork.intact();
  return out;
}

void noJacobian(const int*, const double*, const double*, double*, const int*, double*, int*) {}
void noMass(const int*, double*, const int*, double*, int*) {}

void noDfx(const int*, const double*, const double*, double*, double*, int*) {}

enum class Implicit { Radau5, Radau, Rodas };

// RADAU5, RADAU with the default stage selection (3 to 7 stages), or RODAS (the problems do
// not depend on x: no df/dx is formed).
Outcome runImplicit(const Problem& p, double tol, Implicit code) {
  Outcome out;
  int n = static_cast<int>(p.y0.size()), itol = 0, iout = 1, idid = 0, idata = 0;
  int ijac = 0, mljac = n, mujac = 0, imas = 0, mlmas = 0, mumas = 0, ifcn = 0, idfx = 0;
  const int lengths[3][2] = {{n * (4 * n + 12) + 20, 3 * n + 20},
                             {20 + n * (n + 24) + 7 * n * n, 20 + 5 * n},
                             {20 + n * (n + 14) + n * n, n + 20}};
  Guarded<double> work(lengths[static_cast<int>(code)][0]);
  Guarded<int> iwork(lengths[static_cast<int>(code)][1]);
  int lwork = work.length, liwork = iwork.length;
  double x = 0.0, xend = p.tend, h = 0.0, rtol = tol, atol = tol, rdata = 0.0;
  out.y = p.y0;
  static Implicit running;
  running = code;
  struct Output {
    static void step(int* nr, double* xold, double* x, double* y, double* cont, int* lrc,
                     int* n, double*, int*, int*) {
      auto dense = [&](int i, double s) {
        return running == Implicit::Radau   ? contra_(&i, &s, cont, lrc)
               : running == Implicit::Rodas ? contro_(&i, &s, cont, lrc)
                                            : contr5_(&i, &s, cont, lrc);
      };
      if (*nr == 1)
        current.previousY.assign(y, y + *n);
      else
        acceptedStep(*xold, *x, y, *n, true, dense);
    }
  };
  if (code == Implicit::Radau)
    radau_(&n, rkRhs, &x, out.y.data(), &xend, &h, &rtol, &atol, &itol, noJacobian, &ijac,
           &mljac, &mujac, noMass, &imas, &mlmas, &mumas, Output::step, &iout, work.get(),
           &lwork, iwork.get(), &liwork, &rdata, &idata, &idid);
  else if (code == Implicit::Rodas)
    rodas_(&n, rkRhs, &ifcn, &x, out.y.data(), &xend, &h, &rtol, &atol, &itol, noJacobian, &ijac,
           &mljac, &mujac, noDfx, &idfx, noMass, &imas, &mlmas, &mumas, Output::step, &iout,
           work.get(), &lwork, iwork.get(), &liwork, &rdata, &idata, &idid);
  else
    radau5_(&n, rkRhs, &x, out.y.data(), &xend, &h, &rtol, &atol, &itol, noJacobian, &ijac,
            &mljac, &mujac, noMass, &imas, &mlmas, &mumas, Output::step, &iout, work.get(),
            &lwork, iwork.get(), &liwork, &rdata, &idata, &idid);
  out.ok = idid == 1 && x == xend;
  if (!out.ok) out.failure = "IDID " + std::to_string(idid);
  out.evaluations = iwork[13];
  out.uncounted = static_cast<long>(n) * iwork[14];  // difference-quotient Jacobians
  out.sentinelsIntact = work.intact() && iwork.intact();
  return out;
}

// SEULEX with the dense output of every component and a difference Jacobian.
Outcome runSeulex(const Problem& p, double tol) {
  Outcome out;
  int n = static_cast<int>(p.y0.size()), ifcn = 0, itol = 0, iout = 2, idid = 0, idata = 0;
  int ijac = 0, mljac = n, mujac = 0, imas = 0, mlmas = 0, mumas = 0;
  const int km = 12;
  Guarded<double> work(20 + 8 * n + 3 * km + 2 * n * n + km * n + km + (km + 2) * n +
                       km * (km + 1) / 2 * n);
  Guarded<int> iwork(2 * n + km + n + 20);
  iwork[5] = n;
  for (int c = 0; c < n; ++c) iwork[20 + c] = c + 1;
  int lwork = work.length, liwork = iwork.length;
  double x = 0.0, xend = p.tend, h = 0.0, rtol = tol, atol = tol, rdata = 0.0;
  out.y = p.y0;
  struct Output {
    static void step(int* nr, double* xold, double* x, double* y, double* dout, int* ldout,
                     int* clist, int* ndc1, int* n, double*, int*, int*) {
      auto dense = [&](int i, double s) { return contsx_(&i, &s, dout, ldout, clist, ndc1); };
      if (*nr == 1)
        current.previousY.assign(y, y + *n);
      else
        acceptedStep(*xold, *x, y, *n, true, dense);
    }
  };
  seulex_(&n, rkRhs, &ifcn, &x, out.y.data(), &xend, &h, &rtol, &atol, &itol, noJacobian, &ijac,
          &mljac, &mujac, noMass, &imas, &mlmas, &mumas, Output::step, &iout, work.get(), &lwork,
          iwork.get(), &liwork, &rdata, &idata, &idid);
  out.ok = idid == 1 && x == xend;
  if (!out.ok) out.failure = "IDID " + std::to_string(idid);
  out.evaluations = iwork[13];
  out.uncounted = static_cast<long>(n) * iwork[14];  // difference-quotient Jacobians
  out.sentinelsIntact = work.intact() && iwork.intact();
  return out;
}

Outcome runRadau5(const Problem& p, double tol) { return runImplicit(p, tol, Implicit::Radau5); }
Outcome runRadauVariable(const Problem& p, double tol) {
  return runImplicit(p, tol, Implicit::Radau);
}
Outcome runRodas(const Problem& p, double tol) { return runImplicit(p, tol, Implicit::Rodas); }

void lsodeRhs(int*, double* t, double* y, double* ydot) { evaluate(*t, y, ydot); }

// The problem as A y' = g with A = I: r = f(t, y) - s.
void lsodiRes(int* neq, double* t, double* y, double* s, double* r, int*) {
  evaluate(*t, y, r);
  for (int i = 0; i < neq[0]; ++i) r[i] -= s[i];
}

void lsodiAddIdentity(int* neq, double*, double*, const int*, const int*, double* p,
                      const int* nrowp) {
  for (int i = 0; i < neq[0]; ++i) p[i + i * static_cast<long>(*nrowp)] += 1.0;
}

enum class OdepackDriver { Dlsode, Dlsoda, Dlsodi, Dlsodpk, Dlsodkr, Dlsodes };

// DLSODE and DLSODPK (Adams, MF 10), DLSODA (switching, difference-quotient Jacobian),
// DLSODI (Adams with a full matrix by differences, MF 12, A = I, the initial derivative
// computed by the code) and DLSODKR (Adams with unpreconditioned GMRES, MF 12, which it
// takes up only where functional iteration fails) and DLSODES (Adams with the sparse chord
// iteration: structure from perturbed right-hand sides, which the code does not count, and
// grouped difference quotients, MF 212) one step at a time up to the end without
// passing it (ITASK 5): the interpolation of their Nordsieck history meets y at the end of
// every step.
Outcome runOdepack(const Problem& p, double tol, OdepackDriver driver) {
  Outcome out;
  int neq = static_cast<int>(p.y0.size()), itol = 1, itask = 5, iopt = 0;
  int istate = driver == OdepackDriver::Dlsodi ? 0 : 1;
  const bool sparse = driver == OdepackDriver::Dlsodes;
  const int mf = driver == OdepackDriver::Dlsodi || driver == OdepackDriver::Dlsodkr ? 12
                 : sparse                                                           ? 212
                                                                                    : 10;
  const int jt = 2;
  const bool full = driver == OdepackDriver::Dlsoda || driver == OdepackDriver::Dlsodi;
  const bool krylov = driver == OdepackDriver::Dlsodpk || driver == OdepackDriver::Dlsodkr;
  const int maxl = std::min(5, neq);
  Guarded<double> rwork(full     ? 22 + 16 * neq + neq * neq
                        : krylov ? 20 + 17 * neq + (maxl + 2) * neq + 1 + maxl * (maxl + 3)
                        : sparse ? 20 + 40 * neq + 2 * neq * neq
                                 : 20 + 16 * neq);
  Guarded<int> iwork(krylov || sparse ? 30 : full ? 20 + neq : 20);
  int lrw = rwork.length, liw = iwork.length;
  double t = 0.0, tout = p.tend, rtol = tol, atol = tol;
  std::vector<double> ydot(neq, 0.0);
  rwork[0] = p.tend;  // TCRIT
  out.y = p.y0;
  current.previousY = out.y;
  while (t < p.tend) {
    const double tPrev = t;
    switch (driver) {
      case OdepackDriver::Dlsoda:
        dlsoda_(lsodeRhs, &neq, out.y.data(), &t, &tout, &itol, &rtol, &atol, &itask, &istate,
                &iopt, rwork.get(), &lrw, iwork.get(), &liw, nullptr, &jt);
        break;
      case OdepackDriver::Dlsodi:
        dlsodi_(lsodiRes, lsodiAddIdentity, nullptr, &neq, out.y.data(), ydot.data(), &t, &tout,
                &itol, &rtol, &atol, &itask, &istate, &iopt, rwork.get(), &lrw, iwork.get(), &liw,
                &mf);
        break;
      case OdepackDriver::Dlsodpk:
        dlsodpk_(lsodeRhs, &neq, out.y.data(), &t, &tout, &itol, &rtol, &atol, &itask, &istate,
                 &iopt, rwork.get(), &lrw, iwork.get(), &liw, nullptr, nullptr, &mf);
        break;
      case OdepackDriver::Dlsodkr: {
        const int ng = 0;
        dlsodkr_(lsodeRhs, &neq, out.y.data(), &t, &tout, &itol, &rtol, &atol, &itask, &istate,
                 &iopt, rwork.get(), &lrw, iwork.get(), &liw, nullptr, nullptr, &mf, nullptr, &ng,
                 nullptr);
        break;
      }
      case OdepackDriver::Dlsodes:
        dlsodes_(lsodeRhs, &neq, out.y.data(), &t, &tout, &itol, &rtol, &atol, &itask, &istate,
                 &iopt, rwork.get(), &lrw, iwork.get(), &liw, nullptr, &mf);
        break;
      default:
        jorvak_dlsode_(lsodeRhs, &neq, out.y.data(), &t, &tout, &itol, &rtol, &atol, &itask,
                       &istate, &iopt, rwork.get(), &lrw, iwork.get(), &liw, nullptr, &mf);
    }
    if (istate != 2) {
      out.failure = "ISTATE " + std::to_string(istate);
      return out;
    }
    auto dense = [&](int i, double s) {
      std::vector<double> dky(neq);
      int k = 0, iflag = 0;
      const int lochist = sparse ? iwork[21] : 21;  // DLSODES moves its history
      jorvak_dintdy_(&s, &k, rwork.get() + lochist - 1, &neq, dky.data(), &iflag);
      return iflag == 0 ? dky[i - 1] : NAN;
    };
    acceptedStep(tPrev, t, out.y.data(), neq, false, dense);
  }
  out.ok = t == p.tend;
  out.evaluations = iwork[11];
  if (sparse) out.uncounted = neq + 1;
  out.sentinelsIntact = rwork.intact() && iwork.intact();
  return out;
}

Outcome runDlsode(const Problem& p, double tol) {
  return runOdepack(p, tol, OdepackDriver::Dlsode);
}
Outcome runDlsoda(const Problem& p, double tol) {
  return runOdepack(p, tol, OdepackDriver::Dlsoda);
}
Outcome runDlsodi(const Problem& p, double tol) {
  return runOdepack(p, tol, OdepackDriver::Dlsodi);
}
Outcome runDlsodpk(const Problem& p, double tol) {
  return runOdepack(p, tol, OdepackDriver::Dlsodpk);
}
Outcome runDlsodkr(const Problem& p, double tol) {
  return runOdepack(p, tol, OdepackDriver::Dlsodkr);
}
Outcome runDlsodes(const Problem& p, double tol) {
  return runOdepack(p, tol, OdepackDriver::Dlsodes);
}

void daspkResidual(const double* t, double* y, double* yp, const double*, double* delta, int*,
                   double*, int* ipar) {
  evaluate(*t, y, delta);
  for (int i = 0; i < ipar[0]; ++i) delta[i] -= yp[i];
}

// DDASPK on G = y' - f(t, y), one step per call (INFO(3) = 1) with TSTOP at the end; its
// interpolation (ddatrp_) meets y at the end of every step.
Outcome runDdaspk(const Problem& p, double tol) {
  Outcome out;
  int neq = static_cast<int>(p.y0.size()), idid = 0;
  Guarded<double> rwork(50 + 9 * neq + neq * neq);
  Guarded<int> iwork(40 + neq);
  int lrw = rwork.length, liw = iwork.length;
  std::vector<int> info(20, 0);
  info[2] = 1;  // a return after every step
  info[3] = 1;  // TSTOP
  rwork[0] = p.tend;
  double t = 0.0, tout = p.tend, rtol = tol, atol = tol, rpar = 0.0;
  int ipar = neq;
  out.y = p.y0;
  std::vector<double> yp(neq);
  evaluate(0.0, out.y.data(), yp.data());
  current.previousY = out.y;
  for (;;) {
    const double tPrev = t;
    ddaspk_(daspkResidual, &neq, &t, out.y.data(), yp.data(), &tout, info.data(), &rtol, &atol,
            &idid, rwork.get(), &lrw, iwork.get(), &liw, &rpar, &ipar, nullptr, nullptr);
    if (idid < 0) {
      out.failure = "IDID " + std::to_string(idid);
      return out;
    }
    info[0] = 1;
    auto dense = [&](int i, double s) {
      std::vector<double> y(neq), ypo(neq);
      ddatrp_(&t, &s, y.data(), ypo.data(), &neq, iwork.get() + 7, rwork.get() + 3 * neq + 50,
              rwork.get() + 38);
      return y[i - 1];
    };
    acceptedStep(tPrev, t, out.y.data(), neq, false, dense);
    if (idid != 1) break;
  }
  out.ok = t == p.tend;
  out.evaluations = iwork[11] + 1;  // and the derivative at the start
  out.sentinelsIntact = rwork.intact() && iwork.intact();
  return out;
}

void rksuiteRhs(const double* t, const double* y, double* yp) { evaluate(*t, y, yp); }

// RKSUITE with TASK 'C', one CT call per step, thresholds at the tolerance; the work
// warnings (flag 3) are passed over. INTRP is the dense output of the pairs that have one.
Outcome runRksuite(const Problem& p, double tol, int method) {
  Outcome out;
  int neq = static_cast<int>(p.y0.size()), errass = 0, mesage = 0, flag = 0;
  const int vectors[] = {10, 14, 16};
  Guarded<double> work(vectors[method - 1] * neq);
  Guarded<double> wrkint(6 * neq);
  int lenwrk = work.length, lenint = wrkint.length;
  std::vector<double> thres(neq, tol), yp(neq), yw(neq), ypw(neq);
  double t0 = 0.0, tend = p.tend, h0 = 0.0, t = 0.0, taken = 0.0;
  out.y = p.y0;
  setup_(&neq, &t0, p.y0.data(), &tend, &tol, thres.data(), &method, "C", &errass, &h0,
         work.get(), &lenwrk, &mesage, 1);
  current.previousY = out.y;
  while (t < tend) {
    const double tPrev = t;
    ct_(rksuiteRhs, &t, out.y.data(), yp.data(), work.get(), &flag, &taken);
    if (flag == 3) continue;
    if (flag != 1) {
      out.failure = "CFLAG " + std::to_string(flag);
      return out;
    }
    auto dense = [&](int i, double s) {
      if (method == 3) return s == t ? out.y[i - 1] : NAN;
      int nwant = neq;
      char req = 'S';
      intrp_(&s, &req, &nwant, yw.data(), ypw.data(), rksuiteRhs, work.get(), wrkint.get(),
             &lenint, 1);
      return yw[i - 1];
    };
    acceptedStep(tPrev, t, out.y.data(), neq, method != 3, dense);
  }
  out.ok = t == tend;
  int totfcn = 0, stpcst = 0, stpsok = 0;
  double waste = 0.0, hnext = 0.0;
  stat_(&totfcn, &stpcst, &waste, &stpsok, &hnext);
  out.evaluations = totfcn;
  out.sentinelsIntact = work.intact() && wrkint.intact();
  return out;
}

Outcome runRk23(const Problem& p, double tol) { return runRksuite(p, tol, 1); }
Outcome runRk45(const Problem& p, double tol) { return runRksuite(p, tol, 2); }
Outcome runRk78(const Problem& p, double tol) { return runRksuite(p, tol, 3); }

// ---- The table of codes -----------------------------------------------------------------------

// PHEM56 with the whole system as its further states U (no positions, velocities or
// constraints): the DOPRI5 stages with PHEM56's controller and dense output.
Outcome runPhem56(const Problem& p, double tol) {
  Outcome out;
  int nq = 0, nv = 0, nu = static_cast<int>(p.y0.size()), nl = 0, itol = 0, iout = 2, idid = 0;
  Guarded<double> wk(15 * nu + 13);
  Guarded<int> iwk(41);
  int lwk = wk.length, liwk = iwk.length;
  double t = 0.0, tend = p.tend, h = 0.0, rtol = tol, atol = tol, none = 0.0;
  out.y = p.y0;
  struct Callbacks {
    static void fprob(int* ifcn, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*,
                      int*, int*, double* t, double*, double*, double* u, double*, double*, double*, double*,
                      double*, double*, double*, double*, double* udot, double*) {
      if (*ifcn == 0) evaluate(*t, u, udot);
    }
    static void solout(int* nr, int* nq, int* nv, int* nu, int*, int* lrdo, double*, double*, double* u,
                       double*, double*, double* dowk, int*) {
      auto dense = [&](int i, double x) {
        int first = 1;
        return pol4_(&i, &first, nq, nv, nu, lrdo, &x, dowk);
      };
      if (*nr == 1)
        current.previousY.assign(u, u + *nu);
      else
        acceptedStep(dowk[0], dowk[0] + dowk[1], u, *nu, true, dense);
    }
  };
  std::FILE* quiet = std::fopen("/dev/null", "w");  // the code's header line
  std::FILE* saved = stdout;
  stdout = quiet;
  phem56_(&nq, &nv, &nu, &nl, Callbacks::fprob, &t, &none, &none, out.y.data(), &none, &none, &tend, &h, &rtol,
          &atol, &itol, Callbacks::solout, &iout, wk.get(), &lwk, iwk.get(), &liwk, &idid);
  stdout = saved;
  std::fclose(quiet);
  out.ok = idid == 1 && t == tend;
  if (!out.ok) out.failure = "IDID " + std::to_string(idid);
  out.evaluations = iwk[33];
  out.sentinelsIntact = wk.intact() && iwk.intact();
  return out;
}

struct Code {
  const char* name;
  Outcome (*run)(const Problem&, double tol);
  double stepEndMismatch;    // dense output against y at the step ends, relative
  double stepStartMismatch;  // and against the previous y at the starts (one-step codes)
  bool fallsAtEveryTolerance;  // on the problems that ask it
  double errorFactor = 1.0;    // the problems' error bounds times this
};

const Code codes[] = {
    {"DLSODE", runDlsode, 1e-15, 0.0, true},
    // The max-norm error test of the switching code leaves the orbit's error at 1e-8 above
    // the one at 1e-7.
    {"DLSODA", runDlsoda, 1e-15, 0.0, false},
    {"DLSODI", runDlsodi, 1e-15, 0.0, true},
    {"DLSODPK", runDlsodpk, 1e-15, 0.0, true},
    {"DLSODES", runDlsodes, 1e-15, 0.0, true},
    // Its starting step differs from DLSODE's: the orbit's error at 1e-7 is the one at 1e-6.
    {"DLSODKR", runDlsodkr, 1e-15, 0.0, false},
    // DOPRI5 and RADAU5 divide by the nominal step h, which differs from the covered
    // length in the last bits when x is large against h.
    {"DOPRI5", runDopri5, 1e-12, 1e-15, true},
    {"DOP853", runDop853, 1e-15, 1e-15, true},
    {"ODEX", runOdex, 1e-15, 1e-15, true},
    // The implicit code's error on the orbit is the same at 1e-6 and 1e-7.
    {"RADAU5", runRadau5, 1e-12, 1e-12, false},
    {"RADAU", runRadauVariable, 1e-12, 1e-10, false},
    {"RODAS", runRodas, 1e-12, 1e-12, false},
    {"SEULEX", runSeulex, 1e-12, 1e-12, false},
    {"PHEM56", runPhem56, 1e-12, 1e-12, true},
    // BDF of order 5 at most on non-stiff problems: ten times the bounds, and the error
    // does not fall at every tenfold tolerance on the orbit.
    {"DDASPK", runDdaspk, 1e-15, 0.0, false, 10.0},
    {"RKSUITE_RK23", runRk23, 1e-15, 1e-12, true},
    {"RKSUITE_RK45", runRk45, 1e-15, 1e-12, true},
    {"RKSUITE_RK78", runRk78, 0.0, 0.0, true},
};

struct Case {
  const Code* code;
  const Problem* problem;
};

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (const Code& c : codes)
    for (const Problem& p : problems()) cases.push_back({&c, &p});
  return cases;
}

class PublishedCodes : public testing::TestWithParam<Case> {};

TEST_P(PublishedCodes, ErrorFallsWithTheToleranceCountersAndDenseOutputAgree) {
  const Code& code = *GetParam().code;
  const Problem& problem = *GetParam().problem;
  const std::vector<double> reference = problem.reference();
  std::vector<double> errors;
  for (double tol : {1e-6, 1e-7, 1e-8, 1e-9, 1e-10}) {
    SCOPED_TRACE("tolerance " + std::to_string(tol));
    current = Current();
    current.problem = &problem;
    const Outcome out = code.run(problem, tol);
    ASSERT_TRUE(out.ok) << out.failure;
    double error = 0.0;
    for (std::size_t i = 0; i < reference.size(); ++i)
      error = std::max(error, std::fabs(out.y[i] - reference[i]));
    EXPECT_LT(error, problem.errorBound * code.errorFactor * tol);
    errors.push_back(error);
    // With JORVAK_HARNESS_PRINT set, the table the bounds are chosen from (for a new row).
    if (std::getenv("JORVAK_HARNESS_PRINT"))
      std::printf("%-8s %-11s tol %.0e error %.3e (%.1e tol) calls %ld counter %ld + %ld\n",
                  code.name, problem.name, tol, error, error / tol, current.rhsCalls,
                  out.evaluations, out.uncounted);
    EXPECT_EQ(out.evaluations + out.uncounted, current.rhsCalls);
    EXPECT_GT(current.steps, 0);
    EXPECT_LE(current.endMismatch, code.stepEndMismatch);
    EXPECT_LE(current.startMismatch, code.stepStartMismatch);
    EXPECT_TRUE(out.sentinelsIntact) << "work array written past its length";
  }
  for (std::size_t k = 1; k < errors.size(); ++k) {
    if (code.fallsAtEveryTolerance && problem.strict) {
      EXPECT_LT(errors[k], errors[k - 1]) << "tolerance index " << k;
    }
    if (k >= 2) {
      EXPECT_LT(errors[k], errors[k - 2]) << "tolerance index " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, PublishedCodes, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.code->name) + "_" +
                                  info.param.problem->name;
                         });

// The dense output of the whole state in one pass is, component for component and bit for
// bit, the code's own dense output of that component, anywhere in every accepted step.
TEST(PublishedCodesDenseOutput, Dopri5WholeStateEqualsEachComponent) {
  struct Check {
    static void rhs(const int*, const double* x, const double* y, double* f, double*, int*) {
      f[0] = y[1];
      f[1] = -std::sin(y[0]) + 0.1 * std::cos(*x);
      f[2] = y[0] * y[1] - 0.3 * y[2];
    }
    static void step(int* nr, double* xold, double* x, double*, int* n, double* coef, int* clist,
                     int* ndc, double*, int* idata, int*) {
      if (*nr == 1) return;
      for (double theta : {0.0, 0.125, 0.5, 0.7, 1.0}) {
        double s = *xold + theta * (*x - *xold), all[3];
        Jorvak::rk::contd5All(s, coef, *ndc, all);
        for (int i = 1; i <= *n; ++i)
          if (contd5_(&i, &s, coef, clist, ndc) != all[i - 1]) ++*idata;
      }
    }
  };
  int n = 3, itol = 0, iout = 2, idid = 0, mismatches = 0;
  std::vector<double> work(8 * n + 5 * n + 20), y = {1.0, 0.0, 0.5};
  std::vector<int> iwork(n + 20);
  iwork[4] = n; // dense output of every component
  int lwork = static_cast<int>(work.size()), liwork = static_cast<int>(iwork.size());
  double x = 0.0, xend = 5.0, rtol = 1e-8, atol = 1e-8, rdata = 0.0;
  dopri5_(&n, Check::rhs, &x, y.data(), &xend, &rtol, &atol, &itol, Check::step, &iout, work.data(), &lwork,
          iwork.data(), &liwork, &rdata, &mismatches, &idid);
  ASSERT_EQ(idid, 1);
  EXPECT_GT(iwork[17], 10) << "steps taken";
  EXPECT_EQ(mismatches, 0);
}

// Stopped by the output routine after accepted steps and called again as it returned, DOPRI5
// and DOP853 with IWORK(6) = 1 and ODEX with IWORK(9) = 1 take the steps of one call that is
// never stopped: the same solution bit for bit, no right-hand side more (their step control
// and last stage outlast the stops). Kept without a stop, the call is that of a code that
// does not keep it; stopped without keeping it, the code starts afresh at every call.
struct ResumingCode {
  const char *name;
  // One call from x with the option that keeps the step control (or not); returns IDID.
  int (*call)(int n, JorvakRkRhs rhs, double &x, double *y, double xend, double &h, double *work, int lwork,
              int *iwork, int liwork, int keeps, int *idata);
  int lwork, liwork;  // for 3 components
  int stopped;        // IDID of a stop by the output routine
};

template <class Code>
int dormandPrinceCall(Code code, int n, JorvakRkRhs rhs, double &x, double *y, double xend, double *work, int lwork,
                      int *iwork, int liwork, int keeps, int *idata) {
  // idata[1]: stop after every idata[1]-th accepted step of a call (0: never).
  auto step = [](int *nr, double *, double *, double *, int *, double *, int *, int *, double *, int *data,
                 int *irtrn) {
    if (data[1] > 0 && *nr > 1 && (*nr - 1) % data[1] == 0) *irtrn = -1;
  };
  int itol = 0, iout = 2, idid = 0;
  double rtol = 1e-7, atol = 1e-9, rdata = 0.0;
  iwork[4] = n;
  iwork[5] = keeps;
  code(&n, rhs, &x, y, &xend, &rtol, &atol, &itol, step, &iout, work, &lwork, iwork, &liwork, &rdata, idata, &idid);
  return idid;
}

const ResumingCode resumingCodes[] = {
    {"DOPRI5",
     [](int n, JorvakRkRhs rhs, double &x, double *y, double xend, double &, double *work, int lwork, int *iwork,
        int liwork, int keeps, int *idata) {
       return dormandPrinceCall(dopri5_, n, rhs, x, y, xend, work, lwork, iwork, liwork, keeps, idata);
     },
     8 * 3 + 5 * 3 + 20, 3 + 20, 2},
    {"DOP853",
     [](int n, JorvakRkRhs rhs, double &x, double *y, double xend, double &, double *work, int lwork, int *iwork,
        int liwork, int keeps, int *idata) {
       return dormandPrinceCall(dop853_, n, rhs, x, y, xend, work, lwork, iwork, liwork, keeps, idata);
     },
     11 * 3 + 8 * 3 + 20, 3 + 20, 2},
    {"ODEX",
     [](int n, JorvakRkRhs rhs, double &x, double *y, double xend, double &h, double *work, int lwork, int *iwork,
        int liwork, int keeps, int *idata) {
       auto step = [](int *nr, double *, double *, double *, int *, double *, int *, int *, int *, double *,
                      int *data, int *irtrn) {
         if (data[1] > 0 && *nr > 1 && (*nr - 1) % data[1] == 0) *irtrn = -1;
       };
       int itol = 0, iout = 2, idid = 0;
       double rtol = 1e-7, atol = 1e-9, rdata = 0.0;
       iwork[7] = n;
       iwork[8] = keeps;
       odex_(&n, rhs, &x, y, &xend, &h, &rtol, &atol, &itol, step, &iout, work, &lwork, iwork, &liwork, &rdata, idata,
             &idid);
       return idid;
     },
     3 * (9 + 5) + 5 * 9 + 20 + (2 * 9 * (9 + 2) + 5) * 3, 2 * 9 + 21 + 3, -1},
};

TEST(PublishedCodesResumption, StepControlOutlastsStopsByTheOutputRoutine) {
  struct Run {
    static void rhs(const int*, const double* x, const double* y, double* f, double*, int* idata) {
      ++idata[0];
      f[0] = y[1];
      f[1] = -std::sin(y[0]) - 0.2 * y[1] + 0.5 * std::cos(1.3 * *x);
      f[2] = y[0] * y[1] - 0.3 * y[2];
    }
    const ResumingCode* code;
    std::vector<double> y{0.5, 0.0, 1.0};
    std::vector<double> work;
    std::vector<int> iwork;
    int calls = 0, idata[2] = {0, 0}, idid = 0;
    double x = 0.0, h = 0.0;
    std::string output;  // what the code wrote
    explicit Run(const ResumingCode& c) : code(&c), work(c.lwork), iwork(c.liwork) {}
    // Until the end, each call taken up where the last one returned.
    void integrate(int keepsController, int stopEvery) {
      const double xend = 20.0;
      idata[1] = stopEvery;
      idid = code->stopped;
      testing::internal::CaptureStdout();
      while (idid == code->stopped && x < xend && calls < 10000) {
        ++calls;
        idid = code->call(3, rhs, x, y.data(), xend, h, work.data(), static_cast<int>(work.size()), iwork.data(),
                          static_cast<int>(iwork.size()), keepsController, idata);
      }
      output = testing::internal::GetCapturedStdout();
      // Stopped after the last step, the call has reached the end all the same.
      EXPECT_TRUE(idid > 0 || idid == code->stopped) << idid;
      EXPECT_EQ(x, xend) << "after " << calls << " calls";
    }
  };
  for (const ResumingCode& code : resumingCodes) {
    SCOPED_TRACE(code.name);
    Run reference(code);
    reference.integrate(0, 0);
    ASSERT_EQ(reference.calls, 1);
    struct Case {
      const char* name;
      int keepsController, stopEvery;
    };
    for (const Case& c : {Case{"kept, no stop", 1, 0}, Case{"stopped at every step", 1, 1},
                          Case{"stopped at every third step", 1, 3}}) {
      SCOPED_TRACE(c.name);
      Run run(code);
      run.integrate(c.keepsController, c.stopEvery);
      // A stop to be taken up is no failure: the codes say nothing.
      EXPECT_EQ(run.output, "");
      if (c.stopEvery > 0) {
        EXPECT_GT(run.calls, 5);
      }
      EXPECT_EQ(run.x, reference.x);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(run.y[i], reference.y[i]) << i;
      EXPECT_EQ(run.idata[0], reference.idata[0]) << "right-hand sides";
    }
    // Stopped without keeping it the code starts afresh at every call: the steps differ.
    Run afresh(code);
    afresh.integrate(0, 3);
    EXPECT_NE(afresh.idata[0], reference.idata[0]);
  }
}

// The periodic orbit is its own reference: CVODE's solution after one period is back at
// the start, so the error against it is the codes' own.
TEST(PublishedCodesReference, ArenstorfReferenceReturnsToItsStart) {
  const std::vector<double> reference = problems()[2].reference();
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(reference[i], jorvak_test::arenstorfStart[i], 2e-9);
}

}  // namespace
