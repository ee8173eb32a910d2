// Writes the file pairs the shape tests open in the viewer, one function per fixture file:
//
//   write_fixtures <output directory>
//
// Each fixture is a top-level group named like its file (<name>.glmrx / <name>.glmrh5) whose
// bodies carry the names the tests look for. Bodies have no rows (they stay at their initial
// pose) unless their fixture appends some once the pair is written.

#include <cmath>
#include <exception>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include "visualisation/cube.h"
#include "visualisation/cuboid.h"
#include "visualisation/extrusion.h"
#include "visualisation/frustum.h"
#include "visualisation/gears.h"
#include "visualisation/group.h"
#include "visualisation/indexed_face_set.h"
#include "visualisation/indexed_line_set.h"
#include "visualisation/iv_body.h"
#include "visualisation/nurbs_curve.h"
#include "visualisation/object_factory.h"
#include "visualisation/point_set.h"
#include "visualisation/polygon_point.h"
#include "visualisation/rotation.h"

namespace {

using Group = std::shared_ptr<Glimra::Group>;

// T cannot be deduced from the arguments, so each call names the class. The body already hangs in
// the group when it is returned; callers set its properties afterwards through the shared pointer,
// which must be done before main writes the group.
template<class T>
std::shared_ptr<T> add(const Group &top, const std::string &name) {
  auto obj = Glimra::ObjectFactory::create<T>();
  obj->setName(name);
  top->addObject(obj);
  return obj;
}

// Corners start at (x0, y0) and run counterclockwise, or in the reverse order when asked.
// square(-0.5, -0.5, 1, 1, false) gives (-0.5, 0.5), (0.5, 0.5), (0.5, -0.5), (-0.5, -0.5). The
// contour is not closed by repeating its first point, and all four points get the same border
// value.
Glimra::Contour square(double x0, double y0, double size, int border, bool counterClockwise = true) {
  auto c = std::make_shared<std::vector<std::shared_ptr<Glimra::PolygonPoint>>>();
  const double xs[4] = {x0, x0 + size, x0 + size, x0}, ys[4] = {y0, y0, y0 + size, y0 + size};
  for (int i = 0; i < 4; ++i) {
    const int k = counterClockwise ? i : 3 - i;
    c->push_back(Glimra::PolygonPoint::create(xs[k], ys[k], border));
  }
  return c;
}

// The twelve-triangle unit cube and its colour node, as Inventor text.
const char *cubeScene = R"(#Inventor V2.1 ascii
Separator {
  DEF GlimraIvBodyMaterial Material { diffuseColor 0.2 0.8 0.2 }
  Coordinate3 { point [ -0.5 -0.5 -0.5, 0.5 -0.5 -0.5, 0.5 0.5 -0.5, -0.5 0.5 -0.5,
                        -0.5 -0.5 0.5, 0.5 -0.5 0.5, 0.5 0.5 0.5, -0.5 0.5 0.5 ] }
  DEF hidden Cone { }
  IndexedFaceSet { coordIndex [ 0, 2, 1, -1, 0, 3, 2, -1, 4, 5, 6, -1, 4, 6, 7, -1,
                                0, 1, 5, -1, 0, 5, 4, -1, 1, 2, 6, -1, 1, 6, 5, -1,
                                2, 3, 7, -1, 2, 7, 6, -1, 3, 0, 4, -1, 3, 4, 7, -1 ] }
}
)";

// The tube has a wall 0.5 thick all the way up. The flat body is the near-degenerate case: its
// height is 1e-14, positive but almost nothing, and only its inner top radius is set, so the inner
// base radius stays at its default.
void frustum(const Group &top) {
  auto tube = add<Glimra::Frustum>(top, "tube");
  tube->setBaseRadius(1);
  tube->setTopRadius(1);
  tube->setHeight(1);
  tube->setInnerBaseRadius(0.5);
  tube->setInnerTopRadius(0.5);
  auto flat = add<Glimra::Frustum>(top, "flat");
  flat->setBaseRadius(1);
  flat->setTopRadius(1);
  flat->setHeight(1e-14);
  flat->setInnerTopRadius(0.5);
  // Shown, so that the sizes of its frame symbols can be checked.
  flat->setReferenceFrame(true);
  flat->setLocalFrame(true);
}

// Both bodies have the same square and height; only the points' border value differs, 1 against 0,
// so a difference in how they are drawn comes from that value.
void extrusion(const Group &top) {
  auto creased = add<Glimra::Extrusion>(top, "creased");
  creased->setHeight(2);
  creased->addContour(square(0, 0, 1, 1));
  auto smooth = add<Glimra::Extrusion>(top, "smooth");
  smooth->setHeight(2);
  smooth->addContour(square(0, 0, 1, 0));
}

// Squares of side 2 and 1 in one polygon, running the same or the opposite way, per rule.
void windings(const Group &top) {
  // The position in this list is cast to WindingRule below, so the names must stay in the order of
  // the enum's values; otherwise a body would carry the name of another rule.
  const char *names[] = {"odd", "nonzero", "positive", "negative", "absGEqTwo"};
  for (int rule = 0; rule < 5; ++rule)
    for (bool same : {true, false}) {
      auto e = add<Glimra::Extrusion>(top, std::string(names[rule]) + (same ? "Same" : "Opposite"));
      e->setWindingRule(static_cast<Glimra::Extrusion::WindingRule>(rule));
      e->setHeight(0.5);
      e->addContour(square(-1, -1, 2, 1));
      // Only the inner square changes direction. With both running counterclockwise the inner area
      // has winding number 1 + 1 = 2, with the inner one reversed 1 - 1 = 0; the ring around it
      // has 1 in both cases.
      e->addContour(square(-0.5, -0.5, 1, 1, same));
    }
}

// The spans run from a tenth of a half turn up to the full turn. The last one falls short of the
// full turn by only 1e-7, the case in which a comparison with a tolerance and an exact one can
// differ.
void rotation(const Group &top) {
  const struct {
    const char *name;
    double span;
  } spans[] = {{"full", 2 * M_PI}, {"half", M_PI}, {"quarter", M_PI / 2}, {"tenth", M_PI / 10},
               {"almostFull", 2 * M_PI - 1e-7}};
  for (const auto &s : spans) {
    auto r = add<Glimra::Rotation>(top, s.name);
    r->setAngle(0, s.span);
    auto c = std::make_shared<std::vector<std::shared_ptr<Glimra::PolygonPoint>>>();
    // The first element spells out std::pair so that the bare braces after it can be taken as
    // pairs too. The points form a unit square from x = 1 to x = 2, clear of x = 0.
    for (auto [x, y] : {std::pair{1.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}, {1.0, 1.0}})
      c->push_back(Glimra::PolygonPoint::create(x, y, 1));
    r->setContour(c);
  }
}

// The second vertex has a fourth value, 9, while the others have three, so the readers of these
// rows meet rows of unequal length. In the indices -1 ends a line or a face: 0, 1, 2 and 2, 3, 0
// are two open lines in one body and, in the other, two triangles that together fill the unit
// square.
void sets(const Group &top) {
  const std::vector<std::vector<double>> vertices = {{0, 0, 0}, {1, 0, 0, 9}, {1, 1, 0}, {0, 1, 0}};
  add<Glimra::PointSet>(top, "points")->setVertexPositions(vertices);
  auto lines = add<Glimra::IndexedLineSet>(top, "lines");
  lines->setVertexPositions(vertices);
  lines->setIndices({0, 1, 2, -1, 2, 3, 0, -1});
  auto faces = add<Glimra::IndexedFaceSet>(top, "faces");
  faces->setVertexPositions(vertices);
  faces->setIndices({0, 1, 2, -1, 2, 3, 0, -1});
}

void ivbody(const Group &top) {
  auto iv = add<Glimra::IvBody>(top, "cube");
  iv->setIvContent(cubeScene);
  iv->setCreaseEdges(0.5);
  iv->setBoundaryEdges(true);
  // Must equal the DEF name of the cone in cubeScene. A cone of Inventor's default size is larger
  // than the unit cube and would stick out of it if it stayed.
  iv->addRemoveNodesByName("hidden");
}

// Three control points and six knots make a curve of order 3 (3 + 3 = 6), and the tripled end
// knots let it start at the first point and end at the last. The two curves differ in the outer
// points only: they leave out the fourth value in one and give it as 1 in the other, while the
// middle point has 2 in both.
void nurbs(const Group &top) {
  auto three = add<Glimra::NurbsCurve>(top, "three");
  three->setControlPoints({{0, 0, 0}, {1, 1, 0, 2}, {2, 0, 0}});
  three->setNumberOfControlPoints(3);
  three->setKnotVector({0, 0, 0, 1, 1, 1});
  auto four = add<Glimra::NurbsCurve>(top, "four");
  four->setControlPoints({{0, 0, 0, 1}, {1, 1, 0, 2}, {2, 0, 0, 1}});
  four->setNumberOfControlPoints(3);
  four->setKnotVector({0, 0, 0, 1, 1, 1});
}

void gears(const Group &top) {
  add<Glimra::CylindricalGear>(top, "external");
  add<Glimra::CylindricalGear>(top, "internal")->setExternalToothed(false);
  add<Glimra::PlanarGear>(top, "planar");
  add<Glimra::Rack>(top, "rack")->setNumberOfTeeth(1);
  // The pitch angle is set on purpose: its default, 0, is one of the bad inputs in bad().
  auto bevel = add<Glimra::BevelGear>(top, "bevel");
  bevel->setNumberOfTeeth(20);
  bevel->setModule(1);
  bevel->setWidth(2);
  bevel->setHelixAngle(0);
  bevel->setPitchAngle(M_PI / 6);
  bevel->setPressureAngle(0.3490658503988659);
  bevel->setBacklash(0);
}

// Every kind of bad input beside one good cube, which must still be drawn.
void bad(const Group &top) {
  add<Glimra::Cube>(top, "good")->setLength(1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The contour is a proper one, so the span is the only thing wrong with these two bodies.
  for (auto [name, span] : {std::pair{"spanNegative", -1.0}, {"spanNaN", nan}}) {
    auto r = add<Glimra::Rotation>(top, name);
    r->setAngle(0, span);
    r->setContour(square(1, 0, 1, 1));
  }
  // Zero and negative tooth counts for each kind of gear; the names end in 0 or Minus3, as in
  // rackMinus3. The bevel gear also gets a pitch angle, so that its tooth count is the only fault
  // and the flat case stays separate.
  for (int z : {0, -3}) {
    const std::string s = z == 0 ? "0" : "Minus3";
    add<Glimra::CylindricalGear>(top, "cylindrical" + s)->setNumberOfTeeth(z);
    add<Glimra::PlanarGear>(top, "planar" + s)->setNumberOfTeeth(z);
    add<Glimra::Rack>(top, "rack" + s)->setNumberOfTeeth(z);
    auto bevel = add<Glimra::BevelGear>(top, "bevel" + s);
    bevel->setNumberOfTeeth(z);
    bevel->setPitchAngle(0.5);
  }
  add<Glimra::BevelGear>(top, "bevelFlat"); // the default pitch angle 0
  auto empty = add<Glimra::Extrusion>(top, "emptyContour");
  // A contour that exists but has no points, not a null pointer.
  empty->addContour(std::make_shared<std::vector<std::shared_ptr<Glimra::PolygonPoint>>>());
  auto emptyTurn = add<Glimra::Rotation>(top, "emptyRevolution");
  emptyTurn->setAngle(0, M_PI);
  emptyTurn->setContour(std::make_shared<std::vector<std::shared_ptr<Glimra::PolygonPoint>>>());
  const std::vector<std::vector<double>> vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (auto [name, index] : {std::pair{"index99", 99}, {"indexMinus5", -5}}) {
    auto lines = add<Glimra::IndexedLineSet>(top, name);
    lines->setVertexPositions(vertices);
    lines->setIndices({0, 1, index, -1, 2, 3, -1});
  }
  auto curve = add<Glimra::NurbsCurve>(top, "nurbsCount");
  curve->setControlPoints({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  // Claims seven control points where three are given.
  curve->setNumberOfControlPoints(7);
  curve->setKnotVector({0, 0, 0, 1, 1, 1});
}

// A flat red bar like a pendulum's rod: 1 x 0.4 x 0.1, its top face 0.05 above the plane
// z = 0; at frame 0 along x about the origin, then turning about z in 20 rows of 0.1 s.
void solid(const Group &top) {
  auto bar = add<Glimra::Cuboid>(top, "bar");
  bar->setLength(1, 0.4, 0.1);
  // The red named above fits 0, 1, 1 taken as hue, saturation and value; taken as red, green and
  // blue it would be cyan.
  bar->setDiffuseColor(0, 1, 1);
}

// Relies on solid() having added the bar as the group's first object. The first value of a row is
// the time and the seventh the angle about z: row 10 is at 1.0 s with a quarter turn, and the
// last, row 19, at 1.9 s with 171 degrees, so the half turn is not reached.
void solidRows(const Group &top) {
  auto bar = std::dynamic_pointer_cast<Glimra::Cuboid>(top->getObjects().at(0));
  for (int i = 0; i < 20; ++i)
    bar->append(std::vector<double>{0.1 * i, 0, 0, 0, 0, 0, M_PI / 20 * i, 0});
}

// The name serves as both the group's name and the file's base name, so it must be unique here.
// Empty braces make an empty std::function, which main tests before calling.
const struct {
  const char *name;
  std::function<void(const Group &)> build;
  std::function<void(const Group &)> rows; // after the pair is written; may be empty
} fixtures[] = {{"frustum", frustum, {}}, {"extrusion", extrusion, {}}, {"windings", windings, {}},
                {"rotation", rotation, {}}, {"sets", sets, {}},         {"ivbody", ivbody, {}},
                {"nurbs", nurbs, {}},       {"gears", gears, {}},       {"bad", bad, {}},
                {"solid", solid, solidRows}};

}

// Exits with 2 on a wrong argument count, 1 when a fixture throws and 0 when all are written. An
// exception ends the loop, so the fixtures after the failing one are not written.
int main(int argc, char *argv[]) {
  if (argc != 2) {
    std::cerr << "usage: write_fixtures <output directory>\n";
    return 2;
  }
  try {
    for (const auto &f : fixtures) {
      auto top = Glimra::ObjectFactory::create<Glimra::Group>();
      top->setName(f.name);
      top->setFileName(std::string(argv[1]) + "/" + f.name + ".glmrx");
      // The order matters: the bodies must be complete before write(), and rows can be appended
      // only after it.
      f.build(top);
      top->write();
      if (f.rows)
        f.rows(top);
    }
  } catch (const std::exception &e) {
    std::cerr << "write_fixtures: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
