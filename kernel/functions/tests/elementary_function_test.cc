// The elementary functions: closed forms and the given figures, every provided derivative
// against central differences, the scalar embedding over the signatures, and bad input.

#include <cmath>
#include <functional>
#include <limits>
#include <gtest/gtest.h>

#include "kernel/core/jorvak_error.h"
#include "kernel/functions/absolute_value_function.h"
#include "kernel/functions/bounded_function.h"
#include "kernel/functions/fourier_function.h"
#include "kernel/functions/modulo_function.h"
#include "kernel/functions/linear_function.h"
#include "kernel/functions/polynom_function.h"
#include "kernel/functions/quadratic_function.h"
#include "kernel/functions/sinusoidal_function.h"
#include "testsupport/function_fixture.h"

using namespace talvix;
using jorvak_test::centralDifference;
using jorvak_test::createFunction;
using jorvak_test::createValidFunction;
using jorvak_test::relativeError;

namespace {

const double pi = M_PI;

// Wraps text in one element of the j prefix, for example child("a0", "2.5") gives
// <j:a0>2.5</j:a0>. The text is inserted as it is, without escaping.
std::string child(const std::string &name, const std::string &text) {
  return "<j:" + name + ">" + text + "</j:" + name + ">";
}

// A function element, its closed form f, f′, f″ (empty where the class provides no such
// derivative) and a point.
struct ClosedForm {
  std::string name;
  std::string xml;
  // ddf is tested as a bool by the derivative test: when it is empty, the test expects
  // parDerDirDer to throw instead of returning a value.
  std::function<double(double)> f, df, ddf;
  double x;
};

// Other tests pick entries by position: 3 is the quadratic, 4 the sinusoidal, 5 the Fourier and 6
// the polynomial function. New entries belong at the end, or those indices have to change too.
std::vector<ClosedForm> closedForms() {
  return {
      {"identity", "<j:IdentityFunction/>", [](double x) { return x; }, [](double) { return 1.0; },
       [](double) { return 0.0; }, -0.7},
      {"constant", "<j:ConstantFunction>" + child("a0", "2.5") + "</j:ConstantFunction>",
       [](double) { return 2.5; }, [](double) { return 0.0; }, [](double) { return 0.0; }, 3},
      {"linear", "<j:LinearFunction>" + child("a0", "1") + child("a1", "-2") + "</j:LinearFunction>",
       [](double x) { return -2 * x + 1; }, [](double) { return -2.0; }, [](double) { return 0.0; }, 0.4},
      {"quadratic",
       "<j:QuadraticFunction>" + child("a0", "1") + child("a1", "0.5") + child("a2", "-3") + "</j:QuadraticFunction>",
       [](double x) { return -3 * x * x + 0.5 * x + 1; }, [](double x) { return -6 * x + 0.5; },
       [](double) { return -6.0; }, 1.3},
      {"sinusoidal",
       "<j:SinusoidalFunction>" + child("amplitude", "2") + child("frequency", "0.5") + child("phase", "0.3") +
           child("offset", "1") + "</j:SinusoidalFunction>",
       [](double x) { return 2 * std::sin(pi * x + 0.3) + 1; }, [](double x) { return 2 * pi * std::cos(pi * x + 0.3); },
       [](double x) { return -2 * pi * pi * std::sin(pi * x + 0.3); }, 1.2},
      {"fourier",
       "<j:FourierFunction>" + child("frequency", "2") + child("a0", "1") + child("a", "[1; 0.5]") +
           child("b", "[0.2; -0.3]") + "</j:FourierFunction>",
       [](double x) {
         // The angular frequency is 2π·2 = 4π and harmonic k runs at k·w. The constant term is
         // half of a0, hence 0.5 for a0 = 1.
         const double w = 4 * pi;
         return 0.5 + std::cos(w * x) + 0.2 * std::sin(w * x) + 0.5 * std::cos(2 * w * x) - 0.3 * std::sin(2 * w * x);
       },
       [](double x) {
         // Each harmonic gains its own factor k·w on differentiation, which is why the second
         // group carries 2w.
         const double w = 4 * pi;
         return w * (-std::sin(w * x) + 0.2 * std::cos(w * x)) + 2 * w * (-0.5 * std::sin(2 * w * x) - 0.3 * std::cos(2 * w * x));
       },
       nullptr, 0.1},
      {"polynom", "<j:PolynomFunction>" + child("coefficients", "[1; 2; 3]") + "</j:PolynomFunction>",
       [](double x) { return 1 + 2 * x + 3 * x * x; }, [](double x) { return 2 + 6 * x; }, [](double) { return 6.0; },
       2},
  };
}

TEST(ElementaryFunctions, ClosedFormsAndDerivativesAgainstCentralDifferences) {
  for (const auto &c : closedForms()) {
    SCOPED_TRACE(c.name);
    auto f = createValidFunction<double(double)>(c.xml);
    auto &fn = *f;
    // A direction other than 1, so that a dirDer or parDerDirDer that forgets the factor d fails.
    const double d = 0.75;
    EXPECT_LE(relativeError(fn(c.x), c.f(c.x)), 1e-13);
    EXPECT_LE(relativeError(fn.parDer(c.x), c.df(c.x)), 1e-13);
    EXPECT_LE(relativeError(fn.dirDer(d, c.x), c.df(c.x) * d), 1e-13);
    for (double h : {1e-6, 1e-8}) {
      // The rounding error of the difference grows as the step shrinks, so 1e-8 is held to the
      // looser bound.
      const double tol = h == 1e-6 ? 1e-7 : 1e-5;
      EXPECT_LE(relativeError(fn.parDer(c.x), centralDifference([&](double s) { return fn(s); }, c.x, h)), tol);
      // The differences are taken of the function's own parDer, so they check that the two
      // derivatives agree with each other; the closed form further down checks them against an
      // independent formula.
      if (c.ddf) {
        EXPECT_LE(relativeError(fn.parDerDirDer(d, c.x),
                                d * centralDifference([&](double s) { return fn.parDer(s); }, c.x, h)),
                  tol);
      }
    }
    if (c.ddf)
      EXPECT_LE(relativeError(fn.parDerDirDer(d, c.x), c.ddf(c.x) * d), 1e-13);
    else
      try {
        fn.parDerDirDer(d, c.x);
        ADD_FAILURE() << "no error";
      } catch (const std::runtime_error &ex) {
        // The message names parDerParDer although parDerDirDer was called, so the text is what a
        // caller sees for a class without second derivatives.
        EXPECT_STREQ(ex.what(), "parDerParDer must be overloaded by derived class.");
      }
    // Expected of all entries, including those that do provide parDerDirDer: the second derivative
    // is available along a direction, not as a full one.
    EXPECT_THROW(fn.parDerParDer(c.x), std::runtime_error);
    EXPECT_FALSE(fn.constParDer());
    EXPECT_EQ(fn.getArgSize(), 1);
    EXPECT_EQ(fn.getRetSize(), std::make_pair(1, 1));
  }
}

TEST(ElementaryFunctions, GivenFigures) {
  // The entry at index 4 is 2·sin(πx + 0.3) + 1. At 1.2 the angle is about 4.0699 and its sine
  // about -0.8006, which gives -0.6012.
  auto s = createValidFunction<double(double)>(closedForms()[4].xml);
  EXPECT_NEAR((*s)(1.2), -0.6012271373, 1e-10);
  EXPECT_NEAR(s->parDer(1.2), -3.7647654806, 1e-10);
  EXPECT_NEAR(s->parDerDirDer(1, 1.2), 15.8034784015, 1e-10);

  auto F = createValidFunction<double(double)>(closedForms()[5].xml);
  EXPECT_NEAR((*F)(0.1), 0.4183842248, 1e-10);
  EXPECT_NEAR(F->parDer(0.1), -12.4611671347, 1e-9);

  // Small whole numbers are exact in double, so EXPECT_EQ is enough: 1 + 2·2 + 3·4 = 17, 2 + 6·2 =
  // 14, then 6·3 = 18 and 14·3 = 42 along d = 3.
  auto p = createValidFunction<double(double)>(closedForms()[6].xml);
  EXPECT_EQ((*p)(2), 17);
  EXPECT_EQ(p->parDer(2), 14);
  EXPECT_EQ(p->parDerDirDer(3, 2), 18);
  EXPECT_EQ(p->dirDer(3, 2), 42);
}

TEST(ElementaryFunctions, ConstructorsTakeTheCoefficientsInTheirOrder) {
  const double x = 1.3;
  // A single argument is the highest coefficient; with more arguments the order is ascending, so
  // (1, -2) means a0 = 1 and a1 = -2.
  EXPECT_EQ(Jorvak::LinearFunction<double(double)>(-2)(x), -2 * x);
  EXPECT_EQ(Jorvak::LinearFunction<double(double)>(1, -2)(x), -2 * x + 1);
  // The expected values are written as nested products, (a2·x + a1)·x + a0, because exact equality
  // depends on the order of the rounding steps. Multiplying out to -3·x·x + 0.5·x could differ in
  // the last bit.
  EXPECT_EQ(Jorvak::QuadraticFunction<double(double)>(-3)(x), (-3 * x) * x);
  EXPECT_EQ(Jorvak::QuadraticFunction<double(double)>(0.5, -3)(x), (-3 * x + 0.5) * x);
  EXPECT_EQ(Jorvak::QuadraticFunction<double(double)>(1, 0.5, -3)(x), (-3 * x + 0.5) * x + 1);
}

TEST(ElementaryFunctions, SinusoidalKeepsTheTrigonometryOfOneAngleOnly) {
  // The arguments are amplitude, frequency, phase and offset, so the angle is 2π·0.5·x + 0.3 = πx
  // + 0.3.
  Jorvak::SinusoidalFunction<double(double)> s(2, 0.5, 0.3, 1);
  EXPECT_EQ(s(1.2), 2 * std::sin(pi * 1.2 + 0.3) + 1);
  // Moves to another angle between two calls at 1.2. A sine or cosine kept from the earlier point
  // would show up here or in the next line.
  EXPECT_EQ(s.parDer(0.4), 2 * pi * std::cos(pi * 0.4 + 0.3));
  EXPECT_EQ(s(1.2), 2 * std::sin(pi * 1.2 + 0.3) + 1);
  // Changes the angle while x stays 1.2, so a kept result may not be recognised by x alone.
  s.setPhase(0.1);
  EXPECT_EQ(s(1.2), 2 * std::sin(pi * 1.2 + 0.1) + 1);
  // NaN compares unequal to itself. The value must come out as NaN, and the derivative that
  // follows must be computed afresh at 1.2.
  EXPECT_TRUE(std::isnan(s(NAN)));
  EXPECT_EQ(s.parDer(1.2), 2 * pi * std::cos(pi * 1.2 + 0.1));
}

TEST(ElementaryFunctions, ScalarEmbeddingOverTheSignatures) {
  const std::string xml = closedForms()[3].xml;  // quadratic
  auto scalar = createValidFunction<double(double)>(xml);
  // At 1.3 the quadratic gives v = -3·1.69 + 0.65 + 1 = -3.42 and dv = -7.8 + 0.5 = -7.3; ddv is
  // the second derivative -6 along 2, thus -12. The other signatures have to reproduce these
  // numbers exactly.
  const double x = 1.3, v = (*scalar)(x), dv = scalar->parDer(x), ddv = scalar->parDerDirDer(2, x);

  auto f3 = createValidFunction<Vec3(double)>(xml);
  // A fixed-size result repeats the scalar in its three entries, whereas a VecV result below has
  // length one.
  EXPECT_TRUE(jorvak_test::sameValues((*f3)(x), Vec3(INIT, v)));
  EXPECT_TRUE(jorvak_test::sameValues(f3->parDer(x), Vec3(INIT, dv)));
  // The reported size stays that of the scalar, (1, 1), even though the value is a Vec3.
  EXPECT_EQ(f3->getRetSize(), std::make_pair(1, 1));

  auto fv = createValidFunction<VecV(double)>(xml);
  EXPECT_TRUE(jorvak_test::sameValues((*fv)(x), VecV(1, INIT, v)));
  EXPECT_TRUE(jorvak_test::sameValues(fv->parDerDirDer(2, x), VecV(1, INIT, ddv)));

  auto fvv = createValidFunction<VecV(VecV)>(xml);
  EXPECT_TRUE(jorvak_test::sameValues((*fvv)(VecV({x, 9, 9})), VecV(1, INIT, v)));  // further elements ignored
  EXPECT_TRUE(jorvak_test::sameValues(fvv->parDer(VecV({x})), MatV(1, 1, INIT, dv)));
  EXPECT_TRUE(jorvak_test::sameValues(fvv->parDerDirDer(VecV({2}), VecV({x})), MatV(1, 1, INIT, ddv)));
  // The direction is a vector of one element, so the result is the scalar derivative times 2,
  // -14.6, in a vector of length one.
  EXPECT_TRUE(jorvak_test::sameValues(fvv->dirDer(VecV({2}), VecV({x})), VecV(1, INIT, 2 * dv)));
  EXPECT_EQ(fvv->getArgSize(), 1);

  auto c = createValidFunction<double(VecV)>("<j:ConstantFunction>" + child("a0", "2") + "</j:ConstantFunction>");
  // The derivative has one column although the argument has three elements; code that multiplies
  // it by a direction of full length must allow for that.
  EXPECT_TRUE(jorvak_test::sameValues(c->parDer(VecV({1, 2, 3})), RowVecV(1, INIT, 0.0)));
  // coefficients over two angles: a0 in every entry, the 3 x 2 derivative zero throughout
  auto c2 = createValidFunction<Vec3(talvix::Vec2)>("<j:ConstantFunction>" + child("a0", "2") + "</j:ConstantFunction>");
  EXPECT_TRUE(jorvak_test::sameValues((*c2)(talvix::Vec2({0.1, 0.2})), Vec3(INIT, 2.0)));
  EXPECT_TRUE(jorvak_test::sameValues(c2->parDer(talvix::Vec2({0.1, 0.2})), talvix::Mat3x2(INIT, 0.0)));
}

TEST(ElementaryFunctions, ValueOnlyFunctions) {
  struct Case {
    std::string xml;
    double x, expected;
  };
  auto modulo = [](const std::string &d) { return "<j:ModuloFunction>" + child("denominator", d) + "</j:ModuloFunction>"; };
  // The bounds in the other order than the schema's: read by name all the same.
  auto bounded = [](const std::string &l, const std::string &u) {
    return "<j:BoundedFunction>" + child("upperBound", u) + child("lowerBound", l) + "</j:BoundedFunction>";
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The modulo result takes the sign of the denominator, as x - d·floor(x/d): -1 over 3 gives -1 +
  // 3 = 2, and 1 over -3 gives 1 - 3 = -2. A NaN bound does not limit: with a NaN lower bound -1e9
  // passes through, and with a NaN upper bound the lower one still raises -5 to 0.
  const std::vector<Case> cases = {
      {modulo("3"), -1, 2},        {modulo("-3"), 1, -2},        {modulo("2"), -7.5, 0.5},
      {modulo("2"), 7.5, 1.5},     {modulo("3"), 6, 0},          {bounded("-1", "2"), 7, 2},
      {bounded("-1", "2"), -5, -1}, {bounded("-1", "2"), 0.5, 0.5}, {bounded("2", "2"), 0, 2},
      {bounded("nan", "2"), -1e9, -1e9}, {bounded("0", "nan"), -5, 0},
      {"<j:SignumFunction/>", -2.5, -1}, {"<j:SignumFunction/>", nan, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.xml + " at " + std::to_string(c.x));
    auto f = createFunction<double(double)>(c.xml);
    EXPECT_EQ((*f)(c.x), c.expected);
    try {
      // These functions give values but no derivative, and the error has to come from the call
      // itself, after a successful creation.
      f->parDer(c.x);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &ex) {
      EXPECT_STREQ(ex.what(), "parDer must be overloaded by derived class.");
    }
    auto fv = createFunction<VecV(VecV)>(c.xml);
    // The vector form works on the first element; the 100 would change the result if it were read.
    EXPECT_TRUE(jorvak_test::sameValues((*fv)(VecV({c.x, 100})), VecV(1, INIT, c.expected)));
  }
  // Equality cannot tell -0.0 from 0.0, so the sign bit is inspected to show that the absolute
  // value of -0.0 is the positive zero.
  EXPECT_TRUE(std::signbit(createValidFunction<double(double)>("<j:AbsoluteValueFunction/>")->operator()(-0.0)) == false);
}

// |x| has the sign of x as its derivative, 0 at the kink (the middle of its one-sided slopes),
// and a zero second derivative, for a scalar and for a vector argument.
TEST(ElementaryFunctions, AbsoluteValueAndItsSlopes) {
  auto f = createFunction<double(double)>("<j:AbsoluteValueFunction/>");
  auto fv = createFunction<VecV(VecV)>("<j:AbsoluteValueFunction/>");
  const struct {
    double x, value, slope;
  } cases[] = {{-2.5, 2.5, -1}, {3, 3, 1}, {0, 0, 0}, {-0.0, 0, 0}, {1e-300, 1e-300, 1}, {-1e-300, 1e-300, -1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ((*f)(c.x), c.value);
    EXPECT_EQ(f->parDer(c.x), c.slope);
    EXPECT_EQ(f->parDerDirDer(1, c.x), 0);
    const MatV d = fv->parDer(VecV({c.x, 100}));
    // ASSERT ends the test here, so the entry below is not read from a matrix with another number
    // of rows.
    ASSERT_EQ(d.rows(), 1);
    EXPECT_EQ(d(0, 0), c.slope);
  }
}

TEST(ElementaryFunctions, ModuloOfSharedStorageAndUnsetDenominator) {
  Jorvak::ModuloFunction<Vec(Vec)> m;
  try {
    // Without a denominator the call has to throw and not return a number; FAIL would leave the
    // test at once.
    m(Vec(1, INIT, 1.0));
    FAIL() << "no error";
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "(ModuloFunction::operator()): the denominator is not set.");
  }
  m.setDenominator(2);
  Vec x(2, INIT, -7.5);
  // Of the two elements the first is used: -7.5 over 2 gives -7.5 + 8 = 0.5, in a result of length
  // one.
  Vec r = m(x);
  EXPECT_EQ(r.size(), 1);
  EXPECT_EQ(r(0), 0.5);
  EXPECT_EQ(x(0), -7.5);  // the result has storage of its own
}

TEST(ElementaryFunctions, FourierAmplitudePhaseConversionIsIdempotent) {
  // In this form a is the amplitude and b the phase of a·cos(wx - b). At x = 0.25 the angle
  // 2π·0.25 equals the phase π/2, so the value is 2. std::to_string keeps six decimals of π/2,
  // hence the tolerance of 1e-6. The blanks around true are accepted.
  auto F = createValidFunction<double(double)>("<j:FourierFunction>" + child("frequency", "1") + child("a", "[2]") +
                                          child("b", "[" + std::to_string(pi / 2) + "]") +
                                          child("amplitudePhaseForm", " true ") + "</j:FourierFunction>");
  EXPECT_NEAR((*F)(0.25), 2, 1e-6);
  // An owner that initialises its function a second time (inverse kinetics) gets the same.
  jorvak_test::initFunction(*F);
  EXPECT_NEAR((*F)(0.25), 2, 1e-6);

  // The same function with the pair given as one row of ab and with all digits, so the tolerance
  // can be 1e-15. The flag is written as 1 here.
  auto exact = createValidFunction<double(double)>("<j:FourierFunction>" + child("frequency", "1") + child("ab", "[2, 1.5707963267948966]") +
                                              child("amplitudePhaseForm", "1") + "</j:FourierFunction>");
  jorvak_test::initFunction(*exact);
  EXPECT_NEAR((*exact)(0.25), 2, 1e-15);
  // ab replaces a and b; b longer than a is fine.
  auto ab = createFunction<double(double)>("<j:FourierFunction>" + child("frequency", "1") + child("a", "[5]") +
                                           child("b", "[5; 7]") + child("ab", "[1, 0; 0, 1]") + "</j:FourierFunction>");
  // The rows of ab are the harmonics, giving a = (1, 0) and b = (0, 1). At x = 0 the sines vanish
  // and the value is 1; with the separate a it would be 5.
  EXPECT_NEAR((*ab)(0), 1, 1e-15);
  auto noHarmonics = createValidFunction<double(double)>("<j:FourierFunction>" + child("frequency", "1") +
                                                    child("a0", "4") + "</j:FourierFunction>");
  // With neither a nor b just the constant term is left, a0/2 = 2, and its derivative is 0.
  EXPECT_EQ((*noHarmonics)(0.3), 2);
  EXPECT_EQ(noHarmonics->parDer(0.3), 0);
}

// Bad input: a DOMEvalException whose location names the element at fault, never a crash.
TEST(ElementaryFunctions, BadInputIsALocatedError) {
  struct Case {
    // message is a part of the expected text, element the local name of the element that the
    // location has to end with. For a missing child that is the parent, for a bad value the child
    // itself.
    std::string xml, message, element;
  };
  const std::vector<Case> cases = {
      {"<j:ConstantFunction/>", "The required element 'a0' is missing in 'ConstantFunction'.", "ConstantFunction"},
      {"<j:LinearFunction>" + child("a0", "1") + "</j:LinearFunction>", "'a1' is missing", "LinearFunction"},
      {"<j:QuadraticFunction/>", "'a2' is missing", "QuadraticFunction"},
      {"<j:SinusoidalFunction>" + child("amplitude", "1") + "</j:SinusoidalFunction>", "'frequency' is missing",
       "SinusoidalFunction"},
      {"<j:SinusoidalFunction>" + child("amplitude", "one") + child("frequency", "1") + "</j:SinusoidalFunction>",
       "one", "amplitude"},
      {"<j:FourierFunction>" + child("a0", "1") + "</j:FourierFunction>", "'frequency' is missing", "FourierFunction"},
      {"<j:FourierFunction>" + child("frequency", "1") + child("a", "[1; 2]") + "</j:FourierFunction>",
       "'b' is missing", "FourierFunction"},
      {"<j:FourierFunction>" + child("frequency", "1") + child("a", "[1; 2]") + child("b", "[1]") + "</j:FourierFunction>",
       "b has 1 elements, fewer than the 2 of a.", "b"},
      {"<j:FourierFunction>" + child("frequency", "1") + child("ab", "[1; 2]") + "</j:FourierFunction>",
       "ab needs exactly two columns (a and b), not 1", "ab"},
      {"<j:PolynomFunction/>", "'coefficients' is missing", "PolynomFunction"},
      {"<j:PolynomFunction>" + child("coefficients", "[1; x]") + "</j:PolynomFunction>", "", "coefficients"},
      {"<j:ModuloFunction/>", "'denominator' is missing", "ModuloFunction"},
      {"<j:ModuloFunction>" + child("denominator", "3x") + "</j:ModuloFunction>", "3x", "denominator"},
      {"<j:BoundedFunction>" + child("lowerBound", "1") + "</j:BoundedFunction>", "'upperBound' is missing",
       "BoundedFunction"},
      // Crossed bounds would give the upper one everywhere.
      {"<j:BoundedFunction>" + child("lowerBound", "3") + child("upperBound", "1") + "</j:BoundedFunction>",
       "lowerBound (3) must not be greater than upperBound (1)", "upperBound"},
      {"<j:FourierFunction>" + child("frequency", "1") + child("amplitudePhaseForm", "yes") + "</j:FourierFunction>",
       "Input is not bool:\nyes", "amplitudePhaseForm"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.xml);
    try {
      createFunction<double(double)>(c.xml);
      ADD_FAILURE() << "no error";
    } catch (const Jorvak::DOMEvalExceptionStack &stack) {
      // Creation tries several signatures and collects one error for each, so the first entry is
      // read only after the size is checked.
      ASSERT_GE(stack.getExceptionVector().size(), 4u);
      const auto &ex = *stack.getExceptionVector()[0].second;  // the double(double) candidate
      EXPECT_NE(ex.getMessage().find(c.message), std::string::npos) << ex.getMessage();
      // Stops the test before element 0 of an empty location stack is read.
      ASSERT_FALSE(ex.getLocationStack().empty());
      const std::string xpath = ex.getLocationStack()[0].getRootXPathExpression();
      // The path writes names with their namespace in braces and a position, so a bad amplitude
      // ends in }amplitude[1]. The closing brace keeps a longer name with the same ending, such as
      // one ending in b for the element b, from matching.
      const std::string last = "}" + c.element + "[1]";  // the element at fault ends the path
      EXPECT_EQ(xpath.rfind(last), xpath.size() - last.size()) << xpath;
    }
  }
}

TEST(ElementaryFunctions, FourierOfShortCoefficientsBuiltInCodeIsRefusedAtInit) {
  // Here b has one element and a has two. The constructor accepts this, and the lengths are
  // compared when the function is initialised, so the error is expected from initFunction.
  Jorvak::FourierFunction<double(double)> F(1, VecV({1, 2}), VecV({1}));
  F.setParent(&jorvak_test::functionOwner());
  EXPECT_THROW(jorvak_test::initFunction(F), Jorvak::JorvakError);
  // A matrix of one column cannot hold a and b. Unlike the lengths above, this is refused by the
  // setter itself.
  EXPECT_THROW(F.setab(MatV(2, 1, INIT, 1.0)), std::runtime_error);
}

} // namespace
