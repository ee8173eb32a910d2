/*
 * Checks how setupMessageStreams routes message types to std::cout or std::cerr, with a prefix and
 * a postfix for each, and how text is escaped for streams framed as HTML. The routing is global
 * state, so tests that change it in this process reset it at their end. Capture swaps the buffers
 * of the standard streams while messages are written, and the collected text is compared byte for
 * byte. The terminal defaults need a real terminal and are therefore tested in a forked child.
 */
#include <algorithm>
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
    // Members are initialised in the order of their declaration, so out and err must stay declared
    // before oldOut and oldErr: their buffers have to exist when they are installed here.
    Capture() : oldOut(std::cout.rdbuf(out.rdbuf())), oldErr(std::cerr.rdbuf(err.rdbuf())) {}
    ~Capture() {
      // The old buffers go back before out and err are destroyed; otherwise std::cout and
      // std::cerr would keep pointers to dead buffers.
      std::cout.rdbuf(oldOut);
      std::cerr.rdbuf(oldErr);
    }
    std::stringstream out, err;

  private:
    std::streambuf *oldOut, *oldErr;
};

// A name's index is cast to Atom::MsgType, so the order must follow that enumeration.
const char *const streamNames[] = {"info", "warn", "debug", "error", "depr", "status"};

// Writes one message of every type to the global streams.
void writeAll() {
  const char *names[] = {"i", "w", "d", "e", "p", "s"};
  // std::endl adds the newline and ends the message, so a postfix comes after the newline.
  for (int t = 0; t < 6; ++t)
    Atom::msgStatic(static_cast<Atom::MsgType>(t)) << names[t] << std::endl;
}

class MessageStreams : public ::testing::Test {
  protected:
    void TearDown() override {
      // The list needs a name because setupMessageStreams changes its argument, removing the pairs
      // it has used.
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
  // By default debug is silent, so "d" appears in neither stream. The final \r is the postfix of
  // status.
  EXPECT_EQ(c.out.str(), "Info: i\ns\n\r");
  EXPECT_EQ(c.err.str(), "Warn: w\ne\nDepr: p\n");
}

TEST_F(MessageStreams, DefaultsOnTerminalStartWithEraseToEndOfLine) {
  int master;
  // The child gets the new terminal as its standard input, output and error; the parent reads the
  // other end through master.
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::vector<std::string> args;
    setupMessageStreams(args, false);
    std::cerr.rdbuf(std::cout.rdbuf()); // everything to the terminal, in order
    writeAll();
    // _exit flushes nothing, so pending output would be lost without this. It also keeps the child
    // from running the parent's exit handlers.
    std::cout.flush();
    // The exit code carries the child's own check to the parent, since a failed expectation
    // recorded in the child would not be seen there.
    _exit(args.empty() ? 0 : 1);
  }
  std::string text;
  char buffer[256];
  ssize_t n;
  // On Linux the read fails with EIO once the child has closed its end, so -1 is the normal end of
  // the loop. Reading before waitpid keeps the child from blocking on a full terminal buffer.
  while ((n = read(master, buffer, sizeof(buffer))) > 0)
    text.append(buffer, n);
  int status;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The terminal turns "\n" into "\r\n".
  EXPECT_EQ(text, "\x1b[KInfo: i\r\n\x1b[KWarn: w\r\n\x1b[Ke\r\n\x1b[KDepr: p\r\n\x1b[Ks\r\n\r");
}

// An option's value is split at its last two tildes: "info~a~b~c" still selects info, drops "a",
// and takes "b" as prefix and "c" as postfix, so the message "i" gives "bi\nc".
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
  // The reference must not be const: setupMessageStreams takes its pairs out of c.args, and what
  // remains is compared with c.rest.
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    Capture cap;
    setupMessageStreams(c.args, true);
    // All six types are written, so the expected texts also show that types without a pair stay
    // silent.
    writeAll();
    EXPECT_EQ(cap.out.str(), c.out);
    EXPECT_EQ(cap.err.str(), c.err);
    EXPECT_EQ(c.args, c.rest);
  }
}

// In a stream framed as HTML every message is text, whatever its type: markup in a name is
// shown as written; the location markup of a located error stays, as do character references
// (text escaped before is not escaped again). A plainly framed stream passes text unchanged.
TEST_F(MessageStreams, HTMLFramedStreamsEscapeTheirMessages) {
  const std::string probe = "<img src=\"probe.png\"><b>BOLD<script>x & y";
  const std::string escaped = "&lt;img src=&quot;probe.png&quot;&gt;&lt;b&gt;BOLD&lt;script&gt;x &amp; y";
  // This string is its own expected output: the bare & in the link and the &lt; in the text must
  // both stay as they are.
  const std::string location = "<span class=\"PLEXARY_ERROROUTPUT PLEXARY_SSE\"><a href=\"f.xml?xpath=/&line=2\">f.xml</a>: "
                               "<span class=\"PLEXARY_MSG\">a &lt; b</span></span>";
  for (const char *type : {"info", "warn", "debug", "error", "depr", "status"}) {
    SCOPED_TRACE(type);
    Capture cap;
    std::vector<std::string> args{"--stdout", std::string(type) + "~<span class=\"K\">~</span>"};
    setupMessageStreams(args, true);
    // The names are compared as strings, not as pointers. For "warn" the distance from the
    // beginning is 1, which becomes the message type.
    const auto t = static_cast<Atom::MsgType>(std::find_if(std::begin(streamNames), std::end(streamNames),
                                                           [&](const char *n) { return std::string(n) == type; }) -
                                              std::begin(streamNames));
    Atom::msgStatic(t) << probe << std::endl;
    Atom::msgStatic(t) << location << std::endl;
    // Two messages give two complete spans, with the newline inside the frame.
    EXPECT_EQ(cap.out.str(), "<span class=\"K\">" + escaped + "\n</span><span class=\"K\">" + location + "\n</span>");
  }
  Capture cap;
  std::vector<std::string> args{"--stdout", "info~[~]"};
  setupMessageStreams(args, true);
  // std::flush ends the message without a newline, so the postfix follows the text directly.
  Atom::msgStatic(Atom::Info) << probe << std::flush;
  EXPECT_EQ(cap.out.str(), "[" + probe + "]");
}

TEST(HTMLEscape, MarkupIsTextButLocationsAndReferences) {
  // Whether a tag stays depends on what is open around it: in the case with a stray </a> inside an
  // entry, the </a> becomes text while the </span> after it still closes the entry.
  const struct {
    std::string text, html;
  } cases[] = {
    {"a < b && c > \"d\"", "a &lt; b &amp;&amp; c &gt; &quot;d&quot;"},
    {"&lt; &amp; &#60; &#x3c; &nbsp;", "&lt; &amp; &#60; &#x3c; &nbsp;"},
    {"& ; &#; &#xg; &x", "&amp; ; &amp;#; &amp;#xg; &amp;x"},
    // Nested locations (an error quoted in an error) stay links.
    {"<span class=\"PLEXARY_ERROROUTPUT\"><a href=\"a\">a</a>: <span class=\"PLEXARY_MSG\">x <span "
     "class=\"PLEXARY_ERROROUTPUT\"><a href=\"b\">b</a></span></span></span>",
     "<span class=\"PLEXARY_ERROROUTPUT\"><a href=\"a\">a</a>: <span class=\"PLEXARY_MSG\">x <span "
     "class=\"PLEXARY_ERROROUTPUT\"><a href=\"b\">b</a></span></span></span>"},
    // Other attributes, a quote in a target and unmatched closing tags are text; markup left
    // open is closed.
    {"<span class=\"X\"></span>", "&lt;span class=&quot;X&quot;&gt;&lt;/span&gt;"},
    {"<a href=\"x\" onclick=\"y\">", "&lt;a href=&quot;x&quot; onclick=&quot;y&quot;&gt;"},
    {"</span></a>", "&lt;/span&gt;&lt;/a&gt;"},
    {"<span class=\"PLEXARY_ERROROUTPUT\"><a href=\"x\">open", "<span class=\"PLEXARY_ERROROUTPUT\"><a href=\"x\">open</a></span>"},
    {"<span class=\"PLEXARY_ERROROUTPUT\"></a></span>", "<span class=\"PLEXARY_ERROROUTPUT\">&lt;/a&gt;</span>"},
    // The parts of an entry only in an entry, and links only to files.
    {"<a href=\"x\">x</a>", "&lt;a href=&quot;x&quot;&gt;x&lt;/a&gt;"},
    {"<span class=\"PLEXARY_MSG\">m</span>", "&lt;span class=&quot;PLEXARY_MSG&quot;&gt;m&lt;/span&gt;"},
    {"<span class=\"PLEXARY_ERROROUTPUT\"><a href=\"javascript:x()\">j</a></span>",
     "<span class=\"PLEXARY_ERROROUTPUT\">&lt;a href=&quot;javascript:x()&quot;&gt;j&lt;/a&gt;</span>"},
    {"<span class=\"PLEXARY_ERROROUTPUT\"><a href=\"/a/b.xml?xpath=/{http://n}r[1]&line=2\">b</a></span>",
     "<span class=\"PLEXARY_ERROROUTPUT\"><a href=\"/a/b.xml?xpath=/{http://n}r[1]&line=2\">b</a></span>"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(escapeHTMLMessage(c.text), c.html);
    // This works because a complete reference such as &lt; is kept, while an & that starts none,
    // as in "&x", becomes &amp;.
    EXPECT_EQ(escapeHTMLMessage(c.html), c.html); // escaped once is escaped
  }
  // escapeHTMLText makes no exceptions, not even for references, so a second call would change its
  // result again.
  EXPECT_EQ(escapeHTMLText("<span class=\"PLEXARY_MSG\">&amp;"), "&lt;span class=&quot;PLEXARY_MSG&quot;&gt;&amp;amp;");
}

// A missing value counts as empty, hence the blank that ends the first message. Without a tilde
// "warn" is an unknown stream; with a single one "warn~x" is an invalid argument.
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
    // The list is changed even when the call throws: in the last case the valid info pair is gone,
    // while the failing pair is still there.
    EXPECT_EQ(c.args, c.rest);
  }
  // The pair before the failing one is in force, the others are off.
  Capture cap;
  // This relies on the last row of the table, whose info pair is still in force. A row added after
  // it would change the result.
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
  // The prefix stands before each of the three lines of a notice, so each line is a message of its
  // own.
  EXPECT_EQ(cap.out.str(), "D:Deprecated feature called:\nD:old thing\nD:main.xml:2: \n"
                           "D:Deprecated feature called:\nD:old thing\nD:main.xml:3: \n"
                           "D:Deprecated feature called:\nD:old thing\nD:(no stack trace available)\n");
  // A new deprecation stream prints the notice again.
  setupMessageStreams(args = {"--stdout", "depr~~"}, true);
  Deprecated::message(nullptr, "old thing");
  // The searched text joins the end of the third notice to the start of the new one, which shows
  // that the new one has lost the "D:" prefix.
  EXPECT_NE(cap.out.str().find("(no stack trace available)\nDeprecated feature called:\nold thing\n"), std::string::npos);
  // This fixture does not have the TearDown of MessageStreams, so the streams are reset by hand.
  std::vector<std::string> none;
  setupMessageStreams(none, true);
}

}
