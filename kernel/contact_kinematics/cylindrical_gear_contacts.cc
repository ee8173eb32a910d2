/*
 * Turns the relative pose of a gear pair, or of a gear and a rack, into tooth numbers and flank
 * parameters in closed form, with no search over the surfaces. assignContours fixes the roles and
 * the constants of the pair; prepare then reduces the current pose to a few scalars kept in
 * members. candidates, parameters, parameterRates and startDistanceProblem read those scalars, so
 * prepare must have run for the same pose first. parameterRates differentiates the formulas of
 * parameters term by term, so a change to one needs the same change in the other. The distance
 * checks work from the path of contact and the backlash, and return a text for the user.
 */
#include "kernel/contact_kinematics/cylindrical_gear_contacts.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/cylindrical_gear.h"
#include "kernel/contours/rack.h"
#include "kernel/core/admissible.h"

using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace Jorvak {

using namespace ContactKinematicsDetail;

namespace {

// Where a contact point on a cylindrical gear's flank side q moves across the face width.
GearPairKinematics::FaceLimits faceLimits(const CylindricalGear &g, int q) {
  // The second half of the limits is the first one mirrored, taken from the other flank side 1 -
  // q. Both the sign and the index have to change together, or a gear whose two sides differ gets
  // the wrong lower limits.
  const double *outer = g.getEtaMaxOuter(), *inner = g.getEtaMaxInner(), B = g.getSignedHalfWidth();
  return {inner[q], outer[q], B, -inner[1 - q], -outer[1 - q], -B};
}

// The width parameter that puts a flank point of a cylindrical gear (pitch radius r0 of the
// pair's transverse module, helix angle beta) at the axial position b.
double widthParameter(double r0, double E, double b, double alpha, double beta) {
  // For straight teeth (beta = 0) this reduces to b itself. The result is linear in E and b with
  // no constant term, which lets the rate methods pass Ed and bd through the same function to get
  // the rate of the parameter.
  const double sa = std::sin(alpha), sb = std::sin(beta), cb = std::cos(beta);
  return (r0 * E * sa * sa * sb + b * cb) / ((sa * sb) * (sa * sb) + cb * cb);
}

// The involute function of a pressure angle, in radians; its derivative is tan(a)^2, which
// involuteInverse uses as the Newton divisor.
double involute(double a) { return std::tan(a) - a; }

// The angle in [0, pi/2) whose involute is v, 0 for v <= 0: Newton's method from above (the
// series start cbrt(3 v) overshoots, and the involute is convex), monotone to the root.
double involuteInverse(double v) {
  // Written as a negation so that NaN also ends here with 0. It also keeps the division by
  // tan(a)^2 below away from a = 0.
  if (!(v > 0)) return 0;
  double a = std::cbrt(3 * v);
  // Stops once the step is down to rounding level relative to the angle, and the negated test also
  // leaves the loop on NaN. The count is a bound in case the last steps keep flickering above that
  // level.
  for (int k = 0; k < 60; ++k) {
    const double t = std::tan(a), step = (t - a - v) / (t * t);
    a -= step;
    if (!(std::fabs(step) > 1e-15 * a)) break;
  }
  return a;
}

// The length along the line of action that one tooth pair must cover for the next to take
// over: the transverse base pitch less what the overlap of helical teeth across the common
// face width carries (none once the overlap ratio reaches 1).
double baseLengthToCover(double baseRadius, int teeth, double faceWidth, double helixAngle, double mt) {
  // Example: a face width of 0.02 m, 15 degrees and mt = 0.002 m give 0.02 * 0.268 / 0.00628 =
  // 0.85, so 0.15 of a base pitch is left to cover. Spur teeth have no overlap and must cover the
  // whole pitch. The sign of the helix angle does not matter.
  const double overlap = faceWidth * std::tan(std::fabs(helixAngle)) / (M_PI * mt);
  return std::max(1 - overlap, 0.0) * 2 * M_PI * baseRadius / teeth;
}

// The range of centre distances (or of distances to a rack) that mesh: from the nearer end,
// where both flanks shut, to the farther, a contact ratio of 1; for an internal pair the
// other way round.
std::string meshingRangeText(double from, double to, bool internal = false) {
  // The bounds are passed in rising order for both kinds of pair; the flag merely swaps which end
  // is described as shut and which as the contact ratio of 1.
  const char *shut = " m (both flanks shut)", *ratio = " m (a contact ratio of 1)";
  return "from " + admissibleText(from) + (internal ? ratio : shut) + " to " + admissibleText(to) +
         (internal ? shut : ratio);
}

// Casts a contour to the type its role needs, or throws with the class name and the given reason.
// A null contour fails the cast too and ends in the same error.
template <class T>
T *contourAs(Contour *c, const char *cls, const char *what) {
  if (auto *t = dynamic_cast<T *>(c)) return t;
  throw std::runtime_error(std::string("(") + cls + "::assignContours): " + what);
}

} // namespace

ContactKinematicsCylindricalGearCylindricalGear::ContactKinematicsCylindricalGearCylindricalGear() = default;
ContactKinematicsCylindricalGearCylindricalGear::~ContactKinematicsCylindricalGearCylindricalGear() = default;

// Puts the two gears into roles and derives the constants that prepare and the later methods rely
// on. at() throws if fewer than two contours are given. An external gear and a ring get the same
// roles whichever comes first in the list.
void ContactKinematicsCylindricalGearCylindricalGear::assignContours(const std::vector<Contour *> &c) {
  const char *cls = "ContactKinematicsCylindricalGearCylindricalGear";
  CylindricalGear *first = contourAs<CylindricalGear>(c.at(0), cls, "contour 0 is no cylindrical gear");
  CylindricalGear *second = contourAs<CylindricalGear>(c.at(1), cls, "contour 1 is no cylindrical gear");
  if (first->getExternalToothed()) {
    cgear[0] = first, cgear[1] = second;
    frameIndex[0] = 0, frameIndex[1] = 1;
    pairSign = second->getExternalToothed() ? 1 : -1;
  } else {
    // frameIndex keeps the way back from role to position in the list: for {ring, pinion} role 0
    // is contour 1 and role 1 is contour 0.
    cgear[0] = second, cgear[1] = first;
    frameIndex[0] = 1, frameIndex[1] = 0;
    pairSign = -1;
  }
  // The checks that follow take no contours as arguments, so the roles have to be stored before
  // them.
  gear[0] = cgear[0], gear[1] = cgear[1];
  refuseUnequalPressureAngles();
  // Equal tooth numbers are refused as well: the nominal centre distance below would then be 0,
  // and the distance check divides by it.
  if (pairSign < 0 && !(cgear[1]->getNumberOfTeeth() > cgear[0]->getNumberOfTeeth()))
    refuse("the internal gear " + cgear[1]->getPath() + " has " + std::to_string(cgear[1]->getNumberOfTeeth()) +
           " teeth and the gear " + cgear[0]->getPath() + " in it " + std::to_string(cgear[0]->getNumberOfTeeth()) +
           ": a gear fits inside a ring gear only with fewer teeth than the ring. Give the ring more teeth than "
           "the gear in it (or make both external gears).");
  outerRole = 0;
  flatReference = false;
  transverseModule = cgear[0]->getTransverseModule();
  pressureAngle = cgear[0]->getPressureAngle();
  // The pressure angle is given in the normal section, while the centre distance and base circles
  // belong to the transverse one. 20 degrees at a helix angle of 15 degrees become atan(0.364 /
  // 0.966) = 20.65 degrees.
  transversePressureAngle = std::atan(std::tan(pressureAngle) / std::cos(cgear[0]->getHelixAngle()));
  for (int j = 0; j < 2; ++j) {
    numberOfTeeth[j] = cgear[j]->getNumberOfTeeth();
    helixAngle[j] = cgear[j]->getHelixAngle();
  }
  // The sign handed over relates the two helix angles: -1 for an external pair, whose angles must
  // be opposite, +1 for a ring and its pinion, whose angles must agree.
  refuseCrossedTeeth(helixAngle[0], helixAngle[1], -pairSign,
                     pairSign > 0 ? "two external gears on parallel axes mesh with helix angles of opposite sign "
                                    "(opposite hands)"
                                  : "an internal gear meshes with its pinion at the same helix angle (one hand)");
  // Half a tooth at the pitch circle, as an angle: a quarter of the pitch, less half the backlash
  // over the pitch radius. With 20 teeth, mt = 2 mm and 0.1 mm backlash this is (1.5708 - 0.05) /
  // 20 = 0.0760 rad.
  halfToothAngle[0] = (M_PI / 2 - cgear[0]->getBacklash() / transverseModule) / numberOfTeeth[0];
  // For a ring the sign turns over, so backlash enlarges the angle, as it widens the space between
  // two of the ring's teeth.
  halfToothAngle[1] = (M_PI / 2 - pairSign * cgear[1]->getBacklash() / transverseModule) / numberOfTeeth[1];
  // Sum of the pitch radii for an external pair, their difference for an internal one: 20 and 60
  // teeth at mt = 2 mm give 80 mm and 40 mm.
  centerDistance = transverseModule * (numberOfTeeth[1] + pairSign * numberOfTeeth[0]) / 2;
  sizeSelection();
}

// Reduces the pose to the centre distance, the working-angle shift delta and one angle per gear.
// The other methods read these members without checking that they are current.
void ContactKinematicsCylindricalGearCylindricalGear::prepare() {
  Frame &R0 = cgear[0]->referenceFrame(), &R1 = cgear[1]->referenceFrame();
  const SqrMat3 &A0 = R0.evalOrientation(), &A1 = R1.evalOrientation();
  const Vec3 r = R1.evalPosition() - R0.evalPosition();
  // The formulas assume a centre line across the gear axis. An axial offset beyond the tolerance
  // is reported, and the calculation goes on with the full distance.
  if (std::fabs(dot(column(A0, 2), r)) > 1e-8) warnDeviation(*cgear[0]);
  const double d = norm(r);
  const Vec3 rhat = r * (1 / d);
  // Zero at the nominal center distance; NaN (no candidate accepted) when the base circles
  // overlap.
  delta = std::acos(std::cos(transversePressureAngle) * centerDistance / d) - transversePressureAngle;
  // For an external pair both directions point away from the partner gear. Inside a ring, gear 0's
  // is turned round, so both point from gear 0 to gear 1.
  const Vec3 d0 = inFrame(A0, -pairSign * rhat), d1 = inFrame(A1, rhat);
  // Measured from the y axis towards x in the gear's own frame, so the angle grows as the gear
  // turns positively about its axis.
  phi[0] = angleFromY(d0(0), d0(1));
  phi[1] = angleFromY(d1(0), d1(1));
  distance = d;
  centreLine = rhat;
  // Kept because parameterRates differentiates the angles phi from the components of these
  // directions.
  dir[0] = d0, dir[1] = d1;
}

// Compares the distance found by prepare with the range that meshes; an empty text means it lies
// inside. It reads the distance but neither delta nor phi, so it still gives an answer when the
// centres coincide and those are NaN. The verdict is filled in either case.
std::string ContactKinematicsCylindricalGearCylindricalGear::startDistanceProblem(StartVerdict &verdict) const {
  if (pairSign < 0) return internalDistanceProblem(verdict);
  const double at = transversePressureAngle, mt = transverseModule;
  double rb[2], reach = 0;
  // Adds up, per gear, the length of the tangent to the base circle from its tangent point to the
  // tip circle. The tip lies one normal module beyond the pitch circle.
  for (int j = 0; j < 2; ++j) {
    const double r = numberOfTeeth[j] * mt / 2, ra = r + cgear[j]->getModule();
    rb[j] = r * std::cos(at);
    reach += std::sqrt(ra * ra - rb[j] * rb[j]);
  }
  const double rbs = rb[0] + rb[1];
  // Both flanks shut where the backlashes are used up: inv(alpha_w) = inv(alpha_t) - (b0 + b1) / (2 a).
  const double play = cgear[0]->getBacklash() + cgear[1]->getBacklash();
  // With no backlash this is the nominal distance. If the backlash exceeds what the involute can
  // give up, involuteInverse returns 0 and the result is rbs, where the base circles touch.
  const double shut = rbs / std::cos(involuteInverse(involute(at) - play / (2 * centerDistance)));
  // The path of contact, reach - sqrt(d^2 - rbs^2), covers the base length up to this distance.
  const double width = std::min(cgear[0]->getWidth(), cgear[1]->getWidth());
  // Gear 0 can stand for both, since the base pitch pi mt cos(alpha_t) does not depend on the
  // number of teeth. The narrower gear sets the common face width.
  const double cover = baseLengthToCover(rb[0], numberOfTeeth[0], width, helixAngle[0], mt);
  // Solves reach - sqrt(d^2 - rbs^2) = cover for d. Two spur gears of 20 teeth, mt = 2 mm and 20
  // degrees have reach 22.87, cover 5.90 and rbs 37.59, so last = 41.24 mm against a nominal 40.
  // If even the full reach is too short, 0 puts last below shut, which reads as no distance at
  // all.
  const double last = reach > cover ? std::hypot(reach - cover, rbs) : 0;
  // Relative to the size of the pair, so that gears without backlash placed exactly at the nominal
  // distance are not refused for rounding.
  const double tol = 1e-9 * centerDistance;
  verdict.notHeld = last < shut || distance > last + tol;
  verdict.overlapping = distance < shut - tol;
  // Each flank side opens by sin(alpha) of the distance beyond both flanks shut.
  verdict.openAtMost = 2 * std::max(0.0, distance - shut) * std::sin(at) + M_PI * mt * std::cos(at) / 2;
  if (distance >= shut - tol && distance <= last + tol) return "";
  const std::string pair = "the gears " + cgear[0]->getPath() + " and " + cgear[1]->getPath();
  if (last < shut)
    return pair + " mesh at no centre distance: the path of contact stays shorter than a base pitch";
  return pair + " mesh at centre distances " + meshingRangeText(shut, last) + ", and their centres are " +
         admissibleText(distance) + " m apart at the start: " +
         (distance > last ? "their teeth do not hold the mesh from one pair to the next, or do not reach"
                          : distance <= tol ? "both gears turn about one axis, their teeth in each other"
                                            : "their teeth overlap on both flanks") +
         ". Place them within that range.";
}

// The counterpart for a ring and its pinion, with the ends of the range exchanged: moving the
// pinion outwards closes the flanks, moving it inwards shortens the path of contact.
std::string ContactKinematicsCylindricalGearCylindricalGear::internalDistanceProblem(StartVerdict &verdict) const {
  const double at = transversePressureAngle, mt = transverseModule;
  const double r0 = numberOfTeeth[0] * mt / 2, r1 = numberOfTeeth[1] * mt / 2;
  const double rb0 = r0 * std::cos(at), rb1 = r1 * std::cos(at), rbd = rb1 - rb0;
  // The line of action touches both base circles on one side, their tangent points
  // sqrt(a^2 - rbd^2) apart. The path of contact runs from the ring's tip circle (r1 - m, or
  // its base circle where the tip circle lies inside that) to the pinion's (r0 + m).
  const double ra0 = r0 + cgear[0]->getModule(), ra1 = std::max(r1 - cgear[1]->getModule(), rb1);
  // Taking the larger of tip and base radius for the ring keeps the second root real; where the
  // tip circle lies inside the base circle, reach1 is 0.
  const double reach0 = std::sqrt(ra0 * ra0 - rb0 * rb0), reach1 = std::sqrt(ra1 * ra1 - rb1 * rb1);
  // Both flanks shut where the backlashes are used up, farther out than the nominal
  // distance: inv(alpha_w) = inv(alpha_t) + (b0 + b1) / (2 a).
  const double play = cgear[0]->getBacklash() + cgear[1]->getBacklash();
  const double shut = rbd / std::cos(involuteInverse(involute(at) + play / (2 * centerDistance)));
  // The path of contact, reach0 - reach1 + sqrt(d^2 - rbd^2) (no longer than reach0: it starts
  // no nearer than the pinion's base circle), covers the base length from this distance on.
  const double width = std::min(cgear[0]->getWidth(), cgear[1]->getWidth());
  const double cover = baseLengthToCover(rb0, numberOfTeeth[0], width, helixAngle[0], mt);
  const double along = cover + reach1 - reach0;
  // Where along is not positive the path is long enough even at rbd, the smallest distance at
  // which the base circles have this common tangent. With 20 and 60 spur teeth, mt = 2 mm and 20
  // degrees, along = 5.90 + 13.61 - 11.44 = 8.07 and rbd = 37.59, so the mesh holds from 38.4 mm
  // up to the nominal 40 mm when there is no backlash.
  const double first = along > 0 ? std::hypot(along, rbd) : rbd;
  const double tol = 1e-9 * centerDistance;
  // The path is never longer than reach0, so reach0 < cover rules out every distance, whatever
  // first comes to.
  verdict.notHeld = reach0 < cover || first > shut || distance < first - tol;
  verdict.overlapping = distance > shut + tol;
  verdict.openAtMost = 2 * std::max(0.0, shut - distance) * std::sin(at) + M_PI * mt * std::cos(at) / 2;
  if (reach0 >= cover && distance >= first - tol && distance <= shut + tol) return "";
  const std::string pair = "the gears " + cgear[0]->getPath() + " and " + cgear[1]->getPath();
  if (reach0 < cover || first > shut)
    return pair + " mesh at no centre distance: the path of contact stays shorter than a base pitch";
  return pair + " mesh at centre distances " + meshingRangeText(first, shut, true) + ", and their centres are " +
         admissibleText(distance) + " m apart at the start: " +
         (distance > shut ? "their teeth overlap on both flanks"
          : distance <= tol ? "both gears turn about one axis, their teeth far from the ring's"
                            : "their teeth do not hold the mesh from one pair to the next, or do not reach") +
         ". Place them within that range.";
}

// The time derivative of parameters for a fixed tooth pair. The tooth numbers and half tooth
// angles are constants and drop out, leaving the rates of the gear angles, of delta and of the
// common axial position.
bool ContactKinematicsCylindricalGearCylindricalGear::parameterRates(int flank, const int teeth[2], Vec2 zetad[2]) {
  Frame &R0 = cgear[0]->referenceFrame(), &R1 = cgear[1]->referenceFrame();
  const Vec3 rd = R1.evalVelocity() - R0.evalVelocity();
  const double dd = dot(centreLine, rd);
  // The rate of a unit vector: the part along the centre line changes the distance alone and is
  // taken out before dividing.
  const Vec3 rhatd = (rd - centreLine * dd) * (1 / distance);
  // The rates of the centre line's directions in each gear's frame, and of their angles.
  const Vec3 w[2] = {-pairSign * centreLine, centreLine}, wd[2] = {-pairSign * rhatd, rhatd};
  Frame *R[2] = {&R0, &R1};
  double Ed[2];
  const double c = std::cos(transversePressureAngle) * centerDistance / distance;
  // From delta = acos(c) - alpha_t with c proportional to 1 / distance, so cd = -c dd / distance.
  // The root vanishes when the distance equals the sum (for a ring, the difference) of the base
  // radii.
  const double deltad = c * dd / (distance * std::sqrt(1 - c * c));
  for (int j = 0; j < 2; ++j) {
    // The direction is held in the gear's turning frame, so the gear's own rotation has to be
    // subtracted before the components are taken.
    const Vec3 dirD = inFrame(R[j]->evalOrientation(), wd[j] - cross(R[j]->evalAngularVelocity(), w[j]));
    const double x = dir[j](0), y = dir[j](1);
    // The derivative of the angle atan2(x, y), matching angleFromY, less the share of the
    // working-angle shift.
    Ed[j] = (y * dirD(0) - x * dirD(1)) / (x * x + y * y) - flank * deltad;
  }
  const int q = flank == 1 ? 0 : 1;
  // These must stay the same expressions as in parameters; otherwise the rate of the axial
  // position would belong to another contact point.
  double E[2];
  for (int j = 0; j < 2; ++j)
    E[j] = teeth[j] * 2 * M_PI / numberOfTeeth[j] + phi[j] - flank * (delta + halfToothAngle[j]);
  const double bd = faceShiftRate(faceLimits(*cgear[0], q), E[0], Ed[0], faceLimits(*cgear[1], q), E[1], Ed[1]);
  for (int j = 0; j < 2; ++j) {
    const double r0 = numberOfTeeth[j] * transverseModule / 2;
    zetad[j](0) = -Ed[j];
    zetad[j](1) = (j == 1 ? pairSign : 1) * widthParameter(r0, Ed[j], bd, pressureAngle, helixAngle[j]);
  }
  return true;
}

// Gives a range of tooth numbers per gear for one flank. a is the flank's angle at tooth 0 without
// delta, which parameters adds later, so the ranges here come from the unshifted flanks.
bool ContactKinematicsCylindricalGearCylindricalGear::candidates(int flank, int q, Candidates &c) {
  const double p[2] = {2 * M_PI / numberOfTeeth[0], 2 * M_PI / numberOfTeeth[1]};
  const double a[2] = {phi[0] - flank * halfToothAngle[0], phi[1] - flank * halfToothAngle[1]};
  if (maxNumContacts == 1) {
    int k1;
    // For a single contact, the tooth of gear 1 whose flank is nearest the centre line is chosen
    // first, and gear 0 follows from it. Choosing both independently could pair teeth that do not
    // mesh.
    if (!nearestTooth(-a[1] / p[1], k1)) return false;
    c.first[1] = c.last[1] = k1;
    // Seeks the tooth of gear 0 whose angle is -pairSign * N1 / N0 times that of gear 1, which is
    // equal arc length on both pitch circles: opposite angles for an external pair, the same sense
    // inside a ring.
    return nearestTeeth(-((k1 * p[1] + a[1]) * pairSign * numberOfTeeth[1] / numberOfTeeth[0] + a[0]) / p[0],
                        c.first[0], c.last[0]);
  }
  for (int j = 0; j < 2; ++j) {
    const double *outer = cgear[j]->getEtaMaxOuter();
    // Keeps the teeth whose angle k p + a lies between -outer[1 - q] and outer[q]. For p = 0.314,
    // a = 0 and limits of 0.4 the bounds are -1.27 and 1.27, which hold teeth -1 to 1. One gear
    // without such a tooth leaves no pair.
    if (!toothRange((-outer[1 - q] - a[j]) / p[j], (outer[q] - a[j]) / p[j], c.first[j], c.last[j])) return false;
  }
  return true;
}

// Finds the flank parameters of one tooth pair from the angle E of each flank to the centre line,
// corrected by delta for a distance other than the nominal one.
void ContactKinematicsCylindricalGearCylindricalGear::parameters(int flank, int q, const int teeth[2], Vec2 zeta[2]) {
  double E[2];
  for (int j = 0; j < 2; ++j)
    E[j] = teeth[j] * 2 * M_PI / numberOfTeeth[j] + phi[j] - flank * (delta + halfToothAngle[j]);
  // One axial position serves both gears, so that the two points lie at the same height; it is
  // chosen from the face limits of both.
  const double b = faceShift(faceLimits(*cgear[0], q), E[0], faceLimits(*cgear[1], q), E[1]);
  for (int j = 0; j < 2; ++j) {
    const double r0 = numberOfTeeth[j] * transverseModule / 2;
    zeta[j](0) = -E[j];
    zeta[j](1) = (j == 1 ? pairSign : 1) * widthParameter(r0, E[j], b, pressureAngle, helixAngle[j]);
  }
}

bool ContactKinematicsCylindricalGearCylindricalGear::nextPair(const int teeth[2], int step, int next[2]) const {
  // One pitch of gear 1 times N1 / N0 is one pitch of gear 0, so these steps keep the ratio of
  // angles that candidates uses: step 1 moves an external pair by -1 and +1.
  return shiftedPair(teeth, -pairSign * step, step, next);
}

ContactKinematicsCylindricalGearRack::ContactKinematicsCylindricalGearRack() = default;
ContactKinematicsCylindricalGearRack::~ContactKinematicsCylindricalGearRack() = default;

void ContactKinematicsCylindricalGearRack::assignContours(const std::vector<Contour *> &c) {
  const char *cls = "ContactKinematicsCylindricalGearRack";
  // The null test comes first so that an empty entry is treated as no gear and ends in an error
  // from contourAs below. Either order of gear and rack is accepted.
  const bool gearFirst = c.at(0) && dynamic_cast<CylindricalGear *>(c[0]);
  const int ig = gearFirst ? 0 : 1, ir = 1 - ig;
  cgear = contourAs<CylindricalGear>(c.at(ig), cls, "no cylindrical gear in the pair");
  rack = contourAs<Rack>(c.at(ir), cls, "no rack in the pair");
  gear[0] = rack, gear[1] = cgear;
  frameIndex[0] = ir, frameIndex[1] = ig;
  refuseUnequalPressureAngles();
  // Tooth numbers follow the loops, not the roles: teeth[0] and first[0] belong to the gear,
  // teeth[1] and first[1] to the rack, while gear[0] and zeta[0] are the rack's. Mixing the two
  // orders up would still compile.
  outerRole = 1; // the gear's teeth in the outer loop
  flatReference = true;
  transverseModule = cgear->getTransverseModule();
  pressureAngle = cgear->getPressureAngle();
  numberOfTeeth = cgear->getNumberOfTeeth();
  helixAngle = cgear->getHelixAngle();
  rackHelixAngle = rack->getHelixAngle();
  refuseCrossedTeeth(rackHelixAngle, helixAngle, -1,
                     "a rack meshes with a gear whose helix angle has the opposite sign (the opposite hand)");
  // A length along the rack, unlike the gear's half tooth, which is an angle: mt = 2 mm and 0.1 mm
  // backlash give (3.142 - 0.1) / 2 = 1.52 mm.
  rackHalfToothThickness = (M_PI * transverseModule / 2 - rack->getBacklash()) / 2;
  halfToothAngle = (M_PI / 2 - cgear->getBacklash() / transverseModule) / numberOfTeeth;
  sizeSelection();
}

void ContactKinematicsCylindricalGearRack::prepare() {
  Frame &Rg = cgear->referenceFrame(), &Rr = rack->referenceFrame();
  const SqrMat3 &Ar = Rr.evalOrientation();
  const Vec3 r = Rr.evalPosition() - Rg.evalPosition();
  const Vec3 yr = column(Ar, 1);
  x = dot(column(Ar, 0), r);
  // Zero when the gear's centre is one pitch radius from the rack's reference line, positive when
  // it is nearer. The rack's y axis points towards the gear.
  Y = numberOfTeeth * transverseModule / 2 + dot(yr, r);
  if (std::fabs(dot(column(Ar, 2), r)) > 1e-8) warnDeviation(*rack);
  const Vec3 d = inFrame(Rg.evalOrientation(), yr);
  phi = angleFromY(d(0), d(1));
  dir = d;
}

std::string ContactKinematicsCylindricalGearRack::startDistanceProblem(StartVerdict &verdict) const {
  const double mt = transverseModule, at = std::atan(std::tan(pressureAngle) / std::cos(helixAngle));
  const double r0 = numberOfTeeth * mt / 2, rb = r0 * std::cos(at), ra = r0 + cgear->getModule();
  const double sa = std::sin(at), D = r0 - Y; // the gear's centre from the rack's reference line
  // The rack's straight flanks open by 2 tan(alpha_t) per unit of distance, so no involute has to
  // be inverted: 0.1 mm of total backlash at 20 degrees allows 0.1 / 0.728 = 0.14 mm nearer than
  // r0.
  const double shut = r0 - (cgear->getBacklash() + rack->getBacklash()) / (2 * std::tan(at));
  // The path of contact, (m - e) / sin(alpha_t) + sqrt(ra^2 - rb^2) - r0 sin(alpha_t) with the
  // centre e beyond r0, covers the base length up to this distance.
  const double width = std::min(cgear->getWidth(), rack->getWidth());
  const double cover = baseLengthToCover(rb, numberOfTeeth, width, helixAngle, mt);
  // The path length solved for the distance at which it equals cover. For 20 spur teeth, mt = 2 mm
  // and 20 degrees: 22 - 0.342 * (5.90 - 11.44 + 6.84) = 21.55 mm, against r0 = 20 mm.
  const double last = r0 + rack->getModule() - sa * (cover - std::sqrt(ra * ra - rb * rb) + r0 * sa);
  const double tol = 1e-9 * r0;
  verdict.notHeld = last < shut || D > last + tol;
  verdict.overlapping = D < shut - tol;
  verdict.openAtMost = 2 * std::max(0.0, D - shut) * sa + M_PI * mt * std::cos(at) / 2;
  if (D >= shut - tol && D <= last + tol) return "";
  const std::string pair = "the gear " + cgear->getPath() + " and the rack " + rack->getPath();
  if (last < shut) return pair + " mesh at no distance: the path of contact stays shorter than a base pitch";
  return pair + " mesh with the gear's centre at distances " + meshingRangeText(shut, last) +
         " from the rack's reference line, and it is " + admissibleText(D) + " m from it at the start: " +
         (D > last ? "the teeth do not hold the mesh from one pair to the next, or do not reach"
                   : "the teeth overlap on both flanks") +
         ". Place them within that range.";
}

// Differentiates parameters for a fixed tooth pair. The origins' offset is formed again here
// because prepare keeps only its projections x and Y.
bool ContactKinematicsCylindricalGearRack::parameterRates(int flank, const int teeth[2], Vec2 zetad[2]) {
  Frame &Rg = cgear->referenceFrame(), &Rr = rack->referenceFrame();
  const SqrMat3 &Ar = Rr.evalOrientation();
  const Vec3 r = Rr.evalPosition() - Rg.evalPosition(), rd = Rr.evalVelocity() - Rg.evalVelocity();
  const Vec3 &omr = Rr.evalAngularVelocity(), &omg = Rg.evalAngularVelocity();
  const Vec3 xr = column(Ar, 0), yr = column(Ar, 1);
  // x and Y are projections on axes that turn with the rack, so the axes' own rates contribute
  // beside the relative velocity.
  const double xd = dot(xr, rd) + dot(cross(omr, xr), r), Yd = dot(yr, rd) + dot(cross(omr, yr), r);
  // The rack's y axis moves with the rack but is seen from the gear, hence the difference of the
  // two rotations. A gear and rack turning together give zero.
  const Vec3 dirD = inFrame(Rg.evalOrientation(), cross(omr, yr) - cross(omg, yr));
  const double Ed = (dir(1) * dirD(0) - dir(0) * dirD(1)) / (dir(0) * dir(0) + dir(1) * dir(1));
  const double sa = std::sin(pressureAngle), ca = std::cos(pressureAngle);
  const double sr = std::sin(rackHelixAngle), cr = std::cos(rackHelixAngle);
  const double X = flank * Y * cr * ca / sa, Xd = flank * Yd * cr * ca / sa;
  const double E = teeth[0] * 2 * M_PI / numberOfTeeth + phi - flank * halfToothAngle;
  const double u = teeth[1] * M_PI * transverseModule + x + flank * rackHalfToothThickness;
  const double S = rack->getMeshLimitInner(), L = rack->getMeshLimitOuter(), c = rack->getFaceEdge();
  const int q = flank == 1 ? 0 : 1;
  const double bd = faceShiftRate(faceLimits(*cgear, q), E, Ed, FaceLimits{S, L, c, -S, -L, -c}, u - X, xd - Xd);
  // The formula for xir in parameters is linear in Y, u and b, so their rates take their places;
  // the rate of u is xd, as the tooth number and half thickness are constant.
  const double xird = ((flank * Yd * ca * cr - xd * sa) * sa * sr + bd * cr) / ((sr * sa) * (sr * sa) + cr * cr);
  zetad[0](0) = (xird * std::tan(rackHelixAngle) + xd / cr) * sa - flank * Yd * ca;
  zetad[0](1) = xird;
  zetad[1](0) = -Ed;
  zetad[1](1) = widthParameter(numberOfTeeth * transverseModule / 2, Ed, bd, pressureAngle, helixAngle);
  return true;
}

bool ContactKinematicsCylindricalGearRack::candidates(int flank, int q, Candidates &c) {
  const double p = 2 * M_PI / numberOfTeeth, pr = M_PI * transverseModule, r0 = numberOfTeeth * transverseModule / 2;
  // The shift of the meshing point along the rack caused by a distance other than the nominal one.
  // It is zero at Y = 0 and has opposite signs for the two flanks.
  const double X = flank * Y * std::cos(rackHelixAngle) * std::cos(pressureAngle) / std::sin(pressureAngle);
  const double a = phi - flank * halfToothAngle, xr = x + flank * rackHalfToothThickness;
  if (maxNumContacts == 1) {
    int kr;
    // Aimed at a quarter of the shift of the meshing point.
    if (!nearestTooth(-(x - 0.25 * X + flank * rackHalfToothThickness) / pr, kr)) return false;
    c.first[1] = c.last[1] = kr;
    // The gear's tooth follows from the rack's by rolling without slip: its angle should be the
    // rack flank's offset divided by the pitch radius r0.
    return nearestTeeth(-(a - (pr * kr + xr) / r0) / p, c.first[0], c.last[0]);
  }
  const double *outer = cgear->getEtaMaxOuter(), L = rack->getMeshLimitOuter();
  // The rack's window is centred on the shifted meshing point X and not on the centre line; the
  // gear's needs no such shift. Both ranges must hold a tooth.
  return toothRange((-outer[1 - q] - a) / p, (outer[q] - a) / p, c.first[0], c.last[0]) &&
         toothRange((X - L - xr) / pr, (X + L - xr) / pr, c.first[1], c.last[1]);
}

bool ContactKinematicsCylindricalGearRack::nextPair(const int teeth[2], int step, int next[2]) const {
  // The rack pitch pi mt divided by the pitch radius is 2 pi / N, one pitch of the gear, so equal
  // steps keep the rolling relation.
  return shiftedPair(teeth, step, step, next);
}

// Unlike the pair of gears, E has no working-angle shift: a straight rack flank keeps its pressure
// angle at any distance. The distance enters through Y on the rack's side alone.
void ContactKinematicsCylindricalGearRack::parameters(int flank, int q, const int teeth[2], Vec2 zeta[2]) {
  const double sa = std::sin(pressureAngle), ca = std::cos(pressureAngle);
  const double sr = std::sin(rackHelixAngle), cr = std::cos(rackHelixAngle);
  const double X = flank * Y * cr * ca / sa;
  const double E = teeth[0] * 2 * M_PI / numberOfTeeth + phi - flank * halfToothAngle;
  const double u = teeth[1] * M_PI * transverseModule + x + flank * rackHalfToothThickness;
  const double S = rack->getMeshLimitInner(), L = rack->getMeshLimitOuter(), c = rack->getFaceEdge();
  const double b = faceShift(faceLimits(*cgear, q), E, FaceLimits{S, L, c, -S, -L, -c}, u - X);
  // For a straight rack (sr = 0, cr = 1) this is xir = b, and the next line gives u sin(alpha) -
  // flank Y cos(alpha). With a helix angle, the position across the width also depends on u and Y.
  const double xir = ((flank * Y * ca * cr - u * sa) * sa * sr + b * cr) / ((sr * sa) * (sr * sa) + cr * cr);
  zeta[0](0) = (xir * std::tan(rackHelixAngle) + u / cr) * sa - flank * Y * ca;
  zeta[0](1) = xir;
  zeta[1](0) = -E;
  zeta[1](1) = widthParameter(numberOfTeeth * transverseModule / 2, E, b, pressureAngle, helixAngle);
}

} // namespace Jorvak
