/*
 * Computes the pressure loss of a closable line from the volume flow Q and the line's current
 * opening, with one law per class. The first evaluation combines parameters, pipe data and fluid
 * data into constants and sets constantsReady; later calls read only the regularized opening and
 * Q. A parameter changed after that first call therefore no longer reaches the cached constants.
 * Most laws grow with the signed square of the flow, while the gap law is linear in it.
 */
#include "modules/hydraulics/closable_pressure_losses.h"

#include <cmath>
#include <sstream>

#include "modules/hydraulics/pipe_data.h"
#include "modules/hydraulics/xml_reading.h"

namespace JorvakHydraulics {

namespace {

// Keeps the direction of the flow: Q = −2 gives −4, where a plain square would lose the sign.
double signedSquare(double Q) { return Q * std::abs(Q); }

// A ball smaller than the seat bore falls through it: the seat geometry has no solution.
void checkBallFitsSeat(const Jorvak::Element &law, double rBall, double d) {
  // Equality passes: a ball exactly as wide as the bore has its centre in the plane of the ring.
  if (rBall < d / 2) {
    std::ostringstream s;
    s << "ballRadius " << rBall << " m is smaller than half the line diameter " << d << " m: the ball cannot seat.";
    law.throwError(s.str());
  }
}

} // namespace

// ---- Relative area ------------------------------------------------------------------------

void RelativeAreaZetaClosablePressureLoss::initializeUsingXML(xercesc::DOMElement *element) {
  ClosablePressureLoss::initializeUsingXML(element);
  zeta = Xml::requiredAtLeast(element, "zeta", 0);
  // A negative zetaNegative stands for "as zeta".
  Xml::optionalValue(element, "zetaNegative", zetaNegative);
}

double RelativeAreaZetaClosablePressureLoss::operator()(const double &Q) {
  if (!constantsReady) {
    // Scales the parameters in place, so running this twice would apply k twice. zeta comes first
    // because a negative zetaNegative copies the scaled value: with k = 2, zeta = 3 and
    // zetaNegative = −1 both become 6.
    const double k = pipeData(closableLine(), fluid()).kZeta();
    zeta *= k;
    zetaNegative = zetaNegative >= 0 ? zetaNegative * k : zeta;
    constantsReady = true;
  }
  const double x = closable->evalRegularizedValue();
  return (Q >= 0 ? zeta : zetaNegative) * signedSquare(Q) / (x * x);
}

// ---- Relative alpha -----------------------------------------------------------------------

void RelativeAlphaClosablePressureLoss::initializeUsingXML(xercesc::DOMElement *element) {
  ClosablePressureLoss::initializeUsingXML(element);
  // The loss divides by alpha².
  alpha = Xml::requiredAbove(element, "alpha", 0);
}

double RelativeAlphaClosablePressureLoss::operator()(const double &Q) {
  if (!constantsReady) {
    kZeta = pipeData(closableLine(), fluid()).kZeta();
    alpha2 = alpha * alpha;
    constantsReady = true;
  }
  // The opening is capped at 1: for alpha = 1 the factor below is 0 there and would turn negative
  // beyond it, making the loss drive the flow.
  double x = closable->evalRegularizedValue();
  if (x > 1) x = 1;
  return (1 / (alpha2 * x * x) - 1) * kZeta * signedSquare(Q);
}

// ---- Gap height ---------------------------------------------------------------------------

void GapHeightClosablePressureLoss::initializeUsingXML(xercesc::DOMElement *element) {
  ClosablePressureLoss::initializeUsingXML(element);
  length = Xml::requiredAbove(element, "length", 0);
  width = Xml::requiredAbove(element, "width", 0);
}

double GapHeightClosablePressureLoss::operator()(const double &Q) {
  if (!constantsReady) {
    // Laminar flow through a flat gap: the loss is linear in Q and goes with 1/x³, so half the
    // height means eight times the loss.
    K = 12 * pipeData(closableLine(), fluid()).eta() * length / width;
    constantsReady = true;
  }
  const double x = closable->evalRegularizedValue();
  return K * Q / (x * x * x);
}

// ---- Reynolds -----------------------------------------------------------------------------

double ReynoldsClosablePressureLoss::lambda(double Re) {
  // Below Re = 0.1 the power law is replaced by its tangent at that point; value (about 0.5626)
  // and slope agree there. Without it lambda would be infinite at Re = 0, that is at zero flow;
  // the tangent gives about 0.703.
  return Re >= 0.1 ? 0.3164 * std::pow(Re, -0.25) : 0.703309506670394 - 1.406619013340788 * Re;
}

double ReynoldsClosablePressureLoss::operator()(const double &Q) {
  if (!constantsReady) {
    const PipeData p = pipeData(closableLine(), fluid());
    nu = p.nu;
    halfRhoL = p.rho * p.L / 2;
    constantsReady = true;
  }
  // The opening serves as the diameter of a circular passage, for the area as well as for Re. At
  // equal lambda, half the opening gives 32 times the loss.
  const double x = closable->evalRegularizedValue();
  const double Ax = pi * x * x / 4;
  const double Re = std::abs(Q) * x / (Ax * nu);
  return lambda(Re) * halfRhoL / x * signedSquare(Q) / (Ax * Ax);
}

// ---- Check-valve laws ---------------------------------------------------------------------

double IdelchickCheckvalveClosablePressureLoss::operator()(const double &Q) {
  if (!constantsReady) {
    const PipeData p = pipeData(closableLine(), fluid());
    d = p.d;
    kZeta = p.kZeta();
    constantsReady = true;
  }
  // The law's zeta takes the lift relative to the bore, hence the division by d.
  return zeta(closable->evalRegularizedValue() / d) * kZeta * signedSquare(Q);
}

void ConeCheckvalveClosablePressureLoss::initializeUsingXML(xercesc::DOMElement *element) {
  CheckvalveClosablePressureLoss::initializeUsingXML(element);
  alpha = Xml::requiredValue<double>(element, "alpha");
}

double ConeCheckvalveClosablePressureLoss::operator()(const double &Q) {
  if (!constantsReady) {
    const PipeData p = pipeData(closableLine(), fluid());
    // Must come before the square root below, whose argument is negative for too small a ball.
    checkBallFitsSeat(*this, ballRadius, p.d);
    r2 = ballRadius * ballRadius;
    // Distance of the seated ball's centre from the plane of the ring. With it x² + 2·s·x + r² is
    // the squared distance from the lifted centre to the ring's edge: r = 5, d = 6, x = 1 give s =
    // 4 and 34 = 5² + 3².
    const double s = std::sqrt(r2 - p.d * p.d / 4);
    s2 = 2 * s;
    s4 = 4 * s;
    ss4 = 4 * s * s;
    Kb = p.rho / (2 * alpha * alpha * pi * pi);
    constantsReady = true;
  }
  const double x = closable->evalRegularizedValue();
  const double x2 = x * x;
  return Kb * (x2 + s2 * x + r2) / ((x2 + s4 * x + ss4) * x2 * x2) * signedSquare(Q);
}

void GammaCheckvalveClosablePressureLoss::initializeUsingXML(xercesc::DOMElement *element) {
  CheckvalveClosablePressureLoss::initializeUsingXML(element);
  alpha = Xml::requiredValue<double>(element, "alpha");
  gamma = Xml::requiredValue<double>(element, "gamma");
}

// The area of a circle of radius ballRadius·sin(gamma); 30° gives a quarter of the ball's
// cross-section. The sine is taken afresh because the valve asks for this area during init, when
// sinGamma may not be set yet.
double GammaCheckvalveClosablePressureLoss::calcBallForceArea() {
  const double s = std::sin(gamma);
  return pi * ballRadius * ballRadius * s * s;
}

double GammaCheckvalveClosablePressureLoss::operator()(const double &Q) {
  if (!constantsReady) {
    // Kb needs the fluid's density but no pipe dimensions, so the returned line is not used.
    closableLine();
    sinGamma = std::sin(gamma);
    cosGamma = std::cos(gamma);
    Kb = fluid().getSpecificMass() / (2 * alpha * alpha * pi * pi);
    constantsReady = true;
  }
  const double x = closable->evalRegularizedValue();
  // pi·a takes the place of the flow area, with pi² already contained in Kb. For gamma = 45°, a
  // radius of 5 mm and x = 1 mm, a is 1·(10 + 1.41) = 11.41 mm².
  const double a = x * (2 * ballRadius * sinGamma / cosGamma + x * sinGamma / (cosGamma * cosGamma));
  return Kb / (a * a) * signedSquare(Q);
}

} // namespace JorvakHydraulics
