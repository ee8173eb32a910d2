// The elastic connection unit.
#include "editor/elements/element_class.h"
#include "editor/elements/links.h"

namespace JorvakGUI {

// The static object's constructor does the registering, so no explicit call is needed.
JORVAKGUI_REGISTER_WITH_DIALOG(GeneralizedElasticConnection, "GeneralizedElasticConnectionPropertyDialog")

}
