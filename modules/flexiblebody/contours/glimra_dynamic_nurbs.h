#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_GLIMRA_DYNAMIC_NURBS_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_GLIMRA_DYNAMIC_NURBS_H

// The drawing settings of the NURBS contours (their "enableGlimra" element: colour,
// transparency, point and line size) and the time-dependent visualisation object they make:
// a surface for the spatial contours, a curve for the planar ones. The object starts without
// knots or control points; its contour fills them in at its plotting stage and appends one
// row of control points per plot step. Errors of the visualisation factory pass unchanged.

#include <memory>

#include "kernel/utils/glimra_settings.h"
#include "modules/flexiblebody/export.h"

namespace Glimra {
class DynamicNurbsCurve;
class DynamicNurbsSurface;
}

namespace JorvakFlexibleBody {

class GlimraDynamicNurbsSurface : public Jorvak::GlimraColoredBody {
 public:
  GlimraDynamicNurbsSurface(const talvix::Vec3 &diffuseColor = talvix::Vec3({-1, 1, 1}), double transparency = 0,
                            double pointSize = 0, double lineWidth = 0)
      : GlimraColoredBody(diffuseColor, transparency, pointSize, lineWidth) {}
  std::shared_ptr<Glimra::DynamicNurbsSurface> createGlimra() const;
};

class GlimraDynamicNurbsCurve : public Jorvak::GlimraColoredBody {
 public:
  GlimraDynamicNurbsCurve(const talvix::Vec3 &diffuseColor = talvix::Vec3({-1, 1, 1}), double transparency = 0,
                          double pointSize = 0, double lineWidth = 0)
      : GlimraColoredBody(diffuseColor, transparency, pointSize, lineWidth) {}
  std::shared_ptr<Glimra::DynamicNurbsCurve> createGlimra() const;
};

} // namespace JorvakFlexibleBody

#endif
