#include "kernel/integrators/published/rk/radau5.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kernel/integrators/published/rk/tests/radau_call.h"

namespace {

using namespace radau_test;

TEST(Radau5, VanDerPolWithNumericalAndAnalyticJacobian) {
  double eps = 1e-6;
  const auto ref = cvodeReference(jorvak_test::vanDerPol, jorvak_test::vanDerPolJacobian, &eps,
                                  {2.0, -0.66}, 2.0, 1e-12);
  for (int ijac : {0, 1}) {
    SCOPED_TRACE(ijac ? "analytic Jacobian" : "numerical Jacobian");
    observed = Observed();
    Radau5Call call(2, rk_test::vanDerPol, {2.0, -0.66});
    call.xend = 2.0;
    call.rdata = {eps};
    call.ijac = ijac;
    call.jac = rk_test::vanDerPolJacobian;
    call.iout = 1;
    call.size();
    call.run();
    ASSERT_EQ(call.idid, 1) << call.printed;
    EXPECT_EQ(call.printed, "");
    EXPECT_DOUBLE_EQ(call.x, 2.0);
    EXPECT_LT(scaledError(call.y, ref, 1e-6, {1e-6, 1e-6}), 5.0);
    // Tolerances handed back as given.
    EXPECT_NEAR(call.rtol[0], 1e-6, 1e-18);
    EXPECT_NEAR(call.atol[0], 1e-6, 1e-18);
    // Counters.
    EXPECT_EQ(observed.outputCalls, call.accepted() + 1);
    EXPECT_LE(call.accepted() + call.rejected(), call.steps());
    EXPECT_GE(call.solves(), call.steps());
    EXPECT_GE(call.decompositions(), call.jacobians());
    EXPECT_GE(call.evaluations(), 3 * call.solves() + call.accepted());
    EXPECT_LT(observed.maxDenseMismatch, 1e-8);
    EXPECT_GT(call.h, 0.0);
  }
}

// Options that change the course of the integration but not its accuracy.
TEST(Radau5, VanDerPolUnderStepAndNewtonOptions) {
  double eps = 1e-6;
  const auto ref = cvodeReference(jorvak_test::vanDerPol, jorvak_test::vanDerPolJacobian, &eps,
                                  {2.0, -0.66}, 2.0, 1e-12);
  struct Option {
    const char* name;
    int islot;  // 1-based IWORK slot, or 0
    int ivalue;
    int wslot;  // 1-based WORK slot, or 0
    double wvalue;
  };
  for (const Option& o : {Option{"classical step-size controller", 8, 2, 0, 0.0},
                          Option{"Newton started from zero", 4, 1, 0, 0.0},
                          Option{"at most four Newton iterations", 3, 4, 0, 0.0},
                          Option{"maximal step size 0.01", 0, 0, 7, 0.01},
                          Option{"safety factor 0.8", 0, 0, 2, 0.8},
                          Option{"step ratio band [0.9, 1.5]", 0, 0, 5, 0.9}}) {
    SCOPED_TRACE(o.name);
    Radau5Call call(2, rk_test::vanDerPol, {2.0, -0.66});
    call.xend = 2.0;
    call.rdata = {eps};
    call.size();
    if (o.islot) call.iwork[o.islot - 1] = o.ivalue;
    if (o.wslot) call.work[o.wslot - 1] = o.wvalue;
    call.run();
    ASSERT_EQ(call.idid, 1) << call.printed;
    EXPECT_LT(scaledError(call.y, ref, 1e-6, {1e-6, 1e-6}), 5.0);
    if (o.wslot == 7) {
      EXPECT_GE(call.accepted(), 200);  // no step longer than 0.01
    }
  }
}

// Banded finite differences and banded factorisation against the full ones.
TEST(Radau5, BandedJacobianAgreesWithFull) {
  const int n = 12;
  std::vector<double> y0(n, 0.0);
  Radau5Call full(n, heat, y0);
  full.rtol = full.atol = {1e-8};
  full.size();
  full.run();
  ASSERT_EQ(full.idid, 1);
  Radau5Call band(n, heat, y0);
  band.rtol = band.atol = {1e-8};
  band.mljac = 1;
  band.mujac = 1;
  band.size();
  band.run();
  ASSERT_EQ(band.idid, 1);
  EXPECT_LT(relativeError(band.y, full.y, 1e-6), 1e-9);
  EXPECT_EQ(band.mljac, 1);  // a banded Jacobian keeps its bandwidths
  EXPECT_EQ(full.mljac, n);
  EXPECT_EQ(full.mujac, n);
}

// Van der Pol written with the second-order structure y1' = y2 (m1 = m2 = 1): only the
// second row of the Jacobian is formed and a system of order 1 is factored.
void vanDerPolSecondRow(const int*, const double*, const double* y, double* fjac,
                        const int* ldjac, double* rdata, int*) {
  (void)ldjac;
  const double eps = rdata[0];
  fjac[0] = (-2.0 * y[0] * y[1] - 1.0) / eps;
  fjac[1] = (1.0 - y[0] * y[0]) / eps;
}

TEST(Radau5, SecondOrderStructureAgreesWithTheFullSystem) {
  const double eps = 1e-3;
  Radau5Call plain(2, rk_test::vanDerPol, {2.0, 0.0});
  plain.rdata = {eps};
  plain.rtol = plain.atol = {1e-8};
  plain.size();
  plain.run();
  ASSERT_EQ(plain.idid, 1);
  for (int ijac : {0, 1}) {
    SCOPED_TRACE(ijac);
    Radau5Call reduced(2, rk_test::vanDerPol, {2.0, 0.0});
    reduced.rdata = {eps};
    reduced.rtol = reduced.atol = {1e-8};
    reduced.ijac = ijac;
    reduced.jac = vanDerPolSecondRow;
    reduced.mljac = 1;
    reduced.size(1);
    reduced.iwork[8] = 1;
    reduced.run();
    ASSERT_EQ(reduced.idid, 1) << reduced.printed;
    EXPECT_LT(relativeError(reduced.y, plain.y, 1e-3), 1e-6);
  }
}

// A chain of four masses on springs, x_i' = v_i, m_i v_i' = k (x_(i-1) - 2 x_i + x_(i+1))
// - c v_i - x_i^3, written with and without the mass matrix and the second-order structure
// (m1 = m2 = 4): every storage of Jacobian and mass gives the same solution.
constexpr int chainMasses = 4;
const double chainMass[chainMasses] = {1.0, 2.0, 0.5, 1.5};
void chainForces(const double* y, double* force) {
  const double* x = y;
  const double* v = y + chainMasses;
  for (int i = 0; i < chainMasses; ++i) {
    const double left = i == 0 ? 0.0 : x[i - 1];
    const double right = i == chainMasses - 1 ? 0.0 : x[i + 1];
    force[i] = 400.0 * (left - 2.0 * x[i] + right) - 0.5 * v[i] - x[i] * x[i] * x[i];
  }
}
void chain(const int*, const double*, const double* y, double* f, double*, int*) {
  for (int i = 0; i < chainMasses; ++i) f[i] = y[chainMasses + i];
  chainForces(y, f + chainMasses);
  for (int i = 0; i < chainMasses; ++i) f[chainMasses + i] /= chainMass[i];
}
void chainUnscaled(const int*, const double*, const double* y, double* f, double*, int*) {
  for (int i = 0; i < chainMasses; ++i) f[i] = y[chainMasses + i];
  chainForces(y, f + chainMasses);
}
// Mass of the velocity rows (order 4): diagonal as a band of one row, or full.
void chainBandMass(const int*, double* fmas, const int*, double*, int*) {
  for (int i = 0; i < chainMasses; ++i) fmas[i] = chainMass[i];
}
void chainFullMass(const int* n, double* fmas, const int* ldmas, double*, int*) {
  for (int j = 0; j < *n; ++j)
    for (int i = 0; i < *n; ++i) fmas[i + j * *ldmas] = i == j ? chainMass[i] : 0.0;
}
// Mass of the whole system (order 8) as a band of one row.
void chainWholeBandMass(const int*, double* fmas, const int*, double*, int*) {
  for (int i = 0; i < chainMasses; ++i) {
    fmas[i] = 1.0;
    fmas[chainMasses + i] = chainMass[i];
  }
}

TEST(Radau5, EveryStorageOfJacobianAndMassGivesTheSameSolution) {
  const std::vector<double> y0 = {0.1, -0.2, 0.05, 0.3, 0.0, 1.0, 0.0, -1.0};
  Radau5Call reference(8, chain, y0);
  reference.rtol = reference.atol = {1e-10};
  reference.size();
  reference.run();
  ASSERT_EQ(reference.idid, 1);
  struct Case {
    const char* name;
    int m1;
    int mljac, mujac;
    JorvakRadau5Mass mas;
    int mlmas;
  };
  const std::vector<Case> cases = {
      {"second order, full Jacobian", 4, 4, 0, nullptr, 0},
      {"second order, banded Jacobian", 4, 1, 1, nullptr, 0},
      {"second order, full Jacobian, banded mass", 4, 4, 0, chainBandMass, 0},
      {"second order, banded Jacobian and mass", 4, 1, 1, chainBandMass, 0},
      {"second order, full Jacobian and mass", 4, 4, 0, chainFullMass, 4},
      {"full Jacobian, banded mass", 0, 8, 0, chainWholeBandMass, 0},
      {"banded Jacobian and mass", 0, 5, 4, chainWholeBandMass, 0},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Radau5Call call(8, tc.mas ? chainUnscaled : chain, y0);
    call.rtol = call.atol = {1e-10};
    call.mljac = tc.mljac;
    call.mujac = tc.mujac;
    if (tc.mas) {
      call.imas = 1;
      call.mas = tc.mas;
      call.mlmas = tc.mlmas;
    }
    call.size(tc.m1);
    call.iwork[8] = tc.m1;
    call.run();
    ASSERT_EQ(call.idid, 1) << call.printed;
    EXPECT_LT(relativeError(call.y, reference.y, 1e-2), 1e-7);
  }
}

// Index-2 DAE y1' = y2, 0 = y1 - sin x: the algebraic component follows cos x.
void indexTwo(const int*, const double* x, const double* y, double* f, double*, int*) {
  f[0] = y[1];
  f[1] = y[0] - std::sin(*x);
}
void indexTwoMass(const int*, double* fmas, const int*, double*, int*) {
  fmas[0] = 1.0;
  fmas[1] = 0.0;
}

TEST(Radau5, IndexTwoComponentIsScaledByTheStepSize) {
  Radau5Call call(2, indexTwo, {0.0, 1.0});
  call.xend = 1.0;
  call.imas = 1;
  call.mas = indexTwoMass;
  call.mlmas = 0;
  call.size();
  call.iwork[4] = 1;
  call.iwork[5] = 1;
  call.run();
  ASSERT_EQ(call.idid, 1) << call.printed;
  EXPECT_NEAR(call.y[0], std::sin(1.0), 1e-6);
  EXPECT_NEAR(call.y[1], std::cos(1.0), 1e-4);
}

TEST(Radau5, NegativeReuseThresholdForcesAJacobianPerStep) {
  double eps = 1e-3;
  Radau5Call call(2, rk_test::vanDerPol, {2.0, 0.0});
  call.rdata = {eps};
  call.size();
  call.work[2] = -1.0;
  call.run();
  ASSERT_EQ(call.idid, 1);
  EXPECT_GE(call.jacobians(), call.accepted());
  Radau5Call reuse(2, rk_test::vanDerPol, {2.0, 0.0});
  reuse.rdata = {eps};
  reuse.size();
  reuse.run();
  ASSERT_EQ(reuse.idid, 1);
  EXPECT_LT(reuse.jacobians(), call.jacobians());
}

// An error estimate that is not a number rejects the step instead of accepting it. The
// right-hand side below is not defined off the initial value at the initial point, which is
// where the refined estimate of a too large first step evaluates it.
void relaxationUndefinedAtStart(const int*, const double* x, const double* y, double* f,
                                double*, int*) {
  if (*x == 0.0 && y[0] != 1.0) {
    f[0] = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  f[0] = -50.0 * (y[0] - std::cos(*x));
}

void relaxationJacobian(const int*, const double*, const double*, double* fjac, const int*,
                        double*, int*) {
  fjac[0] = -50.0;
}

TEST(Radau5, ErrorEstimateThatIsNotANumberRejectsTheStep) {
  Radau5Call call(1, relaxationUndefinedAtStart, {1.0});
  call.ijac = 1;
  call.jac = relaxationJacobian;
  call.xend = 1.0;
  call.h = 0.5;  // far too large a first step
  call.rtol = call.atol = {1e-8};
  call.size();
  call.iout = 1;
  observed = Observed();
  double worst = 0.0;
  observed.onOutput = [&](int, double, double x, double* y, int*) {
    const double exact =
        std::exp(-50.0 * x) / 2501.0 + (2500.0 * std::cos(x) + 50.0 * std::sin(x)) / 2501.0;
    worst = std::max(worst, std::fabs(y[0] - exact));
  };
  call.run();
  ASSERT_EQ(call.idid, 1);
  EXPECT_LT(worst, 1e-6);
  EXPECT_GT(call.steps(), call.accepted());  // the first attempts were rejected
}

TEST(Radau5, OutputRoutineStopsAtTheFirstCall) {
  observed = Observed();
  observed.onOutput = [](int, double, double, double*, int* oflag) { *oflag = -1; };
  Radau5Call call(1, decay, {1.0});
  call.iout = 1;
  call.size();
  call.run();
  EXPECT_EQ(call.idid, 2);
  EXPECT_EQ(call.printed, "");
  EXPECT_EQ(call.x, 0.0);
  EXPECT_EQ(call.y[0], 1.0);
  EXPECT_NEAR(call.rtol[0], 1e-6, 1e-18);
}

// An output routine that changes y at a step's end and says so (oflag 2) has the code go on
// from the changed y, with its Jacobian taken anew there; one that leaves y keeps the code's
// course. Halving y' = -y's solution at the first step past 0.5 ends it at e^-1 / 2.
TEST(Radau5, OutputRoutineThatChangesTheSolutionHasTheCodeGoOnFromIt) {
  struct Case {
    const char* name;
    bool change;
    double end;
  };
  const Case cases[] = {{"kept", false, std::exp(-1.0)}, {"halved", true, std::exp(-1.0) / 2}};
  int keptJacobians = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    observed = Observed();
    bool changed = false;
    observed.onOutput = [&](int, double, double x, double* y, int* oflag) {
      if (!c.change || changed || x < 0.5) return;
      y[0] /= 2;
      observed.previousY[0] = y[0];  // the next step's polynomial starts here
      *oflag = 2;
      changed = true;
    };
    Radau5Call call(1, decay, {1.0});
    call.rtol = call.atol = {1e-8};
    call.iout = 1;
    call.size();
    call.run();
    ASSERT_EQ(call.idid, 1) << call.printed;
    EXPECT_EQ(changed, c.change);
    EXPECT_NEAR(call.y[0], c.end, 1e-7);
    EXPECT_LT(observed.maxDenseMismatch, 1e-8);
    if (c.change)
      EXPECT_GT(call.jacobians(), keptJacobians);
    else
      keptJacobians = call.jacobians();
  }
}

TEST(Radau5, BackwardIntegration) {
  Radau5Call call(1, decay, {1.0});
  call.x = 1.0;
  call.xend = 0.0;
  call.rtol = call.atol = {1e-9};
  call.size();
  call.run();
  ASSERT_EQ(call.idid, 1);
  EXPECT_NEAR(call.y[0], std::exp(1.0), 1e-7);
  EXPECT_LT(call.h, 0.0);
}

TEST(Radau5, FailuresOfTheStepLoop) {
  // Step limit.
  double eps = 1e-6;
  Radau5Call limited(2, rk_test::vanDerPol, {2.0, -0.66});
  limited.xend = 2.0;
  limited.rdata = {eps};
  limited.size();
  limited.iwork[1] = 3;
  limited.run();
  EXPECT_EQ(limited.idid, -2);
  char expected[200];
  std::snprintf(expected, sizeof expected,
                " EXIT OF RADAU5 AT X=%18.4E\n MORE THAN NMAX =           3 STEPS ARE NEEDED\n",
                limited.x);
  EXPECT_EQ(limited.printed, expected);
  EXPECT_NEAR(limited.rtol[0], 1e-6, 1e-18);  // restored after the core ran

  // Step size too small from the start.
  Radau5Call tiny(1, decay, {1.0});
  tiny.x = 1e12;
  tiny.xend = 1e12 + 1.0;
  tiny.size();
  tiny.run();
  EXPECT_EQ(tiny.idid, -3);
  EXPECT_EQ(tiny.printed,
            " EXIT OF RADAU5 AT X=        1.0000E+12\n STEP SIZE T0O SMALL, H=   "
            "9.9999999999999995E-07\n");

  // The Hessenberg option is refused by the linear algebra at every attempt.
  Radau5Call hess(3, rk_test::robertson, {1.0, 0.0, 0.0});
  hess.size();
  hess.iwork[0] = 1;
  hess.run();
  EXPECT_EQ(hess.idid, -4);
  const std::string refusal =
      " HESSENBERG-OPTION IS NOT PROVIDED WITH LAPACK\n"
      " USE THE VARIANT OF THESE ROUTINES THAT CARRIES ITS OWN LU DECOMPOSITION\n";
  std::string lines;
  for (int i = 0; i < 5; ++i) lines += refusal;
  lines += " EXIT OF RADAU5 AT X=        0.0000E+00\n MATRIX IS REPEATEDLY SINGULAR, IER=         -10\n";
  EXPECT_EQ(hess.printed, lines);
  EXPECT_EQ(hess.y, (std::vector<double>{1.0, 0.0, 0.0}));
}

// The dense output of the last accepted step stays valid after the call, also after a
// failure whose last attempt used the dense-output array as scratch.
TEST(Radau5, DenseOutputAfterTheReturn) {
  for (int nmax : {0, 7}) {
    SCOPED_TRACE(nmax);
    observed = Observed();
    double eps = 1e-6;
    Radau5Call call(2, rk_test::vanDerPol, {2.0, -0.66});
    call.xend = 2.0;
    call.rdata = {eps};
    call.iout = 1;
    call.size();
    call.iwork[1] = nmax;
    call.work[2] = -1.0;  // a Jacobian by differences (cont as scratch) after every step
    call.run();
    EXPECT_EQ(call.idid, nmax == 0 ? 1 : -2);
    int lrc = 8;
    for (int i = 1; i <= 2; ++i)
      EXPECT_NEAR(contr5_(&i, &call.x, call.work.data() + 20 + 8 * 2, &lrc), call.y[i - 1],
                  1e-12 * std::max(1.0, std::fabs(call.y[i - 1])));
  }
}

TEST(Radau5, InputChecks) {
  struct Case {
    const char* name;
    std::function<void(Radau5Call&)> setup;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"rounding unit", [](Radau5Call& c) { c.work[0] = 1e-20; },
       " COEFFICIENTS HAVE 20 DIGITS, UROUND=   9.9999999999999995E-21\n"},
      {"scalar tolerance too small", [](Radau5Call& c) { c.rtol = {1e-16}; },
       " TOLERANCES ARE TOO SMALL\n"},
      {"relative tolerance at ten rounding units", [](Radau5Call& c) { c.rtol = {1e-15}; },
       " TOLERANCES ARE TOO SMALL\n"},
      {"negative relative tolerance", [](Radau5Call& c) { c.rtol = {-1e-6}; },
       " TOLERANCES ARE TOO SMALL\n"},
      {"negative absolute tolerance", [](Radau5Call& c) { c.atol = {-1e-6}; },
       " TOLERANCES ARE TOO SMALL\n"},
      {"vector tolerance too small",
       [](Radau5Call& c) {
         c.itol = 1;
         c.rtol = {1e-6, 1e-6};
         c.atol = {1e-6, 0.0};
       },
       " TOLERANCES(           2) ARE TOO SMALL\n"},
      {"negative NMAX", [](Radau5Call& c) { c.iwork[1] = -1; },
       " WRONG INPUT IWORK(2)=          -1\n"},
      {"negative Newton iterations", [](Radau5Call& c) { c.iwork[2] = -3; },
       " CURIOUS INPUT IWORK(3)=          -3\n"},
      {"index sizes", [](Radau5Call& c) { c.iwork[4] = 1; },
       " CURIOUS INPUT FOR IWORK(5,6,7)=           1           0           0\n"},
      {"second-order structure", [](Radau5Call& c) { c.iwork[8] = 3; },
       " CURIOUS INPUT FOR IWORK(9,10)=           3           3\n"},
      {"safety factor", [](Radau5Call& c) { c.work[1] = 1.5; },
       " CURIOUS INPUT FOR WORK(2)=   1.5000000000000000E+00\n"},
      {"Jacobian reuse threshold", [](Radau5Call& c) { c.work[2] = 1.0; },
       " CURIOUS INPUT FOR WORK(3)=   1.0000000000000000E+00\n"},
      {"Newton stopping criterion", [](Radau5Call& c) { c.work[3] = 1e-15; },
       " CURIOUS INPUT FOR WORK(4)=   1.0000000000000001E-15\n"},
      {"step-ratio band", [](Radau5Call& c) { c.work[4] = 1.1; },
       " CURIOUS INPUT FOR WORK(5,6)=   1.1000000000000001E+00   1.2000000000000000E+00\n"},
      {"step-ratio bounds", [](Radau5Call& c) { c.work[7] = 2.0; },
       " CURIOUS INPUT WORK(8,9)=   2.0000000000000000E+00   0.0000000000000000E+00\n"},
      {"mass band wider than the Jacobian band",
       [](Radau5Call& c) {
         c.imas = 1;
         c.mljac = 0;
         c.mlmas = 1;
         c.mumas = 1;
       },
       "BANDWITH OF \"MAS\" NOT SMALLER THAN BANDWITH OF \"JAC\"\n"},
      {"LWORK one short", [](Radau5Call& c) { c.work.resize(20 + 2 * 14 + 3 * 2 * 2 - 1); },
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=          60\n"},
      {"LIWORK one short", [](Radau5Call& c) { c.iwork.resize(25); },
       " INSUFF. STORAGE FOR IWORK, MIN. LIWORK=          26\n"},
      {"arrays shorter than the option slots",
       [](Radau5Call& c) {
         c.work.resize(4);
         c.iwork.resize(1);
       },
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=          60\n"
       " INSUFF. STORAGE FOR IWORK, MIN. LIWORK=          26\n"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Radau5Call call(2, decay, {1.0, 2.0});
    call.size();
    tc.setup(call);
    expectRefused(call, tc.expected);
  }
}

TEST(Radau5, RefusedCallLeavesTheTolerancesTransformed) {
  Radau5Call call(1, decay, {1.0});
  call.rtol = {1e-6};
  call.atol = {1e-8};
  call.size();
  call.iwork[1] = -1;
  call.run();
  EXPECT_EQ(call.idid, -1);
  EXPECT_NEAR(call.rtol[0], 1e-5, 1e-17);
  EXPECT_NEAR(call.atol[0], 1e-7, 1e-19);
}

}  // namespace
