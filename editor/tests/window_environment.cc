// The QApplication of the window tests: the platform the test runner gives (a virtual X
// server); each test makes its own directory its HOME.
#include <cstdlib>
#include <memory>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

class WindowEnvironment : public testing::Environment {
  public:
    void SetUp() override {
      unsetenv("XDG_CONFIG_HOME");
      // The window draws no GL view: without Qt's GL integration Mesa's driver is never
      // loaded, whose allocations a sanitizer's leak report cannot name once it is unloaded.
      setenv("QT_XCB_GL_INTEGRATION", "none", 0);
      app = std::make_unique<QApplication>(argc, argv);
      QApplication::setOrganizationName("jorvak-suite");
      QApplication::setApplicationName("jorvakgui");
    }
    void TearDown() override { app.reset(); }

  private:
    static inline int argc = 1;
    static inline char name[] = "jorvakgui-window-test";
    static inline char *argv[] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};

const bool registered = (testing::AddGlobalTestEnvironment(new WindowEnvironment), true);

}
