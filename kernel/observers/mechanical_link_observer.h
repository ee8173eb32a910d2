#ifndef JORVAK_OBSERVERS_MECHANICAL_LINK_OBSERVER_H
#define JORVAK_OBSERVERS_MECHANICAL_LINK_OBSERVER_H

// MechanicalLinkObserver: the forces and moments of one mechanical link as plot columns
// "force i (x)" ... "moment i (z)" (in the axes of the output frame, default the solver's
// "I") and as arrows in world coordinates at the points of application. Side of
// interaction `action` draws the second half of the link's forces, `reaction` the first
// half, `both` all. Colour value: 1 ("none") or the norm of force (moment) 1 of the link,
// of force 0 for a link with a single force. Base of the single contact observer, which
// sets its link in code.

#include <memory>
#include <string>
#include <vector>

#include "kernel/observers/observer.h"

namespace Jorvak {

class MechanicalLink;

//! The force and moment columns and arrows of a mechanical link, shared by the link and
//! constraint observers. Counts follow the link's number of forces nF (as many moments).
class JORVAK_EXPORT LinkForces {
 public:
  //! Reads `enableGlimraForce` and `enableGlimraMoment` (side `action`, `toHead` and
  //! `toDoubleHead`, reference point `toPoint`).
  void initializeUsingXML(xercesc::DOMElement *element);
  //! Registers the columns of the features that are on (plotting stage).
  void addColumns(Observer &observer, MechanicalLink &link, bool force, bool moment);
  //! Creates the arrows (plotting stage, `glimra` on).
  void createArrows(Observer &observer, MechanicalLink &link);
  //! One plot step: the columns (when asked in addColumns) in the axes of A, the arrows.
  void plot(Observer &observer, MechanicalLink &link, const talvix::SqrMat3 *A);
  //! The entry on the second side: 1, or 0 for a link with a single force.
  static int secondIndex(const MechanicalLink &link);
  //! The norm of force (moment) 1, or of entry 0 where the link has one only.
  static double absoluteForce(MechanicalLink &link);
  static double absoluteMoment(MechanicalLink &link);
  bool hasArrowSettings() const { return glmrForce || glmrMoment; }

  std::shared_ptr<GlimraInteractionArrow> glmrForce, glmrMoment;
  std::vector<std::shared_ptr<Glimra::Arrow>> glimraForce, glimraMoment;

 private:
  bool forceColumns{false}, momentColumns{false};
};

class JORVAK_EXPORT MechanicalLinkObserver : public Observer {
 public:
  explicit MechanicalLinkObserver(const std::string &name = "");
  ~MechanicalLinkObserver() override;

  void plot() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  void setMechanicalLink(MechanicalLink *link_) { link = link_; }
  void setOutputFrame(Frame *frame) { outputFrame = frame; }
  void setForceArrows(const std::shared_ptr<GlimraInteractionArrow> &force,
                      const std::shared_ptr<GlimraInteractionArrow> &moment) {
    forces.glmrForce = force;
    forces.glmrMoment = moment;
  }

  double evalNone() { return 1; }
  double evalAbsoluteForce();
  double evalAbsoluteMoment();

 protected:
  //! Resolves the link from its path (kept when set in code and no path is given);
  //! "Mechanical link is not given!" without one.
  virtual void resolveLink();

  MechanicalLink *link{nullptr};
  std::string saved_mechanicalLink;
  LinkForces forces;
  Frame *outputFrame{nullptr};
  std::string saved_outputFrame;
  bool plotOn{false}, drawOn{false};
};

} // namespace Jorvak

#endif
