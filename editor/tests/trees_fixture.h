#ifndef JORVAKGUI_TESTS_TREES_FIXTURE_H
#define JORVAKGUI_TESTS_TREES_FIXTURE_H

// What the tree and menu tests share: a project read from text through the fake window, the
// dump of a menu (built, never run), and a desktop icon theme of the nine names the menus use.

#include "editor/core/embed.h"
#include "editor/core/project.h"
#include "editor/tests/model_fixture.h"
#include <memory>
#include <string>
#include <vector>
#include <QAbstractItemModel>
#include <QMenu>

namespace jorvakgui_test {

//! One action of a menu as the user sees it.
struct MenuEntry {
    std::string text;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    std::string shortcut;
    std::string themeIcon;
    std::string toolTip;
    std::string submenu;
    bool operator==(const MenuEntry &o) const;
};
std::ostream &operator<<(std::ostream &out, const MenuEntry &e);

//! The entries of the menu, in order.
std::vector<MenuEntry> dumpMenu(const QMenu *menu);
//! Texts of the entries, "-" for a separator and "name>" for a submenu.
std::vector<std::string> menuTexts(const QMenu *menu);
//! The action of that text (searched in the submenus too), or null.
QAction *findAction(const QMenu *menu, const std::string &text);

//! Installs a desktop icon theme holding the nine icons of the menus (once per process).
void installFixtureTheme();

//! The model elements written with the vocabularies' namespaces.
std::string projectText(const std::string &systemContent, const std::string &projectParameters = "");

class TreesTest : public ModelTest {
  protected:
    TreesTest() { installFixtureTheme(); }
    ~TreesTest() override { window.setProject(nullptr); }
    //! Reads the project as the window opens one.
    std::unique_ptr<JorvakGUI::Project> load(const std::string &text);
    //! The row names below `parent`.
    static std::vector<std::string> rowNames(const QAbstractItemModel *model, const QModelIndex &parent);
};

}

#endif
