#ifndef JORVAK_CONTROL_SIGNAL_H
#define JORVAK_CONTROL_SIGNAL_H

// Signal: a link that adds nothing to the equations of motion and holds a vector value s.
// Consumers read it only through evalSignal, which recomputes it (updateSignal) at most once
// per time and state: it goes stale by the evaluation clock (kernel/core/evaluation_clock.h),
// so the solver's resetUpToDate never visits a signal. Its size is fixed from the
// unknownStage of initialisation on; updates of a fixed size write into the storage of s.
//
// Sensor is the empty base of every measuring signal. ExternSignalSource is written from
// outside the model (setSignal) and keeps the last value written.

#include <string>
#include <utility>
#include <vector>

#include "kernel/core/evaluation_clock.h"
#include "kernel/core/owned.h"
#include "kernel/core/plot_feature.h"
#include "kernel/links/link.h"
#include "modules/control/export.h"

namespace JorvakControl {

//! Plot feature switching the signal columns "signal (i)".
extern JORVAK_CONTROL_EXPORT const Jorvak::PlotFeatureEnum signal;

class JORVAK_CONTROL_EXPORT Signal : public Jorvak::Link {
 public:
  explicit Signal(const std::string &name = "") : Link(name) {}

  virtual void updateSignal() {}
  virtual void updatedhdqRef(talvix::Mat &, int = 0) {}
  virtual void updatedhduRef(talvix::SqrMat &, int = 0) {}
  virtual void updatedhdtRef(talvix::Vec &, int = 0) {}
  virtual int getSignalSize() const { return 0; }
  //! The signals whose current value updateSignal reads (direct feedthrough), null entries
  //! allowed while unresolved. A state in between (a transfer system without feedthrough)
  //! breaks the dependence: such an input is not listed.
  virtual std::vector<Signal *> getDirectInputs() const { return {}; }
  //! Refuses a path over direct inputs from this signal back to itself, naming the signals
  //! of the cycle. O(signals reached). Also run when an owned function resolves its signal.
  void refuseAlgebraicLoop() const;
  //! A signal function owned by this signal, directly or inside other functions it owns,
  //! reads `read`; `owned` is this signal's own function on that way. Said by the signal
  //! function when it resolves (resolveStringRef); from then on the loop check counts `read`
  //! among the direct inputs when `owned` gives the current value (readsAtOnce).
  void noteFunctionRead(const Jorvak::Element *owned, Signal *read);

  void plot() override;
  //! resolveStringRef (after the subclass resolved its inputs): an algebraic loop through
  //! this signal is refused, naming the signals of the cycle; the loop's last signal to
  //! resolve finds it, before any size or value is asked of it. plotting: the signal
  //! columns (before the link's stage); unknownStage: s sized.
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void resetUpToDate() final { upds = true; }
  bool needsResetVisit() const final { return false; }
  void updateg() override {}
  void updategd() override {}
  void updateWRef(talvix::Mat &, int = 0) override {}
  void updateVRef(talvix::Mat &, int = 0) override {}
  void updatehRef(talvix::Vec &, int = 0) override {}
  void updaterRef(talvix::Vec &, int = 0) override {}
  bool isSingleValued() const override { return true; }
  bool isActive() const override { return false; }
  bool gActiveChanged() override { return false; }
  void solveConstraintsFixpointSingle() override {}
  void updaterFactors() override {}
  void checkConstraintsForTermination() override {}

  //! The current value, recomputed first when stale. A signal asked for its current value
  //! while it computes it (a loop through an element that is no signal, such as the force law
  //! of a link it measures, which the check at initialisation cannot see) is refused naming
  //! it, instead of following the loop until the stack ends.
  const talvix::VecV &evalSignal() {
    if (upds) {
      if (updating) refuseReadWhileUpdating();
      const Updating scope(updating);
      updateSignal();
    }
    return s;
  }
  //! The cached value as it is.
  const talvix::VecV &getSignal() const { return s; }
  const talvix::VecV &getSignal(bool) const { return s; }

 protected:
  //! Stage resolveStringRef: element from path when the path is not empty (an element set
  //! in code stays otherwise); `missing` raised as this element's error when it is still null.
  template <class T>
  void resolve(T *&element, const std::string &path, const std::string &missing) const {
    if (!path.empty()) element = getByPath<T>(path);
    if (!element) throwError(missing);
  }
  //! Whether updateSignal evaluates the owned function (so that what it reads is read at the
  //! same instant); false for a function that only the state derivative uses.
  virtual bool readsAtOnce(const Jorvak::Element *owned) const {
    (void)owned;
    return true;
  }
  //! Refuses a signal read at component `needed` - 1 that has fewer components, naming
  //! what reads it, the index and the size.
  void requireSize(const Signal *read, int needed, const std::string &what) const;
  //! Replaces the object in slot (deleting the old one), becomes its parent and names it; the
  //! checks of Jorvak::install (the same object again changes nothing, one owned already is
  //! refused).
  template <class T>
  void adopt(T *&slot, T *value, const char *childName) {
    Jorvak::install(slot, value, this, childName);
  }
  //! Hands a stage on to an owned function (with the system solver, known by then).
  void initOwned(Jorvak::Element *owned, InitStage stage, const Jorvak::InitConfigSet &config) {
    if (!owned) return;
    if (getDynamicSystemSolver()) owned->setDynamicSystemSolver(getDynamicSystemSolver());
    owned->init(stage, config);
  }
  //! Copies v into the storage of s (their sizes agree from unknownStage on); s is current.
  template <class V>
  void assign(const V &v) {
    for (int k = 0; k < s.size(); ++k) s(k) = v(k);
    upds = false;
  }
  //! The nine elements of A row by row into s; s is current.
  void assignRows(const talvix::SqrMat3 &A) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) s(3 * r + c) = A(r, c);
    upds = false;
  }

  talvix::VecV s;
  Jorvak::StaleFlag upds{true};

 private:
  // Marks the signal as computing its value for the lifetime of the object (also on an error).
  struct Updating {
    explicit Updating(bool &flag_) : flag(flag_) { flag = true; }
    ~Updating() { flag = false; }
    bool &flag;
  };
  [[noreturn]] void refuseReadWhileUpdating() const;

  //! What noteFunctionRead was told: the owned function and the signal read through it.
  std::vector<std::pair<const Jorvak::Element *, Signal *>> functionReads;
  bool updating{false};
};

class JORVAK_CONTROL_EXPORT Sensor : public Signal {
 public:
  explicit Sensor(const std::string &name = "") : Signal(name) {}
};

class JORVAK_CONTROL_EXPORT ExternSignalSource : public Signal {
 public:
  explicit ExternSignalSource(const std::string &name = "") : Signal(name) {}
  //! Reads the required sourceSize (a non-negative integer).
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  //! n zeros; a negative n is refused.
  void setSourceSize(int n);
  //! Copies v into s; v must have the size of the source (the error names both sizes).
  void setSignal(const talvix::VecV &v);
  int getSignalSize() const override { return s.size(); }
  void updateSignal() override { upds = false; }
};

} // namespace JorvakControl

#endif
