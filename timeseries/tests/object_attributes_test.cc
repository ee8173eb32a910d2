// Attribute access of objects: listing, typed opening by name and path, untyped opening,
// creation, and the registry that both share.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/simple_attribute.h"
#include "timeseries/simple_dataset.h"
#include "timeseries/tests/h5data_test_util.h"

using h5test::expectH5Error;
using h5test::expectRuntimeError;
using h5test::ScratchDir;

namespace {

// Checks how objects give access to their attributes, on real HDF5 files. SetUp writes and closes
// one file in which the root, g, g/h and g/h/d each hold an attribute x with its own value, so a
// value read back tells which holder a path led to. The tests reopen that file for reading, or
// write another one in the same scratch directory. Objects come as plain pointers from an H5::File
// that outlives their use in the test, and pointer equality shows when the registry handed out an
// object it already had.
class ObjectAttributes : public ::testing::Test {
protected:
  // A file with the groups g and g/h and the dataset g/h/d, each with attributes.
  void SetUp() override {
    // Local on purpose: the file is closed when SetUp returns, before a test opens the same path
    // again.
    H5::File file(fn, H5::File::write);
    // createChildAttribute only returns a creator; the second pair of parentheses makes the
    // attribute and takes its dimensions: none for a scalar, (3) for a vector of three, (2, 2) for
    // a matrix.
    file.createChildAttribute<H5::SimpleAttribute<int>>("x")()->write(1);
    auto *g = file.createChildObject<H5::Group>("g")();
    g->createChildAttribute<H5::SimpleAttribute<double>>("x")()->write(2.5);
    auto *h = g->createChildObject<H5::Group>("h")();
    h->createChildAttribute<H5::SimpleAttribute<std::string>>("x")()->write("h's x");
    auto *d = h->createChildObject<H5::SimpleDataset<double>>("d")();
    d->createChildAttribute<H5::SimpleAttribute<int>>("x")()->write(4);
    // Created in this order; listed in byte order.
    d->createChildAttribute<H5::SimpleAttribute<int>>("b")()->write(0);
    d->createChildAttribute<H5::SimpleAttribute<int>>("B")()->write(0);
    // The length 3 matches the three strings written. The empty one in the middle lets a later
    // test see that an empty element keeps its place.
    d->createChildAttribute<H5::SimpleAttribute<std::vector<std::string>>>("a")(3)->write({"1", "", "333"});
  }

  // Must stay declared before fn, whose initializer calls dir.file(): members are initialized in
  // the order of their declaration.
  ScratchDir dir;
  std::string fn = dir.file("attributes.h5");
};

TEST_F(ObjectAttributes, NamesAreListedInByteOrder) {
  H5::File file(fn, H5::File::read);
  auto *d = file.openChildObject<H5::SimpleDataset<double>>("g/h/d");
  // std::set<std::string> orders by character code: 'B' is 66 and so precedes 'a' (97), 'b' (98)
  // and 'x' (120).
  EXPECT_EQ(d->getChildAttributeNames(), (std::set<std::string>{"B", "a", "b", "x"}));
  EXPECT_TRUE(d->hasChildAttribute("B"));
  EXPECT_FALSE(d->hasChildAttribute("c"));
  auto *g = file.openChildObject<H5::Group>("g");
  // g/h does have an x, and openChildAttribute would find it under this path; here the whole
  // string is taken as one name.
  EXPECT_FALSE(g->hasChildAttribute("h/x")); // no path is resolved
}

TEST_F(ObjectAttributes, AnObjectWithoutAttributesListsNone) {
  H5::File file(dir.file("other.h5"), H5::File::write);
  auto *g = file.createChildObject<H5::Group>("g")();
  EXPECT_TRUE(g->getChildAttributeNames().empty());
  EXPECT_FALSE(g->hasChildAttribute("x"));
}

TEST_F(ObjectAttributes, PathsLeadToTheHolder) {
  H5::File file(fn, H5::File::read);
  auto *g = file.openChildObject<H5::Group>("g");
  auto *d = file.openChildObject<H5::SimpleDataset<double>>("g/h/d");
  // A leading slash starts at the root even when asked of a dataset: the result is the root's 1,
  // not d's own 4.
  EXPECT_EQ(d->openChildAttribute<H5::SimpleAttribute<int>>("/x")->read(), 1);
  EXPECT_EQ(d->openChildAttribute<H5::SimpleAttribute<int>>("//x")->read(), 1);
  // Without a leading slash the path starts at the object asked, so h/x from g is the string on
  // g/h.
  EXPECT_EQ(g->openChildAttribute<H5::SimpleAttribute<std::string>>("h/x")->read(), "h's x");
  EXPECT_EQ(g->openChildAttribute<H5::SimpleAttribute<int>>("h/d/x")->read(), 4);
  EXPECT_EQ(file.openChildAttribute<H5::SimpleAttribute<double>>("/g/x")->read(), 2.5);
  // The attribute lives in its holder's registry: reached directly it is the same object.
  EXPECT_EQ(g->openChildAttribute<H5::SimpleAttribute<int>>("h/d/x"), d->openChildAttribute<H5::SimpleAttribute<int>>("x"));
  // A relative path needs a group to start from. The error carries the path of d, the object
  // asked, not that of the attribute.
  expectH5Error([&] { d->openChildAttribute<H5::SimpleAttribute<int>>("g/x"); }, fn + "/g/h/d",
                "Got a path (including /) but this object is not a group");
  // The creator is not called here: a bad path is refused when it is asked for, while a name
  // already taken is refused only when it is called.
  expectH5Error([&] { d->createChildAttribute<H5::SimpleAttribute<int>>("g/x"); }, fn + "/g/h/d",
                "Got a path (including /) but this object is not a group");
  // "g/" names an attribute with an empty name on g: HDF5 refuses, nothing registered.
  expectH5Error([&] { file.openChildAttribute<H5::SimpleAttribute<int>>("g/"); }, fn + "/g/",
                "Calling the HDF5 function failed (during reset).");
}

TEST_F(ObjectAttributes, RegistryReusesAndRefusesOtherClasses) {
  H5::File file(fn, H5::File::read);
  auto *g = file.openChildObject<H5::Group>("g");
  auto *first = g->openChildAttribute<H5::SimpleAttribute<double>>("x");
  EXPECT_EQ(g->openChildAttribute<H5::SimpleAttribute<double>>("x"), first);
  // The registered object is a SimpleAttribute<double>, so asking for int is refused, although
  // HDF5 itself could convert the value. The text is compared whole and has to match the library's
  // message to the letter.
  expectRuntimeError([&] { g->openChildAttribute<H5::SimpleAttribute<int>>("x"); }, "The element x if of other type.");
  // The refused request leaves the registered object usable.
  EXPECT_EQ(first->read(), 2.5);
  // The untyped opening classifies x as double and finds it registered as such.
  H5::ElementType kind;
  EXPECT_EQ(g->openChildAttribute("x", &kind, nullptr), first);
  EXPECT_EQ(kind, H5::simpleAttributeScalar);
  // Creation after opening: already exists, with the holder's path.
  auto creator = g->createChildAttribute<H5::SimpleAttribute<double>>("x");
  // Getting the creator for a taken name succeeded above; the call is what throws. The path is
  // that of the holder, /g, whereas a failed opening reports the attribute's own path.
  expectH5Error([&] { creator(); }, fn + "/g", "A element of name x already exists.");
}

TEST_F(ObjectAttributes, UntypedOpeningAfterTypedOneOfAnotherClassFails) {
  H5::File file(fn, H5::File::read);
  auto *d = file.openChildObject<H5::SimpleDataset<double>>("g/h/d");
  // x is an int attribute; open it as long first (HDF5 converts), then untyped.
  d->openChildAttribute<H5::SimpleAttribute<long>>("x");
  // Preset to a value no attribute yields, so that the check below shows the out-parameter was
  // written even though the call threw.
  H5::ElementType kind = H5::vectorSerie;
  hid_t native = -1;
  expectRuntimeError([&] { d->openChildAttribute("x", &kind, &native); }, "The element x if of other type.");
  EXPECT_EQ(kind, H5::simpleAttributeScalar);
  EXPECT_NE(native, -1);
  // The untyped opening returns a base pointer. The cast gives null if another class was chosen,
  // hence the ASSERT before it is used.
  auto *a = dynamic_cast<H5::SimpleAttribute<std::vector<std::string>> *>(d->openChildAttribute("a", &kind, nullptr));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(kind, H5::simpleAttributeVector);
  EXPECT_EQ(a->read(), (std::vector<std::string>{"1", "", "333"}));
}

TEST_F(ObjectAttributes, MissingAttributeLeavesNoEntry) {
  H5::File file(dir.file("missing.h5"), H5::File::write);
  auto *g = file.createChildObject<H5::Group>("g")();
  // Typed and untyped opening fail with different messages, but both name the missing attribute in
  // the path and keep HDF5's own reason.
  expectH5Error([&] { g->openChildAttribute<H5::SimpleAttribute<int>>("y"); }, g->getPath() + "/y",
                "Calling the HDF5 function failed (during reset).", "can't locate attribute: 'y'");
  expectH5Error([&] { g->openChildAttribute("y", nullptr, nullptr); }, g->getPath() + "/y",
                "Calling the HDF5 function failed.", "can't locate attribute: 'y'");
  // Had either failed opening left an entry for y, this creation would throw that the element
  // already exists.
  g->createChildAttribute<H5::SimpleAttribute<int>>("y")()->write(5);
  EXPECT_EQ(g->openChildAttribute<H5::SimpleAttribute<int>>("y")->read(), 5);
}

TEST_F(ObjectAttributes, CreatorCreatesOnce) {
  H5::File file(dir.file("creator.h5"), H5::File::write);
  auto *g = file.createChildObject<H5::Group>("g")();
  auto creator = g->createChildAttribute<H5::SimpleAttribute<std::vector<std::vector<int>>>>("m");
  // The creator is never called, so the list of names checked below holds only m.
  auto never = g->createChildAttribute<H5::SimpleAttribute<int>>("never"); // leaves no trace
  (void)never;
  auto *m = creator(2, 2);
  m->write({{1, 2}, {3, 4}});
  expectH5Error([&] { creator(2, 2); }, fn.substr(0, 0) + dir.file("creator.h5") + "/g",
                "A element of name m already exists.");
  EXPECT_EQ(g->getChildAttributeNames(), (std::set<std::string>{"m"}));
  // Creation registers the new object, so opening it by name returns the same pointer.
  EXPECT_EQ(g->openChildAttribute<H5::SimpleAttribute<std::vector<std::vector<int>>>>("m"), m);
  // A vector and a matrix of int are different classes to the registry, just like int and double.
  expectRuntimeError([&] { g->openChildAttribute<H5::SimpleAttribute<std::vector<int>>>("m"); },
                     "The element m if of other type.");
}

// Attributes that cannot be classified: the holder's path and the fixed messages, after the
// out-parameters that were due were written.
TEST_F(ObjectAttributes, UntypedOpeningOfForeignAttributes) {
  const std::string foreign = dir.file("foreign.h5");
  {
    // The handles close in reverse order at the end of this block, the file last, so nothing holds
    // it open when the library opens it below.
    H5::ScopedHID f = h5test::createPlainFile(foreign);
    H5::ScopedHID scalar(H5Screate(H5S_SCALAR), &H5Sclose);
    H5::ScopedHID fixedString(H5Tcopy(H5T_C_S1), &H5Tclose);
    H5Tset_size(fixedString, 8);
    H5::ScopedHID a1(H5Acreate2(f, "fixedString", fixedString, scalar, H5P_DEFAULT, H5P_DEFAULT), &H5Aclose);
    // One element in three dimensions: only the rank goes beyond scalar, vector and matrix.
    const hsize_t dims3[3] = {1, 1, 1};
    H5::ScopedHID cube(H5Screate_simple(3, dims3, nullptr), &H5Sclose);
    H5::ScopedHID a2(H5Acreate2(f, "cube", H5T_NATIVE_INT, cube, H5P_DEFAULT, H5P_DEFAULT), &H5Aclose);
    // Two doubles at offsets 0 and 8 make 16 bytes, the memory layout of std::complex<double>; the
    // library must refuse the type all the same.
    H5::ScopedHID compound(H5Tcreate(H5T_COMPOUND, 16), &H5Tclose);
    H5Tinsert(compound, "re", 0, H5T_NATIVE_DOUBLE);
    H5Tinsert(compound, "im", 8, H5T_NATIVE_DOUBLE);
    H5::ScopedHID a3(H5Acreate2(f, "notComplex", compound, scalar, H5P_DEFAULT, H5P_DEFAULT), &H5Aclose);
  }
  H5::File file(foreign, H5::File::read);
  H5::ElementType kind = H5::vectorSerie;
  hid_t native = -1;
  expectH5Error([&] { file.openChildAttribute("fixedString", &kind, &native); }, foreign, "unknown type of attribute");
  // The shape is classified before the datatype: the scalar kind and the native type are already
  // handed out when the type is refused.
  EXPECT_EQ(kind, H5::simpleAttributeScalar);
  EXPECT_NE(native, -1);
  kind = H5::vectorSerie;
  expectH5Error([&] { file.openChildAttribute("cube", &kind, nullptr); }, foreign, "unknown dimension of attribute");
  // With three dimensions no kind can be given, so the preset value stays.
  EXPECT_EQ(kind, H5::vectorSerie);
  // Both out-parameters may be null; the error is the same.
  expectH5Error([&] { file.openChildAttribute("notComplex", nullptr, nullptr); }, foreign, "unknown type of attribute");
  // Typed, the same attributes are refused by the opening checks.
  expectH5Error([&] { file.openChildAttribute<H5::SimpleAttribute<std::complex<double>>>("notComplex"); },
                foreign + "/notComplex", "Type mismatch: the stored datatype can not be read as std::complex<double>.");
  expectH5Error([&] { file.openChildAttribute<H5::SimpleAttribute<std::string>>("fixedString"); },
                foreign + "/fixedString", "Type mismatch: the stored datatype can not be read as std::string.");
}

// enableSWMR drops the attribute objects; opened again they are new objects.
TEST_F(ObjectAttributes, EnableSwmrDropsAttributeObjects) {
  H5::File file(dir.file("swmr.h5"), H5::File::write);
  auto *g = file.createChildObject<H5::Group>("g")();
  g->createChildAttribute<H5::SimpleAttribute<int>>("x")()->write(3);
  auto *d = g->createChildObject<H5::SimpleDataset<double>>("d")();
  d->setDescription("described");
  file.enableSWMR();
  // g and d stay in use across enableSWMR, but the attribute is fetched by name again: a pointer
  // to it must not be kept over that call.
  EXPECT_EQ(g->openChildAttribute<H5::SimpleAttribute<int>>("x")->read(), 3);
  EXPECT_EQ(d->getDescription(), "described");
}

// A write closes the HDF5 attribute (an open one holds its value in HDF5's memory); the same
// object reads and writes it again, in each shape; an attribute closed by close() stays closed.
TEST_F(ObjectAttributes, WrittenAttributesOpenAgainWhenUsed) {
  {
    H5::File file(dir.file("again.h5"), H5::File::write);
    auto *g = file.createChildObject<H5::Group>("g")();
    auto *scalar = g->createChildAttribute<H5::SimpleAttribute<double>>("s")();
    auto *vector = g->createChildAttribute<H5::SimpleAttribute<std::vector<std::string>>>("v")(2);
    auto *matrix = g->createChildAttribute<H5::SimpleAttribute<std::vector<std::vector<int>>>>("m")(2, 1);
    scalar->write(1.5);
    vector->write({"a", "bc"});
    matrix->write({{1}, {2}});
    // An ID of -1 means that no HDF5 attribute is open. The loop goes through the base class, as
    // the three shapes are different types.
    for (H5::Attribute *a : std::vector<H5::Attribute *>{scalar, vector, matrix})
      EXPECT_EQ(a->getID(), -1) << a->getName();
    EXPECT_EQ(scalar->read(), 1.5);
    EXPECT_EQ(vector->read(), (std::vector<std::string>{"a", "bc"}));
    EXPECT_EQ(matrix->read(), (std::vector<std::vector<int>>{{1}, {2}}));
    // The reads above opened the attributes again; this second round shows that writing works from
    // that state too.
    scalar->write(2.5);
    vector->write({"d", ""});
    matrix->write({{3}, {4}});
    EXPECT_EQ(scalar->read(), 2.5);
    EXPECT_EQ(vector->read(), (std::vector<std::string>{"d", ""}));
    EXPECT_EQ(matrix->read(), (std::vector<std::vector<int>>{{3}, {4}}));
  }
  // The block above has closed the file, so these values come from the file and not from objects
  // still in memory.
  H5::File reader(dir.file("again.h5"), H5::File::read);
  EXPECT_EQ(reader.openChildAttribute<H5::SimpleAttribute<double>>("g/s")->read(), 2.5);
  EXPECT_EQ(reader.openChildAttribute<H5::SimpleAttribute<std::vector<std::string>>>("g/v")->read(),
            (std::vector<std::string>{"d", ""}));
}

TEST_F(ObjectAttributes, AClosedAttributeStaysClosed) {
  H5::File file(dir.file("closed.h5"), H5::File::write);
  auto *a = file.createChildAttribute<H5::SimpleAttribute<int>>("x")();
  a->write(1);
  a->close();
  // The ID is -1 after a write as well, yet a read then opens the attribute again. After close()
  // the read must throw and the ID stay -1, so the ID alone does not tell the two states apart.
  EXPECT_ANY_THROW(a->read());
  EXPECT_EQ(a->getID(), -1);
}

} // namespace
