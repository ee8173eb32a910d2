// The disk contact's share in the constraint (la) and impact (La) problems: the normal
// unknown at row laInd, the tangential one (while sticking, or always at impact level) at
// laInd + nN(). The tangential parts run only while that row belongs to the contact's la.

#include "kernel/laws/constitutive_laws.h"
#include "kernel/links/contact_solver_rows.h"
#include "kernel/links/disk_contact.h"

using namespace talvix;

namespace Jorvak {

namespace {
// The friction laws' solve takes a matrix, so the single diagonal entry of G is wrapped in a 1×1
// one.
SqrMat oneByOne(const DynamicSystemSolver &ds, int k) {
  SqrMat B(1);
  B(0, 0) = ds.diagonalOfG(k);
  return B;
}
}

void DiskContact::solveConstraintsFixpointSingle() {
  // Without closure at velocity level the contact has no unknowns in this problem, so there is
  // nothing to iterate.
  if (!state.closedOnVelocity()) return;
  refreshSolverData(false);
  if (nN()) {
    gddN(0) = ContactRows::localRow(*dynamicSystemSolver, laInd, false, false);
    // The relaxation factors are numbered within the contact: 0 for the normal, nN() for friction.
    // The system rows are laInd and laInd + nN(). Friction is projected after this line, so it can
    // use the new laN.
    laN(0) = fcl->project(laN(0), gddN(0), rFactor(0), 0);
  }
  if (rT() && state.sticks() && laSize > nN()) {
    gddT(0) = ContactRows::localRow(*dynamicSystemSolver, laInd + nN(), false, false);
    laT = projectFriction();
  }
}

void DiskContact::solveImpactsFixpointSingle() {
  // Closure in position is enough here, and friction is not tied to sticking, because an impact
  // may start or stop either motion.
  if (!state.closed()) return;
  refreshSolverData(true);
  if (nN()) {
    gdnN(0) = ContactRows::localRow(*dynamicSystemSolver, laInd, true, false);
    // The law needs both velocities: gdnN after the impact from the row, and gdN from before it,
    // which decides the rebound.
    LaN(0) = fnil->project(LaN(0), gdnN(0), gdN(0), rFactor(0), 0);
  }
  if (rT() && ftil && laSize > nN()) {
    gdnT(0) = ContactRows::localRow(*dynamicSystemSolver, laInd + nN(), true, false);
    LaT = ftil->project(LaT, gdnT, gdT, frictionNormalForce(true), rFactor(nN()));
  }
}

void DiskContact::solveConstraintsGaussSeidel() {
  if (!state.closedOnVelocity()) return;
  refreshSolverData(false);
  if (nN()) {
    // The last argument leaves the contact's own share out of the row, so the law can solve for it
    // with the diagonal of G. For a rigid one-sided law, a row of -6 and a diagonal of 2 ask for
    // laN = 3, since 2·3 - 6 = 0.
    gddN(0) = ContactRows::localRow(*dynamicSystemSolver, laInd, false, true);
    laN(0) = fcl->solve(ContactRows::diagonal(*dynamicSystemSolver, laInd), gddN(0));
  }
  if (rT() && state.sticks() && laSize > nN()) {
    const int kT = laInd + nN();
    gddT(0) = ContactRows::localRow(*dynamicSystemSolver, kT, false, true);
    // The row leaves out this contact's own friction: the slip is the row's with it, as it stands.
    const SqrMat B = oneByOne(*dynamicSystemSolver, kT);
    laT = fdf->solve(B, gddT, frictionNormalForce(false), dynamicSystemSolver->slipSpeed(gddT, B, laT));
  }
}

void DiskContact::solveImpactsGaussSeidel() {
  if (!state.closed()) return;
  refreshSolverData(true);
  if (nN()) {
    gdnN(0) = ContactRows::localRow(*dynamicSystemSolver, laInd, true, true);
    LaN(0) = fnil->solve(ContactRows::diagonal(*dynamicSystemSolver, laInd), gdnN(0), gdN(0));
  }
  if (rT() && ftil && laSize > nN()) {
    const int kT = laInd + nN();
    gdnT(0) = ContactRows::localRow(*dynamicSystemSolver, kT, true, true);
    // As for the constraints, but the law receives the slip before the impact, gdT, and the normal
    // impulse just computed.
    LaT = ftil->solve(oneByOne(*dynamicSystemSolver, kT), gdnT, gdT, frictionNormalForce(true));
  }
}

void DiskContact::solveConstraintsRootFinding() {
  if (!state.closedOnVelocity()) return;
  refreshSolverData(false);
  if (nN()) {
    gddN(0) = ContactRows::localRow(*dynamicSystemSolver, laInd, false, false);
    // The unknown is not changed here; the residual is its distance from its own projection and is
    // zero once the law holds. With laN = 5 and a projection of 4, res(0) is 1.
    res(0) = laN(0) - fcl->project(laN(0), gddN(0), rFactor(0), 0);
  }
  if (rT() && state.sticks() && laSize > nN()) {
    gddT(0) = ContactRows::localRow(*dynamicSystemSolver, laInd + nN(), false, false);
    res(nN()) = laT(0) - projectFriction()(0);
  }
}

void DiskContact::solveImpactsRootFinding() {
  if (!state.closed()) return;
  refreshSolverData(true);
  if (nN()) {
    gdnN(0) = ContactRows::localRow(*dynamicSystemSolver, laInd, true, false);
    res(0) = LaN(0) - fnil->project(LaN(0), gdnN(0), gdN(0), rFactor(0), 0);
  }
  if (rT() && ftil && laSize > nN()) {
    gdnT(0) = ContactRows::localRow(*dynamicSystemSolver, laInd + nN(), true, false);
    // The residual is filed under the contact's own numbering, so nN() puts it right behind the
    // normal entry, if there is one.
    res(nN()) = LaT(0) - ftil->project(LaT, gdnT, gdT, frictionNormalForce(true), rFactor(nN()))(0);
  }
}

// Tangential row: (1 − D(0,0))·e_kT − D(0,2)·e_kN − D(0,1)·G(kT, :).
void DiskContact::jacobianRow(int row, double d0, double dN, double dG, bool withN) {
  ContactRows::jacobianRow(*dynamicSystemSolver, row, d0, dG);
  // Without a normal unknown, laInd is the friction row's own column, and subtracting dN there
  // would spoil its diagonal; hence the flag.
  if (withN) dynamicSystemSolver->getJprox()(row, laInd) -= dN;
}

void DiskContact::jacobianConstraints() {
  if (!state.closedOnVelocity()) return;
  if (dynamicSystemSolver->getUpdateG()) dynamicSystemSolver->updateG();
  if (nN()) {
    // Evaluated at the laN and gddN already stored, so the matching residual has to be computed
    // first. If the law gives d = (0, 0), the row is a plain unit row that drives laN to zero; for
    // d = (1, -r) it is r times the row of G.
    const Vec d = fcl->diff(laN(0), gddN(0), rFactor(0), 0);
    ContactRows::jacobianRow(*dynamicSystemSolver, laInd, d(0), d(1));
  }
  if (rT() && state.sticks() && laSize > nN()) {
    const Mat D = frictionDerivative();
    jacobianRow(laInd + nN(), D(0, 0), D(0, 2), D(0, 1), nN() != 0);
  }
}

void DiskContact::jacobianImpacts() {
  if (!state.closed()) return;
  if (dynamicSystemSolver->getUpdateG()) dynamicSystemSolver->updateG();
  if (nN()) {
    const Vec d = fnil->diff(LaN(0), gdnN(0), gdN(0), rFactor(0), 0);
    ContactRows::jacobianRow(*dynamicSystemSolver, laInd, d(0), d(1));
  }
  if (rT() && ftil && laSize > nN()) {
    const Mat D = ftil->diff(LaT, gdnT, gdT, frictionNormalForce(true), rFactor(nN()));
    jacobianRow(laInd + nN(), D(0, 0), D(0, 2), D(0, 1), nN() != 0);
  }
}

void DiskContact::setRelaxationFactor(int row, int entry) {
  ContactRows::relaxationFactor(*dynamicSystemSolver, row, rMax, rFactor(entry), rFactorUnsure(entry));
}

// The factors are derived from G, so a stale G is rebuilt first. The row is a system index, the
// entry the contact's own.
void DiskContact::updaterFactors() {
  if (!state.closedOnVelocity()) return;
  if (dynamicSystemSolver->getUpdateG()) dynamicSystemSolver->updateG();
  if (nN() && laSize > 0) setRelaxationFactor(laInd, 0);
  if (state.sticks() && rT() && laSize > nN()) setRelaxationFactor(laInd + nN(), nN());
}

void DiskContact::checkConstraintsForTermination() {
  if (!state.closedOnVelocity()) return;
  refreshSolverData(false);
  if (nN()) {
    gddN(0) = ContactRows::localRow(*dynamicSystemSolver, laInd, false, false);
    if (!fcl->isFulfilled(laN(0), gddN(0), laTol, gddTol, 0)) {
      // This check can withdraw termination but does not grant it, so one unmet law keeps the
      // iteration going whatever the other contacts report. Friction need not be looked at after
      // that.
      dynamicSystemSolver->setTermination(false);
      return;
    }
  }
  if (rT() && state.sticks() && laSize > nN()) {
    gddT(0) = ContactRows::localRow(*dynamicSystemSolver, laInd + nN(), false, false);
    if (!frictionLawMet(gddT))
      dynamicSystemSolver->setTermination(false);
  }
}

void DiskContact::checkImpactsForTermination() {
  if (!state.closed()) return;
  refreshSolverData(true);
  if (nN()) {
    gdnN(0) = ContactRows::localRow(*dynamicSystemSolver, laInd, true, false);
    if (!fnil->isFulfilled(LaN(0), gdnN(0), gdN(0), LaTol, gdTol, 0)) {
      dynamicSystemSolver->setTermination(false);
      return;
    }
  }
  // ftil may be null when the friction law is single-valued, or before a default exists; rT() and
  // ftil are both tested before the row is used.
  if (rT() && ftil && laSize > nN()) {
    gdnT(0) = ContactRows::localRow(*dynamicSystemSolver, laInd + nN(), true, false);
    if (!ftil->isFulfilled(LaT, gdnT, gdT, frictionNormalForce(true), LaTol, gdTol))
      dynamicSystemSolver->setTermination(false);
  }
}

} // namespace Jorvak
