// PHEM56 on the planar pendulum in Cartesian coordinates (mass 1, length 1, from 30
// degrees at rest), with the dense and the sparse linear algebra, against SciPy's angle
// equation; its input checks and failure exits.
#include "kernel/integrators/published/rk/phem56.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/integrators/published/rk/ma28.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/python_reference.h"

namespace {

constexpr double kGravity = 9.81;
const double kTheta0 = M_PI / 6.0;

// How the test problem answers: the linear algebra it describes, whether it delivers
// the acceleration constraint itself, and an optional fault.
struct Pendulum {
  int mode = 0;
  bool deliverGpp = true;
  bool singular = false;  // GP = 0: the augmented matrix is singular
  double startRadius = 1.0;  // off the constraint when not 1
};
Pendulum problem;

// P = (x, y), V = (vx, vy); G = (x^2 + y^2 - 1)/2, GP = (x, y), GT = 0; AM = I, F = (0, -g).
void fprob(int* ifcn, int*, int*, int*, int*, int*, int*, int* lda, int*, int*, int*, int*,
           int* indgr, int* indgc, int*, int*, double*, double* p, double* v, double*, double*,
           double* g, double* gp, double* f, double* gpp, double* gt, double*, double* qdot,
           double*, double* am) {
  const bool sparse = problem.mode >= 4;
  auto setAm = [&] {
    // Dense: AM in the upper-left block of an NVL-row array; sparse: one 2x2 block.
    am[0] = 1.0;
    am[1] = 0.0;
    am[*lda] = 0.0;
    am[*lda + 1] = 1.0;
  };
  auto setGp = [&] {
    const double s = problem.singular ? 0.0 : 1.0;
    gp[0] = s * p[0];
    gp[1] = s * p[1];
    if (sparse) {
      indgr[0] = indgr[1] = 1;
      indgc[0] = 1;
      indgc[1] = 2;
    }
  };
  auto setF = [&] {
    f[0] = 0.0;
    f[1] = -kGravity;
  };
  auto setGpp = [&] {
    if (!problem.deliverGpp) {
      *ifcn = 0;
      return;
    }
    gpp[0] = -(v[0] * v[0] + v[1] * v[1]);
  };
  switch (*ifcn) {
    case 0: break;
    case 1: setF(); setAm(); qdot[0] = v[0]; qdot[1] = v[1]; setGp(); break;
    case 2: qdot[0] = v[0]; qdot[1] = v[1]; break;
    case 3: gt[0] = 0.0; break;
    case 4: g[0] = 0.5 * (p[0] * p[0] + p[1] * p[1] - 1.0); break;
    case 5: setF(); setGpp(); break;
    case 6: setGp(); gt[0] = 0.0; break;
    case 7: setF(); setAm(); setGpp(); break;
    case 9: setAm(); break;
    case 10: gt[0] = 0.0; setGp(); setAm(); qdot[0] = v[0]; qdot[1] = v[1]; break;
    case 11: gt[0] = 0.0; setAm(); setGp(); break;
    default: break;
  }
}

struct Sample {
  double t, theta, drift;
};
std::vector<Sample> samples;
bool sampling = true;
double firstStep = -1.0;  // DOWK(2) of the call before the first step
double lastStepStart = -1.0;

// Samples the step ends and, through the dense output, the middles of the steps.
void solout(int* nr, int* nq, int* nv, int* nu, int*, int* lrdo, double* p, double*, double*,
            double*, double*, double* dowk, int*) {
  if (*nr == 1) firstStep = dowk[1];
  if (*nr < 2 || !sampling) return;
  lastStepStart = dowk[0];
  const double t1 = dowk[0] + dowk[1];
  samples.push_back({t1, std::atan2(p[0], -p[1]), std::fabs(std::hypot(p[0], p[1]) - 1.0)});
  const double tm = dowk[0] + 0.5 * dowk[1];
  int first = 1;
  double x[2];
  for (int i = 1; i <= 2; ++i) x[i - 1] = pol4_(&i, &first, nq, nv, nu, lrdo, &tm, dowk);
  samples.push_back({tm, std::atan2(x[0], -x[1]), std::fabs(std::hypot(x[0], x[1]) - 1.0)});
}

struct CallResult {
  int idid;
  double t, h;  // time and step size on return
  std::vector<int> iwk;
  std::string output;
  long allocations;  // inside the call of the code
};

// One call from 0 to tend with the given linear algebra and options; prints captured.
CallResult integrate(int mode, double tol, double tend, std::vector<int> iwkOptions = {},
              int lwkCut = 0, int liwkCut = 0) {
  problem.mode = mode;
  int nq = 2, nv = 2, nu = 0, nl = 1;
  double t = 0.0, h = 0.0, u = 0.0;
  const double r = problem.startRadius;
  double p[2] = {r * std::sin(kTheta0), -r * std::cos(kTheta0)}, v[2] = {0.0, 0.0}, a[2], lam[1];
  const double rtol = tol, atol = tol;
  int itol = 0, iout = 2, idid = 0;
  int lwk = 400 - lwkCut, liwk = 200 - liwkCut;
  std::vector<double> wk(lwk, 0.0);
  std::vector<int> iwk(liwk, 0);
  iwk[13] = mode;
  if (mode >= 4) {
    iwk[0] = 2;   // LDG
    iwk[20] = 2;  // NMRC
    iwk[21] = 1;  // NBLK
  }
  for (std::size_t k = 0; k + 1 < iwkOptions.size(); k += 2) iwk[iwkOptions[k] - 1] = iwkOptions[k + 1];
  samples.clear();
  testing::internal::CaptureStdout();
  const long allocations = jorvak_test::allocationsOf([&] {
    phem56_(&nq, &nv, &nu, &nl, fprob, &t, p, v, &u, a, lam, &tend, &h, &rtol, &atol, &itol,
            solout, &iout, wk.data(), &lwk, iwk.data(), &liwk, &idid);
  });
  return {idid, t, h, iwk, testing::internal::GetCapturedStdout(), allocations};
}

TEST(Phem56, PendulumAngleAgreesWithScipy) {
  ma28ed_.lp = ma28ed_.mp = 0;
  struct Case {
    const char* name;
    int mode;
    bool gpp;
    std::vector<int> options;
  };
  const Case cases[] = {
      {"dec_/sol_", 0, true, {}},
      {"MA28", 4, true, {}},
      {"LAPACK", 2, true, {}},
      {"dec_/sol_, numerical GPP", 0, false, {}},
      {"dec_/sol_, index-1 ending and projections", 0, true, {12, 1, 13, 1, 15, 1}},
  };
  const double tol = 1e-8;
  for (const Case& c : cases) {
    problem = Pendulum{};
    problem.deliverGpp = c.gpp;
    const CallResult run = integrate(c.mode, tol, 2.0, c.options);
    ASSERT_EQ(run.idid, 1) << c.name << run.output;
    // H = 0 starts with 1e-4; the last step ends exactly at TEND and its length stays in H.
    EXPECT_EQ(firstStep, 1e-4) << c.name;
    EXPECT_EQ(run.t, 2.0) << c.name;
    EXPECT_EQ(run.h, 2.0 - lastStepStart) << c.name;
    EXPECT_NE(run.output.find("PHERK method based on DOPRI5"), std::string::npos);
    EXPECT_GT(run.iwk[31], 10) << c.name;
    if (c.mode == 4) {
      EXPECT_NE(run.output.find("MA28AD"), std::string::npos);
    }
    std::vector<std::string> args = {std::to_string(kGravity), std::to_string(kTheta0)};
    char buf[40];
    for (const Sample& s : samples) {
      std::snprintf(buf, sizeof(buf), "%.17g", s.t);
      args.push_back(buf);
    }
    const auto lines = jorvak_test::pythonLines(RK_TEST_DIR "/scipy_pendulum.py", args);
    ASSERT_EQ(lines.size(), samples.size());
    std::vector<Sample> sorted = samples;
    std::sort(sorted.begin(), sorted.end(), [](const Sample& x, const Sample& y) { return x.t < y.t; });
    double worst = 0.0, drift = 0.0;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
      worst = std::max(worst, std::fabs(sorted[k].theta - std::stod(lines[k][1])));
      drift = std::max(drift, sorted[k].drift);
    }
    EXPECT_LE(worst, 1e-5) << c.name;
    EXPECT_LE(drift, tol) << c.name;
  }
}

// All storage lies in the caller's work arrays, in the dense and in the sparse modes.
TEST(Phem56, AllocatesNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted with the sanitizers";
  ma28ed_.lp = ma28ed_.mp = 0;
  problem = Pendulum{};
  sampling = false;
  for (int mode : {0, 2, 4}) {
    const CallResult run = integrate(mode, 1e-8, 2.0, {12, 1, 13, 3});
    EXPECT_EQ(run.idid, 1) << mode;
    EXPECT_EQ(run.allocations, 0) << mode;
  }
  sampling = true;
}

TEST(Phem56, InputChecksReturnMinusOne) {
  problem = Pendulum{};
  // NQ = NV = 2, NL = 1, NU = 0: dense minimum LWK = 16*2 + 17*2 + 6 + 13 + 10 + 2*9 = 113,
  // LIWK = 32 + 22 + 41 = 95.
  struct Case {
    const char* name;
    std::vector<int> options;
    int lwkCut, liwkCut;
    const char* text;
  };
  const Case cases[] = {
      {"mode", {14, 6}, 0, 0, " WRONG CHOICE OF IWK(14) (MODE):"},
      {"LDG", {14, 4, 1, 0}, 0, 0, " IWK(1) (LDG) MUST BE POSITIVE"},
      {"NMRC", {14, 4, 21, 0}, 0, 0, "(NMRC) AND IWK(22) (NBLK) MUST        BE POSITIVE"},
      {"LWK", {}, 400 - 112, 0, " INSUFFICIENT STORAGE FOR WK, MIN. LWK=         113"},
      {"LIWK", {}, 0, 200 - 94, " INSUFFICIENT STORAGE FOR IWK, MIN. LIWK=          95"},
  };
  for (const Case& c : cases) {
    const CallResult run = integrate(0, 1e-6, 1.0, c.options, c.lwkCut, c.liwkCut);
    EXPECT_EQ(run.idid, -1) << c.name;
    EXPECT_NE(run.output.find(c.text), std::string::npos) << c.name << "\n" << run.output;
    EXPECT_EQ(run.t, 0.0) << c.name;
  }
  // Exactly the minimum is enough.
  EXPECT_EQ(integrate(0, 1e-6, 0.5, {}, 400 - 113, 200 - 95).idid, 1);
}

TEST(Phem56, FailureExitsSetNegativeIdid) {
  problem = Pendulum{};
  CallResult steps = integrate(0, 1e-8, 2.0, {11, 3});
  EXPECT_EQ(steps.idid, -2);
  EXPECT_NE(steps.output.find(" MORE THAN NMAX =           3 STEPS ARE NEEDED"), std::string::npos)
      << steps.output;
  problem.startRadius = 5.0;  // too far off for the projection's six iterations
  CallResult projection = integrate(0, 1e-8, 2.0, {12, 1});
  EXPECT_EQ(projection.idid, -5);
  EXPECT_NE(projection.output.find("NO CONVERGENCE IN PROJECTION"), std::string::npos) << projection.output;
  EXPECT_NE(projection.output.find("INITIAL PROJECTION: NO CONVERGENCE"), std::string::npos);
  problem.startRadius = 1.0;
  problem.singular = true;
  CallResult singular = integrate(0, 1e-8, 2.0);
  EXPECT_EQ(singular.idid, -4);
  EXPECT_NE(singular.output.find(" MATRIX IN ASET IS  SINGULAR, IER="), std::string::npos);
  EXPECT_NE(singular.output.find(" EXIT OF PHEM56 AT X=        0.0000E+00"), std::string::npos)
      << singular.output;
}

}  // namespace
