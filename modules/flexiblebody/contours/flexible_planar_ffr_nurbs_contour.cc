/*
 * Evaluates a planar curve that deforms with the elastic coordinates of a floating-frame body.
 * Laying out at preInit maps the nodes, fetches K and fits one reference curve and one curve per
 * mode; nothing can be evaluated before that. A query brings the curve derivatives to its
 * parameter, sums them with the current elastic coordinates and turns the result by K's
 * orientation. Frame updates go through a second cache holding the relative point and its
 * velocity, which resetUpToDate marks stale whenever the state changes.
 */
#include "modules/flexiblebody/contours/flexible_planar_ffr_nurbs_contour.h"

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
using talvix::MatVx4;
using talvix::Vec2;
using talvix::Vec3;

namespace JorvakFlexibleBody {

using contour_detail::cross;
using contour_detail::row3;
using contour_detail::unitRate;

namespace {

// An absolute tolerance in the curve parameter, not scaled by the knot range: parameters closer
// than this share a cache entry.
constexpr double parameterTolerance = 1e-13;

// The cast is unchecked, so a frame handed to the update methods must be a ContourFrame, as
// createContourFrame makes them. The first component of its zeta is the curve parameter.
double frameEta(Jorvak::Frame *frame) { return static_cast<Jorvak::ContourFrame *>(frame)->evalZeta()(0); }

} // namespace

FlexiblePlanarFfrNurbsContour::FlexiblePlanarFfrNurbsContour(const string &name) : FlexibleContour(name) {}
FlexiblePlanarFfrNurbsContour::~FlexiblePlanarFfrNurbsContour() = default;

void FlexiblePlanarFfrNurbsContour::initializeUsingXML(xercesc::DOMElement *element) {
  FlexibleContour::initializeUsingXML(element);
  // A null result leaves a drawing curve given earlier through setGlimraNurbsCurve in place.
  if (auto glimra = contour_detail::readPlanarNurbsSettings(
          element, contour_detail::PlanarNurbsSettings{interpolation, nodeNumbers, knotVector, degree, open}))
    glimraNurbsCurve = glimra;
}

// The parent is looked up on first use and then kept, so it must be set by then and must be a
// GenericFlexibleFfrBody.
GenericFlexibleFfrBody &FlexiblePlanarFfrNurbsContour::body() {
  if (!ffrBody) {
    ffrBody = dynamic_cast<GenericFlexibleFfrBody *>(getParent());
    if (!ffrBody) throwError("(FlexiblePlanarFfrNurbsContour::init): the contour must be a contour of a floating-frame body.");
  }
  return *ffrBody;
}

// Turns the settings into fitted curves. The settings are checked before anything is mapped. After
// the mapping nodeNumbers holds node indices instead of the numbers given, so this must run only
// once per set of numbers.
void FlexiblePlanarFfrNurbsContour::layOut() {
  GenericFlexibleFfrBody &b = body();
  const string problem = contour_detail::planarLayoutProblem(
      "FlexiblePlanarFfrNurbsContour",
      contour_detail::PlanarNurbsSettings{interpolation, nodeNumbers, knotVector, degree, open}, b, layout);
  if (!problem.empty()) throwError(problem);
  for (int &k : nodeNumbers) k = b.getNodeIndex(k, this);
  K = b.getFrameK();
  ne = b.getNumberOfModeShapes();
  const int n = static_cast<int>(nodeNumbers.size());
  MatVx4 Q(n);
  // Loads one vector per node into Q with weight 1. The same rows serve first for the positions
  // and then for each mode, so every fill has to be followed by its fit before the next one
  // overwrites Q.
  auto fill = [&](auto datum) {
    for (int i = 0; i < n; ++i) {
      const Vec3 d = datum(nodeNumbers[i]);
      for (int c = 0; c < 3; ++c) Q(i, c) = d(c);
      Q(i, 3) = 1;
    }
  };
  layout.layOut(referenceCurve);
  fill([&](int k) { return b.getNodalRelativePosition(k); });
  layout.fit(Q, referenceCurve);
  // Starting from copies of the reference curve gives every mode curve the same knots and degree.
  // One parameter then means the same place on all of them, which the weighted sums in deformed
  // need.
  shapeFunctionCurves.assign(ne, referenceCurve);
  // Three rows hold the value, the first and the second derivative.
  shapeFunctionHessians.assign(ne, MatVx4(3));
  for (int m = 0; m < ne; ++m) {
    fill([&](int k) {
      const talvix::Mat3xV &Phi = b.getNodalShapeMatrixOfTranslation(k);
      // Column m is read for every m below ne, so a narrower matrix would be read past its end.
      if (Phi.cols() != ne)
        throwError("(FlexiblePlanarFfrNurbsContour::init): the shape matrix of translation of node index " + to_string(k) +
                   " has " + to_string(Phi.cols()) + " columns, the body " + to_string(ne) + " modes.");
      Vec3 c;
      for (int r = 0; r < 3; ++r) c(r) = Phi(r, m);
      return c;
    });
    layout.fit(Q, shapeFunctionCurves[m]);
  }
  const talvix::VecV &U = referenceCurve.getKnotVector();
  const int q = referenceCurve.getDegree();
  // The usable range leaves out q knots at either end: with degree 3 and 11 knots it runs from
  // U(3) to U(7).
  etaNodes = {U(q), U(U.size() - q - 1)};
  // A value far from any ordinary parameter, so the first query evaluates the new curves.
  etaOld = -1e10;
}

void FlexiblePlanarFfrNurbsContour::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit)
    layOut();
  else if (stage == plotting && glimraNurbsCurve && getPlotFeature(Jorvak::glimra)) {
    glimraNurbsCurve->setName(getName());
    const talvix::VecV &U = referenceCurve.getKnotVector();
    glimraNurbsCurve->setKnotVector(vector<double>(U.begin(), U.begin() + U.size()));
    glimraNurbsCurve->setNumberOfControlPoints(referenceCurve.getNumberOfControlPoints());
    auto group = getParent() ? getParent()->getGlimraGrp() : nullptr;
    if (!group) throwError("(FlexiblePlanarFfrNurbsContour::init): the drawing needs a parent with a visualisation group.");
    group->addObject(glimraNurbsCurve);
    // One value for the time and five per control point: 8 control points give 41 values.
    plotRow.reserve(1 + 5 * referenceCurve.getNumberOfControlPoints());
  }
  FlexibleContour::init(stage, config);
}

// The curve derivatives stay valid here, because the fitted curves do not depend on the state.
// Only the products with the elastic coordinates and K's orientation have to be formed again.
void FlexiblePlanarFfrNurbsContour::resetUpToDate() { updGlobalRelativePosition = updGlobalRelativeVelocity = true; }

double FlexiblePlanarFfrNurbsContour::continueEta(double eta) const { return contour_detail::continueEta(eta, open, etaNodes); }

bool FlexiblePlanarFfrNurbsContour::isZetaOutside(const Vec2 &zeta) {
  return contour_detail::isEtaOutside(zeta(0), open, etaNodes);
}

void FlexiblePlanarFfrNurbsContour::updateHessianMatrix(double eta) {
  const double e = continueEta(eta);
  // An evaluation past the end of an open curve throws half-way: the cache is not valid for
  // any parameter until it is complete.
  etaOld = -1e10;
  referenceCurve.deriveAtH(e, 2, hessianMatrix);
  for (int i = 0; i < ne; ++i) shapeFunctionCurves[i].deriveAtH(e, 2, shapeFunctionHessians[i]);
  // The parameter is stored as it was passed in, not as continued, because derivativesAt compares
  // it with the caller's value.
  etaOld = eta;
  ++hessianEvaluations;
}

void FlexiblePlanarFfrNurbsContour::derivativesAt(double eta) {
  if (fabs(eta - etaOld) > parameterTolerance) updateHessianMatrix(eta);
}

// Adds the modes to row r of the reference curve. With a reference row (1, 0, 0), mode rows (0,
// 0.1, 0) and (0, 0, 0.2) and elastic coordinates (2, 3), the result is (1, 0.2, 0.6).
Vec3 FlexiblePlanarFfrNurbsContour::deformed(double eta, int r) {
  derivativesAt(eta);
  Vec3 x = row3(hessianMatrix, r);
  if (ne == 0) return x;
  const talvix::VecV &qE = body().evalElasticCoordinates();
  for (int i = 0; i < ne; ++i)
    for (int c = 0; c < 3; ++c) x(c) += qE(i) * shapeFunctionHessians[i](r, c);
  return x;
}

// The reference curve is constant in K, so only the modes contribute, weighted with the
// coordinates' rates.
Vec3 FlexiblePlanarFfrNurbsContour::deformationRate(double eta, int r) {
  Vec3 x;
  if (ne == 0) return x;
  derivativesAt(eta);
  const talvix::VecV &qdE = body().evalElasticCoordinatesDerivative();
  for (int i = 0; i < ne; ++i)
    for (int c = 0; c < 3; ++c) x(c) += qdE(i) * shapeFunctionHessians[i](r, c);
  return x;
}

Vec3 FlexiblePlanarFfrNurbsContour::rotated(const Vec3 &x) { return K->evalOrientation() * x; }

// The unnormalised tangent goes in with its change, in time here and along the parameter below.
// Only the part across the tangent turns the unit vector: a tangent (2, 0, 0) changing by (1, 4,
// 0) gives (0, 2, 0).
Vec3 FlexiblePlanarFfrNurbsContour::evalKu_t(const Vec2 &zeta) { return unitRate(evalKs(zeta), evalKs_t(zeta)); }
Vec3 FlexiblePlanarFfrNurbsContour::evalParDer1Ku(const Vec2 &zeta) { return unitRate(evalKs(zeta), evalParDer1Ks(zeta)); }

Vec3 FlexiblePlanarFfrNurbsContour::evalParDer1Wn(const Vec2 &zeta) { return rotated(cross(evalParDer1Ku(zeta), ez)); }

// Goes past the cached relative point, so a query at another parameter does not displace the entry
// the frames use.
Vec3 FlexiblePlanarFfrNurbsContour::evalPosition(const Vec2 &zeta) { return K->evalPosition() + rotated(evalKrPS(zeta)); }

Vec3 FlexiblePlanarFfrNurbsContour::evalParWvCParEta(const Vec2 &zeta) {
  return evalWs_t(zeta) + cross(K->evalAngularVelocity(), evalWs(zeta));
}

Vec3 FlexiblePlanarFfrNurbsContour::evalParWuPart(const Vec2 &zeta) {
  return evalWu_t(zeta) + cross(K->evalAngularVelocity(), evalWu(zeta));
}

Vec3 FlexiblePlanarFfrNurbsContour::getCurvature(const Vec2 &) {
  throwError("(FlexiblePlanarFfrNurbsContour::getCurvature): not implemented");
}

void FlexiblePlanarFfrNurbsContour::updateGlobalRelativePosition(double eta) {
  globalRelativePosition = rotated(deformed(eta, 0));
  relativePositionEta = eta;
  updGlobalRelativePosition = false;
}

void FlexiblePlanarFfrNurbsContour::updateGlobalRelativeVelocity(double eta) {
  globalRelativeVelocity = rotated(deformationRate(eta, 0));
  relativeVelocityEta = eta;
  updGlobalRelativeVelocity = false;
}

// The position is refreshed in either case, the velocity only on request. After a call with false,
// globalRelativeVelocity may still belong to another state or parameter and must not be read.
void FlexiblePlanarFfrNurbsContour::relativeAt(double eta, bool velocity) {
  // Keyed by the parameter too: every frame of a state gets the point at its own eta.
  if (updGlobalRelativePosition || fabs(eta - relativePositionEta) > parameterTolerance)
    updateGlobalRelativePosition(eta);
  if (velocity && (updGlobalRelativeVelocity || fabs(eta - relativeVelocityEta) > parameterTolerance))
    updateGlobalRelativeVelocity(eta);
}

// The frame is bound to this contour but not kept here, so the caller takes it over.
Jorvak::ContourFrame *FlexiblePlanarFfrNurbsContour::createContourFrame(const string &name) {
  auto *frame = new Jorvak::FloatingContourFrame(name);
  frame->setContourOfReference(this);
  return frame;
}

void FlexiblePlanarFfrNurbsContour::updatePositions(Jorvak::Frame *) {
  throwError("(FlexiblePlanarFfrNurbsContour::updatePositions): not implemented");
}

void FlexiblePlanarFfrNurbsContour::updateAccelerations(Jorvak::Frame *) {
  throwError("(FlexiblePlanarFfrNurbsContour::updateAccelerations): not implemented");
}

void FlexiblePlanarFfrNurbsContour::updateVelocities(Jorvak::Frame *frame) {
  relativeAt(frameEta(frame), true);
  contour_detail::setFrameVelocity(*frame, *K, globalRelativePosition, globalRelativeVelocity);
}

void FlexiblePlanarFfrNurbsContour::updateGyroscopicAccelerations(Jorvak::Frame *frame) {
  relativeAt(frameEta(frame), true);
  contour_detail::setFrameGyroscopicAcceleration(*frame, *K, globalRelativePosition, globalRelativeVelocity);
}

void FlexiblePlanarFfrNurbsContour::updateJacobians(Jorvak::Frame *frame, int j) {
  const string problem = contour_detail::jacobianWidthProblem(*frame, *K, j, ne);
  if (!problem.empty()) throwError("(FlexiblePlanarFfrNurbsContour::updateJacobians): " + problem);
  const double eta = frameEta(frame);
  relativeAt(eta, false);
  // Needed although relativeAt has just run: it may have been served from its own cache while a
  // query such as evalPosition moved the curve derivatives to another parameter. The mode rows
  // read below would then belong to the wrong point.
  derivativesAt(eta);
  contour_detail::setFrameJacobian(*frame, *K, j, globalRelativePosition, ne,
                                   [&](int i) { return row3(shapeFunctionHessians[i], 0); });
}

void FlexiblePlanarFfrNurbsContour::plot() {
  if (glimraNurbsCurve && getPlotFeature(Jorvak::glimra)) {
    const MatVx4 &C = referenceCurve.getControlPoints();
    // Without modes the pointer stays null, and the loop that would read it does not run.
    const talvix::VecV *qE = ne ? &body().evalElasticCoordinates() : nullptr;
    const Vec3 &WrOK = K->evalPosition();
    plotRow.clear();
    plotRow.push_back(getTime());
    for (int c = 0; c < C.rows(); ++c) {
      Vec3 x = row3(C, c);
      // The control points are deformed instead of points on the curve. This gives the same curve,
      // because all curves share their knots and unit weights and are therefore linear in their
      // control points.
      for (int i = 0; i < ne; ++i)
        for (int k = 0; k < 3; ++k) x(k) += (*qE)(i) * shapeFunctionCurves[i].getControlPoints()(c, k);
      const Vec3 w = WrOK + rotated(x);
      for (int k = 0; k < 3; ++k) plotRow.push_back(w(k));
      plotRow.push_back(1);
      plotRow.push_back(0);
    }
    glimraNurbsCurve->append(plotRow);
  }
  FlexibleContour::plot();
}

} // namespace JorvakFlexibleBody
