#include "kernel/integrators/published/rk/seulex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kernel/integrators/published/rk/tests/radau_call.h"

namespace {

using namespace radau_test;

// Van der Pol eps = 1e-6 from (2, -0.66) to 2 at 1e-6: y(2) = (1.70617, -0.89281).
TEST(Seulex, VanDerPolWithEverySequenceAndJacobian) {
  const auto ref = vanDerPolReference();
  struct Case {
    const char* name;
    int sequence, ijac, ifcn, lambda;
  };
  for (const Case& tc : {Case{"sequence 2, numerical Jacobian", 0, 0, 0, 0},
                         Case{"sequence 1, analytic Jacobian", 1, 1, 0, 0},
                         Case{"sequence 3, not autonomous", 3, 0, 1, 0},
                         Case{"sequence 4, shifted dense", 4, 1, 0, 1}}) {
    SCOPED_TRACE(tc.name);
    observed = Observed();
    Radau5Call call = vanDerPolCall(ImplicitCode::Seulex);
    call.ijac = tc.ijac;
    call.ifcn = tc.ifcn;
    call.size();
    call.iwork[3] = tc.sequence;
    call.iwork[4] = tc.lambda;
    call.run();
    // The dense output at the step ends is y up to the rounding of (x - x_prev)/h = 1.
    expectVanDerPolSolved(call, ref, 50.0, 1e-9);
  }
}

// The dense output between the step ends against the solution of a problem with a closed form.
TEST(Seulex, DenseOutputInsideTheSteps) {
  Radau5Call call(ImplicitCode::Seulex, 2, decay, {1.0, 2.0});
  call.rtol = call.atol = {1e-9};
  call.iout = 2;
  double worst = 0.0;
  call.seulexOutput = [](int* nr, double* xold, double* x, double*, double* dout, int* ldout,
                         int* clist, int* ndc1, int*, double*, int*, int*) {
    if (*nr == 1) return;
    for (int k = 1; k < 4; ++k) {
      const double t = *xold + (*x - *xold) * k / 4.0;
      for (int i = 1; i <= 2; ++i) {
        const double v = contsx_(&i, &t, dout, ldout, clist, ndc1);
        observed.maxDenseMismatch =
            std::max(observed.maxDenseMismatch, std::fabs(v - i * std::exp(-t)));
      }
    }
  };
  observed = Observed();
  call.size();
  call.run();
  ASSERT_EQ(call.idid, 1);
  worst = observed.maxDenseMismatch;
  EXPECT_LT(worst, 1e-7);
  EXPECT_GT(worst, 0.0);
}

// The oscillator x'' = -x over ten periods' worth of long steps: the dense output inside the
// steps, left to itself, strays 30 (1e-8) to 600 (1e-10) times beyond the ends' error near
// each step's start; held to the tolerance (IWORK(7) = 1) it is as accurate as the ends, with
// a mass matrix as without (with diag(1, 1, 0) and the algebraic row 0 = x - a, in both
// storages; before, its interpolation was left unchecked there).
void oscillator(const int*, const double*, const double* y, double* f, double*, int*) {
  f[0] = y[1];
  f[1] = -y[0];
}
void oscillatorWithAlgebraicRow(const int*, const double* x, const double* y, double* f, double* r,
                                int* i) {
  oscillator(nullptr, x, y, f, r, i);
  f[2] = y[0] - y[2];
}

TEST(Seulex, DenseOutputHeldToTheTolerance) {
  struct Form {
    const char* name;
    int n;
    JorvakRkRhs f;
    JorvakRadau5Mass mass;  // nullptr: the identity
    int mlmas;              // the mass matrix's lower bandwidth (n: full)
  };
  for (const Form& form : {Form{"without a mass matrix", 2, oscillator, nullptr, 0},
                           Form{"diagonal mass as a band", 3, oscillatorWithAlgebraicRow, robertsonMass, 0},
                           Form{"full mass", 3, oscillatorWithAlgebraicRow, robertsonFullMass, 3}}) {
    for (double tol : {1e-6, 1e-8, 1e-10}) {
      char at[32];
      std::snprintf(at, sizeof at, " at %g", tol);
      SCOPED_TRACE(std::string(form.name) + at);
      const double start[] = {1.0, 0.0, 1.0};  // x, x' and a
      Radau5Call call(ImplicitCode::Seulex, form.n, form.f, std::vector<double>(start, start + form.n));
      if (form.mass) {
        call.mas = form.mass;
        call.imas = 1;
        call.mlmas = call.mumas = form.mlmas;
      }
      call.rtol = call.atol = {tol};
      call.xend = 10.0;
      call.iout = 2;
      observed = Observed();
      call.seulexOutput = [](int* nr, double* xold, double* x, double*, double* dout, int* ldout,
                             int* clist, int* ndc1, int* n, double*, int*, int*) {
        if (*nr == 1) return;
        for (int k = 1; k < 16; ++k) {
          const double t = *xold + (*x - *xold) * k / 16.0;
          const double exact[] = {std::cos(t), -std::sin(t), std::cos(t)};
          for (int i = 1; i <= *n; ++i)
            observed.maxDenseMismatch =
                std::max(observed.maxDenseMismatch,
                         std::fabs(contsx_(&i, &t, dout, ldout, clist, ndc1) - exact[i - 1]));
        }
      };
      call.size();
      call.iwork[6] = 1;
      call.run();
      ASSERT_EQ(call.idid, 1);
      EXPECT_LT(observed.maxDenseMismatch, 10 * tol);
    }
  }
}

// A ball dropped from 0.1 m onto a regularized plane (stiffness 1e5 N/m, damping 600 N s/m while
// it approaches, m = 1 kg): the force sets in by the damping's share at once where the gap
// closes. Where that falls into a step's second half, in which no line of a low order
// evaluates f, the step took the ball into the plane at its free fall's speed and the spring
// energy of that depth was gained (0.022 J of 0.98). With the dense output held to the
// tolerance, the slope at the step's end sends such a step back: the law only dissipates.
void ballOnARegularizedPlane(const int*, const double*, const double* y, double* f, double*, int*) {
  const double gap = y[0], speed = y[1];
  const double force = gap > 0 ? 0.0 : -1e5 * gap - (speed < 0 ? 600.0 * speed : 0.0);
  f[0] = speed;
  f[1] = -9.81 + force;
}

TEST(Seulex, DenseControlSeesAForceThatSetsInLateInAStep) {
  for (double tol : {1e-6, 1e-8}) {
    SCOPED_TRACE("at " + std::to_string(tol));
    // The lowest energy so far (none yet) and the most any row rose above it.
    static double lowest, gained;
    lowest = std::nan("");
    gained = 0.0;
    Radau5Call call(ImplicitCode::Seulex, 2, ballOnARegularizedPlane, {0.1, 0.0});
    call.rtol = call.atol = {tol};
    call.xend = 0.5;
    call.iout = 2;
    call.seulexOutput = [](int* nr, double* xold, double* x, double*, double* dout, int* ldout, int* clist,
                           int* ndc1, int*, double*, int*, int*) {
      if (*nr == 1) return;
      for (int k = 1; k <= 16; ++k) {
        const double t = *xold + (*x - *xold) * k / 16.0;
        int gap = 1, speed = 2;
        const double g = contsx_(&gap, &t, dout, ldout, clist, ndc1), v = contsx_(&speed, &t, dout, ldout, clist, ndc1);
        const double energy = 9.81 * g + v * v / 2 + (g < 0 ? 1e5 / 2 * g * g : 0.0);
        if (std::isnan(lowest)) lowest = energy;
        gained = std::max(gained, energy - lowest);
        lowest = std::min(lowest, energy);
      }
    };
    call.size();
    call.iwork[6] = 1;
    call.run();
    ASSERT_EQ(call.idid, 1);
    EXPECT_LT(gained, 100 * tol);
  }
}

// A component without dense output: the message and not a number, never another component's
// value; an empty list (IWORK(6) = 0 with IOUT = 2) keeps one slot that names no component.
TEST(Seulex, ComponentWithoutDenseOutputIsNotANumber) {
  for (int ndc : {0, 1}) {
    SCOPED_TRACE(ndc);
    static std::vector<double> values;
    values.clear();
    Radau5Call call(ImplicitCode::Seulex, 2, decay, {1.0, 2.0});
    call.iout = 2;
    call.denseComponents = ndc;
    call.seulexOutput = [](int* nr, double*, double* x, double*, double* dout, int* ldout,
                           int* clist, int* ndc1, int*, double*, int*, int*) {
      if (*nr != 2) return;
      for (int i = 1; i <= 2; ++i) values.push_back(contsx_(&i, x, dout, ldout, clist, ndc1));
    };
    call.size();
    call.work.shrink_to_fit();
    call.iwork.shrink_to_fit();
    call.run();
    ASSERT_EQ(call.idid, 1);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_TRUE(std::isnan(values[1]));
    EXPECT_EQ(std::isnan(values[0]), ndc == 0);
    EXPECT_NE(call.printed.find(" NO DENSE OUTPUT AVAILABLE FOR COMP."), std::string::npos);
  }
}

// Step limit and a stop by the output routine end with IDID -1 and the exit line.
TEST(Seulex, FailuresOfTheStepLoop) {
  double eps = 1e-6;
  Radau5Call limited(ImplicitCode::Seulex, 2, rk_test::vanDerPol, {2.0, -0.66});
  limited.xend = 2.0;
  limited.rdata = {eps};
  limited.size();
  limited.iwork[1] = 3;
  limited.run();
  EXPECT_EQ(limited.idid, -1);
  ASSERT_EQ(limited.printed.size(), 21u + 14 + 5 + 14 + 1);
  EXPECT_EQ(limited.printed.substr(0, 21), " EXIT OF SEULEX AT X=");
  EXPECT_EQ(limited.printed.substr(35, 5), "   H=");

  observed = Observed();
  observed.onOutput = [](int nr, double, double, double*, int* oflag) {
    if (nr == 2) *oflag = -1;
  };
  Radau5Call stopped(ImplicitCode::Seulex, 1, decay, {1.0});
  stopped.iout = 2;
  stopped.size();
  stopped.run();
  observed = Observed();
  EXPECT_EQ(stopped.idid, -1);
  char expected[80];
  std::snprintf(expected, sizeof expected, " EXIT OF SEULEX AT X=");
  EXPECT_EQ(stopped.printed.substr(0, 21), expected);
  EXPECT_GT(stopped.x, 0.0);
  EXPECT_LT(stopped.x, 1.0);

  // The exit line's numbers: fraction with 7 digits and exponent letter D (a stop at the
  // first output call, at the initial point).
  observed.onOutput = [](int, double, double, double*, int* oflag) { *oflag = -1; };
  Radau5Call one(ImplicitCode::Seulex, 1, decay, {1.0});
  one.x = 1.234567;
  one.xend = 3.0;
  one.h = 0.25;
  one.iout = 1;
  one.size();
  one.run();
  observed = Observed();
  EXPECT_EQ(one.idid, -1);
  EXPECT_EQ(one.printed, " EXIT OF SEULEX AT X= 0.1234567D+01   H= 0.2500000D+00\n");
}

// The Hessenberg option: with m1 = 0 every factorisation is refused and the step limit ends
// the call; with m1 > 0 there is no layout for it, and the call is refused as input.
TEST(Seulex, HessenbergOption) {
  Radau5Call plain(ImplicitCode::Seulex, 3, rk_test::robertson, {1.0, 0.0, 0.0});
  plain.size();
  plain.iwork[0] = 1;
  plain.iwork[1] = 4;
  plain.run();
  EXPECT_EQ(plain.idid, -1);
  EXPECT_NE(plain.printed.find(" HESSENBERG-OPTION IS NOT PROVIDED WITH LAPACK"),
            std::string::npos);
  EXPECT_NE(plain.printed.find(" EXIT OF SEULEX AT X="), std::string::npos);

  Radau5Call reduced(ImplicitCode::Seulex, 3, rk_test::robertson, {1.0, 0.0, 0.0});
  reduced.size(1);
  reduced.iwork[0] = 1;
  reduced.iwork[8] = 1;
  expectRefused(reduced, " CURIOUS INPUT FOR IWORK(1,9)=           1           1\n");
}

TEST(Seulex, StepSizeOnReturn) {
  // On success H is the proposal made before the last step was cut to the end point.
  Radau5Call call(ImplicitCode::Seulex, 1, decay, {1.0});
  call.rtol = call.atol = {1e-8};
  call.size();
  call.run();
  ASSERT_EQ(call.idid, 1);
  EXPECT_NEAR(call.y[0], std::exp(-1.0), 1e-7);
  EXPECT_GT(call.h, 0.0);
  // An interval that is negligible at entry: nothing is done, H stays the initial step.
  Radau5Call none(ImplicitCode::Seulex, 1, decay, {1.0});
  none.x = 1.0;
  none.xend = 1.0;
  none.h = 0.25;
  none.size();
  none.run();
  EXPECT_EQ(none.idid, 1);
  EXPECT_EQ(none.y[0], 1.0);
  EXPECT_EQ(none.steps(), 0);
  // Backward.
  Radau5Call back(ImplicitCode::Seulex, 1, decay, {1.0});
  back.x = 1.0;
  back.xend = 0.0;
  back.rtol = back.atol = {1e-9};
  back.size();
  back.run();
  ASSERT_EQ(back.idid, 1);
  EXPECT_NEAR(back.y[0], std::exp(1.0), 1e-7);
  EXPECT_LT(back.h, 0.0);
}

TEST(Seulex, InputChecks) {
  struct Case {
    const char* name;
    std::function<void(Radau5Call&)> setup;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"negative NMAX", [](Radau5Call& c) { c.iwork[1] = -1; },
       " WRONG INPUT IWORK(2)=          -1\n"},
      {"two columns", [](Radau5Call& c) { c.iwork[2] = 2; },
       " CURIOUS INPUT IWORK(3)=           2\n"},
      {"sequence", [](Radau5Call& c) { c.iwork[3] = 5; }, " CURIOUS INPUT IWORK(4)=           5\n"},
      {"dense shift", [](Radau5Call& c) { c.iwork[4] = 2; },
       " CURIOUS INPUT IWORK(5)=           2\n"},
      {"dense output's control", [](Radau5Call& c) { c.iwork[6] = 2; },
       " CURIOUS INPUT IWORK(7)=           2\n"},
      {"dense components", [](Radau5Call& c) { c.iwork[5] = 3; },
       " CURIOUS INPUT IWORK(6)=           3\n"
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=         392\n"
       " INSUFF. STORAGE FOR IWORK, MIN. LIWORK=          39\n"},
      {"second-order structure",
       [](Radau5Call& c) {
         c.iwork[9] = 3;
         c.iwork[8] = 1;
       },
       " CURIOUS INPUT FOR IWORK(9,10)=           1           3\n"},
      {"rounding unit", [](Radau5Call& c) { c.work[0] = 1.0; },
       "  UROUND=   1.0000000000000000E+00\n TOLERANCES ARE TOO SMALL\n"},
      {"vector tolerances",
       [](Radau5Call& c) {
         c.itol = 1;
         c.rtol = {1e-6, 1e-20};
         c.atol = {1e-6, 1e-6};
       },
       " TOLERANCES(           2) ARE TOO SMALL\n"},
      {"banded mass wider than the Jacobian",
       [](Radau5Call& c) {
         c.imas = 1;
         c.mljac = 0;
         c.mlmas = 1;
       },
       "BANDWITH OF \"MAS\" NOT LARGER THAN BANDWITH OF \"JAC\"\n"},
      {"dense component out of range",
       [](Radau5Call& c) {
         c.iout = 2;
         c.iwork[5] = 1;
         c.iwork[20] = 3;
       },
       " CURIOUS INPUT IWORK(21)=           3\n"
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=         208\n"
       " INSUFF. STORAGE FOR IWORK, MIN. LIWORK=          37\n"},
      // 20 + 16 + 36 + 4 + 4 + 24 + 12 = 116 and 4 + 12 + 20 = 36.
      {"LWORK one short", [](Radau5Call& c) { c.work.resize(115); },
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=         116\n"},
      {"LIWORK one short", [](Radau5Call& c) { c.iwork.resize(35); },
       " INSUFF. STORAGE FOR IWORK, MIN. LIWORK=          36\n"},
      {"dense output of no component still needs its slot",
       [](Radau5Call& c) {
         c.iout = 2;
         c.work.resize(116 + 14 + 78 - 1);
       },
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=         208\n"
       " INSUFF. STORAGE FOR IWORK, MIN. LIWORK=          37\n"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Radau5Call call(ImplicitCode::Seulex, 2, decay, {1.0, 2.0});
    call.size();
    tc.setup(call);
    expectRefused(call, tc.expected);
  }
}

}  // namespace
