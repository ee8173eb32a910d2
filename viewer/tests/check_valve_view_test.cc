// The ball check valve of the example models, run by jorvakxml with all its drawings and
// shown from above with the seat's tube hidden: the coil spring between the ball and its
// mount, which the ball compresses as the valve opens.
#include <sstream>
#include <unistd.h>
#include <QTreeWidget>
#include <Inventor/nodes/SoSwitch.h>
#include "viewer/objects/object.h"
#include "viewer/tests/window_fixture.h"

namespace {

using glimra_test::Rgb;
using glimra_test::WindowTest;

const std::string model = JORVAK_EXAMPLE_MODELS "/hydraulic_check_valve.jorvak.xml";

// Looking down on the valve's axis (world x): 25 pixels a millimetre, x = 9.5 mm in the middle.
constexpr const char *valveCamera =
  "#Inventor V2.1 ascii\n\nOrthographicCamera {\n  position 0.0095 0 1\n  height 0.012\n}\n";
int px(double x) { return int(150 + 25000 * (x - 0.0095)); }
int py(double y) { return int(150 - 25000 * y); }

class CheckValveView : public WindowTest {
  protected:
    // Every drawing of that name, anywhere in the tree, shown or hidden.
    void show(const std::string &name, bool shown) {
      std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *i) {
        if (auto *o = dynamic_cast<GlimraGUI::Object *>(i); o && i->text(0).toStdString() == name)
          o->getObjectSwitch()->whichChild = shown ? SO_SWITCH_ALL : SO_SWITCH_NONE;
        for (int c = 0; c < i->childCount(); ++c)
          walk(i->child(c));
      };
      for (int i = 0; i < window->objectTree->topLevelItemCount(); ++i)
        walk(window->objectTree->topLevelItem(i));
    }
    // The columns, left to right, where the spring changes some pixel within its radius: the
    // view with it against the view without it.
    std::vector<int> springColumns() {
      const QImage with = grabView();
      show("Spring", false);
      const QImage without = grabView();
      show("Spring", true);
      std::vector<int> columns;
      for (int x = 0; x < with.width(); ++x)
        for (int y = py(0.0026); y <= py(-0.0026); ++y)
          if (!near(at(with, x, y), at(without, x, y), 10)) {
            columns.push_back(x);
            break;
          }
      return columns;
    }
    int lastFrame() {
      std::string script = "import h5py\n"
                           "print(h5py.File('" + std::string(dir / "CheckValve.glmrh5") +
                           "', 'r')['groups/valve/links/Spring/data'].shape[0])\n";
      auto r = jorvak_test::run(GLIMRA_PYTHON, {"-c", script});
      EXPECT_EQ(r.status, 0) << r.output;
      return std::stoi(r.output) - 1;
    }
};

// Closed, the spring spans the 2 mm from the ball (9 mm) to its mount (11 mm); open (0.8 mm
// at the end of the run), the ball has pushed its end towards the mount.
TEST_F(CheckValveView, CoilSpringBetweenBallAndMountCompressesAsTheValveOpens) {
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  auto run = jorvak_test::run(JORVAK_XML_PROGRAM, {model});
  ASSERT_EQ(run.status, 0) << run.output;
  const int last = lastFrame();
  jorvak_test::writeFile(dir / "valve.camera.iv", valveCamera);
  make({"--closeall", "--geometry", "300x300+0+0", "--camera", dir / "valve.camera.iv", dir / "CheckValve.glmrx"});
  showWindow();
  show("BallSeat", false);
  grabView().save(QString::fromStdString(dir / "closed.png"));
  const std::vector<int> closed = springColumns();
  ASSERT_FALSE(closed.empty()) << "no spring drawn";
  EXPECT_NEAR(closed.front(), px(0.009), 3);
  EXPECT_NEAR(closed.back(), px(0.011), 3);
  setFrame(last);
  grabView().save(QString::fromStdString(dir / "open.png"));
  const std::vector<int> open = springColumns();
  ASSERT_FALSE(open.empty()) << "no spring drawn";
  EXPECT_GT(open.front(), closed.front() + 10) << "compressed by the ball";
  EXPECT_NEAR(open.back(), px(0.011), 3);
}

}
