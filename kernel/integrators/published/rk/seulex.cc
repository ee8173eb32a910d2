/*
 * Integrates stiff systems M y' = f(x, y) by extrapolating the linearly implicit Euler method,
 * choosing order and step size as it goes. seulex_ checks the options, cuts the caller's work
 * arrays into pieces and hands them to seucor_, which runs the step loop. Within a step seucor_
 * calls seul_ for j = 1, 2, ... in that order, since each call extends in place the tableau left
 * by the one before. On acceptance T(1, .) becomes y; with dense output, dout and coseu_ then
 * describe the step. contsx_ reads both, so its values hold until the next step is worked on.
 */
#include "kernel/integrators/published/rk/seulex.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>

#include "kernel/integrators/published/rk/difference_jacobian.h"
#include "kernel/integrators/published/rk/implicit_driver.h"
#include "kernel/integrators/published/rk/message_unit.h"
#include "kernel/integrators/published/rk/rk_internal.h"
#include "kernel/integrators/published/rk/work_array.h"

// Shared by the whole process: seucor_ writes ndc1 once per integration and the other fields at
// each accepted dense step. Integrations with dense output must therefore not overlap.
JorvakCoseuRecord coseu_ = {0.0, 0.0, 1, 0};

namespace {

using Jorvak::rk::MessageLine;
using Jorvak::rk::option;
using Jorvak::rk::tolerance;

// Component c (0-based) of the dense list: y(clist_c), 0 for the empty slot of a list
// without components.
inline double listed(const double* v, const int* clist, int c) {
  return clist[c] > 0 ? v[clist[c] - 1] : 0.0;
}

// Row i (0-based) of the mass matrix of order `order` times v; false in `any` for a row without
// an entry (an algebraic row). Zero entries are skipped: v may hold no value where M has none.
struct MassShape {
  const double* fmas;
  int ldmas, mlmas, mumas, order;
};
inline double massRowTimes(const MassShape& m, int i, const double* v, bool& any) {
  // With mlmas equal to the order, M is stored full; otherwise as a band with the main diagonal in
  // row mumas. For mlmas = mumas = 1, row 2 spans columns 1 to 3, cut at the matrix edge, and its
  // entry in column 1 lies at band row 2 - 1 + 1 = 2.
  const bool full = m.mlmas == m.order;
  const int first = full ? 0 : std::max(0, i - m.mlmas);
  const int end = full ? m.order : std::min(m.order, i + m.mumas + 1);
  double s = 0.0;
  any = false;
  for (int k = first; k < end; ++k) {
    const std::ptrdiff_t row = full ? i : i - k + m.mumas;
    const double entry = m.fmas[row + static_cast<std::ptrdiff_t>(k) * m.ldmas];
    if (entry == 0.0) continue;
    any = true;
    s += entry * v[k];
  }
  return s;
}

// T(j, i), 1-based, j fastest.
inline double& tab(double* t, int kmax, int j, int i) {
  return t[(j - 1) + static_cast<std::ptrdiff_t>(i - 1) * kmax];
}

}  // namespace

extern "C" {

// Evaluates P = d0 + theta (d1 + (theta - 1)(d2 + (theta - 1)(d3 + ...))) from the rows of dout,
// innermost bracket first. theta is 0 at the step's start and 1 at its end, so P gives d0, the old
// y, at the start and d0 + d1, the new y, at the end. An x outside the step is extrapolated, not
// refused.
double contsx_(const int* comp, const double* x, const double* dout, const int* /*ldout*/,
               const int* clist, const int* lclist) {
  // The search covers the shorter of the caller's list and the stored one. The rows of dout keep
  // the stored width, so the indexing below uses coseu_.ndc1 and not this minimum.
  const int ndc1 = std::min(coseu_.ndc1, std::max(0, *lclist));
  const int j = Jorvak::rk::denseComponentIndex(*comp, clist, ndc1);
  // A component without dense output has no value there: not a number, never another
  // component's value.
  if (j < 0) return std::numeric_limits<double>::quiet_NaN();
  const int nd = coseu_.ndc1;
  const int kfinal = coseu_.kfinal;
  const double theta = (*x - coseu_.stepStart) / coseu_.stepLength;
  double v = dout[kfinal * nd + j];
  for (int m = 2; m <= kfinal; ++m) v = dout[(kfinal + 1 - m) * nd + j] + v * (theta - 1.0);
  return dout[j] + v * theta;
}

void seul_(const int* jj, const int* n, JorvakRkRhs fcn, const double* x, const double* y,
           double* f0, double* fv, const double* fjac, const int* ldjac, const double* fmas,
           const int* ldmas, double* e, const int* lde, int* ip, double* h, const int* kmax,
           const double* hcap, double* t, const double* scl, const int* nj, double* hp, double* wu,
           const double* cost, double* z, double* g, double* inc, double* aux, double* err,
           const double* sigma1, double* q, const double* rho1, const double* rho2,
           const double* sigma2, double* theta, const int* mljac, const int* mujac,
           const int* mlmas, const int* mumas, int* nfcn, int* ndec, int* nsol, double* errPrev,
           int* iphes, const int* clist, const int* autnms, const int* implct, const int* jband,
           int* reject, int* abandon, double* dsave, const int* kmax2, const int* ndc1,
           const int* iout, int* dcount, const int* m1, const int* m2, const int* nm1,
           const int* ijob, const int* calhes, double* rdata, int* idata) {
  (void)jband;
  (void)calhes;
  const int nn = *n;
  const int j = *jj;
  const int steps = nj[j - 1];
  const double hj = *h / steps;
  // 1/hj is the factor of M in the matrix, so a line needs its own decomposition even when the
  // Jacobian is unchanged.
  const double ihj = 1.0 / hj;
  const bool dense = *iout == 2;
  // abandon ends the current attempt. reject outlives it: it makes the next attempt ask for a new
  // Jacobian and, at the next acceptance, keeps order and step from growing.
  auto giveUp = [&]() {
    *h *= 0.5;
    *reject = 1;
    *abandon = 1;
  };
  // dcount runs on across the lines of a step. Line j adds exactly j rows, so line lx ends at row
  // lx (lx + 1) / 2, which is where seucor_ looks for it.
  auto save = [&](const double* v) {
    ++*dcount;
    for (int c = 0; c < *ndc1; ++c)
      dsave[(*dcount - 1) + static_cast<std::ptrdiff_t>(c) * *kmax2] = listed(v, clist, c);
  };
  auto solve = [&](double* v) {
    slvseu_(n, fjac, ldjac, mljac, mujac, fmas, ldmas, mlmas, mumas, m1, m2, nm1, &ihj, e, lde, ip,
            iphes, v, ijob);
    ++*nsol;
  };

  int ier = 0;
  decomr_(n, fjac, ldjac, fmas, ldmas, mlmas, mumas, m1, m2, nm1, &ihj, e, lde, ip, &ier, ijob);
  if (ier != 0) {
    giveUp();
    return;
  }
  ++*ndec;
  // f is taken at the end of each substep, here x + hj. In the autonomous case f0 comes from
  // seucor_ and is not written here, so one evaluation serves all lines of the step; otherwise
  // each line overwrites it.
  if (!*autnms) {
    const double xs = *x + hj;
    fcn(n, &xs, y, f0, rdata, idata);
    ++*nfcn;
  }
  for (int i = 0; i < nn; ++i) {
    z[i] = y[i];
    inc[i] = f0[i];
  }
  solve(inc);
  // A line keeps its last j increments, and the first one is among them just when steps equals j.
  // With steps = 6 and j = 4 the test in the loop keeps m = 2 to 5.
  if (dense && j == steps) save(inc);
  for (int m = 1; m < steps; ++m) {
    for (int i = 0; i < nn; ++i) z[i] += inc[i];
    const double xs = *x + (*autnms ? m : m + 1) * hj;
    fcn(n, &xs, z, g, rdata, idata);
    ++*nfcn;
    // The correction solved from f(z) - M inc / hj is compared with inc itself, whose scaled norm
    // counts as at least 1. Overwriting inc is harmless because z already contains it and the next
    // increment comes from g. seucor_ also uses theta to judge whether the Jacobian still fits.
    if (m == 1 && j <= 2) {
      // Stability check: one more substep from the same point must contract.
      double q1 = 0.0;
      for (int i = 0; i < nn; ++i) {
        const double r = inc[i] / scl[i];
        q1 += r * r;
      }
      if (*implct) {
        // inc(m1 + 1 .. n) := M inc(m1 + 1 .. n), formed in fv.
        const int off = *m1;
        const MassShape mass{fmas, *ldmas, *mlmas, *mumas, *nm1};
        bool any = false;
        // The product goes through fv because later rows of M may still need entries of inc that
        // earlier rows would have replaced. The first m1 components keep their values, as their
        // part of the mass matrix is the identity.
        for (int i = 0; i < *nm1; ++i) fv[i] = massRowTimes(mass, i, inc + off, any);
        for (int i = 0; i < *nm1; ++i) inc[off + i] = fv[i];
      }
      if (*autnms) {
        for (int i = 0; i < nn; ++i) inc[i] = g[i] - ihj * inc[i];
      } else {
        // g belongs to the next substep, at x + 2 hj, whereas the check needs f at x + hj.
        const double xs1 = *x + hj;
        fcn(n, &xs1, z, aux, rdata, idata);
        ++*nfcn;
        for (int i = 0; i < nn; ++i) inc[i] = aux[i] - ihj * inc[i];
      }
      solve(inc);
      double del = 0.0;
      for (int i = 0; i < nn; ++i) {
        const double r = inc[i] / scl[i];
        del += r * r;
      }
      *theta = std::sqrt(del) / std::max(1.0, std::sqrt(q1));
      // Negated so that a theta that is not a number gives up as well.
      if (!(*theta <= 1.0)) {
        giveUp();
        return;
      }
    }
    solve(g);
    for (int i = 0; i < nn; ++i) inc[i] = g[i];
    if (dense && m >= steps - j) save(inc);
  }
  for (int i = 1; i <= nn; ++i) tab(t, *kmax, j, i) = z[i - 1] + inc[i - 1];
  if (j == 1) return;

  // Extrapolation and the error estimate of the line.
  for (int l = j; l >= 2; --l) {
    const double fac = static_cast<double>(steps) / nj[l - 2] - 1.0;
    for (int i = 1; i <= nn; ++i)
      tab(t, *kmax, l - 1, i) =
          tab(t, *kmax, l, i) + (tab(t, *kmax, l, i) - tab(t, *kmax, l - 1, i)) / fac;
  }
  double sum = 0.0;
  for (int i = 1; i <= nn; ++i) {
    // The error estimate is the difference of the line's two most extrapolated values. Ratios
    // above 1e15 are replaced before squaring, which keeps the sum finite and triggers the exit
    // below.
    const double ratio = std::fabs(tab(t, *kmax, 1, i) - tab(t, *kmax, 2, i)) / scl[i - 1];
    sum += ratio > 1.0e15 ? 1.0e30 : ratio * ratio;
    // A difference that is not a number counts as overflow.
    if (std::isnan(ratio)) sum = 1.0e30;
    if (sum >= 1.0e30) {
      giveUp();
      return;
    }
  }
  *err = std::sqrt(sum / nn);
  if (j > 2 && *err >= *errPrev) {
    giveUp();
    return;
  }
  *errPrev = std::max(4.0 * *err, 1.0);

  // Optimal step size of the line and its work per unit step.
  const double expo = 1.0 / j;
  // The change of step is bounded by an order-dependent range. With the default options, j = 2 and
  // err = 0.15 give sqrt(0.15 / 0.6) / 0.93 = 0.54, so the step may grow by 1.86; facmin = 0.316
  // caps the growth at 3.16.
  const double facmin = std::pow(*rho1, expo);
  double fac = std::min(*rho2 / facmin, std::max(facmin, std::pow(*err / *sigma1, expo) / *sigma2));
  fac = 1.0 / fac;
  *q = fac;
  hp[j - 1] = std::min(std::fabs(*h) * fac, *hcap);
  wu[j - 1] = cost[j - 1] / hp[j - 1];
}

// Runs the step loop as a small state machine. StepStart tests for the end, fits h to it and
// refreshes f0 and the Jacobian; BasicStep computes the lines around the planned order k. k stays
// within 2 .. km - 1, so line k + 1, and with it nj[k], exists. A refused attempt leaves x and y
// untouched.
void seucor_(const int* n, JorvakRkRhs fcn, const int* ifcn, double* x, double* y,
             const double* xend, const double* hmax, double* h, const int* kmax, const double* rtol,
             const double* atol, const int* itol, JorvakRadau5Jacobian jac, const int* ijac,
             const int* mljac, const int* mujac, JorvakRadau5Mass mas, const int* mlmas,
             const int* mumas, JorvakSeulexOutput solout, const int* iout, int* idid,
             const int* ijob, const int* m1, const int* m2, const int* nm1, const int* nmax,
             const double* uround, const int* nsequ, const int* lambda, const int* denseControl,
             const double* thetaMax,
             const double* rho1, const double* rho2, const double* rho3, const double* rho4,
             const double* sigma1, const double* sigma2, const double* costFcn,
             const double* costJac, const double* costDec, const double* costSol, const int* implct,
             const int* jband, const int* ldjac, const int* lde, const int* ldmas, double* fy,
             double* f0, double* fv, double* z, double* g, double* inc, double* aux, double* scl,
             double* hp, double* wu, double* cost, double* fjac, double* e, double* fmas, double* t,
             double* factorial, double* dout, double* dsave, int* clist, const int* ndc1, int* ip,
             int* nj, int* iphes, int* nfcn, int* njac, int* nstep, int* naccpt, int* nrejct,
             int* ndec, int* nsol, double* rdata, int* idata) {
  const int nn = *n;
  const int km = *kmax;
  const int kmax2 = km * (km + 1) / 2;
  const bool dense = *iout == 2;
  const int nd = *ndc1;
  const double uround_ = *uround;
  const int autnms = *ifcn == 0 ? 1 : 0;

  if (dense) {
    coseu_.ndc1 = nd;
    factorial[0] = 1.0;
    for (int i = 1; i < km; ++i) factorial[i] = factorial[i - 1] * i;
  }
  const int ldmas2 = std::max(1, *ldmas);
  if (*implct) mas(nm1, fmas, &ldmas2, rdata, idata);
  Jorvak::rk::fillLinal(*mljac, *mujac, *mlmas, *mumas);
  int job = *ijob;
  if (*m1 > 0) job += 10;

  // Step-number sequence and work numbers.
  for (int j = 1; j <= km; ++j) {
    // The default gives 2, 3, 4, 6, 8, 12, ...; case 1 gives 1, 2, 3, 4, 6, 8, ... In each case
    // nj(j) >= j, which the storing of j increments per line relies on.
    switch (*nsequ) {
      case 1:
        nj[j - 1] = j <= 3 ? j : 2 * nj[j - 3];
        break;
      case 3:
        nj[j - 1] = j;
        break;
      case 4:
        nj[j - 1] = j + 1;
        break;
      default:
        nj[j - 1] = j <= 2 ? j + 1 : 2 * nj[j - 3];
        break;
    }
  }
  // cost is cumulative, covering all lines up to j; later lines count one evaluation and solve
  // fewer than their substeps. With the default options the first four are 10, 15, 22 and 33.
  const double costRow = *costFcn + *costSol;
  cost[0] = *costJac + nj[0] * costRow + *costDec;
  for (int j = 2; j <= km; ++j) cost[j - 1] = cost[j - 2] + (nj[j - 1] - 1) * costRow + *costDec;

  // Tighter tolerances start at a higher order: rtol = atol = 1e-6 gives 1.5 + 0.6 * 5.7 = 4.9,
  // cut to k = 4. The outer bound keeps k at 2 even for km = 3.
  int k = static_cast<int>(1.5 - 0.6 * std::log10(rtol[0] + atol[0]));
  k = std::max(2, std::min(km - 2, k));
  const double posneg = (*xend - *x) >= 0.0 ? 1.0 : -1.0;
  const double hcap = std::min(std::fabs(*hmax), std::fabs(*xend - *x));
  *h = posneg * std::min(std::max(std::fabs(*h), 1.0e-6), hcap);
  double hkeep = *h;
  // Above any positive thetaMax, so the first step forms a Jacobian. A negative thetaMax is
  // exceeded by every theta and renews the Jacobian at each step.
  double theta = 2.0 * std::fabs(*thetaMax);

  double xPrev = *x;
  int oflag = 0;
  auto failureExit = [&]() {
    MessageLine(6).text(" EXIT OF SEULEX AT X=").fractionD(*x).text("   H=").fractionD(*h);
    *idid = -1;
  };
  // The output routine gets a copy of y (in fy, which is scratch between steps).
  int ldout = (km + 2) * nd;
  // A negative oflag from the routine stops the integration. The call before the first step has
  // xPrev equal to x and no dense output formed yet.
  auto output = [&]() -> bool {
    for (int i = 0; i < nn; ++i) fy[i] = y[i];
    int ncall = *naccpt + 1;
    int nArg = nn;
    int ndArg = nd;
    oflag = 1;
    solout(&ncall, &xPrev, x, fy, dout, &ldout, clist, &ndArg, &nArg, rdata, idata, &oflag);
    return oflag >= 0;
  };
  if (*iout != 0 && !output()) {
    failureExit();
    return;
  }

  double err = 0.0;
  double errPrev = 1.0e10;
  double qline = 0.0;
  wu[0] = 1.0e30;
  // Weights come from y at the step's start and are renewed after acceptance, so repeated attempts
  // at one step are measured alike.
  auto setScale = [&]() {
    for (int i = 0; i < nn; ++i)
      scl[i] = tolerance(atol, *itol, i) + tolerance(rtol, *itol, i) * std::fabs(y[i]);
  };
  setScale();
  int reject = 0;
  int abandon = 0;
  bool last = false;
  bool jacobianFresh = false;  // computed in this step
  int calhes = 0;
  int kreach = 0;
  int dcount = 0;

  // One line of the tableau; false when it was abandoned.
  auto line = [&](int j) -> bool {
    // Records the last line begun; after an accepted attempt it is the order reached.
    kreach = j;
    seul_(&j, n, fcn, x, y, f0, fv, fjac, ldjac, fmas, &ldmas2, e, lde, ip, h, kmax, &hcap, t, scl,
          nj, hp, wu, cost, z, g, inc, aux, &err, sigma1, &qline, rho1, rho2, sigma2, &theta, mljac,
          mujac, mlmas, mumas, nfcn, ndec, nsol, &errPrev, iphes, clist, &autnms, implct, jband,
          &reject, &abandon, dsave, &kmax2, ndc1, iout, &dcount, m1, m2, nm1, &job, &calhes, rdata,
          idata);
    return !abandon;
  };

  enum class Outcome { Accept, Reject, Abandoned };
  enum class Next { StepStart, BasicStep };
  Next next = Next::StepStart;
  for (;;) {
    Outcome outcome = Outcome::Reject;
    if (next == Next::StepStart) {
      if (reject) theta = 2.0 * std::fabs(*thetaMax);
      abandon = 0;
      // The remaining distance is within roundoff of x. h is returned as it was proposed before
      // being fitted to the end point, which is a better start for a continuation than the trimmed
      // last step.
      if (0.1 * std::fabs(*xend - *x) <= std::fabs(*x) * uround_) {
        *h = hkeep;
        *idid = 1;
        return;
      }
      hkeep = *h;
      *h = posneg * std::min({std::fabs(*xend - *x), std::fabs(*h), hcap});
      // The 1 percent margin avoids a tiny leftover step: with 1.0 to go and h = 0.995, 1.01 h =
      // 1.005 passes the end, so h becomes 1.0.
      if ((*x + 1.01 * *h - *xend) * posneg > 0.0) {
        *h = *xend - *x;
        last = true;
      }
      if (autnms) {
        fcn(n, x, y, f0, rdata, idata);
        ++*nfcn;
      }
      // An old Jacobian is kept while theta is small. One already formed at this x and y is not
      // formed again, since a repeated attempt would get the same matrix.
      if (theta > *thetaMax && !jacobianFresh) {
        ++*njac;
        if (*ijac == 0) {
          // The differences need f at (x, y), but without an autonomous f the array f0 still holds
          // values from the last line computed.
          if (!autnms) fcn(n, x, y, f0, rdata, idata);
          const Jorvak::rk::DifferenceJacobianShape shape{nn,          *m1,    *m2,    *nm1,
                                                          *jband != 0, *mljac, *mujac, *ldjac};
          Jorvak::rk::differenceJacobian(shape, {rtol, atol, *itol}, fcn, x, y, f0, uround_, fjac,
                                         fy, z, inc, rdata, idata);
        } else {
          jac(n, x, y, fjac, ldjac, rdata, idata);
        }
        jacobianFresh = true;
        calhes = 1;
      }
      // In the first and the last step k is a poor guide to the order needed, so convergence is
      // tested after every line from the second on.
      if (*nstep == 0 || last) {
        dcount = 0;
        ++*nstep;
        bool decided = false;
        for (int j = 1; j <= k; ++j) {
          if (!line(j)) {
            outcome = Outcome::Abandoned;
            decided = true;
            break;
          }
          if (j > 1 && err <= 1.0) {
            outcome = Outcome::Accept;
            decided = true;
            break;
          }
        }
        if (!decided) {
          // One line beyond k is tried unless the error is too large for it to help. In the
          // default sequence with k = 4 the limit is 2 * 8 = 16.
          if (err > 2.0 * nj[k]) {
            outcome = Outcome::Reject;
          } else if (!line(k + 1)) {
            outcome = Outcome::Abandoned;
          } else {
            outcome = err > 1.0 ? Outcome::Reject : Outcome::Accept;
          }
        }
      } else {
        next = Next::BasicStep;
      }
    }
    if (next == Next::BasicStep) {
      next = Next::StepStart;
      dcount = 0;
      ++*nstep;
      if (*nstep >= *nmax) {
        failureExit();
        return;
      }
      bool decided = false;
      for (int j = 1; j <= k - 1; ++j) {
        if (!line(j)) {
          outcome = Outcome::Abandoned;
          decided = true;
          break;
        }
      }
      if (!decided && !(k == 2 || reject)) {
        if (err <= 1.0) {
          outcome = Outcome::Accept;
          decided = true;
        } else if (err > 4.0 * nj[k] * nj[k - 1]) {
          outcome = Outcome::Reject;
          decided = true;
        }
      }
      if (!decided) {
        if (!line(k)) {
          outcome = Outcome::Abandoned;
          decided = true;
        } else if (err <= 1.0) {
          outcome = Outcome::Accept;
          decided = true;
        }
      }
      if (!decided) {
        if (err > 2.0 * nj[k]) {
          outcome = Outcome::Reject;
        } else if (!line(k + 1)) {
          outcome = Outcome::Abandoned;
        } else {
          outcome = err > 1.0 ? Outcome::Reject : Outcome::Accept;
        }
      }
    }

    if (outcome == Outcome::Abandoned) {
      next = Next::StepStart;
      continue;
    }

    if (outcome == Outcome::Reject) {
      // hp and wu exist only for lines that were computed, hence the limit to kreach. The order
      // drops by one more when that costs clearly less work per unit step.
      k = std::min({k, kreach, km - 1});
      if (k > 2 && wu[k - 2] < wu[k - 1] * *rho3) k -= 1;
      ++*nrejct;
      *h = posneg * hp[k - 1];
      last = false;
      reject = 1;
      // With a fresh Jacobian f0 and the matrix still fit x and y, so StepStart is skipped and its
      // end-point tests are repeated here. Otherwise StepStart sees reject and forms a new
      // Jacobian.
      if (jacobianFresh) {
        // The same Jacobian: only the step is shorter; it must not pass the end point.
        if (std::fabs(*h) > std::fabs(*xend - *x)) *h = *xend - *x;
        if ((*x + 1.01 * *h - *xend) * posneg > 0.0) {
          *h = *xend - *x;
          last = true;
        }
        next = Next::BasicStep;
      } else {
        next = Next::StepStart;
      }
      continue;
    }

    // Accepted by its error at the step's end. The dense output is formed before the step is
    // taken: where it is held to the tolerance, it may still send the step back.
    const int kfinal = kreach;
    double denseBound = 0.0;
    if (dense) {
      const int lam = *lambda;
      auto d = [&](int p, int c) -> double& {
        return dout[static_cast<std::ptrdiff_t>(p) * nd + c];
      };
      auto ds = [&](int l, int c) -> double& {
        return dsave[(l - 1) + static_cast<std::ptrdiff_t>(c) * kmax2];
      };
      for (int c = 0; c < nd; ++c) {
        d(0, c) = listed(y, clist, c);
        d(1, c) = clist[c] > 0 ? tab(t, km, 1, clist[c]) : 0.0;
      }
      // Pass kappa finds the coefficient of (theta - 1)^kappa at the step's end, h^kappa y^(kappa)
      // / kappa!. The last saved difference of line lx, times nj^kappa / kappa!, is a first
      // estimate; extrapolation over the lines then leaves the result in row kappa + 1. Rows up to
      // kappa are finished and stay untouched.
      for (int kappa = 1; kappa <= kfinal - 1; ++kappa) {
        for (int lx = kappa + lam; lx <= kreach; ++lx) {
          const double scale = std::pow(static_cast<double>(nj[lx - 1]), kappa) / factorial[kappa];
          for (int c = 0; c < nd; ++c) d(lx - lam + 1, c) = ds(lx * (lx + 1) / 2, c) * scale;
        }
        for (int lt = kappa + lam + 1; lt <= kreach; ++lt) {
          for (int l = lt; l >= kappa + lam + 1; --l) {
            const double fac = static_cast<double>(nj[lt - 1]) / nj[l - 2] - 1.0;
            for (int c = 0; c < nd; ++c)
              d(l - lam, c) = d(l - lam + 1, c) + (d(l - lam + 1, c) - d(l - lam, c)) / fac;
          }
        }
        // Turns each line's saved rows into their backward differences for the next derivative. l
        // runs downward so that ds(l - 1) is still undifferenced when it is subtracted.
        if (kappa + 1 < kfinal) {
          for (int lx = kappa + 1; lx <= kreach; ++lx) {
            const int top = lx * (lx + 1) / 2;
            for (int l = top; l >= top - lx + 2; --l)
              for (int c = 0; c < nd; ++c) ds(l, c) -= ds(l - 1, c);
          }
        }
      }
      // Converts powers of (theta - 1) to the nested form contsx_ evaluates. j must ascend, as
      // each row subtracts the already converted one below it: rows 1, 4, 5 become 1, 3, 2.
      for (int c = 0; c < nd; ++c)
        for (int j = 1; j <= kfinal; ++j) d(j, c) -= d(j - 1, c);
      if (*denseControl) {
        // The polynomial meets y at the step's start and matches y and its first kfinal - 1
        // derivatives at the end: its error inside goes as theta (theta - 1)^kfinal, whose
        // slope at the start is what the polynomial's slope there misses of h y'(x), and
        // whose largest value, at theta = 1 / (kfinal + 1), is that times w. With a mass
        // matrix y' is known only through M y' = f: M times the slope is held to h f on the
        // rows that have a derivative (an algebraic row has none to compare).
        const double* fStart = f0;
        // seul_ has overwritten f0 with values at later x, so f at the start is evaluated again.
        // An autonomous f0 is still intact.
        if (!autnms) {
          fcn(n, x, y, aux, rdata, idata);
          ++*nfcn;
          fStart = aux;
        }
        // The polynomial's slope at the start per component (fy is scratch here), not a
        // number where a component has no dense output.
        double* const slope = fy;
        for (int i = 0; i < nn; ++i) slope[i] = std::numeric_limits<double>::quiet_NaN();
        for (int c = 0; c < nd; ++c) {
          if (clist[c] <= 0) continue;
          double s = 0.0;
          // The slope at theta = 0 is the alternating sum d1 - d2 + d3 - ...; rows 3, 2, 1 give 3
          // - 2 + 1 = 2.
          for (int j = kfinal; j >= 1; --j) s = d(j, c) - s;
          slope[clist[c] - 1] = s;
        }
        const MassShape mass{fmas, ldmas2, *mlmas, *mumas, *nm1};
        // Largest size of theta (1 - theta)^kfinal on the step; for kfinal = 2 it is (2/3)^2 / 3 =
        // 0.148.
        const double w = std::pow(1.0 - 1.0 / (kfinal + 1), kfinal) / (kfinal + 1);
        double sum = 0.0;
        int rows = 0;
        // The polynomial's slope against h f on the rows that have a derivative.
        const auto mismatch = [&](const double* polynomialSlope, const double* f) {
          for (int i = 0; i < nn; ++i) {
            double lhs = polynomialSlope[i];
            if (*implct && i >= *m1) {
              bool differential = false;
              lhs = massRowTimes(mass, i - *m1, polynomialSlope + *m1, differential);
              if (!differential) continue;
            }
            // Skips rows that involve a component without dense output, whose slope was preset to
            // not a number.
            if (std::isnan(lhs)) continue;
            const double r = w * (lhs - *h * f[i]) / scl[i];
            sum += r * r;
            ++rows;
          }
        };
        // Must come before the evaluation at the end, because fStart may point to aux, which that
        // call overwrites. Both calls add to the same sum and rows.
        mismatch(slope, fStart);
        // And at the end, where the polynomial's slope is the tableau's estimate of h y': no
        // line of a low order evaluates f in the step's second half, so that a force that sets
        // in there (a regularized contact that closes) is seen by no line and by no error
        // estimate; f at the step's end sees it.
        for (int i = 0; i < nn; ++i) z[i] = tab(t, km, 1, i + 1);
        const double xEnd = *x + *h;
        fcn(n, &xEnd, z, aux, rdata, idata);
        ++*nfcn;
        for (int i = 0; i < nn; ++i) slope[i] = std::numeric_limits<double>::quiet_NaN();
        // The derivative of the nested form at theta = 1 is d1 + d2; the higher terms vanish
        // there.
        for (int c = 0; c < nd; ++c)
          if (clist[c] > 0) slope[clist[c] - 1] = d(1, c) + (kfinal >= 2 ? d(2, c) : 0.0);
        mismatch(slope, aux);
        const double errint = rows > 0 ? std::sqrt(sum / rows) : 0.0;
        // The error grows as h^(kfinal + 1): the step that would bring it to the tolerance.
        const double fac = errint > 0.0 ? 0.9 * std::pow(errint, -1.0 / (kfinal + 1)) : 4.0;
        // The new step is between 0.2 and 0.9 of the old one, so it cannot pass the end point and
        // needs no fitting even when StepStart is skipped. The order k is kept.
        if (errint > 1.0) {
          ++*nrejct;
          *h = posneg * std::fabs(*h) * std::max(0.2, std::min(0.9, fac));
          last = false;
          reject = 1;
          next = jacobianFresh ? Next::BasicStep : Next::StepStart;
          continue;
        }
        // Limits the next step as well. For kfinal = 3, errint = 0.0081 gives 0.9 / 0.3 = 3, so h
        // may at most triple.
        denseBound = std::fabs(*h) * std::max(0.2, fac);
      }
    }
    xPrev = *x;
    *x += *h;
    for (int i = 1; i <= nn; ++i) y[i - 1] = tab(t, km, 1, i);
    setScale();
    ++*naccpt;
    if (dense) {
      // Set before the output routine is called, since that routine may evaluate contsx_ on the
      // step just taken.
      coseu_.stepStart = xPrev;
      coseu_.stepLength = *h;
      coseu_.kfinal = kfinal;
    }
    if (*iout != 0 && !output()) {
      failureExit();
      return;
    }

    // Order and step size of the next step.
    int knew = 0;
    // Order 2 has no lower order with an estimate to compare against, so it moves up by itself
    // unless the step had been rejected.
    if (kreach == 2) {
      knew = reject ? 2 : std::min(3, km - 1);
    } else if (kreach <= k) {
      knew = kreach;
      if (wu[kreach - 2] < wu[kreach - 1] * *rho3) knew = kreach - 1;
      if (wu[kreach - 1] < wu[kreach - 2] * *rho4) knew = std::min(kreach + 1, km - 1);
    } else {
      knew = kreach - 1;
      if (kreach > 3 && wu[kreach - 3] < wu[kreach - 2] * *rho3) knew = kreach - 2;
      if (wu[kreach - 1] < wu[knew - 1] * *rho4) knew = std::min(kreach, km - 1);
    }
    // After a rejection neither the order reached nor the step just taken may be exceeded.
    if (reject) {
      k = std::min(knew, kreach);
      *h = posneg * std::min(std::fabs(*h), std::fabs(hp[k - 1]));
      reject = 0;
    } else {
      double hn = 0.0;
      if (knew <= kreach) {
        hn = hp[knew - 1];
      } else if (kreach < k && wu[kreach - 1] < wu[kreach - 2] * *rho4) {
        hn = hp[kreach - 1] * cost[knew] / cost[kreach - 1];
      } else {
        // Line knew was not computed and has no hp. Its step is scaled so that work per unit step
        // stays equal: hp = 0.1 at cost 22 becomes 0.15 at cost 33.
        hn = hp[kreach - 1] * cost[knew - 1] / cost[kreach - 1];
      }
      k = knew;
      *h = posneg * std::fabs(hn);
    }
    if (denseBound > 0.0 && std::fabs(*h) > denseBound) *h = posneg * denseBound;
    jacobianFresh = false;
    next = Next::StepStart;
  }
}

// Checks all options before giving up, so that one call reports every inconsistency it finds.
// Nothing is integrated and no counters are stored once a check has failed.
void seulex_(const int* n, JorvakRkRhs fcn, const int* ifcn, double* x, double* y,
             const double* xend, double* h, const double* rtol, const double* atol, const int* itol,
             JorvakRadau5Jacobian jac, const int* ijac, int* mljac, int* mujac,
             JorvakRadau5Mass mas, const int* imas, const int* mlmas, const int* mumas,
             JorvakSeulexOutput solout, const int* iout, double* work, const int* lwork, int* iwork,
             const int* liwork, double* rdata, int* idata, int* idid) {
  const int nn = *n;
  const int lw = *lwork;
  const int liw = *liwork;
  int nfcn = 0, njac = 0, nstep = 0, naccpt = 0, nrejct = 0, ndec = 0, nsol = 0;
  bool failed = false;

  int nmax = 0;
  if (!Jorvak::rk::readStepLimit(iwork, liw, 2, nmax)) failed = true;
  int km = option(iwork, liw, 3);
  if (km == 0) km = 12;
  // Three lines are the least the order control can work with, as it needs an order of at least 2
  // and one line beyond it.
  if (km <= 2) {
    MessageLine(6).text(" CURIOUS INPUT IWORK(3)=").integer(option(iwork, liw, 3));
    failed = true;
  }
  int nsequ = option(iwork, liw, 4);
  if (nsequ == 0) nsequ = 2;
  if (nsequ <= 0 || nsequ >= 5) {
    MessageLine(6).text(" CURIOUS INPUT IWORK(4)=").integer(nsequ);
    failed = true;
  }
  const int lambda = option(iwork, liw, 5);
  if (lambda < 0 || lambda >= 2) {
    MessageLine(6).text(" CURIOUS INPUT IWORK(5)=").integer(lambda);
    failed = true;
  }
  const int ndc = option(iwork, liw, 6);
  if (ndc < 0 || ndc > nn) {
    MessageLine(6).text(" CURIOUS INPUT IWORK(6)=").integer(ndc);
    failed = true;
  }
  const int denseControl = option(iwork, liw, 7);
  if (denseControl < 0 || denseControl > 1) {
    MessageLine(6).text(" CURIOUS INPUT IWORK(7)=").integer(denseControl);
    failed = true;
  }
  int m1 = 0, m2 = 0;
  if (!Jorvak::rk::readSecondOrder(iwork, liw, nn, m1, m2)) failed = true;
  const int nm1 = nn - m1;

  double uround = option(work, lw, 1);
  if (uround == 0.0) uround = 1.0e-16;
  if (uround <= 0.0 || uround >= 1.0) {
    MessageLine(6).text("  UROUND=").real(uround);
    failed = true;
  }
  double hmax = option(work, lw, 2);
  if (hmax == 0.0) hmax = *xend - *x;
  double thetaMax = option(work, lw, 3);
  if (thetaMax == 0.0) thetaMax = std::min(1.0e-4, rtol[0]);
  auto withDefault = [&](int slot, double value) {
    const double w = option(work, lw, slot);
    return w == 0.0 ? value : w;
  };
  const double rho1 = withDefault(4, 0.1), rho2 = withDefault(5, 4.0);
  const double rho3 = withDefault(6, 0.7), rho4 = withDefault(7, 0.9);
  const double sigma1 = withDefault(8, 0.6), sigma2 = withDefault(9, 0.93);
  const double costFcn = withDefault(10, 1.0), costJac = withDefault(11, 5.0);
  const double costDec = withDefault(12, 1.0), costSol = withDefault(13, 1.0);
  if (!Jorvak::rk::checkTolerances(rtol, atol, *itol, nn, uround)) failed = true;

  Jorvak::rk::MatrixStructure ms;
  // Local copy, because the structure setup takes this width by address and the caller's value is
  // constant.
  int mumasValue = *mumas;
  const int hessenberg = option(iwork, liw, 1);
  if (!Jorvak::rk::resolveStructure(Jorvak::rk::seulexStructure, nn, nm1, mljac, mujac, *imas,
                                    *mlmas, &mumasValue, hessenberg, ms))
    failed = true;
  if (ms.ijob == 7 && m1 > 0) {
    // The Hessenberg form has no layout for the reduced second-order system.
    MessageLine(6).text(" CURIOUS INPUT FOR IWORK(1,9)=").integer(hessenberg).integer(m1);
    failed = true;
  }

  // Dense output: the listed components must exist; an empty list keeps one slot (0).
  const bool dense = *iout == 2;
  // One slot is kept even for an empty list, so that dout has a column to address.
  const int ndc1 = std::max(ndc, 1);
  if (dense && ndc >= 0 && ndc <= nn) {
    for (int c = 1; c <= ndc && 20 + c <= liw; ++c) {
      const int comp = iwork[19 + c];
      if (comp < 1 || comp > nn) {
        char text[48];
        std::snprintf(text, sizeof text, " CURIOUS INPUT IWORK(%d)=", 20 + c);
        MessageLine(6).text(text).integer(comp);
        failed = true;
      }
    }
  }
  const int ndcStored = dense ? ndc1 : std::max(ndc, 0);
  const long long kmL = std::max(km, 0);
  // Must match the partition of work below term by term. Computed in long long because products
  // such as ldjac * n can exceed an int before the comparison with lwork.
  const long long needWork = 20 + 8LL * nn + 3 * kmL + static_cast<long long>(ms.ldjac) * nn +
                             static_cast<long long>(ms.lde1) * nm1 +
                             static_cast<long long>(ms.ldmas) * nm1 + kmL * nn + kmL +
                             (kmL + 2) * ndcStored + kmL * (kmL + 1) / 2 * ndcStored;
  const long long needIwork = 2LL * nn + kmL + ndcStored + 20;
  if (!Jorvak::rk::checkStorage(needWork, lw, needIwork, liw)) failed = true;
  if (failed) {
    *idid = -1;
    return;
  }

  const std::ptrdiff_t nd = nn;
  // The first 20 entries of work and iwork are options; each piece starts where the one before
  // ends.
  double* const fy = work + 20;
  double* const f0 = fy + nd;
  double* const fv = f0 + nd;
  double* const z = fv + nd;
  double* const g = z + nd;
  double* const inc = g + nd;
  double* const aux = inc + nd;
  double* const scl = aux + nd;
  double* const hp = scl + nd;
  double* const wu = hp + km;
  double* const cost = wu + km;
  double* const fjac = cost + km;
  double* const e = fjac + nd * ms.ldjac;
  double* const fmas = e + static_cast<std::ptrdiff_t>(nm1) * ms.lde1;
  double* const t = fmas + static_cast<std::ptrdiff_t>(nm1) * ms.ldmas;
  double* const factorial = t + nd * km;
  double* const dout = factorial + km;
  double* const dsave = dout + static_cast<std::ptrdiff_t>(km + 2) * ndcStored;
  // The caller's component list is used where it stands, so it must directly follow the options.
  int* const clist = iwork + 20;
  int* const ip = clist + ndcStored;
  int* const nj = ip + nn;
  int* const iphes = nj + km;
  if (dense && ndc == 0) clist[0] = 0;

  seucor_(n, fcn, ifcn, x, y, xend, &hmax, h, &km, rtol, atol, itol, jac, ijac, mljac, mujac, mas,
          mlmas, &mumasValue, solout, iout, idid, &ms.ijob, &m1, &m2, &nm1, &nmax, &uround, &nsequ,
          &lambda, &denseControl, &thetaMax, &rho1, &rho2, &rho3, &rho4, &sigma1, &sigma2, &costFcn, &costJac,
          &costDec, &costSol, &ms.implct, &ms.jband, &ms.ldjac, &ms.lde1, &ms.ldmas, fy, f0, fv, z,
          g, inc, aux, scl, hp, wu, cost, fjac, e, fmas, t, factorial, dout, dsave, clist,
          &ndcStored, ip, nj, iphes, &nfcn, &njac, &nstep, &naccpt, &nrejct, &ndec, &nsol, rdata,
          idata);
  // Also reached when seucor_ ends in failure, so the counters show how far it came.
  Jorvak::rk::storeCounters(iwork, nfcn, njac, nstep, naccpt, nrejct, ndec, nsol);
}

}  // extern "C"
