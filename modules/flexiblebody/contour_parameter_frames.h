#ifndef JORVAK_FLEXIBLEBODY_CONTOUR_PARAMETER_FRAMES_H
#define JORVAK_FLEXIBLEBODY_CONTOUR_PARAMETER_FRAMES_H

// Frames at fixed contour parameters of a beam (Frame1s: one parameter s) or a plate
// (Frame2s: two). They only carry their parameters: every update is handed to the owning
// body, which evaluates its shape there and writes the frame's quantities. The acceleration
// flag stays set, so every evaluation of an acceleration asks the body again.

#include <string>

#include "kernel/bodies/frame.h"
#include "modules/flexiblebody/export.h"

namespace JorvakFlexibleBody {

class FlexibleBody1s;
class FlexibleBody2s;

// The updates of a frame F whose parent body B computes them (B's per-frame updates take F).
template <class F, class B>
class JORVAK_FLEXIBLEBODY_EXPORT BodyEvaluatedFrame : public Jorvak::Frame {
 public:
  explicit BodyEvaluatedFrame(const std::string &name) : Frame(name) {}

  void updatePositions() override;
  void updateVelocities() override;
  void updateAngularVelocity() override { updateVelocities(); }
  void updateAccelerations() override;
  void updateJacobians(int j = 0) override;
  void updateGyroscopicAccelerations() override;

 private:
  // The parent as a body of kind B; an error naming the frame otherwise.
  B &body();
  F *self() { return static_cast<F *>(this); }
};

class JORVAK_FLEXIBLEBODY_EXPORT Frame1s : public BodyEvaluatedFrame<Frame1s, FlexibleBody1s> {
 public:
  explicit Frame1s(const std::string &name = "dummy", double s = 0) : BodyEvaluatedFrame(name), contourParameter(s) {}
  ~Frame1s() override;
  // The kernel frame's children, then `parameter`.
  void initializeUsingXML(xercesc::DOMElement *element) override;

  double getParameter() const { return contourParameter; }
  void setParameter(double s) { contourParameter = s; }

 protected:
  double contourParameter;
};

class JORVAK_FLEXIBLEBODY_EXPORT Frame2s : public BodyEvaluatedFrame<Frame2s, FlexibleBody2s> {
 public:
  explicit Frame2s(const std::string &name = "dummy", const talvix::Vec2 &zeta = talvix::Vec2())
      : BodyEvaluatedFrame(name), contourParameters(zeta) {}
  ~Frame2s() override;
  // The kernel frame's children, then `parameters` (two values, a column or a row).
  void initializeUsingXML(xercesc::DOMElement *element) override;

  const talvix::Vec2 &getParameters() const { return contourParameters; }
  void setParameters(const talvix::Vec2 &zeta) { contourParameters = zeta; }

 protected:
  talvix::Vec2 contourParameters;
};

} // namespace JorvakFlexibleBody

#endif
