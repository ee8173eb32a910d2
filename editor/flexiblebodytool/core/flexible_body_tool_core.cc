/*
 * Runs the tool's steps on one shared state: the step methods hand their input and that state to
 * free functions, so what one step leaves there is the input of the next. run() fixes the order: a
 * source, the reduction where the path has one, the mass integrals, damping and export. An
 * exception from a step passes through and skips the rest, export included.
 */
#include "editor/flexiblebodytool/core/flexible_body_tool_core.h"

#include <stdexcept>

#include "editor/flexiblebodytool/core/input_data_file.h"
#include "editor/flexiblebodytool/core/reduced_integrals.h"

namespace JorvakGUI {

FlexibleBodyToolCore::FlexibleBodyToolCore() = default;
FlexibleBodyToolCore::~FlexibleBodyToolCore() = default;

// Assigns a fresh state into the same member: a reference from getState() stays valid, but
// pointers into the old contents do not.
void FlexibleBodyToolCore::resetState() { state = FlexibleBodyToolState(); }

void FlexibleBodyToolCore::extfe(const ExternalFEInput &in) { readExternalModel(in, state); }
void FlexibleBodyToolCore::calculix(const CalculixInput &in) { importCalculixResult(in, state); }
void FlexibleBodyToolCore::msm(const ModeShapeInput &in) { readModeShapes(in, state); }
void FlexibleBodyToolCore::glmr(const GlimraInput &in) { readGlimraIndices(in, state); }
void FlexibleBodyToolCore::beam(const BeamInput &in) { buildBeamModel(in, state); }
void FlexibleBodyToolCore::cms(const CMSInput &in) { componentModeSynthesis(in, state); }
void FlexibleBodyToolCore::fe(const FEInput &in) { buildFiniteElementModel(in, state); }
void FlexibleBodyToolCore::fma(const CMSInput &interfaces, const FEInput &material) {
  consistentMassIntegrals(interfaces, material, state);
}
void FlexibleBodyToolCore::lma(const CMSInput &interfaces) { lumpedMassIntegrals(interfaces, state); }
void FlexibleBodyToolCore::damp(const DampingInput &in) {
  removeRigidModesAndDamp(in, state, [this](const std::string &m) { warn(m); });
}

std::string FlexibleBodyToolCore::run(const PipelineInput &in) {
  // Every run starts from nothing: no member of an earlier or failed run is reused.
  resetState();
  switch (in.source) {
  case PipelineInput::Source::externalFE: {
    extfe(in.external);
    // Interfaces belong to the synthesis: without it no single interface node is made.
    const CMSInput noInterfaces;
    if (in.componentModeSynthesis)
      cms(in.cms);
    else
      msm(in.modeShapes);
    glmr(in.glimra);
    lma(in.componentModeSynthesis ? in.cms : noInterfaces);
    break;
  }
  case PipelineInput::Source::calculix: {
    calculix(in.calculix);
    const CMSInput noInterfaces;
    // Neither cms nor msm runs on this path, so there are no interfaces to pass on.
    lma(noInterfaces);
    break;
  }
  case PipelineInput::Source::beam:
    beam(in.beam);
    cms(in.cms);
    fma(in.cms);
    break;
  case PipelineInput::Source::finiteElement:
    fe(in.finiteElements);
    cms(in.cms);
    fma(in.cms, in.finiteElements);
    break;
  }
  // Has to precede exp, which writes the state as damp leaves it.
  damp(in.damping);
  return exp(in.output);
}

std::string FlexibleBodyToolCore::exp(const ExportInput &in) {
  // An empty field stays an empty name, which writeInputDataFile refuses with an exception.
  const std::string name = inputDataFileNameOf(in.inputDataFileName);
  writeInputDataFile(state, name);
  return name;
}

} // namespace JorvakGUI
