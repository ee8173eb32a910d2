/*
 * Makes the drawing objects of the NURBS contours: both createGlimra methods pass themselves as
 * settings to one template, which creates the object through the visualisation factory, applies
 * the settings and returns it under shared ownership.
 */
#include "modules/flexiblebody/contours/glimra_dynamic_nurbs.h"

#include "visualisation/dynamic_nurbs.h"
#include "visualisation/object_factory.h"

namespace JorvakFlexibleBody {

namespace {

template <class T>
std::shared_ptr<T> made(const Jorvak::GlimraColoredBody &settings) {
  auto object = Glimra::ObjectFactory::create<T>();
  settings.initializeObject(object);
  return object;
}

} // namespace

std::shared_ptr<Glimra::DynamicNurbsSurface> GlimraDynamicNurbsSurface::createGlimra() const {
  return made<Glimra::DynamicNurbsSurface>(*this);
}

std::shared_ptr<Glimra::DynamicNurbsCurve> GlimraDynamicNurbsCurve::createGlimra() const {
  return made<Glimra::DynamicNurbsCurve>(*this);
}

} // namespace JorvakFlexibleBody
