// The contours of this folder that models create from XML, registered once under their
// class names in the module's namespace.
#include "kernel/core/object_factory.h"
#include "modules/flexiblebody/contours/flexible_planar_ffr_nurbs_contour.h"
#include "modules/flexiblebody/contours/flexible_planar_nurbs_contour.h"
#include "modules/flexiblebody/contours/flexible_spatial_ffr_nurbs_contour.h"
#include "modules/flexiblebody/contours/flexible_spatial_nurbs_contour.h"
#include "modules/flexiblebody/contours/nodes_contour.h"
#include "modules/flexiblebody/namespace.h"

namespace JorvakFlexibleBody {

JORVAK_OBJECTFACTORY_REGISTERCLASS(flexibleBodyNamespace, FlexiblePlanarNurbsContour)
JORVAK_OBJECTFACTORY_REGISTERCLASS(flexibleBodyNamespace, FlexiblePlanarFfrNurbsContour)
JORVAK_OBJECTFACTORY_REGISTERCLASS(flexibleBodyNamespace, FlexibleSpatialNurbsContour)
JORVAK_OBJECTFACTORY_REGISTERCLASS(flexibleBodyNamespace, FlexibleSpatialFfrNurbsContour)
JORVAK_OBJECTFACTORY_REGISTERCLASS(flexibleBodyNamespace, NodesContour)

} // namespace JorvakFlexibleBody
