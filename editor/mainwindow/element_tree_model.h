#ifndef JORVAKGUI_MAINWINDOW_ELEMENT_TREE_MODEL_H
#define JORVAKGUI_MAINWINDOW_ELEMENT_TREE_MODEL_H

// A read-only item model of the element tree: the project, its system and solver, below every
// group its seven containers ("frames" ... "observers") and below every body its frames and
// contours, each holding the rows of its children. Each item with a row keeps the index of its
// row (column 0) in its item data. Two columns: the name and the type. Rows are built once per
// project; the editing operations that change the tree rebuild it.

#include "editor/core/export.h"
#include <memory>
#include <vector>
#include <QAbstractItemModel>
#include <QString>

namespace JorvakGUI {

class Element;
class Project;
class TreeItemData;

class JORVAKGUI_EXPORT ElementTreeModel : public QAbstractItemModel {
  public:
    explicit ElementTreeModel(QObject *parent = nullptr);
    ~ElementTreeModel() override;

    //! Shows the project (the rows of the previous one removed first).
    void setProject(Project *project);
    //! Removes every row; the items shown keep no index.
    void clear();
    //! The item data of a row: an element, the project or the solver; null for a container
    //! row and the invalid index.
    TreeItemData *getItem(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

  private:
    struct Node {
        TreeItemData *item = nullptr; // null for a container row
        QString name;                 // the container's name
        Node *parent = nullptr;
        int row = 0;
        std::vector<std::unique_ptr<Node>> children;
        Node *add(TreeItemData *item, const QString &name = QString());
    };
    void addElement(Node *node, Element *element);
    void storeIndices(Node *node, const QModelIndex &index);
    Node *nodeOf(const QModelIndex &index) const;

    Node root;
};

}

#endif
