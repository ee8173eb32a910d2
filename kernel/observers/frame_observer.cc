/*
 * Records the motion of one frame at every plot step, as numeric columns and as arrows. Reading
 * the XML stores only reference strings and arrow settings; the stage resolveStringRef turns the
 * strings into frames, and the stage plotting fixes which columns and arrows exist. plot() relies
 * on those stored flags and pointers, so it has to run after both stages. Parallel tables indexed
 * by quantity tie features, column names, arrow names and colour functions together, so their
 * orders must agree.
 */
#include "kernel/observers/frame_observer.h"

#include "kernel/bodies/frame.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/namespace.h"
#include "kernel/core/system_membership.h"
#include "kernel/utils/glimra_settings.h"
#include "kernel/utils/rotation.h"
#include "visualisation/arrow.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, FrameObserver)

namespace {

// Indices 0 to 5 are shared with columnName, with feature[] and with the fixed sequence of tests
// in plot(). Reordering one of them alone would put values under the wrong heading.
const PlotFeatureEnum *const columnFeature[6] = {&position, &angle, &velocity, &angularVelocity, &acceleration,
                                                 &angularAcceleration};
const char *const columnName[6] = {"position", "angle", "velocity", "angular velocity", "acceleration",
                                   "angular acceleration"};

struct ArrowKind {
  const char *element, *name;
  GlimraArrow::Type type;
};
// The row number is also the Quantity value and the index into drawing[] and into the
// constructor's colour table, so a new row needs all of them extended, and the loop bounds of 5 as
// well.
const ArrowKind arrowKind[5] = {
    {"enableGlimraPosition", "AbsolutePosition", GlimraArrow::toHead},
    {"enableGlimraVelocity", "AbsoluteVelocity", GlimraArrow::toHead},
    {"enableGlimraAngularVelocity", "AbsoluteAngularVelocity", GlimraArrow::toDoubleHead},
    {"enableGlimraAcceleration", "AbsoluteAcceleration", GlimraArrow::toHead},
    {"enableGlimraAngularAcceleration", "AbsoluteAngularAcceleration", GlimraArrow::toDoubleHead},
};

} // namespace

FrameObserver::FrameObserver(const std::string &name) : Observer(name) {
  const ColorFunction absolute[5] = {&FrameObserver::evalAbsolutePosition, &FrameObserver::evalAbsoluteVelocitiy,
                                     &FrameObserver::evalAbsoluteAngularVelocitiy,
                                     &FrameObserver::evalAbsoluteAcceleration,
                                     &FrameObserver::evalAbsoluteAngularAcceleration};
  // The slot in color[] is the colour representation of the settings: 0 picks the constant, 1 the
  // norm of quantity k.
  for (int k = 0; k < 5; ++k) {
    drawing[k].color[0] = &FrameObserver::evalNone;
    drawing[k].color[1] = absolute[k];
  }
}

FrameObserver::~FrameObserver() = default;

void FrameObserver::initializeUsingXML(xercesc::DOMElement *element) {
  Observer::initializeUsingXML(element);
  saved_frame = refOfChild(element, "frame", true);
  saved_outputFrame = refOfChild(element, "outputFrame", false);
  // An absent element leaves the settings null, which later keeps init() from creating that arrow
  // and plot() from drawing it.
  for (int k = 0; k < 5; ++k)
    if (xercesc::DOMElement *e = childNamed(element, arrowKind[k].element)) {
      drawing[k].settings = std::make_shared<GlimraArrow>(1, 1, arrowKind[k].type, GlimraArrow::fromPoint);
      drawing[k].settings->initializeUsingXML(e);
    }
}

void FrameObserver::setFrame(Frame *frame_) {
  refuseOtherSystemsWhereGiven(*this, {{frame_, "frame"}});
  frame = frame_;
}

void FrameObserver::setOutputFrame(Frame *frame_) {
  refuseOtherSystemsWhereGiven(*this, {{frame_, "frame"}});
  outputFrame = frame_;
}

void FrameObserver::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    resolveObserved(frame, saved_frame, "Frame is not given!");
    resolveFrameOrI(outputFrame, saved_outputFrame);
    // Frames named in XML did not pass through the setters, so the setters' check is made for them
    // here.
    refuseOtherSystems(*this, dynamicSystemSolver, {{frame, "frame"}, {outputFrame, "frame"}});
    Observer::init(stage, config);
  } else if (stage == plotting) {
    plotOn = getPlotFeature(plotRecursive);
    drawOn = getPlotFeature(glimra);
    // Columns are announced in index order, three per feature: with only position and velocity
    // switched on, the three of the position come first, then the three of the velocity. plot()
    // must append in the same order, since the values carry no names.
    for (int k = 0; k < 6; ++k) {
      feature[k] = plotOn && getPlotFeature(*columnFeature[k]);
      if (feature[k])
        addToPlot(columnName[k], k == 1 ? std::vector<std::string>{"alpha", "beta", "gamma"}
                                        : xyzLabels);
    }
    Observer::init(stage, config);
    if (drawOn)
      for (int k = 0; k < 5; ++k)
        if (drawing[k].settings)
          drawing[k].arrow = addArrow(*drawing[k].settings, arrowKind[k].name);
  } else
    Observer::init(stage, config);
}

void FrameObserver::plot() {
  if (plotOn) {
    // One orientation serves all vector columns of the step. The Cardan angles bypass it, as they
    // are taken from the frame's own orientation.
    const SqrMat3 &A = outputFrame->evalOrientation();
    if (feature[0])
      plotInAxes(A, frame->evalPosition());
    if (feature[1])
      Element::plot(AIK2Cardan(frame->evalOrientation()));
    if (feature[2])
      plotInAxes(A, frame->evalVelocity());
    if (feature[3])
      plotInAxes(A, frame->evalAngularVelocity());
    if (feature[4])
      plotInAxes(A, frame->evalAcceleration());
    if (feature[5])
      plotInAxes(A, frame->evalAngularAcceleration());
  }
  if (drawOn) {
    static const Vec3 origin;
    for (int k = 0; k < 5; ++k) {
      Drawing &d = drawing[k];
      // Null for a quantity without settings, even while drawing is switched on.
      if (!d.arrow)
        continue;
      const Vec3 *vector;
      switch (k) {
        case positionArrow: vector = &frame->evalPosition(); break;
        case velocityArrow: vector = &frame->evalVelocity(); break;
        case angularVelocityArrow: vector = &frame->evalAngularVelocity(); break;
        case accelerationArrow: vector = &frame->evalAcceleration(); break;
        default: vector = &frame->evalAngularAcceleration(); break;
      }
      // The position arrow runs from the world origin, the others from the frame's origin.
      const Vec3 &point = k == positionArrow ? origin : frame->evalPosition();
      // The colour representation indexes a two-entry array, so it must be 0 or 1. A velocity of
      // (3, 0, 4) gives the colour 0.5 with 0 and 5 with 1.
      appendArrowRow(*d.arrow, point, *vector, (this->*d.color[d.settings->getColorRepresentation()])());
    }
  }
  Observer::plot();
}

// Norms do not depend on the axes, so these colour values need no output frame.
double FrameObserver::evalAbsolutePosition() { return nrm2(frame->evalPosition()); }
double FrameObserver::evalAbsoluteVelocitiy() { return nrm2(frame->evalVelocity()); }
double FrameObserver::evalAbsoluteAngularVelocitiy() { return nrm2(frame->evalAngularVelocity()); }
double FrameObserver::evalAbsoluteAcceleration() { return nrm2(frame->evalAcceleration()); }
double FrameObserver::evalAbsoluteAngularAcceleration() { return nrm2(frame->evalAngularAcceleration()); }

} // namespace Jorvak
