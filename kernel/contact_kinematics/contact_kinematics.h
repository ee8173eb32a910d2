#ifndef JORVAK_CONTACT_KINEMATICS_CONTACT_KINEMATICS_H
#define JORVAK_CONTACT_KINEMATICS_CONTACT_KINEMATICS_H

// Contact kinematics: where and how two contours touch.
//
// A contact owns one ContactKinematics object for its pair of contours and one contact
// point per possible contact. For each contact point the object writes the two contour
// frames (position, orientation: column 0 the normal pointing towards the other contour,
// columns 1 and 2 the tangents; the contour parameters where it computes them) and the
// normal gap (positive when apart), and adds the acceleration terms that do not depend on
// the generalized accelerations to the point's wb vector.
//
// The contact point is seen through the interface ContactPoint, which the single contact
// implements; the kinematics never needs more of it. Operations over all points take a
// ContactPointList. A point behind a contour is apart (gap 1) when it was behind it at the
// last accepted state (or, at the first state, deeper than the contour's thickness); one that
// came from the front keeps its gap (gapWithinThickness), so that a thin contour is not
// crossed unseen within one step.
//
// The pair classes, one file per family: closed forms (point_flat, point_curved,
// sphere_contacts, circle_contacts, edge_edge, compound_contacts), searching pairs
// (point_planar_contour, circle_planar_contour, line_planar_contour, the spatial contour
// pairs, polynomial_frustum_contacts, plate_polynomial_frustum, circle_frustum; local
// searches share local_search.h) and the gear pairs on gear_pair.h (cylindrical_gear_contacts,
// bevel_gear_contacts: role 0 is the gear whose flank normal defines the gap). The
// acceleration terms of the closed forms share one formula (wb_terms.h, private): with d_k
// the columns of contour frame 0, wb_k += d_k'·(v1 − v0) + d_k·(ω1 × (x1' − v1) − ω0 ×
// (x0' − v0)), so they do not depend on the order of the contours. contact_pairing.h is the
// table of rigid pairs, one row per ordered pair of types; extrusion pairs are made by their
// users, never by the table. The tests run every pair in both orders (tests/pair_case_tables.cc):
// geometry, gd against the central difference of g, wb against that of gd.

#include <limits>
#include <string>
#include <vector>

#include "kernel/core/owner_record.h"
#include "kernel/export.h"
#include "matrix/atom.h"
#include "matrix/matrices.h"

namespace Jorvak {

class Contour;
class ContourFrame;
template <class Sig>
class Function;

// What a contact kinematics reads and writes of one contact point.
class JORVAK_EXPORT ContactPoint {
 public:
  virtual ~ContactPoint();
  // The contour frame on contour i (0 or 1) of the contact.
  virtual ContourFrame &contourFrame(int i) = 0;
  // The normal gap, element 0 of the generalized relative position (writable).
  virtual double &normalGap() = 0;
  // The acceleration terms (writable): entry 0 is the normal entry when the normal force
  // law is set-valued, the tangential entries follow.
  virtual talvix::Vec &accelerationTerms() = 0;
  virtual bool isNormalForceLawSetValued() const = 0;
  // False without a friction law.
  virtual bool isTangentialForceLawSetValued() const = 0;
  // Number of friction directions, 0 without a friction law.
  virtual int getFrictionDirections() const = 0;
  // True while the tangential velocity is active (the contact sticks).
  virtual bool isSticking() const = 0;
  // Whether the point was in front of the contour, or within its thickness, at the last
  // accepted state of the system: a gap deeper than the thickness is then a crossing of the
  // contour since (a penetration), not a point behind it. False without a record.
  virtual bool cameFromFront() const { return false; }
  // Whether a side has been recorded (false: the point's first state, whose side within the
  // thickness counts as the front).
  virtual bool hasFrontRecord() const { return false; }
  // What the kinematics finds at the current state (in front, within the thickness, or
  // crossed from the front); the single contact keeps it when the state is accepted.
  virtual void recordFront(bool inFront) { (void)inFront; }
  // True while the point is a closed constraint of a set-valued normal law: the system holds
  // its gap at the constraint's target, so a kinematics that chooses which pair of contours
  // the point stands for keeps its choice. False without such a law.
  virtual bool isClosedConstraint() const { return false; }
  // The gap up to which the point counts as closed (the contact's gap tolerance): faces that
  // touch give gaps of either sign by rounding. 0 without a tolerance.
  virtual double closingGap() const { return 0; }
  // A kinematics that writes a gap that is not the one between the point's frames (a value it
  // holds, or the nearest approach of pairs the frames do not stand for) gives the gap's rate
  // with it: 0 where the value stands still, not a number where it is not known. The next gap
  // measured between the frames has their normal relative velocity as its rate again.
  virtual void setWrittenGapRate(double rate) { (void)rate; }
  virtual void takeGapRateFromFrames() {}
  // Apart beyond the pairing's reach (beside a finite face, outside a frustum's flank, passed
  // from behind): the gap 1 is no gap between the frames, which stay where the kinematics last
  // placed them, and its rate is not known. A step from within reach to beyond it (a body that
  // crosses the contour and leaves its reach in one step) is then looked into, not ruled out by
  // the stale frames' normal velocity. A closed point beyond the reach has no contour left to
  // stand on: it opens there, whatever its force (isBeyondReach).
  void writeApart() {
    normalGap() = 1;
    setWrittenGapRate(std::numeric_limits<double>::quiet_NaN());
    markBeyondReach();
  }
  // Whether the last evaluation wrote the point apart beyond the reach; every other gap written
  // (setWrittenGapRate, takeGapRateFromFrames) clears it.
  virtual void markBeyondReach() {}
  virtual bool isBeyondReach() const { return false; }
  // Behind the contour, apart (gap 1), at the depth g < 0 from the contour point its frames
  // stand at (or, past an open surface's border, from the border): the open contact's stop
  // value is then g, which rises through zero where the point comes out in front. A point that
  // comes out and falls back onto the contour within one step of the code (free flight is
  // exact for it) leaves no sign at the step's ends; the depth's rate, taken from the frames'
  // normal velocity, shows the passage inside. Every other gap written (setWrittenGapRate,
  // takeGapRateFromFrames) clears it.
  virtual void markBehind(double g) { (void)g; }
};

// The gap g of a point against a contour of the given thickness as the contact takes it: a
// point that came from the front at the last accepted state keeps its gap however deep, so
// that a point crossing a thin contour within one step is seen as penetrating and not lost;
// one that came from behind is apart (gap 1) until it is in front (a contour is passed through
// from behind, not snapped onto through its thickness); at the first state a point within the
// thickness is in front. Records the side found; a point behind is marked so (markBehind). A
// NaN gap stays NaN.
JORVAK_EXPORT double gapWithinThickness(ContactPoint &contact, double g, double thickness);

// A list of contact points handed to the operations for all points of a contact.
class JORVAK_EXPORT ContactPointList {
 public:
  virtual ~ContactPointList();
  virtual int size() const = 0;
  virtual ContactPoint &at(int i) const = 0;
};

// A list over a vector of contact points (C derived from ContactPoint) or of pointers to them.
template <class C>
class ContactPointVector : public ContactPointList {
 public:
  explicit ContactPointVector(std::vector<C> &v) : v(v) {}
  int size() const override { return static_cast<int>(v.size()); }
  ContactPoint &at(int i) const override { return point(v[i]); }

 private:
  template <class T>
  static ContactPoint &point(T &c) {
    return c;
  }
  template <class T>
  static ContactPoint &point(T *c) {
    return *c;
  }
  std::vector<C> &v;
};

// The contact that owns it is recorded (OwnerRecord), so that another contact given it refuses it.
class JORVAK_EXPORT ContactKinematics : virtual public talvix::Atom, public OwnerRecord {
 public:
  explicit ContactKinematics(int maxNumContacts = 1);
  ~ContactKinematics() override;

  // Finds out which contour is which shape; the default keeps both in `contour`.
  virtual void assignContours(const std::vector<Contour *> &contour_);
  void assignContours(Contour *contour0, Contour *contour1);
  virtual void calcisSize() { isSize = 0; }
  // Binds curis/nextis to isSize entries from isInd on of the owner's state views.
  virtual void updateInternalStateRef(talvix::Vec &curisParent, talvix::Vec &nextisParent);
  // The system accepted the state last evaluated: what the kinematics remembers of it (beside
  // its contact points) becomes the accepted one. Nothing by default.
  virtual void acceptState() {}
  virtual void search() {}

  // Positions, orientations and gaps: search once, then each point i < maxNumContacts.
  virtual void updateg(const ContactPointList &contacts);
  virtual void updateg(ContactPoint &contact, int i = 0);
  // Acceleration terms of every point i < maxNumContacts.
  virtual void updatewb(const ContactPointList &contacts);
  // The generic form: needs both contours in `contour` and both frames' parameters.
  virtual void updatewb(ContactPoint &contact, int i = 0);
  virtual void setInitialGuess(const talvix::MatV &zeta0) { (void)zeta0; }
  // Point i is closed and its gap opens beyond its tolerance where its activity is decided. A
  // kinematics that holds a closed point on one of several sides (a gear pair without backlash,
  // both flanks shut) may hand it to another side shut there, writing that side's gap and frames.
  // None by default.
  virtual void handOverAtOpening(ContactPoint &contact, int i) { (void)contact, (void)i; }
  // The radius of the rounded edge point i stood on at its last evaluation (an open curve's end
  // rounded by the contour's thickness), 0 where it stood on none. A scheme of fixed steps that
  // meets such an edge a step's travel inside it takes the normal there, which the rounding has
  // turned.
  virtual double roundingRadius(int i) const {
    (void)i;
    return 0;
  }
  // Point i is closed on such a side and the force that holds it there lets go (none pushes): it
  // is handed to another side shut there as handOverAtOpening does, whatever its gap; true where
  // it was. None by default.
  virtual bool handOverWhereLettingGo(ContactPoint &contact, int i) {
    (void)contact, (void)i;
    return false;
  }
  // The tangents of the contact frames that the pair follows: 2 for a spatial pair (columns 1
  // and 2 of the frames), 1 for a pair that moves in a plane (column 1; column 2 is the
  // plane's normal, along which its acceleration terms have no entry). A friction law acts in
  // as many directions as the pair has.
  virtual int getTangentialDirections() const { return 2; }
  // Whether the pair sees the other contour only once it is inside (its gap is 1 outside, with
  // no approach to follow): a code then finds the closing only at a state inside.
  virtual bool seesPenetrationOnly() const { return false; }

  // Convenience forms over vectors of contact points (or pointers to them).
  template <class C>
  void updateg(std::vector<C> &contacts) {
    updateg(ContactPointVector<C>(contacts));
  }
  template <class C>
  void updatewb(std::vector<C> &contacts) {
    updatewb(ContactPointVector<C>(contacts));
  }

  int getMaximumNumberOfContacts() const { return maxNumContacts; }
  void setMaximumNumberOfContacts(int n) {
    maxNumContacts = n;
    maxNumContactsGiven = true;
  }
  void setTolerance(double t) { tol = t; }
  double getTolerance() const { return tol; }
  int getisSize() const { return isSize; }
  void setisInd(int ind) { isInd = ind; }
  void setGlobalSearch(bool s = true) { gS = s; }
  void setInitialGlobalSearch(bool s = true) { iGS = s; }
  bool getGlobalSearch() const { return gS; }
  bool getInitialGlobalSearch() const { return iGS; }
  const std::vector<Contour *> &getContours() const { return contour; }

  // Candidate parameters where func changes sign or nearly vanishes on the node grid: per
  // interval the midpoint of a sign change, else a node within tol (left end first).
  static std::vector<double> searchPossibleContactPoints(Function<double(double)> *func, double eta,
                                                         const std::vector<double> &nodes, double tol);
  // The same scan over component i of a vector function; x(i) is the scanned argument.
  static std::vector<double> searchPossibleContactPoints(Function<talvix::Vec(talvix::Vec)> *func, int i,
                                                         talvix::Vec &x, const std::vector<double> &nodes, double tol);

 protected:
  double tol{1e-10};
  int maxNumContacts;
  // The model gave the number of contact points; without it a pair may choose how many its
  // contours need.
  bool maxNumContactsGiven{false};
  talvix::Vec curis, nextis;
  int isInd{0};
  int isSize{0};
  std::vector<Contour *> contour;
  bool gS{false};
  bool iGS{false};
};

// Angle in [0, 2 pi) of a unit vector in the xy plane (only r(0), r(1) are read).
JORVAK_EXPORT double computeAngleOnUnitCircle(const talvix::Vec3 &r);
// (azimuth in [0, 2 pi), elevation) of a unit vector. Along the third axis the azimuth is
// taken as 0.
JORVAK_EXPORT talvix::Vec2 computeAnglesOnUnitSphere(const talvix::Vec3 &r);
// A unit vector perpendicular to v: (-v1, v0, 0) normalized, or (1, 0, 0) when both
// |v0| and |v1| are below epsroot.
JORVAK_EXPORT talvix::Vec3 orthonormal(const talvix::Vec3 &v);

} // namespace Jorvak

#endif
