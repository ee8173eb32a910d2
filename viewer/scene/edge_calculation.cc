/*
 * Turns the triangles below a group into numbered unique vertices and edges, and picks out
 * creases, boundaries and silhouettes among them. The constructor collects raw corners, preproces
 * merges them into preData, and the calc functions then only read the per-edge vectors kept there.
 * With the cache, the first object for a group computes while later ones wait at the entry's gate;
 * the cache lock covers the map and its entries, the semaphore only the computation.
 */
#include "viewer/scene/edge_calculation.h"

#include <QReadWriteLock>
#include <QSemaphore>
#include <QStatusBar>
#include <QThread>
#include <Inventor/SbMatrix.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoShape.h>
#include <cmath>
#include "viewer/scene/scene_context.h"

namespace GlimraGUI {

namespace {

// Guards edgeCache(); bounds the number of simultaneous computations.
QReadWriteLock &cacheLock() {
  static QReadWriteLock lock;
  return lock;
}

QSemaphore &computeSlots() {
  static QSemaphore semaphore(QThread::idealThreadCount());
  return semaphore;
}

// Replaces the line set's indices (an empty list included: a new line set holds one index).
void setIndices(SoIndexedLineSet *lines, const std::vector<int32_t> &index) {
  // setValues can enlarge the field but not shorten it, so the length is set first.
  lines->coordIndex.setNum(static_cast<int>(index.size()));
  if (!index.empty())
    lines->coordIndex.setValues(0, static_cast<int>(index.size()), index.data());
}

bool isFinite(const SbVec3f &v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}

// Equal vectors give false both ways, as std::map requires. A NaN component would compare neither
// less nor greater and so pass for equal, which is why preproces drops such triangles.
bool SbVec3fComp::operator()(const SbVec3f &a, const SbVec3f &b) const {
  for (int i = 0; i < 3; ++i) {
    if (a[i] < b[i])
      return true;
    if (a[i] > b[i])
      return false;
  }
  return false;
}

bool SbVec2i32Comp::operator()(const SbVec2i32 &a, const SbVec2i32 &b) const {
  if (a[0] != b[0])
    return a[0] < b[0];
  return a[1] < b[1];
}

SoCoordinate3FromBSPTree::~SoCoordinate3FromBSPTree() {
  // The point field uses the tree's array: detach it before the tree may go.
  point.setValuesPointer(0, static_cast<const float *>(nullptr));
  bsp.reset();
}

void EdgeCalculation::ReadyGate::open() {
  std::lock_guard<std::mutex> guard(mutex);
  ready = true;
  cond.notify_all();
}

void EdgeCalculation::ReadyGate::wait() {
  std::unique_lock<std::mutex> guard(mutex);
  cond.wait(guard, [this] { return ready; });
}

bool EdgeCalculation::ReadyGate::isOpen() {
  std::lock_guard<std::mutex> guard(mutex);
  return ready;
}

// coord is null in an entry whose computation has not been published yet.
EdgeCalculation::PreprocessedDataDelete::~PreprocessedDataDelete() {
  if (coord)
    coord->unref();
}

EdgeCalculation::SoDeleteGroup::SoDeleteGroup(SoGroup *g) : grp(g) { grp->ref(); }

EdgeCalculation::SoDeleteGroup::~SoDeleteGroup() {
  if (grp)
    grp->unref();
}

EdgeCalculation::EdgeCache &EdgeCalculation::edgeCache() {
  static EdgeCache cache;
  return cache;
}

void EdgeCalculation::clearCache() {
  QWriteLocker guard(&cacheLock());
  edgeCache().clear();
}

EdgeCalculation::EdgeCalculation(SoGroup *grp_, bool useCache_)
    : useCache(useCache_), grp(grp_), vertex(std::make_unique<std::vector<SbVec3f>>()) {
  if (useCache) {
    preData.lock = std::make_shared<ReadyGate>();
    groupRef = std::make_unique<SoDeleteGroup>(grp);
  }

  SoCallbackAction cba;
  cba.addTriangleCallback(SoShape::getClassTypeId(), &EdgeCalculation::triangleCB, vertex.get());
  cba.apply(grp);

  if (SceneContext *mw = SceneContext::current())
    connect(this, &EdgeCalculation::statusBarShowMessage, mw->statusLine(), &QStatusBar::showMessage);
}

EdgeCalculation::~EdgeCalculation() {
  if (soCreaseEdge)
    soCreaseEdge->unref();
  if (soShilouetteEdge)
    soShilouetteEdge->unref();
  // Holds only for an object that computed without the cache; both cache branches of preproces
  // clear ownsPreData.
  if (ownsPreData && preData.coord)
    preData.coord->unref();
}

void EdgeCalculation::triangleCB(void *data, SoCallbackAction *action, const SoPrimitiveVertex *v1,
                                 const SoPrimitiveVertex *v2, const SoPrimitiveVertex *v3) {
  auto *vertex = static_cast<std::vector<SbVec3f> *>(data);
  const SbMatrix &m = action->getModelMatrix();
  for (const SoPrimitiveVertex *v : {v1, v2, v3}) {
    SbVec3f p;
    m.multVecMatrix(v->getPoint(), p);
    vertex->push_back(p);
  }
}

// Subtracts from v3 - v1 its part along the edge. For v1 (0,0,0), v2 (2,0,0), v3 (1,3,0), r is 2/4
// = 0.5 and the rest (0,3,0) becomes (0,1,0).
SbVec3f EdgeCalculation::v13OrthoTov12(const SbVec3f &v1, const SbVec3f &v2, const SbVec3f &v3) {
  const SbVec3f d = v2 - v1, w = v3 - v1;
  const float r = w.dot(d) / d.dot(d);
  SbVec3f res = w - r * d;
  res.normalize();
  return res;
}

void EdgeCalculation::preproces(const std::string &name, bool printMessage) {
  if (useCache) {
    // Lookup and insertion share one write lock, so just one object inserts the entry for a group
    // and has to compute it.
    cacheLock().lockForWrite();
    auto it = edgeCache().find(grp);
    const bool inserted = it == edgeCache().end();
    if (inserted)
      it = edgeCache().emplace(std::move(*groupRef), preData).first;
    cacheLock().unlock();
    if (!inserted) {
      ownsPreData = false;
      if (printMessage) {
        const char *text = "Use cached data! Waiting for cached data to get ready!";
        Q_EMIT statusBarShowMessage(text, 1000);
        msg(Info) << text << std::endl;
      }
      vertex.reset();
      preData.lock.reset();
      std::shared_ptr<ReadyGate> gate;
      {
        // The gate is copied out and the lock dropped before waiting: the computing thread needs
        // the write lock to publish, and a waiter holding the read lock would block it forever.
        QReadLocker guard(&cacheLock());
        gate = it->second.lock;
      }
      gate->wait();
      QReadLocker guard(&cacheLock());
      preData = it->second;
      return;
    }
    ownsPreData = false; // the entry owns the coordinate node from now on
  }

  // Taken after the cache branch, so threads that wait for another's result occupy no slot.
  computeSlots().acquire();
  if (printMessage) {
    const QString text = QString("Calculating edges for %1!").arg(QString::fromStdString(name));
    Q_EMIT statusBarShowMessage(text, 1000);
    msg(Info) << text.toStdString() << std::endl;
  }

  preData.edgeIndFPV = std::make_shared<std::vector<EdgeIndexFacePlaneVec>>();
  preData.bsp = std::make_shared<BSPTree<SbVec3f, SbVec3fComp>>();
  preData.coord = new SoCoordinate3FromBSPTree;
  preData.coord->ref();
  BSPTree<SbVec2i32, SbVec2i32Comp> edges;
  auto &fpv = *preData.edgeIndFPV;
  auto addEdge = [&](int ia, int ib, const SbVec3f &pa, const SbVec3f &pb, const SbVec3f &pc) {
    // The smaller index comes first, so neighbours that run through an edge in opposite
    // directions, 7 to 3 and 3 to 7, meet at key (3,7). Edge numbers are handed out without gaps,
    // so fpv grows by at most one entry.
    const int e = edges.addPoint(SbVec2i32(std::min(ia, ib), std::max(ia, ib)));
    if (static_cast<int>(fpv.size()) < e + 1)
      fpv.resize(e + 1);
    fpv[e].vertexIndexA = ia;
    fpv[e].vertexIndexB = ib;
    fpv[e].facePlaneVectors.push_back(v13OrthoTov12(pa, pb, pc));
  };
  const std::vector<SbVec3f> &v = *vertex;
  for (std::size_t t = 0; v.size() >= 3 && t < v.size() / 3; ++t) {
    const SbVec3f &p1 = v[3 * t], &p2 = v[3 * t + 1], &p3 = v[3 * t + 2];
    // A corner that is not finite would make the vertex order meaningless: skip its triangle.
    if (!isFinite(p1) || !isFinite(p2) || !isFinite(p3))
      continue;
    const int i1 = preData.bsp->addPoint(p1), i2 = preData.bsp->addPoint(p2), i3 = preData.bsp->addPoint(p3);
    addEdge(i1, i2, p1, p2, p3);
    addEdge(i2, i3, p2, p3, p1);
    addEdge(i3, i1, p3, p1, p2);
  }
  vertex.reset();

  if (useCache) {
    QWriteLocker guard(&cacheLock());
    auto it = edgeCache().find(grp);
    // Assigns the base part alone, since the entry type forbids copying. The data must be in place
    // before the gate opens; a woken waiter still needs the read lock and gets it when this guard
    // ends.
    static_cast<PreprocessedData &>(it->second) = preData;
    preData.lock->open();
  }
  computeSlots().release();
}

void EdgeCalculation::calcCreaseEdges(double creaseAngle) {
  if (!preData.bsp)
    return;
  // The two in-plane vectors are opposite (dot -1) across a flat edge and reach 0 at a right
  // angle. With creaseAngle 0.5 rad the limit is about -0.88, so a right-angled edge counts and a
  // flat one does not.
  const double limit = -std::cos(creaseAngle);
  for (auto &e : *preData.edgeIndFPV)
    if (e.facePlaneVectors.size() == 2 &&
        static_cast<double>(e.facePlaneVectors[0].dot(e.facePlaneVectors[1])) > limit)
      creaseEdges.insert(creaseEdges.end(), {e.vertexIndexA, e.vertexIndexB, -1});
}

void EdgeCalculation::calcBoundaryEdges() {
  if (!preData.bsp)
    return;
  // One vector means one triangle on the edge; edges with three or more triangles fall in none of
  // the classes.
  for (auto &e : *preData.edgeIndFPV)
    if (e.facePlaneVectors.size() == 1)
      boundaryEdges.insert(boundaryEdges.end(), {e.vertexIndexA, e.vertexIndexB, -1});
}

SoCoordinate3FromBSPTree *EdgeCalculation::getCoordinates() {
  // Filled once per node, which cached objects share. The node takes its share of the tree first,
  // because the field merely points into the tree's array; another getPoints call would rewrite
  // that array.
  if (!preData.coord->bsp) {
    preData.coord->bsp = preData.bsp;
    const SbVec3f *points = preData.bsp->getPoints();
    preData.coord->point.setValuesPointer(preData.bsp->size(), points);
  }
  return preData.coord;
}

void EdgeCalculation::calcShilouetteEdges(const SbVec3f &n) {
  if (!preData.bsp)
    return;
  SoCoordinate3FromBSPTree *coord = getCoordinates();
  // The calculation holds its latest line set (a scene that shows one holds it as well): one
  // that nothing shows is released with the next one or with the calculation.
  if (soShilouetteEdge)
    soShilouetteEdge->unref();
  soShilouetteEdge = new SoIndexedLineSet;
  soShilouetteEdge->ref();
  const SbVec3f *points = coord->point.getValues(0);
  std::vector<int32_t> index;
  for (auto &e : *preData.edgeIndFPV) {
    if (e.facePlaneVectors.size() != 2)
      continue;
    // Both cross products are built to face the same side of the surface: for a flat pair they are
    // equal, so the product cannot be negative. Opposite signs, or a face seen edge-on, mark the
    // silhouette. Swapping A and B flips both and changes nothing.
    const SbVec3f edge = points[e.vertexIndexB] - points[e.vertexIndexA];
    const SbVec3f n1 = edge.cross(e.facePlaneVectors[0]);
    const SbVec3f n2 = e.facePlaneVectors[1].cross(edge);
    if (n.dot(n1) * n.dot(n2) <= 0)
      index.insert(index.end(), {e.vertexIndexA, e.vertexIndexB, -1});
  }
  setIndices(soShilouetteEdge, index);
}

SoIndexedLineSet *EdgeCalculation::getSoCreaseEdge() {
  // Made once from creaseEdges as it stands at the first call, so calcCreaseEdges has to run
  // before.
  if (!soCreaseEdge) {
    soCreaseEdge = new SoIndexedLineSet;
    soCreaseEdge->ref();
    setIndices(soCreaseEdge, creaseEdges);
  }
  return soCreaseEdge;
}

SoIndexedLineSet *EdgeCalculation::getSoBoundaryEdge() {
  if (!soBoundaryEdge) {
    soBoundaryEdge = new SoIndexedLineSet;
    setIndices(soBoundaryEdge, boundaryEdges);
  }
  return soBoundaryEdge;
}

}
