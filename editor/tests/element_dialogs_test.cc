// The element dialogs' base and the frames' dialogs on a project read as the window reads one:
// what an unchanged OK keeps, what a new element gets, every optional row defined (validated
// by the schemas), the forms a value is read into, and the internal frame in its owner.
#include "editor/tests/element_dialogs_fixture.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/kinds.h"
#include "editor/dialogs/elements/element_property_dialog.h"
#include "editor/dialogs/elements/frame_dialogs.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/frame_widgets.h"
#include "editor/widgets/table_widgets.h"
#include "xmlhelper/dom.h"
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

}
