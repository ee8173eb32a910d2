#ifndef RUNNER_MODULE_FILES_H
#define RUNNER_MODULE_FILES_H

// What the module loading and the schema catalog share (private to the runner's libraries,
// compiled into each with hidden visibility): the installation prefix of the library, the
// module search directories and the module description files.

#include <cstdlib>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include <boost/filesystem.hpp>

#include "xmlhelper/this_line_location.h"

namespace Jorvak {
namespace ModuleFiles {

//! The prefix of the installation of the library that includes this (its file is in lib/).
inline const boost::filesystem::path &installPrefix() {
  static Plexary::ThisLineLocation libraryLocation;
  static const boost::filesystem::path prefix = boost::filesystem::canonical(libraryLocation()).parent_path().parent_path();
  return prefix;
}

//! The caller's directories, share/jorvakmodules of the installation and the directories
//! listed in the user's module path file, one per line. Without HOME there is no user's
//! file: none is looked for below the current directory, which may be a downloaded model
//! folder. The current directory is searched only when the caller names it.
inline std::set<boost::filesystem::path> searchDirectories(const std::set<boost::filesystem::path> &searchDirs) {
  std::set<boost::filesystem::path> dirs(searchDirs);
  dirs.insert(installPrefix() / "share" / "jorvakmodules");
  const char *home = std::getenv("HOME");
  if (!home)
    return dirs;
  boost::filesystem::path file = boost::filesystem::path(home) / ".config" / "jorvak-suite" / "jorvakxml.modulepath";
  boost::system::error_code ec;
  if (!boost::filesystem::exists(file, ec))
    return dirs;
  std::ifstream in(file.string());
  if (!in)
    throw std::runtime_error("Cannot read the module path file " + file.string() + ".");
  std::string line;
  while (std::getline(in, line))
    dirs.insert(line);
  return dirs;
}

//! The path between double quotes, '&' written before every '"' and '&'.
inline std::string quoted(const std::string &path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '&')
      out += '&';
    out += c;
  }
  return out + "\"";
}

inline bool isModuleFile(const boost::filesystem::path &p) {
  static const std::string suffix = ".jorvakmodule.xml";
  const std::string s = p.string();
  return s.size() > suffix.size() && s.compare(s.size() - suffix.size(), std::string::npos, suffix) == 0;
}

}
}

#endif
