// The view menu's eight actions unfold the focused tree from its current item to their depth;
// the scale switch puts a plot axis on a log or linear engine and leaves the other axes alone.
#include "editor/trees/view_menu.h"
#include "editor/widgets/scale_switch.h"
#include "editor/tests/fake_main_window.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTreeView>
#include <QtTest/QTest>
#include <qwt_scale_engine.h>
#include <gtest/gtest.h>

using namespace JorvakGUI;

namespace {

// A tree four levels deep below the top row: r > a > b > c > d.
class ViewMenuTest : public testing::Test {
  protected:
    void SetUp() override {
      QStandardItem *parent = model.invisibleRootItem();
      for (const char *name : {"r", "a", "b", "c", "d"}) {
        auto *item = new QStandardItem(name);
        parent->appendRow(item);
        items.push_back(item);
        parent = item;
      }
      view = window.getElementView();
      view->setModel(&model);
      QWidget *top = window.getStatusBar()->window();
      top->show();
      QApplication::setActiveWindow(top);
      view->setFocus();
      ASSERT_TRUE(QTest::qWaitFor([this] { return view->hasFocus(); }, 5000));
    }
    void TearDown() override { view->setModel(nullptr); }
    //! The levels below the current item r that are open (r itself is level 0).
    std::vector<bool> open() {
      std::vector<bool> result;
      for (QStandardItem *item : items)
        result.push_back(view->isExpanded(item->index()));
      return result;
    }
    FakeMainWindow window;
    QStandardItemModel model;
    std::vector<QStandardItem *> items;
    QTreeView *view;
};

TEST_F(ViewMenuTest, EachActionOpensItsLevels) {
  ASSERT_TRUE(view->hasFocus());
  ViewMenu menu;
  EXPECT_EQ(menu.title(), "View");
  const QList<QAction *> actions = menu.actions();
  ASSERT_EQ(actions.size(), 8);
  struct Case {
      const char *text;
      const char *shortcut;
      int depth; // the levels opened below the current item (-1: the current item folded)
  };
  const Case cases[] = {{"Expand to depth 0", "0", -1}, {"Expand to depth 1", "1", 0}, {"Expand to depth 2", "2", 1},
                        {"Expand to depth 3", "3", 2},  {"Expand to depth 4", "4", 3}, {"Expand to depth 5", "5", 4},
                        {"Expand all", "Shift++", 1000}, {"Collapse all", "Shift+-", -1}};
  view->setCurrentIndex(items[0]->index());
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(cases[i].text);
    EXPECT_EQ(actions[i]->text(), cases[i].text);
    EXPECT_EQ(actions[i]->shortcut(), QKeySequence(cases[i].shortcut));
    EXPECT_EQ(actions[i]->parent(), &menu);
    view->expandAll(); // every level open before: the action folds the deeper ones
    actions[i]->trigger();
    EXPECT_EQ(window.lastDepth, cases[i].depth);
    const auto levels = open();
    for (int k = 0; k < 4; ++k) // d, the leaf, has no rows and is never expanded
      EXPECT_EQ(levels[k], k <= cases[i].depth) << "level " << k;
    EXPECT_EQ(view->currentIndex(), items[0]->index()) << "the current item stays";
  }
}

TEST_F(ViewMenuTest, FromTheRootAndWithoutFocus) {
  ViewMenu menu;
  view->setCurrentIndex(QModelIndex());
  view->expandAll();
  menu.actions()[2]->trigger(); // "Expand to depth 2": only the top-level items open
  EXPECT_EQ(open(), (std::vector<bool>{true, false, false, false, false}));
  view->clearFocus();
  window.getParameterView()->clearFocus();
  view->expandAll();
  menu.actions()[7]->trigger();
  EXPECT_TRUE(view->isExpanded(items[0]->index())) << "no focused view: nothing changes";
}

TEST(ScaleSwitch, SwitchesOneAxis) {
  QwtPlot plot;
  plot.enableAxis(QwtPlot::yRight);
  plot.setAxisScale(QwtPlot::yRight, -181, 181, 45);
  QCheckBox logX("Log scale (x)");
  new ScaleSwitch(&logX, &plot, [&plot] { return &plot; }, QwtPlot::xBottom);
  const QwtScaleEngine *yLeft = plot.axisScaleEngine(QwtPlot::yLeft);
  logX.setChecked(true);
  auto *engine = plot.axisScaleEngine(QwtPlot::xBottom);
  ASSERT_NE(dynamic_cast<const QwtLogScaleEngine *>(engine), nullptr);
  EXPECT_EQ(engine->base(), 10);
  EXPECT_EQ(plot.axisScaleEngine(QwtPlot::yLeft), yLeft);
  EXPECT_EQ(plot.axisInterval(QwtPlot::yRight).minValue(), -181);
  EXPECT_EQ(plot.axisInterval(QwtPlot::yRight).maxValue(), 181);
  logX.setChecked(false);
  engine = plot.axisScaleEngine(QwtPlot::xBottom);
  ASSERT_NE(dynamic_cast<const QwtLinearScaleEngine *>(engine), nullptr);
  EXPECT_EQ(engine->base(), 10);
}

}

#include "editor/core/utils.h"
#include "testsupport/temp_directory.h"
#include <cstdio>

namespace {

// The cache reads each file once: an icon still draws at new sizes after its file is gone.
TEST(IconCache, ReadsEachFileOnce) {
  jorvak_test::TestDirectory dir("jorvakgui-icons-", jorvak_test::TestDirectory::Home::keep);
  const QString file = QString::fromStdString(dir / "dot.svg");
  jorvak_test::writeFile(file.toStdString(), "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                                             "<rect width='16' height='16' fill='#ff0000'/></svg>");
  const QIcon &icon = Utils::QIconCached(file);
  EXPECT_EQ(&Utils::QIconCached(file), &icon);
  std::remove(file.toStdString().c_str());
  for (int size : {16, 24, 48}) {
    const QImage image = icon.pixmap(size, size).toImage();
    ASSERT_EQ(image.width(), size);
    EXPECT_EQ(image.pixelColor(size / 2, size / 2), QColor(255, 0, 0)) << size;
  }
  // The overlay engine draws from two cached icons.
  QIcon overlay(new OverlayIconEngine(file.toStdString(), (dir / "missing.svg")));
  EXPECT_EQ(overlay.pixmap(8, 8).toImage().pixelColor(4, 4), QColor(255, 0, 0));
}

}

#include "editor/widgets/python_highlighting.h"
#include <QRegularExpression>

namespace {

TEST(PythonHighlighting, Tables) {
  EXPECT_EQ(PythonHighlighter::keywords().size(), 32);
  EXPECT_EQ(PythonHighlighter::keywords().back(), "False");
  EXPECT_EQ(PythonHighlighter::operators().size(), 25);
  EXPECT_EQ(PythonHighlighter::styles().size(), 9u);
  const QTextCharFormat defclass = PythonHighlighter::styles().at("defclass");
  EXPECT_EQ(defclass.fontWeight(), 75);
  EXPECT_TRUE(PythonHighlighter::styles().at("comment").fontItalic());
  EXPECT_EQ(PythonHighlighter::styles().at("numbers").foreground().color(), QColor("brown"));
  // Every bracket of an expression, square ones included, is a brace.
  const QString expression = "f(a[1], {b})";
  int braces = 0;
  for (const QString &pattern : PythonHighlighter::braces()) {
    QRegularExpression re(pattern);
    ASSERT_TRUE(re.isValid()) << pattern.toStdString();
    for (auto it = re.globalMatch(expression); it.hasNext(); it.next())
      ++braces;
  }
  EXPECT_EQ(braces, 6);
}

}
