/*
 * Builds the scene nodes of a NURBS curve once and afterwards refills only its control points and
 * colours. The constructor checks the knots against the point count, then the row layout, and
 * stores the verdict in valid; update does nothing unless it is true. The coordinate node precedes
 * the switch in the separator because Inventor shapes use the coordinates set by nodes traversed
 * before them.
 */
#include "viewer/dynamic_nurbs_curve.h"

#include <Inventor/nodes/SoCoordinate4.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoNurbsCurve.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include "viewer/bad_data_report.h"
#include "viewer/dynamic_nurbs_rows.h"
#include "visualisation/dynamic_nurbs.h"

namespace GlimraGUI {

DynamicNurbsCurve::DynamicNurbsCurve(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem,
                                     SoGroup *soParent, int ind)
    : DynamicColoredBody(obj, parentItem, soParent, ind, true),
      dynamicNurbsCurve(std::static_pointer_cast<Glimra::DynamicNurbsCurve>(obj)) {
  setIconFile("nurbscurve.svg");
  const int rows = dynamicNurbsCurve->getRows();
  const long long n = dynamicNurbsCurve->getNumberOfControlPoints();
  const std::vector<double> knots = dynamicNurbsCurve->getKnotVector();
  std::string fault = DynamicNurbsRows::knotFault("", knots.size(), n);
  // Skipped after a knot fault, so the report names the first mismatch alone.
  if (fault.empty())
    fault = DynamicNurbsRows::rowFault(*dynamicNurbsCurve, n);
  valid = fault.empty();
  if (!valid)
    reportBadData(visualObject, fault + "; the curve is not drawn");
  // A file of dynamic bodies alone must play too, so they report their rows like the others.
  resetAnimRange(rows, rows >= 2 ? dynamicNurbsCurve->getRow(1)[0] - dynamicNurbsCurve->getRow(0)[0] : 0);

  controlPointCoord = new SoCoordinate4;
  controlPointCoord->point.setNum(0);
  objectSeparator->addChild(controlPointCoord);
  nurbsSwitch = new SoSwitch;
  // Hidden at first, since no row has been written into the coordinates yet.
  nurbsSwitch->whichChild = SO_SWITCH_NONE;
  objectSeparator->addChild(nurbsSwitch);
  objectSeparator->addChild(outLineSwitch);
  // Leaves only after the coordinate node and switch exist, so their getters return real nodes for
  // a rejected body too.
  if (!valid)
    return;
  controlPoints = static_cast<int>(n);
  // Sizes both colour lists to one entry per control point, matching the points that each row
  // supplies.
  materialNode->diffuseColor.setNum(controlPoints);
  materialNode->specularColor.setNum(controlPoints);
  auto *curve = new SoNurbsCurve;
  curve->numControlPoints = controlPoints;
  DynamicNurbsRows::setKnots(curve->knotVector, knots);
  nurbsSwitch->addChild(curve);
}

DynamicNurbsCurve::~DynamicNurbsCurve() { dynamicNurbsCurve.reset(); }

double DynamicNurbsCurve::update() {
  if (!valid)
    return 0;
  return DynamicNurbsRows::showFrame(
    *dynamicNurbsCurve, visualObject, controlPoints,
    {controlPointCoord, nurbsSwitch, materialNode, diffuseColor[0], minimalColorValue, maximalColorValue},
    rowErrorReported, "curve");
}

}
