#include "runner/flat_units.h"

#include <memory>
#include <string>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/util/XMLString.hpp>

#include "preprocessor/eval.h"
#include "xmlhelper/element_walk.h"

using namespace std;
using namespace xercesc;

namespace Jorvak {

namespace {

// A vector or matrix written entry by entry (the editor's and the schemas' element form), not
// the arguments of a symbolic function, whose entries the flat evaluator cannot hold.
bool entryForm(const DOMElement *e) {
  const DOMElement *first = e->getFirstElementChild();
  if (!first)
    return false;
  // Asked of every element of a model: the names are compared as Xerces-C holds them.
  static const std::u16string plexary = [] {
    Plexary::X x;
    return std::u16string(x % Plexary::PLEXARY.getNamespaceURI());
  }();
  const XMLCh *local = first->getLocalName();
  if (!XMLString::equals(first->getNamespaceURI(), plexary.c_str()) ||
      !(XMLString::equals(local, u"xmlVector") || XMLString::equals(local, u"xmlMatrix")))
    return false;
  const DOMNamedNodeMap *attributes = e->getAttributes();
  for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
    if ((Plexary::X() % static_cast<const DOMAttr *>(attributes->item(i))->getName()).compare(0, 3, "arg") == 0)
      return false;
  return true;
}

}

void convertFlatUnits(DOMDocument *doc) {
  shared_ptr<Plexary::Eval> eval;
  Plexary::Detail::forEachElement(doc->getDocumentElement(), [&eval, doc](DOMElement *e, int) {
    const bool entries = entryForm(e);
    if (!entries && !e->hasAttributeNS(nullptr, u"unit") && !e->hasAttributeNS(nullptr, u"convertUnit"))
      return true;
    auto w = Plexary::wrapElement(e);
    if (!entries && e->getFirstElementChild())
      throw Plexary::DOMEvalException(
        "The unit '" + (w->hasAttribute("unit") ? w->getAttribute("unit") : w->getAttribute("convertUnit")) +
          "' of the element form of {" + w->getTagName().first + "}" + w->getTagName().second +
          " is not converted in a flat file: write the value as text in SI units, or run the project with jorvakxml "
          "(or plexarypp and then jorvakflatxml).",
        e);
    if (!eval)
      eval = Plexary::Eval::createEvaluator("xmlflat");
    // Entries are read (and their unit applied) as the preprocessor reads them, each refused at
    // its own element; the kernel then reads the vector or matrix text.
    const Plexary::Value v =
      entries ? eval->eval(static_cast<const DOMElement *>(e))
              : eval->handleUnit(e, eval->eval(Plexary::Detail::textOf(w->getFirstTextChild()), e));
    const string code = Plexary::locatedAt(e, [&] { return eval->cast<Plexary::CodeString>(v); });
    w->removeAttribute("unit");
    w->removeAttribute("convertUnit");
    // Released, the entries give back their location data too.
    if (entries)
      while (DOMNode *c = e->getFirstChild())
        e->removeChild(c)->release();
    while (DOMText *t = w->getFirstTextChild())
      e->removeChild(t)->release();
    e->appendChild(doc->createTextNode(Plexary::X() % code));
    return true;
  });
}

}
