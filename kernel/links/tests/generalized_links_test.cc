// Links on generalized coordinates and the elastic frame links: the mass–spring–damper of
// each under DOPRI5, their kinematics and forces at a given state, a torsion pendulum, the
// position excitation, every element from the schema-checked fixture, and the errors of
// incomplete or unfitting links (XML and code).
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/core/object_factory.h"
#include "kernel/functions/force/regularized_force_laws.h"
#include "kernel/functions/force/spring_damper_force.h"
#include "kernel/functions/kinematic/rotation_about_axis.h"
#include "kernel/functions/linear_function.h"
#include "kernel/functions/sinusoidal_function.h"
#include "kernel/laws/regularized_laws.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/elastic_joint.h"
#include "kernel/links/generalized_connection.h"
#include "kernel/links/generalized_elastic_structure.h"
#include "kernel/links/generalized_kinematic_excitation.h"
#include "kernel/links/generalized_spring_damper.h"
#include "kernel/links/isotropic_rotational_spring_damper.h"
#include "link_test_util.h"

using namespace Jorvak;
using namespace links_test;
using talvix::Mat3xV;
using talvix::MatV;
using talvix::SymMat;
using talvix::Vec;
using talvix::Vec3;
using talvix::VecV;

namespace {

// With these values ω0 = √(c/m) = √100 = 10 and ζ = d/(2√(cm)) = 4/40 = 0.1. The closed form below
// carries 10 and 0.1 as literals, and the mass-spring-damper test has three fixed positions
// computed from them, so a change to m, c, d or x0 has to be carried into those places too.
constexpr double m = 2, c = 200, d = 4, x0 = 1.1;

// x(t) of m x'' + d x' + c (x − 1) = 0 from rest at x0: ω0 10, ζ 0.1.
double dampedOscillator(double t) {
  // Here s = 1 and wd = 10·√0.99 ≈ 9.9499. The term s/wd·sin(wd·t) is what makes the velocity zero
  // at t = 0; with the cosine alone the motion would start at −s·(x0 − 1) instead of from rest.
  const double omega0 = 10, zeta = 0.1, wd = omega0 * std::sqrt(1 - zeta * zeta), s = zeta * omega0;
  return 1 + (x0 - 1) * std::exp(-s * t) * (std::cos(wd * t) + s / wd * std::sin(wd * t));
}

// f(q, u) = c·(q − 1) + d·u entry by entry: the spring of unloaded length 1 as a vector law.
class ShiftedLinearLaw : public Function<VecV(VecV, VecV)> {
 public:
  // n is only the size the law reports through getRetSize; the result itself is sized by q. Tests
  // can therefore report a size that does not fit the bodies and provoke the size error of a link
  // at initialisation.
  explicit ShiftedLinearLaw(int n_ = 1) : n(n_) {}
  std::pair<int, int> getRetSize() const override { return {n, 1}; }
  VecV operator()(const VecV &q, const VecV &u) override {
    VecV f(q.size());
    // The value is positive when the spring is stretched: q = 1.1 at rest gives 200·0.1 = 20. The
    // links apply its negative to the bodies, so the minus sign must not be added here as well.
    for (int i = 0; i < q.size(); ++i) f(i) = c * (q(i) - 1) + d * u(i);
    return f;
  }
  int n;
};

// The linear elastic law takes its stiffness and damping as symmetric matrices. A joint with a
// single direction needs them as 1×1.
SymMat scalarMatrix(double v) {
  SymMat S(1);
  S(0, 0) = v;
  return S;
}

// One column of three rows that selects coordinate i as the single force or moment direction of a
// joint. Only one entry is written; the other two rely on the matrix starting out as zero.
Mat3xV axis(int i) {
  Mat3xV D(1);
  D(i, 0) = 1;
  return D;
}

class GeneralizedLinksTest : public jorvak_test::KernelTempDirTest {
 protected:
  // The caller owns the link that comes back. Tests that expect an error still wrap the call in
  // delete, so a link that is built against expectation is freed.
  Link *fromText(const std::string &xml) { return ObjectFactory::createAndInit<Link>(parse(xml)); }
  // The link elements of the fixture.
  std::vector<xercesc::DOMElement *> fixtureLinks() {
    // The parsed document is kept in docs because the returned pointers refer to elements inside
    // it; they stay usable only as long as the document lives.
    docs.push_back(parser->parse(KERNEL_LINKS_FIXTURE_DIR "/generalized_links.xml", nullptr, false));
    auto *links = Plexary::wrapElement(docs.back()->getDocumentElement())
                      ->getFirstElementChildNamed(jorvakNamespace % "links");
    std::vector<xercesc::DOMElement *> result;
    for (auto *e = links->getFirstElementChild(); e; e = e->getNextElementSibling()) result.push_back(e);
    return result;
  }
};

// Sliders A at 0.2 and B at 0.7 on x; the link the function makes.
std::unique_ptr<jorvak_test::EventSystem> twoSliders(const std::function<Link *(RigidBody *, RigidBody *)> &make,
                                                     double qa = 0.2, double qb = 0.7) {
  // A is added before B, which fixes the layout of the state as qA, qB, uA, uB. Tests rely on it:
  // zd(2) and zd(3) are the accelerations of A and B, and rows 0 and 1 of W belong to them. The
  // velocities −0.5 and 1.5 give a relative velocity of 2.
  auto sys = makeSystem();
  RigidBody *A = slider("A", 1, qa, -0.5), *B = slider("B", 2, qb, 1.5);
  sys->addObject(A);
  sys->addObject(B);
  sys->addLink(make(A, B));
  return sys;
}

// The system at its initial state, every cached quantity out of date.
void atInitialState(jorvak_test::EventSystem &sys) {
  // Call this after initialize(), and after setTime() when a test needs another time. The reset
  // makes the following eval calls recompute from the new state instead of returning values from
  // initialisation.
  sys.getState() = sys.evalz0();
  sys.resetUpToDate();
}

// The same oscillator is built four times, and the rest position x = 1 enters by a different
// route: as the unloaded length of the link, inside the force law for the two elastic links, and
// as the position of the frame O for the joint. All four must give the same motion.
TEST_F(GeneralizedLinksTest, MassSpringDamperOfEachLink) {
  const struct {
    const char *what;
    std::function<Link *(RigidBody *, Frame *)> link;
  } variants[] = {
      {"GeneralizedSpringDamper",
       [](RigidBody *M, Frame *) {
         auto *l = new GeneralizedSpringDamper("L");
         l->setGeneralizedForceFunction(new LinearSpringDamperForce(c, d));
         l->setGeneralizedUnloadedLength(1);
         l->connect(M);
         return l;
       }},
      {"GeneralizedElasticConnection",
       [](RigidBody *M, Frame *) {
         auto *l = new GeneralizedElasticConnection("L");
         l->setGeneralizedForceFunction(new ShiftedLinearLaw);
         l->connect(M);
         return l;
       }},
      {"GeneralizedElasticStructure",
       [](RigidBody *M, Frame *) {
         auto *l = new GeneralizedElasticStructure("L");
         l->setGeneralizedForceFunction(new ShiftedLinearLaw);
         l->addRigidBody(M);
         return l;
       }},
      {"ElasticJoint from a frame at x = 1",
       [](RigidBody *M, Frame *O) {
         // The joint measures only along x, from O to the body, so its relative position is x − 1
         // and the law needs no offset. The y offset of 0.3 in O does not enter, because y is not
         // among the force directions.
         auto *l = new ElasticJoint("L");
         l->setForceDirection(axis(0));
         l->setGeneralizedForceFunction(new LinearElasticFunction(scalarMatrix(c), scalarMatrix(d)));
         l->connect(O, M->getFrameC());
         return l;
       }},
  };
  for (const auto &v : variants) {
    auto sys = makeSystem();
    RigidBody *M = slider("M", m, x0);
    sys->addObject(M);
    auto *O = new FixedRelativeFrame("O", Vec3({1, 0.3, 0}));
    sys->addFrame(O);
    sys->addLink(v.link(M, O));
    sys->initialize();
    jorvak_test::runDOPRI5(*sys, 2, 0.25, 1e-10);
    // Two seconds at an output step of 0.25 give 8 intervals and so 9 rows, the start included.
    // Rows 2, 4 and 8 are therefore t = 0.5, 1 and 2.
    ASSERT_EQ(sys->rows.size(), 9u) << v.what;
    // The fixed numbers are checked besides the closed form, so that an error in dampedOscillator
    // or in the shared constants cannot go unnoticed by shifting the expectation along with the
    // result.
    EXPECT_NEAR(sys->rows[2].z[0], 1.0098550668, 1e-7) << v.what;
    EXPECT_NEAR(sys->rows[4].z[0], 0.9663148319, 1e-7) << v.what;
    EXPECT_NEAR(sys->rows[8].z[0], 1.0079116024, 1e-7) << v.what;
    for (const auto &row : sys->rows) EXPECT_NEAR(row.z[0], dampedOscillator(row.t), 1e-8) << v.what << " " << row.t;
  }
}

// Relative coordinates and the forces on the bodies at the state A (0.2, −0.5), B (0.7, 1.5).
TEST_F(GeneralizedLinksTest, RelativeCoordinatesAndForces) {
  // The pointer is set inside the lambda, which twoSliders runs while it builds the system, so the
  // test can question the link afterwards. The gear, connection and excitation tests use the same
  // pattern.
  GeneralizedSpringDamper *s = nullptr;
  auto sys = twoSliders([&](RigidBody *A, RigidBody *B) {
    s = new GeneralizedSpringDamper("S");
    s->setGeneralizedForceFunction(new LinearSpringDamperForce(c, d));
    s->setGeneralizedUnloadedLength(0.25);
    s->connect(A, B);
    return s;
  });
  sys->initialize();
  atInitialState(*sys);
  // Relative quantities are second body minus first: 0.7 − 0.2 = 0.5 and 1.5 − (−0.5) = 2.
  EXPECT_DOUBLE_EQ(s->evalGeneralizedRelativePosition()(0), 0.5);
  EXPECT_DOUBLE_EQ(s->evalGeneralizedRelativeVelocity()(0), 2);
  // The spring is stretched by 0.5 − 0.25 = 0.25, so f = 200·0.25 + 4·2 = 58. The generalized
  // force of the link is −58.
  const double f = c * 0.25 + d * 2;
  EXPECT_DOUBLE_EQ(s->evalGeneralizedForce()(0), -f);
  // The second body is pulled back, the first forward; the support frames take the reactions.
  const Vec &zd = sys->evalzd();
  // A has mass 1 and B has mass 2, hence accelerations of 58 and −29. Unequal masses make swapped
  // bodies show up.
  EXPECT_NEAR(zd(2), f / 1, 1e-12);
  EXPECT_NEAR(zd(3), -f / 2, 1e-12);
  // Indices 2 and 3 are the forces on the bodies A and B, while index 0 is the reaction at the
  // support of A. No support frame was set, so the link falls back to the inertial frame of the
  // system, as checked below.
  EXPECT_NEAR(s->evalForce(2)(0), f, 1e-12);
  EXPECT_NEAR(s->evalForce(3)(0), -f, 1e-12);
  EXPECT_NEAR(s->evalForce(0)(0), -f, 1e-12);
  EXPECT_EQ(s->getSupportFrame(), sys->getFrameI());
  EXPECT_EQ(s->getFrameC(1)->getName(), "F1");
}

TEST_F(GeneralizedLinksTest, GearAndConnection) {
  GeneralizedGear *gear = nullptr;
  auto sys = twoSliders([&](RigidBody *A, RigidBody *B) {
    gear = new GeneralizedGear("Gear");
    gear->setGearOutput(A);
    gear->addGearInput(B, 2);
    gear->setGeneralizedForceLaw(new BilateralConstraint);
    return gear;
  });
  sys->initialize();
  atInitialState(*sys);
  EXPECT_TRUE(gear->isSetValued());
  EXPECT_FALSE(gear->isSingleValued());
  // The output enters with factor −1 and each input with its ratio: −0.2 + 2·0.7 = 1.2. For the
  // velocity, −(−0.5) + 2·1.5 = 3.5.
  EXPECT_DOUBLE_EQ(gear->evalGeneralizedRelativePosition()(0), -0.2 + 2 * 0.7);
  EXPECT_DOUBLE_EQ(gear->evalGeneralizedRelativeVelocity()(0), 0.5 + 2 * 1.5);
  // The test sets a force law only. For a set-valued law the link must have an impact law of its
  // own after initialisation, with the gear as parent; with the regularized law further down, the
  // impact law stays null.
  ASSERT_NE(gear->getGeneralizedImpactLaw(), nullptr);
  EXPECT_EQ(gear->getGeneralizedImpactLaw()->getParent(), gear);
  // The constraint's column of W: −1 on the output, 2 on the input.
  EXPECT_EQ(sys->getlaSize(), 1);
  const auto &W = sys->evalW();
  EXPECT_DOUBLE_EQ(W(0, 0), -1);
  EXPECT_DOUBLE_EQ(W(1, 0), 2);

  // A connection with a regularized law between A and B: λ = law(q_B − q_A, u_B − u_A).
  GeneralizedConnection *con = nullptr;
  auto sys2 = twoSliders([&](RigidBody *A, RigidBody *B) {
    con = new GeneralizedConnection("C");
    con->setGeneralizedForceLaw(new RegularizedBilateralConstraint(new LinearRegularizedBilateralConstraint(10, 1)));
    con->connect(A, B);
    return con;
  });
  sys2->initialize();
  atInitialState(*sys2);
  EXPECT_TRUE(con->isSingleValued());
  EXPECT_EQ(con->getGeneralizedImpactLaw(), nullptr);
  // λ = −10·0.5 − 1·2 = −7. It acts on A with the opposite sign, so A, of mass 1, accelerates at
  // +7.
  EXPECT_DOUBLE_EQ(con->evalGeneralizedForce()(0), -10 * 0.5 - 1 * 2);
  EXPECT_NEAR(sys2->evalzd()(2), 10 * 0.5 + 2, 1e-12);
}

// A position excitation of A along 0.5·sin(2πt): set-valued, its constraint quantities and
// its row's relaxation factor; regularized, the body follows the sine.
TEST_F(GeneralizedLinksTest, PositionExcitationFollowsASinusoid) {
  // Both values must agree with the SinusoidalFunction(0.5, 1) created below: amplitude 0.5 and
  // frequency 1, thus w = 2π·1.
  const double a = 0.5, w = 2 * M_PI;
  GeneralizedPositionExcitation *e = nullptr;
  auto make = [&](GeneralizedForceLaw *law) {
    // The inner lambda is run after make has returned, so it holds law by value. It refers to e
    // itself, the local of the test, which thus points to the link made last.
    return [&e, law](RigidBody *A, RigidBody *) {
      e = new GeneralizedPositionExcitation("E");
      e->setGeneralizedForceLaw(law);
      e->setExcitationFunction(new SinusoidalFunction<VecV(double)>(0.5, 1));
      e->connect(A);
      return e;
    };
  };
  auto sys = twoSliders(make(new BilateralConstraint));
  sys->initialize();
  // The time is set before atInitialState, whose reset lets the excitation be evaluated at 0.1
  // rather than at the time used during initialisation.
  sys->setTime(0.1);
  atInitialState(*sys);
  EXPECT_NEAR(e->evalGeneralizedRelativePosition()(0), 0.2 - a * std::sin(w * 0.1), 1e-14);
  EXPECT_NEAR(e->evalGeneralizedRelativeVelocity()(0), -0.5 - a * w * std::cos(w * 0.1), 1e-13);
  // wb is the part of the relative acceleration that does not depend on the accelerations of the
  // bodies, here minus the second derivative of the sine: 0.5·(2π)²·sin(0.2π) ≈ 11.6.
  EXPECT_NEAR(sys->evalwb()(0), a * w * w * std::sin(w * 0.1), 1e-12);
  // The iterative solvers' relaxation factor of its row: 1 / G(0, 0) = m_A = 1.
  EXPECT_EQ(errorOf([&] { e->updaterFactors(); }), "");
  EXPECT_NEAR(e->getrFactor()(0), 1, 1e-12);

  auto sys2 = twoSliders(
      make(new RegularizedBilateralConstraint(new LinearRegularizedBilateralConstraint(1e6, 2e3))), 0, 0);
  // A starts on the sine, at position 0 and with its velocity a·w = π, which replaces the −0.5
  // from twoSliders. This avoids a start-up transient. The remaining lag is about a·w²/1e6 ≈ 2e-5,
  // below the tolerance of 1e-4.
  sys2->getObjects()[0]->setu0(Vec(1, talvix::INIT, a * w));
  sys2->initialize();
  jorvak_test::runDOPRI5(*sys2, 1, 0.125, 1e-9);
  for (const auto &row : sys2->rows) EXPECT_NEAR(row.z[0], a * std::sin(w * row.t), 1e-4) << row.t;
}

// A body on a rotation about z with inertia 0.5 under k = 2: period 2π·√(I/k) = π.
TEST_F(GeneralizedLinksTest, TorsionPendulumOnIsotropicRotationalSpringDamper) {
  auto sys = makeSystem();
  auto *B = new RigidBody("B");
  B->setMass(1);
  talvix::SymMat3 I;
  I(0, 0) = I(1, 1) = 1;
  // Only the inertia about z matters for the motion. With k = 2 the angular frequency is √(2/0.5)
  // = 2.
  I(2, 2) = 0.5;
  B->setInertiaTensor(I);
  B->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationAboutZAxis<VecV>));
  B->setGeneralizedInitialPosition(0.3);
  sys->addObject(B);
  auto *s = new IsotropicRotationalSpringDamper("S");
  s->setElasticMomentFunction(new LinearFunction<double(double)>(2));
  // A dissipative moment with slope 0 leaves the pendulum undamped, so the amplitude of 0.3 has to
  // be kept over the whole run.
  s->setDissipativeMomentFunction(new LinearFunction<double(double)>(0));
  s->connect(sys->getFrameI(), B->getFrameC());
  sys->addLink(s);
  sys->initialize();
  atInitialState(*sys);
  EXPECT_NEAR(s->evalGeneralizedRelativePosition()(0), 0.3, 1e-12);
  // The moment pulls B back by 2·0.3 = 0.6 about z, and the first frame takes the opposite moment.
  EXPECT_NEAR(s->evalMoment(1)(2), -0.6, 1e-12);
  EXPECT_NEAR(s->evalMoment(0)(2), 0.6, 1e-12);
  // The run lasts π, one full period, so the last row must return to the initial angle.
  jorvak_test::runDOPRI5(*sys, M_PI, M_PI / 8, 1e-10);
  for (const auto &row : sys->rows) EXPECT_NEAR(row.z[0], 0.3 * std::cos(2 * row.t), 1e-6) << row.t;
  EXPECT_NEAR(sys->rows.back().z[0], 0.3, 1e-6);
}

// Small-angle rotational position (sin α) against the integrated one (α), and the warning of
// a single moment direction without integration.
TEST_F(GeneralizedLinksTest, ElasticJointRotation) {
  auto warnings = std::make_shared<std::ostringstream>();
  // Warnings go into a string stream for the whole test. The stream is emptied at the start of
  // each round, so that every round is judged by its own messages.
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), warnings);
  for (bool integrate : {false, true}) {
    warnings->str("");
    auto sys = makeSystem();
    auto *B = new RigidBody("B");
    B->setMass(1);
    B->setInertiaTensor(unitInertia());
    B->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationAboutZAxis<VecV>));
    B->setGeneralizedInitialPosition(0.4);
    B->setGeneralizedInitialVelocity(1);
    sys->addObject(B);
    auto *j = new ElasticJoint("J");
    j->setMomentDirection(axis(2));
    j->setIntegrateGeneralizedRelativeVelocityOfRotation(integrate);
    j->connect(sys->getFrameI(), B->getFrameC());
    sys->addLink(j);
    sys->initialize();
    // The warning must appear without integration and must be absent with it, which is why the
    // emptiness is compared with the flag directly.
    EXPECT_EQ(warnings->str().empty(), integrate);
    atInitialState(*sys);
    if (integrate) {
      // With integration the angle is a state of the joint itself, separate from the rotation of
      // the body, so the test writes the 0.4 of the body into it. This has to happen before the
      // first evaluation after the reset, or a cached angle would be returned.
      j->getx()(0) = 0.4;
      EXPECT_EQ(j->getxSize(), 1);
    }
    // The two ways differ visibly at this angle: sin(0.4) ≈ 0.3894 against 0.4.
    EXPECT_NEAR(j->evalGeneralizedRelativePosition()(0), integrate ? 0.4 : std::sin(0.4), 1e-14);
    EXPECT_EQ(j->evalGeneralizedForce()(0), 0);  // no law: no force
    if (integrate) {
      // xd is filled by the evaluation of the system derivative, so evalzd() has to come before it
      // is read. The rate equals the angular velocity of 1.
      sys->evalzd();
      EXPECT_NEAR(j->getxd()(0), 1, 1e-14);
    }
  }
  EXPECT_EQ(warnings->str(), "");
  // Restores warnings to the standard error stream for later tests. The deleter does nothing,
  // since the shared pointer does not own std::cerr.
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true),
                                        std::shared_ptr<std::ostream>(&std::cerr, [](std::ostream *) {}));
}

// Bodies of 1 and 3 dof: rows (0, 0) and (1, 3), each body takes its block of −f.
TEST_F(GeneralizedLinksTest, ElasticStructureStacksBodies) {
  auto sys = makeSystem();
  RigidBody *A = slider("A", 1, 0.5, 0.25);
  RigidBody *P = freeMass("P", 2, Vec({1, 2, 3}), Vec({0, 0, 0}));
  sys->addObject(A);
  sys->addObject(P);
  auto *s = new GeneralizedElasticStructure("S");
  SymMat K(4);
  // The stiffnesses 1, 2, 3 and 4 differ in each row, so a body that is given the wrong block of
  // the force vector yields wrong numbers.
  for (int i = 0; i < 4; ++i) K(i, i) = i + 1;
  s->setGeneralizedForceFunction(new LinearElasticFunction(K));
  s->addRigidBody(A);
  s->addRigidBody(P);
  sys->addLink(s);
  sys->initialize();
  atInitialState(*sys);
  EXPECT_EQ(s->getBodyRange(0), std::make_pair(0, 0));
  EXPECT_EQ(s->getBodyRange(1), std::make_pair(1, 3));
  // The vector stacks the bodies in the order they were added: (0.5, 1, 2, 3).
  const VecV &q = s->evalGeneralizedRelativePosition();
  ASSERT_EQ(q.size(), 4);
  EXPECT_EQ(q(0), 0.5);
  EXPECT_EQ(q(3), 3);
  EXPECT_EQ(s->evalGeneralizedRelativeVelocity()(0), 0.25);
  const Vec &zd = sys->evalzd();  // q of A and P, then u of A and P
  // Positions take entries 0 to 3 and velocities 4 to 7. A gets −1·0.5 with mass 1; P, with mass
  // 2, gets −2·1/2 = −1 in x and −4·3/2 = −6 in z.
  EXPECT_NEAR(zd(4), -1 * 0.5, 1e-14);
  EXPECT_NEAR(zd(5), -2 * 1 / 2.0, 1e-14);
  EXPECT_NEAR(zd(7), -4 * 3 / 2.0, 1e-14);
  // Body frames follow the support frames here too, so index 3 is P and index 1 its support. The z
  // force is 4·3 = 12 in magnitude.
  EXPECT_NEAR(s->evalForce(3)(2), -12, 1e-14);
  EXPECT_NEAR(s->evalForce(1)(2), 12, 1e-14);
}

// Every element of the fixture builds through the factory and initialises between A and B.
TEST_F(GeneralizedLinksTest, FixtureElementsBuild) {
  for (auto *e : fixtureLinks()) {
    const std::string name = Plexary::wrapElement(e)->getTagName().second;
    // The lambda ignores the bodies it is given: an element from the fixture finds its partners
    // through its own references. The sliders must therefore keep their names.
    auto sys = twoSliders([&](RigidBody *, RigidBody *) { return ObjectFactory::createAndInit<Link>(e); });
    EXPECT_EQ(errorOf([&] { sys->initialize(); }), "") << name;
  }
  // A misspelt element: the factory's report.
  const std::string message =
      errorOf([&] { fromText("<j:GeneralizedSpringDamperr name='x' @J@><j:connect ref='a'/></j:GeneralizedSpringDamperr>"); });
  EXPECT_NE(message.find("GeneralizedSpringDamperr"), std::string::npos) << message;
}

// Each case is an element with one required child left out, and the message must name that child
// and the element. The errors arise while the XML is read. The links are not initialised, so a
// reference such as 'a' need not lead to anything.
TEST_F(GeneralizedLinksTest, MissingChildrenInXml) {
  const std::string conn = "<j:connect ref='../Object[A]'/>";
  const std::string law = "<j:generalizedForceLaw><j:BilateralConstraint/></j:generalizedForceLaw>";
  const std::string func =
      "<j:generalizedForceFunction><j:LinearSpringDamperForce><j:stiffnessCoefficient>1</j:stiffnessCoefficient>"
      "<j:dampingCoefficient>0</j:dampingCoefficient></j:LinearSpringDamperForce></j:generalizedForceFunction>";
  const std::string moment = "<j:LinearFunction><j:a1>1</j:a1></j:LinearFunction>";
  const struct {
    std::string xml;
    const char *missing, *in;
  } cases[] = {
      {"<j:GeneralizedSpringDamper name='x' @J@>" + func + "<j:generalizedUnloadedLength>0</j:generalizedUnloadedLength>"
       "</j:GeneralizedSpringDamper>", "connect", "GeneralizedSpringDamper"},
      {"<j:GeneralizedSpringDamper name='x' @J@>" + conn + "<j:generalizedUnloadedLength>0</j:generalizedUnloadedLength>"
       "</j:GeneralizedSpringDamper>", "generalizedForceFunction", "GeneralizedSpringDamper"},
      {"<j:GeneralizedSpringDamper name='x' @J@>" + conn + func + "</j:GeneralizedSpringDamper>",
       "generalizedUnloadedLength", "GeneralizedSpringDamper"},
      {"<j:GeneralizedElasticConnection name='x' @J@>" + conn + "</j:GeneralizedElasticConnection>",
       "generalizedForceFunction", "GeneralizedElasticConnection"},
      {"<j:GeneralizedConnection name='x' @J@>" + conn + "</j:GeneralizedConnection>", "generalizedForceLaw",
       "GeneralizedConnection"},
      {"<j:GeneralizedGear name='x' @J@>" + law + "</j:GeneralizedGear>", "gearOutput", "GeneralizedGear"},
      {"<j:GeneralizedGear name='x' @J@><j:gearOutput ref='a'/></j:GeneralizedGear>", "generalizedForceLaw",
       "GeneralizedGear"},
      {"<j:GeneralizedPositionExcitation name='x' @J@>" + conn + law + "</j:GeneralizedPositionExcitation>",
       "excitationFunction", "GeneralizedPositionExcitation"},
      {"<j:GeneralizedPositionExcitation name='x' @J@>" + conn +
       "<j:excitationFunction><j:ConstantFunction><j:a0>1</j:a0></j:ConstantFunction></j:excitationFunction>"
       "</j:GeneralizedPositionExcitation>", "generalizedForceLaw", "GeneralizedPositionExcitation"},
      {"<j:IsotropicRotationalSpringDamper name='x' @J@><j:connect ref2='a'/><j:elasticMomentFunction>" + moment +
       "</j:elasticMomentFunction></j:IsotropicRotationalSpringDamper>", "dissipativeMomentFunction",
       "IsotropicRotationalSpringDamper"},
      {"<j:IsotropicRotationalSpringDamper name='x' @J@><j:connect ref2='a'/><j:dissipativeMomentFunction>" + moment +
       "</j:dissipativeMomentFunction></j:IsotropicRotationalSpringDamper>", "elasticMomentFunction",
       "IsotropicRotationalSpringDamper"},
      {"<j:GeneralizedElasticStructure name='x' @J@><j:rigidBody ref='a'/></j:GeneralizedElasticStructure>",
       "generalizedForceFunction", "GeneralizedElasticStructure"},
  };
  for (const auto &k : cases) {
    const std::string message = errorOf([&] { delete fromText(k.xml); });
    EXPECT_NE(message.find(std::string("The required element '") + k.missing + "' is missing in '" + k.in + "'."),
              std::string::npos)
        << message;
  }
  // A gear ratio that is no number is refused where it stands.
  const std::string message = errorOf([&] {
    // The ratio 2x begins with a valid number. It must be refused as a whole and quoted in full,
    // not read as 2.
    delete fromText("<j:GeneralizedGear name='x' @J@><j:gearOutput ref='a'/><j:gearInput ref='b' ratio='2x'/>" + law +
                    "</j:GeneralizedGear>");
  });
  EXPECT_NE(message.find("The attribute 'ratio' must be a number, not '2x'."), std::string::npos) << message;
  // One attribute of a pair names one body by the form of two: refused with what it takes.
  for (const char *given : {"ref1", "ref2"}) {
    const std::string refused = errorOf([&] {
      delete fromText("<j:GeneralizedConnection name='x' @J@><j:connect " + std::string(given) +
                      "='../Object[A]'/>" + law + "</j:GeneralizedConnection>");
    });
    EXPECT_NE(refused.find("connect names " + std::string(given) + " only: a one-body link takes ref, not " + given +
                           "; a two-body link takes ref1 and ref2"),
              std::string::npos)
        << refused;
  }
}

// A link on the generalized coordinates that is set-valued for any law: its constraint has
// one entry, which multi-dof bodies do not fit.
class OneEntryConstraint : public DualRigidBodyLink {
 public:
  // The name is fixed to L because the table of initialisation errors looks for Link[L] in each
  // report.
  OneEntryConstraint() : DualRigidBodyLink("L") {}
  // The link is set-valued and active without having any law, so initialisation reaches the
  // comparison of the constraint size with the degrees of freedom and not a complaint about a
  // missing law.
  bool isSetValued() const override { return true; }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
};

// A rigid body that reports one generalized position more than it has velocities.
class SkewBody : public RigidBody {
 public:
  using RigidBody::RigidBody;
  // The base class runs first because it determines nu; an earlier assignment to nq could be
  // overwritten. With one translation this gives nu = 1 and nq = 2.
  void calcSize() override {
    RigidBody::calcSize();
    nq = nu + 1;
  }
};

// Each case fits except for one flaw and is expected to fail in initialize() with exactly the
// given text. A has one degree of freedom and P has three, which the mismatch cases use.
TEST_F(GeneralizedLinksTest, InitialisationErrors) {
  auto spring = [](RigidBody *b) {
    auto *l = new GeneralizedSpringDamper("L");
    l->setGeneralizedForceFunction(new LinearSpringDamperForce(1, 0));
    l->connect(b);
    return l;
  };
  const struct {
    const char *what, *message;
    std::function<Link *(RigidBody *A, RigidBody *P)> link;
  } cases[] = {
      {"spring on three dof", "rigid bodies must have 1 dof!", [&](RigidBody *, RigidBody *P) { return spring(P); }},
      {"spring without law", "No generalized force function is given!",
       [](RigidBody *A, RigidBody *) {
         auto *l = new GeneralizedSpringDamper("L");
         l->connect(A);
         return l;
       }},
      {"connection without law", "No generalized force law is given!",
       [](RigidBody *A, RigidBody *) {
         auto *l = new GeneralizedConnection("L");
         l->connect(A);
         return l;
       }},
      {"connection without body", "No connection given!",
       [](RigidBody *, RigidBody *) {
         auto *l = new GeneralizedConnection("L");
         l->setGeneralizedForceLaw(new BilateralConstraint);
         return l;
       }},
      {"bodies of different dof", "rigid bodies must have the same dof!",
       [](RigidBody *A, RigidBody *P) {
         // The law of size 1 would fit A, so the refusal has to come from comparing the two
         // bodies, 1 against 3.
         auto *l = new GeneralizedElasticConnection("L");
         l->setGeneralizedForceFunction(new ShiftedLinearLaw(1));
         l->connect(A, P);
         return l;
       }},
      {"elastic connection of the wrong size", "Size of generalized forces does not match!",
       [](RigidBody *, RigidBody *P) {
         auto *l = new GeneralizedElasticConnection("L");
         l->setGeneralizedForceFunction(new ShiftedLinearLaw(2));
         l->connect(P);
         return l;
       }},
      {"gear without output", "No gear output given!",
       [](RigidBody *, RigidBody *) {
         auto *l = new GeneralizedGear("L");
         l->setGeneralizedForceLaw(new BilateralConstraint);
         return l;
       }},
      {"gear without inputs", "No gear inputs given!",
       [](RigidBody *A, RigidBody *) {
         auto *l = new GeneralizedGear("L");
         l->setGearOutput(A);
         l->setGeneralizedForceLaw(new BilateralConstraint);
         return l;
       }},
      {"gear input of three dof", "rigid bodies must have 1 dof!",
       [](RigidBody *A, RigidBody *P) {
         auto *l = new GeneralizedGear("L");
         l->setGearOutput(A);
         l->addGearInput(P, 1);
         l->setGeneralizedForceLaw(new BilateralConstraint);
         return l;
       }},
      {"excitation of the wrong size", "dof of rigid body does not match function size!",
       [](RigidBody *, RigidBody *P) {
         // The sinusoid yields one value while P has three degrees of freedom.
         auto *l = new GeneralizedPositionExcitation("L");
         l->setGeneralizedForceLaw(new BilateralConstraint);
         l->setExcitationFunction(new SinusoidalFunction<VecV(double)>(1, 1));
         l->connect(P);
         return l;
       }},
      {"excitation without function", "No excitation function is given!",
       [](RigidBody *A, RigidBody *) {
         auto *l = new GeneralizedPositionExcitation("L");
         l->setGeneralizedForceLaw(new BilateralConstraint);
         l->connect(A);
         return l;
       }},
      {"set-valued link of one entry on three dof",
       "A set-valued link on generalized coordinates constrains 1 degree(s) of freedom, but the rigid bodies have 3!",
       [](RigidBody *, RigidBody *P) {
         auto *l = new OneEntryConstraint;
         l->connect(P);
         return l;
       }},
      {"structure without bodies", "No rigid bodies given!",
       [](RigidBody *, RigidBody *) {
         auto *l = new GeneralizedElasticStructure("L");
         l->setGeneralizedForceFunction(new ShiftedLinearLaw);
         return l;
       }},
      {"structure of the wrong size", "Size of generalized forces does not match!",
       [](RigidBody *A, RigidBody *P) {
         // A and P together need 1 + 3 = 4 forces, but the law reports 3.
         auto *l = new GeneralizedElasticStructure("L");
         l->setGeneralizedForceFunction(new ShiftedLinearLaw(3));
         l->addRigidBody(A);
         l->addRigidBody(P);
         return l;
       }},
      {"rotational spring-damper without elastic moment", "No elastic moment function is given!",
       [](RigidBody *A, RigidBody *) {
         auto *l = new IsotropicRotationalSpringDamper("L");
         l->connect(nullptr, A->getFrameC());
         return l;
       }},
      {"elastic joint of the wrong size", "Size of generalized forces does not match!",
       [](RigidBody *A, RigidBody *) {
         // One force direction asks for one force, while the law reports two.
         auto *l = new ElasticJoint("L");
         l->setForceDirection(axis(0));
         l->setGeneralizedForceFunction(new ShiftedLinearLaw(2));
         l->connect(nullptr, A->getFrameC());
         return l;
       }},
  };
  for (const auto &k : cases) {
    auto sys = makeSystem();
    RigidBody *A = slider("A", 1, 0);
    RigidBody *P = freeMass("P", 1, Vec(3), Vec(3));
    sys->addObject(A);
    sys->addObject(P);
    sys->addLink(k.link(A, P));
    try {
      sys->initialize();
      // Reached only if initialize() does not throw; without it a missing error would let the case
      // pass silently.
      ADD_FAILURE() << k.what;
    } catch (const JorvakError &e) {
      // getErrorMessage() is the bare text and is compared exactly. what() also names the element
      // concerned, so it is only searched for the link.
      EXPECT_EQ(e.getErrorMessage(), k.message) << k.what;
      EXPECT_NE(std::string(e.what()).find("Link[L]"), std::string::npos) << e.what();
    }
  }
}

// Bodies with more positions than velocities are refused by the links that compare them.
TEST_F(GeneralizedLinksTest, BodiesWithMorePositionsThanVelocities) {
  // The sinusoid and the law both have size 1, which fits the single velocity of the body. The
  // extra position is thus the only mismatch that can cause the refusal.
  const std::function<Link *(RigidBody *)> links[] = {
      [](RigidBody *S) {
        auto *l = new GeneralizedPositionExcitation("L");
        l->setGeneralizedForceLaw(new BilateralConstraint);
        l->setExcitationFunction(new SinusoidalFunction<VecV(double)>(1, 1));
        l->connect(S);
        return l;
      },
      [](RigidBody *S) {
        auto *l = new GeneralizedElasticStructure("L");
        l->setGeneralizedForceFunction(new ShiftedLinearLaw);
        l->addRigidBody(S);
        return l;
      },
  };
  for (const auto &make : links) {
    auto sys = makeSystem();
    auto *S = new SkewBody("S");
    S->setMass(1);
    S->setInertiaTensor(unitInertia());
    S->setTranslation(static_cast<Function<Vec3(VecV)> *>(new TranslationAlongXAxis<VecV>));
    sys->addObject(S);
    sys->addLink(make(S));
    const std::string message = errorOf([&] { sys->initialize(); });
    EXPECT_NE(message.find("has 2 generalized positions but 1 generalized velocities"), std::string::npos) << message;
  }
}

}  // namespace
