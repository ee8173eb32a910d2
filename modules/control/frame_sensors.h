#ifndef JORVAK_CONTROL_FRAME_SENSORS_H
#define JORVAK_CONTROL_FRAME_SENSORS_H

// Kinematics of a frame: position (from the world origin), velocity, angular velocity,
// acceleration and angular acceleration in the axes of an output frame O (default the
// inertial frame I), s = A_O^T v; the orientation's nine elements row by row. The frame
// is the child `frame` (attribute ref), the output frame `outputFrame`.

#include <string>

#include "modules/control/signal.h"

namespace Jorvak {
class Frame;
}

namespace JorvakControl {

class JORVAK_CONTROL_EXPORT FrameSensor : public Sensor {
 public:
  explicit FrameSensor(const std::string &name = "") : Sensor(name) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  int getSignalSize() const override { return 3; }
  void setFrame(Jorvak::Frame *frame_) { frame = frame_; }
  void setOutputFrame(Jorvak::Frame *frame_) { outputFrame = frame_; }

 protected:
  //! s = A_O^T v, without temporaries.
  void inOutputAxes(const talvix::Vec3 &v);

  Jorvak::Frame *frame{nullptr}, *outputFrame{nullptr};
  std::string saved_frame, saved_outputFrame;
};

class JORVAK_CONTROL_EXPORT PositionSensor : public FrameSensor {
 public:
  explicit PositionSensor(const std::string &name = "") : FrameSensor(name) {}
  void updateSignal() override;
};

class JORVAK_CONTROL_EXPORT OrientationSensor : public FrameSensor {
 public:
  explicit OrientationSensor(const std::string &name = "") : FrameSensor(name) {}
  int getSignalSize() const override { return 9; }
  void updateSignal() override;
};

class JORVAK_CONTROL_EXPORT VelocitySensor : public FrameSensor {
 public:
  explicit VelocitySensor(const std::string &name = "") : FrameSensor(name) {}
  void updateSignal() override;
};

class JORVAK_CONTROL_EXPORT AngularVelocitySensor : public FrameSensor {
 public:
  explicit AngularVelocitySensor(const std::string &name = "") : FrameSensor(name) {}
  void updateSignal() override;
};

class JORVAK_CONTROL_EXPORT AccelerationSensor : public FrameSensor {
 public:
  explicit AccelerationSensor(const std::string &name = "") : FrameSensor(name) {}
  void updateSignal() override;
};

class JORVAK_CONTROL_EXPORT AngularAccelerationSensor : public FrameSensor {
 public:
  explicit AngularAccelerationSensor(const std::string &name = "") : FrameSensor(name) {}
  void updateSignal() override;
};

} // namespace JorvakControl

#endif
