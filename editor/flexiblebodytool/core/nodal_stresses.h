#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_NODAL_STRESSES_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_NODAL_STRESSES_H

// Nodal stress mode shapes recovered from the solid elements of the finite element source
// (averaged over the elements meeting at a node). Without element data nothing is computed.

#include "editor/flexiblebodytool/core/flexible_body_tool_state.h"

namespace JorvakGUI {

void nodalStressesFromElements(FlexibleBodyToolState &state);

} // namespace JorvakGUI

#endif
