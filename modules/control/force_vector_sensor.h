#ifndef JORVAK_CONTROL_FORCE_VECTOR_SENSOR_H
#define JORVAK_CONTROL_FORCE_VECTOR_SENSOR_H

// Force or moment vector number n (counted from 1 in XML, child `numberChild`) of the
// mechanical link that a sensor base reads: a mechanical link itself, the inverse-kinetics
// link of a constraint or the inverse-kinetics joint of a rigid body. Base provides
// mechanicalLink(cls), which refuses a missing link naming the class; the number is
// checked against the link's force vectors at unknownStage.

#include <string>

#include "modules/control/signal.h"

namespace JorvakControl {

template <class Base>
class JORVAK_CONTROL_EXPORT ForceVectorSensor : public Base {
 public:
  ForceVectorSensor(const std::string &name, const char *numberChild_, bool moment_, const char *cls_)
      : Base(name), numberChild(numberChild_), moment(moment_), cls(cls_) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(Jorvak::Element::InitStage stage, const Jorvak::InitConfigSet &config) override;
  int getSignalSize() const override { return 3; }
  void updateSignal() override;
  //! Counted from 1.
  void setNumber(int n) { i = n - 1; }

 protected:
  const char *numberChild;
  bool moment;
  const char *cls;
  int i{0};
};

} // namespace JorvakControl

#endif
