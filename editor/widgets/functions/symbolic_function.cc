/*
 * Edits a function written as an expression of named arguments and carries it to and from the
 * definition element. The constructor builds one name box and one dimension box per argument, with
 * the expression below them. All per-argument vectors share one index, which also yields the
 * attribute names. Besides the shown values, the widget remembers which attributes were absent or
 * held no integer when read, so that writing an untouched function adds or changes none of them.
 */
#include "editor/widgets/functions/symbolic_function.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/values/value_factories.h"
#include "editor/widgets/xml_text.h"
#include <QGridLayout>
#include <QSignalBlocker>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// Makes a new factory on each call because its form depends on the result, so the caller must take
// it over; the constructor does so through keep. A scalar ignores retDim.
WidgetFactory *definitionFactory(int retDim, FunctionWidget::VarType retType) {
  const UnitLists units(3, noUnitUnits());
  switch (retType) {
  case FunctionWidget::scalar:
    return new ScalarWidgetFactory("0", UnitLists(2), UnitIndices(2, 0), "0");
  case FunctionWidget::fixedVector:
    return new VecWidgetFactory(retDim, units, UnitIndices(3, 0), false, false, false);
  default:
    return new VecSizeVarWidgetFactory(retDim, 1, 100, 1, units, UnitIndices(3, 0), false, false, false, "0");
  }
}
// Attributes count from 1: index 0 gives arg1, or arg1Dim with the suffix Dim.
std::string attributeName(std::size_t i, const char *suffix = "") { return "arg" + std::to_string(i + 1) + suffix; }
}

SymbolicFunctionWidget::SymbolicFunctionWidget(const QStringList &argName, const std::vector<int> &argDim,
                                               const std::vector<VarType> &argType, int retDim, VarType retType)
  : dimText(argName.size()), hasDimText(argName.size(), false), unreadName(argName.size()),
    unreadDim(argName.size(), false) {
  auto *layout = new QGridLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  const int n = argName.size();
  for (int i = 0; i < n; ++i) {
    // An argument without an entry in argType or argDim counts as a scalar, or as having dimension
    // 1.
    const VarType type = static_cast<std::size_t>(i) < argType.size() ? argType[i] : scalar;
    const int dim = static_cast<std::size_t>(i) < argDim.size() ? argDim[i] : 1;
    names.push_back(new TextWidget(argName[i]));
    layout->addWidget(new ExtWidget("Name of argument " + QString::number(i + 1), names.back()), i, 0);
    dims.push_back(type == scalar ? new SpinBoxWidget(0, 0, 100) : new SpinBoxWidget(dim, 1, 100));
    auto *dimension = new ExtWidget("Dimension of argument " + QString::number(i + 1), dims.back());
    // A dimension the user sets replaces the text kept from the model.
    connect(dims.back(), &SpinBoxWidget::valueChanged, this, [this, i] {
      // Both flags must fall here, or writeXMLFile would still write the old text or leave the
      // dimension out.
      hasDimText[i] = false;
      unreadDim[i] = false;
    });
    if (type == scalar) {
      // The box is in no layout, so this parent is what deletes it; dims[i] stays usable for every
      // argument type.
      dimension->setParent(this); // kept, not shown
      dimension->hide();
    } else {
      layout->addWidget(dimension, i, 1);
      // A fixed dimension is visible but closed to the user; setArgSize can still change it.
      dimension->setDisabled(type == fixedVector);
      connect(dims.back(), &SpinBoxWidget::valueChanged, this, &Widget::widgetChanged);
    }
  }
  definition = new ExtWidget("Function", new ChoiceWidget(keep(definitionFactory(retDim, retType)),
                                                          QBoxLayout::RightToLeft, 5));
  layout->addWidget(definition, n, 0, 1, 2);
  if (retType == variableVector)
    connect(definition, &Widget::widgetChanged, this, &Widget::widgetChanged);
}

int SymbolicFunctionWidget::argSize(int i) const {
  return i < numberOfArguments() ? dims[i]->getValue() : 0;
}

void SymbolicFunctionWidget::setArgSize(int i, int size) {
  if (i < numberOfArguments())
    dims[i]->setValue(size);
}

// Resizes the expression alone; the argument dimensions are independent of the size of the result.
void SymbolicFunctionWidget::resize_(int m, int n) { definition->resize_(m, n); }

DOMElement *SymbolicFunctionWidget::initializeUsingXML(DOMElement *element) {
  DOMElement *d = Plexary::wrapElement(element)->getFirstElementChildNamed(JORVAK % "definition");
  // Without a definition the widget keeps its present contents and flags.
  if (!d)
    return element;
  definition->initializeUsingXML(d);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string arg = attributeName(i), dim = attributeName(i, "Dim");
    if (d->hasAttribute(Plexary::X() % arg))
      names[i]->setText(attribute(d, arg.c_str()));
    // An attribute the definition lacks stays out until the user sets it.
    unreadName[i] = d->hasAttribute(Plexary::X() % arg) ? std::optional<QString>() : names[i]->getText();
    // Set before the value is looked at, since an absent dimension must leave the spin box alone.
    unreadDim[i] = !d->hasAttribute(Plexary::X() % dim);
    if (unreadDim[i])
      continue;
    const QString text = attribute(d, dim.c_str());
    if (std::optional<int> v = parseInt32(text)) {
      // Setting the value would otherwise run the constructor's handlers and announce a user
      // change during reading. As the handler that clears the flag is blocked too, hasDimText is
      // reset by hand below.
      QSignalBlocker block(dims[i]);
      dims[i]->setValue(*v);
      hasDimText[i] = false;
    } else {
      // For example, arg1Dim="n+1" is no integer: the box keeps its old number and "n+1" is
      // written back.
      dimText[i] = text;
      hasDimText[i] = true;
    }
  }
  return element;
}

DOMElement *SymbolicFunctionWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  DOMElement *e = FunctionWidget::writeXMLFile(parent, nullptr);
  DOMElement *d = Plexary::wrapDocument(e->getOwnerDocument())->createElement(JORVAK % "definition");
  e->appendChild(d);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // An empty optional differs from any text, so a name that was read, or never read at all, is
    // written. If the definition had no arg1 while the box showed "g", nothing is written until
    // the text differs from "g".
    if (unreadName[i] != names[i]->getText())
      setXMLAttribute(d, attributeName(i).c_str(), names[i]->getText());
    if (unreadDim[i])
      continue;
    // Kept text wins over the number in the box. A 0 marks a scalar, which gets no dimension
    // attribute.
    if (hasDimText[i])
      setXMLAttribute(d, attributeName(i, "Dim").c_str(), dimText[i]);
    else if (dims[i]->getValue() != 0)
      setXMLAttribute(d, attributeName(i, "Dim").c_str(), QString::number(dims[i]->getValue()));
  }
  definition->writeXMLFile(d, nullptr);
  return e;
}

}
