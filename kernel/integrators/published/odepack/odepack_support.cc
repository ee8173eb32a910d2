// The common record of the ODEPACK family and the routines every member uses:
// error weights, weighted norm, method coefficients, dense output, save/restore.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/odepack_internal.h"

extern "C" {
// The single instance that the routines share: jorvak_dintdy_ reads it directly and dsrcom_ copies
// it in and out, so interleaving two integrations means saving and restoring it around each
// switch.
Dls001Record dls001_;
}

namespace {

using Jorvak::odepack::message;
// The trailing blanks count: they bring this text to the 30 characters given as its length, so
// rewording it means adjusting both.
JORVAK_ODEPACK_MESSAGE(kMsgBadK, "DINTDY-  K (=I1) illegal      ", 30, 51);
JORVAK_ODEPACK_MESSAGE(kMsgBadT, "DINTDY-  T (=R1) illegal      ", 30, 52);
JORVAK_ODEPACK_MESSAGE(kMsgTInterval,
                       "      T not in interval TCUR - HU (= R1) to TCUR (=R2)      ", 60, 52);

}  // namespace

extern "C" {

// Stores the tolerance itself, not its reciprocal, whereas dvnorm_ multiplies by its weights. Any
// itol other than 2, 3 or 4 is treated as scalar rtol and scalar atol.
void dewset_(const int* n, const int* itol, const double* rtol, const double* atol,
             const double* ycur, double* ewt) {
  const int nn = *n;
  switch (*itol) {
    case 2:
      for (int i = 0; i < nn; ++i) ewt[i] = rtol[0] * std::fabs(ycur[i]) + atol[i];
      break;
    case 3:
      for (int i = 0; i < nn; ++i) ewt[i] = rtol[i] * std::fabs(ycur[i]) + atol[0];
      break;
    case 4:
      for (int i = 0; i < nn; ++i) ewt[i] = rtol[i] * std::fabs(ycur[i]) + atol[i];
      break;
    default:
      for (int i = 0; i < nn; ++i) ewt[i] = rtol[0] * std::fabs(ycur[i]) + atol[0];
      break;
  }
}

// Root mean square of v[i]*w[i]: v = (3, 4) with unit weights gives sqrt(25/2), about 3.54. n must
// be positive, since n = 0 divides zero by zero.
double dvnorm_(const int* n, const double* v, const double* w) {
  const int nn = *n;
  double sum = 0.0;
  for (int i = 0; i < nn; ++i) {
    const double p = v[i] * w[i];
    sum += p * p;
  }
  return std::sqrt(sum / nn);
}

// Fills only the columns of the chosen method, and in column q of elco only rows 1..q+1; other
// entries keep their old contents, BDF columns 6..12 included.
void dcfode_(const int* meth, double* elco, double* tesco) {
  // elco(i, q) = elco[(q-1)*13 + i-1], tesco(i, q) = tesco[(q-1)*3 + i-1]
  auto el = [elco](int i, int q) -> double& { return elco[(q - 1) * 13 + (i - 1)]; };
  auto ts = [tesco](int i, int q) -> double& { return tesco[(q - 1) * 3 + (i - 1)]; };
  double pc[14];  // pc[1..13]: coefficients of the product polynomial, pc[1] constant
  if (*meth == 2) {
    // BDF, orders 1..5: p(x) = (x+1)(x+2)...(x+q)
    pc[1] = 1.0;
    double rq1fac = 1.0;
    for (int nq = 1; nq <= 5; ++nq) {
      const int nqp1 = nq + 1;
      pc[nqp1] = 0.0;
      // Multiplies the polynomial by (x + nq) in place. Going downwards keeps pc[i-1] at its old
      // value until it is used, which is also why pc[1] comes last.
      for (int i = nq + 1; i >= 2; --i) pc[i] = pc[i - 1] + nq * pc[i];
      pc[1] = nq * pc[1];
      // Dividing by pc[2] makes el(2, nq) equal 1. For nq = 2 the product is x^2 + 3x + 2, giving
      // 2/3, 1, 1/3.
      for (int i = 1; i <= nqp1; ++i) el(i, nq) = pc[i] / pc[2];
      ts(1, nq) = rq1fac;
      ts(2, nq) = nqp1 / el(1, nq);
      ts(3, nq) = (nq + 2) / el(1, nq);
      rq1fac /= nq;
    }
    return;
  }
  // Adams, orders 1..12: p(x) = (x+1)(x+2)...(x+q-1)
  el(1, 1) = 1.0;
  el(2, 1) = 1.0;
  ts(1, 1) = 0.0;
  ts(2, 1) = 2.0;
  ts(1, 2) = 1.0;
  // The loop below sets ts(3, nq-1), so it stops at order 11 and order 12 needs its value here.
  ts(3, 12) = 0.0;
  pc[1] = 1.0;
  double rqfac = 1.0;
  for (int nq = 2; nq <= 12; ++nq) {
    const double rq1fac = rqfac;  // 1/(q-1)!
    rqfac = rqfac / nq;           // 1/q!
    const int nqm1 = nq - 1;
    const double fnqm1 = nqm1;
    pc[nq] = 0.0;
    for (int i = nq; i >= 2; --i) pc[i] = pc[i - 1] + fnqm1 * pc[i];
    pc[1] = fnqm1 * pc[1];
    // pint becomes the integral of p(x) over [-1, 0] and xpin that of -x*p(x). For nq = 2, p = x +
    // 1 gives 1/2 and 1/6, hence el(1, 2) = 0.5 and ragq = 12.
    double pint = pc[1];
    double xpin = pc[1] / 2.0;
    double tsign = 1.0;
    for (int i = 2; i <= nq; ++i) {
      tsign = -tsign;
      pint += tsign * pc[i] / i;
      xpin += tsign * pc[i] / (i + 1);
    }
    el(1, nq) = pint * rq1fac;
    el(2, nq) = 1.0;
    for (int i = 2; i <= nq; ++i) el(i + 1, nq) = rq1fac * pc[i] / i;
    const double ragq = 1.0 / (rqfac * xpin);
    ts(2, nq) = ragq;
    // Each pass also feeds the neighbouring orders; the guard keeps order 12 from writing a 13th
    // column.
    if (nq < 12) ts(1, nq + 1) = ragq * rqfac / (nq + 1);
    ts(3, nq - 1) = ragq;
  }
}

// Evaluates the k-th derivative of the history polynomial at t. On an illegal k or t it reports,
// sets iflag to -1 or -2 and leaves dky untouched.
void jorvak_dintdy_(const double* t, const int* k, const double* yh, const int* nyh,
                    double* dky, int* iflag) {
  const Dls001Record& r = dls001_;
  *iflag = 0;
  const int kk = *k;
  if (kk < 0 || kk > r.nord) {
    message(kMsgBadK, 1, kk);
    *iflag = -1;
    return;
  }
  const double margin = 100.0 * r.uround * (std::fabs(r.tcur) + std::fabs(r.hu));
  const double tp = r.tcur - r.hu - (r.hu >= 0.0 ? margin : -margin);
  // The product is positive only when t lies outside the interval, whichever way the integration
  // runs. The roundoff margin widens the old end only, and the message prints that widened end.
  if ((*t - tp) * (*t - r.tcur) > 0.0) {
    message(kMsgBadT, 0, 0, 0, 1, *t);
    message(kMsgTInterval, 0, 0, 0, 2, tp, r.tcur);
    *iflag = -2;
    return;
  }
  const int n = r.neqn;
  const std::ptrdiff_t ld = *nyh;
  // The columns of YHIST are scaled by powers of h, so s uses h although the interval test uses
  // hu.
  const double s = (*t - r.tcur) / r.h;
  // c(j) = j!/(j-k)!
  auto factor = [kk](int j) {
    double c = 1.0;
    for (int jj = j - kk + 1; jj <= j; ++jj) c *= jj;
    return c;
  };
  const int nq = r.nord;
  double c = factor(nq);
  const double* col = yh + nq * ld;
  for (int i = 0; i < n; ++i) dky[i] = c * col[i];
  // Horner's scheme from the highest column down to k. With order 2 and k = 1 it yields col1 +
  // 2*s*col2, which the final h^-k turns into y'.
  for (int j = nq - 1; j >= kk; --j) {
    c = factor(j);
    col = yh + j * ld;
    for (int i = 0; i < n; ++i) dky[i] = c * col[i] + s * dky[i];
  }
  if (kk != 0) {
    const double rk = std::pow(r.h, static_cast<double>(-kk));
    for (int i = 0; i < n; ++i) dky[i] = rk * dky[i];
  }
}

// Two block copies suffice because the layout has no gaps within the reals or within the integers.
// A restore overwrites the whole record.
void dsrcom_(double* rsav, int* isav, const int* job) {
  unsigned char* reals = reinterpret_cast<unsigned char*>(&dls001_);
  unsigned char* ints = reals + offsetof(Dls001Record, initdone);
  if (*job == 2) {
    std::memcpy(reals, rsav, kDls001Reals * sizeof(double));
    std::memcpy(ints, isav, kDls001Integers * sizeof(int));
  } else {
    std::memcpy(rsav, reals, kDls001Reals * sizeof(double));
    std::memcpy(isav, ints, kDls001Integers * sizeof(int));
  }
}

}  // extern "C"

namespace Jorvak {
namespace odepack {

// Returns false, with h0 unset, when tout is too close to t to be told apart from roundoff.
// Otherwise h0 points towards tout and never exceeds the distance to it.
bool starting_step(int n, int itol, const double* rtol, const double* atol, const double* y,
                   double t, double tout, double uround, double ydot_norm, double* h0) {
  const double tdist = std::fabs(tout - t);
  const double w0 = std::max(std::fabs(t), std::fabs(tout));
  if (tdist < 2.0 * uround * w0) return false;
  double tol = rtol[0];
  if (itol > 2) {
    for (int i = 0; i < n; ++i) tol = std::max(tol, rtol[i]);
  }
  // With purely absolute tolerances a relative one is derived from atol/|y|; zero components are
  // skipped to avoid the division.
  if (tol <= 0.0) {
    double atoli = atol[0];
    for (int i = 0; i < n; ++i) {
      if (itol == 2 || itol == 4) atoli = atol[i];
      const double ayi = std::fabs(y[i]);
      if (ayi != 0.0) tol = std::max(tol, atoli / ayi);
    }
  }
  tol = std::max(tol, 100.0 * uround);
  tol = std::min(tol, 0.001);
  // For t = 0, tout = 1, tol = 0.001 and ydot_norm = 1000 both terms are 1000, so the step is
  // 1/sqrt(2000), about 0.022.
  const double sum = 1.0 / (tol * w0 * w0) + tol * ydot_norm * ydot_norm;
  *h0 = std::copysign(std::min(1.0 / std::sqrt(sum), tdist), tout - t);
  return true;
}

bool critical_time_hit(const Dls001Record& r, double tcrit) {
  const double hmx = std::fabs(r.tcur) + std::fabs(r.h);
  return std::fabs(r.tcur - tcrit) <= 100.0 * r.uround * hmx;
}

// Multiplying by h makes the test work in both directions. With tcur = 0.9, h = 0.3 and tcrit = 1,
// h drops to just under 0.1. Only h changes here; YHIST is not rescaled.
bool shorten_to_critical_time(Dls001Record& r, double tcrit) {
  if ((r.tcur + r.h * (1.0 + 4.0 * r.uround) - tcrit) * r.h <= 0.0) return false;
  // The factor just below 1 keeps roundoff from carrying the step past tcrit.
  r.h = (tcrit - r.tcur) * (1.0 - 4.0 * r.uround);
  return true;
}

// The index is 1-based; the first of equal maxima wins, and 1 is returned if all products are
// zero.
int largest_error_component(int n, const double* acor, const double* ewt) {
  double big = 0.0;
  int imxer = 1;
  for (int i = 0; i < n; ++i) {
    const double size = std::fabs(acor[i] * ewt[i]);
    if (big < size) {
      big = size;
      imxer = i + 1;
    }
  }
  return imxer;
}

// Positions are 1-based and the two ranges may overlap, so the copy direction follows the shift:
// moving from 21 to 25 must start at the end, or entries would be overwritten before being read.
void move_history(double* rwork, int old_start, int new_start, std::int64_t length) {
  double* from = rwork + (old_start - 1);
  double* to = rwork + (new_start - 1);
  if (new_start < old_start) {
    for (std::int64_t i = 0; i < length; ++i) to[i] = from[i];
  } else {
    for (std::int64_t i = length - 1; i >= 0; --i) to[i] = from[i];
  }
}

}  // namespace odepack
}  // namespace Jorvak
