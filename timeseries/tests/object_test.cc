#include "timeseries/object.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "testsupport/temp_directory.h"

namespace {

using jorvak_test::TestDirectory;

// A scalar int attribute, enough of an attribute class to exercise the tree.
class IntAttribute : public H5::Attribute {
public:
  IntAttribute(H5::Object *parent_, const std::string &name_) : H5::Attribute(parent_, name_) {
    H5::ScopedHID space(H5Screate(H5S_SCALAR), &H5Sclose);
    id.reset(H5Acreate2(parent_->getID(), name_.c_str(), H5T_NATIVE_INT, space, H5P_DEFAULT, H5P_DEFAULT), &H5Aclose);
  }
  IntAttribute(int, H5::Object *parent_, const std::string &name_) : H5::Attribute(parent_, name_) {
    id.reset(H5Aopen(parent_->getID(), name_.c_str(), H5P_DEFAULT), &H5Aclose);
  }
  void close() override {
    H5::Attribute::close();
    id.reset();
    ++closes;
  }
  int closes = 0;
};

// A dataset of `rows` x 3 doubles with an unlimited first dimension.
class TableDataset : public H5::Dataset {
public:
  TableDataset(H5::GroupBase *parent_, const std::string &name_, int rows) : H5::Dataset(parent_, name_) {
    hsize_t dims[2] = {hsize_t(rows), 3}, maxDims[2] = {H5S_UNLIMITED, 3}, chunk[2] = {4, 3};
    H5::ScopedHID space(H5Screate_simple(2, dims, maxDims), &H5Sclose);
    H5::ScopedHID dcpl(H5Pcreate(H5P_DATASET_CREATE), &H5Pclose);
    H5Pset_chunk(dcpl, 2, chunk);
    id.reset(H5Dcreate2(parent_->getID(), name_.c_str(), H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, dcpl, H5P_DEFAULT),
             &H5Dclose);
  }
  TableDataset(int, H5::GroupBase *parent_, const std::string &name_) : H5::Dataset(parent_, name_) {
    id.reset(H5Dopen2(parent_->getID(), name_.c_str(), H5P_DEFAULT), &H5Dclose);
  }
  void close() override {
    H5::Dataset::close();
    id.reset();
  }
};

TEST(Exception, WhatJoinsPathAndMessage) {
  H5::Exception ex("f/g/d", "unknown type of dataset");
  EXPECT_STREQ(ex.what(), "In element f/g/d: unknown type of dataset");
  const std::exception &base = ex;
  H5::Exception copy = ex;
  EXPECT_STREQ(base.what(), copy.what());
  EXPECT_EQ(copy.getPath(), "f/g/d");
  EXPECT_EQ(copy.getMessage(), "unknown type of dataset");
}

TEST(ScopedHID, ChecksAndClosing) {
  try {
    H5::ScopedHID bad(-1, &H5Sclose);
    FAIL();
  } catch (const H5::Exception &ex) {
    EXPECT_STREQ(ex.what(), "In element <unknown>: Calling the HDF5 function failed.");
  }
  hid_t space = H5Screate(H5S_SCALAR);
  try {
    H5::ScopedHID noClose(space, nullptr);
    FAIL();
  } catch (const H5::Exception &ex) {
    EXPECT_EQ(ex.getMessage(), "No close function defined.");
  }
  EXPECT_GT(H5Iis_valid(space), 0) << "a failed construction closes nothing";

  H5::ScopedHID holder(space, &H5Sclose);
  EXPECT_EQ(holder.getID(), space);
  try {
    holder.reset(-1, &H5Sclose);
    FAIL();
  } catch (const H5::Exception &ex) {
    EXPECT_STREQ(ex.what(), "In element <unknown>: Calling the HDF5 function failed (during reset).");
  }
  EXPECT_LE(H5Iis_valid(space), 0) << "reset closes the old id first";
  EXPECT_EQ(holder.getID(), -1);

  hid_t second = H5Screate(H5S_SCALAR);
  {
    H5::ScopedHID moved;
    {
      H5::ScopedHID original(second, &H5Sclose);
      moved = std::move(original);
    }
    EXPECT_GT(H5Iis_valid(second), 0) << "the moved-from holder closes nothing";
  }
  EXPECT_LE(H5Iis_valid(second), 0);
}

class ObjectTree : public ::testing::Test {
protected:
  TestDirectory dir;
  std::unique_ptr<H5::File> file;
  void SetUp() override { file = std::make_unique<H5::File>(dir / "f.h5", H5::File::write); }
};

TEST_F(ObjectTree, PathsOfFileGroupDatasetAndAttribute) {
  auto *g = file->createChildObject<H5::Group>("g")();
  auto *d = g->createChildObject<TableDataset>("d")(5);
  auto *a = d->createChildAttribute<IntAttribute>("a")();
  const std::string f = dir / "f.h5";
  EXPECT_EQ(file->getPath(), f);
  EXPECT_EQ(g->getPath(), f + "/g");
  EXPECT_EQ(d->getPath(), f + "/g/d");
  EXPECT_EQ(a->getPath(), f + "/g/d/a");
  EXPECT_EQ(d->getFileAsObject(), file.get());
  EXPECT_EQ(a->getFile(), file.get());
  EXPECT_EQ(g->getFileAsGroup(), file.get());
}

TEST_F(ObjectTree, ExtentDims) {
  auto *d = file->createChildObject<TableDataset>("t")(5);
  EXPECT_EQ(d->getExtentDims(), (std::vector<hsize_t>{5, 3}));
}

TEST_F(ObjectTree, AttributePathBelowADatasetIsRefused) {
  auto *d = file->createChildObject<TableDataset>("d")(1);
  try {
    d->getAttrParent("x/a", 1);
    FAIL();
  } catch (const H5::Exception &ex) {
    EXPECT_EQ(ex.getPath(), d->getPath());
    EXPECT_EQ(ex.getMessage(), "Got a path (including /) but this object is not a group");
  }
  EXPECT_THROW(d->openChildAttribute<IntAttribute>("x/a"), H5::Exception);
}

TEST_F(ObjectTree, AttributesAreOpenedByPathAndReused) {
  auto *g = file->createChildObject<H5::Group>("g")();
  auto *h = g->createChildObject<H5::Group>("h")();
  auto *x = h->createChildAttribute<IntAttribute>("x")();
  auto *root = file->createChildAttribute<IntAttribute>("r")();
  EXPECT_EQ(file->openChildAttribute<IntAttribute>("g/h/x"), x);
  EXPECT_EQ(g->openChildAttribute<IntAttribute>("/r"), root);
  EXPECT_EQ(h->openChildAttribute<IntAttribute>("//r"), root);
  try {
    h->createChildAttribute<IntAttribute>("x")();
    FAIL();
  } catch (const H5::Exception &ex) {
    EXPECT_EQ(ex.getPath(), h->getPath());
    EXPECT_EQ(ex.getMessage(), "A element of name x already exists.");
  }
}

TEST_F(ObjectTree, CloseTwiceAndOperationsOnAClosedDataset) {
  auto *d = file->createChildObject<TableDataset>("d")(2);
  auto *a = d->createChildAttribute<IntAttribute>("a")();
  d->close();
  EXPECT_EQ(a->closes, 1);
  EXPECT_EQ(d->getID(), -1);
  d->close();
  EXPECT_EQ(a->closes, 2);
  EXPECT_NO_THROW(d->refresh()) << "a closed dataset has nothing to refresh";
  EXPECT_NO_THROW(d->flush());
}

TEST_F(ObjectTree, EnableSWMRDropsAttributeObjects) {
  auto *g = file->createChildObject<H5::Group>("g")();
  auto *a = g->createChildAttribute<IntAttribute>("a")();
  a->close();
  g->enableSWMR();
  auto *again = g->openChildAttribute<IntAttribute>("a");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(g->openChildAttribute<IntAttribute>("a"), again);
}

// The host program's automatic HDF5 error handler stays in place, before and after the
// first element of the process, and still hears of HDF5 failures; the library reads the
// error stack into its exception instead. Run in a fresh process (the death-test child): no
// element may have been built before.
int calls = 0;
herr_t countingHandler(hid_t, void *) { return ++calls, 0; }

// Exit status 0 when the handler installed before the first element is still installed
// after a File and a failed HDF5 call of the library, and was called for the failure.
int hostHandlerSurvives() {
  H5Eset_auto2(H5E_DEFAULT, &countingHandler, nullptr);
  TestDirectory dir;
  std::string stack;
  {
    H5::File file(dir / "f.h5", H5::File::write);
    try {
      file.openChildObject<H5::Group>("missing");
    } catch (const H5::Exception &ex) {
      stack = ex.getHDF5Errors();
    }
  }
  H5E_auto2_t after = nullptr;
  void *data = nullptr;
  H5Eget_auto2(H5E_DEFAULT, &after, &data);
  const bool kept = after == &countingHandler;
  std::fprintf(stderr, "handler kept=%d calls=%d stack=%s\n", int(kept), calls, stack.c_str());
  return kept && calls > 0 && stack.find("H5Gopen2()") != std::string::npos ? 0 : 1;
}

TEST(HostErrorHandler, IsNeverReplaced) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(hostHandlerSurvives()), ::testing::ExitedWithCode(0), "handler kept=1");
}

// Without a handler of the host, HDF5's own printer would dump its multi-line HDF5-DIAG
// stack on stderr beside the exception; the exception alone tells of the failure, in one
// line naming the file, the object and the cause. Exit status 0 when the message is so.
int failureInOneLine() {
  TestDirectory dir;
  std::string text;
  const std::string file = dir / "f.h5";
  {
    H5::File f(file, H5::File::write);
    try {
      f.openChildObject<H5::Group>("missing");
    } catch (const H5::Exception &ex) {
      text = ex.what();
    }
  }
  std::fprintf(stderr, "message=%s\n", text.c_str());
  const bool named = text.find(file + "/missing") != std::string::npos && text.find("H5Gopen2()") != std::string::npos;
  return named && text.find('\n') == std::string::npos ? 0 : 1;
}

TEST(DefaultErrorPrinting, IsReplacedByTheOneLineMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(failureInOneLine()), ::testing::ExitedWithCode(0),
              ::testing::AllOf(::testing::HasSubstr("message=In element "), ::testing::Not(::testing::HasSubstr("HDF5-DIAG"))));
}

// A dataset whose refresh or flush HDF5 refuses reports it with its path: a reader must not
// take old rows for fresh ones. Here the "dataset" holds a dataspace id, which HDF5 refuses
// to refresh or flush.
class RefusedDataset : public H5::Dataset {
public:
  RefusedDataset(H5::GroupBase *parent_, const std::string &name_) : H5::Dataset(parent_, name_) {
    id.reset(H5Screate(H5S_SCALAR), &H5Sclose);
  }
};

TEST_F(ObjectTree, RefusedRefreshAndFlushAreErrors) {
  auto *d = file->createChildObject<RefusedDataset>("d")();
  struct Case {
    const char *what;
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {"refresh", [&] { d->refresh(); }, "Refreshing the dataset failed."},
      {"flush", [&] { d->flush(); }, "Flushing the dataset failed."},
      {"flush of the tree", [&] { file->flush(); }, "Flushing the dataset failed."},
  };
  for (const auto &c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const H5::Exception &ex) {
      EXPECT_EQ(ex.getPath(), d->getPath()) << c.what;
      EXPECT_EQ(ex.getMessage(), c.message) << c.what;
      EXPECT_NE(ex.getHDF5Errors(), "") << c.what;
    }
  }
}

} // namespace
