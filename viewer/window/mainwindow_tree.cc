// The object tree of the main window: selection and highlight, the host signals, the
// context menu, renaming, expansion and the object info.
#include "viewer/window/mainwindow.h"
#include <QAction>
#include <QTimer>
#include <QElapsedTimer>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QTextEdit>
#include <Inventor/nodes/SoSwitch.h>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>
#include "viewer/objects/compound_rigid_body.h"
#include "viewer/objects/group.h"
#include "viewer/objects/object.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/scene/scene_context.h"
#include "viewer/widgets/touch_tree_widget.h"
#include "viewer/window/so_qt_my_viewer.h"
#include "viewer/scene/utils.h"
#include "visualisation/compound_rigid_body.h"
#include "visualisation/group.h"

namespace GlimraGUI {

namespace {
// Changing a highlight edits the object's scene: a walk over a large tree stays cheap when
// only the objects whose state changes are touched, and those switched on are measured
// together (Object::setHighlights).
// A file still being opened is drawn outside the scene until it is whole: its objects are
// left as they are until it is in (the host highlights again at fileReloaded); highlighted
// before, each would search the whole scene for its box at every change below it.
std::vector<std::pair<Object *, bool>> highlightChanges(QTreeWidgetItem *root, const std::function<bool(Object *)> &on) {
  std::vector<std::pair<Object *, bool>> changes;
  const auto *scene = SceneContext::current()->sceneRoot;
  for (int i = 0; i < root->childCount(); ++i) {
    auto *top = dynamic_cast<Object *>(root->child(i));
    if (top && scene && scene->findChild(top->getObjectSwitch()) < 0)
      continue;
    Utils::visitTreeWidgetItems<Object *>(root->child(i), [&](Object *o) {
      const bool wanted = on(o);
      if (o->getHighlight() != wanted)
        changes.emplace_back(o, wanted);
    });
  }
  return changes;
}
}

void MainWindow::highlightWhere(const std::function<bool(Object *)> &wanted) {
  // The rest of a highlight under way gives way: those it did not reach let go of the paths
  // it found for them.
  std::vector<Object *> unreached;
  for (std::size_t i = highlightDone; i < highlightPending.size(); ++i)
    if (Object *o = highlightPending[i].first)
      unreached.push_back(o);
  Object::letGoOfUnshownPaths(unreached);
  highlightPending.clear();
  highlightDone = 0;
  std::vector<Object *> on;
  for (const auto &[object, shown] : highlightChanges(objectTree->invisibleRootItem(), wanted)) {
    highlightPending.emplace_back(object, shown);
    if (shown)
      on.push_back(object);
  }
  // All paths in one walk: a walk per slice would visit the scene before each part again.
  Object::findScenePaths(on);
  highlightSlice();
}

void MainWindow::highlightSlice() {
  QElapsedTimer slice;
  slice.start();
  std::size_t part = 64;
  while (highlightDone < highlightPending.size()) {
    const qint64 before = slice.elapsed();
    const std::size_t end = std::min(highlightDone + part, highlightPending.size());
    // Objects deleted meanwhile are left out, and those taken out of the scene (a file written
    // anew, being deleted or opened again): the host highlights again once it is in.
    std::vector<std::pair<Object *, bool>> changes;
    for (std::size_t i = highlightDone; i < end; ++i)
      if (Object *o = highlightPending[i].first; o && o->inScene())
        changes.emplace_back(o, highlightPending[i].second);
    Object::setHighlights(changes);
    const std::size_t n = end - highlightDone;
    highlightDone = end;
    const qint64 now = slice.elapsed();
    if (now >= highlightSliceMs)
      break;
    // The next part as large as the rest of the slice takes at the pace of this one.
    const double perObjectMs = std::max<double>(now - before, 1) / static_cast<double>(n);
    part = std::max<std::size_t>(16, static_cast<std::size_t>((highlightSliceMs - now) / perObjectMs));
  }
  if (highlightDone == highlightPending.size()) {
    highlightPending.clear();
    highlightDone = 0;
    if (std::exchange(highlightHoldsRedraws, false))
      holdRedraws(false);
    return;
  }
  // A frame of a large scene takes longer than a slice, and each part changes the scene: the
  // 3D views draw the highlight once it is whole, not after every part.
  if (!std::exchange(highlightHoldsRedraws, true))
    holdRedraws(true);
  if (!highlightSliceQueued) {
    highlightSliceQueued = true;
    QTimer::singleShot(0, this, [this] {
      highlightSliceQueued = false;
      highlightSlice();
    });
  }
}

void MainWindow::holdRedraws(bool hold) {
  const int before = redrawHolds;
  redrawHolds = std::max(0, redrawHolds + (hold ? 1 : -1));
  if ((before == 0) == (redrawHolds == 0))
    return;
  for (SoQtMyViewer *view : {viewer3D, secondViewer3D})
    if (view) {
      view->setAutoRedraw(redrawHolds == 0);
      if (redrawHolds == 0)
        view->scheduleRedraw();
    }
}

void MainWindow::selectionChanged() {
  if (hosted("objectSelected"))
    return; // a host decides the highlight itself
  highlightWhere([](Object *o) { return o->isSelected(); });
}

void MainWindow::objectListClicked() {
  if (auto *object = dynamic_cast<Object *>(objectTree->currentItem()))
    emit objectSelected(object->getVisualObject()->getID(), object);
  else
    emit objectSelected("", nullptr);
}

void MainWindow::editFinishedSlot() {
  if (auto *object = dynamic_cast<Object *>(objectTree->currentItem()))
    object->getVisualObject()->setName(object->text(0).toStdString());
}

namespace {
void setExpandFlag(QTreeWidgetItem *item, bool expand) {
  if (auto *group = dynamic_cast<Group *>(item)) {
    if (auto g = std::dynamic_pointer_cast<Glimra::Group>(group->getVisualObject()))
      g->setExpand(expand);
  } else if (auto *crb = dynamic_cast<CompoundRigidBody *>(item)) {
    if (auto c = std::dynamic_pointer_cast<Glimra::CompoundRigidBody>(crb->getVisualObject()))
      c->setExpand(expand);
  }
}
}

void MainWindow::expandItem(QTreeWidgetItem *item) { setExpandFlag(item, true); }
void MainWindow::collapseItem(QTreeWidgetItem *item) { setExpandFlag(item, false); }

void MainWindow::setObjectInfo(QTreeWidgetItem *current) {
  if (auto *object = dynamic_cast<Object *>(current))
    objectInfo->setHtml(object->getInfo());
}

void MainWindow::highlightObject(Object *current) {
  highlightWhere([current](Object *o) { return o == current; });
}

void MainWindow::highlightObject(const std::string &curID) {
  // Every object of the element (an embedded element's thousands of instances among them).
  highlightWhere([curID](Object *o) { return !curID.empty() && o->getVisualObject()->getID() == curID; });
}

void MainWindow::execPropertyMenu(const std::vector<QAction *> &additionalActions) {
  auto *object = dynamic_cast<Object *>(objectTree->currentItem());
  if (!object) {
    for (QAction *a : additionalActions)
      delete a; // handed over: none outlives the call
    return;
  }
  QMenu *menu = object->getProperties()->getContextMenu();
  for (QAction *a : additionalActions)
    menu->addAction(a);
  QPointer<QAction> chosen = menu->exec(QCursor::pos());
  QString name = chosen ? chosen->objectName() : QString();
  for (QAction *a : additionalActions) {
    menu->removeAction(a);
    delete a;
  }
  if (name.isEmpty())
    return;
  // The chosen entry ran for the current object; repeat it on the rest of the selection.
  // The entry may have deleted objects (and its own dialog with it): the selection is taken
  // first and watched, and the entry is matched by its name.
  std::vector<QPointer<Object>> selected;
  Utils::visitTreeWidgetItems<Object *>(
    objectTree->invisibleRootItem(), [&selected](Object *o) { selected.emplace_back(o); }, true);
  for (const QPointer<Object> &o : selected) {
    if (!o)
      continue;
    for (QAction *a : o->getProperties()->getActions())
      if (a != chosen.data() && a->objectName() == name) {
        a->activate(QAction::Trigger);
        if (!o)
          break; // the entry deleted this object and its dialog
      }
  }
}

void MainWindow::toggleAction(Object *current, QAction *currentAct) {
  for (QAction *a : current->getProperties()->getActions())
    if (a != currentAct && a->objectName() == currentAct->objectName())
      a->activate(QAction::Trigger);
}

void MainWindow::setOutLineAndShilouetteEdgeRecursive(QTreeWidgetItem *parentItem, bool enableOutLine,
                                                       bool enableShilouetteEdge) {
  for (int i = 0; i < parentItem->childCount(); ++i) {
    if (auto *object = dynamic_cast<Object *>(parentItem->child(i))) {
      // The dialog and its actions outlive a rebuild that an action causes; the object does not.
      const QList<QAction *> actions = object->getProperties()->getActions();
      for (QAction *a : actions) {
        if (a->objectName() == "Body::outLine")
          a->setChecked(enableOutLine);
        else if (a->objectName() == "Body::shilouetteEdge")
          a->setChecked(enableShilouetteEdge);
      }
    }
    // Taken again: an action may have replaced the item at this place.
    setOutLineAndShilouetteEdgeRecursive(parentItem->child(i), enableOutLine, enableShilouetteEdge);
  }
}

void MainWindow::expandToDepth(QTreeWidgetItem *item, int depth) {
  for (int i = 0; i < item->childCount(); ++i) {
    QTreeWidgetItem *child = item->child(i);
    if (child->childCount() > 0)
      child->setExpanded(depth >= 1);
    expandToDepth(child, depth - 1);
  }
}

}
