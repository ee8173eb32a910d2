/*
 * Defines the rows that stand for an element's child lists, all from one macro that takes the
 * row's name, its overlay symbol and the menu to open. The constructor hands the element to the
 * base class and composes the icon; the menu is made only when it is asked for.
 */
#include "editor/trees/container_items.h"
#include "editor/core/element.h"
#include "editor/core/utils.h"
#include "editor/trees/container_context_menu.h"

namespace JorvakGUI {

namespace {
// The QIcon takes ownership of the engine, so nothing here has to delete it.
QIcon containerIcon(const char *overlay) {
  return QIcon(new OverlayIconEngine(Utils::iconFile("container.svg").toStdString(), Utils::iconFile(overlay).toStdString()));
}
}

// `menu` is an expression, not a value: it is evaluated anew on every createContextMenu() call,
// with `element` being the item's member there. The menus built below have no parent, so the
// caller has to dispose of them.
#define JORVAKGUI_CONTAINER_ITEM(Class, name, overlay, menu)                                                       \
  Class::Class(Element *element) : ContainerItemData(element) { icon = containerIcon(overlay); }                   \
  QString Class::getName() const { return name; }                                                                  \
  QMenu *Class::createContextMenu() { return menu; }

JORVAKGUI_CONTAINER_ITEM(FrameItemData, "frames", "frame.svg", element->createFrameContextMenu())
JORVAKGUI_CONTAINER_ITEM(ContourItemData, "contours", "contour.svg", new ContoursContextMenu(element, "", nullptr))
JORVAKGUI_CONTAINER_ITEM(GroupItemData, "groups", "group.svg", new GroupsContextMenu(element, "", nullptr))
JORVAKGUI_CONTAINER_ITEM(ObjectItemData, "objects", "body.svg", new ObjectsContextMenu(element, "", nullptr))
JORVAKGUI_CONTAINER_ITEM(LinkItemData, "links", "link.svg", new LinksContextMenu(element, "", nullptr))
JORVAKGUI_CONTAINER_ITEM(ConstraintItemData, "constraints", "constraint.svg",
                         new ConstraintsContextMenu(element, "", nullptr))
JORVAKGUI_CONTAINER_ITEM(ObserverItemData, "observers", "observer.svg", new ObserversContextMenu(element, "", nullptr))

}
