#ifndef JORVAK_TESTSUPPORT_CONTACT_POINT_FIXTURE_H
#define JORVAK_TESTSUPPORT_CONTACT_POINT_FIXTURE_H

// Header only: a contact point for exercising contact kinematics without a contact link,
// and bodies in uniform motion (constant velocity and angular velocity) that carry the
// contours.

#include <cmath>
#include <limits>
#include <string>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/contact_kinematics.h"
#include "matrix/matrices.h"

namespace jorvak_test {

// Two contour frames moving with the frames of the contours, a gap, wb and law flags.
class TestContactPoint : public Jorvak::ContactPoint {
 public:
  TestContactPoint() : wb(3) {}
  void attach(Jorvak::Frame *R0, Jorvak::Frame *R1) {
    frame[0].setFrameOfReference(R0);
    frame[1].setFrameOfReference(R1);
  }
  Jorvak::ContourFrame &contourFrame(int i) override { return frame[i]; }
  double &normalGap() override { return gap; }
  talvix::Vec &accelerationTerms() override { return wb; }
  bool isNormalForceLawSetValued() const override { return normalSetValued; }
  bool isTangentialForceLawSetValued() const override { return frictionDirections > 0 && tangentialSetValued; }
  int getFrictionDirections() const override { return frictionDirections; }
  bool isSticking() const override { return sticking; }
  bool isClosedConstraint() const override { return closedConstraint; }
  double closingGap() const override { return gapTolerance; }
  // Out of date again: the next evaluation asks the reference frames.
  void reset() {
    frame[0].resetUpToDate();
    frame[1].resetUpToDate();
  }
  // Column j of frame 0's orientation times (v1 - v0).
  talvix::Vec3 relativeVelocity() {
    const talvix::Vec3 dv = frame[1].evalVelocity() - frame[0].evalVelocity();
    const talvix::SqrMat3 &A = frame[0].getOrientation(false);
    talvix::Vec3 r;
    for (int j = 0; j < 3; ++j) r(j) = A(0, j) * dv(0) + A(1, j) * dv(1) + A(2, j) * dv(2);
    return r;
  }
  // Frame 0's columns times the difference of the frames' gyroscopic accelerations.
  talvix::Vec3 gyroscopicDifference() {
    const talvix::Vec3 dj =
        frame[1].evalGyroscopicAccelerationOfTranslation() - frame[0].evalGyroscopicAccelerationOfTranslation();
    const talvix::SqrMat3 &A = frame[0].getOrientation(false);
    talvix::Vec3 r;
    for (int j = 0; j < 3; ++j) r(j) = A(0, j) * dj(0) + A(1, j) * dj(1) + A(2, j) * dj(2);
    return r;
  }

  Jorvak::FloatingRelativeContourFrame frame[2]{Jorvak::FloatingRelativeContourFrame("P0"),
                                                Jorvak::FloatingRelativeContourFrame("P1")};
  double gap{0};
  talvix::Vec wb;
  bool normalSetValued{true};
  bool tangentialSetValued{true};
  bool sticking{true};
  bool closedConstraint{false};
  double gapTolerance{0};
  int frictionDirections{2};
};

// A contact point with the side it is on against a contour with a thickness, as the contact
// keeps it (the record of the last accepted state, or none at the first state), what the
// kinematics found and the depth it marked a point behind with.
class SidedPoint : public TestContactPoint {
 public:
  bool cameFromFront() const override { return front; }
  bool hasFrontRecord() const override { return recorded; }
  void recordFront(bool inFront) override { foundInFront = inFront; }
  void markBehind(double g) override { depth = g; }
  bool recorded{false}, front{false}, foundInFront{false};
  double depth{std::numeric_limits<double>::quiet_NaN()};
};

// Rotation by the angle |w| about w (Rodrigues).
inline talvix::SqrMat3 rotation(const talvix::Vec3 &w) {
  const double a = std::sqrt(w(0) * w(0) + w(1) * w(1) + w(2) * w(2));
  talvix::SqrMat3 R(talvix::EYE);
  if (a == 0) return R;
  const double k[3] = {w(0) / a, w(1) / a, w(2) / a};
  const double c = std::cos(a), s = std::sin(a);
  const double K[3][3] = {{0, -k[2], k[1]}, {k[2], 0, -k[0]}, {-k[1], k[0], 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double KK = 0;
      for (int l = 0; l < 3; ++l) KK += K[i][l] * K[l][j];
      R(i, j) += s * K[i][j] + (1 - c) * KK;
    }
  return R;
}

// A body in uniform motion: at time t at r0 + v t, turned by (w t) from A0; its frame has
// no acceleration of its own (the gyroscopic terms of its origin vanish).
struct UniformBody {
  talvix::Vec3 r0, v, w;
  talvix::SqrMat3 A0{talvix::EYE};
  Jorvak::Frame frame{"R"};
  void at(double t) {
    frame.setPosition(r0 + v * t);
    frame.setOrientation(rotation(w * t) * A0);
    frame.setVelocity(v);
    frame.setAngularVelocity(w);
    frame.setUpdatePositions(false);
    frame.evalVelocity();
    frame.evalGyroscopicAccelerationOfTranslation();
  }
};

inline talvix::Vec3 vec3(double x, double y, double z) { return talvix::Vec3({x, y, z}); }

} // namespace jorvak_test

#endif
