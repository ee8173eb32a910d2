// Viewer object of a visualisation group. A file opened by the main window is one top-level
// group; it also carries the file operations: refresh after the writer flushed, reload when the
// writer writes the file anew, unload, and the flush request.
#ifndef GLIMRAGUI_GROUP_H
#define GLIMRAGUI_GROUP_H

#include "viewer/scene/export.h"
#include "viewer/objects/object.h"
#include <cstddef>
#include <exception>
#include <functional>
#include <list>
#include <vector>

namespace Glimra {
class Group;
}

namespace GlimraGUI {

class SceneContext;

class GLIMRAGUI_EXPORT Group : public Object {
    Q_OBJECT

  public:
    Group(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~Group() override;

    //! While one lives, groups are made without their children (GroupBuilding makes them).
    class GLIMRAGUI_EXPORT ChildrenLater {
      public:
        ChildrenLater();
        ~ChildrenLater();
        ChildrenLater(const ChildrenLater &) = delete;
        ChildrenLater &operator=(const ChildrenLater &) = delete;

      private:
        bool before;
    };

    QString getInfo() override;
    virtual void update() {}

    // Asks for the class and name of a new object and appends it (no file is written).
    void newObjectSlot();
    // The file slots, for a file's top-level group. They run on the GUI thread; the signals
    // below are emitted by the HDF5 listener thread (queued connections).
    // The refresh of a file of many data sets takes a while: it runs in slices of about
    // refreshSliceMs on the event loop, the window answering between them, and ends with the
    // bodies shown at the first frame when the window is there; refreshes asked for while one
    // runs make one more, after it.
    void refreshFileSlot();
    // Unloads the file and opens it again at the same place; emits MainWindow::fileReloaded.
    // A top-level group is opened again once the file's writer lets readers in: this thread
    // never waits for it (it looks again every readablePoll milliseconds). A top-level group
    // of many objects takes a while to go and to come again: it leaves the tree and the scene
    // at once and is deleted in slices (its data file closes with the last), and the file is
    // opened again in slices (SceneContext::openFileInSlices), the window answering between
    // them; a writer that wants the file again meanwhile ends the opening, which then waits
    // for that writer's first row.
    void reloadFileSlot();
    // Deletes this group (and closes its file once nothing else holds it).
    void unloadFileSlot();
    // Ends the deletions in slices under way at once (before the window goes).
    static void deleteLeavingGroups();
    void requestFlush();
    // Run first by the destructor of a top-level group, so that its file's notifications stop
    // reaching it: its File may end after it (see DataFileRelease).
    void setForgetNotifications(std::function<void()> forget) { forgetNotifications = std::move(forget); }

    const std::shared_ptr<Glimra::Group> &getVisualGroup() const { return visualGroup; }

    static constexpr int readablePoll = 100;
    static constexpr int refreshSliceMs = 30;

  Q_SIGNALS:
    void reloadFileSignal();
    void refreshFileSignal();

  protected:
    void createProperties() override;

  private:
    // Opens the top-level groups of the file that wait to be opened again, as soon as it is
    // readable.
    static void reopenWhenReadable(SceneContext *mw, const QString &path);
    // Takes this group out of the tree and the scene and deletes it in slices.
    void deleteInSlices();
    // The groups being deleted in slices, the first first.
    struct Leaving;
    static std::list<Leaving> &leavingGroups();
    static void deleteSlice();
    // The next slice of the refresh under way.
    void refreshSlice();
    // Ends the refresh under way with the window's report of the file that does not read.
    void reportRefreshFailure(const std::exception &ex);

    // One step per body below: it shows the current frame.
    std::vector<std::function<void()>> showFrameSteps();

    // The refresh under way (empty: none) and how far it got; its last part shows the bodies
    // at the current frame (showingFrame).
    std::vector<std::function<void()>> refreshSteps;
    std::size_t refreshStepsDone = 0;
    bool refreshAgain = false;
    bool showingFrame = false;
    // Out of the tree and the scene, on its way out: it serves no notification of its file.
    bool leaving = false;

    std::shared_ptr<Glimra::Group> visualGroup;
    std::function<void()> forgetNotifications;
};

}

#endif
