// The physics unit: the links of the physics vocabulary.
#include "editor/elements/mechanical_links.h"

namespace JorvakGUI {

JORVAKGUI_PHYSICS_LINKS(JORVAKGUI_REGISTER_ROW)

}
