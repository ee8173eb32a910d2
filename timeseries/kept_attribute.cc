/*
 * Copies the attributes of an open HDF5 object into memory and writes them onto another object
 * later. readAll walks the attributes through a callback that builds one KeptAttribute per name;
 * writeTo creates the attribute again from the type, dataspace and bytes held. Variable-length
 * values are pointers to memory that HDF5 allocated, so a single KeptAttribute owns them at a
 * time: a move hands them over and reclaim gives them back.
 */
#include "timeseries/kept_attribute.h"

#include <exception>
#include <utility>

namespace H5::Internal {

namespace {

struct Reading {
  const std::string &path;
  std::vector<KeptAttribute> *kept;
  std::exception_ptr failure;
};

// A variable-length string is of class H5T_STRING, and H5Tdetect_class does not report it as
// H5T_VLEN, hence the second test.
bool holdsVariableLength(hid_t type) {
  return H5Tdetect_class(type, H5T_VLEN) > 0 || (H5Tget_class(type) == H5T_STRING && H5Tis_variable_str(type) > 0);
}

} // namespace

// The iteration's callback cannot let an exception through HDF5: it is held and the walk ends.
struct KeptAttributeReader {
  static herr_t read(hid_t object, const char *name, const H5A_info_t *, void *data) {
    auto *reading = static_cast<Reading *>(data);
    try {
      reading->kept->push_back(KeptAttribute(object, name, reading->path));
    } catch (...) {
      reading->failure = std::current_exception();
      return -1;
    }
    return 0;
  }
};

std::vector<KeptAttribute> KeptAttribute::readAll(hid_t object, const std::string &path) {
  std::vector<KeptAttribute> kept;
  Reading reading{path, &kept, nullptr};
  hsize_t index = 0;
  const herr_t walked = H5Aiterate2(object, H5_INDEX_NAME, H5_ITER_INC, &index, &KeptAttributeReader::read, &reading);
  // The held exception goes first: the callback's -1 makes walked negative too, and the general
  // message below would hide the real cause.
  if (reading.failure)
    std::rethrow_exception(reading.failure);
  if (walked < 0)
    throw Exception(path, "Keeping the attributes failed.", hdf5ErrorStack());
  return kept;
}

KeptAttribute::KeptAttribute(hid_t object, const char *name_, const std::string &path) : name(name_) {
  try {
    ScopedHID attribute(H5Aopen(object, name_, H5P_DEFAULT), &H5Aclose);
    ScopedHID stored(H5Aget_type(attribute), &H5Tclose);
    // H5Tcopy gives a transient type, which stays usable after the file is closed even where the
    // attribute used a committed type.
    storedType.reset(H5Tcopy(stored), &H5Tclose);
    memoryType.reset(H5Tget_native_type(stored, H5T_DIR_ASCEND), &H5Tclose);
    space.reset(H5Aget_space(attribute), &H5Sclose);
    const hssize_t points = H5Sget_simple_extent_npoints(space);
    const size_t size = H5Tget_size(memoryType);
    if (points < 0 || size == 0)
      throw Exception("<unknown>", "Calling the HDF5 function failed.", hdf5ErrorStack());
    // Three doubles take 3 * 8 = 24 bytes. A null dataspace has 0 points and leaves values empty:
    // reading and writing are then skipped, but writeTo still creates the attribute.
    values.resize(static_cast<size_t>(points) * size);
    variableLength = holdsVariableLength(memoryType);
    if (!values.empty() && H5Aread(attribute, memoryType, values.data()) < 0) {
      variableLength = false; // nothing of HDF5's to give back
      throw Exception("<unknown>", "Calling the HDF5 function failed.", hdf5ErrorStack());
    }
  } catch (const Exception &ex) {
    throw Exception(path + "/" + name, "Keeping the attribute failed.", ex.getHDF5Errors());
  }
}

KeptAttribute::KeptAttribute(KeptAttribute &&other) noexcept
    : name(std::move(other.name)), storedType(std::move(other.storedType)), memoryType(std::move(other.memoryType)),
      space(std::move(other.space)), values(std::move(other.values)), variableLength(other.variableLength) {
  other.values.clear();
  other.variableLength = false;
}

KeptAttribute &KeptAttribute::operator=(KeptAttribute &&other) noexcept {
  if (this != &other) {
    // Has to come before the type and dataspace are replaced: H5Dvlen_reclaim needs the old ones
    // to find the pointers in the old bytes.
    reclaim();
    name = std::move(other.name);
    storedType = std::move(other.storedType);
    memoryType = std::move(other.memoryType);
    space = std::move(other.space);
    values = std::move(other.values);
    variableLength = other.variableLength;
    other.values.clear();
    other.variableLength = false;
  }
  return *this;
}

KeptAttribute::~KeptAttribute() { reclaim(); }

void KeptAttribute::reclaim() noexcept {
  if (variableLength && !values.empty() && memoryType.valid() && space.valid())
    H5Dvlen_reclaim(memoryType, space, H5P_DEFAULT, values.data());
  values.clear();
  variableLength = false;
}

// HDF5 converts from memoryType to storedType during the write. The name must still be free on the
// object, as H5Acreate2 refuses one that exists.
void KeptAttribute::writeTo(hid_t object, const std::string &path) const {
  try {
    ScopedHID attribute(H5Acreate2(object, name.c_str(), storedType, space, H5P_DEFAULT, H5P_DEFAULT), &H5Aclose);
    if (!values.empty() && H5Awrite(attribute, memoryType, values.data()) < 0)
      throw Exception("<unknown>", "Calling the HDF5 function failed.", hdf5ErrorStack());
  } catch (const Exception &ex) {
    throw Exception(path + "/" + name, "Making the attribute anew failed.", ex.getHDF5Errors());
  }
}

} // namespace H5::Internal
