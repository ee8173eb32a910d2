#ifndef JORVAK_LINKS_SINGLE_CONTACT_H
#define JORVAK_LINKS_SINGLE_CONTACT_H

// One contact point between two contours, created and owned by a contact element (its
// parent), which places the contour frames "P0" and "P1" through its contact kinematics.
// The axes of "P0" are the contact directions: the normal, then the friction directions.
// A set-valued normal or friction law makes the contact a constraint of the system's
// constraint and impact problems; a regularized law gives its force from gap and velocity;
// without a normal law the parent computes the normal force. The activity flags, sizes and
// views are those of every frictional contact (frictional_contact.h).

#include <cmath>
#include <limits>
#include <string>

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "kernel/links/frictional_contact.h"

namespace Jorvak {

class JORVAK_EXPORT SingleContact : public FrictionalContact, public ContactPoint {
 public:
  explicit SingleContact(const std::string &name = "");
  ~SingleContact() override;

  void init(InitStage stage, const InitConfigSet &config) override;
  void clearRunScopedState() override;
  using ContourLink::updatePositions;
  void updatePositions(Frame *frame) override;
  void calcSize() override;

  void updatewb() override;
  void updateW(int j = 0) override;
  void updateV(int j = 0) override;
  void updateh(int j = 0) override;
  bool updateStopVectorParameters() override;

  // The constraint and impact solution of this contact point.
  void solveImpactsFixpointSingle() override;
  void solveConstraintsFixpointSingle() override;
  void solveImpactsGaussSeidel() override;
  void solveConstraintsGaussSeidel() override;
  void solveImpactsRootFinding() override;
  void solveConstraintsRootFinding() override;
  void jacobianConstraints() override;
  void jacobianImpacts() override;
  void updaterFactors() override;
  void checkImpactsForTermination() override;
  void checkConstraintsForTermination() override;
  bool meetsConstraintLaws() override;
  bool meetsConstraintLawsSlippingAtReach() override;
  bool solveAtFrictionLimit(const std::vector<int> &cols, const talvix::Mat &G, const talvix::Vec &rhs,
                            talvix::Vec &x) override;
  void solveAtFrictionLimitInWhole(const talvix::Mat &G, const talvix::Vec &rhs, talvix::Vec &x) override;
  bool meetsImpactLaws() override;
  void addVelocitiesHeldClosed(talvix::Vec &rhs) override;
  void addGapClosingRates(talvix::Vec &bi, double dt, bool onlyClosedAgain) override;
  bool handOverWhereForceLetsGo() override;

  void checkActive(int j) override;
  // Closed again after the step where it did not only graze; where it closes on the step's end
  // positions on the rounded end of its contour, says once a run at its line that the fixed step
  // cannot resolve the rounding where the step's depth there, its approach over the step, exceeds
  // the gap tolerance: within that depth the rounding turns the normal the impact takes by up to
  // sqrt(2·depth/radius), against sqrt(2·gTol/radius) that the tolerance resolves.
  bool closeWhereNotGrazing() override;
  void updateGeneralizedPositions() override;
  void updateGeneralizedVelocities() override;
  void updateGeneralizedForces() override;

  int getFrictionDirections() const override;

  // The laws belong to the parent; the contact only uses them.
  void setNormalForceLaw(GeneralizedForceLaw *law) { fcl = law; }
  void setNormalImpactLaw(GeneralizedImpactLaw *law) { fnil = law; }
  void setTangentialForceLaw(FrictionForceLaw *law) { fdf = law; }
  void setTangentialImpactLaw(FrictionImpactLaw *law) { ftil = law; }
  GeneralizedForceLaw *getNormalForceLaw() const { return fcl; }
  FrictionForceLaw *getTangentialForceLaw() const { return fdf; }
  GeneralizedImpactLaw *getNormalImpactLaw() const { return fnil; }
  FrictionImpactLaw *getTangentialImpactLaw() const { return ftil; }
  // The parent hands on its own plot-feature tables.
  void setPlotFeatureTables(const PlotFeatureMap &own, const PlotFeatureMap &forChildren) {
    plotFeature = own;
    plotFeatureForChildren = forChildren;
  }

  bool isNormalForceLawSetValued() const override;
  bool isTangentialForceLawSetValued() const override;
  bool isSticking() const override { return state.sticks() != 0; }
  // What the contact kinematics writes: the contour frames, the normal gap, the terms of wb.
  ContourFrame &contourFrame(int i) override { return *cFrame[i]; }
  double &normalGap() override { return rrel(0); }
  talvix::Vec &accelerationTerms() override { return termsOfOpenGap ? openGapTerms : wb; }
  // The side of a contour with a thickness at the last accepted state; the first record
  // stands for the state before it.
  bool cameFromFront() const override { return frontAtAccepted; }
  bool hasFrontRecord() const override { return sideRecorded; }
  void recordFront(bool inFront) override {
    frontNow = inFront;
    if (!sideRecorded) frontAtAccepted = inFront;
    sideRecorded = true;
  }
  void aboutToUpdateInternalState() override { frontAtAccepted = frontNow; }
  bool isClosedConstraint() const override { return state.closed() && isNormalForceLawSetValued(); }
  double closingGap() const override { return gTol; }
  void setWrittenGapRate(double rate) override {
    writtenGapRate = rate;
    gapRateFromFrames = false;
    beyondReach = false;
    behind = std::numeric_limits<double>::quiet_NaN();
  }
  void takeGapRateFromFrames() override {
    gapRateFromFrames = true;
    beyondReach = false;
    behind = std::numeric_limits<double>::quiet_NaN();
  }
  void markBehind(double g) override { behind = g; }
  void markBeyondReach() override { beyondReach = true; }
  bool isBeyondReach() const override { return beyondReach; }

  // Normal force (entry 0 of lambda) and its out-of-date flag; a parent that computes the
  // normal forces of its contacts writes them here.
  double &getGeneralizedNormalForce() { return generalizedNormalForce; }
  void setGeneralizedNormalForce(double value) { generalizedNormalForce = value; }
  bool getUpdateGeneralizedNormalForce() const { return updlaN; }
  void setUpdateGeneralizedNormalForce(bool flag) { updlaN = flag; }
  const talvix::Vec &getGeneralizedTangentialForce() const { return generalizedTangentialForce; }
  //! The normal force and the tangential forces (one per friction direction), brought up
  //! to date when stale by the updates chosen at preInit for the laws (regularized, the
  //! solver's constraint force, or the parent's).
  double evalGeneralizedNormalForce() {
    if (updlaN) {
      (this->*updateGeneralizedNormalForce_)();
      updlaN = false;
    }
    return generalizedNormalForce;
  }
  const talvix::Vec &evalGeneralizedTangentialForce() {
    if (updlaT) {
      (this->*updateGeneralizedTangentialForce_)();
      updlaT = false;
    }
    return generalizedTangentialForce;
  }
  // Closed on position level; on velocity and acceleration level (entry 0 the normal, 1 sticking).
  unsigned getgActive() const { return state.closed(); }
  unsigned getgdActive(int i) const { return i == 0 ? state.closedOnVelocity() : state.sticks(); }
  unsigned getgddActive(int i) const { return i == 0 ? state.closedOnAcceleration() : state.sticksOnAcceleration(); }
  int getRootCode() const { return state.root(); }
  double stoppingSpeed() override;
  void stickIfNoFaster(double speed) override;
  int contactsSlippingClosed() override {
    return isTangentialForceLawSetValued() && state.closedOnVelocity() && !state.sticks() ? 1 : 0;
  }
  void weighRowsByReach(talvix::Vec &weight, const talvix::Vec &la) override;
  void appendReachRows(const talvix::Vec &la, const talvix::Vec &acceleration, std::vector<ReachRow> &rows) override;
  const talvix::Vec &getSlipDirection() const { return slipDirection; }
  const talvix::Vec &getgddN() const { return gddN; }
  const talvix::Vec &getgddT() const { return gddT; }
  const talvix::Vec &getgdnN() const { return gdnN; }
  const talvix::Vec &getgdnT() const { return gdnT; }
  // The kinematics that places this point (its index there), which adds the terms of its normal
  // acceleration the contour frames' own accelerations do not hold (openGapAcceleration).
  void setKinematics(ContactKinematics *kinematics, int index) {
    placedBy = kinematics;
    placedAs = index;
  }
  // Writable rrel for the contact kinematics (entry 0: the normal gap).
  talvix::VecV &getGeneralizedRelativePosition(bool check = true) {
    (void)check;
    return rrel;
  }
  using Link::getGeneralizedRelativePosition;
  talvix::Vec &getwb(bool check = true) {
    (void)check;
    return wb;
  }
  using Link::getwb;

  void updateGeneralizedNormalForceP();
  void updateGeneralizedNormalForceS();
  void updateGeneralizedNormalForceM();
  void updateGeneralizedTangentialForceS();
  void updateGeneralizedTangentialForceM();
  void updateGeneralizedTangentialForce0() {}

 protected:
  int tangentialDirections() const override { return getFrictionDirections(); }
  double slidingStopValue() override;
  double slidingStopRate() override;
  double openGapRate() const override { return gapRateFromFrames ? vrel(0) : writtenGapRate; }
  double depthBehind() const override { return behind; }
  double openGapAcceleration() override;
  bool tellsOpenGapAcceleration() const override;
  bool keepLowHopClosed() override;
  double lowHopSpeed() override;
  double normalVelocity() override;
  // The tangential relative velocity (entries 1 … nF of vrel).
  const talvix::Vec &tangentialVelocity();
  // The nF × nF block of G at the friction rows.
  talvix::SqrMat frictionBlock() const;
  // Friction rows of the Jacobian of the residual for derivatives D.
  void frictionJacobianRows(const talvix::Mat &D);
  // Both for the constraint (false) or impact (true) level: the local velocities/accelerations.
  void formNormal(bool impacts, bool offDiagonal);
  void formTangential(bool impacts, bool offDiagonal);
  // The termination tests on the relative accelerations (velocities) of the whole rows, which
  // they keep in `normal` and `tangential`.
  bool constraintLawsMet(talvix::Vec &normal, talvix::Vec &tangential);
  bool impactLawsMet(talvix::Vec &normal, talvix::Vec &tangential);
  // Where the tests that write nothing keep those.
  talvix::Vec judgedN, judgedT;

  void (SingleContact::*updateGeneralizedNormalForce_)(){nullptr};
  void (SingleContact::*updateGeneralizedTangentialForce_)(){nullptr};
  talvix::Vec generalizedTangentialForce;
  talvix::Vec slipDirection;
  talvix::Vec heldSlipVelocity;  // scratch of slipVelocityForLaw
  // The rate of a gap a compound kinematics wrote (see ContactPoint::setWrittenGapRate).
  bool gapRateFromFrames{true};
  double writtenGapRate{0};
  // Written apart beyond the kinematics' reach (ContactPoint::writeApart).
  bool beyondReach{false};
  // The depth of a point behind its contour (ContactPoint::markBehind), NaN in front.
  double behind{std::numeric_limits<double>::quiet_NaN()};
  bool frontNow{false}, frontAtAccepted{false}, sideRecorded{false};
  ContactKinematics *placedBy{nullptr};
  int placedAs{0};
  bool unresolvedRoundingSaid{false};
  // While open the point has no row in wb: the kinematics' terms of its normal go here.
  talvix::Vec openGapTerms;
  bool termsOfOpenGap{false};

 private:
  // The angle between a slip from rest's velocity and the direction its stick held, in radians,
  // up to which it keeps that direction (updateStopVectorParameters): the friction errs across
  // the slip by that share of its reach at most.
  static constexpr double heldDirectionAngle = 1e-3;
  double slipEndedWithinShiftWindow() const;
  // Whether a slip from rest is faster than what it would stick at and its velocity across
  // slipDirection passes that speed or heldDirectionAngle of its own.
  bool leavesHeldDirection();
  void sayStopTakenForTurn();
  bool stopTakenForTurnSaid{false};
  // Where a stick at its limit slips on late in time with its velocity behind the direction its
  // solve found (held, the size of that solve's friction), says so once a run.
  void sayLagBehindLimitDirection(double held);
  bool lagBehindLimitSaid{false};
  // Where a stick at its limit slips on slower than slipSpeedPerVelocityError times the error the
  // integrator's tolerances allow its velocity, says so once a run.
  static constexpr double slipSpeedPerVelocityError = 10;
  void saySlipWithinVelocityError();
  bool slipWithinVelocityErrorSaid{false};
  std::vector<int> ownColumns;  // scratch of solveAtFrictionLimitInWhole
  talvix::Mat ownBlock;
  // The tangential velocity the friction law is handed for a slipping contact: its own, or for a
  // slip from rest the direction it holds (at its speed, where the law's coefficient depends on it).
  const talvix::Vec &slipVelocityForLaw();
  double speedStickingHolds() const override;
  // Sticking where the tangential relative velocity v is within tolerance, else slipping along v.
  void stickOrSlipAlong(const talvix::Vec &v, double tolerance);
  // The parent as a link (null for another parent), cast once per parent: the kinematics
  // ask for it on every evaluation of a contour frame.
  Link *owningLink();
  Element *castParent{nullptr};
  Link *owningLinkOfParent{nullptr};
};

} // namespace Jorvak

#endif
