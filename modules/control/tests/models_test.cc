// Control models read from XML and run by the runner program: each fixture runs in a fresh
// directory and its plot files are read with h5py, signals as /links/<name>/data columns
// "signal (i)", checked against closed forms and references of /usr/bin/python3. Then the
// errors: variants of the fixtures, each ending with a non-zero exit and a located message.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "modules/control/tests/control_models.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"

using jorvak_control_test::ControlModels;
using jorvak_control_test::fixture;

// The example: PI-D position control of a mass against scipy's DOP853 solution of
// 2x'' = 20(1 - x) + 10∫(1 - x) - 4x'.
TEST_F(ControlModels, PIDPositionControl) {
  // The reference solves the model as three first-order states: x, its velocity v and the integral
  // of 1 - x. At rest at t = 0 this gives x'' = 20/2 = 10. The dense output lets the reference be
  // evaluated at every plot time, not only at the solver's own steps. The tabulated numbers are a
  // second check that does not depend on scipy. argmin takes the nearest plot row, so a row must
  // lie practically at T: with v(1) ≈ 0.267, a row 1e-6 late would already move x by 2.7e-7, more
  // than the tolerance of 1e-7.
  runModel(RUNNER_MODEL_DIR "/pid_position_control.jorvak.xml");
  check(R"py(
from scipy.integrate import solve_ivp
f = h5py.File("PIDPositionControl.jvkh5", "r")
t, x = signal(f, "x")
_, v = signal(f, "v")
rhs = lambda t, y: [y[1], (20 * (1 - y[0]) + 10 * y[2] - 4 * y[1]) / 2, 1 - y[0]]
ref = solve_ivp(rhs, (0, 5), [0, 0, 0], method="DOP853", rtol=1e-12, atol=1e-14, dense_output=True)
for T, X in ((1, 1.5454018212), (2, 0.8182849210), (5, 1.0164578842)):
    i = np.argmin(abs(t - T))
    close(x[i, 0], X, 1e-7, ("x", T))
    close(x[i, 0], ref.sol(T)[0], 1e-7, ("x reference", T))
i = np.argmin(abs(t - 1))
close(v[i, 0], 0.2669172045, 1e-7, "v(1)")
close(x[:, 0], ref.sol(t)[0], 1e-7, "x")
)py");
}

// Lags, spring-dampers and an unwritten source.
TEST_F(ControlModels, TransferSystems) {
  // The limited spring-damper follows 2(1 - e^-t) until it reaches its stop at 0.5, that is e^-t =
  // 0.75 or t = ln(4/3) ≈ 0.288. From there the position may overshoot the stop by less than 1e-3,
  // but it must not move any more: ptp, maximum minus minimum, is exactly 0 for all rows after t =
  // 0.3, which lies just behind the stop time. The friction case is compared with exactly 0 as
  // well, because inside the band the derivative is zero and nothing is integrated.
  runModel(fixture("transfer_systems"));
  check(R"py(
f = h5py.File("TransferSystems.jvkh5", "r")
t, lag = signal(f, "lag")
close(lag[:, 0], 1 - np.exp(-t), 1e-8, "linear lag")
_, nl = signal(f, "nonlinear")
close(nl[:, 0], 1 - np.exp(-t), 1e-8, "nonlinear lag")
_, x = signal(f, "spring")
close(x[:, 0], 2 * (1 - np.exp(-t)), 1e-8, "spring-damper")
_, x = signal(f, "friction")
assert np.all(x == 0), "inside the friction band"
_, x = signal(f, "limited")
free = t < np.log(4 / 3)
close(x[free, 0], 2 * (1 - np.exp(-t[free])), 1e-8, "free below the limit")
assert x[-1, 0] >= 0.5 and x[-1, 0] < 0.5 + 1e-3, x[-1, 0]
assert np.ptp(x[t > 0.3, 0]) == 0, "held beyond the limit"
_, s = signal(f, "source")
assert s.shape[1] == 2 and np.all(s == 0)
)py");
}

// Each routed signal is a fixed multiple of the time, so a column's factor identifies the
// component it came from, and a swapped, dropped or repeated component shows up as a wrong factor.
TEST_F(ControlModels, Routing) {
  // np.outer(t, factors) builds the expected table with one row per plot time: at t = 0.5 the
  // multiplexer row is 0.5, 1, 1.5, 2, 2.5. The three-component input carries 3t, 4t, 5t and
  // indices count from 1 in the XML, so 3, 1, 1 gives 5t, 3t, 3t; an index may repeat. A
  // fractional index is cut, not rounded: 2.7 selects component 2 and gives 4t, where rounding
  // would give 5t. The held signal must equal its input in each row, so a value left from an
  // earlier plot time fails.
  runModel(fixture("routing"));
  check(R"py(
f = h5py.File("Routing.jvkh5", "r")
t, mux = signal(f, "mux")
close(mux, np.outer(t, [1, 2, 3, 4, 5]), 1e-12, "mux in order")
_, demux = signal(f, "demux")
close(demux, np.outer(t, [5, 3, 3]), 1e-12, "components 3, 1, 1")
_, tr = signal(f, "truncated")
close(tr, np.outer(t, [4]), 1e-12, "2.7 selects the second")
_, st = signal(f, "stacked")
close(st, np.outer(t, [1, 10, 20, 2]), 1e-12, "the stacked argument")
_, held = signal(f, "held")
close(held, np.outer(t, [1, 2]), 1e-12, "refreshed at every plot time")
)py");
}

// The switch changes over at the crossings of cos 2πt; the duration runs from t = 0.3.
TEST_F(ControlModels, SwitchAndDuration) {
  // Rows within 1e-6 of a crossing are left out of the comparison with the sign of the cosine,
  // since a row at the event may show the value before or after the change. Instead, at least one
  // row must exist at 0.25 and at 0.75, and the rows up to 0.04 away on either side must already
  // have the value of their side. The switch without root finding is compared on the same inner
  // rows with tolerance 0. For the duration, the margin of 1e-8 makes a row at t = 0.3 expect 0
  // despite rounding; at t = 1 it expects 0.7.
  runModel(fixture("events"));
  check(R"py(
f = h5py.File("Events.jvkh5", "r")
t, sw = signal(f, "switch")
expected = np.where(np.cos(2 * np.pi * t) >= 0, 1, -1)
inner = (abs(t - 0.25) > 1e-6) & (abs(t - 0.75) > 1e-6)
assert np.all(sw[inner, 0] == expected[inner]), np.column_stack([t, sw[:, 0]])
for T, before, after in ((0.25, 1, -1), (0.75, -1, 1)):
    near = t[abs(t - T) < 1e-6]
    assert len(near) >= 1, ("a plot row at the event", T)
    assert np.all(sw[(t > T - 0.04) & (t < T - 1e-6), 0] == before)
    assert np.all(sw[(t > T + 1e-6) & (t < T + 0.04), 0] == after)
_, plain = signal(f, "plain")
close(plain[inner, 0], expected[inner], 0, "without root finding")
_, d = signal(f, "duration")
close(d[:, 0], np.where(t > 0.3 + 1e-8, t - 0.3, 0), 1e-8, "duration")
)py");
}

// Covers the machine's output value together with both kinds of state sensor: the time spent in a
// state and whether a state is active.
TEST_F(ControlModels, StateMachine) {
  // The states A, B and C have the values 0, 1 and 2, and the machine changes at t = 0.5 and t =
  // 1.5. Rows within 1e-6 of a change are skipped because they may belong to either state. The
  // duration counts from the entry into C, not from the start of the run: at t = 2 it must be 0.5.
  // The activity of B is 1 between the two changes and 0 elsewhere, so it must also fall back
  // after B is left.
  runModel(fixture("state_machine"));
  check(R"py(
f = h5py.File("StateMachine.jvkh5", "r")
t, m = signal(f, "machine")
def away(T):
    return abs(t - T) > 1e-6
ok = away(0.5) & away(1.5)
close(m[ok, 0], np.where(t < 0.5, 0, np.where(t < 1.5, 1, 2))[ok], 0, "states")
_, d = signal(f, "duration")
c = ok & (t > 1.5)
close(d[c, 0], t[c] - 1.5, 1e-8, "durationOfActivity in C")
_, b = signal(f, "activityB")
close(b[ok, 0], ((t >= 0.5) & (t < 1.5))[ok], 0, "activity of B")
)py");
}

// Checks in which frame a sensor's components are given and in which order a rotation matrix
// becomes columns.
TEST_F(ControlModels, FrameSensors) {
  // The two constant vectors agree for a frame turned by +90° about z: (1, 0, 0) in the world has
  // the components (0, -1, 0) there. The orientation is compared with the rotation of the plotted
  // angle, not of t, so that integration error stays out of it and 1e-14 can be asked; the angle
  // itself is compared with t separately, at 1e-8. The nine columns run row by row: for angle 0
  // they read 1, 0, 0, 0, 1, 0, 0, 0, 1.
  runModel(fixture("frame_sensors"));
  check(R"py(
f = h5py.File("FrameSensors.jvkh5", "r")
t, p = signal(f, "inO")
close(p, np.tile([0, -1, 0], (len(t), 1)), 1e-14, "in the turned frame")
_, p = signal(f, "inWorld")
close(p, np.tile([1, 0, 0], (len(t), 1)), 1e-14, "in the world")
_, phi = signal(f, "angle")
_, A = signal(f, "orientation")
c, s = np.cos(phi[:, 0]), np.sin(phi[:, 0])
z = np.zeros_like(c)
close(A, np.column_stack([c, -s, z, s, c, z, z, z, z + 1]), 1e-14, "rows of Rz")
close(phi[:, 0], t, 1e-8, "turning at 1 rad/s")
)py");
}

// Contact gap and joint force are read through sensors and compared with free fall and with a
// static weight.
TEST_F(ControlModels, InteractionSensors) {
  // The gap starts at 1 - 0.1 = 0.9 and follows free fall; the formula has no contact force and
  // would reach zero at t ≈ 0.43. The joint force is compared by its norm, 2 · 9.81 = 19.62, so
  // the check does not depend on the direction or order of the force components.
  runModel(fixture("interaction_sensors"));
  check(R"py(
f = h5py.File("InteractionSensors.jvkh5", "r")
t, g = signal(f, "gap")
close(g[:, 0], 1 - 9.81 / 2 * t**2 - 0.1, 1e-8, "gap y - r")
_, F = signal(f, "jointForce")
close(np.linalg.norm(F, axis=1), 2 * 9.81, 1e-8, "norm m g")
)py");
}

// Observers write to two files: the drawing rows go to the .glmrh5 file, the plotted signal
// columns to the .jvkh5 file, and both are checked.
TEST_F(ControlModels, Observers) {
  // A drawing row starts with the time. For the arrow, columns 1 to 3 are the position, 4 to 6 the
  // signal (t, 2t, 3t) and 7 the constant 0.5. For the chaser, columns 1 to 3 are the position and
  // 4 to 6 the angles, so the follower's row ends its turn with 0.5 in column 6. Terms such as 0 *
  // t + 1 only stretch a constant to the number of rows. Plot labels count components from 0.
  runModel(fixture("observers"));
  check(R"py(
g = h5py.File("Observers.glmrh5", "r")
a = drawing(g, "arrow/Signal")
t = a[:, 0]
close(a, np.column_stack([t, 0 * t, 0 * t, 0 * t, t, 2 * t, 3 * t, 0 * t + 0.5]), 1e-14, "arrow rows")
n = drawing(g, "norm/Signal")
close(n[:, 1:4], np.column_stack([t, 2 * t, 3 * t]), 1e-14, "at the position signal")
close(n[:, 7], 5, 1e-14, "absoluteValue")
c = drawing(g, "chaser/FrameChaser")
close(c, np.column_stack([t, 0 * t + 1, 0 * t + 2, 0 * t + 3, 0 * t, 0 * t, 0 * t, 0 * t]), 1e-14, "chaser rows")
c = drawing(g, "follower/FrameChaser")
close(c[:, 1:7], np.tile([1, 2, 0, 0, 0, 0.5], (len(t), 1)), 1e-14, "follows x, y and the turn, held at z = 0")
f = h5py.File("Observers.jvkh5", "r")
d = f["observers/arrow/data"]
assert labels(d) == ["time", "signal (0)", "signal (1)", "signal (2)"], labels(d)
)py");
}

// Loops through a state are no algebraic loops: they run, and sizes asked across them end.
TEST_F(ControlModels, LoopsThroughAState) {
  // Finishing at all is part of the test. The lag fed by its own output solves x' = -x from x = 1,
  // the spring-damper x' = 1 - x from 0. The same fixture, unchanged here, is the base of the
  // refused loops below.
  runModel(fixture("signal_loops"));
  check(R"py(
f = h5py.File("SignalLoops.jvkh5", "r")
t, x = signal(f, "lag")
close(x[:, 0], np.exp(-t), 1e-8, "lag fed by its output")
_, x = signal(f, "spring")
close(x[:, 0], 1 - np.exp(-t), 1e-8, "spring-damper fed by itself")
)py");
}

namespace {

using Variant = jorvak_test::ModelVariant;

// Each entry gives the test name, the fixture, the text to find, its replacement, the expected
// message and the expected location. The text to find must match the fixture character for
// character, including the line break and indentation in the entries that span two lines;
// reformatting a fixture breaks them. To add an element, the replacement repeats the text found,
// so the element already there stays. Errors raised while reading name the XML file, errors raised
// at initialisation name the element's path, such as /Link[lag].
const Variant variants[] = {
  {"sink without signal", "transfer_systems", R"(<ctl:ExternSignalSource name="source">)",
   R"(<ctl:ExternSignalSink name="sink"><ctl:inputSignal ref=""/></ctl:ExternSignalSink><ctl:ExternSignalSource name="source">)",
   "Signal is not given!", "/Link[sink]"},
  {"link sensor on a signal", "transfer_systems", R"(<ctl:ExternSignalSource name="source">)",
   R"(<ctl:MechanicalLinkForceSensor name="fs"><ctl:link ref="../Link[lag]"/></ctl:MechanicalLinkForceSensor><ctl:ExternSignalSource name="source">)",
   "Link is not a mechanichal link!", "/Link[fs]"},
  {"lag without input", "transfer_systems", R"(<ctl:inputSignal ref="../Link[one]"/>
        <ctl:systemMatrix>)",
   R"(<ctl:inputSignal ref=""/>
        <ctl:systemMatrix>)",
   "(LinearTransferSystem::init): input signal must be given", "/Link[lag]"},
  {"initial state of the wrong size", "transfer_systems", R"(<ctl:LinearTransferSystem name="lag">)",
   R"(<ctl:LinearTransferSystem name="lag"><ctl:initialState>[1;2]</ctl:initialState>)",
   "(Link::initz): size of x0 does not match, must be 1: the initial state given has 2 values, the link's state x 1.",
   "/Link[lag]"},
  {"input matrix too wide", "transfer_systems", "<ctl:inputMatrix>[1]</ctl:inputMatrix>",
   "<ctl:inputMatrix>[1,0]</ctl:inputMatrix>", "Number of columns of input matrix must be equal to input signal size: given 2, expected 1",
   "/Link[lag]"},
  {"non-square system matrix", "transfer_systems", "<ctl:systemMatrix>[-1]</ctl:systemMatrix>",
   "<ctl:systemMatrix>[-1,0]</ctl:systemMatrix>", "(LinearTransferSystem::init): system matrix must be square, not 1 x 2",
   "/Link[lag]"},
  {"source size not a number", "transfer_systems", "<ctl:sourceSize>2</ctl:sourceSize>",
   "<ctl:sourceSize>x</ctl:sourceSize>", "sourceSize", "transfer_systems.jorvak.xml:"},
  {"negative source size", "transfer_systems", "<ctl:sourceSize>2</ctl:sourceSize>",
   "<ctl:sourceSize>-1</ctl:sourceSize>", "sourceSize must be ≥ 0, not -1", "transfer_systems.jorvak.xml:"},
  {"negative damping not positive", "transfer_systems", "<ctl:frictionForce>2</ctl:frictionForce>",
   "<ctl:negativeDampingCoefficient>0</ctl:negativeDampingCoefficient><ctl:frictionForce>2</ctl:frictionForce>",
   "negativeDampingCoefficient must be > 0, not 0", "transfer_systems.jorvak.xml:"},
  {"spring-damper on a vector", "routing", R"(<ctl:SignalTimeDiscretization name="held">)",
   R"(<ctl:MasslessSpringDamper name="msd"><ctl:inputSignal ref="../Link[ab]"/><ctl:springStiffness>1</ctl:springStiffness><ctl:basicSpringForce>0</ctl:basicSpringForce><ctl:dampingCoefficient>1</ctl:dampingCoefficient></ctl:MasslessSpringDamper><ctl:SignalTimeDiscretization name="held">)",
   "(MasslessSpringDamper::init): input signal must be scalar, not of size 2", "/Link[msd]"},
  {"signal operation argument size", "routing", R"(<ctl:SignalTimeDiscretization name="held">)",
   R"(<ctl:SignalOperation name="op"><ctl:inputSignal ref="../Link[cde]"/><ctl:function><SymbolicFunction><definition>f([00000000-0000-0000-0000-00000000000a;00000000-0000-0000-0000-00000000000b])=[00000000-0000-0000-0000-00000000000a]</definition></SymbolicFunction></ctl:function></ctl:SignalOperation><ctl:SignalTimeDiscretization name="held">)",
   "(SignalOperation::init): size of input signal does not match argument size of function. Size of input signal "
   "is 3, size of argument is 2",
   "/Link[op]"},
  {"demultiplexer index beyond", "routing", "<ctl:indices>[2.7]</ctl:indices>", "<ctl:indices>[4]</ctl:indices>",
   "(Demultiplexer::init): index 4 (entry 1 of indices, counted from 1) does not select a component of the input "
   "signal of size 3",
   "/Link[truncated]"},
  {"switch on a vector", "events", R"(<ctl:controlInputSignal ref="../Link[control]"/>
        <ctl:rootFinding>)",
   R"(<ctl:controlInputSignal ref="../Link[pair]"/>
        <ctl:rootFinding>)",
   "Size of control input signal must be equal to 1", "/Link[switch]"},
  {"transition to nowhere", "state_machine", R"(destination="C")", R"(destination="D")",
   "(StateMachine::addTransition): destination not found. The state \"D\" is no state of the state machine ",
   "state_machine.jorvak.xml:"},
  {"state given twice", "state_machine", R"(<ctl:state name="C" value="2"/>)", R"(<ctl:state name="B" value="2"/>)",
   "(StateMachine::addState): the state \"B\" is given twice", "state_machine.jorvak.xml:"},
  {"sensor of an unknown state", "state_machine", R"(<ctl:state>"B"</ctl:state>)", R"(<ctl:state>"D"</ctl:state>)",
   "(StateMachineSensor::init): The state \"D\" is no state of the state machine /Link[machine] (its states: "
   "\"A\", \"B\", \"C\").",
   "/Link[activityB]"},
  {"unknown initial state", "state_machine", R"(threshold="1.5"/>)",
   R"(threshold="1.5"/><ctl:initialState>"E"</ctl:initialState>)",
   "(StateMachine::setInitialState): state not found. The state \"E\" is no state of the state machine "
   "/Link[machine]",
   "/Link[machine]"},
  {"state value not a number", "state_machine", R"(value="2")", R"(value="two")",
   "The attribute 'value' must be a number, not 'two'.", "state_machine.jorvak.xml:"},
  {"transition without signal", "state_machine", R"(destination="C" signal="../Link[time]")",
   R"(destination="C" signal="")", "(StateMachine::init): the transition from \"B\" to \"C\" has no signal",
   "/Link[machine]"},
  {"unknown selection", "state_machine", R"(<ctl:selection>"activity"</ctl:selection>)",
   R"(<ctl:selection>"activities"</ctl:selection>)", "(StateMachineSensor::init): selection unknown",
   "/Link[activityB]"},
  {"empty state", "state_machine", R"(<ctl:state>"B"</ctl:state>)", R"(<ctl:state></ctl:state>)",
   "'state' must be a quoted text such as \"A\", not ''.", "state_machine.jorvak.xml:"},
  {"single contact beyond", "interaction_sensors", R"(<ctl:contact ref="../Link[Impact]"/>)",
   R"(<ctl:contact ref="../Link[Impact]"/><ctl:singleContactNumber>2</ctl:singleContactNumber>)",
   "Single contact number out of range!", "/Link[gap]"},
  {"joint force without inverse kinetics", "interaction_sensors", "<inverseKinetics>1</inverseKinetics>",
   "<inverseKinetics>0</inverseKinetics>",
   "(RigidBodyJointForceSensor::init): the rigid body /Object[Rod] has no inverse-kinetics joint", "/Link[jointForce]"},
  {"joint force number beyond", "interaction_sensors", R"(<ctl:object ref="../Object[Rod]"/>)",
   R"(<ctl:object ref="../Object[Rod]"/><ctl:jointForceNumber>5</ctl:jointForceNumber>)",
   "(RigidBodyJointForceSensor::init): force number 5 is beyond the ", "/Link[jointForce]"},
  {"arrow of a short signal", "observers", R"(<ctl:signal ref="../Link[three]"/>)",
   R"(<ctl:signal ref="../Link[empty]"/>)",
   "(SignalObserver::init): the arrow reads component 2 (counted from 0) of the signal /Link[empty], which has size 0",
   "/Observer[arrow]"},
  {"chaser constant not a number", "observers", "<ctl:constantX>1</ctl:constantX>", "<ctl:constantX>nan</ctl:constantX>",
   "constantX must be finite, not nan", "observers.jorvak.xml:53:"},
  {"chaser on an empty signal", "observers", "<ctl:constantZ>3</ctl:constantZ>",
   R"(<ctl:constantZ>3</ctl:constantZ><ctl:signalX ref="../Link[empty]"/>)",
   "(FrameChaserObserver::init): a coordinate reads component 0 (counted from 0) of the signal /Link[empty], which "
   "has size 0",
   "/Observer[chaser]"},
};

// Signals that read their own current value: refused at initialisation, naming the cycle in
// reading order from the signal that closed it.
const char *const loopMark = "<!-- loop -->";
// A std::string, so that the entries below can append to it with +, which two literals cannot. It
// must stay above the table, because objects at namespace scope in one file are initialised in the
// order of their definition.
const std::string loopHead = "(Signal::init): algebraic loop: each of the signals ";
// Each replacement takes the place of the marker comment in the fixture. A signal that reads
// itself appears twice, as in /Link[mux] -> /Link[mux]. In the loop of three, held reads first,
// first reads out and out reads held, so the message runs held, first, out, held, and the location
// is held although first stands first in the XML. The transfer system closes a loop only through
// its feedthrough matrix [0.5]; without one its output depends on the state alone.
const Variant loops[] = {
  {"multiplexer fed by itself", "signal_loops", loopMark,
   R"(<ctl:Multiplexer name="mux"><ctl:inputSignal ref="../Link[lag]"/><ctl:inputSignal ref="../Link[mux]"/></ctl:Multiplexer>)",
   loopHead + "/Link[mux] -> /Link[mux] reads the current value of the next", "/Link[mux]"},
  {"demultiplexer fed by itself", "signal_loops", loopMark,
   R"(<ctl:Demultiplexer name="demux"><ctl:inputSignal ref="../Link[demux]"/><ctl:indices>[1]</ctl:indices></ctl:Demultiplexer>)",
   loopHead + "/Link[demux] -> /Link[demux] reads", "/Link[demux]"},
  {"time discretisation fed by itself", "signal_loops", loopMark,
   R"(<ctl:SignalTimeDiscretization name="held"><ctl:inputSignal ref="../Link[held]"/></ctl:SignalTimeDiscretization>)",
   loopHead + "/Link[held] -> /Link[held] reads", "/Link[held]"},
  {"feedthrough fed by itself", "signal_loops", loopMark,
   R"(<ctl:LinearTransferSystem name="direct"><ctl:inputSignal ref="../Link[direct]"/><ctl:systemMatrix>[-1]</ctl:systemMatrix><ctl:inputMatrix>[1]</ctl:inputMatrix><ctl:outputMatrix>[1]</ctl:outputMatrix><ctl:feedthroughMatrix>[0.5]</ctl:feedthroughMatrix></ctl:LinearTransferSystem>)",
   loopHead + "/Link[direct] -> /Link[direct] reads", "/Link[direct]"},
  {"function sensor of its own signal", "signal_loops", loopMark,
   R"(<ctl:FunctionSensor name="echo"><ctl:function><ctl:SignalFunction><ctl:returnSignal ref="../../Link[echo]"/></ctl:SignalFunction></ctl:function></ctl:FunctionSensor>)",
   loopHead + "/Link[echo] -> /Link[echo] reads", "/Link[echo]"},
  {"loop of three", "signal_loops", loopMark,
   R"(<ctl:Demultiplexer name="first"><ctl:inputSignal ref="../Link[out]"/><ctl:indices>[1]</ctl:indices></ctl:Demultiplexer>
      <ctl:ExternSignalSink name="out"><ctl:inputSignal ref="../Link[held]"/></ctl:ExternSignalSink>
      <ctl:SignalTimeDiscretization name="held"><ctl:inputSignal ref="../Link[first]"/></ctl:SignalTimeDiscretization>)",
   loopHead + "/Link[held] -> /Link[first] -> /Link[out] -> /Link[held] reads", "/Link[held]"},
};

// One fixture class serves both the variants and the algebraic loops, as both expect the same kind
// of failure.
class ControlModelErrors : public jorvak_test::ModelVariantTest {
 protected:
  // googletest creates the fixture anew for each parameter without arguments, so the program's
  // path, a macro set by the build, is handed to the base class here.
  ControlModelErrors() : ModelVariantTest(RUNNER_PROGRAM) {}
};

} // namespace

// The parameter's model only selects the fixture file to be varied; the replacement and the
// expected texts come from the same parameter.
TEST_P(ControlModelErrors, EndWithALocatedMessage) { expectVariantFails(fixture(GetParam().model)); }

// The names generated from the entries must be unique within one table, so a new entry needs a
// name of its own.
INSTANTIATE_TEST_SUITE_P(Variants, ControlModelErrors, ::testing::ValuesIn(variants), jorvak_test::modelVariantName);
// A second instantiation of the same suite needs a different prefix; it keeps the loop tests apart
// in the test names and lets a filter select them alone.
INSTANTIATE_TEST_SUITE_P(AlgebraicLoops, ControlModelErrors, ::testing::ValuesIn(loops), jorvak_test::modelVariantName);

namespace {

// Values no transfer system can mean, refused at their line: status 1, never a signal.
const Variant refusedValues[] = {
  {"negative spring stiffness", "transfer_systems", "<ctl:springStiffness>1<", "<ctl:springStiffness>-1<",
   "springStiffness must be ≥ 0, not -1", "transfer_systems.jorvak.xml:34"},
  {"negative friction force", "transfer_systems", "<ctl:frictionForce>2<", "<ctl:frictionForce>-2<",
   "frictionForce must be ≥ 0, not -2", "transfer_systems.jorvak.xml:43"},
  {"stops reversed", "transfer_systems", "<ctl:maximalPositionValue>0.5<",
   "<ctl:minimalPositionValue>1</ctl:minimalPositionValue><ctl:maximalPositionValue>0.5<",
   "minimalPositionValue (1) must not be greater than maximalPositionValue (0.5)", "transfer_systems.jorvak.xml:50"},
};

// A class of its own, because googletest runs every test body of a suite with every parameter of
// that suite: sharing ControlModelErrors would run these values through the weaker check too, and
// the other tables through this stricter one.
class ControlRefusedValues : public jorvak_test::ModelVariantTest {
 protected:
  ControlRefusedValues() : ModelVariantTest(RUNNER_PROGRAM) {}
};

} // namespace

// Takes the fixture directory rather than one file. The expected locations include line numbers,
// so adding or removing a line above those elements in transfer_systems.jorvak.xml means updating
// the table; the replacements themselves stay on one line and shift nothing. The texts to find end
// with "<" so that a value such as 1 cannot match the start of a longer number. With the stops, a
// minimum of 1 is put before the maximum of 0.5, which makes the range empty.
TEST_P(ControlRefusedValues, AtTheirElementWithStatusOne) { expectVariantRefused(CONTROL_FIXTURE_DIR); }

// The prefix only has to differ from others of this suite, so it may be as short as this.
INSTANTIATE_TEST_SUITE_P(Values, ControlRefusedValues, ::testing::ValuesIn(refusedValues),
                         jorvak_test::modelVariantName);
