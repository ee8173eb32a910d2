#ifndef JORVAK_CONTROL_LINEAR_SYSTEM_ANALYZER_H
#define JORVAK_CONTROL_LINEAR_SYSTEM_ANALYZER_H

// LinearSystemAnalyzer: a solver that takes an integrator's place and, in one execute,
// treats the system as linear about an operating point:
//   dz/dt = A z + B u,  y = C z + D u
// with u the external signal sources and y the external signal sinks among the top-level
// system's own links. A, B, C, D come from one-sided forward differences of step epsroot.
// Then it computes the eigenvalues of A, the vibration modes (conjugate pairs within the
// natural-frequency bounds, ascending), the complex steady-state responses at the excitation
// frequencies, writes inputtable.asc, outputtable.asc and linear_system_analysis.h5 into the
// working directory, and on request animates modes, responses and a superposed time solution
// through the system's ordinary plot output.
//
// Every failure is a JorvakError with the analyzer's XML location. execute runs once; its
// cost is n + n_u + 1 state derivatives and output evaluations, one dense eigen
// decomposition and one complex LU solve per excitation frequency, then one system plot per
// animation frame.

#include <complex>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/core/function.h"
#include "kernel/core/solver.h"
#include "modules/control/export.h"

namespace H5 {
class File;
}

namespace JorvakControl {

class ExternSignalSource;
class ExternSignalSink;

using Complex = std::complex<double>;
using VecZ = talvix::Vector<talvix::Ref, Complex>;
using SqrMatZ = talvix::SquareMatrix<talvix::Ref, Complex>;
using MatZ = talvix::Matrix<talvix::General, talvix::Ref, talvix::Ref, Complex>;

//! The real parts of a complex vector.
JORVAK_CONTROL_EXPORT talvix::Vec fromComplex(const VecZ &x);

class JORVAK_CONTROL_EXPORT LinearSystemAnalyzer : public Jorvak::Solver {
 public:
  LinearSystemAnalyzer();
  ~LinearSystemAnalyzer() override;
  LinearSystemAnalyzer(const LinearSystemAnalyzer &) = delete;
  LinearSystemAnalyzer &operator=(const LinearSystemAnalyzer &) = delete;

  void execute() override;
  //! Records the element's location (errors of execute carry it), then reads the optional
  //! settings; a frequencyRange of other than two values, a frequency-amplitude-phase matrix
  //! of other than three columns and a visualizeSuperposedSolution without its array are
  //! errors located at the element concerned.
  void initializeUsingXML(xercesc::DOMElement *element) override;
  //! The initialState as read (state, then internal state); empty when not given.
  const talvix::Vec &getInitialState() const override { return initialState; }

  void setInitialTime(double t) { initialTime = t; }
  void setInitialState(const talvix::Vec &z) { initialState <<= z; }
  void setInitialInput(const talvix::Vec &u) { initialInput <<= u; }
  void setNaturalFrequencyRange(double minimum, double maximum) {
    minimumNaturalFrequency = minimum;
    maximumNaturalFrequency = maximum;
  }
  void setExcitationFrequencies(const talvix::Vec &f) { excitationFrequencies <<= f; }
  //! Takes ownership (a previous function is deleted), as every owning slot does
  //! (kernel/core/owned.h): the analyser's stand-in element becomes the function's parent.
  void setExcitationAmplitudeFunction(Jorvak::Function<talvix::VecV(double)> *f);
  void setExcitationPhaseFunction(Jorvak::Function<talvix::VecV(double)> *f);
  void setPlotStepSize(double dt) { plotStepSize = dt; }
  void setLoops(int n) { loops = n; }
  void setVisualizeNormalModes(bool on) { visualizeNormalModes = on; }
  void setModeNumbers(const std::vector<int> &numbers) { modeNumbers = numbers; }
  void setVisualizeFrequencyResponse(bool on) { visualizeFrequencyResponse = on; }

  //! The running time after execute: where a next animation would start.
  double getInitialTime() const { return initialTime; }

 private:
  // ---- steps of execute ----
  void collectSignals();
  void prepareOperatingPoint();
  void prepareExcitationFunctions();
  void linearise();
  void analyseModes();
  void analyseFrequencyResponse();
  //! The three result files, each written whole under a temporary name beside its own
  //! (linear_system_analyzer_files.cc); the result file stays open for the animations.
  class ResultFiles;
  struct ResultFilesDeleter {
    void operator()(ResultFiles *files) const;
  };
  using PendingResults = std::unique_ptr<ResultFiles, ResultFilesDeleter>;
  PendingResults writeResults() const;
  //! Closes the result file and gives the three files their names, the result file first.
  //! A failure is an error, or with `afterError` a warning (the error in flight says more);
  //! files not yet renamed then keep the last run's content.
  void publishResults(PendingResults results, bool afterError);
  void writeResultFile(H5::File &file) const;
  void checkAnimations();
  void animateNormalModes();
  void animateFrequencyResponses();
  void prepareSuperposedSolution();
  void animateSuperposedSolution();

  // ---- helpers ----
  //! Caches invalidated; the output vector of the sinks in sink order.
  const talvix::Vec &evalOutput();
  //! Every input component k set to value(k); allocates nothing.
  template <class F>
  void setInputs(F value) {
    int k = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
      talvix::VecV &s = inputValues[i];
      for (int j = 0; j < s.size(); ++j) s(j) = value(k++);
      setSignal(inputs[i], s);
    }
  }
  static void setSignal(ExternSignalSource *source, const talvix::VecV &value);
  //! One plot at t with state z; true when the system's exit request is flagged after it.
  bool frame(double t);
  //! Frames t0, t0 + dt, ... while t < (t0 + length) + dt; fill(t) writes the state (and
  //! inputs) of a frame. True when a frame found the exit request flagged.
  template <class F>
  bool frameLoop(double t0, double length, F fill);
  [[noreturn]] void fail(const std::string &what) const;

  // The analyser is no element: this one stands for it as the parent of the functions it owns,
  // so that a parent always is the one owner (another owner refuses them, the analyser theirs).
  std::unique_ptr<Jorvak::Element> functionOwner;
  // ---- settings ----
  double initialTime{0};
  double minimumNaturalFrequency{0.01};
  double maximumNaturalFrequency{100000};
  double normalModeScaleFactor{1};
  talvix::Vec normalModeScale;
  Jorvak::Function<talvix::VecV(double)> *excitationAmplitudeFunction{nullptr};
  Jorvak::Function<talvix::VecV(double)> *excitationPhaseFunction{nullptr};
  talvix::VecV amplitude, phase;
  talvix::Vec initialState;
  talvix::Vec z0;
  talvix::Vec initialInput;
  talvix::Vec excitationFrequencies;
  bool visualizeNormalModes{false};
  bool visualizeFrequencyResponse{false};
  bool visualizeSuperposedSolution{false};
  bool includeTransientSolution{true};
  double timeSpan{1};
  std::vector<int> modeNumbers;
  double frequencyRange[2]{0, 1e4};
  std::vector<talvix::MatV> frequencyAmplitudePhaseArray;
  int loops{5};
  double plotStepSize{0.01};

  // ---- results of the run ----
  std::vector<ExternSignalSource *> inputs;
  std::vector<talvix::VecV> inputValues; // one value buffer per source
  std::vector<ExternSignalSink *> outputs;
  int n{0}, nu{0}, ny{0};
  talvix::SqrMat A;
  talvix::Mat B, C, D;
  talvix::Vec y0, y;
  VecZ w;
  SqrMatZ V;
  std::vector<std::pair<double, int>> modes; // natural frequency (Hz), index into w
  MatZ stateModes, outputModes, stateResponses, outputResponses;
  std::vector<std::pair<Complex, VecZ>> particular; // (iΩ, Z) of the superposed solution
  VecZ Zsum;
};

} // namespace JorvakControl

#endif
