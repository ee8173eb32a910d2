// The settings table against its INI store: defaults, what a stored value does, what is
// written back.
#include "viewer/scene/app_settings.h"
#include <QColor>
#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>
#include "testsupport/temp_directory.h"

namespace {

using GlimraGUI::AppSettings;

// Each test gets its own store directory.
class AppSettingsTest : public testing::Test {
  protected:
    // QSettings::setPath only affects QSettings objects made after it, so the path has to be in
    // place before a test constructs its first AppSettings. It holds for the whole process; each
    // SetUp replaces the path left by the test before.
    void SetUp() override { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir.path())); }
    QString iniFile() const { return QString::fromStdString(dir / "jorvak-suite/glimra.ini"); }
    // Opens the file by its path, beside AppSettings, so a test sees what is really stored.
    // QSettings cannot be copied; returning it by value works because the temporary is built
    // directly in the caller's variable.
    QSettings store() const { return QSettings(iniFile(), QSettings::IniFormat); }
    jorvak_test::TestDirectory dir{"glimra-settings-", jorvak_test::TestDirectory::Home::keep};
};

TEST_F(AppSettingsTest, DefaultsWithoutStoreAndAllKeysWrittenBack) {
  {
    // The block ends the life of s before the file is examined: inside it the INI file does not
    // exist yet, after it the file holds the whole table.
    AppSettings s;
    EXPECT_EQ(s.get<int>(AppSettings::hdf5RefreshDelta), 500);
    EXPECT_EQ(s.key(AppSettings::hdf5RefreshDelta), "mainwindow/hdf5/hdf5RefreshDelta");
    EXPECT_EQ(s.get<QColor>(AppSettings::topBackgroudColor), QColor(210, 210, 254, 255));
    EXPECT_EQ(s.get<QColor>(AppSettings::boundingBoxLineColor), QColor(0, 190, 0, 255));
    // Integers read as floating point, the integer 0 as false.
    EXPECT_EQ(s.get<double>(AppSettings::anglePerKeyPress), 5.0);
    EXPECT_EQ(s.get<double>(AppSettings::stereoAspectRatio), 2.0);
    EXPECT_FALSE(s.get<bool>(AppSettings::filter_casesensitivity));
    EXPECT_TRUE(s.get<QByteArray>(AppSettings::mainwindow_geometry).isEmpty());
    EXPECT_EQ(s.get<QString>(AppSettings::exportdialog_filename_video), "glimra.webm");
    EXPECT_TRUE(s.get<QString>(AppSettings::exportdialog_videocmd).startsWith("ffmpeg -framerate %F -i glimra_%06d.png"));
    EXPECT_FALSE(QFile::exists(iniFile()));
  }
  QSettings ini = store();
  EXPECT_EQ(ini.allKeys().size(), AppSettings::SIZE);
  // Adding or removing a setting changes this number, which has to be adjusted with the table.
  EXPECT_EQ(AppSettings::SIZE, 139);
  EXPECT_EQ(ini.value("mainwindow/hdf5/hdf5RefreshDelta").toInt(), 500);
  // An invalid value, not an empty one, is what a reader gets for a window state that was never
  // saved.
  EXPECT_FALSE(ini.value("mainwindow/state").isValid());
}

// The gesture keys follow device, modifier, gesture; the table's defaults by (key, value).
TEST_F(AppSettingsTest, GestureKeysAndDefaults) {
  // Ties an enumerator to its key in the INI file and to the default it has without a store.
  struct Case {
    AppSettings::AS as;
    const char *key;
    int value;
  };
  const Case cases[] = {
    {AppSettings::mouseNoneLeftMoveAction, "mainwindow/manipulate3d/mouseNoneLeftMoveAction", 7},
    {AppSettings::mouseShiftCtrlLeftMoveAction, "mainwindow/manipulate3d/mouseShiftCtrlLeftMoveAction", 3},
    {AppSettings::mouseNoneWheelAction, "mainwindow/manipulate3d/mouseNoneWheelAction", 1},
    {AppSettings::mouseCtrlAltLeftClickAction, "mainwindow/manipulate3d/mouseCtrlAltLeftClickAction", 4},
    {AppSettings::touchCtrlAltMove1Action, "mainwindow/manipulate3d/touchCtrlAltMove1Action", 12},
    {AppSettings::touchShiftCtrlAltMove2ZoomAction, "mainwindow/manipulate3d/touchShiftCtrlAltMove2ZoomAction", 0},
    {AppSettings::touchShiftCtrlMove2ZoomAction, "mainwindow/manipulate3d/touchShiftCtrlMove2ZoomAction", 3},
  };
  AppSettings s;
  // The two ends fix where the gesture block lies: 127 - 32 + 1 = 96 entries. A setting inserted
  // before or inside the block shifts these numbers.
  EXPECT_EQ(AppSettings::mouseNoneLeftMoveAction, 32);
  EXPECT_EQ(AppSettings::touchShiftCtrlAltMove2ZoomAction, 127);
  for (const Case &c : cases) {
    EXPECT_EQ(s.key(c.as), c.key);
    EXPECT_EQ(s.get<int>(c.as), c.value) << c.key;
  }
}

TEST_F(AppSettingsTest, StoredValuesReplaceDefaultsAndUnknownKeysStay) {
  {
    // This writer lives in a block of its own so that its destructor has flushed the file before
    // AppSettings reads it.
    QSettings ini = store();
    ini.setValue("mainwindow/sceneGraph/topBackgroudColor", QColor(1, 2, 3));
    ini.setValue("mainwindow/sceneGraph/topBackgroundColor", QColor(9, 9, 9)); // misspelt the other way
    ini.setValue("mainwindow/hdf5/hdf5RefreshDelta", "abc");
    // A stored 0 is a value like any other and must not be taken for a missing entry.
    ini.setValue("mainwindow/manipulate3d/shortAniTime", 0);
  }
  {
    AppSettings s;
    EXPECT_EQ(s.get<QColor>(AppSettings::topBackgroudColor), QColor(1, 2, 3));
    // A value that does not convert reads as zero, not as the default.
    EXPECT_EQ(s.get<int>(AppSettings::hdf5RefreshDelta), 0);
    EXPECT_EQ(s.get<int>(AppSettings::shortAniTime), 0);
    // Changed through the table and not in the file; the new value is expected in the store once s
    // is gone.
    s.set(AppSettings::filter_casesensitivity, true);
  }
  QSettings ini = store();
  EXPECT_EQ(ini.value("mainwindow/sceneGraph/topBackgroundColor").value<QColor>(), QColor(9, 9, 9));
  // Of the four keys stored at the start three belong to the table and are counted in SIZE; only
  // topBackgroundColor is foreign and makes the one extra.
  EXPECT_EQ(ini.allKeys().size(), AppSettings::SIZE + 1);
  // Read as text on purpose: the flag is stored as the word "true", although its default is the
  // integer 0.
  EXPECT_EQ(ini.value("mainwindow/filter/casesensitivity").toString(), "true");
}

}
