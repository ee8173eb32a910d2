/*
 * Gives function widgets their shared reading and writing: rows added through addProperty are read
 * and written in the order they were added, inside the function's own element. Helpers at the end
 * build such rows from a label, an XML name and a factory, which has to outlive the row's choice.
 */
#include "editor/widgets/functions/function_widget.h"
#include "editor/core/main_window_interface.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/values/value_factories.h"
#include <iostream>
#include <QVBoxLayout>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

Function::Function() {
  // An anchor of paths only: the window's registry knows no such element.
  if (mw && !ID.empty())
    mw->getElementRegistry().erase(ID, this);
  // Cleared even without a window, so the anchor ends up with no ID in either case.
  ID.clear();
}

Function::~Function() = default;

FunctionWidget::FunctionWidget(Element *parent) : functionElement(new Function) { functionElement->setParent(parent); }

FunctionWidget::~FunctionWidget() { delete functionElement; }

DOMElement *FunctionWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  // The tag comes from the virtual getXMLType, so derived classes write their own name. The parent
  // must be a node inside a document, because a document node has no owner document.
  DOMElement *e = Plexary::wrapDocument(parent->getOwnerDocument())->createElement(getXMLType());
  parent->insertBefore(e, ref);
  return e;
}

// Creates the layout on first use; later calls return the same one, as a Qt widget accepts a
// single layout.
QVBoxLayout *FunctionWidget::propertyLayout() {
  if (!propertyBox) {
    propertyBox = new QVBoxLayout;
    propertyBox->setContentsMargins(0, 0, 0, 0);
    setLayout(propertyBox);
  }
  return propertyBox;
}

ExtWidget *FunctionWidget::addProperty(ExtWidget *property) {
  propertyLayout()->addWidget(property);
  properties.push_back(property);
  return property;
}

DOMElement *FunctionWidget::readProperties(DOMElement *element) {
  for (Widget *p : properties)
    p->initializeUsingXML(element);
  return element;
}

DOMElement *FunctionWidget::writeProperties(DOMNode *parent) {
  // The qualified call bypasses virtual dispatch, so an override of writeXMLFile may call
  // writeProperties without recursing.
  DOMElement *e = FunctionWidget::writeXMLFile(parent, nullptr);
  for (Widget *p : properties)
    p->writeXMLFile(e, nullptr);
  return e;
}

namespace {
// One factory for every scalar property of a value: the choices only use it.
ScalarWidgetFactory *scalarFactory(const QString &value) {
  static std::map<QString, std::unique_ptr<ScalarWidgetFactory>> factories;
  // The first request for a value inserts an empty pointer, filled below; later requests get the
  // same factory, which stays until the program ends.
  auto &f = factories[value];
  if (!f)
    f = std::make_unique<ScalarWidgetFactory>(value, UnitLists(2), UnitIndices(2, 0), "0");
  return f.get();
}
}

void reportSlotFailure(const std::exception &e) { std::cerr << "Error: " << e.what() << std::endl; }

ExtWidget *valueProperty(const QString &label, const std::string &xml, WidgetFactory *factory, bool optional,
                         const Namespace &ns) {
  return new ExtWidget(label, new ChoiceWidget(factory, QBoxLayout::RightToLeft, 5), optional, false, ns % xml);
}

ExtWidget *functionProperty(const QString &label, const std::string &xml, WidgetFactory *factory) {
  return new ExtWidget(label, new ChoiceWidget(factory, QBoxLayout::TopToBottom, 0), false, false, JORVAK % xml);
}

ExtWidget *scalarProperty(const QString &label, const std::string &xml, const QString &value, bool optional) {
  return new ExtWidget(label, new ChoiceWidget(scalarFactory(value), QBoxLayout::RightToLeft, 5), optional, false,
                       JORVAK % xml);
}

}
