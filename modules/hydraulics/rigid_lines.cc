/*
 * Builds the rigid lines, whose flow has inertia, and connects them to their pressure-loss laws.
 * Each line owns its laws and functions, and at resolveStringRef it creates a link in its parent
 * system that applies the law to the flow. The derived classes add their own link and then call
 * RigidLine::init, which may add a second one for linePressureLoss, so both losses can act on the
 * same flow. Laws must therefore be set before that stage, because the link takes the pointer when
 * it is constructed.
 */
#include "modules/hydraulics/rigid_lines.h"

#include "kernel/core/admissible.h"
#include "kernel/core/dynamic_system.h"
#include "kernel/core/owned.h"
#include "kernel/core/plot_feature.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/rigid_line_pressure_loss.h"
#include "modules/hydraulics/xml_reading.h"

using namespace talvix;

namespace JorvakHydraulics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, RigidLine)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, ClosableRigidLine)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, UnidirectionalRigidLine)

RigidLinePressureLoss *addPressureLossLink(RigidHLine &line, const char *suffix, PressureLoss *law, bool bilateral,
                                           bool unilateral) {
  // The link lives beside the line in the same system, so a line without a DynamicSystem as parent
  // cannot have one.
  auto *system = dynamic_cast<Jorvak::DynamicSystem *>(line.getParent());
  if (!system) line.throwError("needs a parent system for its pressure-loss link.");
  // The suffix keeps the names apart when one line gets two links, as a closable line with a
  // linePressureLoss does.
  auto *link = new RigidLinePressureLoss(line.getName() + suffix, &line, law, bilateral, unilateral);
  try {
    system->addLink(link);
  } catch (...) {
    // Ownership passes to the system only when addLink succeeds; until then the link has to be
    // freed here.
    delete link;  // a name already taken: the system refused it
    throw;
  }
  // Added after the system handed out its solver: the link and its law get it here.
  if (auto *sys = line.getDynamicSystemSolver()) link->setDynamicSystemSolver(sys);
  return link;
}

RigidLine::RigidLine(const std::string &name) : RigidHLine(name) {}

// The link uses the same law object but leaves its deletion to the line.
RigidLine::~RigidLine() { delete linePressureLoss; }

void RigidLine::setLinePressureLoss(LinePressureLoss *law) { Jorvak::install(linePressureLoss, law, this, "PressureLoss"); }

void RigidLine::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  RigidHLine::setDynamicSystemSolver(sys);
  Jorvak::handOn(linePressureLoss, sys);
}

void RigidLine::initializeUsingXML(xercesc::DOMElement *element) {
  RigidHLine::initializeUsingXML(element);
  diameter = Xml::requiredValue<double>(element, "diameter");
  // Optional: a line without a law has its inertia and gravity head only.
  if (auto *e = Xml::child(element, "linePressureLoss")) setLinePressureLoss(Xml::createFrom<LinePressureLoss>(e));
}

void RigidLine::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    // Neither flag is set, so this link is never closed and evaluates its law at any flow.
    if (linePressureLoss) addPressureLossLink(*this, "_LinePressureLoss", linePressureLoss, false, false);
  } else if (stage == plotting) {
    if (getPlotFeature(Jorvak::plotRecursive)) plotColumns.emplace_back("Reynolds number [-]");
  } else if (stage == unknownStage) {
    const double rho = environment->getSpecificMass();
    // Without a fluid density the line has no mass and the mass matrix is singular.
    const std::string noDensity = Jorvak::settingAbove("specificMass of the hydraulic environment", rho, 0);
    if (!noDensity.empty()) throwError(noDensity + " (give a HydraulicEnvironment)");
    // The diameter must be positive because A, formed from it, is a divisor for both the mass and
    // the Reynolds factor.
    Jorvak::requireSettingAbove(*this, "diameter", diameter, 0);
    const double A = 3.141592653589793 * diameter * diameter * 0.25;
    localMass.resize(1);
    // The inertia of the fluid column with the volume flow as velocity: ρ = 850, length 1 m and d
    // = 0.02 m give about 2.7·10⁶ kg/m⁴.
    localMass(0, 0) = rho * length / A;
    // Re = |Q|·d/(ν·A), with all but |Q| prepared here. For d = 0.02 m and ν = 4·10⁻⁵ m²/s, a flow
    // of 0.001 m³/s gives about 1590.
    reynoldsFactor = diameter / environment->getKinematicViscosity() / A;
  }
  RigidHLine::init(stage, config);
  Jorvak::initOwned(linePressureLoss, stage, config);
}

void RigidLine::plot() {
  // The absolute value makes the number independent of the flow direction.
  if (getPlotFeature(Jorvak::plotRecursive)) plotVector.push_back(std::abs(evalQIn()(0)) * reynoldsFactor);
  RigidHLine::plot();
}

// ---- ClosableRigidLine --------------------------------------------------------------------

ClosableRigidLine::ClosableRigidLine(const std::string &name) : RigidLine(name) {}

ClosableRigidLine::~ClosableRigidLine() {
  delete closablePressureLoss;
  delete checksizeFunction;
}

void ClosableRigidLine::setClosablePressureLoss(ClosablePressureLoss *law) {
  Jorvak::install(closablePressureLoss, law, this, "cpL");
}

void ClosableRigidLine::setFunction(Jorvak::Function<double(double)> *f) {
  Jorvak::install(checksizeFunction, f, this, "cpLFunction");
}

void ClosableRigidLine::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  RigidLine::setDynamicSystemSolver(sys);
  Jorvak::handOn(closablePressureLoss, sys);
  Jorvak::handOn(checksizeFunction, sys);
}

void ClosableRigidLine::initializeUsingXML(xercesc::DOMElement *element) {
  RigidLine::initializeUsingXML(element);
  auto *cpl = Xml::required(element, "closablePressureLoss");
  setClosablePressureLoss(Xml::createFrom<ClosablePressureLoss>(cpl));
  // The check-size function is read from inside the closablePressureLoss element, not from the
  // line's own element.
  setFunction(Xml::createRequired<Jorvak::Function<double(double)>>(cpl, "checksizeFunction"));
  // An opening (or area) below which the line counts as closed.
  minimalChecksizeValue = Xml::requiredAtLeast(cpl, "minimalChecksizeValue", 0);
  // Presence alone switches this on; the content of the element is not read.
  setValued = Xml::child(cpl, "setValued") != nullptr;
}

void ClosableRigidLine::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  // Runs before RigidLine::init, so the closable link is added ahead of the one for
  // linePressureLoss. setValued decides both the name and whether closing becomes a constraint,
  // and changing it after this stage has no effect on the link.
  if (stage == resolveStringRef)
    addPressureLossLink(*this, setValued ? "_BilateralClosablePressureLoss" : "_ClosablePressureLoss",
                        closablePressureLoss, setValued, false);
  else if (stage == preInit && !checksizeFunction)
    throwError("No checksize function is given!");
  RigidLine::init(stage, config);
  Jorvak::initOwned(closablePressureLoss, stage, config);
  Jorvak::initOwned(checksizeFunction, stage, config);
}

// The comparison is strict: a check size equal to the minimum counts as open, as in the link's
// checkActive.
bool ClosableRigidLine::isClosed() const { return (*checksizeFunction)(getTime()) < minimalChecksizeValue; }

double ClosableRigidLine::evalRegularizedValue() const {
  const double v = (*checksizeFunction)(getTime());
  // Holds the value at the minimum, so that a nearly closed line still gives a finite opening when
  // the minimum is positive: with a minimum of 0.001, a value of 0.0004 becomes 0.001 and 0.003
  // stays.
  return v < minimalChecksizeValue ? minimalChecksizeValue : v;
}

// ---- UnidirectionalRigidLine --------------------------------------------------------------

UnidirectionalRigidLine::UnidirectionalRigidLine(const std::string &name) : RigidLine(name) {}

UnidirectionalRigidLine::~UnidirectionalRigidLine() { delete unidirectionalPressureLoss; }

void UnidirectionalRigidLine::setUnidirectionalPressureLoss(UnidirectionalPressureLoss *law) {
  // Installed without a name argument, unlike the other laws of the lines.
  Jorvak::install(unidirectionalPressureLoss, law, this);
}

void UnidirectionalRigidLine::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  RigidLine::setDynamicSystemSolver(sys);
  Jorvak::handOn(unidirectionalPressureLoss, sys);
}

void UnidirectionalRigidLine::initializeUsingXML(xercesc::DOMElement *element) {
  RigidLine::initializeUsingXML(element);
  auto *upl = Xml::required(element, "unidirectionalPressureLoss");
  setUnidirectionalPressureLoss(Xml::createFrom<UnidirectionalPressureLoss>(upl));
  // The link copies this bound when it is constructed, so a change after resolveStringRef no
  // longer reaches it.
  minimalPressureDrop = Xml::requiredValue<double>(upl, "minimalPressureDrop");
}

void UnidirectionalRigidLine::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    // With a law, backflow is resisted by the law's pressure and the link is never set-valued.
    // Without one, the link is unilateral and blocks backflow by a constraint.
    if (unidirectionalPressureLoss)
      addPressureLossLink(*this, "_RegularizedUnidirectionalPressureLoss", unidirectionalPressureLoss, false, false);
    else
      addPressureLossLink(*this, "_UnilateralUnidirectionalPressureLoss", nullptr, false, true);
  }
  RigidLine::init(stage, config);
  Jorvak::initOwned(unidirectionalPressureLoss, stage, config);
}

} // namespace JorvakHydraulics
