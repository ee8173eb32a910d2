// The contact element: a ball (a point on a body moving along y) and a plane under
// regularized laws, integrated by DOPRI5 (an elastic bounce back to its height, a damped
// ball at rest carrying its weight); the set-up of the single contacts, default impact laws,
// the refused law combinations and the errors of missing connections.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kernel/contact_kinematics/point_flat.h"
#include "kernel/contours/circle.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/core/object_factory.h"
#include "kernel/functions/force/regularized_force_laws.h"
#include "kernel/laws/planar_friction.h"
#include "kernel/laws/regularized_laws.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/functions/force/influence_functions.h"
#include "kernel/links/contact.h"
#include "kernel/links/maxwell_contact.h"
#include "link_test_util.h"

using namespace Jorvak;
using namespace links_test;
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
  Model ball(double y0, double v0 = 0, bool withContact = true) {
    Model m;
    m.sys = makeSystem();
    Vec3 grav;
    grav(1) = -9.81;
    m.sys->getJorvakEnvironment()->setAccelerationOfGravity(grav);
    m.plane = new Plane("Plane", jorvak_test::addFloorFrame(*m.sys));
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
    m.contact = withContact ? new Contact("C") : nullptr;
    if (m.contact) m.sys->addLink(m.contact);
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
  jorvak_test::runDOPRI5(*m.sys, 1.0, 1e-4, 1e-10);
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
  jorvak_test::runDOPRI5(*m.sys, 1.0, 0.5, 1e-10);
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

// A maximum of zero set on the contact, and a kinematics of its own whose maximum is zero or
// negative (the contact keeps that one when it has none of its own): no single contact, and
// no failure at the sizing of the list.
TEST_F(ContactTest, NoContactPoints) {
  const struct {
    int contactMaximum;
    int kinematicsMaximum;
  } cases[] = {{0, 1}, {-1, 0}, {-1, -1}, {-1, -5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kinematicsMaximum);
    Model m = ball(1);
    m.contact->connect(m.point, m.plane);
    m.contact->setNormalForceLaw(new UnilateralConstraint);
    m.contact->setMaximumNumberOfContacts(c.contactMaximum);
    auto *ck = new ContactKinematicsPointPlane;
    ck->setMaximumNumberOfContacts(c.kinematicsMaximum);
    m.contact->setContactKinematics(ck);
    m.contact->init(Element::preInit, InitConfigSet());
    EXPECT_EQ(m.contact->getNumberOfContacts(), 0);
    m.contact->calclaSize(0);
    EXPECT_EQ(m.contact->getlaSize(), 0);
    EXPECT_FALSE(m.contact->isActive());
    EXPECT_FALSE(m.contact->gActiveChanged());
  }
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
  // An impact law beside a regularized force law of its direction would never act.
  {
    Model m = ball(1);
    m.contact->connect(m.point, m.plane);
    m.contact->setNormalForceLaw(new RegularizedUnilateralConstraint(new LinearRegularizedUnilateralConstraint(1e6, 100)));
    m.contact->setNormalImpactLaw(new UnilateralNewtonImpact(0.5));
    EXPECT_EQ(errorOf([&] { m.contact->init(Element::preInit, InitConfigSet()); }),
              "The normal impact law \"UnilateralNewtonImpact\" acts only beside a set-valued normal force law, but "
              "the normal force law \"RegularizedUnilateralConstraint\" is regularized: the impact law would be "
              "ignored. Remove the normal impact law, or choose a set-valued normal force law.");
  }
  {
    Model m = ball(1);
    m.contact->connect(m.point, m.plane);
    m.contact->setNormalForceLaw(new UnilateralConstraint);
    m.contact->setTangentialForceLaw(new RegularizedPlanarFriction(new LinearRegularizedCoulombFriction(0.3)));
    m.contact->setTangentialImpactLaw(new PlanarCoulombImpact(0.3));
    EXPECT_NE(errorOf([&] { m.contact->init(Element::preInit, InitConfigSet()); })
                .find("The tangential impact law \"PlanarCoulombImpact\" acts only beside a set-valued tangential force law"),
              std::string::npos);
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

namespace {

// Maxwell contact of a point pressed 1 mm into a plane: with the constant compliance c on
// both contours the coefficient is 2c and λ = 1e-3/(2c); on one contour λ = 1e-3/c; on none
// the contact is refused at its first evaluation.
TEST_F(ContactTest, MaxwellNormalForceFromTheInfluenceFunctions) {
  const double c = 1e-5;
  const struct {
    bool onPoint, onPlane;
    double lambda;
  } cases[] = {{true, true, 1e-3 / (2 * c)}, {false, true, 1e-3 / c}, {true, false, 1e-3 / c}};
  for (const auto &k : cases) {
    Model m = ball(-1e-3);
    auto *mc = new MaxwellContact("MC");
    mc->connect(m.point, m.plane);
    if (k.onPoint) mc->addContourCoupling(m.point, m.point, new ConstantInfluenceFunction(c));
    if (k.onPlane) mc->addContourCoupling(m.plane, m.plane, new ConstantInfluenceFunction(c));
    m.sys->addLink(mc);
    m.contact->connect(m.point, m.plane);
    m.contact->setNormalForceLaw(new RegularizedUnilateralConstraint(new LinearRegularizedUnilateralConstraint(0, 0)));
    m.sys->initialize();
    EXPECT_TRUE(mc->isSingleValued());
    EXPECT_FALSE(mc->isSetValued());
    ASSERT_EQ(mc->getSingleContacts(0).size(), 1u);
    EXPECT_EQ(mc->getSingleContacts(0)[0].getName(), "MC_0");
    m.sys->setState(m.sys->evalz0());
    m.sys->resetUpToDate();
    SingleContact &sc = mc->getSingleContacts(0)[0];
    EXPECT_NEAR(sc.evalGeneralizedForce()(0), k.lambda, 1e-6 * k.lambda) << k.onPoint << k.onPlane;
    ASSERT_EQ(mc->getPossibleContactPoints().size(), 1u);
    EXPECT_EQ(mc->getLastSolution().size(), 2);
  }
  Model m = ball(-1e-3);
  auto *mc = new MaxwellContact("MC");
  mc->connect(m.point, m.plane);
  m.sys->addLink(mc);
  m.contact->connect(m.point, m.plane);
  m.contact->setNormalForceLaw(new RegularizedUnilateralConstraint(new LinearRegularizedUnilateralConstraint(0, 0)));
  m.sys->initialize();
  m.sys->setState(m.sys->evalz0());
  m.sys->resetUpToDate();
  const std::string e = errorOf([&] { mc->getSingleContacts(0)[0].evalGeneralizedForce(); });
  EXPECT_NE(e.find("No elasticity is given for one of the following contours:\n  -" + m.point->getPath() + "\n  -" +
                   m.plane->getPath() + "\nThat is not an option!"),
            std::string::npos)
      << e;
}

// A pair the contact refuses (no kinematics serves it, its kinematics cannot take a hollow
// circle, a contour is missing) leaves the contact as it was: its one pair of before runs and
// gives the force of the coupling, λ = 1e-3/c.
TEST_F(ContactTest, MaxwellRefusedPairLeavesTheContactAsItWas) {
  const double c = 1e-5;
  Model m = ball(-1e-3);
  auto *mc = new MaxwellContact("MC");
  mc->connect(m.point, m.plane);
  auto *other = new Point("Other", m.plane->getFrameOfReference());
  m.sys->addContour(other);
  auto *ring = new Circle("Ring", 2, false, m.point->getFrame());
  dynamic_cast<RigidBody &>(*m.point->getFrame()->getParent()).addContour(ring);
  const struct {
    const char *what;
    Contour *first, *second;
    const char *refusal;
  } refused[] = {
      {"no kinematics for the pair", m.point, other, "Unknown contact pairing between Contour \"Jorvak::Point\""},
      {"a hollow circle on a plane", ring, m.plane, "touch the circle from outside only"},
      {"no first contour", nullptr, m.plane, "the first contour of the pair is missing"},
      {"no second contour", m.point, nullptr, "the second contour of the pair is missing"},
  };
  for (const auto &k : refused) {
    const std::string e = errorOf([&] { mc->connect(k.first, k.second); });
    EXPECT_NE(e.find(k.refusal), std::string::npos) << k.what << ": " << e;
    EXPECT_EQ(mc->getNumberOfPairs(), 1) << k.what;
    EXPECT_EQ(mc->getContactPairingNames(), std::vector<std::string>{"MC_0"}) << k.what;
  }
  mc->addContourCoupling(m.point, m.point, new ConstantInfluenceFunction(c));
  m.sys->addLink(mc);
  m.contact->connect(m.point, m.plane);
  m.contact->setNormalForceLaw(new RegularizedUnilateralConstraint(new LinearRegularizedUnilateralConstraint(0, 0)));
  ASSERT_EQ(errorOf([&] { m.sys->initialize(); }), "");
  m.sys->setState(m.sys->evalz0());
  m.sys->resetUpToDate();
  ASSERT_EQ(mc->getSingleContacts(0).size(), 1u);
  EXPECT_NEAR(mc->getSingleContacts(0)[0].evalGeneralizedForce()(0), 1e-3 / c, 1e-6 * 1e-3 / c);
}

// An open contact is no possible contact point: no problem is set up and the force is the
// damping value (0 by default; −d·gd while approaching below the gap limit).
TEST_F(ContactTest, MaxwellOpenContactAndDamping) {
  for (double d : {0.0, 2.0}) {
    Model m = ball(0.5, -3);
    auto *mc = new MaxwellContact("MC");
    mc->connect(m.point, m.plane);
    mc->setDampingCoefficient(d);
    mc->setDampingGapLimit(1);
    m.sys->addLink(mc);
    m.contact->connect(m.point, m.plane);
    m.contact->setNormalForceLaw(new RegularizedUnilateralConstraint(new LinearRegularizedUnilateralConstraint(0, 0)));
    m.sys->initialize();
    m.sys->setState(m.sys->evalz0());
    m.sys->resetUpToDate();
    EXPECT_DOUBLE_EQ(mc->getSingleContacts(0)[0].evalGeneralizedForce()(0), 3 * d);
    EXPECT_TRUE(mc->getPossibleContactPoints().empty());
  }
}

// The friction law against the tangents of the pair, for both contact elements built in
// code: a spatial law on the planar point–line pair is refused, a planar one on point–plane
// acts along one tangent and is warned of once, a matching law passes without a word.
TEST_F(ContactTest, FrictionLawDirectionsAgainstThePair) {
  const struct {
    const char *what;
    bool line, spatial, maxwell;
    const char *error, *warning;
  } cases[] = {
      {"spatial law, point-line", true, true, false, "1 tangential direction: a pair that moves in a plane needs", ""},
      {"spatial law, point-line, Maxwell", true, true, true, "1 tangential direction: a pair that moves in a plane needs",
       ""},
      {"planar law, point-plane", false, false, false, "", "2 tangential directions: friction acts along the first"},
      {"planar law, point-plane, Maxwell", false, false, true, "",
       "2 tangential directions: friction acts along the first"},
      {"planar law, point-line", true, false, false, "", ""},
      {"spatial law, point-plane, Maxwell", false, true, true, "", ""},
  };
  for (const auto &c : cases) {
    auto warn = std::make_shared<std::ostringstream>();
    talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), warn);
    Model m = ball(0.5, 0, !c.maxwell);
    Contour *ground = m.plane;
    if (c.line) {
      ground = new Line("Line", m.plane->getFrameOfReference());
      m.sys->addContour(ground);
    }
    FrictionForceLaw *law = c.spatial ? static_cast<FrictionForceLaw *>(new RegularizedSpatialFriction(
                                            new LinearRegularizedCoulombFriction(0.3)))
                                      : new RegularizedPlanarFriction(new LinearRegularizedCoulombFriction(0.3));
    if (c.maxwell) {
      auto *mc = new MaxwellContact("MC");
      mc->connect(ground, m.point);
      mc->setTangentialForceLaw(law);
      m.sys->addLink(mc);
    } else {
      m.contact->connect(ground, m.point);
      m.contact->setNormalForceLaw(new RegularizedUnilateralConstraint(new LinearRegularizedUnilateralConstraint(1e5, 0)));
      m.contact->setTangentialForceLaw(law);
    }
    const std::string error = errorOf([&] { m.sys->initialize(); });
    if (*c.error)
      EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    else
      EXPECT_EQ(error, "") << c.what;
    const std::string w = warn->str();
    if (*c.warning) {
      const auto at = w.find(c.warning);
      EXPECT_NE(at, std::string::npos) << c.what << ": " << w;
      EXPECT_EQ(w.find(c.warning, at + 1), std::string::npos) << c.what << ": said twice: " << w;
    } else {
      EXPECT_EQ(w.find("tangential direction"), std::string::npos) << c.what << ": " << w;
    }
  }
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true),
                                        std::shared_ptr<std::ostream>(&std::cerr, [](std::ostream *) {}));
}

// A hollow circle (a ring, solid 0) is touched from inside; the kinematics of a circle with a
// line, a line segment or a plane touch it from outside only, so these pairs are refused at
// the contact, in either order and for a Maxwell contact too. A point, a circle or a solid
// circle are taken.
TEST_F(ContactTest, AHollowCircleIsRefusedWhereItsKinematicsTouchItFromOutside) {
  enum Ground { OnLine, OnSegment, OnPlane, OnPoint, OnCircle };
  const struct {
    const char *what;
    Ground ground;
    bool hollow, ringFirst, maxwell;
    double height;        // of the circle's centre (radius 2) above the ground contour
    const char *refusal;  // empty: taken
  } cases[] = {
      {"ring on a line", OnLine, true, true, false, 3, "a Circle with a Line"},
      {"line under a ring", OnLine, true, false, false, 3, "a Circle with a Line"},
      {"ring on a segment", OnSegment, true, true, false, 3, "a Circle with a LineSegment"},
      {"ring on a plane", OnPlane, true, true, false, 3, "a Circle with a Plane"},
      {"ring on a plane, Maxwell", OnPlane, true, true, true, 3, "a Circle with a Plane"},
      {"disk on a line", OnLine, false, true, false, 3, ""},
      {"point in a ring", OnPoint, true, true, false, 0.5, ""},
      {"circle in a ring", OnCircle, true, false, false, 0.5, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Model m = ball(c.height, 0, !c.maxwell);
    auto *ring = new Circle("Ring", 2, !c.hollow, m.point->getFrame());
    dynamic_cast<RigidBody &>(*m.point->getFrame()->getParent()).addContour(ring);
    Contour *ground = m.plane;
    Frame *F = m.plane->getFrameOfReference();
    if (c.ground == OnLine) ground = new Line("Ground", F);
    if (c.ground == OnSegment) ground = new LineSegment("Ground", 1, F);
    if (c.ground == OnPoint) ground = new Point("Ground", F);
    if (c.ground == OnCircle) ground = new Circle("Ground", 0.5, true, F);
    if (ground != m.plane) m.sys->addContour(ground);
    Contour *first = c.ringFirst ? static_cast<Contour *>(ring) : ground;
    Contour *second = c.ringFirst ? ground : static_cast<Contour *>(ring);
    MaxwellContact *mc = nullptr;
    if (c.maxwell) {
      mc = new MaxwellContact("MC");
      m.sys->addLink(mc);
    } else {
      m.contact->connect(first, second);
      m.contact->setNormalForceLaw(new UnilateralConstraint);
    }
    // A Maxwell contact pairs its contours as they are connected.
    const std::string error = errorOf([&] {
      if (mc) mc->connect(first, second);
      m.sys->initialize();
    });
    if (!*c.refusal) {
      EXPECT_EQ(error, "");
      continue;
    }
    for (const std::string &part :
         {std::string(c.refusal) + " touch the circle from outside only", std::string("hollow circle (solid 0)"),
          ring->getPath(), ground->getPath(), std::string("Make the circle solid")})
      EXPECT_NE(error.find(part), std::string::npos) << part << " in: " << error;
  }
}

TEST_F(ContactTest, MaxwellSetUp) {
  Model m = ball(1);
  auto warn = std::make_shared<std::ostringstream>();
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), warn);
  auto *mc = new MaxwellContact("mc");
  mc->connect(m.point, m.plane);
  mc->connect(m.plane, m.point, nullptr, "named");
  EXPECT_EQ(mc->getContactPairingNames(), (std::vector<std::string>{"mc_0", "named"}));
  mc->addContourCoupling(m.point, m.plane, new ConstantInfluenceFunction(1));
  // A second function for the pair stays its giver's.
  const auto second = std::make_unique<ConstantInfluenceFunction>(2);
  mc->addContourCoupling(m.plane, m.point, second.get());
  EXPECT_EQ(warn->str(), "Function existed for contour-pair: \"" + m.plane->getPath() + "\" + \"" +
                             m.point->getPath() + "\".\nNo Function has been added.\n");
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true),
                                        std::shared_ptr<std::ostream>(&std::cerr, [](std::ostream *) {}));
  delete mc;
  MaxwellContact empty("e");
  EXPECT_EQ(errorOf([&] { empty.init(Element::resolveStringRef, InitConfigSet()); }), "no connection given!");
  MaxwellUnilateralConstraint law;
  EXPECT_FALSE(law.isClosed(1e-8, 1e-8));
  EXPECT_TRUE(law.isClosed(0, 1e-8));
  EXPECT_FALSE(law.isClosed(std::nan(""), 1e-8));
  EXPECT_FALSE(law.isSetValued());
}

} // namespace

namespace {

// The fixtures (valid by the schema) read into working contacts: the Contact with its laws
// and settings, the Maxwell contact with its named pair and the plane's compliance.
TEST_F(ContactTest, ReadFromXml) {
  {
    Model m = ball(0.4, 0, false);
    docs.push_back(parser->parse(KERNEL_LINKS_FIXTURE_DIR "/contact.xml", nullptr, false));
    auto *c = dynamic_cast<Contact *>(ObjectFactory::createAndInit<Link>(docs.back()->getDocumentElement()));
    ASSERT_NE(c, nullptr);
    m.sys->addLink(c);
    m.sys->initialize();
    EXPECT_NE(dynamic_cast<UnilateralNewtonImpact *>(c->getNormalImpactLaw()), nullptr);
    EXPECT_NE(c->getTangentialImpactLaw(), nullptr);  // the default of the friction law
    EXPECT_EQ(c->getSingleContact(0).getFrictionDirections(), 1);
    m.sys->setState(m.sys->evalz0());
    m.sys->resetUpToDate();
    EXPECT_NEAR(c->getSingleContact(0).evalGeneralizedRelativePosition()(0), 0.4, 1e-15);
  }
  Model m = ball(-1e-3);
  m.contact->connect(m.point, m.plane);
  m.contact->setNormalForceLaw(new RegularizedUnilateralConstraint(new LinearRegularizedUnilateralConstraint(0, 0)));
  docs.push_back(parser->parse(KERNEL_LINKS_FIXTURE_DIR "/maxwell_contact.xml", nullptr, false));
  auto *mc = dynamic_cast<MaxwellContact *>(ObjectFactory::createAndInit<Link>(docs.back()->getDocumentElement()));
  ASSERT_NE(mc, nullptr);
  m.sys->addLink(mc);
  m.sys->initialize();
  EXPECT_EQ(mc->getContactPairingNames(), std::vector<std::string>{"pair"});
  m.sys->setState(m.sys->evalz0());
  m.sys->resetUpToDate();
  EXPECT_NEAR(mc->getSingleContacts(0)[0].evalGeneralizedForce()(0), 1e-3 / 1e-5, 1e-4);
}

} // namespace
