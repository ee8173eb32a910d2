#include "modules/flexiblebody/contours/neutral_cosserat_contour.h"

#include <cmath>

#include "kernel/bodies/body.h"
#include "kernel/bodies/contour_frame.h"
#include "modules/flexiblebody/angles.h"
#include "modules/flexiblebody/contours/contact_pairing_flexible.h"
#include "modules/flexiblebody/contours/neutral_frame_steps.h"
#include "modules/flexiblebody/contours/neutral_nurbs_curves.h"
#include "modules/flexiblebody/rods/flexible_body_1s21_cosserat.h"
#include "modules/flexiblebody/rods/flexible_body_1s33_cosserat.h"
#include "modules/flexiblebody/rods/flexible_body_1s_cosserat.h"

using std::string;
using talvix::Mat3xV;
using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace JorvakFlexibleBody {

Contour1sNeutralCosserat::Contour1sNeutralCosserat(const string &name)
    : Contour1sNeutralFactory(name), angleParametrisation(std::make_shared<Cardan>()) {}

Contour1sNeutralCosserat::~Contour1sNeutralCosserat() {
  deleteNeutrals(neutralPosition, neutralVelocity, neutralAngle, neutralDotangle);
}

namespace {

// An open spatial rod ends in r_n after its last node, which is no node of the body: its
// translational curves take it as one row more, so that node k lies at k/n, where the
// Jacobians place it, and the last element is covered.
template <class Curve>
class RodEndCurve : public Curve {
 public:
  RodEndCurve(FlexibleBody1sCosserat *rod_, const talvix::VecInt &nodes, double offset, double uMin, double uMax,
              int degU, Vec3 (FlexibleBody1sCosserat::*end_)())
      : Curve(rod_, nodes, offset, uMin, uMax, degU, true), rod(rod_), end(end_) {
    this->nodelist.resize(nodes.size() + 1);
  }
  void buildNodelist() override {
    Curve::buildNodelist();
    setRow(this->nodelist, this->nodes.size(), (rod->*end)());
  }

 private:
  FlexibleBody1sCosserat *rod;
  Vec3 (FlexibleBody1sCosserat::*end)();
};

// The rod when it is an open spatial one, which has an end after its last node.
FlexibleBody1sCosserat *openRodWithEnd(Jorvak::Element *parent, bool open) {
  return open ? dynamic_cast<FlexibleBody1s33Cosserat *>(parent) : nullptr;
}

} // namespace

NeutralNurbsPosition1s *Contour1sNeutralCosserat::createNeutralPosition() {
  if (auto *rod = openRodWithEnd(getParent(), openStructure))
    return new RodEndCurve<NeutralNurbsPosition1s>(rod, transNodes, nodeOffset, uMin, uMax, degU,
                                                   &FlexibleBody1sCosserat::evalEndPosition);
  return new NeutralNurbsPosition1s(getParent(), transNodes, nodeOffset, uMin, uMax, degU, openStructure);
}
NeutralNurbsVelocity1s *Contour1sNeutralCosserat::createNeutralVelocity() {
  if (auto *rod = openRodWithEnd(getParent(), openStructure))
    return new RodEndCurve<NeutralNurbsVelocity1s>(rod, transNodes, nodeOffset, uMin, uMax, degU,
                                                   &FlexibleBody1sCosserat::evalEndVelocity);
  return new NeutralNurbsVelocity1s(getParent(), transNodes, nodeOffset, uMin, uMax, degU, openStructure);
}
NeutralNurbsAngle1s *Contour1sNeutralCosserat::createNeutralAngle() {
  return new NeutralNurbsAngle1s(getParent(), rotNodes, nodeOffset, uMin, uMax, degU, openStructure);
}
NeutralNurbsDotangle1s *Contour1sNeutralCosserat::createNeutralDotangle() {
  return new NeutralNurbsDotangle1s(getParent(), rotNodes, nodeOffset, uMin, uMax, degU, openStructure);
}

void Contour1sNeutralCosserat::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    if (!getParent()) throwError("The neutral contour lies on no body.");
    // A rod given its frame of reference after createNeutralPhase: take it now.
    if (!frameOfReference)
      if (auto *body = dynamic_cast<Jorvak::Body *>(getParent())) frameOfReference = body->getFrameOfReference();
    if (!frameOfReference) throwError("The neutral contour has no frame of reference (setFrameOfReference).");
    // A second preInit (a re-initialised system) replaces the curves.
    deleteNeutrals(neutralPosition, neutralVelocity, neutralAngle, neutralDotangle);
    neutralPosition = createNeutralPosition();
    const SqrMat3 &AWR = frameOfReference->evalOrientation();
    neutralPosition->setBinormalDir(Vec3({-AWR(0, 2), -AWR(1, 2), -AWR(2, 2)}));
    neutralVelocity = createNeutralVelocity();
    neutralAngle = createNeutralAngle();
    neutralDotangle = createNeutralDotangle();
  } else if (stage == unknownStage) {
    interpolateNeutrals(neutralPosition, neutralVelocity, neutralAngle, neutralDotangle);
    resetUpToDate();
    getParent()->resetUpToDate();
    // The node parameters replace the rod's ends (0, 1): the contact search needs an
    // ascending grid from uMin to uMax. A closed curve's parameters run on degU past its
    // nodes; an open one's are all nodes and end at uMax.
    const talvix::Vec u = neutralVelocity->getuVec();
    etaNodes.clear();
    const int nodesOnCurve = openStructure ? u.size() - 1 : u.size() - degU;
    for (int i = 0; i < nodesOnCurve; ++i) etaNodes.push_back(u(i));
    etaNodes.push_back(uMax);
  }
  Contour1sNeutralFactory::init(stage, config);
}

void Contour1sNeutralCosserat::resetUpToDate() {
  resetNeutrals(neutralPosition, neutralVelocity, neutralAngle, neutralDotangle);
}

Jorvak::ContactKinematics *Contour1sNeutralCosserat::findContactPairingWith(const std::type_info &type0,
                                                                            const std::type_info &type1) {
  return findContactPairingFlexible(type0, type1);
}

Jorvak::ContourFrame &Contour1sNeutralCosserat::contourFrame(Jorvak::Frame *frame, const char *who) {
  auto *f = dynamic_cast<Jorvak::ContourFrame *>(frame);
  if (!f) throwError(string("(") + who + "): frame \"" + frame->getName() + "\" is not a contour frame.");
  initialised(neutralPosition, *this, who);
  return *f;
}

void Contour1sNeutralCosserat::updatePositions(Jorvak::Frame *frame) {
  placeFrameOn(*neutralPosition, contourFrame(frame, "Contour1sNeutralCosserat::updatePositions"));
}

void Contour1sNeutralCosserat::updateVelocities(Jorvak::Frame *frame) {
  neutralVelocity->update(&contourFrame(frame, "Contour1sNeutralCosserat::updateVelocities"));
}

Vec3 Contour1sNeutralCosserat::evalPosition(const Vec2 &zeta) {
  return initialised(neutralPosition, *this, "Contour1sNeutralCosserat::evalPosition").evalPosition(zeta(0));
}
Vec3 Contour1sNeutralCosserat::evalWs(const Vec2 &zeta) {
  return initialised(neutralPosition, *this, "Contour1sNeutralCosserat::evalWs").evalWs(zeta(0));
}
Vec3 Contour1sNeutralCosserat::evalWt(const Vec2 &zeta) {
  return initialised(neutralPosition, *this, "Contour1sNeutralCosserat::evalWt").evalWt(zeta(0));
}

namespace {

// Coordinates per node of the rod's layout: 3 planar, 6 spatial, 0 for rods this contour
// does not know.
int layoutOf(FlexibleBody1sCosserat &rod) {
  if (dynamic_cast<FlexibleBody1s21Cosserat *>(&rod)) return 3;
  if (dynamic_cast<FlexibleBody1s33Cosserat *>(&rod)) return 6;
  return 0;
}

} // namespace

void Contour1sNeutralCosserat::fullJacobians(FlexibleBody1sCosserat &rod, double eta) {
  const int h = rod.getqSizeFull();
  if (JT.cols() != h) {
    JT.resize(h);
    JR.resize(h);
  } else {
    JT.init(0);
    JR.init(0);
  }
  const int dof = layoutOf(rod);
  if (dof == 0) return;
  const int n = rod.getNumberElements();
  const double L = rod.getLength(), l0 = L / n;
  const double s = (eta - uMin) / (uMax - uMin) * L;
  const bool open = rod.isOpenStructure();
  // The layout's columns: n nodes with their elements, and an open rod's end r_n.
  const int layout = dof * n + (open ? dof == 6 ? 3 : 2 : 0);
  if (h < layout)
    throwError("The rod has " + std::to_string(h) + " full coordinates, its layout of " + std::to_string(n) +
               " elements needs " + std::to_string(layout) + ".");

  // Translation: the element's two nodes (a closed rod's last element ends on node 0, an open
  // rod's on r_n).
  double sl;
  int k;
  rod.BuildElementTranslation(s, sl, k);
  const double w0 = 1 - sl / l0, w1 = 1 - w0;
  const int first = dof * k, next = !open && k == n - 1 ? 0 : dof * (k + 1);
  const int dims = dof == 3 ? 2 : 3; // the planar rod moves in its frame's x–y plane
  for (int d = 0; d < dims; ++d) {
    JT(d, first + d) += w0;
    JT(d, next + d) += w1;
  }

  // Rotation, staggered by half an element: the angle triples of the elements kR − 1 and kR
  // whose middles enclose s. A closed rod wraps kR − 1 = −1 to its last element; an open rod
  // has its boundary triples there and after its last element: columns of the element a
  // triple copies (free ends), none for a constant one.
  const double sR = s + 0.5 * l0;
  double slR;
  int kR;
  if (open) {
    kR = std::min(static_cast<int>(std::floor(sR / l0)), n);
    if (kR < 0) kR = 0;
    slR = sR - kR * l0;
  } else
    rod.BuildElementTranslation(sR, slR, kR);
  const double wR0 = 1 - slR / l0, wR1 = 1 - wR0;
  const int before = kR > 0 ? kR - 1 : (open ? rod.boundaryAnglesElement(false) : n - 1);
  const int after = kR < n ? kR : rod.boundaryAnglesElement(true);
  if (dof == 3) {
    if (before >= 0) JR(2, 3 * before + 2) += wR0;
    if (after >= 0) JR(2, 3 * after + 2) += wR1;
  } else {
    // The angles at s: the staggered angle curve of a closed rod; on an open rod the blend of
    // the two triples (the curve's staggering wraps its first half element to the far end),
    // read from q rather than from boundary triples the last BuildElements left.
    Vec3 a;
    if (open) {
      const Vec3 left = before >= 0 ? rod.getAngles(before) : rod.getBoundaryAnglesStart();
      const Vec3 right = after >= 0 ? rod.getAngles(after) : rod.getBoundaryAnglesEnd();
      a = wR0 * left + wR1 * right;
    } else
      a = neutralAngle->calculateStaggeredAngle(eta);
    const SqrMat3 T = angleParametrisation->computeT(a);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        if (before >= 0) JR(r, 6 * before + 3 + c) += wR0 * T(r, c);
        if (after >= 0) JR(r, 6 * after + 3 + c) += wR1 * T(r, c);
      }
  }
}

void Contour1sNeutralCosserat::writeJacobian(FlexibleBody1sCosserat &rod, const Mat3xV &J, Mat3xV &out,
                                             const char *what) {
  // The layout is in the frame of reference R; the frame's Jacobians are in world
  // coordinates.
  const SqrMat3 &AWR = rod.getFrameOfReference()->evalOrientation();
  if (turned.cols() != J.cols()) turned.resize(J.cols());
  for (int c = 0; c < J.cols(); ++c)
    for (int r = 0; r < 3; ++r) turned(r, c) = AWR(r, 0) * J(0, c) + AWR(r, 1) * J(1, c) + AWR(r, 2) * J(2, c);
  const int width = rod.transformedWidth(J.cols());
  if (out.cols() < width)
    throwError(string("The frame's Jacobian of ") + what + " has " + std::to_string(out.cols()) +
               " columns, fewer than the rod's " + std::to_string(width) + " generalized velocities.");
  rod.transformJacobian(turned, out);
}

void Contour1sNeutralCosserat::updateJacobians(Jorvak::Frame *frame, int j) {
  auto &f = contourFrame(frame, "Contour1sNeutralCosserat::updateJacobians");
  Mat3xV &WJP = f.getJacobianOfTranslation(j, false), &WJR = f.getJacobianOfRotation(j, false);
  auto *rod = dynamic_cast<FlexibleBody1sCosserat *>(getParent());
  if (!rod) {
    WJP.init(0);
    WJR.init(0);
    return;
  }
  fullJacobians(*rod, f.evalEta());
  writeJacobian(*rod, JT, WJP, "translation");
  writeJacobian(*rod, JR, WJR, "rotation");
}

// The rod body's neutral contour is made here, in the layer that knows both.
Contour1sNeutralCosserat *FlexibleBody1sCosserat::createNeutralPhase(const std::string &name) {
  if (elementCount < 1) throwError("The neutral contour needs the number of elements (setNumberElements) first.");
  talvix::VecInt nodes(elementCount);
  for (int i = 0; i < elementCount; ++i) nodes(i) = i;
  auto *contour = new Contour1sNeutralCosserat(name);
  contour->setTransNodes(nodes);
  contour->setRotNodes(nodes);
  contour->setNodeOffest(0.5 / elementCount);
  contour->setOpenStructure(openStructure);
  contour->setFrameOfReference(getFrameOfReference());
  contour->setEtaNodes({0, 1});
  addContour(contour);
  neutralContour = contour;
  return contour;
}

} // namespace JorvakFlexibleBody
