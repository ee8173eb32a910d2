/*
 * Carries operations through the tree of groups and datasets and reads a group's links from the
 * HDF5 file. The walks go over the child registry, so they reach only children that have an object
 * here, while listing and counting ask the file and see every link. Opening a child of unknown
 * type first probes it, then hands over to the class that fits. For a remake, keepForRemake must
 * run while the group is still open; later the group is created first and remakeContents fills it.
 */
#include "timeseries/group.h"

#include <exception>
#include <set>
#include <stdexcept>
#include "timeseries/file.h"

namespace H5 {

// ---- GroupBase -----------------------------------------------------------------------

GroupBase::GroupBase(GroupBase *parent_, const std::string &name_) : Object(parent_, name_) {}

GroupBase::GroupBase(int, GroupBase *parent_, const std::string &name_) : Object(parent_, name_) {}

GroupBase::~GroupBase() = default; // the child registry deletes the children, then Object the attributes

void GroupBase::close() {
  // Every child is closed, also after one failed (its file must still close); the first
  // failure is raised at the end.
  std::exception_ptr failure;
  for (auto &[childName, child] : ChildRegistry::childMap)
    if (child) {
      try {
        child->close();
      } catch (...) {
        // Only the first failure is kept; later ones are dropped so that the loop reaches every
        // child.
        if (!failure)
          failure = std::current_exception();
      }
    }
  Object::close();
  if (failure)
    std::rethrow_exception(failure);
}

void GroupBase::refresh() {
  Object::refresh();
  for (auto &[childName, child] : ChildRegistry::childMap)
    if (child)
      child->refresh();
}

void GroupBase::appendRefreshSteps(std::vector<std::function<void()>> &steps) {
  // The qualified call refreshes this node alone; the virtual refresh would take the whole subtree
  // in one step and the children twice. A group with dataset a and subgroup g holding b gives the
  // steps self, a, g, b.
  steps.emplace_back([this] { Object::refresh(); });
  for (auto &[childName, child] : ChildRegistry::childMap) {
    if (!child)
      continue;
    if (auto *group = dynamic_cast<GroupBase *>(child.get()))
      group->appendRefreshSteps(steps);
    else
      steps.emplace_back([node = child.get()] { node->refresh(); });
  }
}

void GroupBase::appendCloseSteps(std::vector<std::function<void()>> &steps) {
  for (auto &[childName, child] : ChildRegistry::childMap) {
    if (!child)
      continue;
    if (auto *group = dynamic_cast<GroupBase *>(child.get()))
      group->appendCloseSteps(steps);
    // Comes after the steps of the group's own children: dataset a and subgroup g holding b give
    // a, b, g. This node itself gets no step, and a failure is thrown by the step that meets it,
    // not collected as in close.
    steps.emplace_back([node = child.get()] { node->close(); });
  }
}

void GroupBase::flush() {
  Object::flush();
  for (auto &[childName, child] : ChildRegistry::childMap)
    if (child)
      child->flush();
}

void GroupBase::enableSWMR() {
  Object::enableSWMR();
  for (auto &[childName, child] : ChildRegistry::childMap)
    if (child)
      child->enableSWMR();
}

void GroupBase::writeCached() {
  for (auto &[childName, child] : ChildRegistry::childMap)
    if (child)
      child->writeCached();
}

void GroupBase::keepForRemake() {
  Object::keepForRemake();
  // The registry is sorted by name, so the creation order has to come from the file, which needs
  // an open id.
  const std::list<std::string> names = getChildObjectNames();
  keptChildOrder.assign(names.begin(), names.end());
  for (auto &[childName, child] : ChildRegistry::childMap)
    if (child)
      child->keepForRemake();
}

// With the kept order z, a and a child m made later, the children are remade as z, a, m. A kept
// name without a child object is passed over.
void GroupBase::remakeContents() {
  remakeAttributes();
  std::set<std::string> remade;
  for (const std::string &childName : keptChildOrder) {
    auto it = ChildRegistry::childMap.find(childName);
    if (it != ChildRegistry::childMap.end() && it->second) {
      it->second->remake();
      remade.insert(childName);
    }
  }
  for (auto &[childName, child] : ChildRegistry::childMap)
    if (child && !remade.count(childName))
      child->remake();
}

GroupBase *GroupBase::getFileAsGroup() { return file; }

Object *GroupBase::openChildObject(const std::string &name_, ElementType *elementType, hid_t *nativeType) {
  ScopedHID obj;
  try {
    // This id serves only to learn the type and is closed on return; the class chosen below opens
    // the child again for itself.
    obj = ScopedHID(H5Oopen(id, name_.c_str(), H5P_DEFAULT), &H5Oclose);
  } catch (...) {
    rethrowForChild(name_);
  }
  switch (H5Iget_type(obj)) {
  case H5I_BADID:
    throw Exception(getPath(), "Can not get type");
  case H5I_GROUP:
    return openChildObject<Group>(name_);
  case H5I_DATASET:
    return openChildDataset(name_, elementType, nativeType);
  // A committed datatype, for example, is an object that ends here.
  default:
    throw Exception(getPath(), "internal error: unknown type");
  }
}

namespace {

struct ChildNamesData {
  std::list<std::string> names;
  std::exception_ptr failure;
};

// Called from HDF5's C code, which no exception may cross, so a failure is stored for
// getChildObjectNames to raise. Returning 0 lets the walk go on.
herr_t getChildNamesLCB(hid_t, const char *linkName, const H5L_info_t *, void *opData) {
  auto *data = static_cast<ChildNamesData *>(opData);
  try {
    data->names.emplace_back(linkName);
  } catch (...) {
    if (!data->failure)
      data->failure = std::current_exception();
  }
  return 0;
}

// Whether the links of the group `group` are indexed in creation order (every group this
// library makes; not so groups made by other software).
bool indexedInCreationOrder(hid_t group) {
  // The root node may hold a file id, whose creation properties come from a call of their own.
  ScopedHID gcpl(H5Iget_type(group) == H5I_FILE ? H5Fget_create_plist(group) : H5Gget_create_plist(group), &H5Pclose);
  unsigned flags = 0;
  if (H5Pget_link_creation_order(gcpl, &flags) < 0)
    return false;
  // Tracking and indexing are separate bits; a group that only tracks the order counts as not
  // indexed and is listed by name.
  return (flags & H5P_CRT_ORDER_INDEXED) != 0;
}

} // namespace

bool GroupBase::hasNoChildObjects() {
  if (!id.valid())
    throw Exception(getPath(), notOpenReason(), notOpenHDF5Errors());
  H5G_info_t info;
  if (H5Gget_info(id, &info) < 0)
    throw Exception(getPath(), "Counting the children failed.", Internal::hdf5ErrorStack());
  return info.nlinks == 0;
}

std::list<std::string> GroupBase::getChildObjectNames() {
  if (!id.valid())
    throw Exception(getPath(), notOpenReason(), notOpenHDF5Errors());
  // A group without creation-order index (made by other software) is listed in name order:
  // all its names, where HDF5 would refuse the creation-order walk.
  const H5_index_t index = indexedInCreationOrder(id) ? H5_INDEX_CRT_ORDER : H5_INDEX_NAME;
  ChildNamesData data;
  hsize_t idx = 0;
  if (H5Literate(id, index, H5_ITER_INC, &idx, &getChildNamesLCB, &data) < 0)
    throw Exception(getPath(), "Listing the children failed.", Internal::hdf5ErrorStack());
  // The callback reports success even after a failure, so H5Literate's result does not show it.
  if (data.failure) {
    try {
      std::rethrow_exception(data.failure);
    } catch (const std::exception &) {
      throw;
    } catch (...) {
      // Whatever was thrown, callers get something derived from std::exception.
      throw std::runtime_error("Unknown exception during getChildNamesLCB");
    }
  }
  return data.names;
}

// ---- Group ---------------------------------------------------------------------------

Group::Group(GroupBase *parent_, const std::string &name_) : GroupBase(parent_, name_) { create(); }

void Group::create() {
  ScopedHID gcpl(H5Pcreate(H5P_GROUP_CREATE), &H5Pclose);
  // HDF5 does not track link order by default, and indexing without tracking is refused. Without
  // both flags getChildObjectNames would fall back to name order, and a remake would lose the
  // order of the children.
  H5Pset_link_creation_order(gcpl, H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED);
  id.reset(H5Gcreate2(parent->getID(), name.c_str(), H5P_DEFAULT, gcpl, H5P_DEFAULT), &H5Gclose);
}

void Group::remake() {
  try {
    create();
  } catch (...) {
    parent->rethrowForChild(name);
  }
  remakeContents();
}

Group::Group(int, GroupBase *parent_, const std::string &name_) : GroupBase(0, parent_, name_) {
  id.reset(H5Gopen2(parent_->getID(), name_.c_str(), H5P_DEFAULT), &H5Gclose);
}

Group::~Group() = default;

void Group::close() {
  std::exception_ptr failure;
  try {
    GroupBase::close();
  } catch (...) {
    failure = std::current_exception();
  }
  // Released after the children and also when one failed, since an id left open can keep the HDF5
  // file from closing.
  id.reset();
  if (failure)
    std::rethrow_exception(failure);
}

} // namespace H5
