#include "kernel/contact_kinematics/compound_contacts.h"

#include <algorithm>
#include <limits>
#include <typeinfo>

#include "kernel/bodies/frame.h"
#include "kernel/contours/compound_contour.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/contact_kinematics/contact_pairing.h"
#include "kernel/contact_kinematics/wb_terms.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

namespace {

// A contact point as one element pair sees it: the side of a contour with a thickness that
// the point was on belongs to the pair, not to the contact point, which serves whichever pair
// fills it (a corner behind a far face would else take the side of the pair tried before).
class ElementPairPoint : public ContactPoint {
 public:
  ElementPairPoint(ContactPoint &point, ContactKinematicsCompound::Side &side) : point(point), side(side) {}
  ContourFrame &contourFrame(int i) override { return point.contourFrame(i); }
  double &normalGap() override { return point.normalGap(); }
  talvix::Vec &accelerationTerms() override { return point.accelerationTerms(); }
  bool isNormalForceLawSetValued() const override { return point.isNormalForceLawSetValued(); }
  bool isTangentialForceLawSetValued() const override { return point.isTangentialForceLawSetValued(); }
  int getFrictionDirections() const override { return point.getFrictionDirections(); }
  bool isSticking() const override { return point.isSticking(); }
  bool isClosedConstraint() const override { return point.isClosedConstraint(); }
  double closingGap() const override { return point.closingGap(); }
  void setWrittenGapRate(double rate) override { point.setWrittenGapRate(rate); }
  void takeGapRateFromFrames() override { point.takeGapRateFromFrames(); }
  void markBeyondReach() override { point.markBeyondReach(); }
  bool isBeyondReach() const override { return point.isBeyondReach(); }
  bool cameFromFront() const override { return side.frontAtAccepted; }
  bool hasFrontRecord() const override { return side.recorded; }
  void recordFront(bool inFront) override {
    side.frontNow = inFront;
    if (!side.recorded) side.frontAtAccepted = inFront;
    side.recorded = true;
  }

 private:
  ContactPoint &point;
  ContactKinematicsCompound::Side &side;
};

} // namespace

ContactKinematicsCompound::~ContactKinematicsCompound() {
  for (ContactKinematics *k : subKinematics) delete k;
}

void ContactKinematicsCompound::addPair(Contour *c0, Contour *c1) {
  ContactKinematics *k = findContactPairingRigidRigid(typeid(*c0), typeid(*c1));
  if (!k) k = findContactPairingRigidRigid(typeid(*c1), typeid(*c0));
  if (!k) return;
  subKinematics.push_back(k);
  sides.emplace_back();
  withCorner.push_back(dynamic_cast<Point *>(c0) || dynamic_cast<Point *>(c1));
  k->assignContours(c0, c1);
}

void ContactKinematicsCompound::updateg(const ContactPointList &contacts) {
  if (static_cast<int>(filledBy.size()) != maxNumContacts) filledBy.assign(maxNumContacts, -1);
  holding.assign(subKinematics.size(), 0);
  // Closed points first: each keeps its pair, whatever the sign of the gap.
  for (int k = 0; k < maxNumContacts; ++k) {
    const int j = filledBy[k];
    ContactPoint &c = contacts.at(k);
    if (j >= 0 && c.isClosedConstraint()) {
      holding[j] = 1;
      evaluate(j, c);
    } else
      filledBy[k] = -1;
  }
  const auto nextFree = [this](int k) {
    while (k < maxNumContacts && filledBy[k] >= 0) ++k;
    return k;
  };
  int k = nextFree(0);
  // The nearest approach of the element pairs that fill no point, up to 1, the pair that has
  // it and the last pair evaluated into the point k stands at.
  double nearest = 1;
  int nearestPair = -1, lastInto = -1;
  for (size_t j = 0; j < subKinematics.size() && k < maxNumContacts; ++j) {
    if (holding[j]) continue;
    ContactPoint &c = contacts.at(k);
    evaluate(j, c);
    if (c.normalGap() <= (withCorner[j] ? c.closingGap() : 0)) {
      filledBy[k] = static_cast<int>(j);
      k = nextFree(k + 1);
      lastInto = -1;
      continue;
    }
    lastInto = static_cast<int>(j);
    if (c.normalGap() < nearest) {
      nearest = c.normalGap();
      nearestPair = lastInto;
    }
  }
  if (k >= maxNumContacts) return;
  // A free point stands for the pairs that fill none: it carries their nearest approach, so
  // its stop value heads for zero as a pair closes (edges that cross within a step show no
  // sign at its ends, a constant would hide them), but stays above the gap at which the
  // contact counts as closed: a free point has no pair to hold. Held there (or at 1) it stands
  // still; else each free point takes the nearest pair's frames where that pair places them at
  // any gap (a corner's), whose normal velocity is then the rate of its gap, and elsewhere the
  // frames of other pairs (the rate not known).
  const double heldAbove = 2 * std::max(contacts.at(k).closingGap(), 0.0);
  const bool held = nearestPair < 0 || !(nearest > heldAbove);
  const bool framesOfNearest = !held && withCorner[nearestPair];
  const double freeGap = std::max(nearest, heldAbove);
  for (bool first = true; k < maxNumContacts; k = nextFree(k + 1), first = false) {
    ContactPoint &c = contacts.at(k);
    if (framesOfNearest && !(first && nearestPair == lastInto)) evaluate(nearestPair, c);
    c.normalGap() = freeGap;
    if (held)
      c.setWrittenGapRate(0);
    else if (!framesOfNearest)
      c.setWrittenGapRate(std::numeric_limits<double>::quiet_NaN());
  }
}

void ContactKinematicsCompound::evaluate(size_t j, ContactPoint &contact) {
  if (!mayTouch(j)) {
    contact.normalGap() = 1;
    contact.setWrittenGapRate(0);
    return;
  }
  contact.takeGapRateFromFrames();
  ElementPairPoint point(contact, sides[j]);
  subKinematics[j]->updateg(point, 0);
}

void ContactKinematicsCompound::acceptState() {
  for (Side &s : sides) s.frontAtAccepted = s.frontNow;
}

void ContactKinematicsCompound::updatewb(ContactPoint &contact, int i) {
  // Open contact points (and points never evaluated) add nothing.
  if (i < 0 || i >= static_cast<int>(filledBy.size()) || filledBy[i] < 0) return;
  subKinematics[filledBy[i]]->updatewb(contact, 0);
}

void ContactKinematicsCompoundContourContour::assignContours(const std::vector<Contour *> &c) {
  if ((compound = dynamic_cast<CompoundContour *>(c[0]))) {
    icompound = 0;
    icontour = 1;
  } else {
    icompound = 1;
    icontour = 0;
    compound = static_cast<CompoundContour *>(c[1]);
  }
  otherContour = c[icontour];
  Contour *p[2];
  p[icontour] = otherContour;
  for (unsigned int e = 0; e < compound->getNumberOfElements(); ++e) {
    p[icompound] = compound->getContourElement(static_cast<int>(e));
    addPair(p[0], p[1]);
  }
}

void ContactKinematicsCompoundContourCompoundContour::assignContours(const std::vector<Contour *> &c) {
  compound0 = static_cast<CompoundContour *>(c[0]);
  compound1 = static_cast<CompoundContour *>(c[1]);
  const auto cornerOnFace = [](Contour *corner, CompoundContour *body, Contour *face) {
    auto *p = dynamic_cast<Point *>(corner);
    auto *f = dynamic_cast<Plate *>(face);
    return p && f ? CornerOnFace{p, body, f} : CornerOnFace{};
  };
  for (unsigned int a = 0; a < compound0->getNumberOfElements(); ++a)
    for (unsigned int b = 0; b < compound1->getNumberOfElements(); ++b) {
      Contour *ea = compound0->getContourElement(static_cast<int>(a));
      Contour *eb = compound1->getContourElement(static_cast<int>(b));
      const size_t before = subKinematics.size();
      addPair(ea, eb);
      if (subKinematics.size() == before) continue;
      const CornerOnFace ab = cornerOnFace(ea, compound0, eb);
      cornersOnFaces.push_back(ab.corner ? ab : cornerOnFace(eb, compound1, ea));
    }
}

bool ContactKinematicsCompoundContourCompoundContour::mayTouch(size_t j) const {
  const CornerOnFace &c = cornersOnFaces[j];
  if (!c.corner) return true;
  const Vec3 n = column(c.face->getFrame()->evalOrientation(), 0);
  return dot(n, c.corner->getFrame()->evalPosition() - c.body->getFrame()->evalPosition()) < 0;
}

} // namespace Jorvak
