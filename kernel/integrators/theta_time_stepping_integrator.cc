#include "kernel/integrators/theta_time_stepping_integrator.h"

#include <cmath>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/integrators/time_stepping_support.h"
#include "kernel/numerics/epsroot.h"
#include "matrix/linear_algebra.h"

using namespace talvix;

namespace Jorvak {

namespace {

void ensure(Mat &A, int rows, int cols) {
  if (A.rows() != rows || A.cols() != cols) A.resize(rows, cols, NONINIT);
}
void ensure(Vec &v, int n) {
  if (v.size() != n) v.resize(n, NONINIT);
}

} // namespace

ThetaTimeSteppingIntegrator::ThetaTimeSteppingIntegrator() = default;

ThetaTimeSteppingIntegrator::~ThetaTimeSteppingIntegrator() = default;

void ThetaTimeSteppingIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  TimeSteppingIntegrator::initializeUsingXML(element);
  // θ outside [0, 1] makes the scheme gain energy or damp far more than the model.
  if (auto *e = child(element, "theta")) {
    theta = textOf<double>(e);
    refuseProblemAt(e, thetaProblem(theta));
  }
}

std::string ThetaTimeSteppingIntegrator::thetaProblem(double theta) { return settingWithin("theta", theta, 0, 1); }

void ThetaTimeSteppingIntegrator::setTheta(double theta_) {
  const std::string problem = thetaProblem(theta_);
  if (!problem.empty()) throwError(problem);
  theta = theta_;
}

void ThetaTimeSteppingIntegrator::preIntegrate() { prepare("ThetaTimeSteppingIntegrator"); }

bool ThetaTimeSteppingIntegrator::openContactsForStep() {
  const bool closed = TimeStepping::openContactsJustClosed(*system, decidesOnStartPositions());
  return TimeStepping::watchTurnsWithinStep(*system) || closed;
}

void ThetaTimeSteppingIntegrator::takeStep(bool grazeTried) {
  DynamicSystemSolver &s = *system;
  Vec &q = s.getq(), &u = s.getu();
  const int nq = s.getqSize(), nu = s.getuSize(0), nh = s.gethSize(0);
  projectDriftIfNeeded();
  if (grazeTried) TimeStepping::noteGrazingGaps(s, false);

  const Mat &T = s.evalT();
  const SymMat &M = s.evalM();
  const Vec &h = s.evalh(0);
  const Mat &W = s.evalW(0);
  const Mat &V = s.evalV(0);
  const int nla = W.cols();

  // JqT = Jq·T; A = M − θΔt·Ju − θ²Δt²·JqT; r = h + θΔt·JqT·u.
  ensure(JqT, nh, nu);
  for (int c = 0; c < nu; ++c)
    for (int i = 0; i < nh; ++i) {
      double sum = 0;
      for (int k = 0; k < nq; ++k) sum += Jq.e(i, k) * T.e(k, c);
      JqT.e(i, c) = sum;
    }
  if (A.size() != nu) A.resize(nu, NONINIT);
  const double a = theta * dt, b = theta * theta * dt * dt;
  for (int c = 0; c < nu; ++c)
    for (int i = 0; i < nu; ++i) A.e(i, c) = M(i, c) - a * Ju.e(i, c) - b * JqT.e(i, c);
  ensure(r, nu);
  for (int i = 0; i < nu; ++i) {
    double sum = 0;
    for (int k = 0; k < nu; ++k) sum += JqT.e(i, k) * u.e(k);
    r.e(i) = h.e(i) + a * sum;
  }
  // A is factored once (A⁻¹·r on the way); the factors serve G, bi and du.
  ensure(Ainvr, nu);
  for (int i = 0; i < nu; ++i) Ainvr.e(i) = r.e(i);
  if (ipiv.size() != nu) ipiv.resize(nu, NONINIT);
  slvLUInPlace(A, Ainvr, ipiv);

  // G = Wᵀ·A⁻¹·V and bi = Wᵀ·(A⁻¹·r)·Δt + gd, both handed to the impact solver.
  ensure(AinvV, nu, nla);
  for (int c = 0; c < nla; ++c)
    for (int i = 0; i < nu; ++i) AinvV.e(i, c) = V.e(i, c);
  if (nla > 0) slvLUFacInPlace(A, AinvV, ipiv);
  SqrMat &G = s.getG();
  if (G.size() != nla) G.resize(nla, NONINIT);
  for (int c = 0; c < nla; ++c)
    for (int i = 0; i < nla; ++i) {
      double sum = 0;
      for (int k = 0; k < nu; ++k) sum += W.e(k, i) * AinvV.e(k, c);
      G.e(i, c) = sum;
    }
  s.updateGs();
  s.setUpdateG(false);
  const Vec &gd = s.evalgd();
  Vec &bi = s.getbi();
  if (bi.size() != nla) bi.resize(nla, NONINIT);
  for (int c = 0; c < nla; ++c) {
    double sum = 0;
    for (int k = 0; k < nu; ++k) sum += W.e(k, c) * Ainvr.e(k);
    bi.e(c) = sum * dt + gd.e(c);
  }
  s.setUpdatebi(false);

  // du = A⁻¹·(r·Δt + V·La); dq = T·(u + θ·du)·Δt.
  const Vec &rdt = s.evalrdt();
  Vec &sdu = s.getdu(false), &sdq = s.getdq(false);
  for (int i = 0; i < nu; ++i) sdu.e(i) = r.e(i) * dt + rdt.e(i);
  slvLUFacInPlace(A, sdu, ipiv);
  for (int i = 0; i < nq; ++i) {
    double sum = 0;
    for (int k = 0; k < nu; ++k) sum += T.e(i, k) * (u.e(k) + theta * sdu.e(k));
    sdq.e(i) = sum * dt;
  }
  for (int i = 0; i < nq; ++i) q.e(i) += sdq.e(i);
  for (int i = 0; i < nu; ++i) u.e(i) += sdu.e(i);
}

// On the grid t0 + k·Δt, as time stepping's steps (see TimeSteppingIntegrator::subIntegrate).
void ThetaTimeSteppingIntegrator::subIntegrate(double tStop) {
  DynamicSystemSolver &s = sys();
  const int nq = s.getqSize(), nu = s.getuSize(0), nh = s.gethSize(0);
  while (stepRemains(tStop)) {
    const double t = s.getTime();
    const Step step = gridStep(tStop);
    plotIfDue(tStop);
    const ShortStepScope size(*this, step);

    // Jacobians of h by forward differences at the step's start.
    ensure(h0, nh);
    {
      const Vec &h = s.evalh(0);
      for (int i = 0; i < nh; ++i) h0.e(i) = h.e(i);
    }
    ensure(Jq, nh, nq);
    ensure(Ju, nh, nu);
    Vec &q = s.getq(), &u = s.getu();
    // Column c of J: (h(v + ε·e_c) − h0)/ε.
    auto differentiate = [&](Vec &v, Mat &J) {
      for (int c = 0; c < v.size(); ++c) {
        const double saved = v.e(c);
        v.e(c) = saved + epsroot;
        s.resetUpToDate();
        const Vec &h = s.evalh(0);
        for (int i = 0; i < nh; ++i) J.e(i, c) = (h.e(i) - h0.e(i)) / epsroot;
        v.e(c) = saved;
      }
    };
    differentiate(q, Jq);
    differentiate(u, Ju);

    // The contacts close or open at the step's start positions, taken at their own time: with the
    // time of the step's θ point a prescribed body would stand θΔt along its path ahead of the
    // others, and a contact between them would read that travel as its gap.
    s.resetUpToDate();
    s.checkActive(1);
    s.setTime(t + theta * dt);
    s.resetUpToDate();
    stepTryingGrazes();
    Vec &x = s.getx();
    const Vec &dx = s.evaldx();
    for (int i = 0; i < x.size(); ++i) x.e(i) += dx.e(i);
    takeGridStep(step);
    s.resetUpToDate();
    s.updateInternalState();
    noteStep(step.size);
  }
  endPieceAt(tStop, stepRounding(s.getTime(), tStop));
}

void ThetaTimeSteppingIntegrator::postIntegrate() { plotRowReached(); }

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ThetaTimeSteppingIntegrator)

} // namespace Jorvak
