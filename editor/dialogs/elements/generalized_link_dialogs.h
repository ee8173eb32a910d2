/*
 * Declares six link dialogs through a single macro, so they differ only in name and base class,
 * and the base decides which connection rows a dialog starts with.
 */
#ifndef JORVAKGUI_DIALOGS_ELEMENTS_GENERALIZED_LINK_DIALOGS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_GENERALIZED_LINK_DIALOGS_H

// The links on the generalized coordinates of one or two rigid bodies: spring-damper, friction,
// clutch, elastic connection, gear and elastic structure. No row follows another.

#include "editor/dialogs/elements/link_dialogs.h"

namespace JorvakGUI {

// Declares nothing but the constructor, so reading and writing are inherited from Base. The
// expansion already ends in a semicolon, which is why the uses below carry none.
#define JORVAKGUI_GENERALIZED_DIALOG(Class, Base)                                                                  \
  class JORVAKGUI_EXPORT Class : public Base {                                                                     \
      Q_OBJECT                                                                                                     \
    public:                                                                                                        \
      explicit Class(Element *link);                                                                               \
  };

// The first four inherit the mandatory choice between one and two rigid bodies; the last two take
// a base that offers a support frame but no connections row.
JORVAKGUI_GENERALIZED_DIALOG(GeneralizedSpringDamperPropertyDialog, DualRigidBodyLinkPropertyDialog)
JORVAKGUI_GENERALIZED_DIALOG(GeneralizedFrictionPropertyDialog, DualRigidBodyLinkPropertyDialog)
JORVAKGUI_GENERALIZED_DIALOG(GeneralizedClutchPropertyDialog, DualRigidBodyLinkPropertyDialog)
JORVAKGUI_GENERALIZED_DIALOG(GeneralizedElasticConnectionPropertyDialog, DualRigidBodyLinkPropertyDialog)
JORVAKGUI_GENERALIZED_DIALOG(GeneralizedGearPropertyDialog, RigidBodyLinkPropertyDialog)
JORVAKGUI_GENERALIZED_DIALOG(GeneralizedElasticStructurePropertyDialog, RigidBodyLinkPropertyDialog)

#undef JORVAKGUI_GENERALIZED_DIALOG

}

#endif
