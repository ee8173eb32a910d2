/*
 * Ties the entries of a node list to quantities of the node-based body that is the contour's
 * parent. The list arrives from XML or the setter as node numbers, is turned into node indices at
 * preInit and from then on serves as the argument of the body's nodal evaluations, so positions
 * and frame updates need preInit first. Contact frames are numbered as they are created; a later
 * velocity, gyroscopic or Jacobian update looks up that number, takes the node index at that entry
 * and copies the body's result into the frame. Drawing is a separate path that runs when a point
 * set is present and the plot feature is on.
 */
#include "modules/flexiblebody/contours/nodes_contour.h"

#include "kernel/bodies/contour_frame.h"
#include "kernel/core/plot_feature.h"
#include "kernel/core/xml_util.h"
#include "kernel/utils/glimra_settings.h"
#include "modules/flexiblebody/contours/contact_pairing_flexible.h"
#include "modules/flexiblebody/namespace.h"
#include "modules/flexiblebody/node_based_body.h"
#include "visualisation/dynamic_point_set.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"
#include "xmlhelper/dom.h"

using namespace std;

namespace JorvakFlexibleBody {

NodesContour::NodesContour(const string &name) : Contour(name) {}
NodesContour::~NodesContour() = default;

void NodesContour::initializeUsingXML(xercesc::DOMElement *element) {
  Contour::initializeUsingXML(element);
  nodes = Plexary::wrapElement(Jorvak::getRequiredChild(element, flexibleBodyNamespace % "nodeNumbers"))
              ->getText<vector<int>>();
  // Without this element no point set is created here, and both the plotting stage and plot() skip
  // their drawing branch as long as none is set.
  if (auto *e = Plexary::wrapElement(element)->getFirstElementChildNamed(flexibleBodyNamespace % "enableGlimra")) {
    Jorvak::GlimraColoredBody settings;
    settings.initializeUsingXML(e);
    auto points = Glimra::ObjectFactory::create<Glimra::DynamicPointSet>();
    settings.initializeObject(points);
    glimraPointSet = points;
  }
}

// Resolves the parent on first use and keeps the pointer, so later calls skip the cast and a
// change of parent afterwards would go unnoticed. The cast also yields null for a missing parent,
// which ends in the same error as a parent of the wrong type.
NodeBasedBody &NodesContour::body() {
  if (!nodeBody) {
    nodeBody = dynamic_cast<NodeBasedBody *>(getParent());
    if (!nodeBody) throwError("(NodesContour::init): the contour must be a contour of a node-based body.");
  }
  return *nodeBody;
}

void NodesContour::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    NodeBasedBody &b = body();
    // All checked before any is mapped: a refused list stays as given.
    for (size_t i = 0; i < nodes.size(); ++i)
      if (!b.hasNode(nodes[i]))
        throwError("(NodesContour::init): entry " + to_string(i + 1) + " of nodeNumbers, " + to_string(nodes[i]) +
                   ", is not a node of body \"" + b.getName() + "\".");
    // Overwrites the list in place, so this stage must run once: a second pass would take the
    // indices for node numbers.
    for (int &k : nodes) k = b.getNodeIndex(k, this);
  } else if (stage == plotting && glimraPointSet && getPlotFeature(Jorvak::glimra)) {
    glimraPointSet->setName(getName());
    glimraPointSet->setNumberOfVertexPositions(static_cast<int>(nodes.size()));
    auto group = getParent() ? getParent()->getGlimraGrp() : nullptr;
    if (!group) throwError("(NodesContour::init): the drawing needs a parent with a visualisation group.");
    group->addObject(glimraPointSet);
    // One time value plus four values per node: 3 nodes give a row of 13.
    plotRow.reserve(1 + 4 * nodes.size());
  }
  Contour::init(stage, config);
}

void NodesContour::plot() {
  if (glimraPointSet && getPlotFeature(Jorvak::glimra)) {
    // Clearing keeps the capacity reserved at the plotting stage, so refilling the row to the same
    // length needs no new allocation.
    plotRow.clear();
    plotRow.push_back(getTime());
    // The loop follows the point set's own count, which the plotting stage set to the number of
    // nodes; the row length must agree with that count.
    const int n = glimraPointSet->getNumberOfVertexPositions();
    for (int i = 0; i < n; ++i) {
      const talvix::Vec3 &r = evalPosition(i);
      for (int c = 0; c < 3; ++c) plotRow.push_back(r(c));
      plotRow.push_back(0);
    }
    glimraPointSet->append(plotRow);
  }
  Contour::plot();
}

const talvix::Vec3 &NodesContour::evalPosition(int i) { return body().evalNodalPosition(nodes[i]); }

Jorvak::ContourFrame *NodesContour::createContourFrame(const string &name) {
  // Frame i stands for entry i: one more frame than entries would stand for no node.
  if (numberOfFrames >= static_cast<int>(nodes.size()))
    throwError("(NodesContour::createContourFrame): the contour has " + to_string(nodes.size()) +
               " nodes and has handed out a frame for each; frame \"" + name + "\" would stand for none.");
  auto *frame = new Jorvak::FloatingContourFrame(name);
  frame->setContourOfReference(this);
  // The counter is stored first and raised afterwards, so the first frame gets entry 0. With 3
  // nodes the fourth call has already thrown above, before a frame is allocated. The node list
  // must therefore be filled before frames are requested.
  frameIndex[frame] = numberOfFrames++;
  return frame;
}

// Uses find because operator[] would insert an unknown frame with value 0 and silently tie it to
// the first node. The operation name serves just the error text.
int NodesContour::entryOf(const Jorvak::Frame *frame, const char *operation) const {
  const auto it = frameIndex.find(frame);
  if (it == frameIndex.end())
    throwError(string("(NodesContour::") + operation + "): frame \"" + frame->getName() +
               "\" was not created by this contour and stands for none of its nodes.");
  return it->second;
}

Jorvak::ContactKinematics *NodesContour::findContactPairingWith(const type_info &type0, const type_info &type1) {
  return findContactPairingFlexible(type0, type1);
}

void NodesContour::updatePositions(Jorvak::Frame *) { throwError("(NodesContour::updatePositions): not implemented"); }

void NodesContour::updateAccelerations(Jorvak::Frame *) {
  throwError("(NodesContour::updateAccelerations): not implemented");
}

void NodesContour::updateVelocities(Jorvak::Frame *frame) {
  const int k = entryOf(frame, "updateVelocities");
  frame->setVelocity(body().evalNodalVelocity(nodes[k]));
}

void NodesContour::updateGyroscopicAccelerations(Jorvak::Frame *frame) {
  const int k = entryOf(frame, "updateGyroscopicAccelerations");
  frame->setGyroscopicAccelerationOfTranslation(body().evalNodalGyroscopicAccelerationOfTranslation(nodes[k]));
}

void NodesContour::updateJacobians(Jorvak::Frame *frame, int j) {
  const int k = entryOf(frame, "updateJacobians");
  // The nodes' Jacobians of set 0 serve every set.
  const talvix::Mat3xV &J = body().evalNodalJacobianOfTranslation(nodes[k], 0);
  talvix::Mat3xV &F = frame->getJacobianOfTranslation(j, false);
  // The copy below writes element by element into the frame's own matrix and does not resize it,
  // so the widths have to agree beforehand. j selects the frame's set, while the source stays set
  // 0.
  if (F.cols() != J.cols())
    throwError("(NodesContour::updateJacobians): frame \"" + frame->getName() + "\" has Jacobians of width " +
               to_string(F.cols()) + ", the nodes' have width " + to_string(J.cols()) + ".");
  for (int c = 0; c < J.cols(); ++c)
    for (int r = 0; r < 3; ++r) F(r, c) = J(r, c);
}

} // namespace JorvakFlexibleBody
