/*
 * Builds an overlay in the constructor and drives it from the data rows in update(). The named
 * column nodes are created first, then the scene is read so that its fields can connect to them,
 * and last each path origin gets a polyline and a search path. For each new frame, update() writes
 * a row into the column nodes, which moves the connected parts of the scene, and then records
 * where the origins are. The vectors pathCoords, pathLines, pathOrigins and pathSeparators grow
 * together: one index means the same origin in all four.
 */
#include "viewer/objects/iv_screen_annotation.h"

#include <iostream>
#include <QString>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoGetMatrixAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoAlphaTest.h>
#include <Inventor/nodes/SoAnnotation.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>
#include <boost/filesystem/operations.hpp>
#include "viewer/objects/bad_data_report.h"
#include "viewer/scene/scene_context.h"
#include "viewer/scene/utils.h"
#include "visualisation/iv_screen_annotation.h"

namespace GlimraGUI {

namespace {

// Both names may carry a number from 1 upwards; the constructor tries the plain name first.
const char *const originName = "GlimraIvScreenAnnotationPathOrigin";
const char *const sepName = "GlimraIvScreenAnnotationPathSep";

// Swallows Coin's own read errors while a file is loaded; readScene issues one warning instead.
void silentReadError(const SoError *, void *) {}

// Reads the whole scene of a file or a text. Not through the scene cache: the column nodes are
// named anew for every build, and the scene must connect to those of this build.
SoSeparator *readScene(const std::string &fileName, const std::string &content) {
  QString failure;
  SoSeparator *scene = nullptr;
  SoInput input;
  if (!fileName.empty()) {
    boost::system::error_code ec;
    // The error_code overload does not throw, so a path whose status cannot be determined is
    // reported as not existing.
    if (!boost::filesystem::exists(boost::filesystem::status(fileName, ec))) {
      Utils::statusBarAndWarn(QString("IV file %1 does not exist.").arg(QString::fromStdString(fileName)));
      return nullptr;
    }
    // The handler is global to Coin, so callback and data are both saved and put back right after
    // the read; otherwise later read errors elsewhere would be lost too.
    SoErrorCB *oldHandler = SoReadError::getHandlerCallback();
    void *oldData = SoReadError::getHandlerData();
    SoReadError::setHandlerCallback(silentReadError, nullptr);
    if (input.openFile(fileName.c_str(), true))
      scene = SoDB::readAll(&input);
    SoReadError::setHandlerCallback(oldHandler, oldData);
    if (!scene)
      failure = QString("Failed to load IV file %1.").arg(QString::fromStdString(fileName));
  } else {
    // SoInput reads from the given memory without copying it; content has to stay unchanged until
    // readAll returns.
    input.setBuffer(content.data(), content.size());
    scene = SoDB::readAll(&input);
    if (!scene)
      failure = "Failed to load IV content from string.";
  }
  if (!scene)
    Utils::statusBarAndWarn(failure);
  return scene;
}

// Returns null both for a missing node and for one that is not a separator.
SoSeparator *separatorNamed(SoGroup *scene, const std::string &name) {
  SoNode *node = Utils::getChildNodeByName(scene, name.c_str());
  return node && node->isOfType(SoSeparator::getClassTypeId()) ? static_cast<SoSeparator *>(node) : nullptr;
}

}

IvScreenAnnotation::IvScreenAnnotation(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem,
                                       SoGroup *soParent, int ind)
    : Body(obj, parentItem, soParent, ind),
      ivScreenAnnotation(std::static_pointer_cast<Glimra::IvScreenAnnotation>(obj)) {
  setIconFile("ivscreenannotation.svg");
  SceneContext *mw = SceneContext::current();
  SoAnnotation *layer = mw->screenAnnotationList;
  // Referenced here too: a rebuilt annotation replaces it in the layer before this object goes.
  annotationSep = new SoSeparator;
  annotationSep->ref();
  // On a rebuild, clone is the annotation being replaced. Taking over its position keeps the
  // drawing order among the overlays; without a predecessor in the layer the new one goes last.
  auto *previous = dynamic_cast<IvScreenAnnotation *>(clone);
  const int at = previous ? layer->findChild(previous->annotationSep) : -1;
  if (at >= 0)
    layer->replaceChild(at, annotationSep);
  else
    layer->addChild(annotationSep);
  // A disabled annotation still holds its place in the layer with an empty separator, and update()
  // then finds no columns and no paths to set.
  if (!ivScreenAnnotation->getEnable())
    return;

  if (ivScreenAnnotation->getScale1To1()) {
    const std::vector<double> point = ivScreenAnnotation->getScale1To1At();
    if (point.size() >= 2) {
      const auto x = static_cast<float>(point[0]), y = static_cast<float>(point[1]);
      // Inventor applies the last transform to the points first: back, scale, there. The given
      // point therefore stays fixed. If the shared node scales by 2 and the point is (3, 4), then
      // (3, 4) stays where it is and (4, 4) goes to (5, 4).
      auto *there = new SoTranslation;
      there->translation.setValue(x, y, 0);
      annotationSep->addChild(there);
      annotationSep->addChild(mw->screenAnnotationScale2D);
      auto *back = new SoTranslation;
      back->translation.setValue(-x, -y, 0);
      annotationSep->addChild(back);
    } else
      reportBadData(visualObject, "the 1:1 scale needs a point of two values (x, y), not " +
                                    std::to_string(point.size()) + "; the overlay is drawn unscaled");
  }

  const std::vector<std::string> &labels = ivScreenAnnotation->getColumnLabels();
  columnNodes.resize(labels.size());
  // The carriers are used for their float value field only. Their own separator keeps the alpha
  // test they would set from reaching the scene that follows.
  auto *columns = new SoSeparator;
  annotationSep->addChild(columns);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    columnNodes[i] = new SoAlphaTest;
    columns->addChild(columnNodes[i]);
    // Named before the scene is read, because the scene looks these nodes up by name while it is
    // being read.
    columnNodes[i]->setName(labels[i].c_str());
  }

  SoSeparator *scene = readScene(ivScreenAnnotation->getIvFileName(), ivScreenAnnotation->getIvContent());
  if (!scene)
    return;
  // This reference keeps the scene alive until the destructor has taken the polylines out of it.
  scene->ref();
  this->scene = scene;
  SoNode *origin = Utils::getChildNodeByName(scene, originName);
  if (!origin)
    origin = Utils::getChildNodeByName(scene, (std::string(originName) + "1").c_str());
  annotationSep->addChild(scene);
  // One separator with the plain name serves all origins; otherwise origin n needs the separator
  // with number n.
  SoSeparator *shared = separatorNamed(scene, sepName);
  // Ends at the first number without an origin: with 1, 2 and 4 in the scene, two paths are made.
  // An origin with the plain name counts as the first, so the next one looked for has number 2.
  for (int n = 1; origin; ++n) {
    SoSeparator *pathSep = shared ? shared : separatorNamed(scene, sepName + std::to_string(n));
    if (!pathSep) {
      std::cerr << "A node named GlimraIvScreenAnnotationPathSep[<nr>] must exist and be of type Separator!"
                << std::endl;
      // The paths made so far stay in use.
      break;
    }
    auto *polyline = new SoSeparator;
    pathSep->addChild(polyline);
    pathSeparators.emplace_back(pathSep, polyline);
    auto *coord = new SoCoordinate3;
    coord->point.setNum(0);
    pathCoords.push_back(coord);
    polyline->addChild(coord);
    auto *line = new SoLineSet;
    line->numVertices.setNum(0);
    pathLines.push_back(line);
    polyline->addChild(line);
    SoSearchAction search;
    search.setNode(origin);
    // Also finds an origin below a switch that is turned off.
    search.setSearchingAll(true);
    search.apply(scene);
    SoPath *path = search.getPath();
    // The search action owns its path and releases it when it goes out of scope at the end of this
    // pass; the reference keeps the path for update().
    path->ref();
    pathOrigins.push_back(path);
    delete pathMatrixAction;
    pathMatrixAction = new SoGetMatrixAction(SbViewportRegion());
    origin = Utils::getChildNodeByName(scene, (originName + std::to_string(n + 1)).c_str());
  }
}

IvScreenAnnotation::~IvScreenAnnotation() {
  // A rebuilt annotation has taken this separator's place already (nothing to remove then).
  SoAnnotation *layer = SceneContext::current()->screenAnnotationList;
  const int at = layer->findChild(annotationSep);
  // The polylines live inside the read scene, which outlives this object when shared.
  for (auto &[pathSep, polyline] : pathSeparators)
    pathSep->removeChild(polyline);
  for (SoPath *path : pathOrigins)
    path->unref();
  delete pathMatrixAction;
  if (at >= 0)
    layer->removeChild(at);
  if (scene)
    scene->unref();
  annotationSep->unref();
  ivScreenAnnotation.reset();
}

void IvScreenAnnotation::setColumns(const std::vector<double> &row) {
  // A short row sets the columns it holds and leaves the others.
  const std::size_t present = std::min(row.size(), columnNodes.size());
  for (std::size_t i = 0; i < present; ++i)
    columnNodes[i]->value = static_cast<float>(row[i]);
}

// A frame up to the last one read, or an overlay without paths, needs only its own row. Otherwise
// the frames skipped are caught up: with 4 read last and 7 current, rows 5, 6 and 7 are traced, so
// a path has no gaps when the display jumps ahead.
double IvScreenAnnotation::update() {
  const double noTime = std::numeric_limits<double>::quiet_NaN();
  if (ivScreenAnnotation->getRows() == 0)
    return noTime;
  const int frame = static_cast<int>(SceneContext::current()->frameField->getValue());
  if (frame <= pathMaxFrameRead || pathOrigins.empty())
    setColumns(ivScreenAnnotation->getRow(frame));
  else {
    // Every new frame's row once, in order; the last one is the current frame's.
    const SbViewportRegion &viewport = SceneContext::current()->viewportRegion();
    // Grown in one step to hold index frame, and never shrunk.
    for (SoCoordinate3 *coord : pathCoords)
      if (coord->point.getNum() < frame + 1)
        coord->point.setNum(frame + 1);
    // The frames between reach the scene's own connections but not the view: the overlay
    // notifies its parents once, at the end.
    const SbBool notify = annotationSep->enableNotify(false);
    for (int k = pathMaxFrameRead + 1; k <= frame; ++k) {
      // The row must be set before the matrices are taken, as the origins move through their
      // connections to the column nodes.
      setColumns(ivScreenAnnotation->getRow(k));
      for (std::size_t i = 0; i < pathOrigins.size(); ++i) {
        pathMatrixAction->setViewportRegion(viewport);
        // The path starts at the read scene, so the matrix leaves out the 1:1 transforms above it.
        // These act on the polyline anyway, since it lies inside the same scene.
        pathMatrixAction->apply(pathOrigins[i]);
        SbVec3f translation, scale;
        SbRotation rotation, scaleOrientation;
        pathMatrixAction->getMatrix().getTransform(translation, rotation, scale, scaleOrientation);
        pathCoords[i]->point.set1Value(k, translation);
      }
    }
    annotationSep->enableNotify(notify);
    annotationSep->touch();
  }
  // Limits the line to the current frame: after going back from frame 9 to 4, ten points are still
  // stored and five are drawn.
  for (SoLineSet *line : pathLines)
    line->numVertices.setValue(frame + 1);
  pathMaxFrameRead = frame;
  return noTime;
}

}
