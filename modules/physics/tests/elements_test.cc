// The force elements built in code on free bodies at known positions and velocities: the
// force each gives there (closed forms), the foot frame of the weight, the frame of
// reference turning drag and aerodynamics, and the errors at initialisation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/functions/constant_function.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/functions/quadratic_function.h"
#include "modules/physics/aerodynamics.h"
#include "modules/physics/buoyancy.h"
#include "modules/physics/drag.h"
#include "modules/physics/gravity_function.h"
#include "modules/physics/universal_gravitation.h"
#include "modules/physics/weight.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_test_objects.h"

using namespace JorvakPhysics;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec2;
using talvix::Vec3;

namespace {

using Law = Jorvak::Function<double(double)>;

// A body of mass m free to translate, at p moving at v.
Jorvak::RigidBody *freeBody(const std::string &name, double m, const Vec3 &p, const Vec3 &v = Vec3()) {
  auto *b = new Jorvak::RigidBody(name);
  b->setMass(m);
  talvix::SymMat3 I;
  I(0, 0) = I(1, 1) = I(2, 2) = 1;
  b->setInertiaTensor(I);
  // With translations along the axes alone the body cannot turn, and its generalized coordinates
  // are its position, so p and v can be passed on unchanged as initial values below.
  b->setTranslation(static_cast<Jorvak::Function<Vec3(talvix::VecV)> *>(new Jorvak::TranslationAlongAxesXYZ<talvix::VecV>));
  b->setGeneralizedInitialPosition(Vec({p(0), p(1), p(2)}));
  b->setGeneralizedInitialVelocity(Vec({v(0), v(1), v(2)}));
  return b;
}

// A system for one test case. Bodies made by body are added to it at once; links and extra frames
// must be added before start, which initialises what is there.
struct System {
  std::unique_ptr<jorvak_test::EventSystem> sys = std::make_unique<jorvak_test::EventSystem>("S");
  Jorvak::RigidBody *body(const std::string &name, double m, const Vec3 &p, const Vec3 &v = Vec3()) {
    auto *b = freeBody(name, m, p, v);
    sys->addObject(b);
    return b;
  }
  void start() {
    sys->initialize();
    // Puts the system into its initial state. The reset after it drops values computed earlier, so
    // that the forces a test asks for are evaluated at this state.
    sys->setState(sys->evalz0());
    sys->resetUpToDate();
  }
};

// Returns a bare pointer because the setter it is passed to takes over the function and the
// element deletes it.
Law *constant(double c) { return new Jorvak::ConstantFunction<double(double)>(c); }

// Density 1000 below h = 0, nothing above.
class Step : public Law {
 public:
  // The height 0 itself counts as above the step and gives 0.
  double operator()(const double &h) override { return h < 0 ? 1000 : 0; }
};

// Constant aerodynamic coefficients.
class Coefficients : public Aerodynamics::Coefficients {
 public:
  explicit Coefficients(const Vec3 &c_) : c(c_) {}
  // Ignores the flow angles, so the expected forces depend just on how the element turns constant
  // coefficients into its frame.
  Vec3 operator()(const Vec2 &) override { return c; }
  Vec3 c;
};

// Rotation matrix about x, its columns the turned axes: at 90° the y-axis becomes (0, 0, 1) and
// the z-axis (0, -1, 0).
SqrMat3 aboutX(double a) {
  return SqrMat3({{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}});
}

// The tolerance is absolute and applies to each component, so callers choose it to suit the size
// of the force.
void expectVec(const Vec3 &a, const Vec3 &b, double tol, const std::string &what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a(i), b(i), tol) << what << " component " << i;
}

} // namespace

TEST(GravityFunction, QuartersAtOneMeanRadius) {
  GravityFunction g;
  EXPECT_DOUBLE_EQ(g(0), 9.80665);
  // At h = R the quotient R / (R + h) is 1/2, and 9.80665 / 4 = 2.4516625.
  EXPECT_DOUBLE_EQ(g(6371000), 2.4516625);
  // The law gives values only; asking for a derivative must throw.
  EXPECT_THROW(g.parDer(0), std::runtime_error);
}

// Weight of 2 kg: at the reference's plane, 10 m above it, and with a reference turned by
// 90° about x (its y-axis is world z).
TEST(Weight, ForceHeightAndFootFrame) {
  // height is the expected generalized position, force1 the force on the body and foot the body's
  // position projected onto the reference's x-z plane. In the turned case the y-axis is world z,
  // so p = (5, 10, 3) has height 3, foot (5, 10, 0) and a force along -z.
  const struct {
    const char *what;
    Vec3 p;
    double turn;
    double height;
    Vec3 force1, foot;
  } cases[] = {
      {"on the plane", Vec3({5, 0, 3}), 0, 0, Vec3({0, -19.6133, 0}), Vec3({5, 0, 3})},
      {"10 m up", Vec3({5, 10, 3}), 0, 10, Vec3({0, -19.6133 * std::pow(6371e3 / (6371e3 + 10), 2), 0}), Vec3({5, 0, 3})},
      {"turned reference", Vec3({5, 10, 3}), M_PI / 2, 3, Vec3({0, 0, -19.6133 * std::pow(6371e3 / (6371e3 + 3), 2)}),
       Vec3({5, 10, 0})},
  };
  for (const auto &c : cases) {
    System s;
    auto *b = s.body("B", 2, c.p);
    auto *ref = new Jorvak::FixedRelativeFrame("R", Vec3(), aboutX(c.turn));
    s.sys->addFrame(ref);
    auto *w = new Weight("W");
    // The unturned cases pass no reference, which also covers the default one.
    w->connect(c.turn == 0 ? nullptr : ref, b);
    w->setGravityFunction(new GravityFunction);
    s.sys->addLink(w);
    s.start();
    EXPECT_NEAR(w->evalGeneralizedRelativePosition()(0), c.height, 1e-12) << c.what;
    expectVec(w->evalForce(1), c.force1, 1e-9, c.what);
    // The reference side must carry the exact opposite of the body's force.
    expectVec(w->evalForce(0), -1 * c.force1, 1e-9, c.what);
    expectVec(w->getFootFrame()->evalPosition(), c.foot, 1e-12, c.what);
  }
}

TEST(UniversalGravitation, InverseSquare) {
  // Masses 1 and 2 give 1.334816e-10 N at distance 1 and a quarter of it, 3.33704e-11 N, at
  // distance 2.
  for (double d : {1.0, 2.0}) {
    System s;
    auto *a = s.body("A", 1, Vec3());
    auto *b = s.body("B", 2, Vec3({d, 0, 0}));
    auto *g = new UniversalGravitation("G");
    g->connect(a, b);
    s.sys->addLink(g);
    s.start();
    // A negative value means attraction: the second body lies at +x and is pulled towards -x.
    EXPECT_NEAR(g->evalGeneralizedForce()(0), -1.334816e-10 / (d * d), 1e-16) << d;
    expectVec(g->evalForce(1), Vec3({-1.334816e-10 / (d * d), 0, 0}), 1e-16, "towards the first");
  }
}

TEST(UniversalGravitation, CoincidentCentresAreAnError) {
  System s;
  auto *a = s.body("A", 1, Vec3());
  auto *b = s.body("B", 2, Vec3());
  auto *g = new UniversalGravitation("G");
  g->connect(a, b);
  s.sys->addLink(g);
  // Starting must succeed with both centres at the origin; the error is expected from the force
  // evaluation below.
  s.start();
  const std::string e = jorvak_test::errorOf([&] { g->evalGeneralizedForce(); });
  EXPECT_NE(e.find("coincide"), std::string::npos) << e;
}

TEST(Buoyancy, ConstantAndSteppedDensity) {
  const struct {
    const char *what;
    bool step;
    double y, force;
  } cases[] = {
      {"constant density, high up", false, 50, 9.80665 * std::pow(6371e3 / (6371e3 + 50), 2)},
      {"constant density, at the surface", false, 0, 9.80665},
      {"above the density step", true, 1, 0},
      {"below the density step", true, -1, 9.80665 * std::pow(6371e3 / (6371e3 - 1), 2)},
  };
  for (const auto &c : cases) {
    System s;
    auto *b = s.body("B", 1, Vec3({0, c.y, 0}));
    auto *f = new Buoyancy("F");
    f->connect(nullptr, b->getFrameC());
    // With density 1000 this volume displaces 1 kg, so the expected force in N equals the gravity
    // at that height. At y = -1 it is slightly above 9.80665, since R / (R - 1) exceeds 1.
    f->setDisplacedVolume(1e-3);
    f->setDensityFunction(c.step ? static_cast<Law *>(new Step) : constant(1000));
    f->setGravityFunction(new GravityFunction);
    s.sys->addLink(f);
    s.start();
    expectVec(f->evalForce(1), Vec3({0, c.force, 0}), 1e-9, c.what);
  }
}

// Drag and aerodynamics, also with the second frame as frame of reference turned by 90°
// about x: the force opposes the (air-)relative velocity whatever the frame of reference.
TEST(FluidForces, AgainstTheRelativeVelocity) {
  // The expected forces are in world coordinates, so a turned frame of reference must not change
  // them. For aerodynamics at speed 10 the size is 0.5 · 1.2 · 1 · 10² = 60, at speed 5 it is 15.
  // A wind of -10 on a body at rest gives the same air-relative velocity as a body moving at +10
  // in still air, hence the equal forces.
  const struct {
    const char *what;
    bool aero;
    Vec3 v, wind;
    double turn;
    Vec3 force;
  } cases[] = {
      {"drag", false, Vec3({0, -3, 4}), Vec3(), 0, Vec3({0, 7.5, -10})},
      {"drag at rest", false, Vec3(), Vec3(), 0, Vec3()},
      {"drag, turned frame of reference", false, Vec3({0, -3, 4}), Vec3(), M_PI / 2, Vec3({0, 7.5, -10})},
      {"aerodynamics", true, Vec3({10, 0, 0}), Vec3(), 0, Vec3({-60, 0, 0})},
      {"aerodynamics from the wind", true, Vec3(), Vec3({-10, 0, 0}), 0, Vec3({-60, 0, 0})},
      {"aerodynamics, turned frame of reference", true, Vec3({10, 0, 0}), Vec3(), M_PI / 2, Vec3({-60, 0, 0})},
      // Straight up: α = 90°, the drag coefficient acts along -y.
      {"aerodynamics straight up", true, Vec3({0, 5, 0}), Vec3(), 0, Vec3({0, -15, 0})},
  };
  for (const auto &c : cases) {
    System s;
    auto *b = s.body("B", 1, Vec3(), c.v);
    Jorvak::Frame *at = b->getFrameC();
    Jorvak::FloatingFrameLink *link;
    if (c.turn != 0) {
      // The turned frame sits on the body's centre without offset and moves with it, so its
      // velocity is that of the body.
      at = new Jorvak::FixedRelativeFrame("T", Vec3(), aboutX(c.turn));
      b->addFrame(static_cast<Jorvak::FixedRelativeFrame *>(at));
    }
    if (c.aero) {
      auto *a = new Aerodynamics("F");
      a->setDensityFunction(constant(1.2));
      // Only the drag coefficient is set; lift and side force would show up as components across
      // the flow.
      a->setCoefficientFunction(new Coefficients(Vec3({1, 0, 0})));
      a->setWindSpeed(c.wind);
      link = a;
    } else {
      auto *d = new Drag("F");
      // The law is 0.5 · s², which is 12.5 at the speed 5 of the drag cases.
      d->setDragFunction(new Jorvak::QuadraticFunction<double(double)>(0.5));
      link = d;
    }
    link->connect(nullptr, at);
    // Frame 1, the turned one, becomes the frame of reference, so the force is expressed in its
    // axes and must come back unchanged in world coordinates.
    if (c.turn != 0) link->setFrameOfReferenceID(1);
    s.sys->addLink(link);
    s.start();
    expectVec(link->evalForce(1), c.force, 1e-9, c.what);
  }
}

TEST(PhysicsErrors, AtInitialisation) {
  // Each case leaves out or spoils one thing and supplies the others, so that the expected message
  // can come from that fault alone.
  const struct {
    const char *what;
    std::function<Jorvak::Link *(System &)> make;
    const char *message;
  } cases[] = {
      {"gravitation with one body",
       [](System &s) {
         auto *g = new UniversalGravitation("G");
         // The body joins the system while the link is being built, before the link itself is
         // added.
         g->connect(s.body("A", 1, Vec3()), nullptr);
         return g;
       },
       "Not all connections are given!"},
      {"weight without body",
       [](System &) {
         auto *w = new Weight("W");
         // Gravity is given here, so the missing body is what initialisation has to report.
         w->setGravityFunction(new GravityFunction);
         return w;
       },
       "Not all connections are given!"},
      {"weight without gravity",
       [](System &s) {
         auto *w = new Weight("W");
         w->connect(nullptr, s.body("A", 1, Vec3()));
         return w;
       },
       "No gravity function is given!"},
      {"drag without function",
       [](System &s) {
         auto *d = new Drag("D");
         d->connect(nullptr, s.body("A", 1, Vec3())->getFrameC());
         return d;
       },
       "No drag function is given!"},
      {"drag, frame of reference unknown",
       [](System &s) {
         auto *d = new Drag("D");
         d->connect(nullptr, s.body("A", 1, Vec3())->getFrameC());
         d->setDragFunction(constant(1));
         // The link joins two frames, numbered 0 and 1, so 2 names neither of them.
         d->setFrameOfReferenceID(2);
         return d;
       },
       "(FloatingFrameLink::init): frame of reference unknown"},
  };
  for (const auto &c : cases) {
    System s;
    // make returns a link that nobody owns yet; adding it hands it to the system.
    s.sys->addLink(c.make(s));
    // Compares the whole message, so rewording an error text in an element or in the kernel's link
    // needs a change in the table too.
    EXPECT_EQ(jorvak_test::errorOf([&] { s.sys->initialize(); }), c.message) << c.what;
  }
}
