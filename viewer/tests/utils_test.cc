// The viewer utilities: Cardan conversions, the frame symbol, the icon and Inventor caches, the
// tree visitor, the wheel filter, named nodes and the object-creation dialog.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <Inventor/SbMatrix.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <functional>
#include <thread>
#include "testsupport/temp_directory.h"
#include "viewer/tests/coin_helpers.h"
#include "viewer/scene/utils.h"
#include "visualisation/cube.h"
#include "visualisation/object_factory.h"
#include "visualisation/sphere.h"

namespace {

using GlimraGUI::Utils;

// The table is the product for column vectors, and its entry [0][2] is sin(0.2) = 0.19867, the
// sine of the middle angle alone.
TEST(Cardan, AnglesToRotationIsRxRyRz) {
  // numpy: Rx(0.1) @ Ry(0.2) @ Rz(0.3)
  const double expected[3][3] = {{0.9362933635841995, -0.2896294776255156, 0.19866933079506124},
                                 {0.3129918257854679, 0.9447024859948941, -0.09784339500725574},
                                 {-0.15934507930797787, 0.15379199798896423, 0.9751703272018158}};
  SbMatrix m;
  Utils::cardan2Rotation(SbVec3f(0.1f, 0.2f, 0.3f)).getValue(m);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(m[i][j], expected[i][j], 1e-6) << i << "," << j;
  // Coin applies matrices to row vectors: the rotation turns the x axis by the transpose.
  SbVec3f x;
  Utils::cardan2Rotation(SbVec3f(0.1f, 0.2f, 0.3f)).multVec(SbVec3f(1, 0, 0), x);
  // The x axis as a row vector picks out row 0, so its y part is -0.2896. A column vector would
  // pick column 0 and give 0.3130.
  EXPECT_NEAR(x[1], expected[0][1], 1e-6);
}

TEST(Cardan, RoundTripAndPole) {
  // The middle angles stay inside plus or minus pi/2 = 1.5708 and the outer ones inside plus or
  // minus pi. Beyond that a rotation has another triple of angles, and the way back could not
  // return the one put in.
  const SbVec3f angles[] = {{0.1f, 0.2f, 0.3f}, {-1.2f, 0.7f, 2.5f}, {0, 0, 0}, {3.0f, -1.4f, -3.0f}};
  for (const SbVec3f &a : angles) {
    const SbVec3f back = Utils::rotation2Cardan(Utils::cardan2Rotation(a));
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(back[i], a[i], 2e-6) << a[0] << " " << a[1] << " " << a[2];
  }
  // beta = 90 degrees: M[0][2] = 1, alpha is 0 and gamma takes the whole turn about x+z.
  SbMatrix pole(0, 0, 1, 0, //
                std::sin(0.4f), std::cos(0.4f), 0, 0, //
                -std::cos(0.4f), std::sin(0.4f), 0, 0, //
                0, 0, 0, 1);
  // At the pole only alpha + gamma is determined: M[1][0] is its sine and M[1][1] its cosine, here
  // for 0.4. With alpha set to 0, gamma has to be 0.4.
  const SbVec3f c = Utils::rotation2Cardan(SbRotation(pole));
  EXPECT_FLOAT_EQ(c[0], 0);
  // The sine is flat at 90 degrees, where a rounding of 1e-7 is worth about sqrt(2e-7) = 4.5e-4
  // radians. The bound is therefore much wider than in the round trip.
  EXPECT_NEAR(c[1], M_PI / 2, 1e-3);
  EXPECT_NEAR(c[2], 0.4, 1e-3);
}

// lo and hi are the ends of the frame along an axis. Both cases fit lo = size * (offset - 1) / 2
// and hi = size * (offset + 1) / 2: size 2 with offset 0 runs from -1 to 1, size 1 with offset 1
// from 0 to 1.
struct FrameCase {
    double size, offset, lo, hi;
};

class FrameSymbol : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameSymbol, SpansOffsetAndSize) {
  const FrameCase &c = GetParam();
  SoScale *scale = nullptr;
  SoSeparator *frame = Utils::soFrame(c.size, c.offset, true, scale);
  // Coin nodes start with a reference count of zero, and an action that refs and unrefs such a
  // node would delete it. The test holds its own reference until the last bounding box is taken.
  frame->ref();
  ASSERT_NE(scale, nullptr);
  const SbBox3f box = glimra_test::boundingBox(frame);
  EXPECT_NEAR(box.getMin()[0], c.lo, 1e-6);
  EXPECT_NEAR(box.getMax()[0], c.hi, 1e-6);
  EXPECT_NEAR(box.getMin()[2], c.lo, 1e-6);
  EXPECT_NEAR(box.getMax()[1], c.hi, 1e-6);
  // The scale node handed back resizes the frame.
  scale->scaleFactor.setValue(2 * c.size, 2 * c.size, 2 * c.size);
  // The scale factor is the size itself and not a factor on top of it, so setting 2 * size doubles
  // the box.
  EXPECT_NEAR(glimra_test::boundingBox(frame).getMax()[0], 2 * c.hi, 1e-6);
  frame->unref();
}

INSTANTIATE_TEST_SUITE_P(Utils, FrameSymbol, testing::Values(FrameCase{1, 1, 0, 1}, FrameCase{2, 0, -1, 1}),
                         [](const testing::TestParamInfo<FrameCase> &info) { return std::to_string(info.index); });

TEST(FrameSymbol, NotPickableIsOutsideBoundingBoxes) {
  SoScale *scale;
  SoSeparator *root = new SoSeparator;
  root->ref();
  // If it were counted, this frame of size 10 would stretch the box to 10; the cube alone reaches
  // half its side, 0.5.
  root->addChild(Utils::soFrame(10, 1, false, scale));
  auto *cube = new SoCube;
  cube->width = cube->height = cube->depth = 1;
  root->addChild(cube);
  EXPECT_FLOAT_EQ(glimra_test::boundingBox(root).getMax()[0], 0.5f);
  root->unref();
}

TEST(IconCache, LoadsOncePathsUnchanged) {
  const QIcon &a = Utils::QIconCached("cube.svg");
  const QIcon &b = Utils::QIconCached("cube.svg");
  // Comparing addresses shows that both calls return the same cache entry; two equal icons in
  // separate entries would fail.
  EXPECT_EQ(&a, &b);
  EXPECT_FALSE(a.isNull()) << "icons are installed in " << Utils::getIconPath();
  const std::string absolute = (Utils::getIconPath() / "cube.svg").string();
  // An absolute name is used unchanged: here it names the same file, so the same entry.
  EXPECT_EQ(&Utils::QIconCached(absolute), &a);
  // The key is the full path, even for an icon first asked for by its bare name.
  EXPECT_TRUE(Utils::iconCache().count(absolute));
  // A resource name beginning with a colon is not put below the icon directory either, and it gets
  // an entry although no such resource exists.
  Utils::QIconCached(":/no/such/resource.svg");
  EXPECT_TRUE(Utils::iconCache().count(":/no/such/resource.svg"));
  EXPECT_TRUE(Utils::QIconCached("no-such-icon.svg").isNull());
}

class InventorCache : public testing::Test {
  protected:
    // The cache is shared by the whole process, so entries of an earlier test would upset the size
    // checks. It is cleared again after each test because the files it refers to go away with the
    // directory.
    void SetUp() override { Utils::ivBodyCache().clear(); }
    void TearDown() override { Utils::ivBodyCache().clear(); }
    // Overwrites an existing file. The temporary stream is closed at the end of the statement, so
    // the file is complete when this returns.
    void write(const std::string &name, const std::string &body) {
      std::ofstream(dir / name) << "#Inventor V2.1 ascii\n\n" << body << "\n";
    }
    jorvak_test::TestDirectory dir{"glimra-iv-", jorvak_test::TestDirectory::Home::keep};
};

TEST_F(InventorCache, SameCanonicalFileSharesOneEntry) {
  write("cube.iv", "Separator { Cube {} }");
  boost::filesystem::create_symlink(dir / "cube.iv", dir / "link.iv");
  SoSeparator *a = Utils::SoDBreadAllFileNameCached(dir / "cube.iv", 0);
  ASSERT_NE(a, nullptr);
  // The link resolves to cube.iv, so the same node comes back and the cache still has one entry.
  EXPECT_EQ(Utils::SoDBreadAllFileNameCached(dir / "link.iv", 0), a);
  EXPECT_EQ(Utils::ivBodyCache().size(), 1u);
  // The number is part of the key: the same file with 7 in place of 0 is read into a graph of its
  // own.
  SoSeparator *other = Utils::SoDBreadAllFileNameCached(dir / "cube.iv", 7);
  EXPECT_NE(other, a);
  EXPECT_EQ(Utils::ivBodyCache().size(), 2u);
}

TEST_F(InventorCache, LaterFileIsReadAgain) {
  write("body.iv", "Separator { Cube {} }");
  SoSeparator *first = Utils::SoDBreadAllFileNameCached(dir / "body.iv", 0);
  ASSERT_NE(first, nullptr);
  // Without this reference the old graph could be freed on re-reading and the new one placed at
  // the same address, which would make the comparison of pointers meaningless.
  first->ref(); // keep it to compare with the re-read graph
  EXPECT_EQ(Utils::SoDBreadAllFileNameCached(dir / "body.iv", 0), first);
  write("body.iv", "Separator { Sphere {} Cube {} }");
  // File times are handled here in whole seconds, and both writes may fall within the same one.
  // Moving the time on by two makes the second version surely later.
  const auto later = boost::filesystem::last_write_time(dir / "body.iv") + 2;
  boost::filesystem::last_write_time(dir / "body.iv", later);
  SoSeparator *second = Utils::SoDBreadAllFileNameCached(dir / "body.iv", 0);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  first->unref();
}

TEST_F(InventorCache, MissingAndBrokenInputLeaveNoEntry) {
  // A missing file gives an empty separator, which callers can add to a scene as it is, whereas
  // input that cannot be parsed gives nullptr. Neither is cached.
  SoSeparator *empty = Utils::SoDBreadAllFileNameCached(dir / "missing.iv", 0);
  ASSERT_NE(empty, nullptr);
  // No cache entry holds this node, so the ref and unref pair is what frees it.
  empty->ref();
  EXPECT_EQ(empty->getNumChildren(), 0);
  empty->unref();
  write("broken.iv", "Separator { Cube { width } ");
  EXPECT_EQ(Utils::SoDBreadAllFileNameCached(dir / "broken.iv", 0), nullptr);
  EXPECT_EQ(Utils::SoDBreadAllContentCached("Separator { NoSuchNode {} }", 0), nullptr);
  EXPECT_TRUE(Utils::ivBodyCache().empty());

  const std::string text = "#Inventor V2.1 ascii\nSeparator { Cube {} }";
  // Text is cached like a file, with the content in place of the path: the same text and number
  // share a graph, another number gets a new one.
  SoSeparator *a = Utils::SoDBreadAllContentCached(text, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Utils::SoDBreadAllContentCached(text, 1), a);
  EXPECT_NE(Utils::SoDBreadAllContentCached(text, 2), a);
}

TEST(TreeVisitor, PostOrderAndOnlySelected) {
  QTreeWidget tree;
  // Each item belongs to its parent and the top one to the tree, so the tree's destructor deletes
  // them all.
  auto *group = new QTreeWidgetItem(&tree, {"group"});
  auto *child1 = new QTreeWidgetItem(group, {"child 1"});
  new QTreeWidgetItem(group, {"child 2"});
  new QTreeWidgetItem(child1, {"grandchild"});
  std::vector<std::string> visited;
  std::function<void(QTreeWidgetItem *)> record = [&visited](QTreeWidgetItem *i) {
    visited.push_back(i->text(0).toStdString());
  };
  Utils::visitTreeWidgetItems<QTreeWidgetItem *>(group, record);
  // Children come before their parent, so a visitor has finished with everything below an item
  // when it reaches the item itself.
  EXPECT_EQ(visited, (std::vector<std::string>{"grandchild", "child 1", "child 2", "group"}));
  visited.clear();
  group->setSelected(true);
  Utils::visitTreeWidgetItems<QTreeWidgetItem *>(group, record, true);
  EXPECT_EQ(visited, std::vector<std::string>{"group"});
  // Items of no viewer object are skipped when visiting objects.
  int objects = 0;
  // The template argument chooses what the visitor receives. These are plain tree items with no
  // viewer object behind them, so the count stays 0.
  Utils::visitTreeWidgetItems<GlimraGUI::Object *>(group, [&objects](GlimraGUI::Object *) { ++objects; });
  EXPECT_EQ(objects, 0);
}

TEST(WheelFilter, SwallowsWheelOnly) {
  QSpinBox box;
  box.setRange(0, 10);
  box.setValue(5);
  box.installEventFilter(&GlimraGUI::IgnoreWheelEventFilter::instance);
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  // sendEvent() passes through the installed event filters, which a direct call of event() would
  // not. Unfiltered, this one notch upwards would raise the value.
  QApplication::sendEvent(&box, &wheel);
  EXPECT_EQ(box.value(), 5);
  // The key press shows that the filter lets other events through: the same box now steps from 5
  // to 6.
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(&box, &up);
  EXPECT_EQ(box.value(), 6);
}

TEST(NamedNode, FoundOnlyBelowTheGroup) {
  auto *root = new SoSeparator;
  root->ref();
  auto *inside = new SoCube;
  inside->setName("utilsTestNode");
  root->addChild(inside);
  EXPECT_EQ(Utils::getChildNodeByName(root, "utilsTestNode"), inside);
  // The node named last wins, and it lies outside the group.
  auto *outside = new SoCube;
  // This node has no parent to keep it alive, so the test holds the reference itself.
  outside->ref();
  outside->setName("utilsTestNode");
  // Coin keeps names globally and not per graph. The lookup settles on the node named last and
  // then checks that it is below the group, so the result is nullptr and not the earlier node
  // inside.
  EXPECT_EQ(Utils::getChildNodeByName(root, "utilsTestNode"), nullptr);
  EXPECT_EQ(Utils::getChildNodeByName(root, "noSuchName"), nullptr);
  outside->unref();
  root->unref();
}

// Drives the modal creation dialog from a timer: each step runs once the dialog is shown.
class CreationDialog : public testing::Test {
  protected:
    // A message box is a QDialog too and must be left out, or a step meant for the creation dialog
    // could act on the warning. Hidden windows are also in the list, hence the check for
    // visibility.
    static QDialog *activeDialog() {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && !qobject_cast<QMessageBox *>(w))
          return d;
      return nullptr;
    }
    static QMessageBox *activeMessageBox() {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMessageBox *>(w); m && m->isVisible())
          return m;
      return nullptr;
    }
    // Runs step on the dialog that is open, polling until there is one.
    static void whenOpen(std::function<bool()> step) {
      auto *timer = new QTimer;
      QObject::connect(timer, &QTimer::timeout, [timer, step]() {
        if (step())
          timer->deleteLater();
      });
      timer->start(10);
    }
    // The order matters: the position of an entry is its index in the combo box, so 1 is the
    // sphere.
    std::vector<GlimraGUI::Utils::FactoryEntry> factory{
      {QIcon(), "Cube", []() -> std::shared_ptr<Glimra::Object> { return Glimra::ObjectFactory::create<Glimra::Cube>(); }},
      {QIcon(), "Sphere",
       []() -> std::shared_ptr<Glimra::Object> { return Glimra::ObjectFactory::create<Glimra::Sphere>(); }}};
};

TEST_F(CreationDialog, ProposesFreeNameAndRefusesOneInUse) {
  std::vector<std::string> seen;
  int step = 0;
  // Three stages, one for each window in turn: enter a name in use, dismiss the warning, then
  // enter a free name. Each stage waits until its window is visible.
  whenOpen([&]() {
    if (step == 0) {
      QDialog *d = activeDialog();
      if (!d)
        return false;
      auto *name = d->findChild<QLineEdit *>();
      seen.push_back(name->text().toStdString());
      name->setText("Untitled1");
      d->findChild<QComboBox *>()->setCurrentIndex(1);
      d->accept();
      step = 1;
      return false;
    }
    if (step == 1) {
      QMessageBox *m = activeMessageBox();
      if (!m)
        return false;
      seen.push_back(m->text().toStdString());
      m->accept();
      step = 2;
      return false;
    }
    QDialog *d = activeDialog();
    if (!d)
      return false;
    // Only the name is entered again. The final check for a sphere thus also shows that the type
    // chosen in the first round survives the refusal.
    d->findChild<QLineEdit *>()->setText("ball");
    d->accept();
    return true;
  });
  auto obj = Utils::createObjectEditor(factory, {"Untitled1", "Untitled2"}, "Create new Object");
  ASSERT_NE(obj, nullptr);
  // Untitled1 and Untitled2 are taken, so the first free number is 3.
  EXPECT_EQ(seen, (std::vector<std::string>{"Untitled3", "The entered name already exists!"}));
  EXPECT_EQ(obj->getName(), "ball");
  EXPECT_NE(std::dynamic_pointer_cast<Glimra::Sphere>(obj), nullptr);
}

TEST_F(CreationDialog, CancelGivesNothing) {
  whenOpen([]() {
    QDialog *d = activeDialog();
    if (!d)
      return false;
    d->reject();
    return true;
  });
  EXPECT_EQ(Utils::createObjectEditor(factory, {}, "Create new Object"), nullptr);
}

}
