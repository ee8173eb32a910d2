/*
 * Advances y' = f(x, y) with the Dormand-Prince pair of orders 5 and 4. dopri5_ reads the options
 * and lays out the work array, and dopcor_ fetches its coefficients from cdopri_, gets a first
 * step from hinit_ when none is given, and loops over attempts until the end, a stop or a failure.
 * Accepted steps can leave five coefficient rows in coef, which contd5_ and contd5All combine with
 * the step start and length in condo5_. That record is shared by the whole process, so it
 * describes just the latest step of the latest integration. hinit_ also serves the eighth-order
 * method.
 */
#include "kernel/integrators/published/rk/rk_internal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "kernel/integrators/published/rk/dormand_prince.h"
#include "kernel/integrators/published/rk/message_unit.h"
#include "kernel/integrators/published/rk/work_array.h"

// The length is zero until dopcor_ stores one, and contd5_ and contd5All divide by it, so they
// need an integration with output to have started first.
JorvakCondo5Record condo5_ = {0.0, 0.0};

namespace {

using Jorvak::rk::option;
using Jorvak::rk::tolerance;

// Gives magnitude the sign of s and drops its own. A zero s counts as positive, which agrees with
// the choice of posneg in dopcor_.
inline double sign(double magnitude, double s) {
  return s >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

}  // namespace

extern "C" {

// Fills the caller's variables with the coefficients. There is no a72, e2 or d2 because stage 2
// has no weight in the solution, the error or the dense output. The a7 row doubles as the solution
// weights, so the seventh stage is f at the new point.
void cdopri_(double* c2, double* c3, double* c4, double* c5, double* e1, double* e3,
             double* e4, double* e5, double* e6, double* e7, double* a21, double* a31,
             double* a32, double* a41, double* a42, double* a43, double* a51, double* a52,
             double* a53, double* a54, double* a61, double* a62, double* a63, double* a64,
             double* a65, double* a71, double* a73, double* a74, double* a75, double* a76,
             double* d1, double* d3, double* d4, double* d5, double* d6, double* d7) {
  *c2 = 0.2;
  *c3 = 0.3;
  *c4 = 0.8;
  *c5 = 8.0 / 9.0;
  *a21 = 0.2;
  *a31 = 3.0 / 40.0;
  *a32 = 9.0 / 40.0;
  *a41 = 44.0 / 45.0;
  *a42 = -56.0 / 15.0;
  *a43 = 32.0 / 9.0;
  *a51 = 19372.0 / 6561.0;
  *a52 = -25360.0 / 2187.0;
  *a53 = 64448.0 / 6561.0;
  *a54 = -212.0 / 729.0;
  *a61 = 9017.0 / 3168.0;
  *a62 = -355.0 / 33.0;
  *a63 = 46732.0 / 5247.0;
  *a64 = 49.0 / 176.0;
  *a65 = -5103.0 / 18656.0;
  *a71 = 35.0 / 384.0;
  *a73 = 500.0 / 1113.0;
  *a74 = 125.0 / 192.0;
  *a75 = -2187.0 / 6784.0;
  *a76 = 11.0 / 84.0;
  // Fifth-order weights minus the embedded fourth-order weights.
  *e1 = 71.0 / 57600.0;
  *e3 = -71.0 / 16695.0;
  *e4 = 71.0 / 1920.0;
  *e5 = -17253.0 / 339200.0;
  *e6 = 22.0 / 525.0;
  *e7 = -1.0 / 40.0;
  // Continuous extension of order 4.
  *d1 = -12715105075.0 / 11282082432.0;
  *d3 = 87487479700.0 / 32700410799.0;
  *d4 = -10690763975.0 / 1880347072.0;
  *d5 = 701980252875.0 / 199316789632.0;
  *d6 = -1453857185.0 / 822651844.0;
  *d7 = 69997945.0 / 29380423.0;
}

// Guesses a first step in two rounds: one from the sizes of y and f, then a better one after a
// trial Euler step shows how fast f changes. f0 must hold f(x, y) and hmax must not be negative;
// f1 and y1 are overwritten. It costs one evaluation, and the result carries the sign of
// direction.
double hinit_(const int* n, JorvakRkRhs fcn, const double* x, const double* y,
              const double* xend, const double* direction, const double* f0, double* f1,
              double* y1, const int* order, const double* hmax, const double* atol,
              const double* rtol, const int* itol, double* rdata, int* idata) {
  (void)xend;
  const int nn = *n;
  double dnf = 0.0;
  double dny = 0.0;
  for (int i = 0; i < nn; ++i) {
    const double sk = tolerance(atol, *itol, i) + tolerance(rtol, *itol, i) * std::fabs(y[i]);
    dnf += (f0[i] / sk) * (f0[i] / sk);
    dny += (y[i] / sk) * (y[i] / sk);
  }
  // The first guess moves y by about one percent of its size: y = 1 and f = -2 under equal scales
  // give 0.5 * 0.01 = 0.005. When either norm is negligible the ratio says nothing, and a small
  // fixed step is used.
  double h = (dnf <= 1e-10 || dny <= 1e-10) ? 1.0e-6 : std::sqrt(dny / dnf) * 0.01;
  h = std::min(h, *hmax);
  // The sign goes on after the limit, because hmax is compared with a magnitude.
  h = sign(h, *direction);
  // One explicit Euler step to estimate the second derivative.
  for (int i = 0; i < nn; ++i) y1[i] = y[i] + h * f0[i];
  const double xh = *x + h;
  fcn(n, &xh, y1, f1, rdata, idata);
  double der2 = 0.0;
  for (int i = 0; i < nn; ++i) {
    const double sk = tolerance(atol, *itol, i) + tolerance(rtol, *itol, i) * std::fabs(y[i]);
    const double d = (f1[i] - f0[i]) / sk;
    der2 += d * d;
  }
  // The change of f over the trial step, divided by h, approximates the size of the second
  // derivative.
  der2 = std::fabs(std::sqrt(der2) / h);
  const double der12 = std::max(der2, std::sqrt(dnf));
  // Solves h1^order * der12 = 0.01. For order 5 and der12 = 0.32 this gives 0.03125^(1/5) = 0.5.
  // If both derivatives are almost zero, the power would give a huge step, so a small one based on
  // the first guess is used.
  const double h1 = der12 <= 1e-15 ? std::max(1.0e-6, std::fabs(h) * 1.0e-3)
                                   : std::pow(0.01 / der12, 1.0 / *order);
  // The cap of 100 times the first guess limits the second round when the derivatives look
  // deceptively small: a guess of 0.005 allows at most 0.5.
  h = std::min(std::min(100.0 * std::fabs(h), h1), *hmax);
  return sign(h, *direction);
}

// Runs the step loop. Each attempt makes six evaluations, and the seventh stage is computed before
// the error test because the estimate uses it. x, y and k1 change only once a step is accepted, so
// a rejected attempt restarts from them with a shorter h. The counters are added to and must come
// in set to zero.
void dopcor_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             double* hmax, double* h, const double* rtol, const double* atol, const int* itol,
             const int* messageUnit, JorvakDopri5Output solout, const int* iout, int* idid,
             const int* nmax, const double* uround, const int* method,
             const int* stiffnessInterval, const double* safety, const double* beta,
             const double* facMin, const double* facMax, double* y1, double* k1, double* k2,
             double* k3, double* k4, double* k5, double* k6, double* ystiff, double* coef,
             int* clist, const int* ndc, double* rdata, int* idata, int* nfcn, int* nstep,
             int* naccpt, int* nrejct, const int* keepsController, double* controllerMemory) {
  // Every coefficient choice runs the one published set of coefficients: the choice is
  // kept for the callers' sake, but no stage may run with coefficients left unset.
  (void)method;
  double c2, c3, c4, c5, e1, e3, e4, e5, e6, e7, a21, a31, a32, a41, a42, a43, a51, a52, a53,
      a54, a61, a62, a63, a64, a65, a71, a73, a74, a75, a76, d1, d3, d4, d5, d6, d7;
  cdopri_(&c2, &c3, &c4, &c5, &e1, &e3, &e4, &e5, &e6, &e7, &a21, &a31, &a32, &a41, &a42, &a43,
          &a51, &a52, &a53, &a54, &a61, &a62, &a63, &a64, &a65, &a71, &a73, &a74, &a75, &a76,
          &d1, &d3, &d4, &d5, &d6, &d7);

  const int nn = *n;
  const int nd = *ndc;
  const int unit = *messageUnit;
  // A call that takes up where the output routine stopped the last one starts with that
  // call's controller memory and its last stage, f at (x, y): the steps are those the code
  // would have taken without the stop.
  const bool resumes = *keepsController != 0 && *controllerMemory > 0.0;
  double facold = resumes ? *controllerMemory : 1.0e-4;
  // With beta = 0.04 the exponent is 0.2 - 0.03 = 0.17.
  const double expo1 = 0.2 - *beta * 0.75;
  const double facc1 = 1.0 / *facMin;
  const double facc2 = 1.0 / *facMax;
  const double posneg = (*xend - *x) >= 0.0 ? 1.0 : -1.0;

  if (!resumes) fcn(n, x, y, k1, rdata, idata);
  *hmax = std::fabs(*hmax);
  const int order = 5;
  const bool estimates = *h == 0.0;
  if (estimates)
    *h = hinit_(n, fcn, x, y, xend, &posneg, k1, k2, k3, &order, hmax, atol, rtol, itol, rdata,
                idata);
  if (!resumes)
    *nfcn += 2;
  else if (estimates)
    ++*nfcn;
  bool reject = false;
  condo5_.stepStart = *x;

  Jorvak::rk::SolutionOutput output{solout, nn, coef, clist, nd, rdata, idata};
  if (*iout != 0) {
    output.oflag = 1;
    // No step has been taken yet, so the length is just the one about to be tried. It gives the
    // evaluators a divisor, not a finished step.
    condo5_.stepLength = *h;
    if (!output.call(*naccpt + 1, condo5_.stepStart, x, y)) {
      *idid = 2;
      return;
    }
  }

  Jorvak::rk::StiffnessMonitor stiffness;
  for (;;) {
    if (!Jorvak::rk::stepMayBeTaken(" EXIT OF DOPRI5 AT X=", " STEP SIZE T0O SMALL, H=",
                                    unit, *nstep, *nmax, *x, *h, *uround, idid))
      return;
    bool last = false;
    // Also true when the step would end just short of xend, so that no tiny step remains; the
    // length is then set to land on xend.
    if ((*x + 1.01 * *h - *xend) * posneg > 0.0) {
      *h = *xend - *x;
      last = true;
    }
    ++*nstep;
    if (output.oflag >= 2) fcn(n, x, y, k1, rdata, idata);

    const double hh = *h;
    double xs;
    for (int i = 0; i < nn; ++i) y1[i] = y[i] + hh * a21 * k1[i];
    xs = *x + c2 * hh;
    fcn(n, &xs, y1, k2, rdata, idata);
    for (int i = 0; i < nn; ++i) y1[i] = y[i] + hh * (a31 * k1[i] + a32 * k2[i]);
    xs = *x + c3 * hh;
    fcn(n, &xs, y1, k3, rdata, idata);
    for (int i = 0; i < nn; ++i) y1[i] = y[i] + hh * (a41 * k1[i] + a42 * k2[i] + a43 * k3[i]);
    xs = *x + c4 * hh;
    fcn(n, &xs, y1, k4, rdata, idata);
    for (int i = 0; i < nn; ++i)
      y1[i] = y[i] + hh * (a51 * k1[i] + a52 * k2[i] + a53 * k3[i] + a54 * k4[i]);
    xs = *x + c5 * hh;
    fcn(n, &xs, y1, k5, rdata, idata);
    for (int i = 0; i < nn; ++i)
      ystiff[i] =
          y[i] + hh * (a61 * k1[i] + a62 * k2[i] + a63 * k3[i] + a64 * k4[i] + a65 * k5[i]);
    // Stages 6 and 7 share this x, so in the stiffness test the difference between them comes from
    // y alone.
    const double xph = *x + hh;
    fcn(n, &xph, ystiff, k6, rdata, idata);
    for (int i = 0; i < nn; ++i)
      y1[i] =
          y[i] + hh * (a71 * k1[i] + a73 * k3[i] + a74 * k4[i] + a75 * k5[i] + a76 * k6[i]);
    // The seventh stage is f at the new point (first same as last); it goes into k2.
    fcn(n, &xph, y1, k2, rdata, idata);
    *nfcn += 6;

    // Must come before the loop below, which replaces stage 4 with the error. As it precedes the
    // error test, a rejected attempt overwrites this row too, and coef is consistent again only
    // after the next acceptance.
    if (*iout >= 2) {
      for (int j = 0; j < nd; ++j) {
        const int i = clist[j] - 1;
        coef[4 * nd + j] = hh * (d1 * k1[i] + d3 * k3[i] + d4 * k4[i] + d5 * k5[i] +
                                 d6 * k6[i] + d7 * k2[i]);
      }
    }
    // k4 turns from stage 4 into the error vector; each entry is read before it is replaced.
    for (int i = 0; i < nn; ++i)
      k4[i] = hh * (e1 * k1[i] + e3 * k3[i] + e4 * k4[i] + e5 * k5[i] + e6 * k6[i] + e7 * k2[i]);
    double err = 0.0;
    for (int i = 0; i < nn; ++i) {
      const double sk = tolerance(atol, *itol, i) +
                        tolerance(rtol, *itol, i) * std::max(std::fabs(y[i]), std::fabs(y1[i]));
      err += (k4[i] / sk) * (k4[i] / sk);
    }
    err = std::sqrt(err / nn);

    const double fac11 = std::pow(err, expo1);
    // With beta 0.04, safety 0.9 and both err and facold at 0.01, fac is 0.01^0.13 / 0.9, about
    // 0.61, so the step grows by about 1.64. An error that rises from one step to the next makes
    // facold smaller than err and holds the growth back.
    double fac = fac11 / std::pow(facold, *beta);
    fac = std::max(facc2, std::min(facc1, fac / *safety));
    double hnew = hh / fac;

    if (err <= 1.0) {
      facold = std::max(err, 1.0e-4);
      ++*naccpt;
      if (stiffness.due(*naccpt, *stiffnessInterval)) {
        double stnum = 0.0;
        double stden = 0.0;
        for (int i = 0; i < nn; ++i) {
          stnum += (k2[i] - k6[i]) * (k2[i] - k6[i]);
          stden += (y1[i] - ystiff[i]) * (y1[i] - ystiff[i]);
        }
        // On a false return x and y have not been advanced and still mark the start of this step.
        if (!stiffness.record(stnum, stden, hh, 3.25, unit, *x)) {
          *idid = -4;
          return;
        }
      }
      if (*iout >= 2) {
        for (int j = 0; j < nd; ++j) {
          const int i = clist[j] - 1;
          // Needs the old y and k1, so it has to precede the loop that moves them on. These four
          // rows match value and slope at both ends of the step; the row stored earlier affects
          // only the interior.
          coef[j] = y[i];
          const double ydiff = y1[i] - y[i];
          coef[nd + j] = ydiff;
          const double bspl = hh * k1[i] - ydiff;
          coef[2 * nd + j] = bspl;
          coef[3 * nd + j] = ydiff - hh * k2[i] - bspl;
        }
      }
      for (int i = 0; i < nn; ++i) {
        // Saves an evaluation per step: the seventh stage becomes the first stage of the next one.
        k1[i] = k2[i];
        y[i] = y1[i];
      }
      condo5_.stepStart = *x;
      *x = xph;
      if (*iout != 0) {
        condo5_.stepLength = hh;
        if (!output.call(*naccpt + 1, condo5_.stepStart, x, y)) {
          // When the controller is kept, h and its memory are brought up to date before leaving,
          // since the normal update at the foot of the loop is not reached.
          if (*keepsController != 0) {
            // The step the code would take next, as below, and its memory, for the next call.
            *h = last ? hnew : Jorvak::rk::stepAfterAcceptance(hnew, hh, *hmax, posneg, reject);
            *controllerMemory = facold;
          }
          *idid = 2;
          return;
        }
      }
      if (last) {
        *h = hnew;
        *idid = 1;
        return;
      }
      hnew = Jorvak::rk::stepAfterAcceptance(hnew, hh, *hmax, posneg, reject);
    } else {
      // Ignores facold after a failure. With beta 0.04 and safety 0.9, err = 32 gives 32^0.17 /
      // 0.9, about 2, and so half the step. A NaN error fails the test above as well and is cut by
      // the full facc1.
      hnew = hh / std::min(facc1, fac11 / *safety);
      reject = true;
      if (*naccpt >= 1) ++*nrejct;
    }
    *h = hnew;
  }
}

// Entry point: checks options, divides work and hands over to dopcor_. On inconsistent input it
// returns before the step and counter slots are written.
void dopri5_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             const double* rtol, const double* atol, const int* itol, JorvakDopri5Output solout,
             const int* iout, double* work, const int* lwork, int* iwork, const int* liwork,
             double* rdata, int* idata, int* idid) {
  const int nn = *n;
  int nfcn = 0, nstep = 0, naccpt = 0, nrejct = 0;
  // The last two numbers correspond to the eight vectors of length n and the five coefficient rows
  // laid out below, and must change with them.
  static constexpr Jorvak::rk::DormandPrinceDefaults defaults = {0.2, 10.0, 0.04, 3, 8, 5};
  Jorvak::rk::DormandPrinceOptions o;
  if (!Jorvak::rk::readDormandPrinceOptions(defaults, nn, *iout, *x, *xend, work, *lwork, iwork,
                                            *liwork, o)) {
    *idid = -1;
    return;
  }
  double hmax = o.hmax;
  double h = o.h;
  const int keepsController = Jorvak::rk::option(iwork, *liwork, 6) == 1 ? 1 : 0;
  double controllerMemory = keepsController ? work[7] : 0.0;

  // y1 comes first here, so the f that a resumed call relies on lies in the second vector, n
  // entries further on. This order must stay the same between the two calls.
  double* const y1 = work + 20;
  double* const k1 = y1 + nn;
  double* const k2 = k1 + nn;
  double* const k3 = k2 + nn;
  double* const k4 = k3 + nn;
  double* const k5 = k4 + nn;
  double* const k6 = k5 + nn;
  double* const ystiff = k6 + nn;
  double* const coef = ystiff + nn;
  dopcor_(n, fcn, x, y, xend, &hmax, &h, rtol, atol, itol, &o.unit, solout, iout, idid,
          &o.nmax, &o.uround, &o.method, &o.nstiff, &o.safe, &o.beta, &o.facMin, &o.facMax, y1,
          k1, k2, k3, k4, k5, k6, ystiff, coef, iwork + 20, &o.ndc, rdata, idata, &nfcn, &nstep,
          &naccpt, &nrejct, &keepsController, &controllerMemory);
  // The proposed step goes back to the slot from which a resumed call takes it up.
  work[6] = h;
  if (keepsController) work[7] = controllerMemory;
  iwork[16] = nfcn;
  iwork[17] = nstep;
  iwork[18] = naccpt;
  iwork[19] = nrejct;
}

// Evaluates one component inside the step last recorded, or gives NaN if comp has no column in
// coef.
double contd5_(const int* comp, const double* x, const double* coef, const int* clist,
               const int* ndc) {
  const int nd = *ndc;
  const int j = Jorvak::rk::denseComponentIndex(*comp, clist, nd);
  if (j < 0) return std::numeric_limits<double>::quiet_NaN();
  const double theta = (*x - condo5_.stepStart) / condo5_.stepLength;
  const double theta1 = 1.0 - theta;
  // At theta = 0 this leaves the old y; at theta = 1 the factor theta1 removes the inner terms and
  // leaves the old y plus its change, so neighbouring steps join without a jump.
  return coef[j] +
         theta * (coef[nd + j] +
                  theta1 * (coef[2 * nd + j] +
                            theta * (coef[3 * nd + j] + theta1 * coef[4 * nd + j])));
}

}  // extern "C"

// Works out theta once for all components and reads column j as component j, so coef must come
// from a full component list.
void Jorvak::rk::contd5All(double x, const double* coef, int nd, double* y) {
  const double theta = (x - condo5_.stepStart) / condo5_.stepLength;
  const double theta1 = 1.0 - theta;
  for (int j = 0; j < nd; ++j)
    y[j] = coef[j] +
           theta * (coef[nd + j] +
                    theta1 * (coef[2 * nd + j] + theta * (coef[3 * nd + j] + theta1 * coef[4 * nd + j])));
}
