/*
 * Finds an instance's model folder and the share directory of its modules. Both come from one of
 * two sources: while `describing` is set, the folder given to the instance and an empty share
 * path; otherwise the extraction folder, checked again at each call.
 */
#include "fmi/model_location.h"
#include "fmi/fmi_instance.h"

#include <stdexcept>

#include <boost/filesystem/operations.hpp>

namespace JorvakFMI {

boost::filesystem::path FMIInstance::modelDir() const {
  return describing ? boost::filesystem::path(modelDirGiven) : modelDirectory(extractionRoot);
}

boost::filesystem::path FMIInstance::moduleShareDir() const {
  // For an extraction X this is X/resources/local/share; it throws as modelDirectory does.
  return describing ? boost::filesystem::path() : modelDirectory(extractionRoot).parent_path() / "local" / "share";
}

boost::filesystem::path modelDirectory(const boost::filesystem::path &extraction) {
  namespace bfs = boost::filesystem;
  boost::system::error_code ec;
  // With `ec` a missing folder gives no filesystem_error, so the message below is the one
  // reported.
  const bfs::path located = bfs::canonical(extraction, ec);
  const bfs::path model = ec ? bfs::path() : located / "resources" / "model";
  if (ec || !bfs::is_directory(model, ec))
    throw std::runtime_error("the FMU's extraction folder " + extraction.string() +
                             " is gone (or lacks resources/model) since the FMU was loaded: the host must keep it "
                             "until the instance is freed, or extract the FMU again and load it from there.");
  return model;
}

}

