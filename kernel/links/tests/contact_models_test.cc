// Event-driven models with set-valued contacts under DOPRI5 (1e-10) and the system solver's
// shift: the bouncing ball with Newton's impact law, a ball at rest under every constraint
// solver, and a block sliding to a stop under Coulomb friction.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/contours/disk.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/contours/polynomial_frustum.h"
#include "kernel/laws/planar_friction.h"
#include "kernel/laws/spatial_coulomb_friction.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/functions/kinematic/rotation_about_axis.h"
#include "kernel/links/contact.h"
#include "kernel/links/disk_contact.h"
#include "kernel/links/generalized_kinematic_excitation.h"
#include "kernel/functions/composite_function.h"
#include "kernel/functions/linear_function.h"
#include "kernel/functions/kinematic/translation_along_fixed_axis.h"
#include "kernel/functions/quadratic_function.h"
#include "kernel/functions/sinusoidal_function.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/linearly_implicit_integrators.h"
#include "kernel/integrators/odepack_integrators.h"
#include "kernel/integrators/radau_integrators.h"
#include "kernel/integrators/time_stepping_integrator.h"
#include "link_test_util.h"
#include "testsupport/captured_messages.h"

using namespace Jorvak;
using namespace links_test;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;

namespace {

// Records the plotted states, the status of the links and the times of the shifts, which
// the system solver handles itself.
class ModelSystem : public DynamicSystemSolver {
 public:
  ModelSystem() : DynamicSystemSolver("TS") {
    setPlotFeature(plotRecursive, false);
    setPlotFeature(glimra, false);
  }
  void plot() override {
    rows.push_back({getTime(), std::vector<double>(getState().begin(), getState().end())});
    talvix::VecInt s;
    getLinkStatus(s);
    status.push_back(s.size() > 0 ? s(0) : 0);
    forces.push_back(contact ? std::vector<double>(contact->getSingleContact(0).evalGeneralizedForce().begin(),
                                                   contact->getSingleContact(0).evalGeneralizedForce().end())
                             : std::vector<double>());
    DynamicSystemSolver::plot();
  }
  void shift() override {
    shiftTimes.push_back(getTime());
    DynamicSystemSolver::shift();
  }
  struct Row {
    double t;
    std::vector<double> z;
  };
  std::vector<Row> rows;
  std::vector<int> status;
  std::vector<std::vector<double>> forces;  // the contact's generalized force per row
  std::vector<double> shiftTimes;
  Contact *contact{nullptr};
};

const double g0 = 9.81;

class ContactModelTest : public jorvak_test::KernelTempDirTest {
 protected:
  void SetUp() override {
    jorvak_test::KernelTempDirTest::SetUp();
    for (auto type : {talvix::Atom::Info, talvix::Atom::Status})
      talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false),
                                            std::make_shared<std::ostringstream>());
  }
  // A body of mass 1 with a point contour, translating along y (and x when sliding), over
  // the plane y = 0 of I (or the contour that `ground` puts on its frame, normal along y,
  // added to the system unless ground adds it to a body of its own); the contact is set-valued.
  Contact *model(double y0, double vx0, bool slides, const std::function<RigidContour *(Frame *)> &ground = {}) {
    sys = std::make_unique<ModelSystem>();
    Vec3 grav;
    grav(1) = -g0;
    sys->getJorvakEnvironment()->setAccelerationOfGravity(grav);
    auto *F = jorvak_test::addFloorFrame(*sys);
    RigidContour *plane = ground ? ground(F) : new Plane("Plane", F);
    if (!plane->getParent()) sys->addContour(plane);
    auto *b = new RigidBody("Body");
    b->setMass(1);
    b->setInertiaTensor(unitInertia());
    if (slides) {
      b->setTranslation(static_cast<Function<Vec3(talvix::VecV)> *>(new TranslationAlongAxesXY<talvix::VecV>));
      b->setGeneralizedInitialPosition(Vec({0, y0}));
      b->setGeneralizedInitialVelocity(Vec({vx0, 0}));
    } else {
      b->setTranslation(static_cast<Function<Vec3(talvix::VecV)> *>(new TranslationAlongYAxis<talvix::VecV>));
      b->setGeneralizedInitialPosition(y0);
    }
    auto *point = new Point("P", b->getFrameC());
    b->addContour(point);
    sys->addObject(b);
    auto *c = new Contact("C");
    c->connect(plane, point);
    c->setNormalForceLaw(new UnilateralConstraint);
    sys->addLink(c);
    sys->contact = c;
    body = b;
    return c;
  }
  // The top of a plate on F (normal along y) that moves along its normal as y(t), added to the
  // system.
  RigidContour *plateMovingAs(Frame *F, Function<double(double)> *y) {
    auto *plate = new RigidBody("Plate");
    plate->setFrameOfReference(F);
    plate->setTranslation(static_cast<Function<Vec3(double)> *>(new CompositeFunction<Vec3(double(double))>(
        new TranslationAlongFixedAxis<double>(Vec3({1, 0, 0})), y)));
    sys->addObject(plate);
    auto *top = new Plane("Top", plate->getFrameC());
    plate->addContour(top);
    return top;
  }
  // The codes runUnder knows: the event-driven ones at 1e-10, the last time stepping (1e-4 s).
  static constexpr int codes = 7;
  // Integrates the system from 0 to end under the code-th of them, a plot row every dt, and
  // gives the code's name.
  // A maximum step of 0 leaves the codes' own.
  const char *runUnder(int code, double end, double dt, double maximumStep = 0) {
    const auto run = [&](auto &&integrator) {
      if (maximumStep > 0) integrator.setMaximumStepSize(maximumStep);
      jorvak_test::runAtTolerance(integrator, *sys, end, dt, 1e-10);
    };
    switch (code) {
      case 0: run(DOPRI5Integrator()); return "DOPRI5";
      case 1: run(DOP853Integrator()); return "DOP853";
      case 2: run(RADAU5Integrator()); return "RADAU5";
      case 3: run(LSODEIntegrator()); return "LSODE";
      case 4: run(LSODAIntegrator()); return "LSODA";
      case 5: run(SEULEXIntegrator()); return "SEULEX";
      default: runTimeStepping(1e-4, end, dt); return "time stepping";
    }
  }
  // Time stepping with the step h from 0 to t1 with a plot row every dt.
  void runTimeStepping(double h, double t1, double dt) {
    TimeSteppingIntegrator ts;
    ts.setSystem(sys.get());
    ts.setStepSize(h);
    ts.setPlotStepSize(dt);
    ts.setEndTime(t1);
    ts.integrate();
  }
  std::unique_ptr<ModelSystem> sys;
  RigidBody *body{nullptr};
};

// Dropped from 1 m with restitution 0.5: the impacts at √(2/g)·(1, 2, 2.5, 2.75), the
// apexes 1/4 and 1/16 m, at rest after √(2/g)·3 = 1.3545709 s carrying its weight.
TEST_F(ContactModelTest, BouncingBall) {
  Contact *c = model(1, 0, false);
  c->setNormalImpactLaw(new UnilateralNewtonImpact(0.5));
  sys->initialize();
  jorvak_test::runDOPRI5(*sys, 1.5, 1e-3, 1e-10);
  ASSERT_GE(sys->shiftTimes.size(), 4u);
  const double T = std::sqrt(2 / g0);
  const double impacts[] = {T, 2 * T, 2.5 * T, 2.75 * T};
  EXPECT_NEAR(impacts[0], 0.451523641, 1e-9);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(sys->shiftTimes[i], impacts[i], 1e-7) << i;
  // Apex after the first and second impact, from the energy of the first row after each.
  for (int i = 0; i < 2; ++i) {
    const double apex[] = {0.25, 0.0625};
    for (const auto &row : sys->rows)
      if (row.t > impacts[i] + 1e-6) {
        EXPECT_NEAR(row.z[0] + row.z[1] * row.z[1] / (2 * g0), apex[i], 1e-6) << i;
        break;
      }
  }
  for (const auto &row : sys->rows)
    if (row.t > 1.3546) {
      EXPECT_NEAR(row.z[0], 0, 1e-7) << row.t;
      EXPECT_NEAR(row.z[1], 0, 1e-7) << row.t;
    }
  sys->resetUpToDate();
  EXPECT_TRUE(c->getSingleContact(0).isActive());
  EXPECT_NEAR(c->getSingleContact(0).evalGeneralizedForce()(0), g0, 1e-8);
}

// A ball at 20 m/s from 5 cm onto a contour 1 mm thin, restitution 0.5: a step of 1 ms
// carries it 20 mm, through the thickness, yet it is seen as penetrating and bounces.
// Event driven, the energy after the impact is e² of that before; time stepping, the
// velocity after the closing step is −e times the one before it (fallen through, the ball
// would be 15 cm below the contour by the end).
TEST_F(ContactModelTest, FastBallBouncesOffAThinContour) {
  const double e = 0.5, dt = 1e-3;
  const auto plate = [](Frame *F) -> RigidContour * { return new Plate("Ground", 1, 1, 1e-3, F); };
  const auto segment = [](Frame *F) -> RigidContour * { return new LineSegment("Ground", 1, 1e-3, F); };
  const struct {
    const char *name;
    std::function<RigidContour *(Frame *)> ground;
    bool timeStepping;
  } cases[] = {
      {"plate, time stepping", plate, true},
      {"plate, event driven", plate, false},
      {"line segment, time stepping", segment, true},
      {"line segment, event driven", segment, false},
  };
  for (const auto &c : cases) {
    Contact *ct = model(0.05, 0, false, c.ground);
    ct->setNormalImpactLaw(new UnilateralNewtonImpact(e));
    body->setGeneralizedInitialVelocity(Vec({-20}));
    sys->initialize();
    if (c.timeStepping) {
      TimeSteppingIntegrator ts;
      ts.setSystem(sys.get());
      ts.setStepSize(dt);
      ts.setPlotStepSize(dt);
      ts.setEndTime(0.01);
      ts.integrate();
    } else {
      DOPRI5Integrator integ;
      integ.setSystem(sys.get());
      integ.setEndTime(0.01);
      integ.setPlotStepSize(dt);
      integ.setInitialStepSize(dt);
      integ.setAbsoluteTolerance(1e-10);
      integ.setRelativeTolerance(1e-10);
      integ.integrate();
    }
    const auto &rows = sys->rows;
    size_t k = 0;
    while (k + 1 < rows.size() && rows[k + 1].z[1] < 0) ++k;
    ASSERT_LT(k + 1, rows.size()) << c.name << ": it never bounces";
    EXPECT_GT(rows.back().z[0], 0.04) << c.name;
    if (c.timeStepping)
      EXPECT_NEAR(-rows[k + 1].z[1] / rows[k].z[1], e, 1e-6) << c.name;
    else
      for (size_t i = k + 1; i < rows.size(); ++i) {
        const double E = rows[i].z[1] * rows[i].z[1] + 2 * g0 * rows[i].z[0];
        EXPECT_NEAR(std::sqrt(E / (400 + 2 * g0 * 0.05)), e, 1e-6) << c.name << " at " << rows[i].t;
      }
  }
}

// The iterative solvers carry the weight; the linear-equation ones would hold the unilateral
// contact as an equation and are refused at the initialisation, as constraint or impact solver.
TEST_F(ContactModelTest, RestingBallUnderEveryConstraintSolver) {
  for (auto solver : {DynamicSystemSolver::direct, DynamicSystemSolver::directNonlinear})
    for (bool impacts : {false, true}) {
      model(0, 0, false);
      if (impacts)
        sys->setImpactSolver(solver);
      else
        sys->setConstraintSolver(solver);
      const std::string e = errorOf([&] { sys->initialize(); });
      EXPECT_NE(e.find(std::string("The ") + (impacts ? "impact" : "constraint") + " solver \"" +
                       DynamicSystemSolver::solverName(solver) + "\" holds every closed constraint as an equation"),
                std::string::npos)
          << e;
      EXPECT_NE(e.find("/Link[C] has a set-valued law that is an inequality"), std::string::npos) << e;
    }
  for (auto solver : {DynamicSystemSolver::fixedpoint, DynamicSystemSolver::GaussSeidel,
                      DynamicSystemSolver::rootfinding}) {
    Contact *c = model(0, 0, false);
    sys->setConstraintSolver(solver);
    sys->initialize();
    jorvak_test::runDOPRI5(*sys, 0.1, 0.05, 1e-10);
    EXPECT_NEAR(sys->rows.back().z[0], 0, 1e-10) << solver;
    sys->resetUpToDate();
    EXPECT_NEAR(c->getSingleContact(0).evalGeneralizedForce()(0), g0, 1e-8) << solver;
  }
}

// A motor turns a turntable (inertia 2 about z) along φ = 0.5·sin(2πt), a position excitation
// with a bilateral law, beside the bouncing ball of above: under every iterative constraint
// and impact solver the table follows φ, the motor's moment is J φ'', and the ball makes its
// impacts at √(2/g)·(1, 2, 2.5) and rests carrying its weight.
TEST_F(ContactModelTest, MotorBesideTheBouncingBallUnderEveryIterativeSolver) {
  const double a = 0.5, w = 2 * M_PI, J = 2, T = std::sqrt(2 / g0), end = 1.5;
  for (auto solver : {DynamicSystemSolver::fixedpoint, DynamicSystemSolver::GaussSeidel,
                      DynamicSystemSolver::rootfinding}) {
    SCOPED_TRACE(DynamicSystemSolver::solverName(solver));
    Contact *c = model(1, 0, false);
    c->setNormalImpactLaw(new UnilateralNewtonImpact(0.5));
    auto *table = new RigidBody("Table");
    table->setMass(1);
    talvix::SymMat3 inertia = unitInertia();
    inertia(2, 2) = J;
    table->setInertiaTensor(inertia);
    table->setRotation(static_cast<Function<talvix::RotMat3(talvix::VecV)> *>(new RotationAboutZAxis<talvix::VecV>));
    table->setGeneralizedInitialVelocity(Vec({a * w}));
    sys->addObject(table);
    auto *motor = new GeneralizedPositionExcitation("Motor");
    motor->setGeneralizedForceLaw(new BilateralConstraint);
    motor->setExcitationFunction(new SinusoidalFunction<talvix::VecV(double)>(a, 1));
    motor->connect(table);
    sys->addLink(motor);
    sys->setConstraintSolver(solver);
    sys->setImpactSolver(solver);
    sys->initialize();
    jorvak_test::runDOPRI5(*sys, end, 1e-2, 1e-10);
    ASSERT_GE(sys->shiftTimes.size(), 3u);
    const double impacts[] = {T, 2 * T, 2.5 * T};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(sys->shiftTimes[i], impacts[i], 1e-7) << i;
    for (const auto &row : sys->rows) EXPECT_NEAR(row.z[1], a * std::sin(w * row.t), 1e-8) << row.t;
    const auto &last = sys->rows.back();
    EXPECT_NEAR(last.t, end, 1e-12);
    EXPECT_NEAR(last.z[0], 0, 1e-7);
    sys->resetUpToDate();
    EXPECT_NEAR(c->getSingleContact(0).evalGeneralizedForce()(0), g0, 1e-8);
    EXPECT_NEAR(std::fabs(motor->evalGeneralizedForce()(0)), J * a * w * w * std::fabs(std::sin(w * end)), 1e-6);
  }
}

// The ball resting on a plate that sinks at g/2 from rest (y = −g t²/4): it sinks with the
// plate, and the contact carries m g/2 at every row, the first one included, under time
// stepping and event driven.
TEST_F(ContactModelTest, BallOnASinkingPlateCarriesHalfItsWeight) {
  for (bool timeStepping : {true, false}) {
    SCOPED_TRACE(timeStepping ? "time stepping" : "DOPRI5");
    model(0, 0, false, [this](Frame *F) { return plateMovingAs(F, new QuadraticFunction<double(double)>(-g0 / 4)); });
    sys->initialize();
    if (timeStepping)
      runTimeStepping(1e-3, 0.2, 1e-2);
    else
      jorvak_test::runDOPRI5(*sys, 0.2, 1e-2, 1e-10);
    ASSERT_GE(sys->rows.size(), 20u);
    EXPECT_EQ(sys->rows[0].t, 0);
    for (size_t k = 0; k < sys->rows.size(); ++k) {
      const double t = sys->rows[k].t;
      EXPECT_NEAR(sys->rows[k].z[0], -g0 / 4 * t * t, 1e-9) << t;
      EXPECT_NEAR(sys->forces[k][0], g0 / 2, 1e-8) << t;
    }
  }
}

// The ball resting on a plate that sinks at 2g from rest (y = −g t²): the plate falls away
// faster than the ball can follow, so the contact lets go at once from where it touched and
// the ball falls freely, y = −g t²/2, carried by no force; under each code the contact leaves
// at the gap 0, no higher (a lift of the position correction value would show as 2e-8 m).
TEST_F(ContactModelTest, BallOnAPlateFallingFasterThanGravityFallsFreelyFromIt) {
  for (int code = 0; code < codes; ++code) {
    model(0, 0, false, [this](Frame *F) { return plateMovingAs(F, new QuadraticFunction<double(double)>(-g0)); });
    sys->contact->setNormalImpactLaw(new UnilateralNewtonImpact(0));
    sys->initialize();
    SCOPED_TRACE(runUnder(code, 0.2, 1e-2));
    ASSERT_GE(sys->rows.size(), 20u);
    for (size_t k = 0; k < sys->rows.size(); ++k) {
      const double t = sys->rows[k].t;
      // Time stepping is first order in its step (1e-4 s): off by g h t / 2.
      EXPECT_NEAR(sys->rows[k].z[0], -g0 / 2 * t * t, code == 6 ? g0 * 1e-4 * t : 1e-9) << t;
      EXPECT_NEAR(sys->rows[k].z[1], -g0 * t, 1e-8) << t;
      if (k > 0) {
        EXPECT_NEAR(sys->forces[k][0], 0, 1e-8) << t;
      }
    }
  }
}

// The contours built in code only (no element of the model files names them), under each code:
// a point sliding at 1 m/s across a plate 1 m long from its middle leaves its edge at 0.5 s and
// falls free from there, y = -g (t - 0.5)^2 / 2, carried by no force (a closed contact opens
// where its contour ends, whatever its force was); a point dropped from 1.5 m beside the axis
// of a polynomial frustum (radius 1 - 0.25 h + 0.05 h^2 along its axis, up; height 1) at 0.9 m
// from it lands on its flank where the radius is 0.9, h* = 0.43845 m, without restitution, and
// rests there, the normal force g |n| / n_y of the flank's normal n = (1, -R'(h*)). That pair
// sees the point only once it is inside (its gap is 1 outside), so the codes' steps are kept
// below the wall's depth over the speed it is met at (0.44 m at 4.6 m/s), as the contact's
// warning asks.
TEST_F(ContactModelTest, PointsLeaveAPlatesEdgeAndRestOnAPolynomialFrustumUnderEveryCode) {
  const double hStar = (0.25 - std::sqrt(0.25 * 0.25 - 4 * 0.05 * 0.1)) / 0.1;
  const double slope = -0.25 + 0.1 * hStar, drop = 1.5;
  const double landing = std::sqrt(2 * (drop - hStar) / g0);
  for (int code = 0; code < codes; ++code) {
    model(0, 1, true, [](Frame *F) { return new Plate("Ground", 1, 1, F); });
    sys->contact->setNormalImpactLaw(new UnilateralNewtonImpact(0));
    sys->initialize();
    const std::string name = runUnder(code, 0.8, 1e-2);
    SCOPED_TRACE(name + ", off the plate's edge");
    ASSERT_GE(sys->rows.size(), 80u);
    const double fallTol = code == codes - 1 ? g0 * 1e-4 : 1e-7;
    for (size_t k = 0; k < sys->rows.size(); ++k) {
      const double t = sys->rows[k].t, off = std::max(0.0, t - 0.5);
      EXPECT_NEAR(sys->rows[k].z[0], t, 1e-8) << t;
      EXPECT_NEAR(sys->rows[k].z[1], -g0 / 2 * off * off, fallTol) << t;
      if (t > 0.5 + 1e-3) {
        EXPECT_NEAR(sys->forces[k][0], 0, 1e-8) << t;
      }
    }
  }
  for (int code = 0; code < codes; ++code) {
    plexary_test::CapturedMessages said;
    model(drop, 0, false, [this](Frame *F) {
      auto *G = new FixedRelativeFrame("G", Vec3({-0.9, 0, 0}), static_cast<FixedRelativeFrame *>(F)->getRelativeOrientation());
      sys->addFrame(G);
      Vec a(3);
      a(0) = 1, a(1) = -0.25, a(2) = 0.05;
      auto *frustum = new PolynomialFrustum("Ground", a);
      frustum->setFrameOfReference(G);
      frustum->setHeight(1);
      return frustum;
    });
    sys->contact->setNormalImpactLaw(new UnilateralNewtonImpact(0));
    sys->initialize();
    EXPECT_NE(said.str().find("only once it is inside the frustum"), std::string::npos) << said.str();
    const std::string name = runUnder(code, 1.0, 1e-2, 1e-2);
    SCOPED_TRACE(name + ", onto the polynomial frustum's flank");
    ASSERT_GE(sys->rows.size(), 100u);
    // Time stepping lands within a step's travel (4.6e-4 m) of the flank.
    const double tol = code == codes - 1 ? 5e-4 : 1e-7;
    for (size_t k = 0; k < sys->rows.size(); ++k) {
      const double t = sys->rows[k].t;
      if (t < landing - 1e-3) {
        EXPECT_NEAR(sys->rows[k].z[0], drop - g0 / 2 * t * t, tol) << t;
      }
      if (t > landing + 0.05) {
        EXPECT_NEAR(sys->rows[k].z[0], hStar, tol) << t;
        const double load = g0 * std::sqrt(1 + slope * slope) / -slope;
        EXPECT_NEAR(sys->forces[k][0], load, (code == codes - 1 ? 1e-3 : 1e-7) * load) << t;
      }
    }
  }
}

// The ball resting on a plate that moves as A (cos ωt - 1), ω = 20π, A ω² = g (1 + δ): the
// plate falls away faster than g at first, so the ball lets go at once and falls freely, and
// the plate comes back up to meet it at t* (A (1 - cos ωt*) = g t*²/2); there it lands without
// restitution and rides on the plate. δ sets how far the ball gets off the plate: half its gap
// tolerance gTol (1e-8 m), twice it and a hundred times it: each lands where it meets the plate
// (the lowest so slowly that the code's accuracy of the gap moves its time by 1e-7 s).
TEST_F(ContactModelTest, BallLetGoByAPlateLandsOnItWhereThePlateComesBack) {
  const double omega = 20 * M_PI;
  const struct {
    const char *what;
    double delta, tolerance;  // on the height
    bool landsAtTStar;
  } cases[] = {{"off by gTol / 2", 1.1587398142930655e-3, 1.5e-8, false},
               {"off by 2 gTol", 2.31855340096988e-3, 1e-9, true},
               {"off by 100 gTol", 1.648706924821602e-2, 1e-9, true}};
  for (const auto &k : cases)
    for (int code : {0, 1}) {
      SCOPED_TRACE(std::string(k.what) + (code ? ", LSODE" : ", DOPRI5"));
      const double A = g0 * (1 + k.delta) / (omega * omega);
      const auto plate = [&](double t) { return A * (std::cos(omega * t) - 1); };
      const auto gap = [&](double t) { return -g0 * t * t / 2 - plate(t); };
      double lo = 1e-5, hi = 0.05;
      for (int i = 0; i < 200; ++i) (gap((lo + hi) / 2) > 0 ? lo : hi) = (lo + hi) / 2;
      const double tStar = lo;
      model(0, 0, false,
            [&](Frame *F) { return plateMovingAs(F, new SinusoidalFunction<double(double)>(A, 10, M_PI / 2, -A)); });
      sys->contact->setNormalImpactLaw(new UnilateralNewtonImpact(0));
      sys->initialize();
      if (code) {
        LSODEIntegrator i;
        jorvak_test::runAtTolerance(i, *sys, 0.05, 2e-4, 1e-10);
      } else
        jorvak_test::runDOPRI5(*sys, 0.05, 2e-4, 1e-10);
      ASSERT_FALSE(sys->shiftTimes.empty());
      EXPECT_NEAR(gap(sys->shiftTimes.front()), 0, k.tolerance);
      if (k.landsAtTStar) {
        EXPECT_NEAR(sys->shiftTimes.front(), tStar, 1e-7);
      }
      for (size_t r = 0; r < sys->rows.size(); ++r) {
        const double t = sys->rows[r].t;
        EXPECT_NEAR(sys->rows[r].z[0], t < tStar ? -g0 * t * t / 2 : plate(t), k.tolerance) << t;
        if (t > sys->shiftTimes.front()) {
          EXPECT_NEAR(sys->rows[r].z[0], plate(t), 1e-9) << t;
        }
        EXPECT_GE(sys->forces[r][0], 0) << t;
      }
    }
}

// A point on a body that moves in x-y only, under spatial Coulomb friction on a plane: one of
// the law's two friction directions (along z) has no freedom. On a fixed incline of angle α
// it stays at rest where tan α < μ and slides down at g (sin α − μ cos α) otherwise; on a
// table tilted about z at ω from level it sticks until tan(ω t) = μ and then slides down.
// Under the fixed-point constraint solver (the default) and the root-finding one (Gauss-Seidel
// solves no spatial friction law); the level table starts with no force at all in the contact.
TEST_F(ContactModelTest, PointWithSpatialFrictionOnAnInclineWithFewerFreedomsThanDirections) {
  const struct {
    const char *what;
    double alpha, omega, mu;  // a fixed incline (omega 0) or a table tilted from level
  } cases[] = {
      {"sticking on an incline of 20 degrees", 20 * M_PI / 180, 0, 0.5},
      {"sliding down an incline of 30 degrees", 30 * M_PI / 180, 0, 0.2},
      {"on a table tilted at 0.5 rad/s", 0, 0.5, 0.3},
  };
  for (const auto &k : cases)
    for (auto solver : {DynamicSystemSolver::fixedpoint, DynamicSystemSolver::rootfinding}) {
      SCOPED_TRACE(std::string(k.what) + ", " + DynamicSystemSolver::solverName(solver));
      Contact *c = model(0, 0, true, [&](Frame *F) -> RigidContour * {
        auto *table = new RigidBody("Table");
        table->setFrameOfReference(F);
        table->setRotation(static_cast<Function<talvix::RotMat3(double)> *>(
            new CompositeFunction<talvix::RotMat3(double(double))>(new RotationAboutZAxis<double>,
                                                                   new LinearFunction<double(double)>(k.alpha, k.omega))));
        sys->addObject(table);
        auto *top = new Plane("Top", table->getFrameC());
        table->addContour(top);
        return top;
      });
      body->setGeneralizedInitialPosition(Vec({0, 0}));
      c->setNormalImpactLaw(new UnilateralNewtonImpact(0));
      c->setTangentialForceLaw(new SpatialCoulombFriction(k.mu));
      sys->setConstraintSolver(solver);
      const double end = k.omega ? 1.2 : 0.5;
      ASSERT_EQ(errorOf([&] {
                  sys->initialize();
                  jorvak_test::runDOPRI5(*sys, end, 1e-2, 1e-10);
                }),
                "");
      ASSERT_FALSE(sys->rows.empty());
      EXPECT_NEAR(sys->rows.back().t, end, 1e-12);
      if (k.omega) {
        const double onset = std::atan(k.mu) / k.omega;  // 0.5829 s
        ASSERT_FALSE(sys->shiftTimes.empty());
        EXPECT_NEAR(sys->shiftTimes.front(), onset, 1e-6);
        for (const auto &row : sys->rows) {
          if (row.t < onset - 1e-6) {
            EXPECT_NEAR(row.z[0], 0, 1e-9) << row.t;
            EXPECT_NEAR(row.z[1], 0, 1e-9) << row.t;
          }
          EXPECT_LT(row.z[0], 1e-9) << row.t;  // never up the slope
        }
        EXPECT_LT(sys->rows.back().z[0], -1e-3);
        continue;
      }
      const double a = std::max(0., g0 * (std::sin(k.alpha) - k.mu * std::cos(k.alpha)));
      for (const auto &row : sys->rows) {
        const double s = a * row.t * row.t / 2;
        EXPECT_NEAR(row.z[0], -s * std::cos(k.alpha), 1e-8) << row.t;
        EXPECT_NEAR(row.z[1], -s * std::sin(k.alpha), 1e-8) << row.t;
      }
      sys->resetUpToDate();
      EXPECT_NEAR(c->getSingleContact(0).evalGeneralizedForce()(0), g0 * std::cos(k.alpha), 1e-8);
    }
}

// A friction law whose derivative is not a number where the root-finding solver needs it:
// the Newton step cannot be solved for, and the error says at which contact, at what time,
// and which solver takes the model.
class FrictionWithoutDerivative : public SpatialCoulombFriction {
 public:
  using SpatialCoulombFriction::SpatialCoulombFriction;
  talvix::Mat diff(const Vec &, const Vec &, double, double, double) override {
    talvix::Mat J(2, 5);
    J(0, 0) = std::nan("");
    return J;
  }
};

TEST_F(ContactModelTest, NewtonStepWithoutSolutionNamesTheContactAndTheSolverThatRunsIt) {
  Contact *c = model(0, 0, true, [&](Frame *F) -> RigidContour * {
    auto *top = new Plane("Top", F);
    sys->addContour(top);
    return top;
  });
  body->setGeneralizedInitialPosition(Vec({0, 0}));
  c->setNormalImpactLaw(new UnilateralNewtonImpact(0));
  c->setTangentialForceLaw(new FrictionWithoutDerivative(0.3));
  sys->setConstraintSolver(DynamicSystemSolver::rootfinding);
  const std::string e = errorOf([&] {
    sys->initialize();
    jorvak_test::runDOPRI5(*sys, 0.1, 1e-2, 1e-10);
  });
  for (const char *part : {"(DynamicSystemSolver::rootFinding): the Newton step of the root-finding constraint solver "
                           "has no solution at t = 0",
                           "row 1 of the force law of", "/Link[C] in its Jacobian or residual is not finite",
                           "Set constraintSolver to \"fixedpoint\""})
    EXPECT_NE(e.find(part), std::string::npos) << part << "\n" << e;
}

// v0 = 2 m/s, μ = 0.3: friction μ·m·g = 2.943 N while sliding; it stops at v0/(μ g) =
// 0.6795786612 s after v0²/(2 μ g) = 0.6795786612 m; status 4 (slipping), then 3 (sticking).
TEST_F(ContactModelTest, SlidingBlockStopsUnderCoulombFriction) {
  Contact *c = model(0, 2, true);
  c->setNormalImpactLaw(new UnilateralNewtonImpact(0));
  c->setTangentialForceLaw(new PlanarCoulombFriction(0.3));
  sys->initialize();
  jorvak_test::runDOPRI5(*sys, 1.0, 1e-2, 1e-10);
  const double tStop = 2 / (0.3 * g0), xStop = 4 / (2 * 0.3 * g0);
  EXPECT_NEAR(tStop, 0.6795786612, 1e-9);
  ASSERT_FALSE(sys->shiftTimes.empty());
  EXPECT_NEAR(sys->shiftTimes.back(), tStop, 1e-6);
  for (size_t k = 0; k < sys->rows.size(); ++k) {
    const auto &row = sys->rows[k];
    if (row.t < tStop - 1e-3 && row.t > 0) {
      EXPECT_EQ(sys->status[k], 4) << row.t;
      EXPECT_NEAR(row.z[2], 2 - 0.3 * g0 * row.t, 1e-6) << row.t;
      EXPECT_NEAR(std::fabs(sys->forces[k][1]), 2.943, 1e-8) << row.t;
    } else if (row.t > tStop + 1e-3) {
      EXPECT_EQ(sys->status[k], 3) << row.t;
      EXPECT_NEAR(row.z[0], xStop, 1e-6) << row.t;
      EXPECT_NEAR(row.z[2], 0, 1e-8) << row.t;
    }
  }
}

} // namespace

namespace {

// A disk (mass 1, inertia 1 about z) resting by its weight on a fixed disk and spinning at
// 0.5 rad/s, set-valued laws: the friction moment μ·m·g·rEff slows it down linearly until it
// sticks at ω0/(μ g rEff); slipping (status 4), then sticking (3), the normal force m·g.
TEST_F(ContactModelTest, DiskClutchSlipsThenSticks) {
  sys = std::make_unique<ModelSystem>();
  Vec3 grav;
  grav(2) = -g0;
  sys->getJorvakEnvironment()->setAccelerationOfGravity(grav);
  auto *d0 = new Disk("D0", sys->getFrameI());
  d0->setOuterRadius(0.1);
  sys->addContour(d0);
  auto *b = new RigidBody("B");
  b->setMass(1);
  b->setInertiaTensor(unitInertia());
  b->setTranslation(static_cast<Function<Vec3(talvix::VecV)> *>(new TranslationAlongZAxis<talvix::VecV>));
  b->setRotation(static_cast<Function<talvix::RotMat3(talvix::VecV)> *>(new RotationAboutZAxis<talvix::VecV>));
  b->setGeneralizedInitialPosition(Vec({0.1, 0}));
  b->setGeneralizedInitialVelocity(Vec({0, 0.5}));
  SqrMat3 over;
  over(0, 0) = 1;
  over(1, 1) = over(2, 2) = -1;
  auto *K = new FixedRelativeFrame("K", Vec3(), over);
  b->addFrame(K);
  auto *d1 = new Disk("D1", K);
  d1->setOuterRadius(0.15);
  b->addContour(d1);
  sys->addObject(b);
  auto *c = new DiskContact("C");
  c->connect(d0, d1);
  c->setNormalForceLaw(new UnilateralConstraint);
  c->setTangentialForceLaw(new PlanarCoulombFriction(0.3));
  sys->addLink(c);
  sys->initialize();
  const double rEff = 2 * 0.1 / 3, tStop = 0.5 / (0.3 * g0 * rEff);
  jorvak_test::runDOPRI5(*sys, 4, 0.05, 1e-10);
  ASSERT_FALSE(sys->shiftTimes.empty());
  EXPECT_NEAR(sys->shiftTimes.back(), tStop, 1e-6);
  for (size_t k = 0; k < sys->rows.size(); ++k) {
    const auto &row = sys->rows[k];
    EXPECT_NEAR(row.z[0], 0.1, 1e-9) << row.t;
    if (row.t > 0 && row.t < tStop - 1e-2) {
      EXPECT_EQ(sys->status[k], 4) << row.t;
      EXPECT_NEAR(row.z[3], 0.5 - 0.3 * g0 * rEff * row.t, 1e-6) << row.t;
    } else if (row.t > tStop + 1e-2) {
      EXPECT_EQ(sys->status[k], 3) << row.t;
      EXPECT_NEAR(row.z[3], 0, 1e-8) << row.t;
    }
  }
  sys->resetUpToDate();
  EXPECT_NEAR(c->evalGeneralizedForce()(0), g0, 1e-8);
}

} // namespace
