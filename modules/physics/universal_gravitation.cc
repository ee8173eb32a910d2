/*
 * Computes the attraction of two rigid bodies on demand, in a chain: the force vectors need the
 * force value, that needs the distance, and that the difference of the two positions. Each step
 * stores its result and clears its own flag, and resetUpToDate marks the position difference stale
 * beside what the base class resets. XML reading keeps the bodies as paths; init turns them first
 * into bodies and then into application points.
 */
#include "modules/physics/universal_gravitation.h"

#include <cmath>

#include "kernel/bodies/rigid_body.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/views.h"
#include "modules/physics/xml_reading.h"

using namespace talvix;

namespace JorvakPhysics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(physicsNamespace, UniversalGravitation)

UniversalGravitation::UniversalGravitation(const std::string &name) : TwoPointForce(name) {}

UniversalGravitation::~UniversalGravitation() = default;

void UniversalGravitation::initializeUsingXML(xercesc::DOMElement *element) {
  TwoPointForce::initializeUsingXML(element);
  auto *e = Xml::required(element, "connect");
  savedBody[0] = Xml::attribute(e, "ref1");
  savedBody[1] = Xml::attribute(e, "ref2");
  Xml::optionalAtLeast(element, "gravitationalConstant", 0, G);
  arrows.initializeUsingXML(element);
}

void UniversalGravitation::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    // With either path empty, bodies set through connect() stay as they are, and the check below
    // then reports one that is still null.
    if (!savedBody[0].empty() && !savedBody[1].empty())
      connect(getByPath<Jorvak::RigidBody>(savedBody[0]), getByPath<Jorvak::RigidBody>(savedBody[1]));
    if (!body[0] || !body[1]) throwError("Not all connections are given!");
  } else if (stage == unknownStage) {
    P[0] = body[0]->getFrameC();
    P[1] = body[1]->getFrameC();
  }
  TwoPointForce::init(stage, config);
}

void UniversalGravitation::resetUpToDate() {
  TwoPointForce::resetUpToDate();
  updPos = true;
}

void UniversalGravitation::updatePositions() {
  const Vec3 &r0 = body[0]->getFrameC()->evalPosition(), &r1 = body[1]->getFrameC()->evalPosition();
  for (int i = 0; i < 3; ++i) r(i) = r1(i) - r0(i);
  updPos = false;
}

void UniversalGravitation::updateGeneralizedPositions() {
  const Vec3 &d = evalDistanceVector();
  rrel(0) = std::sqrt(d(0) * d(0) + d(1) * d(1) + d(2) * d(2));
  updrrel = false;
}

void UniversalGravitation::updatelaF() {
  const double d = evalGeneralizedRelativePosition()(0);
  // Coincident centres have no direction and no finite force: a model error, not a NaN
  // that would spread through the state.
  if (!(d > 0) || !std::isfinite(d))
    throwError("The centres of gravity of the two bodies coincide: the gravitation is not finite.");
  // Negative means attraction: two masses of 1e12 kg at 10 m give -6.67408e11 N.
  lambdaF(0) = -G * body[0]->getMass() * body[1]->getMass() / (d * d);
  updlaF = false;
}

void UniversalGravitation::updateForce() {
  const double lam = evalGeneralizedForce()(0);
  const double d = evalGeneralizedRelativePosition()(0);
  const Vec3 &dist = evalDistanceVector();
  for (int i = 0; i < 3; ++i) {
    // dist / d is the unit vector from the first body to the second, so the negative value pulls
    // the second body back towards the first. The force value is evaluated before this division,
    // and its computation throws unless d is positive.
    F[1](i) = dist(i) / d * lam;
    F[0](i) = -F[1](i);
  }
  updF = false;
}

void UniversalGravitation::updateh(int j) {
  for (int i = 0; i < 2; ++i) addTranslation(h[j][i], body[i]->getFrameC(), j, evalForce(i));
}

void UniversalGravitation::updatehRef(Vec &hParent, int j) {
  for (int i = 0; i < 2; ++i) Jorvak::bindView(h[j][i], hParent, body[i]->gethInd(j), body[i]->gethSize(j));
}

} // namespace JorvakPhysics
