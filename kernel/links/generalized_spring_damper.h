#ifndef JORVAK_LINKS_GENERALIZED_SPRING_DAMPER_H
#define JORVAK_LINKS_GENERALIZED_SPRING_DAMPER_H

// Spring-dampers on generalized coordinates (one body against its frame of reference, or the
// second body against the first): lambda = −f, so a law that grows with the deflection is
// restoring. GeneralizedSpringDamper couples one degree of freedom by f(x − l0, v);
// GeneralizedElasticConnection all of them by a vector law of (rrel, vrel).

#include "kernel/core/function.h"
#include "kernel/links/rigid_body_link.h"

namespace Jorvak {

class JORVAK_EXPORT GeneralizedSpringDamper : public DualRigidBodyLink {
 public:
  using ForceLaw = Function<double(double, double)>;
  explicit GeneralizedSpringDamper(const std::string &name = "");
  ~GeneralizedSpringDamper() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  bool isSingleValued() const override { return true; }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  void updateGeneralizedForces() override;

  void setGeneralizedForceFunction(ForceLaw *f);
  void setGeneralizedUnloadedLength(double l0_) { l0 = l0_; }
  ForceLaw *getGeneralizedForceFunction() const { return func; }
  double getGeneralizedUnloadedLength() const { return l0; }

 protected:
  ForceLaw *func{nullptr};
  double l0{0};
};

class JORVAK_EXPORT GeneralizedElasticConnection : public DualRigidBodyLink {
 public:
  using ForceLaw = Function<talvix::VecV(talvix::VecV, talvix::VecV)>;
  explicit GeneralizedElasticConnection(const std::string &name = "");
  ~GeneralizedElasticConnection() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  bool isSingleValued() const override { return true; }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  void updateGeneralizedForces() override;

  void setGeneralizedForceFunction(ForceLaw *f);
  ForceLaw *getGeneralizedForceFunction() const { return func; }

 protected:
  ForceLaw *func{nullptr};
};

} // namespace Jorvak

#endif
