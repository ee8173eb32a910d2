#ifndef JORVAK_LINKS_DISK_CONTACT_H
#define JORVAK_LINKS_DISK_CONTACT_H

// Contact between the flat sides of two coaxial disks (a clutch): each disk touches with the
// side that faces the other's centre; the normal is the axis of the first disk turned
// towards the second, the gap the distance along it between the two sides' centres, and the
// friction a torque about the axis. The tangential relative velocity is the relative
// angular velocity about the axis times the effective friction radius rEff of the
// overlapping annulus; the friction force acts as the moment rEff·lambda(1).
//
// Entries of the set-valued vectors: the normal entry first (when the normal law is
// set-valued), then the one tangential entry (when the friction law is set-valued); the
// activity flags, sizes and views are those of every frictional contact
// (frictional_contact.h).

#include <string>

#include "kernel/links/frictional_contact.h"

namespace Jorvak {

class JORVAK_EXPORT DiskContact : public FrictionalContact {
 public:
  explicit DiskContact(const std::string &name = "");
  ~DiskContact() override;

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  using ContourLink::updatePositions;
  void updatePositions(Frame *frame) override;
  void calcSize() override;
  void updatewb() override;
  void updateW(int j = 0) override;
  void updateV(int j = 0) override;
  void updateh(int j = 0) override;
  bool updateStopVectorParameters() override;
  bool hasInequalityLaws() const override;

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

  void checkActive(int j) override;
  void updateGeneralizedPositions() override;
  void updateGeneralizedVelocities() override;
  void updateGeneralizedForces() override;
  void updateForce() override;
  void updateMoment() override;
  void updateForceDirections() override;

  // The contact owns its laws.
  void setNormalForceLaw(GeneralizedForceLaw *law);
  void setNormalImpactLaw(GeneralizedImpactLaw *law);
  void setTangentialForceLaw(FrictionForceLaw *law);
  void setTangentialImpactLaw(FrictionImpactLaw *law);
  GeneralizedImpactLaw *getNormalImpactLaw() const { return fnil; }
  FrictionImpactLaw *getTangentialImpactLaw() const { return ftil; }

  bool isSticking() const { return laT.size() > 0; }
  double getEffectiveRadius() const { return rEff; }
  int getgActive() const { return static_cast<int>(state.closed()); }
  int getgdActive(int i) const { return static_cast<int>(i == 0 ? state.closedOnVelocity() : state.sticks()); }
  int getgddActive(int i) const {
    return static_cast<int>(i == 0 ? state.closedOnAcceleration() : state.sticksOnAcceleration());
  }
  int getRootID() const { return state.root(); }

  void updateGeneralizedNormalForceS();
  void updateGeneralizedNormalForceM();
  void updateGeneralizedTangentialForceS();
  void updateGeneralizedTangentialForceM();

 protected:
  // One tangential unknown: the friction about the axis.
  int tangentialDirections() const override { return 1; }
  double slidingStopValue() override;
  double normalVelocity() override;
  void setRelaxationFactor(int row, int entry);
  void jacobianRow(int row, double d0, double dN, double dG, bool withN);

  void (DiskContact::*updateGeneralizedNormalForce_)(){nullptr};
  void (DiskContact::*updateGeneralizedTangentialForce_)(){nullptr};
  double rEff{0};
  talvix::Vec lambdaT;
  int gdDir{1};
  // +1 while disk 1's centre lies along disk 0's axis (or in its plane), else -1: the normal
  // is disk 0's axis times this sign.
  int normalSide{1};
};

} // namespace Jorvak

#endif
