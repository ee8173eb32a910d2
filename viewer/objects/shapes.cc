/*
 * Turns the parameters of Glimra objects into Open Inventor nodes and binds those parameters to
 * dialog editors. A constructor copies the values once, so its nodes do not follow later setter
 * calls by themselves. It fills separators and scale nodes inherited from RigidBody, whose
 * constructor therefore has to run first. createProperties lets RigidBody add its part, stops
 * there for a clone, and otherwise binds getter and setter pairs of the shared object.
 */
#include "viewer/objects/shapes.h"

#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoSwitch.h>
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include "viewer/objects/bad_data_report.h"
#include "viewer/objects/editors.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/scene/utils.h"
#include "visualisation/cube.h"
#include "visualisation/cuboid.h"
#include "visualisation/cylinder.h"
#include "visualisation/drawing_limits.h"
#include "visualisation/frame.h"
#include "visualisation/grid.h"
#include "visualisation/sphere.h"

namespace GlimraGUI {

namespace {

// Gives both symbols the same uniform scale, so they stay equal in size and undistorted. Callers
// pass a characteristic length times the scale factor.
void setFrameScales(SoScale *reference, SoScale *local, double s) {
  const float f = static_cast<float>(s);
  reference->scaleFactor.setValue(f, f, f);
  local->scaleFactor.setValue(f, f, f);
}

// For quantities that must not be negative. The editor comes back unbound: the caller still has to
// call setGlimraParameter.
FloatEditor *lengthEditor(PropertyDialog *dialog, const char *label) {
  auto *editor = new FloatEditor(dialog, QIcon(), label);
  editor->setRange(0, DBL_MAX);
  return editor;
}

}

// ---- Cuboid -----------------------------------------------------------------------------

Cuboid::Cuboid(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind)
    : RigidBody(obj, parentItem, soParent, ind), cuboid(std::static_pointer_cast<Glimra::Cuboid>(obj)) {
  // The cast in the initializer list is unchecked, so obj must really be a Glimra::Cuboid; the
  // other constructors that cast obj have the same precondition.
  setIconFile("cuboid.svg");
  const std::vector<double> l = cuboid->getLength();
  auto *box = new SoCube;
  box->width = l[0];
  box->height = l[1];
  box->depth = l[2];
  bodySeparator->addChild(box);
  // The shortest side counts, so a flat box does not get symbols sized to its longest side:
  // lengths 3, 2, 1 with scale factor 0.5 give 0.5.
  setFrameScales(referenceFrameSymbolScale, localFrameSymbolScale,
                 std::min({l[0], l[1], l[2]}) * cuboid->getScaleFactor());
  bodySeparator->addChild(outLineSwitch);
  // The outline shares the node instead of copying it. Inventor nodes are reference counted and
  // may have several parents, so a change to box shows in both places.
  outLineSeparator->addChild(box);
}

Cuboid::~Cuboid() { cuboid.reset(); }

void Cuboid::createProperties() {
  RigidBody::createProperties();
  if (clone)
    return;
  properties->updateHeader();
  auto *length = new Vec3fEditor(properties, QIcon(), "Length (x, y, z)");
  for (int i = 0; i < 3; ++i) {
    // Setting a range can clamp the box's value and emit valueChanged. The signal is held back
    // here because the parameter is bound only after the loop.
    QSignalBlocker block(length->getSpinBox(i));
    length->getSpinBox(i)->setRange(0, DBL_MAX);
  }
  void (Glimra::Cuboid::*set)(double, double, double) = &Glimra::Cuboid::setLength;
  length->setGlimraParameter(cuboid, &Glimra::Cuboid::getLength, set);
}

// ---- Cube -------------------------------------------------------------------------------

Cube::Cube(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind)
    : RigidBody(obj, parentItem, soParent, ind), cube(std::static_pointer_cast<Glimra::Cube>(obj)) {
  setIconFile("cube.svg");
  const double l = cube->getLength();
  auto *box = new SoCube;
  box->width = box->height = box->depth = l;
  bodySeparator->addChild(box);
  setFrameScales(referenceFrameSymbolScale, localFrameSymbolScale, l * cube->getScaleFactor());
  bodySeparator->addChild(outLineSwitch);
  outLineSeparator->addChild(box);
}

Cube::~Cube() { cube.reset(); }

void Cube::createProperties() {
  RigidBody::createProperties();
  if (clone)
    return;
  properties->updateHeader();
  lengthEditor(properties, "Length")->setGlimraParameter(cube, &Glimra::Cube::getLength, &Glimra::Cube::setLength);
}

// ---- Sphere -----------------------------------------------------------------------------

Sphere::Sphere(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind)
    : RigidBody(obj, parentItem, soParent, ind), sphere(std::static_pointer_cast<Glimra::Sphere>(obj)) {
  setIconFile("sphere.svg");
  auto *ball = new SoSphere;
  ball->radius = sphere->getRadius();
  bodySeparator->addChild(ball);
  // The diameter is the measure: radius 0.5 with scale factor 1 gives 1, the same as a cube of
  // length 1.
  setFrameScales(referenceFrameSymbolScale, localFrameSymbolScale, 2 * sphere->getRadius() * sphere->getScaleFactor());
  bodySeparator->addChild(outLineSwitch);
}

Sphere::~Sphere() { sphere.reset(); }

void Sphere::createProperties() {
  RigidBody::createProperties();
  if (clone)
    return;
  properties->updateHeader();
  lengthEditor(properties, "Radius")
    ->setGlimraParameter(sphere, &Glimra::Sphere::getRadius, &Glimra::Sphere::setRadius);
}

// ---- Cylinder ---------------------------------------------------------------------------

Cylinder::Cylinder(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                   int ind)
    : RigidBody(obj, parentItem, soParent, ind), cylinder(std::static_pointer_cast<Glimra::Cylinder>(obj)) {
  setIconFile("cylinder.svg");
  constexpr int n = 128;
  const float r = cylinder->getRadius(), h = cylinder->getHeight();
  std::array<SbVec3f, 2 * n> points;
  // The angle grows by 2π / 128 per point. Point 0 lies at -z, point 32 at -x, point 64 at +z and
  // point 96 at +x, counterclockwise seen from +y. Point n + i lies straight below point i; the
  // face loops rely on both facts.
  float theta = 0;
  for (int i = 0; i < n; ++i) {
    const float s = i == 0 ? 0.0f : std::sin(theta), c = i == 0 ? 1.0f : std::cos(theta);
    points[i].setValue(-r * s, h / 2, -r * c);
    points[n + i].setValue(-r * s, -h / 2, -r * c);
    theta += 0.049087387f;
  }
  auto *coord = new SoCoordinate3;
  coord->point.setValues(0, 2 * n, points.data());
  // Has to precede the face set and the outline: indexed shapes hold no points and use the
  // coordinates traversed before them.
  bodySeparator->addChild(coord);

  // Upper cap (126 triangles), lower cap (126), mantle (128 quadrilaterals).
  std::array<int32_t, 4 * 126 * 2 + 5 * n> faces;
  std::size_t k = 0;
  // A fan around point 0, from (0, 1, 2) to (0, 126, 127), counterclockwise seen from above so
  // that it faces +y.
  for (int i = 1; i <= n - 2; ++i)
    for (int32_t v : {0, i, i + 1, -1})
      faces[k++] = v;
  // The same fan around point 128 with the last two indices swapped, as this cap faces -y: (128,
  // 130, 129) comes first.
  for (int i = n + 1; i <= 2 * n - 2; ++i)
    for (int32_t v : {n, i + 1, i, -1})
      faces[k++] = v;
  // Lower edge first, then back along the upper one: i = 0 gives 128, 129, 1, 0. The loop ends at
  // 126 because i + 1 would leave the upper rim after that.
  for (int i = 0; i <= n - 2; ++i)
    for (int32_t v : {i + n, i + n + 1, i + 1, i, -1})
      faces[k++] = v;
  // Joins the last points of both rims to the first ones. Now k is 2 * 504 + 640 = 1648, exactly
  // the size of faces, so a changed loop needs a changed array size.
  for (int32_t v : {2 * n - 1, n, 0, n - 1, -1})
    faces[k++] = v;
  auto *faceSet = new SoIndexedFaceSet;
  faceSet->coordIndex.setValues(0, static_cast<int>(k), faces.data());
  bodySeparator->addChild(faceSet);

  setFrameScales(referenceFrameSymbolScale, localFrameSymbolScale,
                 std::min(cylinder->getHeight(), cylinder->getRadius()) * cylinder->getScaleFactor());
  bodySeparator->addChild(outLineSwitch);

  // Per rim: 128 points, the first one again to close the loop, and the -1 that ends a polyline,
  // so 130 entries.
  std::array<int32_t, 2 * (n + 2)> rims;
  k = 0;
  for (int i = 0; i < n; ++i)
    rims[k++] = i;
  rims[k++] = 0;
  rims[k++] = -1;
  for (int i = n; i < 2 * n; ++i)
    rims[k++] = i;
  rims[k++] = n;
  rims[k++] = -1;
  auto *outline = new SoIndexedLineSet;
  outline->coordIndex.setValues(0, static_cast<int>(k), rims.data());
  outLineSeparator->addChild(outline);
}

Cylinder::~Cylinder() { cylinder.reset(); }

void Cylinder::createProperties() {
  RigidBody::createProperties();
  if (clone)
    return;
  properties->updateHeader();
  lengthEditor(properties, "Radius")
    ->setGlimraParameter(cylinder, &Glimra::Cylinder::getRadius, &Glimra::Cylinder::setRadius);
  lengthEditor(properties, "Height")
    ->setGlimraParameter(cylinder, &Glimra::Cylinder::getHeight, &Glimra::Cylinder::setHeight);
}

// ---- InvisibleBody ----------------------------------------------------------------------

InvisibleBody::InvisibleBody(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem,
                             SoGroup *soParent, int ind)
    : RigidBody(obj, parentItem, soParent, ind) {
  setIconFile("invisiblebody.svg");
  bodySeparator->addChild(outLineSwitch);
}

InvisibleBody::~InvisibleBody() = default;

// ---- Frame ------------------------------------------------------------------------------

Frame::Frame(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind)
    : RigidBody(obj, parentItem, soParent, ind), frame(std::static_pointer_cast<Glimra::Frame>(obj)) {
  setIconFile("frame.svg");
  SoScale *unused;
  bodySeparator->addChild(Utils::soFrame(frame->getSize(), frame->getOffset(), true, unused));
  setFrameScales(referenceFrameSymbolScale, localFrameSymbolScale, frame->getSize() * frame->getScaleFactor());
}

Frame::~Frame() { frame.reset(); }

void Frame::createProperties() {
  RigidBody::createProperties();
  if (clone)
    return;
  properties->updateHeader();
  lengthEditor(properties, "Size (length)")
    ->setGlimraParameter(frame, &Glimra::Frame::getSize, &Glimra::Frame::setSize);
  auto *offset = new FloatEditor(properties, QIcon(), "Offset");
  offset->setStep(0.02);
  offset->setGlimraParameter(frame, &Glimra::Frame::getOffset, &Glimra::Frame::setOffset);
}

// ---- Grid -------------------------------------------------------------------------------

Grid::Grid(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind)
    : RigidBody(obj, parentItem, soParent, ind), grid(std::static_pointer_cast<Glimra::Grid>(obj)) {
  setIconFile("grid.svg");
  const double X = grid->getXSize(), Y = grid->getYSize();
  const unsigned int nx = grid->getXNumber(), ny = grid->getYNumber();
  // Each line is a node of its own: a count far beyond what a screen shows would only exhaust
  // memory (10^9 lines take tens of gigabytes).
  if (nx > Glimra::maxGridLines || ny > Glimra::maxGridLines) {
    // The test comes before any line is allocated. Returning early still leaves a complete object,
    // just without grid geometry.
    reportBadData(grid, "the grid of " + std::to_string(nx) + " by " + std::to_string(ny) + " lines has more than " +
                          std::to_string(Glimra::maxGridLines) + " in a direction; it is not drawn");
    return;
  }
  auto *sep = new SoSeparator;
  auto *color = new SoBaseColor;
  const float v = static_cast<float>(colorValue);
  color->rgb.setValue(v, v, v);
  sep->addChild(color);
  // Position of line k of count lines spread over [-size/2, size/2]; a single line lies in the
  // middle (the spacing would divide by zero).
  auto at = [](double size, unsigned int k, unsigned int count) {
    // The product is a double, so nothing is lost to integer division: size 2, count 5 and k = 1
    // give 2 / 4 - 1 = -0.5. A count of 0 does not get here, since its loop has no pass.
    return count == 1 ? 0.0 : size * k / (count - 1) - size / 2;
  };
  std::vector<SbVec3f> points;
  points.reserve(2 * (nx + ny));
  // The ny lines parallel to x come first, then the nx lines parallel to y. The negated position
  // makes y fall: Y = 2 and ny = 3 give 1, 0, -1.
  for (unsigned int k = 0; k < ny; ++k) {
    const float y = static_cast<float>(-at(Y, k, ny));
    points.emplace_back(static_cast<float>(-X / 2), y, 0.0f);
    points.emplace_back(static_cast<float>(X / 2), y, 0.0f);
  }
  for (unsigned int k = 0; k < nx; ++k) {
    const float x = static_cast<float>(at(X, k, nx));
    points.emplace_back(x, static_cast<float>(Y / 2), 0.0f);
    points.emplace_back(x, static_cast<float>(-Y / 2), 0.0f);
  }
  auto *coord = new SoCoordinate3;
  coord->point.setValues(0, static_cast<int>(points.size()), points.data());
  sep->addChild(coord);
  for (unsigned int i = 0; i < nx + ny; ++i) {
    auto *line = new SoLineSet;
    line->startIndex = static_cast<int>(2 * i);
    line->numVertices = 2;
    sep->addChild(line);
  }
  bodySeparator->addChild(sep);
}

Grid::~Grid() { grid.reset(); }

void Grid::createProperties() {
  RigidBody::createProperties();
  if (clone)
    return;
  properties->updateHeader();
  lengthEditor(properties, "Grid x-size")->setGlimraParameter(grid, &Glimra::Grid::getXSize, &Glimra::Grid::setXSize);
  lengthEditor(properties, "Grid y-size")->setGlimraParameter(grid, &Glimra::Grid::getYSize, &Glimra::Grid::setYSize);
  auto *nx = new IntEditor(properties, QIcon(), "Number of x-grids");
  // The range admits counts above maxGridLines; the constructor's test is what refuses to draw
  // them.
  nx->setRange(0, INT_MAX);
  nx->setGlimraParameter(grid, &Glimra::Grid::getXNumber, &Glimra::Grid::setXNumber);
  auto *ny = new IntEditor(properties, QIcon(), "Number of y-grids");
  ny->setRange(0, INT_MAX);
  ny->setGlimraParameter(grid, &Glimra::Grid::getYNumber, &Glimra::Grid::setYNumber);
}

}
