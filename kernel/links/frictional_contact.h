#ifndef JORVAK_LINKS_FRICTIONAL_CONTACT_H
#define JORVAK_LINKS_FRICTIONAL_CONTACT_H

// A contact between two contours with one normal direction and its friction directions:
// the bookkeeping the single contact and the disk contact share towards the system solver.
//
// Activity: state (contact_state.h), which levels the contact is closed and sticking on. Size
// and activity operations take the level codes of the system solver (0 all constraints, 1
// closed, 2 closed on velocity level, 3 with friction only while sticking, 4 and 5 normal only).
//
// Entries of the set-valued vectors: the normal entry first (nN() = 1 when the normal law
// is set-valued), then the tangential entries (nT(): tangentialDirections() of them when
// the friction law is set-valued); the relaxation factors and the stop vector hold one
// tangential entry (rT()). The derived contact places the contour frames, computes the
// relative kinematics and forces and solves its share of the constraint and impact
// problems; it owns its laws or borrows them from its parent.

#include <algorithm>
#include <limits>
#include <string>

#include "kernel/links/contact_state.h"
#include "kernel/links/contour_link.h"

namespace Jorvak {

class GeneralizedForceLaw;
class FrictionForceLaw;
class GeneralizedImpactLaw;
class FrictionImpactLaw;

class JORVAK_EXPORT FrictionalContact : public ContourLink {
 public:
  explicit FrictionalContact(const std::string &name);
  ~FrictionalContact() override;

  void resetUpToDate() override;
  void updateg() override;
  void updategd() override;
  void updateStopVector() override;
  std::string changeOnlyAnEventFollows() override;
  void updateLinkStatus() override;
  void updateLinkStatusReg() override;
  void clearRunScopedState() override;
  void updatelaRef(talvix::Vec &ref) override;
  void updateLaRef(talvix::Vec &ref) override;
  void updategdRef(talvix::Vec &ref) override;
  void calclaSize(int j) override;
  void calcgSize(int j) override;
  void calcgdSize(int j) override;
  void calcrFactorSize(int j) override;
  void calccorrSize(int j) override;
  void calcsvSize() override;
  void calcLinkStatusSize() override;
  void calcLinkStatusRegSize() override;
  bool isSetValued() const override;
  bool isSingleValued() const override;
  bool isActive() const override { return state.closed() != 0; }
  bool gActiveChanged() override;
  bool detectImpact() override { return state.closedSinceSnapshot(); }
  void checkRoot() override;
  void updatecorr(int j) override;
  // A closed contact's normal value follows its force, which may change while the state stands
  // still: a code that steps long over a body at rest would see it only at the step's ends. So
  // does a sticking one's tangential value its friction reserve: a push that passes the friction
  // limit and falls back within one such step would leave the body stuck through its slip.
  bool stopValueFollowsTime(int i) const override {
    return state.closed() && ((i == 0 && nN()) || (i == nN() && rT() && state.sticks()));
  }
  double closedNormalForce() const override { return nN() && state.closed() && laN.size() ? laN(0) : 0; }
  // The magnitude of the tangential relative acceleration of a contact that starts to slip (0
  // for one that does not); the seeds of its slip velocity (updatecorr, level 4) divide each
  // contact's acceleration by seedScale where it is set (> 0): contacts of one body seeded
  // with the largest of theirs keep the seeds one rigid motion of the body.
  double slipOnsetAcceleration() const;
  void setSlipSeedScale(double scale) { seedScale = scale; }
  bool holdIfPenetrated(int j) override;
  void releaseHold() override;
  bool settleLeavingAfterImpact() override;
  bool keepLowHopClosedAtStart() override { return keepLowHopClosed(); }
  // A touch a time step only grazes: in by no more than half its gap tolerance at the step's
  // positions, and separating at its velocities with no force of its own. An impulse there,
  // where a mechanism may hold the contact's velocity (a piston at its dead centre), would take
  // the whole motion for the touch.
  bool openForStepWhereJustClosed(bool watchOpened) override;
  bool watchTurnWithinStep() override;
  bool watchWhereJustOpened() override;
  bool closeWhereHeadingBackIn(double h) override;
  void noteGrazingGap(bool atStepEnd) override;
  bool closeWhereNotGrazing() override;
  void notePathStart() override;
  double contourMetWithinStep(bool saySo) override;
  void SizeLinearImpactEstimation(int *sizeInActive, int *sizeActive) override;
  void LinearImpactEstimation(double t, talvix::Vec &gInActive, talvix::Vec &gdInActive, int *IndInActive,
                              talvix::Vec &gAct, int *IndActive) override;

  // The solver's results for this contact, brought up to date first.
  const talvix::Vec &evallaN();
  const talvix::Vec &evallaT();
  const talvix::Vec &evalLaN();
  const talvix::Vec &evalLaT();
  const talvix::Vec &evalgdnN();
  const talvix::Vec &evalgdnT();
  const talvix::Vec &evalgddN();
  const talvix::Vec &evalgddT();
  // Whether this closed contact would open at the state the system stands in (its forces up to
  // date): beyond its contour's reach, or its normal force pulling by more than what gives the
  // acceleration tolerance (the force by the row's diagonal of G). A scheme that finds no
  // events asks it at each accepted state, since it cannot open it.
  bool wouldOpen();
  bool holdsFrictionAtLimit() override { return state.sticksAtLimit(); }

 protected:
  int nN() const;
  int nT() const { return rT() ? tangentialDirections() : 0; }
  int rT() const;
  int entriesOnLevel(int j, int tangential) const;
  // The unknowns of a set-valued friction law.
  virtual int tangentialDirections() const = 0;
  // The stop function of a closed contact that slips (its sign changes when it sticks).
  virtual double slidingStopValue() = 0;
  // Its rate, where the contact can tell it (not a number where it cannot).
  virtual double slidingStopRate() { return std::numeric_limits<double>::quiet_NaN(); }
  // The relative velocity of the contour frames along the normal, from their velocities.
  virtual double normalVelocity() = 0;
  // The rate of an open contact's gap: its normal relative velocity (vrel up to date).
  virtual double openGapRate() const { return vrel(0); }
  // The depth below zero of a point behind its contour, where the kinematics wrote it apart
  // (ContactPoint::markBehind); not a number in front. An open contact's stop value counts from
  // it there: it rises through zero where the point comes out in front. A value that falls below
  // zero there (the point passed from beside the contour's end to behind it) is no impact.
  virtual double depthBehind() const { return std::numeric_limits<double>::quiet_NaN(); }
  // The speed of a sticking contact that slips beyond the velocity tolerance (its base jumped
  // under it); 0 for one within it, or not sticking. Within it is also what a slipping contact
  // would stick at (speedStickingHolds): a stick left there would slip again at once. And what
  // its stick drifts to: the integration leaves a stick's speed off zero by its accuracy, growing
  // a little each step, where a jump of the base takes it at once to many times what it had at
  // the last accepted state (noteStickSpeed): from twice that on it slips.
  double stickingSlipSpeed();
  virtual double speedStickingHolds() const { return std::max(gdTol, gdCorr); }
  void noteStickSpeed();
  double tangentialSpeed();
  // A closed contact's base may jump away from it or against it (a prescribed motion whose
  // position or velocity jumps), where its force would hold it closed: its gap leaves the gap
  // band (gapBand) at once, above it (dropped away from it, or stopped under it: it leaves,
  // leftByItsBase) or below it (struck: an impact, approaching set; a step over the whole
  // passage of a base that rose and stopped finds it inside at rest, the search of the event
  // the time it was struck). Returns the gap's distance from zero where it left the band, else
  // 0: the value of an event. The integration leaves a closed contact's gap off zero by its
  // accuracy, drifting a little each step; the band is the gap tolerance, twice the gap at the
  // last accepted state (noteNormalMotion) or twice the largest drift an event found, whichever
  // is largest, so that a drift leaves it only where it doubles. One that drifted off is not
  // left (see leftByItsBase) nor struck (approachesAtOnce): the event's projection takes it
  // back onto its contour.
  double normalJump(bool *approaching = nullptr);
  double gapBand() const;
  // Whether it approaches beyond the velocity tolerance and twice the speed it had at the
  // accepted state: struck by its base, not drifting in.
  bool approachesAtOnce();
  // At an event of normalJump: whether its base left it. Its events are located to the
  // accuracy of the root finding, where a gap that drifts off stands just beyond the band: a
  // base that dropped away leaves it beyond at least twice the band, one that stopped under it
  // separates beyond the velocity tolerance and twice the speed it had at the accepted state.
  bool leftByItsBase();
  void noteNormalMotion();
  // Whether its kinematics found it beyond the contour's reach (past a segment's or an edge's
  // end, beside a face): a closed contact opens there, whatever its force.
  virtual bool isBeyondReach() const { return false; }
  // A closed contact's normal stop value (see updateStopVector): > 0 where its force would pull.
  // An acceleration away from the contour within what the force holds off is the solve's
  // residual beside a pressing force, so the acceleration level keeps the contact closed there.
  double pressedStopValue();
  // The deceleration the friction limit alone gives the contact point (the mobility along the
  // normal taken for that along the slip, of one order for a rigid body's), G up to date.
  double frictionLimitBraking() const;
  // The size of the friction a stick holds, 0 where it holds none: a slip from rest starts
  // against it (-laT / heldFriction()), not along an onset acceleration of the rounding's size.
  double heldFriction() const;
  // The normal force that friction is scaled with (impact level: an impulse).
  double frictionNormalForce(bool impacts) const;
  // The friction force law's projection, derivative and test at the tangential rows of the
  // constraint solve (laT and gddT, or the rows' `tangential`). Where the solve makes a stage's
  // end velocity admissible (the system's constraint velocity scale h > 0), those rows hold that
  // velocity over h: the law is handed the velocity itself, with the relaxation and the
  // tolerance taken over h (the same projection), and the slip speed of the rows
  // (DynamicSystemSolver::slipSpeed), at which a coefficient that depends on it is taken.
  talvix::Vec projectFriction();
  talvix::Mat frictionDerivative();
  bool frictionLawMet(const talvix::Vec &tangential);
  // The activity changes at an event, checkActive levels 5 to 7: opening what no longer
  // holds (5), closing and sticking at the roots found (6, 7).
  void checkActiveAtEvent(int j);
  bool closesWithTheImpact();
  // A contact an impact lets go in a hop too low for a flight stays closed (see
  // Link::settleLeavingAfterImpact): true where it does, decided there. Only a contact that can
  // tell its gap's acceleration can tell such a hop: the speed it leaves with where its hop is
  // too low for a flight, else 0 (lowHopSpeed).
  virtual bool keepLowHopClosed() { return false; }
  virtual double lowHopSpeed() { return 0; }
  // An open contact whose gap came down to zero at the event at hand (root code 3) only grazes
  // its contour: it approaches so slowly that its own normal acceleration, away from the
  // contour, turns it back before it is in by half its gap tolerance (v² ≤ 2 a (g + gTol / 2)).
  // Such a touch is no impact: an impact there, where a mechanism may hold the contact's
  // velocity (a piston at its dead centre), would take the whole motion for the touch.
  bool onlyGrazes();
  // Whether its own normal acceleration, away from its contour, turns an approach at
  // `approach` back before the gap g is in by half its gap tolerance (v² ≤ 2 a (g + gTol / 2)).
  bool turnsBackWithinHalfItsTolerance(double g, double approach);
  // Whether one let go at the gap g, its rate `rate`, comes back towards its contour: faster
  // than the velocity tolerance and not turned back within half its gap tolerance.
  bool returnsToItsContour(double g, double rate);
  // The normal relative acceleration an open contact has under the system's motion, its own row
  // left out; not a number where the contact cannot tell (it is then never taken for a graze).
  virtual double openGapAcceleration() { return std::numeric_limits<double>::quiet_NaN(); }
  virtual bool tellsOpenGapAcceleration() const { return false; }
  // At an accepted state: a graze whose gap turned is over (leaving on as one let go), one let
  // go that comes back has left, and so has one off its contour by gTol.
  void settleGraze();
  // At an impact, from the relative velocity after it: whether the normal stays closed. It
  // does where that velocity is within gdTol of 0, and where the contact was open and its
  // own gap's sign change brought the impact about while it was not approaching (gdN >= 0
  // before the impact): its gap reached zero at rest on its contour or leaving slower than the
  // rounding of the gap shows, and no restitution takes it off (whether it stays is the
  // acceleration level's to say).
  bool staysClosedAfterImpact(double normalVelocityAfter) const;

  // Closed on velocity level in the rows the solves were last bound to (its normal row among them,
  // where it has one): what its share of a constraint solve reads. A hop an impact keeps closed
  // (settleLeavingAfterImpact) is closed on velocity level before the sizes are bound again, and
  // takes part in no solve until they are, as before it was kept.
  bool closedOnVelocityInBoundRows() const { return state.closedOnVelocity() && (laSize > 0 || !nN()); }
  // G, and bi (impacts) or bc (constraints), brought up to date.
  void refreshSolverData(bool impacts);

  GeneralizedForceLaw *fcl{nullptr};
  FrictionForceLaw *fdf{nullptr};
  GeneralizedImpactLaw *fnil{nullptr};
  FrictionImpactLaw *ftil{nullptr};
  talvix::Vec laN, LaN, laT, LaT, gdN, gdT;
  ContactState state;
  // Every run starts with the state of its start (ContactState::startClosed), sticking where
  // the contact has a friction law that can.
  void startRunClosed(bool sticking) {
    startsSticking = sticking;
    state = ContactState();
    state.startClosed(sticking);
  }
  bool startsSticking{false};
  talvix::Vec gdnN, gdnT, gddN, gddT;
  // The normal force of a normal law that is not set-valued (or the parent's).
  double generalizedNormalForce{0};
  bool updlaN{true}, updlaT{true};
  talvix::Vec vT;  // scratch: the tangential relative velocity
  double seedScale{0};
  // The lowest gap of its path through the step (see closeWhereNotGrazing).
  double lowestGapOfStep() const;
  // Of closeWhereNotGrazing, for a gap noted at the step's start: the warning of a turn within
  // the step that the step cannot resolve (see watchTurnWithinStep), once a run.
  void sayTurnWithinStep();
  // Warns at the line of the element this contact was read as (its contact's, for a point).
  void warnAtContactsLine(const std::string &text);
  bool turnWithinStepSaid{false};
  double slipBraking{0};  // frictionLimitBraking where its last stop value was found
  bool stopValueBehind{false};  // its last normal stop value was a depth behind its contour
  double stickSpeedAccepted{0};  // a sticking contact's speed at the last accepted state
  // A closed contact's gap and normal relative velocity at the last accepted state.
  struct NormalMotion {
    double gap{0}, velocity{0};
  } accepted;
  double driftBand{0};  // the largest drift of its gap off the band that an event found
  // Its last root was of normalJump (its gap off the band), as checkRoot found it: a drift it
  // widened the band to is within the band when the activity is decided, and no let-go.
  bool rootOfGapOffBand{false};
  // Time stepping: the normal rate at the first step it was open since it last closed (not a
  // number while closed). Moved with the step's start velocities, its gap runs ahead of the
  // path the velocities give by Δt/2 times the change of that rate since (unresolvedGrazeAt).
  double rateWhereOpened{std::numeric_limits<double>::quiet_NaN()};
  bool unresolvedGrazeSaid{false};
  // The half-explicit scheme: its gap and rate at the step's start where it was open there (not
  // numbers where it was closed), and whether it said a contour passed within a step.
  struct PathStart {
    double gap{std::numeric_limits<double>::quiet_NaN()}, rate{std::numeric_limits<double>::quiet_NaN()};
  } pathStart;
  bool passedWithinStepSaid{false};
  // Where a just-closed contact closes on the step's end positions, approaching at its rate
  // before and turning away at the acceleration the step's rates give: says once at the
  // contact's line where the depth its approach would reach beyond the contour exceeds what its
  // gap ran ahead by less than the step's travel there: whether it reaches the contour at all
  // is then not resolved.
  void unresolvedGrazeAt(double before, double after);
};

} // namespace Jorvak

#endif
