/*
 * Builds the scene nodes of a NURBS surface once and lets update refill its control points and
 * colours from the current row. The constructor runs its checks from the knots of each direction
 * to the total count and the row layout, and the first fault found leaves the body without a
 * surface node. The outcome is kept in valid, which update tests before it hands the nodes to the
 * row code shared with the curve.
 */
#include "viewer/dynamic_nurbs_surface.h"

#include <Inventor/nodes/SoCoordinate4.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoNurbsSurface.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include "viewer/bad_data_report.h"
#include "viewer/dynamic_nurbs_rows.h"
#include "visualisation/dynamic_nurbs.h"

namespace GlimraGUI {

DynamicNurbsSurface::DynamicNurbsSurface(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem,
                                     SoGroup *soParent, int ind)
    : DynamicColoredBody(obj, parentItem, soParent, ind, true),
      dynamicNurbsSurface(std::static_pointer_cast<Glimra::DynamicNurbsSurface>(obj)) {
  setIconFile("nurbssurface.svg");
  const int rows = dynamicNurbsSurface->getRows();
  const long long nu = dynamicNurbsSurface->getNumberOfUControlPoints();
  const long long nv = dynamicNurbsSurface->getNumberOfVControlPoints();
  // A row holds the whole grid: 4 by 5 control points make n 20, which needs rows of 1 + 5 * 20 =
  // 101 values.
  const long long n = nu * nv;
  const std::vector<double> uKnots = dynamicNurbsSurface->getUKnotVector();
  const std::vector<double> vKnots = dynamicNurbsSurface->getVKnotVector();
  // The direction carries its own trailing space because knotFault joins it directly to the words
  // that follow.
  std::string fault = DynamicNurbsRows::knotFault("u ", uKnots.size(), nu);
  if (fault.empty())
    fault = DynamicNurbsRows::knotFault("v ", vKnots.size(), nv);
  // Tested before the row layout, and before n is narrowed to int further down.
  if (fault.empty() && n > Glimra::DynamicNurbs::maxControlPoints)
    fault = std::to_string(n) + " control points are more than a row can hold";
  if (fault.empty())
    fault = DynamicNurbsRows::rowFault(*dynamicNurbsSurface, n);
  valid = fault.empty();
  if (!valid)
    reportBadData(visualObject, fault + "; the surface is not drawn");
  // A file of dynamic bodies alone must play too, so they report their rows like the others.
  resetAnimRange(rows, rows >= 2 ? dynamicNurbsSurface->getRow(1)[0] - dynamicNurbsSurface->getRow(0)[0] : 0);

  controlPointCoord = new SoCoordinate4;
  controlPointCoord->point.setNum(0);
  objectSeparator->addChild(controlPointCoord);
  nurbsSwitch = new SoSwitch;
  // Nothing is shown until a row has filled the coordinates, which start with no points.
  nurbsSwitch->whichChild = SO_SWITCH_NONE;
  objectSeparator->addChild(nurbsSwitch);
  objectSeparator->addChild(outLineSwitch);
  if (!valid)
    return;
  controlPoints = static_cast<int>(n);
  materialNode->diffuseColor.setNum(controlPoints);
  materialNode->specularColor.setNum(controlPoints);
  auto *surface = new SoNurbsSurface;
  surface->numUControlPoints = static_cast<int>(nu);
  surface->numVControlPoints = static_cast<int>(nv);
  // Each direction has its own knots and count, so the order in u may differ from the order in v.
  DynamicNurbsRows::setKnots(surface->uKnotVector, uKnots);
  DynamicNurbsRows::setKnots(surface->vKnotVector, vKnots);
  nurbsSwitch->addChild(surface);
}

DynamicNurbsSurface::~DynamicNurbsSurface() { dynamicNurbsSurface.reset(); }

double DynamicNurbsSurface::update() {
  if (!valid)
    return 0;
  return DynamicNurbsRows::showFrame(
    *dynamicNurbsSurface, visualObject, controlPoints,
    {controlPointCoord, nurbsSwitch, materialNode, diffuseColor[0], minimalColorValue, maximalColorValue},
    rowErrorReported, "surface");
}

}
