// The system solver's storage of all system quantities, the binding of the tree's views,
// the lazy evaluation cycle, the plot step, the initial condition and the state files.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <limits>
#include <sstream>
#include <typeinfo>

#include "kernel/bodies/object.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/constraints/constraint.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/evaluation_clock.h"
#include "kernel/core/finite.h"
#include "kernel/core/flat_form.h"
#include "kernel/core/graph.h"
#include "kernel/core/views.h"
#include "kernel/links/contact.h"
#include "kernel/links/link.h"
#include "kernel/numerics/root_finders.h"
#include "filereplacement/joint_publication.h"
#include "filereplacement/replacement_temporary.h"
#include "xmlhelper/whole_file.h"
#include "kernel/observers/observer.h"
#include "timeseries/file.h"
#include "visualisation/group.h"

using namespace talvix;
using namespace std;

namespace Jorvak {

// ---- Storage and binding -----------------------------------------------------------------

void DynamicSystemSolver::bindStorage() {
  for (int j = 0; j < 2; ++j) {
    WParent[j].resize(uSize[j], laSize, INIT, 0.);
    VParent[j].resize(uSize[j], laSize, INIT, 0.);
    JrlaParent[j].resize(uSize[j], laSize, INIT, 0.);
    hParent[j].resize(uSize[j], INIT, 0.);
    rParent[j].resize(uSize[j], INIT, 0.);
  }
  wbParent.resize(laSize, INIT, 0.);
  laParent.resize(laSize, INIT, 0.);
  LaParent.resize(laSize, INIT, 0.);
  rFactorParent.resize(laSize, INIT, 0.);
  const bool rootFinding = smoothSolver == rootfinding || contactSolver == rootfinding || impactSolver == rootfinding;
  if (rootFinding) resParent.resize(laSize, INIT, 0.);
  curisParent.resize(isSize, INIT, 0.);
  nextisParent.resize(isSize, INIT, 0.);
  gParent.resize(gSize, INIT, 0.);
  gdParent.resize(gdSize, INIT, 0.);
  zParent.resize(zSize, INIT, 0.);
  zdParent.resize(zSize, INIT, 0.);
  dqParent.resize(qSize, INIT, 0.);
  duParent.resize(uSize[0], INIT, 0.);
  dxParent.resize(xSize, INIT, 0.);
  rdtParent.resize(uSize[0], INIT, 0.);
  svParent.resize(svSize, INIT, 0.);
  svRateParent.resize(svSize, INIT, std::numeric_limits<double>::quiet_NaN());
  jsvParent.resize(svSize, INIT, 0);
  LinkStatusParent.resize(LinkStatusSize, INIT, 0);
  LinkStatusRegParent.resize(LinkStatusRegSize, INIT, 0);
  WInverseKineticsParent.resize(hSize[1], laInverseKineticsSize, INIT, 0.);
  bInverseKineticsParent.resize(bInverseKineticsSize, laInverseKineticsSize, INIT, 0.);
  laInverseKineticsParent.resize(laInverseKineticsSize, INIT, 0.);
  corrParent.resize(gdSize, INIT, 0.);

  updatesvRef(svParent);
  updatesvRateRef(svRateParent);
  updatejsvRef(jsvParent);
  updateLinkStatusRef(LinkStatusParent);
  updateLinkStatusRegRef(LinkStatusRegParent);
  updatezRef(zParent);
  updatezdRef(zdParent);
  updatedxRef(dxParent);
  updatedqRef(dqParent);
  updateduRef(duParent);
  updatelaRef(laParent);
  updateLaRef(LaParent);
  updateInternalStateRef(curisParent, nextisParent);
  updategRef(gParent);
  updategdRef(gdParent);
  updatehRef(hParent[0], 0);
  updaterRef(rParent[0], 0);
  updateJrlaRef(JrlaParent[0], 0);
  updaterdtRef(rdtParent);
  updatehRef(hParent[1], 1);
  updaterRef(rParent[1], 1);
  updateJrlaRef(JrlaParent[1], 1);
  updateWRef(WParent[0], 0);
  updateWRef(WParent[1], 1);
  updateVRef(VParent[0], 0);
  updateVRef(VParent[1], 1);
  updatewbRef(wbParent);
  updatelaInverseKineticsRef(laInverseKineticsParent);
  updateWInverseKineticsRef(WInverseKineticsParent);
  updatebInverseKineticsRef(bInverseKineticsParent);
  if (rootFinding) updateresRef(resParent);
  updaterFactorRef(rFactorParent);
  // The dense M, LLM and T are bound when first assembled; the children's views move to
  // their blocks.
  MDenseBound = LLMDenseBound = TDenseBound = false;
  bindMassBlocks();
}

// Each child's view of M and LLM moves to a block of its own: bound with the child's first
// row taken as 0 for the moment (its objects' rows follow relative to it). T moves to a block
// per object: a graph's objects each fill only their own rows and columns of it, where one
// block of the graph would hold its qSize x uSize mostly zero (n² for a chain of n rods).
// The blocks of a graph of rigid bodies alone wait until its objects are initialised: where
// it applies M⁻¹ by its recursion they are taken only when a caller asks for M or its factor.
void DynamicSystemSolver::bindMassBlocks() {
  const size_t n = dynamicsystem.size() + object.size();
  MBlock.assign(n, SymMat());
  LLMBlock.assign(n, SymMat());
  blockInd.assign(n, 0);
  deferredBlock.assign(n, nullptr);
  TBlock.clear();
  TBlockRow.clear();
  TBlockCol.clear();
  auto bindT = [&](auto *holder) {
    const int qi = holder->getqInd(), ui = holder->getuInd(0);
    TBlock.emplace_back(holder->getqSize(), holder->getuSize(0), INIT, 0.);
    TBlockRow.push_back(qi);
    TBlockCol.push_back(ui);
    holder->setqInd(0);
    holder->setuInd(0, 0);
    holder->updateTRef(TBlock.back());
    holder->setqInd(qi);
    holder->setuInd(ui, 0);
  };
  size_t k = 0;
  auto bind = [&](auto *child) {
    blockInd[k] = child->gethInd(0);
    bindMassBlock(k, child, child->gethSize(0));
    ++k;
  };
  size_t blocksOfT = object.size();
  for (auto *sys : dynamicsystem)
    blocksOfT += dynamic_cast<Graph *>(sys) && sys->getDynamicSystems().empty() ? sys->getObjects().size() : 1;
  TBlock.reserve(blocksOfT);  // the views stay where they were bound
  for (auto *sys : dynamicsystem) {
    const bool rigidBodiesOnly = dynamic_cast<Graph *>(sys) && sys->getDynamicSystems().empty() &&
                                 std::all_of(sys->getObjects().begin(), sys->getObjects().end(),
                                             [](Object *o) { return typeid(*o) == typeid(RigidBody); });
    if (rigidBodiesOnly) {
      blockInd[k] = sys->gethInd(0);
      deferredBlock[k++] = static_cast<Graph *>(sys);
    } else
      bind(sys);
    if (!dynamic_cast<Graph *>(sys) || !sys->getDynamicSystems().empty())
      bindT(sys);
    else
      for (auto *obj : sys->getObjects()) bindT(obj);
  }
  for (auto *obj : object) {
    bind(obj);
    bindT(obj);
  }
  updMDense = updLLMDense = true;
  updTDense = true;
}

template <class Child> void DynamicSystemSolver::bindMassBlock(size_t k, Child *child, int size) {
  const int ind = child->gethInd(0);
  MBlock[k].resize(size, INIT, 0.);
  LLMBlock[k].resize(size, INIT, 0.);
  child->sethInd(0, 0);
  child->updateMRef(MBlock[k]);
  child->updateLLMRef(LLMBlock[k]);
  child->sethInd(ind, 0);
}

void DynamicSystemSolver::bindDeferredMassBlocks() {
  if (bindDeferredMassBlocks(true)) updM = updLLM = true;
}

bool DynamicSystemSolver::bindDeferredMassBlocks(bool all) {
  bool bound = false;
  for (size_t k = 0; k < deferredBlock.size(); ++k) {
    Graph *g = deferredBlock[k];
    if (!g || (!all && g->invertsByRecursion())) continue;
    bindMassBlock(k, g, g->gethSize(0));
    deferredBlock[k] = nullptr;
    bound = true;
  }
  if (bound) {
    updMDense = updLLMDense = true;
    dropMassFormation();
  }
  return bound;
}

namespace {
// The lower triangles of the blocks at their rows of the dense matrix.
void assemble(SymMat &dense, const std::vector<SymMat> &blocks, const std::vector<int> &ind) {
  for (size_t k = 0; k < blocks.size(); ++k) {
    const SymMat &B = blocks[k];
    const int o = ind[k];
    for (int j = 0; j < B.size(); ++j)
      for (int i = j; i < B.size(); ++i) dense.ej(o + i, o + j) = B.ej(i, j);
  }
}
}

void DynamicSystemSolver::assembleM() {
  if (!MDenseBound) {
    MParent.resize(uSize[0], INIT, 0.);
    bindView(M, MParent, hInd[0], hSize[0]);
    MDenseBound = updMDense = true;
  }
  if (!updMDense) return;
  assemble(M, MBlock, blockInd);
  updMDense = false;
}

void DynamicSystemSolver::assembleT() {
  if (!TDenseBound) {
    TParent.resize(qSize, uSize[0], INIT, 0.);
    bindView(T, TParent, qInd, qSize, uInd[0], uSize[0]);
    TDenseBound = updTDense = true;
  }
  if (!updTDense) return;
  for (size_t k = 0; k < TBlock.size(); ++k) {
    const Mat &B = TBlock[k];
    for (int c = 0; c < B.cols(); ++c)
      for (int r = 0; r < B.rows(); ++r) T.e(TBlockRow[k] + r, TBlockCol[k] + c) = B.e(r, c);
  }
  updTDense = false;
}

void DynamicSystemSolver::assembleLLM() {
  if (!LLMDenseBound) {
    LLMParent.resize(uSize[0], INIT, 0.);
    bindView(LLM, LLMParent, hInd[0], hSize[0]);
    LLMDenseBound = updLLMDense = true;
  }
  if (!updLLMDense) return;
  assemble(LLM, LLMBlock, blockInd);
  updLLMDense = false;
}

void DynamicSystemSolver::updatezRef(Vec &ext) {
  bindView(z, ext, 0, zSize);
  bindView(q, z, 0, qSize);
  bindView(u, z, qSize, uSize[0]);
  bindView(x, z, qSize + uSize[0], xSize);
  updateqRef(q);
  updateuRef(u);
  updatexRef(x);
}

void DynamicSystemSolver::updatezdRef(Vec &ext) {
  bindView(zd, ext, 0, zSize);
  bindView(qd, zd, 0, qSize);
  bindView(ud, zd, qSize, uSize[0]);
  bindView(xd, zd, qSize + uSize[0], xSize);
  updateqdRef(qd);
  updateudRef(ud);
  updatexdRef(xd);
  updateudallRef(ud);
}

void DynamicSystemSolver::updategRef(Vec &ref) {
  DynamicSystem::updategRef(ref);
  updg = true;
}
void DynamicSystemSolver::updategdRef(Vec &ref) {
  DynamicSystem::updategdRef(ref);
  updgd = true;
}
void DynamicSystemSolver::updatewbRef(Vec &ref) {
  DynamicSystem::updatewbRef(ref);
  updwb = true;
}
void DynamicSystemSolver::updateWRef(Mat &ref, int j) {
  DynamicSystem::updateWRef(ref, j);
  updW[j] = true;
  if (j == 0) constraintJacobianFormedAt.drop();
}
void DynamicSystemSolver::updateVRef(Mat &ref, int j) {
  DynamicSystem::updateVRef(ref, j);
  updV[j] = true;
}

// ---- Evaluation -------------------------------------------------------------------------------

const Vec &DynamicSystemSolver::evalz0() {
  dropMassFormation();
  initz();
  return z;
}

// O(1) for a tree whose elements all go stale by the evaluation clock: only those that keep
// flags of their own are visited.
void DynamicSystemSolver::resetUpToDate() {
  updT = updrdt = updM = updLLM = updwb = updg = updgd = updG = updbc = updbi = updsv = updzd = true;
  updla = updLa = upddq = upddu = upddx = true;
  for (int j = 0; j < 2; ++j) updh[j] = updr[j] = updJrla[j] = updW[j] = updV[j] = true;
  EvaluationClock::advance();
  if (keepsConstraintJacobianAtSamePositions) stateAtReset.note(t, q);
  if (!resetVisitsCollected) return DynamicSystem::resetUpToDate();
  if (!resetVisits.empty()) resetVisited();
}

// Apart, so that a system with nothing to visit does not set up the loop's frame.
__attribute__((noinline)) void DynamicSystemSolver::resetVisited() {
  for (auto *e : resetVisits) e->resetUpToDate();
}

// After the flattening the tree holds the solver's own elements and its graphs' objects.
void DynamicSystemSolver::collectResetVisits() {
  resetVisits.clear();
  auto collect = [this](const auto &list) {
    for (auto *e : list)
      if (e->needsResetVisit()) resetVisits.push_back(e);
  };
  std::vector<DynamicSystem *> systems{this};
  for (size_t k = 0; k < systems.size(); ++k) {
    DynamicSystem *ds = systems[k];
    systems.insert(systems.end(), ds->getDynamicSystems().begin(), ds->getDynamicSystems().end());
    collect(ds->getObjects());
    collect(ds->getLinks());
    collect(ds->getConstraints());
    collect(ds->getObservers());
    collect(ds->getInverseKineticsLinks());
  }
  resetVisitsCollected = true;
}

void DynamicSystemSolver::updateT() {
  DynamicSystem::updateT();
  updT = false;
  updTDense = true;
}

// The force vector is evaluated at most once per state; each evaluation is the point at
// which a user's interrupt takes effect.
void DynamicSystemSolver::updateh(int j) {
  h[j].init(0);
  DynamicSystem::updateh(j);
  updh[j] = false;
  checkExitRequest();
}

void DynamicSystemSolver::updateM() {
  if (keepsMassAtSamePositions) {
    if (massFormedAt.holds(t, q)) {
      updM = false;
      return;
    }
    massFormedAt.drop();  // storage half formed if the formation throws
  }
  DynamicSystem::updateM();
  updM = false;
  updMDense = true;
  if (keepsMassAtSamePositions) massFormedAt.note(t, q);
}

void DynamicSystemSolver::updateLLM() {
  if (keepsMassAtSamePositions) {
    if (factorFormedAt.holds(t, q)) {
      updLLM = false;
      return;
    }
    factorFormedAt.drop();
  }
  DynamicSystem::updateLLM();
  updLLM = false;
  updLLMDense = true;
  if (keepsMassAtSamePositions) factorFormedAt.note(t, q);
}

// A state derivative that is not finite is refused at once: the integrators would reject
// every step (or take steps of a size that is not a number) until their step limit. Of the
// flat form's zd the rows its parts test themselves are not tested again.
void DynamicSystemSolver::updatezd() {
  const bool flat = lean && lean->evalzd(getTime(), z(), zd());
  if (flat && lean->restFinite(zd())) {
    updzd = false;
    return;
  }
  updatezdOtherwise(flat);
}

// The element path, or a flat zd that is not finite. Apart from the flat path, which then
// keeps little across its calls.
__attribute__((noinline)) void DynamicSystemSolver::updatezdOtherwise(bool flat) {
  if (!flat) DynamicSystem::updatezd();
  updzd = false;
  if (flat || !allFinite(zd(), zSize)) throwNotFinite(z(), zd());
}

void DynamicSystemSolver::evalzd(double t_, const double *z_, double *zd_) {
  if (lean && lean->evalzd(t_, z_, zd_)) {
    if (!lean->restFinite(zd_)) {
      setTime(t_);
      throwNotFinite(z_, zd_);
    }
    return;
  }
  setTime(t_);
  for (int i = 0; i < zSize; ++i) z.e(i) = z_[i];
  resetUpToDate();
  const Vec &d = evalzd();
  for (int i = 0; i < zSize; ++i) zd_[i] = d.e(i);
}

void DynamicSystemSolver::setLeanEvaluation(bool on) {
  leanEnabled = on;
  if (!on) lean.reset();
}

void DynamicSystemSolver::updatedq() {
  DynamicSystem::updatedq();
  upddq = false;
}

void DynamicSystemSolver::updatedu() {
  DynamicSystem::updatedu();
  upddu = false;
}

void DynamicSystemSolver::updatedx() {
  DynamicSystem::updatedx();
  upddx = false;
}

void DynamicSystemSolver::updateg() {
  DynamicSystem::updateg();
  updg = false;
}

void DynamicSystemSolver::updategd() {
  DynamicSystem::updategd();
  updgd = false;
}

void DynamicSystemSolver::updatewb() {
  wb.init(0);
  DynamicSystem::updatewb();
  updwb = false;
}

void DynamicSystemSolver::updateStopVector() {
  DynamicSystem::updateStopVector();
  updsv = false;
}

void DynamicSystemSolver::updateInternalState() {
  aboutToUpdateInternalState();
  for (int i = 0; i < isSize; ++i) curis.e(i) = nextis.e(i);
}

void DynamicSystemSolver::setInternalState(const Vec &is) {
  if (is.size() != isSize)
    throwError("The internal state given has " + std::to_string(is.size()) + " entries where the system's has " +
               std::to_string(isSize) + ".");
  // The next internal state starts from the given one too, so a step that does not
  // update it does not bring back the state from before.
  for (int i = 0; i < isSize; ++i) {
    curis.e(i) = is(i);
    nextis.e(i) = is(i);
  }
}

void DynamicSystemSolver::publishAtFirstRow() {
  const auto start = chrono::steady_clock::now();
  struct Clock {
    const chrono::steady_clock::time_point &start;
    double &seconds;
    ~Clock() { seconds += chrono::duration<double>(chrono::steady_clock::now() - start).count(); }
  } clock{start, publicationSeconds};
  // The first rows are written before the switch to SWMR: HDF5 flushes a file in SWMR mode
  // in a time that grows with the square of the datasets written since the last flush
  // (their flush dependencies), and before the switch in a time that grows with their number.
  // Every file is made ready (written, switched, on disk under its temporary name) before
  // any is published: a failure until then (a full disk) keeps all of the last run's files.
  if (hdf5File) {
    hdf5File->writeCached();
    hdf5File->prepareSWMR();
  }
  if (glimraGrp) {
    if (auto &data = glimraGrp->getHDF5File()) data->writeCached();
    glimraGrp->prepareSWMR();
  }
  // The renames, the plot file first and the data before their description, all or none:
  // each target is checked replaceable and the last run's files are kept aside until all
  // are in place, put back on any refusal (a run killed on the way is settled by the next).
  // Each folder is synced once after them.
  // Each with the new file renamed over it (none for a file published before).
  vector<string> published;
  vector<JorvakFileReplacement::Replacement> replacements;
  auto add = [&](const string &file, const string &newFile) {
    published.push_back(file);
    if (!newFile.empty()) replacements.push_back({file, newFile});
  };
  if (hdf5File) add(hdf5File->getPublishedName(), hdf5File->getCreatingName());
  if (glimraGrp) {
    const vector<string> files = glimraGrp->getPublishedFiles(), newFiles = glimraGrp->getNewFiles();
    for (size_t i = 0; i < files.size(); ++i) add(files[i], newFiles[i]);
  }
  JorvakFileReplacement::JointPublication publication;
  string refused;
  if (const int err = publication.begin(replacements, refused))
    throwError("The first row cannot be published: " + refused + " cannot be replaced: " + strerror(err) + ".");
  if (!publication.copiesNotice().empty()) msg(Warn) << publication.copiesNotice() << endl;
  try {
    if (hdf5File) hdf5File->publishSWMR(false);
    if (glimraGrp) glimraGrp->publishSWMR(false);
  } catch (...) {
    publication.undo();
    throw;
  }
  JorvakFileReplacement::syncFoldersOf(published);
  publication.finish();
  firstPlot = false;
}

void DynamicSystemSolver::plot() {
  runStarted = true;
  // The forces the motion had: a plot of the smooth solver's would show a set-valued law held
  // as an equation that the constraint solver moved by as an inequality.
  useSmoothSolver = !useConstraintSolverForPlot && !useConstraintSolverForSmoothMotion;
  if (inverseKinetics) updatelaInverseKinetics();
  DynamicSystem::plot();
  if (firstPlot) publishAtFirstRow();
  if (hdf5File) hdf5File->flushIfRequested();
  if (glimraGrp) glimraGrp->flushIfRequested();
}

void DynamicSystemSolver::computeInitialCondition() {
  auto rebind = [this]() {
    updateWRef(WParent[0], 0);
    updateVRef(VParent[0], 0);
    updatelaRef(laParent);
    updatewbRef(wbParent);
    updaterFactorRef(rFactorParent);
  };
  // The sizes of the links' present activity, and their storage.
  auto bindActiveSizes = [this, &rebind]() {
    calclaSize(3);
    calcrFactorSize(3);
    rebind();
  };
  // A contact let go of at the start (its force would pull) may meet its contour elsewhere at
  // once (a gear pair without backlash: the other flank, where the load presses): its gap is
  // looked at again, once.
  for (int pass = 0; pass < 2; ++pass) {
    resetUpToDate();
    checkActive(1);
    checkActive(2);
    bindActiveSizes();
    updateJrlaRef(JrlaParent[0], 0);
    // A contact that starts on its contour leaving it too slowly to rise by half its gap
    // tolerance is kept closed, as an impact keeps such a hop (Link::keepLowHopClosedAtStart):
    // let go, its gap would start at 0 to the last bit and the come-back, within the first
    // step, would leave the gap at 0 on one side and below it on the other, no sign change.
    // Its small speed is taken by the velocity projection before any acceleration is solved.
    bool keptClosed = false;
    for (Link *l : linkWithStopVector) keptClosed = l->keepLowHopClosedAtStart() || keptClosed;
    if (keptClosed) {
      resetUpToDate();
      bindActiveSizes();
      updateJrlaRef(JrlaParent[0], 0);
      projectGeneralizedVelocities(3);
    }
    if (laSize) {
      checkActive(4);
      if (initialProjection) {
        projectGeneralizedPositions(2, true);
        projectGeneralizedVelocities(2);
      }
    }
    noteRanksAtStart();
    const int held = laSize;
    checkActive(5);
    bindActiveSizes();
    noteFrictionAtLimit();
    if (laSize == held) break;
  }
  updateWRef(WParent[1], 1);
  updateVRef(VParent[1], 1);
  updateJrlaRef(JrlaParent[0], 0);
  updateJrlaRef(JrlaParent[1], 1);
  if (determineEquilibriumState) {
    Residuum f(this);
    MultiDimNewtonMethod newton(&f);
    newton.setMaximumNumberOfIterations(maxIter);
    newton.setTolerance(tolDSS);
    newton.setLinearAlgebra(1);
    const Vec start(z);
    const Vec sol = newton.solve(start);
    for (int i = 0; i < zSize; ++i) z.e(i) = sol(i);
    resetUpToDate();
    if (newton.getNumberOfIterations() > highIter)
      msg(Warn) << "high number of iterations in DynamicSystemSolver::computeInitialCondition: "
                << newton.getNumberOfIterations() << endl;
    if (newton.getInfo() != 0) throwError("(DynamicSystemSolver::computeInitialCondition): computation of equilibrium state failed!");
  }
  // A regularized contact's penetration at the start is energy its law releases at once; a
  // set-valued one left inside its contour would never act.
  for (Link *l : linkSingleValued)
    if (auto *c = dynamic_cast<Contact *>(l)) c->warnOfPenetratedStart();
  refuseContactsStartedInside();
}

void DynamicSystemSolver::refuseContactsStartedInside() {
  for (Link *l : linkSetValued)
    if (auto *c = dynamic_cast<Contact *>(l)) c->refuseStartInside(initialProjection);
}

void DynamicSystemSolver::warnOfGapsBelowCodeError(double aTol, double rTol) {
  if (gapErrorWarned) return;
  Contact *first = nullptr;
  double firstError = 0;
  int more = 0;
  for (Link *l : linkSetValued) {
    auto *c = dynamic_cast<Contact *>(l);
    if (!c) continue;
    const double error = c->gapErrorAllowedBy(aTol, rTol);
    if (!(error > c->getGeneralizedRelativePositionTolerance() / 2)) continue;
    if (first) {
      ++more;
      continue;
    }
    first = c;
    firstError = error;
  }
  if (!first) return;
  gapErrorWarned = true;
  const double gTol = first->getGeneralizedRelativePositionTolerance();
  // The scale the relative tolerance is taken of, back from the error.
  const double scale = rTol > 0 ? (firstError - aTol) / rTol : 0;
  std::ostringstream text;
  text.precision(3);
  text << "The contact's gap tolerance (generalizedRelativePositionTolerance " << gTol
       << " m) is below twice the error the integrator's tolerances allow a gap at this contact's scale (" << firstError
       << " m: absolute " << aTol << " + relative " << rTol << " x " << scale
       << " m, the contact's distance from the origin): a graze may be taken for a slow impact, and a touch "
          "shallower than that error be missed. Set generalizedRelativePositionTolerance to "
       << 2 * firstError << " m or more, or the integrator's tolerances so that absolute + relative x " << scale
       << " m stays below " << gTol / 2 << " m.";
  if (more) text << " So it is at " << more << (more == 1 ? " other contact." : " other contacts.");
  first->warnAtElement(text.str());
}

// ---- State files ---------------------------------------------------------------------------

void DynamicSystemSolver::writez(const string &fileName, bool formatH5) {
  if (formatH5) {
    H5::File file(fileName, H5::File::write);
    DynamicSystem::writez(&file);
    // Closed here, checked: the last writes happen at the close (a full disk fails there).
    file.close();
    return;
  }
  // Replaced whole (a temporary beside it, synced and renamed), as every file beside the
  // results: a run killed while writing leaves the last one.
  ostringstream out;
  out << scientific << setprecision(16);
  for (int i = 0; i < zSize; ++i) out << z.e(i) << '\n';
  for (int i = 0; i < isSize; ++i) out << curis.e(i) << '\n';
  writeWhole("(DynamicSystemSolver::writez): cannot write the state vector file '", fileName, out.str());
}

void DynamicSystemSolver::writeWhole(const string &what, const string &fileName, const string &text) const {
  if (const int err = Plexary::Detail::replaceWholeFile(fileName, text.data(), text.size()))
    throwError(what + fileName + "': " + strerror(err) + ".");
}

void DynamicSystemSolver::readz0(const string &fileName) {
  H5::File file(fileName, H5::File::read);
  DynamicSystem::readz0(&file);
}

void DynamicSystemSolver::fillStateTable() {
  if (tabz.empty() && zSize + isSize > 0) {
    tabz.resize(zSize + isSize);
    updateStateTable(tabz, qSize, uSize[0], xSize);
  }
}

void DynamicSystemSolver::writeStateTable(const string &fileName) {
  fillStateTable();
  ostringstream out;
  for (const StateTable &row : tabz) out << row.name << ' ' << row.label << ' ' << row.number << '\n';
  writeWhole("(DynamicSystemSolver::writeStateTable): cannot write the state table file '", fileName, out.str());
}

} // namespace Jorvak
