#ifndef JORVAK_CONTACT_KINEMATICS_GEAR_PAIR_H
#define JORVAK_CONTACT_KINEMATICS_GEAR_PAIR_H

// The procedure every gear pair kinematics shares (cylindrical gear pair, cylindrical gear
// and rack, bevel gear pair, bevel gear and planar gear).
//
// The two gears have roles: role 0 is the gear whose flank normal defines the gap, role 1
// the other. For each contact point and each flank side (flank +1 first, then -1) the pair
// class names its candidate teeth, as one pair by rounding (one contact point; the two
// neighbours where a tooth stands on a tooth, nearestTeeth) or as two
// ascending ranges (more contact points); teeth are given in loop order (outer, inner),
// which is also the order of the saved teeth. For each candidate the pair class gives the
// contour parameters of both flank points; the procedure sets flank and tooth on both gears,
// evaluates the two points and role 0's normal n0, and computes the gap
// g = n0 . (P1 - P0). A candidate is measured only where both flank points lie on their flanks
// as cut (GearContour::flankReaches: none past its tooth's tip or below where its flank
// starts), so a pair whose teeth do not reach each other, at the start or drifted apart, is
// open. It is accepted when g > -(pi/2) m_t and smaller than the gap
// accepted so far (the gap starts at 1e10, which stays when nothing is accepted; then the
// frames keep their values). With one contact point the flank side accepted last is kept:
// while the point is a closed constraint only its side is measured, else the other side
// must be smaller by more than a tie (1e-9 m_t, at least ten gap tolerances), so that
// without backlash, where both sides are shut, the point does not jump between them.
// Contact point i > 0 never takes the tooth pair accepted for
// contact point 0. Each accepted frame has the columns: its gear's own flank normal, the
// profile tangent and their cross product.
//
// Where the contact decides whether it opens (handOverAtOpening) and its kept side is open beyond
// the closing gap, the other side is measured too and taken where it is shut: without backlash
// the load that lifts one flank presses the other, and a scheme of fixed steps, which decides
// the contact at a step's positions only, would leave the teeth open for that step, passing into
// each other, and meet their approach as an impact a step later.
//
// With one contact point, a flank side whose pair reaches beyond a flank (no gap) is measured
// on the next pair along the line of action instead (nextPair), which has the same gap: so
// the gap of a meshing pair stays continuous while the teeth change, and a flank side in mesh
// is never left out.
//
// A set-valued normal law cannot let go of a flank pair it holds that runs out of reach (no
// other pair in reach on its side): such a contact is refused at its start outside the
// distances at which the teeth hold the mesh, and at the time a held pair runs out of reach
// mid-run, naming the pair, the distance and the range.
//
// At its first evaluation (the start of a run) the pair says, as a warning located at the
// contact that holds it, why its gears may not mesh: centres outside the distances at which
// the teeth mesh, or pitch cones whose apexes do not meet (startDistanceProblem), or teeth
// that overlap deeper than the contact's gap tolerance (at least 1e-9 m_t; a tooth placed in
// a tooth), with the depth, or that stand tip to tip (the flanks of those teeth cross past
// their tips, so the pairs beside them are measured, open on both sides by more than the play
// and half a base pitch). A set-valued contact whose teeth start in each other (closer than
// both flanks shut, on one axis, in a tooth or tip to tip) is refused there instead: it would
// hold them at that depth and let them pass through each other.
//
// The acceleration term of the normal direction: the rate of n0 . (v1 - v0) less what the
// accelerations of the bodies give, from the rates of the contour parameters. The
// cylindrical pairs give those of both parameters as the time derivative of their closed
// form (a helical flank point moves across the face width as the teeth turn); the bevel
// pairs take the profile parameters' rates from a 2x2 system (the contact points keep equal
// velocities along u0; u1 stays normal to n0) and the width parameters as still.

#include <limits>
#include <string>
#include <vector>

#include "kernel/contact_kinematics/contact_kinematics.h"

namespace Jorvak {

class Element;
class GearContour;

class JORVAK_EXPORT GearPairKinematics : public ContactKinematics {
 public:
  GearPairKinematics();
  ~GearPairKinematics() override;
  using ContactKinematics::assignContours;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void updateg(ContactPoint &contact, int i = 0) override;
  // Throws "Tangential force law must be single valued for gear to gear contacts" for a
  // set-valued friction law on a sticking contact, after adding the normal term.
  void updatewb(ContactPoint &contact, int i = 0) override;
  // A closed flank side opening beyond the closing gap where the activity is decided, the other
  // side shut (no backlash): the point is measured on the other side (see the top).
  void handOverAtOpening(ContactPoint &contact, int i) override;
  // The same where the kept side's force lets go: without backlash both sides are shut at the
  // start, the kept one (+1 first) perhaps the one the load lifts.
  bool handOverWhereLettingGo(ContactPoint &contact, int i) override;

  // The selection accepted last for contact point i: flank sign and teeth in loop order.
  // Before the first acceptance the flank is +1 and the teeth are noTooth.
  int getSavedFlank(int i) const { return saved[i].flank; }
  int getSavedTooth(int i, int j) const { return saved[i].tooth[j]; }
  static const int noTooth;

  // The transverse module of the pair, m_t.
  double getTransverseModule() const { return transverseModule; }

  // x rounded to the nearest integer, halves away from zero; false for a value that is not
  // finite or does not fit an int (no candidate then).
  static bool nearestTooth(double x, int &k);
  // The nearest tooth as one range (first = last); where x lies within 1e-6 of a half (a
  // tooth standing on a tooth), both neighbours, for the gap to take the one that touches:
  // rounding alone would send each flank side to its outer neighbour there, and the gap would
  // be a tooth space open where the teeth overlap by a tooth. False as nearestTooth.
  static bool nearestTeeth(double x, int &first, int &last);
  // The teeth ceil(lo) ... floor(hi); false when the range is empty or its ends are not
  // finite or do not fit an int.
  static bool toothRange(double lo, double hi, int &first, int &last);

  // The angle of the direction (x, y) from +y, positive towards +x (rounding clamped).
  static double angleFromY(double x, double y);
  // A^T a: the components of a in the axes of A.
  static talvix::Vec3 inFrame(const talvix::SqrMat3 &A, const talvix::Vec3 &a);

  // Where a contact point sits across the face width, from the position t of a candidate
  // flank relative to the meshing position: in the middle (0) while loInner <= t <= hiInner,
  // moving linearly to hiEdge (reached at hiOuter) above and to loEdge (reached at loOuter)
  // below. Limits that coincide give an infinite or NaN shift, whose candidate is never
  // accepted.
  struct FaceLimits {
    double hiInner, hiOuter, hiEdge, loInner, loOuter, loEdge;
    // The shift; `beyond` tells whether t lies outside the inner limits.
    double shift(double t, bool &beyond) const;
    // The rate of the shift for t moving at td.
    double shiftRate(double t, double td) const;
  };
  // The shift of the contact point from both gears: the second gear's when its candidate
  // lies beyond its inner limits and its shift is larger in magnitude, else the first's.
  static double faceShift(const FaceLimits &first, double tFirst, const FaceLimits &second, double tSecond);
  // Its rate for the positions moving at tdFirst and tdSecond.
  static double faceShiftRate(const FaceLimits &first, double tFirst, double tdFirst, const FaceLimits &second,
                              double tSecond, double tdSecond);

 protected:
  // The teeth of one flank side in loop order.
  struct Candidates {
    int first[2], last[2];
  };
  // Candidate teeth of flank side `flank` (q = 0 for +1, 1 for -1): one pair (or the two
  // of nearestTeeth) when maxNumContacts is 1, else the ranges; false for none.
  virtual bool candidates(int flank, int q, Candidates &c) = 0;
  // Contour parameters of the flank points of role 0 and role 1 for the teeth (loop order).
  virtual void parameters(int flank, int q, const int teeth[2], talvix::Vec2 zeta[2]) = 0;
  // The pair of teeth one base pitch along the line of action from `teeth` (loop order), `step`
  // (+1 or -1) teeth of the second loop's gear further: its gap is the same. False where the
  // pair has no such neighbour or its numbers would not fit an int.
  virtual bool nextPair(const int teeth[2], int step, int next[2]) const;
  // Before the flank sides of each update: the pair's relative pose, the position check.
  virtual void prepare() = 0;
  // What the pose of the last prepare means for the mesh: whether the teeth fall short of
  // holding the mesh from one pair to the next there (or do not reach), and whether they
  // overlap on both flanks (centres closer than where both flanks shut, or on one axis).
  // Also the largest sum of both flank sides' gaps that the pose can have (the play there and
  // half a base pitch): a larger sum is read off the pairs beside a tooth standing tip to tip
  // on a tooth, whose own flanks cross past their tips.
  struct StartVerdict {
    bool notHeld{false};
    bool overlapping{false};
    double openAtMost{std::numeric_limits<double>::infinity()};
  };
  // Why the pose of the last prepare lets no teeth mesh (a centre distance outside the
  // range that meshes, with that range; apexes apart), or "", with the verdict.
  virtual std::string startDistanceProblem(StartVerdict &verdict) const {
    verdict = StartVerdict();
    return "";
  }
  // The rates of the contour parameters (eta, xi) of both roles' flank points of the teeth
  // (loop order) on flank side `flank`, for the pose of the last prepare: the time derivative
  // of what `parameters` gives. False where the pair gives none; updatewb then takes the
  // profile parameters' rates from the 2x2 system and leaves the width parameters still.
  virtual bool parameterRates(int flank, const int teeth[2], talvix::Vec2 zetad[2]) {
    (void)flank, (void)teeth, (void)zetad;
    return false;
  }

  // teeth + (step0, step1) into next; false when a number would leave the range of the
  // candidates (above INT_MIN, up to INT_MAX).
  static bool shiftedPair(const int teeth[2], int step0, int step1, int next[2]);

  // To be called at the end of assignContours: the saved selection for maxNumContacts points.
  void sizeSelection();
  // Writes "Large devitation detected at t=" with the time of `clock`, then
  // "Contact kinematics may be wrong!", to the warn stream.
  void warnDeviation(const Element &clock);
  // Refuses the pair: the error of the contact that holds the kinematics (its path and XML
  // location), or a runtime error for a kinematics held by none.
  [[noreturn]] void refuse(const std::string &why) const;
  // A warning located at the contact that holds the kinematics (unlocated for one held by none).
  void warnAtContact(const std::string &what);
  // Refuses two gears whose tooth lines cross where they touch: the second helix angle must
  // be `sign` times the first (within 1e-9 rad); `rule` says which pairs mesh.
  void refuseCrossedTeeth(double beta0, double beta1, int sign, const std::string &rule) const;
  // Refuses two gears of unequal pressure angles (beyond 1e-9 rad): their flanks touch along
  // no common line of action, and the pair's closed form takes one angle for both.
  void refuseUnequalPressureAngles() const;

  GearContour *gear[2]{nullptr, nullptr}; // role 0, role 1
  int frameIndex[2]{0, 1};                // the contact frame of each role
  int outerRole{0};                       // the role whose tooth the outer loop runs over
  bool flatReference{false};              // role 0's normal is constant along its flank
  double transverseModule{0};

 private:
  struct Selection {
    int flank;
    int tooth[2];
    bool accepted;
    bool closed; // the contact was a closed constraint at the last evaluation
  };
  std::vector<Selection> saved;
  bool startSeen{false};
  // Within handOverAtOpening: the other side is measured where the kept one opens; within
  // handOverWhereLettingGo (lettingGo too), whatever the kept one's gap.
  bool handingOver{false}, lettingGo{false};
  void select(int flank, const int teeth[2]);
  // The warning of the first evaluation, for the gap g it found at the contact; the refusal of
  // a set-valued contact whose teeth do not hold the mesh there.
  // sideGap: the smallest gap measured on each flank side (+1, -1), 1e10 where none.
  void lookAtStart(double g, const double sideGap[2], const ContactPoint &contact);
  // Refuses a set-valued contact that holds a flank pair no longer in reach, with the time.
  [[noreturn]] void refuseLostMesh() const;
  // Whether the last updateg of each contact point measured no candidate.
  std::vector<char> noneInReach;
};

} // namespace Jorvak

#endif
