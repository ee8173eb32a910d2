#include "viewer/objects/object.h"

#include <QAction>
#include <QApplication>
#include <QPalette>
#include <QTreeWidget>
#include <Inventor/SbBox.h>
#include <Inventor/SoPath.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoMatrixTransform.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodekits/SoBaseKit.h>
#include <Inventor/misc/SoChildList.h>
#include <Inventor/sensors/SoNodeSensor.h>
#include "viewer/objects/compound_rigid_body.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/objects/editors.h"
#include "viewer/widgets/abstract_view_filter.h"
#include "viewer/scene/scene_context.h"
#include "viewer/objects/object_factory.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/scene/utils.h"
#include "visualisation/object.h"
#include <exception>
#include <iterator>
#include <vector>
#include <unordered_map>
#include <unordered_set>

namespace GlimraGUI {

// The tree walks of Utils tell the objects from the other items here, where Object is known.
Object *Utils::asObject(QTreeWidgetItem *item) { return dynamic_cast<Object *>(item); }

bool Utils::isObjectItem(QTreeWidgetItem *item) { return asObject(item) != nullptr; }

std::set<Object *> &Object::objects() {
  static std::set<Object *> all;
  return all;
}

namespace {

// The node's first path below root, searching switches that are off as well.
SoPath *findPath(SoNode *root, SoNode *node, bool searchEverything) {
  SoSearchAction sa;
  sa.setNode(node);
  sa.setSearchingAll(searchEverything);
  sa.apply(root);
  SoPath *path = sa.getPath();
  if (path)
    path->ref();
  return path;
}

// The first path of each wanted node below root, in the order and over the nodes a search of
// everything visits (switches that are off too, no node kit's inside), in one walk of the
// graph; the walk does not enter the nodes `passedBy` (which hold none of them). Each path
// found is referenced and stored where its entry points.
void findPaths(SoNode *root, std::unordered_map<SoNode *, SoPath **> &wanted,
               const std::unordered_set<const SoNode *> &passedBy) {
  std::size_t left = wanted.size();
  std::vector<int> indices; // of each node on the way below its parent
  auto visit = [&](SoNode *node) {
    const auto it = wanted.find(node);
    if (it == wanted.end() || *it->second)
      return;
    auto *path = new SoPath(root);
    path->ref();
    for (const int i : indices)
      path->append(i);
    *it->second = path;
    --left;
  };
  struct Step {
      SoChildList *children;
      int next;
  };
  auto childrenOf = [](SoNode *node) {
    return node->isOfType(SoBaseKit::getClassTypeId()) ? nullptr : node->getChildren();
  };
  visit(root);
  std::vector<Step> stack{{childrenOf(root), 0}};
  while (!stack.empty() && left > 0) {
    Step &step = stack.back();
    if (!step.children || step.next >= step.children->getLength()) {
      stack.pop_back();
      if (!indices.empty())
        indices.pop_back();
      continue;
    }
    const int i = step.next++;
    SoNode *child = (*step.children)[i];
    indices.push_back(i);
    visit(child);
    stack.push_back({passedBy.count(child) ? nullptr : childrenOf(child), 0});
  }
}

void removeFromParent(SoNode *root, SoNode *node) {
  if (!root)
    return;
  if (SoPath *path = findPath(root, node, false)) {
    if (path->getLength() >= 2)
      static_cast<SoGroup *>(path->getNodeFromTail(1))->removeChild(node);
    path->unref();
  }
}

}

Object::Object(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind)
    : QObject(), QTreeWidgetItem(), visualObject(obj) {
  const bool replace = ind <= -2;
  const int pos = replace ? -ind - 3 : ind;

  objects().insert(this);

  if (pos >= 0 && pos < parentItem->childCount())
    parentItem->insertChild(pos, this);
  else
    parentItem->addChild(this);
  setFlags(flags() | Qt::ItemIsEditable);

  auto *parentObject = dynamic_cast<Object *>(parentItem);
  effectiveEnable = visualObject->getEnable() && (!parentObject || parentObject->effectiveEnable);
  setData(0, Qt::UserRole, effectiveEnable);
  setForeground(0, QApplication::palette().brush(effectiveEnable ? QPalette::Active : QPalette::Disabled,
                                                 QPalette::Text));

  objectSwitch = new SoSwitch;
  soParent->addChild(objectSwitch);
  objectSwitch->ref();
  objectSwitch->whichChild = visualObject->getEnable() ? SO_SWITCH_ALL : SO_SWITCH_NONE;
  objectSeparator = new SoSeparator;
  objectSeparator->renderCaching = SoSeparator::OFF;
  objectSwitch->addChild(objectSeparator);

  SceneContext *mw = SceneContext::current();
  boundingBoxSwitch = new SoSwitch;
  mw->boundingBoxRoot->addChild(boundingBoxSwitch);
  boundingBoxSwitch->whichChild = visualObject->getBoundingBox() ? SO_SWITCH_ALL : SO_SWITCH_NONE;
  boundingBoxSeparator = new SoSeparator;
  boundingBoxSwitch->addChild(boundingBoxSeparator);
  boundingBoxTransform = new SoMatrixTransform;
  boundingBoxSeparator->addChild(boundingBoxTransform);
  boundingBoxSeparator->addChild(mw->bboxColor);
  boundingBoxSeparator->addChild(mw->bboxDrawStyle);
  boundingBoxCube = new SoCube;
  boundingBoxSeparator->addChild(boundingBoxCube);

  separatorSensor = new SoNodeSensor(&Object::nodeSensorCB, this);
  // The parts of a compound are moved by the compound: watch its separator.
  if (auto *compound = dynamic_cast<CompoundRigidBody *>(parentItem))
    watchedSeparator = compound->objectSeparator;
  else
    watchedSeparator = objectSeparator;
  watchWhileBoxShown();

  setText(0, QString::fromStdString(visualObject->getName()));

  if (replace) {
    const std::string fullName = visualObject->getFullName();
    for (Object *other : objects()) {
      if (other == this || other->visualObject->getFullName() != fullName)
        continue;
      clone = other;
      if (clone->properties) {
        properties = clone->properties;
        properties->setParentObject(this);
        boundingBoxEditor = clone->boundingBoxEditor;
      }
      break;
    }
  }
}

Object::~Object() {
  // The kept path holds references to the nodes on it, the switch's among them.
  forgetPathInScene();
  SceneContext *mw = SceneContext::current();
  // Each search visits every object's switches: without the checks below, closing a file of
  // n objects took n searches of the scene. A switch that only this object still holds (its
  // parent's part of the scene went first) has no parent to leave.
  if (objectSwitch->getRefCount() > 1)
    removeFromParent(mw->sceneRoot, objectSwitch);
  // The box's switch is a child of the box root alone.
  if (mw->boundingBoxRoot) {
    const int box = mw->boundingBoxRoot->findChild(boundingBoxSwitch);
    if (box >= 0)
      mw->boundingBoxRoot->removeChild(box);
  }
  delete separatorSensor;
  objectSwitch->unref();
  // A dialog that a rebuilt object took over is no longer this object's to delete.
  if (!keepPropertyDialog && properties && properties->getParentObject() == this)
    delete properties;
  objects().erase(this);
  visualObject.reset();
}

void Object::setIconFile(const std::string &file) {
  iconFileName = file;
  setIcon(0, Utils::QIconCached(iconFileName));
}

PropertyDialog *Object::getProperties() {
  if (!properties)
    createProperties();
  return properties;
}

void Object::createProperties() {
  properties = new PropertyDialog(this);
  PropertyDialog *dialog = properties;

  auto *deleteObject = new QAction(Utils::QIconCached("deleteobject.svg"), "Delete Object", dialog);
  deleteObject->setObjectName("Group::deleteObject");
  connect(deleteObject, &QAction::triggered, this, [dialog]() {
    if (auto *o = dynamic_cast<Object *>(dialog->getParentObject()))
      o->deleteObjectSlot();
  });
  properties->addContextAction(deleteObject);

  if (clone)
    return;

  auto *draw = new BoolEditor(properties, Utils::QIconCached("drawobject.svg"), "Draw object", "Object::draw");
  draw->setGlimraParameter(visualObject, &Glimra::Object::getEnable, &Glimra::Object::setEnable);
  properties->addPropertyAction(draw->getAction());

  boundingBoxEditor =
    new BoolEditor(properties, Utils::QIconCached("bbox.svg"), "Show bounding box", "Object::boundingBox", false);
  boundingBoxEditor->setGlimraParameter(visualObject, &Glimra::Object::getBoundingBox,
                                        &Glimra::Object::setBoundingBox);
  properties->addPropertyAction(boundingBoxEditor->getAction());
  connect(boundingBoxEditor, &BoolEditor::stateChanged, this, [dialog](bool state) {
    if (auto *o = dynamic_cast<Object *>(dialog->getParentObject()))
      o->setBoundingBox(state);
  });
}

void Object::addNewChild(const std::vector<Utils::FactoryEntry> &classes, const std::vector<std::string> &namesInUse,
                         const std::string &title, SoGroup *scene,
                         const std::function<void(const std::shared_ptr<Glimra::Object> &)> &add) {
  std::shared_ptr<Glimra::Object> obj = Utils::createObjectEditor(classes, namesInUse, title);
  if (!obj)
    return;
  try {
    add(obj);
  } catch (const std::exception &ex) {
    // A refused object (no name, a name in use) leaves everything unchanged.
    Utils::statusBarAndWarn(QString::fromStdString(ex.what()), 10000);
    return;
  }
  ObjectFactory::create(obj, this, scene, -1);
  SceneContext::current()->applyObjectFilter();
}

void Object::addNewChildAction(const QString &text, void (*add)(Object *owner)) {
  PropertyDialog *dialog = properties;
  auto *action = new QAction(Utils::QIconCached("newobject.svg"), text, dialog);
  connect(action, &QAction::triggered, this, [dialog, add]() {
    if (auto *owner = dynamic_cast<Object *>(dialog->getParentObject()))
      add(owner);
  });
  properties->addContextAction(action);
}

QString Object::childCountInfo() const {
  return "<hr width=\"10000\"/>" + QString("<b>Number of children:</b> %1").arg(childCount());
}

QString Object::getInfo() {
  QString className = metaObject()->className();
  className.replace("GlimraGUI::", "");
  return QString("<b>Path:</b> %1<br/>").arg(QString::fromStdString(visualObject->getFullName())) +
         QString("<b>Class:</b> <img src=\"%1\" width=\"16\" height=\"16\"/> %2")
           .arg(QString::fromStdString((Utils::getIconPath() / iconFileName).string()), className);
}

void Object::deleteObjectSlot() {
  delete this;
  SceneContext::current()->updateBackgroundNeeded();
}

void Object::setBoundingBox(bool value) {
  if (properties && boundingBoxEditor) {
    QAction *action = boundingBoxEditor->getAction();
    QSignalBlocker block(boundingBoxEditor);
    // The editor writes the value through its setter when its action changes.
    action->setChecked(value);
  } else
    visualObject->setBoundingBox(value);
  replaceBBoxHighlight();
  if (value)
    nodeSensorCB(this, nullptr);
}

void Object::setHighlight(bool value) {
  highlighted = value;
  replaceBBoxHighlight();
  if (value)
    nodeSensorCB(this, nullptr);
}

namespace {

// The model matrix in force at each of the separators (the state above them), of those the
// walk reaches: one traversal of the scene for all of them. Given the nodes above them
// (`above`, from their paths), the walk enters no other separator: what a separator holds
// changes nothing after it, so a large scene costs a visit per separator beside the way.
std::unordered_map<const SoNode *, SbMatrix> matricesAbove(const std::vector<const SoNode *> &separators,
                                                           const std::unordered_set<const SoNode *> *above) {
  struct Walk {
      std::unordered_map<const SoNode *, bool> wanted; // reached yet
      std::unordered_map<const SoNode *, SbMatrix> found;
      const std::unordered_set<const SoNode *> *above;
  } walk;
  walk.above = above;
  for (const SoNode *n : separators)
    walk.wanted.emplace(n, false);
  SoCallbackAction action;
  action.addPreCallback(
    SoSeparator::getClassTypeId(),
    [](void *data, SoCallbackAction *a, const SoNode *node) {
      auto &w = *static_cast<Walk *>(data);
      const auto into = [&w, node] {
        return !w.above || w.above->count(node) ? SoCallbackAction::CONTINUE : SoCallbackAction::PRUNE;
      };
      const auto it = w.wanted.find(node);
      if (it == w.wanted.end() || it->second)
        return into();
      it->second = true;
      w.found.emplace(node, a->getModelMatrix());
      // Found all, the rest of the scene need not be walked.
      return w.found.size() == w.wanted.size() ? SoCallbackAction::ABORT : into();
    },
    &walk);
  action.apply(SceneContext::current()->sceneRoot);
  // Those the walk did not reach (below a switch that is off) have none.
  return walk.found;
}

}

void Object::findScenePaths(const std::vector<Object *> &objects) {
  std::unordered_map<SoNode *, SoPath **> wanted;
  for (Object *object : objects)
    if (!object->knowsPathInScene()) {
      object->forgetPathInScene();
      wanted.emplace(object->objectSeparator, &object->scenePath);
    }
  if (wanted.empty())
    return;
  // The walk enters the objects on the way to those wanted and passes every other object's
  // part of the scene by (and a wanted one's inside, unless another is below it): a few
  // objects of a large scene do not cost a visit of every node before them, nor many objects
  // a visit of everything they hold.
  std::unordered_set<const SoNode *> entered, passedBy;
  for (const Object *object : objects)
    if (wanted.count(object->objectSeparator)) {
      entered.insert(object->objectSwitch);
      for (QTreeWidgetItem *item = object->QTreeWidgetItem::parent(); item; item = item->parent())
        if (auto *above = dynamic_cast<Object *>(item)) {
          entered.insert(above->objectSwitch);
          entered.insert(above->objectSeparator);
        }
    }
  Utils::visitTreeWidgetItems<Object *>(SceneContext::current()->objectList()->invisibleRootItem(), [&](Object *o) {
    for (const SoNode *node : {static_cast<const SoNode *>(o->objectSwitch), static_cast<const SoNode *>(o->objectSeparator)})
      if (!entered.count(node))
        passedBy.insert(node);
  });
  findPaths(SceneContext::current()->sceneRoot, wanted, passedBy);
}

void Object::letGoOfUnshownPaths(const std::vector<Object *> &objects) {
  for (Object *object : objects)
    object->watchWhileBoxShown();
}

bool Object::inScene() const {
  const QTreeWidgetItem *top = this;
  while (top->parent())
    top = top->parent();
  const auto *topObject = dynamic_cast<const Object *>(top);
  return topObject && SceneContext::current()->sceneRoot->findChild(topObject->objectSwitch) >= 0;
}

void Object::setHighlights(const std::vector<std::pair<Object *, bool>> &changes) {
  std::vector<Object *> on;
  for (const auto &[object, wanted] : changes)
    if (wanted)
      on.push_back(object);
  findScenePaths(on);
  // The boxes of those switched on: their own content measured each, placed by the matrices
  // above them found in one walk of the scene. A box measured along its path from the scene's
  // root would traverse every object before it in the scene again: n boxes, n^2 nodes.
  std::vector<Object *> measured;
  std::vector<const SoNode *> separators;
  for (const auto &[object, on] : changes) {
    object->highlighted = on;
    object->replaceBBoxHighlight();
    if (on) {
      measured.push_back(object);
      separators.push_back(object->objectSeparator);
    }
  }
  if (measured.empty())
    return;
  // The nodes on the way to each separator measured; the walk goes everywhere when one's way
  // is not known.
  std::unordered_set<const SoNode *> onTheWay;
  bool wayKnown = true;
  for (const Object *object : measured) {
    const SoPath *path = object->scenePath;
    wayKnown = wayKnown && path && path->getLength() > 0 && path->getTail() == object->objectSeparator;
    if (!wayKnown)
      break;
    for (int i = 0; i + 1 < path->getLength(); ++i)
      onTheWay.insert(path->getNode(i));
  }
  const std::unordered_map<const SoNode *, SbMatrix> above = matricesAbove(separators, wayKnown ? &onTheWay : nullptr);
  static SoGetBoundingBoxAction bboxAction(SbViewportRegion(0, 0));
  for (Object *object : measured) {
    const auto it = above.find(object->objectSeparator);
    if (it == above.end()) {
      nodeSensorCB(object, nullptr);
      continue;
    }
    bboxAction.apply(object->objectSeparator);
    SbXfBox3f box = bboxAction.getXfBoundingBox();
    box.transform(it->second);
    object->placeBoundingBox(box);
  }
}


void Object::watchWhileBoxShown() {
  // Attached, the sensor is scheduled at every change below the separator, that is every
  // frame: with many bodies the delay queue then costs more than the frame's own updates.
  const bool shown = highlighted || visualObject->getBoundingBox();
  if (shown && !separatorSensor->getAttachedNode())
    separatorSensor->attach(watchedSeparator);
  else if (!shown && separatorSensor->getAttachedNode())
    separatorSensor->detach();
  // Each kept path is told of every change of the child lists on it: only shown boxes keep one.
  if (!shown)
    forgetPathInScene();
}

void Object::leaveScene() {
  if (separatorSensor->getAttachedNode())
    separatorSensor->detach();
  forgetPathInScene();
}

bool Object::knowsPathInScene() const {
  return scenePath && scenePath->getLength() > 0 && scenePath->getHead() == SceneContext::current()->sceneRoot &&
         scenePath->getTail() == objectSeparator;
}

void Object::forgetPathInScene() {
  if (scenePath)
    scenePath->unref();
  scenePath = nullptr;
}

SoPath *Object::pathInScene() {
  if (!knowsPathInScene()) {
    forgetPathInScene();
    scenePath = findPath(SceneContext::current()->sceneRoot, objectSeparator, true);
  }
  return scenePath;
}

void Object::replaceBBoxHighlight() {
  boundingBoxSwitch->whichChild = highlighted || visualObject->getBoundingBox() ? SO_SWITCH_ALL : SO_SWITCH_NONE;
  watchWhileBoxShown();
  SceneContext *mw = SceneContext::current();
  auto swap = [this](SoNode *from, SoNode *to) {
    const int i = boundingBoxSeparator->findChild(from);
    if (i >= 0)
      boundingBoxSeparator->replaceChild(i, to);
  };
  if (highlighted) {
    swap(mw->bboxColor, mw->highlightColor);
    swap(mw->bboxDrawStyle, mw->highlightDrawStyle);
  } else {
    swap(mw->highlightColor, mw->bboxColor);
    swap(mw->highlightDrawStyle, mw->bboxDrawStyle);
  }
}

void Object::nodeSensorCB(void *data, SoSensor *) {
  auto *object = static_cast<Object *>(data);
  if (!object->highlighted && !object->visualObject->getBoundingBox())
    return;
  SoPath *path = object->pathInScene();
  if (!path)
    return;
  static SoGetBoundingBoxAction bboxAction(SbViewportRegion(0, 0));
  bboxAction.apply(path);
  object->placeBoundingBox(bboxAction.getXfBoundingBox());
}

void Object::placeBoundingBox(const SbXfBox3f &box) {
  float x1, y1, z1, x2, y2, z2;
  box.getBounds(x1, y1, z1, x2, y2, z2);
  if (x1 > x2) {
    // Nothing to surround: the empty box's transform is whatever the measuring action held
    // last, so it stands at the origin instead.
    boundingBoxCube->width = boundingBoxCube->height = boundingBoxCube->depth = 0;
    boundingBoxTransform->matrix = SbMatrix::identity();
    return;
  }
  boundingBoxCube->width = (x2 - x1) * 1.05;
  boundingBoxCube->height = (y2 - y1) * 1.05;
  boundingBoxCube->depth = (z2 - z1) * 1.05;
  SbVec3f t, s;
  SbRotation r, so;
  box.getTransform().getTransform(t, r, s, so);
  SbMatrix m;
  m.setTransform(box.getCenter(), r, s, so);
  boundingBoxTransform->matrix = m;
}

}
