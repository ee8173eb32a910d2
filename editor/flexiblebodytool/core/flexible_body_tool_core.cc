#include "editor/flexiblebodytool/core/flexible_body_tool_core.h"

#include "editor/flexiblebodytool/core/input_data_file.h"

namespace JorvakGUI {

FlexibleBodyToolCore::FlexibleBodyToolCore() = default;
FlexibleBodyToolCore::~FlexibleBodyToolCore() = default;

void FlexibleBodyToolCore::resetState() { state = FlexibleBodyToolState(); }

std::string FlexibleBodyToolCore::exp(const ExportInput &in) {
  const std::string name = inputDataFileNameOf(in.inputDataFileName);
  writeInputDataFile(state, name);
  return name;
}

} // namespace JorvakGUI
