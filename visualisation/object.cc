/*
 * Implements what the visualisation objects share: names, flags, XML attributes and the link to
 * their HDF5 group. Objects form a tree through weak parent links, and full name, environment flag
 * and top-level group are found by climbing it recursively. The HDF5 group is a raw pointer that
 * is handed out only while the data file is alive.
 */
#include "visualisation/object.h"

#include <cxxabi.h>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include "timeseries/file.h"
#include "visualisation/group.h"

using namespace xercesc;

namespace Glimra {

Object::Object() : name("NOTSET"), enable("true"), boundingBox("false"), environment("false") {}

Object::~Object() = default;

void Object::warnNoData(const std::string &line) {
  std::string reason;
  // Rethrows the exception being handled to get at its text. Outside a catch block there is none,
  // and the bare throw would end the program.
  try {
    throw;
  } catch (const std::exception &ex) {
    reason = ex.what();
  } catch (...) {
    reason = "unknown exception";
  }
  msg(Warn) << line << " Using 0 for all data. Reason: " << reason << std::endl;
  if (auto top = getTopLevelGroup())
    ++top->unreadableData;
}

std::string Object::getFullName() {
  if (fullName.empty()) {
    auto p = parent.lock();
    // The recursion fills the parent's cache as well. An object "b" in a root "a" gets "a/b"; a
    // later setName() does not clear the cached text.
    fullName = p ? p->getFullName() + "/" + name : name;
  }
  return fullName;
}

bool Object::getEnvironment() const {
  if (environment == "true")
    return true;
  auto p = parent.lock();
  return p ? p->getEnvironment() : false;
}

// The weak pointer guards the raw one: once the file is gone, the stored address must not be used.
H5::GroupBase *Object::getHDF5Group() const { return dataFile.expired() ? nullptr : hdf5Group; }

void Object::setDataGroup(H5::GroupBase *group, const std::weak_ptr<H5::File> &file) {
  hdf5Group = group;
  dataFile = file;
}

std::shared_ptr<Group> Object::getTopLevelGroup() {
  if (auto p = parent.lock())
    return p->getTopLevelGroup();
  // Without a parent, a Group is itself the root; another kind of object has none.
  if (auto *g = dynamic_cast<Group *>(this))
    return g->shared_from_this();
  return {};
}

std::string Detail::typeName(const std::type_info &type) {
  const char *raw = type.name();
  int status = 0;
  char *demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : raw;
  // The demangler allocates its result with malloc, so it needs free(), which accepts the null of
  // a failed call.
  std::free(demangled);
  return name;
}

std::string Object::getClassName() const {
  const std::string full = Detail::typeName(typeid(*this));
  // Cuts after the last colon: in "Glimra::Path" it is at index 7, so substr(8) gives "Path".
  auto pos = full.rfind(':');
  return pos == std::string::npos ? full : full.substr(pos + 1);
}

void Object::checkName(const std::string &name) {
  if (name.empty())
    throw std::runtime_error("object to add must have a name");
  if (name.find('/') != std::string::npos || name == "." || name == "..")
    throw std::runtime_error("The object name '" + name +
                             "' is not allowed: a name must not contain '/' and must not be '.' or '..'.");
}

void Object::initializeUsingXML(DOMElement *element) {
  auto e = Plexary::wrapElement(element);
  name = e->getAttribute("name");
  if (e->hasAttribute("enable")) {
    auto v = e->getAttribute("enable");
    // Only an explicit off value changes the flag; other texts leave it as it was. The two flags
    // below work the other way round and can only be switched on.
    if (v == "false" || v == "0")
      enable = "false";
  }
  if (e->hasAttribute("boundingBox")) {
    auto v = e->getAttribute("boundingBox");
    if (v == "true" || v == "1")
      boundingBox = "true";
  }
  if (e->hasAttribute("environment")) {
    auto v = e->getAttribute("environment");
    if (v == "true" || v == "1")
      environment = "true";
  }
  if (auto *pi = e->getFirstProcessingInstructionChildNamed("GLIMRA_ID"))
    ID = Plexary::X() % pi->getData();
}

DOMElement *Object::writeXMLFile(DOMNode *parentNode) {
  // A document node has no owner document (DOM returns null), so it has to be used directly.
  DOMDocument *doc = parentNode->getNodeType() == DOMNode::DOCUMENT_NODE ? static_cast<DOMDocument *>(parentNode)
                                                                          : parentNode->getOwnerDocument();
  DOMElement *element = Plexary::wrapDocument(doc)->createElement(GLIMRA % getClassName());
  parentNode->appendChild(element);
  auto e = Plexary::wrapElement(element);
  e->setAttribute("name", name);
  e->setAttribute("enable", enable);
  e->setAttribute("boundingBox", boundingBox);
  // Tests the object's own flag, not getEnvironment(), so a flag inherited from a group is not
  // written into each child.
  if (environment == "true")
    e->setAttribute("environment", environment);
  if (!ID.empty())
    e->addProcessingInstructionChildNamed("GLIMRA_ID", ID);
  return element;
}

}
