// The bodies unit: rigid body, the flexible bodies and the object fallback.
#include "editor/elements/bodies.h"
#include "editor/elements/element_class.h"
#include "editor/trees/container_context_menu.h"

using namespace xercesc;

namespace JorvakGUI {

namespace {
// What stands before frames in a body's element: the body's initial state and frame of
// reference.
const BodyLayout rigidLayout{JORVAK, "C", "enableGlimraFrameC", "plotFeatureFrameC",
                             {JORVAK % "generalizedInitialPosition", JORVAK % "generalizedInitialVelocity",
                              JORVAK % "frameOfReference"},
                             false};
// Unlike the rigid layout, this one ends in true: a new flexible body writes the frames and
// contours it already holds into its containers. Bodies keep a reference to their layout, not a
// copy, so both layouts must outlive them.
const BodyLayout flexibleLayout{JORVAKFLEX, "K", "enableGlimraFrameK", "plotFeatureFrameK",
                                {JORVAK % "generalizedInitialPosition", JORVAK % "generalizedInitialVelocity",
                                 JORVAK % "frameOfReference"},
                                true};

// Marks the first element inside the child `drawing` of e, if both are there.
void markDrawing(DOMElement *e, const Namespace &ns, const char *drawing, const std::string &id) {
  // The mark goes on the element inside the drawing child, not on that child itself; an absent or
  // empty drawing is left unmarked.
  if (DOMElement *d = firstChildNamed(e, ns, drawing))
    if (DOMElement *first = d->getFirstElementChild())
      Plexary::wrapElement(first)->addProcessingInstructionChildNamed("GLIMRA_ID", id);
}
}

RigidBody::RigidBody() : BodyWithContainers<FixedRelativeFrame>(rigidLayout) {}

DOMElement *RigidBody::processIDAndHref(DOMElement *e) {
  // The base runs first because it returns the element that is then searched for the drawing.
  DOMElement *r = BodyWithContainers<FixedRelativeFrame>::processIDAndHref(e);
  markDrawing(r, JORVAK, "glimraRigidBody", ID);
  return r;
}

QMenu *RigidBody::createFrameContextMenu() { return new FixedRelativeFramesContextMenu(this, "", nullptr); }

GenericFlexibleFfrBody::GenericFlexibleFfrBody() : BodyWithContainers<NodeFrame>(flexibleLayout) {}

DOMElement *GenericFlexibleFfrBody::getXMLFrame() {
  // These names end with the internal frame's own switch and plot features, so the position found
  // lies behind existing entries of frame "K" as well.
  static const Plexary::FQN motion[] = {
    JORVAKFLEX % "frames",           JORVAKFLEX % "contours",
    JORVAKFLEX % "generalTranslation", JORVAKFLEX % "timeDependentTranslation",
    JORVAKFLEX % "stateDependentTranslation", JORVAKFLEX % "generalRotation",
    JORVAKFLEX % "timeDependentRotation", JORVAKFLEX % "stateDependentRotation",
    JORVAKFLEX % "translationDependentRotation", JORVAKFLEX % "generalizedVelocityOfRotation",
    JORVAKFLEX % "enableGlimraFrameK", JORVAKFLEX % "plotFeatureFrameK"};
  if (!element)
    return nullptr;
  // After the last container or motion setting: the first child that is none of them.
  DOMElement *after = nullptr;
  // The scan runs through all children and keeps the last match, so children standing before
  // frames do not end it. With generalizedInitialPosition, frames, contours, generalRotation and
  // then a property of the body, it ends at generalRotation and the body's property is returned.
  for (DOMElement *c = element->getFirstElementChild(); c; c = c->getNextElementSibling())
    if (std::find(std::begin(motion), std::end(motion), Plexary::wrapElement(c)->getTagName()) != std::end(motion))
      after = c;
  if (!after)
    return nullptr;
  // This is null when the last match is also the last child, the same result as when nothing
  // matched.
  DOMElement *c = after->getNextElementSibling();
  return c;
}

QMenu *GenericFlexibleFfrBody::createFrameContextMenu() { return new NodeFramesContextMenu(this, "", nullptr); }

DOMElement *FlexibleFfrBody::processIDAndHref(DOMElement *e) {
  DOMElement *r = GenericFlexibleFfrBody::processIDAndHref(e);
  markDrawing(r, JORVAKFLEX, "glimraFlexibleBody", ID);
  return r;
}

DOMElement *ExternalFlexibleFfrBody::processIDAndHref(DOMElement *e) {
  DOMElement *r = GenericFlexibleFfrBody::processIDAndHref(e);
  // Here the switch element itself carries the ID; no drawing child is searched as in
  // FlexibleFfrBody.
  markSwitch(r, JORVAKFLEX, "enableGlimra", ID);
  return r;
}

// GenericFlexibleFfrBody has no line here: it serves as the base of the two flexible classes that
// are registered.
JORVAKGUI_REGISTER_WITH_DIALOG(RigidBody, "RigidBodyPropertyDialog")
JORVAKGUI_REGISTER_WITH_DIALOG(FlexibleFfrBody, "FlexibleFfrBodyPropertyDialog")
JORVAKGUI_REGISTER_WITH_DIALOG(ExternalFlexibleFfrBody, "ExternalFlexibleFfrBodyPropertyDialog")
JORVAKGUI_REGISTER_WITH_DIALOG(UnknownObject, "UnknownItemPropertyDialog")

}
