/*
 * Runs real children, from shell scripts, a python3 command and C++ functions, and checks what
 * comes back from them. One-shot runs hand over the whole result at once, while a ChildProcess is
 * talked to line by line until finish collects its result.
 */
#include "testsupport/child_process.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <gtest/gtest.h>

namespace {

using jorvak_test::ChildProcess;

TEST(ChildProcess, RunReportsStatusOutputAndEnvironment) {
  struct Case {
    const char *script;
    jorvak_test::Environment env;
    int status;
    std::string output;
  } cases[] = {
      {"echo out; echo err >&2; exit 3", {}, 3, "out\nerr\n"},
      {"printf %s \"$JORVAK_CHILD_VALUE\"", {{"JORVAK_CHILD_VALUE", "a b"}}, 0, "a b"},
      {"cat", {}, 0, ""}, // standard input is empty
  };
  for (const auto &c : cases) {
    const auto r = jorvak_test::run("/bin/sh", {"-c", c.script}, c.env);
    EXPECT_EQ(r.status, c.status) << c.script;
    EXPECT_TRUE(r.exited()) << c.script;
    EXPECT_EQ(r.output, c.output) << c.script;
  }
  // A program that cannot be started shows as status 127, the shell's own code for a command not
  // found, and not as an exception.
  const auto missing = jorvak_test::run("/no/such/program", {});
  EXPECT_EQ(missing.status, 127);
}

// The peak resident set is the program's own (kB): one that fills 64 MB shows at least that,
// a shell that only exits far less.
TEST(ChildProcess, RunReportsThePeakResidentSet) {
  const auto big = jorvak_test::run("/usr/bin/python3", {"-c", "b = b'x' * (64 << 20)"});
  ASSERT_EQ(big.status, 0) << big.output;
  EXPECT_GE(big.peakRssKb, 64 * 1024);
  const auto small = jorvak_test::run("/bin/sh", {"-c", "exit 0"});
  EXPECT_GT(small.peakRssKb, 0);
  // A peak carried over from the first child would fail here: the second has to stay at least
  // 32768 kB below it.
  EXPECT_LT(small.peakRssKb, big.peakRssKb - 32 * 1024);
}

TEST(ChildProcess, EndedBySignal) {
  // $$ is the shell's own process id, so the shell itself dies of the signal.
  const auto r = jorvak_test::run("/bin/sh", {"-c", "kill -TERM $$"});
  EXPECT_FALSE(r.exited());
  EXPECT_EQ(r.signal, SIGTERM);
}

TEST(ChildProcess, LinesAreWaitedForAndEarlierOnesKept) {
  ChildProcess child("/bin/sh", {"-c", "while read l; do echo \"got $l\"; done"});
  child.send("a");
  child.send("b");
  EXPECT_EQ(child.waitFor("got b"), "got b");
  EXPECT_EQ(child.nextLine(), "got a") << "the line before the one waited for stays";
  EXPECT_EQ(child.call("c", "got"), "got c");
  // With its input closed, read fails and the loop ends. The shell then exits with the status of
  // the last echo, which is 0.
  child.closeInput();
  EXPECT_EQ(child.nextLine(), "") << "end of output";
  EXPECT_EQ(child.finish().status, 0);
}

TEST(ChildProcess, FunctionChild) {
  const auto r = jorvak_test::runInChild([] { std::printf("from the child\n"); });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "from the child\n");
  ChildProcess failing([] { return 4; });
  EXPECT_EQ(failing.finish().status, 4);
  // The abort ends only the child, and the test program reads it as a signal.
  const auto aborted = jorvak_test::runInChild([] { std::abort(); });
  EXPECT_EQ(aborted.signal, SIGABRT);
}

// A function child driven through its input sees the end of it when the input is closed.
TEST(ChildProcess, FunctionChildSeesTheEndOfItsInput) {
  ChildProcess child([] {
    int lines = 0;
    for (std::string line; std::getline(std::cin, line);)
      ++lines;
    std::cout << lines << " lines" << std::endl;
    return 0;
  });
  child.send("a");
  child.send("b");
  // Nothing closes the input before this call, and the child prints its count only once getline
  // meets the end, so finish has to close it.
  const auto r = child.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "2 lines\n");
}

} // namespace
