/*
 * Gives closed forms for a ball centred at R's origin and a cylinder about R's z axis. In both,
 * zeta(0) is the angle about z; zeta(1) is the latitude on the ball and the height on the
 * cylinder. The K functions feed the world quantities of the rigid contour, and the ball converts
 * its position and normal directly. Reading the XML creates the optional drawing, and the plotting
 * stage gives it its final size before the rigid contour adds it to a group.
 */
#include "kernel/contours/sphere.h"

#include <cmath>

#include "kernel/bodies/frame.h"
#include "kernel/contours/shape_util.h"
#include "kernel/contours/shape_xml.h"
#include "kernel/core/object_factory.h"
#include "visualisation/cylinder.h"
#include "visualisation/sphere.h"

using talvix::Vec2;
using talvix::Vec3;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, Sphere)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, Cylinder)

Sphere::Sphere(const std::string &name, double r_, Frame *R) : RigidContour(name, R), r(r_) {}
Sphere::~Sphere() = default;

void Sphere::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  // Zero is refused as well: the tangents scale with r and would vanish.
  r = shape_xml::Xml::requiredAbove(element, "radius", 0);
  // Without the child element the existing drawing pointer is left alone.
  if (auto body = shape_xml::coloredBody<Glimra::Sphere>(element)) glimraRigidBody = body;
}

void Sphere::init(InitStage stage, const InitConfigSet &config) {
  // The null result covers both a missing drawing and a plot feature that is off. The radius is
  // set before the base call, which may hand over or drop the drawing.
  if (stage == plotting)
    if (auto ball = drawingToAdjust<Glimra::Sphere>()) ball->setRadius(r);
  RigidContour::init(stage, config);
}

Vec3 Sphere::evalPosition(const Vec2 &zeta) { return shape_util::positionInWorld(reference(), evalKrPS(zeta)); }
Vec3 Sphere::evalWn(const Vec2 &zeta) { return shape_util::toWorld(reference(), evalKn(zeta)); }
// Ku does not depend on the latitude, so its derivative is zero in any orientation and R need not
// be asked.
Vec3 Sphere::evalParDer2Wu(const Vec2 &) { return zero3; }

// Dividing by the distance projects the point radially, so it need not lie on the surface. The
// angle lies in [-pi, pi], the latitude in [-pi/2, pi/2].
Vec2 Sphere::evalZeta(const Vec3 &WrPoint) {
  const Vec3 K = shape_util::inFrameNow(reference(), WrPoint);
  const double d = std::sqrt(K(0) * K(0) + K(1) * K(1) + K(2) * K(2));
  // The centre has no latitude; it maps to (0, 0).
  return Vec2({std::atan2(K(1), K(0)), d > 0 ? std::asin(K(2) / d) : 0.0});
}

// With r = 2 and zeta = (pi/2, pi/6) the point is (0, 1.732, 1); evalZeta() leads back from there,
// as atan2(1.732, 0) = pi/2 and asin(1/2) = pi/6.
Vec3 Sphere::evalKrPS(const Vec2 &zeta) {
  const double ce = std::cos(zeta(0)), se = std::sin(zeta(0)), cx = std::cos(zeta(1)), sx = std::sin(zeta(1));
  return Vec3({r * ce * cx, r * se * cx, r * sx});
}

// Its length r cos(zeta(1)) shrinks to zero at the poles.
Vec3 Sphere::evalKs(const Vec2 &zeta) {
  const double f = r * std::cos(zeta(1));
  return Vec3({-f * std::sin(zeta(0)), f * std::cos(zeta(0)), 0});
}

Vec3 Sphere::evalKt(const Vec2 &zeta) {
  const double ce = std::cos(zeta(0)), se = std::sin(zeta(0)), cx = std::cos(zeta(1)), sx = std::sin(zeta(1));
  return Vec3({-r * ce * sx, -r * se * sx, r * cx});
}

// Written without normalising Ks, so it stays a unit vector at the poles, where the default would
// divide by a vanishing length.
Vec3 Sphere::evalKu(const Vec2 &zeta) { return Vec3({-std::sin(zeta(0)), std::cos(zeta(0)), 0}); }

Vec3 Sphere::evalKv(const Vec2 &zeta) {
  const double ce = std::cos(zeta(0)), se = std::sin(zeta(0)), cx = std::cos(zeta(1)), sx = std::sin(zeta(1));
  return Vec3({-ce * sx, -se * sx, cx});
}

// Points outwards and equals KrPS / r, with no cross product of tangents needed.
Vec3 Sphere::evalKn(const Vec2 &zeta) {
  const double ce = std::cos(zeta(0)), se = std::sin(zeta(0)), cx = std::cos(zeta(1)), sx = std::sin(zeta(1));
  return Vec3({ce * cx, se * cx, sx});
}

Vec3 Sphere::evalParDer1Kn(const Vec2 &zeta) {
  const double cx = std::cos(zeta(1));
  return Vec3({-cx * std::sin(zeta(0)), cx * std::cos(zeta(0)), 0});
}

// Raising the latitude turns n towards v, so the derivative of n is v itself, and evalParDer2Kv()
// returns -n in turn.
Vec3 Sphere::evalParDer2Kn(const Vec2 &zeta) { return evalKv(zeta); }
Vec3 Sphere::evalParDer1Ku(const Vec2 &zeta) { return Vec3({-std::cos(zeta(0)), -std::sin(zeta(0)), 0}); }
Vec3 Sphere::evalParDer2Ku(const Vec2 &) { return zero3; }

Vec3 Sphere::evalParDer1Kv(const Vec2 &zeta) {
  const double sx = std::sin(zeta(1));
  return Vec3({sx * std::sin(zeta(0)), -sx * std::cos(zeta(0)), 0});
}

Vec3 Sphere::evalParDer2Kv(const Vec2 &zeta) {
  const Vec3 n = evalKn(zeta);
  return Vec3({-n(0), -n(1), -n(2)});
}

Cylinder::Cylinder(const std::string &name, double r_, double height_, Frame *R)
    : RigidContour(name, R), r(r_), height(height_) {}
Cylinder::~Cylinder() = default;

void Cylinder::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  r = shape_xml::Xml::requiredAbove(element, "radius", 0);
  // Unlike the radius, a height of zero is accepted.
  height = shape_xml::Xml::requiredAtLeast(element, "height", 0);
  // The result is ignored on purpose: when the child is absent, solid keeps its value.
  shape_xml::optional(element, "solid", solid);
  if (auto body = shape_xml::coloredBody<Glimra::Cylinder>(element)) {
    // These unit sizes last only until init() sets r and height at the plotting stage.
    body->setRadius(1);
    body->setHeight(1);
    glimraRigidBody = body;
  }
}

void Cylinder::init(InitStage stage, const InitConfigSet &config) {
  if (stage == plotting) {
    // The drawn cylinder's axis is its z axis, turned onto R's z axis.
    if (auto drawn = drawingToAdjust<Glimra::Cylinder>()) {
      drawn->setInitialRotation(M_PI / 2, 0, 0);
      drawn->setRadius(r);
      drawn->setHeight(height);
    }
  }
  RigidContour::init(stage, config);
}

Vec3 Cylinder::evalParDer2Wu(const Vec2 &) { return zero3; }
// The height counts from R's origin and is not limited to the cylinder's extent here. With r = 2,
// zeta = (pi/2, 3) gives (0, 2, 3).
Vec3 Cylinder::evalKrPS(const Vec2 &zeta) { return Vec3({r * std::cos(zeta(0)), r * std::sin(zeta(0)), zeta(1)}); }
Vec3 Cylinder::evalKs(const Vec2 &zeta) { return Vec3({-r * std::sin(zeta(0)), r * std::cos(zeta(0)), 0}); }
// Already of unit length and perpendicular to Ks, so Kv is the same vector.
Vec3 Cylinder::evalKt(const Vec2 &) { return ez; }
Vec3 Cylinder::evalKu(const Vec2 &zeta) { return Vec3({-std::sin(zeta(0)), std::cos(zeta(0)), 0}); }
Vec3 Cylinder::evalKv(const Vec2 &) { return ez; }
Vec3 Cylinder::evalKn(const Vec2 &zeta) { return Vec3({std::cos(zeta(0)), std::sin(zeta(0)), 0}); }
// Along the angle n turns into u and u into -n, while v stays constant. Nothing in this frame
// depends on the height, hence the zero derivatives.
Vec3 Cylinder::evalParDer1Kn(const Vec2 &zeta) { return evalKu(zeta); }
Vec3 Cylinder::evalParDer2Kn(const Vec2 &) { return zero3; }
Vec3 Cylinder::evalParDer1Ku(const Vec2 &zeta) { return Vec3({-std::cos(zeta(0)), -std::sin(zeta(0)), 0}); }
Vec3 Cylinder::evalParDer2Ku(const Vec2 &) { return zero3; }
Vec3 Cylinder::evalParDer1Kv(const Vec2 &) { return zero3; }
Vec3 Cylinder::evalParDer2Kv(const Vec2 &) { return zero3; }

} // namespace Jorvak
