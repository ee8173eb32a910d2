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

#include "runner/jorvak_xml_catalog.h"
#include "xmlhelper/this_line_location.h"

namespace Jorvak {
namespace ModuleFiles {

//! The prefix of the installation of the library that includes this (its file is in lib/).
inline const boost::filesystem::path &installPrefix() {
  static Plexary::ThisLineLocation libraryLocation;
  static const boost::filesystem::path prefix = boost::filesystem::canonical(libraryLocation()).parent_path().parent_path();
  return prefix;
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

//! A module search directory must exist: a misspelt one would otherwise end module loading
//! with the file system's raw error. `origin` says where it was named.
inline void requireModuleDirectory(const boost::filesystem::path &dir, const std::string &origin) {
  boost::system::error_code ec;
  if (boost::filesystem::is_directory(dir, ec))
    return;
  const bool exists = boost::filesystem::exists(dir, ec);
  throw std::runtime_error("The module path " + quoted(dir.string()) +
                           (exists ? " is no directory" : " does not exist") + " (" + origin + ").");
}

//! The caller's directories, jorvakmodules of the share directory (shareDirectory, that of
//! the installation unless a caller named another) and the directories
//! listed in the user's module path file, one per line (empty lines skipped; not read where
//! the caller said so, userModulePathFileRead). Without HOME there is no user's file: none is looked for below the current directory, which may be a
//! downloaded model folder. The current directory is searched only when the caller names it.
//! Every directory must exist.
inline std::set<boost::filesystem::path> searchDirectories(const std::set<boost::filesystem::path> &searchDirs) {
  for (const auto &dir : searchDirs)
    requireModuleDirectory(dir, "given with --modulePath");
  std::set<boost::filesystem::path> dirs(searchDirs);
  const boost::filesystem::path installed = shareDirectory() / "jorvakmodules";
  requireModuleDirectory(installed, "the module directory of the installation");
  dirs.insert(installed);
  const char *home = userModulePathFileRead() ? std::getenv("HOME") : nullptr;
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
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty())
      continue;
    requireModuleDirectory(line, "line " + std::to_string(number) + " of " + file.string());
    dirs.insert(line);
  }
  return dirs;
}

inline bool isModuleFile(const boost::filesystem::path &p) {
  static const std::string suffix = ".jorvakmodule.xml";
  const std::string s = p.string();
  return s.size() > suffix.size() && s.compare(s.size() - suffix.size(), std::string::npos, suffix) == 0;
}

}
}

#endif
