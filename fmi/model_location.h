#ifndef FMI_MODEL_LOCATION_H
#define FMI_MODEL_LOCATION_H

// Where a model-instance library finds its model and which modules it may load: both from
// its own file inside the unpacked FMU (resources/local/lib/<library>), never from the host.

#include <optional>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

namespace JorvakFMI {

// resources/model of the FMU that holds this library.
boost::filesystem::path modelDirectory();

// The runner also reads the module path file below $HOME; an FMU must load only the modules
// it ships, so HOME is hidden while modules and their schemas are looked up.
class WithoutHome {
  public:
    WithoutHome();
    ~WithoutHome();
    WithoutHome(const WithoutHome &) = delete;
    WithoutHome &operator=(const WithoutHome &) = delete;

  private:
    std::optional<std::string> saved;
};

// Loads the modules of the FMU's resources/local/share/jorvakmodules only (the user's module
// path file is not read: an FMU runs what it ships) and refuses failed registrations.
// `extraDirs` are the creator's --modulePath directories (none inside an FMU).
void loadFMUModules(const std::vector<std::string> &extraDirs);

}

#endif
