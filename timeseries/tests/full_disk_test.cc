// A writer whose file may not grow (a full disk, here a file-size limit with SIGXFSZ
// ignored) at its creation, in the middle of a run and at its close: each failure is an
// exception that names the file and HDF5's account of the cause, no series counts rows it
// did not store, no thread prints HDF5's error dump, and the process ends without a signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include "timeseries/file.h"
#include "timeseries/tests/h5data_test_util.h"
#include "timeseries/vector_serie.h"

namespace {

using h5test::ScratchDir;

bool limitFileSize(long long bytes) {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
    return false;
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

enum class Moment { creation, midRun, close };

struct FullDiskCase {
  const char *name;
  Moment moment;
};

const FullDiskCase fullDiskCases[] = {
    {"creation", Moment::creation},
    {"mid-run", Moment::midRun},
    {"close", Moment::close},
};

class FullDisk : public testing::TestWithParam<FullDiskCase> {};

// In a child: HDF5's exit handler runs there at the end (std::exit), where a file left half
// closed would crash the process.
TEST_P(FullDisk, TheFailureNamesTheFileAndTheProcessEndsNormally) {
  const Moment moment = GetParam().moment;
  ScratchDir dir;
  const std::string fn = dir.file("full.h5");
  const auto child = jorvak_test::runInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit then fails
    ::dup2(1, 2);                  // what goes to standard error is seen too
    std::string failure = "none";
    hsize_t rows = 0;
    try {
      // Creation: room for the shared-memory block (which counts too), not for the headers
      // of many series.
      if (moment == Moment::creation && !limitFileSize(sizeof(H5::File::SharedMemObject)))
        std::_Exit(2);
      H5::File file(fn, H5::File::write);
      H5::VectorSerie<double> *s = nullptr;
      try {
        s = file.createChildObject<H5::VectorSerie<double>>("s")(2, 1, 10, 10);
        for (int k = 0; moment == Moment::creation && k < 30; ++k)
          file.createChildObject<H5::VectorSerie<double>>("more" + std::to_string(k))(2, 1, 10, 10)
              ->setColumnLabel({"time", "x"});
        file.enableSWMR();
        for (int r = 0; r < 20; ++r)
          s->append({1.0 + r, 2.0 * r});
        file.flush();
        if (moment != Moment::creation && !limitFileSize(jorvak_test::fileSize(fn)))
          std::_Exit(2);
        // Mid-run: the full chunks fail; at the close: the cached rows and the metadata.
        for (int r = 20; r < (moment == Moment::close ? 25 : 60); ++r) {
          s->append({1.0 + r, 2.0 * r});
          file.flushIfRequested();
        }
        if (moment != Moment::close)
          file.flush();
      } catch (const std::exception &) {
        rows = s ? s->getRows() : 0;
        throw;
      }
      file.close();
    } catch (const std::exception &ex) {
      failure = ex.what();
    }
    std::cout << "rows " << rows << "\nfailure " << failure << "\nleft unclosed "
              << H5::File::anyFileLeftUnclosed() << std::endl;
    // HDF5's exit handler runs: a host (Python, Java, an FMU's) cannot leave it out.
    std::exit(0);
  });
  ASSERT_TRUE(child.exited()) << "signal " << child.signal << ": " << child.output;
  EXPECT_EQ(child.status, 0) << child.output;
  EXPECT_NE(child.output.find("failure In element " + fn), std::string::npos) << child.output;
  EXPECT_NE(child.output.find("File too large"), std::string::npos) << child.output;
  EXPECT_EQ(child.output.find("HDF5-DIAG"), std::string::npos) << child.output;
  EXPECT_NE(child.output.find("left unclosed 0\n"), std::string::npos) << child.output;
  if (moment == Moment::midRun) { // the rows stored before the limit, whole chunks
    EXPECT_NE(child.output.find("rows 20\n"), std::string::npos) << child.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, FullDisk, testing::ValuesIn(fullDiskCases),
                         [](const testing::TestParamInfo<FullDiskCase> &info) {
                           std::string name = info.param.name;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

} // namespace
