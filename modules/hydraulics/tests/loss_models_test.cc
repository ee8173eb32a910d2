// Models with pressure-loss laws, their links and the sensors, run by the runner program and
// read with h5py: closed forms of the laminar pipe, Colebrook's steady turbulent flow, a
// set-valued valve that closes, and the sensors' SI signals.
#include <gtest/gtest.h>

#include "modules/hydraulics/tests/hydraulic_models.h"

using hydraulics_test::fixture;
using hydraulics_test::HydraulicModels;

// m·Q̇ = Δp − R·Q: Q = Δp/R·(1 − e^(−t/τ)), τ = m/R = ρ·d²/(32·η).
TEST_F(HydraulicModels, LaminarPipeApproachesHagenPoiseuille) {
  runModel(fixture("hydraulic_laminar_pipe"));
  check(R"py(
f = h5py.File("LaminarPipe.jvkh5", "r")
l, _ = columns(f, "objects/pipe")
t = l["time"]
close(l["Volume flow [l/min]"], 1.7324959 * (1 - np.exp(-t / 0.3125)), 1e-6, "flow")
assert t[-1] >= 3 - 1e-9, t[-1]
k, labels = columns(f, "links/pipe_LinePressureLoss")
assert labels == ["time", "pressureLoss [bar]"], labels
eta, L, d = 850 * 1e-5, 1, 0.01
Q = l["Volume flow [l/min]"] / 6e4
close(k["pressureLoss [bar]"], 128 * eta * L * Q / (np.pi * d ** 4) * 1e-5, 1e-9, "loss")
assert abs(k["pressureLoss [bar]"][-1] - 0.01) < 1e-6, k["pressureLoss [bar]"][-1]
)py");
}

TEST_F(HydraulicModels, TurbulentPipeSettlesAtColebrooksFlow) {
  runModel(fixture("turbulent_pipe"));
  check(R"py(
from scipy.optimize import brentq
f = h5py.File("TurbulentPipe.jvkh5", "r")
l, _ = columns(f, "objects/pipe")
Q = l["Volume flow [l/min]"][-1] / 6e4
rho, nu, L, d, dp = 850, 1e-5, 1, 0.01, 1e5
A = np.pi * d * d / 4
lam = lambda Re: brentq(lambda x: -2 * np.log10(2.51 / (Re * np.sqrt(x))) - 1 / np.sqrt(x), 1e-4, 0.1)
def residual(Q):
    return lam(Q * d / (A * nu)) * rho * L * Q * Q / (2 * d * A * A) - dp
Qs = brentq(residual, 1e-4, 1e-2)
assert abs(Q - Qs) <= 1e-3 * Qs, (Q, Qs)
)py");
}

TEST_F(HydraulicModels, SetValuedValveClosesAndHoldsTheFlow) {
  const std::string out = runModel(fixture("closing_line"));
  EXPECT_NE(out.find("System shift at t = 0.5"), std::string::npos) << out;
  check(R"py(
f = h5py.File("ClosingLine.jvkh5", "r")
k, labels = columns(f, "links/pipe_BilateralClosablePressureLoss")
assert labels == ["time", "pressureLoss [bar]", "active"], labels
l, _ = columns(f, "objects/pipe")
t, a, Q = k["time"], k["active"], l["Volume flow [l/min]"] / 6e4
assert np.all(a[t < 0.499] == 0) and np.all(a[t > 0.501] == 1), (t[a == 1][:3])
assert np.max(np.abs(Q[t > 0.501])) <= 1e-12, np.max(np.abs(Q[t > 0.501]))
assert np.max(Q[t < 0.499]) > 1e-5
)py");
}

TEST_F(HydraulicModels, SensorsGiveSIValues) {
  runModel(fixture("sensors"));
  check(R"py(
f = h5py.File("Sensors.jvkh5", "r")
s = {n: columns(f, "links/" + n)[0] for n in ["flow", "pressure", "temperature", "viscosity"]}
v, _ = columns(f, "links/volume")
close(s["flow"]["signal (0)"], 1e-4 + 0 * v["time"], 1e-15, "flow in m^3/s")
close(s["pressure"]["signal (0)"], v["Node pressure [bar]"] * 1e5, 1e-12, "pressure in Pa")
assert np.all(s["temperature"]["signal (0)"] == 313.16), s["temperature"]["signal (0)"]
assert np.all(s["viscosity"]["signal (0)"] == 1e-5), s["viscosity"]["signal (0)"]
)py");
}

// Every line, law and valve of the vocabulary in one model: it validates, runs, and the
// leakage without state passes the flow of its gap.
TEST_F(HydraulicModels, EveryElementOfTheVocabularyRuns) {
  runModel(fixture("vocabulary"));
  check(R"py(
f = h5py.File("Vocabulary.jvkh5", "r")
for link in ["pipe_LinePressureLoss", "oneWay_RegularizedUnidirectionalPressureLoss", "area_ClosablePressureLoss",
             "planeGap_LeakagePressureLoss", "annulus_LeakagePressureLoss"]:
    assert link in f["links"], (link, list(f["links"]))
assert "valve" in f["groups"], list(f["groups"])
g, _ = columns(f, "objects/planeGap0")
close(g["Volume flow [l/min]"] / 6e4, 0.01 * 1e-15 * 1000 / (12 * 850 * 1e-5 * 0.01) + 0 * g["time"], 1e-12, "gap flow")
e, labels = columns(f, "objects/galerkin")
assert labels[1:7] == ["Q(x=0) [l/min]", "Q(x=0.5) [l/min]", "Q(x=1) [l/min]", "p(x=0) [bar]", "p(x=0.5) [bar]",
                       "p(x=1) [bar]"], labels
m, labels = columns(f, "objects/modal")
assert labels[1:6] == ["QIn [l/min]", "QOut [l/min]", "p(x=0) [bar]", "p(x=0.5) [bar]", "p(x=1) [bar]"], labels
close(m["p(x=0) [bar]"], 1.01 + 0 * m["time"], 1e-12, "start pressure")
)py");
}

// The inlet pressure rises at 10 bar/s: the ball leaves its seat when Δp·π(d/2)² reaches
// the spring's preload of 2 N, and is drawn dark (0.9) until then, light (0.1) after. The
// drawing holds the seat's and the ball contour's frustums and the coil spring (radius
// 0.5·rBall, wire 0.05·xMax, 5 coils), which spans the xMax − x from the ball to its mount,
// shortening as the valve opens, and is coloured by the absolute spring force.
TEST_F(HydraulicModels, CheckValveOpensAtTheSpringPreload) {
  runModel(fixture("hydraulic_check_valve"));
  check(R"py(
f = h5py.File("CheckValve.jvkh5", "r")
b, _ = columns(f, "groups/valve/objects/Ball")
t, x = b["time"], b["generalized position (0)"]
seated = t[x <= 1e-12]
liftoff = seated[-1]
dp = 1e6 * liftoff
expected = 2 / (np.pi * 0.003 ** 2)
assert abs(dp - expected) <= 0.01 * expected, (dp, expected)
assert np.all(x[t > liftoff + 0.005] > 1e-6)
s = h5py.File("CheckValve.glmrh5", "r")["groups/valve/objects/Ball/Ball/data"][:]
colour, ts = s[:, 7], s[:, 0]
assert np.all(colour[(ts > 1e-3) & (ts < liftoff - 1e-3)] == 0.9), colour[:20]
assert np.all(colour[ts > liftoff + 5e-3] == 0.1), colour[-20:]
import xml.etree.ElementTree as ET
root = ET.parse("CheckValve.glmrx").getroot()
g = "{" + root.tag[1:].split("}")[0] + "}"
frustums = sorted(e.get("name") for e in root.iter(g + "Frustum"))
assert frustums == ["BallSeat", "ContourBall"], frustums
springs = list(root.iter(g + "CoilSpring"))
assert [e.get("name") for e in springs] == ["Spring"], springs
setting = lambda name: springs[0].find(g + name).text
assert (setting("springRadius"), setting("crossSectionRadius"), setting("numberOfCoils"), setting("type")) == \
    ("0.0025", "0.0001", "5", "'tube'"), [(c.tag, c.text) for c in springs[0]]
r = h5py.File("CheckValve.glmrh5", "r")["groups/valve/links/Spring/data"][:]
assert len(r) == len(t) and np.all(r[:, 0] == t), "a row per plot step"
close(np.linalg.norm(r[:, 4:7] - r[:, 1:4], axis=1), 0.002 - x, 1e-12, "spring length")
# 1000 N/m from the unloaded length 4 mm; the damping's share (1 N·s/m) stays below 2 %.
close(r[:, 7], np.abs(1000 * (0.002 - x - 0.004)), 0.02, "colour")
assert r[0, 7] == 2 and r[:, 7].max() > 2.5, (r[0, 7], r[:, 7].max())
)py");
}

// Spool at 1 until 0.2 s: A reaches the supply's 10 bar, B the tank's 1 bar; at 0: they swap.
TEST_F(HydraulicModels, DirectionalValveSwapsItsPorts) {
  runModel(fixture("directional_valve"));
  check(R"py(
f = h5py.File("DirectionalValve.jvkh5", "r")
a, _ = columns(f, "links/volumeA")
b, _ = columns(f, "links/volumeB")
t = a["time"]
def at(c, time):
    return c["Node pressure [bar]"][np.argmin(np.abs(t - time))]
for c, before, after in [(a, 10, 1), (b, 1, 10)]:
    assert abs(at(c, 0.19) - before) < 1e-3 * before, (at(c, 0.19), before)
    assert abs(at(c, 0.4) - after) < 1e-3 * after, (at(c, 0.4), after)
)py");
}

// A 1 bar step on a line at rest rings at its fundamental c/(2·l) between the two pressures
// held: the spectrum of the flow at ξ 0.25 (its slow rise removed) peaks within one bin.
TEST_F(HydraulicModels, GalerkinLineRingsAtItsFundamental) {
  runModel(fixture("galerkin_step"));
  check(R"py(
f = h5py.File("GalerkinStep.jvkh5", "r")
c, _ = columns(f, "objects/line")
t, q = c["time"], c["Q(x=0.25) [l/min]"]
q = q - np.polyval(np.polyfit(t, q, 3), t)
F = np.abs(np.fft.rfft(q * np.hanning(len(q))))
fr = np.fft.rfftfreq(len(q), t[1] - t[0])
expected = np.sqrt(2e9 / 850) / (2 * 1)
assert abs(fr[np.argmax(F)] - expected) <= fr[1], (fr[np.argmax(F)], expected, fr[1])
)py");
}
