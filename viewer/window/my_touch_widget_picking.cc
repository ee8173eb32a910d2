// Clicks, taps and long taps of the 3D view: picking the bodies under a point, selecting
// them in the object tree, their context menu, the rotation point; double clicks open the
// property dialog.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <QCursor>
#include <QMenu>
#include <QStatusBar>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/engines/SoTransformVec3f.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include "matrix/atom.h"
#include "viewer/objects/body.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/window/mainwindow.h"
#include "viewer/window/my_touch_widget.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/window/so_qt_my_viewer.h"
#include "viewer/widgets/touch_tree_widget.h"
#include "viewer/scene/utils.h"
#include "visualisation/object.h"

namespace GlimraGUI {

namespace {

using Click = MyTouchWidget::ClickTapAction;

MainWindow &mw() { return *MainWindow::getInstance(); }

void emitSelected(Body *body) {
  if (body)
    Q_EMIT mw().objectSelected(body->getVisualObject()->getID(), body);
  else
    Q_EMIT mw().objectSelected(std::string(), nullptr);
}

std::vector<Body *> bodiesOf(const MyTouchWidget::HitList &hits) {
  std::vector<Body *> bodies;
  bodies.reserve(hits.size());
  for (const auto &h : hits)
    bodies.push_back(h.first);
  return bodies;
}

}

MyTouchWidget::HitList MyTouchWidget::getObjectsByRay(const QPoint &pos) {
  SoQtMyViewer *viewer = mw().viewer3D;
  const SbViewportRegion &region = viewer->getViewportRegion();
  SbVec2s size = region.getViewportSizePixels();
  int x = pos.x();
  if (inStereo())
    x = this == mw().touchWidget ? x / 2 : (x + size[0]) / 2;
  SoRayPickAction pick(region);
  pick.setPoint(SbVec2s(short(x), short(size[1] - pos.y())));
  pick.setRadius(pickObjectRadius);
  pick.setPickAll(true);
  // The scene root is not pickable as a whole (it also holds the cursor and the frame
  // symbols): the ray goes through the camera and the root's children in a root of its own.
  SoSeparator *root = new SoSeparator;
  root->ref();
  root->addChild(viewer->getCamera());
  for (int i = 0; i < mw().sceneRoot->getNumChildren(); ++i)
    root->addChild(mw().sceneRoot->getChild(i));
  pick.apply(root);

  HitList hits;
  const std::map<SoNode *, Body *> &bodyMap = Body::bodyMap();
  const SoPickedPointList &points = pick.getPickedPointList();
  for (int i = 0; i < points.getLength(); ++i) {
    SoPath *path = points[i]->getPath();
    Body *body = nullptr;
    for (int j = path->getLength() - 1; j >= 0 && !body; --j)
      if (auto it = bodyMap.find(path->getNode(j)); it != bodyMap.end())
        body = it->second;
    if (!body)
      continue; // a decoration of the window, no body
    // The outline draws the body's own shape again in line style: its hits would repeat
    // every surface of the body.
    if (path->containsNode(body->getOutLineSwitch()))
      continue;
    SbVec3f p = points[i]->getPoint();
    auto hit = std::find_if(hits.begin(), hits.end(), [body](const auto &h) { return h.first == body; });
    if (hit == hits.end())
      hits.emplace_back(body, std::vector<SbVec3f>{p});
    else
      hit->second.push_back(p);
    // In world coordinates: turned and moved by the body the camera follows.
    SbVec3f w;
    mw().cameraOrientation->inRotation.getValue().multVec(p, w);
    if (mw().cameraPosition->vector.getNum() > 0)
      w += mw().cameraPosition->vector[0];
    QString text = QString("Point [%1, %2, %3] on %4")
                     .arg(double(w[0]))
                     .arg(double(w[1]))
                     .arg(double(w[2]))
                     .arg(QString::fromStdString(body->getVisualObject()->getFullName()));
    mw().statusBar()->showMessage(text);
    talvix::Atom::msgStatic(talvix::Atom::Info) << text.toStdString() << std::endl;
  }
  pick.reset();
  root->unref();
  return hits;
}

int MyTouchWidget::createObjectListMenu(const std::vector<Body *> &bodies) {
  QMenu menu(this);
  for (int i = 0; i < int(bodies.size()); ++i) {
    QIcon icon = bodies[i]->data(0, Qt::DecorationRole).value<QIcon>();
    QAction *a = menu.addAction(icon, QString::fromStdString(bodies[i]->getVisualObject()->getFullName()));
    a->setData(i);
  }
  QAction *chosen = menu.exec(QCursor::pos());
  return chosen ? chosen->data().toInt() : -1;
}

namespace {

// The body to act on: the nearest, or the one chosen from a menu; null when nothing was
// hit or the menu was cancelled.
Body *chooseBody(MyTouchWidget &w, const MyTouchWidget::HitList &hits, bool showMenu) {
  if (hits.empty())
    return nullptr;
  int index = 0;
  if (hits.size() > 1 && showMenu)
    index = w.createObjectListMenu(bodiesOf(hits));
  return index < 0 ? nullptr : hits[index].first;
}

}

void MyTouchWidget::selectObject(const QPoint &pos, bool toggle, bool showMenu) {
  mw().objectTree->setCurrentItem(nullptr);
  Body *body = chooseBody(*this, getObjectsByRay(pos), showMenu);
  if (body)
    mw().objectTree->setCurrentItem(body, 0, toggle ? QItemSelectionModel::Toggle : QItemSelectionModel::ClearAndSelect);
  emitSelected(body);
}

void MyTouchWidget::selectObjectAndShowContextMenu(const QPoint &pos, bool showMenu) {
  Body *body = chooseBody(*this, getObjectsByRay(pos), showMenu);
  if (!body) {
    emitSelected(nullptr);
    return;
  }
  // A body of a multiple selection keeps the selection: the menu applies to all of it.
  if (!body->isSelected())
    mw().objectTree->setCurrentItem(body, 0, QItemSelectionModel::ClearAndSelect);
  emitSelected(body);
  auto *seek = new QAction(Utils::QIconCached("seektopoint.svg"), "Seek view to point on this Body", this);
  connect(seek, &QAction::triggered, this, [this, pos, body]() { setRotationPointAndCursorSz(pos, body); });
  mw().execPropertyMenu({seek});
}

void MyTouchWidget::setRotationPointAndCursorSz(const QPoint &pos, Body *body) {
  HitList hits = getObjectsByRay(pos);
  if (hits.empty())
    return;
  auto hit = std::find_if(hits.begin(), hits.end(), [body](const auto &h) { return h.first == body; });
  const std::vector<SbVec3f> &points = (body && hit != hits.end() ? *hit : hits.front()).second;
  SbVec3f t(0, 0, 0);
  for (const SbVec3f &p : points)
    t += p;
  t /= float(points.size());

  SoCamera *camera = mw().viewer3D->getCamera();
  SbVec3f P = camera->position.getValue(), z;
  camera->orientation.getValue().multVec(SbVec3f(0, 0, 1), z);
  float f = camera->focalDistance.getValue();
  float d = (t - P).length();
  SbVec3f P1 = t + d * z;
  camera->ref();
  std::shared_ptr<SoCamera> cam(camera, [](SoCamera *c) { c->unref(); });
  mw().startShortAni([cam, P, P1, f, d](double a) {
    float e = float(0.5 - 0.5 * std::cos(M_PI * a));
    cam->position.setValue(P + (P1 - P) * e);
    cam->focalDistance.setValue(f + (d - f) * e);
  });
  float nearD = camera->nearDistance.getValue(), farD = camera->farDistance.getValue();
  mw().relCursorZ->setValue((d - nearD) / (farD - nearD));
}

void MyTouchWidget::openPropertyDialog(const QPoint &) {
  QTreeWidgetItem *item = mw().objectTree->currentItem();
  if (!item && !mw().objectTree->selectedItems().isEmpty())
    item = mw().objectTree->selectedItems().front();
  auto *object = dynamic_cast<Object *>(item);
  if (!object)
    return;
  if (!mw().hosted("objectDoubleClicked"))
    object->getProperties()->openDialogSlot();
  Q_EMIT mw().objectDoubleClicked(object->getVisualObject()->getID(), object);
}

void MyTouchWidget::clickAction(int action, const QPoint &pos) {
  switch (Click(action)) {
    case Click::SelectObject: selectObject(pos, false, false); break;
    case Click::ToggleObject: selectObject(pos, true, false); break;
    case Click::SelectAnyObject: selectObject(pos, false, true); break;
    case Click::ToggleAnyObject: selectObject(pos, true, true); break;
    case Click::ShowContextMenu: mw().execPropertyMenu(); break;
    case Click::SelectObjectAndShowContextMenu: selectObjectAndShowContextMenu(pos, false); break;
    case Click::SelectAnyObjectAndShowContextMenu: selectObjectAndShowContextMenu(pos, true); break;
    case Click::SetRotationPointAndCursorSz: setRotationPointAndCursorSz(pos, nullptr); break;
    default: break; // no action, or a value past the table
  }
}

void MyTouchWidget::mouseLeftClick(Mods mods, const QPoint &pos) { clickAction(mouseLeftClickAction[modifierIndex(mods)], pos); }
void MyTouchWidget::mouseRightClick(Mods mods, const QPoint &pos) { clickAction(mouseRightClickAction[modifierIndex(mods)], pos); }
void MyTouchWidget::mouseMidClick(Mods mods, const QPoint &pos) { clickAction(mouseMidClickAction[modifierIndex(mods)], pos); }
void MyTouchWidget::touchTap(Mods mods, const QPoint &pos) { clickAction(touchTapAction[modifierIndex(mods)], pos); }
void MyTouchWidget::touchLongTap(Mods mods, const QPoint &pos) { clickAction(touchLongTapAction[modifierIndex(mods)], pos); }
void MyTouchWidget::mouseLeftDoubleClick(Mods, const QPoint &pos) { openPropertyDialog(pos); }
void MyTouchWidget::touchDoubleTap(Mods, const QPoint &pos) { openPropertyDialog(pos); }

}
