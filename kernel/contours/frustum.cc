#include "kernel/contours/frustum.h"

#include <cmath>

#include "kernel/contours/shape_util.h"
#include "kernel/contours/shape_xml.h"
#include "kernel/core/object_factory.h"
#include "kernel/utils/utils.h"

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
  r(0) = shape_xml::required<double>(element, "baseRadius");
  r(1) = shape_xml::required<double>(element, "topRadius");
  h = shape_xml::required<double>(element, "height");
  // The flag is the presence of the element; its content is not read.
  outCont = shape_xml::child(element, "solid") != nullptr;
}

Vec2 Frustum::evalZeta(const Vec3 &WrP) {
  const Vec3 K = shape_util::inFrameNow(reference(), WrP);
  return Vec2({std::sqrt(K(0) * K(0) + K(2) * K(2)), ArcTan(K(2), K(0))});
}

PlanarFrustum::PlanarFrustum(const std::string &name) : RigidContour(name) {}
PlanarFrustum::~PlanarFrustum() = default;

PlaneWithFrustum::PlaneWithFrustum(const std::string &name, Frame *R) : RigidContour(name, R) {}
PlaneWithFrustum::PlaneWithFrustum(const std::string &name, double rOnPlane, double rOnTop, double height, double rho_,
                                   Frame *R)
    : RigidContour(name, R), rFrustumOnPlane(rOnPlane), rFrustumOnTop(rOnTop), hFrustum(height), rho(rho_) {}
PlaneWithFrustum::~PlaneWithFrustum() = default;

void PlaneWithFrustum::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  rFrustumOnPlane = shape_xml::required<double>(element, "baseRadius");
  rFrustumOnTop = shape_xml::required<double>(element, "topRadius");
  hFrustum = shape_xml::required<double>(element, "height");
  rho = shape_xml::required<double>(element, "roundingRadius");
}

} // namespace Jorvak
