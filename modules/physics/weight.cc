/*
 * Pulls a body along the reference's y-axis; the height, the force value and both force vectors
 * are computed on demand and kept until resetUpToDate. The foot follows the body through
 * updatePositions(frame) but keeps the reference's orientation. init has to resolve reference,
 * body and gravity function first, because its later stage takes the foot's sizes and the
 * application points from them.
 */
#include "modules/physics/weight.h"

#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "kernel/core/views.h"
#include "modules/physics/xml_reading.h"

using namespace talvix;

namespace JorvakPhysics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(physicsNamespace, Weight)

Weight::Weight(const std::string &name) : TwoPointForce(name), foot("F") {
  foot.setParent(this);
}

Weight::~Weight() { delete gravity; }

void Weight::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  TwoPointForce::setDynamicSystemSolver(sys);
  foot.setDynamicSystemSolver(sys);
  if (gravity) gravity->setDynamicSystemSolver(sys);
}

void Weight::setGravityFunction(GravityLaw *g) { Jorvak::install(gravity, g, this, "Gravity"); }

void Weight::initializeUsingXML(xercesc::DOMElement *element) {
  TwoPointForce::initializeUsingXML(element);
  auto *c = Xml::required(element, "connect");
  auto *g = Xml::required(element, "gravityFunction");
  savedFrame = Xml::attribute(c, "ref1");
  savedBody = Xml::attribute(c, "ref2");
  setGravityFunction(Xml::function<GravityLaw>(g));
  arrows.initializeUsingXML(element);
}

void Weight::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (!savedBody.empty())
      connect(savedFrame.empty() ? ref : getByPath<Jorvak::Frame>(savedFrame),
              getByPath<Jorvak::RigidBody>(savedBody));
    // Runs after connect, which stores a null reference when none was named or set before.
    if (!ref)
      if (auto *sys = dynamic_cast<Jorvak::DynamicSystem *>(parent)) ref = sys->getFrameI();
    if (!body) throwError("Not all connections are given!");
    if (!gravity) throwError("No gravity function is given!");
  } else if (stage == unknownStage) {
    foot.setFrameOfReference(ref);
    // updatehRef binds the foot's reaction to rows of the reference, so the foot takes the
    // reference's sizes for both forms.
    foot.sethSize(ref->gethSize(0), 0);
    foot.sethSize(ref->gethSize(1), 1);
    foot.init(stage, config);
    P[0] = &foot;
    P[1] = body->getFrameC();
  }
  TwoPointForce::init(stage, config);
  if (gravity) gravity->init(stage, config);
}

void Weight::resetUpToDate() {
  TwoPointForce::resetUpToDate();
  foot.resetUpToDate();
  updPos = true;
}

void Weight::updatePositions() {
  const Vec3 &rC = body->getFrameC()->evalPosition(), &rR = ref->evalPosition();
  for (int i = 0; i < 3; ++i) r(i) = rC(i) - rR(i);
  updPos = false;
}

void Weight::updateGeneralizedPositions() {
  const Vec3 &d = evalDistanceVector();
  const SqrMat3 &A = ref->evalOrientation();
  // Column 1 of the orientation is the reference's y-axis, so this dot product is the height:
  // without rotation, d = (3, 5, 0) gives 5.
  rrel(0) = A(0, 1) * d(0) + A(1, 1) * d(1) + A(2, 1) * d(2);
  updrrel = false;
}

void Weight::updatelaF() {
  lambdaF(0) = -body->getMass() * (*gravity)(evalGeneralizedRelativePosition()(0));
  updlaF = false;
}

void Weight::updateForce() {
  const double lam = evalGeneralizedForce()(0);
  const SqrMat3 &A = ref->evalOrientation();
  for (int i = 0; i < 3; ++i) {
    F[1](i) = A(i, 1) * lam;
    F[0](i) = -F[1](i);
  }
  updF = false;
}

// The foot is the centre of gravity moved back by the height along that axis. With an unrotated
// reference at (0, 2, 0) and a centre at (3, 7, 0) the height is 5 and the foot lies at (3, 2, 0).
void Weight::updatePositions(Jorvak::Frame *frame) {
  const SqrMat3 &A = ref->evalOrientation();
  const Vec3 &rC = body->getFrameC()->evalPosition();
  const double hgt = evalGeneralizedRelativePosition()(0);
  Vec3 p;
  for (int i = 0; i < 3; ++i) p(i) = rC(i) - A(i, 1) * hgt;
  frame->setPosition(p);
  frame->setOrientation(A);
}

void Weight::updateh(int j) {
  Jorvak::Frame *at[2] = {&foot, body->getFrameC()};
  for (int i = 0; i < 2; ++i) addTranslation(h[j][i], at[i], j, evalForce(i));
}

void Weight::updatehRef(Vec &hParent, int j) {
  Jorvak::bindView(h[j][0], hParent, ref->gethInd(j), ref->gethSize(j));
  Jorvak::bindView(h[j][1], hParent, body->gethInd(j), body->gethSize(j));
}

} // namespace JorvakPhysics
