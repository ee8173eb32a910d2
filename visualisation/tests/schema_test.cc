// The schema of the visualisation vocabulary: what the library writes validates, with
// xmllint --schema and with the XML helper's validating parser (through the XML catalog of
// the build tree); documents that break the schema are refused by both, located.

#include <gtest/gtest.h>
#include "visualisation/arrow.h"
#include "visualisation/coil_spring.h"
#include "visualisation/compound_rigid_body.h"
#include "visualisation/cube.h"
#include "visualisation/extrusion.h"
#include "visualisation/cuboid.h"
#include "visualisation/cylinder.h"
#include "visualisation/frame.h"
#include "visualisation/frustum.h"
#include "visualisation/grid.h"
#include "visualisation/sphere.h"
#include "visualisation/dynamic_indexed_face_set.h"
#include "visualisation/dynamic_indexed_line_set.h"
#include "visualisation/dynamic_point_set.h"
#include "visualisation/group.h"
#include "visualisation/indexed_face_set.h"
#include "visualisation/indexed_line_set.h"
#include "visualisation/path.h"
#include "visualisation/point_set.h"
#include "visualisation/rotation.h"
#include "visualisation/invisible_body.h"
#include "visualisation/iv_body.h"
#include "visualisation/iv_screen_annotation.h"
#include "visualisation/object_factory.h"
#include "testsupport/child_process.h"
#include "visualisation/tests/glimra_test_util.h"

using namespace Glimra;
using glimra_test::TestDirectory;
using glimra_test::make;
using glimra_test::glimraNs;
using glimra_test::writeFile;

namespace {

// Validates with xmllint against glimra.xsd; returns the exit status, the output in `out`.
int xmllint(const std::string &file, std::string &out) {
  // With --noout the document itself is not printed, which keeps the output to messages, and
  // --nonet stops any fetching over the network. The status is 0 only for a valid document.
  const auto r = jorvak_test::run("xmllint", {"--noout", "--nonet", "--schema", GLIMRA_SCHEMA, file});
  out = r.output;
  return r.status;
}

// Parses with the validating parser of the XML helper; returns the error text (empty when
// the document is valid).
std::string parseValidating(const std::string &file) {
  try {
    // Passing the catalog is what sets this parser apart from the plain create() used for building
    // documents in the shape tests. The parsed document is dropped, as only success or the
    // exception text matters here.
    Plexary::DOMParser::create(boost::filesystem::path(JORVAK_SCHEMA_CATALOG))->parse(file, nullptr, false);
    return "";
  } catch (const std::exception &ex) {
    return ex.what();
  }
}

// Builds one tree, writes it once and gives the same file to both validators. A class with a new
// child element or attribute fails here until the schema knows it, provided that the object below
// is set up so that the new part is written.
TEST(GlimraSchema, EveryClassAsWrittenValidates) {
  TestDirectory dir;
  auto top = ObjectFactory::create<Group>();
  top->setName("top");
  top->setFileName(dir / "all.glmrx");
  top->setID("model");
  auto cube = make<Cube>("cube", top);
  cube->setDiffuseColor(0.2, 1, 1);
  cube->setID("model/cube");
  make<Cuboid>("cuboid", top)->setLength(1, 2, 3);
  auto invisible = make<InvisibleBody>("invisible", top);
  invisible->setEnvironment(true);
  auto sub = make<Group>("sub", top);
  sub->setExpand(false);
  make<Arrow>("arrow", sub)->setType(Arrow::bothDoubleHeads);
  make<CoilSpring>("spring", sub)->setType(CoilSpring::polyline);
  make<DynamicPointSet>("points", sub)->setNumberOfVertexPositions(2);
  auto lines = make<DynamicIndexedLineSet>("lines", sub);
  // The vertex count has to cover the indices, because writing checks the range. In memory they
  // count from 0 with -1 as end, so {0, 1, -1} needs two vertices and is written as [1; 2; 0].
  lines->setNumberOfVertexPositions(2);
  lines->setIndices({0, 1, -1});
  auto faces = make<DynamicIndexedFaceSet>("faces", sub);
  faces->setNumberOfVertexPositions(3);
  faces->setIndices({0, 1, 2, -1});
  make<Frame>("frame", sub)->setOffset(0);
  make<Sphere>("sphere", sub)->setRadius(0.5);
  make<Frustum>("frustum", sub)->setInnerTopRadius(0.25);
  make<Grid>("grid", sub)->setXNumber(3);
  make<Cylinder>("cylinder", sub)->setHeight(2);
  auto extrusion = make<Extrusion>("extrusion", sub);
  // The same contour object is handed to the extrusion here and to the rotation further down, so a
  // change to its points would alter the input of both.
  auto contour = std::make_shared<std::vector<std::shared_ptr<PolygonPoint>>>();
  contour->push_back(PolygonPoint::create(0, 0, 1));
  contour->push_back(PolygonPoint::create(1, 0, 0));
  extrusion->addContour(contour);
  auto compound = make<CompoundRigidBody>("compound", sub);
  // Created by hand instead of with make(), because it has to enter the compound through
  // addRigidBody() and not be added to a group as an object of its own.
  auto member = ObjectFactory::create<Cube>();
  member->setName("member");
  compound->addRigidBody(member);
  make<PointSet>("pointSet", sub)->setVertexPositions({{0, 0, 0}});
  auto lineSet = make<IndexedLineSet>("lineSet", sub);
  lineSet->setVertexPositions({{0, 0, 0}, {1, 0, 0}});
  lineSet->setIndices({0, 1, -1});
  // Left as created, so this entry checks that the defaults of the class validate as well.
  make<IndexedFaceSet>("faceSet", sub);
  make<Rotation>("rotation", sub)->setContour(contour);
  auto iv = make<IvBody>("ivBody", sub);
  iv->setIvFileName("model.iv");
  iv->addRemoveNodesByType("SoCube");
  make<Path>("path", top)->setColor(0.5, 1, 1);
  auto note = make<IvScreenAnnotation>("note", top);
  note->setScale1To1At({1, 2});
  note->setColumnLabels({"x", "y"});
  // Has to follow all the setters: the validators read the file and see nothing that is changed in
  // the objects afterwards.
  top->write(true, false);

  std::string out;
  EXPECT_EQ(xmllint(dir / "all.glmrx", out), 0) << out;
  EXPECT_EQ(parseValidating(dir / "all.glmrx"), "");
}

// Hand-written documents: what a model may hold (expressions, an evaluator, the optional
// children left out) and what the schema refuses.
TEST(GlimraSchema, DocumentsAcceptedAndRefused) {
  const std::string pv = std::string("xmlns:pv=\"") + Plexary::plexaryURI + "\"";
  // One document per case. For valid cases parserText is not looked at; for the others it has to
  // occur in the message.
  struct Case {
    const char *what;
    std::string body; // the content of the top-level group
    bool valid;
    const char *parserText; // part of the validating parser's message
  };
  // Expressions such as enable='{on}' must pass although they are no plain flag, while
  // enable='yes' must fail. The schema is stricter here than reading an object, where an unknown
  // flag word quietly leaves the default. Most refused rows break a single rule, so that the
  // expected text can point at the culprit.
  const Case cases[] = {
      {"expressions and an evaluator",
       "<pv:evaluator>octave</pv:evaluator>"
       "<Cube name='c{i}' enable='{on}' pointSize='{2*s}'><diffuseColor>[h;1;1]</diffuseColor><length unit='m'>2*a</length></Cube>",
       true, ""},
      {"only the required children",
       "<Arrow name='a'><diameter>1</diameter><headDiameter>1</headDiameter><headLength>1</headLength>"
       "<type>'line'</type><scaleLength>1</scaleLength></Arrow><CoilSpring name='s'><numberOfCoils>3</numberOfCoils>"
       "<springRadius>1</springRadius></CoilSpring><Group name='g'/>",
       true, ""},
      {"flags 1 and 0", "<InvisibleBody name='i' enable='0' boundingBox='1' drawMethod='points'/>", true, ""},
      {"missing required child", "<Cube name='c'/>", false, "length"},
      {"grid without its counts", "<Grid name='g'><xSize>1</xSize><ySize>1</ySize></Grid>", false, "nx"},
      {"missing name", "<InvisibleBody/>", false, "name"},
      {"flag yes", "<InvisibleBody name='i' enable='yes'/>", false, "yes"},
      {"unknown draw method", "<InvisibleBody name='i' drawMethod='dotted'/>", false, "dotted"},
      {"children out of order", "<Cube name='c'><length>1</length><transparency>0</transparency></Cube>", false,
       "transparency"},
      {"unknown class", "<Teapot name='s'/>", false, "Teapot"},
      {"abstract class", "<RigidBody name='r'/>", false, "RigidBody"},
      {"index list without indices", "<DynamicIndexedLineSet name='l'/>", false, "indices"},
  };
  TestDirectory dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir / "doc.glmrx";
    writeFile(file, "<?xml version='1.0'?>\n<Group " + glimraNs() + " " + pv + " name='top'>\n" + c.body + "\n</Group>\n");
    std::string out;
    int status = xmllint(file, out);
    // Both validators run before anything is checked, so a failing case reports on each of them.
    std::string error = parseValidating(file);
    if (c.valid) {
      EXPECT_EQ(status, 0) << out;
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(status, 0) << out;
      // Located: the file and a line (Xerces gives some attribute errors the line before).
      EXPECT_TRUE(error.find(file + ":3:") != std::string::npos || error.find(file + ":2:") != std::string::npos)
          << error;
      // Looks for the offending name or value, so that a case refused for some unrelated reason
      // does not pass.
      EXPECT_NE(error.find(c.parserText), std::string::npos) << error;
    }
  }
}

}
