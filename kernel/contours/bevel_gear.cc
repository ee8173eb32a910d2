#include "kernel/contours/bevel_gear.h"

#include <cmath>
#include <sstream>

#include "kernel/contours/shape_xml.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "kernel/numerics/root_finders.h"
#include "visualisation/gears.h"

using talvix::Vec2;
using talvix::Vec3;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, BevelGear)

namespace {

// The generating crown gear's flank point (a, c, e) at the roll angle phi of the crown gear
// and xi, with its first and second derivatives in phi and its first derivative in xi.
struct Crown {
  double a, c, e;
  double a1, c1, e1;    // d/dphi
  double a2, c2, e2;    // d2/dphi2
  double ax, cx, ex;    // d/dxi
  Crown(double R0, double alpha, double beta, double phi, double xi, int iota) {
    const double sa = std::sin(alpha), ca = std::cos(alpha);
    const double psi = phi - beta, sp = std::sin(psi), cp = std::cos(psi), tp = sp / cp;
    const double sf = std::sin(phi), cf = std::cos(phi);
    // The position along the crown gear's flank line.
    const double l = (R0 * sf / cp + xi * tp) * sa;
    a = xi * sp + R0 * sf - l * sa * cp;
    c = iota * l * ca;
    e = xi * cp + R0 * cf + l * sa * sp;
    const double l1 = sa * (R0 * std::cos(beta) + xi) / (cp * cp);
    a1 = e - l1 * sa * cp;
    c1 = iota * l1 * ca;
    e1 = l1 * sa * sp + l * sa * cp - xi * sp - R0 * sf;
    const double l2 = 2 * l1 * tp;
    e2 = -e + l2 * sa * sp + 2 * l1 * sa * cp;
    a2 = e1 - l2 * sa * cp + l1 * sa * sp;
    c2 = iota * l2 * ca;
    const double lx = sa * tp;
    ax = sp - lx * sa * cp;
    cx = iota * lx * ca;
    ex = cp + lx * sa * sp;
  }
};

// The crown gear's point of the flank selected on g at (eta, xi).
Crown crownOf(const BevelGear &g, const Vec2 &zeta) {
  return Crown(g.getConeDistance(), g.getPressureAngle(), g.getHelixAngle(), -zeta(0) * std::sin(g.getPitchAngle()),
               zeta(1), g.getFlank());
}

} // namespace

BevelGear::BevelGear(const std::string &name, Frame *R) : GearContour(name, R) {}
BevelGear::~BevelGear() = default;

void BevelGear::initializeUsingXML(xercesc::DOMElement *element) {
  GearContour::initializeUsingXML(element);
  shape_xml::optional(element, "pitchAngle", pitchAngle);
  if (auto body = shape_xml::coloredBody<Glimra::BevelGear>(element)) glimraRigidBody = body;
}

void BevelGear::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    halfToothAngle = (M_PI / 2 - backlash * std::cos(helixAngle) / module) / numberOfTeeth;
    pitchRadius = numberOfTeeth * module / std::cos(helixAngle) * 0.5;
    coneDistance = pitchRadius / std::sin(pitchAngle);
    apexHeight = std::sqrt(coneDistance * coneDistance - pitchRadius * pitchRadius);
    const double b = width;
    for (int q = 0; q < 2; ++q) {
      const int iota = q == 0 ? 1 : -1;
      const double x1 = q == 0 ? -module / 2 : module, x2 = q == 0 ? module : -module / 2;
      const double t1 = getEtaMax(x2, b / 2, iota), t2 = getEtaMax(x2, -b / 2, iota);
      const double p1 = getEtaMax(x1, b / 2, iota), p2 = getEtaMax(x1, -b / 2, iota);
      if (p2 >= p1) {
        tauMaxOuter[q] = -p1, tauMaxInner[q] = -p2, tauMaxFaceEdge[q] = b / 2;
      } else {
        tauMaxOuter[q] = -p2, tauMaxInner[q] = -p1, tauMaxFaceEdge[q] = -b / 2;
      }
      if (t1 >= t2) {
        tauMinOuter[q] = -t1, tauMinInner[q] = -t2, tauMinFaceEdge[q] = b / 2;
      } else {
        tauMinOuter[q] = -t2, tauMinInner[q] = -t1, tauMinFaceEdge[q] = -b / 2;
      }
    }
  } else if (stage == plotting) {
    if (auto drawn = drawingToAdjust<Glimra::BevelGear>()) {
      copySettingsTo(*drawn);
      drawn->setPitchAngle(pitchAngle);
    }
  }
  GearContour::init(stage, config);
}

double BevelGear::getEtaMax(double x, double y, int iota) {
  Residuum f(x, y, coneDistance, pressureAngle, helixAngle, pitchAngle, iota);
  NewtonMethod newton(&f);
  const DynamicSystemSolver *ds = getDynamicSystemSolver();
  newton.setMaximumNumberOfIterations(ds ? ds->getMaxIter() : 10000);
  newton.setTolerance(ds ? ds->getLocalSolverTolerance() : 1e-10);
  const double eta = newton.solve(0);
  if (newton.getNumberOfIterations() > (ds ? ds->getHighIter() : 1000))
    msg(Warn) << "high number of iterations in BevelGear::getEtaMax: " << newton.getNumberOfIterations() << std::endl;
  // No root: the flank of so few teeth (for this pitch angle) turns back before it reaches
  // that cone, at least at this face end. Said at the gear's element, not as a bare code.
  if (newton.getInfo() != 0) {
    std::ostringstream what;
    what << "a bevel gear of " << numberOfTeeth << " teeth: the roll angle at which flank " << (iota > 0 ? "+1" : "-1")
         << " meets the cone " << std::fabs(x) << (x < 0 ? " below" : " above") << " the pitch cone at the width position "
         << y << " was not found (the Newton solve stopped with status " << newton.getInfo() << " after "
         << newton.getNumberOfIterations()
         << " iterations); the flank may not reach that cone: give more teeth, a larger pitch angle or a narrower face";
    throwError(what.str());
  }
  return eta;
}

BevelGear::Residuum::~Residuum() = default;

double BevelGear::Residuum::operator()(const double &eta) {
  const double phi = -eta * std::sin(delta), psi = phi - beta;
  const double sa = std::sin(alpha), sb = std::sin(beta);
  // The xi that puts the flank point at the width position y.
  const double xi = (y * std::cos(psi) + R0 * std::sin(phi) * sa * sa * sb) /
                    (std::cos(beta) * std::cos(psi) - sa * sa * sb * std::sin(psi));
  const Crown k(R0, alpha, beta, phi, xi, iota);
  const double sd = std::sin(delta), cd = std::cos(delta);
  const double q = k.c * cd - k.e * sd;
  const double B = (k.c * sd + k.e * cd) * std::tan(delta) + x / cd;
  return k.a * k.a + q * q - B * B;
}

Vec3 BevelGear::toTooth(double x, double y, double z) const {
  const double theta = 2 * M_PI * tooth / numberOfTeeth - flank * halfToothAngle;
  const double s = std::sin(theta), c = std::cos(theta);
  return Vec3({c * x - s * y, s * x + c * y, z});
}

// The crown gear's point tilted by the pitch angle and turned by the roll angle:
// The crown gear's point tilted by the pitch angle and turned by the roll angle:
// q = c cos(delta) - e sin(delta), X = a cos(eta) - q sin(eta), Y = a sin(eta) + q cos(eta),
// Z = c sin(delta) + e cos(delta) - h; its n-th derivative in eta (n <= 2) by Leibniz' rule,
// with d/deta = -sin(delta) d/dphi on (a, c, e).
Vec3 BevelGear::etaDerivative(const Vec2 &zeta, int n) const {
  const double eta = zeta(0);
  const Crown k = crownOf(*this, zeta);
  const double sd = std::sin(pitchAngle), cd = std::cos(pitchAngle), se = std::sin(eta), ce = std::cos(eta);
  const double a[3] = {k.a, -sd * k.a1, sd * sd * k.a2}, c[3] = {k.c, -sd * k.c1, sd * sd * k.c2},
               e[3] = {k.e, -sd * k.e1, sd * sd * k.e2};
  // The derivatives of cos(eta) and sin(eta), and the binomial coefficients.
  const double cosd[3] = {ce, -se, -ce}, sind[3] = {se, ce, -se}, binomial[3][3] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 1}};
  double X = 0, Y = 0;
  for (int j = 0; j <= n; ++j) {
    const double an = a[n - j], qn = c[n - j] * cd - e[n - j] * sd, b = binomial[n][j];
    X += b * (an * cosd[j] - qn * sind[j]);
    Y += b * (an * sind[j] + qn * cosd[j]);
  }
  return toTooth(X, Y, c[n] * sd + e[n] * cd - (n == 0 ? apexHeight : 0));
}

Vec3 BevelGear::evalKrPS(const Vec2 &zeta) { return etaDerivative(zeta, 0); }
Vec3 BevelGear::evalKs(const Vec2 &zeta) { return etaDerivative(zeta, 1); }
Vec3 BevelGear::evalParDer1Ks(const Vec2 &zeta) { return etaDerivative(zeta, 2); }

Vec3 BevelGear::evalKt(const Vec2 &zeta) {
  const double eta = zeta(0);
  const Crown k = crownOf(*this, zeta);
  const double sd = std::sin(pitchAngle), cd = std::cos(pitchAngle), se = std::sin(eta), ce = std::cos(eta);
  const double qx = k.cx * cd - k.ex * sd;
  return toTooth(k.ax * ce - qx * se, k.ax * se + qx * ce, k.cx * sd + k.ex * cd);
}

Vec3 BevelGear::evalParDer2Ks(const Vec2 &) { return Vec3(); }
Vec3 BevelGear::evalParDer1Kt(const Vec2 &) { return Vec3(); }
Vec3 BevelGear::evalParDer2Kt(const Vec2 &) { return Vec3(); }

} // namespace Jorvak
