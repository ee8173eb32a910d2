// Hydraulic models read from XML and run by the runner program: each fixture runs in a fresh
// directory and its plot file is read with h5py by column label, checked against closed
// forms and solve_ivp references of the equations written here. Then the errors: variants
// of the fixtures, each ending with a non-zero exit and a located message.
#include <gtest/gtest.h>

#include "modules/hydraulics/tests/hydraulic_models.h"

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>


using hydraulics_test::fixture;
using hydraulics_test::HydraulicModels;
using hydraulics_test::readFile;

// p = p0 + E0·Q0·t/V without air; with air F(p) − F(p0) = a·Q0·t/V, F(p) = p − κ·b·p^(−1/κ).
TEST_F(HydraulicModels, ConstantInflowIntoElasticVolumes) {
  runModel(fixture("constrained_inflow"));
  check(R"py(
f = h5py.File("ConstrainedInflow.jvkh5", "r")
c, labels = columns(f, "links/oil")
assert labels == ["time", "Node bulk modulus [N/mm^2]", "Node pressure [bar]",
                  "Volume flow into and out the node [l/min]", "Mass flow into and out the node [kg/min]"], labels
t = c["time"]
close(c["Node pressure [bar]"], (1e5 + 2e8 * t) * 1e-5, 1e-9, "pressure without air")
close(c["Volume flow into and out the node [l/min]"], 6 + 0 * t, 1e-12, "6 l/min")
close(c["Mass flow into and out the node [kg/min]"], 850 * 1e-4 * 60 + 0 * t, 1e-12, "mass flow")
close(c["Node bulk modulus [N/mm^2]"], 2000 + 0 * t, 1e-12, "E0")
c, _ = columns(f, "links/aerated")
E0, k, fa, pr = 2e9, 1.4, 1e-3, 1e5
a, b = E0 * (1 + fa), pr ** (1 / k) * fa * E0 / k
F = lambda p: p - k * b * p ** (-1 / k)
p = c["Node pressure [bar]"] * 1e5
close(F(p) - F(1e5), a * 1e-4 * c["time"] / 1e-3, 1e-8, "pressure with air")
)py");
}

// m·Q̇ = p1 − p, ṗ = E/V·Q: p = p1 + (p0 − p1)·cos ωt, Q = (p1 − p0)/(m·ω)·sin ωt.
TEST_F(HydraulicModels, FluidColumnOscillatesAgainstAnElasticVolume) {
  runModel(fixture("oscillator"));
  check(R"py(
f = h5py.File("Oscillator.jvkh5", "r")
n, _ = columns(f, "links/volume")
l, labels = columns(f, "objects/line")
assert labels[:4] == ["time", "Reynolds number [-]", "Volume flow [l/min]", "Mass flow [kg/min]"], labels
t = n["time"]
A = np.pi * 0.01 ** 2 / 4
m = 850 * 1 / A
w = np.sqrt(2e9 * A / (1e-3 * 850 * 1))
assert abs(w - 429.8832) < 1e-4, w
p1, p0 = 2e6, 1e6
close(n["Node pressure [bar]"] * 1e5, p1 + (p0 - p1) * np.cos(w * t), 1e-7, "pressure")
Q = (p1 - p0) / (m * w) * np.sin(w * t)
close(l["Volume flow [l/min]"] / 6e4, Q, 1e-7, "flow")
close(l["Reynolds number [-]"], np.abs(l["Volume flow [l/min]"] / 6e4) * 0.01 / (4e-5 * A), 1e-9, "Reynolds")
# the node's sphere: at its position, coloured by the pressure in Pa
import xml.etree.ElementTree as ET
g = "{http://www.jorvak.org/Glimra}"
spheres = [e for e in ET.parse("Oscillator.glmrx").getroot().iter(g + "Sphere")]
assert [e.get("name") for e in spheres] == ["volume"], spheres
assert spheres[0].find(g + "radius").text == "0.1"
s = h5py.File("Oscillator.glmrh5", "r")["volume/data"][:]
assert np.all(s[:, 1:7] == [1, 0, 0, 0, 0, 0]), s[:3]
close(s[:, 7], n["Node pressure [bar]"] * 1e5, 1e-12, "sphere colour")
)py");
}

// The rigid node passes the constant flow on: the line keeps u0 = Q0 and both nodes share
// p = p0 + E0·Q0·t/V.
TEST_F(HydraulicModels, RigidNodeJoinsAConstantFlowToAnElasticVolume) {
  runModel(fixture("hydraulic_rigid_junction"));
  check(R"py(
f = h5py.File("RigidJunction.jvkh5", "r")
v, _ = columns(f, "links/volume")
j, labels = columns(f, "links/junction")
assert labels == ["time", "Node pressure [bar]"], labels
l, _ = columns(f, "objects/line")
t = v["time"]
close(v["Node pressure [bar]"], (1e5 + 2e8 * t) * 1e-5, 1e-9, "elastic pressure")
close(j["Node pressure [bar]"], v["Node pressure [bar]"], 1e-9, "rigid node pressure")
close(l["Volume flow [l/min]"], 6 + 0 * t, 1e-9, "6 l/min")
)py");
}

// Drained at Q0 against Δp = 1e5 Pa, the node opens: m·Q̇ = −Δp, the cavitation volume
// ∫Q dt peaks at Q0²·m/(2Δp) and is gone at 2·Q0·m/Δp, where the node closes and the flow stops.
TEST_F(HydraulicModels, CavitationNodeOpensAndClosesAgain) {
  runModel(fixture("cavitation"));
  check(R"py(
f = h5py.File("Cavitation.jvkh5", "r")
c, labels = columns(f, "links/cavity")
assert labels[:3] == ["time", "active", "Node pressure [bar]"], labels
l, _ = columns(f, "objects/line")
t, Q = l["time"], l["Volume flow [l/min]"] / 6e4
m, dp, Q0 = 850 / (np.pi * 0.01 ** 2 / 4), 1e5, 1e-4
volume = np.concatenate(([0], np.cumsum((Q[1:] + Q[:-1]) / 2 * np.diff(t))))
close(volume.max(), Q0 ** 2 * m / (2 * dp), 1e-3, "peak volume")
assert abs(Q0 ** 2 * m / (2 * dp) - 5.4113e-7) < 1e-10
closed = t[(c["active"] == 1) & (t > 0.01)][0]
assert abs(closed - 0.0216451) <= 2e-5 + 1e-12, closed
assert np.all(c["active"][t >= closed] == 1) and np.all(Q[t >= closed] == 0), "closed for good"
assert np.all(c["Node pressure [bar]"] == 0), "pCav"
)py");
}

// The piston: m·ẍ = p·A − c·x, V̇ = A·ẋ, ṗ = E/V·(Q0 − A·ẋ) against solve_ivp; with the area's
// volume change off, V stays V0 and ṗ = E/V0·Q0 while the force still acts.
TEST_F(HydraulicModels, PistonDrivenByAnElasticChamber) {
  const std::string script = R"py(
from scipy.integrate import solve_ivp
f = h5py.File("HydraulicPiston.jvkh5", "r")
n, labels = columns(f, "links/chamber")
assert labels == ["time", "Node bulk modulus [N/mm^2]", "Volume [mm^3]", "Node pressure [bar]"], labels
b, blabels = columns(f, "objects/piston")
t = n["time"]
m, A, c, E, V0, Q0 = 10, 1e-3, 1e5, 2e9, 1e-4, 1e-5
def rhs(t, y):
    x, v, V, p = y
    return [v, (p * A - c * x) / m, A * v * SWEEP, E / V * (Q0 - A * v * SWEEP)]
ref = solve_ivp(rhs, (0, 0.05), [0, 0, V0, 1e5], method="DOP853", rtol=1e-10, atol=1e-14, dense_output=True)
y = ref.sol(t)
close(n["Volume [mm^3]"] * 1e-9, y[2], 1e-7, "V")
close(n["Node pressure [bar]"] * 1e5, y[3], 1e-7, "p")
close(b["generalized position (0)"], y[0], 1e-7, "x")
close(b["generalized velocity (0)"], y[1], 1e-7, "v")
)py";
  runModel(fixture("hydraulic_piston"));
  check("SWEEP = 1\n" + script);
  const auto [status, output] =
      runVariant("hydraulic_piston", {{"<hyd:area>1e-3</hyd:area>", "<hyd:area>1e-3</hyd:area><hyd:noVolumeChange/>"}});
  ASSERT_EQ(status, 0) << output;
  check("SWEEP = 0\n" + script);
}

// The chamber made incompressible: the piston moving at Q0/A keeps the balance A·ẋ = Q0, so
// x = Q0/A·t, V = V0 + Q0·t and the pressure holds the spring, p = c·x/A. At t = 0 both
// flows are non-zero, so the node warns of each (there is no rotatorial area).
TEST_F(HydraulicModels, RigidChamberMovesThePistonAtTheFedRate) {
  const std::string output = runModel(fixture("rigid_piston"));
  const std::string start = "RigidNodeMec \"/Link[chamber]\": has an initial ",
                    rest = " not equal to zero. Just Time-Stepping Integrators can handle this correctly (";
  for (const char *flow : {"hydraulic flow", "mechanical flow due to translatorial interfaces"}) {
    const std::string value = flow[0] == 'h' ? "QHyd=1e-05)." : "QMecTrans=1e-05).";
    EXPECT_NE(output.find(start + flow + rest + value), std::string::npos) << flow << "\n" << output;
  }
  EXPECT_EQ(output.find("rotatorial interfaces not equal"), std::string::npos) << output;
  check(R"py(
f = h5py.File("HydraulicPiston.jvkh5", "r")
n, labels = columns(f, "links/chamber")
assert labels == ["time", "Volume [mm^3]", "Node pressure [bar]"], labels
b, _ = columns(f, "objects/piston")
t = n["time"]
A, c, V0, Q0 = 1e-3, 1e5, 1e-4, 1e-5
close(b["generalized position (0)"], Q0 / A * t, 1e-7, "x")
close(b["generalized velocity (0)"], Q0 / A + 0 * t, 1e-7, "v")
close(n["Volume [mm^3]"] * 1e-9, V0 + Q0 * t, 1e-7, "V")
close(n["Node pressure [bar]"] * 1e5, c * Q0 / A * t / A, 1e-7, "p")
# the node's group: its sphere at the piston and the arrow n·size·p·1e-5 there
import xml.etree.ElementTree as ET
g = "{http://www.jorvak.org/Glimra}"
root = ET.parse("HydraulicPiston.glmrx").getroot()
group = [e for e in root.iter(g + "Group") if e.get("name") == "chamber"]
assert len(group) == 1, [e.get("name") for e in root.iter(g + "Group")]
assert [e.get("name") for e in group[0]] == ["ForceOn_C_0", "Node"], [e.get("name") for e in group[0]]
assert group[0].get("expand") == "false"
v = h5py.File("HydraulicPiston.glmrh5", "r")
a, s = v["chamber/ForceOn_C_0/data"][:], v["chamber/Node/data"][:]
x, p = b["generalized position (0)"], n["Node pressure [bar]"] * 1e5
close(a[:, 1], x, 1e-12, "arrow at the piston")
close(a[:, 4], 0.5 * p * 1e-5, 1e-12, "arrow length")
assert np.all(a[:, [2, 3, 5, 6]] == 0) and np.all(a[:, 7] == 1), a[:3]
close(s[:, 1], x, 1e-12, "sphere at the piston")
)py");
}

// A chamber at 2 bar on a disk turning at ω = 2 rad/s, its areas at radius r = 0.5 with a
// tangential normal: a translatorial area sweeps area·ω·r, the rotatorial one
// area·((r × n)·ω), the same here; the area without volume change is pushed but sweeps
// nothing. The debug columns: the mechanical flows and one force per area (numbered per kind),
// then the node's own. An elastic chamber puts its bulk modulus first.
TEST_F(HydraulicModels, MechanicalNodeFlowsAndDebugColumns) {
  runModel(fixture("vane"));
  check(R"py(
f = h5py.File("Vane.jvkh5", "r")
n, labels = columns(f, "links/chamber")
mech = ["Volume [mm^3]", "QTrans [mm^3/s]", "QRot [mm^3/s]", "Mechanical surface flow into and out the node [mm^3/s]",
        "interface force on area 0", "interface force on area 1", "interface force on area 0"]
node = ["Node pressure [bar]", "Volume flow into and out the node [l/min]", "Mass flow into and out the node [kg/min]"]
assert labels == ["time"] + mech + node, labels
d = f["links/chamber/data"][:]
t = n["time"]
close(n["QTrans [mm^3/s]"], 1e-3 * 2 * 0.5 * 1e9 + 0 * t, 1e-12, "QTrans")
close(n["QRot [mm^3/s]"], 1e-3 * 0.5 * 2 * 1e9 + 0 * t, 1e-12, "QRot")
close(n["Mechanical surface flow into and out the node [mm^3/s]"], 2e6 + 0 * t, 1e-12, "QMec")
close(n["Volume [mm^3]"], (1e-3 + 2e-3 * t) * 1e9, 1e-9, "V")
close(d[:, 5:8], np.array([200., 400., 200.]) + 0 * d[:, 5:8], 1e-12, "area forces")
close(n["Node pressure [bar]"], 2 + 0 * t, 1e-12, "p")
)py");
  const auto [status, output] =
      runVariant("hydraulic_piston", {{"<plotFeatureRecursive value=\"plotRecursive\">1</plotFeatureRecursive>",
                                       "<plotFeatureRecursive value=\"plotRecursive\">1</plotFeatureRecursive>"
                                       "<plotFeatureRecursive value=\"debug\">1</plotFeatureRecursive>"}});
  ASSERT_EQ(status, 0) << output;
  check(R"py(
_, labels = columns(h5py.File("HydraulicPiston.jvkh5", "r"), "links/chamber")
assert labels == ["time", "Node bulk modulus [N/mm^2]", "Volume [mm^3]", "QTrans [mm^3/s]", "QRot [mm^3/s]",
                  "Mechanical surface flow into and out the node [mm^3/s]", "interface force on area 0",
                  "Node pressure [bar]", "Volume flow into and out the node [l/min]",
                  "Mass flow into and out the node [kg/min]"], labels
)py");
}

// A pressure pump drives its lines as the constrained node does.
TEST_F(HydraulicModels, PressurePumpReachesItsLines) {
  const auto [status, output] = runVariant(
      "oscillator", {{"<hyd:ConstrainedNode name=\"supply\">", "<hyd:PressurePump name=\"supply\">"},
                     {"</hyd:ConstrainedNode>", "</hyd:PressurePump>"},
                     {"<hyd:function><ConstantFunction><a0>2e6</a0></ConstantFunction></hyd:function>",
                      "<hyd:pressureFunction><ConstantFunction><a0>2e6</a0></ConstantFunction></hyd:pressureFunction>"}});
  ASSERT_EQ(status, 0) << output;
  check(R"py(
f = h5py.File("Oscillator.jvkh5", "r")
n, _ = columns(f, "links/volume")
w = np.sqrt(2e9 * (np.pi * 0.01 ** 2 / 4) / (1e-3 * 850))
close(n["Node pressure [bar]"] * 1e5, 2e6 - 1e6 * np.cos(w * n["time"]), 1e-7, "pressure")
)py");
}

// Orifice flows Q = sign·π·D·h·α·√(2/ρ)·√dp, and the gravity heads −ρ·L·(Aᵀg)·direction.
TEST_F(HydraulicModels, OrificesAndGravityHeads) {
  runModel(fixture("orifices"));
  check(R"py(
f = h5py.File("Orifices.jvkh5", "r")
Q = lambda name: columns(f, "objects/" + name)[0]["Q [l/min]"] / 6e4
close(Q("forward"), 2.8914e-4 + 0 * Q("forward"), 1e-4, "forward")
close(Q("forward"), 0.6 * np.sqrt(2 / 850) * np.pi * 0.01 * 0.001 * np.sqrt(1e5) + 0 * Q("forward"), 1e-12, "forward exact")
close(Q("backward"), -Q("forward"), 1e-14, "backward")
assert np.all(Q("level") == 0) and np.all(Q("shut") == 0), "no flow"
h = 0.001; s = 0.7071067811865475; c = 0.7071067811865476
close(Q("seat"), 0.6 * np.sqrt(2 / 850) * np.pi * h * s / c * (h / c + 0.01) * np.sqrt(1e5) + 0 * Q("seat"), 1e-12, "seat")
dp = 500
close(Q("low"), 0.6 * np.sqrt(2 / 850) * np.pi * 0.01 * h * dp * (3 - dp / 1e4) / 200 + 0 * Q("low"), 1e-12, "low dp")
m = 850 * 2 / (np.pi * 0.01 ** 2 / 4)
for name, head in (("down", -16677), ("turned", 16677)):
    l, labels = columns(f, "objects/" + name)
    assert labels[-1] == "pressureLoss due to gravity [bar]", labels
    close(l["pressureLoss due to gravity [bar]"], head * 1e-5 + 0 * l["time"], 1e-12, name)
    # equal node pressures: m·Q̇ = −pressureLossGravity
    close(l["Volume flow [l/min]"][1:] / 6e4, -head / m * l["time"][1:], 1e-9, name + " flow")
)py");
}

// Located errors of lines and nodes, each a non-zero exit.
TEST_F(HydraulicModels, RefusedModels) {
  struct Case {
    const char *what, *model;
    std::vector<std::pair<std::string, std::string>> edits;
    const char *message;
    const char *where = ""; // the location part of the output, when the row names one
  };
  const std::string otherEnvironment =
      "<hyd:HydraulicEnvironment><hyd:environmentPressure>1</hyd:environmentPressure><hyd:specificMass>"
      "<hyd:constantSpecificMass>1</hyd:constantSpecificMass></hyd:specificMass><hyd:kinematicViscosity>"
      "<hyd:constantKinematicViscosity>1</hyd:constantKinematicViscosity></hyd:kinematicViscosity>"
      "<hyd:basicBulkModulus>1</hyd:basicBulkModulus><hyd:kappa>1</hyd:kappa><hyd:fluidTemperature>1"
      "</hyd:fluidTemperature></hyd:HydraulicEnvironment></environments>";
  const std::vector<Case> cases = {
      {"line without start", "oscillator", {{R"(<hyd:outflow ref="../Object[line]"/>)", ""}}, "No fromNode!"},
      {"same node twice",
       "oscillator",
       {{R"(<hyd:inflow ref="../Object[line]"/>)",
         R"(<hyd:inflow ref="../Object[line]"/><hyd:outflow ref="../Object[line]"/>)"}},
       "fromNode and toNode are the same!"},
      {"constrained line without node", "constrained_inflow", {{R"(<hyd:inflow ref="../Object[feed]"/>)", ""}},
       "needs at least one connected node!"},
      {"inflow naming a node",
       "oscillator",
       {{R"(<hyd:inflow ref="../Object[line]"/>)",
         R"(<hyd:inflow ref="../Object[line]"/><hyd:inflow ref="../Link[supply]"/>)"}},
       "is expected; /Link[supply] is a"},
      {"two environments", "oscillator", {{"</environments>", otherEnvironment}}, "HydraulicEnvironment"},
      {"elastic node without volume", "oscillator", {{"<hyd:volume>1e-3</hyd:volume>", ""}}, "volume"},
      {"zero volume", "oscillator", {{"<hyd:volume>1e-3</hyd:volume>", "<hyd:volume>0</hyd:volume>"}},
       "volume must be > 0"},
      {"unknown density law",
       "oscillator",
       {{"<hyd:constantSpecificMass>850</hyd:constantSpecificMass>", "<hyd:density>850</hyd:density>"}},
       "no declaration found for element 'hyd:density'"},
      {"unknown viscosity law",
       "oscillator",
       {{"<hyd:constantKinematicViscosity>4e-5</hyd:constantKinematicViscosity>", "<hyd:viscosity>1</hyd:viscosity>"}},
       "no declaration found for element 'hyd:viscosity'"},
      {"no hydraulic environment",
       "oscillator",
       {{"<hyd:HydraulicEnvironment>", "<!--"}, {"</hyd:HydraulicEnvironment>", "-->"}},
       "specificMass of the hydraulic environment must be > 0, not 0 (give a HydraulicEnvironment)"},
      {"cavitation node under DOPRI5",
       "cavitation",
       {{"<TimeSteppingIntegrator", "<DOPRI5Integrator"},
        {"</TimeSteppingIntegrator>", "</DOPRI5Integrator>"},
        {"<stepSize>1e-5</stepSize>", ""}},
       "Error in RigidCavitationNode::checkActive"},
      {"chamber without volume",
       "hydraulic_piston",
       {{"<hyd:initialVolume>1e-4</hyd:initialVolume>", "<hyd:initialVolume>0</hyd:initialVolume>"}},
       "initialVolume must be > 0, not 0", "hydraulic_piston.jorvak.xml:56"},
      {"normal of two elements",
       "hydraulic_piston",
       {{"<hyd:normal>[1;0;0]</hyd:normal>", "<hyd:normal>[1;0]</hyd:normal>"}},
       "'normal' must have 3 elements."},
      {"area modus 2", "orifices", {{"<hyd:areaModus>0</hyd:areaModus>", "<hyd:areaModus>2</hyd:areaModus>"}},
       "Error in StatelessOrifice::calculateQ: areaModus must lie in [0, 1], not 2"},
      {"zero bulk modulus", "oscillator",
       {{"<hyd:basicBulkModulus>2e9</hyd:basicBulkModulus>", "<hyd:basicBulkModulus>0</hyd:basicBulkModulus>"}},
       "basicBulkModulus must be > 0, not 0", "oscillator.jorvak.xml:47"},
      {"negative bulk modulus", "oscillator",
       {{"<hyd:basicBulkModulus>2e9</hyd:basicBulkModulus>", "<hyd:basicBulkModulus>-2e9</hyd:basicBulkModulus>"}},
       "basicBulkModulus must be > 0, not -2000000000", "oscillator.jorvak.xml:47"},
      {"line of length zero", "oscillator", {{"<hyd:length>1</hyd:length>", "<hyd:length>0</hyd:length>"}},
       "length must be > 0, not 0\n(At Jorvak element /Object[line])", "oscillator.jorvak.xml:14"},
      {"line of negative length", "oscillator", {{"<hyd:length>1</hyd:length>", "<hyd:length>-0.5</hyd:length>"}},
       "length must be > 0, not -0.5\n(At Jorvak element /Object[line])", "oscillator.jorvak.xml:14"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const auto [status, output] = runVariant(c.model, c.edits);
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    EXPECT_NE(output.find(c.where), std::string::npos) << c.where << ": " << output;
  }
}

// A line length or diameter that is not a number would give the fluid column a mass that is not
// a number: both are refused at initialisation, naming the line and its place in the model.
TEST_F(HydraulicModels, LineParameterThatIsNotANumberStopsTheRun) {
  const struct {
    const char *from, *to;
    std::vector<const char *> parts;
  } cases[] = {
      {"<hyd:length>1</hyd:length>", "<hyd:length>nan</hyd:length>",
       {"length must be > 0, not nan", "oscillator.jorvak.xml:14:", "/Object[line]"}},
      {"<hyd:diameter>0.01</hyd:diameter>", "<hyd:diameter>nan</hyd:diameter>",
       {"diameter must be > 0, not nan", "oscillator.jorvak.xml:14:", "/Object[line]"}},
  };
  for (const auto &c : cases) {
    const auto [status, output] = runVariant("oscillator", {{c.from, c.to}});
    EXPECT_NE(status, 0) << c.to << "\n" << output;
    for (const char *part : c.parts) EXPECT_NE(output.find(part), std::string::npos) << part << "\n" << output;
  }
}

// Warnings only: a rigid node whose lines start out of balance (the line at rest, the feed at
// Q0) says so once, at the start, and the run goes on; a balanced start says nothing.
TEST_F(HydraulicModels, RigidNodeWarnsOfAnInitialFlow) {
  const std::string warning = "RigidNode \"/Link[junction]\": has an initial hydraulic flow not equal to zero. Just "
                              "Time-Stepping Integrators can handle this correctly.\n";
  const auto [status, output] =
      runVariant("hydraulic_rigid_junction", {{"<initialState>[1e-4;1e5]", "<initialState>[0;1e5]"}});
  EXPECT_EQ(status, 0) << output;
  const auto at = output.find(warning);
  EXPECT_NE(at, std::string::npos) << output;
  EXPECT_EQ(output.find(warning, at + 1), std::string::npos) << output;
  EXPECT_EQ(runModel(fixture("hydraulic_rigid_junction")).find("initial hydraulic flow"), std::string::npos);
}

// Warnings only: an elastic node without initial pressure starts at the environment's.
TEST_F(HydraulicModels, ElasticNodeWithoutInitialPressureWarns) {
  const auto [status, output] =
      runVariant("oscillator", {{"<hyd:initialPressure>1e6</hyd:initialPressure>", "<hyd:initialPressure>0</hyd:initialPressure>"}});
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("ElasticNode \"/Link[volume]\" has no initial pressure. Using EnvironmentPressure "
                        "instead."),
            std::string::npos)
      << output;
}

// Values a model keeps but rarely means, each warned of once at its element's line however often
// it recurs; the run goes on. The shipped piston has no air: its bulk modulus reads no pressure
// and so never warns of one near zero.
TEST_F(HydraulicModels, ValuesKeptButRarelyMeantAreWarnedOnceAtTheirElement) {
  struct Said {
    std::string text;
    size_t times;
  };
  const struct {
    const char *what, *model;
    std::vector<std::pair<std::string, std::string>> edits;
    std::vector<Said> said;
    std::string where;
  } cases[] = {
      {"the shipped piston", "hydraulic_piston", {}, {{"pressure near zero", 0}}, ""},
      {"a chamber with air starting near zero",
       "hydraulic_piston",
       {{"<hyd:fracAir>0<", "<hyd:fracAir>0.01<"}, {"<hyd:initialPressure>1e5<", "<hyd:initialPressure>0.05<"}},
       {{"OilBulkModulus of \"/Link[chamber]\": pressure near zero! Continuing anyway, using p=0.1 Pa (the pressure "
         "is 0.05 Pa at t = 0 s",
         1},
        {"pressure near zero", 1},
        {"OilBulkModulus of \"/Link[chamber]\": the pressure was near zero ", 1}},
       "hydraulic_piston.jorvak.xml:50: OilBulkModulus"},
      {"a chamber at 1 Pa (1 bar meant)",
       "hydraulic_piston",
       {{"<hyd:initialPressure>1e5<", "<hyd:initialPressure>1<"}},
       {{"The node's absolute pressure is negative, ", 1}, {" Pa at t = ", 1}},
       "hydraulic_piston.jorvak.xml:50: The node's absolute pressure is negative"},
      {"a spool position beyond the stroke",
       "directional_valve",
       {{"<xy>[0,1;", "<xy>[0,1.5;"}},
       {{"The valve's spool position is 1.5 at t = 0 s, outside [0, 1]", 1}, {"spool position", 1}},
       "directional_valve.jorvak.xml:11: The valve's spool position"},
      {"an opening beyond the full one",
       "directional_valve",
       {{"<IdentityFunction/>", "<LinearFunction><a1>1.5</a1></LinearFunction>"}},
       {{"The valve's relative opening is 1.5 (RelativeAlpha", 1},
        {"relative opening", 1}},
       "directional_valve.jorvak.xml:11: The valve's relative opening"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const auto [status, output] = runVariant(c.model, c.edits);
    EXPECT_EQ(status, 0) << output;
    for (const Said &s : c.said) EXPECT_EQ(jorvak_test::occurrences(output, s.text), s.times) << s.text << "\n" << output;
    EXPECT_NE(output.find(c.where), std::string::npos) << c.where << "\n" << output;
  }
}
