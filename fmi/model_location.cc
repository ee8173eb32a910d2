#include "fmi/model_location.h"
#include "fmi/fmi_instance.h"

#include <boost/filesystem/operations.hpp>

#include "xmlhelper/this_line_location.h"

namespace JorvakFMI {

extern Plexary::ThisLineLocation fmuLoc;

boost::filesystem::path FMIInstance::modelDir() const {
  return describing ? boost::filesystem::path(modelDirGiven) : modelDirectory();
}

boost::filesystem::path FMIInstance::moduleShareDir() const {
  return describing ? boost::filesystem::path() : modelDirectory().parent_path() / "local" / "share";
}

boost::filesystem::path modelDirectory() {
  return boost::filesystem::canonical(fmuLoc()).parent_path().parent_path().parent_path() / "model";
}

}

