// The shipped rolling wheel (a Magic Formula 6.2 tyre) in the air, run by the runner program
// and read back with h5py: far above the road its tyre carries nothing and the wheel keeps its
// spin; dropped, it falls freely until the tyre reaches the road, under an explicit and an
// implicit code, and what the run says of its rim is what the plot shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "testsupport/model_run_test.h"
#include "testsupport/temp_directory.h"

namespace {

const std::string models = JORVAK_EXAMPLE_MODELS;

const std::string series = R"py(
f = h5py.File("RollingWheel.jvkh5", "r")
hub, wheel, contact = f["objects/Hub/data"], f["objects/Wheel/data"], f["links/Contact/data"]
t, z = col(hub, "time"), col(hub, "generalized position (2)")
Fz, spin = col(contact, "generalized force (Fz)"), col(wheel, "generalized velocity (0)")
)py";

class Flight : public jorvak_test::ModelRunTest {
 protected:
  Flight() : ModelRunTest(RUNNER_PROGRAM, series) {}

  // The shipped wheel (10 m/s along the road, spinning at 32.7 rad/s) with its hub's centre
  // started `height` m above the road, run to `end` by `integrator`; the run's output.
  std::string runWheel(double height, const std::string &integrator, double end) {
    jorvak_test::writeFile("rolling_wheel.prop", jorvak_test::readFile(models + "/rolling_wheel.prop"));
    std::string text;
    const jorvak_test::RunResult r = runEdited(
        models + "/rolling_wheel.jorvak.xml",
        {{"<generalizedInitialPosition>[0;0;0.2848]</generalizedInitialPosition>",
          "<generalizedInitialPosition>[0;0;" + jorvak_test::exactText(height) + "]</generalizedInitialPosition>"},
         {"<DOPRI5Integrator", "<" + integrator + "Integrator"},
         {"</DOPRI5Integrator>", "</" + integrator + "Integrator>"},
         {"<endTime>0.4</endTime>", "<endTime>" + jorvak_test::exactText(end) + "</endTime>"}},
        text);
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  }
};

// From 1e10 m up to the largest heights the tyre is out of its reach of the road: no force,
// and the spin stays as started. Before, rounding far from the road read a deflection of
// 0.3 m from 1e17 m on, and the tyre braked the wheel in the air.
TEST_F(Flight, FarAboveTheRoadTheTyreCarriesNothing) {
  for (double height : {1e10, 1e17, 1e300}) {
    SCOPED_TRACE(height);
    const std::string output = runWheel(height, "DOPRI5", 0.05);
    EXPECT_EQ(output.find("deflected"), std::string::npos) << output;
    check(R"py(
assert t[-1] > 0.05 - 1e-9, t[-1]
assert np.all(Fz == 0), Fz.max()
close(spin, 32.7, 1e-9 * 32.7, "spin")
)py");
  }
}

// Dropped from 1.2 m (0.9 m of fall to the tyre's free radius, 0.428 s) the wheel falls as a
// free body does, z = 1.2 - g t^2 / 2 with its spin kept, under DOPRI5 and RADAU5 alike;
// then it lands and the run goes on to its end. Before, the damping of the tyre pushed the
// falling wheel in the air (DOPRI5 crawled; RADAU5 stopped in the air). The rim enters the
// road at the landing; the warning names a time of the run and a height no lower than the
// plotted centre comes (the trial stages of a code reach far below it).
TEST_F(Flight, ADroppedWheelFallsFreelyUntilItsTyreLands) {
  for (const char *integrator : {"DOPRI5", "RADAU5"}) {
    SCOPED_TRACE(integrator);
    const std::string output = runWheel(1.2, integrator, 0.6);
    const std::string said = "enters the road 'RollingWheel/Contour[Road]' at t = ";
    const auto at = output.find(said);
    double when = -1, height = -1;
    if (at != std::string::npos) {
      when = std::stod(output.substr(at + said.size()));
      const std::string centre = "the wheel's centre is ";
      height = std::stod(output.substr(output.find(centre, at) + centre.size()));
    }
    check("when, height = " + jorvak_test::exactText(when) + ", " + jorvak_test::exactText(height) + R"py(
assert t[-1] > 0.6 - 1e-9, ("ended early", t[-1])
air = t < np.sqrt(2 * 0.9 / 9.81) - 1e-3
assert np.all(Fz[air] == 0), ("a force in the air", Fz[air].max())
close(z[air], 1.2 - 9.81 * t[air] ** 2 / 2, 1e-6, "free fall")
close(spin[air], 32.7, 1e-9 * 32.7, "spin in the air")
assert Fz[-1] > 0, "never landed"
if when >= 0:
    assert t[0] <= when <= t[-1], when
    # A row's travel below the lowest plotted centre at most.
    assert height >= z.min() - 5 * 0.001, (height, z.min())
    assert height < 0.19, height
)py");
  }
}

} // namespace
