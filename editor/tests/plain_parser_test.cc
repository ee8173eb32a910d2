// The editor's parser: whole documents only, no nesting beyond the limit, file names kept as
// they are (no URL decoding).
#include "editor/core/plain_parser.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/element_walk.h"
#include "xmlhelper/parse_errors.h"
#include "xmlhelper/xerces_internals.h"
#include <gtest/gtest.h>
#include <vector>
#include <sys/stat.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

using namespace JorvakGUI;

namespace {

std::string nested(int levels, const std::string &between = "") {
  std::string s;
  for (int i = 0; i < levels; ++i)
    s += "<a>" + between;
  for (int i = 0; i < levels; ++i)
    s += "</a>";
  return s;
}

struct RefusedCase {
    const char *name;
    std::string text;
    std::string error; // a part of the message
};

const std::string doctypeRefused = Plexary::doctypeRefusedMessage;

// What every parser of the suite refuses, refused by the editor's as well, in memory and in
// a file, with the place of the fault.
TEST(PlainParser, RefusesBadDocuments) {
  jorvak_test::TestDirectory dir;
  // An entity naming a FIFO would block the parse if it were ever opened.
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY l0 \"ha\">\n";
  for (int i = 1; i < 10; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k)
      laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n<r>&l9;</r>\n";
  const RefusedCase cases[] = {
    {"truncated", "<r><a>k</a><b>x</r>", "line 1, column "},
    {"cut off", "<r><a>k</a>", "line 1, column "},
    {"empty", "", ""},
    {"1001 levels", nested(1001), "The elements are nested deeper than 1000 levels."},
    // Refused at the first element too deep, while parsing: its line is known.
    {"100000 levels", nested(100000, "\n"), "line 1001, column 4: The elements are nested deeper than 1000 levels."},
    {"external entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + fifo + "\">]>\n<r>&e;</r>\n",
     "line 2, column 10: " + doctypeRefused},
    {"billion laughs", laughs, "line 2, column 10: " + doctypeRefused},
    {"DOCTYPE after a comment", "<!-- c -->\n<!DOCTYPE r>\n<r/>", "line 2, column 10: " + doctypeRefused},
    {"byte that is no UTF-8 on line 15", std::string(14, '\n') + "<r>ab\xFF</r>\n",
     "line 15, column 6: The byte 0xFF is not valid UTF-8"},
    {"truncated UTF-8 sequence", "<r>\n\xC3</r>", "line 2, column 1: The byte 0xC3 is not valid UTF-8"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PlainParser parser;
    EXPECT_EQ(parser.parseString(c.text, "/tmp/x.xml"), nullptr);
    EXPECT_NE(parser.lastError().find(c.error), std::string::npos) << parser.lastError();
    EXPECT_FALSE(parser.lastError().empty());
    jorvak_test::writeFile(dir / "case.xml", c.text);
    EXPECT_EQ(parser.parseFile(dir / "case.xml"), nullptr);
    EXPECT_NE(parser.lastError().find(c.error), std::string::npos) << parser.lastError();
  }
  // A FIFO as the file itself is no document either.
  PlainParser parser;
  EXPECT_EQ(parser.parseFile(fifo), nullptr);
  EXPECT_EQ(parser.lastError(), fifo + " is not a regular file.");
}

TEST(PlainParser, AcceptsTheLimitAndCountsDepth) {
  PlainParser parser;
  auto *doc = parser.parseString(nested(1000), "/tmp/x.xml");
  ASSERT_NE(doc, nullptr) << parser.lastError();
  EXPECT_EQ(PlainParser::elementDepth(doc), 1000);
  auto *flat = parser.parseString("<r><a/><b><c/></b><d/></r>", "/tmp/y.xml");
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(PlainParser::elementDepth(flat), 3);
  parser.releaseDocument(flat);
}

TEST(PlainParser, FileNamesWithURLCharactersStayAsWritten) {
  jorvak_test::TestDirectory dir;
  // "%41" would decode to "A": a file of that name must not be read instead.
  const std::string odd = dir / "a#b %41?.xml";
  jorvak_test::writeFile(odd, "<odd/>");
  jorvak_test::writeFile(dir / "a#b A?.xml", "<other/>");
  PlainParser parser;
  auto *doc = parser.parseFile(odd);
  ASSERT_NE(doc, nullptr) << parser.lastError();
  Plexary::X x;
  EXPECT_EQ(x % doc->getDocumentElement()->getLocalName(), "odd");
  EXPECT_EQ(Plexary::wrapDocument(doc)->getDocumentFilename().string(), odd);
}

TEST(PlainParser, MissingFileIsAnError) {
  jorvak_test::TestDirectory dir;
  PlainParser parser;
  EXPECT_EQ(parser.parseFile(dir / "missing.xml"), nullptr);
  EXPECT_FALSE(parser.lastError().empty());
}

// Where Xerces-C's scanner cannot be read (forced here), each element's line and the place of
// the first element too deep come from the offsets Xerces-C gives: the same as the scanner's,
// after LF, CR LF and CR line ends and in a start tag over two lines.
TEST(PlainParser, XercesCsOwnCallsGiveTheSameLines) {
  auto lines = [](const std::string &text) {
    PlainParser parser;
    xercesc::DOMDocument *doc = parser.parseString(text, "/tmp/x.xml");
    std::vector<std::string> seen;
    if (!doc)
      return std::vector<std::string>{parser.lastError()};
    xercesc::DOMDocument *copy = static_cast<xercesc::DOMDocument *>(doc->cloneNode(true));
    PlainParser::copyLineNumbers(doc->getDocumentElement(), copy->getDocumentElement());
    Plexary::Detail::forEachElement(copy->getDocumentElement(), [&](xercesc::DOMElement *e, int) {
      seen.push_back(Plexary::wrapElement(e)->getEmbedData("Plexary_LineNr"));
      return true;
    });
    copy->release();
    return seen;
  };
  const struct {
      const char *name;
      std::string text;
      std::vector<std::string> lines;
  } cases[] = {
      {"line ends", "<?xml version='1.0'?>\r\n<r>\r\n <a/>\r<b\n x='1'>\n\n<c/></b><d/></r>",
       {"2", "3", "5", "7", "7"}},
      {"too deep", nested(1001, "\r\n"), {"line 1001, column 4: The elements are nested deeper than 1000 levels."}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lines(c.text), c.lines);
    Plexary::Detail::PublicXercesCallsOnly publicCalls;
    EXPECT_FALSE(Plexary::Detail::usesXercesInternals());
    EXPECT_EQ(lines(c.text), c.lines);
  }
}

}
