/*
 * Builds a surface node from two knot vectors and a grid of control points, after checking both
 * directions separately and then the size of the whole grid. The base class supplies the nodes
 * around it and moves the points.
 */
#include "viewer/objects/dynamic_nurbs_surface.h"

#include <Inventor/nodes/SoNurbsSurface.h>
#include <Inventor/nodes/SoSwitch.h>
#include "viewer/objects/dynamic_nurbs_rows.h"
#include "visualisation/dynamic_nurbs.h"

namespace GlimraGUI {

DynamicNurbsSurface::DynamicNurbsSurface(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem,
                                         SoGroup *soParent, int ind)
    : DynamicNurbsBody(obj, parentItem, soParent, ind, "surface"),
      dynamicNurbsSurface(std::static_pointer_cast<Glimra::DynamicNurbsSurface>(obj)) {
  setIconFile("nurbssurface.svg");
  const long long nu = dynamicNurbsSurface->getNumberOfUControlPoints();
  const long long nv = dynamicNurbsSurface->getNumberOfVControlPoints();
  // A row stores the grid as one flat list, so the base class needs only the product: 4 by 3
  // points make 12, and a row then holds 61 values.
  const long long n = nu * nv;
  const std::vector<double> uKnots = dynamicNurbsSurface->getUKnotVector();
  const std::vector<double> vKnots = dynamicNurbsSurface->getVKnotVector();
  std::string fault = DynamicNurbsRows::knotFault("u ", uKnots.size(), nu);
  // Later checks run only while no fault is found, so the report names the first misfit.
  if (fault.empty())
    fault = DynamicNurbsRows::knotFault("v ", vKnots.size(), nv);
  if (fault.empty() && n > Glimra::DynamicNurbs::maxControlPoints)
    fault = std::to_string(n) + " control points are more than a row can hold";
  if (!setUp(fault, n))
    return;
  auto *surface = new SoNurbsSurface;
  surface->numUControlPoints = static_cast<int>(nu);
  surface->numVControlPoints = static_cast<int>(nv);
  DynamicNurbsRows::setKnots(surface->uKnotVector, uKnots);
  DynamicNurbsRows::setKnots(surface->vKnotVector, vKnots);
  nurbsSwitch->addChild(surface);
}

DynamicNurbsSurface::~DynamicNurbsSurface() { dynamicNurbsSurface.reset(); }

}
