/*
 * Observes a contact by giving each of its single contacts a child observer and passing plotting
 * on to these children. The XML readers store references and drawing settings, resolveStringRef
 * turns the references into objects, and preInit then lets the derived class build its children
 * through configure, which hands each one the shared settings. The derived classes own the
 * children in their vectors, while the base class reaches them through the raw pointers in
 * children. Those vectors must therefore not be resized or replaced while children still points
 * into them.
 */
#include "kernel/observers/contact_observer.h"

#include <stdexcept>

#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/links/contact.h"
#include "kernel/links/maxwell_contact.h"
#include "kernel/utils/glimra_settings.h"
#include "visualisation/frame.h"
#include "visualisation/object_factory.h"

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ContactObserver)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, MaxwellContactObserver)

// ---- ContactObserverBase -----------------------------------------------------------------

ContactObserverBase::ContactObserverBase(const std::string &name) : Observer(name) {}

ContactObserverBase::~ContactObserverBase() = default;

// Before preInit children is empty and only the observer itself takes the solver; configure hands
// it to the children later. From then on a change is forwarded here.
void ContactObserverBase::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  Observer::setDynamicSystemSolver(sys);
  for (SingleContactObserver *c : children)
    c->setDynamicSystemSolver(sys);
}

void ContactObserverBase::setPlotFeature(const PlotFeatureEnum &pf, bool value) {
  Observer::setPlotFeature(pf, value);
  for (SingleContactObserver *c : children)
    c->setPlotFeature(pf, value);
}

void ContactObserverBase::plot() {
  Observer::plot();
  for (SingleContactObserver *c : children)
    c->plot();
}

// Children exist only from preInit on, and configure runs that stage for them. Afterwards they are
// passed the plotting and unknownStage stages alone; any other stage reaches just the observer
// itself.
void ContactObserverBase::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    Observer::init(stage, config);
    createChildren(config);
  } else if (stage == plotting) {
    Observer::init(stage, config);
    for (SingleContactObserver *c : children)
      c->init(stage, config);
  } else if (stage == unknownStage) {
    // The reverse of the plotting order: the children complete this stage before the observer
    // does.
    for (SingleContactObserver *c : children)
      c->init(stage, config);
    Observer::init(stage, config);
  } else
    Observer::init(stage, config);
}

void ContactObserverBase::readSettings(xercesc::DOMElement *element) {
  saved_outputFrame = refOfChild(element, "outputFrame", false);
  // An absent child element leaves its arrow pointer as it was, so that kind of arrow is
  // configured only on request. The constructor values are set first, and the XML is read over
  // them.
  auto interaction = [element](std::shared_ptr<GlimraInteractionArrow> &settings, const char *child,
                               GlimraArrow::Type type) {
    if (xercesc::DOMElement *e = childNamed(element, child)) {
      settings = std::make_shared<GlimraInteractionArrow>(0, 1, 1, type, GlimraArrow::toPoint);
      settings->initializeUsingXML(e);
    }
  };
  interaction(glmrForce, "enableGlimraForce", GlimraArrow::toHead);
  interaction(glmrMoment, "enableGlimraMoment", GlimraArrow::toDoubleHead);
  if (xercesc::DOMElement *e = childNamed(element, "enableGlimraContactPoints")) {
    GlimraFrame settings(1, 1);
    settings.initializeUsingXML(e);
    glimraContactPoints = settings.createGlimra();
  }
  interaction(glmrNormalForce, "enableGlimraNormalForce", GlimraArrow::toHead);
  if (xercesc::DOMElement *e = childNamed(element, "enableGlimraTangentialForce")) {
    glmrTangentialForce = std::make_shared<GlimraFrictionArrow>(0, 1, 1, GlimraArrow::toHead, GlimraArrow::toPoint);
    glmrTangentialForce->initializeUsingXML(e);
  }
}

// Stores the address of child, so the caller must pass an element that already has its final
// place.
void ContactObserverBase::configure(SingleContactObserver &child, SingleContact &contact,
                                    const std::string &childName, bool first, const InitConfigSet &config) {
  child.setParent(this);
  child.setDynamicSystemSolver(dynamicSystemSolver);
  child.setOutputFrame(outputFrame);
  child.setSingleContact(&contact);
  child.setName(childName);
  child.setPlotFeatureTables(plotFeature, plotFeatureForChildren);
  handOnPlotFeatures();
  child.setForceArrows(glmrForce, glmrMoment);
  if (glimraContactPoints) {
    try {
      // The first child draws with the configured frame itself, later ones with a frame the
      // factory makes from it, and the second frame of a contact is made from the first. Three
      // single contacts thus use six frames, five of them from the factory.
      std::shared_ptr<Glimra::Frame> a =
          first ? glimraContactPoints : Glimra::ObjectFactory::create(glimraContactPoints);
      child.setGlimraContactFrames(a, Glimra::ObjectFactory::create(a));
    } catch (const std::runtime_error &ex) {
      throwError(ex.what());
    }
  }
  child.setNormalForceArrow(glmrNormalForce);
  child.setTangentialForceArrow(glmrTangentialForce);
  children.push_back(&child);
  // Comes last because the child's preInit must find its parent, contact, output frame and arrows
  // already set.
  child.init(preInit, config);
}

// ---- ContactObserver ---------------------------------------------------------------------

ContactObserver::ContactObserver(const std::string &name) : ContactObserverBase(name) {}

ContactObserver::~ContactObserver() = default;

void ContactObserver::initializeUsingXML(xercesc::DOMElement *element) {
  Observer::initializeUsingXML(element);
  saved_contact = refOfChild(element, "contact", true);
  readSettings(element);
}

void ContactObserver::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    // Must succeed before preInit, where createChildren dereferences contact and configure hands
    // on the output frame.
    resolveObserved(contact, saved_contact, "Contact is not given!");
    resolveOutputFrame();
    Observer::init(stage, config);
  } else
    ContactObserverBase::init(stage, config);
}

void ContactObserver::createChildren(const InitConfigSet &config) {
  std::vector<SingleContact> &contacts = contact->getSingleContacts();
  // Sized once: the children are configured in place and never move.
  children.clear();
  // Replacing the vector destroys any earlier observers, which is why the pointers to them are
  // cleared first.
  singleContactObservers = std::vector<SingleContactObserver>(contacts.size());
  children.reserve(contacts.size());
  for (std::size_t i = 0; i < contacts.size(); ++i)
    configure(singleContactObservers[i], contacts[i], "Contact_0_" + std::to_string(i), i == 0, config);
}

// ---- MaxwellContactObserver --------------------------------------------------------------

MaxwellContactObserver::MaxwellContactObserver(const std::string &name) : ContactObserverBase(name) {}

MaxwellContactObserver::~MaxwellContactObserver() = default;

void MaxwellContactObserver::initializeUsingXML(xercesc::DOMElement *element) {
  Observer::initializeUsingXML(element);
  saved_maxwellContact = refOfChild(element, "maxwellContact", true);
  readSettings(element);
}

void MaxwellContactObserver::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    resolveObserved(maxwellContact, saved_maxwellContact, "Maxwell contact is not given!");
    resolveOutputFrame();
    Observer::init(stage, config);
  } else
    ContactObserverBase::init(stage, config);
}

// Children are numbered by pair and by single contact within it: the third contact of the second
// pair becomes MaxwellContact_1_2.
void MaxwellContactObserver::createChildren(const InitConfigSet &config) {
  const int pairs = maxwellContact->getNumberOfPairsWithSingleContacts();
  children.clear();
  singleContactObservers = std::vector<std::vector<SingleContactObserver>>(static_cast<std::size_t>(pairs));
  for (int e = 0; e < pairs; ++e) {
    std::vector<SingleContact> &contacts = maxwellContact->getSingleContacts(e);
    // Each inner vector gets its full size before configure takes addresses in it, and the outer
    // one is already sized, so earlier pointers stay valid as later pairs are filled. A pair
    // without single contacts adds no child.
    singleContactObservers[e] = std::vector<SingleContactObserver>(contacts.size());
    for (std::size_t j = 0; j < contacts.size(); ++j)
      configure(singleContactObservers[e][j], contacts[j],
                "MaxwellContact_" + std::to_string(e) + "_" + std::to_string(j), e == 0 && j == 0, config);
  }
}

} // namespace Jorvak
