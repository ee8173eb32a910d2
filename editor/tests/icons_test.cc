// The icons of the editor's actions: each theme name the menus use has a drawing of the editor,
// which stands in where the desktop theme lacks the icon (Debian's default theme has symbolic
// icons only), and a theme that has the icon wins.
#include "editor/core/utils.h"
#include "editor/tests/window_helpers.h"
#include "testsupport/temp_directory.h"
#include <filesystem>
#include <fstream>
#include <string>
#include <gtest/gtest.h>
#include <QIcon>
#include <QImage>
#include <QPixmap>

using namespace JorvakGUI;
using window_test::paints;

namespace {

// The theme names the menus and context menus ask for.
const char *const themeNames[] = {"document-new",   "document-open",   "document-save", "document-save-as",
                                  "document-send",  "document-properties", "application-exit", "edit-copy",
                                  "edit-cut",       "edit-paste",      "edit-delete",   "edit-undo",
                                  "edit-redo",      "go-up",           "go-down",       "help-about",
                                  "help-contents",  "help-relnotes",   "help-xml"};
// The drawings of the tool bars and the echo view.
const char *const toolIcons[] = {"kill.svg", "glimra.svg",  "plotrana.svg", "eigenanalysis.svg", "state_table.svg",
                                 "FMI_bare.svg", "fbt.svg", "debug.svg",    "convert.svg",       "info.svg",
                                 "warn.svg",  "error.svg",  "deprecated.svg", "debugBlue.svg",   "debugBlueEnable.svg"};

class ThemeIcons : public ::testing::Test {
  protected:
    void SetUp() override {
      paths = QIcon::themeSearchPaths();
      theme = QIcon::themeName();
    }
    void TearDown() override {
      QIcon::setThemeSearchPaths(paths);
      QIcon::setThemeName(theme);
    }
    QStringList paths;
    QString theme;
    jorvak_test::TestDirectory dir{"jorvakgui-icons-"};
};

TEST_F(ThemeIcons, EveryActionHasADrawingWhereTheThemeHasNone) {
  QIcon::setThemeSearchPaths({QString::fromStdString(dir.path())});
  QIcon::setThemeName("none-such");
  for (const char *name : themeNames) {
    const QIcon icon = Utils::themeIcon(name);
    EXPECT_TRUE(paints(icon)) << name;
    EXPECT_EQ(icon.cacheKey(), Utils::editorIcon(QString(name) + ".svg").cacheKey()) << name;
  }
  for (const char *file : toolIcons)
    EXPECT_TRUE(paints(Utils::editorIcon(file))) << file;
}

TEST_F(ThemeIcons, AThemesOwnIconWins) {
  const std::string themeDir = dir / "fixture";
  std::filesystem::create_directories(themeDir + "/scalable/actions");
  std::ofstream(themeDir + "/index.theme") << "[Icon Theme]\nName=fixture\nDirectories=scalable/actions\n\n"
                                              "[scalable/actions]\nSize=64\nType=Scalable\nMinSize=8\nMaxSize=512\n";
  std::ofstream(themeDir + "/scalable/actions/document-save.svg")
    << "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'><rect width='64' height='64' fill='#00ff00'/></svg>";
  QIcon::setThemeSearchPaths({QString::fromStdString(dir.path())});
  QIcon::setThemeName("fixture");
  const QIcon own = Utils::themeIcon("document-save");
  EXPECT_EQ(own.name(), "document-save");
  EXPECT_EQ(own.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(0, 255, 0));
  // A name the theme lacks still has the editor's drawing.
  EXPECT_EQ(Utils::themeIcon("edit-cut").cacheKey(), Utils::editorIcon("edit-cut.svg").cacheKey());
}

}
