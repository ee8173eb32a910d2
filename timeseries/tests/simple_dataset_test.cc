// Simple datasets and attributes of the fifteen element types in the three shapes: written,
// closed, reopened and read; descriptions; the checks of write and of opening.
#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/simple_attribute.h"
#include "timeseries/simple_dataset.h"
#include "timeseries/tests/h5data_test_util.h"

using h5test::expectH5Error;
using h5test::expectH5ErrorPrefix;
using h5test::sample;
using h5test::sampleMatrix;
using h5test::sampleVector;
using h5test::ScratchDir;

namespace {

// Checks that values written through the typed dataset and attribute classes come back unchanged
// from an HDF5 file, and that misuse ends in an error with a path and a fixed message. Tests of
// stored data write in an inner block, whose end destroys the writing file object, and then open
// the same path as reader, so that the values compared come from the file. Typed suites repeat
// their bodies for each type of a list from the test utilities, while the fixture tests check
// single rules with chosen types. Parents hand out raw pointers to their children, so none is used
// after its file object is gone. Failure tests put lambdas into a table and run them in one loop.
template <class E> using Vec = std::vector<E>;
template <class E> using Mat = std::vector<std::vector<E>>;

// The element type that the classification of a stored object gives back: signed 8-bit
// integers are always char.
template <class E> struct Classified {
  using type = E;
};
// The two types are distinct in C++ but share one stored datatype, so the file cannot tell which
// was written. Without this case the dynamic_casts to SimpleDataset<C> and SimpleAttribute<C>
// below would give null for signed char.
template <> struct Classified<signed char> {
  using type = char;
};

// Holds no state: each body makes its own ScratchDir, so the runs for different element types do
// not share a file.
template <class E> class SimpleDataTyped : public ::testing::Test {};
TYPED_TEST_SUITE(SimpleDataTyped, h5test::ElementTypes);

// Every shape as dataset, as attribute of a group and as attribute of a dataset: written by
// a writer, read back by a reader after the writer is gone.
TYPED_TEST(SimpleDataTyped, EveryShapeSurvivesWriteCloseReopenRead) {
  using E = TypeParam;
  // Declared before the file objects and therefore destroyed after them: both the writer and the
  // reader are closed by then.
  ScratchDir dir;
  const std::string fn = dir.file("shapes.h5");
  const E scalar = sample<E>(7);
  // The second argument is the index of the first sample: the vector holds samples 10 to 13, the
  // scalar sample 7.
  const Vec<E> vec = sampleVector<E>(4, 10);
  // Rows and columns differ in number, so that swapping them anywhere would show in getRows(),
  // getColumns() and the extent.
  const Mat<E> mat = sampleMatrix<E>(3, 2);
  {
    H5::File file(fn, H5::File::write);
    // createChildObject only names the child; the second pair of parentheses takes the shape and
    // makes it: nothing for a group or scalar, a size for a vector, rows and columns for a matrix.
    auto *g = file.createChildObject<H5::Group>("g")();
    auto *ds = g->createChildObject<H5::SimpleDataset<E>>("scalar")();
    ds->write(scalar);
    g->createChildObject<H5::SimpleDataset<Vec<E>>>("vector")(4)->write(vec);
    g->createChildObject<H5::SimpleDataset<Mat<E>>>("matrix")(3, 2)->write(mat);
    // HDF5 keeps attribute names apart from the names of a group's members, so the group can hold
    // a dataset and an attribute that are both called "scalar".
    g->createChildAttribute<H5::SimpleAttribute<E>>("scalar")()->write(scalar);
    g->createChildAttribute<H5::SimpleAttribute<Vec<E>>>("vector")(4)->write(vec);
    g->createChildAttribute<H5::SimpleAttribute<Mat<E>>>("matrix")(3, 2)->write(mat);
    // The type of ds depends on E, so the keyword template is needed for the compiler to read the
    // following < as the start of template arguments. The group pointer has a fixed type and does
    // without it.
    ds->template createChildAttribute<H5::SimpleAttribute<Vec<E>>>("onDataset")(4)->write(vec);
    // Write twice: the second value replaces the first.
    ds->write(sample<E>(8));
    // Puts sample 7 back, since the reader compares with it; sample 8 must not survive in the
    // file.
    ds->write(scalar);
  }
  H5::File file(fn, H5::File::read);
  auto *g = file.openChildObject<H5::Group>("g");
  auto *ds = g->openChildObject<H5::SimpleDataset<E>>("scalar");
  EXPECT_EQ(ds->read(), scalar);
  auto *dv = g->openChildObject<H5::SimpleDataset<Vec<E>>>("vector");
  EXPECT_EQ(dv->getSize(), 4);
  EXPECT_EQ(dv->read(), vec);
  auto *dm = g->openChildObject<H5::SimpleDataset<Mat<E>>>("matrix");
  EXPECT_EQ(dm->getRows(), 3);
  EXPECT_EQ(dm->getColumns(), 2);
  EXPECT_EQ(dm->read(), mat);
  EXPECT_EQ(g->openChildAttribute<H5::SimpleAttribute<E>>("scalar")->read(), scalar);
  EXPECT_EQ(g->openChildAttribute<H5::SimpleAttribute<Vec<E>>>("vector")->read(), vec);
  EXPECT_EQ(g->openChildAttribute<H5::SimpleAttribute<Mat<E>>>("matrix")->read(), mat);
  EXPECT_EQ(ds->template openChildAttribute<H5::SimpleAttribute<Vec<E>>>("onDataset")->read(), vec);

  // The stored datatype is that of the element type; the matrix is rows x cols, fixed.
  H5::ScopedHID type(H5Dget_type(dm->getID()), &H5Tclose);
  // H5Tequal gives a positive number for equal, 0 for different and a negative one for failure. A
  // plain truth test would accept the failure too.
  EXPECT_GT(H5Tequal(type, H5::toH5Type<E>()), 0);
  // The outer parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(dm->getExtentDims(), (std::vector<hsize_t>{3, 2}));
  // A scalar dataspace has rank 0, so its list of dimensions is empty rather than {1}.
  EXPECT_TRUE(ds->getExtentDims().empty());
}

// The untyped openings find shape and element type of what the typed classes stored.
TYPED_TEST(SimpleDataTyped, UntypedOpeningFindsShapeAndElementType) {
  using E = TypeParam;
  using C = typename Classified<E>::type;
  ScratchDir dir;
  const std::string fn = dir.file("classify.h5");
  {
    H5::File file(fn, H5::File::write);
    file.createChildObject<H5::SimpleDataset<E>>("s")()->write(sample<E>(0));
    file.createChildObject<H5::SimpleDataset<Vec<E>>>("v")(2)->write(sampleVector<E>(2));
    file.createChildObject<H5::SimpleDataset<Mat<E>>>("m")(2, 2)->write(sampleMatrix<E>(2, 2));
    file.createChildAttribute<H5::SimpleAttribute<E>>("s")()->write(sample<E>(0));
    file.createChildAttribute<H5::SimpleAttribute<Vec<E>>>("v")(2)->write(sampleVector<E>(2));
    file.createChildAttribute<H5::SimpleAttribute<Mat<E>>>("m")(2, 2)->write(sampleMatrix<E>(2, 2));
  }
  H5::File file(fn, H5::File::read);
  H5::ElementType kind;
  hid_t native = -1;
  // Returns the base class and reports its findings through the two pointers. Either may be null
  // when the caller does not need the answer, as the calls below show.
  H5::Object *o = file.openChildObject("s", &kind, &native);
  EXPECT_EQ(kind, H5::simpleDatasetScalar);
  // For signed char the expected value turns into a char, matching the class that was found; for
  // the other types the cast changes nothing.
  EXPECT_EQ(dynamic_cast<H5::SimpleDataset<C> *>(o)->read(), static_cast<C>(sample<E>(0)));
  // The variable started as -1, which is no valid HDF5 id, so another value shows that the call
  // has set it.
  EXPECT_NE(native, -1);
  o = file.openChildObject("v", &kind, nullptr);
  EXPECT_EQ(kind, H5::simpleDatasetVector);
  // The cast gives null for an object of any other class, so this checks the element type, which
  // the kind alone does not tell.
  EXPECT_NE(dynamic_cast<H5::SimpleDataset<Vec<C>> *>(o), nullptr);
  o = file.openChildObject("m", &kind, nullptr);
  EXPECT_EQ(kind, H5::simpleDatasetMatrix);
  EXPECT_NE(dynamic_cast<H5::SimpleDataset<Mat<C>> *>(o), nullptr);

  H5::Attribute *a = file.openChildAttribute("s", &kind, nullptr);
  EXPECT_EQ(kind, H5::simpleAttributeScalar);
  // ASSERT ends the test here on a null pointer, before the next line dereferences the same cast.
  ASSERT_NE(dynamic_cast<H5::SimpleAttribute<C> *>(a), nullptr);
  EXPECT_EQ(dynamic_cast<H5::SimpleAttribute<C> *>(a)->read(), static_cast<C>(sample<E>(0)));
  a = file.openChildAttribute("v", &kind, nullptr);
  EXPECT_EQ(kind, H5::simpleAttributeVector);
  EXPECT_NE(dynamic_cast<H5::SimpleAttribute<Vec<C>> *>(a), nullptr);
  // No kind is asked for this time; the cast alone has to show that a matrix of the right element
  // type was found.
  a = file.openChildAttribute("m", nullptr, nullptr);
  ASSERT_NE(dynamic_cast<H5::SimpleAttribute<Mat<C>> *>(a), nullptr);
  EXPECT_EQ(dynamic_cast<H5::SimpleAttribute<Mat<C>> *>(a)->getRows(), 2);
}

// Every dataset shape carries a description, kept in the file.
TYPED_TEST(SimpleDataTyped, DescriptionOfEveryShape) {
  using E = TypeParam;
  ScratchDir dir;
  const std::string fn = dir.file("description.h5");
  {
    H5::File file(fn, H5::File::write);
    auto *s = file.createChildObject<H5::SimpleDataset<E>>("s")();
    // The text differs with the element type. Its exact form is up to the compiler, which does no
    // harm because the same process writes and compares it.
    s->setDescription("scalar of " + std::string(typeid(E).name()));
    EXPECT_EQ(s->getDescription(), "scalar of " + std::string(typeid(E).name()));
    // No data is written to the vector or the matrix: a description is an attribute of its own and
    // does not depend on the values.
    file.createChildObject<H5::SimpleDataset<Vec<E>>>("v")(1)->setDescription("vector");
    file.createChildObject<H5::SimpleDataset<Mat<E>>>("m")(1, 1)->setDescription("matrix");
  }
  H5::File file(fn, H5::File::read);
  EXPECT_EQ(file.openChildObject<H5::SimpleDataset<E>>("s")->getDescription(),
            "scalar of " + std::string(typeid(E).name()));
  EXPECT_EQ(file.openChildObject<H5::SimpleDataset<Vec<E>>>("v")->getDescription(), "vector");
  EXPECT_EQ(file.openChildObject<H5::SimpleDataset<Mat<E>>>("m")->getDescription(), "matrix");
}

// Created and never written: numbers read as zeros.
template <class E> class SimpleNumbersTyped : public ::testing::Test {};
TYPED_TEST_SUITE(SimpleNumbersTyped, h5test::NumberTypes);

// Strings: see StringsNeverWrittenAreAnErrorNotACrash.
TYPED_TEST(SimpleNumbersTyped, NeverWrittenNumbersReadAsZero) {
  using E = TypeParam;
  ScratchDir dir;
  // One file object both creates and reads here; the zeros have to come without closing and
  // reopening.
  H5::File file(dir.file("zeros.h5"), H5::File::write);
  // E() is value-initialised, which means zero for a number and 0+0i for a complex one; Vec<E>(3)
  // below is three such elements.
  EXPECT_EQ(file.createChildObject<H5::SimpleDataset<E>>("s")()->read(), E());
  EXPECT_EQ(file.createChildObject<H5::SimpleDataset<Vec<E>>>("v")(3)->read(), Vec<E>(3));
  EXPECT_EQ(file.createChildObject<H5::SimpleDataset<Mat<E>>>("m")(2, 3)->read(), Mat<E>(2, Vec<E>(3)));
  EXPECT_EQ(file.createChildAttribute<H5::SimpleAttribute<Vec<E>>>("v")(3)->read(), Vec<E>(3));
}

// GoogleTest makes a new fixture object for each test, so every test gets its own directory and
// file name.
class SimpleData : public ::testing::Test {
protected:
  ScratchDir dir;
  // Uses dir in its initialiser and must therefore stay declared after it: members are initialised
  // in the order of their declaration.
  std::string fn = dir.file("f.h5");
};

TEST_F(SimpleData, StringsKeepEmptyTextsAndEndAtTheFirstNul) {
  // The length 5 is needed: built from the literal alone, the string would end at the NUL and hold
  // "ab" from the start.
  const std::string withNul("ab\0cd", 5);
  {
    H5::File file(fn, H5::File::write);
    file.createChildObject<H5::SimpleDataset<std::string>>("s")()->write(withNul);
    file.createChildAttribute<H5::SimpleAttribute<std::string>>("empty")()->write("");
    file.createChildObject<H5::SimpleDataset<Vec<std::string>>>("v")(3)->write({"a", "", "xyz"});
    file.createChildObject<H5::SimpleDataset<Mat<std::string>>>("m")(2, 2)->write({{"a", ""}, {"xyz", withNul}});
  }
  H5::File file(fn, H5::File::read);
  // Five characters were written and two come back: what follows the NUL is dropped without an
  // error.
  EXPECT_EQ(file.openChildObject<H5::SimpleDataset<std::string>>("s")->read(), "ab");
  EXPECT_EQ(file.openChildAttribute<H5::SimpleAttribute<std::string>>("empty")->read(), "");
  EXPECT_EQ(file.openChildObject<H5::SimpleDataset<Vec<std::string>>>("v")->read(), (Vec<std::string>{"a", "", "xyz"}));
  EXPECT_EQ(file.openChildObject<H5::SimpleDataset<Mat<std::string>>>("m")->read(),
            (Mat<std::string>{{"a", ""}, {"xyz", "ab"}}));
}

TEST_F(SimpleData, StringsNeverWrittenAreAnErrorNotACrash) {
  H5::File file(fn, H5::File::write);
  auto *s = file.createChildObject<H5::SimpleDataset<std::string>>("s")();
  auto *v = file.createChildObject<H5::SimpleDataset<Vec<std::string>>>("v")(2);
  auto *m = file.createChildAttribute<H5::SimpleAttribute<Mat<std::string>>>("m")(1, 2);
  // An empty text is a legal value that reads back as "", so an element without any string must be
  // told apart from it by an error.
  const char *noString = "The HDF5 file holds no string for an element (never written?).";
  expectH5Error([&] { s->read(); }, fn + "/s", noString);
  expectH5Error([&] { v->read(); }, fn + "/v", noString);
  // Attributes give their path in the same form as datasets, parent path, slash and name, so the
  // path alone does not tell which kind failed.
  expectH5Error([&] { m->read(); }, fn + "/m", noString);
}

TEST_F(SimpleData, ZeroSizedVectorsAndMatrices) {
  {
    H5::File file(fn, H5::File::write);
    file.createChildObject<H5::SimpleDataset<Vec<double>>>("v")(0)->write({});
    file.createChildAttribute<H5::SimpleAttribute<Vec<std::string>>>("v")(0)->write({});
    // With no rows there is no row length to compare with the 3 columns, so an empty outer vector
    // is the matching value.
    file.createChildObject<H5::SimpleDataset<Mat<int>>>("rows0")(0, 3)->write({});
    // The row count still matters with 0 columns: three empty rows are written and three must come
    // back, while the 0 x 3 matrix reads as no rows at all.
    file.createChildObject<H5::SimpleDataset<Mat<int>>>("cols0")(3, 0)->write({{}, {}, {}});
  }
  H5::File file(fn, H5::File::read);
  EXPECT_TRUE(file.openChildObject<H5::SimpleDataset<Vec<double>>>("v")->read().empty());
  EXPECT_TRUE(file.openChildAttribute<H5::SimpleAttribute<Vec<std::string>>>("v")->read().empty());
  EXPECT_TRUE(file.openChildObject<H5::SimpleDataset<Mat<int>>>("rows0")->read().empty());
  EXPECT_EQ(file.openChildObject<H5::SimpleDataset<Mat<int>>>("cols0")->read(), (Mat<int>{{}, {}, {}}));
}

TEST_F(SimpleData, MatrixIsStoredRowAfterRow) {
  {
    H5::File file(fn, H5::File::write);
    file.createChildObject<H5::SimpleDataset<Mat<double>>>("m")(2, 3)->write({{1, 2, 3}, {4, 5, 6}});
  }
  H5::File file(fn, H5::File::read);
  // Read as a flat vector of 6 through HDF5 itself.
  auto *m = file.openChildObject<H5::SimpleDataset<Mat<double>>>("m");
  std::vector<double> flat(6);
  // H5S_ALL transfers the whole dataset in its storage order, so element (r, c) lands at r * 3 +
  // c. The 6 in row 1, column 2 is therefore flat[5].
  H5Dread(m->getID(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, flat.data());
  EXPECT_EQ(flat, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  H5::ScopedHID space(H5Dget_space(m->getID()), &H5Sclose);
  hsize_t dims[2], maxDims[2];
  ASSERT_EQ(H5Sget_simple_extent_dims(space, dims, maxDims), 2);
  EXPECT_EQ(dims[0], 2u);
  // A maximum equal to the current size means that the dimension is fixed; a growing one would
  // show H5S_UNLIMITED.
  EXPECT_EQ(maxDims[0], 2u);
  EXPECT_EQ(dims[1], 3u);
  EXPECT_EQ(maxDims[1], 3u);
}

TEST_F(SimpleData, NewDatasetsKeepTheirAttributesDense) {
  H5::File file(fn, H5::File::write);
  auto *d = file.createChildObject<H5::SimpleDataset<double>>("d")();
  H5::ScopedHID dcpl(H5Dget_create_plist(d->getID()), &H5Pclose);
  // Starts at a value other than the expected 0, so that a call which sets nothing fails the
  // checks below.
  unsigned maxCompact = 99, minDense = 99;
  H5Pget_attr_phase_change(dcpl, &maxCompact, &minDense);
  // A limit of 0 compact attributes sends even the first one to dense storage, and a lower limit
  // of 0 keeps HDF5 from converting back when attributes are removed.
  EXPECT_EQ(maxCompact, 0u);
  EXPECT_EQ(minDense, 0u);
  H5D_layout_t layout = H5Pget_layout(dcpl);
  // Chunks are needed for datasets that can grow, such as the series; the extent of a simple
  // dataset is fixed.
  EXPECT_NE(layout, H5D_CHUNKED);
}

// Wrong sizes in write: the object's path and the fixed message; nothing is written and
// the object stays usable.
TEST_F(SimpleData, WriteRefusesWrongSizes) {
  H5::File file(fn, H5::File::write);
  auto *g = file.createChildObject<H5::Group>("g")();
  auto *dv = g->createChildObject<H5::SimpleDataset<Vec<double>>>("dv")(3);
  auto *av = g->createChildAttribute<H5::SimpleAttribute<Vec<int>>>("av")(3);
  auto *sv = g->createChildObject<H5::SimpleDataset<Vec<std::string>>>("sv")(2);
  auto *dm = g->createChildObject<H5::SimpleDataset<Mat<double>>>("dm")(2, 3);
  auto *am = g->createChildAttribute<H5::SimpleAttribute<Mat<std::string>>>("am")(2, 3);
  dv->write({1, 2, 3});
  dm->write({{1, 2, 3}, {4, 5, 6}});
  const std::string p = fn + "/g";
  struct Case {
    const char *what;
    std::function<void()> write;
    std::string path;
    const char *message;
  };
  // The matrix cases separate two checks: a wrong number of rows, and a second row of 2 or 4
  // values behind a correct first row of 3. Looking only at the first row would let the latter
  // pass. The string vector reports its mismatch with a message of its own.
  const std::vector<Case> cases = {
      {"vector too short", [&] { dv->write({1, 2}); }, p + "/dv", "Size mismatch in write."},
      {"vector too long", [&] { dv->write({1, 2, 3, 4}); }, p + "/dv", "Size mismatch in write."},
      {"attribute vector", [&] { av->write({1}); }, p + "/av", "Size mismatch in write."},
      {"string vector", [&] { sv->write({"a", "b", "c"}); }, p + "/sv", "the dimension does not match"},
      {"one row", [&] { dm->write({{1, 2, 3}}); }, p + "/dm", "Size mismatch in write."},
      {"three rows", [&] { dm->write({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}); }, p + "/dm", "Size mismatch in write."},
      {"short second row", [&] { dm->write({{1, 2, 3}, {4, 5}}); }, p + "/dm", "Size mismatch in write."},
      {"long second row", [&] { dm->write({{1, 2, 3}, {4, 5, 6, 7}}); }, p + "/dm", "Size mismatch in write."},
      {"string matrix row", [&] { am->write({{"a", "b", "c"}, {"d"}}); }, p + "/am", "Size mismatch in write."},
  };
  for (const auto &c : cases) {
    // The lambdas all fail through the same line below, so the trace is what names the case in a
    // failure report.
    SCOPED_TRACE(c.what);
    expectH5Error(c.write, c.path, c.message);
  }
  EXPECT_EQ(dv->read(), (std::vector<double>{1, 2, 3}));
  // Had the case of three rows been written in part, the second row would now be {1, 2, 3} instead
  // of {4, 5, 6}.
  EXPECT_EQ(dm->read(), (Mat<double>{{1, 2, 3}, {4, 5, 6}}));
  dv->write({7, 8, 9});
  EXPECT_EQ(dv->read(), (std::vector<double>{7, 8, 9}));
}

// Opening a stored object with a class of another rank or of an element type its data
// cannot be read as: an error with the object's path, no entry left in the registry.
TEST_F(SimpleData, OpeningRefusesOtherRankOrType) {
  {
    H5::File file(fn, H5::File::write);
    auto *g = file.createChildObject<H5::Group>("g")();
    g->createChildObject<H5::SimpleDataset<double>>("scalar")()->write(1.5);
    g->createChildObject<H5::SimpleDataset<Vec<double>>>("vector")(3)->write({1, 2, 3});
    g->createChildObject<H5::SimpleDataset<Mat<double>>>("matrix")(2, 2)->write({{1, 2}, {3, 4}});
    g->createChildObject<H5::SimpleDataset<std::string>>("text")()->write("x");
    // The braces make one complex number, 1+2i, and not two elements: the dataset is a scalar.
    g->createChildObject<H5::SimpleDataset<std::complex<double>>>("complex")()->write({1, 2});
    g->createChildAttribute<H5::SimpleAttribute<Vec<int>>>("ivec")(2)->write({1, 2});
    g->createChildAttribute<H5::SimpleAttribute<std::string>>("text")()->write("x");
  }
  H5::File file(fn, H5::File::read);
  auto *g = file.openChildObject<H5::Group>("g");
  const std::string p = fn + "/g";
  struct Case {
    const char *what;
    std::function<void()> open;
    std::string path;
    // A std::string, unlike in the table of the write test, because the messages are joined from a
    // common beginning and the text of each case.
    std::string message;
  };
  const std::string dim = "Dimension mismatch: the stored object has ";
  const std::string type = "Type mismatch: the stored datatype can not be read as ";
  // The text attribute opened as a vector of floats is wrong in both rank and type, and the
  // expected message is about the dimension: the rank is checked before the type.
  const std::vector<Case> cases = {
      {"vector as scalar", [&] { g->openChildObject<H5::SimpleDataset<double>>("vector"); }, p + "/vector",
       dim + "1 dimension, but a scalar needs a scalar dataspace."},
      {"scalar as vector", [&] { g->openChildObject<H5::SimpleDataset<Vec<double>>>("scalar"); }, p + "/scalar",
       dim + "a scalar dataspace, but a vector needs 1 dimension."},
      {"matrix as vector", [&] { g->openChildObject<H5::SimpleDataset<Vec<double>>>("matrix"); }, p + "/matrix",
       dim + "2 dimensions, but a vector needs 1 dimension."},
      {"vector as matrix", [&] { g->openChildObject<H5::SimpleDataset<Mat<double>>>("vector"); }, p + "/vector",
       dim + "1 dimension, but a matrix needs 2 dimensions."},
      {"text as double", [&] { g->openChildObject<H5::SimpleDataset<double>>("text"); }, p + "/text", type + "double."},
      {"double as text", [&] { g->openChildObject<H5::SimpleDataset<std::string>>("scalar"); }, p + "/scalar",
       type + "std::string."},
      {"double as complex", [&] { g->openChildObject<H5::SimpleDataset<std::complex<double>>>("scalar"); },
       p + "/scalar", type + "std::complex<double>."},
      {"complex as int", [&] { g->openChildObject<H5::SimpleDataset<int>>("complex"); }, p + "/complex",
       type + "int."},
      {"attribute vector as matrix", [&] { g->openChildAttribute<H5::SimpleAttribute<Mat<int>>>("ivec"); },
       p + "/ivec", dim + "1 dimension, but a matrix needs 2 dimensions."},
      {"attribute text as vector of floats",
       [&] { g->openChildAttribute<H5::SimpleAttribute<Vec<float>>>("text"); }, p + "/text",
       dim + "a scalar dataspace, but a vector needs 1 dimension."},
      {"attribute text as long", [&] { g->openChildAttribute<H5::SimpleAttribute<long>>("text"); }, p + "/text",
       type + "long."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    expectH5Error(c.open, c.path, c.message);
  }
  // Nothing was registered by the failures: the right classes still open.
  EXPECT_EQ(g->openChildObject<H5::SimpleDataset<Vec<double>>>("vector")->read(), (Vec<double>{1, 2, 3}));
  EXPECT_EQ(g->openChildAttribute<H5::SimpleAttribute<std::string>>("text")->read(), "x");
}

TEST_F(SimpleData, StoredIntegersReadAsDoubleAndComplexFloatAsDouble) {
  {
    H5::File file(fn, H5::File::write);
    // Opening with another number type is allowed where HDF5 can convert the values; the stored
    // datatype stays int and the conversion happens in the read.
    file.createChildObject<H5::SimpleDataset<int>>("i")()->write(-7);
    // 1.5 and -2 have exact float values, so they can be compared for equality after widening to
    // double. A value such as 0.1 would not match, since 0.1f and 0.1 differ.
    file.createChildObject<H5::SimpleDataset<Vec<std::complex<float>>>>("c")(1)->write({{1.5f, -2.f}});
  }
  H5::File file(fn, H5::File::read);
  EXPECT_EQ(file.openChildObject<H5::SimpleDataset<double>>("i")->read(), -7.0);
  EXPECT_EQ(file.openChildObject<H5::SimpleDataset<Vec<std::complex<double>>>>("c")->read(),
            (Vec<std::complex<double>>{{1.5, -2.0}}));
}

// The HDF5 failures of the constructors carry the path of the child (through the registry)
// or "<unknown>" (made directly), and HDF5's account of the failure.
TEST_F(SimpleData, ConstructorFailuresOfTheHdf5Library) {
  H5::File file(fn, H5::File::write);
  // These two exist only so that their names are taken when the table below runs.
  file.createChildObject<H5::SimpleDataset<double>>("d")();
  file.createChildAttribute<H5::SimpleAttribute<int>>("a")();
  const char *reset = "Calling the HDF5 function failed (during reset).";
  struct Case {
    const char *what;
    std::function<void()> f;
    std::string path;
  };
  // The two cases of taken names construct the object directly, so that HDF5 itself has to refuse
  // the name. The negative sizes end in the same message, which shows that they too are refused by
  // an HDF5 call and not by a size check with its own text.
  const std::vector<Case> cases = {
      {"missing dataset", [&] { file.openChildObject<H5::SimpleDataset<double>>("nothing"); }, fn + "/nothing"},
      {"missing attribute", [&] { file.openChildAttribute<H5::SimpleAttribute<int>>("nothing"); }, fn + "/nothing"},
      // The names exist in the file but not in these fresh objects' registries.
      {"dataset name taken", [&] { H5::SimpleDataset<int>(&file, "d"); }, "<unknown>"},
      {"attribute name taken", [&] { H5::SimpleAttribute<int>(&file, "a"); }, "<unknown>"},
      {"negative vector size", [&] { file.createChildObject<H5::SimpleDataset<Vec<double>>>("neg")(-1); }, fn + "/neg"},
      {"negative matrix size", [&] { file.createChildAttribute<H5::SimpleAttribute<Mat<double>>>("neg")(2, -1); },
       fn + "/neg"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    expectH5Error(c.f, c.path, reset);
  }
  // Failed constructions left no entry: the names can be created now.
  file.createChildObject<H5::SimpleDataset<Vec<double>>>("neg")(1)->write({2.5});
  file.createChildAttribute<H5::SimpleAttribute<Mat<double>>>("neg")(1, 1)->write({{1}});
}

TEST_F(SimpleData, CloseTwiceAndTransfersAfterClose) {
  H5::File file(fn, H5::File::write);
  auto *d = file.createChildObject<H5::SimpleDataset<Vec<double>>>("d")(2);
  auto *a = d->createChildAttribute<H5::SimpleAttribute<std::string>>("a")();
  a->write("x");
  d->write({1, 2});
  d->close();
  // The second call finds the id already at -1 and must do nothing, neither fail nor close some
  // other object.
  d->close();
  EXPECT_EQ(a->getID(), -1); // the dataset closed its attributes first
  EXPECT_EQ(d->getID(), -1);
  // After close the C++ object lives on without a valid id, so the pointer may still be used; the
  // transfer fails and the error still knows the path.
  expectH5Error([&] { d->write({1, 2}); }, fn + "/d", "Writing the data to the HDF5 file failed.");
  expectH5Error([&] { d->read(); }, fn + "/d", "Reading the data from the HDF5 file failed.");
  // The path of the attribute runs through its dataset, and it stays complete although both are
  // closed.
  expectH5Error([&] { a->read(); }, fn + "/d/a", "Reading the data from the HDF5 file failed.");
}

TEST_F(SimpleData, CharAndSignedCharShareTheirDatatype) {
  H5::File file(fn, H5::File::write);
  auto *c = file.createChildAttribute<H5::SimpleAttribute<char>>("c")();
  auto *s = file.createChildAttribute<H5::SimpleAttribute<signed char>>("s")();
  // Each of the two calls returns a new datatype id that the caller must release, which ScopedHID
  // does with H5Tclose at the end of the test.
  H5::ScopedHID tc(H5Aget_type(c->getID()), &H5Tclose), ts(H5Aget_type(s->getID()), &H5Tclose);
  EXPECT_GT(H5Tequal(tc, ts), 0);
}

TEST_F(SimpleData, ComplexIsACompoundOfRealAndImag) {
  H5::File file(fn, H5::File::write);
  auto *a = file.createChildAttribute<H5::SimpleAttribute<std::complex<double>>>("c")();
  a->write({1, -2});
  EXPECT_EQ(a->read(), std::complex<double>(1, -2));
  H5::ScopedHID t(H5Aget_type(a->getID()), &H5Tclose);
  // ASSERT rather than EXPECT, because the member queries below make sense only for a compound
  // type.
  ASSERT_EQ(H5Tget_class(t), H5T_COMPOUND);
  EXPECT_EQ(H5Tget_member_index(t, "real"), 0);
  EXPECT_EQ(H5Tget_member_index(t, "imag"), 1);
  // An offset of 8 bytes is sizeof(double): imag follows real without a gap, the same layout that
  // std::complex<double> has in memory.
  EXPECT_EQ(H5Tget_member_offset(t, 1), 8u);
}

// Descriptions are written once and read from the file.
TEST_F(SimpleData, DescriptionRules) {
  {
    H5::File file(fn, H5::File::write);
    auto *d = file.createChildObject<H5::SimpleDataset<double>>("d")();
    // The path ends in the attribute's name because the failure happens while the child
    // "Description" is being opened. The last argument is the text expected from HDF5's own
    // account.
    expectH5Error([&] { d->getDescription(); }, fn + "/d/Description", "Calling the HDF5 function failed (during reset).",
                  "can't locate attribute: 'Description'");
    d->setDescription("first");
    // Here the path is that of the dataset: its registry already holds the name, so the refusal
    // comes from the parent, before HDF5 is asked.
    expectH5Error([&] { d->setDescription("second"); }, fn + "/d", "A element of name Description already exists.");
    EXPECT_EQ(d->getDescription(), "first");
    auto *m = file.createChildObject<H5::SimpleDataset<Mat<std::string>>>("m")(1, 1);
    // Eight characters: "with", the NUL and "nul". The description is cut at the NUL like any
    // other stored text.
    m->setDescription(std::string("with\0nul", 8));
    EXPECT_EQ(m->getDescription(), "with");
  }
  H5::File file(fn, H5::File::read);
  auto *d = file.openChildObject<H5::SimpleDataset<double>>("d");
  // Not in this object's registry, but in the file: HDF5 refuses to create it again.
  expectH5Error([&] { d->setDescription("again"); }, fn + "/d/Description",
                "Calling the HDF5 function failed (during reset).", "no write intent on file");
  // Opens the attribute and thereby enters it in the registry of d; the repeated read has to give
  // the same text with the entry present.
  EXPECT_EQ(d->getDescription(), "first");
  EXPECT_EQ(d->getDescription(), "first");
  // The same call as before the reads now fails differently: the registry knows the name, so the
  // dataset refuses it itself and HDF5's complaint about the read-only file no longer appears.
  expectH5Error([&] { d->setDescription("again"); }, fn + "/d", "A element of name Description already exists.");
}

} // namespace
