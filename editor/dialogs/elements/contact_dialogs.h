#ifndef JORVAKGUI_DIALOGS_ELEMENTS_CONTACT_DIALOGS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_CONTACT_DIALOGS_H

// The contacts' dialogs: the two contours, the laws in normal and tangential direction (or the
// tyre model) and the contact search's settings on "Extra".

#include "editor/dialogs/elements/link_dialogs.h"

namespace JorvakGUI {

class JORVAKGUI_EXPORT ContactPropertyDialog : public LinkPropertyDialog {
    Q_OBJECT
  public:
    explicit ContactPropertyDialog(Element *contact);
};

//! Its tangential force law is mandatory.
class JORVAKGUI_EXPORT DiskContactPropertyDialog : public LinkPropertyDialog {
    Q_OBJECT
  public:
    explicit DiskContactPropertyDialog(Element *contact);
};

class JORVAKGUI_EXPORT TyreContactPropertyDialog : public LinkPropertyDialog {
    Q_OBJECT
  public:
    explicit TyreContactPropertyDialog(Element *contact);
};

}

#endif
