#ifndef GLIMRAGUI_SLICED_OPENING_H
#define GLIMRAGUI_SLICED_OPENING_H

// The opening of a file as a top-level group in slices of the event loop
// (SceneContext::openFileInSlices): the description parsed on a thread of its own, then slices
// of about sliceMs that read the description's elements, open the objects' data and make
// their drawings (each body showing the current frame), each slice followed by the window's events; the group's drawing joins the
// scene whole, at the end (the tree shows its objects as they come). A reload that the file's writer
// asks for meanwhile ends it (superseded): nothing of it stays. A child of the window, it
// deletes itself at its end (the window deletes those under way before it goes).

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <QObject>
#include <QPointer>
#include "viewer/scene/background_task.h"
#include <xercesc/dom/DOMDocument.hpp>

class SoSeparator;

namespace Glimra {
class Group;
class GroupReading;
}

namespace GlimraGUI {

class Group;
class GroupBuilding;
class MainWindow;
struct FileNotifications;

class SlicedOpening : public QObject {
    Q_OBJECT

  public:
    using Done = std::function<void(Group *group, bool superseded)>;
    static constexpr int sliceMs = 30;

    SlicedOpening(MainWindow &window, std::string fileName, int ind, Done done);
    ~SlicedOpening() override;

  private:
    void parse(int afterMs);
    void takeParse();
    void readSlice();
    void buildSlice();
    void then(void (SlicedOpening::*slice)(), int afterMs = 0);
    //! Runs `step` (with the window's message streams) until it is done, true, or for a slice,
    //! false, `slice` following.
    bool stepsDone(const std::function<bool()> &step, void (SlicedOpening::*slice)());
    //! Whether the file's writer asked for it since the opening began.
    bool superseded();
    void fail(const std::exception &ex);
    void end(Group *shown, bool superseded);
    void deleteOnceReleased();

    MainWindow &window;
    const std::string fileName;
    const int ind;
    Done done;
    std::shared_ptr<FileNotifications> cell;
    std::shared_ptr<Glimra::Group> visualGroup;
    std::unique_ptr<BackgroundTask<std::shared_ptr<xercesc::DOMDocument>>> parsing;
    int parses = 0;
    std::unique_ptr<Glimra::GroupReading> reading;
    QPointer<Group> group;
    std::unique_ptr<GroupBuilding> building;
    // The group's drawing while it is made, out of the scene (referenced).
    SoSeparator *drawing{nullptr};
    // The description's release, a while for a large one, on a thread of its own too.
    std::unique_ptr<BackgroundTask<bool>> releasing;
};

}

#endif
