/*
 * Holds the fluid data shared by the hydraulic elements and the pressure-dependent stiffness of
 * oil containing air. A law setter stores its parameters and points a member function pointer at
 * the matching calc method; initializeFluidData then calls both chosen laws once at
 * fluidTemperature and keeps the results. A law or temperature set afterwards therefore shows in
 * getSpecificMass and getKinematicViscosity only after another call of it. Elements get the object
 * through HydraulicEnvironment::of. OilBulkModulus takes its numbers at construction and does not
 * follow later changes of the environment.
 */
#include "modules/hydraulics/hydraulic_environment.h"

#include <cmath>
#include <iomanip>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "modules/hydraulics/xml_reading.h"

namespace JorvakHydraulics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, HydraulicEnvironment)

HydraulicEnvironment::~HydraulicEnvironment() = default;

void HydraulicEnvironment::initializeUsingXML(xercesc::DOMElement *element) {
  // Absolute pressures and temperatures (in K) and the fluid's data have their sign.
  environmentPressure = Xml::requiredAtLeast(element, "environmentPressure", 0);

  auto *sm = Xml::required(element, "specificMass");
  // Just the first child element is looked at as the law. Without a child, law is null and the
  // error is located at the parent element instead.
  auto *law = sm->getFirstElementChild();
  if (law && Xml::isNamed(law, "constantSpecificMass"))
    setConstantSpecificMass(Jorvak::readAbove(law, 0));
  else if (law && Xml::isNamed(law, "volumeDependingOnTemperature"))
    setVolumeDependingOnTemperature(Xml::requiredValue<double>(law, "dVdT"), Xml::requiredAbove(law, "basicSpecificMass", 0),
                                    Xml::requiredAbove(law, "basicTemperature", 0));
  else if (law && Xml::isNamed(law, "specificMassDependingOnTemperature"))
    setSpecificMassDependingOnTemperature(Xml::requiredValue<double>(law, "dRhodT"), Xml::requiredAbove(law, "basicSpecificMass", 0),
                                          Xml::requiredAbove(law, "basicTemperature", 0));
  else
    // Without a law initializeFluidData would have nothing to call.
    throw Plexary::DOMEvalException("'specificMass' needs one of constantSpecificMass, volumeDependingOnTemperature "
                                    "or specificMassDependingOnTemperature as its first element.",
                                    law ? law : sm);

  auto *kv = Xml::required(element, "kinematicViscosity");
  law = kv->getFirstElementChild();
  if (law && Xml::isNamed(law, "constantKinematicViscosity"))
    setConstantKinematicViscosity(Jorvak::readAbove(law, 0));
  else if (law && Xml::isNamed(law, "walterUbbeohdeKinematicViscosity")) {
    const double t1 = Xml::requiredAbove(law, "temperature1", 0);
    const double t2 = Xml::requiredAbove(law, "temperature2", 0);
    // The setter refuses equal temperatures as well; checking here ties the error to the place in
    // the XML.
    if (t1 == t2)
      throw Plexary::DOMEvalException("'temperature1' and 'temperature2' must differ (the viscosity slope divides "
                                      "by their logarithms' difference).",
                                      law);
    setWalterUbbelohdeKinematicViscosity(t1, Xml::requiredAbove(law, "kinematicViscosity1", 0), t2,
                                         Xml::requiredAbove(law, "kinematicViscosity2", 0));
  } else
    throw Plexary::DOMEvalException("'kinematicViscosity' needs constantKinematicViscosity or "
                                    "walterUbbeohdeKinematicViscosity as its first element.",
                                    law ? law : kv);

  // The compressibility of every node and elastic line divides by it.
  basicBulkModulus = Xml::requiredAbove(element, "basicBulkModulus", 0);
  // The air's polytropic exponent: the bulk modulus raises the pressure to 1/kappa.
  kappa = Xml::requiredAbove(element, "kappa", 0);
  fluidTemperature = Xml::requiredAbove(element, "fluidTemperature", 0);
  // Has to be last: the laws need fluidTemperature, and the summary prints kappa and the
  // environment pressure.
  initializeFluidData();
}

// Unlike getBasicBulkModulus this checks the value, so the 0 of a default environment is reported
// at the element that wants to divide by it.
double HydraulicEnvironment::basicBulkModulusFor(const Jorvak::Element &user) const {
  // Set in code (HydraulicEnvironment::setBasicBulkModulus), or never set.
  Jorvak::requireSettingAbove(user, "basicBulkModulus of the hydraulic environment", basicBulkModulus, 0);
  return basicBulkModulus;
}

void HydraulicEnvironment::initializeFluidData() {
  // Calling through a null member function pointer is undefined, so both laws are checked before
  // either is used. If both are missing, the message names the specific mass.
  if (!specificMassLaw || !kinematicViscosityLaw)
    throw std::runtime_error("(HydraulicEnvironment::initializeFluidData): no law of the " +
                             std::string(!specificMassLaw ? "specific mass" : "kinematic viscosity") + " is chosen.");
  specificMass = (this->*specificMassLaw)(fluidTemperature);
  kinematicViscosity = (this->*kinematicViscosityLaw)(fluidTemperature);

  std::ostream &out = msg(Info);
  const std::string rule(47, '=');
  // The width of 40 applies to the label alone, as the stream resets it after one output; value
  // and unit follow unpadded.
  auto line = [&](const char *label, double value, const char *unit) {
    out << std::setw(40) << label << value << unit << std::endl;
  };
  out << std::endl << rule << std::endl;
  line("initializing hydraulic environment at T=", fluidTemperature - 273.16, " [degC]");
  // Output units differ from the stored SI values: 4.6e-5 m²/s prints as 46 mm²/s and, at 860
  // kg/m³, as a dynamic viscosity of 39.56 mPa*s.
  line("with kinematic viscosity nu=", kinematicViscosity * 1e6, " [mm^2/s]");
  line("specific mass rho=", specificMass, " [kg/m^3]");
  line("dynamic viscosity eta=", specificMass * kinematicViscosity * 1000, " [mPa*s]");
  line("kappa=", kappa, " [-]");
  line("boundary pressure=", environmentPressure * 1e-5, " [bar]");
  out << rule << std::endl << std::endl << std::endl << std::endl;
}

void HydraulicEnvironment::setConstantSpecificMass(double rho) {
  constantSpecificMass = rho;
  specificMassLaw = &HydraulicEnvironment::calcConstantSpecificMass;
}

// Shares basicSpecificMass and basicTemperature with the law linear in the density, so the setter
// called last decides both the reference point and the law.
void HydraulicEnvironment::setVolumeDependingOnTemperature(double dVdT_, double rho0, double T0) {
  dVdT = dVdT_;
  basicSpecificMass = rho0;
  basicTemperature = T0;
  specificMassLaw = &HydraulicEnvironment::calcVolumeDependingOnTemperature;
}

void HydraulicEnvironment::setSpecificMassDependingOnTemperature(double dRhodT_, double rho0, double T0) {
  dRhodT = dRhodT_;
  basicSpecificMass = rho0;
  basicTemperature = T0;
  specificMassLaw = &HydraulicEnvironment::calcSpecificMassDependingOnTemperature;
}

void HydraulicEnvironment::setConstantKinematicViscosity(double nu) {
  constantKinematicViscosity = nu;
  kinematicViscosityLaw = &HydraulicEnvironment::calcConstantKinematicViscosity;
}

namespace {
// ASTM D341 transform of a viscosity in m²/s (computed on mm²/s).
double walterUbbelohdeW(double nu) { return std::log10(std::log10(nu * 1e6 + 0.8)); }
} // namespace

// Fixes a straight line of the transformed viscosity W over log10(T). For 99.2 mm²/s at 300 K, W1
// = log10(log10(100)) ≈ 0.301; for 9.2 mm²/s at 350 K, W = log10(log10(10)) = 0; the slope m is
// then 0.301 / 0.0669 ≈ 4.50, positive for a fluid that thins when heated.
void HydraulicEnvironment::setWalterUbbelohdeKinematicViscosity(double T1_, double nu1, double T2_, double nu2) {
  if (T1_ == T2_)
    throw std::invalid_argument("(HydraulicEnvironment::setWalterUbbelohdeKinematicViscosity): the two temperatures "
                                "must differ.");
  T1 = T1_;
  T2 = T2_;
  // Viscosities must lie above 0.2 mm²/s: the inner logarithm is then positive and the outer one
  // finite.
  W1 = walterUbbelohdeW(nu1);
  m = (W1 - walterUbbelohdeW(nu2)) / (std::log10(T2) - std::log10(T1));
  kinematicViscosityLaw = &HydraulicEnvironment::calcWalterUbbelohdeKinematicViscosity;
}

// The temperature is ignored, but the parameter has to stay for the method to fit the Law pointer
// type.
double HydraulicEnvironment::calcConstantSpecificMass(double) const { return constantSpecificMass; }

// dVdT is the relative change of volume per kelvin: 860 kg/m³ with 7e-4 and 50 K above the
// reference gives 860 / 1.035 ≈ 830.9.
double HydraulicEnvironment::calcVolumeDependingOnTemperature(double T) const {
  return basicSpecificMass / (1. + dVdT * (T - basicTemperature));
}

// dRhodT is an absolute slope in kg/(m³·K), negative for a fluid that expands: 860 with −0.6 and
// 50 K gives 830.
double HydraulicEnvironment::calcSpecificMassDependingOnTemperature(double T) const {
  return basicSpecificMass + dRhodT * (T - basicTemperature);
}

double HydraulicEnvironment::calcConstantKinematicViscosity(double) const { return constantKinematicViscosity; }

// Undoes the transform in reverse order. In the example of the setter, T = 350 K gives the
// exponent 0.301 − 0.301 = 0, then 10^0 = 1, 10^1 = 10 and 10 − 0.8 = 9.2 mm²/s, scaled back to
// m²/s.
double HydraulicEnvironment::calcWalterUbbelohdeKinematicViscosity(double T) const {
  return (std::pow(10., std::pow(10., m * (std::log10(T1) - std::log10(T)) + W1)) - 0.8) * 1e-6;
}

// Searches before creating, so that a missing environment can be warned of. Later calls find the
// created one and stay silent. The element must already belong to a solver, and the cast relies on
// the search by exact type.
HydraulicEnvironment *HydraulicEnvironment::of(Jorvak::Element &element) {
  auto *sys = element.getDynamicSystemSolver();
  if (auto *present = sys->findEnvironment(typeid(HydraulicEnvironment)))
    return static_cast<HydraulicEnvironment *>(present);
  // A zero density makes every line massless and the mass matrix singular: say so where it
  // starts (rigid lines then refuse to run).
  element.msg(Warn) << "No HydraulicEnvironment is given: the hydraulic elements see a fluid with all data 0."
                    << std::endl;
  return sys->getEnvironment<HydraulicEnvironment>();
}

// With E0 = 2e9 Pa, 1 % air, kappa = 1.4 and pRef = 1e5 Pa, c is about −1.714. At 1e5 Pa b·p^c ≈
// 142.9 and E ≈ 1.40e7 Pa, ruled by the air; at 1e7 Pa the term is 0.053 and E ≈ 1.92e9 Pa, close
// to pure oil. kappa must not be 0.
OilBulkModulus::OilBulkModulus(std::string name_, double E0, double pRef, double kappa, double fracAir,
                               Jorvak::Element *owner_)
    : name(std::move(name_)),
      a(E0 * (1. + fracAir)),
      b(std::pow(pRef, 1. / kappa) * fracAir * E0 / kappa),
      c(-(1. / kappa + 1.)),
      owner(owner_) {}

// The first occurrence was reported when it happened, so a count of 4 is told as 3 more. An owner
// must still be alive here, as the warning goes through it.
OilBulkModulus::~OilBulkModulus() {
  if (nearZeroCount > 1)
    warn("OilBulkModulus of \"" + name + "\": the pressure was near zero " + std::to_string(nearZeroCount - 1) +
         " more times after the first (each evaluated at p=0.1 Pa)");
}

void OilBulkModulus::warn(const std::string &text) {
  if (owner)
    owner->warnAtElement(text);
  else
    msg(Warn) << text << std::endl;
}

// The post-increment lets just the first call warn. The substitute keeps the power in operator()
// finite: with its negative exponent, p = 0 would give infinity and a negative p in general NaN.
double OilBulkModulus::nearZero(double p) {
  if (nearZeroCount++ == 0)
    warn("OilBulkModulus of \"" + name + "\": pressure near zero! Continuing anyway, using p=0.1 Pa (the pressure is " +
         Jorvak::admissibleText(p) + " Pa" +
         (owner ? " at t = " + Jorvak::admissibleText(owner->getTime()) + " s" : std::string()) +
         "; further occurrences are counted and their number is said at the end)");
  return 0.1;
}

} // namespace JorvakHydraulics
