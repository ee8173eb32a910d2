/*
 * Reads and writes an axes cross as the rigid body's element with two number children. A missing
 * child leaves its member untouched.
 */
#include "visualisation/frame.h"

#include "visualisation/xml_reading.h"

namespace Glimra {

Frame::Frame() = default;
Frame::~Frame() = default;

void Frame::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  auto e = Plexary::wrapElement(element);
  if (auto *s = e->getFirstElementChildNamed(GLIMRA % "size")) {
    size = Plexary::wrapElement(s)->getText<double>();
    // The value is already stored when its sign is looked at; offset goes without such a check.
    Detail::warnIfNegative(s, size);
  }
  if (auto *o = e->getFirstElementChildNamed(GLIMRA % "offset"))
    offset = Plexary::wrapElement(o)->getText<double>();
}

xercesc::DOMElement *Frame::writeXMLFile(xercesc::DOMNode *parent) {
  auto *e = RigidBody::writeXMLFile(parent);
  Plexary::wrapElement(e)->addElementText(GLIMRA % "size", size);
  Plexary::wrapElement(e)->addElementText(GLIMRA % "offset", offset);
  return nullptr;
}

}
