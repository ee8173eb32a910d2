// Messages as a terminal and the status bar get them: the located errors of the echo view's
// HTML become "file:line: message", nothing of the markup stays, other text is kept.
#include "editor/core/plain_message.h"
#include <gtest/gtest.h>

using namespace JorvakGUI;

namespace {

// Feeds HTML snippets to plainMessage() and compares the plain text that comes out. Three located
// errors are built first and used in a table, alone or joined into a chain; the other rows cover
// markup, stray angle brackets and character references.
TEST(PlainMessage, LocatedErrorsKeepFileAndLine) {
  const QString at = "<span class=\"PLEXARY_ERROROUTPUT\"><a href=\"/m/p.jvkx?xpath=/{u}A[1]/{u}b[2]&line=27\">"
                     "/m/p.jvkx</a>: <span class=\"PLEXARY_MSG\">Unknown unit 'x'</span></span>";
  // The file name itself holds a question mark, so the name ends at "?xpath=" and not at the first
  // "?". The ecount is printed after the line number.
  const QString from = "<span class=\"PLEXARY_ERROROUTPUT PLEXARY_SSE\"><a href=\"/m/sub?x.jvkx?xpath=/{u}B[1]&ecount=2&line=3\">"
                       "/m/sub?x.jvkx</a>: <span class=\"PLEXARY_MSG\">included from here</span></span>";
  const QString noLine = "<span class=\"PLEXARY_ERROROUTPUT\"><a href=\"/m/p.jvkx?xpath=/\">/m/p.jvkx</a>: "
                         "<span class=\"PLEXARY_MSG\">Fatal error</span></span>";
  // Tags go before references are decoded, and decoding happens once: "&lt;b&gt;" ends as a
  // visible "<b>", and "&amp;lt;" as "&lt;".
  const struct {
      const char *what;
      QString html, plain;
  } cases[] = {
    {"one location", at, "/m/p.jvkx:27: Unknown unit 'x'"},
    {"a chain, after a prefix", "Preprocessing failed: " + at + "\n" + from,
     "Preprocessing failed: /m/p.jvkx:27: Unknown unit 'x'\n/m/sub?x.jvkx:3: [ecount=2]: included from here"},
    {"no line", noLine, "/m/p.jvkx: Fatal error"},
    {"echo view markup", "<span class=\"JORVAKGUI_ERROR\">Cannot start x</span>", "Cannot start x"},
    {"angle brackets of the text stay", "a <b> c < d and <!DOCTYPE>", "a  c < d and <!DOCTYPE>"},
    {"references become characters",
     "<span class=\"JORVAKGUI_ERROR\">File &quot;&quot;, line 1, in &lt;module&gt; &gt;&gt;&gt; it&#39;s &#x263A;</span>",
     "File \"\", line 1, in <module> >>> it's \u263A"},
    {"an escaped tag stays text", "&lt;b&gt;bold&lt;/b&gt; &amp;lt;", "<b>bold</b> &lt;"},
    {"no character, or not a reference", "&#0; &#xD800; &nbsp; a & b", "&#0; &#xD800; &nbsp; a & b"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(plainMessage(c.html).toStdString(), c.plain.toStdString()) << c.what;
}

}
