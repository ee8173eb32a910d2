#ifndef JORVAK_OBSERVERS_INVERSE_KINEMATICS_CONSTRAINT_OBSERVER_H
#define JORVAK_OBSERVERS_INVERSE_KINEMATICS_CONSTRAINT_OBSERVER_H

// InverseKinematicsConstraintObserver: the forces and moments that an inverse kinematics
// constraint needs to move its chain, one joint link per body of the chain, which exist
// only with inverse kinetics. Columns "force i (x)" ... "moment i (z)": the force (moment)
// on body i in the axes of the output frame; without inverse kinetics they are left out.
// Arrows "Force<i>", "Moment<i>" (no index for a chain of one body) show the reaction
// (index 0) at the link's first point of application; colour 1 or the norm. Arrows without
// inverse kinetics are refused at the last stage.

#include <memory>
#include <string>
#include <vector>

#include "kernel/observers/observer.h"

namespace Jorvak {

class InverseKinematicsConstraint;
class MechanicalLink;

class JORVAK_EXPORT InverseKinematicsConstraintObserver : public Observer {
 public:
  explicit InverseKinematicsConstraintObserver(const std::string &name = "");
  ~InverseKinematicsConstraintObserver() override;

  void plot() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  void setInverseKinematicsConstraint(InverseKinematicsConstraint *constraint_) { constraint = constraint_; }
  void setOutputFrame(Frame *frame) { outputFrame = frame; }

  double evalNone(int) { return 1; }
  double evalAbsoluteForce(int i);
  double evalAbsoluteMoment(int i);

 protected:
  // Joint link i; null without inverse kinetics.
  MechanicalLink *jointLink(std::size_t i) const;

  InverseKinematicsConstraint *constraint{nullptr};
  std::string saved_inverseKinematicsConstraint;
  std::shared_ptr<GlimraArrow> glmrArrow;
  std::vector<std::shared_ptr<Glimra::Arrow>> glimraForce, glimraMoment;
  using ColorFunction = double (InverseKinematicsConstraintObserver::*)(int);
  ColorFunction evalGLMRForceColorRepresentation[2], evalGLMRMomentColorRepresentation[2];
  Frame *outputFrame{nullptr};
  std::string saved_outputFrame;
  bool forceColumns{false}, momentColumns{false}, drawOn{false};
};

} // namespace Jorvak

#endif
