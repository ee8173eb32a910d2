// The shapes: arrow, coil spring, cube, cuboid, invisible body and the flexible bodies.

#include <cmath>
#include <limits>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "timeseries/exception.h"
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/vector_serie.h"
#include "visualisation/arrow.h"
#include "visualisation/coil_spring.h"
#include "visualisation/cube.h"
#include "visualisation/cuboid.h"
#include "visualisation/dynamic_indexed_face_set.h"
#include "visualisation/dynamic_indexed_line_set.h"
#include "visualisation/dynamic_point_set.h"
#include "visualisation/group.h"
#include "visualisation/invisible_body.h"
#include "visualisation/object_factory.h"
#include "timeseries/tests/message_capture.h"
#include "visualisation/tests/glimra_test_util.h"

using namespace Glimra;
using glimra_test::Snippet;
using jorvak_test::TestDirectory;
using glimra_test::expectThrowContaining;
using glimra_test::glimraNs;
using testing::HasSubstr;

namespace {

// Parses one element named "s" in the library's namespace and reads a new object from it. The
// snippet ends with this function while the object lives on, so the getters called by the tests
// work on what was read and not on the document. Children are passed in full by the caller,
// required ones included.
template<class T> std::shared_ptr<T> readShape(const std::string &element, const std::string &children,
                                               const std::string &attributes = "") {
  Snippet s("<" + element + " " + glimraNs() + " name=\"s\" " + attributes + ">" + children + "</" + element + ">");
  auto o = ObjectFactory::create<T>();
  o->initializeUsingXML(s.root());
  return o;
}

// The children a shape writes after those of the dynamically coloured body.
template<class T> std::string ownChildren(T &object) {
  // Cuts the text after the closing transparency tag and keeps the rest, including the leading
  // line break and the closing tag of the shape. It works only for shapes whose XML holds that
  // element. Children of a base class that follow it, such as scaleFactor, remain in the result,
  // which is why the cube tests compare only its end.
  std::string xml = glimra_test::writtenXML(object);
  auto pos = xml.find("</transparency>");
  return xml.substr(pos + std::string("</transparency>").size());
}

// A shape in a file that is ready for data. The members are destroyed in reverse order, so the
// directory goes last, after the group and the body have let go of their files. Keep dir as the
// first member.
template<class T> struct Written {
  TestDirectory dir;
  std::shared_ptr<Group> top = ObjectFactory::create<Group>();
  std::shared_ptr<T> body = ObjectFactory::create<T>();
  explicit Written(const std::function<void(T &)> &configure = {}) {
    top->setName("w");
    top->setFileName(dir / "w.glmrx");
    body->setName("b");
    // The default argument is an empty function, and calling that would throw. The settings must
    // be made before write(), which creates the data set: the number of columns of a flexible body
    // depends on its vertex count at that moment.
    if (configure)
      configure(*body);
    top->addObject(body);
    // Writes with the default arguments, which create the data file as well; labels() and the
    // append() calls of the tests depend on it.
    top->write();
  }
  // The body's name is its group in the data file and the series inside is called "data", hence
  // "b/data" for the body named "b".
  std::vector<std::string> labels() { return top->getHDF5File()->openChildObject<H5::VectorSerie<double>>("b/data")->getColumnLabel(); }
};

TEST(Arrow, XMLForm) {
  auto a = ObjectFactory::create<Arrow>();
  EXPECT_EQ(ownChildren(*a), "\n  <diameter>0.25</diameter>\n  <headDiameter>0.5</headDiameter>\n"
                             "  <headLength>0.75</headLength>\n  <type>'toHead'</type>\n"
                             "  <referencePoint>'toPoint'</referencePoint>\n  <scaleLength>1</scaleLength>\n</Arrow>");
  EXPECT_THAT(glimra_test::writtenXML(*a), HasSubstr("path=\"false\""));
  xercesc::DOMElement *e;
  auto doc = Plexary::DOMParser::create()->createDocument();
  // Null is returned although the element was written, as the root of the document shows next.
  // Callers can't take null from this call as a failure.
  auto *written = a->writeXMLFile(doc.get());
  EXPECT_EQ(written, nullptr);
  EXPECT_NE(doc->getDocumentElement(), nullptr);

  const std::string required = "<diameter>1</diameter><headDiameter>2</headDiameter><headLength>3</headLength>";
  // Each row gives a type text in single or double quotes and a path flag. The third row traces
  // the fallbacks: 'arrow' is no known type, so the default toHead remains, and "TRUE" is not an
  // accepted flag value, so path stays false.
  struct Case {
    std::string type, attributes;
    Arrow::Type expected;
    bool path;
  } cases[] = {
      {"'bothDoubleHeads'", "path=\"1\"", Arrow::bothDoubleHeads, true},
      {"\"line\"", "path=\"true\"", Arrow::line, true},
      {"'arrow'", "path=\"TRUE\"", Arrow::toHead, false},
      {"'fromHead'", "path=\"yes\"", Arrow::fromHead, false},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.type);
    // The reference point is left out, so its default toPoint has to survive the reading. The
    // negative scale length is taken as it is.
    auto r = readShape<Arrow>("Arrow", required + "<type>" + c.type + "</type><scaleLength>-2</scaleLength>",
                              c.attributes);
    EXPECT_EQ(r->getType(), c.expected);
    EXPECT_EQ(r->getPath(), c.path);
    EXPECT_EQ(r->getReferencePoint(), Arrow::toPoint);
    EXPECT_EQ(r->getDiameter(), 1);
    EXPECT_EQ(r->getHeadDiameter(), 2);
    EXPECT_EQ(r->getHeadLength(), 3);
    EXPECT_EQ(r->getScaleLength(), -2);
  }
  auto m = readShape<Arrow>("Arrow", required + "<type>'line'</type><referencePoint>'midPoint'</referencePoint>"
                                                "<scaleLength>1</scaleLength>");
  EXPECT_EQ(m->getReferencePoint(), Arrow::midPoint);
  m->setPath(true);
  // The first argument is the head diameter and the second the head length.
  m->setArrowHead(2, 3);
  EXPECT_EQ(m->getHeadDiameter(), 2);
  EXPECT_EQ(m->getHeadLength(), 3);
  // A round trip: the element behind e is read into a new arrow, and writing that one must give
  // the same text. Comparing texts covers each written property at once, path and midPoint
  // included.
  std::string xml = glimra_test::writtenXML(*m, &e);
  auto back = ObjectFactory::create<Arrow>();
  back->initializeUsingXML(e);
  EXPECT_EQ(glimra_test::writtenXML(*back), xml);
  // The other required children are missing too, but the error is about the diameter, so its text
  // is converted before their absence is noticed. The element is named with its namespace in
  // braces.
  expectThrowContaining<Plexary::DOMEvalException>(
      [&] { readShape<Arrow>("Arrow", "<diameter>x</diameter>"); }, "The text 'x' of element {" + std::string(Plexary::glimraURI) + "}diameter is not a double.");
}

TEST(CoilSpring, XMLForm) {
  auto s = ObjectFactory::create<CoilSpring>();
  EXPECT_EQ(ownChildren(*s), "\n  <type>'tube'</type>\n  <numberOfCoils>3</numberOfCoils>\n  <springRadius>1</springRadius>\n"
                             "  <crossSectionRadius>-1</crossSectionRadius>\n  <nominalLength>-1</nominalLength>\n"
                             "  <scaleFactor>1</scaleFactor>\n</CoilSpring>");
  const std::string required = "<numberOfCoils>2.5</numberOfCoils><springRadius>0.1</springRadius>";
  // Infinity may be spelled in more than one way when read, but it is written back as inf or -inf.
  // The number of coils is a double, so 2.5 is kept and not rounded.
  auto r = readShape<CoilSpring>("CoilSpring", "<type>'scaledTube'</type>" + required +
                                                   "<crossSectionRadius>INFINITY</crossSectionRadius>"
                                                   "<nominalLength>-inf</nominalLength><scaleFactor>1e-05</scaleFactor>");
  EXPECT_EQ(r->getType(), CoilSpring::scaledTube);
  EXPECT_EQ(r->getNumberOfCoils(), 2.5);
  EXPECT_EQ(r->getSpringRadius(), 0.1);
  EXPECT_EQ(r->getCrossSectionRadius(), INFINITY);
  EXPECT_EQ(r->getNominalLength(), -INFINITY);
  EXPECT_EQ(r->getScaleFactor(), 1e-05);
  EXPECT_THAT(ownChildren(*r), HasSubstr("<crossSectionRadius>inf</crossSectionRadius>\n  "
                                         "<nominalLength>-inf</nominalLength>\n  <scaleFactor>1e-05</scaleFactor>"));
  // An unknown type falls back to tube without an error, and the optional children that are left
  // out keep their defaults, such as -1 for the cross section radius.
  auto o = readShape<CoilSpring>("CoilSpring", "<type>'spiral'</type>" + required);
  EXPECT_EQ(o->getType(), CoilSpring::tube);
  EXPECT_EQ(o->getCrossSectionRadius(), -1);
  // The whole text has to be one number. "1.5e" has an unfinished exponent, the next two have a
  // blank after or before the number, and the last is empty; none of them is read as 1.5 or 0.
  for (const char *bad : {"1.5e", "1.5 ", " 1.5", ""})
    expectThrowContaining<Plexary::DOMEvalException>(
        [&] {
          readShape<CoilSpring>("CoilSpring", required + "<crossSectionRadius>" + bad + "</crossSectionRadius>");
        },
        "}crossSectionRadius is not a double.");
}

TEST(CubeAndCuboid, XMLForm) {
  auto cube = ObjectFactory::create<Cube>();
  EXPECT_EQ(cube->getLength(), 1);
  EXPECT_THAT(ownChildren(*cube), testing::EndsWith("<scaleFactor>1</scaleFactor>\n  <length>1</length>\n</Cube>"));
  // Numbers are written in a short form that keeps the value: 0.1 appears as 0.1 and not with the
  // long tail of its binary approximation.
  cube->setLength(0.1);
  EXPECT_THAT(ownChildren(*cube), HasSubstr("<length>0.1</length>"));
  EXPECT_EQ(readShape<Cube>("Cube", "<length>2.5</length>")->getLength(), 2.5);

  auto cuboid = ObjectFactory::create<Cuboid>();
  EXPECT_EQ(cuboid->getLength(), (std::vector<double>{1, 1, 1}));
  EXPECT_THAT(ownChildren(*cuboid), HasSubstr("<length>[1; 1; 1]</length>\n</Cuboid>"));
  EXPECT_EQ(readShape<Cuboid>("Cuboid", "<length>[1;2;3]</length>")->getLength(), (std::vector<double>{1, 2, 3}));
  // One value too few and one too many. The vector is checked while reading, so the error is that
  // of the evaluation, whereas the setter below throws a plain runtime_error.
  for (auto &[text, found] : {std::pair<std::string, std::string>{"[1; 2]", "2"}, {"[1; 2; 3; 4]", "4"}})
    expectThrowContaining<Plexary::DOMEvalException>(
        [&] { readShape<Cuboid>("Cuboid", "<length>" + text + "</length>"); },
        "Expected vector of size 3 but got vector of size " + found + ".");
  cuboid->setLength(4, 5, 6);
  for (auto bad : {std::vector<double>{}, std::vector<double>{1, 2}})
    expectThrowContaining<std::runtime_error>([&] { cuboid->setLength(bad); }, "the dimension does not match");
  // The refused calls must not have changed anything: the lengths are still those set before the
  // loop.
  EXPECT_EQ(cuboid->getLength(), (std::vector<double>{4, 5, 6}));

  // Adds no children of its own, so the text ends right after the scale factor of its base class.
  auto invisible = ObjectFactory::create<InvisibleBody>();
  EXPECT_THAT(ownChildren(*invisible), testing::EndsWith("<scaleFactor>1</scaleFactor>\n</InvisibleBody>"));
  auto doc = Plexary::DOMParser::create()->createDocument();
  EXPECT_EQ(invisible->writeXMLFile(doc.get()), nullptr);
}

// Both shapes use rows of eight values: the time, two triples and the color. They differ in the
// second triple, which is a direction for the arrow and an end point for the spring.
TEST(ArrowAndCoilSpring, DataRows) {
  struct Labels {
    std::vector<std::string> arrow{"Time", "toPoint x", "toPoint y", "toPoint z", "delta x", "delta y", "delta z", "color"};
    std::vector<std::string> spring{"Time", "fromPoint x", "fromPoint y", "fromPoint z",
                                    "toPoint x", "toPoint y", "toPoint z", "color"};
  } labels;
  Written<Arrow> a;
  Written<CoilSpring> s;
  EXPECT_EQ(a.labels(), labels.arrow);
  EXPECT_EQ(s.labels(), labels.spring);
  // Wrapping the two append() calls in functions lets one loop serve both types. Lengths 7 and 9
  // miss the width by one on either side, and these refused rows must not be stored, as the row
  // count of 2 confirms further down.
  for (auto append : std::vector<std::function<void(const std::vector<double> &)>>{
           [&](const std::vector<double> &r) { a.body->append(r); },
           [&](const std::vector<double> &r) { s.body->append(r); }}) {
    append({0, 1, 2, 3, 4, 5, 6, 0.2});
    for (std::size_t n : {7u, 9u})
      expectThrowContaining<std::runtime_error>([&] { append(std::vector<double>(n, 0.0)); },
                                                "the dimension does not match");
  }
  // Affects only rows appended from now on: the color in the last column is replaced, so the 0.2
  // passed next is stored as 0.5, while the first row keeps its 0.2.
  a.body->setDynamicColor(0.5);
  s.body->setDynamicColor(0.5);
  a.body->append({1, 1, 2, 3, 4, 5, 6, 0.2});
  s.body->append({1, 1, 2, 3, 4, 5, 6, 0.2});
  // Both files are flushed so that the rows appended so far have reached them before they are read
  // back.
  a.top->getHDF5File()->flush();
  s.top->getHDF5File()->flush();
  for (Body *b : {static_cast<Body *>(a.body.get()), static_cast<Body *>(s.body.get())}) {
    ASSERT_EQ(b->getRows(), 2);
    EXPECT_EQ(b->getRow(0), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 0.2}));
    EXPECT_EQ(b->getRow(1)[7], 0.5);
    // Only rows 0 and 1 exist. Asking past the end gives zeros in the full width instead of an
    // error.
    EXPECT_EQ(b->getRow(2), std::vector<double>(8, 0.0));
  }
  // Neither object was added to a group or written, so there is no data set behind it. Reading
  // then yields zeros and a row count of 0, but appending is an error, since the values would be
  // lost.
  auto lonelyArrow = ObjectFactory::create<Arrow>();
  auto lonelySpring = ObjectFactory::create<CoilSpring>();
  EXPECT_EQ(lonelyArrow->getRow(5), std::vector<double>(8, 0.0));
  EXPECT_EQ(lonelySpring->getRows(), 0);
  expectThrowContaining<std::runtime_error>([&] { lonelyArrow->append(std::vector<double>(8, 0.0)); },
                                            "can not append data to an environment object");
  expectThrowContaining<std::runtime_error>([&] { lonelySpring->append(std::vector<double>(8, 0.0)); },
                                            "can not append data to an environement object");
  // Writing the group has already created the entry "b" in the data file, so creating it a second
  // time collides with it.
  expectThrowContaining<H5::Exception>([&] { a.body->createHDF5File(); }, "A element of name b already exists.");
}

// A data file whose series has the wrong shape gives the body no data, and says so with the
// reason, instead of rows of another width (or silently none).
TEST(CoilSpring, DataOfTheWrongShapeIsRefused) {
  // The function receives the group of the spring in the data file and stores an unsuitable series
  // there under the name "data". The reason is the part of the warning that follows the file name.
  struct Case {
    const char *what;
    std::function<void(H5::Group &)> make;
    std::string reason;
  } cases[] = {
      {"3 columns", [](H5::Group &g) { g.createChildObject<H5::VectorSerie<double>>("data")(3)->append({1, 2, 3}); },
       "/s/data: The data set has 3 columns where 8 are expected."},
      {"rank 1",
       [](H5::Group &g) {
         // Eight values in a single dimension equal the expected column count, so only a check of
         // the rank can refuse them. HDF5 requires chunked storage for an extendible dimension,
         // hence the creation property list. The data set is closed at the end of its statement,
         // as its handle is a temporary.
         hsize_t dims[1] = {8}, maxDims[1] = {H5S_UNLIMITED}, chunk[1] = {8};
         H5::ScopedHID space(H5Screate_simple(1, dims, maxDims), &H5Sclose);
         H5::ScopedHID dcpl(H5Pcreate(H5P_DATASET_CREATE), &H5Pclose);
         H5Pset_chunk(dcpl, 1, chunk);
         H5::ScopedHID(H5Dcreate2(g.getID(), "data", H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, dcpl, H5P_DEFAULT),
                       &H5Dclose);
       },
       "/s/data: A VectorSerie dataset must have 2 dimensions."},
      {"rank 3",
       [](H5::Group &g) {
         // Here the first two dimensions, 1 and 8, look like one proper row. The third one makes
         // the series unusable, so the column count alone is again not enough.
         hsize_t dims[3] = {1, 8, 2}, maxDims[3] = {H5S_UNLIMITED, 8, 2}, chunk[3] = {1, 8, 2};
         H5::ScopedHID space(H5Screate_simple(3, dims, maxDims), &H5Sclose);
         H5::ScopedHID dcpl(H5Pcreate(H5P_DATASET_CREATE), &H5Pclose);
         H5Pset_chunk(dcpl, 3, chunk);
         H5::ScopedHID(H5Dcreate2(g.getID(), "data", H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, dcpl, H5P_DEFAULT),
                       &H5Dclose);
       },
       "/s/data: A VectorSerie dataset must have 2 dimensions."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TestDirectory dir;
    {
      // The inner scope makes the writing objects and the data file go out of use before the same
      // files are opened for reading.
      auto top = ObjectFactory::create<Group>();
      top->setName("t");
      top->setFileName(dir / "t.glmrx");
      auto spring = ObjectFactory::create<CoilSpring>();
      spring->setName("s");
      top->addObject(spring);
      top->write(true, false);
      // The data file is made by the test and shares its stem with the XML file, which is how
      // reading t.glmrx arrives at it.
      H5::File f(dir / "t.glmrh5", H5::File::write);
      c.make(*f.createChildObject<H5::Group>("s")());
    }
    // Starts only after the files are prepared, so the text holds warnings from the reading alone.
    chronak_test::MessageCapture warn(talvix::Atom::Warn);
    auto top = ObjectFactory::create<Group>();
    top->setFileName(dir / "t.glmrx");
    top->read();
    // The spring is the sole object in the file, which makes the index and the unchecked cast
    // valid.
    auto spring = std::static_pointer_cast<CoilSpring>(top->getObjects()[0]);
    EXPECT_EQ(spring->getRows(), 0);
    EXPECT_EQ(spring->getRow(0), std::vector<double>(8, 0.0));
    EXPECT_THAT(warn.get(), HasSubstr("Unable to open the HDF5 Dataset 'data'. Using 0 for all data. Reason: In element " +
                                      (dir / "t.glmrh5") + c.reason));
  }
}

TEST(FlexibleBody, XMLForm) {
  auto p = ObjectFactory::create<DynamicPointSet>();
  EXPECT_EQ(p->getNumberOfVertexPositions(), 0);
  EXPECT_EQ(p->getRows(), 0);
  // A row has one value for the time and four for each vertex, 1 + 4 * n in all, so without
  // vertices a single zero remains.
  EXPECT_EQ(p->getRow(0), std::vector<double>(1, 0.0));
  EXPECT_EQ(ownChildren(*p), "\n  <numberOfVertexPositions>0</numberOfVertexPositions>\n</DynamicPointSet>");
  auto doc = Plexary::DOMParser::create()->createDocument();
  auto *written = p->writeXMLFile(doc.get());
  // Unlike the arrow, this class returns the element it has written.
  EXPECT_EQ(written, doc->getDocumentElement());

  auto l = ObjectFactory::create<DynamicIndexedLineSet>();
  l->setNumberOfVertexPositions(5);
  // In memory vertices count from 0 and -1 ends a line; in the file they count from 1 and 0 ends
  // it. Writing therefore adds one to each value, turning 0, 1, 2, -1 into 1, 2, 3, 0, and reading
  // takes it off again.
  l->setIndices({0, 1, 2, -1, 2, 3, 4, -1});
  EXPECT_EQ(ownChildren(*l), "\n  <numberOfVertexPositions>5</numberOfVertexPositions>\n"
                             "  <indices>[1; 2; 3; 0; 3; 4; 5; 0]</indices>\n</DynamicIndexedLineSet>");
  auto back = readShape<DynamicIndexedLineSet>(
      "DynamicIndexedLineSet",
      "<numberOfVertexPositions>5</numberOfVertexPositions><indices>[1; 2; 3; 0; 3; 4; 5; 0]</indices>");
  EXPECT_EQ(back->getIndices(), (std::vector<int>{0, 1, 2, -1, 2, 3, 4, -1}));
  auto f = ObjectFactory::create<DynamicIndexedFaceSet>();
  // The document below has no vertex count, so this one is kept and the indices are checked
  // against it. With the default of 0 each index other than the end marker would be refused.
  f->setNumberOfVertexPositions(3);
  f->initializeUsingXML(Snippet("<DynamicIndexedFaceSet " + glimraNs() + " name=\"f\"><indices>[1;2;3;0]</indices>"
                                "</DynamicIndexedFaceSet>").root());
  EXPECT_EQ(f->getNumberOfVertexPositions(), 3);
  EXPECT_EQ(f->getIndices(), (std::vector<int>{0, 1, 2, -1}));
  // An empty list is written but does not read back.
  f->setIndices({});
  xercesc::DOMElement *e;
  EXPECT_THAT(glimra_test::writtenXML(*f, &e), HasSubstr("<indices>[]</indices>"));
  auto g = ObjectFactory::create<DynamicIndexedFaceSet>();
  EXPECT_THROW(g->initializeUsingXML(e), Plexary::DOMEvalException);
}

// Index lists name vertices 1 to numberOfVertexPositions (0 ends a polyline or polygon);
// anything else is refused where it is read, and where a stored list is written. Vertex counts
// whose rows could not be stored are refused too.
TEST(FlexibleBody, IndicesAndCountsOutOfRange) {
  // Positions in the messages count from 1: in [1;4;0] the 4 is value 2. The last index needs no 0
  // after it, as the first row shows. The smallest int is among the cases because taking one off
  // it to get the index in memory would overflow, so the range has to be checked first. Without a
  // vertex count the permitted range is 1 to 0, which is empty.
  struct Case {
    std::string children;
    std::string error; // "": read without error
  } cases[] = {
      {"<numberOfVertexPositions>3</numberOfVertexPositions><indices>[1;3;0;2]</indices>", ""},
      {"<numberOfVertexPositions>3</numberOfVertexPositions><indices>[1;4;0]</indices>",
       "Index 4 (value 2) names no vertex: expected 1 to 3 (numberOfVertexPositions), or 0 to end"},
      {"<numberOfVertexPositions>3</numberOfVertexPositions><indices>[1;-2147483648]</indices>",
       "Index -2147483648 (value 2) names no vertex"},
      {"<numberOfVertexPositions>3</numberOfVertexPositions><indices>[2147483647]</indices>",
       "Index 2147483647 (value 1) names no vertex"},
      {"<indices>[1]</indices>", "Index 1 (value 1) names no vertex: expected 1 to 0"},
      {"<numberOfVertexPositions>2147483647</numberOfVertexPositions><indices>[0]</indices>",
       "numberOfVertexPositions must lie in [0, 134217727], not 2147483647"},
      {"<numberOfVertexPositions>134217727</numberOfVertexPositions><indices>[134217727;0]</indices>", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.children);
    Snippet snippet("<DynamicIndexedFaceSet " + glimraNs() + " name=\"f\">" + c.children + "</DynamicIndexedFaceSet>");
    auto f = ObjectFactory::create<DynamicIndexedFaceSet>();
    if (c.error.empty()) {
      EXPECT_NO_THROW(f->initializeUsingXML(snippet.root()));
      continue;
    }
    // Caught by hand because two parts of the message are checked, the error and its location. The
    // snippet is a single line, hence ":1:".
    try {
      f->initializeUsingXML(snippet.root());
      ADD_FAILURE() << "no error";
    } catch (const Plexary::DOMEvalException &ex) {
      EXPECT_THAT(ex.what(), HasSubstr(c.error));
      EXPECT_THAT(ex.what(), HasSubstr(":1:")) << "located";
    }
  }

  // With three vertices the valid values in memory are 0 to 2 and the end marker -1. So 3 is just
  // above, -2 just below, and the largest int would overflow when one is added for the file. The
  // setter accepts them; writing refuses them and reports the value as held in memory.
  for (int bad : {3, -2, std::numeric_limits<int>::max()}) {
    auto l = ObjectFactory::create<DynamicIndexedLineSet>();
    l->setName("l");
    l->setNumberOfVertexPositions(3);
    l->setIndices({0, bad});
    expectThrowContaining<std::runtime_error>([&] { glimra_test::writtenXML(*l); },
                                              "The index list of l holds " + std::to_string(bad) + " (value 2)");
  }
  auto huge = ObjectFactory::create<DynamicPointSet>();
  huge->setNumberOfVertexPositions(std::numeric_limits<int>::max());
  // The count is checked before a row is made: 1 + 4 * 2147483647 values would not even fit an
  // int.
  expectThrowContaining<std::runtime_error>([&] { huge->getRow(0); }, "must lie in [0, 134217727], not 2147483647");
}

TEST(FlexibleBody, DataRows) {
  // Two vertices give 1 + 4 * 2 = 9 columns. The count is set through the configure function
  // because the columns are laid out when the file is written.
  Written<DynamicIndexedFaceSet> w([](DynamicIndexedFaceSet &b) { b.setNumberOfVertexPositions(2); });
  EXPECT_EQ(w.labels(), (std::vector<std::string>{"Time", "x0", "y0", "z0", "color0", "x1", "y1", "z1", "color1"}));
  auto &b = *w.body;
  b.setDynamicColor(0.5); // ignored by flexible bodies
  b.append({0, 1, 2, 3, 0.1, 4, 5, 6, 0.2});
  // One value short. The refusal comes from the data series as an H5::Exception, not as the
  // runtime_error with which the arrow and the spring refuse such rows.
  expectThrowContaining<H5::Exception>([&] { b.append(std::vector<double>(8, 0.0)); }, "dataset dimension does not match");
  w.top->getHDF5File()->flush();
  ASSERT_EQ(b.getRows(), 1);
  EXPECT_EQ(b.getRow(0), (std::vector<double>{0, 1, 2, 3, 0.1, 4, 5, 6, 0.2}));
  // The width of the data set is fixed at its creation.
  b.setNumberOfVertexPositions(5);
  // Five vertices would need 21 values, yet the row past the end has 9: once a data set exists,
  // its width decides and not the current count.
  EXPECT_EQ(b.getRow(1), std::vector<double>(9, 0.0));

  Written<DynamicPointSet> none;
  EXPECT_EQ(none.labels(), std::vector<std::string>{"Time"});

  // Without a data set the width follows from the count, 1 + 4 * 2 = 9.
  auto lone = ObjectFactory::create<DynamicPointSet>();
  lone->setNumberOfVertexPositions(2);
  EXPECT_EQ(lone->getRow(0), std::vector<double>(9, 0.0));
  expectThrowContaining<std::runtime_error>([&] { lone->append(std::vector<double>(9, 0.0)); },
                                            "can not append data to an environment object");
  // The setter takes the negative count without complaint; the error appears when a row is asked
  // for.
  lone->setNumberOfVertexPositions(-1);
  expectThrowContaining<std::runtime_error>([&] { lone->getRow(0); }, "must lie in [0, 134217727], not -1");
  // The same check stops the writing: the constructor of Written throws before the object exists,
  // so it is built inside the function. The message names the body, here "b".
  expectThrowContaining<std::runtime_error>(
      [&] { Written<DynamicPointSet> negative([](DynamicPointSet &p) { p.setNumberOfVertexPositions(-3); }); },
      "numberOfVertexPositions of b must lie in [0, 134217727], not -3");
}

}
