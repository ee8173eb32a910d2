/*
 * Places a frame at a constant offset RrRP and rotation ARP from a frame of reference R and
 * derives its motion from that of a source frame, on request. Changes of the offset or rotation
 * end in classify, whose findings let updatePositions skip needless products. As a request travels
 * up the chain of references, init refuses a chain that closes on itself. The walks along the
 * chain serve both the fixed and the floating relative frames.
 */
#include "kernel/bodies/fixed_relative_frame.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "kernel/bodies/body.h"
#include "kernel/bodies/object.h"
#include "kernel/bodies/relative_kinematics.h"
#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/system_membership.h"
#include "kernel/core/xml_util.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

// An absent element leaves its argument untouched, so values given at construction survive. The
// checks take the child element, which lets an error point at the place in the file.
void readRelativeFrameXML(xercesc::DOMElement *element, std::string &savedRef, Vec3 &RrRP, SqrMat3 &ARP) {
  auto e = Plexary::wrapElement(element);
  if (auto *c = e->getFirstElementChildNamed(jorvakNamespace % "frameOfReference"))
    savedRef = Plexary::wrapElement(c)->getAttribute("ref");
  if (auto *c = e->getFirstElementChildNamed(jorvakNamespace % "relativePosition")) {
    readMatrixText(c, RrRP);
    requireFinite(c, RrRP);
  }
  if (auto *c = e->getFirstElementChildNamed(jorvakNamespace % "relativeOrientation")) {
    readMatrixText(c, ARP);
    requireRotation(c, ARP);
  }
}

// An empty text from rotationProblem means that the matrix passes; otherwise the text is the
// message of the error, located at the frame. refuseNonFinitePosition works the same way.
void refuseNonRotation(const Element &frame, const SqrMat3 &A) {
  const std::string problem = rotationProblem("relativeOrientation", A);
  if (!problem.empty()) frame.throwError(problem);
}

void refuseNonFinitePosition(const Element &frame, const Vec3 &r) {
  const std::string problem = finiteProblem("relativePosition", r);
  if (!problem.empty()) frame.throwError(problem);
}

namespace {

// Null ends a chain: the frame is of neither relative type, or it has no reference set.
Frame *referenceOf(const Frame *f) {
  if (auto *x = dynamic_cast<const FixedRelativeFrame *>(f)) return x->getFrameOfReference();
  if (auto *x = dynamic_cast<const FloatingRelativeFrame *>(f)) return x->getFrameOfReference();
  return nullptr;
}

// A chain of frames of reference that comes back on itself would recurse without end at
// the first update: refuse it when the run begins.
void checkChain(const Frame *self, Frame *R) {
  // Starting with self in the set catches a frame that refers to itself at the first step. For A
  // to B to A, B is inserted and the second A fails. A cycle further up, as in A to B to C to B,
  // is caught as well, when B repeats.
  std::unordered_set<const Frame *> seen{self};
  for (Frame *X = R; X; X = referenceOf(X))
    if (!seen.insert(X).second)
      self->throwError("(" + self->getClassName() + "::init): the frames of reference of frame \"" +
                       self->getName() + "\" form a cycle through \"" + X->getPath() + "\"");
}

}

// Returns the nearest such frame, which may be start itself, or null if the chain has none. A
// cycle ends the walk without an error, so this does not rely on the check made in init.
const Frame *frameOfAnObjectOnChain(const Frame *start) {
  std::unordered_set<const Frame *> seen;
  for (const Frame *X = start; X && seen.insert(X).second; X = referenceOf(X))
    if (dynamic_cast<const Object *>(X->getParent())) return X;
  return nullptr;
}

// Where the relative frames end, the walk goes on through the body that owns the last frame to
// that body's own reference. checkChain does not follow this step, so the bound of 10000 steps is
// what ends a loop here. A null start gives 0.
double largestPositionOnChain(const Frame *start) {
  constexpr int longestChain = 10000;
  double largest = 0;
  const Frame *X = start;
  for (int step = 0; X && step < longestChain; ++step) {
    const Vec3 &r = X->getPosition();
    const double distance = std::sqrt(r(0) * r(0) + r(1) * r(1) + r(2) * r(2));
    // One infinite distance would otherwise hide all the others. The squares can overflow too: a
    // coordinate of 1e200 gives infinity and is passed over.
    if (std::isfinite(distance)) largest = std::max(largest, distance);
    const Frame *next = referenceOf(X);
    if (!next)
      if (const auto *body = dynamic_cast<const Body *>(X->getParent())) next = body->getFrameOfReference();
    X = next;
  }
  return largest;
}

FixedRelativeFrame::FixedRelativeFrame(const std::string &name, const Vec3 &RrRP_, const SqrMat3 &ARP_,
                                       Frame *refFrame)
    : Frame(name), RrRP(RrRP_), ARP(ARP_) {
  // Goes with updateJacobians, which sizes the storage of j = 0 itself at the first request.
  jacobiansOfMotionAtInit = false;
  refuseNonFinitePosition(*this, RrRP);
  refuseNonRotation(*this, ARP);
  setFrameOfReference(refFrame);
  classify();
}

FixedRelativeFrame::~FixedRelativeFrame() = default;

// A refused position leaves the old one in place. classify must follow the assignment, or
// updatePositions would go on using the shortcut for the former offset.
void FixedRelativeFrame::setRelativePosition(const Vec3 &r) {
  refuseNonFinitePosition(*this, r);
  RrRP = r;
  classify();
}

void FixedRelativeFrame::setRelativeOrientation(const SqrMat3 &A) {
  refuseNonRotation(*this, A);
  ARP = A;
  classify();
}

void FixedRelativeFrame::classify() {
  atOrigin = RrRP(0) == 0 && RrRP(1) == 0 && RrRP(2) == 0;
  offsetAxis = -1;
  // The value 3 stands for more than one nonzero component while counting. (0, 0, 2) gives axis 2;
  // (1, 0, 2) gives 0, then 3, and ends as -1. A zero offset also ends as -1, and atOrigin tells
  // the two apart.
  for (int i = 0; i < 3; ++i)
    if (RrRP(i) != 0) offsetAxis = offsetAxis == -1 ? i : 3;
  if (offsetAxis == 3) offsetAxis = -1;
  // The comparison is exact on purpose: a matrix that differs from the identity by rounding takes
  // the full product, so its small rotation is not lost.
  sameAxes = true;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) sameAxes = sameAxes && ARP(i, j) == (i == j ? 1 : 0);
}

// The namespace is compared too, so an element with the same local name from another namespace is
// refused.
void FixedRelativeFrame::requireElement(xercesc::DOMElement *element) {
  const Plexary::FQN tag = Plexary::wrapElement(element)->getTagName();
  if (tag != jorvakNamespace % "FixedRelativeFrame")
    throw Plexary::DOMEvalException("Only FixedRelativeFrame elements are allowed here, not '" + tag.second + "'.",
                                     element);
}

// The reader writes RrRP and ARP directly, past the setters, so classify has to be called here.
void FixedRelativeFrame::initializeUsingXML(xercesc::DOMElement *element) {
  Frame::initializeUsingXML(element);
  readRelativeFrameXML(element, saved_frameOfReference, RrRP, ARP);
  classify();
}

// fixedR is R seen as a FixedRelativeFrame, or null for another type. Both must change together,
// so set R through this method.
void FixedRelativeFrame::setFrameOfReference(Frame *frame) {
  refuseOtherSystemsWhereGiven(*this, {{frame, "frame"}});
  R = frame;
  fixedR = dynamic_cast<FixedRelativeFrame *>(frame);
}

// The cycle check has a later turn than the resolving of this frame's path because it follows the
// references of other frames, which resolve theirs in their own init calls.
void FixedRelativeFrame::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (!saved_frameOfReference.empty()) setFrameOfReference(getByPath<Frame>(saved_frameOfReference));
    refuseOtherSystems(*this, dynamicSystemSolver, {{R, "frame"}});
  } else if (stage == unknownStage)
    checkChain(this, R);
  Frame::init(stage, config);
}

// A frame may be built without a reference; the lack becomes an error when the reference is asked
// for.
Frame &FixedRelativeFrame::reference() const {
  if (!R) throwError("(FixedRelativeFrame::update): frame \"" + name + "\" has no frame of reference");
  return *R;
}

// Computes AWP = AWR * ARP and WrOP = WrOR + AWR * RrRP. With R at (5, 0, 0), turned by 90 degrees
// about z, and an offset of (2, 0, 0), the first column of AWR is (0, 1, 0), so WrRP is (0, 2, 0)
// and the frame lies at (5, 2, 0).
void FixedRelativeFrame::updatePositions() {
  Frame &F = source();
  const Vec3 &WrOR = F.evalPosition();
  const SqrMat3 &AWR = F.evalOrientation();
  if (sameAxes)
    AWP = AWR;
  else
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) AWP(i, j) = AWR(i, 0) * ARP(0, j) + AWR(i, 1) * ARP(1, j) + AWR(i, 2) * ARP(2, j);
  // An offset along one of R's axes (a link's length, say) needs no products with the zeros:
  // only the sign of a zero can differ from the full product.
  if (offsetAxis >= 0)
    for (int i = 0; i < 3; ++i) WrRP(i) = AWR(i, offsetAxis) * RrRP(offsetAxis);
  else
    for (int i = 0; i < 3; ++i)
      WrRP(i) = atOrigin ? 0 : AWR(i, 0) * RrRP(0) + AWR(i, 1) * RrRP(1) + AWR(i, 2) * RrRP(2);
  for (int i = 0; i < 3; ++i) WrOP(i) = WrOR(i) + WrRP(i);
  updPos = false;
}

void FixedRelativeFrame::updateVelocities() {
  RelativeKinematics::velocities(source(), evalGlobalRelativePosition(), WvP, WomegaP);
  updVel = false;
}

// The relative rotation is constant, so the angular velocity equals the source's. Taking it alone
// spares the offset, and with it the position, that updateVelocities needs.
void FixedRelativeFrame::updateAngularVelocity() {
  WomegaP = source().evalAngularVelocity();
  updOm = false;
}

void FixedRelativeFrame::updateAccelerations() {
  RelativeKinematics::accelerations(source(), evalGlobalRelativePosition(), WaP, WpsiP);
  updAcc = false;
}

void FixedRelativeFrame::updateGyroscopicAccelerations() {
  RelativeKinematics::gyroscopicAccelerations(source(), evalGlobalRelativePosition(), WjP, WjR);
  updGA = false;
}

// The Jacobian of rotation of the equations of motion is the source's own storage when it
// has the same columns: no copy of it along a chain of frames. The storage of j = 0 is given
// at the first update (none at init): a frame never asked holds none.
void FixedRelativeFrame::updateJacobians(int j) {
  Frame &F = source();
  const Mat3xV &JR = F.evalJacobianOfRotation(j);
  if (j == 0 && WJP[0].cols() != hSize[0]) WJP[0].resize(hSize[0]);
  if (j == 0 && JR.cols() == hSize[0]) {
    // This points into the source's matrix, so nothing may be written through it. If hSize[0] is
    // 6, a source with 6 columns is shared, while one with 4 takes the other branch and fills this
    // frame's own WJR[0].
    sharedWJR[0] = &JR;
    RelativeKinematics::jacobianOfTranslation(F, evalGlobalRelativePosition(), 0, WJP[0]);
  } else {
    if (j == 0 && WJR[0].cols() != hSize[0]) WJR[0].resize(hSize[0]);
    // Drops a pointer left from an earlier update, so that the matrix filled next is the one in
    // use.
    sharedWJR[j] = nullptr;
    RelativeKinematics::jacobians(F, evalGlobalRelativePosition(), j, WJP[j], WJR[j]);
  }
  updJac[j] = false;
}

// Gives the Jacobians of a point at WrPQ from this frame straight from the source, without filling
// this frame's own. It declines with false when those are already up to date, when there is no
// reference, or when the columns differ; the outputs are then untouched and the caller needs
// another way.
bool FixedRelativeFrame::jacobiansOfAttachedPoint(const Vec3 &WrPQ, Mat3xV &JP, Mat3xV &JR, int &n) {
  if (!updJac[0] || !R) return false;
  Frame &F = source();
  const Mat3xV &JRF = F.evalJacobianOfRotation(0);
  if (JRF.cols() != hSize[0]) return false;
  const Mat3xV &JPF = F.evalJacobianOfTranslation(0);
  // The count is limited by the narrowest matrix: with 8 columns in JP and JR and 6 in JRF, n is
  // 6. The caller gets it back through the reference.
  n = std::min({JP.cols(), JR.cols(), JRF.cols()});
  RelativeKinematics::jacobiansOverTwoOffsets(JPF, JRF, evalGlobalRelativePosition(), WrPQ, n, JP, JR);
  return true;
}

FloatingRelativeFrame::FloatingRelativeFrame(const std::string &name, const Vec3 &RrRP_, const SqrMat3 &ARP_,
                                             Frame *refFrame)
    : FloatingRelativeMotion<Frame>("FloatingRelativeFrame", name, RrRP_, ARP_, refFrame) {}

FloatingRelativeFrame::~FloatingRelativeFrame() = default;

// Needs no classify, unlike the fixed frame: a floating frame keeps no shortcuts for its offset
// here.
void FloatingRelativeFrame::initializeUsingXML(xercesc::DOMElement *element) {
  Frame::initializeUsingXML(element);
  readRelativeFrameXML(element, saved_frameOfReference, RrRP, ARP);
}

void FloatingRelativeFrame::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    // R is assigned directly because there is no second pointer to keep in step; the check of the
    // systems follows on the next line.
    if (!saved_frameOfReference.empty()) R = getByPath<Frame>(saved_frameOfReference);
    refuseOtherSystems(*this, dynamicSystemSolver, {{R, "frame"}});
  } else if (stage == unknownStage)
    checkChain(this, R);
  Frame::init(stage, config);
}

} // namespace Jorvak
