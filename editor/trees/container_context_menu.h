#ifndef JORVAKGUI_TREES_CONTAINER_CONTEXT_MENU_H
#define JORVAKGUI_TREES_CONTAINER_CONTEXT_MENU_H

// The menus of the container rows of the element tree (frames, contours, ... of a group or
// body): import or reference a child from a file, paste the element clipboard's element (only
// when it is of the list's kind, decided when the menu is built) and add a new child of any
// registered class. The owning element receives the child.

#include "editor/core/export.h"
#include <QMenu>

namespace JorvakGUI {

class Element;

//! The import and paste entries of a frames list (never opened alone).
class JORVAKGUI_EXPORT FramesContextMenu : public QMenu {
  public:
    FramesContextMenu(Element *element, const QString &title = QString(), QWidget *parent = nullptr);
};

class JORVAKGUI_EXPORT FixedRelativeFramesContextMenu : public FramesContextMenu {
  public:
    FixedRelativeFramesContextMenu(Element *element, const QString &title = QString(), QWidget *parent = nullptr);
};

class JORVAKGUI_EXPORT NodeFramesContextMenu : public FramesContextMenu {
  public:
    NodeFramesContextMenu(Element *element, const QString &title = QString(), QWidget *parent = nullptr);
};

#define JORVAKGUI_CONTAINER_MENU(Class)                                                                            \
  class JORVAKGUI_EXPORT Class : public QMenu {                                                                    \
    public:                                                                                                        \
      Class(Element *element, const QString &title = QString(), QWidget *parent = nullptr);                        \
  };

JORVAKGUI_CONTAINER_MENU(ContoursContextMenu)
JORVAKGUI_CONTAINER_MENU(GroupsContextMenu)
JORVAKGUI_CONTAINER_MENU(ObjectsContextMenu)
JORVAKGUI_CONTAINER_MENU(LinksContextMenu)
JORVAKGUI_CONTAINER_MENU(ConstraintsContextMenu)
JORVAKGUI_CONTAINER_MENU(ObserversContextMenu)

#undef JORVAKGUI_CONTAINER_MENU

}

#endif
