#ifndef GLIMRAGUI_TESTS_QT_ENVIRONMENT_H
#define GLIMRAGUI_TESTS_QT_ENVIRONMENT_H

// The QApplication of a widget test program, made once per process with a fixed font (fonts
// differ between platforms) and a fresh HOME. Widget tests without Coin run on Qt's
// offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>
#include "testsupport/temp_directory.h"

namespace glimra_test {

class QtEnvironment : public testing::Environment {
  public:
    explicit QtEnvironment(bool offscreen) : offscreen(offscreen) {}
    void SetUp() override {
      home = std::make_unique<jorvak_test::TestDirectory>("glimra-home-");
      unsetenv("XDG_CONFIG_HOME");
      if (offscreen)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
      // The toolkit's own dialogs, which the tests drive (no desktop's dialog over D-Bus).
      QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
      app = std::make_unique<QApplication>(argc, argv);
      QFont font("DejaVu Sans");
      font.setPixelSize(13);
      QApplication::setFont(font);
    }
    void TearDown() override {
#ifdef GLIMRA_MESA_DRIVER
      // Sanitizer builds: the leak report can pass over Mesa's allocations only while its
      // driver is mapped, so the driver (if the tests loaded it) stays to the end.
      dlopen(GLIMRA_MESA_DRIVER, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
      app.reset();
      home.reset();
    }
    static const std::string &homeDir() { return home->path(); }

  private:
    bool offscreen;
    static inline int argc = 1;
    static inline char name[] = "glimra-test";
    static inline char *argv[] = {name, nullptr};
    static inline std::unique_ptr<jorvak_test::TestDirectory> home;
    std::unique_ptr<QApplication> app;
};

}

#endif
