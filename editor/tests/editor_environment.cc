// Installs the offscreen QApplication of the editor's model tests.
#include "editor/tests/editor_environment.h"

namespace {
const bool registered = (testing::AddGlobalTestEnvironment(new jorvakgui_test::EditorEnvironment), true);
}
