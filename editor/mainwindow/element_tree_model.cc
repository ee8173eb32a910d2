/*
 * Builds a tree of nodes from a project and answers Qt's item model calls from it. setProject
 * removes the old rows, builds the new tree aside, moves it under the root and then stores in the
 * items the indices of their rows. An index carries the pointer of its node, so the calls that
 * take an index reach the node without a search. The nodes do not own the item data they point to,
 * and data reads it at each call, so the rows must go before the items do.
 */
#include "editor/mainwindow/element_tree_model.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/group.h"
#include "editor/core/kinds.h"
#include "editor/core/project.h"
#include "editor/core/solver.h"

namespace JorvakGUI {

namespace {

// The child containers of an element, in the order of their rows: a group has all seven, an
// object that keeps frames (a body) the first two.
struct Container {
    const char *name;
    int (*count)(Element *);
    Element *(*child)(Element *, int);
};
// containersOf returns how many entries from the start of this table apply, so frames and contours
// must stay the first two and a new entry needs the counts there changed.
const Container containers[] = {
  {"frames", [](Element *e) { return e->getNumberOfFrames(); }, [](Element *e, int i) -> Element * { return e->getFrame(i); }},
  {"contours", [](Element *e) { return e->getNumberOfContours(); }, [](Element *e, int i) -> Element * { return e->getContour(i); }},
  {"groups", [](Element *e) { return e->getNumberOfGroups(); }, [](Element *e, int i) -> Element * { return e->getGroup(i); }},
  {"objects", [](Element *e) { return e->getNumberOfObjects(); }, [](Element *e, int i) -> Element * { return e->getObject(i); }},
  {"links", [](Element *e) { return e->getNumberOfLinks(); }, [](Element *e, int i) -> Element * { return e->getLink(i); }},
  {"constraints", [](Element *e) { return e->getNumberOfConstraints(); },
   [](Element *e, int i) -> Element * { return e->getConstraint(i); }},
  {"observers", [](Element *e) { return e->getNumberOfObservers(); }, [](Element *e, int i) -> Element * { return e->getObserver(i); }},
};

// The length of the part of the table that applies to the element. An object without an XML
// element for its frames gets 0 and so no container rows, as does any other kind, such as a frame
// or a link.
int containersOf(Element *element) {
  if (dynamic_cast<Group *>(element))
    return 7;
  if (dynamic_cast<Object *>(element) && element->getXMLFrames())
    return 2;
  return 0;
}

}

// Appends a child whose row is its place in the vector: the third child gets row 2. Nodes are held
// by pointer, so a growing vector moves only the pointers, and node addresses kept in parent links
// and indices stay good.
ElementTreeModel::Node *ElementTreeModel::Node::add(TreeItemData *item_, const QString &name_) {
  auto node = std::make_unique<Node>();
  node->item = item_;
  node->name = name_;
  node->parent = this;
  node->row = static_cast<int>(children.size());
  children.push_back(std::move(node));
  return children.back().get();
}

ElementTreeModel::ElementTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

ElementTreeModel::~ElementTreeModel() = default;

// Adds the element's row, below it one row for each container that applies, and recurses into
// their children. Empty containers get a row as well, so a group's "links" is row 4 whatever the
// group holds.
void ElementTreeModel::addElement(Node *node, Element *element) {
  Node *row = node->add(element);
  const int n = containersOf(element);
  for (int c = 0; c < n; ++c) {
    Node *container = row->add(nullptr, containers[c].name);
    const int children = containers[c].count(element);
    for (int i = 0; i < children; ++i)
      addElement(container, containers[c].child(element, i));
  }
}

// Container rows have no item to store an index in, but their index is still handed down as the
// parent of the rows below them.
void ElementTreeModel::storeIndices(Node *node, const QModelIndex &parentIndex) {
  for (auto &child : node->children) {
    QModelIndex i = index(child->row, 0, parentIndex);
    if (child->item)
      child->item->setModelIndex(i);
    storeIndices(child.get(), i);
  }
}

void ElementTreeModel::setProject(Project *project) {
  clear();
  if (!project)
    return;
  // The whole tree is built aside and inserted as one top-level row.
  Node built;
  // The project is the single top-level row. Below it the system is row 0 and the solver row 1;
  // without a system the solver is row 0.
  Node *p = built.add(project);
  if (project->getDynamicSystemSolver())
    addElement(p, project->getDynamicSystemSolver());
  if (project->getSolver())
    p->add(project->getSolver());
  beginInsertRows(QModelIndex(), 0, 0);
  root.children = std::move(built.children);
  // The moved top-level node still points to the local `built`, which ends with this function.
  // Deeper nodes need no change, as their parents did not move.
  for (auto &child : root.children)
    child->parent = &root;
  endInsertRows();
  // Only now: index looks the rows up from the root, which was empty until the move.
  storeIndices(&root, QModelIndex());
}

void ElementTreeModel::clear() {
  // With no rows the range below would run from 0 to -1, which beginRemoveRows does not accept.
  if (root.children.empty())
    return;
  beginRemoveRows(QModelIndex(), 0, static_cast<int>(root.children.size()) - 1);
  root.children.clear();
  endRemoveRows();
}

// The invalid index stands for the root, as Qt's views use it for the parent of the top-level
// rows. The cast is needed because a const method hands out the root as a plain Node pointer.
ElementTreeModel::Node *ElementTreeModel::nodeOf(const QModelIndex &i) const {
  return i.isValid() ? static_cast<Node *>(i.internalPointer()) : const_cast<Node *>(&root);
}

TreeItemData *ElementTreeModel::getItem(const QModelIndex &i) const { return i.isValid() ? nodeOf(i)->item : nullptr; }

// Both columns of a row carry the same node; only column 0 may be a parent. A row or column out of
// range gives the invalid index.
QModelIndex ElementTreeModel::index(int row, int column, const QModelIndex &parentIndex) const {
  if (column < 0 || column >= 2 || row < 0 || (parentIndex.isValid() && parentIndex.column() != 0))
    return QModelIndex();
  Node *p = nodeOf(parentIndex);
  if (row >= static_cast<int>(p->children.size()))
    return QModelIndex();
  return createIndex(row, column, p->children[row].get());
}

QModelIndex ElementTreeModel::parent(const QModelIndex &child) const {
  if (!child.isValid())
    return QModelIndex();
  Node *p = nodeOf(child)->parent;
  // A top-level row has the invalid index as its parent, so the root itself never gets an index.
  if (!p || p == &root)
    return QModelIndex();
  return createIndex(p->row, 0, p);
}

int ElementTreeModel::rowCount(const QModelIndex &parentIndex) const {
  // Only the first column has children.
  if (parentIndex.isValid() && parentIndex.column() != 0)
    return 0;
  return static_cast<int>(nodeOf(parentIndex)->children.size());
}

int ElementTreeModel::columnCount(const QModelIndex &) const { return 2; }

QVariant ElementTreeModel::data(const QModelIndex &i, int role) const {
  if (!i.isValid())
    return QVariant();
  const Node *n = nodeOf(i);
  if (role == Qt::DisplayRole) {
    if (i.column() == 0)
      return n->item ? n->item->getName() : n->name;
    return n->item ? n->item->getType() : QString();
  }
  if (role == Qt::DecorationRole && i.column() == 0 && n->item && !n->item->getIcon().isNull())
    return n->item->getIcon();
  // The enabled state of the row. A container has none of its own and takes that of the element it
  // belongs to, so "frames" of a disabled body reads as disabled too.
  if (role == Qt::UserRole)
    return n->item ? n->item->getEnabled() : (n->parent && n->parent->item ? n->parent->item->getEnabled() : true);
  return QVariant();
}

QVariant ElementTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
    return section == 0 ? QString("Name") : QString("Type");
  return QVariant();
}

Qt::ItemFlags ElementTreeModel::flags(const QModelIndex &i) const {
  return i.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}
