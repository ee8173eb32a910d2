/*
 * Gives a branch its charge and current as sums over the meshes it lies in, weighted by its
 * orientation in each. The orientations set with setvz must be in place before unknownStage, where
 * init copies them into J[0]; the sums read only J[0] afterwards. A reset merely marks both sums
 * stale, and the next evaluation forms them again.
 */
#include "modules/electronics/branch_mesh.h"

#include "modules/electronics/component.h"

using namespace talvix;

namespace JorvakElectronics {

// The inductances and orientations are fixed by the circuit analysis: every part of a
// circuit declares its mass matrix constant, so that a circuit's graph forms and factorises
// its inductance matrix once.
Branch::Branch(const std::string &name) : Object(name) { nonConstantMassMatrix = false; }
Branch::~Branch() = default;

void connectBranch(Branch *a, Branch *b) {
  a->addConnectedBranch(b);
  b->addConnectedBranch(a);
}

void Branch::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == unknownStage) {
    if (J[0].cols() == 0) {
      J[0].resize(1, hSize[0], INIT, 0.0);
      // A mesh's column is its h size minus one: with hSize[0] = 3, meshes of h size 1 and 3 and
      // orientations 1 and -1 give the row (1, 0, -1).
      for (size_t i = 0; i < mesh.size(); ++i) J[0](0, mesh[i]->gethSize(0) - 1) = vz[i];
    }
    if (J[1].cols() == 0) J[1].resize(1, hSize[1], INIT, 1.0);
  }
  Object::init(stage, config);
}

void Branch::resetUpToDate() {
  Object::resetUpToDate();
  updQ = updI = true;
}

void Branch::updateCharge() {
  double s = 0;
  for (auto *m : mesh) s += J[0](0, m->gethSize(0) - 1) * m->getq()(0);
  Qb = s;
  updQ = false;
}

void Branch::updateCurrent() {
  double s = 0;
  for (auto *m : mesh) s += J[0](0, m->gethSize(0) - 1) * m->getu()(0);
  Ib = s;
  updI = false;
}

// A mesh not entered with addMesh is ignored.
void Branch::setvz(double x, Mesh *m) {
  for (size_t i = 0; i < mesh.size(); ++i)
    if (mesh[i] == m) vz[i] = x;
}

Mesh::Mesh(const std::string &name) : Object(name) { nonConstantMassMatrix = false; }
Mesh::~Mesh() = default;

void Mesh::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    Object::init(stage, config);
    if (predecessor) addDependency(predecessor);
  } else if (stage == unknownStage) {
    if (!missingInductance.empty()) throwError(missingInductance);
    T(0, 0) = 1;
  } else
    Object::init(stage, config);
}

} // namespace JorvakElectronics
