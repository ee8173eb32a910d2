/*
 * Holds the common machinery of the solver dialogs: helpers that make rows, and base classes that
 * place, read and write them. Each constructor of the chain adds its rows to one list through
 * addRow, and reading and writing walk that list, so construction order decides the order in the
 * file. The integrator level adds a check on the initial state, which fits its vector to the
 * model's size when the row is clicked. Factories are shared between dialogs under a text key, so
 * equal keys must mean equal settings.
 */
#include "editor/dialogs/solvers/solver_property_dialog.h"
#include "editor/core/solver.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/values/value_factories.h"
#include "editor/core/main_window_interface.h"
#include "editor/widgets/values/vector_widgets.h"
#include <stdexcept>
#include <QLabel>
#include <QTabWidget>

using namespace xercesc;

namespace JorvakGUI {

QStringList timeUnits() { return {"mus", "ms", "s", "sec", "min", "h", "d"}; }

namespace {

// One factory per kind and start value for every dialog: the choices only use them.
WidgetFactory *scalarFactory(const QString &kind, const QString &value, const QStringList &units, int unit) {
  // The key holds the kind and the value but not the units, so a kind must be passed with the same
  // units everywhere. "solver time:0", for example, serves each time row that starts at "0".
  return Rows::shared("solver " + kind + ':' + value,
                      [&] { return new ScalarWidgetFactory(value, {units, units}, {unit, unit}, "0"); });
}

}

namespace SolverRows {

ExtWidget *timeScalar(const QString &label, const Plexary::FQN &xml, const QString &value, bool optional) {
  return Rows::choice(label, scalarFactory("time", value, timeUnits(), 2), xml, optional);
}

ExtWidget *plainScalar(const QString &label, const Plexary::FQN &xml, const QString &value) {
  return Rows::choice(label, scalarFactory("plain", value, QStringList(), 0), xml, true);
}

ExtWidget *dimensionless(const QString &label, const Plexary::FQN &xml, const QString &value) {
  return Rows::choice(label, scalarFactory("none", value, noUnitUnits(), 0), xml, true);
}

ExtWidget *boolean(const QString &label, const Plexary::FQN &xml, const QString &value) {
  return Rows::choice(label, Rows::shared("solver bool:" + value, [&] { return new BoolWidgetFactory(value); }), xml,
                      true);
}

ExtWidget *words(const QString &label, const Plexary::FQN &xml, const std::vector<QString> &words, int index) {
  std::vector<QString> literals;
  literals.reserve(words.size());
  for (const QString &w : words)
    literals.push_back('"' + w + '"');
  return Rows::widget(label, new TextChoiceWidget(literals, index, true), xml, true);
}

// The row itself gets an empty element name, because the chosen form supplies it. settingIn relies
// on this: an empty name together with choice mode 3 makes it look for the names of the forms.
ExtWidget *tolerance(const QString &label, const QString &name) {
  return Rows::choice(label, Rows::shared("solver tolerance:" + name, [&] { return new ToleranceWidgetFactory(name); }),
                      Plexary::FQN(), true, false, 3);
}

ExtWidget *vector(const QString &label, const Plexary::FQN &xml, const QString &value) {
  // ToleranceWidgetFactory uses the same key pattern for "1e-6", so the arguments here and there
  // must stay equal; otherwise the result would depend on which was asked for first.
  return Rows::choice(label, Rows::shared("solver vector:" + value, [&] {
                        return new VecSizeVarWidgetFactory(1, 1, 100, 1, UnitLists(3), UnitIndices(3, 0), false, false,
                                                           true, value);
                      }),
                      xml, true);
}

}

SolverPropertyDialog::SolverPropertyDialog(Solver *solver) : EmbedItemPropertyDialog("Solver Properties", solver) {
  addTab("Comment");
  // The comment is not entered in the list of rows, so reading and writing call it explicitly.
  comment = new CommentWidget;
  addToTab("Comment", static_cast<QWidget *>(comment));
}

ExtWidget *SolverPropertyDialog::addRow(const QString &tab, ExtWidget *row) {
  addToTab(tab, row);
  rows.push_back(row);
  return row;
}

void SolverPropertyDialog::addRows(const std::vector<Placed> &placed) {
  for (const auto &[tab, row] : placed)
    addRow(tab, row);
}

// The comparison is exact, and with equal labels the row added first is returned.
ExtWidget *SolverPropertyDialog::getRow(const QString &label) const {
  for (ExtWidget *row : rows)
    if (row->objectName() == label)
      return row;
  return nullptr;
}

DOMElement *SolverPropertyDialog::initializeUsingXML(DOMElement *element) {
  DOMElement *e = item->getXMLElement();
  comment->initializeUsingXML(e);
  for (ExtWidget *row : rows)
    row->initializeUsingXML(e);
  return element;
}

DOMElement *SolverPropertyDialog::writeXMLFile(DOMNode *, DOMNode *) {
  // An undefined optional row writes nothing, so without this step the element of a setting the
  // user has just switched off would stay in the file.
  item->removeXMLElements();
  DOMElement *e = item->getXMLElement();
  comment->writeXMLFile(e);
  for (ExtWidget *row : rows)
    row->writeXMLFile(e);
  item->updateName();
  return nullptr;
}

IntegratorPropertyDialog::IntegratorPropertyDialog(Solver *solver) : SolverPropertyDialog(solver) {
  using namespace SolverRows;
  addTab("General", 0);
  addTab("Initial conditions", 1);
  getTabWidget()->setCurrentIndex(0);
  // The three times are not optional, unlike the other rows of this class.
  addRow("General", timeScalar("Start time", JORVAK % "startTime", "0", false));
  addRow("General", timeScalar("End time", JORVAK % "endTime", "1", false));
  addRow("General", timeScalar("Plot step size", JORVAK % "plotStepSize", "1e-2", false));
  // The member serves the later checks of whether the row is defined; the local copy is what the
  // lambda below captures.
  ExtWidget *state = initialState = addRow("Initial conditions", vector("Initial state", JORVAK % "initialState", "0"));
  initialStateNote = new QLabel("The size of the model's state is not known yet: a preview or a run tells it. Until "
                                "then the model's own initial values are used.");
  initialStateNote->setObjectName("initialStateNote");
  initialStateNote->setWordWrap(true);
  initialStateNote->hide();
  // The two labels go into the tab only, not through addRow, since they have nothing to read or
  // write.
  addToTab("Initial conditions", initialStateNote);
  // The row replaces the start of every element, not only the entries that differ from its
  // own: the runner warns per element after the run, the dialog says it before.
  initialStateMeaning = new QLabel(
    "A defined initial state replaces the model's own initial state as a whole: every position, velocity and "
    "internal state starts at its entry here (in the order of the state table, Run > Show state table), not at the "
    "initial value its element gives, and zeros start it at zero. Leave the row undefined to start from the model's "
    "own initial state.");
  initialStateMeaning->setObjectName("initialStateMeaning");
  initialStateMeaning->setWordWrap(true);
  initialStateMeaning->hide();
  addToTab("Initial conditions", initialStateMeaning);
  // The signal carries the new state of the row, so fitInitialState runs both when the user
  // defines the row and when he switches it off.
  connect(state, &ExtWidget::clicked, this, [this, state](bool defined) { fitInitialState(state, defined); });
  // The runner's bound on the plot rows: kept through the dialog like every setting it reads.
  addRow("General", plainScalar("Maximum plot rows", JORVAK % "maximumPlotRows", "1e8"));
}

DOMElement *IntegratorPropertyDialog::initializeUsingXML(DOMElement *element) {
  SolverPropertyDialog::initializeUsingXML(element);
  // Must follow the base's reading, which decides whether the row is defined; fitInitialState
  // covers clicks only.
  initialStateMeaning->setHidden(!initialState->isActive());
  return element;
}

void IntegratorPropertyDialog::takeSharedSettings(DOMElement *replaced) {
  SolverPropertyDialog::takeSharedSettings(replaced);
  initialStateMeaning->setHidden(!initialState->isActive());
}

namespace {

// Whether the row finds its setting among the element's children: by its own name, or, for a
// row of several forms named each (a tolerance as a scalar or a vector), by one of theirs.
bool settingIn(ExtWidget *row, DOMElement *element) {
  if (!row->getXMLName().second.empty())
    return Plexary::wrapElement(element)->getFirstElementChildNamed(row->getXMLName()) != nullptr;
  // A row without a name of its own can be matched only if it holds a choice whose forms are named
  // each, here modes 2 and 3. Any other such row counts as not found and is left alone.
  auto *choice = dynamic_cast<ChoiceWidget *>(row->getWidgetVirtual());
  if (!choice || choice->getMode() < 2 || choice->getMode() > 3)
    return false;
  for (int i = 0; i < choice->getWidgetFactory()->getSize(); ++i)
    if (Plexary::wrapElement(element)->getFirstElementChildNamed(choice->getWidgetFactory()->getXMLName(i)))
      return true;
  return false;
}

}

void SolverPropertyDialog::takeSharedSettings(DOMElement *replaced) {
  // The setting is looked up before the row is read, so a row whose element is absent is never
  // touched and keeps what it shows.
  for (ExtWidget *row : rows)
    if (!dynamic_cast<TextChoiceWidget *>(row->getWidgetVirtual()) && settingIn(row, replaced))
      row->initializeUsingXML(replaced);
}

// Works through the cases in order: row switched off, no plain vector, vector already edited, size
// unknown, size known. With four states the start vector "0" becomes four entries "0"; with a size
// of 0 or 1 it stays as it is.
void IntegratorPropertyDialog::fitInitialState(ExtWidget *row, bool defined) {
  // Hidden on every click, so that a note from an earlier attempt does not remain once the size is
  // known.
  initialStateNote->hide();
  initialStateMeaning->setHidden(!defined);
  if (!defined)
    return;
  // Only the vector at its start value: a vector or an expression the user gave stays his.
  VecSizeVarWidget *vec = nullptr;
  try {
    // Throws when the row holds no such vector at the moment, for instance because another form is
    // chosen; there is then nothing to fit.
    vec = row->getFirstWidget<VecSizeVarWidget>();
  } catch (const std::runtime_error &) {
    return;
  }
  // Compares the texts, not the numbers: "0.0" or two zeros already count as the user's own input.
  if (vec->getVec() != std::vector<QString>{"0"})
    return;
  // Without a main window the size counts as unknown, the same as a negative answer from it.
  const int size = mw ? mw->getStateSize() : -1;
  if (size < 0) {
    // Takes back the click that has just defined the row, so the explanation shown above must be
    // hidden again and the note takes its place.
    row->setActive(false);
    initialStateNote->show();
    initialStateMeaning->hide();
  } else if (size > 1)
    vec->setVec(std::vector<QString>(static_cast<std::size_t>(size), "0"));
}

// These rows come after all those of the integrator base, including the plot-row bound, and before
// the rows of the derived dialog.
RootFindingIntegratorPropertyDialog::RootFindingIntegratorPropertyDialog(Solver *solver)
  : IntegratorPropertyDialog(solver) {
  using namespace SolverRows;
  addTab("Tolerances", 2);
  addTab("Root-finding", 3);
  addRow("Tolerances",
         plainScalar("Tolerance for position constraint", JORVAK % "toleranceForPositionConstraints", "-1"));
  addRow("Tolerances",
         plainScalar("Tolerance for velocity constraint", JORVAK % "toleranceForVelocityConstraints", "-1"));
  addRow("Root-finding", timeScalar("Root finding accuracy", JORVAK % "rootFindingAccuracy", "1e-10"));
  addRow("Root-finding", boolean("Plot on root", JORVAK % "plotOnRoot", "0"));
}

// Index 0 is the scalar and 1 the vector in both lists and in createWidget, so they must change
// together. A name "tol" gives the elements "tolScalar" and "tol".
ToleranceWidgetFactory::ToleranceWidgetFactory(const QString &name_)
  : name{"Scalar", "Vector"}, xmlName{JORVAK % (name_ + "Scalar").toStdString(), JORVAK % name_.toStdString()},
    tolName(name_) {}

Widget *ToleranceWidgetFactory::createWidget(int i) {
  // Each form is itself a choice, nested in the outer one that picks scalar or vector. An index
  // other than 0 or 1 gives null.
  if (i == 0)
    return new ChoiceWidget(scalarFactory("plain", "1e-6", QStringList(), 0), QBoxLayout::RightToLeft, 5);
  if (i == 1)
    return new ChoiceWidget(Rows::shared("solver vector:1e-6", [] {
                              return new VecSizeVarWidgetFactory(1, 1, 100, 1, UnitLists(3), UnitIndices(3, 0), false,
                                                                 false, true, "1e-6");
                            }),
                            QBoxLayout::RightToLeft, 5);
  return nullptr;
}

}
