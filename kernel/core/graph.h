#ifndef JORVAK_CORE_GRAPH_H
#define JORVAK_CORE_GRAPH_H

// Graph: the container of the objects of one dependency tree. For the equations of
// motion it treats the mass matrix of the whole tree as one block: each object's part of
// h and M starts at the graph's first row, the graph clears the block, lets every object
// add its contribution, factorises it once and solves for all accelerations together.
// When every object declares a constant mass matrix, the block is formed and factorised at
// the first evaluation and kept; its factor is kept in the block's profile when that is less
// than half of the triangle (a chain of meshes or elements: banded), so that the solves cost
// O(n·p). A tree of plain rigid bodies in relative coordinates sums its M from the bodies'
// composite inertias and its bodies' part of h by a backward pass over the tree
// (graph_composite_bodies.h), not from each body's Jacobians; where that costs less than the
// dense factor (from a few tens of columns) it applies M⁻¹ by the articulated-body recursion
// and forms M and its factor only where a caller asks for them, in storage the solver binds
// then.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernel/core/dynamic_system.h"
#include "kernel/core/profile_cholesky.h"
#include "kernel/export.h"

namespace Jorvak {

class GraphCompositeBodies;

class JORVAK_EXPORT Graph : public DynamicSystem {
 public:
  explicit Graph(const std::string &name);
  ~Graph() override;

  // unknownStage: whether the mass matrix is kept (every object declares it constant).
  void init(InitStage stage, const InitConfigSet &config) override;
  void updateT() override;
  void updateh(int j = 0) override;
  void updateM() override;
  void updateLLM() override;
  void updatedq() override;
  void updatedu() override;
  void updatezd() override;
  void sethSize(int hSize_, int j = 0) override;
  void calcqSize() override;
  void calcuSize(int j = 0) override;
  void setqInd(int qInd_) override;
  void setuInd(int uInd_, int j = 0) override;
  void sethInd(int hInd_, int j = 0) override;

  // Adds the object to the container and to the list of its dependency level.
  void addObject(int level, Object *object_);
  const std::vector<std::vector<Object *>> &getObjectsByLevel() const { return obj; }
  // From unknownStage on: M and its factor are formed once and kept.
  bool keepsMassMatrix() const { return constantMass; }
  // With a kept M, once formed: whether its factor is solved in the profile (else densely).
  bool solvesInProfile() const { return constantMass && profileSolve; }
  // From unknownStage on: whether a varying M is summed from the composite inertias of the
  // tree's rigid bodies and h from their forces over the tree (else each object adds its Jᵀ·m·J
  // and Jᵀ·F).
  bool sumsCompositeInertias() const { return composite != nullptr; }
  // From unknownStage on: whether M⁻¹ is applied by the articulated-body recursion over the
  // tree (neither M nor its factor formed unless asked for), else by the factor of M.
  bool invertsByRecursion() const { return articulated; }
  // x = M⁻¹·x on the graph's rows at the state of the last update of the factor.
  void solveMinv(double *x) const;

  void calcuSize0();
  void calcuSize1();
  void sethSize0(int hSize_);
  void sethSize1(int hSize_);
  void setuInd0(int uInd_);
  void setuInd1(int uInd_);
  void sethInd0(int hInd_);
  void sethInd1(int hInd_);

 protected:
  std::vector<std::vector<Object *>> obj;  // objects by level, not owned

 private:
  void factorize();
  // Throws the error of the object that owns the row named by e's "info=<row from 1>".
  [[noreturn]] void throwNotPositiveDefinite(const std::runtime_error &e);
  // Forms and factorises the kept M, again when the views were bound to new storage.
  void keepMassMatrix();
  void solve(talvix::Vec &x);

  bool constantMass{false};
  bool profileSolve{false};
  const double *keptM{nullptr}, *keptLLM{nullptr};  // the storage M and LLM were formed in
  ProfileCholesky profile;
  std::unique_ptr<GraphCompositeBodies> composite;
  bool articulated{false};
};

} // namespace Jorvak

#endif
