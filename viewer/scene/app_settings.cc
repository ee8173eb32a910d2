/*
 * Builds the settings table in two layers and saves it at the end. The constructor first gives
 * every slot its key and default, with the gesture slots generated from a compact table, and then
 * lays the stored values over them. That order matters because the store is searched by the keys
 * in the table. The enum in the header, the gesture rows and the modifier names must keep the same
 * order, since slots are found by position.
 */
#include "viewer/scene/app_settings.h"
#include <QColor>

namespace GlimraGUI {

std::unique_ptr<AppSettings> appSettings;

namespace {

// Default codes of the gesture actions, one row per gesture in the order of AS, one column
// per modifier (None, Shift, Ctrl, Alt, ShiftCtrl, ShiftAlt, CtrlAlt, ShiftCtrlAlt).
struct Gesture {
  const char *device;
  const char *name;
  int defaults[8];
};
// A row added or moved here needs the same change in the header's gesture list; otherwise codes
// land in the slots of other gestures.
const Gesture gestures[] = {
  {"mouse", "LeftMove", {7, 2, 5, 1, 3, 11, 0, 0}},
  {"mouse", "RightMove", {6, 0, 4, 0, 0, 0, 0, 0}},
  {"mouse", "MidMove", {2, 12, 3, 11, 0, 0, 0, 0}},
  {"mouse", "Wheel", {1, 2, 4, 5, 0, 0, 0, 0}},
  {"mouse", "LeftClick", {1, 8, 2, 3, 0, 0, 4, 0}},
  {"mouse", "RightClick", {6, 0, 5, 7, 0, 0, 0, 0}},
  {"mouse", "MidClick", {8, 0, 0, 0, 0, 0, 0, 0}},
  {"touch", "Tap", {1, 8, 2, 3, 0, 0, 4, 0}},
  {"touch", "LongTap", {6, 0, 5, 7, 0, 0, 0, 0}},
  {"touch", "Move1", {7, 0, 0, 1, 3, 11, 12, 0}},
  {"touch", "Move2", {6, 0, 4, 0, 0, 0, 0, 0}},
  {"touch", "Move2Zoom", {2, 0, 0, 0, 3, 0, 0, 0}},
};
// These names are part of the stored keys as well as the column order, so renaming one makes
// values saved under the old key go unread.
const char *const modifierNames[8] = {"None", "Shift", "Ctrl", "Alt", "ShiftCtrl", "ShiftAlt", "CtrlAlt", "ShiftCtrlAlt"};

// Two-pass encoding: the first pass only gathers statistics and discards its output, and && starts
// the second only if the first succeeded. %06d is ffmpeg's own frame number, so frame 12 is
// glimra_000012.png.
const char *const videoCommand =
  "ffmpeg -framerate %F -i glimra_%06d.png -c:v libvpx-vp9 -b:v %B -pass 1 -f null /dev/null && "
  "ffmpeg -framerate %F -i glimra_%06d.png -c:v libvpx-vp9 -b:v %B -pass 2 %O";

}

AppSettings::AppSettings()
  : qSettings(QSettings::IniFormat, QSettings::UserScope, "jorvak-suite", "glimra"), setting(SIZE) {
  // Each call names its slot, so the calls may stand in any order. The vector already has SIZE
  // entries, which makes the indexing valid.
  auto def = [this](AS as, const QString &key, const QVariant &value) { setting[as] = {key, value}; };
  const QString scene = "mainwindow/sceneGraph/", manip = "mainwindow/manipulate3d/";
  auto sceneKey = [&](const char *k) { return scene + k; };
  auto manipKey = [&](const char *k) { return manip + k; };

  def(hdf5RefreshDelta, "mainwindow/hdf5/hdf5RefreshDelta", 500);
  def(cameraType, sceneKey("cameraType"), 0);
  def(stereoType, sceneKey("stereoType"), 0);
  def(stereoOffset, sceneKey("stereoOffset"), 0.1);
  def(stereoAspectRatio, sceneKey("stereoAspectRatio"), 2);
  def(tapAndHoldTimeout, manipKey("tapAndHoldTimeout"), 700);
  def(outlineShilouetteEdgeLineWidth, sceneKey("outlineShilouetteEdgeLineWidth"), 1.0);
  def(outlineShilouetteEdgeLineColor, sceneKey("outlineShilouetteEdgeLineColor"), QColor(0, 0, 0, 255));
  def(boundingBoxLineWidth, sceneKey("boundingBoxLineWidth"), 2.0);
  def(boundingBoxLineColor, sceneKey("boundingBoxLineColor"), QColor(0, 190, 0, 255));
  def(highlightLineWidth, sceneKey("highlightLineWidth"), 3.0);
  def(highlightLineColor, sceneKey("highlightLineColor"), QColor(0, 255, 255, 255));
  def(complexityType, sceneKey("complexityType"), 1);
  def(complexityValue, sceneKey("complexityValue"), 0.2);
  def(topBackgroudColor, sceneKey("topBackgroudColor"), QColor(210, 210, 254, 255));
  def(bottomBackgroundColor, sceneKey("bottomBackgroundColor"), QColor(89, 89, 152, 255));
  def(anglePerKeyPress, manipKey("anglePerKeyPress"), 5);
  def(speedChangeFactor, manipKey("speedChangeFactor"), 1.1);
  def(shortAniTime, manipKey("shortAniTime"), 300);
  // No default layout exists: the invalid variant makes get return an empty value until something
  // is set or stored.
  def(mainwindow_geometry, "mainwindow/geometry", QVariant());
  def(mainwindow_state, "mainwindow/state", QVariant());
  def(settingsDialog_geometry, "settingsDialog/geometry", QVariant());
  def(exportdialog_resolutionfactor, "exportdialog/resolutionfactor", 1.0);
  def(exportdialog_usescenecolor, "exportdialog/usescenecolor", true);
  def(exportdialog_fps, "exportdialog/fps", 25.0);
  def(exportdialog_filename_png, "exportdialog/filename/png", QString("glimra.png"));
  def(exportdialog_filename_video, "exportdialog/filename/video", QString("glimra.webm"));
  def(exportdialog_bitrate, "exportdialog/bitrate", 2048);
  def(exportdialog_videocmd, "exportdialog/videocmd", QString(videoCommand));
  def(propertydialog_geometry, "propertydialog/geometry", QVariant());
  def(dialogstereo_geometry, "dialogstereo/geometry", QVariant());
  def(mouseCursorSize, manipKey("mouseCursorSize"), 5.0);
  // The 12 rows of 8 fill slots 32 to 127. Row 7 (Tap), column 2 (Ctrl) is slot 32 + 7 * 8 + 2 =
  // 90, touchCtrlTapAction, with default 2 and a key ending in touchCtrlTapAction.
  int as = mouseNoneLeftMoveAction;
  for (const Gesture &g : gestures)
    for (int m = 0; m < 8; ++m, ++as)
      def(AS(as), manip + g.device + modifierNames[m] + g.name + "Action", g.defaults[m]);
  def(zoomFacPerPixel, manipKey("zoomFacPerPixel"), 1.005);
  def(zoomFacPerAngle, manipKey("zoomFacPerAngle"), 1.005);
  def(rotAnglePerPixel, manipKey("rotAnglePerPixel"), 0.2);
  def(relCursorZPerWheel, manipKey("relCursorZPerWheel"), 0.01);
  def(relCursorZPerPixel, manipKey("relCursorZPerPixel"), 0.00005);
  def(pixelPerFrame, manipKey("pixelPerFrame"), 2);
  def(pickObjectRadius, manipKey("pickObjectRadius"), 3.0);
  def(inScreenRotateSwitch, manipKey("inScreenRotateSwitch"), 30.0);
  def(filter_type, "mainwindow/filter/type", 0);
  def(filter_casesensitivity, "mainwindow/filter/casesensitivity", 0);
  def(transparency, sceneKey("transparency"), 2);

  // Numbers read from an INI file arrive as strings, so a slot's variant type can differ from its
  // default's; get<int> turns "500" into 500.
  for (auto &[key, value] : setting)
    if (qSettings.contains(key))
      value = qSettings.value(key);
}

AppSettings::~AppSettings() {
  // Untouched defaults are saved too, so a default changed in the code later does not reach a user
  // whose store already has the key. qSettings is destroyed after this body and then flushes what
  // is still pending to the file.
  for (const auto &[key, value] : setting)
    qSettings.setValue(key, value);
}

}
