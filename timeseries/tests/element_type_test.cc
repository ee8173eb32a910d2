/*
 * Tests how HDF5 datatypes and C++ element types map onto each other, in both directions. One
 * group checks the datatypes built for strings and complex numbers: their layout, and that
 * repeated or simultaneous requests return the same identifier. The other group turns stored
 * datatypes into native ones and passes them through classify, which reports the element type that
 * the dispatch selects. The test of simultaneous first use needs a process where nothing is built
 * yet, so it runs in a child process.
 */
#include "timeseries/element_type.h"

#include <array>
#include <atomic>
#include <complex>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include <typeinfo>
#include <gtest/gtest.h>
#include <hdf5.h>

namespace {

// The generic lambda runs with a tag for the selected type. When the dispatch selects none it is
// not called, and "none" remains.
std::string classify(hid_t type) {
  std::string found = "none";
  H5::Internal::dispatchElementType(type, [&](auto tag) {
    using E = typename decltype(tag)::type;
    found = typeid(E).name();
  });
  return found;
}

// The first member sits at offset 0 and the second at the given offset. The caller closes the
// returned type.
hid_t complexCompound(size_t size, const char *first, const char *second, hid_t member, size_t offset) {
  hid_t t = H5Tcreate(H5T_COMPOUND, size);
  H5Tinsert(t, first, 0, member);
  H5Tinsert(t, second, offset, member);
  return t;
}

// The numbers are spelled out because code across the interface sees only them: reordering the
// enumerators must fail here.
TEST(ElementType, EnumValuesCrossTheInterface) {
  EXPECT_EQ(H5::simpleDatasetScalar, 0);
  EXPECT_EQ(H5::simpleDatasetVector, 1);
  EXPECT_EQ(H5::simpleDatasetMatrix, 2);
  EXPECT_EQ(H5::vectorSerie, 3);
  EXPECT_EQ(H5::simpleAttributeScalar, 4);
  EXPECT_EQ(H5::simpleAttributeVector, 5);
  EXPECT_EQ(H5::simpleAttributeMatrix, 6);
}

TEST(ElementType, BuiltTypesAreMadeOnceAndNeverChange) {
  // Comparing the identifiers, and not the types with H5Tequal, is what shows that no second copy
  // was built.
  EXPECT_EQ(H5::toH5Type<std::string>(), H5::toH5Type<std::string>());
  EXPECT_EQ(H5::toH5Type<std::string>(), H5::returnVarLenStrDatatypeID());
  EXPECT_EQ(H5::toH5Type<std::complex<double>>(), H5::toH5Type<std::complex<double>>());
  EXPECT_EQ(H5::toH5Type<std::complex<float>>(), H5::returnComplexDoubleDatatypeID<float>());
  EXPECT_GT(H5Tequal(H5::toH5Type<char>(), H5::toH5Type<signed char>()), 0);

  hid_t str = H5::toH5Type<std::string>();
  EXPECT_EQ(H5Tget_class(str), H5T_STRING);
  EXPECT_GT(H5Tis_variable_str(str), 0);
  EXPECT_EQ(H5Tget_cset(str), H5T_CSET_ASCII);
  EXPECT_EQ(H5Tget_strpad(str), H5T_STR_NULLTERM);
}

// Exit status 0 when threads that ask for the built types at the same time, before any was
// built, all get the one type of each.
int concurrentFirstUseAgrees() {
  // Opens the library before any thread starts, so that the threads compete only for building the
  // types.
  H5open();
  constexpr int n = 8;
  std::atomic<int> ready{0};
  std::vector<std::array<hid_t, 3>> got(n);
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i)
    threads.emplace_back([&ready, &got, i] {
      // Each thread reports in and spins until all eight have, so the requests below start as
      // close together as possible.
      ++ready;
      while (ready.load() < n) {
      }
      // Each thread writes only its own element of a vector that was sized beforehand, so no lock
      // is needed.
      got[i] = {H5::returnVarLenStrDatatypeID(), H5::returnComplexDoubleDatatypeID<float>(),
                H5::returnComplexDoubleDatatypeID<double>()};
    });
  for (auto &t : threads)
    t.join();
  // The sign is tested as well, since eight equal failures would otherwise count as agreement.
  for (auto &g : got)
    if (g != got[0] || g[0] < 0 || g[1] < 0 || g[2] < 0)
      return 1;
  return 0;
}

// Run in a fresh process (the death-test child), where no type is built yet.
TEST(ElementType, FirstUseFromManyThreadsBuildsEachTypeOnce) {
  // The threadsafe style starts the test program anew for the child. A plain fork would inherit
  // the types that earlier tests had already built.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(concurrentFirstUseAgrees()), ::testing::ExitedWithCode(0), "");
}

TEST(ElementType, ComplexCompoundHasTheLayoutOfStdComplex) {
  struct Case {
    hid_t type;
    size_t size, imagOffset;
    hid_t member;
  } cases[] = {{H5::toH5Type<std::complex<float>>(), 8, 4, H5T_NATIVE_FLOAT},
               {H5::toH5Type<std::complex<double>>(), 16, 8, H5T_NATIVE_DOUBLE}};
  for (const auto &c : cases) {
    // An assertion and not an expectation: the member queries below make sense only for a
    // compound.
    ASSERT_EQ(H5Tget_class(c.type), H5T_COMPOUND);
    EXPECT_EQ(H5Tget_size(c.type), c.size);
    ASSERT_EQ(H5Tget_nmembers(c.type), 2);
    char *n0 = H5Tget_member_name(c.type, 0), *n1 = H5Tget_member_name(c.type, 1);
    EXPECT_STREQ(n0, "real");
    EXPECT_STREQ(n1, "imag");
    // HDF5 allocated the names, so they go back through its own release function.
    H5free_memory(n0);
    H5free_memory(n1);
    EXPECT_EQ(H5Tget_member_offset(c.type, 0), 0u);
    EXPECT_EQ(H5Tget_member_offset(c.type, 1), c.imagOffset);
    hid_t m = H5Tget_member_type(c.type, 1);
    EXPECT_GT(H5Tequal(m, c.member), 0);
    H5Tclose(m);
  }
}

// The classification of stored datatypes: what H5Tget_native_type makes of them selects the
// element type, in the binding row order.
TEST(ElementType, NativeTypesSelectTheElementType) {
  // The byte order of the stored type must not matter: a big-endian 16-bit integer becomes the
  // native short. The signed 8-bit case expects char, whose typeid differs from that of signed
  // char.
  struct Case {
    const char *what;
    hid_t stored;
    std::string expected;
  } cases[] = {
      {"signed 8 bit", H5T_STD_I8LE, typeid(char).name()},
      {"unsigned 8 bit", H5T_STD_U8LE, typeid(unsigned char).name()},
      {"16 bit big endian", H5T_STD_I16BE, typeid(short).name()},
      {"unsigned 16 bit", H5T_STD_U16LE, typeid(unsigned short).name()},
      {"32 bit big endian", H5T_STD_I32BE, typeid(int).name()},
      {"unsigned 32 bit", H5T_STD_U32LE, typeid(unsigned int).name()},
      {"signed 64 bit", H5T_STD_I64LE, typeid(long).name()},
      {"unsigned 64 bit big endian", H5T_STD_U64BE, typeid(unsigned long).name()},
      {"ieee float", H5T_IEEE_F32BE, typeid(float).name()},
      {"ieee double", H5T_IEEE_F64LE, typeid(double).name()},
      {"long double", H5T_NATIVE_LDOUBLE, typeid(long double).name()},
      {"variable string", H5::toH5Type<std::string>(), typeid(std::string).name()},
  };
  for (const auto &c : cases) {
    hid_t native = H5Tget_native_type(c.stored, H5T_DIR_ASCEND);
    EXPECT_EQ(classify(native), c.expected) << c.what;
    H5Tclose(native);
  }
}

// Size and offsets alone do not make a complex number: "re"/"im" has the same layout as the
// accepted float compound, yet must give "none". So must a string of fixed length.
TEST(ElementType, CompoundsAndFixedStrings) {
  hid_t goodDouble = complexCompound(16, "real", "imag", H5T_IEEE_F64LE, 8);
  hid_t goodFloat = complexCompound(8, "real", "imag", H5T_IEEE_F32LE, 4);
  hid_t otherNames = complexCompound(8, "re", "im", H5T_IEEE_F32LE, 4);
  // The predefined string type can not be modified, so the fixed size of 10 is set on a copy.
  hid_t fixedString = H5Tcopy(H5T_C_S1);
  H5Tset_size(fixedString, 10);
  struct Case {
    const char *what;
    hid_t stored;
    std::string expected;
  } cases[] = {{"real/imag doubles", goodDouble, typeid(std::complex<double>).name()},
               {"real/imag floats", goodFloat, typeid(std::complex<float>).name()},
               {"other member names", otherNames, "none"},
               {"fixed-length string", fixedString, "none"}};
  for (const auto &c : cases) {
    hid_t native = H5Tget_native_type(c.stored, H5T_DIR_ASCEND);
    EXPECT_EQ(classify(native), c.expected) << c.what;
    H5Tclose(native);
  }
  // The cases hold the same identifiers, so these are closed only after the loop.
  for (hid_t t : {goodDouble, goodFloat, otherNames, fixedString})
    H5Tclose(t);
}

} // namespace
