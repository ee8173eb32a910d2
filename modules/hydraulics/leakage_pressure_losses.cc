/*
 * Evaluates the leakage laws of a plane, an eccentric and an exact annular gap. The first call
 * binds the gap and stores the conductance and the drag coefficients; later calls combine these
 * with the current surface velocities in apply. Gap dimensions, fluid data and eccentricity
 * therefore have to be final before the first evaluation.
 */
#include "modules/hydraulics/leakage_pressure_losses.h"

#include <cmath>

#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/leakage_gap.h"
#include "modules/hydraulics/pipe_data.h"
#include "modules/hydraulics/xml_reading.h"

namespace JorvakHydraulics {

double PlaneLeakagePressureLoss::operator()(const double &arg) {
  if (!constantsReady) {
    const LeakageGap &g = bindGap();
    const double h = g.getGapHeight(), w = g.getGapWidth();
    // The height enters cubed: at the same pressure difference, half the height leaks an eighth as
    // much.
    G = w * h * h * h / (12 * fluid().getSpecificMass() * fluid().getKinematicViscosity());
    couette = w * h / 2;
    constantsReady = true;
  }
  return apply(arg, couette * (gap->evalSurface1Velocity() + gap->evalSurface2Velocity()), G);
}

void EccentricCircularLeakagePressureLoss::initializeUsingXML(xercesc::DOMElement *element) {
  CircularLeakagePressureLoss::initializeUsingXML(element);
  // Relative to the gap height: the shaft touches the bore at 1.
  eccentricity = Xml::requiredWithin(element, "eccentricity", 0, 1);
}

double EccentricCircularLeakagePressureLoss::operator()(const double &arg) {
  if (!constantsReady) {
    const LeakageGap &g = bindGap();
    const double h = g.getGapHeight(), ri = g.getInnerRadius();
    const double e3 = eccentricity * eccentricity * eccentricity;
    G = (1 + 1.5 * e3) * 2 * pi * ri * h * h * h / (12 * fluid().getSpecificMass() * fluid().getKinematicViscosity());
    // The plane coefficient w·h/2 with w = 2·π·r_i.
    couette = pi * ri * h;
    constantsReady = true;
  }
  return apply(arg, couette * (gap->evalSurface1Velocity() + gap->evalSurface2Velocity()), G);
}

double RealCircularLeakagePressureLoss::operator()(const double &arg) {
  if (!constantsReady) {
    const LeakageGap &g = bindGap();
    const double ri = g.getInnerRadius(), ro = g.getOuterRadius();
    const double eta = fluid().getSpecificMass() * fluid().getKinematicViscosity();
    const double ri2 = ri * ri, ro2 = ro * ro, dr2 = ro2 - ri2;
    G = pi / (8 * eta) * (ro2 * ro2 - ri2 * ri2 - dr2 * dr2 / std::log(ro / ri));
    const double D = std::log(ri / ro);
    // D is negative since r_i < r_o. K1 + K2 = π·(r_o² − r_i²), so two surfaces moving at the same
    // speed drag along that speed times the ring area.
    K1 = -pi / 2 * (dr2 + 2 * ri2 * D) / D;
    K2 = pi / 2 * (dr2 + 2 * ro2 * D) / D;
    constantsReady = true;
  }
  return apply(arg, K1 * gap->evalSurface1Velocity() + K2 * gap->evalSurface2Velocity(), G);
}

} // namespace JorvakHydraulics
