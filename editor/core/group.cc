/*
 * Implements the group as a pair of parallel structures: seven owning item lists and seven
 * container elements in the XML, matched by an index from 0 to 6. A new group gets its containers
 * from createXMLElement, while a group read from a document goes through create, which looks the
 * containers up and fills the lists through the virtual add operations. Those call container and
 * adopt, so a container missing from the document appears with its first child. Frame "I" sits at
 * index 0 of the frame list from construction on and has no element in the frames container, which
 * is why several loops start at 1.
 */
#include "editor/core/group.h"
#include "editor/core/embed.h"
#include "editor/core/item_dialogs.h"
#include "editor/core/utils.h"
#include <algorithm>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// The order is shared with the pointer arrays in createXMLElement, create and container and with
// the numbers passed to addTo. Moving one entry alone would pair a list with the wrong container.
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
  // clear spares frame "I", so the frame list still has to be emptied afterwards.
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
  // Stands directly after observers, where getXMLFrame looks for it.
  e->appendChild(doc->createElement(JORVAK % "enableGlimraFrameI"));
  return e;
}

// A null container, one the document does not have, simply yields no items.
template<class T, class K> void Group::createChildren(DOMElement *container, void (Element::*add)(K *)) {
  for (DOMElement *c = container ? container->getFirstElementChild() : nullptr; c; c = c->getNextElementSibling()) {
    // An element no item can be made for keeps its place in the document and has no row;
    // the runner's copy is paired with the items by identity, not by position.
    if (T *item = Embed<T>::create(c, this)) {
      (this->*add)(item);
      // Runs after the add, so the child already has its parent and its file items when it reads
      // its own content.
      item->create();
    }
  }
}

void Group::create() {
  updateName();
  auto ew = Plexary::wrapElement(element);
  DOMElement **containers[] = {&frames, &contours, &groups, &objects, &links, &constraints, &observers};
  // All seven pointers are set before the first child is added: the add operations call container,
  // which would insert a second container for a pointer that is still null.
  for (int i = 0; i < 7; ++i)
    *containers[i] = ew->getFirstElementChildNamed(JORVAK % containerNames[i]);
  createChildren<FixedRelativeFrame>(frames, &Element::addFrame);
  createChildren<Contour>(contours, &Element::addContour);
  createChildren<Group>(groups, &Element::addGroup);
  createChildren<Object>(objects, &Element::addObject);
  createChildren<Link>(links, &Element::addLink);
  createChildren<Constraint>(constraints, &Element::addConstraint);
  createChildren<Observer>(observers, &Element::addObserver);
}

void Group::clear() {
  // Frame 0, the internal frame "I", stays.
  for (std::size_t i = 1; i < frame.size(); ++i)
    delete frame[i];
  // Drops the pointers just deleted. Of four frames, 1 to 3 are deleted and the list shrinks to
  // frame "I"; the constructor put that one there, so the resize adds no null entry.
  frame.resize(1);
  deleteAll(contour);
  deleteAll(group);
  deleteAll(object);
  deleteAll(link);
  deleteAll(constraint);
  deleteAll(observer);
}

void Group::removeXMLElements() {
  // The containers are kept by identity, the two settings of frame "I" by name. A container
  // pointer that is null matches no node.
  removeChildNodesBut(element, {frames, contours, groups, objects, links, constraints, observers},
                      {JORVAK % "enableGlimraFrameI", JORVAK % "plotFeatureFrameI"});
}

DOMElement *Group::processIDAndHref(DOMElement *e) {
  DOMElement *r = EmbedItemData::processIDAndHref(e);
  auto copyOf = [r](const char *name) { return firstChildNamed(r, JORVAK, name); };
  // Frames start at item 1, because frame "I" has no element in the container to be paired with;
  // the other lists start at 0.
  processInOrder(frames, copyOf("frames"), frame, 1);
  processInOrder(contours, copyOf("contours"), contour, 0);
  processInOrder(groups, copyOf("groups"), group, 0);
  processInOrder(objects, copyOf("objects"), object, 0);
  processInOrder(links, copyOf("links"), link, 0);
  processInOrder(constraints, copyOf("constraints"), constraint, 0);
  processInOrder(observers, copyOf("observers"), observer, 0);
  // The switch of frame "I" is a direct child of the group's element, so it is marked here with
  // that frame's ID and not through the frames container.
  markSwitch(r, JORVAK, "enableGlimraFrameI", getFrame(0)->getID());
  return r;
}

void Group::setDedicatedFileItem(FileItemData *file) {
  EmbedItemData::setDedicatedFileItem(file);
  // The other children keep their own file items; frame "I" has no element of its own and follows
  // the group.
  frame[0]->setDedicatedFileItem(file);
}

void Group::setDedicatedParameterFileItem(FileItemData *file) {
  EmbedItemData::setDedicatedParameterFileItem(file);
  // Frame "I"'s settings stand in the group's own element, so in the group's file.
  frame[0]->setDedicatedParameterFileItem(dedicatedFileItem);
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

// Relies on position, not on the name: the result is whatever element follows observers, and null
// when the group has no observers container.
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

// The container is given by the singular kind name, such as "Frame", not by the element name
// "frames". The first child of that name wins; an unknown kind gives null.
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

// Only takes the pointer out of the list; the caller does the deleting.
template<class T> static bool eraseFrom(std::vector<T *> &list, Element *e) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == e) {
      list.erase(it);
      return true;
    }
  return false;
}

void Group::removeElement(Element *e) {
  if (!e || e == frame[0])
    return; // frame "I" belongs to the group
  // Only a child found in a list is deleted: anything else is not the group's to delete.
  if (eraseFrom(frame, e) || eraseFrom(contour, e) || eraseFrom(group, e) || eraseFrom(object, e) ||
      eraseFrom(link, e) || eraseFrom(constraint, e) || eraseFrom(observer, e))
    delete e;
}

// For kind 3, objects, the first four leading names are passed: frameOfReference, frames, contours
// and groups. The new element therefore lands behind these and before links, if present. While the
// group has no element yet, as in the constructor's addFrame, nothing is created and null is
// returned.
DOMElement *Group::container(int kind) {
  DOMElement **containers[] = {&frames, &contours, &groups, &objects, &links, &constraints, &observers};
  if (!*containers[kind] && element) {
    // A group read without this container (every one is optional) gets it at its place with
    // the first child added: after the group's own properties and the containers before it.
    const Plexary::FQN leading[] = {JORVAK % "frameOfReference", JORVAK % containerNames[0], JORVAK % containerNames[1],
                                    JORVAK % containerNames[2],  JORVAK % containerNames[3], JORVAK % containerNames[4],
                                    JORVAK % containerNames[5]};
    *containers[kind] =
      createContainerAt(element, JORVAK % containerNames[kind], std::vector<Plexary::FQN>(leading, leading + kind + 1));
  }
  return *containers[kind];
}

UnknownGroup::UnknownGroup() { icon = Utils::unknownIcon("group.svg"); }

// The two tags name the settings in the parent's element that removeXMLElements of this frame
// takes out.
InternalFrame::InternalFrame(const QString &name, const Plexary::FQN &visuTag_, const Plexary::FQN &plotTag_)
  : internalName(name), visuTag(visuTag_), plotTag(plotTag_) {}

QDialog *UnknownGroup::createPropertyDialog() { return makeItemDialog(getXMLTypeStatic(), this); }

}
