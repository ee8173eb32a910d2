#ifndef JORVAK_CONTROL_TYRE_SENSORS_H
#define JORVAK_CONTROL_TYRE_SENSORS_H

// Sensors of a tyre contact (child `tyreContact`, attribute ref): position, orientation (row
// by row), velocity and angular velocity of contact frame 1 (on the ground contour, the
// default) or 2 (on the tyre), in world coordinates; and the data vector of the contact's
// tyre model. A frame number other than 1 or 2 is refused at reading.

#include <string>

#include "modules/control/signal.h"

namespace Jorvak {
class Frame;
class TyreContact;
}

namespace JorvakControl {

class JORVAK_CONTROL_EXPORT TyreContactSensor : public Sensor {
 public:
  explicit TyreContactSensor(const std::string &name = "") : Sensor(name) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void setTyreContact(Jorvak::TyreContact *contact_) { contact = contact_; }

 protected:
  Jorvak::TyreContact *contact{nullptr};
  std::string contactString;
};

//! The base of the four contact frame sensors: the frame number child `numberName`.
class JORVAK_CONTROL_EXPORT TyreContactFrameSensor : public TyreContactSensor {
 public:
  TyreContactFrameSensor(const std::string &name, const char *numberName_)
      : TyreContactSensor(name), numberName(numberName_) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  int getSignalSize() const override { return 3; }
  //! 1 or 2.
  void setContactFrameNumber(int n);

 protected:
  Jorvak::Frame *contactFrame() const;
  const char *numberName;
  int i{0};
};

class JORVAK_CONTROL_EXPORT TyreContactPositionSensor : public TyreContactFrameSensor {
 public:
  explicit TyreContactPositionSensor(const std::string &name = "") : TyreContactFrameSensor(name, "positionNumber") {}
  void updateSignal() override;
};

class JORVAK_CONTROL_EXPORT TyreContactOrientationSensor : public TyreContactFrameSensor {
 public:
  explicit TyreContactOrientationSensor(const std::string &name = "")
      : TyreContactFrameSensor(name, "orientationNumber") {}
  int getSignalSize() const override { return 9; }
  void updateSignal() override;
};

class JORVAK_CONTROL_EXPORT TyreContactVelocitySensor : public TyreContactFrameSensor {
 public:
  explicit TyreContactVelocitySensor(const std::string &name = "") : TyreContactFrameSensor(name, "velocityNumber") {}
  void updateSignal() override;
};

class JORVAK_CONTROL_EXPORT TyreContactAngularVelocitySensor : public TyreContactFrameSensor {
 public:
  explicit TyreContactAngularVelocitySensor(const std::string &name = "")
      : TyreContactFrameSensor(name, "angularVelocityNumber") {}
  void updateSignal() override;
};

//! Requires the contact's tyre model at resolveStringRef; a fresh vector per evaluation.
class JORVAK_CONTROL_EXPORT TyreModelSensor : public TyreContactSensor {
 public:
  explicit TyreModelSensor(const std::string &name = "") : TyreContactSensor(name) {}
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  int getSignalSize() const override;
  void updateSignal() override;
};

} // namespace JorvakControl

#endif
