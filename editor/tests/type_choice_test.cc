// The block of class choices over records of the test's own: order, submenus, the kind's own
// entry, equal names and the collapse of single-submenu levels.
#include "editor/trees/type_choice_menu.h"
#include "editor/tests/trees_fixture.h"
#include <memory>
#include <QAction>

using namespace JorvakGUI;
using namespace jorvakgui_test;

namespace {

// These types are empty because only their type_info is used, as the identity of a level in a
// path.
struct Kind {};
struct A {};
struct B {};
struct C {};
struct Body {};
struct Leaf1 {};
struct Leaf2 {};

// A record of a class named `name` whose path below the root is `path` (outermost first).
class Records {
  public:
    // The path lives behind a unique_ptr, so its address survives growth of the vector and the
    // record's path function can return a reference to it. The record's type is that of the last
    // path entry: for {Type, Kind, Alpha} it is Alpha's.
    const ObjectFactory::Funcs *add(const QString &name, TypePath path) {
      paths.push_back(std::make_unique<TypePath>(std::move(path)));
      const TypePath *p = paths.back().get();
      const std::type_info &type = *p->back().second;
      funcs.push_back(std::unique_ptr<ObjectFactory::Funcs>(new ObjectFactory::Funcs{
        nullptr, [name] { return name; }, [] { return Plexary::FQN(); }, [p]() -> const TypePath & { return *p; }, type}));
      list.push_back(funcs.back().get());
      return list.back();
    }
    // Holds pointers into `funcs`, so the list and the pointers returned by `add` are valid only
    // as long as this object.
    ObjectFactory::Kinds list;

  private:
    std::vector<std::unique_ptr<TypePath>> paths;
    std::vector<std::unique_ptr<ObjectFactory::Funcs>> funcs;
};

TypePath path(std::initializer_list<std::pair<const char *, const std::type_info *>> entries) {
  // Every path starts with the root and the kind. An empty argument therefore gives a path that
  // ends at Kind, which is the kind's own class.
  TypePath p{{"Type", &typeid(TreeItemData)}, {"Kind", &typeid(Kind)}};
  for (const auto &e : entries)
    p.emplace_back(e.first, e.second);
  return p;
}

// The block as lines: entries by text, submenus as "title>" with their lines indented.
void lines(const QMenu *menu, const std::string &indent, std::vector<std::string> &out) {
  // The recursion adds two blanks per submenu level, so a flat list of strings still shows where
  // an entry sits.
  for (const QAction *a : menu->actions()) {
    if (a->isSeparator())
      out.push_back(indent + "-");
    else if (a->menu()) {
      out.push_back(indent + a->menu()->title().toStdString() + ">");
      lines(a->menu(), indent + "  ", out);
    } else
      out.push_back(indent + a->text().toStdString());
  }
}

struct Block {
    QMenu menu;
    std::vector<const ObjectFactory::Funcs *> chosen;
    std::vector<std::string> build(const ObjectFactory::Kinds &list) {
      // The callback stores chosen records through `this`, so the block must outlive its menu's
      // actions and stay where it is. The prefix carries the opening quote only; the closing one
      // is added after the name.
      addTypeChoices(&menu, list, typeid(Kind), "Add '", [this](const ObjectFactory::Funcs *f) { chosen.push_back(f); });
      std::vector<std::string> out;
      lines(&menu, "", out);
      return out;
    }
};

TEST(TypeChoiceTest, AnEmptyListAddsNothing) {
  Block block;
  // An action already in the menu must stay, and an empty list must not leave a separator behind
  // it.
  block.menu.addAction("before");
  EXPECT_EQ(block.build({}), std::vector<std::string>({"before"}));
}

TEST(TypeChoiceTest, SubmenusComeFirstByCodeUnitsThenEntriesInListOrder) {
  Records r;
  // The list is sorted by name as the factory keeps it: capitals first.
  r.add("Alpha", path({{"Alpha", &typeid(Leaf1)}}));
  r.add("Body leaf", path({{"Body", &typeid(Body)}, {"Body leaf", &typeid(Leaf2)}}));
  r.add("beta", path({{"beta", &typeid(A)}}));
  r.add("lower", path({{"apple", &typeid(B)}, {"lower", &typeid(C)}}));
  Block block;
  // "Bodies" precedes "apples" because "B" has a smaller code unit than "a". The plain entries
  // follow in list order, Alpha before beta, even though Alpha was added before both submenu
  // classes.
  EXPECT_EQ(block.build(r.list), std::vector<std::string>({"Bodies>", "  Add 'Body leaf'", "apples>", "  Add 'lower'",
                                                           "Add 'Alpha'", "Add 'beta'"}));
}

TEST(TypeChoiceTest, TheKindsOwnClassHeadsTheBlockAndASeparatorEndsIt) {
  Records r;
  r.add("Aardvark", path({{"Aardvark", &typeid(A)}}));
  // Zeta's path ends at the kind, so it comes first although Aardvark stands before it in the
  // list.
  r.add("Zeta", path({}));
  Block block;
  EXPECT_EQ(block.build(r.list), std::vector<std::string>({"Add 'Zeta'", "Add 'Aardvark'", "-"}));
  Records alone;
  alone.add("Kind", path({}));
  Block only;
  // The separator also follows the kind's own entry when nothing else is in the block.
  EXPECT_EQ(only.build(alone.list), std::vector<std::string>({"Add 'Kind'", "-"}));
}

TEST(TypeChoiceTest, EqualNamesKeepTheirOrderAndEachChoosesItsOwnRecord) {
  Records r;
  const ObjectFactory::Funcs *first = r.add("Same", path({{"Same", &typeid(A)}}));
  const ObjectFactory::Funcs *second = r.add("Same", path({{"Same", &typeid(B)}}));
  Block block;
  EXPECT_EQ(block.build(r.list), std::vector<std::string>({"Add 'Same'", "Add 'Same'"}));
  // Triggering in menu order and comparing the stored pointers is what tells the two entries
  // apart, as their texts are the same.
  for (QAction *a : block.menu.actions())
    a->trigger();
  EXPECT_EQ(block.chosen, std::vector<const ObjectFactory::Funcs *>({first, second}));
}

TEST(TypeChoiceTest, ALevelHoldingOneSubmenuTakesOverItsEntries) {
  Records r;
  // A -> B -> C with two classes in C, and one class alone in its own submenu.
  r.add("x1", path({{"A", &typeid(A)}, {"B", &typeid(B)}, {"C", &typeid(C)}, {"x1", &typeid(Leaf1)}}));
  r.add("x2", path({{"A", &typeid(A)}, {"B", &typeid(B)}, {"C", &typeid(C)}, {"x2", &typeid(Leaf2)}}));
  r.add("y", path({{"Body", &typeid(Body)}, {"y", &typeid(Leaf1)}}));
  Block block;
  // A holds nothing but B, so it takes over B's content, the submenu C, and the title "Bs"
  // disappears. C stays a submenu although it is now alone in A. Body keeps its submenu, because
  // what it holds is an entry and not another submenu.
  EXPECT_EQ(block.build(r.list),
            std::vector<std::string>({"As>", "  Cs>", "    Add 'x1'", "    Add 'x2'", "Bodies>", "  Add 'y'"}));
}

// A submenu is titled by the plural of its level's name.
TEST(TypeChoiceTest, SubmenuTitlesAreThePluralsOfTheirLevels) {
  // A final "y" becomes "ies" in "Body" but only gains an "s" in "Key", where a vowel precedes it,
  // and in the one-letter name "y", where nothing does.
  const struct {
      const char *level, *title;
  } cases[] = {{"Body", "Bodies>"}, {"Flexible ffr body", "Flexible ffr bodies>"}, {"Key", "Keys>"},
               {"Mechanical link", "Mechanical links>"}, {"y", "ys>"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.level);
    // Records and menu are made anew for each case, since the block is added to whatever the menu
    // already holds.
    Records r;
    r.add("leaf", path({{c.level, &typeid(A)}, {"leaf", &typeid(Leaf1)}}));
    Block block;
    EXPECT_EQ(block.build(r.list), std::vector<std::string>({c.title, "  Add 'leaf'"}));
  }
}

TEST(TypeChoiceTest, SharedLevelsShareSubmenus) {
  Records r;
  r.add("m1", path({{"Mechanical link", &typeid(A)}, {"Frame link", &typeid(B)}, {"m1", &typeid(Leaf1)}}));
  r.add("m2", path({{"Mechanical link", &typeid(A)}, {"Frame link", &typeid(B)}, {"m2", &typeid(Leaf2)}}));
  r.add("m3", path({{"Mechanical link", &typeid(A)}, {"Other link", &typeid(C)}, {"m3", &typeid(Leaf1)}}));
  Block block;
  // m1 and m2 agree on both levels and land in one submenu; m3 shares only the first level.
  // "Mechanical links" holds two submenus, so nothing collapses inside it, and being alone at the
  // top does not dissolve it either.
  EXPECT_EQ(block.build(r.list), std::vector<std::string>({"Mechanical links>", "  Frame links>", "    Add 'm1'",
                                                           "    Add 'm2'", "  Other links>", "    Add 'm3'"}));
}

}
