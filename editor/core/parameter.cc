/*
 * Turns the element children of a parameters node into tree rows and reads from the DOM what each
 * row shows. createParameters has the factory make each object, hands it its element and calls
 * updateValue. The updateValue of a kind runs the base version first, for name, comment and hidden
 * mark, and then sets the value. The cached fields change only there, so after an edit of the DOM
 * it has to run again before the row shows the new state.
 */
#include "editor/core/parameter.h"
#include "editor/core/embed_item_data.h"
#include "editor/core/file_item_data.h"
#include "editor/core/item_dialogs.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/object_factory.h"
#include "editor/core/settings.h"
#include "editor/core/utils.h"
#include <memory>
#include <QSettings>
#include <QTreeView>
#include <xercesc/dom/DOMComment.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMText.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
RegObjectFactory<StringParameter> regString;
RegObjectFactory<ScalarParameter> regScalar;
RegObjectFactory<VectorParameter> regVector;
RegObjectFactory<MatrixParameter> regMatrix;
RegObjectFactory<AnyParameter> regAny;
RegObjectFactory<ImportParameter> regImport;

// The first text child that is not blank, trimmed (a pretty-printed file puts line breaks and
// indentation around the hidden mark, the comment and the value), else the first text child.
std::string textOf(const DOMElement *e) {
  Plexary::X x;
  for (const DOMNode *c = e->getFirstChild(); c; c = c->getNextSibling())
    if (c->getNodeType() == DOMNode::TEXT_NODE) {
      const std::string text = x % static_cast<const DOMText *>(c)->getData();
      const auto first = text.find_first_not_of(" \t\r\n");
      // The length counts the last non-blank character too: for a line break, two blanks, "3.5"
      // and a line break, first is 3 and last is 5, which gives 3 characters.
      if (first != std::string::npos)
        return text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
    }
  // Reached when every text child is blank or there is none; a blank text comes back untrimmed, no
  // text as an empty string.
  const DOMText *t = Plexary::wrapElement(e)->getFirstTextChild();
  return t ? x % t->getData() : std::string();
}

// The entries of the run of `ele` children from the first element child of `e`.
std::vector<std::string> entries(const DOMElement *e) {
  std::vector<std::string> result;
  for (const DOMElement *c = e->getFirstElementChild(); c && Plexary::wrapElement(c)->getTagName() == PLEXARY % "ele";
       c = c->getNextElementSibling())
    result.push_back(textOf(c));
  return result;
}

std::string join(const std::vector<std::string> &parts, const char *sep) {
  std::string s;
  for (std::size_t i = 0; i < parts.size(); ++i)
    s += (i ? sep : "") + parts[i];
  return s;
}

// The value of a vector or matrix parameter when its first element child is not its array
// element; false when there is nothing to show (the value then stays as it was).
bool otherValue(const DOMElement *e, QString &value) {
  const DOMElement *first = e->getFirstElementChild();
  // A file reference wins over text: the row shows the href, not the contents of the file.
  if (first && Plexary::wrapElement(first)->getTagName() == PLEXARY % "fromFile") {
    value = QString::fromStdString(Plexary::wrapElement(first)->getAttribute("href"));
    return true;
  }
  if (Plexary::wrapElement(e)->getFirstTextChild()) {
    value = QString::fromStdString(textOf(e));
    return true;
  }
  return false;
}
}

// A parameter without an owning item counts as enabled.
bool ParameterItem::getEnabled() const { return parent ? parent->getEnabled() : true; }

std::vector<Parameter *> ParameterItem::createParameters(DOMElement *parent) {
  // Holds the objects until all are made: if create throws at the third element, the first two are
  // freed.
  std::vector<std::unique_ptr<Parameter>> made;
  for (DOMElement *c = parent->getFirstElementChild(); c; c = c->getNextElementSibling()) {
    // The evaluator the parameters are written for (the schema allows it first): no
    // parameter; it stays in the document as it is.
    if (Plexary::wrapElement(c)->getTagName() == PLEXARY % "evaluator")
      continue;
    made.emplace_back(ObjectFactory::getInstance()->create<Parameter>(c));
    // The element has to be set before updateValue, which reads it. The owning item is not set
    // here; parent stays null until setParent is called.
    made.back()->setXMLElement(c);
    made.back()->updateValue();
  }
  std::vector<Parameter *> result;
  for (auto &p : made)
    result.push_back(p.release());
  return result;
}

// The element itself stays where it is in the document, and the cached fields keep their old
// content until the next updateValue.
void ParameterItem::removeXMLElements() {
  while (DOMNode *c = element->getFirstChild())
    element->removeChild(c);
  // The attribute map is live and shrinks with each removal, so the loop takes index 0 each time;
  // a rising index would skip entries.
  while (element->getAttributes()->getLength() > 0)
    element->removeAttributeNode(static_cast<DOMAttr *>(element->getAttributes()->item(0)));
}

Parameter::~Parameter() {
  if (mw)
    mw->forgetParameter(this);
}

DOMElement *Parameter::createXMLElement(DOMNode *parent) {
  // getXMLType is virtual, so the base code makes the element of the actual kind. The local name
  // also serves as the initial name, for example "scalarParameter".
  element = createElementFor(parent, getXMLType());
  Plexary::wrapElement(element)->setAttribute("name", getXMLType().second);
  parent->appendChild(element);
  return element;
}

void Parameter::updateValue() {
  auto ew = Plexary::wrapElement(element);
  hidden = ew->getFirstProcessingInstructionChildNamed("JORVAKGUI_HIDDEN") != nullptr;
  const bool showHidden = Settings::boolValue(Settings::showHiddenElements);
  const QModelIndex &index = getModelIndex();
  // A row exists only once the item is in a model and the window has a view. The mark hides the
  // row just while the setting for showing hidden elements is off, and a removed mark shows it
  // again.
  if (index.isValid() && mw && mw->getParameterView())
    mw->getParameterView()->setRowHidden(index.row(), index.parent(), hidden && !showHidden);
  name = QString::fromStdString(ew->getAttribute("name"));
  const DOMComment *c = ew->getFirstCommentChild();
  Plexary::X x;
  comment = c ? QString::fromStdString(x % c->getData()) : QString();
}

// Defines the constructor and updateValue of a kind whose value is simply the text of its element.
#define JORVAKGUI_TEXT_KIND(Class, iconName)                                                                       \
  Class::Class() { icon = Utils::editorIcon(iconName); }                                                           \
  void Class::updateValue() {                                                                                      \
    Parameter::updateValue();                                                                                      \
    value = QString::fromStdString(textOf(element));                                                               \
  }
JORVAKGUI_TEXT_KIND(StringParameter, "string.svg")
JORVAKGUI_TEXT_KIND(ScalarParameter, "scalar.svg")
JORVAKGUI_TEXT_KIND(AnyParameter, "any.svg")
#undef JORVAKGUI_TEXT_KIND

ImportParameter::ImportParameter() { icon = Utils::editorIcon("import.svg"); }

void ImportParameter::updateValue() {
  Parameter::updateValue();
  value = QString::fromStdString(textOf(element));
}

// Replaces the base version because that one would write a name attribute.
DOMElement *ImportParameter::createXMLElement(DOMNode *parent) {
  element = createElementFor(parent, getXMLType());
  parent->appendChild(element);
  return element;
}

VectorParameter::VectorParameter() { icon = Utils::editorIcon("vector.svg"); }

void VectorParameter::updateValue() {
  Parameter::updateValue();
  const DOMElement *first = element->getFirstElementChild();
  // Entries 1, 2 and 3 become "[1;2;3]", and an xmlVector without entries becomes "[]".
  if (first && Plexary::wrapElement(first)->getTagName() == PLEXARY % "xmlVector")
    value = QString::fromStdString("[" + join(entries(first), ";") + "]");
  else
    otherValue(element, value);
}

MatrixParameter::MatrixParameter() { icon = Utils::editorIcon("matrix.svg"); }

void MatrixParameter::updateValue() {
  Parameter::updateValue();
  const DOMElement *first = element->getFirstElementChild();
  if (!first || Plexary::wrapElement(first)->getTagName() != PLEXARY % "xmlMatrix") {
    otherValue(element, value);
    return;
  }
  std::vector<std::string> rows;
  for (const DOMElement *r = first->getFirstElementChild(); r && Plexary::wrapElement(r)->getTagName() == PLEXARY % "row";
       r = r->getNextElementSibling())
    rows.push_back(join(entries(r), ","));
  // Commas part the columns and semicolons the rows: rows 1, 2 and 3, 4 give "[1,2;3,4]". An empty
  // first row alone decides for "[]", whatever the later rows hold.
  value = rows.empty() || rows[0].empty() ? QString("[]") : QString::fromStdString("[" + join(rows, ";") + "]");
}

// The item must not be null: getName, getReference and hasReference use parent unchecked.
Parameters::Parameters(EmbedItemData *item) {
  parent = item;
  icon = QIcon(new OverlayIconEngine(Utils::iconFile("container.svg").toStdString(),
                                     Utils::iconFile("matrix.svg").toStdString()));
}

QString Parameters::getName() const { return parent->getRowName() + " parameters"; }

// Names only the dedicated parameter file, while hasReference asks for the parameter file item
// through another getter; a true there does not by itself promise a name here.
QString Parameters::getReference() const {
  FileItemData *file = parent->getDedicatedParameterFileItem();
  return file ? file->getName() : "";
}

bool Parameters::hasReference() const { return parent->getParameterFileItem() != nullptr; }

// The virtual getXMLType selects the dialog, so the kinds need no override.
QDialog *Parameter::createPropertyDialog() { return makeItemDialog(getXMLType(), this); }

}
