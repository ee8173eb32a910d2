/*
 * Builds the nodes of an arrow once, then places, turns and stretches them from the row of the
 * current frame. The solid arrow is modelled with its tip at the origin and its shaft running down
 * the negative y axis, so update needs only a tip, a direction and a length. It first converts
 * every reference point and head position to that form in data, which getInfo later converts back.
 * A plain line has just two points and none of the transform nodes, so the type seen by update
 * must be the one the nodes were built for.
 */
#include "viewer/objects/arrow.h"

#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTranslation.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include "viewer/scene/app_settings.h"
#include "viewer/objects/editors.h"
#include "viewer/scene/scene_context.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/scene/utils.h"
#include "visualisation/arrow.h"

namespace GlimraGUI {

namespace {

SoTranslation *translationY(double y) {
  auto *t = new SoTranslation;
  t->translation.setValue(0, static_cast<float>(y), 0);
  return t;
}

// Makes a circle around the y axis, closed by repeating its first point: n = 4 stores 5 points.
// With n = 0 both the points and the line stay empty, and point 0 is not read.
SoSeparator *rim(double radius, int n) {
  auto *sep = new SoSeparator;
  auto *coord = new SoCoordinate3;
  coord->point.setNum(0);
  for (int i = 0; i < n; ++i)
    coord->point.set1Value(i, radius * std::sin(2 * M_PI * i / n), 0, radius * std::cos(2 * M_PI * i / n));
  if (n > 0)
    coord->point.set1Value(n, coord->point[0]);
  sep->addChild(coord);
  auto *line = new SoLineSet;
  line->numVertices = n > 0 ? n + 1 : 0;
  sep->addChild(line);
  return sep;
}

bool headAtFrom(Glimra::Arrow::Type t) { return t == Glimra::Arrow::fromHead || t == Glimra::Arrow::fromDoubleHead; }
bool bothEnds(Glimra::Arrow::Type t) { return t == Glimra::Arrow::bothHeads || t == Glimra::Arrow::bothDoubleHeads; }
// Relies on the enum order: every type from fromDoubleHead upwards must be a double-headed one.
bool doubleHead(Glimra::Arrow::Type t) { return t >= Glimra::Arrow::fromDoubleHead; }

}

int Arrow::rimPoints(double complexityValue) {
  // The settings dialog allows any value: outside [0, 1] the rims would get no points or far
  // too many (a NaN counts as 0).
  const double c = std::isnan(complexityValue) ? 0 : std::clamp(complexityValue, 0.0, 1.0);
  // A value of 0.2 gives 100 points. NaN has to be caught before this, because clamp passes it
  // through and its conversion to int is undefined.
  return static_cast<int>(500 * c);
}

Arrow::Arrow(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind)
    : DynamicColoredBody(obj, parentItem, soParent, ind, false), arrow(std::static_pointer_cast<Glimra::Arrow>(obj)) {
  setIconFile("arrow.svg");
  const int rows = arrow->getRows();
  // The time step comes from the first two rows; a single row has none and gives 0.
  const double dt = rows >= 2 ? arrow->getRow(1)[0] - arrow->getRow(0)[0] : 0;
  resetAnimRange(rows, dt);

  headLength = arrow->getHeadLength();
  scaleLength = arrow->getScaleLength();
  const double hd = arrow->getHeadDiameter(), dia = arrow->getDiameter(), hl = headLength;
  const Glimra::Arrow::Type type = arrow->getType();

  soPathSwitch = makePath(arrow->getPath(), pathCoord, pathLine);
  objectSeparator->addChild(soPathSwitch);

  soArrowSwitch = new SoSwitch;
  objectSeparator->addChild(soArrowSwitch);
  soArrowSwitch->whichChild = SO_SWITCH_ALL;

  // The early return leaves the transform pointers null for a line; update returns before using
  // them.
  if (type == Glimra::Arrow::line) {
    lineCoord = new SoCoordinate3;
    lineCoord->point.setNum(0);
    soArrowSwitch->addChild(lineCoord);
    auto *line = new SoLineSet;
    line->numVertices = 2;
    soArrowSwitch->addChild(line);
    return;
  }

  // Inventor applies the transform nearest the shape first: the arrow is tilted by rotation2,
  // turned by rotation1 and only then moved to its tip.
  translation = new SoTranslation;
  soArrowSwitch->addChild(translation);
  rotation1 = new SoRotation;
  soArrowSwitch->addChild(rotation1);
  rotation2 = new SoRotation;
  soArrowSwitch->addChild(rotation2);
  auto *arrowSep = new SoSeparator;
  soArrowSwitch->addChild(arrowSep);
  if (bothEnds(type)) {
    auto *mirror = new SoScale;
    // Negating x and y is a half turn about z, so the second head points the other way without
    // being turned inside out. Together with the shift by the full length L, it puts the second
    // tip at y = -L, and the two halves meet at -L / 2.
    mirror->scaleFactor.setValue(-1, -1, 1);
    soArrowSwitch->addChild(mirror);
    mirrorTranslation = new SoTranslation;
    soArrowSwitch->addChild(mirrorTranslation);
    soArrowSwitch->addChild(arrowSep);
  }

  // Comes first in the separator so that head, shaft and outlines shrink together when the arrow
  // is short.
  headScale = new SoScale;
  arrowSep->addChild(headScale);
  arrowSep->addChild(outLineSwitch);
  arrowSep->addChild(translationY(-hl / 2));
  auto *cone = new SoCone;
  cone->bottomRadius = hd / 2;
  cone->height = hl;
  arrowSep->addChild(cone);
  // Offset of the second cone, chosen so that it leaves the base of the first at exactly the
  // shaft's diameter. With hl = 2, hd = 4 and dia = 1, K is 1.5: at the first base the second cone
  // is 0.5 below its tip, where its radius is 0.5.
  const double K = hl * (hd - dia) / hd;
  if (doubleHead(type)) {
    arrowSep->addChild(translationY(-K));
    arrowSep->addChild(cone);
    // Undoes the offset, so the shaft starts at the first cone's base for single and double heads
    // alike.
    arrowSep->addChild(translationY(K));
  }
  // Moves from the cone's centre to its base, which makes the base the fixed point of shaftScale:
  // the shaft grows away from the head only.
  arrowSep->addChild(translationY(-hl / 2));
  shaftScale = new SoScale;
  arrowSep->addChild(shaftScale);
  arrowSep->addChild(translationY(-hl / 2));
  auto *shaft = new SoCylinder;
  shaft->radius = dia / 2;
  shaft->height = hl;
  arrowSep->addChild(shaft);

  const int n = rimPoints(appSettings ? appSettings->get<double>(AppSettings::complexityValue) : 0.2);
  SoSeparator *headRim = rim(hd / 2, n), *shaftRim = rim(dia / 2, n);
  // The outline repeats the solid's offsets from the tip: rims at the head's base and, for a
  // double head, again K further down.
  outLineSeparator->addChild(translationY(-hl));
  outLineSeparator->addChild(headRim);
  outLineSeparator->addChild(shaftRim);
  if (doubleHead(type)) {
    outLineSeparator->addChild(translationY(-K));
    outLineSeparator->addChild(headRim);
    outLineSeparator->addChild(shaftRim);
    outLineSeparator->addChild(translationY(K));
  }
  // Sharing shaftScale keeps this last rim at the shaft's end as its length changes. With two
  // heads the shaft halves meet in the middle, so there is no end to outline.
  if (!bothEnds(type)) {
    outLineSeparator->addChild(shaftScale);
    outLineSeparator->addChild(translationY(-hl));
    outLineSeparator->addChild(shaftRim);
  }
}

Arrow::~Arrow() { arrow.reset(); }

double Arrow::update() {
  const int frame = static_cast<int>(SceneContext::current()->frameField->getValue());
  // This copy is changed in place below, so afterwards data holds the drawn tip and direction
  // rather than the row as stored.
  data = arrow->getRow(frame);
  const Glimra::Arrow::Type type = arrow->getType();
  const double s = scaleLength;

  // Moves the given point to the to-point. With x = 1, a vector of 2 along x and scale 1, a
  // from-point becomes 3 and a midpoint becomes 2.
  switch (arrow->getReferencePoint()) {
    case Glimra::Arrow::fromPoint:
      for (int i = 0; i < 3; ++i)
        data[1 + i] += s * data[4 + i];
      break;
    case Glimra::Arrow::midPoint:
      for (int i = 0; i < 3; ++i)
        data[1 + i] += s * data[4 + i] / 2;
      break;
    case Glimra::Arrow::toPoint: break;
  }
  // Swaps the ends so that the code below can treat the tip as the head: to-point 3 with vector 2
  // and scale 1 becomes tip 1 with vector -2.
  if (headAtFrom(type))
    for (int i = 0; i < 3; ++i) {
      data[1 + i] -= s * data[4 + i];
      data[4 + i] = -data[4 + i];
    }
  // A negative scale is moved into the direction, leaving sigma and length non-negative for the
  // scale factors.
  const double sigma = std::abs(s);
  double d[3] = {data[4], data[5], data[6]};
  if (s < 0)
    for (double &di : d)
      di = -di;
  length = sigma * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);

  if (arrow->getPath()) {
    // Reads each frame not yet in the path, so a jump from frame 3 to 10 adds 4 to 10, and going
    // back adds nothing. The points are those of the rows, before any reference point shift.
    for (int i = pathMaxFrameRead + 1; i <= frame; ++i) {
      const std::vector<double> row = arrow->getRow(i);
      // A vanishing vector interrupts the path; the next usable row then opens a new polyline
      // instead of bridging the gap.
      if (row[4] * row[4] + row[5] * row[5] + row[6] * row[6] < 1e-10) {
        pathNewLine = true;
        continue;
      }
      if (pathNewLine)
        pathLine->numVertices.set1Value(pathLine->numVertices.getNum(), 0);
      const int last = pathLine->numVertices.getNum() - 1;
      pathLine->numVertices.set1Value(last, pathLine->numVertices[last] + 1);
      pathCoord->point.set1Value(pathCoord->point.getNum(), row[1], row[2], row[3]);
      pathNewLine = false;
    }
    pathMaxFrameRead = std::max(pathMaxFrameRead, frame);
  }

  const double t = data[0];
  // An arrow without length has no direction to turn to, so it is hidden along with its bounding
  // box. The path above has already been extended by then.
  if (length < 1e-10) {
    soArrowSwitch->whichChild = SO_SWITCH_NONE;
    boundingBoxSwitch->whichChild = SO_SWITCH_NONE;
    return t;
  }
  soArrowSwitch->whichChild = SO_SWITCH_ALL;
  // Brings back the box that a frame without length may have hidden, but only if it is wanted.
  if (highlighted || visualObject->getBoundingBox())
    boundingBoxSwitch->whichChild = SO_SWITCH_ALL;

  const bool fromData = diffuseColor[0] < 0;
  if (type == Glimra::Arrow::line) {
    if (fromData)
      setColor(data[7]);
    lineCoord->point.set1Value(0, data[1], data[2], data[3]);
    lineCoord->point.set1Value(1, data[1] - sigma * d[0], data[2] - sigma * d[1], data[3] - sigma * d[2]);
    return t;
  }

  double L = length;
  // Each half draws one head and half the shaft, hence the mirror shift takes the full length
  // before L is halved.
  if (bothEnds(type)) {
    mirrorTranslation->translation.setValue(0, static_cast<float>(L), 0);
    L /= 2;
  }
  const double hl = headLength;
  // Head and unscaled shaft together measure 2 * hl. For hl = 2 and L = 3 the factor is 0.75,
  // making each 1.5 long.
  if (2 * hl > L) {
    const float q = static_cast<float>(L / (2 * hl));
    headScale->scaleFactor.setValue(q, q, q);
  } else
    headScale->scaleFactor.setValue(1, 1, 1);
  // The shaft fills what the head leaves: hl = 2 and L = 10 give a factor of 4, thus a length of
  // 8. At L = 2 * hl both cases give 1, so there is no jump.
  if (L > 2 * hl)
    shaftScale->scaleFactor.setValue(1, static_cast<float>((L - hl) / hl), 1);
  else
    shaftScale->scaleFactor.setValue(1, 1, 1);
  translation->translation.setValue(data[1], data[2], data[3]);
  // Together the two rotations take the y axis onto d. For d = (1, 0, 0) the first is -90 degrees
  // about z and the second 0; the z component of d enters only through the second.
  rotation1->rotation.setValue(SbVec3f(0, 0, 1), static_cast<float>(-std::atan2(d[0], d[1])));
  rotation2->rotation.setValue(SbVec3f(1, 0, 0), static_cast<float>(std::atan2(d[2], std::hypot(d[0], d[1]))));
  if (fromData)
    setColor(data[7]);
  return t;
}

QString Arrow::getInfo() {
  // Before the first update there is no row to describe, so one is fetched here.
  if (data.empty())
    update();
  double point[3] = {data[1], data[2], data[3]}, vector[3] = {data[4], data[5], data[6]};
  // Reverses the end swap made in update: tip 1 with vector -2 and scale 1 is shown as to-point 3
  // with vector 2.
  if (headAtFrom(arrow->getType()))
    for (int i = 0; i < 3; ++i) {
      vector[i] = -data[4 + i];
      point[i] = data[1 + i] - scaleLength * data[4 + i];
    }
  return DynamicColoredBody::getInfo() + "<hr width=\"10000\"/>" +
         QString("<b>To-point:</b> %1, %2, %3<br/>").arg(point[0]).arg(point[1]).arg(point[2]) +
         QString("<b>Vector:</b> %1, %2, %3<br/>").arg(vector[0]).arg(vector[1]).arg(vector[2]) +
         QString("<b>Length:</b> %1").arg(length / std::abs(scaleLength));
}

void Arrow::createProperties() {
  DynamicColoredBody::createProperties();
  // A clone gets only the base class's properties, and the editors below are not made for it.
  if (clone)
    return;
  properties->updateHeader();
  auto *path = new BoolEditor(properties, Utils::QIconCached("path.svg"), "Draw path of to-point", "Arrow::path");
  path->setGlimraParameter(arrow, &Glimra::Arrow::getPath, &Glimra::Arrow::setPath);
  properties->addPropertyAction(path->getAction());
  // These sizes are limited to zero and above, while the scale length editor below gets no range,
  // as update accepts either sign.
  auto range = [this](const char *label, double (Glimra::Arrow::*get)() const, void (Glimra::Arrow::*set)(double)) {
    auto *editor = new FloatEditor(properties, QIcon(), label);
    editor->setRange(0, DBL_MAX);
    editor->setGlimraParameter(arrow, get, set);
  };
  range("Diameter", &Glimra::Arrow::getDiameter, &Glimra::Arrow::setDiameter);
  range("Head diameter", &Glimra::Arrow::getHeadDiameter, &Glimra::Arrow::setHeadDiameter);
  range("Head length", &Glimra::Arrow::getHeadLength, &Glimra::Arrow::setHeadLength);
  auto *type = new ComboBoxEditor(properties, QIcon(), "Type",
                                  {{0, "Line", QIcon(), "Arrow::type::line"},
                                   {1, "From head", QIcon(), "Arrow::type::fromHead"},
                                   {2, "To head", QIcon(), "Arrow::type::toHead"},
                                   {3, "Both heads", QIcon(), "Arrow::type::bothHeads"},
                                   {4, "From double head", QIcon(), "Arrow::type::fromDoubleHead"},
                                   {5, "To double head", QIcon(), "Arrow::type::toDoubleHead"},
                                   {6, "Both double heads", QIcon(), "Arrow::type::bothDoubleHeads"}});
  type->setGlimraParameter(arrow, &Glimra::Arrow::getType, &Glimra::Arrow::setType);
  auto *reference = new ComboBoxEditor(properties, QIcon(), "Reference Point",
                                       {{0, "To point", QIcon(), "Arrow::referencePoint::toPoint"},
                                        {1, "From point", QIcon(), "Arrow::referencePoint::fromPoint"},
                                        {2, "Mid point", QIcon(), "Arrow::referencePoint::midPoint"}});
  reference->setGlimraParameter(arrow, &Glimra::Arrow::getReferencePoint, &Glimra::Arrow::setReferencePoint);
  auto *scale = new FloatEditor(properties, QIcon(), "Scale length");
  scale->setGlimraParameter(arrow, &Glimra::Arrow::getScaleLength, &Glimra::Arrow::setScaleLength);
}

}
