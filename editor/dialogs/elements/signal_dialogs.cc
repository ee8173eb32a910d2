/*
 * Builds the property dialogs of the signals that combine, split, exchange or switch other
 * signals. Two helpers make the mandatory signal reference and the optional threshold, and the
 * constructors add these to "General" in the order in which they are to appear. The table at the
 * end passes the dialog makers to installDialogs during static initialisation.
 */
#include "editor/dialogs/elements/signal_dialogs.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/elements/signals.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/reference_widgets.h"

namespace JorvakGUI {

namespace {

// Fixes the kind, the vocabulary and the mandatory flag, so the callers differ only in label and
// element name. The reference widget is bound to this signal and dialog, hence a new one for each
// row.
ExtWidget *signal(QWidget *d, Element *s, const QString &label, const char *xml) {
  return Rows::widget(label, new ElementOfReferenceWidget<Signal>(s, nullptr, d), JORVAKCONTROL % xml, false);
}

// The switch and the duration dialog each get their own row, but both rows use the factory kept
// under "scalar:0::0".
ExtWidget *threshold() {
  return Rows::scalar("Threshold", JORVAKCONTROL % "threshold", "0", QStringList(), 0, true);
}

}

MultiplexerPropertyDialog::MultiplexerPropertyDialog(Element *s) : SignalPropertyDialog(s) {
  // The element name "inputSignal" goes to the list widget itself, and the row is given an empty
  // name. In the single-signal dialogs it is the row that carries the name.
  addRow("General", Rows::widget("Input signals",
                                 new ElementsOfReferenceWidget<Signal>(JORVAKCONTROL % "inputSignal", s, 1, 100, this,
                                                                       false, true),
                                 Plexary::FQN(), false));
}

DemultiplexerPropertyDialog::DemultiplexerPropertyDialog(Element *s) : SignalPropertyDialog(s) {
  addRow("General", signal(this, s, "Input signal", "inputSignal"));
  // The arguments are all constants and none refers to this signal, so one factory can serve every
  // demultiplexer dialog. UnitLists(3) holds three empty lists, which leaves the indices without a
  // unit.
  WidgetFactory *indices = Rows::shared("indices", [] { return new VecSizeVarWidgetFactory(1, 1, 100, 1, UnitLists(3),
                                                                                           UnitIndices(3, 0), false,
                                                                                           false, true, "1"); });
  addRow("General", Rows::choice("Indices", indices, JORVAKCONTROL % "indices", false));
}

ExternSignalSourcePropertyDialog::ExternSignalSourcePropertyDialog(Element *s) : SignalPropertyDialog(s) {
  // A plain spin box and not a choice, so the size has one form only and needs no factory.
  addRow("General", Rows::widget("Source size", new SpinBoxWidget(1, 1, 1000), JORVAKCONTROL % "sourceSize", false));
}

ExternSignalSinkPropertyDialog::ExternSignalSinkPropertyDialog(Element *s) : SignalPropertyDialog(s) {
  addRow("General", signal(this, s, "Input signal", "inputSignal"));
}

// Adds three mandatory references that differ only in element name, so exchanging two of those
// names would swap the inputs without any complaint from the compiler.
SwitchPropertyDialog::SwitchPropertyDialog(Element *s) : SignalPropertyDialog(s) {
  addRow("General", signal(this, s, "First data input signal", "firstDataInputSignal"));
  addRow("General", signal(this, s, "Second data input signal", "secondDataInputSignal"));
  addRow("General", signal(this, s, "Control input signal", "controlInputSignal"));
  addRow("General", threshold());
  // Starts unchecked with "0" and is optional, like the threshold above it.
  addRow("General", Rows::boolean("Root finding", JORVAKCONTROL % "rootFinding", "0", true));
}

// Reuses both helpers, so a change to the threshold's start value affects the switch as well.
DurationPropertyDialog::DurationPropertyDialog(Element *s) : SignalPropertyDialog(s) {
  addRow("General", signal(this, s, "Input signal", "inputSignal"));
  addRow("General", threshold());
}

namespace {
// Runs before the dialogs are needed, through static initialisation. A new signal dialog must be
// added to this list to be handed over.
const bool installed = installDialogs({
  JORVAKGUI_DIALOG_MAKER(MultiplexerPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(DemultiplexerPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(ExternSignalSourcePropertyDialog),
  JORVAKGUI_DIALOG_MAKER(ExternSignalSinkPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(SwitchPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(DurationPropertyDialog),
});
}

}
