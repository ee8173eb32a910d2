// Planar Coulomb and Stribeck friction on force and impulse level.

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "kernel/core/jorvak_error.h"
#include "kernel/core/object_factory.h"
#include "kernel/laws/planar_friction.h"
#include "testsupport/function_fixture.h"

using namespace Jorvak;
using talvix::Mat;
using talvix::SqrMat;
using talvix::Vec;

namespace {

// mu(v) = 0.5 - 0.1·v: 0.5 at rest, 0.3 at speed 2.
class Mu : public Function<double(double)> {
  public:
    double operator()(const double &v) override { return 0.5 - 0.1 * v; }
};

// The expected values are exact in binary or come from the same rounding, so EXPECT_EQ can be used
// instead of a tolerance.
TEST(PlanarFriction, CoulombTable) {
  PlanarCoulombFriction law(0.5);
  // With mu = 0.5 and |laN| = 5 the bound is 2.5: it clips 3 and -3 and leaves 2.5 alone. The
  // fourth case projects 1 - 0.25·2 = 0.5, which lies inside; the last has laN = 0 and therefore
  // bound 0.
  struct Case {
    double la, gdn, laN, r, project;
  } cases[] = {{3, 0, 5, 1, 2.5}, {-3, 0, -5, 1, -2.5}, {2.5, 0, 5, 1, 2.5}, {1, 2, 5, 0.25, 0.5}, {1, 0, 0, 1, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(law.project(Vec{c.la}, Vec{c.gdn}, c.laN, c.r, 0)(0), c.project) << c.la << " " << c.laN;

  // The unclipped solution is u = -gdn / G and the bound 0.5·4 = 2. A gdn of -4 gives u = 2, -8
  // gives 4, and 8 gives -4; a normal force of 0 leaves no friction at all.
  SqrMat G(1);
  G(0, 0) = 2;
  EXPECT_EQ(law.solve(G, Vec{-4}, 4, 0)(0), 2);   // |u| = b: u
  EXPECT_EQ(law.solve(G, Vec{-8}, 4, 0)(0), 2);   // clipped
  EXPECT_EQ(law.solve(G, Vec{8}, 4, 0)(0), -2);
  EXPECT_EQ(law.solve(G, Vec{8}, 0, 0)(0), 0);

  // The columns are the derivatives by la, gdn and laN, here with r = 2. The force 1 lies within
  // 2.5, giving 1, -2 and 0; -2.5 lies exactly on the bound and counts as sliding.
  const Mat inside = law.diff(Vec{1}, Vec{0}, 5, 2, 0), rim = law.diff(Vec{-2.5}, Vec{0}, -5, 2, 0),
            zero = law.diff(Vec{0}, Vec{0}, 0, 2, 0);
  EXPECT_EQ(inside(0, 0), 1);
  EXPECT_EQ(inside(0, 1), -2);
  EXPECT_EQ(inside(0, 2), 0);
  EXPECT_EQ(rim(0, 0), 0);
  EXPECT_EQ(rim(0, 2), 0.5); // sign(a)·sign(laN) = (-1)(-1)
  EXPECT_EQ(zero(0, 2), 0);

  EXPECT_TRUE(law.isFulfilled(Vec{-1}, Vec{3}, 2, 1e-8, 1e-8, 3));  // sliding against the motion
  EXPECT_TRUE(law.isFulfilled(Vec{0.5}, Vec{0}, 2, 1e-8, 1e-8, 0)); // sticking inside
  // The size is right, 0.5·2 = 1, but the force points along the motion.
  EXPECT_FALSE(law.isFulfilled(Vec{1}, Vec{3}, 2, 1e-8, 1e-8, 3));
  // A speed equal to the tolerance still sticks.
  EXPECT_TRUE(law.isSticking(Vec{0.2}, 0.2));
  PlanarCoulombFriction mu04(0.4);
  EXPECT_EQ(mu04.dlaTdlaN(Vec{-1})(0), 0.4);
  EXPECT_EQ(mu04.dlaTdlaN(Vec{0})(0), 0);
  std::unique_ptr<FrictionImpactLaw> impact(mu04.createFrictionImpactLaw());
  auto &ci = dynamic_cast<PlanarCoulombImpact &>(*impact);
  // The coefficient is constant, so the speed 77 is irrelevant.
  EXPECT_EQ(ci.getFrictionCoefficient(77), 0.4);
  // The bound is 0.4·5 = 2; the velocity 9 before the impact must not matter.
  EXPECT_EQ(ci.project(Vec{3}, Vec{0}, Vec{9}, 5, 1)(0), 2);
  EXPECT_TRUE(ci.isSticking(Vec{2}, Vec{0}, Vec{9}, 5, 0, 0));
}

TEST(PlanarFriction, StribeckCoefficients) {
  PlanarStribeckFriction law(new Mu);
  // The coefficient at the slip speed named, whatever the rows gdn (accelerations or velocities).
  struct Slip {
    // With laN = 2 the bound is 0.5·2 = 1 at rest and 0.3·2 = 0.6 at speed 2; rim is the
    // coefficient itself.
    double slipSpeed, project, solve, rim;
  } slips[] = {{0, 1, 1, 0.5}, {2, 0.6, 0.6, 0.3}};
  SqrMat G(1);
  G(0, 0) = 1;
  for (const Slip &s : slips) {
    // r = 0 keeps gdn out of the projected point, so 3 is clipped by the bound alone. Taking the
    // coefficient at speed 100 would give 0.5 - 10 = -9.5 and fail.
    EXPECT_NEAR(law.project(Vec{3}, Vec{100}, 2, 0, s.slipSpeed)(0), s.project, 1e-15) << s.slipSpeed;
    EXPECT_NEAR(law.solve(G, Vec{-100}, 2, s.slipSpeed)(0), s.solve, 1e-15) << s.slipSpeed;
    EXPECT_NEAR(law.diff(Vec{3}, Vec{100}, 2, 0, s.slipSpeed)(0, 2), s.rim, 1e-15) << s.slipSpeed;
    EXPECT_TRUE(law.isFulfilled(Vec{-s.project}, Vec{100}, 2, 1e-12, 1e-12, s.slipSpeed)) << s.slipSpeed;
  }
  // The limit uses the coefficient at rest, 0.5·2.
  EXPECT_NEAR(law.stickingLimit(2), 1, 1e-15);
  EXPECT_NEAR(law.dlaTdlaN(Vec{2})(0), -0.3, 1e-15);
  EXPECT_NEAR(law.dlaTdlaN(Vec{-2})(0), 0.3, 1e-15);
  EXPECT_EQ(law.createFrictionImpactLaw(), nullptr);
  PlanarStribeckImpact impact(new Mu);
  EXPECT_NEAR(impact.project(Vec{3}, Vec{2}, Vec{0}, 10, 0)(0), 3, 1e-15); // fmu(2)·10 = 3
  // 9 exceeds the bound and is clipped to it, while the 3 above already lies on it.
  EXPECT_NEAR(impact.project(Vec{9}, Vec{2}, Vec{0}, 10, 0)(0), 3, 1e-15);

  // Without a function, evaluation is refused even before any init, and init itself is refused
  // too.
  PlanarStribeckFriction none;
  EXPECT_THROW(none.project(Vec{1}, Vec{0}, 1, 1, 0), JorvakError);
  none.setParent(&jorvak_test::functionOwner());
  EXPECT_THROW(none.init(Element::preInit, InitConfigSet()), JorvakError);
}

TEST(PlanarFriction, XmlChildrenAreRequired) {
  using jorvak_test::parseFunctionElement;
  std::unique_ptr<FrictionForceLaw> law(ObjectFactory::createAndInit<FrictionForceLaw>(parseFunctionElement(
      "<j:PlanarStribeckFriction><j:frictionFunction><j:ConstantFunction><j:a0>0.25</j:a0></j:ConstantFunction>"
      "</j:frictionFunction></j:PlanarStribeckFriction>")));
  // 0.25·4 = 1 clips the force 3.
  EXPECT_EQ(law->project(Vec{3}, Vec{0}, 4, 0, 0)(0), 1);
  for (const char *xml : {"<j:PlanarCoulombFriction/>", "<j:PlanarStribeckFriction/>"}) {
    try {
      // Schema::skip lets the incomplete element reach the law's own reading, which has to refuse
      // it.
      delete ObjectFactory::createAndInit<FrictionForceLaw>(parseFunctionElement(xml, jorvak_test::Schema::skip));
      ADD_FAILURE() << xml;
    } catch (const std::exception &e) {
      const std::string what = e.what();
      // The lower-case word occurs in the names of both required children but not in the element
      // names, which spell Friction with a capital.
      EXPECT_NE(what.find("friction"), std::string::npos) << what;
      EXPECT_NE(what.find(".xml"), std::string::npos) << what;
    }
  }
}

}
