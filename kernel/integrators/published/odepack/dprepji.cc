// Iteration matrix P = A - h*l0*dr/dy of the linearly implicit step, full or
// banded, from the caller's Jacobian or by difference quotients of the residual,
// factored in place in WMAT (from entry 3; pivots from IWMAT(21), ML and MU in
// IWMAT(1..2)); and the initial derivative from A ydot = g.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kernel/integrators/published/odepack/odepack_internal.h"

namespace {

// Prepares the matrix for the corrector's linear systems and, separately, solves for the starting
// derivative. In dprepji_ the branches on icorr leave -h*l0*dr/dy in the work array and the true
// residual in savr; a common tail then lets the caller add A and factors the sum. It reads the
// step, order and method from the shared record dls001_ and reports through iermat there. dainvg_
// leaves that record alone, takes the order from neq[0] and reports through ier.
constexpr int kMatrixOffset = 2;  // WMAT(3) is wm[2]
constexpr int kPivotOffset = 20;  // IWMAT(21) is iwm[20]

void zero(double* p, std::ptrdiff_t len) {
  for (std::ptrdiff_t i = 0; i < len; ++i) p[i] = 0.0;
}

// One residual evaluation of the matrix routine; false when its flag ends the
// routine (IERMAT then holds the flag).
bool evaluate(Dls001Record& r, odepack_res_t res, int* neq, double* y, double* s, double* out,
              int* ires) {
  res(neq, &r.tcur, y, s, out, ires);
  r.nfeval += 1;
  // Flags of 1 or less let the matrix routine go on. Larger ones are kept in iermat, where 1 is
  // reserved for a singular matrix.
  if (*ires > 1) {
    r.iermat = *ires;
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

void dprepji_(int* neq, double* y, const double* yh, const int* /*nyh*/, const double* ewt,
              double* rtem, double* savr, double* s, double* wm, int* iwm, odepack_res_t res,
              odepack_routine_t jac_generic, odepack_routine_t adda_generic) {
  Dls001Record& r = dls001_;
  const int n = r.neqn;
  r.njeval += 1;
  r.iermat = 0;
  r.jaccur = 1;
  const double con = -(r.h * r.l0mat);
  const double srur = wm[0];
  double* p = wm + kMatrixOffset;
  const auto jac = reinterpret_cast<odepack_jaci_t>(jac_generic);
  const auto adda = reinterpret_cast<odepack_adda_t>(adda_generic);
  int ires = 1;
  const int zero_band = 0;

  switch (r.icorr) {
    case 3:
      // No matrix is formed or factored for this code; just the counters and flags set above have
      // changed.
      return;
    case 2: {
      // The base and shifted residuals are requested for differencing only, which is why savr is
      // computed anew with ires = 1 at the end. The branch costs n + 2 evaluations.
      ires = -1;
      if (!evaluate(r, res, neq, y, s, savr, &ires)) return;
      for (int j = 0; j < n; ++j) {
        const double yj = y[j];
        // The floor 0.01/ewt keeps inc, a divisor below, above zero when yj is 0.
        const double inc = std::max(srur * std::fabs(yj), 0.01 / ewt[j]);
        y[j] = yj + inc;
        if (!evaluate(r, res, neq, y, s, rtem, &ires)) return;
        const double scale = con / inc;
        double* pj = p + static_cast<std::ptrdiff_t>(j) * n;
        for (int i = 0; i < n; ++i) pj[i] = (rtem[i] - savr[i]) * scale;
        y[j] = yj;
      }
      ires = 1;
      if (!evaluate(r, res, neq, y, s, savr, &ires)) return;
      break;
    }
    case 4: {
      if (!evaluate(r, res, neq, y, s, savr, &ires)) return;
      const int ml = iwm[0], mu = iwm[1];
      // The ml extra rows at the top of each column take the fill-in from the row exchanges of
      // dgbfa_. Callbacks get p + ml and so see a plain band array with the diagonal in row mu +
      // 1.
      const int meband = 2 * ml + mu + 1;
      zero(p, static_cast<std::ptrdiff_t>(meband) * n);
      jac(neq, &r.tcur, y, s, &ml, &mu, p + ml, &meband);
      for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(meband) * n; ++i) p[i] *= con;
      break;
    }
    case 5: {
      // Columns ML+MU+1 apart share one evaluation.
      ires = -1;
      if (!evaluate(r, res, neq, y, s, savr, &ires)) return;
      const int ml = iwm[0], mu = iwm[1];
      const int mband = ml + mu + 1;
      const int meband = mband + ml;
      // When the band is wider than the matrix, groups beyond n would contain no column.
      const int groups = std::min(mband, n);
      for (int g = 1; g <= groups; ++g) {
        // Column k touches rows k-mu to k+ml, so columns mband apart share no row. With n = 10 and
        // ml = mu = 1, the first group is columns 1, 4, 7 and 10, and five evaluations suffice in
        // all.
        for (int k = g; k <= n; k += mband) {
          const double yk = y[k - 1];
          y[k - 1] = yk + std::max(srur * std::fabs(yk), 0.01 / ewt[k - 1]);
        }
        if (!evaluate(r, res, neq, y, s, rtem, &ires)) return;
        for (int k = g; k <= n; k += mband) {
          // Restoring y before recomputing inc reproduces the increment applied above, provided y
          // entered equal to the first column of yh.
          y[k - 1] = yh[k - 1];
          const double yk = y[k - 1];
          const double inc = std::max(srur * std::fabs(yk), 0.01 / ewt[k - 1]);
          const double scale = con / inc;
          const int i1 = std::max(k - mu, 1);
          const int i2 = std::min(k + ml, n);
          double* pk = p + static_cast<std::ptrdiff_t>(k - 1) * meband;
          for (int i = i1; i <= i2; ++i) {
            // With ml = 1 and mu = 2, mband is 4 and the diagonal lands at index 3; row k-2 lands
            // at 1, just below the fill-in row, and row k+1 at 4, the last of the column.
            pk[i - k + mband - 1] = (rtem[i - 1] - savr[i - 1]) * scale;
          }
        }
      }
      ires = 1;
      if (!evaluate(r, res, neq, y, s, savr, &ires)) return;
      break;
    }
    default: {
      if (!evaluate(r, res, neq, y, s, savr, &ires)) return;
      const std::ptrdiff_t len = static_cast<std::ptrdiff_t>(n) * n;
      zero(p, len);
      jac(neq, &r.tcur, y, s, &zero_band, &zero_band, p, &n);
      for (std::ptrdiff_t i = 0; i < len; ++i) p[i] *= con;
      break;
    }
  }

  int info = 0;
  // A is added here, after the branches have scaled by con, so adda must add to the array rather
  // than set it.
  if (r.icorr >= 4) {
    const int ml = iwm[0], mu = iwm[1];
    const int meband = 2 * ml + mu + 1;
    adda(neq, &r.tcur, y, &ml, &mu, p + ml, &meband);
    int nn = n;
    dgbfa_(p, &meband, &nn, &ml, &mu, iwm + kPivotOffset, &info);
  } else {
    int nn = n;
    adda(neq, &r.tcur, y, &zero_band, &zero_band, p, &nn);
    dgefa_(p, &nn, &nn, iwm + kPivotOffset, &info);
  }
  if (info != 0) r.iermat = 1;
}

// ydot receives g and is then overwritten by the solution of A*ydot = g. ier ends as 0, as the
// residual's flag if above 1, or as minus the index of the zero pivot.
void dainvg_(odepack_res_t res, odepack_adda_t adda, int* neq, double* t, double* y,
             double* ydot, const int* miter, const int* ml_arg, const int* mu_arg, double* pw,
             int* ipvt, int* ier) {
  int n = neq[0];
  const bool band = *miter > 3;
  const int ml = band ? *ml_arg : 0, mu = band ? *mu_arg : 0;
  const int meband = 2 * ml + mu + 1;
  // Either storage form has at least n entries, enough for pw to stand in as s. It must remain
  // zero until adda adds A.
  zero(pw, static_cast<std::ptrdiff_t>(band ? meband : n) * n);
  // The zeroed area serves as s, so that the residual is g(t, y).
  *ier = 1;
  res(neq, t, y, pw, ydot, ier);
  if (*ier > 1) return;
  int info = 0;
  const int job = 0;
  if (band) {
    adda(neq, t, y, &ml, &mu, pw + ml, &meband);
    dgbfa_(pw, &meband, &n, &ml, &mu, ipvt, &info);
    if (info != 0) {
      *ier = -info;
      return;
    }
    dgbsl_(pw, &meband, &n, &ml, &mu, ipvt, ydot, &job);
  } else {
    const int zero_band = 0;
    adda(neq, t, y, &zero_band, &zero_band, pw, &n);
    dgefa_(pw, &n, &n, ipvt, &info);
    if (info != 0) {
      *ier = -info;
      return;
    }
    dgesl_(pw, &n, &n, ipvt, ydot, &job);
  }
  *ier = 0;
}

}  // extern "C"
