#ifndef JORVAK_CONTACT_KINEMATICS_POLYNOMIAL_FRUSTUM_RATES_H
#define JORVAK_CONTACT_KINEMATICS_POLYNOMIAL_FRUSTUM_RATES_H

// Rates of contact points on the surface of a polynomial frustum (private to the library):
// of a point that moves over the surface and of the frame it carries (normal, tangents).

#include "kernel/contours/polynomial_frustum.h"
#include "matrix/matrices.h"

namespace Jorvak {
namespace ContactKinematicsDetail {

// The surface point at (x, phi) moving at (xd, phid): its velocity XF and the rates dd of the
// columns n, sgn u, sgn v of its frame, in world coordinates.
struct FrustumSurfaceRates {
  talvix::Vec3 XF, dd[3];
  FrustumSurfaceRates(PolynomialFrustum &frustum, double x, double phi, double xd, double phid, double sgn);
};

// The same for the foot (at the axial coordinate x) of the normal from a point at rP (world)
// moving at vP: the foot stays where the normal passes through the point.
FrustumSurfaceRates projectionRates(PolynomialFrustum &frustum, const talvix::Vec3 &rP, const talvix::Vec3 &vP,
                                    double x, double sgn);

// The frame signs that turn the frustum's contact frame into the other contour's.
extern const double frustumSigns[3];

} // namespace ContactKinematicsDetail
} // namespace Jorvak

#endif
