/*
 * Defines the constructor and destructor of a body adding no state to FlexibleBody.
 */
#include "visualisation/dynamic_point_set.h"

namespace Glimra {

DynamicPointSet::DynamicPointSet() = default;
DynamicPointSet::~DynamicPointSet() = default;

}
