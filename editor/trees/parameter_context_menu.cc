/*
 * Builds the menus for a single parameter and for the parameters row of an item. Both read the
 * item while being built to decide which entries can be used. The entries for one parameter hand
 * no parameter to the main window, while import, paste and remove all pass the stored item, which
 * must therefore outlive the menu.
 */
#include "editor/trees/parameter_context_menu.h"
#include "editor/core/kinds.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/parameter.h"
#include "editor/core/utils.h"
#include "editor/trees/type_choice_menu.h"
#include "editor/trees/view_menu.h"
#include <QAction>

namespace JorvakGUI {

namespace {
QAction *addEntry(QMenu *menu, const QString &text, const char *themeIcon, const QKeySequence &shortcut = {}) {
  auto *action = new QAction(Utils::themeIcon(themeIcon), text, menu);
  action->setShortcut(shortcut);
  menu->addAction(action);
  return action;
}
}

ParameterContextMenu::ParameterContextMenu(Parameter *parameter_, QWidget *parent) : QMenu(parent), parameter(parameter_) {
  QAction *edit = addEntry(this, "Edit", "document-properties", QKeySequence("Ctrl+E"));
  connect(edit, &QAction::triggered, this, [] { mw->openParameterEditor(true); });
  addSeparator();
  QAction *copy = addEntry(this, "Copy", "edit-copy", QKeySequence::Copy);
  connect(copy, &QAction::triggered, this, [] { mw->copyParameter(false); });
  QAction *cut = addEntry(this, "Cut", "edit-cut", QKeySequence::Cut);
  connect(cut, &QAction::triggered, this, [] { mw->copyParameter(true); });
  addSeparator();
  EmbedItemData *item = parameter->getParent();
  // Without an item the position is -1 and the count 0, which disables both moves. With three
  // parameters, index 0 can only move down and index 2 only up.
  const int i = item ? item->getIndexOfParameter(parameter) : -1;
  const int n = item ? item->getNumberOfParameters() : 0;
  QAction *up = addEntry(this, "Move up", "go-up", QKeySequence("Ctrl+Up"));
  up->setEnabled(i > 0);
  connect(up, &QAction::triggered, this, [] { mw->moveParameter(true); });
  QAction *down = addEntry(this, "Move down", "go-down", QKeySequence("Ctrl+Down"));
  // The test for i >= 0 matters when the item doesn't know the parameter: -1 < n - 1 would hold
  // for any n above 0.
  down->setEnabled(i >= 0 && i < n - 1);
  connect(down, &QAction::triggered, this, [] { mw->moveParameter(false); });
  addSeparator();
  QAction *remove = addEntry(this, "Remove", "edit-delete", QKeySequence::Delete);
  connect(remove, &QAction::triggered, this, [] { mw->removeParameter(); });
}

ParametersContextMenu::ParametersContextMenu(EmbedItemData *item_, const QString &title, QWidget *parent)
  : QMenu(title, parent), item(item_) {
  setToolTipsVisible(true);
  // An internal frame gets none of the editing entries, only the view submenu at the end.
  if (!dynamic_cast<InternalFrame *>(item)) {
    // Editing the XML, exporting and removing all need at least one parameter; import, paste and
    // adding also work on an empty list.
    const bool some = item->getNumberOfParameters() > 0;
    QAction *xml = addEntry(this, "Edit XML", "document-properties");
    xml->setEnabled(some);
    connect(xml, &QAction::triggered, this, [] { mw->editParametersSource(); });
    addSeparator();
    QAction *save = addEntry(this, "Export parameters to file...", "document-save-as");
    save->setEnabled(some);
    connect(save, &QAction::triggered, this, [] { mw->exportParameters(); });
    addSeparator();
    QAction *import = addEntry(this, "Import/Reference parameters from file...", "document-open");
    import->setToolTip("Import parameters from a file or use the XML 'Embed' functionality to reference a external "
                       "parameter file.");
    connect(import, &QAction::triggered, this, [this] { mw->loadParameter(item); });
    QAction *paste = addEntry(this, "Paste", "edit-paste", QKeySequence::Paste);
    // The entry is enabled by the clipboard as it is now, but the handler reads the clipboard
    // again when clicked, so it pastes what is there at that moment.
    paste->setEnabled(mw->getParameterClipboard() != nullptr);
    connect(paste, &QAction::triggered, this, [this] { mw->pasteParameter(item, mw->getParameterClipboard()); });
    addSeparator();
    QAction *removeAll = addEntry(this, "Remove all", "edit-delete");
    removeAll->setEnabled(some);
    connect(removeAll, &QAction::triggered, this, [this] { mw->removeParameter(item); });
    addSeparator();
    // The add entries come from a template shared with other menus, here instantiated for
    // parameters and given the item that receives the new one.
    createContextMenuFor<Parameter>(this, item, "Add '");
  }
  addSeparator();
  addMenu(new ViewMenu(this));
}

}
