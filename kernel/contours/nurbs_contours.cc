/*
 * Evaluates curve and surface contours given by NURBS: the position and its first and second
 * derivatives by the contour parameters. At preInit the weighted control points become homogeneous
 * points, which are either used with the given knots or interpolated. Later requests derive the
 * homogeneous curve or surface, divide out the weight and keep the result, so that requests at the
 * same parameter share one evaluation. The eta of a closed contour is first wrapped into the knot
 * range. The preInit stage must come before evaluations, outside tests and plotting, since these
 * read the curve or surface and the span borders built there.
 */
#include "kernel/contours/nurbs_contours.h"

#include <cmath>
#include <stdexcept>
#include <tuple>

#include "kernel/contours/rigid_contour.h"
#include "kernel/contours/shape_xml.h"
#include "kernel/core/admissible.h"
#include "kernel/core/object_factory.h"
#include "visualisation/nurbs_curve.h"

using talvix::GeneralMatrix;
using talvix::MatV;
using talvix::MatVx3;
using talvix::MatVx4;
using talvix::Vec2;
using talvix::Vec3;
using talvix::Vec4;
using talvix::VecV;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PlanarNurbsContour)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SpatialNurbsContour)

namespace {
std::vector<double> knotList(const VecV &U) {
  std::vector<double> k(U.size());
  for (int i = 0; i < U.size(); ++i) k[i] = U(i);
  return k;
}
} // namespace

namespace {

// A missing element means none, so the points are control points used with given knots. An
// unrecognised word is not refused here but returned as unknown, which both contours refuse at
// preInit.
PlanarNurbsContour::Interpolation interpolationOf(xercesc::DOMElement *element) {
  xercesc::DOMElement *e = shape_xml::child(element, "interpolation");
  if (!e) return PlanarNurbsContour::none;
  const std::string s = getQuotedText(e);
  if (s == "equallySpaced") return PlanarNurbsContour::equallySpaced;
  if (s == "chordLength") return PlanarNurbsContour::chordLength;
  if (s == "none") return PlanarNurbsContour::none;
  return PlanarNurbsContour::unknown;
}

// Three columns get weight 1; otherwise the first four entries of every row are taken as
// x, y, z and the weight.
MatVx4 controlPointsOf(xercesc::DOMElement *element) {
  xercesc::DOMElement *e = getRequiredChild(element, jorvakNamespace % "controlPoints");
  MatV M;
  readMatrixText(e, M);
  // Two columns or fewer are refused, because a coordinate would be missing; the element is passed
  // along so that the error can be located.
  if (M.cols() != 3 && M.cols() < 4)
    throw Plexary::DOMEvalException("Control points of three (x, y, z) or four (x, y, z, weight) columns are "
                                     "expected, not " + std::to_string(M.cols()) + ".", e);
  MatVx4 P(M.rows());
  for (int i = 0; i < M.rows(); ++i) {
    for (int c = 0; c < 3; ++c) P(i, c) = M(i, c);
    P(i, 3) = M.cols() == 3 ? 1.0 : M(i, 3);
  }
  return P;
}

// Gives an empty vector when the element is absent. The readers below test for the element first,
// so that knots set earlier are not replaced by an empty vector.
VecV knotsOf(xercesc::DOMElement *element, const char *name) {
  VecV U;
  if (xercesc::DOMElement *e = shape_xml::child(element, name)) readMatrixText(e, U);
  return U;
}

MatVx4 withUnitWeights(const MatVx3 &points) {
  MatVx4 P(points.rows());
  for (int i = 0; i < points.rows(); ++i) {
    for (int c = 0; c < 3; ++c) P(i, c) = points(i, c);
    P(i, 3) = 1;
  }
  return P;
}

// The smallest number of points an interpolation of degree deg needs: deg + 1 distinct
// points; a closed chord-length curve carries deg repeated rows beyond them.
std::string interpolationDegreeError(const char *direction, int deg, int points, bool closed,
                                     PlanarNurbsContour::Interpolation method) {
  // Example: 6 rows for a closed chord-length curve of degree 3 hold only 6 - 3 = 3 distinct
  // points, and 3 >= 3 is refused; 7 rows leave 4 and pass. The other methods count every row.
  const bool repeated = closed && method == PlanarNurbsContour::chordLength;
  const int distinct = repeated ? points - deg : points;
  if (deg < 1)
    return std::string("the ") + direction + "degree " + std::to_string(deg) + " is too small (at least 1)";
  if (repeated && deg < 2)
    return std::string("a closed chord-length interpolation needs a ") + direction + "degree of at least 2, not 1";
  if (deg >= distinct)
    return std::string("the ") + direction + "degree " + std::to_string(deg) + " needs more than " +
           std::to_string(deg) + " distinct points, " + std::to_string(distinct) + " given" +
           (repeated ? " (the last " + std::to_string(deg) + " of " + std::to_string(points) + " rows repeat the first)"
                     : "");
  return "";
}

// Maps x into [0, L) for L > 0, negative x included: wrap(-0.25, 1) = -0.25 + 1 = 0.75. A whole
// period gives 0, so the end of a closed range falls on its start.
double wrap(double x, double L) { return x - L * std::floor(x / L); }

// The distinct knots from U(p) to U(m - p - 1): the parameter range, first and last, and the
// borders of the knot spans between, the grid on which contact searches look for the
// contact point (a curve is smooth within a span).
std::vector<double> spanBorders(const VecV &U, int p) {
  // Example: U = (0, 0, 0, 0.5, 1, 1, 1) with p = 2 gives last = 4 and the borders 0, 0.5, 1.
  // Repeated knots add no border, because only a strictly larger knot is appended.
  const int last = U.size() - p - 1;
  std::vector<double> borders{U(p)};
  for (int i = p + 1; i <= last; ++i)
    if (U(i) > borders.back()) borders.push_back(U(i));
  // When all knots of the range coincide, the end is added all the same, so that front and back
  // exist as two entries.
  if (borders.size() == 1) borders.push_back(U(last));
  return borders;
}

// Rows x, y, z, w as the homogeneous points (w x, w y, w z, w) of the curve or surface; a
// weight that is not positive and finite is refused, naming the row.
MatVx4 homogeneous(const MatVx4 &points, const std::string &who) {
  MatVx4 H(points.rows());
  for (int i = 0; i < points.rows(); ++i) {
    const double w = points(i, 3);
    // Written as !(w > 0) so that NaN is refused too; infinity needs the second test. The later
    // divisions by the weight rely on this. Example of a row that passes: (1, 2, 3) with weight 2
    // becomes (2, 4, 6, 2).
    if (!(w > 0) || !std::isfinite(w))
      throw std::runtime_error(who + settingFiniteAbove("the weight of control point " + std::to_string(i), w, 0));
    for (int c = 0; c < 3; ++c) H(i, c) = w * points(i, c);
    H(i, 3) = w;
  }
  return H;
}

// The point and the first two derivatives of the rational curve from those of the
// homogeneous one (rows 0 to 2 of H): C = A / w, C' = (A' - w' C) / w,
// C'' = (A'' - 2 w' C' - w'' C) / w.
void rationalCurve(const MatVx4 &H, Vec3 (&C)[3]) {
  // The order of the steps matters: C' uses the finished C, and C'' uses both. Example for one
  // coordinate: A = 4, w = 2, A' = 6, w' = 1 give C = 2 and C' = (6 - 1 * 2) / 2 = 2.
  const double w = H(0, 3), w1 = H(1, 3), w2 = H(2, 3);
  for (int c = 0; c < 3; ++c) {
    C[0](c) = H(0, c) / w;
    C[1](c) = (H(1, c) - w1 * C[0](c)) / w;
    C[2](c) = (H(2, c) - 2 * w1 * C[1](c) - w2 * C[0](c)) / w;
  }
}

// The same for a surface: S(k, l) for k + l <= 2 from the homogeneous derivatives H(k, l),
// S(k, l) = (A(k, l) - sum over (i, j) != (0, 0), i <= k, j <= l of
// C(k, i) C(l, j) w(i, j) S(k - i, l - j)) / w(0, 0).
void rationalSurface(const GeneralMatrix<Vec4> &H, Vec3 (&S)[3][3]) {
  static const double binomial[3][3] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 1}};
  // With k outermost and l rising, every S(k - i, l - j) on the right is already computed. For k =
  // l = 1 the sum takes away w(0, 1) S(1, 0), w(1, 0) S(0, 1) and w(1, 1) S(0, 0). Entries with k
  // + l > 2 are not written and must not be read.
  for (int k = 0; k <= 2; ++k)
    for (int l = 0; k + l <= 2; ++l)
      for (int c = 0; c < 3; ++c) {
        double x = H(k, l)(c);
        for (int i = 0; i <= k; ++i)
          for (int j = 0; j <= l; ++j)
            if (i + j > 0) x -= binomial[k][i] * binomial[l][j] * H(i, j)(3) * S[k - i][l - j](c);
        S[k][l](c) = x / H(0, 0)(3);
      }
}

} // namespace

// ---- planar ------------------------------------------------------------------------------

PlanarNurbsContour::PlanarNurbsContour(const std::string &name, Frame *R) : RigidContour(name, R) {}
PlanarNurbsContour::~PlanarNurbsContour() = default;

void PlanarNurbsContour::setControlPoints(const MatVx3 &points) { controlPoints <<= withUnitWeights(points); }

// The fourth entry of each point is its weight, stored unchecked; preInit refuses one that is not
// positive and finite.
void PlanarNurbsContour::setControlPoints(const std::vector<Vec4> &points) {
  controlPoints.resize(static_cast<int>(points.size()));
  for (int i = 0; i < controlPoints.rows(); ++i)
    for (int c = 0; c < 4; ++c) controlPoints(i, c) = points[i](c);
}

// Goes through the matrix overload, which gives every point the weight 1.
void PlanarNurbsContour::setControlPoints(const std::vector<Vec3> &points) {
  MatVx3 M(static_cast<int>(points.size()));
  for (int i = 0; i < M.rows(); ++i)
    for (int c = 0; c < 3; ++c) M(i, c) = points[i](c);
  setControlPoints(M);
}

void PlanarNurbsContour::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  interpolation = interpolationOf(element);
  controlPoints <<= controlPointsOf(element);
  // The number is read separately from the points and compared with their rows only at preInit,
  // which also covers values set in code.
  numberOfControlPoints = shape_xml::required<int>(element, "numberOfControlPoints");
  if (shape_xml::child(element, "knotVector")) knotVector <<= knotsOf(element, "knotVector");
  shape_xml::optional(element, "degree", degree);
  shape_xml::optional(element, "open", open);
  if (auto body = shape_xml::coloredBody<Glimra::NurbsCurve>(element)) glimraRigidBody = body;
}

void PlanarNurbsContour::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    const std::string who = "(PlanarNurbsContour::init): ";
    // The number of points and the matrix are stored independently, and the knot count below is
    // judged by the number, so the two must agree first.
    if (numberOfControlPoints != controlPoints.rows()) throwError(who + "wrong number of control points");
    if (interpolation == unknown) throwError(who + "interpolation unknown");
    try {
      if (interpolation == none) {
        const int n = numberOfControlPoints, m = knotVector.size();
        // Without interpolation the degree follows from the sizes and replaces any degree read or
        // set: 7 knots for 4 control points give 7 - 4 - 1 = 2. With 4 knots it would be -1, which
        // is refused.
        degree = m - n - 1;
        if (degree < 0)
          throwError(who + "a knot vector of " + std::to_string(m) + " entries does not fit " + std::to_string(n) +
                     " control points (at least " + std::to_string(n + 1) + " knots are needed; is 'knotVector' "
                     "missing?)");
        curve.resize(n, degree);
        curve.getControlPoints() <<= homogeneous(controlPoints, "");
        curve.getKnotVector() <<= knotVector;
        curve.checkKnotVector();
      } else {
        const std::string e = interpolationDegreeError("", degree, controlPoints.rows(), !open, interpolation);
        if (!e.empty()) throwError(who + e);
        // The cast relies on Interpolation and NurbsCurve::Method giving the same numbers to
        // equallySpaced and chordLength; none and unknown do not get this far.
        const auto method = static_cast<NurbsCurve::Method>(interpolation);
        if (open)
          curve.globalInterpH(homogeneous(controlPoints, ""), degree, method);
        else
          curve.globalInterpClosedH(homogeneous(controlPoints, ""), degree, method);
      }
      // Fills the stored derivatives from the new curve at the stored parameter. Otherwise a
      // repeated preInit would leave values of the previous curve, which a request at that same
      // parameter would take as current.
      curve.deriveAtH(hessianZeta, 2, hessianMatrix);
      rationalCurve(hessianMatrix, rationalDerivatives);
    } catch (const std::runtime_error &e) {
      // Errors of the curve (knots, singular collocation) are told at this contour.
      throwError(who + e.what());
    }
    // The knots and degree are taken from the curve and not from the settings, because an
    // interpolation does not use the knotVector setting.
    const VecV &U = curve.getKnotVector();
    const int p = curve.getDegree();
    etaNodes = spanBorders(U, p);
  }
  if (stage == plotting) {
    // The drawn control points are the curve's: the computed ones when interpolating.
    if (auto drawn = drawingToAdjust<Glimra::NurbsCurve>()) {
      const talvix::MatVx4 &P = curve.getControlPoints();
      std::vector<std::vector<double>> points(P.rows());
      for (int i = 0; i < P.rows(); ++i) points[i] = {P(i, 0), P(i, 1), P(i, 2), P(i, 3)};
      drawn->setControlPoints(points);
      const VecV &U = curve.getKnotVector();
      drawn->setKnotVector(knotList(U));
      drawn->setNumberOfControlPoints(curve.getNumberOfControlPoints());
    }
  }
  // Comes last, so that the curve and span borders exist and the drawing has its data before the
  // rigid contour does its own work for the stage.
  RigidContour::init(stage, config);
}

// Both ends of the range count as inside. A closed curve has no outside, since updateHessianMatrix
// wraps any eta.
bool PlanarNurbsContour::isZetaOutside(const Vec2 &zeta) {
  return open && (zeta(0) < etaNodes.front() || zeta(0) > etaNodes.back());
}

void PlanarNurbsContour::updateHessianMatrix(double eta) {
  double u = eta;
  if (!open) {
    const double a = etaNodes.front(), L = etaNodes.back() - a;
    u = a + wrap(eta - a, L);
  }
  curve.deriveAtH(u, 2, hessianMatrix);
  rationalCurve(hessianMatrix, rationalDerivatives);
  // Keeps the eta asked for, not the wrapped u, because rational compares against the caller's
  // value. With a range from 0 to 1, eta = 1.25 is derived at u = 0.25 but remembered as 1.25.
  hessianZeta = eta;
}

// Returns the k-th derivative, k from 0 to 2, and derives anew only if eta has moved by more than
// 1e-13 or nothing has been derived yet (three rows hold the orders 0 to 2). The reference points
// into the stored result, which the next evaluation at another eta overwrites; the public
// evaluations therefore return copies.
const Vec3 &PlanarNurbsContour::rational(double eta, int k) {
  if (std::fabs(eta - hessianZeta) > 1e-13 || hessianMatrix.rows() != 3) updateHessianMatrix(eta);
  return rationalDerivatives[k];
}

Vec3 PlanarNurbsContour::evalKrPS(const Vec2 &zeta) { return rational(zeta(0), 0); }
Vec3 PlanarNurbsContour::evalKs(const Vec2 &zeta) { return rational(zeta(0), 1); }
Vec3 PlanarNurbsContour::evalParDer1Ks(const Vec2 &zeta) { return rational(zeta(0), 2); }

// The curve does not depend on the second contour parameter, so this vector and its derivative by
// eta are zero.
Vec3 PlanarNurbsContour::evalKt(const Vec2 &) { return zero3; }
Vec3 PlanarNurbsContour::evalParDer1Kt(const Vec2 &) { return zero3; }

// The turn in evalKn is linear and constant, so the derivative of the normal is the derivative of
// Ku turned the same way. A change of sign in one of the two must be made in the other.
Vec3 PlanarNurbsContour::evalParDer1Kn(const Vec2 &zeta) {
  const Vec3 du = evalParDer1Ku(zeta);
  return Vec3({du(1), -du(0), 0});
}

// Ku turned by -90 degrees about the z axis: (1, 0, 0) gives (0, -1, 0). The z component of Ku is
// dropped, so the curve is taken to lie in a plane of constant z. Reversing the order of the
// control points therefore flips the normal to the other side.
Vec3 PlanarNurbsContour::evalKn(const Vec2 &zeta) {
  const Vec3 u = evalKu(zeta);
  return Vec3({u(1), -u(0), 0});
}

double PlanarNurbsContour::getCurvature(const Vec2 &) {
  throwError("(PlanarNurbsContour::getCurvature): not implemented");
}

// ---- spatial -----------------------------------------------------------------------------

SpatialNurbsContour::SpatialNurbsContour(const std::string &name, Frame *R) : RigidContour(name, R) {}
SpatialNurbsContour::~SpatialNurbsContour() = default;

void SpatialNurbsContour::setControlPoints(const MatVx3 &points) { controlPoints <<= withUnitWeights(points); }

void SpatialNurbsContour::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  interpolation = interpolationOf(element);
  controlPoints <<= controlPointsOf(element);
  numberOfEtaControlPoints = shape_xml::required<int>(element, "numberOfEtaControlPoints");
  numberOfXiControlPoints = shape_xml::required<int>(element, "numberOfXiControlPoints");
  if (shape_xml::child(element, "etaKnotVector")) etaKnotVector <<= knotsOf(element, "etaKnotVector");
  if (shape_xml::child(element, "xiKnotVector")) xiKnotVector <<= knotsOf(element, "xiKnotVector");
  shape_xml::optional(element, "etaDegree", etaDegree);
  shape_xml::optional(element, "xiDegree", xiDegree);
  shape_xml::optional(element, "openEta", openEta);
  shape_xml::optional(element, "openXi", openXi);
  if (auto body = shape_xml::coloredBody<Glimra::NurbsSurface>(element)) glimraRigidBody = body;
}

void SpatialNurbsContour::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    const std::string who = "(SpatialNurbsContour::init): ";
    const int nEta = numberOfEtaControlPoints, nXi = numberOfXiControlPoints;
    // The product alone would let two negative numbers through, such as -2 and -3 with 6 rows, so
    // each number is also checked to be at least 1 before the net is sized with them.
    if (nEta * nXi != controlPoints.rows()) throwError(who + "wrong number of control points");
    if (interpolation == PlanarNurbsContour::unknown) throwError(who + "interpolation unknown");
    for (const std::string &problem : {settingIntegerAtLeast("numberOfEtaControlPoints", nEta, 1),
                                       settingIntegerAtLeast("numberOfXiControlPoints", nXi, 1)})
      if (!problem.empty()) throwError(who + problem);
    // Has a try block of its own because homogeneous already puts who in front of its message; the
    // block further down would add it a second time.
    MatVx4 weighted;
    try {
      weighted <<= homogeneous(controlPoints, who);
    } catch (const std::runtime_error &e) {
      throwError(e.what());
    }
    GeneralMatrix<Vec4> Q(nEta, nXi);
    // Eta runs fastest in the list of control points: with nEta = 3, the point (1, 2) is row 1 + 2
    // * 3 = 7. Points listed with xi fastest would pass the count check but give a different net.
    for (int i = 0; i < nEta; ++i)
      for (int j = 0; j < nXi; ++j)
        for (int c = 0; c < 4; ++c) Q(i, j)(c) = weighted(i + j * nEta, c);
    try {
      if (interpolation == PlanarNurbsContour::none) {
        // As for the curve, each degree follows from the sizes: 8 eta knots for 5 eta points give
        // 8 - 5 - 1 = 2. The tuples carry the degree and point count of a direction, from which
        // the message recovers the number of knots as their sum plus 1.
        const int pU = etaKnotVector.size() - nEta - 1, pV = xiKnotVector.size() - nXi - 1;
        for (auto k : {std::make_tuple("eta", pU, nEta), std::make_tuple("xi", pV, nXi)})
          if (std::get<1>(k) < 0)
            throwError(who + "a " + std::get<0>(k) + " knot vector of " +
                       std::to_string(std::get<1>(k) + std::get<2>(k) + 1) + " entries does not fit " +
                       std::to_string(std::get<2>(k)) + " control points (at least " +
                       std::to_string(std::get<2>(k) + 1) + " knots are needed; is '" + std::get<0>(k) +
                       "KnotVector' missing?)");
        surface.resize(nEta, nXi, pU, pV);
        surface.getUKnotVector() <<= etaKnotVector;
        surface.getVKnotVector() <<= xiKnotVector;
        surface.getControlPoints() = Q;
        surface.checkKnotVectors();
      } else {
        // Only eta can count as closed here. For xi false is passed, so its rows are all taken as
        // distinct, whatever openXi says; openXi enters later, when parameters are mapped and
        // tested.
        for (const std::string &e :
             {interpolationDegreeError("eta ", etaDegree, nEta, !openEta, interpolation),
              interpolationDegreeError("xi ", xiDegree, nXi, false, interpolation)})
          if (!e.empty()) throwError(who + e);
        const auto method = static_cast<NurbsCurve::Method>(interpolation);
        if (openEta) {
          surface.globalInterpH(Q, etaDegree, xiDegree, method);
          if (!openXi) throwError(who + "contour with open eta and closed xi not allowed");
        } else
          surface.globalInterpClosedUH(Q, etaDegree, xiDegree, method);
      }
      // As for the curve, the stored derivatives are renewed with the surface, so that none of an
      // earlier surface remain.
      surface.deriveAtH(hessianZeta(0), hessianZeta(1), 2, hessianMatrix);
      rationalSurface(hessianMatrix, rationalDerivatives);
    } catch (const std::runtime_error &e) {
      throwError(who + e.what());
    }
    const VecV &U = surface.getUKnotVector(), &V = surface.getVKnotVector();
    const int pU = surface.getDegreeU(), pV = surface.getDegreeV();
    etaNodes = spanBorders(U, pU);
    xiNodes = spanBorders(V, pV);
  }
  if (stage == plotting) {
    // The control net as one list, point (i, j) at i + j nU.
    if (auto drawn = drawingToAdjust<Glimra::NurbsSurface>()) {
      const auto &P = surface.getControlPoints();
      const int nU = surface.getNumberOfUControlPoints(), nV = surface.getNumberOfVControlPoints();
      // The size is computed in std::size_t, so that the product of the two counts is not formed
      // in int.
      std::vector<std::vector<double>> points(static_cast<std::size_t>(nU) * nV);
      for (int i = 0; i < nU; ++i)
        for (int j = 0; j < nV; ++j) {
          const Vec4 &q = P(i, j);
          points[i + static_cast<std::size_t>(j) * nU] = {q(0), q(1), q(2), q(3)};
        }
      drawn->setControlPoints(points);
      const VecV &U = surface.getUKnotVector(), &V = surface.getVKnotVector();
      drawn->setUKnotVector(knotList(U));
      drawn->setVKnotVector(knotList(V));
      drawn->setNumberOfUControlPoints(nU);
      drawn->setNumberOfVControlPoints(nV);
    }
  }
  RigidContour::init(stage, config);
}

// An open direction is outside beyond its first or last border, the borders themselves being
// inside. A closed direction does not limit the contour.
bool SpatialNurbsContour::isZetaOutside(const Vec2 &zeta) {
  if (openEta && (zeta(0) < etaNodes.front() || zeta(0) > etaNodes.back())) return true;
  return openXi && (zeta(1) < xiNodes.front() || zeta(1) > xiNodes.back());
}

// Maps contour parameters to surface parameters. With open eta both pass unchanged; with closed
// eta and open xi only eta is wrapped.
Vec2 SpatialNurbsContour::surfaceParameters(const Vec2 &zeta) const {
  const double eta = zeta(0), xi = zeta(1);
  if (openEta) return Vec2({eta, xi});
  const double a = etaNodes.front(), Leta = etaNodes.back() - a;
  if (openXi) return Vec2({a + wrap(eta - a, Leta), xi});
  // Closed in both: over a double period of xi the surface runs forth and back, the way
  // back with eta turned by half a period; e = Lxi (xi at the end c) is still on the way
  // forth, so the point moves on continuously there.
  const double b = xiNodes.front(), c = xiNodes.back(), Lxi = c - b;
  const double e = wrap(xi - b, 2 * Lxi);
  if (e <= Lxi) return Vec2({a + wrap(eta - a, Leta), b + e});
  // Example with both ranges from 0 to 1: for eta = 0.2 and xi = 1.25, e = 1.25 lies on the way
  // back, so eta becomes 0.2 + 0.5 = 0.7 and xi becomes 1 - 0.25 = 0.75.
  return Vec2({a + wrap(eta + Leta / 2 - a, Leta), c - (e - Lxi)});
}

void SpatialNurbsContour::updateHessianMatrix(const Vec2 &zeta) {
  const Vec2 uv = surfaceParameters(zeta);
  surface.deriveAtH(uv(0), uv(1), 2, hessianMatrix);
  rationalSurface(hessianMatrix, rationalDerivatives);
  // The unmapped zeta is kept, since evalHessianMatrix compares it with what the caller passes.
  hessianZeta = zeta;
}

// Derives anew only when either parameter has moved by more than 1e-13 or nothing has been derived
// yet. The matrix returned holds the homogeneous derivatives, weights still included; entry gives
// the divided ones.
const GeneralMatrix<Vec4> &SpatialNurbsContour::evalHessianMatrix(const Vec2 &zeta) {
  if (std::fabs(zeta(0) - hessianZeta(0)) > 1e-13 || std::fabs(zeta(1) - hessianZeta(1)) > 1e-13 ||
      hessianMatrix.rows() != 3)
    updateHessianMatrix(zeta);
  return hessianMatrix;
}

// The call is made for its effect: it brings rationalDerivatives to zeta before they are read.
// Here k counts the derivatives by eta and l those by xi, with k + l at most 2.
const Vec3 &SpatialNurbsContour::entry(const Vec2 &zeta, int k, int l) {
  evalHessianMatrix(zeta);
  return rationalDerivatives[k][l];
}

Vec3 SpatialNurbsContour::evalKrPS(const Vec2 &zeta) { return entry(zeta, 0, 0); }
Vec3 SpatialNurbsContour::evalKs(const Vec2 &zeta) { return entry(zeta, 1, 0); }
Vec3 SpatialNurbsContour::evalKt(const Vec2 &zeta) { return entry(zeta, 0, 1); }
Vec3 SpatialNurbsContour::evalParDer1Ks(const Vec2 &zeta) { return entry(zeta, 2, 0); }
// Ks differentiated by xi and Kt differentiated by eta are the same mixed derivative, so this and
// evalParDer1Kt read the same entry.
Vec3 SpatialNurbsContour::evalParDer2Ks(const Vec2 &zeta) { return entry(zeta, 1, 1); }
Vec3 SpatialNurbsContour::evalParDer1Kt(const Vec2 &zeta) { return entry(zeta, 1, 1); }
Vec3 SpatialNurbsContour::evalParDer2Kt(const Vec2 &zeta) { return entry(zeta, 0, 2); }

double SpatialNurbsContour::getCurvature(const Vec2 &) {
  throwError("(SpatialNurbsContour::getCurvature): not implemented");
}

} // namespace Jorvak
