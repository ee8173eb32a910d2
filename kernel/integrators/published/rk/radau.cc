/*
 * Integrates stiff systems, optionally with a mass matrix, by Radau IIA collocation with 1, 3, 5
 * or 7 stages, changing the stage number as Newton convergence allows. The entry routine checks
 * the options, cuts the caller's work arrays into blocks and hands them to the core integrator,
 * which loops over Jacobian, factorisation and step. The transformation matrices and the nodes,
 * step data and stage number of the last step sit in global records. The dense output reads those
 * records together with cont, so interpolation refers to the step last passed to the output
 * routine, and two integrations must not run at the same time.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kernel/integrators/published/rk/difference_jacobian.h"
#include "kernel/integrators/published/rk/implicit_driver.h"
#include "kernel/integrators/published/rk/message_unit.h"
#include "kernel/integrators/published/rk/rk_internal.h"
#include "kernel/integrators/published/rk/work_array.h"

// Written by radcov_ and read by contra_: system size, stage number, end and length of the last
// step, and the nodes, with nodes[0] = 0 and the stages from index 1.
JorvakWeightRecord weight_ = {0, 0, 0.0, 0.0, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}};
JorvakCoe3Record coe3_ = {};
JorvakCoe5Record coe5_ = {};
JorvakCoe7Record coe7_ = {};

namespace {

using Jorvak::rk::MessageLine;
using Jorvak::rk::option;
using Jorvak::rk::tolerance;

// Dimension of the local per-stage arrays; the stage mappings below return at most this number.
constexpr int maxStages = 7;

// T (rows 1..s-1, then T(s,1)) and T^-1 of the Radau IIA methods, by rows.
constexpr double t3[] = {0.09123239487089295, -0.1412552950209542, -0.030029194105147424,
                         0.241717932707107,   0.20412935229379994, 0.3829421127572619,
                         0.966048182615093};
constexpr double ti3[] = {4.325579890063155,   0.33919925181580984,  0.5417705399358749,
                          -4.178718591551905,  -0.32768282076106237, 0.47662355450055044,
                          -0.5028726349457868, 2.571926949855605,    -0.5960392048282249};
constexpr double t5[] = {-0.012517586220501045, -0.010242047817908826, 0.04767387729029572,
                         -0.011478515255229515, -0.01401985889287541,  -0.0014916701518953824,
                         0.05017286451737106,   -0.09433181918161143,  -0.007668830749180163,
                         0.024708578426518527,  -0.07298187638808715,  -0.23053953404341795,
                         0.1027030453801259,    0.01939846399882895,   0.08180035370375117,
                         -0.3800914400035681,   0.37789390224886127,   0.46674413033249434,
                         0.40760117128019907,   0.19968242788680252,   -0.9219789736812105};
constexpr double ti5[] = {
    -30.0415677215444,   -13.865107856271413,  -3.4800027747951856,  1.0320087978252634,
    -0.8043030450739899, 5.344186437834912,    4.593615567759161,    -3.0363603234594243,
    1.050660190231459,   -0.27277861186429625, 3.748059807439805,    -3.984965736343885,
    -1.0444156416080188, 1.1840985681379486,   -0.44991777015678036, -33.041880213519,
    -17.376953479063566, -0.17212906325400557, -0.09916977798254265, 0.5312281158383066,
    -8.611443979875292,  9.699991409528808,    1.9147286396968743,   2.41869200608494,
    -1.0474634879353375};
constexpr double t7[] = {
    -0.0021537546273105264, 0.021567551351320772,   0.008783567925144144,   -0.004055161452331024,
    0.004427232753268285,   -0.0012386461879528741, -0.0027606174805438525, 0.0016000250778804286,
    -0.03813164813441155,   -0.021525560594006874,  0.00841556827655959,    -0.00403194957022455,
    -6.666635339396339e-05, 0.00318547482516621,    -0.004059107301947683,  0.05739650893938172,
    0.05885052920842679,    -0.008560431061603433,  -0.006923212665023909,  -0.0023521809829433384,
    0.00041690777252975626, -0.015750488079376845,  -0.03821469359696835,   -0.16573681127294385,
    -0.03737124230238446,   0.00823900729850772,    0.0031150711523461752,  0.025116604913438822,
    -0.11297766102422081,   -0.2491742124652637,    0.27356330579866234,    0.0053667613791817705,
    0.19321111610126201,    0.10171773248171515,    0.09504502035604623,    -0.4583810431839315,
    0.5315846490836285,     0.4863228366175729,     0.5265742264584493,     0.27553439498962584,
    0.5217519452747653,     0.1280719446355439,     -0.8813915783538184};
constexpr double ti7[] = {
    -258.13192631998226,  -189.0737630813985,   -49.08731481793013,  -4.110647469661428,
    -4.053447889315564,   3.112755366607346,    -1.6467749135584446, -3.007390169451292,
    -11.015866078765772,  1.4877994561316563,   2.1303881595592826,  -1.8161410868175656,
    1.134325587895161,    -0.41469904594330353, -8.441963188321084,  -0.650525274057515,
    6.9406707303698765,   -3.2050475255978985,  1.0712809435464785,  -0.3548507491216222,
    0.09198549132786554,  74.6783322350227,     87.40858897990081,   4.024158737379998,
    -3.714806315158364,   -3.4300939859823174,  2.6966048097653124,  -0.9386927436075462,
    58.356528851906575,   -10.06877395780018,   -30.36638884256667,  -1.020020865184866,
    -0.11241750037842496, 1.8906408310003777,   -0.9716486393831483, -299.1862480282521,
    -243.04074536874478,  -48.77710407803787,   -2.0386719057419342, 1.673560239861085,
    -1.0873740320571061,  0.9019382492960993,   -93.0765028974353,   23.881631056281144,
    39.278880730813846,   14.38891568549108,    -3.5104383993993613, 4.8632848855661805,
    -2.2464827295912397};

// The last row of T is stored as its first element only, because the rest is a fixed pattern of
// ones and zeros. T therefore has s(s-1)+1 numbers, 7 for s = 3, and the static assertions stop a
// table from being paired with the wrong record.
template <class Record, std::size_t NT, std::size_t NTI>
void load(Record& r, const double (&t)[NT], const double (&ti)[NTI]) {
  static_assert(NT == sizeof(r.t) / sizeof(double) + 1, "T and its last-row element");
  static_assert(NTI == sizeof(r.tInverse) / sizeof(double), "T^-1");
  for (std::size_t k = 0; k + 1 < NT; ++k) r.t[k] = t[k];
  r.tLastFirst = t[NT - 1];
  for (std::size_t k = 0; k < NTI; ++k) r.tInverse[k] = ti[k];
}

// Full s x s matrices T and T^-1 from a record.
template <class Record>
void unpack(const Record& r, int s, double (*t)[maxStages], double (*ti)[maxStages]) {
  for (int i = 0; i < s - 1; ++i)
    for (int j = 0; j < s; ++j) t[i][j] = r.t[i * s + j];
  t[s - 1][0] = r.tLastFirst;
  // The last row reads T(s,1), 1, 0, 1, 0 and so on: the first column of each complex pair gets 1
  // and the second 0. It has to match the row that the tables leave out.
  for (int j = 1; j < s; ++j) t[s - 1][j] = (j % 2 == 1) ? 1.0 : 0.0;
  for (int i = 0; i < s; ++i)
    for (int j = 0; j < s; ++j) ti[i][j] = r.tInverse[i * s + j];
}

// Stage numbers are 1, 3, 5 or 7.
int mapSmallest(int v) { return v <= 1 ? 1 : v <= 3 ? 3 : v <= 5 ? 5 : 7; }
// Rounds down where mapSmallest rounds up, so an even limit never widens the range asked for: 4
// becomes 3 as an upper limit but 5 as a lower one.
int mapLargest(int v) { return v <= 2 ? 1 : v <= 4 ? 3 : v <= 6 ? 5 : 7; }

void exitLine(double x) { MessageLine(6).text(" EXIT OF RADAU AT X=").exitPoint(x); }

}  // namespace

extern "C" {

// The 5- and 7-stage tables are loaded only if the upper stage limit can reach them. radcov_ must
// call this before its first loadStage, which unpacks from these records.
void coertv_(const int* nsmax) {
  load(coe3_, t3, ti3);
  if (*nsmax >= 4) load(coe5_, t5, ti5);
  if (*nsmax >= 6) load(coe7_, t7, ti7);
}

// Fills the nodes c[1..s], the error weights dd, and the real eigenvalue u1 and complex pairs
// alph, beta of the inverse Runge-Kutta matrix. There are (s-1)/2 pairs, none for s = 1. For a
// stage number outside 1, 3, 5, 7 only c[0] is set, so callers must map the number first.
void coercv_(const int* ns, double* c, double* dd, double* u1, double* alph, double* beta) {
  // The start of the step counts as a node in the divided differences of radcov_, where the
  // increment is zero.
  c[0] = 0.0;
  switch (*ns) {
    case 1:
      c[1] = 1.0;
      u1[0] = 1.0;
      dd[0] = -1.0;
      break;
    case 3: {
      const double sq6 = std::sqrt(6.0);
      c[1] = (4.0 - sq6) / 10.0;
      c[2] = (4.0 + sq6) / 10.0;
      c[3] = 1.0;
      const double cbrt81 = std::cbrt(81.0);
      const double cbrt9 = std::cbrt(9.0);
      u1[0] = 30.0 / (6.0 + cbrt81 - cbrt9);
      const double ca = (12.0 - cbrt81 + cbrt9) / 60.0;
      const double cb = (cbrt81 + cbrt9) * std::sqrt(3.0) / 60.0;
      // ca and cb belong to the eigenvalue of the matrix itself; dividing by the squared modulus
      // inverts it. Here ca is about 0.1626 and cb about 0.1850, giving alph near 2.681 and beta
      // near 3.050.
      const double cabs2 = ca * ca + cb * cb;
      alph[0] = ca / cabs2;
      beta[0] = cb / cabs2;
      dd[0] = -(13.0 + 7.0 * sq6) / 3.0;
      dd[1] = (-13.0 + 7.0 * sq6) / 3.0;
      dd[2] = -1.0 / 3.0;
      break;
    }
    case 5:
      c[1] = 0.05710419611451768219312119255411562123508;
      c[2] = 0.27684301363812382768004599768562514111853;
      c[3] = 0.58359043236891682005669766866291724869926;
      c[4] = 0.86024013565621944784791291887511976673587;
      c[5] = 1.0;
      u1[0] = 6.2867047517292765;
      alph[0] = 3.655694325463572;
      beta[0] = 6.543736899360077;
      alph[1] = 5.70095329867179;
      beta[1] = 3.2102656003085497;
      dd[0] = -27.78093394406464;
      dd[1] = 3.641478498049213;
      dd[2] = -1.2525477211691187;
      dd[3] = 0.5920031671845428;
      dd[4] = -0.2;
      break;
    case 7:
      c[1] = 0.02931642715978489197205027771564113164;
      c[2] = 0.14807859966848429184997685249598059689;
      c[3] = 0.33698469028115429909705297208077694003;
      c[4] = 0.55867151877155013208139334180552753818;
      c[5] = 0.76923386203005450091688336011564786245;
      c[6] = 0.92694567131974111485187396581968201700;
      c[7] = 1.0;
      u1[0] = 8.936832788405216;
      alph[0] = 4.378693561506806;
      beta[0] = 10.169693283795011;
      alph[1] = 7.14105521918764;
      beta[1] = 6.623045922639276;
      alph[2] = 8.511834825102946;
      beta[2] = 3.281013624325059;
      dd[0] = -54.374436894128614;
      dd[1] = 7.000024004259187;
      dd[2] = -2.355661091987557;
      dd[3] = 1.1322890661061344;
      dd[4] = -0.6468913267673587;
      dd[5] = 0.38753338537535237;
      dd[6] = -1.0 / 7.0;
      break;
    default:
      break;
  }
}

// Evaluates the collocation polynomial of component i (counted from 1) by Horner's scheme in
// Newton form. The stage number comes from weight_, so the length argument is not needed.
double contra_(const int* i, const double* t, const double* cont, const int* /*lrc*/) {
  const int n = weight_.n;
  const int s = weight_.stages;
  // sigma is 0 at the start of the step and 1 at its end. The last Horner factor is sigma -
  // nodes[s] = sigma - 1, so at the end point the result is cont[k], the accepted solution itself.
  // With one stage and sigma = 0 it is y minus the increment, the old value.
  const double sigma = (*t - weight_.stepEnd) / weight_.stepLength + 1.0;
  const int k = *i - 1;
  double r = cont[k + static_cast<std::ptrdiff_t>(s) * n];
  for (int j = 1; j <= s; ++j)
    r = r * (sigma - weight_.nodes[j]) + cont[k + static_cast<std::ptrdiff_t>(s - j) * n];
  return r;
}

// Core integrator. x, y and h are updated in place, and nsus carries the stage number in and out.
// The arrays must be sized for nsmax stages, since ns can grow up to that during the run.
void radcov_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             const double* hmax, double* h, const double* rtol, const double* atol, const int* itol,
             JorvakRadau5Jacobian jac, const int* ijac, const int* mljac, const int* mujac,
             JorvakRadau5Mass mas, const int* mlmas, const int* mumas, JorvakRadau5Output solout,
             const int* iout, int* idid, const int* nmax, const double* uround, const double* safe,
             const double* thet, const double* quot1, const double* quot2, const int* nit0,
             const int* ijob, const int* startn, const int* nind1, const int* nind2,
             const int* nind3, const int* pred, const double* facl, const double* facr,
             const int* m1, const int* m2, const int* nm1, const int* nsmin, const int* nsmax,
             int* nsus, const double* vitu, const double* vitd, const double* hhou,
             const double* hhod, const int* implct, const int* jband, const int* ldjac,
             const int* lde1, const int* ldmas, double* z, double* y0, double* scal, double* f,
             double* fjac, double* e1, double* e2, double* fmas, int* ip1, int* ip2, int* iphes,
             double* cont, int* nfcn, int* njac, int* nstep, int* naccpt, int* nrejct, int* ndec,
             int* nsol, double* rdata, int* idata) {
  (void)nind3;
  const int nn = *n;
  const double uround_ = *uround;
  const int nmm1 = *nm1;
  // Each complex pair takes two matrices of nm1 by lde1 entries, the real part first and the
  // imaginary part half a block later.
  const std::ptrdiff_t e2Block = 2 * static_cast<std::ptrdiff_t>(nmm1) * *lde1;

  weight_.n = nn;
  const int ldmas2 = std::max(1, *ldmas);
  // The mass matrix is evaluated once, before the first step, so it has to be constant over the
  // integration.
  if (*implct) mas(nm1, fmas, &ldmas2, rdata, idata);
  coertv_(nsmax);
  int job = *ijob;
  if (*m1 > 0) job += 10;

  // Coefficients and per-stage-number quantities of the current s (in use also on return).
  int& ns = *nsus;
  // c is the node array inside weight_, so loading another stage number also changes the nodes
  // that contra_ uses. Until the next accepted step, cont still belongs to the old number.
  double* const c = weight_.nodes;
  double dd[maxStages] = {};
  double u1 = 0.0;
  double alph[3] = {}, beta[3] = {};
  double tm[maxStages][maxStages] = {};
  double tim[maxStages][maxStages] = {};
  double expo = 0.0, fnewt = 0.0;
  int nit = 0, lrc = 0;
  // Everything that depends on the stage number is renewed here together: nodes, eigenvalues, T
  // and its inverse, exponent, iteration limit and Newton tolerance. After a call the scale must
  // be set again too, because it uses expo.
  auto loadStage = [&]() {
    weight_.stages = ns;
    coercv_(&ns, c, dd, &u1, alph, beta);
    if (ns == 3) unpack(coe3_, 3, tm, tim);
    if (ns == 5) unpack(coe5_, 5, tm, tim);
    if (ns == 7) unpack(coe7_, 7, tm, tim);
    if (ns == 1) tm[0][0] = tim[0][0] = 1.0;
    expo = (ns + 1.0) / (2.0 * ns);
    // More stages get more Newton iterations: a base of 7 gives 4, 7, 12 and 17 for 1, 3, 5 and 7
    // stages.
    nit = ns == 1 ? *nit0 - 3 : ns == 3 ? *nit0 : ns == 5 ? *nit0 + 5 : *nit0 + 10;
    lrc = (ns + 1) * nn;
    // The user tolerance is turned into an internal one, 0.1 * rtol^expo. For s = 3, expo is 2/3,
    // so rtol = 1e-6 gives r = 1e-5 and fnewt = r^0.5, about 3.2e-3. With a vector of tolerances
    // the last component decides. The lower bound with uround keeps the stopping test above
    // rounding level.
    const double r = 0.1 * std::pow(*itol == 0 ? rtol[0] : rtol[nn - 1], expo);
    fnewt = std::max(10.0 * uround_ / r, std::min(0.03, std::pow(r, 1.0 / expo - 1.0)));
  };
  loadStage();
  // Builds the error weights from the current y. The absolute part is scaled by the same factor as
  // the relative one, which keeps the ratio atol/rtol; rtol must be nonzero. Each call drops the
  // step scaling of the higher-index components, so hhfac must then hold the whole step.
  auto setScale = [&]() {
    if (*itol == 0) {
      const double rt = 0.1 * std::pow(rtol[0], expo);
      const double at = rt * atol[0] / rtol[0];
      for (int i = 0; i < nn; ++i) scal[i] = at + rt * std::fabs(y[i]);
    } else {
      for (int i = 0; i < nn; ++i) {
        const double rt = 0.1 * std::pow(rtol[i], expo);
        scal[i] = rt * atol[i] / rtol[i] + rt * std::fabs(y[i]);
      }
    }
  };

  // Direction of integration. Multiplying by it lets one comparison with xend serve forward and
  // backward runs.
  const double posneg = (*xend - *x) >= 0.0 ? 1.0 : -1.0;
  const double hmaxn = std::min(std::fabs(*hmax), std::fabs(*xend - *x));
  if (std::fabs(*h) <= 10.0 * uround_) *h = 1.0e-6;
  *h = posneg * std::min(std::fabs(*h), hmaxn);
  double hold = *h;
  int reject = 0;
  int first = 1;
  bool last = false;
  // A first step that falls short of xend by less than about 0.01 percent of its length is
  // stretched to end there: with 1 left, h = 0.99995 becomes 1. This avoids a tiny closing step.
  if ((*x + *h * 1.0001 - *xend) * posneg >= 0.0) {
    *h = *xend - *x;
    last = true;
  }
  // Handed back in *h when xend is reached, because *h itself may by then have been fitted to the
  // rest of the interval.
  double hopt = *h;
  double faccon = 1.0;
  int nsing = 0;
  double xold = *x;
  int oflag = 0;

  // Records the step in weight_ before calling solout, so that contra_ works inside the callback.
  // The step number, old x and dimension are passed as copies, but x and y are the integrator's
  // own. The number is 1 at the initial point and 2 after the first accepted step. A negative flag
  // stops the run.
  auto output = [&]() -> bool {
    weight_.stepEnd = *x;
    weight_.stepLength = hold;
    for (int i = 0; i < nn; ++i) cont[i] = y[i];
    int nr = *naccpt + 1;
    double xo = xold;
    int nArg = nn;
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

  setScale();
  // hhfac is what the scale of the higher-index components still has to be divided by. After a
  // fresh setScale it is the whole step; after a rejection it is only the ratio of new to old
  // step. For h = 0.01 cut by half, 0.01 and then 0.5 together give 0.005.
  double hhfac = *h;
  fcn(n, x, y, y0, rdata, idata);
  ++*nfcn;


  // The dense-output state (cont(1..n) = y of the last accepted step) is left valid on
  // every return, also when the last attempt used cont as scratch.
  auto fail = [&](int code) {
    *idid = code;
    if (*iout != 0)
      for (int i = 0; i < nn; ++i) cont[i] = y[i];
  };

  // The states are ordered by what must be redone. A pass that starts at Jacobian falls through to
  // Decompose and Step, while a later entry reuses the earlier results.
  enum class Next { Jacobian, Decompose, Step };
  Next next = Next::Jacobian;
  // True while fjac belongs to the current x and y. A failed attempt can then refactor with a
  // smaller step without evaluating the Jacobian again.
  bool caljac = false;
  int ier = 0;
  double theta = 0.0;
  double thetat = 0.0;  // smoothed contraction
  bool unexpectedFailure = false;
  bool unexpectedDivergence = false;
  bool changed = false;  // the stage number changed at the last selection
  bool keep = false;     // the last accepted step kept h and the factorisations
  int ichan = 0;
  int newt = 0;
  double thqold = 0.0;
  double dynold = 0.0;
  double hacc = 0.0;
  double erracc = 0.0;
  double err = 0.0;
  double fac1 = 0.0;

  // Halves the step after a singular matrix or a failed iteration, and returns false if the
  // integration must end. nsing is not reset by good steps, so the fifth singular matrix of the
  // whole run ends it. A failure with ier = 0 does not count towards that limit.
  auto newtonFailure = [&]() -> bool {
    unexpectedFailure = true;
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
    next = caljac ? Next::Decompose : Next::Jacobian;
    return true;
  };

  // Start of the k-th vector of length n, counted from 0. In z and f block k belongs to stage or
  // transformed component k+1; in cont block 0 is y and blocks 1 to s are the polynomial
  // coefficients.
  auto block = [&](double* a, int k) { return a + static_cast<std::ptrdiff_t>(k) * nn; };

  for (;;) {
    if (next == Next::Jacobian) {
      ++*njac;
      if (*ijac == 0) {
        const Jorvak::rk::DifferenceJacobianShape shape{nn,          *m1,    *m2,    nmm1,
                                                        *jband != 0, *mljac, *mujac, *ldjac};
        Jorvak::rk::differenceJacobian(shape, {rtol, atol, *itol}, fcn, x, y, y0, uround_, fjac,
                                       cont, z, f, rdata, idata);
      } else {
        jac(n, x, y, fjac, ldjac, rdata, idata);
      }
      caljac = true;
      next = Next::Decompose;
    }

    if (next == Next::Decompose) {
      // The stage number is reconsidered only here, because a new one needs new factorisations
      // anyway.
      if (*nsmin < *nsmax) {
        ++ichan;
        // A poor contraction rate takes effect at once but fades by at most half per selection, so
        // one good step does not hide it.
        thetat = std::min(10.0, std::max(theta, 0.5 * thetat));
        int proposed = ns;
        const double ratio = *h / hold;
        // Going up needs a measured contraction, which exists only from the second iteration on,
        // fast convergence, and a step nearly equal to the last one.
        if (newt > 1 && thetat <= *vitu && ratio < *hhou && ratio > *hhod)
          proposed = std::min(*nsmax, ns + 2);
        if (thetat >= *vitd || unexpectedFailure) proposed = std::max(*nsmin, ns - 2);
        if (unexpectedDivergence) proposed = std::max(*nsmin, ns - 2);
        // An increase has to wait until ichan exceeds 10, while a decrease is applied at once.
        // This keeps the stage number from swinging back and forth.
        if (proposed != ns && (ichan > 10 || proposed < ns)) {
          ns = proposed;
          loadStage();
          // The scale starts afresh for the new stage number: the index-2 and index-3
          // components are divided by the whole step, not by the last change of it.
          setScale();
          hhfac = *h;
          ichan = 1;
          changed = true;
        } else {
          changed = false;
        }
        unexpectedFailure = false;
        unexpectedDivergence = false;
      }
      // Through T the coupled stage system splits into one real system with u1/h and (s-1)/2
      // complex ones with (alph, beta)/h. These factors hold the step size, so each change of h
      // leads back to this point.
      fac1 = u1 / *h;
      decomr_(n, fjac, ldjac, fmas, &ldmas2, mlmas, mumas, m1, m2, nm1, &fac1, e1, lde1, ip1, &ier,
              &job);
      bool singular = ier != 0;
      // Stops at the first singular matrix, so ier still describes it when newtonFailure reads it.
      for (int k = 0; !singular && k < (ns - 1) / 2; ++k) {
        const double alphn = alph[k] / *h;
        const double betan = beta[k] / *h;
        double* e2r = e2 + k * e2Block;
        decomc_(n, fjac, ldjac, fmas, &ldmas2, mlmas, mumas, m1, m2, nm1, &alphn, &betan, e2r,
                e2r + e2Block / 2, lde1, ip2 + static_cast<std::ptrdiff_t>(k) * nmm1, &ier, &job);
        singular = ier != 0;
      }
      if (singular) {
        if (!newtonFailure()) return;
        continue;
      }
      ++*ndec;
      next = Next::Step;
    }

    // One step.
    if (keep && *nsmin < *nsmax) {
      // While steps keep their factorisation, Decompose is skipped and the stage number would not
      // be reviewed. So the count goes on here: when it reaches 10, Decompose is entered, raises
      // it to 11 and thereby passes its test for an increase. keep is cleared first, or the loop
      // would return here.
      keep = false;
      ++ichan;
      if (ichan >= 10 && ns < *nsmax) {
        next = Next::Decompose;
        continue;
      }
    }
    keep = false;
    ++*nstep;
    if (const int code = Jorvak::rk::stepLimitFailure(" EXIT OF RADAU AT X=", *nstep, *nmax, *h,
                                                      *x, uround_)) {
      fail(code);
      return;
    }
    // Must run once per attempt, with the hhfac left by whatever last changed the step or renewed
    // the scale.
    Jorvak::rk::scaleIndexComponents(scal, nn, *nind1, *nind2, hhfac);
    const double hh = *h;
    const double xph = *x + hh;

    // Starting values: the last collocation polynomial continued beyond its step.
    if (first || *startn || changed) {
      // After a change of stage number cont still holds a polynomial with the old number of
      // coefficients, so it cannot be continued and the iteration starts from zero.
      for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(ns) * nn; ++i) z[i] = f[i] = 0.0;
    } else {
      const double q = hh / hold;
      for (int i = 0; i < nn; ++i) {
        double zi[maxStages];
        for (int st = 1; st <= ns; ++st) {
          // The new stages seen from the old step: sigma exceeds 1, and with equal steps the last
          // stage lies at sigma = 2.
          const double sigma = c[st] * q + 1.0;
          double r = block(cont, ns)[i];
          for (int j = 1; j < ns; ++j) r = r * (sigma - c[j]) + block(cont, ns - j)[i];
          // Horner's scheme ends without adding block 0 of cont, which leaves the increment over y
          // that z is meant to hold. Block 0 serves as scratch elsewhere and need not be intact
          // here.
          zi[st - 1] = r * (sigma - c[ns]);
          block(z, st - 1)[i] = zi[st - 1];
        }
        for (int r = 0; r < ns; ++r) {
          double sum = 0.0;
          // f holds the same starting values multiplied by the inverse of T; the iteration
          // accumulates its corrections in that form.
          for (int k = 0; k < ns; ++k) sum += tim[r][k] * zi[k];
          block(f, r)[i] = sum;
        }
      }
    }

    // Simplified Newton iteration.
    faccon = std::pow(std::max(faccon, uround_), 0.8);
    // If the iteration stops after one pass, theta keeps this value and passes the later test
    // theta <= thet, so the Jacobian is reused. A negative thet makes that test fail, which forces
    // a new Jacobian after each accepted step.
    theta = std::fabs(*thet);
    newt = 0;
    bool retry = false;
    bool failed = false;
    for (;;) {
      if (newt >= nit) {
        failed = true;
        break;
      }
      for (int st = 0; st < ns; ++st) {
        double* zs = block(z, st);
        // The stage argument is formed in block 0 of cont first, since fcn then overwrites the
        // increment in zs with the derivative.
        for (int i = 0; i < nn; ++i) cont[i] = y[i] + zs[i];
        // The last stage uses the stored end point, so its x is identical to the x of the accepted
        // step.
        double xs = st == ns - 1 ? xph : *x + c[st + 1] * hh;
        fcn(n, &xs, cont, zs, rdata, idata);
      }
      *nfcn += ns;
      for (int i = 0; i < nn; ++i) {
        double a[maxStages];
        for (int k = 0; k < ns; ++k) a[k] = block(z, k)[i];
        for (int r = 0; r < ns; ++r) {
          double sum = 0.0;
          for (int k = 0; k < ns; ++k) sum += tim[r][k] * a[k];
          block(z, r)[i] = sum;
        }
      }
      // For three stages one routine solves the real and the complex system together. Otherwise
      // the real system comes first, and pair k takes the blocks 2k+1 and 2k+2. On return z holds
      // the Newton correction in transformed form.
      if (ns == 3) {
        double alphn = alph[0] / hh, betan = beta[0] / hh;
        slvrad_(n, fjac, ldjac, mljac, mujac, fmas, &ldmas2, mlmas, mumas, m1, m2, nm1, &fac1,
                &alphn, &betan, e1, e2, e2 + e2Block / 2, lde1, z, block(z, 1), block(z, 2), f,
                block(f, 1), block(f, 2), cont, ip1, ip2, iphes, &ier, &job);
      } else {
        slvrar_(n, fjac, ldjac, mljac, mujac, fmas, &ldmas2, mlmas, mumas, m1, m2, nm1, &fac1, e1,
                lde1, z, f, ip1, iphes, &ier, &job);
        for (int k = 0; k < (ns - 1) / 2; ++k) {
          double alphn = alph[k] / hh, betan = beta[k] / hh;
          double* e2r = e2 + k * e2Block;
          slvrai_(n, fjac, ldjac, mljac, mujac, fmas, &ldmas2, mlmas, mumas, m1, m2, nm1, &alphn,
                  &betan, e2r, e2r + e2Block / 2, lde1, block(z, 2 * k + 1), block(z, 2 * k + 2),
                  block(f, 2 * k + 1), block(f, 2 * k + 2), cont,
                  ip2 + static_cast<std::ptrdiff_t>(k) * nmm1, iphes, &ier, &job);
        }
      }
      ++*nsol;
      ++newt;
      double dyno = 0.0;
      for (std::ptrdiff_t k = 0; k < ns; ++k)
        for (int i = 0; i < nn; ++i) {
          const double d = z[k * nn + i] / scal[i];
          dyno += d * d;
        }
      // Root mean square of the scaled correction over all stages and components.
      dyno = std::sqrt(dyno / (static_cast<double>(ns) * nn));
      if (newt > 1 && newt < nit) {
        const double thq = dyno / dynold;
        // From the third iteration on, the rate is the geometric mean of the last two ratios: 0.1
        // and 0.4 give 0.2.
        theta = (newt == 2) ? thq : std::sqrt(thq * thqold);
        thqold = thq;
        if (theta < 0.99) {
          faccon = theta / (1.0 - theta);
          // Predicts the remaining error, relative to fnewt, after the iterations still allowed.
          // With nit = 7, newt = 2, theta = 0.5, dyno = 1 and fnewt = 0.01, faccon is 1 and dyth =
          // 0.5^4 / 0.01 = 6.25. As this is at least 1, the iteration is given up early and the
          // step is multiplied by 0.8 * 6.25^(-1/8), about 0.64.
          const double dyth = faccon * dyno * std::pow(theta, nit - 1 - newt) / fnewt;
          if (dyth >= 1.0) {
            const double qnewt = std::max(1.0e-4, std::min(20.0, dyth));
            hhfac = 0.8 * std::pow(qnewt, -1.0 / (4.0 + nit - 1 - newt));
            *h = hhfac * *h;
            // A cut this strong can only arise when few iterations are left; it counts against the
            // present stage number at the next selection.
            if (hhfac <= 0.5) unexpectedDivergence = true;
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
      // The floor keeps the next ratio from dividing by zero when a correction vanishes.
      dynold = std::max(dyno, uround_);
      for (int i = 0; i < nn; ++i) {
        double a[maxStages];
        for (int k = 0; k < ns; ++k) {
          // The correction is added in transformed form, then multiplied by T, so that z again
          // holds the stage increments for the next evaluation, the error estimate and the update
          // of y.
          block(f, k)[i] += block(z, k)[i];
          a[k] = block(f, k)[i];
        }
        for (int r = 0; r < ns; ++r) {
          double sum = 0.0;
          for (int k = 0; k < ns; ++k) sum += tm[r][k] * a[k];
          block(z, r)[i] = sum;
        }
      }
      // The test comes after the correction has been applied. In the first iteration faccon still
      // stems from earlier contraction, damped by the power 0.8, which makes acceptance after a
      // single pass possible.
      if (faccon * dyno <= fnewt) break;
    }
    if (failed) {
      if (!newtonFailure()) return;
      continue;
    }
    if (retry) continue;

    // Error estimate and step-size proposal.
    if (ns == 3) {
      const double d1 = dd[0], d2 = dd[1], d3 = dd[2];
      estrad_(n, fjac, ldjac, mljac, mujac, fmas, &ldmas2, mlmas, mumas, &hh, &d1, &d2, &d3, fcn,
              nfcn, y0, y, &job, x, m1, m2, nm1, e1, lde1, z, block(z, 1), block(z, 2), cont, f,
              block(f, 1), ip1, iphes, scal, &err, &first, &reject, &fac1, rdata, idata);
    } else {
      const int nns = ns * nn;
      estrav_(n, fjac, ldjac, mljac, mujac, fmas, &ldmas2, mlmas, mumas, &hh, dd, fcn, nfcn, y0, y,
              &job, x, m1, m2, nm1, &ns, &nns, e1, lde1, z, cont, f, ip1, iphes, scal, &err, &first,
              &reject, &fac1, rdata, idata);
    }
    // The step ratio goes with the error to the power 1/(s+1).
    const double errExpo = 1.0 / (ns + 1);
    // The safety factor shrinks as Newton needs more passes: with safe = 0.9 and nit = 7 it is 0.9
    // after one iteration and about 0.71 after five.
    const double fac = std::min(*safe, *safe * (2 * nit + 1) / (2 * nit + newt));
    // quot is old step over new step, so facr limits growth and facl limits reduction. An error of
    // zero gives quot = facr.
    double quot = std::max(*facr, std::min(*facl, std::pow(err, errExpo) / fac));
    double hnew = hh / quot;

    if (err < 1.0) {
      first = 0;
      ++*naccpt;
      if (*pred && !changed) {
        if (*naccpt > 1) {
          // Predictive control from the last two accepted steps. For s = 3, equal steps, err =
          // 0.5, erracc = 0.01 and safe = 0.9 it gives 25^0.25 / 0.9, about 2.48, where the plain
          // formula gives about 0.93 with fac = 0.9. The larger quotient wins, so this can only
          // shorten the step. It is skipped right after a change of stage number.
          double facgus = (hacc / hh) * std::pow(err * err / erracc, errExpo) / *safe;
          facgus = std::max(*facr, std::min(*facl, facgus));
          quot = std::max(quot, facgus);
          hnew = hh / quot;
        }
        hacc = hh;
        // The floor keeps a very small error from making the next quotient huge.
        erracc = std::max(1.0e-2, err);
      }
      xold = *x;
      hold = hh;
      *x = xph;
      // The last node is 1, so the last stage increment leads directly to the new solution.
      double* const zs = block(z, ns - 1);
      for (int i = 0; i < nn; ++i) y[i] += zs[i];
      // Dense output: the collocation polynomial in Newton's divided-difference form.
      if (ns == 1) {
        for (int i = 0; i < nn; ++i) cont[nn + i] = z[i];
      } else if (ns == 3) {
        const double c1 = c[1], c2 = c[2];
        for (int i = 0; i < nn; ++i) {
          const double zi1 = z[i], zi2 = z[nn + i], zi3 = z[2 * nn + i];
          // Differences are taken over the nodes in the order 1, c2, c1, 0, the order in which
          // contra_ multiplies its factors. The value at node 0 is a zero increment, hence zi1 /
          // c1.
          cont[i + nn] = (zi2 - zi3) / (c2 - 1.0);
          const double ak = (zi1 - zi2) / (c1 - c2);
          const double acont3 = (ak - zi1 / c1) / c2;
          cont[i + 2 * nn] = (ak - cont[i + nn]) / (c1 - 1.0);
          cont[i + 3 * nn] = cont[i + 2 * nn] - acont3;
        }
      } else {
        for (int i = 0; i < nn; ++i) {
          // First differences: block s belongs to the first stage and the start of the step, block
          // k to the stages s-k and s-k+1.
          block(cont, ns)[i] = z[i] / c[1];
          for (int k = 1; k < ns; ++k)
            block(cont, k)[i] =
                (block(z, ns - k - 1)[i] - block(z, ns - k)[i]) / (c[ns - k] - c[ns - k + 1]);
          // Raises the order of the differences one at a time. k must run downwards, because block
          // k-1 is needed with its previous order. For k = s this uses c[0] = 0.
          for (int j = 2; j <= ns; ++j)
            for (int k = ns; k >= j; --k)
              block(cont, k)[i] =
                  (block(cont, k)[i] - block(cont, k - 1)[i]) / (c[ns - k] - c[ns - k + j]);
        }
      }
      // Renewed with the new y, so hhfac must be set to a whole step on each path that continues
      // from here.
      setScale();
      if (*iout != 0) {
        if (!output()) {
          *idid = 2;
          return;
        }
      }
      // y has moved, so fjac is now out of date. It may still be reused while convergence is fast,
      // but a failed step will then evaluate it again.
      caljac = false;
      if (last) {
        *h = hopt;
        *idid = 1;
        return;
      }
      fcn(n, x, y, y0, rdata, idata);
      ++*nfcn;
      hnew = posneg * std::min(std::fabs(hnew), hmaxn);
      hopt = std::min(hh, hnew);
      // No growth directly after a rejected attempt.
      if (reject) hnew = posneg * std::min(std::fabs(hnew), std::fabs(hh));
      reject = 0;
      // Takes the whole rest of the interval in one step if hnew / quot1 would reach xend. With
      // quot1 = 0.8 and hnew = 0.1, a rest of up to 0.125 is covered at once.
      if ((*x + hnew / *quot1 - *xend) * posneg >= 0.0) {
        *h = *xend - *x;
        last = true;
      } else {
        const double qt = hnew / hh;
        hhfac = hh;
        // With fast convergence and a proposal close to the old step, h stays as it is, so the
        // factorisations remain valid and both Jacobian and decomposition are saved.
        if (theta <= *thet && qt >= *quot1 && qt <= *quot2) {
          keep = true;
          next = Next::Step;
          continue;
        }
        *h = hnew;
      }
      hhfac = *h;
      next = (theta <= *thet) ? Next::Decompose : Next::Jacobian;
    } else {
      reject = 1;
      last = false;
      // Before the first accepted step the error estimate is not used for the new size; the step
      // is simply cut to a tenth.
      if (first) {
        *h = hh * 0.1;
        hhfac = 0.1;
      } else {
        hhfac = hnew / hh;
        *h = hnew;
      }
      // Rejections before the first accepted step are not counted.
      if (*naccpt >= 1) ++*nrejct;
      next = caljac ? Next::Decompose : Next::Jacobian;
    }
  }
}

// Entry point. Options are read from the first 20 entries of work and iwork. Checking goes on
// after a bad value, so one call can report several mistakes; it then returns with idid = -1
// before the integrator has run.
void radau_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend, double* h,
            const double* rtol, const double* atol, const int* itol, JorvakRadau5Jacobian jac,
            const int* ijac, int* mljac, int* mujac, JorvakRadau5Mass mas, const int* imas,
            const int* mlmas, int* mumas, JorvakRadau5Output solout, const int* iout, double* work,
            const int* lwork, int* iwork, const int* liwork, double* rdata, int* idata, int* idid) {
  const int nn = *n;
  const int lw = *lwork;
  const int liw = *liwork;
  int nfcn = 0, njac = 0, nstep = 0, naccpt = 0, nrejct = 0, ndec = 0, nsol = 0;
  bool failed = false;

  const int i11 = option(iwork, liw, 11);
  const int i12 = option(iwork, liw, 12);
  const int nsmin = i11 == 0 ? 3 : mapSmallest(i11);
  const int nsmax = i12 == 0 ? 7 : mapLargest(i12);
  // Stage number for the first step, replaced on return by the one last in use. A later call with
  // the same iwork resumes with that number unless the entry is set back to 0.
  int nsus = option(iwork, liw, 13);
  if (nsus == 0) nsus = nsmin;
  if (nsus < 0) {
    MessageLine(6).text(" WRONG INPUT IWORK(13)=").integer(nsus);
    failed = true;
  } else {
    // A first stage number without coefficients, or beyond the work arrays sized for
    // s_max, would be used as it stands: take the next one there is, at most s_max.
    nsus = std::min(mapSmallest(nsus), nsmax);
  }

  int nmax = 0;
  if (!Jorvak::rk::readStepLimit(iwork, liw, 2, nmax)) failed = true;
  int nit = option(iwork, liw, 3);
  // This is the limit for three stages; radcov_ shifts it for the others.
  if (nit == 0) nit = 7;
  if (nit <= 0 || nit > 50) {
    MessageLine(6).text(" CURIOUS INPUT IWORK(3)=").integer(nit);
    failed = true;
  }
  Jorvak::rk::RadauIndexOptions io;
  if (!Jorvak::rk::readRadauIndexOptions(iwork, liw, nn, io)) failed = true;
  const int m1 = io.m1, m2 = io.m2, nm1 = io.nm1;

  double uround = 0.0;
  // Read before the tolerances, whose check uses it.
  if (!Jorvak::rk::readRadauRoundingUnit(work, lw, uround)) failed = true;
  if (!Jorvak::rk::checkTolerances(rtol, atol, *itol, nn, uround)) failed = true;
  double safe = 0.0, thet = 0.0;
  if (!Jorvak::rk::readRadauSafety(work, lw, safe, thet)) failed = true;
  double quot1 = 0.0, quot2 = 0.0, hmax = 0.0, facl = 0.0, facr = 0.0;
  if (!Jorvak::rk::readRadauStepRatios(work, lw, *xend - *x, quot1, quot2, hmax, facl, facr))
    failed = true;
  // Limits for changing the stage number: up at a smoothed contraction of at most vitu with the
  // step ratio between hhod and hhou, down from vitd upwards.
  double vitu = option(work, lw, 10);
  if (vitu == 0.0) vitu = 0.002;
  double vitd = option(work, lw, 11);
  if (vitd == 0.0) vitd = 0.8;
  double hhou = option(work, lw, 12);
  if (hhou == 0.0) hhou = 1.2;
  double hhod = option(work, lw, 13);
  if (hhod == 0.0) hhod = 0.8;

  // Structure of Jacobian and mass matrix, and the linear-algebra job.
  Jorvak::rk::MatrixStructure ms;
  if (!Jorvak::rk::resolveStructure(Jorvak::rk::radauStructure, nn, nm1, mljac, mujac, *imas,
                                    *mlmas, mumas, option(iwork, liw, 1), ms))
    failed = true;
  const int implct = ms.implct, jband = ms.jband, ldjac = ms.ldjac, lde1 = ms.lde1;
  const int ldmas = ms.ldmas, ijob = ms.ijob;

  // Work-array partition for s_max stages.
  const long long needWork = 20 + static_cast<long long>(nn) * (ldjac + 3LL * nsmax + 3) +
                             static_cast<long long>(nm1) * ldmas +
                             static_cast<long long>(nm1) * lde1 * nsmax;
  // Two pivot vectors' worth for ip1 and iphes, plus one per complex pair. With nn = nm1 = ldjac =
  // lde1 = 2, ldmas = 0 and nsmax = 7 this is 20 + 4 + 6 = 30, and needWork is 20 + 52 + 28 = 100.
  // The 64-bit sums keep large dimensions from overflowing before the check.
  const long long needIwork = 20 + 2LL * nm1 + static_cast<long long>(nm1) * (nsmax - 1) / 2;
  if (!Jorvak::rk::checkStorage(needWork, lw, needIwork, liw)) failed = true;
  if (failed) {
    *idid = -1;
    return;
  }

  const std::ptrdiff_t nd = nn;
  // The blocks follow one another without gaps after the 20 option entries. A change of any block
  // length must also be made in needWork or needIwork.
  double* const z = work + 20;
  double* const y0 = z + nd * nsmax;
  double* const scal = y0 + nd;
  double* const f = scal + nd;
  double* const cont = f + nd * nsmax;
  double* const fjac = cont + nd * (nsmax + 1);
  double* const fmas = fjac + nd * ldjac;
  double* const e1 = fmas + static_cast<std::ptrdiff_t>(nm1) * ldmas;
  double* const e2 = e1 + static_cast<std::ptrdiff_t>(nm1) * lde1;
  int* const ip1 = iwork + 20;
  int* const ip2 = ip1 + nm1;
  int* const iphes = ip2 + static_cast<std::ptrdiff_t>(nm1) * (nsmax - 1) / 2;

  radcov_(n, fcn, x, y, xend, &hmax, h, rtol, atol, itol, jac, ijac, mljac, mujac, mas, mlmas,
          mumas, solout, iout, idid, &nmax, &uround, &safe, &thet, &quot1, &quot2, &nit, &ijob,
          &io.startn, &io.nind1, &io.nind2, &io.nind3, &io.pred, &facl, &facr, &m1, &m2, &nm1,
          &nsmin, &nsmax, &nsus, &vitu, &vitd, &hhou, &hhod, &implct, &jband, &ldjac, &lde1, &ldmas,
          z, y0, scal, f, fjac, e1, e2, fmas, ip1, ip2, iphes, cont, &nfcn, &njac, &nstep, &naccpt,
          &nrejct, &ndec, &nsol, rdata, idata);
  // Entry 13 counted from 1, the place from which the starting stage number was read.
  iwork[12] = nsus;
  Jorvak::rk::storeCounters(iwork, nfcn, njac, nstep, naccpt, nrejct, ndec, nsol);
}

}  // extern "C"
