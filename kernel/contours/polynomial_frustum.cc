/*
 * Models a solid of revolution about the x axis of R, whose radius at x is a polynomial f(x) for x
 * from 0 to height. Points, tangents and normals come from f and its first derivative, with x and
 * the angle about the axis as parameters. The preInit stage computes a sphere radius about the
 * middle of the axis, and the plotting stage writes a triangle mesh to an Inventor file for the
 * drawing. The function object at the end expresses a condition on the slope of f for a root
 * search.
 */
#include "kernel/contours/polynomial_frustum.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kernel/contours/rigid_contour.h"
#include "kernel/contours/shape_util.h"
#include "kernel/utils/utils.h"
#include "visualisation/group.h"
#include "visualisation/iv_body.h"
#include "visualisation/object_factory.h"

using talvix::Vec2;
using talvix::Vec3;

namespace Jorvak {

PolynomialFrustum::PolynomialFrustum(const std::string &name, const talvix::Vec &parameters_)
    : RigidContour(name), parameters(parameters_) {}

PolynomialFrustum::~PolynomialFrustum() = default;

void PolynomialFrustum::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) updateEnclosingSphere();
  else if (stage == plotting) {
    // A parent without a group of contour drawings shows none (the rigid contour drops the
    // body): no file is written then.
    std::shared_ptr<Glimra::Group> group = parent ? parent->getContoursGlimraGrp() : nullptr;
    auto body = drawingToAdjust<Glimra::IvBody>();
    if (body && group) {
      const std::string &visualisationFile = group->getTopLevelGroup()->getFileName();
      // Puts the mesh beside the visualisation file: "out/scene" and "g.iv" give "out/g.iv".
      // Without a slash the bare name is used.
      const std::string::size_type slash = visualisationFile.rfind('/');
      const std::string file =
          (slash == std::string::npos ? std::string() : visualisationFile.substr(0, slash + 1)) + inventorFileName();
      body->setIvFileName(file);
      body->setBoundaryEdges(true);
      body->setInitialTranslation(0, 0, 0);
      body->setInitialRotation(0, 0, 0);
      createInventorFile(file);
    }
  }
  RigidContour::init(stage, config);
}

double PolynomialFrustum::evalValue(const double &x) const {
  double f = 0;
  // Coefficients are stored from the lowest power up: (2, 0, 1) at x = 3 gives 2 + 0 + 9 = 11.
  // std::pow(0, 0) is 1, so the constant term survives at x = 0.
  for (int i = 0; i < parameters.size(); ++i) f += parameters(i) * std::pow(x, i);
  return f;
}

double PolynomialFrustum::evalValueD1(const double &x) const {
  double f = 0;
  // Starting at 1 skips the constant term, which would otherwise need a negative power of x.
  for (int i = 1; i < parameters.size(); ++i) f += i * parameters(i) * std::pow(x, i - 1);
  return f;
}

double PolynomialFrustum::evalValueD2(const double &x) const {
  double f = 0;
  for (int i = 2; i < parameters.size(); ++i) f += i * (i - 1) * parameters(i) * std::pow(x, i - 2);
  return f;
}

double PolynomialFrustum::getXPolyMax() const {
  // Newton iteration for f'(x) = 0 from mid-height. For f = 3 + x - x^2 and height 2 it starts at
  // 1, where f' = -1 and f'' = -2, and reaches 0.5 in one step. Nothing confines x to the frustum.
  double x = 0.5 * height;
  for (int step = 0; step < 499; ++step) {
    // Written as a negation so that a NaN slope also ends the loop.
    if (!(std::fabs(evalValueD1(x)) > 1e-6)) return x;
    x -= evalValueD1(x) / evalValueD2(x);
  }
  return x;
}

void PolynomialFrustum::updateEnclosingSphere() {
  // q is the squared axial distance from the sphere's centre to either end face.
  const double f0 = evalValue(0), fh = evalValue(height), q = height * height / 4;
  double rs = std::max(std::sqrt(f0 * f0 + q), std::sqrt(fh * fh + q));
  // A sign change of the slope means an extremum between the ends, which may reach beyond both
  // rims. With f = 3 + x - x^2 and height 2 the rims give sqrt(10) = 3.162, while the extremum at
  // 0.5 raises the radius to 3.288.
  if (evalValueD1(0) * evalValueD1(height) < 0) {
    const double xm = getXPolyMax(), fm = evalValue(xm);
    const double sm = std::sqrt(fm * fm + (xm - height / 2) * (xm - height / 2));
    // A NaN from the search fails this comparison and leaves the rim radius in place.
    if (sm > rs) rs = sm;
  }
  sphereRadius = rs;
}

// The centre lies at half height on the axis, the same point that updateEnclosingSphere measures
// from.
Vec3 PolynomialFrustum::getEnclosingSphereCenter() {
  Frame &F = reference();
  const Vec3 &o = F.evalPosition();
  const talvix::SqrMat3 &A = F.evalOrientation();
  return Vec3({o(0) + A(0, 0) * height / 2, o(1) + A(1, 0) * height / 2, o(2) + A(2, 0) * height / 2});
}

Vec3 PolynomialFrustum::evalKrPS(const Vec2 &zeta) {
  const double f = evalValue(zeta(0));
  return Vec3({zeta(0), f * std::cos(zeta(1)), f * std::sin(zeta(1))});
}

Vec3 PolynomialFrustum::evalKu(const Vec2 &zeta) {
  const double d = evalValueD1(zeta(0)), c = std::cos(zeta(1)), s = std::sin(zeta(1));
  // The root equals sqrt(1 + d^2), so the tangent has unit length and no division by zero can
  // occur.
  const double n = std::sqrt(1 + d * c * d * c + d * s * d * s);
  return Vec3({1 / n, d * c / n, d * s / n});
}

// For f > 0 this tangent runs against the growing angle, which makes u x v point outwards like
// evalKn. f must not be zero here or in evalKn, as both divide by a length proportional to it.
Vec3 PolynomialFrustum::evalKv(const Vec2 &zeta) {
  const double f = evalValue(zeta(0)), c = std::cos(zeta(1)), s = std::sin(zeta(1));
  const double n = std::sqrt(f * s * f * s + f * c * f * c);
  return Vec3({0, f * s / n, -f * c / n});
}

Vec3 PolynomialFrustum::evalKn(const Vec2 &zeta) {
  const double f = evalValue(zeta(0)), d = evalValueD1(zeta(0)), c = std::cos(zeta(1)), s = std::sin(zeta(1));
  const double a = f * d, b = -f * c, e = -f * s;
  const double n = std::sqrt(a * a + b * b + e * e);
  return Vec3({-a / n, -b / n, -e / n});
}

Vec3 PolynomialFrustum::evalWu(const Vec2 &zeta) { return toWorld(evalKu(zeta)); }
Vec3 PolynomialFrustum::evalWv(const Vec2 &zeta) { return toWorld(evalKv(zeta)); }
Vec3 PolynomialFrustum::evalWn(const Vec2 &zeta) { return toWorld(evalKn(zeta)); }

Vec2 PolynomialFrustum::evalZeta(const Vec3 &WrP) {
  const Vec3 K = shape_util::inFrameNow(reference(), WrP);
  // The distance from the axis is ignored, so a point off the surface keeps its axial position and
  // angle; the result is not the nearest surface point.
  return Vec2({K(0), ArcTan(K(1), K(2))});
}

void PolynomialFrustum::enableGlimra_(const Vec3 &color_, double transparency_, int polynomialPoints_,
                                      int circularPoints_) {
  auto body = Glimra::ObjectFactory::create<Glimra::IvBody>();
  body->setDiffuseColor(color_(0), color_(1), color_(2));
  body->setTransparency(transparency_);
  glimraRigidBody = body;
  setMeshPoints(polynomialPoints_, circularPoints_);
}

void PolynomialFrustum::setMeshPoints(int polynomialPoints_, int circularPoints_) {
  // Counts below 1 select defaults: 25 points round the circle and four slices per coefficient, so
  // 12 for a quadratic.
  circularPoints = circularPoints_ >= 1 ? circularPoints_ : 25;
  polynomialPoints = polynomialPoints_ > 0 ? polynomialPoints_ : 4 * parameters.size();
}

std::string PolynomialFrustum::inventorFileName() const {
  // Drops the first character of the path, so the path must not be empty: substr(1) would throw.
  std::string name = getPath(nullptr, ".").substr(1);
  // A slash also becomes an underscore, so the name cannot add a directory: "a/b c" ends as
  // "a_b_c.iv". The cast is needed because std::isalnum is undefined for negative char values.
  for (char &c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) c = '_';
  // Never a hidden file, never a step up.
  if (name.empty() || name[0] == '.') name = "_" + name;
  return name + ".iv";
}

namespace {

std::string g(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Triangles of a polygon of C points starting at index o, as a zigzag strip.
void cap(std::ostream &out, int o, int C) {
  if (C < 3) return;
  int a = 0, b = 1, c = C - 1;
  // Works inwards from both sides of the first corner: C = 5 gives (0, 1, 4), (1, 4, 2) and (4, 2,
  // 3), so C - 2 triangles.
  for (int t = 0; t < C - 2; ++t) {
    out << o + a << ", " << o + b << ", " << o + c << "-1\n";
    const int next = c >= b ? b + 1 : b - 1;
    a = b;
    b = c;
    c = next;
  }
}

} // namespace

void PolynomialFrustum::createInventorFile(const std::string &fileName) {
  const std::string file = fileName.empty() ? inventorFileName() : fileName;
  std::ostringstream out;
  const int P = polynomialPoints, C = circularPoints;
  const double h = height;
  out << "#Inventor V2.1 ascii\n\n";
  out << "Separator\n{\n";
  out << "Material\n{\n";
  out << "diffuseColor " << g(color.red) << " " << g(color.green) << " " << g(color.blue) << "\n";
  out << "  transparency " << g(transparency) << "\n}\n";
  out << "  Coordinate3\n  {\n    point [\n";
  // Writes P + 1 rings of C points, so point j of ring i has index i * C + j. The face lists below
  // depend on this order.
  for (int i = 0; i <= P; ++i) {
    const double x = (i * h) / P, r = evalValue(x);
    for (int j = 0; j < C; ++j) {
      // The angle is 2 pi j / C. The first point is not repeated at the end of a ring.
      const double a = (j + j) * M_PI / C;
      out << "      " << g(x) << " " << g(r * std::cos(a)) << " " << g(r * std::sin(a)) << ",\n";
    }
  }
  out << "    ]\n  }\n\n";
  out << "  ShapeHints\n  {\n    vertexOrdering COUNTERCLOCKWISE\n    shapeType UNKNOWN_SHAPE_TYPE\n"
         "    creaseAngle 0.393\n  }\n\n";
  auto block = [&](auto body) {
    out << "  IndexedFaceSet\n  {\n    coordIndex [\n";
    body();
    out << "    ]\n  }\n\n";
  };
  block([&] { cap(out, 0, C); });
  // The last ring starts at index P * C.
  block([&] { cap(out, P * C, C); });
  block([&] {
    for (int j = 0; j < C; ++j) {
      // Wraps to the first point to close the seam. With C = 25, i = 0 and j = 24 the two
      // triangles are (24, 49, 0) and (49, 25, 0).
      const int jn = j < C - 1 ? j + 1 : 0;
      for (int i = 0; i < P; ++i) {
        out << "      " << i * C + j << ", " << (i + 1) * C + j << ", " << i * C + jn << "-1\n";
        out << "      " << (i + 1) * C + j << ", " << (i + 1) * C + jn << ", " << i * C + jn << "-1\n";
      }
    }
  });
  out << "}\n\n";
  // Direct write: the Inventor file made anew from the contour at each initialisation.
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  // A failed open skips the write and ends in the same error as a failed write.
  if (f) f << out.str();
  if (!f) throwError("(PolynomialFrustum::createInventorFile): cannot write the Inventor file '" + file +
                     "': " + std::strerror(errno));
}

// The frustum is used through the pointer at each evaluation, so it must outlive this object.
ContactPolyfun::ContactPolyfun(const double &rhs_, const PolynomialFrustum *frustum_) : rhs(rhs_), frustum(frustum_) {}
ContactPolyfun::~ContactPolyfun() = default;

double ContactPolyfun::operator()(const double &x) {
  const double d = frustum->evalValueD1(x);
  // Zero where the slope of f is plus or minus sqrt(rhs): rhs = 0.25 finds slopes of 0.5 and -0.5.
  // A negative rhs has no root.
  return d * d - rhs;
}

} // namespace Jorvak
