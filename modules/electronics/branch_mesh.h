#ifndef JORVAK_ELECTRONICS_BRANCH_MESH_H
#define JORVAK_ELECTRONICS_BRANCH_MESH_H

// Meshes carry the state of a circuit (charge q, current u); a branch, a chain of
// components between two node terminals, turns the currents of the meshes it lies in into
// its own: I = J0·u over its view, J0 holding its orientation in each mesh at that mesh's
// column. Both are created by the circuit analysis and owned by the system solver.

#include <string>
#include <vector>

#include "kernel/bodies/object.h"
#include "modules/electronics/export.h"

namespace JorvakElectronics {

class Mesh;
class Terminal;

class JORVAK_ELECTRONICS_EXPORT Branch : public Jorvak::Object {
 public:
  explicit Branch(const std::string &name);
  ~Branch() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  std::shared_ptr<Glimra::Group> getGlimraGrp() override { return nullptr; }
  // Its values go stale by the evaluation clock: the solver does not visit it.
  void resetUpToDate() final;
  bool needsResetVisit() const final { return false; }
  void calcuSize(int j = 0) override { uSize[j] = j == 0 ? 0 : 1; }
  void updateqd() override {}  // no charge of its own
  //! Into the circuits' part of the flat form (flat_circuit.cc).
  bool addToFlatFormInGraph(Jorvak::FlatForm &form, Jorvak::Graph &graph) override;

  void updateCharge();
  void updateCurrent();
  double evalCharge() {
    if (updQ) updateCharge();
    return Qb;
  }
  double evalCurrent() {
    if (updI) updateCurrent();
    return Ib;
  }
  bool isChargeStale() const { return updQ; }
  bool isCurrentStale() const { return updI; }
  double getCharge() const { return Qb; }
  double getCurrent() const { return Ib; }

  const talvix::Mat &getJ(int j) const { return J[j]; }
  void setvz(double x, Mesh *m);
  void addMesh(Mesh *m) {
    mesh.push_back(m);
    vz.push_back(0);
  }
  const std::vector<Mesh *> &getMeshes() const { return mesh; }
  const std::vector<double> &getOrientations() const { return vz; }
  void addConnectedBranch(Branch *b) { connectedBranch.push_back(b); }
  const std::vector<Branch *> &getConnectedBranches() const { return connectedBranch; }
  Terminal *getStartTerminal() const { return startTerminal; }
  Terminal *getEndTerminal() const { return endTerminal; }
  void setStartTerminal(Terminal *t) { startTerminal = t; }
  void setEndTerminal(Terminal *t) { endTerminal = t; }
  int getFlag() const { return flag; }
  void setFlag(int f) { flag = f; }

  //! Depth-first spanning tree from this branch.
  void buildTreeBranches(Branch *caller, std::vector<Branch *> &tree, unsigned int maxSize);
  //! Depth-first search of the tree path that closes the mesh of the start branch.
  void buildMeshes(Terminal *caller, Branch *start, Mesh *m, bool &found);

 private:
  talvix::Mat J[2];
  double Qb{0}, Ib{0};
  std::vector<Mesh *> mesh;
  std::vector<double> vz;
  Terminal *startTerminal{nullptr}, *endTerminal{nullptr};
  std::vector<Branch *> connectedBranch;
  // 0 not visited, 1 visited by the tree search, 3 tree branch, 4 tree branch on the path
  // of the running mesh search.
  int flag{0};
  Jorvak::StaleFlag updQ, updI;
};

JORVAK_ELECTRONICS_EXPORT void connectBranch(Branch *a, Branch *b);

class JORVAK_ELECTRONICS_EXPORT Mesh : public Jorvak::Object {
 public:
  explicit Mesh(const std::string &name);
  ~Mesh() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  std::shared_ptr<Glimra::Group> getGlimraGrp() override { return nullptr; }
  void calcqSize() override { qSize = 1; }
  void calcuSize(int j = 0) override { uSize[j] = j == 0 ? 1 : 0; }
  // The charge's rate is the current (T = 1).
  void updateqd() override { qd.e(0) = u.e(0); }
  //! Into the circuits' part of the flat form (flat_circuit.cc).
  bool addToFlatFormInGraph(Jorvak::FlatForm &form, Jorvak::Graph &graph) override;
  void resetUpToDate() final { Object::resetUpToDate(); }
  bool needsResetVisit() const final { return false; }

  void addBranch(Branch *b) { branch.push_back(b); }
  const std::vector<Branch *> &getBranches() const { return branch; }
  void setPredecessor(Jorvak::Element *e) { predecessor = e; }
  //! The error its initialisation raises: its current has no inertia.
  void setMissingInductance(const std::string &message) { missingInductance = message; }

 private:
  std::string missingInductance;
  Jorvak::Element *predecessor{nullptr};
  std::vector<Branch *> branch;
};

} // namespace JorvakElectronics

#endif
