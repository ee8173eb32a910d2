#ifndef JORVAK_FLEXIBLEBODY_PLOT_FEATURES_H
#define JORVAK_FLEXIBLEBODY_PLOT_FEATURES_H

// The module's plot features: the nodal columns that the floating-frame-of-reference bodies
// write (displacements, stresses, equivalent stresses).

#include "kernel/core/plot_feature.h"
#include "modules/flexiblebody/export.h"

namespace JorvakFlexibleBody {

extern JORVAK_FLEXIBLEBODY_EXPORT const Jorvak::PlotFeatureEnum nodalDisplacement;
extern JORVAK_FLEXIBLEBODY_EXPORT const Jorvak::PlotFeatureEnum nodalStress;
extern JORVAK_FLEXIBLEBODY_EXPORT const Jorvak::PlotFeatureEnum nodalEquivalentStress;

} // namespace JorvakFlexibleBody

#endif
