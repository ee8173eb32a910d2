/*
 * Draws a spring between two moving points, in one of three ways chosen by its type. The
 * constructor computes a helix along z once and hands its array to a scene node without copying;
 * update() then places, turns and stretches it for each frame. A tube gets new spine heights, so
 * its wire stays round, whereas the scaled tube and the polyline keep their points and are
 * stretched by a scale node. The arrays belong to this object, so the destructor has to separate
 * the nodes from them.
 */
#include "viewer/objects/coil_spring.h"

#include <Inventor/VRMLnodes/SoVRMLExtrusion.h>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>
#include <cfloat>
#include <cmath>
#include "viewer/objects/bad_data_report.h"
#include "viewer/objects/editors.h"
#include "viewer/scene/scene_context.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/scene/utils.h"
#include "visualisation/coil_spring.h"
#include "visualisation/drawing_limits.h"

namespace GlimraGUI {

namespace {

// One point every 3 degrees.
constexpr int pointsPerCoil = 120;

// Sweeps a circle of 20 segments along the spine. The spine array is used in place: it must
// outlive the node or be taken from it first, as the destructor does.
SoVRMLExtrusion *tubeExtrusion(double r, const float *spine, int points) {
  auto *e = new SoVRMLExtrusion;
  float section[2 * 21];
  for (int j = 0; j < 20; ++j) {
    section[2 * j] = static_cast<float>(r * std::cos(2 * M_PI * j / 20));
    section[2 * j + 1] = static_cast<float>(-r * std::sin(2 * M_PI * j / 20));
  }
  // The first point is copied rather than computed at the full turn, where rounding would leave a
  // tiny gap.
  section[40] = section[0];
  section[41] = section[1];
  e->crossSection.setValues(0, 21, reinterpret_cast<const float(*)[2]>(section));
  e->crossSection.setDefault(false);
  e->spine.setValuesPointer(points, spine);
  e->spine.setDefault(false);
  e->solid = true;
  e->convex = true;
  e->ccw = true;
  e->beginCap = true;
  e->endCap = true;
  e->creaseAngle = 1.5;
  return e;
}

}

int CoilSpring::helixPoints(double coils) {
  // The negated comparison also rejects NaN, which fails every comparison. The upper limit keeps
  // the product within int: at the 1e6 coils named in the constructor's message it is 120,000,000.
  // 2.5 coils give 301 points.
  if (!(coils >= 0) || coils > Glimra::maxCoils)
    return 0;
  return static_cast<int>(pointsPerCoil * coils) + 1;
}

CoilSpring::CoilSpring(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                       int ind)
    : DynamicColoredBody(obj, parentItem, soParent, ind, false),
      coilSpring(std::static_pointer_cast<Glimra::CoilSpring>(obj)) {
  setIconFile("coilspring.svg");
  const int rows = coilSpring->getRows();
  // The time step is the difference of the first two time values; with fewer rows it is 0, which
  // resetAnimRange() ignores.
  resetAnimRange(rows, rows >= 2 ? coilSpring->getRow(1)[0] - coilSpring->getRow(0)[0] : 0);

  const Glimra::CoilSpring::Type type = coilSpring->getType();
  const double R = coilSpring->getSpringRadius();
  numberOfCoils = coilSpring->getNumberOfCoils();
  double r = coilSpring->getCrossSectionRadius();
  // A negative radius asks for a default: a line width of 2 for the polyline, otherwise a seventh
  // of the spring radius.
  if (r < 0)
    r = type == Glimra::CoilSpring::polyline ? 2 : R / 7;
  crossSectionRadius = r;
  scaleValue = coilSpring->getScaleFactor();
  const double L0 = coilSpring->getNominalLength();
  // A negative length asks for a default of 4 r per coil, which is two wire diameters: 5 coils
  // with r = 0.1 give 2.
  nominalLength = L0 >= 0 ? L0 : 4 * numberOfCoils * r;

  // Made before the check of the coils, because update() and getInfo() use the translation even
  // for a spring that is not drawn.
  translation = new SoTranslation;
  objectSeparator->addChild(translation);
  rotation = new SoRotation;
  objectSeparator->addChild(rotation);

  points = helixPoints(numberOfCoils);
  // Returning here leaves extrusion, springScale and spineField unset; the other methods test them
  // before use.
  if (points == 0) {
    reportBadData(visualObject, "the number of coils must be a number from 0 to 1e6; the spring is not drawn");
    return;
  }
  const int m = points - 1;
  // A reference to the member, so the array stays with this object after the constructor. Only
  // tubeSpine is written again later.
  std::unique_ptr<float[]> &spine = type == Glimra::CoilSpring::tube ? tubeSpine : scaledSpine;
  spine.reset(new float[3 * points]);
  for (int i = 0; i <= m; ++i) {
    const double phi = 2 * M_PI * i / pointsPerCoil;
    spine[3 * i] = static_cast<float>(R * std::cos(phi));
    spine[3 * i + 1] = static_cast<float>(R * std::sin(phi));
    // The tube's heights are filled in by update(). The others are laid out at the nominal length:
    // with 5 coils the last point, i = 600, lies exactly there.
    spine[3 * i + 2] = type == Glimra::CoilSpring::tube
                         ? 0.0f
                         : static_cast<float>(i * nominalLength / (pointsPerCoil * numberOfCoils));
  }
  if (type == Glimra::CoilSpring::tube) {
    extrusion = tubeExtrusion(r, tubeSpine.get(), points);
    spineField = &extrusion->spine;
    objectSeparator->addChild(extrusion);
    return;
  }
  auto *sep = new SoSeparator;
  objectSeparator->addChild(sep);
  // The separator keeps this scale from reaching nodes added to the body later. For the scaled
  // tube it stretches the wire's cross section too.
  springScale = new SoScale;
  sep->addChild(springScale);
  if (type == Glimra::CoilSpring::scaledTube) {
    SoVRMLExtrusion *e = tubeExtrusion(r, scaledSpine.get(), points);
    spineField = &e->spine;
    sep->addChild(e);
    return;
  }
  auto *style = new SoDrawStyle;
  style->lineWidth = static_cast<float>(r);
  sep->addChild(style);
  auto *coord = new SoCoordinate3;
  coord->point.setValuesPointer(points, scaledSpine.get());
  spineField = &coord->point;
  sep->addChild(coord);
  // A new SoLineSet joins all the coordinates into one line, so no vertex count is set.
  sep->addChild(new SoLineSet);
}

// The arrays are freed right after this body, before the base class destructors run, so a node
// that still exists then must no longer point to them.
CoilSpring::~CoilSpring() {
  // A field of user storage that is resized to 0 forgets the storage without freeing it.
  if (spineField)
    spineField->setValuesPointer(0, static_cast<const float *>(nullptr));
  coilSpring.reset();
}

double CoilSpring::update() {
  const int frame = static_cast<int>(SceneContext::current()->frameField->getValue());
  // Row layout: time, the three coordinates of the start point, the three of the end point, colour
  // value.
  const std::vector<double> row = coilSpring->getRow(frame);
  const SbVec3f from(static_cast<float>(row[1]), static_cast<float>(row[2]), static_cast<float>(row[3]));
  const SbVec3f to(static_cast<float>(row[4]), static_cast<float>(row[5]), static_cast<float>(row[6]));
  const SbVec3f v = to - from;
  translation->translation.setValue(from);
  const double length = v.length();
  // Two coinciding points give no direction: the spring keeps the last one.
  if (length > 0)
    rotation->rotation.setValue(SbRotation(SbVec3f(0, 0, 1), v));
  // Spreads the length evenly over the spine: length 2, scale factor 1 and 5 coils give steps of 2
  // / 600, so point 600 is at 2. The other types scale z instead: length 3 over a nominal length
  // of 2 gives 1.5.
  if (extrusion) {
    const double dz = length * scaleValue / (pointsPerCoil * numberOfCoils);
    for (int i = 0; i < points; ++i)
      tubeSpine[3 * i + 2] = static_cast<float>(i * dz);
    // The heights were written straight into the array, which the field cannot notice; touch()
    // makes the node redraw.
    extrusion->spine.touch();
  } else if (springScale)
    springScale->scaleFactor.setValue(1, 1, static_cast<float>(length * scaleValue / nominalLength));
  // A negative first component means that no fixed colour is set, so the row's value decides.
  if (diffuseColor[0] < 0)
    setColor(row[7]);
  return row[0];
}

// Reads the length back from the drawn spring, so it includes the scale factor and belongs to the
// frame last shown. A spring that is not drawn reports 0.
QString CoilSpring::getInfo() {
  const SbVec3f &from = translation->translation.getValue();
  double length = 0;
  if (extrusion)
    length = tubeSpine[3 * (points - 1) + 2];
  else if (springScale)
    length = springScale->scaleFactor.getValue()[2] * nominalLength;
  return DynamicColoredBody::getInfo() + "<hr width=\"10000\"/>" +
         QString("<b>From point:</b> %1, %2, %3<br/>").arg(from[0]).arg(from[1]).arg(from[2]) +
         QString("<b>Length:</b> %1").arg(length);
}

void CoilSpring::createProperties() {
  DynamicColoredBody::createProperties();
  if (clone)
    return;
  properties->updateHeader();
  auto *type = new ComboBoxEditor(properties, QIcon(), "Type",
                                  {{0, "Tube", QIcon(), "CoilSpring::type::tube"},
                                   {1, "Scaled tube", QIcon(), "CoilSpring::type::scaledTube"},
                                   {2, "Polyline", QIcon(), "CoilSpring::type::polyline"}});
  type->setGlimraParameter(coilSpring, &Glimra::CoilSpring::getType, &Glimra::CoilSpring::setType);
  properties->addPropertyActionGroup(type->getActionGroup());
  auto positive = [this](const char *label, double (Glimra::CoilSpring::*get)() const,
                         void (Glimra::CoilSpring::*set)(double)) {
    auto *editor = new FloatEditor(properties, QIcon(), label);
    // The range starts at 0, while the constructor also accepts a negative cross section radius or
    // nominal length as a request for its default.
    editor->setRange(0, DBL_MAX);
    editor->setGlimraParameter(coilSpring, get, set);
  };
  positive("Number of coils", &Glimra::CoilSpring::getNumberOfCoils, &Glimra::CoilSpring::setNumberOfCoils);
  positive("Coil spring radius", &Glimra::CoilSpring::getSpringRadius, &Glimra::CoilSpring::setSpringRadius);
  positive("Cross section radius", &Glimra::CoilSpring::getCrossSectionRadius,
           &Glimra::CoilSpring::setCrossSectionRadius);
  positive("Nominal length", &Glimra::CoilSpring::getNominalLength, &Glimra::CoilSpring::setNominalLength);
  // Has no range set here, unlike the sizes above.
  auto *scale = new FloatEditor(properties, QIcon(), "Scale factor");
  scale->setGlimraParameter(coilSpring, &Glimra::CoilSpring::getScaleFactor, &Glimra::CoilSpring::setScaleFactor);
}

}
