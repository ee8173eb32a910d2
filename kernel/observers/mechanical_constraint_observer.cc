/*
 * Shows the loads of a mechanical constraint by borrowing the link that computes them and handing
 * it to a LinkForces member. That member reads the arrow settings, announces columns, creates
 * arrows and writes each step, while the code here finds the link and copes with its absence. The
 * link is not stored but asked for again whenever it is needed.
 */
#include "kernel/observers/mechanical_constraint_observer.h"

#include "kernel/bodies/frame.h"
#include "kernel/constraints/constraint.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/links/mechanical_link.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, MechanicalConstraintObserver)

MechanicalConstraintObserver::MechanicalConstraintObserver(const std::string &name) : Observer(name) {}

MechanicalConstraintObserver::~MechanicalConstraintObserver() = default;

void MechanicalConstraintObserver::initializeUsingXML(xercesc::DOMElement *element) {
  Observer::initializeUsingXML(element);
  saved_mechanicalConstraint = refOfChild(element, "mechanicalConstraint", true);
  saved_outputFrame = refOfChild(element, "outputFrame", false);
  forces.initializeUsingXML(element);
}

void MechanicalConstraintObserver::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    resolveObserved(constraint, saved_mechanicalConstraint, "Mechanical constraint is not given!");
    resolveFrameOrI(outputFrame, saved_outputFrame);
    Observer::init(stage, config);
  } else if (stage == plotting) {
    // The link exists only with inverse kinetics.
    MechanicalLink *link = dynamicSystemSolver->getInverseKinetics() ? constraint->getMechanicalLink() : nullptr;
    // Without a link plotOn stays false, so no orientation is evaluated for columns in plot().
    plotOn = getPlotFeature(plotRecursive) && link;
    if (link)
      forces.addColumns(*this, *link, plotOn && getPlotFeature(force), plotOn && getPlotFeature(moment));
    Observer::init(stage, config);
    if (link && getPlotFeature(glimra))
      forces.createArrows(*this, *link);
  } else if (stage == unknownStage) {
    Observer::init(stage, config);
    // Tests the settings because arrows are not created without a link, so their absence would say
    // nothing. The error is therefore raised even if the drawing feature is off.
    if (forces.hasArrowSettings() && !dynamicSystemSolver->getInverseKinetics())
      throwError("(MechanicalConstraintObserver::init()): inverse kinetics not enabled");
  } else
    Observer::init(stage, config);
}

void MechanicalConstraintObserver::plot() {
  // A null orientation tells LinkForces to leave out the columns but still draw its arrows.
  if (MechanicalLink *link = constraint->getMechanicalLink())
    forces.plot(*this, *link, plotOn ? &outputFrame->evalOrientation() : nullptr);
  Observer::plot();
}

// Yields 0 when the constraint has no link, so the norm is not asked of a null pointer.
double MechanicalConstraintObserver::evalAbsoluteForce() {
  MechanicalLink *link = constraint->getMechanicalLink();
  return link ? LinkForces::absoluteForce(*link) : 0;
}

double MechanicalConstraintObserver::evalAbsoluteMoment() {
  MechanicalLink *link = constraint->getMechanicalLink();
  return link ? LinkForces::absoluteMoment(*link) : 0;
}

} // namespace Jorvak
