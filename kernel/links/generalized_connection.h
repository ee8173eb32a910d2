#ifndef JORVAK_LINKS_GENERALIZED_CONNECTION_H
#define JORVAK_LINKS_GENERALIZED_CONNECTION_H

// Rigid bodies of one degree of freedom coupled by a generalized force law: a connection
// (one body against its frame of reference, or two bodies) and a gear (one output with the
// ratio −1 and inputs with their ratios: rrel = −q_out + Σ ratio_k·q_k). A set-valued law
// makes the coupling a constraint with its own bilateral impact law; a single-valued one a
// force λ = law(rrel, vrel).

#include <string>
#include <vector>

#include "kernel/links/rigid_body_link.h"

namespace Jorvak {

class GeneralizedForceLaw;
class GeneralizedImpactLaw;

// The force law of a generalized link and the impact law it creates for a set-valued one.
class JORVAK_EXPORT GeneralizedLawPart {
 public:
  GeneralizedLawPart() = default;
  GeneralizedLawPart(const GeneralizedLawPart &) = delete;
  GeneralizedLawPart &operator=(const GeneralizedLawPart &) = delete;
  virtual ~GeneralizedLawPart();
  GeneralizedForceLaw *getGeneralizedForceLaw() const { return fl; }
  GeneralizedImpactLaw *getGeneralizedImpactLaw() const { return il; }

 protected:
  void installLaw(Element *owner, GeneralizedForceLaw *law);
  bool lawIsSetValued() const;
  // A set-valued law that may open (a unilateral one): the linear-equation solvers would hold
  // it shut.
  bool lawIsInequality() const;
  // The laws of every entry of a set-valued link (null for a single-valued one): the link's
  // entry-wise solver steps take them.
  GeneralizedForceLaw *entryForceLaw() const { return lawIsSetValued() ? fl : nullptr; }
  GeneralizedImpactLaw *entryImpactLaw() const { return lawIsSetValued() ? il : nullptr; }
  // Before the link's own stage: the law is required (preInit); a set-valued one gets its
  // bilateral impact law (unknownStage).
  void prepareLaws(Element *owner, Element::InitStage stage);
  // After the link's own stage: the laws' stage.
  void initLaws(Element::InitStage stage, const InitConfigSet &config);
  void handOnLaws(DynamicSystemSolver *sys);

  GeneralizedForceLaw *fl{nullptr};
  GeneralizedImpactLaw *il{nullptr};
};

class JORVAK_EXPORT GeneralizedConnection : public DualRigidBodyLink, public GeneralizedLawPart {
 public:
  explicit GeneralizedConnection(const std::string &name = "");
  ~GeneralizedConnection() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  bool isSetValued() const override { return lawIsSetValued(); }
  bool isSingleValued() const override { return !lawIsSetValued(); }
  bool hasInequalityLaws() const override { return lawIsInequality(); }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  void updateGeneralizedForces() override;

  void setGeneralizedForceLaw(GeneralizedForceLaw *law) { installLaw(this, law); }

 protected:
  GeneralizedForceLaw *rowForceLaw(int) const override { return entryForceLaw(); }
  GeneralizedImpactLaw *rowImpactLaw(int) const override { return entryImpactLaw(); }
};

class JORVAK_EXPORT GeneralizedGear : public RigidBodyLink, public GeneralizedLawPart {
 public:
  explicit GeneralizedGear(const std::string &name = "");
  ~GeneralizedGear() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  bool isSetValued() const override { return lawIsSetValued(); }
  bool isSingleValued() const override { return !lawIsSetValued(); }
  bool hasInequalityLaws() const override { return lawIsInequality(); }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  void updateGeneralizedForces() override;

  void setGeneralizedForceLaw(GeneralizedForceLaw *law) { installLaw(this, law); }
  // In code: the output body and the inputs with their ratios.
  void setGearOutput(RigidBody *output);
  void addGearInput(RigidBody *input, double ratio_);

 protected:
  GeneralizedForceLaw *rowForceLaw(int) const override { return entryForceLaw(); }
  GeneralizedImpactLaw *rowImpactLaw(int) const override { return entryImpactLaw(); }
  std::string saved_gearOutput;
  std::vector<std::string> saved_gearInput;
};

} // namespace Jorvak

#endif
