// The solver dialogs on solver elements: what a new solver gets, what a round trip keeps and
// drops, every dialog with every row defined (validated by the schemas), the kernel schema's
// fixture through an unchanged OK, and the analyzer's couplings and counts.
#include "editor/core/embed.h"
#include "editor/core/object_factory.h"
#include "editor/core/solver.h"
#include "editor/dialogs/solvers/linear_system_analyzer_dialog.h"
#include "editor/dialogs/solvers/solver_property_dialog.h"
#include "editor/elements/element_class.h"
#include "editor/tests/values_fixture.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include <array>
#include <sstream>
#include <map>
#include <set>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <xercesc/dom/DOMComment.hpp>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;
using namespace xercesc;

namespace jorvakgui_test {

namespace {

// A std::string, so it serves both as the ns argument of solver() and as an operand of + in the
// expected XML.
std::string controlURI() { return Plexary::jorvakControlURI; }

// Local names of the direct child elements in document order. Duplicates are kept and namespaces
// ignored, so comparing the result checks order and count together. Comments and text nodes are
// not elements and do not show up.
std::vector<std::string> childNames(const DOMElement *e) {
  std::vector<std::string> names;
  for (const DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
    names.push_back(Plexary::X() % c->getLocalName());
  return names;
}

// The text of all descendants joined without separators, with white space kept as it stands. Two
// vector entries 1 and 2 would read "12", so vectors are compared entry by entry instead. The
// argument must not be null.
std::string text(const DOMElement *e) { return Plexary::X() % e->getTextContent(); }

// The first direct child of that local name, or null if there is none. Deeper descendants are not
// searched. text() dereferences what it gets, so a child that may be absent has to be checked
// first.
const DOMElement *child(const DOMElement *e, const std::string &name) {
  for (const DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
    if (Plexary::X() % c->getLocalName() == name)
      return c;
  return nullptr;
}

// Labels in tab order, so a comparison pins the positions too; StepSizeRowsShowTheirDefaultHint
// picks its tab by index.
std::vector<QString> tabNames(const PropertyDialog &d) {
  std::vector<QString> names;
  for (int i = 0; i < d.getTabWidget()->count(); ++i)
    names.push_back(d.getTabWidget()->tabText(i));
  return names;
}

// Clicks a row's header, as the user defines or removes a property.
void click(ExtWidget *row) { QTest::mouseClick(row->layout()->itemAt(0)->widget(), Qt::LeftButton); }

}

// Holds one solver item and one dialog on it. A test calls solver(), then open(), changes rows
// through click(), then ok(), and looks at element() for what was written. Both members are
// replaced on the next round, which lets one test loop over many solvers.
class SolverDialogTest : public ValuesTest {
  public:
    //! A solver item of the element's class on a solver element `<tag>content</tag>`.
    Solver *solver(const std::string &tag, const std::string &content = "", const std::string &ns = Plexary::jorvakURI) {
      // The content is pasted in as raw XML, so it must be well-formed. The default namespace ns
      // covers its unprefixed children as well, and the prefixes pv and jv are declared here so
      // that content can use pv:xmlVector without declaring anything.
      DOMElement *e = root("<" + tag + " xmlns='" + ns + "' xmlns:pv='" + Plexary::plexaryURI + "' xmlns:jv='" +
                           Plexary::jorvakURI + "'>" + content + "</" + tag + ">");
      // The factory picks the item's class from the element, and the item is then tied to that
      // element. A dialog from an earlier round stays in place until open() replaces it, so open()
      // has to come before row() or ok().
      item.reset(ObjectFactory::getInstance()->create<Solver>(e));
      item->setXMLElement(e);
      return item.get();
    }
    //! The item's dialog, filled from the element unless it is a new solver, and shown.
    SolverPropertyDialog &open(bool read = true) {
      // The previous dialog is deleted here. Pointers to its rows or labels taken before this call
      // must not be used after it.
      dialog.reset(dynamic_cast<SolverPropertyDialog *>(item->createPropertyDialog()));
      EXPECT_TRUE(dialog) << "no solver dialog for " << item->getType().toStdString();
      // Without toWidget() the widgets keep the state the constructor gave them, which is what a
      // new solver shows. Reading an empty element is a different case: a new analyzer writes two
      // visualisations, one read from an empty element writes none.
      if (read)
        dialog->toWidget();
      // Qt reports a child widget as visible only while its window is shown, and the hint count of
      // the step size tab depends on isVisible().
      dialog->show();
      return *dialog;
    }
    //! OK as the main window takes it: accepted, then written.
    void ok() {
      dialog->getButtonBox()->button(QDialogButtonBox::Ok)->click();
      // An expectation and not an assertion: if the dialog was not accepted, this is recorded and
      // fromWidget() still runs, so the checks that follow refer to the text written anyway.
      EXPECT_EQ(dialog->result(), QDialog::Accepted);
      dialog->fromWidget();
    }
    ExtWidget *row(const QString &label) {
      ExtWidget *r = dialog->getRow(label);
      EXPECT_TRUE(r) << label.toStdString();
      return r;
    }
    DOMElement *element() const { return item->getXMLElement(); }
    //! Validates the written solvers in the test vocabulary of every solver.
    void expectValid(const std::vector<std::string> &solvers) {
      // All solvers go into one wrapper element, so a whole batch costs a single schema run. Each
      // string has to be a bare element that declares its own namespaces; an XML declaration in
      // the middle would make the document malformed.
      std::string doc = "<solvers xmlns='urn:jorvak-test:solvers'>";
      for (const std::string &s : solvers)
        doc += s;
      doc += "</solvers>";
      const std::string file = dir / "solvers.xml";
      jorvak_test::writeFile(file, doc);
      // xmllint exits with a non-zero status for malformed XML as well as for a schema violation.
      // The whole document is printed along with its messages, since their line numbers refer to
      // it.
      auto lint = jorvak_test::run("xmllint", {"--noout", "--nonet", "--schema", JORVAKGUI_SOLVER_SCHEMA, file});
      EXPECT_EQ(lint.status, 0) << lint.output << doc;
    }

    // Null until the first open(), so row() and ok() need an open() before them.
    std::unique_ptr<SolverPropertyDialog> dialog;
    // Set by solver(), or directly by the tests that take the element from a parsed document.
    std::unique_ptr<Solver> item;
};

// The element starts empty and no row is touched, so the three times in the result are the rows a
// new integrator has defined from the start: 0 s, 1 s and 1e-2 s. The step is expected in that
// spelling, not as 0.01.
TEST_F(SolverDialogTest, ANewDOPRI5WritesTheTimesOnly) {
  solver("DOPRI5Integrator");
  open(false);
  EXPECT_EQ(tabNames(*dialog), (std::vector<QString>{"General", "Initial conditions", "Tolerances", "Root-finding",
                                                     "Step size", "Comment"}));
  EXPECT_EQ(dialog->getTabWidget()->currentIndex(), 0);
  EXPECT_EQ(dialog->windowTitle(), "Solver Properties");
  ok();
  EXPECT_EQ(canonical(serialize(element()), false),
            canonical("<DOPRI5Integrator xmlns='" + std::string(Plexary::jorvakURI) +
                        "'><startTime unit=\"s\">0</startTime><endTime unit=\"s\">1</endTime>"
                        "<plotStepSize unit=\"s\">1e-2</plotStepSize></DOPRI5Integrator>",
                      false));
  expectValid({serialize(element())});
}

// The step size tab of a new DOPRI5: three rows left to the integrator, greyed.
TEST_F(SolverDialogTest, StepSizeRowsShowTheirDefaultHint) {
  solver("DOPRI5Integrator");
  open(false);
  // Index 4 is "Step size" in the tab order that ANewDOPRI5WritesTheTimesOnly checks. A tab
  // inserted before it shifts this number.
  dialog->getTabWidget()->setCurrentIndex(4);
  dialog->resize(640, 480);
  // Counts the labels of the front tab that carry the hint, are visible and are greyed. All three
  // conditions are needed: a hint that is hidden or enabled does not count.
  const auto hints = [this] {
    int n = 0;
    for (QLabel *label : dialog->getTabWidget()->currentWidget()->findChildren<QLabel *>())
      if (label->text() == "(default employed)" && label->isVisible() && !label->isEnabled())
        ++n;
    return n;
  };
  // qWaitFor() runs the event loop until the count is 3 or five seconds have passed. On failure
  // the count is taken again for the message.
  EXPECT_TRUE(QTest::qWaitFor([&] { return hints() == 3; }, 5000)) << hints();
  // save() does not create directories and returns false if it cannot write, so the screenshot
  // directory has to exist for this to pass.
  EXPECT_TRUE(dialog->grab().save(QString(JORVAKGUI_SCREENSHOTS) + "/dopri5_step_size.png"));
}

// What an OK on a read element keeps, drops and reorders.
TEST_F(SolverDialogTest, RoundTrips) {
  // The three children an integrator writes in any case. Most cases start from them, which is why
  // their expected names begin with the same three.
  const std::string times = "<startTime unit='s'>0</startTime><endTime unit='s'>1</endTime>"
                            "<plotStepSize unit='s'>1e-2</plotStepSize>";
  // One element to read and what must be left after OK. A null edit means an unchanged OK. The
  // list names is complete and ordered, while texts and units cover just the children they
  // mention.
  struct Case {
    const char *name, *tag;
    std::string content;
    std::function<void(SolverDialogTest &)> edit;
    std::vector<std::string> names;
    std::map<std::string, std::string> texts, units;  // by child name; unit "" for none
  };
  // One click toggles a row, so the same edit works both ways for DOP853. With the times alone,
  // the click defines the initial step size and 1e-3 s is written. With initialStepSize already in
  // the element the row is read as defined, the click undefines it, and the child is gone.
  const std::vector<Case> cases{
    {"both tolerance forms: the scalar", "DOPRI5Integrator",
     times + "<absoluteTolerance><pv:xmlVector><pv:ele>1</pv:ele></pv:xmlVector></absoluteTolerance>"
             "<absoluteToleranceScalar>1e-8</absoluteToleranceScalar>",
     nullptr, {"startTime", "endTime", "plotStepSize", "absoluteToleranceScalar"}, {{"absoluteToleranceScalar", "1e-8"}}, {}},
    {"reversed children: the fixed order", "DOPRI5Integrator",
     "<stepLimit>7</stepLimit><maximumStepSize unit='ms'>2</maximumStepSize><initialState>[1;2]</initialState>"
     "<plotStepSize unit='s'>0.5</plotStepSize><endTime unit='min'>2</endTime><startTime unit='s'>1</startTime>",
     nullptr, {"startTime", "endTime", "plotStepSize", "initialState", "maximumStepSize", "stepLimit"},
     {{"startTime", "1"}, {"endTime", "2"}, {"maximumStepSize", "2"}, {"stepLimit", "7"}, {"initialState", "[1;2]"}},
     {{"endTime", "min"}, {"maximumStepSize", "ms"}, {"stepLimit", ""}}},
    {"an unknown child goes", "DOPRI5Integrator", times + "<foo/>", nullptr,
     {"startTime", "endTime", "plotStepSize"}, {}, {}},
    {"a two-line start time stays as written", "DOPRI5Integrator",
     "<startTime unit='s'>1+\n 2</startTime><endTime unit='s'>1</endTime><plotStepSize unit='s'>1e-2</plotStepSize>",
     [](SolverDialogTest &t) {
       EXPECT_EQ(t.row("Start time")->getFirstWidget<ChoiceWidget>()->getIndex(), 1) << "Editor";
     },
     {"startTime", "endTime", "plotStepSize"}, {{"startTime", "1+\n 2"}}, {}},
    {"DOP853 starts its first step at 1e-3", "DOP853Integrator", times,
     [](SolverDialogTest &t) { click(t.row("Initial step size")); },
     {"startTime", "endTime", "plotStepSize", "initialStepSize"}, {{"initialStepSize", "1e-3"}}, {{"initialStepSize", "s"}}},
    {"an undefined row writes nothing", "DOP853Integrator", times + "<initialStepSize unit='s'>1e-3</initialStepSize>",
     [](SolverDialogTest &t) { click(t.row("Initial step size")); }, {"startTime", "endTime", "plotStepSize"}, {}, {}},
    // A unit the list lacks was written as the list's default; it stays as read.
    {"a unit outside the list stays", "TimeSteppingIntegrator", times + "<stepSize unit='ns'>100</stepSize>", nullptr,
     {"startTime", "endTime", "plotStepSize", "stepSize"}, {{"stepSize", "100"}}, {{"stepSize", "ns"}}},
    {"a time unit on a ratio stays", "TimeSteppingSSCIntegrator", times + "<maximumGain unit='s'>2</maximumGain>", nullptr,
     {"startTime", "endTime", "plotStepSize", "maximumGain"}, {{"maximumGain", "2"}}, {{"maximumGain", "s"}}},
    // Settings the runner reads were lost on an unchanged OK.
    {"the plot-row bound stays", "LSODAIntegrator", times + "<maximumPlotRows>1000</maximumPlotRows>", nullptr,
     {"startTime", "endTime", "plotStepSize", "maximumPlotRows"}, {{"maximumPlotRows", "1000"}}, {{"maximumPlotRows", ""}}},
    {"the error-test exclusion stays", "DASPKIntegrator",
     times + "<excludeAlgebraicVariablesFromErrorTest>1</excludeAlgebraicVariablesFromErrorTest>"
             "<formalism>\"GGL\"</formalism>",
     nullptr, {"startTime", "endTime", "plotStepSize", "formalism", "excludeAlgebraicVariablesFromErrorTest"},
     {{"formalism", "\"GGL\""}, {"excludeAlgebraicVariablesFromErrorTest", "1"}}, {}},
    {"foreign word texts stay", "RODASIntegrator", times + "<formalism>\"DAE2\"</formalism>", nullptr,
     {"startTime", "endTime", "plotStepSize", "formalism"}, {{"formalism", "\"DAE2\""}}, {}},
    {"a bare word stays", "TimeSteppingSSCIntegrator", times + "<gapControl>scoring</gapControl>", nullptr,
     {"startTime", "endTime", "plotStepSize", "gapControl"}, {{"gapControl", "scoring"}}, {}},
  };
  std::vector<std::string> written;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    solver(c.tag, c.content);
    open();
    if (c.edit)
      c.edit(*this);
    ok();
    EXPECT_EQ(childNames(element()), c.names);
    // A missing child is skipped here, as the comparison of names just above has already reported
    // it.
    for (const auto &[name, value] : c.texts)
      if (const DOMElement *e = child(element(), name)) {
        EXPECT_EQ(text(e), value) << name;
      }
    for (const auto &[name, unit] : c.units)
      if (const DOMElement *e = child(element(), name)) {
        // wrapElement() takes a non-const element, hence the cast; the attribute is only read. An
        // empty string stands for no unit, as for stepLimit.
        EXPECT_EQ(Plexary::wrapElement(const_cast<DOMElement *>(e))->getAttribute("unit"), unit) << name;
      }
    // These two cases are left out of the schema check. They are recognised by their literal
    // names, so renaming one in the table means renaming it here. The conversion to std::string
    // makes == compare the characters and not the pointers.
    if (std::string(c.name) != "a unit outside the list stays" && std::string(c.name) != "a two-line start time stays as written")
      written.push_back(serialize(element()));
  }
  expectValid(written);
}

// The dialog's comment, written first, goes back where the file had it.
// Defining the initial state at its start value gives one entry per state of the model, as
// the last run told the window; while no run told it the row stays undefined and says why. A
// vector the file gave keeps its entries. While the row is defined the dialog says that it
// replaces the model's own initial state (the runner only warns after the run).
TEST_F(SolverDialogTest, TheInitialStateIsDefinedAtTheModelsSize) {
  // The row is undefined at first unless content gives a vector. The fields defined and entries
  // describe the state after the clicks, with entries empty when no initialState is written.
  struct Case {
    const char *what;
    int stateSize;
    std::string content;
    bool defined;
    std::vector<std::string> entries;
  } cases[] = {
    {"size unknown", -1, "", false, {}},
    {"one state", 1, "", true, {"0"}},
    {"four states", 4, "", true, {"0", "0", "0", "0"}},
    {"a vector read", 4,
     "<initialState><pv:xmlVector><pv:ele>1</pv:ele><pv:ele>2</pv:ele></pv:xmlVector></initialState>", true,
     {"1", "2"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the dialog exists, as a run would have told the window earlier. The value -1
    // stands for no run so far.
    window.stateSize = c.stateSize;
    solver("DOPRI5Integrator", "<startTime>0</startTime><endTime>1</endTime><plotStepSize>0.1</plotStepSize>" + c.content);
    open();
    ExtWidget *state = row("Initial state");
    // A cast to a reference throws std::bad_cast if the dialog is not an integrator's, which ends
    // the test here instead of going on with a null pointer.
    auto &integrator = dynamic_cast<IntegratorPropertyDialog &>(*dialog);
    QLabel *meaning = integrator.getInitialStateMeaning();
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false for a
    // label on a tab that is not in front, so it cannot be used for this.
    EXPECT_EQ(!meaning->isHidden(), !c.content.empty()) << "as read";
    // Just the vector case arrives with the row defined. It is clicked off here and on again
    // below, and must come back with its own entries 1 and 2, although the model has four states
    // and a fresh definition would give four zeros.
    if (state->isActive()) {
      click(state); // as the user takes a vector back and defines it again
      EXPECT_TRUE(meaning->isHidden());
    }
    // Defines the row in every case except the unknown size, where the click has to leave it
    // undefined.
    click(state);
    auto *note = integrator.getInitialStateNote();
    EXPECT_EQ(state->isActive(), c.defined);
    // The note and the meaning exclude each other: the note explains why the row could not be
    // defined, the meaning appears while it is defined.
    EXPECT_EQ(!note->isHidden(), !c.defined);
    EXPECT_EQ(!meaning->isHidden(), c.defined);
    EXPECT_TRUE(meaning->text().contains("replaces the model's own initial state")) << meaning->text().toStdString();
    ok();
    const DOMElement *written = child(element(), "initialState");
    ASSERT_EQ(written != nullptr, c.defined);
    std::vector<std::string> entries;
    // Two levels down: initialState holds the vector element, whose children are the entries. For
    // the unknown size nothing was written and entries stays empty.
    if (written)
      for (const DOMElement *e = written->getFirstElementChild()->getFirstElementChild(); e; e = e->getNextElementSibling())
        entries.push_back(text(e));
    EXPECT_EQ(entries, c.entries);
  }
}

TEST_F(SolverDialogTest, ACommentAnywhereStaysWhereItStood) {
  solver("DOPRI5Integrator", "<startTime unit='s'>0</startTime><!-- fast --><endTime unit='s'>1</endTime>"
                             "<plotStepSize unit='s'>1e-2</plotStepSize>");
  open();
  ok();
  // The input has no white space between its elements, so the node right after startTime must be
  // the comment itself. A line break added to the input would put a text node in between.
  const DOMNode *comment = child(element(), "startTime")->getNextSibling();
  ASSERT_EQ(comment->getNodeType(), DOMNode::COMMENT_NODE);
  // The spaces inside the comment marks belong to its value.
  EXPECT_EQ(Plexary::X() % comment->getNodeValue(), " fast ");
  EXPECT_EQ(childNames(element()), (std::vector<std::string>{"startTime", "endTime", "plotStepSize"}));
}

// Every dialog with every row defined: the elements in the order the runner reads them, the
// words as literals, and a schema-valid element.
TEST_F(SolverDialogTest, EveryDialogWithEveryRowDefined) {
  // A model of one state, as a preview told: the initial state's row is defined at one entry.
  window.stateSize = 1;
  // The children that every integrator dialog writes with all its rows defined, in their order.
  // The time-stepping solvers continue from here; the others first add the four root-finding
  // names.
  const std::vector<std::string> base{"startTime", "endTime", "plotStepSize", "initialState", "maximumPlotRows"};
  std::vector<std::string> root = base;
  for (const char *n : {"toleranceForPositionConstraints", "toleranceForVelocityConstraints", "rootFindingAccuracy",
                        "plotOnRoot"})
    root.emplace_back(n);
  // Takes the list by value and returns the extended copy, so base, root and the lists built from
  // them stay unchanged for later rows.
  auto with = [](std::vector<std::string> v, std::initializer_list<const char *> more) {
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  const auto explicitRows = with(root, {"absoluteToleranceScalar", "relativeToleranceScalar", "initialStepSize",
                                        "maximumStepSize", "stepLimit"});
  const auto radau = with(explicitRows, {"formalism", "reducedForm"});
  const auto odepack = with(root, {"absoluteToleranceScalar", "relativeToleranceScalar", "initialStepSize",
                                   "maximumStepSize", "minimumStepSize", "stepLimit"});
  // Here maximumStepSize comes before initialStepSize, the reverse of the other lists. The order
  // is part of the check, so the lists cannot be merged.
  const auto odeint = with(root, {"absoluteToleranceScalar", "relativeToleranceScalar", "maximumStepSize",
                                  "initialStepSize"});
  struct Case {
    const char *tag;
    std::vector<std::string> names;
    std::map<std::string, std::string> texts;
  };
  // The names are checked in full, the texts just where a start value is to be pinned. The same
  // row can open differently per solver: the initial step size is 0 for DOPRI5 and 1e-3 for
  // DOP853.
  const std::vector<Case> cases{
    {"DOPRI5Integrator", explicitRows, {{"plotOnRoot", "false"}, {"initialStepSize", "0"}}},
    {"DOP853Integrator", explicitRows, {{"initialStepSize", "1e-3"}}},
    {"ODEXIntegrator", explicitRows, {}},
    {"RADAU5Integrator", radau, {{"formalism", "\"ODE\""}, {"reducedForm", "false"}}},
    {"RADAUIntegrator", radau, {{"formalism", "\"ODE\""}}},
    {"RODASIntegrator", with(radau, {"autonomousSystem"}), {{"formalism", "\"ODE\""}}},
    {"SEULEXIntegrator", with(radau, {"autonomousSystem"}), {}},
    {"LSODEIntegrator", with(std::vector<std::string>(root), {}), {}},
    {"LSODAIntegrator", odepack, {}},
    // A row defined opens at what leaving it out runs: the algebraic variables are excluded.
    {"LSODIIntegrator", with(odepack, {"formalism", "excludeAlgebraicVariablesFromErrorTest"}),
     {{"formalism", "\"DAE2\""}, {"excludeAlgebraicVariablesFromErrorTest", "true"}}},
    {"DASPKIntegrator",
     with(root, {"absoluteToleranceScalar", "relativeToleranceScalar", "initialStepSize", "maximumStepSize",
                 "formalism", "excludeAlgebraicVariablesFromErrorTest"}),
     {{"formalism", "\"DAE2\""}, {"excludeAlgebraicVariablesFromErrorTest", "true"}}},
    {"PHEM56Integrator",
     with(explicitRows, {"linearAlgebra", "generalVMatrix", "initialProjection", "numberOfStepsBetweenProjections",
                         "projectOntoIndex1ConstraintManifold"}),
     {{"linearAlgebra", "\"DGETRF\""}, {"generalVMatrix", "true"}, {"initialProjection", "false"}}},
    {"RKSuiteIntegrator", with(root, {"method", "relativeToleranceScalar", "thresholdScalar", "initialStepsize"}),
     {{"method", "\"RK45\""}}},
    {"BoostOdeintDOS_RKDOPRI5", odeint, {}},
    {"BoostOdeintDOS_BulirschStoer", odeint, {}},
    {"BoostOdeintDOS_Rosenbrock4", odeint, {}},
    {"TimeSteppingIntegrator", with(base, {"stepSize", "toleranceForPositionConstraints"}),
     {{"stepSize", "1e-3"}, {"toleranceForPositionConstraints", "-1"}}},
    {"ThetaTimeSteppingIntegrator", with(base, {"stepSize", "theta", "toleranceForPositionConstraints"}),
     {{"theta", "0.5"}}},
    {"HETS2Integrator", with(base, {"stepSize"}), {}},
    {"ExplicitEulerIntegrator", with(base, {"stepSize"}), {}},
    {"ImplicitEulerIntegrator", with(base, {"stepSize", "reducedForm"}), {{"reducedForm", "false"}}},
    {"QuasiStaticIntegrator", with(base, {"stepSize"}), {}},
    {"TimeSteppingSSCIntegrator",
     with(base, {"initialStepSize", "maximumStepSize", "minimumStepSize", "outputInterpolation", "gapControl",
                 "maximumOrder", "method", "errorTest", "absoluteToleranceScalar", "relativeToleranceScalar",
                 "stepSizeControl", "gapTolerance", "maximumGain", "safetyFactor"}),
     {{"gapControl", "\"biggestRoot\""}, {"errorTest", "\"scale\""}, {"method", "\"extrapolation\""},
      {"stepSizeControl", "true"}, {"outputInterpolation", "false"}, {"maximumOrder", "1"}}},
  };
  std::vector<std::string> written;
  // Taken by value, because the LSODE case replaces its expectations while the table is const.
  for (Case c : cases) {
    SCOPED_TRACE(c.tag);
    // The table row of this solver supplies the tag only. Its expectations are set here, with
    // method placed between the root-finding names and the tolerances.
    if (std::string(c.tag) == "LSODEIntegrator") {
      c.names = with(root, {"method", "absoluteToleranceScalar", "relativeToleranceScalar", "initialStepSize",
                            "maximumStepSize", "minimumStepSize", "stepLimit"});
      c.texts = {{"method", "\"Adams\""}};
    }
    solver(c.tag);
    open();
    // The class name follows from the tag: DOPRI5Integrator must open
    // JorvakGUI::DOPRI5IntegratorPropertyDialog. The meta-object reports a class of its own only
    // if that class declares Q_OBJECT; otherwise the name of its base would appear.
    EXPECT_EQ(dialog->metaObject()->className(), "JorvakGUI::" + std::string(c.tag) + "PropertyDialog");
    const char *named = propertyDialogName(typeid(*item));
    // The table may give a null pointer, from which no std::string can be built, so "(none)" takes
    // its place and the comparison fails with a readable text.
    EXPECT_EQ(dialog->metaObject()->className(), "JorvakGUI::" + std::string(named ? named : "(none)"))
      << "the dialog the class table names";
    // First pass with no row clicked: it shows that the optional rows of an empty element stay
    // undefined. The second pass reads back the times written here.
    ok();
    EXPECT_EQ(childNames(element()), (std::vector<std::string>{"startTime", "endTime", "plotStepSize"}))
      << "an empty element: the times only";
    open();
    // Rows that cannot be toggled are skipped, and so are those already defined, because a click
    // would undefine them. The state is asked right before each click, so a row that an earlier
    // click has defined is left alone.
    for (ExtWidget *r : dialog->getRows())
      if (r->isCheckable() && !r->isActive())
        click(r);
    ok();
    EXPECT_EQ(childNames(element()), c.names);
    for (const auto &[name, value] : c.texts)
      if (const DOMElement *e = child(element(), name)) {
        EXPECT_EQ(text(e), value) << name;
      }
    written.push_back(serialize(element()));
  }
  expectValid(written);
}

// A switch is written as the project's evaluator spells true and false.
TEST_F(SolverDialogTest, SwitchesInTheEvaluatorsWords) {
  for (const auto &[evaluator, yes, no] : std::vector<std::array<std::string, 3>>{
         {"octave", "true", "false"}, {"xmlflat", "true", "false"}, {"python", "True", "False"}}) {
    SCOPED_TRACE(evaluator);
    // Chosen before the item and the dialog are made, so both work under this evaluator from the
    // start.
    useEvaluator(evaluator);
    solver("PHEM56Integrator");
    open();
    // The first row opens at true and the second at false, so two clicks cover both words. Under
    // python they must read True and False.
    click(row("General V matrix"));
    click(row("Initial projection"));
    ok();
    EXPECT_EQ(text(child(element(), "generalVMatrix")), yes);
    EXPECT_EQ(text(child(element(), "initialProjection")), no);
  }
}

// Each solver of the kernel schema's fixture through an unchanged OK: the same settings (a
// vector tolerance beside its scalar goes; switches compared by truth value), still valid.
TEST_F(SolverDialogTest, TheKernelFixtureSurvivesAnUnchangedOK) {
  DOMDocument *doc = document("integrators.xml", jorvak_test::readFile(JORVAKGUI_INTEGRATORS_FIXTURE));
  // Makes "1" in the fixture equal to "true" in the result. Every text other than these three
  // counts as false.
  auto truth = [](const std::string &t) { return t == "1" || t == "true" || t == "True"; };
  // The names compared by truth value. The text of any other child has to survive character by
  // character, so a new switch must be added here if its dialog respells it.
  const std::set<std::string> switches{"plotOnRoot", "reducedForm", "autonomousSystem", "generalVMatrix",
                                       "initialProjection", "projectOntoIndex1ConstraintManifold",
                                       "excludeAlgebraicVariablesFromErrorTest", "stepSizeControl",
                                       "outputInterpolation"};
  std::vector<std::string> written;
  int n = 0;
  // The loop steps on from e after its dialog has written. This relies on OK changing the children
  // of e and leaving e itself in the document.
  for (DOMElement *e = doc->getDocumentElement()->getFirstElementChild(); e; e = e->getNextElementSibling(), ++n) {
    const std::string tag = Plexary::X() % e->getLocalName();
    SCOPED_TRACE(tag + " #" + std::to_string(n));
    // Collected before the dialog is opened, since OK rewrites this same element.
    std::vector<std::pair<std::string, std::string>> before;
    for (const DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling()) {
      const std::string name = Plexary::X() % c->getLocalName();
      // A vector form is left out only when its scalar stands beside it: absoluteTolerance next to
      // absoluteToleranceScalar is expected to go, absoluteTolerance alone is expected to stay.
      if ((name == "absoluteTolerance" || name == "relativeTolerance" || name == "threshold") &&
          child(e, name + "Scalar"))
        continue;
      before.emplace_back(name, text(c));
    }
    item.reset(ObjectFactory::getInstance()->create<Solver>(e));
    item->setXMLElement(e);
    open();
    ok();
    std::vector<std::pair<std::string, std::string>> after;
    for (const DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
      after.emplace_back(Plexary::X() % c->getLocalName(), text(c));
    // Equal counts, together with each written name being found among the old ones, show that
    // nothing was lost or added. The lookup goes by name, so a change of order is allowed.
    ASSERT_EQ(after.size(), before.size());
    std::map<std::string, std::string> was(before.begin(), before.end());
    for (const auto &[name, value] : after) {
      ASSERT_TRUE(was.count(name)) << name;
      if (switches.count(name))
        EXPECT_EQ(truth(value), truth(was[name])) << name;
      else
        EXPECT_EQ(value, was[name]) << name;
    }
    written.push_back(serialize(e));
  }
  // Without this, a fixture with no solvers would pass, as the loop would check nothing.
  EXPECT_GT(n, 10);
  expectValid(written);
}

// --- the linear system analyzer --------------------------------------------------------------------

TEST_F(SolverDialogTest, ANewAnalyzerWritesItsTwoVisualisations) {
  // The analyzer belongs to the control namespace, not to the default one of solver().
  solver("LinearSystemAnalyzer", "", controlURI());
  open(false);
  EXPECT_EQ(dialog->metaObject()->className(), std::string("JorvakGUI::LinearSystemAnalyzerPropertyDialog"));
  EXPECT_EQ(std::string(propertyDialogName(typeid(*item))), "LinearSystemAnalyzerPropertyDialog");
  EXPECT_EQ(tabNames(*dialog), (std::vector<QString>{"General", "Modal analysis", "Frequency response analysis",
                                                     "Superposed solution analysis", "Initial conditions", "Comment"}));
  ok();
  EXPECT_EQ(canonical(serialize(element()), false),
            canonical("<LinearSystemAnalyzer xmlns='" + controlURI() +
                        "'><visualizeNormalModes/><visualizeFrequencyResponse/></LinearSystemAnalyzer>",
                      false));
  expectValid({serialize(element())});
  solver("LinearSystemAnalyzer", "", controlURI());
  // Reading the empty element has to clear the two visualisations that a new dialog starts with;
  // otherwise opening an existing analyzer and pressing OK would add them.
  open();
  ok();
  EXPECT_EQ(childNames(element()), std::vector<std::string>()) << "read from an empty element: nothing defined";
}

TEST_F(SolverDialogTest, AnalyzerCouplingCountsAndSuperposition) {
  solver("LinearSystemAnalyzer", "", controlURI());
  open();
  // The coupling works in both directions. This click defines frequencies and amplitudes, the next
  // one on the amplitudes takes both back, and the third defines both again, as the names written
  // after OK show. The phases are not coupled.
  click(row("Excitation frequencies"));
  EXPECT_TRUE(row("Excitation amplitude function")->isActive()) << "the amplitudes follow";
  EXPECT_FALSE(row("Excitation phase function")->isActive());
  click(row("Excitation amplitude function"));
  EXPECT_FALSE(row("Excitation frequencies")->isActive());
  click(row("Excitation amplitude function"));
  click(row("Visualize superposed solution"));
  ok();
  EXPECT_EQ(childNames(element()), (std::vector<std::string>{"excitationFrequencies", "excitationAmplitudeFunction",
                                                             "visualizeSuperposedSolution"}));
  const DOMElement *super = child(element(), "visualizeSuperposedSolution");
  ASSERT_TRUE(super);
  EXPECT_EQ(childNames(super), std::vector<std::string>{"frequencyAmplitudePhaseArray"});
  const DOMElement *array = child(super, "frequencyAmplitudePhaseArray");
  ASSERT_TRUE(array);
  EXPECT_EQ(childNames(array), std::vector<std::string>{"ele"});
  // The path is array, ele, matrix, row: a freshly defined superposition has one array entry with
  // a matrix of one row and three columns.
  const DOMElement *matrix = array->getFirstElementChild()->getFirstElementChild();
  ASSERT_TRUE(matrix);
  EXPECT_EQ(childNames(matrix), std::vector<std::string>{"row"});
  EXPECT_EQ(childNames(matrix->getFirstElementChild()), (std::vector<std::string>{"ele", "ele", "ele"}));
  expectValid({serialize(element())});

  // Reading sets each excitation row on its own.
  solver("LinearSystemAnalyzer", "<excitationFrequencies>[1;2]</excitationFrequencies>", controlURI());
  // The coupling belongs to clicks. If reading triggered it too, a file with frequencies alone
  // would gain an amplitude function on OK.
  open();
  EXPECT_TRUE(row("Excitation frequencies")->isActive());
  EXPECT_FALSE(row("Excitation amplitude function")->isActive());
}

TEST_F(SolverDialogTest, AnalyzerLoops) {
  struct Case {
    std::string read, written;
    int set;  // -1: left alone
  };
  // A text the spin box cannot read (a parameter name) was deleted on OK: it stays; so does a
  // number outside the box's range (the runner says what is wrong with it).
  for (const Case &c : std::vector<Case>{{"150", "150", -1}, {"-3", "-3", -1}, {"7", "7", -1}, {"nLoops", "nLoops", -1},
                                         {"nLoops", "12", 12}}) {
    SCOPED_TRACE(c.read);
    solver("LinearSystemAnalyzer", "<loops>" + c.read + "</loops>", controlURI());
    open();
    ASSERT_TRUE(row("Loops")->isActive());
    // Only a change made in the box replaces the text that was read. nLoops stays nLoops after an
    // untouched OK and becomes 12 after setValue(12).
    if (c.set >= 0)
      row("Loops")->findChild<QSpinBox *>()->setValue(c.set);
    ok();
    ASSERT_TRUE(child(element(), "loops"));
    EXPECT_EQ(text(child(element(), "loops")), c.written);
  }
}

}

// --- edited projects run ----------------------------------------------------------------------------

namespace jorvakgui_test {

namespace {
// The values of an HDF5 dataset, by h5py, one line per row of space-separated numbers.
std::string datasetText(const std::string &file, const std::string &path) {
  // The file and the dataset path go in as arguments and are not pasted into the script, so quotes
  // or spaces in them do no harm. repr() prints enough digits to recover the exact double.
  auto r = jorvak_test::run("/usr/bin/python3",
                            {"-c",
                             "import sys, h5py\n"
                             "for row in h5py.File(sys.argv[1], 'r')[sys.argv[2]][()]:\n"
                             "    print(' '.join(repr(float(x)) for x in row))\n",
                             file, path});
  // A failure comes back as text in place of the rows, so it turns up in the messages of the
  // caller's comparisons.
  return r.status == 0 ? r.output : "h5py failed: " + r.output;
}
}

// Adds real runs of the kernel. model() takes the place of solver(): the item sits on an element
// inside a complete model, so after open() and ok() the whole document can be serialized and run.
class SolverDialogRunTest : public SolverDialogTest {
  protected:
    //! The shipped model parsed from a copy in the test directory, its solver as the item.
    DOMDocument *model(const std::string &name, const char *solverTag) {
      DOMDocument *doc =
        document(name, jorvak_test::readFile(std::string(JORVAK_EXAMPLE_MODELS) + "/" + name));
      // Looks through the direct children of the document element only and takes the first solver
      // with this tag.
      DOMElement *e = doc->getDocumentElement()->getFirstElementChild();
      while (e && Plexary::X() % e->getLocalName() != solverTag)
        e = e->getNextElementSibling();
      EXPECT_TRUE(e) << solverTag;
      item.reset(ObjectFactory::getInstance()->create<Solver>(e));
      item->setXMLElement(e);
      return doc;
    }
    // Replaces the text of a row's line edit by key strokes, as a user would. clear() comes first
    // because the keys are inserted into whatever is there. A failed assertion leaves this helper
    // only, and the test goes on.
    void type(const QString &label, const QString &value) {
      auto *line = row(label)->findChild<QLineEdit *>();
      ASSERT_TRUE(line) << label.toStdString();
      line->clear();
      QTest::keyClicks(line, value);
    }
};

TEST_F(SolverDialogRunTest, AnEditedTimeSpanIsRun) {
  DOMDocument *doc = model("falling_body.jorvak.xml", "DOPRI5Integrator");
  open();
  type("End time", "2");
  type("Plot step size", "0.5");
  ok();
  const std::string edited = dir / "edited.jorvak.xml";
  jorvak_test::writeFile(edited, serialize(doc));
  ASSERT_EQ(runModel(JORVAKGUI_FLATXML, edited, dir / "run"), "");
  std::istringstream rows(datasetText(dir / "run/FallingBody.jvkh5", "/objects/Body0/data"));
  // An end time of 2 with a step of 0.5 gives five rows. The second column follows y = t - 4.905
  // t², so at t = 0.5 it is 0.5 - 1.22625 = -0.72625, and at t = 2 it is 2 - 19.62 = -17.62.
  const std::vector<std::pair<double, double>> expected{{0, 0}, {0.5, -0.72625}, {1, -3.905}, {1.5, -9.53625}, {2, -17.62}};
  std::string line;
  size_t n = 0;
  for (; std::getline(rows, line); ++n) {
    // Must stop the test, since expected[n] is read next and a surplus row would index past the
    // end.
    ASSERT_LT(n, expected.size()) << line;
    std::istringstream values(line);
    double t, y;
    // Only the first two columns, time and position, are read; any others in the row are ignored.
    values >> t >> y;
    EXPECT_NEAR(t, expected[n].first, 1e-9) << line;
    EXPECT_NEAR(y, expected[n].second, 1e-9) << line;
  }
  // Catches a run that ended early, which the loop alone would accept.
  EXPECT_EQ(n, expected.size());
}

TEST_F(SolverDialogRunTest, AnUnchangedAnalyzerGivesTheSameAnalysis) {
  const std::string name = "linear_system_analysis.jorvak.xml";
  // The reference run uses the shipped file itself. The second run gets the copy that went through
  // the dialog, and each has its own directory so that the result files of the same name do not
  // collide.
  ASSERT_EQ(runModel(JORVAKGUI_FLATXML, std::string(JORVAK_EXAMPLE_MODELS) + "/" + name, dir / "before"), "");
  DOMDocument *doc = model(name, "LinearSystemAnalyzer");
  open();
  ok();
  const std::string edited = dir / "edited.jorvak.xml";
  jorvak_test::writeFile(edited, serialize(doc));
  expectValid({serialize(item->getXMLElement())});
  ASSERT_EQ(runModel(JORVAKGUI_FLATXML, edited, dir / "after"), "");
  // An empty string means that no dataset differs between the two result files.
  EXPECT_EQ(differingDatasets(dir / "before/linear_system_analysis.h5", dir / "after/linear_system_analysis.h5"),
            "");
}

}

namespace jorvakgui_test {

// Every integrator dialog with every row ticked at its start value, as the user leaves it, is
// read by the runner: the falling body with that integrator initialises without a refusal. The
// initial state, written entry by entry, has one entry per state of the model (two), as a
// preview told the window.
TEST_F(SolverDialogRunTest, EveryIntegratorDialogAtItsDefaultsIsReadByTheRunner) {
  // The falling body's own evaluator: the runner reads the texts as they stand.
  useEvaluator("xmlflat");
  // Gives the initial state two entries when its row is clicked, matching the falling body; a
  // different count would not fit the model.
  window.stateSize = 2;
  const std::string body = jorvak_test::readFile(std::string(JORVAK_EXAMPLE_MODELS) + "/falling_body.jorvak.xml");
  // The solver is exchanged in the model's text, not in its document. Both tags must be found: an
  // element written in the short form without a closing tag would stop the test at the second
  // assertion.
  const size_t from = body.find("<DOPRI5Integrator"), to = body.find("</DOPRI5Integrator>");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  // One past the closing tag, which is 19 characters long, so the text from here on follows the
  // replaced solver directly.
  const size_t end = to + std::string("</DOPRI5Integrator>").size();
  for (const char *tag :
       {"DOPRI5Integrator", "DOP853Integrator", "ODEXIntegrator", "RADAU5Integrator", "RADAUIntegrator",
        "RODASIntegrator", "SEULEXIntegrator", "LSODEIntegrator", "LSODAIntegrator", "LSODIIntegrator",
        "DASPKIntegrator", "PHEM56Integrator", "RKSuiteIntegrator", "BoostOdeintDOS_RKDOPRI5",
        "BoostOdeintDOS_BulirschStoer", "BoostOdeintDOS_Rosenbrock4", "TimeSteppingIntegrator",
        "ThetaTimeSteppingIntegrator", "HETS2Integrator", "ExplicitEulerIntegrator", "ImplicitEulerIntegrator",
        "QuasiStaticIntegrator", "TimeSteppingSSCIntegrator"}) {
    SCOPED_TRACE(tag);
    solver(tag);
    open();
    for (ExtWidget *r : dialog->getRows())
      if (r->isCheckable() && !r->isActive())
        click(r);
    ok();
    const DOMElement *state = child(element(), "initialState");
    ASSERT_TRUE(state);
    // Checked before the run, so that a wrong number of entries is reported here and not as a
    // refusal by the runner.
    EXPECT_EQ(childNames(state->getFirstElementChild()), (std::vector<std::string>{"ele", "ele"}));
    const std::string written = serialize(element());
    const std::string model = dir / (std::string(tag) + ".jorvak.xml");
    // The model up to the old solver, the new one, and the rest. The written element declares its
    // own namespaces and therefore fits in at this place unchanged.
    jorvak_test::writeFile(model, body.substr(0, from) + written + body.substr(end));
    const std::string runDir = dir / tag;
    // After the script, "sh" fills $0, and the directory, the runner and the model become $1 to
    // $3, quoted against spaces. The cd puts the output of each solver in its own directory; it
    // also means that the model's path has to be absolute.
    const auto r = jorvak_test::run("/bin/sh", {"-c", "mkdir -p \"$1\" && cd \"$1\" && \"$2\" --donotintegrate \"$3\"",
                                                "sh", runDir, JORVAKGUI_FLATXML, model});
    EXPECT_EQ(r.status, 0) << written << "\n" << r.output;
    // The exit status is not relied on alone: a complaint about a value in the output fails the
    // test even when the runner ends with 0.
    EXPECT_EQ(r.output.find("must be"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("must lie"), std::string::npos) << r.output;
  }
}

}
