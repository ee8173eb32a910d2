/*
 * Turns menus, tree models and project texts into plain values that a test can compare. A menu is
 * walked action by action without being shown, and becomes either full entries, whose equality and
 * printing are defined here, or a short list of texts. The icon theme is installed by the
 * fixture's constructor, so the icon names in a dump come from known files. A project goes from
 * text through `root` to `load`, which makes it known to the window before creating it.
 */
#include "editor/tests/trees_fixture.h"
#include "testsupport/temp_directory.h"
#include <memory>
#include <ostream>
#include <QAction>
#include <QDir>
#include <QIcon>

namespace jorvakgui_test {

// Covers all eight fields. A field added to the entry has to be added here and in the output
// below, or a difference in it goes unnoticed.
bool MenuEntry::operator==(const MenuEntry &o) const {
  return text == o.text && separator == o.separator && enabled == o.enabled && checked == o.checked &&
         shortcut == o.shortcut && themeIcon == o.themeIcon && toolTip == o.toolTip && submenu == o.submenu;
}

// Prints a flag only where it departs from the default, so an ordinary entry shows its strings
// alone.
std::ostream &operator<<(std::ostream &out, const MenuEntry &e) {
  return out << "{'" << e.text << "'" << (e.separator ? " sep" : "") << (e.enabled ? "" : " disabled")
             << (e.checked ? " checked" : "") << " key '" << e.shortcut << "' icon '" << e.themeIcon << "' tip '"
             << e.toolTip << "' sub '" << e.submenu << "'}";
}

std::vector<MenuEntry> dumpMenu(const QMenu *menu) {
  std::vector<MenuEntry> entries;
  for (const QAction *a : menu->actions()) {
    MenuEntry e;
    e.separator = a->isSeparator();
    e.enabled = a->isEnabled();
    e.checked = a->isChecked();
    e.shortcut = a->shortcut().toString(QKeySequence::PortableText).toStdString();
    e.themeIcon = a->icon().name().toStdString();
    // A separator keeps an empty text and tool tip; only its flags, shortcut and icon name are
    // taken over.
    if (!e.separator) {
      e.text = a->text().toStdString();
      // An action without a tool tip of its own answers with its text.
      QString automatic = a->text();
      // Mirrors how Qt derives a tool tip from the text: "&Save as..." gives "Save as". A tip
      // equal to that counts as none and stays empty in the entry.
      automatic.remove("...").remove('&');
      if (a->toolTip() != automatic)
        e.toolTip = a->toolTip().toStdString();
    }
    if (a->menu())
      e.submenu = a->menu()->title().toStdString();
    entries.push_back(e);
  }
  return entries;
}

std::vector<std::string> menuTexts(const QMenu *menu) {
  std::vector<std::string> texts;
  for (const QAction *a : menu->actions())
    texts.push_back(a->isSeparator() ? "-" : a->menu() ? a->menu()->title().toStdString() + ">" : a->text().toStdString());
  return texts;
}

// Searches depth first and returns the first match. The text is compared in full, mnemonic "&"
// included, and an action that opens a submenu is not a match itself, only what lies inside it.
QAction *findAction(const QMenu *menu, const std::string &text) {
  for (QAction *a : menu->actions()) {
    if (a->text().toStdString() == text && !a->menu())
      return a;
    if (a->menu())
      if (QAction *found = findAction(a->menu(), text))
        return found;
  }
  return nullptr;
}

void installFixtureTheme() {
  // Kept to the end of the process (Qt reads the theme whenever an icon is asked for), then
  // removed with the directory's object.
  static const auto themes = [] {
    auto d = std::make_unique<jorvak_test::TestDirectory>("jorvakgui-theme-", jorvak_test::TestDirectory::Home::keep);
    const std::string theme = *d / "fixture";
    QDir().mkpath(QString::fromStdString(theme + "/scalable"));
    jorvak_test::writeFile(theme + "/index.theme",
                           "[Icon Theme]\nName=fixture\nDirectories=scalable\n\n[scalable]\nSize=16\nType=Scalable\n"
                           "MinSize=8\nMaxSize=512\n");
    for (const char *name : {"document-properties", "document-save-as", "edit-copy", "edit-cut", "edit-delete",
                             "go-up", "go-down", "document-open", "edit-paste"})
      jorvak_test::writeFile(theme + "/scalable/" + name + ".svg",
                             "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                             "<rect width='16' height='16' fill='green'/></svg>");
    // This replaces the search paths, so a theme installed on the desktop is not found there. The
    // files are written before the theme is named, so that they exist when Qt reads it.
    QIcon::setThemeSearchPaths({QString::fromStdString(d->path())});
    QIcon::setThemeName("fixture");
    return d;
  }();
  (void)themes;
}

// With parameters the project is wrapped in an Embed element. That element declares the pv prefix
// itself, since it stands outside the project element that carries the other declarations.
std::string projectText(const std::string &systemContent, const std::string &projectParameters) {
  const std::string project = "<x:JorvakProject name='Project'" + xmlns() + "><pv:evaluator>xmlflat</pv:evaluator>" +
                              "<DynamicSystemSolver name='S'>" + systemContent +
                              "</DynamicSystemSolver><DOPRI5Integrator/></x:JorvakProject>";
  if (projectParameters.empty())
    return project;
  return "<pv:Embed xmlns:pv='" + std::string(Plexary::plexaryURI) + "'><pv:Parameter>" + projectParameters +
         "</pv:Parameter>" + project + "</pv:Embed>";
}

std::unique_ptr<JorvakGUI::Project> TreesTest::load(const std::string &text) {
  // The registry is emptied first, so elements of an earlier project do not stay in it. The window
  // gets a bare pointer while the caller owns the project; the fixture's destructor sets the
  // window's project back to null.
  window.getElementRegistry().clear();
  std::unique_ptr<JorvakGUI::Project> p(JorvakGUI::Embed<JorvakGUI::Project>::create(root(text), nullptr));
  window.setProject(p.get());
  p->create();
  return p;
}

// Reads the display text of column 0 for the direct children of `parent`; deeper rows are not
// visited.
std::vector<std::string> TreesTest::rowNames(const QAbstractItemModel *model, const QModelIndex &parent) {
  std::vector<std::string> names;
  for (int r = 0; r < model->rowCount(parent); ++r)
    names.push_back(model->index(r, 0, parent).data().toString().toStdString());
  return names;
}

}
