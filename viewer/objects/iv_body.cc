/*
 * Builds the body's scene in the constructor, on the GUI thread: the graph is read, pruned, tied
 * to the body's material and measured for the frame symbols. If edges are wanted, the constructor
 * copies the inputs, starts the worker thread and returns without waiting. The worker fills
 * edgeCalc, and the thread's finished signal brings addEdgesToScene to the GUI thread, which
 * attaches the result. Both threads use edgeCalc without a lock, so the GUI side must leave it
 * alone while the worker runs.
 */
#include "viewer/objects/iv_body.h"

#include <QStatusBar>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/lists/SoPathList.h>
#include <Inventor/lists/SoTypeList.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <algorithm>
#include <cmath>
#include <exception>
#include "viewer/scene/edge_calculation.h"
#include "viewer/objects/editors.h"
#include "viewer/scene/scene_context.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/scene/utils.h"
#include "visualisation/iv_body.h"

namespace GlimraGUI {

namespace {

// The node type of that name, looked up among the registered node types only: a name Coin does
// not know must not make it try to load a library of that name.
SoType knownNodeType(const std::string &name) {
  SoTypeList types;
  SoType::getAllDerivedFrom(SoNode::getClassTypeId(), types);
  const SbName wanted(name.c_str());
  for (int i = 0; i < types.getLength(); ++i)
    if (types[i].getName() == wanted)
      return types[i];
  // The bad type stands for an unknown name; the constructor then skips that entry of the removal
  // list.
  return SoType::badType();
}

}

IvBody::IvBody(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind)
    : RigidBody(obj, parentItem, soParent, ind), ivBody(std::static_pointer_cast<Glimra::IvBody>(obj)) {
  // Must be set before the thread starts, since run() reaches the body only through this pointer.
  calculateEdgesThread.owner = this;
  setIconFile("ivbody.svg");
  const std::string fileName = ivBody->getIvFileName();

  auto *scene = new SoSeparator;
  // Caching is forced on because the graph normally stays unchanged after construction; the
  // material connection below is the exception and relaxes it.
  scene->renderCaching.setValue(SoSeparator::ON);
  scene->boundingBoxCaching.setValue(SoSeparator::ON);
  bodySeparator->addChild(scene);

  // The removal lists are part of the cache key: the same file pruned differently is another
  // scene.
  const Utils::RemovalLists lists{ivBody->getRemoveNodesByName(), ivBody->getRemoveNodesByType()};
  // Three outcomes are kept apart: a graph, an empty separator after an exception, and null when
  // nothing was read.
  SoSeparator *graph = nullptr;
  try {
    graph = fileName.empty() ? Utils::SoDBreadAllContentCached(ivBody->getIvContent(), lists)
                             : Utils::SoDBreadAllFileNameCached(fileName, lists);
  } catch (const std::exception &e) {
    // The file's status could not be queried (permissions, a broken path): an empty scene.
    Utils::statusBarAndWarn(QString("IV file %1 cannot be read: %2")
                              .arg(QString::fromStdString(fileName), QString::fromLocal8Bit(e.what())));
    graph = new SoSeparator;
  }
  // Without a graph the body keeps its empty scene: no outline switch is added and no thread is
  // started, so edgeCalc stays null.
  if (!graph)
    return;
  scene->addChild(graph);

  for (const std::string &name : lists.byName) {
    SoSearchAction search;
    search.setInterest(SoSearchAction::ALL);
    search.setName(SbName(name.c_str()));
    removeFound(graph, search);
  }
  // An entry here also removes nodes of derived types (the true below): an entry that names
  // SoGroup's type matches separators too, because SoSeparator derives from SoGroup.
  for (const std::string &typeName : lists.byType) {
    const SoType type = knownNodeType(typeName);
    if (type.isBad())
      continue;
    SoSearchAction search;
    search.setInterest(SoSearchAction::ALL);
    search.setType(type, true);
    removeFound(graph, search);
  }

  // The graph opts in to the dynamic colour by this node name. Only a plain SoMaterial is
  // accepted; a node of another type with that name is left alone.
  SoNode *material = Utils::getChildNodeByName(graph, "GlimraIvBodyMaterial");
  if (material && material->getTypeId() == SoMaterial::getClassTypeId()) {
    auto *m = static_cast<SoMaterial *>(material);
    m->diffuseColor.connectFrom(&materialNode->diffuseColor);
    m->specularColor.connectFrom(&materialNode->specularColor);
    // The connected colours can now change at run time, and a forced render cache would have to be
    // rebuilt at each change; AUTO lets Coin decide.
    scene->renderCaching.setValue(SoSeparator::AUTO);
  }

  SoGetBoundingBoxAction bbox(SbViewportRegion(0, 0));
  bbox.apply(bodySeparator);
  float dx = 0, dy = 0, dz = 0;
  if (!bbox.getBoundingBox().isEmpty())
    bbox.getBoundingBox().getSize(dx, dy, dz);
  // An empty scene leaves the frame symbols at the base size.
  if (!bbox.getBoundingBox().isEmpty()) {
    // The symbols follow the smallest extent of the box: a size of 2 x 0.5 x 4 with scale factor 1
    // gives 0.5. The box is taken before the outline is added.
    const float s = static_cast<float>(std::min(std::min(dz, dy), dx) * ivBody->getScaleFactor());
    referenceFrameSymbolScale->scaleFactor.setValue(s, s, s);
    localFrameSymbolScale->scaleFactor.setValue(s, s, s);
  }

  SceneContext *window = SceneContext::current();
  if (window)
    connect(this, &IvBody::statusBarShowMessage, window->statusLine(), &QStatusBar::showMessage);

  // A negative crease angle switches crease edges off, while 0 is a valid angle. Either kind of
  // edge alone is enough to start the worker.
  const double crease = ivBody->getCreaseEdges();
  const bool boundary = ivBody->getBoundaryEdges();
  if (crease >= 0 || boundary) {
    bodySeparator->addChild(outLineSwitch);
    edgeCalc = new EdgeCalculation(graph, true);
    if (window)
      connect(edgeCalc, &EdgeCalculation::statusBarShowMessage, window->statusLine(), &QStatusBar::showMessage);
    // Everything the worker needs is copied here, on the GUI thread; the worker never reads
    // the visualisation object.
    edgeFullName = ivBody->getFullName();
    edgeCreaseAngle = crease;
    edgeBoundary = boundary;
    const QString text =
      QString("Started edge calculation for %1 in a thread:").arg(QString::fromStdString(edgeFullName));
    Q_EMIT statusBarShowMessage(text, 1000);
    msg(Info) << text.toStdString() << std::endl;
    if (window)
      window->pendingEdgeCalculations.insert(this);
    // Set before the thread starts, so addEdgesToScene finds it however quickly the worker ends.
    // The finished signal is emitted in the worker thread and queued to this object's thread,
    // where the scene may be changed.
    edgesPending = true;
    connect(&calculateEdgesThread, &QThread::finished, this, &IvBody::addEdgesToScene);
    calculateEdgesThread.start(QThread::IdlePriority);
  }
}

// The wait comes first: the worker uses edgeCalc and the copied edge members, so none of them may
// go while it runs. It returns at once if the thread was never started. The entry in the window's
// pending set is erased here too, because addEdgesToScene may not have run by then.
IvBody::~IvBody() {
  calculateEdgesThread.wait();
  if (SceneContext *window = SceneContext::current())
    window->pendingEdgeCalculations.erase(this);
  delete edgeCalc;
  ivBody.reset();
}

// Collects all matches first and then removes them one by one. Coin keeps the paths up to date
// meanwhile: with matches at child positions 3 and 5 of one group, removing the first leaves the
// second at index 4.
void IvBody::removeFound(SoNode *scene, SoSearchAction &search) {
  search.apply(scene);
  const SoPathList paths = search.getPaths();
  for (int p = 0; p < paths.getLength(); ++p) {
    SoPath *path = paths[p];
    msg(Info) << "Removing the following node for IVBody from file '" << ivBody->getIvFileName() << "':"
              << std::endl;
    // Starts at 1 to leave out the scene root, and indents by two spaces for each level below it.
    for (int i = 1; i < path->getLength(); ++i)
      msg(Info) << std::string(2 * i, ' ') << "- Name: '" << path->getNode(i)->getName().getString() << "'; Type: '"
                << path->getNode(i)->getTypeId().getName().getString() << "'" << std::endl;
    // The index is read now, from the path: an earlier removal may have moved the node.
    if (path->getLength() < 2)
      continue;
    // The path has at least two nodes here. A match of the root itself has no parent in the path
    // and is kept.
    SoNode *parent = path->getNodeFromTail(1);
    // A parent need not be a group: a node kit, for example, is not derived from SoGroup, and the
    // cast would be invalid for it.
    if (parent->isOfType(SoGroup::getClassTypeId()))
      static_cast<SoGroup *>(parent)->removeChild(path->getIndexFromTail(0));
  }
}

// Runs in the worker thread. The preprocessing comes before both edge kinds, which are computed
// only if asked for, by the same tests as in the constructor and addEdgesToScene.
void IvBody::calculateEdges(const std::string &fullName, double creaseAngle, bool boundary) {
  edgeCalc->preproces(fullName, true);
  if (creaseAngle >= 0)
    edgeCalc->calcCreaseEdges(creaseAngle);
  if (boundary)
    edgeCalc->calcBoundaryEdges();
}

void IvBody::addEdgesToScene() {
  if (!edgesPending)
    return;
  // Cleared at once, so that a second call returns early and cannot add the edges twice.
  edgesPending = false;
  outLineSeparator->renderCaching.setValue(SoSeparator::ON);
  outLineSeparator->boundingBoxCaching.setValue(SoSeparator::ON);
  // The coordinates go in ahead of the edge nodes: Inventor shapes use the coordinates that were
  // set before them in the traversal.
  outLineSeparator->addChild(edgeCalc->getCoordinates());
  if (edgeCreaseAngle >= 0)
    outLineSeparator->addChild(edgeCalc->getSoCreaseEdge());
  if (edgeBoundary)
    outLineSeparator->addChild(edgeCalc->getSoBoundaryEdge());
  const QString text =
    QString("Finished edge calculation for %1 and added to scene.").arg(QString::fromStdString(edgeFullName));
  Q_EMIT statusBarShowMessage(text, 1000);
  msg(Info) << text.toStdString() << std::endl;
  if (SceneContext *window = SceneContext::current())
    window->pendingEdgeCalculations.erase(this);
}

IvBody::CalculateEdgesThread::~CalculateEdgesThread() = default;

// An exception that leaves a QThread's run() ends the whole program. After a caught one run()
// returns normally, so finished is still emitted and the body still leaves the pending set.
void IvBody::CalculateEdgesThread::run() {
  // Background threads never let an exception out.
  try {
    owner->calculateEdges(owner->edgeFullName, owner->edgeCreaseAngle, owner->edgeBoundary);
  } catch (const std::exception &e) {
    Atom::msgStatic(Atom::Warn) << "Edge calculation of " << owner->edgeFullName << " failed: " << e.what()
                                << std::endl;
  } catch (...) {
    Atom::msgStatic(Atom::Warn) << "Edge calculation of " << owner->edgeFullName << " failed." << std::endl;
  }
}

void IvBody::createProperties() {
  RigidBody::createProperties();
  // With clone set, the editors below are not created again.
  if (clone)
    return;
  properties->updateHeader();
  auto *file = new StringEditor(properties, QIcon(), "IV file name");
  file->setGlimraParameter(ivBody, &Glimra::IvBody::getIvFileName, &Glimra::IvBody::setIvFileName);
  auto *crease = new FloatEditor(properties, QIcon(), "Crease edges bound");
  {
    // Setting range, step and suffix can make the spin box emit a change of value; it is kept
    // quiet until the editor is bound to its parameter.
    QSignalBlocker block(crease->getSpinBox());
    crease->setRange(0, 180);
    crease->setStep(5);
    crease->setSuffix(QString::fromUtf8("\u00b0"));
  }
  // Degrees in the editor, radians in the object: 90 degrees goes with about 1.5708.
  crease->setFactor(M_PI / 180);
  crease->setGlimraParameter(ivBody, &Glimra::IvBody::getCreaseEdges, &Glimra::IvBody::setCreaseEdges);
  auto *boundary = new BoolEditor(properties, QIcon(), "Draw boundary edges", "IvBody::drawBoundaryEdges");
  boundary->setGlimraParameter(ivBody, &Glimra::IvBody::getBoundaryEdges, &Glimra::IvBody::setBoundaryEdges);
}

}
