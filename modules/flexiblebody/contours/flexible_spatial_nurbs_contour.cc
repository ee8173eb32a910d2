/*
 * Fits NURBS surfaces directly to nodal data in the world frame and reads contour points,
 * tangents, normals and their rates off them. Position, velocity, gyroscopic acceleration and each
 * Jacobian column have a surface of their own on one shared layout, refitted on demand after
 * resetUpToDate has marked it stale. Geometry queries go through two derivative caches, one for
 * the position surface and one for the velocity surface, while frame updates evaluate their
 * surface afresh. The layout is made at preInit and copied to the other surfaces at unknownStage,
 * so the stages must come in that order.
 */
#include "modules/flexiblebody/contours/flexible_spatial_nurbs_contour.h"

#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/core/plot_feature.h"
#include "kernel/core/xml_util.h"
#include "modules/flexiblebody/contours/frame_columns.h"
#include "modules/flexiblebody/contours/glimra_dynamic_nurbs.h"
#include "modules/flexiblebody/contours/nurbs_contour_settings.h"
#include "modules/flexiblebody/namespace.h"
#include "modules/flexiblebody/node_based_body.h"
#include "visualisation/dynamic_nurbs.h"
#include "visualisation/group.h"
#include "xmlhelper/dom.h"

using namespace std;
using talvix::GeneralMatrix;
using talvix::Vec2;
using talvix::Vec3;
using talvix::Vec4;

namespace JorvakFlexibleBody {

using contour_detail::binormalRate;
using contour_detail::normalRate;
using contour_detail::part;
using contour_detail::sameZeta;
using contour_detail::unitRate;

namespace {

// Unchecked cast: callers must pass a contour frame.
const Vec2 &frameZeta(Jorvak::Frame *frame) { return static_cast<Jorvak::ContourFrame *>(frame)->evalZeta(); }

} // namespace

FlexibleSpatialNurbsContour::FlexibleSpatialNurbsContour(const string &name) : FlexibleContour(name) {}
FlexibleSpatialNurbsContour::~FlexibleSpatialNurbsContour() = default;

void FlexibleSpatialNurbsContour::initializeUsingXML(xercesc::DOMElement *element) {
  FlexibleContour::initializeUsingXML(element);
  contour_detail::SpatialNurbsSettings s{interpolation, nodeNumbers, etaKnotVector, xiKnotVector,
                                         etaDegree,     xiDegree,    openEta,       openXi};
  if (auto glimra = contour_detail::readSpatialNurbsSettings(element, s)) glimraNurbsSurface = glimra;
}

// Finds the parent once and remembers it. A missing parent and one of another type both give a
// null cast and the same error, raised at preInit through layOut.
NodeBasedBody &FlexibleSpatialNurbsContour::body() {
  if (!nodeBody) {
    nodeBody = dynamic_cast<NodeBasedBody *>(getParent());
    if (!nodeBody) throwError("(FlexibleSpatialNurbsContour::init): the contour must be a contour of a node-based body.");
  }
  return *nodeBody;
}

void FlexibleSpatialNurbsContour::layOut() {
  NodeBasedBody &b = body();
  const string problem = contour_detail::spatialLayoutProblem(
      "FlexibleSpatialNurbsContour",
      contour_detail::SpatialNurbsSettings{interpolation, nodeNumbers, etaKnotVector, xiKnotVector, etaDegree, xiDegree,
                                           openEta, openXi},
      b, layout);
  if (!problem.empty()) throwError(problem);
  // Mapped last: a refused setting leaves the numbers as given.
  for (auto &row : nodeNumbers)
    for (int &k : row) k = b.getNodeIndex(k, this);
  // Gives the surface its knots and degrees only; no nodal position is asked for yet. The control
  // points come from the first updateSurfacePositions.
  layout.layOut(positionSurface);
  // Sized once and then refilled by every refit, so refitting does not resize it.
  Q.resize(layout.getRows(), layout.getCols());
  const talvix::VecV &U = positionSurface.getUKnotVector(), &V = positionSurface.getVKnotVector();
  const int p = positionSurface.getDegreeU(), q = positionSurface.getDegreeV();
  // The usable range leaves out p knots at each end, which matters when end knots are not
  // repeated: degree 2 with knots -2,-1,0,1,2,3,4,5 gives U(2) = 0 to U(5) = 3, not -2 to 5.
  etaNodes = {U(p), U(U.size() - p - 1)};
  xiNodes = {V(q), V(V.size() - q - 1)};
  // Far from any ordinary parameter, so that no first query takes the empty matrix for a cached
  // one.
  hessianZeta = Vec2({-1e10, -1e10});
}

void FlexibleSpatialNurbsContour::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit)
    layOut();
  else if (stage == plotting) {
    if (glimraNurbsSurface && getPlotFeature(Jorvak::glimra)) {
      glimraNurbsSurface->setName(getName());
      // Knots and control point counts are final after preInit, so they are handed over once; plot
      // later sends only control points.
      const talvix::VecV &U = positionSurface.getUKnotVector(), &V = positionSurface.getVKnotVector();
      glimraNurbsSurface->setUKnotVector(vector<double>(U.begin(), U.begin() + U.size()));
      glimraNurbsSurface->setVKnotVector(vector<double>(V.begin(), V.begin() + V.size()));
      glimraNurbsSurface->setNumberOfUControlPoints(positionSurface.getNumberOfUControlPoints());
      glimraNurbsSurface->setNumberOfVControlPoints(positionSurface.getNumberOfVControlPoints());
      auto group = getParent() ? getParent()->getGlimraGrp() : nullptr;
      if (!group) throwError("(FlexibleSpatialNurbsContour::init): the drawing needs a parent with a visualisation group.");
      group->addObject(glimraNurbsSurface);
      plotRow.reserve(1 + 5 * positionSurface.getNumberOfUControlPoints() * positionSurface.getNumberOfVControlPoints());
    }
  } else if (stage == unknownStage) {
    // Every kind of nodal datum takes the position surface's layout.
    velocitySurface = positionSurface;
    gyroscopicAccelerationSurface = positionSurface;
    // One surface per Jacobian column. A negative size would turn into a huge unsigned count in
    // assign, hence the lower bound of 0. The width is fixed here, and updateJacobians refuses
    // frames that are wider.
    jacobianSurfaces.assign(max(gethSize(0), 0), positionSurface);
  }
  FlexibleContour::init(stage, config);
}

// Marks the surfaces only. The derivative caches need no flag here, because their queries test the
// surface flag as well and a refit marks them stale.
void FlexibleSpatialNurbsContour::resetUpToDate() {
  updPositionSurface = updVelocitySurface = updJacobianSurfaces = updGyroscopicAccelerationSurface = true;
}

// Fills the shared Q with one vector per node and fits s to it, so get must not start another
// refit. With weight 1 throughout, the fit is linear in the nodal data; the surface fitted to the
// velocities is therefore the time derivative of the position surface at fixed parameters.
template <class Get>
void FlexibleSpatialNurbsContour::refit(Jorvak::NurbsSurface &s, Get get) {
  for (int i = 0; i < Q.rows(); ++i)
    for (int j = 0; j < Q.cols(); ++j) {
      const Vec3 d = get(nodeNumbers[i][j]);
      Vec4 &h = Q(i, j);
      for (int c = 0; c < 3; ++c) h(c) = d(c);
      h(3) = 1;
    }
  layout.fit(Q, s);
}

void FlexibleSpatialNurbsContour::updateSurfacePositions() {
  NodeBasedBody &b = body();
  refit(positionSurface, [&](int k) -> const Vec3 & { return b.evalNodalPosition(k); });
  updPositionSurface = false;
  // The refit may come from plot rather than from a derivative query. With updPositionSurface
  // already cleared, only this flag tells evalHessianMatrix that its matrix belongs to the
  // previous state, even at the same zeta.
  updHessianMatrix = true;
}

void FlexibleSpatialNurbsContour::updateSurfaceVelocities() {
  NodeBasedBody &b = body();
  refit(velocitySurface, [&](int k) -> const Vec3 & { return b.evalNodalVelocity(k); });
  updVelocitySurface = false;
  // Same reason as for the positions: updateVelocities refits this surface without evaluating the
  // derivative matrix.
  updVelocityHessianMatrix = true;
}

void FlexibleSpatialNurbsContour::updateSurfaceGyroscopicAccelerations() {
  NodeBasedBody &b = body();
  refit(gyroscopicAccelerationSurface,
        [&](int k) -> const Vec3 & { return b.evalNodalGyroscopicAccelerationOfTranslation(k); });
  updGyroscopicAccelerationSurface = false;
}

// Surface s is fitted to column s of every node's Jacobian, so a point on it is column s at the
// contour point. An update costs one fit per column.
void FlexibleSpatialNurbsContour::updateSurfaceJacobians() {
  NodeBasedBody &b = body();
  const int h = static_cast<int>(jacobianSurfaces.size());
  for (int s = 0; s < h; ++s)
    refit(jacobianSurfaces[s], [&](int k) {
      const talvix::Mat3xV &J = b.evalNodalJacobianOfTranslation(k, 0);
      // Nodes may have wider Jacobians, whose extra columns are ignored; a narrower one is refused
      // before its missing column is read. The throw leaves updJacobianSurfaces set, so the next
      // request tries again.
      if (J.cols() < h)
        throwError("(FlexibleSpatialNurbsContour::updateSurfaceJacobians): the contour's Jacobian width " + to_string(h) +
                   " exceeds the width " + to_string(J.cols()) + " of the nodes' Jacobians.");
      Vec3 c;
      for (int r = 0; r < 3; ++r) c(r) = J(r, s);
      return c;
    });
  updJacobianSurfaces = false;
}

Vec2 FlexibleSpatialNurbsContour::continueZeta(const Vec2 &zeta) const {
  // A failed search hands on NaN: refused here, with this contour's path.
  const string bad = contour_detail::nonFiniteParameters(zeta);
  if (!bad.empty()) throwError("(FlexibleSpatialNurbsContour::continueZeta): " + bad);
  return contour_detail::continueZeta(zeta, openEta, openXi, etaNodes, xiNodes);
}

bool FlexibleSpatialNurbsContour::isZetaOutside(const Vec2 &zeta) {
  return contour_detail::isOutside(zeta, openEta, openXi, etaNodes, xiNodes);
}

// The refit must come first, both to differentiate the current surface and because it raises
// updHessianMatrix, which is cleared at the end. Second order is needed for the derivatives of
// tangents and normals.
void FlexibleSpatialNurbsContour::updateHessianMatrix(const Vec2 &zeta) {
  if (updPositionSurface) updateSurfacePositions();
  const Vec2 z = continueZeta(zeta);
  positionSurface.deriveAtH(z(0), z(1), 2, hessianMatrix);
  // The raw parameters are stored, since the cache test compares unwrapped values; the same point
  // one period further on is evaluated again.
  hessianZeta = zeta;
  updHessianMatrix = false;
}

void FlexibleSpatialNurbsContour::updateHessianMatrix_t(const Vec2 &zeta) {
  if (updVelocitySurface) updateSurfaceVelocities();
  const Vec2 z = continueZeta(zeta);
  // Only the tangents' rates are read.
  velocitySurface.deriveAtH(z(0), z(1), 1, velocityHessianMatrix);
  velocityHessianZeta = zeta;
  updVelocityHessianMatrix = false;
}

// Three things force an evaluation: a stale surface, a surface refitted elsewhere, or other
// parameters. The reference returned is to the cache itself, so the next query at another zeta
// overwrites what it shows.
const GeneralMatrix<Vec4> &FlexibleSpatialNurbsContour::evalHessianMatrix(const Vec2 &zeta) {
  if (updPositionSurface || updHessianMatrix || !sameZeta(zeta, hessianZeta)) updateHessianMatrix(zeta);
  return hessianMatrix;
}

const GeneralMatrix<Vec4> &FlexibleSpatialNurbsContour::evalHessianMatrix_t(const Vec2 &zeta) {
  if (updVelocitySurface || updVelocityHessianMatrix || !sameZeta(zeta, velocityHessianZeta))
    updateHessianMatrix_t(zeta);
  return velocityHessianMatrix;
}

// k counts derivatives along eta and l along xi, so (0,0) is the point and (1,1) the mixed
// derivative. Orders up to k + l = 2 are requested. Returning a copy lets callers combine several
// entries.
Vec3 FlexibleSpatialNurbsContour::hessianEntry(const Vec2 &zeta, int k, int l) {
  return part(evalHessianMatrix(zeta)(k, l));
}

Vec3 FlexibleSpatialNurbsContour::evalPosition(const Vec2 &zeta) { return hessianEntry(zeta, 0, 0); }
Vec3 FlexibleSpatialNurbsContour::evalWs(const Vec2 &zeta) { return hessianEntry(zeta, 1, 0); }
Vec3 FlexibleSpatialNurbsContour::evalWt(const Vec2 &zeta) { return hessianEntry(zeta, 0, 1); }
Vec3 FlexibleSpatialNurbsContour::evalParDer1Ws(const Vec2 &zeta) { return hessianEntry(zeta, 2, 0); }
Vec3 FlexibleSpatialNurbsContour::evalParDer2Ws(const Vec2 &zeta) { return hessianEntry(zeta, 1, 1); }
Vec3 FlexibleSpatialNurbsContour::evalParDer2Wt(const Vec2 &zeta) { return hessianEntry(zeta, 0, 2); }

// Time and parameter derivatives can be exchanged, so the rate of a tangent is the tangent of the
// velocity surface at the same parameters.
Vec3 FlexibleSpatialNurbsContour::evalWs_t(const Vec2 &zeta) { return part(evalHessianMatrix_t(zeta)(1, 0)); }
Vec3 FlexibleSpatialNurbsContour::evalWt_t(const Vec2 &zeta) { return part(evalHessianMatrix_t(zeta)(0, 1)); }

// Rate of the normalised tangent: stretching along its own direction drops out, e.g. a tangent
// (0,4,0) changing by (2,3,0) gives (0.5,0,0).
Vec3 FlexibleSpatialNurbsContour::evalWu_t(const Vec2 &zeta) { return unitRate(evalWs(zeta), evalWs_t(zeta)); }

Vec3 FlexibleSpatialNurbsContour::evalWn_t(const Vec2 &zeta) { return normalRate(tangentRates(zeta, 0)); }
Vec3 FlexibleSpatialNurbsContour::evalWv_t(const Vec2 &zeta) { return binormalRate(tangentRates(zeta, 0)); }

Vec3 FlexibleSpatialNurbsContour::evalParDer1Wu(const Vec2 &zeta) { return unitRate(evalWs(zeta), evalParDer1Ws(zeta)); }
Vec3 FlexibleSpatialNurbsContour::evalParDer2Wu(const Vec2 &zeta) { return unitRate(evalWs(zeta), evalParDer2Ws(zeta)); }

Vec3 FlexibleSpatialNurbsContour::evalParDer1Wn(const Vec2 &zeta) { return normalRate(tangentRates(zeta, 1)); }
Vec3 FlexibleSpatialNurbsContour::evalParDer2Wn(const Vec2 &zeta) { return normalRate(tangentRates(zeta, 2)); }
Vec3 FlexibleSpatialNurbsContour::evalParDer1Wv(const Vec2 &zeta) { return binormalRate(tangentRates(zeta, 1)); }
Vec3 FlexibleSpatialNurbsContour::evalParDer2Wv(const Vec2 &zeta) { return binormalRate(tangentRates(zeta, 2)); }

// 1 and 2 select rates along eta and xi; anything else selects time rates, which read the velocity
// surface too and may trigger its refit.
contour_detail::TangentRates FlexibleSpatialNurbsContour::tangentRates(const Vec2 &zeta, int along) {
  if (along == 1) return {evalWs(zeta), evalWt(zeta), evalParDer1Ws(zeta), evalParDer1Wt(zeta)};
  if (along == 2) return {evalWs(zeta), evalWt(zeta), evalParDer2Ws(zeta), evalParDer2Wt(zeta)};
  return {evalWs(zeta), evalWt(zeta), evalWs_t(zeta), evalWt_t(zeta)};
}

Vec3 FlexibleSpatialNurbsContour::getCurvature(const Vec2 &) {
  throwError("(FlexibleSpatialNurbsContour::getCurvature): not implemented");
}

// Ownership passes to the caller, as the contour stores no pointer to the frame.
Jorvak::ContourFrame *FlexibleSpatialNurbsContour::createContourFrame(const string &name) {
  auto *frame = new Jorvak::FloatingContourFrame(name);
  frame->setContourOfReference(this);
  return frame;
}

// Evaluates the point alone into a scratch matrix of its own, so the derivative caches and their
// keys stay as they are. The caller must have refitted s first, since nothing here can tell which
// update flag belongs to it.
Vec3 FlexibleSpatialNurbsContour::pointOf(const Jorvak::NurbsSurface &s, const Vec2 &zeta) {
  const Vec2 z = continueZeta(zeta);
  s.deriveAtH(z(0), z(1), 0, evaluationMatrix);
  return part(evaluationMatrix(0, 0));
}

void FlexibleSpatialNurbsContour::updatePositions(Jorvak::Frame *) {
  throwError("(FlexibleSpatialNurbsContour::updatePositions): not implemented");
}

void FlexibleSpatialNurbsContour::updateAccelerations(Jorvak::Frame *) {
  throwError("(FlexibleSpatialNurbsContour::updateAccelerations): not implemented");
}

void FlexibleSpatialNurbsContour::updateVelocities(Jorvak::Frame *frame) {
  if (updVelocitySurface) updateSurfaceVelocities();
  // This is the velocity of the surface point at fixed parameters; a change of the frame's zeta in
  // time is not part of it.
  frame->setVelocity(pointOf(velocitySurface, frameZeta(frame)));
}

void FlexibleSpatialNurbsContour::updateGyroscopicAccelerations(Jorvak::Frame *frame) {
  if (updGyroscopicAccelerationSurface) updateSurfaceGyroscopicAccelerations();
  frame->setGyroscopicAccelerationOfTranslation(pointOf(gyroscopicAccelerationSurface, frameZeta(frame)));
}

void FlexibleSpatialNurbsContour::updateJacobians(Jorvak::Frame *frame, int j) {
  const int h = frame->gethSize(j);
  // Each column comes from one Jacobian surface: a wider frame has columns none gives.
  if (h > static_cast<int>(jacobianSurfaces.size()))
    throwError("(FlexibleSpatialNurbsContour::updateJacobians): frame \"" + frame->getName() + "\" asks for " +
               to_string(h) + " Jacobian columns, the contour has " + to_string(jacobianSurfaces.size()) + ".");
  // Comes after the width check, so a refused frame costs no refit.
  if (updJacobianSurfaces) updateSurfaceJacobians();
  const Vec2 z = continueZeta(frameZeta(frame));
  talvix::Mat3xV &J = frame->getJacobianOfTranslation(j, false);
  // The entries may stay uninitialised because the loop below writes all three rows of every
  // column. A frame narrower than the contour receives the leading h columns.
  if (J.cols() != h) J.resize(h, talvix::NONINIT);
  for (int k = 0; k < h; ++k) {
    jacobianSurfaces[k].deriveAtH(z(0), z(1), 0, evaluationMatrix);
    for (int r = 0; r < 3; ++r) J(r, k) = evaluationMatrix(0, 0)(r);
  }
}

void FlexibleSpatialNurbsContour::plot() {
  if (glimraNurbsSurface && getPlotFeature(Jorvak::glimra)) {
    // plot may be the first to need the surface in this state, so it cannot count on an earlier
    // query having refitted it.
    if (updPositionSurface) updateSurfacePositions();
    const GeneralMatrix<Vec4> &P = positionSurface.getControlPoints();
    plotRow.clear();
    plotRow.push_back(getTime());
    // Column by column, eta fastest.
    for (int j = 0; j < P.cols(); ++j)
      for (int i = 0; i < P.rows(); ++i) {
        // Each control point takes five values, its four homogeneous components and a constant 0.
        // With four rows, point (2, 1) starts at index 1 + 5 * (1 * 4 + 2) = 31, after the leading
        // time.
        for (int c = 0; c < 4; ++c) plotRow.push_back(P(i, j)(c));
        plotRow.push_back(0);
      }
    glimraNurbsSurface->append(plotRow);
  }
  FlexibleContour::plot();
}

} // namespace JorvakFlexibleBody
