/*
 * Checks the DOM wrappers and the string transcoder by parsing short XML texts and comparing what
 * the wrappers return with literal expectations. A fresh temporary directory and parser are set up
 * for each test. The tests then get nodes from a document, pass them through wrapElement or
 * wrapDocument, and read or change the tree through the wrapper. Tests that write also read the
 * result back through the wrapper, so both directions have to agree. Expected error texts contain
 * line numbers, which ties them to the line breaks in the XML literals.
 */
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <cmath>
#include <xercesc/dom/DOMCDATASection.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include "xmlhelper/tests/test_util.h"

using namespace Plexary;
using namespace xercesc;
using namespace XMLHelperTest;

namespace {

// Has to equal the namespace URI spelled out in the XML literals below, since N % "c" is compared
// with parsed names by URI and local name.
const NamespaceURI N("http://example.org/n");

class WrapperTest : public TempDirTest {
  protected:
    // The base SetUp runs first, so the parser is created when the temporary directory is already
    // in place.
    void SetUp() override {
      TempDirTest::SetUp();
      parser = DOMParser::create();
    }
    std::shared_ptr<DOMDocument> parse(const std::string &xml) { return parseText(parser, xml); }
    std::shared_ptr<DOMParser> parser;
};

TEST_F(WrapperTest, Transcoder) {
  X x;
  const XMLCh *empty1 = x % std::string();
  const XMLCh *empty2 = X() % std::string();
  EXPECT_EQ(empty1, empty2); // the shared static empty string
  EXPECT_EQ(empty1[0], 0);
  // A null XMLCh pointer converts to an empty string, so optional DOM results can be transcoded
  // without a check.
  EXPECT_EQ(x % static_cast<const XMLCh *>(nullptr), "");
  // Plain ASCII and texts with other characters anywhere (first, last, beyond the BMP)
  // convert both ways.
  const struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {{"Grüße \xe2\x82\xac", u"Grüße \u20ac"},
               {"a\x7f~ 0.5, [1; 2]", u"a\x7f~ 0.5, [1; 2]"},
               {"\xc2\x80x", u"\x80x"},
               {"x\xc3\xa9", u"x\u00e9"},
               {"ab\xf0\x9f\x98\x80", u"ab\U0001F600"}};
  // The last case turns four UTF-8 bytes into a surrogate pair, so "ab" plus the emoji is four
  // UTF-16 units. A new X for each round keeps the cases independent of each other.
  for (auto &c : cases) {
    X t;
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(t % c.utf8)), c.utf16) << c.utf8;
    EXPECT_EQ(t % reinterpret_cast<const XMLCh *>(c.utf16.c_str()), c.utf8);
  }
  // Two strings of one temporary stay valid for the whole expression.
  X y;
  // Both transcoded buffers are read only after both operands may have been evaluated, so the
  // second conversion must not overwrite or free the first.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(y % "ab")) +
                std::u16string(reinterpret_cast<const char16_t *>(y % "cd")),
            u"abcd");
}

TEST_F(WrapperTest, ChildrenAndTagNames) {
  auto doc = parse("<r xmlns='http://example.org/n' xmlns:o='http://example.org/o'>"
                   "<o:c/><c id='1'/><d/><c id='2'/><plain xmlns=''/></r>");
  DOMElement *r = doc->getDocumentElement();
  EXPECT_EQ(wrapElement(r)->getTagName(), N % "r");
  DOMElement *c = wrapElement(r)->getFirstElementChildNamed(N % "c");
  ASSERT_TRUE(c);
  EXPECT_EQ(wrapElement(c)->getAttribute("id"), "1"); // the one in another namespace is skipped
  DOMElement *c2 = wrapElement(c)->getNextElementSiblingNamed(N % "c");
  // The sibling search passes over d, which has the right namespace but another local name, and
  // stops at the second c.
  EXPECT_EQ(wrapElement(c2)->getAttribute("id"), "2");
  EXPECT_EQ(wrapElement(c2)->getNextElementSiblingNamed(N % "c"), nullptr);
  EXPECT_EQ(wrapElement(r)->getFirstElementChildNamed(N % "none"), nullptr);
  // Parsed elements without namespace are found with an empty URI.
  EXPECT_TRUE(wrapElement(r)->getFirstElementChildNamed(FQN("plain")));
  // An element created without namespace has no local name, so lookups miss it.
  DOMElement *made = wrapDocument(doc.get())->createElement(FQN("made"));
  // The element is really in the tree, so the failed lookup below comes from its missing local
  // name and not from its position.
  r->appendChild(made);
  EXPECT_EQ(wrapElement(made)->getTagName(), FQN("", ""));
  EXPECT_EQ(wrapElement(r)->getFirstElementChildNamed(FQN("made")), nullptr);
  DOMElement *nsMade = wrapDocument(doc.get())->createElement(N % "made");
  EXPECT_EQ(wrapElement(nsMade)->getTagName(), N % "made");
  // Names that share a beginning, and names beyond ASCII, match only whole.
  auto names = parse("<r xmlns='http://example.org/n'><cc/><c/><gr\xc3\xb6\xc3\x9f" "e id='x'/><gr\xc3\xb6/></r>");
  const DOMElement *nr = names->getDocumentElement();
  // The first child cc begins with the wanted name and must be passed over, which makes the
  // expected result the second element child.
  EXPECT_EQ(wrapElement(nr)->getFirstElementChildNamed(N % "c"), nr->getFirstElementChild()->getNextElementSibling());
  EXPECT_EQ(wrapElement(nr)->getFirstElementChildNamed(N % "ccc"), nullptr);
  // The literal is split before "e" because a hex escape takes as many hex digits as follow: \x9fe
  // would be read as one character.
  const DOMElement *umlaut = wrapElement(nr)->getFirstElementChildNamed(N % "gr\xc3\xb6\xc3\x9f" "e");
  ASSERT_TRUE(umlaut);
  EXPECT_EQ(wrapElement(umlaut)->getAttribute("id"), "x");
  EXPECT_EQ(wrapElement(nr)->getFirstElementChildNamed(N % "gr\xc3\xb6\xc3\x9f"), nullptr);
  // The URI is compared whole as well: this one is only the beginning of the namespace the
  // elements have.
  EXPECT_EQ(wrapElement(nr)->getFirstElementChildNamed(FQN("http://example.org/", "c")), nullptr);
  // The const wrapper gives const nodes.
  const DOMElement *cr = r;
  const DOMElement *cc = wrapElement(cr)->getFirstElementChildNamed(N % "c");
  EXPECT_EQ(cc, c);
}

// The cases fix the rule: a single text or CDATA child with content wins over blank ones around
// it, blank text is returned if there is nothing else, and two texts with content give null. In
// "<a>x<!--c-->y</a>" the comment splits the text into x and y, so neither is chosen.
TEST_F(WrapperTest, FirstTextChild) {
  struct Case {
    const char *xml;
    const char *expected; // text of the result, nullptr: null result
  } cases[] = {
      {"<a>  </a>", "  "},
      {"<a>x<!--c-->y</a>", nullptr},
      {"<a> <b/>x </a>", "x "},
      {"<a><![CDATA[ v ]]></a>", " v "},
      {"<a><b/></a>", nullptr},
      {"<a> <?pi?>\n<!--c--> value <b/> </a>", " value "},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.xml);
    auto doc = parse(c.xml);
    // The const_cast only adds const, so that the overload for const elements is the one under
    // test.
    const DOMText *t = wrapElement(const_cast<const DOMElement *>(doc->getDocumentElement()))->getFirstTextChild();
    if (!c.expected)
      EXPECT_EQ(t, nullptr);
    else {
      ASSERT_TRUE(t);
      EXPECT_EQ(X() % t->getData(), c.expected);
    }
  }
}

TEST_F(WrapperTest, CommentsAndProcessingInstructions) {
  auto doc = parse("<a><?x one?><b/><!--first--><?y two?><!--second--></a>");
  DOMElement *a = doc->getDocumentElement();
  EXPECT_EQ(X() % wrapElement(a)->getFirstCommentChild()->getData(), "first");
  EXPECT_EQ(X() % wrapElement(a)->getFirstProcessingInstructionChildNamed("y")->getData(), "two");
  EXPECT_EQ(wrapElement(a)->getFirstProcessingInstructionChildNamed("z"), nullptr);
  // The new instruction goes before all existing children, here ahead of the x instruction that
  // was first so far.
  wrapElement(a)->addProcessingInstructionChildNamed("z", "new");
  EXPECT_EQ(a->getFirstChild(), wrapElement(a)->getFirstProcessingInstructionChildNamed("z"));
  DOMElement *b = a->getFirstElementChild();
  // b has no children yet, so insertion at the front must also work without a first child to
  // insert before.
  wrapElement(b)->addProcessingInstructionChildNamed("only", "child");
  EXPECT_EQ(b->getChildNodes()->getLength(), 1u);
}

TEST_F(WrapperTest, Attributes) {
  auto doc = parse("<a xmlns:p='http://example.org/n' p:x='1' y='2'/>");
  DOMElement *a = doc->getDocumentElement();
  auto w = wrapElement(a);
  EXPECT_EQ(w->getAttribute(N % "x"), "1");
  // A lookup by plain name does not find p:x by its local part; a missing attribute reads as an
  // empty string, and hasAttribute is what tells it from an empty one.
  EXPECT_EQ(w->getAttribute("x"), "");
  EXPECT_TRUE(w->hasAttribute("y"));
  EXPECT_FALSE(w->hasAttribute("z"));
  EXPECT_EQ(w->getAttributeNode("z"), nullptr);
  EXPECT_EQ(X() % w->getAttributeNode("y")->getValue(), "2");
  // Removing an attribute that does not exist is allowed and must not throw.
  w->removeAttribute("z");
  w->removeAttribute("y");
  EXPECT_FALSE(w->hasAttribute("y"));
  w->setAttribute("d", 0.25);
  w->setAttribute("i", 42);
  w->setAttribute("s", std::string("text"));
  w->setAttribute(N % "n", "v");
  EXPECT_EQ(w->getAttribute("d"), "0.25");
  EXPECT_EQ(w->getAttribute("i"), "42");
  EXPECT_EQ(w->getAttribute("s"), "text");
  EXPECT_EQ(w->getAttribute(N % "n"), "v");
  // Setting an existing attribute replaces its value, also when it was written from a number.
  w->setAttribute("i", 7);
  EXPECT_EQ(w->getAttribute("i"), "7");
}

TEST_F(WrapperTest, QNameAttributes) {
  auto doc = parse("<r xmlns='http://example.org/d' xmlns:p='http://example.org/p'>"
                   "<e xmlns:ns1='urn:a' xmlns:ns2='urn:b'/></r>");
  DOMElement *e = doc->getDocumentElement()->getFirstElementChild();
  auto w = wrapElement(e);
  struct Case {
    FQN value;
    std::string text;
  } cases[] = {
      {FQN("http://example.org/d", "x"), "x"},
      {FQN("http://example.org/p", "x"), "p:x"},
      {FQN("urn:c", "x"), "ns3:x"},
  };
  // Writing picks the prefix in scope: none for the default namespace, p for the declared one. For
  // urn:c nothing is declared and ns1 and ns2 are taken on this element, so ns3 is made up.
  // Reading the attribute back must resolve to the same name each time.
  for (auto &c : cases) {
    w->setAttribute("ref", c.value);
    EXPECT_EQ(w->getAttribute("ref"), c.text);
    EXPECT_EQ(w->getAttributeQName("ref"), c.value);
  }
  // The invented prefix is declared on the element itself; without that the value ns3:x could not
  // be resolved.
  EXPECT_EQ(w->getAttribute(XMLNS % "ns3"), "urn:c");

  w->setAttribute("q", std::string("undeclared:x"));
  EXPECT_EQ(w->getAttributeQName("q"), FQN("", "x"));
  // A missing attribute is treated like an empty value: it has no prefix, so the default namespace
  // applies and the local name is empty.
  EXPECT_EQ(w->getAttributeQName("missing"), FQN("http://example.org/d", ""));
  auto plain = parse("<a q='x'/>");
  EXPECT_EQ(wrapElement(plain->getDocumentElement())->getAttributeQName("q"), FQN("", "x"));
}

TEST_F(WrapperTest, ElementLocation) {
  auto doc = parse("<r><a/><b><c/><c/><c id='x'/></b></r>");
  DOMElement *r = doc->getDocumentElement();
  DOMElement *target = r->getLastElementChild()->getLastElementChild();
  EXPECT_TRUE(wrapElement(r)->getElementLocation().empty());
  // Positions count from 1 and run from the element outwards: the target is the third child of b,
  // and b is the second child of r. The root itself has the empty location.
  EXPECT_EQ(wrapElement(target)->getElementLocation(), (std::vector<int>{3, 2}));
  EXPECT_EQ(wrapDocument(doc.get())->locateElement({3, 2}), target);
  EXPECT_EQ(wrapDocument(doc.get())->locateElement({}), r);
  // b has only three child elements, so position 4 does not exist and is reported by an exception
  // instead of a null result.
  EXPECT_THROW(wrapDocument(doc.get())->locateElement({4, 2}), std::runtime_error);
  // The same location finds the element in a copy of the document.
  std::shared_ptr<DOMDocument> copy(static_cast<DOMDocument *>(doc->cloneNode(true)), [](DOMDocument *d) { d->release(); });
  EXPECT_EQ(wrapElement(wrapDocument(copy.get())->locateElement({3, 2}))->getAttribute("id"), "x");
}

TEST_F(WrapperTest, DocumentFilename) {
  auto doc = parser->createDocument();
  struct Case {
    std::string uri;
    std::string file;
  } cases[] = {
      {"", ""},
      {"/abs/x.xml", "/abs/x.xml"},
      {"\\\\server\\x.xml", "\\\\server\\x.xml"},
      {"file:///abs/x.xml", "/abs/x.xml"},
      {"plexaryfile:///abs/x.xml", "/abs/x.xml"},
      {"plexaryfile://rel/x.xml", "rel/x.xml"},
  };
  for (auto &c : cases) {
    doc->setDocumentURI(X() % c.uri);
    EXPECT_EQ(wrapDocument(doc.get())->getDocumentFilename(), c.file);
  }
  // A relative name without a scheme is refused just like http; it needs the plexaryfile form to
  // be accepted.
  for (const char *uri : {"http://host/x.xml", "rel/x.xml"}) {
    doc->setDocumentURI(X() % uri);
    try {
      wrapDocument(doc.get())->getDocumentFilename();
      ADD_FAILURE() << uri;
    } catch (const std::runtime_error &ex) {
      EXPECT_STREQ(ex.what(), "Only local filename schemas and the special plexaryfile schema is allowed.");
    }
  }
  EXPECT_EQ(wrapDocument(doc.get())->getParser(), parser);
}

TEST_F(WrapperTest, GetText) {
  auto doc = parse("<r>\n<d>2.5</d>\n<i>-7</i>\n<b> true </b>\n<s> a b </s>\n<v>[1;2;3]</v>\n<m>[1,2;3,4]</m>\n"
                   "<iv>[1;2]</iv>\n<bad> 2.5</bad>\n<inf>-Infinity</inf>\n<none/>\n<big>1e400</big>\n"
                   "<bigi>2147483648</bigi>\n<color>[1;\xc3\xa9]</color>\n<tiny>[4.9e-2147483648]</tiny>\n"
                   "<huge>[1;4.9e2147483648]</huge>\n<hugeRows>[1,2;1e400,3]</hugeRows>\n<byte>\xc3\xa9</byte>\n</r>");
  DOMElement *r = doc->getDocumentElement();
  auto e = [&](const char *name) { return wrapElement(wrapElement(r)->getFirstElementChildNamed(FQN(name))); };
  EXPECT_EQ(e("d")->getText<double>(), 2.5);
  EXPECT_EQ(e("i")->getText<int>(), -7);
  // Blanks around a bool are ignored, whereas the leading blank in ' 2.5' makes that text an error
  // for a double.
  EXPECT_EQ(e("b")->getText<bool>(), true);
  EXPECT_EQ(e("s")->getText<std::string>(), " a b ");
  EXPECT_EQ(e("none")->getText<std::string>(), "");
  EXPECT_EQ(e("v")->getText<std::vector<double>>(), (std::vector<double>{1, 2, 3}));
  // The argument is the size the vector must have; another size throws, as the last error case
  // shows.
  EXPECT_EQ(e("v")->getText<std::vector<double>>(3), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(e("m")->getText<std::vector<std::vector<double>>>(), (std::vector<std::vector<double>>{{1, 2}, {3, 4}}));
  EXPECT_EQ(e("iv")->getText<std::vector<int>>(), (std::vector<int>{1, 2}));
  EXPECT_EQ(e("inf")->getText<double>(), -INFINITY);
  // A number too small for a double becomes 0 without an error, while one too large is refused as
  // out of range.
  EXPECT_EQ(e("tiny")->getText<std::vector<double>>(), (std::vector<double>{0}));

  // Selects the plain "file:line: message" form that the expected texts are written in, so it must
  // be set before the first error is raised.
  setenv("PLEXARY_ERROROUTPUT", "GCCNONE", 1);
  struct Case {
    std::function<void()> f;
    std::string what;
  } cases[] = {
      // numbers: the element and the type expected
      {[&] { e("bad")->getText<double>(); }, "doc.xml:9: The text ' 2.5' of element {}bad is not a double."},
      {[&] { e("none")->getText<double>(); }, "doc.xml:11: The text '' of element {}none is not a double."},
      {[&] { e("bad")->getText<int>(); }, "doc.xml:9: The text ' 2.5' of element {}bad is not a whole number (as 3)."},
      {[&] { e("big")->getText<double>(); }, "doc.xml:12: The text '1e400' of element {}big is out of range of a double."},
      {[&] { e("bigi")->getText<int>(); }, "doc.xml:13: The text '2147483648' of element {}bigi is not a whole number (as 3)."},
      {[&] { e("byte")->getText<double>(); }, "doc.xml:18: The text '\xc3\xa9' of element {}byte is not a double."},
      {[&] { e("byte")->getText<unsigned>(); }, "doc.xml:18: The text '\xc3\xa9' of element {}byte is not a whole number from 0 (as 3)."},
      // any byte and any exponent in lists
      {[&] { e("color")->getText<std::vector<double>>(3); }, "doc.xml:14: '[1;\xc3\xa9]' does not contain a double vector."},
      {[&] { e("huge")->getText<std::vector<double>>(); },
       "doc.xml:16: '[1;4.9e2147483648]' does not contain a double vector: the number 4.9e2147483648 is out of range of a double."},
      {[&] { e("hugeRows")->getText<std::vector<std::vector<double>>>(); },
       "doc.xml:17: '[1,2;1e400,3]' does not contain a double matrix: the number 1e400 is out of range of a double."},
      {[&] { e("color")->getText<std::vector<int>>(); }, "doc.xml:14: '[1;\xc3\xa9]' does not contain a int vector."},
      {[&] { e("s")->getText<bool>(); }, "doc.xml:5: Input is not bool:\n a b "},
      {[&] { e("d")->getText<std::vector<double>>(); }, "doc.xml:2: '2.5' does not contain a double vector."},
      {[&] { e("v")->getText<std::vector<double>>(2); },
       "doc.xml:6: Expected vector of size 2 but got vector of size 3."},
  };
  for (auto &c : cases) {
    try {
      c.f();
      ADD_FAILURE() << c.what;
    } catch (const DOMEvalException &ex) {
      // The comparison is by content, because one side is a std::string, and it covers the whole
      // message including file and line.
      EXPECT_EQ(ex.what(), c.what);
    }
  }
}

TEST_F(WrapperTest, AddElementText) {
  auto doc = parse("<r/>");
  auto r = wrapElement(doc->getDocumentElement());
  r->addElementText(FQN("s"), std::string("a b"));
  r->addElementText(FQN("d1"), 1.0);
  r->addElementText(FQN("d2"), 0.1);
  r->addElementText(FQN("d3"), 1e20);
  r->addElementText(FQN("d4"), 1e-5);
  r->addElementText(FQN("d5"), -INFINITY);
  r->addElementText(FQN("i"), 42);
  r->addElementText(FQN("b"), true);
  r->addElementText(FQN("v"), std::vector<double>{1, 0.25});
  r->addElementText(FQN("ev"), std::vector<double>{});
  r->addElementText(FQN("iv"), std::vector<int>{1, -2});
  r->addElementText(FQN("m"), std::vector<std::vector<double>>{{1, 2}, {3, 4}});
  // One third is written with 16 significant digits, as 0.3333333333333333. This element is also
  // the only one made with a namespace, so it has a usable tag name, and it must stay last for the
  // lookups by position below.
  r->addElementText(N % "ns", 1.0 / 3);
  std::vector<std::string> texts;
  for (DOMElement *c = doc->getDocumentElement()->getFirstElementChild(); c; c = c->getNextElementSibling())
    texts.push_back(wrapElement(c)->getText<std::string>());
  EXPECT_EQ(texts, (std::vector<std::string>{"a b", "1", "0.1", "1e+20", "1e-05", "-inf", "42", "1", "[1; 0.25]", "[]",
                                             "[1; -2]", "[1, 2; 3, 4]", "0.3333333333333333"}));
  EXPECT_EQ(wrapElement(doc->getDocumentElement()->getLastElementChild())->getTagName(), N % "ns");
  // What is written reads back.
  // (elements made without namespace have no local name: take the matrix by position)
  EXPECT_EQ(wrapElement(doc->getDocumentElement()->getLastElementChild()->getPreviousElementSibling())
                ->getText<std::vector<std::vector<double>>>(),
            (std::vector<std::vector<double>>{{1, 2}, {3, 4}}));
  // Numbers are written as printf's "%.16g" writes them, over the whole range of doubles.
  std::mt19937_64 bits(7);
  // The fixed seed repeats the same values in every run. Even rounds use raw bit patterns, which
  // reach subnormals, infinities and NaN. Odd rounds give values from -1000 to 1000 in steps of
  // 0.001: a remainder of 1500250 becomes 1500.25 - 1000 = 500.25.
  for (int i = 0; i < 100000; ++i) {
    std::uint64_t u = bits();
    double v;
    // Copying the bytes is the defined way to read an integer's bits as a double; a pointer cast
    // would break the aliasing rules.
    std::memcpy(&v, &u, sizeof(v));
    if (i % 2)
      v = static_cast<double>(u % 2000001) / 1000.0 - 1000.0;
    char expected[64];
    std::snprintf(expected, sizeof(expected), "%.16g", v);
    // ASSERT ends the test at the first difference, which avoids up to 100000 failure reports.
    ASSERT_EQ(Detail::toXMLText(v), expected);
  }
}

}
