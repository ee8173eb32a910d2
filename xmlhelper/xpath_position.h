#ifndef XMLHELPER_XPATH_POSITION_H
#define XMLHELPER_XPATH_POSITION_H

// The position of an element in the step of its XPath (private to the library). Every
// element read into a model keeps its location, so the XPaths of all children of one parent
// are asked for one after the other; counting each one's preceding siblings anew would make
// reading a list quadratic in its length.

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

// The XPaths of the element last asked for by getRootXPathExpression and of its ancestors,
// root (or the element its XPath starts at) first, each with its element: the XPaths of the
// next element's ancestors are then read here, not walked anew from the root. Kept under the
// same condition as the positions (one document, its structure and the location data
// unchanged); null when nothing may be remembered for doc (the remembered XPaths are then
// forgotten).
struct RememberedXPath {
    const xercesc::DOMElement *element;
    std::string xpath; // empty: the element's ancestors reach no root (a detached part)
};
std::vector<RememberedXPath> *rememberedXPaths(const xercesc::DOMDocument *doc);

// To be called whenever an embed XPath count or an element's own file name may have
// changed, or location data was
// freed: the remembered positions are then no longer trusted, and this thread's are
// released.
void embedCountsChanged();

} // namespace Plexary::Detail

#endif
