#ifndef JORVAKGUI_TREES_TYPE_CHOICE_MENU_H
#define JORVAKGUI_TREES_TYPE_CHOICE_MENU_H

// The block of class choices of a context menu: one entry (prefix, display name, "'") per
// class the object factory holds for a kind, in submenus that follow each class's type path
// below the kind ("Mechanical link" gives "Mechanical links"). In every menu the submenus come
// first, sorted by title, then the entries by name; the kind's own class, when registered,
// heads the block and a separator closes it. A submenu that holds only another submenu takes
// over that one's entries. Choosing an entry makes a new object of the class and hands it to
// the main window's add (or select) operation of the kind.

#include "editor/core/export.h"
#include "editor/core/object_factory.h"
#include <functional>
#include <typeinfo>
#include <QString>

class QMenu;

namespace JorvakGUI {

class TreeItemData;

//! Appends the block for the classes of `list` (records of classes below `kind`) to `menu`;
//! `choose` runs with the record of the entry chosen. Nothing for an empty list.
JORVAKGUI_EXPORT void addTypeChoices(QMenu *menu, const ObjectFactory::Kinds &list, const std::type_info &kind,
                                     const QString &prefix,
                                     const std::function<void(const ObjectFactory::Funcs *)> &choose);

//! The block for kind T (Group, Contour, FixedRelativeFrame, NodeFrame, Object, Link,
//! Constraint, Observer, Solver, Parameter): the new object goes to `item` (the element that
//! owns the container, the item that owns the parameters; unused for the solver).
template<class T>
void createContextMenuFor(QMenu *menu, TreeItemData *item, const QString &prefix);

}

#endif
