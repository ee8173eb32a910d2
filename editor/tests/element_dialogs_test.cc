// The element dialogs' base and the frames' dialogs on a project read as the window reads one:
// what an unchanged OK keeps, what a new element gets, every optional row defined (validated
// by the schemas), the forms a value is read into, and the internal frame in its owner.
#include "editor/tests/element_dialogs_fixture.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/kinds.h"
#include "editor/dialogs/elements/element_property_dialog.h"
#include "editor/elements/bodies.h"
#include "editor/elements/mechanical_links.h"
#include "editor/dialogs/elements/body_dialogs.h"
#include "editor/dialogs/elements/contour_dialogs.h"
#include "editor/dialogs/elements/frame_dialogs.h"
#include "editor/dialogs/elements/group_dialogs.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/frame_widgets.h"
#include "editor/widgets/table_widgets.h"
#include "testsupport/files_under.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include "editor/core/group.h"
#include "editor/widgets/list_widget.h"
#include "editor/widgets/values/variable_widget.h"
#include "testsupport/child_process.h"
#include "testsupport/model_run_test.h"
#include <filesystem>
#include <sstream>
#include "editor/core/embed.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;
using namespace xercesc;

namespace jorvakgui_test {

namespace {

// A system of the schemas' form around `frames`, `groups` and `objects`.
std::string model(const std::string &frames, const std::string &groups = "", const std::string &objects = "",
                  const std::string &contours = "") {
  // The arguments come in another order than the containers: contours are the last argument but
  // are written before the groups, so a model of contours alone passes three empty strings first.
  // The prefix jv is bound here because plot feature values such as jv:position use it. The
  // environments text is searched for literally by the test of foreign environments, so a change
  // of its spelling must be made there too.
  return "<x:JorvakProject name='Project'" + xmlns() + " xmlns:jv='" + Plexary::jorvakURI +
         "'><pv:evaluator>octave</pv:evaluator><DynamicSystemSolver name='S'><frames>" + frames + "</frames><contours>" +
         contours + "</contours><groups>" + groups + "</groups><objects>" + objects +
         "</objects><links/><constraints/><observers/>"
         "<environments><JorvakEnvironment><accelerationOfGravity>[0;0;-9.81]</accelerationOfGravity></JorvakEnvironment>"
         "</environments></DynamicSystemSolver><DOPRI5Integrator><startTime>0</startTime><endTime>1</endTime>"
         "<plotStepSize>1e-2</plotStepSize></DOPRI5Integrator></x:JorvakProject>";
}

// Tabs are listed from left to right, so comparing the whole vector checks order and number as
// well as the titles.
std::vector<QString> tabNames(const PropertyDialog &d) {
  std::vector<QString> names;
  for (int i = 0; i < d.getTabWidget()->count(); ++i)
    names.push_back(d.getTabWidget()->tabText(i));
  return names;
}

// Only a row whose outermost widget is itself a choice has a form name. For another widget the
// result is an empty string, so a comparison with a form name fails with a readable message and
// nothing is dereferenced.
QString choiceName(ExtWidget *row) {
  auto *c = dynamic_cast<ChoiceWidget *>(row->getWidgetVirtual());
  return c ? c->getComboBox()->currentText() : QString();
}

}

// --- The base ---------------------------------------------------------------------------------

TEST_F(ElementDialogTest, AnUnchangedOkKeepsNameCommentPlotFeaturesAndPlotAttributes) {
  // The content mixes what a writer could easily normalize: a name with a blank, a leading
  // comment, one feature switched on and one off, and two attribute types, one holding an
  // expression instead of a number.
  const std::string frame = "<FixedRelativeFrame name='a b'><!--c--><plotFeature value='jv:position'>1</plotFeature>"
                            "<plotFeature value='jv:velocity'>0</plotFeature><plotAttributeInt name='n'>3"
                            "</plotAttributeInt><plotAttributeFloat name='f'>2*a</plotAttributeFloat>"
                            "<enableGlimra/></FixedRelativeFrame>";
  load(model(frame));
  // Index 0 is the system's internal frame I, so the first frame of the XML has index 1. The same
  // holds wherever getFrame(1) is used on the system.
  Frame *f = project->getDynamicSystemSolver()->getFrame(1);
  ASSERT_NE(f, nullptr);
  const std::string before = normal(f->getXMLElement());
  ElementPropertyDialog &d = open(f);
  EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Kinematics", "Visualization", "Plot", "Comment"}));
  EXPECT_EQ(d.getNameRow()->getFirstWidget<TextWidget>()->getText(), "a b");
  EXPECT_EQ(d.getCommentWidget()->getComment(), "c");
  apply();
  EXPECT_EQ(normal(f->getXMLElement()), before);
  EXPECT_EQ(f->getName(), "a b");
  // The second apply goes through the same open dialog. A writer that added its elements without
  // taking away those of the previous write would pass the first comparison and double them here.
  apply();
  EXPECT_EQ(normal(f->getXMLElement()), before) << "attributes survive any number of applies";
  EXPECT_EQ(invalid(), "");
}

// Plot features are read only from the start of the element's content, and plot attributes only
// directly behind them. Whatever the dialog has not read is lost on the next write. In the second
// case the feature leads and is kept, but x ends the reading, so both x and the attribute behind
// it are gone after the apply.
TEST_F(ElementDialogTest, PlotFeaturesAndAttributesOnlyCountWhereTheyLead) {
  struct Case {
      const char *content;
      std::vector<std::string> after;
  };
  const Case cases[] = {
    // Another element first: the features are not read and go.
    {"<x/><plotFeature value='jv:position'>1</plotFeature>", {"enableGlimra"}},
    // Attributes apart from the features are not kept.
    {"<plotFeature value='jv:position'>1</plotFeature><x/><plotAttribute name='p'/>", {"plotFeature", "enableGlimra"}},
    {"<plotAttribute name='p'>text</plotAttribute><plotAttributeString name='s'/>",
     {"plotAttribute", "plotAttributeString", "enableGlimra"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.content);
    load(model(std::string("<FixedRelativeFrame xmlns:x='urn:x' name='F'>") + c.content + "</FixedRelativeFrame>"));
    Frame *f = project->getDynamicSystemSolver()->getFrame(1);
    open(f);
    // The frames here carry no switch, so the row starts inactive and one click turns it on. That
    // puts enableGlimra at the end of each expected list and proves that the apply did write.
    click(row(*dialog, "Enable glimra"));
    apply();
    EXPECT_EQ(childNames(f->getXMLElement()), c.after);
  }
  // A string attribute without text is written empty.
  DOMElement *e = project->getDynamicSystemSolver()->getFrame(1)->getXMLElement();
  // The project still holds the last case of the loop, whose element begins with a plotAttribute
  // named p followed by a plotAttributeString without text.
  EXPECT_EQ(Plexary::X() % child(e, "plotAttributeString")->getTextContent(), "");
  EXPECT_EQ(Plexary::wrapElement(e->getFirstElementChild())->getAttribute("name"), "p");
}

TEST_F(ElementDialogTest, ANewElementGetsItsNameAndSwitchOnItsFirstApply) {
  // The window adds a new element with its name only and shows its dialog unfilled.
  load(model("<FixedRelativeFrame name='New'/>"));
  Frame *f = project->getDynamicSystemSolver()->getFrame(1);
  DOMElement *e = f->getXMLElement();
  // The second argument false leaves the widgets at their initial state instead of filling them
  // from the element. This is why enableGlimra appears after the apply, whereas a frame that was
  // read without a switch keeps the row off.
  ElementPropertyDialog &d = open(f, false);
  // Until the first apply the new element has only its name, and the dialog cannot be cancelled:
  // the flag is false and the button disabled. The apply below turns the flag to true.
  EXPECT_FALSE(d.getCancel());
  EXPECT_FALSE(d.getButtonBox()->button(QDialogButtonBox::Cancel)->isEnabled());
  EXPECT_EQ(d.getNameRow()->getFirstWidget<TextWidget>()->getText(), "New");
  apply();
  // The whole element is compared, not just its child names, so an optional row that wrote its
  // default value without being asked would show up here as well.
  EXPECT_EQ(canonical(text(f), false), canonical("<FixedRelativeFrame xmlns='" + std::string(Plexary::jorvakURI) +
                                                     "' name='New'><enableGlimra/></FixedRelativeFrame>",
                                                   false));
  EXPECT_TRUE(d.getCancel());
  // An empty comment removes the comment; an empty name is written as it is.
  d.getCommentWidget()->setComment("note");
  apply();
  // The comment has to be the first node of the element, in front of enableGlimra. Once it is
  // removed the switch is first again, so getFirstChild is not null in the check after the second
  // apply.
  EXPECT_EQ(e->getFirstChild()->getNodeType(), DOMNode::COMMENT_NODE);
  d.getCommentWidget()->setComment("");
  d.getNameRow()->getFirstWidget<TextWidget>()->setText("");
  apply();
  EXPECT_NE(e->getFirstChild()->getNodeType(), DOMNode::COMMENT_NODE);
  // The attribute has to exist and be empty. getAttribute alone would give an empty string for an
  // absent attribute too, so it could not tell the two apart.
  EXPECT_TRUE(Plexary::wrapElement(e)->hasAttribute("name"));
  EXPECT_EQ(Plexary::wrapElement(e)->getAttribute("name"), "");
}

// --- Frames -----------------------------------------------------------------------------------

TEST_F(ElementDialogTest, AFixedRelativeFrameWithEveryRowDefined) {
  load(model("<FixedRelativeFrame name='P'/><FixedRelativeFrame name='Q'/>"));
  Frame *p = project->getDynamicSystemSolver()->getFrame(1);
  ElementPropertyDialog &d = open(p);
  auto *reference = row(d, "Frame of reference")->getFirstWidget<ParentFrameOfReferenceWidget>();
  std::vector<QString> offered;
  for (int i = 0; i < reference->getComboBox()->count(); ++i)
    offered.push_back(reference->getComboBox()->itemText(i));
  EXPECT_EQ(offered, (std::vector<QString>{"../Frame[I]", "../Frame[Q]"})) << "never the frame itself";
  for (const char *label : {"Enable glimra", "Frame of reference", "Relative position", "Relative orientation"})
    click(row(d, label));
  apply();
  DOMElement *e = p->getXMLElement();
  // The rows are written in this order whatever the order of the clicks, because the schema
  // prescribes a sequence. The validation at the end would reject the same elements in another
  // order.
  EXPECT_EQ(childNames(e), (std::vector<std::string>{"enableGlimra", "frameOfReference", "relativePosition",
                                                     "relativeOrientation"}));
  // Nothing was selected in the list, so switching the row on takes its first entry, the internal
  // frame.
  EXPECT_EQ(Plexary::wrapElement(child(e, "frameOfReference"))->getAttribute("ref"), "../Frame[I]");
  EXPECT_EQ(Plexary::wrapElement(child(e, "relativePosition"))->getAttribute("unit"), "m");
  EXPECT_EQ(Plexary::X() % child(e, "relativeOrientation")->getFirstElementChild()->getLocalName(), "aboutX");
  EXPECT_EQ(invalid(), "");
}

// The content of an element decides which form its row opens in: plain text gives Editor, an
// xmlVector gives Vector, and a rotation opens in the form named after its child element. The
// unchanged apply then shows that the form writes the same structure back, with the unit mm kept
// and no unit added where none was given.
TEST_F(ElementDialogTest, FrameValuesOpenInTheFormThatReadsThem) {
  struct Case {
      const char *content;
      const char *label;
      const char *form;
  };
  const Case cases[] = {
    {"<relativePosition>[1;2;3]</relativePosition>", "Relative position", "Editor"},
    {"<relativePosition unit='mm'><pv:xmlVector><pv:ele>1</pv:ele><pv:ele>2</pv:ele><pv:ele>3</pv:ele></pv:xmlVector>"
     "</relativePosition>",
     "Relative position", "Vector"},
    {"<relativeOrientation><pv:cardan><pv:alpha>0</pv:alpha><pv:beta>1</pv:beta><pv:gamma>0</pv:gamma></pv:cardan>"
     "</relativeOrientation>",
     "Relative orientation", "Cardan"},
    {"<relativeOrientation><pv:aboutZ unit='degree'>30</pv:aboutZ></relativeOrientation>", "Relative orientation",
     "AboutZ"},
    // Without a unit an angle is in radians and stays so.
    {"<relativeOrientation><pv:aboutY>0.5</pv:aboutY></relativeOrientation>", "Relative orientation", "AboutY"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.content);
    load(model(std::string("<FixedRelativeFrame name='P'>") + c.content + "</FixedRelativeFrame>"));
    Frame *p = project->getDynamicSystemSolver()->getFrame(1);
    const std::string before = normal(p->getXMLElement());
    open(p);
    // The fixture's dialog member is the one opened last, so the row has to be looked up again
    // after each open. A row pointer from an earlier pass would belong to a dialog that has been
    // replaced.
    ExtWidget *r = row(*dialog, c.label);
    // The value was present in the XML, so reading must have switched the optional row on. An
    // inactive row would drop the value on apply.
    EXPECT_TRUE(r->isActive());
    EXPECT_EQ(choiceName(r), c.form);
    apply();
    EXPECT_EQ(normal(p->getXMLElement()), before);
  }
}

TEST_F(ElementDialogTest, AReferenceToNoFrameIsKeptAsTyped) {
  load(model("<FixedRelativeFrame name='P'><frameOfReference ref='../Frame[Gone]'/></FixedRelativeFrame>"));
  Frame *p = project->getDynamicSystemSolver()->getFrame(1);
  // Frame[Gone] names no frame of the system, so it is not among the offered entries. Falling back
  // to the first entry would silently place P relative to I, which the comparison would show as a
  // changed ref.
  const std::string before = normal(p->getXMLElement());
  open(p);
  apply();
  EXPECT_EQ(normal(p->getXMLElement()), before);
}

TEST_F(ElementDialogTest, TheInternalFrameWritesOnlyItsSettingsInItsOwner) {
  load(model("<FixedRelativeFrame name='P'/>"));
  DynamicSystemSolver *system = project->getDynamicSystemSolver();
  // The internal frame has no element of its own. Its settings stand in the element of its owner
  // under names ending in FrameI, so this test watches the system's element and not the frame's.
  Frame *i = system->getFrame(0);
  ASSERT_EQ(i->getName(), "I");
  DOMElement *s = system->getXMLElement();
  const std::string before = normal(s);
  ElementPropertyDialog &d = open(i);
  EXPECT_TRUE(d.getNameRow()->getFirstWidget<TextWidget>()->isReadOnly());
  EXPECT_EQ(d.getNameRow()->getFirstWidget<TextWidget>()->getText(), "I");
  EXPECT_FALSE(row(d, "Enable glimra")->isActive()) << "the system holds no switch";
  apply();
  EXPECT_EQ(normal(s), before) << "an unchanged OK writes nothing";
  click(row(d, "Enable glimra"));
  auto *features = d.getPlotFeatureRow()->getFirstWidget<PlotFeatureWidget>();
  // One row in the plot feature table is one plotFeatureFrameI element after the apply.
  features->changeNumberOfRows(1);
  apply();
  const std::vector<std::string> names = childNames(s);
  auto at = std::find(names.begin(), names.end(), "observers");
  ASSERT_NE(at, names.end());
  // The settings belong between the last container, observers, and environments, with the switch
  // before the plot features. Appending them at the end of the system would break the schema's
  // sequence.
  EXPECT_EQ(std::vector<std::string>(at + 1, names.end()),
            (std::vector<std::string>{"enableGlimraFrameI", "plotFeatureFrameI", "environments"}));
  EXPECT_EQ(Plexary::wrapElement(s)->getAttribute("name"), "S");
  EXPECT_EQ(invalid(), "");
  // Reading it back shows what was written.
  open(i);
  EXPECT_TRUE(row(*dialog, "Enable glimra")->isActive());
  EXPECT_EQ(dialog->getPlotFeatureRow()->getFirstWidget<PlotFeatureWidget>()->getSize(), 1);
}

TEST_F(ElementDialogTest, ABodysFrameKeepsItsSettingsWhereTheyStand) {
  // The switch of frame C stands behind the body's own rows and has a size child. The comparison
  // of the whole body shows that opening the frame's dialog neither moves the switch nor loses its
  // content.
  load(model("", "", "<RigidBody name='B'><frames/><contours/><mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0,1]"
                     "</inertiaTensor><glimraRigidBody/><enableGlimraFrameC><size>2</size></enableGlimraFrameC>"
                     "</RigidBody>"));
  Object *body = project->getDynamicSystemSolver()->getObject(0);
  // A body's frame 0 is its internal frame C, the counterpart of the system's frame I.
  Frame *c = body->getFrame(0);
  ASSERT_EQ(c->getName(), "C");
  const std::string before = normal(body->getXMLElement());
  open(c);
  apply();
  EXPECT_EQ(normal(body->getXMLElement()), before);
  dialog->getPlotFeatureRow()->getFirstWidget<PlotFeatureWidget>()->changeNumberOfRows(1);
  apply();
  // The new element goes behind enableGlimraFrameC, which was the last child until now, so the
  // switch again comes before the plot features.
  EXPECT_EQ(childNames(body->getXMLElement()).back(), "plotFeatureFrameC");
}

// --- Contours ---------------------------------------------------------------------------------

TEST_F(ElementDialogTest, ANewShapeGetsItsMandatoryRowsAndItsSwitch) {
  // The field written lists the child names in document order after the first apply of an unfilled
  // dialog: first the rows that cannot be switched off, then the switch, which is on in a new
  // element.
  struct Case {
      const char *tag;
      std::vector<std::string> written;
  };
  const Case cases[] = {
    {"Point", {"enableGlimra"}},
    {"Line", {"enableGlimra"}},
    {"Plane", {"enableGlimra"}},
    {"Sphere", {"radius", "enableGlimra"}},
    {"Circle", {"radius", "enableGlimra"}},
    {"Cylinder", {"radius", "height", "enableGlimra"}},
    {"Cuboid", {"length", "enableGlimra"}},
    {"LineSegment", {"length", "enableGlimra"}},
    {"Disk", {"outerRadius", "width", "enableGlimra"}},
    {"CylindricalGear", {"numberOfTeeth", "width", "enableGlimra"}},
    {"Rack", {"numberOfTeeth", "height", "width", "enableGlimra"}},
    {"BevelGear", {"numberOfTeeth", "width", "enableGlimra"}},
    {"PlanarGear", {"numberOfTeeth", "height", "width", "enableGlimra"}},
    {"PlanarContour", {"nodes", "contourFunction", "enableGlimra"}},
    {"SpatialContour", {"etaNodes", "xiNodes", "contourFunction", "enableGlimra"}},
    {"PlanarNurbsContour", {"controlPoints", "numberOfControlPoints", "enableGlimra"}},
    {"SpatialNurbsContour", {"controlPoints", "numberOfEtaControlPoints", "numberOfXiControlPoints", "enableGlimra"}},
    {"Tyre", {"radius", "enableGlimra"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    load(model("", "", "", std::string("<") + c.tag + " name='C'/>"));
    Contour *contour = project->getDynamicSystemSolver()->getContour(0);
    ASSERT_NE(contour, nullptr);
    ElementPropertyDialog &d = open(contour, false);
    // The class name is put together from the tag, for example JorvakGUI::SpherePropertyDialog for
    // Sphere. Qt reports the nearest class that declares Q_OBJECT, so a dialog without that macro
    // would give the name of its base class and fail here.
    EXPECT_EQ(std::string(d.metaObject()->className()), std::string("JorvakGUI::") + c.tag + "PropertyDialog");
    // A contour has no Kinematics tab, so Visualization is the second one. For a frame it is the
    // third.
    EXPECT_EQ(d.getTabWidget()->tabText(1), "Visualization");
    apply();
    EXPECT_EQ(childNames(contour->getXMLElement()), c.written);
    EXPECT_EQ(invalid(), "");
  }
  // A new sphere: radius 1 m.
  load(model("", "", "", "<Sphere name='C'/>"));
  Contour *sphere = project->getDynamicSystemSolver()->getContour(0);
  // No value is typed in, so the radius written below is the one the row itself starts with.
  open(sphere, false);
  apply();
  DOMElement *radius = child(sphere->getXMLElement(), "radius");
  EXPECT_EQ(Plexary::X() % radius->getTextContent(), "1");
  EXPECT_EQ(Plexary::wrapElement(radius)->getAttribute("unit"), "m");
}

TEST_F(ElementDialogTest, ShapesWithEveryRowDefinedValidateAndReadBackUnchanged) {
  const char *shapes[] = {"Point", "Line", "Plane", "Sphere", "Circle", "Cylinder", "Cuboid", "LineSegment", "Disk",
                          "CylindricalGear", "Rack", "BevelGear", "PlanarGear", "PlanarContour", "SpatialContour",
                          "PlanarNurbsContour", "SpatialNurbsContour", "Tyre"};
  for (const char *tag : shapes) {
    SCOPED_TRACE(tag);
    load(model("<FixedRelativeFrame name='P'/>", "", "", std::string("<") + tag + " name='C'/>"));
    Contour *contour = project->getDynamicSystemSolver()->getContour(0);
    ElementPropertyDialog &d = open(contour);
    // Here the dialog is filled from an element that has no switch, so the row is off. The test of
    // new shapes opens the same dialogs unfilled and finds the switch on.
    EXPECT_FALSE(row(d, "Enable glimra")->isActive()) << "read without a switch";
    // A click toggles a row, so those already active are skipped, and mandatory rows have no check
    // box to click. After the loop each row of the dialog is defined.
    for (ExtWidget *r : d.getRows())
      if (r->isCheckable() && !r->isActive())
        click(r);
    apply();
    const std::vector<std::string> names = childNames(contour->getXMLElement());
    // This guards the fixed indices below. ASSERT stops the test here, whereas EXPECT would go on
    // and read beyond the end of a shorter vector.
    ASSERT_GE(names.size(), 3u);
    // The rows common to all these shapes enclose the shape's own: thickness and the frame of
    // reference come first and the switch last. The validation then checks the order of the rows
    // in between.
    EXPECT_EQ(names[0], "thickness");
    EXPECT_EQ(names[1], "frameOfReference");
    EXPECT_EQ(names.back(), "enableGlimra");
    EXPECT_EQ(invalid(), "");
    // The text written with each row defined becomes the reference. A fresh dialog has to read
    // each of these values and write it again in the same form.
    const std::string written = normal(contour->getXMLElement());
    open(contour);
    apply();
    EXPECT_EQ(normal(contour->getXMLElement()), written);
  }
}

TEST_F(ElementDialogTest, AGearsRowsCarryTheirUnits) {
  struct Case {
      const char *tag;
      std::vector<std::string> rows;
  };
  const Case cases[] = {
    {"CylindricalGear", {"numberOfTeeth", "width", "helixAngle", "module", "pressureAngle", "backlash",
                         "externalToothed", "outsideRadius"}},
    {"Rack", {"numberOfTeeth", "height", "width", "helixAngle", "module", "pressureAngle", "backlash"}},
    {"BevelGear", {"numberOfTeeth", "width", "helixAngle", "pitchAngle", "module", "pressureAngle", "backlash"}},
    {"PlanarGear", {"numberOfTeeth", "height", "width", "helixAngle", "module", "pressureAngle", "backlash"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    // The number of teeth is an expression over two lines. A single-line field could not hold the
    // line break, so the row has to open as Editor and give the break back unchanged.
    load(model("", "", "", std::string("<") + c.tag + " name='G'><numberOfTeeth>2*a\n+1</numberOfTeeth></" + c.tag + ">"));
    Contour *gear = project->getDynamicSystemSolver()->getContour(0);
    ElementPropertyDialog &d = open(gear);
    EXPECT_EQ(choiceName(row(d, "Number of teeth")), "Editor") << "a text of two lines";
    // Thickness and the frame of reference are left off so that the expected list holds the gear's
    // own rows only. A row's objectName is compared with its label here.
    for (ExtWidget *r : d.getRows())
      if (r->isCheckable() && !r->isActive() && r->objectName() != "Thickness" && r->objectName() != "Frame of reference")
        click(r);
    apply();
    DOMElement *e = gear->getXMLElement();
    // The list is copied because the table is const. The switch was off after reading and is
    // turned on by the loop, so it ends each list.
    std::vector<std::string> expected = c.rows;
    expected.push_back("enableGlimra");
    EXPECT_EQ(childNames(e), expected);
    EXPECT_EQ(Plexary::X() % child(e, "numberOfTeeth")->getTextContent(), "2*a\n+1");
    // Lengths and angles open at their SI units: a parameter typed in means what it says.
    EXPECT_EQ(Plexary::X() % child(e, "width")->getTextContent(), "0.05");
    EXPECT_EQ(Plexary::wrapElement(child(e, "width"))->getAttribute("unit"), "m");
    // This is 20 degrees in radians: 20 * pi / 180 = 0.3490658503988659. All four gears in the
    // table have a width, a pressure angle and a module, so these checks need no distinction by
    // tag.
    EXPECT_EQ(Plexary::X() % child(e, "pressureAngle")->getTextContent(), "0.3490658503988659");
    EXPECT_EQ(Plexary::wrapElement(child(e, "pressureAngle"))->getAttribute("unit"), "rad");
    EXPECT_EQ(Plexary::X() % child(e, "module")->getTextContent(), "0.016");
    EXPECT_EQ(Plexary::wrapElement(child(e, "module"))->getAttribute("unit"), "m");
    EXPECT_EQ(invalid(), "");
  }
}

// The shape decides whether the contour parameters exist and how many there are: index 0 is flat
// and has none, index 1 has one and index 2 has two. The row of parameters follows the shape by
// itself, without a click of its own.
TEST_F(ElementDialogTest, ATyresShapeSizesItsContourParameters) {
  load(model("", "", "", "<Tyre name='T'/>"));
  Contour *tyre = project->getDynamicSystemSolver()->getContour(0);
  ElementPropertyDialog &d = open(tyre);
  ExtWidget *shape = row(d, "Shape of cross section contour"), *parameters = row(d, "Contour parameters");
  auto *combo = shape->getFirstWidget<TextChoiceWidget>();
  struct Case {
      int index;
      bool on;
      int size;
  };
  // Switching the shape on starts at index 0, so the parameters stay off.
  click(shape);
  EXPECT_FALSE(parameters->isActive()) << "flat: no parameters";
  // The order of the cases matters. It grows the vector from one entry to two, goes back to flat,
  // and then returns to two entries, which shows that the row is switched on again and has its
  // size after having been off.
  for (const Case &c : {Case{1, true, 1}, Case{2, true, 2}, Case{0, false, 0}, Case{2, true, 2}}) {
    SCOPED_TRACE(c.index);
    combo->setCurrentIndex(c.index);
    EXPECT_EQ(parameters->isActive(), c.on);
    if (c.on) {
      EXPECT_EQ(parameters->getFirstWidget<VariableWidget>()->rows(), c.size);
    }
  }
  apply();
  // The tyre was read without a switch, so no enableGlimra is written. The radius is a mandatory
  // row and appears although the XML had none.
  EXPECT_EQ(childNames(tyre->getXMLElement()),
            (std::vector<std::string>{"radius", "shapeOfCrossSectionContour", "contourParameters"}));
  EXPECT_EQ(invalid(), "");
  // The shape is still at index 2 with its parameters active. Switching the shape row off must
  // take the parameters with it, or they would be written without a shape they belong to.
  click(shape);
  EXPECT_FALSE(parameters->isActive()) << "no shape: no parameters";
}

TEST_F(ElementDialogTest, ATyreRenamesItsFormerRadiusInPlaceAndKeepsATypedShape) {
  load(model("", "", "",
             "<Tyre name='T'><unloadedRadius unit='cm'>30</unloadedRadius><rimRadius>0.2</rimRadius>"
             "<shapeOfCrossSectionContour>a?\"flat\":\"circular\"</shapeOfCrossSectionContour>"
             "<contourParameters><pv:xmlVector><pv:ele>1</pv:ele></pv:xmlVector></contourParameters></Tyre>"));
  Contour *tyre = project->getDynamicSystemSolver()->getContour(0);
  // The flag is cleared first, so the check after opening shows that reading this element set it.
  window.setProjectModified(false);
  open(tyre);
  // No apply has happened yet, so the element was renamed in the document while the dialog read
  // it. It is still the first child, in front of rimRadius, as the order of the rows requires.
  EXPECT_EQ(childNames(tyre->getXMLElement())[0], "radius") << "renamed on reading, in place";
  EXPECT_TRUE(window.modified);
  // The reference is taken after the renaming, since the renamed element is what the second dialog
  // finds. From here on an unchanged apply has to keep the unit cm, the rim radius and the shape.
  const std::string before = normal(tyre->getXMLElement());
  // The first dialog is destroyed before the second one is opened on the same element.
  dialog.reset();
  open(tyre);
  apply();
  EXPECT_EQ(normal(tyre->getXMLElement()), before);
  // The typed shape is an expression and matches none of the listed shapes. It has to be kept as
  // text instead of being replaced by the nearest or first entry.
  EXPECT_EQ(Plexary::X() % child(tyre->getXMLElement(), "shapeOfCrossSectionContour")->getTextContent(),
            "a?\"flat\":\"circular\"");
  EXPECT_EQ(invalid(), "");
}

// The collision shapes have no vocabulary in the tree: they are checked by what they write.
TEST_F(ElementDialogTest, CollisionShapesWriteTheirRowsInTheirVocabulary) {
  const std::string fcl = Plexary::jorvakFclURI;
  struct Case {
      const char *tag;
      std::vector<std::string> written;
  };
  const Case cases[] = {
    {"FclBox", {"length", "enableGlimra"}},
    {"FclSphere", {"radius", "enableGlimra"}},
    {"FclPlane", {"normal", "offset", "enableGlimra"}},
    {"FclMesh", {"vertices", "triangles", "enableGlimra"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    // The element is in the collision vocabulary through the prefix f, while the default namespace
    // around it stays the kernel's. The namespace of each child written therefore tells which
    // vocabulary the dialog chose.
    load(model("", "", "", std::string("<f:") + c.tag + " xmlns:f='" + fcl + "' name='C'/>"));
    Contour *contour = project->getDynamicSystemSolver()->getContour(0);
    ASSERT_NE(contour, nullptr);
    open(contour, false);
    apply();
    DOMElement *e = contour->getXMLElement();
    // Names are compared without their namespace, so the loop after this line is needed to check
    // that these children, the switch included, are in the collision vocabulary.
    EXPECT_EQ(childNames(e), c.written);
    for (DOMElement *k = e->getFirstElementChild(); k; k = k->getNextElementSibling())
      EXPECT_EQ(Plexary::X() % k->getNamespaceURI(), fcl);
    // Every row defined: the base rows stay in the kernel's vocabulary.
    for (ExtWidget *r : dialog->getRows())
      if (r->isCheckable() && !r->isActive())
        click(r);
    apply();
    const std::vector<std::string> names = childNames(e);
    // Four is the least number that makes sense here: the three optional rows checked by index
    // below and at least one row of the shape itself.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], "thickness");
    EXPECT_EQ(Plexary::X() % e->getFirstElementChild()->getNamespaceURI(), std::string(Plexary::jorvakURI));
    EXPECT_EQ(names[1], "frameOfReference");
    // The row common to the collision shapes comes behind the base rows and in front of those of
    // the single shape.
    EXPECT_EQ(names[2], "computeLocalAABB");
  }
  load(model("", "", "", "<f:FclPlane xmlns:f='" + fcl + "' name='C'/>"));
  Contour *plane = project->getDynamicSystemSolver()->getContour(0);
  open(plane, false);
  apply();
  DOMElement *offset = child(plane->getXMLElement(), "offset");
  EXPECT_EQ(Plexary::X() % offset->getTextContent(), "0");
  // The offset is written without any unit attribute, whereas the normal, a direction, carries the
  // unit for dimensionless values.
  EXPECT_FALSE(Plexary::wrapElement(offset)->hasAttribute("unit"));
  EXPECT_EQ(Plexary::wrapElement(child(plane->getXMLElement(), "normal"))->getAttribute("unit"), "-");
  // A collision structure typed as an expression is kept.
  load(model("", "", "", "<f:FclMesh xmlns:f='" + fcl + "' name='M'><f:collisionStructure>a?\"OBB\":\"RSS\"" 
                         "</f:collisionStructure></f:FclMesh>"));
  Contour *mesh = project->getDynamicSystemSolver()->getContour(0);
  open(mesh);
  // The expression is none of the listed structures. As with a tyre's shape, an unchanged apply
  // has to write the typed text.
  apply();
  EXPECT_EQ(Plexary::X() % child(mesh->getXMLElement(), "collisionStructure")->getTextContent(),
            "a?\"OBB\":\"RSS\"");
}

TEST_F(ElementDialogTest, ContoursOnFlexibleBodiesWriteTheirVocabularyAndValidate) {
  const std::string flex = Plexary::jorvakFlexibleBodyURI;
  struct Case {
      const char *tag;
      std::vector<std::string> written;
  };
  const Case cases[] = {
    {"FlexiblePlanarNurbsContour", {"nodeNumbers", "enableGlimra"}},
    {"FlexiblePlanarFfrNurbsContour", {"nodeNumbers", "enableGlimra"}},
    {"FlexibleSpatialNurbsContour", {"nodeNumbers", "enableGlimra"}},
    {"FlexibleSpatialFfrNurbsContour", {"nodeNumbers", "enableGlimra"}},
    {"NodesContour", {"nodeNumbers", "enableGlimra"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    load(model("", "", "", std::string("<f:") + c.tag + " xmlns:f='" + flex + "' name='C'/>"));
    Contour *contour = project->getDynamicSystemSolver()->getContour(0);
    ASSERT_NE(contour, nullptr);
    ElementPropertyDialog &d = open(contour, false);
    // The lookup gives null for a label that no row has, which is how the absence of a row is
    // tested.
    EXPECT_EQ(row(d, "Frame of reference"), nullptr) << "no frame of reference on a flexible body";
    apply();
    DOMElement *e = contour->getXMLElement();
    EXPECT_EQ(childNames(e), c.written);
    EXPECT_EQ(Plexary::X() % e->getFirstElementChild()->getNamespaceURI(), flex);
    // This holds for the two tags containing Planar. Their node numbers begin as an empty vector,
    // written as a pair of brackets, and the check below shows that the schema accepts it.
    if (std::string(c.tag).find("Planar") != std::string::npos) {
      EXPECT_EQ(Plexary::X() % child(e, "nodeNumbers")->getTextContent(), "[]") << "a vector of no entries";
    }
    // Only the contour's element is validated, against the schema of the flexible bodies, because
    // the contour is not in the kernel's vocabulary.
    EXPECT_EQ(invalid(e, JORVAKGUI_FLEXIBLEBODY_SCHEMA), "");
    for (ExtWidget *r : d.getRows())
      if (r->isCheckable() && !r->isActive())
        click(r);
    apply();
    // With no frame of reference between them, thickness is followed directly by the contour's own
    // rows.
    EXPECT_EQ(childNames(e).front(), "thickness");
    EXPECT_EQ(invalid(e, JORVAKGUI_FLEXIBLEBODY_SCHEMA), "");
  }
}

TEST_F(ElementDialogTest, ADiskKeepsItsOrderAndACuboidItsForm) {
  load(model("", "", "",
             "<Disk name='D'><outerRadius unit='cm'>5</outerRadius><width>0.2</width><innerRadius>1</innerRadius>"
             "<enableGlimra><transparency>0.5</transparency></enableGlimra></Disk>"
             "<Cuboid name='C'><length>[1;2;3]</length></Cuboid>"));
  // Both contours stand in one model. After the second pass the open dialog is that of the cuboid,
  // which the check behind the loop relies on.
  for (int i = 0; i < 2; ++i) {
    Contour *c = project->getDynamicSystemSolver()->getContour(i);
    const std::string before = normal(c->getXMLElement());
    open(c);
    apply();
    EXPECT_EQ(normal(c->getXMLElement()), before) << c->getName().toStdString();
  }
  // The length was given as plain text, so it opens as Editor. Had it opened as a vector, the
  // apply would have written an xmlVector instead of the text.
  EXPECT_EQ(choiceName(row(*dialog, "Length")), "Editor");
}

// --- Groups and the system --------------------------------------------------------------------

TEST_F(ElementDialogTest, AGroupsFrameOfReferenceStandsRightBeforeItsFrames) {
  // A comment comes first and a setting of the group's internal frame last, so the frame of
  // reference has to find its place between them.
  const std::string group = "<Group name='G'><!--g--><frames/><contours/><groups/><objects/><links/><constraints/>"
                            "<observers/><enableGlimraFrameI/></Group>";
  load(model("<FixedRelativeFrame name='P'/>", group));
  Group *g = project->getDynamicSystemSolver()->getGroup(0);
  ASSERT_NE(g, nullptr);
  const std::string before = normal(g->getXMLElement());
  ElementPropertyDialog &d = open(g);
  // A group is not drawn itself, so it has no Visualization tab.
  EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Kinematics", "Plot", "Comment"}));
  EXPECT_FALSE(row(d, "Frame of reference")->isActive());
  apply();
  EXPECT_EQ(normal(g->getXMLElement()), before);
  click(row(d, "Frame of reference"));
  apply();
  // The frame of reference goes in front of frames, not to the end. The settings of the internal
  // frame keep their place behind the observers.
  EXPECT_EQ(childNames(g->getXMLElement()),
            (std::vector<std::string>{"frameOfReference", "frames", "contours", "groups", "objects", "links",
                                      "constraints", "observers", "enableGlimraFrameI"}));
  // The first offered frame is the internal frame of the system around the group, one level up
  // from the group, not the group's own frame I.
  EXPECT_EQ(Plexary::wrapElement(g->getXMLElement()->getFirstElementChild())->getAttribute("ref"), "../Frame[I]");
  // The comment stays the first node even though an element was inserted at the front, so in front
  // of frames means behind the comment.
  EXPECT_EQ(g->getXMLElement()->getFirstChild()->getNodeType(), DOMNode::COMMENT_NODE);
  EXPECT_EQ(invalid(), "");
}

TEST_F(ElementDialogTest, TheSystemSolverWritesEverySettingAfterItsContainers) {
  load(model("<FixedRelativeFrame name='P'/>"));
  DynamicSystemSolver *system = project->getDynamicSystemSolver();
  DOMElement *s = system->getXMLElement();
  const std::string before = normal(s);
  // The cast to a reference throws std::bad_cast if the system opens another dialog, which ends
  // the test without using a wrong pointer.
  auto &d = dynamic_cast<DynamicSystemSolverPropertyDialog &>(open(system));
  EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Environment", "Solver parameters", "Extra", "Plot", "Comment"}));
  EXPECT_EQ(row(d, "Frame of reference"), nullptr);
  apply();
  EXPECT_EQ(normal(s), before) << "an unchanged OK";
  // The count is fixed on purpose in this check: a setting added to the dialog has to be added to
  // the expectations below, where the number of children is derived from it.
  ASSERT_EQ(d.getSettings().size(), 27u);
  // The model has only its environments, so the optional settings are off after reading and one
  // click turns each of them on. No test for active rows is needed.
  for (ExtWidget *r : d.getSettings())
    if (r->isCheckable())
      click(r);
  apply();
  const std::string once = normal(s);
  apply();
  EXPECT_EQ(normal(s), once) << "two writes are identical";
  std::vector<std::string> names = childNames(s);
  // Seven containers, frames to observers, are followed by 27 settings, 34 children in all. The
  // environments are one of the settings, which puts them at index 7 and the first solver setting
  // at index 8.
  ASSERT_EQ(names.size(), 7u + 27u);
  EXPECT_EQ(names[6], "observers");
  EXPECT_EQ(names[7], "environments");
  EXPECT_EQ(names[8], "smoothSolver");
  EXPECT_EQ(names.back(), "flushInterval");
  // The solver names are string values of the model's expression language, so their quotation
  // marks are part of the element's text.
  EXPECT_EQ(Plexary::X() % child(s, "smoothSolver")->getTextContent(), "\"direct\"");
  EXPECT_EQ(Plexary::X() % child(s, "impactSolver")->getTextContent(), "\"fixedpoint\"");
  EXPECT_EQ(Plexary::wrapElement(child(s, "flushInterval"))->getAttribute("unit"), "s");
  EXPECT_EQ(invalid(), "");
}

TEST_F(ElementDialogTest, EnvironmentsOfOtherVocabulariesAndTypedSolverTextsAreKept) {
  const std::string text = model("");
  // This has to match the text built by model() character by character. If it did not, find would
  // give npos and replace would throw std::out_of_range. The closing tag of environments is left
  // out so that a second environment can be put in front of it.
  const std::string system = "<environments><JorvakEnvironment><accelerationOfGravity>[0;0;-9.81]"
                             "</accelerationOfGravity></JorvakEnvironment>";
  std::string changed = text;
  changed.replace(changed.find(system), system.size(),
                  system + "<e:X xmlns:e='urn:e' a='1'><e:y>2</e:y></e:X>");
  // The 15 is the length of the closing tag of environments. The tag is put back, with an impact
  // solver behind it whose text is an expression and not a listed name.
  changed.replace(changed.find("</environments>"), 15, "</environments><impactSolver>a?\"direct\":\"fixedpoint\"</impactSolver>");
  load(changed);
  DOMElement *s = project->getDynamicSystemSolver()->getXMLElement();
  const std::string before = normal(s);
  open(project->getDynamicSystemSolver());
  apply();
  EXPECT_EQ(normal(s), before);
  // An empty list is written as an empty container; an empty solver text is not read.
  changed = text;
  // The replaced range is the system text plus the 15 characters of the closing tag right behind
  // it, thus the complete environments element.
  changed.replace(changed.find(system), system.size() + 15, "<environments></environments><smoothSolver/>");
  load(changed);
  s = project->getDynamicSystemSolver()->getXMLElement();
  open(project->getDynamicSystemSolver());
  // An empty solver element counts as not set: the row is off, so the next apply removes the
  // element instead of writing a solver name.
  EXPECT_FALSE(row(*dialog, "Smooth solver")->isActive());
  EXPECT_EQ(row(*dialog, "Environments")->getFirstWidget<ListWidget>()->getSize(), 0);
  apply();
  EXPECT_EQ(child(s, "smoothSolver"), nullptr);
  EXPECT_EQ(child(s, "environments")->getFirstElementChild(), nullptr);
}

// Writing a setting at its default must mean the same as leaving it out. The solver runs the model
// once as shipped and once with the settings written by the dialog, and each dataset of the two
// plot files has to agree. A default in the dialog that differs from the solver's own would show
// up here.
TEST_F(ElementDialogTest, TheMassSpringRunIsBitIdenticalWithEverySettingAtItsDefault) {
  const std::string source = JORVAK_EXAMPLE_MODELS "/mass_spring_damper.jorvak.xml";
  // The run gives an empty string on success and a message otherwise, so a failed assertion prints
  // the reason. Each run has its own directory, which keeps both plot files for the comparison.
  ASSERT_EQ(runModel(JORVAK_XML_PROGRAM, source, dir / "plain"), "");
  load(jorvak_test::readFile(source));
  DynamicSystemSolver *system = project->getDynamicSystemSolver();
  auto &d = dynamic_cast<DynamicSystemSolverPropertyDialog &>(open(system));
  for (ExtWidget *r : d.getSettings())
    if (r->isCheckable())
      click(r);
  apply();
  const std::string edited = dir / "edited.jorvak.xml";
  jorvak_test::writeFile(edited, serialize(system->getXMLElement()->getOwnerDocument()));
  ASSERT_EQ(runModel(JORVAK_XML_PROGRAM, edited, dir / "edited"), "");
  EXPECT_EQ(differingDatasets(dir / "plain/MassSpringDamper.jvkh5", dir / "edited/MassSpringDamper.jvkh5"), "");
}

// --- Bodies -----------------------------------------------------------------------------------

namespace {
// The initial values come before these containers and the kinematics behind them, so the models
// below are put together in that order.
const std::string rigidContainers = "<frames/><contours/>";

// The row must hold a VariableWidget. There is no check for null, so another kind of row would
// crash the test.
int rowsOf(ExtWidget *r) { return r->getFirstWidget<VariableWidget>()->rows(); }
}

TEST_F(ElementDialogTest, TheInitialValuesFollowTheKinematicsOnResize) {
  const std::string xyz = "<stateDependentTranslation><TranslationAlongAxesXYZ/></stateDependentTranslation>",
                    rxyz = "<stateDependentRotation><RotationAboutAxesXYZ/></stateDependentRotation>",
                    time = "<timeDependentTranslation><CompositeFunction/></timeDependentTranslation>";
  // The size is the number of generalized coordinates: three for translation and three for
  // rotation give 6. If the rotation depends on the translation it adds none, which leaves 3. A
  // time dependent translation adds none either. An expression such as 1==1 is not evaluated by
  // the dialog and counts as not set, hence 6.
  struct Case {
      const char *name;
      std::string kinematics;
      int size;
  };
  const Case cases[] = {
    {"T 3 + R 3", xyz + rxyz, 6},
    {"translation dependent rotation", xyz + rxyz + "<translationDependentRotation>1</translationDependentRotation>", 3},
    {"its editor form", xyz + rxyz + "<translationDependentRotation>1==1</translationDependentRotation>", 6},
    {"T time + R 3", time + rxyz, 3},
    {"none", "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Two entries is a size that none of the cases expects, so the resize has to change both
    // vectors each time. A button without effect could not pass by chance.
    const std::string two = "<pv:xmlVector><pv:ele>1</pv:ele><pv:ele>2</pv:ele></pv:xmlVector>";
    load(model("", "", "<RigidBody name='B'><generalizedInitialPosition>" + two + "</generalizedInitialPosition>"
               "<generalizedInitialVelocity>" + two + "</generalizedInitialVelocity>" + rigidContainers +
               c.kinematics + "</RigidBody>"));
    Object *body = project->getDynamicSystemSolver()->getObject(0);
    ASSERT_NE(body, nullptr);
    auto &d = dynamic_cast<RigidBodyPropertyDialog &>(open(body));
    // The size in the file is kept even where it does not fit the kinematics. Only the resize
    // button adapts it, so opening a dialog does not alter the data.
    EXPECT_EQ(rowsOf(row(d, "Generalized initial position")), 2) << "reading keeps the size read";
    d.getResizeButton()->click();
    EXPECT_EQ(d.getqRelSize(), c.size);
    EXPECT_EQ(rowsOf(row(d, "Generalized initial position")), c.size);
    EXPECT_EQ(rowsOf(row(d, "Generalized initial velocity")), c.size);
  }
  // An unchecked wrapper keeps its size; once checked, it follows at the next resize.
  load(model("", "", "<RigidBody name='B'><generalizedInitialVelocity><pv:xmlVector><pv:ele>0</pv:ele>"
                     "</pv:xmlVector></generalizedInitialVelocity>" +
                       rigidContainers + xyz + "</RigidBody>"));
  // The body has an initial velocity of one entry and no initial position, with three coordinates
  // from its translation. The velocity row is therefore on and the position row off.
  auto &d = dynamic_cast<RigidBodyPropertyDialog &>(open(project->getDynamicSystemSolver()->getObject(0)));
  ExtWidget *q0 = row(d, "Generalized initial position");
  const int before = rowsOf(q0);
  d.getResizeButton()->click();
  EXPECT_EQ(rowsOf(q0), before);
  // The active row went from one entry to three in the same resize that left the position alone.
  EXPECT_EQ(rowsOf(row(d, "Generalized initial velocity")), 3);
  click(q0);
  d.getResizeButton()->click();
  EXPECT_EQ(rowsOf(q0), 3);
  apply();
  EXPECT_EQ(invalid(), "");
}

TEST_F(ElementDialogTest, ARigidBodysRowsStandInTheSchemasOrder) {
  load(model("", "", "<RigidBody name='B'><frames><FixedRelativeFrame name='P'/></frames><contours/>"
                     "<enableGlimraFrameC/></RigidBody>"));
  Object *body = project->getDynamicSystemSolver()->getObject(0);
  // The body has its containers and a setting of frame C, but none of its own rows, as a newly
  // added body would.
  ElementPropertyDialog &d = open(body, false);
  EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Kinematics", "Initial conditions", "Visualization", "Plot",
                                               "Comment"}));
  apply();
  // The mandatory rows and glimraRigidBody are inserted between the containers and the setting of
  // frame C. Appended at the end they would stand behind enableGlimraFrameC and break the schema's
  // order.
  EXPECT_EQ(childNames(body->getXMLElement()),
            (std::vector<std::string>{"frames", "contours", "mass", "inertiaTensor", "glimraRigidBody",
                                      "enableGlimraFrameC"}));
  EXPECT_EQ(Plexary::wrapElement(child(body->getXMLElement(), "mass"))->getAttribute("unit"), "kg");
  EXPECT_EQ(invalid(), "");
  // Every row defined.
  for (ExtWidget *r : d.getRows())
    if (r->isCheckable() && !r->isActive())
      click(r);
  // These rows are still off after the loop over getRows, so they are switched on by label. A row
  // reached by both would be toggled twice and end up off, and its element would not be in the
  // list below.
  for (const char *label : {"Frame for kinematics", "Frame for inertia tensor", "Translation", "Rotation",
                            "Translation dependent rotation", "Generalized velocity of rotation",
                            "Glimra frame of reference"})
    click(row(d, label));
  // The kinematics are chosen first, so the initial values take the size that belongs to them
  // before they are written.
  d.getResizeButton()->click();
  apply();
  // The list is the schema's sequence for a body with each row defined: initial values and frame
  // of reference in front of the containers, kinematics and inertia behind them, and the setting
  // of frame C still last.
  EXPECT_EQ(childNames(body->getXMLElement()),
            (std::vector<std::string>{"generalizedInitialPosition", "generalizedInitialVelocity", "frameOfReference",
                                      "frames", "contours", "frameForKinematics", "mass", "inertiaTensor",
                                      "frameForInertiaTensor", "stateDependentTranslation", "stateDependentRotation",
                                      "translationDependentRotation", "generalizedVelocityOfRotation",
                                      "glimraRigidBody", "glimraFrameOfReference", "enableGlimraFrameC"}));
  EXPECT_EQ(invalid(), "");
}

TEST_F(ElementDialogTest, ARigidBodyKeepsAGeneralRotationAndAUnitNoListHolds) {
  // The mass has a unit that the dialog's list does not offer, and the rotation is a general one
  // with a symbolic function of q and t. Both could be replaced by a listed entry on reading, and
  // the mass would then change its meaning without any visible error.
  const std::string body = "<RigidBody name='B'><frames/><contours/><mass unit='lb'>2</mass><inertiaTensor>"
                           "[1,0,0;0,1,0;0,0,1]</inertiaTensor><generalRotation><SymbolicFunction><definition "
                           "arg1='q' arg1Dim='1' arg2='t'>[cos(t),-sin(t),0;sin(t),cos(t),0;0,0,1]</definition>"
                           "</SymbolicFunction></generalRotation></RigidBody>";
  load(model("", "", body));
  Object *b = project->getDynamicSystemSolver()->getObject(0);
  const std::string before = normal(b->getXMLElement());
  ElementPropertyDialog &d = open(b);
  // The rotation row offers several kinds, and the element's name, generalRotation, selects the
  // one shown.
  EXPECT_EQ(choiceName(row(d, "Rotation")), "General rotation");
  apply();
  EXPECT_EQ(normal(b->getXMLElement()), before);
  EXPECT_EQ(Plexary::wrapElement(child(b->getXMLElement(), "mass"))->getAttribute("unit"), "lb");
  EXPECT_EQ(invalid(), "");
}

namespace {
// Runs the mass-spring-damper document in the test directory, then the Python lines (sys and
// h5py imported) on its plot file, argv[1]; a failed run gives its message as the output.
jorvak_test::RunResult runAndRead(const jorvak_test::TestDirectory &dir, DOMDocument *doc, const std::string &lines) {
  const std::string edited = dir / "edited.jorvak.xml";
  jorvak_test::writeFile(edited, serialize(doc));
  // A failed run leaves no plot file to read, so Python is not started and the message is handed
  // back in the output, which the callers print with their assertion on the status.
  const std::string failed = runModel(JORVAK_XML_PROGRAM, edited, dir / "run");
  if (!failed.empty()) {
    jorvak_test::RunResult r;
    r.output = failed;
    return r;
  }
  // With the option -c, sys.argv[0] is the option itself, so the file given behind the program
  // text is sys.argv[1].
  return jorvak_test::run("/usr/bin/python3", {"-c", "import sys, h5py\n" + lines, dir / "run/MassSpringDamper.jvkh5"});
}
}

TEST_F(ElementDialogTest, ABodyBuiltInTheDialogRunsAsTheClosedFormSays) {
  std::string text = jorvak_test::readFile(JORVAK_EXAMPLE_MODELS "/mass_spring_damper.jorvak.xml");
  // The 12 is the length of the body's closing tag, so the range covers the whole element. The
  // first closing tag in the text is taken, hence the mass has to be the first rigid body of the
  // model.
  const auto from = text.find("<RigidBody name=\"Mass\">"), to = text.find("</RigidBody>") + 12;
  text.replace(from, to - from, "<RigidBody name=\"Mass\"><frames/><contours/></RigidBody>");
  // Each replacement changes only the first place where the text occurs. A text that does not
  // occur makes replace throw std::out_of_range, so a changed example model is noticed here and
  // not as a wrong number later.
  for (const auto &[old, now] : {std::pair<std::string, std::string>{">200<", ">100<"}, {">4<", ">2<"},
                                 {"<unloadedLength>1</unloadedLength>", "<unloadedLength unit='m'>1</unloadedLength>"}})
    text.replace(text.find(old), old.size(), now);
  load(text);
  Object *body = project->getDynamicSystemSolver()->getObject(0);
  ElementPropertyDialog &d = open(body, false);
  // The translation is switched on and left at its default, which must give the body one
  // coordinate along the spring for the numbers below to come out.
  click(row(d, "Translation"));
  EXPECT_EQ(row(d, "Translation")->getFirstWidget<ChoiceWidget>()->getWidgetVirtual() != nullptr, true);
  click(row(d, "Generalized initial position"));
  d.getResizeButton()->click();
  // The resize above gave the vector its one entry. The value 1.1 starts the mass 0.1 beyond the
  // spring's unloaded length of 1.
  row(d, "Generalized initial position")->getFirstWidget<VariableWidget>()->setValue("[1.1]");
  apply();
  // The rows of the spring's data are pairs of time and elongation. Adding the unloaded length 1
  // to the elongation gives the position of the mass, printed for three times with twelve
  // significant digits.
  const auto data = runAndRead(dir, body->getXMLElement()->getOwnerDocument(),
                                "d = h5py.File(sys.argv[1], 'r')['links/Spring/data']\n"
                                "for t, s in d[()]:\n"
                                "    if t in (0.25, 0.5, 1.0): print('%.12g' % (s + 1))\n");
  ASSERT_EQ(data.status, 0) << data.output;
  std::istringstream values(data.output);
  // With mass 1, stiffness 100, damping 2 and a start at rest at 1.1, the position is x(t) = 1 +
  // 0.1 * exp(-t) * (cos(w*t) + sin(w*t)/w) with w = sqrt(99). At t = 0.25 the bracket is about
  // -0.7324 and exp(-t) about 0.7788, which gives 1 - 0.05704 = 0.94296.
  for (double expect : {0.942958431, 1.009855067, 0.966314832}) {
    double x = 0;
    // Reading fails if Python printed fewer than three lines, for example because a time is not
    // among the plotted ones. The assertion then stops before a zero is compared.
    ASSERT_TRUE(values >> x);
    EXPECT_NEAR(x, expect, 1e-9);
  }
}

// A body and a spring made new, as the window makes them, keep their plot features through their
// new dialogs, and the run writes the body's state: a model built from scratch can be plotted.
TEST_F(ElementDialogTest, NewBodiesAndLinksWriteResultsOneCanPlot) {
  std::string text = jorvak_test::readFile(JORVAK_EXAMPLE_MODELS "/mass_spring_damper.jorvak.xml");
  // The range runs from the opening tag to the end of the first matching closing tag. The 3 counts
  // the characters around the tag name in the closing tag, so RigidBody gives 9 + 3 = 12. The
  // blank in the search text keeps longer names with the same beginning from matching.
  for (const std::string tag : {"RigidBody", "SpringDamper"}) {
    const auto from = text.find("<" + tag + " "), to = text.find("</" + tag + ">") + tag.size() + 3;
    text.erase(from, to - from);
  }
  load(text);
  DynamicSystemSolver *system = project->getDynamicSystemSolver();
  // The body is added to the system first and then gets its element inside the system's objects
  // container. The spring below is made in the same two steps with the links container.
  auto *body = new RigidBody;
  system->addObject(body);
  body->createXMLElement(system->getXMLObjects());
  ElementPropertyDialog &d = open(body, false);
  // The two features come from the way the body is made here. A body loaded with a name only
  // writes none, as the test of the schema's order shows. The dialog is opened unfilled and still
  // has to know them, or the first apply would remove them.
  EXPECT_EQ(d.getPlotFeatureRow()->getFirstWidget<PlotFeatureWidget>()->getSize(), 2);
  click(row(d, "Translation"));
  click(row(d, "Generalized initial position"));
  d.getResizeButton()->click();
  apply();
  auto *spring = new SpringDamper;
  system->addLink(spring);
  spring->createXMLElement(system->getXMLLinks());
  open(spring, false);
  apply();
  // The casts give both pointers the common type that the braced list needs.
  for (Element *e : {static_cast<Element *>(body), static_cast<Element *>(spring)}) {
    const std::vector<std::string> names = childNames(e->getXMLElement());
    ASSERT_GE(names.size(), 2u);
    // The plot features have to lead, because only leading ones are read when the dialog is opened
    // again.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2),
              (std::vector<std::string>{"plotFeature", "plotFeature"})) << serialize(e->getXMLElement());
  }
  // The spring connects nothing yet: the run is of the body alone.
  system->getXMLLinks()->removeChild(spring->getXMLElement());
  EXPECT_EQ(invalid(), "");
  // The new body is the only object left, so the first entry is taken without knowing its name.
  // The script prints whether there is more than one row in time, followed by the column labels.
  const auto data = runAndRead(dir, body->getXMLElement()->getOwnerDocument(),
                                "objects = h5py.File(sys.argv[1], 'r')['objects']\n"
                                "d = objects[list(objects)[0]]['data']\n"
                                "print(d.shape[0] > 1, ' '.join(str(l) for l in d.attrs['Column Label']))\n");
  ASSERT_EQ(data.status, 0) << data.output;
  EXPECT_NE(data.output.find("True"), std::string::npos) << data.output;
  // The state appears in the labels because of the body's plot features. Index 0 is enough here,
  // as the check is for the kind of column and not for the number of coordinates.
  EXPECT_NE(data.output.find("generalized position (0)"), std::string::npos) << data.output;
  EXPECT_NE(data.output.find("generalized velocity (0)"), std::string::npos) << data.output;
}

// --- Round trips over the shipped models and projects ----------------------------------------

namespace {

// The shipped models and projects, each a case of its own so that they run side by side.
std::vector<std::string> shippedModelFiles() {
  std::vector<std::string> files;
  // The extension of a file named a.jorvak.xml is just .xml, so this ending is compared as text.
  // It has 11 characters, and the test of the length keeps the start of the substring from going
  // below zero.
  for (const char *d : {JORVAK_EXAMPLE_MODELS, JORVAK_EXAMPLE_PROJECTS})
    for (const std::string &file : jorvak_test::filesUnder(d))
      if (std::filesystem::path(file).extension() == ".jvkx" ||
          (file.size() > 11 && file.substr(file.size() - 11) == ".jorvak.xml"))
        files.push_back(file);
  // The order in which a file system lists its entries is not fixed. Sorting gives each process
  // the same sequence of cases, which matters when the cases run in processes of their own.
  std::sort(files.begin(), files.end());
  return files;
}

// The case is named after the file without its directory. GoogleTest refuses two cases of one name
// in a suite, so the file names have to differ across both directories.
std::string shippedCaseName(const testing::TestParamInfo<std::string> &info) {
  return jorvak_test::testNameOf(std::filesystem::path(info.param).filename().string());
}

// Each case gets the fixture's own window, project and test directory, with the path of one file
// as its parameter.
class ShippedModelDialogs : public ElementDialogTest, public testing::WithParamInterface<std::string> {};

}

// If the directories were empty or not built, the suite below would have no cases and nothing
// would fail. This lower bound makes that visible.
TEST(ShippedModelFiles, AreFoundInTheBuildTree) { EXPECT_GT(shippedModelFiles().size(), 20u); }

TEST_P(ShippedModelDialogs, AnUnchangedOkKeepsTheModelAndItsRun) {
  const std::string &file = GetParam();
  // The data files the models name, beside the edited copies.
  for (const auto &e : std::filesystem::directory_iterator(JORVAK_EXAMPLE_MODELS))
    if (e.path().extension() != ".xml")
      std::filesystem::copy_file(e.path(), dir / e.path().filename().string());
  int opened = 0;
  DOMDocument *doc = readProjectFile(file);
  ASSERT_TRUE(doc);
  // The project is built from the document that was just read and works on its elements, so the
  // same document can be written to a file after the dialogs have changed it.
  project.reset(Embed<Project>::create(doc->getDocumentElement(), nullptr));
  ASSERT_TRUE(project);
  // The window knows the project before its content is created, so that code reaching the project
  // through the window finds the new one.
  window.setProject(project.get());
  project->create();
  // The dialogs run one after another on the same document without reloading it. An element that
  // breaks the document is named by the comparison in its own pass.
  for (Element *e : elementsBelow(project->getDynamicSystemSolver(), false)) {
    std::unique_ptr<QDialog> d(e->createPropertyDialog());
    // Elements whose dialog is of another kind, or that have none, give null here and are skipped
    // without being counted.
    auto *typed = dynamic_cast<ElementPropertyDialog *>(d.get());
    if (!typed)
      continue;
    // An element's comment is written as its first child: compared apart from its place.
    DOMElement *where = e->getXMLElement() ? e->getXMLElement() : e->getParent()->getXMLElement();
    // The whole document is compared, not just the element. A value written into the owner or a
    // neighbour is found as well, and an internal frame without an element of its own needs no
    // special case.
    const std::string before = normal(where->getOwnerDocument(), false);
    const std::vector<std::string> comments = commentTexts(where->getOwnerDocument());
    // Reading and writing are called directly, one after the other, which is what opening a dialog
    // and pressing OK unchanged amounts to.
    typed->toWidget();
    typed->fromWidget();
    const std::string what = e->getName().toStdString() + " (" + typed->metaObject()->className() + ")";
    EXPECT_EQ(normal(where->getOwnerDocument(), false), before) << what;
    // The comparison above leaves the comments out because their place may change. Here their
    // texts must all still be there.
    EXPECT_EQ(commentTexts(where->getOwnerDocument()), comments) << what;
    ++opened;
  }
  // A model in which each dialog was skipped would pass the loop without testing anything.
  EXPECT_GT(opened, 0);
  // Only the model files can be given to the solver program. For a project file the test ends with
  // the comparison of its document.
  if (file.find(".jorvak.xml") == std::string::npos)
    return;
  const std::string name = std::filesystem::path(file).filename().string();
  const std::string copy = dir / ("edited_" + name);
  // The copy is written beside the data files copied at the start, so names in the model that are
  // relative to its directory still lead to them.
  jorvak_test::writeFile(copy, serialize(doc));
  const std::string a = dir / ("a_" + name), b = dir / ("b_" + name);
  ASSERT_EQ(runModel(JORVAK_XML_PROGRAM, file, a), "");
  ASSERT_EQ(runModel(JORVAK_XML_PROGRAM, copy, b), "");
  // The plot files are found by their extension, since their names come from the model and not
  // from the name of the file. Files of the same name in both output directories are compared.
  for (const auto &h5 : std::filesystem::directory_iterator(a)) {
    if (h5.path().extension() != ".jvkh5")
      continue;
    EXPECT_EQ(differingDatasets(h5.path().string(), b + "/" + h5.path().filename().string()), "")
      << h5.path().filename().string();
  }
}

// The list of files is collected when the tests are registered, before any test body runs. The
// directories therefore have to exist when the program starts, not only when a case is reached.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedModelDialogs, testing::ValuesIn(shippedModelFiles()), shippedCaseName);

}
