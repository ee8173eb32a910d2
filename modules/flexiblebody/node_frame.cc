/*
 * Passes the results of one body node on to a frame. After preInit has resolved the parent and the
 * node index, each update asks the body's accessor, which computes the node if it is stale, and
 * copies the result into the frame's members.
 */
#include "modules/flexiblebody/node_frame.h"

#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "modules/flexiblebody/namespace.h"
#include "modules/flexiblebody/node_based_body.h"

using namespace std;

namespace JorvakFlexibleBody {

JORVAK_OBJECTFACTORY_REGISTERCLASS(flexibleBodyNamespace, NodeFrame)

NodeBasedFrame::~NodeBasedFrame() = default;

NodeBasedBody *NodeBasedFrame::nodeBasedBody() {
  // The cast gives null for a missing parent as well as for a parent of another type, so both end
  // in the same error.
  auto *b = dynamic_cast<NodeBasedBody *>(getParent());
  if (!b) throwError("A node frame must be a frame of a node-based flexible body.");
  return b;
}

NodeFrame::~NodeFrame() = default;

void NodeFrame::initializeUsingXML(xercesc::DOMElement *element) {
  Frame::initializeUsingXML(element);
  auto *e = Jorvak::getRequiredChild(element, flexibleBodyNamespace % "nodeNumber");
  node = Plexary::wrapElement(e)->getText<int>();
}

void NodeFrame::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    body = nodeBasedBody();
    // The member changes its meaning here, so this must run once only: a repeated lookup would
    // take the index for a number.
    node = body->getNodeIndex(node, this);
  }
  Frame::init(stage, config);
}

void NodeFrame::updatePositions() {
  WrOP = body->evalNodalPosition(node);
  AWP = body->evalNodalOrientation(node);
  updPos = false;
}

void NodeFrame::updateVelocities() {
  WvP = body->evalNodalVelocity(node);
  WomegaP = body->evalNodalAngularVelocity(node);
  updVel = updOm = false;
}

void NodeFrame::updateAccelerations() {
  WaP = body->evalNodalAcceleration(node);
  WpsiP = body->evalNodalAngularAcceleration(node);
}

void NodeFrame::updateGyroscopicAccelerations() {
  WjP = body->evalNodalGyroscopicAccelerationOfTranslation(node);
  WjR = body->evalNodalGyroscopicAccelerationOfRotation(node);
  updGA = false;
}

void NodeFrame::updateJacobians(int j) {
  // The body keeps nodal Jacobians of the sets 0 and 1 only.
  if (j < 0 || j > 1) throwError("A node frame has no Jacobians of the velocity set " + to_string(j) + ".");
  const auto &JT = body->evalNodalJacobianOfTranslation(node, j);
  const auto &JR = body->evalNodalJacobianOfRotation(node, j);
  auto &WJRj = getJacobianOfRotation(j);
  // Both nodal Jacobians of set j are sized with hSize[j] columns, so one column count serves for
  // the two copies.
  for (int c = 0; c < JT.cols(); ++c)
    for (int r = 0; r < 3; ++r) {
      WJP[j].e(r, c) = JT.e(r, c);
      WJRj.e(r, c) = JR.e(r, c);
    }
  updJac[j] = false;
}

} // namespace JorvakFlexibleBody
