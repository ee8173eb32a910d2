#ifndef JORVAK_BODIES_FRAME_H
#define JORVAK_BODIES_FRAME_H

// Frame: a point P with axes, and everything other elements need of its motion in world
// coordinates: position and orientation, velocities, accelerations, the Jacobians of
// translation and rotation for the three velocity sets j (0: equations of motion, 1: six
// velocities per rigid body, 2: the bodies' own auxiliary set), and the gyroscopic
// accelerations, so that a = WJP[0]·ud + WjP and psi = WJR[0]·ud + WjR.
//
// Every quantity is computed on demand: an eval accessor runs its update when the flag of
// its pair is set and keeps the result until the owner resets the frame. A plain frame
// asks its parent element (the per-frame callbacks of Element); derived kinds compute from
// a frame of reference or a contour.

#include <array>
#include <memory>
#include <string>

#include "kernel/core/element.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Glimra {
class Frame;
}

namespace Jorvak {

class JORVAK_EXPORT Frame : public Element {
 public:
  explicit Frame(const std::string &name = "dummy");
  ~Frame() override;

  void plot() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  // The plot group goes into the parent's group of frames.
  void createPlotGroup() override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  using Element::updateAccelerations;
  using Element::updateGyroscopicAccelerations;
  using Element::updateJacobians;
  using Element::updatePositions;
  using Element::updateVelocities;

  // Inline: a body's loop over its frames can skip the call for frames of this reset.
  void resetUpToDate() override {
    updJac[0] = updJac[1] = updJac[2] = true;
    updGA = updPos = updVel = updOm = updAcc = true;
  }
  virtual void resetPositionsUpToDate() { updPos = true; }
  virtual void resetVelocitiesUpToDate() { updVel = updOm = true; }
  virtual void resetJacobiansUpToDate() { updJac[0] = updJac[1] = updJac[2] = true; }
  virtual void resetGyroscopicAccelerationsUpToDate() { updGA = true; }

  // The parent computes the quantities and stores them through the setters.
  virtual void updatePositions();
  virtual void updateVelocities();
  // The angular velocity alone, for callers that need no velocity of the point (the
  // rotation of a chain of frames); here both velocities.
  virtual void updateAngularVelocity();
  virtual void updateAccelerations();
  virtual void updateJacobians(int j = 0);
  virtual void updateGyroscopicAccelerations();

  // get: the stored value (the flag has no effect); eval: updated first when out of date.
  // The writable forms let the owner that places the frame store into it directly.
  const talvix::Vec3 &getPosition(bool check = true) const { (void)check; return WrOP; }
  talvix::Vec3 &getPosition(bool check = true) { (void)check; return WrOP; }
  const talvix::SqrMat3 &getOrientation(bool check = true) const { (void)check; return AWP; }
  talvix::SqrMat3 &getOrientation(bool check = true) { (void)check; return AWP; }
  const talvix::Vec3 &getVelocity(bool check = true) const { (void)check; return WvP; }
  const talvix::Vec3 &getAngularVelocity(bool check = true) const { (void)check; return WomegaP; }
  const talvix::Vec3 &getAcceleration(bool check = true) const { (void)check; return WaP; }
  const talvix::Vec3 &getAngularAcceleration(bool check = true) const { (void)check; return WpsiP; }
  const talvix::Mat3xV &getJacobianOfTranslation(int j = 0, bool check = true) const { (void)check; return WJP[j]; }
  talvix::Mat3xV &getJacobianOfTranslation(int j = 0, bool check = true) { (void)check; return WJP[j]; }
  const talvix::Mat3xV &getJacobianOfRotation(int j = 0, bool check = true) const { (void)check; return rotationJacobian(j); }
  // A shared Jacobian (see sharedWJR) is handed out as it is: only a frame's owner writes.
  talvix::Mat3xV &getJacobianOfRotation(int j = 0, bool check = true) {
    (void)check;
    return const_cast<talvix::Mat3xV &>(rotationJacobian(j));
  }
  const talvix::Vec3 &getGyroscopicAccelerationOfTranslation(bool check = true) const { (void)check; return WjP; }
  const talvix::Vec3 &getGyroscopicAccelerationOfRotation(bool check = true) const { (void)check; return WjR; }

  const talvix::Vec3 &evalPosition() { if (updPos) updatePositions(); return WrOP; }
  const talvix::SqrMat3 &evalOrientation() { if (updPos) updatePositions(); return AWP; }
  const talvix::Vec3 &evalVelocity() { if (updVel) updateVelocities(); return WvP; }
  // Both velocities are current once updVel is clear; the angular one also once updOm is.
  const talvix::Vec3 &evalAngularVelocity() { if (updVel && updOm) updateAngularVelocity(); return WomegaP; }
  const talvix::Vec3 &evalAcceleration() { if (updAcc) updateAccelerations(); return WaP; }
  const talvix::Vec3 &evalAngularAcceleration() { if (updAcc) updateAccelerations(); return WpsiP; }
  const talvix::Mat3xV &evalJacobianOfTranslation(int j = 0) { if (updJac[j]) updateJacobians(j); return WJP[j]; }
  const talvix::Mat3xV &evalJacobianOfRotation(int j = 0) { if (updJac[j]) updateJacobians(j); return rotationJacobian(j); }
  const talvix::Vec3 &evalGyroscopicAccelerationOfTranslation() { if (updGA) updateGyroscopicAccelerations(); return WjP; }
  const talvix::Vec3 &evalGyroscopicAccelerationOfRotation() { if (updGA) updateGyroscopicAccelerations(); return WjR; }

  void setPosition(const talvix::Vec3 &v) { WrOP = v; }
  void setOrientation(const talvix::SqrMat3 &A) { AWP = A; }
  void setVelocity(const talvix::Vec3 &v) { WvP = v; }
  void setAngularVelocity(const talvix::Vec3 &v) { WomegaP = v; }
  void setAcceleration(const talvix::Vec3 &v) { WaP = v; }
  void setAngularAcceleration(const talvix::Vec3 &v) { WpsiP = v; }
  // Takes the matrix's shape: a Jacobian handed in replaces the stored one.
  void setJacobianOfTranslation(const talvix::Mat3xV &J, int j = 0) { WJP[j] <<= J; }
  void setJacobianOfRotation(const talvix::Mat3xV &J, int j = 0) {
    sharedWJR[j] = nullptr;
    WJR[j] <<= J;
  }
  void setGyroscopicAccelerationOfTranslation(const talvix::Vec3 &v) { WjP = v; }
  void setGyroscopicAccelerationOfRotation(const talvix::Vec3 &v) { WjR = v; }

  int gethSize(int j = 0) const { return hSize[j]; }
  int gethInd(int j = 0) const { return hInd[j]; }
  void sethSize(int size, int j = 0) { hSize[j] = size; }
  void sethInd(int ind, int j = 0) { hInd[j] = ind; }

  const std::shared_ptr<Glimra::Frame> &getGlimraFrame() const { return glimraFrame; }
  void setGlimraFrame(const std::shared_ptr<Glimra::Frame> &object) { glimraFrame = object; }

  // Flag of the position pair (the container copies a frame's pose once in preInit).
  bool getUpdatePositions() const { return updPos; }
  void setUpdatePositions(bool value) { updPos = value; }
  bool getUpdateVelocities() const { return updVel; }
  bool getUpdateAccelerations() const { return updAcc; }
  bool getUpdateJacobians(int j = 0) const { return updJac[j]; }
  bool getUpdateGyroscopicAccelerations() const { return updGA; }

 protected:
  // The parts of the plot row (bits of plotRowParts), in column order.
  enum RowPart : unsigned { rowPosition, rowAngle, rowVelocity, rowAngularVelocity, rowAcceleration,
                            rowAngularAcceleration };

  int hSize[2]{0, 0};
  int hInd[2]{0, 0};
  talvix::Vec3 WrOP;
  talvix::SqrMat3 AWP;
  talvix::Vec3 WvP, WomegaP;
  talvix::Mat3xV WJP[3], WJR[3];
  // The Jacobian of rotation j where another frame holds it (a fixed relative frame's is
  // the one of the frame it follows, equal to it column by column): read there instead of
  // a copy in WJR[j]. Null: WJR[j].
  const talvix::Mat3xV *sharedWJR[3]{nullptr, nullptr, nullptr};
  const talvix::Mat3xV &rotationJacobian(int j) const { return sharedWJR[j] ? *sharedWJR[j] : WJR[j]; }
  talvix::Vec3 WjP, WjR;
  talvix::Vec3 WaP, WpsiP;
  std::shared_ptr<Glimra::Frame> glimraFrame;
  bool updJac[3]{true, true, true};
  bool updGA{true};
  bool updPos{true};
  bool updVel{true};
  bool updOm{true};  // the angular velocity out of date (updVel covers it too)
  bool updAcc{true};
  // Whether init gives the Jacobians of the equations of motion (j = 0) their storage. A frame
  // that sizes its own where it first forms them clears it: of a body's frames few are asked
  // for theirs, and on a long chain each would hold two 3 x n blocks that no one reads.
  bool jacobiansOfMotionAtInit{true};

 private:
  std::string getPathKind() const override { return "Frame"; }
};

// A row of a visualisation series: time, position, Cardan angles, colour value 0.
JORVAK_EXPORT std::array<double, 8> poseRow(double t, const talvix::Vec3 &r, const talvix::SqrMat3 &A);

} // namespace Jorvak

#endif
