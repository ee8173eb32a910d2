#ifndef GLIMRA_XML_READING_H
#define GLIMRA_XML_READING_H

// Reading helpers of the shape classes: required children and quoted words.

#include <string>
#include <xercesc/dom/DOMElement.hpp>
#include "xmlhelper/dom.h"

namespace Glimra {
namespace Detail {

//! The first child of `element` named {GLIMRA}localName. Throws Plexary::DOMEvalException
//! at `element` when there is none.
xercesc::DOMElement *requiredChild(xercesc::DOMElement *element, const std::string &localName);

//! The text of `element` without its enclosing quotes (a pair of ' or of "). Throws
//! Plexary::DOMEvalException at `element` for a text that is not enclosed in quotes.
std::string quotedWord(const xercesc::DOMElement *element);

//! Whether an attribute text switches a flag on ("true" or "1").
inline bool isOn(const std::string &text) { return text == "true" || text == "1"; }

}
}

#endif
