/*
 * Builds a frustum, optionally hollow, from up to four rings of 30 points, with the base at z = -h
 * and the top at z = 0. The constructor computes rings and normals once, and caps, mantles and
 * outline then differ only in the indices they use. Coordinates and normals have to enter the
 * separator before the shapes, which inherit them during traversal. Vertex order and normals are
 * chosen together so that each face points away from the material.
 */
#include "viewer/objects/frustum.h"

#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoIndexedTriangleStripSet.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoSwitch.h>
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include "viewer/objects/editors.h"
#include "viewer/objects/property_dialog.h"
#include "visualisation/frustum.h"

namespace GlimraGUI {

namespace {

constexpr int segments = 30;

// An indexed strip set of one strip: coordinate indices and one normal index per vertex.
SoIndexedTriangleStripSet *strip(const int32_t *coord, const int32_t *normal, int n) {
  auto *s = new SoIndexedTriangleStripSet;
  s->coordIndex.setValues(0, n, coord);
  s->normalIndex.setValues(0, n, normal);
  return s;
}

}

Frustum::Frustum(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                 int ind)
    : RigidBody(obj, parentItem, soParent, ind), frustum(std::static_pointer_cast<Glimra::Frustum>(obj)) {
  setIconFile("frustum.svg");
  const double rb = frustum->getBaseRadius(), rt = frustum->getTopRadius();
  const double rib = frustum->getInnerBaseRadius(), rit = frustum->getInnerTopRadius();
  double h = frustum->getHeight();
  if (std::abs(h) < 1e-13)
    h = 0;
  const bool flat = h == 0;
  // A hole implies inner, so the inner rings are in the coordinate node whenever a strip or an
  // outline refers to them.
  const bool inner = rib > 0 || rit > 0;
  const bool hole = flat ? rit > 0 : inner;

  // A flat body is a single sheet seen from both sides; a known ordering with the shape type left
  // unknown turns on two-sided lighting.
  if (flat) {
    auto *hints = new SoShapeHints;
    hints->vertexOrdering.setValue(SoShapeHints::COUNTERCLOCKWISE);
    bodySeparator->addChild(hints);
  }

  // Rings start at 0 (outer base), 30 (outer top), 60 (inner base) and 90 (inner top). Normals 0
  // and 1 belong to the caps, 2 to 31 to the outer mantle and 32 to 61 to the inner one.
  std::array<SbVec3f, 4 * segments> points;
  std::array<SbVec3f, 2 + 2 * segments> normals;
  normals[0].setValue(0, 0, -1);
  normals[1].setValue(0, 0, 1);
  // The axial component only matters when h is not 0 (no mantle otherwise).
  const float outerAxial = flat ? 0.0f : static_cast<float>((rb - rt) / h);
  const float innerAxial = flat ? 0.0f : static_cast<float>((rit - rib) / h);
  for (int j = 0; j < segments; ++j) {
    // The step is a full turn divided by 30, so it has to change along with segments.
    const double theta = j * 0.20943951023931953;
    const double c = j == 0 ? 1.0 : std::cos(theta), s = j == 0 ? 0.0 : std::sin(theta);
    points[j].setValue(rb * c, rb * s, -h);
    points[segments + j].setValue(rt * c, rt * s, 0);
    points[2 * segments + j].setValue(rib * c, rib * s, -h);
    points[3 * segments + j].setValue(rit * c, rit * s, 0);
    const float cf = static_cast<float>(c), sf = static_cast<float>(s);
    normals[2 + j].setValue(cf, sf, outerAxial);
    normals[2 + segments + j].setValue(-cf, -sf, innerAxial);
  }
  auto *coord = new SoCoordinate3;
  // The inner rings are computed in any case but passed on only when there is an inner surface.
  coord->point.setValues(0, inner ? 4 * segments : 2 * segments, points.data());
  bodySeparator->addChild(coord);
  auto *normal = new SoNormal;
  normal->vector.setValues(0, inner ? 2 + 2 * segments : 2 + segments, normals.data());
  bodySeparator->addChild(normal);

  // One strip over rings a and b (first point indices), starting with the closing pair of
  // segment 29; segment j takes normal n + j.
  std::array<int32_t, 2 * segments + 2> ci, ni;
  // For a = 0 and b = 60 the coordinates are 29, 89, 0, 60, 1, 61 and so on up to 29, 89, which
  // makes 62 indices. Swapping a and b turns the strip's front side over.
  auto fillStrip = [&](int a, int b, int n) {
    ci[0] = a + segments - 1;
    ci[1] = b + segments - 1;
    ni[0] = ni[1] = n + segments - 1;
    for (int j = 0; j < segments; ++j) {
      ci[2 + 2 * j] = a + j;
      ci[3 + 2 * j] = b + j;
      ni[2 + 2 * j] = ni[3 + 2 * j] = n + j;
    }
  };
  if (hole) {
    fillStrip(0, 2 * segments, 0);
    // Has to follow fillStrip, which writes one normal per segment; a plane cap needs the same one
    // throughout.
    ni.fill(0);
    bodySeparator->addChild(strip(ci.data(), ni.data(), 2 * segments + 2));
    if (!flat) {
      fillStrip(3 * segments, segments, 0);
      ni.fill(1);
      bodySeparator->addChild(strip(ci.data(), ni.data(), 2 * segments + 2));
    }
  } else {
    std::array<int32_t, segments> face, faceNormal;
    for (int j = 0; j < segments; ++j)
      face[j] = segments - 1 - j;
    faceNormal.fill(0);
    auto *base = new SoIndexedFaceSet;
    base->coordIndex.setValues(0, segments, face.data());
    base->normalIndex.setValues(0, segments, faceNormal.data());
    bodySeparator->addChild(base);
    if (!flat) {
      for (int j = 0; j < segments; ++j)
        face[j] = segments + j;
      faceNormal.fill(1);
      auto *top = new SoIndexedFaceSet;
      top->coordIndex.setValues(0, segments, face.data());
      top->normalIndex.setValues(0, segments, faceNormal.data());
      bodySeparator->addChild(top);
    }
  }
  if (!flat) {
    // Top ring first makes the outer mantle face outwards; the inner mantle below starts with its
    // base ring and so faces the axis.
    fillStrip(segments, 0, 2);
    bodySeparator->addChild(strip(ci.data(), ni.data(), 2 * segments + 2));
    if (inner) {
      fillStrip(2 * segments, 3 * segments, 2 + segments);
      bodySeparator->addChild(strip(ci.data(), ni.data(), 2 * segments + 2));
    }
  }

  // The frame symbols follow the smaller of the height and the larger diameter: h = 5 with radii 1
  // and 2 gives 4, times the scale factor.
  const float s = static_cast<float>(std::min(h, 2 * std::max(rt, rb)) * frustum->getScaleFactor());
  referenceFrameSymbolScale->scaleFactor.setValue(s, s, s);
  localFrameSymbolScale->scaleFactor.setValue(s, s, s);

  std::array<int32_t, 4 * (segments + 2)> rings;
  int k = 0;
  // Each ring takes 32 entries, starting at its last point to close the loop: ring(30) writes 59,
  // 30, 31 and so on up to 59, then -1. Four rings fill the array exactly, and k counts the
  // entries in use.
  auto ring = [&](int first) {
    rings[k++] = first + segments - 1;
    for (int j = 0; j < segments; ++j)
      rings[k++] = first + j;
    rings[k++] = -1;
  };
  ring(0);
  if (!flat)
    ring(segments);
  if (hole) {
    ring(2 * segments);
    if (!flat)
      ring(3 * segments);
  }
  // Comes after the coordinate node because the outline has no points of its own.
  bodySeparator->addChild(outLineSwitch);
  auto *outline = new SoIndexedLineSet;
  outline->coordIndex.setValues(0, k, rings.data());
  outLineSeparator->addChild(outline);
}

Frustum::~Frustum() { frustum.reset(); }

void Frustum::createProperties() {
  RigidBody::createProperties();
  if (clone)
    return;
  properties->updateHeader();
  using F = Glimra::Frustum;
  // Pairs each label with its getter and setter, so one loop can create the editors in the order
  // of the table.
  const struct {
    const char *label;
    double (F::*get)() const;
    void (F::*set)(double);
  } rows[] = {{"Base radius", &F::getBaseRadius, &F::setBaseRadius},
              {"Top radius", &F::getTopRadius, &F::setTopRadius},
              {"Height", &F::getHeight, &F::setHeight},
              {"Inner base radius", &F::getInnerBaseRadius, &F::setInnerBaseRadius},
              {"Inner top radius", &F::getInnerTopRadius, &F::setInnerTopRadius}};
  for (const auto &row : rows) {
    auto *editor = new FloatEditor(properties, QIcon(), row.label);
    {
      // The lower limit 0 is set before the value is bound, so the later binding is clamped to it
      // as well; the blocker keeps the range change from signalling.
      QSignalBlocker block(editor->getSpinBox());
      editor->setRange(0, DBL_MAX);
    }
    editor->setGlimraParameter(frustum, row.get, row.set);
  }
}

}
