/*
 * Lets the user edit part of the model as XML text in a dialog with one editor row, and installs
 * that dialog for the fallback item kinds during static initialisation. The base class loads the
 * item's element into the row and, on writing, hands the element the row returns back to the item.
 * One subclass refreshes the item's name afterwards; the other points the row at the parent
 * element of the item's parameters instead.
 */
#include "editor/dialogs/xml_property_dialogs.h"
#include "editor/core/embed_item_data.h"
#include "editor/core/group.h"
#include "editor/core/item_dialogs.h"
#include "editor/core/kinds.h"
#include "editor/core/parameter.h"
#include "editor/core/solver.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/xml_editor_widget.h"

using namespace xercesc;

namespace JorvakGUI {

XMLPropertyDialog::XMLPropertyDialog(EmbedItemData *item, const QString &title, const QString &label)
  : EmbedItemPropertyDialog(title, item, "xmlpropertydialog/geometry") {
  addTab("General");
  editor = new XMLEditorWidget("");
  row = new ExtWidget(label, editor);
  addToTab("General", row);
}

DOMElement *XMLPropertyDialog::initializeUsingXML(DOMElement *element) {
  // The text comes from the item's current element; the argument is not read, only handed back.
  row->initializeUsingXML(item->getXMLElement());
  return element;
}

DOMElement *XMLPropertyDialog::writeXMLFile(DOMNode *, DOMNode *ref) {
  // Only an element the editor returns replaces the item's (a parse failure returns none).
  if (DOMElement *e = row->writeXMLFile(item->getXMLElement(), ref))
    item->setXMLElement(e);
  // Null is returned after a successful replacement too, so the result does not tell whether the
  // item changed.
  return nullptr;
}

UnknownItemPropertyDialog::UnknownItemPropertyDialog(EmbedItemData *item)
  : XMLPropertyDialog(item, "Element Properties", "XML Editor") {}

DOMElement *UnknownItemPropertyDialog::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  XMLPropertyDialog::writeXMLFile(parent, ref);
  // This must follow the base's write, which may have given the item another element.
  item->updateName();
  return nullptr;
}

ParameterXMLPropertyDialog::ParameterXMLPropertyDialog(EmbedItemData *item) : XMLPropertyDialog(item) {}

DOMElement *ParameterXMLPropertyDialog::parametersElement() const {
  if (item->getNumberOfParameters() == 0)
    return nullptr;
  // The parent of the first parameter's element is taken as the container. The node type is
  // checked before the cast, because a parent can also be a document or a fragment.
  DOMNode *p = item->getParameter(0)->getXMLElement()->getParentNode();
  return p && p->getNodeType() == DOMNode::ELEMENT_NODE ? static_cast<DOMElement *>(p) : nullptr;
}

DOMElement *ParameterXMLPropertyDialog::initializeUsingXML(DOMElement *element) {
  if (DOMElement *p = parametersElement())
    row->initializeUsingXML(p);
  return element;
}

DOMElement *ParameterXMLPropertyDialog::writeXMLFile(DOMNode *, DOMNode *) {
  // The returned element is not passed to setXMLElement: it stands for the parameters' container,
  // not for the item's own element.
  if (DOMElement *p = parametersElement())
    row->writeXMLFile(p, nullptr);
  return nullptr;
}

namespace {
template<class Class>
void installUnknown() {
  // The cast relies on the maker being filed under the XML type of the same Class.
  setItemDialogMaker(Class::getXMLTypeStatic(),
                     [](TreeItemData *i) -> QDialog * { return new UnknownItemPropertyDialog(static_cast<Class *>(i)); });
}
// The fallback items of elements no class knows open their XML.
const bool installed = [] {
  installUnknown<UnknownFixedRelativeFrame>();
  installUnknown<UnknownNodeFrame>();
  installUnknown<UnknownContour>();
  installUnknown<UnknownGroup>();
  installUnknown<UnknownObject>();
  installUnknown<UnknownLink>();
  installUnknown<UnknownConstraint>();
  installUnknown<UnknownObserver>();
  // Solvers have a maker table of their own whose functions receive a Solver, so no downcast is
  // needed.
  setSolverDialogMaker(UnknownSolver::getXMLTypeStatic(),
                       [](Solver *s) -> QDialog * { return new UnknownItemPropertyDialog(s); });
  return true;
}();
}

}
