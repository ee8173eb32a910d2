#include "viewer/dynamic_nurbs_surface.h"

#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoCoordinate4.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoNurbsSurface.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include "viewer/bad_data_report.h"
#include "viewer/dynamic_nurbs_rows.h"
#include "viewer/mainwindow.h"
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
  const long long n = nu * nv;
  const std::vector<double> uKnots = dynamicNurbsSurface->getUKnotVector();
  const std::vector<double> vKnots = dynamicNurbsSurface->getVKnotVector();
  std::string fault = DynamicNurbsRows::knotFault("u ", uKnots.size(), nu);
  if (fault.empty())
    fault = DynamicNurbsRows::knotFault("v ", vKnots.size(), nv);
  if (fault.empty() && n > Glimra::DynamicNurbs::maxControlPoints)
    fault = std::to_string(n) + " control points are more than a row can hold";
  // The row layout is checked before anything of the count's size is made: a count edited to
  // a huge value must not allocate for it.
  if (fault.empty() && rows > 0 && static_cast<long long>(dynamicNurbsSurface->getRow(0).size()) != DynamicNurbsRows::rowLength(n))
    fault = "a row holds " + std::to_string(dynamicNurbsSurface->getRow(0).size()) + " values, not the " +
            std::to_string(DynamicNurbsRows::rowLength(n)) + " of " + std::to_string(n) + " control points";
  valid = fault.empty();
  if (!valid)
    reportBadData(visualObject, fault + "; the surface is not drawn");
  // A file of dynamic bodies alone must play too, so they report their rows like the others.
  resetAnimRange(rows, rows >= 2 ? dynamicNurbsSurface->getRow(1)[0] - dynamicNurbsSurface->getRow(0)[0] : 0);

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
  auto *surface = new SoNurbsSurface;
  surface->numUControlPoints = static_cast<int>(nu);
  surface->numVControlPoints = static_cast<int>(nv);
  auto setKnots = [](SoMFFloat &field, const std::vector<double> &knots) {
    field.setNum(static_cast<int>(knots.size()));
    float *k = field.startEditing();
    for (std::size_t i = 0; i < knots.size(); ++i)
      k[i] = static_cast<float>(knots[i]);
    field.finishEditing();
  };
  setKnots(surface->uKnotVector, uKnots);
  setKnots(surface->vKnotVector, vKnots);
  nurbsSwitch->addChild(surface);
}

DynamicNurbsSurface::~DynamicNurbsSurface() { dynamicNurbsSurface.reset(); }

double DynamicNurbsSurface::update() {
  // Without rows there are no control points (a row of zero weights draws nothing sensible).
  if (!valid || dynamicNurbsSurface->getRows() == 0)
    return 0;
  const int frame = static_cast<int>(MainWindow::getInstance()->frameField->getValue());
  const std::vector<double> row = dynamicNurbsSurface->getRow(frame);
  if (static_cast<long long>(row.size()) != DynamicNurbsRows::rowLength(controlPoints)) {
    nurbsSwitch->whichChild = SO_SWITCH_NONE;
    reportBadDataOnce(rowErrorReported, visualObject,
                      "row " + std::to_string(frame) + " holds " + std::to_string(row.size()) + " values, not " +
                        std::to_string(DynamicNurbsRows::rowLength(controlPoints)) + "; the surface is not drawn");
    return row.empty() ? 0 : row[0];
  }
  DynamicNurbsRows::write(row, controlPoints, controlPointCoord, materialNode, diffuseColor[0], minimalColorValue,
                          maximalColorValue);
  if (nurbsSwitch->whichChild.getValue() != SO_SWITCH_ALL)
    nurbsSwitch->whichChild = SO_SWITCH_ALL;
  return row[0];
}

}
