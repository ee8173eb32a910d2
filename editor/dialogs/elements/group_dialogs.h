#ifndef JORVAKGUI_DIALOGS_ELEMENTS_GROUP_DIALOGS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_GROUP_DIALOGS_H

// The dialogs of a group and of the system solver, the root group. Their properties stand
// before the containers (frames first): a group's frame of reference, the base's rows; the
// system solver's environments and settings follow its containers and its frame I, as the
// schema orders them. The containers and their children are never touched.

#include "editor/dialogs/elements/element_property_dialog.h"

namespace JorvakGUI {

class JORVAKGUI_EXPORT GroupPropertyDialog : public ElementPropertyDialog {
    Q_OBJECT
  public:
    //! With `kinematics`, the tab "Kinematics" and the frame of reference (not for the root).
    GroupPropertyDialog(Element *group, bool kinematics = true);
    //! Base rows, then the frame of reference, before `ref` or, without one, the frames.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
};

class JORVAKGUI_EXPORT DynamicSystemSolverPropertyDialog : public GroupPropertyDialog {
    Q_OBJECT
  public:
    explicit DynamicSystemSolverPropertyDialog(Element *system);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *parent) override;
    //! The group's part before the frames; then the environments and settings appended.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    const std::vector<ExtWidget *> &getSettings() const { return settings; }

  private:
    std::vector<ExtWidget *> settings;
};

//! The algorithm names the system solver offers, as string literals ("\"fixedpoint\"", ...).
JORVAKGUI_EXPORT std::vector<QString> solverAlgorithms();

}

#endif
