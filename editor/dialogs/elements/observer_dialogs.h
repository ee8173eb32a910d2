#ifndef JORVAKGUI_DIALOGS_ELEMENTS_OBSERVER_DIALOGS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_OBSERVER_DIALOGS_H

// The observers' dialogs: the observed element by path (the one mandatory row), optional frames,
// and the quantities drawn in the 3D view ("Visualization", always the second tab). The rows are
// in the kernel's vocabulary, but the signal observer's, which are in the control vocabulary.

#include "editor/dialogs/elements/element_property_dialog.h"
#include <vector>
#include <QString>

namespace JorvakGUI {

//! The HSV texts of pure green and pure red, as the colour widget takes them.
JORVAKGUI_EXPORT std::vector<QString> getGreenColor();
JORVAKGUI_EXPORT std::vector<QString> getRedColor();

class JORVAKGUI_EXPORT ObserverPropertyDialog : public ElementPropertyDialog {
    Q_OBJECT
  public:
    explicit ObserverPropertyDialog(Element *observer);

  protected:
    //! A reference on "General" in the vocabulary `ns`, browsing elements of kind T.
    template<class T>
    void reference(const QString &label, const char *xml, bool optional = true);
    //! An optional drawing on "Visualization".
    void visualisation(const QString &label, const char *xml, Widget *widget);
    //! The vocabulary of the rows added from here on.
    Namespace ns = JORVAK;
};

#define JORVAKGUI_OBSERVER_DIALOG(Class, Base)                                                                     \
  class JORVAKGUI_EXPORT Class : public Base {                                                                     \
      Q_OBJECT                                                                                                     \
    public:                                                                                                        \
      explicit Class(Element *observer);                                                                           \
  };

JORVAKGUI_OBSERVER_DIALOG(MechanicalLinkObserverPropertyDialog, ObserverPropertyDialog)
JORVAKGUI_OBSERVER_DIALOG(MechanicalConstraintObserverPropertyDialog, ObserverPropertyDialog)
JORVAKGUI_OBSERVER_DIALOG(ContactObserverPropertyDialog, ObserverPropertyDialog)
JORVAKGUI_OBSERVER_DIALOG(TyreContactObserverPropertyDialog, MechanicalLinkObserverPropertyDialog)
JORVAKGUI_OBSERVER_DIALOG(FrameObserverPropertyDialog, ObserverPropertyDialog)
JORVAKGUI_OBSERVER_DIALOG(RigidBodyObserverPropertyDialog, ObserverPropertyDialog)
JORVAKGUI_OBSERVER_DIALOG(InverseKinematicsConstraintObserverPropertyDialog, ObserverPropertyDialog)
JORVAKGUI_OBSERVER_DIALOG(SignalObserverPropertyDialog, ObserverPropertyDialog)

#undef JORVAKGUI_OBSERVER_DIALOG

}

#endif
