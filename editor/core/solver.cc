#include "editor/core/solver.h"
#include "editor/core/project.h"
#include "editor/core/utils.h"
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

Solver::Solver() { icon = Utils::editorIcon("solver.svg"); }

UnknownSolver::UnknownSolver() { icon = Utils::unknownIcon("solver.svg"); }

EmbedItemData *Solver::getEmbedItemParent() { return project; }

DOMElement *Solver::createXMLElement(DOMNode *parent) {
  element = createElementFor(parent, getXMLType());
  parent->insertBefore(element, nullptr);
  return element;
}

DOMElement *Integrator::createXMLElement(DOMNode *parent) {
  DOMElement *e = Solver::createXMLElement(parent);
  for (const char *tag : {"startTime", "endTime", "plotStepSize"}) {
    Plexary::wrapElement(e)->addElementText(JORVAK % tag, std::string(tag[0] == 's' ? "0" : tag[0] == 'e' ? "1" : "1e-2"));
    Plexary::wrapElement(e->getLastElementChild())->setAttribute("unit", std::string("s"));
  }
  return e;
}

}
