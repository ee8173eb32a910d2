/*
 * Computes line flows that depend on time alone, so these lines add no unknowns and only feed
 * their nodes. The setters or the XML readers install the functions of time, init checks that they
 * are present and passes each stage on to them, and updateQ evaluates them into QIn and QOut.
 * Clearing updQ there marks the result as current until it goes stale again. StatelessOrifice also
 * keeps the intermediate values of its last evaluation, which plot writes out after asking for the
 * flow.
 */
#include "modules/hydraulics/prescribed_flow_lines.h"

#include <cmath>

#include "kernel/core/owned.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/xml_reading.h"

namespace JorvakHydraulics {

// Both features must be defined ahead of the registrations that refer to them, since objects of
// one source file are constructed in the order of their definition.
const Jorvak::PlotFeatureEnum volumeFlow;
const Jorvak::PlotFeatureEnum pressure;
static Jorvak::EnumFactory<Jorvak::PlotFeatureEnum> volumeFlowRegistration(volumeFlow,
                                                                           hydraulicsNamespace % "volumeFlow");
static Jorvak::EnumFactory<Jorvak::PlotFeatureEnum> pressureRegistration(pressure, hydraulicsNamespace % "pressure");

JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, ConstrainedLine)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, FluidPump)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, StatelessOrifice)

ConstrainedLine::ConstrainedLine(const std::string &name) : HLine(name) {}

ConstrainedLine::~ConstrainedLine() { delete QFunction; }

void ConstrainedLine::setQFunction(TimeFunction *f) { Jorvak::install(QFunction, f, this, functionName); }

void ConstrainedLine::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  HLine::setDynamicSystemSolver(sys);
  Jorvak::handOn(QFunction, sys);
}

void ConstrainedLine::initializeUsingXML(xercesc::DOMElement *element) {
  HLine::initializeUsingXML(element);
  setQFunction(Xml::createRequired<TimeFunction>(element, "function"));
}

void ConstrainedLine::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    // HLine::init is bypassed at preInit: only Object's part runs, and the node check made here is
    // content with one connected node.
    Object::init(stage, config);
    if (!QFunction) throwError("No flow function is given!");
    checkAtLeastOneNode();
  } else
    HLine::init(stage, config);
  Jorvak::initOwned(QFunction, stage, config);
}

void ConstrainedLine::updateQ() {
  QIn(0) = (*QFunction)(getTime());
  // The line stores no fluid, so the two ends mirror each other: f(t) = 0.001 m³/s gives QIn =
  // 0.001 and QOut = −0.001.
  QOut(0) = -QIn(0);
  updQ = false;
}

// The null name makes the setter leave the function's own name alone; it has to be in place before
// setQFunction is called.
FluidPump::FluidPump(const std::string &name) : ConstrainedLine(name) { functionName = nullptr; }

FluidPump::~FluidPump() = default;

void FluidPump::initializeUsingXML(xercesc::DOMElement *element) {
  // Goes past ConstrainedLine's reader, which would demand an element named "function".
  HLine::initializeUsingXML(element);
  setQFunction(Xml::createRequired<TimeFunction>(element, "volumeflowFunction"));
}

// ---- StatelessOrifice ---------------------------------------------------------------------

StatelessOrifice::StatelessOrifice(const std::string &name) : HLine(name) {}

StatelessOrifice::~StatelessOrifice() {
  delete pInFunction;
  delete pOutFunction;
  delete openingFunction;
}

// The orifice's functions keep their names, but get the orifice as parent, which functions
// that resolve paths need.
void StatelessOrifice::setInflowPressureFunction(TimeFunction *f) { Jorvak::install(pInFunction, f, this); }
void StatelessOrifice::setOutflowPressureFunction(TimeFunction *f) { Jorvak::install(pOutFunction, f, this); }
void StatelessOrifice::setOpeningFunction(TimeFunction *f) { Jorvak::install(openingFunction, f, this); }

void StatelessOrifice::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  HLine::setDynamicSystemSolver(sys);
  Jorvak::handOn(pInFunction, sys);
  Jorvak::handOn(pOutFunction, sys);
  Jorvak::handOn(openingFunction, sys);
}

void StatelessOrifice::initializeUsingXML(xercesc::DOMElement *element) {
  HLine::initializeUsingXML(element);
  setInflowPressureFunction(Xml::createRequired<TimeFunction>(element, "inflowPressureFunction"));
  setOutflowPressureFunction(Xml::createRequired<TimeFunction>(element, "outflowPressureFunction"));
  setOpeningFunction(Xml::createRequired<TimeFunction>(element, "openingFunction"));
  diameter = Xml::requiredAbove(element, "diameter", 0);
  alpha = Xml::requiredValue<double>(element, "alpha");
  areaModus = Xml::requiredValue<int>(element, "areaModus");
}

void StatelessOrifice::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    if (!pInFunction || !pOutFunction || !openingFunction) throwError("needs its two pressure and opening functions!");
    checkAtLeastOneNode();
    // Refused before the run rather than at the first evaluation of the flow.
    const std::string problem = Jorvak::settingIntegerWithin("areaModus", areaModus, 0, 1);
    if (!problem.empty()) throwError("Error in StatelessOrifice::calculateQ: " + problem);
  } else if (stage == plotting && getPlotFeature(Jorvak::plotRecursive)) {
    // The order here must match the order in which plot pushes its values.
    for (const char *c : {"pInflow [bar]", "pOutflow [bar]", "dp [bar]", "sign [-]", "opening [mm]", "area [mm^2]",
                          "sqrt_dp [sqrt(bar)]", "Q [l/min]"})
      plotColumns.emplace_back(c);
  } else if (stage == unknownStage) {
    // Folds the constant √(2/ρ) into alpha so that updateQ needs no density; ρ = 800 gives a
    // factor of 0.05. From here on alpha is no longer the value that was set, and a second pass
    // through this stage would multiply it again.
    alpha *= std::sqrt(2. / environment->getSpecificMass());
  }
  HLine::init(stage, config);
  Jorvak::initOwned(pInFunction, stage, config);
  Jorvak::initOwned(pOutFunction, stage, config);
  Jorvak::initOwned(openingFunction, stage, config);
}

double StatelessOrifice::regularizedSqrt(double dp) {
  // Expects dp ≥ 0. The root's slope is infinite at 0, while the polynomial starts with 3/200 =
  // 0.015. At 10⁴ Pa both branches give 100.
  return dp > 1e4 ? std::sqrt(dp) : dp * (3. - dp / 1e4) / 200.;
}

void StatelessOrifice::updateQ() {
  const double t = getTime();
  pIn = (*pInFunction)(t);
  pOut = (*pOutFunction)(t);
  dp = std::abs(pIn - pOut);
  // Equal pressures give +1, but the flow is still 0 because dp is 0.
  sign = pIn - pOut < 0 ? -1. : 1.;
  // A negative opening counts as closed.
  opening = std::max(0., (*openingFunction)(t));
  const double pi = 3.141592653589793;
  if (areaModus == 0) {
    const double s = 0.7071067811865475, c = 0.7071067811865476;
    // With opening 0.001 m and diameter 0.01 m this gives about 35.9 mm², against 31.4 mm² for the
    // cylinder.
    area = (pi * opening * s / c) * (opening / c + diameter);
  } else if (areaModus == 1)
    area = pi * diameter * opening;
  else
    throw std::runtime_error("Error in StatelessOrifice::calculateQ");
  sqrtdp = regularizedSqrt(dp);
  QIn(0) = sign * area * alpha * sqrtdp;
  QOut(0) = -QIn(0);
  updQ = false;
}

void StatelessOrifice::plot() {
  if (getPlotFeature(Jorvak::plotRecursive)) {
    // Has to come first: it brings pIn, dp, area and the other members read below up to the
    // current time.
    const double Q = evalQIn()(0);
    for (double v : {pIn * 1e-5, pOut * 1e-5, dp * 1e-5, sign, opening * 1000., area * 1e6,
                     sqrtdp * 0.0031622776601683794, Q * 60000.})
      plotVector.push_back(v);
  }
  HLine::plot();
}

} // namespace JorvakHydraulics
