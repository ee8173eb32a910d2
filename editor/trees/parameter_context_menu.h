#ifndef JORVAKGUI_TREES_PARAMETER_CONTEXT_MENU_H
#define JORVAKGUI_TREES_PARAMETER_CONTEXT_MENU_H

// The menus of the parameter view: of one parameter (edit, copy, cut, move, remove) and of an
// item's parameters row (edit XML, export, import, paste, remove all, add one of each
// parameter class). What is enabled is decided when the menu is built.

#include "editor/core/export.h"
#include <QMenu>

namespace JorvakGUI {

class EmbedItemData;
class Parameter;

class JORVAKGUI_EXPORT ParameterContextMenu : public QMenu {
  public:
    ParameterContextMenu(Parameter *parameter, QWidget *parent = nullptr);

  private:
    Parameter *parameter;
};

//! `item` must not be null. For an internal frame only the view submenu.
class JORVAKGUI_EXPORT ParametersContextMenu : public QMenu {
  public:
    ParametersContextMenu(EmbedItemData *item, const QString &title = QString(), QWidget *parent = nullptr);

  private:
    EmbedItemData *item;
};

}

#endif
