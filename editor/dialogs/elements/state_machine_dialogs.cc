/*
 * Builds the property dialogs of the state machine and of its sensor, and hands their makers to
 * installDialogs while static objects are initialized. In both dialogs updateWidget collects state
 * names and offers them to the rows that choose among them. It runs when the row that supplies the
 * names reports a change, and once more after the XML is read.
 */
#include "editor/dialogs/elements/state_machine_dialogs.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/elements/signals.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/reference_widgets.h"
#include "editor/widgets/table_widgets.h"
#include "editor/widgets/xml_text.h"
#include "xmlhelper/dom.h"
#include <QLineEdit>

namespace JorvakGUI {

namespace {

// The quotes become part of the text, so open is offered as "open". The order is kept, and no
// names give an empty list.
std::vector<QString> quoted(const std::vector<QString> &names) {
  std::vector<QString> q;
  q.reserve(names.size());
  for (const QString &n : names)
    q.push_back('"' + n + '"');
  return q;
}

ExtWidget *list(const QString &label, Widget *w) {
  auto *row = new ExtWidget(label, w, false, false, Plexary::FQN(), true);
  row->setObjectName(label);
  return row;
}

}

StateMachinePropertyDialog::StateMachinePropertyDialog(Element *m) : SignalPropertyDialog(m) {
  addTab("Initial conditions", 1);
  states = addRow("General", list("States", new StateWidget));
  transitions = addRow("General", list("Transitions", new TransitionWidget(m)));
  initialState = addRow("Initial conditions", Rows::widget("Initial state", new TextChoiceWidget({}, 0, true),
                                                           JORVAKCONTROL % "initialState", true));
  connect(states, &Widget::widgetChanged, this, [this] { updateWidget(); });
}

xercesc::DOMElement *StateMachinePropertyDialog::initializeUsingXML(xercesc::DOMElement *parent) {
  SignalPropertyDialog::initializeUsingXML(parent);
  updateWidget();
  return parent;
}

void StateMachinePropertyDialog::updateWidget() {
  const std::vector<QString> names = states->getFirstWidget<StateWidget>()->getNames();
  auto *initial = initialState->getFirstWidget<TextChoiceWidget>();
  // Taken before the list is replaced and put back afterwards, so an initial state "b" survives
  // when a state c is added. A text that no longer matches a name is put back too; the first name
  // is chosen only when nothing was shown.
  const QString shown = initial->getText();
  initial->setStringList(quoted(names));
  if (!shown.isEmpty())
    initial->setText(shown);
  else if (!names.empty())
    initial->setCurrentIndex(0);
  transitions->getFirstWidget<TransitionWidget>()->setStringList(names);
}

StateMachineSensorPropertyDialog::StateMachineSensorPropertyDialog(Element *s) : SensorPropertyDialog(s) {
  machine = addRow("General", Rows::widget("State machine", new ElementOfReferenceWidget<StateMachine>(s, nullptr, this),
                                           JORVAKCONTROL % "stateMachine", false));
  state = addRow("General",
                 Rows::widget("State", new TextChoiceWidget({}, 0, true), JORVAKCONTROL % "state", true));
  addRow("General", Rows::widget("selection",
                                 new TextChoiceWidget({"\"activity\"", "\"durationOfActivity\"", "\"value\""}, 1, true),
                                 JORVAKCONTROL % "selection", true));
  connect(machine, &Widget::widgetChanged, this, [this] { updateWidget(); });
}

xercesc::DOMElement *StateMachineSensorPropertyDialog::initializeUsingXML(xercesc::DOMElement *parent) {
  SensorPropertyDialog::initializeUsingXML(parent);
  // This selects the first state, over whatever the base class has just read, so the state row has
  // to read its XML once more afterwards.
  updateWidget();
  // The names are offered before the state read is shown.
  state->initializeUsingXML(own());
  return parent;
}

void StateMachineSensorPropertyDialog::updateWidget() {
  // An empty path field counts as the path in its placeholder.
  QLineEdit *path = machine->getFirstWidget<BasicElementOfReferenceWidget>()->getLineEdit();
  auto *m = getByPath<StateMachine>(element, path->text().isEmpty() ? path->placeholderText() : path->text());
  if (!m || !m->getXMLElement())
    return;
  std::vector<QString> names;
  // Children before the first state are skipped, then the unbroken run of states is taken: name,
  // state A, state B, transition gives A and B. Without a state, e ends as null and the list is
  // empty.
  xercesc::DOMElement *e = m->getXMLElement()->getFirstElementChild();
  while (e && Plexary::wrapElement(e)->getTagName() != JORVAKCONTROL % "state")
    e = e->getNextElementSibling();
  for (; e && Plexary::wrapElement(e)->getTagName() == JORVAKCONTROL % "state"; e = e->getNextElementSibling())
    names.push_back(attribute(e, "name"));
  auto *choice = state->getFirstWidget<TextChoiceWidget>();
  choice->setStringList(quoted(names));
  choice->setCurrentIndex(0);
}

namespace {
const bool installed = installDialogs({
  JORVAKGUI_DIALOG_MAKER(StateMachinePropertyDialog),
  JORVAKGUI_DIALOG_MAKER(StateMachineSensorPropertyDialog),
});
}

}
