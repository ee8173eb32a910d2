/*
 * Holds what rigid shapes have in common: pose rows in an HDF5 series, and placement and viewer
 * switches in XML. The XML and HDF5 methods run the DynamicColoredBody version first and then add
 * their own part. A body inside a compound resolves its full name and top-level group through that
 * compound instead of its own parent.
 */
#include "visualisation/rigid_body.h"

#include "visualisation/group.h"
#include "visualisation/xml_reading.h"

using namespace xercesc;

namespace Glimra {

RigidBody::RigidBody()
    : localFrame("false"), referenceFrame("false"), path("false"), dragger("false"), initialTranslation(3, 0.0),
      initialRotation(3, 0.0) {}

RigidBody::~RigidBody() = default;

void RigidBody::setInitialTranslation(const std::vector<double> &v) {
  // Tested before the assignment, so a rejected vector leaves the old translation in place.
  if (v.size() != 3)
    throw std::runtime_error("the dimension does not match");
  initialTranslation = v;
}

void RigidBody::setInitialRotation(const std::vector<double> &v) {
  if (v.size() != 3)
    throw std::runtime_error("the dimension does not match");
  initialRotation = v;
}

void RigidBody::createHDF5File() {
  DynamicColoredBody::createHDF5File();
  data.create(*this, columns, {"Time", "x", "y", "z", "alpha", "beta", "gamma", "color"});
}

void RigidBody::openHDF5File() {
  DynamicColoredBody::openHDF5File();
  data.open(*this, columns);
}

std::string RigidBody::getFullName() {
  // The name is built once and kept: body "b" in a compound with full name "a/c" becomes "a/c/b".
  if (fullName.empty()) {
    if (auto c = compound.lock())
      fullName = c->getFullName() + "/" + name;
    else
      return Object::getFullName();
  }
  return fullName;
}

std::shared_ptr<Group> RigidBody::getTopLevelGroup() {
  // The link is weak, so lock() gives null both for a body that stands alone and for one whose
  // compound is gone.
  if (auto c = compound.lock()) {
    auto p = c->getParent().lock();
    return p ? p->getTopLevelGroup() : nullptr;
  }
  auto p = parent.lock();
  return p ? p->getTopLevelGroup() : nullptr;
}

void RigidBody::initializeUsingXML(DOMElement *element) {
  DynamicColoredBody::initializeUsingXML(element);
  auto e = Plexary::wrapElement(element);
  // An attribute that is absent or not on leaves its field at the present value, which is "false"
  // after construction.
  for (auto [attr, field] : {std::pair<const char *, std::string *>{"localFrame", &localFrame},
                             {"referenceFrame", &referenceFrame},
                             {"path", &path},
                             {"dragger", &dragger}})
    if (e->hasAttribute(attr) && Detail::isOn(e->getAttribute(attr)))
      *field = "true";
  // The placement children are optional and found by name, so their order is free; a missing one
  // keeps the present value.
  if (auto *c = e->getFirstElementChildNamed(GLIMRA % "initialTranslation"))
    initialTranslation = Plexary::wrapElement(c)->getText<std::vector<double>>(3);
  if (auto *c = e->getFirstElementChildNamed(GLIMRA % "initialRotation"))
    initialRotation = Plexary::wrapElement(c)->getText<std::vector<double>>(3);
  if (auto *c = e->getFirstElementChildNamed(GLIMRA % "scaleFactor")) {
    scaleFactor = Plexary::wrapElement(c)->getText<double>();
    Detail::warnIfNegative(c, scaleFactor);
  }
}

DOMElement *RigidBody::writeXMLFile(DOMNode *parentNode) {
  DOMElement *element = DynamicColoredBody::writeXMLFile(parentNode);
  auto e = Plexary::wrapElement(element);
  e->setAttribute("localFrame", localFrame);
  e->setAttribute("referenceFrame", referenceFrame);
  e->setAttribute("path", path);
  e->setAttribute("dragger", dragger);
  e->addElementText(GLIMRA % "initialTranslation", initialTranslation);
  e->addElementText(GLIMRA % "initialRotation", initialRotation);
  e->addElementText(GLIMRA % "scaleFactor", scaleFactor);
  // Returned so that derived shapes can add their own children to this element.
  return element;
}

}
