/*
 * Draws a disk from data rows: a NURBS surface, and a face set that closes the gap between the
 * surface's edges and two circles of the rigid disk. The constructor checks counts, knots and the
 * first row and fixes the index order of the surface; update() then fills one coordinate node that
 * both shapes share and rebuilds the face indices for the current frame. The row layout computed
 * by rowLength() ties the two together, so a change of it has to be made in update() as well. The
 * points are stored in world coordinates; translation and rotation nodes serve the local frame
 * symbol and the camera.
 */
#include "viewer/objects/nurbs_disk.h"

#include <QAction>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedNurbsSurface.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTranslation.h>
#include <cfloat>
#include <climits>
#include <cmath>
#include "viewer/objects/bad_data_report.h"
#include "viewer/objects/dynamic_nurbs_rows.h"
#include "viewer/objects/editors.h"
#include "viewer/scene/scene_context.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/scene/utils.h"
#include "visualisation/nurbs_disk.h"

namespace GlimraGUI {

// The counts, degrees and radii are copied once, so all frames of this object use the values it
// was built with, even if the visualisation object is edited later.
NurbsDisk::NurbsDisk(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                     int ind)
    : DynamicColoredBody(obj, parentItem, soParent, ind, false),
      elementNumberAzimuthal(std::static_pointer_cast<Glimra::NurbsDisk>(obj)->getElementNumberAzimuthal()),
      elementNumberRadial(std::static_pointer_cast<Glimra::NurbsDisk>(obj)->getElementNumberRadial()),
      interpolationDegreeRadial(std::static_pointer_cast<Glimra::NurbsDisk>(obj)->getInterpolationDegreeRadial()),
      interpolationDegreeAzimuthal(std::static_pointer_cast<Glimra::NurbsDisk>(obj)->getInterpolationDegreeAzimuthal()),
      drawDegree(std::static_pointer_cast<Glimra::NurbsDisk>(obj)->getDrawDegree()),
      innerRadius(static_cast<float>(std::static_pointer_cast<Glimra::NurbsDisk>(obj)->getRi())),
      outerRadius(static_cast<float>(std::static_pointer_cast<Glimra::NurbsDisk>(obj)->getRo())),
      nurbsDisk(std::static_pointer_cast<Glimra::NurbsDisk>(obj)) {
  const int rows = nurbsDisk->getRows();
  const long long length = rowLength();
  const long long Na = elementNumberAzimuthal, Nr = elementNumberRadial;
  // A spline needs as many knots as control points plus degree plus one. Around the disk there are
  // Na + degree control points, across it Nr + 1. With Na = 8 and degree 3 that is 11 points and
  // 15 knots; with Nr = 4 and degree 3 it is 5 points and 9 knots.
  const long long azimuthalKnots = Na + 2LL * interpolationDegreeAzimuthal + 1, radialKnots = Nr + interpolationDegreeRadial + 2;
  const std::vector<double> aKnots = nurbsDisk->getKnotVecAzimuthal(), rKnots = nurbsDisk->getKnotVecRadial();
  std::string fault;
  if (length < 0)
    fault = "its element counts, degrees and draw degree must not be negative and must fit a row";
  else if (static_cast<long long>(aKnots.size()) < azimuthalKnots || static_cast<long long>(rKnots.size()) < radialKnots)
    fault = "the knot vectors hold " + std::to_string(aKnots.size()) + " azimuthal and " + std::to_string(rKnots.size()) +
            " radial values, fewer than the " + std::to_string(azimuthalKnots) + " and " + std::to_string(radialKnots) +
            " the counts need";
  // The row layout is checked before anything of the counts' size is made (a count edited to
  // a huge value must not allocate for it).
  else if (rows > 0 && static_cast<long long>(nurbsDisk->getRow(0).size()) != length)
    fault = "a row holds " + std::to_string(nurbsDisk->getRow(0).size()) + " values, not the " +
            std::to_string(length) + " the counts need";
  // An invalid disk still gets its nodes, so the destructor needs no special case, but it has no
  // surface, and update() returns 0 for it at once.
  valid = fault.empty();
  if (!valid)
    reportBadData(visualObject, fault + "; the disk is not drawn");
  // The time step is the difference between the first columns of the first two rows, or 0 with
  // fewer than two rows.
  resetAnimRange(rows, rows >= 2 ? nurbsDisk->getRow(1)[0] - nurbsDisk->getRow(0)[0] : 0);

  // Comes before the surface and the face set, because both index into these points.
  diskCoord = new SoCoordinate3;
  diskCoord->point.setNum(0);
  objectSeparator->addChild(diskCoord);
  // The surface indexes every control point: drawn only once they are all there.
  diskSwitch = new SoSwitch;
  diskSwitch->whichChild = SO_SWITCH_NONE;
  objectSeparator->addChild(diskSwitch);
  diskFaceSet = new SoIndexedFaceSet;
  diskFaceSet->ref();
  diskFaceSet->coordIndex.setNum(0);
  objectSeparator->addChild(diskFaceSet);
  if (valid) {
    // M is the number of control points in one ring; the rings are stored one after the other,
    // from 0 to elementNumberRadial.
    const int M = elementNumberAzimuthal + interpolationDegreeAzimuthal;
    controlPointCount = (elementNumberRadial + 1) * M;
    edgePoints = elementNumberAzimuthal * drawDegree;
    // Surplus knots are cut off: Coin takes the order of the spline from the number of knots minus
    // the number of control points, so extra values would raise the degree.
    knotVecAzimuthal.assign(aKnots.begin(), aKnots.begin() + azimuthalKnots);
    knotVecRadial.assign(rKnots.begin(), rKnots.begin() + radialKnots);
    diskSurface = new SoIndexedNurbsSurface;
    // V runs across the rings and U around them, in line with the index array below, where U
    // varies fastest.
    diskSurface->numVControlPoints = elementNumberRadial + 1;
    diskSurface->numUControlPoints = M;
    DynamicNurbsRows::setKnots(diskSurface->vKnotVector, knotVecRadial);
    DynamicNurbsRows::setKnots(diskSurface->uKnotVector, knotVecAzimuthal);
    // Each ring's control points in reverse stored order.
    diskSurface->coordIndex.setNum(controlPointCount);
    int32_t *index = diskSurface->coordIndex.startEditing();
    // With M = 4, ring 0 gets the indices 3, 2, 1, 0 and ring 1 gets 7, 6, 5, 4.
    for (int i = 0; i <= elementNumberRadial; ++i)
      for (int j = 0; j < M; ++j)
        index[i * M + j] = (i + 1) * M - 1 - j;
    diskSurface->coordIndex.finishEditing();
    diskSwitch->addChild(diskSurface);
  }

  // These transforms come after the surface and the faces on purpose: their points are in world
  // coordinates already and must not be moved a second time.
  translation = new SoTranslation;
  objectSeparator->addChild(translation);
  rotationAlpha = new SoRotationXYZ;
  rotationAlpha->axis = SoRotationXYZ::X;
  objectSeparator->addChild(rotationAlpha);
  rotationBeta = new SoRotationXYZ;
  rotationBeta->axis = SoRotationXYZ::Y;
  objectSeparator->addChild(rotationBeta);
  rotationGamma = new SoRotationXYZ;
  rotationGamma->axis = SoRotationXYZ::Z;
  objectSeparator->addChild(rotationGamma);
  // Not a child of the scene: it holds the three angles as a single rotation for
  // moveCameraWithSlot(), and only this reference keeps it alive.
  rotation = new SoRotation;
  rotation->ref();
  soLocalFrameSep = new SoSeparator;
  objectSeparator->addChild(soLocalFrameSep);
  soLocalFrameSwitch = new SoSwitch;
  soLocalFrameSep->addChild(soLocalFrameSwitch);
  soLocalFrameSwitch->addChild(
    Utils::soFrame(1, 1, false, localFrameScale, SbColor(1, 0, 0), SbColor(0, 1, 0), SbColor(0, 0, 1)));
  localFrameScale->ref();
  soLocalFrameSwitch->whichChild = nurbsDisk->getLocalFrame() ? SO_SWITCH_ALL : SO_SWITCH_NONE;
}

NurbsDisk::~NurbsDisk() {
  localFrameScale->unref();
  rotation->unref();
  diskFaceSet->unref();
  nurbsDisk.reset();
}

// Computes the number of values in a row: time, three positions and three angles (7), then n
// control points and two edge rings of g points, each with three coordinates. With Nr = 1, Na = 4,
// azimuthal degree 2 and draw degree 3, n is 12, g is 12 and the length is 7 + 36 + 72 = 115. The
// result -1 matches no row.
long long NurbsDisk::rowLength() const {
  const long long Na = elementNumberAzimuthal, Nr = elementNumberRadial, pa = interpolationDegreeAzimuthal,
                  pr = interpolationDegreeRadial, d = drawDegree;
  if (Na < 0 || Nr < 0 || pa < 0 || pr < 0 || d < 0)
    return -1;
  const long long n = (Nr + 1) * (Na + pa), g = Na * d;
  const long long length = 7 + 3 * n + 6 * g;
  // Points and indices are ints: n + 4 g points, 15 g face indices.
  if (length > INT_MAX || 15 * g > INT_MAX)
    return -1;
  return length;
}

// Returns the time of the current row, or 0 when the disk is invalid or has no rows.
double NurbsDisk::update() {
  if (!valid || nurbsDisk->getRows() == 0)
    return 0;
  const int frame = static_cast<int>(SceneContext::current()->frameField->getValue());
  const std::vector<double> row = nurbsDisk->getRow(frame);
  const int n = controlPointCount, g = edgePoints;
  // The constructor has looked at the first row only, so the length is checked again for each
  // frame before any column is read. A bad row hides surface and faces alike; the next good one
  // fills them and turns the switch on again.
  if (static_cast<long long>(row.size()) != rowLength()) {
    diskSwitch->whichChild = SO_SWITCH_NONE;
    diskCoord->point.setNum(0);
    diskFaceSet->coordIndex.setNum(0);
    reportBadDataOnce(rowErrorReported, visualObject,
                      "row " + std::to_string(frame) + " holds " + std::to_string(row.size()) + " values, not " +
                        std::to_string(rowLength()) + "; the disk is not drawn");
    return row.empty() ? 0 : row[0];
  }
  translation->translation.setValue(static_cast<float>(row[1]), static_cast<float>(row[2]), static_cast<float>(row[3]));
  rotationAlpha->angle = static_cast<float>(row[4]);
  rotationBeta->angle = static_cast<float>(row[5]);
  rotationGamma->angle = static_cast<float>(row[6]);
  const SbRotation R = Utils::cardan2Rotation(
    SbVec3f(static_cast<float>(row[4]), static_cast<float>(row[5]), static_cast<float>(row[6]))).inverse();
  rotation->rotation.setValue(R);
  SbMatrix matrix;
  R.getValue(matrix); // applied to row vectors: its transpose acts on column vectors

  // The points lie in blocks: n control points, then g each for the inner surface edge, the inner
  // circle, the outer surface edge and the outer circle. With n = 12 and g = 12 the blocks start
  // at 0, 12, 24, 36 and 48, and there are 60 points.
  diskCoord->point.setNum(n + 4 * g);
  SbVec3f *p = diskCoord->point.startEditing();
  auto fromRow = [&](int point, std::size_t column) {
    p[point].setValue(static_cast<float>(row[column]), static_cast<float>(row[column + 1]),
                      static_cast<float>(row[column + 2]));
  };
  for (int k = 0; k < n; ++k)
    fromRow(k, 7 + 3 * k);
  // The row holds the two edge rings back to back, while the point array leaves room for a circle
  // after each. For n = 12 and g = 12 they start at columns 43 and 79.
  for (int m = 0; m < g; ++m) {
    fromRow(n + m, 7 + 3 * n + 3 * m);
    fromRow(n + 2 * g + m, 7 + 3 * n + 3 * g + 3 * m);
  }
  // Places g evenly spaced points on a circle in the disk's local x-y plane, then rotates and
  // shifts them into the world. With g = 0 the loop does not run, so there is no division by zero.
  auto circle = [&](int first, double radius) {
    for (int m = 0; m < g; ++m) {
      const double phi = 6.283185307179586 * m / g;
      const double local[2] = {radius * std::cos(phi), radius * std::sin(phi)};
      double world[3];
      // A row vector (x, y, 0) times the matrix; the third matrix row drops out because the local
      // z is 0.
      for (int i = 0; i < 3; ++i)
        world[i] = static_cast<double>(matrix[0][i]) * local[0] + static_cast<double>(matrix[1][i]) * local[1] + row[1 + i];
      p[first + m].setValue(static_cast<float>(world[0]), static_cast<float>(world[1]), static_cast<float>(world[2]));
    }
  };
  circle(n + g, innerRadius);
  circle(n + 3 * g, outerRadius);
  diskCoord->point.finishEditing();
  // Marks the directly edited field as explicitly set; a field flagged as default is left out when
  // a scene is written.
  diskCoord->point.setDefault(false);

  // Three bands of g quads, and each quad takes four corners and the closing -1: 3 * 5 * g. With g
  // = 12 that is 180 indices, and the three loops below must write exactly this many.
  diskFaceSet->coordIndex.setNum(15 * g);
  int32_t *index = diskFaceSet->coordIndex.startEditing();
  int32_t *q = index;
  auto quad = [&q](int a, int b, int c, int d) {
    *q++ = a;
    *q++ = b;
    *q++ = c;
    *q++ = d;
    *q++ = -1;
  };
  // The flat ring between the outer and the inner circle. The last quad wraps around to point 0
  // and closes the ring; the other two bands do the same.
  for (int m = 0; m < g; ++m) {
    const int next = m + 1 == g ? 0 : m + 1;
    quad(n + 3 * g + m, n + g + m, n + g + next, n + 3 * g + next);
  }
  // The wall at the inner radius, from the rigid circle to the edge of the surface.
  for (int m = 0; m < g; ++m) {
    const int next = m + 1 == g ? 0 : m + 1;
    quad(n + g + m, n + m, n + next, n + g + next);
  }
  // The wall at the outer radius, again between the surface's edge and the rigid circle.
  for (int m = 0; m < g; ++m) {
    const int next = m + 1 == g ? 0 : m + 1;
    quad(n + 2 * g + m, n + 3 * g + m, n + 3 * g + next, n + 2 * g + next);
  }
  diskFaceSet->coordIndex.finishEditing();
  diskFaceSet->coordIndex.setDefault(false);
  // Written only on a change, since setting a field notifies the scene even when the value stays
  // the same. It comes after the points, so the surface never shows with control points absent.
  if (diskSwitch->whichChild.getValue() != SO_SWITCH_ALL)
    diskSwitch->whichChild = SO_SWITCH_ALL;
  return row[0];
}

// Passes the position and the combined rotation that update() sets for each frame; the three
// single-axis nodes are not needed for this.
void NurbsDisk::moveCameraWithSlot() {
  SceneContext::current()->moveCameraWith(&translation->translation, &rotation->rotation);
}

void NurbsDisk::createProperties() {
  DynamicColoredBody::createProperties();
  PropertyDialog *dialog = properties;
  auto *moveCamera = new QAction(Utils::QIconCached("camerabody.svg"), "Move camera with this body", dialog);
  // The dialog outlives rebuilds: the action reaches the disk that owns it when triggered.
  connect(moveCamera, &QAction::triggered, dialog, [dialog]() {
    if (auto *disk = dynamic_cast<NurbsDisk *>(dialog->getParentObject()))
      disk->moveCameraWithSlot();
  });
  properties->addContextAction(moveCamera);
  // With clone set, the editors below are not added a second time.
  if (clone)
    return;
  properties->updateHeader();
  auto *localFrame = new BoolEditor(properties, Utils::QIconCached("localframe.svg"), "Draw local frame",
                                    "NurbsDisk::localFrame");
  localFrame->setGlimraParameter(nurbsDisk, &Glimra::NurbsDisk::getLocalFrame, &Glimra::NurbsDisk::setLocalFrame);
  properties->addPropertyAction(localFrame->getAction());
  auto *scale = new FloatEditor(properties, QIcon(), "Scale factor");
  scale->setGlimraParameter(nurbsDisk, &Glimra::NurbsDisk::getScaleFactor, &Glimra::NurbsDisk::setScaleFactor);
  // The lower bound of 0 agrees with rowLength(), which refuses negative counts and degrees. A
  // count that is in range but does not fit the rows or the knots is caught by the constructor's
  // checks when a disk is built from it.
  auto count = [this](const char *label, int (Glimra::NurbsDisk::*get)() const, void (Glimra::NurbsDisk::*set)(int)) {
    auto *editor = new IntEditor(properties, QIcon(), label);
    editor->setRange(0, INT_MAX);
    editor->setGlimraParameter(nurbsDisk, get, set);
  };
  auto radius = [this](const char *label, double (Glimra::NurbsDisk::*get)() const,
                       void (Glimra::NurbsDisk::*set)(double)) {
    auto *editor = new FloatEditor(properties, QIcon(), label);
    editor->setRange(0, DBL_MAX);
    editor->setGlimraParameter(nurbsDisk, get, set);
  };
  count("Draw discretisation", &Glimra::NurbsDisk::getDrawDegree, &Glimra::NurbsDisk::setDrawDegree);
  radius("Inner radius", &Glimra::NurbsDisk::getRi, &Glimra::NurbsDisk::setRi);
  radius("Outer radius", &Glimra::NurbsDisk::getRo, &Glimra::NurbsDisk::setRo);
  count("Number of azimuthal elements", &Glimra::NurbsDisk::getElementNumberAzimuthal,
        &Glimra::NurbsDisk::setElementNumberAzimuthal);
  count("Number of radial elements", &Glimra::NurbsDisk::getElementNumberRadial,
        &Glimra::NurbsDisk::setElementNumberRadial);
  count("Azimuthal spline degree", &Glimra::NurbsDisk::getInterpolationDegreeAzimuthal,
        &Glimra::NurbsDisk::setInterpolationDegreeAzimuthal);
  count("Radial spline degree", &Glimra::NurbsDisk::getInterpolationDegreeRadial,
        &Glimra::NurbsDisk::setInterpolationDegreeRadial);
  // A vector longer than the counts need is accepted, as the constructor uses its leading values;
  // with a shorter one the disk is not drawn.
  auto knots = [this](const char *label, std::vector<double> (Glimra::NurbsDisk::*get)() const,
                      void (Glimra::NurbsDisk::*set)(const std::vector<double> &)) {
    auto *editor = new FloatMatrixEditor(properties, QIcon(), label, 1, 0);
    editor->setGlimraParameter(nurbsDisk, get, set);
  };
  knots("Azimuthal knot vector", &Glimra::NurbsDisk::getKnotVecAzimuthal, &Glimra::NurbsDisk::setKnotVecAzimuthal);
  knots("Radial knot vector", &Glimra::NurbsDisk::getKnotVecRadial, &Glimra::NurbsDisk::setKnotVecRadial);
}

}
