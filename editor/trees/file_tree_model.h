#ifndef JORVAKGUI_TREES_FILE_TREE_MODEL_H
#define JORVAKGUI_TREES_FILE_TREE_MODEL_H

// The flat list of the XML files the project references: one top-level row per file item.

#include "editor/trees/tree_model.h"

namespace JorvakGUI {

class FileItemData;

class JORVAKGUI_EXPORT FileTreeModel : public TreeModel {
  public:
    explicit FileTreeModel(QObject *parent = nullptr);
    //! Appends the file's row below `parent` (the invalid root index) and stores its index.
    void createFileItem(FileItemData *file, const QModelIndex &parent = QModelIndex());
};

}

#endif
