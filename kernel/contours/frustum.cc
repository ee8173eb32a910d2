#include "kernel/contours/frustum.h"

#include <cmath>

#include "kernel/contours/rigid_contour.h"
#include "kernel/contours/shape_util.h"
#include "kernel/contours/shape_xml.h"
#include "kernel/core/object_factory.h"
#include "kernel/utils/utils.h"
#include "visualisation/frustum.h"

using talvix::Vec2;
using talvix::Vec3;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, Frustum)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PlaneWithFrustum)

Frustum::Frustum(const std::string &name, Frame *R) : RigidContour(name, R) {}
Frustum::Frustum(const std::string &name, const Vec2 &r_, double h_, Frame *R) : RigidContour(name, R), r(r_), h(h_) {}
Frustum::Frustum(const std::string &name, const Vec2 &r_, double h_, bool outCont_, Frame *R)
    : RigidContour(name, R), r(r_), h(h_), outCont(outCont_) {}
Frustum::~Frustum() = default;

void Frustum::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  r(0) = shape_xml::Xml::requiredAtLeast(element, "baseRadius", 0);
  r(1) = shape_xml::Xml::requiredAtLeast(element, "topRadius", 0);
  h = shape_xml::required<double>(element, "height");
  // The flag is the presence of the element; its content is not read.
  outCont = shape_xml::child(element, "solid") != nullptr;
  if (auto body = shape_xml::coloredBody<Glimra::Frustum>(element)) glimraRigidBody = body;
}

namespace {
// The drawn frustum has its base circle at its local z = -height and its top at z = 0; this
// places the base at R's y = 0 and the top at y = h. The inner radii stay 0: always solid.
void placeFrustumDrawing(Glimra::Frustum &drawn, const Vec2 &r, double h) {
  drawn.setInitialTranslation(0, h, 0);
  drawn.setInitialRotation(3 * M_PI / 2, 0, 0);
  drawn.setBaseRadius(r(0));
  drawn.setTopRadius(r(1));
  drawn.setHeight(h);
}
} // namespace

void Frustum::init(InitStage stage, const InitConfigSet &config) {
  if (stage == plotting)
    if (auto drawn = drawingToAdjust<Glimra::Frustum>()) placeFrustumDrawing(*drawn, r, h);
  RigidContour::init(stage, config);
}

Vec2 Frustum::evalZeta(const Vec3 &WrP) {
  const Vec3 K = shape_util::inFrameNow(reference(), WrP);
  return Vec2({std::sqrt(K(0) * K(0) + K(2) * K(2)), ArcTan(K(2), K(0))});
}

PlanarFrustum::PlanarFrustum(const std::string &name) : RigidContour(name) {}
PlanarFrustum::~PlanarFrustum() = default;

void PlanarFrustum::init(InitStage stage, const InitConfigSet &config) {
  if (stage == plotting)
    if (auto drawn = drawingToAdjust<Glimra::Frustum>()) placeFrustumDrawing(*drawn, r, h);
  RigidContour::init(stage, config);
}

PlaneWithFrustum::PlaneWithFrustum(const std::string &name, Frame *R) : RigidContour(name, R) {}
PlaneWithFrustum::PlaneWithFrustum(const std::string &name, double rOnPlane, double rOnTop, double height, double rho_,
                                   Frame *R)
    : RigidContour(name, R), rFrustumOnPlane(rOnPlane), rFrustumOnTop(rOnTop), hFrustum(height), rho(rho_) {}
PlaneWithFrustum::~PlaneWithFrustum() = default;

void PlaneWithFrustum::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  rFrustumOnPlane = shape_xml::Xml::requiredAtLeast(element, "baseRadius", 0);
  rFrustumOnTop = shape_xml::Xml::requiredAtLeast(element, "topRadius", 0);
  hFrustum = shape_xml::required<double>(element, "height");
  rho = shape_xml::Xml::requiredAtLeast(element, "roundingRadius", 0);
  // The settings inside enableGlimra are not read: the frustum is drawn in the default colours.
  if (shape_xml::child(element, "enableGlimra")) enableGlimra();
}

void PlaneWithFrustum::enableGlimra() {
  auto drawn = Glimra::ObjectFactory::create<Glimra::Frustum>();
  drawn->setBaseRadius(rFrustumOnPlane);
  drawn->setTopRadius(rFrustumOnTop);
  if (hFrustum < 0) {
    // Turned inside out: show the inner surface too.
    drawn->setInnerBaseRadius(rFrustumOnPlane);
    drawn->setInnerTopRadius(rFrustumOnTop);
  }
  drawn->setHeight(hFrustum);
  drawn->setInitialRotation(0, M_PI / 2, 0);
  drawn->setInitialTranslation(hFrustum, 0, 0);
  glimraRigidBody = drawn;
}

} // namespace Jorvak
