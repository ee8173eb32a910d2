// Rigid body set-up: construction, XML, the initialisation stages, plotting and drawing.
#include "kernel/bodies/rigid_body.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "kernel/bodies/constant_jacobians.h"
#include "kernel/bodies/function_adaptors.h"
#include "kernel/contours/contour.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/plot_feature.h"
#include "kernel/core/xml_util.h"
#include "kernel/functions/kinematic/in_place_forms.h"
#include "kernel/functions/kinematic/rotation_about_three_axes.h"
#include "kernel/utils/glimra_settings.h"
#include "visualisation/frame.h"
#include "visualisation/invisible_body.h"
#include "visualisation/object_factory.h"
#include "visualisation/rigid_body.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RigidBody)

namespace {

// What is wrong with a mass ("" when nothing is): it must be finite and not negative. Checked
// at initialisation, so that the error names the body's path as well as its place in the file.
std::string massProblem(double m) {
  if (std::isnan(m) || std::isinf(m))
    return settingFinite("The mass", m) + ": the mass matrix would not be positive definite.";
  return atLeastProblem(m, 0, "The mass must be nonnegative");
}

// Every principal minor of A at least −slack·scale^k (k its order): A positive semi-definite up
// to rounding relative to scale.
bool semiDefinite(const SymMat3 &A, double slack, double scale) {
  for (int i = 0; i < 3; ++i) {
    if (A(i, i) < -slack * scale) return false;
    for (int j = i + 1; j < 3; ++j)
      if (A(i, i) * A(j, j) - A(i, j) * A(i, j) < -slack * scale * scale) return false;
  }
  const double det = A(0, 0) * (A(1, 1) * A(2, 2) - A(1, 2) * A(1, 2)) -
                     A(0, 1) * (A(0, 1) * A(2, 2) - A(1, 2) * A(0, 2)) +
                     A(0, 2) * (A(0, 1) * A(1, 2) - A(1, 1) * A(0, 2));
  return det >= -slack * scale * scale * scale;
}

// What is wrong with an inertia tensor ("" when nothing is): it must be finite and positive
// semi-definite, that is every principal minor 0 or greater (up to rounding). A positive
// diagonal is not enough: [1,2,0;2,1,0;0,0,1] has the principal moment -1.
std::string inertiaProblem(const SymMat3 &I) {
  double scale = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) {
      if (!std::isfinite(I(i, j)))
        return settingFinite("The inertia tensor entry (" + std::to_string(i + 1) + ", " + std::to_string(j + 1) + ")",
                             I(i, j)) +
               ".";
      scale = std::max(scale, std::fabs(I(i, j)));
    }
  for (int i = 0; i < 3; ++i)
    if (I(i, i) < 0) return "The diagonal elements of the inertia tensor must be nonnegative.";
  if (!semiDefinite(I, 1e-12, scale))
    return "The inertia tensor must be positive semi-definite (no principal moment of inertia below 0); "
           "a positive diagonal is not enough.";
  // No principal moment above the sum of the other two: the second moments of the mass,
  // tr(I)/2·E − I, are positive semi-definite. Thin disks and rods meet it with equality, so the
  // slack is relative to the trace and wide enough for moments written to six digits.
  const double tr = I(0, 0) + I(1, 1) + I(2, 2);
  SymMat3 S;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) S(i, j) = (i == j ? tr / 2 : 0) - I(i, j);
  if (!semiDefinite(S, 1e-5, tr))
    return "The principal moments of the inertia tensor must satisfy the triangle inequality (none greater than "
           "the sum of the other two): no distribution of mass has this tensor.";
  return "";
}

} // namespace

RigidBody::RigidBody(const std::string &name) : Body(name), Z("Z", this) {
  Z.setParent(this);
  // Z is computed, never plotted or drawn.
  Z.setPlotFeature(plotRecursive, false);
  Z.setPlotFeature(glimra, false);
  C = new FixedRelativeFrame("C");
  Body::addFrame(C);
  K = C;
  glimraFrameOfReference = C;
}

RigidBody::~RigidBody() {
  delete fPrPK;
  delete fAPK;
  delete fTR;
}

// A function set earlier is owned here too: it goes, not to leak.
void RigidBody::setGeneralTranslation(Function<Vec3(VecV, double)> *f) {
  install(fPrPK, f, this, "GeneralTranslation", "function");
}

void RigidBody::setGeneralRotation(Function<RotMat3(VecV, double)> *f) {
  install(fAPK, f, this, "GeneralRotation", "function");
}

// The wrapping setters: the adaptor is the body's, the function the adaptor's.
void RigidBody::setTimeDependentTranslation(Function<Vec3(double)> *f) {
  if (shouldWrap<TimeDependentFunction<Vec3>>(*this, fPrPK, f)) setGeneralTranslation(new TimeDependentFunction<Vec3>(f));
}
void RigidBody::setStateDependentTranslation(Function<Vec3(VecV)> *f) {
  if (shouldWrap<StateDependentFunction<Vec3>>(*this, fPrPK, f)) setGeneralTranslation(new StateDependentFunction<Vec3>(f));
}
void RigidBody::setTimeDependentRotation(Function<RotMat3(double)> *f) {
  if (shouldWrap<TimeDependentFunction<RotMat3>>(*this, fAPK, f)) setGeneralRotation(new TimeDependentFunction<RotMat3>(f));
}
void RigidBody::setStateDependentRotation(Function<RotMat3(VecV)> *f) {
  if (shouldWrap<StateDependentFunction<RotMat3>>(*this, fAPK, f)) setGeneralRotation(new StateDependentFunction<RotMat3>(f));
}

void RigidBody::setGlimraRigidBody(const std::shared_ptr<Glimra::RigidBody> &body) { glimraBody = body; }

void RigidBody::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  Body::setDynamicSystemSolver(sys);
  Z.setDynamicSystemSolver(sys);
  if (fTR) fTR->setDynamicSystemSolver(sys);
  if (fPrPK) fPrPK->setDynamicSystemSolver(sys);
  if (fAPK) fAPK->setDynamicSystemSolver(sys);
}

namespace {

xercesc::DOMElement *child(xercesc::DOMElement *element, const char *name) {
  return Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % name);
}

// The function element inside e (its first element child).
template <class F>
F *createFunction(xercesc::DOMElement *e) {
  xercesc::DOMElement *f = e->getFirstElementChild();
  if (!f) throw Plexary::DOMEvalException("A function element is expected here.", e);
  return ObjectFactory::createAndInit<F>(f);
}

}

void RigidBody::initializeUsingXML(xercesc::DOMElement *element) {
  Body::initializeUsingXML(element);

  if (auto *e = child(element, "frames"))
    for (auto *f = e->getFirstElementChild(); f; f = f->getNextElementSibling()) {
      FixedRelativeFrame::requireElement(f);
      auto *frm = new FixedRelativeFrame(Plexary::wrapElement(f)->getAttribute("name"));
      std::unique_ptr<FixedRelativeFrame> guard(frm);
      addFrame(frm);
      guard.release();
      frm->initializeUsingXML(f);
    }
  if (auto *e = child(element, "contours"))
    for (auto *c = e->getFirstElementChild(); c; c = c->getNextElementSibling()) {
      std::unique_ptr<RigidContour> con(ObjectFactory::createAndInit<RigidContour>(c));
      addContour(con.get());
      con.release();
    }
  if (auto *e = child(element, "frameForKinematics"))
    setFrameForKinematics(getByPath<Frame>(Plexary::wrapElement(e)->getAttribute("ref")));

  xercesc::DOMElement *massElement = getRequiredChild(element, jorvakNamespace % "mass");
  m = Plexary::wrapElement(massElement)->getText<double>();
  // The documented wording, with the value. A mass that is not finite is refused later, where
  // the mass matrix is formed and the message can say why.
  if (!std::isnan(m)) requireAtLeast(massElement, m, 0, "Mass must be nonnegative");
  xercesc::DOMElement *inertiaElement = getRequiredChild(element, jorvakNamespace % "inertiaTensor");
  readMatrixText(inertiaElement, SThetaS);
  if (!inertiaProblem(SThetaS).empty()) throw Plexary::DOMEvalException(inertiaProblem(SThetaS), inertiaElement);
  if (auto *e = child(element, "frameForInertiaTensor"))
    setFrameForInertiaTensor(getByPath<Frame>(Plexary::wrapElement(e)->getAttribute("ref")));

  if (auto *e = child(element, "generalTranslation"))
    setGeneralTranslation(createFunction<Function<Vec3(VecV, double)>>(e));
  else if (auto *e = child(element, "timeDependentTranslation"))
    setTimeDependentTranslation(createFunction<Function<Vec3(double)>>(e));
  else if (auto *e = child(element, "stateDependentTranslation"))
    setStateDependentTranslation(createFunction<Function<Vec3(VecV)>>(e));
  if (auto *e = child(element, "generalRotation"))
    setGeneralRotation(createFunction<Function<RotMat3(VecV, double)>>(e));
  else if (auto *e = child(element, "timeDependentRotation"))
    setTimeDependentRotation(createFunction<Function<RotMat3(double)>>(e));
  else if (auto *e = child(element, "stateDependentRotation"))
    setStateDependentRotation(createFunction<Function<RotMat3(VecV)>>(e));

  if (auto *e = child(element, "translationDependentRotation"))
    translationDependentRotation = Plexary::wrapElement(e)->getText<bool>();
  if (auto *e = child(element, "generalizedVelocityOfRotation")) {
    const std::string s = getQuotedText(e);
    if (s == "derivativeOfGeneralizedPositionOfRotation")
      generalizedVelocityOfRotation = derivativeOfGeneralizedPositionOfRotation;
    else if (s == "coordinatesOfAngularVelocityWrtFrameOfReference")
      generalizedVelocityOfRotation = coordinatesOfAngularVelocityWrtFrameOfReference;
    else if (s == "coordinatesOfAngularVelocityWrtFrameForKinematics")
      generalizedVelocityOfRotation = coordinatesOfAngularVelocityWrtFrameForKinematics;
    else
      generalizedVelocityOfRotation = unknown;
  }

  if (auto *e = child(element, "glimraRigidBody")) {
    xercesc::DOMElement *shape = e->getFirstElementChild();
    if (!shape) throw Plexary::DOMEvalException("A visualisation element is expected here.", e);
    auto body = Glimra::ObjectFactory::create<Glimra::RigidBody>(shape);
    setGlimraRigidBody(body);
    body->initializeUsingXML(shape);
  }
  if (auto *e = child(element, "glimraFrameOfReference"))
    setGlimraFrameOfReference(getByPath<Frame>(Plexary::wrapElement(e)->getAttribute("ref")));
  if (auto *e = child(element, "enableGlimraFrameC")) {
    if (!glimraBody) setGlimraRigidBody(Glimra::ObjectFactory::create<Glimra::InvisibleBody>());
    GlimraFrame settings;
    settings.initializeUsingXML(e);
    C->setGlimraFrame(settings.createGlimra());
  }
  const Plexary::FQN plotFeatureFrameC = jorvakNamespace % "plotFeatureFrameC";
  for (auto *e = child(element, "plotFeatureFrameC");
       e && Plexary::wrapElement(e)->getTagName() == plotFeatureFrameC; e = e->getNextElementSibling()) {
    auto [feature, value] = getPlotFeatureFromXML(e);
    C->setPlotFeature(feature, value);
  }
}

void RigidBody::init(InitStage stage, const InitConfigSet &config) {
  Z.init(stage, config);
  if (stage == preInit) {
    if (!massProblem(m).empty()) throwError(massProblem(m));
    if (!inertiaProblem(SThetaS).empty()) throwError(inertiaProblem(SThetaS));
    if (generalizedVelocityOfRotation == unknown) throwError("Generalized velocity of rotation unknown");
    for (size_t i = 1; i < frame.size(); ++i)
      if (auto *f = dynamic_cast<FixedRelativeFrame *>(frame[i]))
        if (!f->getFrameOfReference()) f->setFrameOfReference(C);
    for (Contour *c : contour)
      if (auto *rc = dynamic_cast<RigidContour *>(c))
        if (!rc->getFrameOfReference()) rc->setFrameOfReference(C);
    if (!K) throwError("(RigidBody::init): the frame for kinematics must be a fixed relative frame of the body");
    if (K != C) reverseFrameForKinematics();
    K->setFrameOfReference(&Z);
    if (constraint) addDependency(constraint);
    sizeKinematics();
    frameForJacobianOfRotation = generalizedVelocityOfRotation == coordinatesOfAngularVelocityWrtFrameForKinematics
                                     ? static_cast<Frame *>(K)
                                     : R;
  } else if (stage == unknownStage) {
    rotationSide = 0;
    if (constraint) formOwnJRel();
    JRel[1].resize(6, hSize[1]);
    for (int i = 0; i < uSize[1]; ++i) JRel[1](i, hSize[1] - uSize[1] + i) = 1;
    for (int i = 0; i < T.rows(); ++i)
      for (int k = 0; k < T.cols(); ++k) T(i, k) = i == k ? 1 : 0;
  }
  Body::init(stage, config);
  if (stage == unknownStage) {
    fixedR = dynamic_cast<FixedRelativeFrame *>(R);
    Z.setJacobianOfTranslation(PJT[1], 1);
    Z.setJacobianOfRotation(PJR[1], 1);
    // A body free to translate carries its mass along: without one its mass matrix is
    // singular. (A body moved by a constraint may be massless: it has no velocities.)
    if (!constraint && iuT.size() > 0 && !(m > 0))
      throwError(settingAbove("The mass", m, 0) +
                 ": a body with translational degrees of freedom needs one, else its mass matrix is not positive "
                 "definite.");
    fixConstants();
    convertInertiaTensor();
    setUpConstantMassMatrix();
    findMassBlocks();
  }
  if (fTR) fTR->init(stage, config);
  if (fPrPK) fPrPK->init(stage, config);
  if (fAPK) fAPK->init(stage, config);
}

void RigidBody::formOwnJRel() {
  JRel[0].resize(nu, hSize[0]);
  for (int i = 0; i < uSize[0]; ++i) JRel[0](i, hSize[0] - uSize[0] + i) = 1;
}

// C is made to hang on K: K's pose relative to C is accumulated along K's chain of frames
// of reference, which must reach C without a cycle.
void RigidBody::reverseFrameForKinematics() {
  Vec3 r = K->getRelativePosition();
  SqrMat3 A = K->getRelativeOrientation();
  std::unordered_set<const Frame *> seen{K};
  for (Frame *X = K->getFrameOfReference();; X = static_cast<FixedRelativeFrame *>(X)->getFrameOfReference()) {
    auto *P = dynamic_cast<FixedRelativeFrame *>(X);
    if (!P || P->getParent() != this || !seen.insert(P).second)
      throwError("(RigidBody::init): the frames of reference of the frame for kinematics \"" + K->getName() +
                 "\" do not lead to the frame C");
    const SqrMat3 &AP = P->getRelativeOrientation();
    const Vec3 &rP = P->getRelativePosition();
    Vec3 rn;
    SqrMat3 An;
    for (int i = 0; i < 3; ++i) {
      rn(i) = rP(i);
      for (int k = 0; k < 3; ++k) {
        rn(i) += AP(i, k) * r(k);
        for (int j = 0; j < 3; ++j) An(i, j) += AP(i, k) * A(k, j);
      }
    }
    r = rn;
    A = An;
    if (P == C) break;
  }
  SqrMat3 AT;
  Vec3 rC;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) AT(i, j) = A(j, i);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) rC(i) -= AT(i, k) * r(k);
  C->setRelativeOrientation(AT);
  C->setRelativePosition(rC);
  C->setFrameOfReference(K);
  K->setRelativeOrientation(SqrMat3(EYE));
  K->setRelativePosition(Vec3());
}

void RigidBody::sizeKinematics() {
  if (fPrPK) {
    const int n = fPrPK->getArg1Size();
    qTRel.resize(n);
    uTRel.resize(n);
    qdTRel.resize(n);
    PJTT.resize(n);
    dPJTT.resize(n);
  }
  if (fAPK) {
    const int n = fAPK->getArg1Size();
    qRRel.resize(n);
    uRRel.resize(n);
    qdRRel.resize(n);
    PJRR.resize(n);
    dPJRR.resize(n);
  }
  if (updSize) calcSize();
  for (int j = 0; j < 2; ++j) {
    const int n = j == 0 ? nu : 6;
    PJT[j].resize(n);
    PJR[j].resize(n);
  }
  for (int i = 0; i < 3; ++i) {
    PJT[1](i, i) = 1;
    PJR[1](i, 3 + i) = 1;
  }
  jRel.resize(nu);
  AWRPJT.resize(nu);
  AWFPJR.resize(nu);
}

// Velocities of rotation that are angular-velocity coordinates: a rotation of the state by
// three angles maps them to the derivatives of its angles; the Jacobian of rotation is
// then the identity.
void RigidBody::transformRotationCoordinates() {
  auto *state = dynamic_cast<StateDependentFunction<RotMat3> *>(fAPK);
  if (!state || generalizedVelocityOfRotation == derivativeOfGeneralizedPositionOfRotation) return;
  auto *three = dynamic_cast<RotationAboutThreeAxes<VecV> *>(state->getFunction());
  if (!three) throwError("(RigidBody::init): coordinate transformation only valid for spatial rotations");
  fTR = generalizedVelocityOfRotation == coordinatesOfAngularVelocityWrtFrameOfReference
            ? three->getMappingFunction()
            : three->getTransformedMappingFunction();
  if (!fTR) throwError("(RigidBody::init): coordinate transformation not yet available for current rotation");
  fTR->setParent(this);
  fTR->setDynamicSystemSolver(dynamicSystemSolver);
  TR.resize(3, 3);
  constJR = constjR = true;
  PJRR = Mat3xV(3, EYE);
  placeJacobian(PJRR, iuR, PJR[0]);
}

// Jacobians and time derivatives that the functions declare constant are computed once.
void RigidBody::fixConstants() {
  auto *stateTranslation = dynamic_cast<StateDependentFunction<Vec3> *>(fPrPK);
  auto *stateRotation = dynamic_cast<StateDependentFunction<RotMat3> *>(fAPK);
  stateT = stateTranslation ? stateTranslation->getFunction() : nullptr;
  stateR = stateRotation ? stateRotation->getFunction() : nullptr;
  transformRotationCoordinates();
  findInPlaceForms();
  if (fPrPK) takeConstantJacobians(*fPrPK, qTRel, iuT, PJT[0], constJT, PJTT, constjT, PjhT);
  if (fAPK && !fTR) takeConstantJacobians(*fAPK, qRRel, iuR, PJR[0], constJR, PJRR, constjR, PjhR);
}

namespace {

// The in-place Jacobians of a function of the state alone, seen through its adaptor.
template <class Ret>
InPlaceJacobians *inPlaceJacobiansOf(Function<Ret(VecV, double)> *f) {
  auto *state = dynamic_cast<StateDependentFunction<Ret> *>(f);
  return state ? dynamic_cast<InPlaceJacobians *>(state->getFunction()) : nullptr;
}

}

void RigidBody::findInPlaceForms() {
  inPlaceT = inPlaceJacobiansOf(fPrPK);
  inPlaceR = inPlaceJacobiansOf(fAPK);
  inPlaceTR = dynamic_cast<InPlaceMatrixValue *>(fTR);
}

void RigidBody::plot() {
  if (glimraBody && getPlotFeature(glimra)) {
    auto *body = static_cast<Glimra::RigidBody *>(glimraBody.get());
    body->append(poseRow(getTime(), glimraFrameOfReference->evalPosition(), glimraFrameOfReference->evalOrientation()));
  }
  Body::plot();
}

} // namespace Jorvak
