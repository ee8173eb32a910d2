/*
 * Keeps an item and its place in the DOM in step: wrapper and parameter elements are inserted and
 * removed around the item's element, while the item holds plain pointers to the nodes. Referenced
 * files are joined through the setters and left in the destructor. Row names come from the
 * element's name attribute, evaluated with the window's current parameters when it holds an
 * expression. For a run, processIDAndHref works on a copy of the document and replaces references
 * by imported nodes, so the editor's own nodes stay as they are.
 */
#include "editor/core/embed_item_data.h"
#include "editor/core/document_form.h"
#include "editor/core/file_item_data.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/namespaces.h"
#include "editor/core/parameter.h"
#include "preprocessor/eval.h"
#include <algorithm>
#include <iostream>
#include <set>
#include <QStatusBar>
#include <xercesc/dom/DOMComment.hpp>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// One of these on a wrapper, whatever its value, is enough for maybeRemoveEmbedXMLElement to keep
// it.
const char *const embedAttributes[] = {"count", "counterName", "href", "parameterHref", "onlyif"};
}

bool isEmbedElement(const DOMElement *e) {
  return e && Plexary::wrapElement(e)->getTagName() == PLEXARY % "Embed";
}

// Looks at the direct neighbour only: a comment or an element before the node stops it, and text
// further up stays.
void removePrecedingText(DOMNode *node) {
  DOMNode *prev = node->getPreviousSibling();
  if (prev && prev->getNodeType() == DOMNode::TEXT_NODE)
    prev->getParentNode()->removeChild(prev);
}

DOMElement *createElementFor(DOMNode *parent, const Plexary::FQN &name) {
  // A document node has no owner document (the DOM returns null), so it has to be used itself.
  DOMDocument *doc = parent->getNodeType() == DOMNode::DOCUMENT_NODE ? static_cast<DOMDocument *>(parent)
                                                                      : parent->getOwnerDocument();
  return Plexary::wrapDocument(doc)->createElement(name);
}

EmbedItemData::EmbedItemData() : name("Unnamed"), parametersItem(new Parameters(this)) {}

EmbedItemData::~EmbedItemData() {
  for (Parameter *p : parameters)
    delete p;
  delete parametersItem;
  // Leaving the last reference makes the window delete the file item: read both first.
  FileItemData *paramFile = parameterFileItem, *file = fileItem;
  parameterFileItem = fileItem = nullptr;
  if (paramFile)
    paramFile->removeReference(this);
  if (file)
    file->removeReference(this);
}

QString EmbedItemData::getReference() const { return dedicatedFileItem ? dedicatedFileItem->getName() : ""; }

void EmbedItemData::create() { updateName(); }

void EmbedItemData::updateValues() {
  for (Parameter *p : parameters)
    p->updateValue();
}

void EmbedItemData::updateName() {
  // A frame built into its owner (a system's "I", a body's "C") has no element of its own:
  // its name and comment are fixed, and there is nothing to read them from.
  if (!element)
    return;
  // The item's element is itself a wrapper when Embed::create made a fallback for an expression
  // reference; the name of the real element is then unknown.
  if (isEmbedElement(element))
    name = "<unhandled array/pattern>";
  else {
    name = QString::fromStdString(Plexary::wrapElement(element)->getAttribute("name"));
    if (name.contains('{')) {
      // Failures end here and are not passed on, so the comment below is still read and the row
      // keeps a name.
      auto reportFailure = [this](const std::string &what) {
        const std::string msg = "Cannot evaluate element name to string: " + what;
        MainWindowInterface::exitOK = false;
        if (mw)
          mw->getStatusBar()->showMessage(QString::fromStdString(msg));
        std::cerr << msg << std::endl;
      };
      try {
        auto levels = mw->updateParameters(this, false);
        auto values = mw->evaluateForAllArrayPattern(levels, name.toStdString(), element);
        // Cleared only after the evaluation succeeded: if that throws, the row shows the
        // unevaluated text.
        name.clear();
        std::set<std::string> seen;
        for (const auto &[instance, value] : values) {
          std::string text = mw->getEvaluator()->cast<std::string>(value);
          // Equal names are listed once, in order of first appearance: the values "a", "b", "a"
          // give " ❙ a ❙ b".
          if (seen.insert(text).second)
            name += QString::fromUtf8(" \u2759 ") + QString::fromStdString(text);
        }
        // Drops the leading separator, which is three QString characters (space, bar, space); no
        // values leave an empty name.
        name = name.mid(3);
      } catch (const Plexary::DOMEvalException &ex) {
        reportFailure(ex.getMessage());
      } catch (...) {
        reportFailure("Unknwon exception");
      }
    }
  }
  const DOMComment *c = Plexary::wrapElement(element)->getFirstCommentChild();
  Plexary::X x;
  comment = c ? QString::fromStdString(x % c->getData()) : QString();
}

bool EmbedItemData::isActive() const {
  if (!embed || !Plexary::wrapElement(embed)->hasAttribute("count"))
    return true;
  // Compares the text without evaluating it: a missing count, "2" or an expression that would
  // yield 0 all count as active.
  return Plexary::wrapElement(embed)->getAttribute("count") != "0";
}

std::vector<EmbedItemData *> EmbedItemData::getEmbedItemParents() {
  std::vector<EmbedItemData *> parents;
  // The walk goes from the nearest parent outward, hence the reversal: for an item in B inside A
  // it collects B, A and returns A, B.
  for (EmbedItemData *p = getEmbedItemParent(); p; p = p->getEmbedItemParent())
    parents.push_back(p);
  std::reverse(parents.begin(), parents.end());
  return parents;
}

void EmbedItemData::removeXMLElements() {
  // Takes the first child anew in each pass, since removing a node changes the list; text and
  // comments go as well.
  while (DOMNode *c = element->getFirstChild())
    element->removeChild(c);
}

DOMElement *EmbedItemData::createEmbedXMLElement() {
  if (embed)
    return embed;
  embed = Plexary::wrapDocument(element->getOwnerDocument())->createElement(PLEXARY % "Embed");
  // The wrapper goes in first, while the element still marks the position; appendChild then moves
  // the element into it. The element therefore needs a parent here.
  element->getParentNode()->insertBefore(embed, element);
  embed->appendChild(element);
  // Written as the rest of the file: the element a line and a step further in.
  layOutWrapper(embed);
  return embed;
}

DOMElement *EmbedItemData::createParameterXMLElement() {
  // The root of the parameter file holds the parameters, so this document gets no wrapper.
  if (parameterFileItem)
    return parameterFileItem->getXMLElement();
  DOMElement *wrapper = createEmbedXMLElement();
  if (DOMElement *p = Plexary::wrapElement(wrapper)->getFirstElementChildNamed(PLEXARY % "Parameter"))
    return p;
  DOMElement *p = Plexary::wrapDocument(wrapper->getOwnerDocument())->createElement(PLEXARY % "Parameter");
  // It has to precede the embedded element, because findEmbedParts takes the sibling after
  // Parameter as the element. Without an element child the reference node is null and insertBefore
  // appends.
  wrapper->insertBefore(p, wrapper->getFirstElementChild());
  placeOnItsLine(p);
  return p;
}

bool EmbedItemData::hasParameterXMLElement() const {
  // Covers the inline element only; a parameter file does not count.
  return embed && Plexary::wrapElement(embed)->getFirstElementChildNamed(PLEXARY % "Parameter");
}

void EmbedItemData::createParameters() {
  // Reading changes no node: without a parameter element there is nothing to read, and the
  // element is made when the first parameter is added. All or nothing: an unknown parameter
  // element leaves the item without parameters.
  DOMElement *parameterElement = parameterFileItem ? parameterFileItem->getXMLElement()
                               : embed ? Plexary::wrapElement(embed)->getFirstElementChildNamed(PLEXARY % "Parameter")
                                       : nullptr;
  if (!parameterElement)
    return;
  for (Parameter *p : ParameterItem::createParameters(parameterElement))
    addParameter(p);
}

// The item owns the parameter from here on: clearParameters and the destructor delete it.
void EmbedItemData::addParameter(Parameter *parameter) {
  parameters.push_back(parameter);
  parameter->setParent(this);
}

void EmbedItemData::removeParameter(Parameter *parameter) {
  auto it = std::find(parameters.begin(), parameters.end(), parameter);
  if (it == parameters.end())
    return; // not this item's: it is not ours to delete
  parameters.erase(it);
  delete parameter;
}

void EmbedItemData::clearParameters() {
  for (Parameter *p : parameters)
    delete p;
  parameters.clear();
}

int EmbedItemData::getIndexOfParameter(const Parameter *parameter) const {
  auto it = std::find(parameters.begin(), parameters.end(), parameter);
  return it == parameters.end() ? -1 : static_cast<int>(it - parameters.begin());
}

void EmbedItemData::setFileItem(FileItemData *file) {
  fileItem = file;
  if (file)
    file->addReference(this);
  setDedicatedFileItem(file);
}

void EmbedItemData::setParameterFileItem(FileItemData *file) {
  if (file && file == parameterFileItem)
    return; // leaving and joining again would delete the file with its last reference
  if (FileItemData *old = parameterFileItem) {
    // Cleared before leaving, as removeReference may delete the old file and the member would then
    // dangle.
    parameterFileItem = nullptr;
    old->removeReference(this);
  }
  parameterFileItem = file;
  if (file)
    file->addReference(this);
  setDedicatedParameterFileItem(file);
}

void EmbedItemData::maybeRemoveEmbedXMLElement() {
  if (!embed || !parameters.empty())
    return;
  // The href test also protects the move below: with href the element is the root of another
  // document and not a child of this wrapper.
  for (const char *a : embedAttributes)
    if (Plexary::wrapElement(embed)->hasAttribute(a))
      return;
  layOutUnwrapped(embed, element);
  // Placing the element before the wrapper keeps its position among its siblings. A Parameter
  // element without parameters disappears with the wrapper.
  embed->getParentNode()->insertBefore(element, embed);
  embed->getParentNode()->removeChild(embed);
  embed = nullptr;
}

void EmbedItemData::removeXMLElement(bool removeEmbed) {
  if (removeEmbed && embed) {
    // Detaches the embedded element too, so it is left without a parent. With href the element
    // lives in another file and only the wrapper goes.
    while (DOMNode *c = embed->getFirstChild())
      embed->removeChild(c);
    removePrecedingText(embed);
    embed->getParentNode()->removeChild(embed);
  } else {
    // The text before the node is its indentation; left behind, it would add an empty line to the
    // file.
    removePrecedingText(element);
    element->getParentNode()->removeChild(element);
  }
}

DOMElement *EmbedItemData::processIDAndHref(DOMElement *e) {
  // Without a wrapper there is no reference to inline, and e already is the copy of the element.
  if (!embed)
    return e;
  if (!isEmbedElement(e))
    throw std::runtime_error("Internal error: EmbedItemData::embed is set but element is not a <Embed> element.");
  auto ew = Plexary::wrapElement(e);
  auto *doc = Plexary::wrapDocument(e->getOwnerDocument()).get();
  if (ew->hasAttribute("href")) {
    // A node belongs to one document, so the editor's element is imported as a deep copy instead
    // of being moved.
    auto *copy = static_cast<DOMElement *>(Plexary::wrapDocument(doc)->importNode(element, true));
    e->appendChild(copy);
    // The copy now sits in a different document; this records the file it came from.
    Plexary::wrapElement(copy)->addEmbedData("Plexary_OriginalFilename",
                                             Plexary::wrapElement(element)->sourceOfElement().string());
    // Once the content is inline, a remaining href would refer to it a second time.
    ew->removeAttribute("href");
  }
  if (ew->hasAttribute("parameterHref") && !parameters.empty()) {
    DOMElement *firstParam = parameters[0]->getXMLElement();
    // The parent of the first parameter's element is the whole parameter element, so all
    // parameters are copied together.
    auto *copy = static_cast<DOMElement *>(
      Plexary::wrapDocument(doc)->importNode(firstParam->getParentNode(), true));
    e->insertBefore(copy, e->getFirstElementChild());
    Plexary::wrapElement(copy)->addEmbedData("Plexary_OriginalFilename",
                                             Plexary::wrapElement(firstParam)->sourceOfElement().string());
    ew->removeAttribute("parameterHref");
  }
  // The item's element comes last: an empty wrapper with both references now holds the parameter
  // copy, then the element copy, and the latter is returned.
  return e->getLastElementChild();
}

}
