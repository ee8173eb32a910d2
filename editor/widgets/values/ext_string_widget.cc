/*
 * Sets a choice of string editors beside a button that opens an element browser, and passes XML
 * reading and writing on to the choice. The browser's selection is derived from the value text on
 * opening and turned back into text on acceptance.
 */
#include "editor/widgets/values/ext_string_widget.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/element_browser.h"
#include "editor/widgets/reference_path.h"
#include "editor/widgets/values/value_factories.h"
#include <QHBoxLayout>
#include <QPushButton>

namespace JorvakGUI {

namespace {
// One factory serves all these widgets and lives until the program ends, so the pointer held by a
// choice stays valid.
WidgetFactory *stringFactory() {
  static StringWidgetFactory f("", "\"\"");
  return &f;
}
// The cast is unchecked and relies on the factory making variable widgets.
VariableWidget *current(ChoiceWidget *choice) { return static_cast<VariableWidget *>(choice->getWidgetVirtual()); }
}

ExtStringWidget::ExtStringWidget(Element *element_) : element(element_) {
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  value = new ChoiceWidget(stringFactory(), QBoxLayout::RightToLeft, 5);
  layout->addWidget(value);
  // The browser and button pointers stay null from here.
  if (!element)
    return;
  browse = new QPushButton(tr("Browse"));
  layout->addWidget(browse);
  browser = new ElementBrowser<Element>(nullptr, "Element", this);
  connect(browser, &QDialog::accepted, this, &ExtStringWidget::setElement);
  connect(browse, &QPushButton::clicked, this, &ExtStringWidget::showBrowser);
}

ExtStringWidget::~ExtStringWidget() = default;

xercesc::DOMElement *ExtStringWidget::initializeUsingXML(xercesc::DOMElement *e) { return value->initializeUsingXML(e); }

xercesc::DOMElement *ExtStringWidget::writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref) {
  return value->writeXMLFile(parent, ref);
}

Widget *ExtStringWidget::getWidgetVirtual() const { return value; }

// An element without a parent is the top one and gives an empty value, as does no selection.
void ExtStringWidget::setElement() {
  Element *selected = browser->getSelection();
  current(value)->setValue(selected && selected->getParent() ? "\"" + selected->getXMLPath(element, true) + "\"" : "");
}

void ExtStringWidget::showBrowser() {
  const QString text = current(value)->getValue();
  // The six characters of "../a" with its quotes give ../a; a text under two characters selects
  // nothing.
  browser->setSelection(text.size() >= 2 ? getByPath<Element>(element, text.mid(1, text.size() - 2)) : nullptr);
  browser->show();
}

}
