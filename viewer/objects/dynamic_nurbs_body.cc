/*
 * Prepares the scene nodes that a NURBS curve and surface have in common and refills them per
 * frame. A derived constructor passes its own check result to setUp, which adds the row check and
 * creates the nodes, and it adds its shape only when setUp returns true. From then on update hands
 * nodes and colour settings to showFrame, while the valid flag keeps a rejected body inert.
 */
#include "viewer/objects/dynamic_nurbs_body.h"

#include <Inventor/nodes/SoCoordinate4.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include "viewer/objects/bad_data_report.h"
#include "viewer/objects/dynamic_nurbs_rows.h"
#include "visualisation/dynamic_nurbs.h"

namespace GlimraGUI {

DynamicNurbsBody::DynamicNurbsBody(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem,
                                   SoGroup *soParent, int ind, const char *shape)
    : DynamicColoredBody(obj, parentItem, soParent, ind, true),
      dynamicNurbs(std::static_pointer_cast<Glimra::DynamicNurbs>(obj)), shape(shape) {}

DynamicNurbsBody::~DynamicNurbsBody() { dynamicNurbs.reset(); }

bool DynamicNurbsBody::setUp(std::string fault, long long n) {
  const int rows = dynamicNurbs->getRows();
  if (fault.empty())
    fault = DynamicNurbsRows::rowFault(*dynamicNurbs, n);
  valid = fault.empty();
  if (!valid)
    reportBadData(visualObject, fault + "; the " + shape + " is not drawn");
  // A file of dynamic bodies alone must play too, so they report their rows like the others.
  resetAnimRange(rows, rows >= 2 ? dynamicNurbs->getRow(1)[0] - dynamicNurbs->getRow(0)[0] : 0);

  controlPointCoord = new SoCoordinate4;
  controlPointCoord->point.setNum(0);
  objectSeparator->addChild(controlPointCoord);
  nurbsSwitch = new SoSwitch;
  // Starts hidden because the coordinate list is still empty; showFrame turns the switch on once a
  // complete row has been written.
  nurbsSwitch->whichChild = SO_SWITCH_NONE;
  objectSeparator->addChild(nurbsSwitch);
  objectSeparator->addChild(outLineSwitch);
  if (!valid)
    return false;
  // Narrowing to int and sizing the colour lists wait until the checks have passed, so a rejected
  // count allocates nothing.
  controlPoints = static_cast<int>(n);
  materialNode->diffuseColor.setNum(controlPoints);
  materialNode->specularColor.setNum(controlPoints);
  return true;
}

double DynamicNurbsBody::update() {
  if (!valid)
    return 0;
  return DynamicNurbsRows::showFrame(
    *dynamicNurbs, visualObject, controlPoints,
    {controlPointCoord, nurbsSwitch, materialNode, diffuseColor[0], minimalColorValue, maximalColorValue},
    rowErrorReported, shape);
}

}
