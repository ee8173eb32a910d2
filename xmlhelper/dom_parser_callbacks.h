#ifndef XMLHELPER_DOM_PARSER_CALLBACKS_H
#define XMLHELPER_DOM_PARSER_CALLBACKS_H

// Private to the library (not installed): the Xerces-C callbacks that a DOMParser
// installs on its Xerces-C parser, each pointing back to its DOMParser.

#include <xercesc/dom/DOMLSParserFilter.hpp>
#include <xercesc/framework/psvi/PSVIHandler.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include "xmlhelper/dom.h"

namespace Plexary {

//! Records the line number of every element while it is parsed.
class LocationInfoFilter : public xercesc::DOMLSParserFilter {
  public:
    explicit LocationInfoFilter(DOMParser *parser_) : parser(parser_) {}
    ~LocationInfoFilter() override;
    FilterAction acceptNode(xercesc::DOMNode *n) override;
    FilterAction startElement(xercesc::DOMElement *e) override;
    xercesc::DOMNodeFilter::ShowType getWhatToShow() const override;

  private:
    DOMParser *parser;
};

//! Records the schema types met while validating into the parser's type map.
class TypeDerivativeHandler : public xercesc::PSVIHandler, virtual public talvix::Atom {
  public:
    explicit TypeDerivativeHandler(DOMParser *parser_) : parser(parser_) {}
    ~TypeDerivativeHandler() override;
    void handleElementPSVI(const XMLCh *const localName, const XMLCh *const uri,
                           xercesc::PSVIElement *elementInfo) override;
    void handleAttributesPSVI(const XMLCh *const localName, const XMLCh *const uri,
                              xercesc::PSVIAttributeList *psviAttributes) override;

  private:
    DOMParser *parser;
};

//! Resolves schema imports: the XInclude and the library's own namespace to the installed
//! schemas, all others through the parser's XML catalog. Nothing else is resolved. While
//! `recording` holds, the file of every schema import and include is appended to the
//! parser's schemaFiles (the files a grammar cache depends on).
class EntityResolver : public xercesc::XMLEntityResolver {
  public:
    explicit EntityResolver(DOMParser *parser_) : parser(parser_) {}
    ~EntityResolver() override;
    xercesc::InputSource *resolveEntity(xercesc::XMLResourceIdentifier *resourceIdentifier) override;
    bool recording = false;

  private:
    DOMParser *parser;
};

struct DOMParser::Callbacks {
    explicit Callbacks(DOMParser *parser) : locationFilter(parser), typeDerHandler(parser), entityResolver(parser) {}
    LocationInfoFilter locationFilter;
    TypeDerivativeHandler typeDerHandler;
    EntityResolver entityResolver;
};

} // namespace Plexary

#endif
