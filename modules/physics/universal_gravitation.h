#ifndef JORVAK_PHYSICS_UNIVERSAL_GRAVITATION_H
#define JORVAK_PHYSICS_UNIVERSAL_GRAVITATION_H

// Newton's gravitation between the centres of gravity (frames C) of two rigid bodies:
// laF = -G·m1·m2/d², force 1 = (r/d)·laF on the second body, force 0 its negative on the
// first. The generalized relative position is d; the relative velocity is not computed.

#include <string>

#include "modules/physics/export.h"
#include "modules/physics/two_point_force.h"

namespace Jorvak {
class RigidBody;
}

namespace JorvakPhysics {

class JORVAK_PHYSICS_EXPORT UniversalGravitation : public TwoPointForce {
 public:
  explicit UniversalGravitation(const std::string &name = "");
  ~UniversalGravitation() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void resetUpToDate() override;
  void updateh(int j = 0) override;
  void updatehRef(talvix::Vec &hParent, int j = 0) override;
  void updateGeneralizedPositions() override;
  using TwoPointForce::updatePositions;
  void updatePositions() override;
  void updateForce() override;
  void updatelaF() override;
  //! A pair of the gravitation's part of the flat form, beside the bodies' part.
  bool addToFlatForm(Jorvak::FlatForm &form) override;

  void connect(Jorvak::RigidBody *body0, Jorvak::RigidBody *body1) {
    body[0] = body0;
    body[1] = body1;
  }
  void setGravitationalConstant(double G_) { G = G_; }
  const talvix::Vec3 &evalDistanceVector() {
    if (updPos) updatePositions();
    return r;
  }

 private:
  Jorvak::RigidBody *body[2]{nullptr, nullptr};
  double G{6.67408e-11};
  talvix::Vec3 r;
  bool updPos{true};
  std::string savedBody[2];
};

} // namespace JorvakPhysics

#endif
