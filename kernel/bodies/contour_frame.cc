/*
 * Provides frames that sit on a contour and leave the computing to others: an update hands the
 * frame itself to its contour or its parent, then marks the value as current. The contour is
 * looked up at each update, so it may be set after construction but must be there before the first
 * request that needs it.
 */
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
  // The size is tested before the elements are read. One value is refused with the element's
  // location; of three values the first two are used and the third is ignored.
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

AttachedContourFrame::AttachedContourFrame(const char *kind_, const std::string &name, const Vec2 &zeta_,
                                           Contour *contour_)
    : ContourFrame(name, zeta_), contour(contour_), kind(kind_) {}

AttachedContourFrame::~AttachedContourFrame() = default;

// Returns a reference so that the updates need no null test of their own. A FloatingContourFrame
// starts without a contour, so setContourOfReference must come before its first velocity update.
Contour &AttachedContourFrame::onContour() const {
  if (!contour) throwError(std::string("(") + kind + "::update): frame \"" + name + "\" lies on no contour");
  return *contour;
}

// The flag is cleared after the contour returns: if the contour throws, the velocities still count
// as out of date.
void AttachedContourFrame::updateVelocities() {
  onContour().updateVelocities(this);
  updVel = false;
}

void AttachedContourFrame::updateAccelerations() { onContour().updateAccelerations(this); }

// Each j has its own flag, so updating one Jacobian leaves the other marked as it was.
void AttachedContourFrame::updateJacobians(int j) {
  onContour().updateJacobians(this, j);
  updJac[j] = false;
}

void AttachedContourFrame::updateGyroscopicAccelerations() {
  onContour().updateGyroscopicAccelerations(this);
  updGA = false;
}

FixedContourFrame::FixedContourFrame(const std::string &name, const Vec2 &zeta_, Contour *contour_)
    : AttachedContourFrame("FixedContourFrame", name, zeta_, contour_) {}

FixedContourFrame::~FixedContourFrame() = default;

void FixedContourFrame::updatePositions() {
  onContour().updatePositions(this);
  updPos = false;
}

FloatingContourFrame::FloatingContourFrame(const std::string &name)
    : AttachedContourFrame("FloatingContourFrame", name, Vec2(), nullptr) {}

FloatingContourFrame::~FloatingContourFrame() = default;

// Asks the parent and not the contour, so this works before a contour is set. Without a parent the
// frame keeps the position it has.
void FloatingContourFrame::updatePositions() {
  if (parent) parent->updatePositions(this);
  updPos = false;
}

} // namespace Jorvak
