// Spring-dampers: the mass–spring–damper under DOPRI5 built in code and from the fixtures,
// the directional variant with an offset frame and with an unnormalised direction,
// coincident origins, and the errors of incomplete links (code and XML).
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/core/object_factory.h"
#include "kernel/functions/force/spring_damper_force.h"
#include "kernel/links/spring_damper.h"
#include "link_test_util.h"

using namespace Jorvak;
using namespace links_test;
using talvix::Vec;
using talvix::Vec3;

namespace {

// With these values ω0 = sqrt(c / m) = 10 and ζ = d / (2 sqrt(c m)) = 4 / 40 = 0.1, the arguments
// the closed form gets below. The rest position is x = l0 and the start x0 stretches the spring by
// 0.1.
constexpr double m = 2, c = 200, d = 4, l0 = 1, x0 = 1.1;

// x(t) of m x'' + d' x' + c' (x − xe) = 0 from rest at x0.
double dampedOscillator(double t, double omega0, double zeta, double xe) {
  // Holds for the underdamped case only: ζ = 1 would make wd zero and the division by wd
  // meaningless, and ζ > 1 takes the root of a negative number.
  const double wd = omega0 * std::sqrt(1 - zeta * zeta), s = zeta * omega0;
  // The sine term with factor s / wd makes the start velocity zero; at t = 0 the expression gives
  // x0 whatever the other arguments are.
  return xe + (x0 - xe) * std::exp(-s * t) * (std::cos(wd * t) + s / wd * std::sin(wd * t));
}

class SpringDamperTest : public jorvak_test::KernelTempDirTest {
 protected:
  // A link from the fixture of that name.
  Link *fixture(const std::string &name) {
    // The parsed document is stored in docs first, so it is still held after this function returns
    // the link built from its root element.
    docs.push_back(parser->parse(KERNEL_LINKS_FIXTURE_DIR "/" + name + ".xml", nullptr, false));
    return ObjectFactory::createAndInit<Link>(docs.back()->getDocumentElement());
  }
  // The caller gets a raw pointer and must either hand it to a system with addLink or delete it.
  Link *fromText(const std::string &xml) { return ObjectFactory::createAndInit<Link>(parse(xml)); }

  // The system of the mass M on the x-axis and the frame O at (0, 0.3, 0), with the link
  // that `makeLink` connects.
  std::unique_ptr<jorvak_test::EventSystem> massSystem(const std::function<Link *(RigidBody *, Frame *)> &makeLink,
                                                       double start = x0) {
    // The names "M" and "O" are part of the contract: the XML links find their ends by paths such
    // as ../Object[M]/Frame[C] and ../Frame[O]. Code-built links use the pointers instead.
    auto sys = makeSystem();
    RigidBody *M = slider("M", m, start);
    sys->addObject(M);
    auto *O = new FixedRelativeFrame("O", Vec3({0, 0.3, 0}));
    sys->addFrame(O);
    sys->addLink(makeLink(M, O));
    return sys;
  }
};

// A null `from` stands for the system's inertial frame I, so the spring length is then the
// distance of the mass from the origin.
SpringDamper *springInCode(Frame *from, Frame *to) {
  auto *s = new SpringDamper("S");
  s->setForceFunction(new LinearSpringDamperForce(c, d));
  s->setUnloadedLength(l0);
  s->connect(from, to);
  return s;
}

DirectionalSpringDamper *directionalInCode(Frame *from, Frame *to, const Vec3 &dir) {
  auto *s = new DirectionalSpringDamper("D");
  s->setForceFunction(new LinearSpringDamperForce(c, d));
  s->setUnloadedLength(l0);
  // The direction is passed on with its length unchanged, which DirectionIsNeverNormalised relies
  // on.
  s->setForceDirection(dir);
  s->connect(from, to);
  return s;
}

TEST_F(SpringDamperTest, MassSpringDamperUnderDopri5) {
  // All four variants must give the same motion. The offset of O does not matter to the
  // directional link, as only the x-distance counts; a plain spring from O would start with length
  // sqrt(1.1² + 0.3²) ≈ 1.140 instead of 1.1.
  const struct {
    const char *what;
    std::function<Link *(RigidBody *, Frame *)> link;
  } variants[] = {
      {"SpringDamper in code", [](RigidBody *M, Frame *) { return springInCode(nullptr, M->getFrameC()); }},
      {"SpringDamper fixture", [this](RigidBody *, Frame *) { return fixture("spring_damper"); }},
      {"DirectionalSpringDamper with offset frame",
       [](RigidBody *M, Frame *O) { return directionalInCode(O, M->getFrameC(), Vec3({1, 0, 0})); }},
      {"DirectionalSpringDamper fixture", [this](RigidBody *, Frame *) { return fixture("directional_spring_damper"); }},
  };
  for (const auto &v : variants) {
    auto sys = massSystem(v.link);
    sys->initialize();
    jorvak_test::runDOPRI5(*sys, 2, 0.5, 1e-10);
    // ASSERT rather than EXPECT, because the fixed indices below would read past the end of a
    // shorter result. The five rows are t = 0, 0.5, 1, 1.5 and 2.
    ASSERT_EQ(sys->rows.size(), 5u) << v.what;
    // Literal values at t = 0.5, 1 and 2 check the result independently of dampedOscillator, so a
    // mistake in that formula cannot hide one in the link.
    EXPECT_NEAR(sys->rows[1].z[0], 1.0098550668, 1e-7) << v.what;
    EXPECT_NEAR(sys->rows[2].z[0], 0.9663148319, 1e-7) << v.what;
    EXPECT_NEAR(sys->rows[4].z[0], 1.0079116024, 1e-7) << v.what;
    for (const auto &row : sys->rows)
      EXPECT_NEAR(row.z[0], dampedOscillator(row.t, 10, 0.1, 1), 1e-7) << v.what << " t " << row.t;
  }
}

TEST_F(SpringDamperTest, DeflectionForceAndColourValues) {
  // The lambda stores the link here while handing it to the system, so the pointer is used only as
  // long as sys lives.
  SpringDamper *s = nullptr;
  auto sys = massSystem([&](RigidBody *M, Frame *) { return s = springInCode(nullptr, M->getFrameC()); });
  sys->initialize();
  // Element 0 of the state is the position and element 1 the velocity. After writing them
  // directly, resetUpToDate is needed so that the quantities below are evaluated anew from this
  // state.
  sys->getState()(0) = 1.25;
  sys->getState()(1) = -0.5;
  sys->resetUpToDate();
  // Deflection 1.25 − 1 = 0.25 and its rate −0.5 give 50 − 2 = 48, a pull. The generalized and the
  // compressive force carry the opposite sign, −48.
  const double f = 200 * 0.25 + 4 * -0.5;
  EXPECT_NEAR(s->evalDeflection(), 0.25, 1e-15);
  EXPECT_NEAR(s->evalGeneralizedForce()(0), -f, 1e-12);
  EXPECT_NEAR(s->evalTensileForce(), f, 1e-12);
  EXPECT_NEAR(s->evalCompressiveForce(), -f, 1e-12);
  EXPECT_NEAR(s->evalAbsoluteForce(), f, 1e-12);
  // The force pulls the mass back towards I.
  EXPECT_NEAR(s->evalForce(1)(0), -f, 1e-12);
  // Element 1 of zd is the acceleration, here −48 / 2 = −24.
  EXPECT_NEAR(sys->evalzd()(1), -f / m, 1e-12);
}

// A direction of length 2 doubles the measured distance and the force: m x'' = −4c x +
// 2c l0 − 4d x', ω0 20, ζ 0.2, rest at l0/2.
TEST_F(SpringDamperTest, DirectionIsNeverNormalised) {
  // At x = 1.1 the measured distance is 2.2, the deflection 1.2 and the law gives 240; applied
  // along the length-2 direction this is 480, an acceleration of −240. A unit direction would give
  // only −10.
  auto sys = massSystem([](RigidBody *M, Frame *) { return directionalInCode(nullptr, M->getFrameC(), Vec3({2, 0, 0})); });
  sys->initialize();
  jorvak_test::runDOPRI5(*sys, 2, 0.25, 1e-10);
  ASSERT_EQ(sys->rows.size(), 9u);
  for (const auto &row : sys->rows) EXPECT_NEAR(row.z[0], dampedOscillator(row.t, 20, 0.2, 0.5), 1e-7) << row.t;
}

// Coincident origins: the law's value is kept as the generalized force, no force acts and
// both warning lines are written at each evaluation.
TEST_F(SpringDamperTest, CoincidentOriginsWarnAndApplyNoForce) {
  auto warnings = std::make_shared<std::ostringstream>();
  // The message stream is set through a static call and so outlasts this test; the last statement
  // points it back to std::cerr.
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), warnings);
  SpringDamper *s = nullptr;
  auto sys = massSystem([&](RigidBody *M, Frame *) { return s = springInCode(nullptr, M->getFrameC()); }, 0);
  sys->initialize();
  // This time must appear in the expected warning text.
  sys->setTime(0.25);
  sys->getState() = sys->evalz0();
  sys->resetUpToDate();
  EXPECT_EQ(sys->evalzd()(1), 0);
  // At x = 0 the deflection is −1, the law gives −200 and the generalized force is its negative.
  EXPECT_NEAR(s->evalGeneralizedForce()(0), 200, 1e-12);
  // Exact comparison: the two lines must appear once, so reading the generalized force after
  // evalzd must not write them again.
  EXPECT_EQ(warnings->str(),
            "The SpringDamper force is not 0 and the force direction can not calculated!\nUsing force=0 at t=0.25\n");
  // The empty deleter keeps the shared pointer from deleting std::cerr, which it does not own.
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true),
                                        std::shared_ptr<std::ostream>(&std::cerr, [](std::ostream *) {}));
}

TEST_F(SpringDamperTest, IncompleteLinks) {
  const std::string law =
      "<j:forceFunction><j:LinearSpringDamperForce><j:stiffnessCoefficient>1</j:stiffnessCoefficient>"
      "<j:dampingCoefficient>0</j:dampingCoefficient></j:LinearSpringDamperForce></j:forceFunction>";
  // Missing required children are reported at the link element, naming the child.
  const struct {
    // These errors must come while the element is read, before any system exists, so the
    // unresolvable reference 'x' plays no part. An empty frameOfReference is also rejected here,
    // whereas an unknown name such as firstFrame passes reading and fails at initialisation, as
    // tested below.
    const char *xml, *message;
  } reads[] = {
      {"<j:SpringDamper name='S' @J@><j:connect ref2='../Object[M]/Frame[C]'/><j:unloadedLength>1</j:unloadedLength>"
       "</j:SpringDamper>",
       "The required element 'forceFunction' is missing in 'SpringDamper'."},
      {"<j:SpringDamper name='S' @J@><j:connect ref2='x'/>LAW</j:SpringDamper>",
       "The required element 'unloadedLength' is missing in 'SpringDamper'."},
      {"<j:SpringDamper name='S' @J@>LAW<j:unloadedLength>1</j:unloadedLength></j:SpringDamper>",
       "The required element 'connect' is missing in 'SpringDamper'."},
      {"<j:DirectionalSpringDamper name='D' @J@><j:connect ref2='x'/>LAW<j:unloadedLength>1</j:unloadedLength>"
       "</j:DirectionalSpringDamper>",
       "The required element 'forceDirection' is missing in 'DirectionalSpringDamper'."},
      {"<j:DirectionalSpringDamper name='D' @J@><j:connect ref2='x'/><j:frameOfReference></j:frameOfReference>"
       "<j:forceDirection>[1;0;0]</j:forceDirection>LAW<j:unloadedLength>1</j:unloadedLength>"
       "</j:DirectionalSpringDamper>",
       "(FloatingFrameLink::init): frame of reference unknown"},
  };
  for (const auto &r : reads) {
    std::string xml = r.xml;
    // The first entry has no LAW, since the law is what it lacks; without the check, replace would
    // throw for npos.
    if (auto p = xml.find("LAW"); p != std::string::npos) xml.replace(p, 3, law);
    try {
      // Reached by delete only if no error is thrown, in which case the unexpected link is freed
      // and the failure recorded before the next entry runs.
      delete fromText(xml);
      ADD_FAILURE() << r.message;
    } catch (const Plexary::DOMEvalException &e) {
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
    }
  }

  // Errors of the initialisation, with the link's path.
  const struct {
    const char *what, *message;
    std::function<Link *(RigidBody *, Frame *)> link;
  } inits[] = {
      {"no law in code", "No force function is given!",
       [](RigidBody *M, Frame *) {
         auto *s = new SpringDamper("S");
         s->connect(nullptr, M->getFrameC());
         return s;
       }},
      {"no second frame", "Not all connections are given!",
       [&](RigidBody *, Frame *) {
         return fromText("<j:SpringDamper name='S' @J@><j:connect ref1='../Frame[O]'/>" + law +
                         "<j:unloadedLength>1</j:unloadedLength></j:SpringDamper>");
       }},
      {"unknown frame of reference", "(FloatingFrameLink::init): frame of reference unknown",
       [&](RigidBody *, Frame *) {
         return fromText("<j:DirectionalSpringDamper name='D' @J@><j:connect ref2='../Object[M]/Frame[C]'/>"
                         "<j:frameOfReference>firstFrame</j:frameOfReference><j:forceDirection>[1;0;0]</j:forceDirection>" +
                         law + "<j:unloadedLength>1</j:unloadedLength></j:DirectionalSpringDamper>");
       }},
  };
  for (const auto &i : inits) {
    // Built outside the try block: creating these links must succeed, and only initialize may
    // throw.
    auto sys = massSystem(i.link);
    try {
      sys->initialize();
      ADD_FAILURE() << i.what;
    } catch (const JorvakError &e) {
      // The bare message must match exactly, while the path is looked for in what().
      EXPECT_EQ(e.getErrorMessage(), i.message) << i.what;
      EXPECT_NE(std::string(e.what()).find("/Link["), std::string::npos) << e.what();
    }
  }

  // Without ref1 the first frame is the system's I.
  auto sys = massSystem([&](RigidBody *, Frame *) {
    return fromText("<j:SpringDamper name='S' @J@><j:connect ref2='../Object[M]/Frame[C]'/>" + law +
                    "<j:unloadedLength>1</j:unloadedLength></j:SpringDamper>");
  });
  sys->initialize();
  // The cast is unchecked and relies on the one link of this system having been created from a
  // SpringDamper element.
  auto *s = static_cast<SpringDamper *>(sys->getLinks()[0]);
  EXPECT_EQ(s->getFrame(0), sys->getFrameI());
}

}  // namespace
