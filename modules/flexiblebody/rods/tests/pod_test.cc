// The reduced basis of the planar Cosserat ring: the columns read from an earlier run's plot
// file by job, the size criterion, a full basis reproducing the unreduced run, and the
// refusals of bad histories.

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cmath>
#include <memory>
#include <string>

#include "kernel/core/environment.h"
#include "kernel/integrators/explicit_euler_integrator.h"
#include "modules/flexiblebody/rods/flexible_body_1s21_cosserat.h"
#include "testsupport/child_process.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"

using JorvakFlexibleBody::FlexibleBody1s21Cosserat;
using jorvak_test::errorOf;
using talvix::Mat;
using talvix::Vec;

namespace {

// A soft ring of 8 elements (so that a fixed explicit step is stable), ovalling from a circle.
FlexibleBody1s21Cosserat *softRing(const std::string &name = "ring", int n = 8, double swing = 0.05) {
  auto *b = new FlexibleBody1s21Cosserat(name, false);
  b->setNumberElements(n);
  b->setLength(2 * M_PI);
  b->setYoungsModulus(2.1e3);
  b->setShearModulus(8.1e2);
  b->setCrossSectionArea(1e-2);
  b->setDensity(100);
  b->setMomentsInertia(1e-3);
  b->setCurlRadius(1);
  const double l0 = 2 * M_PI / n, r = l0 / (2 * std::sin(M_PI / n));
  Vec q0(3 * n), u0(3 * n);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n;
    q0(3 * k) = r * std::cos(a);
    q0(3 * k + 1) = r * std::sin(a);
    q0(3 * k + 2) = a + M_PI / 2 + M_PI / n;
    u0(3 * k) = swing * std::cos(a);
    u0(3 * k + 1) = -swing * std::sin(a);
  }
  b->setq0(q0);
  b->setu0(u0);
  return b;
}

class PodTest : public jorvak_test::KernelTempDirTest {
 protected:
  // Runs the body by explicit Euler (step 1e-3, 0.2 s, rows every 5 ms) in a system named
  // `name`; the plot file is name.jvkh5 when plotting, closed with the system.
  static std::unique_ptr<jorvak_test::EventSystem> run(FlexibleBody1s21Cosserat *b, const std::string &name,
                                                       bool plot) {
    auto sys = std::make_unique<jorvak_test::EventSystem>(
        name, plot ? jorvak_test::EventSystem::PlotToFile : jorvak_test::EventSystem::RecordRows);
    sys->addObject(b);
    sys->initialize();
    Jorvak::ExplicitEulerIntegrator integ;
    integ.setSystem(sys.get());
    integ.setEndTime(0.2);
    integ.setStepSize(1e-3);
    integ.setPlotStepSize(5e-3);
    integ.integrate();
    return sys;
  }
  static std::string plotFile(const std::string &name) {
    for (auto &e : boost::filesystem::directory_iterator("."))
      if (e.path().filename().string().rfind(name + ".", 0) == 0 && e.path().extension() == ".jvkh5")
        return e.path().string();
    return name + ".jvkh5";
  }
};

TEST_F(PodTest, JobsSelectTheSeriesColumns) {
  run(softRing(), "Earlier", true);
  const std::string file = plotFile("Earlier");
  FlexibleBody1s21Cosserat reader("ring", false);
  reader.setNumberElements(8);
  const int k = 24;
  const struct {
    const char *job;
    int rows;
  } jobs[] = {{"q", k}, {"u", k}, {"z", 2 * k}, {"A", 2 * k + 1}, {"other", 2 * k + 1}};
  for (const auto &j : jobs) {
    const Mat X = reader.readPositionMatrix(file, j.job);
    EXPECT_EQ(X.rows(), j.rows) << j.job;
    EXPECT_EQ(X.cols(), 41) << j.job;  // the rows every 5 ms up to 0.195 s and the end time's
  }
  // "A" starts with the times (every 5 ms).
  const Mat A = reader.readPositionMatrix(file, "A");
  for (int t = 0; t < A.cols(); ++t) EXPECT_NEAR(A(0, t), 0.005 * t, 1e-12);
}

TEST_F(PodTest, SizeOfTheBasisKeeps999PerMilleOfTheSingularValues) {
  FlexibleBody1s21Cosserat b("ring", false);
  b.setNumberElements(2);
  const Mat U(6, 6);
  Mat S(6, 6);
  S(0, 0) = 10;
  S(1, 1) = 1;
  S(2, 2) = 0.001;
  EXPECT_EQ(b.findPOMSize(U, S, 0.999), 2);
  EXPECT_EQ(b.findPOMSize(U, Mat(6, 6), 0.999), 0);
  // Fewer stored times than coordinates: only the values S holds.
  Mat S2(6, 2);
  S2(0, 0) = 3;
  S2(1, 1) = 1;
  EXPECT_EQ(b.findPOMSize(U, S2, 0.999), 2);
}

TEST_F(PodTest, AFullBasisReproducesTheUnreducedRun) {
  auto *full = softRing();
  auto s1 = run(full, "Earlier", true);
  const Vec qRef = full->getq();
  s1.reset();  // closes the plot file
  auto *reduced = softRing();
  reduced->enablePOD(plotFile("Earlier"), 1, 24);
  auto s2 = run(reduced, "Reduced", false);
  ASSERT_TRUE(reduced->isReduced());
  EXPECT_EQ(reduced->getqSize(), 24);
  const Mat &U = reduced->getReducedBasis();
  for (int i = 0; i < 24; ++i) {
    double qi = 0;
    for (int c = 0; c < 24; ++c) qi += U(i, c) * reduced->getq()(c);
    EXPECT_NEAR(qi, qRef(i), 1e-9) << i;
  }
  // The default criterion keeps fewer columns; a Jacobian of 3 × 3n becomes 3 × m.
  auto *auto99 = softRing("ring");
  auto99->enablePOD(plotFile("Earlier"));
  EXPECT_LT(auto99->getReducedBasis().cols(), 24);
  EXPECT_EQ(auto99->transformJacobian(talvix::Mat3xV(24)).cols(), auto99->getReducedBasis().cols());
  delete auto99;
}

TEST_F(PodTest, BadHistoriesAreRefusedNamingFileAndBody) {
  run(softRing("ring", 8, 0.05), "Earlier", true);
  {
    // Without stiffness, from zero and at rest, nothing moves.
    auto *still = softRing("still", 8, 0);
    still->setYoungsModulus(0);
    still->setShearModulus(0);
    still->setq0(Vec(24));
    run(still, "Still", true);
  }
  const std::string earlier = plotFile("Earlier"), stillFile = plotFile("Still");
  // The earlier run with one position spoilt (not a number at the third stored time).
  const std::string spoilt = "Spoilt.jvkh5";
  ASSERT_EQ(jorvak_test::run("/usr/bin/python3",
                             {"-c",
                              "import h5py, shutil, sys; shutil.copy(sys.argv[1], sys.argv[2]); "
                              "f = h5py.File(sys.argv[2], 'r+'); d = f['objects/ring/data']; d[2, 5] = float('nan')",
                              earlier, spoilt})
                .status,
            0);
  const struct {
    const char *what;
    std::string name, file;
    int n, mode, size;
    std::string text;
  } cases[] = {
      {"no POMSize", "ring", earlier, 8, 1, 0,
       "FlexibleBody1s21Cosserat::enablePOD(): No valid POMSize chosen -> Has to be positive!"},
      {"too large", "ring", earlier, 8, 1, 25, "POMSize 25 exceeds min(3n, stored times) = 24 (plot file \"" + earlier},
      {"other ring", "ring", earlier, 4, 0, 0, "not 3n = 12 (plot file \"" + earlier + "\", body \"ring\")"},
      {"not finite", "ring", spoilt, 8, 0, 0,
       "not finite: generalized position 4 at stored time 2 (plot file \"" + spoilt + "\", body \"ring\")"},
      {"all-zero history", "still", stillFile, 8, 0, 0, "its history of positions is all zero (plot file \"" + stillFile},
  };
  for (const auto &c : cases) {
    FlexibleBody1s21Cosserat b(c.name, false);
    b.setNumberElements(c.n);
    const std::string text = errorOf([&] { b.enablePOD(c.file, c.mode, c.size); });
    EXPECT_NE(text.find(c.text), std::string::npos) << c.what << ": " << text;
    EXPECT_FALSE(b.isReduced()) << c.what;
  }
}

} // namespace
