/*
 * Computes the aerodynamic force from the air-relative velocity. The setters install two owned
 * functions, and init refuses to go on without them, so updatelaF can dereference both. updatelaF
 * turns the velocity into frame 1's axes, gets the flow angles there, evaluates the coefficients,
 * turns the force back into world coordinates and leaves it to setWorldForce to express it in the
 * frame of reference.
 */
#include "modules/physics/aerodynamics.h"

#include <algorithm>
#include <cmath>

#include "kernel/bodies/frame.h"
#include "kernel/core/dynamic_system.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "modules/physics/xml_reading.h"

using namespace talvix;

namespace JorvakPhysics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(physicsNamespace, Aerodynamics)

Aerodynamics::Aerodynamics(const std::string &name) : FluidForce(name, 3) {}

Aerodynamics::~Aerodynamics() {
  delete density;
  delete coefficient;
}

void Aerodynamics::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  FluidForce::setDynamicSystemSolver(sys);
  if (density) density->setDynamicSystemSolver(sys);
  if (coefficient) coefficient->setDynamicSystemSolver(sys);
}

void Aerodynamics::setDensityFunction(Density *f) { Jorvak::install(density, f, this, "Density"); }
void Aerodynamics::setCoefficientFunction(Coefficients *f) { Jorvak::install(coefficient, f, this, "Coefficient"); }

void Aerodynamics::initializeUsingXML(xercesc::DOMElement *element) {
  FluidForce::initializeUsingXML(element);
  auto *d = Xml::required(element, "densityFunction");
  locateDensity(d);
  auto *c = Xml::required(element, "coefficientFunction");
  Xml::optionalAtLeast(element, "referenceSurface", 0, S);
  Xml::optionalValue(element, "windSpeed", wind);
  setDensityFunction(Xml::function<Density>(d));
  setCoefficientFunction(Xml::function<Coefficients>(c));
  arrows.initializeUsingXML(element);
}

void Aerodynamics::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (!frame[0])
      if (auto *sys = dynamic_cast<Jorvak::DynamicSystem *>(parent)) frame[0] = sys->getFrameI();
    if (!density || !coefficient) throwError("A density and a coefficient function are needed!");
  }
  FluidForce::init(stage, config);
  if (density) density->init(stage, config);
  if (coefficient) coefficient->init(stage, config);
}

void Aerodynamics::updatelaF() {
  const SqrMat3 &A0 = frame[0]->evalOrientation(), &A1 = frame[1]->evalOrientation();
  const Vec3 &v = evalGlobalRelativeVelocity();
  Vec3 va;
  // The wind is given in frame 0's axes; A0 turns it into world coordinates before it is
  // subtracted.
  for (int i = 0; i < 3; ++i) va(i) = v(i) - (A0(i, 0) * wind(0) + A0(i, 1) * wind(1) + A0(i, 2) * wind(2));
  const double s = std::sqrt(va(0) * va(0) + va(1) * va(1) + va(2) * va(2));
  Vec3 y;
  // Multiplies by the transposed A1, which takes world coordinates to frame 1's axes.
  for (int i = 0; i < 3; ++i) y(i) = A1(0, i) * va(0) + A1(1, i) * va(1) + A1(2, i) * va(2);
  // Rounding can push y(1) / s just past ±1, where asin gives NaN, hence the clamp. At rest the
  // quotient would be 0 / 0, so alpha is set to 0.
  const double alpha = s > 1e-13 ? std::asin(std::max(-1.0, std::min(1.0, y(1) / s))) : 0;
  const double beta = std::atan2(-y(2), y(0));
  Vec2 angles;
  angles(0) = beta;
  angles(1) = alpha;
  const Vec3 c = (*coefficient)(angles);
  const double ca = std::cos(alpha), sa = std::sin(alpha), cb = std::cos(beta), sb = std::sin(beta);
  // With both angles 0 the three lines give (-c(0), c(1), c(2)): drag against x, lift along y,
  // side force along z.
  const double fx = -cb * ca * c(0) - cb * sa * c(1) + sb * c(2);
  const double fy = -sa * c(0) + ca * c(1);
  const double fz = sb * ca * c(0) + sb * sa * c(1) + cb * c(2);
  const double k = 0.5 * fluidDensity(*density, height()) * S * s * s;
  Vec3 f;
  for (int i = 0; i < 3; ++i) f(i) = k * (A1(i, 0) * fx + A1(i, 1) * fy + A1(i, 2) * fz);
  setWorldForce(f);
  updlaF = false;
}

} // namespace JorvakPhysics
