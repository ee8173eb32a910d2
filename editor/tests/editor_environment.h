/*
 * Gives a test program a temporary home directory and then a QApplication, offscreen unless
 * QT_QPA_PLATFORM is already set, and takes both down in the opposite order.
 */
#ifndef JORVAKGUI_TESTS_EDITOR_ENVIRONMENT_H
#define JORVAKGUI_TESTS_EDITOR_ENVIRONMENT_H

// The QApplication of an editor model test program: Qt's offscreen platform, a fresh HOME.

#include <memory>
#include <QApplication>
#include <gtest/gtest.h>
#include "testsupport/temp_directory.h"

namespace jorvakgui_test {

class EditorEnvironment : public testing::Environment {
  public:
    void SetUp() override {
      home = std::make_unique<jorvak_test::TestDirectory>("jorvakgui-home-");
      unsetenv("XDG_CONFIG_HOME");
      setenv("QT_QPA_PLATFORM", "offscreen", 0);
      app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override {
      app.reset();
      home.reset();
    }

  private:
    // QApplication keeps a reference to argc and uses argv as long as it lives, so these are
    // static.
    static inline int argc = 1;
    static inline char name[] = "jorvakgui-test";
    static inline char *argv[] = {name, nullptr};
    std::unique_ptr<jorvak_test::TestDirectory> home;
    std::unique_ptr<QApplication> app;
};

}

#endif
