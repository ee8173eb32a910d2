/*
 * Turns the relative motion of two frames into a force through a law supplied by the user. The
 * base classes evaluate directions, positions and velocities on demand; updateGeneralizedForces
 * passes them through the law into lambda, which the base classes then project onto the frames.
 * With integrateRotation set, updatexd makes the rotational velocity the derivative of the states
 * x, and the base class reads x back as the rotational position.
 */
#include "kernel/links/elastic_joint.h"

#include "kernel/bodies/frame.h"
#include "kernel/links/owned_element.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ElasticJoint)

ElasticJoint::ElasticJoint(const std::string &name) : FloatingFrameLink(name) {}

// The joint deletes its law, so one law object must not be given to two joints.
ElasticJoint::~ElasticJoint() { delete func; }

void ElasticJoint::setGeneralizedForceFunction(ForceLaw *f) { LinkDetail::install(func, f, this, "GeneralizedForce"); }

void ElasticJoint::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  FloatingFrameLink::setDynamicSystemSolver(sys);
  LinkDetail::handOn(func, sys);
}

void ElasticJoint::initializeUsingXML(xercesc::DOMElement *element) {
  FloatingFrameLink::initializeUsingXML(element);
  auto child = [element](const char *name) {
    return Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % name);
  };
  if (auto *e = child("forceDirection")) readDirectionMatrix(e, forceDir);
  if (auto *e = child("momentDirection")) readDirectionMatrix(e, momentDir);
  setGeneralizedForceFunction(LinkDetail::createOptional<ForceLaw>(element, "generalizedForceFunction"));
  if (auto *e = child("integrateGeneralizedRelativeVelocityOfRotation"))
    integrateRotation = Plexary::wrapElement(e)->getText<bool>();
}

void ElasticJoint::calcxSize() { xSize = integrateRotation ? momentDir.cols() : 0; }

void ElasticJoint::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit && momentDir.cols() == 1 && !integrateRotation)
    msg(Warn) << "Evaluation of generalized relative position may be wrong for spatial rotation. In this case turn on "
                 "integration of generalized relative velocity of rotation."
              << std::endl;
  // Three force directions and one moment direction need a law that returns four values, forces
  // first.
  if (stage == unknownStage && func && func->getRetSize().first != forceDir.cols() + momentDir.cols())
    throwError("Size of generalized forces does not match!");
  FloatingFrameLink::init(stage, config);
  if (func) func->init(stage, config);
}

void ElasticJoint::updatexd() {
  if (!integrateRotation) return;
  const VecV &v = evalGeneralizedRelativeVelocity();
  // The states cover the moment rows only: with two force directions and one moment direction,
  // xd(0) = v(2).
  for (int i = iM.start(), k = 0; i <= iM.end() && k < xd.size(); ++i, ++k) xd(k) = v(i);
}

// Without integration: D_Mᵀ·A₁·φ with φ the skew part of the relative orientation, sin α for
// a rotation by α about one axis.
VecV ElasticJoint::evalGeneralizedRelativePositionOfRotation() {
  if (integrateRotation) return FloatingFrameLink::evalGeneralizedRelativePositionOfRotation();
  const SqrMat3 &A01 = evalGlobalRelativeOrientation();
  const SqrMat3 &A1 = frame[0]->evalOrientation();
  const Mat3xV &D = evalGlobalMomentDirection();
  // These entries are in the first frame's axes, so A1 turns them into world axes before they meet
  // the world directions in D. The sine is usable for small angles only: 150° gives 0.5, just as
  // 30° does.
  const double phi[3] = {A01(2, 1), A01(0, 2), A01(1, 0)};
  double w[3];
  for (int r = 0; r < 3; ++r) w[r] = A1(r, 0) * phi[0] + A1(r, 1) * phi[1] + A1(r, 2) * phi[2];
  VecV rot(D.cols());
  for (int c = 0; c < D.cols(); ++c) rot(c) = D(0, c) * w[0] + D(1, c) * w[1] + D(2, c) * w[2];
  return rot;
}

// Without a law lambda keeps its value and is still marked as up to date.
void ElasticJoint::updateGeneralizedForces() {
  if (func) LinkDetail::negatedLaw(*this, *func, lambda);
  updla = false;
}

} // namespace Jorvak
