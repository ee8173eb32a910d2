// The integrators unit: the registrations in the order of the table.
#include "editor/elements/integrators.h"
#include "editor/elements/element_class.h"

namespace JorvakGUI {

#define JORVAKGUI_REGISTER_INTEGRATOR(Class, display, dialog) JORVAKGUI_REGISTER_WITH_DIALOG(Class, dialog)
JORVAKGUI_INTEGRATORS(JORVAKGUI_REGISTER_INTEGRATOR, JORVAKGUI_REGISTER_INTEGRATOR)

}
