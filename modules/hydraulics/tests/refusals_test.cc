// Refusals of hydraulic elements read from XML or built in code: sensors without their line
// or node, an unknown ansatz-function set, and leakages without state at rigid nodes.
#include <gtest/gtest.h>

#include <string>

#include "modules/control/signal.h"
#include "modules/hydraulics/elastic_line_galerkin.h"
#include "modules/hydraulics/hydraulic_sensors.h"
#include "modules/hydraulics/leakage_pressure_losses.h"
#include "modules/hydraulics/leakages_without_state.h"
#include "modules/hydraulics/rigid_nodes.h"
#include "modules/hydraulics/tests/hydraulic_test_system.h"
#include "testsupport/function_fixture.h"

using namespace JorvakHydraulics;

namespace {

class Refusals : public hydraulics_test::HydraulicXml {};

TEST_F(Refusals, SensorWithoutItsLineOrNode) {
  struct Case {
    const char *xml, *message;
  };
  for (const Case &c : {Case{"<h:FlowSensor name=\"flow\"><h:hline ref=\"\"/></h:FlowSensor>", "has no line to measure"},
                        Case{"<h:PressureSensor name=\"pressure\"><h:hnode/></h:PressureSensor>", "has no node to measure"}}) {
    SCOPED_TRACE(c.xml);
    auto sys = hydraulics_test::fluidSystem();
    sys->addLink(make<Jorvak::Link>(c.xml));
    try {
      sys->initialize();
      ADD_FAILURE() << "accepted";
    } catch (const std::exception &e) {
      const std::string m = e.what();
      EXPECT_NE(m.find(c.message), std::string::npos) << m;
      EXPECT_NE(m.find("Link["), std::string::npos) << "names the sensor: " << m;
    }
  }
}

TEST_F(Refusals, UnknownAnsatzFunctionSet) {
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
  for (const Case &c : {Case{true, false, "pFrom is of setValued type. not valid for dimensionless lines."},
                        Case{false, true, "pTo is of setValued type. not valid for dimensionless lines."},
                        Case{true, true, "pFrom is of setValued type."}}) {
    auto sys = hydraulics_test::fluidSystem();
    auto *gap = new PlaneLeakage0DOF("gap");
    gap->setLength(0.01);
    gap->setPlaneLeakagePressureLoss(new PlaneLeakagePressureLoss);
    sys->addObject(gap);
    HNode *from = c.rigidFrom ? static_cast<HNode *>(new RigidNode("from"))
                              : hydraulics_test::pressureNode(*sys, "from", 1e5);
    HNode *to = c.rigidTo ? static_cast<HNode *>(new RigidNode("to")) : hydraulics_test::pressureNode(*sys, "to", 1e5);
    for (HNode *n : {from, to})
      if (!n->getParent()) sys->addLink(n);
    from->addOutFlow(gap);
    to->addInFlow(gap);
    try {
      sys->initialize();
      ADD_FAILURE() << "accepted";
    } catch (const std::exception &e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Without a hydraulic environment the solver's default one has zero data.
TEST(FluidSensors, DefaultEnvironmentReadsZero) {
  jorvak_test::EventSystem sys("NoFluid");
  sys.setMessageStreamActive(talvix::Atom::Info, false);
  auto *T = new TemperatureSensor("T");
  sys.addLink(T);
  sys.initialize();
  sys.resetUpToDate();
  EXPECT_EQ(T->evalSignal()(0), 0);
}

} // namespace
