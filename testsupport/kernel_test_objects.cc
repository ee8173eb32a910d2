#include "testsupport/kernel_test_objects.h"

#include <cmath>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/integrators/dense_output_integrators.h"

using namespace talvix;

namespace jorvak_test {

void runDOPRI5(Jorvak::DynamicSystemSolver &sys, double t1, double dt, double tol) {
  Jorvak::DOPRI5Integrator integ;
  integ.setSystem(&sys);
  integ.setEndTime(t1);
  integ.setPlotStepSize(dt);
  integ.setAbsoluteTolerance(tol);
  integ.setRelativeTolerance(tol);
  integ.integrate();
}

FallingPoint::FallingPoint(const std::string &name, double m_) : Object(name), m(m_) {
  nonConstantMassMatrix = false;
  setPlotFeature(Jorvak::generalizedPosition, true);
}

void FallingPoint::updateqd() {
  for (int i = 0; i < 3; ++i) qd.e(i) = u.e(i);
}

// The object's own rows are the last uSize rows of its block (a graph extends the block
// back to the graph's first row).

void FallingPoint::updateh(int j) {
  ++hEvaluations;
  const Vec3 &g = dynamicSystemSolver->getJorvakEnvironment()->getAccelerationOfGravity();
  const int off = hSize[j] - uSize[j];
  for (int i = 0; i < 3; ++i) h[j].e(off + i) += m * g(i);
}

void FallingPoint::updateM() {
  const int off = hSize[0] - uSize[0];
  for (int i = 0; i < 3; ++i) M.ej(off + i, off + i) += m;
}

void FallingPoint::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == plotting && getPlotFeature(Jorvak::plotRecursive) && getPlotFeature(Jorvak::generalizedPosition))
    addToPlot("generalized position", 3);
  if (stage == unknownStage) {
    for (int i = 0; i < 3; ++i) T.e(i, i) = 1;
    // Constant mass matrix of a free object: filled once (a graph assembles its block).
    if (hSize[0] == uSize[0])
      for (int i = 0; i < 3; ++i) {
        M.ej(i, i) = m;
        LLM.ej(i, i) = std::sqrt(m);
      }
  }
  Object::init(stage, config);
}

void FallingPoint::plot() {
  if (getPlotFeature(Jorvak::plotRecursive) && getPlotFeature(Jorvak::generalizedPosition)) Element::plot(q);
  Object::plot();
}

SizedObject::SizedObject(const std::string &name, int nq_, int nu_) : Object(name), nq(nq_), nu(nu_) {}

ChainLink::ChainLink(const std::string &name, ChainLink *previous_) : Object(name), previous(previous_) {
  if (previous) addDependency(previous);
}

void ChainLink::updateT() { T.e(0, 0) = 1; }

void ChainLink::updateqd() { qd.e(0) = u.e(0); }

void ChainLink::updateh(int j) {
  const int own = hSize[j] - 1;
  const double dq = q.e(0) - (previous ? previous->getq().e(0) : 0.0);
  h[j].e(own) += -dq - 0.1 * u.e(0);
  if (previous && j == 0) h[j].e(own - 1) += dq;
}

void ChainLink::updateM() {
  const int own = hSize[0] - 1;
  M.ej(own, own) += 2;
  if (previous) M.ej(own, own - 1) += -0.5;
}

LinearStates::LinearStates(const std::string &name, const SqrMat &A_, const Vec &x0_) : PlainLink(name), A(A_) {
  setx0(x0_);
}

void LinearStates::updatexd() {
  for (int i = 0; i < A.size(); ++i) {
    double s = 0;
    for (int j = 0; j < A.size(); ++j) s += A.e(i, j) * x.e(j);
    xd.e(i) = s;
  }
}

BouncingBall::BouncingBall(const std::string &name, double h0, double e_) : PlainLink(name), e(e_) {
  Vec x0(2);
  x0(0) = h0;
  setx0(x0);
}

void BouncingBall::updatexd() {
  xd.e(0) = x.e(1);
  xd.e(1) = -9.81;
}

void BouncingBall::updateStopVector() { sv.e(0) = x.e(0); }

EventSystem::EventSystem(const std::string &name) : DynamicSystemSolver(name) {
  setPlotFeature(Jorvak::plotRecursive, false);
  setPlotFeature(Jorvak::glimra, false);
}

void EventSystem::shift() {
  shiftTimes.push_back(getTime());
  if (onShift) onShift();
}

void EventSystem::plot() {
  rows.push_back({getTime(), std::vector<double>(getState().begin(), getState().end())});
  DynamicSystemSolver::plot();
}

void BouncingBall::bounce() {
  if (jsv.e(0) != 1) return;
  x.e(0) = std::fabs(x.e(0));
  x.e(1) = -e * x.e(1);
}

} // namespace jorvak_test
