// The link dialogs on projects read as the window reads them: reference paths from a link, the
// connection rows and the choice of one or two rigid bodies, the couplings of directions with
// their laws and functions, the sizes of the functions, new elements that validate, and the
// shipped models' links kept DOM-equal by an unchanged OK.
#include "editor/tests/element_dialogs_fixture.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/group.h"
#include "editor/core/kinds.h"
#include "editor/dialogs/elements/constraint_dialogs.h"
#include "editor/dialogs/elements/link_dialogs.h"
#include "editor/dialogs/elements/observer_dialogs.h"
#include "editor/dialogs/elements/transfer_dialogs.h"
#include "editor/widgets/functions/function_factories.h"
#include "editor/widgets/functions/function_widget.h"
#include "editor/elements/bodies.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/reference_widgets.h"
#include "editor/widgets/table_widgets.h"
#include "editor/widgets/values/matrix_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/xml_text.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include <algorithm>
#include <filesystem>
#include <functional>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

using namespace JorvakGUI;
using namespace xercesc;

namespace jorvakgui_test {

namespace {

const std::string body = "<RigidBody name='B'><frameOfReference ref='../Frame[I]'/>"
                         "<frames><FixedRelativeFrame name='C'/></frames><contours/><mass>1</mass><inertiaTensor>"
                         "[1,0,0;0,1,0;0,0,1]</inertiaTensor>"
                         "</RigidBody>";

// A system of the schemas' form: `groups`, then a body B and the `links` at the top.
std::string model(const std::string &links, const std::string &groups = "") {
  // The empty containers are written out on purpose: withObservers and withConstraints later find
  // the exact texts <observers/> and <constraints/> and replace them, so changing how they are
  // spelled here breaks those helpers. The solver is given an integrator running from 0 to 1 so
  // that the same text can also be run.
  return "<x:JorvakProject name='Project'" + xmlns() + " xmlns:jv='" + Plexary::jorvakURI +
         "'><pv:evaluator>octave</pv:evaluator><DynamicSystemSolver name='S'><frames><FixedRelativeFrame name='P'/>"
         "</frames><contours/><groups>" + groups + "</groups><objects>" + body + "</objects><links>" + links +
         "</links><constraints/><observers/><environments><JorvakEnvironment><accelerationOfGravity>[0;0;-9.81]"
         "</accelerationOfGravity></JorvakEnvironment></environments></DynamicSystemSolver><DOPRI5Integrator>"
         "<startTime>0</startTime><endTime>1</endTime><plotStepSize>1e-2</plotStepSize></DOPRI5Integrator>"
         "</x:JorvakProject>";
}

// A group G with frames I, P and a]b, the body B (frame C) and the link L.
std::string groupG(const std::string &link) {
  // The frame I2 is a placeholder which the path test replaces by its own list of frames. The body
  // text is shared with the top system, so Object[B] exists in G as well as in S, and a relative
  // path has to find the one nearest to where it starts.
  return "<Group name='G'><frames><FixedRelativeFrame name='I2'/></frames><contours/><groups/><objects>" + body +
         "</objects><links>" + link + "</links><constraints/><observers/></Group>";
}

// Gives a null string when the row does not hold a choice directly, so a comparison with an
// expected name then fails as an ordinary expectation instead of crashing the test.
QString choiceName(ExtWidget *row) {
  auto *c = dynamic_cast<ChoiceWidget *>(row->getWidgetVirtual());
  return c ? c->getComboBox()->currentText() : QString();
}

// The names come in display order, and the tests compare the whole vector, so a tab that is added,
// renamed or moved fails them just as a missing one does.
std::vector<QString> tabNames(const PropertyDialog &d) {
  std::vector<QString> names;
  for (int i = 0; i < d.getTabWidget()->count(); ++i)
    names.push_back(d.getTabWidget()->tabText(i));
  return names;
}

// The lookup goes by widget type and not by position, so it also serves rows in which the connect
// widget sits inside a choice, such as the one between one and two rigid bodies.
BasicConnectElementsWidget *connection(ExtWidget *row) { return row->getFirstWidget<BasicConnectElementsWidget>(); }

// The number of labels is taken from the references the widget holds, so comparing the result with
// a list checks both how many ends can be connected and what each is called.
std::vector<QString> rowLabels(BasicConnectElementsWidget *c) {
  std::vector<QString> labels;
  for (std::size_t i = 0; i < c->getReferences().size(); ++i)
    labels.push_back(c->getLabel(static_cast<int>(i)));
  return labels;
}

// Sets the columns of the direction matrix in the row (its "Matrix" form).
void setColumns(ExtWidget *row, int n) {
  // The value goes in through the spin box, as a user would enter it, so the signals of the change
  // reach whatever depends on the matrix. Tests that expect a function to be resized at once rely
  // on this.
  row->getFirstWidget<MatColsVarWidget>()->getColsSpinBox()->setValue(n);
}

// Chooses the alternative of that name in the row's choice.
void choose(ExtWidget *row, const QString &name) {
  // The row must hold the choice directly, and the name must be the displayed text of an
  // alternative. For a text that is not in the list findText gives -1, which clears the selection
  // instead of choosing something.
  QComboBox *box = dynamic_cast<ChoiceWidget *>(row->getWidgetVirtual())->getComboBox();
  box->setCurrentIndex(box->findText(name));
}

// The rows of the first matrix (or else vector) that the function row's choice writes.
int rowsOf(ExtWidget *function, DOMElement *scratch) {
  // The same scratch element is used for many measurements, so what the last one wrote has to go
  // first; otherwise the search below would find the old matrix before the new one. A removed
  // child still belongs to its document until release() gives it back.
  while (scratch->getFirstChild())
    scratch->removeChild(scratch->getFirstChild())->release();
  function->getWidgetVirtual()->writeXMLFile(scratch);
  // Counts the entries in the first list of that name at any depth below the scratch element. The
  // result -1 means there is no such list, while 0 means the list is there and empty; the caller
  // needs to tell the two apart.
  const auto count = [&](const char *list, const char *entry) {
    DOMNodeList *found = scratch->getElementsByTagNameNS(Plexary::X() % Plexary::plexaryURI, Plexary::X() % list);
    return found->getLength() ? static_cast<int>(static_cast<DOMElement *>(found->item(0))
                                                   ->getElementsByTagNameNS(Plexary::X() % Plexary::plexaryURI,
                                                                            Plexary::X() % entry)
                                                   ->getLength())
                              : -1;
  };
  // A matrix with no rows counts as an answer of 0 and does not fall through to the vector. If
  // neither form was written the result is -1, which no expected size equals.
  const int rows = count("xmlMatrix", "row");
  return rows >= 0 ? rows : count("xmlVector", "ele");
}

}

// Every shipped model read as the window reads it: an unchanged OK on each element that `at`
// gives (null past the last) whose dialog is a D keeps the element DOM-equal.
class ShippedModelsTest : public ElementDialogTest {
  protected:
    // D picks the dialogs to check and `at` picks the elements, so one walk serves links and
    // observers alike. The callback must give null once the index is past the last element, as
    // that is what ends the loop over a group.
    template<class D>
    void keepsEvery(const std::function<Element *(Group *, int)> &at) {
      // Counts the dialogs really opened. Without it the test would pass with nothing checked if
      // the directory held no models or no element had a dialog of type D.
      int opened = 0;
      for (const auto &entry : std::filesystem::directory_iterator(JORVAK_EXAMPLE_MODELS)) {
        if (entry.path().extension() != ".xml")
          continue;
        load(jorvak_test::readFile(entry.path().string()));
        // Holds the groups still to visit, beginning with the top system. It is built after the
        // load, because the pointers belong to the project just read.
        std::vector<Group *> groups{project->getDynamicSystemSolver()};
        // The vector grows while it is walked: each group appends its subgroups behind itself, so
        // nested groups are reached at any depth. The loop goes by index because push_back may
        // move the storage and would invalidate iterators.
        for (std::size_t g = 0; g < groups.size(); ++g) {
          for (int i = 0; i < groups[g]->getNumberOfGroups(); ++i)
            groups.push_back(groups[g]->getGroup(i));
          for (int i = 0; Element *e = at(groups[g], i); ++i) {
            // A throwaway dialog is made just to learn its type, since the element itself does not
            // tell which dialog class it creates. The unique_ptr also frees it on the continue
            // path.
            std::unique_ptr<QDialog> probe(e->createPropertyDialog());
            if (!dynamic_cast<D *>(probe.get()))
              continue;
            // The probe is destroyed before the element is recorded and opened for real, so two
            // dialogs for one element do not exist at the same time.
            probe.reset();
            const std::string before = normal(e->getXMLElement());
            open(e);
            apply();
            ++opened;
            EXPECT_EQ(normal(e->getXMLElement()), before) << entry.path() << ' ' << e->getName().toStdString();
          }
        }
      }
      EXPECT_GT(opened, 0);
    }
};

// --- References -------------------------------------------------------------------------------

TEST_F(ElementDialogTest, PathsFromALinkResolveToTheirFramesAndEverythingElseToNull) {
  // The third name contains a closing bracket, which is also the character that ends a name in a
  // path. It checks that a path such as ../Frame[a]b] is cut at the right bracket.
  const std::string frames = "<FixedRelativeFrame name='I'/><FixedRelativeFrame name='P'/>"
                             "<FixedRelativeFrame name='a]b'/>";
  std::string g = groupG("<SpringDamper name='L'><connect ref2='../Frame[P]'/><forceFunction>"
                         "<LinearSpringDamperForce><stiffnessCoefficient>1</stiffnessCoefficient><dampingCoefficient>"
                         "0</dampingCoefficient></LinearSpringDamperForce></forceFunction><unloadedLength>1"
                         "</unloadedLength></SpringDamper>");
  // 31 is the length of the placeholder <FixedRelativeFrame name='I2'/>, so exactly that element
  // is exchanged for the three frames. If the text in groupG changes, this number must change with
  // it.
  g.replace(g.find("<FixedRelativeFrame name='I2'/>"), 31, frames);
  load(model("", g));
  Group *G = project->getDynamicSystemSolver()->getGroup(0);
  Element *L = G->getLink(0);
  ASSERT_NE(L, nullptr);
  // Starting from the group itself the path needs no leading ../ because Object[B] is a child of
  // G. From the link L, a sibling of the object, the same frame is ../Object[B]/Frame[C].
  Element *C = getByPath<Element>(G, "Object[B]/Frame[C]");
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->getName(), "C");
  const struct {
    QString path;
    const char *frame;  // null: no frame
  } cases[] = {
    {"../Frame[I]", "I"},
    {"../Frame[I]/", "I"},
    {"../Object[B]/Frame[C]", "C"},
    {"//Group[G]/Frame[P]", "P"},
    {"/Group[G]/Frame[P]", "P"},
    {"../Frame[a]b]", "a]b"},
    {"", nullptr},
    {"../", nullptr},
    {"../Frame[I", nullptr},
    {"../FrameI]", nullptr},
    {"I", nullptr},
    {"./Frame[I]", nullptr},
    {"../../../Frame[I]", nullptr},
    {"../Object[B]", nullptr},
    {"../Frame[i]", nullptr},
    {"../Link[L]", nullptr},
  };
  for (const auto &c : cases) {
    Frame *f = getByPath<Frame>(L, c.path);
    // Both sides are turned into strings, with null spelled out, so a failure prints the name that
    // was found next to the one expected and a null pointer is not dereferenced.
    EXPECT_EQ(f ? f->getName().toStdString() : std::string("null"), c.frame ? c.frame : "null") << c.path.toStdString();
  }
  // An absolute path is the same from anywhere, the top element included.
  for (const Element *from : {static_cast<Element *>(project->getDynamicSystemSolver()), C})
    EXPECT_EQ(getByPath<Frame>(from, "//Group[G]/Frame[P]"), getByPath<Frame>(L, "../Frame[P]"));
  // The object is found as an object, not as a rigid body's frame.
  EXPECT_NE(getByPath<RigidBody>(L, "../Object[B]"), nullptr);
}

// Three things are checked together here: the labels of the connection rows, the titles and
// parents of the browsers, and the factory behind the choice of one or two rigid bodies, whose
// widgets are made directly, without a dialog of such a link.
TEST_F(ElementDialogTest, BrowsersAndConnectionRowsAreNamedByTheirKinds) {
  load(model("<SpringDamper name='L'/>"));
  Element *L = project->getDynamicSystemSolver()->getLink(0);
  // The false opens the dialog with the rows a new element starts with instead of reading the
  // element. The difference shows in the Drag cases further down: opened this way the arrow is on
  // and gets written, whereas after reading an element without one the row is off.
  ElementPropertyDialog &d = open(L, false);
  BasicConnectElementsWidget *frames = connection(row(d, "Connections"));
  EXPECT_EQ(rowLabels(frames), (std::vector<QString>{"First Frame", "Second Frame"}));
  EXPECT_EQ(frames->getReferences()[0]->getBrowser()->windowTitle(), "Frame browser");
  // The placeholder shows the frame that is used when the row stays empty. The first frame has
  // such a default, the parent's frame I; the second has none, so its placeholder is empty.
  EXPECT_EQ(frames->getReferences()[0]->getLineEdit()->placeholderText(), "../Frame[I]");
  EXPECT_EQ(frames->getReferences()[1]->getLineEdit()->placeholderText(), "");
  // Every browser is a child of the dialog and goes with it.
  EXPECT_EQ(frames->getReferences()[1]->getBrowser()->parent(), &d);

  ConnectRigidBodiesWidgetFactory bodies(L, &d);
  ASSERT_EQ(bodies.getSize(), 2);
  EXPECT_EQ(bodies.getName(0), "1 rigid body");
  EXPECT_EQ(bodies.getName(1), "2 rigid bodies");
  // Neither alternative has an element name of its own, since both are written as a connect
  // element and differ in their attributes. The choice therefore cannot be made by name when a
  // file is read.
  EXPECT_EQ(bodies.getXMLName(0), Plexary::FQN());
  // An index equal to the size gives null instead of a widget, so the valid range is 0 to 1.
  EXPECT_EQ(bodies.createWidget(2), nullptr);
  const struct {
    int index;
    std::vector<QString> labels;
  } cases[] = {{0, {"Rigid body"}}, {1, {"First Rigid body", "Second Rigid body"}}};
  for (const auto &c : cases) {
    // The widget is made without a parent, so the test owns it and frees it at the end of each
    // round. The cast then checks that both alternatives are connect widgets underneath.
    std::unique_ptr<Widget> w(bodies.createWidget(c.index));
    auto *connect = dynamic_cast<BasicConnectElementsWidget *>(w.get());
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(rowLabels(connect), c.labels);
    EXPECT_EQ(connect->getReferences()[0]->getBrowser()->windowTitle(), "Rigid body browser");
    // The browser takes rigid bodies only, and opens on what the path names.
    EXPECT_TRUE(connect->getReferences()[0]->getBrowser()->checkForElement(project->getDynamicSystemSolver()->getObject(0)));
    EXPECT_FALSE(connect->getReferences()[0]->getBrowser()->checkForElement(project->getDynamicSystemSolver()->getFrame(0)));
    // The path is resolved relative to the link L, as it would be in the file: up to the system,
    // then to its object B, which is the first object.
    EXPECT_EQ(connect->getReferences()[0]->findElement("../Object[B]"), project->getDynamicSystemSolver()->getObject(0));
  }
}

// --- The bases --------------------------------------------------------------------------------

TEST_F(ElementDialogTest, AFrameLinksFirstFrameDefaultsToTheParentsFrameI) {
  // The remaining children a spring needs in order to validate. They are the same in all cases, so
  // that the cases differ in the connect element alone.
  const std::string force = "<forceFunction><LinearSpringDamperForce><stiffnessCoefficient>1</stiffnessCoefficient>"
                            "<dampingCoefficient>0</dampingCoefficient></LinearSpringDamperForce></forceFunction>"
                            "<unloadedLength>1</unloadedLength>";
  // An empty first row and a typed ../Frame[I] both leave ref1 out, because that frame is the
  // default. A ref1 that was already in the file stays even when it names the default, so an
  // unchanged OK does not alter the element. The second reference has no default and is written
  // empty when missing, as ref2=''.
  const struct {
    std::string connect;  // as read
    const char *first;    // typed into the first row (null: left as read)
    std::string written;
  } cases[] = {
    {"<connect ref2='../Object[B]/Frame[C]'/>", nullptr, "<connect ref2='../Object[B]/Frame[C]'/>"},
    {"<connect ref2='../Object[B]/Frame[C]'/>", "../Frame[I]", "<connect ref2='../Object[B]/Frame[C]'/>"},
    {"<connect ref1='../Frame[P]' ref2='../Object[B]/Frame[C]'/>", nullptr,
     "<connect ref1='../Frame[P]' ref2='../Object[B]/Frame[C]'/>"},
    {"<connect ref1='../Frame[P]'/>", nullptr, "<connect ref1='../Frame[P]' ref2=''/>"},
    // The default written out stays as read while the row keeps it; emptied, it goes.
    {"<connect ref1='../Frame[I]' ref2='../Object[B]/Frame[C]'/>", nullptr,
     "<connect ref1='../Frame[I]' ref2='../Object[B]/Frame[C]'/>"},
    {"<connect ref1='../Frame[I]' ref2='../Object[B]/Frame[C]'/>", "", "<connect ref2='../Object[B]/Frame[C]'/>"},
  };
  for (const auto &c : cases) {
    load(model("<SpringDamper name='L'>" + c.connect + force + "</SpringDamper>"));
    Element *L = project->getDynamicSystemSolver()->getLink(0);
    ElementPropertyDialog &d = open(L);
    EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Kinetics", "Visualization", "Plot", "Comment"}));
    if (c.first)
      connection(row(d, "Connections"))->getReferences()[0]->getLineEdit()->setText(c.first);
    apply();
    // 8 is the length of "<connect", so substr(8) keeps the attributes and the end of the tag, and
    // the namespace declarations fit in between. For "<connect/>" it leaves "/>". Without them the
    // expected element would be in no namespace and would not equal the written one.
    EXPECT_EQ(normal(child(L->getXMLElement(), "connect")), normal(root("<connect" + xmlns() + c.written.substr(8))))
      << c.connect;
  }
  EXPECT_EQ(invalid(), "");
}

TEST_F(ElementDialogTest, ADualRigidBodyLinkReadsOneOrTwoBodiesByTrial) {
  // With ref present the form for one body is taken, with ref1 and ref2 the one for two. No
  // connect at all leaves the choice at its first alternative, while an empty connect is read as
  // two bodies. The two therefore differ in what is written back: an empty reference to a single
  // body leaves no attribute, but the second of two bodies is written as ref2=''.
  const struct {
    std::string connect;  // as read ("" none)
    QString alternative;
    std::string written;
  } cases[] = {
    {"<connect ref='../Object[B]'/>", "1 rigid body", "<connect ref='../Object[B]'/>"},
    {"<connect ref1='../Object[B]' ref2='../Object[B]'/>", "2 rigid bodies",
     "<connect ref1='../Object[B]' ref2='../Object[B]'/>"},
    {"", "1 rigid body", "<connect/>"},
    {"<connect/>", "2 rigid bodies", "<connect ref2=''/>"},
  };
  for (const auto &c : cases) {
    load(model("<GeneralizedSpringDamper name='L'>" + c.connect + "</GeneralizedSpringDamper>"));
    Element *L = project->getDynamicSystemSolver()->getLink(0);
    // The shared base dialog is made directly instead of the one the spring damper would create,
    // and is read and written by hand. It has no function or length rows of its own, which is why
    // connect is the single child expected at the end.
    DualRigidBodyLinkPropertyDialog d(L);
    d.toWidget();
    EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Kinetics", "Plot", "Visualization", "Comment"}));
    EXPECT_EQ(choiceName(d.getConnections()), c.alternative) << c.connect;
    d.fromWidget();
    EXPECT_EQ(normal(child(L->getXMLElement(), "connect")), normal(root("<connect" + xmlns() + c.written.substr(8))))
      << c.connect;
    EXPECT_EQ(childNames(L->getXMLElement()), (std::vector<std::string>{"connect"}));
  }
}

// --- Couplings and sizes ----------------------------------------------------------------------

TEST_F(ElementDialogTest, AKineticExcitationSwitchesAndSizesEachFunctionWithItsDirection) {
  // The link starts with a connection alone, so both directions and both functions are off when it
  // is read, and each pair can be followed from there through the user's clicks.
  load(model("<KineticExcitation name='K'><connect ref2='../Object[B]/Frame[C]'/></KineticExcitation>"));
  Element *K = project->getDynamicSystemSolver()->getLink(0);
  ElementPropertyDialog &d = open(K);
  DOMElement *scratch = root("<scratch" + xmlns() + "/>");
  // The row already holds its default while it is off. The inner quotes are part of the value,
  // because the setting is a string in the evaluator's language; the same quoted text is expected
  // in the written element.
  EXPECT_EQ(row(d, "Frame of reference")->getFirstWidget<TextChoiceWidget>()->getText(), "\"secondFrame\"");
  EXPECT_FALSE(row(d, "Frame of reference")->isActive());
  // The force and moment pairs follow the same rules and do not touch each other, so one body of
  // checks runs for both.
  for (const auto &[direction, function] : {std::pair<QString, QString>{"Force direction", "Force function"},
                                            {"Moment direction", "Moment function"}}) {
    ExtWidget *dir = row(d, direction), *fun = row(d, function);
    EXPECT_FALSE(dir->isActive());
    // Ticking the function has to bring its direction along, since a function without a direction
    // would have nothing to act on.
    click(fun);
    EXPECT_TRUE(dir->isActive()) << function.toStdString();
    // A new direction runs: along x, not zeros (which the run refuses).
    EXPECT_EQ(dir->getFirstWidget<PhysicalVariableWidget>()->getValue().toStdString(), "[1;0;0]");
    EXPECT_EQ(choiceName(fun), "Constant function");
    choose(fun, "Symbolic function");
    // The function gives one value for each column of the direction, so two columns need a result
    // of two rows. The symbolic function is chosen first so that there is something whose size can
    // be counted.
    setColumns(dir, 2);
    EXPECT_EQ(rowsOf(fun, scratch), 2) << "resized at once";
    // Switching the direction off takes the function with it, and the next click brings both back.
    // The list of written children at the end depends on that second click, as it contains both
    // functions.
    click(dir);
    EXPECT_FALSE(fun->isActive());
    click(dir);
  }
  // A function switched off is not resized until it is on again and the dialog updates.
  row(d, "Moment function")->setActive(false);
  // The direction now has three columns but the function is off, so its content still has the two
  // rows set in the loop. setActive is used instead of a click so that the direction does not go
  // off with the function.
  setColumns(row(d, "Moment direction"), 3);
  EXPECT_EQ(rowsOf(row(d, "Moment function"), scratch), 2);
  row(d, "Moment function")->setActive(true);
  // The resize that was left out is made up for here: updateWidget compares sizes again for rows
  // that are on, and the function goes from 2 rows to 3.
  d.updateWidget();
  EXPECT_EQ(rowsOf(row(d, "Moment function"), scratch), 3);
  click(row(d, "Frame of reference"));
  apply();
  // The order is that of the schema and not that of the clicks: the frame of reference was ticked
  // last but is written right after the connection.
  EXPECT_EQ(childNames(K->getXMLElement()), (std::vector<std::string>{"connect", "frameOfReference", "forceDirection",
                                                                       "forceFunction", "momentDirection", "momentFunction"}));
  EXPECT_EQ(Plexary::X() % child(K->getXMLElement(), "frameOfReference")->getTextContent(), "\"secondFrame\"");
  EXPECT_EQ(invalid(), "");
}

// Unlike the kinetic excitation, this joint has one function for both directions, so its size is
// the sum of their columns and the switching between the three rows is not symmetric.
TEST_F(ElementDialogTest, AnElasticJointsFunctionActsOnEveryActiveDirection) {
  load(model("<ElasticJoint name='J'><connect ref2='../Object[B]/Frame[C]'/></ElasticJoint>"));
  Element *J = project->getDynamicSystemSolver()->getLink(0);
  ElementPropertyDialog &d = open(J, false);
  EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Kinetics", "Visualization", "Plot", "Comment", "Extra"}));
  ExtWidget *force = row(d, "Force direction"), *moment = row(d, "Moment direction"),
            *function = row(d, "Generalized force function");
  // A vector function by default: the scalar spring-damper force does not run here.
  EXPECT_EQ(choiceName(function), "Linear elastic function");
  // The function on brings the force direction only; off, both directions go.
  click(function);
  EXPECT_TRUE(force->isActive());
  EXPECT_FALSE(moment->isActive());
  click(moment);
  click(function);
  EXPECT_FALSE(force->isActive());
  EXPECT_FALSE(moment->isActive());
  // Either direction brings the function; the last one off takes it away.
  click(moment);
  EXPECT_TRUE(function->isActive());
  click(moment);
  EXPECT_FALSE(function->isActive());

  // The force direction has 2 columns and the moment direction 1. With both on the function has 2
  // + 1 = 3 rows, with the force alone 2, and with neither 0, which is an empty matrix and not a
  // missing one.
  const struct {
    bool force, moment;
    int rows;
  } sizes[] = {{true, true, 3}, {true, false, 2}, {false, false, 0}};
  DOMElement *scratch = root("<scratch" + xmlns() + "/>");
  // After the clicks above all three rows are off again, so these two clicks switch both
  // directions on, and the function with them.
  click(force);
  click(moment);
  setColumns(force, 2);
  for (const auto &s : sizes) {
    // The rows are set directly and not clicked, so the coupling does not interfere and
    // combinations can be measured that clicks would not leave, such as a function with no
    // direction. The function is switched on explicitly because a row that is off would not be
    // resized.
    force->setActive(s.force);
    moment->setActive(s.moment);
    function->setActive(true);
    d.updateWidget();
    EXPECT_EQ(rowsOf(function, scratch), s.rows) << s.force << s.moment;
  }
  // The last size left both directions off and the function on. With the force direction on again
  // the joint is complete, and the moment direction stays out of the written element.
  force->setActive(true);
  d.updateWidget();
  apply();
  EXPECT_EQ(childNames(J->getXMLElement()),
            (std::vector<std::string>{"connect", "forceDirection", "generalizedForceFunction"}));
  EXPECT_EQ(invalid(), "");
}

TEST_F(ElementDialogTest, AJointSwitchesADirectionWithItsLawOnlyOnTheUsersClicks) {
  // Each half of a pair is present without the other: a force direction without a law, and a
  // moment law without a direction. Reading must show exactly that and not complete the pairs, or
  // an unchanged OK would alter the file.
  load(model("<Joint name='J'><connect ref2='../Object[B]/Frame[C]'/><forceDirection>[1;0;0]</forceDirection>"
             "<momentLaw><jv:NoSuchLaw a='1'/></momentLaw></Joint>"));
  Element *J = project->getDynamicSystemSolver()->getLink(0);
  const std::string before = normal(J->getXMLElement());
  ElementPropertyDialog &d = open(J);
  EXPECT_TRUE(row(d, "Force direction")->isActive());
  EXPECT_FALSE(row(d, "Force law")->isActive());
  EXPECT_TRUE(row(d, "Moment law")->isActive());
  EXPECT_FALSE(row(d, "Moment direction")->isActive());
  apply();
  EXPECT_EQ(normal(J->getXMLElement()), before) << "a law of unknown kind is kept";
  // The direction was on already, so ticking the law must leave it on; the coupling sets the
  // partner to the same state and does not toggle it. The same is checked the other way round with
  // the moment direction.
  click(row(d, "Force law"));
  EXPECT_TRUE(row(d, "Force direction")->isActive());
  EXPECT_EQ(choiceName(row(d, "Force law")), "Bilateral constraint");
  click(row(d, "Moment direction"));
  EXPECT_TRUE(row(d, "Moment law")->isActive());
  // Switching the moment law off takes the direction along, so neither moment element is written.
  // The law of unknown kind goes too, because this time the user removed it.
  click(row(d, "Moment law"));
  EXPECT_FALSE(row(d, "Moment direction")->isActive());
  row(d, "Angle mode")->setActive(true);
  row(d, "Angle mode")->getFirstWidget<TextChoiceWidget>()->setText("\"cardan\"");
  apply();
  // The angle mode appears last although it was set after both pairs were clicked through, and
  // nothing of the moment pair is left.
  EXPECT_EQ(childNames(J->getXMLElement()), (std::vector<std::string>{"connect", "forceDirection", "forceLaw", "angleMode"}));
  EXPECT_EQ(invalid(), "");
}

// --- New elements and the shipped models ------------------------------------------------------

TEST_F(ElementDialogTest, NewFrameLinksGetTheirMandatoryRowsAndValidate) {
  // The children a link gets from an OK with just a second frame typed in. An entry here that goes
  // missing from the dialog's defaults would leave a new element that the schema refuses, which
  // the validation after each write would show.
  const struct {
    std::string element;
    std::vector<std::string> children;
  } cases[] = {
    {"SpringDamper", {"connect", "forceFunction", "unloadedLength", "enableGlimra"}},
    {"DirectionalSpringDamper", {"connect", "forceDirection", "forceFunction", "unloadedLength", "enableGlimra"}},
    {"IsotropicRotationalSpringDamper", {"connect", "elasticMomentFunction", "dissipativeMomentFunction"}},
    {"KineticExcitation", {"connect", "enableGlimra"}},
    {"Joint", {"connect"}},
    {"ElasticJoint", {"connect"}},
  };
  for (const auto &c : cases) {
    load(model("<" + c.element + " name='N'/>"));
    Element *n = project->getDynamicSystemSolver()->getLink(0);
    open(n, false);
    // The first reference can stay empty, as it defaults to the parent's frame. The second one has
    // no default, so the frame of B is entered before the element is written.
    connection(row(*dialog, "Connections"))->getReferences()[1]->getLineEdit()->setText("../Object[B]/Frame[C]");
    apply();
    EXPECT_EQ(childNames(n->getXMLElement()), c.children) << c.element;
    EXPECT_EQ(invalid(), "") << c.element;
  }
}

TEST_F(ElementDialogTest, ANewSpringsCoilIsSizedToTheBodiesItConnects) {
  // A 0.2 m cube and a ball of 0.05 m radius: the coil is a quarter of the smaller size.
  const std::string gl = std::string(" xmlns:gl='") + Plexary::glimraURI + "'";
  // A body that draws a single shape. The namespace is declared on the drawing element, where the
  // gl prefix is first used, so the body can be placed in any model text.
  auto drawn = [&gl](const char *name, const std::string &shape) {
    return "<RigidBody name='" + std::string(name) + "'><frames/><contours/><mass>1</mass><inertiaTensor>"
           "[1,0,0;0,1,0;0,0,1]</inertiaTensor><glimraRigidBody" + gl + ">" + shape + "</glimraRigidBody></RigidBody>";
  };
  const std::string cube = drawn("Cube", "<gl:Cuboid name='c'><gl:diffuseColor>[0;1;1]</gl:diffuseColor>"
                                         "<gl:length>[0.2;0.2;0.2]</gl:length></gl:Cuboid>");
  const std::string ball = drawn("Ball", "<gl:Sphere name='s'><gl:radius>0.05</gl:radius></gl:Sphere>");
  const std::string shaped = drawn("Shaped", "<gl:Sphere name='s'><gl:radius>2*r</gl:radius></gl:Sphere>");
  // The cube's size is its edge of 0.2 and the ball's its diameter, 2 * 0.05 = 0.1. The smaller
  // one decides, so the radius is 0.1 / 4 = 0.025. The system's own frame has no size, which
  // leaves the cube alone: 0.2 / 4 = 0.05. A radius given as 2*r has no known number, so no coil
  // radius is written.
  const struct {
      const char *what;
      std::string bodies, ref1, ref2;
      const char *radius; // null: none written (the kernel's default)
  } cases[] = {
    {"cube and ball", cube + ball, "../Object[Cube]/Frame[C]", "../Object[Ball]/Frame[C]", "0.025"},
    {"the system's frame and the cube", cube, "", "../Object[Cube]/Frame[C]", "0.05"},
    {"a size given as an expression", shaped, "", "../Object[Shaped]/Frame[C]", nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = model("<SpringDamper name='N'/>");
    // Puts the bodies at the end of the top system's objects; 10 is the length of </objects>. The
    // first match is the right one because this model has no groups, whose objects would come
    // earlier in the text.
    text.replace(text.find("</objects>"), 10, c.bodies + "</objects>");
    load(text);
    Element *n = project->getDynamicSystemSolver()->getLink(0);
    open(n, false);
    const auto &refs = connection(row(*dialog, "Connections"))->getReferences();
    refs[0]->getLineEdit()->setText(QString::fromStdString(c.ref1));
    refs[1]->getLineEdit()->setText(QString::fromStdString(c.ref2));
    apply();
    DOMElement *coil = child(n->getXMLElement(), "enableGlimra");
    ASSERT_TRUE(coil);
    DOMElement *radius = child(coil, "springRadius");
    // For the expression the radius element has to be missing, not empty or zero, so that the
    // default applies. The drawing itself is still written, as checked just before.
    if (!c.radius)
      EXPECT_EQ(radius, nullptr);
    else {
      ASSERT_TRUE(radius) << serialize(coil);
      EXPECT_EQ(Plexary::X() % radius->getTextContent(), c.radius);
    }
    EXPECT_EQ(invalid(), "");
    // A later write leaves the radius as it stands.
    if (radius) {
      // The value is changed behind the dialog's back to one the sizing would not give, and the
      // element is then read and written again. If 0.5 survives, the sizing happens for new
      // springs and does not override a stored radius.
      radius->setTextContent(Plexary::X() % "0.5");
      open(n);
      apply();
      EXPECT_EQ(Plexary::X() % child(child(n->getXMLElement(), "enableGlimra"), "springRadius")->getTextContent(), "0.5");
    }
  }
}

TEST_F(ShippedModelsTest, AnUnchangedOkKeepsEveryLink) {
  // Taking the common link dialog as D covers the links whose dialogs derive from it. The callback
  // gives null after the last link, which is how the walk knows to go on to the next group.
  keepsEvery<LinkPropertyDialog>([](Group *g, int i) -> Element * {
    return i < g->getNumberOfLinks() ? g->getLink(i) : nullptr;
  });
}

}

namespace jorvakgui_test {

namespace {

std::string in(const char *uri, const std::string &element) {
  // The tag name ends at the first blank, slash or closing bracket, and the declaration goes right
  // behind it: <Drag name='N'/> becomes <Drag xmlns='...' name='N'/>. As a default namespace it
  // also holds for unprefixed children, so children from the main vocabulary need the jv prefix.
  const std::size_t end = element.find_first_of(" />");
  return element.substr(0, end) + " xmlns='" + uri + "'" + element.substr(end);
}

}

// --- Sensors ----------------------------------------------------------------------------------

TEST_F(ElementDialogTest, NewSensorsWriteTheirReferenceAndANumberOnlyWhenDefined) {
  // The first entry of children is the mandatory reference, and later checks rely on it standing
  // there. A number names the child that must hold "1" once its row is ticked; in the cases
  // without clicks the number must not be written at all.
  const struct {
    std::string element;
    std::vector<QString> clicked;  // optional rows defined
    std::vector<std::string> children;
    std::string number;  // the element written with "1", when one is
  } cases[] = {
    {"GeneralizedPositionSensor", {}, {"object"}, ""},
    {"RigidBodyJointForceSensor", {}, {"object"}, ""},
    {"RigidBodyJointForceSensor", {"Joint force number"}, {"object", "jointForceNumber"}, "jointForceNumber"},
    {"RigidBodyJointMomentSensor", {"Joint moment number"}, {"object", "jointMomentNumber"}, "jointMomentNumber"},
    {"GeneralizedForceSensor", {}, {"link"}, ""},
    {"MechanicalLinkForceSensor", {"Force number"}, {"link", "forceNumber"}, "forceNumber"},
    {"MechanicalLinkMomentSensor", {"Moment number"}, {"link", "momentNumber"}, "momentNumber"},
    {"MechanicalConstraintForceSensor", {"Force number"}, {"constraint", "forceNumber"}, "forceNumber"},
    {"MechanicalConstraintMomentSensor", {}, {"constraint"}, ""},
    {"PositionSensor", {}, {"frame"}, ""},
    {"AngularAccelerationSensor", {"Output frame"}, {"frame", "outputFrame"}, ""},
    {"FunctionSensor", {}, {"function"}, ""},
    {"GeneralizedContactForceSensor", {"Single contact number"}, {"contact", "singleContactNumber"},
     "singleContactNumber"},
    {"TyreModelSensor", {}, {"tyreContact"}, ""},
    {"TyreContactPositionSensor", {"Position number"}, {"tyreContact", "positionNumber"}, "positionNumber"},
    {"TyreContactOrientationSensor", {"Orientation number"}, {"tyreContact", "orientationNumber"},
     "orientationNumber"},
    {"TyreContactVelocitySensor", {"Velocity number"}, {"tyreContact", "velocityNumber"}, "velocityNumber"},
    {"TyreContactAngularVelocitySensor", {"Angular velocity number"}, {"tyreContact", "angularVelocityNumber"},
     "angularVelocityNumber"},
  };
  for (const auto &c : cases) {
    load(model(in(Plexary::jorvakControlURI, "<" + c.element + " name='N'/>")));
    Element *n = project->getDynamicSystemSolver()->getLink(0);
    ElementPropertyDialog &d = open(n, false);
    EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Plot", "Comment"})) << c.element;
    // The labels are clicked one by one, and each click turns on a row that a new sensor starts
    // with switched off. The rows must exist under exactly these labels.
    for (const QString &label : c.clicked)
      click(row(d, label));
    apply();
    EXPECT_EQ(childNames(n->getXMLElement()), c.children) << c.element;
    // The mandatory reference is written empty.
    EXPECT_EQ(attribute(child(n->getXMLElement(), c.children[0]), "ref"), "") << c.element;
    if (!c.number.empty()) {
      EXPECT_EQ(Plexary::X() % child(n->getXMLElement(), c.number)->getTextContent(), "1") << c.element;
    }
  }
}

TEST_F(ElementDialogTest, ASensorsReferenceBrowsesOnlyItsKindAndIsKeptAsRead) {
  // The number is an expression with a parameter. It must come back as the same text, so the row
  // may not evaluate or reformat it.
  const std::string sensor = "<RigidBodyJointForceSensor name='S'><object ref='../Object[B]'/>"
                             "<jointForceNumber>2*a</jointForceNumber></RigidBodyJointForceSensor>";
  load(model(in(Plexary::jorvakControlURI, sensor)));
  Element *s = project->getDynamicSystemSolver()->getLink(0);
  const std::string before = normal(s->getXMLElement());
  ElementPropertyDialog &d = open(s);
  auto *reference = row(d, "Object of reference")->getFirstWidget<BasicElementOfReferenceWidget>();
  EXPECT_EQ(reference->getBrowser()->windowTitle(), "Object browser");
  EXPECT_EQ(reference->findElement("../Object[B]"), project->getDynamicSystemSolver()->getObject(0));
  // The path is valid and leads to the system's frame P, but a frame is not an object, so this row
  // must not find it. That is what keeps the browser to its own kind.
  EXPECT_EQ(reference->findElement("../Frame[P]"), nullptr);
  EXPECT_TRUE(row(d, "Joint force number")->isActive());
  apply();
  EXPECT_EQ(normal(s->getXMLElement()), before);
}

// --- Physics ----------------------------------------------------------------------------------

TEST_F(ElementDialogTest, PhysicsLinksWriteTheirRowsInOrderAndWeightLeavesTheDefaultFrameOut) {
  // A click toggles, so for the second gravitation case "Enable glimra" is switched off, because a
  // new element starts with the arrow on, while the gravitational constant is switched on. The two
  // gravitation cases together show both defaults.
  const struct {
    std::string element;
    std::vector<QString> clicked;
    std::vector<std::string> children;
  } cases[] = {
    {"<UniversalGravitation name='N'/>", {}, {"connect", "enableGlimra"}},
    {"<UniversalGravitation name='N'/>", {"Gravitational constant", "Enable glimra"}, {"connect", "gravitationalConstant"}},
    {"<Weight name='N'/>", {}, {"connect", "gravityFunction", "enableGlimra"}},
    {"<Buoyancy name='N'/>", {"Frame of reference"},
     {"connect", "frameOfReference", "displacedVolume", "densityFunction", "gravityFunction", "enableGlimra"}},
    {"<Drag name='N'/>", {}, {"connect", "dragFunction", "enableGlimra"}},
    {"<Aerodynamics name='N'/>", {"Reference surface", "Wind speed"},
     {"connect", "densityFunction", "coefficientFunction", "referenceSurface", "windSpeed", "enableGlimra"}},
  };
  for (const auto &c : cases) {
    load(model(in(Plexary::jorvakPhysicsURI, c.element)));
    Element *n = project->getDynamicSystemSolver()->getLink(0);
    ElementPropertyDialog &d = open(n, false);
    EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Kinetics", "Visualization", "Plot", "Comment"}));
    for (const QString &label : c.clicked)
      click(row(d, label));
    // The second end is a rigid body here and not a frame, so the path stops at the object. This
    // holds for all the physics links in the table, whatever their first end is.
    connection(row(d, "Connections"))->getReferences()[1]->getLineEdit()->setText("../Object[B]");
    apply();
    EXPECT_EQ(childNames(n->getXMLElement()), c.children) << c.element;
  }
  // Reading a new element switches the arrow off.
  load(model(in(Plexary::jorvakPhysicsURI, "<Drag name='N'/>")));
  open(project->getDynamicSystemSolver()->getLink(0));
  EXPECT_FALSE(row(*dialog, "Enable glimra")->isActive());

  load(model(in(Plexary::jorvakPhysicsURI, "<UniversalGravitation name='N'/>")));
  // Gravitation acts between two bodies, so both rows ask for one. The weight checked next has a
  // frame at its first end and a body at its second, and is labelled accordingly.
  EXPECT_EQ(rowLabels(connection(row(open(project->getDynamicSystemSolver()->getLink(0)), "Connections"))),
            (std::vector<QString>{"First Rigid body", "Second Rigid body"}));

  // Both ways of saying the same thing are tried: the default frame written out and left out.
  // Either must end without ref1, which differs from the spring damper above, where a default that
  // was read is kept.
  for (const char *first : {"ref1='../Frame[I]' ", ""}) {
    load(model(in(Plexary::jorvakPhysicsURI, std::string("<Weight name='W'><connect ") + first +
                                                 "ref2='../Object[B]'/><gravityFunction><GravityFunction/>"
                                                 "</gravityFunction></Weight>")));
    Element *w = project->getDynamicSystemSolver()->getLink(0);
    ElementPropertyDialog &d = open(w);
    EXPECT_EQ(rowLabels(connection(row(d, "Connections"))), (std::vector<QString>{"Frame", "Rigid body"}));
    apply();
    DOMElement *connect = child(w->getXMLElement(), "connect");
    // The question is whether the attribute exists at all, not what it holds, since an empty ref1
    // would not do either.
    EXPECT_FALSE(Plexary::wrapElement(connect)->hasAttribute("ref1")) << first;
    EXPECT_EQ(attribute(connect, "ref2"), "../Object[B]");
  }
}

}

namespace jorvakgui_test {

namespace {

// The system of `model` with `observers` in its container.
std::string withObservers(const std::string &observers) {
  // 12 is the length of <observers/>. The first match is the top system's container, because the
  // model is made without groups, and a group would bring an empty container of its own further up
  // in the text.
  std::string m = model("");
  m.replace(m.find("<observers/>"), 12, "<observers>" + observers + "</observers>");
  return m;
}

bool showsDefaultEmployed(ExtWidget *row) {
  // isHidden() reports whether the label itself was hidden, whereas isVisible() is also false when
  // a parent is not on the screen. The test can therefore look into a dialog that is not
  // displayed, or at a tab that is not in front.
  for (QLabel *l : row->findChildren<QLabel *>())
    if (l->text() == "(default employed)" && !l->isHidden())
      return true;
  return false;
}

}

// --- Observers --------------------------------------------------------------------------------

TEST_F(ElementDialogTest, ObserversWriteTheirReferenceFirstAndTheirDrawingsInTableOrder) {
  EXPECT_EQ(getGreenColor(), (std::vector<QString>{"0.333333", "1", "1"}));
  EXPECT_EQ(getRedColor(), (std::vector<QString>{"0", "1", "1"}));
  // The file has a drawing in front of the reference, so this also shows that the order written
  // comes from the dialog's rows and not from the file: the reference moves to the front and the
  // drawings follow.
  load(withObservers("<RigidBodyObserver name='O'><enableGlimraWeight/><rigidBody ref='../Object[B]'/>"
                     "<enableGlimraDerivatveOfMomentum/></RigidBodyObserver>"));
  Element *o = project->getDynamicSystemSolver()->getObserver(0);
  ElementPropertyDialog &d = open(o);
  EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Visualization", "Plot", "Comment"}));
  EXPECT_FALSE(row(d, "Frame of reference")->isActive());
  EXPECT_TRUE(showsDefaultEmployed(row(d, "Frame of reference")));
  EXPECT_TRUE(row(d, "Enable glimra derivative of momentum")->isActive());
  apply();
  EXPECT_EQ(childNames(o->getXMLElement()),
            (std::vector<std::string>{"rigidBody", "enableGlimraWeight", "enableGlimraDerivatveOfMomentum"}));
  // The drawing was read without any settings. Writing the row's displayed defaults into it would
  // add a colour that was not in the file, so the child must still be missing.
  EXPECT_EQ(child(child(o->getXMLElement(), "enableGlimraWeight"), "diffuseColor"), nullptr)
    << "an empty drawing is written empty";
  EXPECT_EQ(invalid(), "");

  // The labels are compared with the rows as they stand in the tab, from top to bottom. The
  // reference is the one child a new observer writes, as its drawings start switched off; for the
  // tyre contact it is called mechanicalLink, not contact.
  const struct {
    std::string element;
    std::vector<QString> visualisations;  // in order
    std::string reference;
  } cases[] = {
    {"MechanicalLinkObserver", {"Enable glimra force", "Enable glimra moment"}, "mechanicalLink"},
    {"MechanicalConstraintObserver", {"Enable glimra force", "Enable glimra moment"}, "mechanicalConstraint"},
    {"ContactObserver",
     {"Enable glimra force", "Enable glimra moment", "Enable glimra contact points", "Enable glimra normal force",
      "Enable glimra tangential force"},
     "contact"},
    {"TyreContactObserver",
     {"Enable glimra force", "Enable glimra moment", "Enable glimra contact points", "Enable glimra normal force",
      "Enable glimra longitudinal force", "Enable glimra lateral force", "Enable glimra overturning moment",
      "Enable glimra rolling resistance moment", "Enable glimra aligning moment"},
     "mechanicalLink"},
    {"FrameObserver",
     {"Enable glimra position", "Enable glimra velocity", "Enable glimra angular velocity",
      "Enable glimra acceleration", "Enable glimra angular acceleration"},
     "frame"},
    {"InverseKinematicsConstraintObserver", {"Enable glimra"}, "inverseKinematicsConstraint"},
  };
  for (const auto &c : cases) {
    load(withObservers("<" + c.element + " name='O'/>"));
    Element *n = project->getDynamicSystemSolver()->getObserver(0);
    ElementPropertyDialog &nd = open(n, false);
    EXPECT_EQ(tabNames(nd), (std::vector<QString>{"General", "Visualization", "Plot", "Comment"})) << c.element;
    QVBoxLayout *tab = nd.getTabLayout("Visualization");
    std::vector<QString> shown;
    // A layout can also hold items that are no rows, such as a stretch, whose widget is null.
    // qobject_cast gives null for those as well as for other widgets, so they are skipped. A row
    // is recognised by its object name, which is its label.
    for (int i = 0; i < tab->count(); ++i)
      if (auto *r = qobject_cast<ExtWidget *>(tab->itemAt(i)->widget()))
        shown.push_back(r->objectName());
    EXPECT_EQ(shown, c.visualisations) << c.element;
    apply();
    EXPECT_EQ(childNames(n->getXMLElement()), std::vector<std::string>{c.reference}) << c.element;
    EXPECT_EQ(invalid(), "") << c.element;
  }
}

TEST_F(ElementDialogTest, ASignalObserversRowsAreInTheControlVocabulary) {
  load(withObservers(in(Plexary::jorvakControlURI, "<SignalObserver name='O'/>")));
  Element *o = project->getDynamicSystemSolver()->getObserver(0);
  ElementPropertyDialog &d = open(o, false);
  click(row(d, "Enable glimra"));
  apply();
  DOMElement *e = o->getXMLElement();
  EXPECT_EQ(childNames(e), (std::vector<std::string>{"signal", "enableGlimra"}));
  // The two children are written by different kinds of rows, so the namespace is checked on each.
  // A child left in the main vocabulary would have the right name here and still not be the
  // element meant.
  for (DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
    EXPECT_EQ(Plexary::X() % c->getNamespaceURI(), Plexary::jorvakControlURI);
}

TEST_F(ShippedModelsTest, AnUnchangedOkKeepsEveryObserver) {
  keepsEvery<ObserverPropertyDialog>([](Group *g, int i) -> Element * {
    return i < g->getNumberOfObservers() ? g->getObserver(i) : nullptr;
  });
}

}

namespace jorvakgui_test {

// --- Generalized links ------------------------------------------------------------------------

TEST_F(ElementDialogTest, NewGeneralizedLinksGetTheirMandatoryRowsAndValidate) {
  // Most of these links have connection rows, but the gear and the elastic structure refer to
  // their bodies by elements of their own. A null function means that the link has no row for a
  // generalized force function whose default could be checked.
  const struct {
    std::string element;
    std::vector<std::string> children;
    const char *function;  // the force function's alternative, when it has one
  } cases[] = {
    {"GeneralizedSpringDamper", {"connect", "generalizedForceFunction", "generalizedUnloadedLength"},
     "Linear spring damper force"},
    {"GeneralizedFriction", {"connect", "generalizedFrictionForceLaw", "generalizedNormalForceFunction"}, nullptr},
    {"GeneralizedClutch",
     {"connect", "generalizedFrictionForceLaw", "engagementFunction", "generalizedNormalForceFunction"}, nullptr},
    {"GeneralizedElasticConnection", {"connect", "generalizedForceFunction"}, "Linear elastic function"},
    {"GeneralizedGear", {"gearOutput", "gearInput", "generalizedForceLaw"}, nullptr},
    {"GeneralizedElasticStructure", {"rigidBody", "generalizedForceFunction"}, "Linear elastic function"},
  };
  for (const auto &c : cases) {
    load(model("<" + c.element + " name='N'/>"));
    Element *n = project->getDynamicSystemSolver()->getLink(0);
    ElementPropertyDialog &d = open(n, false);
    EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Kinetics", "Plot", "Visualization", "Comment"}))
      << c.element;
    if (c.function) {
      EXPECT_EQ(choiceName(row(d, "Generalized force function")), c.function) << c.element;
    }
    // The lookup gives null for a dialog without such a row, so the gear and the structure pass by
    // here and keep the empty references they start with.
    if (ExtWidget *r = row(d, "Connections"))
      connection(r)->getReferences()[0]->getLineEdit()->setText("../Object[B]");
    apply();
    EXPECT_EQ(childNames(n->getXMLElement()), c.children) << c.element;
    EXPECT_EQ(invalid(), "") << c.element;
  }
}

TEST_F(ElementDialogTest, GearInputsAndStructureBodiesAreWrittenInOrderTheStructuresWithoutRatio) {
  // The three inputs name the same body and differ in their ratio alone, so swapping two of them,
  // or losing a ratio, shows up in the comparison. The structure's bodies have no ratio, and none
  // may be added to them.
  const std::string inputs = "<gearInput ref='../Object[B]' ratio='2'/><gearInput ref='../Object[B]' ratio='-1'/>"
                             "<gearInput ref='../Object[B]' ratio='0.5'/>";
  load(model("<GeneralizedGear name='G'><gearOutput ref='../Object[B]'/>" + inputs +
             "<generalizedForceLaw><BilateralConstraint/></generalizedForceLaw></GeneralizedGear>"
             "<GeneralizedElasticStructure name='S'><rigidBody ref='../Object[B]'/><rigidBody ref='../Object[B]'/>"
             "<generalizedForceFunction><LinearElasticFunction><stiffnessMatrix>[1,0;0,1]</stiffnessMatrix>"
             "</LinearElasticFunction></generalizedForceFunction></GeneralizedElasticStructure>"));
  // Link 0 is the gear with three inputs, link 1 the structure with two bodies. Both use the same
  // kind of list widget, under different labels.
  for (int i = 0; i < 2; ++i) {
    Element *l = project->getDynamicSystemSolver()->getLink(i);
    const std::string before = normal(l->getXMLElement());
    ElementPropertyDialog &d = open(l);
    auto *list = row(d, i == 0 ? "Gear inputs" : "Rigid bodies")->getFirstWidget<BasicElementsOfReferenceWidget>();
    EXPECT_EQ(list->getSize(), i == 0 ? 3 : 2);
    apply();
    EXPECT_EQ(normal(l->getXMLElement()), before) << l->getName().toStdString();
  }
  EXPECT_EQ(invalid(), "");
  // An input read without a ratio gets no empty one.
  load(model("<GeneralizedGear name='G'><gearOutput ref='../Object[B]'/><gearInput ref='../Object[B]'/>"
             "<generalizedForceLaw><BilateralConstraint/></generalizedForceLaw></GeneralizedGear>"));
  Element *g = project->getDynamicSystemSolver()->getLink(0);
  // Reading leaves the ratio unset, and writing has to remember that. An attribute ratio='' would
  // change the element and make the comparison fail.
  const std::string before = normal(g->getXMLElement());
  open(g);
  apply();
  EXPECT_EQ(normal(g->getXMLElement()), before);
}

// A new clutch is written with an engagement function, as the table of new links shows, but the
// row can be off. Reading a file without it must switch the row off, or an unchanged OK would add
// a function to the model.
TEST_F(ElementDialogTest, AClutchReadWithoutEngagementLeavesItOut) {
  load(model("<GeneralizedClutch name='C'><connect ref='../Object[B]'/><generalizedFrictionForceLaw>"
             "<PlanarCoulombFriction><frictionCoefficient>0.1</frictionCoefficient></PlanarCoulombFriction>"
             "</generalizedFrictionForceLaw><generalizedNormalForceFunction><ConstantFunction><a0>1</a0>"
             "</ConstantFunction></generalizedNormalForceFunction></GeneralizedClutch>"));
  Element *c = project->getDynamicSystemSolver()->getLink(0);
  const std::string before = normal(c->getXMLElement());
  ElementPropertyDialog &d = open(c);
  EXPECT_FALSE(row(d, "Engagement function")->isActive());
  // The cast to a reference throws std::bad_cast if the clutch's dialog does not derive from the
  // shared dialog for one or two bodies, so the test fails there instead of using a wrong type.
  EXPECT_EQ(choiceName(dynamic_cast<DualRigidBodyLinkPropertyDialog &>(d).getConnections()), "1 rigid body");
  apply();
  EXPECT_EQ(normal(c->getXMLElement()), before);
}

}

namespace jorvakgui_test {

// --- Contacts ---------------------------------------------------------------------------------

TEST_F(ElementDialogTest, NewContactsGetABilateralNormalLawAndTheDiskAFrictionLaw) {
  // The plain contact is tried once as it starts and once with optional rows ticked, which shows
  // both that they stay out by default and where they go in the order. The disk contact writes a
  // tangential law without any click.
  const struct {
    std::string element;
    std::vector<QString> tabs;
    std::vector<QString> clicked;
    std::vector<std::string> children;
  } cases[] = {
    {"Contact", {"General", "Kinetics", "Plot", "Extra", "Comment"}, {}, {"connect", "normalForceLaw"}},
    {"Contact",
     {"General", "Kinetics", "Plot", "Extra", "Comment"},
     {"Normal impact law", "Tangential force law", "Global search", "Initial guess", "Tolerance"},
     {"connect", "normalForceLaw", "normalImpactLaw", "tangentialForceLaw", "globalSearch", "initialGuess",
      "tolerance"}},
    {"DiskContact", {"General", "Kinetics", "Plot", "Comment"}, {}, {"connect", "normalForceLaw", "tangentialForceLaw"}},
    {"TyreContact", {"General", "Kinetics", "Plot", "Extra", "Comment"}, {"Initial guess"},
     {"connect", "tyreModel", "initialGuess"}},
  };
  for (const auto &c : cases) {
    load(model("<" + c.element + " name='N'/>"));
    Element *n = project->getDynamicSystemSolver()->getLink(0);
    ElementPropertyDialog &d = open(n, false);
    EXPECT_EQ(tabNames(d), c.tabs) << c.element;
    EXPECT_EQ(rowLabels(connection(row(d, "Connections"))), (std::vector<QString>{"First Contour", "Second Contour"}));
    for (const QString &label : c.clicked)
      click(row(d, label));
    apply();
    DOMElement *e = n->getXMLElement();
    EXPECT_EQ(childNames(e), c.children) << c.element;
    // The tyre contact has a tyre model in the place of a normal force law, so there is no such
    // child to look into.
    if (c.element != "TyreContact") {
      EXPECT_EQ(childNames(child(e, "normalForceLaw")), std::vector<std::string>{"BilateralConstraint"});
    }
    if (c.element == "DiskContact") {
      // The friction coefficient must be written as a number, here 0, and not left empty, since
      // the element is validated further down.
      DOMElement *law = child(e, "tangentialForceLaw")->getFirstElementChild();
      EXPECT_EQ(Plexary::X() % law->getLocalName(), "PlanarCoulombFriction");
      EXPECT_EQ(Plexary::X() % child(law, "frictionCoefficient")->getTextContent(), "0");
    }
    if (DOMElement *guess = child(e, "initialGuess")) {
      EXPECT_NE(Plexary::X() % guess->getTextContent(), "") << "a vector";
    }
    EXPECT_EQ(invalid(), "") << c.element;
  }
}

namespace {

// The note on what leaving an optional setting out runs, from the kernel's schema source: the
// note of `setting` inside the declaration of `element`, its first word ("-1 (the pair's own
// number)" gives "-1"), or "[0; 0]" whole for a vector.
std::string defaultNote(const std::string &schema, const std::string &element, const std::string &setting) {
  // The note is read from the schema source at run time and not copied into the test, so a default
  // that changes in the kernel and not in the dialog makes the test fail.
  const std::string text = jorvak_test::readFile(std::string(JORVAKGUI_SOURCE_DIR) + "/kernel/schema/" + schema);
  // The element's declaration is found first and the setting is searched for from there, because
  // settings such as tolerance may be declared for more than one element. Failures are returned as
  // text that matches no value, so they show up in the message of the comparison.
  const std::size_t from = text.find("<xs:element name=\"" + element + "\"");
  if (from == std::string::npos)
    return "no " + element + " in " + schema;
  const std::size_t at = text.find("<xs:element name=\"" + setting + "\"", from);
  // The note has to stand on the same line as the setting's declaration. If a line break comes
  // first, the note found belongs to something further down and is refused.
  const std::size_t note = text.find("doc:default=\"", at);
  if (at == std::string::npos || note == std::string::npos || text.find('\n', at) < note)
    return "no note of " + setting + " in " + element;
  // 13 is the length of doc:default=" and the value runs up to the next quote. From "-1 (the
  // pair's own number)" the part before the first blank is kept, giving -1, while a vector is kept
  // up to its closing bracket because its entries are separated by blanks. A note without a blank
  // is taken whole.
  const std::string value = text.substr(note + 13, text.find('"', note + 13) - note - 13);
  return value[0] == '[' ? value.substr(0, value.find(']') + 1) : value.substr(0, value.find(' '));
}

// What a dialog wrote for a setting, in the form of the notes: a vector as "[a; b]", a switch
// as true or false.
std::string writtenValue(const DOMElement *setting) {
  if (!setting)
    return "not written";
  // A vector is recognised by its first child. The entries are joined with "; " to match the way
  // the notes are written, so two zeros give "[0; 0]"; vectors are compared as text, which makes
  // the blank matter.
  const DOMElement *first = setting->getFirstElementChild();
  if (first && Plexary::X() % first->getLocalName() == "xmlVector") {
    std::string v;
    for (const DOMElement *e = first->getFirstElementChild(); e; e = e->getNextElementSibling())
      v += (v.empty() ? "" : "; ") + (Plexary::X() % e->getTextContent());
    return "[" + v + "]";
  }
  const std::string text = QString::fromStdString(Plexary::X() % setting->getTextContent()).trimmed().toStdString();
  // A switch may be written as a digit or as a word, while the notes use words. This reading suits
  // settings in which 0 and 1 stand for off and on.
  return text == "0" ? "false" : text == "1" ? "true" : text;
}

// If both texts are numbers they are compared by value, so 1e-5 and 0.00001 agree. The tolerance
// is relative to the note, which means that a note of 0 asks for exactly 0. Anything else, a
// switch or a vector for example, has to be the same text.
bool sameValue(const std::string &note, const std::string &written) {
  bool numbers = false, isNumber = false;
  const double a = QString::fromStdString(note).toDouble(&numbers), b = QString::fromStdString(written).toDouble(&isNumber);
  if (numbers && isNumber)
    return std::abs(a - b) <= 1e-12 * std::abs(a);
  return note == written;
}

}

// Each optional setting of the contact search, ticked in a new contact's dialog, opens at what
// leaving it out runs: the kernel's schema notes say what that is.
TEST_F(ElementDialogTest, AContactsOptionalSettingsOpenAtWhatLeavingThemOutRuns) {
  // Each row names the schema to look in, the element and the label to tick, and the child that is
  // then written. A new optional setting is covered by adding a line, provided that its
  // declaration carries a note.
  const struct {
    std::string element, schema, label, setting;
  } rows[] = {
    {"Contact", "contacts.xsd.in", "Global search", "globalSearch"},
    {"Contact", "contacts.xsd.in", "Initial global search", "initialGlobalSearch"},
    {"Contact", "contacts.xsd.in", "Initial guess", "initialGuess"},
    {"Contact", "contacts.xsd.in", "Tolerance", "tolerance"},
    {"Contact", "contacts.xsd.in", "Maximum number of contacts", "maximumNumberOfContacts"},
    {"TyreContact", "tyres.xsd.in", "Initial guess", "initialGuess"},
    {"TyreContact", "tyres.xsd.in", "Tolerance", "tolerance"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.element + ": " + r.label);
    load(model("<" + r.element + " name='N'/>"));
    Element *n = project->getDynamicSystemSolver()->getLink(0);
    ElementPropertyDialog &d = open(n, false);
    ExtWidget *w = row(d, QString::fromStdString(r.label));
    ASSERT_TRUE(w);
    // The row must be off to begin with, or the click would switch it off and nothing would be
    // written for the comparison.
    ASSERT_FALSE(w->isActive());
    click(w);
    apply();
    const std::string note = defaultNote(r.schema, r.element, r.setting);
    const std::string written = writtenValue(child(n->getXMLElement(), r.setting));
    EXPECT_TRUE(sameValue(note, written)) << "written " << written << ", left out " << note;
    EXPECT_EQ(invalid(), "");
  }
}

// A law's kind changed in the dialog keeps every field the new kind has under a name the kinds
// shown before had: the friction coefficient across the Coulomb laws, the restitution
// coefficient across a kind that has none.
TEST_F(ElementDialogTest, ALawOfAnotherKindKeepsTheFieldsOfTheSameName) {
  // The third case goes from a Newton impact to a bilateral one, which has no coefficient, and
  // back again. The value must survive the kind in between, so it is not enough to copy fields
  // from one law to the next.
  const struct {
    QString row;
    std::string property;
    QString first;
    std::vector<QString> then;
    std::string law, field;
  } cases[] = {
    {"Tangential force law", "tangentialForceLaw", "Planar Coulomb friction", {"Spatial Coulomb friction"},
     "SpatialCoulombFriction", "frictionCoefficient"},
    {"Tangential impact law", "tangentialImpactLaw", "Spatial Coulomb impact", {"Planar Coulomb impact"},
     "PlanarCoulombImpact", "frictionCoefficient"},
    {"Normal impact law", "normalImpactLaw", "Unilateral Newton impact",
     {"Bilateral impact", "Unilateral Newton impact"}, "UnilateralNewtonImpact", "restitutionCoefficient"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row.toStdString());
    load(model("<Contact name='N'/>"));
    Element *n = project->getDynamicSystemSolver()->getLink(0);
    ElementPropertyDialog &d = open(n, false);
    ExtWidget *r = row(d, c.row);
    ASSERT_TRUE(r);
    click(r);
    auto *choice = dynamic_cast<ChoiceWidget *>(r->getWidgetVirtual());
    ASSERT_TRUE(choice);
    // An ASSERT inside a lambda leaves the lambda and not the test, so a kind that is missing is
    // reported here and the test goes on to its later checks.
    auto pick = [choice](const QString &kind) {
      const int i = choice->getComboBox()->findText(kind);
      ASSERT_GE(i, 0) << kind.toStdString();
      choice->getComboBox()->setCurrentIndex(i);
    };
    pick(c.first);
    // The first line edit of the law shown is taken to be its coefficient. The text typed into it
    // is an expression, so it cannot be mistaken for a default value of the kind chosen next.
    auto *field = choice->getWidgetVirtual()->findChild<QLineEdit *>();
    ASSERT_TRUE(field);
    field->setText("2*a");
    for (const QString &kind : c.then)
      pick(kind);
    apply();
    DOMElement *law = child(n->getXMLElement(), c.property)->getFirstElementChild();
    ASSERT_TRUE(law);
    EXPECT_EQ(Plexary::X() % law->getLocalName(), c.law);
    ASSERT_TRUE(child(law, c.field));
    EXPECT_EQ(Plexary::X() % child(law, c.field)->getTextContent(), "2*a");
  }
}

// An impact law ticked opens at the one the contact runs without it: the impact law its
// set-valued force law makes, a Coulomb law's with the same friction coefficient.
TEST_F(ElementDialogTest, AnImpactLawOpensAtTheOneItsForceLawRunsWithout) {
  // The field is empty for the bilateral pair, which has no coefficient to compare. For friction
  // the value typed into the force law must turn up in the impact law, while the restitution
  // coefficient has no counterpart in the force law and opens at 0.
  const struct {
    QString forceRow, force, impactRow;
    std::string property, impact, field, value;
  } cases[] = {
    {"Normal force law", "Bilateral constraint", "Normal impact law", "normalImpactLaw", "BilateralImpact", "", ""},
    {"Normal force law", "Unilateral constraint", "Normal impact law", "normalImpactLaw", "UnilateralNewtonImpact",
     "restitutionCoefficient", "0"},
    {"Tangential force law", "Planar Coulomb friction", "Tangential impact law", "tangentialImpactLaw",
     "PlanarCoulombImpact", "frictionCoefficient", "2*a"},
    {"Tangential force law", "Spatial Coulomb friction", "Tangential impact law", "tangentialImpactLaw",
     "SpatialCoulombImpact", "frictionCoefficient", "2*a"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.force.toStdString());
    load(model("<Contact name='N'/>"));
    Element *n = project->getDynamicSystemSolver()->getLink(0);
    ElementPropertyDialog &d = open(n, false);
    ExtWidget *force = row(d, c.forceRow);
    ASSERT_TRUE(force);
    // The normal force law is mandatory and has no box to tick, while the tangential one is
    // optional and must be switched on before its choice can count.
    if (force->isCheckable())
      click(force);
    auto *forceChoice = dynamic_cast<ChoiceWidget *>(force->getWidgetVirtual());
    ASSERT_TRUE(forceChoice);
    forceChoice->getComboBox()->setCurrentIndex(forceChoice->getComboBox()->findText(c.force));
    // Not each law has a line edit, so the search may find nothing, and the coefficient is then
    // left alone.
    if (auto *coefficient = forceChoice->getWidgetVirtual()->findChild<QLineEdit *>(); coefficient && !c.field.empty())
      coefficient->setText("2*a");
    // The order matters: the force law and its coefficient are set first, because the impact law
    // takes its kind and value from them when it is ticked.
    click(row(d, c.impactRow));
    apply();
    DOMElement *law = child(n->getXMLElement(), c.property)->getFirstElementChild();
    ASSERT_TRUE(law);
    EXPECT_EQ(Plexary::X() % law->getLocalName(), c.impact);
    if (!c.field.empty()) {
      ASSERT_TRUE(child(law, c.field));
      EXPECT_EQ(Plexary::X() % child(law, c.field)->getTextContent(), c.value);
    }
  }
}

TEST_F(ElementDialogTest, AContactKeepsALawOfUnknownKindByteExact) {
  // The law's name is unknown to the dialog, and it carries an attribute and a child from a
  // foreign namespace. None of that can be shown in rows, so it must be kept as a whole and
  // written back.
  load(model("<Contact name='C'><connect ref1='../Frame[P]' ref2='../Frame[P]'/><normalForceLaw>"
             "<jv:LaterLaw xmlns:l='urn:l' a='1'><l:p>2</l:p></jv:LaterLaw></normalForceLaw></Contact>"));
  Element *c = project->getDynamicSystemSolver()->getLink(0);
  const std::string before = normal(c->getXMLElement());
  ElementPropertyDialog &d = open(c);
  EXPECT_EQ(choiceName(row(d, "Normal force law")), "Unknown Generalized force law");
  EXPECT_FALSE(row(d, "Tangential force law")->isActive());
  apply();
  EXPECT_EQ(normal(c->getXMLElement()), before);
}

}

namespace jorvakgui_test {

namespace {

std::string withConstraints(const std::string &constraints) {
  std::string m = model("");
  // 14 is the length of <constraints/>. As with the observers, the first match is the top system's
  // container because the model has no groups.
  m.replace(m.find("<constraints/>"), 14, "<constraints>" + constraints + "</constraints>");
  return m;
}

}

// --- Constraints ------------------------------------------------------------------------------

TEST_F(ElementDialogTest, AVelocityConstraintKeepsTheFirstFormItReadsAndSaysItsUpdateIsMissing) {
  const std::string function = "<ConstantFunction><a0>1</a0></ConstantFunction>";
  // The element holds both forms of the constraint function, although the choice can show just
  // one. The state dependent form comes first and is kept; the time dependent one is gone after
  // the write, and the result validates.
  load(withConstraints("<GeneralizedVelocityConstraint name='V'><dependentRigidBody ref='../Object[B]'/>"
                       "<stateDependentConstraintFunction>" + function + "</stateDependentConstraintFunction>"
                       "<timeDependentConstraintFunction>" + function + "</timeDependentConstraintFunction>"
                       "</GeneralizedVelocityConstraint>"));
  Element *v = project->getDynamicSystemSolver()->getConstraint(0);
  ElementPropertyDialog &d = open(v);
  EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Initial conditions", "Plot", "Visualization", "Comment"}));
  EXPECT_FALSE(row(d, "Support frame")->isActive());
  EXPECT_EQ(choiceName(row(d, "Constraint function")), "State dependent constraint function");
  apply();
  EXPECT_EQ(childNames(v->getXMLElement()),
            (std::vector<std::string>{"dependentRigidBody", "stateDependentConstraintFunction"}));
  EXPECT_EQ(invalid(), "");
  // The capture begins right before the call, so that output from opening the dialog does not
  // count. The message must go to stderr with a single line end and to the status bar without one,
  // in the same words.
  testing::internal::CaptureStderr();
  d.updateWidget();
  const std::string text = "GeneralizedVelocityConstraintPropertyDialog::updateWidget() not yet implemented";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), text + "\n");
  EXPECT_EQ(window.getStatusBar()->currentMessage().toStdString(), text);
}

TEST_F(ElementDialogTest, NewGeneralizedConstraintsWriteTheirMandatoryRowsInOrder) {
  // For the connection constraint the boxes are clicked with the support frame first, and for the
  // acceleration constraint the initial state ends up between two mandatory children. Both show
  // that the place of an optional child is fixed by the dialog.
  const struct {
    std::string element;
    std::vector<QString> clicked;
    std::vector<std::string> children;
  } cases[] = {
    {"GeneralizedGearConstraint", {}, {"dependentRigidBody", "independentRigidBody"}},
    {"GeneralizedConnectionConstraint", {"Support frame", "Independent rigid body"},
     {"supportFrame", "dependentRigidBody", "independentRigidBody"}},
    {"GeneralizedPositionConstraint", {}, {"dependentRigidBody", "constraintFunction"}},
    {"GeneralizedAccelerationConstraint", {"Initial state"},
     {"dependentRigidBody", "initialState", "stateDependentConstraintFunction"}},
  };
  for (const auto &c : cases) {
    load(withConstraints("<" + c.element + " name='N'/>"));
    Element *n = project->getDynamicSystemSolver()->getConstraint(0);
    ElementPropertyDialog &d = open(n, false);
    for (const QString &label : c.clicked)
      click(row(d, label));
    apply();
    EXPECT_EQ(childNames(n->getXMLElement()), c.children) << c.element;
    // Applying twice catches rows that add to the element instead of replacing their own children:
    // a list of bodies would then be longer after the second OK.
    const std::string once = normal(n->getXMLElement());
    apply();
    EXPECT_EQ(normal(n->getXMLElement()), once) << "a second write gives the same";
  }
  // The gear's list takes 1 to 100 bodies.
  load(withConstraints("<GeneralizedGearConstraint name='N'/>"));
  ElementPropertyDialog &d = open(project->getDynamicSystemSolver()->getConstraint(0), false);
  auto *list = row(d, "Independent rigid bodies")->getFirstWidget<BasicElementsOfReferenceWidget>();
  EXPECT_EQ(list->getCount()->minimum(), 1);
  EXPECT_EQ(list->getCount()->maximum(), 100);
  EXPECT_EQ(list->getSize(), 1);
}

}

namespace jorvakgui_test {

// --- Signals ----------------------------------------------------------------------------------

TEST_F(ElementDialogTest, NewSignalBlocksWriteTheirMandatoryRowsInTheControlVocabulary) {
  // Opened as new blocks, these write their mandatory rows even when nothing was entered. The
  // switch has three separate inputs, followed by the two optional settings in schema order.
  const struct {
    std::string element;
    std::vector<QString> clicked;
    std::vector<std::string> children;
  } cases[] = {
    {"Multiplexer", {}, {"inputSignal"}},
    {"Demultiplexer", {}, {"inputSignal", "indices"}},
    {"ExternSignalSource", {}, {"sourceSize"}},
    {"ExternSignalSink", {}, {"inputSignal"}},
    {"Switch", {"Threshold", "Root finding"},
     {"firstDataInputSignal", "secondDataInputSignal", "controlInputSignal", "threshold", "rootFinding"}},
    {"Duration", {}, {"inputSignal"}},
  };
  for (const auto &c : cases) {
    load(model(in(Plexary::jorvakControlURI, "<" + c.element + " name='N'/>")));
    Element *n = project->getDynamicSystemSolver()->getLink(0);
    ElementPropertyDialog &d = open(n, false);
    for (const QString &label : c.clicked)
      click(row(d, label));
    apply();
    DOMElement *e = n->getXMLElement();
    EXPECT_EQ(childNames(e), c.children) << c.element;
    for (DOMElement *ch = e->getFirstElementChild(); ch; ch = ch->getNextElementSibling())
      EXPECT_EQ(Plexary::X() % ch->getNamespaceURI(), Plexary::jorvakControlURI) << c.element;
    // A new list begins with one entry, and its reference holds a placeholder text instead of
    // being empty as the single references are.
    if (c.element == "Multiplexer") {
      EXPECT_EQ(attribute(child(e, "inputSignal"), "ref"), "New element") << "a new list's one entry";
    }
  }
  // A multiplexer read keeps every input.
  load(model(in(Plexary::jorvakControlURI, "<Multiplexer name='M'><inputSignal ref='../Link[a]'/>"
                                            "<inputSignal ref='../Link[b]'/><inputSignal ref='../Link[c]'/>"
                                            "</Multiplexer>")));
  Element *m = project->getDynamicSystemSolver()->getLink(0);
  // The three inputs name links that do not exist in this model. They must be kept all the same,
  // since a reference is stored as text and not as the element it leads to.
  const std::string before = normal(m->getXMLElement());
  ElementPropertyDialog &d = open(m);
  EXPECT_EQ(row(d, "Input signals")->getFirstWidget<BasicElementsOfReferenceWidget>()->getSize(), 3);
  apply();
  EXPECT_EQ(normal(m->getXMLElement()), before);
}

}

namespace jorvakgui_test {

// --- State machines ---------------------------------------------------------------------------

TEST_F(ElementDialogTest, AStateMachineOffersItsStatesQuotedAndItsSensorFollowsThem) {
  // The states have different names and values so that mix-ups show. The second machine has a plot
  // feature between its states, which cuts the list of states that belong together: just X is
  // taken from it, not Y.
  const std::string machine = "<StateMachine name='M'><state name='A' value='1'/><state name='B' value='2'/>"
                              "<state name='C' value='3'/></StateMachine>";
  const std::string interrupted = "<StateMachine name='I'><state name='X' value='1'/><plotFeature value='jv:x'>1"
                                  "</plotFeature><state name='Y' value='2'/></StateMachine>";
  load(model(in(Plexary::jorvakControlURI, machine) + in(Plexary::jorvakControlURI, interrupted) +
             in(Plexary::jorvakControlURI, "<StateMachineSensor name='S'><stateMachine ref='../Link[M]'/>"
                                           "<state>\"B\"</state></StateMachineSensor>")));
  Group *top = project->getDynamicSystemSolver();
  ElementPropertyDialog &d = open(top->getLink(0));
  EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Initial conditions", "Plot", "Comment"}));
  auto *initial = row(d, "Initial state")->getFirstWidget<TextChoiceWidget>();
  EXPECT_EQ(initial->getText(), "\"A\"");
  // A new transition goes from the next-to-last state to the last; a new state has a plain name.
  auto *transitions = row(d, "Transitions")->getFirstWidget<TransitionWidget>();
  // Adding a row may open an editor for it. It is accepted at once, so the row keeps the values it
  // was proposed with: of the states A, B and C, the next-to-last is B and the last is C.
  transitions->addRow();
  if (QDialog *editor = transitions->getRowDialog())
    editor->accept();
  ASSERT_EQ(transitions->getTree()->topLevelItemCount(), 1);
  EXPECT_EQ(transitions->row(0)[0], "B");
  EXPECT_EQ(transitions->row(0)[1], "C");
  auto *states = row(d, "States")->getFirstWidget<StateWidget>();
  states->addRow();
  if (QDialog *editor = states->getRowDialog())
    editor->accept();
  EXPECT_EQ(states->row(3)[0], "New state") << "the kernel reads the name as it stands";
  // The choice of the initial state follows the table of states while the dialog is open. Entry 3
  // is the fourth, the new one, and it is quoted here because the initial state is a string
  // expression, while the table holds the bare name.
  EXPECT_EQ(initial->findChild<QComboBox *>()->itemText(3), "\"New state\"");
  // The added state is removed again, so the written machine has its three states, followed by the
  // new transition and the initial state that is ticked next.
  states->removeRow();
  click(row(d, "Initial state"));
  apply();
  DOMElement *m = top->getLink(0)->getXMLElement();
  EXPECT_EQ(childNames(m), (std::vector<std::string>{"state", "state", "state", "transition", "initialState"}));
  EXPECT_EQ(Plexary::X() % child(m, "initialState")->getTextContent(), "\"A\"");

  // The sensor shows the state it read, among the machine's states, quoted.
  ElementPropertyDialog &s = open(top->getLink(2));
  auto *state = row(s, "State")->getFirstWidget<TextChoiceWidget>();
  EXPECT_EQ(state->getText(), "\"B\"");
  EXPECT_FALSE(row(s, "selection")->isActive());
  EXPECT_EQ(row(s, "selection")->getFirstWidget<TextChoiceWidget>()->getText(), "\"durationOfActivity\"");
  // Another machine: its states up to the interruption, the first one selected.
  row(s, "State machine")->getFirstWidget<BasicElementOfReferenceWidget>()->getLineEdit()->setText("../Link[I]");
  // B, the state shown so far, does not exist in the machine I, so the selection falls back to
  // that machine's first state. The list then has one entry, because X is the only state before
  // the interruption.
  s.updateWidget();
  EXPECT_EQ(state->getText(), "\"X\"");
  QComboBox *box = state->findChild<QComboBox *>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->count(), 1);
  // A path naming nothing leaves the list as it is.
  row(s, "State machine")->getFirstWidget<BasicElementOfReferenceWidget>()->getLineEdit()->setText("../Link[none]");
  // While a path is being typed it often names nothing for a moment. Keeping the last list avoids
  // throwing the selection away in that time.
  s.updateWidget();
  EXPECT_EQ(box->count(), 1);
}

}

namespace jorvakgui_test {

// --- Joint and inverse-kinematics constraints --------------------------------------------------

TEST_F(ElementDialogTest, AJointConstraintTakesEmptySidesAndWritesItsRowsInOrder) {
  // A new joint constraint is written twice, first with its mandatory rows alone and then with
  // three optional ones added, so the first list shows that empty sides and inactive rows leave
  // nothing in the element.
  load(withConstraints("<JointConstraint name='J'/>"));
  Element *j = project->getDynamicSystemSolver()->getConstraint(0);
  ElementPropertyDialog &d = open(j, false);
  EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Kinetics", "Initial conditions", "Visualization", "Plot",
                                                "Comment"}));
  for (const QString label : {"Dependent bodies on first side", "Dependent bodies on second side"}) {
    auto *list = row(d, label)->getFirstWidget<BasicElementsOfReferenceWidget>();
    // A side may have no dependent bodies at all, so the count goes down to 0. The gear
    // constraint's list, in contrast, must keep at least one body.
    EXPECT_EQ(list->getCount()->minimum(), 0) << label.toStdString();
    EXPECT_EQ(list->getCount()->maximum(), 100) << label.toStdString();
  }
  for (const QString label : {"Force direction", "Moment direction"}) {
    auto *m = row(d, label)->getFirstWidget<PhysicalVariableWidget>();
    // A direction has three rows, one for each axis, and starts with a single column. It has no
    // dimension, which is shown as the unit "-".
    EXPECT_EQ(m->rows(), 3);
    EXPECT_EQ(m->cols(), 1);
    EXPECT_EQ(m->getUnit(), "-");
  }
  for (const QString label : {"Frame of reference", "Force direction", "Moment direction", "Initial guess"})
    EXPECT_FALSE(row(d, label)->isActive()) << label.toStdString();
  apply();
  EXPECT_EQ(childNames(j->getXMLElement()), (std::vector<std::string>{"independentRigidBody", "connect"}));
  // The moment direction is left out of the clicks, so the second list also shows that the two
  // directions are independent: the force direction appears on its own, without a law or function
  // to go with it.
  for (const QString label : {"Frame of reference", "Force direction", "Initial guess"})
    click(row(d, label));
  apply();
  EXPECT_EQ(childNames(j->getXMLElement()), (std::vector<std::string>{"independentRigidBody", "connect",
                                                                       "frameOfReference", "forceDirection",
                                                                       "initialGuess"}));
  // The default here is the first frame, while the kinetic excitation starts at the second one, so
  // the two rows cannot share one default.
  EXPECT_NE(normal(child(j->getXMLElement(), "frameOfReference")).find("\"firstFrame\""), std::string::npos);
}

TEST_F(ElementDialogTest, AJointConstraintReadsBackWhatItWrote) {
  const std::string joint =
    "<JointConstraint name='J'>"
    "<dependentRigidBodyOnFirstSide ref='../Object[B]'/><dependentRigidBodyOnFirstSide ref='../Object[B]'/>"
    "<dependentRigidBodyOnSecondSide ref='../Object[B]'/>"
    "<independentRigidBody ref='../Object[B]'/><connect ref1='../Frame[I]' ref2='../Object[B]/Frame[C]'/>"
    "<frameOfReference>\"secondFrame\"</frameOfReference>"
    "<momentDirection>[0,0;0,0;1,1]</momentDirection><initialGuess>[1;2]</initialGuess></JointConstraint>";
  load(withConstraints(joint));
  Element *j = project->getDynamicSystemSolver()->getConstraint(0);
  // The element uses both sides with different numbers of bodies, a frame of reference that is not
  // the default, and a moment direction of 3 rows and 2 columns. Falling back to any default on
  // reading would show in the comparison.
  const std::string before = normal(j->getXMLElement());
  ElementPropertyDialog &d = open(j);
  EXPECT_EQ(row(d, "Dependent bodies on first side")->getFirstWidget<BasicElementsOfReferenceWidget>()->getSize(), 2);
  EXPECT_FALSE(row(d, "Force direction")->isActive());
  EXPECT_EQ(row(d, "Moment direction")->getFirstWidget<PhysicalVariableWidget>()->cols(), 2);
  apply();
  EXPECT_EQ(normal(j->getXMLElement()), before);
}

TEST_F(ElementDialogTest, AnInverseKinematicsConstraintWritesRotationOnlyWhenOn) {
  load(withConstraints("<InverseKinematicsConstraint name='K'/>"));
  Element *k = project->getDynamicSystemSolver()->getConstraint(0);
  // The translation is mandatory and starts with a function chosen, while the rotation and the
  // kinematics start off. After the clicks the kinematics is written in front of the frame
  // although both rows were mandatory or ticked at different times.
  ElementPropertyDialog &d = open(k, false);
  EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Kinematics", "Initial conditions", "Visualization", "Plot",
                                                "Comment"}));
  EXPECT_EQ(choiceName(row(d, "Translation")), "Composite function");
  EXPECT_FALSE(row(d, "Rotation")->isActive());
  EXPECT_FALSE(row(d, "Kinematics")->isActive());
  apply();
  EXPECT_EQ(childNames(k->getXMLElement()), (std::vector<std::string>{"frame", "translation"}));
  click(row(d, "Kinematics"));
  click(row(d, "Rotation"));
  apply();
  EXPECT_EQ(childNames(k->getXMLElement()), (std::vector<std::string>{"kinematics", "frame", "translation", "rotation"}));
  EXPECT_NE(normal(child(k->getXMLElement(), "kinematics")).find("\"spatial\""), std::string::npos);
  // A stored function of unknown kind is kept as it stands.
  const std::string unknown = "<InverseKinematicsConstraint name='K'><frame ref='../Frame[I]'/>"
                              "<translation><MyTranslation xmlns='urn:mine'><a>1</a></MyTranslation></translation>"
                              "</InverseKinematicsConstraint>";
  load(withConstraints(unknown));
  k = project->getDynamicSystemSolver()->getConstraint(0);
  // The function comes from a namespace the editor does not know. The choice shows it as unknown,
  // and the write has to give back the element with its child and its namespace.
  const std::string before = normal(k->getXMLElement());
  ElementPropertyDialog &e = open(k);
  EXPECT_EQ(choiceName(row(e, "Translation")), "Unknown function");
  apply();
  EXPECT_EQ(normal(k->getXMLElement()), before);
}

}

namespace jorvakgui_test {

// --- Transfer systems and the signal operation ------------------------------------------------

namespace {

struct Size {
    int rows, cols;
    // Both operators are there for the expectations: one to compare two sizes, the other to let a
    // failure print them as 2x3 instead of as raw bytes.
    bool operator==(const Size &o) const { return rows == o.rows && cols == o.cols; }
};

std::ostream &operator<<(std::ostream &os, const Size &s) { return os << s.rows << 'x' << s.cols; }

Size sizeOf(ExtWidget *row) {
  // The size is read from the first value widget in the row, so it is what the dialog shows at the
  // moment, whether or not the row is switched on.
  auto *v = row->getFirstWidget<PhysicalVariableWidget>();
  return {v->rows(), v->cols()};
}

}

TEST_F(ElementDialogTest, ALinearTransferSystemSizesEveryMatrixFromTheSystemMatrix) {
  load(model(in(Plexary::jorvakControlURI, "<LinearTransferSystem name='T'/>")));
  Element *t = project->getDynamicSystemSolver()->getLink(0);
  ElementPropertyDialog &d = open(t, false);
  EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Initial conditions", "Plot", "Comment"}));
  // These three rows are optional and start off. They are ticked before any size is changed, so
  // that the changes below find them on.
  click(row(d, "Initial state"));
  click(row(d, "Output matrix"));
  click(row(d, "Feedthrough matrix"));
  // The system matrix fixes the number of states n = 3, and the output matrix is given 2 rows. The
  // rest follows: the initial state is 3x1, the input matrix keeps its 1 column and gets 3 rows,
  // the output matrix is 2x3, and the feedthrough matrix has the outputs as rows and the inputs as
  // columns, 2x1.
  row(d, "System matrix")->getFirstWidget<SquareMatSizeVarBase>()->getSpinBox()->setValue(3);
  row(d, "Output matrix")->getFirstWidget<MatRowsVarWidget>()->getRowsSpinBox()->setValue(2);
  const struct {
      const char *label;
      Size size;
  } after3[] = {{"Initial state", {3, 1}}, {"Input matrix", {3, 1}}, {"Output matrix", {2, 3}},
                {"Feedthrough matrix", {2, 1}}};
  for (const auto &c : after3)
    EXPECT_EQ(sizeOf(row(d, c.label)), c.size) << c.label;
  // Four inputs now widen the feedthrough matrix from 2x1 to 2x4 at once. The dependence goes one
  // way, so the system matrix remains 3x3.
  setColumns(row(d, "Input matrix"), 4);
  EXPECT_EQ(sizeOf(row(d, "Feedthrough matrix")), (Size{2, 4}));
  EXPECT_EQ(sizeOf(row(d, "System matrix")), (Size{3, 3})) << "A is only the user's";
  // Without C the output is the state: D follows n.
  click(row(d, "Output matrix"));
  // With the output matrix off there are as many outputs as states, so the feedthrough matrix
  // becomes 3x4. The resize is asked for by its button here, after the row was switched off.
  d.getResizeButton()->click();
  EXPECT_EQ(sizeOf(row(d, "Feedthrough matrix")), (Size{3, 4}));
  apply();
  EXPECT_EQ(childNames(t->getXMLElement()),
            (std::vector<std::string>{"initialState", "inputSignal", "systemMatrix", "inputMatrix",
                                      "feedthroughMatrix"}));
}

TEST_F(ElementDialogTest, ANonlinearTransferSystemSizesTheStateFromItsSystemFunction) {
  load(model(in(Plexary::jorvakControlURI, "<NonlinearTransferSystem name='T'/>")));
  Element *t = project->getDynamicSystemSolver()->getLink(0);
  ElementPropertyDialog &d = open(t, false);
  EXPECT_EQ(choiceName(row(d, "System function")), "Symbolic function");
  click(row(d, "Initial state"));
  auto *f = row(d, "System function")->getFirstWidget<FunctionWidget>();
  // The first argument of the system function is the state, so its size decides the length of the
  // initial state: 2 gives 2x1. The change becomes visible in the other rows when the resize
  // button is pressed.
  f->setArg1Size(2);
  d.getResizeButton()->click();
  EXPECT_EQ(sizeOf(row(d, "Initial state")), (Size{2, 1}));
  click(row(d, "Output function"));
  // The output function takes the state as its first argument too, but it was off during the first
  // resize. A second one, after it has been ticked, gives it the same size of 2.
  d.getResizeButton()->click();
  EXPECT_EQ(row(d, "Output function")->getFirstWidget<FunctionWidget>()->getArg1Size(), 2);
  apply();
  EXPECT_EQ(childNames(t->getXMLElement()),
            (std::vector<std::string>{"initialState", "inputSignal", "systemFunction", "outputFunction"}));
}

TEST_F(ElementDialogTest, ASignalOperationsFunctionFollowsItsInputsAndTheMultiplexFlag) {
  load(model(in(Plexary::jorvakControlURI, "<SignalOperation name='O'/>")));
  Element *o = project->getDynamicSystemSolver()->getLink(0);
  auto &d = static_cast<SignalOperationPropertyDialog &>(open(o, false));
  auto *list = row(d, "Input signals")->getFirstWidget<BasicElementsOfReferenceWidget>();
  // The factory is looked up anew on each call and not stored, because the dialog replaces it when
  // the number of arguments changes and a stored pointer would still refer to the old one.
  auto factory = [&] { return row(d, "Function")->getFirstWidget<ChoiceWidget>()->getWidgetFactory(); };
  EXPECT_TRUE(row(d, "Multiplex input signals")->isActive());
  EXPECT_EQ(list->getCount()->maximum(), 100);
  EXPECT_NE(dynamic_cast<Function1ArgWidgetFactory *>(factory()), nullptr) << "f(u)";
  EXPECT_EQ(choiceName(row(d, "Function")), "Symbolic function");
  list->getCount()->setValue(3);
  // Multiplexed, all inputs form one argument u, so their number is free up to 100. Without it
  // each input is an argument of its own, and as functions take one or two, the limit drops to 2
  // and the list goes from 3 entries to 2.
  click(row(d, "Multiplex input signals"));
  EXPECT_EQ(list->getCount()->maximum(), 2);
  EXPECT_EQ(list->getSize(), 2) << "the third input goes";
  EXPECT_NE(dynamic_cast<Function2ArgWidgetFactory *>(factory()), nullptr) << "f(u1, u2)";
  // The number of arguments follows the inputs as well as the flag: not multiplexed, two inputs
  // need f(u1, u2), while one input takes the function of a single argument again.
  list->getCount()->setValue(1);
  EXPECT_NE(dynamic_cast<Function1ArgWidgetFactory *>(factory()), nullptr) << "one input: f(u)";
  apply();
  EXPECT_EQ(childNames(o->getXMLElement()), (std::vector<std::string>{"inputSignal", "function"}));
}

TEST_F(ElementDialogTest, ASignalOperationReadKeepsItsInputsAndItsFunction) {
  const std::string two = "<SignalOperation name='O'><inputSignal ref='../Link[a]'/><inputSignal ref='../Link[b]'/>"
                          "<multiplexInputSignals>false</multiplexInputSignals><function><SymbolicFunction>"
                          "<definition arg1='u1' arg2='u2'>u1+u2</definition></SymbolicFunction></function>"
                          "</SignalOperation>";
  const std::string three = "<SignalOperation name='O'><inputSignal ref='../Link[a]'/><inputSignal ref='../Link[b]'/>"
                            "<inputSignal ref='../Link[c]'/><function><SymbolicFunction><definition arg1='u'>u"
                            "</definition></SymbolicFunction></function></SignalOperation>";
  // The first operation says false in the file, which must stay written out. The second one has
  // three inputs and no flag, more than the dialog would allow a user to enter, and must still
  // come back unchanged.
  for (const std::string &op : {two, three}) {
    load(model(in(Plexary::jorvakControlURI, op)));
    Element *o = project->getDynamicSystemSolver()->getLink(0);
    const std::string before = normal(o->getXMLElement());
    open(o);
    apply();
    EXPECT_EQ(normal(o->getXMLElement()), before) << op;
  }
  // Three inputs without the flag: all kept, and said so.
  auto *list = row(*dialog, "Input signals")->getFirstWidget<BasicElementsOfReferenceWidget>();
  // `dialog` is the one opened last, for the operation with three inputs. A click on the flag cuts
  // the list to two, as the test above shows, but reading must not drop data from a file, so the
  // limit gives way here and the status bar tells the user.
  EXPECT_EQ(list->getSize(), 3);
  EXPECT_FALSE(row(*dialog, "Multiplex input signals")->isActive());
  EXPECT_NE(window.getStatusBar()->currentMessage().indexOf("all kept"), -1);
}

}

namespace jorvakgui_test {

// --- Models built in the dialogs, run ---------------------------------------------------------

namespace {

// Runs the project in `run` and prints, one per line, what `expression` of the dataset `data`
// (rows of numbers, `d`) gives.
std::vector<double> runAndRead(JorvakGUI::Project &p, const std::string &dir, const std::string &data,
                               const std::string &expression) {
  const std::string file = dir + "/built.jorvak.xml";
  // The owner document is written and not just the solver's element, so that the evaluator setting
  // and the integrator go along and the file can be run by itself.
  jorvak_test::writeFile(file, serialize(p.getDynamicSystemSolver()->getXMLElement()->getOwnerDocument()));
  const std::string failed = runModel(JORVAK_XML_PROGRAM, file, dir + "/run");
  EXPECT_EQ(failed, "");
  // The directory and the dataset's name are passed as arguments, while the expression becomes
  // part of the script, so it has to be Python that yields numbers. If the dataset is missing, the
  // script prints the names that exist and exits with 1, and the status check below shows that
  // list.
  auto r = jorvak_test::run("/usr/bin/python3",
                            {"-c",
                             "import sys, glob, h5py\n"
                             "f = h5py.File(glob.glob(sys.argv[1] + '/*.jvkh5')[0], 'r')\n"
                             "if sys.argv[2] not in f: f.visit(print); sys.exit(1)\n"
                             "d = f[sys.argv[2]]\n"
                             "for v in " + expression + ": print('%.12g' % v)\n",
                             dir + "/run", data});
  EXPECT_EQ(r.status, 0) << r.output;
  std::vector<double> values;
  // Reads numbers until something else comes, so the output must hold nothing but one value per
  // line. A run that printed nothing gives an empty vector, which the callers check for before
  // they loop.
  std::istringstream in(r.output);
  for (double v; in >> v;)
    values.push_back(v);
  return values;
}


// The fixture's system with a body M of one degree of freedom, along x, in place of B.
std::string withMover(std::string text) {
  // The body may move along x and nowhere else, so its position is a single number. The plot
  // feature makes the run store that position, which the test reads back from the body's dataset.
  const std::string mover = "<RigidBody name='M'><plotFeature value='jv:generalizedPosition'>1</plotFeature>"
                            "<frameOfReference ref='../Frame[I]'/><frames/><contours/>"
                            "<mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0,1]"
                            "</inertiaTensor><stateDependentTranslation><TranslationAlongXAxis/>"
                            "</stateDependentTranslation></RigidBody>";
  // The model must contain the text of `body` unchanged. If it does not, find gives npos and
  // replace throws std::out_of_range, so a mismatch cannot go unnoticed.
  text.replace(text.find(body), body.size(), mover);
  return text;
}

}

TEST_F(ElementDialogTest, AJointBuiltInItsDialogHoldsABodyAgainstGravity) {
  std::string text = withMover(model("<Joint name='j'><plotFeature value='jv:generalizedForce'>1</plotFeature></Joint>"));
  // Gravity is turned from z to x, the one direction in which M can move, so that the joint has
  // something to hold. Both vectors are 11 characters long.
  text.replace(text.find("[0;0;-9.81]"), 11, "[-9.81;0;0]");
  load(text);
  Element *j = project->getDynamicSystemSolver()->getLink(0);
  ElementPropertyDialog &d = open(j);
  connection(row(d, "Connections"))->getReferences()[1]->getLineEdit()->setText("../Object[M]/Frame[C]");
  // Ticking the law brings the force direction along, which is why the direction can be filled in
  // below without a click of its own. The bilateral law holds the body in both senses of that
  // direction.
  click(row(d, "Force law"));
  EXPECT_EQ(choiceName(row(d, "Force law")), "Bilateral constraint");
  row(d, "Force direction")->getFirstWidget<VariableWidget>()->setValue("[1;0;0]");
  apply();
  ASSERT_EQ(invalid(), "");
  // Column 0 of a dataset is the time and column 1 the first value. A mass of 1 under 9.81 needs a
  // force of 1 * 9.81 at each stored step; the absolute value is taken because the sign depends on
  // which end of the joint the force is counted for.
  const std::vector<double> force = runAndRead(*project, dir.path(), "links/j/data", "d[:, 1]");
  ASSERT_FALSE(force.empty());
  for (double f : force)
    EXPECT_NEAR(std::abs(f), 9.81, 1e-9);
  // The force alone does not prove that the body stays put, so the model is run again and the
  // position is read: it has to remain at 0 within rounding.
  const std::vector<double> x = runAndRead(*project, dir.path(), "objects/M/data", "d[:, 1]");
  ASSERT_FALSE(x.empty());
  for (double v : x)
    EXPECT_NEAR(v, 0, 1e-12);
}

TEST_F(ElementDialogTest, ALinearTransferSystemBuiltInItsDialogIntegratesItsInput) {
  // The sensor supplies a constant input of 1. It is in the control vocabulary by default
  // namespace, so the function inside needs the jv prefix, and the plot feature's value needs a
  // prefix of its own for the control vocabulary.
  load(withMover(model(in(Plexary::jorvakControlURI, "<FunctionSensor name='u'><function><jv:ConstantFunction><jv:a0>1</jv:a0>"
                                           "</jv:ConstantFunction></function></FunctionSensor>") +
             in(Plexary::jorvakControlURI, "<LinearTransferSystem name='T' xmlns:ctl='" +
                                           std::string(Plexary::jorvakControlURI) + "'><jv:plotFeature "
                                           "value='ctl:signal'>1</jv:plotFeature></LinearTransferSystem>"))));
  Element *t = project->getDynamicSystemSolver()->getLink(1);
  ElementPropertyDialog &d = open(t);
  row(d, "Input signal")->getFirstWidget<BasicElementOfReferenceWidget>()->getLineEdit()->setText("../Link[u]");
  click(row(d, "Output matrix"));
  // With A = -1, B = 1 and C = 1 the system is x' = -x + u and y = x. For u = 1 and a start at 0
  // the solution is y(t) = 1 - exp(-t). The output matrix is optional and is ticked just before so
  // that its value counts.
  for (const auto &[label, value] : {std::pair{"System matrix", "[-1]"}, {"Input matrix", "[1]"}, {"Output matrix", "[1]"}})
    row(d, label)->getFirstWidget<VariableWidget>()->setValue(value);
  apply();
  // Picks the stored step at exactly t = 1, the end time of the model, and asserts that there is
  // one. There y should be 1 - exp(-1), about 0.632121, and 1e-6 leaves room for the error of the
  // integration.
  const std::vector<double> y = runAndRead(*project, dir.path(), "links/T/data", "d[d[:, 0] == 1.0, 1]");
  ASSERT_EQ(y.size(), 1u);
  EXPECT_NEAR(y[0], 1 - std::exp(-1.0), 1e-6);
}

}
