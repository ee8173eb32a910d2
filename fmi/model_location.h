#ifndef FMI_MODEL_LOCATION_H
#define FMI_MODEL_LOCATION_H

// Where a model-instance library finds its model and which modules it may load: both from
// the unpacked FMU of the instance (by default the one that holds the library,
// resources/local/lib/<library>), never from the host, nor from the libraries of the suite,
// which may be loaded from another extraction.

#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

namespace JorvakFMI {

// resources/model of the FMU unpacked in `extraction`. Throws, naming the extraction folder,
// when the host removed that folder (or its resources/model) after it loaded the FMU.
boost::filesystem::path modelDirectory(const boost::filesystem::path &extraction);

// While it lives, the module files and the schemas the calling thread reads come from the FMU
// alone: the runner skips the user's module path file below HOME and reads the share
// directory `share` (the FMU's resources/local/share; empty: the installation's, for the
// creator). The suite's libraries may have been loaded from another extraction of an FMU, one
// the host has removed since: their own location is no guide to this FMU's files. Both are
// settings of the calling thread: no instance changes them (nor the environment) for another.
class FMUModuleFiles {
  public:
    explicit FMUModuleFiles(const boost::filesystem::path &share);
    ~FMUModuleFiles();
    FMUModuleFiles(const FMUModuleFiles &) = delete;
    FMUModuleFiles &operator=(const FMUModuleFiles &) = delete;

  private:
    boost::filesystem::path savedShare;
    bool savedUserFileRead;
};

// While it lives, the schemas the XML helper library resolves itself (the imports of the
// XInclude and the preprocessor's namespaces) come from the share directory `share` (the FMU's
// resources/local/share; empty: the installation's, for the creator): that library may be
// loaded from an extraction the host has removed since. Spans the building of the catalog and
// every parse against it; a setting of the calling thread, as FMUModuleFiles'.
class FMUSchemaDirectory {
  public:
    explicit FMUSchemaDirectory(const boost::filesystem::path &share);
    ~FMUSchemaDirectory();
    FMUSchemaDirectory(const FMUSchemaDirectory &) = delete;
    FMUSchemaDirectory &operator=(const FMUSchemaDirectory &) = delete;

  private:
    boost::filesystem::path savedSchemaDir;
    bool named = false;
};

// Loads the modules of the share directory's jorvakmodules (inside an FMUModuleFiles: the FMU's
// own, and not the user's module path file: an FMU runs what it ships) and refuses failed
// registrations. `extraDirs` are the creator's --modulePath directories (none inside an FMU).
void loadFMUModules(const std::vector<std::string> &extraDirs);

}

#endif
