/*
 * Computes relative positions, velocities and force directions for a link whose directions turn
 * with one of its two frames. Reading the model fills forceDir and momentDir; init derives the row
 * ranges from their column counts and places the frame C on the first frame's body. During a
 * simulation resetUpToDate marks the cached values as stale, and the eval calls run the update
 * methods here when a value is next needed. Rows are ordered the same way everywhere: force
 * directions first, then moment directions.
 */
#include "kernel/links/floating_frame_link.h"

#include <algorithm>

#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/xml_util.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

FloatingFrameLink::FloatingFrameLink(const std::string &name) : FrameLink(name), C("F") { C.setParent(this); }

FloatingFrameLink::~FloatingFrameLink() = default;

// C is a member and not an element of the system's own lists here, so the link hands on the
// solver, and likewise init and resetUpToDate.
void FloatingFrameLink::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  FrameLink::setDynamicSystemSolver(sys);
  C.setDynamicSystemSolver(sys);
}

void FloatingFrameLink::initializeUsingXML(xercesc::DOMElement *element) {
  FrameLink::initializeUsingXML(element);
  auto *e = Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % "frameOfReference");
  if (e) {
    const std::string text = Plexary::wrapElement(e)->getText<std::string>();
    // A text too short to hold the quotes names no frame: reported where it stands.
    if (text.size() < 2) throw Plexary::DOMEvalException("(FloatingFrameLink::init): frame of reference unknown", e);
    // The text carries its quotes: "firstFrame" with them has 12 characters, and the 10 between
    // them are compared. Another name yields 2, which init refuses at preInit.
    const std::string s = text.substr(1, text.size() - 2);
    refFrame = s == "firstFrame" ? 0 : s == "secondFrame" ? 1 : 2;
  }
}

void FloatingFrameLink::readDirectionMatrix(xercesc::DOMElement *e, Mat3xV &dir) {
  MatV d;
  readMatrixText(e, d);
  if (d.rows() != 3) throw Plexary::DOMEvalException("A matrix of 3 rows is expected here.", e);
  dir = Mat3xV(d.cols());
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < d.cols(); ++c) dir(r, c) = d(r, c);
  requireDirections(e, dir);
}

void FloatingFrameLink::calcSize() {
  ng = ngd = nla = forceDir.cols() + momentDir.cols();
  updSize = false;
}
void FloatingFrameLink::calclaSize(int) { laSize = forceDir.cols() + momentDir.cols(); }
void FloatingFrameLink::calcgSize(int) { gSize = forceDir.cols() + momentDir.cols(); }
void FloatingFrameLink::calcgdSize(int) { gdSize = forceDir.cols() + momentDir.cols(); }
void FloatingFrameLink::calccorrSize(int) { corrSize = forceDir.cols() + momentDir.cols(); }
// Only a set-valued link has entries here; a single-valued one such as ElasticJoint gets size 0.
void FloatingFrameLink::calcrFactorSize(int) { rFactorSize = isSetValued() ? forceDir.cols() + momentDir.cols() : 0; }

void FloatingFrameLink::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    // Also covers an ID set from code. updateForceDirections indexes the two-element array frame
    // with refFrame, so no other value may get past this point.
    if (refFrame != 0 && refFrame != 1) throwError("(FloatingFrameLink::init): frame of reference unknown");
    const int nF = forceDir.cols(), nM = momentDir.cols();
    iF = RangeV(0, nF - 1);
    if (updSize) calcSize();
    // Uses ng, so calcSize has to run first. With two force directions and one moment direction iF
    // is 0..1 and iM is 2..2; without moment directions iM ends before it starts and the loops
    // over it do nothing.
    iM = RangeV(nF, ng - 1);
    lambdaF <<= VecV(nF);
    lambdaM <<= VecV(nM);
    DF = Mat3xV(nF);
    DM = Mat3xV(nM);
  } else if (stage == unknownStage) {
    C.setFrameOfReference(frame[0]);
    P[0] = &C;
    P[1] = frame[1];
    // The views of W and h for side 0 are bound with the first frame's sizes, while updateW and
    // updateh use the Jacobians of C. Both must therefore have the same number of rows, in each of
    // the two forms.
    C.sethSize(frame[0]->gethSize(0), 0);
    C.sethSize(frame[0]->gethSize(1), 1);
    C.init(stage, config);
  }
  FrameLink::init(stage, config);
}

void FloatingFrameLink::resetUpToDate() {
  FrameLink::resetUpToDate();
  C.resetUpToDate();
}

// Puts the given frame at the second frame's origin with the first frame's orientation.
void FloatingFrameLink::updatePositions(Frame *frame_) {
  (void)frame_;
  frame_->setPosition(frame[1]->evalPosition());
  frame_->setOrientation(frame[0]->evalOrientation());
}

// The velocity is taken against C, not against the first frame's origin, so a common rotation
// cancels. If the first body turns at 2 rad/s and the second origin, 0.5 m from the axis, turns
// with it, both points move at 1 m/s and the difference is 0.
void FloatingFrameLink::updateVelocities() {
  const Vec3 &vC = C.evalVelocity(), &v1 = frame[1]->evalVelocity();
  const Vec3 &wC = C.evalAngularVelocity(), &w1 = frame[1]->evalAngularVelocity();
  for (int i = 0; i < 3; ++i) {
    WvP0P1(i) = v1(i) - vC(i);
    WomK0K1(i) = w1(i) - wC(i);
  }
  updVel = false;
}

// One flag guards DF and DM, so both are computed before it is cleared.
void FloatingFrameLink::updateForceDirections() {
  const SqrMat3 &A = frame[refFrame]->evalOrientation();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < forceDir.cols(); ++c)
      DF(r, c) = A(r, 0) * forceDir(0, c) + A(r, 1) * forceDir(1, c) + A(r, 2) * forceDir(2, c);
    for (int c = 0; c < momentDir.cols(); ++c)
      DM(r, c) = A(r, 0) * momentDir(0, c) + A(r, 1) * momentDir(1, c) + A(r, 2) * momentDir(2, c);
  }
  updDF = false;
}

double FloatingFrameLink::gapEvaluationMagnitude(int row) const {
  return row < forceDir.cols() ? framesPositionMagnitude() : 1;
}

double FloatingFrameLink::framesPositionMagnitude() const {
  return std::max(largestPositionOnChain(frame[0]), largestPositionOnChain(frame[1]));
}

// updateGeneralizedPositions reads one entry per moment row, so x must hold that many. A derived
// class without such states has to override this, as ElasticJoint does when it does not integrate.
VecV FloatingFrameLink::evalGeneralizedRelativePositionOfRotation() {
  VecV v(x.size());
  for (int i = 0; i < x.size(); ++i) v(i) = x(i);
  return v;
}

void FloatingFrameLink::updateGeneralizedPositions() {
  const Vec3 &d = evalGlobalRelativePosition();
  const Mat3xV &D = evalGlobalForceDirection();
  for (int c = 0; c < D.cols(); ++c) rrel(iF.start() + c) = D(0, c) * d(0) + D(1, c) * d(1) + D(2, c) * d(2);
  if (iM.end() >= iM.start()) {
    const VecV rot = evalGeneralizedRelativePositionOfRotation();
    for (int i = iM.start(), k = 0; i <= iM.end(); ++i, ++k) rrel(i) = rot(k);
  }
  updrrel = false;
}

void FloatingFrameLink::updateGeneralizedVelocities() {
  const Vec3 &v = evalGlobalRelativeVelocity();
  const Vec3 &w = evalGlobalRelativeAngularVelocity();
  const Mat3xV &D = evalGlobalForceDirection();
  const Mat3xV &E = evalGlobalMomentDirection();
  for (int c = 0; c < D.cols(); ++c) vrel(iF.start() + c) = D(0, c) * v(0) + D(1, c) * v(1) + D(2, c) * v(2);
  for (int c = 0; c < E.cols(); ++c) vrel(iM.start() + c) = E(0, c) * w(0) + E(1, c) * w(1) + E(2, c) * w(2);
  updvrel = false;
}

void FloatingFrameLink::updateg() {
  const VecV &q = evalGeneralizedRelativePosition();
  for (int i = 0; i < g.size() && i < q.size(); ++i) g(i) = q(i);
}

void FloatingFrameLink::updategd() {
  const VecV &v = evalGeneralizedRelativeVelocity();
  for (int i = 0; i < gd.size() && i < v.size(); ++i) gd(i) = v(i);
}

// Side 0 acts at C, which shares its origin with the second frame. Force and reaction thus have
// one line of action, and no extra moment from the distance between the frames is needed.
void FloatingFrameLink::updateW(int j) {
  addToW(j, 0, &C, evalRF(0), evalRM(0));
  addToW(j, 1, frame[1], evalRF(1), evalRM(1));
}

void FloatingFrameLink::updateh(int j) {
  addToh(j, 0, &C, evalForce(0), evalMoment(0));
  addToh(j, 1, frame[1], evalForce(1), evalMoment(1));
}

} // namespace Jorvak
