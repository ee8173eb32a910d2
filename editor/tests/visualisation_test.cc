// The visualisation widgets on the DOM: fresh objects as the vocabulary expects them (and valid
// against the build's schemas), objects read and written back unchanged (names, unmodelled
// attributes, units, every contour of an extrusion, unknown kinds), the factories' names,
// the drawing settings of elements and the kernel's environment.
#include "editor/tests/values_fixture.h"
#include "editor/core/object_factory.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/list_widget.h"
#include "editor/widgets/values/color_clone_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/values/variable_widget.h"
#include "editor/widgets/values/vector_widgets.h"
#include "editor/widgets/visualisation/element_visualisation.h"
#include "editor/widgets/visualisation/environment_widget.h"
#include "editor/widgets/visualisation/flexible_body_widgets.h"
#include "editor/widgets/visualisation/iv_widgets.h"
#include "editor/widgets/visualisation/rigid_body_widgets.h"
#include "editor/widgets/widget_kinds.h"
#include "testsupport/child_process.h"
#include <filesystem>
#include <functional>
#include <memory>
#include <QCheckBox>
#include <QLabel>
#include <QTextEdit>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;

namespace {

// Feeds XML to visualisation widgets, or edits fresh ones, and compares the canonical form of what
// they write with a literal text. The fixture's out() captures what a widget writes, while
// invalid() passes the result through xmllint, so an expectation that matches the widget but not
// the schema still fails. The closing test goes further: passThroughWidgets() rewrites whole
// example models, which are then simulated before and after and compared by their result files.
// The constant gl is spliced in right after an element name; it brings its own leading space and
// puts that element and its unprefixed children into the visualisation namespace.
const std::string gl = std::string(" xmlns='") + Plexary::glimraURI + "'";

// Adds the widget-to-text and schema helpers to the value fixture. The tests call out() several
// times on one widget, so writing has to leave the widget's state as it was.
class VisualisationTest : public ValuesTest {
  protected:
    //! The canonical form of what the widget writes into a fresh <p/>.
    std::string out(Widget &w) {
      // Writing goes through a callback, so the parent element is supplied by written() and the
      // widget only has to append to it.
      return written([&](DOMElement *p) { w.writeXMLFile(p); });
    }
    //! The first element child of <p>content</p>.
    DOMElement *first(const std::string &content) { return property(content)->getFirstElementChild(); }
    //! Writes `root` to a file and validates it against the build's schema of that namespace;
    //! empty when valid, else xmllint's report.
    std::string invalid(const std::string &text, const char *schema) {
      // The name is fixed, so a later call overwrites the text of an earlier one. Only the
      // returned report tells the calls apart.
      const std::string file = dir / "valid.xml";
      jorvak_test::writeFile(file, text);
      // The option --noout keeps the document itself out of the report and --nonet forbids
      // fetching anything over the network. A non-zero status covers malformed text as well as a
      // schema violation, and the captured output then shows up in the failing EXPECT_EQ.
      auto lint = jorvak_test::run("xmllint", {"--noout", "--nonet", "--schema", schema, file});
      return lint.status == 0 ? "" : lint.output;
    }
    // Validates the element that writeXMLFile returns, not the holder p, which is no part of the
    // vocabulary. This suits widgets that create an element of their own; one with an empty XML
    // name returns the parent instead.
    std::string invalidObject(Widget &w) {
      DOMElement *p = root("<p" + xmlns() + "/>");
      DOMElement *e = w.writeXMLFile(p);
      return invalid(serialize(e), JORVAKGUI_GLIMRA_SCHEMA);
    }
};

// Labels of the rows a widget shows, in layout order.
std::vector<QString> rowLabels(const QWidget &w) {
  std::vector<QString> labels;
  // The search stops at direct children, so rows inside nested widgets are not listed. A checkable
  // row has its title in its second label, a plain row in its first, hence the index 1 or 0. A row
  // without a label yields an empty string, which keeps the positions aligned.
  for (ExtWidget *row : w.findChildren<ExtWidget *>(QString(), Qt::FindDirectChildrenOnly))
    labels.push_back(row->findChild<QLabel *>(QString(), Qt::FindChildrenRecursively)
                       ? row->findChildren<QLabel *>().value(row->isCheckable() ? 1 : 0)->text()
                       : QString());
  return labels;
}

TEST_F(VisualisationTest, FreshObjectsAsTheVocabularyHasThem) {
  // A fresh rigid body defines its transparency from the start, so this fragment recurs in the
  // expected texts, also in the cube nested in the compound. The screen annotation is written
  // without it.
  const std::string t = "<transparency unit='-'>0.3</transparency>";
  struct Case {
      int kind; // of the rigid-body factory, -1 for the widget of `make`
      std::function<Widget *()> make;
      std::string xml;
  } cases[] = {
    {-1, [] { return new CubeWidget("Cube1", GLIMRA % "Cube"); },
     "<Cube" + gl + " name='Cube1'>" + t + "<length unit='m'>1</length></Cube>"},
    {3, nullptr,
     "<Cylinder" + gl + " name='Cylinder1'>" + t + "<radius unit='m'>1</radius><height unit='m'>1</height></Cylinder>"},
    {4, nullptr,
     "<CylindricalGear" + gl + " name='CylindricalGear1'>" + t +
       "<numberOfTeeth>15</numberOfTeeth><width unit='m'>5e-2</width></CylindricalGear>"},
    {7, nullptr, "<InvisibleBody" + gl + " name='InvisibleBody1'>" + t + "</InvisibleBody>"},
    {9, nullptr, "<Sphere" + gl + " name='Sphere1'>" + t + "<radius unit='m'>1</radius></Sphere>"},
    {0, nullptr,
     "<CompoundRigidBody" + gl + " name='CompoundRigidBody1'>" + t + "<Cube name='Cube1'>" + t +
       "<length unit='m'>1</length></Cube></CompoundRigidBody>"},
    {5, nullptr,
     "<Extrusion" + gl + " name='Extrusion1'>" + t +
       "<windingRule>\"nonzero\"</windingRule><height unit='m'>1</height><contour unit='m'><pv:xmlMatrix>"
       "<pv:row><pv:ele>0</pv:ele><pv:ele>0</pv:ele><pv:ele>0</pv:ele></pv:row>"
       "<pv:row><pv:ele>0</pv:ele><pv:ele>0</pv:ele><pv:ele>0</pv:ele></pv:row>"
       "<pv:row><pv:ele>0</pv:ele><pv:ele>0</pv:ele><pv:ele>0</pv:ele></pv:row></pv:xmlMatrix></contour></Extrusion>"},
    {-1, [] { return new IvScreenAnnotationWidget("IvScreenAnnotation", GLIMRA % "IvScreenAnnotation"); },
     "<IvScreenAnnotation" + gl + " name='IvScreenAnnotation'><ivFileName></ivFileName></IvScreenAnnotation>"},
    {-1, [] { return new DynamicIndexedLineSetWidget("L", GLIMRA % "DynamicIndexedLineSet"); },
     "<DynamicIndexedLineSet" + gl + " name='L'>" + t +
       "<indices><pv:xmlVector><pv:ele>0</pv:ele></pv:xmlVector></indices></DynamicIndexedLineSet>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.xml);
    // The factory numbers the objects it creates. A new one for each case starts again at 1, which
    // is why the sphere is expected as Sphere1 although other bodies were made before it.
    GLMRRigidBodyWidgetFactory factory;
    // The test on kind must come first: make is empty for the factory cases, and calling an empty
    // std::function throws.
    std::unique_ptr<Widget> w(c.kind >= 0 ? factory.createWidget(c.kind) : c.make());
    EXPECT_EQ(out(*w), expected(c.xml));
    // The exact text and the schema are checked separately, as an expected literal could itself
    // break the vocabulary.
    EXPECT_EQ(invalidObject(*w), "");
  }
}

TEST_F(VisualisationTest, EveryFreshRigidBodyIsValid) {
  GLMRRigidBodyWidgetFactory factory;
  // Indices 0 to 9 are the modelled kinds. Index 10 is the raw fallback, which has no object of
  // its own to validate until something has been read.
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(factory.getName(i).toStdString());
    // The row search below is recursive, so rows of nested objects, such as those of the cube in a
    // fresh compound, are activated too.
    std::unique_ptr<Widget> w(factory.createWidget(i));
    // Define every optional row as it stands, so that its initial value is checked too.
    for (ExtWidget *row : w->findChildren<ExtWidget *>())
      row->setActive(true);
    EXPECT_EQ(invalidObject(*w), "");
  }
  GLMRFlexibleBodyWidgetFactory flexible;
  // The three modelled flexible kinds are validated as created, without activating their optional
  // rows. Index 3 would be the fallback.
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<Widget> w(flexible.createWidget(i));
    EXPECT_EQ(invalidObject(*w), "") << flexible.getName(i).toStdString();
  }
}

TEST_F(VisualisationTest, ObjectsReadAreWrittenBackUnchanged) {
  // Most of these objects leave out the transparency that a fresh widget would write, so a default
  // leaking into the output shows up as a difference. The texts also mix units, numbers,
  // expressions such as 2*a, repeated elements and attributes without a row. The last sphere lies
  // in a foreign namespace and must stay there.
  const std::string content[] = {
    "<Sphere" + gl + " name='S' drawMethod='lines'><radius unit='mm'>5</radius></Sphere>",
    "<Grid" + gl + " name='g'><xSize>3</xSize></Grid>",
    "<Cube" + gl +
      " name='c' pointSize='3' enable='false'><diffuseColor><pv:xmlVector><pv:ele>0.1</pv:ele>"
      "<pv:ele>1</pv:ele><pv:ele>1</pv:ele></pv:xmlVector></diffuseColor><scaleFactor unit='%'>50</scaleFactor>"
      "<length unit='cm'>2*a</length></Cube>",
    "<CompoundRigidBody" + gl +
      " name='k'><transparency unit='-'>0.1</transparency><scaleFactor unit='-'>2</scaleFactor>"
      "<Cube name='a'><length unit='m'>1</length></Cube><Sphere name='b'><radius "
      "unit='m'>1</radius></Sphere></CompoundRigidBody>",
    "<Extrusion" + gl +
      " name='e'><windingRule>\"odd\"</windingRule><height unit='m'>1</height>"
      "<contour "
      "unit='m'><pv:xmlMatrix><pv:row><pv:ele>0</pv:ele><pv:ele>0</pv:ele><pv:ele>1</pv:ele></pv:row></pv:xmlMatrix></"
      "contour>"
      "<contour unit='mm'><pv:xmlMatrix><pv:row><pv:ele>1</pv:ele><pv:ele>2</pv:ele><pv:ele>1</pv:ele></pv:row>"
      "<pv:row><pv:ele>3</pv:ele><pv:ele>4</pv:ele><pv:ele>1</pv:ele></pv:row></pv:xmlMatrix></contour></Extrusion>",
    "<CylindricalGear" + gl +
      " name='z'><numberOfTeeth>20</numberOfTeeth><width unit='mm'>3</width>"
      "<helixAngle unit='degree'>10</helixAngle><externalToothed>false</externalToothed>"
      "<outsideRadius unit='mm'>40</outsideRadius></CylindricalGear>",
    "<IvBody" + gl +
      " name='iv'><ivContent>\"#Inventor V2.1 ascii\"</ivContent><boundaryEdges>true</boundaryEdges>"
      "<removeNodesByName>\"a\"</removeNodesByName><removeNodesByName>\"b\"</removeNodesByName></IvBody>",
    "<Frame" + gl + " name='f'/>",
    "<Sphere xmlns='urn:x' name='other'/>",
  };
  for (const std::string &c : content) {
    SCOPED_TRACE(c);
    // Declared before the choice that is given its address, so it is destroyed after it.
    GLMRRigidBodyWidgetFactory factory;
    ChoiceWidget choice(&factory, QBoxLayout::TopToBottom, 1);
    // A null result means the element was not taken, and comparing the output would then say
    // nothing. The assertion ends the whole test, so later texts are not tried.
    ASSERT_NE(choice.initializeUsingXML(first(c)), nullptr);
    EXPECT_EQ(out(choice), expected(c));
  }
}

TEST_F(VisualisationTest, FactoriesNameNewObjectsAndSendUnknownKindsToTheFallback) {
  GLMRRigidBodyWidgetFactory factory;
  ASSERT_EQ(factory.getSize(), 11);
  EXPECT_EQ(factory.getName(10), "Unknown object");
  EXPECT_EQ(factory.getXMLName(8), GLIMRA % "IvBody");
  // Constructing the choice already creates its first entry and so uses up number 1 of the
  // factory's counter.
  ChoiceWidget choice(&factory, QBoxLayout::TopToBottom, 1);
  EXPECT_EQ(choice.getComboBox()->currentText(), "Cube");
  EXPECT_EQ(static_cast<GLMRObjectWidget *>(choice.getWidgetVirtual())->getObjectName(), "Cube1");
  // The fallback and an index past the list leave the counter as it is.
  delete factory.createWidget(10);
  // The list has 11 entries, so 11 is the first index past its end. Both this and a negative index
  // return null instead of the fallback.
  EXPECT_EQ(factory.createWidget(11), nullptr);
  EXPECT_EQ(factory.createWidget(-1), nullptr);
  // The counter is shared by all kinds: Cube1 took the first number, the fallback and the two
  // refused indices took none, so the sphere becomes Sphere2 and not Sphere1.
  std::unique_ptr<Widget> sphere(factory.createWidget(9));
  EXPECT_EQ(static_cast<GLMRObjectWidget *>(sphere.get())->getObjectName(), "Sphere2");
  // A read object keeps its own name.
  choice.initializeUsingXML(first("<Cube" + gl + " name='mine'><length>1</length></Cube>"));
  EXPECT_EQ(static_cast<GLMRObjectWidget *>(choice.getWidgetVirtual())->getObjectName(), "mine");
  // An element no entry stands for moves the combo box to the fallback entry, so the display
  // agrees with the widget below it.
  choice.initializeUsingXML(first("<Grid" + gl + " name='g'/>"));
  EXPECT_EQ(choice.getComboBox()->currentText(), "Unknown object");

  GLMRFlexibleBodyWidgetFactory flexible;
  // The declarators are initialised from left to right, so the point set gets number 1 and the
  // face set number 2. Swapping them would change the names expected below.
  std::unique_ptr<Widget> a(flexible.createWidget(2)), b(flexible.createWidget(0)), u(flexible.createWidget(3));
  EXPECT_EQ(static_cast<GLMRObjectWidget *>(a.get())->getObjectName(), "DynamicPointSet1");
  EXPECT_EQ(static_cast<GLMRObjectWidget *>(b.get())->getObjectName(), "DynamicIndexedFaceSet2");
  // The type is checked rather than a name, since the fallback is recognised by its class.
  EXPECT_NE(dynamic_cast<UnknownWidget<GLMRObjectWidget> *>(u.get()), nullptr);
  EXPECT_EQ(flexible.createWidget(4), nullptr);
  EXPECT_EQ(flexible.getDefaultIndex(), 2);

  GLMRIvScreenAnnotationWidgetFactory annotation;
  // This factory answers index 5 with the raw fallback, while the one below returns null for index
  // 2. Code using these factories must therefore not assume a single convention.
  std::unique_ptr<Widget> fallback(annotation.createWidget(5));
  EXPECT_NE(dynamic_cast<UnknownWidget<GLMRObjectWidget> *>(fallback.get()), nullptr);
  IvDataWidgetFactory iv;
  EXPECT_EQ(iv.createWidget(2), nullptr);
}

TEST_F(VisualisationTest, BasesReadTheirAttributesAndRows) {
  // A point size read and written back; a missing transparency stays undefined; a cleared
  // point size writes "0".
  CubeWidget cube("Cube1", GLIMRA % "Cube");
  cube.initializeUsingXML(first("<Cube" + gl + " name='c' pointSize='4'><length unit='m'>2</length></Cube>"));
  // The input has no transparency, so none may appear here, although a fresh cube writes 0.3.
  EXPECT_EQ(out(cube), expected("<Cube" + gl + " name='c' pointSize='4'><length unit='m'>2</length></Cube>"));
  // Position 0 is the point size row, so this lookup depends on the base class creating that row
  // first.
  auto *size = cube.findChildren<ExtWidget *>().at(0)->getFirstWidget<ScalarWidget>();
  size->setValue("");
  // Clearing the text does not remove the attribute: the row is still defined, and an empty value
  // is written as 0.
  EXPECT_EQ(out(cube), expected("<Cube" + gl + " name='c' pointSize='0'><length unit='m'>2</length></Cube>"));
  // An empty XML name writes into the parent itself.
  GLMRRigidBodyWidget bare("x", Plexary::FQN());
  // Without an element name there is no wrapper, so the defined rows land directly in the parent.
  // On a fresh body that is the transparency alone.
  EXPECT_EQ(out(bare), expected("<transparency" + gl + " unit='-'>0.3</transparency>"));
  DOMElement *p = property("");
  // The parent comes back as the result, so a caller can go on with the returned element whether
  // or not a wrapper was created.
  EXPECT_EQ(bare.writeXMLFile(p), p);
  // The frustum's translation starts half a unit up once defined.
  FrustumWidget frustum("F", GLIMRA % "Frustum");
  // The row has to be activated before its value would be written; the start value is already in
  // place when it is.
  frustum.getInitialTranslation()->setActive(true);
  EXPECT_EQ(frustum.getInitialTranslation()->getFirstWidget<VariableWidget>()->getValue(), "[0;0;0.5]");
  // Units are picked by their position in this list, so moving an entry would change the unit that
  // rows start with.
  EXPECT_EQ(lengthUnits().at(4), "m");
  EXPECT_EQ(getBlueColor().at(0), "0.666667");
}

TEST_F(VisualisationTest, ReadingTakesTheChildrenItKnows) {
  // A compound's bodies follow its last colour or placement child; a body before it is not one.
  const std::string t = "<transparency unit='-'>0.1</transparency>";
  // In the first case nothing follows scaleFactor, so the count is 0, even though a fresh compound
  // starts with one cube: reading replaces that body. In the second, transparency is the last such
  // child, which leaves out the cube before it and counts the sphere, giving 1. In the third no
  // such child exists, so the cube and the inner compound count, giving 2; the sphere belongs to
  // the inner one.
  struct Case {
      std::string compound;
      int bodies;
  } cases[] = {
    {"<CompoundRigidBody" + gl + " name='k'>" + t + "<scaleFactor>2</scaleFactor></CompoundRigidBody>", 0},
    {"<CompoundRigidBody" + gl + " name='k'><Cube name='early'><length>1</length></Cube>" + t +
       "<Sphere name='s'><radius>1</radius></Sphere></CompoundRigidBody>",
     1},
    {"<CompoundRigidBody" + gl +
       " name='k'><Cube name='a'><length>1</length></Cube><CompoundRigidBody name='inner'>"
       "<Sphere name='s'><radius>1</radius></Sphere></CompoundRigidBody></CompoundRigidBody>",
     2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.compound);
    CompoundRigidBodyWidget compound("CompoundRigidBody1", GLIMRA % "CompoundRigidBody");
    compound.initializeUsingXML(first(c.compound));
    EXPECT_EQ(compound.getBodies()->getSize(), c.bodies);
  }
  // The file name wins over the content.
  IvBodyWidget iv("IvBody1", GLIMRA % "IvBody");
  iv.initializeUsingXML(
    first("<IvBody" + gl + " name='i'><ivContent>\"x\"</ivContent><ivFileName>\"a.iv\"</ivFileName></IvBody>"));
  // The content read along with the file name is dropped on writing, since one object carries one
  // of the two.
  EXPECT_EQ(out(iv), expected("<IvBody" + gl + " name='i'><ivFileName>\"a.iv\"</ivFileName></IvBody>"));
  // A text the winding rule does not offer is kept.
  ExtrusionWidget extrusion("E", GLIMRA % "Extrusion");
  // This text also lacks a contour. A fresh extrusion has one of three zero rows, so the
  // comparison shows that reading does not leave that default behind.
  const std::string e =
    "<Extrusion" + gl + " name='e'><windingRule>\"mine\"</windingRule><height unit='m'>1</height></Extrusion>";
  extrusion.initializeUsingXML(first(e));
  EXPECT_EQ(out(extrusion), expected(e));
}

TEST_F(VisualisationTest, AnUnknownObjectWhoseEditDoesNotParseKeepsWhatWasRead) {
  const std::string grid = "<Grid" + gl + " name='g' enable='false'><xSize>3</xSize></Grid>";
  // The fallback is a template over its base class, so both instances used by the factories are
  // put through the same edits.
  for (int kind : {0, 1}) {
    // The two branches have different pointer types with no implicit conversion between them.
    // Casting one to Widget * gives the conditional a common type.
    std::unique_ptr<Widget> w(kind == 0 ? static_cast<Widget *>(new UnknownWidget<GLMRRigidBodyWidget>)
                                        : new UnknownWidget<GLMRObjectWidget>);
    w->initializeUsingXML(first(grid));
    // The closing tag is missing, so the text cannot be parsed. The output must then be the object
    // as read, with its enable attribute and xSize 3, not the 4 typed here.
    w->findChild<QTextEdit *>()->setPlainText("<Grid name='g'><xSize>4</xSize>");
    EXPECT_EQ(out(*w), expected(grid));
    // A well-formed edit after the failed one is taken whole, including its own namespace. The
    // earlier object leaves no trace in the output.
    w->findChild<QTextEdit *>()->setPlainText("<Grid xmlns='urn:y' name='h'/>");
    EXPECT_EQ(out(*w), expected("<Grid xmlns='urn:y' name='h'/>"));
  }
}

TEST_F(VisualisationTest, NewGearShowsItsRowsAndTheFallbackOnlyItsXMLEditor) {
  GLMRRigidBodyWidgetFactory factory;
  std::unique_ptr<Widget> gear(factory.createWidget(4));
  const std::vector<QString> labels = rowLabels(*gear);
  // The first nine labels come from the base class and the remaining eight from the gear.
  // Comparing the whole list fixes both the order and the absence of further rows.
  const std::vector<QString> want = {"Point size",
                                     "Line width",
                                     "Minimal color value",
                                     "Maximal color value",
                                     "Diffuse color",
                                     "Transparency",
                                     "Initial translation",
                                     "Initial rotation",
                                     "Scale factor",
                                     "Number of teeth",
                                     "Width",
                                     "Helix angle",
                                     "Module",
                                     "Pressure angle",
                                     "Backlash",
                                     "External toothed",
                                     "Outside radius"};
  EXPECT_EQ(labels, want);
  int defaults = 0;
  // The gear has not been shown, so isVisible() would be false for every label. isHidden() reports
  // only explicit hiding and therefore works on an unshown widget.
  for (QLabel *l : gear->findChildren<QLabel *>())
    defaults += l->text() == "(default employed)" && !l->isHidden();
  // Of the 17 rows, number of teeth and width are mandatory, which leaves 15 optional ones;
  // transparency starts out defined, so 14 remain.
  EXPECT_EQ(defaults, 14); // every optional row but "Transparency"
  // A fixed size gives the picture the same dimensions on every run. grab() renders the widget
  // without a window being opened, and save() returns false if the file cannot be written.
  gear->resize(500, 1400);
  EXPECT_TRUE(gear->grab().save(QString(JORVAKGUI_SCREENSHOTS) + "/gear_widget.png"));

  std::unique_ptr<Widget> unknown(factory.createWidget(10));
  unknown->initializeUsingXML(first("<Grid" + gl + " name='g'/>"));
  // Of the base class rows, none may appear here: the raw text already holds the whole object, and
  // a second place to edit it could contradict it.
  EXPECT_EQ(rowLabels(*unknown), std::vector<QString>{"XML Editor"});
  EXPECT_EQ(unknown->findChildren<QTextEdit *>().size(), 1);
  unknown->resize(500, 300);
  EXPECT_TRUE(unknown->grab().save(QString(JORVAKGUI_SCREENSHOTS) + "/unknown_object.png"));
}

TEST_F(VisualisationTest, ElementVisualisationWritesWhatIsDefined) {
  // All rows are optional and start undefined, so a fresh widget adds nothing to the element it is
  // given.
  FrameJVKGLMRWidget frame;
  DOMElement *p = property("");
  frame.writeXMLFile(p);
  EXPECT_EQ(p->getFirstElementChild(), nullptr);
  // Every row defined: the vocabulary's order, valid in a frame.
  for (ExtWidget *row : frame.getRows())
    row->setActive(true);
  // These widgets write only the children of enableGlimra, which is no complete document for the
  // schema. The lambda fills such an element and runs on the spot, and its text is wrapped in a
  // frame that can be validated.
  const std::string frameXml = "<FixedRelativeFrame" + xmlns() + " name='F'>" + serialize([&] {
                                 DOMElement *e = property("", "enableGlimra");
                                 frame.writeXMLFile(e);
                                 return e;
                               }()) +
                               "</FixedRelativeFrame>";
  std::vector<std::string> names;
  DOMElement *enable = property("", "enableGlimra");
  // Written a second time into a new element, because the names are easier to compare from the DOM
  // than from the serialised text.
  frame.writeXMLFile(enable);
  for (DOMElement *e = enable->getFirstElementChild(); e; e = e->getNextElementSibling())
    names.push_back(Plexary::X() % e->getLocalName());
  EXPECT_EQ(names,
            (std::vector<std::string>{"diffuseColor", "transparency", "pointSize", "lineWidth", "size", "offset"}));
  EXPECT_EQ(invalid(frameXml, JORVAKGUI_JORVAK_SCHEMA), "");
  // Children are read wherever they stand.
  FrameJVKGLMRWidget read;
  read.initializeUsingXML(
    property("<lineWidth>2</lineWidth><diffuseColor><pv:xmlVector><pv:ele>0</pv:ele><pv:ele>1</pv:ele>"
             "<pv:ele>1</pv:ele></pv:xmlVector></diffuseColor>"));
  // The line width was read first but is written after the colour: the output order comes from the
  // rows, not from the input. Neither element had a unit, so none is added.
  EXPECT_EQ(out(read), expected("<diffuseColor><pv:xmlVector><pv:ele>0</pv:ele><pv:ele>1</pv:ele><pv:ele>1</pv:ele>"
                                "</pv:xmlVector></diffuseColor><lineWidth>2</lineWidth>"));
  // An element without settings is a legitimate one, so reading it must not report failure.
  EXPECT_NE(read.initializeUsingXML(property("")), nullptr);

  ArrowJVKGLMRWidget arrow(getBlueColor(), ArrowJVKGLMRWidget::getColorRepresentation(), 1);
  auto text = [](ExtWidget *row) { return static_cast<TextChoiceWidget *>(row->getWidgetVirtual())->getText(); };
  // Rows are addressed by position, so inserting one shifts these indices. The quotes belong to
  // the value, since texts are stored as string literals of the expression language.
  EXPECT_EQ(text(arrow.getRows()[4]), "\"none\"");
  EXPECT_EQ(text(arrow.getRows()[9]), "\"toHead\"");
  EXPECT_EQ(text(arrow.getRows()[10]), "\"fromPoint\"");
  EXPECT_EQ(FrictionArrowJVKGLMRWidget::getColorRepresentation().back(), "\"stickslip\"");
  EXPECT_EQ(FlexibleBodyJVKGLMRWidget::getColorRepresentation().size(), 12u);
  // A text no entry has is kept; a visualisation in the wrong vocabulary is not taken.
  ExternalFlexibleFfrBodyJVKGLMRWidget body(FlexibleBodyJVKGLMRWidget::getColorRepresentation());
  body.initializeUsingXML(
    property("<colorRepresentation>\"mine\"</colorRepresentation><visualization>\"lines\"</visualization>"));
  EXPECT_EQ(out(body), expected("<colorRepresentation>\"mine\"</colorRepresentation>"));
  CoilSpringJVKGLMRWidget spring(CoilSpringJVKGLMRWidget::getColorRepresentation());
  spring.getRows()[10]->setActive(true);
  EXPECT_EQ(out(spring), expected("<nominalLength unit='m'>-1</nominalLength>"));

  // A checked boolean as the evaluator's literal.
  for (auto [evaluator, literal] : {std::pair{"octave", "true"}, std::pair{"python", "True"}}) {
    useEvaluator(evaluator);
    PlanarContourJVKGLMRWidget contour;
    // Activating the row defines the setting, and ticking the inner box gives its value. Without
    // the first step nothing would be written.
    contour.getRows()[5]->setActive(true);
    contour.getRows()[5]->findChild<QCheckBox *>()->setChecked(true);
    EXPECT_EQ(out(contour), expected(std::string("<filled>") + literal + "</filled>")) << evaluator;
  }
}

TEST_F(VisualisationTest, DrawingSettingsStartAsTheVocabularyDefaultsThem) {
  auto text = [](ExtWidget *row) { return static_cast<TextChoiceWidget *>(row->getWidgetVirtual())->getText(); };
  InteractionArrowJVKGLMRWidget interaction(ArrowJVKGLMRWidget::getColorRepresentation());
  // The plain arrow built in the test before starts with fromPoint in this same row, so the
  // interaction arrow has to set its own default.
  EXPECT_EQ(text(interaction.getRows()[10]), "\"toPoint\"");
  EXPECT_EQ(text(interaction.getRows()[11]), "\"action\"");
  EXPECT_EQ(static_cast<ColorWidget *>(interaction.getRows()[0]->getWidgetVirtual())->getValueWidget()->getValue(),
            "[0;1;1]");
  // Defined without an edit: transparency with its unit, a point size without one.
  LineJVKGLMRWidget line;
  line.getRows()[1]->setActive(true);
  line.getRows()[2]->setActive(true);
  EXPECT_EQ(out(line), expected("<transparency unit='-'>0.3</transparency><pointSize>0</pointSize>"));
  // The plane's length as an expression keeps the unit of that form.
  PlaneJVKGLMRWidget plane;
  plane.getRows()[4]->setActive(true);
  auto *choice = plane.getRows()[4]->getFirstWidget<ChoiceWidget>();
  // Entry 2 is the free expression form. The editor is looked up only after the switch, so that it
  // is the one of the selected form whose value is written.
  choice->getComboBox()->setCurrentIndex(2);
  choice->getFirstWidget<VariableWidget>()->setValue("[a;a]");
  EXPECT_EQ(out(plane), expected("<length unit='m'>[a;a]</length>"));
  // Node vectors start with two entries and stay within 1 … 100; eta is written before xi.
  SpatialContourJVKGLMRWidget spatial;
  for (int r : {4, 5})
    spatial.getRows()[r]->setActive(true);
  auto *nodes = spatial.getRows()[5]->getFirstWidget<VecSizeVarWidget>();
  EXPECT_EQ(nodes->rows(), 2);
  EXPECT_EQ(nodes->getSpinBox()->minimum(), 1);
  EXPECT_EQ(nodes->getSpinBox()->maximum(), 100);
  const std::string two = "<pv:xmlVector><pv:ele>0</pv:ele><pv:ele>0</pv:ele></pv:xmlVector>";
  EXPECT_EQ(out(spatial), expected("<etaNodes>" + two + "</etaNodes><xiNodes>" + two + "</xiNodes>"));
}

// Every drawing setting defined as it stands, in an element of its vocabulary type.
TEST_F(VisualisationTest, EveryDrawingSettingIsValid) {
  // The type names are qualified, and their prefixes jv and fb are bound in the schema generated
  // below. Renaming a prefix there means changing this table too.
  struct Case {
      const char *type;
      std::function<JVKGLMRColoreBodyWidget *()> make;
  } cases[] = {
    {"jv:GlimraColoredBody", [] { return new JVKGLMRColoreBodyWidget(getBlueColor()); }},
    {"jv:GlimraLine", [] { return new LineJVKGLMRWidget; }},
    {"jv:GlimraPlane", [] { return new PlaneJVKGLMRWidget; }},
    {"jv:GlimraPlanarContour", [] { return new PlanarContourJVKGLMRWidget; }},
    {"jv:GlimraSpatialContour", [] { return new SpatialContourJVKGLMRWidget; }},
    {"jv:GlimraFrame", [] { return new FrameJVKGLMRWidget; }},
    {"jv:GlimraArrow",
     [] { return new ArrowJVKGLMRWidget(getBlueColor(), ArrowJVKGLMRWidget::getColorRepresentation(), 2); }},
    {"jv:GlimraInteractionArrow",
     [] { return new InteractionArrowJVKGLMRWidget(ArrowJVKGLMRWidget::getColorRepresentation()); }},
    {"jv:GlimraFrictionArrow", [] { return new FrictionArrowJVKGLMRWidget; }},
    {"jv:GlimraCoilSpring",
     [] { return new CoilSpringJVKGLMRWidget(CoilSpringJVKGLMRWidget::getColorRepresentation()); }},
    {"fb:GlimraExternalFlexibleFfrBody",
     [] { return new ExternalFlexibleFfrBodyJVKGLMRWidget(FlexibleBodyJVKGLMRWidget::getColorRepresentation()); }},
  };
  std::string elements, content;
  int k = 0;
  for (const Case &c : cases) {
    std::unique_ptr<JVKGLMRColoreBodyWidget> w(c.make());
    for (ExtWidget *row : w->getRows())
      row->setActive(true);
    // The number keeps the element names unique and points to the case in xmllint's report: s0 is
    // the coloured body and s5 the frame.
    const std::string name = "s" + std::to_string(k++);
    // Declarations and content grow in the same pass, as the xs:sequence of the host accepts its
    // elements only in the declared order.
    elements += "<xs:element name='" + name + "' type='" + c.type + "'/>";
    // The host schema sets elementFormDefault to qualified, so its local elements need the
    // urn:test namespace and with it the prefix t.
    DOMElement *e = property("", "t:" + name, "xmlns:t='urn:test'");
    w->writeXMLFile(e);
    content += serialize(e);
  }
  const std::string xsd = dir / "host.xsd";
  // The imports bring in the real schemas for the two vocabularies, so the types are checked as
  // shipped while the host only gives each one an element to stand in.
  jorvak_test::writeFile(xsd, "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:jv='" +
                                std::string(Plexary::jorvakURI) + "' xmlns:fb='" + Plexary::jorvakFlexibleBodyURI +
                                "' targetNamespace='urn:test' elementFormDefault='qualified'>"
                                "<xs:import namespace='" +
                                Plexary::jorvakURI +
                                "' schemaLocation='" JORVAKGUI_JORVAK_SCHEMA "'/>"
                                "<xs:import namespace='" +
                                Plexary::jorvakFlexibleBodyURI +
                                "' schemaLocation='" JORVAKGUI_FLEXIBLEBODY_SCHEMA "'/>"
                                "<xs:element name='host'><xs:complexType><xs:sequence>" +
                                elements + "</xs:sequence></xs:complexType></xs:element></xs:schema>");
  // One run validates all cases together, with the generated schema in place of the build's own.
  EXPECT_EQ(invalid("<t:host xmlns:t='urn:test'>" + content + "</t:host>", xsd.c_str()), "");

  // The screen annotation with its scale defined.
  IvScreenAnnotationWidget annotation("IvScreenAnnotation", GLIMRA % "IvScreenAnnotation");
  for (ExtWidget *row : annotation.getRows())
    row->setActive(true);
  EXPECT_EQ(invalidObject(annotation), "");
}

TEST_F(VisualisationTest, KernelEnvironment) {
  const std::string g = "<accelerationOfGravity unit='m/s^2'><pv:xmlVector><pv:ele>0</pv:ele><pv:ele>0</pv:ele>"
                        "<pv:ele>0</pv:ele></pv:xmlVector></accelerationOfGravity>";
  const std::string env = "<JorvakEnvironment" + xmlns() + ">";
  JorvakEnvironmentWidget fresh;
  // Gravity is written even when nobody has set it, so a fresh environment is complete and passes
  // the schema check that follows.
  EXPECT_EQ(out(fresh), expected(env + g + "</JorvakEnvironment>"));
  EXPECT_EQ(invalid(serialize(fresh.writeXMLFile(property(""))), JORVAKGUI_JORVAK_SCHEMA), "");

  // Each pair holds the text read and the text expected. An empty second entry stands for an
  // unchanged round trip, which saves repeating the long literals.
  const std::string cases[][2] = {
    // No gravity: the zero vector is written.
    {env + "</JorvakEnvironment>", env + g + "</JorvakEnvironment>"},
    // Objects in order, their names kept, an unknown kind raw.
    {env + g + "<glimraObject><Cuboid" + gl +
       " name='box'><length unit='m'><pv:xmlVector><pv:ele>1</pv:ele>"
       "<pv:ele>2</pv:ele><pv:ele>3</pv:ele></pv:xmlVector></length></Cuboid><Sphere" +
       gl + " name='ball'><radius unit='m'>1</radius></Sphere><Grid" + gl +
       " name='g'><xSize>3</xSize></Grid></glimraObject></JorvakEnvironment>",
     ""},
    // An unchanged OK keeps a unit the choice does not offer.
    {env +
       "<accelerationOfGravity unit='mm/s^2'><pv:xmlVector><pv:ele>0</pv:ele><pv:ele>-9810</pv:ele><pv:ele>0</pv:ele>"
       "</pv:xmlVector></accelerationOfGravity></JorvakEnvironment>",
     ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c[0]);
    WidgetFactoryFor<EnvironmentWidget> environments;
    ChoiceWidget w(&environments, QBoxLayout::TopToBottom, 1);
    w.initializeUsingXML(first(c[0]));
    // Confirms that the choice settled on the environment class before its output is compared.
    ASSERT_NE(dynamic_cast<JorvakEnvironmentWidget *>(w.getWidgetVirtual()), nullptr);
    EXPECT_EQ(out(w), expected(c[1].empty() ? c[0] : c[1]));
  }
  JorvakEnvironmentWidget objects;
  // Reads the second pair again, the one with three objects. Reordering the table would break the
  // counts below.
  objects.initializeUsingXML(first(cases[1][0]));
  // An assertion rather than an expectation, because the lines below access the entries 0 and 2.
  ASSERT_EQ(objects.getObjects()->getSize(), 3);
  EXPECT_EQ(static_cast<ChoiceWidget *>(objects.getObjects()->getWidgetVirtual(0))->getComboBox()->currentText(),
            "Cuboid");
  EXPECT_EQ(static_cast<ChoiceWidget *>(objects.getObjects()->getWidgetVirtual(2))->getComboBox()->currentText(),
            "Unknown object");
  EXPECT_EQ(objects.getObjects()->getSpinBox()->maximum(), 100);
}

}

namespace {

// Passes every visualisation of a model through its widget: the objects of glimraRigidBody,
// the contours' and observers' drawing switches and the environment; each element's content
// is replaced by what the widget writes.
void passThroughWidgets(DOMElement *e) {
  // Only the local name decides, so the prefix a model uses for its namespace does not matter.
  const std::string name = Plexary::X() % e->getLocalName();
  // Reading has to come before clearing, because the widget takes its values from the children
  // about to go. removeChild only detaches a node, so release() is needed to give its memory back
  // to the document.
  auto rewrite = [e](Widget &w, bool own) {
    w.initializeUsingXML(own ? e : e->getFirstElementChild());
    while (e->getFirstChild())
      e->removeChild(e->getFirstChild())->release();
    w.writeXMLFile(e);
  };
  if (name == "glimraRigidBody") {
    // The choice reads the element itself here, not its first child, and is built with 0 as last
    // argument where the environments below use 1 and pass the child. The two must be changed
    // together.
    GLMRRigidBodyWidgetFactory factory;
    ChoiceWidget choice(&factory, QBoxLayout::TopToBottom, 0);
    choice.initializeUsingXML(e);
    while (e->getFirstChild())
      e->removeChild(e->getFirstChild())->release();
    choice.writeXMLFile(e);
    return;
  }
  // The exact name has to be tested before the prefix below, which would match it as well and send
  // it to the arrow widget.
  if (name == "enableGlimra") {
    JVKGLMRColoreBodyWidget w(getBlueColor());
    return rewrite(w, true);
  }
  // Searching backwards from position 0 can only match at the start, so this is a test for the
  // prefix. A longer name beginning with enableGlimra gets the interaction arrow.
  if (name.rfind("enableGlimra", 0) == 0) {
    InteractionArrowJVKGLMRWidget w(ArrowJVKGLMRWidget::getColorRepresentation());
    return rewrite(w, true);
  }
  if (name == "environments") {
    WidgetFactoryFor<EnvironmentWidget> environments;
    ChoiceWidget choice(&environments, QBoxLayout::TopToBottom, 1);
    // Needs an element child to be present. Only the first one is replaced; it is read, then
    // removed, and the rewritten one is added to the parent.
    choice.initializeUsingXML(e->getFirstElementChild());
    e->removeChild(e->getFirstElementChild())->release();
    choice.writeXMLFile(e);
    return;
  }
  // The recursion changes what lies inside c but leaves c in its place, so stepping on to its
  // sibling stays valid. Elements handled above return early and are not searched further.
  for (DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
    passThroughWidgets(c);
}

TEST_F(VisualisationTest, ModelsRunEqualWithTheirVisualisationThroughTheWidgets) {
  for (const std::string model : {"bouncing_ball", "rolling_wheel"}) {
    SCOPED_TRACE(model);
    const std::string source = std::string(JORVAK_EXAMPLE_MODELS) + "/" + model + ".jorvak.xml";
    const std::string here = dir / model;
    // The directory must exist before the property file and the edited model are written into it.
    std::filesystem::create_directories(here);
    // This model comes with a property file. Copying it next to the edited model gives both runs
    // the file in the same relative place.
    if (model == "rolling_wheel")
      std::filesystem::copy_file(std::string(JORVAK_EXAMPLE_MODELS) + "/rolling_wheel.prop",
                                 here + "/rolling_wheel.prop");
    xercesc::DOMDocument *doc = document(model + "/edited.jorvak.xml", jorvak_test::readFile(source));
    passThroughWidgets(doc->getDocumentElement());
    const std::string edited = here + "/edited.jorvak.xml";
    jorvak_test::writeFile(edited, serialize(doc));
    // Each run gets its own output directory, so the second cannot overwrite the results of the
    // first. An empty string means success; after a failure there would be nothing meaningful to
    // compare.
    ASSERT_EQ(runModel(JORVAKGUI_FLATXML, source, here + "/a"), "");
    ASSERT_EQ(runModel(JORVAKGUI_FLATXML, edited, here + "/b"), "");
    int compared = 0;
    for (const auto &f : std::filesystem::directory_iterator(here + "/a"))
      if (const std::string ext = f.path().extension().string();
          ext == ".jvkh5" || ext == ".glmrh5" || ext == ".glmrx") {
        // Results are paired by file name: each relevant file of the first run is looked up under
        // the same name in the second.
        const std::string a = f.path().string(), b = here + "/b/" + f.path().filename().string();
        // The .glmrx files are compared as canonical XML, so differences of mere notation do not
        // count. The other two kinds are compared dataset by dataset instead of byte by byte.
        if (ext == ".glmrx")
          EXPECT_EQ(canonical(b, true), canonical(a, true));
        else
          EXPECT_EQ(differingDatasets(a, b), "") << a;
        ++compared;
      }
    // Guards against passing with nothing compared: without output files the loop would run
    // through silently. Each model has to yield exactly three.
    EXPECT_EQ(compared, 3);
  }
}

}
