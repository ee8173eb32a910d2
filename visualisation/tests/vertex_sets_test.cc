// Point, line and face sets: vertex rows and 1-based index lists in the file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "visualisation/indexed_face_set.h"
#include "visualisation/indexed_line_set.h"
#include "visualisation/object_factory.h"
#include "visualisation/point_set.h"
#include "visualisation/tests/glimra_test_util.h"

using namespace Glimra;
using glimra_test::Snippet;
using glimra_test::expectThrowContaining;
using glimra_test::glimraNs;
using testing::HasSubstr;
using Rows = std::vector<std::vector<double>>;

namespace {

// Reads a set from a one-element document into a default object. Exceptions of the reader reach
// the caller, as the table of bad texts needs.
template<class T> std::shared_ptr<T> readSet(const std::string &element, const std::string &children) {
  Snippet s("<" + element + " " + glimraNs() + " name=\"s\">" + children + "</" + element + ">");
  auto o = ObjectFactory::create<T>();
  o->initializeUsingXML(s.root());
  return o;
}

TEST(VertexSets, WrittenFormAndRoundTrip) {
  auto f = ObjectFactory::create<IndexedFaceSet>();
  f->setVertexPositions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  // Every index is written one higher and read back one lower, so the -1 at the end appears as 0
  // in the file and returns as -1.
  f->setIndices({0, 1, 2, 3, -1});
  xercesc::DOMElement *e;
  std::string xml = glimra_test::writtenXML(*f, &e);
  EXPECT_THAT(xml, HasSubstr("<vertexPositions>[0, 0, 0; 1, 0, 0; 1, 1, 0; 0, 1, 0]</vertexPositions>\n"
                             "  <indices>[1; 2; 3; 4; 0]</indices>\n</IndexedFaceSet>"));
  auto back = ObjectFactory::create<IndexedFaceSet>();
  back->initializeUsingXML(e);
  EXPECT_EQ(back->getIndices(), (std::vector<int>{0, 1, 2, 3, -1}));
  EXPECT_EQ(back->getVertexPositions(), f->getVertexPositions());

  // Empty sets are written as "[]" and read back empty.
  auto emptyPoints = ObjectFactory::create<PointSet>();
  EXPECT_THAT(glimra_test::writtenXML(*emptyPoints, &e), HasSubstr("<vertexPositions>[]</vertexPositions>\n</PointSet>"));
  auto pback = ObjectFactory::create<PointSet>();
  // The target starts with a vertex so that an empty result proves that reading replaces the old
  // rows; a fresh set would be empty anyway.
  pback->setVertexPositions({{1}});
  pback->initializeUsingXML(e);
  EXPECT_TRUE(pback->getVertexPositions().empty());
  auto emptyLines = ObjectFactory::create<IndexedLineSet>();
  // e now points to the line set's element, no longer to the point set's, so each read has to come
  // before the next write.
  std::string lxml = glimra_test::writtenXML(*emptyLines, &e);
  EXPECT_THAT(lxml, HasSubstr("<vertexPositions>[]</vertexPositions>\n  <indices>[]</indices>"));
  auto lback = ObjectFactory::create<IndexedLineSet>();
  // As with the vertex above, this index must disappear when the empty list is read.
  lback->setIndices({5});
  lback->initializeUsingXML(e);
  EXPECT_TRUE(lback->getIndices().empty());
  EXPECT_TRUE(lback->getVertexPositions().empty());

  // A copy owns its rows.
  auto copy = std::dynamic_pointer_cast<IndexedFaceSet>(ObjectFactory::create<RigidBody>(std::shared_ptr<RigidBody>(f)));
  ASSERT_TRUE(copy);
  // Replacing the copy's rows by a single one must leave the four rows of the original alone.
  copy->setVertexPositions({{9, 9, 9}});
  EXPECT_EQ(f->getVertexPositions().size(), 4u);
}

TEST(VertexSets, Texts) {
  // Semicolons separate rows and commas separate entries, so [1; 2; 3] is three rows of one
  // number. Rows may differ in length, and blanks and line breaks around the parts are ignored.
  // Indices are not checked against the vertices: 99 is read as 98 although there are only three
  // rows.
  struct Case {
    std::string vertices, indices;
    Rows rows;
    std::vector<int> read;
  } cases[] = {
      {"[1, 2, 3]", "[1; 2; 3; 0]", {{1, 2, 3}}, {0, 1, 2, -1}},
      {"[1; 2; 3]", "[-3; 99]", {{1}, {2}, {3}}, {-4, 98}},
      {" [ 1 ,\n 2 ; 3 , 4 , 5 ]\n", " [ 1 ;\n 2 ] ", {{1, 2}, {3, 4, 5}}, {0, 1}},
      {"[ ]", "[ ]", {}, {}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.vertices + " " + c.indices);
    auto l = readSet<IndexedLineSet>("IndexedLineSet", "<vertexPositions>" + c.vertices + "</vertexPositions><indices>" +
                                                           c.indices + "</indices>");
    EXPECT_EQ(l->getVertexPositions(), c.rows);
    EXPECT_EQ(l->getIndices(), c.read);
    // The same vertex text goes through the point set too, so both classes must agree on the
    // format.
    EXPECT_EQ(readSet<PointSet>("PointSet", "<vertexPositions>" + c.vertices + "</vertexPositions>")->getVertexPositions(),
              c.rows);
  }
  // message is only a part of the expected error. The index -2147483648 does parse as an int, but
  // one less would not fit, so it is refused separately from malformed texts.
  struct Bad {
    std::string children, message;
  } bad[] = {
      {"<vertexPositions>1, 2, 3</vertexPositions><indices>[1]</indices>", "'1, 2, 3' does not contain a double matrix."},
      {"<vertexPositions>[1]</vertexPositions><indices>[1, 2]</indices>", "'[1, 2]' does not contain a int vector."},
      {"<vertexPositions>[1]</vertexPositions><indices>[-2147483648]</indices>", "out of range"},
      {"<vertexPositions>[1]</vertexPositions>", "Missing required child element {" + std::string(Plexary::glimraURI) + "}indices."},
      {"<indices>[1]</indices>", "}vertexPositions."},
  };
  for (auto &b : bad) {
    SCOPED_TRACE(b.children);
    expectThrowContaining<Plexary::DOMEvalException>([&] { readSet<IndexedFaceSet>("IndexedFaceSet", b.children); },
                                                     b.message);
    // The helper looks for one substring per call, so the read is repeated to check the position
    // as well.
    expectThrowContaining<Plexary::DOMEvalException>([&] { readSet<IndexedFaceSet>("IndexedFaceSet", b.children); },
                                                     "snippet.xml:1:");
  }
  // A failing index list keeps the vertices just read.
  auto f = ObjectFactory::create<IndexedFaceSet>();
  // The vertices are valid and the indices are not, so the exception comes after the vertices were
  // stored. Reading is not undone on failure, and callers that catch the exception hold a partly
  // read object.
  Snippet s("<IndexedFaceSet " + glimraNs() + " name='f'><vertexPositions>[7]</vertexPositions><indices>x</indices></IndexedFaceSet>");
  EXPECT_THROW(f->initializeUsingXML(s.root()), Plexary::DOMEvalException);
  EXPECT_EQ(f->getVertexPositions(), (Rows{{7}}));
}

}
