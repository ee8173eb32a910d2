#include "timeseries/settings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

namespace H5::Settings {

namespace fs = boost::filesystem;
namespace pt = boost::property_tree;

fs::path getFileName() {
  const char *home = std::getenv("HOME");
  if (!home)
    throw std::logic_error("The environment variable HOME is not set; cannot locate the chronak settings file.");
  return fs::path(home) / ".config" / "jorvak-suite" / "chronak.ini";
}

template <class T> T getValue(std::string name, const T &defaultValue) {
  std::replace(name.begin(), name.end(), '/', '.');
  const fs::path file = getFileName();
  pt::ptree tree;
  if (fs::exists(file))
    pt::read_ini(file.string(), tree);
  else
    fs::create_directories(file.parent_path());

  if (auto value = tree.get_optional<T>(name))
    return *value;

  tree.put(name, defaultValue);
  // Write a complete file beside it and move it into place, so that a reader in another
  // process never meets a half-written file.
  const fs::path temp = file.parent_path() / (file.filename().string() + ".tmp." + std::to_string(::getpid()) + "." +
                                                std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id())));
  try {
    pt::write_ini(temp.string(), tree);
    fs::rename(temp, file);
  } catch (...) {
    boost::system::error_code ec;
    fs::remove(temp, ec);
    throw;
  }
  return defaultValue;
}

template int getValue<int>(std::string name, const int &defaultValue);

} // namespace H5::Settings
