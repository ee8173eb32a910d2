#ifndef JORVAK_BODIES_CONTOUR_FRAME_H
#define JORVAK_BODIES_CONTOUR_FRAME_H

// Frames on a contour at the contour parameters zeta = (eta, xi).
// - ContourFrame: asks its parent, which also stores zeta with the position.
// - FloatingRelativeContourFrame: placed by its parent (a contact), moving with the
//   contour's frame of reference R as a point rigidly attached to it.
// - AttachedContourFrame: velocities and what follows from them asked of its contour:
//   - FixedContourFrame: at given parameters; the position is asked of the contour too.
//   - FloatingContourFrame: placed by its parent.

#include <string>

#include "kernel/bodies/frame.h"
#include "kernel/bodies/relative_kinematics.h"
#include "kernel/export.h"

namespace Jorvak {

class Contour;

class JORVAK_EXPORT ContourFrame : public Frame {
 public:
  explicit ContourFrame(const std::string &name = "dummy", const talvix::Vec2 &zeta = talvix::Vec2());
  ~ContourFrame() override;
  // Reads the required element zeta (its first two values).
  void initializeUsingXML(xercesc::DOMElement *element) override;

  // The parameters are computed with the position: eval updates the position first.
  virtual const talvix::Vec2 &evalZeta() { if (updPos) updatePositions(); return zeta; }
  virtual const talvix::Vec2 &getZeta(bool check = true) const { (void)check; return zeta; }
  virtual double evalEta() { return evalZeta()(0); }
  virtual double evalXi() { return evalZeta()(1); }
  virtual double getEta(bool check = true) const { (void)check; return zeta(0); }
  virtual double getXi(bool check = true) const { (void)check; return zeta(1); }
  // Writable: whoever places the frame stores the parameters directly.
  talvix::Vec2 &getZeta(bool check = true) { (void)check; return zeta; }

  void setZeta(const talvix::Vec2 &z) { zeta = z; }
  void setEta(double eta) { zeta(0) = eta; }
  void setXi(double xi) { zeta(1) = xi; }

 protected:
  talvix::Vec2 zeta;
};

class JORVAK_EXPORT FloatingRelativeContourFrame : public FloatingRelativeMotion<ContourFrame> {
 public:
  explicit FloatingRelativeContourFrame(const std::string &name = "dummy", const talvix::Vec3 &RrRP = talvix::Vec3(),
                                        const talvix::SqrMat3 &ARP = talvix::SqrMat3(talvix::EYE),
                                        Frame *refFrame = nullptr);
  ~FloatingRelativeContourFrame() override;
};

// A contour frame on a contour of reference, which gives it its velocities, accelerations,
// Jacobians and gyroscopic accelerations; the derived frame says who places it. kind names
// the derived class in the error of a frame that lies on no contour.
class JORVAK_EXPORT AttachedContourFrame : public ContourFrame {
 public:
  AttachedContourFrame(const char *kind, const std::string &name, const talvix::Vec2 &zeta, Contour *contour);
  ~AttachedContourFrame() override;

  using Frame::updateAccelerations;
  using Frame::updateGyroscopicAccelerations;
  using Frame::updateJacobians;
  using Frame::updatePositions;
  using Frame::updateVelocities;
  void updateVelocities() override;
  void updateAccelerations() override;
  void updateJacobians(int j = 0) override;
  void updateGyroscopicAccelerations() override;

  void setContourOfReference(Contour *c) { contour = c; }
  Contour *getContourOfReference() const { return contour; }

 protected:
  // The contour, or a located error: every update needs it.
  Contour &onContour() const;
  Contour *contour{nullptr};

 private:
  const char *kind;
};

class JORVAK_EXPORT FixedContourFrame : public AttachedContourFrame {
 public:
  explicit FixedContourFrame(const std::string &name = "dummy", const talvix::Vec2 &zeta = talvix::Vec2(),
                             Contour *contour = nullptr);
  ~FixedContourFrame() override;

  using AttachedContourFrame::updatePositions;
  void updatePositions() override;

  // The parameters are given: no update.
  const talvix::Vec2 &evalZeta() override { return zeta; }
  const talvix::Vec2 &getZeta(bool check = true) const override { (void)check; return zeta; }
  double evalEta() override { return zeta(0); }
  double evalXi() override { return zeta(1); }
  double getEta(bool check = true) const override { (void)check; return zeta(0); }
  double getXi(bool check = true) const override { (void)check; return zeta(1); }
  using ContourFrame::getZeta;
};

class JORVAK_EXPORT FloatingContourFrame : public AttachedContourFrame {
 public:
  explicit FloatingContourFrame(const std::string &name = "dummy");
  ~FloatingContourFrame() override;

  using AttachedContourFrame::updatePositions;
  // The parent places the frame.
  void updatePositions() override;
};

} // namespace Jorvak

#endif
