/*
 * Evaluates three contours without area: a point, a straight line and a segment of it. The point
 * sits at the origin of R and uses its two parameters as angles that pick a normal on the unit
 * sphere, with matching tangents and derivatives. The line has constant vectors, and the segment
 * inherits them and adds only a length. Drawings are created while the XML is read; the point and
 * the segment set their vertices in the plotting stage, before the base class handles it.
 */
#include "kernel/contours/point.h"

#include <cmath>

#include "kernel/contours/shape_util.h"
#include "kernel/contours/shape_xml.h"
#include "kernel/core/object_factory.h"
#include "visualisation/indexed_line_set.h"
#include "visualisation/point_set.h"

using talvix::Vec2;
using talvix::Vec3;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, Point)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, Line)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, LineSegment)

using shape_util::axis;

Point::Point(const std::string &name, Frame *R) : RigidContour(name, R) {}
Point::~Point() = default;

// The position does not depend on the parameters, so s and t vanish. The tangents u and v
// therefore have formulas of their own instead of being derived from s and t.
Vec3 Point::evalWs(const Vec2 &) { return zero3; }
Vec3 Point::evalWt(const Vec2 &) { return zero3; }
Vec2 Point::evalZeta(const Vec3 &) { return Vec2(); }

Vec3 Point::evalKrPS(const Vec2 &) { return zero3; }
Vec3 Point::evalKs(const Vec2 &) { return zero3; }
Vec3 Point::evalKt(const Vec2 &) { return zero3; }

// Unit vector in the direction of growing azimuth. It leaves out the factor cos(xi) of the
// normal's derivative, so it stays defined at the poles, where xi = +-pi/2.
Vec3 Point::evalKu(const Vec2 &zeta) { return Vec3({-std::sin(zeta(0)), std::cos(zeta(0)), 0}); }

Vec3 Point::evalKv(const Vec2 &zeta) {
  const double ce = std::cos(zeta(0)), se = std::sin(zeta(0)), cx = std::cos(zeta(1)), sx = std::sin(zeta(1));
  return Vec3({-ce * sx, -se * sx, cx});
}

// n, u and v form a right-handed unit triad with n = u x v: at (0, 0) they are ex, ey and ez.
Vec3 Point::evalKn(const Vec2 &zeta) {
  const double ce = std::cos(zeta(0)), se = std::sin(zeta(0)), cx = std::cos(zeta(1)), sx = std::sin(zeta(1));
  return Vec3({ce * cx, se * cx, sx});
}

// Equals cos(xi) times evalKu, so it vanishes at the poles.
Vec3 Point::evalParDer1Kn(const Vec2 &zeta) {
  const double cx = std::cos(zeta(1));
  return Vec3({-std::sin(zeta(0)) * cx, std::cos(zeta(0)) * cx, 0});
}

// Differentiating the normal by elevation gives exactly the unit tangent v.
Vec3 Point::evalParDer2Kn(const Vec2 &zeta) { return evalKv(zeta); }

Vec3 Point::evalParDer1Ku(const Vec2 &zeta) { return Vec3({-std::cos(zeta(0)), -std::sin(zeta(0)), 0}); }

Vec3 Point::evalParDer2Ku(const Vec2 &) { return zero3; }

// Equals -sin(xi) times evalKu, so it is zero on the equator.
Vec3 Point::evalParDer1Kv(const Vec2 &zeta) {
  const double sx = std::sin(zeta(1));
  return Vec3({std::sin(zeta(0)) * sx, -std::cos(zeta(0)) * sx, 0});
}

Vec3 Point::evalParDer2Kv(const Vec2 &zeta) {
  const Vec3 n = evalKn(zeta);
  return Vec3({-n(0), -n(1), -n(2)});
}

Line::Line(const std::string &name, Frame *R) : RigidContour(name, R) {}
Line::~Line() = default;

Vec3 Line::evalWu(const Vec2 &zeta) { return evalWs(zeta); }
Vec3 Line::evalWv(const Vec2 &zeta) { return evalWt(zeta); }
Vec3 Line::evalWn(const Vec2 &) { return axis(reference(), 0); }
Vec3 Line::evalParDer1Wn(const Vec2 &) { return zero3; }
Vec3 Line::evalParDer1Wu(const Vec2 &) { return zero3; }
Vec3 Line::evalParDer1Wv(const Vec2 &) { return zero3; }
Vec3 Line::evalWs(const Vec2 &) { return axis(reference(), 1); }
// A line has no second direction, so xi moves nothing. evalWv passes this zero vector on, and it
// must not be normalised.
Vec3 Line::evalWt(const Vec2 &) { return zero3; }

Vec3 Line::evalKrPS(const Vec2 &zeta) { return Vec3({0, zeta(0), 0}); }
Vec3 Line::evalKs(const Vec2 &) { return ey; }
Vec3 Line::evalKt(const Vec2 &) { return zero3; }
Vec3 Line::evalKu(const Vec2 &zeta) { return evalKs(zeta); }
Vec3 Line::evalKv(const Vec2 &zeta) { return evalKt(zeta); }
Vec3 Line::evalKn(const Vec2 &) { return ex; }
Vec3 Line::evalParDer1Kn(const Vec2 &) { return zero3; }
Vec3 Line::evalParDer1Ku(const Vec2 &) { return zero3; }
Vec3 Line::evalParDer1Kv(const Vec2 &) { return zero3; }

double Line::getCurvature(const Vec2 &) { return 0; }

LineSegment::LineSegment(const std::string &name, Frame *R) : Line(name, R) {}
LineSegment::LineSegment(const std::string &name, double length_, Frame *R) : Line(name, R), length(length_) {}
LineSegment::LineSegment(const std::string &name, double length_, double thickness_, Frame *R)
    : Line(name, R), length(length_) {
  // thickness is an inherited member, so it cannot stand in the initialiser list.
  thickness = thickness_;
}
LineSegment::~LineSegment() = default;

namespace {
// The line's drawing from its optional enableGlimra child.
std::shared_ptr<Glimra::IndexedLineSet> lineDrawing(xercesc::DOMElement *element) {
  xercesc::DOMElement *e = shape_xml::child(element, "enableGlimra");
  // On null the callers keep the drawing they already have.
  if (!e) return nullptr;
  GlimraLine settings;
  settings.initializeUsingXML(e);
  return settings.createGlimra();
}
} // namespace

void Point::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  if (auto body = shape_xml::coloredBody<Glimra::PointSet>(element)) glimraRigidBody = body;
}

void Point::init(InitStage stage, const InitConfigSet &config) {
  if (stage == plotting)
    if (auto points = drawingToAdjust<Glimra::PointSet>()) points->setVertexPositions({{0, 0, 0}});
  RigidContour::init(stage, config);
}

void Line::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  if (auto body = lineDrawing(element)) glimraRigidBody = body;
}

void LineSegment::initializeUsingXML(xercesc::DOMElement *element) {
  // Bypasses Line::initializeUsingXML, which would read enableGlimra as well and build the drawing
  // twice.
  RigidContour::initializeUsingXML(element);
  length = shape_xml::Xml::requiredAbove(element, "length", 0);
  if (auto body = lineDrawing(element)) glimraRigidBody = body;
}

void LineSegment::init(InitStage stage, const InitConfigSet &config) {
  if (stage == plotting) {
    if (auto lines = drawingToAdjust<Glimra::IndexedLineSet>()) {
      std::vector<std::vector<double>> v = lines->getVertexPositions();
      // Only the y values of the first two vertices change. A drawing with fewer vertices or
      // coordinates is left alone, as the indexing below would run out of range.
      if (v.size() >= 2 && v[0].size() >= 2 && v[1].size() >= 2) {
        // Replaces the length from the drawing settings: a segment of length 3 runs from -1.5 to
        // 1.5.
        v[0][1] = -length / 2;
        v[1][1] = length / 2;
        lines->setVertexPositions(v);
      }
    }
  }
  Line::init(stage, config);
}

} // namespace Jorvak
