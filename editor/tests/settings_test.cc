// The editor's settings table: one row per option in enum order, distinct keys, defaults of the
// option's type, and reads that convert what the store holds or fall back to the default.
#include "editor/core/settings.h"
#include <set>
#include <string>
#include <gtest/gtest.h>
#include <QSettings>

using JorvakGUI::Settings;

namespace {

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
      QSettings settings;
      for (int o = 0; o < Settings::SIZE; ++o)
        settings.remove(Settings::entry(static_cast<Settings::Option>(o)).key);
    }
};

TEST_F(SettingsTest, EveryOptionHasItsRowAndItsDefaultWhenNothingIsStored) {
  std::set<std::string> keys;
  for (int o = 0; o < Settings::SIZE; ++o) {
    const auto option = static_cast<Settings::Option>(o);
    const Settings::Entry &e = Settings::entry(option);
    SCOPED_TRACE(e.key);
    EXPECT_EQ(e.option, option);
    EXPECT_TRUE(keys.insert(e.key).second) << "spelt twice";
    EXPECT_EQ(std::string(e.key).rfind("mainwindow/options/", 0), 0u);
    EXPECT_NE(std::string(e.usedBy), "");
    EXPECT_EQ(Settings::value(option), e.defaultValue);
    EXPECT_EQ(static_cast<int>(Settings::value(option).userType()), static_cast<int>(e.type));
  }
  // The defaults the options dialog shows a new user.
  EXPECT_EQ(Settings::intValue(Settings::autoSaveInterval), 5);
  EXPECT_EQ(Settings::intValue(Settings::maxUndo), 10);
  EXPECT_EQ(Settings::intValue(Settings::defaultEvaluator), 1);
  EXPECT_TRUE(Settings::boolValue(Settings::autoRefresh));
  EXPECT_FALSE(Settings::boolValue(Settings::autoSave));
  EXPECT_EQ(Settings::stringValue(Settings::autoExportDir), "./");
}

TEST_F(SettingsTest, StoredValuesAreReadInTheOptionsType) {
  const struct {
      Settings::Option option;
      QVariant stored;
      QVariant read;
  } cases[] = {
    {Settings::maxUndo, QString("7"), 7},                      // an INI file holds texts
    {Settings::autoSave, QString("true"), true},
    {Settings::autoExportDir, QString("/tmp/out"), QString("/tmp/out")},
    {Settings::autoSaveInterval, QString("every hour"), 5},    // no number: the default
    {Settings::statusUpdate, false, false},
    {Settings::maxUndo, 150, 99},                              // clamped into its range
    {Settings::autoSaveInterval, QString("0"), 1},
    {Settings::autoSaveInterval, -3, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(Settings::entry(c.option).key);
    QSettings().setValue(Settings::entry(c.option).key, c.stored);
    EXPECT_EQ(Settings::value(c.option), c.read);
  }
  // Written through the table, read by its key as other programs and older editors read it.
  Settings::setValue(Settings::plugins, QString("/opt/plugins"));
  EXPECT_EQ(QSettings().value("mainwindow/options/plugins").toString(), "/opt/plugins");
}

}
