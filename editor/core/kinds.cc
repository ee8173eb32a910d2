/*
 * Holds the shared behaviour of the element kinds and the DOM helpers that they and the group use.
 * The helpers find a child by namespace and local name, strip an element down to chosen children,
 * and insert a container at its place. The processIDAndHref overrides let the base class produce
 * the element first and then write the item's ID into its enableGlimra switch, if it has one. Body
 * owns its frames and contours: both enter through adopt, which sets parent and file items, and
 * leave through removeElement or one of the clearing methods, which delete them.
 */
#include "editor/core/kinds.h"
#include "editor/core/group.h"
#include "editor/core/item_dialogs.h"
#include "editor/core/utils.h"
#include <algorithm>
#include <string>
#include <unordered_map>
#include <xercesc/util/XMLString.hpp>

namespace JorvakGUI {

Frame::Frame() { icon = Utils::editorIcon("frame.svg"); }
Contour::Contour() { icon = Utils::editorIcon("contour.svg"); }
Object::Object() { icon = Utils::editorIcon("body.svg"); }
Link::Link() { icon = Utils::editorIcon("link.svg"); }

std::vector<Plexary::FQN> Object::getNewPlotFeatures() const {
  return {JORVAK % "generalizedPosition", JORVAK % "generalizedVelocity"};
}

// Decided by the namespace of the link's element type, so a link of the control namespace offers
// its signal instead of position and force.
std::vector<Plexary::FQN> Link::getNewPlotFeatures() const {
  if (getXMLType().first == JORVAKCONTROL.getNamespaceURI())
    return {JORVAKCONTROL % "signal"};
  return {JORVAK % "generalizedRelativePosition", JORVAK % "generalizedForce"};
}
Constraint::Constraint() { icon = Utils::editorIcon("constraint.svg"); }
Observer::Observer() { icon = Utils::editorIcon("observer.svg"); }

using Utils::unknownIcon;

// The base constructor has already set the plain icon; the constructors from here on replace it
// with the marked one.
UnknownFixedRelativeFrame::UnknownFixedRelativeFrame() { icon = unknownIcon("frame.svg"); }
UnknownNodeFrame::UnknownNodeFrame() { icon = unknownIcon("frame.svg"); }
UnknownContour::UnknownContour() { icon = unknownIcon("contour.svg"); }
UnknownObject::UnknownObject() { icon = unknownIcon("body.svg"); }
UnknownLink::UnknownLink() { icon = unknownIcon("link.svg"); }
UnknownConstraint::UnknownConstraint() { icon = unknownIcon("constraint.svg"); }
UnknownObserver::UnknownObserver() { icon = unknownIcon("observer.svg"); }

namespace {
// The text of a literal as the DOM holds it, transcoded on the first use of the literal.
const XMLCh *wide(const char *literal) {
  static std::unordered_map<const char *, std::u16string> cache;
  auto it = cache.find(literal);
  if (it == cache.end()) {
    Plexary::X x;
    it = cache.emplace(literal, std::u16string(x % std::string(literal))).first;
  }
  // The pointer stays valid as the cache grows, since an unordered_map does not move its elements
  // on a rehash and no entry is erased.
  return it->second.c_str();
}
}

// Compares the DOM's own strings with the cached ones, so no name is transcoded per child. Only
// direct children are looked at.
xercesc::DOMElement *firstChildNamed(const xercesc::DOMElement *e, const Namespace &ns, const char *local) {
  const XMLCh *uri = wide(ns.uri), *name = wide(local);
  for (xercesc::DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
    if (xercesc::XMLString::equals(c->getLocalName(), name) && xercesc::XMLString::equals(c->getNamespaceURI(), uri))
      return c;
  return nullptr;
}

// An element without the switch is left as it is; the setting is optional.
void markSwitch(xercesc::DOMElement *e, const Namespace &ns, const char *local, const std::string &id) {
  if (xercesc::DOMElement *s = firstChildNamed(e, ns, local))
    Plexary::wrapElement(s)->addProcessingInstructionChildNamed("GLIMRA_ID", id);
}

namespace {
// Nodes that are not elements, such as text and comments, get an empty name.
Plexary::FQN tagOf(const xercesc::DOMNode *n) {
  if (n->getNodeType() != xercesc::DOMNode::ELEMENT_NODE)
    return Plexary::FQN();
  return Plexary::wrapElement(static_cast<const xercesc::DOMElement *>(n))->getTagName();
}
bool among(const Plexary::FQN &tag, std::initializer_list<Plexary::FQN> names) {
  return std::find(names.begin(), names.end(), tag) != names.end();
}
}

// Text and comments go too unless they are in keep, because keepNames applies to elements only.
// Null entries in keep do no harm, as n is never null inside the loop.
void removeChildNodesBut(xercesc::DOMElement *e, std::initializer_list<const xercesc::DOMNode *> keep,
                         std::initializer_list<Plexary::FQN> keepNames) {
  xercesc::DOMNode *next;
  for (xercesc::DOMNode *n = e->getFirstChild(); n; n = next) {
    // Fetched before the removal, because a removed node no longer has a next sibling.
    next = n->getNextSibling();
    if (std::find(keep.begin(), keep.end(), n) != keep.end())
      continue;
    if (n->getNodeType() == xercesc::DOMNode::ELEMENT_NODE && among(tagOf(n), keepNames))
      continue;
    e->removeChild(n);
  }
}

// Walks past the children that may stand in front and inserts before the first other one. With the
// children plotFeature, frames, links and the leading names frameOfReference, frames, contours,
// groups, the walk stops at links, and objects is put between frames and links.
xercesc::DOMElement *createContainerAt(xercesc::DOMElement *owner, const Plexary::FQN &name,
                                       const std::vector<Plexary::FQN> &leading) {
  // These names may precede a container of whatever kind, so callers pass only the names
  // particular to theirs.
  static const Plexary::FQN base[] = {
    JORVAK % "plotFeature",         JORVAK % "plotFeatureForChildren",   JORVAK % "plotFeatureRecursive",
    JORVAK % "plotAttribute",       JORVAK % "plotAttributeInt",         JORVAK % "plotAttributeFloat",
    JORVAK % "plotAttributeString", JORVAK % "plotAttributeIntVector",   JORVAK % "plotAttributeFloatVector",
    JORVAK % "plotAttributeFloatMatrix"};
  xercesc::DOMElement *before = owner->getFirstElementChild();
  while (before && (std::find(std::begin(base), std::end(base), tagOf(before)) != std::end(base) ||
                    std::find(leading.begin(), leading.end(), tagOf(before)) != leading.end()))
    before = before->getNextElementSibling();
  xercesc::DOMElement *c = Plexary::wrapDocument(owner->getOwnerDocument())->createElement(name);
  // If the walk ran off the end, before is null and insertBefore appends the container as the last
  // child.
  owner->insertBefore(c, before);
  return c;
}

xercesc::DOMElement *Frame::processIDAndHref(xercesc::DOMElement *e) {
  xercesc::DOMElement *r = EmbedItemData::processIDAndHref(e);
  markSwitch(r, JORVAK, "enableGlimra", ID);
  return r;
}

// This frame has no element of its own; its settings are children of the parent's element. Without
// a parent, or with a parent that has no element, there is nothing to remove.
void InternalFrame::removeXMLElements() {
  xercesc::DOMElement *owner = parent ? parent->getXMLElement() : nullptr;
  if (!owner)
    return;
  auto ow = Plexary::wrapElement(owner);
  // The text goes first, while c is still in the tree and its preceding sibling can be reached.
  auto removeWithText = [owner](xercesc::DOMElement *c) {
    removePrecedingText(c);
    owner->removeChild(c);
  };
  if (xercesc::DOMElement *s = ow->getFirstElementChildNamed(visuTag))
    removeWithText(s);
  xercesc::DOMElement *p = ow->getFirstElementChildNamed(plotTag);
  // There may be several plot settings in a row; the loop takes them until an element of another
  // name follows.
  while (p && tagOf(p) == plotTag) {
    xercesc::DOMElement *next = p->getNextElementSibling();
    removeWithText(p);
    p = next;
  }
}

// Each class passes its own static element name, which is the key its dialog maker is looked up
// by.
#define JORVAKGUI_UNKNOWN_DIALOG(Class)                                                                            \
  QDialog *Class::createPropertyDialog() { return makeItemDialog(getXMLTypeStatic(), this); }
JORVAKGUI_UNKNOWN_DIALOG(UnknownFixedRelativeFrame)
JORVAKGUI_UNKNOWN_DIALOG(UnknownNodeFrame)
JORVAKGUI_UNKNOWN_DIALOG(UnknownContour)
JORVAKGUI_UNKNOWN_DIALOG(UnknownObject)
JORVAKGUI_UNKNOWN_DIALOG(UnknownLink)
JORVAKGUI_UNKNOWN_DIALOG(UnknownConstraint)
JORVAKGUI_UNKNOWN_DIALOG(UnknownObserver)
#undef JORVAKGUI_UNKNOWN_DIALOG

xercesc::DOMElement *Contour::processIDAndHref(xercesc::DOMElement *e) {
  xercesc::DOMElement *r = EmbedItemData::processIDAndHref(e);
  // The switch is looked up in the namespace of the contour's own type, not in the fixed one Frame
  // uses, because a contour class can come from another namespace.
  auto rw = Plexary::wrapElement(r);
  if (xercesc::DOMElement *enable = rw->getFirstElementChildNamed(Plexary::FQN(getXMLType().first, "enableGlimra")))
    Plexary::wrapElement(enable)->addProcessingInstructionChildNamed("GLIMRA_ID", ID);
  return r;
}

Body::Body() { icon = Utils::editorIcon("body.svg"); }

Body::~Body() {
  for (auto *e : frame)
    delete e;
  for (auto *e : contour)
    delete e;
}

// A body has children of these two kinds only; other container names give null.
Element *Body::getChildByContainerAndName(const QString &container, const QString &name) const {
  if (container == "Frame")
    return getFrame(name);
  if (container == "Contour")
    return getContour(name);
  return nullptr;
}

namespace {
// Takes a plain Element so that removeElement can search both lists before it knows the kind of
// the child. Gives -1 if the element is absent.
template<class T> int indexIn(const std::vector<T *> &list, const Element *e) {
  auto it = std::find(list.begin(), list.end(), e);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}
template<class T> T *byName(const std::vector<T *> &list, const QString &name) {
  for (T *e : list)
    if (e->getName() == name)
      return e;
  return nullptr;
}
}

int Body::getIndexOfFrame(Frame *e) { return indexIn(frame, e); }
int Body::getIndexOfContour(Contour *e) { return indexIn(contour, e); }
Frame *Body::getFrame(const QString &name) const { return byName(frame, name); }
Contour *Body::getContour(const QString &name) const { return byName(contour, name); }

// File items the child already has are kept; only missing ones are filled in from the body. The
// status is updated last, when parent and file items are in place.
template<class T> void Body::adopt(std::vector<T *> &list, T *e) {
  list.push_back(e);
  e->setParent(this);
  if (!e->getDedicatedFileItem())
    e->setDedicatedFileItem(dedicatedFileItem);
  // Parameters not in a file of their own stay in the file that holds the body.
  if (!e->getDedicatedParameterFileItem())
    e->setDedicatedParameterFileItem(dedicatedFileItem);
  e->updateStatus();
}

void Body::addFrame(Frame *e) { adopt(frame, e); }
void Body::addContour(Contour *e) { adopt(contour, e); }

void Body::removeElement(Element *e) {
  if (!e)
    return;
  // Only a child found in a list is deleted: anything else is not the body's to delete.
  if (int i = indexIn(frame, e); i >= 0)
    frame.erase(frame.begin() + i);
  else if (int j = indexIn(contour, e); j >= 0)
    contour.erase(contour.begin() + j);
  else
    return;
  // Reached only after the pointer has left its list, so the list never holds a deleted child.
  delete e;
}

void Body::clear() {
  for (auto *e : frame)
    delete e;
  for (auto *e : contour)
    delete e;
  frame.clear();
  contour.clear();
}

// Spares the first frame, which stays at index 0, and deletes the other frames and every contour.
void Body::clearButInternalFrame() {
  for (std::size_t i = 1; i < frame.size(); ++i)
    delete frame[i];
  // The minimum matters for a body without frames: a plain resize to 1 would add a null pointer,
  // whereas here 0 stays 0 and 3 becomes 1.
  frame.resize(std::min<std::size_t>(frame.size(), 1));
  for (auto *e : contour)
    delete e;
  contour.clear();
}

// The body's own status comes first, then that of its children, and the views are told about the
// children once at the end.
void Body::updateStatus() {
  Element::updateStatus();
  for (auto *e : frame)
    e->updateStatus();
  for (auto *e : contour)
    e->updateStatus();
  emitDataChangedOnChildren();
}

// The element "of" only selects the kind of child to list, while "except" is left out, so that an
// item need not collide with its own name. A name used by two children appears twice. A null
// parent or "of" gives an empty list.
QStringList namesOfKindIn(Element *parent, const Element *of, const Element *except) {
  QStringList taken;
  if (!parent || !of)
    return taken;
  // Null entries in a child list are passed over.
  auto collect = [&](int count, auto get) {
    for (int i = 0; i < count; ++i)
      if (const Element *child = get(i); child && child != except)
        taken << child->getName();
  };
  // The casts also accept derived classes, so an unknown frame is listed among the frames. The
  // first match decides, and an element of none of these kinds leaves the list empty.
  if (dynamic_cast<const Frame *>(of))
    collect(parent->getNumberOfFrames(), [parent](int i) { return parent->getFrame(i); });
  else if (dynamic_cast<const Contour *>(of))
    collect(parent->getNumberOfContours(), [parent](int i) { return parent->getContour(i); });
  else if (dynamic_cast<const Group *>(of))
    collect(parent->getNumberOfGroups(), [parent](int i) { return parent->getGroup(i); });
  else if (dynamic_cast<const Object *>(of))
    collect(parent->getNumberOfObjects(), [parent](int i) { return parent->getObject(i); });
  else if (dynamic_cast<const Link *>(of))
    collect(parent->getNumberOfLinks(), [parent](int i) { return parent->getLink(i); });
  else if (dynamic_cast<const Constraint *>(of))
    collect(parent->getNumberOfConstraints(), [parent](int i) { return parent->getConstraint(i); });
  else if (dynamic_cast<const Observer *>(of))
    collect(parent->getNumberOfObservers(), [parent](int i) { return parent->getObserver(i); });
  return taken;
}

}
