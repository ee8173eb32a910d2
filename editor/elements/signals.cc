// The signal processing unit: the signal blocks and the state machine.
#include "editor/elements/signals.h"

namespace JorvakGUI {

JORVAKGUI_SIGNALS(JORVAKGUI_REGISTER_ROW)

}
