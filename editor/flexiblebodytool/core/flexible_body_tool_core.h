#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_CORE_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_CORE_H

// FlexibleBodyToolCore: the flexible body tool's pipeline without its wizard. It holds the
// tool's state; each step takes the plain values of its wizard page and works on the state.
// Failures are exceptions (std::runtime_error with a message naming file, line or field);
// warnings go to the callback.

#include <functional>
#include <string>

#include "editor/flexiblebodytool/core/beam_source.h"
#include "editor/flexiblebodytool/core/calculix_source.h"
#include "editor/flexiblebodytool/core/component_mode_synthesis.h"
#include "editor/flexiblebodytool/core/external_source.h"
#include "editor/flexiblebodytool/core/finite_element_source.h"
#include "editor/flexiblebodytool/core/flexible_body_tool_state.h"
#include "editor/flexiblebodytool/core/rigid_modes_and_damping.h"

namespace JorvakGUI {

// The last page: the file the run writes.
struct ExportInput {
  // The field text; quotes around it are dropped, ".h5" is appended unless it ends so.
  std::string inputDataFileName;
};

// One run of the pipeline: the source chosen on the first page with its page's values,
// the reduction, damping and export.
struct PipelineInput {
  enum class Source { externalFE, calculix, beam, finiteElement } source{Source::beam};
  ExternalFEInput external;
  CalculixInput calculix;
  BeamInput beam;
  FEInput finiteElements;
  // The external path reduces by component mode synthesis when set, else by mode shape files.
  bool componentModeSynthesis{true};
  CMSInput cms;
  ModeShapeInput modeShapes;
  GlimraInput glimra;
  DampingInput damping;
  ExportInput output;
};

class FlexibleBodyToolCore {
 public:
  using WarningCallback = std::function<void(const std::string &)>;

  FlexibleBodyToolCore();
  ~FlexibleBodyToolCore();

  FlexibleBodyToolState &getState() { return state; }
  const FlexibleBodyToolState &getState() const { return state; }
  // Drops everything computed so far.
  void resetState();
  void setWarningCallback(WarningCallback cb) { warning = std::move(cb); }

  // The steps, each on the current state.
  void extfe(const ExternalFEInput &in);
  void calculix(const CalculixInput &in);
  void msm(const ModeShapeInput &in);
  void glmr(const GlimraInput &in);
  void beam(const BeamInput &in);
  void fe(const FEInput &in);
  void cms(const CMSInput &in);
  // The integrals from the element data (beam, finite elements) or from point masses at the
  // nodes (external matrices, CalculiX); both create distributing single interface nodes of
  // the interfaces in `interfaces`.
  void fma(const CMSInput &interfaces, const FEInput &material = FEInput());
  void lma(const CMSInput &interfaces);
  void damp(const DampingInput &in);
  // Writes the input data file; returns the name written.
  std::string exp(const ExportInput &in);

  // The whole path of the input's source on a fresh state; returns the file written. A
  // failing step stops the run with its exception and writes nothing.
  std::string run(const PipelineInput &in);

 protected:
  void warn(const std::string &message) const {
    if (warning) warning(message);
  }

 private:
  FlexibleBodyToolState state;
  WarningCallback warning;
};

} // namespace JorvakGUI

#endif
