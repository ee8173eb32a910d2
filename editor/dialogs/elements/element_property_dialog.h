#ifndef JORVAKGUI_DIALOGS_ELEMENTS_ELEMENT_PROPERTY_DIALOG_H
#define JORVAKGUI_DIALOGS_ELEMENTS_ELEMENT_PROPERTY_DIALOG_H

// The base of every model element's dialog: the name (the element's attribute), the plot
// features, the comment, and the element's plot attributes, which no row shows but every write
// puts back. A derived dialog's rows follow the base's: those entered with addRow are read and
// written here in the order of adding (base levels first, since their constructors run first),
// which is the schema's order; a dialog with rows of another kind reads and writes them after
// calling its direct base. Every row goes into the item's own element, before the reference
// node (the item's first container where the element holds containers).

#include "editor/dialogs/property_dialog.h"
#include "editor/core/namespaces.h"
#include <memory>
#include <vector>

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
    //! plot features, the kept plot attributes and the rows before `ref`; returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    Element *getElement() const { return element; }
    ExtWidget *getNameRow() const { return name; }
    const std::vector<ExtWidget *> &getRows() const { return rows; }
    ExtWidget *getPlotFeatureRow() const { return plotFeature; }
    CommentWidget *getCommentWidget() const { return comment; }

  protected:
    //! The item's own DOM element, where every row reads and writes.
    xercesc::DOMElement *own() const;
    //! Places the row in the tab and enters it in the order of reading and writing.
    ExtWidget *addRow(const QString &tab, ExtWidget *row);
    Element *element;
    ExtWidget *name;
    ExtWidget *plotFeature;
    CommentWidget *comment;
    std::unique_ptr<PlotAttributeStore> plotAttributes;

  private:
    std::vector<ExtWidget *> rows;
};

//! A mandatory row without an element of its own around `widget`, as the base's rows.
JORVAKGUI_EXPORT ExtWidget *plainRow(const QString &label, class Widget *widget);

}

#endif
