/*
 * Defines the plot feature values for nodal results and registers each under its name in the
 * module's namespace through static factory objects, during static initialisation.
 */
#include "modules/flexiblebody/plot_features.h"

#include "kernel/core/object_factory.h"
#include "modules/flexiblebody/namespace.h"

namespace JorvakFlexibleBody {

// The header's extern declarations give these constants external linkage; const objects would
// otherwise be local here.
const Jorvak::PlotFeatureEnum nodalDisplacement;
const Jorvak::PlotFeatureEnum nodalStress;
const Jorvak::PlotFeatureEnum nodalEquivalentStress;

static Jorvak::EnumFactory<Jorvak::PlotFeatureEnum> nodalDisplacementRegistration(
    nodalDisplacement, flexibleBodyNamespace % "nodalDisplacement");
static Jorvak::EnumFactory<Jorvak::PlotFeatureEnum> nodalStressRegistration(nodalStress,
                                                                          flexibleBodyNamespace % "nodalStress");
static Jorvak::EnumFactory<Jorvak::PlotFeatureEnum> nodalEquivalentStressRegistration(
    nodalEquivalentStress, flexibleBodyNamespace % "nodalEquivalentStress");

} // namespace JorvakFlexibleBody
