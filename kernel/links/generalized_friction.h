#ifndef JORVAK_LINKS_GENERALIZED_FRICTION_H
#define JORVAK_LINKS_GENERALIZED_FRICTION_H

// Friction on the generalized coordinate of one-dof rigid bodies (one body against its frame
// of reference, or two bodies) under a normal force laN(t). A regularized law is a force
// element, λ = law(vrel, laN). A set-valued law sticks as a constraint (one entry, fixed-point
// steps only) and slides with laN·dlaTdlaN in the direction recorded when it left sticking;
// the transitions are found through the stop vector. The clutch adds an engagement function
// of time: released (negative engagement) a set-valued clutch transmits nothing.

#include "kernel/core/function.h"
#include "kernel/links/rigid_body_link.h"

namespace Jorvak {

class FrictionForceLaw;
class FrictionImpactLaw;

class JORVAK_EXPORT GeneralizedFriction : public DualRigidBodyLink {
 public:
  using TimeFunction = Function<double(double)>;
  explicit GeneralizedFriction(const std::string &name = "");
  ~GeneralizedFriction() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void clearRunScopedState() override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  void plot() override;

  void updateg() override {}
  void updategd() override;
  void updatewb() override;
  void updateW(int j = 0) override;
  void updateh(int j = 0) override;
  void updateStopVector() override;
  void calclaSize(int j) override;
  void calcgSize(int j) override;
  void calcgdSize(int j) override;
  void calcrFactorSize(int j) override;
  void calcsvSize() override;
  void calccorrSize(int j) override;
  bool isSetValued() const override;
  // A set-valued friction sticks or slips.
  bool hasInequalityLaws() const override { return isSetValued(); }
  bool isSingleValued() const override { return true; }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  void solveImpactsFixpointSingle() override;
  void solveConstraintsFixpointSingle() override;
  void updaterFactors() override;
  void checkImpactsForTermination() override;
  void checkConstraintsForTermination() override;
  void checkActive(int j) override;
  void updatecorr(int j) override;
  void checkRoot() override;
  void updateGeneralizedForces() override;

  void setGeneralizedFrictionForceLaw(FrictionForceLaw *law);
  void setGeneralizedFrictionImpactLaw(FrictionImpactLaw *law);
  void setGeneralizedNormalForceFunction(TimeFunction *f);

  // The relative acceleration and post-impact velocity the solvers found.
  const talvix::Vec &evalgdd();
  const talvix::Vec &evalgdn();
  int getgdActive() const { return gdActive; }
  int getgddActive() const { return gddActive; }
  int getgActive() const { return gActive; }
  int getRootID() const { return rootID; }
  int getgdDir() const { return gdDir; }

 protected:
  // The index of the sticking entry in the stop vector (after the engagement's).
  int constraintEntries(int j) const;
  int frictionEntry() const { return engagementFunc ? 1 : 0; }
  bool stopRateAlongTheFlow(int i) const override { return i == frictionEntry() && gActive && gdActive; }
  // laN at the current time; the first value below zero is warned of (friction then pushes
  // along the slip and feeds energy into the motion).
  double normalForce();
  // The current relative velocity as the laws' argument.
  const talvix::Vec &relativeVelocity();
  // The stage 8 step of the sticking entry.
  void leaveSticking();
  static int sign(double x) { return x > 0 ? 1 : -1; }
  [[noreturn]] void internalError() const { throwError("Internal error"); }

  FrictionForceLaw *laT{nullptr};
  FrictionImpactLaw *LaT{nullptr};
  TimeFunction *engagementFunc{nullptr};
  TimeFunction *laN{nullptr};
  int gActive{1}, gActive0{0};
  int gdActive{1}, gddActive{1};
  talvix::Vec gdn{1}, gdd{1};
  int gdDir{1};
  int rootID{0};
  talvix::Vec vrelArg{1};
  bool negativeNormalForceWarned{false};
};

class JORVAK_EXPORT GeneralizedClutch : public GeneralizedFriction {
 public:
  explicit GeneralizedClutch(const std::string &name = "");
  ~GeneralizedClutch() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  bool isActive() const override { return gActive; }
  bool gActiveChanged() override;

  void setEngagementFunction(TimeFunction *f);
};

} // namespace Jorvak

#endif
