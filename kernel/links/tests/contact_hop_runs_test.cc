// A ball let go from the plane in a hop lower or higher than the gap tolerance, run by the runner
// program and compared with the closed form: it lands where it meets the plane, whatever the
// system's gap tolerance. A ball bouncing to rest: a rebound that would rise less than half the
// gap tolerance is none. A ball striking a platform whose acceleration turns within its hop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "bouncing_ball_variants.h"
#include "testsupport/model_run_test.h"

namespace {

using jorvak_test::exactText;

// The shipped ball (1 kg, restitution set to 0 here) at rest on the plane, lifted by
// m g + k (-0.005 + 0.01 sin 2πt) N: the contact carries k (0.005 - 0.01 sin 2πt) N until it
// would pull at t0 = 1/12 s. From there y'' = k (-0.005 + 0.01 sin 2πt) with y(t0) = y'(t0) = 0:
//   y' = k (-0.005 (t - t0) - 0.01/(2π) (cos 2πt - cos 2πt0)),
//   y  = k (-0.0025 (t - t0)² - 0.01/(2π) ((sin 2πt - sin 2πt0)/(2π) - (t - t0) cos 2πt0)),
// up to 3.206e-4 k m, back on the plane at 0.82481 s (k = 1: 0.32 mm; k = 16: 5.1 mm). Without
// restitution it rests there, pressed by the same force, to t = 1 s.
struct Hop {
  double k;
  double gapTolerance;  // the system's generalizedRelativePositionTolerance; 0: the default, 1e-8
  const char *code, *settings;
};
void PrintTo(const Hop &h, std::ostream *os) {
  *os << "a hop of " << 3.206e-4 * h.k << " m, gTol " << h.gapTolerance << ", " << h.code;
}

// The shipped ball run by the runner program with the edits a case of Param makes.
template <class Param>
class BallRuns : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<Param> {
 protected:
  BallRuns() : ModelRunTest(RUNNER_PROGRAM) {}
  // Runs the ball with `edits` and the system's gap tolerance (0: the default); true where it ran.
  bool runBall(bouncing_ball::Edits edits, double gapTolerance) {
    if (gapTolerance > 0)
      edits.push_back(bouncing_ball::systemSetting("generalizedRelativePositionTolerance", gapTolerance));
    std::string text;
    const jorvak_test::RunResult run = runEdited(EXAMPLE_MODEL_DIR "/bouncing_ball.jorvak.xml", edits, text);
    EXPECT_EQ(run.status, 0) << run.output.substr(0, 4000);
    return run.status == 0;
  }
};
using HopRuns = BallRuns<Hop>;

TEST_P(HopRuns, LandsWhereItMeetsThePlaneWhateverTheGapTolerance) {
  const Hop &h = GetParam();
  auto edits = bouncing_ball::integratedBy(h.code, h.settings, 1, 1e-3);
  for (const auto &e : bouncing_ball::liftedBy(9.81 - 0.005 * h.k, 0.01 * h.k, 0)) edits.push_back(e);
  edits.push_back({"<restitutionCoefficient>0.5<", "<restitutionCoefficient>0<"});
  if (!runBall(edits, h.gapTolerance)) return;
  check("k = " + exactText(h.k) + R"py(
f = h5py.File("BouncingBall.jvkh5", "r")
b, c = f["objects/Ball/data"], f["links/Impact/Impact_0/data"]
t, y = col(b, "time"), col(b, "generalized position (0)")
la = col(c, "generalized force (0)")
assert t[-1] > 1 - 1e-9, ("the run ended early", t[-1])
t0, landing, top = 1 / 12, 0.82481, 3.206e-4 * k
w = 2 * np.pi
height = k * (-0.0025 * (t - t0)**2 - 0.01 / w * ((np.sin(w * t) - np.sin(w * t0)) / w - (t - t0) * np.cos(w * t0)))
flying = (t > t0 + 1e-3) & (t < landing - 2e-3)
close(y[flying], height[flying], 1e-4 * top, "the flight")
assert y.min() > -1e-4 * top, ("sunk into the plane", y.min(), t[np.argmin(y)])
rests = t > landing + 2e-3
close(y[rests], 0, 1e-4 * top, "at rest on the plane after the landing")
close(la[rests], k * (0.005 - 0.01 * np.sin(w * t[rests])), 1e-6 * k, "the force that carries it")
# The first row back on the plane.
back = t[(t > 0.5) & (y <= 1e-3 * top)][0]
assert abs(back - landing) < 2e-3, ("landed at", back)
)py");
}

const char *const tight = "<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>"
                          "<relativeToleranceScalar>1e-10</relativeToleranceScalar>";
const char *const usual = "<absoluteToleranceScalar>1e-8</absoluteToleranceScalar>"
                          "<relativeToleranceScalar>1e-8</relativeToleranceScalar>";

// Each hop below the gap tolerance, above it and at the default; a code of each family.
const Hop hops[] = {
    {1, 0, "DOPRI5Integrator", tight},     {1, 1e-3, "DOPRI5Integrator", tight},
    {1, 1e-3, "RADAU5Integrator", usual},  {1, 1e-3, "LSODEIntegrator", usual},
    {1, 1e-2, "DOPRI5Integrator", tight},  {16, 0, "DOPRI5Integrator", tight},
    {16, 1e-3, "DOPRI5Integrator", tight}, {16, 1e-2, "DOPRI5Integrator", tight},
    {16, 1e-2, "RADAU5Integrator", usual}, {16, 1e-2, "LSODEIntegrator", usual},
};

INSTANTIATE_TEST_SUITE_P(HeightsAndTolerances, HopRuns, ::testing::ValuesIn(hops),
                         [](const ::testing::TestParamInfo<Hop> &i) { return "case" + std::to_string(i.index); });

// The shipped ball (restitution 0.5) dropped from 0.1 m: it lands at T = sqrt(2 h / g) at
// v = sqrt(2 g h) and rebounds to 25 mm, 6.25 mm, ... A rebound that would rise less than half
// the gap tolerance (v'² ≤ g gTol) is no flight: the ball rests from that impact on. Tolerances
// about that of the first rebound (0.05 m) on either side, one far beyond (0.08 m: the ball
// starts above it), one between the rebounds; at the default (1e-8 m) it bounces eleven times,
// to rest by 3 T. Before, each
// bounce was flown down to the velocity tolerance, the last ones too short for any event.
struct Bounces {
  double gapTolerance;  // 0: the default
  const char *code, *settings;
};
void PrintTo(const Bounces &b, std::ostream *os) { *os << "gTol " << b.gapTolerance << ", " << b.code; }

using BounceRuns = BallRuns<Bounces>;

TEST_P(BounceRuns, RestOnceAReboundWouldRiseLessThanHalfTheGapTolerance) {
  const Bounces &b = GetParam();
  auto edits = bouncing_ball::integratedBy(b.code, b.settings, 0.6, 1e-4);
  edits.push_back({"<generalizedInitialPosition>[1]<", "<generalizedInitialPosition>[0.1]<"});
  if (!runBall(edits, b.gapTolerance)) return;
  check("gtol = " + exactText(b.gapTolerance > 0 ? b.gapTolerance : 1e-8) + R"py(
f = h5py.File("BouncingBall.jvkh5", "r")
b, c = f["objects/Ball/data"], f["links/Impact/Impact_0/data"]
t, y, v = col(b, "time"), col(b, "generalized position (0)"), col(b, "generalized velocity (0)")
la = col(c, "generalized force (0)")
assert t[-1] > 0.6 - 1e-9, ("the run ended early", t[-1])
g, e, h = 9.81, 0.5, 0.1
# The closed form: the impacts' times and the speeds the ball leaves them with.
land, leave, speed = np.sqrt(2 * h / g), [], np.sqrt(2 * g * h)
while True:
    speed *= e
    if speed * speed <= g * gtol:
        break
    leave.append((land, speed))
    land += 2 * speed / g
rest = land
expected = np.where(t < np.sqrt(2 * h / g), h - g / 2 * t**2, 0.0)
for t0, v0 in leave:
    flying = (t >= t0) & (t < t0 + 2 * v0 / g)
    expected[flying] = v0 * (t[flying] - t0) - g / 2 * (t[flying] - t0)**2
away = np.ones_like(t, dtype=bool)
for t0 in [np.sqrt(2 * h / g)] + [a + 2 * s / g for a, s in leave]:
    away &= np.abs(t - t0) > 2e-4
close(y[away], expected[away], 1e-5 * h, "the bounces")
after = t > rest + 2e-4
close(y[after], 0, 1e-6 * h, "at rest on the plane")
close(v[after], 0, 1e-6, "still")
close(la[after], g, 1e-6 * g, "carried")
assert y.min() > -1e-6 * h, ("sunk into the plane", y.min(), t[np.argmin(y)])
)py");
}

const Bounces bounces[] = {
    {8e-2, "DOPRI5Integrator", tight},   {5.1e-2, "DOPRI5Integrator", tight},  {4.9e-2, "DOPRI5Integrator", tight},
    {1e-2, "DOPRI5Integrator", tight},   {0, "DOPRI5Integrator", tight},       {4.9e-2, "RADAU5Integrator", usual},
    {5.1e-2, "RADAU5Integrator", usual}, {4.9e-2, "LSODEIntegrator", usual},   {5.1e-2, "LSODEIntegrator", usual},
    {0, "RADAU5Integrator", usual},      {0, "LSODEIntegrator", usual},
};

INSTANTIATE_TEST_SUITE_P(GapTolerances, BounceRuns, ::testing::ValuesIn(bounces),
                         [](const ::testing::TestParamInfo<Bounces> &i) { return "case" + std::to_string(i.index); });

// The shipped ball coming down onto the plane so slowly that its lift, above its weight, turns
// it back: it meets the plane at v_m = sqrt(2 a_m d) with the acceleration a_m = 1 m/s² away, so
// it would turn back d = 4.9e-9 m in, within half the gap tolerance (5e-9 m): a graze, no
// impact. Lifted by m g + a_m + k (t_m - t) N, the acceleration away falls on at k after the
// touch at t_m = 2 ms: the gap is g(u) = -v_m u + a_m u²/2 - k u³/6 (u = t - t_m), from which the
// start follows. Without the fall (k = 0) the ball turns back d in, on the closed form; with
// k = 0.9 a_m² / (2 v_m) it would go 6.2e-9 m in before turning, deeper than a graze may: the
// contact meets it at half the gap tolerance, and the ball goes no deeper. Before, a graze
// passed until its gap was a whole gap tolerance in, so this one dipped 6.2e-9 m unsaid.
struct FallingGraze {
  double fall;  // k over a_m² / (2 v_m)
  double deepest;  // how far in the ball goes
};
void PrintTo(const FallingGraze &g, std::ostream *os) { *os << "acceleration falling at " << g.fall << " of the most"; }

using GrazeRuns = BallRuns<FallingGraze>;

TEST_P(GrazeRuns, GoNoDeeperThanHalfTheGapToleranceWhereTheirAccelerationFalls) {
  const FallingGraze &c = GetParam();
  const double am = 1, depth = 4.9e-9, tm = 2e-3, vm = std::sqrt(2 * am * depth);
  const double k = c.fall * am * am / (2 * vm);
  const double y0 = vm * tm + am * tm * tm / 2 + k * tm * tm * tm / 6, v0 = -vm - am * tm - k * tm * tm / 2;
  auto edits = bouncing_ball::integratedBy("DOPRI5Integrator",
                                           "<absoluteToleranceScalar>1e-15</absoluteToleranceScalar>"
                                           "<relativeToleranceScalar>1e-13</relativeToleranceScalar>",
                                           tm + 2e-4, 1e-6);
  edits.push_back({"<generalizedInitialPosition>[1]</generalizedInitialPosition>",
                   "<generalizedInitialPosition>[" + exactText(y0) + "]</generalizedInitialPosition>"
                   "<generalizedInitialVelocity>[" + exactText(v0) + "]</generalizedInitialVelocity>"});
  edits.push_back({"    <links>\n",
                   "    <links>\n<KineticExcitation name=\"Lift\"><connect ref1=\"../Frame[I]\" "
                   "ref2=\"../Object[Ball]/Frame[C]\"/><forceDirection>[0;1;0]</forceDirection><forceFunction>"
                   "<LinearFunction><a0>" + exactText(9.81 + am + k * tm) + "</a0><a1>" + exactText(-k) +
                       "</a1></LinearFunction></forceFunction></KineticExcitation>\n"});
  edits.push_back({"<restitutionCoefficient>0.5<", "<restitutionCoefficient>0<"});
  if (!runBall(edits, 0)) return;
  check("am, k, vm, tm, deepest = " + exactText(am) + ", " + exactText(k) + ", " + exactText(vm) + ", " +
        exactText(tm) + ", " + exactText(c.deepest) + R"py(
f = h5py.File("BouncingBall.jvkh5", "r")
b = f["objects/Ball/data"]
t, y = col(b, "time"), col(b, "generalized position (0)")
assert t[-1] > tm + 2e-4 - 1e-9, ("the run ended early", t[-1])
assert y.min() > -deepest * (1 + 1e-3), ("deeper in than a graze goes", y.min(), t[np.argmin(y)])
# Its rows lie 1e-6 s apart: the one nearest the touch is in by a little less.
assert y.min() < -deepest * (1 - 2e-2), ("not as deep as the closed form", y.min())
before = t < tm
u = t[before] - tm
close(y[before], -vm * u + am * u**2 / 2 - k * u**3 / 6, 1e-12, "the approach")
)py");
}

const FallingGraze fallingGrazes[] = {{0, 4.9e-9}, {0.9, 5e-9}};

INSTANTIATE_TEST_SUITE_P(Falls, GrazeRuns, ::testing::ValuesIn(fallingGrazes),
                         [](const ::testing::TestParamInfo<FallingGraze> &i) { return "case" + std::to_string(i.index); });

// A ball of 1 kg dropped from 0.02 m onto a platform that rises from rest at A = 2 g (restitution
// 0.4, gap tolerance 1 cm): it strikes at t_i = sqrt(2 h / (g + A)) = 36.9 ms at w = (g + A) t_i
// and leaves at e w = 0.434 m/s against an acceleration back of g + A, a hop of 3.2 mm, within
// half the tolerance. Where the platform goes on rising so (switch never), that hop is none:
// the ball rides on it. Where the platform turns at t1 = 40 ms to fall at A (its position and
// speed continuous), the hop's acceleration back turns to g - A away from the platform within
// the hop: the ball flies on from its impact, as thrown there, and never comes back. Before, the
// acceleration was read at the impact alone: the ball was kept on the platform until it turned,
// and thrown from there 9 cm below its flight.
struct ShakingBase {
  const char *code, *settings;
  double turn;  // t1; far beyond the run: never
};
void PrintTo(const ShakingBase &c, std::ostream *os) { *os << c.code << ", turning at " << c.turn; }

class ShakingBaseRuns : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<ShakingBase> {
 protected:
  ShakingBaseRuns() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(ShakingBaseRuns, AHopIsReadAtItsOwnStatesNotAtTheImpactAlone) {
  const ShakingBase &c = GetParam();
  const double A = 2 * 9.81, t1 = c.turn;
  const auto quadratic = [](double a0, double a1, double a2) {
    return "<QuadraticFunction><a0>" + exactText(a0) + "</a0><a1>" + exactText(a1) + "</a1><a2>" + exactText(a2) +
           "</a2></QuadraticFunction>";
  };
  const std::string platform =
      "<limitedFunctions><LimitedFunction><function>" + quadratic(0, 0, A / 2) + "</function><limit>" + exactText(t1) +
      "</limit></LimitedFunction><LimitedFunction><function>" + quadratic(-A * t1 * t1, 2 * A * t1, -A / 2) +
      "</function><limit>" + exactText(std::max(2 * t1, 1e9)) + "</limit></LimitedFunction></limitedFunctions>";
  std::string text;
  const jorvak_test::RunResult r = runEdited(
      KERNEL_LINKS_MODEL_DIR "/platform_jump.jorvak.xml",
      {{"<limitedFunctions><LimitedFunction><function><ConstantFunction><a0>0.0</a0></ConstantFunction></function>"
        "<limit>0.2</limit></LimitedFunction><LimitedFunction><function><ConstantFunction><a0>-0.1</a0>"
        "</ConstantFunction></function><limit>1e9</limit></LimitedFunction></limitedFunctions>",
        platform},
       {"<generalizedInitialPosition>[0.0]<", "<generalizedInitialPosition>[0.02]<"},
       {"<restitutionCoefficient>0.0<", "<restitutionCoefficient>0.4<"},
       bouncing_ball::systemSetting("generalizedRelativePositionTolerance", 1e-2),
       {"<DOPRI5Integrator", std::string("<") + c.code},
       {"</DOPRI5Integrator>", std::string("</") + c.code + ">"},
       {"<absoluteToleranceScalar>1e-08</absoluteToleranceScalar>", ""},
       {"<relativeToleranceScalar>1e-08</relativeToleranceScalar>", c.settings},
       {"<endTime>1.0</endTime>", "<endTime>0.3</endTime>"}},
      text);
  ASSERT_EQ(r.status, 0) << r.output.substr(0, 4000);
  check("A, t1 = " + exactText(A) + ", " + exactText(t1) + R"py(
f = h5py.File("Platform.jvkh5", "r")
b, c = f["objects/Ball/data"], f["links/Rest/Rest_0/data"]
t, y = col(b, "time"), col(b, "generalized position (0)")
force = col(c, "generalized force (0)")
assert t[-1] > 0.3 - 1e-9, ("the run ended early", t[-1])
g, e, h, gtol = 9.81, 0.4, 0.02, 1e-2
ti = np.sqrt(2 * h / (g + A))
w = (g + A) * ti
base = np.where(t < t1, A / 2 * t**2, -A * t1**2 + 2 * A * t1 * t - A / 2 * t**2)
yi, vi = A / 2 * ti**2, A * ti + e * w
after = t > ti + 1e-3
if t1 < 0.3:
    u = t - ti
    expected = np.where(t < ti, h - g / 2 * t**2, yi + vi * u - g / 2 * u**2)
    away = np.abs(t - ti) > 1e-3
    close(y[away], expected[away], 1e-5, "the fall, then the flight from the impact")
    close(force[after], 0, 1e-9, "no force in the flight")
else:
    # The bounces it stands for (rebounds e^k e w, each within half the tolerance) end by
    # 2 e w / ((g + A) (1 - e)) after the impact: it rides on the platform from there.
    rest = ti + 2 * e * w / ((g + A) * (1 - e))
    assert np.all(y[after] - base[after] < gtol / 2), ("hopped higher than half the tolerance", (y - base)[after].max())
    rides = t > rest
    close(y[rides], base[rides], 1e-6, "on the platform")
    close(force[rides], g + A, 1e-5 * (g + A), "carried at g + A")
)py");
}

const ShakingBase shakingBases[] = {
    {"DOPRI5Integrator", tight, 0.04}, {"RADAU5Integrator", usual, 0.04}, {"LSODEIntegrator", usual, 0.04},
    {"DOPRI5Integrator", tight, 1e9},  {"RADAU5Integrator", usual, 1e9},
};

INSTANTIATE_TEST_SUITE_P(TurnsAndCodes, ShakingBaseRuns, ::testing::ValuesIn(shakingBases),
                         [](const ::testing::TestParamInfo<ShakingBase> &i) { return "case" + std::to_string(i.index); });

} // namespace
