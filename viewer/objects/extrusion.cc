/*
 * Turns a set of closed contours into a scene graph, entirely in the constructor. Each contour
 * yields one coordinate node, shared by its side walls and its outline; afterwards all contours
 * together are tessellated once into a cap, which is drawn at z = 0 and again at z = h. Open
 * Inventor nodes act on the siblings that follow them, so the order of the addChild calls is part
 * of the result. The property editors change the visualisation object, and the shape follows when
 * the viewer object is rebuilt.
 */
#include "viewer/objects/extrusion.h"

#include <GL/glu.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoNormalBinding.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTranslation.h>
#include <array>
#include <cfloat>
#include <cmath>
#include "viewer/objects/editors.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/scene/utils.h"
#include "visualisation/extrusion.h"

namespace GlimraGUI {

// For an edge (dx, dy) the right-hand normal is (dy, -dx), which points outwards on a
// counterclockwise contour. In the square (0,0), (1,0), (1,1), (0,1), point 1 has the incoming
// normal (0,-1) and the outgoing normal (1,0); if smooth, it gets (1,-1) twice. The contour must
// not be empty and i must be below its size.
std::pair<SbVec2f, SbVec2f> contourPointNormals(const std::vector<std::shared_ptr<Glimra::PolygonPoint>> &c,
                                                std::size_t i) {
  const std::size_t n = c.size();
  // Neighbours wrap around, since the contour is closed: with four points, point 0 has predecessor
  // 3 and point 3 has successor 0.
  const std::size_t p = i == 0 ? n - 1 : i - 1, s = i + 1 < n ? i + 1 : 0;
  const double xi = c[i]->getXComponent(), yi = c[i]->getYComponent();
  SbVec2f a(static_cast<float>(yi - c[p]->getYComponent()), static_cast<float>(c[p]->getXComponent() - xi));
  SbVec2f b(static_cast<float>(c[s]->getYComponent() - yi), static_cast<float>(xi - c[s]->getXComponent()));
  // SbVec2f::normalize leaves a zero vector as it is.
  a.normalize();
  b.normalize();
  // Both normals already have unit length here, so a long edge does not outweigh a short one in
  // the sum.
  if (c[i]->getBorderValue() != 1)
    a = b = a + b;
  return {a, b};
}

Extrusion::Extrusion(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                     int ind)
    : RigidBody(obj, parentItem, soParent, ind), extrusion(std::static_pointer_cast<Glimra::Extrusion>(obj)) {
  setIconFile("extrusion.svg");
  static const std::array<GLdouble, 5> rules = {GLU_TESS_WINDING_ODD, GLU_TESS_WINDING_NONZERO,
                                                 GLU_TESS_WINDING_POSITIVE, GLU_TESS_WINDING_NEGATIVE,
                                                 GLU_TESS_WINDING_ABS_GEQ_TWO};
  const int ruleIndex = static_cast<int>(extrusion->getWindingRule());
  // A rule number outside the table falls back to odd instead of indexing past the array.
  const GLdouble rule = ruleIndex >= 0 && ruleIndex < 5 ? rules[ruleIndex] : GLU_TESS_WINDING_ODD;
  const double height = extrusion->getHeight();
  // A height within 1e-13 of zero counts as exactly flat: no walls and a single cap.
  const double h = std::abs(height) > 1e-13 ? height : 0;
  const bool flat = h == 0;
  // Contours without points have nothing to draw (their outline would name missing vertices).
  std::vector<Glimra::Contour> contours;
  for (const Glimra::Contour &c : extrusion->getContours())
    if (c && !c->empty())
      contours.push_back(c);

  bodySeparator->addChild(outLineSwitch);
  // The walls get a separator of their own so that their hints, normals and coordinates do not
  // leak into the caps added later.
  auto *side = new SoSeparator;
  bodySeparator->addChild(side);
  if (!flat) {
    // A known vertex ordering with an unknown shape type makes Inventor light both sides and cull
    // nothing, so the walls can also be seen from inside.
    auto *hints = new SoShapeHints;
    hints->vertexOrdering.setValue(SoShapeHints::CLOCKWISE);
    hints->shapeType.setValue(SoShapeHints::UNKNOWN_SHAPE_TYPE);
    hints->creaseAngle.setValue(static_cast<float>(M_PI));
    side->addChild(hints);
  }

  // These buffers are reused for all contours: the first four are resized and overwritten, the
  // lists that grow are cleared.
  std::vector<SbVec3f> points, normals;
  std::vector<int32_t> faces, faceNormals, bottom, top, creases;
  for (const Glimra::Contour &contour : contours) {
    const std::vector<std::shared_ptr<Glimra::PolygonPoint>> &c = *contour;
    const int n = static_cast<int>(c.size());
    SoNormal *normal = nullptr;
    if (!flat) {
      normal = new SoNormal;
      side->addChild(normal);
    }
    auto *coord = new SoCoordinate3;
    side->addChild(coord);
    SoIndexedFaceSet *faceSet = nullptr;
    if (!flat) {
      faceSet = new SoIndexedFaceSet;
      side->addChild(faceSet);
    }
    auto *bottomLine = new SoIndexedLineSet, *topLine = new SoIndexedLineSet, *creaseLines = new SoIndexedLineSet;
    // The same node becomes a child of both separators, so walls and outline share one set of
    // points. Inventor counts the references.
    outLineSeparator->addChild(coord);
    outLineSeparator->addChild(bottomLine);
    outLineSeparator->addChild(topLine);
    outLineSeparator->addChild(creaseLines);

    points.resize(2 * n);
    normals.resize(2 * n);
    bottom.resize(n + 2);
    top.resize(n + 2);
    faces.clear();
    faceNormals.clear();
    creases.clear();
    for (int i = 0; i < n; ++i) {
      const int s = i + 1 < n ? i + 1 : 0;
      const float x = static_cast<float>(c[i]->getXComponent()), y = static_cast<float>(c[i]->getYComponent());
      // Point i owns two slots: 2i at the bottom and 2i + 1 at the top. The normals use the same
      // numbering with another meaning: 2i is the incoming and 2i + 1 the outgoing normal.
      points[2 * i].setValue(x, y, 0);
      points[2 * i + 1].setValue(x, y, static_cast<float>(h));
      bottom[i] = 2 * i;
      top[i] = 2 * i + 1;
      if (c[i]->getBorderValue() == 1)
        creases.insert(creases.end(), {2 * i, 2 * i + 1, -1});
      if (!flat) {
        const auto [a, b] = contourPointNormals(c, i);
        normals[2 * i].setValue(a[0], a[1], 0);
        normals[2 * i + 1].setValue(b[0], b[1], 0);
        // The wall from point i to its successor s takes the outgoing normal of i and the incoming
        // normal of s. For the last of four points, i = 3 and s = 0, this gives the face 6, 7, 1,
        // 0 with the normals 7, 7, 0, 0.
        faces.insert(faces.end(), {2 * i, 2 * i + 1, 2 * s + 1, 2 * s, -1});
        faceNormals.insert(faceNormals.end(), {2 * i + 1, 2 * i + 1, 2 * s, 2 * s, -1});
      }
    }
    // Repeating the first point closes the line: four points give 0, 2, 4, 6, 0, -1 at the bottom
    // and 1, 3, 5, 7, 1, -1 at the top.
    bottom[n] = 0;
    bottom[n + 1] = -1;
    top[n] = 1;
    top[n + 1] = -1;
    coord->point.setValues(0, 2 * n, points.data());
    if (!flat) {
      normal->vector.setValues(0, 2 * n, normals.data());
      faceSet->coordIndex.setValues(0, static_cast<int>(faces.size()), faces.data());
      faceSet->normalIndex.setValues(0, static_cast<int>(faceNormals.size()), faceNormals.data());
    }
    bottomLine->coordIndex.setValues(0, n + 2, bottom.data());
    topLine->coordIndex.setValues(0, n + 2, top.data());
    // No crease leaves the list empty (not the field's default single -1).
    creaseLines->coordIndex.setValues(0, static_cast<int>(creases.size()), creases.data());
    creaseLines->coordIndex.setNum(static_cast<int>(creases.size()));
  }

  // Caps: all contours in one polygon, so the winding rule decides holes and overlaps. GLU
  // keeps the vertex pointers until the polygon ends.
  Utils::initialize();
  GLUtesselator *tess = Utils::tess();
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, rule);
  auto *cap = new SoGroup;
  // Holds the group during tessellation, before it has a parent; the matching unref comes once the
  // body separator owns it.
  cap->ref();
  std::vector<std::array<GLdouble, 3>> vertices;
  std::size_t total = 0;
  for (const Glimra::Contour &contour : contours)
    total += contour->size();
  // Reserving the full count is essential: if push_back reallocated, the pointers already handed
  // to GLU would dangle.
  vertices.reserve(total);
  gluTessBeginPolygon(tess, cap);
  for (const Glimra::Contour &contour : contours) {
    gluTessBeginContour(tess);
    for (const auto &p : *contour) {
      vertices.push_back({p->getXComponent(), p->getYComponent(), 0});
      gluTessVertex(tess, vertices.back().data(), vertices.back().data());
    }
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);

  auto *binding = new SoNormalBinding;
  binding->value.setValue(SoNormalBinding::OVERALL);
  bodySeparator->addChild(binding);
  auto *down = new SoNormal;
  down->vector.setValue(0, 0, -1);
  bodySeparator->addChild(down);
  // Seen from below, the cap's triangles run the opposite way than from above, hence clockwise
  // with the downward normal here and counterclockwise with the upward one for the second use.
  auto *cw = new SoShapeHints;
  cw->vertexOrdering.setValue(SoShapeHints::CLOCKWISE);
  bodySeparator->addChild(cw);
  bodySeparator->addChild(cap);
  if (!flat) {
    auto *shift = new SoTranslation;
    shift->translation.setValue(0, 0, static_cast<float>(h));
    bodySeparator->addChild(shift);
    auto *up = new SoNormal;
    up->vector.setValue(0, 0, 1);
    bodySeparator->addChild(up);
    auto *ccw = new SoShapeHints;
    ccw->vertexOrdering.setValue(SoShapeHints::COUNTERCLOCKWISE);
    bodySeparator->addChild(ccw);
    bodySeparator->addChild(cap);
  }
  cap->unref();
}

Extrusion::~Extrusion() { extrusion.reset(); }

// The base class adds its editors first; a clone gets none of those below.
void Extrusion::createProperties() {
  RigidBody::createProperties();
  if (clone)
    return;
  properties->updateHeader();
  // The entry values must stay in step with the order of the rules table in the constructor, which
  // is indexed by the same number.
  auto *rule = new ComboBoxEditor(properties, QIcon(), "Winding rule",
                                  {ComboBoxEditor::Entry{0, "Odd", QIcon(), "Extrusion::windingRule::odd"},
                                   ComboBoxEditor::Entry{1, "Nonzero", QIcon(), "Extrusion::windingRule::nonzero"},
                                   ComboBoxEditor::Entry{2, "Positive", QIcon(), "Extrusion::windingRule::positive"},
                                   ComboBoxEditor::Entry{3, "Negative", QIcon(), "Extrusion::windingRule::negative"},
                                   ComboBoxEditor::Entry{4, "Abs. value >= 2", QIcon(), "Extrusion::windingRule::absgt2"}});
  rule->setGlimraParameter(extrusion, &Glimra::Extrusion::getWindingRule, &Glimra::Extrusion::setWindingRule);
  auto *height = new FloatEditor(properties, QIcon(), "Height");
  {
    // Changing the range can move the box's value and emit a signal at a time when no setter is
    // bound yet.
    QSignalBlocker block(height->getSpinBox());
    height->setRange(0, DBL_MAX);
  }
  height->setGlimraParameter(extrusion, &Glimra::Extrusion::getHeight, &Glimra::Extrusion::setHeight);
  new NotAvailableEditor(properties, QIcon(), "Contours");
}

}
