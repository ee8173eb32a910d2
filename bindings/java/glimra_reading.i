// The reading side of the visualisation files, shared by the Java and the Octave binding: groups
// read from a file, their objects, the shapes' getters and the bodies' data rows.

%{
#include "visualisation/object_factory.h"
#include "visualisation/object.h"
#include "visualisation/group.h"
#include "visualisation/body.h"
#include "visualisation/dynamic_colored_body.h"
#include "visualisation/rigid_body.h"
#include "visualisation/cube.h"
%}

%include <std_string.i>
%include <std_vector.i>
%include <std_shared_ptr.i>

%shared_ptr(Glimra::Object)
%shared_ptr(Glimra::Group)
%shared_ptr(Glimra::Body)
%shared_ptr(Glimra::DynamicColoredBody)
%shared_ptr(Glimra::RigidBody)
%shared_ptr(Glimra::Cube)
%template(ObjectVector) std::vector<std::shared_ptr<Glimra::Object>>;
%template(DoubleVector) std::vector<double>;

#define GLIMRA_EXPORT
namespace xercesc { class DOMElement; class DOMNode; }
%ignore *::initializeUsingXML;
%ignore *::writeXMLFile;
%ignore *::getHDF5File;
%ignore *::getHDF5Group;
%ignore *::getDataFile;
%ignore *::setCloseRequestCallback;
%ignore *::setRefreshCallback;
%ignore *::append;
%ignore Glimra::ObjectFactory;
%ignore Glimra::GLIMRA;
%ignore *::getParent;
%include "visualisation/object.h"
%include "visualisation/group.h"
%include "visualisation/body.h"
%include "visualisation/dynamic_colored_body.h"
%include "visualisation/rigid_body.h"
%include "visualisation/cube.h"

// Making a group to read into, and the casts from an object to its class.
%inline %{
namespace Glimra {
std::shared_ptr<Group> createGroup() { return ObjectFactory::create<Group>(); }
std::shared_ptr<Group> toGroup(const std::shared_ptr<Object> &o) { return std::dynamic_pointer_cast<Group>(o); }
std::shared_ptr<Body> toBody(const std::shared_ptr<Object> &o) { return std::dynamic_pointer_cast<Body>(o); }
std::shared_ptr<RigidBody> toRigidBody(const std::shared_ptr<Object> &o) { return std::dynamic_pointer_cast<RigidBody>(o); }
std::shared_ptr<Cube> toCube(const std::shared_ptr<Object> &o) { return std::dynamic_pointer_cast<Cube>(o); }
}
%}
