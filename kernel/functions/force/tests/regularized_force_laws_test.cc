// Regularized constraint and friction laws and the linear elastic function: the given
// figures through the factory, derivatives with respect to the normal force, and refused
// input located at its element.

#include <cmath>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "kernel/core/jorvak_error.h"
#include "kernel/functions/force/regularized_force_laws.h"
#include "testsupport/function_fixture.h"

using namespace talvix;
using jorvak_test::createFunction;
using jorvak_test::createValidFunction;
using jorvak_test::relativeError;

namespace {

// Only the outer element gets its j: prefix here; the children are inserted as they stand and must
// bring their own.
std::string law(const std::string &name, const std::string &children) {
  return "<j:" + name + ">" + children + "</j:" + name + ">";
}
// Shared by both constraint laws: a g of -0.001 is worth 100 and a gd of 0.5 is worth 50, so each
// share can be told apart in the expected sums.
const std::string coefficients =
    "<j:stiffnessCoefficient>1e5</j:stiffnessCoefficient><j:dampingCoefficient>100</j:dampingCoefficient>";

// Both laws get the same inputs, so the table shows where they part. The bilateral force is -1e5·g
// - 100·gd throughout; the unilateral one is 0 for g > 0 and takes no damping share while the gap
// opens.
TEST(RegularizedConstraint, GivenForces) {
  auto uni = createValidFunction<double(double, double)>(law("LinearRegularizedUnilateralConstraint", coefficients));
  auto bi = createValidFunction<double(double, double)>(law("LinearRegularizedBilateralConstraint", coefficients));
  struct Case {
    double g, gd, unilateral, bilateral;
  };
  // At g = -0.001, gd = 0.5 the bilateral law gives 100 - 50 = 50, while the unilateral one stays
  // at 100 because damping may not pull. At g = 0, gd = -2 both give 200, so a gap of exactly 0
  // already counts as closed.
  for (const Case &c : {Case{0.01, -5, 0, -1000 + 500}, Case{0, -2, 200, 200}, Case{-0.001, 0.5, 100, 50},
                        Case{-0.001, -0.5, 150, 150}, Case{-0.001, 0, 100, 100}, Case{0.001, 0.5, 0, -150}}) {
    EXPECT_NEAR((*uni)(c.g, c.gd), c.unilateral, 1e-10) << c.g << " " << c.gd;
    EXPECT_NEAR((*bi)(c.g, c.gd), c.bilateral, 1e-10) << c.g << " " << c.gd;
  }
  // The law offers no derivative with respect to its first argument, and asking for one raises an
  // error instead of returning a number.
  EXPECT_THROW(uni->parDer1(0, 0), std::runtime_error);
  // Built in code with no coefficient set, the law yields 0 even for a closed gap that is still
  // closing.
  Jorvak::LinearRegularizedUnilateralConstraint zero;
  EXPECT_EQ(zero(-1, -1), 0);
}

TEST(RegularizedFriction, CoulombAndStribeckFigures) {
  auto coulomb = createValidFunction<Vec(Vec, double)>(
      law("LinearRegularizedCoulombFriction",
          "<j:marginalVelocity>0.01</j:marginalVelocity><j:frictionCoefficient>0.5</j:frictionCoefficient>"));
  struct Case {
    std::vector<double> gd, force;
  };
  // With a normal force of 10 the friction limit is 0.5·10 = 5. For (0.03, 0.04) the speed is
  // 0.05, above the marginal 0.01, so the full 5 acts against the direction (0.6, 0.8), giving
  // (-3, -4). For 0.005 the force is scaled by 0.005/0.01 to -2.5. The two ranges meet at 0.01
  // with -5, and zero or empty velocities must come back without a division by the speed.
  for (const Case &c : {Case{{0.03, 0.04}, {-3, -4}}, Case{{0.005}, {-2.5}}, Case{{0.02}, {-5}}, Case{{-0.02}, {5}},
                        Case{{0.01}, {-5}}, Case{{0, 0}, {0, 0}}, Case{{0.003, 0.004}, {-1.5, -2}}, Case{{}, {}}}) {
    Vec gd(int(c.gd.size()));
    for (size_t i = 0; i < c.gd.size(); ++i)
      gd(int(i)) = c.gd[i];
    Vec expected(int(c.force.size()));
    for (size_t i = 0; i < c.force.size(); ++i)
      expected(int(i)) = c.force[i];
    EXPECT_LE(relativeError((*coulomb)(gd, 10), expected), 1e-14);
  }
  Vec gd(2);
  gd(0) = 0.03;
  gd(1) = 0.04;
  // The force is proportional to the normal force, so the derivative is the force per unit of it,
  // -3/10 and -4/10; the direction 2 doubles that.
  EXPECT_LE(relativeError(coulomb->parDer2(gd, 10), Vec(VecV({-0.3, -0.4}))), 1e-14);
  EXPECT_LE(relativeError(coulomb->dirDer2(2, gd, 10), Vec(VecV({-0.6, -0.8}))), 1e-14);
  EXPECT_THROW(coulomb->parDer1(gd, 10), std::runtime_error);

  auto stribeck = createValidFunction<Vec(Vec, double)>(
      law("LinearRegularizedStribeckFriction",
          "<j:frictionFunction><j:LinearFunction><j:a0>0.5</j:a0><j:a1>5</j:a1></j:LinearFunction></j:frictionFunction>"));
  // No marginalVelocity is given, and the figures fix its default at 0.01. The friction function
  // sees only the speed beyond it: 0.05 - 0.01 = 0.04 gives 0.5 + 5·0.04 = 0.7, hence a force of 7
  // along -(0.6, 0.8).
  EXPECT_LE(relativeError((*stribeck)(gd, 10), Vec(VecV({-4.2, -5.6}))), 1e-14);
  EXPECT_LE(relativeError(stribeck->parDer2(gd, 10), Vec(VecV({-0.42, -0.56}))), 1e-14);
  EXPECT_LE(relativeError((*stribeck)(Vec(VecV({0.005})), 10), Vec(VecV({-2.5}))), 1e-14);
}

TEST(LinearElasticFunction, GivenForcesAndDampingSize) {
  auto f = createValidFunction<VecV(VecV, VecV)>(
      law("LinearElasticFunction", "<j:stiffnessMatrix>[2,1;1,3]</j:stiffnessMatrix>"));
  // Without a damping matrix the second argument has no influence: [2,1;1,3]·(1,1) = (3,4),
  // whatever (5,7) holds.
  EXPECT_TRUE(jorvak_test::sameValues((*f)(VecV({1, 1}), VecV({5, 7})), VecV({3, 4})));
  EXPECT_EQ(f->getRetSize(), std::make_pair(2, 1));
  auto g = createValidFunction<VecV(VecV, VecV)>(law(
      "LinearElasticFunction", "<j:stiffnessMatrix>[2,1;1,3]</j:stiffnessMatrix><j:dampingMatrix>[1,0;0,2]</j:dampingMatrix>"));
  // Stiffness gives (2,1) and damping (1,2), which add up to (3,3).
  EXPECT_TRUE(jorvak_test::sameValues((*g)(VecV({1, 0}), VecV({1, 1})), VecV({3, 3})));
  try {
    createValidFunction<VecV(VecV, VecV)>(law("LinearElasticFunction",
                                              "<j:stiffnessMatrix>[2,1;1,3]</j:stiffnessMatrix>"
                                              "<j:dampingMatrix>[1,0,0;0,1,0;0,0,1]</j:dampingMatrix>"));
    ADD_FAILURE() << "no error";
  } catch (const Jorvak::JorvakError &e) {
    EXPECT_EQ(e.getErrorMessage(), "Size of damping matrix does not match!");
  }
}

TEST(ForceLaws, BadInputIsALocatedError) {
  struct Case {
    std::string xml, message, element;
  };
  // A missing child is reported at the law's own element, a bad value at the child that holds it.
  // The last matrix is not symmetric, 2 against 3.
  const std::vector<Case> cases = {
      {law("LinearRegularizedUnilateralConstraint", "<j:stiffnessCoefficient>1</j:stiffnessCoefficient>"),
       "'dampingCoefficient' is missing", "LinearRegularizedUnilateralConstraint"},
      {law("LinearRegularizedBilateralConstraint", ""), "'stiffnessCoefficient' is missing",
       "LinearRegularizedBilateralConstraint"},
      {law("LinearRegularizedCoulombFriction", "<j:marginalVelocity>0.01</j:marginalVelocity>"),
       "'frictionCoefficient' is missing", "LinearRegularizedCoulombFriction"},
      {law("LinearRegularizedCoulombFriction",
           "<j:marginalVelocity>0</j:marginalVelocity><j:frictionCoefficient>0.5</j:frictionCoefficient>"),
       "marginalVelocity must be > 0, not 0", "marginalVelocity"},
      {law("LinearRegularizedStribeckFriction", "<j:marginalVelocity>-1</j:marginalVelocity>"),
       "marginalVelocity must be > 0, not -1", "marginalVelocity"},
      {law("LinearRegularizedStribeckFriction", ""), "'frictionFunction' is missing",
       "LinearRegularizedStribeckFriction"},
      {law("LinearElasticFunction", ""), "'stiffnessMatrix' is missing", "LinearElasticFunction"},
      {law("LinearElasticFunction", "<j:stiffnessMatrix>[1,2;3,4]</j:stiffnessMatrix>"), "", "stiffnessMatrix"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.xml);
    auto check = [&](auto create) {
      EXPECT_EQ(jorvak_test::factoryErrorMismatch([&] { create(); }, c.message, c.element), "");
    };
    // The signature is a template argument and must be known at compile time, so the element name
    // in the text picks the call. A new law with another signature needs its own branch before the
    // final else.
    if (c.xml.find("Constraint") != std::string::npos)
      check([&] { createFunction<double(double, double)>(c.xml); });
    else if (c.xml.find("Elastic") != std::string::npos)
      check([&] { createFunction<VecV(VecV, VecV)>(c.xml); });
    else
      check([&] { createFunction<Vec(Vec, double)>(c.xml); });
  }
}

} // namespace
