#ifndef JORVAK_TESTSUPPORT_CONTOUR_FRAME_PROBE_H
#define JORVAK_TESTSUPPORT_CONTOUR_FRAME_PROBE_H

// Probing contours of flexible bodies at given system states: a frame placed by the contour
// at fixed parameters with Jacobians of a given width, J·u, and 3-vector comparisons.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contours/contour.h"
#include "kernel/core/dynamic_system_solver.h"
#include "matrix/matrices.h"

namespace jorvak_test {

// The system at state z (positions, then velocities), everything stale.
inline void setSystemState(Jorvak::DynamicSystemSolver &sys, const talvix::Vec &z) {
  for (int i = 0; i < z.size(); ++i) sys.getState()(i) = z(i);
  sys.resetUpToDate();
}

// The second half of a state (q, u): u.
inline talvix::Vec velocityHalf(const talvix::Vec &z) {
  const int n = z.size() / 2;
  talvix::Vec u(n);
  for (int i = 0; i < n; ++i) u(i) = z(n + i);
  return u;
}

// A frame of the contour at zeta, placed by the contour, Jacobians 3 × width (sets 0 and 1).
inline std::unique_ptr<Jorvak::ContourFrame> probeFrame(Jorvak::Contour &contour, const talvix::Vec2 &zeta, int width,
                                                        const std::string &name = "P") {
  std::unique_ptr<Jorvak::ContourFrame> f(contour.createContourFrame(name));
  f->setParent(&contour);
  f->setZeta(zeta);
  for (int j = 0; j < 2; ++j) {
    f->sethSize(width, j);
    f->getJacobianOfTranslation(j, false).resize(width);
    f->getJacobianOfRotation(j, false).resize(width);
  }
  return f;
}

inline talvix::Vec3 times(const talvix::Mat3xV &J, const talvix::Vec &u) {
  talvix::Vec3 r;
  for (int a = 0; a < 3; ++a)
    for (int c = 0; c < J.cols(); ++c) r(a) += J(a, c) * u(c);
  return r;
}

inline void expectNear(const talvix::Vec3 &a, const talvix::Vec3 &b, double tol, const std::string &what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a(i), b(i), tol) << what << ", component " << i;
}

} // namespace jorvak_test

#endif
