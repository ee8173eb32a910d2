/*
 * Fills the menu from a fixed table, one action per row, each passing its row's depth to the main
 * window when triggered.
 */
#include "editor/trees/view_menu.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/utils.h"
#include <QAction>

namespace JorvakGUI {

namespace {
// `depth` is the deepest level still opened, counting the current item as 0: "Expand to depth 3"
// passes 2 and opens levels 0, 1 and 2, while -1 opens none.
struct ViewAction {
    const char *text;
    const char *shortcut;
    int depth;
    const char *icon;
};
// "Expand to depth N" opens N levels: the walk opens levels k <= depth below the current item.
const ViewAction viewActions[] = {
  {"Expand to depth 0", "0", -1, "expanded.svg"}, {"Expand to depth 1", "1", 0, "expanded.svg"},
  {"Expand to depth 2", "2", 1, "expanded.svg"},  {"Expand to depth 3", "3", 2, "expanded.svg"},
  {"Expand to depth 4", "4", 3, "expanded.svg"},  {"Expand to depth 5", "5", 4, "expanded.svg"},
  {"Expand all", "Shift++", 1000, "expanded.svg"}, {"Collapse all", "Shift+-", -1, "collapsed.svg"},
};
}

ViewMenu::ViewMenu(QWidget *parent) : QMenu("View", parent) {
  for (const ViewAction &a : viewActions) {
    auto *action = new QAction(Utils::editorIcon(a.icon), a.text, this);
    action->setShortcut(QKeySequence(a.shortcut));
    const int depth = a.depth;
    // mw is tested at each trigger, so the menu can be built before a main window exists.
    connect(action, &QAction::triggered, this, [depth] {
      if (mw)
        mw->expandToDepth(depth);
    });
    addAction(action);
  }
}

}
