// Appending rows through the bodies allocates nothing (as long as the rows go into the
// series' row cache): counted with a replaced global operator new.

#include <gtest/gtest.h>
#include "visualisation/arrow.h"
#include "visualisation/coil_spring.h"
#include "visualisation/cube.h"
#include "visualisation/dynamic_nurbs.h"
#include "visualisation/dynamic_point_set.h"
#include "visualisation/iv_screen_annotation.h"
#include "visualisation/nurbs_disk.h"
#include "visualisation/path.h"
#include "visualisation/spine_extrusion.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"
#include "visualisation/tests/glimra_test_util.h"
#include "testsupport/allocation_counter.h"

using namespace Glimra;

namespace {

// Each body gets its series from one write(), then one warm-up row, and only after that are
// allocations counted.
TEST(Append, AllocatesNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted with the sanitizers";
  jorvak_test::TestDirectory dir;
  auto top = ObjectFactory::create<Group>();
  top->setName("a");
  top->setFileName(dir / "a.glmrx");
  auto cube = ObjectFactory::create<Cube>();
  cube->setName("cube");
  top->addObject(cube);
  auto arrow = ObjectFactory::create<Arrow>();
  arrow->setName("arrow");
  top->addObject(arrow);
  auto spring = ObjectFactory::create<CoilSpring>();
  spring->setName("spring");
  top->addObject(spring);
  auto points = ObjectFactory::create<DynamicPointSet>();
  points->setName("points");
  points->setNumberOfVertexPositions(100);
  top->addObject(points);
  auto spine = ObjectFactory::create<SpineExtrusion>();
  spine->setName("spine");
  // Rows of 4 * 100 + 1 = 401 values, the length of row401; another length would make append()
  // throw.
  spine->setNumberOfSpinePoints(100);
  top->addObject(spine);
  auto surface = ObjectFactory::create<DynamicNurbsSurface>();
  surface->setName("surface");
  surface->setNumberOfUControlPoints(20);
  surface->setNumberOfVControlPoints(20);
  top->addObject(surface);
  auto disk = ObjectFactory::create<NurbsDisk>();
  disk->setName("disk");
  disk->setKnotVecRadial(std::vector<double>(5, 0.0));
  top->addObject(disk);
  auto note = ObjectFactory::create<IvScreenAnnotation>();
  note->setName("note");
  note->setColumnLabels({"x", "y"});
  top->addObject(note);
  auto path = ObjectFactory::create<Path>();
  path->setName("path");
  top->addObject(path);
  // Must precede the appends, which throw while a body has no series.
  top->write();
  // The rows are built outside the counted section, so their own storage does not show up in the
  // result.
  std::vector<double> row2001(2001, 3.0), row31(31, 4.0), row2(2, 5.0), row4(4, 6.0);

  long counted = jorvak_test::allocations();
  // This allocation has to raise the counter; otherwise the zero expected below would prove
  // nothing.
  auto probe = std::make_unique<double>(1.0);
  ASSERT_GT(jorvak_test::allocations(), counted) << "the counting operator new is not in use";

  std::vector<double> row8(8, 1.0), row401(401, 2.0);
  // A second row type for the append template, with its values in the array itself.
  std::array<double, 8> fixed{};
  auto appendOneRowEach = [&] {
    cube->append(row8);
    cube->append(fixed);
    arrow->append(row8);
    spring->append(row8);
    points->append(row401);
    spine->append(row401);
    surface->append(row2001);
    disk->append(row31);
    note->append(row2);
    path->append(row4);
  };
  appendOneRowEach(); // the first row of a series allocates its row cache
  // NaN leaves the row's colour column alone, 0.5 replaces it, so both ways through the coloured
  // append are counted.
  for (double color : {std::numeric_limits<double>::quiet_NaN(), 0.5}) {
    SCOPED_TRACE(color);
    cube->setDynamicColor(color);
    arrow->setDynamicColor(color);
    spring->setDynamicColor(color);
    // Read after the trace and the colour changes, so that whatever those allocate is not charged
    // to the appends.
    long before = jorvak_test::allocations();
    // The cube gets two rows per call: 2 from the warm-up and 40 for each colour, 82 in all.
    for (int i = 0; i < 20; ++i)
      appendOneRowEach();
    EXPECT_EQ(jorvak_test::allocations() - before, 0);
  }
}

}
