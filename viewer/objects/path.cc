/*
 * Draws the trajectory of a point as one line set whose coordinate list grows with the animation.
 * The constructor sets up colour, coordinates and line in the scene, and each update appends the
 * rows still needed and sets how many points the line uses. The info text reads the position back
 * from the same coordinate list instead of the data file, so it depends on an earlier update.
 */
#include "viewer/objects/path.h"

#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoSeparator.h>
#include "viewer/objects/editors.h"
#include "viewer/scene/scene_context.h"
#include "viewer/objects/property_dialog.h"
#include "visualisation/path.h"

namespace GlimraGUI {

Path::Path(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind)
    : Body(obj, parentItem, soParent, ind), path(std::static_pointer_cast<Glimra::Path>(obj)) {
  setIconFile("path.svg");
  const int rows = path->getRows();
  // The time step is the difference of the first two time stamps: rows starting at 0 and 0.01 give
  // 0.01. With fewer than two rows there is no difference to take, so 0 is passed.
  resetAnimRange(rows, rows >= 2 ? path->getRow(1)[0] - path->getRow(0)[0] : 0);

  auto *color = new SoBaseColor;
  const std::vector<double> hsv = path->getColor();
  if (hsv.size() == 3)
    color->rgb.setHSVValue(static_cast<float>(hsv[0]), static_cast<float>(hsv[1]), static_cast<float>(hsv[2]));
  // Inventor applies nodes in child order, so colour and coordinates have to be added before the
  // line set that uses them.
  objectSeparator->addChild(color);
  pathCoord = new SoCoordinate3;
  // A new SoCoordinate3 already holds one point at the origin; it is removed so that the list
  // holds just points of the path.
  pathCoord->point.setNum(0);
  objectSeparator->addChild(pathCoord);
  pathLine = new SoLineSet;
  objectSeparator->addChild(pathLine);
}

Path::~Path() { path.reset(); }

double Path::update() {
  const int frame = static_cast<int>(SceneContext::current()->frameField->getValue());
  const double time = path->getRow(frame)[0];
  if (frame > pathMaxFrameRead) {
    // Grows the list once to its new length, then fills it in place.
    if (pathCoord->point.getNum() < frame + 1)
      pathCoord->point.setNum(frame + 1);
    SbVec3f *points = pathCoord->point.startEditing();
    // With rows up to 2 read and frame 5 current, the list has grown to 6 points and rows 3, 4 and
    // 5 are filled in. Column 0 is the time, columns 1 to 3 the position.
    for (int i = pathMaxFrameRead + 1; i <= frame; ++i) {
      const std::vector<double> row = path->getRow(i);
      points[i].setValue(static_cast<float>(row[1]), static_cast<float>(row[2]), static_cast<float>(row[3]));
    }
    pathCoord->point.finishEditing();
  }
  pathMaxFrameRead = frame;
  // Frames count from 0, so frame 4 draws 5 points. Points beyond them stay in the list undrawn.
  pathLine->numVertices.setValue(frame + 1);
  return time;
}

QString Path::getInfo() {
  const int frame = static_cast<int>(SceneContext::current()->frameField->getValue());
  QString info = Object::getInfo();
  // The point of a frame exists once an update has reached that frame.
  if (frame <= pathMaxFrameRead && frame < pathCoord->point.getNum()) {
    const SbVec3f &p = pathCoord->point[frame];
    info += "<hr width=\"10000\"/>" + QString("<b>Position:</b> %1, %2, %3")
                                        .arg(static_cast<double>(p[0]))
                                        .arg(static_cast<double>(p[1]))
                                        .arg(static_cast<double>(p[2]));
  }
  return info;
}

void Path::createProperties() {
  Body::createProperties();
  // In a rebuild the dialog is taken over with its editors, so adding them again would double each
  // row.
  if (clone)
    return;
  properties->updateHeader();
  auto *color = new ColorEditor(properties, QIcon(), "Color", false);
  color->setGlimraParameter(path, &Glimra::Path::getColor,
                            static_cast<void (Glimra::Path::*)(double, double, double)>(&Glimra::Path::setColor));
}

}
