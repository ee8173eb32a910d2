#ifndef JORVAKGUI_TREES_VIEW_MENU_H
#define JORVAKGUI_TREES_VIEW_MENU_H

// The "View" submenu of the context menus of the element and parameter trees: eight actions
// that unfold the focused view from its current item to a fixed depth (through the window's
// expandToDepth). The actions change neither the model nor the document.

#include "editor/core/export.h"
#include <QMenu>

namespace JorvakGUI {

class JORVAKGUI_EXPORT ViewMenu : public QMenu {
  public:
    explicit ViewMenu(QWidget *parent = nullptr);
};

}

#endif
