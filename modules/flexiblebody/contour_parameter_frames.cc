/*
 * Forwards the position, velocity, acceleration, Jacobian and gyroscopic updates of a contour
 * frame to the flexible body that is its parent. Each update looks the body up anew and passes it
 * the frame itself; all but the acceleration update then clear the flags of what was computed.
 * Reading from XML fills in the contour parameters after the base frame's own data.
 */
#include "modules/flexiblebody/contour_parameter_frames.h"

#include "kernel/core/xml_util.h"
#include "modules/flexiblebody/flexible_body_1s.h"
#include "modules/flexiblebody/namespace.h"

using namespace std;

namespace JorvakFlexibleBody {

namespace {

template <class B>
const char *bodyKind();
template <>
const char *bodyKind<FlexibleBody1s>() { return "A Frame1s must be a frame of a beam body."; }
template <>
const char *bodyKind<FlexibleBody2s>() { return "A Frame2s must be a frame of a plate body."; }

} // namespace

template <class F, class B>
B &BodyEvaluatedFrame<F, B>::body() {
  // The cast runs on every update, so no body pointer is kept that could go stale. A null parent
  // fails it just like a parent of the wrong kind.
  auto *b = dynamic_cast<B *>(getParent());
  if (!b) throwError(bodyKind<B>());
  return *b;
}

template <class F, class B>
void BodyEvaluatedFrame<F, B>::updatePositions() {
  body().updatePositions(self());
  updPos = false;
}

template <class F, class B>
void BodyEvaluatedFrame<F, B>::updateVelocities() {
  body().updateVelocities(self());
  // The angular velocity update is routed through here too, so one call settles both flags.
  updVel = updOm = false;
}

template <class F, class B>
void BodyEvaluatedFrame<F, B>::updateAccelerations() {
  body().updateAccelerations(self());
}

template <class F, class B>
void BodyEvaluatedFrame<F, B>::updateJacobians(int j) {
  body().updateJacobians(self(), j);
  updJac[j] = false;
}

template <class F, class B>
void BodyEvaluatedFrame<F, B>::updateGyroscopicAccelerations() {
  body().updateGyroscopicAccelerations(self());
  updGA = false;
}

// The member templates are defined here and not in the header, so other translation units link
// against these two instantiations.
template class BodyEvaluatedFrame<Frame1s, FlexibleBody1s>;
template class BodyEvaluatedFrame<Frame2s, FlexibleBody2s>;

Frame1s::~Frame1s() = default;

void Frame1s::initializeUsingXML(xercesc::DOMElement *element) {
  Frame::initializeUsingXML(element);
  auto *e = Jorvak::getRequiredChild(element, flexibleBodyNamespace % "parameter");
  contourParameter = Plexary::wrapElement(e)->getText<double>();
}

Frame2s::~Frame2s() = default;

void Frame2s::initializeUsingXML(xercesc::DOMElement *element) {
  Frame::initializeUsingXML(element);
  auto *e = Jorvak::getRequiredChild(element, flexibleBodyNamespace % "parameters");
  talvix::MatV m;
  Jorvak::readMatrixText(e, m);
  if (m.rows() * m.cols() != 2)
    throw Plexary::DOMEvalException("Two contour parameters are expected, not " + to_string(m.rows() * m.cols()) + ".", e);
  for (int i = 0; i < 2; ++i) contourParameters(i) = m.rows() == 2 ? m(i, 0) : m(0, i);
}

} // namespace JorvakFlexibleBody
