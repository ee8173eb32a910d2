// Krylov solvers of the Newton systems (I - hl0*J) x = b of DLSODPK and DLSODKR:
// incomplete orthogonalisation, GMRES, conjugate gradients (plain and with
// weighted inner products) and a bare preconditioner solve, with their building
// blocks. The matrix is never formed: its products with a vector are forward
// differences of f. Every vector and matrix is the caller's; nothing is allocated.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kernel/integrators/published/odepack/krylov_internal.h"

namespace {

// Euclidean norm kept as scale*sqrt(ssq), with scale the largest magnitude so far, so that
// squaring neither overflows nor underflows. For (3, 4) scale goes from 3 to 4 and ssq from 1 to 1
// + (3/4)^2 = 1.5625, giving 4*1.25 = 5. A zero or empty vector gives 0.
double nrm2(int n, const double* x) {
  double scale = 0.0, ssq = 1.0;
  for (int i = 0; i < n; ++i) {
    if (x[i] == 0.0) continue;
    const double a = std::fabs(x[i]);
    if (scale < a) {
      ssq = 1.0 + ssq * (scale / a) * (scale / a);
      scale = a;
    } else {
      ssq += (a / scale) * (a / scale);
    }
  }
  return scale * std::sqrt(ssq);
}

double dot(int n, const double* x, const double* y) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += x[i] * y[i];
  return s;
}

void axpy(int n, double a, const double* x, double* y) {
  for (int i = 0; i < n; ++i) y[i] += a * x[i];
}

void scal(int n, double a, double* x) {
  for (int i = 0; i < n; ++i) x[i] *= a;
}

void copy(int n, const double* x, double* y) {
  for (int i = 0; i < n; ++i) y[i] = x[i];
}

// Outcome of a preconditioner failure: 3 recoverable, -1 fatal.
int psol_failure(int ier) { return ier < 0 ? -1 : 3; }

// Outcome of an unconverged iteration (residual rho, initial residual bnrm).
int unconverged(double rho, double bnrm, int mnewt) {
  // 1 means the iterate is still usable, 2 that it is not. A residual above 1 passes just in the
  // first Newton iteration, and then if it does not exceed the initial one. A NaN residual fails
  // both tests and gives 2.
  if (rho <= 1.0) return 1;
  if (rho <= bnrm && mnewt == 0) return 1;
  return 2;
}

// Early return of a solver whose right-hand side is already small (or NaN): the
// first Newton iteration takes b itself, later ones no correction.
void small_rhs(int n, const double* b, int mnewt, double* x) {
  for (int i = 0; i < n; ++i) x[i] = mnewt > 0 ? 0.0 : b[i];
}

// Givens rotation k (1-based) applied to the pair (a[0], a[1]).
void rotate(const double* q, int k, double* a) {
  // Rotation k is stored as the pair (c, s) at q[2k-2] and q[2k-1], so q needs two entries per
  // column.
  const double c = q[2 * k - 2], s = q[2 * k - 1];
  const double t1 = a[0], t2 = a[1];
  a[0] = c * t1 - s * t2;
  a[1] = s * t1 + c * t2;
}

// Computes rotation k for column k of a (leading dimension lda, 1-based) and
// applies it; returns false when the new diagonal is zero.
bool new_rotation(double* a, std::ptrdiff_t lda, double* q, int k) {
  // akk[1] is the subdiagonal entry, which must be in place before the call.
  double* akk = a + (k - 1) * lda + (k - 1);
  const double t1 = akk[0], t2 = akk[1];
  double c, s;
  if (t2 == 0.0) {
    c = 1.0;
    s = 0.0;
  } else if (std::fabs(t2) >= std::fabs(t1)) {
    // Dividing by the larger entry keeps t within 1 in magnitude, so its square cannot overflow.
    // For t1 = 3 and t2 = 4, t is 0.75, s is -0.8 and c is 0.6; the diagonal becomes 0.6*3 + 0.8*4
    // = 5 and the entry below it cancels.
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
  // The annihilated subdiagonal entry keeps its old value in storage; back_substitute reads just
  // the upper triangle.
  akk[0] = c * t1 - s * t2;
  return akk[0] != 0.0;
}

// Back substitution with the upper triangle of a (order m).
void back_substitute(const double* a, std::ptrdiff_t lda, int m, double* b) {
  for (int k = m; k >= 1; --k) {
    const double* ck = a + (k - 1) * lda;
    // The diagonal must be non-zero; the factorisations report a zero one through info. Once b(k)
    // is known, its multiple of column k is removed from the entries above.
    b[k - 1] /= ck[k - 1];
    const double t = -b[k - 1];
    axpy(k - 1, t, ck, b);
  }
}

// One elimination step k of the Hessenberg LU on columns k..last (1-based);
// returns false for a zero pivot (the step is then skipped).
bool eliminate(double* a, std::ptrdiff_t lda, int m, int* ipvt, int k, int first_col, int last_col) {
  auto A = [a, lda](int i, int j) -> double& { return a[(j - 1) * lda + (i - 1)]; };
  // In a Hessenberg matrix column k has a single entry below the diagonal, so the pivot search
  // compares two rows.
  const int l = std::fabs(A(k + 1, k)) > std::fabs(A(k, k)) ? k + 1 : k;
  ipvt[k - 1] = l;
  if (A(l, k) == 0.0) return false;
  if (l != k) std::swap(A(l, k), A(k, k));
  // Multipliers are stored with their sign reversed, which is why the updates here and in dhesl_
  // add instead of subtract.
  const double t = -1.0 / A(k, k);
  for (int i = k + 1; i <= m; ++i) A(i, k) *= t;
  for (int j = first_col; j <= last_col; ++j) {
    const double tj = A(l, j);
    if (l != k) {
      A(l, j) = A(k, j);
      A(k, j) = tj;
    }
    for (int i = k + 1; i <= m; ++i) A(i, j) += tj * A(i, k);
  }
  return true;
}

// Solution x = (sum of coef(i) V(:,i)) / w, then the right preconditioner; returns
// the outcome (iflag unchanged on success).
int assemble_solution(int* neq, double* tn, double* y, double* savf, const double* coef,
                      const double* wght, int n, int nbasis, const double* v, double* hl0,
                      int jpre, odepack_psol_t psol, int* npsl, double* x, double* wp,
                      int* iwp, double* wk, int iflag) {
  for (int i = 0; i < n; ++i) x[i] = 0.0;
  for (int i = 0; i < nbasis; ++i) axpy(n, coef[i], v + static_cast<std::ptrdiff_t>(i) * n, x);
  // The basis lives in the space scaled by wght, so dividing returns to the units of y. This must
  // come before the right preconditioner, which works in place on the unscaled x.
  for (int i = 0; i < n; ++i) x[i] /= wght[i];
  if (jpre >= 2) {
    int ier = 0, lr = 2;
    psol(neq, tn, y, savf, wk, hl0, wp, iwp, x, &lr, &ier);
    *npsl += 1;
    // A failure replaces the outcome of the iteration; on success an iflag of 1 from an
    // unconverged but usable solve is passed through.
    if (ier != 0) return psol_failure(ier);
  }
  return iflag;
}

// First basis vector of SPIOM and GMRES: V(:,1) = D P_left^-1 b normalised, delta
// scaled with the left preconditioner. Returns false (iflag set, x set where due)
// when the solver is done before iterating.
bool start_basis(int* neq, double* tn, double* y, double* savf, double* b, const double* wght,
                 int n, double* delta, double* hl0, int jpre, int mnewt, odepack_psol_t psol,
                 int* npsl, double* x, double* v, double* wp, int* iwp, double* wk,
                 double* bnrm_out, int* iflag) {
  for (int i = 0; i < n; ++i) v[i] = b[i] * wght[i];
  const double bnrm0 = nrm2(n, v);
  double bnrm = bnrm0;
  // Written as a negated comparison so that a NaN norm also ends here instead of entering the
  // iteration.
  if (!(bnrm0 > *delta)) {
    small_rhs(n, b, mnewt, x);
    return false;
  }
  if (jpre == 1 || jpre == 3) {
    int ier = 0, lr = 1;
    // Works in place: from here on b holds the preconditioned right-hand side, and the caller's
    // original is gone.
    psol(neq, tn, y, savf, wk, hl0, wp, iwp, b, &lr, &ier);
    *npsl = 1;
    if (ier != 0) {
      *iflag = psol_failure(ier);
      return false;
    }
    for (int i = 0; i < n; ++i) v[i] = b[i] * wght[i];
    // delta follows the change of norm, so the relative reduction asked for stays the same: norms
    // of 2 before and 0.5 after turn a delta of 0.1 into 0.025. The caller's delta is modified.
    bnrm = nrm2(n, v);
    *delta = *delta * (bnrm / bnrm0);
  }
  scal(n, 1.0 / bnrm, v);
  *bnrm_out = bnrm;
  return true;
}

// Conjugate gradients; weighted selects the inner products with w^2.
void pcg(bool weighted, int* neq, double* tn, double* y, double* savf, double* r,
         double* wght, int n, int maxl, double delta, double* hl0, int jpre, int mnewt,
         odepack_rhs_t f, odepack_psol_t psol, int* npsl, double* x, double* p, double* q,
         double* z, int* lpcg, double* wp, int* iwp, double* wk, int* iflag) {
  auto inner = [weighted, wght, n](const double* a, const double* b) {
    if (!weighted) return dot(n, a, b);
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += wght[i] * wght[i] * a[i] * b[i];
    return s;
  };
  *iflag = 0;
  *npsl = 0;
  *lpcg = 0;
  // Starting from zero makes the incoming r both the right-hand side and the initial residual. r
  // is then overwritten with the current residual.
  for (int i = 0; i < n; ++i) x[i] = 0.0;
  const double bnrm = dvnorm_(&n, r, wght);
  if (!(bnrm > delta)) {
    if (mnewt <= 0) copy(n, r, x);
    return;
  }
  double ztrp = 0.0, rnrm = 0.0;
  for (;;) {
    *lpcg += 1;
    copy(n, r, z);
    if (jpre != 0) {
      int ier = 0, lr = 3;
      psol(neq, tn, y, savf, wk, hl0, wp, iwp, z, &lr, &ier);
      *npsl += 1;
      if (ier != 0) {
        *iflag = psol_failure(ier);
        return;
      }
    }
    const double ztr = inner(z, r);
    if (*lpcg == 1) {
      copy(n, z, p);
    } else {
      // ztrp divides in beta, and ptw below divides in alpha. A zero in either stops the iteration
      // with outcome 4, leaving in x what has been accumulated so far.
      if (ztrp == 0.0) {
        *iflag = 4;
        return;
      }
      const double beta = ztr / ztrp;
      for (int i = 0; i < n; ++i) p[i] = beta * p[i] + z[i];
    }
    // q receives the matrix applied to p. wk serves as scratch for the f evaluation, so nothing
    // may be kept in it across iterations.
    datp_(neq, y, savf, p, wght, hl0, wk, f, q);
    const double ptw = inner(p, q);
    if (ptw == 0.0) {
      *iflag = 4;
      return;
    }
    const double alpha = ztr / ptw;
    axpy(n, alpha, p, x);
    // The residual is updated by recurrence rather than recomputed from x, which saves a further
    // evaluation of f.
    axpy(n, -alpha, q, r);
    rnrm = dvnorm_(&n, r, wght);
    if (rnrm <= delta) return;
    if (*lpcg >= maxl) break;
    ztrp = ztr;
  }
  *iflag = unconverged(rnrm, bnrm, mnewt);
}

}  // namespace

extern "C" {

// Sets z to the scaled and preconditioned Newton matrix times v, at the cost of one f evaluation.
// v is expected to have unit Euclidean norm, savf must be f at the unperturbed y, and y is changed
// temporarily. z first holds the saved y and later the result, so it must not overlap v or y.
void jorvak_datv_(int* neq, double* y, double* savf, double* v, double* wght, double* ftem,
                  odepack_rhs_t f, odepack_psol_t psol, double* z, double* vtem, double* wp,
                  int* iwp, double* hl0, const int* jpre, int* ier, int* npsl) {
  Dls001Record& r = dls001_;
  const int n = r.neqn;
  for (int i = 0; i < n; ++i) vtem[i] = v[i] / wght[i];
  *ier = 0;
  double fac = *hl0;
  if (*jpre >= 2) {
    int lr = 2;
    psol(neq, &r.tcur, y, savf, ftem, hl0, wp, iwp, vtem, &lr, ier);
    *npsl += 1;
    if (*ier != 0) return;
    for (int i = 0; i < n; ++i) z[i] = vtem[i] * wght[i];
    // The right preconditioner changes the length of the vector, so the perturbation is brought
    // back to unit weighted length. The difference of f is then too small by the factor tempn,
    // which fac restores: with hl0 0.1 and tempn 4, y moves by vtem/4 and the difference is
    // multiplied by 0.4.
    const double tempn = nrm2(n, z);
    copy(n, y, z);
    const double rtempn = 1.0 / tempn;
    for (int i = 0; i < n; ++i) y[i] = vtem[i] * rtempn + z[i];
    fac = *hl0 * tempn;
  } else {
    copy(n, y, z);
    // Without a right preconditioner vtem is v/wght with v of unit norm, so the increment already
    // has the right size.
    for (int i = 0; i < n; ++i) y[i] = z[i] + vtem[i];
  }
  f(neq, &r.tcur, y, ftem);
  r.nfeval += 1;
  // y must be restored before z is overwritten, and also before the left preconditioner sees it.
  copy(n, z, y);
  for (int i = 0; i < n; ++i) z[i] = vtem[i] - fac * (ftem[i] - savf[i]);
  if (*jpre == 1 || *jpre == 3) {
    int lr = 1;
    psol(neq, &r.tcur, y, savf, ftem, hl0, wp, iwp, z, &lr, ier);
    *npsl += 1;
    if (*ier != 0) return;
  }
  for (int i = 0; i < n; ++i) z[i] *= wght[i];
}

// Product for the conjugate gradient solvers: w = (I - hl0*J) p without scaling or
// preconditioning. w first keeps the saved y. p must be non-zero because its norm is inverted.
void datp_(int* neq, double* y, double* savf, double* p, double* wght, double* hl0, double* wk,
           odepack_rhs_t f, double* w) {
  Dls001Record& r = dls001_;
  const int n = r.neqn;
  const double pnrm = dvnorm_(&n, p, wght);
  const double rpnrm = 1.0 / pnrm;
  copy(n, y, w);
  for (int i = 0; i < n; ++i) y[i] = p[i] * rpnrm + w[i];
  f(neq, &r.tcur, y, wk);
  r.nfeval += 1;
  copy(n, w, y);
  // y was moved by p/pnrm, so the difference of f is multiplied by pnrm again to give the product
  // with the full p.
  const double fac = pnrm * *hl0;
  for (int i = 0; i < n; ++i) w[i] = p[i] - fac * (wk[i] - savf[i]);
}

// Orthogonalises vnew against the last kmp basis vectors, stores the coefficients in column ll of
// hes and returns the remaining norm in snormw. vnew is left unnormalised, and the entry below the
// diagonal is left to the caller.
void dorthog_(double* vnew, const double* v, double* hes, const int* n_arg, const int* ll_arg,
              const int* ldhes, const int* kmp, double* snormw) {
  const int n = *n_arg, ll = *ll_arg;
  double* h = hes + static_cast<std::ptrdiff_t>(ll - 1) * *ldhes;  // column ll
  auto vi = [v, n](int i) { return v + static_cast<std::ptrdiff_t>(i - 1) * n; };
  const double vnrm = nrm2(n, vnew);
  // With kmp 2 and ll 5 the loop starts at 4, so just V4 and V5 are used. Entries of hes above i0
  // are not written, which is why the solvers clear hes first.
  const int i0 = std::max(1, ll - *kmp + 1);
  for (int i = i0; i <= ll; ++i) {
    h[i - 1] = dot(n, vi(i), vnew);
    // Each projection is removed before the next coefficient is computed (modified Gram-Schmidt),
    // which loses less orthogonality than using the original vector throughout.
    axpy(n, -h[i - 1], vi(i), vnew);
  }
  *snormw = nrm2(n, vnew);
  // The sum equals vnrm in floating point when what remains is below roughly 1e-13 of the original
  // length; cancellation has then spoiled its direction.
  if (vnrm + 0.001 * *snormw != vnrm) return;
  // The new vector nearly vanished: orthogonalise once more where that matters.
  double sumdsq = 0.0;
  for (int i = i0; i <= ll; ++i) {
    const double tem = -dot(n, vi(i), vnew);
    // Skips a second correction that is negligible against the coefficient already stored.
    if (h[i - 1] + 0.001 * tem == h[i - 1]) continue;
    h[i - 1] -= tem;
    axpy(n, tem, vi(i), vnew);
    sumdsq += tem * tem;
  }
  if (sumdsq == 0.0) return;
  // By Pythagoras the removed components reduce the squared norm: 5 with sumdsq 9 leaves 4. The
  // maximum guards against a slightly negative difference from rounding.
  const double arg = std::max(0.0, *snormw * *snormw - sumdsq);
  *snormw = std::sqrt(arg);
}

// LU factorisation of a Hessenberg matrix of order n. A job of at most 1 factors it from scratch;
// a larger job assumes the first n-1 columns are factored and adds one more. info is 0, or the
// index of a zero pivot, with the last diagonal taking precedence.
void dhefa_(double* a, const int* lda, const int* n_arg, int* ipvt, int* info, const int* job) {
  const int m = *n_arg;
  const std::ptrdiff_t ld = *lda;
  auto A = [a, ld](int i, int j) -> double& { return a[(j - 1) * ld + (i - 1)]; };
  if (*job <= 1) {
    *info = 0;
    for (int k = 1; k <= m - 1; ++k) {
      if (!eliminate(a, ld, m, ipvt, k, k + 1, m)) *info = k;
    }
  } else {
    // Columns 1..m-1 are factored: bring column m up to date, then eliminate m-1.
    for (int k = 2; k <= m - 1; ++k) {
      // Replays elimination step k-1 on the new column, its row exchange first and then its
      // multiplier, in the order in which the earlier columns saw them.
      const int l = ipvt[k - 2];
      const double t = A(l, m);
      if (l != k - 1) {
        A(l, m) = A(k - 1, m);
        A(k - 1, m) = t;
      }
      A(k, m) += A(k, k - 1) * t;
    }
    *info = 0;
    if (m >= 2 && !eliminate(a, ld, m, ipvt, m - 1, m, m)) *info = m - 1;
  }
  ipvt[m - 1] = m;
  if (A(m, m) == 0.0) *info = m;
}

void dhesl_(const double* a, const int* lda, const int* n_arg, const int* ipvt, double* b) {
  const int m = *n_arg;
  const std::ptrdiff_t ld = *lda;
  // Forward phase: each step applies its exchange and then its stored multiplier to b. Only b(k+1)
  // changes, as there is one subdiagonal.
  for (int k = 1; k <= m - 1; ++k) {
    const int l = ipvt[k - 1];
    const double t = b[l - 1];
    if (l != k) {
      b[l - 1] = b[k - 1];
      b[k - 1] = t;
    }
    b[k] += t * a[(k - 1) * ld + k];
  }
  back_substitute(a, ld, m, b);
}

// QR factorisation by Givens rotations of an (n+1) by n Hessenberg matrix. An ijob of at most 1
// starts afresh; otherwise the last column alone is added. info is the index of a column whose new
// diagonal is zero, otherwise 0.
void jorvak_dheqr_(double* a, const int* lda, const int* n_arg, double* q, int* info,
                   const int* ijob) {
  const int m = *n_arg;
  const std::ptrdiff_t ld = *lda;
  auto column = [a, ld](int k) { return a + (k - 1) * ld; };
  if (*ijob <= 1) {
    *info = 0;
    for (int k = 1; k <= m; ++k) {
      // The rotations of the earlier columns must act on this column in order before its own
      // rotation is computed from the result.
      for (int j = 1; j <= k - 1; ++j) rotate(q, j, column(k) + (j - 1));
      if (!new_rotation(a, ld, q, k)) *info = k;
    }
    return;
  }
  for (int j = 1; j <= m - 1; ++j) rotate(q, j, column(m) + (j - 1));
  *info = 0;
  if (!new_rotation(a, ld, q, m)) *info = m;
}

void jorvak_dhels_(const double* a, const int* lda, const int* n_arg, const double* q, double* b) {
  const int m = *n_arg;
  // Rotation k acts on entries k and k+1, so b must have n+1 entries. The last one is left holding
  // the least-squares residual, and the triangular solve ignores it.
  for (int k = 1; k <= m; ++k) rotate(q, k, b + (k - 1));
  back_substitute(a, *lda, m, b);
}

void dspiom_(int* neq, double* tn, double* y, double* savf, double* b, double* wght,
             const int* n_arg, const int* maxl_arg, const int* kmp, double* delta, double* hl0,
             const int* jpre, const int* mnewt, odepack_rhs_t f, odepack_psol_t psol, int* npsl,
             double* x, double* v, double* hes, int* ipvt, int* liom, double* wp, int* iwp,
             double* wk, int* iflag) {
  const int n = *n_arg, maxl = *maxl_arg;
  const std::ptrdiff_t ldv = n, ldh = maxl;
  auto V = [v, ldv](int i) { return v + (i - 1) * ldv; };
  auto H = [hes, ldh](int i, int j) -> double& { return hes[(j - 1) * ldh + (i - 1)]; };
  *iflag = 0;
  *liom = 0;
  *npsl = 0;
  double bnrm = 0.0;
  if (!start_basis(neq, tn, y, savf, b, wght, n, delta, hl0, *jpre, *mnewt, psol, npsl, x, v,
                   wp, iwp, wk, &bnrm, iflag)) {
    return;
  }
  // Incomplete orthogonalisation writes just a band of each column, so the rest must be zero
  // before factoring.
  for (std::ptrdiff_t i = 0; i < ldh * maxl; ++i) hes[i] = 0.0;
  double prod = 1.0, rho = 0.0;
  int ll = 0;
  bool converged = false;
  for (ll = 1; ll <= maxl; ++ll) {
    *liom = ll;
    int ier = 0;
    // x and wk are scratch here, the first for f values and the second for the unscaled vector.
    // The solution is written to x after the loop.
    jorvak_datv_(neq, y, savf, V(ll), wght, x, f, psol, V(ll + 1), wk, wp, iwp, hl0, jpre, &ier,
                 npsl);
    if (ier != 0) {
      *iflag = psol_failure(ier);
      return;
    }
    double snormw = 0.0;
    dorthog_(V(ll + 1), v, hes, &n, &ll, &maxl, kmp, &snormw);
    int info = 0;
    // Passing ll as the job factors from scratch at ll = 1 and adds one column at each later step.
    dhefa_(hes, &maxl, &ll, ipvt, &info, &ll);
    // Collects the multiplier of the previous elimination step when it made no row exchange; the
    // residual estimate below needs this product.
    if (ll > 1 && ipvt[ll - 2] == ll - 1) prod *= H(ll, ll - 1);
    if (info == ll) {
      // A singular matrix at this size is tolerated as long as the basis can still grow; otherwise
      // there is no solution to return.
      if (snormw == 0.0 || ll == maxl) {
        *iflag = 2;
        return;
      }
    } else {
      // Gives the residual norm without forming x. With prod 0.5, a last pivot of 2, bnrm 4 and
      // snormw 0.1 it is 0.25*0.4 = 0.1.
      rho = std::fabs(prod / H(ll, ll)) * (bnrm * snormw);
      if (rho <= *delta) {
        converged = true;
        break;
      }
      if (ll == maxl) break;
    }
    // Stored after the factorisation because it belongs to the next size: the next dhefa_ call
    // eliminates it. ll is below maxl here, so the row exists.
    H(ll + 1, ll) = snormw;
    scal(n, 1.0 / snormw, V(ll + 1));
  }
  if (!converged) {
    *iflag = unconverged(rho, bnrm, *mnewt);
    if (*iflag == 2) return;
  }
  ll = *liom;
  for (int i = 0; i < ll; ++i) b[i] = 0.0;
  // In the basis the right-hand side is bnrm times the first unit vector, as V1 is its normalised
  // form. b is reused for the coefficients.
  b[0] = bnrm;
  dhesl_(hes, &maxl, &ll, ipvt, b);
  *iflag = assemble_solution(neq, tn, y, savf, b, wght, n, ll, v, hl0, *jpre, psol, npsl, x, wp,
                             iwp, wk, *iflag);
}

void dspigmr_(int* neq, double* tn, double* y, double* savf, double* b, double* wght,
              const int* n_arg, const int* maxl_arg, const int* maxlp1, const int* kmp_arg,
              double* delta, double* hl0, const int* jpre, const int* mnewt, odepack_rhs_t f,
              odepack_psol_t psol, int* npsl, double* x, double* v, double* hes, double* q,
              int* lgmr, double* wp, int* iwp, double* wk, double* dl, int* iflag) {
  const int n = *n_arg, maxl = *maxl_arg, kmp = *kmp_arg;
  const std::ptrdiff_t ldv = n, ldh = *maxlp1;
  auto V = [v, ldv](int i) { return v + (i - 1) * ldv; };
  *iflag = 0;
  *lgmr = 0;
  *npsl = 0;
  double bnrm = 0.0;
  if (!start_basis(neq, tn, y, savf, b, wght, n, delta, hl0, *jpre, *mnewt, psol, npsl, x, v,
                   wp, iwp, wk, &bnrm, iflag)) {
    return;
  }
  for (std::ptrdiff_t i = 0; i < ldh * maxl; ++i) hes[i] = 0.0;
  double prod = 1.0, rho = 0.0;
  bool converged = false;
  for (int ll = 1; ll <= maxl; ++ll) {
    *lgmr = ll;
    int ier = 0;
    jorvak_datv_(neq, y, savf, V(ll), wght, x, f, psol, V(ll + 1), wk, wp, iwp, hl0, jpre, &ier,
                 npsl);
    if (ier != 0) {
      *iflag = psol_failure(ier);
      return;
    }
    double snormw = 0.0;
    dorthog_(V(ll + 1), v, hes, &n, &ll, maxlp1, kmp_arg, &snormw);
    // Unlike in dspiom_, the subdiagonal entry must be set before factoring, since the new
    // rotation is computed to remove it.
    hes[(ll - 1) * ldh + ll] = snormw;
    int info = 0;
    jorvak_dheqr_(hes, maxlp1, &ll, q, &info, &ll);
    if (info == ll) {
      *iflag = 2;
      return;
    }
    // With a fully orthogonal basis the least-squares residual norm is bnrm times the product of
    // the sines, so no solve is needed to test convergence.
    prod *= q[2 * ll - 1];
    rho = std::fabs(prod * bnrm);
    if (ll > kmp && kmp < maxl) {
      // Incomplete orthogonalisation: |beta*prod| is no longer the residual norm.
      if (ll == kmp + 1) {
        // At the first truncated step dl is built from V1 through the earlier rotations; later
        // steps extend it by one. The length of dl then corrects rho for the lost orthogonality.
        copy(n, V(1), dl);
        for (int i = 1; i <= kmp; ++i) {
          const double s = q[2 * i - 1], c = q[2 * i - 2];
          for (int k = 0; k < n; ++k) dl[k] = s * dl[k] + c * V(i + 1)[k];
        }
      }
      // V(ll+1) is not normalised yet, so its division by snormw is folded into c.
      const double s = q[2 * ll - 1], c = q[2 * ll - 2] / snormw;
      for (int k = 0; k < n; ++k) dl[k] = s * dl[k] + c * V(ll + 1)[k];
      rho *= nrm2(n, dl);
    }
    if (rho <= *delta) {
      converged = true;
      break;
    }
    if (ll == maxl) break;
    scal(n, 1.0 / snormw, V(ll + 1));
  }
  if (!converged) {
    *iflag = unconverged(rho, bnrm, *mnewt);
    if (*iflag == 2) return;
  }
  const int ll = *lgmr;
  // Clears ll+1 entries, one more than the number of coefficients, because the last rotation in
  // jorvak_dhels_ also reaches b[ll].
  for (int i = 0; i <= ll; ++i) b[i] = 0.0;
  b[0] = bnrm;
  jorvak_dhels_(hes, maxlp1, &ll, q, b);
  *iflag = assemble_solution(neq, tn, y, savf, b, wght, n, ll, v, hl0, *jpre, psol, npsl, x, wp,
                             iwp, wk, *iflag);
}

void dpcg_(int* neq, double* tn, double* y, double* savf, double* r, double* wght, const int* n,
           const int* maxl, double* delta, double* hl0, const int* jpre, const int* mnewt,
           odepack_rhs_t f, odepack_psol_t psol, int* npsl, double* x, double* p, double* w,
           double* z, int* lpcg, double* wp, int* iwp, double* wk, int* iflag) {
  // delta goes in by value, so unlike the basis methods this solver leaves the caller's tolerance
  // unchanged.
  pcg(false, neq, tn, y, savf, r, wght, *n, *maxl, *delta, hl0, *jpre, *mnewt, f, psol, npsl, x,
      p, w, z, lpcg, wp, iwp, wk, iflag);
}

void dpcgs_(int* neq, double* tn, double* y, double* savf, double* r, double* wght, const int* n,
            const int* maxl, double* delta, double* hl0, const int* jpre, const int* mnewt,
            odepack_rhs_t f, odepack_psol_t psol, int* npsl, double* x, double* p, double* w,
            double* z, int* lpcg, double* wp, int* iwp, double* wk, int* iflag) {
  // The squared weights enter the inner products that form alpha and beta; the convergence test is
  // the same as in dpcg_.
  pcg(true, neq, tn, y, savf, r, wght, *n, *maxl, *delta, hl0, *jpre, *mnewt, f, psol, npsl, x,
      p, w, z, lpcg, wp, iwp, wk, iflag);
}

void dusol_(int* neq, double* tn, double* y, double* savf, double* b, double* wght,
            const int* n_arg, double* delta, double* hl0, const int* mnewt, odepack_psol_t psol,
            int* npsl, double* x, double* wp, int* iwp, double* wk, int* iflag) {
  const int n = *n_arg;
  *iflag = 0;
  *npsl = 0;
  const double bnrm = dvnorm_(&n, b, wght);
  if (!(bnrm > *delta)) {
    small_rhs(n, b, *mnewt, x);
    return;
  }
  int ier = 0, lr = 0;
  // Here the preconditioner stands for the whole matrix, so its result in b is the solution. No
  // residual is computed, and success is reported whenever psol returns zero.
  psol(neq, tn, y, savf, wk, hl0, wp, iwp, b, &lr, &ier);
  *npsl = 1;
  if (ier != 0) {
    *iflag = psol_failure(ier);
    return;
  }
  copy(n, b, x);
}

}  // extern "C"
