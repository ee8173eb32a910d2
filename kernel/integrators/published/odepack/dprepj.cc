// Iteration matrix P = I - h*l0*J of the stiff corrector: formed from the
// caller's Jacobian or by difference quotients, full, diagonal or banded, and
// factored in place in WMAT; dsolsy_ solves with the factors.
//
// WMAT(1) holds sqrt(UROUND) (set by the driver), WMAT(2) the h*l0 of the last
// diagonal matrix, WMAT(3..) the matrix; IWMAT(1..2) are ML and MU, IWMAT(21..)
// the pivots.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kernel/integrators/published/odepack/odepack_internal.h"

namespace {

constexpr int kMatrixOffset = 2;  // WMAT(3) is wm[2]
constexpr int kPivotOffset = 20;  // IWMAT(21) is iwm[20]

// The two variants: DLSODE's, and the switching drivers' one, which measures the
// Jacobian in the weighted max-norm for the switch back to Adams and has no type 3.
enum class Variant { lsode, lsoda };

// |J| in the weighted max-norm, from the norm of P = -h*l0*J before the identity is added.
void store_jacobian_norm(const Dls001Record& r, double pnorm) {
  dlsa01_.jacnorm = pnorm / std::fabs(r.h * r.l0mat);
}

void factor_full(Dls001Record& r, Variant v, double* wm, int* iwm, const double* ewt, int n) {
  double* p = wm + kMatrixOffset;
  const std::ptrdiff_t ld = n;
  if (v == Variant::lsoda) store_jacobian_norm(r, dfnorm_(&n, p, ewt));
  for (int i = 0; i < n; ++i) p[i * ld + i] += 1.0;
  int info = 0;
  dgefa_(p, &n, &n, iwm + kPivotOffset, &info);
  if (info != 0) r.iermat = 1;
}

void factor_band(Dls001Record& r, Variant v, double* wm, int* iwm, const double* ewt, int n,
                 int ml, int mu) {
  const int mband = ml + mu + 1;
  int meband = mband + ml;
  double* p = wm + kMatrixOffset;
  if (v == Variant::lsoda) store_jacobian_norm(r, dbnorm_(&n, p + ml, &meband, &ml, &mu, ewt));
  for (std::ptrdiff_t j = 0; j < n; ++j) p[j * meband + (mband - 1)] += 1.0;
  int info = 0;
  dgbfa_(p, &meband, &n, &ml, &mu, iwm + kPivotOffset, &info);
  if (info != 0) r.iermat = 1;
}

void prepare(Variant variant, int* neq, double* y, const double* yh, const int* nyh,
             const double* ewt, double* ftem, const double* savf, double* wm, int* iwm,
             odepack_rhs_t f, odepack_jac_t jac) {
  Dls001Record& r = dls001_;
  const int n = r.neqn;
  r.njeval += 1;
  r.iermat = 0;
  r.jaccur = 1;
  const double hl0 = r.h * r.l0mat;
  const double con = -hl0;
  const double srur = wm[0];
  double* p = wm + kMatrixOffset;
  auto fsave_norm = [&] {
    return variant == Variant::lsoda ? dmnorm_(&n, savf, ewt) : dvnorm_(&n, savf, ewt);
  };

  switch (r.icorr) {
    case 2: {
      // Full matrix by difference quotients, one column per evaluation.
      const double fac = fsave_norm();
      double r0 = 1000.0 * std::fabs(r.h) * r.uround * n * fac;
      if (r0 == 0.0) r0 = 1.0;
      for (int j = 0; j < n; ++j) {
        const double yj = y[j];
        const double inc = std::max(srur * std::fabs(yj), r0 / ewt[j]);
        y[j] = yj + inc;
        const double scale = con / inc;
        f(neq, &r.tcur, y, ftem);
        double* pj = p + static_cast<std::ptrdiff_t>(j) * n;
        for (int i = 0; i < n; ++i) pj[i] = (ftem[i] - savf[i]) * scale;
        y[j] = yj;
      }
      r.nfeval += n;
      factor_full(r, variant, wm, iwm, ewt, n);
      return;
    }
    case 3: {
      if (variant == Variant::lsoda) return;
      // Diagonal approximation from one difference along the corrector direction.
      wm[1] = hl0;
      const double rr = r.l0mat * 0.1;
      const double* c2 = yh + *nyh;
      for (int i = 0; i < n; ++i) y[i] = y[i] + rr * (r.h * savf[i] - c2[i]);
      f(neq, &r.tcur, y, p);
      r.nfeval += 1;
      for (int i = 0; i < n; ++i) {
        const double r0 = r.h * savf[i] - c2[i];
        const double di = 0.1 * r0 - r.h * (p[i] - savf[i]);
        p[i] = 1.0;
        if (std::fabs(r0) < r.uround / ewt[i]) continue;
        if (di == 0.0) {
          r.iermat = 1;
          return;
        }
        p[i] = 0.1 * r0 / di;
      }
      return;
    }
    case 4: {
      // Band matrix from the caller's Jacobian.
      const int ml = iwm[0], mu = iwm[1];
      const int mband = ml + mu + 1;
      const int meband = mband + ml;
      const std::ptrdiff_t len = static_cast<std::ptrdiff_t>(meband) * n;
      for (std::ptrdiff_t i = 0; i < len; ++i) p[i] = 0.0;
      jac(neq, &r.tcur, y, &ml, &mu, p + ml, &meband);
      for (std::ptrdiff_t i = 0; i < len; ++i) p[i] *= con;
      factor_band(r, variant, wm, iwm, ewt, n, ml, mu);
      return;
    }
    case 5: {
      // Band matrix by difference quotients: columns mband apart share one
      // evaluation of f.
      const int ml = iwm[0], mu = iwm[1];
      const int mband = ml + mu + 1;
      const int meband = mband + ml;
      const int mba = std::min(mband, n);
      const double fac = fsave_norm();
      double r0 = 1000.0 * std::fabs(r.h) * r.uround * n * fac;
      if (r0 == 0.0) r0 = 1.0;
      for (int j = 1; j <= mba; ++j) {
        for (int i = j; i <= n; i += mband) {
          const double yi = y[i - 1];
          y[i - 1] = yi + std::max(srur * std::fabs(yi), r0 / ewt[i - 1]);
        }
        f(neq, &r.tcur, y, ftem);
        for (int jj = j; jj <= n; jj += mband) {
          y[jj - 1] = yh[jj - 1];
          const double yjj = y[jj - 1];
          const double inc = std::max(srur * std::fabs(yjj), r0 / ewt[jj - 1]);
          const double scale = con / inc;
          const int i1 = std::max(jj - mu, 1);
          const int i2 = std::min(jj + ml, n);
          double* pj = p + static_cast<std::ptrdiff_t>(jj - 1) * meband;
          for (int i = i1; i <= i2; ++i) {
            pj[mband + i - jj - 1] = (ftem[i - 1] - savf[i - 1]) * scale;
          }
        }
      }
      r.nfeval += mba;
      factor_band(r, variant, wm, iwm, ewt, n, ml, mu);
      return;
    }
    default: {
      // Full matrix from the caller's Jacobian.
      const std::ptrdiff_t len = static_cast<std::ptrdiff_t>(n) * n;
      for (std::ptrdiff_t i = 0; i < len; ++i) p[i] = 0.0;
      const int zero = 0;
      jac(neq, &r.tcur, y, &zero, &zero, p, &n);
      for (std::ptrdiff_t i = 0; i < len; ++i) p[i] *= con;
      factor_full(r, variant, wm, iwm, ewt, n);
      return;
    }
  }
}

}  // namespace

extern "C" {

void dprepj_(int* neq, double* y, const double* yh, const int* nyh, const double* ewt,
             double* ftem, const double* savf, double* wm, int* iwm, odepack_rhs_t f,
             odepack_jac_t jac) {
  prepare(Variant::lsode, neq, y, yh, nyh, ewt, ftem, savf, wm, iwm, f, jac);
}

void dprja_(int* neq, double* y, const double* yh, const int* nyh, const double* ewt,
            double* ftem, const double* savf, double* wm, int* iwm, odepack_rhs_t f,
            odepack_jac_t jac) {
  prepare(Variant::lsoda, neq, y, yh, nyh, ewt, ftem, savf, wm, iwm, f, jac);
}

void dsolsy_(double* wm, int* iwm, double* x, double* /*tem*/) {
  Dls001Record& r = dls001_;
  const int n = r.neqn;
  r.iersol = 0;
  double* p = wm + kMatrixOffset;
  switch (r.icorr) {
    case 3: {
      const double phl0 = wm[1];
      const double hl0 = r.h * r.l0mat;
      wm[1] = hl0;
      if (hl0 != phl0) {
        const double ratio = hl0 / phl0;
        for (int i = 0; i < n; ++i) {
          const double di = 1.0 - ratio * (1.0 - 1.0 / p[i]);
          if (di == 0.0) {
            r.iersol = 1;
            return;
          }
          p[i] = 1.0 / di;
        }
      }
      for (int i = 0; i < n; ++i) x[i] = p[i] * x[i];
      return;
    }
    case 4:
    case 5: {
      const int ml = iwm[0], mu = iwm[1];
      const int meband = 2 * ml + mu + 1;
      const int job = 0;
      dgbsl_(p, &meband, &n, &ml, &mu, iwm + kPivotOffset, x, &job);
      return;
    }
    default: {
      int nn = n;
      const int job = 0;
      dgesl_(p, &nn, &nn, iwm + kPivotOffset, x, &job);
      return;
    }
  }
}

}  // extern "C"
