/*
 * Plots and draws signal values at each plot step. Both observers work alike: reading XML stores
 * reference paths and drawing settings, resolveStringRef turns the paths into pointers, and the
 * plotting stage checks signal sizes before it sets up the drawn objects. Each plot call then
 * fills a preallocated row of eight numbers, time first, and appends it. Signals are read through
 * evalSignal, so a stale one is recomputed on the way.
 */
#include "modules/control/observers.h"

#include <cmath>

#include "kernel/bodies/frame.h"
#include "kernel/utils/glimra_settings.h"
#include "kernel/utils/rotation.h"
#include "modules/control/signal.h"
#include "modules/control/xml_reading.h"
#include "visualisation/arrow.h"
#include "visualisation/frame.h"
#include "visualisation/iv_screen_annotation.h"
#include "visualisation/object_factory.h"

using namespace std;

namespace JorvakControl {

JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, FrameChaserObserver)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, SignalObserver)

namespace {

// Refuses a signal whose component `needed` - 1 is read, naming the observer's use of it.
void requireComponents(const Jorvak::Element &observer, Signal *sig, int needed, const string &what) {
  // A caller that reads components 0 to 2 passes needed = 3; a signal of size 2 is then refused
  // with a message about component 2.
  const int size = sig->getSignalSize();
  if (size < needed)
    observer.throwError(what + " reads component " + to_string(needed - 1) + " (counted from 0) of the signal " +
                        sig->getPath() + ", which has size " + to_string(size));
}

} // namespace

SignalObserver::SignalObserver(const string &name) : Observer(name) {}
SignalObserver::~SignalObserver() = default;

void SignalObserver::initializeUsingXML(xercesc::DOMElement *element) {
  Observer::initializeUsingXML(element);
  signalString = Xml::requiredRef(element, "signal");
  positionString = Xml::optionalRef(element, "position");
  if (auto *e = Xml::child(element, "enableGlimra")) {
    arrowSettings = make_shared<Jorvak::GlimraArrow>(1, 1, Jorvak::GlimraArrow::toHead, Jorvak::GlimraArrow::fromPoint);
    arrowSettings->initializeUsingXML(e);
  }
  if (auto *e = Xml::child(element, "glimraIvScreenAnnotation")) {
    auto *a = e->getFirstElementChild();
    // The annotation is the first child element of the wrapper. An empty wrapper is refused before
    // the factory is handed a null element.
    if (!a) throw Plexary::DOMEvalException("An IvScreenAnnotation element is expected inside here.", e);
    setGlimraIvScreenAnnotation(Glimra::ObjectFactory::create<Glimra::IvScreenAnnotation>(a));
    annotation->initializeUsingXML(a);
  }
}

void SignalObserver::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    resolveObserved(signal, signalString, "Signal is not given!");
    // The position is optional: with an empty path, one set in code stays, and null is a valid
    // state that plot handles.
    if (!positionString.empty()) position = getByPath<Signal>(positionString);
    Observer::init(stage, config);
  } else if (stage == plotting) {
    // The qualified name is needed, because plain signal means the member pointer inside this
    // class and not the plot feature.
    plotOn = getPlotFeature(Jorvak::plotRecursive) && getPlotFeature(JorvakControl::signal);
    drawOn = getPlotFeature(Jorvak::glimra);
    // The columns are added before the base stage, just as plot writes v before it calls
    // Observer::plot. Keep the two orders equal.
    if (plotOn) addToPlot("signal", signal->getSignalSize());
    Observer::init(stage, config);
    if (drawOn) {
      if (arrowSettings) {
        // Only the arrow reads fixed components. Columns and annotation take a signal of any size,
        // so the check applies to this branch alone.
        requireComponents(*this, signal, 3, "(SignalObserver::init): the arrow");
        if (position) requireComponents(*this, position, 3, "(SignalObserver::init): the arrow's position");
        arrow = addArrow(*arrowSettings, "Signal");
      }
      if (annotation) addToGlimraGroup(annotation, "SignalVisualization");
    }
  } else
    Observer::init(stage, config);
}

void SignalObserver::plot() {
  const talvix::VecV &v = signal->evalSignal();
  if (plotOn) Element::plot(v);
  if (drawOn) {
    if (arrow) {
      // Row layout: time at 0, the position at 1 to 3, the arrow's vector at 4 to 6 and the colour
      // value at 7.
      arrowRow[0] = getTime();
      for (int i = 0; i < 3; ++i) arrowRow[1 + i] = position ? position->evalSignal()(i) : 0;
      for (int i = 0; i < 3; ++i) arrowRow[4 + i] = v(i);
      double c = 0.5;
      if (arrowSettings->getColorRepresentation() != 0) {
        double sum = 0;
        // The sum covers components that the arrow does not show: a signal (3, 4, 0, 12) gives the
        // colour value 13, while the drawn vector (3, 4, 0) has norm 5.
        for (int i = 0; i < v.size(); ++i) sum += v(i) * v(i);
        c = sqrt(sum);
      }
      arrowRow[7] = c;
      arrow->append(arrowRow);
    }
    if (annotation && !annotation->getEnvironment()) annotation->append(v);
  }
  Observer::plot();
}

FrameChaserObserver::FrameChaserObserver(const string &name) : Observer(name) {}
FrameChaserObserver::~FrameChaserObserver() = default;

// The last call for a coordinate decides its kind. A value or signal left from an earlier call
// stays stored but is ignored, since plot goes by kind.
void FrameChaserObserver::setConstant(Coordinate c, double value) {
  source[c].kind = Source::constant;
  source[c].value = value;
}

void FrameChaserObserver::setSignal(Coordinate c, Signal *signal_) {
  source[c].kind = Source::signal;
  source[c].sig = signal_;
}

void FrameChaserObserver::initializeUsingXML(xercesc::DOMElement *element) {
  Observer::initializeUsingXML(element);
  // The index is cast to Coordinate, so both name tables must keep the order of that enum; index
  // 3, for example, is RotationX.
  static const char *constants[6] = {"constantX", "constantY", "constantZ",
                                     "constantRotationX", "constantRotationY", "constantRotationZ"};
  static const char *signals[6] = {"signalX", "signalY", "signalZ",
                                   "signalRotationX", "signalRotationY", "signalRotationZ"};
  frameString = Xml::optionalRef(element, "frame");
  for (int k = 0; k < 6; ++k)
    if (auto *e = Xml::child(element, constants[k])) {
      const double value = Xml::requiredValue<double>(element, constants[k]);
      Jorvak::requireFinite(e, value);  // a NaN would fill every row of the frame
      setConstant(Coordinate(k), value);
    }
  for (int k = 0; k < 6; ++k) signalString[k] = Xml::optionalRef(element, signals[k]);
  if (auto *e = Xml::child(element, "enableGlimra")) {
    frameSettings = make_shared<Jorvak::GlimraFrame>();
    frameSettings->initializeUsingXML(e);
  }
}

void FrameChaserObserver::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (!frameString.empty()) frame = getByPath<Jorvak::Frame>(frameString);
    // This runs after the constants were read from XML, so a coordinate given both ways follows
    // its signal. An empty path leaves the coordinate's source as it was.
    for (int k = 0; k < 6; ++k)
      if (!signalString[k].empty()) setSignal(Coordinate(k), getByPath<Signal>(signalString[k]));
    Observer::init(stage, config);
  } else if (stage == plotting) {
    Observer::init(stage, config);
    if (getPlotFeature(Jorvak::glimra) && frameSettings) {
      // plot reads these signals only when there is a drawn frame, so without one their sizes are
      // not checked.
      for (int k = 0; k < 6; ++k)
        if (source[k].kind == Source::signal)
          requireComponents(*this, source[k].sig, 1, "(FrameChaserObserver::init): a coordinate");
      glimraFrame = frameSettings->createGlimra();
      addToGlimraGroup(glimraFrame, "FrameChaser");
    }
  } else
    Observer::init(stage, config);
}

void FrameChaserObserver::plot() {
  if (getPlotFeature(Jorvak::glimra) && glimraFrame) {
    double c[6] = {0, 0, 0, 0, 0, 0};
    if (frame) {
      const talvix::Vec3 &r = frame->evalPosition();
      const talvix::Vec3 a = Jorvak::AIK2RevCardan(frame->evalOrientation());
      for (int i = 0; i < 3; ++i) {
        c[i] = r(i);
        c[3 + i] = a(i);
      }
    }
    // Sources overwrite the frame's values one coordinate at a time: a frame at (1, 2, 3) with
    // constantY 0 is drawn at (1, 0, 3). A coordinate without a source keeps the frame's value, or
    // 0 when there is no frame.
    for (int k = 0; k < 6; ++k) {
      if (source[k].kind == Source::constant)
        c[k] = source[k].value;
      else if (source[k].kind == Source::signal)
        c[k] = source[k].sig->evalSignal()(0);
    }
    // The factors are the inverse rotations, so the product is transposed: (Rx·Ry·Rz)^T is
    // Rz^T·Ry^T·Rx^T, which gives the order Rz·Ry·Rx in which the angles c[3] to c[5] are defined.
    const talvix::SqrMat3 A =
      talvix::SqrMat3(Jorvak::BasicRotAKIx(c[3]) * Jorvak::BasicRotAKIy(c[4]) * Jorvak::BasicRotAKIz(c[5])).T();
    // The row holds Cardan angles, which belong to another rotation order than c[3] to c[5], hence
    // the way through the matrix. For a single small angle both agree: (0, 0, 0.3) stays (0, 0,
    // 0.3). With several nonzero angles they generally differ, so c must not be written directly.
    const talvix::Vec3 cardan = Jorvak::AIK2Cardan(A);
    frameRow[0] = getTime();
    for (int i = 0; i < 3; ++i) {
      frameRow[1 + i] = c[i];
      frameRow[4 + i] = cardan(i);
    }
    frameRow[7] = 0;
    glimraFrame->append(frameRow);
  }
  Observer::plot();
}

} // namespace JorvakControl
