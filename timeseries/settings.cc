#include "timeseries/settings.h"
#include "filereplacement/replacement_temporary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <fstream>
#include <stdexcept>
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
  // Written whole beside it in the suite's scheme of temporaries and moved into place, so that
  // a reader in another process never meets a half-written file (nor a killed writer's leftover).
  JorvakFileReplacement::ReplacementTemporary temp;
  if (const int err = temp.create(fs::absolute(file).string(), 0666))
    throw std::runtime_error("Creating the settings file " + file.string() + " failed: " + std::strerror(err));
  try {
    // Made in memory and written checked: a stream's failed last write would go unseen.
    std::ostringstream text;
    pt::write_ini(text, tree);
    const std::string bytes = text.str();
    int err = temp.write(bytes.data(), bytes.size());
    if (err == 0)
      err = temp.sync();
    if (err != 0)
      throw std::runtime_error("Writing the settings file " + file.string() + " failed: " + std::strerror(err));
    // Direct write: the rename that publishes the locked temporary.
    fs::rename(temp.path(), file);
    temp.renamed();
  } catch (...) {
    temp.removeName();
    throw;
  }
  JorvakFileReplacement::syncFolderOf(fs::absolute(file).string());
  return defaultValue;
}

template int getValue<int>(std::string name, const int &defaultValue);

} // namespace H5::Settings
