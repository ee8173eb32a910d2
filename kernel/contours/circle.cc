/*
 * Describes a circle in its frame's x-y plane by zeta(0), the angle along the curve, and zeta(1),
 * which moves no point but tilts the normal out of the plane. Points, tangents and normals are
 * computed in frame coordinates, and evalPosition and evalWn carry them to the world. The normals
 * share sign, which follows solid: +1 points them outwards, -1 towards the centre.
 */
#include "kernel/contours/circle.h"

#include <cmath>

#include "kernel/contours/shape_util.h"
#include "kernel/contours/shape_xml.h"
#include "kernel/core/object_factory.h"
#include "kernel/utils/glimra_settings.h"
#include "kernel/utils/utils.h"
#include "visualisation/frustum.h"

using talvix::Vec2;
using talvix::Vec3;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, Circle)

Circle::Circle(const std::string &name, double r_, bool solid_, Frame *R)
    : RigidContour(name, R), r(r_), solid(solid_), sign(solid_ ? 1 : -1) {}

Circle::~Circle() = default;

void Circle::init(InitStage stage, const InitConfigSet &config) {
  // Derived again from solid, so that a value changed since construction still reaches the
  // normals.
  if (stage == preInit) sign = solid ? 1 : -1;
  if (stage == plotting) {
    // A frustum of height 0 is a flat disc.
    if (auto disc = drawingToAdjust<Glimra::Frustum>()) {
      disc->setBaseRadius(r);
      disc->setTopRadius(r);
      disc->setHeight(0);
    }
  }
  RigidContour::init(stage, config);
}

// Takes only the general drawing settings; the radii and the height follow in init at the plotting
// stage.
void Circle::enableGlimra(const GlimraColoredBody &settings) {
  auto disc = Glimra::ObjectFactory::create<Glimra::Frustum>();
  settings.initializeObject(disc);
  glimraRigidBody = disc;
}

void Circle::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  r = shape_xml::Xml::requiredAbove(element, "radius", 0);
  shape_xml::optional(element, "solid", solid);
  sign = solid ? 1 : -1;
  if (auto body = shape_xml::coloredBody<Glimra::Frustum>(element)) glimraRigidBody = body;
}

Vec3 Circle::evalPosition(const Vec2 &zeta) { return shape_util::positionInWorld(reference(), evalKrPS(zeta)); }
Vec3 Circle::evalWn(const Vec2 &zeta) { return shape_util::toWorld(reference(), evalKn(zeta)); }
Vec3 Circle::evalParDer2Wu(const Vec2 &) { return zero3; }
Vec3 Circle::evalWt(const Vec2 &) { return zero3; }

// The height K(2) above the circle's plane is dropped, and the second parameter comes back as 0,
// the normal lying in the plane.
Vec2 Circle::evalZeta(const Vec3 &WrPoint) {
  const Vec3 K = shape_util::inFrameNow(reference(), WrPoint);
  return Vec2({ArcTan(K(0), K(1)), 0});
}

Vec3 Circle::evalKrPS(const Vec2 &zeta) { return Vec3({r * std::cos(zeta(0)), r * std::sin(zeta(0)), 0}); }
Vec3 Circle::evalKs(const Vec2 &zeta) { return Vec3({-r * std::sin(zeta(0)), r * std::cos(zeta(0)), 0}); }
// Zero because the contour point does not depend on zeta(1).
Vec3 Circle::evalKt(const Vec2 &) { return zero3; }
Vec3 Circle::evalKu(const Vec2 &zeta) { return Vec3({-std::sin(zeta(0)), std::cos(zeta(0)), 0}); }

// Equals n x u for either sign. With sign = -1 at zeta = (0, 0), n = (-1, 0, 0) and u = (0, 1, 0)
// give v = (0, 0, -1).
Vec3 Circle::evalKv(const Vec2 &zeta) {
  const double ce = std::cos(zeta(0)), se = std::sin(zeta(0)), cx = std::cos(zeta(1)), sx = std::sin(zeta(1));
  return Vec3({-sign * ce * sx, -sign * se * sx, sign * cx});
}

Vec3 Circle::evalKn(const Vec2 &zeta) {
  const double ce = std::cos(zeta(0)), se = std::sin(zeta(0)), cx = std::cos(zeta(1)), sx = std::sin(zeta(1));
  return Vec3({sign * ce * cx, sign * se * cx, sign * sx});
}

Vec3 Circle::evalParDer1Kn(const Vec2 &zeta) {
  const double f = sign * std::cos(zeta(1));
  return Vec3({-f * std::sin(zeta(0)), f * std::cos(zeta(0)), 0});
}

// Differentiating the normal by zeta(1) gives exactly the second tangent, so changes to evalKn and
// evalKv must go together.
Vec3 Circle::evalParDer2Kn(const Vec2 &zeta) { return evalKv(zeta); }
Vec3 Circle::evalParDer1Ku(const Vec2 &zeta) { return Vec3({-std::cos(zeta(0)), -std::sin(zeta(0)), 0}); }
Vec3 Circle::evalParDer2Ku(const Vec2 &) { return zero3; }

Vec3 Circle::evalParDer1Kv(const Vec2 &zeta) {
  const double f = sign * std::sin(zeta(1));
  return Vec3({f * std::sin(zeta(0)), -f * std::cos(zeta(0)), 0});
}

Vec3 Circle::evalParDer2Kv(const Vec2 &zeta) {
  const Vec3 n = evalKn(zeta);
  return Vec3({-n(0), -n(1), -n(2)});
}

} // namespace Jorvak
