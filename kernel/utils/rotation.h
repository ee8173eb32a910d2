#ifndef JORVAK_UTILS_ROTATION_H
#define JORVAK_UTILS_ROTATION_H

// Elementary rotations and angle parameters of rotation matrices.
//
// A rotation matrix A maps coordinates of a rotated frame into the reference frame, built
// from the right-handed elementary rotations Rx, Ry, Rz. Angle triples are (alpha, beta,
// gamma) about x, y and z, whatever the order in which they are applied.

#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

//! Rx(phi) transposed: [[1, 0, 0], [0, c, s], [0, -s, c]].
JORVAK_EXPORT talvix::SqrMat3 BasicRotAKIx(double phi);
//! Ry(phi) transposed: [[c, 0, -s], [0, 1, 0], [s, 0, c]].
JORVAK_EXPORT talvix::SqrMat3 BasicRotAKIy(double phi);
//! Rz(phi) transposed: [[c, s, 0], [-s, c, 0], [0, 0, 1]].
JORVAK_EXPORT talvix::SqrMat3 BasicRotAKIz(double phi);

//! Cardan angles of A = Rx(alpha)·Ry(beta)·Rz(gamma). A(0,2) beyond ±1 (rounding) is taken
//! as ±1; at gimbal lock (|cos beta| <= 1e-10) alpha is 0.
JORVAK_EXPORT talvix::Vec3 AIK2Cardan(const talvix::SqrMat3 &A);
//! Angles of A = Rz(gamma)·Ry(beta)·Rx(alpha); gamma in [0, 2π) outside gimbal lock, where
//! alpha is 0 and gamma in (-π, π].
JORVAK_EXPORT talvix::Vec3 AIK2RevCardan(const talvix::SqrMat3 &A);
//! Angles of A = Rz(gamma)·Rx(alpha)·Ry(beta); at gimbal lock beta is 0 (also at
//! alpha = -π/2, where gamma takes the sign that reproduces A).
JORVAK_EXPORT talvix::Vec3 AIK2ParametersZXY(const talvix::SqrMat3 &A);
//! Time derivatives of the ZXY parameters of A for the angular velocity omega, given in the
//! coordinates of the rotated frame. Undefined at alpha = ±π/2.
JORVAK_EXPORT talvix::Vec3 calcParametersDotZXY(const talvix::SqrMat3 &A, const talvix::Vec3 &omega);
//! Rotation by phi about the unit axis a (a is not normalised here).
JORVAK_EXPORT talvix::SqrMat3 RotationAboutAxis(const talvix::Vec3 &a, double phi);
//! (A(2,1), A(0,2), A(1,0)): the rotation vector of a small rotation.
JORVAK_EXPORT talvix::Vec3 AIK2Phi(const talvix::SqrMat3 &A);
//! A unit vector perpendicular to n; not finite for the zero vector.
JORVAK_EXPORT talvix::Vec3 computeTangential(const talvix::Vec3 &n);

}

#endif
