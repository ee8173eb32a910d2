// The container: children and their names, look-ups, the collection of the tree, the
// size and index passes, the defaults of the children's base classes, the graph, the
// state table rows and the state file groups.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contours/contour.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/graph.h"
#include "kernel/core/group.h"
#include "kernel/core/jorvak_error.h"
#include "testsupport/kernel_test_objects.h"
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "testsupport/kernel_temp_dir_test.h"

using namespace Jorvak;
using jorvak_test::PlainLink;
using jorvak_test::SizedObject;

namespace {

std::string errorOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const JorvakError &e) {
    return e.getErrorMessage();
  }
  return "(no error)";
}

TEST(DynamicSystemTest, NewContainerHoldsOnlyItsFrameI) {
  DynamicSystem sys("S");
  ASSERT_EQ(sys.getFrames().size(), 1u);
  EXPECT_EQ(sys.getFrames()[0]->getName(), "I");
  EXPECT_EQ(sys.getFrameI(), sys.getFrames()[0]);
  EXPECT_EQ(sys.frameIndex(sys.getFrameI()), 0);
  EXPECT_EQ(sys.getFrame("I"), sys.getFrameI());
  EXPECT_EQ(sys.getFrameI()->getParent(), &sys);
}

TEST(DynamicSystemTest, NamesAreCheckedPerKind) {
  struct Case {
    const char *what;
    std::function<void(DynamicSystem &)> add;
    std::string message;
  };
  // The rejected child stays with the caller: each case holds it until the add succeeds.
  auto add = [](auto child, auto adder) {
    adder(child.get());
    child.release();
  };
  const Case cases[] = {
      {"second frame I",
       [&](DynamicSystem &s) { add(std::make_unique<Frame>("I"), [&](Frame *f) { s.addFrame(f); }); },
       "DynamicSystem can only comprise one Frame by the name \"I\"!"},
      {"second object A",
       [&](DynamicSystem &s) {
         s.addObject(new SizedObject("A", 1, 1));
         add(std::make_unique<SizedObject>("A", 1, 1), [&](Object *o) { s.addObject(o); });
       },
       "DynamicSystem can only comprise one Object by the name \"A\"!"},
      {"second group G",
       [&](DynamicSystem &s) {
         s.addGroup(new DynamicSystem("G"));
         add(std::make_unique<DynamicSystem>("G"), [&](DynamicSystem *g) { s.addGroup(g); });
       },
       "DynamicSystem can only comprise one DynamicSystem by the name \"G\"!"},
      {"second link L",
       [&](DynamicSystem &s) {
         s.addLink(new PlainLink("L"));
         add(std::make_unique<PlainLink>("L"), [&](Link *l) { s.addLink(l); });
       },
       "DynamicSystem can only comprise one Link by the name \"L\"!"},
      {"empty object name",
       [&](DynamicSystem &s) { add(std::make_unique<SizedObject>("", 1, 1), [&](Object *o) { s.addObject(o); }); },
       "A empty object name is not allowed!"},
      {"empty contour name",
       [&](DynamicSystem &s) { add(std::make_unique<RigidContour>(""), [&](Contour *c) { s.addContour(c); }); },
       "A empty object name is not allowed!"},
  };
  for (const Case &c : cases) {
    DynamicSystem sys("S");
    EXPECT_EQ(errorOf([&] { c.add(sys); }), c.message) << c.what;
  }
}

TEST(DynamicSystemTest, FrameAndContourMayShareAName) {
  DynamicSystem sys("S");
  sys.addFrame(new FixedRelativeFrame("P"));
  sys.addContour(new RigidContour("P"));
  EXPECT_EQ(sys.getFrame("P")->getName(), "P");
  EXPECT_EQ(sys.getContour("P")->getName(), "P");
}

// A null child of any kind is refused with the kind it stands for.
TEST(DynamicSystemTest, NullChildrenAreRefused) {
  DynamicSystem sys("S");
  EXPECT_EQ(errorOf([&] { sys.addObject(nullptr); }), "No Object given (a null pointer).");
  EXPECT_EQ(errorOf([&] { sys.addFrame(static_cast<Frame *>(nullptr)); }), "No Frame given (a null pointer).");
  EXPECT_EQ(errorOf([&] { sys.addLink(nullptr); }), "No Link given (a null pointer).");
  EXPECT_EQ(errorOf([&] { sys.addGroup(nullptr); }), "No DynamicSystem given (a null pointer).");
  EXPECT_TRUE(sys.getObjects().empty());
}

// A container deletes its children: a child that another container holds is refused by a
// second one (which would delete it twice), of every kind, and stays where it was.
TEST(DynamicSystemTest, ChildrenOfAnotherContainerAreRefused) {
  DynamicSystem first("First"), second("Second");
  auto *object = new SizedObject("O", 1, 1);
  auto *link = new PlainLink("L");
  auto *group = new DynamicSystem("G");
  auto *frame = new FixedRelativeFrame("F");
  first.addObject(object);
  first.addLink(link);
  first.addGroup(group);
  first.addFrame(frame);
  const std::string owner = " belongs to \"" + first.getPath() + "\" already; an element has one owner only.";
  EXPECT_EQ(errorOf([&] { second.addObject(object); }), "The Object \"O\"" + owner);
  EXPECT_EQ(errorOf([&] { second.addLink(link); }), "The Link \"L\"" + owner);
  EXPECT_EQ(errorOf([&] { second.addGroup(group); }), "The DynamicSystem \"G\"" + owner);
  EXPECT_EQ(errorOf([&] { second.addFrame(frame); }), "The Frame \"F\"" + owner);
  EXPECT_TRUE(second.getObjects().empty());
  EXPECT_EQ(second.getGroup("G", false), nullptr);
  EXPECT_EQ(object->getParent(), &first);
  EXPECT_EQ(group->getParent(), &first);
}

// A group cannot hold a group that holds it, directly or further down, nor itself: each
// would delete the other. Refused naming both, with the tree as it was (deleted once).
TEST(DynamicSystemTest, AGroupThatHoldsTheContainerIsRefused) {
  auto *a = new Group("A");
  auto *b = new Group("B");
  auto *c = new Group("C");
  a->addGroup(b);
  b->addGroup(c);
  const struct {
    Group *into, *given;
    const char *message;
  } cases[] = {
      {a, a, "The DynamicSystem \"A\" cannot be owned by \"Group[A]\": it is that element or holds it."},
      {b, a, "The DynamicSystem \"A\" cannot be owned by \"Group[A]/Group[B]\": it is that element or holds it."},
      {c, a,
       "The DynamicSystem \"A\" cannot be owned by \"Group[A]/Group[B]/Group[C]\": it is that element or holds it."},
      {c, b,
       "The DynamicSystem \"B\" cannot be owned by \"Group[A]/Group[B]/Group[C]\": it is that element or holds it."},
  };
  for (const auto &k : cases) {
    EXPECT_EQ(errorOf([&] { k.into->addGroup(k.given); }), k.message);
    EXPECT_EQ(k.into->getGroup(k.given->getName(), false), nullptr);
  }
  EXPECT_EQ(a->getParent(), nullptr);
  EXPECT_EQ(c->getDynamicSystems().size(), 0u);
  delete a;
}

// The look-ups by name follow a child renamed after it was added: its old name is free,
// its new one taken.
TEST(DynamicSystemTest, LookUpsFollowRenamedChildren) {
  DynamicSystem sys("S");
  auto *a = new SizedObject("A", 1, 1), *b = new SizedObject("B", 1, 1);
  sys.addObject(a);
  sys.addObject(b);
  EXPECT_EQ(sys.getObject("A"), a);
  a->setName("C");
  EXPECT_EQ(sys.getObject("A", false), nullptr);
  EXPECT_EQ(sys.getObject("C"), a);
  EXPECT_EQ(sys.getObject("B"), b);
  auto c = std::make_unique<SizedObject>("C", 1, 1);
  EXPECT_EQ(errorOf([&] { sys.addObject(c.get()); }), "DynamicSystem can only comprise one Object by the name \"C\"!");
  auto *newA = new SizedObject("A", 1, 1);
  sys.addObject(newA);
  EXPECT_EQ(sys.getObject("A"), newA);
  // A frame renamed: frames and objects each have their names.
  sys.getFrameI()->setName("J");
  EXPECT_EQ(sys.getFrame("J"), sys.getFrameI());
  EXPECT_EQ(sys.getFrame("I", false), nullptr);
  EXPECT_EQ(sys.getObject("C"), a);
}

// A child renamed into the name of a sibling of its kind: the first of the two in the list
// answers for the name, as a search of the list would; renamed again, each is found by
// its own name. Renames between additions leave every child findable.
TEST(DynamicSystemTest, RenamesIntoTakenNamesAndBetweenAdditions) {
  DynamicSystem sys("S");
  auto *a = new SizedObject("A", 1, 1), *b = new SizedObject("B", 1, 1);
  sys.addObject(a);
  sys.addObject(b);
  b->setName("A");
  EXPECT_EQ(sys.getObject("A"), a);
  EXPECT_EQ(sys.getObject("B", false), nullptr);
  a->setName("C");
  EXPECT_EQ(sys.getObject("A"), b);
  EXPECT_EQ(sys.getObject("C"), a);
  std::vector<SizedObject *> added;
  for (int i = 0; i < 50; ++i) {
    added.push_back(new SizedObject("N" + std::to_string(i), 1, 1));
    sys.addObject(added.back());
    added.front()->setName("first" + std::to_string(i));
  }
  EXPECT_EQ(sys.getObject("first49"), added.front());
  for (size_t i = 1; i < added.size(); ++i)
    EXPECT_EQ(sys.getObject("N" + std::to_string(i)), added[i]);
}

TEST(DynamicSystemTest, LookUpsWithAndWithoutCheck) {
  DynamicSystem sys("S");
  EXPECT_EQ(sys.getLink("x", false), nullptr);
  EXPECT_EQ(errorOf([&] { sys.getLink("x"); }), "DynamicSystem comprises no Link \"x\"!");
  EXPECT_EQ(errorOf([&] { sys.getChildByContainerAndName("Body", "x"); }), "Unknown container 'Body'.");
  auto *o = new SizedObject("O", 1, 1);
  sys.addObject(o);
  EXPECT_EQ(sys.getChildByContainerAndName("Object", "O"), o);
}

TEST(DynamicSystemTest, CollectingTheTreeIsPreOrderAndKeepsPaths) {
  DynamicSystemSolver root("R");
  auto *a = new SizedObject("A", 1, 1), *b = new SizedObject("B", 1, 1), *c = new SizedObject("C", 1, 1);
  auto *sub = new Group("G");
  root.addObject(a);
  root.addObject(b);
  root.addGroup(sub);
  sub->addObject(c);
  std::vector<Object *> list;
  root.buildListOfObjects(list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], a);
  EXPECT_EQ(list[1], b);
  EXPECT_EQ(list[2], c);
  c->setName("renamed");
  EXPECT_EQ(c->getPath(), "/Group[G]/Object[C]");
  EXPECT_EQ(a->getPath(), "/Object[A]");
}

// S1 (q 2), S2 (q 3) and an object O (q 1): consecutive ranges from the given start.
TEST(DynamicSystemTest, IndexPassesHandOutConsecutiveRanges) {
  DynamicSystem root("R");
  auto *s1 = new DynamicSystem("S1"), *s2 = new DynamicSystem("S2");
  auto *o1 = new SizedObject("O1", 2, 1), *o2 = new SizedObject("O2", 3, 2), *o = new SizedObject("O", 1, 4);
  s1->addObject(o1);
  s2->addObject(o2);
  root.addGroup(s1);
  root.addGroup(s2);
  root.addObject(o);
  root.calcqSize();
  root.setqInd(10);
  EXPECT_EQ(root.getqSize(), 6);
  EXPECT_EQ(s1->getqInd(), 10);
  EXPECT_EQ(s2->getqInd(), 12);
  EXPECT_EQ(o->getqInd(), 15);
  root.calcuSize(0);
  root.setuInd(0, 0);
  root.sethSize(root.getuSize(0), 0);
  root.sethInd(0, 0);
  for (Object *x : {static_cast<Object *>(o1), static_cast<Object *>(o2), static_cast<Object *>(o)}) {
    EXPECT_EQ(x->gethSize(0), x->getuSize(0)) << x->getName();
    EXPECT_EQ(x->gethInd(0), x->getuInd(0)) << x->getName();
  }
  EXPECT_EQ(o->getuInd(0), 3);
}

TEST(DynamicSystemTest, LinkDefaultsJoinNoSubsetAndAddNothing) {
  DynamicSystem sys("S");
  auto *l = new PlainLink("L");
  sys.addLink(l);
  sys.calcsvSize();
  sys.setUpLinks();
  sys.calcxSize();
  sys.calcisSize();
  sys.calclaSize(0);
  sys.calcgSize(0);
  EXPECT_TRUE(sys.getSetValuedLinks().empty());
  EXPECT_TRUE(sys.getSingleValuedLinks().empty());
  EXPECT_TRUE(sys.getLinksWithStopVector().empty());
  EXPECT_EQ(sys.getsvSize() + sys.getxSize() + sys.getisSize() + sys.getlaSize() + sys.getgSize(), 0);
  l->updatecorr(0);  // empty corr view: nothing to do

  PlainLink sized("M");
  sized.setlaSize(3);
  sized.setlaInd(4);
  EXPECT_EQ(sized.getLinkIndexStart(), 4);
  EXPECT_EQ(sized.getLinkIndexEnd(), 6);
  sized.setlaSize(0);
  sized.setlaInd(4);
  EXPECT_EQ(sized.getLinkIndexEnd(), 3);
}

TEST(DynamicSystemTest, StateTableRowsOfAnObject) {
  DynamicSystem sys("S");
  auto *o = new SizedObject("O", 2, 1);
  sys.addObject(o);
  o->calcqSize();
  o->calcuSize(0);
  o->setqInd(3);
  o->setuInd(2, 0);
  std::vector<StateTable> tab(12);
  sys.updateStateTable(tab, 7, 4, 0);
  EXPECT_EQ(tab[3].label, 'q');
  EXPECT_EQ(tab[3].number, 0);
  EXPECT_EQ(tab[4].label, 'q');
  EXPECT_EQ(tab[4].number, 1);
  EXPECT_EQ(tab[9].label, 'u');
  EXPECT_EQ(tab[9].number, 0);
  EXPECT_EQ(tab[9].name, o->getPath());
}

class StateFileGroups : public jorvak_test::KernelTempDirTest {};

TEST_F(StateFileGroups, WritezNamesGroupsByKindAndPosition) {
  DynamicSystem sys("S");
  sys.addGroup(new DynamicSystem("G1"));
  sys.addGroup(new DynamicSystem("G2"));
  sys.addObject(new SizedObject("O", 0, 0));
  for (const char *n : {"L1", "L2", "L3"}) sys.addLink(new PlainLink(n));
  {
    H5::File file("state.h5", H5::File::write);
    sys.writez(&file);
  }
  H5::File file("state.h5", H5::File::read);
  for (const char *g : {"System_0", "System_1", "Object_0", "Link_0", "Link_1", "Link_2"})
    EXPECT_NO_THROW(file.openChildObject<H5::Group>(g)) << g;
}

// ---- Graph ------------------------------------------------------------------------------

TEST(GraphTest, LevelsAreCreatedOnDemandAndNamesChecked) {
  Graph g("G");
  auto *o = new SizedObject("o", 1, 1);
  g.addObject(3, o);
  ASSERT_EQ(g.getObjectsByLevel().size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(g.getObjectsByLevel()[k].empty());
  EXPECT_EQ(g.getObjectsByLevel()[3][0], o);
  EXPECT_EQ(g.getObjects()[0], o);
  auto twin = std::make_unique<SizedObject>("o", 1, 1);
  EXPECT_EQ(errorOf([&] { g.addObject(0, twin.get()); }),
            "DynamicSystem can only comprise one Object by the name \"o\"!");
  EXPECT_TRUE(g.getObjectsByLevel()[0].empty());
}

// A (level 0, u 6) and B (level 1, u 1), added in reverse: level order decides the ranges,
// and each object's block reaches back to the graph's first row.
TEST(GraphTest, BlockLayoutOfTheEquationsOfMotion) {
  Graph g("G");
  auto *b = new SizedObject("B", 1, 1), *a = new SizedObject("A", 6, 6);
  g.addObject(1, b);
  g.addObject(0, a);
  g.calcqSize();
  g.setqInd(0);
  g.calcuSize(0);
  g.setuInd(10, 0);
  g.sethSize(g.getuSize(0), 0);
  g.sethInd(10, 0);
  EXPECT_EQ(a->getqInd(), 0);
  EXPECT_EQ(b->getqInd(), 6);
  EXPECT_EQ(a->getuInd(0), 10);
  EXPECT_EQ(b->getuInd(0), 16);
  EXPECT_EQ(a->gethSize(0), 6);
  EXPECT_EQ(b->gethSize(0), 7);
  EXPECT_EQ(a->gethInd(0), 10);
  EXPECT_EQ(b->gethInd(0), 10);
  // Index 1 is that of a plain container.
  g.calcuSize(1);
  g.setuInd(10, 1);
  g.sethSize(g.getuSize(1), 1);
  g.sethInd(10, 1);
  EXPECT_EQ(b->gethSize(1), 1);
  EXPECT_EQ(b->gethInd(1), b->getuInd(1));
}

} // namespace
