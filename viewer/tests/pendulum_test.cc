// The double pendulum of the example models, run by jorvakxml and shown in the top view:
// each rod where its data rows put its centre; and a window that follows a longer run live.
#include <sstream>
#include <unistd.h>
#include <QSignalSpy>
#include "viewer/objects/group.h"
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/tests/window_fixture.h"

namespace {

using GlimraGUI::MainWindow;
using glimra_test::Rgb;
using glimra_test::WindowTest;

const std::string model = JORVAK_EXAMPLE_MODELS "/double_pendulum.jorvak.xml";

// Rows of the rods as h5py reads them: the row count, then per rod x and y of rows 0 and last.
struct Rows {
  int rows{0};
  double x[2][2]{}, y[2][2]{}; // [rod][first, last]
  double lastTime{0};
};

Rows readRows(const std::string &file) {
  std::string script = "import h5py\n"
                       "f = h5py.File('" + file + "', 'r')\n"
                       "a = f['objects/Rod1/Rod1/data']; b = f['objects/Rod2/Rod2/data']\n"
                       "print(a.shape[0], a[-1][0], a[0][1], a[0][2], a[-1][1], a[-1][2], b[0][1], b[0][2], b[-1][1], b[-1][2])\n";
  auto r = jorvak_test::run(GLIMRA_PYTHON, {"-c", script});
  EXPECT_EQ(r.status, 0) << r.output;
  std::istringstream in(r.output);
  Rows rows;
  in >> rows.rows >> rows.lastTime >> rows.x[0][0] >> rows.y[0][0] >> rows.x[0][1] >> rows.y[0][1] >> rows.x[1][0] >>
    rows.y[1][0] >> rows.x[1][1] >> rows.y[1][1];
  return rows;
}

bool red(const Rgb &c) { return c.r > c.g + 80 && c.r > c.b + 80; }
bool blue(const Rgb &c) { return c.b > c.r + 80 && c.b > c.g + 80; }

class PendulumTest : public WindowTest {
  protected:
    jorvak_test::RunResult simulate(const std::string &modelFile) {
      return jorvak_test::run(JORVAK_XML_PROGRAM, {modelFile});
    }
    std::string visualisationFile() { return dir / "DoublePendulum.glmrx"; }
};

TEST_F(PendulumTest, EachRodWhereItsRowsPutIt) {
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  auto run = simulate(model);
  ASSERT_EQ(run.status, 0) << run.output;
  Rows rows = readRows(dir / "DoublePendulum.glmrh5");
  ASSERT_GT(rows.rows, 1);
  make(screenshotArgs({visualisationFile()}));
  showWindow();
  for (int which : {0, 1}) {
    setFrame(which == 0 ? 0 : rows.rows - 1);
    QImage image = grabView();
    image.save(QString::fromStdString(dir / ("pendulum" + std::to_string(which) + ".png")));
    auto pixel = [&](int rod) { return at(image, int(50 * (rows.x[rod][which] + 3)), int(150 - 50 * rows.y[rod][which])); };
    Rgb rod1 = pixel(0), rod2 = pixel(1);
    EXPECT_TRUE(red(rod1)) << which << ": " << rod1.r << " " << rod1.g << " " << rod1.b;
    EXPECT_TRUE(blue(rod2)) << which << ": " << rod2.r << " " << rod2.g << " " << rod2.b;
  }
}

// In last-frame mode the window follows a run of 100 s with a row every millisecond; a new
// run on the same file reloads the group in its place.
TEST_F(PendulumTest, LastFrameFollowsARunAndANewRunReloads) {
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  std::string longModel = jorvak_test::writeVariant(
    model, {{"<endTime>2</endTime>", "<endTime>100</endTime>"}, {"<plotStepSize>0.01</plotStepSize>", "<plotStepSize>1e-3</plotStepSize>"},
            {"<absoluteToleranceScalar>1e-12", "<absoluteToleranceScalar>1e-8"},
            {"<relativeToleranceScalar>1e-12", "<relativeToleranceScalar>1e-8"}});
  ASSERT_EQ(simulate(model).status, 0); // the file pair exists before the window opens it
  qRegisterMetaType<GlimraGUI::Group *>();
  MainWindow &w = make({"--lastframe", visualisationFile()});
  showWindow();
  QSignalSpy reloaded(&w, &MainWindow::fileReloaded);
  jorvak_test::ChildProcess runner(JORVAK_XML_PROGRAM, {longModel});
  ASSERT_TRUE(glimra_test::waitUntil([&] { return reloaded.size() >= 1; }, 60000)) << "no reload for the new run";
  EXPECT_EQ(w.objectTree->topLevelItemCount(), 1);
  EXPECT_EQ(reloaded.last()[0].value<GlimraGUI::Group *>(), w.objectTree->topLevelItem(0));
  jorvak_test::RunResult result;
  ASSERT_TRUE(glimra_test::waitUntil([&] {
    std::string line = runner.nextLine(10);
    return line.empty() && (result = runner.finish(), true);
  }, 100000));
  EXPECT_EQ(result.status, 0) << result.output;
  Rows rows = readRows(dir / "DoublePendulum.glmrh5");
  EXPECT_EQ(rows.lastTime, 100);
  ASSERT_TRUE(glimra_test::waitUntil([&] { return int(w.frameField->getValue()) == rows.rows - 1; }, 20000))
    << w.frameField->getValue() << " of " << rows.rows;
  EXPECT_EQ(timeText(), "Time: 100.00000");
}

}
