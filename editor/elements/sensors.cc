// The sensors unit.
#include "editor/elements/sensors.h"

namespace JorvakGUI {

JORVAKGUI_SENSORS(JORVAKGUI_REGISTER_ROW)

}
