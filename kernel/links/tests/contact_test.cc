// The contact element: a ball (a point on a body moving along y) and a plane under
// regularized laws, integrated by DOPRI5 (an elastic bounce back to its height, a damped
// ball at rest carrying its weight); the set-up of the single contacts, default impact laws,
// the refused law combinations and the errors of missing connections.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/core/object_factory.h"
#include "kernel/functions/force/regularized_force_laws.h"
#include "kernel/laws/planar_friction.h"
#include "kernel/laws/regularized_laws.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/contact.h"
#include "link_test_util.h"

using namespace Jorvak;
using namespace links_test;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;

namespace {

class ContactTest : public jorvak_test::KernelTempDirTest {
 protected:
  // A ball of mass 1 at height y0 above the plane y = 0 of I (plane normal: R's x axis, here
  // turned onto y); gravity 9.81 along −y.
  struct Model {
    std::unique_ptr<jorvak_test::EventSystem> sys;
    Point *point;
    Plane *plane;
    Contact *contact;
  };
  Model ball(double y0, double v0 = 0) {
    Model m;
    m.sys = makeSystem();
    Vec3 grav;
    grav(1) = -9.81;
    m.sys->getJorvakEnvironment()->setAccelerationOfGravity(grav);
    SqrMat3 turn;
    turn(1, 0) = 1;
    turn(0, 1) = -1;
    turn(2, 2) = 1;
    auto *F = new FixedRelativeFrame("F", Vec3(), turn);
    m.sys->addFrame(F);
    m.plane = new Plane("Plane", F);
    m.sys->addContour(m.plane);
    auto *b = new RigidBody("Ball");
    b->setMass(1);
    b->setInertiaTensor(unitInertia());
    b->setTranslation(static_cast<Function<Vec3(talvix::VecV)> *>(new TranslationAlongYAxis<talvix::VecV>));
    b->setGeneralizedInitialPosition(y0);
    b->setGeneralizedInitialVelocity(v0);
    m.point = new Point("P", b->getFrameC());
    b->addContour(m.point);
    m.sys->addObject(b);
    m.contact = new Contact("C");
    m.sys->addLink(m.contact);
    return m;
  }
};

// Without damping the ball leaves the plane with the speed it hit it with and climbs back to
// 1 m; the contact lasts half a period π·√(m/c) of the spring.
TEST_F(ContactTest, RegularizedElasticBounceReturnsToItsHeight) {
  Model m = ball(1);
  m.contact->connect(m.point, m.plane);
  m.contact->setNormalForceLaw(new RegularizedUnilateralConstraint(new LinearRegularizedUnilateralConstraint(1e5, 0)));
  m.sys->initialize();
  EXPECT_TRUE(m.contact->isSingleValued());
  EXPECT_FALSE(m.contact->isSetValued());
  ASSERT_EQ(m.contact->getNumberOfContacts(), 1);
  EXPECT_EQ(m.contact->getSingleContact(0).getName(), "C_0");
  dopri5(*m.sys, 1.0, 1e-4, 1e-10);
  const double tImpact = std::sqrt(2 / 9.81), tContact = M_PI * std::sqrt(1 / 1e5);
  double yMax = 0, tMax = 0;
  for (const auto &row : m.sys->rows)
    if (row.t > tImpact + tContact && row.z[0] > yMax) {
      yMax = row.z[0];
      tMax = row.t;
    }
  EXPECT_NEAR(yMax, 1, 1e-6);
  EXPECT_NEAR(tMax, 2 * tImpact + tContact, 2e-4);
}

// Heavily damped, the ball comes to rest pressed in by m·g/c, the normal force carrying
// its weight.
TEST_F(ContactTest, RegularizedBallAtRestCarriesItsWeight) {
  Model m = ball(0.01);
  m.contact->connect(m.point, m.plane);
  m.contact->setNormalForceLaw(
      new RegularizedUnilateralConstraint(new LinearRegularizedUnilateralConstraint(1e5, 2e3)));
  m.sys->initialize();
  dopri5(*m.sys, 1.0, 0.5, 1e-10);
  EXPECT_NEAR(m.sys->rows.back().z[0], -9.81 / 1e5, 1e-9);
  m.sys->resetUpToDate();
  EXPECT_NEAR(m.contact->getSingleContact(0).evalGeneralizedForce()(0), 9.81, 1e-5);
  EXPECT_NEAR(m.contact->getSingleContact(0).evalGeneralizedRelativePosition()(0), -9.81e-5, 1e-9);
}

// The pairing table knows (Point, Plane); connected the other way round the contact still
// finds it, with the plane's frame as "P0".
TEST_F(ContactTest, PairFoundInEitherOrder) {
  for (bool reversed : {false, true}) {
    Model m = ball(0.3);
    if (reversed)
      m.contact->connect(m.plane, m.point);
    else
      m.contact->connect(m.point, m.plane);
    m.contact->setNormalForceLaw(
        new RegularizedUnilateralConstraint(new LinearRegularizedUnilateralConstraint(1e5, 0)));
    m.sys->initialize();
    m.sys->setState(m.sys->evalz0());
    m.sys->resetUpToDate();
    EXPECT_NEAR(m.contact->getSingleContact(0).evalGeneralizedRelativePosition()(0), 0.3, 1e-15) << reversed;
  }
}

TEST_F(ContactTest, DefaultImpactLawsAndSizes) {
  Model m = ball(1);
  auto info = std::make_shared<std::ostringstream>();
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Info, std::make_shared<bool>(true), info);
  m.contact->adoptMessageStreams();
  m.contact->connect(m.point, m.plane);
  m.contact->setNormalForceLaw(new UnilateralConstraint);
  m.contact->setTangentialForceLaw(new PlanarCoulombFriction(0.3));
  m.contact->init(Element::preInit, InitConfigSet());
  EXPECT_NE(info->str().find("(Contact::init): normal impact law is not defined, using default.\n"),
            std::string::npos)
      << info->str();
  EXPECT_NE(info->str().find("(Contact::init): tangential impact law is not defined, using default.\n"),
            std::string::npos);
  EXPECT_NE(m.contact->getNormalImpactLaw(), nullptr);
  EXPECT_NE(m.contact->getTangentialImpactLaw(), nullptr);
  EXPECT_TRUE(m.contact->isSetValued());
  m.contact->calclaSize(0);
  m.contact->calcsvSize();
  EXPECT_EQ(m.contact->getlaSize(), 2);
  EXPECT_EQ(m.contact->getsvSize(), 2);
  m.contact->setlaInd(4);
  EXPECT_EQ(m.contact->getSingleContact(0).getlaInd(), 4);
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Info, std::make_shared<bool>(false),
                                        std::make_shared<std::ostringstream>());
}

TEST_F(ContactTest, NoContactPoints) {
  Model m = ball(1);
  m.contact->connect(m.point, m.plane);
  m.contact->setNormalForceLaw(new UnilateralConstraint);
  m.contact->setMaximumNumberOfContacts(0);
  m.contact->init(Element::preInit, InitConfigSet());
  EXPECT_EQ(m.contact->getNumberOfContacts(), 0);
  m.contact->calclaSize(0);
  EXPECT_EQ(m.contact->getlaSize(), 0);
  EXPECT_FALSE(m.contact->isActive());
  EXPECT_FALSE(m.contact->gActiveChanged());
}

TEST_F(ContactTest, SetUpErrors) {
  {
    Model m = ball(1);
    m.contact->connect(m.point, m.plane);
    m.contact->setNormalForceLaw(new UnilateralConstraint);
    m.contact->setTangentialImpactLaw(new PlanarCoulombImpact(0.3));
    EXPECT_EQ(errorOf([&] { m.contact->init(Element::preInit, InitConfigSet()); }),
              "(Contact::init): a tangential impact law needs a tangential force law!");
  }
  {
    Model m = ball(1);
    m.contact->connect(m.point, m.plane);
    EXPECT_EQ(errorOf([&] { m.contact->init(Element::preInit, InitConfigSet()); }),
              "(Contact::init): normal force law must be defined!");
  }
  // Only ref1 given: the connection is incomplete.
  auto *e = parse("<j:Contact name='C2' @J@><j:connect ref1='../Contour[Plane]'/>"
                  "<j:normalForceLaw><j:UnilateralConstraint/></j:normalForceLaw></j:Contact>");
  Model m = ball(1);
  m.contact->connect(m.point, m.plane);
  m.contact->setNormalForceLaw(new UnilateralConstraint);
  auto *c = new Contact;
  c->initializeUsingXML(e);
  m.sys->addLink(c);
  EXPECT_NE(errorOf([&] { m.sys->initialize(); }).find("Not all connections are given!"), std::string::npos);
}

} // namespace
