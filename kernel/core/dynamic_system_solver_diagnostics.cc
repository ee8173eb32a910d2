// Diagnostics: the status codes of the set-valued links for the integrators, the dump of the
// matrices of the contact problem, and the error for a state that is no longer finite.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>

#include "kernel/bodies/object.h"
#include "kernel/core/constraint_rank.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/links/link.h"
#include "matrix/linear_algebra.h"
#include "matrix/matrix_writer.h"

using namespace talvix;
using namespace std;

namespace Jorvak {

namespace {
// v gets at least n entries; from then on the links write their codes straight into it.
void bindStatus(VecInt &v, int n, const VecInt &current, DynamicSystemSolver &sys,
                void (DynamicSystem::*rebind)(VecInt &)) {
  if (v.size() < n) v <<= VecInt(n, INIT, 0);
  if (current() != v() || current.size() != n) (sys.*rebind)(v);
}
} // namespace

bool DynamicSystemSolver::decomposeActiveG(Mat &S, SqrMat &VT) {
  const Mat &WW = evalW(0);
  const int n = WW.cols();
  if (n == 0) return false;
  evalMinv();
  SqrMat Gp, U;
  WTMinv(WW, WW, Gp);
  // In the rows' own scale, D·G·D (see constraint_rank.h).
  std::vector<int> rows(static_cast<std::size_t>(n));
  std::iota(rows.begin(), rows.end(), 0);
  Mat A(n, n, NONINIT);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) A.e(i, j) = Gp.e(i, j);
  const Vec d = rowScalesOf(rows, A, false);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) A.e(i, j) = d.e(i) * Gp.e(i, j) * d.e(j);
  return svd(A, S, U, VT, 0) == 0 && S.e(0, 0) > 0;
}

std::string DynamicSystemSolver::linksAlong(const SqrMat &VT, int from, const Element **first) const {
  const int n = VT.size();
  std::string links;
  for (const Link *l : linkSetValuedActive) {
    bool along = false;
    for (int c = l->getlaInd(); c < l->getlaInd() + l->getlaSize() && c < n; ++c)
      for (int i = from; i < n; ++i) along = along || std::fabs(VT.e(i, c)) > 1e-3;
    if (!along) continue;
    if (links.empty() && first) *first = l;
    links += (links.empty() ? "" : ", ") + l->getPath();
  }
  return links;
}

std::string DynamicSystemSolver::describeDependentConstraints(const Element **namedFirst) {
  Mat S;
  SqrMat VT;
  if (!decomposeActiveG(S, VT)) return "";
  const int n = VT.size();
  int rank = 0;
  while (rank < n && S.e(rank, 0) > ConstraintRank::independentBound * S.e(0, 0)) ++rank;
  if (rank == n) return "";
  // A redundant loop's dependent rows as they were seen on the constraints are held at zero
  // force by the index forms (evalIndexFormForces): no cause of a failure.
  const int seen = rankSeenOnTheConstraints();
  if (!dependentForceRows.empty() && seen >= 0 && rank >= seen) return "";
  // The links with a share in a combination of rows that moves nothing.
  std::ostringstream text;
  text << "the constraint directions of " << linksAlong(VT, rank, namedFirst) << " depend on each other (rank " << rank
       << " of their " << n
       << " rows), which an index form cannot solve: drop a dependent direction of the closing joint, or integrate "
          "the loop in the ODE form";
  return text.str();
}

bool DynamicSystemSolver::constraintsIndependentWhereFirstSolved() const {
  const auto dependent = [](const ConstraintRank &r, std::size_t size) {
    return r.rank >= 0 && static_cast<std::size_t>(r.rank) < size;
  };
  if (dependent(wholeGRank, allColumns.size())) return false;
  for (const auto &block : constraintBlocks.blocks)
    if (block.equalitiesOnly && dependent(block.rank, block.cols.size())) return false;
  return true;
}

namespace {
// What an index form's stop at a singular position tells the modeller to do.
const char *const indexFormCannotPass =
    "which an index form cannot pass: integrate it in the ODE form (formalism \"ODE\") or with DOPRI5 or LSODE, "
    "which pass a singular position on the branch its velocity is on";
} // namespace

std::string DynamicSystemSolver::describeSingularPosition(const Element **namedFirst) {
  return describeSingularPosition(indexFormCannotPass, namedFirst);
}

std::string DynamicSystemSolver::describeSingularPosition(const std::string &whatToSet,
                                                          const Element **namedFirst) {
  // A code stops at a singular position where the block is within the rounding of it (N
  // four-bars: 1e-6 … 1e-17 of the largest); a loop whose rows are plainly independent there
  // (above clearBound: Andrews' squeezer, 4e-3 where its index forms stop at 1e-13) is not at one.
  return singularPositionText(ConstraintRank::clearBound, false, whatToSet, namedFirst);
}

std::string DynamicSystemSolver::describeApproachToSingularPosition(const Element **namedFirst) {
  return singularPositionText(ConstraintRank::nearBound, true, indexFormCannotPass, namedFirst);
}

std::string DynamicSystemSolver::singularPositionText(double bound, bool approaching, const std::string &whatToSet,
                                                      const Element **namedFirst) {
  Mat S;
  SqrMat VT;
  // A redundant loop whose dependent rows an index form holds at zero force loses rank as a
  // loop of independent rows does: against the rank seen on the constraints.
  const int seen = dependentForceRows.empty() ? -1 : rankSeenOnTheConstraints();
  if ((seen < 0 && !constraintsIndependentWhereFirstSolved()) || !decomposeActiveG(S, VT)) return "";
  const int n = VT.size(), full = seen >= 0 ? std::min(seen, n) : n;
  int kept = 0;
  while (kept < n && S.e(kept, 0) > bound * S.e(0, 0)) ++kept;
  if (kept >= full) return "";
  // The links with a share in the directions that vanish there.
  std::ostringstream text;
  text.precision(9);
  text << "the constraints of " << linksAlong(VT, kept, namedFirst)
       << (approaching ? " come near losing rank at t = " : " lose rank at t = ") << getTime()
       << (approaching ? ", on the way to a singular position of the mechanism (" : ", a singular position of the mechanism (")
       << full - kept << " of their " << n
       << (approaching ? " rows' directions vanishing there" : " rows' directions vanish there")
       << ", the smallest eigenvalue of G in its rows' scale " << S.e(full - 1, 0) / S.e(0, 0) << " of its largest), "
       << whatToSet;
  return text.str();
}

void DynamicSystemSolver::getLinkStatus(VecInt &v) {
  bindStatus(v, LinkStatusSize, LinkStatus, *this, &DynamicSystem::updateLinkStatusRef);
  updateLinkStatus();
}

void DynamicSystemSolver::getLinkStatusReg(VecInt &v) {
  bindStatus(v, LinkStatusRegSize, LinkStatusReg, *this, &DynamicSystem::updateLinkStatusRegRef);
  updateLinkStatusReg();
}

void DynamicSystemSolver::dropContactMatrices() {
  const char *const fileName = "dump_matrices.asc";
  msg(Info) << "dropping contact matrices to file <" << fileName << ">" << endl;
  // Direct write: a diagnostic dump of the contact matrices, read by hand.
  ofstream out(fileName, ios::trunc);
  if (!out) {
    msg(Warn) << "The contact matrices cannot be written: the file '" << fileName << "' cannot be opened." << endl;
    return;
  }
  const auto section = [&out](const char *title, const auto &quantity, int lineEnds) {
    out << title << endl << quantity;
    for (int i = 0; i < lineEnds; ++i) out << endl;
  };
  section("constraint functions g", evalg(), 3);
  section("mass matrix M", evalM(), 2);
  section("generalized force vector h", evalh(0), 2);
  section("generalized force directions W", evalW(0), 2);
  section("generalized force directions V", evalV(0), 2);
  section("mass action matrix G", evalG(), 2);
  section("vector wb", evalwb(), 3);
  section("constraint velocities gp", evalgd(), 2);
  section("non-holonomic part in gp; bc", bc, 2);
  section("non-holonomic part in gp; bi", bi, 2);
  section("Lagrange multipliers la", la, 2);
  section("Lagrange multipliers La", La, 2);
  out.close();
  if (!out) msg(Warn) << "The contact matrices could not be written completely to the file '" << fileName << "'." << endl;
}

void DynamicSystemSolver::throwNotFinite(const double *z_, const double *zd_) {
  auto firstNotFinite = [this](const double *x) {
    int i = 0;
    while (i < zSize && std::isfinite(x[i])) ++i;
    return i;
  };
  const int iz = firstNotFinite(z_);
  const bool state = iz < zSize;
  const int i = state ? iz : firstNotFinite(zd_);
  std::ostringstream text;
  text.precision(17);
  text << "(DynamicSystemSolver::evalzd): the " << (state ? "state" : "state derivative") << " is not finite at t = "
       << getTime() << ": " << (state ? "z(" : "zd(") << i << ") = " << (state ? z_[i] : zd_[i]);
  fillStateTable();
  const Element *element = nullptr;
  if (i < static_cast<int>(tabz.size())) {
    const StateTable &row = tabz[i];
    text << ", entry " << row.label << " " << row.number << " of " << row.name;
    // The elements were renamed when the tree was flattened; their paths are the ones given.
    vector<Object *> objects;
    vector<Link *> links;
    buildListOfObjects(objects);
    buildListOfLinks(links);
    for (const Element *e : objects)
      if (e->getPath() == row.name) element = e;
    for (const Element *e : links)
      if (e->getPath() == row.name) element = e;
  }
  text << (state ? " (an initial value or a setting that is not a number?)"
                 : " (a mass, a force or a setting that is not finite?)");
  if (element && element != this) throw JorvakError(element, text.str());
  throwError(text.str());
}

} // namespace Jorvak
