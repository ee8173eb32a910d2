// Module loading of the XML variants: only what the FMU ships.

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fmi/model_location.h"
#include "kernel/core/object_factory.h"
#include "runner/jorvak_xml.h"

namespace JorvakFMI {

WithoutHome::WithoutHome() {
  if (const char *home = std::getenv("HOME")) saved = home;
  unsetenv("HOME");
}

WithoutHome::~WithoutHome() {
  if (saved) setenv("HOME", saved->c_str(), 1);
}

void loadFMUModules(const std::vector<std::string> &extraDirs) {
  {
    WithoutHome withoutHome;
    Jorvak::JorvakXML::loadModules({extraDirs.begin(), extraDirs.end()});
  }
  const std::string errors = Jorvak::ObjectFactory::getAndClearErrorMsg();
  if (!errors.empty())
    throw std::runtime_error("The following errors occured during the loading of Jorvak modules object factory:\n" + errors);
}

}
