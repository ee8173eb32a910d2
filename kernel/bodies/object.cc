/*
 * Implements the default numerics of a body's block in M ud = h + r and qd = T u, with the binding
 * of its views, its start values, its state file and its plot row. The views must be bound to the
 * system solver's storage before any update or initz runs, since results are written through them.
 * Reads of system-wide quantities go through the eval accessors, which let the solver refresh the
 * whole system when its flag says so. The plotting copies are refreshed separately, under the
 * object's own flags.
 */
#include "kernel/bodies/object.h"
#include "kernel/core/plot_group.h"
#include "kernel/core/views.h"

#include <sstream>
#include <stdexcept>

#include "kernel/core/cholesky.h"
#include "kernel/core/dynamic_system_solver.h"
#include "timeseries/group.h"
#include "timeseries/simple_dataset.h"

using namespace talvix;

namespace Jorvak {

Object::Object(const std::string &name) : Element(name) {}

Object::~Object() = default;

// Needs the parent, whose group for objects receives the new one. Time is inserted at the front,
// so it stays the first column whatever was registered before.
void Object::createPlotGroup() {
  plotGroup = createPlotGroupIn(this, parent->getObjectsPlotGroup());
  plotColumns.insert(plotColumns.begin(), "time");
}

void Object::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    // Sizes must be known before the four plotting copies are allocated; calcSize is skipped where
    // they are already settled.
    if (updSize) calcSize();
    qRel.resize(nq);
    uRel.resize(nu);
    qdRel.resize(nq);
    udRel.resize(nu);
  } else if (stage == plotting) {
    if (getPlotFeature(plotRecursive)) {
      auto part = [this](const PlotFeatureEnum &feature, RowPart p, const char *label, int size) {
        if (!getPlotFeature(feature)) return;
        addToPlot(label, size);
        // Records the part as one bit, e.g. rowqd = 2 sets the value 4, so that plot() writes
        // values just for the columns registered here.
        plotRowParts |= 1U << p;
      };
      part(generalizedPosition, rowq, "generalized position", nq);
      part(generalizedVelocity, rowu, "generalized velocity", nu);
      part(derivativeOfGeneralizedPosition, rowqd, "derivative of generalized position", nq);
      part(generalizedAcceleration, rowud, "generalized acceleration", nu);
    }
  }
  Element::init(stage, config);
}

// The order must match the registration in init, or values land under the wrong labels.
void Object::plot() {
  if (plotsPart(rowq)) Element::plot(evalGeneralizedPosition());
  if (plotsPart(rowu)) Element::plot(evalGeneralizedVelocity());
  if (plotsPart(rowqd)) Element::plot(evalDerivativeOfGeneralizedPosition());
  if (plotsPart(rowud)) Element::plot(evalGeneralizedAcceleration());
  Element::plot();
}

void Object::updatedhdz() { throwError("Object::updatedhdz not implemented."); }

// Copies the first nq entries of the view, which must therefore hold at least nq; a subclass with
// another relation between nq and qSize has to override this.
void Object::updateGeneralizedPositions() {
  for (int i = 0; i < nq; ++i) qRel(i) = q(i);
  updq = false;
}

void Object::updateGeneralizedVelocities() {
  for (int i = 0; i < nu; ++i) uRel(i) = u(i);
  updu = false;
}

void Object::updateDerivativeOfGeneralizedPositions() {
  const Vec &v = evalqd();
  for (int i = 0; i < nq; ++i) qdRel(i) = v(i);
  updqd = false;
}

void Object::updateGeneralizedAccelerations() {
  const Vec &v = evalud();
  for (int i = 0; i < nu; ++i) udRel(i) = v(i);
  updud = false;
}

void Object::updateLLM() {
  try {
    factorizeLL(LLM, evalM());
  } catch (const std::runtime_error &e) {
    throwMassMatrixNotPositiveDefinite(e);
  }
}

// An explanation from the object's coordinates takes precedence over the general message, as it
// tells the modeller more. The 17 digits identify the time as a double exactly.
void Object::throwMassMatrixNotPositiveDefinite(const std::exception &cause) const {
  const std::string singular = singularPositionOfCoordinates();
  if (!singular.empty()) throwError(singular);
  std::ostringstream text;
  text.precision(17);
  text << "mass matrix not positive definite at t = " << getTime()
       << " (a mass or an inertia that is 0, negative or not a number?): " << cause.what();
  throwError(text.str());
}

// Takes T through evalT but u straight from its view. T has qSize rows and uSize[0] columns here.
void Object::updateqd() {
  const Mat &TT = evalT();
  for (int i = 0; i < qSize; ++i) {
    double s = 0;
    for (int k = 0; k < uSize[0]; ++k) s += TT.e(i, k) * u.e(k);
    qd.e(i) = s;
  }
}

// ud = M⁻¹ (h + r) over the object's own block; the factor is applied in place in ud.
void Object::updateud() {
  const Vec &hh = evalh(0);
  const Vec &rr = evalr(0);
  for (int i = 0; i < uSize[0]; ++i) ud.e(i) = hh.e(i) + rr.e(i);
  // On entry ud holds the right-hand side, on return the solution: with M = 2, h = 3 and r = 1 it
  // goes from 4 to 2.
  solveLL(evalLLM(), ud);
}

// Calls updateqd directly, so qd is recomputed and overwritten as a side effect.
void Object::updatedq() {
  updateqd();
  const double dt = getStepSize();
  for (int i = 0; i < qSize; ++i) dq.e(i) = qd.e(i) * dt;
}

void Object::updatedu() {
  const double dt = getStepSize();
  const Vec &hh = evalh(0);
  const Vec &rrdt = evalrdt();
  // Only h is scaled by the step; rdt enters as it is. With h = 4, dt = 0.01, rdt = 0.06 and M =
  // 2, the sum 0.1 gives du = 0.05.
  for (int i = 0; i < uSize[0]; ++i) du.e(i) = hh.e(i) * dt + rrdt.e(i);
  solveLL(evalLLM(), du);
}

// Indices and sizes must be final before binding: qInd = 6 and qSize = 3 cover entries 6 to 8.
// Quantities on the h layout use hInd and hSize instead of uInd and uSize.
void Object::updateqRef(Vec &ref) { bindView(q, ref, qInd, qSize); }
void Object::updateqdRef(Vec &ref) { bindView(qd, ref, qInd, qSize); }
void Object::updatedqRef(Vec &ref) { bindView(dq, ref, qInd, qSize); }
void Object::updateuRef(Vec &ref) { bindView(u, ref, uInd[0], uSize[0]); }
void Object::updateudRef(Vec &ref) { bindView(ud, ref, uInd[0], uSize[0]); }
void Object::updateduRef(Vec &ref) { bindView(du, ref, uInd[0], uSize[0]); }
void Object::updateuallRef(Vec &ref) { bindView(uall, ref, hInd[0], hSize[0]); }
void Object::updateudallRef(Vec &ref) { bindView(udall, ref, hInd[0], hSize[0]); }
void Object::updatehRef(Vec &ref, int j) { bindView(h[j], ref, hInd[j], hSize[j]); }
void Object::updaterRef(Vec &ref, int j) { bindView(r[j], ref, hInd[j], hSize[j]); }
void Object::updaterdtRef(Vec &ref) { bindView(rdt, ref, hInd[0], hSize[0]); }
void Object::updateTRef(Mat &ref) {
  bindView(T, ref, qInd, qSize, uInd[0], uSize[0]);
}
void Object::updateMRef(SymMat &ref) { bindView(M, ref, hInd[0], hSize[0]); }
void Object::updateLLMRef(SymMat &ref) { bindView(LLM, ref, hInd[0], hSize[0]); }
void Object::updatedhdqRef(Mat &ref, int j) { bindView(dhdq, ref, hInd[j], hSize[j], qInd, qSize); }
void Object::updatedhduRef(SqrMat &ref, int j) { bindView(dhdu, ref, hInd[j], hSize[j], uInd[0], uSize[0]); }
void Object::updatedhdtRef(Vec &ref, int j) { bindView(dhdt, ref, hInd[j], hSize[j]); }

// An empty q0 or u0 means a zero start; any other size must equal that of the view, so two values
// for three positions raise an error. The assignment copies into the solver's storage.
void Object::initz() {
  if (q0.size() > 0) {
    if (q0.size() != q.size())
      throwError("(Object::initz): size of q0 does not match, must be " + std::to_string(q.size()) + ", but is " +
                 std::to_string(q0.size()) + ".");
    q = q0;
  } else
    q.init(0);
  if (u0.size() > 0) {
    if (u0.size() != u.size())
      throwError("(Object::initz): size of u0 does not match, must be " + std::to_string(u.size()) + ", but is " +
                 std::to_string(u0.size()) + ".");
    u = u0;
  } else
    u.init(0);
}

// Stores the current state under the names of the initial values, so that readz0 can start a later
// run from it.
void Object::writez(H5::GroupBase *group) {
  group->createChildObject<H5::SimpleDataset<std::vector<double>>>("q0")(q.size())->write(q);
  group->createChildObject<H5::SimpleDataset<std::vector<double>>>("u0")(u.size())->write(u);
}

// The sizes are not compared here but in initz, which must run afterwards for the values to reach
// q and u.
void Object::readz0(H5::GroupBase *group) {
  q0 <<= Vec(group->openChildObject<H5::SimpleDataset<std::vector<double>>>("q0")->read());
  u0 <<= Vec(group->openChildObject<H5::SimpleDataset<std::vector<double>>>("u0")->read());
}

const Mat &Object::evalT() {
  if (dynamicSystemSolver->getUpdateT()) dynamicSystemSolver->updateT();
  return T;
}
const Vec &Object::evalh(int j) {
  if (dynamicSystemSolver->getUpdateh(j)) dynamicSystemSolver->updateh(j);
  return h[j];
}
const Vec &Object::evalr(int j) {
  if (dynamicSystemSolver->getUpdater(j)) dynamicSystemSolver->updater(j);
  return r[j];
}
const Vec &Object::evalrdt() {
  if (dynamicSystemSolver->getUpdaterdt()) dynamicSystemSolver->updaterdt();
  return rdt;
}
const SymMat &Object::evalM() {
  if (dynamicSystemSolver->getUpdateM()) dynamicSystemSolver->updateM();
  return M;
}
const SymMat &Object::evalLLM() {
  if (dynamicSystemSolver->getUpdateLLM()) dynamicSystemSolver->updateLLM();
  return LLM;
}
// qd, ud and udall share one solver flag, so a single updatezd serves all three accessors.
const Vec &Object::evalqd() {
  if (dynamicSystemSolver->getUpdatezd()) dynamicSystemSolver->updatezd();
  return qd;
}
const Vec &Object::evalud() {
  if (dynamicSystemSolver->getUpdatezd()) dynamicSystemSolver->updatezd();
  return ud;
}
const Vec &Object::evaludall() {
  if (dynamicSystemSolver->getUpdatezd()) dynamicSystemSolver->updatezd();
  return udall;
}

} // namespace Jorvak
