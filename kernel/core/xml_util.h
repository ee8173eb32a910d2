#ifndef KERNEL_CORE_XML_UTIL_H
#define KERNEL_CORE_XML_UTIL_H

#include <string>
#include "kernel/export.h"
#include "xmlhelper/dom.h"

namespace Jorvak {

//! The first child of parent with that name; a DOMEvalException located at parent and
//! naming the missing child otherwise.
JORVAK_EXPORT xercesc::DOMElement *getRequiredChild(xercesc::DOMElement *parent, const Plexary::FQN &name);

//! Reads the element's text in the matrix text format into a vector or matrix (blanks around
//! it allowed); every failure is a DOMEvalException located at the element.
template<class M>
JORVAK_EXPORT void readMatrixText(const xercesc::DOMElement *element, M &result);

//! The text of a quoted string setting without its enclosing quote characters; a text of
//! fewer than two characters is a DOMEvalException located at the element.
JORVAK_EXPORT std::string getQuotedText(const xercesc::DOMElement *element);

//! The same for settings whose readers take a text too short for quotes as the empty word
//! (and then refuse it as an unknown one themselves).
JORVAK_EXPORT std::string getUnquotedTextOrEmpty(const xercesc::DOMElement *element);

}

#endif
