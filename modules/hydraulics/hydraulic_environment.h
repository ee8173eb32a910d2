#ifndef JORVAK_HYDRAULICS_HYDRAULIC_ENVIRONMENT_H
#define JORVAK_HYDRAULICS_HYDRAULIC_ENVIRONMENT_H

// The fluid of all hydraulic elements of a system: pressure level, temperature, specific mass,
// kinematic viscosity and compressibility. Specific mass and viscosity are laws of the
// temperature, evaluated once at fluidTemperature when the XML is read (initializeFluidData).
// Lines and nodes fetch the one environment of their system solver at resolveStringRef;
// when the model gave none the solver creates a default one, all of whose values are 0
// (the first element that creates it warns).

#include <cmath>
#include <string>

#include "kernel/core/environment.h"
#include "matrix/atom.h"
#include "modules/hydraulics/export.h"

namespace Jorvak {
class DynamicSystemSolver;
class Element;
}

namespace JorvakHydraulics {

class JORVAK_HYDRAULICS_EXPORT HydraulicEnvironment : public Jorvak::Environment {
 public:
  HydraulicEnvironment() = default;
  //! Reads the fluid data (all children required) and ends with initializeFluidData. A law
  //! element whose first child is no known law, and a Walter–Ubbelohde law with two equal
  //! temperatures, are refused there.
  void initializeUsingXML(xercesc::DOMElement *element) override;
  ~HydraulicEnvironment() override;
  //! ρ and ν at fluidTemperature, then the summary on the info stream. Throws when no law
  //! was chosen for one of them.
  virtual void initializeFluidData();

  void setConstantSpecificMass(double rho);
  void setVolumeDependingOnTemperature(double dVdT, double rho0, double T0);
  void setSpecificMassDependingOnTemperature(double dRhodT, double rho0, double T0);
  void setConstantKinematicViscosity(double nu);
  //! Walter–Ubbelohde (ASTM D341) through (T1, ν1) and (T2, ν2); T1 = T2 is refused.
  void setWalterUbbelohdeKinematicViscosity(double T1, double nu1, double T2, double nu2);

  double calcConstantSpecificMass(double T) const;
  double calcVolumeDependingOnTemperature(double T) const;
  double calcSpecificMassDependingOnTemperature(double T) const;
  double calcConstantKinematicViscosity(double T) const;
  double calcWalterUbbelohdeKinematicViscosity(double T) const;

  void setEnvironmentPressure(double p) { environmentPressure = p; }
  void setFluidTemperature(double T) { fluidTemperature = T; }
  void setBasicBulkModulus(double E) { basicBulkModulus = E; }
  void setKappa(double k) { kappa = k; }

  double getEnvironmentPressure() const { return environmentPressure; }
  double getFluidTemperature() const { return fluidTemperature; }
  double getBasicBulkModulus() const { return basicBulkModulus; }
  //! The basic bulk modulus that user (a node or an elastic line) divides by; one that is
  //! not positive (never set in a network built in code, or set so) is refused as an error of
  //! user.
  double basicBulkModulusFor(const Jorvak::Element &user) const;
  double getKappa() const { return kappa; }
  double getSpecificMass() const { return specificMass; }
  double getKinematicViscosity() const { return kinematicViscosity; }

  //! The environment of the system of element (created with zero data when the model has
  //! none: then a warning goes to element's warn stream, once per system).
  static HydraulicEnvironment *of(Jorvak::Element &element);

 private:
  using Law = double (HydraulicEnvironment::*)(double) const;
  double environmentPressure{0}, fluidTemperature{0}, basicBulkModulus{0}, kappa{0};
  Law specificMassLaw{nullptr}, kinematicViscosityLaw{nullptr};
  double constantSpecificMass{0}, basicSpecificMass{0}, basicTemperature{0}, dVdT{0}, dRhodT{0};
  double constantKinematicViscosity{0}, T1{0}, W1{0}, T2{0}, m{0};
  double specificMass{0}, kinematicViscosity{0};
};

//! Effective bulk modulus of oil with entrained air, E(p) = a/(b·p^c + 1) with a = E0(1+f),
//! b = p0^(1/κ)·f·E0/κ, c = −(1/κ + 1). Pressures at or below 0.1 Pa are evaluated at 0.1 Pa.
//! Without air (f = 0) the modulus is E0 at every pressure: the pressure is not looked at.
//! The first pressure near zero is warned of (located at the owner, when one is given, with the
//! pressure and the time); the further ones are counted and their number is said once, when the
//! law goes with its owner at the end of the run: a pressure that stays near zero would
//! otherwise write a line at every evaluation.
class JORVAK_HYDRAULICS_EXPORT OilBulkModulus : virtual public talvix::Atom {
 public:
  OilBulkModulus(std::string name, double E0, double pRef, double kappa, double fracAir,
                 Jorvak::Element *owner = nullptr);
  ~OilBulkModulus() override;
  // Inline: the network's flat form evaluates it once per node and evaluation.
  double operator()(double p) {
    // Without air the modulus is constant: no power to take on every evaluation.
    if (b == 0) return a;
    if (p <= 0.1) p = nearZero(p);
    return a / (b * std::pow(p, c) + 1.);
  }
  //! How often a pressure near zero was met.
  unsigned long long getNearZeroCount() const { return nearZeroCount; }

 private:
  //! Counts a pressure near zero and warns of the first; the pressure used instead.
  double nearZero(double p);
  void warn(const std::string &text);
  std::string name;
  double a, b, c;
  Jorvak::Element *owner;
  unsigned long long nearZeroCount{0};
};

} // namespace JorvakHydraulics

#endif
