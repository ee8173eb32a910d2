// The shapes of planar and spatial contours: what a new choice shows, the polar contour
// function on the DOM, and the contour functions offered again inside the combinators.
#include "editor/tests/values_fixture.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/functions/combinator_functions.h"
#include "editor/widgets/functions/contour_functions.h"
#include "editor/widgets/functions/symbolic_function.h"
#include "editor/widgets/widget_kinds.h"
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;

namespace {

// Gives the tests one contour element as the parent of their widgets. As a fixture member it
// outlives the widgets, which are locals of the test bodies.
class ContourFunctionsTest : public ValuesTest {
  protected:
    std::string writtenBy(Widget &w) {
      return written([&](DOMElement *p) { w.writeXMLFile(p); });
    }
    //! The number of entries of the vector a fresh symbolic function writes: its result size.
    static int resultSize(SymbolicFunctionWidget &f) {
      // The function is written into a scratch document and the tags are counted in its text.
      // "ele>" ends an opening tag as well as a closing one, whatever the prefix, so a vector of 3
      // entries gives 6 matches and the result is 6 / 2 = 3.
      std::unique_ptr<xercesc::DOMDocument, Plexary::DOMNodeReleaser> doc = scratchDocument();
      DOMElement *p = Plexary::wrapDocument(doc.get())->createElement(JORVAK % "p");
      doc->appendChild(p);
      const std::string xml = serialize(f.writeXMLFile(p));
      int n = 0;
      for (std::size_t k = xml.find("ele>"); k != std::string::npos; k = xml.find("ele>", k + 1))
        ++n;
      return n / 2;
    }
    Element contour;
};

TEST_F(ContourFunctionsTest, NewChoicesShowASymbolicFunctionOfThePoint) {
  PlanarContourFunctionWidgetFactory planar(&contour, nullptr, "eta");
  SpatialContourFunctionWidgetFactory spatial(&contour, nullptr, "zeta");
  // What a factory should offer: the number of its entries, the name and size of the argument of
  // its symbolic function, and the index of the entry for unknown functions.
  struct Case {
      WidgetFactory *factory;
      int size;
      QString arg;
      int argSize;
      int fallback;
  };
  // The fallback is not the last entry in either factory: 6 of the indices 0 to 7, and 3 of 0 to
  // 4.
  const Case cases[] = {{&planar, 8, "eta", 1, 6}, {&spatial, 5, "zeta", 2, 3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arg.toStdString());
    EXPECT_EQ(c.factory->getSize(), c.size);
    EXPECT_EQ(c.factory->getFallbackIndex(), c.fallback);
    EXPECT_EQ(c.factory->getName(c.fallback), "Unknown function");
    // The index one past the last entry gives no widget.
    EXPECT_EQ(c.factory->createWidget(c.size), nullptr);
    for (int i = 0; i < c.size; ++i) {
      std::unique_ptr<Widget> w(c.factory->createWidget(i));
      ASSERT_NE(w, nullptr) << i;
      // The fallback stands for a class the factory does not know, so it is left out of the
      // comparison of type names.
      if (i != c.fallback) {
        EXPECT_EQ(w->getXMLType(), c.factory->getXMLName(i)) << i;
      }
    }
    ChoiceWidget choice(c.factory, QBoxLayout::TopToBottom, 0);
    EXPECT_EQ(choice.getComboBox()->currentText(), "Symbolic function");
    auto *symbolic = dynamic_cast<SymbolicFunctionWidget *>(choice.getWidgetVirtual());
    ASSERT_NE(symbolic, nullptr);
    EXPECT_EQ(symbolic->getName(0)->getText(), c.arg);
    // An argument of size 1 is a scalar, for which the widget reports 0; the spatial case has a
    // vector of 2 and reports 2.
    EXPECT_EQ(symbolic->getArg1Size(), c.argSize == 1 ? 0 : c.argSize);
    // Both contours yield a point in space, so 3 entries are expected whatever the size of the
    // argument.
    EXPECT_EQ(resultSize(*symbolic), 3);

    // A function of a class the factory does not offer is kept.
    const std::string unknown = "<SplineFunction><x:knots>1 2</x:knots></SplineFunction>";
    // Reading must switch the choice from the symbolic function to the fallback, and writing must
    // give back the same element with its content.
    choice.initializeUsingXML(property(unknown));
    EXPECT_EQ(choice.getIndex(), c.fallback);
    EXPECT_EQ(writtenBy(choice), expected(unknown));
  }
}

TEST_F(ContourFunctionsTest, PolarContourFunction) {
  PolarContourFunctionWidget polar(&contour, nullptr);
  const std::string fresh =
    "<PolarContourFunction><radiusFunction><ConstantFunction><a0>0</a0></ConstantFunction></radiusFunction>"
    "</PolarContourFunction>";
  EXPECT_EQ(writtenBy(polar), expected(fresh));
  // Appended whatever the reference node says.
  DOMElement *p = property("<x:first/>");
  // The first child is passed as the reference node. Were it respected, the new element would come
  // before it and not be the last child.
  DOMElement *appended = polar.writeXMLFile(p, p->getFirstChild());
  EXPECT_EQ(appended, p->getLastChild());

  // Without radiusFunction the radius stays the constant function.
  DOMElement *bare = property("", "PolarContourFunction");
  // An element without content is accepted: the call returns that same element, and the output
  // equals that of a fresh widget.
  EXPECT_EQ(polar.initializeUsingXML(bare), bare);
  EXPECT_EQ(writtenBy(polar), expected(fresh));
  const std::string linear = "<PolarContourFunction><radiusFunction><LinearFunction><a0>1</a0><a1>0.5</a1>"
                             "</LinearFunction></radiusFunction></PolarContourFunction>";
  // Cuts off the outer tags, as property() is given that element's name separately:
  // "<PolarContourFunction>" has 22 characters and its closing tag 23, which leaves the
  // radiusFunction element.
  polar.initializeUsingXML(property(linear.substr(22, linear.size() - 22 - 23), "PolarContourFunction"));
  EXPECT_EQ(writtenBy(polar), expected(linear));
  // The nested radius function must have the contour as its parent too, not just the polar widget
  // around it.
  EXPECT_EQ(polar.getFunctionElement()->getEmbedItemParent(), &contour);
}

// A composite contour function offers the contour functions again as outer functions (of
// "phi") and the one-argument functions of the contour's argument inside.
TEST_F(ContourFunctionsTest, CompositeOffersContourFunctionsOutside) {
  PlanarContourFunctionWidgetFactory planar(&contour, nullptr, "eta");
  // Entry 0 of the planar factory is the composite function; the cast below fails the test if the
  // order of the entries changes.
  std::unique_ptr<Widget> w(planar.createWidget(0));
  auto *composite = dynamic_cast<CompositeFunctionWidget *>(w.get());
  ASSERT_NE(composite, nullptr);
  ChoiceWidget *outer = composite->getOuter();
  // The same number of entries as the planar factory has. An ASSERT, because the loop below reads
  // the items by index.
  ASSERT_EQ(outer->getComboBox()->count(), 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(outer->getComboBox()->itemText(i), planar.getName(i));
  auto *outerSymbolic = dynamic_cast<SymbolicFunctionWidget *>(outer->getWidgetVirtual());
  ASSERT_NE(outerSymbolic, nullptr);
  // The outer function takes its own argument name, although the factory was made with "eta".
  EXPECT_EQ(outerSymbolic->getName(0)->getText(), "phi");
  // The inner choice has a list of its own, 21 entries against the 8 outside, so the contour
  // functions are not simply repeated there.
  EXPECT_EQ(composite->getInner()->getFirstWidget<ChoiceWidget>()->getComboBox()->count(), 21);
}

}
