// The flat form against the element path over the benchmarks' systems, each path forced once:
// the chain of first-order lags fed by a constant (bench/control), transfer systems with
// outputs, feedthroughs and a time function, the spring chain (bench/links), the chain of
// elastic nodes and rigid lines fed by a prescribed flow, also with laminar lines
// (bench/hydraulics), the bodies under their mutual gravitation (bench/physics), the
// flexible body of spring–mass elements (bench/flexiblebody), the ladder of R–L meshes in its
// graph, solved in the profile, and a small one with capacitors, solved densely
// (bench/electronics); and the systems that mix in an element without a flat form take the
// element path.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kernel/bodies/rigid_body.h"
#include "kernel/core/group.h"
#include "kernel/functions/constant_function.h"
#include "kernel/functions/force/spring_damper_force.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/functions/kinematic/translation_along_axis.h"
#include "kernel/links/spring_damper.h"
#include "modules/control/object_sensors.h"
#include "modules/flexiblebody/tests/test_bodies.h"
#include "modules/control/transfer_systems.h"
#include "modules/electronics/electronic_links.h"
#include "modules/electronics/inductor.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/line_pressure_losses.h"
#include "modules/hydraulics/nodes.h"
#include "modules/hydraulics/prescribed_flow_lines.h"
#include "modules/hydraulics/rigid_lines.h"
#include "modules/physics/universal_gravitation.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/kernel_test_objects.h"

namespace {

using JorvakControl::FunctionSensor;
using JorvakControl::LinearTransferSystem;
using JorvakControl::Signal;
using talvix::MatV;
using talvix::VecV;

using Build = std::function<void(Jorvak::DynamicSystemSolver &)>;

LinearTransferSystem *lag(const std::string &name, Signal *in, const MatV &A, const MatV &B) {
  auto *l = new LinearTransferSystem(name);
  l->setInputSignal(in);
  l->setSystemMatrix(A);
  l->setInputMatrix(B);
  return l;
}

MatV mat(int r, int c, std::vector<double> v) {
  MatV m(r, c);
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j) m(i, j) = v[i * c + j];
  return m;
}

// The benchmark's chain: x_i' = -x_i + x_{i-1}, x_0' = -x_0 + 1.
void lagChain(Jorvak::DynamicSystemSolver &s, int n) {
  auto *u = new FunctionSensor("u", new Jorvak::ConstantFunction<VecV(double)>(1));
  s.addLink(u);
  Signal *in = u;
  for (int i = 0; i < n; ++i) {
    auto *l = lag("lag" + std::to_string(i), in, MatV(1, 1, talvix::INIT, -1.), MatV(1, 1, talvix::INIT, 1.));
    s.addLink(l);
    in = l;
  }
}

// Lags of their own coefficients, one without an input (its entry left out), and a chain of
// systems of two states each reading the states before: rows whose entries do not continue
// the row before start runs of their own.
void unevenLags(Jorvak::DynamicSystemSolver &s, int n) {
  auto *u = new FunctionSensor("u", new Jorvak::ConstantFunction<VecV(double)>(1));
  s.addLink(u);
  Signal *in = u;
  for (int i = 0; i < n; ++i) {
    auto *l = lag("lag" + std::to_string(i), in, MatV(1, 1, talvix::INIT, -(1 + 0.1 * i)),
                  MatV(1, 1, talvix::INIT, i == n / 2 ? 0. : 1 + 0.01 * i));
    s.addLink(l);
    in = l;
  }
}
// A time function of two components into a system of two states with an output matrix and a
// feedthrough, read by a lag whose output has a feedthrough too (its value a slot), read by
// another with a zero in its matrices.
struct SineOfTime : Jorvak::Function<VecV(double)> {
  std::pair<int, int> getRetSize() const override { return {2, 1}; }
  VecV operator()(const double &t) override { return VecV({std::sin(t), 0.5 * t}); }
};
void transferSystems(Jorvak::DynamicSystemSolver &s) {
  auto *u = new FunctionSensor("u", new SineOfTime);
  s.addLink(u);
  auto *a = lag("A", u, mat(2, 2, {-1, 0.3, -0.2, -2}), mat(2, 2, {1, 0.5, 0, 2}));
  a->setOutputMatrix(mat(1, 2, {0.7, -1.1}));
  a->setFeedthroughMatrix(mat(1, 2, {0.25, -0.125}));
  auto *b = lag("B", a, mat(1, 1, {-3}), mat(1, 1, {1.5}));
  b->setFeedthroughMatrix(mat(1, 1, {0.1}));
  auto *c = lag("C", b, mat(2, 2, {-1, 0, 0.4, -0.9}), mat(2, 1, {1, 0}));
  // Added before its input: the outputs are ordered by what they read.
  s.addLink(c);
  s.addLink(b);
  s.addLink(a);
}

void twoStateChain(Jorvak::DynamicSystemSolver &s, int n) {
  auto *u = new FunctionSensor("u", new SineOfTime);
  s.addLink(u);
  Signal *in = u;
  for (int i = 0; i < n; ++i) {
    auto *l = lag("pair" + std::to_string(i), in, mat(2, 2, {-1, 0.3, -0.2, -2.0 - i}), mat(2, 2, {1, 0.5, 0.25, 2}));
    s.addLink(l);
    in = l;
  }
}

// The electronics benchmark's ladder of R–L meshes fed by a source of 10 V (rails R 0.5,
// L 0.05; rungs R 1, L 0.1), with a capacitor in every rung when `capacitors`, a diode "D"
// in the first when `diode`, of 10·cos t V when `ofTime`.
struct VoltageOfTime : Jorvak::Function<VecV(double)> {
  std::pair<int, int> getRetSize() const override { return {1, 1}; }
  VecV operator()(const double &t) override { return VecV({10 * std::cos(t)}); }
};
void ladder(Jorvak::DynamicSystemSolver &s, int meshes, bool capacitors = false, bool diode = false, bool ofTime = false) {
  using namespace JorvakElectronics;
  auto *V = new VoltageSource("V");
  if (ofTime)
    V->setVoltageSignal(new VoltageOfTime);
  else
    V->setVoltageSignal(new Jorvak::ConstantFunction<VecV(double)>(10));
  s.addModel(V);
  Terminal *ground = V->getTerminal("A"), *node = V->getTerminal("B");
  auto series = [&](const std::string &name, double R, double L) {
    auto *r = new Resistor("R" + name);
    auto *l = new Inductor("L" + name);
    r->setResistance(R);
    l->setInductance(L);
    s.addModel(r);
    s.addModel(l);
    connectTerminal(r->getTerminal("B"), l->getTerminal("A"));
    return std::make_pair(r->getTerminal("A"), l->getTerminal("B"));
  };
  for (int k = 0; k < meshes; ++k) {
    auto rail = series("rail" + std::to_string(k), 0.5, 0.05);
    connectTerminal(node, rail.first);
    auto rung = series("rung" + std::to_string(k), 1, 0.1);
    connectTerminal(rail.second, rung.first);
    Terminal *end = rung.second;
    if (capacitors) {
      auto *c = new Capacitor("C" + std::to_string(k));
      c->setCapacitance(1e-3 * (k + 1));
      s.addModel(c);
      connectTerminal(end, c->getTerminal("B"));
      end = c->getTerminal("A");
    }
    if (diode && k == 0) {
      auto *d = new Diode("D");
      s.addModel(d);
      connectTerminal(end, d->getTerminal("A"));
      end = d->getTerminal("B");
    }
    connectTerminal(end, ground);
    node = rail.second;
  }
}

// The links benchmark's chain: unit masses on the x-axis, each tied to the one before.
void springChain(Jorvak::DynamicSystemSolver &s, int n) {
  Jorvak::Frame *previous = s.getFrameI();
  for (int i = 0; i < n; ++i) {
    auto *b = new Jorvak::RigidBody("M" + std::to_string(i));
    b->setMass(1);
    talvix::SymMat3 I;
    I(0, 0) = I(1, 1) = I(2, 2) = 1;
    b->setInertiaTensor(I);
    b->setTranslation(new Jorvak::TranslationAlongXAxis<VecV>);
    b->setGeneralizedInitialPosition(i + 1);
    s.addObject(b);
    auto *l = new Jorvak::SpringDamper("S" + std::to_string(i));
    l->setForceFunction(new Jorvak::LinearSpringDamperForce(100, 0.5));
    l->setUnloadedLength(1);
    l->connect(previous, b->getFrameC());
    s.addLink(l);
    previous = b->getFrameC();
  }
}

// The benchmark's network: n elastic nodes joined by n − 1 rigid lines, the first node fed by
// a prescribed flow (here a function of time); the last line also leaves the first node.
struct Ramp : Jorvak::Function<double(double)> {
  double operator()(const double &t) override { return 1e-4 * (1 + t); }
};
void nodeChain(Jorvak::DynamicSystemSolver &s, int n, bool laminar = false) {
  using namespace JorvakHydraulics;
  auto *env = new HydraulicEnvironment;
  env->setConstantSpecificMass(850);
  env->setConstantKinematicViscosity(4e-5);
  env->setBasicBulkModulus(2e9);
  env->setKappa(1.4);
  env->setEnvironmentPressure(1e5);
  env->setFluidTemperature(313.16);
  env->setMessageStreamActive(talvix::Atom::Info, false);
  env->initializeFluidData();
  s.addEnvironment(env);
  auto *feed = new ConstrainedLine("feed");
  feed->setQFunction(new Ramp);
  s.addObject(feed);
  std::vector<ElasticNode *> nodes;
  for (int i = 0; i < n; ++i) {
    auto *node = new ElasticNode("node" + std::to_string(i));
    node->setVolume(1e-3 * (1 + 0.1 * i));
    node->setp0(1e5 + 1e3 * i);
    node->setFracAir(i % 2 ? 0.01 : 0);
    s.addLink(node);
    nodes.push_back(node);
  }
  nodes[0]->addInFlow(feed);
  for (int i = 0; i + 1 < n; ++i) {
    auto *line = new RigidLine("line" + std::to_string(i));
    line->setLength(1 + 0.25 * i);
    line->setDiameter(0.01);
    if (laminar) line->setLinePressureLoss(new LaminarTubeFlowLinePressureLoss);
    s.addObject(line);
    nodes[i]->addOutFlow(line);
    nodes[i + 1]->addInFlow(line);
  }
}

// The benchmark's cloud: n free point bodies on a ring, each pair joined by the gravitation;
// with sliders every other body moves along y alone (its forces go through the Jacobian).
void cloud(Jorvak::DynamicSystemSolver &s, int n, bool sliders = false) {
  std::vector<Jorvak::RigidBody *> bodies;
  for (int i = 0; i < n; ++i) {
    auto *b = new Jorvak::RigidBody("B" + std::to_string(i));
    b->setMass(1e10 * (1 + 0.1 * i));
    talvix::SymMat3 I;
    I(0, 0) = I(1, 1) = I(2, 2) = 1;
    b->setInertiaTensor(I);
    if (sliders && i % 2)
      b->setTranslation(static_cast<Jorvak::Function<talvix::Vec3(VecV)> *>(new Jorvak::TranslationAlongYAxis<VecV>));
    else
      b->setTranslation(static_cast<Jorvak::Function<talvix::Vec3(VecV)> *>(new Jorvak::TranslationAlongAxesXYZ<VecV>));
    s.addObject(b);
    bodies.push_back(b);
  }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      auto *g = new JorvakPhysics::UniversalGravitation("G" + std::to_string(i) + "_" + std::to_string(j));
      g->connect(bodies[i], bodies[j]);
      s.addLink(g);
    }
}

// The benchmark's flexible body: n spring–mass elements (c ≠ 0: a mass of the state), with
// mass-proportional damping d.
void flexibleChain(Jorvak::DynamicSystemSolver &s, int n, double c, double d) {
  auto *b = new flexiblebody_test::ChainBody("B", n, 2, 8, c);
  b->setMassProportionalDamping(d);
  s.addObject(b);
}

std::unique_ptr<jorvak_test::EventSystem> systemOf(const Build &build, bool flat) {
  auto s = std::make_unique<jorvak_test::EventSystem>("S");
  s->setMessageStreamActive(talvix::Atom::Info, false);
  s->setLeanEvaluation(flat);
  build(*s);
  s->initialize();
  return s;
}

// zd at (t, z) through the system's state and as an integrator's right-hand side.
std::vector<std::vector<double>> zdOf(Jorvak::DynamicSystemSolver &s, double t, const std::vector<double> &z) {
  s.setTime(t);
  for (size_t i = 0; i < z.size(); ++i) s.getState()(static_cast<int>(i)) = z[i];
  s.resetUpToDate();
  const talvix::Vec &zd = s.evalzd();
  std::vector<double> through(zd.begin(), zd.end()), rhs(z.size());
  s.evalzd(t, z.data(), rhs.data());
  return {through, rhs};
}

// Bit for bit where the form keeps the elements' order of operations; the gravitation
// reassembles the positions from the constant Jacobians (within rounding).
TEST(FlatForm, EqualsTheElementPath) {
  const struct {
    const char *what;
    Build build;
    double tolerance;  // relative; 0: bit for bit
  } cases[] = {
      {"lag chain 10", [](Jorvak::DynamicSystemSolver &s) { lagChain(s, 10); }, 0},
      {"lag chain 100", [](Jorvak::DynamicSystemSolver &s) { lagChain(s, 100); }, 0},
      {"transfer systems with outputs", transferSystems, 0},
      {"lags of uneven coefficients", [](Jorvak::DynamicSystemSolver &s) { unevenLags(s, 12); }, 0},
      {"chain of systems of two states", [](Jorvak::DynamicSystemSolver &s) { twoStateChain(s, 5); }, 0},
      {"ladder of 100 R-L meshes", [](Jorvak::DynamicSystemSolver &s) { ladder(s, 100); }, 0},
      {"ladder of R-L-C rungs", [](Jorvak::DynamicSystemSolver &s) { ladder(s, 6, true); }, 0},
      {"ladder fed by a source of time", [](Jorvak::DynamicSystemSolver &s) { ladder(s, 5, false, false, true); }, 0},
      {"spring chain 7", [](Jorvak::DynamicSystemSolver &s) { springChain(s, 7); }, 0},
      {"node chain 10", [](Jorvak::DynamicSystemSolver &s) { nodeChain(s, 10); }, 0},
      {"node chain of laminar lines", [](Jorvak::DynamicSystemSolver &s) { nodeChain(s, 10, true); }, 0},
      {"cloud of 6 bodies", [](Jorvak::DynamicSystemSolver &s) { cloud(s, 6); }, 1e-14},
      {"cloud of 5 bodies, two on sliders", [](Jorvak::DynamicSystemSolver &s) { cloud(s, 5, true); }, 1e-14},
      {"flexible chain 10", [](Jorvak::DynamicSystemSolver &s) { flexibleChain(s, 10, 0, 0); }, 0},
      {"flexible chain 20, mass of the state, damped",
       [](Jorvak::DynamicSystemSolver &s) { flexibleChain(s, 20, 0.5, 0.1); },
       0},
      // Beyond the plain loops' order the body's factor comes from LAPACK.
      {"flexible chain 100, mass of the state, damped",
       [](Jorvak::DynamicSystemSolver &s) { flexibleChain(s, 100, 0.5, 0.1); },
       1e-14},
      {"spring chain beside a lag chain",
       [](Jorvak::DynamicSystemSolver &s) {
         springChain(s, 3);
         lagChain(s, 4);
       },
       0},
      // The system takes the elements of its groups as its own when it is initialised.
      {"a lag in a group",
       [](Jorvak::DynamicSystemSolver &s) {
         lagChain(s, 2);
         auto *g = new Jorvak::Group("G");
         g->addLink(lag("L", static_cast<Signal *>(s.getLinks()[1]), MatV(1, 1, talvix::INIT, -1.),
                        MatV(1, 1, talvix::INIT, 1.)));
         s.addGroup(g);
       },
       0},
  };
  for (const auto &c : cases) {
    auto flat = systemOf(c.build, true), element = systemOf(c.build, false);
    ASSERT_TRUE(flat->hasLeanEvaluation()) << c.what << ": " << flat->getFlatFormRefusal();
    EXPECT_FALSE(element->hasLeanEvaluation()) << c.what;
    EXPECT_EQ(element->getFlatFormRefusal(), "switched off") << c.what;
    const int n = flat->getzSize();
    const std::string what = c.what;
    for (int k = 0; k < 4; ++k) {
      std::vector<double> z(n);
      for (int i = 0; i < n; ++i) z[i] = std::sin(1.3 * i + k) * (1 + i % 3);
      // Pressures about 1 bar where the network has its nodes; bodies of the cloud apart.
      if (what.rfind("node", 0) == 0)
        for (int i = flat->getqSize() + flat->getuSize(0); i < n; ++i) z[i] = 1e5 * (4 + z[i]);
      if (what.rfind("cloud", 0) == 0)
        for (int i = 0; i < flat->getqSize(); ++i) z[i] += 10 * i;
      const double t = 0.3 * k;
      const auto want = zdOf(*element, t, z)[0];
      for (const auto &got : zdOf(*flat, t, z))
        for (int i = 0; i < n; ++i) {
          if (c.tolerance == 0)
            EXPECT_EQ(got[i], want[i]) << c.what << ", state " << k << ", zd(" << i << ")";
          else
            EXPECT_NEAR(got[i], want[i], c.tolerance * std::abs(want[i])) << c.what << ", state " << k << ", zd(" << i << ")";
        }
    }
  }
}

// zd at (t, z) through the system's state, or as an integrator's right-hand side when `rhs`,
// written out; or "error: " and the error's message.
std::string outcomeOf(Jorvak::DynamicSystemSolver &s, double t, const std::vector<double> &z, bool rhs) {
  try {
    std::vector<double> zd(z.size());
    if (rhs) {
      s.evalzd(t, z.data(), zd.data());
    } else {
      s.setTime(t);
      for (size_t i = 0; i < z.size(); ++i) s.getState()(static_cast<int>(i)) = z[i];
      s.resetUpToDate();
      const talvix::Vec &through = s.evalzd();
      zd.assign(through.begin(), through.end());
    }
    std::string all;
    for (double v : zd) all += std::to_string(v) + " ";
    return all;
  } catch (const std::exception &e) {
    return std::string("error: ") + e.what();
  }
}

// A state or an input at which a transfer system's rate is not finite fails as on the element
// path, which names the row. The signals' rows are left out of the system's own test of zd,
// so the part tests them: the head of a chain, a row inside it, a row with one entry (the lag
// without an input), rows of four entries, a sum that overflows, an input from the time.
struct ReciprocalOfTime : Jorvak::Function<VecV(double)> {
  std::pair<int, int> getRetSize() const override { return {1, 1}; }
  VecV operator()(const double &t) override { return VecV({1 / t}); }
};
TEST(FlatForm, SignalsLeaveARateThatIsNotFiniteToTheElements) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char *what;
    Build build;
    int at;  // z(at) = value; -1: none
    double value, t;
  } cases[] = {
      {"infinite first lag of a chain", [](Jorvak::DynamicSystemSolver &s) { lagChain(s, 10); }, 0, inf, 0.1},
      {"a lag not a number", [](Jorvak::DynamicSystemSolver &s) { lagChain(s, 10); }, 5, nan, 0.1},
      {"last lag overflowing", [](Jorvak::DynamicSystemSolver &s) { unevenLags(s, 12); }, 11, 1.7e308, 0.1},
      {"lag without an input", [](Jorvak::DynamicSystemSolver &s) { unevenLags(s, 12); }, 6, -inf, 0.1},
      {"system of two states", [](Jorvak::DynamicSystemSolver &s) { twoStateChain(s, 5); }, 3, nan, 0.1},
      {"states read through outputs", transferSystems, 1, inf, 0.1},
      {"infinite input",
       [](Jorvak::DynamicSystemSolver &s) {
         auto *u = new FunctionSensor("u", new ReciprocalOfTime);
         s.addLink(u);
         s.addLink(lag("L", u, MatV(1, 1, talvix::INIT, -1.), MatV(1, 1, talvix::INIT, 1.)));
         s.addLink(lag("M", static_cast<Signal *>(s.getLinks()[1]), MatV(1, 1, talvix::INIT, -1.),
                       MatV(1, 1, talvix::INIT, 1.)));
       },
       -1, 0, 0},
  };
  for (const auto &c : cases) {
    auto flat = systemOf(c.build, true), element = systemOf(c.build, false);
    ASSERT_TRUE(flat->hasLeanEvaluation()) << c.what << ": " << flat->getFlatFormRefusal();
    std::vector<double> z(flat->getzSize(), 0.5);
    if (c.at >= 0) z[c.at] = c.value;
    const std::string want = outcomeOf(*element, c.t, z, false);
    EXPECT_EQ(want.rfind("error: ", 0), 0u) << c.what << ": " << want;
    for (bool rhs : {false, true}) EXPECT_EQ(outcomeOf(*flat, c.t, z, rhs), want) << c.what << ", rhs " << rhs;
  }
}

// A state at which an element's mass is not positive or not finite, or its force not finite,
// is left to the body: both paths fail alike, the body naming the element or the factor.
// Element 2 of the chain of masses 2 + c·q² and forces −8·q gets the value in z(at): its q
// (at = 2) or its u (at = 6).
TEST(FlatForm, FlexibleBodyLeavesABadStateToTheBody) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char *what;
    double c, value;
    int at;
  } cases[] = {
      {"mass 0", -0.5, 2, 2},
      {"negative mass", -0.5, 3, 2},
      {"infinite mass", 0.5, 1e200, 2},
      {"infinite force", 0, 1e308, 2},
      {"coordinate not a number", 0.5, nan, 2},
      {"infinite coordinate", 0, inf, 2},
      {"infinite velocity", 0.5, -inf, 6},
      {"velocity not a number", 0, nan, 6},
  };
  auto outcome = [](Jorvak::DynamicSystemSolver &s, const std::vector<double> &z, bool rhs) {
    return outcomeOf(s, 0.1, z, rhs);
  };
  for (const auto &c : cases)
    for (double d : {0.0, 0.1}) {
      const Build build = [&](Jorvak::DynamicSystemSolver &s) { flexibleChain(s, 4, c.c, d); };
      auto flat = systemOf(build, true), element = systemOf(build, false);
      ASSERT_TRUE(flat->hasLeanEvaluation()) << c.what;
      std::vector<double> z(8, 0.5);
      z[c.at] = c.value;
      const std::string want = outcome(*element, z, false);
      EXPECT_EQ(want.rfind("error: ", 0), 0u) << c.what << ": " << want;
      for (bool rhs : {false, true}) EXPECT_EQ(outcome(*flat, z, rhs), want) << c.what << ", damping " << d << ", rhs " << rhs;
    }
}

// One element without a flat form sends the whole system down the element path, named.
TEST(FlatForm, AnElementWithoutOneKeepsTheElementPath) {
  const struct {
    const char *what;
    Build build;
    std::string refusal;
  } cases[] = {
      {"a lag reading a position sensor",
       [](Jorvak::DynamicSystemSolver &s) {
         springChain(s, 1);
         auto *q = new JorvakControl::GeneralizedPositionSensor("q");
         q->setObject(s.getObjects()[0]);
         s.addLink(q);
         s.addLink(lag("L", q, MatV(1, 1, talvix::INIT, -1.), MatV(1, 1, talvix::INIT, 1.)));
       },
       "/Link[q] has no flat form"},
      {"a line with a gravity head",
       [](Jorvak::DynamicSystemSolver &s) {
         nodeChain(s, 3);
         auto *line = static_cast<JorvakHydraulics::RigidLine *>(s.getObjects()[2]);
         line->setFrameOfReference(s.getFrameI());
         line->setDirection(talvix::Vec3({0, 0, 1}));
       },
       "/Object[line1] has no flat form"},
      {"a flexible body adding to its elements' mass matrix",
       [](Jorvak::DynamicSystemSolver &s) { s.addObject(new flexiblebody_test::CoupledChainBody("B", 4, 2, 8, 0.1)); },
       "/Object[B] has no flat form"},
      // The circuit analysis names the links it hands over by their index: D is the fourth.
      {"a circuit with a diode", [](Jorvak::DynamicSystemSolver &s) { ladder(s, 2, false, true); },
       "[created_by_ModellingInterface_3] has no flat form"},
  };
  for (const auto &c : cases) {
    auto s = std::make_unique<jorvak_test::EventSystem>("S");
    s->setMessageStreamActive(talvix::Atom::Info, false);
    c.build(*s);
    s->initialize();
    EXPECT_FALSE(s->hasLeanEvaluation()) << c.what;
    EXPECT_EQ(s->getFlatFormRefusal(), c.refusal) << c.what;
  }
}

// An interrupt is noticed at every flat evaluation, through the state and as a right-hand
// side, whether the form has one part (the chain of lags) or several: the first request goes
// to the integrator, a repeated one ends the evaluation with the error.
TEST(FlatForm, AnInterruptIsNoticedAtEachEvaluation) {
  struct ClearRequests {
    ~ClearRequests() {
      Jorvak::DynamicSystemSolver::exitRequest.store(false);
      Jorvak::DynamicSystemSolver::repeatedExitRequest.store(false);
    }
  } clear;
  const struct {
    const char *what;
    Build build;
  } cases[] = {
      {"one part", [](Jorvak::DynamicSystemSolver &s) { lagChain(s, 3); }},
      {"two parts",
       [](Jorvak::DynamicSystemSolver &s) {
         springChain(s, 2);
         lagChain(s, 2);
       }},
  };
  for (const auto &c : cases)
    for (bool rhs : {false, true}) {
      auto s = systemOf(c.build, true);
      ASSERT_TRUE(s->hasLeanEvaluation()) << c.what;
      const std::vector<double> z(s->getzSize(), 0.5);
      Jorvak::DynamicSystemSolver::exitRequest.store(true);
      EXPECT_EQ(outcomeOf(*s, 0.1, z, rhs).rfind("error: ", 0), std::string::npos) << c.what << ", rhs " << rhs;
      EXPECT_TRUE(s->getIntegratorExitRequest()) << c.what << ", rhs " << rhs;
      Jorvak::DynamicSystemSolver::repeatedExitRequest.store(true);
      const std::string ended = outcomeOf(*s, 0.2, z, rhs);
      EXPECT_EQ(ended.rfind("error: Jorvak: Integrator has not stopped integration! Terminate NOW by throwing an exception!", 0), 0u)
          << c.what << ", rhs " << rhs << ": " << ended;
      Jorvak::DynamicSystemSolver::exitRequest.store(false);
      Jorvak::DynamicSystemSolver::repeatedExitRequest.store(false);
    }
}

TEST(FlatForm, SignalsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  auto s = systemOf([](Jorvak::DynamicSystemSolver &sys) { lagChain(sys, 20); }, true);
  ASSERT_TRUE(s->hasLeanEvaluation());
  std::vector<double> z(s->getzSize(), 0.5), zd(z.size());
  s->evalzd(0, z.data(), zd.data());
  const long n = jorvak_test::allocationsOf([&] {
    for (int k = 0; k < 10; ++k) {
      s->evalzd(0.1 * k, z.data(), zd.data());
      s->setTime(0.1 * k);
      s->resetUpToDate();
      s->evalzd();
    }
  });
  EXPECT_EQ(n, 0);
}

} // namespace
