#ifndef JORVAK_LINKS_SPRING_DAMPER_H
#define JORVAK_LINKS_SPRING_DAMPER_H

// Spring-dampers between two frames: the force law f(x, v) of the deflection x = d − l0
// and its rate v; lambda = −f, so a positive f pulls the frames together. SpringDamper acts
// along the line of the origins, DirectionalSpringDamper along a direction fixed in a frame
// (never normalised: its length scales distance and force).

#include <cmath>
#include <memory>

#include "kernel/core/function.h"
#include "kernel/core/plot_feature.h"
#include "kernel/links/floating_frame_link.h"
#include "kernel/links/frame_link.h"

namespace Glimra {
class CoilSpring;
}

namespace Jorvak {

class GlimraCoilSpring;

extern JORVAK_EXPORT const PlotFeatureEnum deflection;

// What both spring-dampers share: the law, the unloaded length, the coil-spring drawing.
class JORVAK_EXPORT SpringDamperLaw {
 public:
  using ForceLaw = Function<double(double, double)>;
  explicit SpringDamperLaw(Link *link_) : link(link_) {}
  virtual ~SpringDamperLaw();

  // The values that may colour the coil spring, by colour representation.
  double evalNone() { return 0; }
  double evalDeflection() { return link->evalGeneralizedRelativePosition()(0) - l0; }
  double evalTensileForce() { return -link->evalGeneralizedForce()(0); }
  double evalCompressiveForce() { return link->evalGeneralizedForce()(0); }
  double evalAbsoluteForce() { return std::abs(link->evalGeneralizedForce()(0)); }
  ForceLaw *getForceFunction() const { return func; }
  double getUnloadedLength() const { return l0; }

 protected:
  // Takes the law; the owner becomes its parent and names it "Force".
  void setLaw(Element *owner, ForceLaw *func_);
  // forceFunction, unloadedLength (both required), enableGlimra.
  void readLaw(Element *owner, xercesc::DOMElement *element);
  // The law at (x, v), refused with the owner's path when there is none.
  double force(const Element *owner, double x, double v) const;
  // Creates the drawing in the plotting stage when it is enabled.
  void createDrawing(Element *owner);
  // Appends (t, start, end, colour value) to the drawing.
  void drawSpring(double t, const talvix::Vec3 &from, const talvix::Vec3 &to, double colorValue);
  // The colour value selected by the drawing's colour representation.
  double colorValue();

  Link *link;
  ForceLaw *func{nullptr};
  double l0{0};
  std::shared_ptr<GlimraCoilSpring> glmrCoilSpring;
  std::shared_ptr<Glimra::CoilSpring> coilspringGlimra;
  std::vector<double> drawRow = std::vector<double>(8);
};

class JORVAK_EXPORT SpringDamper : public FixedFrameLink, public SpringDamperLaw {
 public:
  explicit SpringDamper(const std::string &name = "");
  ~SpringDamper() override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void plot() override;
  bool isSingleValued() const override { return true; }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  void updatelaF() override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;

  void setForceFunction(ForceLaw *func_) { setLaw(this, func_); }
  void setUnloadedLength(double l0_) { l0 = l0_; }

};

class JORVAK_EXPORT DirectionalSpringDamper : public FloatingFrameLink, public SpringDamperLaw {
 public:
  explicit DirectionalSpringDamper(const std::string &name = "");
  ~DirectionalSpringDamper() override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void plot() override;
  bool isSingleValued() const override { return true; }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  using FloatingFrameLink::updatePositions;
  void updatePositions(Frame *frame_) override;
  void updateGeneralizedPositions() override;
  void updateGeneralizedVelocities() override;
  void updatelaF() override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;

  void setForceFunction(ForceLaw *func_) { setLaw(this, func_); }
  void setUnloadedLength(double l0_) { l0 = l0_; }
  void setForceDirection(const talvix::Vec3 &dir);

};

} // namespace Jorvak

#endif
