/*
 * Evaluates a NURBS surface that rides on a moving frame K and is deformed by ne modes. layOut,
 * run at preInit, fits one surface to the nodes' relative positions and one to each column of
 * their shape matrices. Queries then superpose the derivatives of these fixed surfaces, weighted
 * by the elastic coordinates in deformed or by their rates in deformationRate. Tangents, normals
 * and their rates are formed in K, and rotated and turning take them to world axes. The frame
 * updates go through relativeAt, whose two cached offsets are the cached values that depend on the
 * state, so resetUpToDate has to follow each state change.
 */
#include "modules/flexiblebody/contours/flexible_spatial_ffr_nurbs_contour.h"

#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/core/plot_feature.h"
#include "modules/flexiblebody/contours/ffr_contour_frames.h"
#include "modules/flexiblebody/contours/frame_columns.h"
#include "modules/flexiblebody/contours/nurbs_contour_settings.h"
#include "modules/flexiblebody/ffr/generic_flexible_ffr_body.h"
#include "visualisation/dynamic_nurbs.h"
#include "visualisation/group.h"

using namespace std;
using talvix::GeneralMatrix;
using talvix::Vec2;
using talvix::Vec3;
using talvix::Vec4;

namespace JorvakFlexibleBody {

using contour_detail::binormalRate;
using contour_detail::cross;
using contour_detail::normalRate;
using contour_detail::part;
using contour_detail::sameZeta;
using contour_detail::unitRate;

FlexibleSpatialFfrNurbsContour::FlexibleSpatialFfrNurbsContour(const string &name) : FlexibleContour(name) {}
FlexibleSpatialFfrNurbsContour::~FlexibleSpatialFfrNurbsContour() = default;

void FlexibleSpatialFfrNurbsContour::initializeUsingXML(xercesc::DOMElement *element) {
  FlexibleContour::initializeUsingXML(element);
  contour_detail::SpatialNurbsSettings s{interpolation, nodeNumbers, etaKnotVector, xiKnotVector,
                                         etaDegree,     xiDegree,    openEta,       openXi};
  // An empty result leaves a drawing object that was set earlier in place.
  if (auto glimra = contour_detail::readSpatialNurbsSettings(element, s)) glimraNurbsSurface = glimra;
}

// Resolves the parent on first use and keeps the pointer. The cast also yields null when there is
// no parent, so both cases end in the same error; layOut calls this first, which brings the error
// out at preInit.
GenericFlexibleFfrBody &FlexibleSpatialFfrNurbsContour::body() {
  if (!ffrBody) {
    ffrBody = dynamic_cast<GenericFlexibleFfrBody *>(getParent());
    if (!ffrBody)
      throwError("(FlexibleSpatialFfrNurbsContour::init): the contour must be a contour of a floating-frame body.");
  }
  return *ffrBody;
}

// Checks the settings, maps the nodes, then fits. The mapping overwrites nodeNumbers in place, so
// from here on it holds indices rather than the numbers given, and a second run would map indices
// as if they were numbers.
void FlexibleSpatialFfrNurbsContour::layOut() {
  GenericFlexibleFfrBody &b = body();
  const string problem = contour_detail::spatialLayoutProblem(
      "FlexibleSpatialFfrNurbsContour",
      contour_detail::SpatialNurbsSettings{interpolation, nodeNumbers, etaKnotVector, xiKnotVector, etaDegree, xiDegree,
                                           openEta, openXi},
      b, layout);
  if (!problem.empty()) throwError(problem);
  for (auto &row : nodeNumbers)
    for (int &k : row) k = b.getNodeIndex(k, this);
  frameK = b.getFrameK();
  ne = b.getNumberOfModeShapes();
  GeneralMatrix<Vec4> Q(layout.getRows(), layout.getCols());
  // Loads one vector per node into Q with weight 1. With unit weights the homogeneous coordinates
  // equal the plain ones, which lets deformed add derivatives of several surfaces component by
  // component without a quotient rule.
  auto fill = [&](auto datum) {
    for (int i = 0; i < Q.rows(); ++i)
      for (int j = 0; j < Q.cols(); ++j) {
        const Vec3 d = datum(nodeNumbers[i][j]);
        for (int c = 0; c < 3; ++c) Q(i, j)(c) = d(c);
        Q(i, j)(3) = 1;
      }
  };
  layout.layOut(undeformedSurface);
  fill([&](int k) { return b.getNodalRelativePosition(k); });
  layout.fit(Q, undeformedSurface);
  // Copying the undeformed surface gives every mode surface the same knots and degrees, so one
  // parameter pair means the same point on all of them; the fit below then puts in the mode's own
  // data. Without modes both lists stay empty.
  modeShapeSurfaces.assign(ne, undeformedSurface);
  modeShapeHessianMatrices.assign(ne, GeneralMatrix<Vec4>(3, 3));
  for (int m = 0; m < ne; ++m) {
    fill([&](int k) {
      const talvix::Mat3xV &Phi = b.getNodalShapeMatrixOfTranslation(k);
      // Checked before column m is read, since a narrower matrix would be indexed past its end.
      if (Phi.cols() != ne)
        throwError("(FlexibleSpatialFfrNurbsContour::init): the shape matrix of translation of node index " +
                   to_string(k) + " has " + to_string(Phi.cols()) + " columns, the body " + to_string(ne) + " modes.");
      Vec3 c;
      for (int r = 0; r < 3; ++r) c(r) = Phi(r, m);
      return c;
    });
    layout.fit(Q, modeShapeSurfaces[m]);
  }
  const talvix::VecV &U = undeformedSurface.getUKnotVector(), &V = undeformedSurface.getVKnotVector();
  const int p = undeformedSurface.getDegreeU(), q = undeformedSurface.getDegreeV();
  // The valid range runs from knot p to knot size - p - 1. For degree 3 and knots
  // 0,0,0,0,1,2,2,2,2 that is U(3) = 0 to U(5) = 2.
  etaNodes = {U(p), U(U.size() - p - 1)};
  xiNodes = {V(q), V(V.size() - q - 1)};
  // A key no ordinary query matches, so the first one evaluates. This cache has no update flag:
  // the key alone decides, and it must be reset whenever the surfaces are rebuilt.
  hessianZeta = Vec2({-1e10, -1e10});
}

void FlexibleSpatialFfrNurbsContour::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit)
    layOut();
  else if (stage == plotting && glimraNurbsSurface && getPlotFeature(Jorvak::glimra)) {
    glimraNurbsSurface->setName(getName());
    const talvix::VecV &U = undeformedSurface.getUKnotVector(), &V = undeformedSurface.getVKnotVector();
    glimraNurbsSurface->setUKnotVector(vector<double>(U.begin(), U.begin() + U.size()));
    glimraNurbsSurface->setVKnotVector(vector<double>(V.begin(), V.begin() + V.size()));
    glimraNurbsSurface->setNumberOfUControlPoints(undeformedSurface.getNumberOfUControlPoints());
    glimraNurbsSurface->setNumberOfVControlPoints(undeformedSurface.getNumberOfVControlPoints());
    auto group = getParent() ? getParent()->getGlimraGrp() : nullptr;
    if (!group) throwError("(FlexibleSpatialFfrNurbsContour::init): the drawing needs a parent with a visualisation group.");
    group->addObject(glimraNurbsSurface);
    // One time value plus five per control point, e.g. 121 for a 4 by 6 net, reserved once so that
    // plot need not grow the row.
    plotRow.reserve(1 + 5 * undeformedSurface.getNumberOfUControlPoints() * undeformedSurface.getNumberOfVControlPoints());
  }
  FlexibleContour::init(stage, config);
}

// Leaves hessianZeta alone: a new state changes the weights of the modes but not the surfaces, so
// a frame staying at its parameters costs no new surface evaluation.
void FlexibleSpatialFfrNurbsContour::resetUpToDate() { updGlobalRelativePosition = updGlobalRelativeVelocity = true; }

Vec2 FlexibleSpatialFfrNurbsContour::continueZeta(const Vec2 &zeta) const {
  // A failed search hands on NaN: refused here, with this contour's path.
  const string bad = contour_detail::nonFiniteParameters(zeta);
  if (!bad.empty()) throwError("(FlexibleSpatialFfrNurbsContour::continueZeta): " + bad);
  return contour_detail::continueZeta(zeta, openEta, openXi, etaNodes, xiNodes);
}

bool FlexibleSpatialFfrNurbsContour::isZetaOutside(const Vec2 &zeta) {
  return contour_detail::isOutside(zeta, openEta, openXi, etaNodes, xiNodes);
}

void FlexibleSpatialFfrNurbsContour::updateHessianMatrix(const Vec2 &zeta) {
  const Vec2 z = continueZeta(zeta);
  undeformedSurface.deriveAtH(z(0), z(1), 2, hessianMatrix);
  for (int k = 0; k < ne; ++k) modeShapeSurfaces[k].deriveAtH(z(0), z(1), 2, modeShapeHessianMatrices[k]);
  // Keyed by the parameters as asked, not the wrapped z, because evalHessianMatrixPos compares
  // before any wrapping. The key is set last, so parameters refused by continueZeta leave the old
  // matrices and their key matching.
  hessianZeta = zeta;
  ++hessianEvaluations;
}

const GeneralMatrix<Vec4> &FlexibleSpatialFfrNurbsContour::evalHessianMatrixPos(const Vec2 &zeta) {
  if (!sameZeta(zeta, hessianZeta)) updateHessianMatrix(zeta);
  return hessianMatrix;
}

// The matrix query comes first because it also brings modeShapeHessianMatrices to zeta. For an
// undeformed entry (1,0,0), one mode entry (0,0,2) and qE = 0.5 the result is (1,0,1).
Vec3 FlexibleSpatialFfrNurbsContour::deformed(const Vec2 &zeta, int a, int b) {
  Vec3 r = part(evalHessianMatrixPos(zeta)(a, b));
  if (ne == 0) return r;
  const talvix::VecV &qE = body().evalElasticCoordinates();
  for (int k = 0; k < ne; ++k) {
    const Vec4 &h = modeShapeHessianMatrices[k](a, b);
    for (int c = 0; c < 3; ++c) r(c) += qE(k) * h(c);
  }
  return r;
}

Vec3 FlexibleSpatialFfrNurbsContour::deformationRate(const Vec2 &zeta, int a, int b) {
  Vec3 r;
  if (ne == 0) return r;
  // Called for its side effect on the mode matrices. The undeformed entry is not used, as it is
  // constant in K and has no rate.
  evalHessianMatrixPos(zeta);
  const talvix::VecV &qdE = body().evalElasticCoordinatesDerivative();
  for (int k = 0; k < ne; ++k) {
    const Vec4 &h = modeShapeHessianMatrices[k](a, b);
    for (int c = 0; c < 3; ++c) r(c) += qdE(k) * h(c);
  }
  return r;
}

Vec3 FlexibleSpatialFfrNurbsContour::rotated(const Vec3 &x) { return frameK->evalOrientation() * x; }

// Product rule for a vector carried by K: the frame's rotation adds the cross product to the
// vector's own change. Both arguments must already be in world axes.
Vec3 FlexibleSpatialFfrNurbsContour::turning(const Vec3 &direction, const Vec3 &rate) {
  return cross(frameK->evalAngularVelocity(), direction) + rate;
}

Vec3 FlexibleSpatialFfrNurbsContour::evalKu(const Vec2 &zeta) {
  const Vec3 s = evalKs(zeta);
  return (1 / sqrt(contour_detail::dot(s, s))) * s;
}

// Normalised cross product of the eta and xi tangents, in that order, which fixes the side the
// normal points to. The tangents must not be parallel or zero, or the length divided by vanishes.
Vec3 FlexibleSpatialFfrNurbsContour::evalKn(const Vec2 &zeta) {
  const Vec3 c = cross(evalKs(zeta), evalKt(zeta));
  return (1 / sqrt(contour_detail::dot(c, c))) * c;
}

// Completes a right-handed triad, Ku × Kv = Kn. It lies in the tangent plane but matches the
// direction of Kt only where the two tangents are orthogonal.
Vec3 FlexibleSpatialFfrNurbsContour::evalKv(const Vec2 &zeta) { return cross(evalKn(zeta), evalKu(zeta)); }

// Rates of the unit vector, not of the tangent: for a tangent (2,0,0) changing by (1,4,0) the
// change in length drops out and (0,2,0) remains.
Vec3 FlexibleSpatialFfrNurbsContour::evalParDer1Ku(const Vec2 &zeta) { return unitRate(evalKs(zeta), evalParDer1Ks(zeta)); }
Vec3 FlexibleSpatialFfrNurbsContour::evalParDer2Ku(const Vec2 &zeta) { return unitRate(evalKs(zeta), evalParDer2Ks(zeta)); }

Vec3 FlexibleSpatialFfrNurbsContour::evalParDer1Kn(const Vec2 &zeta) { return normalRate(tangentRates(zeta, 1)); }
Vec3 FlexibleSpatialFfrNurbsContour::evalParDer2Kn(const Vec2 &zeta) { return normalRate(tangentRates(zeta, 2)); }
Vec3 FlexibleSpatialFfrNurbsContour::evalParDer1Kv(const Vec2 &zeta) { return binormalRate(tangentRates(zeta, 1)); }
Vec3 FlexibleSpatialFfrNurbsContour::evalParDer2Kv(const Vec2 &zeta) { return binormalRate(tangentRates(zeta, 2)); }

Vec3 FlexibleSpatialFfrNurbsContour::evalKu_t(const Vec2 &zeta) { return unitRate(evalKs(zeta), evalKs_t(zeta)); }

Vec3 FlexibleSpatialFfrNurbsContour::evalKn_t(const Vec2 &zeta) { return normalRate(tangentRates(zeta, 0)); }
Vec3 FlexibleSpatialFfrNurbsContour::evalKv_t(const Vec2 &zeta) { return binormalRate(tangentRates(zeta, 0)); }

// Any value of along other than 1 or 2 gives the time rates. All entries are taken at one zeta, so
// the surfaces are evaluated at most once per call.
contour_detail::TangentRates FlexibleSpatialFfrNurbsContour::tangentRates(const Vec2 &zeta, int along) {
  if (along == 1) return {evalKs(zeta), evalKt(zeta), evalParDer1Ks(zeta), evalParDer1Kt(zeta)};
  if (along == 2) return {evalKs(zeta), evalKt(zeta), evalParDer2Ks(zeta), evalParDer2Kt(zeta)};
  return {evalKs(zeta), evalKt(zeta), evalKs_t(zeta), evalKt_t(zeta)};
}

Vec3 FlexibleSpatialFfrNurbsContour::evalPosition(const Vec2 &zeta) {
  return frameK->evalPosition() + rotated(evalKrPS(zeta));
}

// evalWs_t and its siblings hold only the deformation's share, so the rotation of K has to be
// added here to get the total rate.
Vec3 FlexibleSpatialFfrNurbsContour::evalParWvCParEta(const Vec2 &zeta) { return turning(evalWs(zeta), evalWs_t(zeta)); }
Vec3 FlexibleSpatialFfrNurbsContour::evalParWvCParXi(const Vec2 &zeta) { return turning(evalWt(zeta), evalWt_t(zeta)); }
Vec3 FlexibleSpatialFfrNurbsContour::evalParWuPart(const Vec2 &zeta) { return turning(evalWu(zeta), evalWu_t(zeta)); }
Vec3 FlexibleSpatialFfrNurbsContour::evalParWvPart(const Vec2 &zeta) { return turning(evalWv(zeta), evalWv_t(zeta)); }
Vec3 FlexibleSpatialFfrNurbsContour::evalParWnPart(const Vec2 &zeta) { return turning(evalWn(zeta), evalWn_t(zeta)); }

Vec3 FlexibleSpatialFfrNurbsContour::getCurvature(const Vec2 &) {
  throwError("(FlexibleSpatialFfrNurbsContour::getCurvature): not implemented");
}

void FlexibleSpatialFfrNurbsContour::updateGlobalRelativePosition(const Vec2 &zeta) {
  globalRelativePosition = rotated(evalKrPS(zeta));
  relativePositionZeta = zeta;
  updGlobalRelativePosition = false;
}

// Velocity relative to K only; the motion of K itself is left to the frame helpers, which receive
// frameK for it.
void FlexibleSpatialFfrNurbsContour::updateGlobalRelativeVelocity(const Vec2 &zeta) {
  globalRelativeVelocity = rotated(deformationRate(zeta, 0, 0));
  relativeVelocityZeta = zeta;
  updGlobalRelativeVelocity = false;
}

// Position and velocity carry separate keys because a Jacobian update refreshes the position
// alone. If it moves to a new zeta, a later velocity request still finds its own key different and
// evaluates.
void FlexibleSpatialFfrNurbsContour::relativeAt(const Vec2 &zeta, bool velocity) {
  // Keyed by the parameters too: every frame of a state gets the point at its own zeta.
  if (updGlobalRelativePosition || !sameZeta(zeta, relativePositionZeta)) updateGlobalRelativePosition(zeta);
  if (velocity && (updGlobalRelativeVelocity || !sameZeta(zeta, relativeVelocityZeta)))
    updateGlobalRelativeVelocity(zeta);
}

// The contour keeps no pointer to the new frame, so it belongs to the caller.
Jorvak::ContourFrame *FlexibleSpatialFfrNurbsContour::createContourFrame(const string &name) {
  auto *frame = new Jorvak::FloatingContourFrame(name);
  frame->setContourOfReference(this);
  return frame;
}

void FlexibleSpatialFfrNurbsContour::updatePositions(Jorvak::Frame *) {
  throwError("(FlexibleSpatialFfrNurbsContour::updatePositions): not implemented");
}

void FlexibleSpatialFfrNurbsContour::updateAccelerations(Jorvak::Frame *) {
  throwError("(FlexibleSpatialFfrNurbsContour::updateAccelerations): not implemented");
}

// The cast is unchecked: the frame must be a contour frame, such as one from createContourFrame.
void FlexibleSpatialFfrNurbsContour::updateVelocities(Jorvak::Frame *frame) {
  relativeAt(static_cast<Jorvak::ContourFrame *>(frame)->evalZeta(), true);
  contour_detail::setFrameVelocity(*frame, *frameK, globalRelativePosition, globalRelativeVelocity);
}

void FlexibleSpatialFfrNurbsContour::updateGyroscopicAccelerations(Jorvak::Frame *frame) {
  relativeAt(static_cast<Jorvak::ContourFrame *>(frame)->evalZeta(), true);
  contour_detail::setFrameGyroscopicAcceleration(*frame, *frameK, globalRelativePosition, globalRelativeVelocity);
}

void FlexibleSpatialFfrNurbsContour::updateJacobians(Jorvak::Frame *frame, int j) {
  const string problem = contour_detail::jacobianWidthProblem(*frame, *frameK, j, ne);
  if (!problem.empty()) throwError("(FlexibleSpatialFfrNurbsContour::updateJacobians): " + problem);
  const Vec2 &zeta = static_cast<Jorvak::ContourFrame *>(frame)->evalZeta();
  relativeAt(zeta, false);
  // Needed even after relativeAt: a cached position skips the surface evaluation, and a query at
  // other parameters may have moved the mode matrices since. The lambda below reads them directly.
  evalHessianMatrixPos(zeta);
  contour_detail::setFrameJacobian(*frame, *frameK, j, globalRelativePosition, ne,
                                   [&](int k) { return part(modeShapeHessianMatrices[k](0, 0)); });
}

void FlexibleSpatialFfrNurbsContour::plot() {
  if (glimraNurbsSurface && getPlotFeature(Jorvak::glimra)) {
    const GeneralMatrix<Vec4> &C = undeformedSurface.getControlPoints();
    // Null without modes; the loop over k then never dereferences it.
    const talvix::VecV *qE = ne ? &body().evalElasticCoordinates() : nullptr;
    const Vec3 &WrOK = frameK->evalPosition();
    plotRow.clear();
    plotRow.push_back(getTime());
    for (int j = 0; j < C.cols(); ++j)
      for (int i = 0; i < C.rows(); ++i) {
        // A NURBS surface with fixed unit weights is linear in its control points, so shifting
        // each point by the weighted mode control points gives the net of the deformed surface.
        Vec3 x = part(C(i, j));
        for (int k = 0; k < ne; ++k)
          for (int c = 0; c < 3; ++c) x(c) += (*qE)(k) * modeShapeSurfaces[k].getControlPoints()(i, j)(c);
        const Vec3 w = WrOK + rotated(x);
        for (int c = 0; c < 3; ++c) plotRow.push_back(w(c));
        plotRow.push_back(1);
        plotRow.push_back(0);
      }
    glimraNurbsSurface->append(plotRow);
  }
  FlexibleContour::plot();
}

} // namespace JorvakFlexibleBody
