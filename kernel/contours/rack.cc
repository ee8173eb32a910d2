#include "kernel/contours/rack.h"

#include <cmath>

#include "kernel/contours/rigid_contour.h"
#include "kernel/contours/shape_xml.h"
#include "kernel/core/object_factory.h"
#include "visualisation/gears.h"

using talvix::Vec2;
using talvix::Vec3;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, Rack)

Rack::Rack(const std::string &name, Frame *R) : GearContour(name, R) {}
Rack::~Rack() = default;

void Rack::initializeUsingXML(xercesc::DOMElement *element) {
  GearContour::initializeUsingXML(element);
  height = shape_xml::Xml::requiredAbove(element, "height", 0);
  if (auto body = shape_xml::coloredBody<Glimra::Rack>(element)) glimraRigidBody = body;
}

void Rack::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    const double sa = std::sin(pressureAngle), ca = std::cos(pressureAngle);
    const double sb = std::sin(helixAngle), cb = std::cos(helixAngle);
    halfToothThickness = (M_PI * module / cb * 0.5 - backlash) * 0.5;
    faceEdge = helixAngle >= 0 ? -0.5 * width : 0.5 * width;
    // m / (sin(alpha_t) cos(alpha_t)): in a transverse section, the distance along x between
    // the meshing point and the reference point of a flank touched at height +-m.
    const double d = (cb * cb + (sb * sa) * (sb * sa)) * (module / ca) / cb / sa;
    meshLimitOuter = d - std::tan(helixAngle) * faceEdge;
    meshLimitInner = d + std::tan(helixAngle) * faceEdge;
  } else if (stage == plotting) {
    if (auto drawn = drawingToAdjust<Glimra::Rack>()) {
      copySettingsTo(*drawn);
      drawn->setHeight(height);
    }
  }
  GearContour::init(stage, config);
}

Vec3 Rack::evalKrPS(const Vec2 &zeta) {
  const double eta = zeta(0), xi = zeta(1), iota = flank;
  const double sa = std::sin(pressureAngle), ca = std::cos(pressureAngle);
  const double sb = std::sin(helixAngle), cb = std::cos(helixAngle);
  return Vec3({tooth * M_PI * module / cb + iota * halfToothThickness + xi * sb - eta * sa * cb, iota * eta * ca,
               eta * sa * sb + xi * cb});
}

bool Rack::flankReaches(const Vec2 &zeta, double tolerance) const {
  // A helical rack's contact point is placed across the face by its mesh limits.
  if (helixAngle != 0) return true;
  // eta is the arc length along the profile, which rises by cos(alpha) of it.
  return std::fabs(zeta(0)) <= module / std::cos(pressureAngle) + tolerance;
}

Vec3 Rack::evalKs(const Vec2 &) {
  const double sa = std::sin(pressureAngle), ca = std::cos(pressureAngle);
  return Vec3({-sa * std::cos(helixAngle), flank * ca, sa * std::sin(helixAngle)});
}

Vec3 Rack::evalKt(const Vec2 &) { return Vec3({std::sin(helixAngle), 0, std::cos(helixAngle)}); }

} // namespace Jorvak
