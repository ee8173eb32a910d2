// The DASPK corrector with the preconditioned Krylov solver: Newton iterations whose
// corrections come from restarted GMRES on difference-quotient products, with the
// caller's preconditioner.

#include <algorithm>
#include <cmath>

#include "kernel/integrators/published/daspk/daspk.h"
#include "kernel/integrators/published/daspk/daspk_internal.h"

namespace {

// Passed by dnedk_ as maxit. dnsk_ gives up when its counter reaches this value, so one corrector
// attempt makes at most four linear solves and three fresh residual evaluations.
constexpr int kMaxIterations = 4;
constexpr int kScaleCorrection = 0;  // Krylov corrections are never rescaled
constexpr int kRestartResidual = 1;  // the restart residual is always formed
// Keeping the rate at or below 0.9 also bounds the factor rate/(1-rate) formed from it in dnsk_ to
// about 9.
constexpr double kRateBound = 0.9;

// Slots in the integer work array, counted from 1. They must stay equal to the driver's LNRE,
// LNJE, LNCFL and so on, since the driver stores the Krylov sizes and the two offsets there and
// reads the counters back for its warnings.
constexpr int kNre = 12, kNje = 13, kNcfl = 16, kNni = 19, kNli = 20, kNps = 21, kMaxl = 24,
              kKmp = 25, kNrmax = 26, kPrecReal = 29, kPrecInt = 30;

int& iw(int* iwm, int slot) { return iwm[slot - 1]; }

double dot(int n, const double* a, const double* b) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

double norm2(int n, const double* a) { return std::sqrt(dot(n, a, a)); }

}  // namespace

extern "C" {

// Modified Gram-Schmidt: makes vnew orthogonal to the last kmp basis vectors and stores the
// coefficients in column l of hes. vnew is left unnormalised and its length returned in snormw,
// because dspigm_ needs that length as the subdiagonal entry and for its residual estimate before
// it divides.
void dorth_(double* vnew, const double* v, double* hes, const int* n, const int* ll,
            const int* ldhes, const int* kmp, double* snormw) {
  const int nn = *n, l = *ll, ld = *ldhes;
  const double vnrm = norm2(nn, vnew);
  // With l = 5 and kmp = 3 this gives 3, so only vectors 3, 4 and 5 are used. Rows 1 and 2 of the
  // column are not written here and must already be zero.
  const int i0 = std::max(1, l - *kmp + 1);
  double* hcol = hes + static_cast<long>(l - 1) * ld;
  for (int i = i0; i <= l; ++i) {
    const double* vi = v + static_cast<long>(i - 1) * nn;
    hcol[i - 1] = dot(nn, vi, vnew);
    // vnew is reduced before the next product is taken, so each later coefficient sees the already
    // corrected vector.
    for (int r = 0; r < nn; ++r) vnew[r] -= hcol[i - 1] * vi[r];
  }
  *snormw = norm2(nn, vnew);
  // The sum differs from vnrm unless a thousandth of the new length is lost in rounding against
  // the old one. Only then is so little left of vnew that its direction cannot be relied on.
  if (vnrm + 0.001 * *snormw != vnrm) return;
  // Severe cancellation: orthogonalise once more.
  double sumdsq = 0.0;
  for (int i = i0; i <= l; ++i) {
    const double* vi = v + static_cast<long>(i - 1) * nn;
    const double tem = -dot(nn, vi, vnew);
    // A correction too small to matter against the stored coefficient is skipped and stays out of
    // sumdsq.
    if (hcol[i - 1] + 0.001 * tem == hcol[i - 1]) continue;
    // tem carries a minus sign, so subtracting it adds the second product to the coefficient.
    hcol[i - 1] -= tem;
    for (int r = 0; r < nn; ++r) vnew[r] += tem * vi[r];
    sumdsq += tem * tem;
  }
  // Without any correction the length is unchanged. Otherwise it follows from Pythagoras, with a
  // floor of zero against rounding below zero.
  if (sumdsq == 0.0) return;
  *snormw = std::sqrt(std::max(0.0, *snormw * *snormw - sumdsq));
}

// QR factorisation of an upper Hessenberg matrix by Givens rotations, held by columns. With ijob
// <= 1 all n columns are factored; otherwise columns 1 to n-1 and their rotations in q must be
// there from earlier calls and only column n is added. dspigm_ passes l for both n and ijob, so l
// = 1 starts the factorisation and each later l extends it by one column.
void daspk_dheqr_(double* a, const int* lda, const int* n, double* q, int* info,
                  const int* ijob) {
  const int ld = *lda, nn = *n;
  auto A = [a, ld](int i, int j) -> double& { return a[static_cast<long>(j - 1) * ld + i - 1]; };
  auto rotate_column = [&](int k) {
    // Applies the rotations 1..k-1 to column k.
    for (int j = 1; j < k; ++j) {
      const double c = q[2 * j - 2], s = q[2 * j - 1];
      const double t1 = A(j, k), t2 = A(j + 1, k);
      A(j, k) = c * t1 - s * t2;
      A(j + 1, k) = s * t1 + c * t2;
    }
  };
  // Builds the rotation that cancels the subdiagonal entry of column k. That entry keeps its old
  // value in the array, since daspk_dhels_ reads only the upper triangle.
  auto new_rotation = [&](int k) {
    const double t1 = A(k, k), t2 = A(k + 1, k);
    double c, s;
    if (t2 == 0.0) {
      c = 1.0;
      s = 0.0;
    } else if (std::fabs(t2) >= std::fabs(t1)) {
      // Dividing by the larger entry keeps the ratio within 1, so its square cannot overflow. For
      // t1 = 3 and t2 = 4: t = 0.75, s = -0.8, c = 0.6, and the new diagonal is 0.6*3 + 0.8*4 = 5.
      const double t = t1 / t2;
      s = -1.0 / std::sqrt(1.0 + t * t);
      c = -s * t;
    } else {
      const double t = t2 / t1;
      c = 1.0 / std::sqrt(1.0 + t * t);
      s = -c * t;
    }
    q[2 * k - 2] = c;
    q[2 * k - 1] = s;
    A(k, k) = c * t1 - s * t2;
    // A zero diagonal does not stop the factorisation; it is reported so that the caller avoids
    // the division in daspk_dhels_.
    if (A(k, k) == 0.0) *info = k;
  };
  *info = 0;
  if (*ijob <= 1) {
    for (int k = 1; k <= nn; ++k) {
      rotate_column(k);
      new_rotation(k);
    }
  } else {
    rotate_column(nn);
    new_rotation(nn);
  }
}

// Solves the least-squares problem from the factors of daspk_dheqr_: the rotations are applied to
// b in the order they were built, then the triangle is solved backwards. b needs n+1 entries,
// because the last rotation also touches b[n]. The diagonal is not tested for zero, so info must
// have been checked before.
void daspk_dhels_(const double* a, const int* lda, const int* n, const double* q, double* b) {
  const int ld = *lda, nn = *n;
  for (int k = 1; k <= nn; ++k) {
    const double c = q[2 * k - 2], s = q[2 * k - 1];
    const double t1 = b[k - 1], t2 = b[k];
    b[k - 1] = c * t1 - s * t2;
    b[k] = s * t1 + c * t2;
  }
  // Works by columns: once b[k-1] is known, its share is removed from the entries above it.
  for (int k = nn; k >= 1; --k) {
    const double* col = a + static_cast<long>(k - 1) * ld;
    b[k - 1] /= col[k - 1];
    const double t = -b[k - 1];
    for (int i = 0; i < k - 1; ++i) b[i] += t * col[i];
  }
}

// Approximates the scaled, preconditioned matrix times v by a difference with increment one, which
// is why nothing is divided by a step size. savr must hold the residual at the unperturbed y and
// yprime. z first keeps the copy of yprime and later receives the product.
void daspk_datv_(const int* neq, double* y, double* tn, double* yprime, double* savr,
                 double* v, double* wght, double* yptem, daspk_res_t res, int* ires,
                 daspk_psol_t psol, double* z, double* vtem, double* wp, int* iwp, double* cj,
                 double* eplin, int* ier, int* nre, int* npsl, double* rpar, int* ipar) {
  const int n = *neq;
  *ires = 0;
  *ier = 0;
  // The residual is evaluated on the caller's arrays, perturbed in place and restored
  // exactly from copies (yptem, z).
  for (int i = 0; i < n; ++i) {
    yptem[i] = y[i];
    z[i] = yprime[i];
    const double u = v[i] / wght[i];
    y[i] += u;
    // yprime moves by cj times the change in y, the same coupling dnsk_ uses when it applies a
    // correction.
    yprime[i] += *cj * u;
  }
  res(tn, y, yprime, cj, vtem, ires, rpar, ipar);
  // Restoring comes before the test of ires, so a failed residual call also leaves y and yprime as
  // they were.
  for (int i = 0; i < n; ++i) {
    y[i] = yptem[i];
    yprime[i] = z[i];
  }
  ++*nre;
  if (*ires < 0) return;
  for (int i = 0; i < n; ++i) z[i] = vtem[i] - savr[i];
  psol(neq, tn, y, yprime, savr, yptem, cj, wght, wp, iwp, z, eplin, ier, rpar, ipar);
  ++*npsl;
  if (*ier != 0) return;
  for (int i = 0; i < n; ++i) z[i] *= wght[i];
}

// One GMRES cycle for the correction z. iflag returns 0 for convergence, 1 for a reduced residual
// still above eplin after maxl vectors, 2 for no reduction or a singular Hessenberg matrix, 3 or
// -1 for a positive or negative ier from psol. A failing residual routine shows in ires instead,
// with iflag left at 0. On the failure exits z is zero, so the caller may add it regardless.
void dspigm_(const int* neq, double* tn, double* y, double* yprime, double* savr, double* r,
             double* wght, int* maxl, int* maxlp1, int* kmp, double* eplin, double* cj,
             daspk_res_t res, int* ires, int* nre, daspk_psol_t psol, int* npsl, double* z,
             double* v, double* hes, double* q, int* lgmr, double* wp, int* iwp, double* wk,
             double* dl, double* rhok, int* iflag, int* irst, int* nrsts, double* rpar,
             int* ipar) {
  const int n = *neq, ml = *maxl, ld = *maxlp1;
  auto vcol = [v, n](int i) { return v + static_cast<long>(i - 1) * n; };
  *iflag = 0;
  *lgmr = 0;
  *npsl = 0;
  *nre = 0;
  for (int i = 0; i < n; ++i) z[i] = 0.0;
  int ier = 0;
  double* v1 = vcol(1);
  // Only the first cycle gets a raw residual. On a restart r is the vector dl of the previous
  // cycle, which is already preconditioned and scaled; doing it again would change the problem.
  if (*nrsts == 0) {
    psol(neq, tn, y, yprime, savr, wk, cj, wght, wp, iwp, r, eplin, &ier, rpar, ipar);
    *npsl = 1;
    if (ier != 0) {
      *iflag = ier > 0 ? 3 : -1;
      return;
    }
    for (int i = 0; i < n; ++i) v1[i] = r[i] * wght[i];
  } else {
    for (int i = 0; i < n; ++i) v1[i] = r[i];
  }
  const double rnrm = norm2(n, v1);
  // The starting residual already meets the tolerance, so the zero correction is the answer.
  if (rnrm <= *eplin) {
    *rhok = rnrm;
    return;
  }
  for (int i = 0; i < n; ++i) v1[i] /= rnrm;
  // dorth_ writes only rows inside its window, while the rotations read the column from row 1, so
  // the rows above must be zero.
  std::fill(hes, hes + static_cast<long>(ld) * ml, 0.0);
  double prod = 1.0, rho = rnrm, snormw = 0.0;
  int l = 0;
  bool converged = false;
  for (l = 1; l <= ml; ++l) {
    *lgmr = l;
    double* vl1 = vcol(l + 1);
    daspk_datv_(neq, y, tn, yprime, savr, vcol(l), wght, z, res, ires, psol, vl1, wk, wp, iwp,
                cj, eplin, &ier, nre, npsl, rpar, ipar);
    if (*ires < 0 || ier != 0) {
      if (ier != 0) *iflag = ier > 0 ? 3 : -1;
      for (int i = 0; i < n; ++i) z[i] = 0.0;
      return;
    }
    dorth_(vl1, v, hes, neq, &l, maxlp1, kmp, &snormw);
    // The subdiagonal entry has to be in place before the factorisation, which builds its new
    // rotation from it.
    hes[static_cast<long>(l - 1) * ld + l] = snormw;
    int info = 0;
    daspk_dheqr_(hes, maxlp1, &l, q, &info, &l);
    if (info == l) {
      // Singular Hessenberg matrix: no correction from this cycle.
      *iflag = 2;
      for (int i = 0; i < n; ++i) z[i] = 0.0;
      return;
    }
    // With an orthogonal basis the residual norm is the starting norm times the product of the
    // sines. For rnrm = 2 and sines -0.8 and 0.5 the estimate goes from 1.6 to 0.8.
    prod *= q[2 * l - 1];
    rho = std::fabs(prod * rnrm);
    // Once vectors outside the window are skipped the basis is no longer orthogonal, and the
    // product must be multiplied by the length of the combination dl. The first time dl is built
    // from the earlier vectors; after that each iteration adds one term.
    if (l > *kmp && *kmp < ml) {
      if (l == *kmp + 1) {
        for (int i = 0; i < n; ++i) dl[i] = v1[i];
        for (int i = 1; i <= *kmp; ++i) {
          const double c = q[2 * i - 2], s = q[2 * i - 1];
          const double* vi1 = vcol(i + 1);
          for (int r2 = 0; r2 < n; ++r2) dl[r2] = s * dl[r2] + c * vi1[r2];
        }
      }
      const double c = q[2 * l - 2], s = q[2 * l - 1];
      // vl1 is not normalised yet, hence the division by snormw.
      for (int r2 = 0; r2 < n; ++r2) dl[r2] = s * dl[r2] + (c / snormw) * vl1[r2];
      rho *= norm2(n, dl);
    }
    if (rho <= *eplin) {
      converged = true;
      break;
    }
    // Leaves before the normalisation, so l stays at maxl and the last vector keeps its length for
    // the restart residual below.
    if (l == ml) break;
    for (int i = 0; i < n; ++i) vl1[i] /= snormw;
  }
  if (!converged) {
    if (l > ml) l = ml;
    // Written as a negation so that a NaN estimate is also treated as no progress.
    if (!(rho < rnrm)) {
      *iflag = 2;
      for (int i = 0; i < n; ++i) z[i] = 0.0;
      return;
    }
    *iflag = 1;
    if (*irst == 1) {
      if (*kmp == ml) {
        // The residual estimate was not carried along: form it over all MAXL vectors.
        for (int i = 0; i < n; ++i) dl[i] = v1[i];
        for (int i = 1; i < ml; ++i) {
          const double c = q[2 * i - 2], s = q[2 * i - 1];
          const double* vi1 = vcol(i + 1);
          for (int r2 = 0; r2 < n; ++r2) dl[r2] = s * dl[r2] + c * vi1[r2];
        }
        // The last vector is still unnormalised (length snormw).
        const double c = q[2 * ml - 2], s = q[2 * ml - 1];
        const double* vl1 = vcol(ml + 1);
        for (int r2 = 0; r2 < n; ++r2) dl[r2] = s * dl[r2] + (c / snormw) * vl1[r2];
      }
      // Turns the combination into the real residual vector, which dslvk_ feeds to the next cycle
      // as r.
      const double scale = rnrm * prod;
      for (int i = 0; i < n; ++i) dl[i] *= scale;
    }
  }
  // Solution of the least-squares problem and the correction of this cycle.
  const int ll = l;
  // The small right-hand side reuses r. In the layout of dslvk_ r is also basis column maxl+1, so
  // dl must be finished before this point.
  double* g = r;
  for (int i = 0; i <= ll; ++i) g[i] = 0.0;
  g[0] = rnrm;
  daspk_dhels_(hes, maxlp1, &ll, q, g);
  for (int i = 0; i < n; ++i) z[i] = 0.0;
  for (int i = 1; i <= ll; ++i) {
    const double* vi = vcol(i);
    for (int r2 = 0; r2 < n; ++r2) z[r2] += g[i - 1] * vi[r2];
  }
  // The basis lives in scaled variables; dividing by the weights returns the correction to the
  // units of y.
  for (int i = 0; i < n; ++i) z[i] /= wght[i];
  *rhok = rho;
}

// Solves the linear system in place: x enters as the right-hand side and leaves as the sum of the
// corrections of all cycles. iersl becomes 1 for a recoverable failure and -1 when psol returned a
// negative code; a residual failure is left in ires.
void dslvk_(const int* neq, double* y, double* tn, double* yprime, double* savr, double* x,
            double* ewt, double* wm, int* iwm, daspk_res_t res, int* ires, daspk_psol_t psol,
            int* iersl, double* cj, double* eplin, double* sqrtn, double* rsqrtn,
            double* rhok, double* rpar, int* ipar) {
  const int n = *neq;
  int maxl = iw(iwm, kMaxl), kmp = iw(iwm, kKmp);
  const int nrmax = iw(iwm, kNrmax);
  int maxlp1 = maxl + 1;
  // Partition of the matrix area.
  double* v = wm;
  // r begins where basis column maxl+1 would, so the last product of a full cycle overwrites it.
  // By then the residual has been copied into the first column.
  double* r = v + static_cast<long>(n) * maxl;
  // The extra element gives r room for maxl+1 least-squares entries even when maxl equals n.
  double* hes = r + n + 1;
  double* q = hes + static_cast<long>(maxl + 1) * maxl;
  double* wk = q + 2 * maxl;
  // dl needs its own space only with a truncated basis, where it is updated between products that
  // use wk. Otherwise it is formed after the last product and can share wk. The driver's length
  // formula counts the same way.
  double* dl = kmp < maxl ? wk + n : wk;
  double* z = dl + n;
  double* wp = wm + iw(iwm, kPrecReal) - 1;
  int* iwp = iwm + iw(iwm, kPrecInt) - 1;

  *ires = 0;
  *iersl = 0;
  // With the weights divided by the square root of n, the plain 2-norms in dspigm_ become
  // root-mean-square norms. The multiplication at the end undoes this, and every path through the
  // loop reaches it.
  for (int i = 0; i < n; ++i) ewt[i] *= *rsqrtn;
  for (int i = 0; i < n; ++i) {
    r[i] = x[i];
    x[i] = 0.0;
  }
  int nrsts = 0, iflag = 0, irst = kRestartResidual;
  for (;;) {
    int lgmr = 0, npsl = 0, nre = 0;
    dspigm_(neq, tn, y, yprime, savr, r, ewt, &maxl, &maxlp1, &kmp, eplin, cj, res, ires, &nre,
            psol, &npsl, z, v, hes, q, &lgmr, wp, iwp, wk, dl, rhok, &iflag, &irst, &nrsts, rpar,
            ipar);
    iw(iwm, kNli) += lgmr;
    iw(iwm, kNps) += npsl;
    iw(iwm, kNre) += nre;
    for (int i = 0; i < n; ++i) x[i] += z[i];
    // A restart needs a residual that went down. With nrmax = 5 up to six cycles run.
    if (iflag == 1 && nrsts < nrmax && *ires == 0) {
      ++nrsts;
      for (int i = 0; i < n; ++i) r[i] = dl[i];
      continue;
    }
    break;
  }
  if (*ires < 0) {
    ++iw(iwm, kNcfl);
  } else if (iflag != 0) {
    ++iw(iwm, kNcfl);
    *iersl = iflag > 0 ? 1 : -1;
  }
  for (int i = 0; i < n; ++i) ewt[i] *= *sqrtn;
}

// Newton iteration from the predicted values. delta must enter as the residual at y and yprime; e
// collects the total correction. The converged exits do not touch iernew, so the caller has to set
// it to 0 first; after a failure it is 1 if a retry may help and -1 if not.
void dnsk_(double* x, double* y, double* yprime, const int* neq, daspk_res_t res,
           daspk_psol_t psol, double* wt, double* rpar, int* ipar, double* savr,
           double* delta, double* e, double* wm, int* iwm, double* cj, double* sqrtn,
           double* rsqrtn, double* eplin, double* epcon, double* s, double* confac,
           double* tolnew, int* muldel, int* maxit, int* ires, int* iersl, int* iernew) {
  const int n = *neq;
  int m = 0;
  for (int i = 0; i < n; ++i) e[i] = 0.0;
  double oldnrm = 0.0;
  for (;;) {
    ++iw(iwm, kNni);
    if (*muldel == 1)
      for (int i = 0; i < n; ++i) delta[i] *= *confac;
    // dslvk_ overwrites delta with the solution, while its difference products need the residual
    // at the current point.
    for (int i = 0; i < n; ++i) savr[i] = delta[i];
    double rhok = 0.0;
    dslvk_(neq, y, x, yprime, savr, delta, wt, wm, iwm, res, ires, psol, iersl, cj, eplin,
           sqrtn, rsqrtn, &rhok, rpar, ipar);
    if (*ires != 0 || *iersl != 0) break;
    for (int i = 0; i < n; ++i) {
      y[i] -= delta[i];
      e[i] -= delta[i];
      yprime[i] -= *cj * delta[i];
    }
    const double delnrm = ddwnrm_(neq, delta, wt, rpar, ipar);
    if (m == 0) {
      oldnrm = delnrm;
      if (delnrm <= *tolnew) return;
    } else {
      // oldnrm stays the norm of the first correction, so the m-th root gives the mean reduction
      // per iteration. At m = 2 a ratio of 0.04 gives a rate of 0.2 and s = 0.25.
      const double rate = std::pow(delnrm / oldnrm, 1.0 / m);
      if (rate > kRateBound) break;
      *s = rate / (1.0 - rate);
    }
    // In the first iteration s still comes from an earlier solve, or is 100 after a reset, which
    // then demands a correction of at most a hundredth of epcon.
    if (*s * delnrm <= *epcon) return;
    ++m;
    if (m >= *maxit) break;
    ++iw(iwm, kNre);
    res(x, y, yprime, cj, delta, ires, rpar, ipar);
    if (*ires < 0) break;
  }
  *iernew = (*ires > -2 && *iersl >= 0) ? 1 : -1;
}

// Corrector for one step: predict, evaluate the residual, set up the preconditioner if jcalc is
// -1, then iterate with dnsk_. jcalc is 0 when no setup is pending in this attempt and 1 when
// older data are being reused. iernls returns 0 for success, 1 for a failure worth retrying and -1
// for a fatal one.
void dnedk_(double* x, double* y, double* yprime, const int* neq, daspk_res_t res,
            daspk_jac_t jac, daspk_psol_t psol, double* h, double* wt, int* jstart, int* idid,
            double* rpar, int* ipar, double* phi, double* gamma, double* savr, double* delta,
            double* e, double* wm, int* iwm, double* cj, double* cjold, double* cjlast,
            double* s, double*, double* epli, double* sqrtn, double* rsqrtn, double* epcon,
            int* jcalc, int* jflg, int* kp1, int* nonneg, int* ntype, int* iernls) {
  const int n = *neq;
  if (*ntype != 1) {
    *iernls = -1;
    *idid = -15;
    *jcalc = 1;
    return;
  }
  if (*jstart == 0) {
    *cjold = *cj;
    *jcalc = -1;
    *s = 100.0;
  }
  *iernls = 0;
  // This comes after the first-step case on purpose: with jflg at 0 the setup routine is not
  // called at all, not even at the start, and the retry below is ruled out too.
  if (*jflg == 0) {
    *jcalc = 0;
  } else {
    const double temp1 = *cj / *cjold;
    // Old preconditioner data serve while cj stays within a factor of 5/3. For cj = 2 and cjold =
    // 4 the ratio 0.5 forces a new setup.
    if (temp1 < 0.6 || temp1 > 1.6666666666666667) *jcalc = -1;
    if (*cj != *cjlast) *s = 100.0;
  }
  double* wp = wm + iw(iwm, kPrecReal) - 1;
  int* iwp = iwm + iw(iwm, kPrecInt) - 1;

  int ires = 0, ierpj = 0, iersl = 0, iernew = 0;
  for (;;) {
    ires = 0;
    ierpj = 0;
    iersl = 0;
    iernew = 0;
    // Repeated on each pass, since a failed iteration has already moved y, yprime and e. There are
    // at most two passes, because the second one runs with jcalc at 0.
    Jorvak::daspk::predict(n, *kp1, phi, gamma, y, yprime, e);
    // The linear tolerance is a fraction of the Newton tolerance; the driver's defaults give 0.05
    // * 0.33 = 0.0165. The same value lets a first correction pass at once.
    double eplin = *epli * *epcon;
    double tolnew = eplin;
    ++iw(iwm, kNre);
    res(x, y, yprime, cj, delta, &ires, rpar, ipar);
    if (ires < 0) break;

    if (*jcalc == -1) {
      ++iw(iwm, kNje);
      *jcalc = 0;
      // The jac argument carries a setup routine with a different parameter list here, so the
      // caller must have passed a function of exactly that type. It runs before dnsk_, while delta
      // still holds the residual.
      reinterpret_cast<daspk_precond_setup_t>(jac)(res, &ires, neq, x, y, yprime, wt, delta, e, h,
                                                   cj, wp, iwp, &ierpj, rpar, ipar);
      *cjold = *cj;
      *s = 100.0;
      if (ires < 0 || ierpj != 0) break;
    }

    double confac = 1.0;
    int maxit = kMaxIterations, muldel = kScaleCorrection;
    dnsk_(x, y, yprime, neq, res, psol, wt, rpar, ipar, savr, delta, e, wm, iwm, cj, sqrtn,
          rsqrtn, &eplin, epcon, s, &confac, &tolnew, &muldel, &maxit, &ires, &iersl, &iernew);
    // A recoverable failure with old data is tried once more with a fresh preconditioner before it
    // is reported.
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

  // ires of -2 or less and a negative iersl are final; everything else, including a failed
  // non-negativity projection, is reported as recoverable. idid records the cause where there is a
  // specific one.
  if (ires <= -2) {
    *iernls = -1;
    *idid = -11;
  } else if (iersl < 0) {
    *iernls = -1;
  } else {
    *iernls = 1;
    if (ires == -1) *idid = -10;
    if (ierpj != 0) *idid = -5;
    if (iersl > 0) *idid = -14;
  }
  if (iersl < 0) *idid = -13;
  *jcalc = 1;
}

}  // extern "C"
