#ifndef XMLHELPER_PARSE_ERRORS_H
#define XMLHELPER_PARSE_ERRORS_H

// Two parse errors that Xerces-C words or places poorly, said plainly and at the right
// place. Every parser of the suite refuses a document type declaration (it would expand
// entities and open the files they name), which Xerces-C reports as "invalid document
// structure"; and a byte that is no UTF-8 is reported where the transcoder's block of input
// starts (often line 1), with the raw byte in the message.

#include "xmlhelper/export.h"
#include <functional>
#include <string>
#include <string_view>

namespace Plexary {

//! The message of a refused document type declaration.
PLEXARYHELPER_EXPORT extern const char *const doctypeRefusedMessage;

//! A parse error: Xerces-C's message (without a severity) and its line and column.
struct ParseErrorPlace {
    std::string message;
    int line = 0;
    int column = 0;
};

//! The clearer form of an error, when it is one of the two above; `documentText` gives the
//! document's bytes and is called only then (only the bytes up to the error are needed).
//! Otherwise the error comes back as it is.
PLEXARYHELPER_EXPORT ParseErrorPlace explainParseError(const ParseErrorPlace &error,
                                                       const std::function<std::string()> &documentText);

//! The bytes of a file, for explainParseError; empty when it cannot be read.
PLEXARYHELPER_EXPORT std::string readDocumentBytes(const std::string &file);

//! The places of byte offsets in a text (which the caller keeps), met in growing order as a
//! parser gives them: each counts on from the last. A line ends at LF, CR LF or CR, as an XML
//! parser counts lines.
class PLEXARYHELPER_EXPORT TextPlaces {
  public:
    //! Starts over on `text`; an empty one has no places.
    void reset(std::string_view text_) { text = text_, counted = 0, line = 1, lineStart = 0; }
    bool empty() const { return text.empty(); }
    //! The line and column (in bytes), both from 1, of the byte at `offset` (at most the end).
    //! An offset before the last one met counts from the start again.
    ParseErrorPlace at(std::size_t offset);

  private:
    std::string_view text;
    std::size_t counted = 0;   // the bytes whose line ends are counted
    int line = 1;              // the line after them
    std::size_t lineStart = 0; // where it starts
};

}

#endif
