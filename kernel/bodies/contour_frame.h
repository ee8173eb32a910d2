#ifndef JORVAK_BODIES_CONTOUR_FRAME_H
#define JORVAK_BODIES_CONTOUR_FRAME_H

// Frames on a contour at the contour parameters zeta = (eta, xi).
// - ContourFrame: asks its parent, which also stores zeta with the position.
// - FloatingRelativeContourFrame: placed by its parent (a contact), moving with the
//   contour's frame of reference R as a point rigidly attached to it.
// - FixedContourFrame: at given parameters; every quantity is asked of the contour.
// - FloatingContourFrame: placed by its parent; the other quantities come from the contour.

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

class JORVAK_EXPORT FixedContourFrame : public ContourFrame {
 public:
  explicit FixedContourFrame(const std::string &name = "dummy", const talvix::Vec2 &zeta = talvix::Vec2(),
                             Contour *contour = nullptr);
  ~FixedContourFrame() override;

  using Frame::updateAccelerations;
  using Frame::updateGyroscopicAccelerations;
  using Frame::updateJacobians;
  using Frame::updatePositions;
  using Frame::updateVelocities;
  void updatePositions() override;
  void updateVelocities() override;
  void updateAccelerations() override;
  void updateJacobians(int j = 0) override;
  void updateGyroscopicAccelerations() override;

  // The parameters are given: no update.
  const talvix::Vec2 &evalZeta() override { return zeta; }
  const talvix::Vec2 &getZeta(bool check = true) const override { (void)check; return zeta; }
  double evalEta() override { return zeta(0); }
  double evalXi() override { return zeta(1); }
  double getEta(bool check = true) const override { (void)check; return zeta(0); }
  double getXi(bool check = true) const override { (void)check; return zeta(1); }
  using ContourFrame::getZeta;

  void setContourOfReference(Contour *c) { contour = c; }
  Contour *getContourOfReference() const { return contour; }

 protected:
  Contour &onContour() const;
  Contour *contour{nullptr};
};

class JORVAK_EXPORT FloatingContourFrame : public ContourFrame {
 public:
  explicit FloatingContourFrame(const std::string &name = "dummy");
  ~FloatingContourFrame() override;

  using Frame::updateAccelerations;
  using Frame::updateGyroscopicAccelerations;
  using Frame::updateJacobians;
  using Frame::updatePositions;
  using Frame::updateVelocities;
  void updatePositions() override;
  void updateVelocities() override;
  void updateAccelerations() override;
  void updateJacobians(int j = 0) override;
  void updateGyroscopicAccelerations() override;

  void setContourOfReference(Contour *c) { contour = c; }
  Contour *getContourOfReference() const { return contour; }

 protected:
  Contour &onContour() const;
  Contour *contour{nullptr};
};

} // namespace Jorvak

#endif
