/*
 * Advances y' = f(x, y) with an explicit eighth-order Runge-Kutta step whose length follows an
 * error estimate. dop853_ reads the options and cuts the caller's work array into stage vectors,
 * then dp86co_ runs the step loop: eleven evaluations per attempt, the error test, then acceptance
 * or another attempt from the same point. An accepted step can leave eight rows of polynomial
 * coefficients in coef, and contd8_ and contd8All evaluate them with the step start and length
 * held in condo8_. That record is shared by the whole process and is overwritten as steps are
 * taken, so dense values must be read before the integration moves on, normally inside the output
 * routine.
 */
#include "kernel/integrators/published/rk/rk_internal.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/integrators/published/rk/dormand_prince.h"
#include "kernel/integrators/published/rk/message_unit.h"
#include "kernel/integrators/published/rk/work_array.h"

// Start and length of the step that coef describes, written by dp86co_ and read by contd8_ and
// contd8All. During an output call stepStart is the old x, while the caller's x already stands at
// the new one.
JorvakCondo8Record condo8_ = {0.0, 1.0};

namespace {

using Jorvak::rk::tolerance;

// h times the largest rate of the Jacobian at the edge of the stability region on the negative
// real axis.
constexpr double stabilityBoundary = 6.1;

// A step whose error test passed though it lies far beyond the stability boundary (h times the
// Jacobian's largest rate, sqrt(num / den) as the stiffness test estimates it, past twice the
// boundary) is a step on a solution at rest, whose only perturbations are rounding errors: its
// stages amplify them by the stability function there (some 1e10 at ten times the boundary),
// beyond what the error estimate sees, and the three stages of the continuous extension, which
// no error test reads, by more, so that the dense output inside the step and its end leave the
// solution (a wheel rolling steadily shows tens of newtons of slip force between its steps).
// Returns the step at the boundary to take instead of h, or 0 where h stands. The steps an
// error test sets on a stiff problem stay near the boundary and are the stiffness test's to
// count. Asked once between accepted steps: across a jump of f the estimate grows as the step
// shrinks (the stages' f differ by the jump, their y ever less), and the step taken again stands.
double stepWithinStability(double h, double num, double den) {
  // The negated comparison also catches a NaN den. A den of zero means the two arguments compared
  // were equal, so no rate can be measured and h stands.
  if (!(den > 0.0)) return 0.0;
  // For h = 0.5 and num / den = 900 the rate is 30 and reach is 15, past 12.2, so the result is
  // 0.5 * 6.1 / 15, about 0.203. With reach 10 the result is 0. Since reach is a magnitude, the
  // returned step keeps the sign of h.
  const double reach = std::fabs(h) * std::sqrt(num / den);
  return reach > 2.0 * stabilityBoundary ? h * stabilityBoundary / reach : 0.0;
}

// The Dormand-Prince 8(5,3) method: nodes, stage matrix (zero entries left out), weights,
// the fifth-order error coefficients, the weights of the third-order estimate, and the
// three further stages and coefficients of the continuous extension of order 7. Stage 13
// is f at the new point (first same as last).
constexpr double c2 = 0.526001519587677318785587544488e-01;
constexpr double c3 = 0.789002279381515978178381316732e-01;
constexpr double c4 = 0.118350341907227396726757197510;
constexpr double c5 = 0.281649658092772603273242802490;
constexpr double c6 = 0.333333333333333333333333333333;
constexpr double c7 = 0.25;
constexpr double c8 = 0.307692307692307692307692307692;
constexpr double c9 = 0.651282051282051282051282051282;
constexpr double c10 = 0.6;
constexpr double c11 = 0.857142857142857142857142857142;
constexpr double c14 = 0.1;
constexpr double c15 = 0.2;
constexpr double c16 = 0.777777777777777777777777777778;

// The digits give the stage being formed and then the stage it weighs: a111 is the weight of stage
// 1 in stage 11, a1110 that of stage 10 in stage 11. Each row adds up to its node, for example a31
// + a32 = c3, which is a quick check after any edit.
constexpr double a21 = 5.26001519587677318785587544488e-2;
constexpr double a31 = 1.97250569845378994544595329183e-2;
constexpr double a32 = 5.91751709536136983633785987549e-2;
constexpr double a41 = 2.95875854768068491816892993775e-2;
constexpr double a43 = 8.87627564304205475450678981324e-2;
constexpr double a51 = 2.41365134159266685502369798665e-1;
constexpr double a53 = -8.84549479328286085344864962717e-1;
constexpr double a54 = 9.24834003261792003115737966543e-1;
constexpr double a61 = 3.7037037037037037037037037037e-2;
constexpr double a64 = 1.70828608729473871279604482173e-1;
constexpr double a65 = 1.25467687566822425016691814123e-1;
constexpr double a71 = 3.7109375e-2;
constexpr double a74 = 1.70252211019544039314978060272e-1;
constexpr double a75 = 6.02165389804559606850219397283e-2;
constexpr double a76 = -1.7578125e-2;
constexpr double a81 = 3.70920001185047927108779319836e-2;
constexpr double a84 = 1.70383925712239993810214054705e-1;
constexpr double a85 = 1.07262030446373284651809199168e-1;
constexpr double a86 = -1.53194377486244017527936158236e-2;
constexpr double a87 = 8.27378916381402288758473766002e-3;
constexpr double a91 = 6.24110958716075717114429577812e-1;
constexpr double a94 = -3.36089262944694129406857109825;
constexpr double a95 = -8.68219346841726006818189891453e-1;
constexpr double a96 = 2.75920996994467083049415600797e1;
constexpr double a97 = 2.01540675504778934086186788979e1;
constexpr double a98 = -4.34898841810699588477366255144e1;
constexpr double a101 = 4.77662536438264365890433908527e-1;
constexpr double a104 = -2.48811461997166764192642586468;
constexpr double a105 = -5.90290826836842996371446475743e-1;
constexpr double a106 = 2.12300514481811942347288949897e1;
constexpr double a107 = 1.52792336328824235832596922938e1;
constexpr double a108 = -3.32882109689848629194453265587e1;
constexpr double a109 = -2.03312017085086261358222928593e-2;
constexpr double a111 = -9.3714243008598732571704021658e-1;
constexpr double a114 = 5.18637242884406370830023853209;
constexpr double a115 = 1.09143734899672957818500254654;
constexpr double a116 = -8.14978701074692612513997267357;
constexpr double a117 = -1.85200656599969598641566180701e1;
constexpr double a118 = 2.27394870993505042818970056734e1;
constexpr double a119 = 2.49360555267965238987089396762;
constexpr double a1110 = -3.0467644718982195003823669022;
constexpr double a121 = 2.27331014751653820792359768449;
constexpr double a124 = -1.05344954667372501984066689879e1;
constexpr double a125 = -2.00087205822486249909675718444;
constexpr double a126 = -1.79589318631187989172765950534e1;
constexpr double a127 = 2.79488845294199600508499808837e1;
constexpr double a128 = -2.85899827713502369474065508674;
constexpr double a129 = -8.87285693353062954433549289258;
constexpr double a1210 = 1.23605671757943030647266201528e1;
constexpr double a1211 = 6.43392746015763530355970484046e-1;

// Stages 2 to 5 have no weight in the result. That is what lets dp86co_ reuse their vectors before
// the step is finished.
constexpr double b1 = 5.42937341165687622380535766363e-2;
constexpr double b6 = 4.45031289275240888144113950566;
constexpr double b7 = 1.89151789931450038304281599044;
constexpr double b8 = -5.8012039600105847814672114227;
constexpr double b9 = 3.1116436695781989440891606237e-1;
constexpr double b10 = -1.52160949662516078556178806805e-1;
constexpr double b11 = 2.01365400804030348374776537501e-1;
constexpr double b12 = 4.47106157277725905176885569043e-2;

// Weights of stages 1, 9 and 12 in the third-order comparison solution. They add up to 1, so for a
// constant f the difference from the eighth-order slope vanishes up to rounding.
constexpr double bhh1 = 0.244094488188976377952755905512;
constexpr double bhh2 = 0.733846688281611857341361741547;
constexpr double bhh3 = 0.220588235294117647058823529412e-01;

// These are already differences of weights and add up to zero, so they are applied to the stages
// directly, with no second solution formed.
constexpr double er1 = 0.1312004499419488073250102996e-01;
constexpr double er6 = -0.1225156446376204440720569753e+01;
constexpr double er7 = -0.4957589496572501915214079952e+00;
constexpr double er8 = 0.1664377182454986536961530415e+01;
constexpr double er9 = -0.3503288487499736816886487290e+00;
constexpr double er10 = 0.3341791187130174790297318841e+00;
constexpr double er11 = 0.8192320648511571246570742613e-01;
constexpr double er12 = -0.2235530786388629525884427845e-01;

constexpr double a141 = 5.61675022830479523392909219681e-2;
constexpr double a147 = 2.53500210216624811088794765333e-1;
constexpr double a148 = -2.46239037470802489917441475441e-1;
constexpr double a149 = -1.24191423263816360469010140626e-1;
constexpr double a1410 = 1.5329179827876569731206322685e-1;
constexpr double a1411 = 8.20105229563468988491666602057e-3;
constexpr double a1412 = 7.56789766054569976138603589584e-3;
constexpr double a1413 = -8.298e-3;
constexpr double a151 = 3.18346481635021405060768473261e-2;
constexpr double a156 = 2.83009096723667755288322961402e-2;
constexpr double a157 = 5.35419883074385676223797384372e-2;
constexpr double a158 = -5.49237485713909884646569340306e-2;
constexpr double a1511 = -1.08347328697249322858509316994e-4;
constexpr double a1512 = 3.82571090835658412954920192323e-4;
constexpr double a1513 = -3.40465008687404560802977114492e-4;
constexpr double a1514 = 1.41312443674632500278074618366e-1;
constexpr double a161 = -4.28896301583791923408573538692e-1;
constexpr double a166 = -4.69762141536116384314449447206;
constexpr double a167 = 7.68342119606259904184240953878;
constexpr double a168 = 4.06898981839711007970213554331;
constexpr double a169 = 3.56727187455281109270669543021e-1;
constexpr double a1613 = -1.39902416515901462129418009734e-3;
constexpr double a1614 = 2.9475147891527723389556272149;
constexpr double a1615 = -9.15095847217987001081870187138;

// Continuous extension: row m - 4 holds d_m for the stages 1, 6, 7, ..., 16 in this order.
constexpr double dense[4][12] = {
    {-0.84289382761090128651353491142e+01, 0.56671495351937776962531783590,
     -0.30689499459498916912797304727e+01, 0.23846676565120698287728149680e+01,
     0.21170345824450282767155149946e+01, -0.87139158377797299206789907490,
     0.22404374302607882758541771650e+01, 0.63157877876946881815570249290,
     -0.88990336451333310820698117400e-01, 0.18148505520854727256656404962e+02,
     -0.91946323924783554000451984436e+01, -0.44360363875948939664310572000e+01},
    {0.10427508642579134603413151009e+02, 0.24228349177525818288430175319e+03,
     0.16520045171727028198505394887e+03, -0.37454675472269020279518312152e+03,
     -0.22113666853125306036270938578e+02, 0.77334326684722638389603898808e+01,
     -0.30674084731089398182061213626e+02, -0.93321305264302278729567221706e+01,
     0.15697238121770843886131091075e+02, -0.31139403219565177677282850411e+02,
     -0.93529243588444783865713862664e+01, 0.35816841486394083752465898540e+02},
    {0.19985053242002433820987653617e+02, -0.38703730874935176555105901742e+03,
     -0.18917813819516756882830838328e+03, 0.52780815920542364900561016686e+03,
     -0.11573902539959630126141871134e+02, 0.68812326946963000169666922661e+01,
     -0.10006050966910838403183860980e+01, 0.77771377980534432092869265740e+00,
     -0.27782057523535084065932004339e+01, -0.60196695231264120758267380846e+02,
     0.84320405506677161018159903784e+02, 0.11992291136182789328035130030e+02},
    {-0.25693933462703749003312586129e+02, -0.15418974869023643374053993627e+03,
     -0.23152937917604549567536039109e+03, 0.35763911791061412378285349910e+03,
     0.93405324183624310003907691704e+02, -0.37458323136451633156875139351e+02,
     0.10409964950896230045147246184e+03, 0.29840293426660503123344363579e+02,
     -0.43533456590011143754432175058e+02, 0.96324553959188282948394950600e+02,
     -0.39177261675615439165231486172e+02, -0.14972683625798562581422125276e+03}};

}  // namespace

extern "C" {

// Passes everything on to hinit_ unchanged. What adapts the estimate to this method is the order
// of 8 that dp86co_ hands in.
double hinit853_(const int* n, JorvakRkRhs fcn, const double* x, const double* y,
                 const double* xend, const double* direction, const double* f0, double* f1,
                 double* y1, const int* order, const double* hmax, const double* atol,
                 const double* rtol, const int* itol, double* rdata, int* idata) {
  return hinit_(n, fcn, x, y, xend, direction, f0, f1, y1, order, hmax, atol, rtol, itol, rdata,
                idata);
}

// Runs the step loop on vectors owned by the caller. At the top of each pass x and y are the last
// accepted point and k1 is f there; an attempt writes only to the other vectors, so a failed one
// is repeated just by changing h. The counters are added to, not reset, so the caller must start
// them at zero. An h of exactly zero asks for an estimate of the first step.
void dp86co_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             double* hmax, double* h, const double* rtol, const double* atol, const int* itol,
             const int* messageUnit, JorvakDop853Output solout, const int* iout, int* idid,
             const int* nmax, const double* uround, const int* method,
             const int* stiffnessInterval, const double* safety, const double* beta,
             const double* facMin, const double* facMax, double* k1, double* k2, double* k3,
             double* k4, double* k5, double* k6, double* k7, double* k8, double* k9,
             double* k10, double* y1, double* coef, int* clist, const int* ndc, double* rdata,
             int* idata, int* nfcn, int* nstep, int* naccpt, int* nrejct, const int* keepsController,
             double* controllerMemory) {
  // Only the one published set of coefficients exists; no stage runs without it.
  if (*method != 1) {
    *idid = -1;
    return;
  }
  const int nn = *n;
  const int nd = *ndc;
  const int unit = *messageUnit;
  // Taken up where the output routine stopped the last call: its controller memory and its
  // last stage f(x, y) in k1, so that the steps are those of a call never stopped.
  const bool resumes = *keepsController != 0 && *controllerMemory > 0.0;
  // The starting value equals the floor put under facold after each accepted step. With beta at 0
  // the memory has no influence, since any positive number to the power 0 is 1.
  double facold = resumes ? *controllerMemory : 1.0e-4;
  const double expo1 = 1.0 / 8.0 - *beta * 0.2;
  // The controller divides the step by fac, so the limits swap roles: factors of 0.333 and 6
  // become a largest divisor of about 3 and a smallest of 1/6.
  const double facc1 = 1.0 / *facMin;
  const double facc2 = 1.0 / *facMax;
  // Sign of the direction of integration, used to write one end test for both directions. Equal
  // ends count as forward.
  const double posneg = (*xend - *x) >= 0.0 ? 1.0 : -1.0;

  // A resumed call must find f(x, y) in k1 already, since nothing else fills it before the first
  // stage reads it.
  if (!resumes) fcn(n, x, y, k1, rdata, idata);
  *hmax = std::fabs(*hmax);
  const int order = 8;
  const bool estimates = *h == 0.0;
  // k2 and k3 serve as scratch space here, which is harmless because the first step has not used
  // them yet. k1 is read and must be filled first.
  if (estimates)
    *h = hinit853_(n, fcn, x, y, xend, &posneg, k1, k2, k3, &order, hmax, atol, rtol, itol,
                   rdata, idata);
  if (!resumes)
    *nfcn += 2;
  else if (estimates)
    ++*nfcn;
  // Set when an attempt is discarded, and handed to stepAfterAcceptance together with the next
  // accepted step.
  bool reject = false;
  bool stabilityRetry = false;  // the step is being taken again at the stability boundary
  condo8_.stepStart = *x;

  Jorvak::rk::SolutionOutput output{solout, nn, coef, clist, nd, rdata, idata};
  if (*iout >= 1) {
    // This call comes before any step, with the previous x equal to x. A length of 1 keeps the
    // division in contd8_ defined, although no coefficients have been written by this call yet.
    output.oflag = 1;
    condo8_.stepLength = 1.0;
    if (!output.call(*naccpt + 1, condo8_.stepStart, x, y)) {
      *idid = 2;
      // Stopping here leaves controllerMemory as it came in, so a call that began afresh is
      // followed by another fresh start.
      return;
    }
  }

  Jorvak::rk::StiffnessMonitor stiffness;
  for (;;) {
    // Asked before each attempt, repeated ones included, so rejections use up the step allowance
    // too. On refusal x and y still hold the last accepted point.
    if (!Jorvak::rk::stepMayBeTaken(" EXIT OF DOP853 AT X=", " STEP SIZE TOO SMALL, H=",
                                    unit, *nstep, *nmax, *x, *h, *uround, idid))
      return;
    // Decided anew on each pass: if the final step fails, the shorter attempt that follows may no
    // longer reach xend.
    bool last = false;
    // The one percent margin stretches a step slightly rather than leaving a sliver. With x = 0.9,
    // h = 0.1 and xend = 1.0005, 0.9 + 0.101 passes the end, so h becomes 0.1005 and the step is
    // the last. Multiplying by posneg makes the test hold for backward integration.
    if ((*x + 1.01 * *h - *xend) * posneg > 0.0) {
      *h = *xend - *x;
      last = true;
    }
    ++*nstep;
    // An oflag of 2 or more after an output call asks for f again: k1 was carried over from the
    // step's end and would not match a y changed by the output routine.
    if (output.oflag >= 2) fcn(n, x, y, k1, rdata, idata);

    const double hh = *h;
    double xs;
    for (int i = 0; i < nn; ++i) y1[i] = y[i] + hh * a21 * k1[i];
    xs = *x + c2 * hh;
    fcn(n, &xs, y1, k2, rdata, idata);
    // This is the last use of stage 2, and stage 3 is last read in the argument of stage 5. Their
    // vectors are then free to take stages 11 and 12.
    for (int i = 0; i < nn; ++i) y1[i] = y[i] + hh * (a31 * k1[i] + a32 * k2[i]);
    xs = *x + c3 * hh;
    fcn(n, &xs, y1, k3, rdata, idata);
    for (int i = 0; i < nn; ++i) y1[i] = y[i] + hh * (a41 * k1[i] + a43 * k3[i]);
    xs = *x + c4 * hh;
    fcn(n, &xs, y1, k4, rdata, idata);
    for (int i = 0; i < nn; ++i) y1[i] = y[i] + hh * (a51 * k1[i] + a53 * k3[i] + a54 * k4[i]);
    xs = *x + c5 * hh;
    fcn(n, &xs, y1, k5, rdata, idata);
    for (int i = 0; i < nn; ++i) y1[i] = y[i] + hh * (a61 * k1[i] + a64 * k4[i] + a65 * k5[i]);
    xs = *x + c6 * hh;
    fcn(n, &xs, y1, k6, rdata, idata);
    for (int i = 0; i < nn; ++i)
      y1[i] = y[i] + hh * (a71 * k1[i] + a74 * k4[i] + a75 * k5[i] + a76 * k6[i]);
    xs = *x + c7 * hh;
    fcn(n, &xs, y1, k7, rdata, idata);
    for (int i = 0; i < nn; ++i)
      y1[i] = y[i] + hh * (a81 * k1[i] + a84 * k4[i] + a85 * k5[i] + a86 * k6[i] + a87 * k7[i]);
    xs = *x + c8 * hh;
    fcn(n, &xs, y1, k8, rdata, idata);
    for (int i = 0; i < nn; ++i)
      y1[i] = y[i] + hh * (a91 * k1[i] + a94 * k4[i] + a95 * k5[i] + a96 * k6[i] + a97 * k7[i] +
                           a98 * k8[i]);
    xs = *x + c9 * hh;
    fcn(n, &xs, y1, k9, rdata, idata);
    for (int i = 0; i < nn; ++i)
      y1[i] = y[i] + hh * (a101 * k1[i] + a104 * k4[i] + a105 * k5[i] + a106 * k6[i] +
                           a107 * k7[i] + a108 * k8[i] + a109 * k9[i]);
    xs = *x + c10 * hh;
    fcn(n, &xs, y1, k10, rdata, idata);
    // Stage 11 goes into k2, stage 12 into k3.
    for (int i = 0; i < nn; ++i)
      y1[i] = y[i] + hh * (a111 * k1[i] + a114 * k4[i] + a115 * k5[i] + a116 * k6[i] +
                           a117 * k7[i] + a118 * k8[i] + a119 * k9[i] + a1110 * k10[i]);
    xs = *x + c11 * hh;
    fcn(n, &xs, y1, k2, rdata, idata);
    // Computed once and used for stage 12, stage 13 and the new x, so that the f kept for the next
    // step belongs to exactly the x stored.
    const double xph = *x + hh;
    for (int i = 0; i < nn; ++i)
      y1[i] = y[i] + hh * (a121 * k1[i] + a124 * k4[i] + a125 * k5[i] + a126 * k6[i] +
                           a127 * k7[i] + a128 * k8[i] + a129 * k9[i] + a1210 * k10[i] +
                           a1211 * k2[i]);
    // y1 must survive from here to the stability check below, which compares this stage's argument
    // with the new solution.
    fcn(n, &xph, y1, k3, rdata, idata);
    *nfcn += 11;
    // Stages 4 and 5 are spent, so k4 takes the weighted slope and k5 the candidate solution. y
    // itself stays untouched in case the step fails.
    for (int i = 0; i < nn; ++i) {
      k4[i] = b1 * k1[i] + b6 * k6[i] + b7 * k7[i] + b8 * k8[i] + b9 * k9[i] + b10 * k10[i] +
              b11 * k2[i] + b12 * k3[i];
      k5[i] = y[i] + hh * k4[i];
    }

    // Error: the fifth-order estimate, damped by the third-order one where that is large.
    double err = 0.0;
    double err2 = 0.0;
    for (int i = 0; i < nn; ++i) {
      // The scale takes the larger of the old and new magnitudes. It must not be zero, so a
      // component that is zero at both ends needs a positive absolute tolerance.
      const double sk = tolerance(atol, *itol, i) +
                        tolerance(rtol, *itol, i) * std::max(std::fabs(y[i]), std::fabs(k5[i]));
      // k4 is still the eighth-order slope here, not a stage; the evaluation that overwrites it
      // comes after the error test.
      const double e3 = (k4[i] - bhh1 * k1[i] - bhh2 * k9[i] - bhh3 * k3[i]) / sk;
      err2 += e3 * e3;
      const double e5 = (er1 * k1[i] + er6 * k6[i] + er7 * k7[i] + er8 * k8[i] + er9 * k9[i] +
                         er10 * k10[i] + er11 * k2[i] + er12 * k3[i]) /
                        sk;
      err += e5 * e5;
    }
    // The result is |h| * err / sqrt(n * (err + 0.01 * err2)). For n = 1, h = 0.1, err = 4 and
    // err2 = 1200, deno is 16 and the error 0.1 * 4 / 4 = 0.1, half the 0.2 that the fifth-order
    // estimate alone would give.
    double deno = err + 0.01 * err2;
    // Both sums are zero when f is constant and the differences cancel exactly. Dividing by 1
    // instead gives an error of 0 rather than NaN, and the step then grows by the largest factor
    // allowed.
    if (deno <= 0.0) deno = 1.0;
    err = std::fabs(hh) * err * std::sqrt(1.0 / (nn * deno));

    const double fac11 = std::pow(err, expo1);
    // With beta 0, safety 0.9 and err = 1/256, fac11 is 0.5 and fac about 0.556, so the next step
    // is 1.8 times this one. A positive beta also brings in the error of the previous accepted
    // step.
    double fac = fac11 / std::pow(facold, *beta);
    fac = std::max(facc2, std::min(facc1, fac / *safety));
    double hnew = hh / fac;

    if (err <= 1.0) {
      // Stage 13 is evaluated only once the error test has passed, so a failed attempt saves this
      // evaluation. It replaces the weighted slope, which is no longer needed, and becomes k1 of
      // the next step.
      fcn(n, &xph, k5, k4, rdata, idata);
      ++*nfcn;
      // The last two stages at x + h measure the Jacobian's largest rate.
      double stnum = 0.0;
      double stden = 0.0;
      for (int i = 0; i < nn; ++i) {
        // k4 and k3 are f at the same x, for the arguments k5 and y1. The quotient of the two sums
        // therefore reflects the change of f with y alone.
        stnum += (k4[i] - k3[i]) * (k4[i] - k3[i]);
        stden += (k5[i] - y1[i]) * (k5[i] - y1[i]);
      }
      // Once a step has been retaken the check is skipped until a step is accepted, so this branch
      // cannot loop.
      const double within = stabilityRetry ? 0.0 : stepWithinStability(hh, stnum, stden);
      if (within != 0.0) {
        *h = within;
        reject = true;
        stabilityRetry = true;
        // Discarded attempts before the first accepted step are left out of the rejection count,
        // here and after a failed error test, as part of the search for a starting step.
        if (*naccpt >= 1) ++*nrejct;
        // Nothing needs to be restored: x, y and k1 have not been changed, and facold still
        // belongs to the step before.
        continue;
      }
      // The floor keeps the power of facold in the next step's divisor away from zero when an
      // error is tiny or exactly 0.
      facold = std::max(err, 1.0e-4);
      ++*naccpt;
      stabilityRetry = false;
      if (stiffness.due(*naccpt, *stiffnessInterval)) {
        // A false return ends the call before x and y are advanced, so they stay at the start of
        // this step although naccpt already counts it.
        if (!stiffness.record(stnum, stden, std::fabs(hh), stabilityBoundary, unit, *x)) {
          *idid = -4;
          return;
        }
      }
      if (*iout >= 2) {
        // coef holds eight rows of nd entries, one column per component listed in clist, whose
        // entries are 1-based. This loop must run before stages 14 to 16 replace stages 10 to 12
        // in k10, k2 and k3, and while y and k1 still belong to the step's start.
        for (int j = 0; j < nd; ++j) {
          const int i = clist[j] - 1;
          coef[j] = y[i];
          const double ydiff = k5[i] - y[i];
          coef[nd + j] = ydiff;
          // Rows 0 to 3 fix the polynomial's value and slope at both ends: y with slope k1 at the
          // start, k5 with slope k4 at the end. The later rows are multiplied by s * s * s1 * s1,
          // so they shape the interior without disturbing either end.
          const double bspl = hh * k1[i] - ydiff;
          coef[2 * nd + j] = bspl;
          coef[3 * nd + j] = ydiff - hh * k4[i] - bspl;
          for (int m = 0; m < 4; ++m) {
            const double* d = dense[m];
            // A partial sum, not yet multiplied by h, over the stages about to be overwritten;
            // stages 13 to 16 are added once they exist.
            coef[(4 + m) * nd + j] = d[0] * k1[i] + d[1] * k6[i] + d[2] * k7[i] + d[3] * k8[i] +
                                     d[4] * k9[i] + d[5] * k10[i] + d[6] * k2[i] + d[7] * k3[i];
          }
        }
        // The three further stages of the continuous extension: 14 into k10, 15 into k2,
        // 16 into k3.
        for (int i = 0; i < nn; ++i)
          y1[i] = y[i] + hh * (a141 * k1[i] + a147 * k7[i] + a148 * k8[i] + a149 * k9[i] +
                               a1410 * k10[i] + a1411 * k2[i] + a1412 * k3[i] + a1413 * k4[i]);
        xs = *x + c14 * hh;
        fcn(n, &xs, y1, k10, rdata, idata);
        // Here k2 and k3 still hold stages 11 and 12, while k10 already holds stage 14. The order
        // of these three evaluations matters because each result lands in a vector that an earlier
        // one had to read.
        for (int i = 0; i < nn; ++i)
          y1[i] = y[i] + hh * (a151 * k1[i] + a156 * k6[i] + a157 * k7[i] + a158 * k8[i] +
                               a1511 * k2[i] + a1512 * k3[i] + a1513 * k4[i] + a1514 * k10[i]);
        xs = *x + c15 * hh;
        fcn(n, &xs, y1, k2, rdata, idata);
        for (int i = 0; i < nn; ++i)
          y1[i] = y[i] + hh * (a161 * k1[i] + a166 * k6[i] + a167 * k7[i] + a168 * k8[i] +
                               a169 * k9[i] + a1613 * k4[i] + a1614 * k10[i] + a1615 * k2[i]);
        xs = *x + c16 * hh;
        fcn(n, &xs, y1, k3, rdata, idata);
        *nfcn += 3;
        for (int j = 0; j < nd; ++j) {
          const int i = clist[j] - 1;
          for (int m = 0; m < 4; ++m) {
            const double* d = dense[m];
            double& c = coef[(4 + m) * nd + j];
            // Completes the sum and scales all of it by h. At this point k2 and k3 are stages 15
            // and 16, no longer the ones read in the first pass.
            c = hh * (c + d[8] * k4[i] + d[9] * k10[i] + d[10] * k2[i] + d[11] * k3[i]);
          }
        }
        // The length the step really covers (x_new - x_prev, which may differ from h in
        // the last bits), so that the dense output meets both ends of the step exactly.
        condo8_.stepLength = xph - *x;
      }
      // From here the step is committed, and k1 is again f at the accepted point, as the next pass
      // or a resumed call expects.
      for (int i = 0; i < nn; ++i) {
        k1[i] = k4[i];
        y[i] = k5[i];
      }
      // Must be saved before x moves on, since dense output measures its position from the old x.
      condo8_.stepStart = *x;
      *x = xph;
      if (*iout >= 1 && !output.call(*naccpt + 1, condo8_.stepStart, x, y)) {
        // Without keepsController, h goes back as the length of the step just taken and not as a
        // proposal for the next.
        if (*keepsController != 0) {
          // The step the code would take next, as below, and its memory, for the next call.
          *h = last ? hnew : Jorvak::rk::stepAfterAcceptance(hnew, hh, *hmax, posneg, reject);
          *controllerMemory = facold;
        }
        *idid = 2;
        return;
      }
      // The proposal is returned straight from the controller, bounded by the growth factors but
      // not passed through stepAfterAcceptance and its hmax.
      if (last) {
        *h = hnew;
        *idid = 1;
        return;
      }
      hnew = Jorvak::rk::stepAfterAcceptance(hnew, hh, *hmax, posneg, reject);
    } else {
      // The memory of earlier errors is left out after a failure. With beta 0 and safety 0.9, err
      // = 256 gives fac11 = 2 and a step 0.45 times as long. A NaN error also lands here, because
      // its comparison with 1 is false, and std::min then returns facc1, the strongest reduction.
      hnew = hh / std::min(facc1, fac11 / *safety);
      reject = true;
      if (*naccpt >= 1) ++*nrejct;
    }
    *h = hnew;
  }
}

// Entry point: turns the option slots into arguments for dp86co_ and writes its results back. The
// caller owns all arrays, and the vectors in work must be left alone between a stopped call and
// the one that resumes it.
void dop853_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             const double* rtol, const double* atol, const int* itol, JorvakDop853Output solout,
             const int* iout, double* work, const int* lwork, int* iwork, const int* liwork,
             double* rdata, int* idata, int* idid) {
  const int nn = *n;
  int nfcn = 0, nstep = 0, naccpt = 0, nrejct = 0;
  // The last two numbers match the layout below: eleven vectors of length n and eight coefficient
  // rows. Adding a vector there means raising the count here, or the length check no longer covers
  // it.
  static constexpr Jorvak::rk::DormandPrinceDefaults defaults = {0.333, 6.0, 0.0, 1, 11, 8};
  Jorvak::rk::DormandPrinceOptions o;
  if (!Jorvak::rk::readDormandPrinceOptions(defaults, nn, *iout, *x, *xend, work, *lwork, iwork,
                                            *liwork, o)) {
    *idid = -1;
    return;
  }
  // Local copies, because dp86co_ changes both through pointers. Only h is written back, so the
  // hmax option keeps the caller's value.
  double hmax = o.hmax;
  double h = o.h;
  const int keepsController = Jorvak::rk::option(iwork, *liwork, 6) == 1 ? 1 : 0;
  // Without the option the memory is 0, which dp86co_ takes as a fresh start whatever the slot
  // contains.
  double controllerMemory = keepsController ? work[7] : 0.0;

  // k1 has to stay first after the twenty option slots: a resumed call finds its last f there.
  double* const k1 = work + 20;
  double* const k2 = k1 + nn;
  double* const k3 = k2 + nn;
  double* const k4 = k3 + nn;
  double* const k5 = k4 + nn;
  double* const k6 = k5 + nn;
  double* const k7 = k6 + nn;
  double* const k8 = k7 + nn;
  double* const k9 = k8 + nn;
  double* const k10 = k9 + nn;
  double* const y1 = k10 + nn;
  double* const coef = y1 + nn;
  dp86co_(n, fcn, x, y, xend, &hmax, &h, rtol, atol, itol, &o.unit, solout, iout, idid,
          &o.nmax, &o.uround, &o.method, &o.nstiff, &o.safe, &o.beta, &o.facMin, &o.facMax, k1,
          k2, k3, k4, k5, k6, k7, k8, k9, k10, y1, coef, iwork + 20, &o.ndc, rdata, idata, &nfcn,
          &nstep, &naccpt, &nrejct, &keepsController, &controllerMemory);
  // Reached after every outcome of dp86co_, so the step and the counters are also reported when
  // the integration stops early.
  work[6] = h;
  if (keepsController) work[7] = controllerMemory;
  iwork[16] = nfcn;
  iwork[17] = nstep;
  iwork[18] = naccpt;
  iwork[19] = nrejct;
}

// Looks up the column of comp and evaluates the polynomial left by the last accepted step. It
// needs the coef and clist of that step, prepared with iout at 2 or more.
double contd8_(const int* comp, const double* x, const double* coef, const int* clist,
               const int* ndc) {
  const int nd = *ndc;
  const int j = Jorvak::rk::denseComponentIndex(*comp, clist, nd);
  if (j < 0) return std::numeric_limits<double>::quiet_NaN();
  // s runs from 0 at the old x to 1 at the new one, in either direction of integration. An x
  // outside the step is not refused but extrapolated.
  const double s = (*x - condo8_.stepStart) / condo8_.stepLength;
  const double s1 = 1.0 - s;
  const double* c = coef + j;
  // Nested from the inside out with alternating factors s and s1. At s = 0 it leaves c[0], the old
  // y; at s = 1 the factor s1 is 0 and it leaves c[0] + c[nd], the old y plus its change.
  return c[0] +
         s * (c[nd] +
              s1 * (c[2 * nd] +
                    s * (c[3 * nd] +
                         s1 * (c[4 * nd] +
                               s * (c[5 * nd] + s1 * (c[6 * nd] + s * c[7 * nd]))))));
}

}  // extern "C"

// Takes column j as component j with no lookup, so it fits only coefficients made from a full list
// in natural order. y must have room for nd values.
void Jorvak::rk::contd8All(double x, const double* coef, int nd, double* y) {
  const double s = (x - condo8_.stepStart) / condo8_.stepLength;
  const double s1 = 1.0 - s;
  for (int j = 0; j < nd; ++j) {
    const double* c = coef + j;
    // Keep this expression in step with the one in contd8_, or the two routes give different
    // values for the same x.
    y[j] = c[0] +
           s * (c[nd] +
                s1 * (c[2 * nd] +
                      s * (c[3 * nd] + s1 * (c[4 * nd] + s * (c[5 * nd] + s1 * (c[6 * nd] + s * c[7 * nd]))))));
  }
}
