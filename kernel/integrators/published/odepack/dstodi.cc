// One Adams or BDF step of a linearly implicit system A(t,y) y' = g(t,y). The
// entry, prediction, step-size and order control are those of dstode_; the
// corrector is a chord-Newton iteration on the caller's residual
// r = g(t,y) - A(t,y) s in the derivative s, with P = A - h*l0*dr/dy. CORSUM
// accumulates the corrections to s (derivative units), hence the factors H in
// the history update and the error estimates. Nothing is allocated.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kernel/integrators/published/odepack/odepack_internal.h"

using Jorvak::odepack::pascal_sweeps;
using Jorvak::odepack::reset_coefficients;

namespace {
// Multiplies the divisor of dcon in dstodi_: 2.0 lets the corrector accept corrections twice as
// large. The value holds for every later call in the process until it is set again.
double correctorTestFactor = 1.0;
}  // namespace

extern "C" void jorvak_dlsodi_corrector_test_factor_(const double* factor) { correctorTestFactor = *factor; }

// r.jstep selects the entry: 0 starts a problem, positive continues, -1 follows changed
// parameters, -2 a changed step size. yh and yh1 must be the same storage, since prediction and
// retraction sweep yh1 while the correction writes columns of yh. On return r.kstep is 0 for
// success, -1 when the error test could not be met, -2 for corrector failures, -3 when the
// residual asked to return, -4 when it kept reporting trouble, -5 for a fatal matrix or solver
// error.
extern "C" void dstodi_(int* neq, double* y, double* yh, const int* nyh_arg, double* yh1,
                        double* ewt, double* s, double* savr, double* acor, double* wm,
                        int* iwm, odepack_res_t res, odepack_routine_t adda,
                        odepack_routine_t jac, odepack_implicit_matrix_t pjac,
                        odepack_solve_t slvs) {
  Dls001Record& r = dls001_;
  const int n = r.neqn;
  const std::ptrdiff_t nyh = *nyh_arg;
  auto col = [yh, nyh](int j) { return yh + (j - 1) * nyh; };  // 1-based column

  r.kstep = 0;
  const double told = r.tcur;
  int ncf = 0;
  r.iermat = r.iersol = r.jaccur = r.icvfail = 0;
  double delp = 0.0, del = 0.0, dsm = 0.0, rh = 0.0, ddn = 0.0, dup = 0.0, dcon = 0.0;
  double rhup = 0.0, rhsm = 0.0, rhdn = 0.0;
  int m = 0, iredo = 0, newq = 0;
  // Flag of the last residual evaluation of this call; 1 when none has set it.
  int ires = 1;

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
  r.methtab = r.imeth;
  r.nstmat = 0;
  r.imatupd = r.icorr;
  dcfode_(&r.imeth, &r.ltab[0][0], &r.ttab[0][0]);
  reset_coefficients(r);
  goto predict;

parameters_changed:
  r.imatupd = r.icorr;
  r.ncolmax = r.maxord + 1;
  // A count of 1 would lead to choose_step after the next success, which reads column ncolmax.
  // That column may just have moved, so 2 lets the next step store acor there first.
  if (r.nwait == 1) r.nwait = 2;
  if (r.imeth != r.methtab) {
    dcfode_(&r.imeth, &r.ltab[0][0], &r.ttab[0][0]);
    r.methtab = r.imeth;
    if (r.nord <= r.maxord) {
      r.nwait = r.ncol;
      reset_coefficients(r);
      goto step_size_changed;
    }
  } else if (r.nord <= r.maxord) {
    goto step_size_changed;
  }
  // The order exceeds the new maximum: the driver saved the history column
  // MAXORD+2 in the derivative vector.
  r.nord = r.maxord;
  r.ncol = r.ncolmax;
  reset_coefficients(r);
  ddn = dvnorm_(&n, s, ewt) / r.ttab[r.ncol - 1][0];
  rh = std::min(1.0, 1.0 / (1.3 * std::pow(ddn, 1.0 / r.ncol) + 0.0000013));
  iredo = 3;
  if (r.h == r.hprev) goto limit_to_hmin;
  rh = std::min(rh, std::fabs(r.h / r.hprev));
  r.h = r.hprev;
  goto rescale;

step_size_changed:
  if (r.h == r.hprev) goto predict;
  // The history is still scaled for hprev, so h returns to it and rescale changes both together:
  // with hprev 0.1 and h 0.5, rh is 5 and h comes back to 0.5 unless a limit intervenes.
  rh = r.h / r.hprev;
  r.h = r.hprev;
  iredo = 3;
  goto rescale;

limit_to_hmin:
  rh = std::max(rh, r.hmin / std::fabs(r.h));

rescale:
  rh = std::min(rh, r.rhmax);
  // Caps the new step at 1/hmaxinv: h 0.5, hmaxinv 1 and rh 4 give a divisor of 2, hence a step of
  // 1. A zero hmaxinv sets no limit.
  rh = rh / std::max(1.0, std::fabs(r.h) * r.hmaxinv * rh);
  {
    // Column j carries the factor h^(j-1), so rh 0.5 scales columns 2, 3 and 4 by 0.5, 0.25 and
    // 0.125.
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
  // hlrat follows h*l0 relative to its value when P was last built. Too much drift, or mxstpmat
  // steps since then, requests a new matrix.
  if (std::fabs(r.hlrat - 1.0) > r.rctol) r.imatupd = r.icorr;
  if (r.nst >= r.nstmat + r.mxstpmat) r.imatupd = r.icorr;
  r.tcur = r.tcur + r.h;
  pascal_sweeps(yh1, nyh, r.nord, 1.0);

start_corrector:
  m = 0;
  {
    const double* c1 = col(1);
    const double* c2 = col(2);
    for (int i = 0; i < n; ++i) {
      s[i] = c2[i] / r.h;
      y[i] = c1[i];
    }
  }
  if (r.imatupd > 0) {
    // The matrix routine evaluates the residual at the predicted point itself.
    pjac(neq, y, yh, nyh_arg, ewt, acor, savr, s, wm, iwm, res, jac, adda);
    r.imatupd = 0;
    r.hlrat = 1.0;
    r.nstmat = r.nst;
    r.cvrate = 0.7;
    // Codes 1 and 3 are retried with a shorter step, while 2 and negative codes end the call. ires
    // is set as well because retract chooses the outcome by it.
    if (r.iermat == 1 || r.iermat == 3) {
      ires = r.iermat;
      goto corrector_failed;
    }
    if (r.iermat == 2) {
      ires = 2;
      goto retract;
    }
    if (r.iermat < 0) goto retract;
  } else {
    ires = 1;
    res(neq, &r.tcur, y, s, savr, &ires);
    r.nfeval += 1;
    const int flag = std::abs(ires);
    if (flag == 2) goto retract;
    if (flag == 3) goto corrector_failed;
  }
  for (int i = 0; i < n; ++i) acor[i] = 0.0;

corrector_iteration:
  slvs(wm, iwm, savr, s);
  if (r.iersol < 0) goto corrector_failed;
  if (r.iersol > 0) goto not_converged;
  del = std::fabs(r.h) * dvnorm_(&n, savr, ewt);
  {
    const double* c1 = col(1);
    const double* c2 = col(2);
    const double hl1 = r.lvec[0] * r.h;
    for (int i = 0; i < n; ++i) {
      acor[i] += savr[i];
      s[i] = acor[i] + c2[i] / r.h;
      y[i] = c1[i] + hl1 * acor[i];
    }
  }
  if (m != 0) r.cvrate = std::max(0.2 * r.cvrate, del / delp);
  // The factor 1.5*cvrate credits the gain expected from a further iteration: cvrate 0.2 counts
  // 0.3 of del, while the initial 0.7 is capped at 1 and gives no credit.
  dcon = del * std::min(1.0, 1.5 * r.cvrate) / (r.ttab[r.nord - 1][1] * r.cvtest * correctorTestFactor);
  if (dcon <= 1.0) goto error_test;
  m = m + 1;
  if (m == r.mxcorit || (m >= 2 && del > 2.0 * delp)) goto not_converged;
  delp = del;
  ires = 1;
  res(neq, &r.tcur, y, s, savr, &ires);
  r.nfeval += 1;
  switch (std::abs(ires)) {
    case 1:
      goto corrector_iteration;
    case 2:
      goto retract;
    default:
      goto not_converged;
  }

not_converged:
  // With a current matrix only a shorter step can help. Otherwise the corrector restarts with a
  // new matrix at the same step, and yh still holds the prediction, so no sweep is needed.
  if (r.jaccur == 1) goto corrector_failed;
  r.icvfail = 1;
  r.imatupd = r.icorr;
  goto start_corrector;

corrector_failed:
  r.icvfail = 2;
  ncf = ncf + 1;
  r.rhmax = 2.0;

retract:
  r.tcur = told;
  // Undoes the sweeps of predict, so the history is back at told before it is rescaled or
  // returned.
  pascal_sweeps(yh1, nyh, r.nord, -1.0);
  if (ires == 2) {
    r.kstep = -3;
    goto finish;
  }
  if (r.iermat < 0 || r.iersol < 0) {
    r.kstep = -5;
    goto finish;
  }
  if (std::fabs(r.h) <= r.hmin * 1.00001 || ncf == r.mxcvfail) {
    r.kstep = ires == 3 ? -4 : -2;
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
    dsm = std::fabs(r.h) * dvnorm_(&n, acor, ewt) / r.ttab[r.nord - 1][1];
  }
  if (dsm > 1.0) goto error_test_failed;

  // The step succeeded.
  r.kstep = 0;
  iredo = 0;
  r.nst += 1;
  r.hu = r.h;
  r.nordu = r.nord;
  for (int j = 1; j <= r.ncol; ++j) {
    double* cj = col(j);
    const double lj = r.lvec[j - 1] * r.h;
    for (int i = 0; i < n; ++i) cj[i] += lj * acor[i];
  }
  r.nwait -= 1;
  if (r.nwait == 0) goto choose_step;
  // One step before the order choice acor goes to the spare column, so that choose_step can
  // difference two successive corrections.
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
  if (std::fabs(r.h) <= r.hmin * 1.00001 || r.kstep <= -7) {
    r.kstep = -1;
    goto finish;
  }
  iredo = 2;
  rhup = 0.0;
  goto ratio_same_and_lower;

choose_step:
  rhup = 0.0;
  if (r.ncol < r.ncolmax) {
    const double* cmax = col(r.ncolmax);
    for (int i = 0; i < n; ++i) s[i] = acor[i] - cmax[i];
    dup = std::fabs(r.h) * dvnorm_(&n, s, ewt) / r.ttab[r.nord - 1][2];
    rhup = 1.0 / (1.4 * std::pow(dup, 1.0 / (r.ncol + 1)) + 0.0000014);
  }

ratio_same_and_lower:
  // At order 1 (ncol 2) dsm 0.25 gives 1/(1.2*0.5), about 1.67. The weights 1.2, 1.3 and 1.4
  // favour keeping the order, and the small constants prevent division by zero.
  rhsm = 1.0 / (1.2 * std::pow(dsm, 1.0 / r.ncol) + 0.0000012);
  rhdn = 0.0;
  if (r.nord > 1) {
    ddn = dvnorm_(&n, col(r.ncol), ewt) / r.ttab[r.nord - 1][0];
    rhdn = 1.0 / (1.3 * std::pow(ddn, 1.0 / r.nord) + 0.0000013);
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
    const double scale = r.h * r.lvec[r.ncol - 1] / r.ncol;
    double* cnew = col(newq + 1);
    for (int i = 0; i < n; ++i) cnew[i] = acor[i] * scale;
  }
  goto new_order;

keep_or_lower:
  // A gain below 10 percent is not worth a rescale. After a failed error test kstep is negative,
  // so the step is retried whatever rh is.
  if (r.kstep == 0 && rh < 1.1) {
    r.nwait = 3;
    goto finish_scale_error;
  }
  if (r.kstep <= -2) rh = std::min(rh, 0.1);
  if (newq == r.nord) goto limit_to_hmin;

new_order:
  r.nord = newq;
  r.ncol = r.nord + 1;
  reset_coefficients(r);
  goto limit_to_hmin;

finish_success_rescaled:
  r.rhmax = 10.0;

finish_scale_error:
  {
    // Uses nordu, the order of the step just taken, because nord may already be the next one.
    const double scale = r.h / r.ttab[r.nordu - 1][1];
    for (int i = 0; i < n; ++i) acor[i] *= scale;
  }

finish:
  r.hprev = r.h;
  r.jstep = 1;
}
