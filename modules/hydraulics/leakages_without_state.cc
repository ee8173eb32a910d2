/*
 * Computes a leakage flow directly from the pressures at the two nodes. DimensionlessLine supplies
 * the length, the check of the nodes at preInit and the plotted flows; Leakage0DOF owns the law
 * and turns pressures into flow in updateQ, clearing updQ to mark the stored values as current.
 * The plane and circular leakages add the gap dimensions and a law of the matching type.
 */
#include "modules/hydraulics/leakages_without_state.h"

#include "kernel/core/owned.h"
#include "kernel/core/plot_feature.h"
#include "modules/hydraulics/hnode.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/leakage_pressure_losses.h"
#include "modules/hydraulics/rigid_nodes.h"
#include "modules/hydraulics/xml_reading.h"

namespace JorvakHydraulics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, PlaneLeakage0DOF)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, CircularLeakage0DOF)

namespace {

// A pressure held by a set-valued force cannot drive an algebraic flow.
bool isSetValuedNode(const HNode *n) {
  return dynamic_cast<const RigidNode *>(n) || dynamic_cast<const RigidNodeMec *>(n);
}

} // namespace

DimensionlessLine::DimensionlessLine(const std::string &name) : HLine(name) {}
DimensionlessLine::~DimensionlessLine() = default;

void DimensionlessLine::initializeUsingXML(xercesc::DOMElement *element) {
  HLine::initializeUsingXML(element);
  length = Xml::requiredAbove(element, "length", 0);
}

void DimensionlessLine::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    if (isSetValuedNode(fromNode)) throwError("pFrom is of setValued type. not valid for dimensionless lines.");
    if (isSetValuedNode(toNode)) throwError("pTo is of setValued type. not valid for dimensionless lines.");
  } else if (stage == plotting && getPlotFeature(Jorvak::plotRecursive)) {
    // These columns are added before HLine's, and plot pushes its two values before HLine::plot in
    // the same order. Both places test plotRecursive, which keeps columns and values in step.
    plotColumns.emplace_back("Volume flow [l/min]");
    plotColumns.emplace_back("Mass flow [kg/min]");
  }
  HLine::init(stage, config);
}

void DimensionlessLine::plot() {
  if (getPlotFeature(Jorvak::plotRecursive)) {
    const double Q = evalQIn()(0);
    // From m³/s to l/min is a factor of 1000 · 60: Q = 1e-5 at 850 kg/m³ plots 0.6 l/min and 0.51
    // kg/min.
    plotVector.push_back(Q * 6e4);
    plotVector.push_back(environment->getSpecificMass() * Q * 60);
  }
  HLine::plot();
}

Leakage0DOF::Leakage0DOF(const std::string &name) : DimensionlessLine(name), LeakageGap(this, false) {}

Leakage0DOF::~Leakage0DOF() { delete law; }

void Leakage0DOF::setLeakagePressureLoss(LeakagePressureLoss *l) {
  Jorvak::install(law, l, this);
  // The null test leaves a missing law to be reported by init at preInit.
  if (law) law->setLine(this);
}

void Leakage0DOF::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  DimensionlessLine::setDynamicSystemSolver(sys);
  Jorvak::handOn(law, sys);
  handOnGapFunctions(sys);
}

void Leakage0DOF::initializeUsingXML(xercesc::DOMElement *element) {
  DimensionlessLine::initializeUsingXML(element);
  readGapFunctions(element);
}

void Leakage0DOF::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit && !law) throwError("has no leakage pressure loss.");
  DimensionlessLine::init(stage, config);
  Jorvak::initOwned(law, stage, config);
  initGapFunctions(stage, config);
}

void Leakage0DOF::updateQ() {
  // A positive dp means the higher pressure is at toNode and drives the flow backwards. With pFrom
  // = 2e5, pTo = 1e5, resting walls and G/l = 1e-10 the law gets −1e5 and yields Q = 1e-5,
  // directed from fromNode to toNode.
  const double pTo = toNode->evalGeneralizedForce()(0);
  const double pFrom = fromNode->evalGeneralizedForce()(0);
  const double dp = pTo - pFrom;
  const double Q = (*law)(dp);
  QIn(0) = Q;
  // The signs are opposite because the line stores no fluid: what enters at one end leaves at the
  // other.
  QOut(0) = -Q;
  updQ = false;
}

PlaneLeakage0DOF::PlaneLeakage0DOF(const std::string &name) : Leakage0DOF(name) {}
PlaneLeakage0DOF::~PlaneLeakage0DOF() = default;

void PlaneLeakage0DOF::setPlaneLeakagePressureLoss(PlaneLeakagePressureLoss *l) { setLeakagePressureLoss(l); }

void PlaneLeakage0DOF::initializeUsingXML(xercesc::DOMElement *element) {
  Leakage0DOF::initializeUsingXML(element);
  width = Xml::requiredAbove(element, "width", 0);
  height = Xml::requiredAbove(element, "height", 0);
  setPlaneLeakagePressureLoss(Xml::createRequired<PlaneLeakagePressureLoss>(element, "planeLeakagePressureLoss"));
}

CircularLeakage0DOF::CircularLeakage0DOF(const std::string &name) : Leakage0DOF(name) {}
CircularLeakage0DOF::~CircularLeakage0DOF() = default;

void CircularLeakage0DOF::setCircularLeakagePressureLoss(CircularLeakagePressureLoss *l) {
  setLeakagePressureLoss(l);
}

void CircularLeakage0DOF::initializeUsingXML(xercesc::DOMElement *element) {
  Leakage0DOF::initializeUsingXML(element);
  innerRadius = Xml::requiredAbove(element, "innerRadius", 0);
  height = Xml::requiredAbove(element, "height", 0);
  setCircularLeakagePressureLoss(
      Xml::createRequired<CircularLeakagePressureLoss>(element, "circularLeakagePressureLoss"));
}

void CircularLeakage0DOF::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  // The gap has no setter for the outer radius, so it is derived here. The exact annulus law takes
  // ln(r_o/r_i) at its first evaluation, which the initial 0 would make infinite.
  if (stage == preInit) outerRadius = innerRadius + height;
  Leakage0DOF::init(stage, config);
}

} // namespace JorvakHydraulics
