// The links that apply the lines' pressure losses: which link each line kind creates (name,
// kind), the unilateral link of a unidirectional line without a law driven backwards, and the
// levels of checkActive the link ignores silently or warns about.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modules/hydraulics/closable_pressure_losses.h"
#include "modules/hydraulics/leakage_lines.h"
#include "modules/hydraulics/leakage_pressure_losses.h"
#include "modules/hydraulics/line_pressure_losses.h"
#include "modules/hydraulics/rigid_line_pressure_loss.h"
#include "modules/hydraulics/rigid_lines.h"
#include "modules/hydraulics/tests/hydraulic_test_system.h"
#include "testsupport/captured_messages.h"

using namespace JorvakHydraulics;

namespace {

// One kind of line and what it is expected to create. The two flags describe only the first link
// of the list and are not looked at when the list is empty.
struct LinkCase {
  const char *name;
  // A factory and not a finished line, so that nothing is built before the loop reaches the case
  // and each system gets a line of its own.
  std::function<RigidHLine *()> line;
  std::vector<std::string> links;  // in the order of creation
  bool setValued, singleValued;
};

// Returns the base type, so callers that need a derived line keep their own pointer and ignore the
// result.
RigidLine *withDiameter(RigidLine *l) {
  l->setDiameter(0.01);
  return l;
}

// Carries both a line loss and a closable loss, hence two links. The flag changes the kind and the
// name of the closable one; V_LinePressureLoss is created either way.
ClosableRigidLine *closable(bool setValued) {
  auto *l = new ClosableRigidLine("V");
  withDiameter(l);
  l->setLinePressureLoss(new LaminarTubeFlowLinePressureLoss);
  l->setClosablePressureLoss(new RelativeAlphaClosablePressureLoss);
  // The constant 1 keeps the opening independent of time.
  l->setFunction(new Jorvak::ConstantFunction<double(double)>(1));
  l->setSetValued(setValued);
  return l;
}

// Without a law no pressure loss is set at all, and it is this absence that leads to the
// unilateral link instead of the regularized one.
UnidirectionalRigidLine *unidirectional(bool law, double dpMin) {
  auto *l = new UnidirectionalRigidLine("V");
  withDiameter(l);
  if (law) l->setUnidirectionalPressureLoss(new UnidirectionalZetaPressureLoss);
  l->setMinimalPressureDrop(dpMin);
  return l;
}

// The two unidirectional rows without a law differ only in the minimal drop: at 0 the link is
// set-valued but not single-valued, at 2e-6 it is both.
const std::vector<LinkCase> linkCases = {
    {"rigid line with a law",
     [] {
       auto *l = withDiameter(new RigidLine("V"));
       l->setLinePressureLoss(new LaminarTubeFlowLinePressureLoss);
       return l;
     },
     {"V_LinePressureLoss"}, false, true},
    {"rigid line without a law", [] { return withDiameter(new RigidLine("V")); }, {}, false, true},
    {"closable set-valued", [] { return closable(true); }, {"V_BilateralClosablePressureLoss", "V_LinePressureLoss"}, true,
     true},
    {"closable regularized", [] { return closable(false); }, {"V_ClosablePressureLoss", "V_LinePressureLoss"}, false,
     true},
    {"unidirectional with a law", [] { return unidirectional(true, 0); }, {"V_RegularizedUnidirectionalPressureLoss"},
     false, true},
    {"unidirectional without a law, no minimal drop", [] { return unidirectional(false, 0); },
     {"V_UnilateralUnidirectionalPressureLoss"}, true, false},
    {"unidirectional without a law, minimal drop 2e-6", [] { return unidirectional(false, 2e-6); },
     {"V_UnilateralUnidirectionalPressureLoss"}, true, true},
    {"leakage line",
     [] {
       auto *l = new PlaneLeakageLine("V");
       l->setPlaneLeakagePressureLoss(new PlaneLeakagePressureLoss);
       return l;
     },
     {"V_LeakagePressureLoss"}, false, true},
};

TEST(PressureLossLinks, EachLineKindCreatesItsLinksAtResolveStringRef) {
  for (const auto &c : linkCases) {
    SCOPED_TRACE(c.name);
    auto sys = hydraulics_test::fluidSystem();
    RigidHLine *line = c.line();
    line->setLength(1);
    sys->addObject(line);
    hydraulics_test::pressureNode(*sys, "a", 1e5)->addOutFlow(line);
    hydraulics_test::pressureNode(*sys, "b", 1e5)->addInFlow(line);
    // Set by hand because init is called directly for one stage here, without the full initialize.
    sys->setDynamicSystemSolver(sys.get());
    sys->init(Jorvak::Element::resolveStringRef, Jorvak::InitConfigSet());
    std::vector<std::string> names;
    // The end nodes are links of the system too, so the cast picks out the pressure losses. The
    // names are collected in the system's order, and the comparison below is sensitive to it.
    for (auto *l : sys->getLinks())
      if (auto *p = dynamic_cast<RigidLinePressureLoss *>(l)) {
        names.push_back(p->getName());
        // A link created during initialisation must have been given the solver as well, not only
        // those added beforehand.
        EXPECT_EQ(p->getDynamicSystemSolver(), sys.get());
      }
    EXPECT_EQ(names, c.links);
    // A rigid line without a law has no link, and names[0] would reach past the end.
    if (names.empty()) continue;
    auto *first = static_cast<RigidLinePressureLoss *>(sys->getLink(names[0]));
    EXPECT_EQ(first->isSetValued(), c.setValued);
    EXPECT_EQ(first->isSingleValued(), c.singleValued);
    EXPECT_EQ(first->isActive(), c.setValued) << "set-valued links start closed";
  }
}

// The node is given exactly the name the line derives for its link, its own name plus
// _LinePressureLoss. Nodes and pressure losses share the system's links, so the two collide.
TEST(PressureLossLinks, ALinkNameTakenIsRefused) {
  auto sys = hydraulics_test::fluidSystem();
  auto *line = withDiameter(new RigidLine("V"));
  line->setLength(1);
  line->setLinePressureLoss(new LaminarTubeFlowLinePressureLoss);
  sys->addObject(line);
  hydraulics_test::pressureNode(*sys, "V_LinePressureLoss", 1e5)->addOutFlow(line);
  hydraulics_test::pressureNode(*sys, "b", 1e5)->addInFlow(line);
  try {
    sys->initialize();
    FAIL() << "accepted";
  } catch (const std::exception &e) {
    EXPECT_NE(std::string(e.what()).find("by the name \"V_LinePressureLoss\""), std::string::npos) << e.what();
  }
}

// The outlet above the inlet pushes the column backwards: the unilateral link closes at once
// and holds Q at 0.
TEST(PressureLossLinks, UnilateralLineDrivenBackwardsStaysShut) {
  auto sys = hydraulics_test::fluidSystem(850, 1e-5);
  auto *line = unidirectional(false, 0);
  line->setLength(1);
  sys->addObject(line);
  // The inlet is at 1e5 and the outlet at 2e5, so the whole difference of 1e5 acts against the
  // permitted direction.
  hydraulics_test::pressureNode(*sys, "a", 1e5)->addOutFlow(line);
  hydraulics_test::pressureNode(*sys, "b", 2e5)->addInFlow(line);
  sys->initialize();
  jorvak_test::runDOPRI5(*sys, 0.1, 1e-3, 1e-10);
  // Guards the checks below: the loop would pass over an empty record without a word, and back()
  // on it is undefined.
  ASSERT_GT(sys->rows.size(), 50u);
  // The small negative margin allows for rounding; any real backflow at any recorded time fails.
  for (const auto &r : sys->rows) EXPECT_GE(r.z[0], -1e-12) << r.t;
  EXPECT_NEAR(sys->rows.back().z[0], 0, 1e-12);
  ASSERT_EQ(sys->getSetValuedLinks().size(), 1u);
  auto *link = dynamic_cast<RigidLinePressureLoss *>(sys->getSetValuedLinks()[0]);
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->isUnilateral());
  EXPECT_TRUE(link->isActive()) << "closed at Q = 0";
}

TEST(PressureLossLinks, CheckActiveLevelsOfTheKernelAreSilent) {
  // Declared before the system, so it is destroyed after it and is in place during the whole
  // set-up.
  plexary_test::CapturedMessages messages;
  auto sys = hydraulics_test::fluidSystem();
  auto *line = closable(true);
  line->setLength(1);
  sys->addObject(line);
  hydraulics_test::pressureNode(*sys, "a", 1e5)->addOutFlow(line);
  hydraulics_test::pressureNode(*sys, "b", 1e5)->addInFlow(line);
  sys->setDynamicSystemSolver(sys.get());
  sys->init(Jorvak::Element::resolveStringRef, Jorvak::InitConfigSet());
  auto *link = static_cast<RigidLinePressureLoss *>(sys->getLink("V_BilateralClosablePressureLoss"));
  // Set-up may have written messages of its own, so later output is measured against this
  // snapshot.
  const std::string before = messages.str();
  // Levels 1 and 3 are left out on purpose of scope: the test makes no statement about them.
  for (int j : {2, 4, 5, 6, 7, 8}) link->checkActive(j);
  EXPECT_EQ(messages.str(), before);
  EXPECT_TRUE(link->isActive());
  link->checkActive(9);
  // Compares everything written since the snapshot, so a second line or a missing line end would
  // fail too.
  EXPECT_EQ(messages.str().substr(before.size()), "(RigidLinePressureLoss::checkActive): case j=9 is not implemented\n");
  EXPECT_TRUE(link->isActive());
}

} // namespace
