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
    : ContourFrame(name), R(refFrame), RrRP(RrRP_), ARP(ARP_) {}

FloatingRelativeContourFrame::~FloatingRelativeContourFrame() = default;

Frame &FloatingRelativeContourFrame::reference() const {
  if (!R) throwError("(FloatingRelativeContourFrame::update): frame \"" + name + "\" has no frame of reference");
  return *R;
}

void FloatingRelativeContourFrame::updatePositions() {
  if (parent) parent->updatePositions(this);
  const Vec3 &WrOR = reference().evalPosition();
  for (int i = 0; i < 3; ++i) WrRP(i) = WrOP(i) - WrOR(i);
  updPos = false;
}

void FloatingRelativeContourFrame::updateVelocities() {
  RelativeKinematics::velocities(reference(), evalGlobalRelativePosition(), WvP, WomegaP);
  updVel = false;
}

void FloatingRelativeContourFrame::updateAccelerations() {
  RelativeKinematics::accelerations(reference(), evalGlobalRelativePosition(), WaP, WpsiP);
}

void FloatingRelativeContourFrame::updateGyroscopicAccelerations() {
  RelativeKinematics::gyroscopicAccelerations(reference(), evalGlobalRelativePosition(), WjP, WjR);
  updGA = false;
}

void FloatingRelativeContourFrame::updateJacobians(int j) {
  RelativeKinematics::jacobians(reference(), evalGlobalRelativePosition(), j, WJP[j], WJR[j]);
  updJac[j] = false;
}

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
