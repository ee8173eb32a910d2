/*
 * Builds the dialogs that edit a parameter and registers one maker for each kind of parameter.
 * toWidget and fromWidget pass through the virtual initializeUsingXML and writeXMLFile, so a
 * derived dialog extends reading and writing by calling its base first and then handling its own
 * row. All of them work on the parameter's own DOM element, which is emptied and refilled in
 * place. The base step has to come first when writing, because it deletes every child, a value
 * included.
 */
#include "editor/dialogs/parameter_dialogs.h"
#include "editor/core/element.h"
#include "editor/core/embed_item_data.h"
#include "editor/core/item_dialogs.h"
#include "editor/core/parameter.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/values/ext_string_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/values/value_factories.h"
#include "editor/widgets/values/variable_widget.h"
#include "xmlhelper/dom.h"
#include <QCheckBox>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMText.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {

ExtWidget *row(const QString &label, Widget *widget) { return new ExtWidget(label, widget); }

// A copy of the element without its blank text children, which a pretty-printed file puts
// before the hidden mark and the comment: the value is the first text that is not blank.
DOMElement *withoutBlankText(const DOMElement *element) {
  // The deep clone lets the blanks be dropped without touching the model's own element.
  auto *copy = static_cast<DOMElement *>(element->cloneNode(true));
  // The next sibling is fetched before the current node may be released, since a released node can
  // no longer be asked for it. With the children "\n  ", a comment and "\n 5", the first text
  // goes, while "\n 5" stays whole with its leading white space.
  for (DOMNode *c = copy->getFirstChild(), *next; c; c = next) {
    next = c->getNextSibling();
    if (c->getNodeType() == DOMNode::TEXT_NODE) {
      Plexary::X x;
      const std::string text = x % static_cast<DOMText *>(c)->getData();
      if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        copy->removeChild(c)->release();
    }
  }
  return copy;
}

}

ParameterPropertyDialog::ParameterPropertyDialog(Parameter *parameter_)
  : PropertyDialog("Parameter Properties"), parameter(parameter_) {
  addTab("General");
  // An import gets no name row, so name stays null and every later use has to test it.
  if (!dynamic_cast<ImportParameter *>(parameter)) {
    name = row("Name", new TextWidget(parameter->getName()));
    addToTab("General", name);
  }
  addTab("Misc");
  hidden = new QCheckBox("Hidden");
  hidden->setToolTip("Set this parameter hidden which prevents it from appearing in the parameter tree. Hidden element "
                     "will only appear if 'Show hidden element' is enabled in the options.");
  addToTab("Misc", hidden);
  addTab("Comment");
  comment = new CommentWidget;
  addToTab("Comment", comment);
}

// The constructor leaves the hidden box and the comment unfilled; they get their state here.
void ParameterPropertyDialog::toWidget() { initializeUsingXML(parameter->getXMLElement()); }

void ParameterPropertyDialog::fromWidget() {
  writeXMLFile(parameter->getXMLElement());
  // Comes after the write, so that the parameter takes its value from the new content.
  // writeXMLFile is virtual, so by now the value row of a derived dialog has been written too.
  parameter->updateValue();
}

DOMElement *ParameterPropertyDialog::initializeUsingXML(DOMElement *element) {
  if (name)
    static_cast<TextWidget *>(name->getWidgetVirtual())->setText(parameter->getName());
  comment->initializeUsingXML(parameter->getXMLElement());
  // The mark counts by its presence alone: a null pointer unchecks the box, and the data of the
  // instruction is not looked at.
  hidden->setChecked(Plexary::wrapElement(element)->getFirstProcessingInstructionChildNamed("JORVAKGUI_HIDDEN"));
  return element;
}

DOMElement *ParameterPropertyDialog::writeXMLFile(DOMNode *, DOMNode *ref) {
  // Only what the dialog writes goes: the children and the name. Attributes it does not show
  // (a unit, the action of an import) stay.
  DOMElement *e = parameter->getXMLElement();
  // removeChild only detaches a node; release then frees it. Asking for the first child again each
  // time avoids holding a pointer to a freed one, and an element without children skips the loop.
  while (DOMNode *c = e->getFirstChild())
    e->removeChild(c)->release();
  auto ew = Plexary::wrapElement(e);
  if (name)
    ew->setAttribute("name", static_cast<TextWidget *>(name->getWidgetVirtual())->getText().toStdString());
  comment->writeXMLFile(e, ref);
  if (hidden->isChecked())
    ew->addProcessingInstructionChildNamed("JORVAKGUI_HIDDEN", "");
  // Null is returned because the existing element was changed and no new one was made; fromWidget
  // ignores the result.
  return nullptr;
}

// The base constructor has already made the "General" tab and placed the name there, so the value
// lands below it. For an import it is the only row of that tab.
ValueParameterPropertyDialog::ValueParameterPropertyDialog(Parameter *parameter, Widget *valueWidget)
  : ParameterPropertyDialog(parameter), value(row("Value", valueWidget)) {
  addToTab("General", value);
}

DOMElement *ValueParameterPropertyDialog::initializeUsingXML(DOMElement *element) {
  ParameterPropertyDialog::initializeUsingXML(element);
  // The row reads a stripped copy, because in an indented file the first text child would
  // otherwise be mere white space.
  value->initializeUsingXML(withoutBlankText(parameter->getXMLElement()));
  return element;
}

DOMElement *ValueParameterPropertyDialog::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  ParameterPropertyDialog::writeXMLFile(parent, ref);
  // The row writes into the parameter's element, not into the parent argument, which goes unused
  // all the way down.
  value->writeXMLFile(parameter->getXMLElement(), ref);
  return nullptr;
}

// The cast gives the widget a null element when the parameter's parent is not an Element.
StringParameterPropertyDialog::StringParameterPropertyDialog(Parameter *parameter)
  : ValueParameterPropertyDialog(parameter, new ExtStringWidget(dynamic_cast<Element *>(parameter->getParent()))) {}

DOMElement *StringParameterPropertyDialog::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  ValueParameterPropertyDialog::writeXMLFile(parent, ref);
  // Runs once the new string is in the DOM; a parameter without a parent has no row to rename.
  if (EmbedItemData *owner = parameter->getParent())
    owner->updateName();
  return nullptr;
}

ScalarParameterPropertyDialog::ScalarParameterPropertyDialog(Parameter *parameter)
  : ValueParameterPropertyDialog(
      parameter, ownedChoice(new ScalarWidgetFactory("0", UnitLists(2), UnitIndices(2, 0), "0"))) {}

VectorParameterPropertyDialog::VectorParameterPropertyDialog(Parameter *parameter)
  : ValueParameterPropertyDialog(parameter, ownedChoice(new VecSizeVarWidgetFactory(
                                              3, 1, 100, 1, UnitLists(3), UnitIndices(3, 0), false, false, true, "0"))) {}

namespace {
// The matrix form starts as 3 x 3 zeros (the general factory starts at 2 x 2).
class MatrixParameterFactory : public MatRowsColsVarWidgetFactory {
  public:
    MatrixParameterFactory() : MatRowsColsVarWidgetFactory(3, 3, UnitLists(3), UnitIndices(3, 0), false) {}
    Widget *createWidget(int i) override {
      Widget *w = MatRowsColsVarWidgetFactory::createWidget(i);
      // Only form 0 is resized, and only if the base factory made a widget; other forms stay as
      // the base creates them.
      if (i == 0 && w)
        w->resize_(3, 3);
      return w;
    }
};
}

MatrixParameterPropertyDialog::MatrixParameterPropertyDialog(Parameter *parameter)
  : ValueParameterPropertyDialog(parameter, ownedChoice(new MatrixParameterFactory)) {}

AnyParameterPropertyDialog::AnyParameterPropertyDialog(Parameter *parameter)
  : ValueParameterPropertyDialog(parameter,
                                 new PhysicalVariableWidget(new ExpressionWidget("0", 1), QStringList(), 0, true)) {}

ImportParameterPropertyDialog::ImportParameterPropertyDialog(Parameter *parameter)
  : ValueParameterPropertyDialog(parameter, new TextWidget("")) {}

namespace {
// The static_cast is unchecked, so a maker may be registered only for an XML type whose items
// really are Parameters.
template<class Dialog>
QDialog *make(TreeItemData *item) {
  return new Dialog(static_cast<Parameter *>(item));
}
// The parameter kinds create these dialogs through their makers, installed when the library loads.
const bool installed = [] {
  // The plain Parameter type gets the base dialog, which has no value row. The lambda runs during
  // static initialisation, and its result merely gives the constant a value.
  setItemDialogMaker(Parameter::getXMLTypeStatic(), &make<ParameterPropertyDialog>);
  setItemDialogMaker(StringParameter::getXMLTypeStatic(), &make<StringParameterPropertyDialog>);
  setItemDialogMaker(ScalarParameter::getXMLTypeStatic(), &make<ScalarParameterPropertyDialog>);
  setItemDialogMaker(VectorParameter::getXMLTypeStatic(), &make<VectorParameterPropertyDialog>);
  setItemDialogMaker(MatrixParameter::getXMLTypeStatic(), &make<MatrixParameterPropertyDialog>);
  setItemDialogMaker(AnyParameter::getXMLTypeStatic(), &make<AnyParameterPropertyDialog>);
  setItemDialogMaker(ImportParameter::getXMLTypeStatic(), &make<ImportParameterPropertyDialog>);
  return true;
}();
}

}
