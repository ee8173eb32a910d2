#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_NURBS_CONTOUR_SETTINGS_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_NURBS_CONTOUR_SETTINGS_H

// The settings that the NURBS contours read from their element and check at preInit: those of
// the planar curves and those of the spatial surfaces (private to the module's contours).

#include <memory>
#include <string>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

#include "modules/flexiblebody/contours/nurbs_surface_fit.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END
namespace Glimra {
class DynamicNurbsCurve;
class DynamicNurbsSurface;
}

namespace JorvakFlexibleBody {

class NodeBasedBody;

namespace contour_detail {

// References to a contour's settings.
struct SpatialNurbsSettings {
  bool &interpolation;
  std::vector<std::vector<int>> &nodeNumbers;
  std::vector<double> &etaKnotVector, &xiKnotVector;
  int &etaDegree, &xiDegree;
  bool &openEta, &openXi;
};

// Reads the children of the module's namespace (nodeNumbers required, the others optional,
// an absent one keeps the setting); the drawing when "enableGlimra" is given, else null.
std::shared_ptr<Glimra::DynamicNurbsSurface> readSpatialNurbsSettings(xercesc::DOMElement *element,
                                                                       const SpatialNurbsSettings &s);

// Empty when the settings fit the body (then layout holds the surfaces' layout); otherwise the
// message "(<who>::init): ..." of what is wrong: a grid without rows or columns or with rows
// of unequal length, a node the body lacks, degrees that the grid cannot carry, direct knots
// too few or unsorted, interpolation open in eta but closed in xi.
std::string spatialLayoutProblem(const std::string &who, const SpatialNurbsSettings &s, const NodeBasedBody &body,
                                 SurfaceFit &layout);

// References to a planar contour's settings.
struct PlanarNurbsSettings {
  bool &interpolation;
  std::vector<int> &nodeNumbers;
  std::vector<double> &knotVector;
  int &degree;
  bool &open;
};

// Reads the children of the module's namespace (nodeNumbers required); the drawing when
// "enableGlimra" is given, else null.
std::shared_ptr<Glimra::DynamicNurbsCurve> readPlanarNurbsSettings(xercesc::DOMElement *element,
                                                                   const PlanarNurbsSettings &s);

// Empty when the settings fit the body (then layout holds the curves' layout); otherwise the
// message "(<who>::init): ..." of what is wrong: a node the body lacks, fewer than 2 nodes, a
// degree the nodes cannot carry, direct knots too few or unsorted.
std::string planarLayoutProblem(const std::string &who, const PlanarNurbsSettings &s, const NodeBasedBody &body,
                                CurveFit &layout);

} // namespace contour_detail
} // namespace JorvakFlexibleBody

#endif
