#include "runner/flat_units.h"

#include <memory>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMText.hpp>

#include "preprocessor/eval.h"
#include "xmlhelper/element_walk.h"

using namespace std;
using namespace xercesc;

namespace Jorvak {

void convertFlatUnits(DOMDocument *doc) {
  shared_ptr<Plexary::Eval> eval;
  Plexary::Detail::forEachElement(doc->getDocumentElement(), [&eval, doc](DOMElement *e, int) {
    auto w = Plexary::wrapElement(e);
    if (!w->hasAttribute("unit") && !w->hasAttribute("convertUnit"))
      return true;
    if (e->getFirstElementChild())
      throw Plexary::DOMEvalException(
        "The unit '" + (w->hasAttribute("unit") ? w->getAttribute("unit") : w->getAttribute("convertUnit")) +
          "' of the element form of {" + w->getTagName().first + "}" + w->getTagName().second +
          " is not converted in a flat file: write the value as text in SI units, or run the project with jorvakxml "
          "(or plexarypp and then jorvakflatxml).",
        e);
    if (!eval)
      eval = Plexary::Eval::createEvaluator("xmlflat");
    const Plexary::Value v = eval->handleUnit(e, eval->eval(Plexary::Detail::textOf(w->getFirstTextChild()), e));
    const string code = Plexary::locatedAt(e, [&] { return eval->cast<Plexary::CodeString>(v); });
    w->removeAttribute("unit");
    w->removeAttribute("convertUnit");
    while (DOMText *t = w->getFirstTextChild())
      e->removeChild(t)->release();
    e->appendChild(doc->createTextNode(Plexary::X() % code));
    return true;
  });
}

}
