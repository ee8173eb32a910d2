// The DASPK corrector with the direct linear solver: the modified Newton iteration on
// G(t, y, y') = 0 with the iteration matrix dG/dy + cj*dG/dy', formed by the caller's
// routine or by difference quotients, full or banded, factored by LINPACK.

#include <algorithm>
#include <cmath>

#include "kernel/integrators/published/daspk/daspk.h"
#include "kernel/integrators/published/daspk/daspk_internal.h"
#include "kernel/integrators/published/odepack/odepack_internal.h"

namespace {

// Four solves use at most three new residuals, since dnedd_ has already evaluated the first one.
constexpr int kMaxIterations = 4;    // Newton iterations per matrix
constexpr int kScaleCorrection = 1;  // scale corrections when cj moved off the matrix's
constexpr double kRateBound = 0.9;

// IWORK slots (1-based) read here.
constexpr int kML = 1, kMU = 2, kMatrixType = 4, kNre = 12, kNje = 13, kNni = 19,
              kMatrixLength = 22, kPivots = 30;

// Slots count from 1, so slot 1 is iwm[0].
int& iw(int* iwm, int slot) { return iwm[slot - 1]; }

}  // namespace

extern "C" {

// Expects in delta the residual at the predicted y and yprime, and in wm and iwm the factors left
// by dmatd_. Success returns without touching iernew, so the caller must set it to 0 first. On
// failure y and yprime keep the partial corrections.
void dnsd_(double* x, double* y, double* yprime, const int* neq, daspk_res_t res,
           daspk_psol_t, double* wt, double* rpar, int* ipar, double*, double* delta,
           double* e, double* wm, int* iwm, double* cj, double*, double*, double*,
           double* epcon, double* s, double* confac, double* tolnew, int* muldel, int* maxit,
           int* ires, int*, int* iernew) {
  const int n = *neq;
  int m = 0;
  // e sums the corrections from zero; dmatd_ may have left difference residuals in it.
  for (int i = 0; i < n; ++i) e[i] = 0.0;
  double delnrm = 0.0, oldnrm = 0.0;
  for (;;) {
    ++iw(iwm, kNni);
    if (*muldel == 1)
      for (int i = 0; i < n; ++i) delta[i] *= *confac;
    dslvd_(neq, delta, wm, iwm);
    for (int i = 0; i < n; ++i) {
      y[i] -= delta[i];
      e[i] -= delta[i];
      // yprime moves by cj times the change of y, the same coupling dmatd_ uses in its matrix.
      yprime[i] -= *cj * delta[i];
    }
    delnrm = ddwnrm_(neq, delta, wt, rpar, ipar);
    if (m == 0) {
      oldnrm = delnrm;
      // A first correction at rounding level counts as converged, as no rate can be estimated from
      // it.
      if (delnrm <= *tolnew) return;
    } else {
      // The mean reduction per iteration since the first. A fall from 1 to 0.25 at m = 2 gives
      // rate 0.5 and s = 1, so the remaining error is taken to be as large as the last correction.
      const double rate = std::pow(delnrm / oldnrm, 1.0 / m);
      if (rate > kRateBound) break;
      *s = rate / (1.0 - rate);
    }
    // In the first iteration s is the value carried in from earlier calls; after a reset to 100
    // the correction must be at most epcon / 100 to pass here.
    if (*s * delnrm <= *epcon) return;
    ++m;
    if (m >= *maxit) break;
    ++iw(iwm, kNre);
    res(x, y, yprime, cj, delta, ires, rpar, ipar);
    if (*ires < 0) break;
  }
  *iernew = *ires > -2 ? 1 : -1;
}

// Forms the iteration matrix in wm and factors it in place. delta must be the residual at the
// unperturbed y and yprime, the base of the difference quotients. A singular matrix shows in ier,
// a refused residual in ires; in the latter case wm is left unfactored.
void dmatd_(const int* neq, double* x, double* y, double* yprime, double* delta, double* cj,
            double* h, int* ier, double* ewt, double* e, double* wm, int* iwm,
            daspk_res_t res, int* ires, double* uround, daspk_jac_t jac, double* rpar,
            int* ipar) {
  const int n = *neq;
  int* ipvt = iwm + iw(iwm, kPivots) - 1;
  *ier = 0;
  const double squr = std::sqrt(*uround);
  auto increment = [&](int i) {
    // The 1 / ewt[i] term keeps the increment from vanishing where y[i] and yprime[i] are both
    // zero.
    double del = squr * std::max({std::fabs(y[i]), std::fabs(*h * yprime[i]), 1.0 / ewt[i]});
    del = std::copysign(del, *h * yprime[i]);
    // Adding and subtracting y[i] returns the change that y[i] really takes after rounding, so the
    // quotient divides by the step actually made.
    return (y[i] + del) - y[i];
  };
  const int mtype = iw(iwm, kMatrixType);
  const int ml = iw(iwm, kML), mu = iw(iwm, kMU);
  const int meband = 2 * ml + mu + 1;
  switch (mtype) {
    case 1:
    case 4: {
      const int lenpd = iw(iwm, kMatrixLength);
      std::fill(wm, wm + lenpd, 0.0);
      reinterpret_cast<daspk_matrix_jac_t>(jac)(x, y, yprime, wm, cj, rpar, ipar);
      if (mtype == 1) {
        dgefa_(wm, neq, neq, ipvt, ier);
      } else {
        dgbfa_(wm, &meband, neq, &ml, &mu, ipvt, ier);
      }
      return;
    }
    case 2: {
      *ires = 0;
      for (int i = 0; i < n; ++i) {
        const double del = increment(i);
        const double ysave = y[i], ypsave = yprime[i];
        ++iw(iwm, kNre);
        y[i] += del;
        yprime[i] += *cj * del;
        res(x, y, yprime, cj, e, ires, rpar, ipar);
        if (*ires < 0) {
          // y and yprime are the caller's arrays, so they are restored before leaving early too.
          y[i] = ysave;
          yprime[i] = ypsave;
          return;
        }
        double* column = wm + static_cast<long>(i) * n;
        for (int l = 0; l < n; ++l) column[l] = (e[l] - delta[l]) / del;
        y[i] = ysave;
        yprime[i] = ypsave;
      }
      dgefa_(wm, neq, neq, ipvt, ier);
      return;
    }
    case 5: {
      *ires = 0;
      const int mband = ml + mu + 1;
      const int lenpd = iw(iwm, kMatrixLength);
      // The saved values lie behind the matrix in wm, one slot per column of a group: n = 7 with
      // mband = 3 needs 7 / 3 + 1 = 3 slots.
      double* ysave = wm + lenpd;
      double* ypsave = ysave + (n / mband + 1);
      std::fill(wm, wm + lenpd, 0.0);
      const int ngroups = std::min(mband, n);
      for (int j = 1; j <= ngroups; ++j) {
        // Columns mband apart share no row of the band, so one residual serves them all. With ml =
        // mu = 1 and n = 7 the first group is columns 1, 4 and 7, touching rows 1-2, 3-5 and 6-7;
        // three residuals replace seven.
        for (int c = j, slot = 0; c <= n; c += mband, ++slot) {
          const int i = c - 1;
          ysave[slot] = y[i];
          ypsave[slot] = yprime[i];
          const double del = increment(i);
          y[i] += del;
          yprime[i] += *cj * del;
        }
        ++iw(iwm, kNre);
        res(x, y, yprime, cj, e, ires, rpar, ipar);
        if (*ires < 0) {
          for (int c = j, slot = 0; c <= n; c += mband, ++slot) {
            y[c - 1] = ysave[slot];
            yprime[c - 1] = ypsave[slot];
          }
          return;
        }
        for (int c = j, slot = 0; c <= n; c += mband, ++slot) {
          const int i = c - 1;
          y[i] = ysave[slot];
          yprime[i] = ypsave[slot];
          // increment reads y[i] and yprime[i], so both must be restored first for it to give the
          // same del as in the perturbation.
          const double del = increment(i);
          const int i1 = std::max(1, c - mu), i2 = std::min(n, c + ml);
          double* column = wm + static_cast<long>(i) * meband;
          // The diagonal lands at index ml + mu; the first ml entries of each column stay free for
          // the fill-in of LINPACK's pivoting.
          for (int r = i1; r <= i2; ++r) column[r - c + ml + mu] = (e[r - 1] - delta[r - 1]) / del;
        }
      }
      dgbfa_(wm, &meband, neq, &ml, &mu, ipvt, ier);
      return;
    }
    default:
      return;
  }
}

// Solves in place with the factors from dmatd_; the matrix type must still be the one they were
// formed with, as it selects band or full storage.
void dslvd_(const int* neq, double* delta, double* wm, int* iwm) {
  const int* ipvt = iwm + iw(iwm, kPivots) - 1;
  const int job = 0;
  const int mtype = iw(iwm, kMatrixType);
  if (mtype == 4 || mtype == 5) {
    const int ml = iw(iwm, kML), mu = iw(iwm, kMU);
    const int meband = 2 * ml + mu + 1;
    dgbsl_(wm, &meband, neq, &ml, &mu, ipvt, delta, &job);
  } else {
    dgesl_(wm, neq, neq, ipvt, delta, &job);
  }
}

// Runs one corrector step: predict, renew the matrix if needed, iterate. jcalc is -1 when a new
// matrix is due, 0 when it was formed in this call and 1 when it is older. iernls returns 0 for
// success, 1 for a recoverable failure and -1 for a fatal one.
void dnedd_(double* x, double* y, double* yprime, const int* neq, daspk_res_t res,
            daspk_jac_t jac, daspk_psol_t psol, double* h, double* wt, int* jstart, int* idid,
            double* rpar, int* ipar, double* phi, double* gamma, double* savr, double* delta,
            double* e, double* wm, int* iwm, double* cj, double* cjold, double* cjlast,
            double* s, double* uround, double* epli, double* sqrtn, double* rsqrtn,
            double* epcon, int* jcalc, int*, int* kp1, int* nonneg, int* ntype,
            int* iernls) {
  const int n = *neq;
  if (*ntype != 0) {
    *iernls = -1;
    *idid = -15;
    *jcalc = 1;
    return;
  }
  if (*jstart == 0) {
    *cjold = *cj;
    *jcalc = -1;
  }
  *iernls = 0;
  const double temp1 = *cj / *cjold;
  // The matrix is kept while cj stays within a factor of 0.6 or its reciprocal of the value it was
  // formed with.
  if (temp1 < 0.6 || temp1 > 1.6666666666666667) *jcalc = -1;
  // A changed cj makes the old convergence estimate useless; 100 demands a very small correction
  // or a newly measured rate.
  if (*cj != *cjlast) *s = 100.0;

  int ires = 0, ier = 0, iernew = 0;
  for (;;) {
    // Prediction.
    Jorvak::daspk::predict(n, *kp1, phi, gamma, y, yprime, e);
    double tolnew = 100.0 * *uround * ddwnrm_(neq, y, wt, rpar, ipar);
    ++iw(iwm, kNre);
    ires = 0;
    res(x, y, yprime, cj, delta, &ires, rpar, ipar);
    if (ires < 0) break;

    if (*jcalc == -1) {
      ++iw(iwm, kNje);
      *jcalc = 0;
      dmatd_(neq, x, y, yprime, delta, cj, h, &ier, wt, e, wm, iwm, res, &ires, uround, jac,
             rpar, ipar);
      *cjold = *cj;
      *s = 100.0;
      if (ires < 0 || ier != 0) break;
    }

    // Compensates for a matrix formed with another cj: a ratio of 1.5 scales corrections by 2 /
    // 2.5 = 0.8, and a new matrix gives 1.
    double confac = 2.0 / (1.0 + *cj / *cjold);
    int maxit = kMaxIterations, muldel = kScaleCorrection, idum = 0;
    iernew = 0;
    dnsd_(x, y, yprime, neq, res, psol, wt, rpar, ipar, savr, delta, e, wm, iwm, cj, sqrtn,
          rsqrtn, epli, epcon, s, &confac, &tolnew, &muldel, &maxit, &ires, &idum, &iernew);
    // An old matrix may be to blame, so the step is retried once from the prediction with a new
    // one. That pass sets jcalc to 0, which prevents a third.
    if (iernew > 0 && *jcalc != 0) {
      *jcalc = -1;
      continue;
    }
    if (iernew != 0) break;

    if (*nonneg != 0 && !Jorvak::daspk::project_nonnegative(neq, y, delta, e, wt, epcon, rpar, ipar))
      break;
    *jcalc = 1;
    return;
  }

  // Failure.
  if (ires <= -2) {
    *iernls = -1;
    *idid = -11;
  } else {
    *iernls = 1;
    // With neither flag set, the iteration or the sign projection failed and idid keeps the
    // caller's value.
    if (ires == -1) *idid = -10;
    if (ier != 0) *idid = -8;
  }
  *jcalc = 1;
}

}  // extern "C"
