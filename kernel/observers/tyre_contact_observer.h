#ifndef JORVAK_OBSERVERS_TYRE_CONTACT_OBSERVER_H
#define JORVAK_OBSERVERS_TYRE_CONTACT_OBSERVER_H

// TyreContactObserver: a mechanical link observer of one tyre contact that adds the kinematics
// of the two contact frames ("position 0 (x)" ... "angular acceleration 1 (z)", vectors in the
// axes of the output frame, the angles relative to the world), drawings of the two frames
// ("Frame_A", "Frame_B") and one arrow set for each tyre force and moment: normal, longitudinal
// and lateral force, overturning, rolling resistance and aligning moment ("NormalForce_B", or
// "NormalForce_0" and "NormalForce_1" for both sides, ...). Side `action` draws at contact
// frame 1 with the value's own sign, `reaction` at frame 0 negated. A tyre model with one
// moment direction has no overturning and rolling resistance moment: those arrows carry zero.
// The observed link must be a tyre contact (a located error at resolution otherwise).

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kernel/observers/mechanical_link_observer.h"

namespace Glimra {
class Frame;
}

namespace Jorvak {

class TyreContact;

class JORVAK_EXPORT TyreContactObserver : public MechanicalLinkObserver {
 public:
  // The arrow kinds in the order of reading, creation and plotting.
  enum Kind { normalForce = 0, longitudinalForce, lateralForce, overturningMoment, rollingResistanceMoment, aligningMoment };

  explicit TyreContactObserver(const std::string &name = "");
  ~TyreContactObserver() override;

  void plot() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  int getAligningMomentIndex() const { return aligningMomentIndex; }
  const std::vector<std::shared_ptr<Glimra::Arrow>> &getArrows(Kind k) const { return arrows[k]; }

 protected:
  void resolveLink() override;

 private:
  // The kind's entry of the generalized force (0 for an absent moment).
  double generalizedForceOf(Kind k);

  TyreContact *tyreContact{nullptr};
  int aligningMomentIndex{0};
  std::shared_ptr<Glimra::Frame> glimraContactFrame[2];
  std::array<std::shared_ptr<GlimraInteractionArrow>, 6> settings;
  std::array<std::vector<std::shared_ptr<Glimra::Arrow>>, 6> arrows;
  bool kinematics[6]{};
  std::vector<double> frameRow; // one row of a contact-frame drawing, reused
};

} // namespace Jorvak

#endif
