#ifndef XMLHELPER_XPATH_POSITION_H
#define XMLHELPER_XPATH_POSITION_H

// The position of an element in the step of its XPath (private to the library). Every
// element read into a model keeps its location, so the XPaths of all children of one parent
// are asked for one after the other; counting each one's preceding siblings anew would make
// reading a list quadratic in its length.

#include <memory>
#include <string>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>

namespace Plexary::Detail {

// The position of e among its siblings as its XPath step counts it: 1 plus the preceding
// element siblings of the same namespace and local name, or, when a preceding sibling
// replaced an Embed (embed XPath count k > 0), k + 1 for the nearest such sibling.
// Amortised O(1) per element when the siblings are asked for in document order: the last
// element asked for under each parent (per name) is remembered as long as neither the
// document's structure nor any embed XPath count changed. Allocates only for a new parent.
int xpathPosition(const xercesc::DOMElement *e);

// The last step of an XPath, linked to the steps before it: the XPaths of the children of one
// element share that element's steps, so a location kept for every element of a model holds
// one step per element, not a text of its whole path. The text is made where it is read.
struct XPathStep {
    std::shared_ptr<const XPathStep> before; // null: the XPath starts with this step
    const std::string *name;                 // "/{namespace}local", kept for the process
    int position;
    int embedPosition; // > 0: "/{Plexary's namespace}Embed[embedPosition]" comes first
};
// The text of an XPath; empty for null.
std::string xpathText(const XPathStep *last);
// The step "/{namespace}local[position]" after `before`.
std::shared_ptr<const XPathStep> xpathStep(std::shared_ptr<const XPathStep> before, const XMLCh *ns,
                                           const XMLCh *local, int position, int embedPosition = 0);
// The steps of getRootXPathExpression(e); null where that is empty.
std::shared_ptr<const XPathStep> xpathSteps(const xercesc::DOMElement *e);

// The XPaths of the element last asked for by getRootXPathExpression and of its ancestors,
// root (or the element its XPath starts at) first, each with its element: the XPaths of the
// next element's ancestors are then read here, not walked anew from the root. Kept under the
// same condition as the positions (one document, its structure and the location data
// unchanged); null when nothing may be remembered for doc (the remembered XPaths are then
// forgotten).
struct RememberedXPath {
    const xercesc::DOMElement *element;
    std::shared_ptr<const XPathStep> xpath; // null: the element's ancestors reach no root (a detached part)
};
std::vector<RememberedXPath> *rememberedXPaths(const xercesc::DOMDocument *doc);

// The location record of e (null: none) as locationOf gives it, for reading. An element
// being read is asked for its record several times in a row (its XPath, its file, its line)
// and its parent and root as often: the records found last are remembered as long as no
// record was freed since (a node's address may then be another node's) in a document whose
// release frees its own record (else the records of another document at the same addresses
// could be answered).
struct LocationRecord;
const LocationRecord *rememberedLocationOf(const xercesc::DOMElement *e);

// To be called whenever an embed XPath count or an element's own file name may have
// changed, or location data was
// freed: the remembered positions are then no longer trusted, and this thread's are
// released.
void embedCountsChanged();

} // namespace Plexary::Detail

#endif
