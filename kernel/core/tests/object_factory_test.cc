/*
 * Exercises the object factory with small widget classes, from registration under an XML name to
 * the report given when no candidate can read an element. Several classes may share a name; the
 * factory tries them in order, returns the first that initializes, and collects the failures of
 * the others in an exception stack. The widgets and gadgets count their live instances, which lets
 * the fixture check after each test that rejected candidates were freed.
 */
#include <memory>
#include <stdexcept>
#include <gmock/gmock.h>
#include "kernel/core/jorvak_error.h"
#include "kernel/core/object_factory.h"
#include "testsupport/kernel_temp_dir_test.h"

using namespace std;
using ::testing::HasSubstr;
using Jorvak::ObjectFactory;

namespace KernelCoreTest {

// Must be the same URI as the default namespace in `ObjectFactoryTest::element`, or the lookups
// there would find no class.
const Plexary::NamespaceURI testNS("urn:kernel-core-test");

// Shared by `Widget` and `Gadget`: constructors add one, destructors take one off, so it is zero
// again once every instance is gone.
int liveObjects = 0;

//! The wanted base type of these tests.
class Widget : virtual public talvix::Atom {
  public:
    Widget() { ++liveObjects; }
    ~Widget() override { --liveObjects; }
    // Accepts any element, so a class that does not override this, such as `GoodWidget`, cannot
    // fail as a candidate.
    virtual void initializeUsingXML(xercesc::DOMElement *) {}
};

class GoodWidget : public Widget {};

class FailingWidget : public Widget {
  public:
    // Throws a plain standard exception that knows no element; the position seen in the report
    // therefore has to come from the factory.
    void initializeUsingXML(xercesc::DOMElement *) override { throw runtime_error("failing widget"); }
};

//! Fails with the kernel's error, located at its element (as an element's throwError does).
class LocatedFailingWidget : public Widget {
  public:
    void initializeUsingXML(xercesc::DOMElement *e) override {
      throw Jorvak::JorvakError("no frame \"Nope\"", "/Object[B]", Plexary::DOMEvalException("", e));
    }
};

//! Reads its children as widgets: a failure there is a nested report.
class ContainerWidget : public Widget {
  public:
    // Goes through the factory again for each child, so an exception stack thrown for a child
    // passes through here and becomes one entry in the container's own report. Children already
    // read are owned by the vector and are freed along with the container.
    void initializeUsingXML(xercesc::DOMElement *e) override {
      for (auto *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
        children.emplace_back(ObjectFactory::createAndInit<Widget>(c));
    }
    vector<unique_ptr<Widget>> children;
};

//! Not a Widget.
class Gadget : virtual public talvix::Atom {
  public:
    Gadget() { ++liveObjects; }
    ~Gadget() override { --liveObjects; }
    void initializeUsingXML(xercesc::DOMElement *) {}
};
class OtherGadget : public Gadget {};

// The failing class is registered first on purpose: were `GoodWidget` tried first, it would
// succeed at once and the fallback to a second candidate would not be tested.
JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(testNS, "FailThenGood", FailingWidget)
JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(testNS, "FailThenGood", GoodWidget)
JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(testNS, "Failing", FailingWidget)
JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(testNS, "LocatedFailing", LocatedFailingWidget)
JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(testNS, "TwoGadgets", Gadget)
JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(testNS, "TwoGadgets", OtherGadget)
JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(testNS, "Container", ContainerWidget)
JORVAK_OBJECTFACTORY_REGISTERCLASS(testNS, GoodWidget)

TEST(FixXMLLocalName, CutsTemplateArgumentsThenQualification) {
  // The third case depends on the order of the cuts: `A::B<C::D>` becomes `A::B` and then `B`,
  // whereas cutting at the last `::` first would leave `D>`.
  const vector<pair<string, string>> cases = {
    {"Jorvak::Group", "Group"},
    {"IdentityFunction<VecV(VecV)>", "IdentityFunction"},
    {"A::B<C::D>", "B"},
    {"Plain", "Plain"},
    {"", ""},
  };
  for (const auto &[className, localName] : cases)
    EXPECT_EQ(Jorvak::fixXMLLocalName(className), localName) << className;
}

class ObjectFactoryTest : public jorvak_test::KernelTempDirTest {
  protected:
    void TearDown() override {
      // Runs after the test body, when its local owners have released their widgets, so anything
      // still counted is a candidate that nobody freed.
      EXPECT_EQ(liveObjects, 0) << "every candidate that was not returned is freed";
      jorvak_test::KernelTempDirTest::TearDown();
    }
    xercesc::DOMElement *element(const string &localName, const string &inner = "") {
      xercesc::DOMElement *root =
        parse("<r xmlns=\"urn:kernel-core-test\">\n<" + localName + ">" + inner + "</" + localName + ">\n</r>\n");
      return root->getFirstElementChild();
    }
};

TEST_F(ObjectFactoryTest, FirstCandidateThatReadsTheElementWins) {
  unique_ptr<Widget> w(ObjectFactory::createAndInit<Widget>(element("FailThenGood")));
  EXPECT_NE(dynamic_cast<GoodWidget *>(w.get()), nullptr);
  w.reset(ObjectFactory::createAndInit<Widget>(element("GoodWidget")));
  EXPECT_NE(dynamic_cast<GoodWidget *>(w.get()), nullptr);
}

TEST_F(ObjectFactoryTest, NullElementAndUnknownName) {
  // The inner handler checks the text and then rethrows, so that `EXPECT_THROW` can still check
  // the type.
  EXPECT_THROW(
    try { ObjectFactory::createAndInit<Widget>(nullptr); } catch (const runtime_error &ex) {
      EXPECT_STREQ(ex.what(), "Internal error: NULL argument specified.");
      throw;
    },
    runtime_error);
  try {
    ObjectFactory::createAndInit<Widget>(element("Unknown"));
    FAIL();
  } catch (const Plexary::DOMEvalException &ex) {
    // `getMessage` gives the bare message, while `what` puts the file and line in front of it.
    EXPECT_EQ(ex.getMessage(), "Internal error: No objects of name {urn:kernel-core-test}Unknown registred");
    EXPECT_THAT(ex.what(), HasSubstr("model.xml:2: "));
  }
}

TEST_F(ObjectFactoryTest, FailingCandidateIsReportedWithItsClassAtTheElement) {
  try {
    ObjectFactory::createAndInit<Widget>(element("Failing"));
    FAIL();
  } catch (const Jorvak::DOMEvalExceptionStack &ex) {
    ASSERT_EQ(ex.getExceptionVector().size(), 1u);
    EXPECT_EQ(ex.getExceptionVector()[0].first, "KernelCoreTest::FailingWidget");
    EXPECT_THAT(string(ex.what()),
                testing::MatchesRegex(".*model.xml:2: failing widget\nIn the element Failing at line 2\\."));
    // Copied into a string before `what` is called again, so that the comparison is between two
    // texts and not two pointers.
    string first = ex.what();
    EXPECT_EQ(ex.what(), first) << "the report is the same every time";
  }
}

TEST_F(ObjectFactoryTest, CandidatesNotOfTheWantedTypeAreCountedOrShown) {
  const string hidden = "*** Not shown are 2 of 2 objects which are not castable. Set envvar "
                        "JORVAK_PRINT_NOT_CASTABLE to show these.";
  xercesc::DOMElement *e = element("TwoGadgets");
  try {
    ObjectFactory::createAndInit<Widget>(e);
    FAIL();
  } catch (const Jorvak::DOMEvalExceptionStack &ex) {
    EXPECT_EQ(ex.what(), hidden);
    // The variable is looked up when the report is made, so the exception already caught now gives
    // the long form. An empty value is enough, as it only has to be set.
    setenv("JORVAK_PRINT_NOT_CASTABLE", "", 1);
    string report = ex.what();
    EXPECT_THAT(report, HasSubstr("model.xml:2: Not castable to type KernelCoreTest::Widget\n"
                                  "Created by object of type KernelCoreTest::Gadget\n"));
    // The first candidate is named without an ordinal; from the second on, the position and the
    // total are added.
    EXPECT_THAT(report, testing::EndsWith("model.xml:2: Not castable to type KernelCoreTest::Widget\n"
                                          "Created by object of type KernelCoreTest::OtherGadget being the 2nd of "
                                          "2 possible object types."));
  }
}

TEST_F(ObjectFactoryTest, FailureInsideAChildIsANestedReportFirst) {
  try {
    ObjectFactory::createAndInit<Widget>(element("Container", "\n<Failing/>"));
    FAIL();
  } catch (const Jorvak::DOMEvalExceptionStack &ex) {
    // The child's failure flush left, then the container's creation line two spaces in,
    // located at the container element (the parent of the element that failed).
    EXPECT_THAT(string(ex.what()),
                testing::MatchesRegex(".*model.xml:3: failing widget\nIn the element Failing at line 3\\.\n"
                                      "  .*model.xml:2: In the element Container at line 2\\."));
  }
}

// The kernel's error names its place once: file and line, the message, the element's path.
TEST_F(ObjectFactoryTest, AKernelErrorNamesItsPlaceOnce) {
  try {
    ObjectFactory::createAndInit<Widget>(element("LocatedFailing"));
    FAIL();
  } catch (const Jorvak::DOMEvalExceptionStack &ex) {
    // The pattern has to match the whole text, and `[^:]*` admits no colon before model.xml, so a
    // second position in front of the message would make it fail.
    EXPECT_THAT(string(ex.what()), testing::MatchesRegex("[^:]*model.xml:2: no frame \"Nope\"\n\\(At Jorvak element "
                                                         "/Object\\[B\\]\\)\nIn the element LocatedFailing at line 2\\."))
      << ex.what();
  }
}

TEST(OrdinalOfCandidates, SecondThirdAndTheRest) {
  setenv("PLEXARY_ERROROUTPUT", "GCCNONE", 1);
  // The stack is filled by hand, without the factory or a document, which makes 23 candidates
  // cheap to set up.
  Jorvak::DOMEvalExceptionStack stack(nullptr);
  for (int i = 1; i <= 23; ++i)
    stack.add("C" + to_string(i), make_shared<Plexary::DOMEvalException>("e" + to_string(i)));
  string report = stack.what();
  // The line break directly after `C1` shows that the first entry has no ordinal. For the others
  // the class number equals the position: entry 11 must read "C11 being the 11th of 23 possible
  // object types."
  EXPECT_THAT(report, HasSubstr("e1\nCreated by object of type C1\n"));
  for (auto [i, suffix] : vector<pair<int, string>>{{2, "nd"}, {3, "rd"}, {4, "th"}, {11, "th"}, {21, "th"},
                                                    {22, "th"}, {23, "th"}})
    EXPECT_THAT(report, HasSubstr("C" + to_string(i) + " being the " + to_string(i) + suffix +
                                  " of 23 possible object types."));
  unsetenv("PLEXARY_ERROROUTPUT");
}

TEST(Registration, RedundantClassIsReportedOnceAndKeepsTheFirst) {
  // Discards messages left by earlier registrations, so that the comparison below sees only those
  // made in this test.
  ObjectFactory::getAndClearErrorMsg();
  {
    Jorvak::ObjectFactoryRegisterClassHelper<GoodWidget> first(testNS % "Redundant");
    Jorvak::ObjectFactoryRegisterClassHelper<GoodWidget> second(testNS % "Redundant");
    // The same class under another name is no redundancy, so just the second helper adds a
    // message.
    Jorvak::ObjectFactoryRegisterClassHelper<GoodWidget> otherName(testNS % "Redundant2");
    EXPECT_EQ(ObjectFactory::getAndClearErrorMsg(),
              "Internal error: Redundant registration of a class in the XML object factory.\n");
    // The call before has emptied the text, so the message is handed out once.
    EXPECT_EQ(ObjectFactory::getAndClearErrorMsg(), "");
  }
  // The helpers have been destroyed by now, and taking back their registrations, the redundant one
  // included, has added no message.
  EXPECT_EQ(ObjectFactory::getAndClearErrorMsg(), "");
}

TEST_F(ObjectFactoryTest, DeregistrationKeepsOrderAndDropsEmptyNames) {
  auto first = make_unique<Jorvak::ObjectFactoryRegisterClassHelper<FailingWidget>>(testNS % "Transient");
  auto second = make_unique<Jorvak::ObjectFactoryRegisterClassHelper<GoodWidget>>(testNS % "Transient");
  unique_ptr<Widget> w(ObjectFactory::createAndInit<Widget>(element("Transient")));
  EXPECT_NE(dynamic_cast<GoodWidget *>(w.get()), nullptr);
  w.reset();
  // Destroying a helper removes its registration. With `GoodWidget` gone, the failing class is the
  // one candidate left, and the read ends in an exception stack.
  second.reset();
  EXPECT_THROW(ObjectFactory::createAndInit<Widget>(element("Transient")), Jorvak::DOMEvalExceptionStack);
  first.reset();
  try {
    ObjectFactory::createAndInit<Widget>(element("Transient"));
    FAIL();
  } catch (const Jorvak::DOMEvalExceptionStack &) {
    // A stack would mean that the name is still known with candidates to try; once the last class
    // is removed, the error must be the one for an unknown name.
    FAIL() << "the name must be gone";
  } catch (const Plexary::DOMEvalException &ex) {
    EXPECT_THAT(ex.getMessage(), HasSubstr("No objects of name"));
  }
}

}
