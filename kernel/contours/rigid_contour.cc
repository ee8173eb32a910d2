/*
 * Turns geometry described in the coordinates of R into world quantities and supplies defaults
 * that a shape need not write itself. A world evaluation first asks the matching K quantity, which
 * a shape may override, then rotates it with R's current orientation; the velocity terms are cross
 * products with R's angular velocity. Missing basic quantities end in an error, while the unit
 * frame and its derivatives are built from the tangents. The frame of reference has to be resolved
 * before anything is evaluated, and the drawing joins its parent's group before poses are appended
 * to it.
 */
#include "kernel/contours/rigid_contour.h"

#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/bodies/body.h"
#include "kernel/core/namespace.h"
#include "kernel/core/system_membership.h"
#include "visualisation/group.h"
#include "visualisation/rigid_body.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

namespace {

Vec3 cross(const Vec3 &a, const Vec3 &b) {
  return Vec3({a(1) * b(2) - a(2) * b(1), a(2) * b(0) - a(0) * b(2), a(0) * b(1) - a(1) * b(0)});
}

double dot(const Vec3 &a, const Vec3 &b) { return a(0) * b(0) + a(1) * b(1) + a(2) * b(2); }

double norm(const Vec3 &a) { return std::sqrt(dot(a, a)); }

// Derivative of a/|a| for the derivative da of a.
Vec3 derivativeOfNormalized(const Vec3 &a, const Vec3 &da) {
  // The length is a divisor here, so a must not be the zero vector.
  const double n = norm(a);
  const double n3 = std::pow(n, 3.0);
  const double ad = dot(a, da);
  Vec3 r(NONINIT);
  // Quotient rule: the second term removes the part of da along a, because a unit vector can only
  // turn. With a = (2, 0, 0) and da = (1, 3, 0), n = 2, n3 = 8 and ad = 2, which gives (1/2 - 4/8,
  // 3/2, 0) = (0, 1.5, 0).
  for (int i = 0; i < 3; ++i) r(i) = da(i) / n - a(i) * ad / n3;
  return r;
}

}

RigidContour::RigidContour(const std::string &name, Frame *R_) : Contour(name), R(R_) {}

RigidContour::~RigidContour() = default;

void RigidContour::initializeUsingXML(xercesc::DOMElement *element) {
  Contour::initializeUsingXML(element);
  // Only the path is stored, to be looked up in init(). Without the child element, the frame given
  // to the constructor stays in use.
  if (auto *e = Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % "frameOfReference"))
    saved_frameOfReference = Plexary::wrapElement(e)->getAttribute("ref");
}

void RigidContour::setFrameOfReference(Frame *frame) {
  // Both checks come before the assignment, so a refused frame leaves the old one in place. The
  // second check has no effect until the contour belongs to a body, which is why init() repeats
  // it.
  refuseOtherSystemsWhereGiven(*this, {{frame, "frame"}});
  refuseFrameOffItsBody(frame);
  R = frame;
}

// A parent that is not a body, or no parent at all, puts no restriction on the frame here.
void RigidContour::refuseFrameOffItsBody(const Frame *frame) const {
  if (auto *body = dynamic_cast<const Body *>(parent)) refuseFrameOutsideBody(*this, *body, frame);
}

void RigidContour::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    // A stored path takes precedence over a frame set directly. The checks follow the lookup so
    // that they see the frame finally used.
    if (!saved_frameOfReference.empty()) R = getByPath<Frame>(saved_frameOfReference);
    refuseOtherSystems(*this, dynamicSystemSolver, {{R, "frame"}});
    refuseFrameOffItsBody(R);
  } else if (stage == plotting) {
    if (getPlotFeature(glimra) && glimraRigidBody) {
      // A parent without a group of contour drawings (its own drawing off) shows none.
      std::shared_ptr<Glimra::Group> group = parent ? parent->getContoursGlimraGrp() : nullptr;
      // Dropping the drawing when there is no group also makes plot() skip its rows, since plot()
      // tests the same pointer.
      if (group) {
        glimraRigidBody->setName(name);
        group->addObject(glimraRigidBody);
      } else
        glimraRigidBody.reset();
    }
  }
  Contour::init(stage, config);
}

void RigidContour::plot() {
  if (getPlotFeature(glimra) && glimraRigidBody) {
    Frame &F = reference();
    // One row per call, holding the time and R's pose. The shape itself stays constant in R, so
    // moving the body is enough.
    glimraRigidBody->append(poseRow(getTime(), F.evalPosition(), F.evalOrientation()));
  }
  Contour::plot();
}

ContourFrame *RigidContour::createContourFrame(const std::string &name) {
  // R is handed on as it stands, without the null check of reference().
  return new FloatingRelativeContourFrame(name, Vec3(), SqrMat3(EYE), R);
}

void RigidContour::kNotImplemented(const char *operation) const {
  throwError(std::string("(RigidContour::") + operation + "): Not implemented.");
}

// The evaluations and plot() reach R through this check, so a contour without a frame fails with
// its name instead of dereferencing null.
Frame &RigidContour::reference() const {
  if (!R) throwError("(RigidContour::eval): contour \"" + name + "\" has no frame of reference");
  return *R;
}

Vec3 RigidContour::toWorld(const Vec3 &K) {
  const SqrMat3 &A = reference().evalOrientation();
  Vec3 W(NONINIT);
  for (int i = 0; i < 3; ++i) W(i) = A(i, 0) * K(0) + A(i, 1) * K(1) + A(i, 2) * K(2);
  return W;
}

// W must already be in world coordinates, like the angular velocity it is crossed with.
Vec3 RigidContour::rotating(const Vec3 &W) { return cross(reference().evalAngularVelocity(), W); }

Vec3 RigidContour::evalPosition(const Vec2 &zeta) {
  // K is evaluated before R's orientation and position are asked, the same order as in the other
  // world quantities.
  const Vec3 K = evalKrPS(zeta);
  const Vec3 W = toWorld(K);
  const Vec3 &WrOR = reference().evalPosition();
  return Vec3({WrOR(0) + W(0), WrOR(1) + W(1), WrOR(2) + W(2)});
}

Vec3 RigidContour::evalWs(const Vec2 &zeta) { return toWorld(evalKs(zeta)); }
Vec3 RigidContour::evalWt(const Vec2 &zeta) { return toWorld(evalKt(zeta)); }
Vec3 RigidContour::evalWu(const Vec2 &zeta) { return toWorld(evalKu(zeta)); }
Vec3 RigidContour::evalWv(const Vec2 &zeta) { return toWorld(evalKv(zeta)); }
Vec3 RigidContour::evalWn(const Vec2 &zeta) { return toWorld(evalKn(zeta)); }
Vec3 RigidContour::evalParDer1Wn(const Vec2 &zeta) { return toWorld(evalParDer1Kn(zeta)); }
Vec3 RigidContour::evalParDer2Wn(const Vec2 &zeta) { return toWorld(evalParDer2Kn(zeta)); }
Vec3 RigidContour::evalParDer1Wu(const Vec2 &zeta) { return toWorld(evalParDer1Ku(zeta)); }
Vec3 RigidContour::evalParDer2Wu(const Vec2 &zeta) { return toWorld(evalParDer2Ku(zeta)); }
Vec3 RigidContour::evalParDer1Wv(const Vec2 &zeta) { return toWorld(evalParDer1Kv(zeta)); }
Vec3 RigidContour::evalParDer2Wv(const Vec2 &zeta) { return toWorld(evalParDer2Kv(zeta)); }
// A point fixed to the body moves with vO + omega x r, so its velocity changes along a surface
// parameter by omega x the tangent. The three Part terms below apply the same product to the unit
// vectors: their rate of change at fixed zeta.
Vec3 RigidContour::evalParWvCParEta(const Vec2 &zeta) { return rotating(evalWs(zeta)); }
Vec3 RigidContour::evalParWvCParXi(const Vec2 &zeta) { return rotating(evalWt(zeta)); }
Vec3 RigidContour::evalParWnPart(const Vec2 &zeta) { return rotating(evalWn(zeta)); }
Vec3 RigidContour::evalParWuPart(const Vec2 &zeta) { return rotating(evalWu(zeta)); }
Vec3 RigidContour::evalParWvPart(const Vec2 &zeta) { return rotating(evalWv(zeta)); }

// These three have no default. kNotImplemented() does not return, so no value is needed after it.
Vec3 RigidContour::evalKrPS(const Vec2 &) { kNotImplemented("evalKrPS"); }
Vec3 RigidContour::evalKs(const Vec2 &) { kNotImplemented("evalKs"); }
Vec3 RigidContour::evalKt(const Vec2 &) { kNotImplemented("evalKt"); }

// Needs a nonzero Ks; a shape whose tangent vanishes somewhere has to override this.
Vec3 RigidContour::evalKu(const Vec2 &zeta) {
  const Vec3 s = evalKs(zeta);
  const double n = norm(s);
  return Vec3({s(0) / n, s(1) / n, s(2) / n});
}

// Completes the right-handed frame u, v, n, so v is perpendicular to u even where Kt is not. With
// Ks = (2, 0, 0) and Kt = (1, 3, 0), u = (1, 0, 0), n = (0, 0, 1) and v = (0, 1, 0).
Vec3 RigidContour::evalKv(const Vec2 &zeta) {
  const Vec3 n = evalKn(zeta);
  return cross(n, evalKu(zeta));
}

// The order Ks x Kt fixes the side the normal points to, so exchanging the parameters of a shape
// flips it. Parallel tangents leave no direction to normalise.
Vec3 RigidContour::evalKn(const Vec2 &zeta) {
  const Vec3 s = evalKs(zeta);
  const Vec3 n = cross(s, evalKt(zeta));
  const double l = norm(n);
  return Vec3({n(0) / l, n(1) / l, n(2) / l});
}

Vec3 RigidContour::evalParDer1Ks(const Vec2 &) { kNotImplemented("evalParDer1Ks"); }
Vec3 RigidContour::evalParDer2Ks(const Vec2 &) { kNotImplemented("evalParDer2Ks"); }
Vec3 RigidContour::evalParDer1Kt(const Vec2 &) { kNotImplemented("evalParDer1Kt"); }
Vec3 RigidContour::evalParDer2Kt(const Vec2 &) { kNotImplemented("evalParDer2Kt"); }

// n = Ks x Kt; dn = dKs x Kt + Ks x dKt. Asked in the order: Kt, Ks, dKt, Ks, Kt, dKs.
Vec3 RigidContour::parDerKn(const Vec2 &zeta, bool second) {
  const Vec3 t = evalKt(zeta);
  const Vec3 s = evalKs(zeta);
  const Vec3 n = cross(s, t);
  const Vec3 dt = second ? evalParDer2Kt(zeta) : evalParDer1Kt(zeta);
  const Vec3 a = cross(evalKs(zeta), dt);
  const Vec3 t2 = evalKt(zeta);
  const Vec3 ds = second ? evalParDer2Ks(zeta) : evalParDer1Ks(zeta);
  const Vec3 b = cross(ds, t2);
  // n goes in unnormalised, together with the derivative of that same unnormalised product;
  // passing the unit normal would give a wrong scale.
  return derivativeOfNormalized(n, Vec3({a(0) + b(0), a(1) + b(1), a(2) + b(2)}));
}

Vec3 RigidContour::parDerKu(const Vec2 &zeta, bool second) {
  const Vec3 s = evalKs(zeta);
  return derivativeOfNormalized(s, second ? evalParDer2Ks(zeta) : evalParDer1Ks(zeta));
}

// The flag picks the parameter: false differentiates along zeta(0), true along zeta(1).
Vec3 RigidContour::evalParDer1Kn(const Vec2 &zeta) { return parDerKn(zeta, false); }
Vec3 RigidContour::evalParDer2Kn(const Vec2 &zeta) { return parDerKn(zeta, true); }
Vec3 RigidContour::evalParDer1Ku(const Vec2 &zeta) { return parDerKu(zeta, false); }
Vec3 RigidContour::evalParDer2Ku(const Vec2 &zeta) { return parDerKu(zeta, true); }

// dv = dn x u + n x du; asked in the order: du, n, u, dn.
Vec3 RigidContour::evalParDer1Kv(const Vec2 &zeta) {
  // The calls are virtual, so a shape's own Ku or Kn and their derivatives are used here. An
  // override of one should agree with the others, or the product rule mixes two frames.
  const Vec3 du = evalParDer1Ku(zeta);
  const Vec3 a = cross(evalKn(zeta), du);
  const Vec3 u = evalKu(zeta);
  const Vec3 b = cross(evalParDer1Kn(zeta), u);
  return Vec3({a(0) + b(0), a(1) + b(1), a(2) + b(2)});
}

Vec3 RigidContour::evalParDer2Kv(const Vec2 &zeta) {
  const Vec3 du = evalParDer2Ku(zeta);
  const Vec3 a = cross(evalKn(zeta), du);
  const Vec3 u = evalKu(zeta);
  const Vec3 b = cross(evalParDer2Kn(zeta), u);
  return Vec3({a(0) + b(0), a(1) + b(1), a(2) + b(2)});
}

} // namespace Jorvak
