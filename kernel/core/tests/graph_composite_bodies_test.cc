// The mass matrix of a tree of rigid bodies from the composite inertias, its inverse by the
// articulated-body recursion, and its forces and frames' accelerations from the recursions over
// the tree, against the sums over the bodies' Jacobians (Jᵀ·m·J, Jᵀ·F, J·u̇ + j) and the dense
// factor, on trees of turning, sliding and free joints with frames off the centres and turned;
// links on such a tree (a joint closing a loop, contacts) against the same system of bodies
// that keep the sums.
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
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/functions/force/regularized_force_laws.h"
#include "kernel/functions/kinematic/translation_along_fixed_axis.h"
#include "kernel/laws/regularized_laws.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/contact.h"
#include "kernel/links/joint.h"
#include "testsupport/kinematic_test_functions.h"

using namespace Jorvak;
using talvix::SqrMat3;
using talvix::SymMat3;
using talvix::Vec3;
using talvix::VecV;

namespace {

enum class JointKind { turn, cardan, slide, free, none };

struct Link {
  int parent;     // index of the body it hangs from, -1: the system's frame
  bool sideFrame; // on the parent's frame S (turned) instead of its tip T
  JointKind joint;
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

// The same body in a class of its own: its tree keeps the sums over the Jacobians.
class SummedBody : public RigidBody {
 public:
  using RigidBody::RigidBody;
};

// Body i: mass and an inertia tensor with products, its frame for kinematics K off the centre
// and turned, a tip T along its length and a side frame S turned about another axis.
template <class B = RigidBody>
RigidBody *bodyOf(int i, const Link &l, const std::vector<RigidBody *> &made) {
  auto *b = new B("B" + std::to_string(i));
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
    case JointKind::turn: b->setRotation(static_cast<RotationFunction *>(new bodies_test::RotationZ)); break;
    case JointKind::cardan: b->setRotation(static_cast<RotationFunction *>(new bodies_test::CardanRotation)); break;
    case JointKind::slide: b->setTranslation(new TranslationAlongFixedAxis<VecV>(Vec3({0.6, 0.0, 0.8}))); break;
    case JointKind::free:
      b->setTranslation(static_cast<Function<Vec3(VecV)> *>(new bodies_test::TranslationXYZ));
      b->setRotation(static_cast<RotationFunction *>(new bodies_test::CardanRotation));
      break;
    case JointKind::none: break;
  }
  if (l.parent >= 0) b->setFrameOfReference(made[l.parent]->getFrame(l.sideFrame ? "S" : "T"));
  return b;
}

// The trees here are small: the articulated-body recursion is asked for at every size.
template <class B = RigidBody>
std::unique_ptr<DynamicSystemSolver> systemOf(const Tree &tree, std::vector<RigidBody *> &bodies) {
  auto sys = std::make_unique<DynamicSystemSolver>("TS");
  sys->setTreeRecursionAtEverySize(true);
  sys->setPlotFeature(plotRecursive, false);
  sys->setPlotFeature(glimra, false);
  Vec3 g;
  g(1) = -9.81;
  sys->getJorvakEnvironment()->setAccelerationOfGravity(g);
  for (size_t i = 0; i < tree.links.size(); ++i) {
    bodies.push_back(bodyOf<B>(static_cast<int>(i), tree.links[i], bodies));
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

// Trees of every kind of joint, with a free body, branches and a body fixed on its parent.
const std::vector<Tree> &jointTrees() {
  static const std::vector<Tree> trees = {
      {"a chain turning about z", {{-1, false, JointKind::turn}, {0, false, JointKind::turn}, {1, false, JointKind::turn},
                                   {2, false, JointKind::turn}, {3, false, JointKind::turn}, {4, false, JointKind::turn}}},
      {"a chain of Cardan joints on turned frames",
       {{-1, true, JointKind::cardan}, {0, true, JointKind::cardan}, {1, true, JointKind::cardan}, {2, false, JointKind::cardan}}},
      {"a free body carrying a branched tree",
       {{-1, false, JointKind::free}, {0, false, JointKind::turn}, {0, true, JointKind::slide}, {1, false, JointKind::cardan},
        {1, true, JointKind::turn}, {2, false, JointKind::turn}, {5, true, JointKind::slide}, {3, false, JointKind::free}}},
      {"sliders and a body fixed on its parent",
       {{-1, false, JointKind::slide}, {0, true, JointKind::slide}, {1, false, JointKind::none}, {2, true, JointKind::turn},
        {1, false, JointKind::cardan}}},
  };
  return trees;
}

Graph *onlyGraph(DynamicSystemSolver &sys) {
  if (sys.getDynamicSystems().size() != 1) return nullptr;
  return dynamic_cast<Graph *>(sys.getDynamicSystems()[0]);
}

// The system of the tree, initialised, and its one graph.
std::unique_ptr<DynamicSystemSolver> initialised(const Tree &tree, std::vector<RigidBody *> &bodies, Graph *&graph) {
  auto sys = systemOf(tree, bodies);
  sys->initialize();
  graph = onlyGraph(*sys);
  return sys;
}

void setState(DynamicSystemSolver &sys, int state) {
  for (int i = 0; i < sys.getzSize(); ++i) sys.getState()(i) = std::sin(state + 0.7 * i);
  sys.resetUpToDate();
}

double largest(const std::vector<double> &v) {
  double s = 0;
  for (double x : v) s = std::max(s, std::abs(x));
  return s;
}

// The body whose block reaches over the whole tree.
RigidBody *widest(const std::vector<RigidBody *> &bodies) {
  return *std::max_element(bodies.begin(), bodies.end(),
                           [](RigidBody *a, RigidBody *b) { return a->gethSize(0) < b->gethSize(0); });
}

// x = M⁻¹·b for a small full matrix given by its lower triangle (Gaussian elimination).
std::vector<double> solved(int n, const std::vector<double> &lower, std::vector<double> b) {
  std::vector<std::vector<double>> A(n, std::vector<double>(n));
  size_t k = 0;
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) A[i][j] = A[j][i] = lower[k++];
  for (int c = 0; c < n; ++c)
    for (int r = c + 1; r < n; ++r) {
      const double f = A[r][c] / A[c][c];
      for (int q = c; q < n; ++q) A[r][q] -= f * A[c][q];
      b[r] -= f * b[c];
    }
  std::vector<double> x(n);
  for (int r = n - 1; r >= 0; --r) {
    double s = b[r];
    for (int q = r + 1; q < n; ++q) s -= A[r][q] * x[q];
    x[r] = s / A[r][r];
  }
  return x;
}

} // namespace

TEST(GraphCompositeBodies, MassMatrixOfTheTreeIsTheSumOverTheBodiesJacobians) {
  for (const Tree &tree : jointTrees()) {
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
      setState(*sys, state);
      const std::vector<double> composite = lowerTriangle(graph->evalM());
      // The same block summed body by body over the Jacobians of their frames C.
      talvix::SymMat &M = widest(bodies)->getM();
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
  auto sys = systemOf({"", {{-1, false, JointKind::turn}, {0, false, JointKind::turn}}}, bodies);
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

// h by the backward pass and the frames' accelerations from their frames of reference: the
// bodies' Jᵀ·F and J·u̇ + j in exact arithmetic, and u̇ the solution of M·u̇ = h summed over the
// Jacobians. Until something asks, no frame of the tree holds a Jacobian.
TEST(GraphCompositeBodies, ForcesAndFramesAccelerationsOfTheTreeAreThoseOfTheBodiesJacobians) {
  for (const Tree &tree : jointTrees()) {
    SCOPED_TRACE(tree.what);
    std::vector<RigidBody *> bodies;
    Graph *graph = nullptr;
    auto sys = initialised(tree, bodies, graph);
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(graph->sumsCompositeInertias());
    const int n = sys->getuSize(0), nq = sys->getqSize();
    for (int state = 1; state <= 3; ++state) {
      SCOPED_TRACE("state " + std::to_string(state));
      setState(*sys, state);
      const talvix::Vec &zd = sys->evalzd();
      std::vector<double> ud(n), h(n);
      for (int i = 0; i < n; ++i) ud[i] = zd(nq + i);
      const talvix::Vec &hh = graph->evalh(0);
      for (int i = 0; i < n; ++i) h[i] = hh(i);
      struct Motion {
        Frame *frame;
        Vec3 a, psi;
      };
      std::vector<Motion> motions;
      for (RigidBody *b : bodies) {
        std::vector<Frame *> frames = b->getFrames();
        if (std::find(frames.begin(), frames.end(), b->getFrameForKinematics()) == frames.end())
          frames.push_back(b->getFrameForKinematics());  // Z
        for (Frame *f : frames) motions.push_back({f, f->evalAcceleration(), f->evalAngularAcceleration()});
      }
      // Before the sums below first ask for them.
      if (state == 1)
        for (const Motion &m : motions) {
          EXPECT_EQ(m.frame->getJacobianOfTranslation(0).cols(), 0) << m.frame->getPath();
          EXPECT_EQ(m.frame->getJacobianOfRotation(0).cols(), 0) << m.frame->getPath();
        }

      // The same quantities from the Jacobians, now asked for.
      talvix::Vec &whole = const_cast<talvix::Vec &>(widest(bodies)->geth(0));
      ASSERT_EQ(whole.size(), n);
      for (int i = 0; i < n; ++i) whole(i) = 0;
      for (RigidBody *b : bodies) b->updateh(0);
      std::vector<double> summed(n);
      for (int i = 0; i < n; ++i) summed[i] = whole(i);
      const double hScale = largest(summed);
      ASSERT_GT(hScale, 0);
      for (int i = 0; i < n; ++i) EXPECT_NEAR(h[i], summed[i], 1e-13 * hScale) << "row " << i;

      graph->evalM();  // the storage of M, which the recursion does without
      talvix::SymMat &M = widest(bodies)->getM();
      ASSERT_EQ(M.size(), n);
      clearLowerTriangle(M);
      for (RigidBody *b : bodies) b->updateM();
      const std::vector<double> fromSums = solved(n, lowerTriangle(M), summed);
      const double udScale = largest(fromSums);
      for (int i = 0; i < n; ++i) EXPECT_NEAR(ud[i], fromSums[i], 1e-11 * udScale) << "row " << i;

      for (const Motion &m : motions) {
        SCOPED_TRACE(m.frame->getPath());
        const talvix::Mat3xV &JP = m.frame->evalJacobianOfTranslation(0);
        const talvix::Mat3xV &JR = m.frame->evalJacobianOfRotation(0);
        ASSERT_LE(JP.cols(), n);
        Vec3 a = m.frame->evalGyroscopicAccelerationOfTranslation();
        Vec3 psi = m.frame->evalGyroscopicAccelerationOfRotation();
        double scale = std::max(largest({a(0), a(1), a(2), psi(0), psi(1), psi(2)}), 1.0);
        for (int k = 0; k < JP.cols(); ++k)
          for (int i = 0; i < 3; ++i) {
            a(i) += JP(i, k) * ud[k];
            psi(i) += JR(i, k) * ud[k];
            scale = std::max({scale, std::abs(JP(i, k) * ud[k]), std::abs(JR(i, k) * ud[k])});
          }
        for (int i = 0; i < 3; ++i) {
          EXPECT_NEAR(m.a(i), a(i), 1e-13 * scale) << "acceleration " << i;
          EXPECT_NEAR(m.psi(i), psi(i), 1e-13 * scale) << "angular acceleration " << i;
        }
      }
    }
  }
}

// Links on the tree ask for their frames' Jacobians: a joint that holds the last body's tip on
// the system's frame (a closed loop, its forces from the constraint solver) and a contact
// pressed into a plane (a regularised law, its force in h). The state's derivative is that of
// the same system of bodies that keep the sums, at every state.
TEST(GraphCompositeBodies, LinksOnTheTreeAskForTheJacobiansTheyRead) {
  enum class Attached { joint, contact, closedContact };
  const struct {
    const char *what;
    Attached attached;
  } cases[] = {{"a joint closing the loop", Attached::joint},
               {"a contact", Attached::contact},
               {"a unilateral contact held closed by the constraint solver", Attached::closedContact}};
  const Tree &tree = jointTrees()[0];
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    auto attach = [&](DynamicSystemSolver &sys, const std::vector<RigidBody *> &bodies) {
      Frame *tip = bodies.back()->getFrame("T");
      if (c.attached == Attached::joint) {
        auto *joint = new Joint("J");
        joint->connect(sys.getFrameI(), tip);
        talvix::Mat3xV D(2);
        D(0, 0) = D(1, 1) = 1;
        joint->setForceDirection(D);
        joint->setForceLaw(new BilateralConstraint);
        sys.addLink(joint);
        return;
      }
      // The plane's normal (its frame's x axis) points up at y = 8, above the tip in every
      // state: the tip is pressed into it.
      SqrMat3 A;
      A(1, 0) = 1, A(0, 1) = -1, A(2, 2) = 1;
      auto *above = new FixedRelativeFrame("Above", Vec3({0, 8, 0}), A);
      sys.addFrame(above);
      auto *plane = new Plane("Plane", above);
      sys.addContour(plane);
      auto *point = new Point("Tip", tip);
      bodies.back()->addContour(point);
      auto *contact = new Contact("C");
      contact->connect(plane, point);
      if (c.attached == Attached::closedContact) {
        contact->setNormalForceLaw(new UnilateralConstraint);
        contact->setNormalImpactLaw(new UnilateralNewtonImpact);
      } else
        contact->setNormalForceLaw(
            new RegularizedUnilateralConstraint(new LinearRegularizedUnilateralConstraint(1e3, 0)));
      sys.addLink(contact);
    };
    std::vector<RigidBody *> recursed, summed;
    auto withRecursion = systemOf(tree, recursed);
    auto withSums = systemOf<SummedBody>(tree, summed);
    attach(*withRecursion, recursed);
    attach(*withSums, summed);
    withRecursion->initialize();
    withSums->initialize();
    ASSERT_TRUE(onlyGraph(*withRecursion) && onlyGraph(*withRecursion)->sumsCompositeInertias());
    ASSERT_TRUE(onlyGraph(*withSums) && !onlyGraph(*withSums)->sumsCompositeInertias());
    for (int state = 1; state <= 3; ++state) {
      SCOPED_TRACE("state " + std::to_string(state));
      setState(*withRecursion, state);
      setState(*withSums, state);
      const talvix::Vec &a = withRecursion->evalzd();
      const talvix::Vec &b = withSums->evalzd();
      ASSERT_EQ(a.size(), b.size());
      std::vector<double> expected(b.size());
      for (int i = 0; i < b.size(); ++i) expected[i] = b(i);
      const double scale = largest(expected);
      for (int i = 0; i < b.size(); ++i) EXPECT_NEAR(a(i), b(i), 1e-12 * scale) << "row " << i;
    }
  }
}

// M⁻¹ applied by the recursion, to a vector and to the columns of a matrix, is the dense
// factor's solve, which the graph forms only where it is asked for its M or factor.
TEST(GraphArticulatedBodies, InverseOfTheMassMatrixIsThatOfTheDenseFactor) {
  for (const Tree &tree : jointTrees()) {
    SCOPED_TRACE(tree.what);
    std::vector<RigidBody *> bodies;
    Graph *graph = nullptr;
    auto sys = initialised(tree, bodies, graph);
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(graph->invertsByRecursion());
    const int n = sys->getuSize(0);
    for (int state = 1; state <= 3; ++state) {
      SCOPED_TRACE("state " + std::to_string(state));
      setState(*sys, state);
      talvix::Mat X(n, 3, talvix::NONINIT);
      for (int c = 0; c < 3; ++c)
        for (int i = 0; i < n; ++i) X(i, c) = std::cos(1.3 * i - c) + (i == c ? 2 : 0);
      talvix::Mat byRecursion(X);
      sys->solveMinv(byRecursion);
      talvix::Vec x(n, talvix::NONINIT);
      for (int i = 0; i < n; ++i) x(i) = X(i, 1);
      sys->solveMinv(x);
      if (state == 1) {
        EXPECT_EQ(graph->getM().size(), 0) << "M formed before anyone asked";
      }
      const talvix::SymMat &L = sys->evalLLM();
      ASSERT_EQ(L.size(), n);
      for (int c = 0; c < 3; ++c) {
        talvix::Vec dense(n, talvix::NONINIT);
        for (int i = 0; i < n; ++i) dense(i) = X(i, c);
        solveLL(L, dense);
        std::vector<double> expected(n);
        for (int i = 0; i < n; ++i) expected[i] = dense(i);
        const double scale = largest(expected);
        for (int i = 0; i < n; ++i) {
          EXPECT_NEAR(byRecursion(i, c), dense(i), 1e-12 * scale) << "column " << c << " row " << i;
          if (c == 1) {
            EXPECT_NEAR(x(i), dense(i), 1e-12 * scale) << "vector, row " << i;
          }
        }
      }
    }
  }
}

// A chain of pendulum rods turning about z, hanging from the system's frame.
std::unique_ptr<DynamicSystemSolver> chainOf(int rods, bool atEverySize, double lastInertia = 0.1) {
  auto sys = std::make_unique<DynamicSystemSolver>("Chain");
  sys->setPlotFeature(plotRecursive, false);
  sys->setPlotFeature(glimra, false);
  sys->setTreeRecursionAtEverySize(atEverySize);
  Frame *at = sys->getFrameI();
  for (int i = 0; i < rods; ++i) {
    auto *b = new RigidBody("Rod" + std::to_string(i));
    b->setMass(i + 1 < rods ? 1 : 0);
    SymMat3 I;
    I(0, 0) = I(1, 1) = I(2, 2) = i + 1 < rods ? 0.1 : lastInertia;
    b->setInertiaTensor(I);
    auto *K = new FixedRelativeFrame("K", Vec3({-0.5, 0, 0}));
    b->addFrame(K);
    b->addFrame(new FixedRelativeFrame("T", Vec3({0.5, 0, 0})));
    b->setFrameForKinematics(K);
    b->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new bodies_test::RotationZ));
    b->setFrameOfReference(at);
    at = b->getFrame("T");
    sys->addObject(b);
  }
  return sys;
}

// A tree of a few bodies keeps the dense factor, which costs less there; a long chain applies
// M⁻¹ by the recursion and holds no block of M until one is asked for.
TEST(GraphArticulatedBodies, RecursionServesWhereItCostsLessThanTheDenseFactor) {
  const struct {
    int rods;
    bool recursion;
  } cases[] = {{3, false}, {20, false}, {60, true}, {200, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.rods) + " rods");
    auto sys = chainOf(c.rods, false);
    sys->initialize();
    Graph *graph = onlyGraph(*sys);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->invertsByRecursion(), c.recursion);
    EXPECT_TRUE(graph->sumsCompositeInertias());
    setState(*sys, 1);
    sys->evalzd();
    EXPECT_EQ(graph->getM().size(), c.recursion ? 0 : c.rods);
    EXPECT_EQ(graph->getLLM().size(), c.recursion ? 0 : c.rods);
    EXPECT_EQ(sys->evalM().size(), c.rods);
    EXPECT_EQ(graph->getM().size(), c.rods);
  }
}

// A last rod without inertia about its axis makes M singular: the recursion's refusal names the
// rod and the row as the dense factor's does.
TEST(GraphArticulatedBodies, SingularMassMatrixIsRefusedAsByTheDenseFactor) {
  std::string messages[2];
  for (int recursion = 0; recursion < 2; ++recursion) {
    auto sys = chainOf(5, recursion == 1, 0);
    sys->initialize();
    ASSERT_EQ(onlyGraph(*sys)->invertsByRecursion(), recursion == 1);
    setState(*sys, 1);
    try {
      sys->evalzd();
      ADD_FAILURE() << "a singular M was accepted";
    } catch (const std::exception &e) {
      messages[recursion] = e.what();
    }
  }
  EXPECT_NE(messages[1].find("Rod4"), std::string::npos) << messages[1];
  EXPECT_NE(messages[1].find("mass matrix not positive definite"), std::string::npos) << messages[1];
  EXPECT_EQ(messages[0], messages[1]);
}
