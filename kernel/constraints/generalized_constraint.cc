/*
 * Resolves the bodies and the support frame of constraints on generalized coordinates and adds an
 * independent body's motion to a dependent one. References read from XML stay path strings until
 * the resolveStringRef stage, and the later stages rely on the pointers found there. The helpers
 * for position, velocity and acceleration do nothing without an independent body, so derived
 * classes can call them unconditionally.
 */
#include "kernel/constraints/generalized_constraint.h"

#include "kernel/bodies/frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/namespace.h"
#include "kernel/links/rigid_body_link.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

std::string readBodyReference(xercesc::DOMElement *element, const char *name) {
  auto *e = Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % name);
  if (!e) return {};
  auto w = Plexary::wrapElement(e);
  return w->hasAttribute("ref") ? w->getAttribute("ref") : std::string();
}

GeneralizedConstraint::~GeneralizedConstraint() = default;

void GeneralizedConstraint::initializeUsingXML(xercesc::DOMElement *element) {
  MechanicalConstraint::initializeUsingXML(element);
  saved_supportFrame = readBodyReference(element, "supportFrame");
}

void GeneralizedConstraint::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef && !saved_supportFrame.empty()) setSupportFrame(getByPath<Frame>(saved_supportFrame));
  MechanicalConstraint::init(stage, config);
}

GeneralizedDualConstraint::~GeneralizedDualConstraint() = default;

void GeneralizedDualConstraint::initializeUsingXML(xercesc::DOMElement *element) {
  GeneralizedConstraint::initializeUsingXML(element);
  saved_DependentBody = readBodyReference(element, "dependentRigidBody");
  saved_IndependentBody = readBodyReference(element, "independentRigidBody");
}

void GeneralizedDualConstraint::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    // A path from XML replaces a body given through the setter; an empty path leaves the setter's
    // body in place.
    if (!saved_DependentBody.empty()) bd = getByPath<RigidBody>(saved_DependentBody);
    if (!saved_IndependentBody.empty()) bi = getByPath<RigidBody>(saved_IndependentBody);
    if (!bd) throwError("No dependent rigid body given!");
  } else if (stage == preInit) {
    // The dependencies form a chain: the dependent body needs this constraint, which in turn needs
    // the independent body.
    bd->addDependency(this);
    if (bi) addDependency(bi);
  } else if (stage == unknownStage && bi) {
    // Equal velocity counts are required because the Jacobian is copied row by row, one row per
    // velocity of the independent body.
    if (bd->getGeneralizedVelocitySize() != bi->getGeneralizedVelocitySize())
      throwError("dependent and indenpendent rigid body must have the same dof!");
  }
  GeneralizedConstraint::init(stage, config);
}

void GeneralizedDualConstraint::connectLink(DualRigidBodyLink *l) {
  // The independent body is passed first and the dependent one second; alone, the dependent body
  // is the only partner.
  if (bi)
    l->connect(bi, bd);
  else
    l->connect(bd);
  l->setSupportFrame(support);
}

void GeneralizedDualConstraint::checkIndependentPositions(int needed) {
  if (!bi) return;
  const int have = bi->getGeneralizedPositionSize();
  if (have < needed)
    throwError("independent rigid body has too few generalized positions: " + std::to_string(have) + ", needs " +
               std::to_string(needed) + "!");
}

namespace {
// The length of v decides how much is added: with one entry in v and three in w, only w(0) is
// used. w must not be shorter than v, which checkIndependentPositions ensures for positions.
void addLeading(VecV &v, const VecV &w) {
  for (int i = 0; i < v.size(); ++i) v(i) += w(i);
}
} // namespace

void GeneralizedDualConstraint::addIndependentPosition(VecV &v) {
  if (bi) addLeading(v, bi->evalGeneralizedPosition());
}

void GeneralizedDualConstraint::addIndependentVelocity(VecV &v) {
  if (bi) addLeading(v, bi->evalGeneralizedVelocity());
}

void GeneralizedDualConstraint::addIndependentAccelerationTerm(VecV &j) {
  if (!bi) return;
  // The Jacobian is evaluated here before getjRel is read below, so this order has to stay.
  copyIndependentJacobian();
  addLeading(j, bi->getjRel());
}

void GeneralizedDualConstraint::copyIndependentJacobian() {
  const MatV &Ji = bi->evalJRel();
  const int rows = bi->getGeneralizedVelocitySize();
  // Written in place through the reference, so the dependent body needs at least as many rows and
  // columns as are copied.
  MatV &Jd = bd->getJRel();
  for (int i = 0; i < rows; ++i)
    for (int k = 0; k < Ji.cols(); ++k) Jd(i, k) = Ji(i, k);
}

} // namespace Jorvak
