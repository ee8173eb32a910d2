#ifndef XMLHELPER_DOM_PARSER_CALLBACKS_H
#define XMLHELPER_DOM_PARSER_CALLBACKS_H

// Private to the library (not installed): the Xerces-C callbacks that a DOMParser
// installs on its Xerces-C parser, each pointing back to its DOMParser.

#include <xercesc/dom/DOMLSParserFilter.hpp>
#include <xercesc/framework/psvi/PSVIHandler.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <string>
#include <unordered_map>
#include "xmlhelper/dom.h"
#include "xmlhelper/parse_errors.h"

namespace XERCES_CPP_NAMESPACE {
class AbstractDOMParser;
class DOMTypeInfo;
}

namespace Plexary {

//! Records the line number of every element while it is parsed, and stops the parse at the
//! first element nested deeper than maxElementDepth: Xerces-C's time per element grows with
//! the depth, so a refusal after the parse would cost time quadratic in the depth.
class LocationInfoFilter : public xercesc::DOMLSParserFilter {
  public:
    explicit LocationInfoFilter(DOMParser *parser_) : parser(parser_) {}
    ~LocationInfoFilter() override;
    FilterAction acceptNode(xercesc::DOMNode *n) override;
    FilterAction startElement(xercesc::DOMElement *e) override;
    xercesc::DOMNodeFilter::ShowType getWhatToShow() const override;
    //! Before each parse.
    void reset() { depth = 0, tooDeepLine = -1, open = nullptr, places.reset({}), text.clear(); }
    //! Whether the lines come from Xerces-C's offsets in the file's bytes, given before each
    //! parse of a file by countLinesIn (where the scanner's place cannot be read; see
    //! xerces_internals.h), set where the parser is made.
    bool linesFromOffsets = false;
    void countLinesIn(std::string bytes);
    //! The element whose content is being read (started, not yet ended), or null: after a
    //! stopped parse, the one whose end tag the parser had reached.
    xercesc::DOMElement *openElement() const { return open; }
    //! Whether the last parse was stopped for its depth, and the line of the element.
    bool tooDeep() const { return tooDeepLine >= 0; }
    int tooDeepAt() const { return tooDeepLine; }

  private:
    // The line of the scanner, 0 where it is not known.
    int currentLine();
    DOMParser *parser;
    xercesc::AbstractDOMParser *builder = nullptr; // the parser's DOM builder, found at first use
    std::string text; // the bytes of the file parsed, with linesFromOffsets
    TextPlaces places;
    int depth = 0;
    int tooDeepLine = -1;
    xercesc::DOMElement *open = nullptr;
};

//! Records the schema types met while validating into the parser's type map and gives
//! the elements and attributes being parsed their type. The DOM's own schema information
//! is off: it makes a type record per node and puts every attribute's and element's
//! normalised value into the document's string pool, whose fixed number of buckets makes
//! reading quadratic in the number of distinct values (names of a long list). Here all
//! nodes of one type share one record.
class TypeDerivativeHandler : public xercesc::PSVIHandler, virtual public talvix::Atom {
  public:
    explicit TypeDerivativeHandler(DOMParser *parser_) : parser(parser_) {}
    ~TypeDerivativeHandler() override;
    void handleElementPSVI(const XMLCh *const localName, const XMLCh *const uri,
                           xercesc::PSVIElement *elementInfo) override;
    void handleAttributesPSVI(const XMLCh *const localName, const XMLCh *const uri,
                              xercesc::PSVIAttributeList *psviAttributes) override;
    //! Forgets the definitions seen (they go with the grammars).
    void clear() { infoOf.clear(); }
    //! Whether it gives the nodes their types (else Xerces-C's own records do; see
    //! xerces_internals.h), set where the parser is made.
    bool givesTypes = true;

  private:
    // The shared type record of a definition (null where it gives none), recorded in the type
    // map at its first use.
    const xercesc::DOMTypeInfo *typeInfo(xercesc::XSTypeDefinition *type);
    // The element whose start or end the scanner reports.
    xercesc::DOMElement *currentElement();
    DOMParser *parser;
    std::unordered_map<const xercesc::XSTypeDefinition *, const xercesc::DOMTypeInfo *> infoOf;
};

//! Resolves schema imports: the XInclude and the library's own namespace to the schemas of
//! the schema directory (setSchemaDirectory), all others through the parser's XML catalog. Nothing else is resolved. While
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
