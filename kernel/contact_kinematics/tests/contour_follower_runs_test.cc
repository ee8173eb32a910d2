// Points following free-form planar contours, run by the runner program under every code and
// read back with h5py against closed forms.
//
// A cam: a circle of radius R = 0.05 about a point e = 0.01 off the cam's axis, turned about
// the world z axis at 40 rad/s, given as a polar contour and as a closed NURBS of rational
// quarter arcs; a follower point on a body moving along y at x = 0 rests on it under gravity
// (Newton's impact law, restitution 0). The cam's top h(t) = e sin(wt) + sqrt(R^2 - e^2
// cos^2(wt)) falls faster than g from t1 = 0.0175277 s on: the follower leaves, flies on a
// parabola (up to 10.4 mm above the cam) and lands at t2 = 0.119615 s, then follows the cam
// again. The follower must land where the flight meets the cam, not where another solution
// of the contact search lies (the far side of the cam), and a NURBS cam starts with the
// follower on it.
//
// A V groove of 90 degrees, the corner at the origin, given as a planar contour of an
// absolute value, of a table and of a piecewise-linear polynomial: the shipped bouncing ball
// (restitution 0) falls into the corner from 1 m, meets it at sqrt(2/g) = 0.451524 s and stays
// there. The same ball falls onto the end of an open line: it rests on the end, on the rounded
// edge of the line's thickness beside it, or falls past; sliding along a level line, it flies
// off its end.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ball_on_contour.h"
#include "model_text.h"
#include "testsupport/model_run_test.h"
#include "xmlhelper/namespaces.h"

namespace {

using contact_kinematics_test::Code;
using contact_kinematics_test::codes;
using contact_kinematics_test::number;

const double omega = 40, e = 0.01, R = 0.05;

// The cam's contour on its frame E (the circle's centre, in the cam's x-y plane).
std::string polarCam() {
  std::string nodes;
  for (int k = 0; k <= 16; ++k) nodes += (k ? ";" : "") + number(2 * M_PI * k / 16);
  return "<PlanarContour name=\"Cam\"><frameOfReference ref=\"../Frame[E]\"/><nodes>[" + nodes +
         "]</nodes><contourFunction><PolarContourFunction><radiusFunction><ConstantFunction><a0>" + number(R) +
         "</a0></ConstantFunction></radiusFunction></PolarContourFunction></contourFunction></PlanarContour>";
}

// The same circle of nine control points, x, y, z and the weight: the corners of each quarter
// weighted 1/sqrt(2).
std::string nurbsCam() {
  const int xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
  std::string rows;
  for (int i = 0; i < 9; ++i)
    rows += (i ? ";" : "") + number(R * xy[i][0]) + "," + number(R * xy[i][1]) + ",0," +
            (i % 2 ? number(1 / std::sqrt(2.)) : std::string("1"));
  return "<PlanarNurbsContour name=\"Cam\"><frameOfReference ref=\"../Frame[E]\"/><interpolation>\"none\"</interpolation>"
         "<controlPoints>[" + rows + "]</controlPoints><numberOfControlPoints>9</numberOfControlPoints>"
         "<knotVector>[0;0;0;0.25;0.25;0.5;0.5;0.75;0.75;1;1;1]</knotVector></PlanarNurbsContour>";
}

struct Cam {
  const char *what;
  std::string (*contour)();
  double guess; // the contour parameter of the top at t = 0
};
void PrintTo(const Cam &c, std::ostream *os) { *os << c.what; }

// The top of the circle at t = 0 lies at the angle pi/2 + asin(e/R) from the centre; on the
// NURBS, within its second quarter arc, near a quarter of that angle over pi/2 (the search
// starts there).
const Cam cams[] = {
    {"PolarCam", polarCam, M_PI / 2 + std::asin(e / R)},
    {"RationalNurbsCam", nurbsCam, 0.25 + std::asin(e / R) / (2 * M_PI)},
};

std::string camProject(const Cam &cam, const Code &code) {
  const double y0 = std::sqrt(R * R - e * e), v0 = omega * e;
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JorvakProject xmlns=\"") + Plexary::jorvakXMLURI +
         "\" xmlns:pv=\"" + Plexary::plexaryURI + "\"><pv:evaluator>xmlflat</pv:evaluator>" +
         "<DynamicSystemSolver name=\"Cam\" xmlns=\"" + Plexary::jorvakURI + "\" xmlns:jv=\"" + Plexary::jorvakURI +
         "\"><frames/><contours/><groups/><objects>"
         "<RigidBody name=\"Cam\"><frames><FixedRelativeFrame name=\"E\"><relativePosition>[" + number(e) +
         ";0;0]</relativePosition></FixedRelativeFrame></frames><contours>" + cam.contour() +
         "</contours><mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0,1]</inertiaTensor><timeDependentRotation>"
         "<CompositeFunction><innerFunction><LinearFunction><a1>" + number(omega) +
         "</a1></LinearFunction></innerFunction><outerFunction><RotationAboutZAxis/></outerFunction>"
         "</CompositeFunction></timeDependentRotation></RigidBody>"
         "<RigidBody name=\"Follower\"><plotFeature value=\"jv:generalizedPosition\">1</plotFeature>"
         "<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature><generalizedInitialPosition>[" + number(y0) +
         "]</generalizedInitialPosition><generalizedInitialVelocity>[" + number(v0) +
         "]</generalizedInitialVelocity><contours><Point name=\"P\"><frameOfReference ref=\"../Frame[C]\"/></Point>"
         "</contours><mass>1</mass><inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor>"
         "<stateDependentTranslation><TranslationAlongYAxis/></stateDependentTranslation></RigidBody>"
         "</objects><links><Contact name=\"Follow\"><plotFeature value=\"jv:generalizedRelativePosition\">1</plotFeature>"
         "<connect ref1=\"../Object[Cam]/Contour[Cam]\" ref2=\"../Object[Follower]/Contour[P]\"/>"
         "<normalForceLaw><UnilateralConstraint/></normalForceLaw><normalImpactLaw><UnilateralNewtonImpact>"
         "<restitutionCoefficient>0</restitutionCoefficient></UnilateralNewtonImpact></normalImpactLaw>"
         "<initialGuess>[" + number(cam.guess) + "]</initialGuess></Contact></links><constraints/><observers/>"
         "<environments><JorvakEnvironment><accelerationOfGravity>[0;-9.81;0]</accelerationOfGravity>"
         "</JorvakEnvironment></environments></DynamicSystemSolver><" + code.name + " xmlns=\"" +
         Plexary::jorvakURI + "\"><startTime>0</startTime><endTime>0.13</endTime><plotStepSize>1e-3</plotStepSize>" +
         code.settings + "</" + code.name + "></JorvakProject>\n";
}

class ContourFollowerRuns : public contact_kinematics_test::BallOnContourRuns {
 protected:
  // The ball (restitution 0) dropped onto the open planar contour in place of its ground.
  jorvak_test::RunResult dropBallOnto(const std::string &nodes, const std::string &function, const Code &code,
                                      std::vector<std::pair<std::string, std::string>> edits = {}) const {
    return ballOnto(nodes, function, code, 0, std::move(edits));
  }
};

class CamFollowerRuns : public ContourFollowerRuns, public ::testing::WithParamInterface<std::tuple<Cam, Code>> {};

TEST_P(CamFollowerRuns, LeavesAndLandsAtTheClosedFormTimes) {
  const auto &[cam, code] = GetParam();
  jorvak_test::writeFile("cam.jorvak.xml", camProject(cam, code));
  const jorvak_test::RunResult r = runRunner("cam.jorvak.xml");
  ASSERT_EQ(r.status, 0) << r.output;
  check("tol = " + number(code.tol) + R"py(
from scipy.optimize import brentq
w, e, R, g = 40.0, 0.01, 0.05, 9.81
def h(t):
    c = np.cos(w * t)
    return e * np.sin(w * t) + np.sqrt(R * R - e * e * c * c)
def hd(t):
    c, s = np.cos(w * t), np.sin(w * t)
    return w * e * c + w * e * e * c * s / np.sqrt(R * R - e * e * c * c)
def hdd(t):
    c, s = np.cos(w * t), np.sin(w * t)
    S = np.sqrt(R * R - e * e * c * c)
    return -w * w * e * s + w * w * e * e * (c * c - s * s) / S - (w * e * e * c * s) ** 2 / S ** 3
t1 = brentq(lambda t: hdd(t) + g, 0.005, 0.03)
y1, v1 = h(t1), hd(t1)
flight = lambda t: y1 + v1 * (t - t1) - g / 2 * (t - t1) ** 2
t2 = brentq(lambda t: flight(t) - h(t), t1 + 0.05, 0.125)
close([t1, t2], [0.0175277, 0.119615], 1e-6, "closed form")
d = h5py.File("Cam.jvkh5", "r")["objects/Follower/data"]
t, y = col(d, "time"), col(d, "generalized position (0)")
assert t[-1] > 0.13 - 1e-9, ("the run ended early", t[-1])
on, up, landed = t < t1 - 1e-3, (t > t1 + 1e-3) & (t < t2 - 1e-3), t > t2 + 1e-3
close(y[on], h(t[on]), tol, "on the cam before leaving")
close(y[up], flight(t[up]), tol, "in flight")
close(y[landed], h(t[landed]), tol, "on the cam after landing")
)py");
}

INSTANTIATE_TEST_SUITE_P(Cams, CamFollowerRuns, ::testing::Combine(::testing::ValuesIn(cams), ::testing::ValuesIn(codes)),
                         [](const ::testing::TestParamInfo<std::tuple<Cam, Code>> &i) {
                           return std::string(std::get<0>(i.param).what) + "_" + std::get<1>(i.param).name;
                         });

// The groove's contour function: eta runs from right to left, so that the normal (the unit
// tangent x z) points up out of the groove: (-eta, |eta|, 0) for eta in [-1, 1].
struct Groove {
  const char *what;
  const char *function;
};
void PrintTo(const Groove &g, std::ostream *os) { *os << g.what; }

const Groove grooves[] = {
    {"AbsoluteValue",
     "<VectorValuedFunction><components><LinearFunction><a1>-1</a1></LinearFunction><AbsoluteValueFunction/>"
     "<ConstantFunction><a0>0</a0></ConstantFunction></components></VectorValuedFunction>"},
    {"Table",
     "<VectorValuedFunction><components><LinearFunction><a1>-1</a1></LinearFunction>"
     "<TabularFunction><x>[-1;0;1]</x><y>[1;0;1]</y></TabularFunction><ConstantFunction><a0>0</a0></ConstantFunction>"
     "</components></VectorValuedFunction>"},
    {"PiecewiseLinear",
     "<PiecewisePolynomFunction><x>[-1;0;1]</x><y>[1,1,0;0,0,0;-1,1,0]</y>"
     "<interpolationMethod>\"piecewiseLinear\"</interpolationMethod></PiecewisePolynomFunction>"},
};

class GrooveRuns : public ContourFollowerRuns, public ::testing::WithParamInterface<std::tuple<Groove, Code>> {};

TEST_P(GrooveRuns, APointFallingIntoTheCornerStopsThere) {
  const auto &[groove, code] = GetParam();
  const jorvak_test::RunResult r = dropBallOnto("[-1;0;1]", groove.function, code);
  ASSERT_EQ(r.status, 0) << r.output;
  check("tol = " + number(code.tol) + R"py(
d = h5py.File("BouncingBall.jvkh5", "r")["objects/Ball/data"]
t, y, v = col(d, "time"), col(d, "generalized position (0)"), col(d, "generalized velocity (0)")
T = np.sqrt(2 / 9.81)
assert t[-1] > 1.5 - 1e-9, ("the run ended early", t[-1])
fall, rest = t < T - 1e-3, t > T + 1e-3
close(y[fall], 1 - 9.81 / 2 * t[fall] ** 2, tol, "free fall")
close(y[rest], 0, tol, "in the corner")
close(v[rest], 0, 1e-6, "at rest")
)py");
}

INSTANTIATE_TEST_SUITE_P(Grooves, GrooveRuns, ::testing::Combine(::testing::ValuesIn(grooves), ::testing::ValuesIn(codes)),
                         [](const ::testing::TestParamInfo<std::tuple<Groove, Code>> &i) {
                           return std::string(std::get<0>(i.param).what) + "_" + std::get<1>(i.param).name;
                         });

// The end of an open planar contour: a line from its end (the lower end of eta) at x = x0 up
// to the left, (x0 - eta, m eta, 0) for eta in [0, 1], of the default thickness 0.01, under
// the shipped bouncing ball (restitution 0) falling along y at x = 0 from 1 m. Past the end's
// normal line the contour is the rounded edge of its thickness, a half disk of radius 0.005
// about the point that far below the end: a ball at x = x0 rests on the end itself whatever
// its slope (the end lies on the disk), here after a fall of 1 m at sqrt(2/g) = 0.451524 s;
// one 3 mm beside the end rests on the disk's side, at y = c_y + sqrt(0.005^2 - c_x^2) with
// c = (x0, 0) - 0.005 (m, 1) / sqrt(1 + m^2); one 10 mm beside it falls past the disk freely.
struct End {
  const char *what;
  double slope, x0;
  bool holds;
};
void PrintTo(const End &e, std::ostream *os) { *os << e.what; }

const End ends[] = {
    {"SlopingBy11DegreesHolds", 0.2, 0, true},
    {"SlopingBy63DegreesHolds", 2, 0, true},
    {"ThreeMillimetresBesideRestsOnTheEdge", 0.2, -0.003, true},
    {"TenMillimetresBesideFallsPast", 0.2, -0.01, false},
};

class EndRuns : public ContourFollowerRuns, public ::testing::WithParamInterface<std::tuple<End, Code>> {};

TEST_P(EndRuns, ABallOnTheEndOfAnOpenContour) {
  const auto &[end, code] = GetParam();
  const jorvak_test::RunResult r =
      dropBallOnto("[0;0.5;1]",
                   "<VectorValuedFunction><components><LinearFunction><a0>" + number(end.x0) +
                       "</a0><a1>-1</a1></LinearFunction><LinearFunction><a1>" + number(end.slope) +
                       "</a1></LinearFunction><ConstantFunction><a0>0</a0></ConstantFunction></components>"
                       "</VectorValuedFunction>",
                   code);
  ASSERT_EQ(r.status, 0) << r.output;
  check("tol, holds, m, x0 = " + number(code.tol) + ", " + (end.holds ? "True" : "False") + ", " + number(end.slope) +
        ", " + number(end.x0) + R"py(
d = h5py.File("BouncingBall.jvkh5", "r")["objects/Ball/data"]
t, y, v = col(d, "time"), col(d, "generalized position (0)"), col(d, "generalized velocity (0)")
cx, cy = x0 - 0.005 * m / np.hypot(1, m), -0.005 / np.hypot(1, m)
y0 = cy + np.sqrt(0.005**2 - cx**2) if holds else -np.inf
T = np.sqrt(2 * (1 - y0) / 9.81)
assert t[-1] > 1.5 - 1e-9, ("the run ended early", t[-1])
# The fall is checked while the ball is within 3 m of the end.
fall, rest = t < min(T, 0.9) - 1e-3, t > T + 1e-3
close(y[fall], 1 - 9.81 / 2 * t[fall] ** 2, tol, "free fall")
close(y[rest], y0, tol, "on the end")
close(v[rest], 0, 1e-6, "at rest")
)py");
}

INSTANTIATE_TEST_SUITE_P(Ends, EndRuns, ::testing::Combine(::testing::ValuesIn(ends), ::testing::ValuesIn(codes)),
                         [](const ::testing::TestParamInfo<std::tuple<End, Code>> &i) {
                           return std::string(std::get<0>(i.param).what) + "_" + std::get<1>(i.param).name;
                         });

// The ball free in x and y, resting on a level line that ends at x = 0.5, (0.5 - eta, 0, 0)
// for eta in [0, 2], and sliding along it at 1 m/s without friction: at the end it would have
// to turn about the rounded edge (radius 0.005) at v^2 / r = 200 m/s^2, more than g, so it
// leaves the edge at once and flies on the parabola y = -g (t - 0.5)^2 / 2, x = t.
class SlideOffRuns : public ContourFollowerRuns, public ::testing::WithParamInterface<Code> {};

TEST_P(SlideOffRuns, ABallSlidingOffTheEndFlies) {
  const Code &code = GetParam();
  const jorvak_test::RunResult r = dropBallOnto(
      "[0;1;2]",
      "<VectorValuedFunction><components><LinearFunction><a0>0.5</a0><a1>-1</a1></LinearFunction>"
      "<ConstantFunction><a0>0</a0></ConstantFunction><ConstantFunction><a0>0</a0></ConstantFunction></components>"
      "</VectorValuedFunction>",
      code, contact_kinematics_test::freeInThePlane(0, 0, 1));
  ASSERT_EQ(r.status, 0) << r.output;
  check("tol = " + number(code.tol) + R"py(
d = h5py.File("BouncingBall.jvkh5", "r")["objects/Ball/data"]
t, x, y = col(d, "time"), col(d, "generalized position (0)"), col(d, "generalized position (1)")
assert t[-1] > 1.5 - 1e-9, ("the run ended early", t[-1])
s = t < 1.2
close(x[s], t[s], tol, "sliding and flying at 1 m/s")
close(y[s], np.where(t[s] < 0.5, 0, -9.81 / 2 * (t[s] - 0.5) ** 2), tol, "on the line, then off the edge")
)py");
}

INSTANTIATE_TEST_SUITE_P(Codes, SlideOffRuns, ::testing::ValuesIn(codes),
                         [](const ::testing::TestParamInfo<Code> &i) { return std::string(i.param.name); });

// The back of an open contour: the level line y = 0 with its outside up, of the default
// thickness 0.01, as a planar contour (-eta, 0) for eta in [-1, 1] and as a planar NURBS (a
// cubic of collinear control points from x = 1 to x = -1). The ball (restitution 0), thrown
// up from below it, passes through it from behind, turns and lands on its front at
// t = (v0 + sqrt(v0^2 + 2 g y0)) / g, and rests there: at 2 m/s from 0.1 m below at 0.349398 s,
// and at 4.5 m/s from 1 m below, where a code's step may span both passages (free flight is
// exact for it, and the ball is behind the line at both ends of the step).
struct Back {
  const char *what;
  const char *contour;
};
void PrintTo(const Back &b, std::ostream *os) { *os << b.what; }

const Back backs[] = {
    {"PlanarContour",
     "<PlanarContour name=\"Ground\"><nodes>[-1;0;1]</nodes><contourFunction><VectorValuedFunction><components>"
     "<LinearFunction><a1>-1</a1></LinearFunction><ConstantFunction><a0>0</a0></ConstantFunction><ConstantFunction>"
     "<a0>0</a0></ConstantFunction></components></VectorValuedFunction></contourFunction><open>1</open>"
     "</PlanarContour>"},
    {"PlanarNurbsContour",
     "<PlanarNurbsContour name=\"Ground\"><interpolation>\"none\"</interpolation><controlPoints>"
     "[1,0,0;0.333333333333333,0,0;-0.333333333333333,0,0;-1,0,0]</controlPoints><numberOfControlPoints>4"
     "</numberOfControlPoints><knotVector>[0;0;0;0;1;1;1;1]</knotVector><open>1</open></PlanarNurbsContour>"},
};

class BackRuns : public ContourFollowerRuns, public ::testing::WithParamInterface<std::tuple<Back, Code>> {};

TEST_P(BackRuns, APointFromBehindPassesThroughAndLandsOnTheFront) {
  const auto &[back, code] = GetParam();
  struct Throw {
    double y0, v0;
  };
  for (const Throw &w : {Throw{-0.1, 2}, Throw{-1, 4.5}}) {
    SCOPED_TRACE("thrown at " + number(w.v0) + " m/s from " + number(w.y0) + " m");
    const jorvak_test::RunResult r =
        ballOn(back.contour, code, 0,
               {{"<generalizedInitialPosition>[1]</generalizedInitialPosition>",
                 "<generalizedInitialPosition>[" + number(w.y0) + "]</generalizedInitialPosition>"
                 "<generalizedInitialVelocity>[" + number(w.v0) + "]</generalizedInitialVelocity>"}});
    ASSERT_EQ(r.status, 0) << r.output;
    check("tol, y0, v0 = " + number(code.tol) + ", " + number(w.y0) + ", " + number(w.v0) + R"py(
g = 9.81
d = h5py.File("BouncingBall.jvkh5", "r")["objects/Ball/data"]
t, y, v = col(d, "time"), col(d, "generalized position (0)"), col(d, "generalized velocity (0)")
assert t[-1] > 1.5 - 1e-9, ("the run ended early", t[-1])
T = (v0 + np.sqrt(v0 ** 2 + 2 * g * y0)) / g
if y0 == -0.1:
    close(T, 0.349398, 1e-6, "closed form")
flight, rest = t < T - 1e-3, t > T + 1e-3
close(y[flight], y0 + v0 * t[flight] - g / 2 * t[flight] ** 2, tol, "through the contour and back")
close(y[rest], 0, tol, "on the front")
close(v[rest], 0, 1e-6, "at rest")
)py");
  }
}

INSTANTIATE_TEST_SUITE_P(Backs, BackRuns, ::testing::Combine(::testing::ValuesIn(backs), ::testing::ValuesIn(codes)),
                         [](const ::testing::TestParamInfo<std::tuple<Back, Code>> &i) {
                           return std::string(std::get<0>(i.param).what) + "_" + std::get<1>(i.param).name;
                         });

// A contour function that cannot give the derivatives the contacts need is refused at the
// contour's line before the run, naming what is missing.
TEST_F(ContourFollowerRuns, AContourFunctionWithoutDerivativesIsRefusedAtItsLine) {
  struct Case {
    const char *what;
    std::string contour, message;
  };
  const std::string bounded = "<VectorValuedFunction><components><LinearFunction><a1>-1</a1></LinearFunction>"
                              "<BoundedFunction><lowerBound>-1</lowerBound><upperBound>1</upperBound></BoundedFunction>"
                              "<ConstantFunction><a0>0</a0></ConstantFunction></components></VectorValuedFunction>";
  const std::string table = "<TabularFunction><x>[-1;1]</x><y>[0,0,0;1,0,0]</y></TabularFunction>";
  const Case cases[] = {
      {"planar", "<PlanarContour name=\"Ground\"><nodes>[-1;0;1]</nodes><contourFunction>" + bounded +
                     "</contourFunction><open>1</open></PlanarContour>",
       "The contour function gives no first derivative (its parDer): a planar contour needs a function of eta with "
       "its first and second derivatives (the tangent and its rate). Give a function that has them, such as a "
       "SymbolicFunction."},
      {"spatial", "<SpatialContour name=\"Ground\"><etaNodes>[-1;1]</etaNodes><xiNodes>[-1;1]</xiNodes>"
                      "<contourFunction>" + table + "</contourFunction></SpatialContour>",
       "The contour function gives no first derivative (its parDer): a spatial contour needs a function of (eta, xi) "
       "with its first and second derivatives (the tangents and their rates). Give a function that has them, such as "
       "a SymbolicFunction."},
  };
  const std::string ground = "<Plane name=\"Ground\">\n        <frameOfReference ref=\"../Frame[F]\"/>\n      </Plane>";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = jorvak_test::readFile(JORVAK_EXAMPLE_MODELS "/bouncing_ball.jorvak.xml");
    ASSERT_NE(text.find(ground), std::string::npos);
    text.replace(text.find(ground), ground.size(), c.contour);
    jorvak_test::writeFile("bouncing_ball.jorvak.xml", text);
    expectLocatedFailure("bouncing_ball.jorvak.xml", c.message,
                         "bouncing_ball.jorvak.xml:" + std::to_string(jorvak_test::lineOf(text, c.contour)) + ":");
  }
}

} // namespace
