// The joints unit: joint, elastic joint, kinetic excitation, generalized friction and gear.
#include "editor/elements/mechanical_links.h"

namespace JorvakGUI {

JORVAKGUI_JOINTS(JORVAKGUI_REGISTER_ROW)

}
