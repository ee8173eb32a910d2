// Refusals of hydraulic elements read from XML or built in code: sensors without their line
// or node, an unknown ansatz-function set, and leakages without state at rigid nodes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "modules/control/signal.h"
#include "modules/hydraulics/elastic_line_galerkin.h"
#include "modules/hydraulics/hydraulic_sensors.h"
#include "modules/hydraulics/leakage_pressure_losses.h"
#include "modules/hydraulics/leakages_without_state.h"
#include "modules/hydraulics/prescribed_flow_lines.h"
#include "modules/hydraulics/rigid_nodes.h"
#include "modules/hydraulics/tests/hydraulic_test_system.h"
#include "testsupport/function_fixture.h"

using namespace JorvakHydraulics;

namespace {

// Adds nothing to its base; it gives these tests a suite name of their own.
class Refusals : public hydraulics_test::HydraulicXml {};

// What the system's initialisation raises, whole (path and location included); a failure of
// the test when it accepts the system.
std::string initializationError(jorvak_test::EventSystem &sys) {
  try {
    sys.initialize();
    // ADD_FAILURE lets the function go on to its return. FAIL would not compile here, because it
    // returns without a value from a function that returns a string.
    ADD_FAILURE() << "accepted";
  } catch (const std::exception &e) {
    return e.what();
  }
  return "";
}

TEST_F(Refusals, SensorWithoutItsLineOrNode) {
  struct Case {
    const char *xml, *message;
  };
  // The flow sensor has a reference that is empty, the pressure sensor an element with no
  // reference at all. Both are made by the factory without error, and the refusal comes when the
  // system is initialised.
  for (const Case &c : {Case{"<h:FlowSensor name=\"flow\"><h:hline ref=\"\"/></h:FlowSensor>", "has no line to measure"},
                        Case{"<h:PressureSensor name=\"pressure\"><h:hnode/></h:PressureSensor>", "has no node to measure"}}) {
    SCOPED_TRACE(c.xml);
    auto sys = hydraulics_test::fluidSystem();
    sys->addLink(make<Jorvak::Link>(c.xml));
    const std::string m = initializationError(*sys);
    EXPECT_NE(m.find(c.message), std::string::npos) << m;
    // The path in the message must lead to the link, so that a user can tell which sensor is
    // meant.
    EXPECT_NE(m.find("Link["), std::string::npos) << "names the sensor: " << m;
  }
}

// Values that the lines and nodes divide by: refused at initialisation as an error of the
// element (its path, and its file and line when read from XML), never a run on infinities.
TEST_F(Refusals, ValuesTheNetworkDividesBy) {
  // LENGTH is a placeholder that withLength replaces; everything else in the element stays the
  // same for each case.
  const std::string variational =
    "<h:ElasticLineVariational name=\"modal\"><h:initialPressure>1e5</h:initialPressure><h:fracAir>0</h:fracAir>"
    "<h:diameter>0.01</h:diameter><h:length>LENGTH</h:length><h:relativePlotPoints>[0.5]</h:relativePlotPoints>"
    "<h:numberOfAnsatzFunctions>2</h:numberOfAnsatzFunctions></h:ElasticLineVariational>";
  const auto withLength = [&](const char *length) {
    // Works on a copy, so the template still holds its placeholder for the next case.
    std::string xml = variational;
    xml.replace(xml.find("LENGTH"), 6, length);
    return xml;
  };
  struct Case {
    const char *name;
    // Fills a fresh system with the faulty model but does not initialise it; the loop below does
    // that and collects the error.
    std::function<void(jorvak_test::EventSystem &)> build;
    const char *message;
    const char *where;  // the location of an element read from XML, or empty
  };
  // The two length cases include the line break and the path, so the message must be followed
  // directly by the element's place in the model. The path uses the name modal from the XML. Zero
  // and a negative length are both tried, because the rule is > 0 and the refused value is quoted.
  const Case cases[] = {
      {"elastic line of length zero",
       [&](jorvak_test::EventSystem &sys) { sys.addObject(make<Jorvak::Object>(withLength("0"))); },
       "length must be > 0, not 0\n(At Jorvak element /Object[modal])", "model.xml:1"},
      {"elastic line of negative length",
       [&](jorvak_test::EventSystem &sys) { sys.addObject(make<Jorvak::Object>(withLength("-1"))); },
       "length must be > 0, not -1\n(At Jorvak element /Object[modal])", "model.xml:1"},
      {"network built in code without a bulk modulus",
       [](jorvak_test::EventSystem &sys) {
         // The modulus is set to 0 before initialize, where the check is made. The feed and the
         // elastic node then form a small network that is otherwise complete.
         static_cast<HydraulicEnvironment *>(sys.findEnvironment(typeid(HydraulicEnvironment)))->setBasicBulkModulus(0);
         auto *feed = new ConstrainedLine("feed");
         feed->setQFunction(new Jorvak::ConstantFunction<double(double)>(1e-4));
         sys.addObject(feed);
         auto *node = new ElasticNode("node");
         node->setVolume(1e-3);
         node->setp0(1e5);
         node->addInFlow(feed);
         sys.addLink(node);
       },
       "basicBulkModulus of the hydraulic environment must be > 0, not 0", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own system, so neither its elements nor a changed environment reach the
    // next one.
    auto sys = hydraulics_test::fluidSystem();
    c.build(*sys);
    const std::string m = initializationError(*sys);
    EXPECT_NE(m.find(c.message), std::string::npos) << m;
    EXPECT_NE(m.find(c.where), std::string::npos) << m;
  }
}

TEST_F(Refusals, UnknownAnsatzFunctionSet) {
  // The set is refused while the factory reads the element, so no system is needed. The error must
  // quote the unknown name and be tied to the Chebyshev element itself.
  EXPECT_EQ(jorvak_test::factoryErrorMismatch(
                [&] {
                  make<Jorvak::Object>(
                      "<h:ElasticLineGalerkin name=\"l\"><h:initialPressure>1e5</h:initialPressure><h:fracAir>0</h:fracAir>"
                      "<h:heightDifference>0</h:heightDifference><h:dLehr>0</h:dLehr><h:diameter>0.01</h:diameter>"
                      "<h:length>1</h:length><h:AnsatzFunction><h:Chebyshev/><h:order>2</h:order></h:AnsatzFunction>"
                      "<h:relativePlotPoints>[0.5]</h:relativePlotPoints></h:ElasticLineGalerkin>");
                },
                "Unknown ansatz-function set 'Chebyshev'", "Chebyshev"),
            "");
}

TEST_F(Refusals, LeakageWithoutStateAtARigidNode) {
  struct Case {
    bool rigidFrom, rigidTo;
    const char *message;
  };
  // The first two cases make one end rigid and show that the message names that end. With both
  // ends rigid the from side is reported.
  for (const Case &c : {Case{true, false, "pFrom is of setValued type. not valid for dimensionless lines."},
                        Case{false, true, "pTo is of setValued type. not valid for dimensionless lines."},
                        Case{true, true, "pFrom is of setValued type."}}) {
    auto sys = hydraulics_test::fluidSystem();
    auto *gap = new PlaneLeakage0DOF("gap");
    gap->setLength(0.01);
    gap->setPlaneLeakagePressureLoss(new PlaneLeakagePressureLoss);
    sys->addObject(gap);
    // The cast gives both branches of the conditional the common type HNode pointer.
    HNode *from = c.rigidFrom ? static_cast<HNode *>(new RigidNode("from"))
                              : hydraulics_test::pressureNode(*sys, "from", 1e5);
    HNode *to = c.rigidTo ? static_cast<HNode *>(new RigidNode("to")) : hydraulics_test::pressureNode(*sys, "to", 1e5);
    // pressureNode has already added its node to the system, so that node has a parent. A rigid
    // node made here has none yet and is added now; the check keeps a node from being added twice.
    for (HNode *n : {from, to})
      if (!n->getParent()) sys->addLink(n);
    from->addOutFlow(gap);
    to->addInFlow(gap);
    try {
      // The gap is connected at both ends by now, so the kind of its nodes is known when
      // initialize checks it.
      sys->initialize();
      ADD_FAILURE() << "accepted";
    } catch (const std::exception &e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Without a hydraulic environment the solver's default one has zero data.
TEST(FluidSensors, DefaultEnvironmentReadsZero) {
  // Built directly rather than with fluidSystem, which would bring a fluid with it.
  jorvak_test::EventSystem sys("NoFluid");
  sys.setMessageStreamActive(talvix::Atom::Info, false);
  auto *T = new TemperatureSensor("T");
  sys.addLink(T);
  sys.initialize();
  // The signal is read after initialize and a reset, so it is computed from the environment and
  // not taken from an earlier result.
  sys.resetUpToDate();
  EXPECT_EQ(T->evalSignal()(0), 0);
}

} // namespace
