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

}

#endif
