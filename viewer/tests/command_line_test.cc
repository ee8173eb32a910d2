// The main window's argument list: what it consumes, what it leaves, what it opens.
#include <filesystem>
#include <QDoubleSpinBox>
#include <QTreeWidget>
#include <Inventor/nodes/SoCamera.h>
#include "viewer/tests/window_fixture.h"

namespace {

using GlimraGUI::MainWindow;
using glimra_test::WindowTest;

// The smallest document the viewer opens: a group without children. The name goes into the
// attribute unescaped, so it must not contain XML special characters.
std::string emptyGroup(const std::string &name) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Group name=\"" + name + "\" xmlns=\"http://www.jorvak.org/Glimra\"/>\n";
}

TEST_F(WindowTest, DirectoryOpensItsVisualisationFilesInNameOrder) {
  std::string d = dir / "models";
  std::filesystem::create_directory(d);
  // Created in reverse, so that the expected order cannot come from the order of creation.
  for (const char *name : {"b", "A"})
    jorvak_test::writeFile(d + "/" + name + ".glmrx", emptyGroup(name));
  // This file and the next hold valid groups too; their endings alone keep them from being opened.
  jorvak_test::writeFile(d + "/c.xml", emptyGroup("c"));
  jorvak_test::writeFile(d + "/x.glmrx.bak", emptyGroup("x"));
  make({d, "--autoExit", "--maximized"});
  EXPECT_EQ(topLevelTexts(), (std::vector<std::string>{d + "/A.glmrx", d + "/b.glmrx"}));
  // The directory is consumed, while options not handled at this stage stay in their order.
  EXPECT_EQ(arguments, (std::list<std::string>{"--autoExit", "--maximized"}));
}

TEST_F(WindowTest, FilesThatDoNotOpenStayInTheList) {
  jorvak_test::writeFile(dir / "data.txt", "no XML here\n");
  jorvak_test::writeFile(dir / "good.glmrx", emptyGroup("good"));
  // One file that is no XML, one good file and one that does not exist: the good one must open
  // despite its neighbours. The unhandled option has to keep its value next to it.
  make({dir / "data.txt", dir / "good.glmrx", dir / "missing.glmrx", "--hdf5RefreshDelta", "0"});
  EXPECT_EQ(topLevelTexts(), (std::vector<std::string>{dir / "good.glmrx"}));
  EXPECT_EQ(arguments, (std::list<std::string>{dir / "data.txt", dir / "missing.glmrx", "--hdf5RefreshDelta", "0"}));
  EXPECT_NE(status().find("data.txt"), std::string::npos) << status();
}

// The arguments given to the window, those expected to remain in the list afterwards, and a check
// of the window's state.
struct ArgCase {
  const char *name;
  std::list<std::string> args;
  std::list<std::string> left;
  std::function<void(MainWindow &)> check;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const ArgCase &c, std::ostream *os) { *os << c.name; }

class Options : public WindowTest, public testing::WithParamInterface<ArgCase> {};

TEST_P(Options, AreConsumedAndTakeEffect) {
  const ArgCase &c = GetParam();
  MainWindow &w = make(c.args);
  EXPECT_EQ(arguments, c.left);
  c.check(w);
}

// The cases also fix the edges of parsing. An option missing its value stays in the list and
// leaves the speed at 1, whereas an unreadable value is consumed and gives 0. One occurrence of an
// option is taken, so a second --play remains. The names become test names and must be unique,
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
  Cases, Options,
  testing::Values(
    ArgCase{"play_wins_over_lastframe", {"--lastframe", "--play"}, {"--lastframe"},
            [](MainWindow &w) {
              // Play is taken although --lastframe comes first in the list; the losing option is
              // left there unconsumed.
              EXPECT_TRUE(w.playAct->isChecked());
              EXPECT_FALSE(w.lastFrameAct->isChecked());
              EXPECT_FALSE(w.stopAct->isChecked());
            }},
    ArgCase{"lastframe", {"--lastframe"}, {}, [](MainWindow &w) { EXPECT_TRUE(w.lastFrameAct->isChecked()); }},
    ArgCase{"speed_not_a_number", {"--speed", "abc"}, {}, [](MainWindow &w) { EXPECT_EQ(w.speedSpinBox->value(), 0); }},
    ArgCase{"speed", {"--speed", "2.5"}, {}, [](MainWindow &w) {
              EXPECT_EQ(w.speedSpinBox->value(), 2.5);
              // The remembered speed has to follow the option as well, not just the spin box.
              EXPECT_EQ(w.oldSpeed, 2.5);
            }},
    ArgCase{"geometry_size_and_place", {"--geometry", "800x600+10+20"}, {}, [](MainWindow &w) {
              EXPECT_EQ(w.size(), QSize(800, 600));
              EXPECT_EQ(w.pos(), QPoint(10, 20));
            }},
    ArgCase{"geometry_size_only", {"--geometry", "640x480"}, {}, [](MainWindow &w) { EXPECT_EQ(w.size(), QSize(640, 480)); }},
    ArgCase{"option_without_value_stays", {"--speed"}, {"--speed"}, [](MainWindow &w) { EXPECT_EQ(w.speedSpinBox->value(), 1); }},
    ArgCase{"second_occurrence_stays", {"--play", "--play"}, {"--play"}, [](MainWindow &w) { EXPECT_TRUE(w.playAct->isChecked()); }},
    ArgCase{"closeall", {"--closeall"}, {}, [](MainWindow &w) {
              EXPECT_FALSE(w.toggleMenuBarAct->isChecked());
              EXPECT_FALSE(w.toggleStatusBarAct->isChecked());
              EXPECT_FALSE(w.toggleFrameSliderAct->isChecked());
            }},
    ArgCase{"fullscreen_only_flags", {"--fullscreen"}, {}, [](MainWindow &w) {
              // The option merely records the wish at this point; the window itself has not yet
              // switched to full screen.
              EXPECT_TRUE(w.startFullScreen);
              EXPECT_FALSE(w.isFullScreen());
            }}),
  [](const auto &info) { return std::string(info.param.name); });

// A camera file is read after the files have opened; one without a camera is refused and the
// view keeps its own.
TEST_F(WindowTest, CameraOptionRefusesAFileWithoutCamera) {
  // A valid Inventor file, so it is refused for its missing camera and not for a read error.
  jorvak_test::writeFile(dir / "cube.camera.iv", "#Inventor V2.1 ascii\nCube { }\n");
  MainWindow &w = make({"--camera", dir / "cube.camera.iv"});
  // The option and its file name are consumed even though the camera is refused.
  EXPECT_TRUE(arguments.empty());
  EXPECT_EQ(status(), "Only SoPerspectiveCamera and SoOrthographicCamera are allowed!");
  // Coin's type names omit the So prefix of the class.
  EXPECT_STREQ(w.viewer3D->getCamera()->getTypeId().getName().getString(), "OrthographicCamera");
}

TEST_F(WindowTest, WindowStateOptionLoadsBeforeTheDefaultSize) {
  // The length is passed explicitly because the first byte is zero: taken as a C string, the
  // literal would end there and the file would be empty.
  jorvak_test::writeFile(dir / "bars.glmrwst", std::string("\0\1\1", 3));
  MainWindow &w = make({"--wst", dir / "bars.glmrwst"});
  EXPECT_FALSE(w.toggleMenuBarAct->isChecked());
  // The default size still applies after the state has been loaded.
  EXPECT_EQ(w.size(), QSize(830, 560));
  EXPECT_TRUE(arguments.empty());
}

}
