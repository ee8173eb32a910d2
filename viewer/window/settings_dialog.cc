/*
 * Builds the settings window out of rows, each tying one key of the settings table to an editor
 * and, where a change must show at once, to a function that applies the value. Those functions
 * look up the main window, its viewers and its touch widgets when they run, not when the dialog is
 * built, so they reach the objects that exist at the time of the change. Rows given {} instead of
 * a function only store their value. Each page is opened by addRowsPage() and closed by
 * addStretchRow(), with the rows added in between in the order they appear. The dialog's own
 * geometry goes through the same table, saved on close and restored on show.
 */
#include "viewer/window/settings_dialog.h"
#include <limits>
#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include "viewer/scene/app_settings.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/window/mainwindow.h"
#include "viewer/window/my_touch_widget.h"
#include "viewer/window/setting_rows.h"
#include "viewer/window/so_qt_my_viewer.h"
#include "viewer/scene/utils.h"

namespace GlimraGUI {

namespace {

constexpr double largestDouble = std::numeric_limits<double>::max();
// min() is the smallest positive normal double, not the most negative one. As a lower bound it
// keeps out zero and negative values while still allowing tiny factors.
constexpr double smallestDouble = std::numeric_limits<double>::min();
constexpr int largestInt = std::numeric_limits<int>::max();

// Dereferences the instance unchecked, so the main window must exist whenever a row applies a
// value.
MainWindow &mainWindow() { return *MainWindow::getInstance(); }

// Columns 0 and 1 (icon, label) as narrow as they can be; the editors take the width.
QGridLayout *addRowsPage(QTabWidget *tabs, const char *icon, const QString &title) {
  QGridLayout *layout = SettingsDialog::addPage(tabs, Utils::QIconCached(icon), title);
  layout->setColumnStretch(0, 0);
  layout->setColumnStretch(1, 0);
  // Column 2 is the only one with a stretch factor, so widening the dialog widens the editors and
  // leaves icons and labels as they are.
  layout->setColumnStretch(2, 1);
  return layout;
}

const QIcon &icon(const char *name) { return Utils::QIconCached(name); }

// A float member of every live touch widget.
std::function<void(double)> touchFactor(float MyTouchWidget::*member) {
  // Captures just the pointer to member, by value, and asks for the widgets on each call. A touch
  // widget created after the dialog therefore gets later changes too, and no widget pointer is
  // kept that could dangle.
  return [member](double value) {
    for (MyTouchWidget *t : mainWindow().touchWidgets())
      t->*member = float(value);
  };
}

}

SettingsDialog::SettingsDialog(QWidget *parent) : QDialog(parent) {
  setWindowTitle("Settings");
  setWindowIcon(Utils::QIconCached("settings.svg"));
  auto *layout = new QGridLayout;
  setLayout(layout);
  // The order of the calls below is the order of the tabs.
  auto *tabs = new QTabWidget(this);
  layout->addWidget(tabs);
  addScenePage(tabs);
  addBindingPages(tabs);
  addStereoPage(tabs);
  addManipulationPage(tabs);
  addMiscPage(tabs);
}

QGridLayout *SettingsDialog::addPage(QTabWidget *tabWidget, const QIcon &icon, const QString &title) {
  auto *page = new QWidget(tabWidget);
  tabWidget->addTab(page, icon, title);
  // The grid belongs to the page once it is set, and the page to the tab widget, so callers use
  // the returned pointer without deleting it.
  auto *layout = new QGridLayout;
  page->setLayout(layout);
  return layout;
}

QLabel *SettingsDialog::headerLabel(QWidget *parent, const QString &text, double factor) {
  auto *label = new QLabel(text, parent);
  // This is a copy: the changes below reach the label only through setFont(). As an example of the
  // scaling, a 10 point font with factor 1.25 gives 12.5, stored as 12.
  QFont font = label->font();
  font.setWeight(75);
  // A font given in pixels has no point size: its pixel size is scaled instead.
  if (font.pointSize() > 0)
    font.setPointSize(int(font.pointSize() * factor));
  else
    font.setPixelSize(int(font.pixelSize() * factor));
  label->setFont(font);
  return label;
}

void SettingsDialog::addStretchRow(QGridLayout *layout) {
  // Both counts are taken before the filler is added, so it lands below the rows present now: with
  // rows 0 to 4 filled, rowCount() is 5 and the filler goes to row 5. Call this last, since rows
  // added later would end up under the stretching one.
  int r = layout->rowCount(), c = layout->columnCount();
  layout->addWidget(new QWidget, r, 0, 1, c);
  layout->setRowStretch(r, 1);
}

void SettingsDialog::showEvent(QShowEvent *event) {
  // Restored before the base class handles the event, so the dialog comes up where it was last
  // closed. With nothing stored yet the byte array is empty, restoreGeometry() refuses it and the
  // default placement stands.
  restoreGeometry(appSettings->get<QByteArray>(AppSettings::settingsDialog_geometry));
  QDialog::showEvent(event);
}

void SettingsDialog::closeEvent(QCloseEvent *event) {
  // Taken while the dialog is still on screen, before the base class handles the close, so the
  // geometry is that of the visible window.
  appSettings->set(AppSettings::settingsDialog_geometry, saveGeometry());
  QDialog::closeEvent(event);
}

void SettingsDialog::addScenePage(QTabWidget *tabs) {
  QGridLayout *l = addRowsPage(tabs, "viewall.svg", "3D scene");
  // Makes the apply function for one end of the background gradient. The flag is captured by value
  // because the returned function outlives this call. Touching frameField afterwards sends a
  // change notification although the frame itself stays the same.
  auto background = [](bool top) {
    return [top](const QColor &color) {
      mainWindow().setBackgroundColor(top, color);
      mainWindow().frameField->touch();
    };
  };
  new ColorSetting(l, AppSettings::topBackgroudColor, icon("bgcolor.svg"), "Top background color:", background(true));
  new ColorSetting(l, AppSettings::bottomBackgroundColor, icon("bgcolor.svg"), "Bottom background color:",
                   background(false));
  new DoubleSetting(l, AppSettings::mouseCursorSize, icon("mouse.svg"), "Mouse cursor size:", "%",
                    [](double v) { mainWindow().mouseCursorSizeField->setValue(float(v)); }, 0, 100, 1);
  // Takes a pointer to member rather than the node itself, so the node is looked up in the main
  // window at each change. The members belong to SceneContext, which is why
  // &MainWindow::outlineEdgeDrawStyle fits the parameter type.
  auto lineWidth = [](SoDrawStyle *SceneContext::*style) {
    return [style](double v) { (mainWindow().*style)->lineWidth.setValue(float(v)); };
  };
  // The parameter is auto so that colour members of different node types can share this helper;
  // setLineColor() has to accept the type that results.
  auto lineColor = [](auto SceneContext::*node) {
    return [node](const QColor &c) { MainWindow::setLineColor(mainWindow().*node, c); };
  };
  new DoubleSetting(l, AppSettings::outlineShilouetteEdgeLineWidth, icon("olselinewidth.svg"), "Outline line width:",
                    "px", lineWidth(&MainWindow::outlineEdgeDrawStyle), 0, largestDouble, 0.1);
  new ColorSetting(l, AppSettings::outlineShilouetteEdgeLineColor, icon("olsecolor.svg"), "Outline line color:",
                   lineColor(&MainWindow::outlineEdgeColor));
  new DoubleSetting(l, AppSettings::boundingBoxLineWidth, icon("lines.svg"), "Bounding box line width:", "px",
                    lineWidth(&MainWindow::bboxDrawStyle), 0, largestDouble, 0.1);
  new ColorSetting(l, AppSettings::boundingBoxLineColor, icon("lines.svg"), "Bounding box line color:",
                   lineColor(&MainWindow::bboxColor));
  new DoubleSetting(l, AppSettings::highlightLineWidth, icon("lines.svg"), "Highlight line width:", "px",
                    lineWidth(&MainWindow::highlightDrawStyle), 0, largestDouble, 0.1);
  new ColorSetting(l, AppSettings::highlightLineColor, icon("lines.svg"), "Highlight line color:",
                   lineColor(&MainWindow::highlightColor));
  // The function gets the position of the choice in this list, here 0 to 2, and passes it on as a
  // number. Reordering the entries would change what a stored index means.
  new ChoiceSetting(l, AppSettings::complexityType, icon("complexitytype.svg"), "Complxity type:",
                    {{"Object space", ""}, {"Screen space", ""}, {"Bounding box", ""}},
                    [](int i) { mainWindow().setComplexityType(i); });
  new DoubleSetting(l, AppSettings::complexityValue, icon("complexityvalue.svg"), "Complexity value:", "",
                    [](double v) { mainWindow().complexity->value.setValue(float(v)); }, 0, 1, 0.1);
  // The order must match the cases in SoQtMyViewer::updateTransperencySetting(): "Blend" is 0 and
  // "Sorted layers blend" is 4. A new entry needs a case there, since an index without one leaves
  // the viewer's transparency type unchanged.
  new ChoiceSetting(l, AppSettings::transparency, QIcon(), "Transparency type:",
                    {{"Blend", ""},
                     {"Delayed blend", ""},
                     {"Sorted object blend", ""},
                     {"Sorted object sorted triangle blend", ""},
                     {"Sorted layers blend", ""}},
                    [](int) {
                      // The viewer reads the index just stored in the table.
                      mainWindow().viewer3D->updateTransperencySetting();
                      // The second viewer is optional, so its pointer is tested before each use;
                      // the first is taken for granted.
                      if (mainWindow().secondViewer3D)
                        mainWindow().secondViewer3D->updateTransperencySetting();
                    });
  addStretchRow(l);
}

void SettingsDialog::addStereoPage(QTabWidget *tabs) {
  QGridLayout *l = addRowsPage(tabs, "camerastereo.svg", "Stereo view");
  const QIcon &none = icon("");
  // The index is cast straight to MainWindow::StereoType, so these entries must stay in the order
  // of that enumeration's values, starting at 0.
  new ChoiceSetting(l, AppSettings::stereoType, none, "Stereo view type:",
                    {{"None", "No stereo view."}, {"Left/Right", "Left/right stereo view for 3D TV screens."}},
                    [](int i) { mainWindow().reinit3DView(MainWindow::StereoType(i)); });
  new DoubleSetting(l, AppSettings::stereoOffset, none, "Stereo view eye distance:", "m",
                    [](double v) { mainWindow().setStereoOffset(v); }, 0, largestDouble, 0.01);
  new DoubleSetting(l, AppSettings::stereoAspectRatio, none, "Stereo view aspect ratio:", "",
                    [](double v) {
                      // Both viewers get the same ratio. It goes into their aspect and annotation
                      // scale at the next redraw, see SoQtMyViewer::actualRedraw().
                      mainWindow().viewer3D->setAspectRatio(v);
                      if (mainWindow().secondViewer3D)
                        mainWindow().secondViewer3D->setAspectRatio(v);
                      // The ratio was handed to the viewers and not written to a scene field here,
                      // so the notification is sent by hand.
                      mainWindow().frameField->touch();
                    },
                    0, largestDouble, 0.5);
  new ChoiceSetting(l, AppSettings::cameraType, icon("camera.svg"), "Camera type:",
                    {{"Orthographic", "Orthographic projection, disabled for for stereo view."},
                     {"Perspective", "Perspective projection, automatically selected for stereo view."}},
                    [](int i) {
                      // Index 0 is the orthographic camera; any other index selects the
                      // perspective one.
                      mainWindow().setCameraType(i == 0 ? SoOrthographicCamera::getClassTypeId()
                                                    : SoPerspectiveCamera::getClassTypeId());
                      // Keeps the main window's action in step with the choice made here: checked
                      // means orthographic. setChecked() does not emit triggered(), so a handler
                      // on that signal is not run by this line.
                      mainWindow().toggleCameraTypeAct->setChecked(i == 0);
                    });
  addStretchRow(l);
}

void SettingsDialog::addManipulationPage(QTabWidget *tabs) {
  QGridLayout *l = addRowsPage(tabs, "settings.svg", "Mouse/Touch settings");
  // The lower bound is the smallest positive double rather than 0, so a drag cannot be set to turn
  // by nothing. The zoom factors below do allow 0.
  new DoubleSetting(l, AppSettings::rotAnglePerPixel, icon("angle.svg"), "Rotation angle:", "deg/px",
                    touchFactor(&MyTouchWidget::rotAnglePerPixel), smallestDouble, largestDouble, 0.01);
  new DoubleSetting(l, AppSettings::zoomFacPerPixel, icon("zoom.svg"), "Zoom factor per pixel:", "1/px",
                    touchFactor(&MyTouchWidget::zoomFacPerPixel), 0, largestDouble, 0.0001);
  new DoubleSetting(l, AppSettings::zoomFacPerAngle, icon("zoom.svg"), "Zoom factor per wheel:", "1/deg",
                    touchFactor(&MyTouchWidget::zoomFacPerAngle), 0, largestDouble, 0.0001);
  new DoubleSetting(l, AppSettings::pickObjectRadius, icon("target.svg"), "Pick object radius:", "px",
                    touchFactor(&MyTouchWidget::pickObjectRadius), 0, largestDouble, 0.1);
  new IntSetting(l, AppSettings::tapAndHoldTimeout, icon("time.svg"), "Tap and hold timeout:", "ms",
                 [](int v) {
                   // The timeout lives in a timer of each touch widget and not in a plain float,
                   // hence a loop of its own instead of touchFactor().
                   for (MyTouchWidget *t : mainWindow().touchWidgets())
                     t->touchLongTapTimer->setInterval(v);
                 },
                 0, largestInt);
  new DoubleSetting(l, AppSettings::relCursorZPerWheel, icon("angle.svg"), "Relative cursor-z change per wheel:",
                    "1/wheel", touchFactor(&MyTouchWidget::relCursorZPerWheel), 0, 1, 0.001);
  new DoubleSetting(l, AppSettings::relCursorZPerPixel, icon("angle.svg"), "Relative cursor-z change per pixel:",
                    "1/pt", touchFactor(&MyTouchWidget::relCursorZPerPixel), 0, 1, 0.0001);
  // The editor works in whole numbers, while touchFactor() takes a double and stores a float: a
  // value of 5 is widened to 5.0 on the way.
  new IntSetting(l, AppSettings::pixelPerFrame, QIcon(), "Pixel per frame:", "pt",
                 touchFactor(&MyTouchWidget::pixelPerFrame), 0, largestInt);
  new DoubleSetting(l, AppSettings::inScreenRotateSwitch, icon("angle.svg"), "In screen rotate barrier:", "deg",
                    touchFactor(&MyTouchWidget::inScreenRotateSwitch), 0, largestDouble, 1);
  // Read by the next key rotation.
  new DoubleSetting(l, AppSettings::anglePerKeyPress, icon("angle.svg"), "Rotation per keypress:", "deg/key", {},
                    smallestDouble, largestDouble, 0.5);
  addStretchRow(l);
}

void SettingsDialog::addMiscPage(QTabWidget *tabs) {
  QGridLayout *l = addRowsPage(tabs, "settings.svg", "Misc");
  // The running refresh timer keeps its interval; the next play or stop starts it anew.
  new IntSetting(l, AppSettings::hdf5RefreshDelta, icon("time.svg"), "HDF5 refresh delta:", "ms",
                 [](int v) { mainWindow().hdf5RefreshDelta = v; }, 0, largestInt);
  // Both read at their next use.
  new IntSetting(l, AppSettings::shortAniTime, icon("time.svg"), "Short animation time:", "ms", {}, 0, largestInt);
  // No apply function: the new factor is stored and the running animation is not told.
  new DoubleSetting(l, AppSettings::speedChangeFactor, icon("speed.svg"), "Animation speed factor:", "1/key", {}, 0,
                    largestDouble, 0.01);
  addStretchRow(l);
}

}
