/*
 * Creates the XML elements of new solvers and the property dialogs of existing ones. Both go by
 * the virtual getXMLType(), so a subclass gets its own element name and dialog from the code of
 * the base class.
 */
#include "editor/core/solver.h"
#include "editor/core/project.h"
#include "editor/core/utils.h"
#include <map>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// The map is built at the first call, so makers can be installed during static initialisation,
// whatever the order of the source files.
std::map<Plexary::FQN, SolverDialogMaker> &dialogMakers() {
  static std::map<Plexary::FQN, SolverDialogMaker> makers;
  return makers;
}
}

void setSolverDialogMaker(const Plexary::FQN &xmlType, SolverDialogMaker make) { dialogMakers()[xmlType] = make; }

// The lookup is by exact name: a subclass does not inherit the dialog of its base.
QDialog *Solver::createPropertyDialog() {
  auto it = dialogMakers().find(getXMLType());
  return it == dialogMakers().end() ? nullptr : it->second(this);
}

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
    // The last child is the element added by the line above.
    Plexary::wrapElement(e->getLastElementChild())->setAttribute("unit", std::string("s"));
  }
  return e;
}

}
