#ifndef JORVAK_OBSERVERS_FRAME_OBSERVER_H
#define JORVAK_OBSERVERS_FRAME_OBSERVER_H

// FrameObserver: the position, Cardan angles, velocity, angular velocity, acceleration and
// angular acceleration of one frame as plot columns (vectors in the axes of the output
// frame, default the solver's "I"; the angles relative to the world), and arrows of the
// five vectors in world coordinates: "AbsolutePosition" from the world origin, the others
// from the frame's origin. Colour value: 0.5 ("none") or the vector's norm.

#include <memory>
#include <string>

#include "kernel/observers/observer.h"

namespace Jorvak {

class JORVAK_EXPORT FrameObserver : public Observer {
 public:
  explicit FrameObserver(const std::string &name = "");
  ~FrameObserver() override;

  void plot() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  // Frames of this system only (refused naming both systems; checked again at the
  // initialisation, where an observer given them before it was added is checked).
  void setFrame(Frame *frame_);
  void setOutputFrame(Frame *frame_);

  double evalNone() { return 0.5; }
  double evalAbsolutePosition();
  double evalAbsoluteVelocitiy();
  double evalAbsoluteAngularVelocitiy();
  double evalAbsoluteAcceleration();
  double evalAbsoluteAngularAcceleration();

 protected:
  using ColorFunction = double (FrameObserver::*)();
  // One drawn quantity: its settings, its arrow and its colour functions.
  struct Drawing {
    std::shared_ptr<GlimraArrow> settings;
    std::shared_ptr<Glimra::Arrow> arrow;
    ColorFunction color[2];
  };
  enum Quantity { positionArrow = 0, velocityArrow, angularVelocityArrow, accelerationArrow, angularAccelerationArrow };

  Frame *frame{nullptr};
  std::string saved_frame;
  Drawing drawing[5];
  Frame *outputFrame{nullptr};
  std::string saved_outputFrame;
  // The features asked at every plot step, fixed in the plotting stage.
  bool plotOn{false}, drawOn{false};
  bool feature[6]{};
};

} // namespace Jorvak

#endif
