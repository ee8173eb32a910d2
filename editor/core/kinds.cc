#include "editor/core/kinds.h"
#include "editor/core/item_dialogs.h"
#include "editor/core/utils.h"
#include <algorithm>

namespace JorvakGUI {

Frame::Frame() { icon = Utils::editorIcon("frame.svg"); }
Contour::Contour() { icon = Utils::editorIcon("contour.svg"); }
Object::Object() { icon = Utils::editorIcon("body.svg"); }
Link::Link() { icon = Utils::editorIcon("link.svg"); }
Constraint::Constraint() { icon = Utils::editorIcon("constraint.svg"); }
Observer::Observer() { icon = Utils::editorIcon("observer.svg"); }

namespace {
// The kind's icon with the mark of an element the editor does not know painted over it.
QIcon unknownIcon(const char *kindIcon) {
  return QIcon(new OverlayIconEngine(Utils::iconFile(kindIcon).toStdString(),
                                     Utils::iconFile("unknownelement.svg").toStdString()));
}
}

UnknownFixedRelativeFrame::UnknownFixedRelativeFrame() = default;
UnknownNodeFrame::UnknownNodeFrame() = default;
UnknownContour::UnknownContour() { icon = unknownIcon("contour.svg"); }
UnknownObject::UnknownObject() = default;
UnknownLink::UnknownLink() { icon = unknownIcon("link.svg"); }
UnknownConstraint::UnknownConstraint() { icon = unknownIcon("constraint.svg"); }
UnknownObserver::UnknownObserver() = default;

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

Element *Body::getChildByContainerAndName(const QString &container, const QString &name) const {
  if (container == "Frame")
    return getFrame(name);
  if (container == "Contour")
    return getContour(name);
  return nullptr;
}

namespace {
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

void Body::updateStatus() {
  Element::updateStatus();
  for (auto *e : frame)
    e->updateStatus();
  for (auto *e : contour)
    e->updateStatus();
  emitDataChangedOnChildren();
}

}
