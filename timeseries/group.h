#ifndef CHRONAK_GROUP_H
#define CHRONAK_GROUP_H

#include <functional>
#include <list>
#include <string>
#include <vector>
#include <hdf5.h>
#include "timeseries/container.h"
#include "timeseries/element_type.h"
#include "timeseries/object.h"
#include "timeseries/export.h"

namespace H5 {

class Dataset;

// A node of the tree that holds groups and datasets: the file (the root) or a group. It owns
// the children opened or created below it (one object per name), finds them again by name,
// walks names of several levels and hands close, refresh, flush and enableSWMR down to them
// (in byte order of the child names).
class CHRONAK_EXPORT GroupBase : public Object, public Container<Object, GroupBase> {
public:
  using ChildRegistry = Container<Object, GroupBase>;
  template <class T> using Creator = ChildRegistry::Creator<T>;

  // No HDF5 call; the int only tells the open form from the create form.
  GroupBase(GroupBase *parent_, const std::string &name_);
  GroupBase(int, GroupBase *parent_, const std::string &name_);
  ~GroupBase() override;

  // close: every child, then the group's attributes. refresh/flush/enableSWMR: the group's
  // own object operation first, then every child. No HDF5 refresh/flush call of its own.
  void close() override;
  void refresh() override;
  // The same refresh cut into steps, one a node (a group's own attributes, a dataset whole),
  // in the order refresh takes them: run in turn, they refresh the whole tree, and a reader
  // may read between two (what it reads is then of the last refresh or of this one). The
  // steps point into this tree: they are run while it stands.
  void appendRefreshSteps(std::vector<std::function<void()>> &steps);
  // The close of the children cut into steps, one a node (a group after its children): run in
  // turn, they close every child, for an owner that answers its user between them (nothing of
  // the tree may be read after the first; the group's own close then finds them closed).
  void appendCloseSteps(std::vector<std::function<void()>> &steps);
  void flush() override;
  void enableSWMR() override;
  // Every child's writeCached, in byte order of the names.
  void writeCached() override;
  // The group's attributes, the order in which its children were made, then every child's.
  void keepForRemake() override;

  // The root group of the file.
  GroupBase *getFileAsGroup();

  // Opens the child `name` (a single name, a relative path a/b/c or an absolute path /a/b/c)
  // as a T, or returns the one already open. Every level of a path is registered with its
  // own parent. Throws H5::Exception(this path, "Got a path (including /) but this object is
  // not a group") when a level is no group, std::runtime_error("The element <name> if of
  // other type.") when the name is registered under another class, and the HDF5 errors of
  // T's open constructor. Cost: one registry look-up for a registered child; one HDF5 object
  // open per level of a path.
  template <class T> T *openChildObject(const std::string &name_) {
    if (!name_.empty() && name_[0] == '/')
      return getFileAsGroup()->openChildObject<T>(name_.substr(1));
    auto pos = name_.find('/');
    if (pos == std::string::npos)
      return ChildRegistry::openChild<T>(name_);
    auto *group = dynamic_cast<GroupBase *>(openChildObject(name_.substr(0, pos), nullptr, nullptr));
    if (!group)
      throw Exception(getPath(), "Got a path (including /) but this object is not a group");
    return group->openChildObject<T>(name_.substr(pos + 1));
  }

  // Opens a child whose type the caller does not give: a group as H5::Group, a dataset
  // through openChildDataset. Both out-parameters may be null; a group writes neither.
  // Throws H5::Exception(child path, "Calling the HDF5 function failed.") when the child
  // does not exist, (this path, "Can not get type") and (this path, "internal error: unknown
  // type") for objects that are neither group nor dataset.
  Object *openChildObject(const std::string &name_, ElementType *elementType, hid_t *nativeType);

  // Detects shape and element type of the dataset `name_` and opens it with the matching
  // class (SimpleDataset over E, std::vector<E> or std::vector<std::vector<E>>, or
  // VectorSerie<E>). Writes the native datatype id (closed again before returning) and then
  // the shape through the out-parameters when given. Throws H5::Exception(this path, "unknown
  // dimension of dataset") or (this path, "unknown type of dataset").
  Dataset *openChildDataset(const std::string &name_, ElementType *elementType, hid_t *nativeType);

  // The creator of the child `name_` (a single name, a relative or an absolute path); the
  // groups on the way must exist (they are opened, never created). Call it at once with the
  // arguments of T's create constructor that follow parent and name.
  template <class T> Creator<T> createChildObject(const std::string &name_) {
    if (!name_.empty() && name_[0] == '/')
      return getFileAsGroup()->createChildObject<T>(name_.substr(1));
    auto pos = name_.rfind('/');
    if (pos == std::string::npos)
      return ChildRegistry::createChild<T>(name_);
    auto *group = dynamic_cast<GroupBase *>(openChildObject(name_.substr(0, pos), nullptr, nullptr));
    if (!group)
      throw Exception(getPath(), "Got a path (including /) but this object is not a group");
    return group->createChildObject<T>(name_.substr(pos + 1));
  }

  // The names of all links of the group, oldest first (creation-order index). Reads the file
  // at every call. A group made by other software without creation-order index gives all
  // its names in byte order. Throws H5::Exception(this path, ...) when the group is not open
  // or HDF5 refuses the listing.
  std::list<std::string> getChildObjectNames();
  // Whether the group holds no link, read from the file without listing the names (one call,
  // whatever the number of children). Throws as getChildObjectNames.
  bool hasNoChildObjects();

protected:
  // For a group whose own HDF5 object is made anew (remake): its kept attributes, then every
  // child made anew, in the order in which they were made in the last file (a child made
  // since the close, in name order after them).
  void remakeContents();

private:
  std::vector<std::string> keptChildOrder;
};

// An HDF5 group below another group, created with link creation order tracked and indexed.
class CHRONAK_EXPORT Group : public GroupBase {
public:
  // Creates the group `name_` in `parent_`. Throws H5::Exception("<unknown>", "Calling the
  // HDF5 function failed (during reset).") when HDF5 refuses (for instance the name exists).
  Group(GroupBase *parent_, const std::string &name_);
  // Opens the existing group `name_` in `parent_` (the int is a tag, pass 0).
  Group(int, GroupBase *parent_, const std::string &name_);
  ~Group() override;

  // GroupBase::close, then the group's own id is released.
  void close() override;
  // Creates the group anew in its parent's new file, as the create form does, then its
  // attributes and children (remakeContents).
  void remake() override;

private:
  void create();
};

} // namespace H5

#endif
