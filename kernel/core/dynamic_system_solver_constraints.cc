// The force quantities of the set-valued links and the drivers of the constraint and
// impact solution. Systems without active constraint forces (laSize 0) need no solution:
// the drivers only clear their flags. The solution strategies themselves are not part of
// this library yet; reaching one with constraint forces raises an error naming it.
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/links/link.h"

using namespace talvix;
using namespace std;

namespace Jorvak {

void DynamicSystemSolver::constraintProblemNotAvailable(const string &operation) const {
  throwError("(" + operation + "): the solution of set-valued constraint forces is not available in this build");
}

// ---- Force quantities -------------------------------------------------------------------------

void DynamicSystemSolver::updateW(int j) {
  W[j].init(0);
  DynamicSystem::updateW(j);
  updW[j] = false;
}

void DynamicSystemSolver::updateV(int j) {
  const Mat &WW = evalW(j);
  for (int c = 0; c < V[j].cols(); ++c)
    for (int i = 0; i < V[j].rows(); ++i) V[j].e(i, c) = WW.e(i, c);
  DynamicSystem::updateV(j);
  updV[j] = false;
}

// r[j] = V[j]·la, then the links add their parts.
void DynamicSystemSolver::updater(int j) {
  if (updla) updatela();
  if (laSize == 0)
    r[j].init(0);
  else {
    const Mat &VV = evalV(j);
    for (int i = 0; i < r[j].size(); ++i) {
      double s = 0;
      for (int c = 0; c < laSize; ++c) s += VV.e(i, c) * la.e(c);
      r[j].e(i) = s;
    }
  }
  DynamicSystem::updater(j);
  updr[j] = false;
}

void DynamicSystemSolver::updateJrla(int j) {
  if (updla) updatela();
  const Mat &VV = evalV(j);
  for (int c = 0; c < Jrla[j].cols(); ++c)
    for (int i = 0; i < Jrla[j].rows(); ++i) Jrla[j].e(i, c) = VV.e(i, c);
  DynamicSystem::updateJrla(j);
  updJrla[j] = false;
}

void DynamicSystemSolver::updaterdt() {
  if (updLa) updateLa();
  if (laSize == 0)
    rdt.init(0);
  else {
    const Mat &VV = evalV(0);
    for (int i = 0; i < rdt.size(); ++i) {
      double s = 0;
      for (int c = 0; c < laSize; ++c) s += VV.e(i, c) * La.e(c);
      rdt.e(i) = s;
    }
  }
  updrdt = false;
}

void DynamicSystemSolver::updatebi() {
  const Vec &gdd = evalgd();
  if (bi.size() != gdd.size()) bi.resize(gdd.size(), NONINIT);
  for (int i = 0; i < gdd.size(); ++i) bi.e(i) = gdd.e(i);
  updbi = false;
}

void DynamicSystemSolver::updatebc() {
  if (laSize > 0) constraintProblemNotAvailable("DynamicSystemSolver::updatebc");
  if (bc.size() != 0) bc.resize(0, NONINIT);
  updbc = false;
}

void DynamicSystemSolver::updateG() {
  if (laSize > 0) constraintProblemNotAvailable("DynamicSystemSolver::updateG");
  updG = false;
}

// ---- Drivers -----------------------------------------------------------------------------------

void DynamicSystemSolver::updatela() {
  if (la.size() == 0) {
    updla = false;
    return;
  }
  const SolveFunction solve = useSmoothSolver ? solveSmooth_ : solveConstraints_;
  iterc = (this->*solve)();
  updla = false;
}

void DynamicSystemSolver::updateLa() {
  if (La.size() == 0) {
    updLa = false;
    return;
  }
  iteri = (this->*solveImpacts_)();
  updLa = false;
}

void DynamicSystemSolver::updatelaInverseKinetics() {
  if (laInverseKineticsSize > 0) constraintProblemNotAvailable("DynamicSystemSolver::updatelaInverseKinetics");
}

// ---- Strategies --------------------------------------------------------------------------------

void DynamicSystemSolver::solveConstraintsFixpointSingle() {
  constraintProblemNotAvailable("DynamicSystemSolver::solveConstraintsFixpointSingle");
}
void DynamicSystemSolver::solveImpactsFixpointSingle() {
  constraintProblemNotAvailable("DynamicSystemSolver::solveImpactsFixpointSingle");
}
void DynamicSystemSolver::solveConstraintsGaussSeidel() {
  constraintProblemNotAvailable("DynamicSystemSolver::solveConstraintsGaussSeidel");
}
void DynamicSystemSolver::solveImpactsGaussSeidel() {
  constraintProblemNotAvailable("DynamicSystemSolver::solveImpactsGaussSeidel");
}
void DynamicSystemSolver::solveConstraintsRootFinding() {
  constraintProblemNotAvailable("DynamicSystemSolver::solveConstraintsRootFinding");
}
void DynamicSystemSolver::solveImpactsRootFinding() {
  constraintProblemNotAvailable("DynamicSystemSolver::solveImpactsRootFinding");
}
int DynamicSystemSolver::solveConstraintsLinearEquations() {
  constraintProblemNotAvailable("DynamicSystemSolver::solveConstraintsLinearEquations");
}
int DynamicSystemSolver::solveImpactsLinearEquations() {
  constraintProblemNotAvailable("DynamicSystemSolver::solveImpactsLinearEquations");
}
int DynamicSystemSolver::solveConstraintsNonlinearEquations() {
  constraintProblemNotAvailable("DynamicSystemSolver::solveConstraintsNonlinearEquations");
}
int DynamicSystemSolver::solveImpactsNonlinearEquations() {
  constraintProblemNotAvailable("DynamicSystemSolver::solveImpactsNonlinearEquations");
}

// The virtual strategies are reached through these, so that an extension's replacement
// is the one called.
int DynamicSystemSolver::callSolveConstraintsFixpointSingle() {
  solveConstraintsFixpointSingle();
  return 0;
}
int DynamicSystemSolver::callSolveConstraintsGaussSeidel() {
  solveConstraintsGaussSeidel();
  return 0;
}
int DynamicSystemSolver::callSolveConstraintsRootFinding() {
  solveConstraintsRootFinding();
  return 0;
}
int DynamicSystemSolver::callSolveImpactsFixpointSingle() {
  solveImpactsFixpointSingle();
  return 0;
}
int DynamicSystemSolver::callSolveImpactsGaussSeidel() {
  solveImpactsGaussSeidel();
  return 0;
}
int DynamicSystemSolver::callSolveImpactsRootFinding() {
  solveImpactsRootFinding();
  return 0;
}

void DynamicSystemSolver::checkConstraintsForTermination() {
  term = true;
  for (auto *lnk : linkSetValuedActive) {
    lnk->checkConstraintsForTermination();
    if (!term) break;
  }
}

void DynamicSystemSolver::checkImpactsForTermination() {
  term = true;
  for (auto *lnk : linkSetValuedActive) {
    lnk->checkImpactsForTermination();
    if (!term) break;
  }
}

void DynamicSystemSolver::decreaserFactors() {
  for (auto *lnk : linkSetValuedActive) lnk->decreaserFactors();
}
void DynamicSystemSolver::savela() {
  for (auto *lnk : linkSetValued) lnk->savela();
}
void DynamicSystemSolver::initla() {
  for (auto *lnk : linkSetValued) lnk->initla();
}
void DynamicSystemSolver::saveLa() {
  for (auto *lnk : linkSetValued) lnk->saveLa();
}
void DynamicSystemSolver::initLa() {
  for (auto *lnk : linkSetValued) lnk->initLa();
}

// ---- Events and projections --------------------------------------------------------------------

void DynamicSystemSolver::shift() { constraintProblemNotAvailable("DynamicSystemSolver::shift"); }

void DynamicSystemSolver::projectGeneralizedPositions(int, bool) {
  constraintProblemNotAvailable("DynamicSystemSolver::projectGeneralizedPositions");
}

void DynamicSystemSolver::projectGeneralizedVelocities(int) {
  constraintProblemNotAvailable("DynamicSystemSolver::projectGeneralizedVelocities");
}

} // namespace Jorvak
