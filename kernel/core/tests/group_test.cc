/*
 * Reads `Group` elements from XML text through the object factory and checks either the tree that
 * results or the text of the error. `read` wraps the given children in a small document and
 * creates the group from it, and `errorOf` turns a failed read into a string to compare. The two
 * registered test classes stand for an object and a link, so that containers can be filled with
 * little XML. The groups are inspected just as read, without a solver around them.
 */
#include <gmock/gmock.h>
#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/bodies/object.h"
#include "visualisation/frame.h"
#include "kernel/core/group.h"
#include "kernel/core/object_factory.h"
#include "kernel/links/link.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/kernel_temp_dir_test.h"

using namespace std;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

namespace KernelCoreTest {

//! An object that reads the element part only.
class GroupTestObject : public Jorvak::Object {
  public:
    // The name is left empty because the factory creates the object before it reads the element;
    // the `name` attribute then supplies it, as the check for "O" shows.
    GroupTestObject() : Object("") {}
};

//! A link, to be put where an object is wanted.
class GroupTestLink : public jorvak_test::PlainLink {
  public:
    GroupTestLink() : PlainLink("") {}
};

// Makes the two classes available to the factory as `GroupTestObject` and `GroupTestLink`; without
// this, reading them would end in the "No objects of name" error.
JORVAK_OBJECTFACTORY_REGISTERCLASS(Jorvak::jorvakNamespace, GroupTestObject)
JORVAK_OBJECTFACTORY_REGISTERCLASS(Jorvak::jorvakNamespace, GroupTestLink)

const string emptyContainers =
  "<j:frames/><j:contours/><j:groups/><j:objects/><j:links/><j:constraints/><j:observers/>";

class GroupTest : public jorvak_test::KernelTempDirTest {
  protected:
    unique_ptr<Jorvak::Group> read(const string &inner, const string &name = "G") {
      auto *e = parse("<j:r @J@>\n<j:Group name=\"" + name + "\">" + inner + "</j:Group>\n</j:r>");
      return unique_ptr<Jorvak::Group>(Jorvak::ObjectFactory::createAndInit<Jorvak::Group>(e->getFirstElementChild()));
    }
    // A call that does not throw gives "no error", so a missing failure shows up as a text
    // mismatch in the case at hand and the remaining cases still run.
    static string errorOf(const function<void()> &f) {
      try {
        f();
      } catch (const exception &ex) {
        return ex.what();
      }
      return "no error";
    }
};

TEST_F(GroupTest, EmptyContainersGiveAGroupWithItsFrameIOnly) {
  auto g = read(emptyContainers);
  EXPECT_EQ(g->getName(), "G");
  // The frames container is empty, yet the group has one frame: its own frame I, at index 0.
  // Frames read from XML come after it.
  ASSERT_EQ(g->getFrames().size(), 1u);
  EXPECT_EQ(g->getFrames()[0], g->getFrameI());
  EXPECT_TRUE(g->getObjects().empty());
  EXPECT_TRUE(g->getDynamicSystems().empty());
  EXPECT_EQ(g->getSavedFrameOfReference(), "");
  EXPECT_FALSE(g->getFrameI()->getGlimraFrame());
}

TEST_F(GroupTest, FrameIIsDrawnWhenAsked) {
  auto g = read(emptyContainers + "<j:enableGlimraFrameI><j:size>0.5</j:size></j:enableGlimraFrameI>");
  ASSERT_TRUE(g->getFrameI()->getGlimraFrame());
  EXPECT_EQ(g->getFrameI()->getGlimraFrame()->getSize(), 0.5);
  // The XML gives a size but no offset, so this checks the value used when the offset is left out.
  EXPECT_EQ(g->getFrameI()->getGlimraFrame()->getOffset(), 1);
}

TEST_F(GroupTest, ChildrenOfEveryContainerAndNestedGroups) {
  auto g = read("<j:frameOfReference ref=\"../Frame[I]\"/>"
                "<j:frames><j:FixedRelativeFrame name=\"F\"/></j:frames><j:contours/>"
                "<j:groups><j:Group name=\"Inner\"><j:frames/><j:contours/><j:groups/>"
                "<j:objects><j:GroupTestObject name=\"deep\"/></j:objects><j:links/><j:constraints/><j:observers/>"
                "</j:Group></j:groups>"
                "<j:objects><j:GroupTestObject name=\"O\"/></j:objects>"
                "<j:links><j:GroupTestLink name=\"L\"/></j:links><j:constraints/><j:observers/>");
  // The reference is compared as the text that was written; nothing has resolved it to a frame
  // yet.
  EXPECT_EQ(g->getSavedFrameOfReference(), "../Frame[I]");
  ASSERT_EQ(g->getFrames().size(), 2u);
  EXPECT_EQ(g->getFrames()[1]->getName(), "F");
  EXPECT_NE(dynamic_cast<Jorvak::FixedRelativeFrame *>(g->getFrames()[1]), nullptr);
  ASSERT_EQ(g->getDynamicSystems().size(), 1u);
  auto *inner = g->getDynamicSystems()[0];
  ASSERT_EQ(inner->getObjects().size(), 1u);
  EXPECT_EQ(inner->getObjects()[0]->getParent(), inner);
  EXPECT_EQ(inner->getParent(), g.get());
  ASSERT_EQ(g->getObjects().size(), 1u);
  EXPECT_EQ(g->getObjects()[0]->getName(), "O");
  ASSERT_EQ(g->getLinks().size(), 1u);
}

TEST_F(GroupTest, OnlyTheFirstRunOfFrameIFeaturesIsRead) {
  // The first two features follow each other directly and are both read. The foreign element
  // `other` ends the run, so the velocity feature behind it has no effect on frame I.
  auto g = read(emptyContainers + "<j:plotFeatureFrameI value=\"j:position\">1</j:plotFeatureFrameI>"
                                  "<j:plotFeatureFrameI value=\"j:angle\">1</j:plotFeatureFrameI>"
                                  "<j:other/>"
                                  "<j:plotFeatureFrameI value=\"j:velocity\">1</j:plotFeatureFrameI>");
  EXPECT_TRUE(g->getFrameI()->getPlotFeature(Jorvak::position));
  EXPECT_TRUE(g->getFrameI()->getPlotFeature(Jorvak::angle));
  EXPECT_FALSE(g->getFrameI()->getPlotFeature(Jorvak::velocity));
}

TEST_F(GroupTest, ErrorsNameTheirPlace) {
  const string allButObjects = "<j:frames/><j:contours/><j:groups/>";
  const string afterObjects = "<j:links/><j:constraints/><j:observers/>";
  struct Case {
      string inner, expected;
  };
  const vector<Case> cases = {
    {"", "model.xml:2: The required element 'frames' is missing in 'Group'."},
    {"<j:frames/><j:groups/><j:objects/>" + afterObjects,
     "model.xml:2: The required element 'contours' is missing in 'Group' (after 'frames')."},
    {allButObjects + "<j:objects/><j:links/><j:constraints/>",
     "model.xml:2: The required element 'observers' is missing in 'Group' (after 'constraints')."},
    {allButObjects + "<j:objects>\n<j:Unknown name=\"u\"/></j:objects>" + afterObjects,
     string("model.xml:3: Internal error: No objects of name {") + Plexary::jorvakURI + "}Unknown registred"},
    {allButObjects + "<j:objects><j:GroupTestObject name=\"O\"/><j:GroupTestObject name=\"O\"/></j:objects>" +
       afterObjects,
     "model.xml:2: DynamicSystem can only comprise one Object by the name \"O\"!\n(At Jorvak element Group[G"},
    {allButObjects + "<j:objects>\n<j:GroupTestLink name=\"L\"/></j:objects>" + afterObjects,
     "*** Not shown are 1 of 1 objects which are not castable."},
    {allButObjects + "<j:objects><j:GroupTestObject name=\"a/b\"/></j:objects>" + afterObjects,
     "Invalid element name 'a/b'"},
    {"<j:frames>\n<j:NodeFrame name=\"N\"/></j:frames><j:contours/><j:groups/><j:objects/>" + afterObjects,
     "model.xml:3: Only FixedRelativeFrame elements are allowed here, not 'NodeFrame'."},
  };
  for (const auto &c : cases)
    EXPECT_THAT(errorOf([&] { read(c.inner); }), HasSubstr(c.expected)) << c.inner;
}

}
