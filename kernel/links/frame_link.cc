/*
 * Connects two frames, caches their relative motion and carries the link's forces to the equations
 * of motion. init resolves the frames before the sizes and references that depend on them are set.
 * The eval methods recompute a value only while its flag is set, so each update method must clear
 * its flag once all values behind it are written. Forces and directions are formed for the second
 * frame and negated for the first, then added through the frames' Jacobians into views of the
 * parent's vectors and matrices. FixedFrameLink specializes this to the distance between the
 * origins.
 */
#include "kernel/links/frame_link.h"

#include "kernel/bodies/frame.h"
#include "kernel/core/dynamic_system.h"
#include "kernel/core/views.h"
#include "kernel/core/xml_util.h"
#include "kernel/core/namespace.h"
#include "kernel/core/system_membership.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

// The outer index j is the form of the Jacobians, the inner one the side of the link: 0 for the
// first frame, 1 for the second.
FrameLink::FrameLink(const std::string &name) : MechanicalLink(name) {
  P.resize(2, nullptr);
  F.resize(2);
  M.resize(2);
  RF.resize(2);
  RM.resize(2);
  for (int j = 0; j < 2; ++j) {
    W[j].resize(2);
    V[j].resize(2);
    h[j].resize(2);
    r[j].resize(2);
  }
}

FrameLink::~FrameLink() = default;

void FrameLink::initializeUsingXML(xercesc::DOMElement *element) {
  MechanicalLink::initializeUsingXML(element);
  auto *e = getRequiredChild(element, jorvakNamespace % "connect");
  auto w = Plexary::wrapElement(e);
  // Only the paths are kept here; init looks up the frames at resolveStringRef.
  saved_ref1 = w->hasAttribute("ref1") ? w->getAttribute("ref1") : "";
  saved_ref2 = w->hasAttribute("ref2") ? w->getAttribute("ref2") : "";
}

void FrameLink::connect(Frame *frame0, Frame *frame1) { connectPair(*this, frame, frame0, frame1, "frame"); }

void FrameLink::refuseElementsOfOtherSystems(const DynamicSystemSolver *system) const {
  refusePairOfOtherSystems(*this, system, frame, "frame");
}

void FrameLink::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (!saved_ref1.empty() && !saved_ref2.empty())
      connect(getByPath<Frame>(saved_ref1), getByPath<Frame>(saved_ref2));
    else if (!saved_ref2.empty())
      connect(nullptr, getByPath<Frame>(saved_ref2));
    // With only the second frame given, the link starts from the frame getFrameI of the parent
    // system. A first reference alone connects nothing, so the check below throws unless the
    // frames were connected in code.
    if (!frame[0])
      if (auto *sys = dynamic_cast<DynamicSystem *>(parent)) frame[0] = sys->getFrameI();
    if (!frame[1]) throwError("Not all connections are given!");
    refuseElementsOfOtherSystems(dynamicSystemSolver);
    // Refused as read: a model built in code may park a link on one frame.
    if (!saved_ref2.empty() && frame[0] == frame[1]) refuseConnectionToItself(*this, *frame[0], "frame", "frames");
  } else if (stage == preInit && isSetValued()) {
    // ng sizes everything below, so pending size changes are applied first. A link that is not
    // set-valued skips this block.
    if (updSize) calcSize();
    g.ref(Vec(ng), RangeV(0, ng - 1));
    gd.ref(Vec(ng), RangeV(0, ng - 1));
    la.ref(Vec(ng), RangeV(0, ng - 1));
    for (int i = 0; i < 2; ++i) {
      RF[i] = Mat3xV(ng);
      RM[i] = Mat3xV(ng);
    }
  }
  MechanicalLink::init(stage, config);
}

void FrameLink::resetUpToDate() {
  MechanicalLink::resetUpToDate();
  updPos = updVel = updDF = true;
}

// WrP0P1 points from the first origin to the second in world axes. AK0K1 is A0ᵀ·A1, the second
// frame's orientation seen from the first; two equally oriented frames give the identity.
void FrameLink::updatePositions() {
  const Vec3 &r0 = frame[0]->evalPosition(), &r1 = frame[1]->evalPosition();
  for (int i = 0; i < 3; ++i) WrP0P1(i) = r1(i) - r0(i);
  const SqrMat3 &A0 = frame[0]->evalOrientation(), &A1 = frame[1]->evalOrientation();
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) AK0K1(i, k) = A0(0, i) * A1(0, k) + A0(1, i) * A1(1, k) + A0(2, i) * A1(2, k);
  updPos = false;
}

namespace {
// f = D · lambda(range), a zero vector for an empty range.
void directionTimes(const Mat3xV &D, const VecV &lambda, const RangeV &range, Vec3 &f) {
  for (int r = 0; r < 3; ++r) {
    double s = 0;
    // i walks the rows of lambda and k the columns of D, which start at 0 for moments too: for the
    // range 2..2, lambda(2) multiplies column 0.
    for (int i = range.start(), k = 0; i <= range.end(); ++i, ++k) s += D(r, k) * lambda(i);
    f(r) = s;
  }
}
}

void FrameLink::updateForce() {
  const VecV &lam = evalGeneralizedForce();
  const Mat3xV &D = evalGlobalForceDirection();
  directionTimes(D, lam, iF, F[1]);
  for (int r = 0; r < 3; ++r) F[0](r) = -F[1](r);
  updF = false;
}

void FrameLink::updateMoment() {
  const VecV &lam = evalGeneralizedForce();
  const Mat3xV &D = evalGlobalMomentDirection();
  directionTimes(D, lam, iM, M[1]);
  for (int r = 0; r < 3; ++r) M[0](r) = -M[1](r);
  updM = false;
}

// The columns of RF and RM are numbered by link row, those of the directions from 0. With two
// force rows and one moment row, columns 0 and 1 of RF[1] and column 2 of RM[1] are written; the
// loop below then negates whole matrices for the first frame.
void FrameLink::updateR() {
  const Mat3xV &df = evalGlobalForceDirection();
  const Mat3xV &dm = evalGlobalMomentDirection();
  for (int r = 0; r < 3; ++r) {
    for (int i = iF.start(), k = 0; i <= iF.end(); ++i, ++k) RF[1](r, i) = df(r, k);
    for (int i = iM.start(), k = 0; i <= iM.end(); ++i, ++k) RM[1](r, i) = dm(r, k);
  }
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < RF[1].cols(); ++c) RF[0](r, c) = -RF[1](r, c);
    for (int c = 0; c < RM[1].cols(); ++c) RM[0](r, c) = -RM[1](r, c);
  }
  updRMV = false;
}

// Each view covers the rows of one frame and the columns of this link. Two frames with the same
// rows share entries, which works because addToW adds instead of assigning.
void FrameLink::updateWRef(Mat &ref, int j) {
  for (int i = 0; i < 2; ++i)
    bindView(W[j][i], ref, frame[i]->gethInd(j), frame[i]->gethSize(j), laInd, laSize);
}

bool FrameLink::appendForceRows(std::vector<std::pair<int, int>> &rows, int j) const {
  for (int i = 0; i < 2; ++i) rows.emplace_back(frame[i]->gethInd(j), frame[i]->gethSize(j));
  return true;
}

void FrameLink::updateVRef(Mat &ref, int j) {
  for (int i = 0; i < 2; ++i)
    bindView(V[j][i], ref, frame[i]->gethInd(j), frame[i]->gethSize(j), laInd, laSize);
}

void FrameLink::updatehRef(Vec &hParent, int j) {
  for (int i = 0; i < 2; ++i) bindView(h[j][i], hParent, frame[i]->gethInd(j), frame[i]->gethSize(j));
}

void FrameLink::updaterRef(Vec &ref, int j) {
  for (int i = 0; i < 2; ++i) bindView(r[j][i], ref, frame[i]->gethInd(j), frame[i]->gethSize(j));
}

void FrameLink::updatedhdqRef(Mat &, int) { throwError("Internal error"); }
void FrameLink::updatedhduRef(SqrMat &, int) { throwError("Internal error"); }

// The side i selects the view and `at` supplies the Jacobians. They may differ, as in
// FloatingFrameLink, which passes C for side 0, but their h sizes must agree.
void FrameLink::addToh(int j, int i, Frame *at, const Vec3 &f, const Vec3 &m, double sign) {
  addTransposedJacobians(h[j][i], at, j, f, m, sign);
}

void FrameLink::addToW(int j, int i, Frame *at, const Mat3xV &rf, const Mat3xV &rm, double sign) {
  addTransposedJacobians(W[j][i], at, j, rf, rm, sign);
}

// ---- FixedFrameLink ------------------------------------------------------------------

FixedFrameLink::FixedFrameLink(const std::string &name) : FrameLink(name) {
  // The one position row is the distance between the origins, whatever nF and nM are; these size
  // only the force side.
  ng = 1;
  ngd = 1;
}

FixedFrameLink::~FixedFrameLink() = default;

void FixedFrameLink::calcSize() {
  nla = nF + nM;
  updSize = false;
}

void FixedFrameLink::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    iF = RangeV(0, nF - 1);
    iM = RangeV(nF, nF + nM - 1);
    DF = Mat3xV(nF);
    DM = Mat3xV(nM);
    lambdaF <<= VecV(nF);
    lambdaM <<= VecV(nM);
  } else if (stage == unknownStage) {
    P[0] = frame[0];
    P[1] = frame[1];
  }
  FrameLink::init(stage, config);
}

// A length, so it has no sign: a distance vector of (3, 0, 4) gives 5.
void FixedFrameLink::updateGeneralizedPositions() {
  const Vec3 &d = evalGlobalRelativePosition();
  rrel(0) = std::sqrt(d(0) * d(0) + d(1) * d(1) + d(2) * d(2));
  updrrel = false;
}

// The origins' own velocities suffice here. Rotation of the first body would add only a part
// perpendicular to the connecting line, which the projection on that line drops.
void FixedFrameLink::updateVelocities() {
  const Vec3 &v0 = frame[0]->evalVelocity(), &v1 = frame[1]->evalVelocity();
  const Vec3 &w0 = frame[0]->evalAngularVelocity(), &w1 = frame[1]->evalAngularVelocity();
  for (int i = 0; i < 3; ++i) {
    WvP0P1(i) = v1(i) - v0(i);
    WomK0K1(i) = w1(i) - w0(i);
  }
  updVel = false;
}

void FixedFrameLink::updateForceDirections() {
  const double d = evalGeneralizedRelativePosition()(0);
  // The direction is the unit vector from the first origin to the second, (0.6, 0, 0.8) for (3, 0,
  // 4). Coinciding origins have no such line; the zero direction avoids the division and makes
  // force and relative velocity vanish.
  if (d > 1e-13) {
    if (DF.cols() > 0) {
      const Vec3 &r = evalGlobalRelativePosition();
      for (int i = 0; i < 3; ++i) DF(i, 0) = r(i) / d;
    }
  } else
    DF.init(0);
  updDF = false;
}

// Gives the rate of change of the distance: along (0.6, 0, 0.8) a relative velocity of (5, 0, 0)
// counts as 3, positive while the frames move apart.
void FixedFrameLink::updateGeneralizedVelocities() {
  const Vec3 &v = evalGlobalRelativeVelocity();
  const Mat3xV &D = evalGlobalForceDirection();
  for (int c = 0; c < D.cols() && c < vrel.size(); ++c) vrel(c) = D(0, c) * v(0) + D(1, c) * v(1) + D(2, c) * v(2);
  updvrel = false;
}

// Both sides act at the connected frames themselves; the forces lie on the line through the
// origins, so they balance without an added moment.
void FixedFrameLink::updateh(int j) {
  for (int i = 0; i < static_cast<int>(h[j].size()); ++i) {
    const Vec3 &m = evalMoment(i);
    const Vec3 &f = evalForce(i);
    addToh(j, i, frame[i], f, m);
  }
}

} // namespace Jorvak
