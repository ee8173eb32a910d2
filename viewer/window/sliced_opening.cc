/*
 * Opens a file as a chain of short steps on the event loop, so the window stays responsive
 * meanwhile. The chain runs parse, takeParse, readSlice, buildSlice, and each link posts the next
 * one through a single-shot timer. Whatever happens, it leaves through end(), which releases the
 * readers, calls the callback and arranges the deletion. The parsing and the release of the parsed
 * document run as background tasks, which this object owns and polls.
 */
#include "viewer/window/sliced_opening.h"

#include <utility>
#include <QElapsedTimer>
#include <QTimer>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include "viewer/objects/data_file_release.h"
#include "viewer/objects/group.h"
#include "viewer/objects/group_building.h"
#include "viewer/objects/object_factory.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/widgets/touch_tree_widget.h"
#include "viewer/window/file_notifications.h"
#include "viewer/window/mainwindow.h"
#include "visualisation/group.h"
#include "visualisation/group_reading.h"

namespace GlimraGUI {

void MainWindow::openFileInSlices(const std::string &fileName, int ind,
                                  const std::function<void(Group *group, bool superseded)> &done) {
  // The pointer is not kept: the object is a child of the window and deletes itself when done.
  new SlicedOpening(*this, fileName, ind, done);
}

SlicedOpening::SlicedOpening(MainWindow &window_, std::string fileName_, int ind_, Done done_)
    : QObject(&window_), window(window_), fileName(std::move(fileName_)), ind(ind_), done(std::move(done_)),
      cell(std::make_shared<FileNotifications>()), visualGroup(window.newVisualGroup(fileName, cell)) {
  // Posts a timer even with a delay of 0, so the constructor returns before any work starts and
  // the callback cannot run inside it.
  parse(0);
}

SlicedOpening::~SlicedOpening() {
  if (drawing)
    drawing->unref();
}

void SlicedOpening::then(void (SlicedOpening::*slice)(), int afterMs) {
  // With this as the context object, a pending slice is dropped if the opening is destroyed first.
  QTimer::singleShot(afterMs, this, [this, slice] { (this->*slice)(); });
}

void SlicedOpening::parse(int afterMs) {
  QTimer::singleShot(afterMs, this, [this] {
    // The task gets its own copy of the name and never touches this object from the other thread.
    const std::string file = fileName;
    parsing = std::make_unique<BackgroundTask<std::shared_ptr<xercesc::DOMDocument>>>(
      [file] { return Glimra::GroupReading::parse(file); });
    takeParse();
  });
}

bool SlicedOpening::superseded() {
  // The flag in the shared cell is read under the window's notification mutex, as it may be set
  // while the opening is under way.
  std::lock_guard<std::mutex> lock(window.fileNotifyMutex);
  return cell->pendingReload;
}

void SlicedOpening::takeParse() {
  if (!parsing->isDone()) {
    then(&SlicedOpening::takeParse, 5);
    return;
  }
  try {
    std::shared_ptr<xercesc::DOMDocument> doc = parsing->take();
    parsing.reset();
    talvix::AdoptCurrentMessageStreamsUntilScopeExit adopt(&window);
    // True on the first pass only. After a repeated parse the reading is kept and is just offered
    // the new document.
    if (!reading) {
      // The parse took a while: a writer that wants the file since is waited for with the rest.
      if (!DataFileRelease::openableNow(Glimra::Group::dataFileName(fileName))) {
        end(nullptr, true);
        return;
      }
      Glimra::Group::ReadWithoutWaiting freeThread;
      reading = std::make_unique<Glimra::GroupReading>(visualGroup);
      if (visualGroup->isDataFileNotReady()) {
        end(nullptr, true);
        return;
      }
    }
    // A run renames its description right after its data: one read between the two finds the
    // new data beside the last description, and the new description a moment later.
    if (!reading->describedBy(std::move(doc)) && parses++ < 100) {
      // Tried again at most 100 times, with 20 ms before each, so about 2 s plus the parsing
      // itself. After that the reading goes on with the last document it was given.
      parse(20);
      return;
    }
  } catch (const std::exception &ex) {
    fail(ex);
    return;
  }
  then(&SlicedOpening::readSlice);
}

bool SlicedOpening::stepsDone(const std::function<bool()> &step, void (SlicedOpening::*slice)()) {
  // The clock is checked after a step, so each call makes progress and a long step can overrun the
  // slice. With steps of 12 ms and a limit of 30, the third one ends the slice at 36 ms.
  QElapsedTimer clock;
  clock.start();
  talvix::AdoptCurrentMessageStreamsUntilScopeExit adopt(&window);
  while (step())
    if (clock.elapsed() >= sliceMs) {
      then(slice);
      return false;
    }
  return true;
}

void SlicedOpening::readSlice() {
  if (superseded()) {
    end(nullptr, true);
    return;
  }
  try {
    if (!stepsDone([this] { return reading->step(); }, &SlicedOpening::readSlice))
      return;
    // The document is moved into the task and destroyed on its thread, which keeps a long release
    // off the event loop.
    releasing = std::make_unique<BackgroundTask<bool>>([doc = reading->takeDocument()]() mutable {
      doc.reset();
      return true;
    });
    reading.reset();
    window.reportReadProblems(*visualGroup, fileName);
    Group::ChildrenLater later;
    drawing = new SoSeparator;
    // Holds a reference of our own, since the drawing has no parent in the scene that would keep
    // it alive.
    drawing->ref();
    group = dynamic_cast<Group *>(ObjectFactory::create(visualGroup, window.objectTree->invisibleRootItem(), drawing, ind));
    if (!group)
      throw std::runtime_error("the file holds no group");
    building = std::make_unique<GroupBuilding>(group);
  } catch (const std::exception &ex) {
    fail(ex);
    return;
  }
  then(&SlicedOpening::buildSlice);
}

void SlicedOpening::buildSlice() {
  // The QPointer turns null by itself when the group is deleted between two slices, so this test
  // must come before any use of it.
  if (!group) { // deleted by the user meanwhile
    end(nullptr, false);
    return;
  }
  if (superseded()) {
    group->unloadFileSlot();
    end(nullptr, true);
    return;
  }
  try {
    if (!stepsDone([this] { return building->step(); }, &SlicedOpening::buildSlice))
      return;
    window.nameAndConnect(group, fileName, cell);
    // Drawn whole, at once: the view draws no scene of half the objects between the slices.
    window.sceneRoot->addChild(group->getObjectSwitch());
    // Emptied only after the scene has taken the object switch: in the other order the switch
    // could lose its last reference.
    drawing->removeAllChildren();
  } catch (const std::exception &ex) {
    group->unloadFileSlot();
    fail(ex);
    return;
  }
  window.showFileAdded(MainWindow::FrameOfBodies::shown);
  // Objects selected while it was outside the scene are highlighted now it is in.
  window.selectionChanged();
  end(group, false);
}

void SlicedOpening::fail(const std::exception &ex) {
  ++window.openErrors;
  window.reportError(
    QString("Cannot open file %1: %2").arg(QString::fromStdString(fileName), QString::fromUtf8(ex.what())));
  end(nullptr, false);
}

void SlicedOpening::end(Group *shown, bool superseded_) {
  // Both are released before the use count is read, as a reference held by them would make the
  // group look as if it were still in use.
  building.reset();
  reading.reset();
  // Its file closes here unless the group shown holds it.
  if (visualGroup.use_count() == 1)
    DataFileRelease::release(std::move(visualGroup->getHDF5File()));
  visualGroup.reset();
  // Moved to a local so that the callback does not depend on this object's member. The deletion
  // arranged next is deferred to the event loop, so the object still exists while the callback
  // runs.
  const Done tell = std::move(done);
  deleteOnceReleased();
  tell(shown, superseded_);
}

void SlicedOpening::deleteOnceReleased() {
  // This object owns the release task, so it stays until that thread has finished, looking again
  // every 20 ms.
  if (releasing && !releasing->isDone()) {
    QTimer::singleShot(20, this, [this] { deleteOnceReleased(); });
    return;
  }
  deleteLater();
}

}
