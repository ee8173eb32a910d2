/*
 * Turns a prescribed frame motion into the coordinates of the bodies that carry the frame.
 * Initialization picks the constrained directions, collects as many bodies as there are equations
 * and gives each its index range. The coordinate update then solves for the positions, gathers the
 * frame's Jacobians JT and JR body by body and solves A·u = b for the velocities; the Jacobian
 * update solves with the same A for the acceleration terms. A is built from JT and JR on demand,
 * and q carries the last positions into the next solve.
 */
#include "kernel/constraints/inverse_kinematics_constraint.h"

#include "kernel/bodies/frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/constraints/chain_util.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/generalized_kinematic_excitation.h"
#include "kernel/core/xml_util.h"
#include "kernel/numerics/root_finders.h"
#include "matrix/linear_algebra.h"
#include "xmlhelper/dom.h"
#include "kernel/core/owned.h"

using namespace talvix;
using namespace Jorvak::ChainUtil;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, InverseKinematicsConstraint)

// ---- Residuum ------------------------------------------------------------------------------

InverseKinematicsConstraint::Residuum::Residuum(const Vec3 &r_, const SqrMat3 &A_, std::vector<RigidBody *> bd_,
                                                const Mat3xV &forceDir_, const Mat3xV &momentDir_, Frame *frame_)
    : r(r_), A(A_), bd(std::move(bd_)), forceDir(forceDir_), momentDir(momentDir_), frame(frame_) {}

InverseKinematicsConstraint::Residuum::~Residuum() = default;

Vec InverseKinematicsConstraint::Residuum::operator()(const Vec &x) {
  Vec res(x.size());
  int offset = 0;
  // The bodies have to be moved first, since the frame's position and orientation below are
  // evaluated from them.
  setBodyPositions(bd, x, offset);
  const int nF = forceDir.cols(), nM = momentDir.cols();
  if (nF > 0) {
    const Vec3 dr = frame->evalPosition() - r;
    // A deviation of 0.002 on a chain of length 0.5 gives 0.004, and so does 2 on 500.
    for (int i = 0; i < nF; ++i) res(i) = dot(forceDir, i, dr) / length;
  }
  if (nM > 0) {
    const Vec3 phi = relativeCardan(frame->evalOrientation(), A);
    for (int i = 0; i < nM; ++i) res(nF + i) = dot(momentDir, i, phi);
  }
  return res;
}

// ---- InverseKinematicsConstraint ------------------------------------------------------------

InverseKinematicsConstraint::InverseKinematicsConstraint(const std::string &name) : Constraint(name) {}

InverseKinematicsConstraint::~InverseKinematicsConstraint() {
  // Both functions are owned through plain pointers; rotation stays null when no orientation is
  // prescribed, and deleting null does nothing.
  delete translation;
  delete rotation;
}

void InverseKinematicsConstraint::setTranslation(Function<Vec3(double)> *f) {
  install(translation, f, this, "Translation", "function");
}

void InverseKinematicsConstraint::setRotation(Function<RotMat3(double)> *f) {
  install(rotation, f, this, "Rotation", "function");
}

void InverseKinematicsConstraint::initializeUsingXML(xercesc::DOMElement *element) {
  Constraint::initializeUsingXML(element);
  auto child = [element](const char *name) {
    return Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % name);
  };
  if (auto *e = child("kinematics")) {
    const std::string word = getUnquotedTextOrEmpty(e);
    // An unrecognized word is stored as unknown and refused later in init(); a missing element
    // leaves the default, spatial.
    kinematics = word == "planar" ? planar : word == "spatial" ? spatial : unknown;
  }
  auto frameElement = Plexary::wrapElement(getRequiredChild(element, jorvakNamespace % "frame"));
  // An empty reference makes init() keep the frame given by setFrame().
  saved_frame = frameElement->hasAttribute("ref") ? frameElement->getAttribute("ref") : "";
  auto function = [](xercesc::DOMElement *e) {
    auto *f = e->getFirstElementChild();
    if (!f) throw Plexary::DOMEvalException("A function element is expected here.", e);
    return f;
  };
  setTranslation(ObjectFactory::createAndInit<Function<Vec3(double)>>(
      function(getRequiredChild(element, jorvakNamespace % "translation"))));
  if (auto *e = child("rotation")) setRotation(ObjectFactory::createAndInit<Function<RotMat3(double)>>(function(e)));
  if (auto *e = child("initialGuess")) {
    VecV guess;
    readMatrixText(e, guess);
    setInitialGuess(guess);
  }
}

void InverseKinematicsConstraint::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  Constraint::setDynamicSystemSolver(sys);
  if (translation) translation->setDynamicSystemSolver(sys);
  if (rotation) rotation->setDynamicSystemSolver(sys);
}

void InverseKinematicsConstraint::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (kinematics == unknown) throwError("(InverseKinematicsConstraint::init): kinematics unknown!");
    if (!saved_frame.empty()) frame = getByPath<Frame>(saved_frame);
    if (!frame) throwError("Frame must be given!");
    if (!translation) throwError("Translation must be given!");
    int n;
    if (kinematics == spatial) {
      // The number of equations n is also the number of bodies in the chain: 6 or 3 for spatial
      // kinematics with or without a rotation, 3 or 2 for planar.
      forceDir = Mat3xV(3, EYE);
      momentDir = rotation ? Mat3xV(3, EYE) : Mat3xV(0);
      n = rotation ? 6 : 3;
    } else {
      // Planar motion constrains the position along x and y, and the angle about z if a rotation
      // is given.
      forceDir = Mat3xV(2);
      forceDir(0, 0) = forceDir(1, 1) = 1;
      momentDir = Mat3xV(rotation ? 1 : 0);
      if (rotation) momentDir(2, 0) = 1;
      n = rotation ? 3 : 2;
    }
    // The chain: the frame's body, then down the frames of reference.
    std::vector<RigidBody *> found;
    auto *body = dynamic_cast<RigidBody *>(frame->getParent());
    while (true) {
      // Reached with null when the frame's parent is not a rigid body, or when the frames of
      // reference lead to something else before n bodies are found.
      if (!body) throwError("Body must be given!");
      found.push_back(body);
      if (static_cast<int>(found.size()) == n) break;
      Frame *R = body->getFrameOfReference();
      body = R ? dynamic_cast<RigidBody *>(R->getParent()) : nullptr;
    }
    // The search runs from the frame inwards, so the order is reversed: bd.front() is the body
    // nearest the base and bd.back() carries the frame. The measuring of the chain and the
    // Jacobian loop rely on this order.
    bd.assign(found.rbegin(), found.rend());
    links.assign(n, nullptr);
  } else if (stage == preInit) {
    const int nF = forceDir.cols(), nM = momentDir.cols();
    // Force rows come first, moment rows after them: 3 and 3 directions give 0..2 and 3..5.
    // Without a rotation iM becomes 3..2, an empty range.
    iF = RangeV(0, nF - 1);
    iM = RangeV(nF, nF + nM - 1);
    for (RigidBody *b : bd) b->addDependency(this);
  } else if (stage == unknownStage) {
    nq = nu = nh = 0;
    indexChain(bd, Iq, Iu, Ih, nq, nu, nh);
    const int n = forceDir.cols() + momentDir.cols();
    // A has one row per equation and one column per velocity, so the linear solves need these
    // counts to agree.
    if (n != nq || n != nu)
      throwError("The chain's rigid bodies must have one generalized position and one generalized velocity each: " +
                 std::to_string(nq) + " positions and " + std::to_string(nu) + " velocities for " +
                 std::to_string(n) + " equations.");
    q <<= Vec(nq);
    JT.resize(nu, INIT, 0.0);
    JR.resize(nu, INIT, 0.0);
    if (q0.size() > 0) {
      if (q0.size() != nq)
        throwError("(InverseKinematicsConstraint::initz): size of q0 does not match, must be " + std::to_string(nq) +
                   ", but is " + std::to_string(q0.size()) + ".");
      q = q0;
    }
    A.resize(nu, INIT, 0.0);
  }
  translation->init(stage, config);
  if (rotation) rotation->init(stage, config);
  Constraint::init(stage, config);
}

void InverseKinematicsConstraint::resetUpToDate() {
  Constraint::resetUpToDate();
  // A depends on the Jacobians at the current positions, so it is rebuilt at its next use.
  updA = true;
}

void InverseKinematicsConstraint::updateA() {
  projectRows(forceDir, JT, iF, 1, A);
  projectRows(momentDir, JR, iM, 1, A);
  updA = false;
}

// Has a side effect: the bodies are left at the positions x.
double InverseKinematicsConstraint::measureTheChainAt(const Vec &x) {
  int offset = 0;
  setBodyPositions(bd, x, offset);
  Frame *base = bd.front()->getFrameOfReference();
  const double length = chainLength(base ? base->evalPosition() : Vec3(), {&bd});
  if (unknownSizes.size() != nq) unknownSizes.resize(nq, NONINIT);
  positionSizes({&bd}, length, unknownSizes);
  return length;
}

void InverseKinematicsConstraint::updateGeneralizedCoordinates() {
  const double t = getTime();
  // Without a rotation the identity is just a filler for the argument; momentDir then has no
  // columns and the residual does not read it.
  const SqrMat3 At = rotation ? SqrMat3((*rotation)(t)) : SqrMat3(EYE);
  Residuum residuum((*translation)(t), At, bd, forceDir, momentDir, frame);
  // The length is measured once, at the starting positions, so the scale of the residual stays the
  // same during the iteration.
  residuum.setLength(measureTheChainAt(q));
  MultiDimNewtonMethod newton(&residuum);
  newton.setUnknownSizes(unknownSizes);
  newton.setMaximumNumberOfIterations(dynamicSystemSolver->getMaxIter());
  newton.setTolerance(dynamicSystemSolver->getLocalSolverTolerance());
  const Vec x = newton.solve(q);
  // Keeping the result lets the next solve start from the chain's last computed positions.
  q = x;
  if (newton.getNumberOfIterations() > dynamicSystemSolver->getHighIter())
    msg(Warn) << "high number of iterations in InverseKinematicsConstraint::updateGeneralizedCoordinates: "
              << newton.getNumberOfIterations() << std::endl;
  if (newton.getInfo() != 0) {
    msg(Warn) << "Error in InverseKinematicsConstraint: update of state dependent variables failed!" << std::endl;
    if (dynamicSystemSolver->getStopIfNoConvergence()) throwError("Update of dependent variables failed");
    msg(Warn) << "Anyway, continuing integration..." << std::endl;
  }
  // The residual moves the bodies at each evaluation, and the last one need not have been at the
  // solution, so the positions are set explicitly.
  for (size_t i = 0; i < bd.size(); ++i) bd[i]->setqRel(slice(x, Iq[i]));

  for (size_t i = 0; i < bd.size(); ++i) {
    // While the update by reference is off, the frame's Jacobians are read as those of body i's
    // own velocities. Column k goes to column Iu[i].start() + k: the single column of a third
    // one-velocity body lands in column 2 of JT and JR.
    bd[i]->setUpdateByReference(false);
    const Mat3xV &JTi = frame->evalJacobianOfTranslation(2);
    const Mat3xV &JRi = frame->evalJacobianOfRotation(2);
    for (int k = 0; k < Iu[i].size(); ++k)
      for (int r = 0; r < 3; ++r) {
        JT(r, Iu[i].start() + k) = JTi(r, k);
        JR(r, Iu[i].start() + k) = JRi(r, k);
      }
    // The bodies further out and the frame still hold Jacobians evaluated for body i; without
    // these resets the next pass would read them again.
    for (size_t l = i + 1; l < bd.size(); ++l) bd[l]->resetJacobiansUpToDate();
    frame->resetJacobiansUpToDate();
    bd[i]->setUpdateByReference(true);
  }
  // With the relative velocities of the chain set to zero, the frame velocity evaluated below is
  // the part that does not come from the chain.
  for (RigidBody *b : bd) {
    b->resetJacobiansUpToDate();
    b->setuRel(VecV(b->getGeneralizedVelocitySize()));
  }

  Vec b(nu);
  const Vec3 dv = frame->evalVelocity() - translation->parDer(t);
  // The right side is what the chain still has to supply: if the target moves at 3 along a
  // direction and the frame is already carried at 1, b is 2.
  for (int i = 0; i < forceDir.cols(); ++i) b(iF.start() + i) = -dot(forceDir, i, dv);
  if (rotation) {
    const Vec3 dom = frame->evalAngularVelocity() - rotation->parDer(t);
    for (int i = 0; i < momentDir.cols(); ++i) b(iM.start() + i) = -dot(momentDir, i, dom);
  }
  if (updA) updateA();
  const Vec u = slvLU(A, b);
  for (size_t i = 0; i < bd.size(); ++i) {
    // Velocities evaluated with the chain at rest are out of date once u is known, for the bodies
    // as for the frame below.
    bd[i]->resetVelocitiesUpToDate();
    bd[i]->setuRel(slice(u, Iu[i]));
  }
  frame->resetVelocitiesUpToDate();
  updGC = false;
}

void InverseKinematicsConstraint::updateGeneralizedJacobians(int j) {
  if (j != 0) return;
  // The chain's own contributions are cleared first, so that the gyroscopic accelerations read
  // below do not contain the terms this method is about to determine.
  for (RigidBody *body : bd) {
    body->getGeneralizedVelocitySize();
    body->getJRel().init(0);
    body->setjRel(VecV(body->getGeneralizedVelocitySize()));
  }
  const double t = getTime();
  Vec b(nu);
  const Vec3 &vf = frame->evalVelocity(), &omf = frame->evalAngularVelocity();
  // Target acceleration minus the acceleration the frame already has, with a correction for the
  // velocity difference between target and frame. parDerDirDer(1, t) is the second time derivative
  // of the prescribed position.
  const Vec3 bT = translation->parDerDirDer(1, t) - frame->evalGyroscopicAccelerationOfTranslation() -
                  cross(omf, translation->parDer(t) - vf) * 2.0;
  for (int i = 0; i < forceDir.cols(); ++i) b(iF.start() + i) = dot(forceDir, i, bT);
  if (rotation) {
    const Vec3 bR = rotation->parDerDirDer(1, t) - frame->evalGyroscopicAccelerationOfRotation() -
                    cross(omf, rotation->parDer(t) - omf);
    for (int i = 0; i < momentDir.cols(); ++i) b(iM.start() + i) = dot(momentDir, i, bR);
  }
  if (updA) updateA();
  const Vec y = slvLU(A, b);
  for (size_t i = 0; i < bd.size(); ++i) {
    // The cached values stem from the zeroed contributions above and must be dropped when the new
    // term is handed over.
    bd[i]->resetJacobiansUpToDate();
    bd[i]->resetGyroscopicAccelerationsUpToDate();
    bd[i]->setjRel(slice(y, Iu[i]));
  }
  updGJ = false;
}

void InverseKinematicsConstraint::setUpInverseKinetics() {
  for (size_t i = 0; i < bd.size(); ++i) {
    auto *excitation =
        new GeneralizedKinematicExcitation("GeneralizedKinematicExcitation_" + name + "_" + bd[i]->getName());
    addInverseKineticsLink(excitation);
    excitation->connect(bd[i]);
    excitation->setGeneralizedForceLaw(new BilateralConstraint);
    // Stored in the order of bd, so links[i] belongs to bd[i].
    links[i] = excitation;
  }
}

} // namespace Jorvak
