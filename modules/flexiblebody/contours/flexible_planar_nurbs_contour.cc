#include "modules/flexiblebody/contours/flexible_planar_nurbs_contour.h"

#include <cmath>
#include <sstream>

#include "kernel/bodies/contour_frame.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/plot_feature.h"
#include "kernel/core/xml_util.h"
#include "modules/flexiblebody/contours/frame_columns.h"
#include "modules/flexiblebody/contours/glimra_dynamic_nurbs.h"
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

using contour_detail::unitRate;

namespace {

constexpr double parameterTolerance = 1e-13;

Vec3 row3(const MatVx4 &M, int r) {
  Vec3 v;
  for (int k = 0; k < 3; ++k) v(k) = M(r, k);
  return v;
}

string listText(const vector<double> &v) {
  ostringstream s;
  s << "[";
  for (size_t i = 0; i < v.size(); ++i) s << (i ? ";" : "") << v[i];
  s << "]";
  return s.str();
}

} // namespace

FlexiblePlanarNurbsContour::FlexiblePlanarNurbsContour(const string &name) : FlexibleContour(name) {}
FlexiblePlanarNurbsContour::~FlexiblePlanarNurbsContour() = default;

void FlexiblePlanarNurbsContour::initializeUsingXML(xercesc::DOMElement *element) {
  FlexibleContour::initializeUsingXML(element);
  auto child = [&](const char *name) {
    return Plexary::wrapElement(element)->getFirstElementChildNamed(flexibleBodyNamespace % name);
  };
  if (auto *e = child("interpolation")) interpolation = Plexary::wrapElement(e)->getText<bool>();
  nodeNumbers = Plexary::wrapElement(Jorvak::getRequiredChild(element, flexibleBodyNamespace % "nodeNumbers"))
                    ->getText<vector<int>>();
  if (auto *e = child("knotVector")) knotVector = Plexary::wrapElement(e)->getText<vector<double>>();
  if (auto *e = child("degree")) degree = Plexary::wrapElement(e)->getText<int>();
  if (auto *e = child("open")) open = Plexary::wrapElement(e)->getText<bool>();
  if (auto *e = child("enableGlimra")) {
    GlimraDynamicNurbsCurve settings;
    settings.initializeUsingXML(e);
    glimraNurbsCurve = settings.createGlimra();
  }
}

NodeBasedBody &FlexiblePlanarNurbsContour::body() {
  if (!nodeBody) {
    nodeBody = dynamic_cast<NodeBasedBody *>(getParent());
    if (!nodeBody) throwError("(FlexiblePlanarNurbsContour::init): the contour must be a contour of a node-based body.");
  }
  return *nodeBody;
}

void FlexiblePlanarNurbsContour::layOutPositionCurve() {
  NodeBasedBody &b = body();
  const int n = static_cast<int>(nodeNumbers.size());
  for (int i = 0; i < n; ++i)
    if (!b.hasNode(nodeNumbers[i]))
      throwError("(FlexiblePlanarNurbsContour::init): entry " + to_string(i + 1) + " of nodeNumbers, " +
                 to_string(nodeNumbers[i]) + ", is not a node of body \"" + b.getName() + "\".");
  if (n < 2) throwError("(FlexiblePlanarNurbsContour::init): nodeNumbers needs at least 2 nodes, not " + to_string(n) + ".");
  Q.resize(n, talvix::NONINIT);
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) Q(i, c) = 0;
    Q(i, 3) = 1;
  }
  if (interpolation) {
    const int least = degree + 1;
    if (degree < 1 || n < least)
      throwError("(FlexiblePlanarNurbsContour::init): interpolation of degree " + to_string(degree) + " needs a degree of at least 1 and at least " +
                 to_string(least) + " nodes, not " + to_string(n) + ".");
    // The collocation depends on the parameters only: factorised once, every fit a solve.
    if (open) {
      curve.resize(n, degree);
      curve.updateUVecs(0, 1);
      const talvix::VecV u(curve.getParameters()), U(curve.getKnotVector());
      curve.globalInterpH(Q, u, U, degree, true);
    } else {
      curve.resize(n + degree, degree);
      // Knots (i − p)/n and node parameters i/n, each computed directly: accumulated steps
      // would put the start of the range a rounding error off 0.
      talvix::VecV u(n + degree), U(n + 2 * degree + 1);
      for (int i = 0; i < u.size(); ++i) u(i) = double(i) / n;
      for (int i = 0; i < U.size(); ++i) U(i) = double(i - degree) / n;
      curve.globalInterpClosedH(Q, u, U, degree, true);
    }
    keepFitMatrix();
  } else {
    const int m = static_cast<int>(knotVector.size());
    if (m < n + 2)
      throwError("(FlexiblePlanarNurbsContour::init): knotVector " + listText(knotVector) + " has " + to_string(m) +
                 " knots; " + to_string(n) + " control points need at least " + to_string(n + 2) + ".");
    for (int i = 0; i < m; ++i)
      if (!std::isfinite(knotVector[i]) || (i > 0 && knotVector[i] < knotVector[i - 1]))
        throwError("(FlexiblePlanarNurbsContour::init): knotVector " + listText(knotVector) +
                   " must be finite and non-decreasing (entry " + to_string(i + 1) + ").");
    const int p = m - n - 1;
    curve.resize(n, p);
    for (int i = 0; i < m; ++i) curve.getKnotVector()(i) = knotVector[i];
  }
  // Mapped last: a refused setting leaves the numbers as given.
  for (int &k : nodeNumbers) k = b.getNodeIndex(k, this);
  const talvix::VecV &U = curve.getKnotVector();
  const int q = curve.getDegree(), L = U.size();
  etaNodes = {U(q), U(L - q - 1)};
}

void FlexiblePlanarNurbsContour::keepFitMatrix() {
  // Column k of the inverse collocation: the control points that interpolate the unit data
  // at node k. A fit is then one product with the nodal data, without a solve or an
  // allocation.
  const int n = Q.rows();
  fitMatrix.assign(static_cast<size_t>(n) * n, 0.);
  MatVx4 unit(n);
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < n; ++i) unit(i, 0) = i == k ? 1 : 0;
    curve.update(unit);
    for (int i = 0; i < n; ++i) fitMatrix[static_cast<size_t>(i) * n + k] = curve.getControlPoints()(i, 0);
  }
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
    curveJacobians.assign(max(gethSize(0), 0), curve);
  }
  FlexibleContour::init(stage, config);
}

void FlexiblePlanarNurbsContour::resetUpToDate() {
  updCurvePositions = updCurveVelocities = updCurveJacobians = updCurveGyroscopicAccelerations = true;
}

void FlexiblePlanarNurbsContour::fit(Jorvak::NurbsCurve &target) {
  MatVx4 &P = target.getControlPoints();
  const int n = Q.rows();
  if (interpolation) {
    for (int i = 0; i < n; ++i) {
      const double *F = &fitMatrix[static_cast<size_t>(i) * n];
      double x = 0, y = 0, z = 0;
      for (int k = 0; k < n; ++k) {
        x += F[k] * Q(k, 0);
        y += F[k] * Q(k, 1);
        z += F[k] * Q(k, 2);
      }
      P(i, 0) = x;
      P(i, 1) = y;
      P(i, 2) = z;
      P(i, 3) = 1;
    }
    // A closed curve repeats its first control points.
    for (int i = n; i < P.rows(); ++i)
      for (int c = 0; c < 4; ++c) P(i, c) = P(i - n, c);
  } else
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 4; ++c) P(i, c) = Q(i, c);
}

void FlexiblePlanarNurbsContour::updateCurvePositions() {
  NodeBasedBody &b = body();
  for (int i = 0; i < Q.rows(); ++i) {
    const Vec3 &r = b.evalNodalPosition(nodeNumbers[i]);
    for (int c = 0; c < 3; ++c) Q(i, c) = r(c);
  }
  fit(curve);
  updCurvePositions = false;
}

void FlexiblePlanarNurbsContour::updateCurveVelocities() {
  NodeBasedBody &b = body();
  for (int i = 0; i < Q.rows(); ++i) {
    const Vec3 &v = b.evalNodalVelocity(nodeNumbers[i]);
    for (int c = 0; c < 3; ++c) Q(i, c) = v(c);
  }
  fit(curveVelocities);
  updCurveVelocities = false;
}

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
  for (int k = 0; k < h; ++k) {
    for (int i = 0; i < Q.rows(); ++i) {
      const talvix::Mat3xV &J = b.evalNodalJacobianOfTranslation(nodeNumbers[i], 0);
      if (J.cols() < h)
        throwError("(FlexiblePlanarNurbsContour::updateCurveJacobians): the contour's Jacobian width " + to_string(h) +
                   " exceeds the width " + to_string(J.cols()) + " of the nodes' Jacobians.");
      for (int c = 0; c < 3; ++c) Q(i, c) = J(c, k);
    }
    fit(curveJacobians[k]);
  }
  updCurveJacobians = false;
}

double FlexiblePlanarNurbsContour::continueEta(double eta) const {
  if (open) return eta;
  const double a = etaNodes[0], L = etaNodes[1] - a;
  return eta - L * floor((eta - a) / L);
}

void FlexiblePlanarNurbsContour::updateHessianMatrix(double eta) {
  if (updCurvePositions) updateCurvePositions();
  curve.deriveAtH(continueEta(eta), 2, hessianMatrix);
  etaOld = eta;
}

void FlexiblePlanarNurbsContour::updateHessianMatrix_t(double eta) {
  if (updCurveVelocities) updateCurveVelocities();
  curveVelocities.deriveAtH(continueEta(eta), 2, hessianMatrix_t);
}

void FlexiblePlanarNurbsContour::positionsAt(double eta) {
  if (updCurvePositions || fabs(eta - etaOld) > parameterTolerance) updateHessianMatrix(eta);
}

Vec3 FlexiblePlanarNurbsContour::evalPosition(const Vec2 &zeta) {
  positionsAt(zeta(0));
  return row3(hessianMatrix, 0);
}

Vec3 FlexiblePlanarNurbsContour::evalWs(const Vec2 &zeta) {
  positionsAt(zeta(0));
  return row3(hessianMatrix, 1);
}

Vec3 FlexiblePlanarNurbsContour::evalParDer1Ws(const Vec2 &zeta) {
  positionsAt(zeta(0));
  return row3(hessianMatrix, 2);
}

Vec3 FlexiblePlanarNurbsContour::evalWt(const Vec2 &) { return ez; }

Vec3 FlexiblePlanarNurbsContour::evalWs_t(const Vec2 &zeta) {
  updateHessianMatrix_t(zeta(0));
  return row3(hessianMatrix_t, 1);
}

Vec3 FlexiblePlanarNurbsContour::evalWu_t(const Vec2 &zeta) { return unitRate(evalWs(zeta), evalWs_t(zeta)); }

Vec3 FlexiblePlanarNurbsContour::evalParDer1Wu(const Vec2 &zeta) {
  return unitRate(evalWs(zeta), evalParDer1Ws(zeta));
}

bool FlexiblePlanarNurbsContour::isZetaOutside(const Vec2 &zeta) {
  return open && (zeta(0) < etaNodes[0] || zeta(0) > etaNodes[1]);
}

Vec3 FlexiblePlanarNurbsContour::getCurvature(const Vec2 &) {
  throwError("(FlexiblePlanarNurbsContour::getCurvature): not implemented");
}

Jorvak::ContourFrame *FlexiblePlanarNurbsContour::createContourFrame(const string &name) {
  auto *frame = new Jorvak::FloatingContourFrame(name);
  frame->setContourOfReference(this);
  return frame;
}

Vec3 FlexiblePlanarNurbsContour::pointOf(const Jorvak::NurbsCurve &c, double eta) {
  c.deriveAtH(continueEta(eta), 0, pointScratch);
  return row3(pointScratch, 0);
}

namespace {

double frameEta(Jorvak::Frame *frame) { return static_cast<Jorvak::ContourFrame *>(frame)->evalZeta()(0); }

} // namespace

void FlexiblePlanarNurbsContour::updatePositions(Jorvak::Frame *) {
  throwError("(FlexiblePlanarNurbsContour::updatePositions): not implemented");
}

void FlexiblePlanarNurbsContour::updateAccelerations(Jorvak::Frame *) {
  throwError("(FlexiblePlanarNurbsContour::updateAccelerations): not implemented");
}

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
  if (J.cols() != h) J.resize(h, talvix::NONINIT);
  for (int i = 0; i < h; ++i) {
    curveJacobians[i].deriveAtH(continueEta(eta), 0, pointScratch);
    for (int r = 0; r < 3; ++r) J(r, i) = pointScratch(0, r);
  }
}

void FlexiblePlanarNurbsContour::plot() {
  if (glimraNurbsCurve && getPlotFeature(Jorvak::glimra)) {
    if (updCurvePositions) updateCurvePositions();
    const MatVx4 &P = curve.getControlPoints();
    plotRow.clear();
    plotRow.push_back(getTime());
    for (int i = 0; i < P.rows(); ++i) {
      for (int c = 0; c < 4; ++c) plotRow.push_back(P(i, c));
      plotRow.push_back(0);
    }
    glimraNurbsCurve->append(plotRow);
  }
  FlexibleContour::plot();
}

} // namespace JorvakFlexibleBody
