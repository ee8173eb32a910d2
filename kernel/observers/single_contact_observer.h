#ifndef JORVAK_OBSERVERS_SINGLE_CONTACT_OBSERVER_H
#define JORVAK_OBSERVERS_SINGLE_CONTACT_OBSERVER_H

// SingleContactObserver: a mechanical link observer of one single contact that adds the
// kinematics of its two contact frames ("position 0 (x)" ... "angular acceleration 1 (z)",
// in the axes of the output frame; the angles relative to the world), drawings of the two
// frames ("Frame_A", "Frame_B") and arrows of the normal and tangential contact force
// ("NormalForce_B" / "NormalForce_0", "NormalForce_1" for both sides; "TangentialForce_..."
// likewise). `action` shows the force at contact point 1, `reaction` the negated force at
// point 0. The contact and Maxwell contact observers make and configure these in code; one
// read from XML takes only the mechanical link observer's content, and its link must be a
// single contact.

#include <memory>
#include <string>
#include <vector>

#include "kernel/observers/mechanical_link_observer.h"

namespace Glimra {
class Frame;
}

namespace Jorvak {

class GlimraFrictionArrow;
class SingleContact;

class JORVAK_EXPORT SingleContactObserver : public MechanicalLinkObserver {
 public:
  explicit SingleContactObserver(const std::string &name = "");
  ~SingleContactObserver() override;

  void plot() override;
  void init(InitStage stage, const InitConfigSet &config) override;

  // Configuration by an owner, before it passes the stage preInit.
  void setSingleContact(SingleContact *contact);
  void setPlotFeatureTables(const PlotFeatureMap &own, const PlotFeatureMap &forChildren) {
    plotFeature = own;
    plotFeatureForChildren = forChildren;
  }
  //! Both contact-frame drawings, or neither.
  void setGlimraContactFrames(const std::shared_ptr<Glimra::Frame> &frameA,
                              const std::shared_ptr<Glimra::Frame> &frameB) {
    glimraContactFrame[0] = frameA;
    glimraContactFrame[1] = frameB;
  }
  void setNormalForceArrow(const std::shared_ptr<GlimraInteractionArrow> &settings) { glmrNormalForce = settings; }
  void setTangentialForceArrow(const std::shared_ptr<GlimraFrictionArrow> &settings) {
    glmrTangentialForce = settings;
  }

  double evalNone() { return 1; }
  double evalAbsoluteNormalForce();
  double evalAbsoluteTangentialForce();
  //! 1 while the contact sticks under a set-valued friction law, 0.5 otherwise.
  double evalStickSlip();

 protected:
  //! The link read from XML must be a single contact (a located error otherwise).
  void resolveLink() override;
  // The tangential force D·λT into tangential (world axes).
  void tangentialForce(talvix::Vec3 &tangential);

  SingleContact *contact{nullptr};
  std::shared_ptr<Glimra::Frame> glimraContactFrame[2];
  std::shared_ptr<GlimraInteractionArrow> glmrNormalForce;
  std::shared_ptr<GlimraFrictionArrow> glmrTangentialForce;
  std::vector<std::shared_ptr<Glimra::Arrow>> glimraNormalForce, glimraTangentialForce;
  using ColorFunction = double (SingleContactObserver::*)();
  ColorFunction evalGLMRNormalForceColorRepresentation[2], evalGLMRTangentialForceColorRepresentation[3];
  bool kinematics[6]{};
  std::vector<double> frameRow; // one row of a contact-frame drawing, reused
};

} // namespace Jorvak

#endif
