#ifndef JORVAK_LINKS_ISOTROPIC_ROTATIONAL_SPRING_DAMPER_H
#define JORVAK_LINKS_ISOTROPIC_ROTATIONAL_SPRING_DAMPER_H

// A torsion spring-damper that treats every axis alike: the elastic moment −fe(φ) acts about
// the axis of the relative rotation (φ its angle in [0, π]), the dissipative moment −fd(|ω|)
// against the relative angular velocity. Moments only; directions of angles or speeds of at
// most 1e-13 are zero.

#include "kernel/core/function.h"
#include "kernel/links/frame_link.h"

namespace Jorvak {

class JORVAK_EXPORT IsotropicRotationalSpringDamper : public FixedFrameLink {
 public:
  using MomentFunction = Function<double(double)>;
  explicit IsotropicRotationalSpringDamper(const std::string &name = "");
  ~IsotropicRotationalSpringDamper() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  bool isSingleValued() const override { return true; }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  void updateGeneralizedPositions() override;
  void updateGeneralizedVelocities() override;
  void updateForceDirections() override;
  void updatelaM() override;

  void setElasticMomentFunction(MomentFunction *f);
  void setDissipativeMomentFunction(MomentFunction *f);

 protected:
  MomentFunction *elasticMoment{nullptr}, *dissipativeMoment{nullptr};
  talvix::Vec3 direction;
};

} // namespace Jorvak

#endif
