// The six pages of the settings dialog that bind each mouse and touch gesture, per
// combination of Shift, Ctrl and Alt, to an action of the 3D view's touch widget.
#include <cstdlib>
#include <utility>
#include <vector>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include "viewer/scene/app_settings.h"
#include "viewer/window/mainwindow.h"
#include "viewer/window/my_touch_widget.h"
#include "viewer/window/setting_rows.h"
#include "viewer/window/settings_dialog.h"
#include "viewer/scene/utils.h"

namespace GlimraGUI {

namespace {

using Choices = std::vector<std::pair<QString, QString>>;
using Table = MyTouchWidget::Table;

const std::pair<QString, QString> notAvailable{"<N/A>", "Not available."};

const Choices &clickList() {
  static const Choices list{
    {"No", "No action."},
    {"Select object", "Select the object on top of the cursor position."},
    {"Toggle object", "Toggle the selection of the object on top of the cursor position."},
    {"Select any object",
     "Select any object under the cursor position. If more than one object exists a menu is shown."},
    {"Toggle any object",
     "Toggle the selection of any object under the cursor position. If more than one object exists a menu is shown."},
    {"Show ctx menu", "Show the context menu for the currently selected objects."},
    {"Sel./show ctx menu", "Calls 'Select object' and then 'Show ctx menu'."},
    {"Sel. any/show ctx menu", "Calls 'Select any object' and then 'Show ctx menu'"},
    {"Set rot. pkt/cursor Sz",
     "Sets the rotation point of the scene and the cursor screen-z position to the clicked point."},
  };
  return list;
}

// The full list of move actions; the touch pages drop the full stop of "Camera angle".
Choices moveList(bool touch) {
  // Decided once per process, at the first dialog, as the main window does for the near plane.
  static const bool byDistance = std::getenv("GLIMRA_NEARPLANEBYDISTANCE") != nullptr;
  QString cameraAngle = "Change the camera angle (only for perspective camera)";
  return {
    {"No", "No action."},
    {"Change frame", "Change the frame number."},
    {"Zoom", "Zoom in/out."},
    {"Camera angle", touch ? cameraAngle : cameraAngle + "."},
    {"Cursor S_z", "Change the cursor screen z position."},
    {"Rotate S_z", "Rotate about the screen z axis."},
    {"Translate", "Translate in screen x and y direction."},
    {"Rotate S_y,S_x", "Rotate about the screen y and screen x axis."},
    {"Rotate W_x,S_x", "Rotate about the world x and screen x axis (the world x axis is kept vertical)."},
    {"Rotate W_y,S_x", "Rotate about the world y and screen x axis (the world y axis is kept vertical)."},
    {"Rotate W_z,S_x", "Rotate about the world z and screen x axis (the world z axis is kept vertical)."},
    {"Cam./rot. pkt S_z", "Move camera and rotation point in screen z axis."},
    byDistance ? std::pair<QString, QString>{"Near clip distance",
                                             "The distance of the near clipping plane if calculated to <0."}
               : std::pair<QString, QString>{"Near clip factor",
                                             "The normalized (0.1-0.9) near clipping plane factor."},
  };
}

// The first `size` move actions with those not offered replaced by "<N/A>" (positions stay
// the action values).
Choices restricted(bool touch, int size, std::initializer_list<int> offered) {
  Choices all = moveList(touch), list(size, notAvailable);
  for (int v : offered)
    list[v] = all[v];
  return list;
}

struct Gesture {
  const char *column; // null: a page of one column
  AppSettings::AS first;
  Table MyTouchWidget::*table;
  bool move;
  Choices choices;
};

struct Page {
  const char *title;
  const char *icon;
  std::vector<Gesture> gestures;
};

const char *const modifierNames[8] = {"None", "Shift", "Ctrl", "Alt", "ShiftCtrl", "ShiftAlt", "CtrlAlt", "ShiftCtrlAlt"};

// Writes the chosen action into the gesture's table of every live touch widget; a move
// action may also choose the world axis kept vertical (and turn the view to it).
std::function<void(int)> apply(Table MyTouchWidget::*table, int modifier, bool move) {
  return [table, modifier, move](int action) {
    for (MyTouchWidget *t : MainWindow::getInstance()->touchWidgets()) {
      (t->*table)[modifier] = action;
      if (move)
        t->setVerticalAxis(MyTouchWidget::MoveAction(action));
    }
  };
}

// Header "Modifier" and "Action" in row 0, then the eight rows of the gesture.
void addGestureRows(QGridLayout *l, const Gesture &g, const QIcon &icon, QWidget *fontSource) {
  l->setRowStretch(0, 0);
  l->setColumnStretch(0, 0);
  l->setColumnStretch(1, 0);
  l->setColumnStretch(2, 1);
  l->addWidget(SettingsDialog::headerLabel(fontSource, "Modifier", 1.1), 0, 1);
  l->addWidget(SettingsDialog::headerLabel(fontSource, "Action", 1.1), 0, 2);
  for (int m = 0; m < 8; ++m)
    new ChoiceSetting(l, AppSettings::AS(g.first + m), icon, QString(modifierNames[m]) + ":", g.choices,
                      apply(g.table, m, g.move));
  SettingsDialog::addStretchRow(l);
}

}

void SettingsDialog::addBindingPages(QTabWidget *tabs) {
  using A = AppSettings;
  using T = MyTouchWidget;
  const Choices moves = moveList(false);
  const Choices wheel = restricted(false, 11, {0, 1, 2, 4, 5});
  const Choices pan = restricted(true, 13, {0, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12});
  const Choices pinch = restricted(true, 12, {0, 2, 3});
  const std::vector<Page> pages{
    {"Mouse click",
     "mouse.svg",
     {{"Left-Button", A::mouseNoneLeftClickAction, &T::mouseLeftClickAction, false, clickList()},
      {"Mid-Button", A::mouseNoneMidClickAction, &T::mouseMidClickAction, false, clickList()},
      {"Right-Button", A::mouseNoneRightClickAction, &T::mouseRightClickAction, false, clickList()}}},
    {"Mouse move",
     "mouse.svg",
     {{"Left-Button", A::mouseNoneLeftMoveAction, &T::mouseLeftMoveAction, true, moves},
      {"Mid-Button", A::mouseNoneMidMoveAction, &T::mouseMidMoveAction, true, moves},
      {"Right-Button", A::mouseNoneRightMoveAction, &T::mouseRightMoveAction, true, moves}}},
    {"Mouse wheel", "mouse.svg", {{nullptr, A::mouseNoneWheelAction, &T::mouseWheelAction, true, wheel}}},
    {"Touch tap",
     "touch.svg",
     {{"Tap", A::touchNoneTapAction, &T::touchTapAction, false, clickList()},
      {"Long-Tap", A::touchNoneLongTapAction, &T::touchLongTapAction, false, clickList()}}},
    {"Touch pan",
     "touch.svg",
     {{"1 Finger Pan", A::touchNoneMove1Action, &T::touchMove1Action, true, pan},
      {"2 Finger Pan", A::touchNoneMove2Action, &T::touchMove2Action, true, pan}}},
    {"Touch pinch", "touch.svg", {{nullptr, A::touchNoneMove2ZoomAction, &T::touchMove2ZoomAction, true, pinch}}},
  };
  for (const Page &p : pages) {
    const QIcon &icon = Utils::QIconCached(p.icon);
    QGridLayout *g = addPage(tabs, icon, p.title);
    if (!p.gestures.front().column) {
      addGestureRows(g, p.gestures.front(), icon, tabs);
      continue;
    }
    g->setRowStretch(0, 0);
    for (int c = 0; c < int(p.gestures.size()); ++c) {
      g->addWidget(headerLabel(tabs, p.gestures[c].column, 1.3), 0, c);
      auto *column = new QWidget(g->parentWidget());
      g->addWidget(column, 1, c);
      auto *l = new QGridLayout;
      column->setLayout(l);
      addGestureRows(l, p.gestures[c], icon, tabs);
    }
  }
}

}
