#include "kernel/integrators/published/rk/radau.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kernel/integrators/published/rk/rk_internal.h"
#include "kernel/integrators/published/rk/tests/radau_call.h"

namespace {

using namespace radau_test;

// The stage number in use after every accepted step.
std::vector<int> stagesSeen;
void stageOutput(int*, double*, double*, double*, double*, int* lrc, int* n, double*, int*, int*) {
  stagesSeen.push_back(*lrc / *n - 1);
}

// Van der Pol eps = 1e-6 from (2, -0.66) to 2: y(2) = (1.70617, -0.89281) to five digits.
TEST(Radau, VanDerPolAtEveryStageNumberAndWithStageSelection) {
  const auto ref = vanDerPolReference();
  EXPECT_NEAR(ref[0], 1.70617, 1e-5);
  EXPECT_NEAR(ref[1], -0.89281, 1e-5);
  struct Case {
    const char* name;
    int smin, smax, ijac;
  };
  for (const Case& tc : {Case{"stage selection, numerical Jacobian", 0, 0, 0},
                         Case{"stage selection, analytic Jacobian", 0, 0, 1},
                         Case{"three stages", 3, 3, 0}, Case{"five stages", 5, 5, 0},
                         Case{"seven stages", 7, 7, 1}, Case{"one to seven stages", 1, 7, 0}}) {
    SCOPED_TRACE(tc.name);
    observed = Observed();
    Radau5Call call = vanDerPolCall(ImplicitCode::Radau);
    call.ijac = tc.ijac;
    call.size();
    call.iwork[10] = tc.smin;
    call.iwork[11] = tc.smax;
    call.run();
    // The divided differences over the clustered nodes of 7 stages cost some digits at the
    // step's start (the end is y exactly).
    expectVanDerPolSolved(call, ref, 20.0, 1e-7);
    if (tc.smin == tc.smax && tc.smin != 0) {
      EXPECT_EQ(call.stages(), tc.smin);
    }
  }
}

// At 1e-10 the Newton iteration contracts fast and the code raises the stage number to 7,
// which it hands back in IWORK(13); the output routine sees lrc = (s + 1) n.
TEST(Radau, TightToleranceMovesToSevenStages) {
  double eps = 1e-6;
  const auto ref = cvodeReference(jorvak_test::vanDerPol, jorvak_test::vanDerPolJacobian, &eps,
                                  {2.0, -0.66}, 2.0, 1e-14);
  stagesSeen.clear();
  Radau5Call call(ImplicitCode::Radau, 2, rk_test::vanDerPol, {2.0, -0.66});
  call.xend = 2.0;
  call.rdata = {eps};
  call.rtol = call.atol = {1e-10};
  call.output = stageOutput;
  call.iout = 1;
  call.size();
  call.run();
  ASSERT_EQ(call.idid, 1) << call.printed;
  EXPECT_EQ(call.stages(), 7);
  EXPECT_EQ(stagesSeen.front(), 3);  // the first step uses s_min
  EXPECT_NE(std::find(stagesSeen.begin(), stagesSeen.end(), 5), stagesSeen.end());
  EXPECT_LT(scaledError(call.y, ref, 1e-10, {1e-10, 1e-10}), 100.0);
  // A fixed three-stage run needs more steps for the same tolerance.
  Radau5Call three(ImplicitCode::Radau, 2, rk_test::vanDerPol, {2.0, -0.66});
  three.xend = 2.0;
  three.rdata = {eps};
  three.rtol = three.atol = {1e-10};
  three.size();
  three.iwork[10] = three.iwork[11] = 3;
  three.run();
  ASSERT_EQ(three.idid, 1);
  EXPECT_GT(three.accepted(), call.accepted());
}

// With the stage number fixed at 3 the steps are RADAU5's (whose WORK(4) default is the same
// Newton criterion); RADAU leaves the caller's tolerances alone.
TEST(Radau, ThreeFixedStagesTakeTheStepsOfRadau5) {
  double eps = 1e-6;
  Radau5Call five(2, rk_test::vanDerPol, {2.0, -0.66});
  five.xend = 2.0;
  five.rdata = {eps};
  five.size();
  five.run();
  ASSERT_EQ(five.idid, 1);
  Radau5Call call(ImplicitCode::Radau, 2, rk_test::vanDerPol, {2.0, -0.66});
  call.xend = 2.0;
  call.rdata = {eps};
  call.size();
  call.iwork[10] = call.iwork[11] = 3;
  call.run();
  ASSERT_EQ(call.idid, 1);
  for (int k = 13; k < 20; ++k) EXPECT_EQ(call.iwork[k], five.iwork[k]) << "IWORK(" << k + 1 << ")";
  // The tolerances are transformed without RADAU5's round trip through the caller's arrays.
  EXPECT_LT(relativeError(call.y, five.y, 1e-3), 1e-9);
  EXPECT_NEAR(call.h, five.h, 1e-6 * five.h);
}

// Robertson as an index-1 DAE with M = diag(1, 1, 0), with RADAU5, RADAU, RODAS and SEULEX: the
// algebraic equation keeps the mass y1 + y2 + y3 at 1; RADAU5 hands its tolerances back as
// given.
TEST(ImplicitCodes, RobertsonAsIndexOneDaeWithMassMatrix) {
  double unused = 0.0;
  const auto ref = cvodeReference(jorvak_test::robertson, jorvak_test::robertsonJacobian, &unused,
                                  {1.0, 0.0, 0.0}, 4e10, 1e-22);
  struct Storage {
    const char* name;
    int mlmas;
    JorvakRadau5Mass mas;
  };
  for (ImplicitCode code :
       {ImplicitCode::Radau5, ImplicitCode::Radau, ImplicitCode::Rodas, ImplicitCode::Seulex}) {
    for (const Storage& s : {Storage{"diagonal mass as a band", 0, robertsonMass},
                             Storage{"full mass", 3, robertsonFullMass}}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(code)) + ", " + s.name);
      observed = Observed();
      Radau5Call call(code, 3, rk_test::robertsonDae, {1.0, 0.0, 0.0});
      call.xend = 4e10;
      call.h = 1e-6;
      call.itol = 1;
      call.rtol = {1e-6, 1e-6, 1e-6};
      call.atol = {1e-10, 1e-14, 1e-10};
      call.imas = 1;
      call.mas = s.mas;
      call.mlmas = s.mlmas;
      call.iout = code == ImplicitCode::Seulex ? 2 : 1;
      call.size();
      call.run();
      ASSERT_EQ(call.idid, 1) << call.printed;
      // Extrapolation follows the tolerance less closely than the Runge-Kutta codes.
      EXPECT_LT(scaledError(call.y, ref, 1e-6, {1e-10, 1e-14, 1e-10}),
                code == ImplicitCode::Seulex ? 50.0 : 10.0);
      EXPECT_NEAR(call.y[0] + call.y[1] + call.y[2], 1.0, 1e-12);
      EXPECT_LT(observed.maxDenseMismatch, 1e-10);
      EXPECT_LE(call.accepted() + call.rejected(), call.steps());
      EXPECT_GE(call.decompositions(), call.jacobians());
      EXPECT_NEAR(call.rtol[1], 1e-6, 1e-18);
      EXPECT_NEAR(call.atol[1], 1e-14, 1e-26);
    }
  }
}

TEST(Radau, BandedAndSecondOrderStorageAgreeWithFull) {
  const int n = 12;
  std::vector<double> y0(n, 0.0);
  Radau5Call full(ImplicitCode::Radau, n, heat, y0);
  full.rtol = full.atol = {1e-8};
  full.size();
  full.run();
  ASSERT_EQ(full.idid, 1);
  Radau5Call band(ImplicitCode::Radau, n, heat, y0);
  band.rtol = band.atol = {1e-8};
  band.mljac = 1;
  band.mujac = 1;
  band.size();
  band.run();
  ASSERT_EQ(band.idid, 1);
  EXPECT_LT(relativeError(band.y, full.y, 1e-6), 1e-8);

  // Van der Pol with y1' = y2 declared (m1 = m2 = 1): a system of order 1 is factored.
  const double eps = 1e-3;
  Radau5Call plain(ImplicitCode::Radau, 2, rk_test::vanDerPol, {2.0, 0.0});
  plain.rdata = {eps};
  plain.rtol = plain.atol = {1e-8};
  plain.size();
  plain.run();
  ASSERT_EQ(plain.idid, 1);
  Radau5Call reduced(ImplicitCode::Radau, 2, rk_test::vanDerPol, {2.0, 0.0});
  reduced.rdata = {eps};
  reduced.rtol = reduced.atol = {1e-8};
  reduced.mljac = 1;
  reduced.size(1);
  reduced.iwork[8] = 1;
  reduced.run();
  ASSERT_EQ(reduced.idid, 1) << reduced.printed;
  EXPECT_LT(relativeError(reduced.y, plain.y, 1e-3), 1e-6);
}

// The coefficient records against their definition: T^-1 A^-1 T is block diagonal with gamma
// and the 2x2 blocks (alpha_k, -beta_k; beta_k, alpha_k), A the Radau IIA matrix of the
// nodes, a_ij = integral from 0 to c_i of the j-th Lagrange polynomial.
TEST(Radau, TransformationsDiagonaliseTheCoefficientMatrix) {
  const int smax = 7;
  coertv_(&smax);
  for (int s : {3, 5, 7}) {
    SCOPED_TRACE(s);
    double c[8], dd[7], gamma, alph[3], beta[3];
    coercv_(&s, c, dd, &gamma, alph, beta);
    std::vector<double> t(s * s), ti(s * s);
    const double* packed = s == 3 ? coe3_.t : s == 5 ? coe5_.t : coe7_.t;
    const double* inverse = s == 3 ? coe3_.tInverse : s == 5 ? coe5_.tInverse : coe7_.tInverse;
    for (int k = 0; k < (s - 1) * s; ++k) t[k] = packed[k];
    t[(s - 1) * s] = packed[(s - 1) * s];
    for (int j = 1; j < s; ++j) t[(s - 1) * s + j] = j % 2;
    for (int k = 0; k < s * s; ++k) ti[k] = inverse[k];
    // A by exact integration of the Lagrange basis (Gauss-Legendre with 8 points per node).
    const double gx[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                          0.9602898564975363};
    const double gw[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                          0.1012285362903763};
    std::vector<double> a(s * s);
    for (int i = 0; i < s; ++i)
      for (int j = 0; j < s; ++j) {
        double sum = 0.0;
        for (int q = 0; q < 8; ++q) {
          const double xi = (q < 4 ? -gx[q] : gx[q - 4]);
          const double w = gw[q % 4];
          const double u = c[i + 1] * (xi + 1.0) / 2.0;
          double l = 1.0;
          for (int m = 0; m < s; ++m)
            if (m != j) l *= (u - c[m + 1]) / (c[j + 1] - c[m + 1]);
          sum += w * l * c[i + 1] / 2.0;
        }
        a[i * s + j] = sum;
      }
    // Expected block diagonal matrix B; check A T B = T, i.e. T^-1 A^-1 T = B.
    std::vector<double> b(s * s, 0.0);
    b[0] = gamma;
    for (int k = 0; k < (s - 1) / 2; ++k) {
      const int r = 1 + 2 * k;
      b[r * s + r] = alph[k];
      b[r * s + r + 1] = -beta[k];
      b[(r + 1) * s + r] = beta[k];
      b[(r + 1) * s + r + 1] = alph[k];
    }
    double worst = 0.0, worstInverse = 0.0;
    for (int i = 0; i < s; ++i)
      for (int j = 0; j < s; ++j) {
        double atb = 0.0, tti = 0.0;
        for (int k = 0; k < s; ++k)
          for (int l = 0; l < s; ++l) atb += a[i * s + k] * t[k * s + l] * b[l * s + j];
        for (int k = 0; k < s; ++k) tti += t[i * s + k] * ti[k * s + j];
        worst = std::max(worst, std::fabs(atb - t[i * s + j]));
        worstInverse = std::max(worstInverse, std::fabs(tti - (i == j ? 1.0 : 0.0)));
      }
    EXPECT_LT(worst, 1e-11);
    EXPECT_LT(worstInverse, 1e-11);
    EXPECT_EQ(c[s], 1.0);
    EXPECT_NEAR(dd[s - 1], -1.0 / s, 1e-15);
  }
}

TEST(Radau, FailuresOfTheStepLoop) {
  double eps = 1e-6;
  Radau5Call limited(ImplicitCode::Radau, 2, rk_test::vanDerPol, {2.0, -0.66});
  limited.xend = 2.0;
  limited.rdata = {eps};
  limited.size();
  limited.iwork[1] = 3;
  limited.run();
  EXPECT_EQ(limited.idid, -2);
  char expected[200];
  std::snprintf(expected, sizeof expected,
                " EXIT OF RADAU AT X=%18.4E\n MORE THAN NMAX =           3 STEPS ARE NEEDED\n",
                limited.x);
  EXPECT_EQ(limited.printed, expected);
  EXPECT_EQ(limited.stages(), 3);

  Radau5Call tiny(ImplicitCode::Radau, 1, decay, {1.0});
  tiny.x = 1e12;
  tiny.xend = 1e12 + 1.0;
  tiny.size();
  tiny.run();
  EXPECT_EQ(tiny.idid, -3);
  EXPECT_EQ(tiny.printed.substr(0, 40), " EXIT OF RADAU AT X=        1.0000E+12\n ");

  // One stage with at most three Newton iterations has a Newton limit of 0: every attempt
  // halves the step until it is too small.
  Radau5Call noNewton(ImplicitCode::Radau, 1, decay, {1.0});
  noNewton.size();
  noNewton.iwork[10] = noNewton.iwork[11] = 1;
  noNewton.iwork[2] = 3;
  noNewton.run();
  EXPECT_EQ(noNewton.idid, -3);
  EXPECT_EQ(noNewton.accepted(), 0);
}

TEST(Radau, FirstStageNumberIsOneThereAreCoefficientsAndRoomFor) {
  struct Case {
    int smax, first, expected;
  };
  for (const Case& tc : {Case{7, 2, 3}, Case{7, 6, 7}, Case{3, 7, 3}, Case{1, 5, 1}}) {
    SCOPED_TRACE(tc.first);
    Radau5Call call(ImplicitCode::Radau, 1, decay, {1.0});
    call.largestStages = tc.smax;
    call.size();
    call.iwork[10] = tc.smax;  // s_min = s_max: the stage number stays
    call.iwork[11] = tc.smax;
    call.iwork[12] = tc.first;
    call.work.shrink_to_fit();
    call.run();
    ASSERT_EQ(call.idid, 1) << call.printed;
    EXPECT_EQ(call.stages(), tc.expected);
    EXPECT_NEAR(call.y[0], std::exp(-1.0), tc.smax == 1 ? 1e-4 : 1e-6);
  }
}

TEST(Radau, InputChecks) {
  struct Case {
    const char* name;
    std::function<void(Radau5Call&)> setup;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"Newton base above 50", [](Radau5Call& c) { c.iwork[2] = 51; },
       " CURIOUS INPUT IWORK(3)=          51\n"},
      {"negative Newton base", [](Radau5Call& c) { c.iwork[2] = -1; },
       " CURIOUS INPUT IWORK(3)=          -1\n"},
      {"negative first stage number", [](Radau5Call& c) { c.iwork[12] = -3; },
       " WRONG INPUT IWORK(13)=          -3\n"},
      {"negative NMAX", [](Radau5Call& c) { c.iwork[1] = -1; },
       " WRONG INPUT IWORK(2)=          -1\n"},
      {"index sizes", [](Radau5Call& c) { c.iwork[5] = 1; },
       " CURIOUS INPUT FOR IWORK(5,6,7)=           2           1           0\n"},
      {"rounding unit", [](Radau5Call& c) { c.work[0] = 2.0; },
       " COEFFICIENTS HAVE 20 DIGITS, UROUND=   2.0000000000000000E+00\n"
       " TOLERANCES ARE TOO SMALL\n"},
      {"scalar tolerance too small", [](Radau5Call& c) { c.rtol = {1e-16}; },
       " TOLERANCES ARE TOO SMALL\n"},
      {"vector tolerance too small",
       [](Radau5Call& c) {
         c.itol = 1;
         c.rtol = {1e-6, 1e-6};
         c.atol = {0.0, 1e-6};
       },
       " TOLERANCES(           1) ARE TOO SMALL\n"},
      {"safety factor", [](Radau5Call& c) { c.work[1] = 1e-4; },
       " CURIOUS INPUT FOR WORK(2)=   1.0000000000000000E-04\n"},
      {"step-ratio bounds", [](Radau5Call& c) { c.work[8] = 0.5; },
       " CURIOUS INPUT WORK(8,9)=   0.0000000000000000E+00   5.0000000000000000E-01\n"},
      {"mass band wider than the Jacobian band",
       [](Radau5Call& c) {
         c.imas = 1;
         c.mljac = 0;
         c.mlmas = 1;
       },
       "BANDWITH OF \"MAS\" NOT SMALLER THAN BANDWITH OF \"JAC\"\n"},
      // 20 + 2 (2 + 21 + 3) + 2 * 2 * 7 and 20 + 4 + 2 * 3.
      {"LWORK one short", [](Radau5Call& c) { c.work.resize(99); },
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=         100\n"},
      {"LIWORK one short", [](Radau5Call& c) { c.iwork.resize(29); },
       " INSUFF. STORAGE FOR IWORK, MIN. LIWORK=          30\n"},
      {"arrays shorter than the option slots",
       [](Radau5Call& c) {
         c.work.resize(3);
         c.iwork.resize(2);
       },
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=         100\n"
       " INSUFF. STORAGE FOR IWORK, MIN. LIWORK=          30\n"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Radau5Call call(ImplicitCode::Radau, 2, decay, {1.0, 2.0});
    call.size();
    tc.setup(call);
    const auto rtol = call.rtol;
    expectRefused(call, tc.expected);
    EXPECT_EQ(call.rtol, rtol);
  }
}

}  // namespace
