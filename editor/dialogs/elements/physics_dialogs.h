#ifndef JORVAKGUI_DIALOGS_ELEMENTS_PHYSICS_DIALOGS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_PHYSICS_DIALOGS_H

// The field-force links of the physics vocabulary: gravitation between two bodies, the weight
// of a body, buoyancy, drag and aerodynamics. Every row is in the physics vocabulary.

#include "editor/dialogs/elements/link_dialogs.h"

namespace JorvakGUI {

class JORVAKGUI_EXPORT UniversalGravitationPropertyDialog : public MechanicalLinkPropertyDialog {
    Q_OBJECT
  public:
    explicit UniversalGravitationPropertyDialog(Element *link);
};

//! The frame of the connection defaults to "../Frame[I]", which is never written.
class JORVAKGUI_EXPORT WeightPropertyDialog : public MechanicalLinkPropertyDialog {
    Q_OBJECT
  public:
    explicit WeightPropertyDialog(Element *link);
};

class JORVAKGUI_EXPORT BuoyancyPropertyDialog : public FloatingFrameLinkPropertyDialog {
    Q_OBJECT
  public:
    explicit BuoyancyPropertyDialog(Element *link);
};

class JORVAKGUI_EXPORT DragPropertyDialog : public FloatingFrameLinkPropertyDialog {
    Q_OBJECT
  public:
    explicit DragPropertyDialog(Element *link);
};

class JORVAKGUI_EXPORT AerodynamicsPropertyDialog : public FloatingFrameLinkPropertyDialog {
    Q_OBJECT
  public:
    explicit AerodynamicsPropertyDialog(Element *link);
};

}

#endif
