/*
 * Places a band relative to a carrier contour and draws it along the beam. Evaluations go through
 * a one-entry cache, which is filled by moving an internal frame along the carrier and adding the
 * fixed offset and lateral turn. Contacts get a different frame, built directly on the carrier.
 * The carrier must therefore be set before any evaluation or frame creation; the band does not own
 * it. The beam itself supplies only whether the structure is open, the twist and the reference
 * rotation for the drawing.
 */
#include "modules/flexiblebody/contours/flexible_band.h"

#include <cmath>

#include "kernel/core/plot_feature.h"
#include "kernel/utils/rotation.h"
#include "modules/flexiblebody/contours/contact_pairing_flexible.h"
#include "modules/flexiblebody/flexible_body_1s.h"
#include "modules/flexiblebody/floating_relative_flexible_contour_frame.h"
#include "visualisation/polygon_point.h"
#include "visualisation/spine_extrusion.h"

using namespace std;
using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace JorvakFlexibleBody {

FlexibleBand::FlexibleBand(const string &name) : Contour1s(name), carrierFrame("dummy") {}
FlexibleBand::~FlexibleBand() = default;

// The middle component belongs to the carrier's first tangent and stays zero, so the offset never
// shifts the band along s: (0.01, 0.02) is stored as (0.01, 0, 0.02).
void FlexibleBand::setRelativePosition(const Vec2 &r) {
  relativePosition(0) = r(0);
  relativePosition(1) = 0;
  relativePosition(2) = r(1);
}

// Of this matrix only the third column is used, in updatePositions. For alpha = 0 the lateral
// direction is the carrier's second tangent itself.
void FlexibleBand::setRelativeOrientation(double alpha) { relativeOrientation = Jorvak::BasicRotAKIx(-alpha); }

Jorvak::ContactKinematics *FlexibleBand::findContactPairingWith(const type_info &type0, const type_info &type1) {
  return findContactPairingFlexible(type0, type1);
}

Jorvak::ContourFrame *FlexibleBand::createContourFrame(const string &name) {
  if (!carrierContour) throwError("(FlexibleBand::createContourFrame): the band has no carrier contour.");
  return new FloatingRelativeFlexibleContourFrame(name, carrierContour);
}

void FlexibleBand::updatePositions(double s) {
  if (!carrierContour) throwError("(FlexibleBand::updatePositions): the band has no carrier contour.");
  // Set on each fill because setCarrierContour may have exchanged the carrier. The reset before
  // the new parameters makes the frame ask again even when s is the same but the beam has moved.
  carrierFrame.setContourOfReference(carrierContour);
  carrierFrame.resetUpToDate();
  carrierFrame.setEta(s);
  carrierFrame.setXi(0);
  carrierFrame.updatePositions();
  const Vec3 &rD = carrierFrame.getPosition();
  const SqrMat3 &AD = carrierFrame.getOrientation();
  for (int r = 0; r < 3; ++r) {
    // The tangent along the band is the carrier's, whatever alpha is; the turn affects only the
    // lateral direction.
    cachedWs(r) = AD(r, 1);
    // A_D · (relativeOrientation · e3), written out.
    double t = 0, p = rD(r);
    // With an identity carrier orientation, rD = (1, 0, 0) and the offset (0.01, 0, 0.02), the
    // centre line point becomes (1.01, 0, 0.02).
    for (int k = 0; k < 3; ++k) {
      t += AD(r, k) * relativeOrientation(k, 2);
      p += AD(r, k) * relativePosition(k);
    }
    cachedWt(r) = t;
    cachedPosition(r) = p;
  }
  cachedParameter = s;
}

void FlexibleBand::bringCacheTo(double s) {
  if (fabs(s - cachedParameter) > 2.220446049250313e-16) updatePositions(s);
}

Vec3 FlexibleBand::evalPosition(const Vec2 &zeta) {
  bringCacheTo(zeta(0));
  return cachedPosition;
}

Vec3 FlexibleBand::evalWs(const Vec2 &zeta) {
  bringCacheTo(zeta(0));
  return cachedWs;
}

Vec3 FlexibleBand::evalWt(const Vec2 &zeta) {
  bringCacheTo(zeta(0));
  return cachedWt;
}

// A closed band skips the node test, so no s is outside there. The edges count as inside: for
// width 0.04, xi = 0.02 is inside and 0.021 is not. The initial width of 0 admits xi = 0 alone.
bool FlexibleBand::isZetaOutside(const Vec2 &zeta) {
  if (beam().isOpenStructure() && outsideNodes(etaNodes, zeta(0))) return true;
  return zeta(1) < -0.5 * width || zeta(1) > 0.5 * width;
}

void FlexibleBand::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == plotting && bandSpineExtrusion && getPlotFeature(Jorvak::glimra)) {
    FlexibleBody1s &b = beam();
    // The least counts follow from the divisors in plot(), n - 1 for an open band and n - 2 for a
    // closed one, which must both be at least 1.
    const int n = bandSpineExtrusion->getNumberOfSpinePoints(), least = b.isOpenStructure() ? 2 : 3;
    // Fewer points leave no step between them.
    if (n < least)
      throwError("(FlexibleBand::init): the drawing of " + string(b.isOpenStructure() ? "an open" : "a closed") +
                 " band needs at least " + to_string(least) + " spine points, not " + to_string(n) + ".");
    if (etaNodes.empty()) throwError("(FlexibleBand::init): the drawing runs to the last node: no nodes given.");
    bandSpineExtrusion->setName(getName());
    bandSpineExtrusion->setShilouetteEdge(true);
    const Vec3 angles = Jorvak::AIK2Cardan(b.getFrameOfReference()->evalOrientation());
    bandSpineExtrusion->setInitialRotation(angles(0), angles(1), angles(2));
    auto section = make_shared<vector<shared_ptr<Glimra::PolygonPoint>>>();
    // The section is a line across the band, from 0.02 to -0.02 for width 0.04. The width is read
    // at this moment, so a later setWidth does not reach the drawing.
    section->push_back(Glimra::PolygonPoint::create(0, 0.5 * width, 1));
    section->push_back(Glimra::PolygonPoint::create(0, -0.5 * width, 1));
    bandSpineExtrusion->setContour(section);
    addToParentGroup(bandSpineExtrusion);
    bandRow.reserve(1 + 4 * n);
  }
  Contour1s::init(stage, config);
}

void FlexibleBand::plot() {
  if (bandSpineExtrusion && getPlotFeature(Jorvak::glimra) && !etaNodes.empty()) {
    FlexibleBody1s &b = beam();
    const int n = bandSpineExtrusion->getNumberOfSpinePoints();
    // For L = 2 and n = 5 an open band steps by 0.5 and ends at 2. A closed one steps by 2/3,
    // reaches 2 at the fourth point and overlaps its start with the fifth.
    const double L = etaNodes.back(), ds = L / (b.isOpenStructure() ? n - 1 : n - 2);
    bandRow.clear();
    bandRow.push_back(getTime());
    for (int i = 0; i < n; ++i) {
      const double s = i * ds;
      // The cached position is read directly below, so the cache has to stand at this s first;
      // after the loop it stays at the last sample.
      bringCacheTo(s);
      for (int k = 0; k < 3; ++k) bandRow.push_back(cachedPosition(k));
      bandRow.push_back(b.getAngles(s)(0));
    }
    bandSpineExtrusion->append(bandRow);
  }
  Contour1s::plot();
}

} // namespace JorvakFlexibleBody
