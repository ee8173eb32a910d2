#ifndef JORVAK_LINKS_JOINT_H
#define JORVAK_LINKS_JOINT_H

// A joint between two frames: force directions under one generalized force law, moment
// directions under another. A set-valued law makes its part a constraint (la, W, g, gd, wb);
// a single-valued one a force element (h). Rotational positions come from the relative
// orientation (small angles or Cardan angles) or from integrating the relative angular
// velocity as internal states.

#include "kernel/links/floating_frame_link.h"

namespace Jorvak {

class Body;
class GeneralizedForceLaw;
class GeneralizedImpactLaw;

class JORVAK_EXPORT Joint : public FloatingFrameLink {
 public:
  enum AngleMode { smallAngles = 0, cardan = 1 };

  explicit Joint(const std::string &name = "");
  ~Joint() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;

  void setForceLaw(GeneralizedForceLaw *law);
  void setMomentLaw(GeneralizedForceLaw *law);
  void setForceDirection(const talvix::Mat3xV &dir);
  void setMomentDirection(const talvix::Mat3xV &dir);
  // Evaluates at the present state what the joint's rows of W are formed from (its directions
  // and its frames' Jacobians), without forming them: where the solver keeps W, what is
  // evaluated by an evaluation stays what its forming of W would have left.
  void evaluateInputsOfW(int j);
  void setAngleMode(AngleMode mode) { angleMode = mode; }
  void setIntegrateGeneralizedRelativeVelocityOfRotation(bool b) { integrateGeneralizedRelativeVelocityOfRotation = b; }
  GeneralizedImpactLaw *getForceImpactLaw() const { return fifl; }
  GeneralizedImpactLaw *getMomentImpactLaw() const { return fiml; }
  bool disableAngleWarning{false};

  void updateg() override;
  void updategd() override;
  void updatewb() override;
  void updateW(int j = 0) override;
  void updateh(int j = 0) override;
  void updatexd() override;
  void calcxSize() override;
  void calclaSize(int j) override;
  void calcgSize(int j) override;
  void calcgdSize(int j) override;
  void calcrFactorSize(int j) override;
  void calccorrSize(int j) override;
  bool isSetValued() const override;
  bool isSingleValued() const override;
  bool hasInequalityLaws() const override;
  // Its set-valued moment rows follow its set-valued force rows.
  int getRowKind(int row) const override { return row > iFM.end() - iFM.start() ? 1 : 0; }
  // Its gaps follow its set-valued rows too.
  double gapEvaluationMagnitude(int row) const override {
    return getRowKind(row) == 1 ? 1 : framesPositionMagnitude();
  }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  void updatelaF() override;
  void updatelaM() override;
  talvix::VecV evalGeneralizedRelativePositionOfRotation() override;
  // The rotational positions of two moment directions in small angles (see joint.cc).
  talvix::VecV tiltAboutFreeAxis();


 protected:
  // The joint's share of the set-valued solution, solved entry by entry by the link's steps:
  // one law per unknown, the force law, then the moment law.
  GeneralizedForceLaw *rowForceLaw(int i) const override { return i < iFM.end() - iFM.start() + 1 ? ffl : fml; }
  GeneralizedImpactLaw *rowImpactLaw(int i) const override {
    return i < iFM.end() - iFM.start() + 1 ? fifl : fiml;
  }
  void updatelaF0() {}
  void updatelaFS();
  void updatelaFM();
  void updatelaM0() {}
  void updatelaMS();
  void updatelaMM();
  int setValuedSize() const { return iFM.end() - iFM.start() + 1 + iMM.end() - iMM.start() + 1; }

  void (Joint::*updatelaF_)(){nullptr};
  void (Joint::*updatelaM_)(){nullptr};
  GeneralizedForceLaw *ffl{nullptr}, *fml{nullptr};
  GeneralizedImpactLaw *fifl{nullptr}, *fiml{nullptr};
  bool integrateGeneralizedRelativeVelocityOfRotation{false};
  AngleMode angleMode{smallAngles};
  talvix::Mat3xV RF, RM;
  talvix::RangeV iFM{0, -1}, iMM{0, -1};
  talvix::Vec3 fh, mh;  // the smooth force and moment of updateh
};

// The joint that the inverse-kinetics set-up of a body creates in code: always set-valued,
// its matrix b holds the body's Jacobians.
class JORVAK_EXPORT InverseKineticsJoint : public Joint {
 public:
  explicit InverseKineticsJoint(const std::string &name);
  ~InverseKineticsJoint() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void updateb() override;
  void calcbSize() override;
  bool isSetValued() const override { return true; }
  void setBody(Body *body_) { body = body_; }

 protected:
  Body *body{nullptr};
};

} // namespace Jorvak

#endif
