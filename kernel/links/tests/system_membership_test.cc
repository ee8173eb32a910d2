// A system takes only its own elements: a link or a body given a frame (contour, body) of
// another system is refused where it is given, where it is added and at initialisation, naming
// both systems; a system deleted after such a refusal leaves the other one to run. A system
// that runs takes no element and no replaced one. Refusals name an element by the name it was
// given, with its path once the system solver renamed it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/contours/point.h"
#include "kernel/core/group.h"
#include "kernel/functions/force/spring_damper_force.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/contact.h"
#include "kernel/links/generalized_spring_damper.h"
#include "kernel/links/kinetic_excitation.h"
#include "kernel/links/spring_damper.h"
#include "link_test_util.h"

using namespace Jorvak;
using namespace links_test;
using jorvak_test::EventSystem;
using talvix::Vec3;

namespace {

const std::string rule = ": an element uses only the elements of its own system.";

class SystemMembershipTest : public jorvak_test::KernelTempDirTest {
 protected:
  void SetUp() override {
    jorvak_test::KernelTempDirTest::SetUp();
    a = system("A");
    b = system("B");
  }

  // A system with a body "M<name>" moving along x from 1, a point contour "P" on its frame C
  // and the frame "O" at the origin.
  static std::unique_ptr<EventSystem> system(const std::string &name) {
    auto s = makeSystem();
    s->setName(name);
    RigidBody *M = slider("M" + name, 1, 1);
    M->addContour(new Point("P", M->getFrameC()));
    s->addObject(M);
    s->addFrame(new FixedRelativeFrame("O"));
    return s;
  }
  static RigidBody *body(EventSystem &s) { return dynamic_cast<RigidBody *>(s.getObject("M" + s.getName())); }
  static Contour *point(EventSystem &s) { return body(s)->getContour("P"); }
  static Frame *origin(EventSystem &s) { return s.getFrame("O"); }

  static SpringDamper *spring(const std::string &name = "L") {
    auto *l = new SpringDamper(name);
    l->setForceFunction(new LinearSpringDamperForce(10, 1));
    return l;
  }

  std::unique_ptr<EventSystem> a, b;
};

// Where the call already knows both systems, the call is refused and changes nothing.
TEST_F(SystemMembershipTest, AFrameOfAnotherSystemIsRefusedAtTheCall) {
  using Systems = std::pair<EventSystem &, EventSystem &>;  // A, B
  const std::string usedByB = " of system \"A\" cannot be used by the element \"L\" of system \"B\"" + rule;
  const struct {
    const char *what;
    std::function<void(Systems)> call;
    std::string message;
  } cases[] = {
      {"a spring of B connected to a frame of A",
       [](Systems s) {
         auto *l = spring();
         s.second.addLink(l);
         l->connect(origin(s.first), body(s.second)->getFrameC());
       },
       "The frame \"O\"" + usedByB},
      {"a spring between frames of two systems",
       [](Systems s) {
         std::unique_ptr<SpringDamper> l(spring());
         l->connect(origin(s.first), origin(s.second));
       },
       "The element \"L\" cannot use the frame \"O\" of system \"A\" and the frame \"O\" of system \"B\" together" +
           rule},
      {"a spring on frames of A added to B",
       [](Systems s) {
         std::unique_ptr<SpringDamper> l(spring());
         l->connect(origin(s.first), body(s.first)->getFrameC());
         s.second.addLink(l.get());
       },
       "The frame \"O\"" + usedByB},
      {"a kinetic excitation of B acting on a frame of A",
       [](Systems s) {
         auto *k = new KineticExcitation("L");
         s.second.addLink(k);
         k->connect(body(s.first)->getFrameC());
       },
       "The frame \"C\"" + usedByB},
      {"a contact of B between contours of A and B",
       [](Systems s) {
         auto *c = new Contact("L");
         s.second.addLink(c);
         c->connect(point(s.first), point(s.second));
       },
       "The contour \"P\"" + usedByB},
      {"a generalized spring of B on a body of A",
       [](Systems s) {
         auto *g = new GeneralizedSpringDamper("L");
         s.second.addLink(g);
         g->connect(body(s.first));
       },
       "The body \"MA\"" + usedByB},
      {"a body of B given a frame of reference in A",
       [](Systems s) { body(s.second)->setFrameOfReference(origin(s.first)); },
       "The frame \"O\" of system \"A\" cannot be used by the element \"MB\" of system \"B\"" + rule},
      {"a body with a frame of reference in A added to B",
       [](Systems s) {
         std::unique_ptr<RigidBody> M(slider("L", 1, 0));
         M->setFrameOfReference(origin(s.first));
         s.second.addObject(M.get());
       },
       "The frame \"O\"" + usedByB},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    auto a = system("A"), b = system("B");
    EXPECT_EQ(errorOf([&] { c.call({*a, *b}); }), c.message);
    // Nothing was taken: a link added to B before its refused call holds nothing of A.
    for (Link *l : b->getLinks()) {
      if (auto *f = dynamic_cast<FrameLink *>(l)) {
        EXPECT_EQ(f->getFrame(1), nullptr);
      }
      if (auto *r = dynamic_cast<RigidBodyLink *>(l)) {
        EXPECT_TRUE(r->getNumberOfBodies() == 0 || !r->getRigidBody(0));
      }
    }
    EXPECT_EQ(b->getObject("L", false), nullptr);
    EXPECT_EQ(body(*b)->getFrameOfReference(), nullptr);
  }
}

// A link or a body in a group that is in no system yet cannot be checked where it is given;
// initialisation refuses it, naming both systems.
TEST_F(SystemMembershipTest, AFrameOfAnotherSystemIsRefusedAtInitialisation) {
  const struct {
    const char *what;
    std::function<void(Group &, EventSystem &)> fill;
    std::string message;
  } cases[] = {
      {"a spring",
       [](Group &g, EventSystem &a) {
         auto *l = spring();
         l->connect(origin(a), g.getFrameI());
         g.addLink(l);
       },
       "The frame \"O\" of system \"A\" cannot be used by the element \"L\" of system \"B\"" + rule},
      {"a body",
       [](Group &g, EventSystem &a) {
         RigidBody *M = slider("N", 1, 0);
         M->setFrameOfReference(origin(a));
         g.addObject(M);
       },
       "The frame \"O\" of system \"A\" cannot be used by the element \"N\" of system \"B\"" + rule},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    auto other = system("B");
    auto *g = new Group("G");
    c.fill(*g, *a);
    other->addGroup(g);
    EXPECT_EQ(errorOf([&] { other->initialize(); }), c.message);
  }
}

// Refused at the call, the link never held the frame: with A deleted, B builds and runs.
TEST_F(SystemMembershipTest, WithTheOtherSystemDeletedTheRefusedSystemRuns) {
  auto *l = spring();
  b->addLink(l);
  Frame *foreign = origin(*a);
  EXPECT_NE(errorOf([&] { l->connect(foreign, body(*b)->getFrameC()); }), "");
  EXPECT_NE(errorOf([&] { body(*b)->setFrameOfReference(foreign); }), "");
  a.reset();
  l->connect(origin(*b), body(*b)->getFrameC());
  b->initialize();
  jorvak_test::runDOPRI5(*b, 0.5, 0.1, 1e-8);
  ASSERT_EQ(b->rows.size(), 6u);
  EXPECT_LT(b->rows.back().z[0], 1);  // the spring pulls the body towards O
}

// From the end of its initialisation on, a system takes no new element (it would never be
// integrated nor plotted), and once it runs its elements take no new function or law (it
// would not be initialised, the replaced one could be freed while in use). The run goes on
// with what it had.
TEST_F(SystemMembershipTest, ARunningSystemRefusesToAddOrReplace) {
  auto *l = spring("S");
  RigidBody *M = body(*b);
  l->connect(origin(*b), M->getFrameC());
  b->addLink(l);
  b->initialize();
  std::vector<std::string> refused;
  const auto tryAll = [&] {
    auto record = [&](const std::function<void()> &f) { refused.push_back(errorOf(f)); };
    std::unique_ptr<RigidBody> late(slider("Late", 1, 0));
    record([&] { b->addObject(late.get()); });
    std::unique_ptr<SpringDamper> link(spring("Late"));
    record([&] { b->addLink(link.get()); });
    std::unique_ptr<FixedRelativeFrame> frame(new FixedRelativeFrame("Late"));
    record([&] { M->addFrame(frame.get()); });
    std::unique_ptr<LinearSpringDamperForce> force(new LinearSpringDamperForce(1, 0));
    record([&] { l->setForceFunction(force.get()); });
    // Refused before an adaptor takes it over: the function stays the caller's.
    auto translation = std::make_unique<TranslationAlongXAxis<talvix::VecV>>();
    record([&] { M->setTranslation(static_cast<Function<Vec3(talvix::VecV)> *>(translation.get())); });
    EXPECT_EQ(translation->getParent(), nullptr);
  };
  b->onPlot = [&] {
    if (refused.empty()) tryAll();
  };
  jorvak_test::runDOPRI5(*b, 0.5, 0.1, 1e-8);
  EXPECT_EQ(b->rows.size(), 6u);
  const std::string rest = ": a system runs with the elements it had when it was initialised.";
  const std::vector<std::string> expected = {
      "The Object \"Late\" cannot be added to the initialised system \"B\"" + rest,
      "The Link \"Late\" cannot be added to the initialised system \"B\"" + rest,
      "The frame \"Late\" cannot be added to \"/Object[MB]\" of the initialised system \"B\"" + rest,
  };
  ASSERT_EQ(refused.size(), 5u);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(refused[i], expected[i]);
  for (const auto &[i, place] : {std::pair<int, std::string>{3, "/Link[S]"}, {4, "/Object[MB]"}}) {
    EXPECT_NE(refused[i].find("cannot be put into \"" + place + "\" of the running system \"B\""), std::string::npos)
        << refused[i];
  }
  // After the run as well.
  refused.clear();
  tryAll();
  EXPECT_EQ(refused[0], expected[0]);
}

// The system solver renames every element when it initialises: a refusal names the element
// by the name it was given, with the path it keeps, and its owner by the system's name.
TEST_F(SystemMembershipTest, ARefusalNamesAnElementByItsGivenName) {
  RigidBody *M = body(*a);
  a->initialize();
  ASSERT_NE(M->getName(), "MA");
  EXPECT_EQ(errorOf([&] { b->addObject(M); }),
            "The Object \"MA\" (/Object[MA]) belongs to system \"A\" already; an element has one owner only.");
  EXPECT_EQ(errorOf([&] { a->addObject(M); }),
            "The Object \"MA\" (/Object[MA]) cannot be added to the initialised system \"A\": a system runs with "
            "the elements it had when it was initialised.");
}

} // namespace
