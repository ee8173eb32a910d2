// Circuits built in code: the analysis into meshes and branches (names, paths,
// orientations, dependencies), the component laws at set states, the currents of an RLC
// circuit under DOPRI5 against the closed forms, and the refused circuits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "kernel/core/graph.h"
#include "kernel/functions/constant_function.h"
#include "kernel/functions/sinusoidal_function.h"
#include "kernel/integrators/time_stepping_integrator.h"
#include "modules/electronics/branch_mesh.h"
#include "modules/electronics/electronic_links.h"
#include "modules/electronics/inductor.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/run_directory_test.h"

using namespace JorvakElectronics;
using talvix::VecV;

namespace {

ElectronicLink::Signal *constantVoltage(double U) { return new Jorvak::ConstantFunction<VecV(double)>(U); }

Terminal *A(ElectronicComponent *c) { return c->getTerminal("A"); }
Terminal *B(ElectronicComponent *c) { return c->getTerminal("B"); }

// Wires the components in a chain from the first's terminal A to the last's terminal B.
void chain(std::initializer_list<ElectronicComponent *> cs) {
  ElectronicComponent *prev = nullptr;
  for (auto *c : cs) {
    if (prev) connectTerminal(B(prev), A(c));
    prev = c;
  }
}

struct Circuit {
  std::unique_ptr<jorvak_test::EventSystem> sys = std::make_unique<jorvak_test::EventSystem>("S");
  template <class T>
  T *add(T *c) {
    sys->addModel(c);
    return c;
  }
  // The state indices of the charge and the current of the (first) mesh of c's branch (the
  // solver renames the objects of its dependency graphs, so they are found through c).
  static Mesh *meshOf(ElectronicComponent *c) { return c->getBranch()->getMeshes().at(0); }
  int current(ElectronicComponent *c) { return sys->getqSize() + meshOf(c)->getuInd(0); }
  int charge(ElectronicComponent *c) { return meshOf(c)->getqInd(); }
};

// V 10 ∥ (R 4, L 0.2) ∥ (R 2, L 0.5, C 0.01).
struct RLC : Circuit {
  VoltageSource *V = add(new VoltageSource("V"));
  Resistor *R1 = add(new Resistor("R1"));
  Inductor *L1 = add(new Inductor("L1"));
  Resistor *R2 = add(new Resistor("R2"));
  Inductor *L2 = add(new Inductor("L2"));
  Capacitor *C = add(new Capacitor("C"));
  RLC() {
    V->setVoltageSignal(constantVoltage(10));
    R1->setResistance(4);
    L1->setInductance(0.2);
    R2->setResistance(2);
    L2->setInductance(0.5);
    C->setCapacitance(0.01);
    connectTerminal(B(V), A(R1));
    chain({R1, L1});
    connectTerminal(B(L1), A(V));
    connectTerminal(B(V), A(R2));
    chain({R2, L2, C});
    connectTerminal(B(C), A(V));
  }
};

} // namespace

TEST(CircuitAnalysis, ParallelSourceResistorCapacitor) {
  VoltageSource V("V");
  Resistor R("R");
  Capacitor C("C");
  connectTerminal(B(&V), A(&R));
  connectTerminal(B(&R), A(&V));
  connectTerminal(B(&V), A(&C));
  connectTerminal(B(&C), A(&V));
  Jorvak::ModellingInterface *other = nullptr;
  std::vector<Jorvak::ModellingInterface *> models{other, &V, &R, &C, other};
  std::vector<Jorvak::Object *> objects;
  std::vector<Jorvak::Link *> links;
  V.processModellList(models, objects, links);
  EXPECT_EQ(models.size(), 2u);
  ASSERT_EQ(objects.size(), 5u);
  const char *names[] = {"Mesh0", "Mesh1", "Branch0", "Branch1", "Branch2"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(objects[i]->getName(), names[i]);
    EXPECT_EQ(objects[i]->getPath(), "[created_by_ModellingInterface_" + std::to_string(i) + "]");
  }
  ASSERT_EQ(links.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(links[i]->getPath(), "[created_by_ModellingInterface_" + std::to_string(i) + "]");
  EXPECT_EQ(V.getBranch()->getName(), "Branch0");
  EXPECT_EQ(V.getOrientation(), 1);
  EXPECT_EQ(R.getBranch()->getName(), "Branch1");
  EXPECT_EQ(R.getOrientation(), -1);
  EXPECT_EQ(C.getOrientation(), -1);
  auto *mesh0 = static_cast<Mesh *>(objects[0]);
  auto *mesh1 = static_cast<Mesh *>(objects[1]);
  auto *b0 = static_cast<Branch *>(objects[2]);
  auto *b1 = static_cast<Branch *>(objects[3]);
  ASSERT_EQ(mesh0->getBranches().size(), 2u);
  EXPECT_EQ(mesh0->getBranches()[0], b0);
  EXPECT_EQ(mesh0->getBranches()[1], b1);
  EXPECT_EQ(b0->getOrientations(), (std::vector<double>{1, 1}));
  EXPECT_EQ(b1->getOrientations(), (std::vector<double>{-1}));
  EXPECT_EQ(b0->getDependencies(), (std::vector<Jorvak::Element *>{mesh0, mesh1}));
  EXPECT_EQ(b1->getDependencies(), (std::vector<Jorvak::Element *>{mesh0}));
  for (auto *o : objects) delete o;
}

TEST(Components, Terminals) {
  Resistor R1("R1");
  EXPECT_EQ(R1.getTerminal("A")->getConnectedTerminals(), (std::vector<Terminal *>{R1.getTerminal("B")}));
  EXPECT_EQ(R1.getTerminal("C", false), nullptr);
  EXPECT_EQ(jorvak_test::errorOf([&] { R1.addTerminal(""); }), "A empty object name is not allowed!");
  // Never wired: the default branch, charge and current 0.
  EXPECT_EQ(R1.evalCurrent(), 0);
  EXPECT_EQ(R1.evalCharge(), 0);
}

// A value set in code that is not finite is refused when set, naming the component: once the
// circuit is analysed its path no longer does.
TEST(Components, ValuesThatAreNotFiniteAreRefusedWhenSet) {
  Resistor R("Rnan");
  Capacitor C("Cinf");
  const struct {
    std::function<void()> set;
    const char *message, *name;
  } cases[] = {
      {[&] { R.setResistance(NAN); }, "resistance must be finite, not nan", "Rnan"},
      {[&] { R.setResistance(-INFINITY); }, "resistance must be finite, not -inf", "Rnan"},
      {[&] { C.setCapacitance(INFINITY); }, "capacitance must be finite, not inf", "Cinf"},
  };
  for (const auto &k : cases) {
    try {
      k.set();
      ADD_FAILURE() << k.message << ": not refused";
    } catch (const Jorvak::JorvakError &e) {
      EXPECT_EQ(e.getErrorMessage(), k.message);
      EXPECT_NE(e.getPath().find(k.name), std::string::npos) << e.getPath();
    }
  }
}

// The laws at a set state of the RLC circuit: the mesh currents u0 (through R1) and u1
// (through R2), the charge of the second mesh (on C).
TEST(Components, LawsAtAState) {
  RLC c;
  c.sys->initialize();
  auto z = c.sys->evalz0();
  z(c.current(c.R1)) = 3;
  z(c.current(c.R2)) = -0.5;
  z(c.charge(c.R2)) = 2e-3;
  c.sys->setState(z);
  c.sys->resetUpToDate();
  EXPECT_DOUBLE_EQ(c.R1->evalCurrent(), 3);
  EXPECT_DOUBLE_EQ(c.R1->evalGeneralizedForce()(0), -12);
  EXPECT_DOUBLE_EQ(c.C->evalCharge(), 2e-3);
  EXPECT_DOUBLE_EQ(c.C->evalGeneralizedForce()(0), -0.2);
  EXPECT_DOUBLE_EQ(c.V->evalGeneralizedForce()(0), 10);
  EXPECT_EQ(jorvak_test::errorOf([&] { c.R1->updater(); }), "(ElectronicLink::updater): Not implemented!");
}

// A third mesh of the RLC circuit through the component under test and an inductor, its
// current set: the regularized laws of diode and switch (U 10).
TEST(Components, RegularizedDiodeAndSwitch) {
  const struct {
    bool diode;
    double current, voltage;
  } cases[] = {
      {true, -0.5, 5000}, {true, 0, 0},     {true, 0.3, 0},     {false, 0.005, -5},
      {false, 0.02, -10}, {false, 0.01, -10}, {false, -0.02, 10}, {false, 0, 0},
  };
  for (const auto &k : cases) {
    RLC c;
    ElectronicLink *x;
    if (k.diode)
      x = c.add(new Diode("X"));
    else {
      auto *s = c.add(new Switch("X"));
      s->setVoltageSignal(constantVoltage(10));
      x = s;
    }
    auto *l = c.add(new Inductor("L3"));
    connectTerminal(B(c.V), A(x));
    chain({x, l});
    connectTerminal(B(l), A(c.V));
    c.sys->initialize();
    auto z = c.sys->evalz0();
    z(c.current(l)) = k.current;
    c.sys->setState(z);
    c.sys->resetUpToDate();
    EXPECT_DOUBLE_EQ(x->evalCurrent(), k.current);
    EXPECT_NEAR(x->evalGeneralizedForce()(0), k.voltage, 1e-12) << (k.diode ? "diode " : "switch ") << k.current;
  }
}

TEST(Circuits, RLCCurrentsUnderDOPRI5) {
  RLC c;
  c.sys->initialize();
  jorvak_test::runDOPRI5(*c.sys, 1, 1e-3, 1e-10);
  const int i0 = c.current(c.R1), i1 = c.current(c.R2);
  double worst = 0;
  for (const auto &row : c.sys->rows) {
    const double t = row.t;
    worst = std::max(worst, std::fabs(row.z[i0] - 2.5 * (1 - std::exp(-20 * t))));
    worst = std::max(worst, std::fabs(row.z[i1] - 10 / (0.5 * 14) * std::exp(-2 * t) * std::sin(14 * t)));
  }
  EXPECT_LT(worst, 1e-8);
  EXPECT_GT(c.sys->rows.size(), 100u);
}

TEST(Circuits, MeshWithoutInductanceIsAnErrorNamingIt) {
  Circuit c;
  auto *V = c.add(new VoltageSource("V"));
  auto *R = c.add(new Resistor("R"));
  auto *L = c.add(new Inductor("L"));
  auto *R2 = c.add(new Resistor("R2"));
  V->setVoltageSignal(constantVoltage(1));
  connectTerminal(B(V), A(R));
  chain({R, L});
  connectTerminal(B(L), A(V));
  connectTerminal(B(V), A(R2));
  connectTerminal(B(R2), A(V));
  const std::string e = jorvak_test::errorOf([&] { c.sys->initialize(); });
  EXPECT_NE(e.find("(Mesh::init): the loop of the components \"V\", \"R2\" (the mesh through the branch Branch2) has no "
                   "inductance"),
            std::string::npos)
    << e;
}

TEST(Circuits, RefusedCircuits) {
  const struct {
    const char *what;
    std::function<void(Circuit &)> build;
    const char *message;
    const char *where = ""; // part of the path of the element that refuses it
  } cases[] = {
      {"ring without node",
       [](Circuit &c) {
         auto *R = c.add(new Resistor("R"));
         auto *L = c.add(new Inductor("L"));
         chain({R, L});
         connectTerminal(B(L), A(R));
       },
       "the ring of components through \"R\" has no node terminal"},
      {"dangling chain",
       [](Circuit &c) {
         auto *V = c.add(new VoltageSource("V"));
         auto *L = c.add(new Inductor("L"));
         auto *L2 = c.add(new Inductor("L2"));
         auto *R = c.add(new Resistor("Rdangling"));
         V->setVoltageSignal(constantVoltage(1));
         connectTerminal(B(V), A(L));
         connectTerminal(B(L), A(V));
         connectTerminal(B(V), A(L2));
         connectTerminal(B(L2), A(V));
         connectTerminal(B(V), A(R));
       },
       "the chain of components through \"Rdangling\" ends at a terminal wired to nothing"},
      {"two circuits",
       [](Circuit &c) {
         for (const char *s : {"1", "2"}) {
           auto *V = c.add(new VoltageSource(std::string("V") + s));
           auto *L = c.add(new Inductor(std::string("L") + s));
           auto *L2 = c.add(new Inductor(std::string("M") + s));
           V->setVoltageSignal(constantVoltage(1));
           connectTerminal(B(V), A(L));
           connectTerminal(B(L), A(V));
           connectTerminal(B(V), A(L2));
           connectTerminal(B(L2), A(V));
         }
       },
       "is not connected to the circuit of"},
      // Refused at the inductor, not as a mesh with no inductance.
      {"negative inductance",
       [](Circuit &c) {
         auto *V = c.add(new VoltageSource("V"));
         auto *L = c.add(new Inductor("Lneg"));
         auto *L2 = c.add(new Inductor("L2"));
         V->setVoltageSignal(constantVoltage(1));
         L->setInductance(-0.5);
         connectTerminal(B(V), A(L));
         connectTerminal(B(L), A(V));
         connectTerminal(B(V), A(L2));
         connectTerminal(B(L2), A(V));
       },
       "inductance must be ≥ 0, not -0.5", "Lneg"},
      {"source without signal",
       [](Circuit &c) {
         auto *V = c.add(new VoltageSource("Vnone"));
         auto *L = c.add(new Inductor("L"));
         auto *L2 = c.add(new Inductor("L2"));
         connectTerminal(B(V), A(L));
         connectTerminal(B(L), A(V));
         connectTerminal(B(V), A(L2));
         connectTerminal(B(L2), A(V));
       },
       "No voltage signal is given!"},
  };
  for (const auto &k : cases) {
    Circuit c;
    k.build(c);
    std::string path;
    const std::string e = jorvak_test::errorOf([&] {
      try {
        c.sys->initialize();
      } catch (const Jorvak::JorvakError &error) {
        path = error.getPath();
        throw;
      }
    });
    EXPECT_NE(e.find(k.message), std::string::npos) << k.what << ": " << e;
    EXPECT_NE(path.find(k.where), std::string::npos) << k.what << ": " << path;
  }
}

namespace {

// A resistive network of R–L edges (each R from a to b, then L 0.1) fed by a source of 10 V
// from node 0 to node 1. The terminals meeting at a node are wired to the first of them,
// which becomes the node terminal.
struct Network : Circuit {
  struct Edge {
    int a, b;
    double R;
  };
  std::vector<Resistor *> resistors;
  Network(int nodes, const std::vector<Edge> &edges) {
    std::vector<std::vector<Terminal *>> at(nodes);
    auto *V = add(new VoltageSource("V"));
    V->setVoltageSignal(constantVoltage(10));
    at[0].push_back(A(V));
    at[1].push_back(B(V));
    for (size_t k = 0; k < edges.size(); ++k) {
      auto *R = add(new Resistor("R" + std::to_string(k)));
      auto *L = add(new Inductor("L" + std::to_string(k)));
      R->setResistance(edges[k].R);
      L->setInductance(0.1);
      chain({R, L});
      at[edges[k].a].push_back(A(R));
      at[edges[k].b].push_back(B(L));
      resistors.push_back(R);
    }
    for (auto &ts : at)
      for (size_t i = 1; i < ts.size(); ++i) connectTerminal(ts[0], ts[i]);
  }
};

class SteadyCurrents : public jorvak_test::RunDirectoryTest {};

} // namespace

// The steady currents after the inductors' transients equal those of a nodal analysis of
// the resistive network: a ladder of three meshes and a bridge, both of which need the
// orientation of the branches after the first in each mesh from the walk around the loop.
TEST_F(SteadyCurrents, LadderAndBridgeAgainstNodalAnalysis) {
  const struct {
    const char *what;
    int nodes;
    std::vector<Network::Edge> edges;
  } cases[] = {
      {"ladder", 5, {{1, 2, 1}, {2, 0, 2}, {2, 3, 3}, {3, 0, 4}, {3, 4, 5}, {4, 0, 6}}},
      {"bridge", 4, {{1, 2, 1}, {1, 3, 2}, {2, 0, 3}, {3, 0, 4}, {2, 3, 5}}},
  };
  for (const auto &k : cases) {
    Network n(k.nodes, k.edges);
    n.sys->initialize();
    // The parts of a circuit declare their mass matrix constant: it is formed once.
    for (auto *g : n.sys->getDynamicSystems()) {
      auto *graph = dynamic_cast<Jorvak::Graph *>(g);
      ASSERT_NE(graph, nullptr);
      EXPECT_TRUE(graph->keepsMassMatrix()) << k.what;
    }
    jorvak_test::runDOPRI5(*n.sys, 20, 1, 1e-11);
    n.sys->resetUpToDate();
    std::string simulated = "[", edges = "[";
    for (size_t e = 0; e < k.edges.size(); ++e) {
      char buf[64];
      snprintf(buf, sizeof buf, "%.15g,", n.resistors[e]->evalCurrent());
      simulated += buf;
      snprintf(buf, sizeof buf, "(%d,%d,%.15g),", k.edges[e].a, k.edges[e].b, k.edges[e].R);
      edges += buf;
    }
    python("import numpy as np\nnodes = " + std::to_string(k.nodes) + "\nedges = " + edges + "]\nsim = np.array(" +
           simulated + "])\n" + R"py(
# Potentials: node 0 at 0, node 1 at 10 (the source); Kirchhoff's current law at the others.
G = np.zeros((nodes, nodes))
for a, b, R in edges:
    for i, j in ((a, a), (b, b)):
        G[i, j] += 1 / R
    G[a, b] -= 1 / R
    G[b, a] -= 1 / R
free = list(range(2, nodes))
rhs = -G[np.ix_(free, [1])][:, 0] * 10
V = np.zeros(nodes)
V[1] = 10
V[free] = np.linalg.solve(G[np.ix_(free, free)], rhs)
ref = np.array([(V[a] - V[b]) / R for a, b, R in edges])
assert np.allclose(sim, ref, rtol=0, atol=1e-8), (sim, ref)
)py");
    if (HasFailure()) ADD_FAILURE() << k.what;
  }
}

// The transients of the same networks, where inductors shared by meshes couple them in
// the mass matrix, against the edge currents of a potential formulation integrated by scipy:
// L·i' = V_a − V_b − R·i on every edge, the free potentials such that no node gains charge.
TEST_F(SteadyCurrents, TransientsAgainstEdgeCurrentFormulation) {
  const struct {
    int nodes;
    std::vector<Network::Edge> edges;
  } cases[] = {
      {5, {{1, 2, 1}, {2, 0, 2}, {2, 3, 3}, {3, 0, 4}, {3, 4, 5}, {4, 0, 6}}},
      {4, {{1, 2, 1}, {1, 3, 2}, {2, 0, 3}, {3, 0, 4}, {2, 3, 5}}},
  };
  for (const auto &k : cases) {
    Network n(k.nodes, k.edges);
    n.sys->initialize();
    jorvak_test::runDOPRI5(*n.sys, 0.3, 1e-2, 1e-11);
    std::string rows = "[", edges = "[", t = "[";
    char buf[64];
    // The resistor currents at each plot row, from the mesh currents of the rows.
    for (const auto &row : n.sys->rows) {
      snprintf(buf, sizeof buf, "%.12g,", row.t);
      t += buf;
      rows += "[";
      for (auto *R : n.resistors) {
        double I = 0;
        const auto &ms = R->getBranch()->getMeshes();
        for (size_t m = 0; m < ms.size(); ++m)
          I += R->getBranch()->getOrientations()[m] * row.z[n.sys->getqSize() + ms[m]->getuInd(0)];
        snprintf(buf, sizeof buf, "%.15g,", I * R->getOrientation());
        rows += buf;
      }
      rows += "],";
    }
    for (const auto &e : k.edges) {
      snprintf(buf, sizeof buf, "(%d,%d,%.15g),", e.a, e.b, e.R);
      edges += buf;
    }
    python("import numpy as np\nnodes = " + std::to_string(k.nodes) + "\nedges = " + edges + "]\nt = np.array(" + t +
           "])\nsim = np.array(" + rows + "])\n" + R"py(
from scipy.integrate import solve_ivp
L = 0.1
free = list(range(2, nodes))
def rhs(_, i):
    # Potentials: node 0 at 0, node 1 at 10; the free ones keep the sum of the edge current
    # derivatives at each free node zero.
    A = np.zeros((len(free), len(free)))
    b = np.zeros(len(free))
    for e, (a, c, R) in enumerate(edges):
        for node, s in ((a, -1), (c, 1)):  # current leaves a, enters c
            if node not in free:
                continue
            r = free.index(node)
            for other, sign in ((a, 1), (c, -1)):
                if other in free:
                    A[r, free.index(other)] += s * sign / L
                elif other == 1:
                    b[r] -= s * sign * 10 / L
            b[r] += s * R * i[e] / L
    V = np.zeros(nodes)
    V[1] = 10
    V[free] = np.linalg.solve(A, b)
    return [(V[a] - V[c] - R * i[e]) / L for e, (a, c, R) in enumerate(edges)]
ref = solve_ivp(rhs, (0, t[-1]), np.zeros(len(edges)), method="DOP853", rtol=1e-12, atol=1e-12, dense_output=True)
err = np.max(np.abs(sim - ref.sol(t).T))
assert err < 1e-8, err
)py");
  }
}

// Half-wave rectifier: a source 10·sin(2π·5·t) in parallel with a set-valued diode, R 1 and
// L 0.1 in series, and with R 2 and L 0.2. Time stepping with steps of 1e-5 s; the diode's
// current never goes negative and follows the piecewise solution (conducting while its
// current is positive, blocked at zero until the source drives it forward again).
TEST_F(SteadyCurrents, HalfWaveRectifierUnderTimeStepping) {
  Circuit c;
  auto *V = c.add(new VoltageSource("V"));
  auto *D = c.add(new Diode("D"));
  auto *R1 = c.add(new Resistor("R1"));
  auto *L1 = c.add(new Inductor("L1"));
  auto *R2 = c.add(new Resistor("R2"));
  auto *L2 = c.add(new Inductor("L2"));
  V->setVoltageSignal(new Jorvak::SinusoidalFunction<VecV(double)>(10, 5));
  D->setSetValued(true);
  R1->setResistance(1);
  L1->setInductance(0.1);
  R2->setResistance(2);
  L2->setInductance(0.2);
  connectTerminal(B(V), A(D));
  chain({D, R1, L1});
  connectTerminal(B(L1), A(V));
  connectTerminal(B(V), A(R2));
  chain({R2, L2});
  connectTerminal(B(L2), A(V));
  // The diode solves its impact row in the Gauss–Seidel scheme only.
  c.sys->setImpactSolver(Jorvak::DynamicSystemSolver::GaussSeidel);
  c.sys->initialize();
  Jorvak::TimeSteppingIntegrator integ;
  integ.setSystem(c.sys.get());
  integ.setEndTime(0.4);
  integ.setStepSize(1e-5);
  integ.setPlotStepSize(1e-3);
  integ.integrate();
  const int iD = c.current(D), i2 = c.current(R2);
  std::string t = "[", d = "[", r = "[";
  char buf[64];
  for (const auto &row : c.sys->rows) {
    snprintf(buf, sizeof buf, "%.12g,", row.t);
    t += buf;
    snprintf(buf, sizeof buf, "%.12g,", row.z[iD]);
    d += buf;
    snprintf(buf, sizeof buf, "%.12g,", row.z[i2]);
    r += buf;
  }
  python("import numpy as np\nt = np.array(" + t + "])\niD = np.array(" + d + "])\ni2 = np.array(" + r + "])\n" +
         R"py(
from scipy.integrate import solve_ivp
U = lambda t: 10 * np.sin(2 * np.pi * 5 * t)
assert len(t) > 300 and np.min(iD) >= -1e-9, np.min(iD)
# The diode's mesh: conducting, L i' = U - R i until i reaches 0; blocked until U > 0.
ref, t0 = [], 0.0
seg_t, seg_i = [], []
while t0 < t[-1]:
    ev = lambda s, y: y[0]
    ev.terminal, ev.direction = True, -1
    sol = solve_ivp(lambda s, y: [(U(s) - y[0]) / 0.1], (t0, t[-1]), [0.0], events=ev, dense_output=True,
                    rtol=1e-10, atol=1e-12, first_step=1e-9)
    seg_t.append((t0, sol.t[-1], sol.sol))
    t_end = sol.t[-1]
    k = np.floor(t_end * 5) + 1
    t0 = k / 5  # the next rise of the source
    seg_t.append((t_end, t0, None))
ref = np.zeros_like(t)
for a, b, s in seg_t:
    m = (t >= a) & (t <= b)
    if s is not None:
        ref[m] = s(t[m])[0]
assert np.max(np.abs(iD - ref)) < 1e-3, np.max(np.abs(iD - ref))
# The other mesh is linear: 0.2 i' = U - 2 i.
s2 = solve_ivp(lambda s, y: [(U(s) - 2 * y[0]) / 0.2], (0, t[-1]), [0.0], dense_output=True, rtol=1e-10, atol=1e-12)
assert np.max(np.abs(i2 - s2.sol(t)[0])) < 1e-3, np.max(np.abs(i2 - s2.sol(t)[0]))
)py");
}
