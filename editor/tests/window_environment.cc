// The QApplication of the window tests: the platform the test runner gives (a virtual X
// server with Mesa's software renderer for the inline 3D view); each test makes its own
// directory its HOME.
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

class WindowEnvironment : public testing::Environment {
  public:
    void SetUp() override {
      unsetenv("XDG_CONFIG_HOME");
#ifdef JORVAKGUI_READLINE
      // Sanitizer builds load plug-ins without their own binding: readline comes before the
      // readline layer of libedit that Mesa's driver brings (see CMakeLists.txt).
      dlopen(JORVAKGUI_READLINE, RTLD_NOW | RTLD_GLOBAL);
#endif
      app = std::make_unique<QApplication>(argc, argv);
      QApplication::setOrganizationName("jorvak-suite");
      QApplication::setApplicationName("jorvakgui");
    }
    void TearDown() override {
#ifdef GLIMRA_MESA_DRIVER
      // Sanitizer builds: the leak report can pass over Mesa's allocations only while its
      // driver is mapped, so the driver (if the window loaded it) stays to the end.
      dlopen(GLIMRA_MESA_DRIVER, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
      app.reset();
    }

  private:
    static inline int argc = 1;
    static inline char name[] = "jorvakgui-window-test";
    static inline char *argv[] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};

const bool registered = (testing::AddGlobalTestEnvironment(new WindowEnvironment), true);

}
