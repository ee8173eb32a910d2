#include "modules/hydraulics/pressure_loss.h"

namespace JorvakHydraulics {

PressureLoss::~PressureLoss() = default;
LinePressureLoss::~LinePressureLoss() = default;
ClosablePressureLoss::~ClosablePressureLoss() = default;
UnidirectionalPressureLoss::~UnidirectionalPressureLoss() = default;

} // namespace JorvakHydraulics
