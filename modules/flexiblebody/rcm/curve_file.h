#ifndef JORVAK_FLEXIBLEBODY_RCM_CURVE_FILE_H
#define JORVAK_FLEXIBLEBODY_RCM_CURVE_FILE_H

// Curve files of the beams' initial states: an XML file whose root is one visualisation
// NurbsCurve element (valid by glimra.xsd) with its control points as rows (w·x, w·y, w·z, w),
// as the kernel's curve holds them, or (x, y, z) (weight 1), their number and the knot
// vector; the degree is knots − points − 1. The curve is parametrised by arc length along
// the undeformed beam.

#include <string>

#include "kernel/numerics/nurbs_curve.h"
#include "matrix/matrices.h"
#include "modules/flexiblebody/export.h"

namespace JorvakFlexibleBody {

// The curve of the file. Throws std::runtime_error naming the file (and, for content the
// reader refuses, the XML location) for a missing or unreadable file, another root element,
// rows of neither 3 nor 4 values, a point count that does not match the rows, a degree
// below 1 or knots that do not fit (Jorvak::NurbsCurve::checkKnotVector).
Jorvak::NurbsCurve readCurveFile(const std::string &fileName);

// The Cartesian point and its first two parameter derivatives (quotient rule over the
// homogeneous derivatives) at u. Throws what the curve's evaluation throws (u outside the
// knots).
struct CurvePoint {
  talvix::Vec3 r, d1, d2;
};
CurvePoint evaluateCurve(const Jorvak::NurbsCurve &curve, double u);

// The node velocity of the velocity curve V at s, whose components are read along the
// position curve's tangent t (unit), normal and binormal at c, turned into the frame AR
// (AR^T·[t n b]·v). The binormal d2 × t keeps the sense of the previous node's (*previous,
// not read at the first node, gets this node's); where the curve is straight it is the
// previous one, at the first node e_z; n = b × t. Throws what the curve's evaluation throws.
talvix::Vec3 curveVelocity(const Jorvak::NurbsCurve &V, double s, const CurvePoint &c,
                                                      const talvix::Vec3 &t, const talvix::SqrMat3 &AR,
                                                      talvix::Vec3 *previous, bool first);

} // namespace JorvakFlexibleBody

#endif
