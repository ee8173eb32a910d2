/*
 * Reports the loads in the joint links of an inverse kinematics constraint as columns and arrows.
 * The links are fetched from the constraint on each use through jointLink(), while the stage
 * plotting decides once which columns and arrows exist. Columns and arrows read different force
 * indices of the same link, and plot() must append columns in the order in which init() announced
 * them. LinkForces supplies the index rule and the norms used for colouring.
 */
#include "kernel/observers/inverse_kinematics_constraint_observer.h"

#include "kernel/bodies/frame.h"
#include "kernel/constraints/inverse_kinematics_constraint.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/links/generalized_kinematic_excitation.h"
#include "kernel/observers/mechanical_link_observer.h"
#include "kernel/utils/glimra_settings.h"
#include "visualisation/arrow.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, InverseKinematicsConstraintObserver)

namespace {

} // namespace

// Entry 0 of each table is the constant colour and entry 1 the norm; plot() indexes both tables
// with the one colour representation of the shared settings.
InverseKinematicsConstraintObserver::InverseKinematicsConstraintObserver(const std::string &name)
    : Observer(name),
      evalGLMRForceColorRepresentation{&InverseKinematicsConstraintObserver::evalNone,
                                       &InverseKinematicsConstraintObserver::evalAbsoluteForce},
      evalGLMRMomentColorRepresentation{&InverseKinematicsConstraintObserver::evalNone,
                                        &InverseKinematicsConstraintObserver::evalAbsoluteMoment} {}

InverseKinematicsConstraintObserver::~InverseKinematicsConstraintObserver() = default;

void InverseKinematicsConstraintObserver::initializeUsingXML(xercesc::DOMElement *element) {
  Observer::initializeUsingXML(element);
  saved_inverseKinematicsConstraint = refOfChild(element, "inverseKinematicsConstraint", true);
  saved_outputFrame = refOfChild(element, "outputFrame", false);
  // One settings object serves the force and the moment arrows, so both kinds get the same head
  // type and the same colour choice.
  if (xercesc::DOMElement *e = childNamed(element, "enableGlimra")) {
    glmrArrow = std::make_shared<GlimraArrow>(1, 1, GlimraArrow::toHead, GlimraArrow::toPoint);
    glmrArrow->initializeUsingXML(e);
  }
}

// The index is not checked: i must be below the size of the constraint's list. Callers that may
// meet an empty entry have to test the result.
MechanicalLink *InverseKinematicsConstraintObserver::jointLink(std::size_t i) const {
  return constraint->getInverseKineticsLinks()[i];
}

void InverseKinematicsConstraintObserver::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    resolveObserved(constraint, saved_inverseKinematicsConstraint, "Inverse kinematics constraint is not given!");
    resolveFrameOrI(outputFrame, saved_outputFrame);
    Observer::init(stage, config);
  } else if (stage == plotting) {
    // The number of links sets the number of columns and arrows, and plot() asks for it again, so
    // the list must keep its size after this stage.
    const std::size_t n = constraint->getInverseKineticsLinks().size();
    // Without inverse kinetics the entries are empty: no columns to fill.
    const bool links = dynamicSystemSolver->getInverseKinetics() && n > 0 && jointLink(0);
    // Folding the test for links into plotOn keeps both column flags false when there are none, so
    // plot() does not dereference empty entries for columns.
    const bool plotOn = getPlotFeature(plotRecursive) && links;
    forceColumns = plotOn && getPlotFeature(force);
    momentColumns = plotOn && getPlotFeature(moment);
    // All forces come first, then all moments. A chain of two bodies with both features on gives
    // force 0, force 1, moment 0, moment 1, three columns each, and plot() repeats this sequence.
    if (forceColumns)
      for (std::size_t i = 0; i < n; ++i)
        addToPlot("force " + std::to_string(i), xyzLabels);
    if (momentColumns)
      for (std::size_t i = 0; i < n; ++i)
        addToPlot("moment " + std::to_string(i), xyzLabels);
    Observer::init(stage, config);
    // Drawing does not depend on plotRecursive, nor on the links: arrows are created even without
    // inverse kinetics, and it is their presence that the last stage tests.
    drawOn = getPlotFeature(glimra) && glmrArrow;
    if (drawOn) {
      glimraForce.resize(n);
      for (std::size_t i = 0; i < n; ++i)
        glimraForce[i] = addArrow(*glmrArrow, indexedDrawingName("Force", i, n));
      glimraMoment.resize(n);
      for (std::size_t i = 0; i < n; ++i)
        glimraMoment[i] = addArrow(*glmrArrow, indexedDrawingName("Moment", i, n));
    }
  } else if (stage == unknownStage) {
    Observer::init(stage, config);
    // Tests the created arrows, not the settings, so settings whose drawing feature is switched
    // off raise no error.
    if ((!glimraForce.empty() || !glimraMoment.empty()) && !dynamicSystemSolver->getInverseKinetics())
      throwError("(InverseKinematicsConstraintObserver::init()): inverse kinetics not enabled");
  } else
    Observer::init(stage, config);
}

void InverseKinematicsConstraintObserver::plot() {
  const std::size_t n = constraint->getInverseKineticsLinks().size();
  if (forceColumns || momentColumns) {
    const SqrMat3 &A = outputFrame->evalOrientation();
    // secondIndex() picks index 1 for a link with two forces and index 0 for a link with a single
    // one.
    if (forceColumns)
      for (std::size_t i = 0; i < n; ++i)
        plotInAxes(A, jointLink(i)->evalForce(LinkForces::secondIndex(*jointLink(i))));
    if (momentColumns)
      for (std::size_t i = 0; i < n; ++i)
        plotInAxes(A, jointLink(i)->evalMoment(LinkForces::secondIndex(*jointLink(i))));
  }
  if (drawOn) {
    const unsigned c = glmrArrow->getColorRepresentation();
    // An empty entry is skipped without appending a row. The arrow shows index 0, while its norm
    // colour is computed by LinkForces from secondIndex().
    for (std::size_t i = 0; i < glimraForce.size(); ++i)
      if (MechanicalLink *l = jointLink(i))
        appendArrowRow(*glimraForce[i], l->getPointOfApplication(0)->evalPosition(), l->evalForce(0),
                       (this->*evalGLMRForceColorRepresentation[c])(static_cast<int>(i)));
    for (std::size_t i = 0; i < glimraMoment.size(); ++i)
      if (MechanicalLink *l = jointLink(i))
        appendArrowRow(*glimraMoment[i], l->getPointOfApplication(0)->evalPosition(), l->evalMoment(0),
                       (this->*evalGLMRMomentColorRepresentation[c])(static_cast<int>(i)));
  }
  Observer::plot();
}

// The argument is the position in the list of links, not a force index; an empty entry yields 0.
double InverseKinematicsConstraintObserver::evalAbsoluteForce(int i) {
  MechanicalLink *l = jointLink(static_cast<std::size_t>(i));
  return l ? LinkForces::absoluteForce(*l) : 0;
}

double InverseKinematicsConstraintObserver::evalAbsoluteMoment(int i) {
  MechanicalLink *l = jointLink(static_cast<std::size_t>(i));
  return l ? LinkForces::absoluteMoment(*l) : 0;
}

} // namespace Jorvak
