/*
 * Sets a value widget beside a unit box and an optional Eval button, which are created only when
 * first needed. Until then units, unitIndex and unitShown hold the state; once complete() has run,
 * the combo box holds the selection, and currentUnitIndex and getUnit ask whichever applies.
 * Reading also remembers how the unit attributes stood, so that writing does not add a unit the
 * user never chose. The Eval button passes the evaluated matrix to an opener shared by the whole
 * process.
 */
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/core/main_window_interface.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/values/rotation_widgets.h"
#include "editor/widgets/xml_text.h"
#include <iostream>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>

using namespace xercesc;

namespace JorvakGUI {

QStringList angleUnits() { return {"rad", "degree"}; }
QStringList noUnitUnits() { return {"", "-", "%"}; }

namespace {
// Null until setEvalDialogOpener is called; openEvalDialog then evaluates and reports errors but
// opens nothing.
EvalDialogOpener evalDialogOpener = nullptr;

// Clears the process-wide exitOK flag and writes to standard error before exec, which blocks until
// the user closes the box.
void reportEvaluationError(QWidget *parent, const QString &message) {
  MainWindowInterface::exitOK = false;
  std::cerr << "Error: Expression evaluation " << message.toStdString() << std::endl;
  // The message may quote the expression: shown as the text it is, never as markup.
  QMessageBox box(QMessageBox::Warning, "Expression evaluation", message, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
}

void setEvalDialogOpener(EvalDialogOpener opener) { evalDialogOpener = opener; }

PhysicalVariableWidget::PhysicalVariableWidget(VariableWidget *widget_, const QStringList &units_, int defaultUnit,
                                               bool eval_)
  : widget(widget_), units(units_),
    // A default past a short list selects nothing rather than reading beyond it.
    unitIndex(defaultUnit >= 0 && defaultUnit < units_.size() ? defaultUnit : -1), unitShown(!units_.isEmpty()),
    eval(eval_) {
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  layout->addWidget(widget);
  // Passes the inner widget's changes on as this widget's own.
  connect(widget, &Widget::widgetChanged, this, &Widget::widgetChanged);
}

// Const because const getters and size hints trigger it; the first call builds the controls and
// later ones return at once.
void PhysicalVariableWidget::complete() const {
  if (unit)
    return;
  auto *self = const_cast<PhysicalVariableWidget *>(this);
  unit = new CustomComboBox;
  unit->addItems(units);
  // Needed even for -1, since filling an empty combo box selects its first entry.
  unit->setCurrentIndex(unitIndex);
  self->layout()->addWidget(unit);
  // Follows addWidget, because a widget shown without a parent would open as a window of its own.
  unit->setVisible(unitShown);
  if (eval) {
    evalButton = new QPushButton("Eval");
    self->layout()->addWidget(evalButton);
    connect(evalButton, &QPushButton::clicked, self, &PhysicalVariableWidget::openEvalDialog);
    // A child added to a visible parent stays hidden until shown explicitly; otherwise it appears
    // together with the parent.
    if (isVisible())
      evalButton->show();
  }
}

CustomComboBox *PhysicalVariableWidget::getUnitBox() const {
  complete();
  return unit;
}

QPushButton *PhysicalVariableWidget::getEvalButton() const {
  complete();
  return evalButton;
}

// A layout may ask for the size before the first show, so the controls must exist to be counted.
QSize PhysicalVariableWidget::sizeHint() const {
  complete();
  return VariableWidget::sizeHint();
}

QSize PhysicalVariableWidget::minimumSizeHint() const {
  complete();
  return VariableWidget::minimumSizeHint();
}

void PhysicalVariableWidget::showEvent(QShowEvent *event) {
  if (!unit) {
    complete();
    // Tells the surrounding layout that the size hint may have changed.
    updateGeometry();
  }
  VariableWidget::showEvent(event);
}

int PhysicalVariableWidget::currentUnitIndex() const { return unit ? unit->currentIndex() : unitIndex; }

QString PhysicalVariableWidget::getUnit() const {
  if (unit)
    return unit->currentText();
  return unitIndex >= 0 && unitIndex < units.size() ? units[unitIndex] : QString();
}

DOMElement *PhysicalVariableWidget::initializeUsingXML(DOMElement *element) {
  // The value is read first; if that fails, the unit state stays untouched.
  if (!widget->initializeUsingXML(element))
    return nullptr;
  auto e = Plexary::wrapElement(element);
  readWithoutUnit = !e->hasAttribute("unit");
  if (!readWithoutUnit) {
    const QString read = attribute(element, "unit");
    if (unit) {
      selectUnit(unit, read);
      unit->setVisible(true);
    } else {
      // As selectUnit does on the box: an unknown unit is added.
      unitIndex = static_cast<int>(units.indexOf(read));
      // With units "rad" and "degree", reading "grad" appends it and selects index 2.
      if (unitIndex < 0) {
        units.append(read);
        unitIndex = static_cast<int>(units.size()) - 1;
      }
      unitShown = true;
    }
  }
  // Taken after the unit is selected, as the mark against which writing detects a later choice.
  unitAtRead = currentUnitIndex();
  hasConvertUnit = e->hasAttribute("convertUnit");
  convertUnit = hasConvertUnit ? attribute(element, "convertUnit") : QString();
  return element;
}

DOMElement *PhysicalVariableWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  if (parent->getNodeType() == DOMNode::ELEMENT_NODE) {
    auto *e = static_cast<DOMElement *>(parent);
    const QString u = getUnit();
    // An element read without a unit while "rad" was selected is written without one again, unless
    // the user has moved to another entry such as "degree".
    const bool unitKept = readWithoutUnit && currentUnitIndex() == unitAtRead;
    if (!u.isEmpty() && !unitKept)
      setXMLAttribute(e, "unit", u);
    // Carried through as read, even when empty.
    if (hasConvertUnit)
      setXMLAttribute(e, "convertUnit", convertUnit);
  }
  widget->writeXMLFile(parent, nullptr);
  return nullptr;
}

void PhysicalVariableWidget::openEvalDialog() {
  QStringMatrix A;
  try {
    A = widget->getEvalMat();
  } catch (const Plexary::DOMEvalException &e) {
    reportEvaluationError(this, QString::fromStdString(e.getMessage()));
    return;
  } catch (const std::exception &e) {
    // The evaluators' own errors (the flat model's among them) say what is wrong.
    reportEvaluationError(this, QString::fromStdString(e.what()));
    return;
  } catch (...) {
    // No exception may leave a slot, as Qt does not support throwing through its event handling.
    reportEvaluationError(this, "Unknown error");
    return;
  }
  if (evalDialogOpener)
    evalDialogOpener(A, widget->getVarType(), this);
}

}
