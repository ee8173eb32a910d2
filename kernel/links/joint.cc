/*
 * Connects two frames along chosen force and moment directions, where each of the two groups
 * follows either a set-valued law (a constraint) or a single-valued one (a spring or damper). In
 * preInit, init picks the matching update methods and gives the set-valued groups their rows,
 * forces before moments. From then on the size of iFM and iMM decides the path: constrained groups
 * go through g, gd, W and wb and take their loads from la, the others evaluate their law and enter
 * h. InverseKineticsJoint adds the matrix b, built from a body's Jacobians.
 */
#include "kernel/links/joint.h"

#include "kernel/bodies/body.h"
#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/laws/constitutive_laws.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/utils/rotation.h"
#include "xmlhelper/dom.h"
#include "kernel/core/owned.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, Joint)

namespace {
const char *const smallAnglesWarning =
    ": Evaluation of generalized relative angles using 'smallAngles' is only valid if all angles are small.\n"
    "Please consider to turn on 'integrateGeneralizedRelativeVelocityOfRotation' if this does not hold in your case.";
const char *const cardanWarning =
    ": Evaluation of generalized relative angles using 'cardan' angles is only valid if the momentDirection is along "
    "an axis and the other rotations are 0.\n"
    "- if momentDirection is along the x-axis, angles around x-axis from -180° to +180° are valid if the angles "
    "around y- and z-axis is 0.\n"
    "- if momentDirection is along the y-axis, angles around y-axis from  -90° to  +90° are valid if the angles "
    "around x- and z-axis is 0.\n"
    "- if momentDirection is along the z-axis, angles around z-axis from -180° to +180° are valid if the angles "
    "around x- and y-axis is 0.\n"
    "Please consider to turn on 'integrateGeneralizedRelativeVelocityOfRotation' if the above does not hold in your "
    "case.";

// Both ends are inclusive, so RangeV(0, -1) has size 0. An empty iFM or iMM is how the methods
// below recognize a group that has no constraint rows.
int rangeSize(const RangeV &r) { return r.end() - r.start() + 1; }

Vec3 crossProduct(const Vec3 &a, const Vec3 &b) {
  Vec3 c;
  c(0) = a(1) * b(2) - a(2) * b(1);
  c(1) = a(2) * b(0) - a(0) * b(2);
  c(2) = a(0) * b(1) - a(1) * b(0);
  return c;
}

// The law inside a law element (its first child), created for the wanted interface.
GeneralizedForceLaw *readLaw(xercesc::DOMElement *e) {
  auto *l = e->getFirstElementChild();
  if (!l) throw Plexary::DOMEvalException("A law element is expected here.", e);
  return ObjectFactory::createAndInit<GeneralizedForceLaw>(l);
}
}

Joint::Joint(const std::string &name) : FloatingFrameLink(name) {}

// The joint owns its two laws and the two impact laws that init creates; the pointers that were
// not set are null, which delete accepts.
Joint::~Joint() {
  delete ffl;
  delete fml;
  delete fifl;
  delete fiml;
}

void Joint::setForceLaw(GeneralizedForceLaw *law) {
  install(ffl, law, this, nullptr, "law");
}

void Joint::setMomentLaw(GeneralizedForceLaw *law) {
  install(fml, law, this, nullptr, "law");
}

// Set mid-run (a host's setter), a direction changes the rows of W the solver may keep.
void Joint::setForceDirection(const Mat3xV &dir) {
  forceDir <<= dir;
  if (dynamicSystemSolver) dynamicSystemSolver->constraintParametersChanged();
}

void Joint::setMomentDirection(const Mat3xV &dir) {
  momentDir <<= dir;
  if (dynamicSystemSolver) dynamicSystemSolver->constraintParametersChanged();
}

void Joint::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  FloatingFrameLink::setDynamicSystemSolver(sys);
  // The impact laws exist only for set-valued groups and only after preInit, hence the null test.
  for (Element *l : {static_cast<Element *>(ffl), static_cast<Element *>(fml), static_cast<Element *>(fifl),
                     static_cast<Element *>(fiml)})
    if (l) l->setDynamicSystemSolver(sys);
}

void Joint::initializeUsingXML(xercesc::DOMElement *element) {
  FloatingFrameLink::initializeUsingXML(element);
  auto child = [element](const char *name) {
    return Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % name);
  };
  // Parallel directions of one joint make its constraints dependent: the solver would fail singular.
  if (auto *e = child("forceDirection")) {
    readDirectionMatrix(e, forceDir);
    requireIndependentDirections(e, forceDir);
  }
  if (auto *e = child("forceLaw")) setForceLaw(readLaw(e));
  if (auto *e = child("momentDirection")) {
    readDirectionMatrix(e, momentDir);
    requireIndependentDirections(e, momentDir);
  }
  if (auto *e = child("momentLaw")) setMomentLaw(readLaw(e));
  if (auto *e = child("integrateGeneralizedRelativeVelocityOfRotation"))
    integrateGeneralizedRelativeVelocityOfRotation = Plexary::wrapElement(e)->getText<bool>();
  if (auto *e = child("angleMode")) {
    // This relies on integrateGeneralizedRelativeVelocityOfRotation having been read just above;
    // keep that order, or the check would see the old value.
    if (integrateGeneralizedRelativeVelocityOfRotation)
      throw Plexary::DOMEvalException(
          "'angleMode' is only allowed (and used) if 'integrateGeneralizedRelativeVelocityOfRotation' is false.", e);
    const std::string s = getUnquotedTextOrEmpty(e);
    if (s == "smallAngles")
      angleMode = smallAngles;
    else if (s == "cardan")
      angleMode = cardan;
    else
      throw Plexary::DOMEvalException("Unknown 'angleMode' '" + s + "'", e);
  }
  if (auto *e = child("disableAngleWarning")) disableAngleWarning = Plexary::wrapElement(e)->getText<bool>();
}

void Joint::init(InitStage stage, const InitConfigSet &config) {
  const int nF = forceDir.cols(), nM = momentDir.cols();
  if (stage == preInit) {
    // A set-valued part locks its directions at impacts, whatever its own law.
    if (ffl && ffl->isSetValued()) {
      // Deleting the previous impact law first lets preInit run again without leaking it.
      delete fifl;
      fifl = new BilateralImpact;
      fifl->setParent(this);
      updatelaF_ = &Joint::updatelaFM;
      // Constraint rows of the forces come first: with two force directions and one moment
      // direction, iFM is 0..1 and iMM becomes 2..2.
      iFM = RangeV(0, nF - 1);
    } else if (ffl)
      updatelaF_ = &Joint::updatelaFS;
    else if (nF > 0)
      throwError("No force law is given!");
    else
      updatelaF_ = &Joint::updatelaF0;
    // Taken after iFM is settled, since the moment rows start right behind the force rows. With a
    // force spring this is 0, and the moment rows start at 0.
    const int nFM = rangeSize(iFM);
    if (fml && fml->isSetValued()) {
      delete fiml;
      fiml = new BilateralImpact;
      fiml->setParent(this);
      updatelaM_ = &Joint::updatelaMM;
      iMM = RangeV(nFM, nFM + nM - 1);
    } else if (fml)
      updatelaM_ = &Joint::updatelaMS;
    else if (nM > 0)
      throwError("No moment law is given!");
    else
      updatelaM_ = &Joint::updatelaM0;
    // The angle modes matter just when angles are computed from the orientation; integrated
    // angles, joints without moment directions and InverseKineticsJoint skip these checks.
    if (!integrateGeneralizedRelativeVelocityOfRotation && !dynamic_cast<InverseKineticsJoint *>(this) && nM > 0) {
      if (nM > 1 && angleMode == cardan)
        throwError(
            "Evaluation of generalized relative angles using 'cardan' angles with more than one momentDirection is "
            "not useful.\nPlease switch to 'integrateGeneralizedRelativeVelocityOfRotation' = true or use "
            "'smallAngles' if possible.");
      if (!disableAngleWarning)
        msg(Warn) << getPath() << (angleMode == cardan ? cardanWarning : smallAnglesWarning) << std::endl;
    }
  } else if (stage == unknownStage) {
    // RF and RM both span every constraint row, though updateW fills just the iFM columns of RF
    // and the iMM columns of RM. laSize must therefore be known before this stage.
    RF = Mat3xV(laSize);
    RM = Mat3xV(laSize);
  }
  FloatingFrameLink::init(stage, config);
  for (Element *l : {static_cast<Element *>(ffl), static_cast<Element *>(fml), static_cast<Element *>(fifl),
                     static_cast<Element *>(fiml)})
    if (l) l->init(stage, config);
}

// A joint with a constrained force group and a moment spring answers true here and in
// isSingleValued as well; the two are not opposites.
bool Joint::isSetValued() const {
  if (ffl && ffl->isSetValued()) return true;
  return fml && fml->isSetValued();
}

bool Joint::hasInequalityLaws() const {
  // A single-valued law does not count, even if it acts one-sidedly, because it adds no constraint
  // row.
  for (const GeneralizedForceLaw *l : {ffl, fml})
    if (l && l->isSetValued() && !l->isBilateral()) return true;
  return false;
}

bool Joint::isSingleValued() const {
  if (ffl && !ffl->isSetValued()) return true;
  return fml && !fml->isSetValued();
}

void Joint::calcxSize() {
  // One state per moment direction holds the integrated relative angle; updatexd supplies its
  // rate.
  if (integrateGeneralizedRelativeVelocityOfRotation) xSize = momentDir.cols();
}
// The five sizes below must agree, because la, g, gd and the solver's factors are indexed with the
// same row numbers.
void Joint::calclaSize(int) { laSize = setValuedSize(); }
void Joint::calcgSize(int) { gSize = setValuedSize(); }
void Joint::calcgdSize(int) { gdSize = setValuedSize(); }
void Joint::calcrFactorSize(int) { rFactorSize = setValuedSize(); }
void Joint::calccorrSize(int) { corrSize = setValuedSize(); }

// Two moment directions leave one free axis a (normal to both): the rotational positions are
// then the tilt of a, a × (R·a) with R the second frame's orientation against the first, on
// the moment directions. To first order in the tilt they are the small-angle ones, and their
// rates are the relative angular velocity on the moment directions however far the joint has
// turned about a; the small-angle ones of a joint turned by α about a are those rates turned
// by α, so that at α beyond 90° a projection's Newton step from the rates moved the positions
// away from the constraint (a closing revolute joint of a loop).
VecV Joint::tiltAboutFreeAxis() {
  // The two directions must be independent, as their cross product is divided by its length below.
  // For directions x and y, a is z; a tilt of 0.01 about x turns a into about (0, -0.01, 1), and a
  // × (R·a) gives (0.01, 0, 0), so the result is (0.01, 0).
  const Mat3xV &D = evalGlobalMomentDirection();
  Vec3 a = crossProduct(Vec3({D(0, 0), D(1, 0), D(2, 0)}), Vec3({D(0, 1), D(1, 1), D(2, 1)}));
  const double length = std::sqrt(a(0) * a(0) + a(1) * a(1) + a(2) * a(2));
  for (int r = 0; r < 3; ++r) a(r) /= length;
  const SqrMat3 &A0 = frame[0]->evalOrientation(), &A1 = frame[1]->evalOrientation();
  // R·a = A1·A0ᵀ·a in the world's coordinates.
  Vec3 local, turned;
  // A0ᵀ brings a into the coordinates of the first frame; A1 then carries it along with the second
  // frame back into the world.
  for (int r = 0; r < 3; ++r) local(r) = A0(0, r) * a(0) + A0(1, r) * a(1) + A0(2, r) * a(2);
  for (int r = 0; r < 3; ++r) turned(r) = A1(r, 0) * local(0) + A1(r, 1) * local(1) + A1(r, 2) * local(2);
  const Vec3 tilt = crossProduct(a, turned);
  VecV out(2);
  for (int c = 0; c < 2; ++c) out(c) = D(0, c) * tilt(0) + D(1, c) * tilt(1) + D(2, c) * tilt(2);
  return out;
}

VecV Joint::evalGeneralizedRelativePositionOfRotation() {
  if (integrateGeneralizedRelativeVelocityOfRotation) return FloatingFrameLink::evalGeneralizedRelativePositionOfRotation();
  // Two directions in small-angle mode take the tilt instead, which stays usable after large turns
  // about the free axis. One or three directions go on to the angles below.
  if (angleMode == smallAngles && momentDir.cols() == 2) return tiltAboutFreeAxis();
  Vec3 phi;
  if (angleMode == smallAngles)
    phi = AIK2Phi(evalGlobalRelativeOrientation());
  else if (angleMode == cardan)
    phi = AIK2Cardan(evalGlobalRelativeOrientation());
  else
    throwError("Unknonwn angleMode");
  const SqrMat3 &A1 = frame[0]->evalOrientation();
  const Mat3xV &D = evalGlobalMomentDirection();
  Vec3 w;
  // The angles are in coordinates of frame[0], the directions in world coordinates, so the angles
  // are turned first. With frame[0] turned 90° about z, phi = (0.1, 0, 0) becomes (0, 0.1, 0), and
  // a world direction along y reads 0.1.
  for (int r = 0; r < 3; ++r) w(r) = A1(r, 0) * phi(0) + A1(r, 1) * phi(1) + A1(r, 2) * phi(2);
  VecV out(D.cols());
  for (int c = 0; c < D.cols(); ++c) out(c) = D(0, c) * w(0) + D(1, c) * w(1) + D(2, c) * w(2);
  return out;
}

void Joint::updateg() {
  if (rangeSize(iFM) > 0 || rangeSize(iMM) > 0) {
    const VecV &q = evalGeneralizedRelativePosition();
    // iFM and iMM number the constraint rows, iF and iM the entries of the relative position. They
    // differ when one group is a spring: with a force spring, g(0) takes q(iM.start()).
    for (int k = 0; k < rangeSize(iFM); ++k) g(iFM.start() + k) = q(iF.start() + k);
    for (int k = 0; k < rangeSize(iMM); ++k) g(iMM.start() + k) = q(iM.start() + k);
  }
}

void Joint::updategd() {
  if (rangeSize(iFM) > 0 || rangeSize(iMM) > 0) {
    const VecV &v = evalGeneralizedRelativeVelocity();
    for (int k = 0; k < rangeSize(iFM); ++k) gd(iFM.start() + k) = v(iF.start() + k);
    for (int k = 0; k < rangeSize(iMM); ++k) gd(iMM.start() + k) = v(iM.start() + k);
  }
}

void Joint::updatexd() {
  if (!integrateGeneralizedRelativeVelocityOfRotation) return;
  const VecV &v = evalGeneralizedRelativeVelocity();
  // The states start at 0 while the rotational velocities start behind the translational ones,
  // hence the offset iM.start().
  for (int k = 0; k < xd.size(); ++k) xd(k) = v(iM.start() + k);
}

// Runs the variant chosen in preInit: from the law, from la, or none for a joint without force
// directions. The flag is cleared afterwards, so that later reads use the stored lambdaF.
void Joint::updatelaF() {
  (this->*updatelaF_)();
  updlaF = false;
}

void Joint::updatelaM() {
  (this->*updatelaM_)();
  updlaM = false;
}

void Joint::updatelaFS() {
  for (int i = 0; i < lambdaF.size(); ++i) {
    const double v = evalGeneralizedRelativeVelocity()(i);
    // The law's value is taken with its own sign, so a restoring law must itself return a negative
    // value for a positive deflection.
    lambdaF(i) = (*ffl)(evalGeneralizedRelativePosition()(i), v);
  }
}

void Joint::updatelaMS() {
  const int nF = forceDir.cols();
  for (int k = 0; k < lambdaM.size(); ++k) {
    // Moment entries follow the nF force entries in the relative coordinates, whether or not the
    // forces are constrained.
    const double v = evalGeneralizedRelativeVelocity()(nF + k);
    lambdaM(k) = (*fml)(evalGeneralizedRelativePosition()(nF + k), v);
  }
}

void Joint::updatelaFM() {
  const Vec &l = evalla();
  for (int i = 0; i < rangeSize(iFM); ++i) lambdaF(i) = l(i);
}

void Joint::updatelaMM() {
  const Vec &l = evalla();
  // In la the offset is the number of constrained force rows, not nF: with three spring-loaded
  // force directions the moments start at l(0).
  const int nFM = rangeSize(iFM);
  for (int k = 0; k < rangeSize(iMM); ++k) lambdaM(k) = l(nFM + k);
}

void Joint::updateW(int j) {
  if (rangeSize(iFM) > 0) {
    const Mat3xV &D = evalGlobalForceDirection();
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < rangeSize(iFM); ++k) RF(r, iFM.start() + k) = D(r, k);
  }
  if (rangeSize(iMM) > 0) {
    const Mat3xV &D = evalGlobalMomentDirection();
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < rangeSize(iMM); ++k) RM(r, iMM.start() + k) = D(r, k);
  }
  // The same directions act with opposite signs on C and on frame[1], so action and reaction
  // balance. updateh uses the same signs.
  addToW(j, 0, &C, RF, RM, -1);
  addToW(j, 1, frame[1], RF, RM, 1);
}

// Requests what updateW(j) will read, the directions in use and the Jacobians of both attachment
// frames, without touching RF, RM or W. An input added to updateW belongs here too.
void Joint::evaluateInputsOfW(int j) {
  if (rangeSize(iFM) > 0) evalGlobalForceDirection();
  if (rangeSize(iMM) > 0) evalGlobalMomentDirection();
  for (Frame *at : {static_cast<Frame *>(&C), frame[1]}) {
    at->evalJacobianOfTranslation(j);
    at->evalJacobianOfRotation(j);
  }
}

void Joint::updateh(int j) {
  // A constrained group leaves its vector at zero here, because its load already acts through W
  // and la; adding it to h as well would count it twice.
  fh.init(0);
  mh.init(0);
  if (rangeSize(iFM) == 0) {
    const VecV &l = evallaF();
    const Mat3xV &D = evalGlobalForceDirection();
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < l.size(); ++c) fh(r) += D(r, c) * l(c);
  }
  if (rangeSize(iMM) == 0) {
    const VecV &l = evallaM();
    const Mat3xV &D = evalGlobalMomentDirection();
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < l.size(); ++c) mh(r) += D(r, c) * l(c);
  }
  addToh(j, 0, &C, fh, mh, -1);
  addToh(j, 1, frame[1], fh, mh, 1);
}

void Joint::updatewb() {
  // wb holds the part of the relative acceleration that does not depend on the unknown
  // accelerations; without constraint rows there is nothing to add.
  if (rangeSize(iFM) == 0 && rangeSize(iMM) == 0) return;
  const Vec3 &vrelW = evalGlobalRelativeVelocity();
  const Vec3 &omrel = evalGlobalRelativeAngularVelocity();
  const Vec3 &omF = C.evalAngularVelocity();
  if (rangeSize(iFM) > 0) {
    const Vec3 &j2 = frame[1]->evalGyroscopicAccelerationOfTranslation();
    const Vec3 &jF = C.evalGyroscopicAccelerationOfTranslation();
    Vec3 a;
    for (int r = 0; r < 3; ++r) a(r) = j2(r) - jF(r);
    Vec3 c = crossProduct(omF, vrelW);
    // The cross product enters twice for translation. With omF = (0, 0, 2) and vrelW = (0, 3, 0)
    // it is (-6, 0, 0), doubled (-12, 0, 0), so a force direction along x gains +12.
    for (int r = 0; r < 3; ++r) c(r) *= 2;
    const Mat3xV &D = evalGlobalForceDirection();
    for (int k = 0; k < rangeSize(iFM); ++k)
      wb(iFM.start() + k) += D(0, k) * (a(0) - c(0)) + D(1, k) * (a(1) - c(1)) + D(2, k) * (a(2) - c(2));
  }
  if (rangeSize(iMM) > 0) {
    const Vec3 &j2 = frame[1]->evalGyroscopicAccelerationOfRotation();
    const Vec3 &jF = C.evalGyroscopicAccelerationOfRotation();
    // For rotation the cross product enters once, unlike the doubled term of the translation.
    const Vec3 c = crossProduct(omF, omrel);
    const Mat3xV &D = evalGlobalMomentDirection();
    for (int k = 0; k < rangeSize(iMM); ++k) {
      double s = 0;
      for (int r = 0; r < 3; ++r) s += D(r, k) * (j2(r) - jF(r) - c(r));
      wb(iMM.start() + k) += s;
    }
  }
}

// ---- Set-valued solution -------------------------------------------------------------------

// ---- InverseKineticsJoint --------------------------------------------------------------

InverseKineticsJoint::InverseKineticsJoint(const std::string &name) : Joint(name) {}

InverseKineticsJoint::~InverseKineticsJoint() = default;

void InverseKineticsJoint::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    const int nM = momentDir.cols();
    x.ref(Vec(nM), RangeV(0, nM - 1));
  }
  Joint::init(stage, config);
}

// Sizes are assigned before the state exists: the Jacobian's shape, never its evaluation.
void InverseKineticsJoint::calcbSize() {
  // Without a body bSize is left as it is, and updateb returns early as well.
  if (body) bSize = body->getPJT().cols();
}

void InverseKineticsJoint::updateb() {
  if (!body) return;
  const Mat3xV &JT = body->evalPJT();
  const Mat3xV &JR = body->evalPJR();
  for (int i = 0; i < bSize; ++i)
    for (int k = 0; k < 3; ++k) {
      // Transposed on the way: column i of the Jacobians becomes row i of b, with translation in
      // columns 0 to 2 and rotation in 3 to 5.
      b(i, k) = JT(k, i);
      b(i, 3 + k) = JR(k, i);
    }
}

} // namespace Jorvak
