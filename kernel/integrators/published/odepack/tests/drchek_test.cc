// Root location on a history array set up by hand: one step from t = 0 to t = 1 of the
// straight line y(t) = 1 - t (order 1, column 2 = h*y'), so that every root is known.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/odepack_internal.h"

namespace {

constexpr int kNg = 2;
using RootFn = double (*)(double y);

RootFn g_fns[kNg];
int g_calls = 0;

void roots(int*, double*, double* y, int* ng, double* gout) {
  ++g_calls;
  for (int k = 0; k < *ng; ++k) gout[k] = g_fns[k](y[0]);
}

struct LineStep {
  int neq = 1;
  int nyh = 1;
  std::vector<double> yh{0.0, -1.0};  // y(1) = 0, h*y' = -1
  double g0[kNg] = {}, g1[kNg] = {}, gx[kNg] = {};
  int jroot[kNg] = {7, 7};
  double y = 0.0;
  int irt = 99;

  LineStep(RootFn a, RootFn b, int ng) {
    g_fns[0] = a;
    g_fns[1] = b;
    g_calls = 0;
    Dls001Record& r = dls001_;
    r.neqn = 1;
    r.nord = 1;
    r.tcur = 1.0;
    r.h = 1.0;
    r.hu = 1.0;
    r.uround = dumach_();
    Dlsr01Record& s = dlsr01_;
    s.ngused = ng;
    s.itasksave = 2;
    s.toutsave = 10.0;
    s.rootfound = 0;
    s.tprevret = 0.0;
    s.tleft = 0.0;
    s.ngeval = 0;
    y = 1.0;
    roots(&neq, &s.tleft, &y, &ng, g0);  // g at the left end t = 0
  }

  void check(int job) {
    jorvak_drchek_(&job, roots, &neq, &y, yh.data(), &nyh, g0, g1, gx, jroot, &irt);
  }
};

double half(double y) { return y - 0.5; }             // root at t = 0.5
double third(double y) { return 0.3 - y; }            // root at t = 0.7, other direction
double curved(double y) { return std::exp(y) - 1.5; } // root at t = 1 - ln 1.5
double line(double y) { return y; }                   // zero exactly at the step end
double never(double y) { return y + 2.0; }
double zero(double) { return 0.0; }

const double kHr = 100.0 * 2.220446049250313e-16 * 2.0;

TEST(RootLocation, ReportsTheFirstCrossingOfTheStepWithItsIndicatorOnly) {
  struct Case {
    const char* name;
    RootFn a, b;
    double root;
    int ja, jb;
  };
  const Case cases[] = {
      {"one crossing", curved, never, 1.0 - std::log(1.5), 1, 0},
      {"first of two", third, half, 0.5, 0, 1},
      {"zero at the step end", never, line, 1.0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineStep s(c.a, c.b, kNg);
    s.check(3);
    EXPECT_EQ(s.irt, 1);
    EXPECT_NEAR(dlsr01_.tleft, c.root, kHr);
    EXPECT_NEAR(s.y, 1.0 - dlsr01_.tleft, 1e-15);
    EXPECT_EQ(s.jroot[0], c.ja);
    EXPECT_EQ(s.jroot[1], c.jb);
    // One evaluation at the right end, one per trial point, and the starting one.
    EXPECT_EQ(dlsr01_.ngeval, g_calls - 1);
    EXPECT_GE(dlsr01_.ngeval, 1);
  }
}

TEST(RootLocation, NoRootMovesTheLeftEndToTheStepEnd) {
  LineStep s(never, never, kNg);
  s.check(3);
  EXPECT_EQ(s.irt, 0);
  EXPECT_EQ(dlsr01_.tleft, 1.0);
  EXPECT_EQ(s.g0[0], 2.0);
  EXPECT_EQ(dlsr01_.ngeval, 1);
}

TEST(RootLocation, SearchesOnlyUpToToutWhenTheStepPassedIt) {
  LineStep s(half, never, kNg);
  dlsr01_.itasksave = 1;
  dlsr01_.toutsave = 0.4;  // the crossing at 0.5 lies beyond TOUT
  s.check(3);
  EXPECT_EQ(s.irt, 0);
  EXPECT_DOUBLE_EQ(dlsr01_.tleft, 0.4);
  dlsr01_.toutsave = 0.8;
  s.check(3);
  EXPECT_EQ(s.irt, 1);
  EXPECT_NEAR(dlsr01_.tleft, 0.5, kHr);
}

TEST(RootLocation, StartAcceptsAZeroThatDoesNotPersist) {
  struct Case {
    const char* name;
    RootFn a;
    int irt;
  };
  // At the start y = 1, column 2 = -1: the check looks 0.1 step further on.
  const Case cases[] = {{"no zero", half, 0}, {"zero only at t0", [](double y) { return y - 1.0; }, 0},
                        {"zero that persists", zero, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineStep s(c.a, never, 1);
    s.yh = {1.0, -1.0};
    dls001_.tcur = 0.0;
    s.y = 1.0;
    s.check(1);
    EXPECT_EQ(s.irt, c.irt);
    EXPECT_EQ(dlsr01_.ngeval, c.irt == 0 && c.a == half ? 1 : 2);
  }
}

TEST(RootLocation, AfterARootTheNextCallLooksJustBeyondIt) {
  // A function that stays zero is reported again a root tolerance further on.
  LineStep s(zero, never, 1);
  dlsr01_.rootfound = 1;
  dlsr01_.tleft = 0.5;
  dlsr01_.tprevret = 0.5;
  s.check(2);
  EXPECT_EQ(s.irt, 1);
  EXPECT_EQ(s.jroot[0], 1);
  EXPECT_NEAR(dlsr01_.tleft, 0.5 + kHr, 1e-17);
  EXPECT_NEAR(s.y, 0.5 - kHr, 1e-15);

  // One that leaves zero is searched on from there up to the step end.
  LineStep t(half, never, 1);
  dlsr01_.rootfound = 1;
  dlsr01_.tleft = 0.5;
  dlsr01_.tprevret = 0.5;
  t.check(2);
  EXPECT_EQ(t.irt, 0);
  EXPECT_EQ(dlsr01_.tleft, 1.0);
}

TEST(RootLocation, IllinoisSearchEndsWithinTheTolerance) {
  // Strongly curved: plain secant steps would creep from one side.
  struct Steep {
    static double g(double y) { return std::pow(1.0 - y, 9.0) - 1e-3; }
  };
  LineStep s(Steep::g, never, 1);
  s.check(3);
  EXPECT_EQ(s.irt, 1);
  EXPECT_NEAR(dlsr01_.tleft, std::pow(1e-3, 1.0 / 9.0), kHr);
  EXPECT_LT(dlsr01_.ngeval, 60);
}

}  // namespace
