#ifndef JORVAK_HYDRAULICS_HLINE_H
#define JORVAK_HYDRAULICS_HLINE_H

// Hydraulic lines: kernel objects between two nodes that carry a volume flow, positive from
// fromNode (of which the line is an outflow) to toNode (an inflow). QIn is the flow entering at
// the start, QOut = −QIn; both are recomputed lazily after resetUpToDate. The nodes connect
// the lines (their own XML lists them), not the lines the nodes.
//
// RigidHLine: an incompressible fluid column whose flow is its one generalized velocity, with
// the mass m = ρ·L/A (set by the concrete line) and a gravity head along `direction` of its
// frame of reference. A line joined to other lines without a node (its dependencies) takes
// its flow from them: QIn = Σ QIn(outflow deps) − Σ QIn(inflow deps), and its Jacobian row
// maps the velocities of the lines it depends on onto its flow.

#include <string>
#include <vector>

#include "kernel/bodies/object.h"
#include "kernel/core/evaluation_clock.h"
#include "matrix/matrices.h"
#include "modules/hydraulics/export.h"

namespace Jorvak {
class Frame;
}

namespace JorvakHydraulics {

class HNode;
class HydraulicEnvironment;

class JORVAK_HYDRAULICS_EXPORT HLine : public Jorvak::Object {
 public:
  explicit HLine(const std::string &name);
  ~HLine() override;

  virtual void setFrameOfReference(Jorvak::Frame *frame) { frameOfReference = frame; }
  //! The factor of a node's pressure on the line's generalized force: −1 at its end node.
  virtual talvix::VecV getInflowFactor() { return talvix::VecV(1, talvix::INIT, -1.); }
  //! +1 at its start node.
  virtual talvix::VecV getOutflowFactor() { return talvix::VecV(1, talvix::INIT, 1.); }
  virtual void updateQ() {}
  virtual Jorvak::Element *getDependency() const { return nullptr; }

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  std::shared_ptr<Glimra::Group> getGlimraGrp() override { return nullptr; }
  void resetUpToDate() override;
  void calcSize() override;
  void updateh(int = 0) override {}
  void updateM() override;

  //! Unit vector of v (first three components), zero for a zero vector.
  void setDirection(const talvix::Vec3 &v);

  const talvix::VecV &evalQIn() {
    if (updQ) updateQ();
    return QIn;
  }
  const talvix::VecV &evalQOut() {
    if (updQ) updateQ();
    return QOut;
  }
  bool isFlowStale() const { return updQ; }
  const talvix::MatV &getJacobian() const { return Jacobian; }
  HNode *getFromNode() const { return fromNode; }
  HNode *getToNode() const { return toNode; }
  void setFromNode(HNode *n) { fromNode = n; }
  void setToNode(HNode *n) { toNode = n; }
  Jorvak::Frame *getFrameOfReference() const { return frameOfReference; }
  const talvix::Vec3 &getDirection() const { return direction; }
  HydraulicEnvironment *getHydraulicEnvironment() const { return environment; }

 protected:
  //! Checks that refuse a line whose start and end are the same node or are both unconnected
  //! (lines with a prescribed flow need only one end).
  void checkAtLeastOneNode() const;

  HydraulicEnvironment *environment{nullptr};
  HNode *fromNode{nullptr}, *toNode{nullptr};
  bool fromConnected{false}, toConnected{false};
  talvix::Vec3 direction;
  talvix::SymMatV localMass;
  talvix::VecV QIn{1, talvix::INIT, 0.}, QOut{1, talvix::INIT, 0.};
  talvix::MatV Jacobian;
  Jorvak::Frame *frameOfReference{nullptr};
  Jorvak::StaleFlag updQ{true};
  std::string frameOfReferencePath;

  friend class RigidHLine;
};

class JORVAK_HYDRAULICS_EXPORT RigidHLine : public HLine {
 public:
  explicit RigidHLine(const std::string &name);
  ~RigidHLine() override;

  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void resetUpToDate() override;
  void updateh(int j = 0) override;
  void updateM() override;
  void calcqSize() override { qSize = 0; }
  void calcuSize(int j = 0) override;
  void updateQ() override;

  void updatePressureLossGravity();
  void addInflowDependencyOnOutflow(RigidHLine *line);
  void addInflowDependencyOnInflow(RigidHLine *line);
  //! The row mapping the velocities onto this line's flow; `chain` holds the lines that led
  //! here (a line met twice is a loop and refused).
  talvix::MatV calculateJacobian(std::vector<RigidHLine *> chain);

  void setLength(double l) { length = l; }
  double getLength() const { return length; }
  double evalPressureLossGravity() {
    if (updPLG) updatePressureLossGravity();
    return pressureLossGravity;
  }

 protected:
  void setUpConstantMassMatrix();
  void checkDependencyLoop(std::vector<const RigidHLine *> chain) const;

  double length{0};
  double pressureLossGravity{0};
  Jorvak::StaleFlag updPLG{true};
  std::vector<RigidHLine *> dependencyOnOutflow, dependencyOnInflow;
  std::vector<std::string> dependencyOnOutflowPaths, dependencyOnInflowPaths;
};

} // namespace JorvakHydraulics

#endif
