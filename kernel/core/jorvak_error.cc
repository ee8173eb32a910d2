/*
 * Builds the kernel's error from an element or from ready parts, and composes the full text only
 * when what() is called.
 */
#include "kernel/core/jorvak_error.h"
#include "kernel/core/element.h"

namespace Jorvak {

JorvakError::JorvakError(const Element *element, std::string message_) : message(std::move(message_)) {
  // Building an error must not throw in its turn: what cannot be taken stays empty.
  try {
    // The path is taken first, so it survives if reading the location throws.
    path = element->getPath();
    location = element->getXMLLocation();
  } catch (...) {
  }
}

JorvakError::JorvakError(std::string message_, std::string path_, Plexary::DOMEvalException location_)
    : message(std::move(message_)), path(std::move(path_)), location(std::move(location_)) {}

JorvakError::~JorvakError() noexcept = default;

StateBeyondCoordinates::~StateBeyondCoordinates() noexcept = default;

const char *JorvakError::what() const noexcept {
  try {
    location.setMessage(path.empty() ? message : message + "\n(At Jorvak element " + path + ")");
    whatStr = location.what();
  } catch (...) {
    whatStr = message;
  }
  // The text lives in a mutable member, so the pointer holds until the next call of what() or the
  // end of this object.
  return whatStr.c_str();
}

}
