/*
 * Averages the kinematics of several body nodes into one frame. XML or the setters supply raw node
 * numbers and weights, and preInit turns them into node indices and normalised factors, which the
 * update methods rely on without checking again. Each update pulls nodal values through the body's
 * eval accessors, which recompute a node only while its flag is set, and sums them directly into
 * the frame's own members.
 */
#include "modules/flexiblebody/interface_node_frame.h"

#include <cmath>

#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "modules/flexiblebody/namespace.h"
#include "modules/flexiblebody/node_based_body.h"

using namespace std;
using talvix::Vec3;

namespace JorvakFlexibleBody {

JORVAK_OBJECTFACTORY_REGISTERCLASS(flexibleBodyNamespace, InterfaceNodeFrame)

InterfaceNodeFrame::~InterfaceNodeFrame() = default;

void InterfaceNodeFrame::initializeUsingXML(xercesc::DOMElement *element) {
  Frame::initializeUsingXML(element);
  auto *e = Jorvak::getRequiredChild(element, flexibleBodyNamespace % "nodeNumbers");
  talvix::VecV v;
  Jorvak::readMatrixText(e, v);
  nodes.resize(v.size());
  for (int i = 0; i < v.size(); ++i) {
    // The floor test refuses 2.5 and also NaN, which is unequal to itself; the magnitude test
    // refuses infinities and keeps the cast to int below within range.
    if (v(i) != std::floor(v(i)) || std::abs(v(i)) > 1e9)
      throw Plexary::DOMEvalException("Node numbers are integers; entry " + to_string(i + 1) + " is not.", e);
    nodes[i] = static_cast<int>(v(i));
  }
  // Without this element the weights stay empty, and preInit replaces them by ones.
  if (auto *w = Plexary::wrapElement(element)->getFirstElementChildNamed(flexibleBodyNamespace % "weightingFactors")) {
    Jorvak::readMatrixText(w, v);
    weights.assign(v.begin(), v.end());
  }
}

void InterfaceNodeFrame::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    body = nodeBasedBody();
    if (nodes.empty()) throwError("An interface node frame needs at least one node number.");
    if (weights.empty()) weights.assign(nodes.size(), 1.0);
    if (weights.size() != nodes.size())
      throwError("The interface node frame has " + to_string(nodes.size()) + " node numbers but " +
                 to_string(weights.size()) + " weighting factors.");
    // Overwrites numbers by indices in place, so this loop must run exactly once: a second pass
    // would look the indices up as if they were node numbers.
    for (int &node : nodes) node = body->getNodeIndex(node, this);
    weightSum = 0;
    for (double w : weights) weightSum += w;
    // Negative weights are accepted as long as the sum is usable; 1 and -1 sum to 0 and are
    // refused, since the division below would give infinite factors.
    if (weightSum == 0 || !std::isfinite(weightSum))
      throwError("The weighting factors of the interface node frame sum to " + to_string(weightSum) +
                 "; a non-zero finite sum is needed.");
    factors.resize(weights.size());
    // Weights 1, 1, 2 sum to 4 and give the factors 0.25, 0.25, 0.5.
    for (size_t i = 0; i < weights.size(); ++i) factors[i] = weights[i] / weightSum;
  }
  Frame::init(stage, config);
}

namespace {

// x ← c·y (first node) or x ← x + c·y.
inline void accumulate(Vec3 &x, double c, const Vec3 &y, bool first) {
  // The first node assigns instead of adding, so the values of the previous state need no separate
  // zeroing pass.
  for (int r = 0; r < 3; ++r) x(r) = first ? c * y(r) : x(r) + c * y(r);
}

inline void accumulate(talvix::Mat3xV &X, double c, const talvix::Mat3xV &Y, bool first) {
  for (int k = 0; k < Y.cols(); ++k)
    for (int r = 0; r < 3; ++r) X.e(r, k) = first ? c * Y.e(r, k) : X.e(r, k) + c * Y.e(r, k);
}

} // namespace

void InterfaceNodeFrame::updatePositions() {
  for (size_t i = 0; i < nodes.size(); ++i) accumulate(WrOP, factors[i], body->evalNodalPosition(nodes[i]), i == 0);
  // A weighted mean of rotation matrices is in general no rotation matrix, so one node supplies
  // the orientation; the order of the node list therefore matters here, though not for the means.
  AWP = body->evalNodalOrientation(nodes[0]);
  updPos = false;
}

void InterfaceNodeFrame::updateVelocities() {
  for (size_t i = 0; i < nodes.size(); ++i) {
    accumulate(WvP, factors[i], body->evalNodalVelocity(nodes[i]), i == 0);
    accumulate(WomegaP, factors[i], body->evalNodalAngularVelocity(nodes[i]), i == 0);
  }
  // The loop fills both velocities, so both flags fall together.
  updVel = updOm = false;
}

void InterfaceNodeFrame::updateAccelerations() {
  for (size_t i = 0; i < nodes.size(); ++i) {
    accumulate(WaP, factors[i], body->evalNodalAcceleration(nodes[i]), i == 0);
    accumulate(WpsiP, factors[i], body->evalNodalAngularAcceleration(nodes[i]), i == 0);
  }
}

void InterfaceNodeFrame::updateGyroscopicAccelerations() {
  for (size_t i = 0; i < nodes.size(); ++i) {
    accumulate(WjP, factors[i], body->evalNodalGyroscopicAccelerationOfTranslation(nodes[i]), i == 0);
    accumulate(WjR, factors[i], body->evalNodalGyroscopicAccelerationOfRotation(nodes[i]), i == 0);
  }
  updGA = false;
}

void InterfaceNodeFrame::updateJacobians(int j) {
  // The body keeps nodal Jacobians of the sets 0 and 1 only.
  if (j < 0 || j > 1) throwError("An interface node frame has no Jacobians of the velocity set " + to_string(j) + ".");
  auto &WJRj = getJacobianOfRotation(j);
  for (size_t i = 0; i < nodes.size(); ++i) {
    accumulate(WJP[j], factors[i], body->evalNodalJacobianOfTranslation(nodes[i], j), i == 0);
    accumulate(WJRj, factors[i], body->evalNodalJacobianOfRotation(nodes[i], j), i == 0);
  }
  updJac[j] = false;
}

} // namespace JorvakFlexibleBody
