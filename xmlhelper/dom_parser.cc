#include "xmlhelper/dom.h"
#include "xmlhelper/content_model_refusal.h"
#include "xmlhelper/dom_parser_callbacks.h"
#include "xmlhelper/xerces_internals.h"
#include "xmlhelper/grammar_cache.h"
#include "xmlhelper/element_walk.h"
#include "xmlhelper/location_record.h"
#include "xmlhelper/xpath_position.h"
#include "xmlhelper/parse_errors.h"
#include "xmlhelper/whole_file.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <boost/algorithm/string/trim.hpp>
#include <boost/filesystem/operations.hpp>
#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSParser.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMTypeInfo.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/framework/XMLGrammarPool.hpp>
#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/framework/psvi/PSVIAttribute.hpp>
#include <xercesc/framework/psvi/PSVIAttributeList.hpp>
#include <xercesc/framework/psvi/PSVIElement.hpp>
#include <xercesc/framework/psvi/XSComplexTypeDefinition.hpp>
#include <xercesc/framework/psvi/XSTypeDefinition.hpp>
#include <xercesc/parsers/AbstractDOMParser.hpp>
#include <xercesc/parsers/DOMLSParserImpl.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/validators/common/Grammar.hpp>
#include "xmlhelper/this_line_location.h"
#include "xmlhelper/xml_file_lock.h"

using namespace xercesc;
namespace bfs = boost::filesystem;

namespace Plexary {

extern ThisLineLocation domLoc;

namespace {

// Limits entity expansion of every parser (documents with a DOCTYPE are refused anyway).
SecurityManager &securityManager() {
  static SecurityManager sm;
  return sm;
}

// The directory of the installed schemas: share/plexary/schema below the installation
// prefix, the directory two levels above this library's file. Found at its first use only:
// where a caller names its own directory first, this library's file may be gone already.
const bfs::path &installedSchemaDir() {
  static const bfs::path dir =
      bfs::canonical(bfs::absolute(domLoc())).parent_path().parent_path() / "share" / "plexary" / "schema";
  return dir;
}

// Per thread: model instances built side by side in other threads name their own.
bfs::path &schemaDirGiven() {
  thread_local bfs::path dir;
  return dir;
}

const bfs::path &schemaDir() {
  const bfs::path &given = schemaDirGiven();
  return given.empty() ? installedSchemaDir() : given;
}

// Directory name of a namespace: every ':', '/' and '.' replaced by '_'.
std::string namespaceDirName(std::string ns) {
  std::replace_if(ns.begin(), ns.end(), [](char c) { return c == ':' || c == '/' || c == '.'; }, '_');
  return ns;
}

bfs::path canonicalOrAbsolute(const bfs::path &p) {
  boost::system::error_code ec;
  bfs::path c = bfs::weakly_canonical(bfs::absolute(p), ec);
  return ec ? bfs::absolute(p) : c;
}

// Deletes the location records below and of `n` (iteratively: a stopped parse may be deep).
void dropLocationRecords(DOMNode *n) {
  // Records remembered for their elements' addresses are stale.
  Detail::embedCountsChanged();
  for (DOMNode *c = n; c;) {
    if (Detail::LocationRecord *r = Detail::locationOf(c)) {
      c->setUserData(embedDataKey, nullptr, nullptr);
      delete r;
    }
    if (DOMNode *first = c->getFirstChild()) {
      c = first;
      continue;
    }
    while (c && c != n && !c->getNextSibling())
      c = c->getParentNode();
    c = c && c != n ? c->getNextSibling() : nullptr;
  }
}

std::shared_ptr<DOMDocument> holdDocument(DOMDocument *doc) {
  return std::shared_ptr<DOMDocument>(doc, [](DOMDocument *d) { Detail::releaseDocument(d, &userDataHandler); });
}

void attachUserData(DOMDocument *doc, const std::shared_ptr<DOMParser> &parser) {
  auto parserRef = std::make_unique<std::shared_ptr<DOMParser>>(parser);
  doc->setUserData(domParserKey, parserRef.get(), &userDataHandler);
  parserRef.release();
  Detail::locationFor(doc);
}

// Runs a Xerces-C call and turns the exceptions of Xerces-C itself into standard errors. Memory
// run out stays std::bad_alloc: the program says it in its one form, with what it was doing.
template<class F> auto xercesCall(const std::string &what, F f) -> decltype(f()) {
  try {
    return f();
  } catch (const XMLException &ex) {
    throw std::runtime_error(what + ": " + (X() % ex.getMessage()));
  } catch (const DOMException &ex) {
    throw std::runtime_error(what + ": " + (X() % ex.getMessage()));
  } catch (const OutOfMemoryException &) {
    throw std::bad_alloc();
  }
}

const std::string tooDeepMessage = "The elements are nested deeper than " + std::to_string(maxElementDepth) + " levels.";

// A character XML 1.0 cannot hold (a control character other than tab, line feed and carriage
// return, an unpaired surrogate, U+FFFE, U+FFFF) in the UTF-16 text s: its code, or -1.
long unwritableCharacter(const XMLCh *s) {
  for (; s && *s; ++s) {
    const XMLCh c = *s;
    if (c >= 0xD800 && c <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
      ++s;
      continue;
    }
    if ((c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF)
      return c;
  }
  return -1;
}

// Why a serialiser refused n: the first node whose text holds a character XML 1.0 cannot hold,
// named by its element's path and line; empty when there is none (then the cause is another).
std::string unwritableContent(DOMNode *n) {
  DOMElement *root = n->getNodeType() == DOMNode::DOCUMENT_NODE ? static_cast<DOMDocument *>(n)->getDocumentElement()
                     : n->getNodeType() == DOMNode::ELEMENT_NODE ? static_cast<DOMElement *>(n)
                                                                 : nullptr;
  std::string found;
  auto character = [](long c) {
    char code[24];
    std::snprintf(code, sizeof code, "U+%04lX", static_cast<unsigned long>(c));
    return std::string(code);
  };
  auto place = [](DOMElement *e) {
    const int line = wrapElement(e)->getLineNumber();
    return "the element " + Detail::getRootXPathExpression(e) + (line > 0 ? " (line " + std::to_string(line) + ")" : "");
  };
  if (root)
    Detail::forEachElement(root, [&](DOMElement *e, int) {
      DOMNamedNodeMap *attributes = e->getAttributes();
      for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i)
        if (long c = unwritableCharacter(attributes->item(i)->getNodeValue()); c >= 0) {
          found = "the attribute '" + (X() % attributes->item(i)->getNodeName()) + "' of " + place(e) + " holds " +
                  character(c) + ", a character XML cannot hold";
          return false;
        }
      for (DOMNode *c = e->getFirstChild(); c; c = c->getNextSibling())
        if (c->getNodeType() != DOMNode::ELEMENT_NODE)
          if (long code = unwritableCharacter(c->getNodeValue()); code >= 0) {
            found = "the text of " + place(e) + " holds " + character(code) + ", a character XML cannot hold";
            return false;
          }
      return true;
    });
  return found;
}

// The message of a failed serialisation: what failed and, where it can be found, why.
std::string serializationFailure(const std::string &what, DOMNode *n) {
  const std::string why = unwritableContent(n);
  return what + (why.empty() ? "." : ": " + why + ".");
}

std::shared_ptr<DOMLSSerializer> serializeHelper() {
  DOMImplementation *impl = DOMImplementationRegistry::getDOMImplementation(X() % "");
  std::shared_ptr<DOMLSSerializer> ser(impl->createLSSerializer(), [](DOMLSSerializer *s) { s->release(); });
  ser->getDomConfig()->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
  ser->getDomConfig()->setParameter(XMLUni::fgDOMWRTXercesPrettyPrint, false);
  return ser;
}

// The parser of the document of a node, or null for documents no DOMParser made.
std::shared_ptr<DOMParser> parserOfNode(const DOMNode *n) {
  const DOMDocument *doc = n->getNodeType() == DOMNode::DOCUMENT_NODE ? static_cast<const DOMDocument *>(n)
                                                                       : n->getOwnerDocument();
  auto *parser = static_cast<std::shared_ptr<DOMParser> *>(doc->getUserData(domParserKey));
  return parser ? *parser : nullptr;
}

// Keeps a file on the stack of files whose XIncludes are being processed.
class XIncludeScope {
  public:
    XIncludeScope(std::vector<bfs::path> &stack_, const bfs::path &file) : stack(stack_) { stack.push_back(file); }
    ~XIncludeScope() { stack.pop_back(); }

  private:
    std::vector<bfs::path> &stack;
};

// Only href (and the default parse="xml") is understood on an include element.
void checkIncludeElement(const DOMElement *e) {
  X x;
  const DOMNamedNodeMap *attrs = e->getAttributes();
  for (XMLSize_t i = 0; i < attrs->getLength(); ++i) {
    auto *a = static_cast<const DOMAttr *>(attrs->item(i));
    const std::string ns = x % a->getNamespaceURI();
    const std::string local = x % a->getLocalName();
    if (ns == xmlnsURI || (ns.empty() && local == "href") || (ns.empty() && local == "parse" && (x % a->getValue()) == "xml"))
      continue;
    throw DOMEvalException("Unsupported attribute '" + (x % a->getName()) + "=\"" + (x % a->getValue()) +
                               "\"' of an XInclude element: only 'href' is supported.",
                           a);
  }
  for (const DOMNode *c = e->getFirstChild(); c; c = c->getNextSibling()) {
    if (c->getNodeType() == DOMNode::ELEMENT_NODE)
      throw DOMEvalException("Unsupported child element {" + (x % c->getNamespaceURI()) + "}" +
                                 (x % c->getLocalName()) + " of an XInclude element: an include has no content.",
                             c);
    if ((c->getNodeType() == DOMNode::TEXT_NODE || c->getNodeType() == DOMNode::CDATA_SECTION_NODE) &&
        !boost::algorithm::trim_copy(x % c->getNodeValue()).empty())
      throw DOMEvalException("Unsupported text content of an XInclude element: an include has no content.", e);
  }
  if (wrapElement(e)->getAttribute("href").empty())
    throw DOMEvalException("XInclude element without href attribute: only includes of other files are supported.",
                           e);
}

// Location data read from processing instructions must be usable: the integer entries
// have to hold integers, or every later error at the element would fail to format. Only the
// elements that took instructions are looked at (in document order): the parser gives the
// others their line as a number, and a record keeps an integer entry as its number, so only
// the texts it kept are to be looked at.
void checkIntegerEmbedData(const std::vector<DOMElement *> &tookInstructions, const DOMDocument *doc) {
  for (const DOMElement *e : tookInstructions) {
    const Detail::LocationRecord *record = Detail::locationOf(e);
    const char *key = nullptr;
    std::string value;
    if (record && record->nonIntegerNumber(key, value)) {
      const FQN tag = wrapElement(e)->getTagName();
      throw DOMEvalException("The location data " + std::string(key) + " of element {" + tag.first + "}" +
                                 tag.second + " is not an integer: '" + value + "'.",
                             doc);
    }
  }
}

// Refuses elements nested deeper than maxElementDepth, located at the first one too deep.
void checkNestingDepth(DOMElement *root) {
  Detail::forEachElement(root, [](DOMElement *e, int depth) {
    if (depth > maxElementDepth)
      throw DOMEvalException(tooDeepMessage, e);
    return true;
  });
}

// Xerces-C checks an element's content at its end tag and names the child that does not fit
// ("element 'x' is not allowed for content model ..."): the line of the first child of that
// name of the element whose end was reached, or 0.
int lineOfRefusedChild(const std::string &message, const DOMElement *open) {
  static const std::string start = "element '", rest = "' is not allowed for content model";
  if (!open || message.compare(0, start.size(), start) != 0)
    return 0;
  const size_t end = message.find('\'', start.size());
  if (end == std::string::npos || message.compare(end, rest.size(), rest) != 0)
    return 0;
  const std::string name = message.substr(start.size(), end - start.size());
  X x;
  for (const DOMElement *c = open->getFirstElementChild(); c; c = c->getNextElementSibling())
    if (x % c->getNodeName() == name || (c->getLocalName() && x % c->getLocalName() == name))
      return wrapElement(c)->getLineNumber();
  return 0;
}

// The file an xs:include or xs:redefine names: its schemaLocation relative to the including
// schema, as Xerces-C reads it. A location with another scheme than file:// is kept as it is
// (no local file: a grammar cache refuses it).
bfs::path includedSchemaFile(const XMLResourceIdentifier *r) {
  X x;
  auto local = [](std::string s) { return s.rfind("file://", 0) == 0 ? s.substr(7) : s; };
  const bfs::path location(local(x % r->getSystemId()));
  if (location.is_absolute() || location.string().find("://") != std::string::npos)
    return location.lexically_normal();
  return (bfs::path(local(x % r->getBaseURI())).parent_path() / location).lexically_normal();
}

}

// ---------------------------------------------------------------------------------
// Line numbers.

LocationInfoFilter::~LocationInfoFilter() = default;

// Called at the end of each element (only elements are shown).
DOMLSParserFilter::FilterAction LocationInfoFilter::acceptNode(DOMNode *n) {
  --depth;
  DOMNode *parent = n->getParentNode();
  open = parent && parent->getNodeType() == DOMNode::ELEMENT_NODE ? static_cast<DOMElement *>(parent) : nullptr;
  return FILTER_ACCEPT;
}

DOMLSParserFilter::FilterAction LocationInfoFilter::startElement(DOMElement *e) {
  const int line = currentLine();
  if (++depth > maxElementDepth) {
    tooDeepLine = line;
    return FILTER_INTERRUPT;
  }
  open = e;
  // A serialisation's lines are no file's: its elements get the lines of their instructions.
  if (!Detail::parsingSerialisation && line > 0)
    Detail::setLocationNumber(e, Detail::LocationField::lineNr, line);
  return FILTER_ACCEPT;
}

void LocationInfoFilter::countLinesIn(std::string bytes) {
  text = std::move(bytes);
  places.reset(text);
}

int LocationInfoFilter::currentLine() {
  if (!builder)
    builder = dynamic_cast<AbstractDOMParser *>(parser->parser.get());
  if (const Locator *at = builder ? Detail::scannerLocator(builder) : nullptr)
    return static_cast<int>(at->getLineNumber());
  // Without the scanner's place: the line of the offset Xerces-C gives, in the file's bytes.
  auto *ls = dynamic_cast<DOMLSParserImpl *>(builder);
  return places.empty() || !ls ? 0 : places.at(ls->getSrcOffset()).line;
}

DOMNodeFilter::ShowType LocationInfoFilter::getWhatToShow() const { return DOMNodeFilter::SHOW_ELEMENT; }

// ---------------------------------------------------------------------------------
// Schema types.

TypeDerivativeHandler::~TypeDerivativeHandler() = default;

const DOMTypeInfo *TypeDerivativeHandler::typeInfo(XSTypeDefinition *type) {
  auto it = infoOf.find(type);
  if (it != infoOf.end())
    return it->second;
  X x;
  parser->typeMap[FQN(x % type->getNamespace(), x % type->getName())] = type;
  const DOMTypeInfo *info = givesTypes ? Detail::sharedTypeInfo(type->getNamespace(), type->getName()) : nullptr;
  infoOf.emplace(type, info);
  return info;
}

// While the scanner reports the types of an element's attributes (after its start) and of the
// element itself (at its end, also for an empty one), that element is the one the location
// filter has open: the filter hears of each element's start and end from the DOM builder.
DOMElement *TypeDerivativeHandler::currentElement() { return parser->callbacks->locationFilter.openElement(); }

void TypeDerivativeHandler::handleElementPSVI(const XMLCh *const localName, const XMLCh *const uri,
                                              PSVIElement *elementInfo) {
  XSTypeDefinition *type = elementInfo->getTypeDefinition();
  if (!type)
    return;
  const DOMTypeInfo *info = typeInfo(type);
  DOMElement *e = currentElement();
  if (info && e && XMLString::equals(e->getLocalName(), localName) && XMLString::equals(e->getNamespaceURI(), uri))
    Detail::setSchemaType(e, info);
}

void TypeDerivativeHandler::handleAttributesPSVI(const XMLCh *const localName, const XMLCh *const uri,
                                                 PSVIAttributeList *psviAttributes) {
  DOMElement *e = currentElement();
  if (e && !(XMLString::equals(e->getLocalName(), localName) && XMLString::equals(e->getNamespaceURI(), uri)))
    e = nullptr;
  for (XMLSize_t i = 0; i < psviAttributes->getLength(); ++i) {
    PSVIAttribute *attr = psviAttributes->getAttributePSVIAtIndex(i);
    XSTypeDefinition *type = attr ? attr->getTypeDefinition() : nullptr;
    if (!type)
      continue;
    const XMLCh *ns = psviAttributes->getAttributeNamespaceAtIndex(i);
    const XMLCh *name = psviAttributes->getAttributeNameAtIndex(i);
    if ((!ns || !*ns) && XMLString::equals(name, u"xmlns"))
      continue;
    const DOMTypeInfo *info = typeInfo(type);
    if (DOMAttr *a = info && e ? e->getAttributeNodeNS(ns && *ns ? ns : nullptr, name) : nullptr)
      Detail::setSchemaType(a, info);
  }
}

bool isDerivedFrom(const DOMNode *node, const FQN &baseTypeName) {
  std::shared_ptr<DOMParser> parser = wrapDocument(node->getOwnerDocument())->getParser();
  const DOMTypeInfo *typeInfo = node->getNodeType() == DOMNode::ELEMENT_NODE
                                    ? static_cast<const DOMElement *>(node)->getSchemaTypeInfo()
                                    : static_cast<const DOMAttr *>(node)->getSchemaTypeInfo();
  X x;
  const FQN type(typeInfo ? x % typeInfo->getTypeNamespace() : "", typeInfo ? x % typeInfo->getTypeName() : "");
  auto it = parser->getTypeMap().find(type);
  if (it == parser->getTypeMap().end())
    throw std::runtime_error("Internal error: Type {" + type.first + "}" + type.second + " not found.");
  return it->second->derivedFrom(x % baseTypeName.first, x % baseTypeName.second);
}

// ---------------------------------------------------------------------------------
// Schema imports.

bfs::path setSchemaDirectory(const bfs::path &dir) {
  bfs::path before = dir.empty() ? bfs::path() : bfs::absolute(dir);
  schemaDirGiven().swap(before);
  return before;
}

EntityResolver::~EntityResolver() = default;

InputSource *EntityResolver::resolveEntity(XMLResourceIdentifier *resourceIdentifier) {
  const auto type = resourceIdentifier->getResourceIdentifierType();
  if (recording && (type == XMLResourceIdentifier::SchemaInclude || type == XMLResourceIdentifier::SchemaRedefine))
    parser->schemaFiles.push_back(includedSchemaFile(resourceIdentifier));
  if (type != XMLResourceIdentifier::SchemaImport)
    return nullptr;
  const std::string ns = X() % resourceIdentifier->getNameSpace();
  bfs::path file;
  if (ns == xincludeURI)
    file = schemaDir() / "http___www_w3_org" / "XInclude.xsd";
  else if (ns == plexaryURI)
    file = schemaDir() / namespaceDirName(plexaryURI) / "plexary.xsd";
  else {
    auto it = parser->registeredGrammar.find(ns);
    if (it == parser->registeredGrammar.end())
      return nullptr;
    file = it->second;
  }
  if (recording)
    parser->schemaFiles.push_back(file);
  return new LocalFileInputSource(X() % file.string());
}

// ---------------------------------------------------------------------------------
// Parser.

std::shared_ptr<DOMParser> DOMParser::create(const Catalog &xmlCatalog) {
  return std::make_shared<DOMParser>(xmlCatalog, bfs::path());
}

std::shared_ptr<DOMParser> DOMParser::create(const Catalog &xmlCatalog, const bfs::path &grammarCache,
                                             bool schemaTypes) {
  return std::make_shared<DOMParser>(xmlCatalog, grammarCache, schemaTypes);
}

DOMParser::DOMParser(const Catalog &xmlCatalog) : DOMParser(xmlCatalog, bfs::path()) {}

DOMParser::DOMParser(const Catalog &xmlCatalog, const bfs::path &grammarCache, bool schemaTypes)
    : callbacks(std::make_unique<Callbacks>(this)) {
  X x;
  const bfs::path *catalogFile = std::get_if<bfs::path>(&xmlCatalog);
  DOMElement *const *catalogElement = std::get_if<DOMElement *>(&xmlCatalog);
  const bool validating = !((catalogFile && catalogFile->empty()) || (catalogElement && !*catalogElement));

  // The catalog comes first: it decides whether the grammar pool the Xerces-C parser is
  // made with comes from the cache.
  std::unique_ptr<XMLGrammarPool> pool;
  if (validating) {
    if (catalogFile) {
      std::shared_ptr<DOMDocument> catalogDoc = DOMParser::create()->parse(*catalogFile, nullptr, true);
      readCatalog(catalogDoc->getDocumentElement(), bfs::absolute(*catalogFile).parent_path(), true);
    } else
      readCatalog(*catalogElement, bfs::path(), false);
    pool = GrammarCache::read(grammarCache, registeredGrammar);
    fromGrammarCache = pool != nullptr;
    if (!pool)
      pool = std::make_unique<XMLGrammarPoolImpl>(XMLPlatformUtils::fgMemoryManager);
  }

  domImpl = DOMImplementationRegistry::getDOMImplementation(x % "");
  std::unique_ptr<DOMLSParser, void (*)(DOMLSParser *)> lsParser(
      domImpl->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, XMLUni::fgDOMXMLSchemaType,
                              XMLPlatformUtils::fgMemoryManager, pool.get()),
      [](DOMLSParser *p) { p->release(); });
  // The pool goes after the parser that uses it.
  grammarPool = pool.release();
  parser.reset(lsParser.release(), [p = grammarPool](DOMLSParser *l) {
    l->release();
    delete p;
  });
  auto *abstractParser = dynamic_cast<AbstractDOMParser *>(parser.get());
  if (!abstractParser)
    throw std::runtime_error("Internal error: Parser is not of type AbstractDOMParser.");
  parser->setFilter(&callbacks->locationFilter);
  abstractParser->setDisableDefaultEntityResolution(true);
  DOMConfiguration *config = parser->getDomConfig();
  config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler *>(&errorHandler));
  config->setParameter(XMLUni::fgXercesUserAdoptsDOMDocument, true);
  config->setParameter(XMLUni::fgXercesDoXInclude, false);
  // Model files need no DTD: refuse a DOCTYPE (no entity expansion at all), never load an
  // external DTD and limit entity expansion in any case. Nothing is fetched from the
  // network: default entity resolution is off and the resolver only names local files.
  config->setParameter(XMLUni::fgDOMDisallowDoctype, true);
  config->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
  config->setParameter(XMLUni::fgXercesSecurityManager, &securityManager());
  if (!validating)
    return;

  // The schema-only scanner; for grammars read from a cache the general one: Xerces-C 3.2's
  // schema-only scanner gives the schema types of a read pool no model (and fails on them).
  config->setParameter(XMLUni::fgXercesScannerName, fromGrammarCache ? XMLUni::fgIGXMLScanner : XMLUni::fgSGXMLScanner);
  config->setParameter(XMLUni::fgDOMValidate, true);
  config->setParameter(XMLUni::fgXercesSchema, true);
  config->setParameter(XMLUni::fgXercesUseCachedGrammarInParse, true);
  config->setParameter(XMLUni::fgXercesCacheGrammarFromParse, true);
  // Schema types are given by the PSVI handler (see TypeDerivativeHandler), or where it cannot
  // give them, by Xerces-C's own records.
  callbacks->typeDerHandler.givesTypes = Detail::usesXercesInternals();
  callbacks->locationFilter.linesFromOffsets = !callbacks->typeDerHandler.givesTypes;
  if (callbacks->locationFilter.linesFromOffsets)
    abstractParser->setCalculateSrcOfs(true);
  config->setParameter(XMLUni::fgXercesDOMHasPSVIInfo, schemaTypes && !callbacks->typeDerHandler.givesTypes);
  config->setParameter(XMLUni::fgXercesEntityResolver, static_cast<XMLEntityResolver *>(&callbacks->entityResolver));
  if (schemaTypes)
    abstractParser->setPSVIHandler(&callbacks->typeDerHandler);
  if (fromGrammarCache)
    return;

  callbacks->entityResolver.recording = true;
  for (auto &[ns, file] : registeredGrammar) {
    errorHandler.resetError();
    schemaFiles.push_back(file);
    Wrapper4InputSource input(new LocalFileInputSource(x % file.string()));
    xercesCall("Loading the schema " + file.string() + " failed",
               [&] { return parser->loadGrammar(&input, Grammar::SchemaGrammarType, true); });
    if (errorHandler.hasError()) {
      DOMEvalException ex(errorHandler.getError());
      // Errors without a place of their own (e.g. an import that cannot be read) name the
      // catalog schema that was being loaded.
      if (ex.getLocationStack().empty())
        ex.getLocationStack().emplace_back(file, 0, 0, "");
      throw ex;
    }
  }
  callbacks->entityResolver.recording = false;
}

DOMParser::~DOMParser() = default;

void DOMParser::readCatalog(const DOMElement *root, const bfs::path &catalogDir, bool fromFile) {
  static const NamespaceURI XML(xmlURI);
  auto r = wrapElement(root);
  if (r->getTagName() != XMLCATALOG % "catalog")
    throw std::runtime_error("The root element of a XML catalog must be {" + XMLCATALOG.getNamespaceURI() +
                             "}catalog.");
  if (r->hasAttribute(XML % "base"))
    throw std::runtime_error("This parser does not supports xml:base attributes in XML catalogs.");
  for (const DOMElement *c = root->getFirstElementChild(); c; c = c->getNextElementSibling()) {
    auto ce = wrapElement(c);
    if (ce->getTagName() != XMLCATALOG % "uri")
      throw std::runtime_error("This parser only supports <uri> elements in XML catalogs.");
    if (ce->hasAttribute(XML % "base"))
      throw std::runtime_error("This parser does not supports xml:base attributes in XML catalogs.");
    const std::string uri = ce->getAttribute("uri");
    bfs::path file(uri);
    if (!file.has_root_directory()) {
      if (!fromFile)
        throw std::runtime_error(
            "Relative path in XML catalogs are only supported when reading the catalog from file (" + uri + ").");
      file = bfs::absolute(file, catalogDir);
    }
    registeredGrammar.emplace(ce->getAttribute("name"), file);
  }
}

std::shared_ptr<DOMDocument> DOMParser::parse(const bfs::path &inputSource, std::vector<bfs::path> *dependencies,
                                              bool doXInclude) {
  boost::system::error_code ec;
  if (!bfs::exists(inputSource, ec) || ec)
    throw std::runtime_error("XML document " + inputSource.string() + " not found");
  if (!bfs::is_regular_file(inputSource, ec))
    throw std::runtime_error("XML document " + inputSource.string() + " is not a regular file");
  std::shared_ptr<DOMParser> self = shared_from_this();

  std::shared_ptr<DOMDocument> doc;
  XMLFileLock::whileReading(inputSource, [&] {
    errorHandler.resetError();
    doc.reset();
    callbacks->locationFilter.reset();
    if (callbacks->locationFilter.linesFromOffsets)
      callbacks->locationFilter.countLinesIn(readDocumentBytes(inputSource.string()));
    // Always read as a local file: the name is never taken for a URL.
    Wrapper4InputSource input(new LocalFileInputSource(X() % inputSource.string()));
    try {
      doc = holdDocument(xercesCall("Parsing " + inputSource.string() + " failed", [&] { return parser->parse(&input); }));
    } catch (const std::runtime_error &) {
      if (!callbacks->locationFilter.tooDeep())
        throw;
      // The document of the stopped parse stays with the Xerces-C parser, which deletes it
      // later without telling the nodes' user data: their location records go now.
      if (auto *built = dynamic_cast<AbstractDOMParser *>(parser.get()))
        if (DOMDocument *partial = built->getDocument())
          dropLocationRecords(partial);
    }
  });
  if (callbacks->locationFilter.tooDeep()) {
    DOMEvalException ex(tooDeepMessage);
    ex.getLocationStack().emplace_back(inputSource, callbacks->locationFilter.tooDeepAt(), 0, "");
    throw ex;
  }
  if (doc)
    doc->setDocumentURI(X() % ("plexaryfile://" + inputSource.string()));
  if (errorHandler.hasError()) {
    DOMEvalException ex(errorHandler.getError());
    // Xerces-C's message without the severity the error handler put before it.
    std::string message = ex.getMessage();
    for (const char *severity : {"Fatal error: ", "Error: ", "Warning: "})
      if (message.rfind(severity, 0) == 0) {
        message.erase(0, std::strlen(severity));
        break;
      }
    const int errorLine = ex.getLocationStack().empty() ? 0 : static_cast<int>(ex.getLocationStack()[0].getLineNumber());
    const ParseErrorPlace raw{message, errorLine, 0};
    const ParseErrorPlace place = explainParseError(raw, [&] { return readDocumentBytes(inputSource.string()); });
    const bool explained = place.message != raw.message;
    if (explained)
      ex.setMessage("Fatal error: " + place.message);
    const DOMElement *open = callbacks->locationFilter.openElement();
    const int childLine = explained ? 0 : lineOfRefusedChild(message, open);
    if (!explained) {
      const std::string plain = explainContentModelRefusal(message, open);
      if (!plain.empty())
        ex.setMessage(ex.getMessage().substr(0, ex.getMessage().size() - message.size()) + plain);
    }
    if (!ex.getLocationStack().empty()) {
      const EmbedDOMLocator &first = ex.getLocationStack()[0];
      const int line = explained ? place.line : childLine > 0 ? childLine : static_cast<int>(first.getLineNumber());
      ex.getLocationStack()[0] =
          EmbedDOMLocator(inputSource, line, first.getEmbedCount(), first.getRootXPathExpression());
    } else
      // An error of the whole document (its root, its DOCTYPE): it still names the file.
      ex.getLocationStack().emplace_back(inputSource, explained ? place.line : 0, 0, "");
    throw ex;
  }
  if (!doc || !doc->getDocumentElement())
    throw std::runtime_error("Internal error: parsing " + inputSource.string() + " gave no document.");

  DOMElement *root = doc->getDocumentElement();
  attachUserData(doc.get(), self);
  // The location filter refused any element nested too deep while parsing.
  std::vector<DOMElement *> tookInstructions;
  convertEmbedPIToEmbedData(root, &tookInstructions);
  checkIntegerEmbedData(tookInstructions, doc.get());
  if (wrapElement(root)->getEmbedData("Plexary_OriginalFilename").empty())
    wrapElement(root)->addEmbedData("Plexary_OriginalFilename", inputSource.string());
  if (doXInclude) {
    XIncludeScope scope(xincludeStack, canonicalOrAbsolute(inputSource));
    if (handleXInclude(root, dependencies))
      checkNestingDepth(doc->getDocumentElement()); // included documents add their depth
  }
  return doc;
}

bool DOMParser::handleXInclude(DOMElement *&e, std::vector<bfs::path> *dependencies) {
  auto ew = wrapElement(e);
  if (ew->getTagName() != XINCLUDE % "include") {
    bool included = false;
    for (DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
      included |= handleXInclude(c, dependencies);
    return included;
  }

  checkIncludeElement(e);
  const bfs::path file = ew->convertPath(ew->getAttribute("href"));
  if (dependencies)
    dependencies->push_back(file);
  std::shared_ptr<DOMParser> parser = wrapDocument(e->getOwnerDocument())->getParser();

  const bfs::path key = canonicalOrAbsolute(file);
  if (std::find(parser->xincludeStack.begin(), parser->xincludeStack.end(), key) != parser->xincludeStack.end() ||
      key == canonicalOrAbsolute(ew->sourceOfElement()))
    throw DOMEvalException("XInclude loop: the file " + file.string() +
                               " includes itself (directly or through other files).",
                           e);

  std::shared_ptr<DOMDocument> included;
  try {
    included = parser->parse(file, dependencies, true);
  } catch (DOMEvalException &ex) {
    ex.appendContext(e);
    throw;
  } catch (const std::exception &ex) {
    throw DOMEvalException(ex.what(), e);
  }

  DOMNode *parent = e->getParentNode();
  if (!parent)
    throw DOMEvalException("An XInclude element must have a parent.", e);
  const int includeLine = ew->getLineNumber();
  DOMNode *imported = Detail::importNode(e->getOwnerDocument(), included->getDocumentElement(), true);
  parent->replaceChild(imported, e);
  e->release();
  e = static_cast<DOMElement *>(imported);
  // Errors in the included part name the line of the include element as the place it
  // was included from.
  if (wrapElement(e)->getEmbedData("Plexary_OriginalElementLineNr").empty() && includeLine > 0)
    wrapElement(e)->setOriginalElementLineNumber(includeLine);
  return true;
}

void DOMParser::removeBlankTextOfElementOnlyContent(DOMElement *e) const {
  if (typeMap.empty())
    return;
  X x;
  const DOMTypeInfo *typeInfo = e->getSchemaTypeInfo();
  if (!typeInfo)
    return;
  const std::string typeNS = x % typeInfo->getTypeNamespace();
  const std::string typeName = x % typeInfo->getTypeName();
  if (typeNS.empty() || typeName.empty())
    return;
  auto it = typeMap.find(FQN(typeNS, typeName));
  if (it == typeMap.end())
    throw std::runtime_error("Internal error: Type {" + typeNS + "}" + typeName + " not found on element {" +
                             (x % e->getNamespaceURI()) + "}" + (x % e->getLocalName()) + ".");
  if (it->second->getTypeCategory() != XSTypeDefinition::COMPLEX_TYPE)
    return;
  auto contentType = static_cast<XSComplexTypeDefinition *>(it->second)->getContentType();
  if (contentType != XSComplexTypeDefinition::CONTENTTYPE_EMPTY &&
      contentType != XSComplexTypeDefinition::CONTENTTYPE_ELEMENT)
    return;
  for (DOMNode *c = e->getFirstChild(); c;) {
    DOMNode *next = c->getNextSibling();
    if (c->getNodeType() == DOMNode::TEXT_NODE && boost::algorithm::trim_copy(x % c->getNodeValue()).empty()) {
      e->removeChild(c);
      c->release();
    }
    c = next;
  }
}

namespace {
std::function<void(DOMElement *)> blankTextRemover(const std::shared_ptr<DOMParser> &parser) {
  if (!parser)
    return {};
  return [parser](DOMElement *e) { parser->removeBlankTextOfElementOnlyContent(e); };
}
}

void DOMParser::serialize(DOMNode *n, const bfs::path &outputSource) {
  XMLFileLock lock(outputSource, true);
  const std::string bytes = Detail::serializedFileBytes(n, outputSource);
  Detail::writeWholeFile(outputSource, bytes.data(), bytes.size());
}

std::string Detail::serializedFileBytes(DOMNode *n, const bfs::path &outputSource) {
  std::shared_ptr<DOMLSSerializer> ser = serializeHelper();
  std::shared_ptr<DOMParser> parser = parserOfNode(n);
  TemporarilyConvertEmbedDataToEmbedPI addPIs(n, blankTextRemover(parser));
  // Serialised into memory and written as a whole: Xerces-C's file target ignores a failed
  // last write (a full disk), and a file cut short must not replace the one before.
  MemBufFormatTarget bytes;
  bool ok;
  try {
    std::unique_ptr<DOMLSOutput, void (*)(DOMLSOutput *)> output(
      DOMImplementationRegistry::getDOMImplementation(X() % "")->createLSOutput(),
      [](DOMLSOutput *o) { o->release(); });
    output->setByteStream(&bytes);
    ok = xercesCall("", [&] { return ser->write(n, output.get()); });
  } catch (const std::runtime_error &) {
    ok = false;
  }
  if (!ok)
    throw std::runtime_error(serializationFailure("Serializing the document for " + outputSource.string() + " failed", n));
  return std::string(reinterpret_cast<const char *>(bytes.getRawBuffer()), bytes.getLen());
}

void DOMParser::serializeToString(DOMNode *n, std::string &outputData) {
  std::shared_ptr<DOMLSSerializer> ser = serializeHelper();
  ser->getDomConfig()->setParameter(XMLUni::fgDOMXMLDeclaration, false);
  std::shared_ptr<DOMParser> parser = parserOfNode(n);
  std::unique_ptr<XMLCh, void (*)(XMLCh *)> data(nullptr, &X::releaseXMLCh);
  {
    TemporarilyConvertEmbedDataToEmbedPI addPIs(n, blankTextRemover(parser));
    data.reset(xercesCall("Serializing the document to memory failed", [&] { return ser->writeToString(n); }));
  }
  if (!data)
    throw std::runtime_error(serializationFailure("Serializing the document to memory failed", n));
  outputData = X() % data.get();
}

void DOMParser::resetCachedGrammarPool() {
  parser->resetCachedGrammarPool();
  typeMap.clear();
  callbacks->typeDerHandler.clear();
}

std::shared_ptr<DOMDocument> DOMParser::createDocument() {
  std::shared_ptr<DOMParser> self = shared_from_this();
  std::shared_ptr<DOMDocument> doc = holdDocument(domImpl->createDocument());
  attachUserData(doc.get(), self);
  return doc;
}

namespace Detail {

namespace {

// The element at `position` (see serialisationRefusedElement) of a document; null when there
// is none.
DOMElement *elementAt(DOMDocument *doc, const std::vector<int> &position) {
  DOMElement *e = position.empty() || position[0] != 0 ? nullptr : doc->getDocumentElement();
  for (size_t i = 1; e && i < position.size(); ++i) {
    e = e->getFirstElementChild();
    for (int n = 0; e && n < position[i]; ++n)
      e = e->getNextElementSibling();
  }
  return e;
}

}

std::unique_ptr<DOMElement, DOMNodeReleaser> validate(DOMDocument *doc) {
  std::shared_ptr<DOMParser> parser = wrapDocument(doc)->getParser();
  std::shared_ptr<DOMLSSerializer> ser = serializeHelper();
  std::unique_ptr<XMLCh, void (*)(XMLCh *)> data(nullptr, &X::releaseXMLCh);
  // The instructions stay until the new elements are imported: Xerces-C keeps the text
  // buffers of released nodes for reuse and searches all of them for each new text node,
  // so that releasing one instruction per element first would make the import quadratic.
  TemporarilyConvertEmbedDataToEmbedPI addPIs(doc, blankTextRemover(parser));
  data.reset(xercesCall("Serializing the document to memory failed", [&] { return ser->writeToString(doc); }));
  if (!data)
    throw std::runtime_error(serializationFailure("Serializing the document to memory failed", doc));

  const bfs::path file = wrapDocument(doc)->getDocumentFilename();
  X x;
  MemBufInputSource source(reinterpret_cast<const XMLByte *>(data.get()), XMLString::stringLen(data.get()) * sizeof(XMLCh),
                           x % file.string(), false);
  source.setEncoding(XMLUni::fgUTF16EncodingString);
  Wrapper4InputSource input(&source, false);
  parser->errorHandler.resetError();
  parser->callbacks->locationFilter.reset();
  std::shared_ptr<DOMDocument> newDoc;
  struct Serialisation {
      Serialisation() { parsingSerialisation = true, serialisationRefusedElement.clear(); }
      ~Serialisation() { parsingSerialisation = false; }
  };
  // The blanks of element-only content in the text are the serialiser's indentation, not the
  // document's: they are left out (every serialisation would remove them again), which
  // spares a text node per element in the copy, its import and its removal.
  struct ElementContentBlanksLeftOut {
    explicit ElementContentBlanksLeftOut(DOMConfiguration *config_) : config(config_) {
      config->setParameter(XMLUni::fgDOMElementContentWhitespace, false);
    }
    ~ElementContentBlanksLeftOut() { config->setParameter(XMLUni::fgDOMElementContentWhitespace, true); }
    DOMConfiguration *config;
  } blanksLeftOut(parser->parser->getDomConfig());
  try {
    Serialisation lines;
    newDoc = holdDocument(xercesCall("Validating " + file.string() + " failed", [&] { return parser->parser->parse(&input); }));
  } catch (const std::runtime_error &) {
    if (!parser->callbacks->locationFilter.tooDeep())
      throw;
    throw DOMEvalException(tooDeepMessage, doc);
  }
  if (parser->errorHandler.hasError()) {
    // An element the schema refuses is reported at its start tag, before it is built: it is
    // named as the element of the document at its place, with its file, line and the Embeds
    // it came from.
    if (DOMElement *refused = elementAt(doc, serialisationRefusedElement))
      throw DOMEvalException(parser->errorHandler.getError().getMessage(), refused);
    throw DOMEvalException(parser->errorHandler.getError());
  }
  if (!newDoc || !newDoc->getDocumentElement())
    throw std::runtime_error("Internal error: validating " + file.string() + " gave no document.");
  // The validated copy carries its location data as instructions: they are read in `doc`,
  // after the import, so that the copy's elements never get location data of their own to
  // be copied and deleted with it.
  DOMNode *newRoot = importWithEmbedPIs(doc, newDoc->getDocumentElement());
  // Nothing in the copy holds user data: its tree goes with the copy's memory, without the
  // walk by which a released document tells each of its nodes.
  newDoc->removeChild(newDoc->getDocumentElement());
  DOMElement *oldRoot = doc->getDocumentElement();
  doc->replaceChild(newRoot, oldRoot);
  return std::unique_ptr<DOMElement, DOMNodeReleaser>(oldRoot);
}

}

} // namespace Plexary
