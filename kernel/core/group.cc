#include "kernel/core/group.h"

namespace Jorvak {

Group::Group(const std::string &name) : DynamicSystem(name) {}

Group::~Group() = default;

// So far the element part only (name, location, plot features and attributes); the
// reading of the frames and the children of every category follows.
void Group::initializeUsingXML(xercesc::DOMElement *element) { Element::initializeUsingXML(element); }

} // namespace Jorvak
