// One step of the variable-order, variable-step Adams or BDF method on the
// Nordsieck history array, with corrector iteration, local error test and the
// choice of the next step size and order. All state between steps lives in
// dls001_ (and, for the Krylov step cores, dlpk01_ and dls002_) and in the
// caller's work arrays; nothing is allocated.
//
// The chord step of dstode_ solves its corrector systems with a factored
// iteration matrix; dstodpk_ solves them by preconditioned Krylov methods, and
// dstoka_ in addition starts with functional iteration and switches to
// Newton-Krylov iteration when the problem appears stiff (and back again).
// dstoda_ (DLSODA, DLSODAR) measures in the weighted max-norm, estimates the
// problem's Lipschitz constant from the corrector's convergence rate, keeps Adams
// steps inside the method's stability region and, after the successful steps,
// tests whether to switch between Adams and BDF (dstoda.cc).

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kernel/integrators/published/odepack/step_core.h"

using Jorvak::odepack::pascal_sweeps;
using Jorvak::odepack::StepKind;
using Jorvak::odepack::StepRoutines;
using Jorvak::odepack::stability_bound;

namespace {

// Loads the coefficients of the current order; the Krylov step cores keep the
// corrector tolerance with them.
void load_coefficients(Dls001Record& r, bool krylov) {
  Jorvak::odepack::reset_coefficients(r);
  if (krylov) dlpk01_.nlctol = r.cvtest * r.ttab[r.nord - 1][1];
}

}  // namespace

void Jorvak::odepack::step_core(int* neq, double* y, double* yh, const int* nyh_arg,
                                double* yh1, double* ewt, double* savf, double* acor, double* wm,
                                int* iwm, odepack_rhs_t f, const StepRoutines& routines) {
  Dls001Record& r = dls001_;
  Dlpk01Record& pk = dlpk01_;
  Dls002Record& sw = dls002_;
  const bool krylov = routines.kind == StepKind::Krylov || routines.kind == StepKind::KrylovSwitching;
  const bool switching = routines.kind == StepKind::KrylovSwitching;
  // dstoda_: max-norms, the stability bounds of Adams steps, the method switch.
  const bool lsoda = routines.kind == StepKind::MethodSwitching;
  Dlsa01Record& a = dlsa01_;
  double* corvec = routines.corvec;
  const int n = r.neqn;
  const std::ptrdiff_t nyh = *nyh_arg;
  auto col = [yh, nyh](int j) { return yh + (j - 1) * nyh; };  // 1-based column
  auto norm = [&n, ewt, lsoda](const double* v) {
    return lsoda ? dmnorm_(&n, v, ewt) : dvnorm_(&n, v, ewt);
  };
  const auto stability_limited = [&r, lsoda] { return lsoda && r.imeth == 1; };

  r.kstep = 0;
  const double told = r.tcur;
  int ncf = 0;
  r.iermat = r.iersol = r.jaccur = r.icvfail = 0;
  double delp = 0.0, del = 0.0, dsm = 0.0, rh = 0.0, ddn = 0.0, dup = 0.0, dcon = 0.0;
  double rhup = 0.0, rhsm = 0.0, rhdn = 0.0;
  int m = 0, iredo = 0, newq = 0;
  // dstoka_: matrix-change measure, largest residual-to-correction ratio of the
  // step, convergence rate and the flag of a first slow rate in this corrector loop.
  double drc = 0.0, sr = 0.0, rate = 0.05;
  bool slow_rate = false;
  // dstoda_: norm of the predicted solution, largest convergence ratio of this corrector
  // attempt, |h| times the Lipschitz estimate.
  double pnorm = 0.0, maxrate = 0.0, pdh = 0.0;

  if (r.jstep > 0) goto predict;
  if (r.jstep == -1) goto parameters_changed;
  if (r.jstep == -2) goto step_size_changed;

  // First step of a problem.
  r.ncolmax = r.maxord + 1;
  r.nord = 1;
  r.ncol = 2;
  r.nwait = 2;
  r.rhmax = 10000.0;
  r.hlrat = 0.0;
  r.l0mat = 1.0;
  r.cvrate = 0.7;
  r.hprev = r.h;
  if (!lsoda) r.methtab = r.imeth;
  r.nstmat = 0;
  r.imatupd = switching ? 0 : r.icorr;
  if (switching) {
    sw.stifrat = 0.0;
    sw.newton = 0;
    sw.nstjev = 0;
  }
  if (lsoda) {
    Jorvak::odepack::start_method_switching();  // leaves the Adams tables loaded
  } else {
    dcfode_(&r.imeth, &r.ltab[0][0], &r.ttab[0][0]);
  }
  load_coefficients(r, krylov);
  goto predict;

parameters_changed:
  // The driver changed MAXORD, the method, the iteration type and maybe H (dstoda_: the
  // last step switched the method, or the options changed).
  r.imatupd = r.icorr;
  r.ncolmax = r.maxord + 1;
  if (r.nwait == 1) r.nwait = 2;
  if (lsoda) {
    if (r.imeth != a.methused) {
      dcfode_(&r.imeth, &r.ltab[0][0], &r.ttab[0][0]);
      r.nwait = r.ncol;
      load_coefficients(r, krylov);
    }
    goto step_size_changed;
  }
  if (r.imeth != r.methtab) {
    dcfode_(&r.imeth, &r.ltab[0][0], &r.ttab[0][0]);
    r.methtab = r.imeth;
    if (r.nord <= r.maxord) {
      r.nwait = r.ncol;
      load_coefficients(r, krylov);
      goto step_size_changed;
    }
  } else if (r.nord <= r.maxord) {
    goto step_size_changed;
  }
  // The order exceeds the new maximum: drop to it at once. savf holds the
  // history column saved by the driver for this case.
  r.nord = r.maxord;
  r.ncol = r.ncolmax;
  load_coefficients(r, krylov);
  ddn = dvnorm_(&n, savf, ewt) / r.ttab[r.ncol - 1][0];
  rh = std::min(1.0, 1.0 / (1.3 * std::pow(ddn, 1.0 / r.ncol) + 0.0000013));
  iredo = 3;
  if (r.h == r.hprev) goto limit_to_hmin;
  rh = std::min(rh, std::fabs(r.h / r.hprev));
  r.h = r.hprev;
  goto rescale;

step_size_changed:
  if (r.h == r.hprev) goto predict;
  rh = r.h / r.hprev;
  r.h = r.hprev;
  iredo = 3;
  goto rescale;

limit_to_hmin:
  rh = std::max(rh, r.hmin / std::fabs(r.h));

rescale:
  rh = std::min(rh, r.rhmax);
  rh = rh / std::max(1.0, std::fabs(r.h) * r.hmaxinv * rh);
  if (stability_limited()) {
    a.stablim = 0;
    pdh = std::max(std::fabs(r.h) * a.stiflast, 0.000001);
    if (rh * pdh * 1.00001 >= stability_bound(r.nord)) {
      rh = stability_bound(r.nord) / pdh;
      a.stablim = 1;
    }
  }
  {
    double factor = 1.0;
    for (int j = 2; j <= r.ncol; ++j) {
      factor *= rh;
      double* cj = col(j);
      for (std::ptrdiff_t i = 0; i < nyh; ++i) cj[i] *= factor;
    }
  }
  r.h = r.h * rh;
  r.hlrat = r.hlrat * rh;
  r.nwait = r.ncol;
  if (iredo == 0) goto finish_success_rescaled;

predict:
  if ((krylov && pk.jacuse == 0) || (switching && sw.newton == 0)) {
    r.imatupd = 0;
    drc = 0.0;
    r.cvrate = 0.7;
  } else {
    drc = std::fabs(r.hlrat - 1.0);
    if (drc > r.rctol) r.imatupd = r.icorr;
    if (r.nst >= r.nstmat + r.mxstpmat) r.imatupd = r.icorr;
  }
  r.tcur = r.tcur + r.h;
  pascal_sweeps(yh1, nyh, r.nord, 1.0);
  if (lsoda) pnorm = dmnorm_(&n, col(1), ewt);

start_corrector:
  m = 0;
  maxrate = 0.0;
  rate = 0.05;
  if (krylov) pk.newtit = 0;
  {
    const double* c1 = col(1);
    for (int i = 0; i < n; ++i) y[i] = c1[i];
  }
  f(neq, &r.tcur, y, savf);
  r.nfeval += 1;
  if (r.imatupd > 0 && (!switching || sw.newton != 0)) {
    switch (routines.kind) {
      case StepKind::Chord:
      case StepKind::MethodSwitching:
        routines.pjac(neq, y, yh, nyh_arg, ewt, acor, savf, wm, iwm, f, routines.jac);
        break;
      case StepKind::Krylov:
        dpkset_(neq, y, col(1), ewt, acor, savf, wm, iwm, f, routines.pkjac);
        break;
      case StepKind::KrylovSwitching: {
        // Fresh Jacobian data at the start, after 50 steps, or after a failure
        // that the current data cannot explain.
        int jreuse = 1;
        if (r.nst == 0 || r.nst > sw.nstjev + 50 || (r.icvfail == 1 && drc < 0.2) ||
            r.icvfail == 2) {
          jreuse = -1;
          sw.njacev += 1;
          sw.nstjev = r.nst;
        }
        dsetpk_(neq, y, col(1), ewt, acor, savf, &jreuse, wm, iwm, f, routines.krjac);
        drc = 0.0;
        break;
      }
    }
    r.imatupd = 0;
    r.hlrat = 1.0;
    r.nstmat = r.nst;
    r.cvrate = 0.7;
    if (r.iermat != 0) goto corrector_failed;
  }
  for (int i = 0; i < n; ++i) acor[i] = 0.0;
  sr = 0.0;
  slow_rate = false;

corrector_iteration:
  {
    const double* c1 = col(1);
    const double* c2 = col(2);
    const double l1 = r.lvec[0];
    if (switching ? sw.newton == 0 : r.icorr == 0) {
      // Functional iteration.
      for (int i = 0; i < n; ++i) {
        savf[i] = r.h * savf[i] - c2[i];
        y[i] = savf[i] - acor[i];
      }
      del = norm(y);
      for (int i = 0; i < n; ++i) {
        y[i] = c1[i] + l1 * savf[i];
        acor[i] = savf[i];
      }
      sr = 1.0;
    } else if (krylov) {
      // Newton-Krylov iteration: the correction solves (I - hl0 J) x = residual.
      for (int i = 0; i < n; ++i) corvec[i] = r.h * savf[i] - (c2[i] + acor[i]);
      const double g = switching ? dvnorm_(&n, corvec, ewt) : 0.0;
      dsolpk_(neq, y, savf, corvec, ewt, wm, iwm, f, routines.psol);
      if (r.iersol < 0) goto corrector_failed;
      if (r.iersol > 0) goto not_converged;
      del = dvnorm_(&n, corvec, ewt);
      if (switching && del > 1e-8) sr = std::max(sr, g / del);
      for (int i = 0; i < n; ++i) {
        acor[i] = acor[i] + corvec[i];
        y[i] = c1[i] + l1 * acor[i];
      }
    } else {
      // Chord iteration with the iteration matrix.
      for (int i = 0; i < n; ++i) y[i] = r.h * savf[i] - (c2[i] + acor[i]);
      routines.slvs(wm, iwm, y, savf);
      if (r.iersol < 0) goto corrector_failed;
      if (r.iersol > 0) goto not_converged;
      del = norm(y);
      for (int i = 0; i < n; ++i) {
        acor[i] = acor[i] + y[i];
        y[i] = c1[i] + l1 * acor[i];
      }
    }
  }
  if (lsoda) {
    // The convergence rates also estimate the Lipschitz constant; an Adams step never
    // counts as converged after one iteration unless the correction is at roundoff.
    if (del <= 100.0 * pnorm * r.uround) goto error_test;
    if (m == 0 && r.imeth == 1) goto next_iteration;
    if (m != 0) {
      const double rm = del > 1024.0 * delp ? 1024.0 : del / delp;
      maxrate = std::max(maxrate, rm);
      r.cvrate = std::max(0.2 * r.cvrate, rm);
    }
    dcon = del * std::min(1.0, 1.5 * r.cvrate) / (r.ttab[r.nord - 1][1] * r.cvtest);
    if (dcon > 1.0) goto next_iteration;
    a.stifest = std::max(a.stifest, maxrate / std::fabs(r.h * r.lvec[0]));
    if (a.stifest != 0.0) a.stiflast = a.stifest;
    goto error_test;
  }
  if (m != 0) {
    rate = switching ? std::max(del / delp, 0.05) : del / delp;
    r.cvrate = std::max(0.2 * r.cvrate, rate);
  }
  dcon = del * std::min(1.0, 1.5 * r.cvrate) /
         (krylov ? pk.nlctol : r.ttab[r.nord - 1][1] * r.cvtest);
  if (dcon <= 1.0) goto error_test;
next_iteration:
  m = m + 1;
  if (m == r.mxcorit || (m >= 2 && del > 2.0 * delp)) goto not_converged;
  if (switching) {
    if (rate > 10.0) goto not_converged;
    if (rate > 0.8) {
      if (slow_rate) goto not_converged;
      slow_rate = true;
    }
  }
  if (krylov) pk.newtit = m;
  delp = del;
  f(neq, &r.tcur, y, savf);
  r.nfeval += 1;
  goto corrector_iteration;

not_converged:
  if (switching) {
    r.icvfail = 1;
    if (sw.newton == 0) {
      // Functional iteration failed after the first step: the problem is stiff.
      if (r.nst == 0 || r.icorr == 0) goto corrector_failed;
      r.imatupd = r.icorr;
      sw.newton = r.icorr;
      sw.stifrat = 1023.0;
      goto start_corrector;
    }
  }
  if (r.icorr == 0 || r.jaccur == 1 || (krylov && pk.jacuse == 0)) goto corrector_failed;
  r.icvfail = 1;
  r.imatupd = r.icorr;
  goto start_corrector;

corrector_failed:
  if (krylov) pk.nnlcf += 1;
  r.icvfail = 2;
  ncf = ncf + 1;
  r.rhmax = 2.0;
  r.tcur = told;
  pascal_sweeps(yh1, nyh, r.nord, -1.0);
  if (r.iermat < 0 || r.iersol < 0) {
    r.kstep = -3;
    goto finish;
  }
  if (std::fabs(r.h) <= r.hmin * 1.00001 || ncf == r.mxcvfail) {
    r.kstep = -2;
    goto finish;
  }
  rh = krylov ? 0.5 : 0.25;
  r.imatupd = r.icorr;
  iredo = 1;
  goto limit_to_hmin;

error_test:
  if (switching && sw.newton > 0) sw.stifrat = 0.5 * (sw.stifrat + sr);
  r.jaccur = 0;
  if (m == 0) {
    dsm = del / r.ttab[r.nord - 1][1];
  } else {
    dsm = norm(acor) / r.ttab[r.nord - 1][1];
  }
  if (dsm > 1.0) goto error_test_failed;

  // The step succeeded.
  r.kstep = 0;
  iredo = 0;
  r.nst += 1;
  if (switching) {
    if (sw.newton == 0) {
      sw.nstfun += 1;
    } else if (sw.newton > 0 && sw.stifrat < 1.5) {
      sw.newton = 0;  // no longer stiff: back to functional iteration
    }
  }
  r.hu = r.h;
  r.nordu = r.nord;
  if (lsoda) a.methused = r.imeth;
  for (int j = 1; j <= r.ncol; ++j) {
    double* cj = col(j);
    const double lj = r.lvec[j - 1];
    for (int i = 0; i < n; ++i) cj[i] += lj * acor[i];
  }
  if (lsoda) {
    a.swcount -= 1;
    if (a.swcount < 0 && Jorvak::odepack::switch_method(yh, nyh, ewt, dsm, pnorm, &rh)) {
      // The next call loads the new method's coefficients (IMETH != METHUSED).
      iredo = 0;
      goto limit_to_hmin;
    }
  }
  r.nwait -= 1;
  if (r.nwait == 0) goto choose_step;
  if (r.nwait == 1 && r.ncol < r.ncolmax) {
    double* cmax = col(r.ncolmax);
    for (int i = 0; i < n; ++i) cmax[i] = acor[i];
  }
  goto finish_scale_error;

error_test_failed:
  r.kstep -= 1;
  r.tcur = told;
  pascal_sweeps(yh1, nyh, r.nord, -1.0);
  r.rhmax = 2.0;
  if (std::fabs(r.h) <= r.hmin * 1.00001) {
    r.kstep = -1;
    goto finish;
  }
  if (r.kstep <= -3) goto repeated_failures;
  iredo = 2;
  rhup = 0.0;
  goto ratio_same_and_lower;

choose_step:
  rhup = 0.0;
  if (r.ncol < r.ncolmax) {
    const double* cmax = col(r.ncolmax);
    for (int i = 0; i < n; ++i) savf[i] = acor[i] - cmax[i];
    dup = norm(savf) / r.ttab[r.nord - 1][2];
    rhup = 1.0 / (1.4 * std::pow(dup, 1.0 / (r.ncol + 1)) + 0.0000014);
  }

ratio_same_and_lower:
  rhsm = 1.0 / (1.2 * std::pow(dsm, 1.0 / r.ncol) + 0.0000012);
  rhdn = 0.0;
  if (r.nord > 1) {
    ddn = norm(col(r.ncol)) / r.ttab[r.nord - 1][0];
    rhdn = 1.0 / (1.3 * std::pow(ddn, 1.0 / r.nord) + 0.0000013);
  }
  if (stability_limited()) {
    pdh = std::max(std::fabs(r.h) * a.stiflast, 0.000001);
    if (r.ncol < r.ncolmax) rhup = std::min(rhup, stability_bound(r.ncol) / pdh);
    rhsm = std::min(rhsm, stability_bound(r.nord) / pdh);
    if (r.nord > 1) rhdn = std::min(rhdn, stability_bound(r.nord - 1) / pdh);
    a.stifest = 0.0;
  }
  if (rhsm >= rhup) {
    if (rhsm >= rhdn) {
      newq = r.nord;
      rh = rhsm;
      goto keep_or_lower;
    }
    goto lower_order;
  }
  if (rhup > rhdn) goto raise_order;

lower_order:
  newq = r.nord - 1;
  rh = rhdn;
  if (r.kstep < 0 && rh > 1.0) rh = 1.0;
  goto keep_or_lower;

raise_order:
  newq = r.ncol;
  rh = rhup;
  if (rh < 1.1) {
    r.nwait = 3;
    goto finish_scale_error;
  }
  {
    const double scale = r.lvec[r.ncol - 1] / r.ncol;
    double* cnew = col(newq + 1);
    for (int i = 0; i < n; ++i) cnew[i] = acor[i] * scale;
  }
  goto new_order;

keep_or_lower:
  // An Adams step held at its stability bound changes its size even by less than 10 %.
  if (!(stability_limited() && rh * pdh * 1.00001 >= stability_bound(newq)) && r.kstep == 0 &&
      rh < 1.1) {
    r.nwait = 3;
    goto finish_scale_error;
  }
  if (r.kstep <= -2) rh = std::min(rh, 0.2);
  if (newq == r.nord) goto limit_to_hmin;

new_order:
  r.nord = newq;
  r.ncol = r.nord + 1;
  load_coefficients(r, krylov);
  goto limit_to_hmin;

repeated_failures:
  // Third or later error test failure: restart at order 1 with a fresh derivative.
  if (r.kstep == -10) {
    r.kstep = -1;
    goto finish;
  }
  rh = std::max(0.1, r.hmin / std::fabs(r.h));
  r.h = r.h * rh;
  {
    const double* c1 = col(1);
    for (int i = 0; i < n; ++i) y[i] = c1[i];
  }
  f(neq, &r.tcur, y, savf);
  r.nfeval += 1;
  {
    double* c2 = col(2);
    for (int i = 0; i < n; ++i) c2[i] = r.h * savf[i];
  }
  r.imatupd = r.icorr;
  r.nwait = 5;
  if (r.nord == 1) goto predict;
  r.nord = 1;
  r.ncol = 2;
  load_coefficients(r, krylov);
  goto predict;

finish_success_rescaled:
  r.rhmax = 10.0;

finish_scale_error:
  {
    const double scale = 1.0 / r.ttab[r.nordu - 1][1];
    for (int i = 0; i < n; ++i) acor[i] *= scale;
  }

finish:
  r.hprev = r.h;
  r.jstep = 1;
}

extern "C" {

void dstode_(int* neq, double* y, double* yh, const int* nyh, double* yh1, double* ewt,
             double* savf, double* acor, double* wm, int* iwm, odepack_rhs_t f, odepack_jac_t jac,
             odepack_matrix_t pjac, odepack_solve_t slvs) {
  StepRoutines routines;
  routines.jac = jac;
  routines.pjac = pjac;
  routines.slvs = slvs;
  Jorvak::odepack::step_core(neq, y, yh, nyh, yh1, ewt, savf, acor, wm, iwm, f, routines);
}

void dstoda_(int* neq, double* y, double* yh, const int* nyh, double* yh1, double* ewt,
             double* savf, double* acor, double* wm, int* iwm, odepack_rhs_t f, odepack_jac_t jac,
             odepack_matrix_t pjac, odepack_solve_t slvs) {
  StepRoutines routines;
  routines.kind = StepKind::MethodSwitching;
  routines.jac = jac;
  routines.pjac = pjac;
  routines.slvs = slvs;
  Jorvak::odepack::step_core(neq, y, yh, nyh, yh1, ewt, savf, acor, wm, iwm, f, routines);
}

void dstodpk_(int* neq, double* y, double* yh, const int* nyh, double* yh1, double* ewt,
              double* savf, double* savx, double* acor, double* wm, int* iwm, odepack_rhs_t f,
              odepack_pkjac_t jac, odepack_psol_t psol) {
  StepRoutines routines;
  routines.kind = StepKind::Krylov;
  routines.corvec = savx;
  routines.pkjac = jac;
  routines.psol = psol;
  Jorvak::odepack::step_core(neq, y, yh, nyh, yh1, ewt, savf, acor, wm, iwm, f, routines);
}

void dstoka_(int* neq, double* y, double* yh, const int* nyh, double* yh1, double* ewt,
             double* savf, double* savx, double* acor, double* wm, int* iwm, odepack_rhs_t f,
             odepack_krjac_t jac, odepack_psol_t psol) {
  StepRoutines routines;
  routines.kind = StepKind::KrylovSwitching;
  routines.corvec = savx;
  routines.krjac = jac;
  routines.psol = psol;
  Jorvak::odepack::step_core(neq, y, yh, nyh, yh1, ewt, savf, acor, wm, iwm, f, routines);
}

}  // extern "C"
