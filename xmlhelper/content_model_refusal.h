#ifndef XMLHELPER_CONTENT_MODEL_REFUSAL_H
#define XMLHELPER_CONTENT_MODEL_REFUSAL_H

// Xerces-C refuses a child that its parent's content model does not allow by spelling the
// whole model out ("element 'x' is not allowed for content model '((a|b),c?,d,e*)'", often
// hundreds of characters). This says instead, in one line, what the user has to change: the
// element the refused one must go before, the one expected before it, or what may stand there.

#include "xmlhelper/export.h"
#include <string>
#include <vector>

namespace XERCES_CPP_NAMESPACE { class DOMElement; }

namespace Plexary {

//! The refusal of `message` said plainly, for the element `parent` whose children have the
//! local names `children` (in document order):
//!   "element 'x' is out of order in 'P': it goes before 'c'."
//!   "element 'x' is not allowed here in 'P': 'd' is expected before it."
//!   "element 'x' may appear only once in 'P'."
//!   "element 'x' is not allowed in 'P' after 'c': expected there is one of d, e."
//!   ("at its start" where nothing stands before it; "… or nothing more" where the rest is optional).
//! Empty where `message` is no such refusal or the model is not a sequence (the caller keeps
//! Xerces-C's words). Where the printed model gives no occurrence of a choice, that choice is
//! taken as optional and repeatable: nothing is said required that may not be.
PLEXARYHELPER_EXPORT std::string explainContentModelRefusal(const std::string &message, const std::string &parent,
                                                            const std::vector<std::string> &children);

//! The same for the element `parent` as it stands in a document (its name and its children's
//! local names); empty where `parent` is null.
PLEXARYHELPER_EXPORT std::string explainContentModelRefusal(const std::string &message,
                                                            const XERCES_CPP_NAMESPACE::DOMElement *parent);

}

#endif
