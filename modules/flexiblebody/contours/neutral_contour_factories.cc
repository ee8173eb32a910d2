/*
 * Answers what a contact asks of a neutral contour: pairing goes on to findContactPairingFlexible
 * with the types in the order received, new frames come from one shared helper, and the inside
 * test compares parameters with the node lists.
 */
#include "modules/flexiblebody/contours/neutral_contour_factories.h"

#include "kernel/bodies/contour_frame.h"
#include "modules/flexiblebody/contours/contact_pairing_flexible.h"

using namespace std;
using talvix::Vec2;

namespace JorvakFlexibleBody {

Contour2s::~Contour2s() = default;
Contour1sNeutralFactory::~Contour1sNeutralFactory() = default;
Contour2sNeutralFactory::~Contour2sNeutralFactory() = default;

namespace {

// Nothing here keeps the new frame, so the caller must take it over; the frame itself refers back
// to the contour.
Jorvak::ContourFrame *floatingFrameOn(Jorvak::Contour *contour, const string &name) {
  auto *frame = new Jorvak::FloatingContourFrame(name);
  frame->setContourOfReference(contour);
  return frame;
}

} // namespace

Jorvak::ContactKinematics *Contour1sNeutralFactory::findContactPairingWith(const type_info &type0,
                                                                          const type_info &type1) {
  return findContactPairingFlexible(type0, type1);
}

Jorvak::ContourFrame *Contour1sNeutralFactory::createContourFrame(const string &name) {
  return floatingFrameOn(this, name);
}

// Only eta counts on a curve; zeta(1) is ignored.
bool Contour1sNeutralFactory::isZetaOutside(const Vec2 &zeta) { return outsideNodes(etaNodes, zeta(0)); }

Jorvak::ContactKinematics *Contour2sNeutralFactory::findContactPairingWith(const type_info &type0,
                                                                          const type_info &type1) {
  return findContactPairingFlexible(type0, type1);
}

Jorvak::ContourFrame *Contour2sNeutralFactory::createContourFrame(const string &name) {
  return floatingFrameOn(this, name);
}

bool Contour2sNeutralFactory::isZetaOutside(const Vec2 &zeta) {
  // One empty list switches off both tests: with etaNodes {0, 1} and no xiNodes, zeta = (5, 0)
  // still counts as inside.
  if (etaNodes.empty() || xiNodes.empty()) return false;
  return outsideNodes(etaNodes, zeta(0)) || outsideNodes(xiNodes, zeta(1));
}

} // namespace JorvakFlexibleBody
