/*
 * Owns the storage and the out-of-date flags of per-node results, while derived bodies do the
 * computing. The node map and lists are built before the base class runs the same init stage, and
 * every reset marks the nodes stale again so that the accessors call the node-indexed updates on
 * demand. All flag kinds share one buffer, which makes a reset a single fill, skipped when no flag
 * was accessed since the last one.
 */
#include "modules/flexiblebody/node_based_body.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>

#include "kernel/core/admissible.h"
#include "kernel/core/finite.h"
#include "modules/flexiblebody/node_frame.h"
#include "modules/flexiblebody/not_implemented.h"

using namespace std;

namespace JorvakFlexibleBody {

NodeBasedBody::NodeBasedBody(const string &name) : Body(name) {}

NodeBasedBody::~NodeBasedBody() = default;

void NodeBasedBody::addFrame(NodeBasedFrame *frame) { Body::addFrame(frame); }

namespace {

// Entries already in the list keep their values and only the added ones take the given default; a
// smaller n drops the tail.
template <class T>
void resizeKeeping(vector<T> &list, int n, const T &added) {
  list.resize(n, added);
}

} // namespace

// Inverts the list of node numbers into a table indexed by number. The numbers 3, 1, 7 give a
// table of 8 entries with 3 → 0, 1 → 1, 7 → 2 and -1 elsewhere. The table grows with the largest
// number, not with the count, and a number listed twice keeps its later index.
void NodeBasedBody::buildNodeMap() {
  // Triggers a pending calcSize, so init may read numberOfNodes directly once this method has
  // returned.
  const int n = getNumberOfNodes();
  if (nodeNumbers.empty()) {
    nodeNumbers.resize(n);
    for (int i = 0; i < n; ++i) nodeNumbers[i] = i + 1;
  }
  if (static_cast<int>(nodeNumbers.size()) != n)
    throwError("(NodeBasedBody::init): the body lists " + to_string(nodeNumbers.size()) + " node numbers but has " +
               to_string(n) + " nodes.");
  int largest = 0;
  for (size_t i = 0; i < nodeNumbers.size(); ++i) {
    // A negative number would index before the start of the table.
    if (nodeNumbers[i] < 0)
      throwError("(NodeBasedBody::init): " +
                 Jorvak::settingIntegerAtLeast("nodeNumbers entry " + to_string(i + 1), nodeNumbers[i], 0));
    largest = max(largest, nodeNumbers[i]);
  }
  nodeMap.assign(largest + 1, -1);
  for (int i = 0; i < n; ++i) nodeMap[nodeNumbers[i]] = i;
}

void NodeBasedBody::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    buildNodeMap();
    const int n = numberOfNodes;
    // All stale: a new buffer only makes the nodes update once more.
    NodeFlags *kinds[] = {&updNodalPos, &updNodalVel, &updNodalAcc, &updNodalGA, &updNodalStress, &updNodalJac[0],
                          &updNodalJac[1]};
    nodeFlags.assign(std::size(kinds) * static_cast<size_t>(n), char(1));
    for (size_t k = 0; k < std::size(kinds); ++k) {
      // Kind k of node i lies at k·n + i: with 5 nodes, the velocity flag (k = 1) of node 2 is
      // entry 7. The views hold raw pointers into nodeFlags, so they must be set again whenever
      // that vector is reallocated.
      kinds[k]->p = nodeFlags.data() + k * static_cast<size_t>(n);
      kinds[k]->touched = &nodeFlagsTouched;
    }
    nodeFlagsTouched = false;
    for (auto *list : {&nodalPositions, &nodalVelocities, &nodalAngularVelocities, &nodalAccelerations,
                       &nodalAngularAccelerations, &nodalGyroscopicAccelerationsOfTranslation,
                       &nodalGyroscopicAccelerationsOfRotation, &nodalDisplacements})
      resizeKeeping(*list, n, talvix::Vec3());
    resizeKeeping(nodalOrientations, n, talvix::SqrMat3());
    resizeKeeping(nodalStresses, n, talvix::Vec6());
  } else if (stage == unknownStage) {
    for (int j = 0; j < 2; ++j) {
      // The columns are fixed here, so hSize[j] must have its final value when this stage runs.
      const talvix::Mat3xV J(hSize[j]);
      nodalJacobiansOfTranslation[j].assign(numberOfNodes, J);
      nodalJacobiansOfRotation[j].assign(numberOfNodes, J);
    }
  }
  Body::init(stage, config);
}

void NodeBasedBody::resetUpToDate() {
  Body::resetUpToDate();
  // The non-const flag access sets the mark even for a plain read, so an unset mark proves that
  // every flag is still 1 and the fill can be skipped.
  if (!nodeFlagsTouched) return;
  fill(nodeFlags.begin(), nodeFlags.end(), char(1));
  nodeFlagsTouched = false;
}

bool NodeBasedBody::hasNode(int number) const {
  // The bounds are tested before the table is read; the last test rejects gaps in the numbering.
  // Before preInit the table is empty and every number is refused.
  return number >= 0 && number < static_cast<int>(nodeMap.size()) && nodeMap[number] >= 0;
}

int NodeBasedBody::getNodeIndex(int number, const Jorvak::Element *who) const {
  if (!hasNode(number)) {
    const string asker = who ? " (asked by " + who->getPath() + ")" : string();
    const string range = nodeMap.empty() ? string(" (the body has no nodes)") : string();
    throwError("Node number " + to_string(number) + " is not a node of this body" + range + asker + ".");
  }
  return nodeMap[number];
}

// These defaults are not pure virtual, so a derived body overrides just the groups it can serve;
// asking for another group fails at its first evaluation.
void NodeBasedBody::updatePositions(int) { notImplemented(*this, "NodeBasedBody::updatePositions"); }
void NodeBasedBody::updateVelocities(int) { notImplemented(*this, "NodeBasedBody::updateVelocities"); }
void NodeBasedBody::updateAccelerations(int) { notImplemented(*this, "NodeBasedBody::updateAccelerations"); }
void NodeBasedBody::updateJacobians(int, int) { notImplemented(*this, "NodeBasedBody::updateJacobians"); }
void NodeBasedBody::updateGyroscopicAccelerations(int) {
  notImplemented(*this, "NodeBasedBody::updateGyroscopicAccelerations");
}
void NodeBasedBody::updateStresses(int) { notImplemented(*this, "NodeBasedBody::updateStresses"); }

void NodeBasedBody::throwNonFinite(const char *what, const std::string &where) const {
  std::ostringstream text;
  // 17 significant digits identify a double uniquely, so the reported time can be matched exactly
  // with a step of the run.
  text.precision(17);
  text << "The " << what << " of the flexible body has a non-finite entry " << where << " at t = " << getTime() << ".";
  throwError(text.str());
}

void NodeBasedBody::requireFinite(const talvix::Vec &v, const char *what) const {
  if (Jorvak::allFinite(v(), v.size())) return;
  // The reported index is 0-based: "(4)" is the fifth entry.
  for (int i = 0; i < v.size(); ++i)
    if (!std::isfinite(v.e(i))) throwNonFinite(what, "(" + std::to_string(i) + ")");
}

void NodeBasedBody::requireFinite(const talvix::SymMat &A, const char *what) const {
  if (Jorvak::allFinite(A)) return;
  // The matrix is symmetric, so the entries with k ≤ i cover all values and the message names a
  // row not smaller than its column.
  for (int i = 0; i < A.rows(); ++i)
    for (int k = 0; k <= i; ++k)
      if (!std::isfinite(A(i, k))) throwNonFinite(what, "(" + std::to_string(i) + ", " + std::to_string(k) + ")");
}

} // namespace JorvakFlexibleBody
