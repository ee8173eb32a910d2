// Cantilevers from the beams' own linearisation: the constant mass matrix and −∂h/∂q at
// the straight state at rest (central differences), node 0 removed, against the Euler–
// Bernoulli beam: frequencies (numpy), tip deflections under a tip load and under gravity.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kernel/core/environment.h"
#include "modules/flexiblebody/ancf/flexible_body_1s21_ancf.h"
#include "modules/flexiblebody/ancf/flexible_body_1s33_ancf.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/python_reference.h"

using talvix::Vec;

namespace {

struct Reference {
  std::vector<double> omega, hermite;
  std::vector<std::vector<double>> statics;
};

class AncfCantileverTest : public jorvak_test::KernelTempDirTest {
 protected:
  // M and K = −∂h/∂q of the beam (at its initial state at rest) without the first `clamped`
  // coordinates, and the loads: the gravity force of the beam, then unit loads on the given
  // coordinates of the whole beam; numpy's frequencies and static solutions.
  Reference linearise(Jorvak::Object *body, const talvix::Vec3 &g, int clamped, const std::vector<int> &unitLoads,
                      const std::vector<std::string> &hermiteArgs = {}) {
    jorvak_test::EventSystem sys("S");
    sys.addObject(body);
    sys.getJorvakEnvironment()->setAccelerationOfGravity(g);
    sys.initialize();
    const Vec z0(sys.evalz0());
    const int n = body->getuSize(), r = n - clamped;
    auto forces = [&](const Vec &q) {
      for (int i = 0; i < n; ++i) sys.getState()(i) = q(i);
      for (int i = 0; i < n; ++i) sys.getState()(n + i) = 0;
      sys.resetUpToDate();
      sys.evalzd();
      return Vec(body->geth());
    };
    const Vec q0 = z0(talvix::RangeV(0, n - 1));
    const Vec h0 = forces(q0);
    std::ofstream out("cantilever.txt");
    out.precision(17);
    out << r << "\n";
    for (int i = clamped; i < n; ++i) {
      for (int k = clamped; k < n; ++k) out << body->getM()(i, k) << " ";
      out << "\n";
    }
    const double delta = 1e-7;
    std::vector<Vec> columns;
    for (int k = clamped; k < n; ++k) {
      Vec a(q0), b(q0);
      a(k) += delta;
      b(k) -= delta;
      columns.push_back(-1.0 / (2 * delta) * (forces(a) - forces(b)));
    }
    for (int i = clamped; i < n; ++i) {
      for (int k = 0; k < r; ++k) out << columns[k](i) << " ";
      out << "\n";
    }
    for (int i = clamped; i < n; ++i) out << h0(i) << " ";
    out << "\n";
    for (int c : unitLoads) {
      for (int i = clamped; i < n; ++i) out << (i == c ? 1 : 0) << " ";
      out << "\n";
    }
    out.close();
    std::vector<std::string> args{"cantilever.txt"};
    args.insert(args.end(), hermiteArgs.begin(), hermiteArgs.end());
    Reference ref;
    for (const auto &line : jorvak_test::pythonLines(CANTILEVER_REFERENCE_SCRIPT, args)) {
      std::vector<double> v;
      for (size_t i = 1; i < line.size(); ++i) v.push_back(std::stod(line[i]));
      if (line[0] == "omega") ref.omega = v;
      if (line[0] == "hermite") ref.hermite = v;
      if (line[0] == "static") ref.statics.push_back(v);
    }
    return ref;
  }
};

TEST_F(AncfCantileverTest, PlanarBendingFrequenciesAndTipLoad) {
  auto *b = new JorvakFlexibleBody::FlexibleBody1s21ANCF("beam", true);
  b->setLength(1);
  b->setNumberElements(4);
  b->setYoungsModulus(1e6);
  b->setCrossSectionArea(1);
  b->setMomentsInertia(1e-6);  // EI 1, EA 1e6, ρA 1
  b->setDensity(1);
  b->initRelaxed(0);
  const int tipY = 4 * 4 + 1;
  const Reference ref = linearise(b, talvix::Vec3(), 4, {tipY}, {"hermite", "1", "1", "1", "4"});
  ASSERT_GE(ref.omega.size(), 2u);
  ASSERT_GE(ref.hermite.size(), 2u);
  EXPECT_NEAR(ref.hermite[0], 3.51613, 1e-5);
  EXPECT_NEAR(ref.hermite[1], 22.0602, 1e-4);
  RecordProperty("omega1", std::to_string(ref.omega[0]));
  RecordProperty("omega2", std::to_string(ref.omega[1]));
  EXPECT_NEAR(ref.omega[0], ref.hermite[0], 1e-5 * ref.hermite[0]);
  EXPECT_NEAR(ref.omega[1], ref.hermite[1], 1e-5 * ref.hermite[1]);
  // Tip load P = 1: P L³/(3 EI).
  ASSERT_EQ(ref.statics.size(), 2u);
  EXPECT_NEAR(ref.statics[1][tipY - 4], 1.0 / 3, 1e-6 / 3);
}

TEST_F(AncfCantileverTest, SpatialFrequenciesTipLoadsAndGravityInBothPlanes) {
  const double L = 1, rho = 7800, E = 2.1e11, A = 1e-4, I = 8.33e-10, g = 9.81;
  auto *b = new JorvakFlexibleBody::FlexibleBody1s33ANCF("beam", true);
  b->setLength(L);
  b->setNumberElements(8);
  b->setYoungsModulus(E);
  b->setShearModulus(8e10);
  b->setCrossSectionArea(A);
  b->setMomentsInertia(2 * I, I, I);
  b->setDensity(rho);
  b->initRelaxed(0);
  const int tip = 6 * 8;
  talvix::Vec3 grav;
  grav(2) = -g;
  const Reference ref = linearise(b, grav, 6, {tip + 1, tip + 2});
  ASSERT_GE(ref.omega.size(), 2u);
  // Equal bending stiffness in both planes: the lowest two frequencies are the first of each.
  const double euler = 52.654513;
  RecordProperty("omega1", std::to_string(ref.omega[0]));
  RecordProperty("omega2", std::to_string(ref.omega[1]));
  RecordProperty("gravityTip", std::to_string(ref.statics[0][tip + 2 - 6]));
  EXPECT_NEAR(ref.omega[0], euler, 1e-4 * euler);
  EXPECT_NEAR(ref.omega[1], euler, 1e-4 * euler);
  ASSERT_EQ(ref.statics.size(), 3u);
  EXPECT_NEAR(ref.statics[0][tip + 2 - 6], -rho * A * g * L * L * L * L / (8 * E * I), 1e-6 * 5.4677585e-3);
  EXPECT_NEAR(ref.statics[0][tip + 2 - 6], -5.4677585e-3, 1e-9);
  const double tipLoad = L * L * L / (3 * E * I);
  EXPECT_NEAR(ref.statics[1][tip + 1 - 6], tipLoad, 1e-6 * tipLoad);
  EXPECT_NEAR(ref.statics[2][tip + 2 - 6], tipLoad, 1e-6 * tipLoad);
}

} // namespace
