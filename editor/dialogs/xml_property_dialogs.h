#ifndef JORVAKGUI_DIALOGS_XML_PROPERTY_DIALOGS_H
#define JORVAKGUI_DIALOGS_XML_PROPERTY_DIALOGS_H

// Editing part of the model as XML text: the element of an item of a kind the editor does not
// know (its property dialog), the element of any item ("Edit XML"), and the element that holds
// an item's parameters. Writing replaces the element by the one the text holds; text that is
// not well-formed is reported and changes nothing.

#include "editor/dialogs/property_dialog.h"

namespace JorvakGUI {

class XMLEditorWidget;

class JORVAKGUI_EXPORT XMLPropertyDialog : public EmbedItemPropertyDialog {
    Q_OBJECT
  public:
    explicit XMLPropertyDialog(EmbedItemData *item, const QString &title = "Properties",
                               const QString &label = "XML editor");
    //! Shows the item's element.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Replaces the item's element; the new one becomes the item's.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    XMLEditorWidget *getEditor() const { return editor; }

  protected:
    ExtWidget *row;
    XMLEditorWidget *editor;
};

//! The dialog of an item of unknown kind: also renames its row after writing.
class JORVAKGUI_EXPORT UnknownItemPropertyDialog : public XMLPropertyDialog {
    Q_OBJECT
  public:
    explicit UnknownItemPropertyDialog(EmbedItemData *item);
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
};

//! The element holding the item's parameters (the item has at least one); the window rebuilds
//! the parameters from the document after writing.
class JORVAKGUI_EXPORT ParameterXMLPropertyDialog : public XMLPropertyDialog {
    Q_OBJECT
  public:
    explicit ParameterXMLPropertyDialog(EmbedItemData *item);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;

  private:
    xercesc::DOMElement *parametersElement() const;
};

}

#endif
