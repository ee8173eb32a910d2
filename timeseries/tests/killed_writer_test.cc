// A series writer killed by SIGKILL: the rows it said it had flushed read back, and a reader of a
// file that a killed writer left damaged fails in bounded time, naming the file.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/vector_serie.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include "timeseries/tests/settings_file.h"

namespace {

using jorvak_test::ChildProcess;
using jorvak_test::TestDirectory;

constexpr int columns = 10;

// Row k of the series holds 10k ... 10k+9.
double valueAt(std::size_t row, int column) { return static_cast<double>(row * columns + column); }

// The settings of the processes below (short keep-alive times) are in `home`: each sets its HOME
// there, this process's environment staying as it is.
void useHome(const std::string &home) { setenv("HOME", home.c_str(), 1); }

// Reads the column 0 of the series g/s of `file` in a process of its own and checks its first
// `rows` rows: "ok N" (N rows in the file), "wrong K" (row K differs), "error <what>", or
// nothing when it does not end within `boundMs` (the test fails then, the reader is killed).
std::string readBack(const std::string &home, const std::string &file, std::size_t rows, int boundMs) {
  ChildProcess reader(
      [&] {
        useHome(home);
        try {
          H5::File f(file, H5::File::read);
          auto *series = f.openChildObject<H5::VectorSerie<double>>("g/s");
          const std::vector<double> first = series->getColumn(0);
          for (std::size_t k = 0; k < rows; ++k)
            if (k >= first.size() || first[k] != valueAt(k, 0)) {
              std::printf("wrong %zu\n", k);
              return 0;
            }
          std::printf("ok %zu\n", first.size());
        } catch (const std::exception &ex) {
          std::printf("error %s\n", ex.what());
        }
        std::fflush(stdout);
        return 0;
      },
      ChildProcess::Errors::merge);
  for (std::string line = reader.nextLine(boundMs); !line.empty(); line = reader.nextLine(boundMs))
    if (line.rfind("ok ", 0) == 0 || line.rfind("wrong ", 0) == 0 || line.rfind("error ", 0) == 0)
      return line;
  return "";
}

// The seed of the kill moments: CHRONAK_KILL_SEED where given, else a new one, printed.
unsigned killSeed() {
  const char *given = std::getenv("CHRONAK_KILL_SEED");
  const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device()();
  std::printf("CHRONAK_KILL_SEED=%u\n", seed);
  return seed;
}

// A writer that appends rows as fast as it can and flushes after every few (their number drawn),
// saying after each flush how many rows it has flushed, is killed at a random moment of its
// run, `rounds` times. Every row it said flushed must read back, and the reader must end.
void killWritersUnderLoad(int rounds, bool everyFlushedRowReadsBack) {
  TestDirectory dir;
  chronak_test::writeSettings(dir.path(), "[keepAlive]\npingFrequency=100\n");
  const std::string file = dir / "run.h5";
  std::mt19937 random(killSeed());
  std::uniform_int_distribution<int> killAfterMs(20, 250);
  std::uniform_int_distribution<int> rowsPerFlush(1, 3000);
  int unreadable = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const unsigned writerSeed = random();
    ChildProcess writer([&] {
      useHome(dir.path());
      std::mt19937 own(writerSeed);
      H5::File f(file, H5::File::write);
      f.setFlushInterval(0); // every call of flushIfRequested flushes
      auto *series = f.createChildObject<H5::Group>("g")()->createChildObject<H5::VectorSerie<double>>("s")(columns, 1,
                                                                                                         100, 100);
      std::vector<double> row(columns);
      std::size_t rows = 0;
      for (bool first = true;; first = false) {
        for (int n = rowsPerFlush(own); n > 0; --n, ++rows) {
          for (int c = 0; c < columns; ++c)
            row[c] = valueAt(rows, c);
          series->append(row);
          if (first && rows == 0)
            f.enableSWMR();
        }
        f.flushIfRequested();
        std::printf("flushed %zu\n", rows);
        std::fflush(stdout);
      }
      return 0;
    });
    ASSERT_NE(writer.waitFor("flushed ", 10000), "") << writer.pending();
    ::usleep(static_cast<useconds_t>(killAfterMs(random)) * 1000);
    ::kill(writer.pid(), SIGKILL);
    std::size_t said = 0;
    for (std::string line = writer.nextLine(2000); !line.empty(); line = writer.nextLine(2000))
      if (line.rfind("flushed ", 0) == 0)
        said = std::stoul(line.substr(8));
    writer.killAndReap();
    const std::string read = readBack(dir.path(), file, said, 20000);
    ASSERT_NE(read, "") << "the reader of the killed writer's file did not end within 20 s (" << said
                        << " rows said flushed)";
    if (read.rfind("ok ", 0) == 0)
      continue;
    ++unreadable;
    EXPECT_NE(read.find(file), std::string::npos) << "the failure names the file: " << read;
    if (everyFlushedRowReadsBack)
      ADD_FAILURE() << said << " rows said flushed, read back: " << read;
  }
  std::printf("%d of %d killed writers left rows they said flushed unreadable\n", unreadable, rounds);
  boost::interprocess::shared_memory_object::remove(H5::File::blockNameOf(file).c_str());
}

// The writer's flushed rows are read back whatever killed it when, or the reader fails at once
// naming the file: never does it wait for ever.
TEST(KilledWriter, ReaderOfAFileOfAWriterKilledUnderLoadEnds) { killWritersUnderLoad(30, false); }

// Shows that a kill in the middle of HDF5's rewrite of a chunk index block (several pages, one
// write) leaves the block's checksum wrong, and every row it indexes unreadable, flushed or not.
TEST(KilledWriter, DISABLED_EveryRowAWriterSaidFlushedReadsBackAfterAKill) { killWritersUnderLoad(200, true); }

// The file of a writer that said it had flushed 3,028,000 rows and was killed: the index block
// of the rows from 3,019,600 on fails its checksum. The read of those rows fails within a bound,
// naming the file; the rows before it read back.
TEST(KilledWriter, DamagedFileFailsInBoundedTimeNamingTheFile) {
  const std::string fixture = CHRONAK_SHARED_FIXTURES "/killed-writer-unreadable.h5.xz";
  if (!boost::filesystem::exists(fixture))
    GTEST_SKIP() << "the shared fixture " << fixture << " is not there";
  TestDirectory dir;
  chronak_test::writeSettings(dir.path(), "[keepAlive]\npingFrequency=100\n");
  const std::string file = dir / "killed.h5";
  const auto unpacked = jorvak_test::run("/bin/sh", {"-c", "xz -dc '" + fixture + "' > '" + file + "'"});
  ASSERT_EQ(unpacked.status, 0) << unpacked.output;
  const auto removeBlock = [&] { boost::interprocess::shared_memory_object::remove(H5::File::blockNameOf(file).c_str()); };
  ChildProcess reader(
      [&] {
        useHome(dir.path());
        H5::File f(file, H5::File::read);
        auto *series = f.openChildObject<H5::VectorSerie<double>>("g/s");
        std::printf("rows %llu\n", static_cast<unsigned long long>(series->getRows()));
        for (int row : {3019599, 3019600, 3027999}) {
          try {
            const std::vector<double> values = series->getRow(row);
            std::printf("row %d %s\n", row, values.at(9) == valueAt(row, 9) ? "whole" : "wrong");
          } catch (const std::exception &ex) {
            std::printf("row %d error %s\n", row, ex.what());
          }
          std::fflush(stdout);
        }
        return 0;
      },
      ChildProcess::Errors::merge);
  EXPECT_NE(reader.waitFor("rows 3028000", 20000), "") << reader.pending();
  EXPECT_NE(reader.waitFor("row 3019599 whole", 20000), "") << reader.pending();
  for (const char *row : {"row 3019600 error ", "row 3027999 error "}) {
    const std::string failed = reader.waitFor(row, 20000);
    ASSERT_NE(failed, "") << "no end of the read within 20 s: " << reader.pending();
    EXPECT_NE(failed.find(file), std::string::npos) << failed;
  }
  reader.finish();
  removeBlock();
}

} // namespace
