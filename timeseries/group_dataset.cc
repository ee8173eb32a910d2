// Opening a dataset whose shape and element type are found from the file.
#include <vector>
#include "timeseries/group.h"
#include "timeseries/simple_dataset.h"
#include "timeseries/vector_serie.h"

namespace H5 {

// The dataset is opened here only to read its dataspace and type; openChildObject then opens it
// again under the same name, as the class those two call for. The ids of this first look belong to
// ScopedHID objects and are closed on return and on a throw.
Dataset *GroupBase::openChildDataset(const std::string &name_, ElementType *elementType, hid_t *nativeType) {
  ScopedHID dataset(H5Dopen2(id, name_.c_str(), H5P_DEFAULT), &H5Dclose);
  ScopedHID space(H5Dget_space(dataset), &H5Sclose);
  ScopedHID type(H5Dget_type(dataset), &H5Tclose);
  ScopedHID native(H5Tget_native_type(type, H5T_DIR_ASCEND), &H5Tclose);
  int rank = H5Sget_simple_extent_ndims(space);
  // A negative rank has to stop here, as it would turn into a huge vector length in the next step.
  // Rank 0, a scalar, gives two empty vectors.
  if (rank < 0)
    throw Exception(getPath(), "unknown dimension of dataset");
  std::vector<hsize_t> dims(rank), maxDims(rank);
  H5Sget_simple_extent_dims(space, dims.data(), maxDims.data());

  if (nativeType)
    *nativeType = native;

  auto fixed = [&](int i) { return dims[i] != H5S_UNLIMITED && dims[i] == maxDims[i]; };
  // Dimensions 500 x 3 with maxima H5S_UNLIMITED x 3 make a vectorSerie: the rows can grow, the
  // columns cannot. With maxima 500 x 3 they make a matrix. A one-dimensional dataset that can
  // grow matches no branch and throws.
  ElementType shape;
  if (rank == 0)
    shape = simpleDatasetScalar;
  else if (rank == 1 && fixed(0))
    shape = simpleDatasetVector;
  else if (rank == 2 && fixed(0) && fixed(1))
    shape = simpleDatasetMatrix;
  else if (rank == 2 && !fixed(0) && maxDims[0] == H5S_UNLIMITED && fixed(1))
    shape = vectorSerie;
  else
    throw Exception(getPath(), "unknown dimension of dataset");
  if (elementType)
    *elementType = shape;

  Dataset *result = nullptr;
  bool known = Internal::dispatchElementType(native, [&](auto tag) {
    using E = typename decltype(tag)::type;
    switch (shape) {
    case simpleDatasetScalar:
      result = openChildObject<SimpleDataset<E>>(name_);
      break;
    case simpleDatasetVector:
      result = openChildObject<SimpleDataset<std::vector<E>>>(name_);
      break;
    case simpleDatasetMatrix:
      result = openChildObject<SimpleDataset<std::vector<std::vector<E>>>>(name_);
      break;
    default:
      result = openChildObject<VectorSerie<E>>(name_);
      break;
    }
  });
  if (!known)
    throw Exception(getPath(), "unknown type of dataset");
  return result;
}

} // namespace H5
