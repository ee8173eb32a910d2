// The deep copy of a document: the same nodes, data and types as a clone, and links that Xerces-C's
// own editing and release accept.
#include <algorithm>
#include <memory>
#include <vector>
#include <xercesc/dom/DOMDocumentType.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/dom/DOMRange.hpp>
#include "xmlhelper/document_copy.h"
#include "xmlhelper/location_record.h"
#include "xmlhelper/xerces_internals.h"
#include "xmlhelper/tests/test_util.h"

using namespace Plexary;
using namespace xercesc;
using namespace XMLHelperTest;

namespace {

using Copy = std::unique_ptr<DOMDocument, DOMNodeReleaser>;

std::string text(DOMNode *n) {
  std::string s;
  DOMParser::serializeToString(n, s);
  return s;
}

// Elements by name with their children, and texts.
std::string shape(const DOMNode *n) {
  if (n->getNodeType() == DOMNode::TEXT_NODE)
    return X() % n->getNodeValue();
  std::string s = X() % n->getNodeName() + "(";
  for (const DOMNode *c = n->getFirstChild(); c; c = c->getNextSibling())
    s += shape(c);
  return s + ")";
}

// Every child list reads the same forwards, backwards and by index; every child knows its
// parent and its document, every attribute its element.
void expectSoundLinks(const DOMNode *n, const DOMDocument *doc) {
  if (const DOMNamedNodeMap *attributes = n->getAttributes())
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
      const auto *a = static_cast<const DOMAttr *>(attributes->item(i));
      EXPECT_EQ(a->getOwnerElement(), n);
      EXPECT_EQ(a->getOwnerDocument(), doc);
      EXPECT_EQ(static_cast<const DOMElement *>(n)->getAttributeNodeNS(a->getNamespaceURI(), a->getLocalName()), a);
    }
  std::vector<const DOMNode *> forward, backward;
  for (const DOMNode *c = n->getFirstChild(); c; c = c->getNextSibling()) {
    forward.push_back(c);
    EXPECT_EQ(c->getParentNode(), n);
    EXPECT_EQ(c->getOwnerDocument(), doc);
    expectSoundLinks(c, doc);
  }
  for (const DOMNode *c = n->getLastChild(); c; c = c->getPreviousSibling())
    backward.push_back(c);
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(forward, backward);
  const DOMNodeList *list = n->getChildNodes();
  ASSERT_EQ(list->getLength(), forward.size());
  for (XMLSize_t i = 0; i < forward.size(); ++i)
    EXPECT_EQ(list->item(i), forward[i]);
}

// The location data of the elements of two documents of the same shape, pair by pair.
void expectSameLocations(const DOMElement *a, const DOMElement *b) {
  for (; a && b; a = a->getNextElementSibling(), b = b->getNextElementSibling()) {
    EXPECT_EQ(Detail::getEmbedDataMap(a), Detail::getEmbedDataMap(b)) << X() % a->getTagName();
    expectSameLocations(a->getFirstElementChild(), b->getFirstElementChild());
  }
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
}

class DocumentCopyTest : public TempDirTest {};

TEST_F(DocumentCopyTest, CopiesEveryNodeWithItsLocationData) {
  const struct {
      const char *what;
      std::string xml;
  } cases[] = {
      {"one empty root", "<a/>"},
      {"nesting, attributes and entities",
       "<a xmlns='" + tns + "'><b x='1' y='&lt;&quot;'>t &amp; u</b><c/><d><e><f>deep</f></e></d></a>"},
      {"prefixes and namespaced attributes",
       "<p:a xmlns:p='" + tns + "' xmlns:q='urn:q' q:at='v' plain='w'><q:b q:x='1'/><c xmlns='urn:k'/></p:a>"},
      {"comments, CDATA and instructions inside and around the root",
       "<?pi one?><!--before--><a><!--c--><![CDATA[x<y]]><?t d?>text</a><!--after--><?pi two?>"},
      {"mixed content and whitespace", "<a>\n  <b/>\n  text\n  <c>  </c>\n  <d>1<e/>2</d>\n</a>\n"},
  };
  auto parser = DOMParser::create();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    auto src = parseText(parser, "<?xml version='1.0' encoding='UTF-8'?>" + c.xml);
    Copy copy(copyDocument(src.get()));
    EXPECT_TRUE(copy->isEqualNode(src.get()));
    EXPECT_EQ(text(copy.get()), text(src.get()));
    Copy clone(static_cast<DOMDocument *>(src->cloneNode(true)));
    EXPECT_EQ(text(copy.get()), text(clone.get()));
    expectSoundLinks(copy.get(), copy.get());
    EXPECT_FALSE(Detail::getEmbedDataMap(src->getDocumentElement()).empty()); // the parser's line numbers
    expectSameLocations(copy->getDocumentElement(), src->getDocumentElement());
    EXPECT_EQ(X() % copy->getDocumentURI(), X() % src->getDocumentURI());
    EXPECT_EQ(X() % copy->getXmlEncoding(), "UTF-8");
    EXPECT_EQ(wrapDocument(copy.get())->getParser(), parser);

    // The root copied in its own document, as its clone, in the tree beside it.
    DOMElement *root = src->getDocumentElement();
    std::unique_ptr<DOMElement, DOMNodeReleaser> rootClone(static_cast<DOMElement *>(root->cloneNode(true)));
    DOMElement *rootCopy = copyElement(root);
    EXPECT_EQ(rootCopy->getOwnerDocument(), src.get());
    EXPECT_EQ(rootCopy->getParentNode(), nullptr);
    EXPECT_TRUE(rootCopy->isEqualNode(root));
    EXPECT_EQ(text(rootCopy), text(rootClone.get()));
    root->appendChild(rootCopy);
    expectSoundLinks(src.get(), src.get());
    expectSameLocations(rootCopy, rootClone.get());
    root->removeChild(rootCopy)->release();
  }
}

// The links made here pass their check against Xerces-C's own calls on this Xerces-C, and with
// those calls alone (as on a Xerces-C whose layout differs) the copies and the instructions
// linked in and out give the same documents; an instruction of another document is refused, as
// insertBefore refuses it, instead of being linked.
TEST_F(DocumentCopyTest, XercesCsOwnCallsGiveTheSameDocuments) {
  EXPECT_TRUE(Detail::usesXercesInternals());
  auto parser = DOMParser::create();
  auto src = parseText(parser, "<?xml version='1.0' encoding='UTF-8'?><?pi one?><a xmlns='" + tns +
                                   "' x='1'><!--c--><b y='2'>t &amp; u</b><![CDATA[x<y]]><?t d?><c><d/></c>text</a>");
  // A copy of the document and of its root, and an instruction linked before each element
  // and taken out again, the one way and the other.
  auto edited = [&] {
    Copy copy(copyDocument(src.get()));
    DOMElement *rootCopy = copyElement(copy->getDocumentElement());
    copy->getDocumentElement()->appendChild(rootCopy);
    std::vector<DOMProcessingInstruction *> added;
    for (DOMElement *e = rootCopy->getFirstElementChild(); e; e = e->getNextElementSibling()) {
      added.push_back(copy->createProcessingInstruction(u"mark", u"7"));
      Detail::insertInstructionBefore(added.back(), e);
    }
    const std::string withInstructions = text(copy.get());
    expectSoundLinks(copy.get(), copy.get());
    Detail::removeInstruction(added.front());
    added.front()->release();
    expectSoundLinks(copy.get(), copy.get());
    return std::make_pair(withInstructions, text(copy.get()));
  };
  const auto fast = edited();
  std::pair<std::string, std::string> own;
  {
    Detail::PublicXercesCallsOnly publicCalls;
    EXPECT_FALSE(Detail::usesXercesInternals());
    own = edited();
  }
  EXPECT_EQ(fast, own);
  EXPECT_NE(fast.first.find("<?mark 7?>"), std::string::npos) << fast.first;

  auto other = parseText(parser, "<o/>");
  DOMProcessingInstruction *foreign = other->createProcessingInstruction(u"p", u"d");
  DOMElement *b = src->getDocumentElement()->getFirstElementChild();
  EXPECT_THROW(Detail::insertInstructionBefore(foreign, b), DOMException);
  EXPECT_EQ(foreign->getParentNode(), nullptr);
  EXPECT_EQ(b->getPreviousSibling()->getNodeType(), DOMNode::COMMENT_NODE);
  foreign->release();
}

// Xerces-C edits and frees the copy by the links made for it: a broken one shows as a wrong
// text after these edits, or as a fault when the copy is released.
TEST_F(DocumentCopyTest, TheCopyEditsLikeAParsedDocumentAndLeavesItsSourceAlone) {
  auto parser = DOMParser::create();
  auto src = parseText(parser, "<a><b/><c>1</c><d/><e/></a>");
  const std::string before = text(src.get());
  Copy copy(copyDocument(src.get()));
  DOMElement *root = copy->getDocumentElement();
  root->insertBefore(copy->createElement(X() % "x"), root->getFirstChild()->getNextSibling());
  root->removeChild(root->getFirstChild())->release();
  root->removeChild(root->getLastChild())->release();
  root->appendChild(copy->createElement(X() % "y"));
  root->getFirstElementChild()->getNextElementSibling()->appendChild(copy->createTextNode(X() % "2"));
  EXPECT_EQ(shape(copy->getDocumentElement()), "a(x()c(12)d()y())");
  expectSoundLinks(copy.get(), copy.get());
  EXPECT_EQ(text(src.get()), before);
  // A copy of the copy, with the first copy gone before it is read.
  Copy second(copyDocument(copy.get()));
  copy.reset();
  EXPECT_EQ(shape(second->getDocumentElement()), "a(x()c(12)d()y())");
}

// Validated documents: element and attribute types and the location data of an included part
// carry over, and stay usable once the source is released.
TEST_F(DocumentCopyTest, SchemaTypesAndIncludedPartsCarryOver) {
  auto parser = DOMParser::create(bfs::path("catalog.xml"));
  auto src = parser->parse("main.xml");
  Copy copy(copyDocument(src.get()));
  expectSameLocations(copy->getDocumentElement(), src->getDocumentElement());
  src.reset();
  DOMElement *body = child(copy->getDocumentElement(), "Body");
  DOMElement *rigid = child(child(copy->getDocumentElement(), "Group"), "RigidBody");
  EXPECT_TRUE(wrapElement(body)->isDerivedFrom(T % "BodyType"));
  EXPECT_FALSE(wrapElement(body)->isDerivedFrom(T % "RigidBodyType"));
  EXPECT_TRUE(wrapElement(rigid)->isDerivedFrom(T % "BaseType"));
  EXPECT_TRUE(wrapAttr(wrapElement(body)->getAttributeNode("scale"))->isDerivedFrom(PLEXARY % "floatFullEval"));
  EXPECT_EQ(wrapElement(rigid)->sourceOfElement().filename(), "part.xml");
  // An element copied in its document likewise.
  DOMElement *group = child(copy->getDocumentElement(), "Group");
  DOMElement *groupCopy = copyElement(group);
  copy->getDocumentElement()->appendChild(groupCopy);
  EXPECT_EQ(Detail::getEmbedDataMap(groupCopy), Detail::getEmbedDataMap(group));
  expectSameLocations(groupCopy->getFirstElementChild(), group->getFirstElementChild());
  EXPECT_TRUE(wrapElement(child(groupCopy, "RigidBody"))->isDerivedFrom(T % "BaseType"));
  EXPECT_EQ(wrapElement(child(groupCopy, "RigidBody"))->sourceOfElement().filename(), "part.xml");
}

// The instructions that location data are written as around a serialisation go in before
// every element and out again linked as Xerces-C's own insertBefore and removeChild link them:
// first, middle, last and only children, after text, CDATA, comments and instructions. The
// same where a range is open on the document (Xerces-C's own calls then, which update it).
TEST_F(DocumentCopyTest, LocationInstructionsLinkAsXercesCLinksThem) {
  for (const bool withRange : {false, true}) {
    SCOPED_TRACE(withRange ? "a range open" : "no range");
    auto doc =
        parseText(DOMParser::create(), "<a><b/>t<c><d/></c><!--x--><e/><![CDATA[y]]><f><g/>u</f><?p q?><h/></a>");
    DOMRange *range = withRange ? doc->createRange() : nullptr;
    const std::string before = text(doc.get());
    const std::string shapeBefore = shape(doc->getDocumentElement());
    {
      TemporarilyConvertEmbedDataToEmbedPI pis(doc.get());
      expectSoundLinks(doc.get(), doc.get());
      int elements = 0;
      std::function<void(DOMElement *)> each = [&](DOMElement *e) {
        ++elements;
        // Its instructions right before it (the root's at the document's level).
        const DOMNode *pi = e->getPreviousSibling();
        while (pi && pi->getNodeType() == DOMNode::PROCESSING_INSTRUCTION_NODE &&
               X() % pi->getNodeName() != "Plexary_LineNr")
          pi = pi->getPreviousSibling();
        ASSERT_NE(pi, nullptr) << X() % e->getTagName();
        EXPECT_EQ(X() % pi->getNodeName(), "Plexary_LineNr") << X() % e->getTagName();
        for (DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
          each(c);
      };
      each(doc->getDocumentElement());
      EXPECT_EQ(elements, 8);
    }
    expectSoundLinks(doc.get(), doc.get());
    EXPECT_EQ(text(doc.get()), before);
    // Xerces-C edits the children by those links afterwards.
    DOMElement *root = doc->getDocumentElement();
    root->removeChild(root->getFirstChild())->release();
    root->insertBefore(doc->createElement(X() % "z"), root->getFirstChild());
    root->removeChild(root->getLastChild())->release();
    EXPECT_EQ(shape(root), "a(z()tc(d())#comment()e()#cdata-section()f(g()u)p())");
    EXPECT_NE(shapeBefore, shape(root));
    expectSoundLinks(doc.get(), doc.get());
    if (range)
      range->release();
  }
}

TEST_F(DocumentCopyTest, AnIdAttributeFindsItsElementInTheCopy) {
  auto src = parseText(DOMParser::create(), "<a><b key='k1'/><c key='k2'/></a>");
  DOMElement *c = src->getDocumentElement()->getLastElementChild();
  c->setIdAttribute(X() % "key", true);
  Copy copy(copyDocument(src.get()));
  EXPECT_EQ(copy->getElementById(X() % "k2"), copy->getDocumentElement()->getLastElementChild());
  EXPECT_EQ(copy->getElementById(X() % "k1"), nullptr);
}

TEST_F(DocumentCopyTest, ADocumentWithADocumentTypeIsClonedWhole) {
  DOMImplementation *impl = DOMImplementationRegistry::getDOMImplementation(X() % "");
  Copy src(impl->createDocument(nullptr, X() % "a", impl->createDocumentType(X() % "a", nullptr, X() % "a.dtd")));
  src->getDocumentElement()->appendChild(src->createElement(X() % "b"));
  Copy copy(copyDocument(src.get()));
  ASSERT_TRUE(copy->getDoctype());
  EXPECT_EQ(X() % copy->getDoctype()->getSystemId(), "a.dtd");
  EXPECT_TRUE(copy->isEqualNode(src.get()));
}

} // namespace
