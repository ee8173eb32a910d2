/*
 * Implements the common base of hydraulic lines and the rigid fluid column built on it.
 * Initialisation runs in stages: paths become pointers, then connections and loops are checked,
 * then the Jacobian is built and, where possible, the mass matrix is factorised. During a
 * simulation resetUpToDate marks flow and gravity head as stale, and the eval methods recompute
 * them on first use. Flows and Jacobian rows of dependent lines are gathered recursively through
 * the lines they depend on, so the dependency graph must be free of cycles.
 */
#include "modules/hydraulics/hline.h"

#include <algorithm>
#include <cmath>

#include "kernel/bodies/frame.h"
#include "kernel/core/cholesky.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/core/plot_feature.h"
#include "modules/hydraulics/hnode.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/xml_reading.h"

using namespace talvix;

namespace JorvakHydraulics {

HLine::HLine(const std::string &name) : Object(name) {}

HLine::~HLine() = default;

void HLine::initializeUsingXML(xercesc::DOMElement *element) {
  Object::initializeUsingXML(element);
  // The frame is optional, but once given it makes the direction mandatory. Only its path is kept
  // here; init resolves it when the other elements can be looked up.
  auto *e = Xml::child(element, "frameOfReference");
  if (!e) return;
  frameOfReferencePath = Plexary::wrapElement(e)->getAttribute("ref");
  // Normalised; a zero direction means no gravity term. One not a number (or infinite) has no
  // height difference to give.
  auto *d = Xml::required(element, "direction");
  const Vec3 direction = Plexary::wrapElement(d)->getText<Vec3>();
  for (int i = 0; i < 3; ++i) Jorvak::requireFinite(d, direction(i));
  setDirection(direction);
}

// (3, 0, 4) has n = 5 and becomes (0.6, 0, 0.8). The test on n avoids 0/0 for a zero vector.
void HLine::setDirection(const Vec3 &v) {
  const double n = std::sqrt(v(0) * v(0) + v(1) * v(1) + v(2) * v(2));
  for (int i = 0; i < 3; ++i) direction(i) = n > 0 ? v(i) / n : 0.;
}

void HLine::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    environment = HydraulicEnvironment::of(*this);
    if (!frameOfReferencePath.empty()) setFrameOfReference(getByPath<Jorvak::Frame>(frameOfReferencePath));
    Object::init(stage, config);
  } else if (stage == preInit) {
    Object::init(stage, config);
    // An end may lack a node if another line is joined there, which the connected flags record.
    // They are set in the resolveStringRef stage, before this check reads them.
    if (!fromNode && !fromConnected) throwError("No fromNode!");
    if (fromNode && fromNode == toNode) throwError("fromNode and toNode are the same!");
    if (!toNode && !toConnected) throwError("No toNode!");
  } else
    Object::init(stage, config);
}

// Weaker than the check in init: one open end is accepted, but not two, and not the same node at
// both.
void HLine::checkAtLeastOneNode() const {
  if (fromNode && fromNode == toNode) throwError("fromNode and toNode are the same!");
  if (!fromNode && !toNode) throwError("needs at least one connected node!");
}

void HLine::resetUpToDate() {
  Object::resetUpToDate();
  updQ = true;
}

void HLine::calcSize() {
  // An independent line has its flow as its one velocity; a dependent one starts with none of its
  // own.
  nu = getDependencies().empty() ? 1 : 0;
  updSize = false;
}

void HLine::updateM() { M += localMass; }

// ---- RigidHLine ---------------------------------------------------------------------------

RigidHLine::RigidHLine(const std::string &name) : HLine(name) {}

RigidHLine::~RigidHLine() = default;

void RigidHLine::initializeUsingXML(xercesc::DOMElement *element) {
  HLine::initializeUsingXML(element);
  // One run of dependency elements, in any mix of the two names.
  auto isDependency = [](xercesc::DOMElement *e) {
    return Xml::isNamed(e, "inflowDependencyOnInflow") || Xml::isNamed(e, "inflowDependencyOnOutflow");
  };
  auto *first = Xml::child(element, "inflowDependencyOnInflow");
  auto *firstOutflow = Xml::child(element, "inflowDependencyOnOutflow");
  // The run starts at whichever name comes first. For outflow, inflow, outflow, the first inflow
  // element has an outflow one before it, so the run begins at firstOutflow and all three are
  // read. With neither name present, first is null and the loop is skipped.
  if (!first || (first->getPreviousElementSibling() && Xml::isNamed(first->getPreviousElementSibling(),
                                                                    "inflowDependencyOnOutflow")))
    first = firstOutflow;
  for (auto *e = first; e && isDependency(e); e = e->getNextElementSibling())
    (Xml::isNamed(e, "inflowDependencyOnInflow") ? dependencyOnInflowPaths : dependencyOnOutflowPaths)
        .push_back(Plexary::wrapElement(e)->getAttribute("ref"));
  length = Xml::requiredValue<double>(element, "length");
}

// Joins the end of `line` to the start of this one, so both ends count as connected without a
// node.
void RigidHLine::addInflowDependencyOnOutflow(RigidHLine *line) {
  dependencyOnOutflow.push_back(line);
  fromConnected = true;
  line->toConnected = true;
}

// Joins the two starts, so what enters `line` is missing here; updateQ therefore subtracts it.
void RigidHLine::addInflowDependencyOnInflow(RigidHLine *line) {
  dependencyOnInflow.push_back(line);
  fromConnected = true;
  line->fromConnected = true;
}

void RigidHLine::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    for (const auto &p : dependencyOnInflowPaths) addInflowDependencyOnInflow(getByPath<RigidHLine>(p));
    for (const auto &p : dependencyOnOutflowPaths) addInflowDependencyOnOutflow(getByPath<RigidHLine>(p));
  } else if (stage == preInit) {
    // The fluid column's mass and compliance grow with its length: set in code, it is checked here.
    Jorvak::requireSettingAbove(*this, "length", length, 0);
    // Registered with the kernel so that the lines this one depends on are ordered before it.
    for (auto *l : dependencyOnInflow) addDependency(l);
    for (auto *l : dependencyOnOutflow) addDependency(l);
    checkDependencyLoop({this});
    // Sized here only when no node sized it before; then its dependencies give its flow but
    // their rows would not fit its zero columns.
    if (updSize && !getDependencies().empty())
      throwError("A line whose flow depends on other lines must be connected to a node (inflow or outflow).");
  } else if (stage == plotting) {
    if (getPlotFeature(Jorvak::plotRecursive)) {
      plotColumns.emplace_back("Volume flow [l/min]");
      plotColumns.emplace_back("Mass flow [kg/min]");
      if (frameOfReference) plotColumns.emplace_back("pressureLoss due to gravity [bar]");
    }
  } else if (stage == unknownStage) {
    // Must precede setUpConstantMassMatrix, whose updateM reads the Jacobian.
    Jacobian <<= calculateJacobian({this});
  }
  HLine::init(stage, config);
  if (stage == unknownStage) setUpConstantMassMatrix();
}

// The fluid column's mass does not change with the state: a line of the system solver itself
// (whose mass block is its own) computes and factorises it once.
void RigidHLine::setUpConstantMassMatrix() {
  if (!dynamic_cast<Jorvak::DynamicSystemSolver *>(getParent()) || getuSize(0) == 0) return;
  nonConstantMassMatrix = false;
  // updateM adds to M, so the block has to be cleared first. The upper triangle is enough for a
  // symmetric matrix.
  for (int i = 0; i < M.rows(); ++i)
    for (int k = i; k < M.cols(); ++k) M(i, k) = 0;
  updateM();
  // The factorisation overwrites its argument, so it works on a copy and M keeps the mass itself.
  Jorvak::copyLowerTriangle(LLM, M);
  try {
    Jorvak::factorizeLL(LLM);
  } catch (const std::runtime_error &e) {
    throwMassMatrixNotPositiveDefinite(e);
  }
}

// Refused here, before the kernel orders the elements (which reports any cycle without
// saying that it is one of hydraulic lines).
void RigidHLine::checkDependencyLoop(std::vector<const RigidHLine *> chain) const {
  for (const auto *lines : {&dependencyOnOutflow, &dependencyOnInflow})
    for (const auto *d : *lines) {
      // The chain holds only the path from the starting line to here. Two branches that reach the
      // same line are therefore accepted; only a line that leads back to itself is refused.
      if (std::find(chain.begin(), chain.end(), d) != chain.end())
        throwError("Kinematic Loop in hydraulic system. Check model!");
      chain.push_back(d);
      d->checkDependencyLoop(chain);
      chain.pop_back();
    }
}

// Sizes the line only if that has not happened yet, so that an nu set earlier is not overwritten.
void RigidHLine::calcuSize(int j) {
  if (updSize) calcSize();
  uSize[j] = nu;
}

MatV RigidHLine::calculateJacobian(std::vector<RigidHLine *> chain) {
  // The last entry is left out because init starts with a chain of just this line, which is not
  // yet a loop. The chain must not be empty, or end() − 1 would be invalid.
  if (std::find(chain.begin(), chain.end() - 1, this) != chain.end() - 1)
    throwError("Kinematic Loop in hydraulic system. Check model!");
  if (updSize) calcSize();
  if (getDependencies().empty()) return MatV(1, 1, INIT, 1.);
  MatV row(1, nu, INIT, 0.);
  chain.push_back(this);
  // The signs are those of updateQ and have to change with them, or forces and flows would no
  // longer match.
  auto accumulate = [&](const std::vector<RigidHLine *> &lines, double sign) {
    for (auto *d : lines) {
      const MatV r = d->calculateJacobian(chain);
      for (int i = 0; i < r.cols() && i < row.cols(); ++i) row(0, i) += sign * r(0, i);
    }
  };
  accumulate(dependencyOnOutflow, 1.);
  accumulate(dependencyOnInflow, -1.);
  return row;
}

void RigidHLine::updateQ() {
  if (getDependencies().empty())
    QIn(0) = getu()(0);
  else {
    QIn(0) = 0;
    // A joined line's outflow is −QOut = QIn, so its QIn is added. With 2 from a line ending here
    // and 0.5 into one starting here, QIn is 1.5. evalQIn brings each of those lines up to date
    // first.
    for (auto *l : dependencyOnOutflow) QIn(0) += l->evalQIn()(0);
    for (auto *l : dependencyOnInflow) QIn(0) -= l->evalQIn()(0);
  }
  // The column is incompressible: what enters at the start leaves at the end.
  QOut(0) = -QIn(0);
  updQ = false;
}

// The frame may have turned since the last evaluation, so the gravity head goes stale along with
// the flow.
void RigidHLine::resetUpToDate() {
  HLine::resetUpToDate();
  updPLG = true;
}

void RigidHLine::updatePressureLossGravity() {
  if (frameOfReference) {
    // The gravity in the coordinates of the frame in which direction is given: Aᵀ·g.
    const Vec3 &g = getDynamicSystemSolver()->getJorvakEnvironment()->getAccelerationOfGravity();
    const SqrMat3 &A = frameOfReference->evalOrientation();
    double vd = 0;
    for (int i = 0; i < 3; ++i) {
      double vi = 0;
      for (int k = 0; k < 3; ++k) vi += A(k, i) * g(k);
      vd += vi * direction(i);
    }
    // Positive when the line rises: with g = (0, 0, −9.81), direction (0, 0, 1) in an unrotated
    // frame, density 850 and length 2, it is 9.81 · 850 · 2 = 16677 Pa. Without a frame the
    // initial 0 stays.
    pressureLossGravity = -vd * environment->getSpecificMass() * length;
  }
  updPLG = false;
}

void RigidHLine::updateh(int j) {
  const double plg = evalPressureLossGravity();
  // Projects the head onto the velocities as −Jᵀ·plg, so it brakes a rising flow.
  for (int i = 0; i < h[j].size(); ++i) h[j](i) -= Jacobian(0, i) * plg;
}

// Adds m·Jᵀ·J, upper triangle only. J = (1, −1) with m = 3 gives 3 on the diagonal and −3 beside
// it.
void RigidHLine::updateM() {
  const double mass = localMass(0, 0);
  for (int i = 0; i < Jacobian.cols(); ++i)
    for (int k = i; k < Jacobian.cols(); ++k) M(i, k) += mass * Jacobian(0, i) * Jacobian(0, k);
}

void RigidHLine::plot() {
  if (getPlotFeature(Jorvak::plotRecursive)) {
    const double Q = evalQIn()(0);
    // At 0.001 m³/s this is 60 l/min, and with density 850 the next column shows 51 kg/min. The
    // order must match the columns added in init.
    plotVector.push_back(Q * 60000.);
    plotVector.push_back(environment->getSpecificMass() * Q * 60.);
    if (frameOfReference) plotVector.push_back(evalPressureLossGravity() * 1e-5);
  }
  HLine::plot();
}

} // namespace JorvakHydraulics
