/*
 * Builds the Coin surface once, in the constructor: the net's size is checked against the control
 * points, then coordinates and surface go into the body's separator. Refused input is reported and
 * leaves the body without a surface.
 */
#include "viewer/objects/nurbs_surface.h"

#include <Inventor/nodes/SoNurbsSurface.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <vector>
#include "viewer/objects/vertex_list.h"
#include "visualisation/nurbs_curve.h"

namespace GlimraGUI {

// The cast to the surface type is unchecked, so obj must really be a Glimra::NurbsSurface.
NurbsSurface::NurbsSurface(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem,
                           SoGroup *soParent, int ind)
    : RigidBody(obj, parentItem, soParent, ind),
      nurbsSurface(std::static_pointer_cast<Glimra::NurbsSurface>(obj)) {
  setIconFile("nurbssurface.svg");
  const std::vector<std::vector<double>> points = nurbsSurface->getControlPoints();
  std::string problem;
  // A 4 x 5 net needs 20 points: 18 are refused, 25 pass. The product is widened because 65536 x
  // 65536 would overflow an int.
  const int nu = nurbsSurface->getNumberOfUControlPoints(), nv = nurbsSurface->getNumberOfVControlPoints();
  // Coin would read nu * nv control points, beyond the list when they are more.
  if (nu < 0 || nv < 0 || static_cast<long long>(nu) * nv > static_cast<long long>(points.size()))
    problem = "the net of " + std::to_string(nu) + " x " + std::to_string(nv) + " control points is not within the " +
              std::to_string(points.size()) + " given; nothing is drawn.";
  SoNode *controlPoints = problem.empty() ? controlPointNode(points, problem) : nullptr;
  if (!controlPoints) {
    reportShapeInput(nurbsSurface->getFullName(), problem);
    bodySeparator->addChild(outLineSwitch);
    return;
  }
  const std::vector<double> u = nurbsSurface->getUKnotVector(), v = nurbsSurface->getVKnotVector();
  // Coin's knot fields hold floats, and setValues copies them, so these locals need not outlive
  // the constructor.
  const std::vector<float> uF(u.begin(), u.end()), vF(v.begin(), v.end());
  auto *surface = new SoNurbsSurface;
  surface->numUControlPoints.setValue(nu);
  surface->numVControlPoints.setValue(nv);
  surface->uKnotVector.setValues(0, static_cast<int>(uF.size()), uF.data());
  surface->vKnotVector.setValues(0, static_cast<int>(vF.size()), vF.data());
  // The surface takes its points from the traversal state, so the coordinates must precede it.
  bodySeparator->addChild(controlPoints);
  bodySeparator->addChild(surface);
  bodySeparator->addChild(outLineSwitch);
}

NurbsSurface::~NurbsSurface() { nurbsSurface.reset(); }

void NurbsSurface::createProperties() { RigidBody::createProperties(); }

}
