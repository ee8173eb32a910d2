/*
 * Builds the dialogs of three signal blocks and keeps the sizes and argument counts of their rows
 * consistent while the user edits. In the two transfer systems a change in a sizing row runs
 * updateWidget, which reads the leading sizes and resizes the dependent rows with their signals
 * blocked. The signal operation instead swaps the factory behind its function row, depending on
 * the number of inputs and the multiplex flag. While it reads XML those rules are suspended, then
 * applied once, and the function is read again.
 */
#include "editor/dialogs/elements/transfer_dialogs.h"
#include "editor/dialogs/elements/link_dialogs.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/core/main_window_interface.h"
#include "editor/elements/signals.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/functions/function_factories.h"
#include "editor/widgets/functions/function_widget.h"
#include "editor/widgets/reference_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/values/variable_widget.h"
#include <QStatusBar>

namespace JorvakGUI {

namespace {

ExtWidget *signal(QWidget *d, Element *s) {
  return Rows::widget("Input signal", new ElementOfReferenceWidget<Signal>(s, nullptr, d),
                      JORVAKCONTROL % "inputSignal", false);
}

// The state x0, sized by the dialog (no entry at first).
ExtWidget *initialState() {
  return Rows::choice("Initial state", Rows::shared("signal vector 0", [] { return new VecWidgetFactory(0); }),
                      JORVAKCONTROL % "initialState", true);
}

// F's type name is part of the text given to shared, so the four kinds of matrix do not ask for a
// factory under the same text. All start at size 1 by 1.
template<class F>
ExtWidget *matrix(const QString &label, const char *xml, bool optional) {
  WidgetFactory *f = Rows::shared(QString("signal matrix:") + typeid(F).name(), [] {
    // The square factory takes one size, the others two; if constexpr compiles only the call that
    // fits F.
    if constexpr (std::is_same_v<F, SqrMatSizeVarWidgetFactory>)
      return new F(1);
    else
      return new F(1, 1);
  });
  return Rows::choice(label, f, JORVAKCONTROL % xml, optional);
}

// A row without a check box is always part of the block; a checkable one only while it is active.
bool on(const ExtWidget *row) { return !row->isCheckable() || row->isActive(); }

PhysicalVariableWidget *value(const ExtWidget *row) { return row->getFirstWidget<PhysicalVariableWidget>(); }

// Both arguments are vectors of variable size, starting at 1; the caller chooses the kind of the
// result.
WidgetFactory *twoArgumentFunction(Element *e, QWidget *parent, const QStringList &names,
                                   FunctionWidget::VarType result) {
  return new Function2ArgWidgetFactory(e, names, {1, 1}, {FunctionWidget::variableVector, FunctionWidget::variableVector},
                                       1, result, parent);
}

}

LinearTransferSystemPropertyDialog::LinearTransferSystemPropertyDialog(Element *s) : SignalPropertyDialog(s) {
  addTab("Initial conditions", 1);
  // Qualified because the member of the same name hides the free function here.
  initialState = addRow("Initial conditions", ::JorvakGUI::initialState());
  inputSignal = addRow("General", signal(this, s));
  systemMatrix = addRow("General", matrix<SqrMatSizeVarWidgetFactory>("System matrix", "systemMatrix", false));
  inputMatrix = addRow("General", matrix<MatColsVarWidgetFactory>("Input matrix", "inputMatrix", false));
  outputMatrix = addRow("General", matrix<MatRowsVarWidgetFactory>("Output matrix", "outputMatrix", true));
  feedthroughMatrix = addRow("General", matrix<MatWidgetFactory>("Feedthrough matrix", "feedthroughMatrix", true));
  for (ExtWidget *row : {initialState, systemMatrix, inputMatrix, outputMatrix, feedthroughMatrix})
    connect(row, &Widget::widgetChanged, this, &LinearTransferSystemPropertyDialog::updateWidget);
}

void LinearTransferSystemPropertyDialog::updateWidget() {
  // The resizes below would otherwise report changes and run this method again. The sizes are all
  // read before the first resize. With A 3 by 3, B 1 by 2 and C 1 by 1, n is 3, m is 2 and p is 1:
  // x0 becomes 3 by 1, B 3 by 2, C 1 by 3 and D 1 by 2. With C switched off p is 3 and D becomes 3
  // by 2.
  const QSignalBlocker blockA(systemMatrix), blockB(inputMatrix), blockC(outputMatrix), blockD(feedthroughMatrix);
  const int n = value(systemMatrix)->rows();
  const int m = value(inputMatrix)->cols();
  // Without C the output is the state.
  const int p = on(outputMatrix) ? value(outputMatrix)->rows() : n;
  // Each only when its size changes: a resize rebuilds the cells.
  auto resize = [](ExtWidget *row, int rows, int cols) {
    // A row that is off keeps its old size until an update finds it on.
    if (!on(row))
      return;
    PhysicalVariableWidget *v = value(row);
    if (v->rows() != rows || v->cols() != cols)
      row->resize_(rows, cols);
  };
  if (on(initialState)) {
    QSignalBlocker state(initialState);
    resize(initialState, n, 1);
  }
  resize(inputMatrix, n, m);
  resize(outputMatrix, p, n);
  resize(feedthroughMatrix, p, m);
}

NonlinearTransferSystemPropertyDialog::NonlinearTransferSystemPropertyDialog(Element *s) : SignalPropertyDialog(s) {
  addTab("Initial conditions", 1);
  initialState = addRow("Initial conditions", ::JorvakGUI::initialState());
  inputSignal = addRow("General", signal(this, s));
  // The result is a fixed vector because x' must be as long as x; updateWidget sets its length.
  systemFunction = addRow("General", functionRow("System function",
                                                 twoArgumentFunction(s, this, {"x", "u"}, FunctionWidget::fixedVector),
                                                 JORVAKCONTROL % "systemFunction", false));
  outputFunction = addRow("General", functionRow("Output function",
                                                 twoArgumentFunction(s, this, {"x", "u"}, FunctionWidget::variableVector),
                                                 JORVAKCONTROL % "outputFunction", true));
  for (ExtWidget *row : {initialState, systemFunction, outputFunction})
    connect(row, &Widget::widgetChanged, this, &NonlinearTransferSystemPropertyDialog::updateWidget);
}

void NonlinearTransferSystemPropertyDialog::updateWidget() {
  const QSignalBlocker blockF(systemFunction), blockG(outputFunction);
  // There may be no function widget in the row; both argument sizes then count as 1.
  auto *f = systemFunction->getFirstWidget<FunctionWidget, true>();
  const int a = f ? f->getArg1Size() : 1;
  const int b = f ? f->getArg2Size() : 1;
  if (on(initialState) && value(initialState)->rows() != a) {
    QSignalBlocker state(initialState);
    initialState->resize_(a, 1);
  }
  if (f)
    f->resize_(a, 1);
  if (on(outputFunction))
    if (auto *g = outputFunction->getFirstWidget<FunctionWidget, true>()) {
      // Only g's arguments follow f, its result length stays the user's. If f takes an x of size 4
      // and a u of size 2, so does g, while x0 and f's result become 4 by 1.
      g->setArg1Size(a);
      g->setArg2Size(b);
    }
}

SignalOperationPropertyDialog::SignalOperationPropertyDialog(Element *s) : SignalPropertyDialog(s) {
  inputSignals = addRow("General", Rows::widget("Input signals",
                                                new ElementsOfReferenceWidget<Signal>(JORVAKCONTROL % "inputSignal", s,
                                                                                      1, 100, this, false, true),
                                                Plexary::FQN(), false));
  multiplex = addRow("General", Rows::boolean("Multiplex input signals", JORVAKCONTROL % "multiplexInputSignals", "1",
                                              true, true));
  oneArgument = new Function1ArgWidgetFactory(s, "u", 1, FunctionWidget::variableVector, 1,
                                              FunctionWidget::variableVector, this, 17);
  twoArguments = twoArgumentFunction(s, this, {"u1", "u2"}, FunctionWidget::variableVector);
  // The row starts with the one-argument factory and useFactory may switch between the two at any
  // time, so both must live as long as the row.
  function = addRow("General", owning(functionRow("Function", oneArgument, JORVAKCONTROL % "function", false),
                                      twoArguments));
  connect(inputSignals, &Widget::widgetChanged, this, &SignalOperationPropertyDialog::numberOfInputSignalsChanged);
  connect(multiplex, &Widget::widgetChanged, this, &SignalOperationPropertyDialog::multiplexInputSignalsChanged);
}

// Not the opposite of notMultiplexed: an active row holding something other than the two literals,
// such as a parameter name, makes both false. An inactive row counts as not multiplexed.
bool SignalOperationPropertyDialog::multiplexed() const {
  return multiplex->isActive() && value(multiplex)->getValue() == trueLiteral();
}

bool SignalOperationPropertyDialog::notMultiplexed() const {
  return !multiplex->isActive() || value(multiplex)->getValue() == falseLiteral();
}

// Setting the factory only when it differs leaves the entered function alone while the number of
// arguments stays the same.
void SignalOperationPropertyDialog::useFactory(WidgetFactory *f) {
  auto *choice = function->getFirstWidget<ChoiceWidget>();
  if (choice->getWidgetFactory() != f)
    choice->setWidgetFactory(f);
}

void SignalOperationPropertyDialog::multiplexInputSignalsChanged() {
  if (reading)
    return;
  auto *list = inputSignals->getFirstWidget<BasicElementsOfReferenceWidget>();
  if (multiplexed()) {
    list->setRange(1, 100);
    useFactory(oneArgument);
    return;
  }
  // The range is narrowed before the size is read, so a list cut from five inputs to two already
  // counts as two. With a single input the factory is not touched here.
  list->setRange(1, 2);
  if (list->getSize() == 2)
    useFactory(twoArguments);
}

void SignalOperationPropertyDialog::numberOfInputSignalsChanged() {
  if (reading)
    return;
  if (!notMultiplexed())
    return;
  // Exactly two inputs give f(u1, u2); one input, or more than two kept from a file, give f(u).
  useFactory(inputSignals->getFirstWidget<BasicElementsOfReferenceWidget>()->getSize() == 2 ? twoArguments
                                                                                           : oneArgument);
}

xercesc::DOMElement *SignalOperationPropertyDialog::initializeUsingXML(xercesc::DOMElement *element) {
  // The rules wait until the inputs and the flag are read: run early they would cut the list.
  reading = true;
  ElementPropertyDialog::initializeUsingXML(element);
  reading = false;
  auto *list = inputSignals->getFirstWidget<BasicElementsOfReferenceWidget>();
  const int read = list->getSize();
  // The factory is chosen by the count first. Three inputs without multiplexing then skip the
  // multiplex rule, whose range of 1 to 2 would drop the third, and get the range 1 to 3 instead.
  numberOfInputSignalsChanged();
  if (multiplexed() || read <= 2)
    multiplexInputSignalsChanged();
  else {
    // Not multiplexed, yet more than two inputs: the list keeps them all rather than lose
    // them on the next write.
    list->setRange(1, read);
    const QString text = "Signal operation '" + getItem()->getName() + "': " + QString::number(read) +
                         " input signals without multiplexing, all kept";
    if (mw && mw->getStatusBar())
      mw->getStatusBar()->showMessage(text);
  }
  // Again, now by the factory that fits the inputs.
  function->initializeUsingXML(own());
  return element;
}

void SignalOperationPropertyDialog::updateWidget() { function->updateWidget(); }

namespace {
const bool installed = installDialogs({
  JORVAKGUI_DIALOG_MAKER(LinearTransferSystemPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(NonlinearTransferSystemPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(SignalOperationPropertyDialog),
});
}

}
