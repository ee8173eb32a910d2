/*
 * Supplies small dynamic systems with simple, known equations for testing the kernel. Some classes
 * write their own terms into the solver's vectors and matrices: a falling point, a chain with
 * coupled masses, linear states and a bouncing ball with a stop event. The builder functions
 * assemble balls above a floor with set-valued contacts and call initialize last, once all objects
 * and links are in place. The system they return can record its states, collects the times of its
 * shifts and offers hooks to the test.
 */
#include "testsupport/kernel_test_objects.h"

#include <cmath>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/contours/sphere.h"
#include "kernel/core/environment.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/functions/kinematic/translation_along_axis.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/contact.h"

using namespace talvix;

namespace jorvak_test {

void runDOPRI5(Jorvak::DynamicSystemSolver &sys, double t1, double dt, double tol) {
  Jorvak::DOPRI5Integrator integ;
  runAtTolerance(integ, sys, t1, dt, tol);
}

FallingPoint::FallingPoint(const std::string &name, double m_) : Object(name), m(m_) {
  // The mass matrix is declared constant, which is why init fills it once for an object that
  // stands alone.
  nonConstantMassMatrix = false;
  setPlotFeature(Jorvak::generalizedPosition, true);
}

void FallingPoint::updateqd() {
  for (int i = 0; i < 3; ++i) qd.e(i) = u.e(i);
}

// The object's own rows are the last uSize rows of its block (a graph extends the block
// back to the graph's first row).

void FallingPoint::updateh(int j) {
  ++hEvaluations;
  const Vec3 &g = dynamicSystemSolver->getJorvakEnvironment()->getAccelerationOfGravity();
  // With 9 rows in the block and 3 of its own, the offset is 6 and the object writes rows 6 to 8.
  // Values are added, not assigned, because a graph's objects share the block.
  const int off = hSize[j] - uSize[j];
  for (int i = 0; i < 3; ++i) h[j].e(off + i) += m * g(i);
}

void FallingPoint::updateM() {
  const int off = hSize[0] - uSize[0];
  for (int i = 0; i < 3; ++i) M.ej(off + i, off + i) += m;
}

void FallingPoint::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  // The three columns announced here must match the three values that plot() writes under the same
  // condition. In both methods they come before those of the base class.
  if (stage == plotting && getPlotFeature(Jorvak::plotRecursive) && getPlotFeature(Jorvak::generalizedPosition))
    addToPlot("generalized position", 3);
  if (stage == unknownStage) {
    for (int i = 0; i < 3; ++i) T.e(i, i) = 1;
    // Constant mass matrix of a free object: filled once (a graph assembles its block).
    if (hSize[0] == uSize[0])
      for (int i = 0; i < 3; ++i) {
        M.ej(i, i) = m;
        // LLM holds the Cholesky factor of M, which for a diagonal matrix is the square root: a
        // mass of 4 gives 2.
        LLM.ej(i, i) = std::sqrt(m);
      }
  }
  Object::init(stage, config);
}

void FallingPoint::plot() {
  if (getPlotFeature(Jorvak::plotRecursive) && getPlotFeature(Jorvak::generalizedPosition)) Element::plot(q);
  Object::plot();
}

SizedObject::SizedObject(const std::string &name, int nq_, int nu_) : Object(name), nq(nq_), nu(nu_) {}

ChainLink::ChainLink(const std::string &name, ChainLink *previous_) : Object(name), previous(previous_) {
  // The dependency links this object to its predecessor in the graph; updateh and updateM count on
  // the predecessor's row lying directly before their own.
  if (previous) addDependency(previous);
}

void ChainLink::updateT() { T.e(0, 0) = 1; }

void ChainLink::updateqd() { qd.e(0) = u.e(0); }

void ChainLink::updateh(int j) {
  const int own = hSize[j] - 1;
  // A unit spring joins neighbours, and the first link hangs on the fixed position 0. With q = 0.5
  // and 0.2 before it, dq is 0.3: the own row gets -0.3 and the predecessor's +0.3. The damping of
  // 0.1 acts on the link's own velocity and has no counterpart.
  const double dq = q.e(0) - (previous ? previous->getq().e(0) : 0.0);
  h[j].e(own) += -dq - 0.1 * u.e(0);
  if (previous && j == 0) h[j].e(own - 1) += dq;
}

void ChainLink::updateM() {
  const int own = hSize[0] - 1;
  M.ej(own, own) += 2;
  // The coupling is written once, below the diagonal. Read symmetrically, the matrix stays
  // positive definite, since 2 exceeds the 0.5 + 0.5 beside it in a row.
  if (previous) M.ej(own, own - 1) += -0.5;
}

LinearStates::LinearStates(const std::string &name, const SqrMat &A_, const Vec &x0_) : PlainLink(name), A(A_) {
  setx0(x0_);
}

// Computes xd = A x row by row, so the initial state must have as many entries as A has rows.
void LinearStates::updatexd() {
  for (int i = 0; i < A.size(); ++i) {
    double s = 0;
    for (int j = 0; j < A.size(); ++j) s += A.e(i, j) * x.e(j);
    xd.e(i) = s;
  }
}

BouncingBall::BouncingBall(const std::string &name, double h0, double e_) : PlainLink(name), e(e_) {
  Vec x0(2);
  x0(0) = h0;
  setx0(x0);
}

void BouncingBall::updatexd() {
  xd.e(0) = x.e(1);
  xd.e(1) = -9.81;
}

// The height itself is the stop function: it passes through zero when the ball reaches the floor.
void BouncingBall::updateStopVector() { sv.e(0) = x.e(0); }

EventSystem::EventSystem(const std::string &name, Plotting plotting_) : DynamicSystemSolver(name), plotting(plotting_) {
  setPlotFeature(Jorvak::glimra, false);
  // Recording keeps the states in memory, so plotting is switched off and the features for the
  // children are never set.
  if (plotting == RecordRows) {
    setPlotFeature(Jorvak::plotRecursive, false);
    return;
  }
  for (auto *feature : {&Jorvak::generalizedPosition, &Jorvak::generalizedVelocity, &Jorvak::generalizedForce})
    setPlotFeatureForChildren(*feature, true);
}

void EventSystem::shift() {
  // The time is stored before the hook runs, so the hook finds its own event as the last entry of
  // shiftTimes.
  shiftTimes.push_back(getTime());
  if (onShift) onShift();
}

void EventSystem::plot() {
  if (plotting == RecordRows)
    rows.push_back({getTime(), std::vector<double>(getState().begin(), getState().end())});
  DynamicSystemSolver::plot();
  if (onPlot) onPlot();
}

void BouncingBall::bounce() {
  // Acts only when this ball's stop function has triggered. A height of -1e-9 becomes +1e-9, so
  // the next step does not start below the floor, and with e = 0.5 a velocity of -2 becomes 1.
  if (jsv.e(0) != 1) return;
  x.e(0) = std::fabs(x.e(0));
  x.e(1) = -e * x.e(1);
}

Jorvak::FixedRelativeFrame *addFloorFrame(Jorvak::DynamicSystemSolver &s) {
  // A quarter turn about z: the first column is (0, 1, 0), so the frame's x axis points up along
  // the world's y, against gravity.
  SqrMat3 turn;
  turn(1, 0) = 1;
  turn(0, 1) = -1;
  turn(2, 2) = 1;
  auto *F = new Jorvak::FixedRelativeFrame("F", Vec3(), turn);
  s.addFrame(F);
  return F;
}

namespace {

// The system with gravity 9.81 along −y and the floor y = 0.
std::unique_ptr<EventSystem> systemWithFloor(Jorvak::Plane *&floor, EventSystem::Plotting plotting) {
  auto s = std::make_unique<EventSystem>("Balls", plotting);
  Vec3 g;
  g(1) = -9.81;
  s->getJorvakEnvironment()->setAccelerationOfGravity(g);
  floor = new Jorvak::Plane("Floor", addFloorFrame(*s));
  s->addContour(floor);
  return s;
}

// A ball of 1 kg (unit inertia) moving along y from y0 in the frame offset by `offset`.
Jorvak::RigidBody *ballAlongY(Jorvak::DynamicSystemSolver &s, int i, const Vec3 &offset, double y0) {
  // The offset moves the frame in which the ball travels, so y0 equals the height above the floor
  // as long as the offset has no y part.
  auto *R = new Jorvak::FixedRelativeFrame("R" + std::to_string(i), offset);
  s.addFrame(R);
  auto *b = new Jorvak::RigidBody("Ball" + std::to_string(i));
  b->setFrameOfReference(R);
  b->setMass(1);
  SymMat3 inertia;
  inertia(0, 0) = inertia(1, 1) = inertia(2, 2) = 1;
  b->setInertiaTensor(inertia);
  b->setTranslation(static_cast<Jorvak::Function<Vec3(VecV)> *>(new Jorvak::TranslationAlongYAxis<VecV>));
  b->setGeneralizedInitialPosition(y0);
  s.addObject(b);
  return b;
}

// A set-valued contact (unilateral constraint, Newton impact with restitution e).
void addContact(Jorvak::DynamicSystemSolver &s, int i, Jorvak::Contour *c0, Jorvak::Contour *c1, double e) {
  auto *c = new Jorvak::Contact("Contact" + std::to_string(i));
  c->connect(c0, c1);
  // Two laws are needed: one for the force while contact lasts, the other for the velocity jump at
  // an impact, where e = 0.5 turns an approach at 2 into a departure at 1.
  c->setNormalForceLaw(new Jorvak::UnilateralConstraint);
  c->setNormalImpactLaw(new Jorvak::UnilateralNewtonImpact(e));
  s.addLink(c);
}

} // namespace

std::unique_ptr<EventSystem> ballsOnFloor(int n, double y0, double e, EventSystem::Plotting plotting) {
  // The count is converted to an unsigned size, so n must not be negative; 0 gives a system with
  // just the floor.
  return ballsOnFloor(std::vector<double>(static_cast<std::size_t>(n), y0), e, plotting);
}

std::unique_ptr<EventSystem> ballsOnFloor(const std::vector<double> &y0, double e, EventSystem::Plotting plotting) {
  Jorvak::Plane *floor = nullptr;
  auto s = systemWithFloor(floor, plotting);
  for (int i = 0; i < static_cast<int>(y0.size()); ++i) {
    Vec3 offset;
    // Balls stand one unit apart along z, and each has a contact with the floor only, so they move
    // independently of one another.
    offset(2) = i;
    auto *b = ballAlongY(*s, i, offset, y0[static_cast<std::size_t>(i)]);
    // The contact point is the ball's centre, so y0 is also the initial gap, and y0 = 0 starts in
    // contact.
    auto *p = new Jorvak::Point("P", b->getFrameC());
    b->addContour(p);
    addContact(*s, i, p, floor, e);
  }
  s->initialize();
  return s;
}

std::unique_ptr<EventSystem> stackedBalls(int n, double r, double e, EventSystem::Plotting plotting) {
  Jorvak::Plane *floor = nullptr;
  auto s = systemWithFloor(floor, plotting);
  Jorvak::Contour *below = floor;
  for (int i = 0; i < n; ++i) {
    // Centres lie one diameter apart: r = 0.1 gives 0.1, 0.3 and 0.5, so all neighbours just touch
    // at the start.
    auto *b = ballAlongY(*s, i, Vec3(), r + 2 * r * i);
    auto *sphere = new Jorvak::Sphere("S", r, b->getFrameC());
    b->addContour(sphere);
    // Against the floor the sphere is passed first and the plane second; between spheres the lower
    // one comes first.
    if (i == 0)
      addContact(*s, i, sphere, floor, e);
    else
      addContact(*s, i, below, sphere, e);
    below = sphere;
  }
  s->initialize();
  return s;
}

std::unique_ptr<EventSystem> ballStacks(int stacks, int height, double r, double e, EventSystem::Plotting plotting) {
  Jorvak::Plane *floor = nullptr;
  auto s = systemWithFloor(floor, plotting);
  // One entry per stack holds its topmost contour so far, which is the floor before the first
  // level.
  std::vector<Jorvak::Contour *> below(static_cast<std::size_t>(stacks), floor);
  for (int level = 0; level < height; ++level)
    for (int k = 0; k < stacks; ++k) {
      // Numbers run level by level and stay unique across stacks: with 3 stacks, level 2 and k = 1
      // give 2 * 3 + 1 = 7. Names of frames, balls and contacts depend on this.
      const int i = level * stacks + k;
      Vec3 offset;
      offset(2) = k;
      auto *b = ballAlongY(*s, i, offset, r + 2 * r * level);
      auto *sphere = new Jorvak::Sphere("S", r, b->getFrameC());
      b->addContour(sphere);
      // Taken by reference so that the assignment at the end of the loop body updates the stack's
      // entry for the next level.
      Jorvak::Contour *&under = below[static_cast<std::size_t>(k)];
      if (level == 0)
        addContact(*s, i, sphere, under, e);
      else
        addContact(*s, i, under, sphere, e);
      under = sphere;
    }
  s->initialize();
  return s;
}

} // namespace jorvak_test
