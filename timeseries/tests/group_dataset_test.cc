// Opening datasets whose shape and element type are found from the file.
#include <complex>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>
#include <gtest/gtest.h>
#include "timeseries/file.h"
#include "timeseries/simple_dataset.h"
#include "timeseries/vector_serie.h"
#include "testsupport/temp_directory.h"
#include "timeseries/tests/h5data_test_util.h"

namespace {

using jorvak_test::TestDirectory;

// Each test gets a new file of its own, opened for writing in SetUp.
class DatasetClassification : public ::testing::Test {
protected:
  TestDirectory dir;
  std::unique_ptr<H5::File> file;
  void SetUp() override { file = std::make_unique<H5::File>(dir / "f.h5", H5::File::write); }

  // Creates a dataset with raw HDF5 calls; rank -1 is a scalar.
  void make(const std::string &name, hid_t type, std::vector<hsize_t> dims, std::vector<hsize_t> maxDims) {
    // Empty dims select the scalar dataspace, and maxDims is then not read. Otherwise both vectors
    // need the same length, since HDF5 reads dims.size() entries from each.
    H5::ScopedHID space(dims.empty() ? H5Screate(H5S_SCALAR)
                                     : H5Screate_simple(int(dims.size()), dims.data(), maxDims.data()),
                        &H5Sclose);
    H5::ScopedHID dcpl(H5Pcreate(H5P_DATASET_CREATE), &H5Pclose);
    // HDF5 lets a dataset grow only with chunked storage, so a chunk size is set as soon as one
    // maximum differs from its current size. {0, 3} with maximum {U, 3} is chunked; {2, 2} with
    // {2, 2} keeps the default layout.
    bool extendible = false;
    for (std::size_t i = 0; i < dims.size(); ++i)
      extendible |= maxDims[i] != dims[i];
    if (extendible) {
      // The chunk cannot simply repeat dims, because HDF5 refuses a chunk dimension of zero, which
      // {0, 3} would give.
      std::vector<hsize_t> chunk(dims.size(), 2);
      H5Pset_chunk(dcpl, int(chunk.size()), chunk.data());
    }
    // The handle is closed on return and the File object is not told of the dataset, so the next
    // openChildObject must find shape and type from the file.
    H5::ScopedHID ds(H5Dcreate2(file->getID(), name.c_str(), type, space, H5P_DEFAULT, dcpl, H5P_DEFAULT), &H5Dclose);
  }

  std::string errorOf(const std::string &name, H5::ElementType *kind, hid_t *native) {
    try {
      file->openChildObject(name, kind, native);
    } catch (const std::exception &ex) {
      return ex.what();
    }
    return "no error";
  }
};

// The rank picks scalar, vector or matrix, and the element class follows the native type, not the
// stored byte order: a big-endian 32-bit integer opens as int. Two dimensions with an unlimited
// first one make a series, even with zero rows.
TEST_F(DatasetClassification, ShapesAndElementTypes) {
  const hsize_t U = H5S_UNLIMITED;
  struct Case {
    const char *name;
    hid_t type;
    std::vector<hsize_t> dims, maxDims;
    H5::ElementType kind;
    const std::type_info &cls;
  } cases[] = {
      {"scalar", H5T_IEEE_F64LE, {}, {}, H5::simpleDatasetScalar, typeid(H5::SimpleDataset<double>)},
      {"schar", H5T_STD_I8LE, {}, {}, H5::simpleDatasetScalar, typeid(H5::SimpleDataset<char>)},
      {"bigEndianInt", H5T_STD_I32BE, {3}, {3}, H5::simpleDatasetVector, typeid(H5::SimpleDataset<std::vector<int>>)},
      {"int64", H5T_STD_I64LE, {2, 2}, {2, 2}, H5::simpleDatasetMatrix,
       typeid(H5::SimpleDataset<std::vector<std::vector<long>>>)},
      {"uint64", H5T_STD_U64LE, {}, {}, H5::simpleDatasetScalar, typeid(H5::SimpleDataset<unsigned long>)},
      {"string", H5::toH5Type<std::string>(), {2}, {2}, H5::simpleDatasetVector,
       typeid(H5::SimpleDataset<std::vector<std::string>>)},
      {"complex", H5::toH5Type<std::complex<double>>(), {}, {}, H5::simpleDatasetScalar,
       typeid(H5::SimpleDataset<std::complex<double>>)},
      {"serie", H5T_IEEE_F64LE, {0, 3}, {U, 3}, H5::vectorSerie, typeid(H5::VectorSerie<double>)},
  };
  for (const auto &c : cases) {
    make(c.name, c.type, c.dims, c.maxDims);
    // Neither start value is an expected result, so a parameter that was left unwritten fails the
    // checks below.
    H5::ElementType kind = H5::simpleAttributeMatrix;
    hid_t native = -7;
    H5::Object *obj = file->openChildObject(c.name, &kind, &native);
    ASSERT_NE(obj, nullptr) << c.name;
    EXPECT_EQ(typeid(*obj), c.cls) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_NE(native, -7) << c.name;
    EXPECT_EQ(file->openChildObject(c.name, nullptr, nullptr), obj) << c.name << ": reused";
  }
}

TEST_F(DatasetClassification, UnknownShapesAndTypes) {
  const hsize_t U = H5S_UNLIMITED;
  hid_t fixedString = H5Tcopy(H5T_C_S1);
  H5Tset_size(fixedString, 8);
  // Two doubles in 16 bytes, as in a complex<double>, but with members called x and y; it must not
  // be taken for one.
  hid_t otherCompound = H5Tcreate(H5T_COMPOUND, 16);
  H5Tinsert(otherCompound, "x", 0, H5T_NATIVE_DOUBLE);
  H5Tinsert(otherCompound, "y", 8, H5T_NATIVE_DOUBLE);
  const std::string dimension = "In element " + file->getPath() + ": unknown dimension of dataset";
  const std::string type = "In element " + file->getPath() + ": unknown type of dataset";
  struct Case {
    const char *name;
    hid_t type;
    std::vector<hsize_t> dims, maxDims;
    std::string error;
    // Tells how far the opening got before it threw. The shape is judged before the element type,
    // so a dimension error leaves kind alone, while a type error comes after kind was set, to
    // simpleDatasetVector for the compound with dims {2}.
    bool kindWritten;
    H5::ElementType kind;
  } cases[] = {
      {"growingVector", H5T_NATIVE_INT, {3}, {U}, dimension, false, H5::simpleDatasetScalar},
      {"boundedFirst", H5T_NATIVE_INT, {5, 3}, {10, 3}, dimension, false, H5::simpleDatasetScalar},
      {"growingSecond", H5T_NATIVE_INT, {5, 3}, {5, U}, dimension, false, H5::simpleDatasetScalar},
      {"rank3", H5T_NATIVE_INT, {1, 1, 1}, {1, 1, 1}, dimension, false, H5::simpleDatasetScalar},
      {"fixedString", fixedString, {}, {}, type, true, H5::simpleDatasetScalar},
      {"otherCompound", otherCompound, {2}, {2}, type, true, H5::simpleDatasetVector},
  };
  for (const auto &c : cases) {
    make(c.name, c.type, c.dims, c.maxDims);
    H5::ElementType kind = H5::simpleAttributeMatrix;
    hid_t native = -7;
    EXPECT_EQ(errorOf(c.name, &kind, &native), c.error) << c.name;
    EXPECT_NE(native, -7) << c.name << ": the native type is written first";
    EXPECT_EQ(kind, c.kindWritten ? c.kind : H5::simpleAttributeMatrix) << c.name;
    EXPECT_EQ(errorOf(c.name, nullptr, nullptr), c.error) << c.name << ": nothing was registered";
  }
  H5Tclose(fixedString);
  H5Tclose(otherCompound);
}

TEST_F(DatasetClassification, DatasetOnAPathAndRegisteredUnderAnotherClass) {
  make("d", H5T_IEEE_F64LE, {}, {});
  h5test::expectH5Error([&] { file->openChildObject(std::string("d/x"), nullptr, nullptr); },
                        file->getPath() + "/d/x", "Calling the HDF5 function failed.",
                        "H5Oopen(): unable to open object"); // HDF5 itself refuses d/x
  try {
    // The path is walked from the file: d is opened and registered first, and only then found
    // unable to hold x.
    file->createChildObject<H5::Group>("d/x")();
    FAIL();
  } catch (const H5::Exception &ex) {
    EXPECT_EQ(ex.getMessage(), "Got a path (including /) but this object is not a group");
  }
  EXPECT_NE(dynamic_cast<H5::SimpleDataset<double> *>(file->openChildObject<H5::SimpleDataset<double>>("d")), nullptr)
      << "d was registered on the way";

  // signed char and char are distinct C++ types. The untyped opening derives char for this stored
  // type, as the schar case above shows, and so clashes with the object registered as signed char.
  make("c", H5T_STD_I8LE, {}, {});
  file->openChildObject<H5::SimpleDataset<signed char>>("c");
  try {
    file->openChildObject(std::string("c"), nullptr, nullptr);
    FAIL();
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "The element c if of other type.");
  }
}

} // namespace
