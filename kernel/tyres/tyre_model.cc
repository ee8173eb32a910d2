/*
 * Sets the base state of a tyre model: generated name, recursive plotting off.
 */
#include "kernel/tyres/tyre_model.h"

#include "kernel/core/default_name.h"

namespace Jorvak {

TyreModel::TyreModel() : Element(defaultFunctionName()) {
  setPlotFeature(plotRecursive, false);
}

TyreModel::~TyreModel() = default;

} // namespace Jorvak
