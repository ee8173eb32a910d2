/*
 * Finds the pressure of a rigid node as the constraint force that holds its flow balance. The
 * update methods supply the constraint direction W and its rate, the solver methods of SetValued
 * iterate on one row of the shared system through the laws gfl (forces) and gil (impulses), and
 * the plain and mechanical nodes then copy the resulting force into lambda. The members gdd and
 * gdn carry row results between calls, so the Jacobian methods rely on the residual computed just
 * before. The cavitation node adds a volume state x and a flag that switches between closed and
 * open.
 */
#include "modules/hydraulics/rigid_nodes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/bodies/frame.h"
#include "kernel/core/plot_feature.h"
#include "kernel/core/views.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/contact_solver_rows.h"
#include "kernel/numerics/epsroot.h"
#include "modules/hydraulics/hline.h"
#include "modules/hydraulics/xml_reading.h"

using namespace talvix;
namespace Rows = Jorvak::ContactRows;

namespace JorvakHydraulics {

template <class Base>
SetValued<Base>::SetValued(const std::string &name) : Base(name) {}

// The laws are owned here, including those a derived constructor assigns itself; deleting a null
// law has no effect.
template <class Base>
SetValued<Base>::~SetValued() {
  delete gfl;
  delete gil;
}

template <class Base>
void SetValued<Base>::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  Base::setDynamicSystemSolver(sys);
  // A pressure-loss link that is not set-valued has no laws.
  if (gfl) gfl->setDynamicSystemSolver(sys);
  if (gil) gil->setDynamicSystemSolver(sys);
}

// gdn is a by-product of the solver methods, not computed here. A pending impulse update must
// therefore run first, or the value would belong to an earlier solution.
template <class Base>
double SetValued<Base>::evalgdn() {
  if (this->dynamicSystemSolver->getUpdateLa()) this->dynamicSystemSolver->updateLa();
  return gdn;
}

template <class Base>
double SetValued<Base>::evalgdd() {
  if (this->dynamicSystemSolver->getUpdatela()) this->dynamicSystemSolver->updatela();
  return gdd;
}

// The refresh comes before the right-hand side and the forces are read, so that the sum is formed
// from current data. Impacts pair La with bi, continuous forces la with bc.
template <class Base>
double SetValued<Base>::row(bool impacts, bool offDiagonal) {
  Rows::refresh(*this->dynamicSystemSolver, impacts);
  const Vec &L = impacts ? this->dynamicSystemSolver->getLa() : this->dynamicSystemSolver->getla();
  return Rows::rowSum(*this->dynamicSystemSolver, this->laInd, impacts ? this->dynamicSystemSolver->getbi() : this->dynamicSystemSolver->getbc(),
                      L, offDiagonal);
}

template <class Base>
void SetValued<Base>::solveConstraintsFixpointSingle() {
  gdd = row(false, false);
  this->la(0) = gfl->project(this->la(0), gdd, this->rFactor(0), lowerBound());
}

// The bound is a pressure while La is an impulse, hence the factor of the step size: 1e5 over a
// step of 1e-3 bounds the impulse at 100. The other impact methods scale it the same way.
template <class Base>
void SetValued<Base>::solveImpactsFixpointSingle() {
  gdn = row(true, false);
  Vec &L = this->La;
  L(0) = gil->project(L(0), gdn, this->gd(0), this->rFactor(0), lowerBound() * this->getStepSize());
}

// The row leaves out its diagonal share because the law solves for the force that this diagonal
// multiplies.
template <class Base>
void SetValued<Base>::solveConstraintsGaussSeidel() {
  gdd = row(false, true);
  const double v = gfl->solve(Rows::diagonal(*this->dynamicSystemSolver, this->laInd), gdd);
  // The law's solve knows no bound, so the result is clipped afterwards: with a bound of 1e5, a
  // solution of 5e4 becomes 1e5, and 2e5 stays.
  this->la(0) = bounded() ? std::max(v, lowerBound()) : v;
}

template <class Base>
void SetValued<Base>::solveImpactsGaussSeidel() {
  gdn = row(true, true);
  Vec &L = this->La;
  const double v = gil->solve(Rows::diagonal(*this->dynamicSystemSolver, this->laInd), gdn, this->gd(0));
  L(0) = bounded() ? std::max(v, lowerBound() * this->getStepSize()) : v;
}

// The residual is the distance of the force from its own projection and vanishes where the law is
// fulfilled. gdd stays stored for jacobianConstraints.
template <class Base>
void SetValued<Base>::solveConstraintsRootFinding() {
  gdd = row(false, false);
  this->res(0) = this->la(0) - gfl->project(this->la(0), gdd, this->rFactor(0), lowerBound());
}

template <class Base>
void SetValued<Base>::solveImpactsRootFinding() {
  gdn = row(true, false);
  const Vec &L = this->La;
  this->res(0) = L(0) - gil->project(L(0), gdn, this->gd(0), this->rFactor(0), lowerBound() * this->getStepSize());
}

// Uses the gdd left by solveConstraintsRootFinding without computing it anew, so both must see the
// same forces.
template <class Base>
void SetValued<Base>::jacobianConstraints() {
  const Vec d = gfl->diff(this->la(0), gdd, this->rFactor(0), lowerBound());
  Rows::jacobianRow(*this->dynamicSystemSolver, this->laInd, d(0), d(1));
}

template <class Base>
void SetValued<Base>::jacobianImpacts() {
  const Vec &L = this->La;
  const Vec d = gil->diff(L(0), gdn, this->gd(0), this->rFactor(0), lowerBound() * this->getStepSize());
  Rows::jacobianRow(*this->dynamicSystemSolver, this->laInd, d(0), d(1));
}

template <class Base>
void SetValued<Base>::updaterFactors() {
  Rows::refresh(*this->dynamicSystemSolver, false);
  Rows::relaxationFactor(*this->dynamicSystemSolver, this->laInd, this->rMax, this->rFactor(0), this->rFactorUnsure(0));
}

template <class Base>
void SetValued<Base>::checkConstraintsForTermination() {
  // Recomputed with the diagonal share, since a Gauss-Seidel sweep leaves gdd without it.
  gdd = row(false, false);
  // The flag is lowered here but not raised, so one unfulfilled row keeps the iteration going
  // whatever other rows report.
  if (!gfl->isFulfilled(this->la(0), gdd, this->laTol, this->gddTol, lowerBound())) this->dynamicSystemSolver->setTermination(false);
}

template <class Base>
void SetValued<Base>::checkImpactsForTermination() {
  gdn = row(true, false);
  const Vec &L = this->La;
  if (!gil->isFulfilled(L(0), gdn, this->gd(0), this->LaTol, this->gdTol, lowerBound() * this->getStepSize()))
    this->dynamicSystemSolver->setTermination(false);
}

template <class Base>
void SetValued<Base>::init(typename Base::InitStage stage, const Jorvak::InitConfigSet &config) {
  Base::init(stage, config);
  if (gfl) gfl->init(stage, config);
  if (gil) gil->init(stage, config);
}

// Meant for one call per object, from the constructor: the old pointers are overwritten without
// being freed.
template <class Base>
void SetValued<Base>::makeBilateralLaws() {
  gfl = new Jorvak::BilateralConstraint;
  gil = new Jorvak::BilateralImpact;
  for (Jorvak::Element *law : {static_cast<Jorvak::Element *>(gfl), static_cast<Jorvak::Element *>(gil)}) {
    law->setPlotFeature(Jorvak::plotRecursive, false);
    law->setParent(this);
  }
  gfl->setName("gfl");
  gil->setName("gil");
}

// The member definitions live in this source file, so a further base needs its own instantiation
// here and the matching extern declaration in the header.
template class SetValued<HNode>;
template class SetValued<HNodeMec>;
template class SetValued<Jorvak::Link>;

namespace {

// W_i += Jᵀ·s for each line i of a rigid node: its flow enters the balance with the sign of
// its end.
void addLineDirections(std::vector<Mat> &W, const std::vector<connectedLinesStruct> &lines, unsigned int nLines) {
  // Contributions are added, so W must be zero beforehand. With J = 1 and a sign of -1, the entry
  // drops by 1.
  for (unsigned int i = 0; i < nLines; ++i) {
    const MatV &J = lines[i].line->getJacobian();
    const VecV &s = lines[i].sign;
    Mat &Wi = W[i];
    for (int c = 0; c < J.cols() && c < Wi.rows(); ++c)
      for (int k = 0; k < J.rows(); ++k) Wi(c, 0) += J(k, c) * s(k);
  }
}

} // namespace

// ---- RigidNode ----------------------------------------------------------------------------

RigidNode::RigidNode(const std::string &name) : SetValuedHNode(name) { makeBilateralLaws(); }

RigidNode::~RigidNode() = default;

// A rigid volume cannot take up a net flow, so a non-zero start value calls for a jump in
// velocity. The check is limited to the start time and warns without stopping.
void RigidNode::updategd() {
  HNode::updategd();
  if (getTime() < Jorvak::epsroot && std::abs(QHyd) > Jorvak::epsroot)
    msg(Warn) << "RigidNode \"" << getPath()
              << "\": has an initial hydraulic flow not equal to zero. Just Time-Stepping Integrators can handle "
                 "this correctly."
              << std::endl;
}

void RigidNode::updateW(int j) { addLineDirections(W[j], connectedLines, nLines); }

void RigidNode::updateGeneralizedForces() {
  lambda(0) = evalla()(0);
  updla = false;
}

// ---- RigidCavitationNode ------------------------------------------------------------------

RigidCavitationNode::RigidCavitationNode(const std::string &name) : SetValuedHNode(name) {
  gfl = new Jorvak::UnilateralConstraint;
  gil = new Jorvak::UnilateralNewtonImpact(0, 0.01);
  gfl->setPlotFeature(Jorvak::plotRecursive, false);
  gil->setPlotFeature(Jorvak::plotRecursive, false);
}

RigidCavitationNode::~RigidCavitationNode() = default;

void RigidCavitationNode::initializeUsingXML(xercesc::DOMElement *element) {
  HNode::initializeUsingXML(element);
  // An absolute pressure.
  pCav = Xml::requiredAtLeast(element, "cavitationPressure", 0);
}

// The node starts without a cavitation volume. The "active" column is registered ahead of the
// base's columns, in the order in which plot() pushes the values.
void RigidCavitationNode::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit)
    for (int i = 0; i < x0.size(); ++i) x0(i) = 0;
  else if (stage == plotting && getPlotFeature(Jorvak::plotRecursive))
    plotColumns.emplace_back("active");
  SetValuedHNode::init(stage, config);
  if (stage == unknownStage) lambda(0) = pCav;
}

void RigidCavitationNode::updateg() { g(0) = x(0); }

// The signs are assigned, not added, so a repeated call gives the same W.
void RigidCavitationNode::updateW(int j) {
  for (unsigned int i = 0; i < nLines; ++i) {
    const VecV &s = connectedLines[i].sign;
    Mat &Wi = W[j][i];
    for (int k = 0; k < s.size() && k < Wi.rows(); ++k) Wi(k, 0) = s(k);
  }
}

// Closed, the volume rate is the solved gdn, with values within gdTol cut to zero so that solver
// noise does not build up a volume. Open, the volume grows by the net outflow: QHyd = -2e-5 gives
// a rate of 2e-5.
void RigidCavitationNode::updatexd() {
  if (active) {
    const double v = evalgdn();
    xd(0) = std::abs(v) > gdTol ? v : 0;
  } else
    xd(0) = -evalQHyd();
}

// The closed branch reaches zero when la has fallen to pCav, for example from (3e5 - 1e5)·1e-5 =
// 2. The open branch is negative while x is positive and reaches zero when the volume has
// vanished.
void RigidCavitationNode::updateStopVector() {
  // Closed: the constraint force falls to the cavitation pressure when the node opens.
  sv(0) = active ? (la(0) - pCav) * 1e-5 : -60000. * x(0);
}

void RigidCavitationNode::checkRoot() {
  if (!jsv(0)) return;
  // Taken from the state before the switch: 1 for opening, 3 for closing. The system's root ID is
  // only raised, so with one node opening and another closing it ends at 3 in either order.
  const int id = active ? 1 : 3;
  active = !active;
  if (id > dynamicSystemSolver->getRootID()) dynamicSystemSolver->setRootID(id);
}

// Level 1 decides by the volume alone. Level 3 can open a closed node whose gdn exceeds gdTol, but
// leaves an open one open.
void RigidCavitationNode::checkActive(int j) {
  if (j == 1)
    active = x(0) <= 0;
  else if (j == 3) {
    if (active) active = evalgdn() <= gdTol;
  } else
    throw std::runtime_error("Error in RigidCavitationNode::checkActive");
}

// Compares with the state at the previous call and then stores the present one, so a second call
// without a switch in between returns false.
bool RigidCavitationNode::gActiveChanged() {
  const bool changed = active != active0;
  active0 = active;
  return changed;
}

void RigidCavitationNode::updateGeneralizedForces() {
  lambda(0) = pCav;
  updla = false;
}

void RigidCavitationNode::plot() {
  if (getPlotFeature(Jorvak::plotRecursive)) plotVector.push_back(active ? 1. : 0.);
  HNode::plot();
}

// ---- RigidNodeMec -------------------------------------------------------------------------

RigidNodeMec::RigidNodeMec(const std::string &name) : SetValued<HNodeMec>(name) { makeBilateralLaws(); }

RigidNodeMec::~RigidNodeMec() = default;

// The flows are tested one by one, not as a balance: a hydraulic and a translatorial flow that
// cancel still give two warnings.
void RigidNodeMec::updategd() {
  HNodeMec::updategd();
  if (getTime() >= Jorvak::epsroot) return;
  const std::pair<const char *, double> flows[] = {
      {"hydraulic flow not equal to zero. Just Time-Stepping Integrators can handle this correctly (QHyd=", QHyd},
      {"mechanical flow due to translatorial interfaces not equal to zero. Just Time-Stepping Integrators can handle "
       "this correctly (QMecTrans=",
       QMecTrans},
      {"mechanical flow due to rotatorial interfaces not equal to zero. Just Time-Stepping Integrators can handle "
       "this correctly (QMecRot=",
       QMecRot}};
  for (const auto &f : flows)
    if (std::abs(f.second) > Jorvak::epsroot)
      msg(Warn) << "RigidNodeMec \"" << getPath() << "\": has an initial " << f.first << f.second << ")." << std::endl;
}

void RigidNodeMec::updateW(int j) {
  addLineDirections(W[j], connectedLines, nLines);
  // The areas: gd = QMec − QHyd in the direction of the generalized velocities.
  forEachArea([&](unsigned int e, Jorvak::Frame *frame, const Vec3 &normal, double area) {
    // The normal is turned into the world frame to match the translation Jacobian. An area of 1e-3
    // with normal (0, 0, 1) and a z entry of 1 in J adds 1e-3.
    const Vec3 n = worldNormal(frame, normal);
    const Mat3xV &J = frame->evalJacobianOfTranslation(j);
    Mat &We = W[j][e];
    for (int c = 0; c < J.cols() && c < We.rows(); ++c)
      We(c, 0) += area * (J(0, c) * n(0) + J(1, c) * n(1) + J(2, c) * n(2));
  });
}

// After the base has bound its own views, gd becomes a view of laSize entries of wbParent from
// laInd on, so writing gd writes into that vector.
void RigidNodeMec::updatewbRef(Vec &wbParent) {
  Link::updatewbRef(wbParent);
  Jorvak::bindView(gd, wbParent, laInd, laSize);
}

// The constraint force is the node pressure; clearing updla marks lambda as current.
void RigidNodeMec::updateGeneralizedForces() {
  lambda(0) = evalla()(0);
  updla = false;
}

} // namespace JorvakHydraulics
