// Regularized laws: forwarding to their function in argument order, status tests, XML and
// the refusal of a law without its function.

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "kernel/core/jorvak_error.h"
#include "kernel/core/object_factory.h"
#include "kernel/laws/regularized_laws.h"
#include "testsupport/function_fixture.h"

using namespace Jorvak;
using talvix::Vec;

namespace {

// f(x, laN) = (x(0) + 2·x(0)·laN, ...): not proportional to laN, so dlaTdlaN shows the
// derivative at laN = 1.
class Friction : public Function<Vec(Vec, double)> {
  public:
    Vec operator()(const Vec &x, const double &laN) override { return Vec(x + x * (2 * laN)); }
    Vec parDer2(const Vec &x, const double &) override { return Vec(x * 2.0); }
};

// Laws are initialised by the link that parents them; the test owner stands in for it.
void initStages(Element &e) {
  e.setParent(&jorvak_test::functionOwner());
  const InitConfigSet none;
  for (auto s : {Element::resolveStringRef, Element::preInit, Element::plotting, Element::unknownStage})
    e.init(s, none);
}

TEST(RegularizedLaws, NormalLawsFromXmlForwardGapThenVelocity) {
  std::unique_ptr<GeneralizedForceLaw> law(ObjectFactory::createAndInit<GeneralizedForceLaw>(
      jorvak_test::parseFunctionElement("<j:RegularizedUnilateralConstraint><j:forceFunction><j:LinearSpringDamperForce>"
                                        "<j:stiffnessCoefficient>100</j:stiffnessCoefficient>"
                                        "<j:dampingCoefficient>3</j:dampingCoefficient>"
                                        "</j:LinearSpringDamperForce></j:forceFunction></j:RegularizedUnilateralConstraint>")));
  initStages(*law);
  EXPECT_EQ((*law)(2, 5), 215);
  EXPECT_FALSE(law->isSetValued());
  EXPECT_TRUE(law->isClosed(1e-3, 1e-3));
  EXPECT_FALSE(law->isClosed(std::nan(""), 1e-3));
  EXPECT_EQ(law->createGeneralizedImpactLaw(), nullptr);
  EXPECT_EQ(static_cast<RegularizedConstraint &>(*law).getForceFunction()->getParent(), law.get());
  RegularizedBilateralConstraint bi;
  EXPECT_TRUE(bi.isClosed(std::nan(""), 0));
}

TEST(RegularizedLaws, FrictionForwardsAndDifferentiatesAtUnitNormalForce) {
  RegularizedSpatialFriction spatial(new Friction);
  RegularizedPlanarFriction planar(new Friction);
  initStages(spatial);
  const Vec f = spatial(Vec{1, 2}, 3);
  EXPECT_EQ(f(0), 7);
  EXPECT_EQ(f(1), 14);
  const Vec d = spatial.dlaTdlaN(Vec{1, 2});
  EXPECT_EQ(d(0), 2);
  EXPECT_EQ(d(1), 4);
  EXPECT_TRUE(planar.isSticking(Vec{0.1, 5}, 0.2));
  EXPECT_TRUE(spatial.isSticking(Vec{3, 4}, 5));
  EXPECT_FALSE(spatial.isSticking(Vec{3, 4}, 4.99));
  EXPECT_EQ(planar.getFrictionDirections(), 1);
  EXPECT_EQ(spatial.getFrictionDirections(), 2);
  EXPECT_EQ(spatial.createFrictionImpactLaw(), nullptr);
}

TEST(RegularizedLaws, MissingFunctionIsRefused) {
  // In XML: located at the law's element, naming the child.
  for (const char *xml : {"<j:RegularizedBilateralConstraint/>", "<j:RegularizedPlanarFriction/>"}) {
    try {
      delete ObjectFactory::createAndInit<Element>(
          jorvak_test::parseFunctionElement(xml, jorvak_test::Schema::skip));
      ADD_FAILURE() << xml;
    } catch (const std::exception &e) {
      const std::string what = e.what();
      EXPECT_TRUE(what.find("forceFunction") != std::string::npos ||
                  what.find("frictionForceFunction") != std::string::npos)
          << what;
    }
  }
  // In code: at init and on evaluation, never a call through null.
  RegularizedBilateralConstraint normal;
  RegularizedSpatialFriction friction;
  EXPECT_THROW(initStages(normal), JorvakError);
  EXPECT_THROW(normal(0, 0), JorvakError);
  EXPECT_THROW(initStages(friction), JorvakError);
  EXPECT_THROW(friction(Vec(2), 1), JorvakError);
  EXPECT_THROW(friction.dlaTdlaN(Vec(2)), JorvakError);
  try {
    normal.project(0, 0, 1);
    ADD_FAILURE();
  } catch (const JorvakError &e) {
    EXPECT_NE(std::string(e.what()).find("(GeneralizedForceLaw::project): Not implemented."), std::string::npos);
  }
}

}
