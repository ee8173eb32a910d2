/*
 * Builds the rows of the element tree by walking the model from the project down. Each create
 * method appends a row and stores its index in the object; for groups and objects it then calls
 * the matching update method, which reads that index back to add the containers and fill them.
 * Nested groups make createGroupItem and updateGroupItem call each other until a group has no
 * groups left. The stored index therefore has to be set before an update runs.
 */
#include "editor/trees/element_tree_model.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/project.h"
#include "editor/core/solver.h"
#include "editor/trees/container_items.h"

namespace JorvakGUI {

ElementTreeModel::ElementTreeModel(QObject *parent) : TreeModel(parent) {}

// Frames, like contours, links, constraints, observers and the solver, get no rows below their
// own.
void ElementTreeModel::createFrameItem(Frame *frame, const QModelIndex &parent) {
  frame->setModelIndex(appendItem(frame, parent));
}

void ElementTreeModel::createContourItem(Contour *contour, const QModelIndex &parent) {
  contour->setModelIndex(appendItem(contour, parent));
}

void ElementTreeModel::createGroupItem(Group *group, const QModelIndex &parent) {
  // The index must be stored before the update, which finds the group's row through it.
  group->setModelIndex(appendItem(group, parent));
  updateGroupItem(group);
}

void ElementTreeModel::createObjectItem(Object *object, const QModelIndex &parent) {
  object->setModelIndex(appendItem(object, parent));
  updateObjectItem(object);
}

void ElementTreeModel::createLinkItem(Link *link, const QModelIndex &parent) {
  link->setModelIndex(appendItem(link, parent));
}

void ElementTreeModel::createConstraintItem(Constraint *constraint, const QModelIndex &parent) {
  constraint->setModelIndex(appendItem(constraint, parent));
}

void ElementTreeModel::createObserverItem(Observer *observer, const QModelIndex &parent) {
  observer->setModelIndex(appendItem(observer, parent));
}

void ElementTreeModel::createSolverItem(Solver *solver, const QModelIndex &parent) {
  solver->setModelIndex(appendItem(solver, parent));
}

// Expects a model without top-level rows: the index stored is that of row 0, the same row
// updateProjectItem fills.
void ElementTreeModel::createProjectItem(Project *project, const QModelIndex &parent) {
  appendItem(project, parent);
  project->setModelIndex(index(0, 0, parent));
  updateProjectItem(project);
}

void ElementTreeModel::updateGroupItem(Group *g) {
  const QModelIndex p = g->getModelIndex();
  const int n = rowCount(p);
  TreeItem *item = getItem(p);
  // Seven rows are announced at once, n to n + 6; on an empty row that is 0 to 6. The list below
  // must hold as many entries, in the order in which the offsets n to n + 6 are used further down,
  // or children would land in the wrong container.
  beginInsertRows(p, n, n + 6);
  for (TreeItemData *c : std::initializer_list<TreeItemData *>{
         containerItemOf<FrameItemData>(g), containerItemOf<ContourItemData>(g), containerItemOf<GroupItemData>(g),
         containerItemOf<ObjectItemData>(g), containerItemOf<LinkItemData>(g),
         containerItemOf<ConstraintItemData>(g), containerItemOf<ObserverItemData>(g)})
    item->insertChildren(new TreeItem(c, item));
  endInsertRows();
  // Container indexes are taken only after endInsertRows, when the rows exist for the model and
  // its views. Each container is filled by its own further insertions.
  const QModelIndex frames = containerIndex(p, n);
  for (int i = 0; i < g->getNumberOfFrames(); ++i)
    createFrameItem(g->getFrame(i), frames);
  const QModelIndex contours = containerIndex(p, n + 1);
  for (int i = 0; i < g->getNumberOfContours(); ++i)
    createContourItem(g->getContour(i), contours);
  const QModelIndex groups = containerIndex(p, n + 2);
  for (int i = 0; i < g->getNumberOfGroups(); ++i)
    createGroupItem(g->getGroup(i), groups);
  const QModelIndex objects = containerIndex(p, n + 3);
  for (int i = 0; i < g->getNumberOfObjects(); ++i)
    createObjectItem(g->getObject(i), objects);
  const QModelIndex links = containerIndex(p, n + 4);
  for (int i = 0; i < g->getNumberOfLinks(); ++i)
    createLinkItem(g->getLink(i), links);
  const QModelIndex constraints = containerIndex(p, n + 5);
  for (int i = 0; i < g->getNumberOfConstraints(); ++i)
    createConstraintItem(g->getConstraint(i), constraints);
  const QModelIndex observers = containerIndex(p, n + 6);
  for (int i = 0; i < g->getNumberOfObservers(); ++i)
    createObserverItem(g->getObserver(i), observers);
}

void ElementTreeModel::updateObjectItem(Object *o) {
  // Only bodies show containers; another object stays a row without children.
  if (!dynamic_cast<Body *>(o))
    return;
  const QModelIndex p = o->getModelIndex();
  const int n = rowCount(p);
  TreeItem *item = getItem(p);
  // Two rows: on an empty body row, frames become row 0 and contours row 1.
  beginInsertRows(p, n, n + 1);
  item->insertChildren(new TreeItem(containerItemOf<FrameItemData>(o), item));
  item->insertChildren(new TreeItem(containerItemOf<ContourItemData>(o), item));
  endInsertRows();
  const QModelIndex frames = containerIndex(p, n);
  for (int i = 0; i < o->getNumberOfFrames(); ++i)
    createFrameItem(o->getFrame(i), frames);
  const QModelIndex contours = containerIndex(p, n + 1);
  for (int i = 0; i < o->getNumberOfContours(); ++i)
    createContourItem(o->getContour(i), contours);
}

void ElementTreeModel::updateProjectItem(Project *project) {
  const QModelIndex p = index(0, 0, QModelIndex());
  // The system goes first to become row 0; the solver, appended once the whole system is built,
  // becomes row 1.
  createGroupItem(project->getDynamicSystemSolver(), p);
  createSolverItem(project->getSolver(), p);
}

void ElementTreeModel::updateElementItem(EmbedItemData *item) {
  // A dynamic_cast of null gives null, so a null item falls through all three tests.
  if (auto *group = dynamic_cast<Group *>(item))
    updateGroupItem(group);
  else if (auto *object = dynamic_cast<Object *>(item))
    updateObjectItem(object);
  else if (auto *project = dynamic_cast<Project *>(item))
    updateProjectItem(project);
}

// The row must already exist. For a missing row index() is invalid, and getItem would then answer
// with the root item, whose data would receive the index.
QModelIndex ElementTreeModel::containerIndex(const QModelIndex &parent, int row) {
  QModelIndex i = index(row, 0, parent);
  getItem(i)->getItemData()->setModelIndex(i);
  return i;
}

}
