#ifndef JORVAK_HYDRAULICS_CHECKVALVE_H
#define JORVAK_HYDRAULICS_CHECKVALVE_H

// A spring-loaded ball check valve: a closable rigid line whose opening is the ball's travel
// (measured by the sensor xOpen), the ball moving along the x axis of its seat's frame C
// between the seat (travel 0, set-valued contact "SeatContact") and a stop at the maximal
// opening ("MaximalContact"), a closing spring, and the pressures of the line's end nodes
// pushing the ball through areas on it. Both end nodes must be mechanical nodes (HNodeMec).
// The ball of radius rBall rests on a seat ring of the line's diameter d at
// h0 = rBall·cos(asin(d/(2·rBall))) from its centre; a ball smaller than the bore is refused.
// Drawn on request: the seat and the ball (coloured by the line's state) and the frames of
// the ball mount, the spring mount and the ball, and the contact points of both contacts
// (observers "SeatContactObserver", "MaxContactObserver").

#include <memory>
#include <string>

#include "kernel/core/function.h"
#include "kernel/core/group.h"
#include "kernel/links/link.h"
#include "modules/hydraulics/export.h"

namespace Glimra {
class Sphere;
}
namespace Jorvak {
class Contact;
class DirectionalSpringDamper;
class GeneralizedForceLaw;
class GeneralizedImpactLaw;
class RigidBody;
class Frame;
}
namespace JorvakControl {
class GeneralizedPositionSensor;
}

namespace JorvakHydraulics {

class ClosableRigidLine;
class CheckvalveClosablePressureLoss;

//! Colours the ball: 0.9 while the line is closed, 0.1 while open, at each plot.
class colorLink : public Jorvak::Link {
 public:
  colorLink(const std::string &name, std::shared_ptr<Glimra::Sphere> sphere, ClosableRigidLine *line);
  ~colorLink() override;
  void plot() override;
  void init(InitStage, const Jorvak::InitConfigSet &) override {}
  void updateg() override {}
  void updategd() override {}
  void updateWRef(talvix::Mat &, int = 0) override {}
  void updateVRef(talvix::Mat &, int = 0) override {}
  void updatehRef(talvix::Vec &, int = 0) override {}
  void updaterRef(talvix::Vec &, int = 0) override {}
  bool isSingleValued() const override { return true; }
  bool isActive() const override { return false; }
  bool gActiveChanged() override { return false; }

 private:
  std::shared_ptr<Glimra::Sphere> sphere;
  ClosableRigidLine *line;
};

class JORVAK_HYDRAULICS_EXPORT Checkvalve : public Jorvak::Group {
 public:
  explicit Checkvalve(const std::string &name = "");
  ~Checkvalve() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  void setFrameOfReference(Jorvak::Frame *frame);
  void setLineLength(double l);
  void setLineDiameter(double d);
  void setLinePressureLoss(CheckvalveClosablePressureLoss *law);
  void setLineMinimalXOpen(double x);
  void setLineSetValued(bool b);
  void setBallMass(double m);
  void setBallInitialPosition(double x);
  void setSpringForceFunction(Jorvak::Function<double(double, double)> *f);
  void setSpringUnloadedLength(double l);
  void setSeatContactForceLaw(Jorvak::GeneralizedForceLaw *law);
  void setSeatContactImpactLaw(Jorvak::GeneralizedImpactLaw *law);
  void setMaximalContactForceLaw(Jorvak::GeneralizedForceLaw *law);
  void setMaximalContactImpactLaw(Jorvak::GeneralizedImpactLaw *law);
  void setMaximalOpening(double x) { maximalOpening = x; }
  void enableGlimra(bool bodies, bool frames, bool arrows) {
    glimraBodies = bodies;
    glimraFrames = frames;
    glimraArrows = arrows;
  }

  ClosableRigidLine *getLine() const { return line; }
  Jorvak::RigidBody *getBallSeat() const { return ballSeat; }
  Jorvak::RigidBody *getBall() const { return ball; }
  //! The distance of the ball's centre from the seat ring while it rests on it.
  double getH0() const { return h0; }

 private:
  void buildGeometry();

  ClosableRigidLine *line;
  Jorvak::RigidBody *ballSeat, *ball;
  Jorvak::Contact *seatContact, *maximalContact;
  Jorvak::DirectionalSpringDamper *spring;
  JorvakControl::GeneralizedPositionSensor *xOpen;
  int fromNodeAreaIndex{0}, toNodeAreaIndex{0};
  double maximalOpening{0}, ballMass{0}, h0{0};
  std::string basisFramePath;
  bool glimraBodies{false}, glimraFrames{false}, glimraArrows{false};
};

} // namespace JorvakHydraulics

#endif
