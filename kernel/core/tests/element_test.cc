/*
 * Checks how an Element finds its path, resolves paths to other elements, hands plot features to
 * children, reads its XML and writes its plot group. Node and Func stand in for a container and a
 * leaf, and the fixtures build small trees of them and compare returned values or whole messages.
 * Plotting depends on order: columns, features and attributes are set first, then the preInit
 * stage takes over the parent's features, then the plotting stage creates the group and series.
 * Tree nodes are owned by their parent, so the fixtures' plain pointers last as long as the root.
 */
#include <map>
#include <memory>
#include <gmock/gmock.h>
#include "kernel/core/element.h"
#include "kernel/core/function.h"
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/simple_attribute.h"
#include "timeseries/vector_serie.h"
#include "testsupport/kernel_temp_dir_test.h"

using namespace std;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using Jorvak::Element;
using Jorvak::JorvakError;

namespace KernelCoreTest {

//! An element with children of its own, looked up by kind and name as a container does.
class Node : public Element {
  public:
    // The default name is needed by add(), which creates a T without arguments and names it
    // afterwards.
    explicit Node(const string &name_ = "") : Element(name_) {}
    // Creates a child that this node owns and returns a plain pointer to it. The pointer survives
    // further additions: a growing vector moves the unique_ptrs, not the elements they hold.
    template<class T = Node>
    T *add(const string &childName) {
      children.emplace_back(new T());
      children.back()->setName(childName);
      children.back()->setParent(this);
      return static_cast<T *>(children.back().get());
    }
    // Returns the first child with the name. The container is checked against the two known words
    // but not against the child's own kind, so "Function[B]" would also find the Node B. There is
    // no return after throwError because it leaves by an exception.
    Element *getChildByContainerAndName(const string &container, const string &childName) const override {
      for (auto &c : children)
        if (c->getName() == childName && (container == "Element" || container == "Function"))
          return c.get();
      throwError("No child " + container + "[" + childName + "].");
    }
    // Gives a root its group from outside. The search for a parent group climbs to the first
    // ancestor that has one, so without this call a tree has nowhere to put its groups.
    void setPlotGroup(H5::GroupBase *g) { plotGroup = g; }
    using Element::plotColumns;
    using Element::plotVector;

    vector<unique_ptr<Element>> children;
};

// The smallest concrete function, returning its argument. It adds no child look-up of its own,
// which is what the path failure starting at f relies on.
class Func : public Jorvak::Function<double(double)> {
  public:
    double operator()(const double &x) override { return x; }
};

//! The tree / with A below it, B, C and the function f in A, and "a[1]" in the root.
class ElementTreeTest : public jorvak_test::KernelTempDirTest {
  protected:
    // The root gets "/" as a set path, so paths below it are absolute and its name "root" does not
    // appear in them. Without it they would begin with a bare name, as the orphan's does in
    // AbsolutePaths.
    ElementTreeTest() {
      root.setPath("/");
      a = root.add("A");
      b = a->add("B");
      c = a->add("C");
      f = a->add<Func>("f");
      bracket = root.add("a[1]");
    }
    //! The message of the JorvakError that the call raises.
    template<class F>
    static string errorOf(F call) {
      // Another kind of exception passes through and fails the test. A call that raises nothing
      // yields "no error", so the comparison fails with a readable text.
      try {
        call();
      } catch (const JorvakError &ex) {
        return ex.what();
      }
      return "no error";
    }
    Node root{"root"};
    Node *a, *b, *c, *bracket;
    Func *f;
};

TEST_F(ElementTreeTest, AbsolutePaths) {
  EXPECT_EQ(root.getPath(), "/");
  EXPECT_EQ(a->getPath(), "/Element[A]");
  EXPECT_EQ(b->getPath(), "/Element[A]/Element[B]");
  EXPECT_EQ(f->getPath(), "/Element[A]/Function[f]");
  // The separator goes in front of each step below the root: "/" + ".Element[A]" + ".Element[B]".
  EXPECT_EQ(b->getPath(nullptr, "."), "/.Element[A].Element[B]") << "the stored root path stays as it is";
  // A set path replaces the one composed from the parents: b is still a child of A, yet A is gone
  // from its path, and the separator no longer has an effect.
  b->setPath("/Group[G]/Element[B]");
  EXPECT_EQ(b->getPath(nullptr, "."), "/Group[G]/Element[B]");

  Node orphan("F");
  EXPECT_EQ(orphan.getPath(), "Element[F]") << "the name only, no address";
  // The two elements share no root, so there is no common ancestor to climb to.
  EXPECT_THAT(errorOf([&] { orphan.getPath(b); }),
              HasSubstr("Can not generate a relative path: at least one element is not part of a DynamicSystemSolver"));
}

TEST_F(ElementTreeTest, RelativePaths) {
  struct Case {
      // Here from is the element whose path is wanted and relTo the one the path starts at.
      const Element *from, *relTo;
      string expected;
  };
  // One "../" for each level from relTo up to the common ancestor, then the steps down to the
  // target. For bracket seen from b: B to A, A to the root, which makes "../../", then
  // "Element[a[1]]". With nothing to descend the trailing slash stays.
  const vector<Case> cases = {
    {b, c, "../Element[B]"},
    {b, &root, "Element[A]/Element[B]"},
    {&root, c, "../../"},
    {b, b, ""},       // itself: nothing to climb, nothing to descend
    {a, c, "../"},    // an ancestor: climbing only
    {&root, &root, ""},
    {bracket, b, "../../Element[a[1]]"},
  };
  for (const auto &t : cases)
    EXPECT_EQ(t.from->getPath(t.relTo), t.expected) << t.from->getPath() << " relative to " << t.relTo->getPath();
}

TEST_F(ElementTreeTest, PathsResolveToTheirElements) {
  EXPECT_EQ(c->getByPathElement("../Element[B]"), b);
  // The round trip: getPath(c) gives "../Element[B]", which resolved from the same c must lead
  // back to b.
  EXPECT_EQ(c->getByPathElement(b->getPath(c)), b);
  // The name has brackets itself: it runs from the first [ to the closing ] at the very end,
  // giving "a[1]" and not "a[1".
  EXPECT_EQ(b->getByPathElement("/Element[a[1]]"), bracket);
  EXPECT_EQ(root.getByPathElement("Element[A]/Function[f]"), f);
  EXPECT_EQ(c->getByPath<Jorvak::FunctionBase>("../Function[f]"), f);
}

TEST_F(ElementTreeTest, FailuresAreReportedOnceByTheInitialCaller) {
  // The ending names the element the call was made on, while "Message from" names the one where
  // the resolution stopped. For the path with "nope", called on c, these are C and A; the ending
  // must appear once although the error arose further along the path.
  const string at = "\n(At Jorvak element ";
  struct Case {
      const Element *from;
      string path, expected;
  };
  const vector<Case> cases = {
    {&root, "../x",
     "Evaluation of refernece '../x' failed: Message from /: Reference to parent '../x' requested but already at "
     "the root node." + at + "/)"},
    {b, "",
     "Evaluation of refernece '' failed: Message from /Element[A]/Element[B]: Syntax error in subreference '': no [ "
     "found." + at + "/Element[A]/Element[B])"},
    {b, "../Element[B",
     "Evaluation of refernece '../Element[B' failed: Message from /Element[A]: Syntax error in subreference "
     "'Element[B': not ending with ]." + at + "/Element[A]/Element[B])"},
    {c, "/Element[A]/Element[nope]/Element[x]",
     "Evaluation of refernece '/Element[A]/Element[nope]/Element[x]' failed: Message from /Element[A]: No child "
     "Element[nope]." + at + "/Element[A]/Element[C])"},
    {f, "Element[x]",
     "Evaluation of refernece 'Element[x]' failed: Message from /Element[A]/Function[f]: This element has no "
     "containers with childs." + at + "/Element[A]/Function[f])"},
  };
  for (const auto &t : cases)
    EXPECT_EQ(errorOf([&] { t.from->getByPathElement(t.path); }), t.expected) << t.path;

  // The path itself resolves, to b; it is the type asked for that does not fit, so the message
  // names the element found and its class.
  EXPECT_EQ(errorOf([&] { c->getByPath<Jorvak::FunctionBase>("../Element[B]"); }),
            "a FunctionBase is expected; /Element[A]/Element[B] is a Node" + at + "/Element[A]/Element[C])");
}

TEST(AddToPlot, LabelsWithIndicesOrNames) {
  struct Case {
      function<void(Node &)> add;
      vector<string> expected;
  };
  // Indices count from 0, so a size of 3 ends at "q (2)". A size of zero or below adds no column
  // and raises no error.
  const vector<Case> cases = {
    {[](Node &n) { n.addToPlot("q", 3); }, {"q (0)", "q (1)", "q (2)"}},
    {[](Node &n) { n.addToPlot("q", 0); }, {}},
    {[](Node &n) { n.addToPlot("q", -1); }, {}},
    {[](Node &n) { n.addToPlot("r", vector<string>{"x", "y"}); }, {"r (x)", "r (y)"}},
    {[](Node &n) { n.addToPlot("r", vector<string>{}); }, {}},
    {[](Node &n) { n.addToPlot("plain"); }, {"plain"}},
  };
  for (const auto &c : cases) {
    Node n;
    c.add(n);
    EXPECT_EQ(n.plotColumns, c.expected);
  }
}

TEST(PlotFeatures, ChildrenTakeTheParentsValuesWhereTheyHaveNone) {
  Node parent, child;
  child.setParent(&parent);
  parent.setPlotFeatureForChildren(Jorvak::plotRecursive, true);
  parent.setPlotFeatureForChildren(Jorvak::position, true);
  child.setPlotFeature(Jorvak::position, false);
  // The missing values are taken over at this stage, so a parent has to pass through it before its
  // children do: grandChild below depends on what child has received here.
  child.init(Element::preInit, Jorvak::InitConfigSet());
  EXPECT_TRUE(child.getPlotFeature(Jorvak::plotRecursive));
  EXPECT_FALSE(child.getPlotFeature(Jorvak::position)) << "its own value stays";
  EXPECT_FALSE(child.getPlotFeature(Jorvak::velocity)) << "never set: off";
  Node grandChild;
  grandChild.setParent(&child);
  grandChild.init(Element::preInit, Jorvak::InitConfigSet());
  // The child's own position is off, but that does not stop the true it received for its children:
  // an element's own values and those it hands on are kept apart.
  EXPECT_TRUE(grandChild.getPlotFeature(Jorvak::position)) << "handed on level by level";
}

TEST(PlotFeatures, AnElementWithoutParentKeepsItsOwnValues) {
  Node root;
  root.setPlotFeature(Jorvak::plotRecursive, true);
  root.setPlotFeatureForChildren(Jorvak::position, true);
  root.init(Element::preInit, Jorvak::InitConfigSet());
  EXPECT_TRUE(root.getPlotFeature(Jorvak::plotRecursive));
  EXPECT_FALSE(root.getPlotFeature(Jorvak::position)) << "what it hands on is not its own";
  Node child;
  child.setParent(&root);
  child.init(Element::preInit, Jorvak::InitConfigSet());
  EXPECT_TRUE(child.getPlotFeature(Jorvak::position));
}

// The table keeps the features in the order they came, whatever their numbers (features of
// modules are made later and have higher ones), and the subscript adds a missing one as off.
TEST(PlotFeatures, TableFindsEveryFeatureAndKeepsTheOrder) {
  // Made in this order, late has the lower number of the two. The features are entered as later,
  // position, late, so a table sorted by number would fail the order check below.
  const Jorvak::PlotFeatureEnum late, later;
  Jorvak::PlotFeatureMap m;
  // The subscript enters the missing feature, which is why later leads the expected list with the
  // value false.
  EXPECT_FALSE(m[later]) << "missing: off";
  m[Jorvak::position] = true;
  EXPECT_TRUE(m.emplace(late, true).second);
  EXPECT_FALSE(m.emplace(Jorvak::position, false).second) << "present: kept";
  EXPECT_TRUE(m[Jorvak::position]);
  // Unlike the subscript, count and find add nothing, so velocity must not turn up in the list
  // below.
  EXPECT_EQ(m.count(Jorvak::velocity), 0u);
  EXPECT_EQ(m.find(Jorvak::velocity), m.end());
  std::vector<std::pair<const Jorvak::PlotFeatureEnum *, bool>> seen;
  for (const auto &[feature, value] : m) seen.emplace_back(&feature.get(), value);
  const std::vector<std::pair<const Jorvak::PlotFeatureEnum *, bool>> expected = {
      {&later, false}, {&Jorvak::position, true}, {&late, true}};
  EXPECT_EQ(seen, expected);
  Jorvak::PlotFeatureMap copy = m;
  copy[late] = false;
  EXPECT_TRUE(m[late]) << "a copy has a table of its own";
  EXPECT_EQ(copy.find(late)->second, false);
}

// A table taking another's features keeps its own values and order and adds the missing ones
// in the other's order; an empty one becomes a copy of its own.
TEST(PlotFeatures, TableInheritsTheMissingFeaturesInTheGivenOrder) {
  const Jorvak::PlotFeatureEnum late;
  Jorvak::PlotFeatureMap given;
  given[late] = true;
  given[Jorvak::position] = true;
  given[Jorvak::velocity] = false;
  using Seen = std::vector<std::pair<const Jorvak::PlotFeatureEnum *, bool>>;
  // Compares features by address, so that the same feature object is meant and not merely an equal
  // one.
  auto seen = [](const Jorvak::PlotFeatureMap &m) {
    Seen s;
    for (const auto &[feature, value] : m) s.emplace_back(&feature.get(), value);
    return s;
  };
  Jorvak::PlotFeatureMap empty;
  empty.inherit(given);
  EXPECT_EQ(seen(empty), seen(given));
  empty[Jorvak::position] = false;
  EXPECT_TRUE(given[Jorvak::position]) << "the copy has a table of its own";
  EXPECT_FALSE(empty[Jorvak::position]);
  Jorvak::PlotFeatureMap own;
  own[Jorvak::velocity] = true;
  own.inherit(given);
  // velocity is there already and keeps its place and its true against the given false; late and
  // position follow in the order of the given table.
  EXPECT_EQ(seen(own), (Seen{{&Jorvak::velocity, true}, {&late, true}, {&Jorvak::position, true}}));
  EXPECT_EQ(own.find(late)->second, true) << "found by its number after the inheritance";
}

class ElementXMLTest : public jorvak_test::KernelTempDirTest {
  protected:
    xercesc::DOMElement *element(const string &inner, const string &attributes = "name=\"E\"") {
      return parse("<j:r @J@>\n<j:e " + attributes + ">" + inner + "</j:e>\n</j:r>")->getFirstElementChild();
    }
};

TEST_F(ElementXMLTest, PlotFeaturesThenPlotAttributesThenTheKindsChildren) {
  Node n;
  // The order of the children matters. The recursive feature sets position to true for the element
  // and its children, then plotFeature turns it off for the element alone. The first plotAttribute
  // ends the features, so angle is not taken.
  n.initializeUsingXML(element("<j:plotFeatureRecursive value=\"j:position\">1</j:plotFeatureRecursive>"
                               "<j:plotFeature value=\"j:position\">0</j:plotFeature>"
                               "<j:plotFeatureForChildren value=\"j:velocity\">true</j:plotFeatureForChildren>"
                               "<j:plotAttributeInt name=\"i\">3</j:plotAttributeInt>"
                               "<j:plotFeature value=\"j:angle\">1</j:plotFeature>"
                               "<j:plotAttributeInt name=\"late\">3</j:plotAttributeInt>"));
  EXPECT_EQ(n.getName(), "E");
  EXPECT_FALSE(n.getPlotFeature(Jorvak::position)) << "the later plotFeature wins for the element";
  EXPECT_FALSE(n.getPlotFeature(Jorvak::angle)) << "a feature after an attribute is not the element's";
  Node child;
  child.setParent(&n);
  child.init(Element::preInit, Jorvak::InitConfigSet());
  EXPECT_TRUE(child.getPlotFeature(Jorvak::position)) << "recursive also sets the children's value";
  EXPECT_TRUE(child.getPlotFeature(Jorvak::velocity));
}

TEST_F(ElementXMLTest, NamesThatCannotBeFileNamesOrPathsAreRefused) {
  // Tab and line break are written as character references because an XML parser turns the literal
  // characters in an attribute into spaces, and a name with a space is accepted.
  for (string bad : {"a/b", "a\\\\b", "a&#9;b", "a&#10;b", ".", ".."}) {
    Node n;
    try {
      n.initializeUsingXML(element("", "name=\"" + bad + "\""));
      ADD_FAILURE() << bad;
    } catch (const Plexary::DOMEvalException &ex) {
      EXPECT_THAT(ex.what(), MatchesRegex("model.xml:2: Invalid element name '.*': .* not allowed .*"));
    }
  }
  // Dots are refused just where they are the whole name, "." or ".."; within a longer name they
  // are fine.
  for (string good : {"a.b", "a[1]", "..a", "a b"}) {
    Node n;
    n.initializeUsingXML(element("", "name=\"" + good + "\""));
    EXPECT_EQ(n.getName(), good);
  }
}

TEST_F(ElementXMLTest, BadAttributeTextIsLocatedAtTheAttribute) {
  Node n;
  try {
    n.initializeUsingXML(element("\n<j:plotAttributeFloatVector name=\"v\">[1;x]</j:plotAttributeFloatVector>"));
    FAIL();
  } catch (const Plexary::DOMEvalException &ex) {
    EXPECT_THAT(ex.what(), HasSubstr("model.xml:3: '[1;x]' does not contain a double vector."));
  }
}

TEST_F(ElementXMLTest, FunctionsHaveNoNameAttributeAndDoNotPlot) {
  Func fn;
  EXPECT_THAT(fn.getName(), MatchesRegex("Function_[0-9]+"));
  EXPECT_FALSE(fn.getPlotFeature(Jorvak::plotRecursive));
  // Without attributes the function is accepted; the call below uses the default attributes, which
  // contain a name, and must fail.
  fn.initializeUsingXML(element("", ""));
  try {
    fn.initializeUsingXML(element(""));
    FAIL();
  } catch (const Plexary::DOMEvalException &ex) {
    EXPECT_THAT(ex.what(), HasSubstr("model.xml:2: No 'name' attribute allowed for Function's."));
  }
}

//! Plot groups, series and attributes in a plot file.
class ElementPlotTest : public ElementXMLTest {
  protected:
    void SetUp() override {
      ElementXMLTest::SetUp();
      file = make_unique<H5::File>("plot.h5", H5::File::write);
      root.setPlotGroup(file.get());
      n = root.add("N");
    }
    // Undoes SetUp in reverse: the file is closed before the base class ends its part. The root's
    // plot group pointer is stale from here on, so nothing may plot afterwards.
    void TearDown() override {
      file.reset();
      ElementXMLTest::TearDown();
    }
    // Runs the two stages on n alone, not on the root. Columns and attributes have to be set
    // before this call to reach the file.
    void initPlotting() {
      n->init(Element::preInit, Jorvak::InitConfigSet());
      n->init(Element::plotting, Jorvak::InitConfigSet());
    }
    Node root{"root"};
    Node *n;
    unique_ptr<H5::File> file;
};

// Even with columns registered, plotRecursive and glimra together do not lead to a group.
TEST_F(ElementPlotTest, OnlyFeaturesOtherThanTheMasterSwitchesMakeAGroup) {
  n->setPlotFeature(Jorvak::plotRecursive, true);
  n->setPlotFeature(Jorvak::glimra, true);
  n->addToPlot("x", 2);
  initPlotting();
  EXPECT_EQ(n->getPlotGroup(), nullptr);
  n->plot();  // columns without a series are not written
}

TEST_F(ElementPlotTest, GroupsAreMadeUpToTheFirstAncestorWithOneAndARootWithoutOneIsAnError) {
  Node *m = n->add("M");
  m->setPlotFeature(Jorvak::plotRecursive, true);
  m->setPlotFeature(Jorvak::position, true);
  // n has no features and was not initialized; it gets its group solely because M needs a parent
  // group. The climb ends at the root, which holds the file.
  m->init(Element::plotting, Jorvak::InitConfigSet());
  ASSERT_NE(n->getPlotGroup(), nullptr);
  EXPECT_NE(m->getPlotGroup(), nullptr);

  // This tree has no file at its top, so the climb from C reaches an element with neither group
  // nor parent.
  Node orphan{"orphan"};
  Node *child = orphan.add("C");
  child->setPlotFeature(Jorvak::plotRecursive, true);
  child->setPlotFeature(Jorvak::position, true);
  EXPECT_THROW(child->init(Element::plotting, Jorvak::InitConfigSet()), Jorvak::JorvakError);
}

TEST_F(ElementPlotTest, GroupWithDescriptionSeriesAndAttributes) {
  // "d" is given twice and the later value, 2.5, is the one stored. The name is passed as "N"
  // because the helper's default would rename the node to "E".
  n->initializeUsingXML(element("<j:plotFeature value=\"j:plotRecursive\">1</j:plotFeature>"
                                "<j:plotFeature value=\"j:position\">1</j:plotFeature>"
                                "<j:plotAttribute name=\"none\"/>"
                                "<j:plotAttributeString name=\"s\">'abc'</j:plotAttributeString>"
                                "<j:plotAttributeFloat name=\"d\">1</j:plotAttributeFloat>"
                                "<j:plotAttributeFloat name=\"d\">2.5</j:plotAttributeFloat>"
                                "<j:plotAttributeIntVector name=\"iv\">[1;2]</j:plotAttributeIntVector>"
                                "<j:plotAttributeFloatMatrix name=\"m\">[1,2;3,4;5,6]</j:plotAttributeFloatMatrix>",
                                "name=\"N\""));
  n->addToPlot("x", 2);
  initPlotting();
  ASSERT_NE(n->getPlotGroup(), nullptr);
  // The time column is put in front during initialization; addToPlot supplied just the two x
  // columns.
  EXPECT_EQ(n->plotColumns, (vector<string>{"time", "x (0)", "x (1)"}));
  EXPECT_EQ(n->getPlotGroup()->openChildAttribute<H5::SimpleAttribute<string>>("Description")->read(),
            "Object of class: KernelCoreTest::Node");
  auto *data = n->getPlotGroup()->openChildObject<H5::VectorSerie<double>>("data");
  EXPECT_EQ(data->getColumnLabel(), n->plotColumns);
  EXPECT_EQ(data->getDescription(), "Default dataset for class: KernelCoreTest::Node");
  EXPECT_EQ(n->getPlotGroup()->openChildAttribute<H5::SimpleAttribute<string>>("s")->read(), "abc");
  EXPECT_EQ(n->getPlotGroup()->openChildAttribute<H5::SimpleAttribute<double>>("d")->read(), 2.5);
  EXPECT_EQ(n->getPlotGroup()->openChildAttribute<H5::SimpleAttribute<vector<int>>>("iv")->read(),
            (vector<int>{1, 2}));
  // Semicolons separate rows and commas columns, so [1,2;3,4;5,6] has 3 rows and 2 columns.
  auto *m = n->getPlotGroup()->openChildAttribute<H5::SimpleAttribute<vector<vector<double>>>>("m");
  EXPECT_EQ(m->getRows(), 3);
  EXPECT_EQ(m->getColumns(), 2);
  // An attribute without a value is still written, and can be opened as an int attribute.
  EXPECT_NE(n->getPlotGroup()->openChildAttribute<H5::SimpleAttribute<int>>("none"), nullptr);
}

TEST_F(ElementPlotTest, GroupWithoutColumnsHasNoSeries) {
  n->setPlotFeature(Jorvak::plotRecursive, true);
  // The attribute is what brings about the group here: plotRecursive is the sole feature set and
  // does not suffice by itself. As no column was added, the group stays without "data".
  n->setPlotAttribute("a", 1);
  initPlotting();
  ASSERT_NE(n->getPlotGroup(), nullptr);
  EXPECT_THROW(n->getPlotGroup()->openChildObject<H5::VectorSerie<double>>("data"), H5::Exception);
  EXPECT_EQ(n->getPlotGroup()->openChildAttribute<H5::SimpleAttribute<int>>("a")->read(), 1);
}

}
