#ifndef JORVAK_LINKS_ELASTIC_JOINT_H
#define JORVAK_LINKS_ELASTIC_JOINT_H

// A joint that never constrains: its generalized force is −f(rrel, vrel) of a vector law
// over the force directions and then the moment directions (a bushing). Rotational positions
// come from the small-angle form of the relative orientation, or from integrating the
// rotational relative velocity as internal states.

#include "kernel/core/function.h"
#include "kernel/links/floating_frame_link.h"

namespace Jorvak {

class JORVAK_EXPORT ElasticJoint : public FloatingFrameLink {
 public:
  using ForceLaw = Function<talvix::VecV(talvix::VecV, talvix::VecV)>;
  explicit ElasticJoint(const std::string &name = "");
  ~ElasticJoint() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  void updatexd() override;
  void calcxSize() override;
  bool isSingleValued() const override { return true; }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  void updateGeneralizedForces() override;
  talvix::VecV evalGeneralizedRelativePositionOfRotation() override;

  void setGeneralizedForceFunction(ForceLaw *f);
  void setForceDirection(const talvix::Mat3xV &dir) { forceDir <<= dir; }
  void setMomentDirection(const talvix::Mat3xV &dir) { momentDir <<= dir; }
  void setIntegrateGeneralizedRelativeVelocityOfRotation(bool b) { integrateRotation = b; }
  ForceLaw *getGeneralizedForceFunction() const { return func; }

 protected:
  ForceLaw *func{nullptr};
  bool integrateRotation{false};
};

} // namespace Jorvak

#endif
