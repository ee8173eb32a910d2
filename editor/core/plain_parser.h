#ifndef JORVAKGUI_CORE_PLAIN_PARSER_H
#define JORVAKGUI_CORE_PLAIN_PARSER_H

// The editor's XML parser: a synchronous, non-validating Xerces-C DOM parser with namespaces.
// It keeps the documents it parses (released with it or by releaseDocument). A document with
// any error (a truncated file among them) or with elements nested deeper than maxDepth is
// refused: no half document is ever handed on. As every parser of the suite it refuses a
// document type declaration (no entity is expanded, no file it names is opened), and the
// depth is checked while parsing, so that a refusal costs no more than the input read. The document URI is the file's absolute path
// as given (no URL decoding: '#', '?' and '%' stay part of the name), read back with
// Plexary::getDocumentFilename.

#include "editor/core/export.h"
#include <memory>
#include <xercesc/util/XercesDefs.hpp>
#include <string>

namespace XERCES_CPP_NAMESPACE {
class DOMDocument;
class DOMElement;
class DOMLSParser;
}

namespace JorvakGUI {

class JORVAKGUI_EXPORT PlainParser {
  public:
    //! Elements nested deeper than this are refused.
    static constexpr int maxDepth = 1000;

    PlainParser();
    ~PlainParser();
    PlainParser(const PlainParser &) = delete;
    PlainParser &operator=(const PlainParser &) = delete;

    //! Parses the file at `path` (a local path, UTF-8; a regular file). Returns the document,
    //! owned by the parser, or null; lastError() then says why ("line L, column C: ..." of
    //! the first error, e.g. "The elements are nested deeper than 1000 levels.", or the
    //! refusal of a document type declaration). Nothing outside the file is read.
    xercesc::DOMDocument *parseFile(const std::string &path);
    //! Parses a document held in memory; its URI is `path`.
    xercesc::DOMDocument *parseString(const std::string &text, const std::string &path);
    //! Releases a document this parser returned (nothing for others); whether it did.
    bool releaseDocument(xercesc::DOMDocument *doc);
    const std::string &lastError() const { return error; }

    //! Gives each element of `copy`, a deep copy of `original` (an element of a document this
    //! parser read, or a clone of one), the line of its original as location data of the
    //! suite's parser (Plexary_LineNr), so that errors in the copy name the line in the file.
    //! O(n), iterative.
    static void copyLineNumbers(const xercesc::DOMElement *original, xercesc::DOMElement *copy);
    //! The line of an element of a document this parser read (or of a clone of one) in its
    //! file; 0 for an element made since.
    static int lineOf(const xercesc::DOMElement *element);
    //! Gives each element of `copy`, an imported copy of `original` (the root of a text the
    //! user typed, which this parser read), the line of its original inside that text and
    //! marks it as typed (typedLine); clones keep both.
    static void keepTypedLines(const xercesc::DOMElement *original, xercesc::DOMElement *copy);
    //! The line inside the typed text of an element keepTypedLines marked (or of a clone of
    //! one); 0 for every other element.
    static int typedLine(const xercesc::DOMElement *element);
    //! The depth of the deepest element (the root is at depth 1); iterative.
    static int elementDepth(const xercesc::DOMDocument *doc);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::string error;
};

}

#endif
