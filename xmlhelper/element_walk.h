#ifndef XMLHELPER_ELEMENT_WALK_H
#define XMLHELPER_ELEMENT_WALK_H

// Walks over element trees without recursion: the depth of a document read from outside
// must not decide the depth of the call stack.

#include <xercesc/dom/DOMElement.hpp>

namespace Plexary::Detail {

// Calls f(element, depth) for `root` (depth 1) and every element below it, in document
// order (an element before its children). f must not remove or move the element it is
// given nor its following siblings; it may change their children before the walk reaches
// them. Returns early, with false, as soon as f returns false.
template<class F> bool forEachElement(xercesc::DOMElement *root, F &&f) {
  int depth = 1;
  for (xercesc::DOMElement *e = root; e;) {
    if (!f(e, depth))
      return false;
    if (xercesc::DOMElement *c = e->getFirstElementChild()) {
      e = c;
      ++depth;
      continue;
    }
    // Up to the nearest ancestor (within root) with a next sibling.
    while (e != root && !e->getNextElementSibling()) {
      e = static_cast<xercesc::DOMElement *>(e->getParentNode());
      --depth;
    }
    e = e == root ? nullptr : e->getNextElementSibling();
  }
  return true;
}

} // namespace Plexary::Detail

#endif
