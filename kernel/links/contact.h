#ifndef JORVAK_LINKS_CONTACT_H
#define JORVAK_LINKS_CONTACT_H

// A contact between two contours: it owns the contact laws, finds the contact kinematics of
// its pair of contour types, creates one single contact per potential contact point at
// preInit, and stands for them towards the system solver. Its share of every system vector
// is the concatenation of its single contacts' shares, handed on in their order.

#include <string>
#include <vector>

#include "kernel/links/single_contact.h"

namespace Jorvak {

class Contour;
class ContactKinematics;

class JORVAK_EXPORT Contact : public Link {
 public:
  explicit Contact(const std::string &name = "");
  ~Contact() override;

  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  void plot() override;
  H5::GroupBase *getLinksPlotGroup() override { return plotGroup; }
  void initializeUsingXML(xercesc::DOMElement *element) override;
  std::shared_ptr<Glimra::Group> getLinksGlimraGrp() override { return getGlimraGrp(); }
  void init(InitStage stage, const InitConfigSet &config) override;
  void resetUpToDate() override;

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
  void updateJacobians(int j = 0) override;
  void updateWRef(talvix::Mat &ref, int j = 0) override;
  void updateVRef(talvix::Mat &ref, int j = 0) override;
  void updatehRef(talvix::Vec &hParent, int j = 0) override;
  void updaterRef(talvix::Vec &ref, int j = 0) override;
  void updatewbRef(talvix::Vec &ref) override;
  void updatelaRef(talvix::Vec &ref) override;
  void updateLaRef(talvix::Vec &ref) override;
  void updateInternalStateRef(talvix::Vec &curis, talvix::Vec &nextis) override;
  void updategRef(talvix::Vec &ref) override;
  void updategdRef(talvix::Vec &ref) override;
  void updateresRef(talvix::Vec &ref) override;
  void updaterFactorRef(talvix::Vec &ref) override;
  void updatesvRef(talvix::Vec &ref) override;
  void updatejsvRef(talvix::VecInt &ref) override;
  void updateLinkStatusRef(talvix::VecInt &ref) override;
  void updateLinkStatusRegRef(talvix::VecInt &ref) override;
  void calclaSize(int j) override;
  void calcisSize() override;
  void calcgSize(int j) override;
  void calcgdSize(int j) override;
  void calcrFactorSize(int j) override;
  void calcsvSize() override;
  void calcLinkStatusSize() override;
  void calcLinkStatusRegSize() override;
  bool isSetValued() const override;
  bool isSingleValued() const override;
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
  void checkActive(int j) override;
  double setGeneralizedRelativePositionTolerance(double tol) override;
  double setGeneralizedRelativeVelocityTolerance(double tol) override;
  double setGeneralizedRelativeAccelerationTolerance(double tol) override;
  double setGeneralizedForceTolerance(double tol) override;
  double setGeneralizedImpulseTolerance(double tol) override;
  double setGeneralizedRelativePositionCorrectionValue(double value) override;
  double setGeneralizedRelativeVelocityCorrectionValue(double value) override;
  double setrMax(double value) override;
  void setLinkStatusInd(int ind) override;
  void setLinkStatusRegInd(int ind) override;
  void setlaInd(int ind) override;
  void setgInd(int ind) override;
  void setgdInd(int ind) override;
  void setrFactorInd(int ind) override;
  void LinearImpactEstimation(double t, talvix::Vec &gInActive, talvix::Vec &gdInActive, int *IndInActive,
                              talvix::Vec &gAct, int *IndActive) override;
  void SizeLinearImpactEstimation(int *sizeInActive, int *sizeActive) override;
  void updatecorr(int j) override;
  void updatecorrRef(talvix::Vec &ref) override;
  void calccorrSize(int j) override;
  void setcorrInd(int ind) override;
  void checkRoot() override;
  void setsvInd(int ind) override;
  void updateGeneralizedPositions() override;

  virtual int getFrictionDirections() const;

  void connect(Contour *contour0, Contour *contour1) {
    contour[0] = contour0;
    contour[1] = contour1;
  }
  // The contact owns its laws and makes itself their parent.
  void setNormalForceLaw(GeneralizedForceLaw *law);
  void setNormalImpactLaw(GeneralizedImpactLaw *law);
  void setTangentialForceLaw(FrictionForceLaw *law);
  void setTangentialImpactLaw(FrictionImpactLaw *law);
  GeneralizedForceLaw *getNormalForceLaw() const { return fcl; }
  FrictionForceLaw *getTangentialForceLaw() const { return fdf; }
  GeneralizedImpactLaw *getNormalImpactLaw() const { return fnil; }
  FrictionImpactLaw *getTangentialImpactLaw() const { return ftil; }
  // A kinematics set before preInit is used unchanged (the contact owns it).
  void setContactKinematics(ContactKinematics *ck);
  ContactKinematics *getContactKinematics() const { return contactKinematics; }
  void setGlobalSearch(bool s) { globalSearch = s; }
  void setInitialGlobalSearch(bool s) { initialGlobalSearch = s; }
  void setInitialGuess(const talvix::MatV &zeta0) { initialGuess <<= zeta0; }
  void setTolerance(double tol) { tolerance = tol; }
  void setMaximumNumberOfContacts(int n) { maximumNumberOfContacts = n; }

  int getNumberOfContacts() const { return static_cast<int>(contacts.size()); }
  SingleContact &getSingleContact(int i) { return contacts[i]; }
  std::vector<SingleContact> &getSingleContacts() { return contacts; }

 protected:
  template <class F> void each(F f) {
    for (auto &sc : contacts) f(sc);
  }
  void createContactKinematics();

  // One per potential contact point; created at preInit as a whole (no copies).
  std::vector<SingleContact> contacts;
  ContactKinematics *contactKinematics{nullptr};
  Contour *contour[2]{nullptr, nullptr};
  GeneralizedForceLaw *fcl{nullptr};
  FrictionForceLaw *fdf{nullptr};
  GeneralizedImpactLaw *fnil{nullptr};
  FrictionImpactLaw *ftil{nullptr};
  bool globalSearch{false};
  bool initialGlobalSearch{false};
  talvix::MatV initialGuess;
  double tolerance{1e-10};
  int maximumNumberOfContacts{-1};
  std::string saved_ref1, saved_ref2;
};

} // namespace Jorvak

#endif
