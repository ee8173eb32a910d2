/*
 * Builds the curve node from fixed knots and a fixed number of control points, leaving the points
 * themselves to the per-frame update of the base class.
 */
#include "viewer/objects/dynamic_nurbs_curve.h"

#include <Inventor/nodes/SoNurbsCurve.h>
#include <Inventor/nodes/SoSwitch.h>
#include "viewer/objects/dynamic_nurbs_rows.h"
#include "visualisation/dynamic_nurbs.h"

namespace GlimraGUI {

DynamicNurbsCurve::DynamicNurbsCurve(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem,
                                     SoGroup *soParent, int ind)
    : DynamicNurbsBody(obj, parentItem, soParent, ind, "curve"),
      dynamicNurbsCurve(std::static_pointer_cast<Glimra::DynamicNurbsCurve>(obj)) {
  setIconFile("nurbscurve.svg");
  const long long n = dynamicNurbsCurve->getNumberOfControlPoints();
  const std::vector<double> knots = dynamicNurbsCurve->getKnotVector();
  if (!setUp(DynamicNurbsRows::knotFault("", knots.size(), n), n))
    return;
  // Reached only when counts, knots and first row fit. The node gets no explicit order: it follows
  // from the sizes, so 7 knots with 4 control points make order 3.
  auto *curve = new SoNurbsCurve;
  curve->numControlPoints = controlPoints;
  DynamicNurbsRows::setKnots(curve->knotVector, knots);
  nurbsSwitch->addChild(curve);
}

DynamicNurbsCurve::~DynamicNurbsCurve() { dynamicNurbsCurve.reset(); }

}
