/*
 * Sweeps a contour in the x-y plane around the y axis and shows the resulting surface as a rigid
 * body. The constructor does the whole build: it checks the angle span, lays out the scene nodes,
 * then computes a grid of vertices with one row per contour point and one column per angle.
 * Surface, crease lines, end caps and cap outlines all index that same grid. Caps exist only when
 * the sweep is not a full turn. createProperties binds the angles and the contour to editors.
 */
#include "viewer/objects/rotation.h"

#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoNormalBinding.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoSwitch.h>
#include <cmath>
#include <limits>
#include <vector>
#include "viewer/objects/editors.h"
#include "viewer/objects/extrusion.h"
#include "viewer/scene/indexed_tesselation_face.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/scene/utils.h"
#include "viewer/objects/vertex_list.h"
#include "visualisation/drawing_limits.h"
#include "visualisation/rotation.h"

namespace GlimraGUI {

// The base constructor has already filled bodySeparator with the frame symbols and any scale, so
// the nodes added here come after them and are scaled too. The cast is unchecked: obj must be a
// Glimra::Rotation.
Rotation::Rotation(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                   int ind)
    : RigidBody(obj, parentItem, soParent, ind), rot(std::static_pointer_cast<Glimra::Rotation>(obj)) {
  setIconFile("rotation.svg");
  const Glimra::Contour contour = rot->getContour();
  const double start = rot->getStartAngle(), end = rot->getEndAngle();
  const double span = end - start;
  // One segment per pi/10. A span that gives no segment, or none that ends, draws nothing.
  const double segments = Glimra::rotationSegments(span);
  // Written as !(segments >= 1) so that a NaN is refused as well. The test has to come before the
  // conversion to int below, which is undefined for values that do not fit.
  if (!std::isfinite(span) || !(segments >= 1) || segments > Glimra::maxRotationSegments) {
    reportShapeInput(rot->getFullName(),
                     "the angle span " + QString::number(span).toStdString() +
                       (segments > Glimra::maxRotationSegments
                          ? " gives more than " + std::to_string(static_cast<long>(Glimra::maxRotationSegments)) +
                              " segments; nothing is drawn."
                          : " gives no segment; nothing is drawn."));
    bodySeparator->addChild(outLineSwitch);
    return;
  }
  const int N = static_cast<int>(segments);
  // A full turn shares its first column with its last, so 20 segments need 20 columns; an open
  // sweep of 10 segments needs 11.
  const bool closed = std::abs(span - 6.283185307179586) < 1e-6;
  const int m = closed ? N : N + 1;
  const bool points = contour && !contour->empty();

  // Order matters, as each node affects the siblings after it: the outlines need the coordinates
  // before them, and the overall normal binding for the caps must follow the surface, which has a
  // normal per corner.
  auto *coord = new SoCoordinate3;
  auto *normal = new SoNormal;
  auto *faceSet = new SoIndexedFaceSet;
  bodySeparator->addChild(coord);
  bodySeparator->addChild(normal);
  bodySeparator->addChild(faceSet);
  bodySeparator->addChild(outLineSwitch);
  auto *meridians = new SoIndexedLineSet;
  outLineSeparator->addChild(meridians);

  IndexedTesselationFace *startCap = nullptr, *endCap = nullptr;
  SoIndexedLineSet *startOutline = nullptr, *endOutline = nullptr;
  // Caps of an empty contour would name vertices that do not exist.
  if (!closed && points) {
    auto *binding = new SoNormalBinding;
    binding->value.setValue(SoNormalBinding::OVERALL);
    bodySeparator->addChild(binding);
    auto *startNormal = new SoNormal;
    // For a positive span this points against the sweep, out of the body: start = 0 gives (0, 0,
    // -1). The end cap's normal points along the sweep instead.
    startNormal->vector.setValue(static_cast<float>(std::sin(start)), 0, static_cast<float>(-std::cos(start)));
    bodySeparator->addChild(startNormal);
    // Both caps list the contour in the same order but face opposite ways, so each needs its own
    // vertex ordering.
    auto *cw = new SoShapeHints;
    cw->vertexOrdering.setValue(SoShapeHints::CLOCKWISE);
    bodySeparator->addChild(cw);
    startCap = new IndexedTesselationFace;
    bodySeparator->addChild(startCap);
    auto *endNormal = new SoNormal;
    endNormal->vector.setValue(static_cast<float>(-std::sin(end)), 0, static_cast<float>(std::cos(end)));
    bodySeparator->addChild(endNormal);
    auto *ccw = new SoShapeHints;
    ccw->vertexOrdering.setValue(SoShapeHints::COUNTERCLOCKWISE);
    bodySeparator->addChild(ccw);
    endCap = new IndexedTesselationFace;
    bodySeparator->addChild(endCap);
    for (IndexedTesselationFace *cap : {startCap, endCap}) {
      // With the odd rule, areas that the contour encloses twice stay open.
      cap->windingRule.setValue(IndexedTesselationFace::ODD);
      cap->coordIndex.setNum(0);
    }
    startOutline = new SoIndexedLineSet;
    endOutline = new SoIndexedLineSet;
    outLineSeparator->addChild(startOutline);
    outLineSeparator->addChild(endOutline);
  }
  if (!points) {
    // The index fields' defaults would name a vertex that does not exist.
    faceSet->coordIndex.setNum(0);
    meridians->coordIndex.setNum(0);
    return;
  }

  const std::vector<std::shared_ptr<Glimra::PolygonPoint>> &c = *contour;
  const int n = static_cast<int>(c.size());
  std::vector<double> cosPhi(m), sinPhi(m);
  for (int j = 0; j < m; ++j) {
    // Each angle is computed from the start rather than summed up, so rounding errors do not build
    // up over the columns.
    const double phi = start + span / N * j;
    cosPhi[j] = std::cos(phi);
    sinPhi[j] = std::sin(phi);
  }
  // Every vertex has two normals, at 2k for the contour segment that arrives at the point and at
  // 2k + 1 for the one that leaves it. This lets neighbouring segments meet in a sharp edge.
  std::vector<SbVec3f> pos(static_cast<std::size_t>(n) * m), nor(2 * pos.size());
  std::vector<int32_t> coordIndex, normalIndex, meridian, startIndex, endIndex;
  coordIndex.reserve(5 * static_cast<std::size_t>(n) * N);
  normalIndex.reserve(coordIndex.capacity());
  auto k = [m](int i, int j) { return i * m + j; };
  for (int i = 0; i < n; ++i) {
    // The contour is closed: its last point joins the first.
    const int s = i + 1 < n ? i + 1 : 0;
    const double x = c[i]->getXComponent(), y = c[i]->getYComponent();
    const auto [a, b] = contourPointNormals(c, i);
    const bool crease = c[i]->getBorderValue() == 1;
    for (int j = 0; j < m; ++j) {
      const int jn = j + 1 < m ? j + 1 : 0;
      pos[k(i, j)].setValue(static_cast<float>(x * cosPhi[j]), static_cast<float>(y),
                            static_cast<float>(x * sinPhi[j]));
      nor[2 * k(i, j)].setValue(static_cast<float>(a[0] * cosPhi[j]), a[1], static_cast<float>(a[0] * sinPhi[j]));
      nor[2 * k(i, j) + 1].setValue(static_cast<float>(b[0] * cosPhi[j]), b[1],
                                    static_cast<float>(b[0] * sinPhi[j]));
      // In an open sweep the last column only ends quads and starts none; in a full turn it wraps
      // to column 0. With m = 11, i = 1 and j = 2 the quad is 13, 24, 25, 14 with normals 27, 48,
      // 50, 29.
      if (j < N) {
        coordIndex.insert(coordIndex.end(), {k(i, j), k(s, j), k(s, jn), k(i, jn), -1});
        normalIndex.insert(normalIndex.end(), {2 * k(i, j) + 1, 2 * k(s, j), 2 * k(s, jn), 2 * k(i, jn) + 1, -1});
      }
      // A point with border value 1 gets a line around the axis through all its columns; a full
      // turn repeats column 0 to close it.
      if (crease)
        meridian.push_back(k(i, j));
    }
    if (crease) {
      if (closed)
        meridian.push_back(k(i, 0));
      meridian.push_back(-1);
    }
    if (!closed) {
      startIndex.push_back(k(i, 0));
      endIndex.push_back(k(i, m - 1));
    }
  }
  coord->point.setValues(0, static_cast<int>(pos.size()), pos.data());
  normal->vector.setValues(0, static_cast<int>(nor.size()), nor.data());
  faceSet->coordIndex.setValues(0, static_cast<int>(coordIndex.size()), coordIndex.data());
  faceSet->normalIndex.setValues(0, static_cast<int>(normalIndex.size()), normalIndex.data());
  // setValues can lengthen a field but does not shorten it, so setNum is what removes the default
  // entry when there are no creases.
  meridians->coordIndex.setValues(0, static_cast<int>(meridian.size()), meridian.data());
  meridians->coordIndex.setNum(static_cast<int>(meridian.size())); // empty without creases
  if (!closed) {
    // The caps tessellate the contour at the first and the last column.
    std::vector<SbVec3d> capPoints(pos.size());
    // The cap indices refer to the whole grid, so each cap gets all positions and not just its own
    // column.
    for (std::size_t p = 0; p < pos.size(); ++p)
      capPoints[p].setValue(pos[p][0], pos[p][1], pos[p][2]);
    for (auto [cap, index, outline, closing] :
         {std::make_tuple(startCap, &startIndex, startOutline, 0), std::make_tuple(endCap, &endIndex, endOutline, m - 1)}) {
      cap->coordinate.setValues(0, static_cast<int>(capPoints.size()), capPoints.data());
      // Copied before the terminator is added, because the outline must first return to its
      // starting point. With 4 points and m = 11 the start cap is 0, 11, 22, 33, -1 and its
      // outline 0, 11, 22, 33, 0, -1.
      std::vector<int32_t> line = *index;
      index->push_back(-1);
      cap->coordIndex.setValues(0, static_cast<int>(index->size()), index->data());
      cap->readChildren(nullptr);
      line.push_back(closing);
      line.push_back(-1);
      outline->coordIndex.setValues(0, static_cast<int>(line.size()), line.data());
    }
  }
}

Rotation::~Rotation() { rot.reset(); }

void Rotation::createProperties() {
  RigidBody::createProperties();
  // The dialog outlives a rebuild, so a rebuilt body must not add its editors a second time.
  if (clone)
    return;
  properties->updateHeader();
  for (auto [label, get, set] :
       {std::make_tuple("Start angle", &Glimra::Rotation::getStartAngle, &Glimra::Rotation::setStartAngle),
        std::make_tuple("End angle", &Glimra::Rotation::getEndAngle, &Glimra::Rotation::setEndAngle)}) {
    auto *editor = new FloatEditor(properties, QIcon(), label);
    {
      // Keeps the spin box silent while it is set up; the block ends before the parameter is
      // bound.
      QSignalBlocker block(editor->getSpinBox());
      editor->setStep(10);
      editor->setSuffix(QString::fromUtf8("\u00b0"));
    }
    // Pi / 180: the object keeps radians, as the constructor's sines and cosines require, while
    // the editor shows degrees. 90 degrees stands for 1.5708.
    editor->setFactor(0.017453292519943295);
    editor->setGlimraParameter(rot, get, set);
  }
  // The three columns match what the constructor reads from each point: x, y and the border value.
  auto *contour = new FloatMatrixEditor(properties, QIcon(), "Contour", 0, 3);
  contour->setGlimraParameter(rot, &Glimra::Rotation::getContour, &Glimra::Rotation::setContour);
}

}
