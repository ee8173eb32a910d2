// The element classes of bodies, contours, constraints, contacts, clutches and the analyzer:
// their registrations and type paths, creation from XML with the fallbacks, the add menus,
// the body's child lists, the visualisation IDs of contours in the runner's copy, and the
// shipped projects read and saved unchanged.
#include "editor/core/embed.h"
#include "editor/core/file_item_data.h"
#include "editor/core/group.h"
#include "editor/core/project.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/elements/analyzer.h"
#include "editor/elements/constraints.h"
#include "editor/elements/contours.h"
#include "editor/elements/links.h"
#include "editor/tests/elements_fixture.h"
#include "editor/trees/type_choice_menu.h"
#include "testsupport/child_process.h"
#include "testsupport/files_under.h"
#include <filesystem>
#include <regex>
#include <QAction>
#include <QSettings>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;

namespace {

// Display names in alphabetical order, the order in which the factory lists the kinds. The last
// test compares against this list again after a refused registration, so a new constraint class
// has to be added here and in the index checks there.
const std::vector<std::string> constraintNames = {
  "Generalized acceleration constraint", "Generalized connection constraint", "Generalized gear constraint",
  "Generalized position constraint",     "Generalized velocity constraint",   "Inverse kinematics constraint",
  "Joint constraint",                    "Unknown constraint"};

// Builds the add menu of one kind and flattens it to paths such as "A>B>Add 'x'". Separators are
// dropped, because actionPaths omits them by default.
template<class Kind> std::vector<std::string> choices(const QString &prefix) {
  QMenu menu;
  createContextMenuFor<Kind>(&menu, nullptr, prefix);
  std::vector<std::string> out;
  actionPaths(&menu, "", out);
  return out;
}

class ElementsTest : public ElementsFixture {
  protected:
    DOMElement *child(DOMElement *e, const Plexary::FQN &name) { return Plexary::wrapElement(e)->getFirstElementChildNamed(name); }
};

TEST_F(ElementsTest, RegistrationsListTheKindsInOrder) {
  ObjectFactory *f = ObjectFactory::getInstance();
  // Registration happens in static constructors, where a failure cannot be reported by a test, so
  // the factory collects the messages. An empty text here means that no registration of the whole
  // program was refused.
  EXPECT_EQ(f->getAndClearErrorMsg(), "");
  EXPECT_EQ(names(f->getAllTypesForContainer<Constraint>()), constraintNames);
  EXPECT_EQ(names(f->getAllTypesForContainer<Contour>()),
            (std::vector<std::string>{
              "Bevel gear", "Circle", "Cuboid", "Cylinder", "Cylindrical gear", "Disk", "Fcl box", "Fcl mesh", "Fcl plane",
              "Fcl sphere", "Flexible planar ffr nurbs contour", "Flexible planar nurbs contour",
              "Flexible spatial ffr nurbs contour", "Flexible spatial nurbs contour", "Line", "Line segment",
              "Nodes contour", "Planar contour", "Planar gear", "Planar nurbs contour", "Plane", "Point", "Rack",
              "Spatial contour", "Spatial nurbs contour", "Sphere", "Tyre", "Unknown contour"}));
  // The five links in their relative order among the other links.
  std::vector<std::string> five;
  // Picks out five names without sorting them, so the check covers their order relative to each
  // other and stays valid when other link kinds are registered.
  for (const std::string &n : names(f->getAllTypesForContainer<Link>()))
    if (n == "Contact" || n == "Disk contact" || n == "Generalized clutch" || n == "Generalized elastic connection" ||
        n == "Tyre contact")
      five.push_back(n);
  EXPECT_EQ(five, (std::vector<std::string>{"Contact", "Disk contact", "Generalized clutch",
                                            "Generalized elastic connection", "Tyre contact"}));
  // The XML name and the display name are independent: UnknownContour_dummy is shown as "Unknown
  // contour", and the classes of the control, FCL and flexible body vocabularies are found under
  // their own namespaces.
  const std::pair<Plexary::FQN, const char *> named[] = {
    {JORVAK % "JorvakEnvironment", "Jorvak environment"},
    {JORVAK % "UnknownEnvironment", "Unknown Environment"},
    {JORVAKCONTROL % "LinearSystemAnalyzer", "Linear system analyzer"},
    {JORVAKFCL % "FclBox", "Fcl box"},
    {JORVAKFLEX % "NodesContour", "Nodes contour"},
    {JORVAK % "UnknownContour_dummy", "Unknown contour"},
    {JORVAK % "UnknownConstraint_dummy", "Unknown constraint"},
    {JORVAK % "GeneralizedElasticConnection", "Generalized elastic connection"},
  };
  for (const auto &[name, display] : named) {
    const auto *funcs = f->find(name);
    // An assertion and not an expectation, since the next line dereferences the pointer.
    ASSERT_NE(funcs, nullptr) << name.second;
    EXPECT_EQ(funcs->getType(), display);
  }
  // Levels and kinds are not registered.
  for (const Plexary::FQN &name : {JORVAK % "Contour", JORVAK % "Constraint", JORVAK % "Link", JORVAK % "Body",
                                   JORVAK % "LinearSystemAnalyzer", JORVAK % "RigidContour"})
    EXPECT_EQ(f->find(name), nullptr) << name.second;
}

TEST_F(ElementsTest, TypePaths) {
  // Each path runs from the root "Type" down to the class, with one label per level of the class
  // hierarchy. The add menus take their submenus from these levels, so a wrong entry here also
  // moves a menu action.
  const std::pair<const TypePath *, std::vector<std::string>> table[] = {
    {&LinearSystemAnalyzer::getTypePathStatic(), {"Type", "Solver", "Analyzer", "Linear system analyzer"}},
    {&GeneralizedClutch::getTypePathStatic(),
     {"Type", "Element", "Link", "Mechanical link", "Rigidbody link", "Dual rigidbody link", "Generalized clutch"}},
    {&GeneralizedElasticConnection::getTypePathStatic(),
     {"Type", "Element", "Link", "Mechanical link", "Rigidbody link", "Dual rigidbody link",
      "Generalized elastic connection"}},
    {&Contact::getTypePathStatic(), {"Type", "Element", "Link", "Contact"}},
    {&TyreContact::getTypePathStatic(), {"Type", "Element", "Link", "Contour link", "Tyre contact"}},
    {&GeneralizedGearConstraint::getTypePathStatic(),
     {"Type", "Element", "Constraint", "Mechanical constraint", "Generalized constraint", "Generalized gear constraint"}},
    {&GeneralizedVelocityConstraint::getTypePathStatic(),
     {"Type", "Element", "Constraint", "Mechanical constraint", "Generalized constraint",
      "Generalized dual constraint", "Generalized velocity constraint"}},
    {&JointConstraint::getTypePathStatic(), {"Type", "Element", "Constraint", "Mechanical constraint", "Joint constraint"}},
    {&InverseKinematicsConstraint::getTypePathStatic(), {"Type", "Element", "Constraint", "Inverse kinematics constraint"}},
    {&FclMesh::getTypePathStatic(), {"Type", "Element", "Contour", "Rigid contour", "Fcl contour", "Fcl mesh"}},
    {&NodesContour::getTypePathStatic(), {"Type", "Element", "Contour", "Flexible contour", "Nodes contour"}},
    {&UnknownContour::getTypePathStatic(), {"Type", "Element", "Contour", "Unknown contour"}},
    {&Body::getTypePathStatic(), {"Type", "Element", "Object", "Body"}},
  };
  for (const auto &[p, expected] : table)
    EXPECT_EQ(labels(*p), expected);
  // The last entry is the class itself; the levels' entries are their own classes.
  EXPECT_EQ(*GeneralizedClutch::getTypePathStatic().back().second, typeid(GeneralizedClutch));
  // Counted from 0, entry 4 of the clutch's path is "Rigidbody link", after Type, Element, Link
  // and Mechanical link.
  EXPECT_EQ(*GeneralizedClutch::getTypePathStatic()[4].second, typeid(RigidBodyLink));
  EXPECT_EQ(*FclBox::getTypePathStatic()[4].second, typeid(FclContour));
  // Every registered class of these kinds answers its row's names.
  std::unique_ptr<ObjectFactoryBase> analyzer(ObjectFactory::getInstance()->find(JORVAKCONTROL % "LinearSystemAnalyzer")->allocate(nullptr, nullptr));
  EXPECT_EQ(analyzer->getType(), "Linear system analyzer");
  EXPECT_EQ(analyzer->getXMLType(), JORVAKCONTROL % "LinearSystemAnalyzer");
  // The solver's name is the fixed word "Solver", whatever its class is displayed as.
  EXPECT_EQ(dynamic_cast<Solver *>(analyzer.get())->getName(), "Solver");
  for (const ObjectFactory::Kinds *list : {&ObjectFactory::getInstance()->getAllTypesForContainer<Contour>(),
                                           &ObjectFactory::getInstance()->getAllTypesForContainer<Constraint>()})
    for (const ObjectFactory::Funcs *funcs : *list) {
      // The factory hands over ownership of what it allocates. The objects are made without an XML
      // element, so type, names and icon must be available without one.
      std::unique_ptr<ObjectFactoryBase> o(funcs->allocate(nullptr, nullptr));
      EXPECT_EQ(o->getType(), funcs->getType());
      EXPECT_EQ(o->getXMLType(), funcs->getXMLType());
      // typeid of the dereferenced pointer gives the dynamic type, so this catches a row of the
      // factory that allocates another class than the one it records.
      EXPECT_EQ(typeid(*o), funcs->type);
      EXPECT_EQ(labels(funcs->getTypePath()).back(), funcs->getType().toStdString());
      EXPECT_FALSE(static_cast<TreeItemData *>(o.get())->getIcon().isNull()) << funcs->getType().toStdString();
    }
}

TEST_F(ElementsTest, CreationFromXMLWithFallbacks) {
  ObjectFactory *f = ObjectFactory::getInstance();
  // One child per case: a tag nobody registered, a registered link, a level name, the registered
  // dummy, a plain constraint, the analyzer in the kernel's namespace, and a contour in the FCL
  // namespace.
  DOMElement *r = root("<r" + xmlns() + "><Foo xmlns='urn:x'/><GeneralizedClutch/><Contour/><UnknownContour_dummy/>"
                       "<JointConstraint/><LinearSystemAnalyzer/><FclBox xmlns='" + Plexary::jorvakFclURI + "'/></r>");
  DOMElement *foo = r->getFirstElementChild(), *clutch = foo->getNextElementSibling(),
             *contour = clutch->getNextElementSibling(), *dummy = contour->getNextElementSibling(),
             *joint = dummy->getNextElementSibling(), *analyzer = joint->getNextElementSibling(),
             *box = analyzer->getNextElementSibling();
  // A tag the factory does not know leads to the fallback class of the requested kind.
  std::unique_ptr<Constraint> unknown(f->create<Constraint>(foo));
  ASSERT_NE(dynamic_cast<UnknownConstraint *>(unknown.get()), nullptr);
  EXPECT_EQ(unknown->getType(), "Unknown constraint");
  // The fallback reports its own registered XML type, not the tag Foo it was made from.
  EXPECT_EQ(unknown->getXMLType(), JORVAK % "UnknownConstraint_dummy");
  try {
    // A tag that is registered for another kind does not lead to the fallback but throws. The
    // delete is reached only if nothing was thrown, and then frees the wrongly made object before
    // the failure is recorded.
    delete f->create<Constraint>(clutch);
    ADD_FAILURE() << "a clutch made as a constraint";
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "This XML element is not of type JorvakGUI::Constraint.");
  }
  // Both elements end in UnknownContour by different routes: `<Contour>` is not registered and
  // falls back, while the dummy tag is registered for that very class.
  for (DOMElement *e : {contour, dummy}) {
    std::unique_ptr<Contour> c(f->create<Contour>(e));
    EXPECT_NE(dynamic_cast<UnknownContour *>(c.get()), nullptr);
    EXPECT_EQ(c->getType(), "Unknown contour");
  }
  std::unique_ptr<Constraint> j(f->create<Constraint>(joint));
  EXPECT_NE(dynamic_cast<JointConstraint *>(j.get()), nullptr);
  std::unique_ptr<Contour> b(f->create<Contour>(box));
  EXPECT_NE(dynamic_cast<FclBox *>(b.get()), nullptr);
  // In the kernel's namespace the analyzer's name is no class of its own.
  std::unique_ptr<Solver> s(f->create<Solver>(analyzer));
  // The analyzer is registered in the control namespace alone, so the lookup fails here and the
  // solver's fallback is used.
  EXPECT_NE(dynamic_cast<UnknownSolver *>(s.get()), nullptr);
}

TEST_F(ElementsTest, AddMenusFollowTheTypePaths) {
  std::vector<std::string> contours = choices<Contour>("Add '");
  // The contours of flexible bodies apart from the rigid ones.
  const auto flexible = [](const std::string &n) { return n.rfind("Flexible ", 0) == 0 || n == "Nodes contour"; };
  // The expected order within a level is submenus first, then the level's own actions, both
  // alphabetical. So the flexible submenu comes first, the FCL submenu leads the rigid one, and
  // the unknown contour, which has no level between it and Contour, closes the list.
  std::vector<std::string> expected;
  for (const std::string &n : names(ObjectFactory::getInstance()->getAllTypesForContainer<Contour>()))
    if (flexible(n))
      expected.push_back("Flexible contours>Add '" + n + "'");
  for (const char *n : {"Fcl box", "Fcl mesh", "Fcl plane", "Fcl sphere"})
    expected.push_back(std::string("Rigid contours>Fcl contours>Add '") + n + "'");
  for (const std::string &n : names(ObjectFactory::getInstance()->getAllTypesForContainer<Contour>()))
    if (n.rfind("Fcl ", 0) != 0 && !flexible(n) && n != "Unknown contour")
      expected.push_back("Rigid contours>Add '" + n + "'");
  expected.push_back("Add 'Unknown contour'");
  EXPECT_EQ(contours, expected);
  // Five flexible, four FCL, 18 other rigid and one unknown make 28, the number of registered
  // contours. This guards against a filter above that drops or doubles a name in the expected list
  // itself.
  EXPECT_EQ(expected.size(), 5u + 4u + 18u + 1u);

  // The submenu titles are the plural of the path's labels: "Mechanical constraint" becomes
  // "Mechanical constraints". The gear constraint has no dual level in its path and therefore
  // follows the dual submenu instead of being inside it.
  EXPECT_EQ(choices<Constraint>("Add '"),
            (std::vector<std::string>{
              "Mechanical constraints>Generalized constraints>Generalized dual constraints>Add 'Generalized acceleration constraint'",
              "Mechanical constraints>Generalized constraints>Generalized dual constraints>Add 'Generalized connection constraint'",
              "Mechanical constraints>Generalized constraints>Generalized dual constraints>Add 'Generalized position constraint'",
              "Mechanical constraints>Generalized constraints>Generalized dual constraints>Add 'Generalized velocity constraint'",
              "Mechanical constraints>Generalized constraints>Add 'Generalized gear constraint'",
              "Mechanical constraints>Add 'Joint constraint'", "Add 'Inverse kinematics constraint'",
              "Add 'Unknown constraint'"}));

  // Every level between Link and the class is a submenu.
  const std::vector<std::string> links = choices<Link>("Add '");
  auto has = [&](const std::string &p) { return std::find(links.begin(), links.end(), p) != links.end(); };
  for (const char *p : {"Add 'Contact'", "Contour links>Add 'Disk contact'", "Contour links>Add 'Tyre contact'",
                        "Mechanical links>Rigidbody links>Dual rigidbody links>Add 'Generalized clutch'",
                        "Mechanical links>Rigidbody links>Dual rigidbody links>Add 'Generalized elastic connection'"})
    EXPECT_TRUE(has(p)) << p;
  // Looks for misplaced entries. "Add 'Tyre contact'" at the top level would fail: it contains
  // "contact", but neither "sensor" nor "Contact'" with a capital, and has no link submenu before
  // it. "Add 'Contact'" passes through the capitalised form.
  for (const std::string &p : links) {
    if (p.find("contact") != std::string::npos || p.find("Contact") != std::string::npos ||
        p.find("clutch") != std::string::npos) {
      EXPECT_TRUE(p.find("sensor") != std::string::npos || p.find("Contact'") != std::string::npos ||
                  p.rfind("Contour links>", 0) == 0 || p.rfind("Mechanical links>", 0) == 0)
        << p;
    }
  }

  const std::vector<std::string> solvers = choices<Solver>("Select '");
  EXPECT_NE(std::find(solvers.begin(), solvers.end(), "Analyzers>Select 'Linear system analyzer'"), solvers.end());
  // The search is case-sensitive, so the submenu title "Analyzers" does not match and only the
  // action's text counts. A count of 1 shows that the analyzer is not offered a second time
  // elsewhere in the menu.
  EXPECT_EQ(std::count_if(solvers.begin(), solvers.end(), [](const std::string &s) { return s.find("analyzer") != std::string::npos; }), 1);
}

TEST_F(ElementsTest, AddEntriesMakeNewElementsNamedByTheirClass) {
  DOMElement *container = root("<contours" + xmlns() + "/>");
  // The function member hides the kind, a template argument, so contours, links and constraints
  // fit in one table. The name is the expected attribute of the new element, equal to its display
  // name.
  struct Case {
      const char *action;
      std::function<void(QMenu *)> build;
      Plexary::FQN tag;
      const char *name;
  };
  const Case cases[] = {
    {"Add 'Cylinder'", [](QMenu *m) { createContextMenuFor<Contour>(m, nullptr, "Add '"); }, JORVAK % "Cylinder", "Cylinder"},
    {"Add 'Fcl box'", [](QMenu *m) { createContextMenuFor<Contour>(m, nullptr, "Add '"); }, JORVAKFCL % "FclBox", "Fcl box"},
    {"Add 'Unknown contour'", [](QMenu *m) { createContextMenuFor<Contour>(m, nullptr, "Add '"); },
     JORVAK % "UnknownContour_dummy", "Unknown contour"},
    {"Add 'Generalized clutch'", [](QMenu *m) { createContextMenuFor<Link>(m, nullptr, "Add '"); },
     JORVAK % "GeneralizedClutch", "Generalized clutch"},
    {"Add 'Joint constraint'", [](QMenu *m) { createContextMenuFor<Constraint>(m, nullptr, "Add '"); },
     JORVAK % "JointConstraint", "Joint constraint"},
  };
  for (const Case &c : cases) {
    QMenu menu;
    c.build(&menu);
    // The cylinder and the clutch are inside submenus, so the search has to descend from the top
    // level of the menu.
    QAction *a = findAction(&menu, c.action);
    ASSERT_NE(a, nullptr) << c.action;
    // The window collects the elements that the menu actions hand to it. Clearing the list first
    // makes the size check below count this trigger alone.
    window.received.clear();
    a->trigger();
    ASSERT_EQ(window.received.size(), 1u) << c.action;
    auto *element = dynamic_cast<Element *>(window.received[0].get());
    ASSERT_NE(element, nullptr);
    // Until now the element existed without XML; this call makes its node for the given
    // container's document.
    DOMElement *e = element->createXMLElement(container);
    EXPECT_EQ(Plexary::wrapElement(e)->getTagName(), c.tag);
    EXPECT_EQ(Plexary::wrapElement(e)->getAttribute("name"), c.name);
    // The name is the sole attribute, so nothing else, such as a count or a namespace declaration,
    // may be written with a new element.
    EXPECT_EQ(e->getAttributes()->getLength(), 1u);
    // Nothing inside but the plot features its kind starts with.
    EXPECT_EQ(static_cast<std::size_t>(e->getChildElementCount()), element->getNewPlotFeatures().size());
    for (DOMElement *f = e->getFirstElementChild(); f; f = f->getNextElementSibling())
      EXPECT_EQ(Plexary::wrapElement(f)->getTagName(), JORVAK % "plotFeature");
    // The item keeps the node it created; later edits go through this pointer.
    EXPECT_EQ(element->getXMLElement(), e);
  }
  // A solver's new element has no name.
  std::unique_ptr<LinearSystemAnalyzer> analyzer(new LinearSystemAnalyzer);
  DOMElement *s = analyzer->createXMLElement(container);
  EXPECT_EQ(Plexary::wrapElement(s)->getTagName(), JORVAKCONTROL % "LinearSystemAnalyzer");
  EXPECT_FALSE(Plexary::wrapElement(s)->hasAttribute("name"));
  // Gives the element some content, since a new analyzer could be empty and the removal below
  // would then prove nothing.
  s->appendChild(Plexary::wrapDocument(s->getOwnerDocument())->createElement(JORVAKCONTROL % "x"));
  analyzer->removeXMLElements();
  EXPECT_EQ(s->getFirstChild(), nullptr);
}

class BodyTest : public ElementsTest {
  protected:
    // Makes an item from an existing node. updateName comes after setXMLElement because the name
    // is read from the node. The raw pointer is meant to be handed to a body, which owns and
    // deletes its children.
    template<class T> T *make(DOMElement *e) {
      auto *t = new T;
      t->setXMLElement(e);
      t->updateName();
      return t;
    }
};

TEST_F(BodyTest, ChildListsLookupsAndRemoval) {
  DOMElement *r = root("<r" + xmlns() + "><FixedRelativeFrame name='C'/><FixedRelativeFrame name='F'/>"
                       "<FixedRelativeFrame name='F'/><Point name='P'/><Point name='Q'/></r>");
  DOMElement *c = r->getFirstElementChild(), *f1 = c->getNextElementSibling(), *f2 = f1->getNextElementSibling(),
             *p = f2->getNextElementSibling(), *q = p->getNextElementSibling();
  Body body, other;
  // F1 and F2 share the name "F" on purpose: lookups by name have to give the first of them, and
  // the second once the first is removed.
  Frame *C = make<FixedRelativeFrame>(c), *F1 = make<FixedRelativeFrame>(f1), *F2 = make<FixedRelativeFrame>(f2);
  Contour *P = make<Point>(p), *Q = make<Point>(q);
  for (Frame *fr : {C, F1, F2})
    body.addFrame(fr);
  body.addContour(P);
  other.addContour(Q);
  // Adding a frame also sets its parent, on which lookups that go up the tree depend.
  EXPECT_EQ(F2->getParent(), &body);
  EXPECT_EQ(body.getNumberOfFrames(), 3);
  EXPECT_EQ(body.getIndexOfFrame(F2), 2);
  // A contour of another body is not found, and -1 says so.
  EXPECT_EQ(body.getIndexOfContour(Q), -1);
  struct Lookup {
      const char *container, *name;
      Element *found;
  };
  // The container is given by the singular kind name and is case-sensitive: "Frame" works, "frame"
  // and "Frames" do not. A name is searched in its own container only, so "F" is no contour. A
  // kind that a body does not hold, such as "Link", gives null and no error.
  const Lookup lookups[] = {{"Frame", "F", F1}, {"Frame", "C", C}, {"frame", "F", nullptr}, {"Contour", "P", P},
                            {"Contour", "F", nullptr}, {"Frames", "F", nullptr}, {"Link", "P", nullptr}};
  for (const Lookup &l : lookups)
    EXPECT_EQ(body.getChildByContainerAndName(l.container, l.name), l.found) << l.container << " " << l.name;
  EXPECT_EQ(body.getFrame("F"), F1);
  EXPECT_EQ(body.getContour("P"), P);

  // Nothing that is not one of the body's children is deleted.
  const std::string idP = P->getID(), idQ = Q->getID(), idF1 = F1->getID();
  body.removeElement(nullptr);
  body.removeElement(Q);
  EXPECT_EQ(other.getNumberOfContours(), 1);
  // Q still being registered under its ID shows that the wrong body did not delete it.
  EXPECT_EQ(window.getElementRegistry().find(idQ), Q);
  EXPECT_EQ(other.getContour(0)->getName(), "Q");
  // A removed child is gone, from the ID map too (a pick of its old ID finds nothing).
  body.removeElement(P);
  EXPECT_EQ(body.getNumberOfContours(), 0);
  EXPECT_EQ(window.getElementRegistry().find(idP), nullptr);
  body.removeElement(F1);
  EXPECT_EQ(body.getNumberOfFrames(), 2);
  // With F1 gone the name "F" leads to F2, so the lookup does not hold on to the earlier result.
  EXPECT_EQ(body.getFrame("F"), F2);
  EXPECT_EQ(window.getElementRegistry().find(idF1), nullptr);

  // C and F2 are the children left at this point, so clear() has to delete more than one frame and
  // unregister them.
  const std::string idF2 = F2->getID();
  body.clear();
  EXPECT_EQ(body.getNumberOfFrames(), 0);
  EXPECT_EQ(body.getNumberOfContours(), 0);
  EXPECT_EQ(window.getElementRegistry().find(idF2), nullptr);
  // A second clear() on the emptied body must do nothing; deleting the same children again would
  // crash here.
  body.clear();
  EXPECT_EQ(body.getNumberOfFrames(), 0);
}

TEST_F(BodyTest, ChildrenOfABodyInAnIncludedFileKeepTheirParametersThere) {
  jorvak_test::writeFile(dir / "body.xml", "<RigidBody" + xmlns() + " name='B'/>");
  jorvak_test::writeFile(dir / "own.xml", "<FixedRelativeFrame" + xmlns() + " name='O'/>");
  // The files are registered with the window, which hands out the file items that the elements
  // refer to.
  FileItemData *file = window.addFile(QFileInfo(QString::fromStdString(dir / "body.xml")));
  FileItemData *own = window.addFile(QFileInfo(QString::fromStdString(dir / "own.xml")));
  Body body;
  body.setDedicatedFileItem(file);
  auto *plain = new FixedRelativeFrame;
  auto *withOwn = new FixedRelativeFrame;
  // This frame has its files set before it is added, so adding it to the body must not overwrite
  // them.
  withOwn->setDedicatedFileItem(own);
  withOwn->setDedicatedParameterFileItem(own);
  body.addFrame(plain);
  body.addFrame(withOwn);
  // A frame without a file of its own reports the body's file, for its parameters as well as for
  // its element. Edits of its parameters then land in the file that holds the body.
  EXPECT_EQ(plain->getDedicatedFileItem(), file);
  EXPECT_EQ(plain->getDedicatedParameterFileItem(), file);
  EXPECT_EQ(withOwn->getDedicatedFileItem(), own);
  EXPECT_EQ(withOwn->getDedicatedParameterFileItem(), own);
  EXPECT_EQ(body.getValue(), "");
  EXPECT_EQ(body.getPlotFeatureType(), Plexary::FQN());
  // Only the group above carries the reference to the file: it stands for the frame's file.
  Group group;
  group.setFileItem(file);
  // The search for the dedicated item goes up the parents until one carries a file item. Both the
  // frame and the body themselves have none, so it ends at the group for either of them.
  body.setParent(&group);
  EXPECT_EQ(plain->getDedicatedItem(), &group);
  EXPECT_EQ(body.getDedicatedItem(), &group);
}

TEST_F(ElementsTest, ContoursMarkTheirVisualisationSwitchInTheCopy) {
  const std::string fcl = Plexary::jorvakFclURI, flex = Plexary::jorvakFlexibleBodyURI;
  // The cases in order: a and c have the switch in their own namespace, b has it in the kernel's
  // although FclBox is not, d is a flexible contour, e has another child and two switches, f has
  // no switch, and g is an unknown element with the kernel's switch.
  xercesc::DOMDocument *doc =
    document("c.xml", "<contours" + xmlns() + "><Plane name='a'><enableGlimra/></Plane>"
                      "<FclBox xmlns='" + fcl + "' name='b'><enableGlimra xmlns='" + Plexary::jorvakURI + "'/></FclBox>"
                      "<FclSphere xmlns='" + fcl + "' name='c'><enableGlimra/></FclSphere>"
                      "<NodesContour xmlns='" + flex + "' name='d'><enableGlimra/></NodesContour>"
                      "<Plane name='e'><x/><enableGlimra/><enableGlimra/></Plane><Plane name='f'/>"
                      "<Foo xmlns='urn:x' name='g'><enableGlimra xmlns='" + Plexary::jorvakURI + "'/></Foo></contours>");
  std::vector<std::unique_ptr<Contour>> items;
  for (DOMElement *e = doc->getDocumentElement()->getFirstElementChild(); e; e = e->getNextElementSibling()) {
    items.emplace_back(ObjectFactory::getInstance()->create<Contour>(e));
    items.back()->setXMLElement(e);
  }
  // The text of the original is kept so that the last check can prove that marking the copy left
  // the document itself alone.
  const std::string before = serialize(doc);
  xercesc::DOMDocument *copy = copyOf(doc);
  std::vector<DOMElement *> nodes;
  for (DOMElement *e = copy->getDocumentElement()->getFirstElementChild(); e; e = e->getNextElementSibling())
    nodes.push_back(e);
  ASSERT_EQ(nodes.size(), items.size());
  // Items belong to the original and nodes to the copy, and they are paired by position, which
  // works because a deep copy keeps the order. The return value is the node itself, since none of
  // these contours is replaced.
  for (std::size_t i = 0; i < nodes.size(); ++i)
    EXPECT_EQ(items[i]->processIDAndHref(nodes[i]), nodes[i]);
  // Finds the switch number n, counted from 0, by local name and without regard to the namespace,
  // so it also finds one that the contour ignores. The counter goes down on a match only: for e
  // with n = 1 the `<x/>` is skipped, the first switch lowers n to 0 and the second is returned.
  // Without a match the result is null.
  auto enable = [](DOMElement *e, int n) {
    DOMElement *c = e->getFirstElementChild();
    for (; c; c = c->getNextElementSibling())
      if (Plexary::X() % c->getLocalName() == "enableGlimra" && n-- == 0)
        return c;
    return c;
  };
  using PI = std::pair<std::string, std::string>;
  EXPECT_EQ(firstPI(enable(nodes[0], 0)), PI("GLIMRA_ID", items[0]->getID()));
  EXPECT_EQ(firstPI(enable(nodes[1], 0)), PI()) << "an FclBox's switch is in its own vocabulary";
  EXPECT_EQ(firstPI(enable(nodes[2], 0)), PI("GLIMRA_ID", items[2]->getID()));
  EXPECT_EQ(firstPI(enable(nodes[3], 0)), PI("GLIMRA_ID", items[3]->getID()));
  EXPECT_EQ(firstPI(enable(nodes[4], 0)), PI("GLIMRA_ID", items[4]->getID()));
  EXPECT_EQ(firstPI(enable(nodes[4], 1)), PI()) << "only the first switch";
  // For a contour without a switch nothing is added: the copy must not turn on a visualisation the
  // model does not ask for.
  EXPECT_EQ(nodes[5]->getFirstChild(), nullptr);
  EXPECT_EQ(firstPI(enable(nodes[6], 0)), PI("GLIMRA_ID", items[6]->getID())) << "the fallback looks in the kernel's";
  // The ID is per item and not per class, so two planes can be told apart in the viewer.
  EXPECT_NE(items[0]->getID(), items[4]->getID());
  EXPECT_EQ(serialize(doc), before);
  // The document comes from createDocument, so the caller has to release it.
  copy->release();
}

TEST_F(ElementsTest, ARunOfTheCopyHandsTheContoursIDToTheViewer) {
  // Filled in by openExampleModel through a reference; the document is needed below to create a
  // node in it.
  xercesc::DOMDocument *doc = nullptr;
  std::unique_ptr<Project> project = openExampleModel("bouncing_ball.jorvak.xml", doc);
  ASSERT_TRUE(project);
  DynamicSystemSolver *system = project->getDynamicSystemSolver();
  Contour *ground = nullptr;
  // The contour is looked up by name, so the test does not depend on its position in the model.
  for (int i = 0; i < system->getNumberOfContours(); ++i)
    if (system->getContour(i)->getName() == "Ground")
      ground = system->getContour(i);
  ASSERT_NE(dynamic_cast<Plane *>(ground), nullptr);
  DOMElement *plane = ground->getXMLElement();
  // The switch is added to the original document before the copy is made. The ID instruction will
  // be in the copy only, and the run carries it on into the viewer file.
  plane->appendChild(Plexary::wrapDocument(doc)->createElement(JORVAK % "enableGlimra"));

  const std::string visu = viewerFilesOfARun(project.get(), doc, dir.path());
  ASSERT_FALSE(visu.empty());
  // The run writes the plane as a Cuboid that keeps the contour's name. Just white space may come
  // between its start tag and the instruction, so the ID has to be the first thing inside the
  // element the viewer shows.
  EXPECT_TRUE(std::regex_search(
    visu, std::regex("<Cuboid[^>]*name=\"Ground\"[^>]*>\\s*<\\?GLIMRA_ID " + ground->getID() + "\\?>")))
    << ground->getID() << "\n"
    << visu;
  // The project is destroyed at the end of the test while the window lives on, so the window's
  // pointer is reset first.
  window.setProject(nullptr);
}

TEST_F(ElementsTest, AnUnknownConstraintIsSavedAsItWasRead) {
  // The unknown element has a foreign namespace, an extra attribute and a child, all of which must
  // survive although no class knows them.
  const std::string text = projectText("<frames/><contours/><groups/><objects/><links/><constraints>"
                                       "<Foo xmlns='urn:x' a='1' name='foo'><b/></Foo></constraints><observers/>");
  std::unique_ptr<Project> project = load(text);
  Constraint *c = project->getDynamicSystemSolver()->getConstraint(0);
  EXPECT_EQ(c->getType(), "Unknown constraint");
  EXPECT_EQ(c->getName(), "foo");
  EXPECT_FALSE(c->getIcon().isNull());
  // Both sides are brought to canonical form, so differences in notation do not count while any
  // lost attribute or child does. The flag tells whether the first argument is a file path or the
  // text itself.
  EXPECT_EQ(canonical(serialize(c->getXMLElement()->getOwnerDocument()), false), canonical(text, false));
}

// Every shipped project and every kernel test model, read and saved unchanged: the rows of
// every registered class (frames, contours, objects with their frames and contours, links,
// constraints, observers) show their class, not a fallback.
TEST_F(ElementsTest, ShippedProjectsShowTheirClassesAndSaveUnchanged) {
  std::vector<std::string> files;
  // The sweep's runs are not models of the kernel's tests but what the sweep's tests, side by
  // side with this one, write and remove again: a model read while it is rewritten is cut off.
  const std::string sweepRuns = std::string(JORVAKGUI_KERNEL_BUILD_DIR) + "/sweep/runs/";
  // The length test comes first because ".jorvak.xml" has 11 characters: for a shorter path the
  // unsigned subtraction would wrap and substr would throw. A path that begins with the sweep
  // directory is left out, whatever its ending.
  for (const char *d : {JORVAK_EXAMPLE_MODELS, JORVAK_EXAMPLE_PROJECTS, JORVAKGUI_KERNEL_BUILD_DIR})
    for (const std::string &file : jorvak_test::filesUnder(d))
      if (file.size() > 11 && file.compare(0, sweepRuns.size(), sweepRuns) != 0 &&
          (file.substr(file.size() - 11) == ".jorvak.xml" || std::filesystem::path(file).extension() == ".jvkx"))
        files.push_back(file);
  // Directory listings have no fixed order; sorting makes the files run in the same order each
  // time, so failures can be compared.
  std::sort(files.begin(), files.end());
  // Without a minimum the test would pass on an empty list, for example when a directory is
  // misplaced.
  ASSERT_GT(files.size(), 20u);
  bool analyzerSeen = false;
  for (const std::string &file : files) {
    SCOPED_TRACE(file);
    // Elements of the previous file must not be found under their IDs any more when the next
    // project is read.
    window.getElementRegistry().clear();
    window.setProjectFilePath(QString::fromStdString(file));
    xercesc::DOMDocument *doc = window.getParser().parseFile(file);
    ASSERT_TRUE(doc) << window.getParser().lastError();
    // Some of the files hold a single element and not a project. An Embed as root is let through,
    // since a project can be wrapped in one.
    if (Plexary::X() % doc->getDocumentElement()->getLocalName() != "JorvakProject" &&
        !isEmbedElement(doc->getDocumentElement()))
      continue;
    std::unique_ptr<Project> project(Embed<Project>::create(doc->getDocumentElement(), nullptr));
    ASSERT_TRUE(project);
    window.setProject(project.get());
    project->create();
    if (Solver *s = project->getSolver(); s && s->getXMLType() == JORVAKCONTROL % "LinearSystemAnalyzer") {
      EXPECT_EQ(s->getName(), "Solver");
      EXPECT_EQ(s->getType(), "Linear system analyzer");
      analyzerSeen = true;
    }
    // An explicit stack of groups, starting with the system. Each group taken off pushes its
    // subgroups, so groups at any depth are reached without recursion.
    std::vector<Element *> todo{project->getDynamicSystemSolver()};
    while (!todo.empty()) {
      Element *g = todo.back();
      todo.pop_back();
      if (!g)
        continue;
      for (int i = 0; i < g->getNumberOfGroups(); ++i)
        todo.push_back(g->getGroup(i));
      std::vector<Element *> rows;
      auto framesAndContours = [&rows](Element *owner) {
        for (int i = 1; i < owner->getNumberOfFrames(); ++i)
          rows.push_back(owner->getFrame(i));
        for (int i = 0; i < owner->getNumberOfContours(); ++i)
          rows.push_back(owner->getContour(i));
      };
      framesAndContours(g);
      for (int i = 0; i < g->getNumberOfConstraints(); ++i)
        rows.push_back(g->getConstraint(i));
      for (int i = 0; i < g->getNumberOfLinks(); ++i)
        rows.push_back(g->getLink(i));
      for (int i = 0; i < g->getNumberOfObservers(); ++i)
        rows.push_back(g->getObserver(i));
      // Objects hold frames and contours of their own, one level below the group, so these are
      // collected together with the object.
      for (int i = 0; i < g->getNumberOfObjects(); ++i) {
        rows.push_back(g->getObject(i));
        framesAndContours(g->getObject(i));
      }
      for (Element *e : rows) {
        // An element still wrapped in an Embed would give the wrapper's tag here, which says
        // nothing about its class.
        if (!e->getXMLElement() || isEmbedElement(e->getXMLElement()))
          continue;
        const Plexary::FQN tag = Plexary::wrapElement(e->getXMLElement())->getTagName();
        // A tag the factory does not know is skipped: there the fallback is the right answer. For
        // a registered tag, a row with another type means that the reader fell back although a
        // class exists.
        if (const ObjectFactory::Funcs *funcs = ObjectFactory::getInstance()->find(tag)) {
          EXPECT_EQ(e->getType(), funcs->getType()) << tag.second;
        }
      }
    }
    // Reading and creating all items must not change the document. The file on disk is the
    // reference, hence the flag true for the right side.
    EXPECT_EQ(canonical(serialize(doc), false), canonical(file, true));
    // The project is destroyed at the end of this round, so the window has to let go of it now.
    window.setProject(nullptr);
  }
  // The analyzer checks sit behind a condition; this makes sure that at least one file reached
  // them.
  EXPECT_TRUE(analyzerSeen);
}

// Last: the registrations made here stay in the factory for the rest of the program.
class SecondJoint : public Constraint {
  public:
    // Takes the XML name that JointConstraint already has, so its registration must be refused.
    JORVAKGUI_KIND_STATICS(SecondJoint, Constraint, JORVAK, "JointConstraint", "Joint constraint")
};
class OtherJoint : public Constraint {
  public:
    // Has an XML name of its own but the same display name as JointConstraint, which is allowed
    // and tests the order among equals.
    JORVAKGUI_KIND_STATICS(OtherJoint, Constraint, JORVAK, "OtherJointConstraint", "Joint constraint")
};

TEST_F(ElementsTest, ADuplicateNameIsRefusedAndEqualDisplayNamesKeepTheirOrder) {
  ObjectFactory *f = ObjectFactory::getInstance();
  // Discards earlier messages, so that the text compared below comes from the next registration
  // alone.
  f->getAndClearErrorMsg();
  { RegObjectFactory<SecondJoint> again; }
  EXPECT_EQ(f->getAndClearErrorMsg(),
            "The object factory already contains a XML type {http://www.jorvak.org/Jorvak}JointConstraint.\n");
  // The refused class must not appear as a second "Joint constraint" in the list, and the list
  // must not lose the first one.
  EXPECT_EQ(names(f->getAllTypesForContainer<Constraint>()), constraintNames);
  DOMElement *joint = root("<JointConstraint" + xmlns() + "/>");
  std::unique_ptr<Constraint> j(f->create<Constraint>(joint));
  // The tag still makes the class that was registered first; a later registration does not replace
  // it.
  EXPECT_EQ(typeid(*j), typeid(JointConstraint));

  { RegObjectFactory<OtherJoint> other; }
  EXPECT_EQ(f->getAndClearErrorMsg(), "");
  const ObjectFactory::Kinds &list = f->getAllTypesForContainer<Constraint>();
  // The eight constraints listed at the top and OtherJoint.
  ASSERT_EQ(list.size(), 9u);
  // "Joint constraint" is entry 6 of constraintNames, counted from 0. The new class with the same
  // label goes behind it to 7, in order of registration, and "Unknown constraint" moves to 8.
  EXPECT_EQ(list[6]->type, typeid(JointConstraint));
  EXPECT_EQ(list[7]->type, typeid(OtherJoint));
}

}
