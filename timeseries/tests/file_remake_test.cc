// A writer's closed file made anew for another run of the same tree (H5::File::remake): the
// new file has the first one's groups, series and attributes and only the rows written since,
// under the same C++ objects; a new file dropped keeps the last one.
#include "timeseries/file.h"

#include <chrono>
#include <future>
#include <list>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "timeseries/group.h"
#include "timeseries/simple_attribute.h"
#include "timeseries/vector_serie.h"
#include "testsupport/captured_messages.h"
#include "testsupport/temp_directory.h"

namespace {

using jorvak_test::TestDirectory;

// The tree a plot file has: groups with descriptions and attributes of several types, a
// compressed series with its labels, one without compression or cache; the holder keeps the
// pointers, as the elements of a system do.
struct Tree {
  H5::Group *objects, *body;
  H5::VectorSerie<double> *data, *plain;

  explicit Tree(H5::File &file) {
    objects = file.createChildObject<H5::Group>("objects")();
    body = objects->createChildObject<H5::Group>("Body")();
    // Made after "Body", named before it: the new file keeps the order of making.
    objects->createChildObject<H5::Group>("Axle")();
    body->createChildAttribute<H5::SimpleAttribute<std::string>>("Description")()->write("Object of class: Body");
    body->createChildAttribute<H5::SimpleAttribute<int>>("count")()->write(7);
    body->createChildAttribute<H5::SimpleAttribute<std::vector<double>>>("offset")(3)->write({1.5, -2.0, 0.25});
    body->createChildAttribute<H5::SimpleAttribute<std::vector<std::vector<double>>>>("inertia")(2, 2)->write(
        {{1.0, 0.5}, {0.5, 2.0}});
    data = body->createChildObject<H5::VectorSerie<double>>("data")(3, 1, 4, 8);
    data->setColumnLabel({"time", "x", "y"});
    data->setDescription("Default dataset for class: Body");
    plain = objects->createChildObject<H5::VectorSerie<double>>("plain")(2, 0, 5, 1);
  }

  // `rows` rows of the run `run` (the time from 0, the values telling the run).
  void write(int rows, double run) {
    for (int i = 0; i < rows; ++i) {
      data->append({0.1 * i, run, run * i});
      plain->append({0.1 * i, -run});
    }
  }
};

struct Read {
  std::vector<double> time, runColumn, plainRun;
  std::vector<std::string> labels, children;
  std::string description, bodyDescription;
  int count = 0;
  std::vector<double> offset;
  std::vector<std::vector<double>> inertia;
  std::vector<hsize_t> chunk;
  int filters = -1;
};

Read readBack(const std::string &name) {
  H5::File file(name, H5::File::read);
  Read r;
  auto *data = file.openChildObject<H5::VectorSerie<double>>("objects/Body/data");
  r.time = data->getColumn(0);
  r.runColumn = data->getColumn(1);
  r.labels = data->getColumnLabel();
  r.description = data->getDescription();
  r.plainRun = file.openChildObject<H5::VectorSerie<double>>("objects/plain")->getColumn(1);
  auto *objects = file.openChildObject<H5::Group>("objects");
  const std::list<std::string> names = objects->getChildObjectNames();
  r.children.assign(names.begin(), names.end());
  auto *body = file.openChildObject<H5::Group>("objects/Body");
  r.bodyDescription = body->openChildAttribute<H5::SimpleAttribute<std::string>>("Description")->read();
  r.count = body->openChildAttribute<H5::SimpleAttribute<int>>("count")->read();
  r.offset = body->openChildAttribute<H5::SimpleAttribute<std::vector<double>>>("offset")->read();
  r.inertia = body->openChildAttribute<H5::SimpleAttribute<std::vector<std::vector<double>>>>("inertia")->read();
  H5::ScopedHID dcpl(H5Dget_create_plist(data->getID()), &H5Pclose);
  r.chunk.assign(2, 0);
  H5Pget_chunk(dcpl, 2, r.chunk.data());
  r.filters = H5Pget_nfilters(dcpl);
  return r;
}

void expectTreeOfTheFirst(const Read &r) {
  EXPECT_EQ(r.labels, (std::vector<std::string>{"time", "x", "y"}));
  EXPECT_EQ(r.description, "Default dataset for class: Body");
  EXPECT_EQ(r.children, (std::vector<std::string>{"Body", "Axle", "plain"}));
  EXPECT_EQ(r.bodyDescription, "Object of class: Body");
  EXPECT_EQ(r.count, 7);
  EXPECT_EQ(r.offset, (std::vector<double>{1.5, -2.0, 0.25}));
  EXPECT_EQ(r.inertia, (std::vector<std::vector<double>>{{1.0, 0.5}, {0.5, 2.0}}));
  EXPECT_EQ(r.chunk, (std::vector<hsize_t>{4, 3}));
  EXPECT_EQ(r.filters, 1);
}

class FileRemake : public ::testing::Test {
protected:
  TestDirectory dir;
  std::string name = dir / "run.h5";
};

// However the first file ended (published at its first row, or only at the close, or closed
// with no row), and however many runs follow: each file holds the tree and one run's rows.
TEST_F(FileRemake, EachNewFileHasTheTreeAndOnlyItsOwnRows) {
  struct Case {
    const char *what;
    bool swmr;
    int firstRows;
  };
  for (const Case &c : {Case{"published at its first row", true, 10}, Case{"published at its close", false, 10},
                        Case{"closed without rows", false, 0}}) {
    SCOPED_TRACE(c.what);
    auto file = std::make_unique<H5::File>(name, H5::File::write);
    file->keepTreeForRemake();
    Tree tree(*file);
    if (c.swmr)
      file->enableSWMR();
    tree.write(c.firstRows, 1.0);
    file->close();
    EXPECT_EQ(readBack(name).time.size(), static_cast<size_t>(c.firstRows));
    for (int run = 2; run <= 3; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      file->remake();
      file->enableSWMR();
      tree.write(5 + run, run);
      file->close();
      const Read r = readBack(name);
      std::vector<double> time;
      for (int i = 0; i < 5 + run; ++i)
        time.push_back(0.1 * i);
      EXPECT_EQ(r.time, time);
      EXPECT_EQ(r.runColumn, std::vector<double>(5 + run, run));
      EXPECT_EQ(r.plainRun, std::vector<double>(5 + run, -run));
      expectTreeOfTheFirst(r);
    }
    file.reset();
  }
}

// A new file that ends before it is published is dropped: the data file keeps the last run's
// rows, and the next remake makes a whole one again.
TEST_F(FileRemake, DiscardedNewFileKeepsTheLastOne) {
  H5::File file(name, H5::File::write);
  file.keepTreeForRemake();
  Tree tree(file);
  file.enableSWMR();
  tree.write(6, 1.0);
  file.close();
  file.remake();
  tree.write(3, 2.0);
  file.discard();
  EXPECT_EQ(readBack(name).runColumn, std::vector<double>(6, 1.0));
  file.remake();
  file.enableSWMR();
  tree.write(4, 3.0);
  file.close();
  const Read r = readBack(name);
  EXPECT_EQ(r.runColumn, std::vector<double>(4, 3.0));
  expectTreeOfTheFirst(r);
}

// A writer closed for another run gives its role back until its remake: a second writer of
// the file in the same process (another system of one name) writes it meanwhile, and the
// first one's remake waits for that writer's end, then writes its own run. Each wait is
// bounded: a wait that does not end is interrupted and fails the test.
TEST_F(FileRemake, AClosedWriterLetsAnotherWriterOfTheFileInUntilItsRemake) {
  auto within = [](std::future<void> &done, const char *what) {
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      H5::File::interruptWaits();
      ADD_FAILURE() << what << " waited for a writer role that was not given back";
    }
    done.get();
    H5::File::resumeWaits();
  };
  // The warnings of the files made from here, read while the remake's thread writes them.
  plexary_test::CapturedMessages said;
  H5::File first(name, H5::File::write);
  first.keepTreeForRemake();
  Tree tree(first);
  tree.write(6, 1.0);
  first.close();
  {
    std::future<void> opened = std::async(std::launch::async, [&] {
      H5::File other(name, H5::File::write);
      other.createChildObject<H5::VectorSerie<double>>("other")(1, 0, 5, 1)->append({2.0});
      other.close();
    });
    within(opened, "a second writer after the first one's close");
  }
  EXPECT_EQ(H5::File(name, H5::File::read).getChildObjectNames(), std::list<std::string>{"other"});
  // While another writer has the file the remake waits; at that writer's end it goes on.
  auto second = std::make_unique<H5::File>(name, H5::File::write);
  second->createChildObject<H5::Group>("kept open")();
  std::future<void> remade = std::async(std::launch::async, [&] { first.remake(); });
  // Until the remake says it waits, or ends without waiting, however slow the machine is.
  const std::string waiting = "Blocking until other writer has finished";
  for (int i = 0; i < 6000 && said.str().find(waiting) == std::string::npos &&
                  remade.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready;
       ++i) {
  }
  EXPECT_NE(said.str().find(waiting), std::string::npos) << "the remake did not wait for the other writer";
  EXPECT_EQ(remade.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "the remake ended while another writer had the file";
  second->close();
  second.reset();
  within(remade, "the remake after the second writer's end");
  tree.write(4, 3.0);
  first.close();
  const Read r = readBack(name);
  EXPECT_EQ(r.runColumn, std::vector<double>(4, 3.0));
  expectTreeOfTheFirst(r);
}

TEST_F(FileRemake, RefusedForAnOpenFileAReaderAndAFileThatKeptNoTree) {
  auto messageOf = [](auto &&f) -> std::string {
    try {
      f();
    } catch (const H5::Exception &ex) {
      return ex.what();
    }
    return "no exception";
  };
  {
    H5::File file(name, H5::File::write);
    file.keepTreeForRemake();
    file.createChildObject<H5::Group>("g")();
    EXPECT_NE(messageOf([&] { file.remake(); }).find("is open: only a closed file can be made anew"),
              std::string::npos);
    file.close();
  }
  {
    H5::File file(name, H5::File::write);
    file.createChildObject<H5::Group>("g")();
    file.close();
    EXPECT_NE(messageOf([&] { file.remake(); }).find("its close kept no tree"), std::string::npos);
  }
  {
    H5::File reader(name, H5::File::read);
    EXPECT_NE(messageOf([&] { reader.remake(); }).find("only be called for writing files"), std::string::npos);
  }
}

} // namespace
