// A project moved into another folder: every value that names a file relative to it is
// rewritten to name the same file from there (the embedded files, the data files, the
// drawings, the files of matrices); expressions and absolute names stay, and the old values
// come back on request.
#include "editor/core/document_form.h"
#include "editor/core/plain_parser.h"
#include "editor/mainwindow/file_references.h"
#include "xmlhelper/namespaces.h"
#include <gtest/gtest.h>
#include <string>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;

namespace {

const std::string pv = std::string(" xmlns:pv=\"") + Plexary::plexaryURI + "\"";
const std::string gl = std::string(" xmlns:gl=\"") + Plexary::glimraURI + "\"";
const std::string flex = std::string(" xmlns:flex=\"") + Plexary::jorvakFlexibleBodyURI + "\"";
const std::string jv = std::string(" xmlns:jv=\"") + Plexary::jorvakURI + "\"";

// The tests compare this text as a whole with documentText(), so the declaration, the quotes and
// the final newline must be exactly as that function writes them.
std::string document(const std::string &body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root" + pv + gl + flex + jv + ">" + body + "</root>\n";
}

// The two folders are neighbours, so a name relative to A gets ../A/ in front to be found from B.
// Where in and out are equal, the value must stay. The tyre's file is a special case:
// ../tyres/t.tir means /work/tyres/t.tir from either folder, so the correct new name reads like
// the old one.
TEST(FileReferences, AMoveIntoAnotherFolderRewritesEveryRelativeFileName) {
  const struct {
      const char *what;
      std::string in, out;
  } cases[] = {
    {"embedded model and parameters", "<pv:Embed href=\"parts/a.jvkmx\" parameterHref=\"p.xml\"/>",
     "<pv:Embed href=\"../A/parts/a.jvkmx\" parameterHref=\"../A/p.xml\"/>"},
    {"a matrix from a file", "<m><pv:fromFile href=\"data/m.txt\"/></m>", "<m><pv:fromFile href=\"../A/data/m.txt\"/></m>"},
    {"an Inventor drawing, blanks kept", "<gl:ivFileName> 'scene.iv'\n</gl:ivFileName>",
     "<gl:ivFileName> '../A/scene.iv'\n</gl:ivFileName>"},
    {"a flexible body's data file", "<flex:inputDataFileName>\"ffr.h5\"</flex:inputDataFileName>",
     "<flex:inputDataFileName>\"../A/ffr.h5\"</flex:inputDataFileName>"},
    {"a tyre's data file, from a folder above", "<jv:inputDataFileName>\"../tyres/t.tir\"</jv:inputDataFileName>",
     "<jv:inputDataFileName>\"../tyres/t.tir\"</jv:inputDataFileName>"},
    {"a name with an expression part", "<pv:Embed href=\"part_{n}.jvkmx\"/>", "<pv:Embed href=\"part_{n}.jvkmx\"/>"},
    {"an expression", "<gl:ivFileName>dir + '/scene.iv'</gl:ivFileName>", "<gl:ivFileName>dir + '/scene.iv'</gl:ivFileName>"},
    {"two literals", "<gl:ivFileName>'a' + 'b.iv'</gl:ivFileName>", "<gl:ivFileName>'a' + 'b.iv'</gl:ivFileName>"},
    {"an absolute name", "<flex:inputDataFileName>\"/data/ffr.h5\"</flex:inputDataFileName>",
     "<flex:inputDataFileName>\"/data/ffr.h5\"</flex:inputDataFileName>"},
    {"an empty name", "<flex:inputDataFileName>\"\"</flex:inputDataFileName>",
     "<flex:inputDataFileName>\"\"</flex:inputDataFileName>"},
    {"an element of that name in another vocabulary", "<ivFileName>'scene.iv'</ivFileName>",
     "<ivFileName>'scene.iv'</ivFileName>"},
  };
  PlainParser parser;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The path given to the parser lies in /work/A, the folder that is passed below as the old
    // one.
    xercesc::DOMDocument *d = parser.parseString(document(c.in), "/work/A/project.jvkx");
    ASSERT_TRUE(d) << parser.lastError();
    const std::string before = documentText(d);
    // The result records what was replaced, with the old values. The restore takes this list and
    // no document, so it has to be used before d is released.
    const std::vector<ReplacedReference> replaced = rebaseFileReferences(d, QDir("/work/A"), QDir("/work/B"));
    EXPECT_EQ(documentText(d), document(c.out));
    restoreFileReferences(replaced);
    // Compared with the text taken from the same document earlier, not with the input, so this
    // checks the restore alone.
    EXPECT_EQ(documentText(d), before);
    parser.releaseDocument(d);
  }
}

// The document holds an embedded file and a data file on purpose: the general rewrite must offer
// only the first to its callback, although the move between folders handles both.
TEST(FileReferences, TheRecoveryRewriteStillSeesOnlyTheEmbeddedFiles) {
  PlainParser parser;
  xercesc::DOMDocument *d = parser.parseString(
    document("<pv:Embed href=\"a.jvkmx\"/><flex:inputDataFileName>\"ffr.h5\"</flex:inputDataFileName>"), "/w/p.jvkx");
  ASSERT_TRUE(d) << parser.lastError();
  std::vector<QString> seen;
  rewriteFileReferences(d, [&](const QString &value) -> std::optional<QString> {
    seen.push_back(value);
    // An empty optional leaves the value as it is; the callback only records what it is shown.
    return std::nullopt;
  });
  // Comparing the whole list also catches a value that is offered twice.
  EXPECT_EQ(seen, std::vector<QString>{"a.jvkmx"});
  parser.releaseDocument(d);
}

}
