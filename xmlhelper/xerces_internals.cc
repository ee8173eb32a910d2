#include "xmlhelper/xerces_internals.h"

#include "xmlhelper/document_copy.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/location_record.h"
#include "xmlhelper/xpath_position.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <link.h>

#include <xercesc/dom/DOMCDATASection.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationLS.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSInput.hpp>
#include <xercesc/dom/DOMLSParser.hpp>
#include <xercesc/dom/DOMLSParserFilter.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/impl/DOMAttrImpl.hpp>
#include <xercesc/dom/impl/DOMAttrMapImpl.hpp>
#include <xercesc/dom/impl/DOMCDATASectionImpl.hpp>
#include <xercesc/dom/impl/DOMChildNode.hpp>
#include <xercesc/dom/impl/DOMCommentImpl.hpp>
#include <xercesc/dom/impl/DOMDocumentImpl.hpp>
#include <xercesc/dom/impl/DOMElementImpl.hpp>
#include <xercesc/dom/impl/DOMElementNSImpl.hpp>
#include <xercesc/dom/impl/DOMNodeBase.hpp>
#include <xercesc/dom/impl/DOMNodeImpl.hpp>
#include <xercesc/dom/impl/DOMParentNode.hpp>
#include <xercesc/dom/impl/DOMProcessingInstructionImpl.hpp>
#include <xercesc/dom/impl/DOMTextImpl.hpp>
#include <xercesc/dom/impl/DOMTypeInfoImpl.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/AbstractDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XercesVersion.hpp>

// Every use of Xerces-C's private classes and members sits here: the node links of the copies
// and of the location instructions, the document's user data and change count read directly,
// the scanner's place in the text and the shared type records the parser gives its nodes.
// They follow Xerces-C 3.2's own DOM classes (their headers come with the library, and its
// parser links nodes the same way); another version needs these checked again. At run time
// they are used only when the Xerces-C loaded is the one built for and, once at first use,
// what is read here agrees with what Xerces-C's own calls made and Xerces-C's own calls read
// what is made here as they read their own (usable()); else, and when a test asks for it,
// Xerces-C's calls do the work.
static_assert(XERCES_VERSION_MAJOR == 3 && XERCES_VERSION_MINOR == 2, "check the node links against this Xerces-C");

using namespace xercesc;

namespace Plexary {

namespace {

// A node kind that only a document type brings (an entity reference): the document is cloned.
struct Unsupported {};

// A node just made, with the parts that link it as a child.
struct Child {
    DOMNode *node = nullptr;
    DOMNodeImpl *impl = nullptr;
    DOMChildNode *links = nullptr;
};

// The parts reached through the node's known type (Xerces-C's own casts are dynamic).
template<class T> Child child(T *n) {
  return {n, static_cast<HasDOMNodeImpl *>(n)->getNodeImpl(), static_cast<HasDOMChildImpl *>(n)->getChildNodeImpl()};
}

// Appends to a new element the children made for it, in order, as Xerces-C's parser does: the
// first child's previous sibling is the last child, the last child has no next one.
class ChildList {
  public:
    explicit ChildList(DOMElementImpl *parent) : parent(parent) {}
    void append(const Child &kid) {
      kid.impl->fOwnerNode = parent;
      kid.impl->isOwned(true);
      if (!first.node) {
        parent->fParent.fFirstChild = kid.node;
        kid.impl->isFirstChild(true);
        kid.links->previousSibling = kid.node;
        first = kid;
      } else {
        last.links->nextSibling = kid.node;
        kid.links->previousSibling = last.node;
        first.links->previousSibling = kid.node;
      }
      last = kid;
    }

  private:
    DOMElementImpl *parent;
    Child first, last;
};

void copyLocationData(const DOMNode *from, DOMNode *to) {
  if (const Detail::LocationRecord *r = Detail::locationOf(from))
    Detail::locationFor(to) = *r;
}

// How a node is copied: as cloneNode makes it in the same document (every attribute, the
// location data of every node), or as importNode makes it from a document whose location data
// are still processing instructions (the specified attributes only; the Plexary_ instructions
// before an element become its location data instead of nodes).
enum class Copy { clone, importWithEmbedPIs };

bool isEmbedPI(const DOMNode *n) {
  return n->getNodeType() == DOMNode::PROCESSING_INSTRUCTION_NODE &&
         XMLString::startsWith(static_cast<const DOMProcessingInstruction *>(n)->getTarget(), u"Plexary_");
}

// Gives `to` the location instructions among the nodes before `end` back to the previous
// element, read backwards as convertEmbedPIToEmbedData reads them.
void takeEmbedPIsBefore(const DOMNode *end, DOMElement *to) {
  X x;
  for (const DOMNode *n = end->getPreviousSibling(); n && n->getNodeType() != DOMNode::ELEMENT_NODE;
       n = n->getPreviousSibling())
    if (isEmbedPI(n)) {
      auto *pi = static_cast<const DOMProcessingInstruction *>(n);
      Detail::addEmbedData(to, x % pi->getTarget(), x % pi->getData());
    }
}

DOMElementImpl *copyElement(DOMDocument *doc, const DOMElement *src, Copy how);

Child copyChild(DOMDocument *doc, const DOMNode *src, Copy how) {
  switch (src->getNodeType()) {
    case DOMNode::ELEMENT_NODE:
      return child(copyElement(doc, static_cast<const DOMElement *>(src), how));
    case DOMNode::TEXT_NODE:
      return child(static_cast<DOMTextImpl *>(doc->createTextNode(src->getNodeValue())));
    case DOMNode::CDATA_SECTION_NODE:
      return child(static_cast<DOMCDATASectionImpl *>(doc->createCDATASection(src->getNodeValue())));
    case DOMNode::COMMENT_NODE:
      return child(static_cast<DOMCommentImpl *>(doc->createComment(src->getNodeValue())));
    case DOMNode::PROCESSING_INSTRUCTION_NODE:
      return child(static_cast<DOMProcessingInstructionImpl *>(
        doc->createProcessingInstruction(src->getNodeName(), src->getNodeValue())));
    default:
      throw Unsupported();
  }
}

// The schema type of a validated node, as a record in the copy (as Xerces-C's clone makes it;
// the names are the source's).
const DOMTypeInfoImpl *copyType(DOMDocument *doc, const DOMTypeInfo *type) {
  if (!type || !type->getTypeName())
    return nullptr;
  return new (doc) DOMTypeInfoImpl(type->getTypeNamespace(), type->getTypeName());
}

// As the parser adds them: the list reserved for all at once, each attribute added unchecked
// (the names of a source element are distinct).
void copyAttributes(DOMDocument *doc, const DOMElement *src, DOMElement *to, Copy how) {
  const DOMNamedNodeMap *attributes = src->getAttributes();
  const XMLSize_t n = attributes ? attributes->getLength() : 0;
  if (n == 0)
    return;
  auto *list = static_cast<DOMAttrMapImpl *>(to->getAttributes());
  list->reserve(n);
  for (XMLSize_t i = 0; i < n; ++i) {
    const auto *a = static_cast<const DOMAttr *>(attributes->item(i));
    // An import leaves out the attributes that the schema's defaults gave.
    if (how == Copy::importWithEmbedPIs && !a->getSpecified())
      continue;
    const bool ns = a->getLocalName() != nullptr;
    DOMAttr *copy = ns ? doc->createAttributeNS(a->getNamespaceURI(), a->getName()) : doc->createAttribute(a->getName());
    auto *impl = static_cast<DOMAttrImpl *>(copy);
    impl->setValueFast(a->getValue());
    impl->fNode.isSpecified(a->getSpecified());
    if (const DOMTypeInfoImpl *type = copyType(doc, a->getSchemaTypeInfo()))
      impl->setSchemaTypeInfo(type);
    if (how == Copy::clone)
      copyLocationData(a, copy);
    if (ns)
      list->setNamedItemNSFast(copy);
    else
      list->setNamedItemFast(copy);
    if (a->isId())
      to->setIdAttributeNode(copy, true);
  }
}

DOMElementImpl *copyElement(DOMDocument *doc, const DOMElement *src, Copy how) {
  DOMElement *e;
  if (src->getLocalName()) {
    e = doc->createElementNS(src->getNamespaceURI(), src->getNodeName());
    if (const DOMTypeInfoImpl *type = copyType(doc, src->getSchemaTypeInfo()))
      static_cast<DOMElementNSImpl *>(e)->setSchemaTypeInfo(type);
  } else
    e = doc->createElement(src->getNodeName());
  copyAttributes(doc, src, e, how);
  auto *copy = static_cast<DOMElementImpl *>(e);
  ChildList kids(copy);
  // Instructions after the last element have no element to go to: they stay nodes.
  const DOMElement *lastElement = how == Copy::importWithEmbedPIs ? src->getLastElementChild() : nullptr;
  bool beforeLastElement = lastElement != nullptr;
  for (const DOMNode *c = src->getFirstChild(); c; c = c->getNextSibling()) {
    if (beforeLastElement && isEmbedPI(c))
      continue;
    const Child kid = copyChild(doc, c, how);
    if (how == Copy::clone)
      copyLocationData(c, kid.node);
    else if (c->getNodeType() == DOMNode::ELEMENT_NODE)
      takeEmbedPIsBefore(c, static_cast<DOMElement *>(kid.node));
    if (c == lastElement)
      beforeLastElement = false;
    kids.append(kid);
  }
  return copy;
}

} // namespace

namespace Detail {
namespace {
bool usable();
}
}

DOMDocument *copyDocument(const DOMDocument *src) {
  const auto *impl = dynamic_cast<const DOMDocumentImpl *>(src);
  if (!impl || src->getDoctype() || !Detail::usable())
    return static_cast<DOMDocument *>(src->cloneNode(true));
  std::unique_ptr<DOMDocument, DOMNodeReleaser> doc(src->getImplementation()->createDocument());
  auto *to = static_cast<DOMDocumentImpl *>(doc.get());
  if (src->getXmlVersion())
    to->setXmlVersion(src->getXmlVersion());
  to->setXmlStandalone(src->getXmlStandalone());
  to->setXmlEncoding(src->getXmlEncoding());
  to->setInputEncoding(src->getInputEncoding());
  to->setDocumentURI(src->getDocumentURI());
  try {
    for (const DOMNode *c = src->getFirstChild(); c; c = c->getNextSibling()) {
      DOMNode *kid = copyChild(doc.get(), c, Copy::clone).node;
      copyLocationData(c, kid);
      doc->appendChild(kid);
    }
  } catch (const Unsupported &) {
    return static_cast<DOMDocument *>(src->cloneNode(true));
  }
  if (auto *parser = static_cast<std::shared_ptr<DOMParser> *>(src->getUserData(domParserKey))) {
    auto held = std::make_unique<std::shared_ptr<DOMParser>>(*parser);
    doc->setUserData(domParserKey, held.get(), &userDataHandler);
    held.release();
  }
  // A memo of XPath positions kept for a released document at this address is stale.
  Detail::embedCountsChanged();
  return doc.release();
}

DOMElement *copyElement(const DOMElement *src) {
  if (!dynamic_cast<const DOMElementImpl *>(src) || !Detail::usable())
    return static_cast<DOMElement *>(src->cloneNode(true));
  DOMElementImpl *copy;
  try {
    copy = copyElement(src->getOwnerDocument(), src, Copy::clone);
  } catch (const Unsupported &) {
    return static_cast<DOMElement *>(src->cloneNode(true));
  }
  copyLocationData(src, copy);
  return copy;
}

namespace {

// The parts of a node of Xerces-C's own DOM that link it as a child, found by its type
// (Xerces-C's casts to them are dynamic); false for a node of another kind or DOM.
bool childParts(DOMNode *n, Child &parts) {
  const std::type_info &type = typeid(*n);
  if (type == typeid(DOMElementNSImpl))
    parts = child(static_cast<DOMElementNSImpl *>(static_cast<DOMElement *>(n)));
  else if (type == typeid(DOMElementImpl))
    parts = child(static_cast<DOMElementImpl *>(static_cast<DOMElement *>(n)));
  else if (type == typeid(DOMTextImpl))
    parts = child(static_cast<DOMTextImpl *>(static_cast<DOMText *>(n)));
  else if (type == typeid(DOMCDATASectionImpl))
    parts = child(static_cast<DOMCDATASectionImpl *>(static_cast<DOMCDATASection *>(n)));
  else if (type == typeid(DOMCommentImpl))
    parts = child(static_cast<DOMCommentImpl *>(static_cast<DOMComment *>(n)));
  else if (type == typeid(DOMProcessingInstructionImpl))
    parts = child(static_cast<DOMProcessingInstructionImpl *>(static_cast<DOMProcessingInstruction *>(n)));
  else
    return false;
  return true;
}

// The element a node is a child of, when that is an element of Xerces-C's own DOM in a
// document that tracks no ranges and no node iterators (which an insertion or removal would
// have to update); else null.
DOMElementImpl *untrackedParentElement(const Child &n) {
  if (!n.impl->isOwned() || !n.impl->fOwnerNode)
    return nullptr;
  Child parent;
  if (!childParts(n.impl->fOwnerNode, parent) || parent.node->getNodeType() != DOMNode::ELEMENT_NODE)
    return nullptr;
  auto *element = static_cast<DOMElementImpl *>(static_cast<DOMElement *>(parent.node));
  auto *doc = static_cast<DOMDocumentImpl *>(element->fParent.fOwnerDocument);
  return doc && !doc->getRanges() && !doc->getNodeIterators() ? element : nullptr;
}

} // namespace

namespace Detail {

// Xerces-C's insertBefore and removeChild check every step by run-time casts (up all
// ancestors for a cycle, to the owner document): for the instructions that location data are
// written as around each serialisation, most of its time. These link as those calls do.

namespace {

// insertBefore's links, or false (nothing changed) where they cannot be made here: an
// instruction of another document (insertBefore refuses it), a parent of another kind.
bool linkInstructionBefore(DOMProcessingInstruction *pi, DOMElement *e) {
  Child kid, ref;
  DOMElementImpl *parent = nullptr;
  if (pi->getOwnerDocument() == e->getOwnerDocument() && childParts(pi, kid) && !kid.impl->isOwned() &&
      childParts(e, ref))
    parent = untrackedParentElement(ref);
  Child prev;
  const bool first = parent && parent->fParent.fFirstChild == e;
  if (!parent || (!first && !childParts(ref.links->previousSibling, prev)))
    return false;
  kid.impl->fOwnerNode = parent;
  kid.impl->isOwned(true);
  kid.links->nextSibling = e;
  kid.links->previousSibling = ref.links->previousSibling; // for the first child: the last
  ref.links->previousSibling = pi;
  if (first) {
    ref.impl->isFirstChild(false);
    kid.impl->isFirstChild(true);
    parent->fParent.fFirstChild = pi;
  } else
    prev.links->nextSibling = pi;
  parent->fParent.changed();
  return true;
}

// removeChild's links, or false (nothing changed).
bool unlinkInstruction(DOMProcessingInstruction *pi) {
  Child kid, prev, next, firstChild;
  DOMElementImpl *parent = childParts(pi, kid) ? untrackedParentElement(kid) : nullptr;
  bool fast = parent != nullptr;
  DOMNode *prevNode = fast ? kid.links->previousSibling : nullptr; // for the first child: the last
  DOMNode *nextNode = fast ? kid.links->nextSibling : nullptr;
  const bool first = fast && parent->fParent.fFirstChild == pi;
  if (fast && nextNode)
    fast = childParts(nextNode, next);
  if (fast && !first)
    fast = childParts(prevNode, prev) && (nextNode || childParts(parent->fParent.fFirstChild, firstChild));
  if (!fast)
    return false;
  if (first) {
    kid.impl->isFirstChild(false);
    parent->fParent.fFirstChild = nextNode;
    if (nextNode) {
      next.impl->isFirstChild(true);
      next.links->previousSibling = prevNode;
    }
  } else {
    prev.links->nextSibling = nextNode;
    if (nextNode)
      next.links->previousSibling = prevNode;
    else
      firstChild.links->previousSibling = prevNode;
  }
  kid.impl->fOwnerNode = parent->fParent.fOwnerDocument;
  kid.impl->isOwned(false);
  kid.links->nextSibling = nullptr;
  kid.links->previousSibling = nullptr;
  parent->fParent.changed();
  return true;
}

bool publicCallsForced = false;
// Set while this thread checks the internals: they are not yet known to be usable.
thread_local bool inSelfCheck = false;

// Whether a and b are alike through Xerces-C's own calls (type, name, value, attributes,
// children) and b's children are linked as those calls expect (parent, siblings, last child).
bool sameTree(const DOMNode *a, const DOMNode *b) {
  if (a->getNodeType() != b->getNodeType() || !XMLString::equals(a->getNodeName(), b->getNodeName()) ||
      !XMLString::equals(a->getNodeValue(), b->getNodeValue()))
    return false;
  const DOMNamedNodeMap *aa = a->getAttributes(), *ba = b->getAttributes();
  if ((aa ? aa->getLength() : 0) != (ba ? ba->getLength() : 0))
    return false;
  for (XMLSize_t i = 0; aa && i < aa->getLength(); ++i) {
    const DOMNode *other = ba->getNamedItem(aa->item(i)->getNodeName());
    if (!other || !XMLString::equals(other->getNodeValue(), aa->item(i)->getNodeValue()))
      return false;
  }
  const DOMNode *ca = a->getFirstChild(), *cb = b->getFirstChild(), *prev = nullptr;
  for (; ca && cb; prev = cb, ca = ca->getNextSibling(), cb = cb->getNextSibling())
    if (cb->getParentNode() != b || cb->getPreviousSibling() != prev || cb->getOwnerDocument() != b->getOwnerDocument() ||
        !sameTree(ca, cb))
      return false;
  return !ca && !cb && b->getLastChild() == prev;
}

// The links made here, read by Xerces-C's own calls, on a small document of every node kind
// copied, an instruction linked in and out again.
bool linksAgreeWithPublicAPI() {
  try {
    DOMImplementation *impl = DOMImplementationRegistry::getDOMImplementation(u"");
    std::unique_ptr<DOMDocument, DOMNodeReleaser> doc(impl->createDocument(u"urn:check", u"r", nullptr));
    DOMElement *root = doc->getDocumentElement();
    root->setAttribute(u"a", u"1");
    root->appendChild(doc->createTextNode(u"t"));
    DOMElement *c = doc->createElementNS(u"urn:check", u"c");
    c->appendChild(doc->createComment(u"x"));
    root->appendChild(c);
    root->appendChild(doc->createProcessingInstruction(u"p", u"d"));
    root->appendChild(doc->createCDATASection(u"s"));
    DOMElement *copy = copyElement(doc.get(), root, Copy::clone);
    const bool alike = sameTree(root, copy);
    root->appendChild(copy); // released with the document
    if (!alike)
      return false;
    auto *copied = static_cast<DOMElement *>(copy->getFirstChild()->getNextSibling());
    DOMNode *text = copy->getFirstChild();
    auto *pi = doc->createProcessingInstruction(u"q", u"e");
    if (!linkInstructionBefore(pi, copied) || pi->getParentNode() != copy || text->getNextSibling() != pi ||
        pi->getNextSibling() != copied || copied->getPreviousSibling() != pi)
      return false;
    if (!unlinkInstruction(pi) || pi->getParentNode() || text->getNextSibling() != copied ||
        copied->getPreviousSibling() != text || copy->getLastChild()->getNextSibling())
      return false;
    pi->release();
    return true;
  } catch (...) {
    return false;
  }
}

// The type record shared by all nodes of a type, for the life of the process: imported and
// cloned nodes keep pointers to them or to their names, in documents of any parser.
const DOMTypeInfoImpl *typeRecord(const XMLCh *ns, const XMLCh *name) {
  struct Record {
    Record(const XMLCh *ns_, const XMLCh *name_) : ns(ns_ ? ns_ : u""), name(name_ ? name_ : u""), info(ns.c_str(), name.c_str()) {}
    const std::u16string ns, name;
    const DOMTypeInfoImpl info;
  };
  static std::mutex mutex;
  // Never destroyed: documents released by the destructors of statics may still point here.
  static auto *records = new std::map<std::pair<std::u16string, std::u16string>, std::unique_ptr<Record>>;
  std::lock_guard<std::mutex> lock(mutex);
  auto key = std::make_pair(std::u16string(ns ? ns : u""), std::u16string(name ? name : u""));
  auto it = records->find(key);
  if (it == records->end())
    it = records->emplace(key, std::make_unique<Record>(ns, name)).first;
  return &it->second->info;
}

// Records of typeRecord only: Xerces-C's setters take its private record class.
template<class Impl, class Node> bool giveType(Node *n, const DOMTypeInfo *type) {
  auto *impl = dynamic_cast<Impl *>(n);
  if (impl)
    impl->setSchemaTypeInfo(static_cast<const DOMTypeInfoImpl *>(type));
  return impl;
}
bool giveType(DOMElement *e, const DOMTypeInfo *type) { return giveType<DOMElementNSImpl>(e, type); }
bool giveType(DOMAttr *a, const DOMTypeInfo *type) { return giveType<DOMAttrImpl>(a, type); }

bool named(const DOMTypeInfo *type, const XMLCh *ns, const XMLCh *name) {
  return type && XMLString::equals(type->getTypeNamespace(), ns) && XMLString::equals(type->getTypeName(), name);
}

// Types given here, read by Xerces-C's own calls, on an element and an attribute and on their
// copy.
bool typesAgreeWithPublicAPI() {
  try {
    DOMImplementation *impl = DOMImplementationRegistry::getDOMImplementation(u"");
    std::unique_ptr<DOMDocument, DOMNodeReleaser> doc(impl->createDocument(u"urn:check", u"r", nullptr));
    DOMElement *e = doc->createElementNS(u"urn:check", u"e");
    doc->getDocumentElement()->appendChild(e);
    e->setAttributeNS(nullptr, u"a", u"1");
    if (!giveType(e, typeRecord(u"urn:check", u"eType")) ||
        !giveType(e->getAttributeNodeNS(nullptr, u"a"), typeRecord(u"urn:t", u"aType")))
      return false;
    DOMElement *copy = copyElement(doc.get(), e, Copy::clone);
    doc->getDocumentElement()->appendChild(copy); // released with the document
    for (const DOMElement *x : {static_cast<const DOMElement *>(e), static_cast<const DOMElement *>(copy)})
      if (!named(x->getSchemaTypeInfo(), u"urn:check", u"eType") ||
          !named(x->getAttributeNodeNS(nullptr, u"a")->getSchemaTypeInfo(), u"urn:t", u"aType"))
        return false;
    return true;
  } catch (...) {
    return false;
  }
}

// Reads the scanner of an AbstractDOMParser (a protected member).
struct ScannerAccess : public AbstractDOMParser {
  static const Locator *locator(const AbstractDOMParser *p) {
    const XMLScanner *scanner = (p->*(&ScannerAccess::getScanner))();
    return scanner ? scanner->getLocator() : nullptr;
  }
};

// The lines the scanner is on at the start of each element of a small text, as its locator
// gives them to the parser's filter.
bool scannerLinesAgree() {
  struct Lines : public DOMLSParserFilter {
      FilterAction acceptNode(DOMNode *) override { return FILTER_ACCEPT; }
      FilterAction startElement(DOMElement *) override {
        const Locator *at = builder ? ScannerAccess::locator(builder) : nullptr;
        seen.push_back(at ? static_cast<long>(at->getLineNumber()) : -1);
        return FILTER_ACCEPT;
      }
      DOMNodeFilter::ShowType getWhatToShow() const override { return DOMNodeFilter::SHOW_ELEMENT; }
      const AbstractDOMParser *builder = nullptr;
      std::vector<long> seen;
  } lines;
  try {
    DOMImplementationLS *impl = DOMImplementationRegistry::getDOMImplementation(u"LS");
    std::unique_ptr<DOMLSParser, void (*)(DOMLSParser *)> parser(
        impl->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr), [](DOMLSParser *p) { p->release(); });
    lines.builder = dynamic_cast<const AbstractDOMParser *>(parser.get());
    parser->setFilter(&lines);
    static const char text[] = "<a>\n\n  <b/>\n<c\n x='1'/></a>";
    MemBufInputSource source(reinterpret_cast<const XMLByte *>(text), std::strlen(text), "check");
    Wrapper4InputSource input(&source, false);
    const DOMDocument *doc = parser->parse(&input); // the parser's own, released with it
    return doc && lines.seen == std::vector<long>{1, 3, 5};
  } catch (...) {
    return false;
  }
}

// The file of the Xerces-C library loaded, by the name it was linked as: the one whose headers
// this was built with.
bool loadedXercesIsTheBuiltOne() {
  const std::string built =
      "libxerces-c-" + std::to_string(XERCES_VERSION_MAJOR) + "." + std::to_string(XERCES_VERSION_MINOR) + ".so";
  Dl_info info;
  struct link_map *map = nullptr;
  if (!dladdr1(reinterpret_cast<void *>(static_cast<void (*)()>(&XMLPlatformUtils::Terminate)), &info, reinterpret_cast<void **>(&map),
               RTLD_DL_LINKMAP) ||
      !map || !map->l_ld)
    return false;
  const char *names = nullptr;
  const ElfW(Dyn) *soname = nullptr;
  for (const ElfW(Dyn) *d = map->l_ld; d->d_tag != DT_NULL; ++d)
    if (d->d_tag == DT_STRTAB)
      names = reinterpret_cast<const char *>(d->d_un.d_ptr);
    else if (d->d_tag == DT_SONAME)
      soname = d;
  if (!names || !soname)
    return false;
  // The dynamic loader relocates the table's address on most targets, not on all.
  if (reinterpret_cast<ElfW(Addr)>(names) < map->l_addr)
    names += map->l_addr;
  return built == names + soname->d_un.d_val;
}

const DOMDocumentImpl *ownDocument(const DOMDocument *doc) {
  return typeid(*doc) == typeid(DOMDocumentImpl) ? static_cast<const DOMDocumentImpl *>(doc) : nullptr;
}

// The count of insertions and removals of a document of Xerces-C's own DOM.
bool documentChangesRead(const DOMDocument *doc, int &changes) {
  const DOMDocumentImpl *impl = ownDocument(doc);
  if (!impl)
    return false;
  changes = impl->changes();
  return true;
}

// The user data of a document of Xerces-C's own DOM, read as Xerces-C stores them: under the
// document's own node part (a document node finds its owner by a run-time cast first).
void *userDataOf(const DOMDocumentImpl *impl, const XMLCh *key) { return impl->getUserData(&impl->fNode, key); }

// The element of Xerces-C's own DOM that n is, or null. Its owner document and node part are
// its own members: Xerces-C's getUserData finds both by run-time casts.
const DOMElementImpl *ownElement(const DOMNode *n) {
  const std::type_info &type = typeid(*n);
  if (type != typeid(DOMElementNSImpl) && type != typeid(DOMElementImpl))
    return nullptr;
  return static_cast<const DOMElementImpl *>(static_cast<const DOMElement *>(n));
}

void *elementUserDataOf(const DOMElementImpl *e, const XMLCh *key) {
  if (!e->fNode.hasUserData())
    return nullptr;
  const DOMDocumentImpl *doc = ownDocument(e->fParent.fOwnerDocument);
  return doc ? doc->getUserData(&e->fNode, key) : e->getUserData(key);
}

std::unique_ptr<DOMDocument, DOMNodeReleaser> checkDocument() {
  DOMImplementation *impl = DOMImplementationRegistry::getDOMImplementation(u"");
  return std::unique_ptr<DOMDocument, DOMNodeReleaser>(impl->createDocument(u"urn:check", u"r", nullptr));
}

// User data set by Xerces-C's own calls, on the document and under the same key on its
// element, read back as the parser reference is read: the document's, nothing for another key
// or once removed.
bool userDataAgrees() {
  try {
    auto doc = checkDocument();
    const DOMDocumentImpl *impl = ownDocument(doc.get());
    if (!impl)
      return false;
    int mine = 0, elements = 0;
    static const XMLCh key[] = u"PlexaryCheck", other[] = u"PlexaryOther";
    doc->getDocumentElement()->setUserData(key, &elements, nullptr);
    doc->setUserData(key, &mine, nullptr);
    if (userDataOf(impl, key) != &mine || doc->getUserData(key) != &mine || userDataOf(impl, other))
      return false;
    const DOMElementImpl *root = ownElement(doc->getDocumentElement());
    if (!root || elementUserDataOf(root, key) != &elements || elementUserDataOf(root, other))
      return false;
    doc->setUserData(key, nullptr, nullptr);
    if (userDataOf(impl, key) || doc->getDocumentElement()->getUserData(key) != &elements ||
        elementUserDataOf(root, key) != &elements)
      return false;
    doc->getDocumentElement()->setUserData(key, nullptr, nullptr);
    return !elementUserDataOf(root, key);
  } catch (...) {
    return false;
  }
}

// The change count read as the XPath memo reads it moves with every insertion and removal
// that Xerces-C's own calls make, and not with a walk.
bool changeCountAgrees() {
  try {
    auto doc = checkDocument();
    int last = 0;
    if (!documentChangesRead(doc.get(), last))
      return false;
    auto moved = [&] {
      int now = last;
      const bool read = documentChangesRead(doc.get(), now);
      const bool changed = now != last;
      last = now;
      return read && changed;
    };
    DOMElement *root = doc->getDocumentElement();
    DOMElement *a = doc->createElementNS(u"urn:check", u"a");
    root->appendChild(a);
    if (!moved())
      return false;
    DOMElement *b = doc->createElementNS(u"urn:check", u"b");
    root->insertBefore(b, a);
    if (!moved())
      return false;
    for (const DOMNode *n = root->getFirstChild(); n; n = n->getNextSibling())
      n->getNodeName();
    if (moved())
      return false;
    root->replaceChild(doc->createTextNode(u"t"), b)->release();
    if (!moved())
      return false;
    root->removeChild(a)->release();
    return moved();
  } catch (...) {
    return false;
  }
}

// The user data of a document of Xerces-C's own DOM (protected members): the table of every
// node's data, by node and key number, and the keys' texts by number.
struct UserDataTableAccess : public DOMDocumentImpl {
    using Table = RefHash2KeysTableOf<DOMUserDataRecord, PtrHasher>;
    static Table *&table(DOMDocumentImpl *d) { return d->*(&UserDataTableAccess::fUserDataTable); }
    static const XMLStringPool &keys(const DOMDocumentImpl *d) { return d->*(&UserDataTableAccess::fUserDataTableKeys); }
};

// Tells `handler` of the deletion of every user data of `doc` and takes the document's table
// away, where all of them are the handler's (or have none); false, with nothing done, where
// another handler holds some. The document is then released without its table: Xerces-C's
// release looks up every node of the tree in it, one look-up in a large table for each node.
// The handler must leave the document's user data as they are.
bool tellDeletionOfAllUserData(DOMDocumentImpl *doc, DOMUserDataHandler *handler) {
  using Table = UserDataTableAccess::Table;
  Table *&table = UserDataTableAccess::table(doc);
  if (!table)
    return true;
  // Two passes, none telling before all are known to be the handler's (a list of them would
  // add to the memory a large model holds at its peak).
  for (RefHash2KeysTableOfEnumerator<DOMUserDataRecord, PtrHasher> all(table); all.hasMoreElements();) {
    const DOMUserDataHandler *of = all.nextElement().getValue();
    if (of && of != handler)
      return false;
  }
  // An enumerator gives either an entry's keys or its record: two over the one table go in
  // step (a look-up of each record by its keys would walk the table's chains again).
  RefHash2KeysTableOfEnumerator<DOMUserDataRecord, PtrHasher> keys(table), records(table);
  while (keys.hasMoreElements() && records.hasMoreElements()) {
    void *node;
    int key;
    keys.nextElementKey(node, key);
    DOMUserDataRecord &record = records.nextElement();
    if (record.getValue())
      handler->handle(DOMUserDataHandler::NODE_DELETED, UserDataTableAccess::keys(doc).getValueForId(key),
                      record.getKey(), nullptr, nullptr);
  }
  delete table;
  table = nullptr;
  return true;
}

// Data given to a document, its element and a text by Xerces-C's own calls are each deleted
// once, with their keys, by the release above, and the document's release afterwards tells
// nobody again; data of another handler leave the release to Xerces-C.
bool releaseTellsEachOnce() {
  try {
    struct Told : public DOMUserDataHandler {
        void handle(DOMOperationType operation, const XMLCh *const key, void *data, const DOMNode *,
                    DOMNode *) override {
          deletions.emplace(operation == NODE_DELETED ? key : u"other", data);
        }
        std::multiset<std::pair<std::u16string, void *>> deletions;
    } told, another;
    auto doc = checkDocument();
    auto *impl = const_cast<DOMDocumentImpl *>(ownDocument(doc.get()));
    if (!impl)
      return false;
    int onDocument = 0, onElement = 0, onText = 0, onOther = 0;
    DOMElement *root = doc->getDocumentElement();
    DOMText *text = doc->createTextNode(u"t");
    root->appendChild(text);
    doc->setUserData(u"PlexaryCheck", &onDocument, &told);
    root->setUserData(u"PlexaryCheck", &onElement, &told);
    text->setUserData(u"PlexaryOther", &onText, &told);
    root->setUserData(u"PlexaryOther", &onOther, &another);
    if (tellDeletionOfAllUserData(impl, &told) || !told.deletions.empty())
      return false;
    root->setUserData(u"PlexaryOther", nullptr, nullptr);
    if (!tellDeletionOfAllUserData(impl, &told) || doc->getUserData(u"PlexaryCheck") ||
        root->getUserData(u"PlexaryCheck") || text->getUserData(u"PlexaryOther"))
      return false;
    doc.reset();
    const std::multiset<std::pair<std::u16string, void *>> each{
        {u"PlexaryCheck", &onDocument}, {u"PlexaryCheck", &onElement}, {u"PlexaryOther", &onText}};
    return told.deletions == each && another.deletions.empty();
  } catch (...) {
    return false;
  }
}

std::atomic<SelfCheck> failingCheck{SelfCheck::none};
std::atomic<bool> outcomeWithFailingCheck{false};

// The checks in this order: those that only read come before those that write through the
// layout (a layout that differs must not be written into).
bool selfCheck(SelfCheck failing) {
  // What the checks read of the nodes they make goes through Xerces-C's own calls.
  struct Checking {
    Checking() { inSelfCheck = true; }
    ~Checking() { inSelfCheck = false; }
  } checking;
  const std::pair<SelfCheck, bool (*)()> checks[] = {
      {SelfCheck::library, &loadedXercesIsTheBuiltOne}, {SelfCheck::userData, &userDataAgrees},
      {SelfCheck::changeCount, &changeCountAgrees},     {SelfCheck::scannerLines, &scannerLinesAgree},
      {SelfCheck::links, &linksAgreeWithPublicAPI},     {SelfCheck::types, &typesAgreeWithPublicAPI},
      {SelfCheck::release, &releaseTellsEachOnce}};
  for (const auto &[which, check] : checks)
    if (which == failing || !check())
      return false;
  return true;
}

// Checked once, at first use (again when a test makes a check fail).
bool usable() {
  if (publicCallsForced || inSelfCheck)
    return false;
  if (failingCheck.load() != SelfCheck::none)
    return outcomeWithFailingCheck.load();
  static const bool agree = selfCheck(SelfCheck::none);
  return agree;
}

} // namespace

void insertInstructionBefore(DOMProcessingInstruction *pi, DOMElement *e) {
  if (!usable() || !linkInstructionBefore(pi, e))
    e->getParentNode()->insertBefore(pi, e);
}

void removeInstruction(DOMProcessingInstruction *pi) {
  if (!usable() || !unlinkInstruction(pi))
    if (DOMNode *p = pi->getParentNode())
      p->removeChild(pi);
}

void usePublicXercesCalls(bool on) { publicCallsForced = on; }

bool usesXercesInternals() { return usable(); }

const Locator *scannerLocator(const AbstractDOMParser *parser) {
  return usable() ? ScannerAccess::locator(parser) : nullptr;
}

const DOMTypeInfo *sharedTypeInfo(const XMLCh *ns, const XMLCh *name) {
  return usable() ? typeRecord(ns, name) : nullptr;
}

bool setSchemaType(DOMElement *e, const DOMTypeInfo *type) { return type && usable() && giveType(e, type); }

bool setSchemaType(DOMAttr *a, const DOMTypeInfo *type) { return type && usable() && giveType(a, type); }

void *documentUserData(const DOMDocument *doc, const XMLCh *key) {
  if (const DOMDocumentImpl *impl = usable() ? ownDocument(doc) : nullptr)
    return userDataOf(impl, key);
  return doc->getUserData(key);
}

void *nodeUserData(const DOMNode *n, const XMLCh *key) {
  if (usable()) {
    if (const DOMElementImpl *e = ownElement(n))
      return elementUserDataOf(e, key);
    if (n->getNodeType() == DOMNode::DOCUMENT_NODE)
      if (const DOMDocumentImpl *impl = ownDocument(static_cast<const DOMDocument *>(n)))
        return userDataOf(impl, key);
  }
  return n->getUserData(key);
}

bool documentChanges(const DOMDocument *doc, int &changes) { return usable() && documentChangesRead(doc, changes); }

void releaseDocument(DOMDocument *doc, DOMUserDataHandler *handler) {
  if (!doc)
    return;
  if (auto *impl = usable() ? const_cast<DOMDocumentImpl *>(ownDocument(doc)) : nullptr)
    tellDeletionOfAllUserData(impl, handler);
  doc->release();
}

void failSelfCheck(SelfCheck which) {
  outcomeWithFailingCheck = which != SelfCheck::none && selfCheck(which);
  failingCheck = which;
}

DOMElement *importWithEmbedPIs(DOMDocument *doc, DOMElement *root) {
  DOMElement *imported;
  try {
    if (!usable())
      throw Unsupported();
    imported = copyElement(doc, root, Copy::importWithEmbedPIs);
  } catch (const Unsupported &) {
    imported = static_cast<DOMElement *>(doc->importNode(root, true));
    convertEmbedPIToEmbedData(imported);
  }
  takeEmbedPIsBefore(root, imported); // the root's instructions are children of its document
  return imported;
}

} // namespace Detail

} // namespace Plexary
