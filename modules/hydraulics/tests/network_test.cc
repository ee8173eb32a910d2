// Hydraulic networks built in code: what the object factory makes of the module's element
// names, an evaluation of a node chain that allocates nothing, and the refused loop of
// dependent lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/core/object_factory.h"
#include "kernel/core/plot_feature.h"
#include "kernel/functions/constant_function.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/namespace.h"
#include "modules/hydraulics/nodes.h"
#include "modules/hydraulics/prescribed_flow_lines.h"
#include "modules/hydraulics/rigid_lines.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"
#include "modules/hydraulics/tests/hydraulic_test_system.h"

using namespace JorvakHydraulics;

namespace {

// The root exists to bind the h prefix to the hydraulics URI, so a test writes just the element it
// cares about and gets back the root's first child element.
class HydraulicFactory : public jorvak_test::KernelTempDirTest {
 protected:
  xercesc::DOMElement *element(const std::string &inner) {
    return parse(std::string("<j:r @J@ xmlns:h=\"") + Plexary::jorvakHydraulicsURI + "\">" + inner + "</j:r>")
        ->getFirstElementChild();
  }
};

using hydraulics_test::fluidSystem;

RigidLine *rigidLine(const std::string &name) {
  auto *l = new RigidLine(name);
  l->setLength(1);
  l->setDiameter(0.01);
  return l;
}

} // namespace

TEST_F(HydraulicFactory, ModuleNamesOnlyInTheHydraulicsNamespace) {
  auto *line = Jorvak::ObjectFactory::createAndInit<Jorvak::Object>(
      element("<h:RigidLine name=\"l\"><h:length>1</h:length><h:diameter>0.01</h:diameter></h:RigidLine>"));
  EXPECT_NE(dynamic_cast<RigidLine *>(line), nullptr);
  delete line;
  // The first name is right but stands in the kernel's namespace; the other two stand in the
  // module's namespace and are still refused.
  for (const char *refused : {"<j:RigidLine name=\"l\"/>", "<h:HLine name=\"l\"/>", "<h:RigidHLine name=\"l\"/>"}) {
    SCOPED_TRACE(refused);
    EXPECT_THROW(Jorvak::ObjectFactory::createAndInit<Jorvak::Object>(element(refused)), std::exception);
  }
  EXPECT_THROW(Jorvak::ObjectFactory::createAndInit<Jorvak::Link>(element("<h:HNode name=\"n\"/>")), std::exception);
  auto *e = element("<h:x/>");
  // Addresses are compared, so the lookup has to return the module's own feature object and not an
  // equal copy.
  EXPECT_EQ(&Jorvak::EnumFactory<Jorvak::PlotFeatureEnum>::get(hydraulicsNamespace % "volumeFlow", e), &volumeFlow);
  EXPECT_EQ(&Jorvak::EnumFactory<Jorvak::PlotFeatureEnum>::get(hydraulicsNamespace % "pressure", e), &pressure);
}

// Nodes, lines and the flow function evaluate without allocating, once initialised.
TEST(HydraulicNetwork, EvaluationAllocatesNothing) {
  // A count that is not kept would stay at 0, and the test would pass without proving anything.
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  auto sys = fluidSystem();
  auto *feed = new ConstrainedLine("feed");
  feed->setQFunction(new Jorvak::ConstantFunction<double(double)>(1e-4));
  sys->addObject(feed);
  ElasticNode *previous = nullptr;
  // The feed enters node0, and from i = 1 on each pass ties the previous node to the new one by a
  // line. Five nodes therefore get four lines, which fixes the state indices used below: 0 to 3
  // flows, 4 to 8 pressures.
  for (int i = 0; i < 5; ++i) {
    auto *node = new ElasticNode("node" + std::to_string(i));
    node->setVolume(1e-3);
    node->setp0(1e5);
    sys->addLink(node);
    if (previous) {
      auto *line = rigidLine("line" + std::to_string(i));
      sys->addObject(line);
      previous->addOutFlow(line);
      node->addInFlow(line);
    } else
      node->addInFlow(feed);
    previous = node;
  }
  sys->initialize();
  auto &z = sys->getState();  // the 4 line flows at rest, the 5 node pressures at 1 bar
  for (int i = 4; i < 9; ++i) z(i) = 1e5;
  double t = 0;
  sys->setTime(t);
  sys->resetUpToDate();
  // One evaluation runs before the count starts, so whatever the first pass sets up is not charged
  // to the loop.
  sys->evalzd();
  const long before = jorvak_test::allocations();
  for (int k = 0; k < 20; ++k) {
    // The new time and the reset make each pass compute again; with results still marked up to
    // date, the count of 0 would say nothing about evaluation.
    sys->setTime(t += 1e-4);
    sys->resetUpToDate();
    sys->evalzd();
  }
  EXPECT_EQ(jorvak_test::allocations() - before, 0);
  // The first node's pressure rises at E0·Q0/V while its outflow is still 0.
  EXPECT_DOUBLE_EQ(sys->evalzd()(4), 2e9 * 1e-4 / 1e-3);
}

// Two lines whose inflows depend on each other's outflow make a loop.
TEST(HydraulicNetwork, DependencyLoopIsRefused) {
  auto sys = fluidSystem();
  auto *p = rigidLine("P"), *q = rigidLine("Q");
  sys->addObject(p);
  sys->addObject(q);
  // Both nodes have a prescribed pressure and each line ends in its own node, so the lines are
  // coupled through the two dependencies alone.
  auto *a = new ConstrainedNode("a"), *b = new ConstrainedNode("b");
  a->setpFunction(new Jorvak::ConstantFunction<double(double)>(1e5));
  b->setpFunction(new Jorvak::ConstantFunction<double(double)>(1e5));
  sys->addLink(a);
  sys->addLink(b);
  a->addInFlow(p);
  b->addInFlow(q);
  p->addInflowDependencyOnOutflow(q);
  q->addInflowDependencyOnOutflow(p);
  try {
    sys->initialize();
    FAIL() << "the loop was accepted";
  } catch (const std::exception &e) {
    // A substring is sought because the message may carry more than this sentence.
    EXPECT_NE(std::string(e.what()).find("Kinematic Loop in hydraulic system. Check model!"), std::string::npos)
        << e.what();
  }
}
