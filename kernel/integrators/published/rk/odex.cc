/*
 * Integrates y' = f(x, y) with the explicit midpoint rule, extrapolated over increasing numbers of
 * substeps, and adapts both step size and order. odex_ checks the options, splits the caller's
 * work arrays and hands them to odxcor_, which runs the step loop and has midex_ compute one
 * tableau line at a time. For dense output odxcor_ also gathers midpoint data, which interp_ turns
 * into polynomial coefficients. contex_ evaluates these with the step start, length and degree
 * held in conodx_. That record describes one step, so coefficients must be evaluated before a
 * later step replaces it.
 */
#include "kernel/integrators/published/rk/rk_internal.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/integrators/published/rk/message_unit.h"
#include "kernel/integrators/published/rk/work_array.h"

// Set by odxcor_ once a dense step has passed its interpolation check and before the output
// routine is called; read by contex_.
JorvakConodxRecord conodx_ = {0.0, 1.0, -1};

namespace {

using Jorvak::rk::MessageLine;
using Jorvak::rk::option;
using Jorvak::rk::tolerance;

// The tableau T(j, i) (kmax x n, line j fastest), the stored derivatives dsave(l, c)
// (dsize x ndc), the midpoint values msave(j, c) (kmax x ndc): 1-based lines and dense
// components, 0-based equations.
inline double& tableau(double* t, int kmax, int j, int i) { return t[(j - 1) + i * kmax]; }
inline double& column(double* a, int rows, int l, int c) { return a[(l - 1) + (c - 1) * rows]; }

// Extrapolation factor of line j against line l: (n_j / n_l)^2 - 1.
inline double extrapolationFactor(const int* nj, int j, int l) {
  // The cast keeps the quotient from being truncated: 6 substeps against 4 give 1.5 and a factor
  // of 1.25, where integer division would give 1 and a factor of 0.
  const double r = static_cast<double>(nj[j - 1]) / nj[l - 1];
  return r * r - 1.0;
}

// Aitken-Neville over the lines lo..hi of a table whose line l of column c is at(l, c),
// for the columns 1..columns: line lo ends up with the extrapolated value.
template <class At>
void extrapolate(const int* nj, int lo, int hi, int columns, At at) {
  // Works in place: when line j is added, at(l - 1) still holds the entry of the line before and
  // at(l) already that of line j. This is why l must run downwards. With 2 and 4 substeps the
  // factor is 3, so at(1) becomes at(2) + (at(2) - at(1)) / 3. Lines above lo are left with
  // intermediate values, and lo == hi leaves the table as it is.
  for (int j = lo + 1; j <= hi; ++j)
    for (int l = j; l >= lo + 1; --l) {
      const double fac = extrapolationFactor(nj, j, l - 1);
      for (int c = 1; c <= columns; ++c) at(l - 1, c) = at(l, c) + (at(l, c) - at(l - 1, c)) / fac;
    }
}

}  // namespace

extern "C" {

// Computes line j of the tableau for a step of size h from (x, y), then the error estimate, the
// proposed step hp and the work per unit step wu of that line. Lines must be computed in the order
// 1, 2, ..., since each one extrapolates with the entries the previous one left in t. On abandon
// the step h is already reduced and the caller has to start the step again.
void midex_(const int* j, const double* x, const double* y, double* h, const double* hmax,
            const int* n, JorvakRkRhs fcn, double* fm, double* u1, double* u2, const double* f0,
            double* t, const int* nj, double* hp, double* wu, double* err, double* fac,
            const double* cost, const double* sigma1, const double* uround, const double* rho1,
            const double* rho2, const double* sigma2, double* scl, int* abandon,
            const double* sigma3, int* reject, const int* kmax, const double* rtol,
            const double* atol, const int* itol, const int* mstab, const int* jstab,
            double* errPrev, double* dsave, const int* dsize, const int* iout, int* dcount,
            double* msave, const int* clist, const int* ndc, double* rdata, int* idata,
            int* nfcn) {
  const int line = *j;
  const int nn = *n;
  const int km = *kmax;
  const int nd = *ndc;
  const int steps = nj[line - 1];
  const int mid = steps / 2;
  const double hj = *h / steps;
  const bool dense = *iout >= 2;
  auto giveUp = [&] {
    *abandon = 1;
    *h *= *sigma3;
    *reject = 1;
  };

  for (int i = 0; i < nn; ++i) {
    // Two-step recursion: u1 holds the value one substep behind u2. An Euler step supplies the
    // second starting value.
    u1[i] = y[i];
    u2[i] = y[i] + hj * f0[i];
  }
  for (int step = 1; step <= steps - 1; ++step) {
    // At the top of the loop u2 is the approximation at x + step * hj, so at step == mid it
    // belongs to the middle of the step. It must be saved before the recursion moves on.
    if (dense && step == mid)
      for (int c = 1; c <= nd; ++c) column(msave, km, line, c) = u2[clist[c - 1] - 1];
    const double xs = *x + step * hj;
    fcn(n, &xs, u2, fm, rdata, idata);
    if (dense && std::abs(step - mid) <= 2 * line - 1) {
      ++*dcount;
      for (int c = 1; c <= nd; ++c) column(dsave, *dsize, *dcount, c) = fm[clist[c - 1] - 1];
    }
    for (int i = 0; i < nn; ++i) {
      const double us = u1[i];
      u1[i] = u2[i];
      u2[i] = us + 2.0 * hj * fm[i];
    }
    // Stability check: the derivative must not move by more than twice its own size.
    if (step <= *mstab && line <= *jstab) {
      double q1 = 0.0, q2 = 0.0;
      for (int i = 0; i < nn; ++i) {
        q1 += (f0[i] / scl[i]) * (f0[i] / scl[i]);
        q2 += ((fm[i] - f0[i]) / scl[i]) * ((fm[i] - f0[i]) / scl[i]);
      }
      // Both sums are squares, hence 4 for a factor of two. uround keeps the quotient defined when
      // f0 is zero; any noticeable change of the derivative then abandons the step.
      if (q2 / std::max(*uround, q1) > 4.0) {
        *nfcn += step;
        giveUp();
        return;
      }
    }
  }
  // Smoothing step.
  const double xe = *x + *h;
  fcn(n, &xe, u2, fm, rdata, idata);
  if (dense && mid <= 2 * line - 1) {
    ++*dcount;
    for (int c = 1; c <= nd; ++c) column(dsave, *dsize, *dcount, c) = fm[clist[c - 1] - 1];
  }
  // After the loop u1 belongs to substep steps - 1 and u2 to the last one. The average with hj *
  // fm removes the oscillating part of the midpoint rule, which leaves an error expansion in even
  // powers of hj; the squared ratios in extrapolationFactor() depend on that.
  for (int i = 0; i < nn; ++i) tableau(t, km, line, i) = (u1[i] + u2[i] + hj * fm[i]) / 2.0;
  *nfcn += steps;
  if (line == 1) return;

  // Adds this line to the extrapolation. Afterwards entry 1 is the best value and entry 2 the one
  // extrapolated once less; their scaled root mean square difference is the error estimate.
  for (int l = line; l >= 2; --l) {
    const double f = extrapolationFactor(nj, line, l - 1);
    for (int i = 0; i < nn; ++i)
      tableau(t, km, l - 1, i) =
          tableau(t, km, l, i) + (tableau(t, km, l, i) - tableau(t, km, l - 1, i)) / f;
  }
  double e = 0.0;
  for (int i = 0; i < nn; ++i) {
    const double t1 = tableau(t, km, 1, i);
    scl[i] = tolerance(atol, *itol, i) +
             tolerance(rtol, *itol, i) * std::max(std::fabs(y[i]), std::fabs(t1));
    const double d = (t1 - tableau(t, km, 2, i)) / scl[i];
    e += d * d;
  }
  *err = std::sqrt(e / nn);
  if (*err * *uround >= 1.0 || (line > 2 && *err >= *errPrev)) {
    giveUp();
    return;
  }
  *errPrev = std::max(4.0 * *err, 1.0);
  const double expo = 1.0 / (2 * line - 1);
  const double facMin = std::pow(*rho1, expo);
  double q = std::min(*rho2 / facMin, std::max(facMin, std::pow(*err / *sigma1, expo) / *sigma2));
  q = 1.0 / q;
  *fac = q;
  hp[line - 1] = std::min(std::fabs(*h) * q, *hmax);
  // Evaluations per unit of x: the measure by which odxcor_ compares orders.
  wu[line - 1] = cost[line - 1] / hp[line - 1];
}

// Turns the data of a step into interpolation coefficients in place. Per component the slots hold
// the left value, h times the left slope, the right value, h times the right slope, then the
// midpoint value and its scaled derivatives. The first four become a cubic that matches both ends;
// the others become derivatives at the midpoint of a correction that is multiplied by s^2 (1 -
// s)^2. A negative deg leaves just the cubic.
void interp_(const int* ndc1, double* dout, const int* deg) {
  const int nd = *ndc1;
  const int dg = *deg;
  for (int c = 0; c < nd; ++c) {
    double* d = dout + c;  // d[k * nd] is dout(k * ndc1 + c)
    const double vl = d[0], sl = d[nd], vr = d[2 * nd], sr = d[3 * nd];
    const double delta = vr - vl;
    const double alpha = delta - sr;
    const double beta = sl - delta;
    d[nd] = delta;
    d[2 * nd] = alpha;
    d[3 * nd] = beta;
    if (dg < 0) continue;
    // p0 to p3 are the value and the first three derivatives of the cubic at s = 1/2. They are
    // subtracted because the correction has to supply only what the cubic misses; higher
    // derivatives of a cubic are zero.
    const double p0 = (vl + vr) / 2.0 + (alpha + beta) / 8.0;
    const double p1 = delta + (alpha - beta) / 4.0;
    const double p2 = sr - sl;
    const double p3 = 6.0 * (beta - alpha);
    // z_m replaces the m-th derivative datum in place; later z need only earlier ones.
    auto z = [&](int m) -> double& { return d[(m + 4) * nd]; };
    z(0) = 16.0 * (z(0) - p0);
    if (dg >= 1) z(1) = 16.0 * (z(1) - p1);
    if (dg >= 2) z(2) = 16.0 * (z(2) - p2 + z(0));
    if (dg >= 3) z(3) = 16.0 * (z(3) - p3 + 3.0 * z(1));
    // With t = s - 1/2 the weight is 1/16 - t^2 / 2 + t^4. Differentiating weight times correction
    // m times at t = 0 and solving for the newest term gives the factor 16 and the terms in z(m -
    // 2) and z(m - 4). Both are already converted, so m must ascend. For m = 4, g1 is 6 and g2 is
    // 24.
    for (int m = 4; m <= dg; ++m) {
      const double g1 = m * (m - 1) / 2.0;
      const double g2 = (m % 2 == 1) ? 2.0 * g1 * (m - 2) * (m - 3)
                                     : static_cast<double>(m) * (m - 1) * (m - 2) * (m - 3);
      z(m) = 16.0 * (z(m) + g1 * z(m - 2) - g2 * z(m - 4));
    }
  }
}

// Step loop, written as a small state machine. Here k is the target line and kreach the last line
// computed in the step. A step ends in Accept or Reject, or returns to StartStep when midex_
// abandons it or the dense output is too inaccurate.
void odxcor_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             double* hmax, double* h, const double* rtol, const double* atol, const int* itol,
             const int* kmax, JorvakOdexOutput solout, const int* iout, int* idid,
             const int* nmax, const double* uround, double* fm, double* u1, double* u2,
             double* f0, double* scl, double* t, double* dsave, double* msave, double* hp,
             double* wu, double* cost, double* efac, double* dout, const int* nj, int* dptr,
             const int* nsequ, const int* mstab, const int* jstab, const int* iderr,
             const int* degdrop, const double* sigma3, const double* rho1, const double* rho2,
             const double* rho3, const double* rho4, const double* sigma1,
             const double* sigma2, int* clist, const int* ndc, double* rdata, int* idata,
             int* nfcn, int* nstep, int* naccpt, int* nrejct, const int* keepsController,
             int* controllerOrder, double* controllerDense) {
  const int nn = *n;
  const int km = *kmax;
  // A call that takes up where the output routine stopped the last one goes on with that
  // call's order, step, dense-output step bound, weights, work estimates and f at (x, y):
  // the steps of a call never stopped.
  const bool resumes = *keepsController != 0 && *controllerOrder > 0;
  const int nd = *ndc;
  const int ndc1 = std::max(nd, 1);
  // Room for 4j - 1 stored derivatives in each line j, summed over 1..km. odex_ reserves the same
  // size.
  const int dsize = 2 * km * km + km;
  const bool dense = *iout >= 2;

  // Evaluations needed to reach line j, with the one at the start of the step included: substeps
  // 2, 4, 6 give costs 3, 7, 13.
  cost[0] = nj[0] + 1;
  for (int j = 2; j <= km; ++j) cost[j - 1] = cost[j - 2] + nj[j - 1];
  if (!resumes)
    for (int i = 0; i < nn; ++i)
      scl[i] = tolerance(atol, *itol, i) + tolerance(rtol, *itol, i) * std::fabs(y[i]);
  const double posneg = (*xend - *x) >= 0.0 ? 1.0 : -1.0;
  // Initial target line from the tolerance (a tolerance of 0 or NaN gives the top line).
  double kStart = 1.5 - 0.6 * std::log10(rtol[0]);
  if (!(kStart <= km - 1)) kStart = km - 1;
  int k = resumes ? *controllerOrder : std::max(2, static_cast<int>(kStart));
  *hmax = std::fabs(*hmax);
  // A given step of 0 starts as 1e-4, unless hmax or half the interval is smaller.
  if (!resumes)
    *h = posneg * std::min({std::max(std::fabs(*h), 1.0e-4), *hmax, std::fabs(*xend - *x) / 2.0});
  double hdense = resumes ? *controllerDense : *hmax;
  if (dense) {
    // dptr[j] is the index of the last derivative that midex_ stores for line j; line j occupies
    // dptr[j - 1] + 1 to dptr[j]. Substeps 2, 6, 10 give 0, 2, 8, 18.
    dptr[0] = 0;
    for (int j = 1; j <= km; ++j)
      dptr[j] = dptr[j - 1] + 4 * j - 2 + (nj[j - 1] > 4 * j - 2 ? 1 : 0);
    // Scales the highest dense coefficient to an interpolation error, one factor per degree mu.
    // For mu = 1 it is 0.5 * sqrt(1/5) / 25, about 0.0089.
    for (int mu = 1; mu <= 2 * km; ++mu) {
      const double base = 0.5 * std::sqrt(static_cast<double>(mu) / (mu + 4));
      double v = 1.0 / ((mu + 4.0) * (mu + 4.0));
      for (int j = 1; j <= mu; ++j) v *= base / j;
      efac[mu - 1] = v;
    }
  }
  if (!resumes)
    for (int j = 0; j < km; ++j) hp[j] = wu[j] = 0.0;

  // The output routine sees the true number of dense components: with none, contex_ finds
  // no component instead of reading the step-number sequence as a component list.
  int ncoef = std::max((2 * km + 5) * nd, 1);
  int oflag = 0;
  // The step number and the two sizes go out as local copies. A negative oflag asks for a stop; if
  // the routine leaves the flag alone, integration goes on.
  auto output = [&](double xPrev) {
    int ncall = *naccpt + 1;
    int nArg = nn;
    int ndArg = nd;
    solout(&ncall, &xPrev, x, y, &nArg, dout, &ncoef, clist, &ndArg, rdata, idata, &oflag);
    return oflag >= 0;
  };
  auto failureExit = [&] {
    MessageLine(6).text(" EXIT OF ODEX AT X=").fractionD(*x).text("   H=").fractionD(*h);
    *idid = -1;
  };
  if (*iout >= 1 && !output(*x)) {
    failureExit();
    return;
  }

  double err = 0.0;
  double errPrev = 1.0e10;
  double fac = 0.0;
  int reject = 0;
  int abandon = 0;
  bool last = false;
  int kreach = 0;
  int dcount = 0;
  auto computeLine = [&](int j) {
    midex_(&j, x, y, h, hmax, n, fcn, fm, u1, u2, f0, t, nj, hp, wu, &err, &fac, cost, sigma1,
           uround, rho1, rho2, sigma2, scl, &abandon, sigma3, &reject, kmax, rtol, atol, itol,
           mstab, jstab, &errPrev, dsave, &dsize, iout, &dcount, msave, clist, ndc, rdata,
           idata, nfcn);
    return abandon == 0;
  };

  enum class Next { StartStep, BasicStep, NextLine, Accept, Reject };
  Next next = Next::StartStep;
  for (;;) {
    switch (next) {
      case Next::StartStep: {
        abandon = 0;
        // The only successful exit: the distance left is within ten rounding units of x.
        if (0.1 * std::fabs(*xend - *x) <= std::fabs(*x) * *uround) {
          *idid = 1;
          return;
        }
        *h = posneg * std::min({std::fabs(*h), std::fabs(*xend - *x), *hmax, std::fabs(hdense)});
        // A step that would leave less than about 1 percent of itself is stretched to the end,
        // which avoids a tiny final step. From x = 0 with h = 0.995 and xend = 1, h becomes 1.
        if ((*x + 1.01 * *h - *xend) * posneg > 0.0) {
          *h = *xend - *x;
          last = true;
        }
        // With dense output the derivative at the start is the one computed at the end of
        // the step before. The counter counts every evaluation where it is made.
        const bool first = *nstep == 0 && !resumes;
        if (first || *iout != 2) {
          fcn(n, x, y, f0, rdata, idata);
          ++*nfcn;
        }
        if (first || last) {
          // First and last step: lines 1..k, accepted at the first converged line.
          dcount = 0;
          ++*nstep;
          next = Next::NextLine;
          for (int j = 1; j <= k; ++j) {
            kreach = j;
            if (!computeLine(j)) {
              next = Next::StartStep;
              break;
            }
            if (j > 1 && err <= 1.0) {
              next = Next::Accept;
              break;
            }
          }
        } else {
          next = Next::BasicStep;
        }
        break;
      }
      case Next::BasicStep: {
        dcount = 0;
        ++*nstep;
        if (*nstep >= *nmax) {
          failureExit();
          return;
        }
        kreach = k - 1;
        next = Next::NextLine;
        for (int j = 1; j <= k - 1; ++j)
          if (!computeLine(j)) {
            next = Next::StartStep;
            break;
          }
        if (next == Next::StartStep) break;
        // Convergence monitor in line k - 1, then line k.
        if (k != 2 && !reject) {
          if (err <= 1.0) {
            next = Next::Accept;
            break;
          }
          // Two more lines may still bring the error down, so the limit grows with both. With 8
          // and 10 substeps in lines k and k + 1 the bound is 20, and an error over 400 is
          // rejected without computing them.
          const double bound = nj[k] * nj[k - 1] / 4.0;
          if (err > bound * bound) {
            next = Next::Reject;
            break;
          }
        }
        kreach = k;
        if (!computeLine(k)) {
          next = Next::StartStep;
          break;
        }
        if (err <= 1.0) next = Next::Accept;
        break;
      }
      case Next::NextLine: {
        // Hope for convergence in line k + 1.
        const double bound = nj[k] / 2.0;
        if (err > bound * bound) {
          next = Next::Reject;
          break;
        }
        kreach = k + 1;
        if (!computeLine(k + 1)) {
          next = Next::StartStep;
          break;
        }
        next = err > 1.0 ? Next::Reject : Next::Accept;
        break;
      }
      case Next::Reject: {
        // Lines beyond kreach have no fresh hp and wu for this step, so k must not exceed it. The
        // next lower order is taken if its work is below rho3 times that of line k.
        k = std::min({k, kreach, km - 1});
        if (k > 2 && wu[k - 2] < wu[k - 1] * *rho3) --k;
        ++*nrejct;
        *h = posneg * hp[k - 1];
        reject = 1;
        // Skips StartStep because x, y and f0 are unchanged.
        next = Next::BasicStep;
        break;
      }
      case Next::Accept: {
        const double xold = *x;
        *x += *h;
        if (dense) {
          // Highest midpoint derivative used: 4 lines with degdrop 4 give 5. The result can be
          // negative, for instance -1 for 2 lines and degdrop 6; the loop below is then skipped
          // and the cubic alone remains.
          const int deg = 2 * kreach - *degdrop + 1;
          auto D = [&](int slot, int c) -> double& { return dout[slot * ndc1 + c - 1]; };
          auto M = [&](int l, int c) -> double& { return column(msave, km, l, c); };
          auto S = [&](int l, int c) -> double& { return column(dsave, dsize, l, c); };
          for (int c = 1; c <= nd; ++c) {
            const int i = clist[c - 1] - 1;
            D(0, c) = y[i];
            D(1, c) = *h * f0[i];
            D(2, c) = tableau(t, km, 1, i);
          }
          // Must come before the derivative loop, which reuses msave as scratch space; the
          // extrapolated midpoint value is saved in slot 4 first.
          extrapolate(nj, 1, kreach, nd, M);
          for (int c = 1; c <= nd; ++c) D(4, c) = M(1, c);
          for (int i = 0; i < nn; ++i) u1[i] = tableau(t, km, 1, i);
          // The end derivative goes to u2, not f0: the differences below still need the old f0,
          // and so does a step repeated because of its dense output.
          fcn(n, x, u1, u2, rdata, idata);
          ++*nfcn;
          for (int c = 1; c <= nd; ++c) D(3, c) = *h * u2[clist[c - 1] - 1];
          // Derivatives at the midpoint from central differences of the stored f values.
          for (int kappa = 1; kappa <= deg; ++kappa) {
            // A derivative of order kappa is taken from lines klo and up, since lower lines hold
            // too few points for the difference.
            const int klo = (kappa + 1) / 2;
            for (int lx = klo; lx <= kreach; ++lx) {
              const double scale = std::pow(nj[lx - 1] / 2.0, kappa - 1);
              for (int c = 1; c <= nd; ++c) M(lx, c) = S(dptr[lx] - 2 * lx + kappa, c) * scale;
            }
            extrapolate(nj, klo, kreach, nd, M);
            for (int c = 1; c <= nd; ++c) D(kappa + 4, c) = *h * M(klo, c);
            if (kappa == deg) break;
            // Sequence 4 has its differences reach back to substep 0, whose derivative is not in
            // dsave because it is f0. It takes part in the first differences only.
            const bool withStart = kappa == 1 && *nsequ == 4;
            for (int lx = (kappa + 2) / 2; lx <= kreach; ++lx) {
              const int lstop = dptr[lx - 1] + kappa + 1 + (withStart ? 2 : 0);
              // Runs downwards in strides of two so that each entry is reduced by a neighbour that
              // has not been overwritten yet. This pass and the next treat the two interleaved
              // halves of a line.
              for (int l = dptr[lx]; l >= lstop; l -= 2)
                for (int c = 1; c <= nd; ++c) S(l, c) -= S(l - 2, c);
              if (withStart)
                for (int c = 1; c <= nd; ++c) S(lstop - 2, c) -= f0[clist[c - 1] - 1];
            }
            for (int lx = (kappa + 2) / 2; lx <= kreach; ++lx)
              for (int l = dptr[lx] - 1; l >= dptr[lx - 1] + kappa + 2; l -= 2)
                for (int c = 1; c <= nd; ++c) S(l, c) -= S(l - 2, c);
          }
          // With no dense component there is nothing to interpolate (and no room for it).
          if (nd > 0) interp_(&ndc1, dout, &deg);
          if (*iderr == 0 && deg >= 1) {
            double errint = 0.0;
            for (int c = 1; c <= nd; ++c) {
              const double v = D(deg + 4, c) / scl[clist[c - 1] - 1];
              errint += v * v;
            }
            errint = std::sqrt(errint / ndc1) * efac[deg - 1];
            // The divisor is at least 0.01, so the bound is at most 100 times the step just made.
            // For deg = 5 and errint = 10 it is 10^(1/9), about 1.29, which gives 0.77 h. The step
            // is repeated only above 10; below that hdense just limits the next one.
            hdense = *h / std::max(std::pow(errint, 1.0 / (deg + 4)), 0.01);
            if (errint > 10.0) {
              *h = hdense;
              *x = xold;
              ++*nrejct;
              reject = 1;
              next = Next::StartStep;
              break;
            }
          }
          // Done after the last point at which the step can be rejected. With iout = 2 this saves
          // the evaluation at the start of the next step.
          for (int i = 0; i < nn; ++i) f0[i] = u2[i];
          // The length the step really covers, so that the dense output meets both ends.
          conodx_.stepStart = xold;
          conodx_.stepLength = *x - xold;
          conodx_.degree = deg;
        }
        for (int i = 0; i < nn; ++i) y[i] = tableau(t, km, 1, i);
        ++*naccpt;
        const bool stopped = *iout >= 1 && !output(xold);
        if (stopped && *keepsController == 0) {
          failureExit();
          return;
        }
        // Order for the next step.
        int knew;
        if (kreach == 2) {
          knew = reject ? 2 : std::min(3, km - 1);
        } else if (kreach <= k) {
          // Starts from the line that converged, goes one down if that is clearly cheaper (rho3)
          // and one up if the work was still falling (rho4). The later test overrides the earlier
          // one.
          knew = kreach;
          if (wu[kreach - 2] < wu[kreach - 1] * *rho3) knew = kreach - 1;
          if (wu[kreach - 1] < wu[kreach - 2] * *rho4) knew = std::min(kreach + 1, km - 1);
        } else {
          // Convergence came only in line k + 1, so the choice starts one below it.
          knew = kreach - 1;
          if (kreach > 3 && wu[kreach - 3] < wu[kreach - 2] * *rho3) knew = kreach - 2;
          if (wu[kreach - 1] < wu[knew - 1] * *rho4) knew = std::min(kreach, km - 1);
        }
        // Right after a rejection neither the order nor the step may grow.
        if (reject) {
          k = std::min(knew, kreach);
          *h = posneg * std::min(std::fabs(*h), std::fabs(hp[k - 1]));
          reject = 0;
        } else {
          // An order above kreach has no hp of its own, so that of line kreach is scaled by the
          // cost ratio, which assumes equal work per unit step. Costs 21 and 31 enlarge the step
          // by about 1.48. If the step converged before line k and work was falling, the cost of
          // line knew + 1 is used; knew <= km - 1 keeps that index inside the array.
          double hnew;
          if (knew <= kreach)
            hnew = hp[knew - 1];
          else if (kreach < k && wu[kreach - 1] < wu[kreach - 2] * *rho4)
            hnew = hp[kreach - 1] * cost[knew] / cost[kreach - 1];
          else
            hnew = hp[kreach - 1] * cost[knew - 1] / cost[kreach - 1];
          k = knew;
          *h = posneg * std::fabs(hnew);
        }
        if (stopped) {
          // A stop to be taken up: the order and the step bound of the next step kept, no
          // message (nothing failed).
          *controllerOrder = k;
          *controllerDense = hdense;
          *idid = -1;
          return;
        }
        next = Next::StartStep;
        break;
      }
    }
  }
}

// Resolves the options, where 0 selects a default, and reports each wrong one it finds before
// giving up, so that a single call shows several mistakes. In that case idid is -1 and f is not
// called.
void odex_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend, double* h,
           const double* rtol, const double* atol, const int* itol, JorvakOdexOutput solout,
           const int* iout, double* work, const int* lwork, int* iwork, const int* liwork,
           double* rdata, int* idata, int* idid) {
  const int nn = *n;
  const int lw = *lwork;
  const int liw = *liwork;
  int nfcn = 0, nstep = 0, naccpt = 0, nrejct = 0;
  bool failed = false;

  int nmax = option(iwork, liw, 1);
  if (nmax == 0) {
    nmax = 10000;
  } else if (nmax < 0) {
    MessageLine(6).text(" WRONG INPUT IWORK(1)=").integer(nmax);
    failed = true;
  }
  int km = option(iwork, liw, 2);
  if (km == 0) {
    km = 9;
  } else if (km <= 2) {
    MessageLine(6).text(" CURIOUS INPUT IWORK(2)=").integer(km);
    failed = true;
  }
  int nsequ = option(iwork, liw, 3);
  if (nsequ == 0) {
    nsequ = *iout <= 1 ? 1 : 4;
  } else if (nsequ <= 0 || nsequ >= 6) {
    MessageLine(6).text(" CURIOUS INPUT IWORK(3)=").integer(nsequ);
    failed = true;
  } else if (nsequ <= 3 && *iout >= 2) {
    MessageLine(6).text(" IWORK(3) NOT COMPATIBLE WITH IOUT");
    failed = true;
  }
  int mstab = option(iwork, liw, 4);
  if (mstab == 0) mstab = 1;
  int jstab = option(iwork, liw, 5);
  if (jstab == 0) jstab = 2;
  int iderr = option(iwork, liw, 6);
  if (iderr == 0) {
    iderr = *iout <= 1 ? 1 : 0;
  } else if (*iout <= 1) {
    MessageLine(6).text(" ERROR ESTIMATION IN DENSE OUTPUT").text(" NOT POSSIBLE, WRONG IWORK(6)=")
        .integer(iderr);
    failed = true;
  }
  int degdrop = option(iwork, liw, 7);
  if (degdrop == 0) {
    degdrop = 4;
  } else if (degdrop <= 0 || degdrop >= 7) {
    MessageLine(6).text(" WRONG INPUT IWORK(7)=").integer(degdrop);
    failed = true;
  }
  int ndc = option(iwork, liw, 8);
  if (ndc < 0 || ndc > nn) {
    MessageLine(6).text(" CURIOUS INPUT IWORK(8)=").integer(ndc);
    failed = true;
    // The storage requirements below are computed from ndc; zero keeps a wrong value out of them.
    ndc = 0;
  } else {
    // The list is filled only where the array holds it; a short array is reported below.
    if (ndc == nn && liw >= ndc + 20)
      for (int i = 1; i <= nn; ++i) iwork[20 + i - 1] = i;
    // Dense output reads the components named in the list: a number outside 1..n would
    // index past the solution.
    if (*iout >= 2 && liw >= ndc + 20) {
      for (int j = 1; j <= ndc; ++j) {
        const int comp = iwork[20 + j - 1];
        if (comp < 1 || comp > nn) {
          MessageLine(6).text(" CURIOUS INPUT FOR DENSE COMPONENT IWORK(").integer(20 + j)
              .text(")=").integer(comp);
          failed = true;
        }
      }
    }
  }

  double uround = option(work, lw, 1);
  if (uround == 0.0) uround = 2.3e-16;
  if (uround <= 1e-35 || uround >= 1.0) {
    MessageLine(6).text(" WHICH MACHINE DO YOU HAVE? YOUR UROUND WAS:").real(option(work, lw, 1));
    failed = true;
  }
  // IWORK(9) = 1 keeps the step control across a stop by the output routine: IWORK(10) the
  // order, WORK(10) the dense-output step bound, WORK(11) the resolved HMAX.
  const int keepsController = option(iwork, liw, 9) == 1 ? 1 : 0;
  int controllerOrder = keepsController ? option(iwork, liw, 10) : 0;
  double controllerDense = keepsController ? option(work, lw, 10) : 0.0;
  double hmax = option(work, lw, 2);
  // Resumed, the default HMAX stays that of the call that began the run.
  if (hmax == 0.0) hmax = controllerOrder > 0 ? option(work, lw, 11) : *xend - *x;
  double sigma3 = option(work, lw, 3);
  if (sigma3 == 0.0) sigma3 = 0.5;
  // Must be below 1, since an abandoned step is repeated with sigma3 * h and would otherwise not
  // shrink.
  if (sigma3 <= uround || sigma3 >= 1.0) {
    MessageLine(6).text(" CURIOUS INPUT WORK(3)=").real(sigma3);
    failed = true;
  }
  auto orDefault = [&](int k, double d) {
    const double v = option(work, lw, k);
    return v == 0.0 ? d : v;
  };
  const double rho1 = orDefault(4, 0.02);
  const double rho2 = orDefault(5, 4.0);
  const double rho3 = orDefault(6, 0.8);
  const double rho4 = orDefault(7, 0.9);
  const double sigma1 = orDefault(8, 0.65);
  const double sigma2 = orDefault(9, 0.94);

  // Partition: fm, u1, u2, f0, scl, the tableau, dsave, msave, hp, wu, cost, efac, dout.
  const long long k = km;
  // Five vectors and the tableau take n (k + 5), the arrays hp, wu, cost and efac 5k, the option
  // block 20. Per dense component dsave, msave and dout add 2k^2 + k, k and 2k + 5. For n = 2, k =
  // 9 and no dense component that is 93. This has to change together with the partition below.
  const long long needWork =
      nn * (k + 5) + 5 * k + 20 + (2 * k * (k + 2) + 5) * static_cast<long long>(ndc);
  if (needWork > lw) {
    MessageLine(6).text(" INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=").integer(static_cast<int>(needWork));
    failed = true;
  }
  // 20 options, the component list, k step numbers and k + 1 pointers.
  const long long needIwork = 2 * k + 21 + ndc;
  if (needIwork > liw) {
    MessageLine(6).text(" INSUFF. STORAGE FOR IWORK, MIN. LIWORK=").integer(static_cast<int>(needIwork));
    failed = true;
  }
  if (failed) {
    *idid = -1;
    return;
  }

  const int dsize = 2 * km * km + km;
  double* const fm = work + 20;
  double* const u1 = fm + nn;
  double* const u2 = u1 + nn;
  double* const f0 = u2 + nn;
  double* const scl = f0 + nn;
  double* const t = scl + nn;
  double* const dsave = t + km * nn;
  double* const msave = dsave + dsize * ndc;
  double* const hp = msave + km * ndc;
  double* const wu = hp + km;
  double* const cost = wu + km;
  double* const efac = cost + km;
  double* const dout = efac + 2 * km;
  int* const clist = iwork + 20;
  int* const nj = clist + ndc;
  int* const dptr = nj + km;
  // The sequences begin 2, 4, 6, 8; 2, 4, 8, 12; 2, 4, 6, 8, 12, 16; 2, 6, 10, 14; and 4, 8, 12.
  // The numbers are even, which gives each line a substep at the midpoint.
  for (int j = 1; j <= km; ++j) {
    switch (nsequ) {
      case 1: nj[j - 1] = 2 * j; break;
      case 2: nj[j - 1] = j == 1 ? 2 : 4 * (j - 1); break;
      case 3: nj[j - 1] = j <= 3 ? 2 * j : 2 * nj[j - 3]; break;
      case 4: nj[j - 1] = 4 * j - 2; break;
      default: nj[j - 1] = 4 * j; break;
    }
  }
  odxcor_(n, fcn, x, y, xend, &hmax, h, rtol, atol, itol, &km, solout, iout, idid, &nmax,
          &uround, fm, u1, u2, f0, scl, t, dsave, msave, hp, wu, cost, efac, dout, nj, dptr,
          &nsequ, &mstab, &jstab, &iderr, &degdrop, &sigma3, &rho1, &rho2, &rho3, &rho4, &sigma1,
          &sigma2, clist, &ndc, rdata, idata, &nfcn, &nstep, &naccpt, &nrejct, &keepsController,
          &controllerOrder, &controllerDense);
  if (keepsController) {
    iwork[9] = controllerOrder;
    work[9] = controllerDense;
    work[10] = hmax;
  }
  iwork[16] = nfcn;
  iwork[17] = nstep;
  iwork[18] = naccpt;
  iwork[19] = nrejct;
}

// Value of component comp at x within the step described by conodx_. NaN is returned if comp is
// not in the list or coef is too short for the recorded degree.
double contex_(const int* comp, const double* x, const double* coef, const int* ncoef,
               const int* clist, const int* ndc) {
  const int nd = *ndc;
  const int j = Jorvak::rk::denseComponentIndex(*comp, clist, nd);
  if (j < 0) return std::numeric_limits<double>::quiet_NaN();
  const int deg = conodx_.degree;
  // Coefficients of another (larger) call than the one conodx_ describes are not read.
  if (static_cast<long long>(deg >= 0 ? deg + 5 : 4) * nd > *ncoef)
    return std::numeric_limits<double>::quiet_NaN();
  const double s = (*x - conodx_.stepStart) / conodx_.stepLength;
  const double s1 = 1.0 - s;
  const double* c = coef + j;
  // At s = 0 this gives the left value and at s = 1 the left value plus the difference, which is
  // the right one.
  const double p = c[0] + s * (c[nd] + s1 * (s * c[2 * nd] + s1 * c[3 * nd]));
  if (deg < 0) return p;
  double v = c[(deg + 4) * nd];
  // Nested Taylor sum about s = 1/2; dividing by m at each level builds up the factorials. The
  // weight s^2 (1 - s)^2 vanishes with its slope at both ends, so the correction leaves the end
  // values and slopes of the cubic unchanged.
  for (int m = deg; m >= 1; --m) v = c[(m + 3) * nd] + v * (s - 0.5) / m;
  return p + (s * s1) * (s * s1) * v;
}

}  // extern "C"
