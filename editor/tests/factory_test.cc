// The object factory: creation by qualified name with the kinds' fallbacks and type checks,
// refused duplicates, and the kind lists in UTF-16 order of their display names.
#include "editor/core/embed.h"
#include "editor/core/object_factory.h"
#include "editor/core/parameter.h"
#include "editor/core/plain_parser.h"
#include "editor/tests/fake_main_window.h"
#include "editor/widgets/widget_kinds.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include <gtest/gtest.h>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;

namespace {

// Google Test builds a new fixture for each test, so each starts with this window installed as mw
// and an element registry the window's constructor has emptied. The parser is declared after the
// window and is therefore destroyed before it.
class FactoryTest : public testing::Test {
  protected:
    // Puts the wanted element inside a root whose default namespace is ns, so the child inherits
    // that namespace without a prefix. An empty ns leaves the child in no namespace at all. The
    // returned element still belongs to its document, so callers must not release it.
    xercesc::DOMElement *element(const std::string &ns, const std::string &local) {
      auto *doc = parser.parseString("<r xmlns='" + ns + "'><" + local + "/></r>", "/tmp/f.xml");
      return doc->getDocumentElement()->getFirstElementChild();
    }
    FakeMainWindow window;
    PlainParser parser;
};

TEST_F(FactoryTest, CreatesFallbacksAndRefusesOtherKinds) {
  ObjectFactory *f = ObjectFactory::getInstance();
  const std::string J = Plexary::jorvakURI;
  {
    // The inner block ends these owners before the registry is counted below. Declared in the
    // test's outer scope, the objects would still be alive and registered at that point.
    std::unique_ptr<Object> o(f->create<Object>(element(J, "Foo")));
    EXPECT_NE(dynamic_cast<UnknownObject *>(o.get()), nullptr);
    // The fallback class is also registered under a name of its own. This element is found
    // directly, while Foo above is found under no name and reaches the same class as the fallback.
    std::unique_ptr<Object> d(f->create<Object>(element(J, "UnknownObject_dummy")));
    EXPECT_NE(dynamic_cast<UnknownObject *>(d.get()), nullptr);
    std::unique_ptr<Solver> s(f->create<Solver>(element("", "DOPRI5Integrator")));
    EXPECT_NE(dynamic_cast<UnknownSolver *>(s.get()), nullptr) << "no namespace: always the fallback";
    std::unique_ptr<Group> g(f->create<Group>(element(J, "Foo")));
    EXPECT_NE(dynamic_cast<UnknownGroup *>(g.get()), nullptr);
  }
  // Every element made is destroyed again: the fake's ID map is empty.
  EXPECT_EQ(window.getElementRegistry().size(), 0u);
  // One failing creation with the whole text expected from it. The lambdas capture by reference,
  // so they may only run while the factory pointer and J are in scope.
  struct Refusal {
      std::function<void()> create;
      std::string message;
  };
  // The first two names are registered, but for classes that are not links, so the type check
  // refuses them. The third name is unknown, and Parameter has no fallback class to take its
  // place. The delete only matters if a creation succeeds against expectation.
  const Refusal refusals[] = {
    {[&] { delete f->create<Link>(element(J, "UnknownObject_dummy")); },
     "This XML element is not of type JorvakGUI::Link."},
    {[&] { delete f->create<Link>(element(J, "RigidBody")); }, "This XML element is not of type JorvakGUI::Link."},
    {[&] { delete f->create<Parameter>(element(J, "Foo")); },
     "No class found for XML element {" + J + "}Foo and no \"unknown\" class exists for the type JorvakGUI::Parameter"},
  };
  for (const auto &r : refusals) {
    try {
      r.create();
      // The first two cases expect the same message, so the index, taken as the distance from the
      // array's start, is what tells them apart in a failure.
      ADD_FAILURE() << "no error for " << r.message << " (case " << (&r - refusals) << ")";
    } catch (const std::runtime_error &ex) {
      EXPECT_EQ(ex.what(), r.message);
    }
  }
  EXPECT_EQ(window.getElementRegistry().size(), 0u) << "the refused object does not survive";
}

// A second class under a taken name.
class SecondUnknownObject : public UnknownObject {
  public:
    // Only the display name changes here. The XML name is still the one from UnknownObject, and
    // that is what collides on registration.
    static QString getTypeStatic() { return "Second"; }
};

TEST_F(FactoryTest, DuplicateIsCollectedAndTheFirstStays) {
  ObjectFactory *f = ObjectFactory::getInstance();
  // The factory is one instance shared by all tests, so text collected earlier is dropped first.
  // Otherwise the exact comparison below could see messages from elsewhere.
  f->getAndClearErrorMsg();
  // This is a copy, not a reference to the factory's list, so an entry added by the second
  // registration would show up as a difference.
  const auto before = f->getAllTypesForContainer<Object>();
  { RegObjectFactory<SecondUnknownObject> second; }
  // Constructing the RegObjectFactory object does the registering. A taken name does not throw: it
  // adds a line of text, which the first read returns and clears, so the second read is empty.
  EXPECT_EQ(f->getAndClearErrorMsg(), "The object factory already contains a XML type {" +
                                        std::string(Plexary::jorvakURI) + "}UnknownObject_dummy.\n");
  EXPECT_EQ(f->getAndClearErrorMsg(), "");
  EXPECT_EQ(f->getAllTypesForContainer<Object>(), before);
  EXPECT_EQ(f->find(JORVAK % "UnknownObject_dummy")->type, typeid(UnknownObject));
}

// The python reference order: sorted(key=lambda s: s.encode('utf-16-be')).
bool utf16Less(const QString &a, const QString &b) {
  // Compares code units, not code points. U+1F600 starts with the surrogate D83D and so sorts
  // before U+FF21, although its code point is higher. A name that is a prefix of another comes
  // first.
  return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

// Every kind list's display names, one list a line, for Python to check their order.
std::string kindLines;

// Checks one kind's count and order, and appends its names to kindLines for the later Python
// check. Only neighbours are compared, and equal names pass. A list of no or one entry skips the
// loop.
template<class K> void expectSorted(const char *kind, std::size_t count) {
  SCOPED_TRACE(kind);
  const auto &list = ObjectFactory::getInstance()->getAllTypesForContainer<K>();
  EXPECT_EQ(list.size(), count);
  QStringList names;
  for (auto *e : list)
    names << e->getType();
  // An empty list still adds its newline, so the text keeps one line per call.
  kindLines += names.join('\t').toStdString() + "\n";
  for (std::size_t i = 1; i < list.size(); ++i)
    EXPECT_FALSE(utf16Less(list[i]->getType(), list[i - 1]->getType()))
      << list[i - 1]->getType().toStdString() << " before " << list[i]->getType().toStdString();
}

TEST_F(FactoryTest, RegistrationsByKind) {
  ObjectFactory *f = ObjectFactory::getInstance();
  EXPECT_EQ(f->getAndClearErrorMsg(), "");
  // The counts below add up to 174, one more than this size, so at least one registration is
  // listed under more than one kind. The size cannot be derived by summing the lists.
  EXPECT_EQ(f->size(), 173u);
  expectSorted<Link>("Link", 59);
  expectSorted<Contour>("Contour", 28);
  expectSorted<Solver>("Solver", 25);
  expectSorted<Observer>("Observer", 9);
  expectSorted<Constraint>("Constraint", 8);
  expectSorted<FrictionForceLawWidget>("FrictionForceLawWidget", 7);
  expectSorted<Parameter>("Parameter", 6);
  expectSorted<GeneralizedForceLawWidget>("GeneralizedForceLawWidget", 5);
  expectSorted<FrictionImpactLawWidget>("FrictionImpactLawWidget", 5);
  expectSorted<Object>("Object", 4);
  expectSorted<NodeFrame>("NodeFrame", 4);
  expectSorted<GeneralizedImpactLawWidget>("GeneralizedImpactLawWidget", 3);
  expectSorted<TyreModelWidget>("TyreModelWidget", 3);
  expectSorted<FixedRelativeFrame>("FixedRelativeFrame", 2);
  expectSorted<EnvironmentWidget>("EnvironmentWidget", 2);
  expectSorted<Group>("Group", 1);
  expectSorted<FunctionWidget>("FunctionWidget", 2);
  expectSorted<GravityFunctionWidget>("GravityFunctionWidget", 1);
  // A kind without registered classes still has a list, which is empty.
  expectSorted<GLMRRigidBodyWidget>("GLMRRigidBodyWidget", 0);
  expectSorted<GLMRObjectWidget>("GLMRObjectWidget", 0);
  // The order Python gives the names by their UTF-16 code units.
  jorvak_test::TestDirectory tmp("jorvakgui-kinds-", jorvak_test::TestDirectory::Home::keep);
  jorvak_test::writeFile(tmp / "kinds.txt", kindLines);
  // Python sorts each line by itself and prints only lists that differ, so empty output means
  // agreement. The final newline leaves an empty last piece, which [:-1] drops.
  auto py = jorvak_test::run(JORVAKGUI_PYTHON,
                             {"-c",
                              "import sys\n"
                              "for line in open(sys.argv[1], encoding='utf-8').read().split('\\n')[:-1]:\n"
                              "    names = line.split('\\t') if line else []\n"
                              "    if names != sorted(names, key=lambda s: s.encode('utf-16-be')): print(names)\n",
                              tmp / "kinds.txt"});
  EXPECT_EQ(py.status, 0);
  EXPECT_EQ(py.output, "");

  auto names = [](const ObjectFactory::Kinds &list) {
    std::vector<std::string> n;
    for (auto *e : list)
      n.push_back(e->getType().toStdString());
    return n;
  };
  const auto solvers = names(f->getAllTypesForContainer<Solver>());
  // With start position 0, rfind can match only at the beginning, so a result of 0 means "starts
  // with". Entries 0 and 2 share the prefix, and in a sorted list the entry between them then has
  // it too.
  EXPECT_EQ(solvers.front().rfind("Boost odeint DOS", 0), 0u);
  EXPECT_EQ(solvers[2].rfind("Boost odeint DOS", 0), 0u);
  EXPECT_EQ(solvers.back(), "Unknown solver");
  auto pos = [&](const std::string &s) { return std::find(solvers.begin(), solvers.end(), s) - solvers.begin(); };
  // These pairs depend on capitals sorting before small letters: S is 0x53 and i is 0x69. An order
  // that ignores case would turn both pairs round.
  EXPECT_LT(pos("LSODI integrator"), pos("Linear system analyzer"));
  EXPECT_LT(pos("Time stepping SSC integrator"), pos("Time stepping integrator"));
  EXPECT_EQ(names(f->getAllTypesForContainer<Parameter>()),
            (std::vector<std::string>{"Any parameter", "Import", "Matrix parameter", "Scalar parameter",
                                      "String parameter", "Vector parameter"}));
  const auto contours = names(f->getAllTypesForContainer<Contour>());
  EXPECT_EQ(std::vector<std::string>(contours.begin(), contours.begin() + 7),
            (std::vector<std::string>{"Bevel gear", "Circle", "Cuboid", "Cylinder", "Cylindrical gear", "Disk",
                                      "Fcl box"}));
  // Names the registration rules fix.
  const std::pair<Plexary::FQN, const char *> names171[] = {
    {JORVAK % "UnknownNodeFrame_dummy", "Unknown node frame"},
    {JORVAK % "UnknownSolver", "Unknown solver"},
    {JORVAK % "UnknownGeneralizedForceLaw", "Unknown Generalized force law"},
    {JORVAK % "JorvakEnvironment", "Jorvak environment"},
    {JORVAKFLEX % "NodeFrame", "Node frame"},
    {JORVAKCONTROL % "LinearSystemAnalyzer", "Linear system analyzer"},
    {PLEXARY % "import", "Import"},
    {JORVAKFCL % "FclSphere", "Fcl sphere"},
    {JORVAKPHYSICS % "Weight", "Weight"},
  };
  for (const auto &[name, display] : names171) {
    const auto *funcs = f->find(name);
    // A fatal check, since the next line dereferences the result.
    ASSERT_NE(funcs, nullptr) << name.second;
    EXPECT_EQ(funcs->getType(), display);
  }
  // A plain lookup answers null and does not fall back. The first test still gets an UnknownGroup
  // from create, so a kind's fallback need not be registered under such a name.
  EXPECT_EQ(f->find(JORVAK % "UnknownGroup_dummy"), nullptr);
  EXPECT_EQ(f->find(JORVAK % "DynamicSystemSolver"), nullptr);
}

TEST_F(FactoryTest, TypePaths) {
  EXPECT_TRUE(ObjectFactoryBase::getTypePathStatic().empty());
  ASSERT_EQ(TreeItemData::getTypePathStatic().size(), 1u);
  // Equal addresses show that the path is built once and handed out by reference.
  EXPECT_EQ(&TreeItemData::getTypePathStatic(), &TreeItemData::getTypePathStatic());
  auto path = [](const TypePath &p) {
    std::vector<std::string> n;
    for (auto &e : p)
      n.push_back(e.first.toStdString());
    return n;
  };
  // Paths run from the most general class to the class itself.
  EXPECT_EQ(path(VectorParameter::getTypePathStatic()),
            (std::vector<std::string>{"Type", "Parameter", "Vector parameter"}));
  EXPECT_EQ(path(UnknownConstraint::getTypePathStatic()),
            (std::vector<std::string>{"Type", "Element", "Constraint", "Unknown constraint"}));
  EXPECT_EQ(path(UnknownSolver::getTypePathStatic()), (std::vector<std::string>{"Unknown solver"}));
  EXPECT_EQ(ObjectFactory::getInstance()->find(PLEXARY % "vectorParameter")->type, typeid(VectorParameter));
}

}
