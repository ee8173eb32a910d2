#include "editor/core/group.h"
#include "editor/core/embed.h"
#include "editor/core/item_dialogs.h"
#include "editor/core/utils.h"
#include <algorithm>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
const char *const containerNames[] = {"frames", "contours", "groups", "objects", "links", "constraints", "observers"};
}

Group::Group() {
  icon = Utils::editorIcon("group.svg");
  addFrame(new InternalFrame("I", JORVAK % "enableGlimraFrameI", JORVAK % "plotFeatureFrameI"));
}

namespace {
// Deletes the items of a child list and empties it.
template<class T> void deleteAll(std::vector<T *> &list) {
  for (auto *e : list)
    delete e;
  list.clear();
}
}

Group::~Group() {
  clear();
  deleteAll(frame);
}

DOMElement *Group::createXMLElement(DOMNode *parent) {
  DOMElement *e = Element::createXMLElement(parent);
  auto doc = Plexary::wrapDocument(e->getOwnerDocument());
  DOMElement **containers[] = {&frames, &contours, &groups, &objects, &links, &constraints, &observers};
  for (int i = 0; i < 7; ++i) {
    *containers[i] = doc->createElement(JORVAK % containerNames[i]);
    e->appendChild(*containers[i]);
  }
  e->appendChild(doc->createElement(JORVAK % "enableGlimraFrameI"));
  return e;
}

template<class T> void Group::createChildren(DOMElement *container, std::vector<T *> &list) {
  for (DOMElement *c = container ? container->getFirstElementChild() : nullptr; c; c = c->getNextElementSibling()) {
    T *item = Embed<T>::create(c, this);
    if (!item) {
      // An element no item could be made for stays in the list as a fallback holding it,
      // so that every item keeps the position of its element (the runner's copy pairs
      // them by position).
      auto *fallback = new typename FallbackOf<T>::type;
      fallback->setXMLElement(c);
      item = fallback;
    }
    adopt(list, item);
    // An item stored in the group's file, and governed by its parameter file, unless it
    // brings in its own.
    if (!item->getFileItem())
      item->setDedicatedFileItem(dedicatedFileItem);
    if (!item->getParameterFileItem())
      item->setDedicatedParameterFileItem(dedicatedParameterFileItem);
    item->updateStatus();
    item->create();
  }
}

void Group::create() {
  updateName();
  auto ew = Plexary::wrapElement(element);
  DOMElement **containers[] = {&frames, &contours, &groups, &objects, &links, &constraints, &observers};
  for (int i = 0; i < 7; ++i)
    *containers[i] = ew->getFirstElementChildNamed(JORVAK % containerNames[i]);
  std::vector<FixedRelativeFrame *> fixedFrames;
  createChildren(frames, fixedFrames);
  for (auto *f : fixedFrames)
    frame.push_back(f);
  createChildren(contours, contour);
  createChildren(groups, group);
  createChildren(objects, object);
  createChildren(links, link);
  createChildren(constraints, constraint);
  createChildren(observers, observer);
}

void Group::clear() {
  // Frame 0, the internal frame "I", stays.
  for (std::size_t i = 1; i < frame.size(); ++i)
    delete frame[i];
  frame.resize(1);
  deleteAll(contour);
  deleteAll(group);
  deleteAll(object);
  deleteAll(link);
  deleteAll(constraint);
  deleteAll(observer);
}

void Group::removeXMLElements() {
  const DOMElement *keep[] = {frames, contours, groups, objects, links, constraints, observers};
  DOMNode *next;
  for (DOMNode *n = element->getFirstChild(); n; n = next) {
    next = n->getNextSibling();
    if (std::find(std::begin(keep), std::end(keep), n) != std::end(keep))
      continue;
    if (n->getNodeType() == DOMNode::ELEMENT_NODE) {
      const Plexary::FQN tag = Plexary::wrapElement(static_cast<DOMElement *>(n))->getTagName();
      if (tag == JORVAK % "enableGlimraFrameI" || tag == JORVAK % "plotFeatureFrameI")
        continue;
    }
    element->removeChild(n);
  }
}

namespace {
// Pairs the element children of the copy's container with the items, by position.
template<class T> void processList(DOMElement *container, const std::vector<T *> &list, std::size_t first) {
  if (!container)
    return;
  std::size_t i = first;
  for (DOMElement *c = container->getFirstElementChild(); c && i < list.size(); c = c->getNextElementSibling(), ++i)
    list[i]->processIDAndHref(c);
}
}

DOMElement *Group::processIDAndHref(DOMElement *e) {
  DOMElement *r = EmbedItemData::processIDAndHref(e);
  auto rw = Plexary::wrapElement(r);
  processList(rw->getFirstElementChildNamed(JORVAK % "frames"), frame, 1);
  processList(rw->getFirstElementChildNamed(JORVAK % "contours"), contour, 0);
  processList(rw->getFirstElementChildNamed(JORVAK % "groups"), group, 0);
  processList(rw->getFirstElementChildNamed(JORVAK % "objects"), object, 0);
  processList(rw->getFirstElementChildNamed(JORVAK % "links"), link, 0);
  processList(rw->getFirstElementChildNamed(JORVAK % "constraints"), constraint, 0);
  processList(rw->getFirstElementChildNamed(JORVAK % "observers"), observer, 0);
  if (DOMElement *enable = rw->getFirstElementChildNamed(JORVAK % "enableGlimraFrameI"))
    Plexary::wrapElement(enable)->addProcessingInstructionChildNamed("GLIMRA_ID", frame[0]->getID());
  return r;
}

void Group::setDedicatedFileItem(FileItemData *file) {
  EmbedItemData::setDedicatedFileItem(file);
  frame[0]->setDedicatedFileItem(file);
}

void Group::setDedicatedParameterFileItem(FileItemData *file) {
  EmbedItemData::setDedicatedParameterFileItem(file);
  frame[0]->setDedicatedParameterFileItem(file);
}

void Group::updateStatus() {
  Element::updateStatus();
  for (auto *e : frame)
    e->updateStatus();
  for (auto *e : contour)
    e->updateStatus();
  for (auto *e : group)
    e->updateStatus();
  for (auto *e : object)
    e->updateStatus();
  for (auto *e : link)
    e->updateStatus();
  for (auto *e : constraint)
    e->updateStatus();
  for (auto *e : observer)
    e->updateStatus();
  emitDataChangedOnChildren();
}

DOMElement *Group::getXMLFrame() {
  DOMElement *obs = getXMLObservers();
  return obs ? obs->getNextElementSibling() : nullptr;
}

Frame *Group::getFrame(const QString &name) const {
  for (auto *f : frame)
    if (f->getName() == name)
      return f;
  return nullptr;
}

Element *Group::getChildByContainerAndName(const QString &container, const QString &name) const {
  auto find = [&name](const auto &list) -> Element * {
    for (auto *e : list)
      if (e->getName() == name)
        return e;
    return nullptr;
  };
  if (container == "Frame")
    return find(frame);
  if (container == "Contour")
    return find(contour);
  if (container == "Group")
    return find(group);
  if (container == "Object")
    return find(object);
  if (container == "Link")
    return find(link);
  if (container == "Constraint")
    return find(constraint);
  if (container == "Observer")
    return find(observer);
  return nullptr;
}

template<class T> static bool eraseFrom(std::vector<T *> &list, Element *e) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == e) {
      list.erase(it);
      return true;
    }
  return false;
}

void Group::removeElement(Element *e) {
  if (e == frame[0])
    return; // frame "I" belongs to the group
  // The caller (the window) deletes the item.
  eraseFrom(frame, e) || eraseFrom(contour, e) || eraseFrom(group, e) || eraseFrom(object, e) ||
    eraseFrom(link, e) || eraseFrom(constraint, e) || eraseFrom(observer, e);
}

InternalFrame::InternalFrame(const QString &name, const Plexary::FQN &visuTag_, const Plexary::FQN &plotTag_)
  : internalName(name), visuTag(visuTag_), plotTag(plotTag_) {}

QDialog *UnknownGroup::createPropertyDialog() { return makeItemDialog(getXMLTypeStatic(), this); }

}
