#ifndef JORVAK_HYDRAULICS_NODES_H
#define JORVAK_HYDRAULICS_NODES_H

// Single-valued nodes: p = f(t) (constrained node, pressure pump), the environment pressure,
// or the state of an elastic volume, ṗ = E(p)/V·QHyd with the oil's bulk modulus E.

#include "kernel/core/function.h"
#include "modules/hydraulics/hnode.h"

namespace JorvakHydraulics {

class OilBulkModulus;

class JORVAK_HYDRAULICS_EXPORT ConstrainedNode : public HNode {
 public:
  explicit ConstrainedNode(const std::string &name = "");
  ~ConstrainedNode() override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  bool isSingleValued() const override { return true; }
  void updateGeneralizedForces() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;
  //! Takes the function (owned; parent the node, named "p").
  void setpFunction(Jorvak::Function<double(double)> *f);

 protected:
  Jorvak::Function<double(double)> *pFunction{nullptr};
  const char *functionName{"p"};
};

//! p = f(t) as the constrained node; the pump's function keeps its own name. Single-valued,
//! so that its pressure reaches its lines.
class JORVAK_HYDRAULICS_EXPORT PressurePump : public ConstrainedNode {
 public:
  explicit PressurePump(const std::string &name = "");
  ~PressurePump() override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
};

class JORVAK_HYDRAULICS_EXPORT EnvironmentNode : public HNode {
 public:
  explicit EnvironmentNode(const std::string &name = "");
  ~EnvironmentNode() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  bool isSingleValued() const override { return true; }
};

class JORVAK_HYDRAULICS_EXPORT ElasticNode : public HNode {
 public:
  explicit ElasticNode(const std::string &name = "");
  ~ElasticNode() override;
  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void updatexd() override;
  void calcxSize() override { xSize = 1; }
  bool isSingleValued() const override { return true; }
  void updateGeneralizedForces() override;
  // Its values go stale by the evaluation clock: the solver does not visit it.
  void resetUpToDate() final { HNode::resetUpToDate(); }
  bool needsResetVisit() const final { return false; }
  //! Its row into the network's part of the flat form.
  bool addToFlatForm(Jorvak::FlatForm &form) override;

  void setVolume(double V_) { V = V_; }
  void setFracAir(double f) { fracAir = f; }
  void setp0(double p) { p0 = p; }

 protected:
  double V{0}, fracAir{0}, p0{0};
  OilBulkModulus *bulkModulus{nullptr};
};

} // namespace JorvakHydraulics

#endif
