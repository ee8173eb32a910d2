#include "xmlhelper/tests/test_util.h"
#include "xmlhelper/this_line_location.h"

#include <functional>
#include <limits>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <vector>

using namespace Plexary;
using namespace xercesc;
using namespace XMLHelperTest;

namespace {

const std::string n = "http://example.org/n";
const NamespaceURI N(n);
const std::string pv = "/{" + std::string(plexaryURI) + "}";

class LocationTest : public TempDirTest {
  protected:
    void SetUp() override {
      TempDirTest::SetUp();
      parser = DOMParser::create();
    }
    std::shared_ptr<DOMDocument> parse(const std::string &xml, const std::string &name = "doc.xml") {
      return parseText(parser, xml, name);
    }
    std::shared_ptr<DOMParser> parser;
};

DOMElement *nth(DOMElement *parent, int i) {
  DOMElement *c = parent->getFirstElementChild();
  while (--i > 0)
    c = c->getNextElementSibling();
  return c;
}

TEST_F(LocationTest, EmbedDataAccess) {
  auto doc = parser->createDocument();
  DOMElement *e = wrapDocument(doc.get())->createElement(N % "e");
  doc->appendChild(e);
  auto w = wrapElement(e);
  EXPECT_EQ(e->getUserData(embedDataKey), nullptr); // no map until the first entry
  EXPECT_EQ(w->getEmbedData("Plexary_LineNr"), "");
  EXPECT_EQ(w->getLineNumber(), 0);
  EXPECT_EQ(w->getEmbedCountNumber(), 0);
  EXPECT_EQ(w->getEmbedXPathCount(), 0);
  EXPECT_EQ(w->getOriginalElementLineNumber(), 0);
  w->addEmbedData("Plexary_LineNr", "5");
  void *map = e->getUserData(embedDataKey);
  w->addEmbedData("Plexary_LineNr", "6");
  EXPECT_EQ(e->getUserData(embedDataKey), map);
  EXPECT_EQ(w->getLineNumber(), 6);
  w->setEmbedCountNumber(2);
  w->setEmbedXPathCount(-3);
  w->setOriginalElementLineNumber(17);
  EXPECT_EQ(w->getEmbedCountNumber(), 2);
  EXPECT_EQ(w->getEmbedXPathCount(), -3);
  EXPECT_EQ(w->getOriginalElementLineNumber(), 17);
  w->addEmbedData("Plexary_LineNr", "12x");
  EXPECT_THROW(w->getLineNumber(), boost::bad_lexical_cast);
  w->addEmbedData("anything", "goes");
  EXPECT_EQ(w->getEmbedData("anything"), "goes");
  // The lowest int is a number as any other, set as a number, as a text or read from a file.
  const int lowest = std::numeric_limits<int>::min();
  w->setEmbedXPathCount(lowest);
  EXPECT_EQ(w->getEmbedXPathCount(), lowest);
  EXPECT_EQ(w->getEmbedData("Plexary_EmbedXPathCount"), "-2147483648");
  w->addEmbedData("Plexary_EmbedCountNr", "-2147483648");
  EXPECT_EQ(w->getEmbedCountNumber(), lowest);
  auto read = parse("<r><?Plexary_EmbedCountNr -2147483648?><c/></r>", "lowest.xml");
  EXPECT_EQ(wrapElement(read->getDocumentElement()->getFirstElementChild())->getEmbedCountNumber(), lowest);
}

TEST_F(LocationTest, SourceOfElement) {
  auto doc = parse("<r><a><b><c/></b></a><x/></r>", "main.xml");
  DOMElement *r = doc->getDocumentElement();
  DOMElement *a = nth(r, 1), *b = nth(a, 1), *c = nth(b, 1), *x = nth(r, 2);
  wrapElement(b)->setOriginalFilename("inc.xml");
  const DOMElement *carrier = r;
  EXPECT_EQ(wrapElement(c)->sourceOfElement(false, carrier), "inc.xml");
  EXPECT_EQ(carrier, b);
  EXPECT_EQ(wrapElement(b)->sourceOfElement(false, carrier), "inc.xml");
  EXPECT_EQ(carrier, b);
  // Skipping the element itself starts at its parent.
  EXPECT_EQ(wrapElement(b)->sourceOfElement(true, carrier), "main.xml");
  EXPECT_EQ(carrier, nullptr); // the name comes from the root
  EXPECT_EQ(wrapElement(x)->sourceOfElement(false, carrier), "main.xml");
  EXPECT_EQ(carrier, nullptr);
  // Without any entry on the way: the document's file.
  wrapElement(r)->addEmbedData("Plexary_OriginalFilename", "");
  EXPECT_EQ(wrapElement(x)->sourceOfElement(false, carrier), "main.xml");
  // An empty name pins the inherited one.
  wrapElement(c)->setOriginalFilename();
  EXPECT_EQ(wrapElement(c)->getEmbedData("Plexary_OriginalFilename"), "inc.xml");
  wrapElement(x)->setOriginalFilename();
  EXPECT_EQ(wrapElement(x)->getEmbedData("Plexary_OriginalFilename"), "main.xml");
  EXPECT_THROW(wrapElement(static_cast<const DOMElement *>(nullptr))->sourceOfElement(), std::runtime_error);
}

TEST_F(LocationTest, ConvertPathAndToRelativePath) {
  bfs::create_directories(dir / "w" / "m");
  bfs::create_directories(dir / "other");
  auto doc = parser->createDocument();
  doc->setDocumentURI(X() % ("plexaryfile://" + (dir / "w" / "m" / "a.xml").string()));
  DOMElement *e = wrapDocument(doc.get())->createElement(N % "e");
  doc->appendChild(e);
  EXPECT_EQ(wrapElement(e)->convertPath("/abs/x"), "/abs/x");
  bfs::current_path(dir / "w");
  EXPECT_EQ(wrapElement(e)->convertPath("sub/x"), "m/sub/x");
  bfs::current_path(dir / "other");
  EXPECT_EQ(wrapElement(e)->convertPath("sub/x"), dir / "w" / "m" / "sub" / "x");
  // A relative document name is taken relative to the working directory.
  doc->setDocumentURI(X() % "plexaryfile://m/a.xml");
  EXPECT_EQ(wrapElement(e)->convertPath("x.xml"), "m/x.xml");

  EXPECT_EQ(toRelativePath("/a/b", "/a/b"), "");
  EXPECT_EQ(toRelativePath("/a/b/c", "/a"), "b/c");
  EXPECT_EQ(toRelativePath("/a/b/c", "/x"), "/a/b/c");
  EXPECT_EQ(toRelativePath("/a", "/a/b"), "/a");
  try {
    toRelativePath("a/b", "/a");
    FAIL();
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "First argument of toRelativePath must be a absolute path.");
  }
}

TEST_F(LocationTest, RootXPathExpressions) {
  auto doc = parse("<r xmlns='" + n + "'><c/><c a='1'/><e/><e/><f/><plain xmlns='' id='p'/><g><h/></g></r>");
  DOMElement *r = doc->getDocumentElement();
  DOMElement *c2 = nth(r, 2), *e1 = nth(r, 3), *e2 = nth(r, 4), *f = nth(r, 5), *plain = nth(r, 6), *g = nth(r, 7);
  DOMElement *h = nth(g, 1);
  const std::string root = "/{" + n + "}r[1]";
  struct Case {
    const DOMElement *e;
    std::string xpath;
  } plainCases[] = {
      {r, root},
      {c2, root + "/{" + n + "}c[2]"},
      {e2, root + "/{" + n + "}e[2]"},
      {plain, root + "/{}plain[1]"},
      {h, root + "/{" + n + "}g[1]/{" + n + "}h[1]"},
  };
  for (auto &c : plainCases)
    EXPECT_EQ(wrapElement(c.e)->getRootXPathExpression(), c.xpath);
  EXPECT_EQ(wrapAttr(wrapElement(c2)->getAttributeNode("a"))->getRootXPathExpression(), root + "/{" + n + "}c[2]/@a");

  // Every XPath of this unembedded document leads back to its element or attribute.
  for (auto &c : plainCases) {
    if (c.e == plain)
      continue;
    EXPECT_EQ(wrapDocument(doc.get())->evalRootXPathExpression(c.xpath), c.e);
  }
  EXPECT_EQ(wrapDocument(doc.get())->evalRootXPathExpression(root + "/{" + n + "}c[2]/@a"),
            wrapElement(c2)->getAttributeNode("a"));
  EXPECT_EQ(wrapDocument(doc.get())->evalRootXPathExpression("/{" + n + "}g[1]/{" + n + "}h[1]", g), h);
  for (const std::string &bad :
       {root + "/{}plain[1]", "/{" + n + "}x[1]", root + "/{" + n + "}c[3]", root + "/{" + n + "}c[2]/@b",
        root + "/junk", root + "/{" + n + "}c[0]"}) {
    try {
      wrapDocument(doc.get())->evalRootXPathExpression(bad);
      ADD_FAILURE() << bad;
    } catch (const std::runtime_error &ex) {
      EXPECT_STREQ(ex.what(), "No matching node found for XPath expression.");
    }
  }

  // Elements the preprocessor put in place of Embed elements.
  wrapElement(e1)->setEmbedXPathCount(3);
  EXPECT_EQ(wrapElement(e1)->getRootXPathExpression(), root + pv + "Embed[3]/{" + n + "}e[1]");
  EXPECT_EQ(wrapElement(f)->getRootXPathExpression(), root + "/{" + n + "}f[4]");
  // The nearest preceding sibling with a count 2 gives position 3, whatever stands between.
  wrapElement(e1)->setEmbedXPathCount(2);
  EXPECT_EQ(wrapElement(f)->getRootXPathExpression(), root + "/{" + n + "}f[3]");
  // An element with a file of its own starts a new XPath at itself.
  wrapElement(g)->setOriginalFilename("g.xml");
  EXPECT_EQ(wrapElement(h)->getRootXPathExpression(), "/{" + n + "}g[1]/{" + n + "}h[1]");
  wrapElement(r)->setEmbedXPathCount(1);
  EXPECT_EQ(wrapElement(r)->getRootXPathExpression(), pv + "Embed[1]/{" + n + "}r[1]");
}

// The positions of XPath steps are remembered along a walk over siblings: each change of
// the document or of an embed XPath count between two questions must show in the answers,
// whichever order the siblings are asked for in.
TEST_F(LocationTest, XPathPositionsFollowChangesOfTheDocument) {
  auto doc = parse("<r xmlns='" + n + "'><a/><b/><a/><a/><b/></r>");
  DOMElement *r = doc->getDocumentElement();
  auto element = [&](const char *name) { return Detail::createElement(doc.get(), N % name); };
  struct Step {
    const char *change;
    std::function<void()> apply;
    std::vector<std::string> steps; // of the children in document order, after the change
  } steps[] = {
      {"none", [] {}, {"a[1]", "b[1]", "a[2]", "a[3]", "b[2]"}},
      {"an element inserted first", [&] { r->insertBefore(element("a"), r->getFirstChild()); },
       {"a[1]", "a[2]", "b[1]", "a[3]", "a[4]", "b[2]"}},
      {"the first element removed", [&] { r->removeChild(r->getFirstElementChild())->release(); },
       {"a[1]", "b[1]", "a[2]", "a[3]", "b[2]"}},
      {"an element appended", [&] { r->appendChild(element("b")); }, {"a[1]", "b[1]", "a[2]", "a[3]", "b[2]", "b[3]"}},
      {"the second element replaced an Embed", [&] { wrapElement(nth(r, 2))->setEmbedXPathCount(2); },
       {"a[1]", "Embed[2]/b[1]", "a[3]", "a[3]", "b[3]", "b[3]"}},
      {"its count changed", [&] { wrapElement(nth(r, 2))->setEmbedXPathCount(5); },
       {"a[1]", "Embed[5]/b[1]", "a[6]", "a[6]", "b[6]", "b[6]"}},
      {"a copy of the document's elements", [&] { r->appendChild(nth(r, 1)->cloneNode(true)); },
       {"a[1]", "Embed[5]/b[1]", "a[6]", "a[6]", "b[6]", "b[6]", "a[6]"}},
  };
  for (const Step &step : steps) {
    step.apply();
    std::vector<DOMElement *> children;
    for (DOMElement *c = r->getFirstElementChild(); c; c = c->getNextElementSibling())
      children.push_back(c);
    ASSERT_EQ(children.size(), step.steps.size()) << step.change;
    auto expected = [&](size_t i) {
      std::string s = step.steps[i];
      const bool embed = s.compare(0, 6, "Embed[") == 0;
      std::string own = embed ? s.substr(s.find('/') + 1) : s;
      return "/{" + n + "}r[1]" + (embed ? pv + s.substr(0, s.find('/')) : "") + "/{" + n + "}" + own;
    };
    // In document order, backwards, and each one twice.
    for (size_t i = 0; i < children.size(); ++i)
      EXPECT_EQ(wrapElement(children[i])->getRootXPathExpression(), expected(i)) << step.change << ", child " << i + 1;
    for (size_t i = children.size(); i-- > 0;)
      for (int twice = 0; twice < 2; ++twice)
        EXPECT_EQ(wrapElement(children[i])->getRootXPathExpression(), expected(i)) << step.change << ", backwards, child " << i + 1;
  }
}

// The XPaths and files of an element's ancestors are remembered from the element asked
// before: asked from branch to branch, deep after shallow and back, and after every change of
// an ancestor (its position, an embed count, a file of its own), each answer must be the one
// the element's own walk to the root gives.
TEST_F(LocationTest, AncestorXPathsAndFilesFollowTheWalkAndItsChanges) {
  auto doc = parse("<r xmlns='" + n + "'><a><b><c/><c/></b><b><c/></b></a><a><b><c/></b></a></r>", "main.xml");
  DOMElement *r = doc->getDocumentElement();
  DOMElement *a1 = nth(r, 1), *a2 = nth(r, 2), *b11 = nth(a1, 1), *b12 = nth(a1, 2), *b21 = nth(a2, 1);
  DOMElement *c111 = nth(b11, 1), *c112 = nth(b11, 2), *c121 = nth(b12, 1), *c211 = nth(b21, 1);
  const std::string root = "/{" + n + "}r[1]", s = "/{" + n + "}";
  struct Expected {
    const DOMElement *e;
    std::string xpath, file;
  };
  struct Step {
    const char *change;
    std::function<void()> apply;
    std::vector<Expected> expected; // asked in this order, then backwards (the next change
                                    // then comes after the first one)
  } steps[] = {
      {"none", [] {},
       {{c111, root + s + "a[1]" + s + "b[1]" + s + "c[1]", "main.xml"},
        {c112, root + s + "a[1]" + s + "b[1]" + s + "c[2]", "main.xml"},
        {b11, root + s + "a[1]" + s + "b[1]", "main.xml"},
        {c121, root + s + "a[1]" + s + "b[2]" + s + "c[1]", "main.xml"},
        {c211, root + s + "a[2]" + s + "b[1]" + s + "c[1]", "main.xml"},
        {r, root, "main.xml"}}},
      {"an element inserted before the first branch", [&] { r->insertBefore(Detail::createElement(doc.get(), N % "a"), a1); },
       {{c112, root + s + "a[2]" + s + "b[1]" + s + "c[2]", "main.xml"},
        {c211, root + s + "a[3]" + s + "b[1]" + s + "c[1]", "main.xml"}}},
      {"the first branch replaced an Embed", [&] { wrapElement(a1)->setEmbedXPathCount(4); },
       {{c111, root + pv + "Embed[4]" + s + "a[1]" + s + "b[1]" + s + "c[1]", "main.xml"},
        {c121, root + pv + "Embed[4]" + s + "a[1]" + s + "b[2]" + s + "c[1]", "main.xml"},
        {c211, root + s + "a[5]" + s + "b[1]" + s + "c[1]", "main.xml"}}},
      {"a middle element got a file of its own", [&] { wrapElement(b11)->setOriginalFilename("part.xml"); },
       {{c111, s + "b[1]" + s + "c[1]", "part.xml"},
        {c121, root + pv + "Embed[4]" + s + "a[1]" + s + "b[2]" + s + "c[1]", "main.xml"},
        {c112, s + "b[1]" + s + "c[2]", "part.xml"},
        {b11, s + "b[1]", "part.xml"}}},
      {"its file changed", [&] { wrapElement(b11)->setOriginalFilename("other.xml"); },
       {{c112, s + "b[1]" + s + "c[2]", "other.xml"}}},
  };
  for (const Step &step : steps) {
    step.apply();
    auto ask = [&](const Expected &x, const char *order) {
      EXPECT_EQ(wrapElement(x.e)->getRootXPathExpression(), x.xpath) << step.change << ", " << order;
      const DOMElement *carrier;
      EXPECT_EQ(wrapElement(x.e)->sourceOfElement(false, carrier), x.file) << step.change << ", " << order;
      EXPECT_EQ(carrier, x.file == "main.xml" ? nullptr : b11) << step.change << ", " << order;
    };
    for (const Expected &x : step.expected)
      ask(x, "in order");
    for (auto x = step.expected.rbegin(); x != step.expected.rend(); ++x)
      ask(*x, "backwards");
  }
  // A part taken out of the document has no XPath, nor have its children.
  a2->getParentNode()->removeChild(a2);
  EXPECT_EQ(wrapElement(c211)->getRootXPathExpression(), "");
  EXPECT_EQ(wrapElement(b21)->getRootXPathExpression(), "");
  a2->release();
}

// A location kept for an element tells what an error made at the element tells, also once its
// document is gone: file, line, embed count and XPath of the element and of every place its part
// was embedded from.
TEST_F(LocationTest, KeptElementLocationsSayWhatAnErrorAtTheElementSays) {
  auto doc = parse("<r xmlns='" + n + "'>\n<a>\n<b><c/><c/></b>\n</a>\n<a><d/></a>\n<\u00e4b/>\n</r>", "main.xml");
  DOMElement *r = doc->getDocumentElement(), *a1 = nth(r, 1), *a2 = nth(r, 2);
  DOMElement *b = nth(a1, 1), *c2 = nth(b, 2), *d = nth(a2, 1), *nonAscii = nth(r, 3);
  // b is a part embedded from another file.
  wrapElement(b)->setOriginalFilename("part.xml");
  wrapElement(b)->setEmbedXPathCount(2);
  wrapElement(b)->setOriginalElementLineNumber(7);
  wrapElement(b)->setEmbedCountNumber(3);
  // A part out of the document that names the line it came from.
  DOMElement *out = Detail::createElement(doc.get(), N % "x"), *inOut = Detail::createElement(doc.get(), N % "y");
  out->appendChild(inOut);
  wrapElement(out)->setOriginalFilename("out.xml");
  wrapElement(out)->setOriginalElementLineNumber(4);
  struct Case {
    const char *what;
    const DOMElement *e;
  } cases[] = {{"the root", r},
               {"an element of an embedded part", c2},
               {"the embedded part", b},
               {"an element after the part", d},
               {"a name beyond ASCII", nonAscii},
               {"an element of a part out of the document", inOut}};
  std::vector<DOMEvalException> made;
  std::vector<ElementLocation> kept;
  for (const Case &c : cases) {
    made.emplace_back("refused", c.e);
    kept.emplace_back(c.e);
  }
  ASSERT_EQ(made[1].getLocationStack().size(), 2u); // the fixture embeds c2
  out->release();
  doc.reset();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const DOMEvalException e = kept[i].error("refused");
    EXPECT_EQ(e.getNodeType(), made[i].getNodeType());
    ASSERT_EQ(e.getLocationStack().size(), made[i].getLocationStack().size());
    for (size_t k = 0; k < e.getLocationStack().size(); ++k) {
      const EmbedDOMLocator &got = e.getLocationStack()[k], &want = made[i].getLocationStack()[k];
      EXPECT_EQ(X() % got.getURI(), X() % want.getURI()) << "place " << k;
      EXPECT_EQ(got.getLineNumber(), want.getLineNumber()) << "place " << k;
      EXPECT_EQ(got.getEmbedCount(), want.getEmbedCount()) << "place " << k;
      EXPECT_EQ(got.getRootXPathExpression(), want.getRootXPathExpression()) << "place " << k;
    }
    EXPECT_STREQ(e.what(), made[i].what());
  }
  EXPECT_FALSE(ElementLocation().located());
  EXPECT_TRUE(ElementLocation().error("m").getLocationStack().empty());
  EXPECT_STREQ(ElementLocation().error("m").what(), "m");
}

// The records of elements are remembered by their elements' addresses: an element made where a
// released one stood (Xerces-C reuses the memory of released nodes) has none of its location.
TEST_F(LocationTest, AnElementMadeWhereAReleasedOneStoodHasNoneOfItsLocation) {
  auto doc = parse("<r xmlns='" + n + "'>\n<a/>\n<b/>\n</r>");
  DOMElement *r = doc->getDocumentElement(), *a = nth(r, 1);
  ASSERT_EQ(wrapElement(a)->getLineNumber(), 2);
  ASSERT_EQ(ElementLocation(a).error().getLocationStack().at(0).getLineNumber(), 2u);
  const void *place = a;
  r->removeChild(a)->release();
  DOMElement *made = Detail::createElement(doc.get(), N % "a");
  r->insertBefore(made, r->getFirstChild());
  ASSERT_EQ(static_cast<const void *>(made), place) << "Xerces-C made the element elsewhere: the case is not reached";
  EXPECT_EQ(wrapElement(made)->getLineNumber(), 0);
  EXPECT_EQ(ElementLocation(made).error().getLocationStack().at(0).getLineNumber(), 0u);
  EXPECT_EQ(wrapElement(nth(r, 2))->getLineNumber(), 3);
}

// A long list of parts, more than the positions remembered: the parts asked in order, then
// the first ones again (whose lists were forgotten), each at its own place.
TEST_F(LocationTest, XPathPositionsInAListOfManyParts) {
  const int parts = 3000;
  std::string xml = "<r xmlns='" + n + "'>";
  for (int i = 0; i < parts; ++i)
    xml += "<a><b/><c/><b/></a><x/>";
  auto doc = parse(xml + "</r>");
  const std::string s = "/{" + n + "}";
  std::vector<DOMElement *> as;
  for (DOMElement *a = doc->getDocumentElement()->getFirstElementChild(); a; a = a->getNextElementSibling()->getNextElementSibling())
    as.push_back(a);
  auto expected = [&](int i, const char *step) { return s + "r[1]" + s + "a[" + std::to_string(i + 1) + "]" + s + step; };
  for (int i = 0; i < parts; ++i) {
    ASSERT_EQ(wrapElement(nth(as[i], 3))->getRootXPathExpression(), expected(i, "b[2]")) << "part " << i + 1;
    ASSERT_EQ(wrapElement(nth(as[i], 2))->getRootXPathExpression(), expected(i, "c[1]")) << "part " << i + 1;
  }
  for (int i : {0, 1, parts / 2, parts - 1})
    EXPECT_EQ(wrapElement(nth(as[i], 3))->getRootXPathExpression(), expected(i, "b[2]")) << "again, part " << i + 1;
  EXPECT_EQ(wrapElement(as[parts - 1]->getNextElementSibling())->getRootXPathExpression(),
            s + "r[1]" + s + "x[" + std::to_string(parts) + "]");
}

// Two documents asked in turn, the second parsed where the first was released: each
// answer is of its own document.
TEST_F(LocationTest, XPathPositionsOfDocumentsInTurn) {
  auto one = parse("<r xmlns='" + n + "'><a/><a/><a/></r>", "one.xml");
  auto two = parse("<r xmlns='" + n + "'><b/><a/><a/></r>", "two.xml");
  const std::string root = "/{" + n + "}r[1]/{" + n + "}";
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(wrapElement(nth(one->getDocumentElement(), 3))->getRootXPathExpression(), root + "a[3]");
    EXPECT_EQ(wrapElement(nth(two->getDocumentElement(), 3))->getRootXPathExpression(), root + "a[2]");
  }
  for (int again = 0; again < 3; ++again) {
    one.reset();
    one = parse(again % 2 ? "<r xmlns='" + n + "'><a/><a/><a/></r>" : "<r xmlns='" + n + "'><b/><b/><a/></r>", "one.xml");
    EXPECT_EQ(wrapElement(nth(one->getDocumentElement(), 3))->getRootXPathExpression(), root + (again % 2 ? "a[3]" : "a[1]"));
  }
}

// A parsed document's release gives back what its user data hold, the library's own (its
// parser reference, its elements' locations) and another handler's, each once: alone in the
// document, the library's own are deleted without Xerces-C's walk of the tree.
TEST_F(LocationTest, AReleasedDocumentGivesBackEachUserDataOnce) {
  struct Count : public DOMUserDataHandler {
      void handle(DOMOperationType operation, const XMLCh *const, void *data, const DOMNode *, DOMNode *) override {
        if (operation == NODE_DELETED)
          ++*static_cast<int *>(data);
      }
  } count;
  for (const bool foreign : {false, true}) {
    SCOPED_TRACE(foreign ? "with another handler's data" : "with the library's own data only");
    ASSERT_EQ(parser.use_count(), 1);
    auto doc = parse("<r xmlns='" + n + "'>\n<a/>\n<b><c/></b>\n</r>");
    EXPECT_EQ(parser.use_count(), 2); // the document's reference
    int onRoot = 0, onC = 0;
    if (foreign) {
      doc->getDocumentElement()->setUserData(u"other", &onRoot, &count);
      nth(nth(doc->getDocumentElement(), 2), 1)->setUserData(u"other", &onC, &count);
    }
    doc.reset();
    EXPECT_EQ(parser.use_count(), 1);
    EXPECT_EQ(onRoot, foreign ? 1 : 0);
    EXPECT_EQ(onC, foreign ? 1 : 0);
  }
}

// Documents made by Xerces-C itself carry nothing that tells of their release: one built
// where another was released, with as many insertions, must not be answered from the
// first one's memo.
TEST_F(LocationTest, XPathPositionsOfPlainDocumentsInTurn) {
  DOMImplementation *impl = DOMImplementationRegistry::getDOMImplementation(X() % "");
  const std::string root = "/{" + n + "}r[1]/{" + n + "}";
  auto build = [&](const std::vector<const char *> &names) {
    DOMDocument *doc = impl->createDocument();
    DOMElement *r = Detail::createElement(doc, N % "r");
    doc->appendChild(r);
    for (const char *name : names)
      r->appendChild(Detail::createElement(doc, N % name));
    return doc;
  };
  for (int again = 0; again < 4; ++again) {
    const bool as = again % 2;
    DOMDocument *doc = build(as ? std::vector<const char *>{"a", "a", "a"} : std::vector<const char *>{"b", "b", "a"});
    EXPECT_EQ(wrapElement(nth(doc->getDocumentElement(), 3))->getRootXPathExpression(), root + (as ? "a[3]" : "a[1]"))
      << "round " << again;
    doc->release();
  }
}

TEST_F(LocationTest, ProcessingInstructionForm) {
  auto doc = parse("<r><a/><b><c/></b></r>");
  DOMElement *r = doc->getDocumentElement();
  wrapElement(nth(r, 2))->addEmbedData("Plexary_EmbedCountNr", "2");
  std::string before;
  DOMParser::serializeToString(doc.get(), before);
  {
    TemporarilyConvertEmbedDataToEmbedPI pis(doc.get());
    DOMNode *pi = nth(r, 2)->getPreviousSibling();
    ASSERT_EQ(pi->getNodeType(), DOMNode::PROCESSING_INSTRUCTION_NODE);
    EXPECT_EQ(X() % pi->getNodeName(), "Plexary_LineNr"); // key order: EmbedCountNr, LineNr
    EXPECT_EQ(X() % pi->getPreviousSibling()->getNodeName(), "Plexary_EmbedCountNr");
    EXPECT_EQ(doc->getFirstChild()->getNodeType(), DOMNode::PROCESSING_INSTRUCTION_NODE); // root's at document level
  }
  std::string after;
  DOMParser::serializeToString(doc.get(), after);
  EXPECT_EQ(before, after);

  // Reading: each element takes the instructions between it and its preceding element;
  // the farther of two equal keys wins.
  auto doc2 = parse("<?Plexary_LineNr 1?><r><?other x?><?Plexary_LineNr 9?><?Plexary_LineNr 8?><a/>"
                    "<?Plexary_EmbedCountNr 4?><b/></r>",
                    "pi.xml");
  DOMElement *r2 = doc2->getDocumentElement();
  EXPECT_EQ(wrapElement(r2)->getLineNumber(), 1);
  EXPECT_EQ(wrapElement(nth(r2, 1))->getLineNumber(), 9);
  EXPECT_EQ(wrapElement(nth(r2, 2))->getEmbedCountNumber(), 4);
  EXPECT_TRUE(wrapElement(r2)->getFirstProcessingInstructionChildNamed("other"));
  EXPECT_FALSE(wrapElement(r2)->getFirstProcessingInstructionChildNamed("Plexary_LineNr"));
  convertEmbedPIToEmbedData(nullptr);
}

TEST_F(LocationTest, UnknownUserDataIsAnInternalError) {
  auto doc = parse("<r/>");
  X x;
  try {
    userDataHandler.handle(DOMUserDataHandler::NODE_CLONED, x % "other", nullptr, doc->getDocumentElement(), nullptr);
    FAIL();
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "Internal error: Unknown user data handling: op=1, key=other, src=1, dst=0, srcType=1");
  }
}

}

namespace {

TEST(ThisLineLocationTest, NamesTheFileThatHoldsTheCode) {
  // Made here, the location is the file of this test program, not of the helper library.
  Plexary::ThisLineLocation here;
  EXPECT_EQ(here().front(), '/');
  EXPECT_TRUE(boost::filesystem::equivalent(here(), "/proc/self/exe")) << here();
}

}
