#ifndef JORVAK_INTEGRATORS_BOOST_ODEINT_DOS_H
#define JORVAK_INTEGRATORS_BOOST_ODEINT_DOS_H

// BoostOdeintDOS: an integrator over a dense-output stepper of Boost odeint. The stepper
// chooses and takes its steps and calls back for the right-hand side (and the Jacobian for
// the Rosenbrock stepper); after every accepted step the integrator looks for sign changes
// of the stop vector, locates an event on the stepper's dense output as the other codes with
// dense output do (RootFindingIntegrator::locateEvent), writes the plot rows at every
// multiple of plotStepSize, shifts the system at an event, corrects drift, and restarts the
// stepper from the new state. The descriptor DOS
// (boost_odeint_helper.h) names the stepper.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/export.h"
#include "kernel/integrators/boost_odeint_helper.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/integrators/root_finding_integrator.h"
#include "kernel/numerics/epsroot.h"

namespace Jorvak {

template <class DOS> class JORVAK_EXPORT BoostOdeintDOS : public RootFindingIntegrator {
 public:
  typedef typename DOS::StateType StateType;
  typedef typename DOS::DOSType DOSType;
  typedef BoostOdeintHelper::UBlasMat JacobianType;
  static constexpr bool isControlled = DOS::isControlled;

  BoostOdeintDOS() = default;
  ~BoostOdeintDOS() override = default;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void integrate() override {
    preIntegrate();
    subIntegrate(endTime);
    postIntegrate();
  }
  void preIntegrate() override;
  void subIntegrate(double tStop) override;
  void postIntegrate() override;
  bool runsPiecewise() const override { return true; }

  // Checked as when read; a step of 0 set in code is refused when the run starts (read, it
  // keeps the default), a largest step of 0 keeps the default.
  void setInitialStepSize(double dt) {
    dt0 = checkedFiniteAtLeastZero("initialStepSize", dt);
    stepGiven = true;
  }
  void setAbsoluteTolerance(double tol) { aTol = checkedToleranceScalar("absoluteToleranceScalar", tol)(0); }
  void setRelativeTolerance(double tol) { rTol = checkedToleranceScalar("relativeToleranceScalar", tol)(0); }
  void setMaximumStepSize(double dt) {
    if (checkedFiniteAtLeastZero("maximumStepSize", dt) > 0) dtMax = dt;
  }

  // The stepper's callbacks: the right-hand side, and the Jacobian with the time derivative.
  void zd(const StateType &z, StateType &zdot, double t);
  void jac(const StateType &x, JacobianType &J, double t, StateType &dfdt);

  std::uint64_t getNrSteps() const { return nrSteps; }
  std::uint64_t getNrRHS() const { return nrRHS; }
  std::uint64_t getNrJacs() const { return nrJacs; }
  std::uint64_t getNrPlots() const { return nrPlots; }
  std::uint64_t getNrSVs() const { return nrSVs; }
  std::uint64_t getNrRoots() const { return nrRoots; }
  std::uint64_t getNrDriftCorr() const { return nrDriftCorr; }

 protected:
  // Also refuses an initial step size, tolerances or a maximum step size with which no
  // step can be taken, and a fixed-step stepper without a step of its own over a span its
  // default step of 1e-10 would take more than largestDefaultStepCount steps for (1e10 steps
  // per simulated second).
  void checkSettings() const override;
  static constexpr double largestDefaultStepCount = 1e7;

 private:
  struct RHS {
    BoostOdeintDOS *self;
    void operator()(const StateType &z, StateType &zdot, double t) const { self->zd(z, zdot, t); }
  };
  struct JAC {
    BoostOdeintDOS *self;
    void operator()(const StateType &x, JacobianType &J, double t, StateType &dfdt) const {
      self->jac(x, J, t, dfdt);
    }
  };
  typedef typename std::conditional<DOS::needsJacobian, std::pair<RHS, JAC>, RHS>::type StepperSystem;
  StepperSystem stepperSystem() {
    if constexpr (DOS::needsJacobian)
      return std::make_pair(RHS{this}, JAC{this});
    else
      return RHS{this};
  }
  // The system at (t, z), its caches reset.
  // The stepper's continuous solution on its last step, through the scratch state.
  class StepOutput : public RootFindingIntegrator::DenseOutput {
   public:
    StepOutput(DOSType &dos_, StateType &scratch_) : dos(dos_), scratch(scratch_) {}
    void operator()(double x, double *z) const override {
      dos.calc_state(x, scratch);
      for (int i = 0, n = static_cast<int>(scratch.size()); i < n; ++i) z[i] = scratch(i);
    }

   private:
    DOSType &dos;
    StateType &scratch;
  };

  template <class Z> void setSystemTo(double t, const Z &z) {
    system->setTime(t);
    BoostOdeintHelper::assign(system->getState(), z);
    system->resetUpToDate();
  }

  std::unique_ptr<DOSType> dos;
  double dt0{1e-10};
  // An initialStepSize was given (read from XML above 0, or set in code).
  bool stepGiven{false};
  double aTol{1e-6};
  double rTol{1e-6};
  double dtMax{0.1};
  double tPlot{0};
  std::uint64_t plotIndex{0};
  StateType zTemp;
  talvix::Vec zJac, zd0, dtDiff;
  std::uint64_t nrSteps{0}, nrRHS{0}, nrJacs{0}, nrPlots{0}, nrSVs{0}, nrRoots{0}, nrDriftCorr{0};
};

template <class DOS> void BoostOdeintDOS<DOS>::initializeUsingXML(xercesc::DOMElement *element) {
  RootFindingIntegrator::initializeUsingXML(element);
  if constexpr (isControlled) {
    if (auto *e = child(element, "absoluteToleranceScalar")) aTol = toleranceScalar(e);
    if (auto *e = child(element, "relativeToleranceScalar")) {
      talvix::Vec r(1, talvix::INIT, toleranceScalar(e));
      checkRelativeTolerance(this->msg(Warn), e, r);
      rTol = r(0);
    }
    // 0 (what the editor writes for a ticked row) keeps the stepper's default.
    if (auto *e = child(element, "maximumStepSize")) dtMax = defaultAtZero(e, dtMax);
  } else {
    for (const char *name : {"absoluteToleranceScalar", "relativeToleranceScalar", "maximumStepSize"})
      if (child(element, name)) throwError(std::string(name) + " element used for an fixed step-size stepper.");
  }
  // 0 (what the editor writes for a ticked row) keeps the default.
  if (auto *e = child(element, "initialStepSize"))
    if (const double h = finiteAtLeastZeroAt(e); h > 0) setInitialStepSize(h);
}

template <class DOS> void BoostOdeintDOS<DOS>::checkSettings() const {
  RootFindingIntegrator::checkSettings();
  const std::string prefix = std::string("(BoostOdeintDOS_") + DOS::name + "::debugInit): ";
  auto positive = [](const char *name, double v) {
    const std::string above = settingAbove(name, v, 0);
    return above.empty() ? settingFinite(name, v) : above;
  };
  refuseFirstFailure(prefix, {positive("initialStepSize", dt0)});
  // The default step runs a span short enough for it (1e-6 s in 1e4 steps); a longer one is
  // refused before its first row.
  if (!isControlled && !stepGiven && (endTime - startTime) / dt0 > largestDefaultStepCount)
    throwError(prefix + "the fixed step of this stepper is its initialStepSize: its default " + admissibleText(dt0) +
               " would take " + admissibleText((endTime - startTime) / dt0) + " steps to the end time, more than " +
               admissibleText(largestDefaultStepCount) + "; a larger initialStepSize takes fewer");
  if constexpr (isControlled) {
    refuseFirstFailure(prefix, {positive("maximumStepSize", dtMax), settingAtLeast("absoluteToleranceScalar", aTol, 0),
                                settingFinite("absoluteToleranceScalar", aTol),
                                settingAtLeast("relativeToleranceScalar", rTol, 0),
                                settingFinite("relativeToleranceScalar", rTol),
                                // Both 0 accept no step.
                                settingAbove("absoluteToleranceScalar + relativeToleranceScalar", aTol + rTol, 0)});
  }
}

// A trial state refused by the model (trial_state_refusals.h) gives a rate that is not a number;
// the steppers' error tests may pass such a step, whose end is then not a number: subIntegrate
// takes it again shorter.
template <class DOS> void BoostOdeintDOS<DOS>::zd(const StateType &z, StateType &zdot, double t) {
  ++nrRHS;
  setSystemTo(t, z);
  this->trialRefusals.evaluate(
      system->getzSize(), system->getState().begin(), TrialStateRefusals::never,
      [&] { BoostOdeintHelper::assign(zdot, system->evalzd()); },
      [&] { std::fill(zdot.begin(), zdot.end(), std::numeric_limits<double>::quiet_NaN()); });
}

template <class DOS>
void BoostOdeintDOS<DOS>::jac(const StateType &x, JacobianType &J, double t, StateType &dfdt) {
  ++nrJacs;
  const int n = static_cast<int>(x.size());
  if (static_cast<int>(J.size1()) != n || static_cast<int>(J.size2()) != n) J.resize(n, n, false);
  DynamicSystemSolver &s = *system;
  setSystemTo(t, x);
  // Its differences are trial states as the stages are: one the model refuses leaves the
  // Jacobian not a number, and with it the step's end, which subIntegrate takes again shorter.
  const auto differences = [&] {
    BoostOdeintHelper::assign(zJac, x);
    BoostOdeintHelper::assign(zd0, s.evalzd());
    for (int i = 0; i < n; ++i) {
      zJac.e(i) += epsroot;
      BoostOdeintHelper::assign(s.getState(), zJac);
      s.resetUpToDate();
      const talvix::Vec &f = s.evalzd();
      for (int k = 0; k < n; ++k) J(k, i) = (f.e(k) - zd0.e(k)) * epsrootInv;
      zJac.e(i) -= epsroot;
    }
    setSystemTo(t + epsroot, zJac);
    const talvix::Vec &f = s.evalzd();
    if (dtDiff.size() != n) dtDiff.resize(n, talvix::NONINIT);
    for (int k = 0; k < n; ++k) dtDiff.e(k) = (f.e(k) - zd0.e(k)) * epsrootInv;
    BoostOdeintHelper::assign(dfdt, dtDiff);
  };
  const auto failed = [&] {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::fill(J.data().begin(), J.data().end(), nan);
    if (dfdt.size() != x.size()) dfdt.resize(x.size());
    std::fill(dfdt.begin(), dfdt.end(), nan);
  };
  this->trialRefusals.evaluate(n, s.getState().begin(), TrialStateRefusals::never, differences, failed);
}

template <class DOS> void BoostOdeintDOS<DOS>::preIntegrate() {
  debugInit();
  DynamicSystemSolver &s = sys();
  // Rosenbrock4's step-size control finds no step for an empty state: refused before any row.
  if constexpr (std::is_same_v<DOS, BoostOdeintHelper::Rosenbrock4>)
    if (s.getzSize() == 0) throwError("(BoostOdeintDOS_Rosenbrock4::preIntegrate): " + noStateText());
  nrSteps = nrRHS = nrJacs = nrPlots = nrSVs = nrRoots = nrDriftCorr = 0;
  s.setTime(startTime);
  const int nz = s.getzSize();
  if (initialState.size() != 0) {
    const int N = nz + s.getisSize();
    if (initialState.size() != N)
      throwError("BoostOdeintDOS:: size of z0 does not match, must be " + std::to_string(N) + ", but is " +
                 std::to_string(initialState.size()));
    this->warnOfOverriddenInitialValues();
    talvix::Vec z0(nz, talvix::NONINIT), is(N - nz, talvix::NONINIT);
    for (int i = 0; i < nz; ++i) z0.e(i) = initialState.e(i);
    for (int i = nz; i < N; ++i) is.e(i - nz) = initialState.e(i);
    BoostOdeintHelper::assign(zTemp, z0);
    s.setInternalState(is);
  } else
    BoostOdeintHelper::assign(zTemp, s.evalz0());
  BoostOdeintHelper::assign(s.getState(), zTemp);
  s.resetUpToDate();
  s.computeInitialCondition();
  ++nrPlots;
  s.plot();
  ++nrSVs;
  plotIndex = 1;
  tPlot = this->plotTimeAfter(startTime, startTime + plotStepSize, DBL_EPSILON * std::fabs(endTime));
  this->restartLookingHere(true);
  BoostOdeintHelper::assign(zTemp, s.getState());
  dos.reset(DOS::create(aTol, rTol, dtMax));
  dos->initialize(zTemp, startTime, dt0);
}

template <class DOS> void BoostOdeintDOS<DOS>::subIntegrate(double tStop) {
  if (!dos) throwError("(BoostOdeintDOS::subIntegrate): preIntegrate must come first");
  DynamicSystemSolver &s = *system;
  // Bounds relative to the magnitude of tStop: for a negative or zero end time a factor
  // 1 ± ε would move them to the wrong side and the loop would not end.
  const double eps = DBL_EPSILON;
  const double tLow = tStop - eps * std::fabs(tStop), tHigh = tStop + eps * std::fabs(tStop);
  const StepperSystem system_ = stepperSystem();
  while (dos->current_time() < tLow) {
    ++nrSteps;
    std::pair<double, double> step;
    try {
      step = dos->do_step(system_);
    } catch (const std::exception &) {
      this->trialRefusals.raiseKept();  // the stepper gave up on the refused trial states
      throw;
    }
    const double tOld = step.first, tNew = step.second;
    if (this->trialRefusals.any()) {
      const StateType &end = dos->current_state();
      if (!std::all_of(end.begin(), end.end(), [](double v) { return std::isfinite(v); })) {
        // Taken again from its start, shorter.
        const double half = this->trialRefusals.halvedRetake(tOld, tNew - tOld);
        zTemp = dos->previous_state();
        dos->initialize(zTemp, tOld, half);
        setSystemTo(tOld, zTemp);
        continue;
      }
      this->trialRefusals.forget();
    }
    setSystemTo(dos->current_time(), dos->current_state());
    double lastSet = dos->current_time();
    double t = tNew;
    ++nrSVs;
    rootFound = signChangedWRTsvLast(s.evalsv());
    const bool shownAtEnd = rootFound;
    double tR = tNew;
    const StepOutput dense(*dos, zTemp);
    if (!rootFound && s.getsvSize() > 0) {
      // A sign changed inside the step and back; the search leaves the system at the step's
      // end as the stepper has it.
      const auto toEnd = [&] { setSystemTo(dos->current_time(), dos->current_state()); };
      tR = this->signChangeWithinStep(tOld, tNew, dense, toEnd);
      rootFound = tR > tOld;
    }

    if (rootFound) {
      // The event time is the end of the final bracket, a time at which the sign has changed
      // and the step's dense output still holds.
      const double tE = this->locateEvent(tOld, tNew, tR, shownAtEnd, dense);
      lastSet = tE;
      ++nrSVs;
      const talvix::Vec &sv = s.evalsv();
      talvix::VecInt &jsv = s.getjsv();
      for (int i = 0; i < sv.size(); ++i) jsv.e(i) = svLast.e(i) * sv.e(i) < 0 ? 1 : 0;
      t = tE;
    }

    while (tPlot <= t + eps * std::fabs(t) && tPlot <= tHigh) {
      dos->calc_state(tPlot, zTemp);
      if (tPlot != lastSet) {
        setSystemTo(tPlot, zTemp);
        lastSet = tPlot;
      }
      ++nrPlots;
      s.plot();
      if (msgAct(Status) && status.due(tPlot + plotStepSize > endTime))
        msg(Status) << "t = " << tPlot << ", dt=" << dos->current_time_step() << "                    " << std::flush;
      s.updateInternalState();
      ++plotIndex;
      tPlot = this->plotTimeAfter(tPlot, startTime + static_cast<double>(plotIndex) * plotStepSize,
                                  DBL_EPSILON * std::fabs(endTime));
    }
    this->stopOnExitRequest(t);

    if (t >= tStop) {
      dos->calc_state(tStop, zTemp);
      setSystemTo(tStop, zTemp);
      dos->initialize(zTemp, tStop, dos->current_time_step());
      s.updateStopVectorParameters();
    } else if (rootFound) {
      dos->calc_state(t, zTemp);
      if (t != lastSet) setSystemTo(t, zTemp);
      if (plotOnRoot) {
        ++nrPlots;
        s.plot();
      }
      ++nrRoots;
      s.resetUpToDate();
      s.shift();
      if (plotOnRoot) {
        ++nrPlots;
        s.plot();
      }
      ++nrSVs;
      this->restartLookingHere(false);
      BoostOdeintHelper::assign(zTemp, s.getState());
      dos->initialize(zTemp, t, dos->current_time_step());
    } else {
      // Plot rows inside the step left the system at their times: back to the step's end,
      // where the next step (or the caller of subIntegrate) takes it.
      if (t != lastSet) setSystemTo(t, dos->current_state());
      const double gMax = toleranceForPositionConstraints, gdMax = toleranceForVelocityConstraints;
      // A step that entered or left a singular position of the constraints, or ended in
      // another decade of a passage's approach, is projected, as under the other codes
      // (RootFindingIntegrator::acceptedStep).
      const bool approaching = s.passageApproachStepEnded();
      const bool passage = s.enteredOrLeftSingularPosition() || approaching;
      if (gMax >= 0 || gdMax >= 0 || passage) {
        bool projected = false;
        if (passage || (gMax >= 0 && s.positionDriftCompensationNeeded(gMax))) {
          s.projectGeneralizedPositions(3, passage, approaching);
          s.projectGeneralizedVelocities(3);
          projected = true;
        } else if (gdMax >= 0 && s.velocityDriftCompensationNeeded(gdMax)) {
          s.projectGeneralizedVelocities(3);
          projected = true;
        }
        if (projected) {
          ++nrDriftCorr;
          BoostOdeintHelper::assign(zTemp, s.getState());
          dos->initialize(zTemp, t, dos->current_time_step());
        }
      }
      s.updateStopVectorParameters();
    }
    s.updateInternalState();
  }
}

template <class DOS> void BoostOdeintDOS<DOS>::postIntegrate() {
  std::ostream &info = msg(Info);
  info << std::endl << "Integration statistics:" << std::endl;
  info << "nrSteps     = " << nrSteps << std::endl;
  info << "nrRHS       = " << nrRHS << std::endl;
  info << "nrJacs      = " << nrJacs << std::endl;
  info << "nrPlots     = " << nrPlots << std::endl;
  info << "nrSVs       = " << nrSVs << std::endl;
  info << "nrRoots     = " << nrRoots << std::endl;
  info << "nrDriftCorr = " << nrDriftCorr << std::endl;
}

// The four instances are compiled once, in libjorvak.
extern template class BoostOdeintDOS<BoostOdeintHelper::RKDOPRI5>;
extern template class BoostOdeintDOS<BoostOdeintHelper::BulirschStoer>;
extern template class BoostOdeintDOS<BoostOdeintHelper::Euler>;
extern template class BoostOdeintDOS<BoostOdeintHelper::Rosenbrock4>;

} // namespace Jorvak

#endif
