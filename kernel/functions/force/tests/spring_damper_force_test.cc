// Linear and nonlinear spring-damper force laws: values, derivatives for composites, the
// sub-functions' ownership and stages, and bad input.

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include "kernel/core/jorvak_error.h"
#include "kernel/core/object_factory.h"
#include "kernel/functions/force/spring_damper_force.h"
#include "testsupport/function_fixture.h"

using jorvak_test::createFunction;

namespace {

using Law = Jorvak::Function<double(double, double)>;

// The coefficients are passed as text, not as numbers, so that a test can hand over the exact
// spelling the parser has to read.
std::unique_ptr<Law> linear(const std::string &c, const std::string &d) {
  return jorvak_test::createValidFunction<double(double, double)>("<j:LinearSpringDamperForce><j:stiffnessCoefficient>" + c +
                                                "</j:stiffnessCoefficient><j:dampingCoefficient>" + d +
                                                "</j:dampingCoefficient></j:LinearSpringDamperForce>");
}

// The parts of the nonlinear law: x² and 3x, registered by this test in a namespace of its own.
const Plexary::NamespaceURI testNamespace("urn:jorvak-test:force");

// Stages the parts saw, in order: part name and stage.
std::vector<std::pair<std::string, int>> &stagesSeen() {
  // The list lives as long as the program and is shared by every recording part, so a test that
  // compares it has to clear it first.
  static std::vector<std::pair<std::string, int>> seen;
  return seen;
}

// Base of the two parts below. It adds nothing to the values; it only notes which stage reached
// which part.
template<class Sig>
class RecordingFunction : public Jorvak::Function<Sig> {
  public:
    // The base class runs first, so a stage that throws there leaves no entry. The name is read at
    // the time of the call, which means the owning law must have named the part before it passes
    // on the first stage.
    void init(Jorvak::Element::InitStage stage, const Jorvak::InitConfigSet &config) override {
      Jorvak::Function<Sig>::init(stage, config);
      stagesSeen().emplace_back(this->getName(), stage);
    }
};

// The slope 2x changes with x, so a deflection derivative taken at the wrong argument shows up.
// The derivative of the slope in direction d is 2d at any x.
class Square : public RecordingFunction<double(double)> {
  public:
    double operator()(const double &x) override { return x * x; }
    double parDer(const double &x) override { return 2 * x; }
    double parDerDirDer(const double &d, const double &) override { return 2 * d; }
};
// The slope is 3 everywhere, so its second derivative vanishes; together with Square this tells
// the two arguments of the law apart.
class Triple : public RecordingFunction<double(double)> {
  public:
    double operator()(const double &x) override { return 3 * x; }
    double parDer(const double &) override { return 3; }
    double parDerDirDer(const double &, const double &) override { return 0; }
};
// The XML below reaches these classes through the prefix t, whose URI has to be the same text as
// testNamespace.
JORVAK_OBJECTFACTORY_REGISTERCLASS(testNamespace, Square)
JORVAK_OBJECTFACTORY_REGISTERCLASS(testNamespace, Triple)

const std::string nonlinearXML = R"(<j:NonlinearSpringDamperForce xmlns:t="urn:jorvak-test:force">
  <j:forceDeflectionFunction><t:Square/></j:forceDeflectionFunction>
  <j:forceVelocityFunction><t:Triple/></j:forceVelocityFunction>
</j:NonlinearSpringDamperForce>)";

TEST(LinearSpringDamperForce, Values) {
  auto f = linear("100", "2");
  // 100·0.5 + 2·1 = 52. In the next line the damping share, 2·(-25) = -50, cancels the spring's 50
  // exactly.
  EXPECT_EQ((*f)(0.5, 1), 52);
  EXPECT_EQ((*f)(0.5, -25), 0);
  EXPECT_EQ((*f)(0, 0), 0);
  EXPECT_EQ(f->getRetSize(), std::make_pair(1, 1));
  EXPECT_EQ(f->getArg1Size(), 1);
  EXPECT_EQ(f->getArg2Size(), 1);
  // the derivatives a composite takes, and the directional forms built on them
  EXPECT_EQ(f->parDer1(0.5, 1), 100);
  EXPECT_EQ(f->parDer2(0.5, 1), 2);
  // The direction comes first, then the point: 100·0.1 = 10. The law is linear in both arguments,
  // so the second derivatives after it are 0.
  EXPECT_EQ(f->dirDer1(0.1, 0.5, 1), 10);
  EXPECT_EQ(f->parDer1DirDer1(0.1, 0.5, 1), 0);
  EXPECT_EQ(f->parDer1DirDer2(0.1, 0.5, 1), 0);
  EXPECT_EQ(f->parDer2DirDer2(0.1, 0.5, 1), 0);
}

// The law as the outer function of a composite of two inner functions, g = x², ġ = 3x:
// f = 100 x² + 2·3x, and the chain rule needs the law's partial derivatives.
TEST(LinearSpringDamperForce, OuterFunctionOfAComposite) {
  // The order of the inner functions matters: the first supplies the deflection, the second the
  // velocity.
  auto h = jorvak_test::createValidFunction<double(double)>(R"(<j:CompositeFunction>
  <j:innerFunctions>
    <j:QuadraticFunction><j:a2>1</j:a2></j:QuadraticFunction>
    <j:LinearFunction><j:a1>3</j:a1></j:LinearFunction>
  </j:innerFunctions>
  <j:outerFunction>
    <j:LinearSpringDamperForce>
      <j:stiffnessCoefficient>100</j:stiffnessCoefficient>
      <j:dampingCoefficient>2</j:dampingCoefficient>
    </j:LinearSpringDamperForce>
  </j:outerFunction>
</j:CompositeFunction>)");
  const double x = 0.7, d = 0.5;
  // At x = 0.7 this is 49 + 4.2 = 53.2. The slope below is the law's partial 100 times 2x plus its
  // partial 2 times 3, so 146.
  EXPECT_NEAR((*h)(x), 100 * 0.49 + 2 * 2.1, 1e-13);
  EXPECT_NEAR(h->parDer(x), 100 * 2 * x + 2 * 3, 1e-13);
  EXPECT_NEAR(h->parDerDirDer(d, x), 100 * 2 * d, 1e-13);
  // The composite is quadratic in x, so a central difference has no truncation error at either
  // step; what remains is rounding, which grows as the step shrinks.
  for (double step : {1e-6, 1e-8}) {
    const auto f = [&](double y) { return (*h)(y); };
    const auto df = [&](double y) { return h->parDer(y); };
    EXPECT_LT(jorvak_test::relativeError(jorvak_test::centralDifference(f, x, step), h->parDer(x)), 1e-6);
    // The difference quotient of the slope is the plain second derivative; it is multiplied by d
    // to match the directional form.
    EXPECT_LT(jorvak_test::relativeError(jorvak_test::centralDifference(df, x, step) * d, h->parDerDirDer(d, x)),
              1e-6);
  }
}

// The spelled-out infinities and NaN are read as such, and refused: a coefficient that is not
// finite would only make every force one.
TEST(LinearSpringDamperForce, NumberTexts) {
  // The first text goes into the XML, the second is how the error prints the value: lower case and
  // short, whatever the spelling of the input.
  const std::pair<const char *, const char *> texts[] = {
      {"-INFINITY", "-inf"}, {"Infinity", "inf"}, {"inf", "inf"}, {"nan", "nan"}};
  for (const auto &[text, shown] : texts) {
    SCOPED_TRACE(text);
    try {
      linear(text, "0");
      ADD_FAILURE() << "accepted";
    } catch (const Plexary::DOMEvalException &e) {
      EXPECT_NE(std::string(e.what()).find(std::string("stiffnessCoefficient must be finite, not ") + shown),
                std::string::npos)
          << e.what();
    }
  }
  // Only finiteness is asked for: a negative stiffness, a very large and a very small number all
  // pass.
  EXPECT_NO_THROW(linear("-1e300", "1e-300"));
}

TEST(SpringDamperForce, BadInput) {
  struct Case {
    const char *what;
    std::string xml;
    std::string message;  // part of the error
  };
  // Each message is searched for within the whole error text, so it may be a fragment. For "1e"
  // and "2-" a readable number stands at the front, yet the entire text has to be a number. The
  // case without a velocity law binds the prefix t itself, because its XML stands alone.
  const Case cases[] = {
    {"no stiffness", "<j:LinearSpringDamperForce><j:dampingCoefficient>2</j:dampingCoefficient></j:LinearSpringDamperForce>",
     "The required element 'stiffnessCoefficient' is missing in 'LinearSpringDamperForce'."},
    {"no damping", "<j:LinearSpringDamperForce><j:stiffnessCoefficient>2</j:stiffnessCoefficient></j:LinearSpringDamperForce>",
     "The required element 'dampingCoefficient' is missing in 'LinearSpringDamperForce'."},
    {"lone exponent", "<j:LinearSpringDamperForce><j:stiffnessCoefficient>1e</j:stiffnessCoefficient>"
                      "<j:dampingCoefficient>2</j:dampingCoefficient></j:LinearSpringDamperForce>",
     "The text '1e' of element {" + std::string(Plexary::jorvakURI) + "}stiffnessCoefficient is not a double."},
    {"trailing sign", "<j:LinearSpringDamperForce><j:stiffnessCoefficient>1</j:stiffnessCoefficient>"
                      "<j:dampingCoefficient>2-</j:dampingCoefficient></j:LinearSpringDamperForce>",
     "dampingCoefficient is not a double."},
    {"a vector", "<j:LinearSpringDamperForce><j:stiffnessCoefficient>[1;2]</j:stiffnessCoefficient>"
                 "<j:dampingCoefficient>2</j:dampingCoefficient></j:LinearSpringDamperForce>",
     "stiffnessCoefficient is not a double."},
    {"no velocity law", "<j:NonlinearSpringDamperForce xmlns:t=\"urn:jorvak-test:force\"><j:forceDeflectionFunction><t:Square/>"
                        "</j:forceDeflectionFunction></j:NonlinearSpringDamperForce>",
     "The required element 'forceVelocityFunction' is missing in 'NonlinearSpringDamperForce'."},
    {"a name", "<j:LinearSpringDamperForce name=\"k\"><j:stiffnessCoefficient>1</j:stiffnessCoefficient>"
               "<j:dampingCoefficient>2</j:dampingCoefficient></j:LinearSpringDamperForce>",
     "No 'name' attribute allowed for Function's."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    try {
      createFunction<double(double, double)>(c.xml);
      ADD_FAILURE() << "accepted";
    } catch (const Plexary::DOMEvalException &e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // an empty function holder hands the factory no element
  try {
    // Both holders are present here, so the check for a required element passes and the failure
    // comes one step later, from the factory.
    createFunction<double(double, double)>(
      "<j:NonlinearSpringDamperForce><j:forceDeflectionFunction/><j:forceVelocityFunction/>"
      "</j:NonlinearSpringDamperForce>");
    ADD_FAILURE() << "accepted";
  } catch (const Plexary::DOMEvalException &e) {
    EXPECT_NE(std::string(e.what()).find("Internal error: NULL argument specified."), std::string::npos) << e.what();
  }
}

TEST(NonlinearSpringDamperForce, SumOfItsParts) {
  // Entries left by an earlier test that used the parts would otherwise precede the ones compared
  // below.
  stagesSeen().clear();
  // Creating the law also initialises it: the stages are compared before anything is evaluated.
  auto f = createFunction<double(double, double)>(nonlinearXML);
  // every stage reaches both parts, F_d first
  const std::vector<std::pair<std::string, int>> stages{
    {"ForceDeflection", 0}, {"ForceVelocity", 0}, {"ForceDeflection", 1}, {"ForceVelocity", 1},
    {"ForceDeflection", 2}, {"ForceVelocity", 2}, {"ForceDeflection", 3}, {"ForceVelocity", 3}};
  // The whole list is compared, so a stage that is skipped, repeated or passed on in another order
  // fails the test.
  EXPECT_EQ(stagesSeen(), stages);
  // 2² + 3·1 = 7: the deflection goes to Square, the velocity to Triple. Swapped arguments would
  // give 1 + 6, the same sum, so it is the next line, 4 + 0, that tells them apart.
  EXPECT_EQ((*f)(2, 1), 7);
  EXPECT_EQ((*f)(-2, 0), 4);
  EXPECT_EQ(f->parDer1(2, 1), 4);
  EXPECT_EQ(f->parDer2(2, 1), 3);
  // Square's slope changes by 2·0.5 = 1 in that direction. The mixed derivatives are 0 because
  // each part depends on one argument only.
  EXPECT_EQ(f->parDer1DirDer1(0.5, 2, 1), 1);
  EXPECT_EQ(f->parDer2DirDer2(0.5, 2, 1), 0);
  EXPECT_EQ(f->parDer1DirDer2(0.5, 2, 1), 0);
  EXPECT_EQ(f->parDer2DirDer1(0.5, 2, 1), 0);
  // The getters for the parts belong to the concrete law, not to the general function type. The
  // assertion ends the test on a null result, since the lines below dereference the pointer.
  auto *law = dynamic_cast<Jorvak::NonlinearSpringDamperForce *>(f.get());
  ASSERT_NE(law, nullptr);
  // The XML gives the parts no names, so these come from the law, which also makes itself their
  // parent.
  EXPECT_EQ(law->getForceDeflectionFunction()->getName(), "ForceDeflection");
  EXPECT_EQ(law->getForceVelocityFunction()->getName(), "ForceVelocity");
  EXPECT_EQ(law->getForceDeflectionFunction()->getParent(), law);
  EXPECT_EQ(law->getForceVelocityFunction()->getParent(), law);
}

// A law built in code without its parts stops at its first stage instead of evaluating null.
TEST(NonlinearSpringDamperForce, MissingPartsAreRefused) {
  Jorvak::NonlinearSpringDamperForce law;
  law.setName("Law");
  try {
    jorvak_test::initFunction(law);
    ADD_FAILURE();
  } catch (const Jorvak::JorvakError &e) {
    // The complete text is compared, and the name Law is no part of it.
    EXPECT_EQ(e.getErrorMessage(),
              "(NonlinearSpringDamperForce::init): the force-deflection and the force-velocity function are both "
              "required.");
  }
}

}
