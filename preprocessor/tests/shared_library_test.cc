#include "preprocessor/shared_library.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <atomic>
#include <thread>
#include <vector>

#include "testsupport/temp_directory.h"

using namespace std;
using Plexary::SharedLibrary;

namespace {

string runtimeError(const function<void()> &f) {
  try {
    f();
  } catch (const runtime_error &e) {
    return e.what();
  }
  return "(no error)";
}

TEST(SharedLibrary, LoadsOnceAndCallsInitOnce) {
  auto h1 = SharedLibrary::load(INIT_OK_LIBRARY);
  ASSERT_NE(h1, nullptr);
  EXPECT_EQ(SharedLibrary::load(INIT_OK_LIBRARY, true), h1);
  auto *calls = SharedLibrary::getSymbol<int *>(INIT_OK_LIBRARY, "initCalls");
  EXPECT_EQ(*calls, 1);
  EXPECT_EQ(SharedLibrary::getSymbol<int (*)()>(INIT_OK_LIBRARY, "answer")(), 42);
}

TEST(SharedLibrary, MissingSymbol) {
  EXPECT_EQ(SharedLibrary::getSymbol<void (*)()>(INIT_OK_LIBRARY, "noSuchSymbol", false), nullptr);
  string msg = runtimeError([] { SharedLibrary::getSymbol<void (*)()>(INIT_OK_LIBRARY, "noSuchSymbol"); });
  EXPECT_EQ(msg.rfind(string("Unable to load the symbol 'noSuchSymbol' from library '") + INIT_OK_LIBRARY + "': ", 0), 0u)
    << msg;
}

TEST(SharedLibrary, FailingInitIsReportedAndNotRepeated) {
  string expected = string("Unable to initialize the library '") + INIT_FAIL_LIBRARY +
                    "'.\nThe function 'Plexary_SharedLibrary_init' returned with error code 3.";
  EXPECT_EQ(runtimeError([] { SharedLibrary::load(INIT_FAIL_LIBRARY); }), expected);
  // It stays loaded: the second load returns the handle without a second init.
  EXPECT_EQ(runtimeError([] { SharedLibrary::load(INIT_FAIL_LIBRARY); }), "(no error)");
  EXPECT_EQ(*SharedLibrary::getSymbol<int *>(INIT_FAIL_LIBRARY, "initCalls"), 1);
}

// A library that could not be opened is not cached: the second load tries again (and
// reports again), and once the file is there it loads; getSymbol never searches the global
// scope for it.
TEST(SharedLibrary, FailedOpenIsNotCached) {
  jorvak_test::TestDirectory dir;
  string file = dir / "libnotyet.so";
  string prefix = "Unable to load the library '" + file + "': ";
  for (int attempt = 0; attempt < 2; ++attempt) {
    string msg = runtimeError([&] { SharedLibrary::load(file); });
    EXPECT_EQ(msg.rfind(prefix, 0), 0u) << attempt << ": " << msg;
  }
  // A symbol of the global scope that the test library does not have: the loader's own.
  const string loaderSymbol = "_ZN7Plexary13SharedLibrary4loadERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEb";
  ASSERT_NE(dlsym(RTLD_DEFAULT, loaderSymbol.c_str()), nullptr);
  string msg = runtimeError([&] { SharedLibrary::getSymbol<void (*)()>(file, loaderSymbol, false); });
  EXPECT_EQ(msg.rfind(prefix, 0), 0u) << msg;
  boost::filesystem::copy_file(INIT_OK_LIBRARY, file);
  ASSERT_NE(SharedLibrary::load(file), nullptr);
  EXPECT_EQ(SharedLibrary::getSymbol<void (*)()>(file, loaderSymbol, false), nullptr);
  EXPECT_EQ(SharedLibrary::getSymbol<int (*)()>(file, "answer")(), 42);
}

// Threads that load the same libraries at once (FMU instances made on some threads while
// others build their models): each library is opened and initialised once, and every thread
// gets its handle.
TEST(SharedLibrary, ThreadsLoadingAtOnceInitialiseEachLibraryOnce) {
  jorvak_test::TestDirectory dir;
  vector<string> files;
  for (int k = 0; k < 24; ++k) {
    files.push_back(dir / ("libcopy" + to_string(k) + ".so"));
    boost::filesystem::copy_file(INIT_OK_LIBRARY, files.back());
  }
  const size_t threads = 8;
  vector<vector<SharedLibrary::Handle>> handles(threads, vector<SharedLibrary::Handle>(files.size()));
  atomic<size_t> waiting{threads};
  vector<thread> loaders;
  for (size_t t = 0; t < threads; ++t)
    loaders.emplace_back([&, t] {
      --waiting;
      while (waiting > 0) this_thread::yield();
      for (size_t i = 0; i < files.size(); ++i) {
        const size_t k = (i + t * 3) % files.size();
        handles[t][k] = SharedLibrary::load(files[k]);
      }
    });
  for (auto &loader : loaders) loader.join();
  for (size_t k = 0; k < files.size(); ++k) {
    SCOPED_TRACE(files[k]);
    EXPECT_EQ(*SharedLibrary::getSymbol<int *>(files[k], "initCalls"), 1);
    for (size_t t = 0; t < threads; ++t) EXPECT_EQ(handles[t][k], handles[0][k]);
  }
}

}
