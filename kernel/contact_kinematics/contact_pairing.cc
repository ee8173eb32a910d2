/*
 * Chooses the contact kinematics for two rigid contours by looking up their dynamic types in a
 * constant table, and supplies the texts for explaining why a pair cannot be served. A lookup
 * compares the ordered pair of types with each row and calls the matching row's factory, so every
 * hit yields a new object. The list of possible partners reads the same table in both orders and
 * then a registry of pairs, which offering objects enter on construction and leave on destruction.
 * These offered pairs are plain names: they extend the list of partners but never produce a
 * kinematics here. The check for hollow circles is separate from the lookup, which returns a
 * kinematics whatever the circle's solid flag says.
 */
#include "kernel/contact_kinematics/contact_pairing.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

#include "kernel/contact_kinematics/bevel_gear_contacts.h"
#include "kernel/contact_kinematics/circle_contacts.h"
#include "kernel/contact_kinematics/circle_frustum.h"
#include "kernel/contact_kinematics/circle_planar_contour.h"
#include "kernel/contact_kinematics/circle_spatial_contour.h"
#include "kernel/contact_kinematics/compound_contacts.h"
#include "kernel/contact_kinematics/cylindrical_gear_contacts.h"
#include "kernel/contact_kinematics/edge_edge.h"
#include "kernel/contact_kinematics/line_planar_contour.h"
#include "kernel/contact_kinematics/planar_contour_planar_contour.h"
#include "kernel/contact_kinematics/point_curved.h"
#include "kernel/contact_kinematics/point_flat.h"
#include "kernel/contact_kinematics/point_planar_contour.h"
#include "kernel/contact_kinematics/point_plane_with_frustum.h"
#include "kernel/contact_kinematics/polynomial_frustum_contacts.h"
#include "kernel/contact_kinematics/plane_spatial_contour.h"
#include "kernel/contact_kinematics/plate_polynomial_frustum.h"
#include "kernel/contact_kinematics/point_spatial_contour.h"
#include "kernel/contact_kinematics/sphere_contacts.h"
#include "kernel/contours/bevel_gear.h"
#include "kernel/contours/circle.h"
#include "kernel/contours/compound_contour.h"
#include "kernel/contours/cylindrical_gear.h"
#include "kernel/contours/frustum.h"
#include "kernel/contours/nurbs_contours.h"
#include "kernel/contours/planar_contour.h"
#include "kernel/contours/planar_gear.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/contours/rack.h"
#include "kernel/contours/polynomial_frustum.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/contours/sphere.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/type_name.h"

namespace Jorvak {

namespace {

// Chosen by rows that give just a type: n cannot be deduced, so the overload below drops out. K
// needs a default constructor, which then settles the number of contact points.
template <class K> ContactKinematics *create() { return new K; }
// Hands the row's number to K's constructor, for example 8 for Cuboid with Cuboid and 1 for Room
// with Point.
template <class K, int n> ContactKinematics *create() { return new K(n); }

// An aggregate, so that rows can be written as brace lists; a row that leaves out the last entry
// gets false for it.
struct Pairing {
  // References suffice, since type_info objects live until the program ends.
  const std::type_info &type0;
  const std::type_info &type1;
  // A function rather than an object, so the table holds no kinematics and nothing is built until
  // a row matches.
  ContactKinematics *(*create)();
  // The kinematics touch the circle (type0) from outside whatever its solid flag says.
  bool solidCircleOnly{false};
};

// One row per ordered pair of shapes; types match by identity, so a shape derived from a
// listed one does not match it.
const Pairing pairings[] = {
    {typeid(Circle), typeid(Frustum), create<ContactKinematicsCircleFrustum>},
    {typeid(Circle), typeid(Circle), create<ContactKinematicsCircleCircle>},
    {typeid(Circle), typeid(PlanarContour), create<ContactKinematicsCirclePlanarContour>, true},
    {typeid(Circle), typeid(Line), create<ContactKinematicsCircleLine>, true},
    {typeid(Circle), typeid(LineSegment), create<ContactKinematicsCircleLineSegment>, true},
    {typeid(Circle), typeid(Plane), create<ContactKinematicsCirclePlane>, true},
    {typeid(Circle), typeid(SpatialContour), create<ContactKinematicsCircleSpatialContour>, true},
    {typeid(Circle), typeid(PlanarFrustum), create<ContactKinematicsCirclePlanarFrustum>, true},
    {typeid(Line), typeid(PlanarContour), create<ContactKinematicsLinePlanarContour>},
    {typeid(Line), typeid(PlanarNurbsContour), create<ContactKinematicsLinePlanarContour>},
    {typeid(PlanarContour), typeid(PlanarContour), create<ContactKinematicsPlanarContourPlanarContour>},
    {typeid(Cuboid), typeid(Plane), create<ContactKinematicsCompoundContourContour, 4>},
    {typeid(Cuboid), typeid(Frustum), create<ContactKinematicsCompoundContourContour, 4>},
    {typeid(Cuboid), typeid(Room), create<ContactKinematicsCompoundContourCompoundContour, 8>},
    {typeid(Cuboid), typeid(Cuboid), create<ContactKinematicsCompoundContourCompoundContour, 8>},
    {typeid(Room), typeid(Point), create<ContactKinematicsCompoundContourContour, 1>},
    {typeid(Edge), typeid(Edge), create<ContactKinematicsEdgeEdge>},
    {typeid(Plane), typeid(SpatialContour), create<ContactKinematicsPlaneSpatialContour>},
    {typeid(Plate), typeid(PolynomialFrustum), create<ContactKinematicsPlatePolynomialFrustum>},
    {typeid(Point), typeid(Plate), create<ContactKinematicsPointPlate>},
    {typeid(Point), typeid(Frustum), create<ContactKinematicsPointFrustum>},
    {typeid(Point), typeid(Line), create<ContactKinematicsPointLine>},
    {typeid(Point), typeid(Circle), create<ContactKinematicsPointCircle>},
    {typeid(Point), typeid(Plane), create<ContactKinematicsPointPlane>},
    {typeid(Point), typeid(Sphere), create<ContactKinematicsPointSphere>},
    {typeid(Point), typeid(PlaneWithFrustum), create<ContactKinematicsPointPlaneWithFrustum>},
    {typeid(Point), typeid(LineSegment), create<ContactKinematicsPointLineSegment>},
    {typeid(Point), typeid(Cylinder), create<ContactKinematicsPointCylinder>},
    {typeid(Point), typeid(PolynomialFrustum), create<ContactKinematicsPointPolynomialFrustum>},
    {typeid(Point), typeid(ContourInterpolation), create<ContactKinematicsPointContourInterpolation>},
    {typeid(Point), typeid(PlanarContour), create<ContactKinematicsPointPlanarContour>},
    {typeid(Point), typeid(PlanarNurbsContour), create<ContactKinematicsPointPlanarContour>},
    {typeid(Point), typeid(SpatialContour), create<ContactKinematicsPointSpatialContour>},
    {typeid(Point), typeid(SpatialNurbsContour), create<ContactKinematicsPointSpatialContour>},
    {typeid(Sphere), typeid(Frustum), create<ContactKinematicsSphereFrustum>},
    {typeid(Sphere), typeid(Plane), create<ContactKinematicsSpherePlane>},
    {typeid(Sphere), typeid(Plate), create<ContactKinematicsSpherePlate>},
    {typeid(Sphere), typeid(Sphere), create<ContactKinematicsSphereSphere>},
    {typeid(Sphere), typeid(PolynomialFrustum), create<ContactKinematicsSpherePolynomialFrustum>},
    {typeid(Sphere), typeid(SpatialContour), create<ContactKinematicsSphereSpatialContour>},
    {typeid(Sphere), typeid(Cylinder), create<ContactKinematicsSphereCylinder>},
    {typeid(CylindricalGear), typeid(CylindricalGear), create<ContactKinematicsCylindricalGearCylindricalGear>},
    {typeid(CylindricalGear), typeid(Rack), create<ContactKinematicsCylindricalGearRack>},
    {typeid(BevelGear), typeid(PlanarGear), create<ContactKinematicsBevelGearPlanarGear>},
    {typeid(BevelGear), typeid(BevelGear), create<ContactKinematicsBevelGearBevelGear>},
};

} // namespace

// The order of the arguments matters: (Point, Plane) finds a row, (Plane, Point) gives null. A
// caller whose contours may come in either order has to ask a second time with the types swapped,
// and then hand over the contours in that swapped role where the kinematics depends on it.
ContactKinematics *findContactPairingRigidRigid(const std::type_info &type0, const std::type_info &type1) {
  for (const Pairing &p : pairings)
    if (p.type0 == type0 && p.type1 == type1) return p.create();
  return nullptr;
}

namespace {

// The registry holds bare pointers and owns none of them; the constructor and destructor of
// OfferedContactPairings keep it in step with the living objects.
std::vector<const OfferedContactPairings *> &offers() {
  // Local to the function so that it exists at the first registration, even one made by a global
  // object during static initialization. Being complete before that object's constructor ends, it
  // is also destroyed after it, so the destructor can still use it.
  static std::vector<const OfferedContactPairings *> all;
  return all;
}

} // namespace

OfferedContactPairings::OfferedContactPairings(std::vector<std::pair<std::string, std::string>> pairs_)
    : pairs(std::move(pairs_)) {
  // Registers the object's address, which therefore must stay the same for its whole life; the
  // class forbids copying.
  offers().push_back(this);
}

OfferedContactPairings::~OfferedContactPairings() {
  std::vector<const OfferedContactPairings *> &all = offers();
  // Without this, pairedContourTypes would follow a dangling pointer after the object is gone.
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::vector<std::string> pairedContourTypes(const std::type_info &type) {
  std::vector<std::string> names;
  // Drops repeats while keeping the order of first appearance. They arise when an offer repeats a
  // pair of the table, or pairs a type with itself, where both tests below succeed.
  const auto add = [&names](const std::string &name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const Pairing &p : pairings) {
    // Takes the partner from whichever side does not match. For Sphere, the row (Point, Sphere)
    // gives Point through the second test, and (Sphere, Sphere) gives Sphere through the first.
    const std::type_info *other = p.type0 == type ? &p.type1 : (p.type1 == type ? &p.type0 : nullptr);
    if (other) add(fixXMLLocalName(demangledTypeName(*other)));
  }
  // Offers are compared as text, not by type identity, so the name is formed by the same two calls
  // as the names from the table. An offer spelled differently is not found.
  const std::string self = fixXMLLocalName(demangledTypeName(type));
  for (const OfferedContactPairings *offer : offers())
    for (const auto &[first, second] : offer->getPairs()) {
      if (first == self) add(second);
      if (second == self) add(first);
    }
  return names;
}

// Gives the first obstacle found as a message ready for the user; an empty result means no flagged
// row applies, not that the table has a row for the pair.
std::string unservedSide(const Contour &c0, const Contour &c1) {
  // Tries each contour in the role of the circle, because flagged rows have the circle as type0
  // while the arguments may come in either order. For (Line, hollow Circle) the first pass ends at
  // the cast, and the second finds the row (Circle, Line).
  for (const auto &[circle, other] : {std::make_pair(&c0, &c1), std::make_pair(&c1, &c0)}) {
    // The cast also accepts classes derived from Circle, but the row test below wants the exact
    // type, so such a class is never reported.
    auto *hollow = dynamic_cast<const Circle *>(circle);
    if (!hollow || hollow->getSolid()) continue;
    // Two hollow circles match the row (Circle, Circle), which is not flagged, so they pass.
    for (const Pairing &p : pairings)
      if (p.solidCircleOnly && p.type0 == typeid(*circle) && p.type1 == typeid(*other))
        return "the kinematics of a Circle with a " + fixXMLLocalName(demangledTypeName(p.type1)) +
               " touch the circle from outside only, and a hollow circle (solid 0) is touched from inside. Make "
               "the circle solid, or pair the hollow circle with a Point, a Circle or a Frustum";
  }
  return "";
}

// A rigid contour is paired by the table; its own declaration is in rigid_contour.h.
ContactKinematics *RigidContour::findContactPairingWith(const std::type_info &type0, const std::type_info &type1) {
  return findContactPairingRigidRigid(type0, type1);
}

} // namespace Jorvak
