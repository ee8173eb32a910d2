/*
 * Wraps one choice of string editors; reading, writing and the change signal pass straight through
 * to it. When the string belongs to an element, a button shows an element dialog, and accepting it
 * replaces the choice's first value with the quoted path of the picked element. Without an element
 * there is no dialog, and its pointer and the button's stay null.
 */
#include "editor/widgets/ext_string_widget.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/element_browser.h"
#include "editor/widgets/values/value_factories.h"
#include <QHBoxLayout>
#include <QPushButton>

namespace JorvakGUI {

ExtStringWidget::ExtStringWidget(Element *element) {
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  choice = new ChoiceWidget(new StringWidgetFactory("", "\"\""), QBoxLayout::RightToLeft, 5);
  layout->addWidget(choice);
  connect(choice, &Widget::widgetChanged, this, &Widget::widgetChanged);
  if (element) {
    browser = new ElementBrowser<Element>(nullptr, "Element", this);
    browse = new QPushButton("Browse");
    layout->addWidget(browse);
    // The dialog is shown, not executed, so the click returns at once and the pick arrives later
    // through accepted.
    connect(browse, &QPushButton::clicked, browser, &QDialog::show);
    connect(browser, &QDialog::accepted, this, &ExtStringWidget::takeSelection);
  }
}

xercesc::DOMElement *ExtStringWidget::initializeUsingXML(xercesc::DOMElement *element) {
  return choice->initializeUsingXML(element);
}

xercesc::DOMElement *ExtStringWidget::writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref) {
  return choice->writeXMLFile(parent, ref);
}

Widget *ExtStringWidget::getWidgetVirtual() const { return choice; }

void ExtStringWidget::takeSelection() {
  Element *e = browser->getSelection();
  auto *value = choice->getFirstWidget<PhysicalVariableWidget>();
  value->setValue(e && e->getParent() ? "\"" + e->getXMLPath(nullptr, false) + "\"" : QString());
  emit widgetChanged();
}

}
