// The context menus of the model's items: the item classes of the model core name them, the
// menus live here with the trees.
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/parameter.h"
#include "editor/core/project.h"
#include "editor/core/solver.h"
#include "editor/trees/container_context_menu.h"
#include "editor/trees/element_context_menu.h"
#include "editor/trees/parameter_context_menu.h"
#include "editor/trees/project_context_menu.h"

namespace JorvakGUI {

// Used by elements whose class brings no menu of its own. The menu has no parent widget, so no
// other object deletes it: whoever asks for it must do so.
QMenu *Element::createContextMenu() { return new ElementContextMenu(this, nullptr, true, true); }
// With both flags false only Edit remains; an internal frame can't be moved, removed or exported
// from its menu.
QMenu *InternalFrame::createContextMenu() { return new ElementContextMenu(this, nullptr, false, false); }
// This and the other kind menus rely on the constructor's defaults: no parent widget, and
// removable.
QMenu *Frame::createContextMenu() { return new FrameContextMenu(this); }
QMenu *Contour::createContextMenu() { return new ContourContextMenu(this); }
QMenu *Group::createContextMenu() { return new GroupContextMenu(this); }
QMenu *Object::createContextMenu() { return new ObjectContextMenu(this); }
QMenu *Link::createContextMenu() { return new LinkContextMenu(this); }
QMenu *Constraint::createContextMenu() { return new ConstraintContextMenu(this); }
QMenu *Observer::createContextMenu() { return new ObserverContextMenu(this); }
QMenu *Group::createFrameContextMenu() { return new FixedRelativeFramesContextMenu(this, "", nullptr); }
QMenu *DynamicSystemSolver::createContextMenu() { return new DynamicSystemSolverContextMenu(this, nullptr); }
// The project and solver menus take no item, since their entries reach the model through the main
// window.
QMenu *Project::createContextMenu() { return new ProjectContextMenu(nullptr); }
QMenu *Solver::createContextMenu() { return new SolverContextMenu(nullptr); }
QMenu *Parameter::createContextMenu() { return new ParameterContextMenu(this, nullptr); }

QMenu *Parameters::createContextMenu() {
  // Parameters of an item that is itself an Embed element have no menu, so callers must be ready
  // for null.
  if (isEmbedElement(parent->getXMLElement()))
    return nullptr;
  return new ParametersContextMenu(parent, "", nullptr);
}

}
