// Stand-in used while the dataset classes are not part of the build yet.
#include "timeseries/group.h"

namespace H5 {

Dataset *GroupBase::openChildDataset(const std::string &, ElementType *, hid_t *) {
  throw Exception(getPath(), "unknown type of dataset");
}

} // namespace H5
