// The element classes of groups, frames, bodies, links, sensors, signals, observers and
// solvers: identities and type paths, the kind lists against Python's sort, the add menus
// against a model of the menu rule, fallbacks saved unchanged, the skeletons of new elements,
// the cleaning before a dialog writes, rebuilding, replacing the solver, the marking of the
// runner's copy and a run of it, and the shipped models read and saved unchanged.
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/embed.h"
#include "editor/core/file_item_data.h"
#include "editor/elements/contours.h"
#include "editor/core/utils.h"
#include "editor/elements/bodies.h"
#include "editor/elements/frames.h"
#include "editor/elements/integrators.h"
#include "editor/elements/mechanical_links.h"
#include "editor/elements/observers.h"
#include "editor/elements/sensors.h"
#include "editor/tests/elements_fixture.h"
#include "editor/trees/element_context_menu.h"
#include "editor/trees/project_context_menu.h"
#include "editor/trees/type_choice_menu.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/laws/law_function_factories.h"
#include "editor/widgets/laws/tyre_widgets.h"
#include "editor/widgets/visualisation/environment_widget.h"
#include "editor/widgets/widget_kinds.h"
#include "testsupport/child_process.h"
#include <QDialog>
#include <filesystem>
#include <regex>
#include <set>
#include <QAction>
#include <QImage>
#include <QSettings>
#include <xercesc/dom/DOMComment.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include <xercesc/dom/DOMText.hpp>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace {

// Lines through /usr/bin/python3: `code` reads the lines of the file argv[1] as `lines`.
std::vector<std::string> python(const std::string &dir, const std::string &code, const std::vector<std::string> &in) {
  // Writes the input and the program into `dir` under fixed names, so a second call with the same
  // directory overwrites the first. The prelude splits at newlines and drops the last piece, the
  // empty one behind the final newline: "a\nb\n" gives a and b, and an empty line in the middle is
  // kept.
  std::string text;
  for (const std::string &l : in)
    text += l + "\n";
  jorvak_test::writeFile(dir + "/in.txt", text);
  jorvak_test::writeFile(dir + "/model.py", "import sys\nlines = open(sys.argv[1]).read().split('\\n')[:-1]\n" + code);
  // The error stream is merged into the output, so a Python traceback shows up in the message of
  // the status check and also makes the comparison in the calling test fail.
  auto r = jorvak_test::run("/usr/bin/python3", {dir + "/model.py", dir + "/in.txt"}, {},
                            jorvak_test::ChildProcess::Errors::merge);
  EXPECT_EQ(r.status, 0) << r.output;
  // A line counts once its newline has come; text after the last newline is dropped. Python's
  // print ends its output with a newline, so nothing is lost here.
  std::vector<std::string> out;
  std::string line;
  for (char c : r.output)
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else
      line += c;
  return out;
}

// Builds the add menu of a kind and lists its entries as text, in the form the Python model
// prints: the titles of the submenus joined by ">", then the action, with "-" for a separator. No
// parent item is given, as the entries are just read.
template<class Kind> std::vector<std::string> menuOf(const QString &prefix) {
  QMenu menu;
  createContextMenuFor<Kind>(&menu, nullptr, prefix);
  std::vector<std::string> out;
  actionPaths(&menu, "", out, true);
  return out;
}

// The menu rule as Python states it: per record, the labels between the kind's level and the
// class's own are nested submenus (their plurals); in each menu the submenus stand first, in
// name order, then the actions in list order; a record of the kind itself stands first,
// followed by a separator.
const char *const menuModel = R"(
def plural(label):
    if len(label) > 1 and label[-1] == 'y' and label[-2].lower() not in 'aeiou':
        return label[:-1] + 'ies'
    return label + 's'
def add(menu, levels, text):
    if not levels:
        menu['actions'].append(text)
        return
    sub = menu['subs'].setdefault(plural(levels[0]), {'subs': {}, 'actions': []})
    add(sub, levels[1:], text)
def flat(menu, prefix):
    out = []
    for title in sorted(menu['subs']):
        out += flat(menu['subs'][title], prefix + title + '>')
    return out + [prefix + a for a in menu['actions']]
top, first = {'subs': {}, 'actions': []}, []
for l in lines:
    if l.startswith('!'):
        first = [l[1:], '-']
    else:
        parts = l.split('|')
        add(top, [p for p in parts[:-1] if p], parts[-1])
print('\n'.join(first[:1] + flat(top, '') + first[1:]))
)";

// The input of the menu model for a kind, a line per record in list order: "!" and the action
// for a record of the kind itself, else the labels between the kind's level and the class's
// own, then the action, joined by "|".
template<class Kind> std::vector<std::string> menuModelInput(const QString &prefix) {
  // Turns the type paths of the registered classes into input for the menu model. The order of the
  // records is kept, because the model puts the actions of one menu in the order in which they
  // arrive.
  std::vector<std::string> in;
  for (const ObjectFactory::Funcs *f : ObjectFactory::getInstance()->getAllTypesForContainer<Kind>()) {
    const TypePath &p = f->getTypePath();
    // Walks back from the class to the level of the kind. For a Joint among the links the path is
    // Type, Element, Link, Mechanical link, Frame link, Floating frame link, Joint, and k stops at
    // 2. If the kind is not in the path, k ends at 0.
    std::size_t k = p.size() - 1;
    while (k > 0 && *p[k].second != typeid(Kind))
      --k;
    const std::string action = (prefix + f->getType() + "'").toStdString();
    // Holds when the record is the kind itself, such as Group among the groups. It also holds for
    // a path of one level: "Unknown solver" has k = 0 and size 1, which is why it stands at the
    // top of the solver menu and not below a submenu.
    if (k + 1 == p.size()) {
      in.push_back("!" + action);
      continue;
    }
    std::string line;
    for (std::size_t i = k + 1; i + 1 < p.size(); ++i)
      line += p[i].first.toStdString() + "|";
    // The labels already end in "|", so the line has an empty part before the action: "Mechanical
    // link|Frame link|Floating frame link||Add 'Joint'". The model skips empty parts, and a class
    // directly below the kind gives just "|" and its action.
    in.push_back(line + "|" + action);
  }
  return in;
}

// The child nodes of an element: "t" for text, "#" for a comment, else the local name.
std::string nodeList(const DOMElement *e) {
  // A processing instruction is written as "?". The namespace is left out, so two elements of the
  // same local name look alike here; where the namespace matters the tests use childTags.
  Plexary::X x;
  std::string out;
  for (const DOMNode *n = e->getFirstChild(); n; n = n->getNextSibling()) {
    out += out.empty() ? "" : " ";
    if (n->getNodeType() == DOMNode::TEXT_NODE)
      out += "t";
    else if (n->getNodeType() == DOMNode::COMMENT_NODE)
      out += "#";
    else if (n->getNodeType() == DOMNode::PROCESSING_INSTRUCTION_NODE)
      out += "?";
    else
      out += x % n->getLocalName();
  }
  return out;
}

// The local names of the element children, each with its namespace when it is not the kernel's.
std::vector<std::string> childTags(const DOMElement *e) {
  std::vector<std::string> out;
  for (const DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling()) {
    const Plexary::FQN tag = Plexary::wrapElement(c)->getTagName();
    out.push_back(tag.first == Plexary::jorvakURI ? tag.second : "{" + tag.first + "}" + tag.second);
  }
  return out;
}

// The features named by the leading plotFeature children that are switched on (text "true").
std::vector<Plexary::FQN> newFeatures(const DOMElement *e) {
  // Stops at the first child that is not a plotFeature of the kernel's namespace, so features
  // further down are not reported. The feature's own name is read as a qualified name, which
  // resolves a prefix in the attribute's text.
  std::vector<Plexary::FQN> out;
  for (const DOMElement *c = e->getFirstElementChild(); c && Plexary::wrapElement(c)->getTagName() == JORVAK % "plotFeature";
       c = c->getNextElementSibling())
    if (Plexary::X() % c->getTextContent() == "true")
      out.push_back(Plexary::wrapElement(c)->getAttributeQName("value"));
  return out;
}

// Adds three searches to the fixture: named and childNamed look through the XML, item looks
// through the editor's tree. Tests use them together to compare an element in a document with the
// tree item that stands for it.
class ElementClassesTest : public ElementsFixture {
  protected:
    //! The first element below `e` (e included) whose name attribute is `name`.
    static DOMElement *named(DOMElement *e, const std::string &name) {
      // Depth first and in document order, with `e` tested before its children. Where a name
      // occurs twice the outer or earlier element is found, so the names in the test documents
      // have to differ where this search is used.
      if (Plexary::wrapElement(e)->getAttribute("name") == name)
        return e;
      for (DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
        if (DOMElement *f = named(c, name))
          return f;
      return nullptr;
    }
    //! The first child element of that local name (any namespace) after `skip` others.
    static DOMElement *childNamed(DOMElement *e, const std::string &local, int skip = 0) {
      // `skip` is counted down just for children whose local name matches, because && stops before
      // it otherwise. With skip 1 the second match is returned. A null `e` gives null, so a search
      // can be nested in another one.
      for (DOMElement *c = e ? e->getFirstElementChild() : nullptr; c; c = c->getNextElementSibling())
        if (Plexary::X() % c->getLocalName() == local && skip-- == 0)
          return c;
      return nullptr;
    }
    //! The item of that tree name among the children of a group (recursively).
    static Element *item(Element *g, const std::string &name) {
      // Frames, contours, links and observers of an element are compared before its objects and
      // groups are entered, so a name at the outer level wins over the same name deeper down.
      // Constraints are not searched.
      if (g->getName().toStdString() == name)
        return g;
      for (int i = 0; i < g->getNumberOfFrames(); ++i)
        if (g->getFrame(i)->getName().toStdString() == name)
          return g->getFrame(i);
      for (int i = 0; i < g->getNumberOfContours(); ++i)
        if (g->getContour(i)->getName().toStdString() == name)
          return g->getContour(i);
      for (int i = 0; i < g->getNumberOfLinks(); ++i)
        if (g->getLink(i)->getName().toStdString() == name)
          return g->getLink(i);
      for (int i = 0; i < g->getNumberOfObservers(); ++i)
        if (g->getObserver(i)->getName().toStdString() == name)
          return g->getObserver(i);
      for (int i = 0; i < g->getNumberOfObjects(); ++i)
        if (Element *e = item(g->getObject(i), name))
          return e;
      for (int i = 0; i < g->getNumberOfGroups(); ++i)
        if (Element *e = item(g->getGroup(i), name))
          return e;
      return nullptr;
    }
};

const std::string control = Plexary::jorvakControlURI, physics = Plexary::jorvakPhysicsURI,
                  flex = Plexary::jorvakFlexibleBodyURI;

// --- Identity ---------------------------------------------------------------------------------

TEST_F(ElementClassesTest, IdentitiesTypePathsDialogsAndIcons) {
  // What is expected of one registered class: the key it is found by, its label, the labels of its
  // type path from the outermost level to itself, and the name of its dialog class.
  struct Row {
      Plexary::FQN xml;
      const char *display;
      std::vector<std::string> path;
      const char *dialog;
  };
  const std::vector<std::string> link = {"Type", "Element", "Link"}, mech = {"Type", "Element", "Link", "Mechanical link"};
  // Takes the common start of the path by value and appends to the copy, so `link` and `mech` stay
  // as they are for the next rows.
  auto with = [](std::vector<std::string> p, std::initializer_list<const char *> more) {
    p.insert(p.end(), more.begin(), more.end());
    return p;
  };
  // The last label of a path is the class's own. "Flexible ffr body" stands twice in a row because
  // the level and the class below it bear the same label. "Unknown solver" has a path of one
  // level, without Type or Solver.
  const Row rows[] = {
    {JORVAK % "Group", "Group", {"Type", "Element", "Group"}, "GroupPropertyDialog"},
    {JORVAK % "FixedRelativeFrame", "Fixed relative frame", {"Type", "Element", "Frame", "Fixed relative frame"},
     "FixedRelativeFramePropertyDialog"},
    {JORVAKFLEX % "InterfaceNodeFrame", "Interface node Frame", {"Type", "Element", "Frame", "Node frame", "Interface node Frame"},
     "InterfaceNodeFramePropertyDialog"},
    {JORVAK % "UnknownNodeFrame_dummy", "Unknown node frame", {"Type", "Element", "Frame", "Node frame", "Unknown node frame"},
     "UnknownItemPropertyDialog"},
    {JORVAK % "RigidBody", "Rigid body", {"Type", "Element", "Object", "Body", "Rigid body"}, "RigidBodyPropertyDialog"},
    {JORVAKFLEX % "FlexibleFfrBody", "Flexible ffr body",
     {"Type", "Element", "Object", "Body", "Flexible ffr body", "Flexible ffr body"}, "FlexibleFfrBodyPropertyDialog"},
    {JORVAKFLEX % "ExternalFlexibleFfrBody", "External flexible ffr body",
     {"Type", "Element", "Object", "Body", "Flexible ffr body", "External flexible ffr body"},
     "ExternalFlexibleFfrBodyPropertyDialog"},
    {JORVAK % "UnknownObject_dummy", "Unknown object", {"Type", "Element", "Object", "Unknown object"},
     "UnknownItemPropertyDialog"},
    {JORVAK % "Joint", "Joint", with(mech, {"Frame link", "Floating frame link", "Joint"}), "JointPropertyDialog"},
    {JORVAK % "GeneralizedFriction", "Generalized friction",
     with(mech, {"Rigidbody link", "Dual rigidbody link", "Generalized friction"}), "GeneralizedFrictionPropertyDialog"},
    {JORVAK % "GeneralizedGear", "Generalized gear", with(mech, {"Rigidbody link", "Generalized gear"}),
     "GeneralizedGearPropertyDialog"},
    {JORVAKPHYSICS % "Weight", "Weight", with(mech, {"Weight"}), "WeightPropertyDialog"},
    {JORVAKPHYSICS % "Aerodynamics", "Aerodynamics", with(mech, {"Frame link", "Floating frame link", "Aerodynamics"}),
     "AerodynamicsPropertyDialog"},
    {JORVAK % "SpringDamper", "Spring damper", with(mech, {"Frame link", "Fixed frame link", "Spring damper"}),
     "SpringDamperPropertyDialog"},
    {JORVAK % "GeneralizedElasticStructure", "Generalized elastic structure",
     with(mech, {"Rigidbody link", "Generalized elastic structure"}), "GeneralizedElasticStructurePropertyDialog"},
    {JORVAKCONTROL % "Switch", "Switch", with(link, {"Signal", "Switch"}), "SwitchPropertyDialog"},
    {JORVAKCONTROL % "LinearTransferSystem", "Linear transfer system", with(link, {"Signal", "Linear transfer system"}),
     "LinearTransferSystemPropertyDialog"},
    {JORVAKCONTROL % "NonlinearTransferSystem", "Nonlinear transfer system",
     with(link, {"Signal", "Nonlinear transfer system"}), "NonlinearTransferSystemPropertyDialog"},
    {JORVAKCONTROL % "SignalOperation", "Signal operation", with(link, {"Signal", "Signal operation"}),
     "SignalOperationPropertyDialog"},
    {JORVAKCONTROL % "StateMachine", "State machine", with(link, {"Signal", "State machine"}), "StateMachinePropertyDialog"},
    {JORVAKCONTROL % "GeneralizedForceSensor", "Generalized force sensor",
     with(link, {"Signal", "Sensor", "Generalized force sensor"}), "LinkSensorPropertyDialog"},
    {JORVAKCONTROL % "MechanicalConstraintMomentSensor", "Mechanical constraint moment sensor",
     with(link, {"Signal", "Sensor", "Mechanical constraint moment sensor"}),
     "MechanicalConstraintMomentSensorPropertyDialog"},
    {JORVAKCONTROL % "GeneralizedPositionSensor", "Generalized position sensor",
     with(link, {"Signal", "Sensor", "Object sensor", "Generalized position sensor"}), "ObjectSensorPropertyDialog"},
    {JORVAKCONTROL % "GeneralizedContactForceSensor", "Generalized contact force sensor",
     with(link, {"Signal", "Sensor", "Contact sensor", "Generalized contact force sensor"}), "ContactSensorPropertyDialog"},
    {JORVAKCONTROL % "TyreModelSensor", "Tyre model sensor",
     with(link, {"Signal", "Sensor", "Tyre contact sensor", "Tyre model sensor"}), "TyreContactSensorPropertyDialog"},
    {JORVAKCONTROL % "TyreContactPositionSensor", "Tyre contact position sensor",
     with(link, {"Signal", "Sensor", "Tyre contact sensor", "Tyre contact position sensor"}),
     "TyreContactPositionSensorPropertyDialog"},
    {JORVAKCONTROL % "PositionSensor", "Position sensor", with(link, {"Signal", "Sensor", "Frame sensor", "Position sensor"}),
     "FrameSensorPropertyDialog"},
    {JORVAK % "UnknownLink_dummy", "Unknown link", with(link, {"Unknown link"}), "UnknownItemPropertyDialog"},
    {JORVAK % "TyreContactObserver", "Tyre contact observer", {"Type", "Element", "Observer", "Tyre contact observer"},
     "TyreContactObserverPropertyDialog"},
    {JORVAKCONTROL % "SignalObserver", "Signal observer", {"Type", "Element", "Observer", "Signal observer"},
     "SignalObserverPropertyDialog"},
    {JORVAK % "GeneralizedVelocityConstraint", "Generalized velocity constraint",
     {"Type", "Element", "Constraint", "Mechanical constraint", "Generalized constraint", "Generalized dual constraint",
      "Generalized velocity constraint"},
     "GeneralizedVelocityConstraintPropertyDialog"},
    {JORVAK % "JointConstraint", "Joint constraint", {"Type", "Element", "Constraint", "Mechanical constraint",
                                                       "Joint constraint"},
     "JointConstraintPropertyDialog"},
    {JORVAK % "InverseKinematicsConstraint", "Inverse kinematics constraint",
     {"Type", "Element", "Constraint", "Inverse kinematics constraint"}, "InverseKinematicsConstraintPropertyDialog"},
    {JORVAK % "UnknownObserver_dummy", "Unknown observer", {"Type", "Element", "Observer", "Unknown observer"},
     "UnknownItemPropertyDialog"},
    {JORVAK % "BoostOdeintDOS_BulirschStoer", "Boost odeint DOS Burlisch Stoer integrator",
     {"Type", "Solver", "Integrator", "Boost odeint DOS Burlisch Stoer integrator"},
     "BoostOdeintDOS_BulirschStoerPropertyDialog"},
    {JORVAK % "DOPRI5Integrator", "DOPRI5 integrator", {"Type", "Solver", "Integrator", "DOPRI5 integrator"},
     "DOPRI5IntegratorPropertyDialog"},
    {JORVAK % "UnknownSolver", "Unknown solver", {"Unknown solver"}, "UnknownItemPropertyDialog"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.display);
    const ObjectFactory::Funcs *f = ObjectFactory::getInstance()->find(r.xml);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getType(), r.display);
    EXPECT_EQ(labels(f->getTypePath()), r.path);
    // Made without an element, so the checks below show that identity, type path and dialog do not
    // depend on XML.
    std::unique_ptr<ObjectFactoryBase> o(f->allocate(nullptr, nullptr));
    EXPECT_EQ(o->getXMLType(), r.xml);
    // The name may be null for a class without a dialog. It is turned into an empty string first,
    // so that such a class gives a failed comparison and not a std::string made from null.
    EXPECT_EQ(propertyDialogName(typeid(*o)) ? propertyDialogName(typeid(*o)) : "", std::string(r.dialog));
    // The solvers' dialogs, the raw XML dialog of the unknown kinds and the element dialogs
    // installed under the class's dialog name; the others give none yet.
    std::unique_ptr<QDialog> dialog(
      static_cast<EmbedItemData *>(static_cast<TreeItemData *>(o.get()))->createPropertyDialog());
    // The size is tested before path[1] is read, since the path of "Unknown solver" has a single
    // entry. That class still gets its dialog checked, through the name UnknownItemPropertyDialog
    // in the second condition.
    if ((r.path.size() > 2 && r.path[1] == "Solver") || std::string(r.dialog) == "UnknownItemPropertyDialog" ||
        (dynamic_cast<Element *>(static_cast<TreeItemData *>(o.get())) && elementDialogMaker(r.dialog))) {
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->metaObject()->className(), "JorvakGUI::" + std::string(r.dialog));
    } else {
      EXPECT_EQ(dialog, nullptr);
    }
  }
  // The sizes count the levels with the class itself: Type, Element, Link, Signal, Sensor and
  // Generalized force sensor make 6, so index 4 below is Sensor.
  EXPECT_EQ(labels(GeneralizedForceSensor::getTypePathStatic()).size(), 6u);
  EXPECT_EQ(labels(Weight::getTypePathStatic()).size(), 5u);
  EXPECT_EQ(labels(Aerodynamics::getTypePathStatic()).size(), 7u);
  EXPECT_EQ(labels(UnknownSolver::getTypePathStatic()).size(), 1u);
  // The levels are the classes themselves.
  EXPECT_EQ(*GeneralizedForceSensor::getTypePathStatic()[4].second, typeid(Sensor));
  EXPECT_EQ(*TyreContactObserver::getTypePathStatic()[2].second, typeid(Observer));
  // Two calls have to return the very same object. The record and the menus can then hold a
  // reference to the path without copying it.
  EXPECT_EQ(&Drag::getTypePathStatic(), &Drag::getTypePathStatic());

  // Every class of the tree kinds answers its record; the unknown ones paint the overlay over
  // their kind's icon.
  struct Kind {
      // One list of the factory with what its classes have in common: the icon and the dynamic
      // type of the context menu. Fixed relative frames and node frames are separate lists but
      // share both.
      const ObjectFactory::Kinds *list;
      const char *icon;
      const std::type_info &menu;
  };
  const Kind kinds[] = {
    {&ObjectFactory::getInstance()->getAllTypesForContainer<Group>(), "group.svg", typeid(GroupContextMenu)},
    {&ObjectFactory::getInstance()->getAllTypesForContainer<FixedRelativeFrame>(), "frame.svg", typeid(FrameContextMenu)},
    {&ObjectFactory::getInstance()->getAllTypesForContainer<NodeFrame>(), "frame.svg", typeid(FrameContextMenu)},
    {&ObjectFactory::getInstance()->getAllTypesForContainer<Object>(), "body.svg", typeid(ObjectContextMenu)},
    {&ObjectFactory::getInstance()->getAllTypesForContainer<Link>(), "link.svg", typeid(LinkContextMenu)},
    {&ObjectFactory::getInstance()->getAllTypesForContainer<Observer>(), "observer.svg", typeid(ObserverContextMenu)},
    {&ObjectFactory::getInstance()->getAllTypesForContainer<Solver>(), "solver.svg", typeid(SolverContextMenu)},
  };
  // Brings icons to one size and one pixel format, because QImage's comparison also tells images
  // of different formats apart, even where the picture is the same.
  auto image = [](const QIcon &i) { return i.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32); };
  for (const Kind &kind : kinds) {
    const QImage plain = image(Utils::editorIcon(kind.icon));
    ASSERT_FALSE(plain.isNull()) << kind.icon;
    for (const ObjectFactory::Funcs *f : *kind.list) {
      SCOPED_TRACE(f->getType().toStdString());
      std::unique_ptr<ObjectFactoryBase> o(f->allocate(nullptr, nullptr));
      EXPECT_EQ(o->getType(), f->getType());
      EXPECT_EQ(o->getXMLType(), f->getXMLType());
      // The object made by the record has to be exactly of the recorded type. A class that
      // inherited its record from its base would show up here.
      EXPECT_EQ(typeid(*o), f->type);
      EXPECT_EQ(labels(f->getTypePath()).back(), f->getType().toStdString());
      EXPECT_NE(propertyDialogName(f->type), nullptr);
      // Checked in both directions: an icon that differs from the plain one has to belong to an
      // unknown class, and an unknown class has to show a different icon.
      const bool unknown = f->getType().startsWith("Unknown");
      EXPECT_EQ(image(static_cast<TreeItemData *>(o.get())->getIcon()) != plain, unknown);
      std::unique_ptr<QMenu> menu(static_cast<TreeItemData *>(o.get())->createContextMenu());
      ASSERT_TRUE(menu);
      EXPECT_EQ(typeid(*menu), kind.menu);
    }
  }
  // The unknown group has no record among the groups, so the loop above does not reach it and its
  // overlay is checked here on an object made directly.
  UnknownGroup unknownGroup;
  EXPECT_NE(image(unknownGroup.getIcon()), image(Utils::editorIcon("group.svg")));
}

TEST_F(ElementClassesTest, KindListsAreInPythonsOrder) {
  ObjectFactory *f = ObjectFactory::getInstance();
  // Errors met while the classes registered themselves are collected in the factory. They are read
  // before anything else, because a refused registration would also make the lists below shorter.
  EXPECT_EQ(f->getAndClearErrorMsg(), "");
  // Python sorts strings by code point, so capitals come before small letters: "Time stepping SSC
  // integrator" stands before "Time stepping integrator" because S is less than i. A list sorted
  // without regard to case would fail.
  const std::string sorted = "print('\\n'.join(sorted(lines)))";
  const std::vector<std::string> observers = names(f->getAllTypesForContainer<Observer>());
  EXPECT_EQ(observers, (std::vector<std::string>{"Contact observer", "Frame observer", "Inverse kinematics constraint observer",
                                                 "Mechanical constraint observer", "Mechanical link observer",
                                                 "Rigid body observer", "Signal observer", "Tyre contact observer",
                                                 "Unknown observer"}));
  const std::vector<std::string> solvers = names(f->getAllTypesForContainer<Solver>());
  const std::vector<std::string> links = names(f->getAllTypesForContainer<Link>());
  struct Case {
      const std::vector<std::string> &list;
      std::size_t size;
  };
  // The sizes fix how many classes are registered, so a new class has to be counted here too. The
  // 25 solvers are the 23 integrators listed below, the linear system analyzer and the unknown
  // solver.
  for (const Case &c : {Case{observers, 9}, Case{solvers, 25}, Case{links, 59}}) {
    EXPECT_EQ(c.list.size(), c.size);
    // Python gets the names in reverse, so it has real sorting to do and does not just hand back
    // the order under test.
    std::vector<std::string> reversed(c.list.rbegin(), c.list.rend());
    EXPECT_EQ(python(dir.path(), sorted, reversed), c.list);
  }
  std::vector<std::string> integrators;
  for (const std::string &s : solvers)
    if (s != "Linear system analyzer" && s != "Unknown solver")
      integrators.push_back(s);
  EXPECT_EQ(integrators,
            (std::vector<std::string>{
              "Boost odeint DOS Burlisch Stoer integrator", "Boost odeint DOS RKDOPRI5 integrator",
              "Boost odeint DOS Rosenbrock4 integrator", "DASPK integrator", "DOP853 integrator", "DOPRI5 integrator",
              "Explicit Euler integrator", "HETS2 integrator", "Implicit Euler integrator", "LSODA integrator",
              "LSODE integrator", "LSODI integrator", "ODEX integrator", "PHEM56 integrator", "Quasi static integrator",
              "RADAU integrator", "RADAU5 integrator", "RKSuite integrator", "RODAS integrator", "SEULEX integrator",
              "Theta time stepping integrator", "Time stepping SSC integrator", "Time stepping integrator"}));
  EXPECT_EQ(names(f->getAllTypesForContainer<Object>()),
            (std::vector<std::string>{"External flexible ffr body", "Flexible ffr body", "Rigid body", "Unknown object"}));
  // The list of a kind holds the kind itself where it can be made, so "Node frame" stands among
  // its own derived classes. Fixed relative frames are not node frames and are missing from the
  // list.
  EXPECT_EQ(names(f->getAllTypesForContainer<NodeFrame>()),
            (std::vector<std::string>{"Ffr interface node Frame", "Interface node Frame", "Node frame", "Unknown node frame"}));
}

// --- Menus ------------------------------------------------------------------------------------

TEST_F(ElementClassesTest, AddMenusFollowTheMenuRule) {
  // The real menu and the model both start from the factory's records but build the nesting
  // separately, one in C++ and one in Python. A mistake in the grouping or the plurals of either
  // makes the lists differ.
  const std::vector<std::string> links = menuOf<Link>("Add '");
  EXPECT_EQ(links, python(dir.path(), menuModel, menuModelInput<Link>("Add '")));
  for (const auto &[kind, menu, input] :
       {std::tuple{"observers", menuOf<Observer>("Add '"), menuModelInput<Observer>("Add '")},
        std::tuple{"objects", menuOf<Object>("Add '"), menuModelInput<Object>("Add '")},
        std::tuple{"node frames", menuOf<NodeFrame>("Add '"), menuModelInput<NodeFrame>("Add '")},
        std::tuple{"solvers", menuOf<Solver>("Select '"), menuModelInput<Solver>("Select '")}})
    EXPECT_EQ(menu, python(dir.path(), menuModel, input)) << kind;

  // The sizes the rule gives the links' submenus.
  auto count = [&links](const std::string &prefix) {
    // Counts what lies directly in one menu. With the prefix "Signals>" the entry
    // "Signals>Sensors>Frame sensors>Add 'Position sensor'" leaves "Sensors>Frame sensors>..." and
    // counts as the submenu Sensors; a rest without ">" is an action. The set is needed because a
    // submenu's title comes back with each of its entries.
    std::set<std::string> subs;
    int actions = 0;
    for (const std::string &p : links)
      if (p.rfind(prefix, 0) == 0) {
        const std::string rest = p.substr(prefix.size());
        if (rest.find('>') == std::string::npos)
          ++actions;
        else
          subs.insert(rest.substr(0, rest.find('>')));
      }
    return std::pair<std::size_t, int>(subs.size(), actions);
  };
  EXPECT_EQ(count("Mechanical links>Frame links>Floating frame links>"), std::make_pair(std::size_t(0), 7));
  // Four submenus: the families of object, contact, tyre contact and frame sensors. The nine
  // actions are sensors that stand directly below Sensor in their type path, such as the
  // generalized force sensor.
  EXPECT_EQ(count("Signals>Sensors>"), std::make_pair(std::size_t(4), 9));
  EXPECT_EQ(count("Signals>"), std::make_pair(std::size_t(1), 10));

  const std::vector<std::string> solvers = menuOf<Solver>("Select '");
  ASSERT_GE(solvers.size(), 3u);
  // The action comes first because the unknown solver's path has a single level. Its separator is
  // nevertheless the last entry of the list, as the model also prints it behind the submenus.
  EXPECT_EQ(solvers[0], "Select 'Unknown solver'");
  EXPECT_EQ(solvers[1], "Analyzers>Select 'Linear system analyzer'");
  EXPECT_EQ(solvers[2], "Integrators>Select 'Boost odeint DOS Burlisch Stoer integrator'");
  EXPECT_EQ(solvers.back(), "-");
  // The add menu of groups offers the group and no unknown group.
  EXPECT_EQ(menuOf<Group>("Add '"), (std::vector<std::string>{"Add 'Group'", "-"}));
}

TEST_F(ElementClassesTest, FrameMenus) {
  auto project = load(projectText("<frames><FixedRelativeFrame name='P'/><FixedRelativeFrame name='Q'/></frames>"
                                  "<contours/><groups/><objects><RigidBody name='B'/></objects><links/>"
                                  "<constraints/><observers/>"));
  DynamicSystemSolver *s = project->getDynamicSystemSolver();
  // Two frames are written in the text and the tree has three: the system's internal frame "I"
  // stands at index 0, so P is 1 and Q is 2.
  ASSERT_EQ(s->getNumberOfFrames(), 3);
  std::unique_ptr<QMenu> internal(s->getFrame(0)->createContextMenu());
  // The internal frame belongs to its owner and can be neither moved nor removed, so editing is
  // what its menu is left with.
  EXPECT_EQ(menuTexts(internal.get()), std::vector<std::string>{"Edit"});
  std::unique_ptr<QMenu> p(s->getFrame(1)->createContextMenu()), q(s->getFrame(2)->createContextMenu());
  // P has index 1, yet it cannot move up: the place in front of it is taken by the internal frame,
  // which stays at 0. The limits of moving count from the first frame that was written.
  EXPECT_FALSE(findAction(p.get(), "Move up")->isEnabled());
  EXPECT_TRUE(findAction(p.get(), "Move down")->isEnabled());
  EXPECT_TRUE(findAction(q.get(), "Move up")->isEnabled());
  EXPECT_FALSE(findAction(q.get(), "Move down")->isEnabled());
  // The body's frames row offers the fixed relative frames.
  std::unique_ptr<QMenu> frames(s->getObject(0)->createFrameContextMenu());
  ASSERT_TRUE(frames);
  EXPECT_NE(findAction(frames.get(), "Add 'Fixed relative frame'"), nullptr);
  // The body has neither an element nor a project here, so the menu depends on the class alone. It
  // offers node frames where the rigid body above offers fixed relative frames.
  GenericFlexibleFfrBody ffr;
  std::unique_ptr<QMenu> nodes(ffr.createFrameContextMenu());
  EXPECT_NE(findAction(nodes.get(), "Add 'Interface node Frame'"), nullptr);
}

// --- Fallbacks --------------------------------------------------------------------------------

TEST_F(ElementClassesTest, UnknownElementsAreKeptAndSavedUnchanged) {
  // An element of a foreign namespace with an attribute, a child and a comment. It is put into
  // each container and in the place of the solver, so whatever a fallback lost would show in the
  // comparison of the whole document.
  const std::string foo = "<Foo xmlns='urn:x' name='f' a='1'><b>x</b><!-- c --></Foo>";
  const std::string text =
    "<x:JorvakProject name='Project'" + xmlns() + "><pv:evaluator>xmlflat</pv:evaluator><DynamicSystemSolver name='S'>"
    "<frames>" + foo + "</frames><contours>" + foo + "</contours><groups>" + foo + "</groups><objects>" + foo +
    "</objects><links>" + foo + "<GeneralizedForceSensor name='s'/><RigidBody name='r'/></links><constraints>" + foo +
    "</constraints><observers>" + foo + "</observers></DynamicSystemSolver>" + foo + "</x:JorvakProject>";
  auto project = load(text);
  DynamicSystemSolver *s = project->getDynamicSystemSolver();
  using Check = std::function<bool(Element *)>;
  // The frame is taken at index 1 because index 0 is the internal frame. The two links are the
  // foreign element and a sensor name written in the kernel's namespace, where no such class is
  // registered.
  const std::pair<Element *, Check> rows[] = {
    {s->getFrame(1), [](Element *e) { return dynamic_cast<UnknownFixedRelativeFrame *>(e) != nullptr; }},
    {s->getContour(0), [](Element *e) { return dynamic_cast<UnknownContour *>(e) != nullptr; }},
    {s->getGroup(0), [](Element *e) { return dynamic_cast<UnknownGroup *>(e) != nullptr; }},
    {s->getObject(0), [](Element *e) { return dynamic_cast<UnknownObject *>(e) != nullptr; }},
    {s->getLink(0), [](Element *e) { return dynamic_cast<UnknownLink *>(e) != nullptr; }},
    {s->getLink(1), [](Element *e) { return dynamic_cast<UnknownLink *>(e) != nullptr; }},
    {s->getConstraint(0), [](Element *e) { return dynamic_cast<UnknownConstraint *>(e) != nullptr; }},
    {s->getObserver(0), [](Element *e) { return dynamic_cast<UnknownObserver *>(e) != nullptr; }},
  };
  for (const auto &[e, isFallback] : rows) {
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(isFallback(e)) << e->getType().toStdString();
    EXPECT_EQ(e->getNumberOfContours() + e->getNumberOfGroups() + e->getNumberOfObjects() + e->getNumberOfLinks(), 0);
  }
  // The sensor's name in the kernel's namespace is no sensor; a rigid body is no link.
  EXPECT_EQ(s->getLink(1)->getName(), "s");
  // Three elements stand below <links> but the tree has two: the rigid body gets no item, neither
  // as a link nor as a fallback. It still stays in the document, as the comparison further down
  // demands.
  EXPECT_EQ(s->getNumberOfLinks(), 2);
  EXPECT_NE(dynamic_cast<UnknownSolver *>(project->getSolver()), nullptr);
  // The element is called Foo and its name attribute says f, but the fallback solver answers with
  // its own name and its own XML type. What is saved is the element as it was read.
  EXPECT_EQ(project->getSolver()->getName(), "Solver");
  EXPECT_EQ(project->getSolver()->getXMLType(), JORVAK % "UnknownSolver");
  // Compared after the tree was built and asked for its contents, so this also shows that reading
  // a model leaves its document as it was.
  EXPECT_EQ(canonical(serialize(s->getXMLElement()->getOwnerDocument()), false), canonical(text, false));
  // There are two different outcomes for a wrong element: an unregistered name gives the fallback
  // of the kind, while a registered class of another kind throws. The delete takes care of the
  // object in case nothing is thrown.
  try {
    delete ObjectFactory::getInstance()->create<Link>(named(s->getXMLElement(), "r"));
    ADD_FAILURE() << "a rigid body made as a link";
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "This XML element is not of type JorvakGUI::Link.");
  }
  // An odeint integrator the editor does not offer, and the integrators' base.
  for (const char *name : {"BoostOdeintDOS_Euler", "Integrator"}) {
    std::unique_ptr<Solver> other(ObjectFactory::getInstance()->create<Solver>(
      document("e.xml", std::string("<") + name + xmlns() + "/>")->getDocumentElement()));
    EXPECT_NE(dynamic_cast<UnknownSolver *>(other.get()), nullptr) << name;
  }
}

// --- Skeletons and cleaning -------------------------------------------------------------------

TEST_F(ElementClassesTest, NewElementsWriteTheirSkeletons) {
  // Bodies and links are made with the plot features the shipped examples switch on, each with
  // the evaluator's true.
  const std::vector<Plexary::FQN> bodyFeatures{JORVAK % "generalizedPosition", JORVAK % "generalizedVelocity"};
  const std::vector<Plexary::FQN> linkFeatures{JORVAK % "generalizedRelativePosition", JORVAK % "generalizedForce"};
  // One parent collects the elements made in this test, whatever their kind. createXMLElement
  // appends to the element it is given, so the parent's tag plays no part here.
  DOMElement *parent = root("<objects" + xmlns() + "/>");
  Group group;
  DOMElement *g = group.createXMLElement(parent);
  EXPECT_EQ(Plexary::wrapElement(g)->getAttribute("name"), "Group");
  EXPECT_EQ(childTags(g), (std::vector<std::string>{"frames", "contours", "groups", "objects", "links", "constraints",
                                                     "observers", "enableGlimraFrameI"}));
  // childTags sees elements only; this second check shows that no text or comment was written
  // between them.
  EXPECT_EQ(nodeList(g), "frames contours groups objects links constraints observers enableGlimraFrameI");
  RigidBody body;
  // The frame is added before the body has an element. It counts in the tree, which then has C and
  // the new frame, but the skeleton's container stays empty. A caller that wants it in the file
  // has to create the frame's own element afterwards.
  body.addFrame(new FixedRelativeFrame);
  DOMElement *b = body.createXMLElement(parent);
  EXPECT_EQ(childTags(b), (std::vector<std::string>{"plotFeature", "plotFeature", "frames", "contours",
                                                     "enableGlimraFrameC"}));
  EXPECT_EQ(newFeatures(b), bodyFeatures);
  EXPECT_EQ(body.getXMLFrames(), childNamed(b, "frames"));
  EXPECT_EQ(body.getXMLFrames()->getFirstChild(), nullptr) << "a new rigid body writes no frame";
  EXPECT_EQ(body.getNumberOfFrames(), 2);
  EXPECT_EQ(body.getFrame(0)->getName(), "C");
  FlexibleFfrBody ffr;
  NodeFrame *a = new NodeFrame, *c = new InterfaceNodeFrame;
  // In contrast to the rigid body, this body writes the frames it already holds into its new
  // container, in the order they were added. Its internal frame "K" is in the tree at index 0 but
  // is left out of the container.
  ffr.addFrame(a);
  ffr.addFrame(c);
  DOMElement *f = ffr.createXMLElement(parent);
  const std::string fl = "{" + flex + "}";
  EXPECT_EQ(childTags(f), (std::vector<std::string>{"plotFeature", "plotFeature", fl + "frames", fl + "contours",
                                                     fl + "enableGlimraFrameK"}));
  EXPECT_EQ(newFeatures(f), bodyFeatures);
  EXPECT_EQ(childTags(ffr.getXMLFrames()), (std::vector<std::string>{fl + "NodeFrame", fl + "InterfaceNodeFrame"}));
  EXPECT_EQ(ffr.getFrame(0)->getName(), "K");
  for (DOMElement *n = ffr.getXMLFrames()->getFirstElementChild(); n; n = n->getNextElementSibling())
    EXPECT_NE(Plexary::wrapElement(n)->getAttribute("name"), "K");
  // Frame "K"'s entries stand after the motion settings, before the body's own properties.
  DOMElement *read = root("<FlexibleFfrBody xmlns='" + flex + "' name='b'><frames/><contours/>"
                          "<stateDependentTranslation/><enableGlimraFrameK/><plotFeatureFrameK/><mass>1</mass>"
                          "<stiffnessMatrix/></FlexibleFfrBody>");
  FlexibleFfrBody withEntries;
  withEntries.setXMLElement(read);
  withEntries.create();
  // getXMLFrame gives the element in front of which entries of the internal frame are inserted.
  // Here that is <mass>, the first child behind the motion settings and the entries already there.
  EXPECT_EQ(withEntries.getXMLFrame(), childNamed(read, "mass"));
  // Takes away the switch and the plot feature of "K" and nothing else. The place of insertion has
  // to be the same afterwards, or entries written anew would land behind the body's own
  // properties.
  withEntries.getFrame(0)->removeXMLElements();
  EXPECT_EQ(nodeList(read), "frames contours stateDependentTranslation mass stiffnessMatrix");
  EXPECT_EQ(withEntries.getXMLFrame(), childNamed(read, "mass"));
  EXPECT_EQ(body.getXMLFrame(), nullptr) << "a rigid body's frame C entries stand last";
  EXPECT_EQ(group.getXMLFrame(), childNamed(g, "enableGlimraFrameI"));

  // A group read without containers gets each at its place with its first child.
  DOMElement *bare = root("<Group" + xmlns() + " name='g'><plotFeature/><frameOfReference/><enableGlimraFrameI/></Group>");
  Group withoutContainers;
  withoutContainers.setXMLElement(bare);
  withoutContainers.create();
  // A missing container is reported as null until the first child of its kind is added. Code that
  // writes a child therefore has to call addLink first and ask for the container afterwards, as
  // the lines below do.
  EXPECT_EQ(withoutContainers.getXMLLinks(), nullptr);
  auto *sd = new SpringDamper;
  withoutContainers.addLink(sd);
  sd->createXMLElement(withoutContainers.getXMLLinks());
  // These two are added without an element of their own, so their containers are created empty.
  // The links container was made first, yet it has to end up between frames and observers, and all
  // three in front of the frame's switch.
  withoutContainers.addFrame(new FixedRelativeFrame);
  withoutContainers.addObserver(new FrameObserver);
  EXPECT_EQ(nodeList(bare), "plotFeature frameOfReference frames links observers enableGlimraFrameI");
  EXPECT_EQ(childTags(withoutContainers.getXMLLinks()), std::vector<std::string>{"SpringDamper"});
  EXPECT_EQ(newFeatures(sd->getXMLElement()), linkFeatures);
  // A body's frame C is its own: removing it does nothing.
  Frame *frameC = body.getFrame(0);
  body.removeElement(frameC);
  EXPECT_EQ(body.getFrame(0), frameC);
  EXPECT_EQ(body.getNumberOfFrames(), 2);

  // Links and observers: an element of their name with the plot features of their kind only.
  const struct {
      // An element to write, its expected tag and the features expected in it. The elements are
      // made by new in the table; the loop passes each one to a unique_ptr.
      Element *e;
      Plexary::FQN tag;
      std::vector<Plexary::FQN> features;
  } plain[] = {{new Drag, JORVAKPHYSICS % "Drag", linkFeatures},
               {new TyreModelSensor, JORVAKCONTROL % "TyreModelSensor", {JORVAKCONTROL % "signal"}},
               {new SignalObserver, JORVAKCONTROL % "SignalObserver", {}}};
  for (const auto &c : plain) {
    std::unique_ptr<Element> owned(c.e);
    DOMElement *x = c.e->createXMLElement(parent);
    EXPECT_EQ(Plexary::wrapElement(x)->getTagName(), c.tag);
    EXPECT_EQ(newFeatures(x), c.features) << c.tag.second;
    // newFeatures stops at the first other child, so it would not notice one behind the features.
    // Comparing the number of children closes that gap: Drag has exactly its two features, the
    // signal observer has no child.
    EXPECT_EQ(static_cast<std::size_t>(x->getChildElementCount()), c.features.size()) << c.tag.second;
  }

  // A solver written into an empty document is its root.
  Plexary::X x;
  // createDocument without arguments gives a document without a root element, so the solver is
  // appended to the document node itself. Such a document belongs to the caller and has to be
  // released by hand below.
  xercesc::DOMDocument *empty = xercesc::DOMImplementationRegistry::getDOMImplementation(x % "")->createDocument();
  UnknownSolver unknown;
  DOMElement *written = unknown.createXMLElement(empty);
  EXPECT_EQ(written, empty->getDocumentElement());
  EXPECT_EQ(Plexary::wrapElement(empty->getDocumentElement())->getTagName(), JORVAK % "UnknownSolver");
  EXPECT_EQ(empty->getDocumentElement()->getFirstChild(), nullptr);
  empty->release();

  // Every integrator: its element with the three defaults, last in the parent.
  DOMElement *projectElement = root("<x:JorvakProject" + xmlns() + "><DynamicSystemSolver name='S'/><Old/></x:JorvakProject>");
  // Goes through the registered solvers and skips those that are not integrators, which are the
  // linear system analyzer and the unknown solver. A newly registered integrator is tested without
  // a change here.
  for (const ObjectFactory::Funcs *funcs : ObjectFactory::getInstance()->getAllTypesForContainer<Solver>()) {
    std::unique_ptr<ObjectFactoryBase> o(funcs->allocate(nullptr, nullptr));
    auto *integrator = dynamic_cast<Integrator *>(o.get());
    if (!integrator)
      continue;
    SCOPED_TRACE(funcs->getType().toStdString());
    DOMElement *e = integrator->createXMLElement(projectElement);
    // The parent already holds the system, an old element and the integrators of the rounds
    // before, so being the last child means that the new one was appended.
    EXPECT_EQ(projectElement->getLastChild(), e);
    EXPECT_EQ(Plexary::wrapElement(e)->getTagName(), funcs->getXMLType());
    EXPECT_EQ(childTags(e), (std::vector<std::string>{"startTime", "endTime", "plotStepSize"}));
    // Compared as text: the step size has to be written as 1e-2, and 0.01 would fail although it
    // is the same number.
    const char *values[] = {"0", "1", "1e-2"};
    int i = 0;
    for (DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling(), ++i) {
      EXPECT_EQ(Plexary::wrapElement(c)->getAttribute("unit"), "s");
      EXPECT_EQ(Plexary::X() % c->getTextContent(), values[i]);
    }
  }
}

TEST_F(ElementClassesTest, CleaningKeepsWhatTheDialogsDoNotWrite) {
  // `make` builds an item on the element and hands it over to the caller; `kept` is the list of
  // child nodes, in the form of nodeList, that has to be left after cleaning.
  struct Case {
      const char *what;
      std::string xml;
      std::function<EmbedItemData *(DOMElement *)> make;
      std::string kept;
  };
  // setXMLElement comes before create, because create builds the children from the element the
  // body was given.
  auto rigid = [](DOMElement *e) {
    auto *b = new RigidBody;
    b->setXMLElement(e);
    b->create();
    return b;
  };
  auto flexible = [](DOMElement *e) {
    auto *b = new FlexibleFfrBody;
    b->setXMLElement(e);
    b->create();
    return b;
  };
  auto group = [](DOMElement *e) {
    auto *g = new Group;
    g->setXMLElement(e);
    g->create();
    return g;
  };
  const std::string fl = " xmlns='" + flex + "'";
  // What is kept is decided by the full name. The rigid body loses the enableGlimraFrameC of urn:x
  // and the flexible body loses the plotFeatureFrameK of the kernel's namespace, because its own
  // entries are in the flexible namespace. Text, comments and instructions go, while repeated plot
  // features of the internal frame stay.
  const Case cases[] = {
    {"group",
     "<Group" + xmlns() + " name='g' a='1'> <frameOfReference/> <!--c--><frames/><contours/><groups/><objects/><links/>"
     "<constraints/><observers/> <enableGlimraFrameI/><plotFeatureFrameI/><plotFeatureFrameI/><?pi x?></Group>",
     group, "frames contours groups objects links constraints observers enableGlimraFrameI plotFeatureFrameI plotFeatureFrameI"},
    {"rigid body",
     "<RigidBody" + xmlns() + " name='b'><mass>1</mass> <frames/><contours/><glimraRigidBody/><!--c-->"
     "<enableGlimraFrameC/><plotFeatureFrameC/><enableGlimraFrameC xmlns='urn:x'/></RigidBody>",
     rigid, "frames contours enableGlimraFrameC plotFeatureFrameC"},
    {"flexible body",
     "<FlexibleFfrBody" + fl + " name='b'><!--c--> <mass>1</mass><frames/><contours/><enableGlimraFrameK/>"
     "<plotFeatureFrameK/><plotFeatureFrameK/><plotFeatureFrameK xmlns='" + Plexary::jorvakURI + "'/></FlexibleFfrBody>",
     flexible, "frames contours enableGlimraFrameK plotFeatureFrameK plotFeatureFrameK"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DOMElement *e = root(c.xml);
    std::unique_ptr<EmbedItemData> item(c.make(e));
    item->removeXMLElements();
    EXPECT_EQ(nodeList(e), c.kept);
    EXPECT_TRUE(e->hasAttributes());
  }

  // The internal frame takes its switch and the first run of its plot features, each with the
  // text in front of it.
  struct Frame0 {
      std::string content, kept;
  };
  // In the first row the switch and two plot features go, each with the blank before it. <b/> then
  // ends the run, so the third plot feature stays with its blank: "t frames t b t
  // plotFeatureFrameI". The last row has no entry of the frame and stays as it is.
  const Frame0 frames[] = {
    {" <frames/> <enableGlimraFrameI/> <plotFeatureFrameI/> <plotFeatureFrameI/> <b/> <plotFeatureFrameI/>",
     "t frames t b t plotFeatureFrameI"},
    {"<frames/><enableGlimraFrameI/><plotFeatureFrameI/>", "frames"},
    {"<enableGlimraFrameI/><frames/>", "frames"},
    {"<frames/> <b/>", "frames t b"},
  };
  for (const Frame0 &f : frames) {
    SCOPED_TRACE(f.content);
    DOMElement *e = root("<Group" + xmlns() + " name='g'>" + f.content + "</Group>");
    Group g;
    g.setXMLElement(e);
    // The internal frame exists as soon as the group does, so it can be asked to clean up without
    // create having been called.
    g.getFrame(0)->removeXMLElements();
    EXPECT_EQ(nodeList(e), f.kept);
  }
  // The solver keeps its attributes and nothing else.
  DOMElement *s = root("<DOPRI5Integrator" + xmlns() + " a='1'> <endTime>2</endTime><!--c--><?pi?></DOPRI5Integrator>");
  DOPRI5Integrator integrator;
  integrator.setXMLElement(s);
  integrator.removeXMLElements();
  EXPECT_EQ(s->getFirstChild(), nullptr);
  EXPECT_TRUE(s->hasAttributes());
}

// --- Rebuilding, removing and replacing ---------------------------------------------------------

TEST_F(ElementClassesTest, ClearAndCreateRebuildTheSameChildren) {
  auto project = load(projectText(
    "<frames><FixedRelativeFrame name='P'/></frames><contours><Point name='pt'/></contours><groups>"
    "<Group name='G'><frames/><contours/><groups/><objects/><links/><constraints/><observers/></Group></groups>"
    "<objects><RigidBody name='B'><frames><FixedRelativeFrame name='F1'/><FixedRelativeFrame name='F2'/></frames>"
    "<contours><Cuboid name='K'/></contours></RigidBody></objects><links><SpringDamper name='sd'/><Drag xmlns='" +
    physics + "' name='d'/>"
    "</links><constraints/><observers><FrameObserver name='o'/></observers>"));
  DynamicSystemSolver *s = project->getDynamicSystemSolver();
  // Flattens the children of an element into one list of strings, with a mark for the kind in
  // front. Links and observers are listed by type and not by name, so the comparison after
  // rebuilding also covers the classes that were made.
  auto lists = [](Element *e) {
    std::vector<std::string> out;
    for (int i = 0; i < e->getNumberOfFrames(); ++i)
      out.push_back("f:" + e->getFrame(i)->getName().toStdString());
    for (int i = 0; i < e->getNumberOfContours(); ++i)
      out.push_back("c:" + e->getContour(i)->getName().toStdString());
    for (int i = 0; i < e->getNumberOfGroups(); ++i)
      out.push_back("g:" + e->getGroup(i)->getName().toStdString());
    for (int i = 0; i < e->getNumberOfObjects(); ++i)
      out.push_back("o:" + e->getObject(i)->getName().toStdString());
    for (int i = 0; i < e->getNumberOfLinks(); ++i)
      out.push_back("l:" + e->getLink(i)->getType().toStdString());
    for (int i = 0; i < e->getNumberOfObservers(); ++i)
      out.push_back("ob:" + e->getObserver(i)->getType().toStdString());
    return out;
  };
  Element *body = s->getObject(0);
  const std::vector<std::string> systemLists = lists(s), bodyLists = lists(body);
  EXPECT_EQ(bodyLists, (std::vector<std::string>{"f:C", "f:F1", "f:F2", "c:K"}));
  EXPECT_EQ(systemLists, (std::vector<std::string>{"f:I", "f:P", "c:pt", "g:G", "o:B", "l:Spring damper", "l:Drag",
                                                   "ob:Frame observer"}));
  // The internal frames are remembered by address, because it is the objects themselves that have
  // to survive, not just frames of the same name.
  Frame *c = body->getFrame(0), *i = s->getFrame(0);
  // The IDs are copied as strings: clear deletes the elements, and they could not be asked for
  // their IDs afterwards.
  const std::string idF1 = body->getFrame(1)->getID(), idK = body->getContour(0)->getID();
  // Deletes the children made from the document and takes them out of the registry, but leaves the
  // XML alone. That is what lets create build the same children again.
  body->clear();
  EXPECT_EQ(lists(body), std::vector<std::string>{"f:C"});
  EXPECT_EQ(window.getElementRegistry().find(idF1), nullptr);
  EXPECT_EQ(window.getElementRegistry().find(idK), nullptr);
  body->create();
  EXPECT_EQ(lists(body), bodyLists);
  EXPECT_EQ(body->getFrame(0), c);
  // Clearing the system also deletes the rigid body, so `body` and `c` are not used from here on.
  // The system's own frame `i` stays valid.
  s->clear();
  EXPECT_EQ(lists(s), std::vector<std::string>{"f:I"});
  s->create();
  EXPECT_EQ(lists(s), systemLists);
  EXPECT_EQ(s->getFrame(0), i);

  // Removing deletes the child and nothing else; frame "I" stays.
  Element *drag = s->getLink(1);
  const std::string idDrag = drag->getID();
  s->removeElement(drag);
  EXPECT_EQ(window.getElementRegistry().find(idDrag), nullptr);
  EXPECT_EQ(s->getNumberOfLinks(), 1);
  // Three calls that must do nothing: the element's own internal frame, a null pointer, and a
  // frame that belongs to another group. The last one must be neither deleted nor taken from its
  // owner, which the count of `other` confirms.
  s->removeElement(s->getFrame(0));
  s->removeElement(nullptr);
  Group other;
  s->removeElement(other.getFrame(0));
  EXPECT_EQ(s->getFrame(0), i);
  EXPECT_EQ(other.getNumberOfFrames(), 1);
}

TEST_F(ElementClassesTest, ChildrenAreStoredInTheOwnersFile) {
  // Two separate files are needed so that the owner's file F and its parameter file P can be told
  // apart in the checks below.
  jorvak_test::writeFile(dir / "f.xml", "<Group" + xmlns() + " name='g'/>");
  jorvak_test::writeFile(dir / "p.xml", "<pv:Parameter" + xmlns() + "/>");
  FileItemData *F = window.addFile(QFileInfo(QString::fromStdString(dir / "f.xml")));
  FileItemData *P = window.addFile(QFileInfo(QString::fromStdString(dir / "p.xml")));
  Group g;
  RigidBody b;
  FlexibleFfrBody k;
  for (Element *owner : std::initializer_list<Element *>{&g, &b, &k}) {
    SCOPED_TRACE(owner->getType().toStdString());
    owner->setDedicatedFileItem(F);
    owner->setDedicatedParameterFileItem(P);
    EXPECT_EQ(owner->getDedicatedParameterFileItem(), P);
    EXPECT_EQ(owner->getFrame(0)->getDedicatedFileItem(), F);
    // The frame's parameter file is F and not P. P holds the parameters of the owner itself, while
    // what lies inside the owner, along with its parameters, is written in the owner's file.
    EXPECT_EQ(owner->getFrame(0)->getDedicatedParameterFileItem(), F);
  }
  auto *link = new SpringDamper;
  // The files were set on g in the loop before, and the link takes them over from its new parent
  // at this point. Both of its answers are F, as for the internal frame.
  g.addLink(link);
  EXPECT_EQ(link->getParent(), &g);
  EXPECT_EQ(link->getDedicatedFileItem(), F);
  EXPECT_EQ(link->getDedicatedParameterFileItem(), F);
}

TEST_F(ElementClassesTest, ChoosingAnotherIntegratorReplacesTheOldElement) {
  for (bool wrapped : {false, true}) {
    SCOPED_TRACE(wrapped);
    const std::string old = "<DOPRI5Integrator><startTime>0</startTime><endTime>5</endTime></DOPRI5Integrator>";
    std::string text = projectText("<frames/><contours/><groups/><objects/><links/><constraints/><observers/>");
    // 19 is the length of "<DOPRI5Integrator/>", the solver that projectText writes. The
    // replacement has an end time of 5, so a value carried over to the new integrator would be
    // noticed.
    text.replace(text.find("<DOPRI5Integrator/>"), 19, wrapped ? "<pv:Embed count='1'>" + old + "</pv:Embed>" : old);
    auto project = load(text);
    QMenu menu;
    createContextMenuFor<Solver>(&menu, nullptr, "Select '");
    // Emptied right before the trigger, so that the one item found afterwards is the choice of
    // this round.
    window.received.clear();
    findAction(&menu, "Select 'RODAS integrator'")->trigger();
    ASSERT_EQ(window.received.size(), 1u);
    // release passes the new solver on as a plain pointer. It has no owner until setSolver gives
    // it to the project.
    auto *rodas = dynamic_cast<RODASIntegrator *>(window.received[0].release());
    ASSERT_NE(rodas, nullptr);
    // What the window does with the choice: the old element goes, the new one is written
    // into the old one's wrapper or the project.
    Solver *previous = project->getSolver();
    // The wrapper is asked for before setSolver, which replaces the old solver; `previous` is not
    // used after that call. The wrapper outlives removeXMLElement(false), and the new element is
    // written into it.
    DOMElement *embed = previous->getEmbedXMLElement();
    previous->removeXMLElement(false);
    project->setSolver(rodas);
    DOMElement *parent = embed ? embed : project->getXMLElement();
    DOMElement *e = rodas->createXMLElement(parent);
    EXPECT_EQ(parent->getLastElementChild(), e);
    EXPECT_EQ(embed != nullptr, wrapped);
    // Counts the project's children apart from the system and the evaluator. The wrapper counts as
    // one, so the result is 1 in both rounds; 2 would mean that the old integrator or an empty
    // wrapper was left behind.
    int solvers = 0;
    for (DOMElement *c = project->getXMLElement()->getFirstElementChild(); c; c = c->getNextElementSibling())
      solvers += Plexary::X() % c->getLocalName() != "DynamicSystemSolver" && Plexary::X() % c->getLocalName() != "evaluator";
    EXPECT_EQ(solvers, 1);
    EXPECT_EQ(Plexary::wrapElement(e)->getTagName(), JORVAK % "RODASIntegrator");
    // The end time is the new element's default 1 and not the 5 of the old one: choosing another
    // integrator starts from a fresh skeleton.
    EXPECT_EQ(Plexary::X() % childNamed(e, "endTime")->getTextContent(), "1");
    EXPECT_EQ(childTags(e).size(), 3u);
    EXPECT_EQ(rodas->getEmbedItemParent(), project.get());
  }
}

// --- The runner's copy ------------------------------------------------------------------------

TEST_F(ElementClassesTest, TheCopyMarksTheSwitchesOfEachFamily) {
  struct Switch {
      const char *element;  // name attribute of the element that owns the switch
      std::string child;    // local name, with "{ns}" when not the kernel's
      int nth;              // which child of that name
      const char *id;       // the element whose ID it carries; "" for none
  };
  const std::string k = std::string("{") + Plexary::jorvakURI + "}", p = "{" + physics + "}", c = "{" + control + "}",
                    f = "{" + flex + "}";
  // The model mixes switches that have to be marked with lookalikes that must not be. A joint
  // among the groups and an embed of a missing file among the frames have no item in the tree, so
  // they would shift the IDs of their neighbours if elements and items were matched by position
  // alone.
  const std::string text = projectText(
    "<frames><FixedRelativeFrame name='P'><enableGlimra/></FixedRelativeFrame><FixedRelativeFrame name='Q'/></frames>"
    "<contours/><groups><Joint name='skipped'/><Group name='G'><frames><FixedRelativeFrame name='GP'><enableGlimra/>"
    "</FixedRelativeFrame></frames><contours/><groups/><objects/><links/><constraints/><observers/>"
    "<enableGlimraFrameI/></Group></groups>"
    "<objects><RigidBody name='B'><frames><pv:Embed href='missing.xml'/><FixedRelativeFrame name='BF'><enableGlimra/>"
    "</FixedRelativeFrame></frames>"
    "<contours><Cuboid name='BK'><enableGlimra/></Cuboid></contours><glimraRigidBody><Cube xmlns='urn:v'><a/></Cube>"
    "</glimraRigidBody><enableGlimraFrameC/></RigidBody>"
    "<RigidBody name='E'><glimraRigidBody/></RigidBody>"
    "<FlexibleFfrBody xmlns='" + flex + "' name='FB'><frames><NodeFrame name='N'><enableGlimra xmlns='" +
    Plexary::jorvakURI + "'/></NodeFrame></frames><contours/><glimraFlexibleBody><DynamicNurbsCurve xmlns='urn:v'/>"
    "</glimraFlexibleBody><enableGlimraFrameK/></FlexibleFfrBody>"
    "<ExternalFlexibleFfrBody xmlns='" + flex + "' name='XB'><frames/><contours/><enableGlimra/></ExternalFlexibleFfrBody>"
    "</objects><links>"
    "<SpringDamper name='sd'><enableGlimra><x/></enableGlimra><enableGlimra/></SpringDamper>"
    "<DirectionalSpringDamper name='dsd'><enableGlimra xmlns='urn:x'/></DirectionalSpringDamper>"
    "<IsotropicRotationalSpringDamper name='irsd'><enableGlimra/></IsotropicRotationalSpringDamper>"
    "<GeneralizedSpringDamper name='gsd'><enableGlimra/></GeneralizedSpringDamper>"
    "<KineticExcitation name='ke'><enableGlimra/></KineticExcitation><Joint name='j'><enableGlimra/></Joint>"
    "<Drag xmlns='" + physics + "' name='dr'><enableGlimra/></Drag>"
    "<Weight xmlns='" + physics + "' name='w'><enableGlimra xmlns='" + Plexary::jorvakURI + "'/></Weight>"
    "<pv:Embed count='1'><Buoyancy xmlns='" + physics + "' name='by'><enableGlimra/></Buoyancy></pv:Embed>"
    "<Switch xmlns='" + control + "' name='sw'><enableGlimra/></Switch></links><constraints/><observers>"
    "<ContactObserver name='co'><enableGlimraForce/><enableGlimraTangentialForce/></ContactObserver>"
    "<TyreContactObserver name='to'><enableGlimraAligningMoment/><enableGlimraForce/><enableGlimraMoment/>"
    "<enableGlimraContactPoints/><enableGlimraNormalForce/><enableGlimraLongitudinalForce/><enableGlimraLateralForce/>"
    "<enableGlimraOverturningMoment/><enableGlimraRollingResistanceMoment/></TyreContactObserver>"
    "<RigidBodyObserver name='ro'><enableGlimraMomentum/><enableGlimraWeight/></RigidBodyObserver>"
    "<SignalObserver xmlns='" + control + "' name='so'><enableGlimra xmlns='" + Plexary::jorvakURI + "'/>"
    "<enableGlimra/></SignalObserver>"
    "<InverseKinematicsConstraintObserver name='io'><enableGlimra xmlns='" + control + "'/>"
    "</InverseKinematicsConstraintObserver><Foo xmlns='urn:x' name='uo'><enableGlimra/></Foo></observers>"
    "<enableGlimraFrameI/>");
  auto project = load(text);
  EmbedWarnings::take();
  DynamicSystemSolver *s = project->getDynamicSystemSolver();
  xercesc::DOMDocument *doc = s->getXMLElement()->getOwnerDocument();
  const std::string before = serialize(doc);
  // The marks are written into a copy while the tree still belongs to the original document. The
  // text saved before is compared afterwards, because a mark left in the original would end up in
  // the user's file.
  xercesc::DOMDocument *copy = copyOf(doc);
  project->processIDAndHref(copy->getDocumentElement());
  EXPECT_EQ(serialize(doc), before) << "the project document is not touched";

  // The namespace decides as well as the class: Drag is marked for the switch in the physics
  // namespace, while Weight with one in the kernel's namespace is not. The second switch of "sd"
  // stays without a mark, and an internal frame's switch carries the frame's ID and not that of
  // its owner.
  const Switch switches[] = {
    {"S", k + "enableGlimraFrameI", 0, "I"}, {"P", k + "enableGlimra", 0, "P"}, {"G", k + "enableGlimraFrameI", 0, "G/I"},
    {"GP", k + "enableGlimra", 0, "GP"}, {"BF", k + "enableGlimra", 0, "BF"}, {"BK", k + "enableGlimra", 0, "BK"},
    {"B", k + "enableGlimraFrameC", 0, "B/C"}, {"N", k + "enableGlimra", 0, "N"}, {"FB", f + "enableGlimraFrameK", 0, "FB/K"},
    {"XB", f + "enableGlimra", 0, "XB"},
    {"sd", k + "enableGlimra", 0, "sd"}, {"sd", k + "enableGlimra", 1, ""}, {"dsd", "{urn:x}enableGlimra", 0, ""},
    {"irsd", k + "enableGlimra", 0, ""}, {"gsd", k + "enableGlimra", 0, ""}, {"ke", k + "enableGlimra", 0, "ke"},
    {"j", k + "enableGlimra", 0, ""}, {"dr", p + "enableGlimra", 0, "dr"}, {"w", k + "enableGlimra", 0, ""},
    {"by", p + "enableGlimra", 0, "by"}, {"sw", c + "enableGlimra", 0, ""},
    {"co", k + "enableGlimraForce", 0, "co"}, {"co", k + "enableGlimraTangentialForce", 0, "co"},
    {"ro", k + "enableGlimraWeight", 0, "ro"}, {"ro", k + "enableGlimraMomentum", 0, ""},
    {"so", c + "enableGlimra", 0, "so"}, {"so", k + "enableGlimra", 0, ""}, {"io", c + "enableGlimra", 0, ""},
    {"uo", "{urn:x}enableGlimra", 0, ""},
  };
  // "G/I" means the internal frame of G: the part before the slash is searched and frame 0 of the
  // result is taken, whatever stands behind the slash. An element that is not found gives "?",
  // which is no number and so cannot equal an ID by accident.
  auto idOf = [&](const std::string &path) -> std::string {
    const std::size_t slash = path.find('/');
    Element *e = item(s, path.substr(0, slash));
    if (!e)
      return "?";
    return slash == std::string::npos ? e->getID() : e->getFrame(0)->getID();
  };
  for (const Switch &sw : switches) {
    SCOPED_TRACE(std::string(sw.element) + " " + sw.child + " " + std::to_string(sw.nth));
    DOMElement *owner = named(copy->getDocumentElement(), sw.element);
    ASSERT_NE(owner, nullptr);
    DOMElement *child = nullptr;
    int nth = sw.nth;
    for (DOMElement *c = owner->getFirstElementChild(); c && !child; c = c->getNextElementSibling()) {
      const Plexary::FQN tag = Plexary::wrapElement(c)->getTagName();
      // The full name is compared before `nth` is counted down, so a switch of another namespace
      // in between does not use up a number.
      if ("{" + tag.first + "}" + tag.second == sw.child && nth-- == 0)
        child = c;
    }
    ASSERT_NE(child, nullptr);
    using PI = std::pair<std::string, std::string>;
    // An entry without an ID expects a pair of two empty strings, so it fails on an instruction of
    // whatever target, not just on a wrong ID.
    EXPECT_EQ(firstPI(child), *sw.id ? PI("GLIMRA_ID", idOf(sw.id)) : PI());
  }
  // The drawings carry the body's ID; the tyre contact observer's nine switches its own; the
  // children that were there stay after the instruction.
  EXPECT_EQ(firstPI(childNamed(childNamed(named(copy->getDocumentElement(), "B"), "glimraRigidBody"), "Cube")).second,
            idOf("B"));
  EXPECT_EQ(childNamed(childNamed(named(copy->getDocumentElement(), "B"), "glimraRigidBody"), "Cube")->getLastChild()->getNodeType(),
            DOMNode::ELEMENT_NODE);
  // A body whose drawing element is empty has nothing to carry a mark, and nothing may be put into
  // the empty element instead.
  EXPECT_EQ(childNamed(named(copy->getDocumentElement(), "E"), "glimraRigidBody")->getFirstChild(), nullptr);
  EXPECT_EQ(firstPI(childNamed(childNamed(named(copy->getDocumentElement(), "FB"), "glimraFlexibleBody"), "DynamicNurbsCurve")).second,
            idOf("FB"));
  int marked = 0;
  for (DOMElement *c = named(copy->getDocumentElement(), "to")->getFirstElementChild(); c; c = c->getNextElementSibling())
    marked += firstPI(c).second == idOf("to");
  EXPECT_EQ(marked, 9);
  DOMElement *coil = childNamed(named(copy->getDocumentElement(), "sd"), "enableGlimra");
  ASSERT_NE(coil->getFirstChild(), nullptr);
  EXPECT_EQ(coil->getFirstChild()->getNextSibling(), coil->getFirstElementChild()) << "the spring's settings follow";
  // The comparisons above mean something only if the elements have different IDs; with one shared
  // ID a switch marked for the wrong element would pass.
  EXPECT_NE(idOf("sd"), idOf("dsd"));
  // The wrapper is not marked; the skipped joint of groups did not shift the group after it.
  DOMElement *embed = named(copy->getDocumentElement(), "by")->getParentNode()->getNodeType() == DOMNode::ELEMENT_NODE
                        ? static_cast<DOMElement *>(named(copy->getDocumentElement(), "by")->getParentNode())
                        : nullptr;
  ASSERT_NE(embed, nullptr);
  // The buoyancy inside the wrapper got its mark in the table above. The instruction belongs to
  // the element itself, so the wrapper around it has to stay without one.
  EXPECT_TRUE(isEmbedElement(embed));
  EXPECT_EQ(firstPI(embed), (std::pair<std::string, std::string>()));
  EXPECT_EQ(s->getNumberOfGroups(), 1);
  copy->release();
}

// A model drawn by its frames, a body with a cuboid, a coil spring, a drag arrow and a frame
// observer: the viewer's file of a run of the copy names each drawing by its element's ID.
TEST_F(ElementClassesTest, ARunOfTheCopyHandsEveryDrawingItsElementsID) {
  // The settings outlive a single test, so a default evaluator stored by another one is dropped
  // before the model is read and run.
  QSettings().remove("mainwindow/options/defaultevaluator");
  const std::string gl = std::string(" xmlns:gl='") + Plexary::glimraURI + "'";
  const std::string text =
    "<x:JorvakProject name='Project'" + xmlns() + gl + "><pv:evaluator>xmlflat</pv:evaluator>"
    "<DynamicSystemSolver name='S'><frames>"
    "<FixedRelativeFrame name='P'><enableGlimra><size>0.1</size></enableGlimra><relativePosition>[0;1;0]</relativePosition>"
    "</FixedRelativeFrame><FixedRelativeFrame name='Q'><enableGlimra/><relativePosition>[1;0;0]</relativePosition>"
    "</FixedRelativeFrame></frames><contours/><groups/><objects>"
    "<RigidBody name='B'><frames/><contours><Cuboid name='K'><length>[1;1;1]</length><enableGlimra/></Cuboid></contours>"
    "<mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0,1]</inertiaTensor>"
    "<stateDependentTranslation><TranslationAlongYAxis/></stateDependentTranslation>"
    "<enableGlimraFrameC/></RigidBody></objects><links>"
    "<SpringDamper name='sd'><connect ref1='../Frame[P]' ref2='../Object[B]/Frame[C]'/><forceFunction>"
    "<LinearSpringDamperForce><stiffnessCoefficient>10</stiffnessCoefficient><dampingCoefficient>1</dampingCoefficient>"
    "</LinearSpringDamperForce></forceFunction><unloadedLength>0.5</unloadedLength>"
    "<enableGlimra><numberOfCoils>5</numberOfCoils></enableGlimra></SpringDamper></links><constraints/><observers>"
    "<FrameObserver name='o'><frame ref='../Frame[Q]'/><enableGlimraPosition/></FrameObserver></observers>"
    "<enableGlimraFrameI/><environments><JorvakEnvironment><accelerationOfGravity>[0;-9.81;0]</accelerationOfGravity>"
    "</JorvakEnvironment></environments></DynamicSystemSolver>"
    "<DOPRI5Integrator><startTime>0</startTime><endTime>0.1</endTime><plotStepSize>0.01</plotStepSize></DOPRI5Integrator>"
    "</x:JorvakProject>";
  jorvak_test::writeFile(dir / "m.jvkx", text);
  xercesc::DOMDocument *doc = window.getParser().parseFile(dir / "m.jvkx");
  ASSERT_TRUE(doc) << window.getParser().lastError();
  // The registry is emptied before the project is built, so that the lookups at the end can find
  // just the elements of this model.
  window.getElementRegistry().clear();
  std::unique_ptr<Project> project(Embed<Project>::create(doc->getDocumentElement(), nullptr));
  window.setProject(project.get());
  project->create();
  DynamicSystemSolver *s = project->getDynamicSystemSolver();
  const std::string visu = viewerFilesOfARun(project.get(), doc, dir.path());
  ASSERT_FALSE(visu.empty());
  // A set, because a drawing's instruction can occur more than once in the viewer's text while an
  // ID matters once.
  std::set<std::string> ids;
  const std::regex pi("<\\?GLIMRA_ID ([0-9]+)\\?>");
  // The iterator refers to the text and the expression and does not copy them, so both have to be
  // variables that live longer than the loop.
  for (auto it = std::sregex_iterator(visu.begin(), visu.end(), pi); it != std::sregex_iterator(); ++it)
    ids.insert((*it)[1]);
  // Together with the loop below this checks both directions: the listed elements, frames I, P, Q
  // and C, the cuboid, the spring and the observer, are found in the file, and an ID in the file
  // belongs to an element of the tree.
  for (Element *e : {static_cast<Element *>(s->getFrame(0)), static_cast<Element *>(s->getFrame(1)),
                     static_cast<Element *>(s->getFrame(2)), static_cast<Element *>(s->getObject(0)->getFrame(0)),
                     static_cast<Element *>(s->getObject(0)->getContour(0)), static_cast<Element *>(s->getLink(0)),
                     static_cast<Element *>(s->getObserver(0))})
    EXPECT_EQ(ids.count(e->getID()), 1u) << e->getName().toStdString() << "\n" << visu;
  for (const std::string &id : ids)
    EXPECT_NE(window.getElementRegistry().find(id), nullptr) << id;
  // The project is deleted at the end of the test, so the window has to let go of its pointer
  // before that.
  window.setProject(nullptr);
}

// A rigid body read without frames gets its container at its place with its first frame: the
// model stays valid and runs.
TEST_F(ElementClassesTest, AFrameAddedToABodyWithoutFramesValidatesAndRuns) {
  xercesc::DOMDocument *doc = nullptr;
  std::unique_ptr<Project> project = openExampleModel("falling_body.jorvak.xml", doc);
  ASSERT_TRUE(project);
  Element *body = project->getDynamicSystemSolver()->getObject(0);
  ASSERT_NE(dynamic_cast<RigidBody *>(body), nullptr);
  // The single frame is the internal "C"; the file has no container for others, which is why the
  // next check finds null.
  EXPECT_EQ(body->getNumberOfFrames(), 1);
  EXPECT_EQ(body->getXMLFrames(), nullptr);
  auto *frame = new FixedRelativeFrame;
  // The order matters: addFrame creates the missing container, and createXMLElement then writes
  // the frame into it. The other way round there would be no parent to write to. The contour below
  // follows the same two steps.
  body->addFrame(frame);
  ASSERT_NE(body->getXMLFrames(), nullptr);
  frame->createXMLElement(body->getXMLFrames());
  auto *point = new Point;
  body->addContour(point);
  point->createXMLElement(body->getXMLContours());
  // The frames container has to stand directly in front of the contours, since the schema checked
  // below fixes the order of the children.
  EXPECT_EQ(body->getXMLFrames()->getNextElementSibling(), body->getXMLContours());
  const std::string edited = dir / "edited.jorvak.xml";
  jorvak_test::writeFile(edited, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + serialize(doc));
  // xmllint gives the exit status 0 when the file is valid against the schema. Its output is put
  // into the failure message, as it names the element that does not fit.
  auto lint = jorvak_test::run("xmllint", {"--noout", "--nonet", "--schema", JORVAKGUI_PROJECT_SCHEMA, edited});
  EXPECT_EQ(lint.status, 0) << lint.output;
  // The run gets a marked copy and the edited document stays as it was saved.
  xercesc::DOMDocument *c = copyOf(doc);
  project->processIDAndHref(c->getDocumentElement());
  EXPECT_EQ(runFirstStep(c, dir.path(), JORVAKGUI_PLEXARYPP, JORVAKGUI_FLATXML), "");
  c->release();
  window.setProject(nullptr);
}

// --- The widgets of the factory that dialogs read elements with -----------------------------------

// The system's environments, its own and a module's the editor does not know, each read by the
// choice of environments and written back unchanged.
TEST_F(ElementClassesTest, EnvironmentsAreReadAndWrittenBackUnchanged) {
  const std::string gl = std::string(" xmlns:gl='") + Plexary::glimraURI + "'";
  const std::string text = "<environments" + xmlns() + gl + "><JorvakEnvironment><accelerationOfGravity unit='m/s^2'>"
                           "[0;0;-9.81]</accelerationOfGravity></JorvakEnvironment><Sea xmlns='urn:module' a='1'>"
                           "<depth>10</depth><!-- c --></Sea></environments>";
  DOMElement *in = root(text);
  DOMElement *out = document("out.xml", "<environments" + xmlns() + gl + "/>")->getDocumentElement();
  WidgetFactoryFor<EnvironmentWidget> environments;
  const char *chosen[] = {"Jorvak environment", "Unknown Environment"};
  int i = 0;
  for (DOMElement *e = in->getFirstElementChild(); e; e = e->getNextElementSibling(), ++i) {
    // A new choice is made for each environment, so nothing of the first one can remain when the
    // second is read.
    ChoiceWidget choice(&environments, QBoxLayout::TopToBottom, 1);
    choice.initializeUsingXML(e);
    // The element of the unknown module has no alternative of its own and falls to "Unknown
    // Environment". The comparison at the end shows that its attribute, its child and its comment
    // are written back as they were.
    EXPECT_EQ(choice.getWidgetVirtual()->getType(), chosen[i]);
    choice.writeXMLFile(out);
  }
  EXPECT_EQ(canonical(serialize(out), false), canonical(text, false));
}

// A tyre model reads what its element holds and keeps what it does not; the regularized
// constraint function factories offer two alternatives.
TEST_F(ElementClassesTest, LawWidgetsReadTheirElements) {
  DOMElement *e = root("<MagicFormulaSharp" + xmlns() + "><scaleFactorForLateralForce>2</scaleFactorForLateralForce>"
                       "<cz unit='N/m'>5</cz></MagicFormulaSharp>");
  MagicFormulaSharpWidget sharp;
  EXPECT_EQ(sharp.initializeUsingXML(e), e);
  const std::vector<ExtWidget *> &rows = sharp.getRows();
  ASSERT_EQ(rows.size(), 64u);
  // Row 62 is the scale factor given in the element and becomes active by being read. Its
  // neighbours 60, 61 and 63 have no element here and stay off.
  EXPECT_TRUE(rows[62]->isActive());
  for (int i : {60, 61, 63})
    EXPECT_FALSE(rows[i]->isActive()) << i;
  DOMElement *parent = document("w.xml", "<p" + xmlns() + "/>")->getDocumentElement();
  DOMElement *w = sharp.writeXMLFile(parent, nullptr);
  ASSERT_NE(w, nullptr);
  std::vector<std::string> values;
  for (DOMElement *c = w->getFirstElementChild(); c; c = c->getNextElementSibling())
    values.push_back(Plexary::X() % c->getLocalName() + "=" + Plexary::X() % c->getTextContent());
  // 64 rows less the three inactive ones are written, 61 elements in the order of the rows. So cz
  // comes first and the scale factor last, although the element read had them the other way round.
  ASSERT_EQ(values.size(), 61u);
  EXPECT_EQ(values.front(), "cz=5");
  EXPECT_EQ(values.back(), "scaleFactorForLateralForce=2");
  // The 59 rows between the first and the last were not in the element that was read. They are
  // active nevertheless and keep the value 0, so the written element has more children than the
  // one it came from.
  int kept = 0;
  for (std::size_t i = 1; i + 1 < values.size(); ++i)
    kept += values[i].substr(values[i].find('=')) == "=0";
  EXPECT_EQ(kept, 59);

  RegularizedBilateralConstraintFunctionFactory bilateral;
  RegularizedUnilateralConstraintFunctionFactory unilateral;
  for (FunctionWidgetFactory *f : std::initializer_list<FunctionWidgetFactory *>{&bilateral, &unilateral}) {
    // The valid indices are 0 and 1. An index on either side of them gives null instead of a
    // widget, so a caller can test for the end of the alternatives.
    for (int i : {-1, 2})
      EXPECT_EQ(f->createWidget(i), nullptr) << i;
    std::unique_ptr<Widget> first(f->createWidget(0)), fallback(f->createWidget(1));
    EXPECT_NE(first, nullptr);
    EXPECT_NE(fallback, nullptr);
  }
}

// Last: the registration made here stays in the factory for the rest of the program.
class SecondRigidBody : public Object {
  public:
    // Takes the XML name that the real rigid body already has, under the same namespace, so its
    // registration has to collide.
    JORVAKGUI_KIND_STATICS(SecondRigidBody, Object, JORVAK, "RigidBody", "Rigid body")
};

TEST_F(ElementClassesTest, ZZ_ADuplicateNameIsRefused) {
  ObjectFactory *f = ObjectFactory::getInstance();
  // Messages left from earlier tests are thrown away, so the text compared below comes from this
  // registration alone.
  f->getAndClearErrorMsg();
  const std::vector<std::string> before = names(f->getAllTypesForContainer<Object>());
  { RegObjectFactory<SecondRigidBody> again; }
  EXPECT_EQ(f->getAndClearErrorMsg(), "The object factory already contains a XML type {http://www.jorvak.org/Jorvak}RigidBody.\n");
  // Reading the message also clears it, so a second call has nothing more to report.
  EXPECT_EQ(f->getAndClearErrorMsg(), "");
  EXPECT_EQ(names(f->getAllTypesForContainer<Object>()), before);
  // The first registration stands: the name still leads to the editor's rigid body, and the list
  // of objects has not grown by a second entry.
  EXPECT_EQ(f->find(JORVAK % "RigidBody")->type, typeid(RigidBody));
}

}
