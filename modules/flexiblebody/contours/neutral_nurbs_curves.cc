/*
 * Samples a nodal quantity of the body into nodelist, fits a NURBS curve through the rows and
 * answers point, tangent and frame-column queries from the fit. Most evaluations go through
 * refresh, which on a stale curve calls computeCurve(true) and so interpolate, where the derived
 * class refills the rows before the curve is touched. A refit reuses the last full interpolation,
 * so computeCurve(false) has to come first.
 */
#include "modules/flexiblebody/contours/neutral_nurbs_curves.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "kernel/bodies/contour_frame.h"
#include "matrix/matrix_writer.h"
#include "modules/flexiblebody/angles.h"
#include "modules/flexiblebody/contours/frame_columns.h"
#include "modules/flexiblebody/contours/neutral_frame_steps.h"
#include "modules/flexiblebody/ffr/flexible_body_linear_external_ffr.h"
#include "modules/flexiblebody/flexible_body.h"
#include "modules/flexiblebody/not_implemented.h"

using std::string;
using talvix::MatVx3;
using talvix::Vec;
using talvix::Vec3;
using talvix::VecInt;

namespace JorvakFlexibleBody {

using contour_detail::cross;

// Written as !(l > noise), the test also rejects a NaN length. On failure unit keeps its old
// value, so callers must check the result. For d = (3, 0, 4), l is 5 and unit (0.6, 0, 0.8).
bool unitVector(const Vec3 &d, Vec3 &unit, double noise) {
  const double l = std::sqrt(d(0) * d(0) + d(1) * d(1) + d(2) * d(2));
  if (!(l > noise) || !std::isfinite(l)) return false;
  unit = Vec3({d(0) / l, d(1) / l, d(2) / l});
  return true;
}

NeutralNurbs1s::NeutralNurbs1s(Jorvak::Element *element_, const VecInt &nodes_, double nodeOffset_, double uMin_,
                               double uMax_, int degU_, bool openStructure_)
    : element(element_),
      nodes(nodes_),
      nodeOffset(nodeOffset_),
      nodelist(nodes_.size()),
      uMin(uMin_),
      uMax(uMax_),
      degU(degU_),
      openStructure(openStructure_) {}

NeutralNurbs1s::~NeutralNurbs1s() = default;

void NeutralNurbs1s::computeCurve(bool refitOnly) { interpolate(refitOnly, openStructure); }

void NeutralNurbs1s::interpolate(bool refitOnly, bool open) {
  buildNodelist();
  if (refitOnly)
    curve.update(nodelist);
  else if (open)
    curve.globalInterp(nodelist, uMin, uMax, degU, true);
  else
    curve.globalInterpClosed(nodelist, uMin, uMax, degU, true);
  // Cleared last: if the node lookup or the fit throws, the curve stays marked stale and the next
  // refresh tries again.
  updateCurve = false;
}

Vec NeutralNurbs1s::getuVec() {
  const talvix::VecV &u = curve.getParameters();
  Vec r(u.size());
  for (int i = 0; i < u.size(); ++i) r(i) = u(i);
  return r;
}

// A derivative is a coordinate difference over a parameter difference, so its rounding error grows
// with the largest coordinate and shrinks with the range. A largest coordinate of 2 over the range
// 0 to 4 gives 1e-12 * 2 / 4 = 5e-13.
double NeutralNurbs1s::derivativeNoise() const {
  double scale = 0;
  for (int i = 0; i < nodelist.rows(); ++i)
    for (int c = 0; c < 3; ++c) scale = std::max(scale, std::fabs(nodelist(i, c)));
  return 1e-12 * scale / (uMax - uMin);
}

// Also serves as a plain check: subclasses whose body accessor takes the node number call it and
// drop the index.
int NeutralNurbs1s::nodeIndex(int i) const {
  auto *body = dynamic_cast<NodeBasedBody *>(element);
  if (!body) element->throwError("A neutral curve needs a node-based body.");
  if (!body->hasNode(nodes(i)))
    element->throwError("The neutral curve's node list names node " + std::to_string(nodes(i)) + " (entry " +
                        std::to_string(i) + "), which the body does not have.");
  return body->getNodeIndex(nodes(i));
}

void NeutralNurbs1s::notSupported(const char *who) const {
  notImplemented(*element, who);
}

NeutralNurbsPosition1s::~NeutralNurbsPosition1s() = default;

void NeutralNurbsPosition1s::buildNodelist() {
  auto &body = bodyAs<NodeBasedBody>(element, "NeutralNurbsPosition1s::buildNodelist", "curve");
  for (int i = 0; i < nodes.size(); ++i) setRow(nodelist, i, body.evalNodalPosition(nodeIndex(i)));
}

void NeutralNurbsPosition1s::update(Jorvak::ContourFrame *frame) {
  refresh();
  frame->setPosition(curve.pointAt(frame->getEta()));
}

Vec3 NeutralNurbsPosition1s::evalPosition(double s) {
  refresh();
  return curve.pointAt(s);
}

Vec3 NeutralNurbsPosition1s::evalWs(double s) {
  refresh();
  Vec3 Ws;
  if (!unitVector(curve.firstDn(s), Ws, derivativeNoise())) {
    std::ostringstream msg;
    msg << "(NeutralNurbsPosition1s::evalWs): the curve through the nodes has no tangent at s = " << s
        << " (its derivative vanishes or is not finite).";
    element->throwError(msg.str());
  }
  return Ws;
}

// The double product equals b - (Ws·b) Ws, the part of b at right angles to the tangent, so it
// shortens as b leans along the curve. With Ws = (1, 0, 0) and b = (0.6, 0, 0.8), Ws × b is (0,
// -0.8, 0) and the result (0, 0, 0.8).
Vec3 NeutralNurbsPosition1s::evalWt(double s) {
  const Vec3 Ws = evalWs(s);
  return cross(cross(Ws, binormalDir), Ws);
}

// Not normalised: the column has unit length only where the tangent is perpendicular to the
// binormal, and it is zero until setBinormalDir has run.
void NeutralNurbsPosition1s::updatePositionNormal(Jorvak::ContourFrame *frame) {
  setColumn(frame->getOrientation(false), 0, cross(evalWs(frame->getEta()), binormalDir));
}

void NeutralNurbsPosition1s::updatePositionFirstTangent(Jorvak::ContourFrame *frame) {
  setColumn(frame->getOrientation(false), 1, evalWs(frame->getEta()));
}

void NeutralNurbsPosition1s::updatePositionSecondTangent(Jorvak::ContourFrame *frame) {
  setColumn(frame->getOrientation(false), 2, evalWt(frame->getEta()));
}

void NeutralNurbsPosition1s::setBinormalDir(const Vec3 &b) {
  if (!unitVector(b, binormalDir))
    element->throwError(
        "(NeutralNurbsPosition1s::setBinormalDir): the binormal direction has no length or is not finite.");
}

NeutralNurbsVelocity1s::~NeutralNurbsVelocity1s() = default;

void NeutralNurbsVelocity1s::buildNodelist() {
  auto &body = bodyAs<NodeBasedBody>(element, "NeutralNurbsVelocity1s::buildNodelist", "curve");
  for (int i = 0; i < nodes.size(); ++i) setRow(nodelist, i, body.evalNodalVelocity(nodeIndex(i)));
}

void NeutralNurbsVelocity1s::update(Jorvak::ContourFrame *frame) {
  const double eta = frame->evalEta();
  refresh();
  frame->setVelocity(curve.pointAt(eta));
}

Vec3 NeutralNurbsVelocity1s::evalVelocity(double s) {
  refresh();
  return curve.pointAt(s);
}

NeutralNurbsLocalPosition1s::~NeutralNurbsLocalPosition1s() = default;

void NeutralNurbsLocalPosition1s::update(Jorvak::ContourFrame *) {
  notSupported("NeutralNurbsLocalPosition1s::update");
}

void NeutralNurbsLocalPosition1s::buildNodelist() {
  auto &body = bodyAs<FlexibleBodyLinearExternalFFR>(element, "NeutralNurbsLocalPosition1s::buildNodelist", "curve");
  for (int i = 0; i < nodes.size(); ++i) {
    nodeIndex(i); // the number's check
    setRow(nodelist, i, body.evalLocalPosition(nodes(i)));
  }
  if (msgAct(Info)) msg(Info) << "neutralLocalPosition" << nodelist << "\n\n" << std::flush;
}

// Being const, it cannot refit: after resetUpToDate it goes on returning points of the old fit
// until computeCurve is called.
Vec3 NeutralNurbsLocalPosition1s::evalLocalPosition(double s) const { return curve.pointAt(s); }

NeutralNurbsAngle1s::NeutralNurbsAngle1s(Jorvak::Element *element_, const VecInt &nodes_, double nodeOffset_,
                                         double uMin_, double uMax_, int degU_, bool openStructure_)
    : NeutralNurbs1s(element_, nodes_, nodeOffset_, uMin_, uMax_, degU_, openStructure_),
      angleParametrisation(std::make_shared<Cardan>()) {
  nodelist.resize(nodes.size() + 1); // the closing row, zero until built
}

NeutralNurbsAngle1s::~NeutralNurbsAngle1s() = default;

// Passes true in place of openStructure, so the closing row from buildNodelist is interpolated as
// an end point of its own and not wrapped round to the first row.
void NeutralNurbsAngle1s::computeCurve(bool refitOnly) { interpolate(refitOnly, true); }

void NeutralNurbsAngle1s::update(Jorvak::ContourFrame *) { notSupported("NeutralNurbsAngle1s::update"); }

void NeutralNurbsAngle1s::buildNodelist() {
  auto &body = bodyAs<FlexibleBody>(element, "NeutralNurbsAngle1s::buildNodelist", "curve");
  const int n = nodes.size();
  for (int i = 0; i < n; ++i) {
    nodeIndex(i);
    setRow(nodelist, i, body.getAngles(nodes(i)));
  }
  // A last row of (0.1, 0, 3) gives the closing row (0.1, 0, 3 - 2π), about (0.1, 0, -3.283). The
  // test on n keeps an empty node list from reading row -1.
  for (int c = 0; c < 3; ++c) nodelist(n, c) = n > 0 ? nodelist(n - 1, c) : 0;
  nodelist(n, 2) -= 2 * M_PI;
}

Vec3 NeutralNurbsAngle1s::calculateStaggeredAngle(double s) {
  refresh();
  // Parameters below the offset wrap round to the end of the range, which presumes a range
  // starting at 0. With nodeOffset 0.5 and uMax 10, s = 2 is read at 1.5, s = 0.5 at 0 and s = 0.2
  // at 9.7.
  return curve.pointAt(s >= nodeOffset ? s - nodeOffset : s + uMax - nodeOffset);
}

void NeutralNurbsAngle1s::updateAngleNormal(Jorvak::ContourFrame *frame) {
  setColumn(frame->getOrientation(false), 1, angleParametrisation->computen(calculateStaggeredAngle(frame->getEta())));
}

void NeutralNurbsAngle1s::updateAngleFirstTangent(Jorvak::ContourFrame *frame) {
  setColumn(frame->getOrientation(false), 0, angleParametrisation->computet(calculateStaggeredAngle(frame->getEta())));
}

void NeutralNurbsAngle1s::updateAngleSecondTangent(Jorvak::ContourFrame *frame) {
  setColumn(frame->getOrientation(false), 2, angleParametrisation->computeb(calculateStaggeredAngle(frame->getEta())));
}

NeutralNurbsDotangle1s::~NeutralNurbsDotangle1s() = default;

void NeutralNurbsDotangle1s::computeCurve(bool refitOnly) { interpolate(refitOnly, true); }

void NeutralNurbsDotangle1s::update(Jorvak::ContourFrame *) { notSupported("NeutralNurbsDotangle1s::update"); }

// There is no closing row here, so nodelist keeps the size the base constructor gave it.
void NeutralNurbsDotangle1s::buildNodelist() {
  auto &body = bodyAs<FlexibleBody>(element, "NeutralNurbsDotangle1s::buildNodelist", "curve");
  for (int i = 0; i < nodes.size(); ++i) {
    nodeIndex(i);
    setRow(nodelist, i, body.getDerivativeOfAngles(nodes(i)));
  }
}

Vec3 NeutralNurbsDotangle1s::evalAngleRates(double s) {
  refresh();
  return curve.pointAt(s);
}

} // namespace JorvakFlexibleBody
