#include "modules/hydraulics/rigid_nodes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/plot_feature.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/contact_solver_rows.h"
#include "kernel/numerics/epsroot.h"
#include "modules/hydraulics/hline.h"
#include "modules/hydraulics/xml_reading.h"

using namespace talvix;
namespace Rows = Jorvak::ContactRows;

namespace JorvakHydraulics {

SetValuedHNode::SetValuedHNode(const std::string &name) : HNode(name) {}

SetValuedHNode::~SetValuedHNode() {
  delete gfl;
  delete gil;
}

void SetValuedHNode::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  HNode::setDynamicSystemSolver(sys);
  gfl->setDynamicSystemSolver(sys);
  gil->setDynamicSystemSolver(sys);
}

double SetValuedHNode::evalgdn() {
  if (dynamicSystemSolver->getUpdateLa()) dynamicSystemSolver->updateLa();
  return gdn;
}

double SetValuedHNode::evalgdd() {
  if (dynamicSystemSolver->getUpdatela()) dynamicSystemSolver->updatela();
  return gdd;
}

double SetValuedHNode::row(bool impacts, bool offDiagonal) {
  Rows::refresh(*dynamicSystemSolver, impacts);
  const Vec &L = impacts ? dynamicSystemSolver->getLa() : dynamicSystemSolver->getla();
  return Rows::rowSum(*dynamicSystemSolver, laInd, impacts ? dynamicSystemSolver->getbi() : dynamicSystemSolver->getbc(),
                      L, offDiagonal);
}

void SetValuedHNode::solveConstraintsFixpointSingle() {
  gdd = row(false, false);
  la(0) = gfl->project(la(0), gdd, rFactor(0), lowerBound());
}

void SetValuedHNode::solveImpactsFixpointSingle() {
  gdn = row(true, false);
  Vec &L = La;
  L(0) = gil->project(L(0), gdn, gd(0), rFactor(0), lowerBound() * getStepSize());
}

void SetValuedHNode::solveConstraintsGaussSeidel() {
  gdd = row(false, true);
  const double v = gfl->solve(Rows::diagonal(*dynamicSystemSolver, laInd), gdd);
  la(0) = bounded() ? std::max(v, lowerBound()) : v;
}

void SetValuedHNode::solveImpactsGaussSeidel() {
  gdn = row(true, true);
  Vec &L = La;
  const double v = gil->solve(Rows::diagonal(*dynamicSystemSolver, laInd), gdn, gd(0));
  L(0) = bounded() ? std::max(v, lowerBound() * getStepSize()) : v;
}

void SetValuedHNode::solveConstraintsRootFinding() {
  gdd = row(false, false);
  res(0) = la(0) - gfl->project(la(0), gdd, rFactor(0), lowerBound());
}

void SetValuedHNode::solveImpactsRootFinding() {
  gdn = row(true, false);
  const Vec &L = La;
  res(0) = L(0) - gil->project(L(0), gdn, gd(0), rFactor(0), lowerBound() * getStepSize());
}

void SetValuedHNode::jacobianConstraints() {
  const Vec d = gfl->diff(la(0), gdd, rFactor(0), lowerBound());
  Rows::jacobianRow(*dynamicSystemSolver, laInd, d(0), d(1));
}

void SetValuedHNode::jacobianImpacts() {
  const Vec &L = La;
  const Vec d = gil->diff(L(0), gdn, gd(0), rFactor(0), lowerBound() * getStepSize());
  Rows::jacobianRow(*dynamicSystemSolver, laInd, d(0), d(1));
}

void SetValuedHNode::updaterFactors() {
  Rows::refresh(*dynamicSystemSolver, false);
  Rows::relaxationFactor(*dynamicSystemSolver, laInd, rMax, rFactor(0), rFactorUnsure(0));
}

void SetValuedHNode::checkConstraintsForTermination() {
  gdd = row(false, false);
  if (!gfl->isFulfilled(la(0), gdd, laTol, gddTol, lowerBound())) dynamicSystemSolver->setTermination(false);
}

void SetValuedHNode::checkImpactsForTermination() {
  gdn = row(true, false);
  const Vec &L = La;
  if (!gil->isFulfilled(L(0), gdn, gd(0), LaTol, gdTol, lowerBound() * getStepSize()))
    dynamicSystemSolver->setTermination(false);
}

// ---- RigidNode ----------------------------------------------------------------------------

RigidNode::RigidNode(const std::string &name) : SetValuedHNode(name) {
  gfl = new Jorvak::BilateralConstraint;
  gil = new Jorvak::BilateralImpact;
  for (Jorvak::Element *law : {static_cast<Jorvak::Element *>(gfl), static_cast<Jorvak::Element *>(gil)}) {
    law->setPlotFeature(Jorvak::plotRecursive, false);
    law->setParent(this);
  }
  gfl->setName("gfl");
  gil->setName("gil");
}

RigidNode::~RigidNode() = default;

void RigidNode::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  HNode::init(stage, config);
  gfl->init(stage, config);
  gil->init(stage, config);
}

void RigidNode::updategd() {
  HNode::updategd();
  if (getTime() < Jorvak::epsroot && std::abs(QHyd) > Jorvak::epsroot)
    msg(Warn) << "RigidNode \"" << getPath()
              << "\": has an initial hydraulic flow not equal to zero. Just Time-Stepping Integrators can handle "
                 "this correctly."
              << std::endl;
}

void RigidNode::updateW(int j) {
  for (unsigned int i = 0; i < nLines; ++i) {
    const MatV &J = connectedLines[i].line->getJacobian();
    const VecV &s = connectedLines[i].sign;
    Mat &Wi = W[j][i];
    for (int c = 0; c < J.cols() && c < Wi.rows(); ++c)
      for (int k = 0; k < J.rows(); ++k) Wi(c, 0) += J(k, c) * s(k);
  }
}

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
  pCav = Xml::requiredValue<double>(element, "cavitationPressure");
}

void RigidCavitationNode::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit)
    for (int i = 0; i < x0.size(); ++i) x0(i) = 0;
  else if (stage == plotting && getPlotFeature(Jorvak::plotRecursive))
    plotColumns.emplace_back("active");
  HNode::init(stage, config);
  if (stage == unknownStage) lambda(0) = pCav;
  gfl->init(stage, config);
  gil->init(stage, config);
}

void RigidCavitationNode::updateg() { g(0) = x(0); }

void RigidCavitationNode::updateW(int j) {
  for (unsigned int i = 0; i < nLines; ++i) {
    const VecV &s = connectedLines[i].sign;
    Mat &Wi = W[j][i];
    for (int k = 0; k < s.size() && k < Wi.rows(); ++k) Wi(k, 0) = s(k);
  }
}

void RigidCavitationNode::updatexd() {
  if (active) {
    const double v = evalgdn();
    xd(0) = std::abs(v) > gdTol ? v : 0;
  } else
    xd(0) = -evalQHyd();
}

void RigidCavitationNode::updateStopVector() {
  // Closed: the constraint force falls to the cavitation pressure when the node opens.
  sv(0) = active ? (la(0) - pCav) * 1e-5 : -60000. * x(0);
}

void RigidCavitationNode::checkRoot() {
  if (!jsv(0)) return;
  const int id = active ? 1 : 3;
  active = !active;
  if (id > dynamicSystemSolver->getRootID()) dynamicSystemSolver->setRootID(id);
}

void RigidCavitationNode::checkActive(int j) {
  if (j == 1)
    active = x(0) <= 0;
  else if (j == 3) {
    if (active) active = evalgdn() <= gdTol;
  } else
    throw std::runtime_error("Error in RigidCavitationNode::checkActive");
}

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

} // namespace JorvakHydraulics
