/*
 * Builds the menus of the project and of its solver. Both start with the same two edit entries and
 * end with the view submenu; the solver's menu puts export, import and the choice of a solver
 * class in between. The entries act through the main window, so neither menu stores an item.
 */
#include "editor/trees/project_context_menu.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/project.h"
#include "editor/core/solver.h"
#include "editor/core/utils.h"
#include "editor/trees/type_choice_menu.h"
#include "editor/trees/view_menu.h"
#include <QAction>

namespace JorvakGUI {

namespace {
// The menu serves as parent of the actions and as context of the connections, so both end with it.
void addEditEntries(QMenu *menu) {
  auto *edit = new QAction(Utils::themeIcon("document-properties"), "Edit", menu);
  edit->setShortcut(QKeySequence("Ctrl+E"));
  QObject::connect(edit, &QAction::triggered, menu, [] { mw->openElementEditor(true); });
  menu->addAction(edit);
  auto *xml = new QAction(Utils::themeIcon("document-properties"), "Edit XML", menu);
  QObject::connect(xml, &QAction::triggered, menu, [] { mw->editElementSource(); });
  menu->addAction(xml);
  menu->addSeparator();
}
}

ProjectContextMenu::ProjectContextMenu(QWidget *parent) : QMenu(parent) {
  addEditEntries(this);
  addMenu(new ViewMenu(this));
}

SolverContextMenu::SolverContextMenu(QWidget *parent) : QMenu(parent) {
  // Needed for the import entry's tooltip, which QMenu would otherwise not show.
  setToolTipsVisible(true);
  addEditEntries(this);
  auto *save = new QAction(Utils::themeIcon("document-save-as"), "Export solver to file...", this);
  connect(save, &QAction::triggered, this, [] { mw->exportElement("Export Solver"); });
  addAction(save);
  addSeparator();
  auto *import = new QAction(Utils::themeIcon("document-open"), "Import/Reference solver from file (replacing the Solver) ...", this);
  import->setToolTip("Import a solver from a file or use the XML 'Embed' functionality to reference a external solver file.");
  // The file is loaded on behalf of the project, and the result then becomes the argument that
  // replaces the solver.
  connect(import, &QAction::triggered, this,
          [] { mw->createSolver(mw->loadEmbedItemData(mw->getProject(), "Import/Reference Solver")); });
  addAction(import);
  addSeparator();
  // No item is passed: a solver is selected in place of the present one, not added to a list.
  createContextMenuFor<Solver>(this, nullptr, "Select '");
  addSeparator();
  addMenu(new ViewMenu(this));
}

}
