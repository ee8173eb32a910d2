// The disk contact: effective radius, the clutch torque μ·N·rEff of two disks pressed face
// to face under regularized laws (a spinning disk slowed against a fixed one), the sizes,
// default impact laws, and the set-up errors.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/contours/disk.h"
#include "kernel/contours/point.h"
#include "kernel/core/object_factory.h"
#include "kernel/functions/force/regularized_force_laws.h"
#include "kernel/functions/kinematic/rotation_about_axis.h"
#include "kernel/functions/kinematic/translation_along_axis.h"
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

// A disk (mass 1, radius 0.1, J = m r^2 / 2 = 0.005, width 0.02) resting by its weight on a
// fixed disk of the same size, faces touching, spinning at 10 rad/s under set-valued laws
// (Coulomb 0.2): each disk touches with the face towards the other whichever way its axis
// points, so the upper disk stays at its start height 0.02 and the friction moment
// mu m g rEff slows it down at 26.16 rad/s^2 (the run ends before it would stick, at
// 0.382 s).
TEST_F(DiskContactTest, ADiskRestingOnAnotherStaysAtItsHeightAndSpinsDownAtTheFrictionMoment) {
  const double g = 9.81, width = 0.02, omega0 = 10, deceleration = 0.2 * g * (2 * 0.1 / 3) / 0.005;
  EXPECT_NEAR(deceleration, 26.16, 1e-12);
  SqrMat3 up, down;
  up(0, 0) = up(1, 1) = up(2, 2) = 1;
  down(0, 0) = 1;
  down(1, 1) = down(2, 2) = -1;
  const struct {
    const char *what;
    const SqrMat3 &lower, &upper;
  } cases[] = {{"both axes up", up, up}, {"upper turned over", up, down}, {"lower turned over", down, up},
               {"both turned over", down, down}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    auto sys = makeSystem();
    Vec3 grav;
    grav(2) = -g;
    sys->getJorvakEnvironment()->setAccelerationOfGravity(grav);
    auto *F = new FixedRelativeFrame("F", Vec3(), k.lower);
    sys->addFrame(F);
    auto *d0 = new Disk("D0", F);
    d0->setOuterRadius(0.1);
    d0->setWidth(width);
    sys->addContour(d0);
    auto *b = new RigidBody("B");
    b->setMass(1);
    talvix::SymMat3 J = unitInertia();
    J(2, 2) = 0.005;
    b->setInertiaTensor(J);
    b->setTranslation(static_cast<Function<Vec3(talvix::VecV)> *>(new TranslationAlongZAxis<talvix::VecV>));
    b->setRotation(static_cast<Function<talvix::RotMat3(talvix::VecV)> *>(new RotationAboutZAxis<talvix::VecV>));
    b->setGeneralizedInitialPosition(Vec({width, 0}));
    b->setGeneralizedInitialVelocity(Vec({0, omega0}));
    auto *K = new FixedRelativeFrame("K", Vec3(), k.upper);
    b->addFrame(K);
    auto *d1 = new Disk("D1", K);
    d1->setOuterRadius(0.1);
    d1->setWidth(width);
    b->addContour(d1);
    sys->addObject(b);
    auto *c = new DiskContact("C");
    c->connect(d0, d1);
    c->setNormalForceLaw(new UnilateralConstraint);
    c->setTangentialForceLaw(new PlanarCoulombFriction(0.2));
    sys->addLink(c);
    sys->initialize();
    jorvak_test::runDOPRI5(*sys, 0.35, 0.01, 1e-10);
    ASSERT_FALSE(sys->rows.empty());
    EXPECT_NEAR(sys->rows.back().t, 0.35, 1e-12);
    for (const auto &row : sys->rows) {
      ASSERT_NEAR(row.z[0], width, 1e-9) << row.t;
      ASSERT_NEAR(row.z[3], omega0 - deceleration * row.t, 1e-6) << row.t;
    }
  }
}

} // namespace
