#ifndef JORVAK_LINKS_CONTACT_H
#define JORVAK_LINKS_CONTACT_H

// A contact between two contours: it owns the contact laws, finds the contact kinematics of
// its pair of contour types, creates one single contact per potential contact point at
// preInit, and stands for them towards the system solver. Its share of every system vector
// is the concatenation of its single contacts' shares, handed on in their order.

#include <string>
#include <vector>

#include "kernel/links/single_contact_group.h"

namespace Jorvak {

class Contour;
class Law;
class ContactKinematics;

class JORVAK_EXPORT Contact : public SingleContactGroup {
 public:
  explicit Contact(const std::string &name = "");
  ~Contact() override;

  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;

  void updatewb() override;
  bool updateStopVectorParameters() override;
  void updateInternalStateRef(talvix::Vec &curis, talvix::Vec &nextis) override;
  void aboutToUpdateInternalState() override;
  void calcisSize() override;
  bool isSetValued() const override;
  bool isSingleValued() const override;
  bool hasInequalityLaws() const override;
  double setGeneralizedRelativePositionCorrectionValue(double value) override;
  double setGeneralizedRelativeVelocityCorrectionValue(double value) override;
  void updatecorrRef(talvix::Vec &ref) override;
  void updateGeneralizedPositions() override;

  virtual int getFrictionDirections() const;

  //! A regularized unilateral contact whose points start penetrated deeper than its gap
  //! tolerance is warned of at its line: the deepest penetration and the energy its normal law
  //! stores in all of them (∫ from g to 0 of the force at rest), which the start releases into
  //! the motion, where it is more than the energy of the static rest under the start's loads
  //! (the other forces of the start, which the penetrated points alone would have to bear).
  //! Evaluates the gaps at the current state; called once, after the initial condition.
  //! Nothing for set-valued or bilateral laws.
  void warnOfPenetratedStart();
  //! A set-valued unilateral contact whose point lies deeper inside its contour than the gap
  //! tolerance after the initial condition is refused at its line, naming the depth: open
  //! there (it separates at the start, so the projection left it where it is) its stop
  //! value starts below zero and it would never act; closed, the initial projection
  //! (`projected`) could not undo it, or, with the projection off, it lies deeper than the
  //! thinner contour's thickness (it came from behind). Closed within that thickness with the
  //! projection off, it counts as touching and is held there, warned of at its line. Called
  //! once, after the initial condition.
  void refuseStartInside(bool projected);
  //! The largest error of its points' gaps that a code keeping each position within
  //! aTol + rTol·|q| allows at the contact's scale: aTol + rTol times the farther of a point's
  //! two contour points from the origin, at the current state. 0 without a set-valued normal
  //! force law (a regularized one has no graze to resolve).
  double gapErrorAllowedBy(double aTol, double rTol);

  //! Contours of another system than the link's, or of two systems, are refused (naming both).
  void connect(Contour *contour0, Contour *contour1);
  //! Refuses contours of a system other than `system` (the link's, or the one it is added to).
  void refuseElementsOfOtherSystems(const DynamicSystemSolver *system) const;
  //! An impact law given beside a regularized force law of its direction would be ignored (only
  //! set-valued laws have impacts): refused, naming both laws and what to choose instead.
  void refuseImpactLawBesideRegularizedLaw(const Law *forceLaw, const Law *impactLaw, const char *direction) const;
  // The contact owns its laws and makes itself their parent.
  void setNormalForceLaw(GeneralizedForceLaw *law);
  void setNormalImpactLaw(GeneralizedImpactLaw *law);
  void setTangentialForceLaw(FrictionForceLaw *law);
  void setTangentialImpactLaw(FrictionImpactLaw *law);
  GeneralizedForceLaw *getNormalForceLaw() const { return fcl; }
  FrictionForceLaw *getTangentialForceLaw() const { return fdf; }
  GeneralizedImpactLaw *getNormalImpactLaw() const { return fnil; }
  FrictionImpactLaw *getTangentialImpactLaw() const { return ftil; }
  // A kinematics set before preInit is used unchanged (the contact owns it, and deletes the
  // one it replaces). The one it holds again changes nothing; while the system runs, the
  // contact takes no other (the run evaluates the one it started with).
  void setContactKinematics(ContactKinematics *ck);
  ContactKinematics *getContactKinematics() const { return contactKinematics; }
  void setGlobalSearch(bool s) { globalSearch = s; }
  void setInitialGlobalSearch(bool s) { initialGlobalSearch = s; }
  void setInitialGuess(const talvix::MatV &zeta0) { initialGuess <<= zeta0; }
  //! Refused when not > 0, as when read.
  void setTolerance(double tol);
  void setMaximumNumberOfContacts(int n) { maximumNumberOfContacts = n; }

  int getNumberOfContacts() const { return static_cast<int>(contacts.size()); }
  SingleContact &getSingleContact(int i) { return contacts[i]; }
  std::vector<SingleContact> &getSingleContacts() { return contacts; }

 protected:
  // The energy the law stores at the points' static rest: the normal forces at which their
  // normal accelerations vanish under the start's other forces (none where a point would lift).
  double staticRestEnergy(const std::vector<SingleContact *> &points);
  void forEachSingleContact(const Visitor &visit) override {
    for (auto &sc : contacts) visit(sc);
  }
  void createContactKinematics();
  // Refuses a pair of contours that neither the pairing table nor the general search can
  // serve, naming the two and what the table pairs each with.
  void refuseGeneralSearch(Contour &c1, Contour &c2);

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
