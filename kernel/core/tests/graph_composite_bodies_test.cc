// The mass matrix of a tree of rigid bodies from the composite inertias against the sum of the
// bodies' Jᵀ·m·J over their frames C, on trees of turning, sliding and free joints with frames
// off the centres and turned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/cholesky.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/core/graph.h"
#include "kernel/functions/kinematic/translation_along_fixed_axis.h"
#include "testsupport/kinematic_test_functions.h"

using namespace Jorvak;
using talvix::SqrMat3;
using talvix::SymMat3;
using talvix::Vec3;
using talvix::VecV;

namespace {

enum class Joint { turn, cardan, slide, free, none };

struct Link {
  int parent;     // index of the body it hangs from, -1: the system's frame
  bool sideFrame; // on the parent's frame S (turned) instead of its tip T
  Joint joint;
};

struct Tree {
  const char *what;
  std::vector<Link> links;
};

SqrMat3 turnAboutX(double c, double s) {
  SqrMat3 A(talvix::EYE);
  A(1, 1) = A(2, 2) = c, A(1, 2) = -s, A(2, 1) = s;
  return A;
}

// Body i: mass and an inertia tensor with products, its frame for kinematics K off the centre
// and turned, a tip T along its length and a side frame S turned about another axis.
RigidBody *bodyOf(int i, const Link &l, const std::vector<RigidBody *> &made) {
  auto *b = new RigidBody("B" + std::to_string(i));
  b->setMass(1 + 0.3 * i);
  SymMat3 I;
  I(0, 0) = 0.02 + 0.002 * i, I(1, 1) = 0.03, I(2, 2) = 0.04, I(1, 0) = 0.004, I(2, 1) = -0.003, I(2, 0) = 0.002;
  b->setInertiaTensor(I);
  auto *K = new FixedRelativeFrame("K", Vec3({-0.4, 0.1, 0.05}), turnAboutX(0.6, 0.8));
  b->addFrame(K);
  b->addFrame(new FixedRelativeFrame("T", Vec3({0.5, 0, 0.1})));
  SqrMat3 A(talvix::EYE);
  A(0, 0) = A(2, 2) = 0.8, A(0, 2) = 0.6, A(2, 0) = -0.6;
  b->addFrame(new FixedRelativeFrame("S", Vec3({0.1, 0.3, -0.2}), A));
  b->setFrameForKinematics(K);
  using RotationFunction = Function<talvix::RotMat3(VecV)>;
  switch (l.joint) {
    case Joint::turn: b->setRotation(static_cast<RotationFunction *>(new bodies_test::RotationZ)); break;
    case Joint::cardan: b->setRotation(static_cast<RotationFunction *>(new bodies_test::CardanRotation)); break;
    case Joint::slide: b->setTranslation(new TranslationAlongFixedAxis<VecV>(Vec3({0.6, 0.0, 0.8}))); break;
    case Joint::free:
      b->setTranslation(static_cast<Function<Vec3(VecV)> *>(new bodies_test::TranslationXYZ));
      b->setRotation(static_cast<RotationFunction *>(new bodies_test::CardanRotation));
      break;
    case Joint::none: break;
  }
  if (l.parent >= 0) b->setFrameOfReference(made[l.parent]->getFrame(l.sideFrame ? "S" : "T"));
  return b;
}

std::unique_ptr<DynamicSystemSolver> systemOf(const Tree &tree, std::vector<RigidBody *> &bodies) {
  auto sys = std::make_unique<DynamicSystemSolver>("TS");
  sys->setPlotFeature(plotRecursive, false);
  sys->setPlotFeature(glimra, false);
  Vec3 g;
  g(1) = -9.81;
  sys->getJorvakEnvironment()->setAccelerationOfGravity(g);
  for (size_t i = 0; i < tree.links.size(); ++i) {
    bodies.push_back(bodyOf(static_cast<int>(i), tree.links[i], bodies));
    sys->addObject(bodies.back());
  }
  return sys;
}

// The lower triangle of the graph's M at the current state.
std::vector<double> lowerTriangle(const talvix::SymMat &M) {
  std::vector<double> v;
  for (int j = 0; j < M.size(); ++j)
    for (int i = j; i < M.size(); ++i) v.push_back(M(i, j));
  return v;
}

} // namespace

TEST(GraphCompositeBodies, MassMatrixOfTheTreeIsTheSumOverTheBodiesJacobians) {
  const Tree trees[] = {
      {"a chain turning about z", {{-1, false, Joint::turn}, {0, false, Joint::turn}, {1, false, Joint::turn},
                                   {2, false, Joint::turn}, {3, false, Joint::turn}, {4, false, Joint::turn}}},
      {"a chain of Cardan joints on turned frames",
       {{-1, true, Joint::cardan}, {0, true, Joint::cardan}, {1, true, Joint::cardan}, {2, false, Joint::cardan}}},
      {"a free body carrying a branched tree",
       {{-1, false, Joint::free}, {0, false, Joint::turn}, {0, true, Joint::slide}, {1, false, Joint::cardan},
        {1, true, Joint::turn}, {2, false, Joint::turn}, {5, true, Joint::slide}, {3, false, Joint::free}}},
      {"sliders and a body fixed on its parent",
       {{-1, false, Joint::slide}, {0, true, Joint::slide}, {1, false, Joint::none}, {2, true, Joint::turn},
        {1, false, Joint::cardan}}},
  };
  for (const Tree &tree : trees) {
    SCOPED_TRACE(tree.what);
    std::vector<RigidBody *> bodies;
    auto sys = systemOf(tree, bodies);
    sys->initialize();
    ASSERT_EQ(sys->getDynamicSystems().size(), 1u);
    auto *graph = dynamic_cast<Graph *>(sys->getDynamicSystems()[0]);
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(graph->sumsCompositeInertias());
    const int n = sys->getuSize(0);
    for (int state = 1; state <= 3; ++state) {
      SCOPED_TRACE("state " + std::to_string(state));
      for (int i = 0; i < sys->getzSize(); ++i) sys->getState()(i) = std::sin(state + 0.7 * i);
      sys->resetUpToDate();
      const std::vector<double> composite = lowerTriangle(graph->evalM());
      // The same block summed body by body over the Jacobians of their frames C.
      RigidBody *whole = *std::max_element(bodies.begin(), bodies.end(), [](RigidBody *a, RigidBody *b) {
        return a->gethSize(0) < b->gethSize(0);
      });
      talvix::SymMat &M = whole->getM();
      ASSERT_EQ(M.size(), n);
      clearLowerTriangle(M);
      for (RigidBody *b : bodies) b->updateM();
      const std::vector<double> summed = lowerTriangle(M);
      double scale = 0;
      for (double x : summed) scale = std::max(scale, std::abs(x));
      ASSERT_GT(scale, 0);
      for (size_t k = 0; k < summed.size(); ++k) EXPECT_NEAR(composite[k], summed[k], 1e-14 * scale) << "entry " << k;
    }
  }
}

// A class derived from the rigid body may add to its mass matrix: its tree keeps the sum of
// the objects' own parts.
class BodyWithAddedMass : public RigidBody {
 public:
  using RigidBody::RigidBody;
  void updateM() override {
    RigidBody::updateM();
    M(gethSize(0) - 1, gethSize(0) - 1) += added;
  }
  static constexpr double added = 100;
};

TEST(GraphCompositeBodies, TreeWithADerivedBodyKeepsEachObjectsPart) {
  std::vector<RigidBody *> bodies;
  auto sys = systemOf({"", {{-1, false, Joint::turn}, {0, false, Joint::turn}}}, bodies);
  auto *derived = new BodyWithAddedMass("D");
  derived->setMass(1);
  SymMat3 I;
  I(0, 0) = I(1, 1) = 0.3, I(2, 2) = 0.5;
  derived->setInertiaTensor(I);
  derived->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new bodies_test::RotationZ));
  derived->setFrameOfReference(bodies.back()->getFrame("T"));
  sys->addObject(derived);
  sys->initialize();
  ASSERT_EQ(sys->getDynamicSystems().size(), 1u);
  auto *graph = dynamic_cast<Graph *>(sys->getDynamicSystems()[0]);
  ASSERT_NE(graph, nullptr);
  EXPECT_FALSE(graph->sumsCompositeInertias());
  sys->resetUpToDate();
  const talvix::SymMat &M = graph->evalM();
  ASSERT_EQ(M.size(), 3);
  EXPECT_NEAR(M(2, 2), BodyWithAddedMass::added + 0.5, 1e-12);
}
