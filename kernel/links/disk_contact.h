#ifndef JORVAK_LINKS_DISK_CONTACT_H
#define JORVAK_LINKS_DISK_CONTACT_H

// Contact between the flat sides of two coaxial disks (a clutch): the normal is the axis of
// the first disk, the gap the distance along it between the two sides' centres, and the
// friction a torque about the axis. The tangential relative velocity is the relative
// angular velocity about the axis times the effective friction radius rEff of the
// overlapping annulus; the friction force acts as the moment rEff·lambda(1).
//
// Entries of the set-valued vectors: the normal entry first (N = 1 when the normal law is
// set-valued), then the tangential entry (T = 1 when the friction law is set-valued).

#include <string>

#include "kernel/links/contour_link.h"

namespace Jorvak {

class GeneralizedForceLaw;
class FrictionForceLaw;
class GeneralizedImpactLaw;
class FrictionImpactLaw;

class JORVAK_EXPORT DiskContact : public ContourLink {
 public:
  explicit DiskContact(const std::string &name = "");
  ~DiskContact() override;

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  using ContourLink::updatePositions;
  void updatePositions(Frame *frame) override;
  void resetUpToDate() override;
  void calcSize() override;
  void updateg() override;
  void updategd() override;
  void updatewb() override;
  void updateW(int j = 0) override;
  void updateV(int j = 0) override;
  void updateh(int j = 0) override;
  void updateStopVector() override;
  void updateStopVectorParameters() override;
  void updateLinkStatus() override;
  void updateLinkStatusReg() override;
  void updatelaRef(talvix::Vec &ref) override;
  void updateLaRef(talvix::Vec &ref) override;
  void updategdRef(talvix::Vec &ref) override;
  void calclaSize(int j) override;
  void calcgSize(int j) override;
  void calcgdSize(int j) override;
  void calcrFactorSize(int j) override;
  void calcsvSize() override;
  void calcLinkStatusSize() override;
  void calcLinkStatusRegSize() override;
  bool isSetValued() const override;
  bool isSingleValued() const override;
  bool isActive() const override { return gActive != 0; }
  bool gActiveChanged() override;
  bool detectImpact() override { return gActive0 < gActive; }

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
  void LinearImpactEstimation(double t, talvix::Vec &gInActive, talvix::Vec &gdInActive, int *IndInActive,
                              talvix::Vec &gAct, int *IndActive) override;
  void SizeLinearImpactEstimation(int *sizeInActive, int *sizeActive) override;
  void updatecorr(int j) override;
  void calccorrSize(int j) override;
  void checkRoot() override;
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

  const talvix::Vec &evallaN();
  const talvix::Vec &evallaT();
  const talvix::Vec &evalLaN();
  const talvix::Vec &evalLaT();
  const talvix::Vec &evalgdnN();
  const talvix::Vec &evalgdnT();
  const talvix::Vec &evalgddN();
  const talvix::Vec &evalgddT();
  bool isSticking() const { return laT.size() > 0; }
  double getEffectiveRadius() const { return rEff; }
  int getgActive() const { return gActive; }
  int getgdActive(int i) const { return gdActive[i]; }
  int getgddActive(int i) const { return gddActive[i]; }
  int getRootID() const { return rootID; }

  void updateGeneralizedNormalForceS();
  void updateGeneralizedNormalForceM();
  void updateGeneralizedTangentialForceS();
  void updateGeneralizedTangentialForceM();

 protected:
  int N() const;
  int T() const;
  void refreshSolverData(bool impacts);
  double frictionNormalForce(bool impacts) const;
  void setRelaxationFactor(int row, int entry);
  void jacobianRow(int row, double d0, double dN, double dG, bool withN);

  void (DiskContact::*updateGeneralizedNormalForce_)(){nullptr};
  void (DiskContact::*updateGeneralizedTangentialForce_)(){nullptr};
  double rEff{0};
  GeneralizedForceLaw *fcl{nullptr};
  FrictionForceLaw *fdf{nullptr};
  GeneralizedImpactLaw *fnil{nullptr};
  FrictionImpactLaw *ftil{nullptr};
  talvix::Vec laN, LaN, laT, LaT, gdN, gdT;
  int gActive{0}, gActive0{0};
  int gdActive[2]{0, 0};
  int gddActive[2]{0, 0};
  talvix::Vec gdnN, gdnT, gddN, gddT;
  double lambdaN{0};
  talvix::Vec lambdaT;
  bool updlaN{true}, updlaT{true};
  int gdDir{1};
  int rootID{0};
  talvix::Vec vT;  // scratch: vrel(1) as a one-element vector
};

} // namespace Jorvak

#endif
