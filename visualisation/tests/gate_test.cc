// One object of every registered class in one visualisation pair: written, read and written
// again, the two XML files equal after canonicalisation and valid against the schema, the
// data file readable by h5dump and h5py with every appended row exact.

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "timeseries/file.h"
#include "visualisation/arrow.h"
#include "visualisation/coil_spring.h"
#include "visualisation/compound_rigid_body.h"
#include "visualisation/cube.h"
#include "visualisation/cuboid.h"
#include "visualisation/cylinder.h"
#include "visualisation/dynamic_indexed_face_set.h"
#include "visualisation/dynamic_indexed_line_set.h"
#include "visualisation/dynamic_nurbs.h"
#include "visualisation/dynamic_point_set.h"
#include "visualisation/extrusion.h"
#include "visualisation/frame.h"
#include "visualisation/frustum.h"
#include "visualisation/gears.h"
#include "visualisation/grid.h"
#include "visualisation/group.h"
#include "visualisation/indexed_face_set.h"
#include "visualisation/indexed_line_set.h"
#include "visualisation/invisible_body.h"
#include "visualisation/iv_body.h"
#include "visualisation/iv_screen_annotation.h"
#include "visualisation/nurbs_curve.h"
#include "visualisation/nurbs_disk.h"
#include "visualisation/object_factory.h"
#include "visualisation/path.h"
#include "visualisation/point_set.h"
#include "visualisation/rotation.h"
#include "visualisation/sphere.h"
#include "visualisation/spine_extrusion.h"
#include "testsupport/child_process.h"
#include "visualisation/tests/glimra_test_util.h"

using namespace Glimra;
using glimra_test::TestDirectory;
using glimra_test::make;

namespace {

// Builds a tree of drawable objects, writes it as an XML file plus a data file, and checks both by
// reading them back and by running outside tools. buildAll creates the tree, writes it and then
// appends rows through appendRows, which also records them in a Rows map keyed by data set path.
// The test lets that tree go before it reads the pair, since the data file must be closed first. A
// second tree read from the first file is written to a second XML file for comparison. Rows
// finally serves as the expected content when the listing of the data file is parsed.
std::string run(const std::string &program, const std::vector<std::string> &args) {
  const auto r = jorvak_test::run(program, args);
  EXPECT_EQ(r.status, 0) << program << ": " << r.output;
  return r.output;
}

// Rows appended per body, by the body's path in the data file.
using Rows = std::map<std::string, std::vector<std::vector<double>>>;

// Appends two rows of `width` values, distinct and not short in decimal, through `append`.
template<class B> void appendRows(Rows &rows, const std::string &path, B &body, std::size_t width) {
  // Example: in row r = 1 the value i = 8 is 1 + 8/3 + 0.001, about 3.667667. Thirds have no
  // finite decimal form, so a listing that rounds to a few digits would fail the exact comparison.
  // The small i % 7 term keeps values apart that would otherwise meet, such as r = 0, i = 3
  // (1.003) and r = 1, i = 0 (1).
  for (int r = 0; r < 2; ++r) {
    std::vector<double> row(width);
    for (std::size_t i = 0; i < width; ++i)
      row[i] = r + i / 3.0 + 1e-3 * (i % 7);
    // The same vector goes to the body and into the map, so the later comparison is between
    // identical doubles, not between two calculations.
    body.append(row);
    rows[path].push_back(row);
  }
}

// Returns a fresh vector with fresh points on each call, so the extrusion, the rotation and the
// spine do not share one contour. The coordinate 1.0 / 3 makes the XML text carry a long fraction
// through both writes.
Contour triangle() {
  auto c = std::make_shared<std::vector<std::shared_ptr<PolygonPoint>>>();
  c->push_back(PolygonPoint::create(0, 0, 1));
  c->push_back(PolygonPoint::create(1, 0, 0));
  c->push_back(PolygonPoint::create(0.5, 1.0 / 3, 1));
  return c;
}

// The order of the make calls is part of the contract: dynPoints, compound and path are later
// fetched by their positions 10, 14 and 21 with unchecked casts. A new class belongs behind path,
// or those indices must move with it.
std::shared_ptr<Group> buildAll(const std::string &file, Rows &rows) {
  auto top = ObjectFactory::create<Group>();
  top->setName("top");
  top->setFileName(file);
  make<Cube>("cube", top)->setLength(0.1);
  make<Cuboid>("cuboid", top)->setLength(1, 2, 3);
  make<InvisibleBody>("invisible", top);
  make<Frame>("frame", top)->setOffset(0);
  make<Sphere>("sphere", top)->setRadius(1.0 / 3);
  make<Frustum>("frustum", top)->setInnerTopRadius(0.25);
  make<Grid>("grid", top)->setXNumber(3);
  make<Cylinder>("cylinder", top)->setHeight(2);
  make<Arrow>("arrow", top)->setType(Arrow::bothDoubleHeads);
  make<CoilSpring>("spring", top)->setType(CoilSpring::polyline);
  make<DynamicPointSet>("dynPoints", top)->setNumberOfVertexPositions(2);
  auto dl = make<DynamicIndexedLineSet>("dynLines", top);
  dl->setNumberOfVertexPositions(2);
  dl->setIndices({0, 1, -1});
  auto df = make<DynamicIndexedFaceSet>("dynFaces", top);
  df->setNumberOfVertexPositions(3);
  df->setIndices({0, 1, 2, -1});
  make<Extrusion>("extrusion", top)->addContour(triangle());
  // The two spheres are created without a parent group because addRigidBody takes them. They are
  // therefore not children of top, do not count towards its 33 objects and get no rows here.
  auto compound = make<CompoundRigidBody>("compound", top);
  for (const char *n : {"a", "b"}) {
    auto m = ObjectFactory::create<Sphere>();
    m->setName(n);
    compound->addRigidBody(m);
  }
  make<PointSet>("points", top)->setVertexPositions({{0, 0, 0}, {1, 2, 3}});
  auto ls = make<IndexedLineSet>("lines", top);
  ls->setVertexPositions({{0, 0, 0}, {1, 0, 0}});
  ls->setIndices({0, 1, -1});
  auto fs = make<IndexedFaceSet>("faces", top);
  fs->setVertexPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  fs->setIndices({0, 1, 2, -1});
  auto iv = make<IvBody>("iv", top);
  iv->setIvFileName("/models/model.iv");
  iv->addRemoveNodesByName("n");
  auto note = make<IvScreenAnnotation>("note", top);
  note->setScale1To1At({0.5, 0.25});
  note->setIvContent("#Inventor V2.1 ascii");
  note->setColumnLabels({"x", "y"});
  make<Rotation>("rotation", top)->setContour(triangle());
  make<Path>("path", top)->setColor(0.5, 1, 1);
  auto spine = make<SpineExtrusion>("spine", top);
  spine->setNumberOfSpinePoints(3);
  spine->setContour(triangle());
  spine->setStateOffSet({1, 2});
  auto disk = make<NurbsDisk>("disk", top);
  disk->setElementNumberAzimuthal(2);
  disk->setInterpolationDegreeAzimuthal(2);
  disk->setInterpolationDegreeRadial(1);
  disk->setKnotVecAzimuthal({0, 0, 0, 0.5, 1, 1, 1});
  disk->setKnotVecRadial({0, 0, 1});
  auto nc = make<NurbsCurve>("nurbsCurve", top);
  // Knot vectors must fit the point counts: knots = points + degree + 1. Two points with four
  // knots give degree 1.
  nc->setControlPoints({{0, 0, 0, 1}, {1, 2, 0, 1}});
  nc->setNumberOfControlPoints(2);
  nc->setKnotVector({0, 0, 1, 1});
  auto ns = make<NurbsSurface>("nurbsSurface", top);
  ns->setControlPoints({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}});
  ns->setNumberOfUControlPoints(2);
  ns->setNumberOfVControlPoints(2);
  ns->setUKnotVector({0, 0, 1, 1});
  ns->setVKnotVector({0, 0, 1, 1});
  auto dc = make<DynamicNurbsCurve>("dynCurve", top);
  dc->setNumberOfControlPoints(2);
  dc->setKnotVector({0, 0, 1, 1});
  auto dsf = make<DynamicNurbsSurface>("dynSurface", top);
  dsf->setNumberOfUControlPoints(2);
  // Three points with six knots give degree 2 in v, while u has two points, four knots and degree
  // 1. Using different sizes for u and v reveals a swap of the two directions.
  dsf->setNumberOfVControlPoints(3);
  dsf->setUKnotVector({0, 0, 1, 1});
  dsf->setVKnotVector({0, 0, 0, 1, 1, 1});
  make<CylindricalGear>("cylindricalGear", top)->setExternalToothed(false);
  make<Rack>("rack", top)->setHeight(0.1);
  make<BevelGear>("bevelGear", top)->setPitchAngle(0.5);
  make<PlanarGear>("planarGear", top)->setHeight(0.2);
  auto sub = make<Group>("sub", top);
  make<Cube>("inner", sub);
  // Writing has to come after the last addObject and before the first append: it creates the data
  // sets that the rows go to, and an object added later would have none.
  top->write();

  // These 23 bodies take rows of eight values and are looked up by name among the direct children
  // of top. A body that matched none of the casts would get no entry in rows, and its data set
  // would then fail the lookup in the test.
  for (auto &[name, width] : std::vector<std::pair<std::string, std::size_t>>{
           {"cube", 8}, {"cuboid", 8}, {"frame", 8}, {"sphere", 8}, {"frustum", 8}, {"grid", 8}, {"cylinder", 8},
           {"invisible", 8}, {"extrusion", 8}, {"compound", 8}, {"points", 8}, {"lines", 8}, {"faces", 8}, {"iv", 8},
           {"rotation", 8}, {"nurbsCurve", 8}, {"nurbsSurface", 8}, {"cylindricalGear", 8}, {"rack", 8},
           {"bevelGear", 8}, {"planarGear", 8}, {"arrow", 8}, {"spring", 8}}) {
    auto o = top->getObjects();
    for (auto &obj : o)
      if (obj->getName() == name) {
        // Arrow and CoilSpring are tried separately because the cast to RigidBody does not cover
        // them; appendRows needs a static type that has append.
        if (auto *rb = dynamic_cast<RigidBody *>(obj.get()))
          appendRows(rows, "/" + name + "/data", *rb, width);
        else if (auto *a = dynamic_cast<Arrow *>(obj.get()))
          appendRows(rows, "/" + name + "/data", *a, width);
        else if (auto *s = dynamic_cast<CoilSpring *>(obj.get()))
          appendRows(rows, "/" + name + "/data", *s, width);
      }
  }
  // The loop above sees just the first level, so the cube inside sub is handled here, and its path
  // carries both names.
  appendRows(rows, "/sub/inner/data", *std::static_pointer_cast<Cube>(sub->getObjects()[0]), 8);
  // The dynamic sets take one time value plus four values per vertex: 1 + 2 * 4 = 9 for two
  // vertices and 1 + 3 * 4 = 13 for three.
  appendRows(rows, "/dynPoints/data", *std::static_pointer_cast<DynamicPointSet>(top->getObjects()[10]), 9);
  appendRows(rows, "/dynLines/data", *dl, 9);
  appendRows(rows, "/dynFaces/data", *df, 13);
  appendRows(rows, "/note/data", *note, 2);
  appendRows(rows, "/path/data", *std::static_pointer_cast<Path>(top->getObjects()[21]), 4);
  appendRows(rows, "/spine/data", *spine, 13);
  // The width is 7 + 3 * 8 = 31 values and depends on the element number, degrees and knots given
  // to the disk above; change them together.
  appendRows(rows, "/disk/data", *disk, 7 + 3 * (4 + 4));
  appendRows(rows, "/dynCurve/data", *dc, 11);
  appendRows(rows, "/dynSurface/data", *dsf, 31);
  return top;
}

TEST(GlimraGate, EveryClassRoundTrips) {
  TestDirectory dir;
  const std::string first = dir / "first.glmrx", second = dir / "second.glmrx";
  Rows rows;
  {
    // The inner scope destroys the first tree, which closes the data file before anything reads
    // it.
    auto top = buildAll(first, rows);
    // 32 bodies plus the group sub; the cube within sub is not counted.
    ASSERT_EQ(top->getObjects().size(), 33u);
  }
  EXPECT_EQ(ObjectFactory::getAndClearErrorMsg(), "");
  auto back = ObjectFactory::create<Group>();
  back->setFileName(first);
  back->read();
  ASSERT_EQ(back->getObjects().size(), 33u);
  std::set<std::string> classes;
  for (auto &o : back->getObjects())
    classes.insert(o->getClassName());
  // As many class names as children means that no class stands in the list twice. Adding a class
  // raises this number and both size checks.
  EXPECT_EQ(classes.size(), 33u);
  EXPECT_EQ(std::static_pointer_cast<CompoundRigidBody>(back->getObjects()[14])->getRigidBodies().size(), 2u);
  back->setFileName(second);
  // The flags ask for the XML file but no data file, so second.glmrx has no data beside it.
  back->write(true, false);

  // Canonical form levels out differences such as attribute order, so a mismatch means a
  // difference in content.
  EXPECT_EQ(run("xmllint", {"--c14n", first}), run("xmllint", {"--c14n", second}));
  for (const std::string &f : {first, second})
    run("xmllint", {"--noout", "--nonet", "--schema", GLIMRA_SCHEMA, f});
  // -H prints the structure without the values; what counts here is that h5dump accepts the file.
  run("h5dump", {"-H", dir / "first.glmrh5"});

  // h5py reads every appended row exactly.
  std::istringstream listing(run(GLIMRA_PYTHON, {GLIMRA_TEST_SOURCE_DIR "/h5_listing.py", dir / "first.glmrh5"}));
  std::size_t checked = 0;
  for (std::string line; std::getline(listing, line);) {
    if (line.compare(0, 8, "dataset ") != 0)
      continue;
    // The path runs from character 8 to the next space: in "dataset /cube/data 2x8 ..." that space
    // is at 18, which gives the ten characters "/cube/data".
    std::string path = line.substr(8, line.find(' ', 8) - 8);
    auto it = rows.find(path);
    // Must be an ASSERT, because the iterator is dereferenced below.
    ASSERT_NE(it, rows.end()) << path;
    std::string values = line.substr(line.find(" rows=") + 6);
    // Starts with one empty row, and a semicolon opens the next: "1,2;3,4" becomes {{1, 2}, {3,
    // 4}}. Other separators are just stepped over.
    std::vector<std::vector<double>> read(1);
    const char *p = values.c_str();
    while (*p) {
      char *end;
      read.back().push_back(std::strtod(p, &end));
      p = end;
      if (*p == ';')
        read.emplace_back();
      if (*p)
        ++p;
    }
    EXPECT_EQ(read, it->second) << path;
    ++checked;
  }
  // The lookup above catches data sets nobody appended to; this count catches the opposite, a
  // recorded path that is absent from the file. With 23 bodies from the table and ten single calls
  // it is 33.
  EXPECT_EQ(checked, rows.size());
}

}
