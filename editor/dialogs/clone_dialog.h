#ifndef JORVAKGUI_DIALOGS_CLONE_DIALOG_H
#define JORVAKGUI_DIALOGS_CLONE_DIALOG_H

// Turns an element into an array or pattern of copies and back: the Plexary `Embed` wrapper
// with `count`, `counterName` and `onlyif`, created when the array is switched on and removed
// when nothing holds it any more. The element's name keeps the counter in braces ({n}) in step
// with the counter name.

#include "editor/dialogs/property_dialog.h"

namespace JorvakGUI {

class CloneWidget;
class Element;

class JORVAKGUI_EXPORT ClonePropertyDialog : public EmbedItemPropertyDialog {
  public:
    explicit ClonePropertyDialog(Element *element);
    //! Reads the element's name and its wrapper (a wrapper with `count` exactly "0", that of a
    //! disabled element, reads as off).
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    //! The braced counter of the name follows the array switch and the counter name.
    void updateName();
    ExtWidget *getNameRow() const { return name; }
    ExtWidget *getCloneRow() const { return clone; }
    CloneWidget *getCloneWidget() const { return cloneWidget; }
    QString getName() const;
    void setName(const QString &n);

  private:
    ExtWidget *name, *clone;
    CloneWidget *cloneWidget;
    QString counterName = "n";
};

}

#endif
