// One step of the drivers with automatic method switching (DLSODA, DLSODAR): the
// Adams/BDF step of dstode_ with weighted max-norms, a running Lipschitz estimate that
// keeps Adams steps inside the method's stability region, and a switch test after the
// successful steps that moves to the method promising the clearly larger step. The
// step prints nothing; the driver reacts to KSTEP and to IMETH != METHUSED.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kernel/integrators/published/odepack/odepack_internal.h"

extern "C" {
Dlsa01Record dlsa01_;
}

namespace {

using Jorvak::odepack::pascal_sweeps;
using Jorvak::odepack::reset_coefficients;

// |h| * (Lipschitz estimate) that keeps an Adams step of order k stable.
constexpr double kStabilityBound[13] = {0.0,  0.5,  0.575, 0.55, 0.45,  0.35, 0.25,
                                        0.2, 0.15, 0.1,   0.075, 0.05, 0.025};
double sm1(int k) { return kStabilityBound[k]; }

// Step ratio for an error norm d of a method whose error behaves like h^(1/x).
double ratio_for(double d, double x) { return 1.0 / (1.2 * std::pow(d, x) + 0.0000012); }

// The switch test after a successful step; on a switch it sets rh, the method, the
// iteration type and the new order and returns true.
bool switch_method(Dls001Record& r, Dlsa01Record& a, const double* yh, std::ptrdiff_t nyh,
                   const double* ewt, double dsm, double pnorm, double* rh) {
  const int n = r.neqn;
  const int l = r.ncol;
  if (r.imeth == 1) {
    if (r.nord > 5) return false;
    double rh2 = 2.0;
    int q2 = std::min(r.nord, a.mxords);
    if (dsm > 100.0 * pnorm * r.uround && a.stifest != 0.0) {
      double rh1 = ratio_for(dsm, 1.0 / l);
      double rh1it = 2.0 * rh1;
      const double pdh = a.stiflast * std::fabs(r.h);
      if (pdh * rh1 > 0.00001) rh1it = sm1(r.nord) / pdh;
      rh1 = std::min(rh1, rh1it);
      if (r.nord > a.mxords) {
        q2 = a.mxords;
        const double dm2 =
            dmnorm_(&n, yh + static_cast<std::ptrdiff_t>(a.mxords + 1) * nyh, ewt) /
            a.bdcoef[a.mxords - 1];
        rh2 = ratio_for(dm2, 1.0 / (a.mxords + 1));
      } else {
        q2 = r.nord;
        const double dm2 = dsm * a.adcoef[r.nord - 1] / a.bdcoef[r.nord - 1];
        rh2 = ratio_for(dm2, 1.0 / l);
      }
      if (rh2 < a.swratio * rh1) return false;
    } else if (a.stablim == 0) {
      return false;
    }
    *rh = rh2;
    a.swcount = 20;
    r.imeth = 2;
    r.icorr = a.jtstiff;
    a.stiflast = 0.0;
    r.nord = q2;
    r.ncol = q2 + 1;
    return true;
  }

  int q1 = r.nord;
  double dm1 = 0.0, x1 = 1.0 / l;
  if (a.mxordn < r.nord) {
    q1 = a.mxordn;
    dm1 = dmnorm_(&n, yh + static_cast<std::ptrdiff_t>(a.mxordn + 1) * nyh, ewt) /
          a.adcoef[a.mxordn - 1];
    x1 = 1.0 / (a.mxordn + 1);
  } else {
    dm1 = dsm * a.bdcoef[r.nord - 1] / a.adcoef[r.nord - 1];
  }
  double rh1 = ratio_for(dm1, x1);
  double rh1it = 2.0 * rh1;
  const double pdh = a.jacnorm * std::fabs(r.h);
  if (pdh * rh1 > 0.00001) rh1it = sm1(q1) / pdh;
  rh1 = std::min(rh1, rh1it);
  const double rh2 = ratio_for(dsm, 1.0 / l);
  if (rh1 * a.swratio < 5.0 * rh2) return false;
  // An Adams step that small would be limited by roundoff.
  if (std::pow(std::max(0.001, rh1), x1) * dm1 <= 1000.0 * r.uround * pnorm) return false;
  *rh = rh1;
  a.swcount = 20;
  r.imeth = 1;
  r.icorr = 0;
  a.stiflast = 0.0;
  r.nord = q1;
  r.ncol = q1 + 1;
  return true;
}

}  // namespace

extern "C" {

double dmnorm_(const int* n, const double* v, const double* w) {
  double vm = 0.0;
  for (int i = 0; i < *n; ++i) vm = std::max(vm, std::fabs(v[i]) * w[i]);
  return vm;
}

double dfnorm_(const int* n, const double* a, const double* w) {
  const std::ptrdiff_t ld = *n;
  double an = 0.0;
  for (int i = 0; i < *n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < *n; ++j) sum += std::fabs(a[i + j * ld]) / w[j];
    an = std::max(an, sum * w[i]);
  }
  return an;
}

double dbnorm_(const int* n, const double* a, const int* nra, const int* ml, const int* mu,
               const double* w) {
  const std::ptrdiff_t ld = *nra;
  double an = 0.0;
  for (int i = 1; i <= *n; ++i) {
    double sum = 0.0;
    const int j1 = std::max(i - *ml, 1);
    const int j2 = std::min(i + *mu, *n);
    for (int j = j1; j <= j2; ++j) {
      sum += std::fabs(a[(i - j + *mu) + (j - 1) * ld]) / w[j - 1];
    }
    an = std::max(an, sum * w[i - 1]);
  }
  return an;
}

void dstoda_(int* neq, double* y, double* yh, const int* nyh_arg, double* yh1, double* ewt,
             double* savf, double* acor, double* wm, int* iwm, odepack_rhs_t f,
             odepack_jac_t jac, odepack_matrix_t pjac, odepack_solve_t slvs) {
  Dls001Record& r = dls001_;
  Dlsa01Record& a = dlsa01_;
  const int n = r.neqn;
  const std::ptrdiff_t nyh = *nyh_arg;
  auto col = [yh, nyh](int j) { return yh + (j - 1) * nyh; };  // 1-based column

  r.kstep = 0;
  const double told = r.tcur;
  int ncf = 0;
  r.iermat = r.iersol = r.jaccur = r.icvfail = 0;
  double delp = 0.0, del = 0.0, dsm = 0.0, rh = 0.0, ddn = 0.0, dup = 0.0, dcon = 0.0;
  double rhup = 0.0, rhsm = 0.0, rhdn = 0.0, pnorm = 0.0, rate = 0.0, pdh = 0.0;
  int m = 0, iredo = 0, newq = 0;

  if (r.jstep > 0) goto predict;
  if (r.jstep == -1) goto parameters_changed;
  if (r.jstep == -2) goto step_size_changed;

  // First step of a problem: both methods' switch products, then the Adams tables.
  r.ncolmax = r.maxord + 1;
  r.nord = 1;
  r.ncol = 2;
  r.nwait = 2;
  r.rhmax = 10000.0;
  r.hlrat = 0.0;
  r.l0mat = 1.0;
  r.cvrate = 0.7;
  r.hprev = r.h;
  r.nstmat = 0;
  r.imatupd = r.icorr;
  a.swcount = 20;
  a.stablim = 0;
  a.stifest = 0.0;
  a.stiflast = 0.0;
  a.swratio = 5.0;
  {
    int meth = 2;
    dcfode_(&meth, &r.ltab[0][0], &r.ttab[0][0]);
    for (int k = 1; k <= 5; ++k) a.bdcoef[k - 1] = r.ttab[k - 1][1] * r.ltab[k - 1][k];
    meth = 1;
    dcfode_(&meth, &r.ltab[0][0], &r.ttab[0][0]);
    for (int k = 1; k <= 12; ++k) a.adcoef[k - 1] = r.ttab[k - 1][1] * r.ltab[k - 1][k];
  }
  reset_coefficients(r);
  goto predict;

parameters_changed:
  // The driver changed the options, or the last step switched the method.
  r.imatupd = r.icorr;
  r.ncolmax = r.maxord + 1;
  if (r.nwait == 1) r.nwait = 2;
  if (r.imeth != a.methused) {
    dcfode_(&r.imeth, &r.ltab[0][0], &r.ttab[0][0]);
    r.nwait = r.ncol;
    reset_coefficients(r);
  }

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
  if (r.imeth == 1) {
    // Keep the Adams step inside its stability region.
    a.stablim = 0;
    pdh = std::max(std::fabs(r.h) * a.stiflast, 0.000001);
    if (rh * pdh * 1.00001 >= sm1(r.nord)) {
      rh = sm1(r.nord) / pdh;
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
  if (std::fabs(r.hlrat - 1.0) > r.rctol) r.imatupd = r.icorr;
  if (r.nst >= r.nstmat + r.mxstpmat) r.imatupd = r.icorr;
  r.tcur = r.tcur + r.h;
  pascal_sweeps(yh1, nyh, r.nord, 1.0);
  pnorm = dmnorm_(&n, col(1), ewt);

start_corrector:
  m = 0;
  rate = 0.0;
  {
    const double* c1 = col(1);
    for (int i = 0; i < n; ++i) y[i] = c1[i];
  }
  f(neq, &r.tcur, y, savf);
  r.nfeval += 1;
  if (r.imatupd > 0) {
    pjac(neq, y, yh, nyh_arg, ewt, acor, savf, wm, iwm, f, jac);
    r.imatupd = 0;
    r.hlrat = 1.0;
    r.nstmat = r.nst;
    r.cvrate = 0.7;
    if (r.iermat != 0) goto corrector_failed;
  }
  for (int i = 0; i < n; ++i) acor[i] = 0.0;

corrector_iteration:
  {
    const double* c1 = col(1);
    const double* c2 = col(2);
    const double l1 = r.lvec[0];
    if (r.icorr == 0) {
      // Functional iteration.
      for (int i = 0; i < n; ++i) {
        savf[i] = r.h * savf[i] - c2[i];
        y[i] = savf[i] - acor[i];
      }
      del = dmnorm_(&n, y, ewt);
      for (int i = 0; i < n; ++i) {
        y[i] = c1[i] + l1 * savf[i];
        acor[i] = savf[i];
      }
    } else {
      // Chord iteration with the iteration matrix.
      for (int i = 0; i < n; ++i) y[i] = r.h * savf[i] - (c2[i] + acor[i]);
      slvs(wm, iwm, y, savf);
      if (r.iersol < 0) goto corrector_failed;
      if (r.iersol > 0) goto not_converged;
      del = dmnorm_(&n, y, ewt);
      for (int i = 0; i < n; ++i) {
        acor[i] = acor[i] + y[i];
        y[i] = c1[i] + l1 * acor[i];
      }
    }
  }
  // Convergence test; its rates also estimate the Lipschitz constant.
  if (del <= 100.0 * pnorm * r.uround) goto error_test;
  if (m != 0 || r.imeth != 1) {
    if (m != 0) {
      const double rm = del > 1024.0 * delp ? 1024.0 : del / delp;
      rate = std::max(rate, rm);
      r.cvrate = std::max(0.2 * r.cvrate, rm);
    }
    dcon = del * std::min(1.0, 1.5 * r.cvrate) / (r.ttab[r.nord - 1][1] * r.cvtest);
    if (dcon <= 1.0) {
      a.stifest = std::max(a.stifest, rate / std::fabs(r.h * r.lvec[0]));
      if (a.stifest != 0.0) a.stiflast = a.stifest;
      goto error_test;
    }
  }
  m = m + 1;
  if (m == r.mxcorit || (m >= 2 && del > 2.0 * delp)) goto not_converged;
  delp = del;
  f(neq, &r.tcur, y, savf);
  r.nfeval += 1;
  goto corrector_iteration;

not_converged:
  if (r.icorr == 0 || r.jaccur == 1) goto corrector_failed;
  r.icvfail = 1;
  r.imatupd = r.icorr;
  goto start_corrector;

corrector_failed:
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
  rh = 0.25;
  r.imatupd = r.icorr;
  iredo = 1;
  goto limit_to_hmin;

error_test:
  r.jaccur = 0;
  if (m == 0) {
    dsm = del / r.ttab[r.nord - 1][1];
  } else {
    dsm = dmnorm_(&n, acor, ewt) / r.ttab[r.nord - 1][1];
  }
  if (dsm > 1.0) goto error_test_failed;

  // The step succeeded.
  r.kstep = 0;
  iredo = 0;
  r.nst += 1;
  r.hu = r.h;
  r.nordu = r.nord;
  a.methused = r.imeth;
  for (int j = 1; j <= r.ncol; ++j) {
    double* cj = col(j);
    const double lj = r.lvec[j - 1];
    for (int i = 0; i < n; ++i) cj[i] += lj * acor[i];
  }
  a.swcount -= 1;
  if (a.swcount < 0 && switch_method(r, a, yh, nyh, ewt, dsm, pnorm, &rh)) {
    // The next call loads the new method's coefficients (IMETH != METHUSED).
    iredo = 0;
    goto limit_to_hmin;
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
    dup = dmnorm_(&n, savf, ewt) / r.ttab[r.nord - 1][2];
    rhup = 1.0 / (1.4 * std::pow(dup, 1.0 / (r.ncol + 1)) + 0.0000014);
  }

ratio_same_and_lower:
  rhsm = 1.0 / (1.2 * std::pow(dsm, 1.0 / r.ncol) + 0.0000012);
  rhdn = 0.0;
  if (r.nord > 1) {
    ddn = dmnorm_(&n, col(r.ncol), ewt) / r.ttab[r.nord - 1][0];
    rhdn = 1.0 / (1.3 * std::pow(ddn, 1.0 / r.nord) + 0.0000013);
  }
  if (r.imeth == 1) {
    // Adams: none of the candidates may leave the stability region.
    pdh = std::max(std::fabs(r.h) * a.stiflast, 0.000001);
    if (r.ncol < r.ncolmax) rhup = std::min(rhup, sm1(r.ncol) / pdh);
    rhsm = std::min(rhsm, sm1(r.nord) / pdh);
    if (r.nord > 1) rhdn = std::min(rhdn, sm1(r.nord - 1) / pdh);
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
  if (!(r.imeth == 1 && rh * pdh * 1.00001 >= sm1(newq)) && r.kstep == 0 && rh < 1.1) {
    r.nwait = 3;
    goto finish_scale_error;
  }
  if (r.kstep <= -2) rh = std::min(rh, 0.2);
  if (newq == r.nord) goto limit_to_hmin;

new_order:
  r.nord = newq;
  r.ncol = r.nord + 1;
  reset_coefficients(r);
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
  reset_coefficients(r);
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

}  // extern "C"
