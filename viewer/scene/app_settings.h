#ifndef GLIMRAGUI_APP_SETTINGS_H
#define GLIMRAGUI_APP_SETTINGS_H

// The viewer's persistent preferences: one table of 139 settings, each a key with its
// current value, read once from the user's settings store (INI file of organisation
// "jorvak-suite", application "glimra") when the main window starts and written back,
// all entries, when the main window is destroyed. In between every read and write goes
// to the table in memory; the table has no lock and no change signal (GUI thread only).

#include <memory>
#include <utility>
#include <vector>
#include <QSettings>
#include <QString>
#include <QVariant>
#include "viewer/scene/export.h"

namespace GlimraGUI {

class GLIMRAGUI_EXPORT AppSettings {
  public:
    // Members are named after their keys (see the table in app_settings.cc); the order is
    // the order of the table and SIZE is the number of settings.
    enum AS {
      hdf5RefreshDelta,
      cameraType,
      stereoType,
      stereoOffset,
      stereoAspectRatio,
      tapAndHoldTimeout,
      outlineShilouetteEdgeLineWidth,
      outlineShilouetteEdgeLineColor,
      boundingBoxLineWidth,
      boundingBoxLineColor,
      highlightLineWidth,
      highlightLineColor,
      complexityType,
      complexityValue,
      topBackgroudColor,
      bottomBackgroundColor,
      anglePerKeyPress,
      speedChangeFactor,
      shortAniTime,
      mainwindow_geometry,
      mainwindow_state,
      settingsDialog_geometry,
      exportdialog_resolutionfactor,
      exportdialog_usescenecolor,
      exportdialog_fps,
      exportdialog_filename_png,
      exportdialog_filename_video,
      exportdialog_bitrate,
      exportdialog_videocmd,
      propertydialog_geometry,
      dialogstereo_geometry,
      mouseCursorSize,
#define GLIMRAGUI_GESTURE(device, gesture)                                                          \
  device##None##gesture##Action, device##Shift##gesture##Action, device##Ctrl##gesture##Action,        \
    device##Alt##gesture##Action, device##ShiftCtrl##gesture##Action, device##ShiftAlt##gesture##Action, \
    device##CtrlAlt##gesture##Action, device##ShiftCtrlAlt##gesture##Action
      GLIMRAGUI_GESTURE(mouse, LeftMove),
      GLIMRAGUI_GESTURE(mouse, RightMove),
      GLIMRAGUI_GESTURE(mouse, MidMove),
      GLIMRAGUI_GESTURE(mouse, Wheel),
      GLIMRAGUI_GESTURE(mouse, LeftClick),
      GLIMRAGUI_GESTURE(mouse, RightClick),
      GLIMRAGUI_GESTURE(mouse, MidClick),
      GLIMRAGUI_GESTURE(touch, Tap),
      GLIMRAGUI_GESTURE(touch, LongTap),
      GLIMRAGUI_GESTURE(touch, Move1),
      GLIMRAGUI_GESTURE(touch, Move2),
      GLIMRAGUI_GESTURE(touch, Move2Zoom),
#undef GLIMRAGUI_GESTURE
      zoomFacPerPixel,
      zoomFacPerAngle,
      rotAnglePerPixel,
      relCursorZPerWheel,
      relCursorZPerPixel,
      pixelPerFrame,
      pickObjectRadius,
      inScreenRotateSwitch,
      filter_type,
      filter_casesensitivity,
      transparency,
      SIZE
    };

    //! Reads the store: every key the store holds replaces the default, unconverted.
    AppSettings();
    //! Writes all entries back to the store, changed or not, invalid ones included.
    ~AppSettings();
    AppSettings(const AppSettings &) = delete;
    AppSettings &operator=(const AppSettings &) = delete;

    //! The entry converted as a QVariant converts (the value-initialised T when it does not
    //! convert; the default is not consulted again). `as` < SIZE is not checked.
    template<class T> T get(AS as) const { return setting[as].second.template value<T>(); }
    //! Replaces the entry by a variant holding `value` as a T; the store is not touched.
    template<class T> void set(AS as, const T &value) { setting[as].second = QVariant::fromValue(value); }

    //! The key of an entry (used for the store only).
    const QString &key(AS as) const { return setting[as].first; }

  private:
    QSettings qSettings;
    std::vector<std::pair<QString, QVariant>> setting;
};

//! The one settings table, owned from the start of the main window's constructor until
//! near the end of its destructor; empty otherwise.
GLIMRAGUI_EXPORT extern std::unique_ptr<AppSettings> appSettings;

}

#endif
