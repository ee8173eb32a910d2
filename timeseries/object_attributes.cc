// The attribute operations of H5::Object that do not depend on the attribute class.
#include <exception>
#include <stdexcept>
#include <vector>
#include "timeseries/object.h"
#include "timeseries/simple_attribute.h"

namespace H5 {

namespace {

// Passed through HDF5's C iteration as the callback's data, since an exception must not travel
// through that library.
struct NameListing {
  std::set<std::string> names;
  std::exception_ptr failure;
};

// Collects one name; a failure is held (the first one only) and the iteration goes on.
herr_t getChildNamesACB(hid_t, const char *attrName, const H5A_info_t *, void *data) {
  auto *listing = static_cast<NameListing *>(data);
  try {
    listing->names.insert(attrName);
  } catch (const std::exception &) {
    if (!listing->failure)
      listing->failure = std::current_exception();
  } catch (...) {
    if (!listing->failure)
      listing->failure = std::make_exception_ptr(std::runtime_error("Unknown exception in getChildNamesACB."));
  }
  return 0;
}

} // namespace

std::set<std::string> Object::getChildAttributeNames() {
  NameListing listing;
  hsize_t idx = 0;
  if (H5Aiterate2(id, H5_INDEX_NAME, H5_ITER_NATIVE, &idx, &getChildNamesACB, &listing) < 0)
    throw Exception(getPath(), "Listing the attributes failed.", Internal::hdf5ErrorStack());
  // The callback returns 0 even after a failure, so the iteration itself succeeds. Without this
  // test a set lacking some names would be returned as complete.
  if (listing.failure)
    std::rethrow_exception(listing.failure);
  // A member of a local variable is not moved by a plain return; without std::move the set would
  // be copied.
  return std::move(listing.names);
}

// Lists every attribute at each call and compares name_ as it stands: a path such as a/unit is not
// followed to the child a.
bool Object::hasChildAttribute(const std::string &name_) {
  const std::set<std::string> names = getChildAttributeNames();
  return names.find(name_) != names.end();
}

Attribute *Object::openChildAttribute(const std::string &name_, ElementType *elementType, hid_t *nativeType) {
  ScopedHID attribute;
  try {
    attribute = ScopedHID(H5Aopen(id, name_.c_str(), H5P_DEFAULT), &H5Aclose);
  } catch (...) {
    // ScopedHID throws with a placeholder path, which is replaced here by this object's path and
    // name_. The call does not return, so past this point the attribute is open.
    rethrowForChild(name_);
  }
  ScopedHID space(H5Aget_space(attribute), &H5Sclose);
  const int rank = H5Sget_simple_extent_ndims(space);
  // A failed rank query gives a negative number, which would become a huge length. It counts as 0
  // here, matches no shape below and ends in the "unknown dimension" exception.
  std::vector<hsize_t> dims(rank > 0 ? rank : 0), maxDims(rank > 0 ? rank : 0);
  if (rank > 0)
    H5Sget_simple_extent_dims(space, dims.data(), maxDims.data());
  ScopedHID type(H5Aget_type(attribute), &H5Tclose);
  ScopedHID native(H5Tget_native_type(type, H5T_DIR_ASCEND), &H5Tclose);
  if (nativeType)
    *nativeType = native;

  auto fixed = [&](int i) { return dims[i] != H5S_UNLIMITED && dims[i] == maxDims[i]; };
  ElementType shape;
  if (rank == 0)
    shape = simpleAttributeScalar;
  else if (rank == 1 && fixed(0))
    shape = simpleAttributeVector;
  else if (rank == 2 && fixed(0) && fixed(1))
    shape = simpleAttributeMatrix;
  else
    throw Exception(getPath(), "unknown dimension of attribute");
  if (elementType)
    *elementType = shape;

  Attribute *result = nullptr;
  // The tag's type is the C++ element type, so shape and element type together pick the
  // SimpleAttribute class. The id opened above served only to find them; openChildAttribute yields
  // the object that is handed out.
  const bool known = Internal::dispatchElementType(native, [&](auto tag) {
    using E = typename decltype(tag)::type;
    switch (shape) {
    case simpleAttributeScalar:
      result = openChildAttribute<SimpleAttribute<E>>(name_);
      break;
    case simpleAttributeVector:
      result = openChildAttribute<SimpleAttribute<std::vector<E>>>(name_);
      break;
    // Only the matrix is left here, as other shapes have thrown above.
    default:
      result = openChildAttribute<SimpleAttribute<std::vector<std::vector<E>>>>(name_);
      break;
    }
  });
  if (!known)
    throw Exception(getPath(), "unknown type of attribute");
  return result;
}

} // namespace H5
