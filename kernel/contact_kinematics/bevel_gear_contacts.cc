/*
 * Turns the pose of a bevel gear and its mate, another bevel gear or a planar gear, into tooth
 * pairs and the flank parameters of their contact points. assignContours() stores the constant
 * gear data; prepare() then derives from the current frames the mesh angles phi and the distance
 * between the apexes. candidates() picks tooth indices from phi, parameters() turns one tooth pair
 * into the contour parameters zeta of both gears, and nextPair() steps to a neighbouring pair.
 * prepare() must therefore have run for the current pose before candidates(), parameters() or
 * startDistanceProblem() is called, as these read what it stored.
 */
#include "kernel/contact_kinematics/bevel_gear_contacts.h"

#include <cmath>

#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/bevel_gear.h"
#include "kernel/contours/planar_gear.h"
#include "kernel/core/admissible.h"

using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace Jorvak {

using namespace ContactKinematicsDetail;

namespace {

// Where a contact point on a bevel gear's flank side q moves across the face width.
GearPairKinematics::FaceLimits faceLimits(const BevelGear &g, int q) {
  // The values are matched to the fields by position: the three maxima first, then the three
  // minima, each as inner, outer, face edge. The planar gear's limits in parameters() follow the
  // same order.
  return {g.getTauMaxInner()[q], g.getTauMaxOuter()[q], g.getTauMaxFaceEdge()[q],
          g.getTauMinInner()[q], g.getTauMinOuter()[q], g.getTauMinFaceEdge()[q]};
}

// The width parameter that puts the flank point of a bevel gear (helix angle beta, cone
// distance R) at the width position y for the roll tau = -eta.
double bevelWidthParameter(double tau, double delta, double beta, double R, double alpha, double y) {
  const double phi = tau * std::sin(delta), psi = phi - beta;
  const double s2 = std::sin(alpha) * std::sin(alpha), sb = std::sin(beta);
  // This is a linear equation in the width parameter, solved in closed form. For beta = 0 the
  // terms with sb vanish and cos(psi) cancels, so the result is y itself; only a helix angle makes
  // it depend on the roll, R and alpha.
  return (R * std::sin(phi) * s2 * sb + y * std::cos(psi)) / (std::cos(psi) * std::cos(beta) - std::sin(psi) * s2 * sb);
}

// The height of a bevel gear's apex below its pitch circle, N m_t / (2 tan delta).
double apexHeight(const BevelGear &g, double mt) { return g.getNumberOfTeeth() * mt / (2 * std::tan(g.getPitchAngle())); }

// How far apart the apexes may lie (m): beyond it each evaluation warns that the kinematics
// may be wrong, and the first says so at the contact with the distance.
const double apexTolerance = 1e-8;

// Where a bevel gear's apex lies, for the start warning.
std::string apexText(const BevelGear &g, double mt) {
  return "the apex of " + g.getPath() + " lies on its frame's -z axis, N m_t / (2 tan pitchAngle) = " +
         admissibleText(apexHeight(g, mt)) + " m from its origin";
}

} // namespace

// ---- Two bevel gears ---------------------------------------------------------------------

ContactKinematicsBevelGearBevelGear::ContactKinematicsBevelGearBevelGear() = default;
ContactKinematicsBevelGearBevelGear::~ContactKinematicsBevelGearBevelGear() = default;

void ContactKinematicsBevelGearBevelGear::assignContours(const std::vector<Contour *> &contour_) {
  for (int j = 0; j < 2; ++j) {
    // The cast is unchecked, so both contours must be bevel gears.
    bgear[j] = static_cast<BevelGear *>(contour_[j]);
    gear[j] = bgear[j];
    frameIndex[j] = j;
  }
  outerRole = 0;
  flatReference = false;
  // Taken from gear 0 alone and used for both gears, as is the pressure angle, so the two gears
  // have to agree in these.
  transverseModule = bgear[0]->getModule() / std::cos(bgear[0]->getHelixAngle());
  pressureAngle = bgear[0]->getPressureAngle();
  for (int j = 0; j < 2; ++j) {
    numberOfTeeth[j] = bgear[j]->getNumberOfTeeth();
    helixAngle[j] = bgear[j]->getHelixAngle();
    // A quarter of the tooth pitch, less the backlash share: 20 teeth without backlash give pi/40
    // = 0.0785 rad of a pitch of 0.314 rad. The backlash term moves each flank back by half the
    // backlash, measured along the pitch circle.
    halfToothAngle[j] = (M_PI / 2 - bgear[j]->getBacklash() / transverseModule) / numberOfTeeth[j];
  }
  sizeSelection();
}

void ContactKinematicsBevelGearBevelGear::prepare() {
  Frame &R0 = bgear[0]->referenceFrame(), &R1 = bgear[1]->referenceFrame();
  const SqrMat3 &A0 = R0.evalOrientation(), &A1 = R1.evalOrientation();
  const Vec3 z0 = column(A0, 2), z1 = column(A1, 2);
  // The apexes of the two pitch cones coincide.
  const Vec3 apex0 = R0.evalPosition() - apexHeight(*bgear[0], transverseModule) * z0;
  // With 20 teeth, a transverse module of 0.005 m and a pitch angle of 45 degrees, the apex lies
  // 0.05 m from the frame origin.
  const Vec3 apex1 = R1.evalPosition() - apexHeight(*bgear[1], transverseModule) * z1;
  apexDistance = norm(apex1 - apex0);
  if (apexDistance > apexTolerance) warnDeviation(*bgear[1]);
  // Each gear sees the other's axis in its own frame, so phi follows the gear's own rotation but
  // does not change when the other gear spins about its axis.
  const Vec3 c0 = inFrame(A0, -z1), c1 = inFrame(A1, -z0);
  phi[0] = angleFromY(c0(0), c0(1));
  phi[1] = angleFromY(c1(0), c1(1));
}

std::string ContactKinematicsBevelGearBevelGear::startDistanceProblem(StartVerdict &verdict) const {
  // The verdict is reset on every path, and an empty string means that the apexes meet within the
  // tolerance.
  verdict = StartVerdict();
  if (apexDistance <= apexTolerance) return "";
  return "the bevel gears " + bgear[0]->getPath() + " and " + bgear[1]->getPath() +
         " mesh only with the apexes of their pitch cones at one point (within " + admissibleText(apexTolerance) +
         " m), and the apexes are " + admissibleText(apexDistance) + " m apart at the start: " +
         apexText(*bgear[0], transverseModule) + ", " + apexText(*bgear[1], transverseModule) +
         ". Place the gears so that the apexes meet.";
}

bool ContactKinematicsBevelGearBevelGear::candidates(int flank, int q, Candidates &c) {
  const double p[2] = {2 * M_PI / numberOfTeeth[0], 2 * M_PI / numberOfTeeth[1]};
  // Tooth k of gear j has the roll angle k * p[j] + a[j]; parameters() builds the same angle, so
  // the two must change together.
  const double a[2] = {phi[0] - flank * halfToothAngle[0], phi[1] - flank * halfToothAngle[1]};
  if (maxNumContacts == 1) {
    int k1;
    // -a[1] / p[1] is the fractional index at which the roll angle of gear 1 is zero.
    if (!nearestTooth(-a[1] / p[1], k1)) return false;
    c.first[1] = c.last[1] = k1;
    // Solves tau0 = -tau1 * N1 / N0 for the index on gear 0, since the gears turn against each
    // other. With N0 = 20, N1 = 40 and tau1 = 0.05, gear 0 needs a tooth near tau0 = -0.1.
    return nearestTeeth(-((k1 * p[1] + a[1]) * numberOfTeeth[1] / numberOfTeeth[0] + a[0]) / p[0], c.first[0], c.last[0]);
  }
  for (int j = 0; j < 2; ++j)
    if (!toothRange((bgear[j]->getTauMinOuter()[q] - a[j]) / p[j], (bgear[j]->getTauMaxOuter()[q] - a[j]) / p[j],
                    c.first[j], c.last[j]))
      return false;
  return true;
}

void ContactKinematicsBevelGearBevelGear::parameters(int flank, int q, const int teeth[2], Vec2 zeta[2]) {
  double tau[2];
  for (int j = 0; j < 2; ++j)
    tau[j] = teeth[j] * 2 * M_PI / numberOfTeeth[j] + phi[j] - flank * halfToothAngle[j];
  // One width position y serves both gears, so that both flank points are sought at the same place
  // across the face.
  const double y = faceShift(faceLimits(*bgear[0], q), tau[0], faceLimits(*bgear[1], q), tau[1]);
  for (int j = 0; j < 2; ++j) {
    const double delta = bgear[j]->getPitchAngle();
    const double R = numberOfTeeth[j] * transverseModule / (2 * std::sin(delta));
    zeta[j](0) = -tau[j];
    zeta[j](1) = bevelWidthParameter(tau[j], delta, helixAngle[j], R, pressureAngle, y);
  }
}

bool ContactKinematicsBevelGearBevelGear::nextPair(const int teeth[2], int step, int next[2]) const {
  // The indices move in opposite directions, matching the opposite signs of the roll angles in
  // candidates().
  return shiftedPair(teeth, -step, step, next);
}

// ---- A bevel gear and a planar gear ------------------------------------------------------

ContactKinematicsBevelGearPlanarGear::ContactKinematicsBevelGearPlanarGear() = default;
ContactKinematicsBevelGearPlanarGear::~ContactKinematicsBevelGearPlanarGear() = default;

void ContactKinematicsBevelGearPlanarGear::assignContours(const std::vector<Contour *> &contour_) {
  // The contours may come in either order; the one that is not the bevel gear is cast to a planar
  // gear unchecked.
  const int ib = dynamic_cast<BevelGear *>(contour_[0]) ? 0 : 1;
  bevelGear = static_cast<BevelGear *>(contour_[ib]);
  planarGear = static_cast<PlanarGear *>(contour_[1 - ib]);
  // Two orders coexist in this class. gear, frameIndex and zeta have the planar gear at 0 and the
  // bevel gear at 1, while numberOfTeeth, helixAngle, halfToothAngle, phi, teeth and the candidate
  // ranges have the bevel gear at 0. Mixing them up would still compile.
  gear[0] = planarGear;
  gear[1] = bevelGear;
  frameIndex[0] = 1 - ib;
  frameIndex[1] = ib;
  outerRole = 1;
  flatReference = true;
  transverseModule = bevelGear->getModule() / std::cos(bevelGear->getHelixAngle());
  pressureAngle = bevelGear->getPressureAngle();
  const GearContour *g[2] = {bevelGear, planarGear};
  for (int j = 0; j < 2; ++j) {
    numberOfTeeth[j] = g[j]->getNumberOfTeeth();
    helixAngle[j] = g[j]->getHelixAngle();
    halfToothAngle[j] = (M_PI / 2 - g[j]->getBacklash() / transverseModule) / numberOfTeeth[j];
  }
  sizeSelection();
}

void ContactKinematicsBevelGearPlanarGear::prepare() {
  Frame &Rb = bevelGear->referenceFrame(), &Rp = planarGear->referenceFrame();
  const SqrMat3 &Ab = Rb.evalOrientation(), &Ap = Rp.evalOrientation();
  const Vec3 zb = column(Ab, 2), yp = column(Ap, 1);
  // The planar gear's origin lies at the bevel gear's apex.
  apexDistance = norm(Rp.evalPosition() - (Rb.evalPosition() - apexHeight(*bevelGear, transverseModule) * zb));
  if (apexDistance > apexTolerance) warnDeviation(*planarGear);
  // The planar gear turns about its y axis, so yp stays put as it spins, and the bevel gear's axis
  // is measured in the planar gear's x-z plane.
  const Vec3 cb = inFrame(Ab, yp), cp = inFrame(Ap, zb);
  phi[0] = angleFromY(cb(0), cb(1));
  // The planar gear's angles run from +z towards +x; the meshing position is at -phi.
  phi[1] = -angleFromY(cp(0), cp(2));
}

std::string ContactKinematicsBevelGearPlanarGear::startDistanceProblem(StartVerdict &verdict) const {
  verdict = StartVerdict();
  if (apexDistance <= apexTolerance) return "";
  return "the planar gear " + planarGear->getPath() + " meshes with the bevel gear " + bevelGear->getPath() +
         " only with its frame's origin at the apex of the bevel gear's pitch cone (within " +
         admissibleText(apexTolerance) + " m), and they are " + admissibleText(apexDistance) +
         " m apart at the start: " + apexText(*bevelGear, transverseModule) +
         ". Place the planar gear's origin there.";
}

bool ContactKinematicsBevelGearPlanarGear::candidates(int flank, int q, Candidates &c) {
  const double p[2] = {2 * M_PI / numberOfTeeth[0], 2 * M_PI / numberOfTeeth[1]};
  // The tooth angles of the planar gear carry the opposite sign of the half tooth angle.
  const double a[2] = {phi[0] - flank * halfToothAngle[0], phi[1] + flank * halfToothAngle[1]};
  if (maxNumContacts == 1) {
    int kp;
    if (!nearestTooth(-a[1] / p[1], kp)) return false;
    c.first[1] = c.last[1] = kp;
    // Here both roll angles share a sign: tau_b = tau_p * Np / Nb. For 20 bevel and 40 planar
    // teeth, tau_p = 0.05 asks for tau_b = 0.1.
    return nearestTeeth(-(a[0] - (kp * p[1] + a[1]) * numberOfTeeth[1] / numberOfTeeth[0]) / p[0], c.first[0], c.last[0]);
  }
  // The planar gear's limits serve both flank sides.
  return toothRange((bevelGear->getTauMinOuter()[q] - a[0]) / p[0], (bevelGear->getTauMaxOuter()[q] - a[0]) / p[0],
                    c.first[0], c.last[0]) &&
         toothRange((planarGear->getPhiMinOuter() - a[1]) / p[1], (planarGear->getPhiMaxOuter() - a[1]) / p[1],
                    c.first[1], c.last[1]);
}

bool ContactKinematicsBevelGearPlanarGear::nextPair(const int teeth[2], int step, int next[2]) const {
  // Both indices move the same way, unlike in a pair of bevel gears, because the roll angles have
  // equal signs.
  return shiftedPair(teeth, step, step, next);
}

void ContactKinematicsBevelGearPlanarGear::parameters(int flank, int q, const int teeth[2], Vec2 zeta[2]) {
  // The half tooth angle enters with opposite signs in taub and taup, as in candidates().
  const double taub = teeth[0] * 2 * M_PI / numberOfTeeth[0] + phi[0] - flank * halfToothAngle[0];
  const double taup = teeth[1] * 2 * M_PI / numberOfTeeth[1] + phi[1] + flank * halfToothAngle[1];
  const PlanarGear &P = *planarGear;
  const FaceLimits planar{P.getPhiMaxInner(), P.getPhiMaxOuter(), P.getPhiMaxFaceEdge(),
                          P.getPhiMinInner(), P.getPhiMinOuter(), P.getPhiMinFaceEdge()};
  const double y = faceShift(faceLimits(*bevelGear, q), taub, planar, taup);
  // The planar gear's pitch radius with the bevel gear's transverse module.
  const double r = numberOfTeeth[1] * transverseModule / 2;
  const double sa = std::sin(pressureAngle), s2 = sa * sa;
  const double bp = helixAngle[1], sbp = std::sin(bp), g = bp + taup;
  // The planar counterpart of bevelWidthParameter(); with a zero helix angle it too reduces to y.
  const double xip = (y * std::cos(g) - r * std::sin(taup) * s2 * sbp) / (std::sin(g) * s2 * sbp + std::cos(bp) * std::cos(g));
  // Uses xip, so that must be solved first. Without helix angle this is (r + y) * tan(taup) * sa:
  // r = 0.1, y = 0, taup = 0.05 and a pressure angle of 20 degrees give about 0.00171.
  zeta[0](0) = (std::tan(g) * xip + r * std::sin(taup) / std::cos(g)) * sa;
  zeta[0](1) = xip;
  zeta[1](0) = -taub;
  // The planar pitch radius r stands in for the cone distance N m_t / (2 sin delta) of the bevel
  // gear. The two are equal when Np = Nb / sin(delta), for instance 40 planar teeth for 20 bevel
  // teeth at 30 degrees.
  zeta[1](1) = bevelWidthParameter(taub, bevelGear->getPitchAngle(), helixAngle[0], r, pressureAngle, y);
}

} // namespace Jorvak
