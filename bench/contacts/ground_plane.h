#ifndef JORVAK_BENCH_CONTACTS_GROUND_PLANE_H
#define JORVAK_BENCH_CONTACTS_GROUND_PLANE_H

// The setting the contact benchmarks share: the messages that would time their own output
// silenced, gravity along -y and the plane y = 0 as the system's contour "Plane".

#include <memory>
#include <sstream>
#include <string>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/contours/plane.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"

namespace jorvak_bench {

// A plane parallel to y = 0 through origin, with its normal along y, as the system's contour name.
inline Jorvak::Plane *addPlane(Jorvak::DynamicSystemSolver &s, const std::string &name, const talvix::Vec3 &origin) {
  talvix::SqrMat3 turn;  // the plane's normal (its frame's x axis) along y
  turn(1, 0) = 1;
  turn(0, 1) = -1;
  turn(2, 2) = 1;
  auto *F = new Jorvak::FixedRelativeFrame("F" + name, origin, turn);
  s.addFrame(F);
  auto *plane = new Jorvak::Plane(name, F);
  s.addContour(plane);
  return plane;
}

inline Jorvak::Plane *addGroundPlane(Jorvak::DynamicSystemSolver &s) {
  for (auto type : {talvix::Atom::Info, talvix::Atom::Status, talvix::Atom::Warn})
    talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
  talvix::Vec3 grav;
  grav(1) = -9.81;
  s.getJorvakEnvironment()->setAccelerationOfGravity(grav);
  return addPlane(s, "Plane", talvix::Vec3());
}

} // namespace jorvak_bench

#endif
