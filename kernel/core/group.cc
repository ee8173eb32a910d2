#include "kernel/core/group.h"
#include <memory>
#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/bodies/object.h"
#include "kernel/constraints/constraint.h"
#include "kernel/contours/contour.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "kernel/links/link.h"
#include "kernel/observers/observer.h"
#include "kernel/utils/glimra_settings.h"
#include "visualisation/frame.h"

using namespace std;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, Group)

Group::Group(const string &name) : DynamicSystem(name) {}

Group::~Group() = default;

namespace {

// The container that follows `previous`; an element of another name, or none, means the
// expected container is missing.
xercesc::DOMElement *nextContainer(xercesc::DOMElement *group, xercesc::DOMElement *previous, const string &name) {
  // Only the immediate sibling is looked at, so a foreign element between two containers is
  // reported as the second one missing.
  xercesc::DOMElement *e = previous->getNextElementSibling();
  if (!e || Plexary::wrapElement(e)->getTagName() != jorvakNamespace % name)
    throw Plexary::DOMEvalException("The required element '" + name + "' is missing in '" +
                                      Plexary::wrapElement(group)->getTagName().second + "' (after '" +
                                      Plexary::wrapElement(previous)->getTagName().second + "').",
                                    group);
  return e;
}

// Creates every child of a container through the object factory and hands it to the adder,
// which takes it over unless it refuses it.
template<class T, class Add>
void addChildren(xercesc::DOMElement *container, Add add) {
  // An empty container is valid and adds nothing; otherwise the children are added in document
  // order.
  for (auto *e = container->getFirstElementChild(); e; e = e->getNextElementSibling()) {
    unique_ptr<T> child(ObjectFactory::createAndInit<T>(e));
    // The pointer keeps ownership until the adder has returned: if the adder throws, the child is
    // deleted here, and only a child that was taken is released.
    add(child.get());
    child.release();
  }
}

}

void Group::initializeUsingXML(xercesc::DOMElement *element) {
  DynamicSystem::initializeUsingXML(element);
  auto g = Plexary::wrapElement(element);

  // Optional; only the text of the reference is stored here.
  if (auto *e = g->getFirstElementChildNamed(jorvakNamespace % "frameOfReference"))
    setSavedFrameOfReference(Plexary::wrapElement(e)->getAttribute("ref"));

  xercesc::DOMElement *frames = getRequiredChild(element, jorvakNamespace % "frames");
  for (auto *e = frames->getFirstElementChild(); e; e = e->getNextElementSibling()) {
    FixedRelativeFrame::requireElement(e);
    auto f = make_unique<FixedRelativeFrame>(Plexary::wrapElement(e)->getAttribute("name"));
    // Unlike the children of the other containers, a frame is added before its XML is read, so it
    // already belongs to this container during its own initialisation. Ownership passes on only
    // once addFrame has returned.
    addFrame(f.get());
    f.release()->initializeUsingXML(e);
  }

  xercesc::DOMElement *contours = nextContainer(element, frames, "contours");
  addChildren<RigidContour>(contours, [this](RigidContour *c) { addContour(c); });
  xercesc::DOMElement *groups = nextContainer(element, contours, "groups");
  addChildren<Group>(groups, [this](Group *c) { addGroup(c); });
  xercesc::DOMElement *objects = nextContainer(element, groups, "objects");
  addChildren<Object>(objects, [this](Object *c) { addObject(c); });
  xercesc::DOMElement *links = nextContainer(element, objects, "links");
  addChildren<Link>(links, [this](Link *c) { addLink(c); });
  xercesc::DOMElement *constraints = nextContainer(element, links, "constraints");
  addChildren<Constraint>(constraints, [this](Constraint *c) { addConstraint(c); });
  xercesc::DOMElement *observers = nextContainer(element, constraints, "observers");
  addChildren<Observer>(observers, [this](Observer *c) { addObserver(c); });

  if (auto *e = g->getFirstElementChildNamed(jorvakNamespace % "enableGlimraFrameI")) {
    GlimraFrame settings;
    settings.initializeUsingXML(e);
    getFrameI()->setGlimraFrame(settings.createGlimra());
  }

  // Only the first run of plotFeatureFrameI elements is read.
  for (auto *e = g->getFirstElementChildNamed(jorvakNamespace % "plotFeatureFrameI");
       e && Plexary::wrapElement(e)->getTagName() == jorvakNamespace % "plotFeatureFrameI";
       e = e->getNextElementSibling()) {
    auto [feature, value] = getPlotFeatureFromXML(e);
    getFrameI()->setPlotFeature(feature, value);
  }
}

}
