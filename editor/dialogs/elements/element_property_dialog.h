#ifndef JORVAKGUI_DIALOGS_ELEMENTS_ELEMENT_PROPERTY_DIALOG_H
#define JORVAKGUI_DIALOGS_ELEMENTS_ELEMENT_PROPERTY_DIALOG_H

// The base of every model element's dialog: the name (the element's attribute), the plot
// features, the comment, and the element's plot attributes, which no row shows but every write
// puts back. A derived dialog adds its rows after the base's and reads and writes them in
// schema order after calling its direct base: each row into the item's own element, before the
// dialog's reference node (the item's first container where the element holds containers).

#include "editor/dialogs/property_dialog.h"
#include "editor/core/namespaces.h"
#include <memory>

namespace JorvakGUI {

class CommentWidget;
class Element;
class ExtWidget;
class PlotAttributeStore;

class JORVAKGUI_EXPORT ElementPropertyDialog : public EmbedItemPropertyDialog {
    Q_OBJECT
  public:
    explicit ElementPropertyDialog(Element *element);
    ~ElementPropertyDialog() override;
    //! Reads name, comment, plot features and plot attributes of the item's own element
    //! (whatever is passed); returns what was passed.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *parent) override;
    //! Clears what the item lets dialogs own, then writes the name, the comment (first), the
    //! plot features and the kept plot attributes before `ref`; returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    Element *getElement() const { return element; }
    ExtWidget *getNameRow() const { return name; }
    ExtWidget *getPlotFeatureRow() const { return plotFeature; }
    CommentWidget *getCommentWidget() const { return comment; }

  protected:
    //! The item's own DOM element, where every row reads and writes.
    xercesc::DOMElement *own() const;
    Element *element;
    ExtWidget *name;
    ExtWidget *plotFeature;
    CommentWidget *comment;
    std::unique_ptr<PlotAttributeStore> plotAttributes;
};

//! A mandatory row without an element of its own around `widget`, as the base's rows.
JORVAKGUI_EXPORT ExtWidget *plainRow(const QString &label, class Widget *widget);

}

#endif
