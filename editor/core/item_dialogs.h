#ifndef JORVAKGUI_CORE_ITEM_DIALOGS_H
#define JORVAKGUI_CORE_ITEM_DIALOGS_H

// The property dialogs of the core's items (parameters, the project, the fallback items of
// unknown elements) are made by the dialogs layer, which installs one maker per item class,
// by the class's element name, when the library loads: the core may not include that layer.

#include "editor/core/export.h"
#include "xmlhelper/dom.h"

class QDialog;

namespace JorvakGUI {

class TreeItemData;

using ItemDialogMaker = QDialog *(*)(TreeItemData *item);
JORVAKGUI_EXPORT void setItemDialogMaker(const Plexary::FQN &xmlType, ItemDialogMaker make);
//! A new dialog for the item by the maker installed for `xmlType` (owned by the caller); null
//! without one.
JORVAKGUI_EXPORT QDialog *makeItemDialog(const Plexary::FQN &xmlType, TreeItemData *item);

}

#endif
