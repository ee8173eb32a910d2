#include "editor/core/plain_parser.h"
#include "xmlhelper/dom.h"
#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <vector>
#include <sys/stat.h>
#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMError.hpp>
#include <xercesc/dom/DOMErrorHandler.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSParser.hpp>
#include <xercesc/dom/DOMLocator.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {

// Records the first error; every error stops the parse.
class FirstError : public DOMErrorHandler {
  public:
    bool handleError(const DOMError &e) override {
      if (message.empty()) {
        Plexary::X x;
        const DOMLocator *loc = e.getLocation();
        message = "line " + std::to_string(loc ? loc->getLineNumber() : 0) + ", column " +
                  std::to_string(loc ? loc->getColumnNumber() : 0) + ": " + (x % e.getMessage());
      }
      return false;
    }
    std::string message;
};

}

struct PlainParser::Impl {
    DOMLSParser *parser = nullptr;
    FirstError errors;
    std::vector<DOMDocument *> documents;
};

PlainParser::PlainParser() : impl(std::make_unique<Impl>()) {
  Plexary::X x;
  DOMImplementation *domImpl = DOMImplementationRegistry::getDOMImplementation(x % "");
  impl->parser = domImpl->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr);
  DOMConfiguration *config = impl->parser->getDomConfig();
  config->setParameter(XMLUni::fgDOMNamespaces, true);
  config->setParameter(XMLUni::fgDOMValidate, false);
  config->setParameter(XMLUni::fgDOMElementContentWhitespace, true);
  config->setParameter(XMLUni::fgDOMComments, true);
  config->setParameter(XMLUni::fgDOMCDATASections, true);
  config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler *>(&impl->errors));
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

DOMDocument *parseInput(DOMLSParser *parser, FirstError &errors, InputSource *source, std::string &error) {
  errors.message.clear();
  Wrapper4InputSource input(source);
  DOMDocument *doc = nullptr;
  try {
    doc = parser->parse(&input);
  } catch (const XMLException &ex) {
    Plexary::X x;
    errors.message = x % ex.getMessage();
  } catch (const DOMException &ex) {
    Plexary::X x;
    errors.message = x % ex.getMessage();
  }
  if (!errors.message.empty() || !doc || !doc->getDocumentElement()) {
    if (doc)
      doc->release();
    error = errors.message.empty() ? "no document element" : errors.message;
    return nullptr;
  }
  if (PlainParser::elementDepth(doc) > PlainParser::maxDepth) {
    doc->release();
    error = "The elements are nested deeper than 1000 levels.";
    return nullptr;
  }
  return doc;
}

}

DOMDocument *PlainParser::parseFile(const std::string &file, bool refuseDoctype) {
  const std::string path = boost::filesystem::absolute(file).string();
  // A FIFO or a device would block the read for ever or never end: only files are read.
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return nullptr;
  }
  Plexary::X x;
  InputSource *source = nullptr;
  try {
    source = new LocalFileInputSource(x % path);
  } catch (const XMLException &ex) {
    error = x % ex.getMessage();
    return nullptr;
  }
  // Files from elsewhere (the flexible body tool's settings): no DTD, no external entities.
  DOMConfiguration *config = impl->parser->getDomConfig();
  config->setParameter(XMLUni::fgDOMDisallowDoctype, refuseDoctype);
  config->setParameter(XMLUni::fgXercesLoadExternalDTD, !refuseDoctype);
  DOMDocument *doc = parseInput(impl->parser, impl->errors, source, error);
  config->setParameter(XMLUni::fgDOMDisallowDoctype, false);
  config->setParameter(XMLUni::fgXercesLoadExternalDTD, true);
  if (doc) {
    doc->setDocumentURI(x % path);
    impl->documents.push_back(doc);
  }
  return doc;
}

DOMDocument *PlainParser::parseString(const std::string &text, const std::string &path) {
  Plexary::X x;
  auto *source = new MemBufInputSource(reinterpret_cast<const XMLByte *>(text.data()), text.size(), x % path);
  DOMDocument *doc = parseInput(impl->parser, impl->errors, source, error);
  if (doc) {
    doc->setDocumentURI(x % path);
    impl->documents.push_back(doc);
  }
  return doc;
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
