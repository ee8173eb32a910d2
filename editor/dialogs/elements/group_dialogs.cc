/*
 * Builds the rows for a group and for the root system and moves them between widgets and XML. A
 * group's rows go through the base dialog and are placed before its frames. The root system keeps
 * its environments and solver settings in a separate list, which its own read and write loops walk
 * after calling the group's part. The order of that list is therefore the order of the elements in
 * the file.
 */
#include "editor/dialogs/elements/group_dialogs.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/dialogs/solvers/solver_property_dialog.h"
#include "editor/core/element.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/frame_widgets.h"
#include "editor/widgets/list_widget.h"
#include "editor/widgets/widget_kinds.h"

using namespace xercesc;

namespace JorvakGUI {

// The inner quotes belong to each value, which is a string literal in the XML. Callers choose
// defaults by position, so reordering the list changes them: index 2 is "direct" and index 0
// "fixedpoint".
std::vector<QString> solverAlgorithms() {
  return {"\"fixedpoint\"", "\"GaussSeidel\"", "\"direct\"", "\"rootfinding\"", "\"directNonlinear\""};
}

GroupPropertyDialog::GroupPropertyDialog(Element *group, bool kinematics) : ElementPropertyDialog(group) {
  // The root system passes false and gets neither the tab nor the row, since it has no parent
  // frame to refer to.
  if (!kinematics)
    return;
  addTab("Kinematics", 1);
  addRow("Kinematics", Rows::widget("Frame of reference", new ParentFrameOfReferenceWidget(group),
                                    JORVAK % "frameOfReference", true));
}

// Without an explicit position the rows go in front of the frames, which keeps them ahead of the
// containers.
DOMElement *GroupPropertyDialog::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  return ElementPropertyDialog::writeXMLFile(parent, ref ? ref : element->getXMLFrames());
}

namespace {

// An optional row for a number without a unit: the unit list is empty, and the value is the text a
// new row starts with.
ExtWidget *number(const QString &label, const char *xml, const QString &value) {
  return Rows::scalar(label, JORVAK % xml, value, QStringList(), 0, true);
}

ExtWidget *flag(const QString &label, const char *xml, const QString &value) {
  return Rows::boolean(label, JORVAK % xml, value, true);
}

// The index is a position in solverAlgorithms() and sets the algorithm preselected in a new row.
ExtWidget *algorithm(const QString &label, const char *xml, int index) {
  return Rows::widget(label, new TextChoiceWidget(solverAlgorithms(), index, true), JORVAK % xml, true);
}

}

DynamicSystemSolverPropertyDialog::DynamicSystemSolverPropertyDialog(Element *system)
  : GroupPropertyDialog(system, false) {
  addTab("Environment", 1);
  addTab("Solver parameters", 2);
  addTab("Extra", 3);
  // The factory is fetched under a shared key and is not handed to owning(), so no row of this
  // dialog may delete it.
  WidgetFactory *environments =
    Rows::shared("environments", [] { return new WidgetFactoryFor<EnvironmentWidget>; });
  // The order here is the order in the written file, across the tabs as well, because the loop
  // below copies it into settings. A new setting belongs at its place in the schema, not merely
  // next to related rows.
  const std::pair<const char *, ExtWidget *> rows[] = {
    {"Environment", Rows::widget("Environments", new ListWidget(new ChoiceWidgetFactory(environments, 1), "Environment", 1),
                                 JORVAK % "environments", false)},
    {"Solver parameters", algorithm("Smooth solver", "smoothSolver", 2)},
    {"Solver parameters", algorithm("Constraint solver", "constraintSolver", 0)},
    {"Solver parameters", algorithm("Impact solver", "impactSolver", 0)},
    {"Solver parameters", number("Maximum number of iterations", "maximumNumberOfIterations", "10000")},
    {"Solver parameters", number("High number of iterations", "highNumberOfIterations", "1000")},
    {"Solver parameters", flag("Numerical jacobian", "numericalJacobian", "0")},
    {"Solver parameters", flag("Stop if no convergence", "stopIfNoConvergence", "0")},
    {"Solver parameters", number("Projection tolerance", "projectionTolerance", "1e-12")},
    {"Solver parameters", number("Local solver tolerance", "localSolverTolerance", "1e-10")},
    {"Solver parameters", number("Dynamic system solver tolerance", "dynamicSystemSolverTolerance", "1e-9")},
    {"Solver parameters",
     number("Generalized relative position tolerance", "generalizedRelativePositionTolerance", "1e-8")},
    {"Solver parameters",
     number("Generalized relative velocity tolerance", "generalizedRelativeVelocityTolerance", "1e-10")},
    {"Solver parameters",
     number("Generalized relative acceleration tolerance", "generalizedRelativeAccelerationTolerance", "1e-12")},
    {"Solver parameters", number("Generalized force tolerance", "generalizedForceTolerance", "1e-12")},
    {"Solver parameters", number("Generalized impulse tolerance", "generalizedImpulseTolerance", "1e-10")},
    {"Solver parameters", number("Generalized relative position correction value",
                                 "generalizedRelativePositionCorrectionValue", "2e-8")},
    {"Solver parameters", number("Generalized relative velocity correction value",
                                 "generalizedRelativeVelocityCorrectionValue", "2e-10")},
    {"Extra", flag("Inverse kinetics", "inverseKinetics", "0")},
    {"Extra", flag("Initial projection", "initialProjection", "1")},
    {"Extra", flag("Determine equilibrium state", "determineEquilibriumState", "0")},
    {"Extra", flag("Use constraint solver for smooth motion", "useConstraintSolverForSmoothMotion", "0")},
    {"Extra", flag("Use constraint solver for plot", "useConstraintSolverForPlot", "0")},
    {"Extra", number("Compression level of HDF5 output", "compressionLevel", "1")},
    {"Extra", number("HDF5 output chunk size (number of rows) ", "chunkSize", "100")},
    {"Extra", number("In-memory output chunk size (number of rows)", "cacheSize", "100")},
    // How often the result files are flushed while a run writes them.
    {"Extra", Rows::scalar("Flush interval", JORVAK % "flushInterval", "1", timeUnits(), 2, true)},
  };
  // The rows are placed with addToTab and recorded in settings, as they must be written after the
  // containers and not with the base rows in front of the frames.
  for (const auto &[tab, row] : rows) {
    addToTab(tab, row);
    settings.push_back(row);
  }
}

// The group's rows and the settings are both read from the system's own element; the parent passed
// in is just returned.
DOMElement *DynamicSystemSolverPropertyDialog::initializeUsingXML(DOMElement *parent) {
  GroupPropertyDialog::initializeUsingXML(own());
  for (ExtWidget *w : settings)
    w->initializeUsingXML(own());
  return parent;
}

// The caller's position is ignored: the group's part goes before the frames. The settings are
// written second with a null position, which appends them behind the containers; swapping the two
// steps would not change where the group's part belongs, but the settings rely on the null.
DOMElement *DynamicSystemSolverPropertyDialog::writeXMLFile(DOMNode *parent, DOMNode *) {
  GroupPropertyDialog::writeXMLFile(parent, element->getXMLFrames());
  for (ExtWidget *w : settings)
    w->writeXMLFile(own(), nullptr);
  return nullptr;
}

}
