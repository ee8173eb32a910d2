// The function widget base and the elementary functions on the DOM: what a fresh widget
// writes, optional parameters, reading back, the Fourier coefficient forms and their sizes,
// and the path anchor every function owns.
#include "editor/tests/values_fixture.h"
#include "editor/core/main_window_interface.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/functions/elementary_functions.h"
#include "editor/widgets/values/matrix_widgets.h"
#include "editor/widgets/values/vector_widgets.h"
#include "editor/widgets/widget_kinds.h"

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;

namespace {

// Adds one helper to the values fixture, so that a test can compare a function widget's XML as a
// plain string.
class FunctionsTest : public ValuesTest {
  protected:
    // Passes the parent element supplied by written() to the widget's writeXMLFile. It writes
    // whatever state the widget holds at that moment, so the tests also call it after reading to
    // check a round trip.
    std::string fresh(FunctionWidget &f) {
      return written([&](DOMElement *p) { f.writeXMLFile(p); });
    }
};

TEST_F(FunctionsTest, FreshWidgetsWriteTheirDefaults) {
  BoundedFunctionWidget bounded;
  EXPECT_EQ(fresh(bounded), expected("<BoundedFunction><lowerBound>0</lowerBound><upperBound>1</upperBound>"
                                     "</BoundedFunction>"));
  LinearFunctionWidget linear;
  EXPECT_EQ(fresh(linear), expected("<LinearFunction><a1>0</a1></LinearFunction>"));
  QuadraticFunctionWidget quadratic;
  EXPECT_EQ(fresh(quadratic), expected("<QuadraticFunction><a2>0</a2></QuadraticFunction>"));
  // The phase and offset are absent here because they are optional; the reading test below shows
  // them written once the input supplies them.
  SinusoidalFunctionWidget sinus;
  EXPECT_EQ(fresh(sinus), expected("<SinusoidalFunction><amplitude>0</amplitude><frequency>0</frequency>"
                                   "</SinusoidalFunction>"));
  FourierFunctionWidget fourier;
  // A new Fourier widget starts in the separate a and b form, with three zeros in each vector; the
  // polynomial's coefficients start with the same vector.
  const std::string three = "<pv:xmlVector><pv:ele>0</pv:ele><pv:ele>0</pv:ele><pv:ele>0</pv:ele></pv:xmlVector>";
  EXPECT_EQ(fresh(fourier), expected("<FourierFunction><frequency>1</frequency><a>" + three + "</a><b>" + three +
                                     "</b></FourierFunction>"));
  PolynomFunctionWidget polynom;
  EXPECT_EQ(fresh(polynom), expected("<PolynomFunction><coefficients>" + three + "</coefficients></PolynomFunction>"));
}

TEST_F(FunctionsTest, ReadingKeepsWhatIsThereAndLeavesTheRestUndefined) {
  LinearFunctionWidget linear;
  DOMElement *e = property("<a1>2*a</a1>", "LinearFunction");
  EXPECT_EQ(linear.initializeUsingXML(e), e);
  // The input has a1 but nothing for property 0, which must therefore stay inactive and be left
  // out when written. The text 2*a comes back as an expression, not as a value.
  EXPECT_FALSE(linear.getProperty(0)->isActive());
  EXPECT_EQ(fresh(linear), expected("<LinearFunction><a1>2*a</a1></LinearFunction>"));

  SinusoidalFunctionWidget sinus;
  const std::string all = "<amplitude>1</amplitude><frequency>2</frequency><phase>3</phase><offset>4</offset>";
  sinus.initializeUsingXML(property(all, "SinusoidalFunction"));
  EXPECT_EQ(fresh(sinus), expected("<SinusoidalFunction>" + all + "</SinusoidalFunction>"));

  // Parameterless functions take any element of their tag and write an empty one before `ref`.
  SignumFunctionWidget signum;
  DOMElement *p = property("<x:a/>");
  EXPECT_EQ(signum.initializeUsingXML(p), p);
  // The existing child x:a serves as `ref`, so the new element lands in front of it and becomes
  // the first child of p.
  DOMElement *written = signum.writeXMLFile(p, p->getFirstChild());
  EXPECT_EQ(p->getFirstChild(), written);
  EXPECT_EQ(written->getFirstChild(), nullptr);
}

TEST_F(FunctionsTest, FourierCoefficientFormsAndSizes) {
  FourierFunctionWidget ab;
  ab.initializeUsingXML(property("<frequency>1</frequency><ab><pv:xmlMatrix><pv:row><pv:ele>1</pv:ele>"
                                 "<pv:ele>2</pv:ele></pv:row></pv:xmlMatrix></ab>",
                                 "FourierFunction"));
  // Index 1 is the single ab matrix, index 0 the separate vectors.
  EXPECT_EQ(ab.getCoefficients()->getIndex(), 1);
  // The width is one more than the first argument: 1 keeps the 2 columns that were read, and 2
  // below grows them to 3.
  ab.resize_(1, 1);
  // This pointer is used again after the second resize_, so resizing has to keep the same matrix
  // widget.
  auto *m = ab.getCoefficients()->getFirstWidget<MatRowsVarWidget>();
  EXPECT_EQ(m->rows(), 1);
  EXPECT_EQ(m->cols(), 2);
  ab.resize_(2, 1);
  EXPECT_EQ(m->cols(), 3);

  FourierFunctionWidget aOnly;
  aOnly.initializeUsingXML(property("<frequency>1</frequency><a><pv:xmlVector><pv:ele>1</pv:ele><pv:ele>2</pv:ele>"
                                    "</pv:xmlVector></a>",
                                    "FourierFunction"));
  // An a without a b still selects the separate form.
  EXPECT_EQ(aOnly.getCoefficients()->getIndex(), 0);
  aOnly.resize_(1, 1);
  auto *container = aOnly.getCoefficients()->getWidgetVirtual();
  // Entry 1 of the container must have 1 + 1 = 2 rows, the same rule as for the matrix width.
  EXPECT_EQ(container->getWidgetVirtual(1)->getFirstWidget<VecWidget>()->rows(), 2);

  // Coefficients given as an expression are not resized.
  FourierFunctionWidget expr;
  expr.initializeUsingXML(property("<ab>[1,2]</ab>", "FourierFunction"));
  EXPECT_NO_THROW(expr.resize_(3, 1));
}

TEST_F(FunctionsTest, EveryFunctionOwnsAnAnchorOutsideTheRegistry) {
  Element owner;
  // Counted after owner is built, so anything owner adds to the registry is already in the
  // baseline.
  const std::size_t before = window.getElementRegistry().size();
  {
    // The inner block ends the widget's life before the last count, so both creating and
    // destroying it must leave the registry size unchanged.
    ConstantFunctionWidget f;
    EXPECT_EQ(f.getFunctionElement()->getParent(), nullptr);
    EXPECT_TRUE(f.getFunctionElement()->getID().empty());
    EXPECT_EQ(window.getElementRegistry().size(), before);
    // A factory with no choices behind it; limited keeps its own XML name, yet createWidget(1)
    // yields null.
    ChoiceWidgetFactory none(nullptr, 0);
    none.element = &owner;
    LimitedFunctionWidgetFactory limited(&none);
    EXPECT_EQ(limited.createWidget(1), nullptr);
    EXPECT_EQ(limited.getXMLName(0), JORVAK % "LimitedFunction");
  }
  EXPECT_EQ(window.getElementRegistry().size(), before);
  EXPECT_EQ(ConstantFunctionWidget().getArg1Size(), 1);
  EXPECT_EQ(UnknownWidget<FunctionWidget>::getXMLTypeStatic(), JORVAK % "UnknownFunction");
  EXPECT_EQ(UnknownWidget<FunctionWidget>::getTypeStatic(), "Unknown Function");
}

}
