#ifndef GLIMRAGUI_GROUP_BUILDING_H
#define GLIMRAGUI_GROUP_BUILDING_H

// The drawing of a file's objects built one object at a time, for a window that answers its
// user between the steps: the top-level group is made under Group::ChildrenLater, and each
// step makes one object below it (a group again without its children, which follow) and
// shows the current frame's row of the bodies it made.

#include <cstddef>
#include <vector>
#include <QPointer>
#include "viewer/scene/export.h"

namespace GlimraGUI {

class Group;

class GLIMRAGUI_EXPORT GroupBuilding {
  public:
    explicit GroupBuilding(Group *top);
    //! Makes the next object; false once every one is made. A group deleted meanwhile (the
    //! user's doing) is left with what it had.
    bool step();

  private:
    struct Building {
        QPointer<Group> group;
        std::size_t next;
        // The children it had when it was made: those added since are drawn by their adder.
        std::size_t end;
    };
    void push(Group *group);
    std::vector<Building> building;
};

}

#endif
