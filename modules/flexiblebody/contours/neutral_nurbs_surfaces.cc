/*
 * Fits a NURBS surface through a grid of nodal values and evaluates points, unit directions and
 * frame columns on it. A refresh that finds updateCurve set runs computeCurve, which has the
 * derived class refill nodelist and then interpolates at uParameters and vParameters; the owner
 * must have assigned both by then. The local-position surface can work these parameters out from
 * its own grid, and its evaluation reads the last fit as it stands.
 */
#include "modules/flexiblebody/contours/neutral_nurbs_surfaces.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "kernel/bodies/contour_frame.h"
#include "modules/flexiblebody/contours/neutral_frame_steps.h"
#include "modules/flexiblebody/contours/neutral_nurbs_curves.h"
#include "modules/flexiblebody/ffr/flexible_body_linear_external_ffr.h"
#include "modules/flexiblebody/node_based_body.h"
#include "modules/flexiblebody/not_implemented.h"

using std::string;
using talvix::GeneralMatrix;
using talvix::MatVI;
using talvix::Vec2;
using talvix::Vec3;
using talvix::VecV;

namespace JorvakFlexibleBody {

NeutralNurbs2s::NeutralNurbs2s(Jorvak::Element *element_, const MatVI &nodes_, double nodeOffset_, int degU_, int degV_,
                               bool openStructure_)
    : element(element_),
      nodes(nodes_),
      nodeOffset(nodeOffset_),
      numberOfNodesU(nodes_.rows()),
      numberOfNodesV(nodes_.cols()),
      nodelist(nodes_.rows(), nodes_.cols()),
      degU(degU_),
      degV(degV_),
      openStructure(openStructure_) {}

NeutralNurbs2s::~NeutralNurbs2s() = default;

void NeutralNurbs2s::computeCurve(bool) {
  buildNodelist();
  if (openStructure)
    surface.globalInterp(nodelist, uParameters, vParameters, degU, degV);
  else
    surface.globalInterpClosedU(nodelist, uParameters, vParameters, degU, degV);
  updateCurve = false;
}

int NeutralNurbs2s::nodeIndex(int i, int j) const {
  auto *body = dynamic_cast<NodeBasedBody *>(element);
  if (!body) element->throwError("A neutral surface needs a node-based body.");
  if (!body->hasNode(nodes(i, j)))
    element->throwError("The neutral surface's node grid names node " + std::to_string(nodes(i, j)) + " (row " +
                        std::to_string(i) + ", column " + std::to_string(j) + "), which the body does not have.");
  return body->getNodeIndex(nodes(i, j));
}

NeutralNurbsPosition2s::~NeutralNurbsPosition2s() = default;

void NeutralNurbsPosition2s::buildNodelist() {
  auto &body = bodyAs<NodeBasedBody>(element, "NeutralNurbsPosition2s::buildNodelist", "surface");
  for (int i = 0; i < numberOfNodesU; ++i)
    for (int j = 0; j < numberOfNodesV; ++j) nodelist(i, j) = body.evalNodalPosition(nodeIndex(i, j));
}

void NeutralNurbsPosition2s::update(Jorvak::ContourFrame *frame) {
  refresh();
  // eta runs along u and xi along v, so eta goes first; evalPosition takes its zeta in the same
  // order.
  frame->setPosition(surface.pointAt(frame->getEta(), frame->getXi()));
}

Vec3 NeutralNurbsPosition2s::evalPosition(const Vec2 &zeta) {
  refresh();
  return surface.pointAt(zeta(0), zeta(1));
}

// deriveAt fills the member grid, where entry (1, 0) is the derivative along u and (0, 1) the one
// along v. The next call overwrites what the returned reference shows, so callers must use or copy
// it at once.
const GeneralMatrix<Vec3> &NeutralNurbsPosition2s::firstDerivatives(const Vec2 &zeta) {
  refresh();
  surface.deriveAt(zeta(0), zeta(1), 1, derivatives);
  return derivatives;
}

namespace {

// The rounding level of derivatives of a surface through the grid's points.
double noiseOf(const GeneralMatrix<Vec3> &grid, double power) {
  // With a largest coordinate of 2 the level is 2e-12 for a first derivative (power 1) and 4e-12
  // for the normal (power 2), which scales like a product of two derivatives. A grid of zeros
  // gives 0, and unitVector still rejects a zero vector then.
  double scale = 0;
  for (int i = 0; i < grid.rows(); ++i)
    for (int j = 0; j < grid.cols(); ++j)
      for (int c = 0; c < 3; ++c) scale = std::max(scale, std::fabs(grid(i, j)(c)));
  return 1e-12 * std::pow(scale, power);
}

// Normalises d or throws; who and zeta serve only the message, so each caller passes its own
// qualified name.
Vec3 located(const Vec3 &d, double noise, Jorvak::Element *element, const char *who, const Vec2 &zeta) {
  Vec3 unit;
  if (!unitVector(d, unit, noise)) {
    std::ostringstream msg;
    msg << "(" << who << "): the surface through the nodes has no direction at (" << zeta(0) << ", " << zeta(1)
        << ") (it vanishes or is not finite).";
    element->throwError(msg.str());
  }
  return unit;
}

} // namespace

Vec3 NeutralNurbsPosition2s::evalWs(const Vec2 &zeta) {
  return located(firstDerivatives(zeta)(1, 0), noiseOf(nodelist, 1), element, "NeutralNurbsPosition2s::evalWs", zeta);
}

Vec3 NeutralNurbsPosition2s::evalWt(const Vec2 &zeta) {
  return located(firstDerivatives(zeta)(0, 1), noiseOf(nodelist, 1), element, "NeutralNurbsPosition2s::evalWt", zeta);
}

Vec3 NeutralNurbsPosition2s::evalWn(const Vec2 &zeta) {
  // Done as a statement of its own, so that the normal and the noise level are both taken from the
  // refreshed state.
  refresh();
  return located(surface.normal(zeta(0), zeta(1)), noiseOf(nodelist, 2), element, "NeutralNurbsPosition2s::evalWn",
                 zeta);
}

void NeutralNurbsPosition2s::updatePositionNormal(Jorvak::ContourFrame *frame) {
  setColumn(frame->getOrientation(false), 0, evalWn(frame->getZeta()));
}

void NeutralNurbsPosition2s::updatePositionFirstTangent(Jorvak::ContourFrame *frame) {
  setColumn(frame->getOrientation(false), 1, evalWs(frame->getZeta()));
}

void NeutralNurbsPosition2s::updatePositionSecondTangent(Jorvak::ContourFrame *frame) {
  setColumn(frame->getOrientation(false), 2, evalWt(frame->getZeta()));
}

NeutralNurbsVelocity2s::~NeutralNurbsVelocity2s() = default;

void NeutralNurbsVelocity2s::buildNodelist() {
  auto &body = bodyAs<NodeBasedBody>(element, "NeutralNurbsVelocity2s::buildNodelist", "surface");
  for (int i = 0; i < numberOfNodesU; ++i)
    for (int j = 0; j < numberOfNodesV; ++j) nodelist(i, j) = body.evalNodalVelocity(nodeIndex(i, j));
}

void NeutralNurbsVelocity2s::update(Jorvak::ContourFrame *frame) {
  const double xi = frame->evalXi();
  const double eta = frame->evalEta();
  refresh();
  frame->setVelocity(surface.pointAt(eta, xi));
}

Vec3 NeutralNurbsVelocity2s::evalVelocity(const Vec2 &zeta) {
  refresh();
  return surface.pointAt(zeta(0), zeta(1));
}

NeutralNurbsLocalPosition2s::~NeutralNurbsLocalPosition2s() = default;

void NeutralNurbsLocalPosition2s::update(Jorvak::ContourFrame *) {
  notImplemented(*element, "NeutralNurbsLocalPosition2s::update");
}

void NeutralNurbsLocalPosition2s::buildNodelist() {
  auto &body = bodyAs<FlexibleBodyLinearExternalFFR>(element, "NeutralNurbsLocalPosition2s::buildNodelist", "surface");
  for (int i = 0; i < numberOfNodesU; ++i)
    for (int j = 0; j < numberOfNodesV; ++j) {
      nodeIndex(i, j); // the number's check
      // This accessor takes the node number, whereas evalNodalPosition is given the index, so the
      // index just looked up is dropped.
      nodelist(i, j) = body.evalLocalPosition(nodes(i, j));
    }
}

Vec3 NeutralNurbsLocalPosition2s::evalLocalPosition(const Vec2 &zeta) const {
  return surface.pointAt(zeta(0), zeta(1));
}

void NeutralNurbsLocalPosition2s::surfMeshParams(VecV &uk, VecV &vl) {
  // Refills nodelist only; the surface, its stored parameters and updateCurve stay as they were.
  // The results count once the owner passes them to setuParameters and setvParameters and the
  // surface is interpolated again. The Jorvak:: prefix is needed because the member hides the free
  // function of the same name.
  buildNodelist();
  Jorvak::surfMeshParams(nodelist, uk, vl);
}

// Goes with surfaces built with openStructure false, for which computeCurve picks the closed
// interpolation. With 8 nodes along u and degree 3, uk has 11 entries.
void NeutralNurbsLocalPosition2s::surfMeshParamsClosedU(VecV &uk, VecV &vl) {
  buildNodelist();
  Jorvak::surfMeshParamsClosedU(nodelist, uk, vl, degU);
}

} // namespace JorvakFlexibleBody
