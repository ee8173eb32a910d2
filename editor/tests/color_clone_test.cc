// The colour and clone widgets: the HSV text of a picked colour (an achromatic pick has hue 0,
// not Qt's -1), the dialog's start colour, and the clone settings with their one signal.
#include "editor/tests/values_fixture.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/values/color_clone_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include <QColorDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace JorvakGUI;
using namespace jorvakgui_test;

namespace {

TEST_F(ValuesTest, ColourPicksWriteHsvTexts) {
  struct Case {
    QColor picked;
    const char *text;
  } cases[] = {
    {Qt::red, "[0;1;1]"},
    {QColor(128, 128, 128), "[0;0;0.501961]"},
    {Qt::white, "[0;0;1]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    ColorWidget color;
    QColor start;
    whenModal([&](QWidget *w) {
      auto *dialog = qobject_cast<QColorDialog *>(w);
      ASSERT_NE(dialog, nullptr);
      start = dialog->currentColor();
      dialog->setCurrentColor(c.picked);
      dialog->accept();
    });
    color.setColor();
    EXPECT_EQ(color.getValueWidget()->getValue(), c.text);
    EXPECT_NEAR(start.hueF(), 0.666667, 1e-3);
  }
  // Two entries start the dialog on blue; a cancelled dialog changes nothing.
  ColorWidget two({"0.5", "1"});
  QColor start;
  whenModal([&](QWidget *w) { start = qobject_cast<QColorDialog *>(w)->currentColor(); });
  two.setColor();
  EXPECT_EQ(start, QColor(Qt::blue));
  EXPECT_EQ(two.getValueWidget()->getValue(), "[0.5;1]");
}

TEST_F(ValuesTest, CloneSettings) {
  CloneWidget clone;
  EXPECT_EQ(clone.getCount(), "1");
  EXPECT_EQ(clone.getCounterName(), "n");
  EXPECT_EQ(clone.getOnlyif(), "1");
  QSignalSpy changed(&clone, &Widget::widgetChanged);
  QTest::keyClicks(clone.findChildren<QLineEdit *>().at(1), "x");
  EXPECT_EQ(clone.getCounterName(), "nx");
  EXPECT_EQ(changed.count(), 1);
  QTest::keyClicks(clone.findChildren<QLineEdit *>().at(0), "2");
  EXPECT_EQ(changed.count(), 1);
}

}
