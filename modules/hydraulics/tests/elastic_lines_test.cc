// The elastic lines (Galerkin and modal) built in code between nodes at constant
// pressures: sizes per basis, its eigenfrequencies, a damping matrix that takes energy out
// for every basis (symmetric and positive semi-definite), and the steady flow of
// Hagen–Poiseuille after a pressure step for every basis.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "matrix/linear_algebra.h"
#include "modules/hydraulics/elastic_line_galerkin.h"
#include "modules/hydraulics/elastic_line_variational.h"
#include "testsupport/captured_messages.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "modules/hydraulics/tests/hydraulic_test_system.h"

using namespace JorvakHydraulics;

namespace {

constexpr double pi = 3.141592653589793;
constexpr double rho = 850, nu = 1e-5, E0 = 2e9, p0 = 1e5;

struct Basis {
  const char *name;
  ElasticLineGalerkin::AnsatzTypes type;
  int n, mdim;
};

const std::vector<Basis> bases = {
    {"Polynom 2", ElasticLineGalerkin::Polynom, 2, 3},
    {"Polynom 3", ElasticLineGalerkin::Polynom, 3, 4},
    {"Harmonic 2", ElasticLineGalerkin::Harmonic, 2, 5},
    {"BSplineOrder3 4", ElasticLineGalerkin::BSplineOrd3, 4, 6},
    {"BSplineOrder4 4", ElasticLineGalerkin::BSplineOrd4, 4, 7},
};

struct GalerkinLine {
  std::unique_ptr<jorvak_test::EventSystem> sys;
  ElasticLineGalerkin *line;
};

// A line of length l and diameter d between nodes at pStart and p0.
GalerkinLine galerkin(const Basis &b, double l, double d, double pStart, bool flow2d, double dLehr) {
  GalerkinLine g{hydraulics_test::fluidSystem(rho, nu), new ElasticLineGalerkin("line")};
  g.line->setLength(l);
  g.line->setDiameter(d);
  g.line->setInitialPressure(p0);
  g.line->setFlow2d(flow2d);
  g.line->setdLehr(dLehr);
  g.line->setAnsatzFunction(b.type, b.n);
  g.sys->addObject(g.line);
  hydraulics_test::pressureNode(*g.sys, "start", pStart)->addOutFlow(g.line);
  hydraulics_test::pressureNode(*g.sys, "end", p0)->addInFlow(g.line);
  g.sys->initialize();
  return g;
}

TEST(ElasticLineGalerkin, SizeOfEachBasis) {
  for (const auto &b : bases) {
    ElasticLineGalerkin line("l");
    line.setLength(1);
    line.setAnsatzFunction(b.type, b.n);
    EXPECT_EQ(line.getmdim(), b.mdim) << b.name;
  }
  ElasticLineGalerkin line("l");
  try {
    line.setAnsatzFunction(ElasticLineGalerkin::Polynom, 2);
    FAIL() << "accepted";
  } catch (const std::exception &e) {
    EXPECT_NE(std::string(e.what()).find("set length first"), std::string::npos) << e.what();
  }
}

TEST(ElasticLineGalerkin, HarmonicEigenfrequencies) {
  const double l = 2;
  auto g = galerkin(bases[2], l, 0.01, p0, false, 0);
  const double c = std::sqrt(E0 / rho);
  EXPECT_EQ(g.line->getBulkModulus(), E0);
  EXPECT_EQ(g.line->getOmega()(0, 0), 0);
  EXPECT_NEAR(g.line->getOmega()(1, 1), pi * c / l, 1e-12 * pi * c / l);
  EXPECT_NEAR(g.line->getOmega()(2, 2), 2 * pi * c / l, 1e-12 * 2 * pi * c / l);
}

// D must take energy out: uᵀ·D·u ≥ 0. The frequency-dependent friction written as
// (phiᵀ)⁻¹·C·phi·N is not symmetric, and its symmetric part had negative eigenvalues (for
// Polynom 3, l 2, d 0.01: −1.72, −0.52, −0.14, 3.96).
TEST(ElasticLineGalerkin, DampingTakesEnergyOutForEveryBasis) {
  for (const auto &b : bases)
    for (bool flow2d : {false, true})
      for (double dLehr : {0., 0.05}) {
        SCOPED_TRACE(std::string(b.name) + (flow2d ? " flow2d" : "") + " dLehr " + std::to_string(dLehr));
        auto g = galerkin(b, 2, 0.01, p0, flow2d, dLehr);
        const talvix::SymMat &D = g.line->getD();
        const talvix::Vec ev = talvix::eigval(D);
        double largest = 0;
        for (int i = 0; i < ev.size(); ++i) largest = std::max(largest, std::abs(ev(i)));
        for (int i = 0; i < ev.size(); ++i) EXPECT_GE(ev(i), -1e-10 * largest) << i;
      }
}

// After the step the line settles at the flow of Hagen–Poiseuille, whatever the basis.
TEST(ElasticLineGalerkin, SteadyFlowIsHagenPoiseuille) {
  // A narrow line settles fast: the time constant ρ·d²/(32·η) is 12.5 ms.
  const double l = 1, d = 0.002, r = d / 2, dp = 1e5;
  const double Q = pi * std::pow(r, 4) * dp / (8 * rho * nu * l);
  for (const auto &b : bases) {
    SCOPED_TRACE(b.name);
    auto g = galerkin(b, l, d, p0 + dp, false, 0);
    jorvak_test::runDOPRI5(*g.sys, 0.3, 0.1, 1e-9);
    g.sys->resetUpToDate();
    EXPECT_NEAR(g.line->evalQIn()(0), Q, 1e-5 * Q);
    EXPECT_NEAR(-g.line->evalQOut()(0), Q, 1e-5 * Q);
  }
}

// ---- Modal line --------------------------------------------------------------------------

struct ModalLine {
  std::unique_ptr<jorvak_test::EventSystem> sys;
  ElasticLineVariational *line;
};

ModalLine modal(int d, double pStart, const std::string &name = "line") {
  ModalLine m{hydraulics_test::fluidSystem(rho, nu), new ElasticLineVariational(name)};
  m.line->setLength(1);
  m.line->setDiameter(0.002);
  m.line->setInitialPressure(p0);
  m.line->setNumberOfAnsatzFunctions(d);
  m.sys->addObject(m.line);
  hydraulics_test::pressureNode(*m.sys, "start", pStart)->addOutFlow(m.line);
  hydraulics_test::pressureNode(*m.sys, "end", p0)->addInFlow(m.line);
  m.sys->initialize();
  return m;
}

TEST(ElasticLineVariational, StatesAndSteadyFlowOfEachSize) {
  const double r = 0.001, dp = 1e5, Q = pi * std::pow(r, 4) * dp / (8 * rho * nu * 1);
  struct Size {
    int d, q, u;
  };
  for (const Size &s : {Size{0, 0, 1}, Size{4, 8, 9}}) {
    SCOPED_TRACE(s.d);
    auto m = modal(s.d, p0 + dp);
    EXPECT_EQ(m.line->getqSize(), s.q);
    EXPECT_EQ(m.line->getuSize(0), s.u);
    EXPECT_EQ(m.line->getWindow(), ElasticLineVariational::BlackmanHarris);
    jorvak_test::runDOPRI5(*m.sys, 0.3, 0.1, 1e-9);
    m.sys->resetUpToDate();
    EXPECT_NEAR(m.line->evalQIn()(0), Q, 1e-5 * Q);
  }
}

TEST(ElasticLineVariational, LineAtRestBetweenEqualPressuresStaysAtRest) {
  auto m = modal(4, p0);
  m.sys->resetUpToDate();
  const auto &zd = m.sys->evalzd();
  for (int i = 0; i < zd.size(); ++i) EXPECT_NEAR(zd(i), 0, 1e-9) << i;
}

TEST(ElasticLineVariational, WindowWeights) {
  for (int j = 1; j < 9; ++j) EXPECT_EQ(ElasticLineVariational::windowWeight(ElasticLineVariational::none, j, 9), 1);
  EXPECT_NEAR(ElasticLineVariational::windowWeight(ElasticLineVariational::BlackmanHarris, 0, 9), 1, 1e-12);
  EXPECT_NEAR(ElasticLineVariational::windowWeight(ElasticLineVariational::Hann, 9, 9), 0, 1e-15);
}

class StateSpaceFile : public jorvak_test::KernelTempDirTest {};

TEST_F(StateSpaceFile, NamedAfterTheLineOrAWarning) {
  auto m = modal(1, p0, "a");
  m.line->setName("a/b");
  m.line->doPrintStateSpace();
  std::ifstream in("stateSpace_a_b.out");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "Window=4");
  plexary_test::CapturedMessages warn;
  auto blocked = modal(1, p0);
  blocked.line->setName("c");
  // A directory in the file's place: no file can be opened there.
  ASSERT_EQ(std::system("mkdir stateSpace_c.out"), 0);
  blocked.line->doPrintStateSpace();
  EXPECT_NE(warn.str().find("cannot write its state-space file \"stateSpace_c.out\""), std::string::npos) << warn.str();
}

} // namespace
