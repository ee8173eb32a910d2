#ifndef JORVAK_LINKS_SPRING_DAMPER_H
#define JORVAK_LINKS_SPRING_DAMPER_H

// Spring-dampers between two frames: the force law f(x, v) of the deflection x = d − l0
// and its rate v; lambda = −f, so a positive f pulls the frames together. SpringDamper acts
// along the line of the origins, DirectionalSpringDamper along a direction fixed in a frame
// (never normalised: its length scales distance and force).

#include <cmath>
#include <limits>
#include <memory>
#include <string>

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
  // The coil-spring drawing in code, as enableGlimra gives it from XML.
  void setGlimraCoilSpring(std::shared_ptr<GlimraCoilSpring> settings) { glmrCoilSpring = std::move(settings); }

 protected:
  // Takes the law; the owner becomes its parent and names it "Force".
  void setLaw(Element *owner, ForceLaw *func_);
  // The one check of an unloaded length, read or set in code: finite and at least
  // shortestLength. The refusal's text, or "".
  static std::string unloadedLengthProblem(double l0_, double shortestLength);
  // Sets it, refused with the owner's path.
  void setUnloadedLength(const Element *owner, double l0_, double shortestLength);
  // forceFunction, unloadedLength (both required), enableGlimra. The force function, the unloaded length (finite, at least shortestLength) and the drawing.
  void readLaw(Element *owner, xercesc::DOMElement *element, double shortestLength);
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
  //! Into the flat form beside its bodies' part (kernel/bodies/flat_bodies.h) when both
  //! frames are points of it; false for a derived class.
  bool addToFlatForm(Jorvak::FlatForm &form) override;
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  void updatelaF() override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;

  void setForceFunction(ForceLaw *func_) { setLaw(this, func_); }
  //! Finite and ≥ 0, as read from XML; refused with the link's path.
  void setUnloadedLength(double l0_) { SpringDamperLaw::setUnloadedLength(this, l0_, 0); }

  // The force on the second frame, F1 = D·lambda, for the relative position r = r1 − r0 and
  // velocity v = v1 − v0 of the frames' origins, by the steps of the link's own evaluation
  // (the first frame takes −F1); law(x, v) is the value of the force law. For the system's
  // flat evaluation, which keeps none of the link's cached values. False, with F1 untouched,
  // when the origins coincide (distance not above 1e-13): the force has no direction, and the
  // link's own evaluation (with its warning) is the one to ask.
  template <class Law>
  bool forceOfRelativeMotion(const double r[3], const double v[3], double F1[3], Law &&law) {
    const int axis = r[1] == 0 && r[2] == 0 ? 0 : r[0] == 0 && r[2] == 0 ? 1 : r[0] == 0 && r[1] == 0 ? 2 : -1;
    const double a = axis < 0 ? 0 : std::abs(r[axis]);
    if (a > 1e-13 && a < 1e150) {
      // Along an axis: sqrt(x·x) is |x| and x/|x| is ±1 exactly (x·x neither overflows nor
      // underflows); the other directions are zero, and so are their products (up to the
      // sign of a zero).
      const double sign = r[axis] > 0 ? 1 : -1;
      const double lambda = -law(a - l0, sign * v[axis]);
      F1[0] = F1[1] = F1[2] = 0;
      F1[axis] = sign * lambda;
      return true;
    }
    const double d = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (!(d > 1e-13)) return false;
    const double D[3] = {r[0] / d, r[1] / d, r[2] / d};
    const double vrel = D[0] * v[0] + D[1] * v[1] + D[2] * v[2];
    const double lambda = -law(d - l0, vrel);
    for (int i = 0; i < 3; ++i) F1[i] = 0 + D[i] * lambda;
    return true;
  }
  bool forceOfRelativeMotion(const double r[3], const double v[3], double F1[3]) {
    return forceOfRelativeMotion(r, v, F1, [this](double x, double w) { return force(this, x, w); });
  }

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
  //! Finite (of any sign: a signed length along the direction); refused with the link's path.
  void setUnloadedLength(double l0_) {
    SpringDamperLaw::setUnloadedLength(this, l0_, -std::numeric_limits<double>::infinity());
  }
  void setForceDirection(const talvix::Vec3 &dir);

};

} // namespace Jorvak

#endif
