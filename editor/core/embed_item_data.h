#ifndef JORVAKGUI_CORE_EMBED_ITEM_DATA_H
#define JORVAKGUI_CORE_EMBED_ITEM_DATA_H

// The base of every item that stands for one XML element of the model (elements, the project,
// the solver). It keeps the element and its Embed wrapper (Plexary namespace), creates the
// wrapper and the parameter element on demand and removes a wrapper that carries nothing,
// owns the item's parameters, records the referenced files it depends on, computes the name
// and comment of its row and prepares its part of the runner's copy of the project.
// The item points into the DOM and owns no node of it.

#include "editor/core/tree_item_data.h"
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

class QDialog;

namespace JorvakGUI {

class FileItemData;
class Parameter;
class Parameters;

class JORVAKGUI_EXPORT EmbedItemData : public TreeItemData {
  public:
    EmbedItemData();
    //! Deletes the parameters and their row, then leaves the reference lists of its files.
    ~EmbedItemData() override;

    QString getName() const override { return name; }
    QString getValue() const override { return ""; }
    QString getReference() const override;
    QString getComment() const override { return comment; }
    bool hasReference() const override { return fileItem != nullptr; }

    //! Builds the item's content from its element; here: updateName().
    virtual void create();
    virtual void clear() {}
    virtual EmbedItemData *getEmbedItemParent() { return nullptr; }
    //! Removes every child node of the element (before a property dialog rewrites it).
    virtual void removeXMLElements();
    //! The wrapper, created around the element when missing.
    virtual xercesc::DOMElement *createEmbedXMLElement();
    //! Removes a wrapper that carries no attribute of its own and the item no parameter.
    virtual void maybeRemoveEmbedXMLElement();
    virtual void setDedicatedFileItem(FileItemData *file) { dedicatedFileItem = file; }
    virtual void setDedicatedParameterFileItem(FileItemData *file) { dedicatedParameterFileItem = file; }
    //! The item whose own href brought in the file this item is stored in.
    virtual EmbedItemData *getDedicatedItem() { return this; }
    //! Prepares the item's element e of the runner's copy: inlines what href and
    //! parameterHref reference (from the editor's documents, unsaved edits included) and
    //! returns the copy of the item's element. Throws std::runtime_error when e does not
    //! match the item.
    virtual xercesc::DOMElement *processIDAndHref(xercesc::DOMElement *e);
    virtual void updateStatus() {}
    //! A new property dialog owned by the caller (null until the dialogs exist).
    virtual QDialog *createPropertyDialog() { return nullptr; }
    virtual void updateNames() { updateName(); }
    virtual void updateValues();

    xercesc::DOMElement *getXMLElement() const { return element; }
    void setXMLElement(xercesc::DOMElement *e) { element = e; }
    xercesc::DOMElement *getEmbedXMLElement() const { return embed; }
    void setEmbedXMLElement(xercesc::DOMElement *e) { embed = e; }
    FileItemData *getFileItem() const { return fileItem; }
    FileItemData *getParameterFileItem() const { return parameterFileItem; }
    FileItemData *getDedicatedFileItem() const { return dedicatedFileItem; }
    FileItemData *getDedicatedParameterFileItem() const { return dedicatedParameterFileItem; }
    int getNumberOfParameters() const { return static_cast<int>(parameters.size()); }
    Parameter *getParameter(int i) const { return parameters[i]; }
    Parameters *getParametersItem() const { return parametersItem; }

    //! Name and comment from the DOM; a name with '{' is evaluated for every instance. An item
    //! without an element of its own (a built-in frame) keeps both.
    void updateName();
    //! False exactly when the wrapper's count reads "0".
    bool isActive() const;
    //! The enclosing embed items, outermost first (without the item itself).
    std::vector<EmbedItemData *> getEmbedItemParents();
    //! The element holding the item's parameter elements, created when missing.
    xercesc::DOMElement *createParameterXMLElement();
    bool hasParameterXMLElement() const;
    //! Creates the parameter objects from the parameter element, if there is one (nothing in
    //! the document changes). Nothing is added when the factory throws.
    void createParameters();
    void addParameter(Parameter *parameter);
    //! Removes the parameter from the list and deletes it (also when it was not listed).
    void removeParameter(Parameter *parameter);
    void clearParameters();
    int getIndexOfParameter(const Parameter *parameter) const;
    void setFileItem(FileItemData *file);
    //! Leaves the reference list of the current parameter file (unless it is `file` itself)
    //! and joins that of `file`.
    void setParameterFileItem(FileItemData *file);
    //! Takes the item's XML out of the document (the wrapper too when `removeEmbed`); the
    //! removed nodes are kept, not released.
    void removeXMLElement(bool removeEmbed = true);

  protected:
    QString name;
    QString comment;
    std::vector<Parameter *> parameters;
    xercesc::DOMElement *element = nullptr;
    xercesc::DOMElement *embed = nullptr;
    Parameters *parametersItem;
    FileItemData *fileItem = nullptr;
    FileItemData *parameterFileItem = nullptr;
    FileItemData *dedicatedFileItem = nullptr;
    FileItemData *dedicatedParameterFileItem = nullptr;
};

//! Whether the element is `Embed` of the Plexary namespace.
JORVAKGUI_EXPORT bool isEmbedElement(const xercesc::DOMElement *e);
//! Removes the text node right before `node`, if there is one (the indentation of a file).
JORVAKGUI_EXPORT void removePrecedingText(xercesc::DOMNode *node);
//! A new element in the document that owns (or is) `parent`.
JORVAKGUI_EXPORT xercesc::DOMElement *createElementFor(xercesc::DOMNode *parent, const Plexary::FQN &name);

}

#endif
