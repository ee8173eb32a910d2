#ifndef JORVAK_CONTACT_KINEMATICS_TESTS_SWEPT_CURVE_H
#define JORVAK_CONTACT_KINEMATICS_TESTS_SWEPT_CURVE_H

// An extrusion for the extrusion pairs: the closed curve r = r0 + a sin(eta) in the polar form
// of its frame's x-y plane, swept along the frame's z axis by xi (the contour point at
// (eta, xi) lies xi above the curve point at eta). Its normal points outwards, its first
// tangent along the curve and its second tangent (n x u) along the sweep. Beyond |xi| = width
// the contour is outside itself.

#include <cmath>
#include <string>

#include "kernel/contours/rigid_contour.h"
#include "kernel/bodies/frame.h"

namespace jorvak_test {

class SweptCurve : public Jorvak::RigidContour {
 public:
  SweptCurve(double r0, double a, double width) : Jorvak::RigidContour("E"), r0(r0), a(a), width(width) {
    std::vector<double> nodes;
    for (int k = 0; k <= 16; ++k) nodes.push_back(2 * M_PI * k / 16);
    setEtaNodes(nodes);
    setXiNodes({-width, width});
  }
  talvix::Vec3 evalKrPS(const talvix::Vec2 &z) override {
    const double r = radius(z(0), 0);
    return talvix::Vec3({r * std::cos(z(0)), r * std::sin(z(0)), z(1)});
  }
  talvix::Vec3 evalKs(const talvix::Vec2 &z) override { return curveDerivative(z(0), 1); }
  talvix::Vec3 evalKt(const talvix::Vec2 &) override { return talvix::Vec3({0, 0, 1}); }
  talvix::Vec3 evalParDer1Ks(const talvix::Vec2 &z) override { return curveDerivative(z(0), 2); }
  talvix::Vec3 evalParDer2Ks(const talvix::Vec2 &) override { return talvix::Vec3(); }
  talvix::Vec3 evalParDer1Kt(const talvix::Vec2 &) override { return talvix::Vec3(); }
  talvix::Vec3 evalParDer2Kt(const talvix::Vec2 &) override { return talvix::Vec3(); }
  // The polar angle and the height of a world point in the contour's frame (exact on the
  // contour).
  talvix::Vec2 evalZeta(const talvix::Vec3 &W) override {
    Jorvak::Frame &F = *getFrame();
    const talvix::Vec3 K = F.evalOrientation().T() * (W - F.evalPosition());
    double eta = std::atan2(K(1), K(0));
    if (eta < 0) eta += 2 * M_PI;
    return talvix::Vec2({eta, K(2)});
  }
  bool isZetaOutside(const talvix::Vec2 &z) override { return std::fabs(z(1)) > width; }

 private:
  // The k-th derivative (k = 0, 1, 2) of the radius by eta.
  double radius(double eta, int k) const {
    switch (k) {
    case 0: return r0 + a * std::sin(eta);
    case 1: return a * std::cos(eta);
    default: return -a * std::sin(eta);
    }
  }
  // The k-th derivative (k = 1, 2) of the curve point by eta.
  talvix::Vec3 curveDerivative(double eta, int k) const {
    const double c = std::cos(eta), s = std::sin(eta), r = radius(eta, 0), rd = radius(eta, 1);
    if (k == 1) return talvix::Vec3({rd * c - r * s, rd * s + r * c, 0});
    const double rdd = radius(eta, 2);
    return talvix::Vec3({rdd * c - 2 * rd * s - r * c, rdd * s + 2 * rd * c - r * s, 0});
  }
  double r0, a, width;
};

} // namespace jorvak_test

#endif
