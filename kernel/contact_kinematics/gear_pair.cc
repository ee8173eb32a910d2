#include "kernel/contact_kinematics/gear_pair.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/gear_contour.h"
#include "kernel/core/admissible.h"
#include "kernel/core/element.h"
#include "kernel/core/jorvak_error.h"

using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace Jorvak {

using namespace ContactKinematicsDetail;

const int GearPairKinematics::noTooth = INT_MIN;

GearPairKinematics::GearPairKinematics() : ContactKinematics(1) { sizeSelection(); }
GearPairKinematics::~GearPairKinematics() = default;

bool GearPairKinematics::nearestTooth(double x, int &k) {
  const double r = std::round(x); // halves away from zero
  if (!(r >= INT_MIN + 1.0 && r <= INT_MAX)) return false;
  k = static_cast<int>(r);
  return true;
}

bool GearPairKinematics::nearestTeeth(double x, int &first, int &last) {
  // Within this many teeth of a half the pose counts as tooth on tooth: wider than what the
  // angles of the pose lose in rounding (acos near its ends), far below a step of a run.
  const double tie = 1e-6;
  const double lo = std::floor(x);
  if (std::fabs(x - lo - 0.5) <= tie) return toothRange(lo, lo + 1, first, last);
  if (!nearestTooth(x, first)) return false;
  last = first;
  return true;
}

bool GearPairKinematics::toothRange(double lo, double hi, int &first, int &last) {
  const double a = std::ceil(lo), b = std::floor(hi);
  if (!(a <= b && a >= INT_MIN + 1.0 && b <= INT_MAX)) return false;
  first = static_cast<int>(a);
  last = static_cast<int>(b);
  return true;
}

double GearPairKinematics::angleFromY(double x, double y) {
  return (x >= 0 ? 1 : -1) * std::acos(clampUnit(y / std::sqrt(x * x + y * y)));
}

Vec3 GearPairKinematics::inFrame(const SqrMat3 &A, const Vec3 &a) {
  return Vec3({dot(column(A, 0), a), dot(column(A, 1), a), dot(column(A, 2), a)});
}

double GearPairKinematics::FaceLimits::shift(double t, bool &beyond) const {
  beyond = true;
  if (t > hiInner) return hiEdge * (t - hiInner) / (hiOuter - hiInner);
  if (t < loInner) return loEdge * (t - loInner) / (loOuter - loInner);
  beyond = false;
  return 0;
}

double GearPairKinematics::FaceLimits::shiftRate(double t, double td) const {
  if (t > hiInner) return hiEdge * td / (hiOuter - hiInner);
  if (t < loInner) return loEdge * td / (loOuter - loInner);
  return 0;
}

double GearPairKinematics::faceShiftRate(const FaceLimits &first, double tFirst, double tdFirst,
                                         const FaceLimits &second, double tSecond, double tdSecond) {
  bool beyond0, beyond1;
  const double b0 = first.shift(tFirst, beyond0), b1 = second.shift(tSecond, beyond1);
  return beyond1 && std::fabs(b0) < std::fabs(b1) ? second.shiftRate(tSecond, tdSecond)
                                                   : first.shiftRate(tFirst, tdFirst);
}

double GearPairKinematics::faceShift(const FaceLimits &first, double tFirst, const FaceLimits &second,
                                     double tSecond) {
  bool beyond0, beyond1;
  const double b0 = first.shift(tFirst, beyond0), b1 = second.shift(tSecond, beyond1);
  return beyond1 && std::fabs(b0) < std::fabs(b1) ? b1 : b0;
}

bool GearPairKinematics::nextPair(const int teeth[2], int step, int next[2]) const {
  (void)teeth, (void)step, (void)next;
  return false;
}

bool GearPairKinematics::shiftedPair(const int teeth[2], int step0, int step1, int next[2]) {
  const long long k0 = static_cast<long long>(teeth[0]) + step0, k1 = static_cast<long long>(teeth[1]) + step1;
  if (k0 <= INT_MIN || k0 > INT_MAX || k1 <= INT_MIN || k1 > INT_MAX) return false;
  next[0] = static_cast<int>(k0);
  next[1] = static_cast<int>(k1);
  return true;
}

void GearPairKinematics::sizeSelection() {
  const size_t n = maxNumContacts > 1 ? maxNumContacts : 1;
  saved.assign(n, Selection{1, {noTooth, noTooth}, false, false});
  noneInReach.assign(n, 0);
}

void GearPairKinematics::warnDeviation(const Element &clock) {
  if (!msgAct(Warn)) return;
  // Without a system (a gear pair examined on its own) the time is 0.
  const double t = clock.getDynamicSystemSolver() ? clock.getTime() : 0;
  msg(Warn) << "Large devitation detected at t=" << t << std::endl
            << "Contact kinematics may be wrong!" << std::endl;
}

void GearPairKinematics::refuse(const std::string &why) const {
  if (const Element *contact = getOwner()) contact->throwError(why);
  throw std::runtime_error(why);
}

void GearPairKinematics::refuseCrossedTeeth(double beta0, double beta1, int sign, const std::string &rule) const {
  // Tooth lines that cross touch in a point that wanders over the face (crossed helical
  // gears); the closed form here follows a line contact only. 1e-9 rad lets equal angles
  // given in different words pass, and moves the gap at a face edge by far less than the
  // gap tolerance.
  if (std::fabs(beta1 - sign * beta0) <= 1e-9) return;
  refuse("the contours " + gear[0]->getPath() + " (helixAngle " + admissibleText(beta0) + ") and " +
         gear[1]->getPath() + " (helixAngle " + admissibleText(beta1) + ") have tooth lines that cross at " +
         admissibleText(std::fabs(beta1 - sign * beta0)) + " rad where they touch: " + rule +
         " (crossed helical gears are not served). Give " + gear[1]->getPath() + " the helixAngle " +
         admissibleText(sign * beta0 + 0.0) + "."); // + 0.0: no "-0" for a spur gear
}

void GearPairKinematics::refuseUnequalPressureAngles() const {
  const double a0 = gear[0]->getPressureAngle(), a1 = gear[1]->getPressureAngle();
  if (std::fabs(a1 - a0) <= 1e-9) return;
  refuse("the contours " + gear[0]->getPath() + " (pressureAngle " + admissibleText(a0) + " rad) and " +
         gear[1]->getPath() + " (pressureAngle " + admissibleText(a1) + " rad) have different pressure angles: "
         "gears mesh only with equal ones, their flanks on one line of action. Give both the same pressureAngle.");
}

void GearPairKinematics::warnAtContact(const std::string &what) {
  if (!msgAct(Warn)) return;
  if (const Element *contact = getOwner())
    msg(Warn) << JorvakError(contact, what).what() << std::endl;
  else
    msg(Warn) << what << std::endl;
}

void GearPairKinematics::lookAtStart(double g, const double sideGap[2], const ContactPoint &contact) {
  StartVerdict verdict;
  std::string what = startDistanceProblem(verdict);
  const bool rigid = contact.isNormalForceLawSetValued();
  // A rigid contact would hold its first pair past the teeth's reach: refused before it runs.
  if (verdict.notHeld && rigid)
    refuse(what + " A set-valued normal force law holds a flank pair until its force lets go, and these teeth "
                  "leave a held pair with no other in reach; give the contact a regularized normal force law to let "
                  "them part and meet again.");
  // Rounding alone gives shut flanks gaps of either sign.
  const bool toothOnTooth =
      what.empty() && sideGap[0] < 1e10 && sideGap[1] < 1e10 && sideGap[0] + sideGap[1] > verdict.openAtMost;
  const bool toothInTooth =
      what.empty() && (toothOnTooth || g < -std::max(contact.closingGap(), 1e-9 * transverseModule));
  if (toothOnTooth)
    what = "the teeth of " + gear[0]->getPath() + " and " + gear[1]->getPath() + " stand tip to tip at the start, "
           "a tooth on a tooth of the other gear. Turn one gear about its axis by half a tooth pitch, until its "
           "teeth face the other's spaces (tooth 0 of a CylindricalGear or a BevelGear is centred on its frame's -y "
           "axis, of a Rack on its y axis, of a PlanarGear on its +z axis).";
  else if (toothInTooth)
    what = "the teeth of " + gear[0]->getPath() + " and " + gear[1]->getPath() + " overlap by " +
           admissibleText(-g) + " m at the start: a tooth stands in a tooth of the other gear. Turn one gear about "
           "its axis until its teeth face the other's spaces (tooth 0 of a CylindricalGear or a BevelGear is "
           "centred on its frame's -y axis, of a Rack on its y axis, of a PlanarGear on its +z axis).";
  if (what.empty()) return;
  // Teeth that start inside each other (too close, on one axis, a tooth in a tooth) are a gap
  // no set-valued law closes: it holds the gap where it is, and the teeth pass through each
  // other. A regularized law pushes them apart, which a warning leaves to the modeller.
  if (rigid && (toothInTooth || verdict.overlapping))
    refuse(what + " A set-valued normal force law holds the teeth at the depth they start with and lets them "
                  "pass through each other; start the gears apart or in mesh, or give the contact a regularized "
                  "normal force law to push them apart.");
  warnAtContact(what);
}

void GearPairKinematics::refuseLostMesh() const {
  StartVerdict verdict;
  const std::string where = startDistanceProblem(verdict);
  const double t = gear[0]->getDynamicSystemSolver() ? gear[0]->getTime() : 0;
  refuse("at t = " + admissibleText(t) + " the flank pair that the contact holds between " + gear[0]->getPath() +
         " and " + gear[1]->getPath() + " runs past a tooth's tip with no other pair in reach" +
         (where.empty() ? std::string(".") : ": " + where.substr(0, where.find(". Place them")) + ".") +
         " A set-valued normal force law cannot let go of a held pair there; keep the gears within their meshing "
         "range or give the contact a regularized normal force law.");
}

void GearPairKinematics::select(int flank, const int teeth[2]) {
  for (int r = 0; r < 2; ++r) {
    gear[r]->setFlank(flank);
    gear[r]->setTooth(teeth[r == outerRole ? 0 : 1]);
  }
}

void GearPairKinematics::updateg(ContactPoint &contact, int i) {
  // The contact may have raised maxNumContacts after assignContours.
  if (static_cast<size_t>(i) >= saved.size()) {
    saved.resize(i + 1, Selection{1, {noTooth, noTooth}, false, false});
    noneInReach.resize(i + 1, 0);
  }
  double &g = contact.normalGap();
  g = 1e10;
  prepare();
  const double gMin = -M_PI / 2 * transverseModule;
  // Rounding of the angles at a flank's end, far below any gap tolerance.
  const double flankTolerance = 1e-12 * transverseModule;
  // Without backlash both flank sides are shut and their gaps differ by rounding only. The
  // contact point must not jump between the sides (its normal would reverse) from one
  // evaluation to the next, which no projection or constraint solve would survive: while
  // the point is a closed constraint its flank side alone is measured (the other side lies
  // the whole play away, or opens exactly as much as this one closes); else the side taken
  // last wins unless the other is smaller by more than the tie. A side that a closed
  // constraint leaves (its force would pull) is opened by the correction gap, twice the gap
  // tolerance, while the other side closes by as much; the tie lets it open on, until the
  // other side closes by several tolerances and the contact meets it there as an impact.
  // More contact points than one take both sides at once, smallest gap first.
  const bool onePoint = maxNumContacts <= 1;
  const double tie = onePoint ? std::max(1e-9 * transverseModule, 10 * contact.closingGap()) : 0;
  const bool closed = contact.isClosedConstraint();
  // A closed side just let go of (its force would pull) where the other side is shut too
  // (without backlash) hands the tie to the other side: the load presses there, and the
  // contact closes on it at once instead of opening on the side it left.
  const bool letGo = onePoint && saved[i].accepted && saved[i].closed && !closed;
  const int keptFlank = letGo ? -saved[i].flank : saved[i].flank;
  saved[i].closed = closed;
  const bool keepSide = onePoint && saved[i].accepted && closed;
  double gBiased = g;
  // The largest gap a candidate may have to be taken (see the hand-over below).
  double handOverBelow = std::numeric_limits<double>::infinity();
  double sideGap[2] = {1e10, 1e10};
  // The gap of candidate `teeth`, taken when it is the smallest so far, the kept flank's less
  // the tie; false (not measured) where a flank point lies off its flank or far beyond.
  const auto candidate = [&](int flank, int q, const int teeth[2]) {
    Vec2 zeta[2];
    parameters(flank, q, teeth, zeta);
    select(flank, teeth);
    // A flank point past its tooth's tip or below where its flank starts touches nothing: the
    // teeth of that pair do not reach each other there.
    if (!gear[0]->flankReaches(zeta[0], flankTolerance) || !gear[1]->flankReaches(zeta[1], flankTolerance))
      return false;
    const Vec3 P0 = gear[0]->evalPosition(zeta[0]);
    const Vec3 P1 = gear[1]->evalPosition(zeta[1]);
    const Vec3 n0 = gear[0]->evalWn(zeta[0]);
    const double gc = dot(n0, P1 - P0);
    if (gc > gMin) sideGap[q] = std::min(sideGap[q], gc);
    const double biased = flank == keptFlank ? gc - tie : gc;
    if (gc > gMin && biased < gBiased && gc <= handOverBelow) {
      Selection &s = saved[i];
      s.flank = flank;
      s.tooth[0] = teeth[0];
      s.tooth[1] = teeth[1];
      s.accepted = true;
      const Vec3 P[2] = {P0, P1};
      for (int r = 0; r < 2; ++r) {
        ContourFrame &F = contact.contourFrame(frameIndex[r]);
        const Vec3 n = r == 0 ? n0 : gear[1]->evalWn(zeta[1]), u = gear[r]->evalWu(zeta[r]);
        F.getPosition(false) = P[r];
        F.setZeta(zeta[r]);
        setColumns(F.getOrientation(false), n, u, cross(n, u));
      }
      g = gc;
      gBiased = biased;
    }
    return gc > gMin;
  };
  const auto measureSide = [&](int q) {
    const int flank = q == 0 ? 1 : -1;
    Candidates c;
    if (!candidates(flank, q, c)) return;
    bool measured = false;
    // Wide counters: a range may end at INT_MAX.
    for (long long k0 = c.first[0]; k0 <= c.last[0]; ++k0) {
      for (long long k1 = c.first[1]; k1 <= c.last[1]; ++k1) {
        const int teeth[2] = {static_cast<int>(k0), static_cast<int>(k1)};
        if (i != 0 && teeth[0] == saved[0].tooth[0] && teeth[1] == saved[0].tooth[1]) continue;
        measured = candidate(flank, q, teeth) || measured;
      }
    }
    // The one pair nearest the centre line may reach beyond a flank while the flank side is
    // in mesh on the pair next to it: the teeth one base pitch further along the line of
    // action, at the same gap. Without it the side would drop out of the gap, and the gap
    // would jump to the other side's.
    if (measured || maxNumContacts > 1) return;
    for (int step : {1, -1}) {
      int teeth[2];
      const int nearest[2] = {c.first[0], c.first[1]};
      if (nextPair(nearest, step, teeth) && candidate(flank, q, teeth)) break;
    }
  };
  for (int q = 0; q < 2; ++q)
    if (!keepSide || (q == 0 ? 1 : -1) == keptFlank) measureSide(q);
  // Asked where the contact's activity is decided (handOverAtOpening): a kept side open beyond the
  // closing gap hands the contact to the other side where that one is shut.
  if (handingOver && keepSide && (lettingGo || g > contact.closingGap()) && g < 1e10) {
    handOverBelow = contact.closingGap();
    // Where the kept side's force lets go, the tie is the other side's: it is taken where shut.
    if (lettingGo) gBiased = std::numeric_limits<double>::infinity();
    measureSide(keptFlank == 1 ? 1 : 0);
    handOverBelow = std::numeric_limits<double>::infinity();
  }
  noneInReach[i] = g == 1e10;
  if (i == 0 && !startSeen) {
    startSeen = true;
    lookAtStart(g, sideGap, contact);
  }
}

void GearPairKinematics::handOverAtOpening(ContactPoint &contact, int i) {
  if (maxNumContacts > 1 || static_cast<size_t>(i) >= saved.size() || !saved[i].accepted) return;
  handingOver = true;
  updateg(contact, i);
  handingOver = false;
}

bool GearPairKinematics::handOverWhereLettingGo(ContactPoint &contact, int i) {
  if (maxNumContacts > 1 || static_cast<size_t>(i) >= saved.size() || !saved[i].accepted) return false;
  const int kept = saved[i].flank;
  handingOver = lettingGo = true;
  updateg(contact, i);
  handingOver = lettingGo = false;
  return saved[i].flank != kept;
}

namespace {

// A x = b for 2x2 A by LU with partial pivoting; a zero pivot fails as the LAPACK solve does.
void solve2(double A[2][2], double b[2], double x[2]) {
  if (std::fabs(A[1][0]) > std::fabs(A[0][0])) {
    std::swap(A[0][0], A[1][0]);
    std::swap(A[0][1], A[1][1]);
    std::swap(b[0], b[1]);
  }
  if (A[0][0] == 0) throw std::runtime_error("Exception in slvLU: dgesv exited with info=1");
  const double l = A[1][0] / A[0][0];
  const double u11 = A[1][1] - l * A[0][1];
  if (u11 == 0) throw std::runtime_error("Exception in slvLU: dgesv exited with info=2");
  x[1] = (b[1] - l * b[0]) / u11;
  x[0] = (b[0] - A[0][1] * x[1]) / A[0][0];
}

} // namespace

void GearPairKinematics::updatewb(ContactPoint &contact, int i) {
  // Nothing was ever in mesh for this point: no flank to take the rates of.
  if (static_cast<size_t>(i) >= saved.size() || !saved[i].accepted) return;
  // Held on velocity level with its pair out of reach: the frames are the pair's last, whose
  // rates would carry the flanks on past their teeth.
  if (noneInReach[i] && contact.isNormalForceLawSetValued()) refuseLostMesh();
  ContourFrame &F0 = contact.contourFrame(frameIndex[0]), &F1 = contact.contourFrame(frameIndex[1]);
  const SqrMat3 &A0 = F0.getOrientation(false), &A1 = F1.getOrientation(false);
  const Vec3 n0 = column(A0, 0), u0 = column(A0, 1), u1 = column(A1, 1);
  const Vec3 dv = F1.evalVelocity() - F0.evalVelocity();
  const Vec2 zeta0 = F0.getZeta(false), zeta1 = F1.getZeta(false);
  const Vec3 &om0 = gear[0]->referenceFrame().evalAngularVelocity();
  const Vec3 &om1 = gear[1]->referenceFrame().evalAngularVelocity();
  Vec2 zetad[2];
  const bool closedForm = parameterRates(saved[i].flank, saved[i].tooth, zetad);
  select(saved[i].flank, saved[i].tooth);
  const Vec3 Ws0 = gear[0]->evalWs(zeta0);
  const Vec3 Wn0d = flatReference ? Vec3() : gear[0]->evalParDer1Wn(zeta0);
  const Vec3 Ws1 = gear[1]->evalWs(zeta1);
  double etad[2];
  // The rates of the contact points over their flanks and of n0 over gear 0's flank.
  Vec3 r0d, r1d, n0d;
  if (closedForm) {
    etad[0] = zetad[0](0), etad[1] = zetad[1](0);
    r0d = Ws0 * etad[0] + gear[0]->evalWt(zeta0) * zetad[0](1);
    r1d = Ws1 * etad[1] + gear[1]->evalWt(zeta1) * zetad[1](1);
    if (!flatReference) n0d = Wn0d * etad[0] + gear[0]->evalParDer2Wn(zeta0) * zetad[0](1);
  } else {
    const Vec3 Wu1d = gear[1]->evalParDer1Wu(zeta1);
    double A[2][2] = {{-dot(u0, Ws0), dot(u0, Ws1)}, {dot(u1, Wn0d), dot(n0, Wu1d)}};
    double b[2] = {-dot(u0, dv), -dot(u1, cross(om0, n0)) - dot(n0, cross(om1, u1))};
    solve2(A, b, etad);
    r0d = Ws0 * etad[0];
    r1d = Ws1 * etad[1];
    n0d = Wn0d * etad[0];
  }
  if (contact.isNormalForceLawSetValued())
    contact.accelerationTerms()(0) += dot(cross(om0, n0) + n0d, dv) + dot(n0, cross(om1, r1d) - cross(om0, r0d));
  if (contact.isTangentialForceLawSetValued() && contact.isSticking())
    throw std::runtime_error("Tangential force law must be single valued for gear to gear contacts");
}

} // namespace Jorvak
