/*
 * Computes the voltage of the circuit components that are links and feeds it to the mesh equations
 * through each one's branch. Charge and current, read from the branch with orientation vz, serve
 * as the link's relative position and velocity. A component's law turns them into lambda, which
 * updateh projects onto the mesh rows. A set-valued diode or switch takes lambda from the
 * constraint force la instead, with W giving its direction; its impact methods work on its own row
 * of the solver's G and b.
 */
#include "modules/electronics/electronic_links.h"
#include "kernel/core/admissible.h"

#include <cmath>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/owned.h"
#include "kernel/core/views.h"
#include "kernel/utils/utils.h"
#include "modules/electronics/branch_mesh.h"

using namespace talvix;

namespace JorvakElectronics {

// Wiring A to B inside the component lets the analysis walk a branch through it, and makes this
// inner connection count in Terminal::isNode.
ElectronicLink::ElectronicLink(const std::string &name) : Link(name) {
  addTerminal("A");
  addTerminal("B");
  connectTerminal(terminal[0], terminal[1]);
}

ElectronicLink::~ElectronicLink() { delete voltageSignal; }

void ElectronicLink::takeVoltageSignal(Signal *s) { Jorvak::install(voltageSignal, s, this, nullptr, "function"); }

void ElectronicLink::calcSize() {
  ng = ngd = nla = 1;
  updSize = false;
}

void ElectronicLink::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    // Found at initialisation rather than at the first evaluation, with the link's path.
    if (needsVoltageSignal() && !voltageSignal) throwError("No voltage signal is given!");
    g <<= Vec(1);
    gd <<= Vec(1);
    gdImpact <<= Vec(1);
    // One entry per j is enough, because the link acts on a single partner, its branch.
    for (int j = 0; j < 2; ++j) {
      W[j].resize(1);
      V[j].resize(1);
      h[j].resize(1);
      r[j].resize(1);
    }
  } else if (stage == plotting && getPlotFeature(Jorvak::plotRecursive)) {
    if (getPlotFeature(charge)) addToPlot("Charge");
    if (getPlotFeature(current)) addToPlot("Current");
    if (getPlotFeature(voltage)) addToPlot("Voltage");
  }
  Link::init(stage, config);
}

// The values must be pushed in the order in which init adds the columns, under the same feature
// checks, or the columns would be mislabelled.
void ElectronicLink::plot() {
  if (getPlotFeature(Jorvak::plotRecursive)) {
    if (getPlotFeature(charge)) plotVector.push_back(evalCharge());
    if (getPlotFeature(current)) plotVector.push_back(evalCurrent());
    if (getPlotFeature(voltage)) plotVector.push_back(evalGeneralizedForce()(0));
  }
  Link::plot();
}

void ElectronicLink::resetUpToDate() {
  Link::resetUpToDate();
  updQ = updI = true;
}

void ElectronicLink::updateg() { g(0) = evalCharge(); }
void ElectronicLink::updategd() { gd(0) = evalCurrent(); }

// The view covers the branch's own range of the parent vector, so links in one branch write to the
// same rows; updateh therefore adds instead of assigning.
void ElectronicLink::updatehRef(Vec &hParent, int j) {
  Jorvak::bindView(h[j][0], hParent, branch->gethInd(j), branch->gethSize(j));
}

void ElectronicLink::updaterRef(Vec &ref, int j) {
  Jorvak::bindView(r[j][0], ref, branch->gethInd(j), branch->gethSize(j));
}

void ElectronicLink::updateWRef(Mat &ref, int j) {
  Jorvak::bindView(W[j][0], ref, branch->gethInd(j), branch->gethSize(j), laInd, laSize);
}

// vz carries the force from the component's direction to the branch's, and J from there to the
// meshes: lambda = -6 with vz = -1 and J = 1 adds 6 to that mesh's row. If J or the view is empty,
// n is 0 and nothing is added.
void ElectronicLink::updateh(int j) {
  const double lam = evalGeneralizedForce()(0) * vz;
  const Mat &J = branch->getJ(j);
  const int n = std::min(J.cols(), h[j][0].size());
  if (j == 0) {
    // Only the columns of the branch's meshes are non-zero.
    for (auto *m : branch->getMeshes()) {
      const int k = m->gethSize(0) - 1;
      if (k < n) h[j][0](k) += J(0, k) * lam;
    }
  } else
    for (int k = 0; k < n; ++k) h[j][0](k) += J(0, k) * lam;
}

void ElectronicLink::updateW(int j) {
  const Mat &J = branch->getJ(j);
  const int n = std::min(J.cols(), W[j][0].rows());
  for (int k = 0; k < n; ++k) W[j][0](k, 0) += J(0, k) * vz;
}

void ElectronicLink::updater() { throwError("(ElectronicLink::updater): Not implemented!"); }

// Only the first element of the signal's value at the current time is used.
double ElectronicLink::evalVoltageSignal() {
  if (!voltageSignal) throwError("No voltage signal is given!");
  const VecV u = (*voltageSignal)(getTime());
  if (u.size() < 1) throwError("The voltage signal has no value!");
  return u(0);
}

// Returns b plus the row's product with La, leaving out this link's own term, whose factor goes to
// diagonal. The row's first stored entry, at ia[k], is taken as the diagonal, so the sum starts
// one entry later. G and b are brought up to date first if the solver marks them stale.
double ElectronicLink::impactRowOffDiagonal(double &diagonal) {
  auto *ds = dynamicSystemSolver;
  if (ds->getUpdateG()) ds->updateG();
  if (ds->getUpdatebi()) ds->updatebi();
  const SparseMat &Gs = ds->getGs();
  const double *a = Gs();
  const int *ia = Gs.Ip(), *ja = Gs.Jp();
  const Vec &La_sys = ds->getLa();
  const int k = laInd;
  double s = ds->getbi()(k);
  for (int i = ia[k] + 1; i < ia[k + 1]; ++i) s += a[i] * La_sys(ja[i]);
  diagonal = a[ia[k]];
  return s;
}

double ElectronicLink::impactRowWhole() {
  double d;
  const double s = impactRowOffDiagonal(d);
  return s + d * dynamicSystemSolver->getLa()(laInd);
}

// ---- The components ---------------------------------------------------------------------

// The values set in code are checked when set: once the circuit is analysed the components
// carry the paths of the analysis' lists, which do not name them.
namespace {
double finiteSetting(const Jorvak::Element &component, const char *name, double value) {
  const std::string problem = Jorvak::settingFinite(name, value);
  if (!problem.empty()) component.throwError(problem);
  return value;
}
} // namespace

Resistor::Resistor(const std::string &name) : ElectronicLink(name) {}
void Resistor::setResistance(double R_) { R = finiteSetting(*this, "resistance", R_); }
// The minus sign makes the voltage oppose the current: R = 10 and a current of 0.5 give lambda =
// -5.
void Resistor::updateGeneralizedForces() {
  lambda(0) = -R * evalCurrent();
  updla = false;
}

Capacitor::Capacitor(const std::string &name) : ElectronicLink(name) {}
void Capacitor::setCapacitance(double C_) { C = finiteSetting(*this, "capacitance", C_); }
void Capacitor::updateGeneralizedForces() {
  lambda(0) = -evalCharge() / C;
  updla = false;
}

VoltageSource::VoltageSource(const std::string &name) : ElectronicLink(name) {}
void VoltageSource::updateGeneralizedForces() {
  lambda(0) = evalVoltageSignal();
  updla = false;
}

Diode::Diode(const std::string &name) : ElectronicLink(name) {}
void Diode::updateGeneralizedForces() {
  if (setValued)
    lambda(0) = evalla()(0);
  else {
    const double i = evalCurrent();
    // Without a set-valued law, blocking is approximated by a steep resistance: a reverse current
    // of -0.002 gives lambda = 20, a forward current gives 0.
    lambda(0) = i >= 0 ? 0 : -10000 * i;
  }
  updla = false;
}
void Diode::solveImpactsGaussSeidel() {
  double d;
  gdImpact(0) = impactRowOffDiagonal(d);
  // The impulse is never negative for a positive d. If the row without its own term is -0.4 and d
  // is 2, La = 0.2 brings the whole row to 0; a row that is already non-negative needs no impulse.
  La(0) = gdImpact(0) >= 0 ? 0 : -gdImpact(0) / d;
}
// Recomputes the row with the link's own La, since the solve step left gdImpact without it.
// Accepted are a non-negative current with no impulse, or a non-negative impulse with no current,
// both within tolerance. A failed check only clears the solver's termination flag.
void Diode::checkImpactsForTermination() {
  gdImpact(0) = impactRowWhole();
  const bool ok = (gdImpact(0) >= -gdTol && std::fabs(La(0)) <= LaTol) ||
                  (La(0) >= -LaTol && std::fabs(gdImpact(0)) <= gdTol);
  if (!ok) dynamicSystemSolver->setTermination(false);
}

Switch::Switch(const std::string &name) : ElectronicLink(name) {}
void Switch::updateGeneralizedForces() {
  if (setValued)
    lambda(0) = evalla()(0);
  else {
    const double U = evalVoltageSignal(), i = evalCurrent();
    // The voltage is linear in the current below 0.01 and constant beyond, meeting at the
    // threshold: with U = 12, currents of 0.005, 0.02 and -0.02 give -6, -12 and 12.
    lambda(0) = std::fabs(i) < 0.01 ? -U * i / 0.01 : (i >= 0.01 ? -U : U);
  }
  updla = false;
}
void Switch::solveImpactsGaussSeidel() {
  const double U = evalVoltageSignal();
  double d;
  gdImpact(0) = impactRowOffDiagonal(d);
  // x is the impulse that would bring the row to zero. It is kept while its size is within U and
  // otherwise cut to the bound: with U = 5, x = 3 stays 3, 7 becomes 5 and -7 becomes -5.
  const double x = -gdImpact(0) / d;
  La(0) = U >= std::fabs(x) ? x : (x >= U ? U : -U);
}
void Switch::checkImpactsForTermination() {
  const double U = evalVoltageSignal();
  gdImpact(0) = impactRowWhole();
  // Either the impulse sits at the bound opposing the current (U = 5 and a positive current need
  // La = -5), or it lies within the bound and the current vanishes.
  const bool ok = std::fabs(Jorvak::sign(gdImpact(0)) * std::fabs(U) + La(0)) <= LaTol ||
                  (std::fabs(La(0)) <= std::fabs(U) + LaTol && std::fabs(gdImpact(0)) <= gdTol);
  if (!ok) dynamicSystemSolver->setTermination(false);
}

} // namespace JorvakElectronics
