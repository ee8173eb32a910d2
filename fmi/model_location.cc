#include "fmi/model_location.h"
#include "fmi/fmi_instance.h"

#include <stdexcept>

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
  namespace bfs = boost::filesystem;
  // <extraction>/resources/local/lib/<this library>
  const bfs::path own(fmuLoc());
  const bfs::path extraction = own.parent_path().parent_path().parent_path().parent_path();
  boost::system::error_code ec;
  const bfs::path located = bfs::canonical(own, ec);
  const bfs::path model = ec ? bfs::path() : located.parent_path().parent_path().parent_path() / "model";
  if (ec || !bfs::is_directory(model, ec))
    throw std::runtime_error("the FMU's extraction folder " + extraction.string() +
                             " is gone (or lacks resources/model) since the FMU was loaded: the host must keep it "
                             "until the instance is freed, or extract the FMU again and load it from there.");
  return model;
}

}

