#ifndef JORVAK_LINKS_LINK_H
#define JORVAK_LINKS_LINK_H

// Link: an element that couples objects through forces. Single-valued links add their
// forces to h; set-valued links take part in the constraint problem through la, W and V.
// The sizes, indices and views of all link quantities are assigned by the container; a
// solver step a link does not provide fails with "(Link::<op>): Not implemented.".
//
// The links of kernel/links/:
// - MechanicalLink (mechanical_link.h): points of application, forces and moments. Frame
//   links (frame_link.h, floating_frame_link.h) act between two frames: spring-dampers
//   (spring_damper.h), the joint (joint.h, its rows of the constraint and impact problems),
//   the kinetic excitation, the elastic joint and the isotropic rotational spring-damper.
// - Links on the generalized coordinates of rigid bodies (rigid_body_link.h: the support
//   side first, index i, the body's frame Z second, n + i): generalized spring-damper,
//   connection and gear, kinematic excitations, elastic structure, friction and clutch.
// - Contacts: ContourLink (contour_link.h: two contours and their frames "P0", "P1"),
//   SingleContact (one contact point, the ContactPoint of the contact kinematics; its
//   solution in single_contact_solution.cc), SingleContactGroup (the forwarding to single
//   contacts, base of Contact and MaxwellContact) and DiskContact (two disks face to face).
// - Internal, not installed: owned_element.h (the laws and functions a link owns, read with
//   located errors), contact_solver_rows.h (rows over the system's Delassus matrix),
//   contact_laws.h. Forces go into h through explicit loops: an evaluation allocates
//   nothing. The XML is typed in kernel/schema/links.xsd.in and contacts.xsd.in; the
//   fixtures of tests/fixtures/ validate against it.

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "kernel/core/element.h"
#include "kernel/core/evaluation_clock.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace H5 {
class GroupBase;
}

namespace Jorvak {

class GeneralizedForceLaw;
class GeneralizedImpactLaw;

class JORVAK_EXPORT Link : public Element {
 public:
  explicit Link(const std::string &name);
  ~Link() override;
  // The plot group goes into the container's group of this kind.
  void createPlotGroup() override;

  // Classification.
  virtual bool isSetValued() const { return false; }
  virtual bool isSingleValued() const { return false; }
  virtual bool isActive() const = 0;
  virtual bool gActiveChanged() = 0;
  virtual bool detectImpact() { return false; }
  // Whether a set-valued law of the link is an inequality (a contact that may open, a
  // friction that sticks or slips): the system's linear-equation solvers ("direct",
  // "directNonlinear") would hold it as an equation.
  virtual bool hasInequalityLaws() const { return false; }
  // Whether each of its set-valued rows is held by a bilateral law, as its rows' laws say
  // (rowForceLaw): a joint's closure. A contact, or a link that solves its rows otherwise (an
  // electric diode, whose gap is a charge), holds none so.
  bool holdsEveryRowBilaterally() const;
  // The kind of the link's set-valued row `row` (0 forces, 1 moments): rows of one kind share
  // a scale in the constraint solver's rank decisions (see constraint_rank.h).
  virtual int getRowKind(int row) const {
    (void)row;
    return 0;
  }

  // The magnitude of what gap entry `row` is evaluated from: for a distance, the largest
  // distance from the world's origin of the frames it is the difference of and of those they
  // are placed from (see largestPositionOnChain), for an angle 1; 0 where the link does not say.
  // The gap carries a few round-offs of it, which no projection takes away.
  virtual double gapEvaluationMagnitude(int row) const {
    (void)row;
    return 0;
  }

  // Sizes (selector: the constraint level the link interprets) and indices.
  virtual void calcxSize() { xSize = 0; }
  virtual void calclaSize(int j) { (void)j; laSize = 0; }
  virtual void calcisSize() { isSize = 0; }
  virtual void calcgSize(int j) { (void)j; gSize = 0; }
  virtual void calcgdSize(int j) { (void)j; gdSize = 0; }
  virtual void calcrFactorSize(int j) { (void)j; rFactorSize = 0; }
  virtual void calcbSize() { bSize = 0; }
  virtual void calcsvSize() { svSize = 0; }
  virtual void calcLinkStatusSize() { LinkStatusSize = 0; }
  virtual void calcLinkStatusRegSize() { LinkStatusRegSize = 0; }
  virtual void calccorrSize(int j) { (void)j; corrSize = 0; }
  virtual void setxInd(int ind) { xInd = ind; }
  virtual void setbInd(int ind) { bInd = ind; }
  virtual void setisInd(int ind) { isInd = ind; }
  virtual void setgdInd(int ind) { gdInd = ind; }
  virtual void setrFactorInd(int ind) { rFactorInd = ind; }
  virtual void setcorrInd(int ind) { corrInd = ind; }
  virtual void setsvInd(int ind) { svInd = ind; }
  virtual void setLinkStatusInd(int ind) { LinkStatusInd = ind; }
  virtual void setLinkStatusRegInd(int ind) { LinkStatusRegInd = ind; }
  virtual void setlaInd(int ind) {
    laInd = ind;
    Ila = talvix::RangeV(ind, ind + laSize - 1);
  }
  virtual void setgInd(int ind) {
    gInd = ind;
    Ig = talvix::RangeV(ind, ind + gSize - 1);
  }
  int getxSize() const { return xSize; }
  int getxInd() const { return xInd; }
  int getlaSize() const { return laSize; }
  int getlaInd() const { return laInd; }
  int getisSize() const { return isSize; }
  int getisInd() const { return isInd; }
  int getgSize() const { return gSize; }
  int getgInd() const { return gInd; }
  int getgdSize() const { return gdSize; }
  int getgdInd() const { return gdInd; }
  int getrFactorSize() const { return rFactorSize; }
  int getbSize() const { return bSize; }
  int getsvSize() const { return svSize; }
  int getsvInd() const { return svInd; }
  int getLinkStatusSize() const { return LinkStatusSize; }
  int getLinkStatusRegSize() const { return LinkStatusRegSize; }
  int getcorrSize() const { return corrSize; }
  // A link's gap tolerance where its model gives none.
  static constexpr double defaultGapTolerance = 1e-8;
  double getGeneralizedRelativePositionTolerance() const { return gTol; }
  double getGeneralizedRelativeVelocityTolerance() const { return gdTol; }
  double getGeneralizedRelativeAccelerationTolerance() const { return gddTol; }
  double getGeneralizedForceTolerance() const { return laTol; }
  const talvix::RangeV &getlaIndex() const { return Ila; }
  const talvix::RangeV &getgIndex() const { return Ig; }

  // View binding.
  virtual void updatexRef(talvix::Vec &ref);
  virtual void updatexdRef(talvix::Vec &ref);
  virtual void updatedxRef(talvix::Vec &ref);
  virtual void updatehRef(talvix::Vec &hParent, int j = 0) = 0;
  virtual void updaterRef(talvix::Vec &ref, int j = 0) = 0;
  virtual void updateWRef(talvix::Mat &ref, int j = 0) = 0;
  virtual void updateVRef(talvix::Mat &ref, int j = 0) = 0;
  // Appends the rows of W and V (form j) that the link's columns can fill, as (first, size)
  // ranges: the rows its views of them are bound to. A link that returns false (the default)
  // is taken to fill every row, and the constraint matrix is then solved as one.
  virtual bool appendForceRows(std::vector<std::pair<int, int>> &rows, int j) const {
    (void)rows;
    (void)j;
    return false;
  }
  virtual void updateJrlaRef(talvix::Mat &ref, int j = 0) {
    (void)ref;
    (void)j;
  }
  virtual void updatewbRef(talvix::Vec &ref);
  virtual void updatelaRef(talvix::Vec &ref);
  virtual void updateLaRef(talvix::Vec &ref);
  virtual void updategRef(talvix::Vec &ref);
  virtual void updategdRef(talvix::Vec &ref);
  virtual void updateresRef(talvix::Vec &ref);
  virtual void updaterFactorRef(talvix::Vec &ref);
  virtual void updatecorrRef(talvix::Vec &ref);
  virtual void updatesvRef(talvix::Vec &ref);
  // The rates of the stop values (entries the link leaves alone stay not-a-number: unknown).
  virtual void updatesvRateRef(talvix::Vec &ref);
  virtual void updatejsvRef(talvix::VecInt &ref);
  virtual void updateLinkStatusRef(talvix::VecInt &ref);
  virtual void updateLinkStatusRegRef(talvix::VecInt &ref);
  virtual void updateInternalStateRef(talvix::Vec &curis, talvix::Vec &nextis);
  virtual void updatebRef(talvix::Mat &ref);

  // Updates; the defaults do nothing.
  virtual void updateg() {}
  virtual void updategd() {}
  virtual void updatewb() {}
  virtual void updateW(int j = 0) { (void)j; }
  virtual void updateV(int j = 0) { (void)j; }
  virtual void updater(int j = 0) { (void)j; }
  virtual void updateJrla(int j = 0) { (void)j; }
  virtual void updateh(int j = 0) { (void)j; }
  virtual void updateb() {}
  virtual void updatexd() {}
  // dx = xd · step size.
  virtual void updatedx();
  virtual void updateStopVector() {}
  // Once a step, at its end. True where the link's force law changed there without an event (a
  // slip from rest that turns takes up the friction that follows its velocity): what the code
  // carries of the step before (its Jacobian, its step size) is of the law that was.
  virtual bool updateStopVectorParameters() { return false; }
  // Whether a friction of the link sticks at its limit: its block is the link's to solve
  // (solveAtFrictionLimit), since an equation holding the stick cannot find its direction.
  virtual bool holdsFrictionAtLimit() { return false; }
  // The forces x (entries cols of the whole, G the block's over them in that order, rhs the
  // whole's: G·x = rhs but for the friction) of a block that is one friction at its limit: true
  // where the link solved it so; false where it is no such block or its stick holds.
  virtual bool solveAtFrictionLimit(const std::vector<int> &cols, const talvix::Mat &G, const talvix::Vec &rhs,
                                    talvix::Vec &x) {
    (void)cols, (void)G, (void)rhs, (void)x;
    return false;
  }
  // The same over the whole G, for a friction at its limit whose rows couple with no other's.
  virtual void solveAtFrictionLimitInWhole(const talvix::Mat &G, const talvix::Vec &rhs, talvix::Vec &x) {
    (void)G, (void)rhs, (void)x;
  }
  // For a code that finds no events, once a step: what of the link's state changed at once
  // since the step before, which only an event could follow (empty where nothing did).
  virtual std::string changeOnlyAnEventFollows() { return {}; }
  // Whether the integrator takes the rate of stop value i (0 ≤ i < svSize) along the flow where
  // the link gives none: for a value that follows a constraint force whose rate the link
  // cannot tell (a sticking friction's reserve, which follows the forces it holds against).
  virtual bool stopRateAlongTheFlow(int i) const {
    (void)i;
    return false;
  }
  // Whether stop value i (0 ≤ i < svSize) follows a force that may change while the state stands
  // still (a closed contact's): the code's error then bounds no step, and the integrator walks a
  // step longer than the value's own time scale.
  virtual bool stopValueFollowsTime(int i) const {
    (void)i;
    return false;
  }
  // The normal force of a closed contact whose normal law is set-valued (below zero where it
  // pulls: a code without events holds it closed all the same), 0 for any other link.
  virtual double closedNormalForce() const { return 0; }
  virtual void updateLinkStatus() {}
  virtual void updateLinkStatusReg() {}
  virtual void updatecorr(int j);
  virtual void checkActive(int j) { (void)j; }
  virtual void checkRoot() {}
  // At a stick event: the slip speed at which the link's stop function found it stopping (0
  // where it found none), and the sticking of a link that slips no faster than `speed`.
  virtual double stoppingSpeed() { return 0; }
  // Sets, for each of the link's rows of la whose force a law bounds by a reach (a sticking
  // friction's, from the normal force in `la`), the weight sqrt(reach) of its column, so that
  // the solution of minimum weighted norm shares a redundant force in proportion to the reaches.
  virtual void weighRowsByReach(talvix::Vec &weight, const talvix::Vec &la) {
    (void)weight;
    (void)la;
  }
  virtual void stickIfNoFaster(double speed) { (void)speed; }
  // How many contacts of the link are closed on velocity level and slip under a set-valued
  // friction law.
  virtual int contactsSlippingClosed() { return 0; }
  // An equation that takes the place of a friction row of a sticking contact as it slips at its
  // reach: Σ w_j·la(first + j) + Σ v_j·a(first + j) − ofNormal·la(normal) = fixed over the
  // contact's `count` friction rows, a the rows' relative accelerations (G·la + b), `normal` the
  // column of its normal force (-1: none).
  struct ReachRow {
    int row, first, count, normal;
    double w[2], v[2], ofNormal, fixed;
  };
  // Appends the equations of the link's friction rows that stick on velocity level, slipping at
  // their reach: along the friction they hold in la where `acceleration` is not known yet (its
  // norm 0), else against that acceleration, the friction across it following it (see
  // DynamicSystemSolver::slipBlockAtItsReach).
  virtual void appendReachRows(const talvix::Vec &la, const talvix::Vec &acceleration, std::vector<ReachRow> &rows) {
    (void)la;
    (void)acceleration;
    (void)rows;
  }
  // After an impact, on the velocity level it leaves (bound and solved once, before any link
  // settles): a contact it lets go so slowly that its own acceleration brings it back before it
  // rises by half its gap tolerance takes no flight and stays closed (true where one does),
  // decided and kept in this one call. The hop is read ahead of the impact too, solving the
  // system again; a solve goes by the rows bound for it, so one kept closed joins the solves only
  // once the sizes are bound again, and every link decides on the system as the impact left it,
  // whichever kept first. Without, two corners of a box settling on an edge would strike each
  // other off at ever shorter intervals, faster than events can follow. A contact the impact leaves separating otherwise is
  // left out of the impact's position projection, held at its contour only where the projection
  // would push it in (see holdIfPenetrated), until the event's last activity change.
  virtual bool settleLeavingAfterImpact() { return false; }
  // At the start, on the velocity level its activity gives: a contact on its contour leaving it
  // in such a hop is kept closed the same way (true where one is), its speed left to the
  // velocity projection; nothing else of an impact's settling applies there.
  virtual bool keepLowHopClosedAtStart() { return false; }
  // Position projections: a set-valued link outside the projected set (g selector j, 1 or
  // 2) whose gap the projection has driven below zero is held at its correction value for
  // the rest of that projection, so that no open contact is left inside its contour without
  // a force. True when it starts to be held; releaseHold gives back its activity.
  virtual bool holdIfPenetrated(int j) {
    (void)j;
    return false;
  }
  virtual void releaseHold() {}
  // Time stepping, where the step's activity is decided: a contact that closed there, open at
  // the step's start, is opened for the step (true where one is), to be asked after the step's
  // velocities whether it only grazed its contour; noteGrazingGap takes its gap where the drift
  // projection put the positions the activity is decided on (the step's end, or its start for a
  // scheme that moves the positions after), with its rate at the step's start velocities, and
  // closeWhereNotGrazing closes again those that did not graze (true where one is): those whose
  // path through the step, as the gap, its rates at the step's start and end and the step's time
  // give it, dips below its contour by more than half the gap tolerance. Only the link's own gap
  // and velocity decide. With watchOpened (a scheme that decides on the step's start positions
  // and moves them after), one that opened there is watched too: closeWhereNotGrazing closes it
  // again where the step's end positions lie below its contour by more than half its gap
  // tolerance, as its path through the step keeps it closed (a body riding a contour that
  // slows away from it, seen open at the step's start by the contour's travel up to the time
  // the scheme evaluates at).
  virtual bool openForStepWhereJustClosed(bool watchOpened) {
    (void)watchOpened;
    return false;
  }
  // A scheme that decides the activity at the step's start (theta time stepping): a contact
  // open there and approaching, its gap within the step's travel at its rate, is watched through
  // the step too (true where one is), its gap noted as noteGrazingGap notes those opened: its
  // path may turn within the step at its contour (a piston at its dead centre), which the
  // positions of neither end show. closeWhereNotGrazing then says, once a run at the link's
  // line, a turn the step cannot resolve.
  virtual bool watchTurnWithinStep() { return false; }
  // The step-size controlled time stepping, whose sub-steps move the positions with the
  // sub-step's start velocities before they decide: a contact open at the decision whose gap
  // less the sub-step's travel at its rate there (its gap at the sub-step's start) is closed is
  // watched through the sub-step (true where one is), and
  // closeWhereHeadingBackIn closes it again where the velocities the sub-step left it would take
  // it back within its gap tolerance in one more sub-step of size h, so that the next decision
  // would close it again (true where one is): a body riding a contour that slows away from it is
  // seen open by the contour's own travel at second order, which positions moved at the start
  // velocities do not follow, and a hop shorter than one sub-step is no flight the sub-steps
  // resolve. Only the link's own gap and velocity decide.
  virtual bool watchWhereJustOpened() { return false; }
  virtual bool closeWhereHeadingBackIn(double h) {
    (void)h;
    return false;
  }
  virtual void noteGrazingGap(bool atStepEnd) { (void)atStepEnd; }
  virtual bool closeWhereNotGrazing() { return false; }
  // The half-explicit scheme, which reads the activity at its steps' ends only: notePathStart
  // takes an open contact's gap and its rate at the step's start; at the step's end, open there
  // too, contourMetWithinStep gives the fraction of the step at which the path of its gap through
  // the step (StepGapPath, from its gaps and rates at both ends) first reaches its contour, where
  // that path dips below the contour by more than half the gap tolerance (a piston turning at its
  // dead centre just past a stop), not a number elsewhere or for a link without such a gap; the
  // earliest over its contacts. Only the link's own gap and velocity decide. With saySo (the
  // scheme cannot meet it: the remainder of a step shortened to the meet passes the contour again,
  // or the meet lies within the time's rounding of the step's start or end), a contact so passed
  // says it once a run at its line.
  virtual void notePathStart() {}
  virtual double contourMetWithinStep(bool saySo) {
    (void)saySo;
    return std::numeric_limits<double>::quiet_NaN();
  }

  // Steps of the constraint and impact solvers. A link whose every set-valued entry i follows a
  // generalized force law of its own and that law's impact law (rowForceLaw(i),
  // rowImpactLaw(i): a joint, a generalized coupling, a kinematic excitation) takes them from
  // the base, entry by entry; other set-valued links override them. A link with neither is
  // refused with "(Link::<operation>): Not implemented.".
  virtual void solveConstraintsFixpointSingle();
  virtual void solveImpactsFixpointSingle();
  virtual void solveConstraintsGaussSeidel();
  virtual void solveImpactsGaussSeidel();
  virtual void solveConstraintsRootFinding();
  virtual void solveImpactsRootFinding();
  virtual void jacobianConstraints();
  virtual void jacobianImpacts();
  virtual void checkConstraintsForTermination();
  virtual void checkImpactsForTermination();
  // Whether the forces (impulses) the solver holds meet every set-valued law of the link within
  // its tolerances, as the termination tests judge them, writing nothing of the link's: the
  // relative accelerations (velocities) it keeps stay those of the solve, so that a candidate
  // solution is judged without moving what a refused one leaves. False where the link cannot
  // tell (the base can for links solved by entry).
  virtual bool meetsConstraintLaws();
  // Whether the forces meet the laws of a contact that slips from rest at its reach, a slip just
  // started: its friction at its reach, the acceleration across it within the acceleration
  // tolerance and along it away from the friction (the law's own test takes the slip's direction
  // off the acceleration, whose rounding turns it by what the rows' terms carry over a slip of a
  // few of their units: far more than the force tolerance there). Else the laws' own test.
  virtual bool meetsConstraintLawsSlippingAtReach() { return meetsConstraintLaws(); }
  virtual bool meetsImpactLaws();
  // Adds to rhs (of the system's impact rows), at each row of the link the impact solve holds
  // closed, the relative velocity after the impact its law holds there (a Newton impact's
  // rebound): the impulses that hold every closed row as an equation then meet the laws where
  // they press. The base does so for links solved by entry.
  virtual void addVelocitiesHeldClosed(talvix::Vec &rhs);
  // The forces of the initial state just solved: a closed contact that its kinematics holds on
  // one of several sides shut there (a gear pair without backlash) and whose force lets go is
  // handed to another side (ContactKinematics::handOverWhereLettingGo); true where one was, for
  // the forces to be solved again.
  virtual bool handOverWhereForceLetsGo() { return false; }
  // Time stepping, the impacts' right-hand side bi of a step of size dt at the step's positions:
  // each closed unilateral contact that is open there by a gap g of more than half its gap
  // tolerance adds g/dt to its normal row, so that its impulse lets it close that gap over the
  // next step, and no more. Held at its velocity alone, a contact resting on a contour that slows
  // away from it (a platform decelerating) drifts off by the step's error of the positions at
  // every step until it opens. Within half the tolerance it is at its contour, as a graze is: a
  // box landing flat leaves its corners' gaps there, and rates from them left its impact solve
  // unconverged. With onlyClosedAgain, only those a sub-step closed again where they had opened
  // (closeWhereHeadingBackIn): the step-size controlled scheme's first sub-steps are far shorter
  // than a step, and rates from every closed corner of a stack left its solve unconverged there.
  virtual void addGapClosingRates(talvix::Vec &bi, double dt, bool onlyClosedAgain) {
    (void)bi, (void)dt, (void)onlyClosedAgain;
  }
  virtual void updaterFactors();
  virtual void LinearImpactEstimation(double t, talvix::Vec &gInActive, talvix::Vec &gdInActive, int *IndInActive,
                                      talvix::Vec &gAct, int *IndActive) {
    (void)t, (void)gInActive, (void)gdInActive, (void)IndInActive, (void)gAct, (void)IndActive;
  }
  virtual void SizeLinearImpactEstimation(int *sizeInActive, int *sizeActive) {
    (void)sizeInActive, (void)sizeActive;
  }
  virtual void updateJacobians(int j = 0) { (void)j; }
  // la gets storage of its own (it leaves the system's memory).
  virtual void deletelaRef();
  void decreaserFactors();
  void savela();
  void initla();
  void saveLa();
  void initLa();
  // The saved impulses the next impact solve starts from, times factor (a step of another size).
  void scaleSavedLa(double factor) { La0 *= factor; }
  // What the link noted during a run for itself goes with the run: the forces and impulses its
  // next solves start from and, in the classes below, the warnings said once a run and the bands
  // and marks a run widened or set. Cleared at every run's start by the system
  // (DynamicSystemSolver::clearRunScopedState), so that a second run of a system starts as a
  // first run on a fresh one; an override clears its base's too.
  virtual void clearRunScopedState();

  // Tolerances and correction values: checked as the system solver's reader checks the
  // elements of the same names (refused with the link's path), stored and returned.
  virtual double setGeneralizedRelativePositionTolerance(double tol);
  virtual double setGeneralizedRelativeVelocityTolerance(double tol);
  virtual double setGeneralizedRelativeAccelerationTolerance(double tol);
  virtual double setGeneralizedForceTolerance(double tol);
  virtual double setGeneralizedImpulseTolerance(double tol);
  virtual double setGeneralizedRelativePositionCorrectionValue(double value);
  virtual double setGeneralizedRelativeVelocityCorrectionValue(double value);
  virtual double setrMax(double value) { return rMax = value; }

  // Initial state, state file, internal state.
  virtual void initz();
  virtual void writez(H5::GroupBase *group);
  virtual void readz0(H5::GroupBase *group);
  virtual void aboutToUpdateInternalState() {}
  virtual void postprocessing() {}
  void setx0(const talvix::Vec &x0_) { x0 <<= x0_; }

  void resetUpToDate() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void plot() override;

  // Generalized relative position, velocity and force: recomputed at most once per state.
  virtual void calcSize() {}
  virtual void updateGeneralizedPositions() { updrrel = false; }
  virtual void updateGeneralizedVelocities() { updvrel = false; }
  virtual void updateGeneralizedForces() { updla = false; }
  const talvix::VecV &evalGeneralizedRelativePosition() {
    if (updrrel) updateGeneralizedPositions();
    return rrel;
  }
  const talvix::VecV &evalGeneralizedRelativeVelocity() {
    if (updvrel) updateGeneralizedVelocities();
    return vrel;
  }
  const talvix::VecV &evalGeneralizedForce() {
    if (updla) updateGeneralizedForces();
    return lambda;
  }
  const talvix::VecV &getGeneralizedRelativePosition() const { return rrel; }
  const talvix::VecV &getGeneralizedRelativeVelocity() const { return vrel; }
  const talvix::VecV &getGeneralizedForce() const { return lambda; }
  int getGeneralizedRelativePositionSize() {
    if (updSize) calcSize();
    return ng;
  }
  int getGeneralizedRelativeVelocitySize() {
    if (updSize) calcSize();
    return ngd;
  }
  int getGeneralizedForceSize() {
    if (updSize) calcSize();
    return nla;
  }
  bool getUpdaterrel() const { return updrrel; }

  // System-level quantities: the system solver refreshes its whole vector first.
  const talvix::Vec &evalg();
  const talvix::Vec &evalgd();
  const talvix::Vec &evalla();
  const talvix::Vec &evalLa();
  const talvix::Vec &evalwb();
  const talvix::Vec &evalxd();

  const talvix::Vec &getx() const { return x; }
  talvix::Vec &getx() { return x; }
  const talvix::Vec &getxd() const { return xd; }
  const talvix::Vec &getla(bool check = true) const {
    (void)check;
    return la;
  }
  const talvix::Vec &getLa(bool check = true) const {
    (void)check;
    return La;
  }
  const talvix::Vec &getwb(bool check = true) const {
    (void)check;
    return wb;
  }
  const talvix::Vec &getxd(bool check) const {
    (void)check;
    return xd;
  }
  const talvix::VecInt &getrFactorUnsure() const { return rFactorUnsure; }
  const talvix::Vec &getrFactor() const { return rFactor; }

 protected:
  // The names of the generalized force's columns in the plot: empty numbers them (0), (1), ...
  virtual std::vector<std::string> getGeneralizedForceLabels() const { return {}; }

  int xSize{0}, xInd{0};
  int svSize{0}, svInd{0};
  int isSize{0}, isInd{0};
  int laSize{0}, laInd{0};
  int gSize{0}, gInd{0};
  int gdSize{0}, gdInd{0};
  int rFactorSize{0}, rFactorInd{0};
  int bSize{0}, bInd{0};
  int corrSize{0}, corrInd{0};
  int LinkStatusSize{0}, LinkStatusInd{0};
  int LinkStatusRegSize{0}, LinkStatusRegInd{0};
  talvix::RangeV Ila, Ig;

  talvix::Vec x, xd, dx, x0;
  talvix::Vec wb, la, La, g, gd, res, rFactor, corr, sv, svRate;
  talvix::VecInt jsv, LinkStatus, LinkStatusReg;
  talvix::Vec curis, nextis;
  talvix::Mat b;
  // Per point of application, the blocks of the system's W, V, h, r (forms 0 and 1).
  std::vector<talvix::Mat> W[2], V[2];
  std::vector<talvix::Vec> h[2], r[2];
  talvix::VecInt rFactorUnsure;
  talvix::VecV la0, La0;

  double gTol{defaultGapTolerance}, gdTol{1e-10}, gddTol{1e-12}, laTol{1e-12}, LaTol{1e-10};
  // The stop value of a sticking friction, which changes sign where the friction no longer holds
  // the contact at rest: a - G·max(reserve, 0) - gddTol, a the magnitude of the relative
  // acceleration, reserve the friction force the law could still add (its limit less the force
  // it holds with), G the row's diagonal of the Delassus matrix. While it holds (a within
  // gddTol of 0) the value follows the reserve, the acceleration the unused friction holds off;
  // where the friction saturates the reserve is 0 and the acceleration past the limit takes
  // over. Both parts come from one solve and meet there: a reserve that runs out inside a step
  // shows in the values at the step's ends and in their trend.
  double stickingStopValue(double a, double G, double reserve) const {
    return a - G * (reserve > 0 ? reserve : 0) - gddTol;
  }
  double gCorr{2e-8}, gdCorr{2e-10};
  double rMax{1};

  // The laws of set-valued entry i (0 ≤ i < laSize) for the entry-wise solver steps; null (the
  // default) where the link solves its entries otherwise.
  virtual GeneralizedForceLaw *rowForceLaw(int i) const {
    (void)i;
    return nullptr;
  }
  virtual GeneralizedImpactLaw *rowImpactLaw(int i) const {
    (void)i;
    return nullptr;
  }
  // b(k) + row k of the system's sparse G times its forces (or impulses), k = laInd + i, with
  // or without the diagonal term.
  double rowOfG(int i, bool impacts, bool withDiagonal) const;
  // The relative velocity (impacts) and acceleration of each set-valued entry at the last step.
  talvix::VecV gdnRow, gddRow;

  int ng{0}, ngd{0}, nla{0};
  talvix::VecV rrel, vrel, lambda;
  bool updSize{true};
  StaleFlag updrrel, updvrel, updla;  // stale by the evaluation clock or resetUpToDate

 private:
  [[noreturn]] void notImplemented(const char *op) const;
  // Whether the entry-wise steps apply (every entry has its laws); refuses op otherwise. Sizes
  // the rows' storage to laSize on the way.
  void requireRowLaws(const char *op);
  // Whether every entry has its laws (the entry-wise steps apply).
  bool hasRowLaws() const;
  // The termination test of the entries; with `rows`, each entry's relative acceleration
  // (velocity) is kept there.
  bool rowForceLawsMet(talvix::VecV *rows);
  bool rowImpactLawsMet(talvix::VecV *rows);
  std::string getPathKind() const override { return "Link"; }
};

//! Refuses an element read with ref1 and ref2 that name one and the same `connected` element
//! (a model built in code may park a link on one): "connects the frame /Frame[I] to itself:
//! ref1 and ref2 must name two different frames.", located at `owner`. `kind` and `kinds`
//! name the kind of element connected, once and in the plural.
[[noreturn]] JORVAK_EXPORT void refuseConnectionToItself(const Element &owner, const Element &connected,
                                                          const std::string &kind, const std::string &kinds);

} // namespace Jorvak

#endif
