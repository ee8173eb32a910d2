#include "editor/elements/element_class.h"
#include <map>
#include <typeindex>

namespace JorvakGUI {

xercesc::DOMElement *markSwitches(xercesc::DOMElement *e, const Switches &switches, const std::string &id) {
  for (const char *name : switches.names) {
    if (!name)
      break;
    markSwitch(e, switches.ns, name, id);
  }
  return e;
}

namespace {
std::map<std::type_index, const char *> &dialogNames() {
  static std::map<std::type_index, const char *> names;
  return names;
}
}

const char *propertyDialogName(const std::type_info &type) {
  auto it = dialogNames().find(type);
  return it == dialogNames().end() ? nullptr : it->second;
}

void Detail::setPropertyDialogName(const std::type_info &type, const char *dialog) { dialogNames()[type] = dialog; }

}
