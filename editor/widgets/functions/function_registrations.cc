// The fallbacks of the function kinds, registered with the object factory so that a choice
// over the registered function classes keeps an element none of them knows.
#include "editor/widgets/widget_kinds.h"

namespace JorvakGUI {

namespace {
RegObjectFactory<UnknownWidget<FunctionWidget>> regUnknownFunction;
RegObjectFactory<UnknownWidget<GravityFunctionWidget>> regUnknownGravityFunction;
}

}
