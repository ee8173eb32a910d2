/*
 * Defines the state's special members where FiniteElementType is complete, because the unique_ptr
 * elements of elementTypes need the full type to be deleted.
 */
#include "editor/flexiblebodytool/core/flexible_body_tool_state.h"

#include "editor/flexiblebodytool/core/finite_element_type.h"

namespace JorvakGUI {

FlexibleBodyToolState::FlexibleBodyToolState() = default;
FlexibleBodyToolState::~FlexibleBodyToolState() = default;
FlexibleBodyToolState::FlexibleBodyToolState(FlexibleBodyToolState &&) noexcept = default;
FlexibleBodyToolState &FlexibleBodyToolState::operator=(FlexibleBodyToolState &&) noexcept = default;

} // namespace JorvakGUI
