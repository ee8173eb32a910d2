/*
 * Carries a planar curve along with the nodes of a deformable body by refitting it to their
 * current values. Separate curves hold the positions, velocities, gyroscopic accelerations and
 * each Jacobian column, and all are fitted through the one scratch matrix Q. The layout is settled
 * at preInit and copied to the other curves at unknownStage, so both stages must precede the frame
 * updates. After resetUpToDate a curve is refitted only when something asks for it.
 */
#include "modules/flexiblebody/contours/flexible_planar_nurbs_contour.h"

#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/plot_feature.h"
#include "kernel/core/xml_util.h"
#include "modules/flexiblebody/contours/frame_columns.h"
#include "modules/flexiblebody/contours/nurbs_contour_settings.h"
#include "modules/flexiblebody/namespace.h"
#include "modules/flexiblebody/node_based_body.h"
#include "visualisation/dynamic_nurbs.h"
#include "visualisation/group.h"
#include "xmlhelper/dom.h"

using namespace std;
using talvix::MatVx4;
using talvix::Vec2;
using talvix::Vec3;

namespace JorvakFlexibleBody {

using contour_detail::row3;
using contour_detail::unitRate;

namespace {

// Queries whose parameters differ by no more than this reuse the derivatives in hessianMatrix.
constexpr double parameterTolerance = 1e-13;

} // namespace

FlexiblePlanarNurbsContour::FlexiblePlanarNurbsContour(const string &name) : FlexibleContour(name) {}
FlexiblePlanarNurbsContour::~FlexiblePlanarNurbsContour() = default;

void FlexiblePlanarNurbsContour::initializeUsingXML(xercesc::DOMElement *element) {
  FlexibleContour::initializeUsingXML(element);
  // The drawing curve is replaced only if the settings yield one; otherwise an earlier one is
  // kept.
  if (auto glimra = contour_detail::readPlanarNurbsSettings(
          element, contour_detail::PlanarNurbsSettings{interpolation, nodeNumbers, knotVector, degree, open}))
    glimraNurbsCurve = glimra;
}

// Cached after the first successful cast, so the parent has to be in place before preInit.
NodeBasedBody &FlexiblePlanarNurbsContour::body() {
  if (!nodeBody) {
    nodeBody = dynamic_cast<NodeBasedBody *>(getParent());
    if (!nodeBody) throwError("(FlexiblePlanarNurbsContour::init): the contour must be a contour of a node-based body.");
  }
  return *nodeBody;
}

void FlexiblePlanarNurbsContour::layOutPositionCurve() {
  NodeBasedBody &b = body();
  const string problem = contour_detail::planarLayoutProblem(
      "FlexiblePlanarNurbsContour", contour_detail::PlanarNurbsSettings{interpolation, nodeNumbers, knotVector, degree, open},
      b, layout);
  if (!problem.empty()) throwError(problem);
  // Mapped last: a refused setting leaves the numbers as given.
  for (int &k : nodeNumbers) k = b.getNodeIndex(k, this);
  // Only the layout is settled here. The control points follow in updateCurvePositions, once the
  // nodes' current positions are asked for.
  layout.layOut(curve);
  const int n = static_cast<int>(nodeNumbers.size());
  Q.resize(n, talvix::NONINIT);
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) Q(i, c) = 0;
    // The weight column is written only here. The update methods replace columns 0 to 2 and rely
    // on the 1 staying in place.
    Q(i, 3) = 1;
  }
  const talvix::VecV &U = curve.getKnotVector();
  const int q = curve.getDegree(), L = U.size();
  // These are the ends of the usable parameter range. With degree 2 and 9 knots they are U(2) and
  // U(6).
  etaNodes = {U(q), U(L - q - 1)};
}

void FlexiblePlanarNurbsContour::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    layOutPositionCurve();
    etaOld = -1e10;
  } else if (stage == plotting) {
    if (glimraNurbsCurve && getPlotFeature(Jorvak::glimra)) {
      glimraNurbsCurve->setName(getName());
      const talvix::VecV &U = curve.getKnotVector();
      glimraNurbsCurve->setKnotVector(vector<double>(U.begin(), U.begin() + U.size()));
      glimraNurbsCurve->setNumberOfControlPoints(curve.getNumberOfControlPoints());
      auto group = getParent() ? getParent()->getGlimraGrp() : nullptr;
      if (!group) throwError("(FlexiblePlanarNurbsContour::init): the drawing needs a parent with a visualisation group.");
      group->addObject(glimraNurbsCurve);
      plotRow.reserve(1 + 5 * curve.getNumberOfControlPoints());
    }
  } else if (stage == unknownStage) {
    // Copies of the position curve: the same layout and, interpolating, the same kept
    // factorisation.
    curveVelocities = curve;
    curveGyroscopicAccelerations = curve;
    // One curve per Jacobian column. The count is fixed here from gethSize(0), with a negative
    // size taken as none, and updateJacobians refuses frames that need more.
    curveJacobians.assign(max(gethSize(0), 0), curve);
  }
  FlexibleContour::init(stage, config);
}

// Only marks the curves. The derivatives cached in hessianMatrix need no flag of their own, since
// positionsAt also looks at updCurvePositions.
void FlexiblePlanarNurbsContour::resetUpToDate() {
  updCurvePositions = updCurveVelocities = updCurveJacobians = updCurveGyroscopicAccelerations = true;
}

// Fits whatever Q holds at the moment, so each update method must fill all rows of Q and fit
// before another one runs.
void FlexiblePlanarNurbsContour::fit(Jorvak::NurbsCurve &target) { layout.fit(Q, target); }

void FlexiblePlanarNurbsContour::updateCurvePositions() {
  NodeBasedBody &b = body();
  for (int i = 0; i < Q.rows(); ++i) {
    const Vec3 &r = b.evalNodalPosition(nodeNumbers[i]);
    for (int c = 0; c < 3; ++c) Q(i, c) = r(c);
  }
  fit(curve);
  // Cleared only after the fit, so an error on the way leaves the curve marked as stale.
  updCurvePositions = false;
  etaOld = -1e10;  // the derivatives cached there are of the curve before
}

// With fixed knots and weights the fit is linear in the node values. The curve fitted to the node
// velocities is therefore the time derivative of the position curve at a fixed parameter.
void FlexiblePlanarNurbsContour::updateCurveVelocities() {
  NodeBasedBody &b = body();
  for (int i = 0; i < Q.rows(); ++i) {
    const Vec3 &v = b.evalNodalVelocity(nodeNumbers[i]);
    for (int c = 0; c < 3; ++c) Q(i, c) = v(c);
  }
  fit(curveVelocities);
  updCurveVelocities = false;
}

// The same linearity lets the curve through the nodes' gyroscopic accelerations give that part of
// the acceleration at any point between the nodes.
void FlexiblePlanarNurbsContour::updateCurveGyroscopicAccelerations() {
  NodeBasedBody &b = body();
  for (int i = 0; i < Q.rows(); ++i) {
    const Vec3 &g = b.evalNodalGyroscopicAccelerationOfTranslation(nodeNumbers[i]);
    for (int c = 0; c < 3; ++c) Q(i, c) = g(c);
  }
  fit(curveGyroscopicAccelerations);
  updCurveGyroscopicAccelerations = false;
}

void FlexiblePlanarNurbsContour::updateCurveJacobians() {
  NodeBasedBody &b = body();
  const int h = static_cast<int>(curveJacobians.size());
  // Q takes one vector per node, so each Jacobian column is gathered over all nodes and fitted on
  // its own: 6 columns and 10 nodes make 6 fits of 10 rows.
  for (int k = 0; k < h; ++k) {
    for (int i = 0; i < Q.rows(); ++i) {
      const talvix::Mat3xV &J = b.evalNodalJacobianOfTranslation(nodeNumbers[i], 0);
      // Wider node Jacobians are accepted, and only their first h columns are used.
      if (J.cols() < h)
        throwError("(FlexiblePlanarNurbsContour::updateCurveJacobians): the contour's Jacobian width " + to_string(h) +
                   " exceeds the width " + to_string(J.cols()) + " of the nodes' Jacobians.");
      for (int c = 0; c < 3; ++c) Q(i, c) = J(c, k);
    }
    fit(curveJacobians[k]);
  }
  updCurveJacobians = false;
}

double FlexiblePlanarNurbsContour::continueEta(double eta) const { return contour_detail::continueEta(eta, open, etaNodes); }

void FlexiblePlanarNurbsContour::updateHessianMatrix(double eta) {
  // Must come before the evaluation, as it replaces the control points and also resets etaOld.
  if (updCurvePositions) updateCurvePositions();
  // An evaluation past the end of an open curve throws half-way: the cache is not valid for
  // any parameter until it is complete.
  etaOld = -1e10;
  curve.deriveAtH(continueEta(eta), 2, hessianMatrix);
  // Set last and to the caller's own value, which is what positionsAt compares against.
  etaOld = eta;
}

// Only the fitted curve is kept between calls. The derivatives are evaluated anew each time, so
// hessianMatrix_t holds those of the latest call and has no stored parameter to check.
void FlexiblePlanarNurbsContour::updateHessianMatrix_t(double eta) {
  if (updCurveVelocities) updateCurveVelocities();
  curveVelocities.deriveAtH(continueEta(eta), 2, hessianMatrix_t);
}

// Evaluates again for a new state as well as for another parameter. The flag is needed because the
// same parameter gives another point once the nodes have moved.
void FlexiblePlanarNurbsContour::positionsAt(double eta) {
  if (updCurvePositions || fabs(eta - etaOld) > parameterTolerance) updateHessianMatrix(eta);
}

// Row 0 is the point, row 1 the tangent and row 2 its derivative by the parameter. The curve is
// fitted to the nodes' positions directly, so no rotation by a body frame follows.
Vec3 FlexiblePlanarNurbsContour::evalPosition(const Vec2 &zeta) {
  positionsAt(zeta(0));
  return row3(hessianMatrix, 0);
}

// The tangent is not normalised; its length is the speed of the curve in its parameter.
Vec3 FlexiblePlanarNurbsContour::evalWs(const Vec2 &zeta) {
  positionsAt(zeta(0));
  return row3(hessianMatrix, 1);
}

Vec3 FlexiblePlanarNurbsContour::evalParDer1Ws(const Vec2 &zeta) {
  positionsAt(zeta(0));
  return row3(hessianMatrix, 2);
}

Vec3 FlexiblePlanarNurbsContour::evalWt(const Vec2 &) { return ez; }

// Row 1 of the velocity curve is the velocity differentiated by the parameter. This equals the
// time derivative of the tangent, as the two differentiations can be exchanged.
Vec3 FlexiblePlanarNurbsContour::evalWs_t(const Vec2 &zeta) {
  updateHessianMatrix_t(zeta(0));
  return row3(hessianMatrix_t, 1);
}

Vec3 FlexiblePlanarNurbsContour::evalWu_t(const Vec2 &zeta) { return unitRate(evalWs(zeta), evalWs_t(zeta)); }

// Both arguments come from one evaluation: whichever is formed second finds the derivatives
// already at this parameter.
Vec3 FlexiblePlanarNurbsContour::evalParDer1Wu(const Vec2 &zeta) {
  return unitRate(evalWs(zeta), evalParDer1Ws(zeta));
}

bool FlexiblePlanarNurbsContour::isZetaOutside(const Vec2 &zeta) {
  return contour_detail::isEtaOutside(zeta(0), open, etaNodes);
}

Vec3 FlexiblePlanarNurbsContour::getCurvature(const Vec2 &) {
  throwError("(FlexiblePlanarNurbsContour::getCurvature): not implemented");
}

// Setting the contour of reference ties the frame to this curve. No pointer to it is kept here, so
// it belongs to the caller.
Jorvak::ContourFrame *FlexiblePlanarNurbsContour::createContourFrame(const string &name) {
  auto *frame = new Jorvak::FloatingContourFrame(name);
  frame->setContourOfReference(this);
  return frame;
}

// Evaluates the value alone, without derivatives, into a scratch matrix. hessianMatrix and etaOld
// are left untouched, so reading a velocity does not cost the cached position derivatives.
Vec3 FlexiblePlanarNurbsContour::pointOf(const Jorvak::NurbsCurve &c, double eta) {
  c.deriveAtH(continueEta(eta), 0, pointScratch);
  return row3(pointScratch, 0);
}

namespace {

// Requires a ContourFrame, because the static cast does not check the type.
double frameEta(Jorvak::Frame *frame) { return static_cast<Jorvak::ContourFrame *>(frame)->evalZeta()(0); }

} // namespace

void FlexiblePlanarNurbsContour::updatePositions(Jorvak::Frame *) {
  throwError("(FlexiblePlanarNurbsContour::updatePositions): not implemented");
}

void FlexiblePlanarNurbsContour::updateAccelerations(Jorvak::Frame *) {
  throwError("(FlexiblePlanarNurbsContour::updateAccelerations): not implemented");
}

// The velocity is read straight off its curve, so it already contains both the motion and the
// deformation that the nodes report.
void FlexiblePlanarNurbsContour::updateVelocities(Jorvak::Frame *frame) {
  if (updCurveVelocities) updateCurveVelocities();
  frame->setVelocity(pointOf(curveVelocities, frameEta(frame)));
}

void FlexiblePlanarNurbsContour::updateGyroscopicAccelerations(Jorvak::Frame *frame) {
  if (updCurveGyroscopicAccelerations) updateCurveGyroscopicAccelerations();
  frame->setGyroscopicAccelerationOfTranslation(pointOf(curveGyroscopicAccelerations, frameEta(frame)));
}

void FlexiblePlanarNurbsContour::updateJacobians(Jorvak::Frame *frame, int j) {
  const int h = frame->gethSize(j);
  // Each column comes from one Jacobian curve: a wider frame has columns no curve gives.
  if (h > static_cast<int>(curveJacobians.size()))
    throwError("(FlexiblePlanarNurbsContour::updateJacobians): frame \"" + frame->getName() + "\" asks for " +
               to_string(h) + " Jacobian columns, the contour has " + to_string(curveJacobians.size()) + ".");
  if (updCurveJacobians) updateCurveJacobians();
  const double eta = frameEta(frame);
  talvix::Mat3xV &J = frame->getJacobianOfTranslation(j, false);
  // The new entries may stay uninitialised, because the loop below writes all three rows of every
  // column.
  if (J.cols() != h) J.resize(h, talvix::NONINIT);
  for (int i = 0; i < h; ++i) {
    curveJacobians[i].deriveAtH(continueEta(eta), 0, pointScratch);
    for (int r = 0; r < 3; ++r) J(r, i) = pointScratch(0, r);
  }
}

void FlexiblePlanarNurbsContour::plot() {
  if (glimraNurbsCurve && getPlotFeature(Jorvak::glimra)) {
    // Plotting may be the first use of the curve in this state, so the control points are brought
    // up to date before they are read.
    if (updCurvePositions) updateCurvePositions();
    const MatVx4 &P = curve.getControlPoints();
    plotRow.clear();
    plotRow.push_back(getTime());
    for (int i = 0; i < P.rows(); ++i) {
      // Writes the three coordinates and the weight; with the value appended below that makes five
      // per control point, as reserved in init.
      for (int c = 0; c < 4; ++c) plotRow.push_back(P(i, c));
      plotRow.push_back(0);
    }
    glimraNurbsCurve->append(plotRow);
  }
  FlexibleContour::plot();
}

} // namespace JorvakFlexibleBody
