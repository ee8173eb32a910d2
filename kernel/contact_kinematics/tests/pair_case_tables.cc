/*
 * Builds tables of contour pairs with their poses and the gaps, contact points and normals worked
 * out for them by closed forms or by NumPy. A table entry holds makers rather than contours: a
 * maker is a closure that builds a new contour once it is handed a frame. The functions still and
 * moving put two makers, the poses and the expected values into a PairCase; wrappers such as
 * oriented, startingAt and extruded take a case by value and return it altered, so they nest
 * around an entry. The small geometry helpers repeat the shape constants of the makers, so the two
 * must change together.
 */
#include "kernel/contact_kinematics/tests/pair_case_tables.h"

#include <cmath>

#include "kernel/contours/circle.h"
#include "kernel/contours/compound_contour.h"
#include "kernel/contours/frustum.h"
#include "kernel/contours/nurbs_contours.h"
#include "kernel/contours/plane.h"
#include "kernel/contact_kinematics/circle_planar_contour.h"
#include "kernel/contact_kinematics/polar_contour_function.h"
#include "kernel/contact_kinematics/tests/swept_curve.h"
#include "kernel/contours/planar_contour.h"
#include "kernel/contours/point.h"
#include "kernel/contours/polynomial_frustum.h"
#include "kernel/functions/sinusoidal_function.h"
#include "kernel/contours/sphere.h"

using namespace Jorvak;
using talvix::SqrMat3;
using talvix::Vec3;

namespace jorvak_test {

namespace {

// Returns a maker for a contour of type C. The configuring functions are copied into the closure,
// so the maker outlives the call and can be run repeatedly, with a new contour each time. They are
// given the contour as a C, so they can use setters that the base class lacks.
template <class C, class... Args>
ContourMaker shape(Args... args) {
  return [=](Frame *R) {
    auto c = std::make_unique<C>("C");
    // The frame is set before the configuring functions run, in the order they were given. One
    // that ends in init, such as that of the cuboid, therefore runs it on a contour that already
    // has its frame.
    c->setFrameOfReference(R);
    (void)std::initializer_list<int>{(args(*c), 0)...};
    // Only here does the contour become a RigidContour: the configuring functions above need the
    // full type.
    return std::unique_ptr<RigidContour>(std::move(c));
  };
}

ContourMaker point() { return shape<Point>(); }
ContourMaker plane() { return shape<Plane>(); }
ContourMaker line() { return shape<Line>(); }
// The length is the full one: with length 2 a point at y = 1 still has the segment below it, and
// one at y = 1 + 1e-9 is expected to report 1. The thickness bounds the depth: with 0.1, a point
// 0.2 behind the segment gives 1 and not -0.2.
ContourMaker lineSegment(double length, double thickness) {
  return shape<LineSegment>([=](LineSegment &s) {
    s.setLength(length);
    s.setThickness(thickness);
  });
}
// Both sides are full lengths, centred on the frame: the plate of 2 by 1 reaches y = -1 to 1 and z
// = -0.5 to 0.5, so a point at z = 0.6 is beside it and expects 1. A point exactly one thickness
// behind the face still counts, as the case with the gap -0.1 shows.
ContourMaker plate(double y, double z, double thickness) {
  return shape<Plate>([=](Plate &p) {
    p.setYLength(y);
    p.setZLength(z);
    p.setThickness(thickness);
    // Called after both side lengths are set; keep it last.
    p.setVertices();
  });
}

ContourMaker sphere(double r) {
  return shape<Sphere>([=](Sphere &s) { s.setRadius(r); });
}
// The flag picks the side that is touched. In the circle's plane a point at the distance d from
// the centre has the gap d - r for a solid circle and r - d for a hollow one: at d = 0.3 in a ring
// of radius 1 the gap is 0.7.
ContourMaker circle(double r, bool solid = true) {
  return shape<Circle>([=](Circle &c) {
    c.setRadius(r);
    c.setSolid(solid);
  });
}
ContourMaker cylinder(double r, bool solid = true) {
  return shape<Cylinder>([=](Cylinder &c) {
    c.setRadius(r);
    c.setSolid(solid);
  });
}
ContourMaker frustum(double r0, double r1, double h, bool outer) {
  return shape<Frustum>([=](Frustum &f) {
    f.setRadii(talvix::Vec2({r0, r1}));
    f.setHeight(h);
    f.setOutCont(outer);
  });
}

// The length stays at the class's default. The cases with two edges shifted by 0.6 along one of
// them count on that being past its end, so a change of the default would alter what they test.
ContourMaker edge(double thickness) {
  return shape<Edge>([=](Edge &e) { e.setThickness(thickness); });
}
// Takes full edge lengths: a unit cuboid whose centre is 0.5 above a plane has four corners at the
// gap 0. The preInit stage runs last, after the lengths are set.
ContourMaker cuboid(double lx, double ly, double lz) {
  return shape<Cuboid>([=](Cuboid &c) {
    c.setLength(lx, ly, lz);
    c.init(Element::preInit, InitConfigSet());
  });
}

// The planar counterpart of frustum: the same radii at the heights 0 and h along y. It takes no
// outer flag; the cases put circles both outside and inside it, and the gap is then measured to
// the side the circle is on.
ContourMaker planarFrustum(double r0, double r1, double h) {
  return shape<PlanarFrustum>([=](PlanarFrustum &f) {
    f.setRadii(talvix::Vec2({r0, r1}));
    f.setHeight(h);
  });
}

// A polynomial frustum of height h with the radius a0 + a1 x + a2 x^2.
ContourMaker polyFrustum(double a0, double a1, double a2, double h) {
  // Built without shape because this class takes its coefficients in the constructor, while shape
  // passes a name only.
  return [=](Frame *R) {
    talvix::Vec a(3);
    a(0) = a0, a(1) = a1, a(2) = a2;
    auto c = std::make_unique<PolynomialFrustum>("F", a);
    c->setFrameOfReference(R);
    c->setHeight(h);
    // Comes after the height is set, since the sphere has to enclose the frustum at its full
    // height. The cases of bodies far away or beside the frustum rest on coarse tests with this
    // sphere.
    c->updateEnclosingSphere();
    return std::unique_ptr<RigidContour>(std::move(c));
  };
}

// A point at the distance a along the outward normal of the polynomial frustum
// 1 + 0.2 x - 0.1 x^2 from its surface point at (x, phi), in the frustum's frame.
Vec3 offPolyFrustum(double x, double phi, double a) {
  // The profile and its slope are written out here, so the result fits polyFrustum(1, 0.2, -0.1,
  // h) and no other. The outward normal of a surface of revolution about x is (-Rd, cos phi, sin
  // phi), which w scales to length 1. At x = 0.8 the radius is 1.096 and the slope 0.04. A
  // negative a goes into the body.
  const double R = 1 + 0.2 * x - 0.1 * x * x, Rd = 0.2 - 0.2 * x, w = 1 / std::sqrt(1 + Rd * Rd);
  return vec3(x, R * std::cos(phi), R * std::sin(phi)) + a * w * vec3(-Rd, std::cos(phi), std::sin(phi));
}
// A depth of 0.01, which the cases using this point expect as the gap -0.01.
Vec3 insidePolyFrustum(double x, double phi) { return offPolyFrustum(x, phi, -0.01); }

// The constructor takes the frame itself, so no setFrameOfReference follows as in the other
// makers. A negative h makes a recess: with h = -1 the floor lies at x = -1, and a point at x =
// -0.7 near the axis is 0.3 above it.
ContourMaker planeWithFrustum(double rB, double rT, double h, double rho) {
  return [=](Frame *R) {
    return std::unique_ptr<RigidContour>(std::make_unique<PlaneWithFrustum>("P", rB, rT, h, rho, R));
  };
}

// A point of the profile (height, radius) of a plane with a frustum, in the plane's frame,
// at the angle psi about the axis.
Vec3 profile(double height, double radius, double psi) {
  // Height runs along x, the plane's normal. For the bump with radii 2 and 1 and height 1 the
  // flank is radius = 2 - height, so (0.5, 1.5) lies on it whatever psi is, and adding 0.1 /
  // sqrt(2) to both numbers moves the point 0.1 off along the normal.
  return vec3(height, radius * std::cos(psi), radius * std::sin(psi));
}

// A closed planar contour in polar form, r = r0 + a sin(phi), with 16 nodes.
ContourMaker polarContour(double r0, double a) {
  return shape<PlanarContour>([=](PlanarContour &c) {
    auto *f = new PolarContourFunction;
    // The arguments are amplitude, frequency, phase and offset. The frequency 1 / (2 pi) cancels
    // the factor 2 pi in the sine, so its argument is phi itself. Both functions are created anew
    // on each run of the maker, so no two contours share one.
    f->setRadiusFunction(new SinusoidalFunction<double(double)>(a, 1 / (2 * M_PI), 0, r0));
    c.setContourFunction(f);
    std::vector<double> nodes;
    // Seventeen values bound sixteen equal intervals; the last, 2 pi, is the first point again,
    // which closes the curve.
    for (int k = 0; k <= 16; ++k) nodes.push_back(2 * M_PI * k / 16);
    c.setNodes(nodes);
  });
}

// The open upper half of the circle r = r0 in polar form, from phi = 0 to pi.
ContourMaker openPolarArc(double r0) {
  // An amplitude of 0 leaves the constant radius r0. The contour ends at phi = 0 and pi, so the
  // lower half of the circle is no part of it. This matters for a search that starts at phi = 0
  // and can run to the point opposite the nearest one, where the arc does not exist.
  return shape<PlanarContour>([=](PlanarContour &c) {
    auto *f = new PolarContourFunction;
    f->setRadiusFunction(new SinusoidalFunction<double(double)>(0, 1 / (2 * M_PI), 0, r0));
    c.setContourFunction(f);
    c.setNodes({0, M_PI / 4, M_PI / 2, 3 * M_PI / 4, M_PI});
    // Marks the two ends as not joined, unlike the full turn of polarContour.
    c.setOpen();
  });
}

// The circle of radius r about R's origin as a closed NURBS of degree 2: four rational quarter
// arcs, the corner points of each weighted 1/sqrt(2). Its rows are x, y, z and the weight.
std::vector<talvix::Vec4> rationalCircleRows(double r) {
  // The weight of a corner point is the cosine of half the arc's angle, here 45 degrees, and it is
  // what makes the arc exactly round. For r = 1 the middle of the first arc has x = (1 + sqrt(2))
  // / (2 + sqrt(2)) = 0.7071, which is cos 45 degrees.
  const double w = 1 / std::sqrt(2.);
  const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
  std::vector<talvix::Vec4> rows;
  // Odd rows are the corners of the square, even rows the points on the circle. The coordinates
  // are stored as they are, not multiplied by the weight, and the last row repeats the first so
  // that the curve closes.
  for (int i = 0; i < 9; ++i) rows.push_back(talvix::Vec4({r * xy[i][0], r * xy[i][1], 0, i % 2 ? w : 1}));
  return rows;
}
// Nine control points of degree 2 need 9 + 2 + 1 = 12 knots. Each inner knot is doubled, so each
// quarter turn is an arc of its own over 0.25 of eta. Start values follow from this: the angle 2
// lies about 0.43 into the second quarter, near eta = 0.32, and the case there starts at 0.3.
const talvix::VecV quarterArcKnots({0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1});

ContourMaker rationalCircle(double r) {
  return shape<PlanarNurbsContour>([=](PlanarNurbsContour &c) {
    c.setControlPoints(rationalCircleRows(r));
    c.setNumberOfControlPoints(9);
    c.setKnotVector(quarterArcKnots);
    // Run after the control points and knots are set, since the curve is made from them.
    c.init(Element::preInit, InitConfigSet());
  });
}

// The cylinder of radius r about R's z axis, 0 <= z <= 2: the rational circle (eta) swept
// linearly along z (xi).
ContourMaker rationalCylinder(double r) {
  return shape<SpatialNurbsContour>([=](SpatialNurbsContour &c) {
    const std::vector<talvix::Vec4> ring = rationalCircleRows(r);
    // Two rings of nine points. Eta runs fastest: the point i of ring j is row i + 9 j, and the
    // counts of control points set below must agree with that order.
    talvix::MatVx4 rows(18);
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 9; ++i) {
        for (int k = 0; k < 4; ++k) rows(i + 9 * j, k) = ring[i](k);
        // Overwrites the zero height copied from the ring: 0 for the first ring and 2 for the
        // second. The weights stay equal in both, so each cross-section is the same exact circle.
        rows(i + 9 * j, 2) = 2. * j;
      }
    c.setControlPoints(rows);
    c.setNumberOfEtaControlPoints(9);
    c.setNumberOfXiControlPoints(2);
    c.setEtaKnotVector(quarterArcKnots);
    // Two control points of degree 1 need four knots. The height is then 2 xi: the point at z =
    // 0.7 belongs to xi = 0.35, and its case starts at 0.3.
    c.setXiKnotVector(talvix::VecV({0, 0, 1, 1}));
    c.setOpenEta(true);
    c.setOpenXi(true);
    c.init(Element::preInit, InitConfigSet());
  });
}

// The curve r = r0 + a sin(phi) swept along z, |xi| <= 2.
ContourMaker sweptCurve(double r0, double a) {
  // The third constructor argument is the half length of the sweep, so the body ends at z = -2 and
  // z = 2. The shape is given to the constructor, which is why shape is not used.
  return [=](Frame *R) {
    auto c = std::make_unique<SweptCurve>(r0, a, 2);
    c->setFrameOfReference(R);
    return std::unique_ptr<RigidContour>(std::move(c));
  };
}

// A case of an extrusion pair, which no pairing table creates.
template <class K>
PairCase extruded(PairCase c) {
  // Stores a factory and not an object, so each use of the case can have kinematics of its own. K
  // can't be deduced from the argument and has to be named at the call.
  c.kinematics = [] { return std::unique_ptr<ContactKinematics>(new K); };
  return c;
}

// The surface (eta, xi, a eta^2 + b xi^2) over eta, xi in [-2, 2], normal up; or, as a cap,
// (xi, eta, -a xi^2 - b eta^2), normal down.
class Paraboloid : public Function<Vec3(talvix::Vec2)> {
 public:
  // The flag cap swaps the two parameters as well as the sign of the height. The swap is what
  // turns the normal: the cross product of the eta and xi derivatives is (-2 a x, -2 b y, 1) for
  // the plain surface and (-2 a x, -2 b y, -1) for the cap, x and y being the body coordinates.
  Paraboloid(double a, double b, bool cap) : a(a), b(b), cap(cap) {}
  Vec3 operator()(const talvix::Vec2 &z) override {
    if (cap) return vec3(z(1), z(0), -a * z(1) * z(1) - b * z(0) * z(0));
    return vec3(z(0), z(1), a * z(0) * z(0) + b * z(1) * z(1));
  }
  // Column 0 is the derivative by eta, column 1 the one by xi. Only the entries that differ from
  // zero are written, so the code relies on a default-constructed matrix being zero. Any change to
  // the formula above has to be carried over here and to parDerDirDer.
  talvix::Mat3x2 parDer(const talvix::Vec2 &z) override {
    talvix::Mat3x2 D;
    if (cap)
      D(1, 0) = 1, D(0, 1) = 1, D(2, 0) = -2 * b * z(0), D(2, 1) = -2 * a * z(1);
    else
      D(0, 0) = 1, D(1, 1) = 1, D(2, 0) = 2 * a * z(0), D(2, 1) = 2 * b * z(1);
    return D;
  }
  // The change of parDer when the parameters move along dir. The surface is quadratic, so it
  // doesn't depend on the place z, and the first two rows, constant in parDer, give zero. With a =
  // 0.2 and dir = (1, 0) the plain surface has the single entry 0.4 in the last row.
  talvix::Mat3x2 parDerDirDer(const talvix::Vec2 &dir, const talvix::Vec2 &z) override {
    (void)z;
    talvix::Mat3x2 D;
    if (cap)
      D(2, 0) = -2 * b * dir(0), D(2, 1) = -2 * a * dir(1);
    else
      D(2, 0) = 2 * a * dir(0), D(2, 1) = 2 * b * dir(1);
    return D;
  }

 private:
  // In both forms a goes with the body's x and b with its y: the cap takes x from xi and
  // accordingly multiplies a by xi squared.
  double a, b;
  bool cap;
};

// Zero curvatures give a flat square, positive ones a bowl and negative ones a dome. With cap set,
// positive values bulge downwards, so that such a surface can be laid on another from above.
ContourMaker paraboloid(double a, double b, bool cap = false) {
  return shape<SpatialContour>([=](SpatialContour &c) {
    c.setContourFunction(new Paraboloid(a, b, cap));
    std::vector<double> nodes;
    // Nine nodes from -2 to 2 in steps of 0.5, used for both parameters. They set the extent of
    // the surface; the function itself has no bounds.
    for (int k = 0; k <= 8; ++k) nodes.push_back(-2 + 0.5 * k);
    c.setEtaNodes(nodes);
    c.setXiNodes(nodes);
  });
}

// The vector must not be zero, as the length is divided by unchecked.
Vec3 unit(const Vec3 &v) { return v * (1 / std::sqrt(v(0) * v(0) + v(1) * v(1) + v(2) * v(2))); }

// The point at the distance a along the outward normal of the contour r = 1 + 0.2 sin(phi)
// from its point at phi, in the contour's frame.
Vec3 offPolarContour(double phi, double a) {
  // The tangent is the derivative of r(phi) (cos phi, sin phi), and a quarter turn clockwise, (ty,
  // -tx) / l, makes it the outward normal of a contour run counterclockwise. At phi = pi / 2 the
  // radius is 1.2 and the normal (0, 1), giving the point (0, 1.2 + a): the case with a point at y
  // = 1.5 has the gap 0.3. A negative a goes inside.
  const double r = 1 + 0.2 * std::sin(phi), rd = 0.2 * std::cos(phi), c = std::cos(phi), s = std::sin(phi);
  const double tx = rd * c - r * s, ty = rd * s + r * c, l = std::sqrt(tx * tx + ty * ty);
  return vec3(r * c + a * ty / l, r * s - a * tx / l, 0);
}

// The angle of the outward normal of r = 1 + 0.2 sin(phi) at phi.
double polarNormalAngle(double phi) {
  // The two points differ by the unit normal. Its angle is phi only where the radius has no slope,
  // as at pi / 2. A round contour touching from outside meets the curve at its own parameter
  // polarNormalAngle(phi) + pi, which the case of two planar contours uses as a start value.
  const Vec3 n = offPolarContour(phi, 1) - offPolarContour(phi, 0);
  return std::atan2(n(1), n(0));
}

// The centre of a circle of radius r with the axis (0, 1, 0.3) whose rim point opposite the
// z axis lies at the origin.
Vec3 tiltedCircleCentre(double r) {
  // Takes from the z axis its part along the circle's axis b, which leaves the steepest direction
  // in the circle's plane. The centre lies r along it, so the rim point opposite is the origin.
  // For r = 0.4 the centre is about (0, -0.115, 0.383), lower than 0.4 because the circle leans.
  const Vec3 b = unit(vec3(0, 1, 0.3)), z = vec3(0, 0, 1);
  return r * unit(z - (z(0) * b(0) + z(1) * b(1) + z(2) * b(2)) * b);
}

// The orientation with the columns x, y and x cross y.
SqrMat3 axes(const Vec3 &x, const Vec3 &y) {
  // Neither vector is normalised or made perpendicular here. The result is a rotation only if the
  // caller passes perpendicular vectors of length 1, which is why several calls wrap theirs in
  // unit.
  SqrMat3 A;
  const Vec3 z = vec3(x(1) * y(2) - x(2) * y(1), x(2) * y(0) - x(0) * y(2), x(0) * y(1) - x(1) * y(0));
  for (int r = 0; r < 3; ++r) A(r, 0) = x(r), A(r, 1) = y(r), A(r, 2) = z(r);
  return A;
}

// Replaces both orientations, so any given to moving before are lost; the crossing edges there
// pass empty matrices for that reason. Positions, velocities and expected values stay as they are,
// and the latter have to hold for the new orientations.
PairCase oriented(PairCase c, const SqrMat3 &A0, const SqrMat3 &A1) {
  c.A0 = A0;
  c.A1 = A1;
  return c;
}

// Makes a matrix of one row with one column per contour parameter, the first contour's before the
// second's. For a surface under a cap the four values are eta and xi of the surface, then eta and
// xi of the cap. A wrong number of values isn't noticed here.
PairCase startingAt(PairCase c, std::vector<double> zeta) {
  c.zeta0 = talvix::MatV(1, static_cast<int>(zeta.size()));
  for (size_t j = 0; j < zeta.size(); ++j) c.zeta0(0, static_cast<int>(j)) = zeta[j];
  return c;
}

// Start values of a pair whose parameters are listed contour by contour.
PairCase startingAt(PairCase c, std::vector<double> zeta, std::vector<double> zetaSwapped) {
  // The second list serves the pair with its contours exchanged, where the parameters come in the
  // other order: {0.1, pi - 0.1} becomes {pi - 0.1, 0.1}. The form with one list leaves the
  // exchanged values untouched.
  c = startingAt(c, zeta);
  // Uses the other overload only to turn the list into a matrix; the rest of that temporary copy
  // is dropped.
  c.zeta0Swapped = startingAt(c, zetaSwapped).zeta0;
  return c;
}

// For cases where a gap is expected but no contact frames are written. The entries wrapped in it
// accordingly list no points or normals.
PairCase withoutFrames(PairCase c) {
  c.framesWritten = false;
  return c;
}

// The contacts with index k and above are free points, the ones before it real contacts. The
// cuboid on its corner uses k = 1: the contact 0 is the sunk corner, and the three after it stand
// clear.
PairCase withFreePointsFrom(PairCase c, std::size_t k) {
  c.freePointsFrom = k;
  return c;
}

// A tilted orientation and a motion used by the motion cases.
const SqrMat3 tilt = rotation(vec3(0.3, -0.5, 0.7));

PairCase still(const std::string &name, ContourMaker m0, ContourMaker m1, Vec3 r0, Vec3 r1, std::vector<double> g,
               std::vector<std::vector<double>> P0 = {}, std::vector<std::vector<double>> n0 = {}) {
  PairCase c;
  c.name = name;
  c.make0 = m0;
  c.make1 = m1;
  c.r0 = r0;
  c.r1 = r1;
  c.g = g;
  c.P0 = P0;
  c.n0 = n0;
  return c;
}

// Note the order of the arguments: each position is followed by its orientation, while still takes
// the two positions in a row. Only the gap is given as an expected value.
PairCase moving(const std::string &name, ContourMaker m0, ContourMaker m1, Vec3 r0, SqrMat3 A0, Vec3 r1, SqrMat3 A1,
                std::vector<double> g) {
  PairCase c;
  c.name = name;
  c.make0 = m0;
  c.make1 = m1;
  c.r0 = r0;
  c.A0 = A0;
  c.r1 = r1;
  c.A1 = A1;
  // Both bodies get the same velocities in all moving cases. No component is zero and the two
  // bodies differ, so the relative motion has a part in each direction and a term dropped from a
  // rate can show.
  c.v0 = vec3(0.4, -0.2, 0.9);
  c.w0 = vec3(1.1, 0.3, -0.7);
  c.v1 = vec3(-0.5, 0.6, 0.1);
  c.w1 = vec3(-0.4, 0.9, 0.5);
  c.g = g;
  return c;
}

// A world point at the body-fixed offset K of a body at r with orientation A.
Vec3 at(const Vec3 &r, const SqrMat3 &A, const Vec3 &K) { return r + A * K; }

// A circle whose axis is a frustum's axis (y) turned by a about z, then by b about x.
SqrMat3 circleAxis(double a, double b = 0) {
  // The factors act from right to left. The first turn, by -pi / 2 about x, takes the circle's own
  // axis from z to y, the frustum's axis, so circleAxis(0) makes them parallel. The turn by a then
  // gives the axis (-sin a, cos a, 0): a = pi / 2 lays it along -x, crossing the frustum's.
  return rotation(vec3(b, 0, 0)) * rotation(vec3(0, 0, a)) * rotation(vec3(-M_PI / 2, 0, 0));
}

// The surface point of the polynomial frustum 1 - 0.25 x + 0.05 x^2 at (x, 0) and its
// outward normal, and a plate of that frustum facing the point from the distance d along it.
Vec3 monotonePolyFrustumPoint(double x) { return vec3(x, 1 - 0.25 * x + 0.05 * x * x, 0); }
// Valid in the half plane phi = 0, where y is the radial direction. The slope is negative up to x
// = 2.5, so a frustum of height 2 narrows over its whole length. At x = 0.5 the radius is 0.8875,
// the slope -0.2 and the normal about (0.196, 0.981, 0).
Vec3 monotonePolyFrustumNormal(double x) {
  const double Rd = -0.25 + 0.1 * x;
  return (1 / std::sqrt(1 + Rd * Rd)) * vec3(-Rd, 1, 0);
}
// A plate's normal is its x axis, which is turned here against the frustum's normal. Its y axis
// runs along z, tangent to the frustum's circumference; the third axis then follows the profile.
SqrMat3 plateFacing(double x) { return axes(-1. * monotonePolyFrustumNormal(x), vec3(0, 0, 1)); }
// The distance d is measured along the normal, so it is the expected gap itself: 0.05 stands
// clear, -0.05 is sunk by as much.
Vec3 plateOrigin(double x, double d) { return monotonePolyFrustumPoint(x) + d * monotonePolyFrustumNormal(x); }
// Turns a computed vector into the list form in which points and normals are expected.
std::vector<double> components(const Vec3 &v) { return {v(0), v(1), v(2)}; }

} // namespace

// Pairs at rest. An expected gap of 1 has two meanings: a true distance, as for a point 2 from the
// centre of a unit sphere, or the value reported when the bodies don't face each other or are too
// far or too deep. A point 0.1 above a plate but beside it expects 1 in the second sense.
std::vector<PairCase> geometryCases() {
  // A default-constructed vector serves as the origin, so the table relies on it being zero.
  const Vec3 O;
  const SqrMat3 I(talvix::EYE);
  // Slanted flanks show how the numbers are derived. The point (0.78, 0.5, 0) is 0.03 outside the
  // cone's radius 0.75; measured along the normal (2, 1, 0) / sqrt(5) that is the gap 0.03 * 2 /
  // sqrt(5) = 0.0268. Going back by it along the normal gives the contact point (0.756, 0.488, 0).
  // At the radius 0.81 the distance is 0.0537, and 1 is expected.
  return {
      still("PointPlane", point(), plane(), vec3(0.3, 2, -1), O, {0.3}, {{0.3, 2, -1}}, {{-1, 0, 0}}),
      still("PointPlaneBelow", point(), plane(), vec3(-0.4, 1, 1), O, {-0.4}, {{-0.4, 1, 1}}, {{-1, 0, 0}}),
      still("PointLine", point(), line(), vec3(0.5, 7, 0), O, {0.5}, {{0.5, 7, 0}}),
      still("PointLineSegmentAtEnd", point(), lineSegment(2, 0.1), vec3(0.2, 1, 0), O, {0.2}),
      still("PointLineSegmentBeyondEnd", point(), lineSegment(2, 0.1), vec3(0.2, 1 + 1e-9, 0), O, {1}),
      still("PointLineSegmentTooDeep", point(), lineSegment(2, 0.1), vec3(-0.2, 0, 0), O, {1}),
      still("PointPlate", point(), plate(2, 1, 0.1), vec3(0.25, 0.9, -0.4), O, {0.25}, {{0.25, 0.9, -0.4}}),
      still("PointPlateAtThickness", point(), plate(2, 1, 0.1), vec3(-0.1, 0, 0), O, {-0.1}),
      still("PointPlateTooDeep", point(), plate(2, 1, 0.1), vec3(-0.2, 0, 0), O, {1}),
      still("PointPlateBesides", point(), plate(2, 1, 0.1), vec3(0.1, 0, 0.6), O, {1}),
      // Curved contours against a point.
      still("PointSphere", point(), sphere(1), vec3(2, 0, 0), O, {1}, {{2, 0, 0}}, {{-1, 0, 0}}),
      still("PointSphereInside", point(), sphere(1), vec3(0, 0.5, 0), O, {-0.5}, {{0, 0.5, 0}}, {{0, -1, 0}}),
      still("PointCircleOffItsPlane", point(), circle(1), vec3(3, 0, 4), O, {4}, {{3, 0, 4}}, {{-0.6, 0, -0.8}}),
      still("SphereInHollowCylinder", sphere(0.2), cylinder(1, false), vec3(0.3, 0, 0), O, {0.5}, {{0.5, 0, 0}},
            {{1, 0, 0}}),
      still("SphereOutsideCylinder", sphere(0.2), cylinder(1), vec3(1.5, 0, 0), O, {0.3}, {{1.3, 0, 0}},
            {{-1, 0, 0}}),
      still("PointCylinderBeyondItsEnd", point(), cylinder(1), vec3(0, 2, 10), O, {1}, {{0, 2, 10}}, {{0, -1, 0}}),
      // A hollow cylinder and a ring are touched from inside: a point beyond the wall has sunk.
      still("PointInHollowCylinder", point(), cylinder(1, false), vec3(0.3, 0, 5), O, {0.7}, {{0.3, 0, 5}},
            {{1, 0, 0}}),
      still("PointBeyondHollowCylinderWall", point(), cylinder(1, false), vec3(0, 1.5, 0), O, {-0.5}, {{0, 1.5, 0}},
            {{0, 1, 0}}),
      still("PointInRing", point(), circle(1, false), vec3(0, 0.3, 0), O, {0.7}, {{0, 0.3, 0}}, {{0, 1, 0}}),
      still("PointInRingOffItsPlane", point(), circle(5, false), vec3(3, 0, 4), O, {0}, {{3, 0, 4}},
            {{0.6, 0, 0.8}}),
      still("FrustumOuterPoint", frustum(1, 0.5, 1, true), point(), O, vec3(0.78, 0.5, 0), {0.03 * 2 / std::sqrt(5.)},
            {{0.78 - 0.03 * 0.8, 0.5 - 0.03 * 0.4, 0}}, {{2 / std::sqrt(5.), 1 / std::sqrt(5.), 0}}),
      still("FrustumInnerPoint", frustum(1, 0.5, 1, false), point(), O, vec3(0.78, 0.5, 0), {-0.03 * 2 / std::sqrt(5.)},
            {}, {{-2 / std::sqrt(5.), -1 / std::sqrt(5.), 0}}),
      still("FrustumPointOutsideTheBand", frustum(1, 0.5, 1, true), point(), O, vec3(0.81, 0.5, 0), {1}),
      still("FrustumPointBelowTheBase", frustum(1, 0.5, 1, true), point(), O, vec3(1, -0.01, 0), {1}),
      still("FrustumOfNegativeHeightPoint", frustum(1, 0.5, -1, true), point(), O, vec3(1, -0.5, 0), {1}),
      // Spheres.
      still("SphereSphere", sphere(1), sphere(2), O, vec3(2.5, 0, 0), {-0.5}, {{1, 0, 0}}, {{1, 0, 0}}),
      still("SpherePlane", sphere(1), plane(), vec3(3, 0, 0), O, {2}, {{2, 0, 0}}, {{-1, 0, 0}}),
      still("SphereBehindPlane", sphere(1), plane(), vec3(-0.5, 0, 0), O, {-1.5}),
      still("SpherePlateAtItsEdge", sphere(0.5), plate(2, 2, 0.1), vec3(0.3, 1.4, 0), O, {-0.2}, {{-0.2, 1.4, 0}}),
      still("SpherePlateAtItsCorner", sphere(0.5), plate(2, 2, 0.1), vec3(0.3, 1.4, 1.4), O, {-0.2}),
      still("SpherePlateBesides", sphere(0.5), plate(2, 2, 0.1), vec3(0.3, 1.6, 0), O, {1}),
      still("SphereBehindPlate", sphere(1), plate(2, 2, 0.1), vec3(-0.5, 0, 0), O, {1}),
      still("SphereInTube", sphere(0.5), frustum(2, 2, 2, true), vec3(1, 1, 0), O, {0.5}, {{1.5, 1, 0}}, {{1, 0, 0}}),
      still("SphereOnConicalFlank", sphere(0.1), frustum(1, 0.5, 1, true), vec3(1.2, 0.5, 0), O,
            {0.45 * 2 / std::sqrt(5.) - 0.1}, {}, {{-2 / std::sqrt(5.), -1 / std::sqrt(5.), 0}}),
      still("SphereOnFlankLine", sphere(0.1), frustum(1, 0.5, 1, true), vec3(0.75, 0.5, 0), O, {-0.1}, {},
            {{-2 / std::sqrt(5.), -1 / std::sqrt(5.), 0}}),
      still("SphereOnFrustumAxis", sphere(0.1), frustum(1, 0.5, 1, true), vec3(0, 0.5, 0), O, {1}),
      // Circles.
      still("CircleLine", circle(1), line(), vec3(3, 0, 0), O, {2}, {{2, 0, 0}}, {{-1, 0, 0}}),
      still("CircleLineSegment", circle(1), lineSegment(2, 0.1), vec3(3, 0.5, 0), O, {2}, {{2, 0.5, 0}}),
      still("CircleLineSegmentAtItsEnd", circle(1), lineSegment(2, 0.1), vec3(3, 1, 0), O, {2}, {{2, 1, 0}}),
      still("CircleBeyondLineSegmentEnd", circle(1), lineSegment(2, 0.1), vec3(3, 1.5, 0), O, {std::sqrt(9.25) - 1},
            {{3 - 3 / std::sqrt(9.25), 1.5 - 0.5 / std::sqrt(9.25), 0}}),
      still("CircleCircle", circle(1), circle(2), O, vec3(5, 0, 0), {2}, {{1, 0, 0}}, {{1, 0, 0}}),
      still("CircleInHollowCircle", circle(1), circle(3, false), vec3(0.5, 0, 0), O, {1.5}, {{1.5, 0, 0}}, {{1, 0, 0}}),
      still("CirclePlaneUpright", circle(1), plane(), vec3(3, 0, 0), O, {2}, {{2, 0, 0}}, {{-1, 0, 0}}),
      oriented(still("CirclePlaneTilted", circle(1), plane(), vec3(3, 0, 0), O, {2.5}, {{2.5, std::sqrt(0.75), 0}},
                     {{-1, 0, 0}}),
               axes(vec3(0, 0, 1), vec3(0.5, -std::sqrt(0.75), 0)), SqrMat3(talvix::EYE)),
      still("CircleOutsidePlanarFrustum", circle(0.1), planarFrustum(1, 0.5, 1), vec3(1.2, 0.5, 0), O,
            {0.45 * 2 / std::sqrt(5.) - 0.1}, {}, {{-2 / std::sqrt(5.), -1 / std::sqrt(5.), 0}}),
      still("CircleInsideStraightPlanarFrustum", circle(0.2), planarFrustum(1, 1, 2), vec3(0.5, 1, 0), O, {0.3}, {},
            {{1, 0, 0}}),
      still("CircleBelowPlanarFrustum", circle(0.2), planarFrustum(1, 1, 2), vec3(0.5, -0.2 - 1e-9, 0), O, {1}),
      still("CircleOnPlanarFrustumAxis", circle(0.2), planarFrustum(1, 1, 2), vec3(0, 1, 0), O, {1}),
      // A plane with a frustum (bump: height 1, radii 2 and 1, roundings 0.1; and a recess).
      still("PointOverFrustumTopFace", point(), planeWithFrustum(2, 1, 1, 0.1), vec3(1.3, 0.5, 0), O, {0.3},
            {{1.3, 0.5, 0}}, {{-1, 0, 0}}),
      still("PointOverFrustumPlane", point(), planeWithFrustum(2, 1, 1, 0.1), vec3(0.2, 0, 3), O, {0.2}),
      still("PointOverFrustumFlank", point(), planeWithFrustum(2, 1, 1, 0.1),
            profile(0.5 + 0.1 / std::sqrt(2.), 1.5 + 0.1 / std::sqrt(2.), 0.4), O, {0.1}, {},
            {{-1 / std::sqrt(2.), -std::cos(0.4) / std::sqrt(2.), -std::sin(0.4) / std::sqrt(2.)}}),
      still("PointOverFrustumTopRounding", point(), planeWithFrustum(2, 1, 1, 0.1),
            profile(0.9 + 0.15 * std::cos(M_PI / 8), 1 - 0.1 * std::tan(M_PI / 8) + 0.15 * std::sin(M_PI / 8), 1.), O,
            {0.05}),
      still("PointOverRecessFloor", point(), planeWithFrustum(2, 1, -1, 0.1), vec3(-0.7, 0.5, 0), O, {0.3}),
      // Polynomial frusta (about their frame's x axis).
      still("PointInPolynomialCylinder", point(), polyFrustum(1, 0, 0, 2), vec3(0.5, 0.9, 0), O, {-0.1},
            {{0.5, 0.9, 0}}, {{0, -1, 0}}),
      still("PointInPolynomialCone", point(), polyFrustum(1, -0.25, 0, 2), vec3(1, 0.7, 0), O,
            {-0.05 / std::sqrt(1.0625)}, {{1, 0.7, 0}}, {{-0.25 / std::sqrt(1.0625), -1 / std::sqrt(1.0625), 0}}),
      still("PointOutsidePolynomialFrustum", point(), polyFrustum(1, -0.25, 0, 2), vec3(1, 0.76, 0), O, {1}),
      still("PointBeyondPolynomialFrustum", point(), polyFrustum(1, -0.25, 0, 2), vec3(2.01, 0, 0), O, {1}),
      still("PointInCurvedPolynomialFrustum", point(), polyFrustum(1, 0.2, -0.1, 2), insidePolyFrustum(0.8, 2.1), O,
            {-0.01}),
      still("SphereOnPolynomialCylinder", sphere(0.2), polyFrustum(1, 0, 0, 2), vec3(0.5, 1.1, 0), O, {-0.1},
            {{0.5, 0.9, 0}}, {{0, -1, 0}}),
      still("SphereNearPolynomialFrustum", sphere(0.2), polyFrustum(1, 0.2, -0.1, 2), offPolyFrustum(0.8, 2.1, 0.25), O,
            {0.05}),
      still("SphereFarFromPolynomialFrustum", sphere(0.2), polyFrustum(1, 0.2, -0.1, 2), vec3(1, 5, 0), O, {1}),
      still("SphereBeyondPolynomialFrustumEnd", sphere(0.2), polyFrustum(1, 0, 0, 2), vec3(2.3, 1.1, 0), O, {1}),
      // Edges.
      oriented(still("EdgesCrossing", edge(0.2), edge(0.2), O, vec3(0.1, 0, 0), {-0.1}, {{0, 0, 0}}, {{-1, 0, 0}}),
               rotation(vec3(0, 0, M_PI)), rotation(vec3(M_PI / 2, 0, 0))),
      oriented(still("EdgesCrossingBeyondAnEnd", edge(0.2), edge(0.2), O, vec3(0.1, 0.6, 0), {1}),
               rotation(vec3(0, 0, M_PI)), rotation(vec3(M_PI / 2, 0, 0))),
      oriented(still("EdgesCrossingTooDeep", edge(0.05), edge(0.05), O, vec3(0.1, 0, 0), {1}),
               rotation(vec3(0, 0, M_PI)), rotation(vec3(M_PI / 2, 0, 0))),
      withoutFrames(oriented(still("EdgesFacing", edge(0.2), edge(0.2), O, vec3(0.3, 0, 0), {0.3}),
                             SqrMat3(talvix::EYE), axes(vec3(-1, 0, 0), vec3(0, 0, 1)))),
      // Facing lines whose perpendicular's foot lies beyond an edge's end: the edges meet nowhere.
      withoutFrames(oriented(still("EdgesFacingBeyondAnEnd", edge(0.2), edge(0.2), O, vec3(0.3, 0.6, 0), {1}),
                             SqrMat3(talvix::EYE), axes(vec3(-1, 0, 0), vec3(0, 0, 1)))),
      // An edge whose reference direction is perpendicular to the common normal turns its side
      // to the other: no facing, whatever the rounding of the direction.
      withoutFrames(oriented(still("EdgeSideOn", edge(0.2), edge(0.2), O, vec3(0.3, 0, 0), {1}),
                             SqrMat3(talvix::EYE), axes(vec3(-1e-17, 1, 0), vec3(0, 0, 1)))),
      still("EdgesParallel", edge(0.2), edge(0.2), O, vec3(0.1, 0, 0), {1}),
      // Planar contours.
      still("PointCircularPlanarContour", point(), polarContour(1, 0), vec3(2, 0, 0), O, {1}, {{2, 0, 0}},
            {{-1, 0, 0}}),
      still("PointPolarPlanarContour", point(), polarContour(1, 0.2), vec3(0, 1.5, 0), O, {0.3}, {{0, 1.5, 0}},
            {{0, -1, 0}}),
      startingAt(still("CircleOnPolarPlanarContour", circle(0.5), polarContour(1, 0.2), vec3(0, 1.9, 0), O, {0.2},
                       {{0, 1.4, 0}}, {{0, -1, 0}}),
                 {1.5}),
      // From its default start (eta 0) Newton reaches the arc's opposite point, off the contour.
      still("CircleOverOpenPolarArcOffItsTop", circle(0.1), openPolarArc(0.5), vec3(0.3, 1, 0), O,
            {std::sqrt(1.09) - 0.6}),
      startingAt(oriented(still("LineOverPolarPlanarContour", line(), polarContour(1, 0.2), vec3(0, 1.5, 0), O, {0.3},
                                {{0, 1.5, 0}}, {{0, -1, 0}}),
                          rotation(vec3(0, 0, -M_PI / 2)), SqrMat3(talvix::EYE)),
                 {1.5}),
      startingAt(still("PlanarContours", polarContour(1, 0), polarContour(0.5, 0), O, vec3(1.7, 0, 0), {0.2},
                       {{1, 0, 0}}, {{1, 0, 0}}),
                 {0.1, M_PI - 0.1}, {M_PI - 0.1, 0.1}),
      still("PointInsidePlanarContour", point(), polarContour(1, 0.2), vec3(0, 1.195, 0), O, {-0.005}),
      still("PointDeepInPlanarContour", point(), polarContour(1, 0.2), vec3(0, 0.7, 0), O, {1}),
      // A circle of rational arcs: exactly round, between its control points as at them.
      startingAt(still("PointOverRationalCircle", point(), rationalCircle(1), 1.5 * vec3(std::cos(0.4), std::sin(0.4), 0),
                       O, {0.5}, {{1.5 * std::cos(0.4), 1.5 * std::sin(0.4), 0}},
                       {{-std::cos(0.4), -std::sin(0.4), 0}}),
                 {0.05}),
      startingAt(still("PointInRationalCircle", point(), rationalCircle(1), 0.9995 * vec3(std::cos(2.), std::sin(2.), 0),
                       O, {-0.0005}),
                 {0.3}),
      startingAt(still("PointOverRationalCylinder", point(), rationalCylinder(1),
                       vec3(1.2 * std::cos(0.4), 1.2 * std::sin(0.4), 0.7), O, {0.2},
                       {{1.2 * std::cos(0.4), 1.2 * std::sin(0.4), 0.7}}, {{-std::cos(0.4), -std::sin(0.4), 0}}),
                 {0.05, 0.3}),
      // Extrusions of the curve r = 1 + 0.2 sin(phi) along z, |xi| <= 2: the gap is the
      // normal distance only, whatever the height along the sweep.
      extruded<ContactKinematicsPointExtrusion>(still("PointBesideExtrusion", point(), sweptCurve(1, 0.2),
                                                      vec3(0, 1.5, 4), O, {1}, {{0, 1.5, 4}}, {{0, -1, 0}})),
      extruded<ContactKinematicsPointExtrusion>(still("PointOverExtrusion", point(), sweptCurve(1, 0.2),
                                                      vec3(0, 1.5, 1.5), O, {0.3}, {{0, 1.5, 1.5}}, {{0, -1, 0}})),
      extruded<ContactKinematicsPointExtrusion>(
          still("PointInsideExtrusion", point(), sweptCurve(1, 0.2), vec3(0, 1.195, -1), O, {-0.005})),
      extruded<ContactKinematicsPointExtrusion>(
          still("PointDeepInExtrusion", point(), sweptCurve(1, 0.2), vec3(0, 0.7, 0), O, {1})),
      extruded<ContactKinematicsCircleExtrusion>(startingAt(still("CircleOnExtrusion", circle(0.5),
                                                                  sweptCurve(1, 0.2), vec3(0, 1.9, 1.5), O, {0.2},
                                                                  {{0, 1.4, 1.5}}, {{0, -1, 0}}),
                                                            {1.5})),
      extruded<ContactKinematicsCircleExtrusion>(startingAt(
          still("CircleBesideExtrusion", circle(0.5), sweptCurve(1, 0.2), vec3(0, 1.9, -2.5), O, {1}), {1.5})),
      still("PointOverFlatSurface", point(), paraboloid(0, 0), vec3(1, 0.5, 3), O, {3}, {{1, 0.5, 3}}, {{0, 0, -1}}),
      still("PointUnderFlatSurface", point(), paraboloid(0, 0), vec3(1, 0.5, -0.005), O, {-0.005}),
      still("PointDeepUnderFlatSurface", point(), paraboloid(0, 0), vec3(1, 0.5, -0.5), O, {1}),
      still("PointOverParaboloidApex", point(), paraboloid(0.2, 0.1), vec3(0, 0, 0.7), O, {0.7}, {{0, 0, 0.7}},
            {{0, 0, -1}}),
      still("SphereOverParaboloidApex", sphere(0.5), paraboloid(0.2, 0.1), vec3(0, 0, 0.7), O, {0.2}, {{0, 0, 0.2}},
            {{0, 0, -1}}),
      oriented(startingAt(still("PlaneOverDome", plane(), paraboloid(-0.3, -0.2), vec3(0, 0, 2.5), vec3(0, 0, 2), {0.5},
                                {{0, 0, 2.5}}, {{0, 0, -1}}),
                          {0.1, -0.1}),
               rotation(vec3(0, M_PI / 2, 0)), SqrMat3(talvix::EYE)),
      oriented(startingAt(still("CircleStandingOnDome", circle(0.5), paraboloid(-0.3, -0.2), vec3(0, 0, 0.7), O, {0.2},
                                {{0, 0, 0.2}}, {{0, 0, -1}}),
                          {0.1, -0.1}),
               rotation(vec3(-M_PI / 2, 0, 0)), SqrMat3(talvix::EYE)),
      startingAt(still("SurfaceUnderCap", paraboloid(0, 0), paraboloid(0.3, 0.2, true), O, vec3(0, 0, 2), {2},
                       {{0, 0, 0}}, {{0, 0, 1}}),
                 {0.1, -0.1, 0.05, 0.1}),
      // Circles against frusta (axis y): closed forms where the axes are parallel, NumPy
      // (the nearest or farthest point of the cone section from the centre) otherwise.
      oriented(still("DiskOutsideParallelCylinder", circle(0.5), frustum(1, 1, 2, true), vec3(1.4, 1, 0), O, {-0.1},
                     {{0.9, 1, 0}}, {{-1, 0, 0}}),
               circleAxis(0), I),
      withoutFrames(oriented(still("CoaxialRingOutsideCylinder", circle(1.2, false), frustum(1, 1, 2, true),
                                   vec3(0, 1, 0), O, {0.2}),
                             circleAxis(0), I)),
      // Above the top face the gap is the distance to it (the flank carried on past the top would
      // cut the disk), open, without contact frames.
      withoutFrames(oriented(still("DiskAboveParallelCylinder", circle(0.5), frustum(1, 1, 2, true),
                                   vec3(1.4, 2 + 1e-9, 0), O, {1e-9}),
                             circleAxis(0), I)),
      oriented(still("DiskFarFromFrustum", circle(0.5), frustum(1, 0.5, 1, true), vec3(3, 0.5, 0), O, {1}),
               circleAxis(0.3), I),
      oriented(still("DiskOutsideTiltedCylinder", circle(0.5), frustum(1, 1, 2, true), vec3(1.4, 1, 0), O,
                     {-0.0776682445628}, {{0.922331755437, 0.852239896669, 0}}, {{-1, 0, 0}}),
               circleAxis(0.3), I),
      oriented(still("DiskInsideTiltedCylinder", circle(0.5), frustum(1, 1, 2, false), vec3(0.6, 1, 0), O,
                     {-0.0776682445628}, {{1.07766824456, 1.14776010333, 0}}, {{1, 0, 0}}),
               circleAxis(0.3), I),
      // Axes crossed: beside the cylinder, its plane 1.2 from the axis, the circle is 0.2 off;
      // off the axis' trace by 0.8 its point nearest to the axis, (0.9, 1, 0.3), is inside.
      withoutFrames(oriented(still("DiskBesideCrossedCylinder", circle(0.5), frustum(1, 1, 2, true),
                                   vec3(1.2, 1, 0), O, {0.2}),
                             circleAxis(M_PI / 2), I)),
      oriented(still("DiskOutsideCrossedCylinder", circle(0.5), frustum(1, 1, 2, true), vec3(0.9, 1, 0.8), O,
                     {std::sqrt(0.9) - 1}, {{0.9, 1, 0.3}}, {{-0.9 / std::sqrt(0.9), 0, -0.3 / std::sqrt(0.9)}}),
               circleAxis(M_PI / 2), I),
      oriented(still("CircleOutsideTiltedCone", circle(0.5), frustum(1, 0.5, 1, true), vec3(1.15, 0.6, 0.1), O,
                     {-0.0861981135129}, {{0.67233198145, 0.455088698148, 0.0711213114928}},
                     {{-0.889464460408, -0.4472135955, -0.0940902421659}}),
               circleAxis(0.3, 0.2), I),
      oriented(still("DiskInsideTiltedCone", circle(0.3), frustum(1, 0.5, 1, false), vec3(0.5, 0.5, 0), O,
                     {-0.0723850782277}, {{0.786600946738, 0.588656061998, 0}}, {{0.894427191, 0.4472135955, 0}}),
               circleAxis(0.3), I),
      // Clear of each other: the gap is 1, not the distance.
      oriented(still("DiskClearInsideTiltedCone", circle(0.3), frustum(1, 0.5, 1, false), vec3(0.4, 0.5, 0), O,
                     {1}),
               circleAxis(0.3), I),
      oriented(still("RingAroundTiltedCone", circle(1.5, false), frustum(1, 0.5, 1, true), vec3(0.6, 0.5, 0), O,
                     {-0.0258508521434}, {{-0.870099866762, 0.201996003807, 0}}, {{0.894427191, -0.4472135955, 0}}),
               circleAxis(0.2), I),
      oriented(still("RingClearOfTiltedCone", circle(1.5, false), frustum(1, 0.5, 1, true), vec3(0.3, 0.5, 0), O,
                     {1}),
               circleAxis(0.2), I),
      oriented(still("DiskOnSteepCone", circle(0.3), frustum(1, 0.2, 1, true), vec3(0.952, 0.5, 0.05), O,
                     {-0.00848730630507}, {{0.789984184014, 0.248025653824, 0.0338815559206}},
                     {{-0.780151611007, -0.624695047554, -0.0334598476397}}),
               circleAxis(1, 0.1), I),
      // Compound contours.
      still("CuboidOnPlane", cuboid(1, 1, 1), plane(), vec3(0.5, 0, 0), O, {0, 0, 0, 0},
            {{0, 0.5, 0.5}, {0, -0.5, 0.5}, {0, 0.5, -0.5}, {0, -0.5, -0.5}}),
      // The three free points carry the gap of the next corners, 1 / (2 sqrt 3) above the centre's
      // projection.
      withFreePointsFrom(
          oriented(still("CuboidOnACorner", cuboid(1, 1, 1), plane(), vec3(std::sqrt(3.) / 2 - 0.01, 0, 0), O,
                         {-0.01, std::sqrt(3.) / 3 - 0.01, std::sqrt(3.) / 3 - 0.01, std::sqrt(3.) / 3 - 0.01}),
                   axes(vec3(1, 1, 1) * (-1 / std::sqrt(3.)), vec3(1, -1, 0) * (1 / std::sqrt(2.))).T(),
                   SqrMat3(talvix::EYE)),
          1),
      still("CuboidAbovePlane", cuboid(1, 1, 1), plane(), vec3(3, 0, 0), O, {1, 1, 1, 1}),
      // A plate against a polynomial frustum: the face search (near and penetrating) and the
      // coarse tests.
      oriented(still("PlateFacingPolynomialFrustum", plate(0.4, 0.4, 0.01), polyFrustum(1, -0.25, 0.05, 2),
                     plateOrigin(0.5, 0.05), O, {0.05}, {components(plateOrigin(0.5, 0.05))},
                     {components(-1. * monotonePolyFrustumNormal(0.5))}),
               plateFacing(0.5), SqrMat3(talvix::EYE)),
      oriented(still("PlateInPolynomialFrustum", plate(0.4, 0.4, 0.01), polyFrustum(1, -0.25, 0.05, 2),
                     plateOrigin(0.5, -0.05), O, {-0.05}, {components(plateOrigin(0.5, -0.05))}),
               plateFacing(0.5), SqrMat3(talvix::EYE)),
      oriented(still("PlateFarFromPolynomialFrustum", plate(0.4, 0.4, 0.01), polyFrustum(1, -0.25, 0.05, 2),
                     plateOrigin(0.5, 3), O, {1}),
               plateFacing(0.5), SqrMat3(talvix::EYE)),
      // The enclosing sphere cuts the plate's plane beside the rectangle.
      oriented(still("PlateBesidePolynomialFrustum", plate(0.4, 0.4, 0.01), polyFrustum(1, -0.25, 0.05, 2),
                     plateOrigin(0.5, 0.05) + vec3(0, 0, 1.5), O, {1}),
               plateFacing(0.5), SqrMat3(talvix::EYE)),
  };
}

// Pairs in motion. A contact is laid out in the frame of one body, where its numbers are simple,
// and then moved as a whole with the function at and the orientation tilt. Such a move leaves the
// gap as it was, so the expected value can be read off the local layout: circles of radius 0.5 and
// 0.8 with the offset (0.78, 1.04, 0) are 1.3 apart and just touch.
std::vector<PairCase> motionCases() {
  // The origin of the body in whose frame the contact is laid out. That is mostly the second one;
  // for the edges, the surface under a cap and the two planar contours it is the first.
  const Vec3 rPlane = vec3(0.2, -0.1, 0.4);
  // The local x is 0, so the point lies on the plane, and the same point serves the line, the
  // segment and the plate. Its y = 0.3 and z = -0.2 are well within the plate of 2 by 1, so no
  // border is near while the bodies move.
  const Vec3 onPlane = at(rPlane, tilt, vec3(0, 0.3, -0.2));
  const Vec3 dir = vec3(0.48, 0.6, 0.64); // a unit direction
  // A second orientation unrelated to tilt. It is given to spheres and to a point, whose own turn
  // doesn't alter the gap.
  const SqrMat3 tilt2 = rotation(vec3(-0.8, 0.2, 0.4));
  // The five circles against frusta at the end are sunk by 1e-5 instead of just touching, because
  // such a pair can report 1 once it is clear. Their centres come from the cases at rest: the disk
  // at x = 1.4 is 0.0776682445628 deep in the cylinder, and moving it out by that less 1e-5 gives
  // x = 1.4776582445628.
  return {
      moving("PointPlane", point(), plane(), onPlane, SqrMat3(talvix::EYE), rPlane, tilt, {0}),
      moving("PointLine", point(), line(), onPlane, SqrMat3(talvix::EYE), rPlane, tilt, {0}),
      moving("PointLineSegment", point(), lineSegment(2, 0.1), onPlane, SqrMat3(talvix::EYE), rPlane, tilt, {0}),
      moving("PointPlate", point(), plate(2, 1, 0.1), onPlane, SqrMat3(talvix::EYE), rPlane, tilt, {0}),
      moving("PointSphere", point(), sphere(0.7), at(rPlane, tilt, 0.7 * dir), SqrMat3(talvix::EYE), rPlane, tilt, {0}),
      moving("PointCircle", point(), circle(0.7), at(rPlane, tilt, vec3(0.7 * std::cos(1.), 0.7 * std::sin(1.), 0)),
             SqrMat3(talvix::EYE), rPlane, tilt, {0}),
      moving("PointCircleOffItsPlane", point(), circle(0.7), at(rPlane, tilt, vec3(0.3, 0.2, 0.5)),
             SqrMat3(talvix::EYE), rPlane, tilt, {std::sqrt(0.38) - 0.7}),
      moving("PointCylinder", point(), cylinder(0.7),
             at(rPlane, tilt, vec3(0.7 * std::cos(1.), 0.7 * std::sin(1.), 2.)), SqrMat3(talvix::EYE), rPlane, tilt,
             {0}),
      moving("PointInHollowCylinder", point(), cylinder(0.7, false),
             at(rPlane, tilt, vec3(0.5 * std::cos(1.), 0.5 * std::sin(1.), 2.)), SqrMat3(talvix::EYE), rPlane, tilt,
             {0.2}),
      moving("PointInRing", point(), circle(0.7, false), at(rPlane, tilt, vec3(0.3, 0.2, 0.5)), SqrMat3(talvix::EYE),
             rPlane, tilt, {0.7 - std::sqrt(0.38)}),
      moving("PointFrustumOuter", point(), frustum(1, 0.5, 1, true), at(rPlane, tilt, vec3(0.68, 0.3, -0.51)),
             SqrMat3(talvix::EYE), rPlane, tilt, {0}),
      moving("PointFrustumInner", point(), frustum(1, 0.5, 1, false), at(rPlane, tilt, vec3(0.68, 0.3, -0.51)),
             SqrMat3(talvix::EYE), rPlane, tilt, {0}),
      // A sphere touching a solid cylinder from outside and a hollow one from inside.
      moving("SphereOnCylinder", sphere(0.2), cylinder(0.7),
             at(rPlane, tilt, vec3(0.9 * std::cos(1.), 0.9 * std::sin(1.), 2.)), tilt2, rPlane, tilt, {0}),
      moving("SphereInHollowCylinder", sphere(0.2), cylinder(0.7, false),
             at(rPlane, tilt, vec3(0.5 * std::cos(1.), 0.5 * std::sin(1.), 2.)), tilt2, rPlane, tilt, {0}),
      moving("SpherePlane", sphere(0.4), plane(), at(rPlane, tilt, vec3(0.4, 0.3, -0.2)), tilt2, rPlane, tilt, {0}),
      moving("SpherePlate", sphere(0.4), plate(2, 1, 0.1), at(rPlane, tilt, vec3(0.4, 0.3, -0.2)), tilt2, rPlane, tilt,
             {0}),
      moving("SphereSphere", sphere(0.4), sphere(0.9), at(rPlane, tilt, 1.3 * dir), tilt2, rPlane, tilt, {0}),
      moving("SphereOnConicalFlank", sphere(0.1), frustum(1, 0.5, 1, true),
             at(rPlane, tilt, vec3(0.75 + 0.1 * 2 / std::sqrt(5.), 0.5 + 0.1 / std::sqrt(5.), 0)), tilt2, rPlane, tilt,
             {0}),
      moving("SphereOnWideningFlank", sphere(0.1), frustum(0.5, 1, 1, true),
             at(rPlane, tilt, vec3(0.75 + 0.1 * 2 / std::sqrt(5.), 0.5 - 0.1 / std::sqrt(5.), 0)), tilt2, rPlane, tilt,
             {0}),
      moving("SphereInTube", sphere(0.5), frustum(2, 2, 2, true), at(rPlane, tilt, vec3(0, 1, 1.5)), tilt2, rPlane,
             tilt, {0}),
      moving("CirclePlanarFrustum", circle(0.1), planarFrustum(1, 0.5, 1),
             at(rPlane, tilt, vec3(0.75 + 0.1 * 2 / std::sqrt(5.), 0.5 + 0.1 / std::sqrt(5.), 0)), tilt, rPlane, tilt,
             {0}),
      moving("PointInPolynomialFrustum", point(), polyFrustum(1, 0.2, -0.1, 2),
             at(rPlane, tilt, insidePolyFrustum(0.8, 2.1)), SqrMat3(talvix::EYE), rPlane, tilt, {-0.01}),
      moving("PlateFacingPolynomialFrustum", plate(0.4, 0.4, 0.01), polyFrustum(1, -0.25, 0.05, 2),
             at(rPlane, tilt, plateOrigin(0.5, 0)), tilt * plateFacing(0.5), rPlane, tilt, {0}),
      moving("SpherePolynomialFrustum", sphere(0.2), polyFrustum(1, 0.2, -0.1, 2),
             at(rPlane, tilt, offPolyFrustum(0.8, 2.1, 0.2)), tilt2, rPlane, tilt, {0}),
      moving("PointOnFrustumFlank", point(), planeWithFrustum(2, 1, 1, 0.1), at(rPlane, tilt, profile(0.5, 1.5, 0.7)),
             SqrMat3(talvix::EYE), rPlane, tilt, {0}),
      moving("PointOnFrustumTopRounding", point(), planeWithFrustum(2, 1, 1, 0.1),
             at(rPlane, tilt,
                profile(0.9 + 0.1 * std::cos(M_PI / 8), 1 - 0.1 * std::tan(M_PI / 8) + 0.1 * std::sin(M_PI / 8), 0.7)),
             SqrMat3(talvix::EYE), rPlane, tilt, {0}),
      moving("PointOnFrustumBaseRounding", point(), planeWithFrustum(2, 1, 1, 0.1),
             at(rPlane, tilt,
                profile(0.1 - 0.1 * std::cos(M_PI / 8), 2 + 0.1 * std::tan(M_PI / 8) - 0.1 * std::sin(M_PI / 8), 0.7)),
             SqrMat3(talvix::EYE), rPlane, tilt, {0}),
      moving("CircleLine", circle(0.5), line(), at(rPlane, tilt, vec3(0.5, 0.3, 0)), tilt, rPlane, tilt, {0}),
      moving("CircleLineSegment", circle(0.5), lineSegment(2, 0.1), at(rPlane, tilt, vec3(0.5, 0.3, 0)), tilt, rPlane,
             tilt, {0}),
      moving("CircleBeyondLineSegmentEnd", circle(0.5), lineSegment(2, 0.1), at(rPlane, tilt, vec3(0.3, 1.4, 0)), tilt,
             rPlane, tilt, {0}),
      moving("CircleCircle", circle(0.5), circle(0.8), at(rPlane, tilt, vec3(0.78, 1.04, 0)), tilt, rPlane, tilt, {0}),
      moving("CircleInHollowCircle", circle(0.5), circle(1.5, false), at(rPlane, tilt, vec3(0.6, 0.8, 0)), tilt, rPlane,
             tilt, {0}),
      moving("CirclePlane", circle(0.5), plane(), at(rPlane, tilt, vec3(0.25, 0.2, 0)),
             tilt * axes(vec3(0, 0, 1), vec3(0.5, -std::sqrt(0.75), 0)), rPlane, tilt, {0}),
      oriented(moving("EdgesCrossing", edge(0.2), edge(0.2), rPlane, SqrMat3(), at(rPlane, tilt, vec3(0.1, 0.2, -0.1)),
                      SqrMat3(), {-0.1}),
               tilt * rotation(vec3(0, 0, M_PI)), tilt * rotation(vec3(M_PI / 2 + 0.3, 0, 0))),
      moving("PointPolarPlanarContour", point(), polarContour(1, 0.2),
             at(rPlane, tilt, (1 + 0.2 * std::sin(1.)) * vec3(std::cos(1.), std::sin(1.), 0)), SqrMat3(talvix::EYE),
             rPlane, tilt, {0}),
      startingAt(moving("PointRationalCircle", point(), rationalCircle(0.8),
                        at(rPlane, tilt, 0.8 * vec3(std::cos(0.7), std::sin(0.7), 0)), SqrMat3(talvix::EYE), rPlane,
                        tilt, {0}),
                 {0.1}),
      extruded<ContactKinematicsPointExtrusion>(
          moving("PointExtrusion", point(), sweptCurve(1, 0.2),
                 at(rPlane, tilt, offPolarContour(1., 0) + vec3(0, 0, 0.7)), SqrMat3(talvix::EYE), rPlane, tilt, {0})),
      extruded<ContactKinematicsPointExtrusion>(
          moving("PointInExtrusion", point(), sweptCurve(1, 0.2),
                 at(rPlane, tilt, offPolarContour(2., -0.005) + vec3(0, 0, -0.4)), tilt2, rPlane, tilt, {-0.005})),
      extruded<ContactKinematicsCircleExtrusion>(startingAt(
          moving("CircleExtrusion", circle(0.3), sweptCurve(1, 0.2),
                 at(rPlane, tilt, offPolarContour(1., 0.3) + vec3(0, 0, 0.5)), tilt, rPlane, tilt, {0}),
          {1})),
      moving("PointParaboloid", point(), paraboloid(0.2, 0.1),
             at(rPlane, tilt, vec3(0.5, -0.3, 0.2 * 0.25 + 0.1 * 0.09)), SqrMat3(talvix::EYE), rPlane, tilt, {0}),
      moving("SphereParaboloid", sphere(0.3), paraboloid(0.2, 0.1),
             at(rPlane, tilt, vec3(0.5, -0.3, 0.2 * 0.25 + 0.1 * 0.09) + 0.3 * unit(vec3(-0.2, 0.06, 1))), tilt2,
             rPlane, tilt, {0}),
      startingAt(moving("PlaneOnDome", plane(), paraboloid(-0.5, -0.4), rPlane,
                        tilt * rotation(vec3(0, M_PI / 2, 0)) * rotation(vec3(0.2, 0, 0)), rPlane, tilt, {0}),
                 {0, 0}),
      startingAt(moving("CircleOnDome", circle(0.4), paraboloid(-0.5, -0.4), at(rPlane, tilt, tiltedCircleCentre(0.4)),
                        tilt * axes(vec3(1, 0, 0), unit(vec3(0, 0.3, -1))), rPlane, tilt, {0}),
                 {0, 0}),
      startingAt(moving("SurfaceUnderCap", paraboloid(0.2, 0.1), paraboloid(0.5, 0.4, true), rPlane, tilt,
                        at(rPlane, tilt, vec3(0.5, -0.3, 0.2 * 0.25 + 0.1 * 0.09)),
                        tilt * axes(unit(vec3(1, 0, 0.2)), unit(vec3(0.012, 1.04, -0.06))), {0}),
                 {0.5, -0.3, 0, 0}),
      startingAt(moving("CirclePolarPlanarContour", circle(0.3), polarContour(1, 0.2),
                        at(rPlane, tilt, offPolarContour(1., 0.3)), tilt, rPlane, tilt, {0}),
                 {1}),
      startingAt(
          moving("LinePolarPlanarContour", line(), polarContour(1, 0.2), at(rPlane, tilt, offPolarContour(1., 0)),
                 tilt * axes(unit(offPolarContour(1., 0.1) - offPolarContour(1., 0)) * -1,
                             unit(offPolarContour(1.01, 0) - offPolarContour(0.99, 0))),
                 rPlane, tilt, {0}),
          {1}),
      startingAt(moving("PlanarContours", polarContour(1, 0.2), polarContour(0.5, 0), rPlane, tilt,
                        at(rPlane, tilt, offPolarContour(1., 0.5)), tilt, {0}),
                 {1, polarNormalAngle(1.) + M_PI}, {polarNormalAngle(1.) + M_PI, 1}),
      moving("DiskOutsideCylinder", circle(0.5), frustum(1, 1, 2, true), at(rPlane, tilt, vec3(1.4776582445628, 1, 0)),
             tilt * circleAxis(0.3), rPlane, tilt, {-1e-5}),
      moving("DiskOutsideCone", circle(0.5), frustum(1, 0.5, 1, true), at(rPlane, tilt, vec3(1.22666394984954, 0.638545846355855, 0.108109739696285)),
             tilt * circleAxis(0.3, 0.2), rPlane, tilt, {-1e-5}),
      moving("DiskInsideCone", circle(0.3), frustum(1, 0.5, 1, false), at(rPlane, tilt, vec3(0.435265762082404, 0.467632881041202, 0)),
             tilt * circleAxis(0.3), rPlane, tilt, {-1e-5}),
      moving("RingAroundCone", circle(1.5, false), frustum(1, 0.5, 1, true), at(rPlane, tilt, vec3(0.576887239204363, 0.511556380397818, 0)),
             tilt * circleAxis(0.2), rPlane, tilt, {-1e-5}),
      moving("DiskOnSteepCone", circle(0.3), frustum(1, 0.2, 1, true), at(rPlane, tilt, vec3(0.958613590913673, 0.505295736664571, 0.0502836496670978)),
             tilt * circleAxis(1, 0.1), rPlane, tilt, {-1e-5}),
      // Slightly sunk, so that no corner opens or closes within the difference quotients.
      moving("CuboidOnPlane", cuboid(1, 0.8, 0.6), plane(), at(rPlane, tilt, vec3(0.49, 0.1, 0)), tilt, rPlane, tilt,
             {-0.01, -0.01, -0.01, -0.01}),
  };
}

// Pairs where a direction or a parameter has no unique value, such as coincident centres or
// parallel lines, while the gap is still defined. Most therefore expect the gap alone. Points or
// normals are listed for the parabolic section and for the extrusion, whose contact is unique and
// where the special position lies in the formulas used.
std::vector<PairCase> degenerateCases() {
  const Vec3 O;
  const SqrMat3 I(talvix::EYE);
  // The gaps follow from a centre distance of zero: two spheres of radius 1 and 2 give 0 - 1 - 2 =
  // -3, a circle of 1 in a ring of 3 gives 3 - 1 = 2. A point 2 up the axis differs by shape: it
  // is 2 from the circle's centre and has the gap 1, but 0 from the cylinder's axis and has the
  // gap -1. For the parabola, atan(2) turns the circle's axis to (-2, 1, 0) / sqrt(5),
  // perpendicular to the generatrix (1, 2, 0) / sqrt(5).
  return {
      still("PointAtSphereCentre", point(), sphere(1), O, O, {-1}),
      still("PointAtCircleCentre", point(), circle(1), O, O, {-1}),
      still("PointOnCircleAxis", point(), circle(1), vec3(0, 0, 2), O, {1}),
      still("PointOnCylinderAxis", point(), cylinder(1), vec3(0, 0, 2), O, {-1}),
      still("PointOnFrustumAxis", point(), frustum(0.03, 0.03, 1, true), vec3(0, 0.5, 0), O, {-0.03}),
      still("CoincidentSphereCentres", sphere(1), sphere(2), O, O, {-3}),
      still("ConcentricCircles", circle(1), circle(3, false), O, O, {2}),
      oriented(still("CoinFlatOnPlane", circle(1), plane(), vec3(0.2, 0, 0), O, {0.2}), rotation(vec3(0, M_PI / 2, 0)),
               I),
      // The plane's normal along the sphere's z axis: the contact point is the sphere's pole.
      oriented(still("SphereOnItsPole", sphere(1), plane(), vec3(1.5, 0, 0), O, {0.5}), rotation(vec3(0, M_PI / 2, 0)),
               I),
      still("ParallelEdges", edge(0.2), edge(0.2), O, vec3(0.1, 0.2, 0), {1}),
      // A disk centred on a cylinder's axis: the radial direction falls back to the frame's x axis.
      oriented(still("DiskCentredOnCylinderAxis", circle(0.5), frustum(1, 1, 2, true), vec3(0, 1, 0), O, {-1.5}),
               circleAxis(0), I),
      // The circle's plane parallel to a generatrix: the section is a parabola (NumPy).
      oriented(still("DiskOnConeParabolicSection", circle(0.3), frustum(1, 0.5, 1, true), vec3(0.874, 0.768, 0), O,
                     {-0.00923778472202}, {{0.73983592135, 0.4996718427, 0}}, {{-0.894427191, -0.4472135955, 0}}),
               circleAxis(std::atan(2.)), I),
      // The normal along the third axis of the point's frame: its angles are singular.
      oriented(extruded<ContactKinematicsPointExtrusion>(
                   still("PointExtrusionNormalAlongThePointsAxis", point(), sweptCurve(1, 0.2), vec3(0, 1.5, 1), O,
                         {0.3}, {{0, 1.5, 1}}, {{0, -1, 0}})),
               rotation(vec3(M_PI / 2, 0, 0)), I),
      still("CircleOnLineSegmentEnd", circle(1), lineSegment(2, 0.1), vec3(0, 1, 0), O, {-1}),
  };
}

// A circle with the same centre and radius as the curve it lies in. The line from the centre meets
// the curve at a right angle for all parameter values, so the condition that picks the contact
// parameter holds everywhere and its derivative is zero: no unique rate of the parameter follows
// from it. The expected gap is 1, and the start value 0 is as good a solution as another.
std::vector<PairCase> singularRateCases() {
  const Vec3 O;
  return {
      startingAt(still("CircleFillingACircularCurve", circle(1), polarContour(1, 0), O, O, {1}), {0}),
      extruded<ContactKinematicsCircleExtrusion>(
          startingAt(still("CircleFillingACircularExtrusion", circle(1), sweptCurve(1, 0), O, O, {1}), {0})),
  };
}

// Circles and frusta whose position allows no single contact point, or whose touching sides don't
// go together. The list of gaps is empty because no value is expected of them.
std::vector<PairCase> circleFrustumFailures() {
  const Vec3 O;
  const SqrMat3 I(talvix::EYE);
  // The coaxial ring of radius 0.5 lies inside the solid cylinder of radius 1 with its whole rim
  // equally deep, unlike the ring of 1.2 among the cases at rest, which clears it by 0.2. The last
  // circle lies in the plane x = 0.9, and its points at y = 0.5 and y = 1.5 are both 0.9 from the
  // axis, so two are deepest at once. Moved by 0.8 along z, as in the cases at rest, it has only
  // one.
  return {
      oriented(still("RingInHollowFrustum", circle(0.5, false), frustum(1, 1, 2, false), vec3(30, 1, 0), O, {}),
               circleAxis(0), I),
      oriented(still("CoaxialRingCuttingCylinder", circle(0.5, false), frustum(1, 1, 2, true), vec3(0, 1, 0), O, {}),
               circleAxis(0), I),
      // Axes crossed, the circle spanning the axis' trace in a plane that cuts the cylinder:
      // two points at once.
      oriented(still("CircleAcrossCylinderCuttingIt", circle(0.5), frustum(1, 1, 2, true), vec3(0.9, 1, 0), O, {}),
               circleAxis(M_PI / 2), I),
  };
}

} // namespace jorvak_test
