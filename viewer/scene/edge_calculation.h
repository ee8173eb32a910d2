// Crease, boundary and silhouette edges of the triangles of a scene graph. The expensive step
// (merging equal vertices, finding the triangles on each edge) can be shared by every object
// built on the same group through a process-wide cache that several threads fill and read.
//
// Calling order: construct on the GUI thread (it traverses the group); preproces once (any
// thread); then calcCreaseEdges / calcBoundaryEdges at most once each (same thread); then, on
// the GUI thread, getCoordinates, the line-set accessors and calcShilouetteEdges.
#ifndef GLIMRAGUI_EDGE_CALCULATION_H
#define GLIMRAGUI_EDGE_CALCULATION_H

#include <QObject>
#include <QString>
#include <Inventor/SbLinear.h>
#include <Inventor/SbVec2i32.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "matrix/atom.h"
#include "viewer/scene/export.h"

class SoCallbackAction;
class SoGroup;
class SoIndexedLineSet;
class SoPrimitiveVertex;

namespace GlimraGUI {

// Lexicographic order of vectors (x, then y, then z); only exactly equal vectors are equal.
struct GLIMRAGUI_EXPORT SbVec3fComp {
    bool operator()(const SbVec3f &a, const SbVec3f &b) const;
};
struct GLIMRAGUI_EXPORT SbVec2i32Comp {
    bool operator()(const SbVec2i32 &a, const SbVec2i32 &b) const;
};

// Unique keys numbered in the order of their first insertion.
template<class T, class Comp>
class BSPTree {
  public:
    // The index of key, inserted as the next index when no equal key is present.
    int addPoint(const T &key) {
      auto [it, inserted] = index.emplace(key, static_cast<int>(index.size()));
      return it->second;
    }
    // Entry i holds the key of index i; rebuilt on each call.
    T *getPoints() {
      points.assign(index.size(), T());
      for (auto &[key, i] : index)
        points[i] = key;
      return points.data();
    }
    int size() const { return static_cast<int>(index.size()); }

  private:
    std::map<T, int, Comp> index;
    std::vector<T> points;
};

// A coordinate node whose point field uses the vertex tree's array without copying; it keeps
// that tree alive. Reads, writes and acts as SoCoordinate3.
class GLIMRAGUI_EXPORT SoCoordinate3FromBSPTree : public SoCoordinate3 {
  public:
    std::shared_ptr<BSPTree<SbVec3f, SbVec3fComp>> bsp;

  protected:
    ~SoCoordinate3FromBSPTree() override;
};

class GLIMRAGUI_EXPORT EdgeCalculation : public QObject, virtual public talvix::Atom {
    Q_OBJECT

  public:
    struct EdgeIndexFacePlaneVec {
        int vertexIndexA, vertexIndexB;
        // Per triangle on this edge: unit vector in its plane, perpendicular to the edge,
        // pointing to its third corner.
        std::vector<SbVec3f> facePlaneVectors;
    };

    // A readiness gate: closed by the thread that constructs the computing object and opened by
    // the thread that runs its preproces (a mutex could not be released by another thread).
    class GLIMRAGUI_EXPORT ReadyGate {
      public:
        void open();
        void wait();
        bool isOpen();

      private:
        std::mutex mutex;
        std::condition_variable cond;
        bool ready{false};
    };

    struct PreprocessedData {
        std::shared_ptr<BSPTree<SbVec3f, SbVec3fComp>> bsp;
        SoCoordinate3FromBSPTree *coord{nullptr};
        std::shared_ptr<std::vector<EdgeIndexFacePlaneVec>> edgeIndFPV;
        std::shared_ptr<ReadyGate> lock; // only with the cache
    };

    // The value type of the cache: releases the coordinate node's reference with the entry.
    struct GLIMRAGUI_EXPORT PreprocessedDataDelete : PreprocessedData {
        PreprocessedDataDelete() = default;
        explicit PreprocessedDataDelete(const PreprocessedData &d) : PreprocessedData(d) {}
        PreprocessedDataDelete(const PreprocessedDataDelete &) = delete;
        PreprocessedDataDelete &operator=(const PreprocessedDataDelete &) = delete;
        ~PreprocessedDataDelete();
    };

    // A cache key that holds one reference to its group while the entry exists.
    class GLIMRAGUI_EXPORT SoDeleteGroup {
      public:
        explicit SoDeleteGroup(SoGroup *g);
        SoDeleteGroup(const SoDeleteGroup &) = delete;
        SoDeleteGroup(SoDeleteGroup &&other) noexcept : grp(other.grp) { other.grp = nullptr; }
        ~SoDeleteGroup();
        SoGroup *get() const { return grp; }

      private:
        SoGroup *grp;
    };
    // Orders keys by pointer; looks up by the plain group pointer, so that a worker thread
    // finds an entry without touching the group's reference count.
    struct KeyLess {
        using is_transparent = void;
        static SoGroup *ptr(const SoDeleteGroup &g) { return g.get(); }
        static SoGroup *ptr(SoGroup *g) { return g; }
        template<class A, class B> bool operator()(const A &a, const B &b) const { return ptr(a) < ptr(b); }
    };

    using EdgeCache = std::map<SoDeleteGroup, PreprocessedDataDelete, KeyLess>;

    // Collects the triangles of grp_ (GUI thread). With the cache the object's readiness gate
    // is closed until its preproces publishes the result.
    EdgeCalculation(SoGroup *grp_, bool useCache_ = true);
    ~EdgeCalculation() override;

    // Fills the preprocessed data, from the cache or by computation (then for all later users
    // of the same group). Corners that are not finite are skipped with their triangle.
    void preproces(const std::string &name, bool printMessage = false);
    void calcCreaseEdges(double creaseAngle);
    void calcBoundaryEdges();
    void calcShilouetteEdges(const SbVec3f &n);

    SoCoordinate3FromBSPTree *getCoordinates();
    SoIndexedLineSet *getSoCreaseEdge();
    SoIndexedLineSet *getSoBoundaryEdge();
    SoIndexedLineSet *getSoShilouetteEdge() { return soShilouetteEdge; }
    const std::vector<int> &getCreaseEdges() const { return creaseEdges; }
    const std::vector<int> &getBoundaryEdges() const { return boundaryEdges; }
    int uniqueVertexCount() const { return preData.bsp ? preData.bsp->size() : 0; }
    int edgeCount() const { return preData.edgeIndFPV ? static_cast<int>(preData.edgeIndFPV->size()) : 0; }

    static void triangleCB(void *data, SoCallbackAction *action, const SoPrimitiveVertex *v1,
                           const SoPrimitiveVertex *v2, const SoPrimitiveVertex *v3);
    static SbVec3f v13OrthoTov12(const SbVec3f &v1, const SbVec3f &v2, const SbVec3f &v3);

    // The process-wide cache; the main window clears it at its destruction (clearCache).
    static EdgeCache &edgeCache();
    static void clearCache();

  Q_SIGNALS:
    void statusBarShowMessage(const QString &str, int timeout);

  private:
    bool useCache;
    SoGroup *grp;
    std::unique_ptr<std::vector<SbVec3f>> vertex;
    PreprocessedData preData;
    std::vector<int> creaseEdges;
    SoIndexedLineSet *soCreaseEdge{nullptr};
    std::vector<int> boundaryEdges;
    SoIndexedLineSet *soBoundaryEdge{nullptr};
    SoIndexedLineSet *soShilouetteEdge{nullptr}; // referenced while it is the latest
    bool ownsPreData{true};
    // The group's reference for the cache key, taken on the constructing (GUI) thread; moved
    // into the cache when this object inserts the entry, else released by the destructor.
    std::unique_ptr<SoDeleteGroup> groupRef;
};

}

#endif
