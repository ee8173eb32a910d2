#ifndef JORVAKGUI_CORE_FILE_ITEM_DATA_H
#define JORVAKGUI_CORE_FILE_ITEM_DATA_H

// A file referenced by an href or parameterHref of the model: the row of the file tree and the
// list of the items that reference it. The document stays with the window's parser. When the
// last reference goes, the window removes and deletes the file item.

#include "editor/core/tree_item_data.h"
#include <vector>
#include <QFileInfo>
#include <xercesc/dom/DOMDocument.hpp>

namespace JorvakGUI {

class EmbedItemData;

class JORVAKGUI_EXPORT FileItemData : public TreeItemData {
  public:
    //! The file of the document's URI; its name relative to the project file's directory.
    explicit FileItemData(xercesc::DOMDocument *doc);

    QString getType() const override { return type; }
    QString getName() const override { return modified ? name + "*" : name; }
    QString getValue() const override { return QString::number(references.size()); }

    xercesc::DOMDocument *getXMLDocument() const { return document; }
    xercesc::DOMElement *getXMLElement() const { return document->getDocumentElement(); }
    const QFileInfo &getFileInfo() const { return fileInfo; }
    const std::vector<EmbedItemData *> &getReferences() const { return references; }
    void addReference(EmbedItemData *item) { references.push_back(item); }
    //! Forgets one reference of the item; with none left the window deletes this file item
    //! (do not use it afterwards). An item that does not reference the file changes nothing.
    void removeReference(EmbedItemData *item);
    bool getModified() const { return modified; }
    //! The file's unsaved mark; the window learns of each change.
    void setModified(bool m);

  private:
    xercesc::DOMDocument *document;
    QFileInfo fileInfo;
    std::vector<EmbedItemData *> references;
    bool modified = false;
    QString name;
    QString type;
};

//! The local file a document was read from (its URI as a plain path, file:// or
//! plexaryfile:// URL: no other decoding, so '#', '?' and '%' stay part of the name).
JORVAKGUI_EXPORT QString documentFile(const xercesc::DOMDocument *doc);

}

#endif
