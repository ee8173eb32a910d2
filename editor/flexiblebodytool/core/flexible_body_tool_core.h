#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_CORE_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_CORE_H

// FlexibleBodyToolCore: the flexible body tool's pipeline without its wizard. It holds the
// tool's state; each step takes the plain values of its wizard page and works on the state.
// Failures are exceptions (std::runtime_error with a message naming file, line or field);
// warnings go to the callback.

#include <functional>
#include <string>

#include "editor/flexiblebodytool/core/flexible_body_tool_state.h"

namespace JorvakGUI {

// The last page: the file the run writes.
struct ExportInput {
  // The field text; quotes around it are dropped, ".h5" is appended unless it ends so.
  std::string inputDataFileName;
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

  // Writes the input data file; returns the name written.
  std::string exp(const ExportInput &in);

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
