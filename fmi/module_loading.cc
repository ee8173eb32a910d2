// Module loading of the XML variants: only what the FMU ships.

#include <stdexcept>
#include <string>

#include "fmi/model_location.h"
#include "kernel/core/object_factory.h"
#include "runner/jorvak_xml.h"
#include "runner/jorvak_xml_catalog.h"
#include "xmlhelper/dom.h"

namespace JorvakFMI {

// The initialisers save both settings before the body changes them; nested objects therefore
// restore correctly when destroyed in reverse order.
FMUModuleFiles::FMUModuleFiles(const boost::filesystem::path &share)
  : savedShare(Jorvak::shareDirectory()), savedUserFileRead(Jorvak::userModulePathFileRead()) {
  Jorvak::setUserModulePathFileRead(false);
  // An empty `share` leaves the directory as it is, but the user's file is skipped all the same.
  if (!share.empty()) Jorvak::setShareDirectory(share);
}

FMUModuleFiles::~FMUModuleFiles() {
  Jorvak::setUserModulePathFileRead(savedUserFileRead);
  Jorvak::setShareDirectory(savedShare);
}

FMUSchemaDirectory::FMUSchemaDirectory(const boost::filesystem::path &share) : named(!share.empty()) {
  // The setter hands back the directory it replaces, which the destructor puts back; with an empty
  // `share` neither touches the setting.
  if (named) savedSchemaDir = Plexary::setSchemaDirectory(share / "plexary" / "schema");
}

FMUSchemaDirectory::~FMUSchemaDirectory() {
  if (named) Plexary::setSchemaDirectory(savedSchemaDir);
}

void loadFMUModules(const std::vector<std::string> &extraDirs) {
  Jorvak::JorvakXML::loadModules({extraDirs.begin(), extraDirs.end()});
  // Failed registrations are collected, not thrown; reading clears them, so a later load does not
  // report them again.
  const std::string errors = Jorvak::ObjectFactory::getAndClearErrorMsg();
  if (!errors.empty())
    throw std::runtime_error("The following errors occured during the loading of Jorvak modules object factory:\n" + errors);
}

}
