/*
 * Reads and writes what laws share: the law's element is created first, then the function row
 * writes inside it, and the element is returned so that derived laws can append to it.
 */
#include "editor/widgets/laws/law_kinds.h"
#include "editor/widgets/ext_widget.h"
#include <QVBoxLayout>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// A null `ref` appends at the end.
DOMElement *insertElement(const Plexary::FQN &name, DOMNode *parent, DOMNode *ref) {
  DOMElement *e = Plexary::wrapDocument(parent->getOwnerDocument())->createElement(name);
  parent->insertBefore(e, ref);
  return e;
}
}

LawWidget::LawWidget(Element *element) : lawElement(new Function) { lawElement->setParent(element); }

// Runs before Qt deletes the child rows, so their destructors must not use the anchor.
LawWidget::~LawWidget() { delete lawElement; }

DOMElement *LawWidget::initializeUsingXML(DOMElement *element) {
  if (function)
    function->initializeUsingXML(element);
  return element;
}

DOMElement *LawWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  // The virtual getXMLType names the element after the concrete law.
  DOMElement *e = insertElement(getXMLType(), parent, ref);
  if (function)
    function->writeXMLFile(e, nullptr);
  return e;
}

ExtWidget *LawWidget::addRow(ExtWidget *row) {
  auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
  if (!layout) {
    layout = new QVBoxLayout;
    setLayout(layout);
  }
  layout->addWidget(row);
  return row;
}

DOMElement *TyreModelWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  return insertElement(getXMLType(), parent, ref);
}

}
