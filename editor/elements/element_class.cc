/*
 * Marks the listed switches in table order, stopping at the first null name.
 */
#include "editor/elements/element_class.h"

namespace JorvakGUI {

xercesc::DOMElement *markSwitches(xercesc::DOMElement *e, const Switches &switches, const std::string &id) {
  for (const char *name : switches.names) {
    if (!name)
      break;
    markSwitch(e, switches.ns, name, id);
  }
  return e;
}

}
