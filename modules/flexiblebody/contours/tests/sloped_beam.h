#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_TESTS_SLOPED_BEAM_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_TESTS_SLOPED_BEAM_H

// A planar beam whose reference line is r(s) = (s, a·s² + b·s, 0) with its state (a, b) and
// rates (ȧ, ḃ) set by the test; the beam frame is (tangent, normal, z), turning about z with
// ω = ṁ/(1 + m²), m = 2as + b the slope. Its Jacobians fill the last two columns of the
// frame's width. Counts its position updates and records the parameters asked.

#include <cmath>
#include <vector>

#include "matrix/matrices.h"
#include "modules/flexiblebody/flexible_body_1s.h"

namespace contours_test {

class SlopedBeam : public JorvakFlexibleBody::FlexibleBody1s {
 public:
  explicit SlopedBeam(bool open = true) : FlexibleBody1s("beam", open) {}
  void BuildElements() override { updElements = false; }
  void GlobalVectorContribution(int, const talvix::Vec &, talvix::Vec &) override {}
  void GlobalMatrixContribution(int, const talvix::Mat &, talvix::Mat &) override {}
  void GlobalMatrixContribution(int, const talvix::SymMat &, talvix::SymMat &) override {}

  using FlexibleBody1s::updatePositions;
  using FlexibleBody1s::updateVelocities;
  using FlexibleBody1s::updateJacobians;
  void updatePositions(JorvakFlexibleBody::Frame1s *frame) override {
    ++positionUpdates;
    const double s = frame->getParameter();
    asked.push_back(s);
    const double m = slope(s), l = std::sqrt(1 + m * m);
    talvix::Vec3 r;
    r(0) = s;
    r(1) = a * s * s + b * s;
    frame->setPosition(r);
    talvix::SqrMat3 A;
    A(0, 0) = 1 / l;
    A(1, 0) = m / l;
    A(0, 1) = -m / l;
    A(1, 1) = 1 / l;
    A(2, 2) = 1;
    frame->setOrientation(A);
  }
  void updateVelocities(JorvakFlexibleBody::Frame1s *frame) override {
    const double s = frame->getParameter(), m = slope(s);
    talvix::Vec3 v, om;
    v(1) = ad * s * s + bd * s;
    om(2) = (2 * ad * s + bd) / (1 + m * m);
    frame->setVelocity(v);
    frame->setAngularVelocity(om);
  }
  void updateJacobians(JorvakFlexibleBody::Frame1s *frame, int j) override {
    const double s = frame->getParameter(), m = slope(s);
    talvix::Mat3xV &JT = frame->getJacobianOfTranslation(j, false), &JR = frame->getJacobianOfRotation(j, false);
    const int c = JT.cols() - 2;
    JT(1, c) = s * s;
    JT(1, c + 1) = s;
    JR(2, c) = 2 * s / (1 + m * m);
    JR(2, c + 1) = 1 / (1 + m * m);
  }
  talvix::Vec3 getAngles(double s) override {
    talvix::Vec3 angles;
    angles(0) = std::atan(slope(s));
    return angles;
  }
  double slope(double s) const { return 2 * a * s + b; }

  double a{0}, b{0}, ad{0}, bd{0};
  int positionUpdates{0};
  std::vector<double> asked;
};

} // namespace contours_test

#endif
