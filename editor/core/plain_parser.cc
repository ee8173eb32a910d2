#include "editor/core/plain_parser.h"
#include "editor/core/document_form.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/out_of_memory.h"
#include "xmlhelper/parse_errors.h"
#include "xmlhelper/xerces_internals.h"
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <sstream>
#include <boost/filesystem/operations.hpp>
#include <vector>
#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMError.hpp>
#include <xercesc/dom/DOMErrorHandler.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSParser.hpp>
#include <xercesc/dom/DOMLSParserFilter.hpp>
#include <xercesc/dom/DOMLocator.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMUserDataHandler.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/parsers/AbstractDOMParser.hpp>
#include <xercesc/parsers/DOMLSParserImpl.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {

// Records the first error; every error stops the parse.
class FirstError : public DOMErrorHandler {
  public:
    bool handleError(const DOMError &e) override {
      if (!set) {
        Plexary::X x;
        const DOMLocator *loc = e.getLocation();
        first = {x % e.getMessage(), loc ? static_cast<int>(loc->getLineNumber()) : 0,
                 loc ? static_cast<int>(loc->getColumnNumber()) : 0};
        set = true;
      }
      return false;
    }
    bool set = false;
    Plexary::ParseErrorPlace first;
};

bool blankChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The value an attribute written as `quoted` (quotes included) has once read: references
// replaced, line ends and tabs as blanks; false for a reference to another entity.
bool readValue(const std::string &quoted, std::string &value) {
  static const std::pair<const char *, const char *> named[] = {
    {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}};
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    const char c = quoted[i];
    if (c == '\r' && quoted[i + 1] == '\n')
      continue;
    if (blankChar(c)) {
      value += ' ';
      continue;
    }
    if (c != '&') {
      value += c;
      continue;
    }
    const std::size_t semicolon = quoted.find(';', i);
    if (semicolon == std::string::npos)
      return false;
    const std::string ref = quoted.substr(i + 1, semicolon - i - 1);
    i = semicolon;
    if (ref.size() > 1 && ref[0] == '#') {
      const bool hex = ref[1] == 'x';
      char *end = nullptr;
      const unsigned long code = std::strtoul(ref.c_str() + (hex ? 2 : 1), &end, hex ? 16 : 10);
      if (*end || code == 0 || code > 0x10FFFF)
        return false;
      // UTF-8 of the code point.
      if (code < 0x80)
        value += static_cast<char>(code);
      else if (code < 0x800) {
        value += static_cast<char>(0xC0 | (code >> 6));
        value += static_cast<char>(0x80 | (code & 0x3F));
      } else if (code < 0x10000) {
        value += static_cast<char>(0xE0 | (code >> 12));
        value += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        value += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        value += static_cast<char>(0xF0 | (code >> 18));
        value += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        value += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        value += static_cast<char>(0x80 | (code & 0x3F));
      }
      continue;
    }
    const auto *known = std::find_if(std::begin(named), std::end(named), [&](const auto &n) { return ref == n.first; });
    if (known == std::end(named))
      return false;
    value += known->second;
  }
  return true;
}

// The start tag that ends just before `end` in `text`, split into its attributes (each as
// written: blank before, name, quoted value) and the blank before its end; false when the text
// there is no start tag.
bool splitStartTag(const std::string &text, std::size_t end, std::vector<std::array<std::string, 3>> &attributes,
                   std::string &tail) {
  if (end == 0 || end > text.size() || text[end - 1] != '>')
    return false;
  const std::size_t open = text.rfind('<', end - 1);
  if (open == std::string::npos)
    return false;
  std::size_t i = open + 1;
  while (i < end && !blankChar(text[i]) && text[i] != '/' && text[i] != '>')
    ++i;
  for (;;) {
    const std::size_t blank = i;
    while (i < end && blankChar(text[i]))
      ++i;
    if (i >= end)
      return false;
    if (text[i] == '/' || text[i] == '>') {
      tail = text.substr(blank, i - blank);
      return true;
    }
    if (blank == i)
      return false;
    const std::size_t name = i;
    while (i < end && !blankChar(text[i]) && text[i] != '=')
      ++i;
    const std::size_t nameEnd = i;
    while (i < end && blankChar(text[i]))
      ++i;
    if (i >= end || text[i] != '=')
      return false;
    ++i;
    while (i < end && blankChar(text[i]))
      ++i;
    if (i >= end || (text[i] != '"' && text[i] != '\''))
      return false;
    const std::size_t close = text.find(text[i], i + 1);
    if (close == std::string::npos || close >= end)
      return false;
    attributes.push_back({text.substr(blank, name - blank), text.substr(name, nameEnd - name),
                          text.substr(name, close + 1 - name)});
    i = close + 1;
  }
}

// Whether the start tag that ends just before `end` has the form the writer gives one itself
// (one blank before each attribute, double quotes, values without references, '>', tabs or
// line ends, the attributes in the DOM's order, nothing before its end): most tags of a file,
// told apart here without making a string.
bool usualStartTag(const std::string &text, std::size_t end, const DOMElement *e) {
  if (end < 2 || end > text.size() || text[end - 1] != '>')
    return false;
  const std::size_t open = text.rfind('<', end - 1);
  if (open == std::string::npos)
    return false;
  const std::size_t stop = text[end - 2] == '/' ? end - 2 : end - 1;
  std::size_t i = open + 1;
  while (i < stop && !blankChar(text[i]))
    ++i;
  const DOMNamedNodeMap *map = e->getAttributes();
  XMLSize_t k = 0;
  while (i < stop) {
    if (text[i] != ' ' || k >= map->getLength())
      return false;
    ++i;
    for (const XMLCh *c = map->item(k++)->getNodeName(); *c; ++c, ++i)
      if (*c > 127 || i >= stop || text[i] != static_cast<char>(*c))
        return false;
    if (i + 1 >= stop || text[i] != '=' || text[i + 1] != '"')
      return false;
    for (i += 2; i < stop && text[i] != '"'; ++i)
      if (text[i] == '&' || text[i] == '<' || text[i] == '>' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')
        return false;
    if (i >= stop)
      return false;
    ++i;
  }
  return k == map->getLength();
}

// The DOM keeps an element's attributes in an order of its own: the start tag as the file
// wrote it is recorded on each element as it is made, so that a save writes it again.
class FormKeepingParser : public DOMLSParserImpl {
  public:
    FormKeepingParser() { setCalculateSrcOfs(true); }
    //! The text being parsed (null: none is recorded).
    const std::string *source = nullptr;

    void startElement(const XMLElementDecl &decl, const unsigned int urlId, const XMLCh *const prefix,
                      const RefVectorOf<XMLAttr> &attributes, const XMLSize_t count, const bool isEmpty,
                      const bool isRoot) override {
      DOMLSParserImpl::startElement(decl, urlId, prefix, attributes, count, isEmpty, isRoot);
      DOMNode *made = getCurrentNode();
      if (!source || !made || made->getNodeType() != DOMNode::ELEMENT_NODE)
        return;
      try {
        record(static_cast<DOMElement *>(made), attributes, count);
      } catch (const XMLException &) {
        // No offset in this input: the element is written in the usual form.
      }
    }

  private:
    void record(DOMElement *e, const RefVectorOf<XMLAttr> &list, XMLSize_t count) {
      const XMLFilePos end = getSrcOffset();
      const std::string &text = *source;
      if (end < 2 || end > text.size() || (count == 0 && !blankChar(text[end - 2]) &&
                                            !(text[end - 2] == '/' && end >= 3 && blankChar(text[end - 3]))))
        return;
      if (usualStartTag(text, end, e))
        return;
      std::vector<std::array<std::string, 3>> written;
      std::string tail;
      if (!splitStartTag(text, end, written, tail) || written.size() != count)
        return;
      Plexary::X x;
      std::vector<AttributeSpelling> spellings;
      for (const auto &[blank, name, raw] : written) {
        const XMLAttr *read = nullptr;
        for (XMLSize_t i = 0; i < count && !read; ++i)
          if (x % list.elementAt(i)->getQName() == name)
            read = list.elementAt(i);
        std::string value;
        if (!read || !readValue(raw.substr(raw.find_first_of("\"'", raw.find('='))), value) ||
            value != x % read->getValue())
          return;
        spellings.push_back({x % blank, x % name, x % value, x % raw});
      }
      recordStartTag(e, spellings, x % tail);
    }
};


// The line of an element in its file, kept as the editor's own user data (a number, no
// allocation): the editor's documents carry no location data of the suite's parser, which
// would go into every file written from them and which may not be renamed. Clones (the undo
// snapshots) keep it; copyLineNumbers hands it to the copies that are evaluated.
const XMLCh *const lineKey = u"jorvakgui-line";

// Set beside the line on an element that Edit XML put in: its line is the one inside the
// text the user typed, not in the file.
const XMLCh *const typedKey = u"jorvakgui-typed";

class LineData : public DOMUserDataHandler {
  public:
    void handle(DOMOperationType operation, const XMLCh *const key, void *data, const DOMNode *, DOMNode *dst) override {
      if (operation == NODE_CLONED && dst && (XMLString::equals(key, lineKey) || XMLString::equals(key, typedKey)))
        dst->setUserData(key, data, this);
    }
};
LineData lineData;

// Records the line of each element and stops the parse at the first element nested deeper
// than the limit: Xerces-C's time per element grows with the depth, a check after the parse
// would take time quadratic in it.
class DepthLimit : public DOMLSParserFilter {
  public:
    // Called at the end of each element (only elements are shown).
    FilterAction acceptNode(DOMNode *) override {
      --depth;
      return FILTER_ACCEPT;
    }
    FilterAction startElement(DOMElement *e) override {
      const Plexary::ParseErrorPlace at = place();
      if (++depth <= PlainParser::maxDepth) {
        if (at.line > 0)
          e->setUserData(lineKey, reinterpret_cast<void *>(static_cast<std::intptr_t>(at.line)), &lineData);
        return FILTER_ACCEPT;
      }
      tooDeep = {"The elements are nested deeper than " + std::to_string(PlainParser::maxDepth) + " levels.", at.line,
                 at.column};
      stopped = true;
      return FILTER_INTERRUPT;
    }
    DOMNodeFilter::ShowType getWhatToShow() const override { return DOMNodeFilter::SHOW_ELEMENT; }
    // The scanner's place, or where it cannot be read (a Xerces-C other than the one built
    // for), the place of the offset the parser gives in the text parsed; else none (0).
    Plexary::ParseErrorPlace place() {
      if (const Locator *loc = builder ? Plexary::Detail::scannerLocator(builder) : nullptr)
        return {"", static_cast<int>(loc->getLineNumber()), static_cast<int>(loc->getColumnNumber())};
      return text.empty() || !builder ? Plexary::ParseErrorPlace{} : text.at(builder->getSrcOffset());
    }
    DOMLSParserImpl *builder = nullptr;
    Plexary::TextPlaces text; // the text being parsed, where it is known
    int depth = 0;
    bool stopped = false;
    Plexary::ParseErrorPlace tooDeep;
};

std::string located(const Plexary::ParseErrorPlace &e) {
  return "line " + std::to_string(e.line) + ", column " + std::to_string(e.column) + ": " + e.message;
}

}

struct PlainParser::Impl {
    FormKeepingParser *parser = nullptr;
    FirstError errors;
    DepthLimit depthLimit;
    SecurityManager securityManager;
    std::vector<DOMDocument *> documents;
};

PlainParser::PlainParser() : impl(std::make_unique<Impl>()) {
  impl->parser = new FormKeepingParser;
  impl->depthLimit.builder = impl->parser;
  impl->parser->setFilter(&impl->depthLimit);
  DOMConfiguration *config = impl->parser->getDomConfig();
  config->setParameter(XMLUni::fgDOMNamespaces, true);
  config->setParameter(XMLUni::fgDOMValidate, false);
  config->setParameter(XMLUni::fgDOMElementContentWhitespace, true);
  config->setParameter(XMLUni::fgDOMComments, true);
  config->setParameter(XMLUni::fgDOMCDATASections, true);
  config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler *>(&impl->errors));
  // As the runners and the viewer: no DOCTYPE (no entity is expanded, no file or FIFO it
  // names is opened), no external DTD, and a limit on entity expansion in any case.
  config->setParameter(XMLUni::fgDOMDisallowDoctype, true);
  config->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
  config->setParameter(XMLUni::fgXercesSecurityManager, &impl->securityManager);
  // Documents stay with this object, not with the Xerces parser (which would free them at its
  // next parse or reset).
  config->setParameter(XMLUni::fgXercesUserAdoptsDOMDocument, true);
}

PlainParser::~PlainParser() {
  for (DOMDocument *doc : impl->documents)
    doc->release();
  impl->parser->release();
}

int PlainParser::elementDepth(const DOMDocument *doc) {
  const DOMElement *e = doc ? doc->getDocumentElement() : nullptr;
  int depth = e ? 1 : 0, deepest = depth;
  while (e) {
    if (const DOMElement *c = e->getFirstElementChild()) {
      e = c;
      deepest = std::max(deepest, ++depth);
      continue;
    }
    while (e && !e->getNextElementSibling()) {
      const DOMNode *p = e->getParentNode();
      e = p && p->getNodeType() == DOMNode::ELEMENT_NODE ? static_cast<const DOMElement *>(p) : nullptr;
      --depth;
    }
    if (e)
      e = e->getNextElementSibling();
  }
  return deepest;
}

namespace {

// `what` names the input in a message without a place (running out of memory);
// `text` gives its bytes for a clearer message of a poorly worded error.
DOMDocument *parseInput(DOMLSParser *parser, FirstError &errors, DepthLimit &depthLimit, InputSource *source,
                        const std::string &what, const std::function<std::string()> &text, std::string &error) {
  errors.set = false;
  depthLimit.depth = 0;
  depthLimit.stopped = false;
  Wrapper4InputSource input(source);
  DOMDocument *doc = nullptr;
  std::string failure;
  // Memory run out while parsing is said in the programs' one form, naming the input.
  const Plexary::OutOfMemoryStage stage("reading " + what);
  try {
    doc = parser->parse(&input);
  } catch (const XMLException &ex) {
    Plexary::X x;
    failure = x % ex.getMessage();
  } catch (const DOMException &ex) {
    Plexary::X x;
    failure = x % ex.getMessage();
  } catch (const OutOfMemoryException &) {
    failure = Plexary::outOfMemoryMessage(std::bad_alloc(), "editor");
  } catch (const std::bad_alloc &e) {
    failure = Plexary::outOfMemoryMessage(e, "editor");
  }
  if (depthLimit.stopped)
    failure = located(depthLimit.tooDeep);
  else if (errors.set)
    failure = located(Plexary::explainParseError(errors.first, text));
  if (!failure.empty() || !doc || !doc->getDocumentElement()) {
    if (doc)
      doc->release();
    error = failure.empty() ? "no document element" : failure;
    return nullptr;
  }
  return doc;
}

}

DOMDocument *PlainParser::parseFile(const std::string &file) {
  const std::string path = boost::filesystem::absolute(file).string();
  boost::system::error_code ec;
  if (boost::filesystem::exists(path, ec) && !boost::filesystem::is_regular_file(path, ec)) {
    // A FIFO or a device would block the window or never end.
    error = path + " is not a regular file.";
    return nullptr;
  }
  // Parsed from the bytes read: the file is read once, and how it wrote each start tag is
  // recorded from the same bytes.
  std::ifstream input(path, std::ios::binary);
  if (input.is_open()) {
    std::ostringstream bytes;
    bytes << input.rdbuf();
    return parseString(bytes.str(), path);
  }
  // Unreadable (missing, not permitted): Xerces-C's own message says why.
  Plexary::X x;
  InputSource *source = nullptr;
  try {
    source = new LocalFileInputSource(x % path);
  } catch (const XMLException &ex) {
    error = x % ex.getMessage();
    return nullptr;
  }
  DOMDocument *doc = parseInput(impl->parser, impl->errors, impl->depthLimit, source, path, [] { return std::string(); }, error);
  if (doc) {
    doc->setDocumentURI(x % path);
    impl->documents.push_back(doc);
  }
  return doc;
}

DOMDocument *PlainParser::parseString(const std::string &text, const std::string &path) {
  Plexary::X x;
  auto *source = new MemBufInputSource(reinterpret_cast<const XMLByte *>(text.data()), text.size(), x % path);
  impl->parser->source = &text;
  impl->depthLimit.text.reset(text);
  DOMDocument *doc = parseInput(impl->parser, impl->errors, impl->depthLimit, source, path, [&] { return text; }, error);
  impl->parser->source = nullptr;
  impl->depthLimit.text.reset({});
  if (doc) {
    doc->setDocumentURI(x % path);
    impl->documents.push_back(doc);
  }
  return doc;
}

int PlainParser::lineOf(const DOMElement *element) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(element->getUserData(lineKey)));
}

namespace {

// Calls f(original, copy) for each element of two trees of the same form, in step, in document
// order, without recursion (1000 levels may come).
template<class F> void inStep(const DOMElement *original, DOMElement *copy, F f) {
  const DOMElement *const top = original;
  while (original && copy) {
    f(original, copy);
    if (original->getFirstElementChild() && copy->getFirstElementChild()) {
      original = original->getFirstElementChild();
      copy = copy->getFirstElementChild();
      continue;
    }
    while (original != top && !(original->getNextElementSibling() && copy->getNextElementSibling())) {
      original = static_cast<const DOMElement *>(original->getParentNode());
      copy = static_cast<DOMElement *>(copy->getParentNode());
    }
    if (original == top)
      return;
    original = original->getNextElementSibling();
    copy = copy->getNextElementSibling();
  }
}

}

void PlainParser::copyLineNumbers(const DOMElement *original, DOMElement *copy) {
  inStep(original, copy, [](const DOMElement *o, DOMElement *c) {
    if (const void *line = o->getUserData(lineKey))
      Plexary::wrapElement(c)->addEmbedData("Plexary_LineNr", std::to_string(reinterpret_cast<std::intptr_t>(line)));
  });
}

void PlainParser::keepTypedLines(const DOMElement *original, DOMElement *copy) {
  inStep(original, copy, [](const DOMElement *o, DOMElement *c) {
    if (void *line = o->getUserData(lineKey)) {
      c->setUserData(lineKey, line, &lineData);
      c->setUserData(typedKey, line, &lineData);
    }
  });
}

int PlainParser::typedLine(const DOMElement *element) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(element->getUserData(typedKey)));
}

bool PlainParser::releaseDocument(DOMDocument *doc) {
  auto it = std::find(impl->documents.begin(), impl->documents.end(), doc);
  if (it == impl->documents.end())
    return false;
  impl->documents.erase(it);
  doc->release();
  return true;
}

}
