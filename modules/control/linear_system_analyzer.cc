/*
 * Linearises a dynamic system numerically about an operating point and studies the linear model.
 * The order in execute matters because the steps hand data on through members: collectSignals sets
 * the sizes nu, ny and n, the two prepare steps check the settings against them, linearise fills
 * A, B, C and D, and the analyse methods derive modes and harmonic responses from those matrices.
 * The results are gathered before any animation starts and are published whether or not the
 * animations succeed.
 */
#include "modules/control/linear_system_analyzer.h"

#include <algorithm>
#include <cmath>

#include "kernel/core/admissible.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "kernel/numerics/epsroot.h"
#include "matrix/linear_algebra.h"
#include "modules/control/signal.h"
#include "modules/control/signal_function.h"
#include "modules/control/xml_reading.h"
#include "timeseries/file.h"

using namespace std;

namespace JorvakControl {

JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, LinearSystemAnalyzer)

namespace {

constexpr double twoPi = 6.283185307179586;

talvix::Vec readVector(xercesc::DOMElement *e) {
  talvix::VecV v;
  Jorvak::readMatrixText(e, v);
  return talvix::Vec(v);
}

// An absent child leaves v untouched, so a value set earlier in code survives.
void optionalVector(xercesc::DOMElement *element, const char *name, talvix::Vec &v) {
  if (auto *e = Xml::child(element, name)) v <<= readVector(e);
}

// Frequencies in Hz: each ≥ 0, the message naming the entry (1-based).
void requireFrequencies(const xercesc::DOMElement *e, const talvix::Vec &f) { Jorvak::requireEntriesAtLeast(e, f, 0); }

using VectorFunction = Jorvak::Function<talvix::VecV(double)>;

VectorFunction *optionalFunction(xercesc::DOMElement *element, const char *name) {
  return Xml::createOptional<VectorFunction>(element, name);
}

} // namespace

// Keeps the real part alone: an entry 3 - 4i becomes 3.
talvix::Vec fromComplex(const VecZ &x) {
  talvix::Vec r(x.size(), talvix::NONINIT);
  for (int i = 0; i < x.size(); ++i) r(i) = x(i).real();
  return r;
}

namespace {
// Element under which both excitation functions are installed; the analyzer holds it for its whole
// lifetime.
class FunctionOwner : public Jorvak::Element {
 public:
  FunctionOwner() : Element("LinearSystemAnalyzer") {}
};
} // namespace

LinearSystemAnalyzer::LinearSystemAnalyzer() : functionOwner(std::make_unique<FunctionOwner>()) {}

// Members are destroyed after the destructor body, so functionOwner still exists while the two
// functions installed under it are deleted. A function that was not given is null, which delete
// accepts.
LinearSystemAnalyzer::~LinearSystemAnalyzer() {
  delete excitationAmplitudeFunction;
  delete excitationPhaseFunction;
}

void LinearSystemAnalyzer::setExcitationAmplitudeFunction(VectorFunction *f) {
  Jorvak::install(excitationAmplitudeFunction, f, functionOwner.get(), "ExcitationAmplitudeFunction", "function");
}

void LinearSystemAnalyzer::setExcitationPhaseFunction(VectorFunction *f) {
  Jorvak::install(excitationPhaseFunction, f, functionOwner.get(), "ExcitationPhaseFunction", "function");
}

// Checks here what can be judged from the XML alone, such as signs, order and whole numbers. Sizes
// that depend on the system have to wait until execute knows nu and n.
void LinearSystemAnalyzer::initializeUsingXML(xercesc::DOMElement *element) {
  Solver::initializeUsingXML(element);
  if (auto *e = Xml::child(element, "initialTime")) {
    initialTime = Plexary::wrapElement(e)->getText<double>();
    Jorvak::requireFinite(e, initialTime);
  }
  optionalVector(element, "initialState", initialState);
  optionalVector(element, "initialInput", initialInput);
  Xml::optionalAtLeast(element, "minimumNaturalFrequency", 0, minimumNaturalFrequency);
  Xml::optionalAtLeast(element, "maximumNaturalFrequency", 0, maximumNaturalFrequency);
  // An empty band finds no mode.
  Jorvak::requireOrdered(Xml::child(element, "minimumNaturalFrequency"), minimumNaturalFrequency,
                         Xml::child(element, "maximumNaturalFrequency"), maximumNaturalFrequency);
  Xml::optionalValue(element, "normalModeScaleFactor", normalModeScaleFactor);
  optionalVector(element, "normalModeScale", normalModeScale);
  if (auto *e = Xml::child(element, "excitationFrequencies")) {
    excitationFrequencies <<= readVector(e);
    // Given, it asks for a frequency response: none at all would be a silent, empty analysis.
    if (excitationFrequencies.size() == 0) Jorvak::refuseAt(e, "must hold at least one frequency (in Hz)");
    requireFrequencies(e, excitationFrequencies);
  }
  setExcitationAmplitudeFunction(optionalFunction(element, "excitationAmplitudeFunction"));
  setExcitationPhaseFunction(optionalFunction(element, "excitationPhaseFunction"));
  if (auto *e = Xml::child(element, "visualizeNormalModes")) {
    visualizeNormalModes = true;
    if (auto *m = Xml::child(e, "modeNumbers")) {
      const talvix::Vec numbers = readVector(m);
      modeNumbers.clear();
      for (int i = 0; i < numbers.size(); ++i) {
        // The entries arrive as doubles, so 2.5 has to be refused before the cast below would cut
        // it to 2.
        if (numbers(i) != std::floor(numbers(i)))
          Jorvak::refuseAt(m, "must hold whole numbers, not " + Jorvak::admissibleText(numbers(i)));
        // Modes are counted from 1.
        Jorvak::requireAtLeast(m, numbers(i), 1);
        modeNumbers.push_back(static_cast<int>(numbers(i)));
      }
    }
  }
  if (auto *e = Xml::child(element, "visualizeFrequencyResponse")) {
    visualizeFrequencyResponse = true;
    if (auto *r = Xml::child(e, "frequencyRange")) {
      const talvix::Vec range = readVector(r);
      if (range.size() != 2)
        throw Plexary::DOMEvalException("'frequencyRange' must hold two values (lower and upper bound in Hz), not " +
                                          to_string(range.size()),
                                        r);
      requireFrequencies(r, range);
      // The negated comparison also refuses NaN, which `range(0) > range(1)` would let through.
      // Equal bounds pass.
      if (!(range(0) <= range(1)))
        Jorvak::refuseAt(r, "must be ordered [lower; upper], not [" + Jorvak::admissibleText(range(0)) + "; " +
                              Jorvak::admissibleText(range(1)) + "]");
      frequencyRange[0] = range(0);
      frequencyRange[1] = range(1);
    }
  }
  if (auto *e = Xml::child(element, "visualizeSuperposedSolution")) {
    visualizeSuperposedSolution = true;
    auto *array = Xml::required(e, "frequencyAmplitudePhaseArray");
    frequencyAmplitudePhaseArray.clear();
    auto *first = array->getFirstElementChild();
    // Each sibling from the first `ele` on yields one matrix, and execute later demands one matrix
    // per input component. With no child, or a different first one, the array stays empty and
    // execute skips that size check.
    if (first && Plexary::wrapElement(first)->getTagName() == controlNamespace % "ele") {
      for (auto *m = first; m; m = m->getNextElementSibling()) {
        talvix::MatV rows;
        Jorvak::readMatrixText(m, rows);
        // A matrix without rows is accepted whatever its column count; it still takes its place in
        // the array, so the matrices after it keep their input component.
        if (rows.rows() > 0 && rows.cols() != 3)
          throw Plexary::DOMEvalException("A frequency-amplitude-phase matrix must have three columns (frequency in "
                                          "Hz, amplitude, phase in rad), not " +
                                            to_string(rows.cols()),
                                          m);
        // The first column holds the frequencies (in Hz).
        for (int k = 0; k < rows.rows(); ++k)
          if (!(rows(k, 0) >= 0))
            Jorvak::refuseAt(m, Jorvak::settingAtLeast("row " + to_string(k + 1) + " frequency", rows(k, 0), 0));
        frequencyAmplitudePhaseArray.push_back(rows);
      }
    }
    Xml::optionalAtLeast(e, "timeSpan", 0, timeSpan);
    Xml::optionalValue(e, "includeTransientSolution", includeTransientSolution);
  }
  Xml::optionalValue(element, "plotStepSize", plotStepSize);
  if (auto *e = Xml::child(element, "loops")) {
    const double count = Plexary::wrapElement(e)->getText<double>();
    // The upper bound keeps the cast below within a 32-bit int, which ends at 2147483647. Reading
    // a double first lets 2.5 be refused instead of truncated.
    Jorvak::requireWithin(e, count, 0, 1e9);
    if (count != std::floor(count)) Jorvak::refuseAt(e, "must be a whole number, not " + Jorvak::admissibleText(count));
    loops = static_cast<int>(count);
  }
}

void LinearSystemAnalyzer::fail(const string &what) const { throwError("(LinearSystemAnalyzer::execute): " + what); }

void LinearSystemAnalyzer::execute() {
  if (!system) throwError("(LinearSystemAnalyzer::execute): no system to analyse");
  collectSignals();
  prepareOperatingPoint();
  prepareExcitationFunctions();
  if (!frequencyAmplitudePhaseArray.empty() && static_cast<int>(frequencyAmplitudePhaseArray.size()) != nu)
    fail("size of frequency amplitude phase array does not match, must be " + to_string(nu) + ", but is " +
         to_string(frequencyAmplitudePhaseArray.size()) + ".");
  linearise();
  analyseModes();
  analyseFrequencyResponse();
  // Taken before the animations, so that both paths below have the complete analysis to publish.
  // Only one of them moves from it.
  PendingResults results = writeResults();
  try {
    // Reset only now, because linearise has already used initialTime as the time of the operating
    // point.
    initialTime = 0;
    checkAnimations();
    if (visualizeNormalModes) animateNormalModes();
    if (visualizeFrequencyResponse) animateFrequencyResponses();
    if (!frequencyAmplitudePhaseArray.empty() || visualizeSuperposedSolution) prepareSuperposedSolution();
    if (visualizeSuperposedSolution) animateSuperposedSolution();
  } catch (...) {
    // The analysis itself is complete: an animation that fails or is interrupted still
    // leaves its files.
    publishResults(std::move(results), true);
    throw;
  }
  publishResults(std::move(results), false);
}

// Rebuilds the lists from scratch, so a repeated call does not count signals twice. The order of
// the links fixes the numbering of the components: sources of size 2 and 1 give nu = 3, and
// component 2 is the only entry of the second source. The sizes set here shape all matrices built
// later.
void LinearSystemAnalyzer::collectSignals() {
  inputs.clear();
  inputValues.clear();
  outputs.clear();
  nu = ny = 0;
  for (auto *link : system->getLinks()) {
    if (auto *source = dynamic_cast<ExternSignalSource *>(link)) {
      inputs.push_back(source);
      inputValues.emplace_back(source->getSignalSize(), talvix::NONINIT);
      nu += source->getSignalSize();
    } else if (auto *sink = dynamic_cast<ExternSignalSink *>(link)) {
      outputs.push_back(sink);
      ny += sink->getSignalSize();
    }
  }
  n = system->getzSize();
}

// A given initialState holds the n states followed by the internal states: with n = 4 and two
// internal states it needs 6 entries, of which 0 to 3 go to z0 and 4 and 5 to the system. Without
// one, the system's own initial state is used. A missing input becomes zero for all nu components.
void LinearSystemAnalyzer::prepareOperatingPoint() {
  if (initialState.size() > 0) {
    const int is = system->getisSize();
    if (initialState.size() != n + is)
      fail("size of z0 does not match, must be " + to_string(n + is) + ", but is " + to_string(initialState.size()) +
           ".");
    z0 <<= talvix::Vec(n, talvix::NONINIT);
    for (int i = 0; i < n; ++i) z0(i) = initialState(i);
    if (is > 0) {
      talvix::Vec internal(is, talvix::NONINIT);
      for (int i = 0; i < is; ++i) internal(i) = initialState(n + i);
      system->setInternalState(internal);
      system->setNextInternalState(internal);
    }
  } else
    z0 <<= system->evalz0();
  if (initialInput.size() == 0)
    initialInput <<= talvix::Vec(nu, talvix::INIT, 0.);
  else if (initialInput.size() != nu)
    fail("size of u0 does not match, must be " + to_string(nu) + ", but is " + to_string(initialInput.size()) + ".");
}

// Without excitation frequencies there is no response to compute, and the functions are neither
// required nor initialised. Otherwise the amplitude function is mandatory, the phase function
// optional, and each must return nu values, one per input component.
void LinearSystemAnalyzer::prepareExcitationFunctions() {
  if (excitationFrequencies.size() == 0) return;
  if (!excitationAmplitudeFunction) fail("excitation amplitude function must be defined");
  const auto prepare = [this](VectorFunction *f, const char *what) {
    const int size = f->getRetSize().first;
    if (size != nu)
      fail(string("size of excitation ") + what + " function does not match, must be " + to_string(nu) +
           ", but is " + to_string(size) + ".");
    f->setDynamicSystemSolver(system);
    f->init(Jorvak::Element::preInit, Jorvak::InitConfigSet());
  };
  prepare(excitationAmplitudeFunction, "amplitude");
  if (excitationPhaseFunction) prepare(excitationPhaseFunction, "phase");
  amplitude <<= talvix::VecV(nu, talvix::INIT, 0.);
  // Stays zero throughout the analysis when no phase function is given.
  phase <<= talvix::VecV(nu, talvix::INIT, 0.);
}

void LinearSystemAnalyzer::setSignal(ExternSignalSource *source, const talvix::VecV &value) { source->setSignal(value); }

// Writes the signals of all sinks one after another into the member y and returns a reference to
// it, so the next call overwrites the result. y must already have ny entries: sinks of size 3 and
// 1 fill y(0) to y(2) and y(3).
const talvix::Vec &LinearSystemAnalyzer::evalOutput() {
  int k = 0;
  for (auto *sink : outputs) {
    const auto &s = sink->evalSignal();
    for (int j = 0; j < s.size(); ++j) y(k++) = s(j);
  }
  return y;
}

// Builds the matrices by forward differences: one state or input at a time is shifted by h, and
// the change of zd or y divided by h gives one column. For zd = -2 z this yields (-2 (z0 + h) + 2
// z0) / h = -2. After each shift resetUpToDate must run, or the system could return values cached
// for the previous point.
void LinearSystemAnalyzer::linearise() {
  talvix::Vec &z = system->getState();
  system->setTime(initialTime);
  for (int i = 0; i < n; ++i) z(i) = z0(i);
  setInputs([this](int k) { return initialInput(k); });
  system->resetUpToDate();
  system->computeInitialCondition();
  // Read back because computing the initial condition may change the state; the differences must
  // be taken about the point actually reached.
  for (int i = 0; i < n; ++i) z0(i) = z(i);
  system->resetUpToDate();
  talvix::Vec zd0;
  zd0 <<= system->evalzd();
  y <<= talvix::Vec(ny, talvix::NONINIT);
  // Kept apart from y, which each later evalOutput call overwrites.
  y0 <<= evalOutput();
  const double h = Jorvak::epsroot;

  A <<= talvix::SqrMat(n, talvix::NONINIT);
  C <<= talvix::Mat(ny, n, talvix::NONINIT);
  B <<= talvix::Mat(n, nu, talvix::NONINIT);
  D <<= talvix::Mat(ny, nu, talvix::NONINIT);
  for (int i = 0; i < n; ++i) {
    z(i) = z0(i) + h;
    system->resetUpToDate();
    const talvix::Vec &zd = system->evalzd();
    for (int r = 0; r < n; ++r) A(r, i) = (zd(r) - zd0(r)) / h;
    // Restores the stored value rather than subtracting h, so that no rounding error is carried
    // into the next column.
    z(i) = z0(i);
  }
  for (int k = 0; k < nu; ++k) {
    setInputs([this, k, h](int c) { return c == k ? initialInput(c) + h : initialInput(c); });
    system->resetUpToDate();
    const talvix::Vec &zd = system->evalzd();
    for (int r = 0; r < n; ++r) B(r, k) = (zd(r) - zd0(r)) / h;
    evalOutput();
    for (int r = 0; r < ny; ++r) D(r, k) = (y(r) - y0(r)) / h;
    // Puts the input back to the operating point; the loop for C below relies on this, since it
    // shifts states only.
    setInputs([this](int c) { return initialInput(c); });
  }
  for (int i = 0; i < n; ++i) {
    z(i) = z0(i) + h;
    system->resetUpToDate();
    evalOutput();
    for (int r = 0; r < ny; ++r) C(r, i) = (y(r) - y0(r)) / h;
    z(i) = z0(i);
  }
  // The last evaluation belonged to a shifted state, so its cached values must not be reused for
  // the restored one.
  system->resetUpToDate();
}

// Finds the oscillating modes from the eigenvalues of A. Each mode is stored as its frequency in
// Hz and the column of its eigenvector in V.
void LinearSystemAnalyzer::analyseModes() {
  const int info = talvix::eigvec(A, V, w);
  // A failed decomposition leaves V and w undefined: no mode may be built from them.
  if (info != 0) fail("the eigenvalue solver (dgeev) failed with info=" + to_string(info));
  modes.clear();
  // Stops one short of n because w(i + 1) is read. A conjugate pair makes one mode and advances by
  // two, so its second half is not tested again.
  for (int i = 0; i < n - 1;) {
    const Complex lambda = w(i);
    const double omega = std::fabs(lambda.imag());
    // The limits are in Hz and omega in rad/s, hence the factor 2π: limits of 0.5 and 2 accept
    // omega from about 3.14 to 12.57, so an eigenvalue -0.1 + 6.283i passes and is stored as about
    // 1 Hz. Exact equality works since dgeev returns the two halves of a pair next to each other
    // with matching parts.
    if (twoPi * minimumNaturalFrequency <= omega && omega <= twoPi * maximumNaturalFrequency &&
        w(i + 1).real() == lambda.real() && w(i + 1).imag() == -lambda.imag()) {
      modes.emplace_back(lambda.imag() * 0.5 / M_PI, i);
      i += 2;
    } else
      ++i;
  }
  // Orders the modes by frequency. The column index travels along in the pair, so the eigenvector
  // is still found after sorting.
  std::sort(modes.begin(), modes.end());
  const int nm = static_cast<int>(modes.size());
  if (normalModeScale.size() == 0) {
    if (nm > 0) normalModeScale <<= talvix::Vec(nm, talvix::INIT, 1.);
  } else if (normalModeScale.size() != nm) {
    msg(Warn) << "LinearSystemAnalyzer: size of mode scale does not match number of modes!" << endl;
    // A short list is filled up with ones: [2] for three modes becomes [2, 1, 1]. Of a list that
    // is too long, the surplus entries are simply not read.
    if (normalModeScale.size() < nm) {
      talvix::Vec s(nm, talvix::INIT, 1.);
      for (int k = 0; k < normalModeScale.size(); ++k) s(k) = normalModeScale(k);
      normalModeScale <<= s;
    }
  }
  stateModes <<= MatZ(n, nm, talvix::NONINIT);
  // Starts at zero because the loop below accumulates C times the scaled eigenvector. No D term
  // appears, as a free vibration has no input.
  outputModes <<= MatZ(ny, nm, talvix::INIT, Complex(0));
  for (int k = 0; k < nm; ++k) {
    const double factor = normalModeScaleFactor * normalModeScale(k);
    for (int r = 0; r < n; ++r) stateModes(r, k) = factor * V(r, modes[k].second);
    for (int r = 0; r < ny; ++r)
      for (int c = 0; c < n; ++c) outputModes(r, k) += C(r, c) * stateModes(c, k);
  }
}

// Solves (iΩ I - A) x = B U for each excitation frequency and forms the output C x + D U. With one
// state, A = -2, B = 1, U = 1 and Ω = 2, M is 2 + 2i and x = 0.25 - 0.25i, an amplitude of about
// 0.354.
void LinearSystemAnalyzer::analyseFrequencyResponse() {
  const int nf = excitationFrequencies.size();
  stateResponses <<= MatZ(n, nf, talvix::NONINIT);
  outputResponses <<= MatZ(ny, nf, talvix::INIT, Complex(0));
  // The response matrices have already been given zero columns, so no responses of an earlier run
  // remain.
  if (nf == 0) return;
  SqrMatZ M(n, talvix::NONINIT);
  VecZ U(nu, talvix::NONINIT), BU(n, talvix::NONINIT);
  for (int k = 0; k < nf; ++k) {
    const double f = excitationFrequencies(k);
    amplitude <<= (*excitationAmplitudeFunction)(f);
    if (excitationPhaseFunction) phase <<= (*excitationPhaseFunction)(f);
    const double Omega = twoPi * f;
    // Only the diagonal receives the imaginary part Ω; all other entries are the plain real -A(r,
    // c).
    for (int c = 0; c < n; ++c)
      for (int r = 0; r < n; ++r) M(r, c) = Complex(-A(r, c), r == c ? Omega : 0.);
    // This is amplitude times e^(-i phase): amplitude 2 with phase π/2 gives U = -2i, so a
    // positive phase means a lag.
    for (int j = 0; j < nu; ++j) U(j) = Complex(amplitude(j) * std::cos(phase(j)), -amplitude(j) * std::sin(phase(j)));
    for (int r = 0; r < n; ++r) {
      BU(r) = 0;
      for (int j = 0; j < nu; ++j) BU(r) += B(r, j) * U(j);
    }
    const VecZ x = talvix::slvLU(M, BU);
    for (int r = 0; r < n; ++r) stateResponses(r, k) = x(r);
    for (int r = 0; r < ny; ++r) {
      for (int c = 0; c < n; ++c) outputResponses(r, k) += C(r, c) * x(c);
      // The direct part of the input acts on the output without passing through the states, so it
      // is added separately.
      for (int j = 0; j < nu; ++j) outputResponses(r, k) += D(r, j) * U(j);
    }
  }
}

} // namespace JorvakControl
