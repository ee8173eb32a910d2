#include "viewer/objects/group.h"

#include <algorithm>
#include <list>
#include <set>
#include <utility>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include "viewer/objects/body.h"
#include "viewer/objects/compound_rigid_body.h"
#include "viewer/objects/data_file_release.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/scene/scene_context.h"
#include "viewer/objects/object_factory.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/widgets/touch_tree_widget.h"
#include "viewer/scene/utils.h"
#include "visualisation/arrow.h"
#include "visualisation/compound_rigid_body.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"
#include "timeseries/file.h"

namespace GlimraGUI {

namespace {
bool childrenLater = false;
}

Group::ChildrenLater::ChildrenLater() : before(childrenLater) { childrenLater = true; }

Group::ChildrenLater::~ChildrenLater() { childrenLater = before; }

Group::Group(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind)
    : Object(obj, parentItem, soParent, ind), visualGroup(std::static_pointer_cast<Glimra::Group>(obj)) {
  connect(this, &Group::reloadFileSignal, this, &Group::reloadFileSlot);
  connect(this, &Group::refreshFileSignal, this, &Group::refreshFileSlot);
  setIconFile("group.svg");
  if (treeWidget())
    setExpanded(visualGroup->getExpand());

  if (childrenLater)
    return;
  const std::vector<std::shared_ptr<Glimra::Object>> children = visualGroup->getObjects();
  for (const auto &child : children) {
    auto childGroup = std::dynamic_pointer_cast<Glimra::Group>(child);
    if (childGroup && childGroup->getObjects().empty())
      continue;
    ObjectFactory::create(child, this, objectSeparator, -1);
  }
}

Group::~Group() {
  // A refresh that was showing the bodies lets go of the 3D views' redraws.
  if (showingFrame)
    if (SceneContext *mw = SceneContext::current())
      mw->holdRedraws(false);
  if (forgetNotifications)
    forgetNotifications();
  // The file's data sets are closed, or go with the group: nothing reads it after this.
  if (visualGroup && !visualGroup->getParent().lock())
    DataFileRelease::release(std::move(visualGroup->getHDF5File()));
  visualGroup.reset();
}

QString Group::getInfo() { return Object::getInfo() + childCountInfo(); }

void Group::createProperties() {
  Object::createProperties();
  addNewChildAction("Create new Object", [](Object *owner) {
    if (auto *g = dynamic_cast<Group *>(owner))
      g->newObjectSlot();
  });
  if (!clone)
    properties->updateHeader();
}

namespace {

// The classes a user can add: those the viewer can show.
const std::vector<Utils::FactoryEntry> &offeredClasses() {
  static const std::vector<Utils::FactoryEntry> table = [] {
    std::vector<Utils::FactoryEntry> t = {
      Utils::factoryEntry<Glimra::Arrow>("Arrow", "arrow.svg"),
      Utils::factoryEntry<Glimra::CompoundRigidBody>("CompoundRigidBody", "compoundrigidbody.svg")};
    const auto &bodies = CompoundRigidBody::offeredBodies();
    t.insert(t.end(), bodies.begin(), bodies.end());
    t.push_back(Utils::factoryEntry<Glimra::Group>("Group", "group.svg"));
    return t;
  }();
  return table;
}

}

void Group::newObjectSlot() {
  std::vector<std::string> names;
  for (const auto &child : visualGroup->getObjects())
    names.push_back(child->getName());
  addNewChild(offeredClasses(), names, "Create new Object", objectSeparator,
              [this](const std::shared_ptr<Glimra::Object> &obj) { visualGroup->addObject(obj); });
}

void Group::refreshFileSlot() {
  if (leaving)
    return;
  // The pass under way goes on (what it refreshed already may miss this flush): one more pass
  // follows it. Started over, a pass would never end while flushes come faster than it.
  if (!refreshSteps.empty()) {
    refreshAgain = true;
    return;
  }
  refreshAgain = false;
  // A slot: a data file that no longer reads (cut short under the reader) is reported here.
  try {
    refreshSteps = visualGroup->refreshSteps();
  } catch (const std::exception &ex) {
    reportRefreshFailure(ex);
    return;
  }
  refreshStepsDone = 0;
  refreshSlice();
}

void Group::reportRefreshFailure(const std::exception &ex) {
  refreshSteps.clear();
  refreshAgain = false;
  if (std::exchange(showingFrame, false))
    SceneContext::current()->holdRedraws(false);
  SceneContext::current()->reportError(QString("Cannot refresh the data file of %1: %2")
                                         .arg(QString::fromStdString(visualGroup->getFileName()), QString::fromUtf8(ex.what())));
}

void Group::refreshSlice() {
  if (leaving)
    return;
  QElapsedTimer slice;
  slice.start();
  try {
    while (refreshStepsDone < refreshSteps.size()) {
      refreshSteps[refreshStepsDone++]();
      if (refreshStepsDone < refreshSteps.size() && slice.elapsed() >= refreshSliceMs) {
        // Deleted (unloaded, reloaded), the group takes the rest of its refresh along.
        QTimer::singleShot(0, this, [this] { refreshSlice(); });
        return;
      }
    }
  } catch (const std::exception &ex) {
    reportRefreshFailure(ex);
    return;
  }
  SceneContext *mw = SceneContext::current();
  if (!showingFrame && mw->frameField->getValue() == 0 && !visualGroup->getParent().lock()) {
    // At the first frame the bodies show the rows that came (the first, for a body that had
    // none) one by one in further slices: a change of the frame would have every body of the
    // scene read its row within one turn of the event loop.
    showingFrame = true;
    refreshSteps = showFrameSteps();
    refreshStepsDone = 0;
    // Each slice moves bodies: the 3D views draw them once all are shown.
    mw->holdRedraws(true);
    QTimer::singleShot(0, this, [this] { refreshSlice(); });
    return;
  }
  refreshSteps.clear();
  if (std::exchange(showingFrame, false)) {
    mw->showFrameControls();
    mw->holdRedraws(false);
  }
  if (refreshAgain)
    refreshFileSlot();
}

std::vector<std::function<void()>> Group::showFrameSteps() {
  std::vector<std::function<void()>> steps;
  Utils::visitTreeWidgetItems<Object *>(this, [&steps](Object *o) {
    if (auto *body = dynamic_cast<Body *>(o))
      steps.emplace_back([shown = QPointer<Body>(body)] {
        if (shown)
          shown->showFrame();
      });
  });
  return steps;
}

void Group::unloadFileSlot() {
  SceneContext::current()->timeReferenceBody.reset();
  delete this;
}

namespace {

// A top-level group that let go of its file for a new writer and waits to be opened again.
struct PendingReopen {
    std::string fileName;
    QString absolutePath;
    int index;
};

std::vector<PendingReopen> &pendingReopens() {
  static std::vector<PendingReopen> pending;
  return pending;
}

QString absolutePath(const std::string &fileName) {
  return QFileInfo(QString::fromStdString(fileName)).absoluteFilePath();
}

// Whether a top-level group of the object list still reads the file.
bool fileStillRead(SceneContext *mw, const QString &path) {
  for (int i = 0; i < mw->objectList()->topLevelItemCount(); ++i)
    if (auto *g = dynamic_cast<Group *>(mw->objectList()->topLevelItem(i)))
      if (absolutePath(g->getVisualGroup()->getFileName()) == path)
        return true;
  return false;
}

// Whether the data file of the visualisation file may be read now: no writer holds it, or its
// writer has made it readable (written its first row), and the File that read it last has
// ended. Asked of the file's block as it is: polled on this thread while the writer writes, it
// never waits for the writer's locks nor calls HDF5 (the open that follows finds out the rest).
bool readableNow(const QString &xmlFile) {
  return DataFileRelease::openableNow(Glimra::Group::dataFileName(xmlFile.toStdString()));
}

// Opens the file again at its place below a parent group, at once; false when its writer made
// it unreadable in the meantime (nothing is opened then).
bool reopenBelow(SceneContext *mw, const std::string &fileName, QTreeWidgetItem *parentItem, SoGroup *soParent,
                 int index) {
  {
    Glimra::Group::ReadWithoutWaiting freeThread;
    mw->openFile(fileName, parentItem, soParent, index);
  }
  QTreeWidgetItem *item = index >= 0 && index < parentItem->childCount() ? parentItem->child(index) : nullptr;
  auto *group = dynamic_cast<Group *>(item);
  if (group && group->getVisualGroup()->isDataFileNotReady()) {
    group->unloadFileSlot();
    return false;
  }
  mw->objectList()->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
  mw->notifyFileReloaded(item);
  return true;
}

// The files being opened again in slices: one group at a time each.
std::set<QString> &filesBeingReopened() {
  static std::set<QString> opening;
  return opening;
}

}

void Group::reloadFileSlot() {
  if (leaving)
    return;
  SceneContext *mw = SceneContext::current();
  const std::string fileName = text(0).toUtf8().toStdString();
  QTreeWidgetItem *parentItem = QTreeWidgetItem::parent();
  const int index = parentItem ? parentItem->indexOfChild(this) : mw->objectList()->indexOfTopLevelItem(this);
  auto *parentObject = dynamic_cast<Object *>(parentItem);
  SoGroup *soParent = parentObject ? parentObject->getObjectSeparator() : nullptr;
  const QString path = absolutePath(visualGroup->getFileName());
  if (parentItem) {
    unloadFileSlot();
    // This group is gone from here on.
    reopenBelow(mw, fileName, parentItem, soParent, index);
    return;
  }
  deleteInSlices();
  // The new writer waits until every reader of the file has let go. While another top-level
  // group still reads it, opening the file again here would block this (the GUI) thread
  // before that group's own reload could run: the last group to let go opens them all, in
  // the reverse order of their unloading, so that each gets its place back.
  pendingReopens().push_back({fileName, path, index});
  if (fileStillRead(mw, path))
    return;
  reopenWhenReadable(mw, path);
}

// What is left of a group being deleted in slices.
struct Group::Leaving {
    // The next to go at the back; the top-level group last.
    std::vector<QTreeWidgetItem *> items;
    // Its data file's tree closed a node a step, once only the top-level group is left.
    std::vector<std::function<void()>> closing;
    std::size_t closed = 0;
    bool closingMade = false;

    // Deletes for at most `ms` milliseconds (-1: to the end); true once all is gone.
    bool deleteFor(int ms);
};

void Group::deleteInSlices() {
  SceneContext *mw = SceneContext::current();
  mw->timeReferenceBody.reset();
  leaving = true;
  refreshSteps.clear();
  if (std::exchange(showingFrame, false))
    mw->holdRedraws(false);
  if (QTreeWidget *tree = treeWidget())
    tree->takeTopLevelItem(tree->indexOfTopLevelItem(this));
  const int inScene = mw->sceneRoot->findChild(objectSwitch);
  if (inScene >= 0)
    mw->sceneRoot->removeChild(inScene);
  // Each group's drawing lets go of its children's (they hold their own reference): no
  // deletion below searches the scene for its place. Its bodies are no longer the window's
  // (no pick finds them, none is the reference of the time and the frames).
  std::vector<QTreeWidgetItem *> left{this};
  for (std::size_t i = 0; i < left.size(); ++i) {
    QTreeWidgetItem *item = left[i];
    if (auto *object = dynamic_cast<Object *>(item))
      object->leaveScene();
    if (auto *group = dynamic_cast<Group *>(item)) {
      group->objectSeparator->removeAllChildren();
      // Each visual object goes with its viewer object, not all with the last (the top-level
      // group).
      std::vector<std::shared_ptr<Glimra::Object>>().swap(group->visualGroup->getObjects());
    } else if (auto *body = dynamic_cast<Body *>(item)) {
      auto &bodies = Body::bodyMap();
      if (auto it = bodies.find(body->getObjectSeparator()); it != bodies.end() && it->second == body)
        bodies.erase(it);
    }
    for (int c = 0; c < item->childCount(); ++c)
      left.push_back(item->child(c));
  }
  // Children before their group, the first first (the bounding boxes are found from the
  // front); the top-level group last, with the data file's last holder.
  leavingGroups().emplace_back();
  leavingGroups().back().items.push_back(this);
  if (leavingGroups().size() == 1) // else the deletion under way takes it after its own
    QTimer::singleShot(0, mw->objectList(), [] { deleteSlice(); });
}

bool Group::Leaving::deleteFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  const auto sliceOver = [&] { return ms >= 0 && clock.elapsed() >= ms; };
  while (!items.empty()) {
    QTreeWidgetItem *item = items.back();
    if (dynamic_cast<Group *>(item) && item->childCount() > 0) {
      const QList<QTreeWidgetItem *> children = item->takeChildren();
      items.insert(items.end(), children.rbegin(), children.rend());
      continue;
    }
    if (items.size() == 1) {
      // The top-level group: its file's data sets close in steps before the file goes with it.
      if (!closingMade) {
        closingMade = true;
        const std::shared_ptr<H5::File> &file = static_cast<Group *>(item)->visualGroup->getHDF5File();
        try {
          if (file)
            closing = file->closeSteps();
        } catch (const std::exception &) {
          closing.clear(); // closed whole with the group
        }
      }
      for (; closed < closing.size(); ++closed) {
        if (sliceOver())
          return false;
        try {
          closing[closed]();
        } catch (const std::exception &) {
          // Said by the file's close at the group's deletion.
        }
      }
    }
    items.pop_back();
    delete item;
    if (sliceOver())
      return items.empty();
  }
  return true;
}

std::list<Group::Leaving> &Group::leavingGroups() {
  static std::list<Leaving> leaving;
  return leaving;
}

void Group::deleteSlice() {
  auto &leaving = leavingGroups();
  if (leaving.empty())
    return;
  if (leaving.front().deleteFor(refreshSliceMs))
    leaving.pop_front();
  if (!leaving.empty())
    QTimer::singleShot(0, SceneContext::current()->objectList(), [] { deleteSlice(); });
}

void Group::deleteLeavingGroups() {
  for (auto &group : leavingGroups())
    group.deleteFor(-1);
  leavingGroups().clear();
}

namespace {

void lookAgainSoon(SceneContext *mw, const QString &path, void (*reopen)(SceneContext *, const QString &)) {
  static std::set<QString> polled;
  if (!polled.insert(path).second)
    return;
  QTimer::singleShot(Group::readablePoll, mw->objectList(), [mw, path, reopen] {
    polled.erase(path);
    reopen(mw, path);
  });
}

}

void Group::reopenWhenReadable(SceneContext *mw, const QString &path) {
  // Nor does this thread wait for the writer to make the file readable (its first row may be
  // long in coming; the writer may be stopped): it looks again a moment later, answering the
  // user meanwhile.
  auto &pending = pendingReopens();
  const auto waiting = [&path](const PendingReopen &p) { return p.absolutePath == path; };
  const auto last = std::find_if(pending.rbegin(), pending.rend(), waiting);
  if (last == pending.rend() || filesBeingReopened().count(path))
    return;
  if (!readableNow(path)) {
    lookAgainSoon(mw, path, &Group::reopenWhenReadable);
    return;
  }
  const PendingReopen now = *last;
  pending.erase(std::next(last).base());
  filesBeingReopened().insert(path);
  mw->openFileInSlices(now.fileName, now.index, [mw, path, now](Group *group, bool superseded) {
    filesBeingReopened().erase(path);
    if (superseded) {
      // Its writer came back in between: it waits with the rest.
      pendingReopens().push_back(now);
      lookAgainSoon(mw, path, &Group::reopenWhenReadable);
      return;
    }
    mw->objectList()->setCurrentItem(group, 0, QItemSelectionModel::NoUpdate);
    mw->notifyFileReloaded(group);
    reopenWhenReadable(mw, path);
  });
}

void Group::requestFlush() {
  // Asked again at the next refresh where the writer holds the file's block now.
  if (const std::shared_ptr<H5::File> &file = visualGroup->getHDF5File())
    file->requestFlush(H5::File::NoWait{});
}

}
