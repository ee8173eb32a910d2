/*
 * Integrates stiff systems M y' = f(x, y), with an optional mass matrix, by a six-stage linearly
 * implicit method with variable step size. rodas_ checks the options, divides the caller's work
 * array and hands over to roscor_, which evaluates the Jacobian once per step, factors a matrix
 * once per attempt and solves six linear systems with it. The difference of two solutions controls
 * the step: a rejected attempt is repeated with a smaller h and the same Jacobian. After an
 * accepted step roscor_ leaves the interpolation data in cont and the step's position in conros_,
 * and the output callback can pass cont to contro_ for values inside the step.
 */
#include "kernel/integrators/published/rk/rodas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kernel/integrators/published/rk/difference_jacobian.h"
#include "kernel/integrators/published/rk/implicit_driver.h"
#include "kernel/integrators/published/rk/message_unit.h"
#include "kernel/integrators/published/rk/rk_internal.h"
#include "kernel/integrators/published/rk/work_array.h"

// Links roscor_ to contro_: the start and signed length of the latest step and the number of
// components. There is one record for the whole program, so contro_ refers to whichever
// integration wrote it last.
JorvakConrosRecord conros_ = {0.0, 0.0, 0};

namespace {

using Jorvak::rk::MessageLine;
using Jorvak::rk::option;
using Jorvak::rk::tolerance;

constexpr const char* exitText = " EXIT OF RODAS AT X=";

// The three coefficient sets, each in the order of rocoe_.
constexpr double rodasSets[3][rodasCoefficientCount] = {{1.544,
                                                         0.9466785280815826,
                                                         0.2557011698983284,
                                                         3.314825187068521,
                                                         2.896124015972201,
                                                         0.9986419139977817,
                                                         1.221224509226641,
                                                         6.019134481288629,
                                                         12.53708332932087,
                                                         -0.687886036105895,
                                                         -5.6688,
                                                         -2.430093356833875,
                                                         -0.2063599157091915,
                                                         -0.1073529058151375,
                                                         -9.594562251023355,
                                                         -20.47028614809616,
                                                         7.496443313967647,
                                                         -10.24680431464352,
                                                         -33.99990352819905,
                                                         11.7089089320616,
                                                         8.083246795921522,
                                                         -7.981132988064893,
                                                         -31.52159432874371,
                                                         16.31930543123136,
                                                         -6.058818238834054,
                                                         0.25,
                                                         0.386,
                                                         0.21,
                                                         0.63,
                                                         0.25,
                                                         -0.1043,
                                                         0.1035,
                                                         -0.03620000000000023,
                                                         10.12623508344586,
                                                         -7.487995877610167,
                                                         -34.80091861555747,
                                                         -7.992771707568823,
                                                         1.025137723295662,
                                                         -0.6762803392801253,
                                                         6.087714651680015,
                                                         16.43084320892478,
                                                         24.76722511418386,
                                                         -6.594389125716872},
                                                        {1.4028884,
                                                         0.6581212688557198,
                                                         -1.320936088384301,
                                                         7.131197445744498,
                                                         16.02964143958207,
                                                         -5.561572550509766,
                                                         22.73885722420363,
                                                         67.38147284535289,
                                                         -31.2187749303856,
                                                         0.7285641833203814,
                                                         -5.1043536,
                                                         -2.899967805418783,
                                                         4.040399359702244,
                                                         -32.64449927841361,
                                                         -99.35311008728094,
                                                         49.99119122405989,
                                                         -76.46023087151691,
                                                         -278.5942120829058,
                                                         153.9294840910643,
                                                         10.97101866258358,
                                                         -76.29701586804983,
                                                         -294.2795630511232,
                                                         162.0029695867566,
                                                         23.6516690309527,
                                                         -7.652977706771382,
                                                         0.25,
                                                         0.3507221,
                                                         0.2557041,
                                                         0.681779,
                                                         0.25,
                                                         -0.06902209999999998,
                                                         -0.0009671999999999459,
                                                         -0.08797900000000025,
                                                         -38.71940424117216,
                                                         -135.8025833007622,
                                                         64.51068857505875,
                                                         -4.192663174613162,
                                                         -2.53193205033506,
                                                         -14.99268484949843,
                                                         -76.30242396627033,
                                                         58.65928432851416,
                                                         16.61359034616402,
                                                         -0.6758691794084156},
                                                        {3.0,
                                                         1.831036793486759,
                                                         0.4955183967433795,
                                                         2.304376582692669,
                                                         -0.05249275245743001,
                                                         -1.176798761832782,
                                                         -7.170454962423024,
                                                         -4.741636671481785,
                                                         -16.31002631330971,
                                                         -1.062004044111401,
                                                         -12.0,
                                                         -8.791795173947035,
                                                         -2.207865586973518,
                                                         10.81793056857153,
                                                         6.780270611428266,
                                                         19.5348594464241,
                                                         34.19095006749676,
                                                         15.49671153725963,
                                                         54.7476087596413,
                                                         14.16005392148534,
                                                         34.62605830930532,
                                                         15.30084976114473,
                                                         56.99955578662667,
                                                         18.40807009793095,
                                                         -5.714285714285717,
                                                         0.25,
                                                         0.75,
                                                         0.21,
                                                         0.63,
                                                         0.25,
                                                         -0.5,
                                                         -0.023504,
                                                         -0.0362,
                                                         25.09876703708589,
                                                         11.62013104361867,
                                                         28.49148307714626,
                                                         -5.664021568594133,
                                                         0.0,
                                                         1.638054557396973,
                                                         -0.7373619806678748,
                                                         8.47791821923899,
                                                         15.9925314877952,
                                                         -1.882352941176471}};

// Positions in a coefficient set: a(i, j) for 2 <= i <= 5, j < i; c(i, j) for 2 <= i <= 6,
// j < i; then gamma, the nodes c2 .. c4, d1 .. d4 and the dense weights d2j, d3j (j = 1..5).
constexpr int lowerIndex(int i, int j) { return (i - 1) * (i - 2) / 2 + (j - 1); }
// Rows are packed one after another: a(2,1) is at 0, a(3,1) at 1 and a(5,4) at 4 * 3 / 2 + 3 = 9,
// so the ten values of a end just before c begins.
constexpr int aAt(int i, int j) { return lowerIndex(i, j); }
// c has one row more than a: c(2,1) is at 10 and c(6,5) at 10 + 10 + 4 = 24, directly before
// gamma.
constexpr int cAt(int i, int j) { return 10 + lowerIndex(i, j); }
constexpr int gammaAt = 25;
// Stages 5 and 6 have no entry because both are evaluated at the end of the step.
constexpr int nodeAt = 26;    // c2, c3, c4
constexpr int dAt = 29;       // d1 .. d4
constexpr int dense2At = 33;  // d21 .. d25
constexpr int dense3At = 38;  // d31 .. d35
// Guards the layout from both ends: c must stop right before gamma, and the last dense weight must
// be the last of the 43 numbers.
static_assert(cAt(6, 5) == 24 && dense3At + 5 == rodasCoefficientCount, "43 coefficients");

}  // namespace

extern "C" {

// Copies a whole set, so the target needs room for rodasCoefficientCount values. A method number
// other than 2 or 3 selects the first set.
void rocoe_(const int* meth, double* coefficients) {
  const int set = (*meth == 2 || *meth == 3) ? *meth - 1 : 0;
  for (int k = 0; k < rodasCoefficientCount; ++k) coefficients[k] = rodasSets[set][k];
}

// Value of component i (counted from 1) at t, from the four blocks of length n that roscor_ stores
// in cont. At s = 0 it returns the old solution and at s = 1 the new one; the last two blocks only
// bend the curve in between. With block values 1, 3, 0.4 and 0.8 and s = 0.5 the result is 0.5 +
// 0.5 * (3 + 0.5 * (0.4 + 0.4)) = 2.2.
double contro_(const int* i, const double* t, const double* cont, const int* /*lrc*/) {
  const int n = conros_.n;
  const double s = (*t - conros_.stepStart) / conros_.stepLength;
  const int k = *i - 1;
  return cont[k] * (1.0 - s) +
         s * (cont[k + n] + (1.0 - s) * (cont[k + 2 * n] + s * cont[k + 3 * n]));
}

// Advances x and y in place until xend or a stop. The outer loop takes one step per pass and the
// inner one repeats attempts until one is accepted. idid becomes 1 at xend, 2 when the output
// callback asks to stop, -4 after repeated singular matrices, or the code given by
// stepLimitFailure.
void roscor_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             const double* hmax, double* h, const double* rtol, const double* atol, const int* itol,
             JorvakRadau5Jacobian jac, const int* ijac, const int* mljac, const int* mujac,
             JorvakRodasDfx dfx, const int* idfx, JorvakRadau5Mass mas, const int* mlmas,
             const int* mumas, JorvakRadau5Output solout, const int* iout, int* idid,
             const int* nmax, const double* uround, const int* meth, const int* ijob,
             const double* fac1, const double* fac2, const double* safe, const int* autnms,
             const int* implct, const int* jband, const int* pred, const int* ldjac, const int* lde,
             const int* ldmas, const int* m1, const int* m2, const int* nm1, double* ynew,
             double* dy1, double* dy, double* ak1, double* ak2, double* ak3, double* ak4,
             double* ak5, double* ak6, double* fx, double* fjac, double* e, double* fmas, int* ip,
             double* cont, int* nfcn, int* njac, int* nstep, int* naccpt, int* nrejct, int* ndec,
             int* nsol, double* rdata, int* idata) {
  const int nn = *n;
  const double uround_ = *uround;
  conros_.n = nn;
  int lrc = 4 * nn;
  // Keeps the leading dimension valid even when no mass matrix is stored.
  const int ldmas2 = std::max(1, *ldmas);
  // The mass matrix is fetched once, before the first step, and so has to be constant throughout
  // the integration.
  if (*implct) mas(nm1, fmas, &ldmas2, rdata, idata);
  double co[rodasCoefficientCount];
  rocoe_(meth, co);
  int job = *ijob;
  // decomr_ and slvrod_ both receive this shifted number, so the factorization and the solves
  // agree on the form of the reduced system.
  if (*m1 > 0) job += 10;

  // Direction of integration. Comparisons with xend are multiplied by it so that one test serves
  // both directions, and it also replaces the sign of the caller's h: going from 2 to 0 with h =
  // 0.1 starts with -0.1.
  const double posneg = (*xend - *x) >= 0.0 ? 1.0 : -1.0;
  const double hmaxn = std::min(std::fabs(*hmax), std::fabs(*xend - *x));
  // A zero or negligible initial step means that the caller leaves the choice open.
  if (std::fabs(*h) <= 10.0 * uround_) *h = 1.0e-6;
  *h = posneg * std::min(std::fabs(*h), hmaxn);
  int nsing = 0;
  bool last = false;
  bool reject = false;
  double hopt = *h;
  double hacc = 0.0, erracc = 0.0;

  if (*jband)
    Jorvak::rk::fillLinal(*mljac, *mujac, *mlmas, *mumas);
  else
    linal_.massDiagonalRow = *mumas + 1;

  int oflag = 0;
  // Reports the point x together with the start of the step that led there. The number passed is 1
  // for the initial point and 2 after the first accepted step. A negative flag from the callback
  // sets idid to 2, and the caller of this lambda must then return at once.
  auto output = [&]() -> bool {
    int nr = *naccpt + 1;
    double xo = conros_.stepStart;
    int nArg = nn;
    oflag = 1;
    solout(&nr, &xo, x, y, cont, &lrc, &nArg, rdata, idata, &oflag);
    if (oflag >= 0) return true;
    MessageLine(6).text(exitText).exitPoint(*x);
    *idid = 2;
    return false;
  };
  // The initial point is reported with both ends of the step equal to x. cont has not been filled
  // yet, so interpolation makes sense only from the second call on.
  if (*iout != 0) {
    conros_.stepStart = *x;
    conros_.stepLength = *h;
    if (!output()) return;
  }

  // k_i := e^-1 (dy + hd fx + M v), v = sum_j hc(i, j) k_j over the earlier stages (kept in
  // k_i until the solve, whose result goes through dy).
  double* const ak[6] = {ak1, ak2, ak3, ak4, ak5, ak6};
  // The lambdas below capture these by reference; each attempt sets them for its own h before the
  // first stage is solved.
  double fac = 0.0;
  double hc[7][6] = {};
  double hd[4] = {};
  // Solves for stage i and expects f at the stage argument in dy. The sum over earlier stages can
  // be built in the stage's own vector because it reads only vectors before it. hdi weights the
  // derivative with respect to x and is 0 for the last two stages.
  auto stage = [&](int i, double hdi) {
    double* v = ak[i - 1];
    for (int l = 0; l < nn; ++l) {
      double sum = 0.0;
      for (int j = 1; j < i; ++j) sum += hc[i][j - 1] * ak[j - 1][l];
      v[l] = sum;
    }
    // Asks slvrod_ to add the mass matrix times v to the right-hand side.
    const int addMass = 1;
    slvrod_(n, fjac, ldjac, mljac, mujac, fmas, &ldmas2, mlmas, mumas, m1, m2, nm1, &fac, e, lde,
            ip, dy, dy, fx, v, &hdi, &job, &addMass);
    for (int l = 0; l < nn; ++l) v[l] = dy[l];
  };
  // ynew = y + sum_j a(i, j) k_j.
  auto stageArgument = [&](int i) {
    // Starts from y, which stays untouched until acceptance, so each new attempt begins at the
    // same point. Valid for i from 2 to 5, the rows that a has.
    for (int l = 0; l < nn; ++l) {
      double sum = y[l];
      for (int j = 1; j < i; ++j) sum += co[aAt(i, j)] * ak[j - 1][l];
      ynew[l] = sum;
    }
  };

  for (;;) {
    // A new step.
    if (const int code = Jorvak::rk::stepLimitFailure(exitText, *nstep, *nmax, *h, *x, uround_)) {
      *idid = code;
      return;
    }
    // The step just accepted ended at xend. The caller gets back the step size from before it was
    // fitted to the interval, a better start for a continued integration than the shortened one.
    if (last) {
      *h = hopt;
      *idid = 1;
      return;
    }
    // Remembered before the fitting below: with x = 0.8, xend = 1 and h = 0.3 the step becomes
    // 0.2, but 0.3 is returned.
    hopt = *h;
    // The factor 1.0001 also catches a step that would stop just short of xend and leave a sliver.
    // From 0 to 1 with h = 0.99995 the test sees 1.00005 and stretches h to 1.
    if ((*x + *h * 1.0001 - *xend) * posneg >= 0.0) {
      *h = *xend - *x;
      last = true;
    }
    // dy1 serves the difference quotients and the first stage, and is reused by every attempt at
    // this step.
    fcn(n, x, y, dy1, rdata, idata);
    ++*nfcn;
    ++*njac;
    if (*ijac == 0) {
      // ak1 to ak3 are free as scratch space because no stage has been computed yet. Evaluations
      // made for difference quotients are not added to nfcn.
      const Jorvak::rk::DifferenceJacobianShape shape{nn,          *m1,    *m2,    *nm1,
                                                      *jband != 0, *mljac, *mujac, *ldjac};
      Jorvak::rk::differenceJacobian(shape, {rtol, atol, *itol}, fcn, x, y, dy1, uround_, fjac,
                                     ak1, ak2, ak3, rdata, idata);
    } else {
      jac(n, x, y, fjac, ldjac, rdata, idata);
    }
    // For an autonomous problem fx is never filled; that is harmless because its weights hd are
    // set to zero below.
    if (!*autnms) {
      if (*idfx == 0) {
        // The floor 1.0e-5 keeps the increment above zero at x = 0: with uround = 1.0e-16 it is
        // about 3.2e-11 there and 1.0e-8 at x = 1.
        const double delt = std::sqrt(uround_ * std::max(1.0e-5, std::fabs(*x)));
        const double xdelt = *x + delt;
        fcn(n, &xdelt, y, ak1, rdata, idata);
        for (int l = 0; l < nn; ++l) fx[l] = (ak1[l] - dy1[l]) / delt;
      } else {
        dfx(n, x, y, fx, rdata, idata);
      }
    }
    reject = false;

    // Attempts with the same Jacobian until one is accepted.
    for (;;) {
      // The matrix depends on h only through this factor, so a new attempt needs a new
      // factorization but no new Jacobian. With gamma = 0.25 and h = 0.1 it is 40.
      fac = 1.0 / (*h * co[gammaAt]);
      int ier = 0;
      decomr_(n, fjac, ldjac, fmas, &ldmas2, mlmas, mumas, m1, m2, nm1, &fac, e, lde, ip, &ier,
              &job);
      if (ier != 0) {
        // nsing is never reset, so the fifth singular matrix in the whole integration ends it,
        // even if successful steps lie between. Before that h is halved; the shorter step no
        // longer reaches xend, hence last is cleared.
        if (++nsing >= 5) {
          MessageLine(6).text(exitText).exitPoint(*x);
          MessageLine(6).text(" MATRIX IS REPEATEDLY SINGULAR, IER=").integer(ier);
          *idid = -4;
          return;
        }
        *h *= 0.5;
        reject = true;
        last = false;
        continue;
      }
      ++*ndec;
      const double hh = *h;
      // The stage equations need c(i, j) / h and d(i) * h, so both sets follow every change of h.
      for (int i = 2; i <= 6; ++i)
        for (int j = 1; j < i; ++j) hc[i][j - 1] = co[cAt(i, j)] / hh;
      for (int i = 0; i < 4; ++i) hd[i] = *autnms ? 0.0 : co[dAt + i] * hh;

      // The first stage has no earlier ones to combine, so the mass product is switched off and
      // ynew merely fills the argument slot. The result goes straight to ak1, and dy1 remains
      // available for another attempt.
      const int noMass = 0;
      slvrod_(n, fjac, ldjac, mljac, mujac, fmas, &ldmas2, mlmas, mumas, m1, m2, nm1, &fac, e, lde,
              ip, dy1, ak1, fx, ynew, &hd[0], &job, &noMass);
      // The order matters: the argument goes to ynew, f at that argument to dy, and stage then
      // overwrites dy with the solution. Index nodeAt + i - 2 picks c2 for i = 2 and c4 for i = 4.
      for (int i = 2; i <= 4; ++i) {
        stageArgument(i);
        const double xs = *x + co[nodeAt + i - 2] * hh;
        fcn(n, &xs, ynew, dy, rdata, idata);
        stage(i, hd[i - 1]);
      }
      const double xph = *x + hh;
      stageArgument(5);
      fcn(n, &xph, ynew, dy, rdata, idata);
      stage(5, 0.0);
      // Adding the fifth stage to its own argument gives the comparison solution, at which f is
      // evaluated for the sixth stage. Adding the sixth stage then gives the final solution, so
      // ak6 is exactly the difference of the two and serves as the error estimate.
      for (int l = 0; l < nn; ++l) ynew[l] += ak5[l];
      fcn(n, &xph, ynew, dy, rdata, idata);
      stage(6, 0.0);
      for (int l = 0; l < nn; ++l) ynew[l] += ak6[l];
      *nsol += 6;
      *nfcn += 5;
      ++*nstep;

      // Root mean square of the error in units of the tolerance, each component weighted by the
      // larger of its old and new size. Ratios 1 and 0.5 give sqrt(1.25 / 2) = 0.79, which is
      // accepted although one component sits at its limit.
      double err = 0.0;
      for (int l = 0; l < nn; ++l) {
        const double sk = tolerance(atol, *itol, l) +
                          tolerance(rtol, *itol, l) * std::max(std::fabs(y[l]), std::fabs(ynew[l]));
        const double q = ak6[l] / sk;
        err += q * q;
      }
      err = std::sqrt(err / nn);
      // h is divided by this factor, so large values shrink the step. With safe = 0.9, err =
      // 0.0625 gives 0.5 / 0.9 = 0.56 and a step 1.8 times as long, while err = 16 gives 2.22 and
      // a step of 0.45 h. An error of 0 ends at the bound fac2. For a NaN error min returns fac1,
      // and the acceptance test fails, so the step is cut as far as allowed.
      double facStep = std::max(*fac2, std::min(*fac1, std::pow(err, 0.25) / *safe));
      double hnew = hh / facStep;

      if (err <= 1.0) {
        ++*naccpt;
        // The predictive controller also looks at how the error changed since the last accepted
        // step, and can only make the new step smaller. For equal step sizes, err = 0.5 after
        // erracc = 0.05 gives 5^0.25 / 0.9 = 1.66 instead of 0.93, so h shrinks to 0.6 h rather
        // than growing. The first accepted step has no predecessor and skips this.
        if (*pred) {
          if (*naccpt > 1) {
            double facgus = (hacc / hh) * std::pow(err * err / erracc, 0.25) / *safe;
            facgus = std::max(*fac2, std::min(*fac1, facgus));
            if (facgus > facStep) {
              facStep = facgus;
              hnew = hh / facgus;
            }
          }
          hacc = hh;
          // The floor keeps the next quotient from dividing by zero and stops one very accurate
          // step from forcing a drastic cut.
          erracc = std::max(1.0e-2, err);
        }
        if (*iout != 0) {
          // The dense output of the accepted attempt (it stays valid after any return).
          for (int l = 0; l < nn; ++l) {
            // These sums must be formed before y is overwritten, since the first block of cont
            // keeps the solution at the start of the step.
            double s2 = 0.0, s3 = 0.0;
            for (int j = 0; j < 5; ++j) {
              s2 += co[dense2At + j] * ak[j][l];
              s3 += co[dense3At + j] * ak[j][l];
            }
            cont[l] = y[l];
            cont[l + nn] = ynew[l];
            cont[l + 2 * nn] = s2;
            cont[l + 3 * nn] = s3;
          }
        }
        for (int l = 0; l < nn; ++l) y[l] = ynew[l];
        // Save the start of the step before x moves on. With the length set below, conros_ then
        // describes the accepted step when the callback runs.
        conros_.stepStart = *x;
        *x = xph;
        if (*iout != 0) {
          conros_.stepLength = hh;
          if (!output()) return;
        }
        if (std::fabs(hnew) > hmaxn) hnew = posneg * hmaxn;
        // After a failed attempt at this step the next one may not be longer than the one that
        // finally worked, which avoids an immediate new rejection.
        if (reject) hnew = posneg * std::min(std::fabs(hnew), std::fabs(hh));
        *h = hnew;
        break;
      }
      *h = hnew;
      reject = true;
      last = false;
      // Rejections before the first accepted step only reflect the guess for the initial h and are
      // not counted.
      if (*naccpt >= 1) ++*nrejct;
      // A step that is rejected again and again ends like any other too long or too small
      // one, instead of halving h without end.
      if (const int code = Jorvak::rk::stepLimitFailure(exitText, *nstep, *nmax, *h, *x, uround_)) {
        *idid = code;
        return;
      }
    }
  }
}

// Entry point with all arguments passed by address and options counted from 1, where a zero option
// selects its default. Every check runs even after one has failed, so the caller sees all
// complaints at once; then idid = -1 is returned with x and y unchanged.
void rodas_(const int* n, JorvakRkRhs fcn, const int* ifcn, double* x, double* y,
            const double* xend, double* h, const double* rtol, const double* atol, const int* itol,
            JorvakRadau5Jacobian jac, const int* ijac, int* mljac, int* mujac, JorvakRodasDfx dfx,
            const int* idfx, JorvakRadau5Mass mas, const int* imas, const int* mlmas,
            const int* mumas, JorvakRadau5Output solout, const int* iout, double* work,
            const int* lwork, int* iwork, const int* liwork, double* rdata, int* idata, int* idid) {
  const int nn = *n;
  const int lw = *lwork;
  const int liw = *liwork;
  int nfcn = 0, njac = 0, nstep = 0, naccpt = 0, nrejct = 0, ndec = 0, nsol = 0;
  bool failed = false;

  int nmax = 0;
  if (!Jorvak::rk::readStepLimit(iwork, liw, 1, nmax)) failed = true;
  int meth = option(iwork, liw, 2);
  if (meth == 0) meth = 1;
  if (meth <= 0 || meth >= 4) {
    MessageLine(6).text(" CURIOUS INPUT IWORK(2)=").integer(meth);
    failed = true;
  }
  // Zero, the default, and 1 select the predictive controller; a value above 1 selects the
  // classical one.
  const int pred = option(iwork, liw, 3) <= 1 ? 1 : 0;
  int m1 = 0, m2 = 0;
  if (!Jorvak::rk::readSecondOrder(iwork, liw, nn, m1, m2)) failed = true;
  // Size of the linear systems actually factored; it equals n when m1 is 0.
  const int nm1 = nn - m1;

  double uround = option(work, lw, 1);
  if (uround == 0.0) uround = 1.0e-16;
  if (uround < 1.0e-16 || uround >= 1.0) {
    MessageLine(6).text(" COEFFICIENTS HAVE 16 DIGITS, UROUND=").real(option(work, lw, 1));
    failed = true;
  }
  double hmax = option(work, lw, 2);
  // The whole interval is the default limit. It may be negative, as roscor_ uses only its
  // magnitude.
  if (hmax == 0.0) hmax = *xend - *x;
  const double w3 = option(work, lw, 3);
  const double w4 = option(work, lw, 4);
  // The options bound the ratio of new to old step, whereas roscor_ divides by its factor, hence
  // the reciprocals. The defaults let a step shrink to one fifth or grow sixfold.
  const double fac1 = w3 == 0.0 ? 5.0 : 1.0 / w3;
  const double fac2 = w4 == 0.0 ? 1.0 / 6.0 : 1.0 / w4;
  // The allowed range has to contain 1, or the step size could never stay as it is.
  if (fac1 < 1.0 || fac2 > 1.0) {
    MessageLine(6).text(" CURIOUS INPUT WORK(3,4)=").real(w3).real(w4);
    failed = true;
  }
  double safe = option(work, lw, 5);
  if (safe == 0.0) safe = 0.9;
  if (safe <= 0.001 || safe >= 1.0) {
    MessageLine(6).text(" CURIOUS INPUT FOR WORK(5)=").real(option(work, lw, 5));
    failed = true;
  }
  if (!Jorvak::rk::checkTolerances(rtol, atol, *itol, nn, uround)) failed = true;

  Jorvak::rk::MatrixStructure ms;
  int mumasValue = *mumas;  // a full mass matrix keeps the caller's upper bandwidth
  if (!Jorvak::rk::resolveStructure(Jorvak::rk::rodasStructure, nn, nm1, mljac, mujac, *imas,
                                    *mlmas, &mumasValue, 0, ms))
    failed = true;
  // The 14 vectors of length n are ynew, dy1, dy, the six stages, fx and the four blocks of cont,
  // after 20 places for options. With n = nm1 = 3, ldjac = lde1 = 3 and ldmas = 0 this is 20 + 51
  // + 0 + 9 = 80. The wide type keeps the products from overflowing for large systems.
  const long long needWork = 20 + static_cast<long long>(nn) * (ms.ldjac + 14) +
                             static_cast<long long>(nm1) * ms.ldmas +
                             static_cast<long long>(nm1) * ms.lde1;
  if (!Jorvak::rk::checkStorage(needWork, lw, nm1 + 20LL, liw)) failed = true;
  if (failed) {
    *idid = -1;
    return;
  }

  const std::ptrdiff_t nd = nn;
  // The pointers below follow the same order as the sizes in needWork; a new vector has to be
  // added in both places.
  double* const ynew = work + 20;
  double* const dy1 = ynew + nd;
  double* const dy = dy1 + nd;
  double* const ak1 = dy + nd;
  double* const ak2 = ak1 + nd;
  double* const ak3 = ak2 + nd;
  double* const ak4 = ak3 + nd;
  double* const ak5 = ak4 + nd;
  double* const ak6 = ak5 + nd;
  double* const fx = ak6 + nd;
  double* const cont = fx + nd;
  double* const fjac = cont + 4 * nd;
  double* const fmas = fjac + nd * ms.ldjac;
  double* const e = fmas + static_cast<std::ptrdiff_t>(nm1) * ms.ldmas;
  int* const ip = iwork + 20;
  // When f does not depend on x, the derivative with respect to x is neither computed nor used.
  const int autnms = *ifcn == 0 ? 1 : 0;

  roscor_(n, fcn, x, y, xend, &hmax, h, rtol, atol, itol, jac, ijac, mljac, mujac, dfx, idfx, mas,
          mlmas, &mumasValue, solout, iout, idid, &nmax, &uround, &meth, &ms.ijob, &fac1, &fac2,
          &safe, &autnms, &ms.implct, &ms.jband, &pred, &ms.ldjac, &ms.lde1, &ms.ldmas, &m1, &m2,
          &nm1, ynew, dy1, dy, ak1, ak2, ak3, ak4, ak5, ak6, fx, fjac, e, fmas, ip, cont, &nfcn,
          &njac, &nstep, &naccpt, &nrejct, &ndec, &nsol, rdata, idata);
  // The counters are stored whichever way roscor_ ended, but not after an input error, which has
  // returned before this point.
  Jorvak::rk::storeCounters(iwork, nfcn, njac, nstep, naccpt, nrejct, ndec, nsol);
}

}  // extern "C"
