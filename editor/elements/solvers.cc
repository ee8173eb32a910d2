// The solver fallback (the integrators and the analyzer have units of their own).
#include "editor/core/solver.h"
#include "editor/elements/element_class.h"

namespace JorvakGUI {

JORVAKGUI_REGISTER_WITH_DIALOG(UnknownSolver, "UnknownItemPropertyDialog")

}
