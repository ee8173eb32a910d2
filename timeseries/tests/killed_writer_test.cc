// A series writer killed by SIGKILL: the rows it said it had flushed read back, and a reader of a
// file that a killed writer left damaged fails in bounded time, naming the file.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/untorn_metadata_driver.h"
#include "timeseries/vector_serie.h"
#include "timeseries/written_ranges.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include "timeseries/tests/settings_file.h"
#include "timeseries/tests/child_named.h"
#include "timeseries/tests/numbered_rows.h"

namespace {

using chronak_test::childNamed;
using jorvak_test::ChildProcess;
using jorvak_test::TestDirectory;

using chronak_test::columns;
using chronak_test::valueAt;

// A body that moves for the first half of each chunk of 100 rows (values without a pattern) and
// then rests (the row repeated): its unfinished chunk deflates to some 4 kB, to the same size again
// and again while it rests, so HDF5 stores it again where it was, over more than one page.
double movesThenRests(std::size_t row, int column) {
  const std::size_t moved = std::min<std::size_t>(row % 100, 50);
  std::uint64_t x = (row - row % 100 + moved) * columns + static_cast<std::uint64_t>(column) + 1;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return static_cast<double>((x ^ (x >> 31)) >> 11) / 9007199254740992.0;
}

using Values = double (*)(std::size_t, int);

// The settings of the processes below (short keep-alive times) are in `home`: each sets its HOME
// there, this process's environment staying as it is.
void useHome(const std::string &home) { setenv("HOME", home.c_str(), 1); }

// Reads the column 0 of the series g/s of `file` in a process of its own and checks its first
// `rows` rows: "ok N" (N rows in the file), "wrong K" (row K differs), "error <what>", or
// nothing when it does not end within `boundMs` (the test fails then, the reader is killed).
std::string readBack(const std::string &home, const std::string &file, std::size_t rows, int boundMs,
                     Values value = valueAt) {
  ChildProcess reader(
      [&] {
        useHome(home);
        try {
          H5::File f(file, H5::File::read);
          auto *series = f.openChildObject<H5::VectorSerie<double>>("g/s");
          const std::vector<double> first = series->getColumn(0);
          for (std::size_t k = 0; k < rows; ++k)
            if (k >= first.size() || first[k] != value(k, 0)) {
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

// Where a round kills its writer: at a drawn moment of its run, or in the middle of one of its
// writes or of one that rewrites bytes in place (in the writer's own thread; its helpers' writes
// are not its own).
enum class KillMoment { drawnTime, inAWrite, inARewrite };

constexpr std::uint64_t pageSize = 4096;

// Writes the bytes [offset, offset + size) of the write at `buffer` of the traced process `pid`
// into its file `fd`, as that process would have.
bool writeAsTheWriter(pid_t pid, int fd, std::uint64_t buffer, std::uint64_t offset, std::size_t size) {
  std::vector<char> bytes(size);
  iovec local{bytes.data(), size}, remote{reinterpret_cast<void *>(buffer), size};
  if (process_vm_readv(pid, &local, 1, &remote, 1, 0) != static_cast<ssize_t>(size))
    return false;
  const int file = ::open(("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd)).c_str(), O_WRONLY | O_CLOEXEC);
  if (file < 0)
    return false;
  const bool written = ::pwrite(file, bytes.data(), size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
  ::close(file);
  return written;
}

// Runs the writer `pid` (traced, stopped by its own SIGSTOP) system call by system call; at the
// `chosen`-th of its writes that span a page boundary (and rewrite bytes in place, where
// `onlyRewrites`), after its first line of output, kills it as SIGKILL ends a write in the kernel's
// write loop: the pages before a drawn boundary of the write are written, the rest not. Where no
// such write comes, it is killed at its 200th line, before its output fills the pipe. The writer's
// end is left to be reaped. "" once killed, else what went wrong.
std::string killInAWrite(pid_t pid, bool onlyRewrites, int chosen, std::mt19937 &random, int &tornWrites) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status))
    return "the writer did not stop to be traced";
  if (ptrace(PTRACE_SETOPTIONS, pid, 0, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0)
    return std::string("ptrace: ") + std::strerror(errno);
  bool saidFlushed = false;
  int spanning = 0, passOn = 0, lines = 0;
  constexpr int linesAtMost = 200;
  H5::WrittenRanges written;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, pid, 0, passOn) != 0)
      return std::string("ptrace: ") + std::strerror(errno);
    passOn = 0;
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WSTOPPED | WNOWAIT) != 0 ||
        info.si_code != CLD_TRAPPED)
      return "the writer ended before the write chosen";
    ::waitpid(pid, &status, 0);
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      passOn = WSTOPSIG(status) == SIGSTOP ? 0 : WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info call{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof call, &call) <= 0)
      return std::string("ptrace: ") + std::strerror(errno);
    if (call.op != PTRACE_SYSCALL_INFO_ENTRY)
      continue;
    const auto *args = call.entry.args;
    if (call.entry.nr == SYS_write && args[0] == 1 && ++lines > linesAtMost) {
      ::kill(pid, SIGKILL);
      return "";
    }
    saidFlushed = lines > 0;
    if (call.entry.nr != SYS_pwrite64)
      continue;
    const std::uint64_t offset = args[3], size = args[2];
    const std::uint64_t firstBoundary = (offset / pageSize + 1) * pageSize;
    const bool rewrite = written.overlaps(offset, offset + size);
    written.add(offset, offset + size);
    if (!saidFlushed || (onlyRewrites && !rewrite) || firstBoundary >= offset + size || ++spanning < chosen)
      continue;
    const std::uint64_t boundaries = (offset + size - 1 - firstBoundary) / pageSize + 1;
    const std::uint64_t end =
        firstBoundary + pageSize * std::uniform_int_distribution<std::uint64_t>(0, boundaries - 1)(random);
    const bool torn = writeAsTheWriter(pid, static_cast<int>(args[0]), args[1], offset, end - offset);
    ::kill(pid, SIGKILL);
    ++tornWrites;
    return torn ? "" : "the first pages of the write could not be written";
  }
}

// A writer that appends rows as fast as it can and flushes after every few (their number drawn),
// saying after each flush how many rows it has flushed, is killed `rounds` times, at a drawn moment
// or in one of its writes (`moments` in turn). Every row it said flushed must read back, and the
// reader must end.
void killWritersUnderLoad(int rounds, const std::vector<KillMoment> &moments, bool everyFlushedRowReadsBack,
                          Values value = valueAt, int rowsPerFlushAtMost = 3000) {
  TestDirectory dir;
  chronak_test::writeSettings(dir.path(), "[keepAlive]\npingFrequency=100\n");
  const std::string file = dir / "run.h5";
  std::mt19937 random(killSeed());
  std::uniform_int_distribution<int> killAfterMs(20, 250);
  std::uniform_int_distribution<int> spanningWrite(1, 100);
  std::uniform_int_distribution<int> rowsPerFlush(1, rowsPerFlushAtMost);
  int unreadable = 0, tornWrites = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const KillMoment moment = moments[static_cast<std::size_t>(round) % moments.size()];
    const bool traced = moment != KillMoment::drawnTime;
    const unsigned writerSeed = random();
    ChildProcess writer([&] {
      if (traced && (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || ::raise(SIGSTOP) != 0))
        return 3;
      useHome(dir.path());
      std::mt19937 own(writerSeed);
      H5::File f(file, H5::File::write);
      f.setFlushInterval(0); // every call of flushIfRequested flushes
      auto *series =
          f.createChildObject<H5::Group>("g")()->createChildObject<H5::VectorSerie<double>>("s")(columns, 1, 100, 100);
      std::vector<double> row(columns);
      std::size_t rows = 0;
      for (bool first = true;; first = false) {
        for (int n = rowsPerFlush(own); n > 0; --n, ++rows) {
          for (int c = 0; c < columns; ++c)
            row[c] = value(rows, c);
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
    if (traced) {
      const std::string failed =
          killInAWrite(writer.pid(), moment == KillMoment::inARewrite, spanningWrite(random), random, tornWrites);
      ASSERT_EQ(failed, "") << writer.pending();
    } else {
      ASSERT_NE(writer.waitFor("flushed ", 10000), "") << writer.pending();
      ::usleep(static_cast<useconds_t>(killAfterMs(random)) * 1000);
      ::kill(writer.pid(), SIGKILL);
    }
    std::size_t said = 0;
    for (std::string line = writer.nextLine(2000); !line.empty(); line = writer.nextLine(2000))
      if (line.rfind("flushed ", 0) == 0)
        said = std::stoul(line.substr(8));
    writer.killAndReap();
    const std::string read = readBack(dir.path(), file, said, 20000, value);
    ASSERT_NE(read, "") << "the reader of the killed writer's file did not end within 20 s (" << said
                        << " rows said flushed)";
    if (read.rfind("ok ", 0) == 0)
      continue;
    ++unreadable;
    EXPECT_NE(read.find(file), std::string::npos) << "the failure names the file: " << read;
    if (everyFlushedRowReadsBack)
      ADD_FAILURE() << said << " rows said flushed, read back: " << read;
  }
  std::printf("%d of %d killed writers (%d killed in a write) left rows they said flushed unreadable\n", unreadable,
              rounds, tornWrites);
  boost::interprocess::shared_memory_object::remove(H5::File::blockNameOf(file).c_str());
}

// The writer's flushed rows are read back whatever killed it when, or the reader fails at once
// naming the file: never does it wait for ever.
TEST(KilledWriter, ReaderOfAFileOfAWriterKilledUnderLoadEnds) {
  killWritersUnderLoad(30, {KillMoment::drawnTime}, false);
}

// A kill in the middle of any write of the writer's, also of HDF5's rewrite in place of a chunk
// index block (several pages, one write), leaves every row it said flushed readable.
TEST(KilledWriter, EveryRowAWriterSaidFlushedReadsBackAfterAKill) {
  if (!H5::Internal::helperAvailable())
    GTEST_SKIP() << "this build writes without a metadata helper: a kill may tear its writes";
  killWritersUnderLoad(99, {KillMoment::drawnTime, KillMoment::inAWrite, KillMoment::inARewrite}, true);
}

// A kill in the middle of a store of a chunk in place (the unfinished chunk of a body at rest,
// stored again at each flush where it was) leaves every row said flushed readable: the rewrite
// is never the writer's own torn write.
TEST(KilledWriter, EveryRowOfABodyAtRestSaidFlushedReadsBackAfterAKillInARewrite) {
  if (!H5::Internal::helperAvailable())
    GTEST_SKIP() << "this build writes without a metadata helper: a kill may tear its writes";
  killWritersUnderLoad(20, {KillMoment::inARewrite}, true, movesThenRests, 3);
}

// The helper that writes a writer's metadata is reaped when the file is closed, and ends by
// itself when its writer is killed: neither leaves a process or a zombie behind. The killed
// writer's helper is adopted by a process of the test (a subreaper) to be seen ending.
TEST(KilledWriter, MetadataHelperEndsWithItsWriter) {
  if (!H5::Internal::helperAvailable())
    GTEST_SKIP() << "this build writes without a metadata helper: a kill may tear its writes";
  TestDirectory dir;
  chronak_test::writeSettings(dir.path(), "[keepAlive]\npingFrequency=100\n");
  const std::string file = dir / "run.h5";
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "writer killed" : "file closed");
    ChildProcess adopter(
        [&] {
          if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
            return 2;
          ChildProcess writer(
              [&] {
                useHome(dir.path());
                {
                  H5::File f(file, H5::File::write);
                  auto *series = f.createChildObject<H5::VectorSerie<double>>("s")(columns);
                  series->append(std::vector<double>(columns, 1.0));
                  f.enableSWMR();
                  f.flushIfRequested();
                  std::printf("open\n");
                  std::fflush(stdout);
                  char line[16];
                  if (::read(0, line, sizeof line) < 0) // until told to close, or killed
                    return 4;
                }
                int status = 0;
                const bool none = ::waitpid(-1, &status, WNOHANG | __WALL) < 0 && errno == ECHILD;
                std::printf(none ? "closed, no child left\n" : "closed, a child left\n");
                return 0;
              },
              ChildProcess::Errors::merge);
          if (writer.waitFor("open", 20000).empty())
            return 3;
          // Named by itself once it runs: looked for until it has.
          pid_t helper = 0;
          for (int i = 0; i < 500 && helper == 0; ++i, ::usleep(10000))
            helper = childNamed(writer.pid(), "chronak-meta");
          std::printf("helper %s\n", helper > 0 ? "found" : "missing");
          if (!killed) {
            writer.send("close");
            std::printf("%s\n", writer.waitFor("closed", 20000).c_str());
            writer.finish();
          } else if (helper > 0) {
            writer.killAndReap();
            int status = 0;
            bool ended = false;
            for (int i = 0; i < 500 && !ended; ++i) { // 5 s at the most
              ended = ::waitpid(helper, &status, WNOHANG | __WALL) == helper;
              if (!ended)
                ::usleep(10000);
            }
            std::printf(ended ? "helper ended\n" : "helper still runs\n");
            if (!ended)
              ::kill(helper, SIGKILL);
          }
          std::fflush(stdout);
          return 0;
        },
        ChildProcess::Errors::merge);
    EXPECT_NE(adopter.waitFor("helper found", 30000), "") << adopter.pending();
    EXPECT_NE(adopter.waitFor(killed ? "helper ended" : "closed, no child left", 30000), "") << adopter.pending();
    adopter.finish();
  }
  boost::interprocess::shared_memory_object::remove(H5::File::blockNameOf(file).c_str());
}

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
