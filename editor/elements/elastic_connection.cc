// The elastic connection unit.
#include "editor/elements/element_shell.h"
#include "editor/elements/links.h"

namespace JorvakGUI {

JORVAKGUI_REGISTER(GeneralizedElasticConnection)

}
