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
EvalDialogOpener evalDialogOpener = nullptr;

void reportEvaluationError(QWidget *parent, const QString &message) {
  MainWindowInterface::exitOK = false;
  std::cerr << "Error: Expression evaluation " << message.toStdString() << std::endl;
  QMessageBox::warning(parent, "Expression evaluation", message, QMessageBox::Ok);
}
}

void setEvalDialogOpener(EvalDialogOpener opener) { evalDialogOpener = opener; }

PhysicalVariableWidget::PhysicalVariableWidget(VariableWidget *widget_, const QStringList &units, int defaultUnit,
                                               bool eval)
  : widget(widget_) {
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  layout->addWidget(widget);
  unit = new CustomComboBox;
  unit->setFocusPolicy(Qt::StrongFocus);
  unit->addItems(units);
  // A default past a short list selects nothing rather than reading beyond it.
  unit->setCurrentIndex(defaultUnit >= 0 && defaultUnit < units.size() ? defaultUnit : -1);
  layout->addWidget(unit);
  unit->setVisible(!units.isEmpty());
  if (eval) {
    evalButton = new QPushButton("Eval");
    layout->addWidget(evalButton);
    connect(evalButton, &QPushButton::clicked, this, &PhysicalVariableWidget::openEvalDialog);
  }
  connect(widget, &Widget::widgetChanged, this, &Widget::widgetChanged);
}

QString PhysicalVariableWidget::getUnit() const { return unit->currentText(); }

DOMElement *PhysicalVariableWidget::initializeUsingXML(DOMElement *element) {
  if (!widget->initializeUsingXML(element))
    return nullptr;
  auto e = Plexary::wrapElement(element);
  readWithoutUnit = !e->hasAttribute("unit");
  if (!readWithoutUnit) {
    selectUnit(unit, attribute(element, "unit"));
    unit->setVisible(true);
  }
  unitAtRead = unit->currentIndex();
  hasConvertUnit = e->hasAttribute("convertUnit");
  convertUnit = hasConvertUnit ? attribute(element, "convertUnit") : QString();
  return element;
}

DOMElement *PhysicalVariableWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  if (parent->getNodeType() == DOMNode::ELEMENT_NODE) {
    auto *e = static_cast<DOMElement *>(parent);
    const bool unitKept = readWithoutUnit && unit->currentIndex() == unitAtRead;
    if (!unit->currentText().isEmpty() && !unitKept)
      setXMLAttribute(e, "unit", unit->currentText());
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
  } catch (...) {
    reportEvaluationError(this, "Unknown error");
    return;
  }
  if (evalDialogOpener)
    evalDialogOpener(A, widget->getVarType(), this);
}

}
