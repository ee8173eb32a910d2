#include "visualisation/xml_reading.h"

#include "visualisation/object.h"

namespace Glimra {
namespace Detail {

xercesc::DOMElement *requiredChild(xercesc::DOMElement *element, const std::string &localName) {
  auto *child = Plexary::wrapElement(element)->getFirstElementChildNamed(GLIMRA % localName);
  if (!child)
    throw Plexary::DOMEvalException("Missing required child element {" + GLIMRA.getNamespaceURI() + "}" + localName +
                                        ".",
                                    element);
  return child;
}

std::string quotedWord(const xercesc::DOMElement *element) {
  std::string text = Plexary::Detail::textOf(Plexary::wrapElement(element)->getFirstTextChild());
  if (text.size() < 2 || text.front() != text.back() || (text.front() != '\'' && text.front() != '"'))
    throw Plexary::DOMEvalException("Expected a word enclosed in quotes (as in 'word') but got '" + text + "'.",
                                    element);
  return text.substr(1, text.size() - 2);
}

}
}
