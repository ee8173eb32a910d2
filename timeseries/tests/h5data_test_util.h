#ifndef CHRONAK_TESTS_H5DATA_TEST_UTIL_H
#define CHRONAK_TESTS_H5DATA_TEST_UTIL_H

// Helpers of the tests of the simple datasets, attributes and time series: a scratch
// directory per test, sample values of the fifteen element types, and error matchers.

#include <gtest/gtest.h>

#include <complex>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>
#include "timeseries/exception.h"
#include "testsupport/temp_directory.h"

namespace h5test {

using ElementTypes = ::testing::Types<char, signed char, unsigned char, short, unsigned short, int, unsigned int, long,
                                      unsigned long, float, double, long double, std::string, std::complex<float>,
                                      std::complex<double>>;
// The element types that are numbers: ElementTypes without std::string.
using NumberTypes = ::testing::Types<char, signed char, unsigned char, short, unsigned short, int, unsigned int, long,
                                     unsigned long, float, double, long double, std::complex<float>,
                                     std::complex<double>>;

// A fresh directory below /tmp, also HOME while it lives (the library's settings file lands
// there), removed at the end.
class ScratchDir {
public:
  std::string file(const std::string &name) const { return dir / name; }
  const std::string &path() const { return dir.path(); }

private:
  jorvak_test::TestDirectory dir;
};

// Distinct sample values of each element type, near the ends of the integer ranges and not
// exactly representable in a shorter float type, so that a narrowed or mixed-up transfer
// shows.
template <class E> E sample(int i) {
  if constexpr (std::is_same_v<E, std::string>) {
    if (i % 3 == 1)
      return std::string();
    return "text " + std::to_string(i) + " \xc3\xa4";
  } else if constexpr (std::is_same_v<E, std::complex<float>> || std::is_same_v<E, std::complex<double>>) {
    using R = typename E::value_type;
    return E(static_cast<R>(i) + R(1) / R(3), -static_cast<R>(i) - R(0.5));
  } else if constexpr (std::is_floating_point_v<E>) {
    return (static_cast<E>(i) + E(1)) / E(3);
  } else if constexpr (std::is_signed_v<E>) {
    return static_cast<E>(std::numeric_limits<E>::min() + i);
  } else {
    return static_cast<E>(std::numeric_limits<E>::max() - i);
  }
}

template <class E> std::vector<E> sampleVector(int n, int offset = 0) {
  std::vector<E> v;
  for (int i = 0; i < n; ++i)
    v.push_back(sample<E>(offset + i));
  return v;
}

template <class E> std::vector<std::vector<E>> sampleMatrix(int rows, int cols) {
  std::vector<std::vector<E>> m;
  for (int r = 0; r < rows; ++r)
    m.push_back(sampleVector<E>(cols, r * cols));
  return m;
}

// A plain HDF5 file made without the library (as other software would), in the file format
// that readers in single-writer/multiple-reader mode need.
inline H5::ScopedHID createPlainFile(const std::string &name) {
  H5::ScopedHID fapl(H5Pcreate(H5P_FILE_ACCESS), &H5Pclose);
  H5Pset_libver_bounds(fapl, H5F_LIBVER_LATEST, H5F_LIBVER_LATEST);
  return H5::ScopedHID(H5Fcreate(name.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, fapl), &H5Fclose);
}

// Runs f and expects an H5::Exception with exactly this path and message. A failed HDF5 call
// ("Calling the HDF5 function failed...") brings HDF5's own account too (its error stack),
// which what() appends and which names `hdf5Reason` when one is given.
inline void expectH5Error(const std::function<void()> &f, const std::string &path, const std::string &message,
                          const std::string &hdf5Reason = "") {
  try {
    f();
    ADD_FAILURE() << "no exception; expected \"" << message << "\" at " << path;
  } catch (const H5::Exception &e) {
    EXPECT_EQ(e.getPath(), path);
    EXPECT_EQ(e.getMessage(), message);
    std::string what = "In element " + path + ": " + message;
    if (!e.getHDF5Errors().empty())
      what += " HDF5 error stack: " + e.getHDF5Errors();
    EXPECT_EQ(std::string(e.what()), what);
    if (message.rfind("Calling the HDF5 function failed", 0) == 0) {
      EXPECT_NE(e.getHDF5Errors(), "") << "HDF5's account of the failure is kept";
    }
    if (!hdf5Reason.empty()) {
      EXPECT_NE(e.getHDF5Errors().find(hdf5Reason), std::string::npos) << e.what();
    }
  }
}

// Runs f and expects an H5::Exception with this path whose message begins with `prefix`.
inline void expectH5ErrorPrefix(const std::function<void()> &f, const std::string &path, const std::string &prefix) {
  try {
    f();
    ADD_FAILURE() << "no exception; expected \"" << prefix << "...\" at " << path;
  } catch (const H5::Exception &e) {
    EXPECT_EQ(e.getPath(), path);
    EXPECT_EQ(e.getMessage().substr(0, prefix.size()), prefix) << e.what();
  }
}

// Runs f and expects std::runtime_error (not H5::Exception) with exactly this text.
inline void expectRuntimeError(const std::function<void()> &f, const std::string &text) {
  try {
    f();
    ADD_FAILURE() << "no exception; expected \"" << text << "\"";
  } catch (const H5::Exception &e) {
    ADD_FAILURE() << "H5::Exception instead of std::runtime_error: " << e.what();
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string(e.what()), text);
  }
}

} // namespace h5test

#endif
