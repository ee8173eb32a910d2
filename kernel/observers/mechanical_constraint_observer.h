#ifndef JORVAK_OBSERVERS_MECHANICAL_CONSTRAINT_OBSERVER_H
#define JORVAK_OBSERVERS_MECHANICAL_CONSTRAINT_OBSERVER_H

// MechanicalConstraintObserver: the reaction forces and moments of one mechanical
// constraint, read from the link through which the run computes them with inverse
// kinetics (for a joint constraint its inverse-kinetics joint), as columns and arrows like
// those of the mechanical link observer. Without inverse kinetics the constraint has no
// such link: no columns are written, and arrow settings are refused at the last stage with
// "(MechanicalConstraintObserver::init()): inverse kinetics not enabled".

#include <string>

#include "kernel/observers/mechanical_link_observer.h"

namespace Jorvak {

class MechanicalConstraint;

class JORVAK_EXPORT MechanicalConstraintObserver : public Observer {
 public:
  explicit MechanicalConstraintObserver(const std::string &name = "");
  ~MechanicalConstraintObserver() override;

  void plot() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  void setMechanicalConstraint(MechanicalConstraint *constraint_) { constraint = constraint_; }
  void setOutputFrame(Frame *frame) { outputFrame = frame; }

  double evalNone() { return 1; }
  double evalAbsoluteForce();
  double evalAbsoluteMoment();

 protected:
  MechanicalConstraint *constraint{nullptr};
  std::string saved_mechanicalConstraint;
  LinkForces forces;
  Frame *outputFrame{nullptr};
  std::string saved_outputFrame;
  bool plotOn{false};
};

} // namespace Jorvak

#endif
