/*
 * Samples beam contours for a swept drawing and implements the reference line by questioning the
 * parent beam. A single probe frame is moved to the wanted parameter, updated, and copied out,
 * either into a contact's contour frame or into a small cache that the position and tangent
 * evaluations share. The frame updates bypass that cache and ask the beam again each time. The
 * cache knows only its parameter, not the beam's state, so resetUpToDate has to come between a
 * change of state and the next evaluation.
 */
#include "modules/flexiblebody/contours/contour_1s.h"

#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/core/plot_feature.h"
#include "modules/flexiblebody/contours/contact_pairing_flexible.h"
#include "modules/flexiblebody/flexible_body_1s.h"
#include "modules/flexiblebody/not_implemented.h"
#include "visualisation/group.h"
#include "visualisation/spine_extrusion.h"

using namespace std;
using talvix::Mat3xV;
using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace JorvakFlexibleBody {

// Only the two end nodes are read, so the list has to be ascending. The ends themselves count as
// inside: with nodes 0, 0.5 and 2, s = 2 is inside and s = 2.1 is outside.
bool outsideNodes(const vector<double> &nodes, double s) {
  return !nodes.empty() && (s < nodes.front() || s > nodes.back());
}

Contour1s::Contour1s(const string &name) : Contour(name) {}
Contour1s::~Contour1s() = default;

FlexibleBody1s &Contour1s::beam() {
  auto *b = dynamic_cast<FlexibleBody1s *>(getParent());
  if (!b) throwError("(" + getName() + "): a one-parameter contour must be a contour of a beam body.");
  return *b;
}

void Contour1s::addToParentGroup(const shared_ptr<Glimra::SpineExtrusion> &spine) {
  auto group = getParent() ? getParent()->getGlimraGrp() : nullptr;
  if (!group) throwError("(Contour1s::init): the drawing needs a parent with a visualisation group.");
  group->addObject(spine);
}

void Contour1s::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == plotting && spineExtrusion && getPlotFeature(Jorvak::glimra)) {
    if (etaNodes.empty()) throwError("(Contour1s::init): the drawing samples between the first and last node: no nodes given.");
    spineExtrusion->setName(getName());
    addToParentGroup(spineExtrusion);
    // One time value plus four values per spine point, so that plot() fills the row without
    // reallocating; max keeps the size positive for a count below one.
    spineRow.reserve(1 + 4 * max(spineExtrusion->getNumberOfSpinePoints(), 1));
  }
  Contour::init(stage, config);
}

void Contour1s::plot() {
  if (spineExtrusion && getPlotFeature(Jorvak::glimra) && !etaNodes.empty()) {
    const int n = spineExtrusion->getNumberOfSpinePoints();
    // n points span n - 1 steps. Nodes from 0 to 2 with n = 5 give ds = 0.5: the loop takes 0,
    // 0.5, 1 and 1.5, and the last call adds 2 free of accumulated rounding.
    const double s0 = etaNodes.front(), s1 = etaNodes.back(), ds = (s1 - s0) / (n - 1);
    spineRow.clear();
    spineRow.push_back(getTime());
    auto appendPoint = [this](double s) {
      const Vec3 r = evalPosition(Vec2({s, 0.}));
      for (int k = 0; k < 3; ++k) spineRow.push_back(r(k));
      spineRow.push_back(0);
    };
    // Accumulated steps, then the last node exactly.
    double s = s0;
    for (int i = 0; i < n - 1; ++i, s += ds) appendPoint(s);
    appendPoint(s1);
    spineExtrusion->append(spineRow);
  }
  Contour::plot();
}

Contour1sFlexible::Contour1sFlexible(const string &name) : Contour1s(name), probe("P") {}
Contour1sFlexible::~Contour1sFlexible() = default;

// Every caller gets the same frame, so a returned reference describes s only until the next call.
// The reset is needed even for an unchanged s, because the beam may have moved since the last
// request.
Frame1s &Contour1sFlexible::probeAt(double s) {
  probe.setParent(&beam());
  probe.resetUpToDate();
  probe.setParameter(s);
  return probe;
}

void Contour1sFlexible::updatePositions(Jorvak::Frame *frame) {
  // The cast is unchecked: callers must pass a ContourFrame, since eta is read from it as the beam
  // parameter.
  auto *f = static_cast<Jorvak::ContourFrame *>(frame);
  Frame1s &p = probeAt(f->getEta());
  p.updatePositions();
  f->setPosition(p.getPosition());
  const SqrMat3 &A = p.getOrientation();
  SqrMat3 &AWF = f->getOrientation(false);
  // The probe's columns are tangent, normal, binormal. Swapping the first two alone would turn the
  // right-handed triad into a left-handed one; negating the third restores the determinant to +1.
  for (int r = 0; r < 3; ++r) {
    AWF(r, 0) = A(r, 1);
    AWF(r, 1) = A(r, 0);
    AWF(r, 2) = -A(r, 2);
  }
}

void Contour1sFlexible::updateVelocities(Jorvak::Frame *frame) {
  Frame1s &p = probeAt(static_cast<Jorvak::ContourFrame *>(frame)->getEta());
  p.updateVelocities();
  frame->setVelocity(p.getVelocity());
  frame->setAngularVelocity(p.getAngularVelocity());
}

namespace {

// Copies the leading columns of the probe's Jacobian into the frame's; a frame that has no
// width yet takes the probe's.
void copyColumns(const Mat3xV &from, Mat3xV &to) {
  // The target's width decides how much is copied: a frame of width 4 takes columns 0 to 3 of a
  // probe of width 6. The caller has to rule out a target wider than the source.
  if (to.cols() == 0) to.resize(from.cols());
  for (int c = 0; c < to.cols(); ++c)
    for (int r = 0; r < 3; ++r) to(r, c) = from(r, c);
}

} // namespace

void Contour1sFlexible::updateJacobians(Jorvak::Frame *frame, int j) {
  Frame1s &p = probeAt(static_cast<Jorvak::ContourFrame *>(frame)->getEta());
  // The probe is reused across parameters, so both sets are brought to the contour's width and
  // zeroed first; entries the beam does not write then read as zero, not as leftovers of an
  // earlier s.
  for (int k = 0; k < 2; ++k) {
    const int w = gethSize(k);
    for (Mat3xV *J : {&p.getJacobianOfTranslation(k, false), &p.getJacobianOfRotation(k, false)}) {
      if (J->cols() != w) J->resize(w);
      J->init(0.);
    }
  }
  p.updateJacobians(j);
  const Mat3xV &JR = p.getJacobianOfRotation(j, false), &JT = p.getJacobianOfTranslation(j, false);
  Mat3xV &fJR = frame->getJacobianOfRotation(j, false), &fJT = frame->getJacobianOfTranslation(j, false);
  // A frame wider than the contour's Jacobians would read past them.
  if (fJT.cols() > JT.cols() || fJR.cols() > JR.cols())
    throwError("(Contour1sFlexible::updateJacobians): frame \"" + frame->getName() + "\" has Jacobians of width " +
               to_string(max(fJT.cols(), fJR.cols())) + ", the contour's have width " + to_string(JT.cols()) + ".");
  copyColumns(JR, fJR);
  copyColumns(JT, fJT);
}

void Contour1sFlexible::updateAccelerations(Jorvak::Frame *) {
  JorvakFlexibleBody::notImplemented(*this, "Contour1sFlexible::updateAccelerations", "!");
}

void Contour1sFlexible::updateGyroscopicAccelerations(Jorvak::Frame *) {
  JorvakFlexibleBody::notImplemented(*this, "Contour1sFlexible::updateGyroscopicAccelerations", "!");
}

// Moves the key far from usable parameters and leaves the cached vectors alone: a following
// request at s = 0.5 differs from it by about 1e12, exceeds the tolerance and refills.
void Contour1sFlexible::resetUpToDate() { cachedParameter = -1e12; }

Jorvak::ContactKinematics *Contour1sFlexible::findContactPairingWith(const type_info &type0, const type_info &type1) {
  return findContactPairingFlexible(type0, type1);
}

Jorvak::ContourFrame *Contour1sFlexible::createContourFrame(const string &name) {
  auto *frame = new Jorvak::FloatingContourFrame(name);
  frame->setContourOfReference(this);
  return frame;
}

// One fill serves position and both tangents. The key is written last, so if the beam's update
// throws, key and vectors still belong together from the previous fill.
void Contour1sFlexible::updatePositions(double s) {
  Frame1s &p = probeAt(s);
  p.updatePositions();
  const SqrMat3 &A = p.getOrientation();
  cachedPosition = p.getPosition();
  for (int r = 0; r < 3; ++r) {
    cachedWs(r) = A(r, 0);
    cachedWt(r) = A(r, 2);
  }
  cachedParameter = s;
}

namespace {

// Absolute, so it hardly widens equality: from s = 2 upwards neighbouring doubles lie at least
// 4.4e-16 apart, and only the identical value hits the cache.
constexpr double parameterTolerance = 2.220446049250313e-16;

} // namespace

Vec3 Contour1sFlexible::evalPosition(const Vec2 &zeta) {
  if (fabs(zeta(0) - cachedParameter) > parameterTolerance) updatePositions(zeta(0));
  return cachedPosition;
}

Vec3 Contour1sFlexible::evalWs(const Vec2 &zeta) {
  if (fabs(zeta(0) - cachedParameter) > parameterTolerance) updatePositions(zeta(0));
  return cachedWs;
}

Vec3 Contour1sFlexible::evalWt(const Vec2 &zeta) {
  if (fabs(zeta(0) - cachedParameter) > parameterTolerance) updatePositions(zeta(0));
  return cachedWt;
}

bool Contour1sFlexible::isZetaOutside(const Vec2 &zeta) { return outsideNodes(etaNodes, zeta(0)); }

} // namespace JorvakFlexibleBody
