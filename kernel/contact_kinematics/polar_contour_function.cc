/*
 * Evaluates a planar curve and its first two derivatives from a scalar radius function of the
 * angle. The value and derivative methods first go through update(), which samples sine, cosine,
 * r, r' and r'' together, then combine these shared values by the product rule.
 */
#include "kernel/contact_kinematics/polar_contour_function.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "kernel/functions/function_utils.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PolarContourFunction)

PolarContourFunction::PolarContourFunction() = default;
PolarContourFunction::~PolarContourFunction() = default;

void PolarContourFunction::setRadiusFunction(Function<double(double)> *f) {
  install(radius, f, this, "r", "function");
}

void PolarContourFunction::initializeUsingXML(xercesc::DOMElement *element) {
  Function<Vec3(double)>::initializeUsingXML(element);
  setRadiusFunction(createChildFunction<Function<double(double)>>(element, "radiusFunction"));
}

void PolarContourFunction::init(InitStage stage, const InitConfigSet &config) {
  Function<Vec3(double)>::init(stage, config);
  // Going through radiusFunction() makes a missing radius function throw here, during
  // initialisation.
  radiusFunction().init(stage, config);
}

Function<double(double)> &PolarContourFunction::radiusFunction() {
  // An unset radius is a set-up error of the model, not a crash.
  if (!radius) throw std::runtime_error("(PolarContourFunction): no radius function is set");
  return *radius;
}

void PolarContourFunction::update(double phi) {
  // parDer after operator() at the same phi returns here without sampling again.
  if (std::fabs(phi - phiCached) <= std::numeric_limits<double>::epsilon()) return;
  Function<double(double)> &f = radiusFunction();
  phiCached = phi;
  s = std::sin(phi);
  c = std::cos(phi);
  r = f(phi);
  rd = f.parDer(phi);
  rdd = f.parDerDirDer(1, phi);
}

Vec3 PolarContourFunction::operator()(const double &phi) {
  update(phi);
  return Vec3({r * c, r * s, 0});
}

Vec3 PolarContourFunction::parDer(const double &phi) {
  update(phi);
  return Vec3({rd * c - r * s, rd * s + r * c, 0});
}

Vec3 PolarContourFunction::parDerDirDer(const double &dir, const double &phi) {
  update(phi);
  // For phi = 0, r = 2, r' = 0.5, r'' = 0 and dir = 1 this gives (-2, 1, 0): the centripetal part
  // -r and the cross term 2 r'.
  return Vec3({dir * ((rdd - r) * c - 2 * rd * s), dir * ((rdd - r) * s + 2 * rd * c), dir * 0});
}

} // namespace Jorvak
