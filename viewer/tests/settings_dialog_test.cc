// The settings dialog on the real window: its pages, what its rows change in the running
// viewer, the bindings reaching the touch widget, and the table reaching the store.
#include <cmath>
#include <QComboBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QTabWidget>
#include <Inventor/SbMatrix.h>
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include "viewer/scene/app_settings.h"
#include "viewer/window/my_touch_widget.h"
#include "viewer/window/settings_dialog.h"
#include "viewer/tests/window_fixture.h"

namespace {

using GlimraGUI::AppSettings;
using GlimraGUI::MainWindow;
using GlimraGUI::SettingsDialog;

// Drives the dialog through its visible texts: pages are found by tab title, rows by label and
// colour dialogs by window title, so a changed text makes a helper return null.
class SettingsDialogTest : public glimra_test::WindowTest {
  protected:
    SettingsDialog *open() {
      window->showSettingsDialog();
      // Qt keeps children in the order they were added, which makes the last dialog found the
      // newest one.
      auto dialogs = window->findChildren<SettingsDialog *>();
      return dialogs.isEmpty() ? nullptr : dialogs.back();
    }
    static QGridLayout *page(SettingsDialog *d, const QString &title) {
      auto *tabs = d->findChild<QTabWidget *>();
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == title)
          return qobject_cast<QGridLayout *>(tabs->widget(i)->layout());
      return nullptr;
    }
    // The editor beside the label in a grid (column 2 of the label's row).
    template<class T> static T *row(QGridLayout *grid, const QString &label) {
      // Positions without an item and widgets other than labels are passed over. The text has to
      // match exactly, colon included, and the first match wins. An editor of another type than T
      // gives null.
      for (int r = 0; r < grid->rowCount(); ++r)
        if (QLayoutItem *item = grid->itemAtPosition(r, 1))
          if (auto *l = qobject_cast<QLabel *>(item->widget()); l && l->text() == label)
            return qobject_cast<T *>(grid->itemAtPosition(r, 2)->widget());
      return nullptr;
    }
    // The grid of column c of a binding page.
    static QGridLayout *column(QGridLayout *pageGrid, int c) {
      // A column is a widget in grid row 1 with a layout of its own. Labels such as "Shift:" can
      // therefore repeat between columns, and row() needs the inner grid.
      return qobject_cast<QGridLayout *>(pageGrid->itemAtPosition(1, c)->widget()->layout());
    }
    static QColorDialog *colourDialog(SettingsDialog *d, const QString &label) {
      for (auto *c : d->findChildren<QColorDialog *>())
        if (c->windowTitle() == "Select Color: " + label)
          return c;
      return nullptr;
    }
    // Row r of the camera's orientation matrix (0 right, 1 up, 2 back) in world coordinates.
    SbVec3f cameraAxis(int r) {
      // SbMatrix multiplies row vectors from the left, so row r is the image of the camera's own
      // axis r. The camera looks along its negative z axis, hence row 2 points against the viewing
      // direction.
      SbMatrix M;
      window->viewer3D->getCamera()->orientation.getValue().getValue(M);
      return SbVec3f(M[r][0], M[r][1], M[r][2]);
    }
};

TEST_F(SettingsDialogTest, PagesAndSceneRowsApplyToTheWindow) {
  MainWindow &w = make({});
  showWindow();
  SettingsDialog *d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(d->testAttribute(Qt::WA_DeleteOnClose));
  auto *tabs = d->findChild<QTabWidget *>();
  QStringList titles;
  for (int i = 0; i < tabs->count(); ++i)
    titles << tabs->tabText(i);
  EXPECT_EQ(titles, QStringList({"3D scene", "Mouse click", "Mouse move", "Mouse wheel", "Touch tap", "Touch pan",
                                 "Touch pinch", "Stereo view", "Mouse/Touch settings", "Misc"}));

  // The overlay colour contrasts with the background: white below HSV value 128.
  QColorDialog *top = colourDialog(d, "Top background color:");
  ASSERT_NE(top, nullptr);
  struct {
    int value;
    float grey;
  } contrast[] = {{127, 1}, {128, 0}};
  for (auto c : contrast) {
    // Zero saturation gives a grey whose channels equal the value: 127 lies just below the limit
    // and asks for white (1), 128 for black (0).
    top->setCurrentColor(QColor::fromHsv(0, 0, c.value));
    EXPECT_EQ((*w.fgColorTop)[0], SbColor(c.grey, c.grey, c.grey)) << "HSV value " << c.value;
    EXPECT_FLOAT_EQ((*w.bgColor)[2][0], c.value / 255.0f);
    EXPECT_FLOAT_EQ((*w.bgColor)[3][0], c.value / 255.0f);
  }
  // The loop ended with 128. The rgb() values are compared because a QColor made from HSV does not
  // equal one made from RGB, even for the same colour.
  EXPECT_EQ(GlimraGUI::appSettings->get<QColor>(AppSettings::topBackgroudColor).rgb(), QColor(128, 128, 128).rgb());

  QGridLayout *scene = page(d, "3D scene");
  row<QComboBox>(scene, "Complxity type:")->setCurrentIndex(2);
  EXPECT_EQ(w.complexity->type.getValue(), SoComplexity::BOUNDING_BOX);
  row<QDoubleSpinBox>(scene, "Mouse cursor size:")->setValue(12);
  EXPECT_FLOAT_EQ(w.mouseCursorSizeField->getValue(), 12);

  QGridLayout *stereo = page(d, "Stereo view");
  ASSERT_TRUE(w.toggleCameraTypeAct->isChecked());
  row<QComboBox>(stereo, "Camera type:")->setCurrentIndex(1);
  EXPECT_FALSE(w.toggleCameraTypeAct->isChecked());
  // A node cannot change its type, so the perspective camera is another node and has to be fetched
  // again from the viewer.
  EXPECT_EQ(w.viewer3D->getCamera()->getTypeId(), SoPerspectiveCamera::getClassTypeId());
  EXPECT_EQ(GlimraGUI::appSettings->get<int>(AppSettings::cameraType), 1);

  QGridLayout *touch = page(d, "Mouse/Touch settings");
  row<QDoubleSpinBox>(touch, "Zoom factor per wheel:")->setValue(1.5);
  EXPECT_FLOAT_EQ(w.touchWidget->zoomFacPerAngle, 1.5f);
}

TEST_F(SettingsDialogTest, SecondDialogIsIndependentAndBuildingChangesNothing) {
  MainWindow &w = make({});
  showWindow();
  SettingsDialog *first = open();
  SettingsDialog *second = open();
  ASSERT_NE(first, second);
  EXPECT_EQ(w.findChildren<SettingsDialog *>().size(), 2);
  EXPECT_EQ(GlimraGUI::appSettings->get<QVariant>(AppSettings::anglePerKeyPress).userType(), QMetaType::Int);
  auto *a = row<QDoubleSpinBox>(page(first, "Mouse/Touch settings"), "Rotation angle:");
  auto *b = row<QDoubleSpinBox>(page(second, "Mouse/Touch settings"), "Rotation angle:");
  a->setValue(0.7);
  // An open row does not follow changes made elsewhere, so the second dialog still shows 0.2 while
  // the touch widget already has 0.7.
  EXPECT_DOUBLE_EQ(b->value(), 0.2);
  EXPECT_FLOAT_EQ(w.touchWidget->rotAnglePerPixel, 0.7f);
  first->close();
  // close() only posts the deletion. No event loop runs here, so the deferred delete is sent by
  // hand; otherwise findChildren would still count two dialogs.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(w.findChildren<SettingsDialog *>().size(), 1);
}

TEST_F(SettingsDialogTest, BindingReachesTheTouchWidgetAndTurnsTheView) {
  MainWindow &w = make({});
  showWindow();
  // An oblique view, so that making world y vertical is a real turn.
  w.viewer3D->getCamera()->orientation.setValue(SbRotation(SbVec3f(1, 2, 3), 0.8f));
  SbVec3f back = cameraAxis(2);
  SettingsDialog *d = open();

  // A click binding only stores.
  auto *click = row<QComboBox>(column(page(d, "Mouse click"), 0), "Shift:");
  click->setCurrentIndex(3);
  EXPECT_EQ(w.touchWidget->mouseLeftClickAction[1], 3);
  EXPECT_EQ(cameraAxis(2), back);

  auto *shiftLeft = row<QComboBox>(column(page(d, "Mouse move"), 0), "Shift:");
  ASSERT_NE(shiftLeft, nullptr);
  EXPECT_EQ(shiftLeft->count(), 13);
  EXPECT_EQ(shiftLeft->currentIndex(), 2); // Zoom, the default
  // Unlike the click binding, this move action reaches beyond the action array: it also sets the
  // vertical axis to y (1) and turns the camera.
  shiftLeft->setCurrentIndex(9);
  EXPECT_EQ(shiftLeft->currentText(), "Rotate W_y,S_x");
  EXPECT_EQ(GlimraGUI::appSettings->get<int>(AppSettings::mouseShiftLeftMoveAction), 9);
  EXPECT_EQ(w.touchWidget->mouseLeftMoveAction[1], 9);
  EXPECT_EQ(w.touchWidget->verticalAxis, 1);
  // World y lies in the screen's vertical plane; the viewing direction is kept.
  EXPECT_NEAR(cameraAxis(0)[1], 0, 1e-6);
  // An unchanged back axis means that the camera was only rolled about its viewing direction.
  EXPECT_NEAR((cameraAxis(2) - back).length(), 0, 1e-6);

  QGridLayout *wheelPage = page(d, "Mouse wheel");
  auto *wheel = row<QComboBox>(wheelPage, "None:");
  ASSERT_EQ(wheel->count(), 11);
  // Unavailable actions keep their place in the list, so the indices of the others stay put: with
  // entry 3 left out, "Rotate S_z" would move from 5 to 4.
  EXPECT_EQ(wheel->itemText(3), "<N/A>");
  EXPECT_EQ(wheel->itemText(10), "<N/A>");
  EXPECT_EQ(wheel->itemText(5), "Rotate S_z");
  EXPECT_EQ(row<QComboBox>(wheelPage, "ShiftCtrlAlt:")->currentIndex(), 0);
  auto *pinch = row<QComboBox>(page(d, "Touch pinch"), "ShiftCtrl:");
  ASSERT_EQ(pinch->count(), 12);
  EXPECT_EQ(pinch->currentIndex(), 3);
  EXPECT_EQ(pinch->itemData(3, Qt::ToolTipRole).toString(), "Change the camera angle (only for perspective camera)");
  EXPECT_EQ(row<QComboBox>(column(page(d, "Touch pan"), 1), "Ctrl:")->currentIndex(), 4);
  EXPECT_EQ(row<QComboBox>(column(page(d, "Touch tap"), 1), "Alt:")->currentIndex(), 7);
}

// The table reaches the store when the window goes, and a new table (the next window's)
// reads it back.
TEST_F(SettingsDialogTest, ChangeReachesTheStoreAtDestruction) {
  make({});
  showWindow();
  SettingsDialog *d = open();
  row<QComboBox>(column(page(d, "Mouse move"), 0), "Shift:")->setCurrentIndex(9);
  QString ini = QSettings(QSettings::IniFormat, QSettings::UserScope, "jorvak-suite", "glimra").fileName();
  d->close();
  window.reset();
  // The checks below depend on this: the table must be gone, and so written, before the file is
  // read.
  ASSERT_EQ(GlimraGUI::appSettings, nullptr);
  QSettings store(ini, QSettings::IniFormat);
  EXPECT_EQ(store.value("mainwindow/manipulate3d/mouseShiftLeftMoveAction").toInt(), 9) << ini.toStdString();
  EXPECT_FALSE(store.value("settingsDialog/geometry").toByteArray().isEmpty());
  // A table built by itself, without a window, must find the 9 in the store rather than the
  // default 2.
  AppSettings next;
  EXPECT_EQ(next.get<int>(AppSettings::mouseShiftLeftMoveAction), 9);
}

}
