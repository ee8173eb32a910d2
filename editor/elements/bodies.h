#ifndef JORVAKGUI_ELEMENTS_BODIES_H
#define JORVAKGUI_ELEMENTS_BODIES_H

// The bodies: the rigid body with its frame "C", fixed relative frames and contours in the
// kernel's vocabulary, and the flexible bodies in a floating frame of reference with their
// frame "K", node frames and contours in the flexible body vocabulary. Each marks its own
// visualisation in the runner's copy with its ID.

#include "editor/elements/body_containers.h"

namespace JorvakGUI {

class JORVAKGUI_EXPORT RigidBody : public BodyWithContainers<FixedRelativeFrame> {
  public:
    RigidBody();
    JORVAKGUI_KIND_STATICS(RigidBody, Body, JORVAK, "RigidBody", "Rigid body")
    //! Besides the containers and frame "C": the first element of glimraRigidBody (the body's
    //! drawing) gets the body's ID.
    xercesc::DOMElement *processIDAndHref(xercesc::DOMElement *e) override;
    QMenu *createFrameContextMenu() override;
};

class JORVAKGUI_EXPORT GenericFlexibleFfrBody : public BodyWithContainers<NodeFrame> {
  public:
    GenericFlexibleFfrBody();
    JORVAKGUI_KIND_STATICS(GenericFlexibleFfrBody, Body, JORVAKFLEX, "GenericFlexibleFfrBody", "Flexible ffr body")
    //! The node before which frame "K"'s entries stand: the first child after the containers
    //! and the motion settings (the body's own properties follow), null when there is none.
    xercesc::DOMElement *getXMLFrame() override;
    QMenu *createFrameContextMenu() override;
};

class JORVAKGUI_EXPORT FlexibleFfrBody : public GenericFlexibleFfrBody {
  public:
    JORVAKGUI_KIND_STATICS(FlexibleFfrBody, GenericFlexibleFfrBody, JORVAKFLEX, "FlexibleFfrBody", "Flexible ffr body")
    //! Besides the common part: the first element of glimraFlexibleBody gets the body's ID.
    xercesc::DOMElement *processIDAndHref(xercesc::DOMElement *e) override;
};

class JORVAKGUI_EXPORT ExternalFlexibleFfrBody : public GenericFlexibleFfrBody {
  public:
    JORVAKGUI_KIND_STATICS(ExternalFlexibleFfrBody, GenericFlexibleFfrBody, JORVAKFLEX, "ExternalFlexibleFfrBody",
                           "External flexible ffr body")
    //! Besides the common part: enableGlimra gets the body's ID.
    xercesc::DOMElement *processIDAndHref(xercesc::DOMElement *e) override;
};

}

#endif
