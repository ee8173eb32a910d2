#ifndef JORVAKGUI_TREES_ELEMENT_TREE_MODEL_H
#define JORVAKGUI_TREES_ELEMENT_TREE_MODEL_H

// The model of the element tree: the project (top-level row 0) with its system (row 0) and
// solver (row 1); below every group its seven container rows, always present ("frames",
// "contours", "groups", "objects", "links", "constraints", "observers"), below every body its
// "frames" and "contours"; each container holds the rows of its children in the order of the
// element's accessors. Every object with a row keeps the index of its row (column 0).
//
// The update operations only add rows: they are called on a row without children, just made
// or emptied by removeRows. A rebuild reuses the element's container items.

#include "editor/trees/tree_model.h"

namespace JorvakGUI {

class EmbedItemData;
class Frame;
class Contour;
class Group;
class Object;
class Link;
class Constraint;
class Observer;
class Solver;
class Project;

class JORVAKGUI_EXPORT ElementTreeModel : public TreeModel {
  public:
    explicit ElementTreeModel(QObject *parent = nullptr);

    //! Each appends the object's row below `parent` (a container row; the project row for
    //! the solver) and stores its index; groups and objects then get their rows below.
    void createFrameItem(Frame *frame, const QModelIndex &parent);
    void createContourItem(Contour *contour, const QModelIndex &parent);
    void createGroupItem(Group *group, const QModelIndex &parent);
    void createObjectItem(Object *object, const QModelIndex &parent);
    void createLinkItem(Link *link, const QModelIndex &parent);
    void createConstraintItem(Constraint *constraint, const QModelIndex &parent);
    void createObserverItem(Observer *observer, const QModelIndex &parent);
    void createSolverItem(Solver *solver, const QModelIndex &parent);
    //! The project's row below the invalid root index, then its system and solver.
    void createProjectItem(Project *project, const QModelIndex &parent = QModelIndex());

    //! The seven containers and the children below the group's row.
    void updateGroupItem(Group *group);
    //! A body's frames and contours; nothing for other objects.
    void updateObjectItem(Object *object);
    //! The system's and the solver's rows below top-level row 0.
    void updateProjectItem(Project *project);
    //! By the item's kind: group, object or project; nothing for null and other kinds.
    void updateElementItem(EmbedItemData *item);

  private:
    //! The container row's index, stored in its item.
    QModelIndex containerIndex(const QModelIndex &parent, int row);
};

}

#endif
