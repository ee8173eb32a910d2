// Linear algebra of the Krylov step cores: the layout of each solver's work space
// in WMAT, the scaling of the weights for the Euclidean-norm solvers, the calls of
// the caller's preconditioner set-up, and the starting step of DLSODKR.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kernel/integrators/published/odepack/krylov_internal.h"

extern "C" {
Dlpk01Record dlpk01_;
Dls002Record dls002_;
}

namespace {

void scale(int n, double* v, double factor) {
  for (int i = 0; i < n; ++i) v[i] *= factor;
}

// Bookkeeping after a solve: counters, and IERSOL from the outcome (for dusol_
// only a recoverable psol failure retries).
void record_outcome(int iflag, int iterations, int npsl, bool plain_solve) {
  Dls001Record& r = dls001_;
  Dlpk01Record& pk = dlpk01_;
  pk.nnlin += 1;
  pk.nlinit += iterations;
  pk.npsolv += npsl;
  if (iflag == 0) return;
  pk.nlincf += 1;
  if (iflag < 0) {
    r.iersol = -1;
  } else if (plain_solve ? iflag == 3 : iflag >= 2) {
    r.iersol = 1;
  }
}

}  // namespace

extern "C" {

void dsolpk_(int* neq, double* y, double* savf, double* x, double* ewt, double* wm, int* iwm,
             odepack_rhs_t f, odepack_psol_t psol) {
  Dls001Record& r = dls001_;
  Dlpk01Record& pk = dlpk01_;
  r.iersol = 0;
  const int n = r.neqn;
  const std::ptrdiff_t nn = n, maxl = pk.maxl;
  double hl0 = r.h * r.l0mat;
  double delta = pk.krytol * pk.nlctol;
  double* wp = wm + (pk.locpwk - 1);
  int* iwp = iwm + (pk.locpiwk - 1);
  int iflag = 0, npsl = 0, iterations = 0;
  switch (r.icorr) {
    case 2: {
      // V | b (n+1) | Hessenberg (MAXL+1) x MAXL | rotations 2 MAXL | wk | dl
      double* b = wm + nn * maxl;
      double* hes = b + nn + 1;
      double* q = hes + (maxl + 1) * maxl;
      double* wk = q + 2 * maxl;
      double* dl = pk.maxl > pk.kmp ? wk + nn : wk;
      std::copy(x, x + n, b);
      const int maxlp1 = pk.maxl + 1;
      scale(n, ewt, pk.rsqrtneq);
      dspigmr_(neq, &r.tcur, y, savf, b, ewt, &n, &pk.maxl, &maxlp1, &pk.kmp, &delta, &hl0,
               &pk.precside, &pk.newtit, f, psol, &npsl, x, wm, hes, q, &iterations, wp, iwp, wk,
               dl, &iflag);
      scale(n, ewt, pk.sqrtneq);
      break;
    }
    case 3:
    case 4: {
      // r | p | q | z | wk
      double* rv = wm;
      std::copy(x, x + n, rv);
      auto solver = r.icorr == 3 ? dpcg_ : dpcgs_;
      solver(neq, &r.tcur, y, savf, rv, ewt, &n, &pk.maxl, &delta, &hl0, &pk.precside,
             &pk.newtit, f, psol, &npsl, x, wm + nn, wm + 2 * nn, wm + 3 * nn, &iterations, wp,
             iwp, wm + 4 * nn, &iflag);
      break;
    }
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
      std::copy(x, x + n, wm);
      dusol_(neq, &r.tcur, y, savf, wm, ewt, &n, &delta, &hl0, &pk.newtit, psol, &npsl, x, wp,
             iwp, wm + nn, &iflag);
      record_outcome(iflag, 0, npsl, true);
      return;
    default: {
      // V | b (n) | Hessenberg MAXL x MAXL | wk; pivots in IWMAT(1..MAXL)
      double* b = wm + nn * maxl;
      double* hes = b + nn;
      double* wk = hes + maxl * maxl;
      std::copy(x, x + n, b);
      scale(n, ewt, pk.rsqrtneq);
      dspiom_(neq, &r.tcur, y, savf, b, ewt, &n, &pk.maxl, &pk.kmp, &delta, &hl0, &pk.precside,
              &pk.newtit, f, psol, &npsl, x, wm, hes, iwm, &iterations, wp, iwp, wk, &iflag);
      scale(n, ewt, pk.sqrtneq);
      break;
    }
  }
  record_outcome(iflag, iterations, npsl, false);
}

void dpkset_(int* neq, double* y, double* ysv, double* ewt, double* ftem, double* savf,
             double* wm, int* iwm, odepack_rhs_t f, odepack_pkjac_t jac) {
  Dls001Record& r = dls001_;
  Dlpk01Record& pk = dlpk01_;
  r.iermat = 0;
  r.jaccur = 1;
  double hl0 = r.l0mat * r.h;
  int ier = 0;
  jac(f, neq, &r.tcur, y, ysv, ewt, savf, ftem, &hl0, wm + (pk.locpwk - 1), iwm + (pk.locpiwk - 1),
      &ier);
  r.njeval += 1;
  if (ier != 0) r.iermat = 1;
}

void dsetpk_(int* neq, double* y, double* ysv, double* ewt, double* ftem, double* savf,
             const int* jok, double* wm, int* iwm, odepack_rhs_t f, odepack_krjac_t jac) {
  Dls001Record& r = dls001_;
  Dlpk01Record& pk = dlpk01_;
  r.iermat = 0;
  r.jaccur = *jok == -1 ? 1 : 0;
  double hl0 = r.l0mat * r.h;
  int jreuse = *jok;
  int ier = 0;
  jac(f, neq, &r.tcur, y, ysv, ewt, savf, ftem, &hl0, &jreuse, wm + (pk.locpwk - 1),
      iwm + (pk.locpiwk - 1), &ier);
  r.njeval += 1;
  if (ier != 0) r.iermat = 1;
}

void dlhin_(int* neq, const int* n_arg, double* t0, double* y0, double* ydot0, odepack_rhs_t f,
            const double* tout, const double* uround, double* ewt, const int* itol,
            const double* atol, double* y, double* temp, double* h0, int* niter, int* ier) {
  const int n = *n_arg;
  *niter = 0;
  const double tdist = std::fabs(*tout - *t0);
  const double tround = *uround * std::max(std::fabs(*t0), std::fabs(*tout));
  if (tdist < 2.0 * tround) {
    *ier = -1;
    return;
  }
  // Bounds: well above roundoff in t, and small enough that no component moves by
  // more than a tenth of itself plus its absolute tolerance.
  const double hlb = 100.0 * tround;
  double hub = 0.1 * tdist;
  double atoli = atol[0];
  for (int i = 0; i < n; ++i) {
    if (*itol == 2 || *itol == 4) atoli = atol[i];
    const double delyi = 0.1 * std::fabs(y0[i]) + atoli;
    const double afi = std::fabs(ydot0[i]);
    if (afi * hub > delyi) hub = delyi / afi;
  }
  int iter = 0;
  double hg = std::sqrt(hlb * hub);
  double hnew = 0.0;
  if (hub < hlb) {
    *h0 = hg;
  } else {
    // Estimate of the second derivative along the step, refined at most four times.
    for (;;) {
      for (int i = 0; i < n; ++i) y[i] = y0[i] + hg * ydot0[i];
      double t1 = *t0 + hg;
      f(neq, &t1, y, temp);
      for (int i = 0; i < n; ++i) temp[i] = (temp[i] - ydot0[i]) / hg;
      const double yddnrm = dvnorm_(&n, temp, ewt);
      hnew = yddnrm * hub * hub > 2.0 ? std::sqrt(2.0 / yddnrm) : std::sqrt(hg * hub);
      iter += 1;
      if (iter >= 4) break;
      const double hrat = hnew / hg;
      if (hrat > 0.5 && hrat < 2.0) break;
      if (iter >= 2 && hnew > 2.0 * hg) {
        hnew = hg;
        break;
      }
      hg = hnew;
    }
    *h0 = std::min(hub, std::max(hlb, 0.5 * hnew));
  }
  *h0 = std::copysign(*h0, *tout - *t0);
  for (int i = 0; i < n; ++i) y[i] = y0[i];
  *niter = iter;
  *ier = 0;
}

}  // extern "C"
