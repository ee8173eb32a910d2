// The shipped bouncing ball dropped with the default search settings onto a polar planar
// contour (a circle of radius 0.5 whose top is the plane's place), as a point, as a circle of
// radius 0.1 and as a flat follower (a line): the first search from eta 0 misses the contact
// point and searches the whole contour, and the ball bounces as on the plane, to the apexes
// 0.25 and 0.0625 m after the impacts at 0.451524 and 0.903047 s.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"

namespace {

const std::string ground = "<Plane name=\"Ground\">\n        <frameOfReference ref=\"../Frame[F]\"/>\n      </Plane>";
const std::string polarGround =
    "<PlanarContour name=\"Ground\"><frameOfReference ref=\"../Frame[O]\"/>"
    "<nodes>[0;1.5707963267948966;3.141592653589793;4.71238898038469;6.283185307179586]</nodes>"
    "<contourFunction><PolarContourFunction><radiusFunction><ConstantFunction><a0>0.5</a0></ConstantFunction>"
    "</radiusFunction></PolarContourFunction></contourFunction></PlanarContour>";
const std::string point =
    "<contours>\n          <Point name=\"P\">\n            <frameOfReference ref=\"../Frame[C]\"/>\n          </Point>";

struct Drop {
  const char *what;
  std::string ball;  // the ball's contours (and frames) in place of the point
  double offset;     // of the ball's position above the contact point
};

void PrintTo(const Drop &d, std::ostream *os) { *os << d.what; }

const Drop drops[] = {
    {"Point", point, 0},
    {"Circle", "<contours><Circle name=\"P\"><frameOfReference ref=\"../Frame[C]\"/><radius>0.1</radius></Circle>",
     0.1},
    // The line's normal (its frame's x axis) turned downwards, onto the contour.
    {"FlatFollower",
     "<frames><FixedRelativeFrame name=\"Down\"><relativeOrientation>[0,1,0;-1,0,0;0,0,1]</relativeOrientation>"
     "</FixedRelativeFrame></frames><contours><Line name=\"P\"><frameOfReference ref=\"../Frame[Down]\"/></Line>",
     0},
};

class CurveSearchRuns : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<Drop> {
 protected:
  CurveSearchRuns() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(CurveSearchRuns, AFirstSearchThatMissesSearchesTheWholeContour) {
  const Drop &d = GetParam();
  std::vector<std::pair<std::string, std::string>> edits = {
      {ground, polarGround},
      {"</frames>", "<FixedRelativeFrame name=\"O\"><relativePosition>[0;-0.5;0]</relativePosition>"
                    "</FixedRelativeFrame></frames>"},
      {"<generalizedInitialPosition>[1]</generalizedInitialPosition>",
       "<generalizedInitialPosition>[" + std::to_string(1 + d.offset) + "]</generalizedInitialPosition>"}};
  if (d.ball != point) edits.emplace_back(point, d.ball);
  std::string text;
  const jorvak_test::RunResult r = runEdited(JORVAK_EXAMPLE_MODELS "/bouncing_ball.jorvak.xml", edits, text);
  ASSERT_EQ(r.status, 0) << r.output;
  check("offset = " + std::to_string(d.offset) + R"py(
b = h5py.File("BouncingBall.jvkh5", "r")["objects/Ball/data"]
t, y, v = col(b, "time"), col(b, "generalized position (0)"), col(b, "generalized velocity (0)")
h = y - offset
assert t[-1] > 1.5 - 1e-9, ("the run ended early", t[-1])
assert h.min() > -1e-8, ("below the contour", h.min())
apex = h + v**2 / (2 * 9.81)
impacts = [0, 0.451523641, 0.903047282, 1.128809102]
for k in range(3):
    flight = (t > impacts[k] + 0.01) & (t < impacts[k + 1] - 0.01)
    close(apex[flight], 0.25**k, 1e-7, "apex %d" % k)
)py");
}

INSTANTIATE_TEST_SUITE_P(Contours, CurveSearchRuns, ::testing::ValuesIn(drops),
                         [](const ::testing::TestParamInfo<Drop> &i) { return std::string(i.param.what); });

} // namespace
