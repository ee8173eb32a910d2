#include "kernel/contours/cylindrical_gear.h"

#include <algorithm>
#include <cmath>

#include "kernel/contours/rigid_contour.h"
#include "kernel/contours/shape_xml.h"
#include "kernel/core/object_factory.h"
#include "visualisation/gears.h"

using talvix::Vec2;
using talvix::Vec3;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, CylindricalGear)

namespace {

// Rz(phi) x, and its first and second derivatives with respect to phi.
Vec3 turn(double c, double s, const Vec3 &x) { return Vec3({c * x(0) - s * x(1), s * x(0) + c * x(1), x(2)}); }
Vec3 turnD1(double c, double s, const Vec3 &x) { return Vec3({-s * x(0) - c * x(1), c * x(0) - s * x(1), 0}); }
Vec3 turnD2(double c, double s, const Vec3 &x) { return Vec3({-c * x(0) + s * x(1), -s * x(0) - c * x(1), 0}); }

} // namespace

struct CylindricalGear::RackPoint {
  Vec3 p, pEta, pXi;
  double ce, se; // the wheel turned by eta
  double cp, sp; // flank `flank` of tooth `tooth`
};

CylindricalGear::CylindricalGear(const std::string &name, Frame *R) : GearContour(name, R) {}
CylindricalGear::~CylindricalGear() = default;

void CylindricalGear::initializeUsingXML(xercesc::DOMElement *element) {
  GearContour::initializeUsingXML(element);
  shape_xml::optional(element, "externalToothed", externalToothed);
  // 0 or less: no rim given, the drawing derives it from the toothing.
  if (shape_xml::optional(element, "outsideRadius", outsideRadius))
    requireFinite(shape_xml::child(element, "outsideRadius"), outsideRadius);
  if (auto body = shape_xml::coloredBody<Glimra::CylindricalGear>(element)) glimraRigidBody = body;
}

void CylindricalGear::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    const double cb = std::cos(helixAngle);
    halfToothAngle = (M_PI / 2 - sigma() * backlash * cb / module) / numberOfTeeth;
    pitchRadius = module * numberOfTeeth / (2 * cb);
    const double alphaT = std::atan(std::tan(pressureAngle) / cb);
    signedHalfWidth = helixAngle >= 0 ? width / 2 : -width / 2;
    // The flanks run from the base circle (a ring's from its tip circle, inside its pitch
    // circle, where that lies beyond the base circle) out to r0 + m.
    const double rb = pitchRadius * std::cos(alphaT), ra = pitchRadius + module;
    const double rFrom = externalToothed ? rb : std::max(rb, pitchRadius - module);
    etaMaxOuter[0] = getEtaMax(rFrom, signedHalfWidth);
    etaMaxInner[0] = getEtaMax(rFrom, -signedHalfWidth);
    etaMaxOuter[1] = getEtaMax(ra, -signedHalfWidth);
    etaMaxInner[1] = getEtaMax(ra, signedHalfWidth);
  } else if (stage == plotting) {
    if (auto drawn = drawingToAdjust<Glimra::CylindricalGear>()) {
      copySettingsTo(*drawn);
      drawn->setExternalToothed(externalToothed);
      drawn->setOutsideRadius(outsideRadius);
    }
  }
  GearContour::init(stage, config);
}

double CylindricalGear::getEtaMax(double r, double b) const {
  const double sa = std::sin(pressureAngle), ca = std::cos(pressureAngle);
  const double sb = std::sin(helixAngle), cb = std::cos(helixAngle);
  const double r0 = pitchRadius;
  const double e = (cb * ca) * (cb * ca);
  const double mq = -2 * ca * cb * (b * ca * sb + r0 * sa);
  const double C = (r0 * r0 - r * r) * ((sb * sa) * (sb * sa) + cb * cb) + (sb * ca) * (sb * ca) * b * b +
                   2 * b * r0 * sa * sb * ca;
  // At the base circle the root is double: rounding may push the discriminant below zero.
  const double D = std::fabs(mq * mq - 4 * e * C);
  return 0.5 * std::fabs(mq + std::sqrt(D)) / e / r0;
}

bool CylindricalGear::flankReaches(const Vec2 &zeta, double tolerance) const {
  // eta is a rolling angle on the pitch circle. Spur flanks reach as far in every transverse
  // plane; a helical pair's contact runs across the face, where the pair kinematics place its
  // point, and is bounded by what the flank reaches anywhere on the face.
  const double eta = flank * zeta(0), within = tolerance / pitchRadius;
  return eta >= -etaMaxOuter[0] - within && eta <= etaMaxOuter[1] + within;
}

CylindricalGear::RackPoint CylindricalGear::rackPoint(const Vec2 &zeta) const {
  const double eta = zeta(0), S = sigma() * zeta(1), s = sigma();
  const double sa = std::sin(pressureAngle), ca = std::cos(pressureAngle);
  const double sb = std::sin(helixAngle), cb = std::cos(helixAngle), tb = std::tan(helixAngle);
  const double r0 = pitchRadius, iota = flank;
  // Where the rack flank touches the wheel, along the rack's flank line.
  const double v = -(r0 * eta / cb + S * tb) * sa;
  const double vEta = -r0 * sa / cb, vXi = -s * tb * sa;
  RackPoint k;
  k.p = Vec3({-r0 * eta - v * sa * cb - S * sb, iota * v * ca - r0, -v * sa * sb + S * cb});
  k.pEta = Vec3({-r0 - vEta * sa * cb, iota * vEta * ca, -vEta * sa * sb});
  k.pXi = Vec3({-vXi * sa * cb - s * sb, iota * vXi * ca, -vXi * sa * sb + s * cb});
  k.ce = std::cos(eta);
  k.se = std::sin(eta);
  const double psi = 2 * M_PI * tooth / numberOfTeeth - iota * halfToothAngle;
  k.cp = std::cos(psi);
  k.sp = std::sin(psi);
  return k;
}

Vec3 CylindricalGear::evalKrPS(const Vec2 &zeta) {
  const RackPoint k = rackPoint(zeta);
  return turn(k.cp, k.sp, turn(k.ce, k.se, k.p));
}

Vec3 CylindricalGear::evalKs(const Vec2 &zeta) {
  const RackPoint k = rackPoint(zeta);
  return turn(k.cp, k.sp, turnD1(k.ce, k.se, k.p) + turn(k.ce, k.se, k.pEta));
}

Vec3 CylindricalGear::evalKt(const Vec2 &zeta) {
  const RackPoint k = rackPoint(zeta);
  return turn(k.cp, k.sp, turn(k.ce, k.se, k.pXi));
}

Vec3 CylindricalGear::evalParDer1Ks(const Vec2 &zeta) {
  const RackPoint k = rackPoint(zeta);
  return turn(k.cp, k.sp, turnD2(k.ce, k.se, k.p) + 2 * turnD1(k.ce, k.se, k.pEta));
}

// The rack point is affine in both parameters: the mixed derivative comes from the turning
// by eta alone (zero for spur teeth, whose pXi is the axis).
Vec3 CylindricalGear::evalParDer2Ks(const Vec2 &zeta) {
  const RackPoint k = rackPoint(zeta);
  return turn(k.cp, k.sp, turnD1(k.ce, k.se, k.pXi));
}

Vec3 CylindricalGear::evalParDer1Kt(const Vec2 &zeta) { return evalParDer2Ks(zeta); }
Vec3 CylindricalGear::evalParDer2Kt(const Vec2 &) { return Vec3(); }

} // namespace Jorvak
