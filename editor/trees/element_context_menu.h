#ifndef JORVAKGUI_TREES_ELEMENT_CONTEXT_MENU_H
#define JORVAKGUI_TREES_ELEMENT_CONTEXT_MENU_H

// The context menus of model elements in the element tree. Each entry calls one operation of
// the main window, which works on the tree's current item (the row clicked); the element
// given only decides what is enabled and how it looks, once, when the menu is built.

#include "editor/core/export.h"
#include <QMenu>

namespace JorvakGUI {

class Element;
class Frame;
class Contour;
class Group;
class Object;
class Link;
class Constraint;
class Observer;

//! Edit; with `saveable` Edit XML and Export; with `removable` Copy, Cut, Remove,
//! Array/Pattern and Enable.
class JORVAKGUI_EXPORT ElementContextMenu : public QMenu {
  public:
    ElementContextMenu(Element *element, QWidget *parent, bool removable, bool saveable = true);
};

//! The system's menu: not removable; it imports a replacement system.
class JORVAKGUI_EXPORT DynamicSystemSolverContextMenu : public ElementContextMenu {
  public:
    DynamicSystemSolverContextMenu(Element *system, QWidget *parent);
};

// The menus of the seven kinds: the element's entries, Move up, Move down and View.
#define JORVAKGUI_KIND_MENU(Class, Kind)                                                                           \
  class JORVAKGUI_EXPORT Class : public ElementContextMenu {                                                       \
    public:                                                                                                        \
      Class(Kind *element, QWidget *parent = nullptr, bool removable = true);                                      \
  };

JORVAKGUI_KIND_MENU(FrameContextMenu, Frame)
JORVAKGUI_KIND_MENU(ContourContextMenu, Contour)
JORVAKGUI_KIND_MENU(GroupContextMenu, Group)
JORVAKGUI_KIND_MENU(ObjectContextMenu, Object)
JORVAKGUI_KIND_MENU(LinkContextMenu, Link)
JORVAKGUI_KIND_MENU(ConstraintContextMenu, Constraint)
JORVAKGUI_KIND_MENU(ObserverContextMenu, Observer)

#undef JORVAKGUI_KIND_MENU

}

#endif
