#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_REDUCED_INTEGRALS_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_REDUCED_INTEGRALS_H

// The mass integrals, nodal shape matrices and reduced stiffness of a floating-frame-of-
// reference body in the modal coordinates of modeShapeMatrix: from the consistent element
// data of the beam and finite-element sources (consistentMassIntegrals), or from point masses
// at the nodes (lumpedMassIntegrals) for the external and CalculiX sources. Both create the
// distributing single interface nodes after the nodal translations.

#include <vector>

#include "editor/flexiblebodytool/core/component_mode_synthesis.h"
#include "editor/flexiblebodytool/core/finite_element_source.h"

namespace JorvakGUI {

// The distributing single interface nodes: one per flagged interface at the weighted centre
// of its nodes, translating with their weighted mean and turning with the least-squares
// rotation of their motion. Nothing for kinematic coupling (the synthesis made them).
// A group on one line (or of one node) throws "…dposv exited with info=…".
void createSingleInterfaceNodes(const CMSInput &in, FlexibleBodyToolState &state);

// Throws std::runtime_error when the sizes of the mode shapes and the model disagree. A
// model without nodal stress operators (finite elements) takes its stresses from its
// elements with the material's elastic constants.
void consistentMassIntegrals(const CMSInput &interfaces, const FEInput &material, FlexibleBodyToolState &state);
// Throws "lumped mass approach not available" for a mass input of neither 1 nor 3 columns,
// and on sizes that disagree (naming them).
void lumpedMassIntegrals(const CMSInput &interfaces, FlexibleBodyToolState &state);

} // namespace JorvakGUI

#endif
