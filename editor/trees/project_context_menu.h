#ifndef JORVAKGUI_TREES_PROJECT_CONTEXT_MENU_H
#define JORVAKGUI_TREES_PROJECT_CONTEXT_MENU_H

// The menus of the project's row and of its solver's row in the element tree.

#include "editor/core/export.h"
#include <QMenu>

namespace JorvakGUI {

//! Edit, Edit XML and View.
class JORVAKGUI_EXPORT ProjectContextMenu : public QMenu {
  public:
    explicit ProjectContextMenu(QWidget *parent = nullptr);
};

//! Edit, Edit XML, export, import (replacing the solver), one entry per solver class, View.
class JORVAKGUI_EXPORT SolverContextMenu : public QMenu {
  public:
    explicit SolverContextMenu(QWidget *parent = nullptr);
};

}

#endif
