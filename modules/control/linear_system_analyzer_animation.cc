// The animations of the linear system analyzer: normal modes, steady-state responses and a
// superposed time solution, plotted frame by frame through the system's own plot output on
// one running time axis (initialTime).
#include <algorithm>
#include <cmath>

#include "kernel/core/admissible.h"
#include "kernel/core/dynamic_system_solver.h"
#include "matrix/linear_algebra.h"
#include "modules/control/linear_system_analyzer.h"
#include "modules/control/signal.h"

using namespace std;

namespace JorvakControl {

namespace {
constexpr double twoPi = 6.283185307179586;
}

// The time is set and the caches are marked stale before plotting, so that the plot is evaluated
// from the state and inputs the caller has just written. Without resetUpToDate, quantities cached
// for the previous frame could be plotted again.
bool LinearSystemAnalyzer::frame(double t) {
  // The request ends the animation it comes in; the first frame of any later one ends the
  // run with the kernel's error.
  const bool askedBefore = system->getIntegratorExitRequest();
  system->setTime(t);
  system->resetUpToDate();
  system->plot();
  system->checkExitRequest();
  if (askedBefore)
    system->throwError("Jorvak: Integrator has not stopped integration! Terminate NOW by throwing an exception!");
  return system->getIntegratorExitRequest();
}

template <class F>
bool LinearSystemAnalyzer::frameLoop(double t0, double length, F fill) {
  // The extra step lets the loop reach the end of the span: with t0 = 0, length = 1 and a step of
  // 0.25, end is 1.25 and the frames fall at 0, 0.25, 0.5, 0.75 and 1. With a step of 0.3 the last
  // frame is at about 1.2, past the span.
  const double end = (t0 + length) + plotStepSize;
  for (double t = t0; t < end; t += plotStepSize) {
    fill(t);
    if (frame(t)) return true;
  }
  return false;
}

// Refused before the first frame: a step of zero, a frequency of zero or an endless span would
// never reach the end of a frame loop.
void LinearSystemAnalyzer::checkAnimations() {
  const bool responses = visualizeFrequencyResponse && excitationFrequencies.size() > 0;
  if (!visualizeNormalModes && !responses && !visualizeSuperposedSolution) return;
  // Written as a negated comparison so that NaN is refused as well as zero and negative steps.
  if (!(plotStepSize > 0)) fail(Jorvak::settingAbove("plotStepSize", plotStepSize, 0) + " (an animation steps by it)");
  // The quotient is the length of the animation in seconds. A tiny positive frequency can overflow
  // it: 5 loops at 1e-310 Hz give infinity, which is refused like zero.
  const auto animated = [this](double f) { return f > 0 && std::isfinite(loops / f); };
  if (visualizeNormalModes) {
    const int nm = static_cast<int>(modes.size());
    // An empty list selects all modes and is filled in place, because animateNormalModes walks
    // this same member. Numbers count from 1 in ascending natural frequency; with no modes the
    // list stays empty and nothing is animated.
    if (modeNumbers.empty())
      for (int m = 1; m <= nm; ++m) modeNumbers.push_back(m);
    else {
      // The range must be checked before the loop below, which indexes normalModeScale and modes
      // with m - 1.
      const auto [lo, hi] = std::minmax_element(modeNumbers.begin(), modeNumbers.end());
      if (*lo < 1 || *hi > nm)
        fail("mode numbers do not match, must be within the range [1," + to_string(nm) + "]");
    }
    // A mode whose scale is not positive is skipped by animateNormalModes, so its frequency does
    // not matter here.
    for (int m : modeNumbers)
      if (normalModeScale(m - 1) > 0 && !animated(modes[m - 1].first))
        fail("mode " + to_string(m) + " has the natural frequency " + Jorvak::admissibleText(modes[m - 1].first) +
             " Hz and cannot be animated; raise minimumNaturalFrequency above it");
  }
  if (responses)
    for (int k = 0; k < excitationFrequencies.size(); ++k) {
      const double f = excitationFrequencies(k);
      // The same range test as in animateFrequencyResponses: a frequency outside it is never
      // animated and so may have any value. With the default lower bound of 0, an entry of 0 Hz
      // lies inside and is refused.
      if (frequencyRange[0] <= f && f <= frequencyRange[1] && !animated(f)) {
        const std::string name = "excitationFrequencies entry " + to_string(k + 1);
        fail(f > 0 ? name + " (" + Jorvak::admissibleText(f) + " Hz) is too low to be animated"
                   : Jorvak::settingAbove(name, f, 0) + " Hz: a frequency within frequencyRange is animated");
      }
    }
  if (visualizeSuperposedSolution && !std::isfinite(timeSpan))
    fail(Jorvak::settingFinite("timeSpan", timeSpan) + " (the superposed solution runs over it)");
}

void LinearSystemAnalyzer::animateNormalModes() {
  // A reference to the system's own state: what the frame loop writes into z is what the next plot
  // shows.
  talvix::Vec &z = system->getState();
  for (int m : modeNumbers) {
    const int k = m - 1;
    if (!(normalModeScale(k) > 0)) continue;
    const double f = modes[k].first;
    // P covers the requested number of periods, for example 5 loops at 2 Hz last 2.5 s.
    const double Omega = twoPi * f, P = loops / f, t0 = initialTime;
    const bool stopped = frameLoop(t0, P, [&](double t) {
      const Complex e = std::exp(Complex(0, Omega * t));
      // The real part of the complex mode times exp(iΩt), added to the operating point. Since t is
      // the running time and not the time since t0, a mode need not start at phase zero.
      for (int i = 0; i < n; ++i) z(i) = z0(i) + (stateModes(i, k) * e).real();
    });
    if (stopped) return;
    // The next animation starts one step after this span: t0 = 0, P = 2.5 and a step of 0.01 give
    // 2.51, so the time axis keeps rising. After an exit request this is not reached.
    initialTime = t0 + (plotStepSize + P);
  }
}

void LinearSystemAnalyzer::animateFrequencyResponses() {
  talvix::Vec &z = system->getState();
  for (int k = 0; k < excitationFrequencies.size(); ++k) {
    const double f = excitationFrequencies(k);
    if (!(frequencyRange[0] <= f && f <= frequencyRange[1])) continue;
    amplitude <<= (*excitationAmplitudeFunction)(f);
    if (excitationPhaseFunction) phase <<= (*excitationPhaseFunction)(f);
    const double Omega = twoPi * f, P = loops / f, t0 = initialTime;
    // The result is not used: after an exit request the next animated frequency, if there is one,
    // ends the run in its first frame.
    frameLoop(t0, P, [&](double t) {
      // The inputs follow the same excitation the response belongs to, so that plotted signals and
      // state agree in each frame.
      setInputs([&](int j) { return amplitude(j) * std::cos(Omega * t - phase(j)); });
      const Complex e = std::exp(Complex(0, Omega * t));
      for (int i = 0; i < n; ++i) z(i) = z0(i) + (stateResponses(i, k) * e).real();
    });
    initialTime = t0 + (plotStepSize + P);
  }
}

// The particular responses (iΩ, Z) of every row of the frequency-amplitude-phase list and
// their sum; an empty list gives none and a zero sum.
void LinearSystemAnalyzer::prepareSuperposedSolution() {
  Zsum <<= VecZ(n, talvix::INIT, Complex(0));
  particular.clear();
  VecZ U(nu, talvix::INIT, Complex(0)), BU(n, talvix::NONINIT);
  SqrMatZ M(n, talvix::NONINIT);
  // Entry j of the list holds the excitations of input component j, one row each of frequency in
  // Hz, amplitude and phase.
  for (int j = 0; j < static_cast<int>(frequencyAmplitudePhaseArray.size()); ++j) {
    const talvix::MatV &rows = frequencyAmplitudePhaseArray[j];
    for (int r = 0; r < rows.rows(); ++r) {
      const double Omega = twoPi * rows(r, 0), a = rows(r, 1), phi = rows(r, 2);
      // U = a exp(-iφ), so that the real part of U exp(iΩt) is a cos(Ωt - φ). For a = 2 and φ =
      // π/2, U is about -2i and the input is 2 sin(Ωt).
      U(j) = Complex(a * std::cos(phi), -a * std::sin(phi));
      // Inserting Z exp(iΩt) into dz/dt = A z + B u gives (iΩ I - A) Z = B U; M is that matrix,
      // rebuilt for each row because Ω changes.
      for (int c = 0; c < n; ++c)
        for (int i = 0; i < n; ++i) M(i, c) = Complex(-A(i, c), i == c ? Omega : 0.);
      // Each row excites one input alone, so column j of B is enough; linearity allows the
      // separate responses to be added.
      for (int i = 0; i < n; ++i) BU(i) = B(i, j) * U(j);
      VecZ Z;
      Z <<= talvix::slvLU(M, BU);
      for (int i = 0; i < n; ++i) Zsum(i) += Z(i);
      // Z is moved from here, so it has to be added to Zsum first.
      particular.emplace_back(Complex(0, Omega), std::move(Z));
    }
    U(j) = 0;
  }
}

void LinearSystemAnalyzer::animateSuperposedSolution() {
  talvix::Vec &z = system->getState();
  VecZ c, e(n, talvix::NONINIT);
  if (includeTransientSolution) {
    // The coefficients of the homogeneous part do not depend on t: solved once.
    VecZ rhs(n, talvix::NONINIT);
    // From V c + Zsum = z0: at t = 0 the homogeneous and particular parts together give the
    // operating point.
    for (int i = 0; i < n; ++i) rhs(i) = Complex(z0(i)) - Zsum(i);
    c <<= talvix::slvLU(V, rhs);
  }
  frameLoop(initialTime, timeSpan, [&](double t) {
    setInputs([&](int j) {
      // An empty list means no excitation; indexing it with j would read past its end.
      if (frequencyAmplitudePhaseArray.empty()) return 0.;
      const talvix::MatV &rows = frequencyAmplitudePhaseArray[j];
      double u = 0;
      for (int r = 0; r < rows.rows(); ++r) u += rows(r, 1) * std::cos(twoPi * rows(r, 0) * t - rows(r, 2));
      return u;
    });
    // The products c(l) exp(w(l) t) are the same for all state rows, so they are computed once per
    // frame.
    if (includeTransientSolution)
      for (int l = 0; l < n; ++l) e(l) = c(l) * std::exp(w(l) * t);
    for (int i = 0; i < n; ++i) {
      if (includeTransientSolution) {
        Complex s = 0;
        for (int l = 0; l < n; ++l) s += V(i, l) * e(l);
        z(i) = s.real();
      } else
        z(i) = z0(i);
      for (const auto &[iOmega, Z] : particular) z(i) += (Z(i) * std::exp(iOmega * t)).real();
    }
  });
}

} // namespace JorvakControl
