#include "editor/flexiblebodytool/core/nodal_stresses.h"

namespace JorvakGUI {

void nodalStressesFromElements(FlexibleBodyToolState &state) {
  // The element types of the finite element source are not built yet: models without
  // element tables (the beam) carry their stress operators themselves.
  if (state.elementConnectivity.empty()) return;
}

} // namespace JorvakGUI
