// The share of one contact point in the system's constraint (force level, la) and impact
// (impulse level, La) problems: local relative accelerations or velocities from the rows of
// the Delassus matrix, projections, local solutions, residuals and their Jacobian rows,
// relaxation factors and termination tests. Rows: the normal row laInd (set-valued normal
// law only), then the friction rows. Friction rows are visited only while they are part of
// the link's la (laSize > nN), so a level that leaves them out never reaches a neighbour's row.

#include <cmath>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/links/contact_solver_rows.h"
#include "kernel/laws/constitutive_laws.h"
#include "kernel/links/single_contact.h"

using namespace talvix;

namespace Jorvak {

void SingleContact::formNormal(bool impacts, bool offDiagonal) {
  (impacts ? gdnN : gddN)(0) = ContactRows::localRow(*dynamicSystemSolver, laInd, impacts, offDiagonal);
}

// Local relative accelerations (velocities) of the friction rows. The local solution of the
// friction block leaves out the columns of the whole block, so that a law solving for two
// directions gets both entries; for one direction that is the row without its diagonal.
void SingleContact::formTangential(bool impacts, bool offDiagonal) {
  DynamicSystemSolver *ds = dynamicSystemSolver;
  const Vec &b = impacts ? ds->getbi() : ds->getbc();
  const Vec &x = impacts ? ds->getLa() : ds->getla();
  Vec &out = impacts ? gdnT : gddT;
  const int t0 = laInd + nN(), nF = getFrictionDirections();
  if (!offDiagonal) {
    for (int i = 0; i < nF; ++i) out(i) = ContactRows::rowSum(*ds, t0 + i, b, x, false);
    return;
  }
  for (int i = 0; i < nF; ++i) out(i) = ds->rowOfGTimes(t0 + i, b, x, t0, nF);
}

SqrMat SingleContact::frictionBlock() const {
  const int nF = getFrictionDirections(), t0 = laInd + nN();
  SqrMat B(nF);
  for (int r = 0; r < nF; ++r)
    for (int c = 0; c < nF; ++c) B(r, c) = dynamicSystemSolver->entryOfG(t0 + r, t0 + c);
  return B;
}

// ---- Fixed-point projection -------------------------------------------------------------

void SingleContact::solveConstraintsFixpointSingle() {
  if (!closedOnVelocityInBoundRows()) return;
  refreshSolverData(false);
  if (isNormalForceLawSetValued()) {
    formNormal(false, false);
    laN(0) = fcl->project(laN(0), gddN(0), rFactor(0), 0);
  }
  if (isTangentialForceLawSetValued() && state.sticks() && laSize > nN()) {
    formTangential(false, false);
    laT = projectFriction();
  }
}

void SingleContact::solveImpactsFixpointSingle() {
  if (!state.closed()) return;
  refreshSolverData(true);
  if (isNormalForceLawSetValued()) {
    formNormal(true, false);
    LaN(0) = fnil->project(LaN(0), gdnN(0), gdN(0), rFactor(0), 0);
  }
  if (ftil && isTangentialForceLawSetValued() && laSize > nN()) {
    formTangential(true, false);
    LaT = ftil->project(LaT, gdnT, gdT, frictionNormalForce(true), rFactor(nN()));
  }
}

// ---- Local exact solution ---------------------------------------------------------------------

void SingleContact::solveConstraintsGaussSeidel() {
  if (!closedOnVelocityInBoundRows()) return;
  refreshSolverData(false);
  if (isNormalForceLawSetValued()) {
    formNormal(false, true);
    laN(0) = fcl->solve(ContactRows::diagonal(*dynamicSystemSolver, laInd), gddN(0));
  }
  if (isTangentialForceLawSetValued() && state.sticks() && laSize > nN()) {
    formTangential(false, true);
    // The rows leave out this contact's own friction: the slip is theirs with it, as it stands.
    const SqrMat B = frictionBlock();
    laT = fdf->solve(B, gddT, frictionNormalForce(false), dynamicSystemSolver->slipSpeed(gddT, B, laT));
  }
}

void SingleContact::solveImpactsGaussSeidel() {
  if (!state.closed()) return;
  refreshSolverData(true);
  if (isNormalForceLawSetValued()) {
    formNormal(true, true);
    LaN(0) = fnil->solve(ContactRows::diagonal(*dynamicSystemSolver, laInd), gdnN(0), gdN(0));
  }
  if (ftil && isTangentialForceLawSetValued() && laSize > nN()) {
    formTangential(true, true);
    LaT = ftil->solve(frictionBlock(), gdnT, gdT, frictionNormalForce(true));
  }
}

// ---- Residuals for the Newton method -----------------------------------------------------------

void SingleContact::solveConstraintsRootFinding() {
  if (!closedOnVelocityInBoundRows()) return;
  refreshSolverData(false);
  if (isNormalForceLawSetValued()) {
    formNormal(false, false);
    res(0) = laN(0) - fcl->project(laN(0), gddN(0), rFactor(0), 0);
  }
  if (isTangentialForceLawSetValued() && state.sticks() && laSize > nN()) {
    formTangential(false, false);
    const Vec p = projectFriction();
    for (int i = 0; i < getFrictionDirections(); ++i) res(nN() + i) = laT(i) - p(i);
  }
}

void SingleContact::solveImpactsRootFinding() {
  if (!state.closed()) return;
  refreshSolverData(true);
  if (isNormalForceLawSetValued()) {
    formNormal(true, false);
    res(0) = LaN(0) - fnil->project(LaN(0), gdnN(0), gdN(0), rFactor(0), 0);
  }
  if (ftil && isTangentialForceLawSetValued() && laSize > nN()) {
    formTangential(true, false);
    const Vec p = ftil->project(LaT, gdnT, gdT, frictionNormalForce(true), rFactor(nN()));
    for (int i = 0; i < getFrictionDirections(); ++i) res(nN() + i) = LaT(i) - p(i);
  }
}

// ---- Jacobian rows of the residual ---------------------------------------------------------------

// Friction rows: E − D(:, 0…nF−1)·E − D(:, 2nF)·e_laInd − D(:, nF…2nF−1)·G(friction rows). The
// derivative by the normal force enters only where that force is an unknown of la.
void SingleContact::frictionJacobianRows(const Mat &D) {
  const int nF = getFrictionDirections();
  if (nF != 1 && nF != 2) return;
  SqrMat &J = dynamicSystemSolver->getJprox();
  const int t0 = laInd + nN();
  for (int a = 0; a < nF; ++a) {
    const int row = t0 + a;
    for (int c = 0; c < J.cols(); ++c) {
      double s = 0;
      for (int b = 0; b < nF; ++b) s += D(a, nF + b) * dynamicSystemSolver->entryOfG(t0 + b, c);
      J(row, c) = -s;
    }
    J(row, row) += 1;
    for (int b = 0; b < nF; ++b) J(row, t0 + b) -= D(a, b);
    if (isNormalForceLawSetValued()) J(row, laInd) -= D(a, 2 * nF);
  }
}

void SingleContact::jacobianConstraints() {
  if (!closedOnVelocityInBoundRows()) return;
  if (dynamicSystemSolver->getUpdateG()) dynamicSystemSolver->updateG();
  if (isNormalForceLawSetValued()) {
    const Vec d = fcl->diff(laN(0), gddN(0), rFactor(0), 0);
    ContactRows::jacobianRow(*dynamicSystemSolver, laInd, d(0), d(1));
  }
  if (isTangentialForceLawSetValued() && state.sticks() && laSize > nN())
    frictionJacobianRows(frictionDerivative());
}

void SingleContact::jacobianImpacts() {
  if (!state.closed()) return;
  if (dynamicSystemSolver->getUpdateG()) dynamicSystemSolver->updateG();
  if (isNormalForceLawSetValued()) {
    const Vec d = fnil->diff(LaN(0), gdnN(0), gdN(0), rFactor(0), 0);
    ContactRows::jacobianRow(*dynamicSystemSolver, laInd, d(0), d(1));
  }
  if (ftil && isTangentialForceLawSetValued() && laSize > nN())
    frictionJacobianRows(ftil->diff(LaT, gdnT, gdT, frictionNormalForce(true), rFactor(nN())));
}

// ---- Relaxation factors ------------------------------------------------------------------------

void SingleContact::updaterFactors() {
  DynamicSystemSolver &ds = *dynamicSystemSolver;
  if (ds.getUpdateG()) ds.updateG();
  const int k = nN();
  if (k && rFactor.size() > 0 && laSize > 0) ContactRows::relaxationFactor(ds, laInd, rMax, rFactor(0), rFactorUnsure(0));
  if (!isTangentialForceLawSetValued() || rFactor.size() <= k || laSize <= k) return;
  const int t0 = laInd + k, nF = getFrictionDirections();
  if (nF == 1)
    ContactRows::relaxationFactor(ds, t0, rMax, rFactor(k), rFactorUnsure(k));
  else if (nF == 2) {
    // 2 over the largest upper plus the smallest lower bound of the two Gershgorin discs. A
    // friction direction along which the bodies cannot move (its row and column of G are 0:
    // a body that moves in a plane under a spatial law) leaves the other direction alone, with
    // the factor of a single row: 2 over the discs' sum would let its iteration swing for ever.
    // A block kept thin knows its radii only by bounds, whose difference says nothing of the
    // discs': it takes 2/(a + b), the factor of equal discs.
    const bool thin = ds.rowOfGKeptThin(t0);
    const double a = ContactRows::diagonal(ds, t0), s1 = thin ? 0 : ContactRows::offDiagonalSum(ds, t0);
    const double b = ContactRows::diagonal(ds, t0 + 1), s2 = thin ? 0 : ContactRows::offDiagonalSum(ds, t0 + 1);
    if (!(a > 0) && !(b > 0))
      rFactor(k) = 1;  // no freedom along either: the iteration leaves both forces as they are
    else if (!(b > 0))
      ContactRows::relaxationFactor(ds, t0, rMax, rFactor(k), rFactorUnsure(k));
    else if (!(a > 0))
      ContactRows::relaxationFactor(ds, t0 + 1, rMax, rFactor(k), rFactorUnsure(k));
    else if (a - s1 >= b - s2 && a + s1 >= b + s2)
      rFactor(k) = 2 / (a + b + s1 - s2);
    else if (a - s1 >= b - s2)
      rFactor(k) = 1 / b;
    else if (b + s2 > a + s1)
      rFactor(k) = 2 / (a + b - s1 + s2);
    else
      rFactor(k) = 1 / a;
  }
}

// ---- Termination tests -------------------------------------------------------------------------

bool SingleContact::constraintLawsMet(Vec &normal, Vec &tangential) {
  refreshSolverData(false);
  DynamicSystemSolver &ds = *dynamicSystemSolver;
  if (isNormalForceLawSetValued()) {
    normal(0) = ContactRows::localRow(ds, laInd, false, false);
    if (!fcl->isFulfilled(laN(0), normal(0), laTol, gddTol, 0)) return false;
  }
  if (isTangentialForceLawSetValued() && state.sticks() && laSize > nN()) {
    for (int i = 0; i < getFrictionDirections(); ++i)
      tangential(i) = ContactRows::localRow(ds, laInd + nN() + i, false, false);
    if (!frictionLawMet(tangential)) return false;
  }
  return true;
}

bool SingleContact::impactLawsMet(Vec &normal, Vec &tangential) {
  refreshSolverData(true);
  DynamicSystemSolver &ds = *dynamicSystemSolver;
  if (isNormalForceLawSetValued()) {
    normal(0) = ContactRows::localRow(ds, laInd, true, false);
    if (!fnil->isFulfilled(LaN(0), normal(0), gdN(0), LaTol, gdTol, 0)) return false;
  }
  if (ftil && isTangentialForceLawSetValued() && laSize > nN()) {
    for (int i = 0; i < getFrictionDirections(); ++i)
      tangential(i) = ContactRows::localRow(ds, laInd + nN() + i, true, false);
    if (!ftil->isFulfilled(LaT, tangential, gdT, frictionNormalForce(true), LaTol, gdTol)) return false;
  }
  return true;
}

void SingleContact::checkConstraintsForTermination() {
  if (closedOnVelocityInBoundRows() && !constraintLawsMet(gddN, gddT)) dynamicSystemSolver->setTermination(false);
}

void SingleContact::checkImpactsForTermination() {
  if (state.closed() && !impactLawsMet(gdnN, gdnT)) dynamicSystemSolver->setTermination(false);
}

bool SingleContact::meetsConstraintLaws() {
  if (!closedOnVelocityInBoundRows()) return true;
  if (judgedN.size() != gddN.size()) judgedN.resize(gddN.size(), NONINIT);
  if (judgedT.size() != gddT.size()) judgedT.resize(gddT.size(), NONINIT);
  return constraintLawsMet(judgedN, judgedT);
}

bool SingleContact::meetsConstraintLawsSlippingAtReach() {
  if (!closedOnVelocityInBoundRows() || !isTangentialForceLawSetValued() || !state.sticks() || laSize <= nN())
    return meetsConstraintLaws();
  refreshSolverData(false);
  DynamicSystemSolver &ds = *dynamicSystemSolver;
  if (isNormalForceLawSetValued() &&
      !fcl->isFulfilled(laN(0), ContactRows::localRow(ds, laInd, false, false), laTol, gddTol, 0))
    return false;
  const int nF = getFrictionDirections();
  const double reach = fdf->stickingLimit(frictionNormalForce(false)), force = ContactRows::norm(laT);
  if (!(std::fabs(force - reach) <= laTol) || !(force > 0)) return meetsConstraintLaws();
  double along = 0, acrossSquared = 0, a[2] = {0, 0};
  for (int i = 0; i < nF && i < 2; ++i) {
    a[i] = ContactRows::localRow(ds, laInd + nN() + i, false, false);
    along += a[i] * laT(i) / force;
  }
  for (int i = 0; i < nF && i < 2; ++i) {
    const double across = a[i] - along * laT(i) / force;
    acrossSquared += across * across;
  }
  return nF <= 2 && std::sqrt(acrossSquared) <= gddTol && along <= gddTol;
}

bool SingleContact::meetsImpactLaws() {
  if (!state.closed()) return true;
  if (judgedN.size() != gdnN.size()) judgedN.resize(gdnN.size(), NONINIT);
  if (judgedT.size() != gdnT.size()) judgedT.resize(gdnT.size(), NONINIT);
  return impactLawsMet(judgedN, judgedT);
}

// Only the normal row rebounds: a friction row held closed sticks.
void SingleContact::addVelocitiesHeldClosed(Vec &rhs) {
  if (state.closed() && isNormalForceLawSetValued() && fnil) rhs.e(laInd) += fnil->velocityHeldClosed(gdN(0));
}

bool SingleContact::handOverWhereForceLetsGo() {
  if (!placedBy || !isNormalForceLawSetValued() || !state.closed() || !state.closedOnVelocity() || !laN.size() ||
      laN(0) > 0)
    return false;
  return placedBy->handOverWhereLettingGo(*this, placedAs);
}

void SingleContact::addGapClosingRates(Vec &bi, double dt, bool onlyClosedAgain) {
  if (!state.closed() || !isNormalForceLawSetValued() || !fnil || !(dt > 0) || laInd >= bi.size()) return;
  if (onlyClosedAgain && !state.isClosedAgainForStep()) return;
  if (updrrel) updateGeneralizedPositions();
  if (rrel(0) > gTol / 2) bi.e(laInd) += rrel(0) / dt;
}

} // namespace Jorvak
