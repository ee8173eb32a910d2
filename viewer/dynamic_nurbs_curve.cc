#include "viewer/dynamic_nurbs_curve.h"

#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoCoordinate4.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoNurbsCurve.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include "viewer/bad_data_report.h"
#include "viewer/dynamic_nurbs_rows.h"
#include "viewer/mainwindow.h"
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
  // The row layout is checked before anything of the count's size is made: a count edited to
  // a huge value must not allocate for it.
  if (fault.empty() && rows > 0 && static_cast<long long>(dynamicNurbsCurve->getRow(0).size()) != DynamicNurbsRows::rowLength(n))
    fault = "a row holds " + std::to_string(dynamicNurbsCurve->getRow(0).size()) + " values, not the " +
            std::to_string(DynamicNurbsRows::rowLength(n)) + " of " + std::to_string(n) + " control points";
  valid = fault.empty();
  if (!valid)
    reportBadData(visualObject, fault + "; the curve is not drawn");
  // A file of dynamic bodies alone must play too, so they report their rows like the others.
  resetAnimRange(rows, rows >= 2 ? dynamicNurbsCurve->getRow(1)[0] - dynamicNurbsCurve->getRow(0)[0] : 0);

  controlPointCoord = new SoCoordinate4;
  controlPointCoord->point.setNum(0);
  objectSeparator->addChild(controlPointCoord);
  nurbsSwitch = new SoSwitch;
  nurbsSwitch->whichChild = SO_SWITCH_NONE;
  objectSeparator->addChild(nurbsSwitch);
  objectSeparator->addChild(outLineSwitch);
  if (!valid)
    return;
  controlPoints = static_cast<int>(n);
  materialNode->diffuseColor.setNum(controlPoints);
  materialNode->specularColor.setNum(controlPoints);
  auto *curve = new SoNurbsCurve;
  curve->numControlPoints = controlPoints;
  curve->knotVector.setNum(static_cast<int>(knots.size()));
  float *k = curve->knotVector.startEditing();
  for (std::size_t i = 0; i < knots.size(); ++i)
    k[i] = static_cast<float>(knots[i]);
  curve->knotVector.finishEditing();
  nurbsSwitch->addChild(curve);
}

DynamicNurbsCurve::~DynamicNurbsCurve() { dynamicNurbsCurve.reset(); }

double DynamicNurbsCurve::update() {
  // Without rows there are no control points (a row of zero weights draws nothing sensible).
  if (!valid || dynamicNurbsCurve->getRows() == 0)
    return 0;
  const int frame = static_cast<int>(MainWindow::getInstance()->frameField->getValue());
  const std::vector<double> row = dynamicNurbsCurve->getRow(frame);
  if (static_cast<long long>(row.size()) != DynamicNurbsRows::rowLength(controlPoints)) {
    nurbsSwitch->whichChild = SO_SWITCH_NONE;
    reportBadDataOnce(rowErrorReported, visualObject,
                      "row " + std::to_string(frame) + " holds " + std::to_string(row.size()) + " values, not " +
                        std::to_string(DynamicNurbsRows::rowLength(controlPoints)) + "; the curve is not drawn");
    return row.empty() ? 0 : row[0];
  }
  DynamicNurbsRows::write(row, controlPoints, controlPointCoord, materialNode, diffuseColor[0], minimalColorValue,
                          maximalColorValue);
  if (nurbsSwitch->whichChild.getValue() != SO_SWITCH_ALL)
    nurbsSwitch->whichChild = SO_SWITCH_ALL;
  return row[0];
}

}
