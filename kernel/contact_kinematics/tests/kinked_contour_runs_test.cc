// A point free in the plane against planar contours with kinks (the shipped bouncing ball on
// a contour in place of its ground, frictionless, gravity -y), run under every code and read
// back with h5py against closed forms.
//
// A V groove of opening theta, the corner at the origin: (-eta, a |eta|) with a = cot(theta/2)
// for eta in [-1, 1], as an absolute value, a table and a piecewise-linear polynomial. The
// point, released at rest on the left flank at the height h = 0.5, slides down it at
// g cos(theta/2) and reaches the corner at T = sqrt(2 s / (g cos(theta/2))), s = h / cos(theta/2),
// at the speed v along the flank. There the other flank's normal takes -v sin(theta) of it.
// Newton's impact law (restitution e) on both flanks: up to 90 degrees both take part, and the
// point goes back up its flank at e v, to the height e^2 h (it stops dead for e = 0); beyond 90
// degrees the first flank lets go and the point slides up the other one at -v cos(theta), to
// the height h cos^2(theta) (for e = 0).
//
// A flat top that falls away at a convex corner down a 45 degree slope: y = 0 for x < 0, -x
// beyond, (-eta, min(eta, 0)) for eta in [-3, 3]. The point slides along the top at v from
// x = -0.5 and leaves the corner at t0 = 0.5 / v: it flies on the parabola x = v tau,
// y = -g tau^2 / 2 and meets the slope at tau = 2 v / g; there (restitution 0) it keeps its
// speed along the slope, 3 v / sqrt(2), and slides down it at g / sqrt(2) (to its end, 3 m on,
// within 1 s).
//
// The first two without a number of contact points: the groove takes one per flank by itself.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <tuple>

#include "ball_on_contour.h"
#include "model_text.h"

namespace {

using contact_kinematics_test::BallOnContourRuns;
using contact_kinematics_test::Code;
using contact_kinematics_test::codes;
using contact_kinematics_test::freeInThePlane;
using contact_kinematics_test::number;

// A contour function of eta in [-1, 1] or [-3, 3] whose second component has the slope a for
// eta > 0 and b for eta < 0 (a kink at eta = 0), the first -eta.
struct Kinked {
  const char *what;
  std::string (*function)(double a, double b, double range);
};
void PrintTo(const Kinked &k, std::ostream *os) { *os << k.what; }

std::string vector(const std::string &second) {
  return "<VectorValuedFunction><components><LinearFunction><a1>-1</a1></LinearFunction>" + second +
         "<ConstantFunction><a0>0</a0></ConstantFunction></components></VectorValuedFunction>";
}

// a |eta|: the symmetric kink of a groove only (b = -a).
const Kinked absoluteValue{"AbsoluteValue", [](double a, double, double) {
                             return vector("<CompositeFunction><innerFunction><AbsoluteValueFunction/></innerFunction>"
                                           "<outerFunction><LinearFunction><a1>" + number(a) +
                                           "</a1></LinearFunction></outerFunction></CompositeFunction>");
                           }};
const Kinked table{"Table", [](double a, double b, double r) {
                     return vector("<TabularFunction><x>[" + number(-r) + ";0;" + number(r) + "]</x><y>[" +
                                   number(-b * r) + ";0;" + number(a * r) + "]</y></TabularFunction>");
                   }};
const Kinked piecewiseLinear{"PiecewiseLinear", [](double a, double b, double r) {
                               return "<PiecewisePolynomFunction><x>[" + number(-r) + ";0;" + number(r) + "]</x><y>[" +
                                      number(r) + "," + number(-b * r) + ",0;0,0,0;" + number(-r) + "," +
                                      number(a * r) +
                                      ",0]</y><interpolationMethod>\"piecewiseLinear\"</interpolationMethod>"
                                      "</PiecewisePolynomFunction>";
                             }};

// The test name of a case on a kinked contour function under a code.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<std::tuple<Case, Kinked, Code>> &i) {
  return std::string(std::get<0>(i.param).what) + "_" + std::get<1>(i.param).what + "_" + std::get<2>(i.param).name;
}

struct Groove {
  const char *what;
  double opening; // degrees
  double restitution;
};
void PrintTo(const Groove &g, std::ostream *os) { *os << g.what; }

const Groove grooves[] = {
    {"RightAngleStopsDead", 90, 0},         {"RightAngleBouncesBackUp", 90, 0.5},
    {"SixtyDegreesStopsDead", 60, 0},       {"SixtyDegreesBouncesBackUp", 60, 0.5},
    {"HundredTwentyDegreesGoesUpTheOtherFlank", 120, 0},
};

class GrooveSlideRuns : public BallOnContourRuns,
                        public ::testing::WithParamInterface<std::tuple<Groove, Kinked, Code>> {};

TEST_P(GrooveSlideRuns, APointSlidingIntoTheCornerMeetsTheOtherFlank) {
  const auto &[groove, kinked, code] = GetParam();
  const double a = 1 / std::tan(groove.opening * M_PI / 360), h = 0.5;
  const jorvak_test::RunResult r =
      ballOnto("[-1;0;1]", kinked.function(a, -a, 1), code, groove.restitution, freeInThePlane(-h / a, h, 0));
  ASSERT_EQ(r.status, 0) << r.output;
  check("tol, th, e, h = " + number(code.tol) + ", " + number(groove.opening * M_PI / 180) + ", " +
        number(groove.restitution) + ", " + number(h) + R"py(
g = 9.81
d = h5py.File("BouncingBall.jvkh5", "r")["objects/Ball/data"]
t, x, y = col(d, "time"), col(d, "generalized position (0)"), col(d, "generalized position (1)")
vx, vy = col(d, "generalized velocity (0)"), col(d, "generalized velocity (1)")
assert t[-1] > 1.5 - 1e-9, ("the run ended early", t[-1])
c = np.cos(th / 2)
s, acc = h / c, g * c
T = np.sqrt(2 * s / acc)
v = acc * T
down = t < T - 1e-3
along = acc * t[down] ** 2 / 2
close(x[down], -h * np.tan(th / 2) + along * np.sin(th / 2), tol, "down the flank, x")
close(y[down], h - along * c, tol, "down the flank, y")
# The rebound: up its own flank at e v up to 90 degrees, up the other one at -v cos(theta) beyond.
wide = th > np.pi / 2 + 1e-9
back = -v * np.cos(th) if wide else e * v
apex = back / acc
rise = (t > T + 1e-3) & (t < T + max(2 * apex, 0.3) - 1e-3)
close(np.max(y[rise]), back ** 2 / (2 * g), tol, "the height it goes back up to")
top = np.argmax(np.where(rise, y, -np.inf))
if back > 0:
    assert (x[top] > 0) == wide, ("on the flank", x[top], y[top])
if not wide:
    # At rest in the corner once the bounces (2 e / (1 - e) T) are over.
    rest = t > T * (1 + 2 * e / (1 - e)) + 0.05
    close(np.hypot(x[rest], y[rest]), 0, tol, "in the corner")
    close(np.hypot(vx[rest], vy[rest]), 0, 1e-6, "at rest")
)py");
}

INSTANTIATE_TEST_SUITE_P(Grooves, GrooveSlideRuns,
                         ::testing::Combine(::testing::ValuesIn(grooves),
                                            ::testing::Values(absoluteValue, table, piecewiseLinear),
                                            ::testing::ValuesIn(codes)),
                         caseName<Groove>);

class EdgeFlightRuns : public BallOnContourRuns,
                       public ::testing::WithParamInterface<std::tuple<double, Kinked, Code>> {};

TEST_P(EdgeFlightRuns, APointSlidingOffAConvexCornerFlies) {
  const auto &[v, kinked, code] = GetParam();
  const jorvak_test::RunResult r =
      ballOnto("[-3;0;3]", kinked.function(0, 1, 3), code, 0, freeInThePlane(-0.5, 0, v));
  ASSERT_EQ(r.status, 0) << r.output;
  check("tol, v = " + number(code.tol) + ", " + number(v) + R"py(
g = 9.81
d = h5py.File("BouncingBall.jvkh5", "r")["objects/Ball/data"]
t, x, y = col(d, "time"), col(d, "generalized position (0)"), col(d, "generalized position (1)")
assert t[-1] > 1.5 - 1e-9, ("the run ended early", t[-1])
t0 = 0.5 / v
t1 = t0 + 2 * v / g
# On the slope while it lasts (to x = 3 at 3 m/s).
top, flight, slope = t < t0 - 1e-3, (t > t0 + 1e-3) & (t < t1 - 1e-3), (t > t1 + 1e-3) & (t < 1)
close(x[top], -0.5 + v * t[top], tol, "along the top")
close(y[top], 0, tol, "on the top")
tau = t[flight] - t0
close(x[flight], v * tau, tol, "in flight, x")
close(y[flight], -g * tau ** 2 / 2, tol, "in flight, y")
sigma = t[slope] - t1
along = 3 * v / np.sqrt(2) * sigma + g / (2 * np.sqrt(2)) * sigma ** 2
close(x[slope], 2 * v * v / g + along / np.sqrt(2), tol, "down the slope, x")
close(y[slope], -x[slope], tol, "on the slope")
)py");
}

INSTANTIATE_TEST_SUITE_P(Edges, EdgeFlightRuns,
                         ::testing::Combine(::testing::Values(1.0, 3.0), ::testing::Values(table, piecewiseLinear),
                                            ::testing::ValuesIn(codes)),
                         [](const ::testing::TestParamInfo<std::tuple<double, Kinked, Code>> &i) {
                           return "AtSpeed" + std::to_string(static_cast<int>(std::get<0>(i.param))) + "_" +
                                  std::get<1>(i.param).what + "_" + std::get<2>(i.param).name;
                         });

// A circle of radius r = 0.05 free in the plane, dropped from 1 m at rest onto the axis of a V
// groove of opening theta (restitution 0): it touches both flanks at once when its centre is at
// r / sin(theta/2), at T = sqrt(2 (1 - r / sin(theta/2)) / g), and rests there, each flank
// pushing m g / (2 sin(theta/2)). The groove takes a contact point per flank by itself, or as
// the model gives them (two, with a guess on each flank).
struct Drop {
  const char *what;
  double opening; // degrees
  bool given;
};
void PrintTo(const Drop &d, std::ostream *os) { *os << d.what; }

const Drop drops[] = {
    {"RightAngleTwoContactsWithGuesses", 90, true},
    {"RightAngle", 90, false},
    {"SixtyDegrees", 60, false},
    {"HundredTwentyDegrees", 120, false},
};

class CircleInGrooveRuns : public BallOnContourRuns,
                           public ::testing::WithParamInterface<std::tuple<Drop, Kinked, Code>> {};

TEST_P(CircleInGrooveRuns, RestsOnBothFlanks) {
  const auto &[drop, kinked, code] = GetParam();
  const double a = 1 / std::tan(drop.opening * M_PI / 360);
  auto edits = freeInThePlane(0, 1, 0);
  edits.push_back({"<Point name=\"P\">\n            <frameOfReference ref=\"../Frame[C]\"/>\n          </Point>",
                   "<Circle name=\"P\"><frameOfReference ref=\"../Frame[C]\"/><radius>0.05</radius></Circle>"});
  if (drop.given)
    edits.push_back({"</normalImpactLaw>", "</normalImpactLaw><initialGuess>[0.5;-0.5]</initialGuess>"
                                           "<maximumNumberOfContacts>2</maximumNumberOfContacts>"});
  const jorvak_test::RunResult r = ballOnto("[-1;0;1]", kinked.function(a, -a, 1), code, 0, edits);
  ASSERT_EQ(r.status, 0) << r.output;
  check("tol, th = " + number(code.tol) + ", " + number(drop.opening * M_PI / 180) + R"py(
g, r = 9.81, 0.05
f = h5py.File("BouncingBall.jvkh5", "r")
d = f["objects/Ball/data"]
t, x, y = col(d, "time"), col(d, "generalized position (0)"), col(d, "generalized position (1)")
assert t[-1] > 1.5 - 1e-9, ("the run ended early", t[-1])
y0 = r / np.sin(th / 2)
T = np.sqrt(2 * (1 - y0) / g)
fall, rest = t < T - 1e-3, t > T + 1e-3
close(y[fall], 1 - g / 2 * t[fall] ** 2, tol, "free fall")
close(x, 0, tol, "on the axis")
close(y[rest], y0, tol, "resting on both flanks")
for k in ("Impact_0_0", "Impact_0_1"):
    c = f["links/Impact/" + k + "/data"]
    s = col(c, "time") > T + 1e-3
    close(col(c, "generalized force (0)")[s], g / (2 * np.sin(th / 2)), 1e-6, k + " pushing")
)py");
}

INSTANTIATE_TEST_SUITE_P(Drops, CircleInGrooveRuns,
                         ::testing::Combine(::testing::ValuesIn(drops),
                                            ::testing::Values(absoluteValue, table, piecewiseLinear),
                                            ::testing::ValuesIn(codes)),
                         caseName<Drop>);

} // namespace
