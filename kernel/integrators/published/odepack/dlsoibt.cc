// DLSOIBT: DLSODI for block-tridiagonal A and dr/dy (NB blocks of order MB, with
// one extra block in each corner), with the block LU factorisation and solve, the
// iteration matrix by the caller's Jacobian or by 3*MB+2 residual evaluations,
// and the initial derivative. WMAT holds BDIAG, BSUP and BSUB one after the other
// from its entry 3; the pivots of the diagonal blocks lie from IWMAT(21) on.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/odepack_internal.h"

namespace {

using Jorvak::odepack::ImplicitDriver;
using Jorvak::odepack::MessageText;

// The table kDlsoibtDriver hands run_implicit_driver the size check, the initial derivative, the
// matrix routine and the solve for this block structure. dpjibt_ builds -h*l0*dr/dy, lets the
// caller add A and has ddecbt_ factor the sum in place; dslsbt_ then passes those factors to
// dsolbt_, so a solve needs a factorisation that ended with ier = 0. daigbt_ runs the same factor
// and solve pair on A alone. MB and NB travel in the first two integer work entries; the step, the
// order n, the counters and the outcome iermat sit in the shared record dls001_.
constexpr int kMatrixOffset = 2;  // WMAT(3) is wm[2]
constexpr int kPivotOffset = 20;  // IWMAT(21) is iwm[20]

// Block k (1-based) of an array of nb blocks of order m.
inline double* block(double* a, std::ptrdiff_t m, int k) { return a + (k - 1) * m * m; }
inline const double* block(const double* a, std::ptrdiff_t m, int k) {
  return a + (k - 1) * m * m;
}

// c = c - a*b for blocks of order m (dot products of rows of a and columns of b).
void subtract_product(int m, const double* a, const double* b, double* c) {
  // Blocks are stored by columns, entry (i, j) at i + j*m. c must not overlap a or b, which are
  // still being read while c changes.
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < m; ++i) {
      double dp = 0.0;
      for (int l = 0; l < m; ++l) dp += a[i + l * m] * b[l + j * m];
      c[i + j * m] -= dp;
    }
  }
}

// v = v - a*x for a block a of order m.
void subtract_times(int m, const double* a, const double* x, double* v) {
  for (int i = 0; i < m; ++i) {
    double dp = 0.0;
    for (int l = 0; l < m; ++l) dp += a[i + l * m] * x[l];
    v[i] -= dp;
  }
}

// Replaces every column of b by d^-1 times it, with the LU factors of d.
void solve_columns(int m, const double* d, const int* ip, double* b) {
  // Job 0 solves with d itself, not its transpose. d must already hold dgefa_ factors with no zero
  // pivot, because the solve divides by the diagonal.
  const int job = 0;
  for (int j = 0; j < m; ++j) dgesl_(d, &m, &m, ip, b + static_cast<std::ptrdiff_t>(j) * m, &job);
}

JORVAK_ODEPACK_MESSAGE(kMsg3, "DLSOIBT- ISTATE.gt.1 but DLSOIBT not initialized. ", 50, 3);
JORVAK_ODEPACK_MESSAGE(kMsg9, "DLSOIBT- MB (=I1) or NB (=I2) illegal.  ", 40, 9);
JORVAK_ODEPACK_MESSAGE(kMsg10, "DLSOIBT- NB (=I1) .lt. 4 illegal.       ", 40, 10);
JORVAK_ODEPACK_MESSAGE(kMsg204a, "DLSOIBT- At T (=R1) and step size H (=R2), the    ", 50, 204);
JORVAK_ODEPACK_MESSAGE(kMsg204b, "error test failed repeatedly or with ABS(H) = HMIN", 50, 204);
JORVAK_ODEPACK_MESSAGE(kMsg207a, "DLSOIBT- Attempt to initialize dy/dt failed:  Matrix A has a",
                       60, 207);
JORVAK_ODEPACK_MESSAGE(kMsg207b, "      singular diagonal block, block no. = (I1)   ", 50, 207);

void say(const MessageText& msg, int nival, int i1, int i2) {
  Jorvak::odepack::print_message(msg, Jorvak::odepack::kTextLength60, 0, nival, i1, i2, 0, 0.0,
                                 0.0);
}

// An icorr other than 1 or 2 returns with lenwm untouched. The size failures leave -1 there and
// have already printed their own message. A missing iwork entry counts as 0 and so fails the
// checks.
bool dlsoibt_structure(const ImplicitDriver&, int n, int icorr, const int* iwork, int liw,
                       std::int64_t* lenwm) {
  if (icorr != 1 && icorr != 2) return false;
  const int mb = liw >= 1 ? iwork[0] : 0;
  const int nb = liw >= 2 ? iwork[1] : 0;
  *lenwm = -1;
  if (mb < 1 || mb > n) {
    say(kMsg9, 2, mb, nb);
    return false;
  }
  if (nb < 4) {
    say(kMsg10, 1, nb, 0);
    return false;
  }
  // The product is taken in 64 bits because mb and nb come straight from the caller and could
  // overflow an int.
  if (static_cast<std::int64_t>(mb) * nb != n) {
    say(kMsg9, 2, mb, nb);
    return false;
  }
  *lenwm = 3 * static_cast<std::int64_t>(mb) * mb * nb + 2;
  // With mb = 2, nb = 5 and n = 10, lenwm is 3*4*5 + 2 = 62.
  return true;
}

// Returns 0 on success, the residual's flag if that exceeds 1, or minus the number of the singular
// block. The matrix starts at wm[1], so wm[0], from which dpjibt_ takes its relative increment, is
// not part of it.
int dlsoibt_initial_derivative(odepack_res_t res, odepack_routine_t adda, int* neq, double* t,
                               double* y, double* ydot, double* wm, int* iwork) {
  int ier = 0;
  daigbt_(res, reinterpret_cast<odepack_adda_bt_t>(adda), neq, t, y, ydot, &iwork[0], &iwork[1],
          wm + 1, iwork + 20, &ier);
  return ier;
}

const ImplicitDriver kDlsoibtDriver = {
    "DLSOIBT- ", dlsoibt_structure, dlsoibt_initial_derivative, dpjibt_, dslsbt_,
    &kMsg3,      &kMsg204a,         &kMsg204b,                  &kMsg207a, &kMsg207b};

}  // namespace

extern "C" {

// Block Gaussian elimination with row exchanges confined to each diagonal block. On success the
// diagonal blocks hold LU factors, and b and c hold what dsolbt_ needs. ier is -1 for bad sizes, k
// when diagonal block k turns out singular; the arrays are then partly overwritten.
void ddecbt_(const int* m_arg, const int* nb_arg, double* a, double* b, double* c, int* ip,
             int* ier) {
  const int m = *m_arg, nb = *nb_arg;
  // With three block rows the corners would be (1,3) and (3,1), and eliminating the second would
  // need a product with the first that the steps below do not form.
  if (m < 1 || nb < 4) {
    *ier = -1;
    return;
  }
  const std::ptrdiff_t mm = m;
  // U(k) is block (k, k+1), except that U(nb) holds the corner (nb, nb-2). L(k) is block (k, k-1),
  // except that L(1) holds the corner (1,3).
  auto D = [&](int k) { return block(a, mm, k); };
  auto U = [&](int k) { return block(b, mm, k); };
  auto L = [&](int k) { return block(c, mm, k); };
  auto P = [&](int k) { return ip + (k - 1) * mm; };
  int mutable_m = m;
  int info = 0;
  dgefa_(D(1), &mutable_m, &mutable_m, P(1), &info);
  if (info != 0) {
    *ier = 1;
    return;
  }
  solve_columns(m, D(1), P(1), U(1));
  solve_columns(m, D(1), P(1), L(1));
  // Fill-in of block (2,3) from the corner block (1,3).
  subtract_product(m, L(2), L(1), U(2));
  for (int k = 2; k <= nb - 1; ++k) {
    subtract_product(m, L(k), U(k - 1), D(k));
    dgefa_(D(k), &mutable_m, &mutable_m, P(k), &info);
    if (info != 0) {
      *ier = k;
      return;
    }
    // U(k) can be solved only once D(k) is factored, and the next pass needs it in this reduced
    // form to update D(k+1).
    solve_columns(m, D(k), P(k), U(k));
  }
  // The corner block (nb, nb-2), then the last diagonal block.
  subtract_product(m, U(nb), U(nb - 2), L(nb));
  subtract_product(m, L(nb), U(nb - 1), D(nb));
  dgefa_(D(nb), &mutable_m, &mutable_m, P(nb), &info);
  *ier = info != 0 ? nb : 0;
}

// Forward elimination through the factors, then back substitution, with y overwritten by the
// solution. The last block row has two blocks left of its diagonal, hence the two subtractions
// before its solve.
void dsolbt_(const int* m_arg, const int* nb_arg, const double* a, const double* b,
             const double* c, double* y, const int* ip) {
  int m = *m_arg;
  const int nb = *nb_arg;
  const std::ptrdiff_t mm = m;
  const int job = 0;
  auto Y = [&](int k) { return y + (k - 1) * mm; };
  dgesl_(block(a, mm, 1), &m, &m, ip, Y(1), &job);
  for (int k = 2; k <= nb - 1; ++k) {
    subtract_times(m, block(c, mm, k), Y(k - 1), Y(k));
    dgesl_(block(a, mm, k), &m, &m, ip + (k - 1) * mm, Y(k), &job);
  }
  subtract_times(m, block(c, mm, nb), Y(nb - 1), Y(nb));
  subtract_times(m, block(b, mm, nb), Y(nb - 2), Y(nb));
  dgesl_(block(a, mm, nb), &m, &m, ip + (nb - 1) * mm, Y(nb), &job);
  for (int k = nb - 1; k >= 1; --k) subtract_times(m, block(b, mm, k), Y(k + 1), Y(k));
  // The corner (1,3) multiplies block 3 of the solution, which is final only after the backward
  // loop has passed it.
  subtract_times(m, block(c, mm, 1), Y(3), Y(1));
}

// On return iermat is 0 for a usable factorisation, 1 for a singular block, or the residual's own
// flag when that exceeds 1. savr holds the residual at the unperturbed y after a normal run.
void dpjibt_(int* neq, double* y, const double* yh, const int* /*nyh*/, const double* ewt,
             double* rtem, double* savr, double* s, double* wm, int* iwm, odepack_res_t res,
             odepack_routine_t jac_generic, odepack_routine_t adda_generic) {
  Dls001Record& r = dls001_;
  const int n = r.neqn;
  const int mb = iwm[0], nb = iwm[1];
  const std::ptrdiff_t mm = mb;
  const std::ptrdiff_t area = mm * mm * nb;
  r.njeval += 1;
  r.iermat = 0;
  r.jaccur = 1;
  const double con = -(r.h * r.l0mat);
  double* bdiag = wm + kMatrixOffset;
  double* bsup = bdiag + area;
  double* bsub = bsup + area;
  int ires = 1;
  // ires goes in as the kind of residual wanted and comes back as its status, so it has to be set
  // before the call.
  auto evaluate = [&](double* out) {
    res(neq, &r.tcur, y, s, out, &ires);
    r.nfeval += 1;
    if (ires > 1) r.iermat = ires;
    return ires <= 1;
  };

  if (r.icorr == 2) {
    // An ires of -1 tells the residual routine that the result serves only for difference
    // quotients.
    ires = -1;
    if (!evaluate(savr)) return;
    for (std::ptrdiff_t i = 0; i < 3 * area; ++i) bdiag[i] = 0.0;
    const double srur = wm[0];
    for (int kk = 1; kk <= 3; ++kk) {
      for (int j = 1; j <= mb; ++j) {
        // Block columns kk, kk+3, ...: their rows of influence do not overlap.
        for (int i = j + (kk - 1) * mb; i <= n; i += 3 * mb) {
          const double yi = y[i - 1];
          // The floor 0.01/ewt keeps the increment above zero when yi is 0; it is a divisor below.
          y[i - 1] = yi + std::max(srur * std::fabs(yi), 0.01 / ewt[i - 1]);
        }
        if (!evaluate(rtem)) return;
        for (int i = 0; i < n; ++i) rtem[i] -= savr[i];
        int k1 = kk;
        for (int i = j + (kk - 1) * mb; i <= n; i += 3 * mb, k1 += 3) {
          // y is restored first so that the increment recomputed here equals the one applied; this
          // relies on y having entered equal to the first column of yh.
          y[i - 1] = yh[i - 1];
          const double yi = y[i - 1];
          const double f = con / std::max(srur * std::fabs(yi), 0.01 / ewt[i - 1]);
          // Stores the scaled differences of one block row as column j of a block. All three
          // arrays are indexed by block row, so blk and row agree in the calls below.
          auto load = [&](double* blocks, int blk, int row) {
            double* dst = block(blocks, mm, blk) + (j - 1) * mm;
            const double* src = rtem + (row - 1) * mm;
            for (int l = 0; l < mb; ++l) dst[l] = f * src[l];
          };
          load(bdiag, k1, k1);
          if (k1 > 1) load(bsup, k1 - 1, k1 - 1);
          if (k1 < nb) load(bsub, k1 + 1, k1 + 1);
          // Block column 3 also reaches row 1, and block column nb-2 reaches row nb; these corners
          // go into the otherwise unused ends of bsub and bsup.
          if (k1 == 3) load(bsub, 1, 1);
          if (k1 == nb - 2) load(bsup, nb, nb);
        }
      }
    }
    // The base residual was requested for differencing only, so savr is evaluated again as a true
    // residual.
    ires = 1;
    if (!evaluate(savr)) return;
  } else {
    if (!evaluate(savr)) return;
    for (std::ptrdiff_t i = 0; i < 3 * area; ++i) bdiag[i] = 0.0;
    reinterpret_cast<odepack_jac_bt_t>(jac_generic)(neq, &r.tcur, y, s, &mb, &nb, bdiag, bsup,
                                                    bsub);
    for (std::ptrdiff_t i = 0; i < 3 * area; ++i) bdiag[i] *= con;
  }
  // A is added after the scaling by con, so it enters the matrix unscaled; adda must add to the
  // blocks, not overwrite them.
  reinterpret_cast<odepack_adda_bt_t>(adda_generic)(neq, &r.tcur, y, &mb, &nb, bdiag, bsup,
                                                    bsub);
  int ier = 0;
  ddecbt_(&mb, &nb, bdiag, bsup, bsub, iwm + kPivotOffset, &ier);
  if (ier != 0) r.iermat = 1;
}

void dslsbt_(double* wm, int* iwm, double* x, double* /*tem*/) {
  const int mb = iwm[0], nb = iwm[1];
  const std::ptrdiff_t area = static_cast<std::ptrdiff_t>(mb) * mb * nb;
  const double* bdiag = wm + kMatrixOffset;
  dsolbt_(&mb, &nb, bdiag, bdiag + area, bdiag + 2 * area, x, iwm + kPivotOffset);
}

// Solves A*ydot = g in place: ydot first receives g, then the solution. pw must still be zero when
// adda adds A to it.
void daigbt_(odepack_res_t res, odepack_adda_bt_t adda, int* neq, double* t, double* y,
             double* ydot, const int* mb, const int* nb, double* pw, int* ipvt, int* ier) {
  const std::ptrdiff_t area = static_cast<std::ptrdiff_t>(*mb) * *mb * *nb;
  for (std::ptrdiff_t i = 0; i < 3 * area; ++i) pw[i] = 0.0;
  // The zeroed area serves as s, so that the residual is g(t, y).
  *ier = 1;
  res(neq, t, y, pw, ydot, ier);
  if (*ier > 1) return;
  adda(neq, t, y, mb, nb, pw, pw + area, pw + 2 * area);
  int block_ier = 0;
  ddecbt_(mb, nb, pw, pw + area, pw + 2 * area, ipvt, &block_ier);
  // The sign separates a singular block, reported as -k, from a residual flag above 1.
  if (block_ier != 0) {
    *ier = -block_ier;
    return;
  }
  dsolbt_(mb, nb, pw, pw + area, pw + 2 * area, ydot, ipvt);
  *ier = 0;
}

void dlsoibt_(odepack_res_t res, odepack_adda_bt_t adda, odepack_jac_bt_t jac, int* neq,
              double* y, double* ydot, double* t, const double* tout, const int* itol,
              const double* rtol, const double* atol, const int* itask, int* istate,
              const int* iopt, double* rwork, const int* lrw, int* iwork, const int* liw,
              const int* mf) {
  // The callbacks travel as generic pointers and are cast back to their block signatures before
  // being called.
  Jorvak::odepack::run_implicit_driver(
      kDlsoibtDriver, res, reinterpret_cast<odepack_routine_t>(adda),
      reinterpret_cast<odepack_routine_t>(jac), neq, y, ydot, t, tout, itol, rtol, atol, itask,
      istate, iopt, rwork, lrw, iwork, liw, mf);
}

}  // extern "C"
