#ifndef JORVAK_FLEXIBLEBODY_FLEXIBLE_BODY_1S_H
#define JORVAK_FLEXIBLEBODY_FLEXIBLE_BODY_1S_H

// The layers between the finite-element body and the concrete beams and plates.
// FlexibleBodyContinuum<T> fixes the type of the contour coordinate (double: beams, Vec2:
// plates, Vec: the linear external body). FlexibleBody1s (beams, open or closed rings of
// length L) and FlexibleBody2s (plates) compute the kinematics of their contour-parameter
// frames in the per-frame updates (here "Not implemented."); a beam also evaluates any
// contour parameter through a scratch frame and animates itself as a swept contour.

#include <string>
#include <vector>

#include "modules/flexiblebody/contour_parameter_frames.h"
#include "modules/flexiblebody/flexible_body.h"

namespace JorvakFlexibleBody {

template <class T>
class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBodyContinuum : public FlexibleBody {
 public:
  explicit FlexibleBodyContinuum(const std::string &name) : FlexibleBody(name) {}
};

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBody1s : public FlexibleBodyContinuum<double> {
 public:
  FlexibleBody1s(const std::string &name, bool openStructure);
  ~FlexibleBody1s() override;

  using FlexibleBody::addFrame;
  void addFrame(Frame1s *frame);
  double getLength() const { return length; }
  void setLength(double L) { length = L; }
  bool isOpenStructure() const { return openStructure; }

  // plotting: the swept contour's initial rotation from the frame of reference.
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  // With the drawing on: a row of the swept contour (time, then per spine point the
  // position and the twist), allocating nothing; then the body's plot.
  void plot() override;

  using FlexibleBody::updatePositions;
  using FlexibleBody::updateVelocities;
  using FlexibleBody::updateAccelerations;
  using FlexibleBody::updateJacobians;
  using FlexibleBody::updateGyroscopicAccelerations;
  virtual void updatePositions(Frame1s *frame);
  virtual void updateVelocities(Frame1s *frame);
  virtual void updateAccelerations(Frame1s *frame);
  virtual void updateJacobians(Frame1s *frame, int j = 0);
  virtual void updateGyroscopicAccelerations(Frame1s *frame);
  // The point at the contour parameter s, computed afresh at every call.
  virtual talvix::Vec3 getPosition(double s);
  virtual talvix::SqrMat3 getOrientation(double s);
  using FlexibleBody::getAngles;
  virtual talvix::Vec3 getAngles(double s);

 protected:
  double length{0};
  bool openStructure;
  Frame1s dummyFrame;
  std::vector<double> plotRow;
};

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBody2s : public FlexibleBodyContinuum<talvix::Vec2> {
 public:
  explicit FlexibleBody2s(const std::string &name) : FlexibleBodyContinuum<talvix::Vec2>(name) {}
  ~FlexibleBody2s() override;

  using FlexibleBody::addFrame;
  void addFrame(Frame2s *frame);

  using FlexibleBody::updatePositions;
  using FlexibleBody::updateVelocities;
  using FlexibleBody::updateAccelerations;
  using FlexibleBody::updateJacobians;
  using FlexibleBody::updateGyroscopicAccelerations;
  virtual void updatePositions(Frame2s *frame);
  virtual void updateVelocities(Frame2s *frame);
  virtual void updateAccelerations(Frame2s *frame);
  virtual void updateJacobians(Frame2s *frame, int j = 0);
  virtual void updateGyroscopicAccelerations(Frame2s *frame);
};

} // namespace JorvakFlexibleBody

#endif
