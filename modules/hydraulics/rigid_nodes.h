#ifndef JORVAK_HYDRAULICS_RIGID_NODES_H
#define JORVAK_HYDRAULICS_RIGID_NODES_H

// Rigid nodes: incompressible fluid in a rigid volume. The flow balance gd = −QHyd is a
// constraint on the velocity level whose force, found by the kernel's set-valued solvers, is
// the node pressure. RigidNode keeps it bilateral; RigidCavitationNode is closed (balance
// holds, p ≥ pCav) or open (a cavitation volume x forms at p = pCav while more fluid leaves
// than enters) and switches through its stop vector and checkActive. The cavitation node
// serves the time-stepping integrators only.

#include "modules/hydraulics/hnode.h"
#include "modules/hydraulics/mechanical_nodes.h"

namespace Jorvak {
class GeneralizedForceLaw;
class GeneralizedImpactLaw;
}

namespace JorvakHydraulics {

//! The solver operations the rigid nodes share: one row k = laInd of the Delassus matrix,
//! the force law with the lower bound laMin (and laMin·Δt for impacts). A mixin over the
//! node base, so that the plain and the mechanical rigid nodes share one implementation (and
//! over the link base for the set-valued pressure losses of lines, whose laws may be absent).
template <class Base>
class SetValued : public Base {
 public:
  explicit SetValued(const std::string &name);
  ~SetValued() override;
  bool isSetValued() const override { return true; }
  //! The node's stages, then its laws'.
  void init(typename Base::InitStage stage, const Jorvak::InitConfigSet &config) override;
  void calcrFactorSize(int) override { this->rFactorSize = 1; }
  void solveImpactsFixpointSingle() override;
  void solveConstraintsFixpointSingle() override;
  void solveImpactsGaussSeidel() override;
  void solveConstraintsGaussSeidel() override;
  void solveImpactsRootFinding() override;
  void solveConstraintsRootFinding() override;
  void jacobianConstraints() override;
  void jacobianImpacts() override;
  void updaterFactors() override;
  void checkImpactsForTermination() override;
  void checkConstraintsForTermination() override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;

  double evalgdn();
  double evalgdd();

 protected:
  //! The cavitation node bounds its force (and its impulse per step) below.
  virtual bool bounded() const { return false; }
  virtual double lowerBound() const { return 0; }
  //! b(k) + row k of Gs times the forces (or impulses), without the diagonal when asked.
  double row(bool impacts, bool offDiagonal);
  //! Bilateral laws (force and impact), owned, named "gfl" and "gil", not plotted.
  void makeBilateralLaws();

  double gdn{0}, gdd{0};
  Jorvak::GeneralizedForceLaw *gfl{nullptr};
  Jorvak::GeneralizedImpactLaw *gil{nullptr};
};

extern template class JORVAK_HYDRAULICS_EXPORT SetValued<HNode>;
extern template class JORVAK_HYDRAULICS_EXPORT SetValued<HNodeMec>;
extern template class JORVAK_HYDRAULICS_EXPORT SetValued<Jorvak::Link>;
using SetValuedHNode = SetValued<HNode>;

class JORVAK_HYDRAULICS_EXPORT RigidNode : public SetValuedHNode {
 public:
  explicit RigidNode(const std::string &name = "");
  ~RigidNode() override;
  void updategd() override;
  void updateW(int j = 0) override;
  void calclaSize(int j) override { laSize = j == 5 ? 0 : 1; }
  void calccorrSize(int j) override { corrSize = j == 1 || j == 2 ? 0 : 1; }
  bool isActive() const override { return true; }
  void updateGeneralizedForces() override;
};

class JORVAK_HYDRAULICS_EXPORT RigidCavitationNode : public SetValuedHNode {
 public:
  explicit RigidCavitationNode(const std::string &name = "");
  ~RigidCavitationNode() override;
  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void updateg() override;
  void updateW(int j = 0) override;
  void updateStopVector() override;
  void updatexd() override;
  void calcxSize() override { xSize = 1; }
  void calclaSize(int) override { laSize = 1; }
  void calcgSize(int) override { gSize = 1; }
  void calcsvSize() override { svSize = 1; }
  bool isSingleValued() const override { return true; }
  bool isActive() const override { return active; }
  bool gActiveChanged() override;
  void checkActive(int j) override;
  void checkRoot() override;
  void updateGeneralizedForces() override;

  void setCavitationPressure(double p) { pCav = p; }
  bool isClosed() const { return active; }

 protected:
  bool bounded() const override { return true; }
  double lowerBound() const override { return pCav; }

  double pCav{0};
  bool active{false}, active0{false};
};

//! A mechanical node of incompressible fluid: the balance QMec − QHyd = 0 is the constraint,
//! its areas enter the constraint direction with area·Jᵀ·n_W.
class JORVAK_HYDRAULICS_EXPORT RigidNodeMec : public SetValued<HNodeMec> {
 public:
  explicit RigidNodeMec(const std::string &name = "");
  ~RigidNodeMec() override;
  void updategd() override;
  void updateW(int j = 0) override;
  void updatewbRef(talvix::Vec &wbParent) override;
  //! The balance is a constraint in every formulation, the index-reduced ones included.
  void calclaSize(int) override { laSize = 1; }
  bool isActive() const override { return true; }
  void updateGeneralizedForces() override;
};

} // namespace JorvakHydraulics

#endif
