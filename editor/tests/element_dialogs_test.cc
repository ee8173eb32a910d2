// The element dialogs' base and the frames' dialogs on a project read as the window reads one:
// what an unchanged OK keeps, what a new element gets, every optional row defined (validated
// by the schemas), the forms a value is read into, and the internal frame in its owner.
#include "editor/tests/element_dialogs_fixture.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/kinds.h"
#include "editor/dialogs/elements/element_property_dialog.h"
#include "editor/dialogs/elements/contour_dialogs.h"
#include "editor/dialogs/elements/frame_dialogs.h"
#include "editor/dialogs/elements/group_dialogs.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/frame_widgets.h"
#include "editor/widgets/table_widgets.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include "editor/core/group.h"
#include "editor/widgets/list_widget.h"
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
  return "<x:JorvakProject name='Project'" + xmlns() + " xmlns:jv='" + Plexary::jorvakURI +
         "'><pv:evaluator>octave</pv:evaluator><DynamicSystemSolver name='S'><frames>" + frames + "</frames><contours>" +
         contours + "</contours><groups>" + groups + "</groups><objects>" + objects +
         "</objects><links/><constraints/><observers/>"
         "<environments><JorvakEnvironment><accelerationOfGravity>[0;0;-9.81]</accelerationOfGravity></JorvakEnvironment>"
         "</environments></DynamicSystemSolver><DOPRI5Integrator><startTime>0</startTime><endTime>1</endTime>"
         "<plotStepSize>1e-2</plotStepSize></DOPRI5Integrator></x:JorvakProject>";
}

std::vector<QString> tabNames(const PropertyDialog &d) {
  std::vector<QString> names;
  for (int i = 0; i < d.getTabWidget()->count(); ++i)
    names.push_back(d.getTabWidget()->tabText(i));
  return names;
}

QString choiceName(ExtWidget *row) {
  auto *c = dynamic_cast<ChoiceWidget *>(row->getWidgetVirtual());
  return c ? c->getComboBox()->currentText() : QString();
}

}

// --- The base ---------------------------------------------------------------------------------

TEST_F(ElementDialogTest, AnUnchangedOkKeepsNameCommentPlotFeaturesAndPlotAttributes) {
  const std::string frame = "<FixedRelativeFrame name='a b'><!--c--><plotFeature value='jv:position'>1</plotFeature>"
                            "<plotFeature value='jv:velocity'>0</plotFeature><plotAttributeInt name='n'>3"
                            "</plotAttributeInt><plotAttributeFloat name='f'>2*a</plotAttributeFloat>"
                            "<enableGlimra/></FixedRelativeFrame>";
  load(model(frame));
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
  apply();
  EXPECT_EQ(normal(f->getXMLElement()), before) << "attributes survive any number of applies";
  EXPECT_EQ(invalid(), "");
}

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
    click(row(*dialog, "Enable glimra"));
    apply();
    EXPECT_EQ(childNames(f->getXMLElement()), c.after);
  }
  // A string attribute without text is written empty.
  DOMElement *e = project->getDynamicSystemSolver()->getFrame(1)->getXMLElement();
  EXPECT_EQ(Plexary::X() % child(e, "plotAttributeString")->getTextContent(), "");
  EXPECT_EQ(Plexary::wrapElement(e->getFirstElementChild())->getAttribute("name"), "p");
}

TEST_F(ElementDialogTest, ANewElementGetsItsNameAndSwitchOnItsFirstApply) {
  // The window adds a new element with its name only and shows its dialog unfilled.
  load(model("<FixedRelativeFrame name='New'/>"));
  Frame *f = project->getDynamicSystemSolver()->getFrame(1);
  DOMElement *e = f->getXMLElement();
  ElementPropertyDialog &d = open(f, false);
  EXPECT_FALSE(d.getCancel());
  EXPECT_FALSE(d.getButtonBox()->button(QDialogButtonBox::Cancel)->isEnabled());
  EXPECT_EQ(d.getNameRow()->getFirstWidget<TextWidget>()->getText(), "New");
  apply();
  EXPECT_EQ(canonical(text(f), false), canonical("<FixedRelativeFrame xmlns='" + std::string(Plexary::jorvakURI) +
                                                     "' name='New'><enableGlimra/></FixedRelativeFrame>",
                                                   false));
  EXPECT_TRUE(d.getCancel());
  // An empty comment removes the comment; an empty name is written as it is.
  d.getCommentWidget()->setComment("note");
  apply();
  EXPECT_EQ(e->getFirstChild()->getNodeType(), DOMNode::COMMENT_NODE);
  d.getCommentWidget()->setComment("");
  d.getNameRow()->getFirstWidget<TextWidget>()->setText("");
  apply();
  EXPECT_NE(e->getFirstChild()->getNodeType(), DOMNode::COMMENT_NODE);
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
  EXPECT_EQ(childNames(e), (std::vector<std::string>{"enableGlimra", "frameOfReference", "relativePosition",
                                                     "relativeOrientation"}));
  EXPECT_EQ(Plexary::wrapElement(child(e, "frameOfReference"))->getAttribute("ref"), "../Frame[I]");
  EXPECT_EQ(Plexary::wrapElement(child(e, "relativePosition"))->getAttribute("unit"), "m");
  EXPECT_EQ(Plexary::X() % child(e, "relativeOrientation")->getFirstElementChild()->getLocalName(), "aboutX");
  EXPECT_EQ(invalid(), "");
}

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
    ExtWidget *r = row(*dialog, c.label);
    EXPECT_TRUE(r->isActive());
    EXPECT_EQ(choiceName(r), c.form);
    apply();
    EXPECT_EQ(normal(p->getXMLElement()), before);
  }
}

TEST_F(ElementDialogTest, AReferenceToNoFrameIsKeptAsTyped) {
  load(model("<FixedRelativeFrame name='P'><frameOfReference ref='../Frame[Gone]'/></FixedRelativeFrame>"));
  Frame *p = project->getDynamicSystemSolver()->getFrame(1);
  const std::string before = normal(p->getXMLElement());
  open(p);
  apply();
  EXPECT_EQ(normal(p->getXMLElement()), before);
}

TEST_F(ElementDialogTest, TheInternalFrameWritesOnlyItsSettingsInItsOwner) {
  load(model("<FixedRelativeFrame name='P'/>"));
  DynamicSystemSolver *system = project->getDynamicSystemSolver();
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
  features->changeNumberOfRows(1);
  apply();
  const std::vector<std::string> names = childNames(s);
  auto at = std::find(names.begin(), names.end(), "observers");
  ASSERT_NE(at, names.end());
  EXPECT_EQ(std::vector<std::string>(at + 1, names.end()),
            (std::vector<std::string>{"enableGlimraFrameI", "plotFeatureFrameI", "environments"}));
  EXPECT_EQ(Plexary::wrapElement(s)->getAttribute("name"), "S");
  EXPECT_EQ(invalid(), "");
  // Reading it back shows what was written.
  open(i);
  EXPECT_TRUE(row(*dialog, "Enable glimra")->isActive());
  EXPECT_EQ(dialog->getPlotFeatureRow()->getFirstWidget<PlotFeatureWidget>()->getSize(), 1);
}

// --- Contours ---------------------------------------------------------------------------------

TEST_F(ElementDialogTest, ANewShapeGetsItsMandatoryRowsAndItsSwitch) {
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
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    load(model("", "", "", std::string("<") + c.tag + " name='C'/>"));
    Contour *contour = project->getDynamicSystemSolver()->getContour(0);
    ASSERT_NE(contour, nullptr);
    ElementPropertyDialog &d = open(contour, false);
    EXPECT_EQ(std::string(d.metaObject()->className()), std::string("JorvakGUI::") + c.tag + "PropertyDialog");
    EXPECT_EQ(d.getTabWidget()->tabText(1), "Visualization");
    apply();
    EXPECT_EQ(childNames(contour->getXMLElement()), c.written);
    EXPECT_EQ(invalid(), "");
  }
  // A new sphere: radius 1 m.
  load(model("", "", "", "<Sphere name='C'/>"));
  Contour *sphere = project->getDynamicSystemSolver()->getContour(0);
  open(sphere, false);
  apply();
  DOMElement *radius = child(sphere->getXMLElement(), "radius");
  EXPECT_EQ(Plexary::X() % radius->getTextContent(), "1");
  EXPECT_EQ(Plexary::wrapElement(radius)->getAttribute("unit"), "m");
}

TEST_F(ElementDialogTest, ShapesWithEveryRowDefinedValidateAndReadBackUnchanged) {
  const char *shapes[] = {"Point", "Line", "Plane", "Sphere", "Circle", "Cylinder", "Cuboid", "LineSegment", "Disk"};
  for (const char *tag : shapes) {
    SCOPED_TRACE(tag);
    load(model("<FixedRelativeFrame name='P'/>", "", "", std::string("<") + tag + " name='C'/>"));
    Contour *contour = project->getDynamicSystemSolver()->getContour(0);
    ElementPropertyDialog &d = open(contour);
    EXPECT_FALSE(row(d, "Enable glimra")->isActive()) << "read without a switch";
    for (ExtWidget *r : d.getRows())
      if (r->isCheckable() && !r->isActive())
        click(r);
    apply();
    const std::vector<std::string> names = childNames(contour->getXMLElement());
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "thickness");
    EXPECT_EQ(names[1], "frameOfReference");
    EXPECT_EQ(names.back(), "enableGlimra");
    EXPECT_EQ(invalid(), "");
    const std::string written = normal(contour->getXMLElement());
    open(contour);
    apply();
    EXPECT_EQ(normal(contour->getXMLElement()), written);
  }
}

TEST_F(ElementDialogTest, ADiskKeepsItsOrderAndACuboidItsForm) {
  load(model("", "", "",
             "<Disk name='D'><outerRadius unit='cm'>5</outerRadius><width>0.2</width><innerRadius>1</innerRadius>"
             "<enableGlimra><transparency>0.5</transparency></enableGlimra></Disk>"
             "<Cuboid name='C'><length>[1;2;3]</length></Cuboid>"));
  for (int i = 0; i < 2; ++i) {
    Contour *c = project->getDynamicSystemSolver()->getContour(i);
    const std::string before = normal(c->getXMLElement());
    open(c);
    apply();
    EXPECT_EQ(normal(c->getXMLElement()), before) << c->getName().toStdString();
  }
  EXPECT_EQ(choiceName(row(*dialog, "Length")), "Editor");
}

// --- Groups and the system --------------------------------------------------------------------

TEST_F(ElementDialogTest, AGroupsFrameOfReferenceStandsRightBeforeItsFrames) {
  const std::string group = "<Group name='G'><!--g--><frames/><contours/><groups/><objects/><links/><constraints/>"
                            "<observers/><enableGlimraFrameI/></Group>";
  load(model("<FixedRelativeFrame name='P'/>", group));
  Group *g = project->getDynamicSystemSolver()->getGroup(0);
  ASSERT_NE(g, nullptr);
  const std::string before = normal(g->getXMLElement());
  ElementPropertyDialog &d = open(g);
  EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Kinematics", "Plot", "Comment"}));
  EXPECT_FALSE(row(d, "Frame of reference")->isActive());
  apply();
  EXPECT_EQ(normal(g->getXMLElement()), before);
  click(row(d, "Frame of reference"));
  apply();
  EXPECT_EQ(childNames(g->getXMLElement()),
            (std::vector<std::string>{"frameOfReference", "frames", "contours", "groups", "objects", "links",
                                      "constraints", "observers", "enableGlimraFrameI"}));
  EXPECT_EQ(Plexary::wrapElement(g->getXMLElement()->getFirstElementChild())->getAttribute("ref"), "../Frame[I]");
  EXPECT_EQ(g->getXMLElement()->getFirstChild()->getNodeType(), DOMNode::COMMENT_NODE);
  EXPECT_EQ(invalid(), "");
}

TEST_F(ElementDialogTest, TheSystemSolverWritesEverySettingAfterItsContainers) {
  load(model("<FixedRelativeFrame name='P'/>"));
  DynamicSystemSolver *system = project->getDynamicSystemSolver();
  DOMElement *s = system->getXMLElement();
  const std::string before = normal(s);
  auto &d = dynamic_cast<DynamicSystemSolverPropertyDialog &>(open(system));
  EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Environment", "Solver parameters", "Extra", "Plot", "Comment"}));
  EXPECT_EQ(row(d, "Frame of reference"), nullptr);
  apply();
  EXPECT_EQ(normal(s), before) << "an unchanged OK";
  ASSERT_EQ(d.getSettings().size(), 27u);
  for (ExtWidget *r : d.getSettings())
    if (r->isCheckable())
      click(r);
  apply();
  const std::string once = normal(s);
  apply();
  EXPECT_EQ(normal(s), once) << "two writes are identical";
  std::vector<std::string> names = childNames(s);
  ASSERT_EQ(names.size(), 7u + 27u);
  EXPECT_EQ(names[6], "observers");
  EXPECT_EQ(names[7], "environments");
  EXPECT_EQ(names[8], "smoothSolver");
  EXPECT_EQ(names.back(), "flushInterval");
  EXPECT_EQ(Plexary::X() % child(s, "smoothSolver")->getTextContent(), "\"direct\"");
  EXPECT_EQ(Plexary::X() % child(s, "impactSolver")->getTextContent(), "\"fixedpoint\"");
  EXPECT_EQ(Plexary::wrapElement(child(s, "flushInterval"))->getAttribute("unit"), "s");
  EXPECT_EQ(invalid(), "");
}

TEST_F(ElementDialogTest, EnvironmentsOfOtherVocabulariesAndTypedSolverTextsAreKept) {
  const std::string text = model("");
  const std::string system = "<environments><JorvakEnvironment><accelerationOfGravity>[0;0;-9.81]"
                             "</accelerationOfGravity></JorvakEnvironment>";
  std::string changed = text;
  changed.replace(changed.find(system), system.size(),
                  system + "<e:X xmlns:e='urn:e' a='1'><e:y>2</e:y></e:X>");
  changed.replace(changed.find("</environments>"), 15, "</environments><impactSolver>a?\"direct\":\"fixedpoint\"</impactSolver>");
  load(changed);
  DOMElement *s = project->getDynamicSystemSolver()->getXMLElement();
  const std::string before = normal(s);
  open(project->getDynamicSystemSolver());
  apply();
  EXPECT_EQ(normal(s), before);
  // An empty list is written as an empty container; an empty solver text is not read.
  changed = text;
  changed.replace(changed.find(system), system.size() + 15, "<environments></environments><smoothSolver/>");
  load(changed);
  s = project->getDynamicSystemSolver()->getXMLElement();
  open(project->getDynamicSystemSolver());
  EXPECT_FALSE(row(*dialog, "Smooth solver")->isActive());
  EXPECT_EQ(row(*dialog, "Environments")->getFirstWidget<ListWidget>()->getSize(), 0);
  apply();
  EXPECT_EQ(child(s, "smoothSolver"), nullptr);
  EXPECT_EQ(child(s, "environments")->getFirstElementChild(), nullptr);
}

TEST_F(ElementDialogTest, TheMassSpringRunIsBitIdenticalWithEverySettingAtItsDefault) {
  const std::string source = JORVAK_EXAMPLE_MODELS "/mass_spring_damper.jorvak.xml";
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

}
