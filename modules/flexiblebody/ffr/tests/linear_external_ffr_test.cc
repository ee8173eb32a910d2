// The linear external FFR body from finite-element text files: two lumped nodes of 1 kg at
// (±0.5, 0.2, 0.1), a spring of 100 N/m between their x directions and the mode
// (−1, 0, 0, 1, 0, 0)/√2 (modal mass 1, modal stiffness 200). Its vibration, the
// conservation of energy and angular momentum when it spins about a skew axis, a spring
// that acts the same from a group, and the located errors of malformed files.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "kernel/core/group.h"
#include "kernel/functions/force/spring_damper_force.h"
#include "kernel/links/spring_damper.h"
#include "modules/flexiblebody/ffr/flexible_body_linear_external_ffr.h"
#include "modules/flexiblebody/node_frame.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/temp_directory.h"

using JorvakFlexibleBody::FlexibleBodyLinearExternalFFR;
using namespace talvix;

namespace {

struct Files {
  std::string u0 = "0.5 0.2 0.1\n-0.5 0.2 0.1\n";
  std::string mij = "1\n1\n";
  std::string modes = "-0.7071067811865476\n0\n0\n0.7071067811865476\n0\n0\n";
  std::string stiffness = "1,1,1,1,100\n1,1,2,1,-100\n2,1,2,1,100\n";
  void write() const {
    jorvak_test::writeFile("u0.dat", u0);
    jorvak_test::writeFile("mij.dat", mij);
    jorvak_test::writeFile("modeShapeMatrix.dat", modes);
    jorvak_test::writeFile("stiffnessMatrix.dat", stiffness);
  }
};

Vec vec(const std::vector<double> &v) {
  Vec x(static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) x(static_cast<int>(i)) = v[i];
  return x;
}

class LinearExternalFfrTest : public jorvak_test::KernelTempDirTest {
 protected:
  // The body of the files in a system, with the initial state z0 = (q0, u0).
  FlexibleBodyLinearExternalFFR *body(jorvak_test::EventSystem &sys, const std::vector<double> &q0,
                                      const std::vector<double> &u0 = std::vector<double>(7, 0.0),
                                      const Files &files = Files()) {
    files.write();
    auto *b = new FlexibleBodyLinearExternalFFR("B");
    b->readFEMData(".", false);
    b->setGeneralizedInitialPosition(vec(q0));
    b->setGeneralizedInitialVelocity(vec(u0));
    sys.addObject(b);
    return b;
  }
};

// q_f'' = −200 q_f: q_f = 0.01 cos(√200 t).
TEST_F(LinearExternalFfrTest, VibratesInItsMode) {
  jorvak_test::EventSystem sys("S");
  auto *b = body(sys, {0, 0, 0, 0, 0, 0, 0.01});
  sys.initialize();
  EXPECT_NEAR(b->getTotalMass(), 2, 1e-15);
  EXPECT_NEAR(b->getGeneralizedStiffnessMatrix()(6, 6), 200, 1e-12);
  jorvak_test::runDOPRI5(sys, 0.5, 0.1, 1e-10);
  for (const auto &row : sys.rows) {
    if (std::fabs(row.t - 0.1) < 1e-12) {
      EXPECT_NEAR(row.z[6], 0.0015594369, 1e-9);
    }
    if (std::fabs(row.t - 0.5) < 1e-12) {
      EXPECT_NEAR(row.z[6], 0.0070534791, 1e-9);
    }
    EXPECT_NEAR(row.z[6], 0.01 * std::cos(std::sqrt(200.0) * row.t), 1e-8) << row.t;
  }
}

// Spinning and vibrating at once about a skew axis: T + V and the angular momentum
// Σ m·x × v stay what they were (the velocity-dependent forces are Lagrange's). A third
// node of 1 kg off the line of the two gives the free body a regular mass matrix.
TEST_F(LinearExternalFfrTest, SpinningBodyKeepsEnergyAndAngularMomentum) {
  jorvak_test::EventSystem sys("S");
  Files files;
  files.u0 += "0 -0.3 0.4\n";
  files.mij += "1\n";
  files.modes += "0\n0\n0\n";
  auto *b = body(sys, {0, 0, 0, 0.1, 0.2, 0.3, 0.01}, {0, 0, 0, 1.0, 0.5, 0.3, 0.05}, files);
  sys.initialize();
  jorvak_test::runDOPRI5(sys, 1, 0.05, 1e-12);
  ASSERT_GT(sys.rows.size(), 15u);
  std::vector<double> energy;
  std::vector<Vec3> momentum;
  for (const auto &row : sys.rows) {
    for (size_t i = 0; i < row.z.size(); ++i) sys.getState()(static_cast<int>(i)) = row.z[i];
    sys.resetUpToDate();
    energy.push_back(b->computeKineticEnergy() + b->computePotentialEnergy());
    Vec3 L;
    for (int i = 0; i < 3; ++i) {
      const Vec3 &x = b->evalNodalPosition(i);
      const Vec3 &v = b->evalNodalVelocity(i);
      L(0) += x(1) * v(2) - x(2) * v(1);
      L(1) += x(2) * v(0) - x(0) * v(2);
      L(2) += x(0) * v(1) - x(1) * v(0);
    }
    momentum.push_back(L);
  }
  ASSERT_GT(energy[0], 0.1);
  for (size_t k = 1; k < energy.size(); ++k) {
    EXPECT_NEAR(energy[k], energy[0], 1e-8) << sys.rows[k].t;
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(momentum[k](a), momentum[0](a), 1e-8) << sys.rows[k].t;
  }
}

// A spring from the origin to node 1 gives the same accelerations from a group as from the
// system itself, and they differ from those without it: the body adds its forces to those
// of the links instead of replacing them.
TEST_F(LinearExternalFfrTest, SpringInAGroupActsAsAtTopLevel) {
  enum Place { none, top, group };
  Vec zd[3];
  for (Place place : {none, top, group}) {
    jorvak_test::EventSystem sys("S");
    auto *b = body(sys, {0.1, 0, 0, 0.1, 0.2, 0.3, 0.01}, {0, 0, 0, 1.0, 0.5, 0.3, 0.05});
    auto *n = new JorvakFlexibleBody::NodeFrame("N", 1);
    b->addFrame(n);
    if (place != none) {
      auto *spring = new Jorvak::SpringDamper("Spring");
      spring->setForceFunction(new Jorvak::LinearSpringDamperForce(50, 1));
      spring->setUnloadedLength(0.2);
      spring->connect(sys.getFrame("I"), n);
      if (place == group) {
        auto *g = new Jorvak::Group("G");
        g->addLink(spring);
        sys.addGroup(g);
      } else
        sys.addLink(spring);
    }
    sys.initialize();
    sys.resetUpToDate();
    zd[place] <<= sys.evalzd();
  }
  ASSERT_EQ(zd[none].size(), 14);
  double effect = 0;
  for (int i = 0; i < 14; ++i) {
    EXPECT_NEAR(zd[group](i), zd[top](i), 1e-12) << i;
    effect += std::fabs(zd[top](i) - zd[none](i));
  }
  EXPECT_GT(effect, 1);
}

struct FileFault {
  const char *what;
  void (*spoil)(Files &);
  const char *message;
};

void PrintTo(const FileFault &c, std::ostream *os) { *os << c.what; }

const FileFault fileFaults[] = {
    {"node_out_of_range", [](Files &f) { f.stiffness += "3,1,1,1,5\n"; },
     "stiffnessMatrix.dat:4: node number out of 1 … 2."},
    {"dof_out_of_range", [](Files &f) { f.stiffness = "1,4,1,1,5\n"; }, "stiffnessMatrix.dat:1: degree of freedom"},
    {"nan_stiffness", [](Files &f) { f.stiffness = "1,1,1,1,nan\n"; },
     "stiffnessMatrix.dat:1: 'nan' is not a finite number."},
    {"short_stiffness_line", [](Files &f) { f.stiffness = "1,1,1\n"; }, "stiffnessMatrix.dat:1: an entry is"},
    {"too_few_masses", [](Files &f) { f.mij = "1\n"; }, "mij.dat: 1 masses for 2 nodes."},
    {"ragged_modes", [](Files &f) { f.modes = "1 2\n0\n0\n1\n0\n0\n"; }, "modeShapeMatrix.dat:2: 1 values"},
    {"too_few_mode_lines", [](Files &f) { f.modes = "1\n0\n"; }, "modeShapeMatrix.dat: 2 lines"},
    {"four_coordinates", [](Files &f) { f.u0 = "1 2 3 4\n"; }, "u0.dat:1: a node has three coordinates, not 4."},
};

class FileFaults : public LinearExternalFfrTest, public ::testing::WithParamInterface<FileFault> {};

TEST_P(FileFaults, NameTheFileAndTheLine) {
  Files f;
  GetParam().spoil(f);
  f.write();
  FlexibleBodyLinearExternalFFR b("B");
  std::string error;
  try {
    b.readFEMData(".", false);
  } catch (const std::exception &e) {
    error = e.what();
  }
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, FileFaults, ::testing::ValuesIn(fileFaults),
                         [](const ::testing::TestParamInfo<FileFault> &info) { return info.param.what; });

TEST_F(LinearExternalFfrTest, MissingFileIsNamed) {
  FlexibleBodyLinearExternalFFR b("B");
  std::string error;
  try {
    b.readFEMData("nowhere", false);
  } catch (const std::exception &e) {
    error = e.what();
  }
  EXPECT_NE(error.find("Can not open file nowhere/u0.dat"), std::string::npos) << error;
}

// More modes asked than the file has: the file's, decided before the sizes are taken.
TEST_F(LinearExternalFfrTest, ModesAreClampedBeforeTheSizes) {
  jorvak_test::EventSystem sys("S");
  auto *b = body(sys, {0, 0, 0, 0, 0, 0, 0.01});
  b->setNumberOfModes(4);
  sys.initialize();
  EXPECT_EQ(b->getNumberOfModes(), 1);
  EXPECT_EQ(b->getqSize(), 7);
  EXPECT_EQ(sys.getState().size(), 14);
}

} // namespace

namespace {

// Frames with axes on every node (none named: all), named by their node numbers; they sit
// on their deformed nodes.
TEST_F(LinearExternalFfrTest, FramePlotAddsAFramePerNode) {
  jorvak_test::EventSystem sys("S");
  auto *b = body(sys, {0, 0, 0, 0, 0, 0, 0.01});
  b->enableFramePlot(0.1);
  for (int k : {1, 2}) EXPECT_NE(b->getFrame("RefFrame" + std::to_string(k))->getGlimraFrame(), nullptr) << k;
  sys.initialize();
  sys.getState()(6) = 0.01;
  sys.resetUpToDate();
  for (int k : {1, 2}) {
    const Vec3 &r = b->getFrame("RefFrame" + std::to_string(k))->evalPosition();
    EXPECT_NEAR(r(0), (k == 1 ? 0.5 : -0.5) + (k == 1 ? -0.01 : 0.01) / std::sqrt(2.0), 1e-15) << k;
  }
}

} // namespace
