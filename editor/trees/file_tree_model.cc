/*
 * Appends a row for a file item and gives the item the index of that row.
 */
#include "editor/trees/file_tree_model.h"
#include "editor/core/file_item_data.h"

namespace JorvakGUI {

FileTreeModel::FileTreeModel(QObject *parent) : TreeModel(parent) {}

void FileTreeModel::createFileItem(FileItemData *file, const QModelIndex &parent) {
  file->setModelIndex(appendItem(file, parent));
}

}
