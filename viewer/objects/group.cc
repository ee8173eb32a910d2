#include "viewer/objects/group.h"

#include <algorithm>
#include <set>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QTreeWidget>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoSeparator.h>
#include "viewer/objects/compound_rigid_body.h"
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

Group::Group(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind)
    : Object(obj, parentItem, soParent, ind), visualGroup(std::static_pointer_cast<Glimra::Group>(obj)) {
  connect(this, &Group::reloadFileSignal, this, &Group::reloadFileSlot);
  connect(this, &Group::refreshFileSignal, this, &Group::refreshFileSlot);
  setIconFile("group.svg");
  if (treeWidget())
    setExpanded(visualGroup->getExpand());

  const std::vector<std::shared_ptr<Glimra::Object>> children = visualGroup->getObjects();
  for (const auto &child : children) {
    auto childGroup = std::dynamic_pointer_cast<Glimra::Group>(child);
    if (childGroup && childGroup->getObjects().empty())
      continue;
    ObjectFactory::create(child, this, objectSeparator, -1);
  }
}

Group::~Group() { visualGroup.reset(); }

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
  SceneContext::current()->reportError(QString("Cannot refresh the data file of %1: %2")
                                         .arg(QString::fromStdString(visualGroup->getFileName()), QString::fromUtf8(ex.what())));
}

void Group::refreshSlice() {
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
  refreshSteps.clear();
  SceneContext *mw = SceneContext::current();
  if (mw->frameField->getValue() == 0 && !visualGroup->getParent().lock())
    mw->frameField->setValue(0);
  if (refreshAgain)
    refreshFileSlot();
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
// writer has made it readable (written its first row). Asked of the file's block as it is:
// polled on this thread while the writer writes, it never waits for the writer's locks nor
// calls HDF5 (the open that follows finds out the rest).
bool readableNow(const QString &xmlFile) {
  const std::string data = Glimra::Group::dataFileName(xmlFile.toStdString());
  return H5::File::mayBeReadableNow(data);
}

// Opens the file again at its place; false when its writer made it unreadable in the meantime
// (nothing is opened then).
bool reopen(SceneContext *mw, const std::string &fileName, QTreeWidgetItem *parentItem, SoGroup *soParent, int index) {
  {
    Glimra::Group::ReadWithoutWaiting freeThread;
    mw->openFile(fileName, parentItem, soParent, index);
  }
  QTreeWidgetItem *root = parentItem ? parentItem : mw->objectList()->invisibleRootItem();
  QTreeWidgetItem *item = index >= 0 && index < root->childCount() ? root->child(index) : nullptr;
  auto *group = dynamic_cast<Group *>(item);
  if (group && group->getVisualGroup()->isDataFileNotReady()) {
    group->unloadFileSlot();
    return false;
  }
  mw->objectList()->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
  mw->notifyFileReloaded(item);
  return true;
}

}

void Group::reloadFileSlot() {
  SceneContext *mw = SceneContext::current();
  const std::string fileName = text(0).toUtf8().toStdString();
  QTreeWidgetItem *parentItem = QTreeWidgetItem::parent();
  const int index = parentItem ? parentItem->indexOfChild(this) : mw->objectList()->indexOfTopLevelItem(this);
  auto *parentObject = dynamic_cast<Object *>(parentItem);
  SoGroup *soParent = parentObject ? parentObject->getObjectSeparator() : nullptr;
  const QString path = absolutePath(visualGroup->getFileName());
  unloadFileSlot();
  // This group is gone from here on.
  if (parentItem) {
    reopen(mw, fileName, parentItem, soParent, index);
    return;
  }
  // The new writer waits until every reader of the file has let go. While another top-level
  // group still reads it, opening the file again here would block this (the GUI) thread
  // before that group's own reload could run: the last group to let go opens them all, in
  // the reverse order of their unloading, so that each gets its place back.
  pendingReopens().push_back({fileName, path, index});
  if (fileStillRead(mw, path))
    return;
  reopenWhenReadable(mw, path);
}

void Group::reopenWhenReadable(SceneContext *mw, const QString &path) {
  // Nor does this thread wait for the writer to make the file readable (its first row may be
  // long in coming; the writer may be stopped): it looks again a moment later, answering the
  // user meanwhile.
  static std::set<QString> polled;
  auto lookAgain = [mw, path] {
    if (!polled.insert(path).second)
      return;
    QTimer::singleShot(readablePoll, mw->objectList(), [mw, path] {
      polled.erase(path);
      reopenWhenReadable(mw, path);
    });
  };
  auto &pending = pendingReopens();
  const auto waiting = [&path](const PendingReopen &p) { return p.absolutePath == path; };
  if (std::none_of(pending.begin(), pending.end(), waiting))
    return;
  if (!readableNow(path)) {
    lookAgain();
    return;
  }
  std::vector<PendingReopen> now;
  for (auto it = pending.begin(); it != pending.end();)
    if (waiting(*it)) {
      now.push_back(*it);
      it = pending.erase(it);
    } else
      ++it;
  for (auto it = now.rbegin(); it != now.rend(); ++it)
    if (!reopen(mw, it->fileName, nullptr, nullptr, it->index)) {
      // Its writer came back in between: the rest waits with it.
      for (auto rest = it; rest != now.rend(); ++rest)
        pending.push_back(*rest);
      lookAgain();
      return;
    }
}

void Group::requestFlush() { visualGroup->requestFlush(); }

}
