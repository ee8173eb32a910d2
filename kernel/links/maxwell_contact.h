#ifndef JORVAK_LINKS_MAXWELL_CONTACT_H
#define JORVAK_LINKS_MAXWELL_CONTACT_H

// Normal contact between pairs of contours on elastic bodies whose contact forces influence
// each other. The element owns one contact kinematics per contour pair and one single
// contact per potential contact point, and computes the normal forces of all of them
// together: the contacts with a negative gap are the possible contact points, their
// compliance matrix C comes from the influence functions of the contours, and the forces
// solve the complementarity problem w = C·λ + g, w ≥ 0, λ ≥ 0, wᵀλ = 0. Friction and impact
// laws are handed to the single contacts unchanged.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/laws/constitutive_laws.h"
#include "kernel/links/single_contact_group.h"
#include "kernel/numerics/linear_complementarity_problem.h"

namespace Jorvak {

class Contour;
class ContactKinematics;
class InfluenceFunction;
class LocalResidualCriteriaFunction;

// The normal law of the single contacts of a Maxwell contact: single-valued, closed for a
// gap strictly below the tolerance; the force itself comes from the element.
class JORVAK_EXPORT MaxwellUnilateralConstraint : public GeneralizedForceLaw {
 public:
  ~MaxwellUnilateralConstraint() override;
  bool isClosed(double g, double gTol) override { return g < gTol; }
  bool isSetValued() const override { return false; }
};

class JORVAK_EXPORT MaxwellContact : public SingleContactGroup {
 public:
  struct saved_references {
    std::string name1, name2, contourPairingName;
  };
  struct xmlInfo {
    InfluenceFunction *function{nullptr};
    std::string name1, name2;
  };
  // (pair index, contact index)
  using ContactPointIndex = std::pair<int, int>;

  explicit MaxwellContact(const std::string &name = "");
  ~MaxwellContact() override;

  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  void updatewb() override;
  bool isSetValued() const override;
  bool isSingleValued() const override;
  void updatecorrRef(talvix::Vec &ref) override;
  void updateGeneralizedPositions() override;
  void updateGeneralizedForces() override;

  virtual void setPlotFeatureContactKinematics(const std::string &pairingName, const PlotFeatureEnum &pf, bool value);
  virtual int getFrictionDirections() const;
  virtual void initializeContourCouplings();
  virtual void updatePossibleContactPoints();
  virtual void updateInfluenceMatrix();
  virtual double computeInfluenceCoefficient(const ContactPointIndex &point);
  virtual double computeInfluenceCoefficient(const ContactPointIndex &a, const ContactPointIndex &b);
  virtual void computeMaterialConstant();
  void updateRigidBodyGap();

  // A contour pair; a null kinematics is found from the contour types, an empty name made.
  void connect(Contour *contour1, Contour *contour2, ContactKinematics *ck = nullptr, const std::string &name = "");
  void setNormalForceLaw(GeneralizedForceLaw *law);
  void setNormalImpactLaw(GeneralizedImpactLaw *law);
  void setTangentialForceLaw(FrictionForceLaw *law);
  void setTangentialImpactLaw(FrictionImpactLaw *law);
  // The element owns the function. A second one for the same unordered pair is not taken (a
  // warning says so) and stays its giver's to free.
  void addContourCoupling(Contour *contour1, Contour *contour2, InfluenceFunction *function);
  void setDampingCoefficient(double d) { dampingCoefficient = d; }
  void setDampingGapLimit(double g) { dampingGapLimit = g; }
  void setGlobalSearch(bool s) { globalSearch = s; }
  void setInitialGlobalSearch(bool s) { initialGlobalSearch = s; }
  void setInitialGuess(const talvix::MatV &zeta0) { initialGuess <<= zeta0; }
  //! Refused when not > 0, as when read.
  void setTolerance(double tol);

  GeneralizedForceLaw *getNormalForceLaw() const { return fcl; }
  const std::vector<std::string> &getContactPairingNames() const { return contactPairingNames; }
  std::vector<SingleContact> &getSingleContacts(int pair) { return contacts[pair]; }
  int getNumberOfPairs() const { return static_cast<int>(contactKinematics.size()); }
  //! The pairs whose single contacts exist (all of them from preInit on, none before).
  int getNumberOfPairsWithSingleContacts() const { return static_cast<int>(contacts.size()); }
  const std::vector<ContactPointIndex> &getPossibleContactPoints() const { return possibleContactPoints; }
  const talvix::SymMat &getInfluenceMatrix() const { return influenceMatrix; }
  const talvix::Vec &getRigidBodyGap() const { return rigidBodyGap; }
  const talvix::Vec &getLastSolution() const { return lastSolution; }
  double getMaterialConstant() const { return materialConstant; }

 protected:
  void forEachSingleContact(const Visitor &visit) override {
    for (auto &pair : contacts)
      for (auto &sc : pair) visit(sc);
  }
  SingleContact &contact(const ContactPointIndex &p) { return contacts[p.first][p.second]; }
  InfluenceFunction *coupling(Contour *a, Contour *b) const;

  std::vector<std::vector<SingleContact>> contacts;
  std::vector<ContactKinematics *> contactKinematics;
  std::vector<Contour *> contour[2];
  std::vector<std::string> contactPairingNames;
  std::map<std::pair<std::string, const PlotFeatureEnum *>, bool> plotFeatureMap;
  GeneralizedForceLaw *fcl{nullptr};
  FrictionForceLaw *fdf{nullptr};
  GeneralizedImpactLaw *fnil{nullptr};
  FrictionImpactLaw *ftil{nullptr};
  bool globalSearch{false};
  bool initialGlobalSearch{false};
  talvix::MatV initialGuess;
  double tolerance{1e-10};
  std::vector<ContactPointIndex> possibleContactPoints;
  LinearComplementarityProblem lcp;
  std::unique_ptr<LocalResidualCriteriaFunction> lcpCriteria;
  talvix::SymMat influenceMatrix;
  talvix::Vec rigidBodyGap;
  std::map<std::pair<Contour *, Contour *>, InfluenceFunction *> couplings;
  talvix::Vec lastSolution;
  double dampingCoefficient{0};
  double dampingGapLimit{0};
  double materialConstant{0};
  bool materialConstantSet{false};
  bool givenNormalForceLaw{false};
  std::vector<saved_references> references;
  std::vector<xmlInfo> referencedFunctions;
};

} // namespace Jorvak

#endif
