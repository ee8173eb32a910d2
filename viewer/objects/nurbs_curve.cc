/*
 * Checks the control points and their count, then places a Coin NURBS curve in the body's
 * separator. Input that fails is reported, and the body is left without a curve. The outline
 * switch is added on both ways out.
 */
#include "viewer/objects/nurbs_curve.h"

#include <Inventor/nodes/SoNurbsCurve.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <vector>
#include "viewer/objects/vertex_list.h"
#include "visualisation/nurbs_curve.h"

namespace GlimraGUI {

NurbsCurve::NurbsCurve(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                       int ind)
    : RigidBody(obj, parentItem, soParent, ind), nurbsCurve(std::static_pointer_cast<Glimra::NurbsCurve>(obj)) {
  setIconFile("nurbscurve.svg");
  const std::vector<std::vector<double>> points = nurbsCurve->getControlPoints();
  std::string problem;
  const int count = nurbsCurve->getNumberOfControlPoints();
  // Coin would read as many control points as the count says, beyond the list.
  if (count < 0 || static_cast<std::size_t>(count) > points.size())
    problem = "the number of control points " + std::to_string(count) + " is not within the " +
              std::to_string(points.size()) + " given; nothing is drawn.";
  // Null stands for both failures, a bad count and points that controlPointNode rejects; problem
  // carries the reason.
  SoNode *controlPoints = problem.empty() ? controlPointNode(points, problem) : nullptr;
  if (!controlPoints) {
    reportShapeInput(nurbsCurve->getFullName(), problem);
    bodySeparator->addChild(outLineSwitch);
    return;
  }
  const std::vector<double> knots = nurbsCurve->getKnotVector();
  // Coin's knot field holds single precision, so the doubles are converted.
  const std::vector<float> knotsF(knots.begin(), knots.end());
  auto *curve = new SoNurbsCurve;
  curve->numControlPoints.setValue(count);
  curve->knotVector.setValues(0, static_cast<int>(knotsF.size()), knotsF.data());
  // The points must precede the curve, which takes the first count of them from the traversal
  // state. Points beyond count are not used.
  bodySeparator->addChild(controlPoints);
  bodySeparator->addChild(curve);
  bodySeparator->addChild(outLineSwitch);
}

NurbsCurve::~NurbsCurve() { nurbsCurve.reset(); }

void NurbsCurve::createProperties() { RigidBody::createProperties(); }

}
