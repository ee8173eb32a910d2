#ifndef CHRONAK_OBJECT_H
#define CHRONAK_OBJECT_H

#include <cstddef>
#include <set>
#include <string>
#include <vector>
#include <hdf5.h>
#include "matrix/atom.h"
#include "timeseries/container.h"
#include "timeseries/element_type.h"
#include "timeseries/exception.h"
#include "timeseries/kept_attribute.h"
#include "timeseries/export.h"

// The object tree of a series file: the file at the root (H5::File), groups (H5::Group),
// datasets and the attributes of any of these. A parent owns its children through its
// registry (H5::Container); pointers handed out by the opening and creating operations stay
// valid until the root is destroyed (attributes: until the next enableSWMR or remake of their
// object).
// A tree is used by one thread at a time; nothing here takes a lock.

namespace H5 {

class CHRONAK_EXPORT Attribute;
class CHRONAK_EXPORT File;
class CHRONAK_EXPORT GroupBase;

// Common base of every node: its name inside the parent, its own HDF5 id and the four
// operations that travel down the tree.
class CHRONAK_EXPORT Element : virtual public talvix::Atom {
public:
  // Leaves the id empty. The first element constructed in the process installs the
  // library's printer of the HDF5 error stack (on the Info stream), once and for good.
  explicit Element(std::string name_);
  ~Element() override;

  Element(const Element &) = delete;
  Element &operator=(const Element &) = delete;

  virtual void close();
  virtual void refresh();
  virtual void flush();
  virtual void enableSWMR();
  // Hands to HDF5 what the node still holds in memory (a series' cached rows and its chunks
  // at the compression workers) without an HDF5 flush of its own: the writer's flush
  // (File::flushIfRequested) walks the tree with this and then flushes the whole file once.
  // Nothing here; groups walk their children.
  virtual void writeCached();

  const std::string &getName() const { return name; }
  hid_t getID() const { return id.getID(); }

protected:
  ScopedHID id;
  std::string name;
};

// A node that carries attributes: file, group or dataset.
class CHRONAK_EXPORT Object : public Element, public Container<Attribute, Object> {
public:
  // `parent_` is null for the root; `file` is then null too (the file sets it to itself).
  Object(GroupBase *parent_, const std::string &name_);
  ~Object() override;

  // close: every attribute (name order), then the element. refresh/flush: the element, then
  // every attribute. enableSWMR: the element, then every attribute object is deleted and the
  // attribute registry emptied; attributes are opened anew afterwards.
  void close() override;
  void refresh() override;
  void flush() override;
  void enableSWMR() override;

  // A writer's closed file made anew for another run (File::remake). keepForRemake, at the
  // close, keeps what the new file needs and the tree does not hold: the attributes as the
  // file has them (a group also the order in which its children were made). remake makes the
  // object anew in its parent's new file, as it was made, with those attributes, under this
  // same C++ object, so that whoever holds it writes on into the new file. The attribute
  // objects of the last file are deleted (pointers to them are void). Only groups and series
  // that this writer made can be made anew; here: H5::Exception(path, "... cannot be made
  // anew ...").
  virtual void keepForRemake();
  virtual void remake();

  // The parent's path, "/" and the name; the root's name alone. Rebuilt at each call.
  std::string getPath() const;
  GroupBase *getParent() const { return parent; }
  File *getFile() const { return file; }
  Object *getFileAsObject();

  // The object that carries an attribute given by the path `path` whose last "/" is at
  // `pos`: the first `pos` characters opened as a child object of this group. Throws
  // H5::Exception(this path, "Got a path (including /) but this object is not a group")
  // when this object is no group.
  Object *getAttrParent(const std::string &path, std::size_t pos);

  // To be called inside a catch block of a failed construction of the child `childName`:
  // rethrows the exception being handled, an H5::Exception without path ("<unknown>") with
  // the child's path (this path, "/", childName) and, when this object is not open, with
  // notOpenReason() and notOpenHDF5Errors() in place of the failed call's account.
  [[noreturn]] void rethrowForChild(const std::string &childName) const;

  // Attributes of this object (defined with the attribute classes).
  // The names of all attributes of this object in the file, in byte order.
  std::set<std::string> getChildAttributeNames();
  bool hasChildAttribute(const std::string &name_);
  // Opens the attribute `name_` (own name, relative path a/b/attr or absolute /a/b/attr) as
  // a T, or returns the one registered already.
  template <class T> T *openChildAttribute(const std::string &name_);
  // Opens an attribute whose shape and element type are found from the file.
  Attribute *openChildAttribute(const std::string &name_, ElementType *elementType, hid_t *nativeType);
  // The creator of a new attribute `name_` of class T.
  template <class T> Container<Attribute, Object>::Creator<T> createChildAttribute(const std::string &name_);

protected:
  // Why this object holds no HDF5 id: "The element <path> is not open." here; a file tells
  // why it could not be opened.
  virtual std::string notOpenReason() const;
  virtual std::string notOpenHDF5Errors() const { return {}; }
  // Drops the attribute objects of the last file and writes the kept attributes on the new
  // object (remake).
  void remakeAttributes();

  GroupBase *parent;
  File *file;
  std::vector<Internal::KeptAttribute> keptAttributes;
};

// A dataset: an object that refreshes and flushes its HDF5 dataset.
class CHRONAK_EXPORT Dataset : public Object {
public:
  Dataset(GroupBase *parent_, const std::string &name_);
  ~Dataset() override;

  void close() override;
  // As Object, then H5Drefresh / H5Dflush on the open dataset (nothing on a closed one).
  // Throws H5::Exception(path, "Refreshing the dataset failed." / "Flushing the dataset
  // failed.", HDF5's error stack) when HDF5 refuses.
  void refresh() override;
  void flush() override;
  void enableSWMR() override;

  // The current dimensions, one per dimension (empty for a scalar). Throws
  // H5::Exception("<unknown>", "Calling the HDF5 function failed.") when the dataspace
  // cannot be had.
  std::vector<hsize_t> getExtentDims();
};

// An attribute of an object.
class CHRONAK_EXPORT Attribute : public Element {
public:
  Attribute(Object *parent_, const std::string &name_);
  ~Attribute() override;

  void close() override;
  void refresh() override;
  void flush() override;

  // The object's path, "/" and the attribute's name.
  std::string getPath() const;
  Object *getParent() const { return parent; }
  File *getFile() const { return file; }

protected:
  Object *parent;
  File *file;
};

template <class T> T *Object::openChildAttribute(const std::string &name_) {
  if (!name_.empty() && name_[0] == '/')
    return getFileAsObject()->openChildAttribute<T>(name_.substr(1));
  auto pos = name_.rfind('/');
  if (pos == std::string::npos)
    return Container<Attribute, Object>::openChild<T>(name_);
  return getAttrParent(name_, pos)->Container<Attribute, Object>::openChild<T>(name_.substr(pos + 1));
}

template <class T>
Container<Attribute, Object>::Creator<T> Object::createChildAttribute(const std::string &name_) {
  if (!name_.empty() && name_[0] == '/')
    return getFileAsObject()->createChildAttribute<T>(name_.substr(1));
  auto pos = name_.rfind('/');
  if (pos == std::string::npos)
    return Container<Attribute, Object>::createChild<T>(name_);
  return getAttrParent(name_, pos)->Container<Attribute, Object>::createChild<T>(name_.substr(pos + 1));
}

} // namespace H5

#endif
