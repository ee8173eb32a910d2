/*
 * Leaves reading and writing to RigidBody; writing differs only in that the element made there is
 * not handed on to the caller.
 */
#include "visualisation/invisible_body.h"

namespace Glimra {

InvisibleBody::InvisibleBody() = default;
InvisibleBody::~InvisibleBody() = default;

void InvisibleBody::initializeUsingXML(xercesc::DOMElement *element) { RigidBody::initializeUsingXML(element); }

xercesc::DOMElement *InvisibleBody::writeXMLFile(xercesc::DOMNode *parent) {
  RigidBody::writeXMLFile(parent);
  return nullptr;
}

}
