/*
 * Computes points and tangents on the flanks of a crown gear, and the range of tooth angles in
 * which a tooth can mesh. The preInit stage derives the half tooth angle and the pitch radius,
 * then solves for four limit angles. A flank evaluation builds its vector for one flank and lets
 * toFlank turn it to the selected tooth, so it needs preInit to have run and depends on the
 * inherited tooth and flank.
 */
#include "kernel/contours/planar_gear.h"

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

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PlanarGear)

PlanarGear::PlanarGear(const std::string &name, Frame *R) : GearContour(name, R) {}
PlanarGear::~PlanarGear() = default;

void PlanarGear::initializeUsingXML(xercesc::DOMElement *element) {
  GearContour::initializeUsingXML(element);
  height = shape_xml::Xml::requiredAbove(element, "height", 0);
  if (auto body = shape_xml::coloredBody<Glimra::PlanarGear>(element)) glimraRigidBody = body;
}

void PlanarGear::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    // The backlash term equals backlash / (2 * pitchRadius), so each flank gives up half the
    // backlash along the pitch circle. Without backlash, 40 teeth give pi / 80 = 0.0393 rad.
    halfToothAngle = (M_PI / 2 - backlash / module * std::cos(helixAngle)) / numberOfTeeth;
    pitchRadius = numberOfTeeth * module / std::cos(helixAngle) * 0.5;
    const double w = width;
    // These solves read pitchRadius and must follow its assignment.
    const double A = getPhiMax(module, 0.5 * w), D = getPhiMax(module, -0.5 * w);
    const double E = getPhiMax(-module, 0.5 * w), F = getPhiMax(-module, -0.5 * w);
    // The outer limit is the larger tip angle. With helix angle zero that is D, from the smaller
    // radius at -w/2.
    if (A >= D)
      phiMaxOuter = A, phiMaxInner = D, phiMaxFaceEdge = 0.5 * w;
    else
      phiMaxOuter = D, phiMaxInner = A, phiMaxFaceEdge = -0.5 * w;
    // At the root the outer limit is the smaller angle, so the comparison is reversed.
    if (F >= E)
      phiMinOuter = E, phiMinInner = F, phiMinFaceEdge = 0.5 * w;
    else
      phiMinOuter = F, phiMinInner = E, phiMinFaceEdge = -0.5 * w;
  } else if (stage == plotting) {
    if (auto drawn = drawingToAdjust<Glimra::PlanarGear>()) {
      copySettingsTo(*drawn);
      drawn->setHeight(height);
    }
  }
  GearContour::init(stage, config);
}

double PlanarGear::getPhiMax(double h, double b) {
  Residuum f(h, b, pitchRadius, pressureAngle, helixAngle);
  NewtonMethod newton(&f);
  const DynamicSystemSolver *ds = getDynamicSystemSolver();
  newton.setMaximumNumberOfIterations(ds ? ds->getMaxIter() : 10000);
  newton.setTolerance(ds ? ds->getLocalSolverTolerance() : 1e-10);
  const double sa = std::sin(pressureAngle), ca = std::cos(pressureAngle);
  // The start value is the exact root for b = 0 and helix angle zero. With 40 teeth, h = module
  // and a pressure angle of 20 degrees it is atan(0.1556) = 0.154 rad.
  const double phi = newton.solve(std::atan(2 * h / (numberOfTeeth * sa * ca * module)));
  if (newton.getNumberOfIterations() > (ds ? ds->getHighIter() : 1000))
    msg(Warn) << "high number of iterations in PlanarGear::getPhiMax: " << newton.getNumberOfIterations()
              << std::endl;
  if (newton.getInfo() != 0) {
    std::ostringstream what;
    what << "a planar gear of " << numberOfTeeth << " teeth: the tooth angle at which the flank point at tooth height "
         << h << " and face position " << b << " is in mesh was not found (the Newton solve stopped with status "
         << newton.getInfo() << " after " << newton.getNumberOfIterations() << " iterations)";
    throwError(what.str());
  }
  return phi;
}

PlanarGear::Residuum::~Residuum() = default;

double PlanarGear::Residuum::operator()(const double &x) {
  const double sa = std::sin(alpha), ca = std::cos(alpha), sb = std::sin(beta), cb = std::cos(beta);
  // For beta = 0 this reduces to (r0 + b) sin x - h / (sa ca) cos x.
  return r0 * cb * std::sin(x) + b * std::sin(x + beta) -
         (h / (sa * ca)) * (cb * std::cos(x + beta) + sa * sa * sb * std::sin(x + beta));
}

Vec3 PlanarGear::toFlank(double x, double y, double z) const {
  const double phi = 2 * M_PI * tooth / numberOfTeeth + flank * halfToothAngle;
  const double s = std::sin(phi), c = std::cos(phi);
  return Vec3({c * x + s * z, y, -s * x + c * z});
}

Vec3 PlanarGear::evalKrPS(const Vec2 &zeta) {
  const double eta = zeta(0), xi = zeta(1);
  const double sa = std::sin(pressureAngle), ca = std::cos(pressureAngle);
  const double sb = std::sin(helixAngle), cb = std::cos(helixAngle);
  // With flank = -1 a positive eta leads down towards the root, as only the y term changes sign.
  return toFlank(xi * sb - eta * sa * cb, flank * eta * ca, pitchRadius + eta * sa * sb + xi * cb);
}

Vec3 PlanarGear::evalKs(const Vec2 &) {
  const double sa = std::sin(pressureAngle), ca = std::cos(pressureAngle);
  return toFlank(-sa * std::cos(helixAngle), flank * ca, sa * std::sin(helixAngle));
}

Vec3 PlanarGear::evalKt(const Vec2 &) { return toFlank(std::sin(helixAngle), 0, std::cos(helixAngle)); }

} // namespace Jorvak
