// The one QApplication of the window tests, on the X server of xvfb-run (SoQt needs one).
#include "viewer/tests/qt_environment.h"

namespace {
const bool registered = (testing::AddGlobalTestEnvironment(new glimra_test::QtEnvironment(false)), true);
}
