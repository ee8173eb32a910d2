// The system solver: the four stages, the flattened tree and its graphs, the sizes,
// evaluation and plotting of test systems built in code, the state files, the exit
// request and the solver base.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>

#include "kernel/bodies/frame.h"
#include "kernel/constraints/constraint.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/core/graph.h"
#include "kernel/core/group.h"
#include "kernel/core/jorvak_error.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/solver.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/child_process.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_test_objects.h"
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "visualisation/cube.h"
#include "visualisation/object_factory.h"
#include "testsupport/kernel_temp_dir_test.h"

using namespace Jorvak;
using jorvak_test::ChainLink;
using jorvak_test::FallingPoint;
using jorvak_test::SizedObject;

namespace {

std::string readFile(const std::string &name) {
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}



class SystemSolverTest : public jorvak_test::KernelTempDirTest {
 protected:
  // A system of the given name with gravity (0, -9.81, 0) and nothing plotted or drawn.
  std::unique_ptr<DynamicSystemSolver> makeSystem(const std::string &name = "TS", bool files = false) {
    auto sys = std::make_unique<DynamicSystemSolver>(name);
    talvix::Vec3 g;
    g(1) = -9.81;
    sys->getJorvakEnvironment()->setAccelerationOfGravity(g);
    if (!files) {
      sys->setPlotFeature(plotRecursive, false);
      sys->setPlotFeature(glimra, false);
    }
    return sys;
  }
};

TEST_F(SystemSolverTest, StagesAndSizesAreReported) {
  auto sys = makeSystem();
  sys->addObject(new FallingPoint("P"));
  auto out = std::make_shared<std::ostringstream>();
  auto act = std::make_shared<bool>(true);
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Info, act, out);
  sys->adoptMessageStreams(nullptr);
  sys->initialize();
  const std::string text = out->str();
  EXPECT_EQ(text.find("Initializing stage 0/3 \"resolveStringRef\" \n"), 0u) << text;
  for (const char *line : {"Initializing stage 1/3 \"preInit\" \n", "Initializing stage 2/3 \"plotting\" \n",
                           "Initializing stage 3/3 \"unknownStage\" \n", "Done initializing stage 3/3\n",
                           "qSize = 3\n", "uSize = 3\n", "xSize = 0\n", "hSize = 3\n", "laSize = 0\n",
                           "uSize[1] = 3\n", "LinkStatusRegSize = 0\n",
                           "Evaluation: element by element: /Object[P] has no flat form\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

// Three objects: the second depends on the first, the third on nothing.
TEST_F(SystemSolverTest, DependentObjectsFormGraphs) {
  auto sys = makeSystem();
  auto *a = new SizedObject("A", 1, 1), *b = new SizedObject("B", 1, 1), *c = new SizedObject("C", 1, 1);
  b->addDependency(a);
  sys->addObject(a);
  sys->addObject(b);
  sys->addObject(c);
  sys->initialize();
  ASSERT_EQ(sys->getDynamicSystems().size(), 1u);
  auto *g = dynamic_cast<Graph *>(sys->getDynamicSystems()[0]);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->getName(), "InvisibleGraph_0");
  ASSERT_EQ(g->getObjectsByLevel().size(), 2u);
  EXPECT_EQ(g->getObjectsByLevel()[0][0], a);
  EXPECT_EQ(g->getObjectsByLevel()[1][0], b);
  EXPECT_EQ(a->getName(), "Object_graph_0");
  EXPECT_EQ(b->getName(), "Object_graph_1");
  EXPECT_EQ(c->getName(), "Object_absolute_2");
  ASSERT_EQ(sys->getObjects().size(), 1u);
  EXPECT_EQ(b->getPath(), "/Object[B]");
}

// Listed in reverse (the first depends on the second): one graph, numbered in level order,
// and the state table follows the levels.
TEST_F(SystemSolverTest, ReverseListedDependencyFormsOneGraphInLevelOrder) {
  auto sys = makeSystem();
  auto *second = new FallingPoint("second"), *first = new FallingPoint("first");
  second->addDependency(first);
  sys->addObject(second);
  sys->addObject(first);
  sys->initialize();
  ASSERT_EQ(sys->getDynamicSystems().size(), 1u);
  EXPECT_EQ(first->getqInd(), 0);
  EXPECT_EQ(second->getqInd(), 3);
  sys->writeStateTable("statetable.asc");
  std::string expected;
  for (const char *name : {"/Object[first]", "/Object[second]"})
    for (int k = 0; k < 3; ++k) expected += std::string(name) + " q " + std::to_string(k) + "\n";
  for (const char *name : {"/Object[first]", "/Object[second]"})
    for (int k = 0; k < 3; ++k) expected += std::string(name) + " u " + std::to_string(k) + "\n";
  EXPECT_EQ(readFile("statetable.asc"), expected);
  sys->writeStateTable("again.asc");
  EXPECT_EQ(readFile("again.asc"), expected);
}

// Flattening renames every element and adds it to the solver again: each one is then found
// by its new name and none by its old one, wherever in the tree it stood (a name index
// that missed a rename would give a stale answer or refuse an addition).
TEST_F(SystemSolverTest, FlatteningFindsEveryElementByItsNewName) {
  auto sys = makeSystem();
  auto *group = new Group("G");
  std::vector<Object *> objects;
  for (int i = 0; i < 4; ++i) {
    objects.push_back(new SizedObject("A" + std::to_string(i), 1, 1));
    sys->addObject(objects.back());
    objects.push_back(new SizedObject("B" + std::to_string(i), 1, 1));
    group->addObject(objects.back());
  }
  sys->addGroup(group);
  sys->initialize();
  ASSERT_EQ(sys->getObjects().size(), objects.size());
  for (Object *obj : sys->getObjects()) {
    EXPECT_EQ(obj->getName().rfind("Object_absolute_", 0), 0u) << obj->getName();
    EXPECT_EQ(sys->getObject(obj->getName(), false), obj);
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sys->getObject("A" + std::to_string(i), false), nullptr);
    EXPECT_EQ(sys->getObject("B" + std::to_string(i), false), nullptr);
  }
  ASSERT_FALSE(sys->getFrames().empty());
  for (Frame *frm : sys->getFrames())
    EXPECT_EQ(sys->getFrame(frm->getName(), false), frm);
  EXPECT_EQ(sys->getFrame("I", false), nullptr);
}

// A constraint joining two objects puts both in one graph; it keeps its own place.
TEST_F(SystemSolverTest, ConstraintJoinsItsObjectsInOneGraph) {
  auto sys = makeSystem();
  auto *a = new SizedObject("A", 1, 1), *b = new SizedObject("B", 1, 1);
  auto *con = new Constraint("C");
  con->addDependency(a);
  con->addDependency(b);
  sys->addObject(a);
  sys->addObject(b);
  sys->addConstraint(con);
  sys->initialize();
  ASSERT_EQ(sys->getDynamicSystems().size(), 1u);
  EXPECT_EQ(sys->getDynamicSystems()[0]->getObjects().size(), 2u);
  EXPECT_EQ(con->getName(), "Constraint_0");
  EXPECT_EQ(sys->getConstraints()[0], con);
}

// A long chain is collected without deep recursion, in one graph.
TEST_F(SystemSolverTest, LongChainFormsOneGraph) {
  auto sys = makeSystem();
  ChainLink *prev = nullptr;
  for (int i = 0; i < 2000; ++i) {
    auto *l = new ChainLink("L" + std::to_string(i), prev);
    sys->addObject(l);
    prev = l;
  }
  sys->initialize();
  ASSERT_EQ(sys->getDynamicSystems().size(), 1u);
  EXPECT_EQ(sys->getDynamicSystems()[0]->getObjects().size(), 2000u);
  EXPECT_EQ(sys->getuSize(0), 2000);
}

TEST_F(SystemSolverTest, DependencyCycleIsRefused) {
  auto sys = makeSystem();
  auto *a = new SizedObject("A", 1, 1), *b = new SizedObject("B", 1, 1);
  a->addDependency(b);
  b->addDependency(a);
  sys->addObject(a);
  sys->addObject(b);
  try {
    sys->initialize();
    ADD_FAILURE();
  } catch (const JorvakError &e) {
    EXPECT_EQ(e.getErrorMessage(), "The dependencies of this element form a cycle.");
  }
}

TEST_F(SystemSolverTest, DefaultMassMatrixFactor) {
  // An object with the mass matrix [[4, 2], [2, 5]] gets the factor [[2, 0], [1, 2]].
  class TwoByTwo : public SizedObject {
   public:
    TwoByTwo() : SizedObject("M", 2, 2) {}
    void updateM() override {
      M.ej(0, 0) += 4;
      M.ej(1, 0) += 2;
      M.ej(1, 1) += 5;
    }
  };
  auto sys = makeSystem();
  auto *o = new TwoByTwo;
  sys->addObject(o);
  sys->initialize();
  sys->resetUpToDate();
  o->updateLLM();
  const talvix::SymMat &L = o->getLLM();
  EXPECT_DOUBLE_EQ(L(0, 0), 2);
  EXPECT_DOUBLE_EQ(L(1, 0), 1);
  EXPECT_DOUBLE_EQ(L(1, 1), 2);
}

// Each child keeps its block of T, M and the factor in storage of its own; the system's T, M
// and LLM are assembled from them (zero between the blocks), also after the blocks change.
TEST_F(SystemSolverTest, DenseMassMatrixFromTheBlocks) {
  class Scaled : public SizedObject {
   public:
    Scaled(const std::string &name, double s_) : SizedObject(name, 2, 2), s(s_) {}
    void updateM() override {
      M.ej(0, 0) += 4 * s;
      M.ej(1, 0) += 2 * s;
      M.ej(1, 1) += 5 * s;
    }
    void updateT() override {
      T.e(0, 0) = s;
      T.e(1, 0) = 1;
      T.e(1, 1) = s;
    }
    double s;
  };
  auto sys = makeSystem();
  auto *a = new Scaled("A", 1), *b = new Scaled("B", 4);
  sys->addObject(a);
  sys->addObject(b);
  sys->addObject(new SizedObject("C", 1, 0));
  sys->initialize();
  // The dense matrices grow with the square of the size: the state derivative needs none of them.
  sys->resetUpToDate();
  sys->evalzd();
  EXPECT_EQ(sys->getMParent().size(), 0);
  EXPECT_EQ(sys->getLLMParent().size(), 0);
  EXPECT_EQ(sys->getTParent().rows(), 0);
  for (double sb : {4.0, 9.0}) {
    b->s = sb;
    sys->resetUpToDate();
    const talvix::SymMat &M = sys->evalM();
    const talvix::SymMat &L = sys->evalLLM();
    ASSERT_EQ(M.size(), 4);
    EXPECT_EQ(a->getM().ldim(), 2);
    EXPECT_DOUBLE_EQ(M(1, 0), 2);
    EXPECT_DOUBLE_EQ(M(3, 3), 5 * sb);
    EXPECT_DOUBLE_EQ(M(2, 1), 0);
    EXPECT_DOUBLE_EQ(L(1, 0), 1);
    EXPECT_DOUBLE_EQ(L(2, 2), 2 * std::sqrt(sb));
    EXPECT_DOUBLE_EQ(L(3, 0), 0);
    const talvix::Mat &T = sys->evalT();
    EXPECT_DOUBLE_EQ(T(3, 2), 1);
    EXPECT_DOUBLE_EQ(T(3, 3), sb);
    EXPECT_DOUBLE_EQ(T(2, 1), 0);
  }
  // A block that is not positive definite is refused by the small factorisation too; the
  // error is the object's, with the time and the factorisation's message.
  b->s = -1;
  sys->resetUpToDate();
  try {
    sys->evalLLM();
    ADD_FAILURE();
  } catch (const JorvakError &e) {
    EXPECT_EQ(e.getErrorMessage(), "mass matrix not positive definite at t = 0 (a mass or an inertia that is 0, "
                                   "negative or not a number?): Exception in facLL: dpotrf exited with info=1");
    EXPECT_EQ(e.getPath(), "/Object[B]");
  }
}

// A chain link that counts its mass matrix updates; it declares its mass constant, or its
// diagonal entry grows with the square of its position (state-dependent, the default).
class CountingChainLink : public ChainLink {
 public:
  CountingChainLink(const std::string &name, CountingChainLink *previous, bool constant, double mass)
      : ChainLink(name, previous), varying(!constant), extra(mass - 2) {
    nonConstantMassMatrix = varying;
  }
  void updateM() override {
    ++mUpdates;
    ChainLink::updateM();
    const int own = hSize[0] - 1;
    M.ej(own, own) += extra + (varying ? q.e(0) * q.e(0) : 0);
  }
  int mUpdates{0};

 private:
  bool varying;
  double extra;
};

// A chain of 30 links in one graph (tridiagonal M, above the order of the small dense
// loops): a graph of constant masses forms and factorises M once and solves in its profile;
// one state-dependent mass makes the whole graph form and factorise M at every evaluation.
// Either way M·ud = h at every state, and a block that is not positive definite is the error
// of the object at whose row the factorisation failed.
TEST_F(SystemSolverTest, GraphKeepsAConstantMassMatrixAndRefactorsAVaryingOne) {
  struct Case {
    const char *what;
    int varyingLink;  // -1: none
    int negativeLink;  // -1: none
  };
  const int n = 30;
  for (const Case &c : {Case{"constant", -1, -1}, Case{"one varying", 17, -1}, Case{"constant, not positive definite", -1, 7},
                        Case{"varying, not positive definite", 3, 7}}) {
    SCOPED_TRACE(c.what);
    auto sys = makeSystem();
    std::vector<CountingChainLink *> links;
    for (int i = 0; i < n; ++i) {
      links.push_back(new CountingChainLink("L" + std::to_string(i), links.empty() ? nullptr : links.back(),
                                            i != c.varyingLink, i == c.negativeLink ? -50 : 2));
      sys->addObject(links.back());
    }
    sys->initialize();
    ASSERT_EQ(sys->getDynamicSystems().size(), 1u);
    auto *graph = dynamic_cast<Graph *>(sys->getDynamicSystems()[0]);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->keepsMassMatrix(), c.varyingLink < 0);
    if (c.negativeLink >= 0) {
      sys->resetUpToDate();
      try {
        sys->evalzd();
        ADD_FAILURE() << "no error";
      } catch (const JorvakError &e) {
        EXPECT_EQ(e.getPath(), "/Object[L" + std::to_string(c.negativeLink) + "]");
        EXPECT_NE(e.getErrorMessage().find("mass matrix not positive definite at t = 0"), std::string::npos)
            << e.getErrorMessage();
        EXPECT_NE(e.getErrorMessage().find("info=" + std::to_string(c.negativeLink + 1)), std::string::npos)
            << e.getErrorMessage();
      }
      continue;
    }
    for (int state = 1; state <= 3; ++state) {
      for (int i = 0; i < 2 * n; ++i) sys->getState()(i) = std::sin(state + 0.3 * i);
      sys->resetUpToDate();
      const talvix::Vec &zd = sys->evalzd();
      const talvix::SymMat &M = sys->evalM();
      const talvix::Vec &h = sys->geth(0);
      for (int i = 0; i < n; ++i) {
        double r = -h(i), scale = std::abs(h(i));
        for (int k = 0; k < n; ++k) {
          r += M(i, k) * zd(n + k);
          scale += std::abs(M(i, k) * zd(n + k));
        }
        EXPECT_LE(std::abs(r), 1e-14 * scale) << "state " << state << ", row " << i;
      }
      const double q = sys->getState()(c.varyingLink < 0 ? 0 : c.varyingLink);
      EXPECT_DOUBLE_EQ(M(c.varyingLink < 0 ? 0 : c.varyingLink, c.varyingLink < 0 ? 0 : c.varyingLink),
                       2 + (c.varyingLink < 0 ? 0 : q * q));
      for (auto *l : links) EXPECT_EQ(l->mUpdates, c.varyingLink < 0 ? 1 : state);
    }
    EXPECT_EQ(graph->solvesInProfile(), c.varyingLink < 0);
  }
}

// The system solver's reset visits only the elements that keep flags of their own: one whose
// cached values are StaleFlags is not visited, yet they go stale by the evaluation clock; its
// own reset still marks them stale at once.
TEST_F(SystemSolverTest, ResetVisitsOnlyElementsWithFlagsOfTheirOwn) {
  class Visited : public SizedObject {
   public:
    using SizedObject::SizedObject;
    void resetUpToDate() override {
      ++visits;
      SizedObject::resetUpToDate();
    }
    int visits{0};
  };
  class ByClock : public SizedObject {
   public:
    using SizedObject::SizedObject;
    void resetUpToDate() final {
      ++visits;
      cached = true;
    }
    bool needsResetVisit() const final { return false; }
    void compute() { cached = false; }
    bool stale() const { return cached; }
    int visits{0};

   private:
    StaleFlag cached;
  };
  auto sys = makeSystem();
  auto *visited = new Visited("V", 1, 1);
  auto *byClock = new ByClock("C", 1, 1);
  sys->addObject(visited);
  sys->addObject(byClock);
  sys->initialize();
  const int visits = visited->visits, clockVisits = byClock->visits;
  for (int k = 1; k <= 3; ++k) {
    byClock->compute();
    EXPECT_FALSE(byClock->stale());
    sys->resetUpToDate();
    EXPECT_TRUE(byClock->stale());
    EXPECT_EQ(visited->visits, visits + k);
  }
  EXPECT_EQ(byClock->visits, clockVisits);
  byClock->compute();
  byClock->resetUpToDate();
  EXPECT_TRUE(byClock->stale());
}

// Free fall from q0 with u0 under g = (0, -9.81, 0): a plain RK4 loop over evalzd, alone
// and as the second object of a graph.
TEST_F(SystemSolverTest, FreeFallByRungeKutta) {
  for (bool inGraph : {false, true}) {
    auto sys = makeSystem();
    auto *p = new FallingPoint("P");
    p->setq0(talvix::Vec({1.0, 2.0, 3.0}));
    p->setu0(talvix::Vec({0.5, 4.0, -1.0}));
    sys->addObject(p);
    if (inGraph) {
      auto *base = new FallingPoint("base", 3.0);
      p->addDependency(base);
      sys->addObject(base);
    }
    sys->initialize();
    talvix::Vec z = sys->evalz0();
    const int n = sys->getzSize();
    const double h = 0.01;
    std::vector<double> z0(z.begin(), z.end()), k[4];
    auto f = [&](const std::vector<double> &state, double t, std::vector<double> &out) {
      for (int i = 0; i < n; ++i) sys->getState()(i) = state[i];
      sys->setTime(t);
      sys->resetUpToDate();
      const talvix::Vec &zd = sys->evalzd();
      out.assign(zd.begin(), zd.end());
    };
    std::vector<double> y = z0, tmp(n);
    double t = 0;
    for (int step = 0; step < 100; ++step) {
      f(y, t, k[0]);
      for (int i = 0; i < n; ++i) tmp[i] = y[i] + h / 2 * k[0][i];
      f(tmp, t + h / 2, k[1]);
      for (int i = 0; i < n; ++i) tmp[i] = y[i] + h / 2 * k[1][i];
      f(tmp, t + h / 2, k[2]);
      for (int i = 0; i < n; ++i) tmp[i] = y[i] + h * k[2][i];
      f(tmp, t + h, k[3]);
      for (int i = 0; i < n; ++i) y[i] += h / 6 * (k[0][i] + 2 * k[1][i] + 2 * k[2][i] + k[3][i]);
      t += h;
    }
    const int q = p->getqInd();
    const double q0[3] = {1, 2, 3}, u0[3] = {0.5, 4, -1}, g[3] = {0, -9.81, 0};
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(y[q + i], q0[i] + u0[i] * t + 0.5 * g[i] * t * t, 1e-12) << "in graph " << inGraph;
  }
}

TEST_F(SystemSolverTest, ForceVectorIsEvaluatedOncePerState) {
  auto sys = makeSystem();
  auto *p = new FallingPoint("P");
  sys->addObject(p);
  sys->initialize();
  sys->evalz0();
  sys->resetUpToDate();
  sys->evalzd();
  sys->evalzd();
  EXPECT_EQ(p->hEvaluations, 1);
  sys->resetUpToDate();
  sys->evalzd();
  EXPECT_EQ(p->hEvaluations, 2);
}

// After a warm-up an evaluation allocates nothing: independent objects and a chain.
TEST_F(SystemSolverTest, EvaluationAllocatesNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  for (bool asChain : {false, true}) {
    auto sys = makeSystem();
    ChainLink *prev = nullptr;
    for (int i = 0; i < 20; ++i) {
      if (asChain) {
        auto *l = new ChainLink("L" + std::to_string(i), prev);
        sys->addObject(l);
        prev = l;
      } else
        sys->addObject(new FallingPoint("P" + std::to_string(i)));
    }
    sys->initialize();
    sys->evalz0();
    sys->resetUpToDate();
    sys->evalzd();
    const long n = jorvak_test::allocationsOf([&] {
      for (int k = 0; k < 10; ++k) {
        sys->getState()(0) += 0.1;
        sys->resetUpToDate();
        sys->evalzd();
      }
    });
    EXPECT_EQ(n, 0) << (asChain ? "chain" : "independent objects");
  }
}

// A plot row writes into rows laid out by the plotting stage: after a warm-up, rows within
// one block of the series' row cache allocate nothing (the flush interval is long enough
// that no flush falls in between).
TEST_F(SystemSolverTest, PlotRowsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  auto sys = makeSystem("TS", true);
  sys->setPlotFeature(glimra, false);
  sys->setFlushInterval(1e6);
  for (int i = 0; i < 5; ++i) sys->addObject(new FallingPoint("P" + std::to_string(i)));
  sys->initialize();
  sys->evalz0();
  auto row = [&](int k) {
    sys->setTime(0.01 * k);
    sys->resetUpToDate();
    sys->plot();
  };
  for (int k = 0; k < 10; ++k) row(k);
  const long n = jorvak_test::allocationsOf([&] {
    for (int k = 10; k < 60; ++k) row(k);
  });
  EXPECT_EQ(n, 0);
}

TEST_F(SystemSolverTest, StateVectorFile) {
  auto sys = makeSystem();
  auto *p = new FallingPoint("P");
  p->setq0(talvix::Vec({1.0, -0.5, 0.0}));
  sys->addObject(p);
  sys->initialize();
  sys->evalz0();
  sys->writez("statevector.asc", false);
  EXPECT_EQ(readFile("statevector.asc"),
            "1.0000000000000000e+00\n-5.0000000000000000e-01\n0.0000000000000000e+00\n"
            "0.0000000000000000e+00\n0.0000000000000000e+00\n0.0000000000000000e+00\n");
}

TEST_F(SystemSolverTest, EmptySystemWritesEmptyStateFiles) {
  auto sys = makeSystem();
  sys->initialize();
  sys->writez("statevector.asc", false);
  sys->writeStateTable("statetable.asc");
  EXPECT_EQ(readFile("statevector.asc"), "");
  EXPECT_EQ(readFile("statetable.asc"), "");
}

TEST_F(SystemSolverTest, UnwritableStateFilesAreReported) {
  auto sys = makeSystem();
  sys->initialize();
  const std::string bad = "no-such-directory/state.asc";
  for (auto write : {std::function<void()>([&] { sys->writez(bad, false); }),
                     std::function<void()>([&] { sys->writeStateTable(bad); })}) {
    try {
      write();
      ADD_FAILURE() << "no error";
    } catch (const JorvakError &e) {
      EXPECT_NE(e.getErrorMessage().find(bad), std::string::npos) << e.getErrorMessage();
    }
  }
}

// Each state file is replaced whole: one that the disk cannot take (a file-size limit below
// its size) is an error naming it and the cause, and the last file stays as it was; a write
// that succeeds leaves no temporary beside the file.
TEST_F(SystemSolverTest, StateFilesAreReplacedWhole) {
  auto sys = makeSystem();
  sys->addObject(new FallingPoint("P"));
  sys->initialize();
  sys->evalz0();
  struct Case {
    const char *file;
    std::function<void()> write;
  };
  const Case cases[] = {{"statevector.asc", [&] { sys->writez("statevector.asc", false); }},
                        {"statetable.asc", [&] { sys->writeStateTable("statetable.asc"); }}};
  const std::string last = "the last run's file\n";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    jorvak_test::writeFile(c.file, last);
    const auto child = jorvak_test::runInChild([&] {
      // Six lines of either file do not fit in 16 bytes.
      const jorvak_test::FileSizeLimit full(16);
      if (!full.isActive()) std::_Exit(2);
      try {
        c.write();
        std::cout << "no error" << std::endl;
      } catch (const JorvakError &e) {
        std::cout << "error " << e.getErrorMessage() << std::endl;
      }
      std::exit(0);
    });
    ASSERT_TRUE(child.exited()) << "signal " << child.signal << ": " << child.output;
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find(std::string("'") + c.file + "': File too large"), std::string::npos) << child.output;
    EXPECT_EQ(readFile(c.file), last);
    EXPECT_EQ(jorvak_test::replacementTemporariesIn("."), "");
    c.write();
    const std::string written = readFile(c.file);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 6) << written;
    EXPECT_EQ(jorvak_test::replacementTemporariesIn("."), "");
  }
}

TEST_F(SystemSolverTest, HDF5StateFileRoundTrip) {
  auto sys = makeSystem();
  auto *p = new FallingPoint("P");
  p->setq0(talvix::Vec({1.0, 2.0, 3.0}));
  sys->addObject(p);
  sys->initialize();
  sys->evalz0();
  sys->writez("z.h5");
  p->setq0(talvix::Vec({0.0, 0.0, 0.0}));
  sys->readz0("z.h5");
  sys->evalz0();
  EXPECT_EQ(sys->getState()(2), 3.0);
}

// A state file that the disk cannot take (a file-size limit, SIGXFSZ ignored): an error
// that names the file and the cause, and the process ends normally.
TEST_F(SystemSolverTest, HDF5StateFileOntoAFullDiskIsAnError) {
  auto sys = makeSystem();
  sys->addObject(new FallingPoint("P"));
  sys->initialize();
  sys->evalz0();
  const auto child = jorvak_test::runInChild([&] {
    const jorvak_test::FileSizeLimit full(1500);
    if (!full.isActive()) std::_Exit(2);
    try {
      sys->writez("z.h5");
      std::cout << "no error" << std::endl;
    } catch (const std::exception &e) {
      std::cout << "error " << e.what() << std::endl;
    }
    std::exit(0);
  });
  ASSERT_TRUE(child.exited()) << "signal " << child.signal << ": " << child.output;
  EXPECT_EQ(child.status, 0) << child.output;
  EXPECT_NE(child.output.find("error In element z.h5"), std::string::npos) << child.output;
  EXPECT_NE(child.output.find("File too large"), std::string::npos) << child.output;
}

// Names become the plot and visualisation file names: a name that would leave the run
// directory is refused.
TEST_F(SystemSolverTest, SystemNameMustBeAPlainFileName) {
  for (const char *name : {"../evil", "a/b", "..", "bad\\name", "tab\tname"}) {
    auto sys = makeSystem(name, true);
    try {
      sys->initialize();
      ADD_FAILURE() << name;
    } catch (const JorvakError &e) {
      EXPECT_NE(e.getErrorMessage().find("cannot name a file"), std::string::npos) << e.getErrorMessage();
    }
  }
  EXPECT_FALSE(boost::filesystem::exists(dir.parent_path() / "evil.jvkh5"));
}

// A second initialisation would create the plot file again while the system writes it (and
// wait for itself for ever): refused, after a good first one and after a failed one alike;
// the files close where the run ends, checked, and a second close is nothing.
TEST_F(SystemSolverTest, SecondInitializationIsRefused) {
  for (const bool firstFails : {false, true}) {
    auto sys = makeSystem(firstFails ? "bad/name" : "Twice", true);
    sys->addObject(new FallingPoint("P"));
    if (firstFails)
      EXPECT_THROW(sys->initialize(), JorvakError);
    else
      sys->initialize();
    try {
      sys->initialize();
      ADD_FAILURE() << "no error";
    } catch (const JorvakError &e) {
      EXPECT_NE(e.getErrorMessage().find("the system is already initialised"), std::string::npos) << e.getErrorMessage();
    }
    sys->closePlotFiles();
    sys->closePlotFiles();
  }
  EXPECT_TRUE(boost::filesystem::exists("Twice.jvkh5"));
}

// A sub-system that plots under a parent that does not has no place for its groups.
TEST_F(SystemSolverTest, PlottingSubsystemUnderSilentParent) {
  auto sys = makeSystem("TS", true);
  sys->setPlotFeature(plotRecursive, false);
  sys->setPlotFeature(glimra, false);
  sys->setPlotFeatureForChildren(plotRecursive, false);
  sys->setPlotFeatureForChildren(glimra, false);
  auto *sub = new DynamicSystem("G");
  sub->setPlotFeature(plotRecursive, true);
  sub->setPlotFeature(glimra, true);
  sub->setPlotFeatureForChildren(plotRecursive, true);
  auto *p = new FallingPoint("P");
  sub->addObject(p);
  sys->addGroup(sub);
  EXPECT_NO_THROW(sys->initialize());
  EXPECT_EQ(sub->getPlotGroup(), nullptr);
  EXPECT_EQ(sub->getGlimraGrp(), nullptr);
}

TEST_F(SystemSolverTest, SolverSettings) {
  auto sys = makeSystem();
  EXPECT_EQ(sys->getSolverInfo(), "fixedpoint");
  EXPECT_EQ(sys->getSmoothSolver(), DynamicSystemSolver::direct);
  sys->setConstraintSolver(DynamicSystemSolver::unknownSolver);
  try {
    sys->initialize();
    ADD_FAILURE();
  } catch (const JorvakError &e) {
    EXPECT_EQ(e.getErrorMessage(), "(DynamicSystemSolver::init): constraint solver unknown");
    EXPECT_EQ(e.getPath(), "/");
  }
}

TEST_F(SystemSolverTest, ConstraintSolverNameFromXML) {
  struct Case {
    const char *name;
    DynamicSystemSolver::Solver solver;
  };
  for (const Case &c : {Case{"GaussSeidel", DynamicSystemSolver::GaussSeidel},
                        Case{"rootfinding", DynamicSystemSolver::rootfinding},
                        Case{"Gauss", DynamicSystemSolver::unknownSolver}}) {
    auto *e = parse(std::string("<j:DynamicSystemSolver @J@ name=\"S\">\n"
                                "<j:frames/><j:contours/><j:groups/><j:objects/><j:links/><j:constraints/>"
                                "<j:observers/>\n<j:constraintSolver>\"") +
                    c.name + "\"</j:constraintSolver>\n</j:DynamicSystemSolver>");
    std::unique_ptr<DynamicSystemSolver> sys(ObjectFactory::createAndInit<DynamicSystemSolver>(e));
    EXPECT_EQ(sys->getConstraintSolver(), c.solver) << c.name;
  }
  // The unknown name is refused at the first stage that checks it, located at the system.
  auto *e = parse("<j:DynamicSystemSolver @J@ name=\"S\">\n"
                  "<j:frames/><j:contours/><j:groups/><j:objects/><j:links/><j:constraints/><j:observers/>\n"
                  "<j:constraintSolver>\"Gauss\"</j:constraintSolver>\n</j:DynamicSystemSolver>",
                  "gauss.xml");
  std::unique_ptr<DynamicSystemSolver> sys(ObjectFactory::createAndInit<DynamicSystemSolver>(e));
  sys->setPlotFeature(plotRecursive, false);
  sys->setPlotFeature(glimra, false);
  try {
    sys->initialize();
    ADD_FAILURE();
  } catch (const JorvakError &err) {
    const std::string what = err.what();
    EXPECT_NE(what.find("gauss.xml:1:"), std::string::npos) << what;
    EXPECT_NE(what.find("(DynamicSystemSolver::init): constraint solver unknown"), std::string::npos) << what;
  }
}

// The plot files' flush interval: a number of seconds, 0 (a flush at every row, as the series
// files read it) or more, else refused located at the setting; the setter and Python read it
// alike.
TEST_F(SystemSolverTest, FlushIntervalFromXML) {
  struct Case {
    const char *text;
    bool accepted;
  };
  for (const Case &c : {Case{"0.25", true}, Case{"3600", true}, Case{"0", true}, Case{"-1", false}, Case{"-0.5", false}}) {
    auto *e = parse(std::string("<j:DynamicSystemSolver @J@ name=\"S\">\n"
                                "<j:frames/><j:contours/><j:groups/><j:objects/><j:links/><j:constraints/>"
                                "<j:observers/>\n<j:flushInterval>") +
                        c.text + "</j:flushInterval>\n</j:DynamicSystemSolver>",
                    "flush.xml");
    std::unique_ptr<DynamicSystemSolver> sys;
    const std::string error =
        jorvak_test::errorOf([&] { sys.reset(ObjectFactory::createAndInit<DynamicSystemSolver>(e)); });
    if (c.accepted) {
      EXPECT_EQ(error, "") << c.text;
    } else {
      EXPECT_NE(error.find("flushInterval must be ≥ 0, not " + std::string(c.text)), std::string::npos)
          << c.text << ": " << error;
      EXPECT_NE(error.find("flush.xml:3"), std::string::npos) << c.text << ": " << error;
    }
  }
}

// The plot files' settings: a deflate level up to 9 (0 or below: none), a chunk of at least one
// row, any cache (1 row or less: none); a value out of range is refused at its line.
TEST_F(SystemSolverTest, PlotFileSettingsFromXML) {
  struct Case {
    const char *element, *text;
    const char *refusal;  // null: accepted
  };
  const Case cases[] = {
      {"compressionLevel", "9", nullptr},         {"compressionLevel", "0", nullptr},
      {"compressionLevel", "-1", nullptr},        {"compressionLevel", "10", "compressionLevel must be ≤ 9, not 10"},
      {"chunkSize", "1", nullptr},                {"chunkSize", "0", "chunkSize must be ≥ 1, not 0"},
      {"chunkSize", "-100", "chunkSize must be ≥ 1, not -100"},
      {"cacheSize", "0", nullptr},                {"cacheSize", "-1", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.text);
    auto *e = parse(std::string("<j:DynamicSystemSolver @J@ name=\"S\">\n"
                                "<j:frames/><j:contours/><j:groups/><j:objects/><j:links/><j:constraints/>"
                                "<j:observers/>\n<j:") +
                        c.element + ">" + c.text + "</j:" + c.element + ">\n</j:DynamicSystemSolver>",
                    "settings.xml");
    std::unique_ptr<DynamicSystemSolver> sys;
    const std::string error =
        jorvak_test::errorOf([&] { sys.reset(ObjectFactory::createAndInit<DynamicSystemSolver>(e)); });
    if (!c.refusal) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(std::string("settings.xml:3: ") + c.refusal), std::string::npos) << error;
    }
  }
}

TEST_F(SystemSolverTest, AddElementTakesObjectsAndLinksOnly) {
  auto sys = makeSystem();
  auto frame = std::make_unique<Frame>("F");
  try {
    sys->addElement(frame.get());
    ADD_FAILURE();
  } catch (const JorvakError &e) {
    EXPECT_EQ(e.getErrorMessage(), "(DynamicSystemSolver: addElement()): No such type of Element to add!");
  }
  auto *p = new FallingPoint("P");
  sys->addElement(p);
  EXPECT_EQ(sys->getObject("P"), p);
  EXPECT_EQ(sys->getElement("P"), nullptr);
}

// A link with two entries of internal state and nothing else.
class StatefulLink : public jorvak_test::PlainLink {
 public:
  using PlainLink::PlainLink;
  void calcisSize() override { isSize = 2; }
};

TEST_F(SystemSolverTest, GivenInternalStateIsAlsoTheNextOne) {
  auto sys = makeSystem();
  sys->addLink(new StatefulLink("L"));
  sys->initialize();
  ASSERT_EQ(sys->getisSize(), 2);
  talvix::Vec is(2);
  is(0) = 3;
  is(1) = -4;
  sys->setInternalState(is);
  // A step whose links leave their next internal state alone keeps the given one.
  sys->updateInternalState();
  EXPECT_EQ(sys->getInternalState()(0), 3);
  EXPECT_EQ(sys->getInternalState()(1), -4);
}

TEST_F(SystemSolverTest, SecondEnvironmentOfAClassIsRefused) {
  auto sys = makeSystem();
  auto second = std::make_unique<JorvakEnvironment>();
  try {
    sys->addEnvironment(second.get());
    second.release();
    ADD_FAILURE();
  } catch (const JorvakError &e) {
    EXPECT_EQ(e.getErrorMessage(),
              "An Environment of type Jorvak::JorvakEnvironment already exists in this DynamicSystemSolver.");
  }
  EXPECT_EQ(sys->getJorvakEnvironment(), sys->getJorvakEnvironment());

  // From XML: located at the second environment's element (file:line); the refused one is
  // deleted (the sanitizer build checks for leaks).
  auto *e = parse("<j:DynamicSystemSolver @J@ name=\"S\">\n"
                  "<j:frames/><j:contours/><j:groups/><j:objects/><j:links/><j:constraints/><j:observers/>\n"
                  "<j:environments>\n"
                  "<j:JorvakEnvironment><j:accelerationOfGravity>[0;0;-9.81]</j:accelerationOfGravity></j:JorvakEnvironment>\n"
                  "<j:JorvakEnvironment><j:accelerationOfGravity>[0;0;-1]</j:accelerationOfGravity></j:JorvakEnvironment>\n"
                  "</j:environments>\n</j:DynamicSystemSolver>",
                  "environments.xml");
  try {
    std::unique_ptr<DynamicSystemSolver> fromXML(ObjectFactory::createAndInit<DynamicSystemSolver>(e));
    ADD_FAILURE();
  } catch (const std::exception &err) {  // the factory's report of the failed candidate
    const std::string what = err.what();
    EXPECT_NE(what.find("environments.xml:5:"), std::string::npos) << what;
    EXPECT_NE(what.find("An Environment of type Jorvak::JorvakEnvironment already exists in this DynamicSystemSolver."),
              std::string::npos)
        << what;
  }
}

// The plot file read with h5py and the visualisation file checked by its schema: the Descriptions, the seven groups of every container and
// the "data" series with its column labels, time first.
TEST_F(SystemSolverTest, PlotFileLayout) {
  {
    auto sys = makeSystem("TS", true);
    auto cube = Glimra::ObjectFactory::create<Glimra::Cube>();
    cube->setName("ground");
    sys->getJorvakEnvironment()->addGlimraObject(cube);
    auto *sub = new Group("G");
    sub->addObject(new FallingPoint("P"));
    sys->addGroup(sub);
    sys->initialize();
    sys->evalz0();
    for (double t : {0.0, 0.5}) {
      sys->setTime(t);
      sys->resetUpToDate();
      sys->plot();
    }
  }
  std::ofstream("check.py") << R"py(
import h5py, sys
f = h5py.File("TS.jvkh5", "r")
kinds = ["frames", "contours", "groups", "objects", "links", "constraints", "observers"]
assert sorted(f.keys()) == sorted(kinds), list(f.keys())
assert f.attrs["Description"] == b"Object of class: Jorvak::DynamicSystemSolver" or \
       f.attrs["Description"] == "Object of class: Jorvak::DynamicSystemSolver", f.attrs["Description"]
g = f["groups/G"]
assert sorted(g.keys()) == sorted(kinds), list(g.keys())
p = g["objects/P"]
desc = p.attrs["Description"]
desc = desc.decode() if isinstance(desc, bytes) else desc
assert desc == "Object of class: jorvak_test::FallingPoint", desc
d = p["data"]
labels = [x.decode() if isinstance(x, bytes) else x for x in d.attrs["Column Label"]]
assert labels == ["time", "generalized position (0)", "generalized position (1)", "generalized position (2)"], labels
assert d.shape == (2, 4), d.shape
assert d[1, 0] == 0.5
)py";
  EXPECT_EQ(std::system("/usr/bin/python3 check.py"), 0);
  // The visualisation file: the system's group with its seven groups and the environment.
  EXPECT_EQ(std::system("xmllint --noout --nonet --schema " GLIMRA_XSD " TS.glmrx"), 0);
  const std::string xml = readFile("TS.glmrx");
  for (const char *name : {"name=\"TS\"", "name=\"groups\"", "name=\"G\"", "name=\"observers\"",
                           "name=\"environments\"", "name=\"ground\""})
    EXPECT_NE(xml.find(name), std::string::npos) << name << "\n" << xml;
}

// One interrupt (SIGINT, SIGTERM or SIGHUP): one request to the integrator, which ends the
// run at its next step (the evaluations go on until then); a second interrupt: the error at
// the next force evaluation. The plot file stays readable and the dispositions come back.
// Runs in a child process: the request is never cleared within a process.
TEST_F(SystemSolverTest, InterruptAsksTheIntegratorThenEndsTheRun) {
  auto child = [this](int sig) {
    auto old = std::signal(sig, SIG_DFL);
    auto sys = makeSystem("TS", true);
    sys->addObject(new FallingPoint("P"));
    auto out = std::make_shared<std::ostringstream>();
    talvix::Atom::setCurrentMessageStream(talvix::Atom::Info, std::make_shared<bool>(true), out);
    sys->adoptMessageStreams(nullptr);
    sys->initialize();
    sys->evalz0();
    std::string terminated;
    {
      DynamicSystemSolver::SignalHandler handler;
      sys->resetUpToDate();
      sys->evalzd();
      sys->plot();
      std::raise(sig);
      sys->resetUpToDate();
      sys->evalzd();
      if (!sys->getIntegratorExitRequest()) std::_Exit(2);
      sys->resetUpToDate();
      sys->evalzd();
      std::raise(sig);
      sys->resetUpToDate();
      try {
        sys->evalzd();
      } catch (const JorvakError &e) {
        terminated = e.getErrorMessage();
      }
    }
    if (std::signal(sig, old) != SIG_DFL) std::_Exit(3);
    const std::string text = out->str();
    const std::string line = "Jorvak: User exit request: Ask integrator to terminate!\n";
    const size_t first = text.find(line);
    if (first == std::string::npos || text.find(line, first + 1) != std::string::npos) std::_Exit(4);
    if (terminated != "Jorvak: Integrator has not stopped integration! Terminate NOW by throwing an exception!")
      std::_Exit(5);
    sys.reset();
    {
      // Gone before _Exit: a reader left registered would leave the file's shared memory.
      H5::File file("TS.jvkh5", H5::File::read);
      file.openChildObject<H5::Group>("objects");
    }
    std::_Exit(0);
  };
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) EXPECT_EXIT(child(sig), ::testing::ExitedWithCode(0), "") << sig;
}

// A solver's errors carry its element's location and no element path; post-processing
// needs a system and hands the run to it.
TEST_F(SystemSolverTest, SolverBase) {
  class NullSolver : public Jorvak::Solver {
   public:
    void execute() override {}
    const talvix::Vec &getInitialState() const override { return z0; }
    talvix::Vec z0;
  };
  NullSolver solver;
  EXPECT_EQ(jorvak_test::errorOf([&] { solver.postprocessing(); }),
            "(Solver::postprocessing): no system to post-process");
  try {
    solver.throwError("failed");
    ADD_FAILURE();
  } catch (const JorvakError &e) {
    EXPECT_STREQ(e.what(), "failed");
  }
  solver.initializeUsingXML(parse("<solver>\n</solver>", "solver.xml"));
  try {
    solver.throwError("failed");
    ADD_FAILURE();
  } catch (const JorvakError &e) {
    EXPECT_EQ(e.getPath(), "");
    const std::string what = e.what();
    EXPECT_NE(what.find("solver.xml:1"), std::string::npos) << what;
    EXPECT_NE(what.find("failed"), std::string::npos) << what;
  }
  auto sys = makeSystem();
  sys->initialize();
  solver.setSystem(sys.get());
  EXPECT_NO_THROW(solver.postprocessing());
}

} // namespace
