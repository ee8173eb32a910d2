#include "kernel/contours/planar_contour.h"

#include <cmath>

#include "kernel/bodies/frame.h"
#include "kernel/contours/point.h"
#include "kernel/contours/shape_xml.h"
#include "kernel/core/object_factory.h"

using talvix::Mat3x2;
using talvix::Vec2;
using talvix::Vec3;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PlanarContour)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SpatialContour)

namespace {

Vec3 crossEz(const Vec3 &a) { return Vec3({a(1), -a(0), 0}); }

double norm(const Vec3 &a) { return std::sqrt(a(0) * a(0) + a(1) * a(1) + a(2) * a(2)); }

template <class F>
F *contourFunction(xercesc::DOMElement *element) {
  xercesc::DOMElement *e = getRequiredChild(element, jorvakNamespace % "contourFunction");
  xercesc::DOMElement *f = e->getFirstElementChild();
  if (!f) throw Plexary::DOMEvalException("A function element is expected here.", e);
  return ObjectFactory::createAndInit<F>(f);
}

Vec3 column(const Mat3x2 &M, int c) { return Vec3({M(0, c), M(1, c), M(2, c)}); }

} // namespace

PlanarContour::PlanarContour(const std::string &name, Frame *R) : RigidContour(name, R) {}
PlanarContour::~PlanarContour() = default;

void PlanarContour::setContourFunction(Function<Vec3(double)> *f) {
  funcCrPC.reset(f);
  f->setParent(this);
  f->setName("Contour");
}

void PlanarContour::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  etaNodes = shape_xml::required<std::vector<double>>(element, "nodes");
  setContourFunction(contourFunction<Function<Vec3(double)>>(element));
  shape_xml::optional(element, "open", open);
}

void PlanarContour::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    if (etaNodes.size() < 2) throwError("(PlanarContour::init): Size of etaNodes must be greater than 1.");
    if (!funcCrPC) throwError("(PlanarContour::init): no contour function given.");
  }
  RigidContour::init(stage, config);
  if (funcCrPC) funcCrPC->init(stage, config);
}

Vec3 PlanarContour::evalWn(const Vec2 &zeta) {
  const talvix::SqrMat3 &A = reference().evalOrientation();
  const Vec3 ezR({A(0, 2), A(1, 2), A(2, 2)});
  const Vec3 u = evalWu(zeta);
  return Vec3({u(1) * ezR(2) - u(2) * ezR(1), u(2) * ezR(0) - u(0) * ezR(2), u(0) * ezR(1) - u(1) * ezR(0)});
}

bool PlanarContour::isZetaOutside(const Vec2 &zeta) {
  return open && (zeta(0) < etaNodes.front() || zeta(0) > etaNodes.back());
}

Vec3 PlanarContour::evalKrPS(const Vec2 &zeta) { return (*funcCrPC)(zeta(0)); }
Vec3 PlanarContour::evalKs(const Vec2 &zeta) { return funcCrPC->parDer(zeta(0)); }
Vec3 PlanarContour::evalKt(const Vec2 &) { return zero3; }
Vec3 PlanarContour::evalParDer1Ks(const Vec2 &zeta) { return funcCrPC->parDerDirDer(1.0, zeta(0)); }
Vec3 PlanarContour::evalParDer1Kt(const Vec2 &) { return zero3; }
Vec3 PlanarContour::evalKn(const Vec2 &zeta) { return crossEz(evalKu(zeta)); }

Vec3 PlanarContour::evalParDer1Kn(const Vec2 &zeta) {
  const Vec3 a = crossEz(evalKs(zeta)), b = crossEz(evalParDer1Ks(zeta));
  const double n = norm(a), n3 = std::pow(n, 3.0), ab = a(0) * b(0) + a(1) * b(1) + a(2) * b(2);
  return Vec3({b(0) / n - a(0) * ab / n3, b(1) / n - a(1) * ab / n3, b(2) / n - a(2) * ab / n3});
}

double PlanarContour::getCurvature(const Vec2 &zeta) {
  const Vec3 d = funcCrPC->parDer(zeta(0)), dd = funcCrPC->parDerDirDer(1.0, zeta(0));
  const Vec3 c({d(1) * dd(2) - d(2) * dd(1), d(2) * dd(0) - d(0) * dd(2), d(0) * dd(1) - d(1) * dd(0)});
  return norm(c) / std::pow(norm(d), 3.0);
}

SpatialContour::SpatialContour(const std::string &name, Frame *R) : RigidContour(name, R) {}
SpatialContour::~SpatialContour() = default;

void SpatialContour::setContourFunction(Function<Vec3(Vec2)> *f) {
  funcCrPC.reset(f);
  f->setParent(this);
  f->setName("Contour");
}

void SpatialContour::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  etaNodes = shape_xml::required<std::vector<double>>(element, "etaNodes");
  xiNodes = shape_xml::required<std::vector<double>>(element, "xiNodes");
  setContourFunction(contourFunction<Function<Vec3(Vec2)>>(element));
  shape_xml::optional(element, "openEta", openEta);
  shape_xml::optional(element, "openXi", openXi);
}

void SpatialContour::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    if (etaNodes.size() < 2) throwError("(SpatialContour::init): Size of etaNodes must be greater than 1.");
    if (xiNodes.size() < 2) throwError("(SpatialContour::init): Size of xiNodes must be greater than 1.");
    if (!funcCrPC) throwError("(SpatialContour::init): no contour function given.");
  }
  RigidContour::init(stage, config);
  if (funcCrPC) funcCrPC->init(stage, config);
}

bool SpatialContour::isZetaOutside(const Vec2 &zeta) {
  return (openEta && (zeta(0) < etaNodes.front() || zeta(0) > etaNodes.back())) ||
         (openXi && (zeta(1) < xiNodes.front() || zeta(1) > xiNodes.back()));
}

namespace {
const Vec2 &dirEta() {
  static const Vec2 d({1, 0});
  return d;
}
const Vec2 &dirXi() {
  static const Vec2 d({0, 1});
  return d;
}
} // namespace

Vec3 SpatialContour::evalKrPS(const Vec2 &zeta) { return (*funcCrPC)(zeta); }
Vec3 SpatialContour::evalKs(const Vec2 &zeta) { return column(funcCrPC->parDer(zeta), 0); }
Vec3 SpatialContour::evalKt(const Vec2 &zeta) { return column(funcCrPC->parDer(zeta), 1); }
Vec3 SpatialContour::evalParDer1Ks(const Vec2 &zeta) { return column(funcCrPC->parDerDirDer(dirEta(), zeta), 0); }
Vec3 SpatialContour::evalParDer2Ks(const Vec2 &zeta) { return column(funcCrPC->parDerDirDer(dirXi(), zeta), 0); }
Vec3 SpatialContour::evalParDer1Kt(const Vec2 &zeta) { return column(funcCrPC->parDerDirDer(dirEta(), zeta), 1); }
Vec3 SpatialContour::evalParDer2Kt(const Vec2 &zeta) { return column(funcCrPC->parDerDirDer(dirXi(), zeta), 1); }

double SpatialContour::getCurvature(const Vec2 &) { throwError("(SpatialContour::getCurvature): not implemented"); }

ContourInterpolation::ContourInterpolation(const std::string &name, int contourParameters_, int numberOfPoints_)
    : Contour(name), contourParameters(contourParameters_), numberOfPoints(numberOfPoints_) {}
ContourInterpolation::~ContourInterpolation() = default;

ContourQuad::ContourQuad(const std::string &name) : ContourInterpolation(name, 2, 4) { iPoints.assign(4, nullptr); }
ContourQuad::~ContourQuad() = default;

double ContourQuad::computePointWeight(const Vec2 &zeta, int i) {
  const double a = zeta(0), b = zeta(1);
  switch (i) {
    case 0: return (1 - a) * (1 - b);
    case 1: return a * (1 - b);
    case 2: return a * b;
    case 3: return (1 - a) * b;
    default: return 0;
  }
}

double ContourQuad::computePointWeight(const Vec2 &zeta, int i, int j) {
  const double a = zeta(0), b = zeta(1);
  const bool da = j == 0;
  switch (i) {
    case 0: return da ? -(1 - b) : -(1 - a);
    case 1: return da ? 1 - b : -a;
    case 2: return da ? b : a;
    case 3: return da ? -b : 1 - a;
    default: return 0;
  }
}

} // namespace Jorvak
