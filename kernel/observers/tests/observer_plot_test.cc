// Observers in process: a plot step of frame and rigid body observers with every column and
// arrow allocates nothing; a link with a single force gets no `action` arrow, one `both`
// arrow and its colour from that force; a missing required child is a located error naming
// it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/core/object_factory.h"
#include "kernel/links/mechanical_link.h"
#include "kernel/observers/frame_observer.h"
#include "kernel/observers/mechanical_link_observer.h"
#include "kernel/observers/rigid_body_observer.h"
#include "kernel/utils/glimra_settings.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "visualisation/group.h"

using namespace Jorvak;
using talvix::Vec3;

namespace {

// A link with one force (3, 4, 0) and one moment, both at the system's frame I.
class OneForceLink : public MechanicalLink {
 public:
  // P, F and M get one entry each, so the link has a single force and no force 0 / force 1 pair.
  // The vector (3, 4, 0) has the norm sqrt(9 + 16) = 5, which LinkWithOneForce expects as the
  // colour value.
  explicit OneForceLink(Frame *at) : MechanicalLink("One") {
    P.assign(1, at);
    F.assign(1, Vec3({3, 4, 0}));
    M.assign(1, Vec3());
  }
  bool isActive() const override { return false; }
  bool gActiveChanged() override { return false; }
  // Clearing the flag is all an update does: F and M keep the constructor's values, so the force
  // is (3, 4, 0) at any time and state.
  void updateForce() override { updF = false; }
  void updateMoment() override { updM = false; }
  // The contributions to the equations of motion stay empty, so the force exists for the observer
  // to read but does not act on the system.
  void updatehRef(talvix::Vec &, int) override {}
  void updaterRef(talvix::Vec &, int) override {}
  void updateWRef(talvix::Mat &, int) override {}
  void updateVRef(talvix::Mat &, int) override {}
};

// Spliced in directly after an observer's start tag. The frame observers and the rigid body
// observer get the same list, so that the allocation test runs with the columns of either kind
// switched on.
const std::string allFeatures = R"(
  <j:plotFeature value="j:position">1</j:plotFeature>
  <j:plotFeature value="j:angle">1</j:plotFeature>
  <j:plotFeature value="j:velocity">1</j:plotFeature>
  <j:plotFeature value="j:angularVelocity">1</j:plotFeature>
  <j:plotFeature value="j:acceleration">1</j:plotFeature>
  <j:plotFeature value="j:angularAcceleration">1</j:plotFeature>
  <j:plotFeature value="j:force">1</j:plotFeature>
  <j:plotFeature value="j:moment">1</j:plotFeature>
  <j:plotFeature value="j:energy">1</j:plotFeature>)";

class ObserverPlot : public jorvak_test::KernelTempDirTest {
 protected:
  // Returns a raw pointer that the caller has to pass on or delete. Parsing and creation happen
  // here, so a malformed observer throws from this call and not from the system's initialization.
  template<class T>
  T *read(const std::string &xml, const std::string &file) {
    return ObjectFactory::createAndInit<T>(parse(xml, file));
  }

  // Gravity is set explicitly because the weight drawn by the rigid body observer depends on it.
  // Info messages are switched off to keep the test output short.
  std::unique_ptr<DynamicSystemSolver> system() {
    auto sys = std::make_unique<DynamicSystemSolver>("TS");
    sys->setMessageStreamActive(talvix::Atom::Info, false);
    sys->getJorvakEnvironment()->setAccelerationOfGravity(Vec3({0, -9.81, 0}));
    return sys;
  }
};

} // namespace

TEST_F(ObserverPlot, PlotStepAllocatesNothing) {
  // Without a working counter the expected count of 0 would say nothing about plot(), so the test
  // is skipped rather than passed.
  if (!jorvak_test::allocationsCounted())
    GTEST_SKIP() << "allocations are not counted in this build";
  auto sys = system();
  // All six initial velocities are nonzero, three along and three about the axes, so that the
  // velocity and momentum quantities are computed from real motion and not from zeros.
  sys->addObject(read<RigidBody>(R"(<j:RigidBody @J@ name="B">
      <j:generalizedInitialVelocity>[1;2;3;0.5;-1;2]</j:generalizedInitialVelocity>
      <j:mass>2</j:mass><j:inertiaTensor>[0.1,0,0;0,0.2,0;0,0,0.3]</j:inertiaTensor>
      <j:stateDependentTranslation><j:TranslationAlongAxesXYZ/></j:stateDependentTranslation>
      <j:stateDependentRotation><j:RotationAboutAxesXYZ/></j:stateDependentRotation>
    </j:RigidBody>)",
                                 "body.xml"));
  // Three observers watch the same frame of the body under the distinct names f0, f1 and f2, since
  // a system accepts an observer name only once.
  for (int i = 0; i < 3; ++i)
    sys->addObserver(read<FrameObserver>("<j:FrameObserver @J@ name=\"f" + std::to_string(i) + "\">" + allFeatures +
                                             R"(<j:frame ref="../Object[B]/Frame[C]"/><j:outputFrame ref="../Frame[I]"/>
      <j:enableGlimraPosition/><j:enableGlimraVelocity/><j:enableGlimraAngularVelocity/>
      <j:enableGlimraAcceleration><j:colorRepresentation>"absoluteValue"</j:colorRepresentation></j:enableGlimraAcceleration>
      <j:enableGlimraAngularAcceleration/></j:FrameObserver>)",
                                         "frame" + std::to_string(i) + ".xml"));
  sys->addObserver(read<RigidBodyObserver>("<j:RigidBodyObserver @J@ name=\"r\">" + allFeatures +
                                               R"(<j:rigidBody ref="../Object[B]"/>
      <j:enableGlimraWeight/><j:enableGlimraAxisOfRotation/><j:enableGlimraMomentum/>
      <j:enableGlimraAngularMomentum><j:colorRepresentation>"absoluteValue"</j:colorRepresentation></j:enableGlimraAngularMomentum>
      <j:enableGlimraDerivatveOfMomentum/><j:enableGlimraDerivativeOfAngularMomentum/></j:RigidBodyObserver>)",
                                           "body-observer.xml"));
  sys->initialize();
  // The state is set by hand because no integrator runs here; the steps below evaluate the
  // observers at this initial state.
  sys->setState(sys->evalz0());
  // Only the time changes from step to step. resetUpToDate() marks the cached quantities as
  // outdated, so each step computes them again; without it the later steps would mostly read
  // stored results and miss allocations made in the computation.
  auto step = [&](double t) {
    sys->setTime(t);
    sys->resetUpToDate();
    for (Observer *o : sys->getObservers())
      o->plot();
  };
  // Steps 0 to 2 run outside the count, so that buffers which get their size on first use are not
  // charged to the steady state.
  for (int k = 0; k < 3; ++k)
    step(0.01 * k); // warm-up
  // Counts over 17 further steps, t = 0.03 to 0.19. The sum must be 0, so one allocation in a
  // single step is enough to fail.
  EXPECT_EQ(jorvak_test::allocationsOf([&] {
              for (int k = 3; k < 20; ++k)
                step(0.01 * k);
            }),
            0);
}

// The colour of absoluteValue reads force 1 where the link has it, else force 0; `action` and
// `reaction` draw half of the forces (none of one), `both` all of them.
TEST_F(ObserverPlot, LinkWithOneForce) {
  const struct {
    const char *side;
    std::size_t arrows;
  } cases[] = {{"action", 0}, {"reaction", 0}, {"both", 1}};
  for (const auto &c : cases) {
    auto sys = system();
    // The link's name "One" is what the observer's reference ../Link[One] looks for, so the two
    // have to change together.
    sys->addLink(new OneForceLink(sys->getFrameI()));
    // The side is placed between quotation marks inside the element because the enumeration values
    // are read as quoted strings.
    auto *o = read<MechanicalLinkObserver>(std::string(R"(<j:MechanicalLinkObserver @J@ name="o">
        <j:plotFeature value="j:force">1</j:plotFeature><j:mechanicalLink ref="../Link[One]"/>
        <j:enableGlimraForce><j:colorRepresentation>"absoluteValue"</j:colorRepresentation>
        <j:sideOfInteraction>")") +
                                               c.side + R"("</j:sideOfInteraction></j:enableGlimraForce>
      </j:MechanicalLinkObserver>)",
                                           "observer.xml");
    sys->addObserver(o);
    sys->initialize();
    sys->setState(sys->evalz0());
    // An assertion and not an expectation, as the next lines dereference the group. The group has
    // to exist even for `action` and `reaction`, where it holds no arrow.
    ASSERT_TRUE(o->getGlimraGrp());
    EXPECT_EQ(o->getGlimraGrp()->getObjects().size(), c.arrows) << c.side;
    // The guard protects the access to element 0, which exists only for `both`. A lone arrow is
    // called "Force" without an index, unlike the Force0 and Force1 of a link with two forces.
    if (c.arrows == 1) {
      EXPECT_EQ(o->getGlimraGrp()->getObjects()[0]->getName(), "Force");
    }
    // Checked for every side: the colour value comes from the link's force and does not depend on
    // whether an arrow is drawn.
    EXPECT_DOUBLE_EQ(o->evalAbsoluteForce(), 5) << c.side;
    // Has no expectation of its own; it runs a plot step to show that one with no arrow, or only
    // one, gets through.
    o->plot();
  }
}

// Every observer names its missing observed element, located at the observer's element.
TEST_F(ObserverPlot, MissingRequiredChild) {
  // Pairs each observer type with the child element its error has to name. SingleContactObserver
  // is listed with mechanicalLink because it reads the content of its base class.
  const struct {
    const char *kind, *child;
  } cases[] = {{"FrameObserver", "frame"},
               {"RigidBodyObserver", "rigidBody"},
               {"InverseKinematicsConstraintObserver", "inverseKinematicsConstraint"},
               {"MechanicalLinkObserver", "mechanicalLink"},
               {"SingleContactObserver", "mechanicalLink"},
               {"MechanicalConstraintObserver", "mechanicalConstraint"},
               {"ContactObserver", "contact"},
               {"MaxwellContactObserver", "maxwellContact"}};
  for (const auto &c : cases) {
    // The file is named after the observer type, so that the location in the message can be told
    // apart from case to case.
    const std::string file = std::string(c.kind) + ".xml";
    // The delete is reached only if reading succeeds; then nothing is thrown, the observer is
    // freed and the expectations below fail on the text.
    const std::string e = jorvak_test::errorOf([&] {
      delete read<Observer>(std::string("<j:") + c.kind + " @J@ name=\"o\">\n<j:outputFrame ref=\"\"/></j:" + c.kind +
                                ">",
                            file);
    });
    EXPECT_NE(e.find(std::string("The required element '") + c.child + "' is missing in '" + c.kind + "'."),
              std::string::npos)
        << e;
    EXPECT_NE(e.find(file + ":1"), std::string::npos) << e;
  }
}
