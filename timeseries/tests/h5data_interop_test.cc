// Files written by the library, as other software reads them: h5py (through Debian's
// python3) and h5dump see the names, datatypes, shapes, values, descriptions, column labels,
// chunking and compression that the library gives them.
#include <gtest/gtest.h>

#include <complex>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>
#include <sys/wait.h>
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/simple_attribute.h"
#include "timeseries/simple_dataset.h"
#include "testsupport/child_process.h"
#include "timeseries/tests/h5data_test_util.h"
#include "timeseries/vector_serie.h"

using h5test::sample;
using h5test::sampleMatrix;
using h5test::sampleVector;
using h5test::ScratchDir;

namespace {

std::string jsonString(const std::string &s) {
  std::ostringstream o;
  o << '"';
  // The byte has to be unsigned. As a negative char, a UTF-8 byte such as 0xC3 would compare below
  // 0x20 and be written as an escape.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\')
      o << '\\' << c;
    else if (c < 0x20)
      o << "\\u" << std::hex << std::setw(4) << std::setfill('0') << int(c) << std::dec;
    else
      o << c;
  }
  o << '"';
  return o.str();
}

// max_digits10 gives enough digits to read the same value back, 17 for a double. Integers are
// widened first because a stream prints the char types as characters: 'A' has to come out as 65.
template <class R> std::string number(R v) {
  std::ostringstream o;
  if constexpr (std::is_floating_point_v<R>)
    o << std::setprecision(std::numeric_limits<R>::max_digits10) << v;
  else if constexpr (std::is_signed_v<R>)
    o << static_cast<long long>(v);
  else
    o << static_cast<unsigned long long>(v);
  return o.str();
}

// Numbers are written as JSON strings, since a reader that turns JSON numbers into doubles would
// lose digits of a long double or a large 64-bit integer. A complex value becomes a pair of such
// strings.
template <class E> std::string jsonValue(const E &v) {
  if constexpr (std::is_same_v<E, std::string>)
    return jsonString(v);
  else if constexpr (std::is_same_v<E, std::complex<float>> || std::is_same_v<E, std::complex<double>>)
    return "[" + jsonString(number(v.real())) + ", " + jsonString(number(v.imag())) + "]";
  else
    return jsonString(number(v));
}

// For complex types the size is that of one component, so std::complex<float> gives 4 and not 8.
// Strings get 0 because their length varies.
template <class E> std::string kindAndSize() {
  if constexpr (std::is_same_v<E, std::string>)
    return "\"kind\": \"string\", \"size\": 0";
  else if constexpr (std::is_same_v<E, std::complex<float>> || std::is_same_v<E, std::complex<double>>)
    return "\"kind\": \"complex\", \"size\": " + std::to_string(sizeof(typename E::value_type));
  else if constexpr (std::is_floating_point_v<E>)
    return "\"kind\": \"f\", \"size\": " + std::to_string(sizeof(E));
  else
    return std::string("\"kind\": \"") + (std::is_signed_v<E> ? "i" : "u") + "\", \"size\": " + std::to_string(sizeof(E));
}

// Dimensions come as text so that an unlimited one can be given as null: {"null", "2"} becomes
// [null, 2].
std::string jsonShape(const std::vector<std::string> &dims) {
  std::string s = "[";
  for (std::size_t i = 0; i < dims.size(); ++i)
    s += (i ? ", " : "") + dims[i];
  return s + "]";
}

// A name usable as an HDF5 link name: "long double" -> "long_double", "std::complex<float>" ->
// "complex_float".
template <class E> std::string tag() {
  std::string t = H5::Internal::elementTypeName<E>();
  t = std::regex_replace(t, std::regex("std::"), "");
  t = std::regex_replace(t, std::regex("[ <]"), "_");
  return std::regex_replace(t, std::regex(">"), "");
}

// Collects the expectations of h5data_check.py.
class Expectations {
public:
  // values holds the elements row by row, whatever the shape. datasetExtras is pasted in behind
  // them as it stands, so it must be empty, as for attributes, or begin with a comma.
  template <class E>
  void add(const std::string &name, const std::vector<std::string> &shape, const std::vector<std::string> &maxShape,
           const std::vector<E> &values, const std::string &datasetExtras) {
    std::string v;
    for (std::size_t i = 0; i < values.size(); ++i)
      v += (i ? ", " : "") + jsonValue(values[i]);
    entries.push_back(jsonString(name) + ": {" + kindAndSize<E>() + ", \"shape\": " + jsonShape(shape) +
                      ", \"maxshape\": " + jsonShape(maxShape) + ", \"values\": [" + v + "]" + datasetExtras + "}");
  }
  // The separator goes before every entry but the first, since JSON allows no trailing comma. The
  // stream closes on return, so the file is complete before a checker is started.
  void write(const std::string &file) const {
    std::ofstream o(file);
    o << "{\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
      o << (i ? ",\n" : "") << entries[i];
    o << "\n}\n";
  }

private:
  std::vector<std::string> entries;
};

// The extras of a dataset of fixed size: neither chunked nor compressed, with the description as
// its attribute.
std::string contiguous(const std::string &description) {
  return ", \"chunks\": null, \"deflate\": null, \"attrs\": {\"Description\": " + jsonString(description) + "}";
}

// Row after row is the order in which HDF5 stores a matrix, so the result can be compared with the
// dataset element by element.
template <class E> std::vector<E> flatten(const std::vector<std::vector<E>> &m) {
  std::vector<E> f;
  for (const auto &row : m)
    f.insert(f.end(), row.begin(), row.end());
  return f;
}

// Writes every shape of E as dataset (with description) and as attribute, and a series of E.
template <class E> void writeAndExpect(H5::File &file, Expectations &ex) {
  // The groups shapes and series must exist already. The tag keeps the names of the element types
  // apart, so this can run once per type in the same file.
  const std::string t = tag<E>();
  auto *shapes = file.openChildObject<H5::Group>("shapes");
  auto *series = file.openChildObject<H5::Group>("series");
  const E s = sample<E>(3);
  const auto v = sampleVector<E>(3, 5);
  const auto m = sampleMatrix<E>(2, 3);

  auto *ds = shapes->createChildObject<H5::SimpleDataset<E>>(t + "_scalar")();
  ds->write(s);
  ds->setDescription("scalar " + t);
  ex.add<E>("/shapes/" + t + "_scalar", {}, {}, {s}, contiguous("scalar " + t));
  auto *dv = shapes->createChildObject<H5::SimpleDataset<std::vector<E>>>(t + "_vector")(3);
  dv->write(v);
  dv->setDescription("vector " + t);
  ex.add<E>("/shapes/" + t + "_vector", {"3"}, {"3"}, v, contiguous("vector " + t));
  auto *dm = shapes->createChildObject<H5::SimpleDataset<std::vector<std::vector<E>>>>(t + "_matrix")(2, 3);
  dm->write(m);
  dm->setDescription("matrix " + t);
  ex.add<E>("/shapes/" + t + "_matrix", {"2", "3"}, {"2", "3"}, flatten(m), contiguous("matrix " + t));

  // Attributes are named apart from child objects in HDF5, so they can reuse the names of the
  // datasets. In the expectations an @ separates the object's path from the attribute.
  shapes->createChildAttribute<H5::SimpleAttribute<E>>(t + "_scalar")()->write(s);
  ex.add<E>("/shapes@" + t + "_scalar", {}, {}, {s}, "");
  shapes->createChildAttribute<H5::SimpleAttribute<std::vector<E>>>(t + "_vector")(3)->write(v);
  ex.add<E>("/shapes@" + t + "_vector", {"3"}, {"3"}, v, "");
  shapes->createChildAttribute<H5::SimpleAttribute<std::vector<std::vector<E>>>>(t + "_matrix")(2, 3)->write(m);
  ex.add<E>("/shapes@" + t + "_matrix", {"2", "3"}, {"2", "3"}, flatten(m), "");

  // A series with the default settings (deflate 1, chunks of 100 rows, cache of 100 rows).
  auto *serie = series->createChildObject<H5::VectorSerie<E>>(t)(2);
  std::vector<E> rows;
  for (int r = 0; r < 5; ++r) {
    const auto row = sampleVector<E>(2, 2 * r);
    serie->append(row);
    rows.insert(rows.end(), row.begin(), row.end());
  }
  serie->setDescription("series of " + t);
  serie->setColumnLabel({"first", "second"});
  // The series may grow without limit in rows, hence null in the maximum shape, and the shape
  // counts the 5 rows appended although a chunk has room for 100.
  ex.add<E>("/series/" + t, {"5", "2"}, {"null", "2"}, rows,
            ", \"chunks\": [100, 2], \"deflate\": 1, \"attrs\": {\"Description\": " + jsonString("series of " + t) +
                ", \"Column Label\": [\"first\", \"second\"]}");
}

// The fold over the comma operator handles the types one after another, from left to right.
template <class... E> void writeAll(H5::File &file, Expectations &ex) { (writeAndExpect<E>(file, ex), ...); }

// Runs a program; returns its exit status, its output (and errors) in `output`.
int run(const std::string &program, const std::vector<std::string> &args, std::string &output) {
  const auto r = jorvak_test::run(program, args);
  output = r.output;
  return r.status;
}

// h5dump spreads its output over indented lines; with each run of white space reduced to one
// space, an expected text can span several of them.
std::string squeezeSpaces(const std::string &s) { return std::regex_replace(s, std::regex("\\s+"), " "); }

// The file and its expectations are written anew for each test. dir must stay the first member,
// because the initialisers of fn and expectations call it.
class H5DataInterop : public ::testing::Test {
protected:
  void SetUp() override {
    // A local object, so the file is closed when SetUp returns. The other programs need that: the
    // short series may still have rows in the cache until then.
    H5::File file(fn, H5::File::write);
    file.createChildObject<H5::Group>("shapes")();
    file.createChildObject<H5::Group>("series")();
    writeAll<char, signed char, unsigned char, short, unsigned short, int, unsigned int, long, unsigned long, float,
             double, long double, std::string, std::complex<float>, std::complex<double>>(file, ex);
    // A longer series over three chunks, as the kernel writes them.
    auto *plot = file.openChildObject<H5::Group>("series")->createChildObject<H5::VectorSerie<double>>("plot")(3);
    plot->setColumnLabel({"time", "x", "y"});
    std::vector<double> rows;
    // 250 rows in chunks of 100 fill two chunks and half of a third, so the last one is stored
    // only partly used.
    for (int r = 0; r < 250; ++r) {
      const std::vector<double> row = {r * 1e-3, double(r), -double(r)};
      plot->append(row);
      rows.insert(rows.end(), row.begin(), row.end());
    }
    // plot was given no description, so its column label is the one attribute listed.
    ex.add<double>("/series/plot", {"250", "3"}, {"null", "3"}, rows,
                   ", \"chunks\": [100, 3], \"deflate\": 1, \"attrs\": {\"Column Label\": [\"time\", \"x\", \"y\"]}");
    ex.write(expectations);
  }

  ScratchDir dir;
  std::string fn = dir.file("interop.h5");
  std::string expectations = dir.file("expectations.json");
  Expectations ex;
};

TEST_F(H5DataInterop, H5pyReadsNamesTypesValuesAttributesChunksAndCompression) {
  std::string output;
  const int status =
      run(CHRONAK_PYTHON, {CHRONAK_TEST_SOURCE_DIR "/h5data_check.py", fn, expectations}, output);
  EXPECT_EQ(status, 0) << output;
  // Each of the 15 element types adds three datasets, three attributes and one series, which makes
  // 105, and plot is the last. A type added to SetUp raises the count by 7. The count also catches
  // a checker that passes because it looked at too little.
  EXPECT_NE(output.find("checked 106 objects, 0 failures"), std::string::npos) << output;
}

TEST_F(H5DataInterop, H5dumpShowsLayoutFiltersAndAttributes) {
  std::string output;
  // -H leaves out the data, -p adds the storage layout and filters, and -d picks the one dataset.
  ASSERT_EQ(run(CHRONAK_H5DUMP, {"-H", "-p", "-d", "/series/plot", fn}, output), 0) << output;
  const std::string plot = squeezeSpaces(output);
  // The last dataspace is that of the column label, an array of three strings of variable length.
  for (const char *expected : {"DATATYPE H5T_IEEE_F64LE", "DATASPACE SIMPLE { ( 250, 3 ) / ( H5S_UNLIMITED, 3 ) }",
                               "CHUNKED ( 100, 3 )", "COMPRESSION DEFLATE { LEVEL 1 }", "ATTRIBUTE \"Column Label\"",
                               "STRSIZE H5T_VARIABLE", "DATASPACE SIMPLE { ( 3 ) / ( 3 ) }"})
    EXPECT_NE(plot.find(expected), std::string::npos) << expected << "\n" << output;

  // -A shows headers and attribute values without the data, so the text of the description can be
  // checked too.
  ASSERT_EQ(run(CHRONAK_H5DUMP, {"-A", "-d", "/shapes/complex_double_matrix", fn}, output), 0) << output;
  const std::string complex = squeezeSpaces(output);
  for (const char *expected : {"H5T_COMPOUND { H5T_IEEE_F64LE \"real\"; H5T_IEEE_F64LE \"imag\"; }",
                               "DATASPACE SIMPLE { ( 2, 3 ) / ( 2, 3 ) }", "ATTRIBUTE \"Description\"",
                               "DATASPACE SCALAR", "\"matrix complex_double\""})
    EXPECT_NE(complex.find(expected), std::string::npos) << expected << "\n" << output;

  // The whole file, data included, dumps without error.
  EXPECT_EQ(run(CHRONAK_H5DUMP, {fn}, output), 0) << output.substr(0, 2000);
  // The text is searched as well as the status, so an error message fails the test even if the
  // exit status is 0.
  EXPECT_EQ(output.find("h5dump error"), std::string::npos) << output.substr(0, 2000);
}

} // namespace
