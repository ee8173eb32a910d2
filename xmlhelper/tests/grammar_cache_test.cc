// The grammar cache of a catalog: used while it holds the schemas as they are, ignored (and
// the schemas compiled) when it is missing, stale, of another catalog or damaged; a parser
// from the cache validates exactly as one that compiled them.

#include <functional>
#include <string>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include "xmlhelper/tests/test_util.h"

using namespace Plexary;
using namespace xercesc;
using namespace XMLHelperTest;

namespace {

// The fixture catalog and a second namespace whose schema includes a part: the cache then
// depends on a catalog schema, an included one and the library's own imported ones.
class GrammarCacheTest : public TempDirTest {
  protected:
    void SetUp() override {
      TempDirTest::SetUp();
      writeFile("schema/part.xsd", part("xs:double"));
      writeFile("schema/cache.xsd",
                "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:cache' "
                "xmlns:c='urn:cache' elementFormDefault='qualified'>\n"
                "  <xs:include schemaLocation='part.xsd'/>\n"
                "  <xs:element name='Root'><xs:complexType><xs:sequence>\n"
                "    <xs:element ref='c:Leaf' maxOccurs='unbounded'/>\n"
                "  </xs:sequence></xs:complexType></xs:element>\n"
                "</xs:schema>\n");
      writeFile("catalog2.xml", "<catalog xmlns='urn:oasis:names:tc:entity:xmlns:xml:catalog'>\n"
                                "  <uri name='" + tns + "' uri='schema/test.xsd'/>\n"
                                "  <uri name='urn:cache' uri='schema/cache.xsd'/>\n"
                                "</catalog>\n");
      writeFile("leaf.xml", "<Root xmlns='urn:cache'>\n  <Leaf>1.5</Leaf>\n</Root>\n");
      writeFile("text-leaf.xml", "<Root xmlns='urn:cache'>\n  <Leaf>abc</Leaf>\n</Root>\n");
    }
    static std::string part(const std::string &leafType) {
      return "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:cache' "
             "elementFormDefault='qualified'>\n  <xs:element name='Leaf' type='" + leafType + "'/>\n</xs:schema>\n";
    }
    // Whether the document is valid for the parser; the error text otherwise.
    static std::string outcome(const std::shared_ptr<DOMParser> &parser, const std::string &file) {
      try {
        parser->parse(file);
        return "valid";
      } catch (const std::exception &ex) {
        return ex.what();
      }
    }
};

TEST_F(GrammarCacheTest, UsedOnlyWhileItHoldsTheSchemasAsTheyAre) {
  DOMParser::writeGrammarCache(bfs::path("catalog2.xml"), "g.cache");
  const std::string written = readFile("g.cache");
  struct Case {
    const char *name;
    std::function<void()> change; // of the state the cache was written in
    bool fromCache;
  };
  auto replaceInCache = [](const std::string &from, const std::string &to) {
    std::string c = readFile("g.cache");
    const size_t p = c.find(from);
    ASSERT_NE(p, std::string::npos) << from;
    writeFile("g.cache", c.replace(p, from.size(), to));
  };
  const std::vector<Case> cases{
      {"present", [] {}, true},
      {"missing", [] { bfs::remove("g.cache"); }, false},
      {"catalog schema edited",
       [] { writeFile("schema/cache.xsd", boost::replace_all_copy(readFile("schema/cache.xsd"), "unbounded", "9")); },
       false},
      // Edited to the same size: the content hash tells it.
      {"included schema edited", [] { writeFile("schema/part.xsd", part("xs:string")); }, false},
      {"another catalog", [] { writeFile("catalog2.xml", readFile("catalog.xml")); }, false},
      {"catalog entry to another file", [] {
         bfs::copy_file("schema/cache.xsd", "schema/copy.xsd");
         writeFile("catalog2.xml", boost::replace_all_copy(readFile("catalog2.xml"), "cache.xsd", "copy.xsd"));
       }, false},
      {"damaged pool", [&] {
         std::string c = readFile("g.cache");
         c[c.size() - 100] ^= 0x55;
         writeFile("g.cache", c);
       }, false},
      {"truncated", [] { writeFile("g.cache", readFile("g.cache").substr(0, 2000)); }, false},
      {"no cache file", [] { writeFile("g.cache", "<catalog/>\n"); }, false},
      {"other version of Xerces-C", [&] { replaceInCache("xerces\t", "xerces\t0."); }, false},
      {"head line damaged", [&] { replaceInCache("schema\t", "schema\tx"); }, false},
      {"a directory", [] {
         bfs::remove("g.cache");
         bfs::create_directory("g.cache");
       }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string partBefore = readFile("schema/part.xsd"), cacheBefore = readFile("schema/cache.xsd"),
                      catalogBefore = readFile("catalog2.xml");
    c.change();
    std::shared_ptr<DOMParser> parser;
    ASSERT_NO_THROW(parser = DOMParser::create(bfs::path("catalog2.xml"), "g.cache"));
    EXPECT_EQ(parser->grammarsFromCache(), c.fromCache);
    EXPECT_EQ(outcome(parser, "main.xml"), "valid");
    if (bfs::exists("schema/part.xsd") && readFile("catalog2.xml") == catalogBefore) {
      EXPECT_EQ(outcome(parser, "leaf.xml"), "valid");
      // The schemas as they are now decide, not the cache: a text leaf is valid only
      // after the edit to xs:string.
      const bool textLeaves = readFile("schema/part.xsd") == part("xs:string");
      EXPECT_EQ(outcome(parser, "text-leaf.xml") == "valid", textLeaves);
    }
    bfs::remove_all("g.cache");
    bfs::remove("schema/copy.xsd");
    writeFile("g.cache", written);
    writeFile("schema/part.xsd", partBefore);
    writeFile("schema/cache.xsd", cacheBefore);
    writeFile("catalog2.xml", catalogBefore);
  }
  // An empty name: no cache at all.
  EXPECT_FALSE(DOMParser::create(bfs::path("catalog2.xml"))->grammarsFromCache());
  // A schema file that is gone is reported as without a cache, not hidden by it.
  bfs::remove("schema/part.xsd");
  EXPECT_THROW(DOMParser::create(bfs::path("catalog2.xml"), "g.cache"), DOMEvalException);
}

// The files below the cache's directory are named relative to it: a copy of the directory
// (an installation of the build tree) keeps the cache valid.
TEST_F(GrammarCacheTest, CopyOfItsDirectoryKeepsItValid) {
  bfs::create_directories("tree/schema");
  for (const char *f : {"schema/test.xsd", "schema/cache.xsd", "schema/part.xsd", "catalog2.xml", "leaf.xml"})
    bfs::copy_file(f, bfs::path("tree") / f);
  DOMParser::writeGrammarCache(bfs::path("tree/catalog2.xml"), "tree/g.cache");
  bfs::rename("tree", "installed");
  auto parser = DOMParser::create(bfs::path("installed/catalog2.xml"), "installed/g.cache");
  EXPECT_TRUE(parser->grammarsFromCache());
  EXPECT_EQ(outcome(parser, "installed/leaf.xml"), "valid");
  EXPECT_EQ(readFile("installed/g.cache").find((dir / "tree").string()), std::string::npos);
}

// The schemas the library resolves itself are files the cache depends on like any other. Below
// its directory (an installation with its schema directory) they move with it: a moved tree
// keeps the cache valid. Elsewhere, once their directory is gone, the cache is not used and
// the schemas are compiled from the directory named now.
TEST_F(GrammarCacheTest, LibrarySchemasOfAMovedDirectoryAreNotTakenFromTheCache) {
  struct Case {
    const char *what;
    bfs::path catalogDir, schemaDir; // where the catalog (and the cache) and the library's schemas are
    bfs::path moved, to;             // the directory moved after the cache was written
    bool fromCache;
  } cases[] = {
      {"below the cache's directory", "tree", "tree/lib", "tree", "copy", true},
      {"elsewhere", ".", "lib1", "lib1", "lib2", false},
  };
  SchemaDirectoryNamed restore{bfs::path()};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    bfs::create_directories(c.catalogDir / "schema");
    if (c.catalogDir != ".")
      for (const char *f : {"schema/test.xsd", "schema/cache.xsd", "schema/part.xsd", "catalog2.xml"})
        bfs::copy_file(f, c.catalogDir / f);
    copyLibrarySchemas(c.schemaDir);
    setSchemaDirectory(c.schemaDir);
    DOMParser::writeGrammarCache(c.catalogDir / "catalog2.xml", c.catalogDir / "g.cache");
    bfs::rename(c.moved, c.to);
    const auto movedPath = [&c](const bfs::path &p) {
      return p == c.moved ? c.to : p.parent_path() == c.moved ? c.to / p.filename() : p;
    };
    setSchemaDirectory(movedPath(c.schemaDir));
    auto parser = DOMParser::create(movedPath(c.catalogDir) / "catalog2.xml", movedPath(c.catalogDir) / "g.cache");
    EXPECT_EQ(parser->grammarsFromCache(), c.fromCache);
    EXPECT_EQ(outcome(parser, "leaf.xml"), "valid");
    EXPECT_EQ(outcome(parser, "main.xml"), "valid");
    if (c.fromCache) {
      EXPECT_EQ(readFile(movedPath(c.catalogDir) / "g.cache").find((dir / c.moved).string()), std::string::npos);
    }
  }
}

// Documents of every kind of refusal give the same outcome, message and location, from the
// cache as from compiled schemas; so do the schema types of the valid ones.
TEST_F(GrammarCacheTest, CachedAndCompiledSchemasValidateAlike) {
  setenv("PLEXARY_ERROROUTPUT", "GCCNONE", 1);
  DOMParser::writeGrammarCache(bfs::path("catalog2.xml"), "g.cache");
  const std::string head = "<?xml version=\"1.0\"?>\n<Model xmlns=\"" + tns + "\">\n";
  const std::vector<std::pair<const char *, std::string>> documents{
      {"valid", head + "  <Body name='b'><mass>1</mass></Body>\n</Model>\n"},
      {"misspelt element", head + "  <Body><mas>1</mas></Body>\n</Model>\n"},
      {"undeclared element", head + "  <Bogus/>\n</Model>\n"},
      {"value of the wrong type", head + "  <Body>\n    <mass>heavy</mass>\n  </Body>\n</Model>\n"},
      {"element of an included schema", "<Root xmlns='urn:cache'>\n  <Leaf>x</Leaf>\n</Root>\n"},
      {"missing element", "<Root xmlns='urn:cache'/>\n"},
      {"undeclared root", "<Nope xmlns=\"" + tns + "\"/>\n"},
      {"unknown namespace", "<Model xmlns='http://example.org/unknown'/>\n"},
      {"DOCTYPE", "<?xml version=\"1.0\"?>\n<!DOCTYPE Model [<!ENTITY a \"aa\">]>\n<Model xmlns=\"" + tns +
                      "\">&a;</Model>\n"},
      {"external entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE Model [<!ENTITY e SYSTEM \"/etc/hostname\">]>\n"
                          "<Model xmlns=\"" + tns + "\">&e;</Model>\n"},
      {"schema location hint", "<Model xmlns='" + tns + "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                               "xsi:schemaLocation='urn:nothere nothere.xsd'>\n  <Body/>\n</Model>\n"},
  };
  auto compiled = DOMParser::create(bfs::path("catalog2.xml"));
  auto cached = DOMParser::create(bfs::path("catalog2.xml"), "g.cache");
  ASSERT_TRUE(cached->grammarsFromCache());
  for (auto &[name, xml] : documents) {
    SCOPED_TRACE(name);
    writeFile("doc.xml", xml);
    const std::string expected = outcome(compiled, "doc.xml");
    EXPECT_EQ(outcome(cached, "doc.xml"), expected);
    EXPECT_EQ(expected == "valid", std::string(name) == "valid") << expected;
  }
  auto doc = cached->parse("main.xml");
  DOMElement *rigid = child(child(doc->getDocumentElement(), "Group"), "RigidBody");
  EXPECT_TRUE(wrapElement(rigid)->isDerivedFrom(T % "BaseType"));
  EXPECT_FALSE(wrapElement(rigid)->isDerivedFrom(T % "OtherType"));
  EXPECT_TRUE(wrapAttr(wrapElement(child(doc->getDocumentElement(), "Body"))->getAttributeNode("scale"))
                  ->isDerivedFrom(PLEXARY % "fullEval"));
}

TEST_F(GrammarCacheTest, WritingFailsWithTheReason) {
  // Nothing to compile.
  try {
    DOMParser::writeGrammarCache(bfs::path(), "g.cache");
    FAIL();
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "A grammar cache needs a catalog: without one nothing is compiled.");
  }
  // A broken schema fails as it does for a parser.
  writeFile("schema/part.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n<xs:element/>\n</xs:schema>\n");
  EXPECT_THROW(DOMParser::writeGrammarCache(bfs::path("catalog2.xml"), "g.cache"), DOMEvalException);
  writeFile("schema/part.xsd", part("xs:double"));
  // A file that cannot be written: the message names it, no temporary file is left.
  bfs::create_directory("taken.cache");
  for (const char *file : {"nodir/g.cache", "taken.cache"}) {
    SCOPED_TRACE(file);
    try {
      DOMParser::writeGrammarCache(bfs::path("catalog2.xml"), file);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &ex) {
      EXPECT_EQ(std::string(ex.what()).rfind("Cannot write the grammar cache " + std::string(file) + ": ", 0), 0u)
          << ex.what();
    }
  }
  for (bfs::directory_iterator it("."), end; it != end; ++it)
    EXPECT_EQ(it->path().filename().string().find(".tmp"), std::string::npos) << it->path();
}

}
