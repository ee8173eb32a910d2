// Set-valued normal laws and spatial Coulomb friction: one table per law family, the
// errors of their XML and of their missing operations.

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "kernel/core/jorvak_error.h"
#include "kernel/core/object_factory.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/laws/spatial_coulomb_friction.h"
#include "kernel/laws/spatial_stribeck_friction.h"
#include "testsupport/function_fixture.h"
#include "xmlhelper/dom.h"

using namespace Jorvak;
using talvix::Mat;
using talvix::SqrMat;
using talvix::Vec;

namespace {

// Feeds the unordered case: a comparison with NaN is false, so the tables below pin on which side
// of a branch a law ends up when its input is not a number.
const double nan = std::nan("");

// The size is asserted before the entries are read, since the loop takes its length from the
// expected list and would index past a shorter vector. ASSERT_EQ leaves only this helper, so the
// calling test goes on with its next check.
void expectVec(const Vec &v, std::initializer_list<double> e, const std::string &what) {
  ASSERT_EQ(v.size(), static_cast<int>(e.size())) << what;
  int i = 0;
  for (double x : e)
    EXPECT_NEAR(v(i++), x, 1e-15) << what;
}

// Both laws go through one table: the projection is la - r·gdn, and the unilateral law cuts it off
// from below at laMin. Bilateral: 2 - 0.5·1 = 1.5, with the bound 7 ignored. Unilateral: 1 - 0.5·4
// = -1 gives 0, 1 - 0.5·1 = 0.5 stays, and the same 0.5 under a bound of 2 gives 2.
TEST(SetValuedNormalLaws, ForceLevelTable) {
  BilateralConstraint bi;
  UnilateralConstraint uni;
  struct Case {
    const char *what;
    GeneralizedForceLaw &law;
    double la, gdn, r, laMin, project;
    // The derivatives by la and by gdn: {1, -r} where the projection follows its argument, {0, 0}
    // where the bound holds it constant.
    std::initializer_list<double> diff;
  } cases[] = {
      {"bilateral", bi, 2, 1, 0.5, 7, 1.5, {1, -0.5}},
      {"unilateral projected", uni, 1, 4, 0.5, 0, 0, {0, 0}},
      {"unilateral inside", uni, 1, 1, 0.5, 0, 0.5, {1, -0.5}},
      {"unilateral bound", uni, 1, 1, 0.5, 2, 2, {0, 0}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.law.project(c.la, c.gdn, c.r, c.laMin), c.project) << c.what;
    expectVec(c.law.diff(c.la, c.gdn, c.r, c.laMin), c.diff, c.what);
    EXPECT_TRUE(c.law.isSetValued()) << c.what;
  }
  // solve returns the force that cancels the velocity, -gdn/G: -3/2 = -1.5. The unilateral law
  // cannot pull, so it gives the same 0 for a separating velocity of 3 and 1.5 only for an
  // approach of -3.
  EXPECT_EQ(bi.solve(2, 3), -1.5);
  EXPECT_EQ(uni.solve(2, 0), 0);
  EXPECT_EQ(uni.solve(2, 3), 0);
  EXPECT_EQ(uni.solve(2, -3), 1.5);
  // A gap equal to the tolerance still counts as closed, and the next larger double is open. A NaN
  // gap is open for the unilateral law, while the bilateral one is closed whatever the gap.
  EXPECT_TRUE(uni.isClosed(1e-6, 1e-6));
  EXPECT_FALSE(uni.isClosed(std::nextafter(1e-6, 1), 1e-6));
  EXPECT_FALSE(uni.isClosed(nan, 1e-6));
  EXPECT_TRUE(bi.isClosed(nan, 0));
  const double tol = 1e-8;
  // The unilateral law is fulfilled by a zero force with separation or by a pressing force without
  // velocity, but not by both at once (5 and 3) nor by a pull beyond the tolerance. The bilateral
  // law looks at the velocity alone, so even a force of 1e9 passes.
  EXPECT_TRUE(uni.isFulfilled(0, 3, tol, tol));
  EXPECT_TRUE(uni.isFulfilled(5, 0, tol, tol));
  EXPECT_FALSE(uni.isFulfilled(5, 3, tol, tol));
  EXPECT_FALSE(uni.isFulfilled(-2 * tol, 0, tol, tol));
  EXPECT_TRUE(bi.isFulfilled(1e9, tol, tol, tol));
  EXPECT_FALSE(bi.isFulfilled(0, 2 * tol, tol, tol));

  // operator() is not defined for a set-valued law, whose force does not follow from gap and
  // velocity. The message names the base class, where the refusal is raised.
  try {
    uni(0, 0);
    ADD_FAILURE();
  } catch (const JorvakError &e) {
    EXPECT_NE(std::string(e.what()).find("(GeneralizedForceLaw::operator()): Not implemented."), std::string::npos);
  }

  // The caller owns the created impact law, hence the unique_ptr. The default is fully plastic:
  // restitution 0, with a limit speed of 0.01. Contact::init relies on this when no normal impact
  // law is given.
  std::unique_ptr<GeneralizedImpactLaw> fromUni(uni.createGeneralizedImpactLaw());
  auto *newton = dynamic_cast<UnilateralNewtonImpact *>(fromUni.get());
  ASSERT_TRUE(newton);
  EXPECT_EQ(newton->epsilon, 0);
  EXPECT_EQ(newton->gd_limit, 0.01);
  std::unique_ptr<GeneralizedImpactLaw> fromBi(bi.createGeneralizedImpactLaw());
  EXPECT_TRUE(dynamic_cast<BilateralImpact *>(fromBi.get()));
}

// The corrected velocity is gdn plus the faded restitution times gda. With 0.5 and a limit of
// 0.01, an approach at 0.01 or faster keeps the full 0.5, and one at a tenth of the limit or
// slower has none. Halfway, at 0.0055, half the coefficient is left: 0.25·0.0055 = 0.001375.
// Separation and NaN give no rebound.
TEST(SetValuedNormalLaws, NewtonImpactRestitutionFades) {
  UnilateralNewtonImpact law(0.5, 0.01);
  struct Case {
    double gda, corrected;
  } cases[] = {
      {-1, -0.5}, {-0.01, -0.005}, {-0.0055, -0.001375}, {-0.001, 0}, {0.3, 0}, {nan, 0},
  };
  for (const Case &c : cases) {
    EXPECT_NEAR(law.correctedVelocity(0, c.gda), c.corrected, 1e-15) << c.gda;
    // A pressing row held at the rebound meets the law: what the impact solve asks of the
    // closed rows where it holds them as equations.
    EXPECT_NEAR(law.velocityHeldClosed(c.gda), -c.corrected, 1e-15) << c.gda;
    EXPECT_TRUE(law.isFulfilled(1, law.velocityHeldClosed(c.gda), c.gda, 1e-12, 1e-12)) << c.gda;
  }
  UnilateralNewtonImpact full(1);
  // gdn 0.1 and gda -1 with restitution 1 correct to -0.9, so the projection is 0 + 1·0.9 and
  // solve gives 0.9/2 = 0.45.
  EXPECT_NEAR(full.project(0, 0.1, -1, 1, 0), 0.9, 1e-15);
  expectVec(full.diff(0, 0.1, -1, 1, 0), {1, -1}, "diff uses the corrected velocity");
  EXPECT_NEAR(full.solve(2, 0.1, -1), 0.45, 1e-15);
  EXPECT_TRUE(full.isFulfilled(0, 1.1, -1, 1e-8, 1e-8)); // separating after the rebound

  BilateralImpact bi;
  // A bilateral impact has no restitution: the approach velocities -5 and -9 leave the results at
  // 2 - 0.5·1 = 1.5 and -3/2, and the row is held at velocity 0.
  EXPECT_EQ(bi.project(2, 1, -5, 0.5, 7), 1.5);
  EXPECT_EQ(bi.solve(2, 3, -9), -1.5);
  EXPECT_EQ(bi.velocityHeldClosed(-9), 0);
}

// The fade's speed, 0.01 m/s at the default velocity tolerance 1e-10 m/s, is that ratio of a
// contact's own tolerance below it: a mechanism a thousand times smaller, its tolerances with its
// lengths (1e-13 m/s), fades from 1e-5 m/s, so that an approach of 1e-4 m/s keeps its restitution
// as one of 0.1 m/s does at full size; before, it was taken for a slow one and came to rest. A
// looser tolerance keeps 0.01 m/s.
TEST(SetValuedNormalLaws, NewtonImpactFadesAtTheContactsOwnScale) {
  // At 1e-13 the fade runs from 1e-6 to 1e-5, so -5.5e-6 lies halfway and gives 0.25·5.5e-6 =
  // 1.375e-6. At 1e-6 and 1e-8 the ratio alone would put the limit above 0.01, and the law's own
  // 0.01 caps it.
  struct Case {
    double gdTol, gda, corrected;
  } cases[] = {
      {1e-10, -0.1, -0.05},      {1e-10, -0.0055, -0.001375}, {1e-10, -0.001, 0},
      {1e-13, -1e-4, -5e-5},     {1e-13, -5.5e-6, -1.375e-6}, {1e-13, -1e-6, 0},
      {1e-6, -0.0055, -0.001375}, {1e-6, -0.001, 0},          {1e-8, -0.3, -0.15},
  };
  for (const Case &c : cases) {
    UnilateralNewtonImpact law(0.5, 0.01);
    law.takeVelocityTolerance(c.gdTol);
    // The absolute part covers results that are exactly zero, and the relative part scales with
    // the expected value for the rest.
    EXPECT_NEAR(law.correctedVelocity(0, c.gda), c.corrected, 1e-15 + 1e-12 * std::fabs(c.corrected))
        << c.gdTol << " " << c.gda;
    EXPECT_EQ(law.gd_limit, 0.01) << "the law's own parameter stays as given";
  }
}

TEST(SpatialCoulombFriction, Table) {
  SpatialCoulombFriction law(0.5);
  // The friction disc has the radius mu·|laN|. With laN 5 it is 2.5, and {3, 4} of length 5 is
  // scaled by one half. With laN -10 it is 5, so the vector lies on the rim and comes back
  // unchanged.
  expectVec(law.project(Vec{3, 4}, Vec{0, 0}, 5, 1, 0), {1.5, 2}, "project onto the rim");
  expectVec(law.project(Vec{3, 4}, Vec{0, 0}, -10, 1, 0), {3, 4}, "rim reached exactly, negative laN");
  expectVec(law.project(Vec{3, 4}, Vec{0, 0}, 0, 1, 0), {0, 0}, "zero radius");
  expectVec(law.dlaTdlaN(Vec{3, 4}), {-0.3, -0.4}, "dlaTdlaN");
  expectVec(law.dlaTdlaN(Vec{0, 0}), {0, 0}, "dlaTdlaN without sliding direction");

  // The columns are two for la, two for gdn and one for laN. Inside the disc the derivative is the
  // identity, then -r times it, here -2, and nothing by laN.
  const Mat inside = law.diff(Vec{0.3, 0.4}, Vec{0, 0}, 2, 2, 0);
  const double in[2][5] = {{1, 0, -2, 0, 0}, {0, 1, 0, -2, 0}};
  // Beyond the rim only the part across the direction {0, 1} changes the result, scaled by radius
  // over length, 1/3. Along that direction the result depends on laN alone, with slope mu = 0.5.
  const Mat rim = law.diff(Vec{0, 3}, Vec{0, 0}, 2, 1, 0);
  const double on[2][5] = {{1.0 / 3, 0, -1.0 / 3, 0, 0}, {0, 0, 0, 0, 0.5}};
  // No normal force, no friction force, no slip (a contact closing at rest): the disk is a
  // point and the projection 0 around it.
  const Mat atRest = law.diff(Vec{0, 0}, Vec{0, 0}, 0, 1, 0);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 5; ++j) {
      EXPECT_NEAR(inside(i, j), in[i][j], 1e-15) << i << j;
      EXPECT_NEAR(rim(i, j), on[i][j], 1e-15) << i << j;
      EXPECT_EQ(atRest(i, j), 0) << i << j;
    }

  // Sliding needs a force of size 0.5·2 = 1 directly against the slip: {-0.6, -0.8} for {3, 4},
  // which holds even with a zero force tolerance. The same force along the slip is refused.
  EXPECT_TRUE(law.isFulfilled(Vec{-0.6, -0.8}, Vec{3, 4}, 2, 0, 1e-8, 5));
  EXPECT_TRUE(law.isFulfilled(Vec{0.1, 0}, Vec{0, 0}, 2, 1e-8, 1e-8, 0)); // sticking inside
  EXPECT_FALSE(law.isFulfilled(Vec{0.6, 0.8}, Vec{3, 4}, 2, 1e-8, 1e-8, 5));
  // A slip speed equal to the tolerance still sticks: {3, 4} has the speed 5.
  EXPECT_TRUE(law.isSticking(Vec{3, 4}, 5));
  EXPECT_FALSE(law.isSticking(Vec{3, 4}, 4.99));
  EXPECT_EQ(law.getFrictionDirections(), 2);
  EXPECT_TRUE(law.isSetValued());

  struct Failing {
    std::function<void()> call;
    const char *message;
  } failing[] = {
      {[&] { law.solve(SqrMat(2), Vec(2), 1, 0); }, "(SpatialCoulombFriction::solve): Not implemented!"},
      {[&] { law(Vec(2), 1); }, "(FrictionForceLaw::operator()): Not implemented."},
  };
  for (const Failing &f : failing) {
    try {
      f.call();
      ADD_FAILURE() << f.message;
    } catch (const JorvakError &e) {
      EXPECT_NE(std::string(e.what()).find(f.message), std::string::npos) << e.what();
    }
  }

  // The impact law inherits the force law's coefficient and uses it at any speed. 0.4·12.5 = 5 is
  // the length of {3, 4}, so the impulse lies exactly on the rim, and with no slip it still sticks
  // at zero tolerances.
  SpatialCoulombFriction mu04(0.4);
  std::unique_ptr<FrictionImpactLaw> impact(mu04.createFrictionImpactLaw());
  auto *ci = dynamic_cast<SpatialCoulombImpact *>(impact.get());
  ASSERT_TRUE(ci);
  EXPECT_EQ(ci->getFrictionCoefficient(123), 0.4);
  expectVec(ci->project(Vec{3, 4}, Vec{0, 0}, Vec{7, 7}, 12.5, 1), {3, 4}, "impact ignores gda");
  EXPECT_TRUE(ci->isSticking(Vec{3, 4}, Vec{0, 0}, Vec{1, 1}, 12.5, 0, 0));
}

// mu(v) = 0.25 at speed 5.
class Mu : public Function<double(double)> {
  public:
    double operator()(const double &v) override { return 0.05 * v; }
};

TEST(SpatialStribeckFriction, CoefficientAtTheSpeed) {
  SpatialStribeckFriction law(new Mu);
  // The coefficient at the slip speed named, not at the rows' magnitude (a relative acceleration
  // on acceleration level).
  expectVec(law.project(Vec{3, 4}, Vec{3, 4}, 4, 0, 5), {0.6, 0.8}, "disc of radius 0.25·4");
  // The last argument alone sets the coefficient: the rows still say {3, 4}, but a slip speed of 0
  // shrinks the disc to a point.
  expectVec(law.project(Vec{3, 4}, Vec{3, 4}, 4, 0, 0), {0, 0}, "at rest: the disc of radius fmu(0)·4 = 0");
  // Here the speed does come from the vector: 0.05·5 = 0.25 along -{0.6, 0.8}. At zero speed there
  // is no direction, and the result is zero instead of a division by zero.
  expectVec(law.dlaTdlaN(Vec{3, 4}), {-0.15, -0.2}, "dlaTdlaN");
  expectVec(law.dlaTdlaN(Vec{0, 0}), {0, 0}, "dlaTdlaN at rest");
  // This law offers no default impact law. Contact::init answers the null with an error, so a
  // contact using it needs its tangential impact law given.
  EXPECT_EQ(law.createFrictionImpactLaw(), nullptr);
  EXPECT_THROW(law.solve(SqrMat(2), Vec(2), 1, 0), JorvakError);
  SpatialStribeckImpact impact(new Mu);
  EXPECT_NEAR(impact.getFrictionCoefficient(5), 0.25, 1e-15);
  expectVec(impact.project(Vec{3, 4}, Vec{3, 4}, Vec{1, 1}, 4, 0), {0.6, 0.8}, "impact");
  // Without a coefficient function the law can be constructed, but its first evaluation throws.
  SpatialStribeckFriction none;
  EXPECT_THROW(none.project(Vec(2), Vec(2), 1, 1, 0), JorvakError);
}

TEST(SetValuedLaws, XmlReadsAndRefusesMissingChildrenAndBadValues) {
  using jorvak_test::parseFunctionElement;
  using jorvak_test::Schema;
  std::unique_ptr<GeneralizedImpactLaw> newton(ObjectFactory::createAndInit<GeneralizedImpactLaw>(parseFunctionElement(
      "<j:UnilateralNewtonImpact><j:restitutionCoefficient>0.7</j:restitutionCoefficient></j:UnilateralNewtonImpact>")));
  // The cast to a reference throws if the factory made another type, so a wrong class fails the
  // test before its field is read.
  EXPECT_EQ(dynamic_cast<UnilateralNewtonImpact &>(*newton).epsilon, 0.7);
  std::unique_ptr<FrictionForceLaw> coulomb(ObjectFactory::createAndInit<FrictionForceLaw>(parseFunctionElement(
      "<j:SpatialCoulombFriction><j:frictionCoefficient>0.5</j:frictionCoefficient></j:SpatialCoulombFriction>")));
  expectVec(coulomb->project(Vec{3, 4}, Vec{0, 0}, 5, 1, 0), {1.5, 2}, "read mu");
  std::unique_ptr<GeneralizedForceLaw> uni(
      ObjectFactory::createAndInit<GeneralizedForceLaw>(parseFunctionElement("<j:UnilateralConstraint/>")));
  EXPECT_TRUE(dynamic_cast<UnilateralConstraint *>(uni.get()));

  struct Bad {
    const char *xml;
    const char *child;
    // Chooses the base class asked of the factory: an impact law if true, a friction force law
    // otherwise.
    bool impact;
  } bad[] = {
      {"<j:UnilateralNewtonImpact/>", "restitutionCoefficient", true},
      {"<j:UnilateralNewtonImpact><j:restitutionCoefficient>1.5</j:restitutionCoefficient></j:UnilateralNewtonImpact>",
       "restitutionCoefficient must lie in [0, 1], not 1.5", true},
      {"<j:UnilateralNewtonImpact><j:restitutionCoefficient>-0.1</j:restitutionCoefficient></j:UnilateralNewtonImpact>",
       "restitutionCoefficient must lie in [0, 1], not -0.1", true},
      {"<j:UnilateralNewtonImpact><j:restitutionCoefficient>nan</j:restitutionCoefficient></j:UnilateralNewtonImpact>",
       "restitutionCoefficient must lie in [0, 1], not nan", true},
      {"<j:SpatialCoulombFriction/>", "frictionCoefficient", false},
      {"<j:SpatialStribeckFriction/>", "frictionFunction", false},
  };
  for (const Bad &b : bad) {
    // Parsed outside the try block, so that an error of the parsing itself is not taken for the
    // expected refusal.
    xercesc::DOMElement *e = parseFunctionElement(b.xml, Schema::skip);
    try {
      if (b.impact)
        delete ObjectFactory::createAndInit<GeneralizedImpactLaw>(e);
      else
        delete ObjectFactory::createAndInit<FrictionForceLaw>(e);
      // Reached only if no exception came; the law that was wrongly made has been deleted by then.
      ADD_FAILURE() << b.xml;
    } catch (const std::exception &ex) {
      const std::string what = ex.what();
      EXPECT_NE(what.find(b.child), std::string::npos) << what;
      EXPECT_NE(what.find(".xml"), std::string::npos) << what; // located in the file
    }
  }
}

}
