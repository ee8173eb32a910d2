/*
 * Checks the text that DOMEvalException::what() builds from a message, a stack of locations and
 * the subsequent-error flag. The form comes from the environment variable PLEXARY_ERROROUTPUT,
 * which belongs to the whole process, so each test sets it before it asks for a text. The tests of
 * the built-in forms hand over ready-made locations; the later ones parse small documents and let
 * the exception derive line and XPath from a node or a parser's locator, printed bare by a custom
 * format.
 */
#include <unistd.h>
#include "xmlhelper/tests/test_util.h"

using namespace Plexary;
using namespace xercesc;
using namespace XMLHelperTest;

namespace {

const std::string n = "http://example.org/n";
const NamespaceURI N(n);
const std::string pv = "/{" + std::string(plexaryURI) + "}";

using ExceptionTest = TempDirTest;

DOMEvalException located(std::vector<EmbedDOMLocator> locs, bool sse = false) {
  DOMEvalException ex("M");
  ex.getLocationStack() = std::move(locs);
  ex.setSubsequentError(sse);
  return ex;
}

TEST_F(ExceptionTest, MessageWithoutLocation) {
  // Without a location the format plays no part; even the empty one, which yields an empty text
  // once there is a location, leaves the message whole.
  for (const char *format : {"GCC", "GCCTTY", "HTMLXPATH", "", "$+{file}"}) {
    setenv("PLEXARY_ERROROUTPUT", format, 1);
    EXPECT_STREQ(DOMEvalException("just this").what(), "just this");
  }
}

TEST_F(ExceptionTest, Formats) {
  // The terminal form links to the absolute path although the location says just "a.xml", so the
  // expected text depends on the working directory.
  const std::string abs = (bfs::current_path() / "a.xml").string();
  struct Case {
    const char *format;
    // Each locator is file, line, count and XPath, the error's own place first, then the places
    // that include it. A 0 for line or count leaves that part out.
    std::vector<EmbedDOMLocator> locs;
    // The flag concerns the first location; those after it are written as subsequent ones even
    // when it is false. In the last row "later" is missing after "M" but follows "included from
    // here #4".
    bool sse;
    std::string what;
  } cases[] = {
      {"GCCNONE", {{"a.xml", 12, 0, "/x"}}, false, "a.xml:12: M"},
      {"GCCNONE", {{"a.xml", 0, 0, "/x"}}, false, "a.xml: M"},
      {"GCCNONE", {{"a.xml", 12, 2, "/x"}}, false, "a.xml:12: [ecount=2] M"},
      {"GCCNONE", {{"a.xml", 12, 0, "/x"}, {"b.xml", 3, 1, "/y"}, {"c.xml", 0, 0, "/z"}}, false,
       "a.xml:12: M\nb.xml:3: [ecount=1] included from here\nc.xml: included from here"},
      {"GCCTTY", {{"a.xml", 12, 0, "/x"}}, false,
       "\x1b]8;;file://" + abs + "\a\x1b[1ma.xml\x1b[0m\x1b]8;;\a\x1b[1m:12:\x1b[0m \x1b[1;31mM\x1b[0m"},
      {"GCCTTY", {{"a.xml", 12, 0, "/x"}}, true,
       "\x1b]8;;file://" + abs + "\a\x1b[1ma.xml\x1b[0m\x1b]8;;\a\x1b[1m:12:\x1b[0m M\x1b[0m"},
      {"GCCTTY", {{"a.xml", 0, 0, "/x"}, {"a.xml", 5, 2, "/y"}}, false,
       "\x1b]8;;file://" + abs + "\a\x1b[1ma.xml\x1b[0m\x1b]8;;\a\x1b[1m:\x1b[0m \x1b[1;31mM\n\x1b[0m"
       "\x1b]8;;file://" + abs + "\a\x1b[1ma.xml\x1b[0m\x1b]8;;\a\x1b[1m:5: [ecount=2]\x1b[0m included from here\x1b[0m"},
      {"HTMLFILELINE", {{"a.xml", 12, 0, "/x"}, {"b.xml", 0, 2, "/y"}}, false,
       "<span class=\"PLEXARY_ERROROUTPUT\"><a href=\"a.xml?line=12\">a.xml:12</a> <span class=\"PLEXARY_MSG\">M\n"
       "</span></span><span class=\"PLEXARY_ERROROUTPUT PLEXARY_SSE\"><a href=\"b.xml\">b.xml</a> [ecount=<span "
       "class=\"PLEXARY_ECOUNT\">2</span>] <span class=\"PLEXARY_MSG\">included from here</span></span>"},
      {"HTMLXPATH", {{"a.xml", 12, 3, "/{n}r[1]"}}, true,
       "<span class=\"PLEXARY_ERROROUTPUT PLEXARY_SSE\"><a href=\"a.xml?xpath=/{n}r[1]&ecount=3&line=12\">a.xml</a>: "
       "<span class=\"PLEXARY_MSG\">M</span></span>"},
      {"HTMLXPATH", {{"a.xml", 0, 0, "/"}}, false,
       "<span class=\"PLEXARY_ERROROUTPUT\"><a href=\"a.xml?xpath=/\">a.xml</a>: <span class=\"PLEXARY_MSG\">M</span></span>"},
      {"", {{"a.xml", 12, 0, "/x"}, {"b.xml", 1, 0, "/y"}}, false, ""},
      {"$+{file}|$+{line}|$+{xpath}", {{"a.xml", 12, 0, "/x"}}, false, "a.xml|12|/x"},
      {"$+{msg}(?{ecount} #$+{ecount}:)(?{sse} later:)", {{"a.xml", 1, 0, "/x"}, {"b.xml", 1, 4, "/y"}}, false,
       "M\nincluded from here #4 later"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.what);
    setenv("PLEXARY_ERROROUTPUT", c.format, 1);
    auto ex = located(c.locs, c.sse);
    EXPECT_EQ(ex.what(), c.what);
  }
  // GCC, the default, gives the terminal form only on a terminal.
  unsetenv("PLEXARY_ERROROUTPUT");
  // Copied into a string at once, since the temporary exception ends with this statement.
  const std::string gcc = located({{"a.xml", 12, 0, "/x"}}).what();
  // The expected form follows the run: GCCTTY when standard output is a terminal, GCCNONE when it
  // goes to a pipe or file.
  setenv("PLEXARY_ERROROUTPUT", isatty(1) ? "GCCTTY" : "GCCNONE", 1);
  EXPECT_EQ(gcc, located({{"a.xml", 12, 0, "/x"}}).what());
}

// In the HTML forms the message, the file and the XPath are text: markup in them is shown as
// written, and a located error quoted in the message keeps its link. The other forms are as
// written.
TEST_F(ExceptionTest, HTMLFormsEscapeTheirText) {
  // An error already formatted as HTML. It comes back unchanged in all three expected texts, while
  // the markup before it in the same message is escaped in the two HTML forms.
  const std::string quoted = "<span class=\"PLEXARY_ERROROUTPUT\"><a href=\"b.xml?xpath=/\">b.xml</a>: "
                             "<span class=\"PLEXARY_MSG\">inner</span></span>";
  struct Case {
    const char *format;
    std::string what;
  } cases[] = {
    {"HTMLXPATH", "<span class=\"PLEXARY_ERROROUTPUT\"><a href=\"d&quot;&lt;a&gt;.xml?xpath=/{n}r[@x=&quot;1&amp;2&quot;]"
                  "&line=3\">d&quot;&lt;a&gt;.xml</a>: <span class=\"PLEXARY_MSG\">&lt;img src=&quot;probe.png&quot;&gt;"
                  "&lt;b&gt;BOLD&lt;script&gt;x " + quoted + "</span></span>"},
    {"HTMLFILELINE", "<span class=\"PLEXARY_ERROROUTPUT\"><a href=\"d&quot;&lt;a&gt;.xml?line=3\">d&quot;&lt;a&gt;.xml:3</a> "
                     "<span class=\"PLEXARY_MSG\">&lt;img src=&quot;probe.png&quot;&gt;&lt;b&gt;BOLD&lt;script&gt;x " +
                     quoted + "</span></span>"},
    {"GCCNONE", "d\"<a>.xml:3: <img src=\"probe.png\"><b>BOLD<script>x " + quoted},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    setenv("PLEXARY_ERROROUTPUT", c.format, 1);
    DOMEvalException ex("<img src=\"probe.png\"><b>BOLD<script>x " + quoted);
    // The quotation marks in the file name and XPath would end the href early if left as they are.
    ex.getLocationStack() = {{"d\"<a>.xml", 3, 0, "/{n}r[@x=\"1&2\"]"}};
    EXPECT_EQ(ex.what(), c.what);
  }
}

TEST_F(ExceptionTest, MessageAndFlagChangesShowInWhat) {
  setenv("PLEXARY_ERROROUTPUT", "HTMLFILELINE", 1);
  auto ex = located({{"a.xml", 1, 0, "/x"}});
  // what() is read once before the changes, so a text kept from this call would fail the checks
  // after the setters.
  EXPECT_EQ(std::string(ex.what()).find("PLEXARY_SSE"), std::string::npos);
  ex.setSubsequentError(true);
  ex.setMessage("N");
  EXPECT_NE(std::string(ex.what()).find("PLEXARY_SSE"), std::string::npos);
  EXPECT_NE(std::string(ex.what()).find(">N<"), std::string::npos);
  DOMEvalException copy(ex);
  EXPECT_STREQ(copy.what(), ex.what());
  EXPECT_EQ(copy.getLocationStack()[0].getLineNumber(), 1u);
}

TEST_F(ExceptionTest, LocationsOfNodes) {
  // A count of 0 prints as nothing, hence the "::" after the line in most texts below.
  setenv("PLEXARY_ERROROUTPUT", "$+{file}:$+{line}:$+{ecount}:$+{xpath}: $+{msg}", 1);
  auto parser = DOMParser::create();
  auto doc = parseText(parser, "<r xmlns='" + n + "'>\n  <a at='1'/>\n  <c>\n    <d/>\n  </c>\n</r>\n", "main.xml");
  DOMElement *r = doc->getDocumentElement();
  DOMElement *a = r->getFirstElementChild();
  DOMElement *c = a->getNextElementSibling();
  DOMElement *d = c->getFirstElementChild();
  const std::string rx = "/{" + n + "}r[1]";

  EXPECT_STREQ(DOMEvalException("E", a).what(), ("main.xml:2::" + rx + "/{" + n + "}a[1]: E").c_str());
  // An attribute takes the line of its element and adds /@at to that element's XPath.
  EXPECT_STREQ(DOMEvalException("E", wrapElement(a)->getAttributeNode("at")).what(),
               ("main.xml:2::" + rx + "/{" + n + "}a[1]/@at: E").c_str());
  DOMEvalException atDoc("E");
  atDoc.appendContext(doc.get(), 7);
  EXPECT_STREQ(atDoc.what(), "main.xml:7::/: E");
  EXPECT_EQ(DOMEvalException("E", a).getNodeType(), DOMNode::ELEMENT_NODE);
  EXPECT_EQ(DOMEvalException("E").getNodeType(), -1);
  try {
    // a is empty, so the node passed is the white space before it, a text node.
    DOMEvalException("E", a->getFirstChild() ? a->getFirstChild() : r->getFirstChild());
    FAIL();
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "DOMEvalException::appendContext can only be called for element and attribute nodes.");
  }

  // c and its subtree stand in place of the second Embed element of r, repeated (count 3),
  // read from inc.xml; the Embed element was on line 9 of main.xml.
  wrapElement(c)->setOriginalFilename("inc.xml");
  // This 2 returns as the index in Embed[2]; the 3 and 9 set next return as count and line in
  // "main.xml:9:3:".
  wrapElement(c)->setEmbedXPathCount(2);
  wrapElement(c)->setEmbedCountNumber(3);
  wrapElement(c)->setOriginalElementLineNumber(9);
  // The path splits at c: in inc.xml it starts anew there, and the second location runs from r to
  // the Embed element that c replaced.
  EXPECT_STREQ(DOMEvalException("E", d).what(),
               ("inc.xml:4::/{" + n + "}c[1]/{" + n + "}d[1]: E\n" + "main.xml:9:3:" + rx + pv +
                "Embed[2]: included from here")
                   .c_str());
  // A line is taken from the argument only when the element has none.
  DOMElement *fresh = wrapDocument(doc.get())->createElement(N % "fresh");
  r->appendChild(fresh);
  DOMEvalException ex("E");
  ex.appendContext(fresh, 33);
  ex.appendContext(d, 33);
  ASSERT_EQ(ex.getLocationStack().size(), 3u);
  EXPECT_EQ(ex.getLocationStack()[0].getLineNumber(), 33u);
  EXPECT_EQ(ex.getLocationStack()[1].getLineNumber(), 4u);
}

// A parser error whose related node is a text node.
class TextLocator : public DOMLocator {
  public:
    explicit TextLocator(DOMNode *n_) : n(n_) {}
    // The test's document is a single line, so a 21 in the text can only come from this locator.
    XMLFileLoc getLineNumber() const override { return 21; }
    XMLFileLoc getColumnNumber() const override { return 1; }
    XMLFilePos getByteOffset() const override { return 0; }
    XMLFilePos getUtf16Offset() const override { return 0; }
    DOMNode *getRelatedNode() const override { return n; }
    const XMLCh *getURI() const override { return nullptr; }

  private:
    DOMNode *n;
};

// The parser reports errors of elements it refuses (and of content that ends too early) at
// the text before them: the line is the parser's, the XPath that of the element before the
// text (or of the parent when there is none).
TEST_F(ExceptionTest, ParseErrorOnTextIsReportedAtTheParsersLine) {
  setenv("PLEXARY_ERROROUTPUT", "$+{line}|$+{xpath}", 1);
  auto doc = parseText(DOMParser::create(), "<r xmlns='" + n + "'>t0<a/><?pi?>t1<b/></r>");
  DOMElement *r = doc->getDocumentElement();
  const std::string rx = "/{" + n + "}r[1]";
  DOMNode *t0 = r->getFirstChild();
  DOMNode *t1 = r->getLastChild()->getPreviousSibling();
  ASSERT_EQ(t1->getNodeType(), DOMNode::TEXT_NODE);
  // Going back from t1, the instruction is passed over and a is the nearest element.
  DOMEvalException atT1("E", TextLocator(t1));
  EXPECT_STREQ(atT1.what(), ("21|" + rx + "/{" + n + "}a[1]").c_str()); // not the line of a
  EXPECT_EQ(atT1.getNodeType(), DOMNode::TEXT_NODE);
  DOMEvalException atT0("E", TextLocator(t0));
  EXPECT_STREQ(atT0.what(), ("21|" + rx).c_str());
  // Our own locators and locators without node carry no location.
  EXPECT_TRUE(DOMEvalException("E", EmbedDOMLocator("a.xml", 1, 0, "/")).getLocationStack().empty());
  EXPECT_TRUE(DOMEvalException("E", TextLocator(nullptr)).getLocationStack().empty());
}

}
