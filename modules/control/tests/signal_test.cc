// Control elements built in code inside a small system: which signals an evaluation reads,
// the events of root-finding elements, the writes of external sources, the refusals of
// reads beyond a signal and of wrong function results, and that an evaluation of a chain
// of lags allocates nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "kernel/core/jorvak_error.h"
#include "kernel/core/object_factory.h"
#include "kernel/functions/composite_function.h"
#include "kernel/functions/constant_function.h"
#include "kernel/links/kinetic_excitation.h"
#include "modules/control/link_sensors.h"
#include "modules/control/object_sensors.h"
#include "modules/control/signal_function.h"
#include "modules/control/signal_routing.h"
#include "modules/control/state_machine.h"
#include "modules/control/switch_duration.h"
#include "modules/control/transfer_systems.h"
#include "modules/control/tyre_sensors.h"
#include "kernel/links/tyre_contact.h"
#include "kernel/tyres/tyre_model.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/function_fixture.h"
#include "testsupport/kernel_test_objects.h"
#include "xmlhelper/dom.h"

using namespace JorvakControl;
using talvix::MatV;
using talvix::VecV;

namespace {

// A signal of the time t: (t, 2t, 3t, ...) of the given size, counting its updates.
class TimeSignal : public Signal {
 public:
  TimeSignal(const std::string &name, int n_ = 1) : Signal(name), n(n_) {}
  int getSignalSize() const override { return n; }
  void updateSignal() override {
    ++updates;
    for (int i = 0; i < n; ++i) s(i) = (i + 1) * getTime();
    upds = false;
  }
  int n;
  int updates{0};
};

// A function of two vectors whose result has a size of the test's choice.
class SizedResult : public Jorvak::Function<VecV(VecV, VecV)> {
 public:
  SizedResult(int declared_, int returned_) : declared(declared_), returned(returned_) {}
  std::pair<int, int> getRetSize() const override { return {declared, 1}; }
  int getArg1Size() const override { return declared; }
  int getArg2Size() const override { return 1; }
  VecV operator()(const VecV &, const VecV &) override { return VecV(returned); }
  int declared, returned;
};

// x' = s - x of a scalar state, s read through a signal function this function owns (its
// child, as a composite function's).
class FedBack : public Jorvak::Function<VecV(VecV, VecV)> {
 public:
  explicit FedBack(Signal *s) : read(new SignalFunction<VecV(double)>(s)) { read->setParent(this); }
  ~FedBack() override { delete read; }
  std::pair<int, int> getRetSize() const override { return {1, 1}; }
  int getArg1Size() const override { return 1; }
  int getArg2Size() const override { return 1; }
  VecV operator()(const VecV &x, const VecV &) override { return VecV(1, talvix::INIT, (*read)(0.)(0) - x(0)); }
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override {
    Jorvak::Function<VecV(VecV, VecV)>::init(stage, config);
    read->init(stage, config);
  }
  SignalFunction<VecV(double)> *read;
};

// The message of the kernel error that f raises ("" when it raises none).
template <class F>
std::string errorOf(F &&f) {
  try {
    f();
  } catch (const Jorvak::JorvakError &e) {
    return e.getErrorMessage();
  }
  return "";
}

MatV mat(int r, int c, double v) { return MatV(r, c, talvix::INIT, v); }

struct System {
  std::unique_ptr<jorvak_test::EventSystem> sys = std::make_unique<jorvak_test::EventSystem>("S");
  template <class T>
  T *add(T *link) {
    sys->addLink(link);
    return link;
  }
};

} // namespace

// An output without feedthrough reads no input; with it, the input once per evaluation.
TEST(ControlTransferSystems, OutputReadsTheInputOnlyWithFeedthrough) {
  System s;
  auto *u = s.add(new TimeSignal("u"));
  auto *lag = s.add(new LinearTransferSystem("lag"));
  lag->setInputSignal(u);
  lag->setSystemMatrix(mat(1, 1, -1));
  lag->setInputMatrix(mat(1, 1, 1));
  auto *ft = s.add(new LinearTransferSystem("ft"));
  ft->setInputSignal(u);
  ft->setSystemMatrix(mat(1, 1, -1));
  ft->setInputMatrix(mat(1, 1, 1));
  ft->setFeedthroughMatrix(mat(1, 1, 2));
  auto *nl = s.add(new NonlinearTransferSystem("nl"));
  nl->setInputSignal(u);
  nl->setSystemFunction(new SizedResult(1, 1));
  auto *msd = s.add(new MasslessSpringDamper("msd"));
  msd->setInputSignal(u);
  msd->setDampingCoefficient(1);
  s.sys->initialize();

  s.sys->setTime(0.5);
  s.sys->resetUpToDate();
  u->updates = 0;
  lag->evalSignal();
  nl->evalSignal();
  msd->evalSignal();
  EXPECT_EQ(u->updates, 0) << "outputs without feedthrough read their input";
  EXPECT_DOUBLE_EQ(ft->evalSignal()(0), 2 * 0.5);
  EXPECT_EQ(u->updates, 1);
  ft->evalSignal();
  lag->evalSignal();
  EXPECT_EQ(u->updates, 1) << "one update per signal and evaluation";
}

// Signals read through signal functions, however deep inside the functions a signal owns,
// close an algebraic loop when the function gives the current value: refused at
// initialisation (before any size is asked round the loop), naming the cycle. Through a
// state (a system function) the same read is no loop and runs.
TEST(ControlSignalLoops, ReadsThroughOwnedFunctionsAreChecked) {
  using Composite = Jorvak::CompositeFunction<VecV(VecV(double))>;
  struct Case {
    const char *name;
    // Builds the model into s; returns the signal of the loop to evaluate.
    std::function<Signal *(System &s)> build;
    const char *loop;  // the refusal's cycle, empty: no loop
  };
  const Case cases[] = {
      {"output function reads the transfer system",
       [](System &s) -> Signal * {
         auto *u = s.add(new TimeSignal("u"));
         auto *nl = s.add(new NonlinearTransferSystem("nl"));
         nl->setInputSignal(u);
         nl->setSystemFunction(new SizedResult(1, 1));
         nl->setOutputFunction(new SignalFunction<VecV(VecV, VecV)>(nl));
         return nl;
       },
       "/Link[nl] -> /Link[nl]"},
      {"signal function inside a composite function of a sensor",
       [](System &s) -> Signal * {
         auto *u = s.add(new TimeSignal("u"));
         auto *echo = s.add(new FunctionSensor("echo"));
         echo->setFunction(new Composite(new SignalFunction<VecV(VecV)>(u), new SignalFunction<VecV(double)>(echo)));
         return echo;
       },
       "/Link[echo] -> /Link[echo]"},
      {"signal functions two deep in an operation, through a second signal",
       [](System &s) -> Signal * {
         auto *u = s.add(new TimeSignal("u"));
         auto *op = s.add(new SignalOperation("op"));
         auto *sensor = s.add(new FunctionSensor("sensor"));
         sensor->setFunction(new SignalFunction<VecV(double)>(op));
         op->addInputSignal(u);
         using Outer = Jorvak::CompositeFunction<VecV(VecV(VecV))>;
         op->setFunction(new Outer(new SignalFunction<VecV(VecV)>(u),
                                   new Outer(new SignalFunction<VecV(VecV)>(u), new SignalFunction<VecV(VecV)>(sensor))));
         return op;
       },
       "/Link[op] -> /Link[sensor] -> /Link[op]"},
      {"system function reads the transfer system (through its state)",
       [](System &s) -> Signal * {
         auto *nl = s.add(new NonlinearTransferSystem("nl"));
         nl->setInputSignal(s.add(new TimeSignal("u")));
         nl->setSystemFunction(new FedBack(nl));
         return nl;
       },
       ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    System s;
    Signal *sig = c.build(s);
    const std::string message = errorOf([&] { s.sys->initialize(); });
    if (*c.loop) {
      EXPECT_EQ(message.rfind("(Signal::init): algebraic loop: each of the signals " + std::string(c.loop) +
                                  " reads the current value of the next",
                              0),
                0u)
        << message;
      continue;
    }
    ASSERT_EQ(message, "");
    s.sys->setTime(0.5);
    s.sys->resetUpToDate();
    EXPECT_EQ(sig->evalSignal().size(), 1);
  }
}

// A loop through an element that is no signal (a sensor of the force that a link computes from
// the sensor's value) is refused at its first evaluation, naming the signal, instead of
// overflowing the stack; an error in between leaves the signal evaluable again.
TEST(ControlSignalLoops, ReadOfTheOwnValueWhileComputingItIsRefused) {
  System s;
  auto *push = s.add(new Jorvak::KineticExcitation("push"));
  auto *sensor = s.add(new GeneralizedForceSensor("sensor"));
  push->connect(s.sys->getFrameI());
  push->setForceDirection(talvix::Mat3xV(1, talvix::INIT, 1.));
  push->setForceFunction(new SignalFunction<VecV(double)>(sensor));
  sensor->setLink(push);
  s.sys->initialize();
  s.sys->setTime(0.5);
  s.sys->resetUpToDate();
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(errorOf([&] { sensor->evalSignal(); }).rfind("(Signal::evalSignal): algebraic loop: the signal /Link[sensor] "
                                                             "reads its own current value while it computes it",
                                                             0),
              0u);
}

// A system function whose result has another size than the state is refused, naming it.
TEST(ControlTransferSystems, WrongSizedFunctionResultIsRefused) {
  System s;
  auto *u = s.add(new TimeSignal("u"));
  auto *nl = s.add(new NonlinearTransferSystem("nl"));
  nl->setInputSignal(u);
  nl->setSystemFunction(new SizedResult(2, 3));
  s.sys->initialize();
  const std::string message = errorOf([&] { s.sys->evalzd(); });
  EXPECT_NE(message.find("the system function /Link[nl]/Function[SystemFunction] returned 3 values for a state of size 2"),
            std::string::npos)
    << message;
}

// The massless spring-damper without negativeDampingCoefficient moves back with d+.
TEST(ControlTransferSystems, SpringDamperUsesTheDampingCoefficientForNegativeForces) {
  System s;
  auto *u = s.add(new TimeSignal("u"));
  auto *msd = s.add(new MasslessSpringDamper("msd"));
  msd->setInputSignal(u);
  msd->setSpringStiffness(1);
  msd->setDampingCoefficient(2);
  msd->setNegativeFrictionForce(0);
  s.sys->initialize();
  s.sys->setTime(-1);
  s.sys->resetUpToDate();
  EXPECT_DOUBLE_EQ(s.sys->evalzd()(0), -0.5) << "F = -1 over d- = d+ = 2";
}

// Root finding: one event at each crossing of cos 2πt, and the output follows only the
// events; without root finding the switch has no stop-vector entry.
TEST(ControlSwitchAndDuration, RootFindingSwitchesAtTheCrossingsOnly) {
  class Cosine : public TimeSignal {
   public:
    using TimeSignal::TimeSignal;
    void updateSignal() override {
      s(0) = std::cos(2 * M_PI * getTime());
      upds = false;
    }
  };
  for (bool rootFinding : {true, false}) {
    SCOPED_TRACE(rootFinding);
    System s;
    auto *c = s.add(new Cosine("c"));
    auto *one = s.add(new TimeSignal("one"));
    auto *clock = s.add(new LinearTransferSystem("clock")); // a state to integrate
    clock->setInputSignal(one);
    clock->setSystemMatrix(mat(1, 1, -1));
    clock->setInputMatrix(mat(1, 1, 1));
    auto *sw = s.add(new Switch("sw"));
    sw->setFirstDataInputSignal(one);
    sw->setSecondDataInputSignal(c);
    sw->setControlInputSignal(c);
    sw->setRootFinding(rootFinding);
    s.sys->initialize();
    jorvak_test::runDOPRI5(*s.sys, 1, 0.1, 1e-10);
    if (rootFinding) {
      ASSERT_EQ(s.sys->shiftTimes.size(), 2u);
      EXPECT_NEAR(s.sys->shiftTimes[0], 0.25, 1e-8);
      EXPECT_NEAR(s.sys->shiftTimes[1], 0.75, 1e-8);
    } else
      EXPECT_TRUE(s.sys->shiftTimes.empty());
  }
}

// Reads beyond a signal are refused at initialisation, naming the index and the size.
TEST(ControlSignalRouting, ReadsBeyondASignalAreRefused) {
  struct Case {
    const char *what;
    std::function<void(System &, Signal *)> build;
    std::string message;
  };
  const Case cases[] = {
    {"demultiplexer index",
     [](System &s, Signal *in) {
       auto *d = s.add(new Demultiplexer("d"));
       d->setInputSignal(in);
       d->setIndices({0, 3});
     },
     "(Demultiplexer::init): index 4 (entry 2 of indices, counted from 1) does not select a component of the "
     "input signal of size 3"},
    {"duration control of size 0",
     [](System &s, Signal *) {
       auto *d = s.add(new Duration("d"));
       d->setInputSignal(s.add(new TimeSignal("empty", 0)));
     },
     "(Duration::init): the control reads component 0 (counted from 0) of the signal /Link[empty], which has size 0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    System s;
    c.build(s, s.add(new TimeSignal("in", 3)));
    EXPECT_EQ(errorOf([&] { s.sys->initialize(); }), c.message);
  }
}

// A scalar signal function reads component 0: a signal without components is refused.
TEST(ControlSignalRouting, ScalarSignalFunctionRefusesAnEmptySignal) {
  System s;
  auto *empty = s.add(new TimeSignal("empty", 0));
  s.sys->initialize();
  SignalFunction<double(double)> f(empty);
  f.setParent(s.sys.get());
  f.init(Jorvak::Element::resolveStringRef, {});
  EXPECT_EQ(errorOf([&] { f.init(Jorvak::Element::unknownStage, {}); }),
            "(SignalFunction::init): the scalar function reads component 0 of the signal /Link[empty], which has size 0");
  SignalFunction<VecV(double)> g(empty);
  g.setParent(s.sys.get());
  EXPECT_EQ(errorOf([&] { g.init(Jorvak::Element::unknownStage, {}); }), "") << "a vector function reads all";
}

// The state machine refuses a current state index that is none of its states.
TEST(ControlStateMachines, StateIndexOutsideTheStatesIsRefused) {
  // As a state file can set it.
  struct Restored : StateMachine {
    using StateMachine::StateMachine;
    void setCurrentIndex(double i) { curis(0) = i; }
  };
  System s;
  auto *sm = s.add(new Restored("sm"));
  sm->addState("A", 0);
  sm->addState("B", 1);
  s.sys->initialize();
  sm->setCurrentIndex(5);
  s.sys->resetUpToDate();
  EXPECT_EQ(errorOf([&] { sm->evalSignal(); }),
            "(StateMachine::getCurrentState): the current state index 5.000000 is not one of the 2 states (from a "
            "state file?)");
}

// Written values must have the size of the source; the message names both sizes.
TEST(ControlExternSignalSource, SetSignalRefusesAnotherSize) {
  System s;
  auto *src = s.add(new ExternSignalSource("src"));
  src->setSourceSize(2);
  s.sys->initialize();
  src->setSignal(VecV({1, 2}));
  EXPECT_EQ(errorOf([&] { src->setSignal(VecV({1, 2, 3})); }),
            "(ExternSignalSource::setSignal): a value of size 3 written to a source of size 2");
  EXPECT_DOUBLE_EQ(src->evalSignal()(1), 2) << "the refused write changed nothing";
}

// A rigid-body sensor on another object.
TEST(ControlSensors, JointSensorRefusesAnObjectThatIsNoRigidBody) {
  System s;
  auto *o = new jorvak_test::SizedObject("o", 1, 1);
  s.sys->addObject(o);
  auto *f = s.add(new RigidBodyJointForceSensor("f"));
  f->setObject(o);
  EXPECT_EQ(errorOf([&] { s.sys->initialize(); }), "Object is not a rigid body!");
}

// A control element name in the kernel namespace is no registered element.
TEST(ControlVocabulary, ControlNamesInTheKernelNamespaceAreNotFound) {
  try {
    delete Jorvak::ObjectFactory::createAndInit<Signal>(
      jorvak_test::parseFunctionElement("<j:Multiplexer/>", jorvak_test::Schema::skip));
    ADD_FAILURE() << "created";
  } catch (const Plexary::DOMEvalException &e) {
    EXPECT_NE(std::string(e.what()).find("No objects of name {" + std::string(Plexary::jorvakURI) +
                                         "}Multiplexer registred"),
              std::string::npos)
      << e.what();
  }
}

// An evaluation of the state derivative through a chain of lags, and of the signals that
// copy into their value (multiplexer, demultiplexer, switch, sink), allocates nothing.
TEST(ControlTransferSystems, EvaluationsThatCopyAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  System s;
  Signal *u = s.add(new TimeSignal("u")), *in = u;
  for (int i = 0; i < 20; ++i) {
    auto *lag = s.add(new LinearTransferSystem("lag" + std::to_string(i)));
    lag->setInputSignal(in);
    lag->setSystemMatrix(mat(1, 1, -1));
    lag->setInputMatrix(mat(1, 1, 1));
    in = lag;
  }
  auto *mux = s.add(new Multiplexer("mux"));
  mux->addInputSignal(u);
  mux->addInputSignal(in);
  auto *demux = s.add(new Demultiplexer("demux"));
  demux->setInputSignal(mux);
  demux->setIndices({1, 0});
  auto *sw = s.add(new Switch("sw"));
  sw->setFirstDataInputSignal(mux);
  sw->setSecondDataInputSignal(demux);
  sw->setControlInputSignal(in);
  auto *sink = s.add(new ExternSignalSink("sink"));
  sink->setInputSignal(sw);
  s.sys->initialize();
  s.sys->setState(s.sys->evalz0());
  auto evaluate = [&](double t) {
    s.sys->setTime(t);
    s.sys->resetUpToDate();
    s.sys->evalzd();
    sink->evalSignal();
  };
  evaluate(0);
  const long n = jorvak_test::allocationsOf([&] {
    for (int k = 1; k <= 10; ++k) evaluate(0.1 * k);
  });
  EXPECT_EQ(n, 0);
  EXPECT_EQ(sink->getSignal()(0), 1.0) << "the control is not below 0: the first input, u(1)";
}

// The tyre model sensor passes the model's data on, and refuses data of another size than the
// model declares; a contact frame number other than 1 or 2 is refused at reading.
TEST(ControlSensors, TyreSensors) {
  class Model : public Jorvak::TyreModel {
   public:
    int getDataSize() const override { return 8; }
    VecV getData() const override {
      VecV d(returned);
      for (int i = 0; i < returned; ++i) d(i) = i + getTime();
      return d;
    }
    int returned{8};
    bool motorcycleKinematics() const override { return false; }
    VecV getContourParameters() const override { return VecV(); }
    double evalFreeRadius() override { return 0.3; }
  };
  System s;
  Jorvak::TyreContact contact("contact");
  auto *model = new Model;
  contact.setTyreModel(model);
  model->setDynamicSystemSolver(s.sys.get());
  auto *sensor = s.add(new TyreModelSensor("data"));
  sensor->setTyreContact(&contact);
  s.sys->initialize();
  s.sys->setTime(0.5);
  s.sys->resetUpToDate();
  const VecV &v = sensor->evalSignal();
  ASSERT_EQ(v.size(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v(i), i + 0.5);
  model->returned = 9;
  s.sys->resetUpToDate();
  EXPECT_NE(errorOf([&] { sensor->evalSignal(); })
              .find("(TyreModelSensor::updateSignal): the tyre model of " + contact.getPath() +
                    " returned 9 values, its data size is 8"),
            std::string::npos);

  const std::string ns = Plexary::jorvakControlURI;
  for (const char *number : {"0", "3"}) {
    try {
      delete Jorvak::ObjectFactory::createAndInit<Signal>(jorvak_test::parseFunctionElement(
        "<TyreContactPositionSensor xmlns=\"" + ns + "\" name=\"p\"><tyreContact ref=\"x\"/><positionNumber>" + number +
          "</positionNumber></TyreContactPositionSensor>",
        jorvak_test::Schema::skip));
      ADD_FAILURE() << number << " accepted";
    } catch (const std::exception &e) {
      EXPECT_NE(std::string(e.what()).find("positionNumber must lie in [1, 2], not " + std::string(number)),
                std::string::npos)
        << e.what();
    }
  }
}
