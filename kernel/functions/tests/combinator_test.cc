// Vector-valued, piecewise-defined, bidirectional and continued functions: the given
// figures, derivatives against central differences, and the errors of their reading.

#include <cmath>
#include <gtest/gtest.h>

#include "kernel/core/jorvak_error.h"
#include "kernel/functions/bidirectional_function.h"
#include "kernel/functions/continued_function.h"
#include "kernel/functions/identity_function.h"
#include "kernel/functions/piecewise_defined_function.h"
#include "kernel/functions/vector_valued_function.h"
#include "testsupport/function_fixture.h"

using namespace talvix;
using jorvak_test::centralDifference;
using jorvak_test::createFunction;
using jorvak_test::createValidFunction;
using jorvak_test::relativeError;
using jorvak_test::sameValues;

namespace {

const std::string identity = "<j:IdentityFunction/>";
// std::to_string writes six decimals, so 2 becomes 2.000000 and a slope with finer digits would be
// rounded.
std::string linear(double a1) {
  return "<j:LinearFunction><j:a1>" + std::to_string(a1) + "</j:a1></j:LinearFunction>";
}
// Only a2 is given, so this is x² with slope 2x and second derivative 2.
const std::string square = "<j:QuadraticFunction><j:a2>1</j:a2></j:QuadraticFunction>";

TEST(VectorValuedFunction, StacksItsComponents) {
  auto h = createValidFunction<VecV(double)>("<j:VectorValuedFunction><j:components>" + identity + linear(2) + square +
                                        "</j:components></j:VectorValuedFunction>");
  const double d = 0.5;
  // At 3 the components x, 2x and x² give 3, 6 and 9, in the order of the XML children.
  EXPECT_TRUE(sameValues((*h)(3), VecV({3, 6, 9})));
  EXPECT_TRUE(sameValues(h->parDer(3), VecV({1, 2, 6})));
  // Only the square is curved: its second derivative 2 times the direction 0.5 gives 1, the other
  // entries are 0.
  EXPECT_TRUE(sameValues(h->parDerDirDer(d, 3), VecV({0, 0, 2 * d})));
  EXPECT_EQ(h->getRetSize(), std::make_pair(3, 1));
  // The central difference of a polynomial of degree two has no truncation error, so the tolerance
  // only has to cover rounding.
  EXPECT_LE(relativeError(h->parDer(3), centralDifference([&](double s) { return (*h)(s); }, 3, 1e-6)), 1e-8);

  auto h3 = createValidFunction<Vec3(double)>("<j:VectorValuedFunction><j:components>" + identity + linear(2) + square +
                                         identity + "</j:components></j:VectorValuedFunction>");
  // Four components meet a result of three entries: the fourth is left out of the value, while
  // getRetSize still counts it.
  EXPECT_TRUE(sameValues((*h3)(3), Vec3({3, 6, 9})));
  EXPECT_EQ(h3->getRetSize(), std::make_pair(4, 1));
}

TEST(VectorValuedFunction, ComponentsAddedAfterPreInitAreEvaluatedToo) {
  Jorvak::VectorValuedFunction<VecV(double)> h({new Jorvak::IdentityFunction<double(double)>});
  h.setParent(&jorvak_test::functionOwner());
  jorvak_test::initFunction(h);
  // Added after initFunction, so the new component has not been through the stages with the
  // others; value and derivative must still have two entries.
  h.addComponent(new Jorvak::IdentityFunction<double(double)>);
  EXPECT_TRUE(sameValues(h(2), VecV({2, 2})));
  EXPECT_TRUE(sameValues(h.parDer(2), VecV({1, 1})));
}

// x up to the limit 1, then 2x up to the limit 2. The pieces disagree at 1 (1 against 2), which
// lets the tests tell which one was used.
const std::string twoPieces =
    "<j:limitedFunctions>"
    "<j:LimitedFunction><j:function>" + identity + "</j:function><j:limit>1</j:limit></j:LimitedFunction>"
    "<j:LimitedFunction><j:function>" + linear(2) + "</j:function><j:limit>2</j:limit></j:LimitedFunction>"
    "</j:limitedFunctions>";

TEST(PiecewiseDefinedFunction, FollowsThePieceOfTheInterval) {
  auto h = createValidFunction<double(double)>("<j:PiecewiseDefinedFunction>" + twoPieces + "</j:PiecewiseDefinedFunction>");
  // A limit belongs to the piece that ends there: 2x would give 2 here. There is no lower bound,
  // as the call at -3 shows, and the last limit 2 is still in range.
  EXPECT_EQ((*h)(1), 1);
  EXPECT_EQ((*h)(1.5), 3);
  EXPECT_EQ((*h)(-3), -3);
  EXPECT_EQ((*h)(2), 4);
  EXPECT_EQ(h->parDer(1.5), 2);
  try {
    (*h)(2.5);
    FAIL() << "no error";
  } catch (const Jorvak::JorvakError &ex) {
    EXPECT_EQ(ex.getErrorMessage(), "(PiecewiseDefinedFunction::operator()): x out of range! x= 2.5, upper bound= 2");
  }
  // NaN compares false with every limit, so it belongs to no piece and has to be reported rather
  // than given some slope.
  EXPECT_THROW(h->parDer(NAN), Jorvak::JorvakError);

  auto o = createValidFunction<double(double)>("<j:PiecewiseDefinedFunction>" + twoPieces +
                                          "<j:shiftOrdinate>true</j:shiftOrdinate></j:PiecewiseDefinedFunction>");
  EXPECT_EQ(o->parDer(1.5), 2);
  // The second piece is raised by the value the first one reaches at its limit: 2 * 1.5 + 1 = 4.
  // The offset is constant, so the slope stays 2.
  EXPECT_EQ((*o)(1.5), 4);

  // With the abscissa shifted, each piece starts from its own zero and the limits act as lengths:
  // the second piece runs from 1 to 1 + 2 = 3. The text 1 is accepted as true.
  auto a = createValidFunction<double(double)>("<j:PiecewiseDefinedFunction>" + twoPieces +
                                          "<j:shiftAbscissa>1</j:shiftAbscissa></j:PiecewiseDefinedFunction>");
  EXPECT_EQ((*a)(2), 2);  // f1 at 1
  // The end of the shifted range: 2x at 3 - 1 = 2.
  EXPECT_EQ((*a)(3), 4);
  jorvak_test::initFunction(*a);  // a second preInit does not add the limits up again
  EXPECT_EQ((*a)(3), 4);

  auto v = createValidFunction<VecV(VecV)>("<j:PiecewiseDefinedFunction>" + twoPieces + "</j:PiecewiseDefinedFunction>");
  EXPECT_TRUE(sameValues((*v)(VecV({0.5})), VecV({0.5})));
  try {
    (*v)(VecV({2.5}));
    FAIL() << "no error";
  } catch (const Jorvak::JorvakError &ex) {
    // A vector argument appears in brackets in the message, unlike the plain 2.5 of the scalar
    // signature.
    EXPECT_EQ(ex.getErrorMessage(), "(PiecewiseDefinedFunction::operator()): x out of range! x= [2.5], upper bound= 2");
  }
}

TEST(PiecewiseDefinedFunction, OrdinateOffsetsNeedNoEvaluationOfTheFirstPiece) {
  // The first piece is itself defined up to 0.5 only: evaluating it at 1 would fail.
  const std::string inner = "<j:PiecewiseDefinedFunction><j:limitedFunctions><j:LimitedFunction><j:function>" +
                            identity + "</j:function><j:limit>0.5</j:limit></j:LimitedFunction>"
                            "</j:limitedFunctions></j:PiecewiseDefinedFunction>";
  // Both shifts are on: the outer pieces cover lengths 0.5 and 1, so the second one runs from 0.5
  // to 1.5. The inner function may be evaluated up to its own limit 0.5, which is also where the
  // offset of the second piece is taken.
  auto h = createValidFunction<VecV(double)>(
      "<j:PiecewiseDefinedFunction><j:limitedFunctions>"
      "<j:LimitedFunction><j:function>" + inner + "</j:function><j:limit>0.5</j:limit></j:LimitedFunction>"
      "<j:LimitedFunction><j:function>" + identity + "</j:function><j:limit>1</j:limit></j:LimitedFunction>"
      "</j:limitedFunctions><j:shiftAbscissa>true</j:shiftAbscissa><j:shiftOrdinate>true</j:shiftOrdinate>"
      "</j:PiecewiseDefinedFunction>");
  EXPECT_TRUE(sameValues((*h)(0.25), VecV({0.25})));
  EXPECT_TRUE(sameValues((*h)(0.75), VecV({0.75})));  // 0.25 + the 0.5 reached by the first piece
}

TEST(BidirectionalFunction, NegativeArgumentsFollowTheMirroredFunction) {
  const std::string xml = "<j:BidirectionalFunction><j:negativeDirectionalFunction>" + square +
                          "</j:negativeDirectionalFunction><j:positiveDirectionalFunction>" + linear(3) +
                          "</j:positiveDirectionalFunction></j:BidirectionalFunction>";
  auto h = createValidFunction<double(double)>(xml);
  EXPECT_EQ((*h)(-1), 1);
  // By the chain rule the mirrored argument flips the sign: minus the slope of x² at 1 is -2.
  EXPECT_EQ(h->parDer(-1), -2);
  EXPECT_EQ((*h)(2), 6);
  // Zero belongs to the positive side: 3x has slope 3, the square would give 0.
  EXPECT_EQ(h->parDer(0), 3);
  // Negative zero compares equal to zero, so it must take the same side; a choice by the sign bit
  // would give 0.
  EXPECT_EQ(h->parDer(-0.0), 3);
  for (double x : {-1.3, 0.8})
    for (double step : {1e-6, 1e-8}) {
      // The smaller step loses more digits to cancellation in the difference, hence the wider
      // tolerance.
      const double tol = step == 1e-6 ? 1e-7 : 1e-5;
      EXPECT_LE(relativeError(h->parDer(x), centralDifference([&](double s) { return (*h)(s); }, x, step)), tol) << x;
      // At 0.8 the function is linear and both second derivatives are 0; the added 1e-300 avoids
      // dividing zero by zero, and the tolerance of 1 applies there because a relative error of
      // values near zero says little.
      EXPECT_LE(relativeError(h->parDerDirDer(0.7, x) + 1e-300,
                              0.7 * centralDifference([&](double s) { return h->parDer(s); }, x, step) + 1e-300),
                x < 0 ? tol : 1)
          << x;
    }
  // Mirroring flips the sign twice in the second derivative, so it stays positive: 2 * 0.7 = 1.4.
  EXPECT_EQ(h->parDerDirDer(0.7, -1.3), 2 * 0.7);

  auto v = createValidFunction<VecV(VecV)>(xml);
  // Only the first entry of the vector argument counts; the 7 has no influence. The derivatives
  // come back as 1 by 1 matrices.
  EXPECT_TRUE(sameValues((*v)(VecV({-1, 7})), VecV({1})));
  EXPECT_TRUE(sameValues(v->parDer(VecV({-1, 7})), MatV(1, 1, INIT, -2.0)));
  EXPECT_TRUE(sameValues(v->parDerDirDer(VecV({0.5}), VecV({-1, 7})), MatV(1, 1, INIT, 1.0)));
}

// Records the configuration of its stages.
class RecordingRule : public Jorvak::IdentityFunction<double(double)> {
 public:
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override {
    IdentityFunction::init(stage, config);
    // Overwritten at each call, so the test sees the configuration of the last stage that was run.
    // Both flags must be present for sawNoDer to be true.
    sawNoDer = config.count(Jorvak::noDer) && config.count(Jorvak::noDerDer);
    size = config.size();
  }
  bool sawNoDer{false};
  size_t size{0};
};

TEST(ContinuedFunction, EvaluatesTheFunctionAtTheMappedArgument) {
  auto h = createValidFunction<double(double)>(
      "<j:ContinuedFunction><j:function>" + square + "</j:function><j:continuationRule>"
      "<j:LinearFunction><j:a0>-2</j:a0><j:a1>1</j:a1></j:LinearFunction></j:continuationRule></j:ContinuedFunction>");
  // The rule maps 3 to 3 - 2 = 1, where the square is 1 and its slope 2; the directional second
  // derivative is 2 * 0.5 = 1.
  EXPECT_EQ((*h)(3), 1);
  EXPECT_EQ(h->parDer(3), 2);
  EXPECT_EQ(h->parDerDirDer(0.5, 3), 1);

  Jorvak::ContinuedFunction<double(double)> c;
  // The raw pointer is kept so that the record can be read after the rule has been handed to c.
  auto *rule = new RecordingRule;
  c.setFunction(new Jorvak::IdentityFunction<double(double)>);
  c.setContinuationRule(rule);
  // Setting the rule also names it, before any init has run.
  EXPECT_EQ(rule->getName(), "ContinuationRule");
  c.setParent(&jorvak_test::functionOwner());
  jorvak_test::initFunction(c);
  EXPECT_TRUE(rule->sawNoDer);
  // Together with sawNoDer this proves that the set holds exactly the two flags and nothing else.
  EXPECT_EQ(rule->size, 2u);
}

// Bad input of the combinators: an error naming the element, never a crash.
TEST(Combinators, MissingChildrenAreLocatedErrors) {
  // message is a part of the expected error text, not the whole of it.
  struct Case {
    std::string xml, message;
  };
  const std::vector<Case> cases = {
      {"<j:VectorValuedFunction/>", "The required element 'components' is missing in 'VectorValuedFunction'."},
      {"<j:PiecewiseDefinedFunction/>",
       "The required element 'limitedFunctions' is missing in 'PiecewiseDefinedFunction'."},
      {"<j:PiecewiseDefinedFunction><j:limitedFunctions><j:LimitedFunction><j:function>" + identity +
           "</j:function></j:LimitedFunction></j:limitedFunctions></j:PiecewiseDefinedFunction>",
       "The required element 'limit' is missing in 'LimitedFunction'."},
      {"<j:PiecewiseDefinedFunction><j:limitedFunctions><j:LimitedFunction><j:limit>x</j:limit>"
       "</j:LimitedFunction></j:limitedFunctions></j:PiecewiseDefinedFunction>",
       "x"},
      {"<j:PiecewiseDefinedFunction><j:limitedFunctions><j:LimitedFunction><j:limit>1</j:limit>"
       "</j:LimitedFunction></j:limitedFunctions></j:PiecewiseDefinedFunction>",
       "The required element 'function' is missing in 'LimitedFunction'."},
      {"<j:BidirectionalFunction><j:positiveDirectionalFunction>" + identity +
           "</j:positiveDirectionalFunction></j:BidirectionalFunction>",
       "The required element 'negativeDirectionalFunction' is missing in 'BidirectionalFunction'."},
      {"<j:ContinuedFunction><j:function>" + identity + "</j:function></j:ContinuedFunction>",
       "The required element 'continuationRule' is missing in 'ContinuedFunction'."},
      {"<j:ContinuedFunction><j:function/><j:continuationRule>" + identity +
           "</j:continuationRule></j:ContinuedFunction>",
       "Internal error: NULL argument specified."},
  };
  for (const auto &c : cases) {
    // Adds the XML of the current case to a failure message, since the cases share the same
    // assertions.
    SCOPED_TRACE(c.xml);
    // Only DOMEvalException is accepted; an exception of another type leaves the loop and fails
    // the test.
    try {
      // Reading alone has to raise the error, as no init or evaluation follows. ADD_FAILURE does
      // not return, so the remaining cases still run.
      createFunction<VecV(double)>(c.xml);
      ADD_FAILURE() << "no error";
    } catch (const Plexary::DOMEvalException &ex) {
      EXPECT_NE(std::string(ex.what()).find(c.message), std::string::npos) << ex.what();
    }
  }
}

} // namespace
