#ifndef GLIMRAGUI_FILE_NOTIFICATIONS_H
#define GLIMRAGUI_FILE_NOTIFICATIONS_H

// The link between a data file's listener thread and the file's viewer group (guarded by the
// window's fileNotifyMutex). The group is set once it exists; notifications that come before
// are kept and delivered then (a reload asked for meanwhile also ends a sliced opening).

namespace GlimraGUI {

class Group;

struct FileNotifications {
    Group *group{nullptr};
    bool pendingReload{false};
    bool pendingRefresh{false};
};

}

#endif
