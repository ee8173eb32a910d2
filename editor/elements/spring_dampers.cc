// The spring-dampers unit: the four spring-dampers and the generalized elastic structure.
#include "editor/elements/mechanical_links.h"

namespace JorvakGUI {

JORVAKGUI_SPRING_DAMPERS(JORVAKGUI_REGISTER_ROW)

}
