/*
 * Lets the system solver treat many contacts as one link, and provides the means of walking them.
 * A derived class implements forEachSingleContact; each wraps a lambda in a Visitor and hands it
 * to that function, and anyOf builds on each to gather a yes or no. The walk returns nothing, so
 * results come back through variables the lambdas capture by reference. No list of contacts is
 * kept here.
 */
#ifndef JORVAK_LINKS_SINGLE_CONTACT_GROUP_H
#define JORVAK_LINKS_SINGLE_CONTACT_GROUP_H

// A link that stands for a set of single contacts towards the system solver: its share of
// every system vector is the concatenation of its single contacts' shares, handed on in
// their order, and every solver step runs over them. Derived elements own the single
// contacts and say how to walk them; the forwarding lives here once.

#include "kernel/links/single_contact.h"

namespace Jorvak {

// A derived class has to walk the same contacts in the same order for as long as sizes and indices
// are in use. A contact's rows follow from the sizes of those before it, so one added or moved
// between calclaSize and setlaInd would shift all shares behind it.
class JORVAK_EXPORT SingleContactGroup : public Link {
 public:
  explicit SingleContactGroup(const std::string &name) : Link(name) {}
  ~SingleContactGroup() override;

  H5::GroupBase *getLinksPlotGroup() override { return plotGroup; }
  std::shared_ptr<Glimra::Group> getLinksGlimraGrp() override { return getGlimraGrp(); }
  void plot() override;
  void resetUpToDate() override;
  void clearRunScopedState() override;

  void updateg() override;
  void updategd() override;
  void updateW(int j = 0) override;
  void updateV(int j = 0) override;
  void updateh(int j = 0) override;
  void updateStopVector() override;
  std::string changeOnlyAnEventFollows() override;
  void updateLinkStatus() override;
  void updateLinkStatusReg() override;
  void updateJacobians(int j = 0) override;
  void updateWRef(talvix::Mat &ref, int j = 0) override;
  void updateVRef(talvix::Mat &ref, int j = 0) override;
  // Const although the walk is not: the definition casts the const away, as do isActive,
  // stopValueFollowsTime and closedNormalForce. What these ask of a contact must therefore leave
  // it unchanged.
  bool appendForceRows(std::vector<std::pair<int, int>> &rows, int j) const override;
  void updatehRef(talvix::Vec &hParent, int j = 0) override;
  void updaterRef(talvix::Vec &ref, int j = 0) override;
  void updatewbRef(talvix::Vec &ref) override;
  void updatelaRef(talvix::Vec &ref) override;
  void updateLaRef(talvix::Vec &ref) override;
  void updategRef(talvix::Vec &ref) override;
  void updategdRef(talvix::Vec &ref) override;
  void updateresRef(talvix::Vec &ref) override;
  void updaterFactorRef(talvix::Vec &ref) override;
  void updatesvRef(talvix::Vec &ref) override;
  void updatesvRateRef(talvix::Vec &ref) override;
  void updatejsvRef(talvix::VecInt &ref) override;
  void updateLinkStatusRef(talvix::VecInt &ref) override;
  void updateLinkStatusRegRef(talvix::VecInt &ref) override;
  void calclaSize(int j) override;
  void calcgSize(int j) override;
  void calcgdSize(int j) override;
  void calcrFactorSize(int j) override;
  void calccorrSize(int j) override;
  void calcsvSize() override;
  void calcLinkStatusSize() override;
  void calcLinkStatusRegSize() override;
  bool isActive() const override;
  bool gActiveChanged() override;
  bool detectImpact() override;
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
  bool holdsFrictionAtLimit() override;
  bool solveAtFrictionLimit(const std::vector<int> &cols, const talvix::Mat &G, const talvix::Vec &rhs,
                            talvix::Vec &x) override;
  void solveAtFrictionLimitInWhole(const talvix::Mat &G, const talvix::Vec &rhs, talvix::Vec &x) override;
  bool meetsImpactLaws() override;
  void addVelocitiesHeldClosed(talvix::Vec &rhs) override;
  void addGapClosingRates(talvix::Vec &bi, double dt, bool onlyClosedAgain) override;
  bool handOverWhereForceLetsGo() override;
  void checkActive(int j) override;
  void checkRoot() override;
  bool stopValueFollowsTime(int i) const override;
  double closedNormalForce() const override;
  double stoppingSpeed() override;
  void stickIfNoFaster(double speed) override;
  int contactsSlippingClosed() override;
  void weighRowsByReach(talvix::Vec &weight, const talvix::Vec &la) override;
  void appendReachRows(const talvix::Vec &la, const talvix::Vec &acceleration, std::vector<ReachRow> &rows) override;
  bool settleLeavingAfterImpact() override;
  bool keepLowHopClosedAtStart() override;
  bool holdIfPenetrated(int j) override;
  void aboutToUpdateInternalState() override;
  void releaseHold() override;
  bool openForStepWhereJustClosed(bool watchOpened) override;
  bool watchTurnWithinStep() override;
  bool watchWhereJustOpened() override;
  bool closeWhereHeadingBackIn(double h) override;
  void noteGrazingGap(bool atStepEnd) override;
  bool closeWhereNotGrazing() override;
  void notePathStart() override;
  // Returns NaN if no contact reports a time, so test the result with std::isnan and not by
  // comparing it.
  double contourMetWithinStep(bool saySo) override;
  void updatecorr(int j) override;
  // This setter and the five after it return what Link's own setter gave for the group; the
  // contacts' return values are dropped.
  double setGeneralizedRelativePositionTolerance(double tol) override;
  double setGeneralizedRelativeVelocityTolerance(double tol) override;
  double setGeneralizedRelativeAccelerationTolerance(double tol) override;
  double setGeneralizedForceTolerance(double tol) override;
  double setGeneralizedImpulseTolerance(double tol) override;
  double setrMax(double value) override;
  void setLinkStatusInd(int ind) override;
  void setLinkStatusRegInd(int ind) override;
  // Here ind is the first row of the whole group. Call this after calclaSize, whose results decide
  // where the second and later contacts start.
  void setlaInd(int ind) override;
  void setgInd(int ind) override;
  void setgdInd(int ind) override;
  void setrFactorInd(int ind) override;
  void setcorrInd(int ind) override;
  void setsvInd(int ind) override;
  void LinearImpactEstimation(double t, talvix::Vec &gInActive, talvix::Vec &gdInActive, int *IndInActive,
                              talvix::Vec &gAct, int *IndActive) override;
  void SizeLinearImpactEstimation(int *sizeInActive, int *sizeActive) override;

  // Whether one of its contacts would open at the state the system stands in
  // (FrictionalContact::wouldOpen).
  bool hasContactThatWouldOpen();

 protected:
  // A borrowed callable: walking the contacts allocates nothing.
  class Visitor {
   public:
    // Takes f by non-const reference, so a temporary does not bind. The lambda captures nothing
    // and can therefore become a plain function pointer; it alone still knows the type F and casts
    // the void pointer back to it.
    template <class F>
    explicit Visitor(F &f) : object(&f), call([](void *o, SingleContact &sc) { (*static_cast<F *>(o))(sc); }) {}
    // Const only as regards the two pointers: the callable behind object may still change its own
    // state.
    void operator()(SingleContact &sc) const { call(object, sc); }

   private:
    // Not owned. The callable has to outlive the Visitor.
    void *object;
    void (*call)(void *, SingleContact &);
  };
  // Calls the visitor on every single contact, in the order of their shares.
  virtual void forEachSingleContact(const Visitor &visit) = 0;

  // The copy of f lives until the walk returns, so forEachSingleContact must not keep the Visitor
  // beyond its call. Results written to captured references still reach the caller, though f
  // itself is a copy.
  template <class F> void each(F f) { forEachSingleContact(Visitor(f)); }
  // Whether f is true of any contact, asked of every one of them (f acts as it answers).
  template <class F> bool anyOf(F f) {
    bool any = false;
    // The order of the operands matters: with f(sc) on the left, answers of true, false, false
    // come from three calls and give true. With any on the left, the second and third contact
    // would never act. An empty group gives false.
    each([&any, &f](SingleContact &sc) { any = f(sc) || any; });
    return any;
  }
};

} // namespace Jorvak

#endif
