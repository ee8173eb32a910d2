#ifndef JORVAK_FLEXIBLEBODY_NODE_BASED_BODY_H
#define JORVAK_FLEXIBLEBODY_NODE_BASED_BODY_H

// NodeBasedBody: a body whose kinematics and stresses are known at a finite set of nodes.
// It keeps, per node, position, orientation, displacement, velocities, accelerations,
// gyroscopic accelerations, Jacobians (velocity sets j = 0, 1) and stress, each group behind
// a per-node out-of-date flag, and maps the user's node numbers to 0-based node indices.
// It computes none of them: a derived body fills a node's group in the node-indexed
// updates, and node frames read them through the lazy accessors (one computation per node
// and state however many frames sit on it).

#include <string>
#include <vector>

#include "kernel/bodies/body.h"
#include "matrix/matrices.h"
#include "modules/flexiblebody/export.h"

namespace JorvakFlexibleBody {

class NodeBasedFrame;

class JORVAK_FLEXIBLEBODY_EXPORT NodeBasedBody : public Jorvak::Body {
 public:
  explicit NodeBasedBody(const std::string &name);
  ~NodeBasedBody() override;

  // preInit: node map, flag and value lists sized to the number of nodes (before the frames
  // run their preInit); unknownStage: the Jacobians sized 3 × hSize[j].
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void resetUpToDate() override;

  // The node-indexed updates: fill the node's group and clear its flag. Here they fail
  // ("Not implemented."), for a body that does not serve node frames.
  virtual void updatePositions(int i);
  virtual void updateVelocities(int i);
  virtual void updateAccelerations(int i);
  virtual void updateJacobians(int i, int j);
  virtual void updateGyroscopicAccelerations(int i);
  virtual void updateStresses(int i);

  using Jorvak::Body::addFrame;
  void addFrame(NodeBasedFrame *frame);

  int getNumberOfNodes() {
    if (updSize) calcSize();
    return numberOfNodes;
  }
  const std::vector<int> &getNodeNumbers() const { return nodeNumbers; }
  void setNodeNumbers(const std::vector<int> &numbers) { nodeNumbers = numbers; }
  // The node index of a node number, for the frames' preInit. The number must be one of
  // the body's nodes: any other raises an error naming `who` (the asking frame) and the
  // number. Valid from this body's preInit on.
  int getNodeIndex(int number, const Jorvak::Element *who = nullptr) const;
  // Whether the number is one of the body's nodes.
  bool hasNode(int number) const;

  const talvix::Vec3 &evalNodalPosition(int i) { if (updNodalPos[i]) updatePositions(i); return nodalPositions[i]; }
  const talvix::SqrMat3 &evalNodalOrientation(int i) { if (updNodalPos[i]) updatePositions(i); return nodalOrientations[i]; }
  const talvix::Vec3 &evalNodalDisplacement(int i) { if (updNodalPos[i]) updatePositions(i); return nodalDisplacements[i]; }
  const talvix::Vec3 &evalNodalVelocity(int i) { if (updNodalVel[i]) updateVelocities(i); return nodalVelocities[i]; }
  const talvix::Vec3 &evalNodalAngularVelocity(int i) { if (updNodalVel[i]) updateVelocities(i); return nodalAngularVelocities[i]; }
  const talvix::Vec3 &evalNodalAcceleration(int i) { if (updNodalAcc[i]) updateAccelerations(i); return nodalAccelerations[i]; }
  const talvix::Vec3 &evalNodalAngularAcceleration(int i) {
    if (updNodalAcc[i]) updateAccelerations(i);
    return nodalAngularAccelerations[i];
  }
  const talvix::Vec3 &evalNodalGyroscopicAccelerationOfTranslation(int i) {
    if (updNodalGA[i]) updateGyroscopicAccelerations(i);
    return nodalGyroscopicAccelerationsOfTranslation[i];
  }
  const talvix::Vec3 &evalNodalGyroscopicAccelerationOfRotation(int i) {
    if (updNodalGA[i]) updateGyroscopicAccelerations(i);
    return nodalGyroscopicAccelerationsOfRotation[i];
  }
  const talvix::Mat3xV &evalNodalJacobianOfTranslation(int i, int j = 0) {
    if (updNodalJac[j][i]) updateJacobians(i, j);
    return nodalJacobiansOfTranslation[j][i];
  }
  const talvix::Mat3xV &evalNodalJacobianOfRotation(int i, int j = 0) {
    if (updNodalJac[j][i]) updateJacobians(i, j);
    return nodalJacobiansOfRotation[j][i];
  }
  const talvix::Vec6 &evalNodalStress(int i) { if (updNodalStress[i]) updateStresses(i); return nodalStresses[i]; }

 protected:
  // The error of a non-finite entry `where` of the body's `what`, naming the time.
  [[noreturn]] void throwNonFinite(const char *what, const std::string &where) const;
  // throwNonFinite for the first non-finite entry of v (of A's lower triangle); the entries are
  // scanned one by one only once a test of the whole has failed.
  void requireFinite(const talvix::Vec &v, const char *what) const;
  void requireFinite(const talvix::SymMat &A, const char *what) const;

  std::vector<talvix::Vec3> nodalPositions, nodalVelocities, nodalAngularVelocities, nodalAccelerations,
      nodalAngularAccelerations, nodalGyroscopicAccelerationsOfTranslation, nodalGyroscopicAccelerationsOfRotation,
      nodalDisplacements;
  std::vector<talvix::SqrMat3> nodalOrientations;
  std::vector<talvix::Mat3xV> nodalJacobiansOfTranslation[2], nodalJacobiansOfRotation[2];
  // A node's flags of one kind (1: to be updated), read and written per node in hot paths:
  // a view of the body's one buffer of flags, which resetUpToDate sets in one pass, and only
  // when a flag may have been cleared since (a flag is written only through the access that
  // notes it; an evaluation of the flat form touches none).
  class NodeFlags {
   public:
    char &operator[](int i) {
      *touched = true;
      return p[i];
    }
    const char &operator[](int i) const { return p[i]; }

   private:
    friend class NodeBasedBody;
    char *p{nullptr};
    bool *touched{nullptr};
  };
  NodeFlags updNodalPos, updNodalVel, updNodalAcc, updNodalGA, updNodalStress, updNodalJac[2];
  std::vector<talvix::Vec6> nodalStresses;
  int numberOfNodes{0};
  // The user's node numbers; empty: 1 … numberOfNodes.
  std::vector<int> nodeNumbers;
  // Node number → node index; -1 for numbers that are not nodes of the body.
  std::vector<int> nodeMap;

 private:
  void buildNodeMap();
  std::vector<char> nodeFlags;  // the flags above, kind after kind, numberOfNodes each
  bool nodeFlagsTouched{false};
};

} // namespace JorvakFlexibleBody

#endif
