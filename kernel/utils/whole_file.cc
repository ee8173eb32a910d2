/*
 * Hands the text's bytes and explicit length to the XML helper, returning its result.
 */
#include "kernel/utils/whole_file.h"
#include "xmlhelper/whole_file.h"

namespace Jorvak {

int replaceFileWhole(const std::string &file, const std::string &text) noexcept {
  return Plexary::Detail::replaceWholeFile(file, text.data(), text.size());
}

} // namespace Jorvak
