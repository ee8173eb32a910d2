#ifndef JORVAK_CONTOURS_SHAPE_XML_H
#define JORVAK_CONTOURS_SHAPE_XML_H

// Reading the settings of the contour shapes: children of the kernel namespace, their text
// converted with every failure located at the child. Private to the library.

#include <memory>
#include <string>

#include <boost/algorithm/string/trim.hpp>

#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/namespaced_xml.h"
#include "kernel/core/xml_util.h"
#include "kernel/utils/glimra_settings.h"
#include "visualisation/object_factory.h"
#include "xmlhelper/dom.h"

namespace Jorvak {
namespace shape_xml {

inline xercesc::DOMElement *child(xercesc::DOMElement *e, const char *name) {
  return Plexary::wrapElement(e)->getFirstElementChildNamed(jorvakNamespace % name);
}

// The text of the required child `name` (a located error at e when it is missing).
template <class T>
T required(xercesc::DOMElement *e, const char *name) {
  return Plexary::wrapElement(getRequiredChild(e, jorvakNamespace % name))->getText<T>();
}

// The text of the optional child `name` into value; false when the child is absent.
template <class T>
bool optional(xercesc::DOMElement *e, const char *name, T &value) {
  xercesc::DOMElement *c = child(e, name);
  if (c) value = Plexary::wrapElement(c)->getText<T>();
  return c != nullptr;
}

// Sizes read with their range checked: Xml::requiredAbove(e, "radius", 0) and the like.
using Xml = NamespacedXml<jorvakNamespace>;

// The text of e, evaluated with its enclosing quote characters, without them (the first and
// the last character are dropped whatever they are). An element without text is a located
// error saying what it should hold.
inline std::string unquotedText(xercesc::DOMElement *e, const std::string &what) {
  std::string text = Plexary::wrapElement(e)->getText<std::string>();
  boost::algorithm::trim(text);
  if (text.empty()) throw Plexary::DOMEvalException("The element is empty: expected " + what + " in quotes.", e);
  return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
}

// The drawing of a shape switched on by the optional child `enableGlimra`: a new visualisation
// body of type B with the coloured-body settings read from that child; null without it.
template <class B>
std::shared_ptr<B> coloredBody(xercesc::DOMElement *e) {
  xercesc::DOMElement *c = child(e, "enableGlimra");
  if (!c) return nullptr;
  GlimraColoredBody settings;
  settings.initializeUsingXML(c);
  auto body = Glimra::ObjectFactory::create<B>();
  settings.initializeObject(body);
  return body;
}

} // namespace shape_xml
} // namespace Jorvak

#endif
