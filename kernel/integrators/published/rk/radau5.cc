/*
 * Integrates stiff systems M y' = f(x, y) with the three-stage Radau IIA method and an adaptive
 * step size. radau5_ checks the options, tightens the tolerances, cuts the caller's work arrays
 * into vectors and matrices and hands them to radcor_, which runs the loop of Jacobian,
 * decomposition, Newton iteration and error test. After each accepted step radcor_ leaves the
 * collocation polynomial in cont, where it serves both as the predictor for the next step and as
 * the data contr5_ evaluates. contr5_ also needs the step end and length from the process-wide
 * conra5_, so two integrations must not overlap.
 */
#include "kernel/integrators/published/rk/rk_internal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kernel/integrators/published/rk/difference_jacobian.h"
#include "kernel/integrators/published/rk/implicit_driver.h"
#include "kernel/integrators/published/rk/message_unit.h"
#include "kernel/integrators/published/rk/work_array.h"

// Written by radcor_ and read by contr5_. The step end and length change at each output call, so
// contr5_ always refers to the step most recently reported.
JorvakConra5Record conra5_ = {0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0};

namespace {

using Jorvak::rk::MessageLine;
using Jorvak::rk::option;
using Jorvak::rk::tolerance;

// Transformation T of the Radau IIA coefficient matrix and its inverse, by rows.
constexpr double T11 = 0.09123239487089295, T12 = -0.1412552950209542,
                 T13 = -0.030029194105147424;
constexpr double T21 = 0.241717932707107, T22 = 0.20412935229379994, T23 = 0.3829421127572619;
// The last row of T is (T31, 1, 0). The two trivial entries have no constants and are written out
// by hand where z3 is rebuilt in the Newton loop.
constexpr double T31 = 0.966048182615093;
constexpr double TI11 = 4.325579890063155, TI12 = 0.33919925181580984,
                 TI13 = 0.5417705399358749;
constexpr double TI21 = -4.178718591551905, TI22 = -0.32768282076106237,
                 TI23 = 0.47662355450055044;
constexpr double TI31 = -0.5028726349457868, TI32 = 2.571926949855605,
                 TI33 = -0.5960392048282249;

void exitLine(double x) { MessageLine(6).text(" EXIT OF RADAU5 AT X=").exitPoint(x); }

}  // namespace

extern "C" {

// Evaluates the polynomial in Newton form, with s measured from the end of the step in units of
// its length: s = 0 gives y at the end, s = -1 the start. The nodes are 0, c2 - 1 and c1 - 1; at s
// = c2 - 1 the inner bracket vanishes and the second stage value results. The component number i
// counts from 1.
double contr5_(const int* i, const double* t, const double* cont, const int* /*lrc*/) {
  const int n = conra5_.n;
  const double s = (*t - conra5_.stepEnd) / conra5_.stepLength;
  const int k = *i - 1;
  return cont[k] +
         s * (cont[k + n] + (s - conra5_.c2MinusOne) *
                                (cont[k + 2 * n] + (s - conra5_.c1MinusOne) * cont[k + 3 * n]));
}

// Core integrator. x, y and h are advanced in place, and the counters are only incremented, so the
// caller must zero them first. Each pass of the main loop ends in an accepted step, a retry with a
// smaller step, or a return with idid set.
void radcor_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             const double* hmax, double* h, const double* rtol, const double* atol,
             const int* itol, JorvakRadau5Jacobian jac, const int* ijac, const int* mljac,
             const int* mujac, JorvakRadau5Mass mas, const int* mlmas, const int* mumas,
             JorvakRadau5Output solout, const int* iout, int* idid, const int* nmax,
             const double* uround, const double* safe, const double* thet,
             const double* fnewt, const double* quot1, const double* quot2, const int* nit,
             const int* ijob, const int* startn, const int* nind1, const int* nind2,
             const int* nind3, const int* pred, const double* facl, const double* facr,
             const int* m1, const int* m2, const int* nm1, const int* implct,
             const int* jband, const int* ldjac, const int* lde1, const int* ldmas,
             double* z1, double* z2, double* z3, double* y0, double* scal, double* f1,
             double* f2, double* f3, double* fjac, double* e1, double* e2r, double* e2i,
             double* fmas, int* ip1, int* ip2, int* iphes, double* cont, int* nfcn, int* njac,
             int* nstep, int* naccpt, int* nrejct, int* ndec, int* nsol, double* rdata,
             int* idata) {
  (void)nind3;
  const int nn = *n;
  const double uround_ = *uround;

  // Method constants.
  const double sq6 = std::sqrt(6.0);
  const double c1 = (4.0 - sq6) / 10.0;
  const double c2 = (4.0 + sq6) / 10.0;
  const double c1m1 = c1 - 1.0;
  const double c2m1 = c2 - 1.0;
  const double c1mc2 = c1 - c2;
  const double dd1 = -(13.0 + 7.0 * sq6) / 3.0;
  const double dd2 = (-13.0 + 7.0 * sq6) / 3.0;
  const double dd3 = -1.0 / 3.0;
  const double cbrt81 = std::pow(81.0, 1.0 / 3.0);
  const double cbrt9 = std::pow(9.0, 1.0 / 3.0);
  // gamma and alpha ± i beta are the eigenvalues of the inverse Radau IIA matrix, about 3.638 and
  // 2.681 ± 3.050 i. They split the 3n-dimensional Newton system into one real and one complex
  // system of size n.
  const double gamma = 30.0 / (6.0 + cbrt81 - cbrt9);
  const double ca = (12.0 - cbrt81 + cbrt9) / 60.0;
  const double cb = (cbrt81 + cbrt9) * std::sqrt(3.0) / 60.0;
  const double cabs2 = ca * ca + cb * cb;
  const double alpha = ca / cabs2;
  const double beta = cb / cabs2;

  conra5_.n = nn;
  conra5_.twoN = 2 * nn;
  conra5_.threeN = 3 * nn;
  conra5_.c2MinusOne = c2m1;
  conra5_.c1MinusOne = c1m1;

  const int ldmas2 = std::max(1, *ldmas);
  if (*implct) mas(nm1, fmas, &ldmas2, rdata, idata);
  int job = *ijob;
  // A positive m1 selects the job variants numbered ten higher. The shift is made on a local copy,
  // so the caller's ijob stays as it was.
  if (*m1 > 0) job += 10;

  const double posneg = (*xend - *x) >= 0.0 ? 1.0 : -1.0;
  const double hmaxn = std::min(std::fabs(*hmax), std::fabs(*xend - *x));
  if (std::fabs(*h) <= 10.0 * uround_) *h = 1.0e-6;
  *h = posneg * std::min(std::fabs(*h), hmaxn);
  double hold = *h;
  int reject = 0;
  int first = 1;
  bool last = false;
  // The factor 1.0001 absorbs a remainder of less than a ten-thousandth of the step, which would
  // otherwise need a tiny extra step.
  if ((*x + *h * 1.0001 - *xend) * posneg >= 0.0) {
    *h = *xend - *x;
    last = true;
  }
  double hopt = *h;
  double faccon = 1.0;
  // Chosen so that one Newton iteration gives the full safety factor and more iterations a smaller
  // one. With safe = 0.9 and nit = 7, cfac is 13.5: one iteration gives 13.5 / 15 = 0.9, three
  // give 13.5 / 17 = 0.79.
  const double cfac = *safe * (1 + 2 * *nit);
  int nsing = 0;
  double xold = *x;
  int lrc = 4 * nn;
  int oflag = 0;

  // Publishes the step for contr5_ before calling solout, and returns false when solout asks to
  // stop with a negative flag. The first call comes before any step, with number 1 and xold equal
  // to x; the first accepted step is reported as number 2.
  auto output = [&]() -> bool {
    conra5_.stepEnd = *x;
    conra5_.stepLength = hold;
    for (int i = 0; i < nn; ++i) cont[i] = y[i];
    int nr = *naccpt + 1;
    double xo = xold;
    int nArg = nn;
    oflag = 1;
    solout(&nr, &xo, x, y, cont, &lrc, &nArg, rdata, idata, &oflag);
    return oflag >= 0;
  };
  if (*iout != 0) {
    oflag = 1;
    if (!output()) {
      *idid = 2;
      return;
    }
  }

  Jorvak::rk::fillLinal(*mljac, *mujac, *mlmas, *mumas);

  // Must run again whenever y changes. It also discards the index scaling applied to scal during
  // the previous step.
  auto setScale = [&]() {
    for (int i = 0; i < nn; ++i)
      scal[i] = tolerance(atol, *itol, i) + tolerance(rtol, *itol, i) * std::fabs(y[i]);
  };
  setScale();
  double hhfac = *h;
  fcn(n, x, y, y0, rdata, idata);
  ++*nfcn;

  const int ld = *ldjac;
  const int mm1 = *m1;
  const int mm2 = *m2;
  const int nmm1 = *nm1;

  // The dense-output state (cont(1..n) = y of the last accepted step) is left valid on
  // every return, also when the last attempt used cont as scratch.
  auto fail = [&](int code) {
    *idid = code;
    if (*iout != 0)
      for (int i = 0; i < nn; ++i) cont[i] = y[i];
  };

  // Entry points of the main loop, in order of falling cost. Each stage falls through to the next,
  // so a retry enters at the first stage whose result is out of date.
  enum class Next { Jacobian, Decompose, Step };
  Next next = Next::Jacobian;
  bool caljac = false;
  int ier = 0;
  double theta = std::fabs(*thet);
  double thqold = 0.0;
  double dynold = 0.0;
  double hacc = 0.0;
  double erracc = 0.0;
  double err = 0.0;
  double fac1 = 0.0, alphn = 0.0, betan = 0.0;

  // Newton failure or singular matrix: halve the step.
  auto newtonFailure = [&]() -> bool {
    // A nonzero ier separates a singular matrix from mere lack of convergence. nsing is not reset
    // by successful steps, so the fifth singular matrix of the whole integration ends it.
    if (ier != 0) {
      ++nsing;
      if (nsing >= 5) {
        exitLine(*x);
        MessageLine(6).text(" MATRIX IS REPEATEDLY SINGULAR, IER=").integer(ier);
        fail(-4);
        return false;
      }
    }
    *h *= 0.5;
    hhfac = 0.5;
    reject = 1;
    last = false;
    // If the Jacobian was already evaluated at this point, only the step size can help, so just
    // the matrices are rebuilt. Otherwise an old Jacobian may be to blame and is renewed first.
    next = caljac ? Next::Decompose : Next::Jacobian;
    return true;
  };

  for (;;) {
    if (next == Next::Jacobian) {
      ++*njac;
      if (*ijac == 0) {
        const Jorvak::rk::DifferenceJacobianShape shape{nn,         mm1,    mm2, nmm1, *jband != 0,
                                                        *mljac,     *mujac, ld};
        Jorvak::rk::differenceJacobian(shape, {rtol, atol, *itol}, fcn, x, y, y0, uround_, fjac,
                                       cont, f2, f1, rdata, idata);
      } else {
        jac(n, x, y, fjac, ldjac, rdata, idata);
      }
      caljac = true;
      next = Next::Decompose;
    }

    if (next == Next::Decompose) {
      // All three shifts contain 1/h, so the factors in e1, e2r and e2i are valid for exactly one
      // step size. Any change of h must pass through here.
      fac1 = gamma / *h;
      decomr_(n, fjac, ldjac, fmas, &ldmas2, mlmas, mumas, m1, m2, nm1, &fac1, e1, lde1, ip1,
              &ier, &job);
      if (ier != 0) {
        if (!newtonFailure()) return;
        continue;
      }
      alphn = alpha / *h;
      betan = beta / *h;
      decomc_(n, fjac, ldjac, fmas, &ldmas2, mlmas, mumas, m1, m2, nm1, &alphn, &betan, e2r,
              e2i, lde1, ip2, &ier, &job);
      if (ier != 0) {
        if (!newtonFailure()) return;
        continue;
      }
      ++*ndec;
      next = Next::Step;
    }

    // One step.
    ++*nstep;
    // nstep counts attempts, so rejected steps use up nmax too. A matrix found singular above
    // restarts the loop before it is counted.
    if (const int code = Jorvak::rk::stepLimitFailure(" EXIT OF RADAU5 AT X=", *nstep, *nmax, *h,
                                                      *x, uround_)) {
      fail(code);
      return;
    }
    Jorvak::rk::scaleIndexComponents(scal, nn, *nind1, *nind2, hhfac);
    const double hh = *h;
    const double xph = *x + hh;

    // Without an earlier polynomial, or when startn asks for it, Newton starts from zero
    // increments.
    if (first || *startn) {
      for (int i = 0; i < nn; ++i) z1[i] = z2[i] = z3[i] = f1[i] = f2[i] = f3[i] = 0.0;
    } else {
      // Extrapolates the last accepted polynomial to the new stages. If the last step was 0.1 and
      // this one is 0.2, c3q = 2 and the new end lies at s = 2. Leaving out cont[i] gives
      // increments relative to y. The three upper blocks of cont must therefore survive rejected
      // attempts; the Newton loop below writes stage arguments only into the first n entries.
      const double c3q = hh / hold;
      const double c1q = c1 * c3q;
      const double c2q = c2 * c3q;
      for (int i = 0; i < nn; ++i) {
        const double ak1 = cont[i + nn];
        const double ak2 = cont[i + 2 * nn];
        const double ak3 = cont[i + 3 * nn];
        const double a1 = c1q * (ak1 + (c1q - c2m1) * (ak2 + (c1q - c1m1) * ak3));
        const double a2 = c2q * (ak1 + (c2q - c2m1) * (ak2 + (c2q - c1m1) * ak3));
        const double a3 = c3q * (ak1 + (c3q - c2m1) * (ak2 + (c3q - c1m1) * ak3));
        z1[i] = a1;
        z2[i] = a2;
        z3[i] = a3;
        // f1 to f3 hold the same increments in transformed coordinates and must always match z1 to
        // z3, because the Newton corrections are added to them.
        f1[i] = TI11 * a1 + TI12 * a2 + TI13 * a3;
        f2[i] = TI21 * a1 + TI22 * a2 + TI23 * a3;
        f3[i] = TI31 * a1 + TI32 * a2 + TI33 * a3;
      }
    }

    // Simplified Newton iteration.
    faccon = std::pow(std::max(faccon, uround_), 0.8);
    theta = std::fabs(*thet);
    int newt = 0;
    bool retry = false;  // the step is to be tried again (next already set)
    bool failed = false;
    for (;;) {
      // The iteration numbered nit gets no rate estimate but may still pass the convergence test
      // at the bottom. If it does not, the step ends here as a failure.
      if (newt >= *nit) {
        failed = true;
        break;
      }
      for (int i = 0; i < nn; ++i) cont[i] = y[i] + z1[i];
      double xs = *x + c1 * hh;
      fcn(n, &xs, cont, z1, rdata, idata);
      for (int i = 0; i < nn; ++i) cont[i] = y[i] + z2[i];
      xs = *x + c2 * hh;
      fcn(n, &xs, cont, z2, rdata, idata);
      for (int i = 0; i < nn; ++i) cont[i] = y[i] + z3[i];
      fcn(n, &xph, cont, z3, rdata, idata);
      *nfcn += 3;
      // z1 to z3 now hold f at the three stages, no longer increments. They are transformed to
      // become right-hand sides, and slvrad_ overwrites them with the corrections.
      for (int i = 0; i < nn; ++i) {
        const double a1 = z1[i];
        const double a2 = z2[i];
        const double a3 = z3[i];
        z1[i] = TI11 * a1 + TI12 * a2 + TI13 * a3;
        z2[i] = TI21 * a1 + TI22 * a2 + TI23 * a3;
        z3[i] = TI31 * a1 + TI32 * a2 + TI33 * a3;
      }
      slvrad_(n, fjac, ldjac, mljac, mujac, fmas, &ldmas2, mlmas, mumas, m1, m2, nm1, &fac1,
              &alphn, &betan, e1, e2r, e2i, lde1, z1, z2, z3, f1, f2, f3, cont, ip1, ip2, iphes,
              &ier, &job);
      ++*nsol;
      ++newt;
      double dyno = 0.0;
      for (int i = 0; i < nn; ++i) {
        const double d1 = z1[i] / scal[i];
        const double d2 = z2[i] / scal[i];
        const double d3 = z3[i] / scal[i];
        dyno += d1 * d1 + d2 * d2 + d3 * d3;
      }
      // Root mean square of the correction over all 3n components, each measured in units of its
      // tolerance.
      dyno = std::sqrt(dyno / (3 * nn));
      if (newt > 1 && newt < *nit) {
        const double thq = dyno / dynold;
        // From the third iteration on, the geometric mean of the last two ratios smooths the rate.
        theta = (newt == 2) ? thq : std::sqrt(thq * thqold);
        thqold = thq;
        if (theta < 0.99) {
          faccon = theta / (1.0 - theta);
          // Predicts the error left after the remaining iterations, relative to fnewt. With theta
          // = 0.5, dyno = 0.1, nit = 7, newt = 2 and fnewt = 0.003125, it is 0.1 * 0.5^4 /
          // 0.003125 = 2. Convergence in time is not expected, so the step is cut at once by 0.8 *
          // 2^(-1/8), about 0.73.
          const double dyth = faccon * dyno * std::pow(theta, *nit - 1 - newt) / *fnewt;
          if (dyth >= 1.0) {
            const double qnewt = std::max(1.0e-4, std::min(20.0, dyth));
            hhfac = 0.8 * std::pow(qnewt, -1.0 / (4.0 + *nit - 1 - newt));
            *h = hhfac * *h;
            reject = 1;
            last = false;
            next = caljac ? Next::Decompose : Next::Jacobian;
            retry = true;
            break;
          }
        } else {
          // Also taken when theta is not a number.
          failed = true;
          break;
        }
      }
      // The lower bound avoids a division by zero in the next ratio when a correction vanishes.
      dynold = std::max(dyno, uround_);
      for (int i = 0; i < nn; ++i) {
        f1[i] += z1[i];
        f2[i] += z2[i];
        f3[i] += z3[i];
        z1[i] = T11 * f1[i] + T12 * f2[i] + T13 * f3[i];
        z2[i] = T21 * f1[i] + T22 * f2[i] + T23 * f3[i];
        z3[i] = T31 * f1[i] + f2[i];
      }
      if (faccon * dyno <= *fnewt) break;
    }
    if (failed) {
      if (!newtonFailure()) return;
      continue;
    }
    if (retry) continue;

    // Error estimate and step-size proposal.
    estrad_(n, fjac, ldjac, mljac, mujac, fmas, &ldmas2, mlmas, mumas, &hh, &dd1, &dd2, &dd3,
            fcn, nfcn, y0, y, &job, x, m1, m2, nm1, e1, lde1, z1, z2, z3, cont, f1, f2, ip1,
            iphes, scal, &err, &first, &reject, &fac1, rdata, idata);
    const double fac = std::min(*safe, cfac / (newt + 2 * *nit));
    // quot is old step over new step, limited to facr..facl. With err = 0.0625 and fac = 0.9 it is
    // 0.5 / 0.9, so the step may grow by 1.8. If err is not a number, std::min returns facl and
    // the comparison below rejects the step.
    double quot = std::max(*facr, std::min(*facl, std::pow(err, 0.25) / fac));
    double hnew = hh / quot;

    if (err < 1.0) {
      first = 0;
      ++*naccpt;
      if (*pred) {
        if (*naccpt > 1) {
          // Predictive control using the previous accepted step, hence the need for two of them.
          // With equal steps, safe = 0.9, err = 0.5 and erracc = 0.1 it gives 1.40 where the plain
          // rule gives 0.93. Taking the larger value means that it can only shorten the proposal.
          double facgus = (hacc / hh) * std::pow(err * err / erracc, 0.25) / *safe;
          facgus = std::max(*facr, std::min(*facl, facgus));
          quot = std::max(quot, facgus);
          hnew = hh / quot;
        }
        hacc = hh;
        erracc = std::max(1.0e-2, err);
      }
      xold = *x;
      hold = hh;
      *x = xph;
      for (int i = 0; i < nn; ++i) {
        // The third stage lies at the end of the step, so y + z3 is the new solution.
        y[i] = y[i] + z3[i];
        const double zi1 = z1[i];
        const double zi2 = z2[i];
        const double zi3 = z3[i];
        // Divided differences over the nodes 1, c2, c1 and 0, where the increment at 0 is zero.
        // The last difference spans the whole step, so its divisor is 1 and is not written.
        cont[i + nn] = (zi2 - zi3) / c2m1;
        const double ak = (zi1 - zi2) / c1mc2;
        double acont3 = zi1 / c1;
        acont3 = (ak - acont3) / c2;
        cont[i + 2 * nn] = (ak - cont[i + nn]) / c1m1;
        cont[i + 3 * nn] = cont[i + 2 * nn] - acont3;
      }
      setScale();
      if (*iout != 0) {
        if (!output()) {
          *idid = 2;
          return;
        }
        // Flag 2 tells that solout changed y. The tolerances scale must follow, and further down
        // both the old matrices and the old Jacobian are given up.
        if (oflag == 2) setScale();
      }
      // The Jacobian now belongs to an earlier point. It may still be used, but a failure will
      // recompute it.
      caljac = false;
      if (last) {
        *h = hopt;
        *idid = 1;
        return;
      }
      // y0 = f(x, y) feeds the error estimate and the difference Jacobian. Retries leave x and y
      // alone, so it is evaluated only after acceptance.
      fcn(n, x, y, y0, rdata, idata);
      ++*nfcn;
      hnew = posneg * std::min(std::fabs(hnew), hmaxn);
      hopt = std::min(hh, hnew);
      // Directly after a rejection the step may not grow.
      if (reject) hnew = posneg * std::min(std::fabs(hnew), std::fabs(hh));
      reject = 0;
      // The remainder is taken in one step if it is at most hnew / quot1, so with quot1 below 1
      // the last step may be somewhat longer than proposed.
      if ((*x + hnew / *quot1 - *xend) * posneg >= 0.0) {
        *h = *xend - *x;
        last = true;
      } else {
        const double qt = hnew / hh;
        hhfac = hh;
        // With fast convergence and a proposal close to the old step, h is kept and hnew dropped,
        // which saves Jacobian and decomposition. A negative thet never satisfies the test, since
        // theta is not negative, and so forces a new Jacobian after each accepted step.
        if (theta <= *thet && qt >= *quot1 && qt <= *quot2 && oflag != 2) {
          next = Next::Step;
          continue;
        }
        *h = hnew;
      }
      hhfac = *h;
      next = (theta <= *thet && oflag != 2) ? Next::Decompose : Next::Jacobian;
    } else {
      reject = 1;
      last = false;
      if (first) {
        *h = hh * 0.1;
        hhfac = 0.1;
      } else {
        // scal is not rebuilt after a rejection and still carries the factor of the failed
        // attempt, so only the ratio is passed on, such as 0.4 when going from 0.1 to 0.04.
        hhfac = hnew / hh;
        *h = hnew;
      }
      // Rejections while the initial step size is still being sought are not counted.
      if (*naccpt >= 1) ++*nrejct;
      next = caljac ? Next::Decompose : Next::Jacobian;
    }
  }
}

// Driver. Input errors are collected in failed rather than returned at once, so one call reports
// all of them, and no user routine is called before the checks have passed.
void radau5_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             double* h, double* rtol, double* atol, const int* itol, JorvakRadau5Jacobian jac,
             const int* ijac, int* mljac, int* mujac, JorvakRadau5Mass mas, const int* imas,
             const int* mlmas, int* mumas, JorvakRadau5Output solout, const int* iout,
             double* work, const int* lwork, int* iwork, const int* liwork, double* rdata,
             int* idata, int* idid) {
  const int nn = *n;
  const int lw = *lwork;
  const int liw = *liwork;
  int nfcn = 0, njac = 0, nstep = 0, naccpt = 0, nrejct = 0, ndec = 0, nsol = 0;
  bool failed = false;

  double uround = 0.0;
  if (!Jorvak::rk::readRadauRoundingUnit(work, lw, uround)) failed = true;

  // The step control works with transformed tolerances, restored after the core has run.
  const int ntol = *itol == 0 ? 1 : nn;
  for (int i = 0; i < ntol; ++i) {
    // atol must be strictly positive, so a purely relative tolerance is refused.
    if (atol[i] <= 0.0 || rtol[i] <= 10.0 * uround) {
      if (*itol == 0)
        MessageLine(6).text(" TOLERANCES ARE TOO SMALL");
      else
        MessageLine(6).text(" TOLERANCES(").integer(i + 1).text(") ARE TOO SMALL");
      failed = true;
    } else {
      // The ratio atol / rtol is preserved. rtol = 1e-6 becomes 0.1 * 1e-4 = 1e-5, and the inverse
      // at the end gives (10 * 1e-5)^1.5 = 1e-6 again, up to rounding.
      const double quot = atol[i] / rtol[i];
      rtol[i] = 0.1 * std::pow(rtol[i], 2.0 / 3.0);
      atol[i] = rtol[i] * quot;
    }
  }

  int nmax = 0;
  if (!Jorvak::rk::readStepLimit(iwork, liw, 2, nmax)) failed = true;
  int nit = option(iwork, liw, 3);
  if (nit == 0) {
    nit = 7;
  } else if (nit < 0) {
    MessageLine(6).text(" CURIOUS INPUT IWORK(3)=").integer(nit);
    failed = true;
  }
  Jorvak::rk::RadauIndexOptions io;
  if (!Jorvak::rk::readRadauIndexOptions(iwork, liw, nn, io)) failed = true;
  const int m1 = io.m1, m2 = io.m2, nm1 = io.nm1;

  double safe = 0.0, thet = 0.0;
  if (!Jorvak::rk::readRadauSafety(work, lw, safe, thet)) failed = true;
  const double tolst = rtol[0];
  double fnewt = option(work, lw, 4);
  // Uses the transformed tolerance. For tolst = 1e-5 the default is sqrt(1e-5), about 0.0032; the
  // cap 0.03 applies once tolst exceeds 9e-4.
  if (fnewt == 0.0) fnewt = std::max(10.0 * uround / tolst, std::min(0.03, std::sqrt(tolst)));
  // Corrections are measured relative to the tolerance, so a limit this small would demand more
  // than the arithmetic can resolve.
  if (fnewt <= uround / tolst) {
    MessageLine(6).text(" CURIOUS INPUT FOR WORK(4)=").real(option(work, lw, 4));
    failed = true;
  }
  double quot1 = 0.0, quot2 = 0.0, hmax = 0.0, facl = 0.0, facr = 0.0;
  if (!Jorvak::rk::readRadauStepRatios(work, lw, *xend - *x, quot1, quot2, hmax, facl, facr))
    failed = true;

  // Structure of Jacobian and mass matrix, and the linear-algebra job.
  Jorvak::rk::MatrixStructure ms;
  if (!Jorvak::rk::resolveStructure(Jorvak::rk::radauStructure, nn, nm1, mljac, mujac, *imas,
                                    *mlmas, mumas, option(iwork, liw, 1), ms))
    failed = true;
  const int implct = ms.implct, jband = ms.jband, ldjac = ms.ldjac, lde1 = ms.lde1;
  const int ldmas = ms.ldmas, ijob = ms.ijob;

  // Work-array partition.
  const long long needWork = 20 + static_cast<long long>(nn) * (ldjac + 12) +
                             static_cast<long long>(nm1) * ldmas +
                             3LL * nm1 * static_cast<long long>(lde1);
  // The 12 n in the requirement are eight vectors and the four blocks of cont. With n = 100, full
  // matrices, m1 = 0 and no mass matrix it is 20 + 100 * 112 + 3 * 100 * 100 = 41220. The sum is
  // formed in 64 bits because an int could overflow for large n.
  if (!Jorvak::rk::checkStorage(needWork, lw, 3LL * nm1 + 20, liw)) failed = true;
  if (failed) {
    *idid = -1;
    return;
  }

  // The first 20 entries of work and iwork are kept for options and counters. The order and sizes
  // here must agree with the storage requirement above.
  double* const z1 = work + 20;
  double* const z2 = z1 + nn;
  double* const z3 = z2 + nn;
  double* const y0 = z3 + nn;
  double* const scal = y0 + nn;
  double* const f1 = scal + nn;
  double* const f2 = f1 + nn;
  double* const f3 = f2 + nn;
  double* const cont = f3 + nn;
  double* const fjac = cont + 4 * static_cast<std::ptrdiff_t>(nn);
  double* const fmas = fjac + static_cast<std::ptrdiff_t>(nn) * ldjac;
  double* const e1 = fmas + static_cast<std::ptrdiff_t>(nm1) * ldmas;
  double* const e2r = e1 + static_cast<std::ptrdiff_t>(nm1) * lde1;
  double* const e2i = e2r + static_cast<std::ptrdiff_t>(nm1) * lde1;
  int* const ip1 = iwork + 20;
  int* const ip2 = ip1 + nm1;
  int* const iphes = ip2 + nm1;

  radcor_(n, fcn, x, y, xend, &hmax, h, rtol, atol, itol, jac, ijac, mljac, mujac, mas, mlmas,
          mumas, solout, iout, idid, &nmax, &uround, &safe, &thet, &fnewt, &quot1, &quot2, &nit,
          &ijob, &io.startn, &io.nind1, &io.nind2, &io.nind3, &io.pred, &facl, &facr, &m1, &m2,
          &nm1, &implct, &jband, &ldjac, &lde1, &ldmas, z1, z2, z3, y0, scal, f1, f2, f3, fjac, e1, e2r, e2i,
          fmas, ip1, ip2, iphes, cont, &nfcn, &njac, &nstep, &naccpt, &nrejct, &ndec, &nsol,
          rdata, idata);
  Jorvak::rk::storeCounters(iwork, nfcn, njac, nstep, naccpt, nrejct, ndec, nsol);
  // Runs for every outcome of radcor_, including failures, so that a following call does not
  // transform the tolerances twice.
  for (int i = 0; i < ntol; ++i) {
    const double quot = atol[i] / rtol[i];
    rtol[i] = std::pow(10.0 * rtol[i], 1.5);
    atol[i] = rtol[i] * quot;
  }
}

}  // extern "C"
