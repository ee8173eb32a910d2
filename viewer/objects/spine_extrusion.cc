/*
 * Checks the layout of an object's rows, sets up a VRML extrusion node once, and then rewrites its
 * spine and orientation for the current frame. The constructor fixes the number of spine points,
 * the section, the scales and the extra twist of a straight spine; update relies on these and
 * changes none of them. Both paths write through setIvSpine, which trusts its input, so the row
 * length has to be checked before the call. The drawable flag carries the constructor's verdict to
 * update.
 */
#include "viewer/objects/spine_extrusion.h"

#include <Inventor/VRMLnodes/SoVRMLExtrusion.h>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoSeparator.h>
#include <cfloat>
#include <cmath>
#include "viewer/objects/bad_data_report.h"
#include "viewer/objects/editors.h"
#include "viewer/scene/scene_context.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/scene/utils.h"
#include "visualisation/polygon_point.h"
#include "visualisation/spine_extrusion.h"

namespace GlimraGUI {

namespace {

// The contour by value, as the matrix editor binds it (the object hands out a reference).
struct ContourAccess {
    std::shared_ptr<Glimra::SpineExtrusion> object;
    Glimra::Contour getContour() const { return object->getContour(); }
    void setContour(const Glimra::Contour &c) { object->setContour(c); }
};

}

// The result is the length before the division: (0, 3, 4) becomes (0, 0.6, 0.8) and returns 5. A
// vector at or below the epsilon stays as it is, which avoids dividing by zero.
float normalizeVector(SbVec3f &v) {
  const float length = v.length();
  if (length > FLT_EPSILON)
    v /= length;
  return length;
}

// Crosses the directions to the next and the previous point. For (0,0,0), (1,0,0), (1,1,0) and k =
// 1 they are (0,1,0) and (-1,0,0), giving (0,0,1). The test on n has to come first, because the
// end cases read three points.
SbVec3f spineZAxis(const SbVec3f *p, int k, int n) {
  if (n <= 2)
    return SbVec3f(0, 0, 0);
  SbVec3f a, b;
  // An end point has one neighbour, so it takes the axis of the point next to it: k = 0 uses the
  // same differences as k = 1, and k = n - 1 those of k = n - 2.
  if (k == 0) {
    a = p[2] - p[1];
    b = p[0] - p[1];
  } else if (k == n - 1) {
    a = p[n - 1] - p[n - 2];
    b = p[n - 3] - p[n - 2];
  } else {
    a = p[k + 1] - p[k];
    b = p[k - 1] - p[k];
  }
  normalizeVector(a);
  normalizeVector(b);
  // Directions within about 2.6 degrees of parallel or opposite count as straight, as their cross
  // product would be poorly determined.
  if (std::abs(a.dot(b)) > 0.999f)
    return SbVec3f(0, 0, 0);
  SbVec3f c = a.cross(b);
  // Catches coincident points: a zero direction passes the test above with a dot product of 0 but
  // has no cross product.
  if (normalizeVector(c) == 0)
    return SbVec3f(0, 0, 0);
  return c;
}

SpineExtrusion::SpineExtrusion(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem,
                               SoGroup *soParent, int ind)
    : DynamicColoredBody(obj, parentItem, soParent, ind, false),
      stateOffSet(std::static_pointer_cast<Glimra::SpineExtrusion>(obj)->getStateOffSet()),
      spineExtrusion(std::static_pointer_cast<Glimra::SpineExtrusion>(obj)) {
  // The row length fixes the spine; a state offset must hold four values per spine point.
  const std::size_t rowLength = spineExtrusion->getRow(1).size();
  // The tests build on each other. Length 10 fails the first, as 9 is no multiple of 4; lengths 1
  // and 5 pass it and fail the last; length 9 gives two points.
  std::vector<double> data;
  std::string fault;
  if (rowLength < 1 || (rowLength - 1) % 4 != 0)
    fault = "a row holds " + std::to_string(rowLength) + " values, not 1 + 4 per spine point";
  else if (!stateOffSet.empty() && stateOffSet.size() != rowLength - 1)
    fault = "stateOffSet holds " + std::to_string(stateOffSet.size()) + " values, not the " +
            std::to_string(rowLength - 1) + " (4 per spine point) of a row after its time";
  else if (rowLength < 1 + 4 * 2)
    fault = "a spine needs two points or more";
  if (fault.empty()) {
    numberOfSpinePoints = static_cast<int>((rowLength - 1) / 4);
    if (stateOffSet.empty())
      data = spineExtrusion->getRow(0);
    else {
      // The offset alone serves as the initial spine. Slot 0 stands for the time, so the values
      // land at the indices they have in a row.
      data.assign(stateOffSet.size() + 1, 0.0);
      std::copy(stateOffSet.begin(), stateOffSet.end(), data.begin() + 1);
    }
    drawable = data.size() == rowLength;
    if (!drawable)
      fault = "the first row holds " + std::to_string(data.size()) + " values, not " + std::to_string(rowLength);
  }
  if (!fault.empty())
    reportBadData(visualObject, fault + "; the spine extrusion is not drawn");

  const int rows = spineExtrusion->getRows();
  resetAnimRange(rows, rows >= 2 ? spineExtrusion->getRow(1)[0] - spineExtrusion->getRow(0)[0] : 0);

  extrusion = new SoVRMLExtrusion;
  objectSeparator->addChild(extrusion);
  const int n = numberOfSpinePoints;
  const auto s = static_cast<float>(spineExtrusion->getScaleFactor());
  extrusion->scale.setNum(n);
  SbVec2f *scale = extrusion->scale.startEditing();
  for (int k = 0; k < n; ++k)
    scale[k].setValue(s, s);
  extrusion->scale.finishEditing();
  extrusion->scale.setDefault(false);

  // An empty contour gives an empty section as a missing one does (the closing entry would
  // repeat a first point that does not exist).
  const Glimra::Contour &contour = spineExtrusion->getContour();
  const int m = contour ? static_cast<int>(contour->size()) : 0;
  // An extrusion's section is closed only if its last point equals its first, so four contour
  // points need five entries.
  extrusion->crossSection.setNum(m > 0 ? m + 1 : 0);
  SbVec2f *section = extrusion->crossSection.startEditing();
  for (int j = 0; j < m; ++j)
    section[j].setValue(static_cast<float>((*contour)[j]->getXComponent()),
                        static_cast<float>((*contour)[j]->getYComponent()));
  if (m > 0)
    section[m] = section[0];
  extrusion->crossSection.finishEditing();
  extrusion->crossSection.setDefault(false);

  extrusion->solid = true;
  extrusion->convex = true;
  extrusion->ccw = true;
  extrusion->beginCap = true;
  extrusion->endCap = true;
  extrusion->creaseAngle = 0.3f;

  if (!drawable) {
    clearSpine();
    return;
  }
  std::vector<SbVec3f> p(n);
  for (int k = 0; k < n; ++k)
    p[k].setValue(static_cast<float>(data[4 * k + 1]), static_cast<float>(data[4 * k + 2]),
                  static_cast<float>(data[4 * k + 3]));
  // One point with a defined axis is enough to call the spine bent. This is decided once from the
  // initial data; later frames do not change it.
  for (int k = 0; k < n && collinear; ++k)
    if (spineZAxis(p.data(), k, n) != SbVec3f(0, 0, 0))
      collinear = false;
  if (collinear) {
    const std::vector<double> r = spineExtrusion->getInitialRotation();
    if (r.size() == 3) {
      const SbRotation R = Utils::cardan2Rotation(
        SbVec3f(static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])));
      SbMatrix matrix;
      R.getValue(matrix);
      // The points of a straight spine do not fix the section's turn about it, so the initial
      // rotation supplies it. The matrix entry is the cosine of the angle between the z axis and
      // its rotated image: 0 gives π / 2.
      additionalTwist = std::acos(matrix[2][2]);
    }
  }
  if (!stateOffSet.empty())
    setIvSpine(data);
  else {
    // Without an offset the node shows no spine until the first frame.
    extrusion->spine.setNum(0);
    extrusion->orientation.setNum(0);
  }
}

SpineExtrusion::~SpineExtrusion() { spineExtrusion.reset(); }

// Empties the spine but keeps the node and its section, so the next valid row can fill it again.
void SpineExtrusion::clearSpine() {
  extrusion->spine.setNum(0);
  extrusion->spine.setDefault(false);
  extrusion->orientation.setNum(0);
  extrusion->orientation.setDefault(false);
}

// Needs at least 1 + 4n values and does not check. Point k sits at 4k + 1 to 4k + 3 and its angle
// in radians at 4k + 4, so point 1 uses 5, 6, 7 and 8.
void SpineExtrusion::setIvSpine(const std::vector<double> &data) {
  const int n = numberOfSpinePoints;
  extrusion->spine.setNum(n);
  SbVec3f *spine = extrusion->spine.startEditing();
  for (int k = 0; k < n; ++k)
    spine[k].setValue(static_cast<float>(data[4 * k + 1]), static_cast<float>(data[4 * k + 2]),
                      static_cast<float>(data[4 * k + 3]));
  extrusion->spine.finishEditing();
  extrusion->spine.setDefault(false);
  extrusion->orientation.setNum(n);
  SbRotation *orientation = extrusion->orientation.startEditing();
  for (int k = 0; k < n; ++k)
    orientation[k].setValue(twistAxis, static_cast<float>(data[4 * k + 4] + additionalTwist));
  extrusion->orientation.finishEditing();
  extrusion->orientation.setDefault(false);
}

double SpineExtrusion::update() {
  if (spineExtrusion->getRows() == 0)
    return 0;
  const int frame = static_cast<int>(SceneContext::current()->frameField->getValue());
  // A local copy, so adding the offset below leaves the stored row unchanged. It is read even when
  // nothing is drawn, because its first value is the time to return.
  std::vector<double> data = spineExtrusion->getRow(frame);
  if (!drawable)
    return data.empty() ? 0 : data[0];
  if (data.size() != static_cast<std::size_t>(1 + 4 * numberOfSpinePoints)) {
    clearSpine();
    reportBadDataOnce(rowErrorReported, visualObject,
                      "row " + std::to_string(frame) + " holds " + std::to_string(data.size()) + " values, not " +
                        std::to_string(1 + 4 * numberOfSpinePoints) + "; the spine is not drawn");
    return data.empty() ? 0 : data[0];
  }
  for (std::size_t i = 0; i < stateOffSet.size(); ++i)
    data[i + 1] += stateOffSet[i];
  setIvSpine(data);
  return data[0];
}

void SpineExtrusion::createProperties() {
  DynamicColoredBody::createProperties();
  if (clone)
    return;
  properties->updateHeader();
  auto *contour = new FloatMatrixEditor(properties, QIcon(), "Contour", 0, 3);
  contour->setGlimraParameter(std::make_shared<ContourAccess>(ContourAccess{spineExtrusion}),
                              &ContourAccess::getContour, &ContourAccess::setContour);
  auto *scale = new FloatEditor(properties, QIcon(), "Scale factor");
  scale->setGlimraParameter(spineExtrusion, &Glimra::SpineExtrusion::getScaleFactor,
                            &Glimra::SpineExtrusion::setScaleFactor);
}

}
