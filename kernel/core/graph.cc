#include "kernel/core/graph.h"

#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "kernel/bodies/object.h"
#include "kernel/core/cholesky.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/graph_composite_bodies.h"

using namespace talvix;

namespace Jorvak {

Graph::Graph(const std::string &name) : DynamicSystem(name) {}

Graph::~Graph() = default;

void Graph::addObject(int level, Object *object_) {
  DynamicSystem::addObject(object_);
  while (static_cast<int>(obj.size()) <= level) obj.emplace_back();
  obj[level].push_back(object_);
}

// ---- Sizes and indices: level order ----------------------------------------------------

void Graph::calcqSize() {
  qSize = 0;
  for (auto &level : obj)
    for (auto *o : level) {
      o->calcqSize();
      qSize += o->getqSize();
    }
}

void Graph::setqInd(int qInd_) {
  qInd = qInd_;
  int running = qInd_;
  for (auto &level : obj)
    for (auto *o : level) {
      o->setqInd(running);
      running += o->getqSize();
    }
}

void Graph::calcuSize(int j) { j == 0 ? calcuSize0() : calcuSize1(); }
void Graph::setuInd(int uInd_, int j) { j == 0 ? setuInd0(uInd_) : setuInd1(uInd_); }
void Graph::sethSize(int hSize_, int j) { j == 0 ? sethSize0(hSize_) : sethSize1(hSize_); }
void Graph::sethInd(int hInd_, int j) { j == 0 ? sethInd0(hInd_) : sethInd1(hInd_); }

void Graph::calcuSize0() {
  uSize[0] = 0;
  for (auto &level : obj)
    for (auto *o : level) {
      o->calcuSize(0);
      uSize[0] += o->getuSize(0);
    }
}

void Graph::calcuSize1() { DynamicSystem::calcuSize(1); }

void Graph::setuInd0(int uInd_) {
  uInd[0] = uInd_;
  int running = uInd_;
  for (auto &level : obj)
    for (auto *o : level) {
      o->setuInd(running, 0);
      running += o->getuSize(0);
    }
}

void Graph::setuInd1(int uInd_) { DynamicSystem::setuInd(uInd_, 1); }

// Each object's block reaches from the graph's first row to the end of its own velocities.
void Graph::sethSize0(int hSize_) {
  hSize[0] = hSize_;
  int s = 0;
  for (auto &level : obj)
    for (auto *o : level) {
      s += o->getuSize(0);
      o->sethSize(s, 0);
    }
}

void Graph::sethSize1(int hSize_) { DynamicSystem::sethSize(hSize_, 1); }

void Graph::sethInd0(int hInd_) {
  hInd[0] = hInd_;
  for (auto *o : object) o->sethInd(hInd_, 0);
}

void Graph::sethInd1(int hInd_) { DynamicSystem::sethInd(hInd_, 1); }

// ---- Evaluation ---------------------------------------------------------------------------

void Graph::updateT() {
  for (auto *o : object) o->updateT();
}

void Graph::updateh(int j) {
  if (j == 0 && composite) return composite->addh(h[0]);
  for (auto *o : object) o->updateh(j);
}

void Graph::init(InitStage stage, const InitConfigSet &config) {
  DynamicSystem::init(stage, config);
  if (stage != unknownStage) return;
  constantMass = uSize[0] > 0;
  for (auto *o : object)
    if (o->hasNonCostantMassMatrix()) constantMass = false;
  keptM = keptLLM = nullptr;
  composite.reset();
  if (!constantMass) composite = GraphCompositeBodies::of(obj);
  articulated = composite && (dynamicSystemSolver->getTreeRecursionAtEverySize() || composite->pays());
}

// The whole block is cleared; every object adds its part. A kept block stays as it is.
void Graph::updateM() {
  if (constantMass) return keepMassMatrix();
  if (articulated && M.size() == 0) return;  // nobody asked for it
  clearLowerTriangle(M);
  if (composite) return composite->assemble(M);
  for (auto *o : object) o->updateM();
}

void Graph::keepMassMatrix() {
  if (keptM == M() && keptLLM == LLM()) return;
  clearLowerTriangle(M);
  for (auto *o : object) o->updateM();
  const std::size_t n = static_cast<std::size_t>(uSize[0]);
  profileSolve = 2 * ProfileCholesky::profileSize(M) <= n * (n + 1) / 2;
  factorize();
  keptM = M();
  keptLLM = LLM();
}

// The recursion's factor; the dense one too once a caller asked for it (its storage bound).
void Graph::updateLLM() {
  if (constantMass) return keepMassMatrix();
  if (!articulated) return factorize();
  try {
    composite->factorArticulated();
  } catch (const std::runtime_error &e) {
    // The object named is the one the dense factor would name: the first row at which a
    // leading block of M is not positive definite.
    SymMat whole(uSize[0], INIT, 0.), L(uSize[0], INIT, 0.);
    composite->assemble(whole);
    try {
      factorizeLL(L, whole);
    } catch (const std::runtime_error &dense) {
      throwNotPositiveDefinite(dense);
    }
    throwNotPositiveDefinite(e);
  }
  if (LLM.size() > 0) factorize();
}

// A block that is not positive definite is reported as the error of the object that owns
// the row at which the factorisation failed (its message ends in "info=<row from 1>").
void Graph::factorize() {
  try {
    if (!constantMass)
      factorizeLL(LLM, evalM());
    else if (profileSolve) {
      profile.factorize(M);
      profile.copyFactorTo(LLM);
    } else
      factorizeLL(LLM, M);
  } catch (const std::runtime_error &e) {
    throwNotPositiveDefinite(e);
  }
}

void Graph::throwNotPositiveDefinite(const std::runtime_error &e) {
  const std::string text = e.what(), key = "info=";
  const size_t at = text.rfind(key);
  const int row = at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size()) - 1;
  for (auto *o : object)
    if (row >= o->getuInd() - uInd[0] && row < o->getuInd() - uInd[0] + o->getuSize())
      o->throwMassMatrixNotPositiveDefinite(e);
  throw e;
}

void Graph::updatedq() {
  for (auto *o : object) o->updatedq();
}

void Graph::updatezd() {
  for (auto *o : object) o->updateqd();
  const Vec &hh = evalh(0);
  const Vec &rr = evalr(0);
  for (int i = 0; i < uSize[0]; ++i) ud.e(i) = hh.e(i) + rr.e(i);
  solve(ud);
}

void Graph::solve(Vec &x) {
  dynamicSystemSolver->evalMinv();
  solveMinv(x());
}

void Graph::solveMinv(double *x) const {
  if (articulated)
    composite->solveArticulated(x);
  else if (solvesInProfile())
    profile.solve(x);
  else
    solveLL(LLM, x);
}

void Graph::updatedu() {
  const double dt = getStepSize();
  const Vec &hh = evalh(0);
  const Vec &rrdt = evalrdt();
  for (int i = 0; i < uSize[0]; ++i) du.e(i) = hh.e(i) * dt + rrdt.e(i);
  solve(du);
}

} // namespace Jorvak
