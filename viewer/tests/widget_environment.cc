// The one QApplication of the widget tests (Qt's offscreen platform: no Coin here).
#include "viewer/tests/qt_environment.h"

namespace {
const bool registered = (testing::AddGlobalTestEnvironment(new glimra_test::QtEnvironment(true)), true);
}
