// The disk contact: effective radius, the clutch torque μ·N·rEff of two disks pressed face
// to face under regularized laws (a spinning disk slowed against a fixed one), the sizes,
// default impact laws, and the set-up errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/contours/disk.h"
#include "kernel/contours/point.h"
#include "kernel/core/object_factory.h"
#include "kernel/functions/force/regularized_force_laws.h"
#include "kernel/functions/kinematic/rotation_about_axis.h"
#include "kernel/functions/kinematic/translation_along_axis.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/odepack_integrators.h"
#include "kernel/integrators/radau_integrators.h"
#include "kernel/integrators/time_stepping_integrator.h"
#include "kernel/laws/planar_friction.h"
#include "kernel/laws/regularized_laws.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/laws/spatial_coulomb_friction.h"
#include "kernel/links/disk_contact.h"
#include "link_test_util.h"

using namespace Jorvak;
using namespace links_test;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;

namespace {

class DiskContactTest : public jorvak_test::KernelTempDirTest {
 protected:
  // Disk 0 fixed at I (axis z, width 0.1); disk 1 on a body that spins about z, turned
  // over (its axis −z, towards disk 0) with its centre at height h: gap = h − 0.1.
  struct Clutch {
    std::unique_ptr<jorvak_test::EventSystem> sys;
    RigidBody *body;
    DiskContact *contact;
  };
  Clutch clutch(double h, double omega0, double ro0 = 0.1, double ri0 = 0, double ro1 = 0.08, double ri1 = 0.02,
                bool fromXml = false) {
    Clutch c;
    c.sys = makeSystem();
    auto *d0 = new Disk("D0", c.sys->getFrameI());
    d0->setOuterRadius(ro0);
    d0->setInnerRadius(ri0);
    c.sys->addContour(d0);
    c.body = new RigidBody("B");
    c.body->setMass(1);
    c.body->setInertiaTensor(unitInertia());
    c.body->setRotation(static_cast<Function<talvix::RotMat3(talvix::VecV)> *>(new RotationAboutZAxis<talvix::VecV>));
    c.body->setGeneralizedInitialVelocity(omega0);
    SqrMat3 over;
    over(0, 0) = 1;
    over(1, 1) = over(2, 2) = -1;
    auto *K = new FixedRelativeFrame("K", Vec3({0, 0, h}), over);
    c.body->addFrame(K);
    auto *d1 = new Disk("D1", K);
    d1->setOuterRadius(ro1);
    d1->setInnerRadius(ri1);
    c.body->addContour(d1);
    c.sys->addObject(c.body);
    if (fromXml) {
      docs.push_back(parser->parse(KERNEL_LINKS_FIXTURE_DIR "/disk_contact.xml", nullptr, false));
      c.contact = dynamic_cast<DiskContact *>(ObjectFactory::createAndInit<Link>(docs.back()->getDocumentElement()));
    } else {
      c.contact = new DiskContact("C");
      c.contact->connect(d0, d1);
    }
    c.sys->addLink(c.contact);
    return c;
  }
};

TEST_F(DiskContactTest, EffectiveRadius) {
  const struct {
    double ro0, ri0, ro1, ri1, rEff;
  } cases[] = {
      {0.1, 0, 0.08, 0.02, 0.056},
      {0.08, 0.02, 0.1, 0, 0.056},
      {0.3, 0, 0.3, 0, 0.2},
  };
  for (const auto &k : cases) {
    Clutch c = clutch(0.099, 0, k.ro0, k.ri0, k.ro1, k.ri1);
    c.contact->setNormalForceLaw(new RegularizedUnilateralConstraint(new LinearRegularizedUnilateralConstraint(1e5, 0)));
    c.contact->setTangentialForceLaw(new RegularizedPlanarFriction(new LinearRegularizedCoulombFriction(0.3)));
    c.sys->initialize();
    EXPECT_NEAR(c.contact->getEffectiveRadius(), k.rEff, 1e-15) << k.ro0 << " " << k.ri1;
  }
}

// Pressed by 1 mm at stiffness 1e5 (N = 100), μ = 0.3, rEff = 0.056: the friction moment
// 1.68 N·m slows the spinning disk (inertia 1) from 10 rad/s linearly.
// The same contact built in code and read from XML.
TEST_F(DiskContactTest, ClutchTransmitsMuTimesNormalForceTimesEffectiveRadius) {
 for (bool fromXml : {false, true}) {
  SCOPED_TRACE(fromXml ? "from XML" : "in code");
  Clutch c = clutch(0.099, 10, 0.1, 0, 0.08, 0.02, fromXml);
  ASSERT_NE(c.contact, nullptr);
  if (!fromXml) {
    c.contact->setNormalForceLaw(
        new RegularizedUnilateralConstraint(new LinearRegularizedUnilateralConstraint(1e5, 0)));
    c.contact->setTangentialForceLaw(new RegularizedPlanarFriction(new LinearRegularizedCoulombFriction(0.3, 0.01)));
  }
  c.sys->initialize();
  EXPECT_TRUE(c.contact->isSingleValued());
  EXPECT_FALSE(c.contact->isSetValued());
  EXPECT_EQ(c.contact->getsvSize(), 0);
  c.sys->setState(c.sys->evalz0());
  c.sys->resetUpToDate();
  EXPECT_NEAR(c.contact->evalGeneralizedRelativePosition()(0), -1e-3, 1e-15);
  EXPECT_NEAR(c.contact->evalGeneralizedRelativeVelocity()(1), 0.056 * 10, 1e-12);
  const talvix::VecV &la = c.contact->evalGeneralizedForce();
  EXPECT_NEAR(la(0), 100, 1e-9);
  EXPECT_NEAR(la(1), -0.3 * 100, 1e-9);
  const Vec3 &M1 = c.contact->evalMoment(1), &M0 = c.contact->evalMoment(0);
  EXPECT_NEAR(M1(2), -0.3 * 100 * 0.056, 1e-9);
  EXPECT_NEAR(M0(2), 0.3 * 100 * 0.056, 1e-9);
  EXPECT_NEAR(c.contact->evalForce(1)(2), 100, 1e-9);
  jorvak_test::runDOPRI5(*c.sys, 1, 0.1, 1e-10);
  const auto &last = c.sys->rows.back();
  EXPECT_NEAR(last.t, 1, 1e-12);
  EXPECT_NEAR(last.z[1], 10 - 1.68, 1e-7);
 }
}

TEST_F(DiskContactTest, MissingFrictionLawInXml) {
  auto *e = parse("<j:DiskContact name='C' @J@><j:connect ref1='a' ref2='b'/>"
                  "<j:normalForceLaw><j:UnilateralConstraint/></j:normalForceLaw></j:DiskContact>");
  DiskContact c("C");
  const std::string m = errorOf([&] { c.initializeUsingXML(e); });
  EXPECT_NE(m.find("tangentialForceLaw"), std::string::npos) << m;
}

TEST_F(DiskContactTest, SetValuedSizesAndDefaultImpactLaws) {
  Clutch c = clutch(0.099, 0);
  auto info = std::make_shared<std::ostringstream>();
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Info, std::make_shared<bool>(true), info);
  c.contact->adoptMessageStreams();
  c.contact->setNormalForceLaw(new UnilateralConstraint);
  c.contact->setTangentialForceLaw(new PlanarCoulombFriction(0.3));
  c.contact->init(Element::preInit, InitConfigSet());
  EXPECT_NE(c.contact->getNormalImpactLaw(), nullptr);
  EXPECT_NE(c.contact->getTangentialImpactLaw(), nullptr);
  EXPECT_NE(info->str().find("(DiskContact::init): normal impact law is not defined, using default.\n"),
            std::string::npos);
  EXPECT_NE(info->str().find("(DiskContact::init): tangential impact law is not defined, using default.\n"),
            std::string::npos);
  EXPECT_TRUE(c.contact->isSetValued());
  EXPECT_FALSE(c.contact->isSingleValued());
  c.contact->calcsvSize();
  EXPECT_EQ(c.contact->getsvSize(), 2);
  const struct {
    int j, la, g, gd;
  } sizes[] = {{0, 2, 1, 2}, {1, 2, 1, 2}, {2, 2, 1, 2}, {4, 1, -1, -1}, {5, 1, -1, -1}};
  for (const auto &s : sizes) {
    c.contact->calclaSize(s.j);
    EXPECT_EQ(c.contact->getlaSize(), s.la) << s.j;
    if (s.g >= 0) {
      c.contact->calcgSize(s.j);
      c.contact->calcgdSize(s.j);
      EXPECT_EQ(c.contact->getgSize(), s.g) << s.j;
      EXPECT_EQ(c.contact->getgdSize(), s.gd) << s.j;
    }
  }
  EXPECT_EQ(errorOf([&] { c.contact->calclaSize(6); }), "Internal error");
  EXPECT_EQ(errorOf([&] { c.contact->calcgSize(3); }), "Internal error");
  EXPECT_EQ(errorOf([&] { c.contact->calccorrSize(0); }), "Internal error");
  EXPECT_EQ(errorOf([&] { c.contact->checkActive(9); }), "Internal error");
  c.contact->calcrFactorSize(4);
  EXPECT_EQ(c.contact->getrFactorSize(), 0);
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Info, std::make_shared<bool>(false),
                                        std::make_shared<std::ostringstream>());
}

TEST_F(DiskContactTest, SetUpErrors) {
  const struct {
    const char *what;
    double ro1, ri1;
    int kind;  // 0 spatial friction, 1 regularized normal with set-valued friction, 2 radii
    const char *message;
  } cases[] = {
      {"spatial friction", 0.08, 0.02, 0, "Spatial friction for disk contacts not yet implemented!"},
      {"normal regularized, friction set-valued", 0.08, 0.02, 1,
       "(DiskContact::init): a set-valued tangential force law needs a set-valued normal force law"},
      {"no annulus", 0.08, 0.1, 2, "(DiskContact::init): the disks have no overlapping annulus"},
      {"equal radii", 0.1, 0.1, 2, "(DiskContact::init): the disks have no overlapping annulus"},
  };
  for (const auto &k : cases) {
    Clutch c = clutch(0.099, 0, 0.1, 0, k.ro1, k.ri1);
    if (k.kind == 0) {
      c.contact->setNormalForceLaw(new UnilateralConstraint);
      c.contact->setTangentialForceLaw(new SpatialCoulombFriction(0.3));
    } else if (k.kind == 1) {
      c.contact->setNormalForceLaw(
          new RegularizedUnilateralConstraint(new LinearRegularizedUnilateralConstraint(1e5, 0)));
      c.contact->setTangentialForceLaw(new PlanarCoulombFriction(0.3));
    } else {
      c.contact->setNormalForceLaw(new UnilateralConstraint);
      c.contact->setTangentialForceLaw(new PlanarCoulombFriction(0.3));
    }
    const std::string e = errorOf([&] { c.contact->init(Element::preInit, InitConfigSet()); });
    EXPECT_NE(e.find(k.message), std::string::npos) << k.what << ": " << e;
  }
  Clutch notDisks = clutch(0.099, 0);
  auto *point = new Point("P", notDisks.sys->getFrameI());
  notDisks.sys->addContour(point);
  notDisks.contact->connect(notDisks.contact->getContour(0), point);
  notDisks.contact->setNormalForceLaw(new UnilateralConstraint);
  notDisks.contact->setTangentialForceLaw(new PlanarCoulombFriction(0.3));
  const std::string notDisksError = errorOf([&] { notDisks.contact->init(Element::preInit, InitConfigSet()); });
  EXPECT_NE(notDisksError.find("(DiskContact::init): both contours must be disks, not Jorvak::Point \"" + point->getPath() + "\""),
            std::string::npos)
      << notDisksError;
  Clutch c = clutch(0.099, 0);
  c.contact->connect(nullptr, nullptr);
  EXPECT_NE(errorOf([&] { c.contact->init(Element::resolveStringRef, InitConfigSet()); })
                .find("Not all connections are given!"),
            std::string::npos);
}

// The event-driven codes at their tolerances, and time stepping.
enum class Code { DOPRI5, RADAU5, LSODE, TimeStepping };
const Code codes[] = {Code::DOPRI5, Code::RADAU5, Code::LSODE, Code::TimeStepping};
const char *nameOf(Code c) {
  return c == Code::DOPRI5 ? "DOPRI5" : c == Code::RADAU5 ? "RADAU5" : c == Code::LSODE ? "LSODE" : "time stepping";
}

// Time stepping takes the step `step`, a divisor of dt.
void run(Code code, DynamicSystemSolver &sys, double t1, double dt, double step = 1e-4) {
  if (code == Code::TimeStepping) {
    TimeSteppingIntegrator ts;
    ts.setSystem(&sys);
    ts.setStepSize(step);
    ts.setPlotStepSize(dt);
    ts.setEndTime(t1);
    ts.integrate();
  } else if (code == Code::DOPRI5) {
    DOPRI5Integrator integ;
    jorvak_test::runAtTolerance(integ, sys, t1, dt, 1e-10);
  } else if (code == Code::RADAU5) {
    RADAU5Integrator integ;
    jorvak_test::runAtTolerance(integ, sys, t1, dt, 1e-10);
  } else {
    LSODEIntegrator integ;
    jorvak_test::runAtTolerance(integ, sys, t1, dt, 1e-10);
  }
}

// A disk (mass 1, radius 0.1, J = m r^2 / 2 = 0.005, width 0.02) moving along and turning
// about z, above a fixed disk of the same size at the origin, under set-valued laws (Coulomb
// 0.2) and gravity a along -z; the axes of the two disks as given. Its faces touch the lower
// disk's at the height 0.02. The test system shifts as the solver does. Initialised.
struct StackedDisks {
  std::unique_ptr<jorvak_test::EventSystem> sys;
  DiskContact *contact;
};
const double width = 0.02;
StackedDisks stackedDisks(const SqrMat3 &lower, const SqrMat3 &upper, double a, double z0, double omega0,
                          GeneralizedImpactLaw *impactLaw = nullptr) {
  StackedDisks d;
  d.sys = makeSystem();
  d.sys->onShift = [raw = d.sys.get()] { raw->DynamicSystemSolver::shift(); };
  Vec3 grav;
  grav(2) = -a;
  d.sys->getJorvakEnvironment()->setAccelerationOfGravity(grav);
  auto *F = new FixedRelativeFrame("F", Vec3(), lower);
  d.sys->addFrame(F);
  auto *d0 = new Disk("D0", F);
  d0->setOuterRadius(0.1);
  d0->setWidth(width);
  d.sys->addContour(d0);
  auto *b = new RigidBody("B");
  b->setMass(1);
  talvix::SymMat3 J = unitInertia();
  J(2, 2) = 0.005;
  b->setInertiaTensor(J);
  b->setTranslation(static_cast<Function<Vec3(talvix::VecV)> *>(new TranslationAlongZAxis<talvix::VecV>));
  b->setRotation(static_cast<Function<talvix::RotMat3(talvix::VecV)> *>(new RotationAboutZAxis<talvix::VecV>));
  b->setGeneralizedInitialPosition(Vec({z0, 0}));
  b->setGeneralizedInitialVelocity(Vec({0, omega0}));
  auto *K = new FixedRelativeFrame("K", Vec3(), upper);
  b->addFrame(K);
  auto *d1 = new Disk("D1", K);
  d1->setOuterRadius(0.1);
  d1->setWidth(width);
  b->addContour(d1);
  d.sys->addObject(b);
  d.contact = new DiskContact("C");
  d.contact->connect(d0, d1);
  d.contact->setNormalForceLaw(new UnilateralConstraint);
  if (impactLaw) d.contact->setNormalImpactLaw(impactLaw);
  d.contact->setTangentialForceLaw(new PlanarCoulombFriction(0.2));
  d.sys->addLink(d.contact);
  d.sys->initialize();
  return d;
}

SqrMat3 axisUp() {
  SqrMat3 A;
  A(0, 0) = A(1, 1) = A(2, 2) = 1;
  return A;
}
SqrMat3 axisDown() {
  SqrMat3 A;
  A(0, 0) = 1;
  A(1, 1) = A(2, 2) = -1;
  return A;
}

// The upper disk resting by its weight (g 9.81), spinning at 10 rad/s: each disk touches with
// the face towards the other whichever way its axis points, so the upper disk stays at its
// start height 0.02 and the friction moment mu m g rEff slows it down at 26.16 rad/s^2 until
// it sticks at 10 / 26.16 s; from there on it stays at rest. (A test system whose shift
// changed nothing would leave the contact slipping through zero relative speed, its friction
// flipping at every step.)
TEST_F(DiskContactTest, ADiskRestingOnAnotherStaysAtItsHeightAndSpinsDownAtTheFrictionMoment) {
  const double g = 9.81, omega0 = 10, deceleration = 0.2 * g * (2 * 0.1 / 3) / 0.005;
  EXPECT_NEAR(deceleration, 26.16, 1e-12);
  const SqrMat3 up = axisUp(), down = axisDown();
  const struct {
    const char *what;
    const SqrMat3 &lower, &upper;
  } cases[] = {{"both axes up", up, up}, {"upper turned over", up, down}, {"lower turned over", down, up},
               {"both turned over", down, down}};
  for (const auto &k : cases)
    for (Code code : codes) {
      SCOPED_TRACE(std::string(k.what) + ", " + nameOf(code));
      StackedDisks d = stackedDisks(k.lower, k.upper, g, width, omega0);
      run(code, *d.sys, 0.6, 0.01);
      ASSERT_FALSE(d.sys->rows.empty());
      EXPECT_NEAR(d.sys->rows.back().t, 0.6, 1e-9);
      EXPECT_EQ(d.sys->shiftTimes.size(), code == Code::TimeStepping ? 0u : 1u);
      for (const auto &row : d.sys->rows) {
        ASSERT_NEAR(row.z[0], width, 1e-9) << row.t;
        ASSERT_NEAR(row.z[3], std::max(0.0, omega0 - deceleration * row.t), 1e-6) << row.t;
      }
    }
}

// The upper disk dropped from 0.01 m above the lower one (Newton's impact law, e = 0.5) comes
// to rest after the series of its bounces, 3 sqrt(2 h / a), under any load a: from there on
// it lies on the lower disk and the normal force is m a at every row, after a few impacts.
// After an impact that leaves the contact separating the projection opens it to its
// correction gap; from about 25 m/s² on the load brings it back fast enough for Newton's law
// to restitute, and the contact must close then instead of bouncing on that gap for ever.
TEST_F(DiskContactTest, ADiskDroppedOnAnotherComesToRestAndCarriesItsLoadUnderAnyAcceleration) {
  const double h = 0.01;
  for (double a : {9.81, 26., 100., 1000.})
    for (Code code : codes) {
      SCOPED_TRACE(std::to_string(a) + " m/s², " + nameOf(code));
      StackedDisks d = stackedDisks(axisUp(), axisUp(), a, width + h, 0, new UnilateralNewtonImpact(0.5));
      std::vector<double> normalForce;
      d.sys->onPlot = [&] { normalForce.push_back(d.contact->evalGeneralizedForce()(0)); };
      const double t1 = std::sqrt(2 * h / a), rest = 3 * t1 * (1 + 1e-2);
      run(code, *d.sys, 4 * t1, t1 / 100, t1 / 1000);
      ASSERT_EQ(normalForce.size(), d.sys->rows.size());
      EXPECT_NEAR(d.sys->rows.back().t, 4 * t1, 1e-9);
      EXPECT_LT(d.sys->shiftTimes.size(), 100u);
      int resting = 0;
      for (size_t i = 0; i < d.sys->rows.size(); ++i) {
        const auto &row = d.sys->rows[i];
        if (row.t < rest) continue;
        ++resting;
        EXPECT_NEAR(row.z[0], width, 1e-7) << row.t;
        EXPECT_NEAR(row.z[2], 0, 1e-7) << row.t;
        EXPECT_NEAR(normalForce[i] / a, 1, 1e-8) << row.t;
      }
      EXPECT_GT(resting, 90);
    }
}

} // namespace
