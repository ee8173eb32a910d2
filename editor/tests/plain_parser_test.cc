// The editor's parser: whole documents only, no nesting beyond the limit, file names kept as
// they are (no URL decoding).
#include "editor/core/plain_parser.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

using namespace JorvakGUI;

namespace {

std::string nested(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i)
    s += "<a>";
  for (int i = 0; i < levels; ++i)
    s += "</a>";
  return s;
}

struct RefusedCase {
    const char *name;
    std::string text;
    std::string error; // a part of the message
};

TEST(PlainParser, RefusesBadDocuments) {
  const RefusedCase cases[] = {
    {"truncated", "<r><a>k</a><b>x</r>", "line 1, column "},
    {"cut off", "<r><a>k</a>", "line 1, column "},
    {"empty", "", ""},
    {"1001 levels", nested(1001), "The elements are nested deeper than 1000 levels."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PlainParser parser;
    EXPECT_EQ(parser.parseString(c.text, "/tmp/x.xml"), nullptr);
    EXPECT_NE(parser.lastError().find(c.error), std::string::npos) << parser.lastError();
    EXPECT_FALSE(parser.lastError().empty());
  }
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

TEST(PlainParser, RefusesWhatIsNoRegularFileWithoutOpeningIt) {
  // A FIFO nobody writes into would block the open for ever.
  jorvak_test::TestDirectory dir;
  const std::string fifo = dir / "project.jvkx";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string &path : {fifo, std::string(dir.path()), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    PlainParser parser;
    EXPECT_EQ(parser.parseFile(path), nullptr);
    EXPECT_EQ(parser.lastError(), "not a regular file");
  }
}

}
