// Solutions built on whole-system function objects: the Newton solution of the bilateral
// constraint equations, the state derivative for the equilibrium computation and the
// inverse-kinetics forces of the plot.
#include <stdexcept>

#include "kernel/core/cholesky.h"
#include "kernel/core/constraint_functions.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/numerics/root_finders.h"
#include "matrix/linear_algebra.h"

using namespace talvix;
using namespace std;

namespace Jorvak {

ConstraintResiduum::~ConstraintResiduum() = default;

// Treats la as the unknown: the trial x goes into the system's own la, r is rebuilt from V·la, and
// the result is Wᵀ·M⁻¹·r + bc. The system's la and r[0] therefore keep the values of the last
// trial after the call.
Vec ConstraintResiduum::operator()(const Vec &x) {
  DynamicSystemSolver &s = *sys;
  for (int i = 0; i < s.la.size(); ++i) s.la.e(i) = x(i);
  const Mat &VV = s.evalV(0);
  Vec &rr = s.r[0];
  for (int i = 0; i < rr.size(); ++i) {
    double v = 0;
    for (int c = 0; c < s.la.size(); ++c) v += VV.e(i, c) * s.la.e(c);
    rr.e(i) = v;
  }
  s.DynamicSystem::updater(0);
  if (s.updbc) s.updatebc();
  const Mat &WW = s.evalW(0);
  // solveMinv overwrites its argument, so it works on a copy and r[0] stays intact.
  Vec Minvr(rr);
  s.solveMinv(Minvr);
  Vec out(WW.cols(), NONINIT);
  for (int i = 0; i < WW.cols(); ++i) {
    double v = 0;
    for (int k = 0; k < WW.rows(); ++k) v += WW.e(k, i) * Minvr.e(k);
    out.e(i) = v + s.bc.e(i);
  }
  return out;
}

ConstraintJacobian::~ConstraintJacobian() = default;

SqrMat ConstraintJacobian::operator()(const Vec &x) {
  DynamicSystemSolver &s = *sys;
  for (int i = 0; i < s.la.size(); ++i) s.la.e(i) = x(i);
  const Mat &VV = s.evalV(0);
  Mat &J = s.Jrla[0];
  // J restarts from V, the derivative of V·la, on each call; otherwise updateJrla would work on
  // the matrix left by the previous iteration.
  for (int c = 0; c < J.cols(); ++c)
    for (int i = 0; i < J.rows(); ++i) J.e(i, c) = VV.e(i, c);
  s.DynamicSystem::updateJrla(0);
  s.evalMinv();
  SqrMat out;
  s.WTMinv(s.evalW(0), J, out);
  return out;
}

DynamicSystemSolver::Residuum::~Residuum() = default;

Vec DynamicSystemSolver::Residuum::operator()(const Vec &zz) {
  for (int i = 0; i < sys->zSize; ++i) sys->z.e(i) = zz(i);
  // Without this reset, evalzd could return values cached for the previous state.
  sys->resetUpToDate();
  return sys->evalzd();
}

void DynamicSystemSolver::createConstraintNewton() {
  constraintResiduum = make_unique<ConstraintResiduum>(this);
  constraintJacobian = make_unique<ConstraintJacobian>(this);
  // The Newton solver holds plain pointers to the two function objects, which the system owns;
  // they must outlive it. maxIter and tolDSS are read here, and solveConstraintsNonlinearEquations
  // does this setup only while no solver exists.
  constraintNewton = make_unique<MultiDimNewtonMethod>(constraintResiduum.get(), constraintJacobian.get());
  constraintNewton->setMaximumNumberOfIterations(maxIter);
  constraintNewton->setTolerance(tolDSS);
  constraintNewton->setLinearAlgebra(1);
}

int DynamicSystemSolver::solveConstraintsNonlinearEquations() {
  if (!constraintNewton) createConstraintNewton();
  // A copy, because each residuum evaluation overwrites la while the solver runs.
  const Vec start(la);
  const Vec sol = constraintNewton->solve(start);
  // la holds the last trial evaluated, which need not be the solution. It is written before the
  // failure test, so it has changed even when this method throws.
  for (int i = 0; i < la.size(); ++i) la.e(i) = sol(i);
  const int n = constraintNewton->getNumberOfIterations();
  if (n > highIter)
    msg(Warn) << "High number of iterations in DynamicSystemSolver::solveConstraintsNonelinearEquations: " << n << endl;
  if (constraintNewton->getInfo() != 0)
    throwError("Solving constraint variables failed in DynamicSystemSolver::solveConstraintsNonelinearEquations.");
  return n;
}

int DynamicSystemSolver::solveImpactsNonlinearEquations() {
  throw runtime_error("impact solver of type nonlinear equation is not implemented!");
}

// The forces of the inverse-kinetics links: the least-squares solution of the equations of
// motion of the second velocity set, A·λ = b with A = [W; b-rows] and b = [−h − r; 0].
void DynamicSystemSolver::updatelaInverseKinetics() {
  updateJrlaRef(JrlaParent[1], 1);
  updateWRef(WParent[1], 1);
  updateVRef(VParent[1], 1);
  const Mat &WIK = evalWInverseKinetics();
  const Mat &bIK = evalbInverseKinetics();
  const int nW = WIK.rows(), nb = bIK.rows(), nl = WIK.cols();
  // Without force columns there is nothing to solve, and laInverseKinetics stays as it was.
  if (nl == 0) return;
  const Vec &hh = evalh(1);
  const Vec &rr = evalr(1);
  // AᵀA and Aᵀb directly, without forming A.
  SymMat AtA(nl, NONINIT);
  Vec Atb(nl, NONINIT);
  for (int i = 0; i < nl; ++i) {
    // The lower triangle suffices, since AtA is symmetric.
    for (int j = 0; j <= i; ++j) {
      double s = 0;
      for (int k = 0; k < nW; ++k) s += WIK.e(k, i) * WIK.e(k, j);
      // The b-rows enter AᵀA only, as their right-hand side is 0. With one column W = [2; 0], b =
      // [1], h = [3; 5] and r = 0, AtA is 4 + 1 = 5, Atb is −6 and λ = −1.2.
      for (int k = 0; k < nb; ++k) s += bIK.e(k, i) * bIK.e(k, j);
      AtA.ej(i, j) = s;
    }
    double s = 0;
    for (int k = 0; k < nW; ++k) s += WIK.e(k, i) * (-hh.e(k) - rr.e(k));
    Atb.e(i) = s;
  }
  // λ is unique only if the columns of A are linearly independent.
  const Vec sol = slvLL(AtA, Atb);
  for (int i = 0; i < nl; ++i) laInverseKinetics.e(i) = sol.e(i);
}

// These four bodies return no value, so they rely on throwError not returning.
Mat DynamicSystemSolver::dhdq(int, int) { throwError("DynamicSystemSolver::dhdq not implemented."); }
Mat DynamicSystemSolver::dhdu(int, int) { throwError("DynamicSystemSolver::dhdu not implemented."); }
Mat DynamicSystemSolver::dhdx() { throwError("Internal error"); }
Vec DynamicSystemSolver::dhdt() { throwError("Internal error"); }

} // namespace Jorvak
