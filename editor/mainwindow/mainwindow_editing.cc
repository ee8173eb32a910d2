// The editing operations the views and context menus call. The first light of the window
// offers the menus without their operations: each body does nothing yet.
#include "editor/mainwindow/mainwindow.h"
#include "editor/core/group.h"
#include "editor/core/parameter.h"
#include "editor/core/solver.h"

namespace JorvakGUI {

// The parameters stay unnamed because no body reads them; this also keeps unused-parameter
// warnings away.
void MainWindow::openElementEditor(bool) {}
void MainWindow::openParameterEditor(bool) {}
void MainWindow::editElementSource() {}
void MainWindow::editParametersSource() {}
void MainWindow::openCloneEditor() {}
void MainWindow::copyElement(bool) {}
// The result is null whatever is passed, so a caller has to test it before using the element.
// Neither argument is read or changed.
xercesc::DOMElement *MainWindow::pasteElement(Element *, Element *) { return nullptr; }
void MainWindow::removeElement() {}
void MainWindow::enableElement(bool) {}
void MainWindow::exportElement(const QString &) {}
xercesc::DOMElement *MainWindow::loadEmbedItemData(EmbedItemData *, const QString &) { return nullptr; }
// From here to createSolver nothing is added to the DOM and no argument is freed: elements passed
// in stay with whoever held them.
void MainWindow::createAny(xercesc::DOMElement *, Element *, const Plexary::FQN &) {}
void MainWindow::createFrame(xercesc::DOMElement *, Element *, bool) {}
void MainWindow::createContour(xercesc::DOMElement *, Element *, bool) {}
void MainWindow::createGroup(xercesc::DOMElement *, Element *, bool) {}
void MainWindow::createObject(xercesc::DOMElement *, Element *, bool) {}
void MainWindow::createLink(xercesc::DOMElement *, Element *, bool) {}
void MainWindow::createConstraint(xercesc::DOMElement *, Element *, bool) {}
void MainWindow::createObserver(xercesc::DOMElement *, Element *, bool) {}
void MainWindow::createDynamicSystemSolver(xercesc::DOMElement *) {}
void MainWindow::createSolver(xercesc::DOMElement *) {}
void MainWindow::moveFrame(bool) {}
void MainWindow::moveContour(bool) {}
void MainWindow::moveGroup(bool) {}
void MainWindow::moveObject(bool) {}
void MainWindow::moveLink(bool) {}
void MainWindow::moveConstraint(bool) {}
void MainWindow::moveObserver(bool) {}
// The new objects would go to their parents; until then the window does not keep them.
void MainWindow::addFrame(Frame *frame, Element *) { delete frame; }
// The call consumes its argument: the pointer dangles afterwards, so a caller must neither use nor
// delete it again. Null is harmless, as delete ignores it. The class must be complete here for its
// destructor to run properly.
void MainWindow::addContour(Contour *contour, Element *) { delete contour; }
void MainWindow::addGroup(Group *group, Element *) { delete group; }
void MainWindow::addObject(Object *object, Element *) { delete object; }
void MainWindow::addLink(Link *link, Element *) { delete link; }
void MainWindow::addConstraint(Constraint *constraint, Element *) { delete constraint; }
void MainWindow::addObserver(Observer *observer, Element *) { delete observer; }
// Only the solver passed in is freed; the project's present one is not touched.
void MainWindow::selectSolver(Solver *solver) { delete solver; }
void MainWindow::addParameter(Parameter *parameter, EmbedItemData *) { delete parameter; }
void MainWindow::copyParameter(bool) {}
// Unlike addParameter, this does not free the parameter, which stays with its present holder.
void MainWindow::pasteParameter(EmbedItemData *, Parameter *) {}
void MainWindow::moveParameter(bool) {}
void MainWindow::removeParameter() {}
// A separate overload, chosen by its argument; the item and its parameters are left as they were.
void MainWindow::removeParameter(EmbedItemData *) {}
void MainWindow::exportParameters() {}
void MainWindow::loadParameter(EmbedItemData *) {}

}
