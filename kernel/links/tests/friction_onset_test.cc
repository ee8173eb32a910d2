// Set-valued Coulomb friction on a level or inclined plane against closed forms, under an
// explicit code (DOPRI5), an implicit one (RADAU5) and time stepping: a sphere (1 kg, r 0.1)
// or a block (three translations, a point contour) pushed at its centre by F = 2t, thrown,
// thrown with backspin, or released on an incline. A contact at rest starts to slip once,
// along its relative acceleration, and a body at rest stays at rest until then.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/contours/sphere.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/linear_function.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/radau_integrators.h"
#include "kernel/integrators/time_stepping_integrator.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/laws/spatial_coulomb_friction.h"
#include "kernel/links/contact.h"
#include "kernel/links/kinetic_excitation.h"
#include "link_test_util.h"

using namespace Jorvak;
using namespace links_test;
using talvix::Mat3xV;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;
using talvix::VecV;

namespace {

const double g0 = 9.81, radius = 0.1;

// The test system that shifts as the solver does (the impacts, the projections, the slip a
// contact starts with) and records besides each row the friction force of the contact in
// world coordinates (x along the plane, y its normal, z across) and its normal force.
class FrictionSystem : public jorvak_test::EventSystem {
 public:
  FrictionSystem() : EventSystem("Friction") {
    onShift = [this] { DynamicSystemSolver::shift(); };
  }
  void plot() override {
    SingleContact &sc = contact->getSingleContact(0);
    const Vec &la = sc.evalGeneralizedForce();
    const SqrMat3 &A = sc.contourFrame(0).evalOrientation();
    Vec3 f;
    for (int r = 0; r < 3; ++r)
      for (int c = 1; c < la.size(); ++c) f(r) += A(r, c) * la(c);
    forces.push_back({f, la(0)});
    EventSystem::plot();
  }
  struct Force {
    Vec3 friction;
    double normal;
  };
  std::vector<Force> forces;  // one for each row
  Contact *contact{nullptr};
};

enum class Code { DOPRI5, RADAU5, TimeStepping };
const char *nameOf(Code c) { return c == Code::DOPRI5 ? "DOPRI5" : c == Code::RADAU5 ? "RADAU5" : "time stepping"; }

struct Model {
  bool sphere;        // else the block: three translations, a point contour
  double mu;          // Coulomb friction of force and impact law
  double pushRate;    // F = pushRate·t along x at the centre
  double slope;       // the plane's incline: gravity tilted towards +x (rad)
  double vx0, spin0;  // initial velocity along x, spin about z (rolling forward is negative)
};

class FrictionOnsetTest : public WarningsTest {
 protected:
  void SetUp() override {
    WarningsTest::SetUp();
    for (auto type : {talvix::Atom::Info, talvix::Atom::Status})
      talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false),
                                            std::make_shared<std::ostringstream>());
  }

  // The body of mass 1 on the plane y = 0 of I (normal along y), touching it at rest.
  void build(const Model &m) {
    sys = std::make_unique<FrictionSystem>();
    Vec3 grav;
    grav(0) = g0 * std::sin(m.slope);
    grav(1) = -g0 * std::cos(m.slope);
    sys->getJorvakEnvironment()->setAccelerationOfGravity(grav);
    auto *plane = new Plane("Plane", jorvak_test::addFloorFrame(*sys));
    sys->addContour(plane);
    auto *b = new RigidBody("Body");
    b->setMass(1);
    talvix::SymMat3 I;
    I(0, 0) = I(1, 1) = I(2, 2) = m.sphere ? 0.4 * radius * radius : 1;
    b->setInertiaTensor(I);
    b->setTranslation(static_cast<Function<Vec3(VecV)> *>(new TranslationAlongAxesXYZ<VecV>));
    RigidContour *own;
    if (m.sphere) {
      b->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationAboutAxesXYZ<VecV>));
      b->setGeneralizedInitialPosition(Vec({0, radius, 0, 0, 0, 0}));
      b->setGeneralizedInitialVelocity(Vec({m.vx0, 0, 0, 0, 0, m.spin0}));
      own = new Sphere("S", radius, b->getFrameC());
    } else {
      b->setGeneralizedInitialPosition(Vec({0, 0, 0}));
      b->setGeneralizedInitialVelocity(Vec({m.vx0, 0, 0}));
      own = new Point("P", b->getFrameC());
    }
    b->addContour(own);
    sys->addObject(b);
    auto *c = new Contact("C");
    c->connect(plane, own);
    c->setNormalForceLaw(new UnilateralConstraint);
    c->setNormalImpactLaw(new UnilateralNewtonImpact(0));
    c->setTangentialForceLaw(new SpatialCoulombFriction(m.mu));
    c->setTangentialImpactLaw(new SpatialCoulombImpact(m.mu));
    sys->addLink(c);
    sys->contact = c;
    if (m.pushRate != 0) {
      auto *k = new KineticExcitation("Push");
      // Along x of I, not of the turning body.
      k->connect(sys->getFrameI(), b->getFrameC());
      k->setFrameOfReferenceID(0);
      Mat3xV x(1);
      x(0, 0) = 1;
      k->setForceDirection(x);
      k->setForceFunction(new LinearFunction<VecV(double)>(m.pushRate));
      sys->addLink(k);
    }
    sys->initialize();
  }

  void run(Code code, double t1, double dt) {
    if (code == Code::TimeStepping) {
      TimeSteppingIntegrator ts;
      ts.setSystem(sys.get());
      ts.setStepSize(1e-4);
      ts.setPlotStepSize(dt);
      ts.setEndTime(t1);
      ts.integrate();
    } else if (code == Code::DOPRI5) {
      DOPRI5Integrator integ;
      runAtTolerance(integ, t1, dt, 1e-10);
    } else {
      RADAU5Integrator integ;
      runAtTolerance(integ, t1, dt, 1e-12);
    }
  }
  template <class Integ>
  void runAtTolerance(Integ &integ, double t1, double dt, double tol) {
    integ.setSystem(sys.get());
    integ.setEndTime(t1);
    integ.setPlotStepSize(dt);
    integ.setInitialStepSize(1e-6);
    integ.setAbsoluteTolerance(tol);
    integ.setRelativeTolerance(tol);
    integ.integrate();
  }

  // The row at t (within rounding of the grid).
  const jorvak_test::EventSystem::Row &rowAt(double t) const {
    for (const auto &r : sys->rows)
      if (std::fabs(r.t - t) < 1e-9) return r;
    ADD_FAILURE() << "no row at t = " << t;
    return sys->rows.back();
  }

  std::unique_ptr<FrictionSystem> sys;
};

const Code codes[] = {Code::DOPRI5, Code::RADAU5, Code::TimeStepping};

// The event-driven codes meet the closed forms to their tolerances; time stepping, first
// order in its step of 1e-4 s, to its own.
double tolerance(Code c, double eventDriven, double timeStepping) {
  return c == Code::TimeStepping ? timeStepping : eventDriven;
}

// Pushed at the centre by F = 2t with μ = 0.2: the sphere rolls (friction 2F/7) until
// F = 3.5 μ m g at t = 3.4335 s, then slips, at v(4) = 11.52026350; the block sticks until
// F = μ m g at 0.981 s and reaches v(2) = 1.038361. Both keep to the line of the push and
// slip from one event on (and its hand-over, below).
TEST_F(FrictionOnsetTest, PushedBodiesSlipOnceAtTheClosedFormTime) {
  const double mu = 0.2, k = 2;
  const struct {
    const char *name;
    bool sphere;
    double slipTime, endTime, vEnd;
  } cases[] = {
      {"sphere", true, 3.5 * mu * g0 / k, 4, 11.52026350},
      {"block", false, mu * g0 / k, 2, 1.038361},
  };
  for (const auto &c : cases)
    for (Code code : codes) {
      SCOPED_TRACE(std::string(c.name) + ", " + nameOf(code));
      build({c.sphere, mu, k, 0, 0, 0});
      run(code, c.endTime, 1e-3);
      const double t1 = c.slipTime;
      // Closed form of the whole run: rolling (5/7 of the push) or sticking, then slipping.
      const double stuck = c.sphere ? 5.0 / 7 * k * t1 * t1 / 2 : 0;
      EXPECT_NEAR(stuck + k / 2 * (c.endTime * c.endTime - t1 * t1) - mu * g0 * (c.endTime - t1), c.vEnd, 1e-6);
      const auto &end = rowAt(c.endTime);
      EXPECT_NEAR(end.z[c.sphere ? 6 : 3], c.vEnd, tolerance(code, 1e-7, 1e-3));
      if (code != Code::TimeStepping) {
        // The onset, and where the slip, at its limit from rest, is faster than a stick holds
        // (2e-8 m/s, which a slip growing as (t - t1)^2 reaches 1.4e-4 s on) its hand-over from
        // the contact solver to the direction that solve found.
        ASSERT_EQ(sys->shiftTimes.size(), 2u);
        EXPECT_NEAR(sys->shiftTimes[0], t1, 1e-7);
        EXPECT_GT(sys->shiftTimes[1], t1);
        EXPECT_LT(sys->shiftTimes[1], t1 + 1e-3);
      }
      ASSERT_EQ(sys->forces.size(), sys->rows.size());
      for (std::size_t i = 0; i < sys->rows.size(); ++i) {
        const auto &r = sys->rows[i];
        const double v = r.z[c.sphere ? 6 : 3];
        const double vStuck = c.sphere ? 5.0 / 7 * k * r.t * r.t / 2 : 0;
        if (r.t < t1 - 1e-3) {
          ASSERT_NEAR(v, vStuck, tolerance(code, 1e-8, 1e-3) * (1 + vStuck)) << "at " << r.t;
        }
        // Nothing across the push: no velocity, no friction, no spin but about z.
        const double scale = 1 + std::fabs(v);
        ASSERT_NEAR(r.z[c.sphere ? 8 : 5], 0, 5e-11 * scale) << "velocity across at " << r.t;
        if (code != Code::TimeStepping) {
          ASSERT_NEAR(sys->forces[i].friction(2), 0, 1e-6 * mu * g0) << "friction across at " << r.t;
        }
        if (c.sphere) {
          ASSERT_NEAR(r.z[9], 0, 1e-8 * scale) << "spin about x at " << r.t;
          ASSERT_NEAR(r.z[10], 0, 1e-8 * scale) << "spin about y at " << r.t;
        }
      }
    }
}

// Released at rest on a 20° incline with μ = 0.05 the sphere slides at
// g (sin α − μ cos α) = 2.894298376 m/s² from row 0 on, the friction μN up the slope in
// every row; the state it starts from holds the contact, and no warning says otherwise.
TEST_F(FrictionOnsetTest, SphereOnAnInclineSlidesFromRowZeroAlongTheSlope) {
  const double alpha = 20 * M_PI / 180, mu = 0.05;
  const double a = g0 * (std::sin(alpha) - mu * std::cos(alpha));
  EXPECT_NEAR(a, 2.894298376, 1e-9);
  for (Code code : codes) {
    SCOPED_TRACE(nameOf(code));
    warnings->str("");
    build({true, mu, 0, alpha, 0, 0});
    run(code, 0.5, 1e-2);
    ASSERT_FALSE(sys->rows.empty());
    ASSERT_EQ(sys->forces.size(), sys->rows.size());
    for (std::size_t i = 0; i < sys->rows.size(); ++i) {
      const auto &r = sys->rows[i];
      const auto &f = sys->forces[i];
      ASSERT_NEAR(r.z[6], a * r.t, tolerance(code, 1e-8, 1e-4)) << "at " << r.t;
      ASSERT_NEAR(r.z[8], 0, 1e-11) << "velocity across the slope at " << r.t;
      ASSERT_NEAR(r.z[9], 0, 1e-10) << "spin about x at " << r.t;
      ASSERT_NEAR(r.z[10], 0, 1e-10) << "spin about y at " << r.t;
      if (code == Code::TimeStepping) continue;
      const double N = g0 * std::cos(alpha);
      ASSERT_NEAR(f.normal, N, 1e-8) << "at " << r.t;
      ASSERT_NEAR(f.friction(0), -mu * N, 1e-8) << "friction along the slope at " << r.t;
      ASSERT_NEAR(f.friction(2), 0, 1e-8 * N) << "friction across the slope at " << r.t;
    }
    EXPECT_EQ(warnings->str().find("violate"), std::string::npos) << warnings->str();
  }
}

// Thrown at 2 m/s without spin the sphere slips until t = 2 v0 / (7 μ g) and rolls on at
// 5/7 v0; with a backspin of 60 rad/s it stops, returns and rolls at (5 v0 − 2 r ω0)/7 =
// −2/7 m/s. These start slipping and end sticking: no slip is seeded.
TEST_F(FrictionOnsetTest, ThrownSphereRollsOnAtTheClosedFormVelocity) {
  const double mu = 0.2, v0 = 2;
  const struct {
    const char *name;
    double spin0, vRolling;
  } cases[] = {
      {"thrown", 0, 5.0 / 7 * v0},
      {"backspin", 60, -2.0 / 7},
  };
  for (const auto &c : cases)
    for (Code code : codes) {
      SCOPED_TRACE(std::string(c.name) + ", " + nameOf(code));
      build({true, mu, 0, 0, v0, c.spin0});
      run(code, 2, 1e-2);
      // The whole velocity change is μ g t until rolling: v0 − v = μ g t.
      const double tRoll = (v0 - c.vRolling) / (mu * g0);
      for (const auto &r : sys->rows) {
        const double v = r.t < tRoll ? v0 - mu * g0 * r.t : c.vRolling;
        ASSERT_NEAR(r.z[6], v, tolerance(code, 1e-8, 1e-3)) << "at " << r.t;
        if (r.t > tRoll + 1e-2) {
          ASSERT_NEAR(r.z[6] + radius * r.z[11], 0, tolerance(code, 1e-8, 1e-6)) << "rolls at " << r.t;
        }
      }
    }
}

} // namespace
