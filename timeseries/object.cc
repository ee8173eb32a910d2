#include "timeseries/object.h"

#include <iostream>
#include <utility>
#include "timeseries/group.h"
#include "timeseries/file.h"

namespace H5 {

// ---- Exception -----------------------------------------------------------------------

Exception::Exception(std::string path_, std::string msg_) : path(std::move(path_)), msg(std::move(msg_)) {}

Exception::~Exception() = default;

const char *Exception::what() const noexcept {
  try {
    whatMsg = "In element " + path + ": " + msg;
  } catch (...) {
    return "In element <unknown>: (out of memory while formatting the message)";
  }
  return whatMsg.c_str();
}

// ---- ScopedHID -----------------------------------------------------------------------

ScopedHID::ScopedHID(hid_t id_, CloseFunc closeFunc_) {
  if (id_ < 0)
    throw Exception("<unknown>", "Calling the HDF5 function failed.");
  if (!closeFunc_)
    throw Exception("<unknown>", "No close function defined.");
  id = id_;
  closeFunc = closeFunc_;
}

ScopedHID::~ScopedHID() { reset(); }

ScopedHID::ScopedHID(ScopedHID &&other) noexcept
    : id(std::exchange(other.id, -1)), closeFunc(std::exchange(other.closeFunc, nullptr)) {}

ScopedHID &ScopedHID::operator=(ScopedHID &&other) noexcept {
  if (this != &other) {
    reset();
    id = std::exchange(other.id, -1);
    closeFunc = std::exchange(other.closeFunc, nullptr);
  }
  return *this;
}

void ScopedHID::reset() {
  if (id >= 0 && closeFunc)
    closeFunc(id);
  id = -1;
  closeFunc = nullptr;
}

void ScopedHID::reset(hid_t id_, CloseFunc closeFunc_) {
  reset();
  if (id_ < 0)
    throw Exception("<unknown>", "Calling the HDF5 function failed (during reset).");
  if (!closeFunc_)
    throw Exception("<unknown>", "No close function defined.");
  id = id_;
  closeFunc = closeFunc_;
}

// ---- HDF5 error printer --------------------------------------------------------------

namespace {

// True until the first element installs the printer.
bool installErrorPrinter = true;

herr_t printErrorStackEntry(unsigned, const H5E_error2_t *err, void *) {
  try {
    auto &out = talvix::Atom::msgStatic(talvix::Atom::Info);
    out << "HDF5 error in file " << (err->file_name ? err->file_name : "") << ":" << err->line << " function "
        << (err->func_name ? err->func_name : "") << std::endl;
    out << (err->desc ? err->desc : "") << std::endl;
  } catch (...) {
    std::cerr << "Error printing error message. This should neven happen." << std::endl;
  }
  return 0;
}

herr_t printErrorStack(hid_t, void *) {
  H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, &printErrorStackEntry, nullptr);
  return 0;
}

} // namespace

// ---- Element -------------------------------------------------------------------------

Element::Element(std::string name_) : name(std::move(name_)) {
  if (installErrorPrinter) {
    H5Eset_auto2(H5E_DEFAULT, &printErrorStack, nullptr);
    installErrorPrinter = false;
  }
}

Element::~Element() = default;

void Element::close() {}
void Element::refresh() {}
void Element::flush() {}
void Element::enableSWMR() {}

// ---- Object --------------------------------------------------------------------------

Object::Object(GroupBase *parent_, const std::string &name_)
    : Element(name_), parent(parent_), file(parent_ ? parent_->getFile() : nullptr) {}

Object::~Object() = default; // the attribute registry deletes the attributes in name order

void Object::close() {
  for (auto &[attrName, attr] : childMap)
    if (attr)
      attr->close();
  Element::close();
}

void Object::refresh() {
  Element::refresh();
  for (auto &[attrName, attr] : childMap)
    if (attr)
      attr->refresh();
}

void Object::flush() {
  Element::flush();
  for (auto &[attrName, attr] : childMap)
    if (attr)
      attr->flush();
}

void Object::enableSWMR() {
  Element::enableSWMR();
  for (auto &[attrName, attr] : childMap)
    delete attr;
  childMap.clear();
}

std::string Object::getPath() const {
  if (!parent)
    return name;
  return parent->getPath() + "/" + name;
}

Object *Object::getFileAsObject() { return file; }

Object *Object::getAttrParent(const std::string &path, std::size_t pos) {
  auto *group = dynamic_cast<GroupBase *>(this);
  if (!group)
    throw Exception(getPath(), "Got a path (including /) but this object is not a group");
  return group->openChildObject(path.substr(0, pos), nullptr, nullptr);
}

// ---- Dataset -------------------------------------------------------------------------

Dataset::Dataset(GroupBase *parent_, const std::string &name_) : Object(parent_, name_) {}

Dataset::~Dataset() = default;

void Dataset::close() { Object::close(); }

void Dataset::refresh() {
  Object::refresh();
  H5Drefresh(id);
}

void Dataset::flush() {
  Object::flush();
  H5Dflush(id);
}

void Dataset::enableSWMR() { Object::enableSWMR(); }

std::vector<hsize_t> Dataset::getExtentDims() {
  ScopedHID space(H5Dget_space(id), &H5Sclose);
  int rank = H5Sget_simple_extent_ndims(space);
  if (rank < 0)
    throw Exception(getPath(), "Calling the HDF5 function failed.");
  std::vector<hsize_t> dims(rank), maxDims(rank);
  H5Sget_simple_extent_dims(space, dims.data(), maxDims.data());
  return dims;
}

// ---- Attribute -----------------------------------------------------------------------

Attribute::Attribute(Object *parent_, const std::string &name_)
    : Element(name_), parent(parent_), file(parent_ ? parent_->getFile() : nullptr) {}

Attribute::~Attribute() = default;

void Attribute::close() { Element::close(); }
void Attribute::refresh() { Element::refresh(); }
void Attribute::flush() { Element::flush(); }

std::string Attribute::getPath() const {
  if (!parent)
    return name;
  return parent->getPath() + "/" + name;
}

} // namespace H5
