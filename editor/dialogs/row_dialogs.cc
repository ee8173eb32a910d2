#include "editor/dialogs/row_dialogs.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/reference_widgets.h"
#include "editor/widgets/values/value_factories.h"
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace JorvakGUI {

namespace {

// A mandatory row without XML name and comment: its label above its widget.
ExtWidget *row(const QString &label, Widget *widget) { return new ExtWidget(label, widget); }

Widget *scalarChoice() {
  return ownedChoice(new ScalarWidgetFactory("0", UnitLists(2), UnitIndices(2, 0), "0"));
}

// The rows, a stretch, and OK, Cancel and Reset (which calls `reset`).
template<class Dialog>
void layOut(Dialog *dialog, const std::vector<QWidget *> &rows, void (Dialog::*reset)()) {
  auto *layout = new QVBoxLayout;
  dialog->setLayout(layout);
  for (QWidget *r : rows)
    layout->addWidget(r);
  layout->addStretch(1);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  QObject::connect(buttons->button(QDialogButtonBox::Reset), &QPushButton::clicked, dialog, reset);
}

PhysicalVariableWidget *valueOf(const ExtWidget *row) { return row->getFirstWidget<PhysicalVariableWidget>(); }

QString at(const std::vector<QString> &texts, std::size_t i) { return i < texts.size() ? texts[i] : QString(); }

// A signal reference: the editor has no signal kind of its own yet, so the browser takes any
// element and the path is resolved to whatever element it names.
class SignalReferenceWidget : public BasicElementOfReferenceWidget {
  public:
    SignalReferenceWidget(Element *element, QWidget *parent)
      : BasicElementOfReferenceWidget(element, nullptr, browserOf<Element>(parent, "Signal")) {}
    Element *findElement(const QString &path) override { return getByPath<Element>(element, path); }
};

}

StateDialog::StateDialog(QWidget *parent) : KeepsGeometry<RowDialog>("statedialog/geometry", parent) {
  setWindowTitle("State dialog");
  name = row("Name", ownedChoice(new StringWidgetFactory("", "\"name\"")));
  value = row("Value", scalarChoice());
  layOut<StateDialog>(this, {name, value}, &StateDialog::reset);
}

void StateDialog::setName(const QString &n) { valueOf(name)->setValue(n); }
void StateDialog::setValue(const QString &v) { valueOf(value)->setValue(v); }
QString StateDialog::getName() const { return valueOf(name)->getValue(); }
QString StateDialog::getValue() const { return valueOf(value)->getValue(); }

void StateDialog::reset() {
  setName("");
  setValue("");
}

void StateDialog::setRow(const std::vector<QString> &texts) {
  setName(at(texts, 0));
  setValue(at(texts, 1));
}

TransitionDialog::TransitionDialog(Element *element, QWidget *parent)
  : KeepsGeometry<RowDialog>("transitiondialog/geometry", parent) {
  setWindowTitle("Transition dialog");
  source = new TextChoiceWidget({}, 0, true);
  destination = new TextChoiceWidget({}, 0, true);
  signalWidget = new SignalReferenceWidget(element, this);
  threshold = row("Threshold", scalarChoice());
  layOut<TransitionDialog>(
    this, {row("Source", source), row("Destination", destination), row("Signal", signalWidget), threshold},
    &TransitionDialog::reset);
}

void TransitionDialog::setStringList(const std::vector<QString> &names) {
  source->setStringList(names);
  destination->setStringList(names);
}

void TransitionDialog::setSource(const QString &s) { source->setText(s); }
void TransitionDialog::setDestination(const QString &d) { destination->setText(d); }
void TransitionDialog::setSignal(const QString &s) { signalWidget->getLineEdit()->setText(s); }
void TransitionDialog::setThreshold(const QString &t) { valueOf(threshold)->setValue(t); }
QString TransitionDialog::getSource() const { return source->getText(); }
QString TransitionDialog::getDestination() const { return destination->getText(); }

QString TransitionDialog::getSignal() const {
  const QLineEdit *edit = signalWidget->getLineEdit();
  return edit->text().isEmpty() ? edit->placeholderText() : edit->text();
}

QString TransitionDialog::getThreshold() const { return valueOf(threshold)->getValue(); }

void TransitionDialog::reset() {
  source->setCurrentIndex(0);
  destination->setCurrentIndex(0);
  setSignal("");
  setThreshold("0");
}

void TransitionDialog::setRow(const std::vector<QString> &texts) {
  setSource(at(texts, 0));
  setDestination(at(texts, 1));
  setSignal(at(texts, 2));
  setThreshold(at(texts, 3));
}

namespace {
const char *const generalTypes[] = {"plotFeature", "plotFeatureForChildren", "plotFeatureRecursive"};
constexpr int positionEntry = 21;
}

PlotFeatureDialog::PlotFeatureDialog(const Plexary::FQN &type_, QWidget *parent)
  : KeepsGeometry<RowDialog>("plotfeaturedialog/geometry", parent), type(type_) {
  setWindowTitle("Plot feature dialog");
  for (const char *f : {"acceleration", "angle", "angularAcceleration", "angularVelocity", "debug", "deflection",
                        "derivativeOfGeneralizedPosition", "energy", "force", "generalizedAcceleration",
                        "generalizedForce", "generalizedPosition", "generalizedRelativePosition",
                        "generalizedRelativeVelocity", "generalizedVelocity", "moment"})
    features.push_back(JORVAK % f);
  for (const char *f : {"nodalDisplacement", "nodalStress", "nodalEquivalentStress"})
    features.push_back(JORVAKFLEX % f);
  for (const char *f : {"glimra", "plotRecursive", "position"})
    features.push_back(JORVAK % f);
  features.push_back(JORVAKCONTROL % "signal");
  features.push_back(JORVAK % "velocity");

  std::vector<QString> types;
  if (type.second.empty())
    types.assign(std::begin(generalTypes), std::end(generalTypes));
  else
    types.push_back(QString::fromStdString(type.second));
  typeChoice = new TextChoiceWidget(types, type.second.empty() ? 2 : 0, true);
  std::vector<QString> values;
  for (const Plexary::FQN &f : features)
    values.push_back(QString::fromStdString(f.second));
  valueChoice = new TextChoiceWidget(values, positionEntry, true);
  status = row("Status", ownedChoice(new BoolWidgetFactory("1")));
  namespaceChoice = new TextChoiceWidget({QString::fromStdString(JORVAK.getNamespaceURI()),
                                          QString::fromStdString(JORVAKCONTROL.getNamespaceURI()),
                                          QString::fromStdString(JORVAKFLEX.getNamespaceURI())},
                                         0, true);
  ExtWidget *valueRow = row("Value", valueChoice);
  layOut<PlotFeatureDialog>(this, {row("Type", typeChoice), valueRow, status, row("Namespace", namespaceChoice)},
                            &PlotFeatureDialog::reset);
  connect(valueRow, &Widget::widgetChanged, this, &PlotFeatureDialog::updateNamespace);
}

void PlotFeatureDialog::setType(const QString &t) { typeChoice->setText(t); }
void PlotFeatureDialog::setValue(const QString &v) { valueChoice->setText(v); }
void PlotFeatureDialog::setStatus(const QString &s) { valueOf(status)->setValue(s); }
void PlotFeatureDialog::setNamespace(const QString &ns) { namespaceChoice->setText(ns); }
QString PlotFeatureDialog::getType() const { return typeChoice->getText(); }
QString PlotFeatureDialog::getValue() const { return valueChoice->getText(); }
QString PlotFeatureDialog::getStatus() const { return valueOf(status)->getValue(); }
QString PlotFeatureDialog::getNamespace() const { return namespaceChoice->getText(); }

void PlotFeatureDialog::updateNamespace() {
  const int i = valueChoice->getCurrentIndex();
  if (i >= 0 && i < static_cast<int>(features.size()))
    namespaceChoice->setText(QString::fromStdString(features[i].first));
}

void PlotFeatureDialog::reset() {
  typeChoice->setCurrentIndex(type.second.empty() ? 2 : 0);
  valueChoice->setCurrentIndex(positionEntry);
  setStatus("1");
  namespaceChoice->setCurrentIndex(0);
}

void PlotFeatureDialog::setRow(const std::vector<QString> &texts) {
  setType(at(texts, 0));
  setValue(at(texts, 1));
  setStatus(at(texts, 2));
  setNamespace(at(texts, 3));
}

RowDialog *createRowDialog(RowDialogKind kind, const Plexary::FQN &type, Element *owner, QWidget *parent) {
  switch (kind) {
    case RowDialogKind::plotFeature:
      return new PlotFeatureDialog(type, parent);
    case RowDialogKind::state:
      return new StateDialog(parent);
    case RowDialogKind::transition:
      return new TransitionDialog(owner, parent);
  }
  return nullptr;
}

namespace {
// The tables reach these dialogs through their maker, installed when the library loads.
const bool installed = (setRowDialogMaker(&createRowDialog), true);
}

}
