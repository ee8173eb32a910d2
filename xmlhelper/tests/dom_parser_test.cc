#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <functional>
#include <system_error>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/dom/DOMTypeInfo.hpp>
#include "testsupport/child_process.h"
#include "xmlhelper/location_record.h"
#include "xmlhelper/parse_errors.h"
#include "xmlhelper/tests/test_util.h"
#include "xmlhelper/xerces_internals.h"
#include "xmlhelper/xml_file_lock.h"

using namespace Plexary;
using namespace xercesc;
using namespace XMLHelperTest;

namespace {

using ParserTest = TempDirTest;

// All elements of a tree in document order.
void collect(DOMElement *e, std::vector<DOMElement *> &all) {
  all.push_back(e);
  for (DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
    collect(c, all);
}
std::vector<DOMElement *> allElements(DOMDocument *doc) {
  std::vector<DOMElement *> all;
  collect(doc->getDocumentElement(), all);
  return all;
}

// Number of processing instructions anywhere in the document.
int countPIs(DOMNode *n) {
  int count = n->getNodeType() == DOMNode::PROCESSING_INSTRUCTION_NODE ? 1 : 0;
  for (DOMNode *c = n->getFirstChild(); c; c = c->getNextSibling())
    count += countPIs(c);
  return count;
}

// Number of text nodes of blanks only anywhere below n.
int blankTextsIn(DOMNode *n) {
  int count = 0;
  for (DOMNode *c = n->getFirstChild(); c; c = c->getNextSibling())
    if (c->getNodeType() == DOMNode::TEXT_NODE)
      count += (X() % c->getNodeValue()).find_first_not_of(" \t\r\n") == std::string::npos;
    else
      count += blankTextsIn(c);
  return count;
}

std::vector<EmbedDataMap> embedDataOfAll(DOMDocument *doc) {
  std::vector<EmbedDataMap> maps;
  for (DOMElement *e : allElements(doc))
    maps.push_back(Detail::getEmbedDataMap(e));
  return maps;
}

TEST_F(ParserTest, ValidatingParseResolvesCatalogAndIncludes) {
  auto parser = DOMParser::create(bfs::path("catalog.xml"));
  EXPECT_EQ(parser->getCatalog().at(tns), bfs::absolute("schema/test.xsd"));
  std::vector<bfs::path> deps;
  auto doc = parser->parse("main.xml", &deps);

  DOMElement *root = doc->getDocumentElement();
  EXPECT_EQ(wrapElement(root)->getTagName(), T % "Model");
  std::vector<FQN> children;
  for (DOMElement *c = root->getFirstElementChild(); c; c = c->getNextElementSibling())
    children.push_back(wrapElement(c)->getTagName());
  EXPECT_EQ(children, (std::vector<FQN>{T % "Body", T % "Group", T % "Body"}));
  DOMElement *group = child(root, "Group");
  DOMElement *rigid = child(group, "RigidBody");
  DOMElement *leaf = child(group, "Other");
  ASSERT_TRUE(rigid && leaf);
  EXPECT_EQ(wrapElement(leaf)->getAttribute("name"), "leaf");
  EXPECT_EQ(doc->getElementsByTagNameNS(X() % xincludeURI, X() % "include")->getLength(), 0u);

  // Includes below the working directory are recorded relative to it, depth first.
  EXPECT_EQ(deps, (std::vector<bfs::path>{"sub/part.xml", "sub/leaf.xml"}));

  // Every element knows its line and its file, the included ones too.
  DOMElement *b1 = child(root, "Body");
  struct Case {
    DOMElement *e;
    int line;
    bfs::path file;
  } cases[] = {
      {root, 2, "main.xml"},      {b1, 3, "main.xml"},          {child(b1, "mass"), 4, "main.xml"},
      {group, 2, "sub/part.xml"}, {rigid, 3, "sub/part.xml"},   {leaf, 3, "sub/leaf.xml"},
      {wrapElement(group)->getNextElementSiblingNamed(T % "Body"), 7, "main.xml"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(wrapElement(c.e)->getRootXPathExpression());
    EXPECT_EQ(wrapElement(c.e)->getLineNumber(), c.line);
    EXPECT_EQ(wrapElement(c.e)->sourceOfElement(), c.file);
  }
  // The included roots name the line of their include element.
  EXPECT_EQ(wrapElement(group)->getOriginalElementLineNumber(), 6);
  EXPECT_EQ(wrapElement(leaf)->getOriginalElementLineNumber(), 5);
  EXPECT_EQ(wrapDocument(doc.get())->getDocumentFilename(), "main.xml");
  EXPECT_EQ(wrapDocument(doc.get())->getParser(), parser);
}

// The schemas the library resolves itself (the fixture schema imports the XInclude and the
// library's namespaces) come from the directory named while the parser is made: a copy serves
// once the directory named before is removed, a removed one is named in the error, and an
// empty name goes back to the installation's.
TEST_F(ParserTest, LibrarySchemasComeFromTheDirectoryNamed) {
  copyLibrarySchemas("first");
  copyLibrarySchemas("second");
  const std::string removed = "unable to open primary document entity '" + (dir / "first").string() + "/";
  struct Case {
    const char *what;
    bfs::path schemaDir;
    std::function<void()> before;
    std::string error; // empty: the fixture model is valid
  } cases[] = {
      {"a copy", "first", [] {}, ""},
      {"another copy, the first removed", "second", [] { bfs::remove_all("first"); }, ""},
      {"the removed copy", "first", [] {}, removed},
      {"the installation's", "", [] {}, ""},
  };
  SchemaDirectoryNamed restore{bfs::path()};
  bfs::path named;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    // A relative name is taken from the working directory at once.
    EXPECT_EQ(setSchemaDirectory(c.schemaDir), named);
    named = c.schemaDir.empty() ? bfs::path() : dir / c.schemaDir;
    std::string error;
    try {
      DOMParser::create(bfs::path("catalog.xml"))->parse("main.xml");
    } catch (const DOMEvalException &ex) {
      error = ex.what();
    }
    if (c.error.empty())
      EXPECT_EQ(error, "");
    else
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST_F(ParserTest, IncludePathsAndIncludeAsRoot) {
  // An include standing for the document element is replaced too.
  writeFile("rootinc.xml", "<xi:include xmlns:xi='http://www.w3.org/2001/XInclude' href='sub/leaf.xml'/>");
  std::vector<bfs::path> deps;
  auto doc = DOMParser::create(bfs::path("catalog.xml"))->parse("rootinc.xml", &deps);
  EXPECT_EQ(wrapElement(doc->getDocumentElement())->getTagName(), T % "Other");
  EXPECT_EQ(wrapElement(doc->getDocumentElement())->sourceOfElement(), "sub/leaf.xml");
  EXPECT_EQ(deps, std::vector<bfs::path>{"sub/leaf.xml"});

  // Files outside the working directory are recorded with their absolute names.
  bfs::create_directories("other");
  bfs::current_path("other");
  deps.clear();
  DOMParser::create()->parse(dir / "main.xml", &deps);
  EXPECT_EQ(deps, (std::vector<bfs::path>{dir / "sub/part.xml", dir / "sub/leaf.xml"}));
  // Without XInclude processing the include elements stay and nothing is recorded.
  deps.clear();
  auto raw = DOMParser::create()->parse(dir / "main.xml", &deps, false);
  EXPECT_TRUE(deps.empty());
  EXPECT_TRUE(wrapElement(raw->getDocumentElement())->getFirstElementChildNamed(XINCLUDE % "include"));
}

TEST_F(ParserTest, ErrorInIncludedFileNamesEveryPlace) {
  setenv("PLEXARY_ERROROUTPUT", "GCCNONE", 1);
  auto parser = DOMParser::create(bfs::path("catalog.xml"));
  auto doc = parser->parse("main.xml");
  DOMElement *leaf = child(child(doc->getDocumentElement(), "Group"), "Other");
  DOMEvalException ex("bad leaf", leaf);
  const std::string pv = "{" + std::string(plexaryURI) + "}";
  ASSERT_EQ(ex.getLocationStack().size(), 3u);
  EXPECT_EQ(ex.getLocationStack()[0].getRootXPathExpression(), "/{" + tns + "}Other[1]");
  EXPECT_EQ(ex.getLocationStack()[1].getRootXPathExpression(), "/{" + tns + "}Group[1]/" + pv + "Embed[0]");
  EXPECT_EQ(ex.getLocationStack()[2].getRootXPathExpression(), "/{" + tns + "}Model[1]/" + pv + "Embed[0]");
  EXPECT_STREQ(ex.what(), "sub/leaf.xml:3: bad leaf\n"
                          "sub/part.xml:5: included from here\n"
                          "main.xml:6: included from here");
}

// A table of broken inputs: each gives the documented error with its location and none
// crashes.
TEST_F(ParserTest, MalformedInputsGiveLocatedErrors) {
  setenv("PLEXARY_ERROROUTPUT", "GCCNONE", 1);
  const std::string head = "<?xml version=\"1.0\"?>\n<Model xmlns=\"" + tns +
                           "\" xmlns:xi=\"http://www.w3.org/2001/XInclude\">\n";
  struct Case {
    const char *name;
    std::map<std::string, std::string> files; // file name -> content; "main.xml" is parsed
    std::string what;                         // expected what(), "" = only check that it throws
    bool domEval;                             // a DOMEvalException (else std::runtime_error)
  } cases[] = {
      {"not well-formed", {{"main.xml", head + "  <Body>\n</Model>\n"}}, "", true},
      {"schema-invalid", {{"main.xml", head + "  <Bogus/>\n</Model>\n"}}, "", true},
      {"missing include",
       {{"main.xml", head + "  <xi:include href=\"nothere.xml\"/>\n</Model>\n"}},
       "main.xml:3: XML document nothere.xml not found",
       true},
      {"unknown catalog entry",
       {{"main.xml", "<?xml version=\"1.0\"?>\n<Model xmlns=\"http://example.org/unknown\"/>\n"}}, "", true},
      {"include of itself",
       {{"main.xml", head + "  <xi:include href=\"main.xml\"/>\n</Model>\n"}},
       "main.xml:3: XInclude loop: the file main.xml includes itself (directly or through other files).",
       true},
      {"include loop through another file",
       {{"main.xml", head + "  <xi:include href=\"sub/b.xml\"/>\n</Model>\n"},
        {"sub/b.xml", "<Group xmlns=\"" + tns +
                          "\" xmlns:xi=\"http://www.w3.org/2001/XInclude\">\n<xi:include href=\"../main.xml\"/>\n</Group>\n"}},
       "sub/b.xml:2: XInclude loop: the file sub/../main.xml includes itself (directly or through other files).\n"
       "main.xml:3: included from here",
       true},
      {"include with xpointer",
       {{"main.xml", head + "  <xi:include href=\"sub/leaf.xml\" xpointer=\"x\"/>\n</Model>\n"}},
       "main.xml:3: Unsupported attribute 'xpointer=\"x\"' of an XInclude element: only 'href' is supported.",
       true},
      {"include with fallback",
       {{"main.xml", head + "  <xi:include href=\"sub/leaf.xml\">\n<xi:fallback/></xi:include>\n</Model>\n"}},
       "main.xml:4: Unsupported child element {http://www.w3.org/2001/XInclude}fallback of an XInclude element: "
       "an include has no content.",
       true},
      {"include with parse=text",
       {{"main.xml", head + "  <xi:include href=\"sub/leaf.xml\" parse=\"text\"/>\n</Model>\n"}},
       "main.xml:3: Unsupported attribute 'parse=\"text\"' of an XInclude element: only 'href' is supported.",
       true},
      {"error in included file",
       {{"main.xml", head + "  <xi:include href=\"sub/bad.xml\"/>\n</Model>\n"},
        {"sub/bad.xml", "<Group xmlns=\"" + tns + "\">\n\n<Bogus/></Group>\n"}},
       "", true},
      {"entity bomb",
       {{"main.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE Model [\n<!ENTITY a \"aaaaaaaaaa\">\n"
                     "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
                     "]>\n<Model xmlns=\"" + tns + "\">&c;</Model>\n"}},
       "main.xml:2: Fatal error: " + std::string(doctypeRefusedMessage), true},
      {"empty file", {{"main.xml", ""}}, "", true},
      {"undeclared root", {{"main.xml", "<Nope xmlns=\"" + tns + "\"/>\n"}},
       "main.xml:1: Error: no declaration found for element 'Nope'", true},
      {"undeclared root after a comment", {{"main.xml", "<?xml version=\"1.0\"?>\n<!-- c -->\n<Nope xmlns=\"" + tns + "\"/>\n"}},
       "main.xml:3: Error: no declaration found for element 'Nope'", true},
      // The parser stands after the instruction or comment: its line, the XPath of the parent.
      {"refused element after an instruction",
       {{"main.xml", head + "  <Body/><?other data?><Bogus/>\n</Model>\n"}},
       "main.xml:3: Error: no declaration found for element 'Bogus'", true},
      {"refused element after a comment",
       {{"main.xml", head + "  <Body/>\n  <!-- c --><Bogus/>\n</Model>\n"}},
       "main.xml:4: Error: no declaration found for element 'Bogus'", true},
      // A content model is checked at the parent's end tag: the child it names is at its own line.
      {"child out of order",
       {{"main.xml", head + "  <Body>\n    <inertia>1</inertia>\n    <mass>2</mass>\n  </Body>\n</Model>\n"}},
       "main.xml:5: Error: element 'mass' is out of order in 'Body': it goes before 'inertia'.", true},
      {"prefixed child out of order",
       {{"main.xml", head + "  <Body xmlns:t=\"" + tns + "\">\n    <t:inertia>1</t:inertia>\n\n    <t:mass>2</t:mass>\n  </Body>\n</Model>\n"}},
       "main.xml:6: Error: element 'mass' is out of order in 'Body': it goes before 'inertia'.", true},
      {"child twice",
       {{"main.xml", head + "  <Body>\n    <mass>1</mass>\n    <mass>2</mass>\n  </Body>\n</Model>\n"}},
       "main.xml:4: Error: element 'mass' may appear only once in 'Body'.", true},
      {"malformed location data",
       {{"main.xml", head + "  <?Plexary_LineNr abc?>\n  <Body/>\n</Model>\n"}},
       "main.xml: The location data Plexary_LineNr of element {" + tns + "}Body is not an integer: 'abc'.", true},
      {"external entity",
       {{"main.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE Model [<!ENTITY e SYSTEM \"/etc/hostname\">]>\n<Model xmlns=\"" +
                         tns + "\">&e;</Model>\n"}},
       "main.xml:2: Fatal error: " + std::string(doctypeRefusedMessage), true},
      // The transcoder reads ahead: its error would name line 1.
      {"byte that is no UTF-8 on line 15",
       {{"main.xml", head + std::string(12, '\n') + "  <Body name=\"a\xC3\"/>\n</Model>\n"}},
       "main.xml:15: Fatal error: The byte 0xC3 is not valid UTF-8, the encoding the document is read in.",
       true},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    for (auto &[file, content] : c.files)
      writeFile(file, content);
    auto parser = DOMParser::create(bfs::path("catalog.xml"));
    try {
      parser->parse("main.xml");
      ADD_FAILURE() << "no error";
    } catch (const DOMEvalException &ex) {
      EXPECT_TRUE(c.domEval) << ex.what();
      if (!c.what.empty())
        EXPECT_EQ(ex.what(), c.what);
      else {
        // Parser errors name the input file and a line.
        ASSERT_FALSE(ex.getLocationStack().empty()) << ex.what();
        EXPECT_GT(ex.getLocationStack()[0].getLineNumber(), 0u) << ex.what();
        EXPECT_TRUE(ex.getMessage().rfind("Error: ", 0) == 0 || ex.getMessage().rfind("Fatal error: ", 0) == 0)
            << ex.getMessage();
      }
    }
    // The parser stays usable after a failed parse.
    EXPECT_NO_THROW(parser->parse("sub/leaf.xml"));
  }
}

TEST_F(ParserTest, ParseErrorIsLocatedAtFileLineAndElement) {
  setenv("PLEXARY_ERROROUTPUT", "GCCNONE", 1);
  writeFile("bad.xml", "<?xml version=\"1.0\"?>\n<Model xmlns=\"" + tns +
                           "\">\n  <Body name=\"x\"/>\n  <Body>\n    <mass>heavy</mass>\n  </Body>\n</Model>\n");
  auto parser = DOMParser::create(bfs::path("catalog.xml"));
  try {
    parser->parse("bad.xml");
    FAIL();
  } catch (const DOMEvalException &ex) {
    ASSERT_EQ(ex.getLocationStack().size(), 1u);
    EXPECT_EQ(ex.getLocationStack()[0].getLineNumber(), 5u);
    EXPECT_EQ(X() % ex.getLocationStack()[0].getURI(), "bad.xml");
    EXPECT_EQ(ex.getMessage().rfind("Error: ", 0), 0u) << ex.getMessage();
    EXPECT_EQ(std::string(ex.what()).rfind("bad.xml:5: Error: ", 0), 0u) << ex.what();
  }
  // A missing file is a plain runtime error.
  try {
    parser->parse("missing.xml");
    FAIL();
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "XML document missing.xml not found");
  }
  // A directory is no XML file.
  try {
    parser->parse("sub");
    FAIL();
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "XML document sub is not a regular file");
  }
}

namespace {
// A document of `levels` nested elements <a>, level k on line k + 1.
std::string nested(int levels, const std::string &innermost = "") {
  std::string text = "<?xml version=\"1.0\"?>\n";
  for (int i = 0; i < levels; ++i)
    text += "<a>\n";
  text += innermost;
  for (int i = 0; i < levels; ++i)
    text += "</a>";
  return text + "\n";
}
}

// Nesting from outside never decides the depth of the call stack: beyond the documented
// depth the document is refused at the first element too deep, also when includes nest.
TEST_F(ParserTest, DeepNestingIsRefusedAtTheFirstElementTooDeep) {
  setenv("PLEXARY_ERROROUTPUT", "GCCNONE", 1);
  const std::string message = "The elements are nested deeper than " + std::to_string(maxElementDepth) + " levels.";
  writeFile("deep.xml", nested(20000));
  writeFile("limit.xml", nested(maxElementDepth, "<b/>"));
  writeFile("inner.xml", nested(600));
  writeFile("outer.xml", nested(600, "<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"inner.xml\"/>"));
  for (const auto &[file, line] : {std::pair<std::string, int>{"deep.xml", maxElementDepth + 2},
                                   {"limit.xml", 0}, {"outer.xml", 0}}) {
    SCOPED_TRACE(file);
    try {
      DOMParser::create()->parse(file);
      ADD_FAILURE() << "no error";
    } catch (const DOMEvalException &ex) {
      EXPECT_EQ(ex.getMessage(), message);
      ASSERT_FALSE(ex.getLocationStack().empty());
      if (line) {
        EXPECT_EQ(ex.getLocationStack()[0].getLineNumber(), static_cast<XMLFileLoc>(line));
        EXPECT_EQ(X() % ex.getLocationStack()[0].getURI(), file);
      }
    }
  }
  // Up to the limit a document reads, with its location data, and serialises.
  writeFile("ok.xml", nested(maxElementDepth - 1, "<?Plexary_LineNr 7?><b/>"));
  auto doc = DOMParser::create()->parse("ok.xml");
  DOMElement *e = doc->getDocumentElement();
  while (e->getFirstElementChild())
    e = e->getFirstElementChild();
  EXPECT_EQ(wrapElement(e)->getLineNumber(), 7);
  std::string text;
  DOMParser::serializeToString(doc.get(), text);
  EXPECT_GT(text.size(), 7u * maxElementDepth);
}

TEST_F(ParserTest, WarningEndsTheParse) {
  setenv("PLEXARY_ERROROUTPUT", "GCCNONE", 1);
  writeFile("w.xml", "<Model xmlns='" + tns + "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                     "xsi:schemaLocation='urn:nothere nothere.xsd'>\n  <Body/>\n</Model>\n");
  try {
    DOMParser::create(bfs::path("catalog.xml"))->parse("w.xml");
    FAIL();
  } catch (const DOMEvalException &ex) {
    EXPECT_EQ(ex.getMessage().rfind("Warning: ", 0), 0u) << ex.what();
    EXPECT_EQ(std::string(ex.what()).rfind("w.xml: Warning: ", 0), 0u) << ex.what();
  }
}

TEST_F(ParserTest, CatalogRules) {
  struct Case {
    const char *name;
    std::string catalog;
    std::string error;
  } cases[] = {
      {"wrong root", "<list xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\"/>",
       "The root element of a XML catalog must be {urn:oasis:names:tc:entity:xmlns:xml:catalog}catalog."},
      {"xml:base on root", "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\" xml:base=\"/x/\"/>",
       "This parser does not supports xml:base attributes in XML catalogs."},
      {"xml:base on uri",
       "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\"><uri xml:base=\"/x/\" name=\"a\" uri=\"b\"/></catalog>",
       "This parser does not supports xml:base attributes in XML catalogs."},
      {"other entry", "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\"><system/></catalog>",
       "This parser only supports <uri> elements in XML catalogs."},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("cat.xml", c.catalog);
    try {
      DOMParser::create(bfs::path("cat.xml"));
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &ex) {
      EXPECT_EQ(ex.what(), c.error);
    }
  }

  // A relative uri is only accepted from a file.
  auto catalogDoc = DOMParser::create()->parse("catalog.xml");
  try {
    DOMParser::create(catalogDoc->getDocumentElement());
    FAIL();
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(),
                 "Relative path in XML catalogs are only supported when reading the catalog from file (schema/test.xsd).");
  }
  wrapElement(catalogDoc->getDocumentElement()->getFirstElementChild())
      ->setAttribute("uri", bfs::absolute("schema/test.xsd").string());
  auto parser = DOMParser::create(catalogDoc->getDocumentElement());
  EXPECT_NO_THROW(parser->parse("main.xml"));

  // The first of two entries for one namespace wins.
  writeFile("cat2.xml", "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">"
                        "<uri name=\"" + tns + "\" uri=\"schema/test.xsd\"/>"
                        "<uri name=\"" + tns + "\" uri=\"schema/none.xsd\"/></catalog>");
  EXPECT_EQ(DOMParser::create(bfs::path("cat2.xml"))->getCatalog().at(tns), bfs::absolute("schema/test.xsd"));

  // A schema that cannot be loaded is reported when the parser is made.
  writeFile("cat3.xml", "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">"
                        "<uri name=\"urn:x\" uri=\"schema/none.xsd\"/></catalog>");
  EXPECT_THROW(DOMParser::create(bfs::path("cat3.xml")), DOMEvalException);
  writeFile("schema/broken.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n<xs:element/>\n</xs:schema>");
  writeFile("cat4.xml", "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">"
                        "<uri name=\"urn:x\" uri=\"schema/broken.xsd\"/></catalog>");
  try {
    DOMParser::create(bfs::path("cat4.xml"));
    FAIL();
  } catch (const DOMEvalException &ex) {
    // Schema errors name the schema file and line.
    ASSERT_FALSE(ex.getLocationStack().empty()) << ex.what();
    EXPECT_NE((X() % ex.getLocationStack()[0].getURI()).find("broken.xsd"), std::string::npos);
    EXPECT_EQ(ex.getLocationStack()[0].getLineNumber(), 2u);
  }
}

TEST_F(ParserTest, LineNumbersWithoutValidationAndProcessingInstructionOverride) {
  writeFile("plain.xml", "<a>\n  <b/>\n  <?Plexary_LineNr 42?>\n  <c/>\n</a>\n");
  auto doc = DOMParser::create()->parse("plain.xml");
  DOMElement *a = doc->getDocumentElement();
  EXPECT_EQ(wrapElement(a)->getLineNumber(), 1);
  EXPECT_EQ(wrapElement(a->getFirstElementChild())->getLineNumber(), 2);
  EXPECT_EQ(wrapElement(a->getLastElementChild())->getLineNumber(), 42);
  EXPECT_EQ(countPIs(doc.get()), 0);
  EXPECT_EQ(wrapElement(a)->getEmbedData("Plexary_OriginalFilename"), "plain.xml");
}

TEST_F(ParserTest, SerializeRoundTripKeepsLocationData) {
  auto parser = DOMParser::create(bfs::path("catalog.xml"));
  auto doc = parser->parse("main.xml");
  wrapElement(child(doc->getDocumentElement(), "Body"))->setEmbedCountNumber(3);
  const auto before = embedDataOfAll(doc.get());

  DOMParser::serialize(doc.get(), "out.xml");
  const std::string text = readFile("out.xml");
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("<?Plexary_LineNr 3?>"), std::string::npos) << text;
  EXPECT_NE(text.find("<?Plexary_OriginalFilename sub/leaf.xml?>"), std::string::npos) << text;
  EXPECT_EQ(countPIs(doc.get()), 0);                     // gone again from the live document
  EXPECT_TRUE(bfs::exists(".out.xml.lock"));

  auto again = DOMParser::create()->parse("out.xml", nullptr, false);
  EXPECT_EQ(embedDataOfAll(again.get()), before);
  EXPECT_EQ(countPIs(again.get()), 0);

  std::string str;
  DOMParser::serializeToString(doc.get(), str);
  EXPECT_EQ(str.find("<?xml"), std::string::npos);
  EXPECT_NE(str.find("<?Plexary_LineNr"), std::string::npos);
  EXPECT_EQ(countPIs(doc.get()), 0);

  // A lock file that cannot be made, and a write that fails, are reported; the location
  // processing instructions are gone again in both cases.
  EXPECT_THROW(DOMParser::serialize(doc.get(), "nodir/out.xml"), std::system_error);
  try {
    DOMParser::serialize(doc.get(), "sub");
    FAIL();
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "Writing sub failed: Is a directory");
  }
  EXPECT_EQ(countPIs(doc.get()), 0);
}

// A character XML 1.0 cannot hold, put into a document by a program: every serialisation
// refuses it, naming the node, its element and the character, and writes no file.
TEST_F(ParserTest, SerializationRefusesACharacterXMLCannotHoldNamingWhere) {
  struct Case {
      const char *name;
      std::u16string attribute, text;
      std::string said;
  };
  const Case cases[] = {
    {"form feed in an attribute", u"A\fB", u"", "the attribute 'name' of the element /{urn:t}Body[1] holds U+000C"},
    {"unpaired surrogate in a text", u"A", u"x\xD800y", "the text of the element /{urn:t}Body[1] holds U+D800"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = DOMParser::create()->createDocument();
    DOMElement *body = doc->createElementNS(u"urn:t", u"Body");
    doc->appendChild(body);
    body->setAttribute(u"name", c.attribute.c_str());
    if (!c.text.empty())
      body->appendChild(doc->createTextNode(c.text.c_str()));
    std::string text;
    for (auto serialise : std::vector<std::function<void()>>{
           [&] { DOMParser::serializeToString(doc.get(), text); },
           [&] { DOMParser::serialize(doc.get(), "refused.xml"); }}) {
      try {
        serialise();
        ADD_FAILURE() << "serialised";
      } catch (const std::runtime_error &ex) {
        EXPECT_NE(std::string(ex.what()).find(c.said), std::string::npos) << ex.what();
        EXPECT_NE(std::string(ex.what()).find("a character XML cannot hold"), std::string::npos) << ex.what();
      }
    }
    EXPECT_FALSE(bfs::exists("refused.xml"));
  }
  // A paired surrogate (a character beyond U+FFFF) is written.
  auto doc = DOMParser::create()->createDocument();
  DOMElement *body = doc->createElementNS(u"urn:t", u"Body");
  doc->appendChild(body);
  body->setAttribute(u"name", u"\xD83D\xDE00");
  std::string text;
  EXPECT_NO_THROW(DOMParser::serializeToString(doc.get(), text));
}

TEST_F(ParserTest, BlankTextOfElementOnlyContentIsDroppedOnlyWhenValidating) {
  auto blankTexts = [](const std::shared_ptr<DOMDocument> &doc) {
    int n = 0;
    for (DOMNode *c = doc->getDocumentElement()->getFirstChild(); c; c = c->getNextSibling())
      n += c->getNodeType() == DOMNode::TEXT_NODE;
    return n;
  };
  std::string s;
  auto plain = DOMParser::create()->parse("main.xml", nullptr, false);
  DOMParser::serializeToString(plain.get(), s);
  EXPECT_GT(blankTexts(plain), 0);

  auto validated = DOMParser::create(bfs::path("catalog.xml"))->parse("main.xml");
  DOMParser::serializeToString(validated.get(), s);
  EXPECT_EQ(blankTexts(validated), 0);
  // Mixed content keeps its text.
  writeFile("text.xml", "<Model xmlns=\"" + tns + "\"><Text> a <mass>1</mass> </Text></Model>");
  auto parser = DOMParser::create(bfs::path("catalog.xml"));
  auto mixed = parser->parse("text.xml");
  DOMParser::serializeToString(mixed.get(), s);
  EXPECT_NE(s.find(" a "), std::string::npos) << s;
}

TEST_F(ParserTest, CloneImportRenameAndAdopt) {
  auto parser = DOMParser::create(bfs::path("catalog.xml"));
  auto doc = parser->parse("main.xml");
  const auto before = embedDataOfAll(doc.get());
  const long useCount = parser.use_count();
  {
    std::shared_ptr<DOMDocument> clone(static_cast<DOMDocument *>(doc->cloneNode(true)),
                                       [](DOMDocument *d) { d->release(); });
    EXPECT_EQ(wrapDocument(clone.get())->getParser(), parser);
    EXPECT_EQ(parser.use_count(), useCount + 1);
    EXPECT_EQ(embedDataOfAll(clone.get()), before);
  }
  EXPECT_EQ(parser.use_count(), useCount);

  auto other = parser->createDocument();
  // Importing into a document of a parser keeps the location data of every element.
  auto *imported = static_cast<DOMElement *>(other->importNode(doc->getDocumentElement(), true));
  other->appendChild(imported);
  EXPECT_EQ(embedDataOfAll(other.get()), before);
  wrapElement(imported)->addEmbedData("Plexary_LineNr", "99");
  EXPECT_EQ(wrapElement(doc->getDocumentElement())->getLineNumber(), 2);
  // Into a document that carries no user data, Xerces-C reports no import: the
  // wrapper's importNode copies the location data itself.
  std::shared_ptr<DOMDocument> bare(
      DOMImplementationRegistry::getDOMImplementation(X() % "")->createDocument(), [](DOMDocument *d) { d->release(); });
  auto *plain = static_cast<DOMElement *>(bare->importNode(doc->getDocumentElement(), true));
  EXPECT_EQ(wrapElement(plain)->getLineNumber(), 0);
  plain->release();
  auto *kept = static_cast<DOMElement *>(wrapDocument(bare.get())->importNode(doc->getDocumentElement(), true));
  bare->appendChild(kept);
  EXPECT_EQ(embedDataOfAll(bare.get()), before);

  try {
    doc->renameNode(doc->getDocumentElement(), X() % tns, X() % "Other");
    FAIL();
  } catch (const std::runtime_error &ex) {
    EXPECT_EQ(std::string(ex.what()).rfind("Internal error: Unknown user data handling: op=4, key=" +
                                               std::string(projectBaseURI) + "/dom/Plexary/embedData, src=1",
                                           0),
              0u)
        << ex.what();
  }
  DOMElement *fresh = other->createElementNS(X() % tns, X() % "Body");
  EXPECT_NO_THROW(other->renameNode(fresh, X() % tns, X() % "Other"));
  // Adopting a node with location data is refused as well (Xerces-C reports adoption to
  // the handler like this).
  EmbedDataMap data;
  try {
    userDataHandler.handle(DOMUserDataHandler::NODE_ADOPTED, embedDataKey, &data, nullptr, fresh);
    FAIL();
  } catch (const std::runtime_error &ex) {
    EXPECT_EQ(ex.what(), "Internal error: Unknown user data handling: op=5, key=" + std::string(projectBaseURI) +
                             "/dom/Plexary/embedData, src=0, dst=1, dstType=1");
  }

  // The parser lives as long as a document made by it.
  std::weak_ptr<DOMParser> weak = parser;
  parser.reset();
  EXPECT_FALSE(weak.expired());
  doc.reset();
  other.reset();
  EXPECT_TRUE(weak.expired());
}

TEST_F(ParserTest, ValidateInPlace) {
  auto parser = DOMParser::create(bfs::path("catalog.xml"));
  auto doc = parser->parse("main.xml");
  const auto before = embedDataOfAll(doc.get());
  const std::vector<int> location = wrapElement(child(child(doc->getDocumentElement(), "Group"), "Other"))->getElementLocation();
  {
    auto oldRoot = wrapDocument(doc.get())->validate();
    EXPECT_NE(oldRoot.get(), doc->getDocumentElement());
  }
  EXPECT_EQ(embedDataOfAll(doc.get()), before);
  DOMElement *leaf = wrapDocument(doc.get())->locateElement(location);
  EXPECT_EQ(wrapElement(leaf)->getAttribute("name"), "leaf");
  EXPECT_TRUE(wrapElement(leaf)->isDerivedFrom(T % "OtherType"));

  // The copy holds no blank text where the schema allows elements only (the serialiser's
  // indentation), and later parses keep the document's own blanks as before.
  EXPECT_EQ(blankTextsIn(doc->getDocumentElement()), 0);
  EXPECT_GT(blankTextsIn(parser->parse("main.xml", nullptr, false)->getDocumentElement()), 0);
  // Mixed content keeps its text.
  writeFile("text.xml", "<Model xmlns=\"" + tns + "\"><Text> a <mass>1</mass> </Text></Model>");
  auto mixed = parser->parse("text.xml");
  wrapDocument(mixed.get())->validate();
  DOMElement *text = child(mixed->getDocumentElement(), "Text");
  ASSERT_NE(text, nullptr);
  EXPECT_NE((X() % text->getTextContent()).find(" a "), std::string::npos);
  EXPECT_GT(blankTextsIn(text), 0);

  // An invalid document is reported and left unchanged; the refused element is named at the
  // line of its location data, never at a line of the text validated.
  DOMElement *root = doc->getDocumentElement();
  DOMElement *bogus = wrapDocument(doc.get())->createElement(T % "Bogus");
  root->appendChild(bogus);
  wrapElement(bogus)->addEmbedData("Plexary_LineNr", "77");
  try {
    wrapDocument(doc.get())->validate();
    ADD_FAILURE() << "no error";
  } catch (const DOMEvalException &ex) {
    ASSERT_FALSE(ex.getLocationStack().empty());
    EXPECT_EQ(ex.getLocationStack()[0].getLineNumber(), 77u) << ex.what();
    EXPECT_NE(ex.getMessage().find("Bogus"), std::string::npos) << ex.what();
  }
  EXPECT_EQ(doc->getDocumentElement(), root);
}

// Every node but blank text, in document order: its type, name and value.
std::vector<std::string> nonBlankNodes(const DOMNode *n) {
  std::vector<std::string> all;
  X x;
  for (const DOMNode *c = n->getFirstChild(); c; c = c->getNextSibling()) {
    if (c->getNodeType() == DOMNode::TEXT_NODE && (x % c->getNodeValue()).find_first_not_of(" \n") == std::string::npos)
      continue;
    all.push_back(std::to_string(c->getNodeType()) + " " + (x % c->getNodeName()) + " " +
                  (c->getNodeValue() ? x % c->getNodeValue() : std::string()));
    for (const std::string &below : nonBlankNodes(c))
      all.push_back("  " + below);
  }
  return all;
}

// The validated copy comes back with its comments and other instructions where they were,
// and each element with its own location data (none handed to a neighbour, none left as an
// instruction): before and after an element, at the end of a parent, nested.
TEST_F(ParserTest, ValidateInPlaceKeepsCommentsInstructionsAndLocationData) {
  writeFile("located.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<Model xmlns="http://example.org/xmlhelpertest">
  <!-- first -->
  <?keep this?>
  <Body name="b1">
    <mass>1</mass>
    <!-- after the last element -->
    <?keep that?>
  </Body>
  <Body name="b2"/>
  <!-- end -->
</Model>
)");
  auto parser = DOMParser::create(bfs::path("catalog.xml"));
  auto doc = parser->parse("located.xml");
  DOMElement *b1 = doc->getDocumentElement()->getFirstElementChild();
  wrapElement(b1)->addEmbedData("Plexary_OriginalFilename", "/a/directory/with/a/long/name/of/the/embedded/file.xml");
  wrapElement(b1)->addEmbedData("Plexary_Note", "kept by key");
  wrapElement(b1->getFirstElementChild())->addEmbedData("Plexary_EmbedCountNr", "3");
  const auto data = embedDataOfAll(doc.get());
  const auto nodes = nonBlankNodes(doc.get());
  ASSERT_EQ(Detail::getEmbedDataMap(b1).size(), 3u);
  wrapDocument(doc.get())->validate();
  EXPECT_EQ(embedDataOfAll(doc.get()), data);
  EXPECT_EQ(nonBlankNodes(doc.get()), nodes);
}

// What validation in place keeps of the document's own nodes besides its elements: its
// processing instructions and comments at their places (before, between and after elements,
// at the document's level), CDATA sections and the text of mixed content, and each element's
// line.
TEST_F(ParserTest, ValidationKeepsInstructionsCommentsAndText) {
  writeFile("nodes.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<?before root?>\n"
                         "<Model xmlns=\"" + tns + "\"><?first one?><!-- c1 -->\n"
                         "  <Body name=\"a\"><mass>1</mass></Body><?between two?>\n"
                         "  <Text>x <![CDATA[<y>]]><?inText 3?><mass>2</mass> z<!-- c2 --></Text>\n"
                         "  <Other name=\"o\"/><?last four?><!-- c3 -->\n"
                         "</Model>\n");
  // Every node below n but blank text, with its line for elements.
  std::function<void(const DOMNode *, std::vector<std::string> &)> nodes = [&](const DOMNode *n,
                                                                               std::vector<std::string> &out) {
    X x;
    for (const DOMNode *c = n->getFirstChild(); c; c = c->getNextSibling()) {
      switch (c->getNodeType()) {
        case DOMNode::ELEMENT_NODE:
          out.push_back("<" + (x % c->getLocalName()) + ":" +
                        std::to_string(wrapElement(static_cast<const DOMElement *>(c))->getLineNumber()));
          nodes(c, out);
          out.push_back(">");
          break;
        case DOMNode::TEXT_NODE: {
          const std::string text = boost::algorithm::trim_copy(x % c->getNodeValue());
          if (!text.empty())
            out.push_back("text " + text);
          break;
        }
        case DOMNode::CDATA_SECTION_NODE:
          out.push_back("cdata " + (x % c->getNodeValue()));
          break;
        case DOMNode::COMMENT_NODE:
          out.push_back("comment " + (x % c->getNodeValue()));
          break;
        case DOMNode::PROCESSING_INSTRUCTION_NODE:
          out.push_back("pi " + (x % c->getNodeName()) + " " + (x % c->getNodeValue()));
          break;
        default:
          out.push_back("other");
      }
    }
  };
  auto doc = DOMParser::create(bfs::path("catalog.xml"))->parse("nodes.xml");
  std::vector<std::string> before, after;
  nodes(doc.get(), before);
  ASSERT_EQ(before.size(), 25u);
  EXPECT_EQ(before[0], "pi before root");
  EXPECT_EQ(before[1], "<Model:3");
  wrapDocument(doc.get())->validate();
  nodes(doc.get(), after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(countPIs(doc.get()), 5);
}

// A revalidated document that the schema refuses names the refused element at the line of
// its location data, in its file: at its start tag (an undeclared element, an attribute),
// where no blanks come between the elements and where mixed content keeps them, and at its
// end (a value, content), and without a line where the element has none; the XPath is the
// refused element's. The same for a document fresh from its file and one validated before.
TEST_F(ParserTest, RevalidationNamesTheRefusedElementAtItsLine) {
  writeFile("lines.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<Model xmlns=\"" + tns + "\">\n"
                         "  <Group name=\"g\">\n"
                         "    <Body name=\"b\">\n"
                         "      <mass>1</mass>\n"
                         "    </Body>\n"
                         "    <Other name=\"o\"/>\n"
                         "  </Group>\n"
                         "  <Text>a <mass>2</mass> b</Text>\n"
                         "</Model>\n");
  struct Elements {
      DOMDocument *doc;
      DOMElement *group, *body, *mass, *other, *text, *textMass;
      // An element the schema does not know, at line 42.
      DOMElement *bogus() const {
        DOMElement *e = wrapDocument(doc)->createElement(T % "Bogus");
        wrapElement(e)->addEmbedData("Plexary_LineNr", "42");
        return e;
      }
  };
  auto attribute = [](DOMElement *e) { e->setAttribute(X() % "bogus", X() % "1"); };
  struct Case {
      const char *what;
      std::function<void(const Elements &)> change;
      unsigned line;
      std::string named;   // in the message
      std::string element; // the XPath of the place, below the root
  } cases[] = {
      {"undeclared element after others", [](const Elements &d) { d.group->appendChild(d.bogus()); }, 42, "'Bogus'",
       "/Group[1]/Bogus[1]"},
      {"undeclared first child", [](const Elements &d) { d.group->insertBefore(d.bogus(), d.body); }, 42, "'Bogus'",
       "/Group[1]/Bogus[1]"},
      {"undeclared element in mixed content", [](const Elements &d) { d.text->insertBefore(d.bogus(), d.textMass); },
       42, "'Bogus'", "/Text[1]/Bogus[1]"},
      {"attribute of a first child", [&](const Elements &d) { attribute(d.body); }, 4, "'bogus'", "/Group[1]/Body[1]"},
      {"attribute of a later child", [&](const Elements &d) { attribute(d.other); }, 7, "'bogus'", "/Group[1]/Other[1]"},
      {"attribute in mixed content", [&](const Elements &d) { attribute(d.textMass); }, 9, "'bogus'",
       "/Text[1]/mass[1]"},
      {"value", [](const Elements &d) { d.mass->setTextContent(X() % "abc"); }, 5, "invalid character",
       "/Group[1]/Body[1]/mass[1]"},
      {"element out of place", [](const Elements &d) { d.group->appendChild(d.mass); }, 5, "'mass'", "/Group[1]/mass[1]"},
      // A content model is checked at the parent's end: the message says what the file parser says.
      {"child out of order",
       [](const Elements &d) {
         DOMElement *inertia = wrapDocument(d.doc)->createElement(T % "inertia");
         inertia->appendChild(d.doc->createTextNode(X() % "1"));
         wrapElement(inertia)->addEmbedData("Plexary_LineNr", "42");
         d.body->insertBefore(inertia, d.mass);
       },
       5, "Error: element 'mass' is out of order in 'Body': it goes before 'inertia'.", "/Group[1]/Body[1]/mass[1]"},
      // Made without location data: no line, never one of the text validated.
      {"value of an element without a line",
       [](const Elements &d) {
         DOMElement *mass = d.doc->createElementNS(X() % tns, X() % "mass");
         mass->appendChild(d.doc->createTextNode(X() % "abc"));
         d.body->replaceChild(mass, d.mass)->release();
       },
       0, "invalid character", "/Group[1]/Body[1]/mass[1]"},
  };
  auto parser = DOMParser::create(bfs::path("catalog.xml"));
  for (const bool validatedBefore : {false, true})
    for (auto &c : cases) {
      SCOPED_TRACE(std::string(c.what) + (validatedBefore ? ", validated before" : ", fresh from the file"));
      auto doc = parser->parse("lines.xml");
      if (validatedBefore)
        wrapDocument(doc.get())->validate();
      DOMElement *root = doc->getDocumentElement();
      Elements d{doc.get(), child(root, "Group"), nullptr, nullptr, nullptr, child(root, "Text"), nullptr};
      d.body = child(d.group, "Body");
      d.mass = child(d.body, "mass");
      d.other = child(d.group, "Other");
      d.textMass = child(d.text, "mass");
      c.change(d);
      try {
        wrapDocument(doc.get())->validate();
        ADD_FAILURE() << "no error";
      } catch (const DOMEvalException &ex) {
        ASSERT_FALSE(ex.getLocationStack().empty()) << ex.what();
        EXPECT_EQ(bfs::path(X() % ex.getLocationStack()[0].getURI()).filename(), "lines.xml") << ex.what();
        EXPECT_EQ(ex.getLocationStack()[0].getLineNumber(), c.line) << ex.what();
        EXPECT_NE(ex.getMessage().find(c.named), std::string::npos) << ex.what();
        std::string element = ex.getLocationStack()[0].getRootXPathExpression();
        boost::algorithm::replace_all(element, "{" + tns + "}", "");
        EXPECT_EQ(element, "/Model[1]" + c.element) << ex.what();
      }
      EXPECT_EQ(doc->getDocumentElement(), root);
    }
}

TEST_F(ParserTest, SchemaTypeDerivation) {
  auto parser = DOMParser::create(bfs::path("catalog.xml"));
  auto doc = parser->parse("main.xml");
  DOMElement *b1 = child(doc->getDocumentElement(), "Body");
  DOMElement *rigid = child(child(doc->getDocumentElement(), "Group"), "RigidBody");
  struct Case {
    DOMElement *e;
    FQN type;
    bool derived;
  } cases[] = {
      {b1, T % "BodyType", true},       {b1, T % "BaseType", true},        {b1, T % "RigidBodyType", false},
      {rigid, T % "BodyType", true},    {rigid, T % "BaseType", true},     {rigid, T % "OtherType", false},
      {rigid, T % "NoSuchType", false},
  };
  for (auto &c : cases)
    EXPECT_EQ(wrapElement(c.e)->isDerivedFrom(c.type), c.derived) << c.type.second;
  const DOMAttr *scale = wrapElement(b1)->getAttributeNode("scale");
  EXPECT_TRUE(wrapAttr(scale)->isDerivedFrom(PLEXARY % "fullEval"));
  EXPECT_TRUE(wrapAttr(scale)->isDerivedFrom(PLEXARY % "floatFullEval"));
  EXPECT_FALSE(wrapAttr(scale)->isDerivedFrom(PLEXARY % "partialEval"));

  parser->resetCachedGrammarPool();
  try {
    wrapElement(rigid)->isDerivedFrom(T % "BodyType");
    FAIL();
  } catch (const std::runtime_error &ex) {
    EXPECT_EQ(ex.what(), "Internal error: Type {" + tns + "}RigidBodyType not found.");
  }

  // A parser that does not validate records no types.
  auto plainDoc = DOMParser::create()->parse("main.xml", nullptr, false);
  try {
    wrapElement(plainDoc->getDocumentElement())->isDerivedFrom(T % "BodyType");
    FAIL();
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "Internal error: Type {} not found.");
  }
}

// A parser made without schema types validates as one with them, refuses alike, and gives
// the nodes no types.
TEST_F(ParserTest, ParserWithoutSchemaTypesValidatesAlike) {
  auto typed = DOMParser::create(bfs::path("catalog.xml"), bfs::path(), true);
  auto untyped = DOMParser::create(bfs::path("catalog.xml"), bfs::path(), false);
  auto doc = untyped->parse("main.xml");
  EXPECT_EQ(embedDataOfAll(doc.get()), embedDataOfAll(typed->parse("main.xml").get()));
  for (DOMElement *e : allElements(doc.get())) {
    const DOMTypeInfo *type = e->getSchemaTypeInfo();
    EXPECT_TRUE(!type || !type->getTypeName() || !*type->getTypeName()) << (X() % e->getLocalName());
  }
  EXPECT_TRUE(untyped->getTypeMap().empty());

  writeFile("bad.xml", "<Model xmlns=\"" + tns + "\">\n  <Bogus/>\n</Model>\n");
  auto refusal = [](const std::shared_ptr<DOMParser> &parser) {
    try {
      parser->parse("bad.xml");
    } catch (const DOMEvalException &ex) {
      return std::string(ex.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(refusal(untyped), refusal(typed));
  EXPECT_NE(refusal(untyped).find("Bogus"), std::string::npos) << refusal(untyped);
}

// The parser gives each element and attribute its type as it reads them: empty elements,
// elements after empty ones and nested groups each get their own, not a neighbour's.
TEST_F(ParserTest, SchemaTypesOfNestedAndEmptyElements) {
  auto parser = DOMParser::create(bfs::path("catalog.xml"));
  auto doc = parseText(parser, "<Model xmlns='" + tns + "'><Group name='g'><Other name='o'/><Body name='b' scale='2'>"
                                   "<mass>1</mass></Body><Group><RigidBody scale='3'/></Group></Group><Body/></Model>");
  DOMElement *g = child(doc->getDocumentElement(), "Group");
  DOMElement *other = child(g, "Other");
  DOMElement *body = child(g, "Body");
  DOMElement *rigid = child(child(g, "Group"), "RigidBody");
  const NamespaceURI XS("http://www.w3.org/2001/XMLSchema");
  struct Case {
    const char *what;
    const DOMNode *n;
    FQN type;
    bool derived;
  } cases[] = {
      {"empty element", other, T % "OtherType", true},
      {"empty element", other, T % "BodyType", false},
      {"after an empty element", body, T % "BodyType", true},
      {"after an empty element", body, T % "RigidBodyType", false},
      {"leaf", child(body, "mass"), XS % "double", true},
      {"empty, nested", rigid, T % "RigidBodyType", true},
      {"last, empty", child(doc->getDocumentElement(), "Body"), T % "BodyType", true},
      {"last, empty", child(doc->getDocumentElement(), "Body"), T % "RigidBodyType", false},
      {"attribute of an empty element", wrapElement(other)->getAttributeNode("name"), XS % "string", true},
      {"attribute", wrapElement(body)->getAttributeNode("name"), T % "NameType", true},
      {"attribute", wrapElement(body)->getAttributeNode("scale"), PLEXARY % "floatFullEval", true},
      {"attribute of an empty, nested element", wrapElement(rigid)->getAttributeNode("scale"), PLEXARY % "fullEval",
       true},
  };
  for (const Case &c : cases) {
    ASSERT_NE(c.n, nullptr) << c.what;
    EXPECT_EQ(isDerivedFrom(c.n, c.type), c.derived) << c.what << ": " << c.type.second;
  }
}

// Each element's and attribute's type, as Xerces-C's own calls read it. A namespace declaration
// has no schema type (Xerces-C's own records name the DTD's CDATA, the parser's none).
std::vector<std::string> typesOfAll(DOMDocument *doc) {
  X x;
  auto name = [&](const DOMTypeInfo *t) {
    return t ? "{" + x % t->getTypeNamespace() + "}" + x % t->getTypeName() : std::string("none");
  };
  std::vector<std::string> types;
  for (DOMElement *e : allElements(doc)) {
    types.push_back(x % e->getLocalName() + " " + name(e->getSchemaTypeInfo()));
    DOMNamedNodeMap *attributes = e->getAttributes();
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
      auto *a = static_cast<DOMAttr *>(attributes->item(i));
      if (XMLString::equals(a->getName(), u"xmlns"))
        continue;
      types.push_back("@" + x % a->getName() + " " + name(a->getSchemaTypeInfo()));
    }
  }
  return types;
}

// On a Xerces-C whose private classes cannot be read (forced here, or when any one part of
// the check at first use fails), the parser takes Xerces-C's own calls: the same documents,
// location data and lines (from the offsets Xerces-C gives, also after CR LF and CR line ends),
// the same types and derivations, the same parser reference and XPaths, the same errors at the
// same lines.
TEST_F(ParserTest, XercesCsOwnCallsGiveTheSameDocumentsTypesAndLines) {
  writeFile("ends.xml", "<?xml version='1.0' encoding='UTF-8'?>\r\n<Model xmlns='" + tns +
                            "'>\r\n  <Body name='b' scale='2'>\r<mass>1</mass>\n\n</Body>\r\n<Group name='g'><Other\r\n"
                            " name='o'/></Group><Body/></Model>\r\n");
  writeFile("bad.xml", "<Model xmlns='" + tns + "'>\r\n  <Body name='b'/>\n\n  <Bogus/>\n</Model>\n");
  struct Read {
      std::string text;
      std::vector<EmbedDataMap> locations;
      std::vector<std::string> types;
      std::vector<bool> derived;
      std::vector<std::string> xpaths;
      std::string refusal;
  };
  auto read = [](const std::string &file) {
    auto parser = DOMParser::create(bfs::path("catalog.xml"));
    auto doc = parser->parse(file);
    Read r;
    EXPECT_EQ(Detail::getParser(doc.get()), parser);
    // Asked twice, the second time with an element put in before the others: a count of
    // changes that does not move would answer from the first walk.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1)
        doc->getDocumentElement()->insertBefore(doc->createElementNS(X() % tns, u"Body"),
                                                doc->getDocumentElement()->getFirstElementChild());
      for (DOMElement *e : allElements(doc.get()))
        r.xpaths.push_back(wrapElement(e)->getRootXPathExpression());
    }
    doc->getDocumentElement()->removeChild(doc->getDocumentElement()->getFirstElementChild())->release();
    DOMParser::serializeToString(doc.get(), r.text);
    r.locations = embedDataOfAll(doc.get());
    r.types = typesOfAll(doc.get());
    DOMElement *body = child(doc->getDocumentElement(), "Body");
    auto *rigid = static_cast<DOMElement *>(doc->getElementsByTagNameNS(X() % tns, u"RigidBody")->item(0));
    r.derived = {wrapElement(body)->isDerivedFrom(T % "BodyType"), wrapElement(body)->isDerivedFrom(T % "RigidBodyType"),
                 wrapAttr(wrapElement(body)->getAttributeNode("scale"))->isDerivedFrom(PLEXARY % "floatFullEval"),
                 rigid && wrapElement(rigid)->isDerivedFrom(T % "BaseType")};
    try {
      parser->parse("bad.xml");
      r.refusal = "no error";
    } catch (const DOMEvalException &ex) {
      r.refusal = ex.what();
    }
    return r;
  };
  EXPECT_TRUE(Detail::usesXercesInternals());
  for (const char *file : {"main.xml", "ends.xml"}) {
    SCOPED_TRACE(file);
    const Read internals = read(file);
    auto expectSame = [&](const Read &own) {
      EXPECT_EQ(own.text, internals.text);
      EXPECT_EQ(own.locations, internals.locations);
      EXPECT_EQ(own.types, internals.types);
      EXPECT_EQ(own.derived, internals.derived);
      EXPECT_EQ(own.xpaths, internals.xpaths);
      EXPECT_EQ(own.refusal, internals.refusal);
    };
    {
      Detail::PublicXercesCallsOnly publicCalls;
      EXPECT_FALSE(Detail::usesXercesInternals());
      expectSame(read(file));
    }
    using Detail::SelfCheck;
    for (SelfCheck check : {SelfCheck::library, SelfCheck::userData, SelfCheck::changeCount, SelfCheck::scannerLines,
                            SelfCheck::links, SelfCheck::types, SelfCheck::release}) {
      SCOPED_TRACE(static_cast<int>(check));
      {
        Detail::FailingSelfCheck failing(check);
        EXPECT_FALSE(Detail::usesXercesInternals());
        expectSame(read(file));
      }
      EXPECT_TRUE(Detail::usesXercesInternals());
    }
    EXPECT_NE(internals.refusal.find("bad.xml:4"), std::string::npos) << internals.refusal;
  }
  // The lines of the file with every kind of line end.
  auto doc = DOMParser::create(bfs::path("catalog.xml"))->parse("ends.xml");
  std::vector<int> lines;
  for (DOMElement *e : allElements(doc.get()))
    lines.push_back(wrapElement(e)->getLineNumber());
  EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 7, 8, 8}));
}

// ---------------------------------------------------------------------------------
// File locks.

// Whether some open file description waits for a lock on the lock file of `xmlFile`: the
// kernel lists each waiting request in /proc/locks, marked "->", with the file's inode.
bool someoneWaitsForTheLock(const std::string &xmlFile) {
  struct stat st;
  if (stat(XMLFileLock::lockFileName(xmlFile).c_str(), &st) != 0)
    return false;
  std::ifstream locks("/proc/locks");
  std::string line;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  while (std::getline(locks, line))
    if (line.find(" -> ") != std::string::npos && line.find(inode) != std::string::npos)
      return true;
  return false;
}

// Waits until a request waits for the lock of `xmlFile` (true) or `finished` holds without
// one having waited (false). Nothing here is bounded by time: a test that hangs is ended by
// the test driver's timeout.
bool waitsForTheLock(const std::string &xmlFile, const std::function<bool()> &finished) {
  while (true) {
    if (someoneWaitsForTheLock(xmlFile))
      return true;
    if (finished())
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A child process that runs `f` and then says "done" on its output.
std::unique_ptr<jorvak_test::ChildProcess> childThat(const std::function<void()> &f) {
  return std::make_unique<jorvak_test::ChildProcess>([f] {
    f();
    std::printf("done\n");
    return 0;
  });
}

bool saidDone(jorvak_test::ChildProcess &child) { return child.nextLine(1) == "done"; }

TEST_F(ParserTest, ExclusiveLockBlocksReadersOfOtherProcesses) {
  std::unique_ptr<jorvak_test::ChildProcess> reader;
  {
    XMLFileLock writer("main.xml", true);
    reader = childThat([] { DOMParser::create()->parse("main.xml", nullptr, false); });
    EXPECT_TRUE(waitsForTheLock("main.xml", [&] { return saidDone(*reader); })) << "the reader did not wait";
  }
  const auto result = reader->finish();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "done\n") << "the reader parsed once the lock was released";
}

TEST_F(ParserTest, SharedLockAdmitsReadersAndBlocksWriters) {
  auto doc = DOMParser::create()->parse("main.xml", nullptr, false);
  std::unique_ptr<jorvak_test::ChildProcess> writer;
  {
    XMLFileLock shared("main.xml", false);
    auto reader = childThat([] { DOMParser::create()->parse("main.xml", nullptr, false); });
    EXPECT_FALSE(waitsForTheLock("main.xml", [&] { return saidDone(*reader); })) << "the reader waited";
    EXPECT_EQ(reader->finish().status, 0);
    writer = childThat([&] { DOMParser::serialize(doc.get(), "main.xml"); });
    EXPECT_TRUE(waitsForTheLock("main.xml", [&] { return saidDone(*writer); })) << "the writer did not wait";
  }
  const auto result = writer->finish();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "done\n");
}

TEST_F(ParserTest, LocksExcludeThreadsOfOneProcess) {
  std::atomic<bool> acquired{false};
  std::thread other;
  {
    XMLFileLock writer("main.xml", true);
    other = std::thread([&] {
      XMLFileLock second("main.xml", true);
      acquired = true;
    });
    EXPECT_TRUE(waitsForTheLock("main.xml", [&] { return acquired.load(); })) << "the second thread did not wait";
    EXPECT_FALSE(acquired);
  }
  other.join();
  EXPECT_TRUE(acquired);
}

TEST_F(ParserTest, LockFileIsNeitherFollowedNorTruncated) {
  writeFile(".main.xml.lock", "keep");
  DOMParser::create()->parse("main.xml", nullptr, false);
  EXPECT_EQ(readFile(".main.xml.lock"), "keep");

  writeFile("victim.txt", "precious");
  bfs::create_symlink("victim.txt", ".sub.xml.lock");
  writeFile("sub.xml", "<a/>");
  EXPECT_THROW(DOMParser::create()->parse("sub.xml"), std::system_error);
  EXPECT_EQ(readFile("victim.txt"), "precious");

  // A read-only file is read without a lock file.
  if (geteuid() != 0) {
    writeFile("ro.xml", "<a/>");
    chmod("ro.xml", 0444);
    DOMParser::create()->parse("ro.xml");
    EXPECT_FALSE(bfs::exists(".ro.xml.lock"));
  }
}

// Reading makes no lock file, in a writable directory or a read-only one (a system directory
// a model references); as root the read runs as nobody, for whom the directory is read-only.
TEST_F(ParserTest, ReadingLeavesNoLockFile) {
  struct Case {
    const char *name;
    mode_t directoryMode;
  };
  for (const Case &c : {Case{"writable directory", 0755}, Case{"read-only directory", 0555}}) {
    SCOPED_TRACE(c.name);
    const bfs::path sub = dir / c.name;
    writeFile(sub / "main.xml", "<a xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"part.xml\"/></a>");
    writeFile(sub / "part.xml", "<b/>");
    // nobody reaches the directory through the test's own.
    chmod(dir.c_str(), 0755);
    chmod(sub.c_str(), c.directoryMode);
    auto reader = childThat([&] {
      if (geteuid() == 0 && setuid(65534) != 0)
        std::exit(3);
      auto doc = DOMParser::create()->parse(sub / "main.xml");
      if (!doc->getDocumentElement()->getFirstElementChild())
        std::exit(4);
    });
    const auto result = reader->finish();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "done\n");
    std::vector<std::string> files;
    for (const auto &entry : bfs::directory_iterator(sub))
      files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"main.xml", "part.xml"}));
    chmod(sub.c_str(), 0755);
  }
}

// Nothing is fetched from the network: schema locations, DTDs and includes that name a
// URL are not followed (a local listener sees no connection).
TEST_F(ParserTest, NothingIsFetchedFromTheNetwork) {
  int server = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
  ASSERT_EQ(listen(server, 8), 0);
  socklen_t len = sizeof(addr);
  getsockname(server, reinterpret_cast<sockaddr *>(&addr), &len);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x";

  writeFile("schema/net.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:net'>"
                              "<xs:import namespace='urn:far' schemaLocation='" + url + ".xsd'/>"
                              "<xs:element name='r'/></xs:schema>");
  writeFile("netcat.xml", "<catalog xmlns='urn:oasis:names:tc:entity:xmlns:xml:catalog'>"
                          "<uri name='urn:net' uri='schema/net.xsd'/></catalog>");
  writeFile("hint.xml", "<r xmlns='urn:net' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                        "xsi:schemaLocation='urn:other " + url + ".xsd'><o:x xmlns:o='urn:other'/></r>");
  writeFile("dtd.xml", "<!DOCTYPE r SYSTEM '" + url + ".dtd'><r/>");
  writeFile("inc.xml", "<r xmlns:xi='http://www.w3.org/2001/XInclude'><xi:include href='" + url + ".xml'/></r>");
  try {
    DOMParser::create(bfs::path("netcat.xml"));
    ADD_FAILURE() << "the remote import was not reported";
  } catch (const DOMEvalException &ex) {
    EXPECT_NE(std::string(ex.what()).find("net.xsd"), std::string::npos) << ex.what();
  }
  writeFile("schema/net.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:net'>"
                              "<xs:element name='r'><xs:complexType><xs:sequence>"
                              "<xs:any processContents='lax'/></xs:sequence></xs:complexType></xs:element></xs:schema>");
  auto parser = DOMParser::create(bfs::path("netcat.xml"));
  try {
    parser->parse("hint.xml");
  } catch (const DOMEvalException &ex) {
    EXPECT_EQ(X() % ex.getLocationStack().at(0).getURI(), "hint.xml");
  }
  EXPECT_THROW(DOMParser::create()->parse("dtd.xml"), DOMEvalException);
  EXPECT_THROW(DOMParser::create()->parse("inc.xml"), DOMEvalException);

  pollfd pfd{server, POLLIN, 0};
  EXPECT_EQ(poll(&pfd, 1, 100), 0) << "a parser connected to " << url;
  close(server);
}

}
