#include "kernel/bodies/contour_frame.h"

#include "kernel/bodies/relative_kinematics.h"
#include "kernel/contours/contour.h"
#include "kernel/core/namespace.h"
#include "kernel/core/xml_util.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

ContourFrame::ContourFrame(const std::string &name, const Vec2 &zeta_) : Frame(name), zeta(zeta_) {}

ContourFrame::~ContourFrame() = default;

void ContourFrame::initializeUsingXML(xercesc::DOMElement *element) {
  Frame::initializeUsingXML(element);
  xercesc::DOMElement *e = getRequiredChild(element, jorvakNamespace % "zeta");
  VecV z;
  readMatrixText(e, z);
  if (z.size() < 2)
    throw Plexary::DOMEvalException("zeta needs two contour parameters (eta, xi), but has " +
                                      std::to_string(z.size()) + ".",
                                    e);
  zeta(0) = z(0);
  zeta(1) = z(1);
}

FloatingRelativeContourFrame::FloatingRelativeContourFrame(const std::string &name, const Vec3 &RrRP_,
                                                           const SqrMat3 &ARP_, Frame *refFrame)
    : FloatingRelativeMotion<ContourFrame>("FloatingRelativeContourFrame", name, RrRP_, ARP_, refFrame) {}

FloatingRelativeContourFrame::~FloatingRelativeContourFrame() = default;

FixedContourFrame::FixedContourFrame(const std::string &name, const Vec2 &zeta_, Contour *contour_)
    : ContourFrame(name, zeta_), contour(contour_) {}

FixedContourFrame::~FixedContourFrame() = default;

Contour &FixedContourFrame::onContour() const {
  if (!contour) throwError("(FixedContourFrame::update): frame \"" + name + "\" lies on no contour");
  return *contour;
}

void FixedContourFrame::updatePositions() {
  onContour().updatePositions(this);
  updPos = false;
}

void FixedContourFrame::updateVelocities() {
  onContour().updateVelocities(this);
  updVel = false;
}

void FixedContourFrame::updateAccelerations() { onContour().updateAccelerations(this); }

void FixedContourFrame::updateJacobians(int j) {
  onContour().updateJacobians(this, j);
  updJac[j] = false;
}

void FixedContourFrame::updateGyroscopicAccelerations() {
  onContour().updateGyroscopicAccelerations(this);
  updGA = false;
}

FloatingContourFrame::FloatingContourFrame(const std::string &name) : ContourFrame(name) {}

FloatingContourFrame::~FloatingContourFrame() = default;

Contour &FloatingContourFrame::onContour() const {
  if (!contour) throwError("(FloatingContourFrame::update): frame \"" + name + "\" lies on no contour");
  return *contour;
}

void FloatingContourFrame::updatePositions() {
  if (parent) parent->updatePositions(this);
  updPos = false;
}

void FloatingContourFrame::updateVelocities() {
  onContour().updateVelocities(this);
  updVel = false;
}

void FloatingContourFrame::updateAccelerations() { onContour().updateAccelerations(this); }

void FloatingContourFrame::updateJacobians(int j) {
  onContour().updateJacobians(this, j);
  updJac[j] = false;
}

void FloatingContourFrame::updateGyroscopicAccelerations() {
  onContour().updateGyroscopicAccelerations(this);
  updGA = false;
}

} // namespace Jorvak
