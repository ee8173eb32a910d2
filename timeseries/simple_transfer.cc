/*
 * Creates and opens datasets or attributes of scalar, vector and matrix shape, checks them and
 * moves their data to and from HDF5. createSimple and openSimple run the same steps for both kinds
 * of object through the function table of a SimpleKind, and fill the dataspace and object handles
 * that the caller passes in. Opening compares the stored shape and then the stored datatype with
 * what the caller expects, and throws an Exception with the object's path when either does not
 * fit. Transfer later picks the dataset or the attribute call for each read or write. Strings
 * travel as malloc'ed copies, which VecStr frees.
 */
#include "timeseries/simple_transfer.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include "timeseries/exception.h"
#include "timeseries/simple_codec.h"

namespace H5 {

VecStr::~VecStr() {
  for (char *p : ptr)
    free(p); // NOLINT: the strings come from malloc (ours or the HDF5 library's)
}

// Ownership passes with the call, even when it fails: if the vector can not grow, p is freed here
// because the destructor will never see it. The caller must not free it after an exception.
void VecStr::push_back(char *p) {
  try {
    ptr.push_back(p);
  } catch (...) {
    free(p);
    throw;
  }
}

namespace Internal {

// Plain char and signed char are distinct types in C++, so each needs its own specialization.
template <> const char *elementTypeName<char>() { return "char"; }
template <> const char *elementTypeName<signed char>() { return "signed char"; }
template <> const char *elementTypeName<unsigned char>() { return "unsigned char"; }
template <> const char *elementTypeName<short>() { return "short"; }
template <> const char *elementTypeName<unsigned short>() { return "unsigned short"; }
template <> const char *elementTypeName<int>() { return "int"; }
template <> const char *elementTypeName<unsigned int>() { return "unsigned int"; }
template <> const char *elementTypeName<long>() { return "long"; }
template <> const char *elementTypeName<unsigned long>() { return "unsigned long"; }
template <> const char *elementTypeName<float>() { return "float"; }
template <> const char *elementTypeName<double>() { return "double"; }
template <> const char *elementTypeName<long double>() { return "long double"; }
template <> const char *elementTypeName<std::string>() { return "std::string"; }
template <> const char *elementTypeName<std::complex<float>>() { return "std::complex<float>"; }
template <> const char *elementTypeName<std::complex<double>>() { return "std::complex<double>"; }

namespace {

std::string describeSpace(H5S_class_t cls, int ndims) {
  if (cls == H5S_NULL)
    return "a null dataspace";
  if (cls == H5S_SCALAR)
    return "a scalar dataspace";
  return std::to_string(ndims) + (ndims == 1 ? " dimension" : " dimensions");
}

const char *expectedSpace(int rank) {
  switch (rank) {
  case 0:
    return "a scalar needs a scalar dataspace";
  case 1:
    return "a vector needs 1 dimension";
  default:
    return "a matrix needs 2 dimensions";
  }
}

bool isNumericClass(H5T_class_t cls) { return cls == H5T_INTEGER || cls == H5T_FLOAT; }

// A missing member gives a negative index. Testing that first keeps the negative number from being
// cast to a huge unsigned index.
bool hasNumericMember(hid_t compound, const char *memberName) {
  const int idx = H5Tget_member_index(compound, memberName);
  return idx >= 0 && isNumericClass(H5Tget_member_class(compound, static_cast<unsigned>(idx)));
}

} // namespace

std::vector<hsize_t> checkStoredShape(hid_t space, int rank, const std::string &path) {
  const H5S_class_t cls = H5Sget_simple_extent_type(space);
  const int ndims = H5Sget_simple_extent_ndims(space);
  // Null and scalar dataspaces both report 0 dimensions, so rank 0 is decided by the class and not
  // by the count.
  const bool ok = rank == 0 ? cls == H5S_SCALAR : (cls == H5S_SIMPLE && ndims == rank);
  if (!ok)
    throw Exception(path, "Dimension mismatch: the stored object has " + describeSpace(cls, ndims) + ", but " +
                              expectedSpace(rank) + ".");
  std::vector<hsize_t> dims(rank);
  if (rank > 0)
    H5Sget_simple_extent_dims(space, dims.data(), nullptr);
  hsize_t count = 1;
  for (hsize_t d : dims) {
    // Dividing instead of multiplying keeps the test itself from overflowing. For 50000 x 50000,
    // INT_MAX / 50000 is 42949 and count is already 50000, so it throws; 40000 x 50000 passes. The
    // separate test of d matters after a zero extent: with count 0 the division test could never
    // refuse a later extent of 3000000000. Zero extents are accepted and are kept out of the
    // division.
    if (d > static_cast<hsize_t>(INT_MAX) || (d > 0 && count > static_cast<hsize_t>(INT_MAX) / d))
      throw Exception(path, "The stored object has more than " + std::to_string(INT_MAX) + " elements.");
    count *= d;
  }
  return dims;
}

void checkStoredType(hid_t storedType, ElementKind kind, const char *elementName, const std::string &path) {
  const H5T_class_t cls = H5Tget_class(storedType);
  bool ok = false;
  switch (kind) {
  case ElementKind::numeric:
    ok = isNumericClass(cls);
    break;
  case ElementKind::string:
    // HDF5 answers with a negative number on failure, so only a positive result counts as yes.
    ok = cls == H5T_STRING && H5Tis_variable_str(storedType) > 0;
    break;
  case ElementKind::complex:
    // The members are looked up by name, so their order, their precision and further members of
    // the compound play no part here.
    ok = cls == H5T_COMPOUND && hasNumericMember(storedType, "real") && hasNumericMember(storedType, "imag");
    break;
  }
  if (!ok)
    throw Exception(path, std::string("Type mismatch: the stored datatype can not be read as ") + elementName + ".");
}

// The caller owns the result and must release it with free(), as VecStr does. A string holding
// "ab", a NUL and "cd" has size 5, but len is 2 and three bytes are copied, the terminator
// included.
char *mallocCopy(const std::string &s) {
  const std::size_t len = std::strlen(s.c_str()); // up to the first NUL character
  char *p = static_cast<char *>(malloc(len + 1));
  if (!p)
    throw std::bad_alloc();
  std::memcpy(p, s.c_str(), len + 1);
  return p;
}

namespace {

hid_t createDataset(hid_t location, const char *name, hid_t type, hid_t space) {
  ScopedHID dcpl(H5Pcreate(H5P_DATASET_CREATE), &H5Pclose);
  // A compact limit of 0 puts attributes into dense storage from the first one on.
  H5Pset_attr_phase_change(dcpl, 0, 0);
  // No modification times in the object header: a simple dataset is written whole, and the
  // same data give the same file, whenever they are written.
  H5Pset_obj_track_times(dcpl, 0);
  const hid_t created = H5Dcreate2(location, name, type, space, H5P_DEFAULT, dcpl, H5P_DEFAULT);
  if (created < 0) {
    // Closing dcpl would clear HDF5's error stack, which the caller reads: keep it aside.
    const hid_t errors = H5Eget_current_stack();
    // H5Eget_current_stack has moved the errors into a stack of their own, so closing the list now
    // can not wipe them. Putting them back must come last, and it also releases the identifier of
    // the saved stack.
    dcpl.reset();
    H5Eset_current_stack(errors);
  }
  return created;
}

hid_t createAttribute(hid_t location, const char *name, hid_t type, hid_t space) {
  return H5Acreate2(location, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
}

} // namespace

// H5Dopen2 and H5Aopen both take a location, a name and an access property list, which lets one
// table type serve both. Only dataset creation needs a wrapper with a property list of its own.
const SimpleKind datasetKind = {true, &H5Dopen2, &H5Dclose, &H5Dget_space, &H5Dget_type, &createDataset};
const SimpleKind attributeKind = {false, &H5Aopen, &H5Aclose, &H5Aget_space, &H5Aget_type, &createAttribute};

void createSimple(const SimpleKind &kind, hid_t location, const std::string &name, hid_t type,
                  std::initializer_list<int> sizes, ScopedHID &space, ScopedHID &id) {
  // The number of sizes is the rank: none gives a scalar dataspace, {3, 4} gives 3 x 4. The null
  // maximum extents below make the maximum equal to the current size, so the object can not grow.
  if (sizes.size() == 0)
    space.reset(H5Screate(H5S_SCALAR), &H5Sclose);
  else {
    std::vector<hsize_t> dims;
    for (int n : sizes)
      dims.push_back(static_cast<hsize_t>(static_cast<hssize_t>(n))); // widened with its sign
    space.reset(H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr), &H5Sclose);
  }
  id.reset(kind.create(location, name.c_str(), type, space), kind.close);
}

std::vector<hsize_t> openSimple(const SimpleKind &kind, hid_t location, const std::string &name, int rank,
                                ElementKind elementKind, const char *elementName, const std::string &path,
                                ScopedHID &space, ScopedHID &id) {
  id.reset(kind.open(location, name.c_str(), H5P_DEFAULT), kind.close);
  std::vector<hsize_t> dims;
  // For a scalar, the stored dataspace serves only the check and is closed with this block; a new
  // scalar dataspace replaces it once the datatype has passed too. For other ranks the caller's
  // handle keeps the stored dataspace itself.
  if (rank == 0) {
    ScopedHID storedSpace(kind.getSpace(id), &H5Sclose);
    dims = checkStoredShape(storedSpace, rank, path);
  } else {
    space.reset(kind.getSpace(id), &H5Sclose);
    dims = checkStoredShape(space, rank, path);
  }
  ScopedHID storedType(kind.getType(id), &H5Tclose);
  checkStoredType(storedType, elementKind, elementName, path);
  if (rank == 0)
    space.reset(H5Screate(H5S_SCALAR), &H5Sclose);
  return dims;
}

// A dataset uses one dataspace for both memory and file, so buf must have the layout that space
// describes, with elements of the memory datatype. The attribute call takes no dataspace and moves
// the whole attribute.
herr_t Transfer::write(const void *buf) const {
  return dataset ? H5Dwrite(obj, type, space, space, H5P_DEFAULT, buf) : H5Awrite(obj, type, buf);
}

herr_t Transfer::read(void *buf) const {
  return dataset ? H5Dread(obj, type, space, space, H5P_DEFAULT, buf) : H5Aread(obj, type, buf);
}

void throwTransferFailed(const std::string &path, bool write) {
  // This must come first: it can report exhausted memory with an exception of its own, and the
  // general message follows only when it returns.
  Internal::throwWhereHDF5RanOutOfMemory();
  throw Exception(path, write ? "Writing the data to the HDF5 file failed." : "Reading the data from the HDF5 file failed.");
}

void throwNullString(const std::string &path) {
  throw Exception(path, "The HDF5 file holds no string for an element (never written?).");
}

void throwSizeMismatch(const std::string &path, const char *msg) { throw Exception(path, msg); }

} // namespace Internal
} // namespace H5
