// Shapes with series of their own width: spine extrusion, NURBS disk, dynamic NURBS curve
// and surface; and the rigid NURBS curve and surface.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "timeseries/file.h"
#include "timeseries/vector_serie.h"
#include "visualisation/dynamic_nurbs.h"
#include "visualisation/group.h"
#include "visualisation/nurbs_curve.h"
#include "visualisation/nurbs_disk.h"
#include "visualisation/object_factory.h"
#include "visualisation/spine_extrusion.h"
#include "visualisation/tests/glimra_test_util.h"

using namespace Glimra;
using glimra_test::Snippet;
using glimra_test::TestDirectory;
using glimra_test::expectThrowContaining;
using glimra_test::glimraNs;
using testing::HasSubstr;

namespace {

// Puts one shape, named b, into a group and writes that group to a file in a directory of its own,
// so that a test can look at the series made for the shape. Members are destroyed in reverse
// order, so body and top are released before dir; keep dir first.
template<class T> struct Written {
  TestDirectory dir;
  std::shared_ptr<Group> top = ObjectFactory::create<Group>();
  std::shared_ptr<T> body = ObjectFactory::create<T>();
  // The settings have to be made before write, because the columns of b/data follow from the
  // counts the body has at that moment. The name given here is the one labels uses in its path.
  explicit Written(const std::function<void(T &)> &configure) {
    top->setName("w");
    top->setFileName(dir / "w.glmrx");
    body->setName("b");
    configure(*body);
    top->addObject(body);
    top->write();
  }
  std::vector<std::string> labels() {
    return top->getHDF5File()->openChildObject<H5::VectorSerie<double>>("b/data")->getColumnLabel();
  }
};

template<class T> std::shared_ptr<T> readShape(const std::string &element, const std::string &children) {
  Snippet s("<" + element + " " + glimraNs() + " name=\"s\">" + children + "</" + element + ">");
  auto o = ObjectFactory::create<T>();
  o->initializeUsingXML(s.root());
  return o;
}

// The expected widths follow from the counts: a spine has Time plus 4 columns per point, so 3
// points give 1 + 4 * 3 = 13. The curve has 1 + 5 * 2 = 11 columns, the surface 1 + 5 * (2 * 3) =
// 31, ending in color5.
TEST(DynamicShapes, ColumnLabels) {
  Written<SpineExtrusion> spine([](SpineExtrusion &s) { s.setNumberOfSpinePoints(3); });
  EXPECT_EQ(spine.labels(), (std::vector<std::string>{"Time", "x0", "y0", "z0", "twist0", "x1", "y1", "z1", "twist1",
                                                      "x2", "y2", "z2", "twist2"}));
  // A default disk cannot be written, since its radial knot vector is one value short, so 5 values
  // are set here. The width is then 7 leading columns plus 3 for each of 8 points, 31 in all, and
  // the last label is z7.
  Written<NurbsDisk> disk([](NurbsDisk &d) { d.setKnotVecRadial(std::vector<double>(5, 0.0)); });
  auto dl = disk.labels();
  ASSERT_EQ(dl.size(), 31u);
  EXPECT_EQ(std::vector<std::string>(dl.begin(), dl.begin() + 8),
            (std::vector<std::string>{"Time", "Pos_x", "Pos_y", "Pos_z", "Rot_alpha", "Rot_beta", "Rot_gamma", "x0"}));
  EXPECT_EQ(dl.back(), "z7");
  // Larger counts, chosen so that azimuthal and radial settings differ and a mix-up changes the
  // width. After the 7 leading columns there are 231 more, which makes 77 points: 21 + 28 + 28,
  // where 21 = (4 + 3) * (2 + 1) and 28 = 4 * 7.
  Written<NurbsDisk> big([](NurbsDisk &d) {
    d.setElementNumberAzimuthal(4);
    d.setElementNumberRadial(2);
    d.setInterpolationDegreeAzimuthal(3);
    d.setInterpolationDegreeRadial(3);
    d.setDrawDegree(7);
    d.setKnotVecAzimuthal(std::vector<double>(11, 0.0));
    d.setKnotVecRadial(std::vector<double>(7, 0.0));
  });
  auto bl = big.labels();
  // Has to be an ASSERT: the lines below index into the vector, and with too few labels they would
  // read past its end.
  ASSERT_EQ(bl.size(), 238u);
  // Point i starts at column 7 + 3 * i, so x21 is at 70 and x49 at 154. The numbering runs on
  // through all points instead of starting again at 21 or 49.
  EXPECT_EQ(bl[7 + 3 * 21], "x21");
  EXPECT_EQ(bl[7 + 3 * 49], "x49");
  EXPECT_EQ(bl[7 + 3 * 49 + 2], "z49");
  Written<DynamicNurbsCurve> curve([](DynamicNurbsCurve &c) { c.setNumberOfControlPoints(2); });
  EXPECT_EQ(curve.labels(), (std::vector<std::string>{"Time", "x0", "y0", "z0", "w0", "color0", "x1", "y1", "z1", "w1",
                                                      "color1"}));
  Written<DynamicNurbsSurface> surface([](DynamicNurbsSurface &s) {
    s.setNumberOfUControlPoints(2);
    s.setNumberOfVControlPoints(3);
  });
  auto sl = surface.labels();
  ASSERT_EQ(sl.size(), 31u);
  EXPECT_EQ(sl.back(), "color5");

  // Rows: appended and read back; the wrong width refused.
  std::vector<double> row(13);
  // Multiples of one half are exact in binary, so the row read back can be compared with plain
  // equality.
  for (std::size_t i = 0; i < row.size(); ++i)
    row[i] = 0.5 * i;
  spine.body->append(row);
  // The refused row must leave no trace: the row count checked below is still 1.
  expectThrowContaining<std::runtime_error>([&] { spine.body->append(std::vector<double>(12, 0.0)); },
                                            "the dimension does not match");
  spine.top->getHDF5File()->flush();
  EXPECT_EQ(spine.body->getRows(), 1);
  EXPECT_EQ(spine.body->getRow(0), row);
  // A copy made after the series exists does not append into it.
  auto copy = std::static_pointer_cast<SpineExtrusion>(ObjectFactory::create<Object>(std::shared_ptr<Object>(spine.body)));
  EXPECT_THROW(copy->append(row), std::runtime_error);
}

TEST(DynamicShapes, WithoutSeriesAndBadCounts) {
  // The same counts as the big disk above, but without a file and without matching knot vectors.
  // The width is again 238, so it depends on the counts and not on the knots. Without a series
  // getRow gives a row of zeros, although getRows says 0, while append throws.
  auto disk = ObjectFactory::create<NurbsDisk>();
  disk->setElementNumberAzimuthal(4);
  disk->setElementNumberRadial(2);
  disk->setInterpolationDegreeAzimuthal(3);
  disk->setInterpolationDegreeRadial(3);
  disk->setDrawDegree(7);
  EXPECT_EQ(disk->getRow(0), std::vector<double>(238, 0.0));
  EXPECT_EQ(disk->getRows(), 0);
  expectThrowContaining<std::runtime_error>([&] { disk->append(std::vector<double>(238, 0.0)); },
                                            "can not append data to an environment object");
  auto curve = ObjectFactory::create<DynamicNurbsCurve>();
  curve->setNumberOfControlPoints(2);
  EXPECT_EQ(curve->getRow(0), std::vector<double>(11, 0.0));
  auto spine = ObjectFactory::create<SpineExtrusion>();
  // With the default of no spine points just the Time column is left.
  EXPECT_EQ(spine->getRow(0), std::vector<double>(1, 0.0));

  // Counts that would give no or too many columns are refused before anything is created.
  auto negative = ObjectFactory::create<SpineExtrusion>();
  // The refusal quotes the name and the count, so the name has to be set for the message to match.
  negative->setName("beam");
  negative->setNumberOfSpinePoints(-1);
  expectThrowContaining<std::runtime_error>([&] { negative->getRow(0); }, "The number of spine points of beam (-1)");
  auto huge = ObjectFactory::create<DynamicNurbsSurface>();
  huge->setName("net");
  // The product 10000000000 does not fit into a 32-bit int. The message shows it in full, so it
  // has to be formed in a wider type before it is compared with the limit.
  huge->setNumberOfUControlPoints(100000);
  huge->setNumberOfVControlPoints(100000);
  expectThrowContaining<std::runtime_error>([&] { huge->getRow(0); }, "The number of control points of net (10000000000)");
  auto wide = ObjectFactory::create<NurbsDisk>();
  wide->setName("d");
  // Each count fits into an int, but their product is 2^48. Here getColumns itself refuses, so the
  // limit holds before any row is allocated.
  wide->setElementNumberAzimuthal(1 << 24);
  wide->setDrawDegree(1 << 24);
  expectThrowContaining<std::runtime_error>([&] { wide->getColumns(); }, "The NURBS disk d would have");

  // The default radial knot vector is one short: writing refuses instead of writing what
  // reading would refuse.
  auto fresh = ObjectFactory::create<NurbsDisk>();
  fresh->setName("disk");
  expectThrowContaining<std::runtime_error>([&] { glimra_test::writtenXML(*fresh); },
                                            "The radial knot vector of the NURBS disk disk holds 4 values where 5 are needed.");
}

// Takes the varied values as text, so that a test can also pass something that is no valid count.
// With azimuthal degree 2 a disk of nj elements needs nj + 1 + 2 * 2 azimuthal knots, 7 for nj =
// 2. The radial vector of 3 values fits the fixed radial settings.
std::string diskChildren(const std::string &drawDegree, const std::string &nj, const std::string &knotsAzimuthal) {
  return "<scaleFactor>1</scaleFactor><drawDegree>" + drawDegree + "</drawDegree><innerRadius>0.1</innerRadius>"
         "<outerRadius>1</outerRadius><elementNumberAzimuthal>" + nj + "</elementNumberAzimuthal>"
         "<elementNumberRadial>0</elementNumberRadial><interpolationDegreeAzimuthal>2</interpolationDegreeAzimuthal>"
         "<interpolationDegreeRadial>1</interpolationDegreeRadial><knotVecAzimuthal>" + knotsAzimuthal +
         "</knotVecAzimuthal><knotVecRadial>[0;0;1]</knotVecRadial>";
}

TEST(NurbsDisk, XMLForm) {
  // The draw degree 2.9 is cut to 2, not rounded to 3.
  auto d = readShape<NurbsDisk>("NurbsDisk", diskChildren("2.9", "2", "[0;0;0;0.25;1;1;1]"));
  EXPECT_EQ(d->getDrawDegree(), 2);
  EXPECT_EQ(d->getElementNumberAzimuthal(), 2);
  xercesc::DOMElement *e;
  // Besides the text, e receives the written element, which is read again below. Writing the
  // second disk must give the same text, which compares all written values at once.
  std::string xml = glimra_test::writtenXML(*d, &e);
  EXPECT_THAT(xml, HasSubstr("<knotVecAzimuthal>[0;0;0;0.25;1;1;1]</knotVecAzimuthal>\n  <knotVecRadial>[0;0;1]</knotVecRadial>"));
  EXPECT_THAT(xml, HasSubstr("localFrame=\"false\""));
  auto back = ObjectFactory::create<NurbsDisk>();
  back->initializeUsingXML(e);
  EXPECT_EQ(glimra_test::writtenXML(*back), xml);

  // The counts are checked before the length of the knot vector, so the short [0] does not matter
  // in the rows with 3e9 and nan. 3e9 is above the largest 32-bit int, 2147483647. nan fails every
  // ordered comparison, so a range check must be phrased to catch it.
  struct Bad {
    std::string children, message;
  } bad[] = {
      {diskChildren("-1.5", "2", "[0;0;0;0.25;1;1;1]"), "drawDegree must lie in [0, "},
      {diskChildren("1", "3e9", "[0]"), "elementNumberAzimuthal must lie in [0, "},
      {diskChildren("1", "nan", "[0]"), "], not nan"},
      {diskChildren("1", "2", "[0;0;0;0.25;1;1]"), "Expected vector of size 7 but got vector of size 6."},
      {"<scaleFactor>1</scaleFactor>", "}drawDegree."},
  };
  for (auto &b : bad) {
    SCOPED_TRACE(b.children);
    expectThrowContaining<Plexary::DOMEvalException>([&] { readShape<NurbsDisk>("NurbsDisk", b.children); }, b.message);
    // The document is read a second time because each call looks for one piece of text: first the
    // reason, then the position.
    expectThrowContaining<Plexary::DOMEvalException>([&] { readShape<NurbsDisk>("NurbsDisk", b.children); },
                                                     "snippet.xml:1:");
  }
}

TEST(NurbsShapes, XMLForms) {
  auto c = ObjectFactory::create<NurbsCurve>();
  // The number of control points is set apart from the points themselves, and so is written as an
  // element of its own. In the text a comma separates the values of a point and a semicolon
  // separates points or knots.
  c->setControlPoints({{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 0, 0, 1}});
  c->setNumberOfControlPoints(3);
  c->setKnotVector({0, 0, 0, 1, 1, 1});
  xercesc::DOMElement *e;
  std::string xml = glimra_test::writtenXML(*c, &e);
  EXPECT_THAT(xml, HasSubstr("<controlPoints>[0, 0, 0, 1; 1, 2, 0, 1; 3, 0, 0, 1]</controlPoints>\n"
                             "  <numberOfControlPoints>3</numberOfControlPoints>\n  <knotVector>[0; 0; 0; 1; 1; 1]</knotVector>"));
  auto back = ObjectFactory::create<NurbsCurve>();
  back->initializeUsingXML(e);
  EXPECT_EQ(back->getControlPoints(), c->getControlPoints());
  EXPECT_EQ(back->getKnotVector(), c->getKnotVector());

  // Empty lists round-trip.
  auto s = ObjectFactory::create<NurbsSurface>();
  std::string sxml = glimra_test::writtenXML(*s, &e);
  EXPECT_THAT(sxml, HasSubstr("<controlPoints>[]</controlPoints>"));
  auto sback = ObjectFactory::create<NurbsSurface>();
  sback->initializeUsingXML(e);
  EXPECT_EQ(glimra_test::writtenXML(*sback), sxml);
  auto ds = ObjectFactory::create<DynamicNurbsSurface>();
  // One third has no finite decimal form. The 16 digits written are enough to get the same double
  // back, so the second text equals the first.
  ds->setUKnotVector({0, 1.0 / 3, 1});
  std::string dxml = glimra_test::writtenXML(*ds, &e);
  EXPECT_THAT(dxml, HasSubstr("<uKnotVector>[0; 0.3333333333333333; 1]</uKnotVector>\n  <vKnotVector>[]</vKnotVector>"));
  auto dback = ObjectFactory::create<DynamicNurbsSurface>();
  dback->initializeUsingXML(e);
  EXPECT_EQ(glimra_test::writtenXML(*dback), dxml);

  for (auto &[children, message] : std::vector<std::pair<std::string, std::string>>{
           {"<numberOfControlPoints>2.5</numberOfControlPoints><knotVector>[]</knotVector>", "}numberOfControlPoints is not a whole number (as 3)."},
           {"<numberOfControlPoints>-2</numberOfControlPoints><knotVector>[]</knotVector>", "numberOfControlPoints must be ≥ 0, not -2"},
           {"<numberOfControlPoints>2</numberOfControlPoints>", "}knotVector."}}) {
    SCOPED_TRACE(children);
    expectThrowContaining<Plexary::DOMEvalException>(
        [&] { readShape<DynamicNurbsCurve>("DynamicNurbsCurve", children); }, message);
  }
  // Here even 3.0 is refused: the check is on how the number is written, not just on its value.
  // The counts of the disk are read differently and accept 2.9.
  expectThrowContaining<Plexary::DOMEvalException>(
      [&] {
        readShape<NurbsCurve>("NurbsCurve", "<controlPoints>[]</controlPoints><numberOfControlPoints>3.0</numberOfControlPoints>"
                                            "<knotVector>[]</knotVector>");
      },
      "}numberOfControlPoints is not a whole number (as 3).");
}

TEST(SpineExtrusion, XMLForm) {
  auto s = ObjectFactory::create<SpineExtrusion>();
  xercesc::DOMElement *e;
  std::string xml = glimra_test::writtenXML(*s, &e);
  EXPECT_THAT(xml, testing::EndsWith("<scaleFactor>1</scaleFactor>\n  <initialRotation>[0; 0; 0]</initialRotation>\n</SpineExtrusion>"));
  auto back = ObjectFactory::create<SpineExtrusion>();
  // The default extrusion writes neither a contour nor a stateOffSet. Reading such an element
  // leaves an offset that was set before as it is, so back still has {7}; reading does not reset
  // the object first.
  back->setStateOffSet({7});
  back->initializeUsingXML(e);
  EXPECT_FALSE(back->getContour());
  EXPECT_EQ(back->getStateOffSet(), (std::vector<double>{7}));
  // Once set, the optional parts appear at fixed places: the contour before scaleFactor, the
  // offset after initialRotation.
  s->setStateOffSet({0.5, 2});
  auto c = std::make_shared<std::vector<std::shared_ptr<PolygonPoint>>>();
  c->push_back(PolygonPoint::create(1, 0, 1));
  s->setContour(c);
  xml = glimra_test::writtenXML(*s, &e);
  EXPECT_THAT(xml, HasSubstr("<contour>[ 1, 0, 1 ]</contour>\n  <scaleFactor>1</scaleFactor>\n  <initialRotation>[0; 0; 0]</initialRotation>\n"
                             "  <stateOffSet>[0.5; 2]</stateOffSet>"));
  back->initializeUsingXML(e);
  EXPECT_EQ(back->getContour()->size(), 1u);
  expectThrowContaining<Plexary::DOMEvalException>(
      [&] {
        readShape<SpineExtrusion>("SpineExtrusion", "<scaleFactor>1</scaleFactor><initialRotation>[1; 2]</initialRotation>");
      },
      "Expected vector of size 3 but got vector of size 2.");
  // The setter checks the length too, but with a plain runtime_error, since there is no document
  // position to report.
  expectThrowContaining<std::runtime_error>([&] { s->setInitialRotation(std::vector<double>(4, 0.0)); },
                                            "the dimension does not match");
}

}
