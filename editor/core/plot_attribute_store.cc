/*
 * Copies plot attribute elements into a private document on reading, and copies them again into
 * the target document on writing. The reader fills two parallel lists in one pass: text records
 * for display and the element copies, from which alone the writer works. Reading appends, so a
 * second read adds to what is already kept.
 */
#include "editor/core/plot_attribute_store.h"
#include "editor/core/namespaces.h"
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMText.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
const char *const plotFeatures[] = {"plotFeature", "plotFeatureForChildren", "plotFeatureRecursive"};
const char *const plotAttributes[] = {"plotAttribute",          "plotAttributeInt",         "plotAttributeFloat",
                                      "plotAttributeString",    "plotAttributeIntVector",   "plotAttributeFloatVector",
                                      "plotAttributeFloatMatrix"};

// Compares namespace and local name together; N is deduced from the array, so a name added to a
// list needs no count changed.
template<std::size_t N> bool isOneOf(const DOMElement *e, const char *const (&names)[N]) {
  const Plexary::FQN tag = Plexary::wrapElement(e)->getTagName();
  for (const char *n : names)
    if (tag == JORVAK % n)
      return true;
  return false;
}
}

struct PlotAttributeStore::Copies {
    Copies() {
      Plexary::X x;
      doc = DOMImplementationRegistry::getDOMImplementation(x % "")->createDocument();
    }
    // Releasing the document also frees the imported elements, so the vector's pointers own
    // nothing.
    ~Copies() { doc->release(); }
    DOMDocument *doc;
    std::vector<DOMElement *> elements;
};

PlotAttributeStore::PlotAttributeStore() : copies(std::make_unique<Copies>()) {}
PlotAttributeStore::~PlotAttributeStore() = default;

// Two loops rely on sibling order: children plotFeature, plotAttributeInt, position give one
// record and return position. A plot feature after the first attribute ends the run.
DOMElement *PlotAttributeStore::initializeUsingXML(DOMElement *element) {
  DOMElement *e = element->getFirstElementChild();
  while (e && isOneOf(e, plotFeatures))
    e = e->getNextElementSibling();
  for (; e && isOneOf(e, plotAttributes); e = e->getNextElementSibling()) {
    PA pa;
    auto ew = Plexary::wrapElement(e);
    pa.tag = ew->getTagName().second;
    pa.name = ew->getAttribute("name");
    if (pa.tag != "plotAttribute") {
      try {
        const DOMText *t = ew->getFirstTextChild();
        Plexary::X x;
        pa.value = t ? x % t->getData() : std::string();
      } catch (const std::exception &ex) {
        throw Plexary::DOMEvalException(ex.what(), e);
      }
    }
    attributes.push_back(pa);
    copies->elements.push_back(static_cast<DOMElement *>(copies->doc->importNode(e, true)));
  }
  return e;
}

DOMElement *PlotAttributeStore::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  DOMDocument *doc = parent->getNodeType() == DOMNode::DOCUMENT_NODE ? static_cast<DOMDocument *>(parent)
                                                                      : parent->getOwnerDocument();
  // Importing anew leaves the kept copies in place for further writes. Inserting each before the
  // same ref preserves their order.
  for (DOMElement *kept : copies->elements) {
    auto *e = static_cast<DOMElement *>(doc->importNode(kept, true));
    if (!Plexary::wrapElement(e)->hasAttribute("name"))
      Plexary::wrapElement(e)->setAttribute("name", std::string());
    parent->insertBefore(e, ref);
  }
  return nullptr;
}

}
