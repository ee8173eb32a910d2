#ifndef JORVAK_CONTROL_LINK_SENSORS_H
#define JORVAK_CONTROL_LINK_SENSORS_H

// Sensors of what interactions compute: the generalized relative position, velocity and
// force of a link; force and moment number n of a mechanical link; the generalized
// quantities of single contact k of a contact; force and moment n of the mechanical link
// that inverse kinetics gives a mechanical constraint. Numbers count from 1 in XML; every
// number is checked against what it selects before it is first read.

#include <string>

#include "modules/control/force_vector_sensor.h"
#include "modules/control/signal.h"

namespace Jorvak {
class Contact;
class Constraint;
class MechanicalLink;
class SingleContact;
}

namespace JorvakControl {

class JORVAK_CONTROL_EXPORT LinkSensor : public Sensor {
 public:
  explicit LinkSensor(const std::string &name = "") : Sensor(name) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void setLink(Jorvak::Link *link_) { link = link_; }

 protected:
  Jorvak::Link *link{nullptr};
  std::string linkString;
};

class JORVAK_CONTROL_EXPORT GeneralizedRelativePositionSensor : public LinkSensor {
 public:
  explicit GeneralizedRelativePositionSensor(const std::string &name = "") : LinkSensor(name) {}
  int getSignalSize() const override;
  void updateSignal() override;
};

class JORVAK_CONTROL_EXPORT GeneralizedRelativeVelocitySensor : public LinkSensor {
 public:
  explicit GeneralizedRelativeVelocitySensor(const std::string &name = "") : LinkSensor(name) {}
  int getSignalSize() const override;
  void updateSignal() override;
};

class JORVAK_CONTROL_EXPORT GeneralizedForceSensor : public LinkSensor {
 public:
  explicit GeneralizedForceSensor(const std::string &name = "") : LinkSensor(name) {}
  int getSignalSize() const override;
  void updateSignal() override;
};

//! Requires a mechanical link.
class JORVAK_CONTROL_EXPORT MechanicalLinkSensor : public LinkSensor {
 public:
  explicit MechanicalLinkSensor(const std::string &name = "") : LinkSensor(name) {}
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  //! The measured link (the class name is for the errors of other bases).
  Jorvak::MechanicalLink *mechanicalLink(const char *cls) const;
};

class JORVAK_CONTROL_EXPORT MechanicalLinkForceSensor : public ForceVectorSensor<MechanicalLinkSensor> {
 public:
  explicit MechanicalLinkForceSensor(const std::string &name = "")
      : ForceVectorSensor(name, "forceNumber", false, "MechanicalLinkForceSensor") {}
};

class JORVAK_CONTROL_EXPORT MechanicalLinkMomentSensor : public ForceVectorSensor<MechanicalLinkSensor> {
 public:
  explicit MechanicalLinkMomentSensor(const std::string &name = "")
      : ForceVectorSensor(name, "momentNumber", true, "MechanicalLinkMomentSensor") {}
};

//! The single contact number (from 1) is checked at the start of plotting, once the
//! contact has made its single contacts: "Single contact number out of range!".
class JORVAK_CONTROL_EXPORT ContactSensor : public Sensor {
 public:
  explicit ContactSensor(const std::string &name = "") : Sensor(name) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void setContact(Jorvak::Contact *contact_) { contact = contact_; }
  void setSingleContactNumber(int n) { i = n - 1; }

 protected:
  Jorvak::SingleContact &single() const;
  Jorvak::Contact *contact{nullptr};
  std::string contactString;
  int i{0};
};

class JORVAK_CONTROL_EXPORT GeneralizedRelativeContactPositionSensor : public ContactSensor {
 public:
  explicit GeneralizedRelativeContactPositionSensor(const std::string &name = "") : ContactSensor(name) {}
  int getSignalSize() const override;
  void updateSignal() override;
};

class JORVAK_CONTROL_EXPORT GeneralizedRelativeContactVelocitySensor : public ContactSensor {
 public:
  explicit GeneralizedRelativeContactVelocitySensor(const std::string &name = "") : ContactSensor(name) {}
  int getSignalSize() const override;
  void updateSignal() override;
};

class JORVAK_CONTROL_EXPORT GeneralizedContactForceSensor : public ContactSensor {
 public:
  explicit GeneralizedContactForceSensor(const std::string &name = "") : ContactSensor(name) {}
  int getSignalSize() const override;
  void updateSignal() override;
};

class JORVAK_CONTROL_EXPORT ConstraintSensor : public Sensor {
 public:
  explicit ConstraintSensor(const std::string &name = "") : Sensor(name) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void setConstraint(Jorvak::Constraint *constraint_) { constraint = constraint_; }

 protected:
  Jorvak::Constraint *constraint{nullptr};
  std::string constraintString;
};

//! Requires a mechanical constraint, whose inverse-kinetics link (the solver's
//! inverseKinetics on) it reads.
class JORVAK_CONTROL_EXPORT MechanicalConstraintSensor : public ConstraintSensor {
 public:
  explicit MechanicalConstraintSensor(const std::string &name = "") : ConstraintSensor(name) {}
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  //! The constraint's inverse-kinetics link; refused, naming cls, when there is none.
  Jorvak::MechanicalLink *mechanicalLink(const char *cls) const;
};

class JORVAK_CONTROL_EXPORT MechanicalConstraintForceSensor : public ForceVectorSensor<MechanicalConstraintSensor> {
 public:
  explicit MechanicalConstraintForceSensor(const std::string &name = "")
      : ForceVectorSensor(name, "forceNumber", false, "MechanicalConstraintForceSensor") {}
};

class JORVAK_CONTROL_EXPORT MechanicalConstraintMomentSensor : public ForceVectorSensor<MechanicalConstraintSensor> {
 public:
  explicit MechanicalConstraintMomentSensor(const std::string &name = "")
      : ForceVectorSensor(name, "momentNumber", true, "MechanicalConstraintMomentSensor") {}
};

} // namespace JorvakControl

#endif
