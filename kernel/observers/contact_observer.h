#ifndef JORVAK_OBSERVERS_CONTACT_OBSERVER_H
#define JORVAK_OBSERVERS_CONTACT_OBSERVER_H

// Observers of contacts: one single contact observer per single contact, made in the
// stage preInit (after the contact has made its single contacts), configured in code with
// the observer's own settings (output frame, plot features, the arrow settings shared by
// all of them, the contact-point drawing: the first child draws with the object read from
// XML, every other one with a copy), and handed the later stages and every plot step.
// The observer itself writes no columns: its plot and visualisation groups hold those of
// its children.
//
// ContactObserver: the children of a Contact, named Contact_0_<i>.
// MaxwellContactObserver: the children of a MaxwellContact, MaxwellContact_<pair>_<i>.

#include <memory>
#include <string>
#include <vector>

#include "kernel/observers/single_contact_observer.h"

namespace Jorvak {

class Contact;
class MaxwellContact;

//! What the contact and Maxwell contact observers share: their settings, the reading of
//! them, and the hand-out of stages, plot steps and plot-feature switches to the children.
class JORVAK_EXPORT ContactObserverBase : public Observer {
 public:
  explicit ContactObserverBase(const std::string &name);
  ~ContactObserverBase() override;

  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  void plot() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  //! A feature switched off (by a container that plots or draws nothing) reaches the
  //! children too.
  void setPlotFeature(const PlotFeatureEnum &pf, bool value) override;
  H5::GroupBase *getObserversPlotGroup() override { return plotGroup; }
  std::shared_ptr<Glimra::Group> getObserversGlimraGrp() override { return glimraGrp; }

  void setGlimraContactPoints(const std::shared_ptr<Glimra::Frame> &frame) { glimraContactPoints = frame; }
  void setOutputFrame(Frame *frame) { outputFrame = frame; }

 protected:
  //! The settings after the observed element's child: outputFrame and the drawings.
  void readSettings(xercesc::DOMElement *element);
  //! Resolves the output frame (stage resolveStringRef).
  void resolveOutputFrame() { resolveFrameOrI(outputFrame, saved_outputFrame); }
  //! Configures a child and passes it the stage preInit; `first` takes the contact-point
  //! drawing itself, every other child a copy.
  void configure(SingleContactObserver &child, SingleContact &contact, const std::string &childName, bool first,
                 const InitConfigSet &config);
  //! Creates the children (stage preInit, after the base's stage).
  virtual void createChildren(const InitConfigSet &config) = 0;

  std::vector<SingleContactObserver *> children; // in order, owned by the derived class
  std::shared_ptr<Glimra::Frame> glimraContactPoints;
  std::shared_ptr<GlimraInteractionArrow> glmrForce, glmrMoment, glmrNormalForce;
  std::shared_ptr<GlimraFrictionArrow> glmrTangentialForce;
  Frame *outputFrame{nullptr};
  std::string saved_outputFrame;
};

class JORVAK_EXPORT ContactObserver : public ContactObserverBase {
 public:
  explicit ContactObserver(const std::string &name = "");
  ~ContactObserver() override;

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setContact(Contact *contact_) { contact = contact_; }

 protected:
  void createChildren(const InitConfigSet &config) override;

  std::vector<SingleContactObserver> singleContactObservers;
  Contact *contact{nullptr};
  std::string saved_contact;
};

class JORVAK_EXPORT MaxwellContactObserver : public ContactObserverBase {
 public:
  explicit MaxwellContactObserver(const std::string &name = "");
  ~MaxwellContactObserver() override;

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setMaxwellContact(MaxwellContact *contact) { maxwellContact = contact; }

 protected:
  void createChildren(const InitConfigSet &config) override;

  std::vector<std::vector<SingleContactObserver>> singleContactObservers; // one list per contour pair
  MaxwellContact *maxwellContact{nullptr};
  std::string saved_maxwellContact;
};

} // namespace Jorvak

#endif
