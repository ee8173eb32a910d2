#ifndef CHRONAK_TESTS_SETTINGS_FILE_H
#define CHRONAK_TESTS_SETTINGS_FILE_H

#include <filesystem>
#include <string>
#include "testsupport/temp_directory.h"

namespace chronak_test {

// Writes `settings` as the library's settings file below `home`.
inline void writeSettings(const std::string &home, const std::string &settings) {
  const auto dir = std::filesystem::path(home) / ".config" / "jorvak-suite";
  std::filesystem::create_directories(dir);
  jorvak_test::writeFile((dir / "chronak.ini").string(), settings);
}

} // namespace chronak_test

#endif
