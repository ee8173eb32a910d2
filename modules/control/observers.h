#ifndef JORVAK_CONTROL_OBSERVERS_H
#define JORVAK_CONTROL_OBSERVERS_H

// Observers of signals.
// - SignalObserver: the signal's components as plot columns "signal (i)"; with enableGlimra
//   an arrow "Signal" of its first three components at the point of a position signal
//   (the origin without one), coloured 0.5 or by the norm of the whole signal; with
//   glimraIvScreenAnnotation a screen annotation "SignalVisualization" fed the whole signal.
// - FrameChaserObserver: a drawn frame "FrameChaser" that follows a frame in some of its six
//   coordinates (x, y, z and the angles of A = Rz(γ)·Ry(β)·Rx(α)) and takes the others from
//   constants or from the component 0 of signals.
// Signals too short for what is drawn of them are refused at plotting, naming the index and
// the size. A plot step allocates nothing.

#include <memory>
#include <string>
#include <vector>

#include "kernel/observers/observer.h"
#include "modules/control/export.h"

namespace Glimra {
class Arrow;
class Frame;
class IvScreenAnnotation;
}
namespace Jorvak {
class Frame;
class GlimraArrow;
class GlimraFrame;
}

namespace JorvakControl {

class Signal;

class JORVAK_CONTROL_EXPORT SignalObserver : public Jorvak::Observer {
 public:
  explicit SignalObserver(const std::string &name = "");
  ~SignalObserver() override;
  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  void setSignal(Signal *signal_) { signal = signal_; }
  void setPosition(Signal *position_) { position = position_; }
  void setGlimraIvScreenAnnotation(const std::shared_ptr<Glimra::IvScreenAnnotation> &ann) { annotation = ann; }
  const std::shared_ptr<Glimra::IvScreenAnnotation> &getGlimraIvScreenAnnotation() const { return annotation; }

 protected:
  Signal *signal{nullptr}, *position{nullptr};
  std::shared_ptr<Jorvak::GlimraArrow> arrowSettings;
  std::shared_ptr<Glimra::Arrow> arrow;
  std::shared_ptr<Glimra::IvScreenAnnotation> annotation;
  std::string signalString, positionString;
  bool plotOn{false}, drawOn{false};
  std::vector<double> arrowRow = std::vector<double>(8);
};

class JORVAK_CONTROL_EXPORT FrameChaserObserver : public Jorvak::Observer {
 public:
  enum Coordinate { X = 0, Y, Z, RotationX, RotationY, RotationZ };

  explicit FrameChaserObserver(const std::string &name = "");
  ~FrameChaserObserver() override;
  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  void setFrame(Jorvak::Frame *frame_) { frame = frame_; }
  void setConstant(Coordinate c, double value);
  void setSignal(Coordinate c, Signal *signal_);

 protected:
  struct Source {
    enum Kind { none, constant, signal } kind{none};
    double value{0};
    Signal *sig{nullptr};
  };

  Jorvak::Frame *frame{nullptr};
  std::string frameString;
  Source source[6];
  std::string signalString[6];
  std::shared_ptr<Jorvak::GlimraFrame> frameSettings;
  std::shared_ptr<Glimra::Frame> glimraFrame;
  std::vector<double> frameRow = std::vector<double>(8);
};

} // namespace JorvakControl

#endif
