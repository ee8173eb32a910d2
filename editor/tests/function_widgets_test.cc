// The function widgets beyond the elementary ones, through the factories that offer them:
// every factory's alternatives, what fresh widgets write (and that the kernel's schemas take
// it), nesting with its reference scope, the symbolic function's arguments, the force laws,
// tables and kinematics, and input the widgets do not model kept as read.
#include "editor/tests/values_fixture.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/kinds.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/functions/bidirectional_function.h"
#include "editor/widgets/functions/combinator_functions.h"
#include "editor/widgets/functions/force_law_functions.h"
#include "editor/widgets/functions/function_factories.h"
#include "editor/widgets/functions/gravity_signal_functions.h"
#include "editor/widgets/functions/kinematic_functions.h"
#include "editor/widgets/functions/symbolic_function.h"
#include "editor/widgets/functions/table_functions.h"
#include "editor/widgets/list_widget.h"
#include "editor/widgets/reference_widgets.h"
#include "editor/widgets/values/matrix_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/values/vector_widgets.h"
#include "editor/widgets/widget_kinds.h"
#include "testsupport/child_process.h"
#include <algorithm>
#include <cmath>
#include <sstream>
#include <functional>
#include <memory>
#include <QLineEdit>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;
using V = FunctionWidget::VarType;

namespace {

class FunctionWidgetsTest : public ValuesTest {
  protected:
    // Writes the widget in its present state. Despite the name it also serves after properties
    // have been activated or values read.
    std::string fresh(Widget &w) {
      return written([&](DOMElement *p) { w.writeXMLFile(p); });
    }
    //! Reads <p>content</p> through a mode-0 choice over `f`, writes it back.
    std::string roundTrip(WidgetFactory &f, const std::string &content, int *index = nullptr) {
      // The choice does not take over the factory, which the callers keep on their stack. The
      // result of reading is not checked here: content that no alternative knows goes to the
      // fallback, and the index and the text written tell what happened.
      ChoiceWidget choice(&f, QBoxLayout::TopToBottom, 0);
      choice.initializeUsingXML(property(content));
      if (index)
        *index = choice.getIndex();
      return written([&](DOMElement *p) { choice.writeXMLFile(p); });
    }
};

struct FactoryCase {
    const char *name;
    // Gives a new factory that the loop takes into a unique_ptr. The cases capture the owner and
    // the namespace by reference, so both have to outlive the table.
    std::function<WidgetFactory *()> make;
    // The fallback is the alternative for an element whose tag matches no other. Where it equals
    // the default, the factory has no alternative for unknown functions; this holds for the
    // translation, rotation and constraint wrappers.
    int size, defaultIndex, fallbackIndex;
    const char *defaultName;
};

TEST_F(FunctionWidgetsTest, FactoriesOfferTheirAlternatives) {
  Element owner;
  const Plexary::NamespaceURI ns(Plexary::jorvakURI);
  // The numbers fix the order of the alternatives. Other tests here ask for alternatives by
  // number, such as 3 for the composite or 14 for the signal function, so a new one put in the
  // middle shifts them as well. For the one-argument factory the last constructor argument, 4,
  // comes back as the default index.
  const FactoryCase cases[] = {
    {"1 arg", [&] { return new Function1ArgWidgetFactory(&owner, "t", 1, V::scalar, 1, V::scalar, nullptr, 4); }, 21,
     4, 19, "Constant function"},
    {"2 args", [&] { return new Function2ArgWidgetFactory(&owner); }, 4, 0, 3, "Symbolic function"},
    {"state translation", [&] { return new StateDependentTranslationWidgetFactory(&owner); }, 14, 5, 13,
     "Translation along x axis"},
    {"time translation", [&] { return new TimeDependentTranslationWidgetFactory(&owner); }, 7, 0, 5,
     "Composite function"},
    {"state rotation", [&] { return new StateDependentRotationWidgetFactory(&owner); }, 12, 1, 11,
     "Rotation about x axis"},
    {"time rotation", [&] { return new TimeDependentRotationWidgetFactory(&owner); }, 3, 0, 2, "Composite function"},
    {"translation", [&] { return new TranslationWidgetFactory(&owner, ns); }, 3, 1, 1, "State dependent translation"},
    {"rotation", [&] { return new RotationWidgetFactory(&owner, ns); }, 3, 0, 0, "State dependent rotation"},
    {"spring damper", [&] { return new SpringDamperWidgetFactory(&owner); }, 5, 1, 4, "Linear spring damper force"},
    {"constraint", [&] { return new ConstraintWidgetFactory(&owner); }, 3, 1, 1, "State dependent constraint function"},
    {"gravity", [&] { return new GravityFunctionWidgetFactory; }, 4, 1, 3, "Gravity function"},
  };
  for (const FactoryCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<WidgetFactory> f(c.make());
    EXPECT_EQ(f->getSize(), c.size);
    EXPECT_EQ(f->getDefaultIndex(), c.defaultIndex);
    EXPECT_EQ(f->getFallbackIndex(), c.fallbackIndex);
    EXPECT_EQ(f->getName(c.defaultIndex), c.defaultName);
    // An index outside the range gives no widget on either side. QComboBox reports -1 when nothing
    // is selected, so that value can really occur.
    EXPECT_EQ(f->createWidget(-1), nullptr);
    EXPECT_EQ(f->createWidget(c.size), nullptr);
    if (c.fallbackIndex != c.defaultIndex) {
      EXPECT_EQ(f->getXMLName(c.fallbackIndex), JORVAK % "UnknownFunction");
    }
    ChoiceWidget choice(f.get(), QBoxLayout::TopToBottom, 0);
    EXPECT_EQ(choice.getIndex(), c.defaultIndex);
    // Every alternative can be made.
    for (int i = 0; i < c.size; ++i) {
      // The widget belongs to the caller. Making each one without reading anything shows that its
      // constructor copes without a document.
      std::unique_ptr<Widget> w(f->createWidget(i));
      EXPECT_NE(w, nullptr) << i;
    }
  }
}

TEST_F(FunctionWidgetsTest, TagsChooseTheAlternativeAndUnknownElementsStayAsRead) {
  Element owner;
  Function1ArgWidgetFactory oneArg(&owner, "t", 1, V::scalar, 1, V::scalar, nullptr, 4);
  TimeDependentTranslationWidgetFactory time(&owner);
  SpringDamperWidgetFactory springDamper(&owner);
  GravityFunctionWidgetFactory gravity;
  const std::string control = std::string(" xmlns:c='") + Plexary::jorvakControlURI + "'";
  const std::string physics = std::string(" xmlns:ph='") + Plexary::jorvakPhysicsURI + "'";
  // The namespace decides as well as the name. SignalFunction from the control namespace is
  // alternative 14, while the same name in the default namespace falls to 19; GravityFunction
  // needs the physics namespace in the same way. LinearTranslation is no alternative for a
  // function of time, so there it falls to 5.
  struct Case {
      WidgetFactory *factory;
      std::string content;
      int index;
  } cases[] = {
    {&oneArg, "<c:SignalFunction" + control + "><c:returnSignal ref='../Link[S]'/></c:SignalFunction>", 14},
    {&oneArg, "<SignalFunction><returnSignal ref='../Link[S]'/></SignalFunction>", 19},
    {&time, "<LinearTranslation><translationVectors>[1;0;0]</translationVectors></LinearTranslation>", 5},
    {&springDamper, "<x:Spring><x:c>1</x:c></x:Spring>", 4},
    {&gravity, "<GravityFunction><standardGravity>9</standardGravity></GravityFunction>", 3},
    {&gravity, "<ph:GravityFunction" + physics + "><ph:meanRadius unit='km'>6371</ph:meanRadius></ph:GravityFunction>", 1},
    {&oneArg, "<TabularFunction><xy><pv:xmlMatrix><pv:row><pv:ele>0</pv:ele><pv:ele>1</pv:ele></pv:row>"
              "</pv:xmlMatrix></xy></TabularFunction>", 18},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.content);
    // No case expects -1, so an index that was not set cannot pass.
    int index = -1;
    // Holds for the fallbacks too: an element that is not understood has to come back with its
    // content unchanged, or opening and saving a model would lose data.
    EXPECT_EQ(roundTrip(*c.factory, c.content, &index), expected(c.content));
    EXPECT_EQ(index, c.index);
  }
}

// The wrapping choices of bodies and constraints: the wrapper element names the alternative,
// the function inside chooses its own, and both are written back as read.
TEST_F(FunctionWidgetsTest, WrappersChooseByTheirElement) {
  Element owner;
  const Plexary::NamespaceURI kernel(Plexary::jorvakURI);
  TranslationWidgetFactory translations(&owner, kernel);
  RotationWidgetFactory rotations(&owner, kernel);
  ConstraintWidgetFactory constraints(&owner);
  const std::string vector = "<pv:xmlVector><pv:ele>q(1)</pv:ele><pv:ele>t</pv:ele><pv:ele>0</pv:ele></pv:xmlVector>";
  // The first number is the wrapper's place in its own factory, the second that of the function in
  // the factory the wrapper uses. A translation along x inside the state dependent wrapper gives 1
  // and 5.
  struct Case {
      WidgetFactory *factory;
      std::string content;
      int index, inner;
  } cases[] = {
    {&translations, "<stateDependentTranslation><TranslationAlongXAxis/></stateDependentTranslation>", 1, 5},
    {&translations, "<timeDependentTranslation><LinearTranslation/></timeDependentTranslation>", 2, 5},
    {&translations, "<generalTranslation><SymbolicFunction><definition arg1='q' arg1Dim='2' arg2='t'>" + vector +
                      "</definition></SymbolicFunction></generalTranslation>", 0, 0},
    {&rotations, "<timeDependentRotation><SymbolicFunction><definition arg1='t'>" + vector +
                   "</definition></SymbolicFunction></timeDependentRotation>", 1, 1},
    {&rotations, "<stateDependentRotation><RotationAboutAxesZXZ/></stateDependentRotation>", 0, 8},
    {&constraints, "<generalConstraintFunction><SymbolicFunction><definition arg1='q' arg1Dim='3' arg2='t'>" + vector +
                     "</definition></SymbolicFunction></generalConstraintFunction>", 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.content);
    ChoiceWidget choice(c.factory, QBoxLayout::TopToBottom, 3);
    // The returned element must not be null, or the checks below would only look at the default
    // alternative.
    ASSERT_NE(choice.initializeUsingXML(property(c.content)), nullptr);
    EXPECT_EQ(choice.getIndex(), c.index);
    // The nearest choice inside the outer one is the one that holds the function.
    EXPECT_EQ(choice.getFirstWidget<ChoiceWidget>()->getIndex(), c.inner);
    EXPECT_EQ(written([&](DOMElement *p) { choice.writeXMLFile(p); }), expected(c.content));
  }
  EXPECT_EQ(constraints.createWidget(3), nullptr);
}

// Fresh output of every alternative but the fallbacks, validated by the kernel's schemas.
TEST_F(FunctionWidgetsTest, FreshOutputIsValid) {
  Element owner;
  std::vector<std::unique_ptr<WidgetFactory>> factories;
  factories.emplace_back(new Function1ArgWidgetFactory(&owner, "t", 1, V::scalar, 1, V::scalar, nullptr, 4));
  // The same factory is tried with scalar, fixed and variable sizes, since the form of the
  // arguments and of the result decides what a symbolic function writes for its definition.
  factories.emplace_back(new Function1ArgWidgetFactory(&owner, "q", 2, V::variableVector, 3, V::fixedVector, nullptr, 17));
  factories.emplace_back(new Function1ArgWidgetFactory(&owner, "q", 2, V::variableVector, 2, V::variableVector, nullptr, 17));
  factories.emplace_back(new Function2ArgWidgetFactory(&owner, {"q", "t"}, {2, 1}, {V::variableVector, V::scalar}, 3,
                                                       V::fixedVector));
  factories.emplace_back(new Function2ArgWidgetFactory(&owner));
  factories.emplace_back(new StateDependentTranslationWidgetFactory(&owner));
  factories.emplace_back(new TimeDependentTranslationWidgetFactory(&owner));
  factories.emplace_back(new StateDependentRotationWidgetFactory(&owner));
  factories.emplace_back(new TimeDependentRotationWidgetFactory(&owner));
  factories.emplace_back(new SpringDamperWidgetFactory(&owner, false));
  factories.emplace_back(new SpringDamperWidgetFactory(&owner, true));
  factories.emplace_back(new GravityFunctionWidgetFactory);
  // All output is gathered under one root, so that the validator has to run only once and reports
  // all errors together.
  DOMElement *p = root("<p xmlns='urn:t'/>");
  {
    for (auto &f : factories)
      for (int i = 0; i < f->getSize(); ++i)
        if (i != f->getFallbackIndex()) {
          // The fallback is left out: it gives back what it has read, and here it has read
          // nothing.
          std::unique_ptr<Widget> w(f->createWidget(i));
          w->writeXMLFile(p);
        }
    // Defined optional properties too.
    for (Widget *w : std::initializer_list<Widget *>{new GravityFunctionWidget, new LinearRegularizedCoulombFrictionWidget,
                                                     new LinearElasticFunctionWidget(true), new LinearTranslationWidget}) {
      // The four widgets listed have to be property functions with at least two properties, as the
      // cast and the loop do not check it.
      auto *pf = static_cast<PropertyFunctionWidget *>(w);
      for (int i = 0; i < 2; ++i)
        pf->getProperty(i)->setActive(true);
      w->writeXMLFile(p);
      delete w;
    }
    // The wrapped forms, where a body or a constraint holds them: every translation and
    // rotation wrapper, every constraint function wrapper.
    const Plexary::NamespaceURI kernel(Plexary::jorvakURI);
    TranslationWidgetFactory translations(&owner, kernel);
    RotationWidgetFactory rotations(&owner, kernel);
    ConstraintWidgetFactory constraints(&owner);
    // The rotation is taken at i modulo the number of rotations, so both kinds are covered by one
    // loop. With three of each, body 0 has translation 0 and rotation 0, and so on up to 2. Fewer
    // translations than rotations would leave rotations untested.
    for (int i = 0; i < translations.getSize(); ++i) {
      // A wrapper is valid only inside the element that declares it. So a whole body is built,
      // with the mass and the inertia it needs besides the two choices.
      DOMElement *body = root("<RigidBody" + xmlns() + " name='B'><mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0,1]"
                              "</inertiaTensor></RigidBody>");
      ChoiceWidget translation(&translations, QBoxLayout::TopToBottom, 3);
      // Changing the combo box makes the widget of that alternative, just as a selection by the
      // user does.
      translation.getComboBox()->setCurrentIndex(i);
      translation.writeXMLFile(body);
      ChoiceWidget rotation(&rotations, QBoxLayout::TopToBottom, 3);
      rotation.getComboBox()->setCurrentIndex(i % rotations.getSize());
      rotation.writeXMLFile(body);
      // The body was made in a document of its own, and DOM refuses to append a node of another
      // document, so a deep copy is imported first.
      p->appendChild(p->getOwnerDocument()->importNode(body, true));
    }
    for (int i = 0; i < constraints.getSize(); ++i) {
      DOMElement *constraint = root("<GeneralizedVelocityConstraint" + xmlns() + " name='C'><dependentRigidBody "
                                    "ref='../Object[B]'/></GeneralizedVelocityConstraint>");
      ChoiceWidget function(&constraints, QBoxLayout::TopToBottom, 3);
      function.getComboBox()->setCurrentIndex(i);
      function.writeXMLFile(constraint);
      p->appendChild(p->getOwnerDocument()->importNode(constraint, true));
    }
  }
  jorvak_test::TestDirectory tmp("jorvakgui-fn-schema-", jorvak_test::TestDirectory::Home::keep);
  const std::string schemas = JORVAKGUI_SCHEMA_DIR;
  // Schemas lie in a directory named after their namespace, with each character that is no letter
  // or digit turned into an underscore: urn:t would become urn_t. The cast is needed because
  // isalnum is undefined for negative char values.
  auto location = [&](const char *uri, const char *file) {
    std::string dir = uri;
    for (char &c : dir)
      if (!isalnum(static_cast<unsigned char>(c)))
        c = '_';
    return "<xs:import namespace='" + std::string(uri) + "' schemaLocation='" + schemas + "/" + dir + "/" + file + "'/>";
  };
  // The root takes an unlimited number of elements from other namespaces. Strict processing
  // demands a global declaration for each and validates it fully, so an element with a misspelt
  // name is an error and is not passed over.
  jorvak_test::writeFile(tmp / "test.xsd",
                         "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t' "
                         "elementFormDefault='qualified'>" +
                           location(Plexary::jorvakURI, "jorvak.xsd") +
                           location(Plexary::jorvakPhysicsURI, "physics.xsd") +
                           location(Plexary::jorvakControlURI, "control.xsd") +
                           "<xs:element name='p'><xs:complexType><xs:sequence><xs:any namespace='##other' "
                           "processContents='strict' maxOccurs='unbounded'/></xs:sequence></xs:complexType>"
                           "</xs:element></xs:schema>");
  const std::string doc = serialize(p);
  jorvak_test::writeFile(tmp / "out.xml", doc);
  // The network is switched off, so what the schemas import in turn has to be found through the
  // local catalog.
  auto lint = jorvak_test::run("xmllint", {"--noout", "--nonet", "--schema", tmp / "test.xsd", tmp / "out.xml"},
                               {{"XML_CATALOG_FILES", schemas + "/catalog.xml"}});
  EXPECT_EQ(lint.status, 0) << lint.output << "\n" << doc;
}


TEST_F(FunctionWidgetsTest, NestedFunctionsRoundTripAndScopeTheirReferences) {
  Element owner;
  Function1ArgWidgetFactory f(&owner, "t", 1, V::scalar, 1, V::scalar, nullptr, 4);
  // Five composites deep, the innermost a sine; both inner forms and orders of the children.
  std::string level = "<SinusoidalFunction><amplitude>2</amplitude><frequency>a</frequency></SinusoidalFunction>";
  // Even steps put the outer function first and odd ones the inner, so the five levels alternate
  // between the two orders. The number in a1 tells the levels 0, 2 and 4 apart.
  for (int i = 0; i < 5; ++i)
    level = i % 2 ? "<CompositeFunction><innerFunction>" + level +
                      "</innerFunction><outerFunction><IdentityFunction/></outerFunction></CompositeFunction>"
                  : "<CompositeFunction><outerFunction><LinearFunction><a1>" + std::to_string(i) +
                      "</a1></LinearFunction></outerFunction><innerFunction>" + level + "</innerFunction></CompositeFunction>";
  ChoiceWidget choice(&f, QBoxLayout::TopToBottom, 0);
  choice.initializeUsingXML(property(level));
  DOMElement *out = property("");
  choice.writeXMLFile(out);
  ChoiceWidget again(&f, QBoxLayout::TopToBottom, 0);
  again.initializeUsingXML(out);
  // The choice is written a second time here, after its first output has been read by the other
  // widget. Writing must therefore leave the widget as it was.
  const std::string once = written([&](DOMElement *p) { choice.writeXMLFile(p); });
  EXPECT_EQ(written([&](DOMElement *p) { again.writeXMLFile(p); }), once);
  // Nothing lost, and each composite keeps the order its children were read in.
  const std::string read = expected(level);
  // Comparing the number of tags first tells a loss from a mere change of order when the full
  // comparison below fails.
  EXPECT_EQ(std::count(once.begin(), once.end(), '>'), std::count(read.begin(), read.end(), '>'));
  EXPECT_EQ(once, read);

  // Two inner functions select the two-argument outer functions.
  int index = -1;
  const std::string two = "<CompositeFunction><outerFunction><SymbolicFunction><definition arg1='x' arg1Dim='1' "
                          "arg2='y' arg2Dim='1'>x+y</definition></SymbolicFunction></outerFunction><innerFunctions>"
                          "<IdentityFunction/><ConstantFunction><a0>1</a0></ConstantFunction></innerFunctions>"
                          "</CompositeFunction>";
  // Index 3 is the composite itself. That its outer function has become a two-argument one shows
  // in the text, where arg2 and its dimension have to survive.
  EXPECT_EQ(roundTrip(f, two, &index), expected(two));
  EXPECT_EQ(index, 3);

  // A signal two functions below its owner: paths from it climb two more levels.
  DynamicSystemSolver system;
  Link target;
  target.setParent(&system);
  // Paths are built from names, so the target needs an element with one.
  target.setXMLElement(property("", "Signal", "name='S'"));
  auto *composite = static_cast<CompositeFunctionWidget *>(f.createWidget(3));
  std::unique_ptr<Widget> keep(composite);
  owner.setParent(&system);
  auto *inner = composite->getInner()->getFirstWidget<ExtWidget>()->getFirstWidget<ChoiceWidget>();
  // Alternative 14 is the signal function. It holds the reference whose scope is tested.
  inner->defineWidget(14);
  auto *signal = inner->getFirstWidget<SignalFunctionWidget>();
  // The function brings an element of its own that stands between the reference and the owner, and
  // the composite around it brings another. A path is worked out over these parents, and the owner
  // has joined the system only after the widgets were made, so the chain has to be followed at the
  // time of asking.
  Element *anchor = signal->getFunctionElement();
  EXPECT_EQ(anchor->getParent()->getParent(), &owner);
  // Each of the two functions costs one step up, so the path is the owner's own with two steps put
  // in front.
  EXPECT_EQ(target.getXMLPath(anchor, true), "../../" + target.getXMLPath(&owner, true));
}

TEST_F(FunctionWidgetsTest, SymbolicArgumentsAndDimensions) {
  // A scalar argument has no dimension: its size is reported as 0 and no arg1Dim is written. The
  // second argument, which does not exist, also gives 0.
  SymbolicFunctionWidget t({"t"}, {1}, {V::scalar}, 1, V::scalar);
  EXPECT_EQ(t.getArg1Size(), 0);
  EXPECT_EQ(t.getArg2Size(), 0);
  EXPECT_EQ(fresh(t), expected("<SymbolicFunction><definition arg1='t'>0</definition></SymbolicFunction>"));

  SymbolicFunctionWidget fixed({"q"}, {3}, {V::fixedVector}, 1, V::scalar);
  // The dimension in the file wins over the 3 given to the constructor, even for an argument of
  // fixed size.
  fixed.initializeUsingXML(property("<definition arg1='q' arg1Dim='5'>q(1)</definition>", "SymbolicFunction"));
  EXPECT_EQ(fixed.getArg1Size(), 5);
  EXPECT_EQ(fresh(fixed), expected("<SymbolicFunction><definition arg1='q' arg1Dim='5'>q(1)</definition></SymbolicFunction>"));
  // Sizes set by the program are limited to the range from 1 to 100: 0 becomes 1 and 150 becomes
  // 100.
  fixed.setArg1Size(0);
  EXPECT_EQ(fixed.getArg1Size(), 1);
  fixed.setArg1Size(150);
  EXPECT_EQ(fixed.getArg1Size(), 100);

  // Dimensions that are no integer stay as the user wrote them.
  for (const char *dim : {"n", " 3", "", "3.0"}) {
    SCOPED_TRACE(dim);
    SymbolicFunctionWidget w({"x", "y"}, {2, 1}, {V::variableVector, V::scalar}, 2, V::variableVector);
    const std::string content = std::string("<definition arg1='x' arg1Dim='") + dim +
                                "' arg2='y'><pv:xmlVector><pv:ele>x(1)</pv:ele><pv:ele>y</pv:ele></pv:xmlVector>"
                                "</definition>";
    // None of these texts counts as an integer. A lenient conversion would accept the one with a
    // leading blank or 3.0 and write back 3, and the empty one could turn into 0, so the text
    // itself has to be kept.
    EXPECT_NO_THROW(w.initializeUsingXML(property(content, "SymbolicFunction")));
    EXPECT_EQ(fresh(w), expected("<SymbolicFunction>" + content + "</SymbolicFunction>"));
  }

  // Names and dimensions a definition lacks stay out until the user sets them.
  const struct {
      std::function<void(SymbolicFunctionWidget &)> edit;
      std::string attributes;
  } unread[] = {
    {[](SymbolicFunctionWidget &) {}, ""},
    {[](SymbolicFunctionWidget &w) { w.getName(0)->setText("a"); }, " arg1='a'"},
    {[](SymbolicFunctionWidget &w) { w.setArg2Size(3); }, " arg2Dim='3'"},
  };
  for (const auto &c : unread) {
    SCOPED_TRACE(c.attributes);
    // The constructor supplies the names u1 and u2 and the dimension 1, which a new definition
    // would write. Once a definition without them has been read they must not appear in the file,
    // except for the one attribute the user edits.
    SymbolicFunctionWidget w({"u1", "u2"}, {1, 1}, {V::variableVector, V::variableVector}, 1, V::variableVector);
    w.initializeUsingXML(property("<definition>f(x,y)=[x]</definition>", "SymbolicFunction"));
    c.edit(w);
    EXPECT_EQ(fresh(w), expected("<SymbolicFunction><definition" + c.attributes + ">f(x,y)=[x]</definition>"
                                 "</SymbolicFunction>"));
  }

  SymbolicFunctionWidget vec({"t"}, {1}, {V::scalar}, 4, V::variableVector);
  // The first number is the length of the result, so the definition vector grows from 4 to 6 rows;
  // the argument is not touched.
  vec.resize_(6, 1);
  EXPECT_EQ(vec.getDefinition()->getFirstWidget<VecSizeVarWidget>()->rows(), 6);
}

TEST_F(FunctionWidgetsTest, ForceLawsWriteTheirParametersInOrder) {
  Element owner;
  LinearSpringDamperForceWidget linear;
  const std::string coefficients = "<stiffnessCoefficient unit='N/m'>0</stiffnessCoefficient>"
                                   "<dampingCoefficient unit='N*s/m'>0</dampingCoefficient>";
  EXPECT_EQ(fresh(linear), expected("<LinearSpringDamperForce>" + coefficients + "</LinearSpringDamperForce>"));
  // A regularized constraint starts stiff: one without stiffness holds nothing and is refused.
  const std::string stiff = "<stiffnessCoefficient unit='N/m'>1e5</stiffnessCoefficient>"
                            "<dampingCoefficient unit='N*s/m'>100</dampingCoefficient>";
  LinearRegularizedUnilateralConstraintWidget unilateral;
  EXPECT_EQ(fresh(unilateral), expected("<LinearRegularizedUnilateralConstraint>" + stiff +
                                        "</LinearRegularizedUnilateralConstraint>"));
  LinearRegularizedBilateralConstraintWidget bilateral;
  EXPECT_EQ(fresh(bilateral), expected("<LinearRegularizedBilateralConstraint>" + stiff +
                                       "</LinearRegularizedBilateralConstraint>"));
  LinearRegularizedCoulombFrictionWidget coulomb;
  EXPECT_EQ(fresh(coulomb), expected("<LinearRegularizedCoulombFriction><frictionCoefficient>0</frictionCoefficient>"
                                     "</LinearRegularizedCoulombFriction>"));
  // Property 0 is optional and was missing from the output above. Activated later, it still has to
  // come out before the friction coefficient, because the order of the children is fixed.
  coulomb.getProperty(0)->setActive(true);
  EXPECT_EQ(fresh(coulomb), expected("<LinearRegularizedCoulombFriction><marginalVelocity>0.01</marginalVelocity>"
                                     "<frictionCoefficient>0</frictionCoefficient></LinearRegularizedCoulombFriction>"));
  LinearRegularizedStribeckFrictionWidget stribeck(&owner, nullptr);
  EXPECT_EQ(fresh(stribeck), expected("<LinearRegularizedStribeckFriction><frictionFunction><ConstantFunction><a0>0"
                                      "</a0></ConstantFunction></frictionFunction></LinearRegularizedStribeckFriction>"));
  NonlinearSpringDamperForceWidget nonlinear(&owner, nullptr);
  DOMElement *p = property("<x:before/>");
  // A node is passed along with the parent. The force has to end up behind it, so x:before stays
  // the first child and the new element is the last.
  nonlinear.writeXMLFile(p, p->getFirstChild());
  EXPECT_EQ(Plexary::wrapElement(static_cast<DOMElement *>(p->getLastChild()))->getTagName(),
            JORVAK % "NonlinearSpringDamperForce");

  // The damping matrix follows a literal stiffness matrix while it is defined.
  LinearElasticFunctionWidget elastic(true);
  auto *stiffness = elastic.getProperty(0)->getFirstWidget<ChoiceWidget>();
  auto *damping = elastic.getProperty(1);
  // Resizing alone tells nobody, so the signal that an edit would send is emitted by hand. The
  // damping is still undefined at this point and keeps its 3 rows.
  stiffness->resize_(4, 4);
  emit stiffness->widgetChanged();
  EXPECT_EQ(damping->getFirstWidget<PhysicalVariableWidget>()->rows(), 3);
  damping->setActive(true);
  // Activating the damping makes it catch up with the stiffness, from 3 to 4 rows, although the
  // stiffness has not changed again.
  emit damping->widgetChanged();
  EXPECT_EQ(damping->getFirstWidget<PhysicalVariableWidget>()->rows(), 4);
  stiffness->defineWidget(2); // an expression: the damping matrix is left alone
  EXPECT_NO_THROW(emit stiffness->widgetChanged());
}

TEST_F(FunctionWidgetsTest, TablesKeepTheirSizesAndWhatTheyDoNotModel) {
  TabularFunctionWidget tab(2, V::variableVector);
  // The table choice holds a container whose first entry is x and whose second is y.
  auto *container = tab.getTable()->getWidgetVirtual();
  auto *x = container->getWidgetVirtual(0)->getFirstWidget<VecSizeVarWidget>();
  // Each x needs a row of y: 5 points and a function with 2 results make y a matrix of 5 by 2. The
  // signal is emitted by hand here too, since it is what carries the new size over.
  x->resize_(5);
  emit container->getWidgetVirtual(0)->widgetChanged();
  auto *y = container->getWidgetVirtual(1)->getFirstWidget<PhysicalVariableWidget>();
  EXPECT_EQ(y->rows(), 5);
  EXPECT_EQ(y->cols(), 2);
  // An x that does not evaluate is not evaluated to size y.
  container->getWidgetVirtual(0)->getFirstWidget<ChoiceWidget>()->defineWidget(2);
  container->getWidgetVirtual(0)->getFirstWidget<ChoiceWidget>()->getFirstWidget<PhysicalVariableWidget>()->setValue(
    "undefinedName");
  EXPECT_NO_THROW(emit container->getWidgetVirtual(0)->widgetChanged());
  // x still holds the name that cannot be evaluated, so a new result size has to be taken without
  // knowing the number of points.
  EXPECT_NO_THROW(tab.resize_(3, 1));

  // The texts cover both ways to give a table, the breaks with one coefficients element per block
  // and the list of points. The repeated coefficients have to come back as two elements in their
  // order.
  const std::string cases[] = {
    "<PiecewisePolynomFunction><breaks>[0;1;2]</breaks><coefficients>[1,0;2,1]</coefficients>"
    "<coefficients>[0,1;1,1]</coefficients><extrapolationMethod>\"linear\"</extrapolationMethod>"
    "</PiecewisePolynomFunction>",
    "<PiecewisePolynomFunction><xy>[0,1;1,2]</xy><interpolationMethod>\"piecewiseLinear\"</interpolationMethod>"
    "</PiecewisePolynomFunction>",
    "<TwoDimensionalPiecewisePolynomFunction><xyz>[0,1;1,2]</xyz><interpolationMethodFirstDimension>"
    "\"piecewiseLinear\"</interpolationMethodFirstDimension><interpolationMethodSecondDimension>\"cSplineNatural\""
    "</interpolationMethodSecondDimension></TwoDimensionalPiecewisePolynomFunction>",
  };
  Function1ArgWidgetFactory oneArg(nullptr, "x", 1, V::scalar, 1, V::scalar, nullptr, 4);
  Function2ArgWidgetFactory twoArgs(nullptr);
  for (const std::string &c : cases) {
    SCOPED_TRACE(c);
    // A two-dimensional table is a function of two arguments and is offered by the other factory.
    // The cast gives the two sides of the conditional a common type, as the factories are
    // siblings.
    EXPECT_EQ(roundTrip(c.find("TwoDim") != std::string::npos ? static_cast<WidgetFactory &>(twoArgs) : oneArg, c),
              expected(c));
  }
  // The method is left out until it is defined. Then its default is written with the quotes that
  // make it a string in the model file.
  PiecewisePolynomFunctionWidget spline(1, V::scalar);
  spline.getInterpolationMethod()->setActive(true);
  EXPECT_NE(fresh(spline).find("interpolationMethod>\"cSplineNatural\"</"), std::string::npos);
}

TEST_F(FunctionWidgetsTest, KinematicsTellTheirNumberOfPositions) {
  // The number is how many generalized positions the function takes, one for each free direction
  // or angle. A rotation about a fixed axis has 1, and one about three axes has 3.
  const std::pair<std::function<FunctionWidget *()>, int> cases[] = {
    {[] { return new TranslationAlongXAxisWidget; }, 1},   {[] { return new TranslationAlongAxesXZWidget; }, 2},
    {[] { return new TranslationAlongAxesXYZWidget; }, 3}, {[] { return new RotationAboutAxesZXZWidget; }, 3},
    {[] { return new RotationAboutAxesZYXWidget; }, 3},    {[] { return new RotationAboutFixedAxisWidget; }, 1},
    {[] { return new LinearTranslationWidget(3); }, 1},
  };
  for (const auto &c : cases) {
    std::unique_ptr<FunctionWidget> w(c.first());
    EXPECT_EQ(w->getArg1Size(), c.second) << w->getXMLType().second;
  }
  // Three rows of two entries are two direction vectors in the columns, so after reading the
  // function takes 2 positions instead of the 1 it started with.
  LinearTranslationWidget linear(3);
  linear.initializeUsingXML(property("<translationVectors><pv:xmlMatrix><pv:row><pv:ele>1</pv:ele><pv:ele>0</pv:ele>"
                                     "</pv:row><pv:row><pv:ele>0</pv:ele><pv:ele>1</pv:ele></pv:row><pv:row><pv:ele>0"
                                     "</pv:ele><pv:ele>0</pv:ele></pv:row></pv:xmlMatrix></translationVectors>",
                                     "LinearTranslation"));
  EXPECT_EQ(linear.getArg1Size(), 2);
  // A property missing from the element read has to stay undefined, or it would be added to the
  // file on saving.
  EXPECT_FALSE(linear.getProperty(1)->isActive());
  // The axis is not optional: read from an element without one, it is written as three zeros.
  RotationAboutFixedAxisWidget axis;
  axis.initializeUsingXML(property("", "RotationAboutFixedAxis"));
  EXPECT_EQ(fresh(axis), expected("<RotationAboutFixedAxis><axisOfRotation><pv:xmlVector><pv:ele>0</pv:ele><pv:ele>0"
                                  "</pv:ele><pv:ele>0</pv:ele></pv:xmlVector></axisOfRotation></RotationAboutFixedAxis>"));
}

TEST_F(FunctionWidgetsTest, CombinatorsPassSizesOn) {
  Element owner;
  Function1ArgWidgetFactory f(&owner, "t", 1, V::scalar, 3, V::fixedVector, nullptr, 4);
  // Alternative 20 has one component function for each entry of the result, so it starts with 3
  // and follows the new size to 5.
  std::unique_ptr<Widget> vector(f.createWidget(20));
  auto *vv = static_cast<VectorValuedFunctionWidget *>(vector.get());
  EXPECT_EQ(vv->getComponents()->getSize(), 3);
  vv->resize_(5, 1);
  EXPECT_EQ(vv->getComponents()->getSize(), 5);

  // Two inner functions take the two-argument outer functions; without those (a translation's
  // composite) the outer function chosen stays.
  std::unique_ptr<Widget> c(f.createWidget(3));
  auto *composite = static_cast<CompositeFunctionWidget *>(c.get());
  EXPECT_EQ(composite->getOuter()->getIndex(), 17);
  // Entry 0 of the inner choice is a single function, entry 1 a list of two. Four alternatives are
  // the size of the two-argument factory and 21 that of the one-argument factory, so the size
  // shows which one the outer choice uses.
  composite->getInner()->getComboBox()->setCurrentIndex(1);
  EXPECT_EQ(composite->getOuter()->getWidgetFactory()->getSize(), 4);
  EXPECT_EQ(composite->getArg1Size(), 1);
  composite->getInner()->getComboBox()->setCurrentIndex(0);
  EXPECT_EQ(composite->getOuter()->getWidgetFactory()->getSize(), 21);
  StateDependentTranslationWidgetFactory translations(&owner);
  std::unique_ptr<Widget> t(translations.createWidget(0));
  auto *translation = static_cast<CompositeFunctionWidget *>(t.get());
  translation->getOuter()->getComboBox()->setCurrentIndex(7);
  translation->getInner()->getComboBox()->setCurrentIndex(1);
  EXPECT_EQ(translation->getOuter()->getIndex(), 7);

  // Read without an inner part: two default inner functions. The inner functions' results
  // follow the outer function's argument.
  CompositeFunctionWidget bare(new Function1ArgWidgetFactory(&owner, "x", 1, V::variableVector, 3, V::fixedVector,
                                                             nullptr, 17),
                               nullptr, new Function1ArgWidgetFactory(&owner, "t", 1, V::scalar, 1, V::fixedVector,
                                                                      nullptr, 17));
  // Only the outer function is given, and its argument x has two entries. The second factory, for
  // outer functions of two arguments, is null here.
  bare.initializeUsingXML(property("<outerFunction><SymbolicFunction><definition arg1='x' arg1Dim='2'>"
                                   "<pv:xmlVector><pv:ele>x(1)</pv:ele><pv:ele>x(2)</pv:ele><pv:ele>0</pv:ele>"
                                   "</pv:xmlVector></definition></SymbolicFunction></outerFunction>",
                                   "CompositeFunction"));
  EXPECT_EQ(bare.getInner()->getIndex(), 1);
  auto *pair = bare.getInner()->getFirstWidget<ListWidget>();
  ASSERT_EQ(pair->getSize(), 2);
  bare.getInner()->getComboBox()->setCurrentIndex(0);
  // Asks for a result of 3 entries from the whole. That is the outer function's result, while the
  // inner one has to deliver the argument x with its 2 entries; the two checks below tell 3 and 2
  // apart.
  bare.resize_(3, 1);
  auto *innerDefinition = bare.getInner()->getFirstWidget<SymbolicFunctionWidget>()->getDefinition();
  EXPECT_EQ(innerDefinition->getFirstWidget<VecWidget>()->rows(), 2);
  EXPECT_EQ(bare.getOuter()->getFirstWidget<SymbolicFunctionWidget>()->getDefinition()->getFirstWidget<VecWidget>()->rows(), 3);

  // The factory was made for results with three entries, yet the two directions start as scalar
  // constants. The negative direction is written first.
  std::unique_ptr<Widget> bidirectional(f.createWidget(1));
  EXPECT_EQ(fresh(*bidirectional), expected("<BidirectionalFunction><negativeDirectionalFunction><ConstantFunction><a0>"
                                            "0</a0></ConstantFunction></negativeDirectionalFunction>"
                                            "<positiveDirectionalFunction><ConstantFunction><a0>0</a0>"
                                            "</ConstantFunction></positiveDirectionalFunction></BidirectionalFunction>"));
  // A new piecewise function already holds one limited function with its limit, so what it writes
  // has a first piece without any action of the user.
  std::unique_ptr<Widget> piecewise(f.createWidget(10));
  EXPECT_EQ(fresh(*piecewise), expected("<PiecewiseDefinedFunction><limitedFunctions><LimitedFunction><function>"
                                        "<ConstantFunction><a0>0</a0></ConstantFunction></function><limit>0</limit>"
                                        "</LimitedFunction></limitedFunctions></PiecewiseDefinedFunction>"));
}

}

namespace {

// The example's spring-damper force read through the choice a spring-damper dialog shows,
// written back and run by the simulation program with the octave evaluator: the deflection
// is the closed form's, for the linear law as read and for the same law as a symbolic
// function of the deflection s and its velocity sd.
TEST_F(FunctionWidgetsTest, SpringDamperForceWrittenBackRuns) {
  const std::string forms[] = {
    "",
    "<SymbolicFunction><definition arg1='s' arg2='sd'>200*s+4*sd</definition></SymbolicFunction>",
  };
  for (const std::string &form : forms) {
    SCOPED_TRACE(form.empty() ? "as read" : form);
    std::string text = jorvak_test::readFile(JORVAK_EXAMPLE_MODELS "/mass_spring_damper.jorvak.xml");
    // The symbolic form is an expression in s and sd and needs an evaluator that can work with it;
    // the same one is used for the linear form so that the two runs differ only in the law. 22 is
    // the length of the searched text.
    text.replace(text.find("<pv:evaluator>xmlflat<"), 22, "<pv:evaluator>octave<");
    xercesc::DOMDocument *doc = document("msd.jorvak.xml", text);
    DOMElement *force = nullptr;
    // Looks at the children of the root one after another until one has links whose first link
    // carries a force function. If none is found the pointer stays null, and the check after the
    // loop stops the test.
    for (auto *e = doc->getDocumentElement()->getFirstElementChild(); e && !force; e = e->getNextElementSibling())
      if (auto *links = Plexary::wrapElement(e)->getFirstElementChildNamed(JORVAK % "links"))
        force = Plexary::wrapElement(links->getFirstElementChild())->getFirstElementChildNamed(JORVAK % "forceFunction");
    ASSERT_NE(force, nullptr);
    if (!form.empty()) {
      // removeChild hands the node back to the caller, and release frees it. The replacement comes
      // from another document and has to be imported.
      force->removeChild(force->getFirstElementChild())->release();
      force->appendChild(doc->importNode(property(form)->getFirstElementChild(), true));
    }
    Element owner;
    SpringDamperWidgetFactory factory(&owner);
    ChoiceWidget choice(&factory, QBoxLayout::TopToBottom, 0);
    ASSERT_NE(choice.initializeUsingXML(force), nullptr);
    // Alternative 1 is the linear law, which is also the default, and 3 the symbolic function.
    EXPECT_EQ(choice.getIndex(), form.empty() ? 1 : 3);
    // Everything below the element goes, text between the tags included, so the program runs on
    // what the widget has written and on nothing left over from the example.
    while (xercesc::DOMNode *c = force->getFirstChild())
      force->removeChild(c)->release();
    choice.writeXMLFile(force);
    // The model file is overwritten in the second pass, but each form has its own output
    // directory, so results of the first run cannot be taken for those of the second.
    const std::string run = dir / (form.empty() ? "linear" : "symbolic");
    const std::string model = dir / "edited.jorvak.xml";
    jorvak_test::writeFile(model, serialize(doc));
    ASSERT_EQ(runModel(JORVAKGUI_JORVAKXML, model, run), "");
    // The three times are compared for equality. They are exact in binary, but the output steps
    // have to hit them exactly as well. A row that is missed prints nothing, and the reading below
    // then fails.
    auto data = jorvak_test::run("/usr/bin/python3",
                                 {"-c",
                                  "import sys, h5py\n"
                                  "d = h5py.File(sys.argv[1], 'r')['links/Spring/data']\n"
                                  "for t, s in d[()]:\n"
                                  "    if t in (0.5, 1.0, 2.0): print('%.12g' % s)\n",
                                  run + "/MassSpringDamper.jvkh5"});
    ASSERT_EQ(data.status, 0) << data.output;
    std::istringstream values(data.output);
    // These are the values of 0.1 * exp(-t) * (cos(w t) + sin(w t) / w) with w = sqrt(99), as for
    // stiffness 200 and damping 4 on a mass of 2 let go at rest from 0.1. At t = 1 this gives
    // 0.0368 * (-0.865 - 0.050), about -0.0337.
    for (double expect : {0.009855066762, -0.033685168059, 0.007911602362}) {
      double s = 0;
      ASSERT_TRUE(values >> s);
      EXPECT_NEAR(s, expect, 1e-6 * std::abs(expect));
    }
  }
}

}
