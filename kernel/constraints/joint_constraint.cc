#include "kernel/constraints/joint_constraint.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "kernel/bodies/rigid_body.h"
#include "kernel/constraints/chain_util.h"
#include "kernel/core/dynamic_system.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/admissible.h"
#include "kernel/core/constraint_rank.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/system_membership.h"
#include "kernel/links/link.h"
#include "kernel/core/plot_feature.h"
#include "kernel/core/xml_util.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/joint.h"
#include "kernel/numerics/root_finders.h"
#include "matrix/linear_algebra.h"
#include "xmlhelper/dom.h"

using namespace talvix;
using namespace Jorvak::ChainUtil;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, JointConstraint)

namespace {

// The references of the run of children named `name` that starts at its first one.
std::vector<std::string> readReferenceList(xercesc::DOMElement *element, const char *name) {
  std::vector<std::string> refs;
  const Plexary::FQN tag = jorvakNamespace % name;
  for (auto *e = Plexary::wrapElement(element)->getFirstElementChildNamed(tag);
       e && Plexary::wrapElement(e)->getTagName() == tag; e = e->getNextElementSibling()) {
    auto w = Plexary::wrapElement(e);
    refs.push_back(w->hasAttribute("ref") ? w->getAttribute("ref") : std::string());
  }
  return refs;
}

} // namespace

// ---- Residuum ------------------------------------------------------------------------------

JointConstraint::Residuum::Residuum(std::vector<RigidBody *> body1_, std::vector<RigidBody *> body2_,
                                    const Mat3xV &forceDir_, const Mat3xV &momentDir_, std::vector<Frame *> frame_,
                                    FrameOfReference refFrame_)
    : body1(std::move(body1_)), body2(std::move(body2_)), forceDir(forceDir_), momentDir(momentDir_),
      frame(std::move(frame_)), refFrame(refFrame_) {}

JointConstraint::Residuum::~Residuum() = default;

// The loop's own length: measured from the first connected frame, not to the second, since that
// distance is what the closure makes zero.
double JointConstraint::Residuum::measureLoopLength() { return chainLength(frame[0]->evalPosition(), {&body1, &body2}); }

Vec JointConstraint::Residuum::operator()(const Vec &x) {
  Vec res(x.size());
  int offset = 0;
  setBodyPositions(body1, x, offset);
  setBodyPositions(body2, x, offset);
  const int nF = forceDir.cols(), nM = momentDir.cols();
  Frame *ref = frame[refFrame], *other = frame[1 - refFrame];
  const SqrMat3 &Aref = ref->evalOrientation();
  if (nF > 0) {
    Mat3xV DF(nF, NONINIT);
    rotate(Aref, forceDir, DF);
    const Vec3 dr = frame[0]->evalPosition() - frame[1]->evalPosition();
    for (int i = 0; i < nF; ++i) res(i) = dot(DF, i, dr) / length;
  }
  if (nM > 0) {
    const Vec3 phi = relativeCardan(Aref, other->evalOrientation());
    for (int i = 0; i < nM; ++i) res(nF + i) = dot(momentDir, i, phi);
  }
  return res;
}

// ---- JointConstraint ------------------------------------------------------------------------

JointConstraint::JointConstraint(const std::string &name) : MechanicalConstraint(name), C("F") {
  C.setParent(this);
}

JointConstraint::~JointConstraint() = default;

int JointConstraint::getNumberOfIterations() const { return newton ? newton->getNumberOfIterations() : 0; }

void JointConstraint::initializeUsingXML(xercesc::DOMElement *element) {
  MechanicalConstraint::initializeUsingXML(element);
  saved_RigidBodyFirstSide = readReferenceList(element, "dependentRigidBodyOnFirstSide");
  saved_RigidBodySecondSide = readReferenceList(element, "dependentRigidBodyOnSecondSide");
  saved_IndependentBody = readReferenceList(element, "independentRigidBody");
  auto connectElement = Plexary::wrapElement(getRequiredChild(element, jorvakNamespace % "connect"));
  saved_ref1 = connectElement->hasAttribute("ref1") ? connectElement->getAttribute("ref1") : "";
  saved_ref2 = connectElement->hasAttribute("ref2") ? connectElement->getAttribute("ref2") : "";
  auto child = [element](const char *name) {
    return Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % name);
  };
  if (auto *e = child("frameOfReference")) {
    const std::string word = getUnquotedTextOrEmpty(e);
    refFrame = word == "firstFrame" ? firstFrame : word == "secondFrame" ? secondFrame : unknown;
  }
  // Dependent directions leave the closure equations singular.
  if (auto *e = child("forceDirection")) {
    readMatrixText(e, forceDir);
    requireIndependentDirections(e, forceDir);
  }
  if (auto *e = child("momentDirection")) {
    readMatrixText(e, momentDir);
    requireIndependentDirections(e, momentDir);
  }
  if (auto *e = child("initialGuess")) {
    VecV guess;
    readMatrixText(e, guess);
    setInitialGuess(guess);
  }
}

void JointConstraint::addDependentRigidBodyOnFirstSide(RigidBody *body) {
  refuseOtherSystemsWhereGiven(*this, {{body, "body"}});
  bd1.push_back(body);
}

void JointConstraint::addDependentRigidBodyOnSecondSide(RigidBody *body) {
  refuseOtherSystemsWhereGiven(*this, {{body, "body"}});
  bd2.push_back(body);
}

void JointConstraint::addIndependentRigidBody(RigidBody *body) {
  refuseOtherSystemsWhereGiven(*this, {{body, "body"}});
  bi.push_back(body);
}

void JointConstraint::setIndependentRigidBody(RigidBody *body) {
  refuseOtherSystemsWhereGiven(*this, {{body, "body"}});
  bi.assign(1, body);
}

void JointConstraint::connect(Frame *frame0, Frame *frame1) {
  refuseOtherSystemsWhereGiven(*this, {{frame0, "frame"}, {frame1, "frame"}});
  frame[0] = frame0;
  frame[1] = frame1;
}

void JointConstraint::refuseElementsOfOtherSystems(const DynamicSystemSolver *system) const {
  std::vector<UsedElement> used{{frame[0], "frame"}, {frame[1], "frame"}};
  for (const auto *side : {&bd1, &bd2, &bi})
    for (RigidBody *b : *side) used.push_back({b, "body"});
  refuseOtherSystems(*this, system, used);
}

void JointConstraint::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    for (const auto &p : saved_RigidBodyFirstSide) bd1.push_back(getByPath<RigidBody>(p));
    for (const auto &p : saved_RigidBodySecondSide) bd2.push_back(getByPath<RigidBody>(p));
    for (const auto &p : saved_IndependentBody) bi.push_back(getByPath<RigidBody>(p));
    if (bi.empty()) throwError("No independent rigid bodies given!");
    if (bd1.empty() && bd2.empty()) throwError("No dependent rigid bodies given!");
    if (!saved_ref1.empty() && !saved_ref2.empty()) {
      Frame *second = getByPath<Frame>(saved_ref2);
      Frame *first = getByPath<Frame>(saved_ref1);
      connect(first, second);
    }
    if (!frame[0] || !frame[1]) throwError("Not all connections are given!");
    refuseElementsOfOtherSystems(dynamicSystemSolver);
    if (!saved_ref2.empty() && frame[0] == frame[1]) refuseConnectionToItself(*this, *frame[0], "frame", "frames");
  } else if (stage == preInit) {
    if (refFrame == unknown) throwError("(JointConstraint::init): frame of reference unknown");
    const int nF = forceDir.cols(), nM = momentDir.cols();
    iF = RangeV(0, nF - 1);
    iM = RangeV(nF, nF + nM - 1);
    DF.resize(nF);
    DM.resize(nM);
    for (RigidBody *b : bd1) b->addDependency(this);
    for (RigidBody *b : bd2) b->addDependency(this);
    for (RigidBody *b : bi)
      if (b) addDependency(b);
    C.setFrameOfReference(frame[0]);
  } else if (stage == unknownStage) {
    for (int j = 0; j < 2; ++j) C.sethSize(frame[0]->gethSize(j), j);
    C.init(stage, config);
    nq = nu = nh = 0;
    indexChain(bd1, Iq1, Iu1, Ih1, nq, nu, nh);
    indexChain(bd2, Iq2, Iu2, Ih2, nq, nu, nh);
    // The closure equations must determine every dependent coordinate: one equation per
    // position and per velocity.
    const int n = forceDir.cols() + momentDir.cols();
    if (n != nq || n != nu)
      throwError("The number of force and moment directions (" + std::to_string(n) +
                 ") must equal the number of generalized positions (" + std::to_string(nq) +
                 ") and of generalized velocities (" + std::to_string(nu) + ") of the dependent rigid bodies.");
    JT.resize(nu, INIT, 0.0);
    JR.resize(nu, INIT, 0.0);
    if (q0.size() > 0) {
      if (q0.size() != nq)
        throwError("(JointConstraint::initz): size of q0 does not match, must be " + std::to_string(nq) +
                   ", but is " + std::to_string(q0.size()) + ".");
      for (int i = 0; i < nq; ++i) curis(i) = q0(i);
    } else
      for (int i = 0; i < nq; ++i) curis(i) = 0;
    // No closure kept yet: nothing to predict the next from.
    for (int i = nq; i < isSize; ++i) curis(i) = 0;
    A.resize(nu, INIT, 0.0);
    residuum = std::make_unique<Residuum>(bd1, bd2, forceDir, momentDir, frame, refFrame);
    newton = std::make_unique<MultiDimNewtonMethod>(residuum.get());
    newton->setMaximumNumberOfIterations(dynamicSystemSolver->getMaxIter());
    newton->setTolerance(dynamicSystemSolver->getLocalSolverTolerance());
  }
  MechanicalConstraint::init(stage, config);
}

// The internal state: the dependent positions of the last two closures the integration kept,
// the independent bodies' positions at each, and how many were kept (up to two),
// [x₁; x₀; p₁; p₀; kept].
void JointConstraint::calcisSize() {
  int positions = 0;
  for (RigidBody *b : bd1) positions += b->getGeneralizedPositionSize();
  for (RigidBody *b : bd2) positions += b->getGeneralizedPositionSize();
  independentPositions = 0;
  for (RigidBody *b : bi)
    if (b) independentPositions += b->getGeneralizedPositionSize();
  isSize = 2 * positions + 2 * independentPositions + 1;
}

Vec JointConstraint::independentPositionsNow() {
  Vec p(independentPositions, NONINIT);
  int k = 0;
  for (RigidBody *b : bi)
    if (b) {
      const VecV &q = b->evalGeneralizedPosition();
      for (int i = 0; i < q.size(); ++i) p(k++) = q(i);
    }
  return p;
}

// The start of the closure's Newton iteration at the independent positions p: the last kept
// closure moved on along the secant of the last two, by the share of that secant's step of the
// independent positions that p has moved from the last. Near a singular position of the loop
// (the isosceles slider crank with its slider under the crank's pivot) the closure has two
// solutions close to each other, one on each branch; started from the last closure alone the
// iteration may land on the other branch, started from where the motion carries it, on the
// one the velocity is on. The share is read from the independent positions, not from the
// time: an implicit code's iterates and a difference quotient's perturbed states are asked at
// positions off the motion.
Vec JointConstraint::predictedClosure(const Vec &p) const {
  const int n = independentPositions, p1 = 2 * nq, p0 = 2 * nq + n;
  double along = 0, step = 0;
  if (curis(2 * nq + 2 * n) >= 2)
    for (int i = 0; i < n; ++i) {
      const double d = curis(p1 + i) - curis(p0 + i);
      along += (p(i) - curis(p1 + i)) * d;
      step += d * d;
    }
  const double share = step > 0 ? along / step : 0;
  Vec x(nq, NONINIT);
  for (int i = 0; i < nq; ++i) x(i) = curis(i) + (std::isfinite(share) ? share * (curis(i) - curis(nq + i)) : 0.);
  return x;
}

std::string JointConstraint::singularPositionOfClosure(const std::string &whatToSet) {
  if (updGC) updateGeneralizedCoordinates();
  const SqrMat &AA = evalA();
  const int n = AA.size();
  if (n == 0) return "";
  // A unit of the model scales A's rows by their kind (a force direction's velocities, a
  // moment direction's) and its columns by their dependent velocity's: each kind of row
  // scaled by its largest entry, each column to a length of 1. A row of a kind that nearly
  // vanishes is the singular position itself, and is left so.
  Mat B(n, n, NONINIT);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) B.e(i, j) = AA.e(i, j);
  for (const RangeV &rows : {iF, iM}) {
    double m = 0;
    for (int i = rows.start(); i <= rows.end() && i < n; ++i)
      for (int j = 0; j < n; ++j) m = std::max(m, std::fabs(B.e(i, j)));
    if (!(m > 0) || !std::isfinite(m)) continue;
    for (int i = rows.start(); i <= rows.end() && i < n; ++i)
      for (int j = 0; j < n; ++j) B.e(i, j) /= m;
  }
  for (int j = 0; j < n; ++j) {
    double length = 0;
    for (int i = 0; i < n; ++i) length += B.e(i, j) * B.e(i, j);
    length = std::sqrt(length);
    if (!(length > 0) || !std::isfinite(length)) return "";
    for (int i = 0; i < n; ++i) B.e(i, j) /= length;
  }
  Mat S;
  SqrMat U, VT;
  if (svd(B, S, U, VT, 0) != 0 || !(S.e(0, 0) > 0)) return "";
  // Squared, as the eigenvalues of G that the links' rows are read by.
  const double ratio = S.e(n - 1, 0) / S.e(0, 0);
  if (!(ratio * ratio < ConstraintRank::clearBound)) return "";
  std::ostringstream text;
  text.precision(9);
  text << "the closure of " << getPath() << " loses rank at t = " << getTime()
       << ", a singular position of the mechanism (the square of the smallest singular value of its velocities' "
          "matrix, in its rows' and columns' own scale, "
       << ratio * ratio << " of its largest), " << whatToSet;
  return text.str();
}

void JointConstraint::resetUpToDate() {
  MechanicalConstraint::resetUpToDate();
  C.resetUpToDate();
  updDF = updA = true;
}

void JointConstraint::updatePositions(Frame *frame_) {
  frame_->setPosition(frame[1]->evalPosition());
  frame_->setOrientation(frame[0]->evalOrientation());
}

void JointConstraint::updateForceDirections() {
  const SqrMat3 &Aref = frame[refFrame]->evalOrientation();
  rotate(Aref, forceDir, DF);
  rotate(Aref, momentDir, DM);
  updDF = false;
}

void JointConstraint::updateA() {
  if (updDF) updateForceDirections();
  projectRows(DF, JT, iF, 1, A);
  projectRows(DM, JR, iM, 1, A);
  updA = false;
}

void JointConstraint::setPositions(const Vec &x) {
  for (size_t i = 0; i < bd1.size(); ++i) bd1[i]->setqRel(slice(x, Iq1[i]));
  for (size_t i = 0; i < bd2.size(); ++i) bd2[i]->setqRel(slice(x, Iq2[i]));
}

void JointConstraint::measureTheLoopAt(const Vec &start) {
  int offset = 0;
  setBodyPositions(bd1, start, offset);
  setBodyPositions(bd2, start, offset);
  const double length = residuum->measureLoopLength();
  residuum->setLength(length);
  if (unknownSizes.size() != nq) unknownSizes.resize(nq, NONINIT);
  positionSizes({&bd1, &bd2}, length, unknownSizes);
  newton->setUnknownSizes(unknownSizes);
}

void JointConstraint::updateGeneralizedCoordinates() {
  // Positions: the closure equations from where the kept closures predict them.
  const Vec p = independentPositionsNow();
  const Vec start = predictedClosure(p);
  measureTheLoopAt(start);
  const Vec x = newton->solve(start);
  // The closure before is the last kept one; before the first is kept, this one.
  const int n = independentPositions;
  const double kept = curis(2 * nq + 2 * n);
  for (int i = 0; i < nq; ++i) {
    nextis(i) = x(i);
    nextis(nq + i) = kept >= 1 ? curis(i) : x(i);
  }
  for (int i = 0; i < n; ++i) {
    nextis(2 * nq + i) = p(i);
    nextis(2 * nq + n + i) = kept >= 1 ? curis(2 * nq + i) : p(i);
  }
  nextis(2 * nq + 2 * n) = std::min(kept + 1, 2.);
  const int iter = newton->getNumberOfIterations();
  // While the closure keeps failing its warnings are written once; the count follows when
  // it succeeds again, and the run stops when it fails too often in a row.
  if (iter > dynamicSystemSolver->getHighIter() && failedClosures == 0)
    msg(Warn) << "high number of iterations in JointConstraint " << getPath() << ": " << iter << std::endl;
  if (newton->getInfo() != 0) {
    if (++failedClosures == 1) {
      msg(Warn) << "Error in JointConstraint: update of state dependent variables failed (t=" << getTime()
                << ", info=" << newton->getInfo() << ")!" << std::endl;
      if (dynamicSystemSolver->getStopIfNoConvergence()) throwError("Solving dependent variables failed");
      msg(Warn) << "Anyway, continuing integration..." << std::endl;
    }
    if (failedClosures >= maximumFailedClosures) {
      std::ostringstream text;
      text << "Solving dependent variables failed " << failedClosures << " times in a row (the last at t="
           << getTime() << ", info=" << newton->getInfo()
           << "): the joint cannot close; check the lengths and the initial guess";
      throwError(text.str());
    }
  } else if (failedClosures > 0) {
    if (failedClosures > 1)
      msg(Warn) << "The update of state dependent variables of JointConstraint " << getPath() << " failed "
                << failedClosures << " times in a row before it succeeded again (t=" << getTime() << ")."
                << std::endl;
    failedClosures = 0;
  }
  setPositions(x);

  // Jacobians of the relative motion with respect to the dependent velocities, body by body.
  for (size_t i = 0; i < bd1.size(); ++i) {
    bd1[i]->setUpdateByReference(false);
    const int n = bd1[i]->getGeneralizedVelocitySize();
    C.getJacobianOfTranslation(2, false).resize(n);
    C.getJacobianOfRotation(2, false).resize(n);
    const Mat3xV &JTi = C.evalJacobianOfTranslation(2);
    const Mat3xV &JRi = C.evalJacobianOfRotation(2);
    if (frame[0]->getJacobianOfTranslation(2).cols() < n)
      throwError("The first connected frame does not move with the dependent rigid body " + bd1[i]->getPath() + ".");
    for (int k = 0; k < n; ++k)
      for (int r = 0; r < 3; ++r) {
        JT(r, Iu1[i].start() + k) = JTi(r, k);
        JR(r, Iu1[i].start() + k) = JRi(r, k);
      }
    for (size_t l = i + 1; l < bd1.size(); ++l) bd1[l]->resetJacobiansUpToDate();
    C.resetJacobiansUpToDate();
    bd1[i]->setUpdateByReference(true);
  }
  for (size_t i = 0; i < bd2.size(); ++i) {
    bd2[i]->setUpdateByReference(false);
    const int n = bd2[i]->getGeneralizedVelocitySize();
    const Mat3xV &JTi = frame[1]->evalJacobianOfTranslation(2);
    const Mat3xV &JRi = frame[1]->evalJacobianOfRotation(2);
    if (JTi.cols() < n || JRi.cols() < n)
      throwError("The second connected frame does not move with the dependent rigid body " + bd2[i]->getPath() + ".");
    for (int k = 0; k < n; ++k)
      for (int r = 0; r < 3; ++r) {
        JT(r, Iu2[i].start() + k) = -JTi(r, k);
        JR(r, Iu2[i].start() + k) = -JRi(r, k);
      }
    for (size_t l = i + 1; l < bd2.size(); ++l) bd2[l]->resetJacobiansUpToDate();
    bd2[i]->setUpdateByReference(true);
  }

  // Velocities: A·u = b, b from the motion with the dependent velocities at rest.
  for (auto *list : {&bd1, &bd2})
    for (RigidBody *b : *list) {
      b->resetJacobiansUpToDate();
      b->setuRel(VecV(b->getGeneralizedVelocitySize()));
    }
  Vec b(nu);
  const Vec3 &v1 = frame[1]->evalVelocity(), &om1 = frame[1]->evalAngularVelocity();
  const Vec3 &vC = C.evalVelocity(), &omC = C.evalAngularVelocity();
  if (updDF) updateForceDirections();
  const Vec3 dv = vC - v1, dom = omC - om1;
  for (int i = 0; i < DF.cols(); ++i) b(iF.start() + i) = -dot(DF, i, dv);
  for (int i = 0; i < DM.cols(); ++i) b(iM.start() + i) = -dot(DM, i, dom);
  if (updA) updateA();
  const Vec u = slvLU(A, b);
  for (size_t i = 0; i < bd1.size(); ++i) {
    bd1[i]->resetVelocitiesUpToDate();
    bd1[i]->setuRel(slice(u, Iu1[i]));
  }
  for (size_t i = 0; i < bd2.size(); ++i) {
    bd2[i]->resetVelocitiesUpToDate();
    bd2[i]->setuRel(slice(u, Iu2[i]));
  }
  C.resetVelocitiesUpToDate();
  updGC = false;
}

void JointConstraint::updateGeneralizedJacobians(int j) {
  if (j != 0) return;
  // With the dependent bodies' own contributions at zero, the frames' Jacobians and
  // gyroscopic accelerations hold the part of the independent motion.
  for (auto *list : {&bd1, &bd2})
    for (RigidBody *b : *list) {
      b->getGeneralizedVelocitySize();
      b->getJRel().init(0);
      b->setjRel(VecV(b->getGeneralizedVelocitySize()));
    }
  const Vec3 &v1 = frame[1]->evalVelocity(), &om1 = frame[1]->evalAngularVelocity();
  const Vec3 &vC = C.evalVelocity(), &omC = C.evalAngularVelocity();
  const Vec3 dv = v1 - vC, dom = om1 - omC;
  Mat JJ(nu, nh);
  Mat3xV JTs(nh), JRs(nh);
  if (frame[0]->evalJacobianOfTranslation(0).cols() > 0) {
    const Mat3xV &JTC = C.evalJacobianOfTranslation(0), &JRC = C.evalJacobianOfRotation(0);
    const int n = std::min({frame[0]->evalJacobianOfTranslation(0).cols(), JTC.cols(), nh});
    for (int c = 0; c < n; ++c)
      for (int r = 0; r < 3; ++r) {
        JTs(r, c) += JTC(r, c);
        JRs(r, c) += JRC(r, c);
      }
  }
  if (frame[1]->evalJacobianOfTranslation(0).cols() > 0) {
    const Mat3xV &JT1 = frame[1]->evalJacobianOfTranslation(0), &JR1 = frame[1]->evalJacobianOfRotation(0);
    for (int c = 0; c < std::min(JT1.cols(), nh); ++c)
      for (int r = 0; r < 3; ++r) {
        JTs(r, c) -= JT1(r, c);
        JRs(r, c) -= JR1(r, c);
      }
  }
  if (updDF) updateForceDirections();
  projectRows(DF, JTs, iF, -1, JJ);
  projectRows(DM, JRs, iM, -1, JJ);
  Vec b(nu);
  const Vec3 bT = frame[1]->evalGyroscopicAccelerationOfTranslation() - C.evalGyroscopicAccelerationOfTranslation() -
                  cross(omC, dv) * 2.0;
  const Vec3 bR = frame[1]->evalGyroscopicAccelerationOfRotation() - C.evalGyroscopicAccelerationOfRotation() -
                  cross(omC, dom);
  for (int i = 0; i < DF.cols(); ++i) b(iF.start() + i) = dot(DF, i, bT);
  for (int i = 0; i < DM.cols(); ++i) b(iM.start() + i) = dot(DM, i, bR);
  if (updA) updateA();
  const Mat X = slvLU(A, JJ);
  const Vec y = slvLU(A, b);
  auto hand = [&X, &y](RigidBody *body, const RangeV &Iu, const RangeV &Ih) {
    body->resetJacobiansUpToDate();
    body->resetGyroscopicAccelerationsUpToDate();
    MatV J(Iu.size(), Ih.size(), NONINIT);
    for (int r = 0; r < Iu.size(); ++r)
      for (int c = 0; c < Ih.size(); ++c) J(r, c) = X(Iu.start() + r, Ih.start() + c);
    body->setJRel(J);
    body->setjRel(slice(y, Iu));
  };
  for (size_t i = 0; i < bd1.size(); ++i) hand(bd1[i], Iu1[i], Ih1[i]);
  for (size_t i = 0; i < bd2.size(); ++i) hand(bd2[i], Iu2[i], Ih2[i]);
  updGJ = false;
}

void JointConstraint::setUpInverseKinetics() {
  auto *joint = new InverseKineticsJoint("Joint_" + name);
  addInverseKineticsLink(joint);
  if (forceDir.cols() > 0) {
    joint->setForceDirection(forceDir);
    joint->setForceLaw(new BilateralConstraint);
  }
  if (momentDir.cols() > 0) {
    joint->setMomentDirection(momentDir);
    joint->setMomentLaw(new BilateralConstraint);
  }
  joint->connect(frame[0], frame[1]);
  // The reaction acts along the directions as the constraint reads them.
  joint->setFrameOfReferenceID(refFrame);
  link = joint;
}

} // namespace Jorvak
