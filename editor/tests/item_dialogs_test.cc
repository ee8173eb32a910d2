// The property dialogs of the model's own items: parameters, the project, the array/pattern
// wrapper of an element and the raw XML editors, on a small project read as the window reads it.
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/embed.h"
#include "editor/core/kinds.h"
#include "editor/core/parameter.h"
#include "editor/core/project.h"
#include "editor/dialogs/clone_dialog.h"
#include "editor/dialogs/parameter_dialogs.h"
#include "editor/dialogs/project_dialog.h"
#include "editor/dialogs/xml_property_dialogs.h"
#include "editor/tests/model_fixture.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/values/ext_string_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/reference_path.h"
#include "editor/widgets/values/color_clone_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/xml_editor_widget.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include <cstdlib>
#include <map>
#include <memory>
#include <QCheckBox>
#include <QPushButton>
#include <QTextEdit>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

using namespace jorvakgui_test;
namespace G = JorvakGUI;
using xercesc::DOMElement;

namespace {

// Builds small projects from XML text, opens the property dialogs on their items and checks what
// the dialogs write back into the DOM. A test loads a project, fetches an item, lets toWidget fill
// the dialog from it, edits the widgets and calls fromWidget to write them back. The result is
// compared as short text, as item state, or by running the preprocessor on the written project.
// The fixture's document and project are shared by these steps and replaced on each load, so item
// and element pointers taken before a load must not be used after it.
const std::string body = "<mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0,1]</inertiaTensor>";

// Holds one project at a time. The items belong to the project, so a pointer from object() lives
// only until the next load, reload or the end of the test.
class ItemDialogsTest : public ModelTest {
  protected:
    //! A project of `evaluator` whose system holds `objects` (inside <objects>).
    void load(const std::string &objects, const std::string &evaluator = "<pv:evaluator>xmlflat</pv:evaluator>",
              const std::string &before = "") {
      // The window lets go of the old project before it is destroyed, so it never points at a dead
      // one. The registry is cleared as well, so the items of the new project are not mixed with
      // IDs of the old one.
      window.setProject(nullptr);
      project.reset();
      window.getElementRegistry().clear();
      doc = document("Project.jvkx", "<x:JorvakProject" + xmlns() + " name='p'>" + before + evaluator +
                                       "<DynamicSystemSolver name='S'><frames/><contours/><groups/><objects>" + objects +
                                       "</objects><links/><constraints/><observers/><environments/></DynamicSystemSolver>"
                                       "<DOPRI5Integrator><startTime>0</startTime><endTime>1</endTime>"
                                       "<plotStepSize>0.1</plotStepSize></DOPRI5Integrator></x:JorvakProject>");
      project.reset(G::Embed<G::Project>::create(doc->getDocumentElement(), nullptr));
      window.setProject(project.get());
      project->create();
    }
    G::Element *object(int i) { return project->getDynamicSystemSolver()->getObject(i); }
    //! The project written pretty-printed and read again, as a saved file is.
    void reload() {
      // Only the content of the objects list survives a reload. The evaluator, the solver and the
      // integrator come from the template in load again, with its default arguments, so a test
      // that changed those cannot check them this way.
      Plexary::X x;
      XMLCh *written = window.getSerializer()->writeToString(doc);
      const std::string text = x % written;
      // The serializer hands the buffer over to the caller, so it is released here, after the text
      // has been copied into the string.
      Plexary::X::releaseXMLCh(written);
      // The 9 is the length of the opening tag. For "<objects>AB</objects>" the closing tag is
      // found at 11, so the slice starts at 9 and is 11 - 0 - 9 = 2 long, which gives "AB". The
      // first closing tag ends the slice, so the list must hold no group with an objects list of
      // its own. Prefixes inside the slice are resolved by the declarations load puts on the root.
      const std::string objects = text.substr(text.find("<objects>") + 9, text.find("</objects>") - text.find("<objects>") - 9);
      load(objects);
    }
    void TearDown() override {
      window.setProject(nullptr);
      project.reset();
    }
    //! The project as written now, run through the preprocessor (which validates it against the
    //! catalog); the flat model's text, empty on failure (the failure reported).
    std::string preprocess() {
      // Writes the live DOM, not the text it was read from, so edits made by a dialog reach the
      // preprocessor without a save.
      jorvak_test::writeFile(dir / "written.jvkx", serialize(doc));
      // The error stream is redirected after the output stream and so follows it into the log,
      // which becomes the failure message below.
      const std::string run = std::string(JORVAKGUI_PLEXARYPP) + " " + (dir / "written.jvkx") + " " + (dir / "flat.xml") +
                              " > " + (dir / "pp.log") + " 2>&1";
      if (std::system(run.c_str()) != 0) {
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // string. The failure is recorded here and the caller goes on with the empty text.
        ADD_FAILURE() << jorvak_test::readFile(dir / "pp.log");
        return "";
      }
      return jorvak_test::readFile(dir / "flat.xml");
    }
    static std::string attribute(const DOMElement *e, const char *name) { return Plexary::wrapElement(e)->getAttribute(name); }

    xercesc::DOMDocument *doc = nullptr;
    std::unique_ptr<G::Project> project;
};

//! The node as a short text: elements by local name with their attributes (not the namespace
//! declarations, sorted), processing instructions, comments, and the text that is not blank.
std::string compact(const xercesc::DOMNode *n) {
  // Recurses through the children in document order, so the result also fixes the order of
  // comments, marks and values. Indentation from pretty printing drops out, which lets one
  // expected string serve for both fresh and reread elements.
  Plexary::X x;
  switch (n->getNodeType()) {
    case xercesc::DOMNode::TEXT_NODE: {
      std::string t = x % n->getNodeValue();
      // Trims both ends: for "\n  2 " both positions are 3, so the text becomes "2". A text of
      // blanks only has no first position and yields nothing.
      const auto a = t.find_first_not_of(" \t\n"), b = t.find_last_not_of(" \t\n");
      return a == std::string::npos ? "" : t.substr(a, b - a + 1);
    }
    case xercesc::DOMNode::COMMENT_NODE:
      return "<!--" + x % n->getNodeValue() + "-->";
    case xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE:
      return "<?" + x % n->getNodeName() + "?>";
    case xercesc::DOMNode::ELEMENT_NODE: {
      std::string local = x % n->getLocalName();
      // The map sorts by name, so expected strings list attributes alphabetically whatever order
      // the DOM keeps them in.
      std::map<std::string, std::string> attributes;
      for (XMLSize_t i = 0; i < n->getAttributes()->getLength(); ++i) {
        const xercesc::DOMNode *a = n->getAttributes()->item(i);
        const std::string name = x % a->getNodeName();
        // A search backwards from position 0 can match only at the start, so this tests for a
        // prefix. It skips both the default declaration and prefixed ones such as "xmlns:pv".
        if (name.rfind("xmlns", 0) != 0)
          attributes[name] = x % a->getNodeValue();
      }
      std::string s = "<" + local;
      for (const auto &[k, v] : attributes)
        s += " " + k + "='" + v + "'";
      s += ">";
      for (const xercesc::DOMNode *c = n->getFirstChild(); c; c = c->getNextSibling())
        s += compact(c);
      return s + "</" + local + ">";
    }
    default:
      // Other node kinds, CDATA sections among them, add nothing, so a difference in them does not
      // show in a comparison.
      return "";
  }
}

// Creates the parameter's dialog and hands it over as the expected type. Ownership moves from the
// base pointer to the typed one, with the release between them so that two owners never hold the
// same dialog. Another type is reported as a failure and yields null.
template<class T>
std::unique_ptr<T> dialogOf(G::Parameter *p) {
  std::unique_ptr<QDialog> d(p->createPropertyDialog());
  auto *t = dynamic_cast<T *>(d.get());
  EXPECT_NE(t, nullptr) << p->getType().toStdString();
  d.release();
  return std::unique_ptr<T>(t);
}

G::PhysicalVariableWidget *valueOf(G::ValueParameterPropertyDialog &d) {
  return d.getValueRow()->getFirstWidget<G::PhysicalVariableWidget>();
}

TEST_F(ItemDialogsTest, HiddenCommentedScalarIsWrittenAndReadBack) {
  // Two comments are given on purpose: the dialog shows the first one only, and writing leaves a
  // single comment in their place.
  load("<pv:Embed><pv:Parameter><pv:scalarParameter name='a' unit='g'><!--old--><!--second-->500</pv:scalarParameter>"
       "</pv:Parameter><RigidBody name='b'>" + body + "</RigidBody></pv:Embed>");
  G::Parameter *a = object(0)->getParameter(0);
  auto d = dialogOf<G::ScalarParameterPropertyDialog>(a);
  d->toWidget();
  EXPECT_EQ(valueOf(*d)->getValue(), "500");
  EXPECT_EQ(d->getComment()->getComment(), "old");
  EXPECT_FALSE(d->getHidden()->isChecked());
  d->getHidden()->setChecked(true);
  d->getComment()->setComment("c");
  valueOf(*d)->setValue("2");
  d->fromWidget();
  DOMElement *e = a->getXMLElement();
  // The mark first, then the one comment, then the value; the unit the dialog does not show stays.
  EXPECT_EQ(compact(e), "<scalarParameter name='a' unit='g'><?JORVAKGUI_HIDDEN?><!--c-->2</scalarParameter>");
  EXPECT_TRUE(a->getHidden());
  EXPECT_EQ(a->getValue(), "2");
  EXPECT_EQ(a->getComment(), "c");

  reload();
  // The reload destroyed the former project with its parameters, so the parameter is looked up
  // again before use.
  a = object(0)->getParameter(0);
  EXPECT_EQ(a->getValue(), "2");
  EXPECT_TRUE(a->getHidden());
  auto again = dialogOf<G::ScalarParameterPropertyDialog>(a);
  again->toWidget();
  EXPECT_EQ(valueOf(*again)->getValue(), "2");
  EXPECT_TRUE(again->getHidden()->isChecked());
  EXPECT_EQ(again->getComment()->getComment(), "c");
  static_cast<G::TextWidget *>(again->getNameRow()->getWidgetVirtual())->setText("b");
  again->getHidden()->setChecked(false);
  again->fromWidget();
  EXPECT_FALSE(a->getHidden());
  EXPECT_EQ(a->getName(), "b");
  // The preprocessor validates against the catalog, so a text that is not empty shows that the
  // renamed parameter is still accepted in its place.
  EXPECT_NE(preprocess(), "");
  EXPECT_EQ(Plexary::wrapElement(a->getXMLElement())->getFirstProcessingInstructionChildNamed("JORVAKGUI_HIDDEN"), nullptr);
}

// OK right after a parameter was added (no toWidget): each kind writes its initial value.
TEST_F(ItemDialogsTest, NewParametersOfEachKind) {
  load("<pv:Embed><pv:Parameter/><RigidBody name='b'>" + body + "</RigidBody></pv:Embed>");
  G::Element *b = object(0);
  DOMElement *parameters = b->createParameterXMLElement();
  // A factory is kept instead of a parameter, so each parameter is made only when its case runs
  // and is then handed to the element.
  struct Case {
    std::function<G::Parameter *()> make;
    std::string written;
  };
  // The initial value is 0 for scalar and any, a quoted empty string for string, three zeros for
  // vector and three rows of three for matrix. An import gets neither a name nor a value.
  const std::vector<Case> cases = {
    {[] { return new G::StringParameter; }, "<stringParameter name='stringParameter'>\"\"</stringParameter>"},
    {[] { return new G::ScalarParameter; }, "<scalarParameter name='scalarParameter'>0</scalarParameter>"},
    {[] { return new G::AnyParameter; }, "<anyParameter name='anyParameter'>0</anyParameter>"},
    {[] { return new G::VectorParameter; },
     "<vectorParameter name='vectorParameter'><xmlVector><ele>0</ele><ele>0</ele><ele>0</ele></xmlVector></vectorParameter>"},
    {[] { return new G::MatrixParameter; },
     "<matrixParameter name='matrixParameter'><xmlMatrix><row><ele>0</ele><ele>0</ele><ele>0</ele></row><row><ele>0</ele>"
     "<ele>0</ele><ele>0</ele></row><row><ele>0</ele><ele>0</ele><ele>0</ele></row></xmlMatrix></matrixParameter>"},
    {[] { return new G::ImportParameter; }, "<import></import>"},
  };
  for (const Case &c : cases) {
    G::Parameter *p = c.make();
    // The element must exist before the dialog is used, since fromWidget writes into it.
    p->createXMLElement(parameters);
    b->addParameter(p);
    p->updateValue();
    std::unique_ptr<QDialog> d(p->createPropertyDialog());
    ASSERT_NE(d, nullptr);
    static_cast<G::ParameterPropertyDialog *>(d.get())->fromWidget();
    EXPECT_EQ(compact(p->getXMLElement()), c.written);
    // Only a string of an element can browse for an element.
    if (auto *string = dynamic_cast<G::StringParameterPropertyDialog *>(d.get())) {
      EXPECT_NE(dynamic_cast<G::ExtStringWidget *>(string->getValueRow()->getWidgetVirtual()), nullptr);
    }
  }
  // The Parameter element was empty at the load, so index 0 is the first case of the loop, the
  // string.
  auto stringDialog = dialogOf<G::StringParameterPropertyDialog>(b->getParameter(0));
  auto *s = dynamic_cast<G::ExtStringWidget *>(stringDialog->getValueRow()->getWidgetVirtual());
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->getBrowseButton(), nullptr);
  // The parameter is declared before its dialog and is therefore destroyed after it. The parent is
  // set before the dialog is created, because the browse button depends on whether the parent is
  // an element or the project.
  G::StringParameter ofProject;
  ofProject.setParent(project.get());
  ofProject.createXMLElement(project->createParameterXMLElement());
  std::unique_ptr<QDialog> projectString(ofProject.createPropertyDialog());
  auto *ps = dynamic_cast<G::ExtStringWidget *>(
    static_cast<G::StringParameterPropertyDialog *>(projectString.get())->getValueRow()->getWidgetVirtual());
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->getBrowseButton(), nullptr);
}

TEST_F(ItemDialogsTest, ImportKeepsItsActionAndHasNoName) {
  load("<pv:Embed><pv:Parameter><pv:import action='addNewSearchPath'>'/x'</pv:import></pv:Parameter>"
       "<RigidBody name='b'>" + body + "</RigidBody></pv:Embed>");
  G::Parameter *i = object(0)->getParameter(0);
  auto d = dialogOf<G::ImportParameterPropertyDialog>(i);
  // Code that handles parameter dialogs in general has to expect a null name row for an import.
  EXPECT_EQ(d->getNameRow(), nullptr);
  // A read and a write without any edit must keep what the dialog does not show, here the action
  // attribute, and must not add a name.
  d->toWidget();
  d->fromWidget();
  EXPECT_EQ(attribute(i->getXMLElement(), "action"), "addNewSearchPath");
  EXPECT_FALSE(Plexary::wrapElement(i->getXMLElement())->hasAttribute("name"));
  EXPECT_EQ(i->getValue(), "'/x'");
}

TEST_F(ItemDialogsTest, ProjectNameEvaluatorAndComment) {
  load("", "", "<!--lead-->");
  auto d = std::unique_ptr<G::ProjectPropertyDialog>(dynamic_cast<G::ProjectPropertyDialog *>(project->createPropertyDialog()));
  ASSERT_NE(d, nullptr);
  d->toWidget();
  EXPECT_EQ(d->getComment()->getComment(), "lead");
  EXPECT_FALSE(d->getEvaluatorRow()->isActive());
  // Unticked: no element, and the editor evaluates with octave as the preprocessor does.
  d->getEvaluatorChoice()->setCurrentIndex(1);
  // The choice was moved to index 1 while its row is off, so this also shows that an inactive row
  // wins over the value chosen in it. Once the row is on, the same index is written as python.
  d->fromWidget();
  DOMElement *e = project->getXMLElement();
  EXPECT_EQ(Plexary::wrapElement(e)->getFirstElementChildNamed(G::PLEXARY % "evaluator"), nullptr);
  EXPECT_EQ(project->getEvaluator(), "octave");
  // Ticked, written twice (Apply, then OK): one name, one comment first, then the evaluator.
  d->getEvaluatorRow()->setActive(true);
  d->fromWidget();
  d->fromWidget();
  EXPECT_EQ(project->getEvaluator(), "python");
  ASSERT_NE(e->getFirstChild(), nullptr);
  EXPECT_EQ(e->getFirstChild()->getNodeType(), xercesc::DOMNode::COMMENT_NODE);
  EXPECT_EQ(Plexary::wrapElement(e->getFirstElementChild())->getTagName(), G::PLEXARY % "evaluator");
  int comments = 0, evaluators = 0;
  for (auto *c = e->getFirstChild(); c; c = c->getNextSibling()) {
    comments += c->getNodeType() == xercesc::DOMNode::COMMENT_NODE;
    // The node type is tested first because the cast to an element is valid for element nodes
    // only. Both comparisons count as 0 or 1 in the sums.
    evaluators += c->getNodeType() == xercesc::DOMNode::ELEMENT_NODE &&
                  Plexary::wrapElement(static_cast<DOMElement *>(c))->getTagName() == G::PLEXARY % "evaluator";
  }
  EXPECT_EQ(comments, 1);
  EXPECT_EQ(evaluators, 1);
  EXPECT_NE(preprocess(), "");

  // An evaluator the choice does not offer is kept as read.
  load("", "<pv:evaluator>julia</pv:evaluator>");
  // The load replaced the project, so the old dialog is replaced too before anything is read
  // through it.
  d.reset(dynamic_cast<G::ProjectPropertyDialog *>(project->createPropertyDialog()));
  d->toWidget();
  EXPECT_TRUE(d->getEvaluatorRow()->isActive());
  EXPECT_EQ(d->getEvaluatorChoice()->getText(), "julia");
  d->fromWidget();
  EXPECT_EQ(Plexary::X() % Plexary::wrapElement(project->getXMLElement())->getFirstElementChildNamed(G::PLEXARY % "evaluator")->getTextContent(), "julia");
  EXPECT_EQ(project->getEvaluator(), "julia");
}

// Follows one dialog through on, renamed counter and off. The name goes from "body" to "body{n}",
// "body{i}" and back to "body", because updateName replaces the counter part it put there before.
// The element itself stays the same node and only moves into and out of the wrapper.
TEST_F(ItemDialogsTest, ArrayPatternWrapsAndUnwrapsTheElement) {
  load("<RigidBody name='body'>" + body + "</RigidBody>");
  G::Element *b = object(0);
  G::ClonePropertyDialog d(b);
  d.toWidget();
  EXPECT_FALSE(d.getCloneRow()->isActive());
  d.fromWidget();
  EXPECT_EQ(b->getEmbedXMLElement(), nullptr) << "no change, no wrapper";
  d.getCloneRow()->setActive(true);
  d.updateName();
  EXPECT_EQ(d.getName(), "body{n}");
  d.fromWidget();
  DOMElement *embed = b->getEmbedXMLElement();
  ASSERT_NE(embed, nullptr);
  EXPECT_EQ(embed->getFirstElementChild(), b->getXMLElement());
  // The defaults describe a single copy, so switching the array on without further edits leaves
  // one body.
  EXPECT_EQ(attribute(embed, "count"), "1");
  EXPECT_EQ(attribute(embed, "counterName"), "n");
  EXPECT_EQ(attribute(embed, "onlyif"), "1");
  EXPECT_EQ(attribute(b->getXMLElement(), "name"), "body{n}");
  d.getCloneWidget()->setCounterName("i");
  d.updateName();
  EXPECT_EQ(d.getName(), "body{i}");
  d.getCloneRow()->setActive(false);
  d.updateName();
  EXPECT_EQ(d.getName(), "body");
  d.fromWidget();
  EXPECT_EQ(b->getEmbedXMLElement(), nullptr);
  EXPECT_EQ(attribute(b->getXMLElement(), "name"), "body");

  // A counter name is matched literally: "i+" is no pattern that matches "{ii}".
  d.getCloneRow()->setActive(true);
  d.getCloneWidget()->setCounterName("i+");
  d.updateName();
  EXPECT_EQ(d.getName(), "body{i+}");
  // Read as a regular expression, "{i+}" would match "{ii}" and the name would become "body{j}".
  // Compared as plain text it is not found, so the name typed by hand stays.
  d.setName("body{ii}");
  d.getCloneWidget()->setCounterName("j");
  d.updateName();
  EXPECT_EQ(d.getName(), "body{ii}");

  // A disabled element (count exactly "0") opens off; "0.0" is a count like any other.
  for (const auto &[count, active] : std::vector<std::pair<std::string, bool>>{{"0", false}, {"0.0", true}, {" 0", true}}) {
    // The third count has a leading blank, which shows that the text is compared untrimmed and not
    // as a number. The count is also displayed exactly as written when the row is off.
    load("<pv:Embed count='" + count + "' counterName='n'><RigidBody name='b{n}'>" + body + "</RigidBody></pv:Embed>");
    G::ClonePropertyDialog c(object(0));
    c.toWidget();
    EXPECT_EQ(c.getCloneRow()->isActive(), active) << count;
    EXPECT_EQ(c.getCloneWidget()->getCount().toStdString(), count);
  }
  // Off keeps a wrapper that parameters hold.
  load("<pv:Embed count='2'><pv:Parameter><pv:scalarParameter name='a'>1</pv:scalarParameter></pv:Parameter>"
       "<RigidBody name='b'>" + body + "</RigidBody></pv:Embed>");
  G::ClonePropertyDialog held(object(0));
  held.toWidget();
  held.getCloneRow()->setActive(false);
  held.fromWidget();
  // The wrapper is still needed for its Parameter child, so switching off removes just the count.
  // The assertion is fatal because the next line uses the wrapper.
  ASSERT_NE(object(0)->getEmbedXMLElement(), nullptr);
  EXPECT_FALSE(Plexary::wrapElement(object(0)->getEmbedXMLElement())->hasAttribute("count"));
}

TEST_F(ItemDialogsTest, RawXmlReplacesOnlyByWellFormedText) {
  load("<RigidBody name='b'>" + body + "</RigidBody><Unknownish name='u'/>");
  G::Element *b = object(0);
  // The round trip is compared by content, so it would also pass if the dialog put a new but equal
  // element in place.
  const std::string before = compact(b->getXMLElement());
  G::XMLPropertyDialog d(b);
  d.toWidget();
  d.fromWidget();
  EXPECT_EQ(compact(b->getXMLElement()), before);

  // Fetched after the round trip, so the pointer comparison below tests the failed write alone.
  // The text that follows breaks off inside a closing tag: the element stays, a status message
  // appears and the typed text is left in the editor for correction.
  DOMElement *kept = b->getXMLElement();
  d.getEditor()->getEditor()->setPlainText("<RigidBody name='b'><mass>1</mass");
  d.fromWidget();
  EXPECT_EQ(b->getXMLElement(), kept);
  EXPECT_FALSE(window.statusMessage().isEmpty());
  EXPECT_EQ(d.getEditor()->getEditor()->toPlainText(), "<RigidBody name='b'><mass>1</mass");

  G::Element *u = object(1);
  ASSERT_NE(dynamic_cast<G::UnknownObject *>(u), nullptr);
  std::unique_ptr<QDialog> ud(u->createPropertyDialog());
  auto *unknown = dynamic_cast<G::UnknownItemPropertyDialog *>(ud.get());
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->windowTitle(), "Element Properties");
  unknown->toWidget();
  // The editor's text is parsed on its own, outside the project, so it has to declare its
  // namespaces itself. The new name must reach both the item and its XML.
  unknown->getEditor()->getEditor()->setPlainText("<Unknownish" + QString::fromStdString(xmlns()) + " name='renamed'/>");
  unknown->fromWidget();
  EXPECT_EQ(u->getName(), "renamed");
  EXPECT_EQ(attribute(u->getXMLElement(), "name"), "renamed");
}

TEST_F(ItemDialogsTest, ParametersXmlIsTheirCommonElement) {
  load("<pv:Embed><pv:Parameter><pv:scalarParameter name='a'>1</pv:scalarParameter><pv:scalarParameter name='c'>2"
       "</pv:scalarParameter></pv:Parameter><RigidBody name='b'>" + body + "</RigidBody></pv:Embed>");
  G::Element *b = object(0);
  G::ParameterXMLPropertyDialog d(b);
  d.toWidget();
  EXPECT_TRUE(d.getEditor()->getEditor()->toPlainText().contains("name=\"c\""));
  // The edited text leaves out the parameter c. The whole Parameter element is replaced by it, so
  // exactly one child remains afterwards.
  d.getEditor()->getEditor()->setPlainText("<pv:Parameter xmlns:pv='" + QString(Plexary::plexaryURI) +
                                            "'><pv:scalarParameter name='a'>1</pv:scalarParameter></pv:Parameter>");
  d.fromWidget();
  const DOMElement *parameters = b->getEmbedXMLElement()->getFirstElementChild();
  EXPECT_EQ(Plexary::wrapElement(parameters)->getTagName(), G::PLEXARY % "Parameter");
  EXPECT_EQ(parameters->getChildElementCount(), 1u);
}

}

namespace {

// Paths as the reference widgets resolve them, seen from the frame P of the group b (its
// frames I and P); its sibling group c has the frame K. (Bodies keep their frames in their XML
// only, so groups stand in for them here.)
TEST_F(ItemDialogsTest, PathsFromAFrameOfAnElement) {
  const std::string lists = "<contours/><groups/><objects/><links/><constraints/><observers/>";
  // The same order as in load, repeated here because the template in load has no place for groups.
  window.setProject(nullptr);
  project.reset();
  window.getElementRegistry().clear();
  doc = document("Project.jvkx", "<x:JorvakProject" + xmlns() + " name='p'><pv:evaluator>xmlflat</pv:evaluator>"
                                   "<DynamicSystemSolver name='S'><frames/><contours/><groups>"
                                   "<Group name='b'><frames><FixedRelativeFrame name='P'/></frames>" + lists + "</Group>"
                                   "<Group name='c'><frames><FixedRelativeFrame name='K'/></frames>" + lists + "</Group>"
                                   "</groups><objects/><links/><constraints/><observers/></DynamicSystemSolver>"
                                   "<DOPRI5Integrator/></x:JorvakProject>");
  project.reset(G::Embed<G::Project>::create(doc->getDocumentElement(), nullptr));
  window.setProject(project.get());
  project->create();
  G::Element *b = project->getDynamicSystemSolver()->getGroup(0), *c = project->getDynamicSystemSolver()->getGroup(1);
  G::Element *P = b->getFrame("P"), *I = b->getFrame("I"), *K = c->getFrame("K");
  ASSERT_NE(P, nullptr);
  ASSERT_NE(I, nullptr);
  ASSERT_NE(K, nullptr);
  // "../Frame[I]" goes from P up to b and then to its frame I. The second path climbs once more to
  // the solver and descends through c to K, and the third starts at the solver directly. A missing
  // bracket, a missing name, too many steps up and an unknown name each give null instead of an
  // error.
  const std::vector<std::pair<QString, G::Element *>> cases = {
    {"../Frame[I]", I},   {"../../Group[c]/Frame[K]", K}, {"/Group[c]/Frame[K]", K},
    {"Frame[I", nullptr}, {"Frame", nullptr},             {"../../../x", nullptr},
    {"../Frame[X]", nullptr},
  };
  for (const auto &[path, expected] : cases)
    EXPECT_EQ(G::getByPath<G::Frame>(P, path), expected) << path.toStdString();
  // A path that ends at a frame names no element of another kind.
  EXPECT_EQ(G::getByPath<G::Link>(P, "../Frame[I]"), nullptr);
  EXPECT_EQ(G::getByPath<G::Group>(P, "../../Group[c]"), c);
}

// The array written by the dialog, expanded by the preprocessor with octave: count 3 and the
// condition n != 2 leave the copies body1 and body3.
TEST_F(ItemDialogsTest, ArrayExpandedByThePreprocessor) {
  // The evaluator has to be octave here because the preprocessor must compute the condition and
  // the names. The default of load is replaced for that reason.
  load("<RigidBody name='body'>" + body + "</RigidBody>", "<pv:evaluator>octave</pv:evaluator>");
  G::ClonePropertyDialog d(object(0));
  d.toWidget();
  d.getCloneRow()->setActive(true);
  d.updateName();
  d.getCloneWidget()->setCount("3");
  d.getCloneWidget()->setOnlyif("n!=2");
  d.fromWidget();
  const std::string flat = preprocess();
  // An empty text after a failed run would satisfy the check for body2, so the checks for body1
  // and body3 are what prove that the array was expanded.
  EXPECT_NE(flat.find("name=\"body1\""), std::string::npos) << flat;
  EXPECT_EQ(flat.find("name=\"body2\""), std::string::npos) << flat;
  EXPECT_NE(flat.find("name=\"body3\""), std::string::npos) << flat;
}

}
