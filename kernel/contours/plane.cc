/*
 * Evaluates a plane whose normal and tangents are the axes of its frame R, and tests a rectangular
 * cut of it against circles. The K methods return constant vectors in R, while the W methods read
 * the axes of R. For the plate, preInit places the corners from the side lengths; Intersect_Circle
 * then tries the circle's centre and, failing that, the nearest point of each edge.
 */
#include "kernel/contours/plane.h"

#include <cmath>

#include "kernel/contours/shape_util.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/namespace.h"
#include "kernel/contours/shape_xml.h"
#include "visualisation/cuboid.h"

using talvix::Vec2;
using talvix::Vec3;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, Plane)

namespace {

using shape_util::axis;
using shape_util::inFrame;

double distance(const Vec3 &a, const Vec3 &b) {
  return std::sqrt((a(0) - b(0)) * (a(0) - b(0)) + (a(1) - b(1)) * (a(1) - b(1)) + (a(2) - b(2)) * (a(2) - b(2)));
}

} // namespace

Plane::Plane(const std::string &name, Frame *R) : RigidContour(name, R) {}
Plane::~Plane() = default;

void Plane::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  if (xercesc::DOMElement *e = shape_xml::child(element, "enableGlimra")) {
    GlimraPlane settings;
    settings.initializeUsingXML(e);
    glimraRigidBody = settings.createGlimra();
  }
}

// eta and xi are lengths along orthogonal unit axes, so the parameter derivatives already serve as
// unit tangents. None of these vectors varies over the plane, hence the zero derivatives below.
Vec3 Plane::evalWu(const Vec2 &zeta) { return evalWs(zeta); }
Vec3 Plane::evalWv(const Vec2 &zeta) { return evalWt(zeta); }
Vec3 Plane::evalWn(const Vec2 &) { return axis(reference(), 0); }
Vec3 Plane::evalParDer1Wn(const Vec2 &) { return zero3; }
Vec3 Plane::evalParDer2Wn(const Vec2 &) { return zero3; }
Vec3 Plane::evalParDer1Wu(const Vec2 &) { return zero3; }
Vec3 Plane::evalParDer2Wu(const Vec2 &) { return zero3; }
Vec3 Plane::evalParDer1Wv(const Vec2 &) { return zero3; }
Vec3 Plane::evalParDer2Wv(const Vec2 &) { return zero3; }
Vec3 Plane::evalWs(const Vec2 &) { return axis(reference(), 1); }
Vec3 Plane::evalWt(const Vec2 &) { return axis(reference(), 2); }

// Inverse of evalKrPS for points on the plane: R coordinates (3, 1, 2) give (1, 2), which maps
// back to (0, 1, 2).
Vec2 Plane::evalZeta(const Vec3 &WrPoint) {
  const Vec3 K = shape_util::inFrameNow(reference(), WrPoint);
  return Vec2({K(1), K(2)});
}

Vec3 Plane::evalKrPS(const Vec2 &zeta) { return Vec3({0, zeta(0), zeta(1)}); }
Vec3 Plane::evalKs(const Vec2 &) { return ey; }
Vec3 Plane::evalKt(const Vec2 &) { return ez; }
Vec3 Plane::evalKu(const Vec2 &zeta) { return evalKs(zeta); }
Vec3 Plane::evalKv(const Vec2 &zeta) { return evalKt(zeta); }
Vec3 Plane::evalKn(const Vec2 &) { return ex; }
Vec3 Plane::evalParDer1Kn(const Vec2 &) { return zero3; }
Vec3 Plane::evalParDer2Kn(const Vec2 &) { return zero3; }
Vec3 Plane::evalParDer1Ku(const Vec2 &) { return zero3; }
Vec3 Plane::evalParDer2Ku(const Vec2 &) { return zero3; }
Vec3 Plane::evalParDer1Kv(const Vec2 &) { return zero3; }
Vec3 Plane::evalParDer2Kv(const Vec2 &) { return zero3; }

Plate::Plate(const std::string &name, Frame *R) : Plane(name, R) {}
Plate::Plate(const std::string &name, double y, double z, Frame *R) : Plane(name, R), yLength(y), zLength(z) {}
Plate::Plate(const std::string &name, double y, double z, double thickness_, Frame *R)
    : Plane(name, R), yLength(y), zLength(z) {
  thickness = thickness_;
}
Plate::~Plate() = default;

void Plate::init(InitStage stage, const InitConfigSet &config) {
  // PointInPlate reads the side lengths directly, but the edge test in Intersect_Circle reads the
  // corners. A length changed after this stage needs another setVertices call.
  if (stage == preInit) setVertices();
  Plane::init(stage, config);
}

void Plate::setVertices() {
  // The corners run round the rectangle, so neighbours share an edge, which Intersect_Circle
  // relies on. Lengths 2 and 4 give A = (0, 1, 2) and B = (0, -1, 2).
  RrA = Vec3({0, yLength / 2, zLength / 2});
  RrB = Vec3({0, -yLength / 2, zLength / 2});
  RrC = Vec3({0, -yLength / 2, -zLength / 2});
  RrD = Vec3({0, yLength / 2, -zLength / 2});
}

bool Plate::PointInPlate(const Vec3 &point) const {
  const Vec3 K = inFrame(reference(), point);
  // K(0), the height over the plane, plays no part.
  return -yLength / 2 <= K(1) && K(1) <= yLength / 2 && -zLength / 2 <= K(2) && K(2) <= zLength / 2;
}

bool Plate::PointInCircle(const Vec3 &point, const Vec3 &centre, double radius) {
  return distance(point, centre) <= radius;
}

Vec3 Plate::Point_closest_toCircle_onLineseg(const Vec3 &A, const Vec3 &B, const Vec3 &C) {
  const double L = distance(A, B);
  // Avoids the division by zero below; the negated test also catches NaN.
  if (!(L > 0)) return A;
  double t = 0;
  // t is a length along AB, not a fraction. For A = (0, 0, 0), B = (0, 4, 0) and C = (0, 1, 3) it
  // is 4 / 4 = 1, giving P = (0, 1, 0).
  for (int i = 0; i < 3; ++i) t += (C(i) - A(i)) * (B(i) - A(i)) / L;
  if (t <= 0) return A;
  if (t >= L) return B;
  Vec3 P;
  for (int i = 0; i < 3; ++i) P(i) = A(i) + t * (B(i) - A(i)) / L;
  return P;
}

bool Plate::Intersect_Circle(double radius, const Vec3 &centre) const {
  if (PointInPlate(centre)) return true;
  const Frame &F = reference();
  const Vec3 &o = F.getPosition();
  const talvix::SqrMat3 &A = F.getOrientation();
  Vec3 W[4];
  const Vec3 *K[4] = {&RrA, &RrB, &RrC, &RrD};
  // The centre is a world point, so the corners are brought into the world too.
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 3; ++i) W[c](i) = o(i) + A(i, 0) * (*K[c])(0) + A(i, 1) * (*K[c])(1) + A(i, 2) * (*K[c])(2);
  // The modulo closes the outline with the edge from D to A. A circle that just touches an edge
  // counts.
  for (int e = 0; e < 4; ++e)
    if (PointInCircle(Point_closest_toCircle_onLineseg(W[e], W[(e + 1) % 4], centre), centre, radius)) return true;
  return false;
}

} // namespace Jorvak
