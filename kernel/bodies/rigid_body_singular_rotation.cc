// A rigid body whose mass matrix is refused at the singular position of its three rotation
// angles: there the first and third axes of the sequence line up, the Jacobian of rotation
// loses a column, and with the angles' derivatives as velocities the body's inertia has no
// inverse, although its mass and inertia tensor are sound. The modeller is told so, with the
// angle and the rotations that serve instead, rather than to look at the mass.
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/cholesky.h"
#include "kernel/core/jorvak_error.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/kinematic/rotation_about_axes_zxz.h"
#include "kernel/functions/kinematic/rotation_about_axes_zyx.h"

namespace Jorvak {

using talvix::Mat3xV;
using talvix::VecV;

namespace {

// Whether the symmetric 3 × 3 matrix has a Cholesky factor.
bool positiveDefinite(const talvix::SymMat3 &A) {
  talvix::SymMat L(3);
  for (int j = 0; j < 3; ++j)
    for (int i = j; i < 3; ++i) L(i, j) = A(i, j);
  try {
    factorizeLL(L);
  } catch (const std::runtime_error &) {
    return false;
  }
  return true;
}

const char *sequenceName(RotationAboutThreeAxes<VecV> *rotation) {
  if (dynamic_cast<RotationAboutAxesXYZ<VecV> *>(rotation)) return "RotationAboutAxesXYZ (Cardan angles)";
  if (dynamic_cast<RotationAboutAxesZYX<VecV> *>(rotation)) return "RotationAboutAxesZYX";
  if (dynamic_cast<RotationAboutAxesZXZ<VecV> *>(rotation)) return "RotationAboutAxesZXZ (Euler angles)";
  return "three-angle rotation";
}

}

std::string RigidBody::singularPositionOfCoordinates() const {
  auto *rotation = dynamic_cast<RotationAboutThreeAxes<VecV> *>(stateR);
  // With angular velocities as velocities the inertia keeps its inverse at any angle; a mass
  // or an inertia tensor at fault is told as such.
  if (!rotation || fTR || !(m > 0) || !positiveDefinite(SThetaS)) return {};
  // The columns of J are the sequence's unit axes: its determinant is the volume they span,
  // 1 where they are orthogonal and 0 where the first and third line up.
  double volume = 0;
  try {
    const Mat3xV J = rotation->parDer(qRRel);
    volume = J(0, 0) * (J(1, 1) * J(2, 2) - J(1, 2) * J(2, 1)) - J(0, 1) * (J(1, 0) * J(2, 2) - J(1, 2) * J(2, 0)) +
             J(0, 2) * (J(1, 0) * J(2, 1) - J(1, 1) * J(2, 0));
  } catch (const std::exception &) {
    volume = 0; // the rotation itself refuses the position as singular
  }
  // The inertia of the angles scales with the square of that volume: the factorisation meets
  // rounding only where that square nears the precision. Above the precision's fourth root
  // (the inertia's condition below the inverse of its square root) the refusal has another cause.
  if (std::abs(volume) > std::sqrt(std::sqrt(std::numeric_limits<double>::epsilon()))) return {};
  return singularRotationText(rotation);
}

std::string RigidBody::singularRotationText(RotationAboutThreeAxes<VecV> *rotation) const {
  std::ostringstream text;
  text.precision(6);
  text << "The body's rotation angles reach their singular position at t = " << getTime() << " s: the second angle of its "
       << sequenceName(rotation) << " is " << qRRel(1) << " rad, where the sequence's first and third axes line up, "
       << "so these angles cannot describe the motion there. Choose angles whose singular position the motion does not "
       << "reach: another stateDependentRotation (RotationAboutAxesXYZ and RotationAboutAxesZYX are singular at a second "
       << "angle of +-90 degrees, RotationAboutAxesZXZ at 0 and 180 degrees), a frame of reference turned so that the "
       << "motion keeps away from it, or a rotation about one axis for a motion in a plane. Angular velocities as "
       << "generalizedVelocityOfRotation (\"coordinatesOfAngularVelocityWrtFrameOfReference\") keep the mass matrix "
       << "regular near it, but the angles still cannot pass it.";
  return text.str();
}

void RigidBody::refuseAnglesPastTheirSingularPosition() {
  auto *rotation = dynamic_cast<RotationAboutThreeAxes<VecV> *>(stateR);
  if (!rotation) return;
  double volume = 0;
  try {
    if (rotationAxes.cols() != 3) rotationAxes.resize(3);
    if (inPlaceR)
      inPlaceR->parDerInPlace(qRRel, rotationAxes);
    else
      rotationAxes = rotation->parDer(qRRel);
  } catch (const JorvakError &e) {
    rethrowAtSingularRotation(e);
  }
  const Mat3xV &J = rotationAxes;
  volume = J(0, 0) * (J(1, 1) * J(2, 2) - J(1, 2) * J(2, 1)) - J(0, 1) * (J(1, 0) * J(2, 2) - J(1, 2) * J(2, 0)) +
           J(0, 2) * (J(1, 0) * J(2, 1) - J(1, 1) * J(2, 0));
  const int side = volume > 0 ? 1 : volume < 0 ? -1 : 0;
  if (rotationSide == 0) rotationSide = side;
  else if (side != 0 && side != rotationSide) throw StateBeyondCoordinates(this, singularRotationText(rotation));
}

void RigidBody::rethrowAtSingularRotation(const JorvakError &error) const {
  auto *rotation = dynamic_cast<RotationAboutThreeAxes<VecV> *>(stateR);
  if (rotation && error.getErrorMessage() == "Singularity in rotation.") throwError(singularRotationText(rotation));
  throw error;
}

}
