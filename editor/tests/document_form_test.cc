// Saving in the form a file was read: documents written back byte for byte, elements made
// without prefix under the file's prefixes, and the form a rewritten element keeps.
#include "editor/core/document_form.h"
#include "editor/tests/model_fixture.h"
#include "xmlhelper/document_copy.h"
#include "xmlhelper/dom.h"
#include <functional>
#include <memory>
#include <xercesc/dom/DOMComment.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMText.hpp>

using namespace JorvakGUI;
using namespace xercesc;

namespace jorvakgui_test {

namespace {

const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The first element below `e` of that local name, depth first.
DOMElement *find(DOMElement *e, const std::string &local) {
  if (Plexary::X() % e->getLocalName() == local)
    return e;
  for (DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
    if (DOMElement *f = find(c, local))
      return f;
  return nullptr;
}

// What a dialog does: every child of `e` removed, then the same content made anew without a
// prefix and without blank text, then `change` applied.
void rewrite(DOMElement *e, const std::function<void(DOMElement *)> &change = nullptr) {
  DOMDocument *doc = e->getOwnerDocument();
  std::function<DOMNode *(const DOMNode *)> fresh = [&](const DOMNode *n) -> DOMNode * {
    if (n->getNodeType() == DOMNode::TEXT_NODE) {
      const std::string t = Plexary::X() % n->getNodeValue();
      return t.find_first_not_of(" \n\t") == std::string::npos ? nullptr : doc->createTextNode(n->getNodeValue());
    }
    if (n->getNodeType() != DOMNode::ELEMENT_NODE)
      return nullptr;  // a dialog writes no comment inside its properties
    DOMElement *made = doc->createElementNS(n->getNamespaceURI(), n->getLocalName());
    const DOMNamedNodeMap *map = n->getAttributes();
    for (XMLSize_t i = 0; i < map->getLength(); ++i)
      if ((Plexary::X() % map->item(i)->getNodeName()).rfind("xmlns", 0) != 0)
        made->setAttributeNS(map->item(i)->getNamespaceURI(), map->item(i)->getNodeName(),
                             map->item(i)->getNodeValue());
    for (const DOMNode *c = n->getFirstChild(); c; c = c->getNextSibling())
      if (DOMNode *k = fresh(c))
        made->appendChild(k);
    return made;
  };
  std::vector<DOMNode *> old;
  while (DOMNode *c = e->getFirstChild())
    old.push_back(e->removeChild(c));
  // The element's comment is a row of the dialog: written first.
  for (DOMNode *c : old)
    if (c->getNodeType() == DOMNode::COMMENT_NODE) {
      e->appendChild(doc->createComment(c->getNodeValue()));
      break;
    }
  for (DOMNode *c : old)
    if (c->getNodeType() == DOMNode::ELEMENT_NODE)
      e->appendChild(fresh(c));
  if (change)
    change(e);
}

class DocumentFormTest : public ModelTest {
  protected:
    DOMDocument *read(const std::string &text) { return document("form.xml", text); }
};

}

// Read and written back: every byte as it was.
TEST_F(DocumentFormTest, AnUnchangedDocumentIsWrittenAsItWasRead) {
  const std::string cases[] = {
    // Declaration, comments around the root, a start tag over two lines with a blank before
    // its end, attributes in no sorted order, both quotes, references kept as written.
    decl + "<!-- first -->\n<r zeta=\"1\" alpha='2'\n   xmlns=\"urn:a\" xmlns:p=\"urn:p\" >\n"
           "  <p:e b=\"&#10;x\" a=\"&lt;&amp;&gt;\"/>\t<e2 c='\"' />\n"
           "  <t>1 &lt; 2 &amp;&amp; 3 &gt; 2</t><![CDATA[a < b]]><?pi data?>\n</r>\n<!-- last -->\n",
    // No declaration: none is added.
    "<r xmlns=\"urn:a\"><e/></r>\n",
    // A declaration without encoding.
    "<?xml version=\"1.0\"?>\n<r/>\n",
  };
  for (const std::string &text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(documentText(read(text)), text);
  }
}

// An element made without prefix takes the file's prefix of its namespace where the default
// namespace is another one; with no prefix bound it declares a default namespace.
TEST_F(DocumentFormTest, ANewElementTakesThePrefixOfTheFile) {
  DOMDocument *doc = read("<x:r xmlns:x=\"urn:x\" xmlns:gl=\"urn:gl\" xmlns=\"urn:d\"><e/></x:r>");
  DOMElement *e = doc->getDocumentElement()->getFirstElementChild();
  const struct {
    const char *uri;
    const char *written;
  } cases[] = {
    {"urn:gl", "<gl:n><gl:m/></gl:n>"},
    {"urn:d", "<n><m/></n>"},
    {"urn:x", "<x:n><x:m/></x:n>"},
    {"urn:other", "<n xmlns=\"urn:other\"><m/></n>"},
  };
  for (const auto &c : cases) {
    DOMElement *n = Plexary::wrapDocument(doc)->createElement(Plexary::FQN(c.uri, "n"));
    n->appendChild(Plexary::wrapDocument(doc)->createElement(Plexary::FQN(c.uri, "m")));
    e->appendChild(n);
    EXPECT_EQ(documentText(doc), std::string("<x:r xmlns:x=\"urn:x\" xmlns:gl=\"urn:gl\" xmlns=\"urn:d\"><e>") +
                                   c.written + "</e></x:r>\n")
      << c.uri;
    e->removeChild(n);
  }
}

// A copy of the document (the undo history keeps copies) is written as the original.
TEST_F(DocumentFormTest, ACopyKeepsTheStartTags) {
  const std::string text = decl + "<r b=\"1\"  a=\"2\">\n  <e z='1' y='2'/>\n</r>\n";
  DOMDocument *doc = read(text);
  std::unique_ptr<DOMDocument, void (*)(DOMDocument *)> copy(Plexary::copyDocument(doc),
                                                              [](DOMDocument *d) { d->release(); });
  copyAttributeOrder(doc, copy.get());
  EXPECT_EQ(documentText(copy.get()), text);
  // A changed value is written in the quotes of the file; a new attribute follows the others.
  DOMElement *e = copy->getDocumentElement()->getFirstElementChild();
  e->setAttribute(Plexary::X() % "y", Plexary::X() % "it's");
  e->setAttribute(Plexary::X() % "a", Plexary::X() % "3");
  EXPECT_EQ(documentText(copy.get()), decl + "<r b=\"1\"  a=\"2\">\n  <e z='1' y='it&apos;s' a=\"3\"/>\n</r>\n");
}

// A rewritten element: what did not change is written as it was read, a change touches its own
// lines only, a new element is indented as its neighbours, a line stays a line.
TEST_F(DocumentFormTest, ARewrittenElementKeepsItsForm) {
  const std::string text = decl + "<r xmlns=\"urn:a\" xmlns:gl=\"urn:gl\">\n"
                                  "    <body name=\"B\" kind='rigid'>\n"
                                  "        <!-- heavy -->\n"
                                  "        <mass>1</mass>\n"
                                  "        <rotation><AboutZ/></rotation>\n"
                                  "        <visu>\n"
                                  "            <gl:Cuboid name=\"c\"><gl:length>[1;1;1]</gl:length></gl:Cuboid>\n"
                                  "        </visu>\n"
                                  "    </body>\n"
                                  "</r>\n";
  const struct {
    const char *what;
    std::function<void(DOMElement *)> change;
    std::string expected;
  } cases[] = {
    {"unchanged", nullptr, text},
    {"a value",
     [](DOMElement *b) { find(b, "mass")->getFirstChild()->setNodeValue(Plexary::X() % "2"); },
     [&] {
       std::string t = text;
       t.replace(t.find("<mass>1"), 7, "<mass>2");
       return t;
     }()},
    {"an element on one line",
     [](DOMElement *b) {
       DOMElement *r = find(b, "rotation");
       r->replaceChild(Plexary::wrapDocument(b->getOwnerDocument())->createElement(Plexary::FQN("urn:a", "AboutX")),
                       r->getFirstChild());
     },
     [&] {
       std::string t = text;
       t.replace(t.find("AboutZ"), 6, "AboutX");
       return t;
     }()},
    {"a new element",
     [](DOMElement *b) {
       DOMElement *n = Plexary::wrapDocument(b->getOwnerDocument())->createElement(Plexary::FQN("urn:gl", "enable"));
       n->appendChild(Plexary::wrapDocument(b->getOwnerDocument())->createElement(Plexary::FQN("urn:gl", "on")));
       b->appendChild(n);
     },
     [&] {
       std::string t = text;
       t.insert(t.find("    </body>"), "        <gl:enable>\n            <gl:on/>\n        </gl:enable>\n");
       return t;
     }()},
    {"a removed element",
     [](DOMElement *b) { b->removeChild(find(b, "rotation")); },
     [&] {
       std::string t = text;
       t.erase(t.find("        <rotation>"), std::string("        <rotation><AboutZ/></rotation>\n").size());
       return t;
     }()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    DOMDocument *doc = read(text);
    DOMElement *body = find(doc->getDocumentElement(), "body");
    FormKeeper form(body);
    rewrite(body, c.change);
    form.apply();
    EXPECT_EQ(documentText(doc), c.expected);
  }
}

// An element that was empty gets its new content one child a line below its own line; one
// written on one line keeps it on that line.
TEST_F(DocumentFormTest, NewContentOfAnEmptyElementFollowsItsLine) {
  const struct {
    std::string text, expected;
  } cases[] = {
    {"<r>\n  <e/>\n</r>\n", "<r>\n  <e>\n    <n>\n      <m/>\n    </n>\n  </e>\n</r>\n"},
    {"<r><e/></r>\n", "<r><e><n><m/></n></e></r>\n"},
  };
  for (const auto &c : cases) {
    DOMDocument *doc = read(c.text);
    DOMElement *e = doc->getDocumentElement()->getFirstElementChild();
    FormKeeper form(e);
    DOMNode *n = e->appendChild(doc->createElement(Plexary::X() % "n"));
    n->appendChild(doc->createElement(Plexary::X() % "m"));
    form.apply();
    EXPECT_EQ(documentText(doc), c.expected);
  }
}

}
