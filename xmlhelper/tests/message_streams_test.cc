#include <iostream>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include "xmlhelper/dom.h"
#include "xmlhelper/message_streams.h"
#include "xmlhelper/tests/test_util.h"

using namespace Plexary;
using talvix::Atom;

namespace {

// Captures what reaches std::cout and std::cerr while it lives.
class Capture {
  public:
    Capture() : oldOut(std::cout.rdbuf(out.rdbuf())), oldErr(std::cerr.rdbuf(err.rdbuf())) {}
    ~Capture() {
      std::cout.rdbuf(oldOut);
      std::cerr.rdbuf(oldErr);
    }
    std::stringstream out, err;

  private:
    std::streambuf *oldOut, *oldErr;
};

// Writes one message of every type to the global streams.
void writeAll() {
  const char *names[] = {"i", "w", "d", "e", "p", "s"};
  for (int t = 0; t < 6; ++t)
    Atom::msgStatic(static_cast<Atom::MsgType>(t)) << names[t] << std::endl;
}

class MessageStreams : public ::testing::Test {
  protected:
    void TearDown() override {
      std::vector<std::string> none;
      setupMessageStreams(none, true);
    }
};

TEST_F(MessageStreams, DefaultsWithoutTerminal) {
  // ctest's standard output is no terminal: plain prefixes.
  Capture c;
  std::vector<std::string> args;
  setupMessageStreams(args, false);
  EXPECT_TRUE(args.empty());
  writeAll();
  EXPECT_EQ(c.out.str(), "Info: i\ns\n\r");
  EXPECT_EQ(c.err.str(), "Warn: w\ne\nDepr: p\n");
}

TEST_F(MessageStreams, DefaultsOnTerminalStartWithEraseToEndOfLine) {
  int master;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::vector<std::string> args;
    setupMessageStreams(args, false);
    std::cerr.rdbuf(std::cout.rdbuf()); // everything to the terminal, in order
    writeAll();
    std::cout.flush();
    _exit(args.empty() ? 0 : 1);
  }
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(master, buffer, sizeof(buffer))) > 0)
    text.append(buffer, n);
  int status;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The terminal turns "\n" into "\r\n".
  EXPECT_EQ(text, "\x1b[KInfo: i\r\n\x1b[KWarn: w\r\n\x1b[Ke\r\n\x1b[KDepr: p\r\n\x1b[Ks\r\n\r");
}

TEST_F(MessageStreams, OptionPairs) {
  struct Case {
    const char *name;
    std::vector<std::string> args;
    std::string out, err;
    std::vector<std::string> rest;
  } cases[] = {
      {"only debug", {"--stdout", "debug~~"}, "d\n", "", {}},
      {"prefix and postfix after the last two ~", {"--stdout", "info~a~b~c"}, "bi\nc", "", {}},
      {"carriage return postfix", {"--stdout", "status~~\r"}, "s\n\r", "", {}},
      {"later pair wins, others keep order",
       {"a.xml", "--stderr", "warn~<W>~</W>", "-x", "--stdout", "warn~[~]", "b.xml"},
       "[w\n]",
       "",
       {"a.xml", "-x", "b.xml"}},
      {"html framing", {"--stdout", "error~<span class=\"E\">~</span>"}, "<span class=\"E\">e\n</span>", "", {}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    Capture cap;
    setupMessageStreams(c.args, true);
    writeAll();
    EXPECT_EQ(cap.out.str(), c.out);
    EXPECT_EQ(cap.err.str(), c.err);
    EXPECT_EQ(c.args, c.rest);
  }
}

TEST_F(MessageStreams, InvalidOptionPairs) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
    std::vector<std::string> rest;
  } cases[] = {
      {{"x", "--stderr"}, "Invalid argument: --stderr ", {"x", "--stderr"}},
      {{"--stderr", "warn"}, "Unknown message stream.", {"--stderr", "warn"}},
      {{"--stderr", "warn~x"}, "Invalid argument: --stderr warn~x", {"--stderr", "warn~x"}},
      {{"--stdout", "info~~", "--stderr", "fatal~~"}, "Unknown message stream.", {"--stderr", "fatal~~"}},
  };
  for (auto &c : cases) {
    try {
      setupMessageStreams(c.args, true);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &ex) {
      EXPECT_EQ(ex.what(), c.error);
    }
    EXPECT_EQ(c.args, c.rest);
  }
  // The pair before the failing one is in force, the others are off.
  Capture cap;
  writeAll();
  EXPECT_EQ(cap.out.str(), "i\n");
  EXPECT_EQ(cap.err.str(), "");
}

using DeprecatedTest = XMLHelperTest::TempDirTest;

TEST_F(DeprecatedTest, EachNoticeOnce) {
  setenv("PLEXARY_ERROROUTPUT", "GCCNONE", 1);
  Capture cap;
  std::vector<std::string> args{"--stdout", "depr~D:~"};
  setupMessageStreams(args, true);
  auto doc = DOMParser::create()->parse("main.xml", nullptr, false);
  xercesc::DOMElement *root = doc->getDocumentElement();
  Deprecated::message(nullptr, "old thing", root);
  Deprecated::message(nullptr, "old thing", root);
  Deprecated::message(nullptr, "old thing", root->getFirstElementChild());
  Deprecated::message(nullptr, "old thing");
  EXPECT_EQ(cap.out.str(), "D:Deprecated feature called:\nD:old thing\nD:main.xml:2: \n"
                           "D:Deprecated feature called:\nD:old thing\nD:main.xml:3: \n"
                           "D:Deprecated feature called:\nD:old thing\nD:(no stack trace available)\n");
  // A new deprecation stream prints the notice again.
  setupMessageStreams(args = {"--stdout", "depr~~"}, true);
  Deprecated::message(nullptr, "old thing");
  EXPECT_NE(cap.out.str().find("(no stack trace available)\nDeprecated feature called:\nold thing\n"), std::string::npos);
  std::vector<std::string> none;
  setupMessageStreams(none, true);
}

}
