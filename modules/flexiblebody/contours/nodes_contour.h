#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_NODES_CONTOUR_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_NODES_CONTOUR_H

// A contour made of a list of nodes of a node-based body: no curve or surface, each entry
// one contact candidate. The contact frames it hands out stand for the entries in the order
// they are created (the i-th frame for entry i); their velocities, Jacobians and gyroscopic
// terms are the nodes'. A frame it did not create, or one more frame than entries, is refused.
// Optionally draws the nodes as a point set.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/contours/contour.h"
#include "modules/flexiblebody/export.h"

namespace Glimra {
class DynamicPointSet;
}

namespace JorvakFlexibleBody {

class NodeBasedBody;

class JORVAK_FLEXIBLEBODY_EXPORT NodesContour : public Jorvak::Contour {
 public:
  explicit NodesContour(const std::string &name = "");
  ~NodesContour() override;

  // The kernel contour's settings, then `nodeNumbers` (required) and `enableGlimra`.
  void initializeUsingXML(xercesc::DOMElement *element) override;
  // preInit: node numbers become node indices (unknown numbers are a located error);
  // plotting: the point set joins the body's group.
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void plot() override;

  using Contour::updateAccelerations;
  using Contour::updateGyroscopicAccelerations;
  using Contour::updateJacobians;
  using Contour::updatePositions;
  using Contour::updateVelocities;
  void updatePositions(Jorvak::Frame *frame) override;
  void updateVelocities(Jorvak::Frame *frame) override;
  void updateAccelerations(Jorvak::Frame *frame) override;
  void updateJacobians(Jorvak::Frame *frame, int j) override;
  void updateGyroscopicAccelerations(Jorvak::Frame *frame) override;

  Jorvak::ContactKinematics *findContactPairingWith(const std::type_info &type0, const std::type_info &type1) override;
  // The frame of the next entry; the caller owns it.
  Jorvak::ContourFrame *createContourFrame(const std::string &name = "P") override;

  using Contour::evalPosition;
  // The node of entry i, in world coordinates.
  const talvix::Vec3 &evalPosition(int i);

  // Node numbers before preInit, node indices from then on.
  const std::vector<int> &getNodes() const { return nodes; }
  void setNodes(const std::vector<int> &numbers) { nodes = numbers; }
  const std::shared_ptr<Glimra::DynamicPointSet> &getGlimraPointSet() const { return glimraPointSet; }
  void setGlimraPointSet(const std::shared_ptr<Glimra::DynamicPointSet> &p) { glimraPointSet = p; }

 private:
  NodeBasedBody &body();
  // The entry a frame stands for; a located error for a frame this contour did not create.
  int entryOf(const Jorvak::Frame *frame, const char *operation) const;

  std::vector<int> nodes;
  std::map<const Jorvak::Frame *, int> frameIndex;
  int numberOfFrames{0};
  std::shared_ptr<Glimra::DynamicPointSet> glimraPointSet;
  NodeBasedBody *nodeBody{nullptr};
  std::vector<double> plotRow;
};

} // namespace JorvakFlexibleBody

#endif
