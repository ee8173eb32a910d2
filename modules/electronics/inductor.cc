#include "modules/electronics/inductor.h"

#include <algorithm>

#include "kernel/core/admissible.h"
#include "kernel/core/plot_feature.h"
#include "modules/electronics/branch_mesh.h"

using namespace talvix;

namespace JorvakElectronics {

// Constant mass matrix: see Branch (an inductance set after initialisation is not seen).
ElectronicObject::ElectronicObject(const std::string &name) : Object(name) {
  nonConstantMassMatrix = false;
  addTerminal("A");
  addTerminal("B");
  connectTerminal(terminal[0], terminal[1]);
}

ElectronicObject::~ElectronicObject() = default;

void ElectronicObject::calcSize() {
  nq = 0;
  nu = 1;
  updSize = false;
}

void ElectronicObject::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    if (branch) addDependency(branch);
  } else if (stage == plotting && getPlotFeature(Jorvak::plotRecursive)) {
    if (getPlotFeature(charge)) addToPlot("Charge");
    if (getPlotFeature(current)) addToPlot("Current");
  }
  Object::init(stage, config);
}

void ElectronicObject::plot() {
  if (getPlotFeature(Jorvak::plotRecursive)) {
    if (getPlotFeature(charge)) plotVector.push_back(evalCharge());
    if (getPlotFeature(current)) plotVector.push_back(evalCurrent());
  }
  Object::plot();
}

void ElectronicObject::resetUpToDate() {
  Object::resetUpToDate();
  updQ = updI = true;
}

Inductor::Inductor(const std::string &name) : ElectronicObject(name) {}

void Inductor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  // Before the analysis forms the meshes, whose check would call a negative value "no
  // inductance" and name a mesh in place of the inductor.
  if (stage == preInit) Jorvak::requireSettingAtLeast(*this, "inductance", L, 0);
  ElectronicObject::init(stage, config);
}

void Inductor::updateM() {
  // L·JᵀJ over the first n columns of the view: J is non-zero only at the columns of the
  // branch's meshes (each mesh's own current is the last column of its view), so only
  // those pairs are formed, not the whole n × n block.
  const Mat &J = branch->getJ(0);
  const int n = std::min(J.cols(), M.size());
  const auto &meshes = branch->getMeshes();
  for (auto *a : meshes) {
    const int r = a->gethSize(0) - 1;
    if (r >= n) continue;
    for (auto *b : meshes) {
      const int c = b->gethSize(0) - 1;
      if (c <= r) M(r, c) += L * J(0, r) * J(0, c);
    }
  }
}

} // namespace JorvakElectronics
