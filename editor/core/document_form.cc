#include "editor/core/document_form.h"
#include "editor/core/xml_characters.h"
#include "xmlhelper/dom.h"
#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMDocumentType.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMMemoryManager.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/util/XMLString.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {

using Text = std::u16string;

const XMLCh orderKey[] = u"jorvakgui.startTag";
const XMLCh xmlnsName[] = u"xmlns";

Text str(const XMLCh *s) { return s ? Text(s) : Text(); }

const XMLCh *recordedTag(const DOMElement *e) { return static_cast<const XMLCh *>(e->getUserData(orderKey)); }

void setRecordedTag(DOMElement *e, const XMLCh *order) {
  auto *memory = static_cast<DOMMemoryManager *>(e->getOwnerDocument()->getFeature(u"DOMMemoryManager", nullptr));
  if (memory)
    e->setUserData(orderKey, memory->cloneString(order), nullptr);
}

bool isBlank(const DOMNode *n) {
  if (n->getNodeType() != DOMNode::TEXT_NODE)
    return false;
  for (const XMLCh *c = n->getNodeValue(); c && *c; ++c)
    if (*c != u' ' && *c != u'\t' && *c != u'\n' && *c != u'\r')
      return false;
  return true;
}

// --- Writing --------------------------------------------------------------------------------

// The prefixes bound at a point of the document, innermost last ("" is the default namespace).
class Scope {
  public:
    void bind(const Text &prefix, const Text &uri) { bindings.emplace_back(prefix, uri); }
    std::size_t mark() const { return bindings.size(); }
    void reset(std::size_t m) { bindings.resize(m); }
    //! The URI bound to the prefix, or null when it is unbound.
    const Text *uri(const Text &prefix) const {
      for (auto b = bindings.rbegin(); b != bindings.rend(); ++b)
        if (b->first == prefix)
          return &b->second;
      return nullptr;
    }
    //! A prefix (not the default) bound to the URI and not hidden by an inner binding.
    const Text *prefixOf(const Text &uri) const {
      for (auto b = bindings.rbegin(); b != bindings.rend(); ++b)
        if (!b->first.empty() && b->second == uri && this->uri(b->first) == &b->second)
          return &b->first;
      return nullptr;
    }
    //! The declarations in scope at `n` (its own included when it is an element).
    static Scope at(const DOMNode *n) {
      std::vector<const DOMElement *> chain;
      for (; n; n = n->getParentNode())
        if (n->getNodeType() == DOMNode::ELEMENT_NODE)
          chain.push_back(static_cast<const DOMElement *>(n));
      Scope s;
      for (auto e = chain.rbegin(); e != chain.rend(); ++e)
        s.declare(*e);
      return s;
    }
    //! Binds the namespace declarations among the element's attributes.
    void declare(const DOMElement *e) {
      const DOMNamedNodeMap *map = e->getAttributes();
      for (XMLSize_t i = 0; i < map->getLength(); ++i) {
        const DOMNode *a = map->item(i);
        const Text name = str(a->getNodeName());
        if (name == xmlnsName)
          bind(Text(), str(a->getNodeValue()));
        else if (name.rfind(u"xmlns:", 0) == 0)
          bind(name.substr(6), str(a->getNodeValue()));
      }
    }

  private:
    std::vector<std::pair<Text, Text>> bindings;
};

Text digits(int i) {
  Text t;
  for (char c : std::to_string(i))
    t += static_cast<char16_t>(c);
  return t;
}

std::string utf8(const Text &t) { return Plexary::X() % reinterpret_cast<const XMLCh *>(t.c_str()); }

// The element as "/A[1]/b[2]": local names, each counted among its siblings of that name.
std::string elementPath(const DOMNode *n) {
  std::string path;
  for (; n && n->getNodeType() == DOMNode::ELEMENT_NODE; n = n->getParentNode()) {
    const auto *e = static_cast<const DOMElement *>(n);
    const XMLCh *name = e->getLocalName() ? e->getLocalName() : e->getNodeName();
    int position = 1;
    for (const DOMElement *s = e->getPreviousElementSibling(); s; s = s->getPreviousElementSibling())
      if (XMLString::equals(s->getLocalName() ? s->getLocalName() : s->getNodeName(), name))
        ++position;
    path = "/" + utf8(str(name)) + "[" + std::to_string(position) + "]" + path;
  }
  return path.empty() ? "/" : path;
}

// Text that XML 1.0 cannot hold would make a file that no parser reads, this editor's neither.
void requireXmlCharacters(const XMLCh *s, const DOMNode *element, const std::string &what) {
  char32_t c = 0;
  if (firstNonXmlCharacter(s, c) == std::string::npos)
    return;
  throw std::runtime_error("The " + what + " of the element " + elementPath(element) + " holds the character " +
                           characterName(c) + ", which an XML file cannot hold.");
}

void escape(Text &out, const XMLCh *s, bool attribute) {
  for (; s && *s; ++s) {
    switch (*s) {
    case u'&': out += u"&amp;"; break;
    case u'<': out += u"&lt;"; break;
    case u'>': out += u"&gt;"; break;
    case u'"':
      out += attribute ? u"&quot;" : u"\"";
      break;
    case u'\r': out += u"&#13;"; break;
    case u'\n':
      out += attribute ? u"&#10;" : u"\n";
      break;
    case u'\t':
      out += attribute ? u"&#9;" : u"\t";
      break;
    default: out += *s;
    }
  }
}

// A recorded start tag: the blank before its end, then for each attribute of the file the
// blank before it, its name, its value as read and its text as written, split by U+0001 (no
// character of XML 1.0).
constexpr XMLCh fieldEnd = 1;

struct StartTag {
    Text end;
    std::vector<AttributeSpelling> attributes;
};

StartTag startTag(const XMLCh *record) {
  StartTag tag;
  std::vector<Text> fields;
  const Text all(record);
  for (std::size_t b = 0;;) {
    const std::size_t e = all.find(fieldEnd, b);
    fields.push_back(all.substr(b, e == Text::npos ? Text::npos : e - b));
    if (e == Text::npos)
      break;
    b = e + 1;
  }
  tag.end = fields[0];
  for (std::size_t i = 1; i + 3 < fields.size(); i += 4)
    tag.attributes.push_back({fields[i], fields[i + 1], fields[i + 2], fields[i + 3]});
  return tag;
}

// The attribute as this writer spells it when the file did not.
Text spelled(const Text &name, const XMLCh *value, XMLCh quote = u'"') {
  Text out = name + u"=" + quote;
  const std::size_t from = out.size();
  escape(out, value, true);
  if (quote == u'\'') {
    Text t = out.substr(from);
    Text fixed;
    for (std::size_t i = 0; i < t.size(); ++i)
      if (t.compare(i, 6, u"&quot;") == 0) {
        fixed += u'"';
        i += 5;
      } else if (t[i] == u'\'')
        fixed += u"&apos;";
      else
        fixed += t[i];
    out.replace(from, Text::npos, fixed);
  }
  return out + quote;
}

class Writer {
  public:
    explicit Writer(Scope s) : scope(std::move(s)) {}
    void node(const DOMNode *n);
    Text out;

  private:
    void element(const DOMElement *e);
    Scope scope;
};

void Writer::element(const DOMElement *e) {
  const std::size_t mark = scope.mark();
  scope.declare(e);
  const Text uri = str(e->getNamespaceURI());
  Text prefix = str(e->getPrefix());
  Text declarations;
  const auto declare = [&](const Text &p, const Text &u) {
    declarations += p.empty() ? Text(u" xmlns=\"") : u" xmlns:" + p + u"=\"";
    escape(declarations, u.c_str(), true);
    declarations += u"\"";
    scope.bind(p, u);
  };
  if (!uri.empty()) {
    const Text *bound = scope.uri(prefix);
    if (prefix.empty() && (!bound || *bound != uri)) {
      // An element made without prefix: the file's prefix of its namespace, else a default.
      if (const Text *p = scope.prefixOf(uri))
        prefix = *p;
      else
        declare(Text(), uri);
    } else if (!bound || *bound != uri)
      declare(prefix, uri);
  } else if (const Text *d = scope.uri(Text()); d && !d->empty())
    declare(Text(), Text());
  const Text qname = prefix.empty() ? str(e->getLocalName() ? e->getLocalName() : e->getNodeName())
                                    : prefix + u":" + str(e->getLocalName());
  out += u"<" + qname;
  const XMLCh *record = recordedTag(e);
  const StartTag tag = record ? startTag(record) : StartTag();
  const DOMNamedNodeMap *map = e->getAttributes();
  std::vector<const DOMNode *> rest;
  for (XMLSize_t i = 0; i < map->getLength(); ++i)
    rest.push_back(map->item(i));
  // The attributes of the file first, as they were written where their value is the same.
  std::vector<std::pair<const DOMNode *, const AttributeSpelling *>> attributes;
  for (const AttributeSpelling &spelling : tag.attributes) {
    auto it = std::find_if(rest.begin(), rest.end(), [&](const DOMNode *a) { return a && spelling.name == a->getNodeName(); });
    if (it != rest.end()) {
      attributes.emplace_back(*it, &spelling);
      *it = nullptr;
    }
  }
  for (const DOMNode *a : rest)
    if (a)
      attributes.emplace_back(a, nullptr);
  for (const auto &[a, spelling] : attributes) {
    requireXmlCharacters(a->getNodeValue(), e, "attribute '" + utf8(str(a->getNodeName())) + "'");
    Text name = str(a->getNodeName());
    const Text ns = str(a->getNamespaceURI());
    if (!ns.empty() && name != xmlnsName && name.rfind(u"xmlns:", 0) != 0) {
      Text p = str(a->getPrefix());
      const Text *bound = p.empty() ? nullptr : scope.uri(p);
      if (p.empty() || !bound || *bound != ns) {
        if (const Text *q = scope.prefixOf(ns))
          p = *q;
        else {
          if (p.empty())
            for (int i = 1; p.empty() || scope.uri(p); ++i)
              p = u"ns" + digits(i);
          declare(p, ns);
        }
      }
      name = p + u":" + str(a->getLocalName());
    }
    if (!spelling) {
      out += u" " + spelled(name, a->getNodeValue());
      continue;
    }
    out += spelling->space;
    if (spelling->name == name && spelling->value == str(a->getNodeValue()))
      out += spelling->raw;
    else
      out += spelled(name, a->getNodeValue(), spelling->raw.empty() ? u'"' : spelling->raw.back());
  }
  out += declarations + tag.end;
  if (!e->getFirstChild())
    out += u"/>";
  else {
    out += u">";
    for (const DOMNode *c = e->getFirstChild(); c; c = c->getNextSibling())
      node(c);
    out += u"</" + qname + u">";
  }
  scope.reset(mark);
}

void Writer::node(const DOMNode *n) {
  switch (n->getNodeType()) {
  case DOMNode::ELEMENT_NODE:
    element(static_cast<const DOMElement *>(n));
    break;
  case DOMNode::TEXT_NODE:
    requireXmlCharacters(n->getNodeValue(), n->getParentNode(), "text");
    escape(out, n->getNodeValue(), false);
    break;
  case DOMNode::CDATA_SECTION_NODE: {
    requireXmlCharacters(n->getNodeValue(), n->getParentNode(), "text");
    // "]]>" cannot stand in a section: it ends one and begins the next.
    Text t = str(n->getNodeValue());
    for (std::size_t p; (p = t.find(u"]]>")) != Text::npos;) {
      out += u"<![CDATA[" + t.substr(0, p + 2) + u"]]>";
      t.erase(0, p + 2);
    }
    out += u"<![CDATA[" + t + u"]]>";
    break;
  }
  case DOMNode::COMMENT_NODE:
    requireXmlCharacters(n->getNodeValue(), n->getParentNode(), "comment");
    out += u"<!--" + str(n->getNodeValue()) + u"-->";
    break;
  case DOMNode::PROCESSING_INSTRUCTION_NODE: {
    requireXmlCharacters(n->getNodeValue(), n->getParentNode(), "processing instruction");
    const Text data = str(n->getNodeValue());
    out += u"<?" + str(n->getNodeName()) + (data.empty() ? Text() : u" " + data) + u"?>";
    break;
  }
  case DOMNode::ENTITY_REFERENCE_NODE:
    out += u"&" + str(n->getNodeName()) + u";";
    break;
  case DOMNode::DOCUMENT_TYPE_NODE: {
    auto *t = static_cast<const DOMDocumentType *>(n);
    out += u"<!DOCTYPE " + str(t->getName());
    const Text pub = str(t->getPublicId()), sys = str(t->getSystemId()), internal = str(t->getInternalSubset());
    if (!pub.empty())
      out += u" PUBLIC \"" + pub + u"\" \"" + sys + u"\"";
    else if (!sys.empty())
      out += u" SYSTEM \"" + sys + u"\"";
    if (!internal.empty())
      out += u" [" + internal + u"]";
    out += u">";
    break;
  }
  case DOMNode::DOCUMENT_NODE: {
    auto *d = static_cast<const DOMDocument *>(n);
    // A file without declaration is written without one; a document made here gets one.
    const XMLCh *encoding = d->getXmlEncoding();
    if (encoding || !d->getInputEncoding()) {
      out += u"<?xml version=\"" + (d->getXmlVersion() ? str(d->getXmlVersion()) : Text(u"1.0")) + u"\"";
      if (!encoding || *encoding)
        out += u" encoding=\"UTF-8\"";
      if (d->getXmlStandalone())
        out += u" standalone=\"yes\"";
      out += u"?>\n";
    }
    for (const DOMNode *c = d->getFirstChild(); c; c = c->getNextSibling()) {
      node(c);
      out += u"\n";
    }
    break;
  }
  default:
    break;
  }
}

// --- Keeping the form of a rewritten element ------------------------------------------------

// The element as a text two equal elements share: names by namespace URI, attributes sorted
// (namespace declarations left out, the qualified names of plot features resolved), blank text
// dropped, text trimmed, comments kept.
void normalInto(const DOMNode *n, Scope &scope, Text &out) {
  switch (n->getNodeType()) {
  case DOMNode::ELEMENT_NODE: {
    auto *e = static_cast<const DOMElement *>(n);
    const std::size_t mark = scope.mark();
    scope.declare(e);
    const Text local = str(e->getLocalName() ? e->getLocalName() : e->getNodeName());
    out += u"<{" + str(e->getNamespaceURI()) + u"}" + local;
    std::vector<Text> attributes;
    const DOMNamedNodeMap *map = e->getAttributes();
    for (XMLSize_t i = 0; i < map->getLength(); ++i) {
      const DOMNode *a = map->item(i);
      const Text name = str(a->getNodeName());
      if (name == xmlnsName || name.rfind(u"xmlns:", 0) == 0)
        continue;
      Text value = str(a->getNodeValue());
      if (name == u"value" && local.rfind(u"plotFeature", 0) == 0) {
        const auto colon = value.find(u':');
        const Text *uri = scope.uri(colon == Text::npos ? Text() : value.substr(0, colon));
        value = u"{" + (uri ? *uri : Text()) + u"}" + value.substr(colon == Text::npos ? 0 : colon + 1);
      }
      attributes.push_back(u"{" + str(a->getNamespaceURI()) + u"}" +
                           str(a->getLocalName() ? a->getLocalName() : a->getNodeName()) + u"=" + value);
    }
    std::sort(attributes.begin(), attributes.end());
    for (const Text &a : attributes)
      out += u" " + a;
    out += u">";
    for (const DOMNode *c = n->getFirstChild(); c; c = c->getNextSibling())
      normalInto(c, scope, out);
    out += u"</>";
    scope.reset(mark);
    break;
  }
  case DOMNode::TEXT_NODE:
  case DOMNode::CDATA_SECTION_NODE: {
    const Text t = str(n->getNodeValue());
    const auto b = t.find_first_not_of(u" \t\r\n"), end = t.find_last_not_of(u" \t\r\n");
    if (b != Text::npos)
      out += u"\"" + t.substr(b, end - b + 1);
    break;
  }
  case DOMNode::COMMENT_NODE:
    out += u"<!--" + str(n->getNodeValue()) + u"-->";
    break;
  case DOMNode::PROCESSING_INSTRUCTION_NODE:
    out += u"<?" + str(n->getNodeName()) + u" " + str(n->getNodeValue()) + u"?>";
    break;
  default:
    break;
  }
}

Text normal(const DOMElement *e, Scope scope) {
  Text out;
  normalInto(e, scope, out);
  return out;
}

bool holdsText(const DOMNode *e) {
  for (const DOMNode *c = e->getFirstChild(); c; c = c->getNextSibling())
    if ((c->getNodeType() == DOMNode::TEXT_NODE && !isBlank(c)) || c->getNodeType() == DOMNode::CDATA_SECTION_NODE)
      return true;
  return false;
}

std::vector<DOMElement *> elementChildren(const DOMNode *e) {
  std::vector<DOMElement *> list;
  for (DOMNode *c = e->getFirstChild(); c; c = c->getNextSibling())
    if (c->getNodeType() == DOMNode::ELEMENT_NODE)
      list.push_back(static_cast<DOMElement *>(c));
  return list;
}

bool sameName(const DOMElement *a, const DOMElement *b) {
  return XMLString::equals(a->getNamespaceURI(), b->getNamespaceURI()) &&
         XMLString::equals(a->getLocalName() ? a->getLocalName() : a->getNodeName(),
                           b->getLocalName() ? b->getLocalName() : b->getNodeName());
}

// The text after the last line break of the blank text before `n`; null when `n` does not
// begin a line.
const XMLCh *lineIndent(const DOMNode *n, Text &indent) {
  const DOMNode *p = n->getPreviousSibling();
  if (!p || !isBlank(p))
    return nullptr;
  const Text t = str(p->getNodeValue());
  const auto nl = t.rfind(u'\n');
  if (nl == Text::npos)
    return nullptr;
  indent = t.substr(nl + 1);
  return indent.c_str();
}

// The indentation of `e`'s line and one step of it, as the document shows them.
void indentsOf(const DOMNode *e, Text &own, Text &step) {
  own.clear();
  step = u"  ";
  Text parent;
  if (!lineIndent(e, own))
    return;
  const DOMNode *p = e->getParentNode();
  if (p && p->getNodeType() == DOMNode::ELEMENT_NODE && lineIndent(p, parent) && own.size() > parent.size() &&
      own.compare(0, parent.size(), parent) == 0)
    step = own.substr(parent.size());
  else if (p && p->getNodeType() == DOMNode::DOCUMENT_NODE && !own.empty())
    step = own;
}

DOMNode *blank(DOMDocument *doc, const Text &t) { return doc->createTextNode(t.c_str()); }

// Lays out a new element's content one child a line, below `indent`, a step further.
void indentNew(DOMElement *e, const Text &indent, const Text &step) {
  if (holdsText(e) || !e->getFirstChild())
    return;
  DOMDocument *doc = e->getOwnerDocument();
  const Text inner = indent + step;
  std::vector<DOMNode *> children;
  for (DOMNode *c = e->getFirstChild(); c; c = c->getNextSibling())
    children.push_back(c);
  for (DOMNode *c : children) {
    if (isBlank(c)) {
      e->removeChild(c);
      continue;
    }
    e->insertBefore(blank(doc, u"\n" + inner), c);
    if (c->getNodeType() == DOMNode::ELEMENT_NODE)
      indentNew(static_cast<DOMElement *>(c), inner, step);
  }
  e->appendChild(blank(doc, u"\n" + indent));
}

// `to` takes the form of `from`, which it equals (normal): prefix, attributes with their order,
// and every node between its elements. Elements of `keep` are left as they are inside.
void copyForm(DOMElement *to, const DOMElement *from, const std::vector<const DOMNode *> *keep) {
  if (!XMLString::equals(to->getPrefix(), from->getPrefix()))
    to->setPrefix(from->getPrefix());
  const DOMNamedNodeMap *source = from->getAttributes();
  for (XMLSize_t i = 0; i < source->getLength(); ++i) {
    const DOMNode *a = source->item(i);
    to->setAttributeNS(a->getNamespaceURI(), a->getNodeName(), a->getNodeValue());
  }
  DOMNamedNodeMap *own = to->getAttributes();
  for (XMLSize_t i = own->getLength(); i-- > 0;) {
    const DOMNode *a = own->item(i);
    if (!source->getNamedItem(a->getNodeName()))
      to->removeAttributeNode(static_cast<DOMAttr *>(own->item(i)));
  }
  if (const XMLCh *order = recordedTag(from))
    setRecordedTag(to, order);
  const std::vector<DOMElement *> elements = elementChildren(to);
  while (DOMNode *c = to->getFirstChild())
    to->removeChild(c);
  std::size_t next = 0;
  for (const DOMNode *c = from->getFirstChild(); c; c = c->getNextSibling()) {
    if (c->getNodeType() != DOMNode::ELEMENT_NODE) {
      to->appendChild(c->cloneNode(true));
      continue;
    }
    DOMElement *e = elements[next++];
    to->appendChild(e);
    if (!keep || std::find(keep->begin(), keep->end(), e) == keep->end())
      copyForm(e, static_cast<const DOMElement *>(c), nullptr);
  }
}

// The comments of `from` after the element before `o` (or the start) and before `o` (or the end).
std::vector<const DOMNode *> commentsBefore(const DOMElement *from, const DOMNode *o, const DOMNode *skip) {
  std::vector<const DOMNode *> found;
  for (const DOMNode *c = o ? o->getPreviousSibling() : from->getLastChild();
       c && c->getNodeType() != DOMNode::ELEMENT_NODE; c = c->getPreviousSibling())
    if (c->getNodeType() == DOMNode::COMMENT_NODE && c != skip)
      found.insert(found.begin(), c);
  return found;
}

bool commentBefore(const DOMNode *n) {
  for (const DOMNode *c = n ? n->getPreviousSibling() : nullptr; c && c->getNodeType() != DOMNode::ELEMENT_NODE;
       c = c->getPreviousSibling())
    if (c->getNodeType() == DOMNode::COMMENT_NODE)
      return true;
  return false;
}

// `to`, rewritten, takes the form `from` (the same element before) had. `scope` holds the
// declarations at their parent. At the top (`keep` given) the first comment is the dialog's
// own: one the dialog dropped stays dropped.
void keepForm(DOMElement *to, const DOMElement *from, const Scope &scope, const std::vector<const DOMNode *> *keep) {
  if (normal(to, scope) == normal(from, scope)) {
    copyForm(to, from, keep);
    return;
  }
  if (!XMLString::equals(to->getPrefix(), from->getPrefix()) && from->getPrefix() &&
      XMLString::equals(to->getNamespaceURI(), from->getNamespaceURI()))
    to->setPrefix(from->getPrefix());
  if (const XMLCh *order = recordedTag(from); order && !recordedTag(to))
    setRecordedTag(to, order);
  if (holdsText(to) || holdsText(from))
    return;  // mixed content: its blanks may mean something

  Scope inner = scope;
  inner.declare(to);
  DOMDocument *doc = to->getOwnerDocument();
  const DOMNode *modelled = nullptr;
  if (keep)
    for (const DOMNode *c = from->getFirstChild(); c && !modelled; c = c->getNextSibling())
      if (c->getNodeType() == DOMNode::COMMENT_NODE)
        modelled = c;

  // Elements of the same name in the same order are the same element.
  const std::vector<DOMElement *> now = elementChildren(to), was = elementChildren(from);
  std::vector<const DOMElement *> match(now.size(), nullptr);
  for (std::size_t i = 0, j = 0; i < now.size(); ++i)
    for (std::size_t k = j; k < was.size(); ++k)
      if (sameName(now[i], was[k])) {
        match[i] = was[k];
        j = k + 1;
        break;
      }

  // One line or one child a line, as it was (content that was empty: as the element's own
  // line shows); a new element below the indentation of its neighbours.
  Text own, step, childIndent;
  indentsOf(to, own, step);
  Text ignored;
  bool lines = was.empty() && lineIndent(to, ignored);
  for (const DOMNode *c = from->getFirstChild(); c; c = c->getNextSibling())
    if (isBlank(c) && str(c->getNodeValue()).find(u'\n') != Text::npos) {
      lines = true;
      if (childIndent.empty() && c->getNextSibling())
        lineIndent(c->getNextSibling(), childIndent);
    }
  if (childIndent.empty())
    childIndent = own + step;
  else if (childIndent.size() > own.size() && childIndent.compare(0, own.size(), own) == 0)
    step = childIndent.substr(own.size());

  std::vector<DOMNode *> blanks;
  for (DOMNode *c = to->getFirstChild(); c; c = c->getNextSibling())
    if (isBlank(c))
      blanks.push_back(c);
  for (DOMNode *b : blanks)
    to->removeChild(b);

  // The blank text that stood before `o` in `from`, or a new line for a new node.
  const auto placeBefore = [&](DOMNode *n, const DOMNode *o) {
    if (o && o->getPreviousSibling() && isBlank(o->getPreviousSibling()))
      to->insertBefore(o->getPreviousSibling()->cloneNode(true), n);
    else if (!o && lines)
      to->insertBefore(blank(doc, u"\n" + childIndent), n);
  };
  // A comment that was there before stands where it stood: before the element it preceded
  // (the dialog writes the element's comment first), or first where it was first.
  std::vector<std::pair<DOMNode *, const DOMNode *>> comments;
  for (DOMNode *c = to->getFirstChild(); c; c = c->getNextSibling())
    if (c->getNodeType() == DOMNode::COMMENT_NODE)
      for (const DOMNode *o = from->getFirstChild(); o; o = o->getNextSibling())
        if (o->getNodeType() == DOMNode::COMMENT_NODE && XMLString::equals(o->getNodeValue(), c->getNodeValue()) &&
            std::none_of(comments.begin(), comments.end(), [o](const auto &p) { return p.second == o; })) {
          comments.emplace_back(c, o);
          break;
        }
  for (const auto &[c, o] : comments) {
    const DOMNode *previous = o->getPreviousSibling();
    while (previous && previous->getNodeType() != DOMNode::ELEMENT_NODE)
      previous = previous->getPreviousSibling();
    if (!previous)
      continue;  // it opened the element's content: it still does
    const DOMNode *next = o->getNextSibling();
    while (next && next->getNodeType() != DOMNode::ELEMENT_NODE)
      next = next->getNextSibling();
    const auto at = std::find(match.begin(), match.end(), next);
    if (!next)
      to->appendChild(to->removeChild(c));
    else if (at != match.end() && now[at - match.begin()] != c->getNextSibling())
      to->insertBefore(to->removeChild(c), now[at - match.begin()]);
  }

  std::vector<DOMNode *> items;
  for (DOMNode *c = to->getFirstChild(); c; c = c->getNextSibling())
    items.push_back(c);
  std::vector<const DOMNode *> usedComments;
  for (DOMNode *c : items) {
    const DOMNode *origin = nullptr;
    if (c->getNodeType() == DOMNode::ELEMENT_NODE) {
      const auto i = std::find(now.begin(), now.end(), c) - now.begin();
      origin = match[i];
      if (origin && !commentBefore(c))
        for (const DOMNode *comment : commentsBefore(from, origin, modelled))
          placeBefore(to->insertBefore(comment->cloneNode(true), c), comment);
      placeBefore(c, origin);
      if (!origin) {
        if (lines)
          indentNew(static_cast<DOMElement *>(c), childIndent, step);
      } else if (!keep || std::find(keep->begin(), keep->end(), c) == keep->end())
        keepForm(static_cast<DOMElement *>(c), match[i], inner, nullptr);
      continue;
    }
    if (c->getNodeType() == DOMNode::COMMENT_NODE) {
      for (const DOMNode *o = from->getFirstChild(); o && !origin; o = o->getNextSibling())
        if (o->getNodeType() == DOMNode::COMMENT_NODE && XMLString::equals(o->getNodeValue(), c->getNodeValue()) &&
            std::find(usedComments.begin(), usedComments.end(), o) == usedComments.end())
          origin = o;
      if (origin)
        usedComments.push_back(origin);
    }
    placeBefore(c, origin);
  }
  // Comments after the last element, when that one is still there and the rewrite has none.
  if (!was.empty() && std::find(match.begin(), match.end(), was.back()) != match.end() &&
      !(to->getLastChild() && to->getLastChild()->getNodeType() == DOMNode::COMMENT_NODE))
    for (const DOMNode *comment : commentsBefore(from, nullptr, modelled))
      placeBefore(to->appendChild(comment->cloneNode(true)), comment);
  if (!to->getFirstChild())
    return;
  const DOMNode *last = from->getLastChild();
  if (last && isBlank(last) && last->getPreviousSibling())
    to->appendChild(last->cloneNode(true));
  else if (was.empty() && lines)
    to->appendChild(blank(doc, u"\n" + own));
}

}

void recordStartTag(DOMElement *e, const std::vector<AttributeSpelling> &attributes, const std::u16string &end) {
  // The usual form (single blanks, double quotes, the escapes of this writer, the DOM's order)
  // needs no record.
  const DOMNamedNodeMap *map = e->getAttributes();
  bool usual = end.empty() && attributes.size() == map->getLength();
  for (std::size_t i = 0; usual && i < attributes.size(); ++i)
    usual = attributes[i].space == u" " && attributes[i].name == map->item(i)->getNodeName() &&
            attributes[i].raw == spelled(attributes[i].name, attributes[i].value.c_str());
  if (usual)
    return;
  Text record = end;
  for (const AttributeSpelling &a : attributes)
    for (const Text *field : {&a.space, &a.name, &a.value, &a.raw})
      record += fieldEnd + *field;
  setRecordedTag(e, record.c_str());
}

void copyStartTags(const DOMNode *from, DOMNode *to) {
  // Both walked in document order, without recursion (models nest deeply).
  const DOMNode *const start = from;
  while (from && to) {
    if (from->getNodeType() == DOMNode::ELEMENT_NODE && to->getNodeType() == DOMNode::ELEMENT_NODE)
      if (const XMLCh *order = recordedTag(static_cast<const DOMElement *>(from)))
        setRecordedTag(static_cast<DOMElement *>(to), order);
    if (from->getFirstChild() && to->getFirstChild()) {
      from = from->getFirstChild();
      to = to->getFirstChild();
      continue;
    }
    while (from != start && to && !from->getNextSibling()) {
      from = from->getParentNode();
      to = to->getParentNode();
    }
    if (from == start || !to)
      return;
    from = from->getNextSibling();
    to = to->getNextSibling();
  }
}

std::string documentText(const DOMDocument *doc) {
  Writer w{Scope()};
  w.node(doc);
  return utf8(w.out);
}

void placeOnItsLine(DOMNode *node) {
  DOMNode *parent = node ? node->getParentNode() : nullptr;
  if (!parent || parent->getNodeType() != DOMNode::ELEMENT_NODE)
    return;
  DOMDocument *doc = node->getOwnerDocument();
  bool lines = false, others = false;
  Text childIndent;
  for (DOMNode *c = parent->getFirstChild(); c; c = c->getNextSibling()) {
    if (c == node)
      continue;
    others = true;
    if (isBlank(c) && str(c->getNodeValue()).find(u'\n') != Text::npos) {
      lines = true;
      if (childIndent.empty() && c->getNextSibling() && c->getNextSibling() != node && !isBlank(c->getNextSibling()))
        lineIndent(c->getNextSibling(), childIndent);
    }
  }
  Text own, step, ignored;
  indentsOf(parent, own, step);
  if (!others)
    lines = lineIndent(parent, ignored) != nullptr;
  if (!lines)
    return;
  if (childIndent.empty())
    childIndent = own + step;
  DOMNode *before = node->getPreviousSibling();
  if (before && isBlank(before)) {
    // That blank led to what now follows the node: it goes after it.
    parent->insertBefore(before->cloneNode(true), node->getNextSibling());
    before->setNodeValue((u"\n" + childIndent).c_str());
    return;
  }
  parent->insertBefore(blank(doc, u"\n" + childIndent), node);
  DOMNode *after = node->getNextSibling();
  if (!after)
    parent->appendChild(blank(doc, u"\n" + own));
  else if (!isBlank(after))
    parent->insertBefore(blank(doc, u"\n" + childIndent), after);
}

void layOutNew(DOMNode *node) {
  placeOnItsLine(node);
  if (!node || node->getNodeType() != DOMNode::ELEMENT_NODE)
    return;
  auto *e = static_cast<DOMElement *>(node);
  Text own, step;
  if (!lineIndent(e, own))
    return;  // among siblings on one line: its content stays on it too
  for (const DOMNode *c = e->getFirstChild(); c; c = c->getNextSibling())
    if (isBlank(c) && str(c->getNodeValue()).find(u'\n') != Text::npos)
      return;  // laid out already (a pasted copy)
  indentsOf(e, own, step);
  indentNew(e, own, step);
}

void layOutNewDocument(DOMDocument *doc) {
  if (DOMElement *root = doc ? doc->getDocumentElement() : nullptr)
    indentNew(root, Text(), u"  ");
}

namespace {

// Every line break in the blank text below `e` followed by `from` gets `to` instead (the
// lines of the content moved in or out by a step); iterative.
void reindentBelow(DOMElement *e, const Text &from, const Text &to) {
  DOMNode *n = e->getFirstChild();
  while (n) {
    if (isBlank(n)) {
      Text t = str(n->getNodeValue()), out;
      for (std::size_t i = 0; i < t.size(); ++i) {
        out += t[i];
        if (t[i] == u'\n' && t.compare(i + 1, from.size(), from) == 0) {
          out += to;
          i += from.size();
        }
      }
      n->setNodeValue(out.c_str());
    }
    if (n->getFirstChild()) {
      n = n->getFirstChild();
      continue;
    }
    while (n != e && !n->getNextSibling())
      n = n->getParentNode();
    if (n == e)
      return;
    n = n->getNextSibling();
  }
}

// The indentation of the wrapper's line ("" for the document's element); false when it
// shares its line with others.
bool wrapperIndent(const DOMElement *wrapper, Text &own) {
  const DOMNode *parent = wrapper->getParentNode();
  own.clear();
  return (parent && parent->getNodeType() == DOMNode::DOCUMENT_NODE) || lineIndent(wrapper, own);
}

// The step of indentation below `e`: of its first child on a line of its own.
bool stepBelow(const DOMElement *e, const Text &own, Text &step) {
  for (const DOMNode *c = e->getFirstChild(); c; c = c->getNextSibling())
    if (isBlank(c) && c->getNextSibling()) {
      const Text t = str(c->getNodeValue());
      const auto nl = t.rfind(u'\n');
      if (nl != Text::npos && t.size() - nl - 1 > own.size() && t.compare(nl + 1, own.size(), own) == 0) {
        step = t.substr(nl + 1 + own.size());
        return true;
      }
    }
  return false;
}

}

void layOutWrapper(DOMElement *wrapper) {
  DOMElement *inner = wrapper ? wrapper->getFirstElementChild() : nullptr;
  Text own, step;
  if (!inner || !wrapperIndent(wrapper, own))
    return;
  // The step the file uses below the element, else two blanks.
  if (!stepBelow(inner, own, step))
    step = u"  ";
  DOMDocument *doc = wrapper->getOwnerDocument();
  reindentBelow(inner, own, own + step);
  wrapper->insertBefore(blank(doc, u"\n" + own + step), inner);
  wrapper->appendChild(blank(doc, u"\n" + own));
}

void layOutUnwrapped(DOMElement *wrapper, DOMElement *inner) {
  Text own, step;
  if (!wrapper || !inner || !wrapperIndent(wrapper, own) || !stepBelow(wrapper, own, step))
    return;
  reindentBelow(inner, own + step, own);
}

FormKeeper::FormKeeper(DOMElement *e) : element(e), before(static_cast<DOMElement *>(e->cloneNode(true))) {
  copyStartTags(e, before);
  for (const DOMNode *c = e->getFirstChild(); c; c = c->getNextSibling())
    originals.push_back(c);
}

FormKeeper::~FormKeeper() { before->release(); }

void FormKeeper::apply() {
  const DOMNode *parent = element->getParentNode();
  keepForm(element, before, parent ? Scope::at(parent) : Scope(), &originals);
}

void FormKeeper::apply(DOMElement *now) {
  if (now == element) {
    apply();
    return;
  }
  const DOMNode *parent = now->getParentNode();
  keepForm(now, before, parent ? Scope::at(parent) : Scope(), nullptr);
}

}
