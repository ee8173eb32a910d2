#include "xmlhelper/dom.h"
#include "matrix/number_text.h"
#include "xmlhelper/element_walk.h"
#include "xmlhelper/location_record.h"
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <unordered_set>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/regex.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLNetAccessor.hpp>
#include <xercesc/util/XMLString.hpp>
#include "xmlhelper/this_line_location.h"
#include "xmlhelper/xpath_position.h"

using namespace xercesc;
namespace bfs = boost::filesystem;

namespace Plexary {

// ---------------------------------------------------------------------------------
// Objects made when the library is loaded, in this order.

// Location of this library; the installed schemas are found relative to it.
ThisLineLocation domLoc;

namespace {
class InitXerces {
  public:
    InitXerces() {
      XMLPlatformUtils::Initialize();
      // No XML file, schema or entity is ever fetched from the network: without a net
      // accessor Xerces-C reports every non-file URL as an unsupported protocol.
      delete XMLPlatformUtils::fgNetAccessor;
      XMLPlatformUtils::fgNetAccessor = nullptr;
    }
    ~InitXerces() { XMLPlatformUtils::Terminate(); }
};
InitXerces initXerces;
// Owns the user-data keys; destroyed before Xerces is terminated.
X keyTranscoder;
}

const XMLCh *const embedDataKey = keyTranscoder % (std::string(projectBaseURI) + "/dom/Plexary/embedData");
const XMLCh *const domParserKey = keyTranscoder % (std::string(projectBaseURI) + "/dom/Plexary/domParser");

UserDataHandler userDataHandler;

// ---------------------------------------------------------------------------------
// Transcoder.

namespace {
const XMLCh emptyXMLCh[1] = {0};
}

// Xerces-C makes a new transcoder for every TranscodeFromStr/TranscodeToStr, which costs more
// than the conversion itself. Names, numbers and most texts are ASCII, whose UTF-16 code units
// are its bytes: they are copied here, anything else goes through Xerces-C's UTF-8 transcoder
// (with its handling of malformed input).
const XMLCh *X::operator%(const std::string &str) {
  if (str.empty())
    return emptyXMLCh;
  std::unique_ptr<XMLCh, Releaser> s;
  const bool ascii = std::all_of(str.begin(), str.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    s.reset(static_cast<XMLCh *>(XMLPlatformUtils::fgMemoryManager->allocate((str.size() + 1) * sizeof(XMLCh))));
    std::copy(str.begin(), str.end(), s.get());
    s.get()[str.size()] = 0;
  } else {
    TranscodeFromStr t(reinterpret_cast<const XMLByte *>(str.data()), str.size(), "UTF8");
    s.reset(t.adopt());
  }
  const XMLCh *ret = s.get();
  store.push_back(std::move(s));
  return ret;
}

std::string X::operator%(const XMLCh *unicode) {
  if (!unicode || unicode[0] == 0)
    return std::string();
  const XMLCh *end = unicode;
  while (*end && *end < 0x80)
    ++end;
  if (!*end)
    return std::string(unicode, end);
  TranscodeToStr t(unicode, "UTF8");
  return std::string(reinterpret_cast<const char *>(t.str()));
}

void X::releaseXMLCh(XMLCh *s) { XMLPlatformUtils::fgMemoryManager->deallocate(s); }

// ---------------------------------------------------------------------------------
// Element operations.

namespace Detail {

FQN getTagName(const DOMElement *me) {
  X x;
  return FQN(x % me->getNamespaceURI(), x % me->getLocalName());
}

namespace {

// Whether the UTF-16 text (null: empty) equals the UTF-8 text; ASCII, the common case of tag
// names, is compared in place, without a transcoded copy.
bool equalsUtf8(const XMLCh *unicode, const std::string &utf8) {
  if (!unicode)
    return utf8.empty();
  std::size_t i = 0;
  for (; unicode[i] && unicode[i] < 0x80; ++i)
    if (i == utf8.size() || static_cast<unsigned char>(utf8[i]) != unicode[i])
      return false;
  if (!unicode[i])
    return i == utf8.size();
  return X() % unicode == utf8;
}

// The tag-name test of the child and sibling searches, which run over every child.
bool hasTagName(const DOMElement *e, const FQN &name) {
  return equalsUtf8(e->getLocalName(), name.second) && equalsUtf8(e->getNamespaceURI(), name.first);
}

}

const DOMElement *getFirstElementChildNamed(const DOMElement *me, const FQN &name) {
  for (const DOMElement *c = me->getFirstElementChild(); c; c = c->getNextElementSibling())
    if (hasTagName(c, name))
      return c;
  return nullptr;
}

const DOMElement *getNextElementSiblingNamed(const DOMElement *me, const FQN &name) {
  for (const DOMElement *c = me->getNextElementSibling(); c; c = c->getNextElementSibling())
    if (hasTagName(c, name))
      return c;
  return nullptr;
}

const DOMText *getFirstTextChild(const DOMElement *me) {
  const DOMText *last = nullptr;
  const DOMText *content = nullptr;
  int contentCount = 0;
  for (const DOMNode *n = me->getFirstChild(); n; n = n->getNextSibling()) {
    if (n->getNodeType() != DOMNode::TEXT_NODE && n->getNodeType() != DOMNode::CDATA_SECTION_NODE)
      continue;
    auto *t = static_cast<const DOMText *>(n);
    last = t;
    const std::string data = X() % t->getData();
    if (std::any_of(data.begin(), data.end(), [](char c) { return !std::isspace(static_cast<unsigned char>(c)); })) {
      ++contentCount;
      content = t;
    }
  }
  if (contentCount == 1)
    return content;
  if (contentCount == 0)
    return last;
  return nullptr;
}

std::string textOf(const DOMText *t) { return t ? X() % t->getData() : std::string(); }

const DOMComment *getFirstCommentChild(const DOMElement *me) {
  for (const DOMNode *n = me->getFirstChild(); n; n = n->getNextSibling())
    if (n->getNodeType() == DOMNode::COMMENT_NODE)
      return static_cast<const DOMComment *>(n);
  return nullptr;
}

const DOMProcessingInstruction *getFirstProcessingInstructionChildNamed(const DOMElement *me,
                                                                        const std::string &target) {
  for (const DOMNode *n = me->getFirstChild(); n; n = n->getNextSibling())
    if (n->getNodeType() == DOMNode::PROCESSING_INSTRUCTION_NODE) {
      auto *pi = static_cast<const DOMProcessingInstruction *>(n);
      if (X() % pi->getTarget() == target)
        return pi;
    }
  return nullptr;
}

void addProcessingInstructionChildNamed(DOMElement *me, const std::string &target, const std::string &data) {
  X x;
  DOMProcessingInstruction *pi = me->getOwnerDocument()->createProcessingInstruction(x % target, x % data);
  me->insertBefore(pi, me->getFirstChild());
}

std::string getAttribute(const DOMElement *me, const FQN &name) {
  X x;
  return x % me->getAttributeNS(x % name.first, x % name.second);
}

const DOMAttr *getAttributeNode(const DOMElement *me, const FQN &name) {
  X x;
  return me->getAttributeNodeNS(x % name.first, x % name.second);
}

bool hasAttribute(const DOMElement *me, const FQN &name) {
  X x;
  return me->hasAttributeNS(x % name.first, x % name.second);
}

void removeAttribute(DOMElement *me, const FQN &name) {
  X x;
  me->removeAttributeNS(x % name.first, x % name.second);
}

void setAttribute(DOMElement *me, const FQN &name, const std::string &value) {
  X x;
  me->setAttributeNS(x % name.first, x % name.second, x % value);
}

void setAttribute(DOMElement *me, const FQN &name, const FQN &value) {
  X x;
  const std::string defaultNS = x % me->lookupNamespaceURI(nullptr);
  if (value.first == defaultNS) {
    setAttribute(me, name, value.second);
    return;
  }
  const XMLCh *boundPrefix = me->lookupPrefix(x % value.first);
  if (boundPrefix) {
    setAttribute(me, name, (x % boundPrefix) + ":" + value.second);
    return;
  }
  // Declare a new prefix ns<N> with the first number not declared on the element itself.
  std::vector<std::string> declared;
  DOMNamedNodeMap *attrs = me->getAttributes();
  for (XMLSize_t i = 0; i < attrs->getLength(); ++i) {
    const std::string attrName = x % attrs->item(i)->getNodeName();
    if (boost::starts_with(attrName, "xmlns:"))
      declared.push_back(attrName.substr(6));
  }
  std::string prefix;
  for (int i = 1;; ++i) {
    prefix = "ns" + std::to_string(i);
    if (std::find(declared.begin(), declared.end(), prefix) == declared.end())
      break;
  }
  setAttribute(me, XMLNS % ("xmlns:" + prefix), value.first);
  setAttribute(me, name, prefix + ":" + value.second);
}

FQN getAttributeQName(const DOMElement *me, const FQN &name) {
  X x;
  const std::string value = getAttribute(me, name);
  const size_t colon = value.find(':');
  if (colon == std::string::npos)
    return FQN(x % me->lookupNamespaceURI(nullptr), value);
  const std::string prefix = value.substr(0, colon);
  return FQN(x % me->lookupNamespaceURI(x % prefix), value.substr(colon + 1));
}

std::vector<int> getElementLocation(const DOMElement *me) {
  std::vector<int> location;
  const DOMNode *n = me;
  while (n->getParentNode() && n->getParentNode()->getNodeType() != DOMNode::DOCUMENT_NODE) {
    if (n->getParentNode()->getNodeType() != DOMNode::ELEMENT_NODE)
      break;
    int pos = 1;
    for (const DOMElement *c = static_cast<const DOMElement *>(n->getParentNode())->getFirstElementChild();
         c && c != n; c = c->getNextElementSibling())
      ++pos;
    location.push_back(pos);
    n = n->getParentNode();
  }
  return location;
}

// Location data.

namespace {
const char *const fieldKeys[LocationRecord::fieldCount] = {"Plexary_LineNr", "Plexary_EmbedCountNr",
                                                            "Plexary_EmbedXPathCount", "Plexary_OriginalElementLineNr"};
const char originalFilenameKey[] = "Plexary_OriginalFilename";

// The numeric field of a key, or -1.
int fieldOf(const std::string &key) {
  for (int f = 0; f < LocationRecord::fieldCount; ++f)
    if (key == fieldKeys[f])
      return f;
  return -1;
}
}

const char *LocationRecord::keyOf(LocationField f) { return fieldKeys[static_cast<int>(f)]; }

LocationRecord &LocationRecord::operator=(const LocationRecord &src) {
  if (this == &src)
    return *this;
  std::copy(src.value, src.value + fieldCount, value);
  other = src.other ? std::make_unique<EmbedDataMap>(*src.other) : nullptr;
  return *this;
}

void LocationRecord::set(const std::string &key, const std::string &text) {
  const int f = fieldOf(key);
  int n;
  if (f >= 0 && boost::conversion::try_lexical_convert(text, n) && n != absent) {
    value[f] = n;
    if (other)
      other->erase(key);
    return;
  }
  if (f >= 0)
    value[f] = absent;
  if (!other)
    other = std::make_unique<EmbedDataMap>();
  (*other)[key] = text;
}

const std::string *LocationRecord::originalFilename() const {
  if (!other)
    return nullptr;
  static const std::string key(originalFilenameKey);
  auto it = other->find(key);
  return it == other->end() ? nullptr : &it->second;
}

bool LocationRecord::get(const std::string &key, std::string &text) const {
  const int f = fieldOf(key);
  if (f >= 0 && value[f] != absent) {
    text = std::to_string(value[f]);
    return true;
  }
  if (!other)
    return false;
  auto it = other->find(key);
  if (it == other->end())
    return false;
  text = it->second;
  return true;
}

int LocationRecord::number(LocationField field) const {
  const int f = static_cast<int>(field);
  if (value[f] != absent)
    return value[f];
  if (other) {
    auto it = other->find(fieldKeys[f]);
    if (it != other->end() && !it->second.empty())
      return boost::lexical_cast<int>(it->second);
  }
  return 0;
}

bool LocationRecord::nonIntegerNumber(const char *&key, std::string &text) const {
  if (!other)
    return false;
  for (const char *k : fieldKeys) {
    auto it = other->find(k);
    int n;
    // The one integer a number field holds as text is an integer still.
    if (it != other->end() && !it->second.empty() && !boost::conversion::try_lexical_convert(it->second, n)) {
      key = k;
      text = it->second;
      return true;
    }
  }
  return false;
}

std::vector<std::pair<std::string, std::string>> LocationRecord::entries() const {
  std::vector<std::pair<std::string, std::string>> all;
  for (int f = 0; f < fieldCount; ++f)
    if (value[f] != absent)
      all.emplace_back(fieldKeys[f], std::to_string(value[f]));
  if (other)
    all.insert(all.end(), other->begin(), other->end());
  std::sort(all.begin(), all.end());
  return all;
}

LocationRecord *locationOf(const DOMNode *n) { return static_cast<LocationRecord *>(nodeUserData(n, embedDataKey)); }

LocationRecord &locationFor(DOMNode *n) {
  if (LocationRecord *r = locationOf(n))
    return *r;
  auto record = std::make_unique<LocationRecord>();
  n->setUserData(embedDataKey, record.get(), &userDataHandler);
  return *record.release();
}

void copyLocation(const LocationRecord &src, DOMNode *dst) {
  embedCountsChanged();
  LocationRecord &d = locationFor(dst);
  d = src;
}

void addEmbedData(DOMElement *me, const std::string &key, const std::string &value) {
  locationFor(me).set(key, value);
  // An XPath starts at an element with a file of its own.
  if (key == fieldKeys[static_cast<int>(LocationField::embedXPathCount)] || key == originalFilenameKey)
    embedCountsChanged();
}

void setLocationNumber(DOMElement *me, LocationField f, int n) {
  locationFor(me).setNumber(f, n);
  if (f == LocationField::embedXPathCount)
    embedCountsChanged();
}

void setEmbedDataMap(DOMNode *n, const EmbedDataMap &map) {
  embedCountsChanged();
  LocationRecord &r = locationFor(n);
  r = LocationRecord();
  for (auto &[key, value] : map)
    r.set(key, value);
}

std::string getEmbedData(const DOMElement *me, const std::string &key) {
  std::string text;
  if (const LocationRecord *r = locationOf(me))
    r->get(key, text);
  return text;
}

// The wrappers of dom.h ask for the numeric entries by key: a short comparison with the
// four keys (no allocation for the line number, the most asked) is all it adds.
int getEmbedInt(const DOMElement *me, const std::string &key) {
  const int f = fieldOf(key);
  if (f >= 0)
    return getLocationNumber(me, static_cast<LocationField>(f));
  const std::string value = getEmbedData(me, key);
  return value.empty() ? 0 : boost::lexical_cast<int>(value);
}

int getLocationNumber(const DOMElement *me, LocationField f) {
  const LocationRecord *r = rememberedLocationOf(me);
  return r ? r->number(f) : 0;
}

EmbedDataMap getEmbedDataMap(const DOMElement *me) {
  EmbedDataMap map;
  if (const LocationRecord *r = locationOf(me))
    for (auto &entry : r->entries())
      map.insert(entry);
  return map;
}

namespace {
// The file name an element carries itself, or null.
const std::string *originalFilenameOf(const DOMElement *e) {
  const LocationRecord *r = rememberedLocationOf(e);
  const std::string *file = r ? r->originalFilename() : nullptr;
  return file && !file->empty() ? file : nullptr;
}
}

void setOriginalFilename(DOMElement *me, bfs::path orgFilename) {
  if (orgFilename.empty())
    orgFilename = sourceOfElement(me, false, DOMElementWrapper<DOMElement>::dummyArg);
  addEmbedData(me, "Plexary_OriginalFilename", orgFilename.string());
}

bfs::path sourceOfElement(const DOMElement *me, bool skipThis, const DOMElement *&found) {
  found = nullptr;
  if (!me)
    throw std::runtime_error("Invalid call. Null pointer dereference.");
  // The element just asked for its XPath: that XPath starts at the nearest element with a file
  // of its own, or at the root (whose file, if it has none, is the document's).
  const std::vector<RememberedXPath> *path = skipThis ? nullptr : rememberedXPaths(me->getOwnerDocument());
  if (path && !path->empty() && path->back().element == me) {
    const DOMElement *start = path->front().element;
    if (const std::string *file = originalFilenameOf(start)) {
      if (start != start->getOwnerDocument()->getDocumentElement())
        found = start;
      return *file;
    }
    return getDocumentFilename(me->getOwnerDocument());
  }
  const DOMElement *e = me;
  bool searching = true;
  if (skipThis) {
    const DOMNode *p = me->getParentNode();
    if (p && p->getNodeType() == DOMNode::ELEMENT_NODE)
      e = static_cast<const DOMElement *>(p);
    else
      searching = false;
  }
  while (searching) {
    if (const std::string *file = originalFilenameOf(e)) {
      if (e != e->getOwnerDocument()->getDocumentElement())
        found = e;
      return *file;
    }
    const DOMNode *p = e->getParentNode();
    if (!p || p->getNodeType() != DOMNode::ELEMENT_NODE)
      break;
    e = static_cast<const DOMElement *>(p);
  }
  return getDocumentFilename(me->getOwnerDocument());
}

bfs::path convertPath(const DOMElement *me, const bfs::path &relPath) {
  if (relPath.has_root_directory())
    return relPath;
  // From the folder as the file system resolves it: a ".." of the name leads to the parent of
  // the folder a link points to, as it does for any program opening the name there (and as the
  // editor rebases names), not to the parent of the link.
  const bfs::path folder = bfs::absolute(sourceOfElement(me, false, DOMElementWrapper<DOMElement>::dummyArg).parent_path());
  boost::system::error_code ec;
  const bfs::path real = bfs::canonical(folder, ec);
  return toRelativePath(bfs::absolute(relPath, ec ? folder : real), bfs::current_path());
}

namespace {

// Appends a name: ASCII (the names of a model) as it is, other text transcoded.
void appendName(std::string &s, const XMLCh *name) {
  if (!name)
    return;
  const XMLCh *c = name;
  for (; *c && *c < 0x80; ++c)
    s.push_back(static_cast<char>(*c));
  if (*c)
    s += X() % c;
}

void appendPosition(std::string &s, int pos) {
  char digits[16];
  s += '[';
  s.append(digits, std::to_chars(digits, digits + sizeof(digits), pos).ptr);
  s += ']';
}

// The names of steps, "/{namespace}local": a model names few kinds of element many times.
const std::string *keptStepName(std::string name) {
  static std::mutex guard;
  static std::unordered_set<std::string> names;
  std::lock_guard<std::mutex> lock(guard);
  return &*names.insert(std::move(name)).first;
}

const std::string &embedStepName() {
  static const std::string *name = keptStepName("/{" + PLEXARY.getNamespaceURI() + "}Embed");
  return *name;
}

} // namespace

std::shared_ptr<const XPathStep> xpathStep(std::shared_ptr<const XPathStep> before, const XMLCh *ns,
                                           const XMLCh *local, int position, int embedPosition) {
  std::string name = "/{";
  appendName(name, ns);
  name += '}';
  appendName(name, local);
  return std::make_shared<const XPathStep>(XPathStep{std::move(before), keptStepName(std::move(name)), position, embedPosition});
}

std::string xpathText(const XPathStep *last) {
  boost::container::small_vector<const XPathStep *, 16> steps;
  std::size_t size = 0;
  for (const XPathStep *s = last; s; s = s->before.get()) {
    steps.push_back(s);
    size += s->name->size() + 8 + (s->embedPosition > 0 ? embedStepName().size() + 8 : 0);
  }
  std::string text;
  text.reserve(size);
  for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
    if ((*s)->embedPosition > 0) {
      text += embedStepName();
      appendPosition(text, (*s)->embedPosition);
    }
    text += *(*s)->name;
    appendPosition(text, (*s)->position);
  }
  return text;
}

namespace {

// Whether e's XPath starts at e (the root, or an element with a file of its own); its embed
// XPath count.
bool xpathStartsAt(const DOMElement *e, const DOMElement *root, int &k) {
  // One look-up of the record: it holds both the count and the file.
  const LocationRecord *r = rememberedLocationOf(e);
  k = r ? r->number(LocationField::embedXPathCount) : 0;
  const std::string *file = r ? r->originalFilename() : nullptr;
  return e == root || (file && !file->empty());
}

// e's own step after `before` (after the Embed it replaced, if any); `starts` as
// xpathStartsAt says.
std::shared_ptr<const XPathStep> ownStep(std::shared_ptr<const XPathStep> before, const DOMElement *e,
                                         const DOMElement *root, bool starts, int k) {
  if (starts)
    return xpathStep(nullptr, e->getNamespaceURI(), e->getLocalName(), 1, e == root && k > 0 ? 1 : 0);
  return xpathStep(std::move(before), e->getNamespaceURI(), e->getLocalName(), k > 0 ? 1 : xpathPosition(e),
                   k > 0 ? k : 0);
}

const DOMElement *parentElement(const DOMElement *e) {
  const DOMNode *p = e->getParentNode();
  return p && p->getNodeType() == DOMNode::ELEMENT_NODE ? static_cast<const DOMElement *>(p) : nullptr;
}

// Without a memo: walking up to the start.
std::shared_ptr<const XPathStep> walkedXPath(const DOMElement *e, const DOMElement *root) {
  int k;
  if (xpathStartsAt(e, root, k))
    return ownStep(nullptr, e, root, true, k);
  const DOMElement *p = parentElement(e);
  std::shared_ptr<const XPathStep> before = p ? walkedXPath(p, root) : nullptr;
  return before ? ownStep(std::move(before), e, root, false, k) : nullptr;
}

// The XPath of e from the remembered XPaths of its ancestors (an ancestor path, root first):
// e's parent is looked for from the deepest entry; afterwards the path ends with e.
const std::shared_ptr<const XPathStep> &rememberedXPath(const DOMElement *e, const DOMElement *root,
                                                        std::vector<RememberedXPath> &path) {
  int k;
  const bool starts = xpathStartsAt(e, root, k);
  const DOMElement *p = starts ? nullptr : parentElement(e);
  std::shared_ptr<const XPathStep> before;
  if (p) {
    auto at = std::find_if(path.rbegin(), path.rend(), [p](const RememberedXPath &r) { return r.element == p; });
    if (at != path.rend())
      path.erase(at.base(), path.end());
    else
      rememberedXPath(p, root, path);
    before = path.back().xpath;
  } else
    path.clear();
  // A part whose ancestors reach no root has no XPath, nor have its children.
  std::shared_ptr<const XPathStep> xpath;
  if (starts || before)
    xpath = ownStep(std::move(before), e, root, starts, k);
  path.push_back({e, std::move(xpath)});
  return path.back().xpath;
}

} // namespace

std::shared_ptr<const XPathStep> xpathSteps(const DOMElement *e) {
  const DOMDocument *doc = e->getOwnerDocument();
  const DOMElement *root = doc->getDocumentElement();
  if (std::vector<RememberedXPath> *path = rememberedXPaths(doc))
    return rememberedXPath(e, root, *path);
  return walkedXPath(e, root);
}

std::string getRootXPathExpression(const DOMElement *e0) { return xpathText(xpathSteps(e0).get()); }

std::string getRootXPathExpression(const DOMAttr *me) {
  return getRootXPathExpression(me->getOwnerElement()) + "/@" + (X() % me->getName());
}

DOMElement *createElement(DOMDocument *doc, const FQN &name) {
  X x;
  if (name.first.empty())
    return doc->createElement(x % name.second);
  return doc->createElementNS(x % name.first, x % name.second);
}

namespace {
// The text of "%.16g" (16 significant digits in the general notation): std::to_chars with a
// precision is defined as printf's conversion, without printf's cost of parsing the format
// and of its arbitrary-precision arithmetic.
void appendDouble(std::string &s, double v) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof(buffer), v, std::chars_format::general, 16);
  s.append(buffer, r.ptr);
}

void appendInt(std::string &s, int v) {
  char buffer[16];
  const auto r = std::to_chars(buffer, buffer + sizeof(buffer), v);
  s.append(buffer, r.ptr);
}

// "[a; b; ...]", each element appended by f(s, element).
template<class T, class F> std::string listText(const std::vector<T> &v, std::size_t perElement, F f) {
  std::string s;
  s.reserve(2 + v.size() * perElement);
  s += '[';
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i != 0)
      s += "; ";
    f(s, v[i]);
  }
  s += ']';
  return s;
}
}

std::string toXMLText(double v) {
  std::string s;
  appendDouble(s, v);
  return s;
}

std::string toXMLText(const std::vector<double> &v) { return listText(v, 24, appendDouble); }

std::string toXMLText(const std::vector<int> &v) { return listText(v, 8, appendInt); }

std::string toXMLText(const std::vector<std::vector<double>> &v) {
  const std::size_t columns = v.empty() ? 0 : v.front().size();
  return listText(v, 24 * columns, [](std::string &s, const std::vector<double> &row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i != 0)
        s += ", ";
      appendDouble(s, row[i]);
    }
  });
}

void throwNotANumber(const std::string &text, const std::string &type, const DOMElement *e) {
  const FQN tag = wrapElement(e)->getTagName();
  // Counts and indices in the words of a model: a whole number, in the range the element takes.
  std::string what = "is not a " + type;
  if (type == "int" || type == "long" || type == "long long")
    what = "is not a whole number (as 3)";
  else if (type.compare(0, 9, "unsigned ") == 0)
    what = "is not a whole number from 0 (as 3)";
  else if (type == "double") {
    auto first = text.begin();
    double ignored;
    try {
      talvix::scanDouble(first, text.end(), ignored);
    } catch (const talvix::NumberOutOfRange &) {
      what = "is out of range of a double";
    }
  }
  throw DOMEvalException("The text '" + text + "' of element {" + tag.first + "}" + tag.second + " " + what + ".", e);
}

std::vector<double> TextConverter<std::vector<double>>::convert(const std::string &text, int rows, int,
                                                                const DOMElement *e) {
  std::vector<double> v = boost::lexical_cast<std::vector<double>>(text);
  if (rows != 0 && static_cast<int>(v.size()) != rows)
    throw DOMEvalException("Expected vector of size " + std::to_string(rows) + " but got vector of size " +
                               std::to_string(v.size()) + ".",
                           e);
  return v;
}

// Document operations.

namespace {
// The parser reference of a document. Xerces-C finds a node's user data through the node's
// owner document, which a document node reaches by a run-time cast costing more than the
// look-up itself (the preprocessor asks for every type test); a document of Xerces-C's own
// DOM is asked directly.
void *parserData(const DOMDocument *doc) { return Detail::documentUserData(doc, domParserKey); }
}

std::shared_ptr<DOMParser> getParser(const DOMDocument *doc) {
  auto *parser = static_cast<std::shared_ptr<DOMParser> *>(parserData(doc));
  if (!parser)
    throw std::runtime_error("This document was not made or parsed by a Plexary::DOMParser.");
  return *parser;
}

bfs::path getDocumentFilename(const DOMDocument *doc) {
  const std::string uri = X() % doc->getDocumentURI();
  if (uri.empty())
    return bfs::path();
  if (uri[0] == '/' || boost::starts_with(uri, "\\\\"))
    return uri;
  static const std::string fileScheme = "file://";
  static const std::string plexaryScheme = "plexaryfile://";
  if (boost::starts_with(uri, fileScheme))
    return uri.substr(fileScheme.size());
  if (boost::starts_with(uri, plexaryScheme))
    return uri.substr(plexaryScheme.size());
  throw std::runtime_error("Only local filename schemas and the special plexaryfile schema is allowed.");
}

DOMElement *locateElement(const DOMDocument *doc, const std::vector<int> &location) {
  DOMElement *e = doc->getDocumentElement();
  for (auto it = location.rbegin(); e && it != location.rend(); ++it) {
    e = e->getFirstElementChild();
    for (int i = 1; e && i < *it; ++i)
      e = e->getNextElementSibling();
    if (*it < 1)
      e = nullptr;
  }
  if (!e)
    throw std::runtime_error("The element location does not fit the document.");
  return e;
}

DOMNode *evalRootXPathExpression(DOMDocument *doc, std::string xpath, DOMElement *context) {
  static const boost::regex step(R"(/\{([^}]+)\}([^[]+)\[([0-9]+)\](.*))");
  const std::runtime_error noMatch("No matching node found for XPath expression.");
  DOMElement *cur = context ? context : doc->getDocumentElement();
  if (!cur)
    throw noMatch;
  bool first = true;
  boost::smatch m;
  while (boost::regex_match(xpath, m, step)) {
    const FQN name(m[1].str(), m[2].str());
    const std::string posText = m[3].str();
    std::string rest = m[4].str();
    if (first) {
      if (getTagName(cur) != name)
        throw noMatch;
      first = false;
    } else {
      int pos;
      try {
        pos = std::stoi(posText);
      } catch (const std::exception &) {
        throw noMatch;
      }
      cur = const_cast<DOMElement *>(getFirstElementChildNamed(cur, name));
      for (int i = 1; cur && i < pos; ++i)
        cur = const_cast<DOMElement *>(getNextElementSiblingNamed(cur, name));
      if (!cur || pos < 1)
        throw noMatch;
    }
    xpath = std::move(rest);
  }
  if (xpath.empty())
    return cur;
  if (boost::starts_with(xpath, "/@")) {
    X x;
    DOMAttr *attr = cur->getAttributeNodeNS(x % "", x % xpath.substr(2));
    if (!attr)
      throw noMatch;
    return attr;
  }
  throw noMatch;
}

namespace {
// Gives dst (a copy of src) copies of the embed-data maps of src and, when deep, of all
// its descendants.
void copyEmbedData(const DOMNode *src, DOMNode *dst, bool deep) {
  if (src->getNodeType() == DOMNode::ELEMENT_NODE) {
    if (const LocationRecord *r = locationOf(src))
      copyLocation(*r, dst);
  }
  if (!deep)
    return;
  const DOMNode *s = src->getFirstChild();
  DOMNode *d = dst->getFirstChild();
  for (; s && d; s = s->getNextSibling(), d = d->getNextSibling())
    copyEmbedData(s, d, true);
}
}

DOMNode *importNode(DOMDocument *doc, const DOMNode *node, bool deep) {
  DOMNode *imported = doc->importNode(node, deep);
  copyEmbedData(node, imported, deep);
  return imported;
}

} // namespace Detail

// ---------------------------------------------------------------------------------
// Location data as processing instructions.

TemporarilyConvertEmbedDataToEmbedPI::TemporarilyConvertEmbedDataToEmbedPI(
    DOMNode *n, const std::function<void(DOMElement *)> &perElement)
    : node(n) {
  DOMElement *start;
  if (n->getNodeType() == DOMNode::DOCUMENT_NODE)
    start = static_cast<DOMDocument *>(n)->getDocumentElement();
  else if (n->getNodeType() == DOMNode::ELEMENT_NODE)
    start = static_cast<DOMElement *>(n);
  else
    start = nullptr;
  try {
    if (start)
      Detail::forEachElement(start, [&](DOMElement *e, int) {
        convert(e, perElement);
        return true;
      });
  } catch (...) {
    removeAdded();
    throw;
  }
}

void TemporarilyConvertEmbedDataToEmbedPI::convert(DOMElement *e, const std::function<void(DOMElement *)> &perElement) {
  if (perElement)
    perElement(e);
  const Detail::LocationRecord *record = Detail::locationOf(e);
  if (record && e->getParentNode()) {
    X x;
    for (auto &[key, value] : record->entries()) {
      // Made empty, then given its data: Xerces-C hands a new node the last freed text buffer
      // that is large enough, found by a walk back through every freed buffer of the document
      // (thousands after a validation), while any buffer serves empty data.
      DOMProcessingInstruction *pi = e->getOwnerDocument()->createProcessingInstruction(x % key, u"");
      pi->setData(x % value);
      Detail::insertInstructionBefore(pi, e);
      addedPIs.push_back(pi);
    }
  }
}

TemporarilyConvertEmbedDataToEmbedPI::~TemporarilyConvertEmbedDataToEmbedPI() { removeAdded(); }

void TemporarilyConvertEmbedDataToEmbedPI::removeAdded() {
  for (DOMProcessingInstruction *pi : addedPIs) {
    Detail::removeInstruction(pi);
    pi->release();
  }
  addedPIs.clear();
}

namespace {
// Gives `to` the location instructions right before `from` (back to the previous element)
// and removes them; whether there were any.
bool takeEmbedPIs(DOMElement *from, DOMElement *to, X &x) {
  bool took = false;
  for (DOMNode *n = from->getPreviousSibling(); n && n->getNodeType() != DOMNode::ELEMENT_NODE;) {
    DOMNode *prev = n->getPreviousSibling();
    if (n->getNodeType() == DOMNode::PROCESSING_INSTRUCTION_NODE) {
      auto *pi = static_cast<DOMProcessingInstruction *>(n);
      const std::string target = x % pi->getTarget();
      if (boost::starts_with(target, "Plexary_")) {
        Detail::addEmbedData(to, target, x % pi->getData());
        n->getParentNode()->removeChild(n);
        n->release();
        took = true;
      }
    }
    n = prev;
  }
  return took;
}
}

void convertEmbedPIToEmbedData(DOMElement *root, std::vector<DOMElement *> *took) {
  if (!root)
    return;
  X x;
  Detail::forEachElement(root, [&](DOMElement *e, int) {
    // Only nodes before e are removed: the walk goes on from e. The instructions before
    // the previous element were taken by that element (or by none), so the walk back stops
    // there: each node is looked at once, and reading stays linear in the document's size.
    if (takeEmbedPIs(e, e, x) && took)
      took->push_back(e);
    return true;
  });
}

bfs::path toRelativePath(const bfs::path &a, const bfs::path &base) {
  if (!a.has_root_directory())
    throw std::runtime_error("First argument of toRelativePath must be a absolute path.");
  auto ai = a.begin();
  auto bi = base.begin();
  for (; ai != a.end() && bi != base.end() && *ai == *bi; ++ai, ++bi)
    ;
  if (bi != base.end())
    return a;
  bfs::path result;
  for (; ai != a.end(); ++ai)
    result /= *ai;
  return result;
}

// ---------------------------------------------------------------------------------
// User data.

UserDataHandler::~UserDataHandler() = default;

void UserDataHandler::handle(DOMOperationType operation, const XMLCh *const key, void *data, const DOMNode *src,
                             DOMNode *dst) {
  // Xerces-C 3.2 calls the handlers of an import through the user-data table of the
  // destination document and may pass another node's data (or call once per entry): the
  // data to copy is therefore always read from the source node itself, and copying into
  // a node that already has data replaces that data.
  const bool isEmbedData = XMLString::equals(key, embedDataKey);
  const bool isParser = XMLString::equals(key, domParserKey);
  if (isParser) {
    if (operation == NODE_DELETED) {
      delete static_cast<std::shared_ptr<DOMParser> *>(data);
      return;
    }
    if (operation == NODE_CLONED) {
      if (src && dst && src->getNodeType() == DOMNode::DOCUMENT_NODE) {
        auto *srcParser = static_cast<std::shared_ptr<DOMParser> *>(src->getUserData(domParserKey));
        if (!srcParser)
          return;
        if (auto *dstParser = static_cast<std::shared_ptr<DOMParser> *>(dst->getUserData(domParserKey)))
          *dstParser = *srcParser;
        else {
          auto copy = std::make_unique<std::shared_ptr<DOMParser>>(*srcParser);
          dst->setUserData(domParserKey, copy.get(), &userDataHandler);
          copy.release();
        }
      }
      return;
    }
    if (operation == NODE_IMPORTED || operation == NODE_RENAMED || operation == NODE_ADOPTED)
      return;
  }
  if (isEmbedData) {
    if (operation == NODE_DELETED) {
      // The node is gone: a later node may take its address.
      Detail::embedCountsChanged();
      delete static_cast<Detail::LocationRecord *>(data);
      return;
    }
    if (operation == NODE_CLONED || operation == NODE_IMPORTED) {
      const auto *srcRecord = src ? Detail::locationOf(src) : static_cast<const Detail::LocationRecord *>(data);
      if (srcRecord && dst)
        Detail::copyLocation(*srcRecord, dst);
      return;
    }
  }
  std::string msg = "Internal error: Unknown user data handling: op=" + std::to_string(operation) +
                    ", key=" + (X() % key) + ", src=" + (src ? "1" : "0") + ", dst=" + (dst ? "1" : "0");
  if (src)
    msg += ", srcType=" + std::to_string(src->getNodeType());
  if (dst)
    msg += ", dstType=" + std::to_string(dst->getNodeType());
  throw std::runtime_error(msg);
}

} // namespace Plexary
