#ifndef XMLHELPER_DOCUMENT_COPY_H
#define XMLHELPER_DOCUMENT_COPY_H

// Deep copies of a whole document, for callers that keep many (the editor's undo history), and
// of an element in its document (the copies of an Embed).

#include <xercesc/util/XercesDefs.hpp>
#include "xmlhelper/export.h"

namespace XERCES_CPP_NAMESPACE {
class DOMDocument;
class DOMElement;
}

namespace Plexary {

//! A new document equal to `src`, as `src->cloneNode(true)` makes it: the XML declaration's
//! values, the document URI, every node in order, the location data of every node and the
//! document's parser reference. Xerces-C checks and casts each insertion of a clone at run
//! time, which is most of a clone's time; here the nodes are linked as they are made, since
//! their types are known, and each element's attributes are added as the parser adds them. Other user data than the library's own is not copied. A document
//! with a document type (entities, default attributes) or of another DOM implementation is
//! copied by `cloneNode`. O(nodes); the caller releases the copy. Throws what Xerces-C throws
//! when it runs out of memory.
PLEXARYHELPER_EXPORT XERCES_CPP_NAMESPACE::DOMDocument *copyDocument(const XERCES_CPP_NAMESPACE::DOMDocument *src);

//! A new element of the document of `src`, equal to it, as `src->cloneNode(true)` makes it:
//! every attribute, node and type, the location data of every node (no other user data); not
//! yet in the tree.
//! Linked as `copyDocument` links its nodes; an element that holds an entity reference is
//! cloned by `cloneNode`. O(nodes); the caller inserts or releases the copy.
PLEXARYHELPER_EXPORT XERCES_CPP_NAMESPACE::DOMElement *copyElement(const XERCES_CPP_NAMESPACE::DOMElement *src);

} // namespace Plexary

#endif
