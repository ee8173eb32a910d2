// Magic Formula 6.2 tyres bringing a vehicle to rest and holding it there, run by the runner
// program and read back with h5py against closed forms: the shipped rolling wheel with its
// wheel locked (a hub of 300 kg on a wheel of 10 kg, 3041.1 N on the tyre), and a car of
// 1200 kg on four such wheels. Gravity is turned about y (the road falls towards -x) or about
// x (towards -y). A braked wheel stops where its sliding friction stops it and stays; on a
// slope its friction holds it stands, its tyre deflected by the slope's force over the
// tyre's stiffness; beyond the friction it slides at the sliding friction's acceleration.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"
#include "testsupport/temp_directory.h"

namespace {

const std::string models = JORVAK_EXAMPLE_MODELS;

// The closed forms: the friction of the locked tyre (slip -1) by the shipped file's pure
// longitudinal formula, and the series of the vehicle's body.
const std::string closedForms = R"py(
g = 9.81
def mu_locked(Fz):
    Fz0 = 4000.0
    dfz = (Fz - Fz0) / Fz0
    Dx = (1.1 - 0.1 * dfz) * Fz
    B = 22 * Fz / (1.6 * Dx)
    return Dx * np.sin(1.6 * np.arctan(B - 0.2 * (B - np.arctan(B)))) / Fz
def series(file, body, k):
    d = h5py.File(file, "r")["objects/" + body + "/data"]
    return col(d, "time"), col(d, "generalized position (%d)" % k), col(d, "generalized velocity (%d)" % k)
def near(value, reference, rel, what):
    assert abs(value - reference) <= rel * abs(reference), (what, value, reference, (value - reference) / reference)
# The first stop of a run started forwards: time and position where the velocity reaches 0.
def stop(t, x, v):
    i = int(np.argmax(v <= 0))
    assert i > 0 and v[i] <= 0, ("never stops", v[-1])
    return t[i], x[i], i
# Standing: from time t0 on the velocity stays below vmax and the position moves less than dx.
def stands(t, x, v, t0, vmax, dx, what):
    late = t >= t0
    assert np.abs(v[late]).max() < vmax, (what, "still moves", np.abs(v[late]).max())
    assert np.ptp(x[late]) < dx, (what, "creeps", np.ptp(x[late]))
# The acceleration of a slide: the slope of the velocity over [t0, t1].
def acceleration(t, v, t0, t1):
    w = (t >= t0) & (t <= t1)
    return np.polyfit(t[w], v[w], 1)[0]
)py";

struct Case {
  const char *what;
  double downhill, sideways; // the road's slope towards -x and towards -y, degrees
  double speed;              // the starting speed along x
  const char *integrator;
  double end;
  const char *checks;
};

// The hub of 310 kg (with the wheel), 3041.1 N on the level.
const char *const lockedStop = R"py(
t, x, v = series("RollingWheel.jvkh5", "Hub", 0)
a = mu_locked(310 * g) * g
ts, xs, i = stop(t, x, v)
# Once the tyre slides (0.1 s; locking it passes its peak friction), it slides to rest as the
# closed form says.
t1, x1, v1 = t[100], x[100], v[100]
near(ts, t1 + v1 / a, 2e-3, "stop time from the sliding")
near(xs, x1 + v1 ** 2 / (2 * a), 2e-3, "stopping distance from the sliding")
near(ts, 10 / a, 5e-3, "stop time")
near(xs, 100 / (2 * a), 1e-2, "stopping distance")
# At rest it gives back the tyre's deflection, no more, and stands.
assert xs - x[i:].min() < 0.02, ("goes back after the stop", xs - x[i:].min())
stands(t, x, v, ts + 1, 1e-3, 1e-3, "after the stop")
)py";

// Held on a slope of the angle th by the tyre's deflection m g sin(th) / stiffness along the
// generalized coordinate k of the hub (LONGITUDINAL_STIFFNESS 4e5 N/m along x,
// LATERAL_STIFFNESS 1.5e5 N/m along y).
const std::string holds = R"py(
def holds(k, th, stiffness, t0):
    t, x, v = series("RollingWheel.jvkh5", "Hub", k)
    stands(t, x, v, t0, 1e-4, 1e-5, "standing")
    near(x[-1], -310 * g * np.sin(th) / stiffness, 0.05, "deflection")
)py";

const Case wheelCases[] = {
    {"braked locked from 10 m/s", 0, 0, 10, "DOPRI5", 3, lockedStop},
    {"braked locked from 10 m/s", 0, 0, 10, "RADAU5", 3, lockedStop},
    {"locked on 5 degrees", 5, 0, 0, "DOPRI5", 2, "holds(0, np.radians(5), 4e5, 1)"},
    {"locked on a slope of 0.3", std::atan(0.3) * 180 / M_PI, 0, 0, "DOPRI5", 2, "holds(0, np.arctan(0.3), 4e5, 1)"},
    {"locked across 5 degrees", 0, 5, 0, "DOPRI5", 3, "holds(1, np.radians(5), 1.5e5, 2)"},
    // tan 60 degrees is beyond any friction of the tyre: it slides at g (sin - mu cos).
    {"locked on 60 degrees", 60, 0, 0, "DOPRI5", 1.5, R"py(
t, x, v = series("RollingWheel.jvkh5", "Hub", 0)
th = np.radians(60)
near(acceleration(t, v, 0.8, 1.5), -g * (np.sin(th) - mu_locked(310 * g * np.cos(th)) * np.cos(th)), 5e-3,
     "sliding acceleration")
)py"},
};

// The car of 1240 kg; its centre of mass h above the road, the wheelbase L.
const std::string car = R"py(
M, L = 1240.0, 2.6
h = (1200 * 0.5348 + 40 * 0.2848) / M
# Braking at a, the front axle carries M a h / L more and the rear as much less.
def braking():
    a = 7.8
    for _ in range(50):
        front, rear = M * g / 4 + M * a * h / (2 * L), M * g / 4 - M * a * h / (2 * L)
        a = 2 * (mu_locked(front) * front + mu_locked(rear) * rear) / M
    return a
)py";

const Case carCases[] = {
    {"standing on the level", 0, 0, 0, "DOPRI5", 1, R"py(
for w in ("FL", "FR", "RL", "RR"):
    d = h5py.File("Car.jvkh5", "r")["links/Contact" + w + "/data"]
    near(col(d, "generalized force (Fz)")[-1], M * g / 4, 1e-5, w)
)py"},
    {"braked locked from 10 m/s", 0, 0, 10, "DOPRI5", 5, R"py(
t, x, v = series("Car.jvkh5", "Body", 0)
a = braking()
ts, xs, i = stop(t, x, v)
near(ts, 10 / a, 5e-3, "stop time")
near(xs, 100 / (2 * a), 1e-2, "stopping distance")
assert xs - x[i:].min() < 0.02, ("goes back after the stop", xs - x[i:].min())
# It rocks on its tyres (damped by theirs only), about a place that stays.
stands(t, x, v, ts + 2, 1e-2, 1e-3, "after the stop")
)py"},
    // Pitching onto its front wheels, it settles within 3 s and stays.
    {"locked on a slope of 0.3", std::atan(0.3) * 180 / M_PI, 0, 0, "DOPRI5", 5, R"py(
t, x, v = series("Car.jvkh5", "Body", 0)
stands(t, x, v, 3, 1e-3, 1e-4, "on 0.3")
assert abs(x[-1]) < 0.01, x[-1]
)py"},
};

class Standstill : public jorvak_test::ModelRunTest {
 protected:
  Standstill() : ModelRunTest(RUNNER_PROGRAM, closedForms + holds + car) {}

  static std::string gravity(const Case &c) {
    const double a = c.downhill * M_PI / 180, b = c.sideways * M_PI / 180;
    return "[" + jorvak_test::exactText(-9.81 * std::sin(a)) + ";" + jorvak_test::exactText(-9.81 * std::cos(a) * std::sin(b)) +
           ";" + jorvak_test::exactText(-9.81 * std::cos(a) * std::cos(b)) + "]";
  }
  // The hub's height on its tyre deflected by the load (the vertical stiffness 2e5 N/m).
  static double slopeLoad(const Case &c, double load) {
    return load * std::cos(c.downhill * M_PI / 180) * std::cos(c.sideways * M_PI / 180);
  }
  void copyTyreFile() const {
    jorvak_test::writeFile("rolling_wheel.prop", jorvak_test::readFile(models + "/rolling_wheel.prop"));
  }

  // The shipped wheel with its spin taken away, started as the case says, its hub of `hub` kg.
  void runWheel(const Case &c, double hub = 300) {
    copyTyreFile();
    const std::string integrator = c.integrator;
    std::string text;
    const jorvak_test::RunResult r = runEdited(
        models + "/rolling_wheel.jorvak.xml",
        {{"<generalizedInitialPosition>[0;0;0.2848]</generalizedInitialPosition>",
          "<generalizedInitialPosition>[0;0;" + jorvak_test::exactText(0.3 - slopeLoad(c, (hub + 10) * 9.81) / 2e5) +
              "]</generalizedInitialPosition>"},
         {"<mass>300</mass>", "<mass>" + jorvak_test::exactText(hub) + "</mass>"},
         {"<generalizedInitialVelocity>[10;0.5;0]</generalizedInitialVelocity>",
          "<generalizedInitialVelocity>[" + jorvak_test::exactText(c.speed) + ";0;0]</generalizedInitialVelocity>"},
         {"<generalizedInitialVelocity>[32.7]</generalizedInitialVelocity>", ""},
         {"<stateDependentRotation><RotationAboutYAxis/></stateDependentRotation>", ""},
         {"<accelerationOfGravity>[0;0;-9.81]</accelerationOfGravity>",
          "<accelerationOfGravity>" + gravity(c) + "</accelerationOfGravity>"},
         {"<DOPRI5Integrator", "<" + integrator + "Integrator"},
         {"</DOPRI5Integrator>", "</" + integrator + "Integrator>"},
         {"<endTime>0.4</endTime>", "<endTime>" + jorvak_test::exactText(c.end) + "</endTime>"}},
        text);
    ASSERT_EQ(r.status, 0) << r.output;
  }

  void runCar(const Case &c) {
    copyTyreFile();
    std::string model = jorvak_test::readFile(TYRE_BUILD_FIXTURE_DIR "/locked_car.template.xml");
    const double load = slopeLoad(c, 1240 * 9.81 / 4);
    for (const auto &[key, value] : std::vector<std::pair<std::string, std::string>>{
             {"{HEIGHT}", jorvak_test::exactText(0.55 - load / 2e5)},
             {"{LOAD}", jorvak_test::exactText(load)},
             {"{SPEED}", jorvak_test::exactText(c.speed)},
             {"{GRAVITY}", gravity(c)},
             {"{INTEGRATOR}", c.integrator},
             {"{END}", jorvak_test::exactText(c.end)}})
      for (size_t p; (p = model.find(key)) != std::string::npos;) model.replace(p, key.size(), value);
    jorvak_test::writeFile("car.jorvak.xml", model);
    const jorvak_test::RunResult r = runRunner("car.jorvak.xml");
    ASSERT_EQ(r.status, 0) << r.output;
  }
};

TEST_F(Standstill, ALockedWheel) {
  for (const Case &c : wheelCases) {
    SCOPED_TRACE(std::string(c.what) + " by " + c.integrator);
    runWheel(c);
    check(c.checks);
  }
}

// Braked locked to rest, the wheel gives back what its carcass holds, the force it slid with
// over the carcass's stiffness (Fx / LONGITUDINAL_STIFFNESS, 6.05 mm at 310 kg), and no more,
// then stands; from a few speeds, under a few loads, by an explicit and an implicit code.
// Before, the slip it slid with was taken back over the way back too: 14.5 mm at 310 kg.
TEST_F(Standstill, ALockedWheelGivesBackNoMoreThanItsCarcassHolds) {
  const char *const givesBack = R"py(
t, x, v = series("RollingWheel.jvkh5", "Hub", 0)
ts, xs, i = stop(t, x, v)
Fx = abs(col(h5py.File("RollingWheel.jvkh5", "r")["links/Contact/data"], "generalized force (Fx)")[i - 1])
back = xs - x[i:].min()
assert 0 < back <= Fx / 4e5, ("gives back", back, "the carcass holds", Fx / 4e5)
# The low-speed damping holds the carcass overdamped: it creeps back to rest within 2 s.
stands(t, x, v, ts + 2, 1e-3, 1e-4, "after the stop")
)py";
  for (const char *integrator : {"DOPRI5", "RADAU5"})
    for (double speed : {4.0, 10.0, 20.0})
      for (double hub : {150.0, 300.0, 600.0}) {
        SCOPED_TRACE(std::string(integrator) + " from " + jorvak_test::exactText(speed) + " m/s, hub " +
                     jorvak_test::exactText(hub) + " kg");
        runWheel({"locked", 0, 0, speed, integrator, speed / 7 + 2.5, givesBack}, hub);
        check(givesBack);
      }
}

TEST_F(Standstill, ALockedCar) {
  for (const Case &c : carCases) {
    SCOPED_TRACE(c.what);
    runCar(c);
    check(c.checks);
  }
}

} // namespace
