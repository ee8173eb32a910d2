// The context menus of the element and parameter trees, built and dumped, never run: their
// entries, what is enabled, icons and tool tips, and the one call each entry makes.
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/parameter.h"
#include "editor/core/solver.h"
#include "editor/core/utils.h"
#include "editor/tests/trees_fixture.h"
#include "editor/trees/container_context_menu.h"
#include "editor/trees/container_items.h"
#include "editor/trees/element_context_menu.h"
#include "editor/trees/parameter_context_menu.h"
#include "editor/trees/project_context_menu.h"
#include "editor/trees/element_tree_model.h"
#include "editor/trees/view_menu.h"
#include <QTreeView>
#include <QAction>

using namespace JorvakGUI;
using namespace jorvakgui_test;

namespace {

// Both import entries must show this tip word for word: the one in the system's menu and the one
// in a container's menu.
const std::string importTip =
  "Import an model-element from a file or use the XML 'Embed' functionality to reference a external model-element file.";

// Builds one expected row of a dumped menu. The enabled, checked and toolTip fields keep the
// defaults of MenuEntry, so a test assigns them itself where the dump must differ, as with the
// greyed Paste or the checked Enable.
MenuEntry entry(std::string text, std::string icon = "", std::string key = "", std::string sub = "") {
  MenuEntry e;
  e.text = std::move(text);
  e.themeIcon = std::move(icon);
  e.shortcut = std::move(key);
  e.submenu = std::move(sub);
  return e;
}
MenuEntry separator() {
  MenuEntry e;
  e.separator = true;
  return e;
}
// The name stands twice because the dump records a submenu's title both as the entry's text and as
// its submenu. In menuTexts the same entry reads "View>".
MenuEntry viewMenu() { return entry("View", "", "", "View"); }

class MenusTest : public TreesTest {
  protected:
    // The tests address these elements by index, so the order of the text matters. Frame 0 is the
    // internal frame, which puts P at 1 and Q at 2. The links are plain 0, zero 1, nocount 2, c00
    // 3, c3 4 and empty 5. Group 0 is switched off by count '0' and holds the link inner. The
    // parameters a and b are the project's, while the system has none.
    std::unique_ptr<Project> project = load(projectText(
      "<frames><FixedRelativeFrame name='P'/><FixedRelativeFrame name='Q'/></frames><contours><Sphere name='c'/>"
      "</contours><groups><pv:Embed count='0'><Group name='off'><frames/><contours/><groups/><objects/><links>"
      "<Joint name='inner'/></links><constraints/><observers/></Group></pv:Embed></groups><objects/><links>"
      "<Joint name='plain'/><pv:Embed count='0'><Joint name='zero'/></pv:Embed><pv:Embed><Joint name='nocount'/>"
      "</pv:Embed><pv:Embed count='00'><Joint name='c00'/></pv:Embed><pv:Embed count='3'><Joint name='c3'/></pv:Embed>"
      "<pv:Embed count=''><Joint name='empty'/></pv:Embed></links><constraints/><observers/>",
      "<pv:scalarParameter name='a'>1</pv:scalarParameter><pv:scalarParameter name='b'>2</pv:scalarParameter>"));
    // Points into the project, so it must be declared after it: members are initialized in the
    // order of their declaration.
    DynamicSystemSolver *system = project->getDynamicSystemSolver();

    //! The calls the action makes when chosen.
    std::vector<std::string> choose(QAction *action) {
      // The log is emptied first, so the result holds nothing from building the menu or from an
      // earlier choice.
      window.calls.clear();
      // toggle() emits toggled() but not triggered(), so a checkable entry passes only if its
      // handler hangs on the change of state. Plain entries go through trigger().
      if (action->isCheckable())
        action->toggle();
      else
        action->trigger();
      return window.calls;
    }
    //! Each entry of the table, chosen, makes exactly its call.
    void expectCalls(const QMenu *menu, const std::vector<std::pair<std::string, std::string>> &table) {
      // The expected list has exactly one string, so an entry that makes no call fails just like
      // one that makes two. The text is printed on failure because all rows share one assertion.
      for (const auto &[text, call] : table)
        EXPECT_EQ(choose(findAction(menu, text)), std::vector<std::string>({call})) << text;
    }
};

// The whole dump is compared, so a separator, an "Edit XML" or a View submenu appearing on the
// internal frame would also fail.
TEST_F(MenusTest, AnInternalFrameOffersEditOnly) {
  std::unique_ptr<QMenu> menu(system->getFrame(0)->createContextMenu());
  EXPECT_EQ(dumpMenu(menu.get()), std::vector<MenuEntry>({entry("Edit", "document-properties", "Ctrl+E")}));
}

TEST_F(MenusTest, TheSystemOffersItsImportButNoRemoval) {
  std::unique_ptr<QMenu> menu(system->createContextMenu());
  // The shown text doubles as the key for findAction further down, so both checks follow a change
  // made here.
  MenuEntry import = entry("Import/Reference model-element from file (replacing the DSS) ...", "document-open");
  import.toolTip = importTip;
  EXPECT_EQ(dumpMenu(menu.get()),
            std::vector<MenuEntry>({entry("Edit", "document-properties", "Ctrl+E"), entry("Edit XML", "document-properties"),
                                    separator(), entry("Export model-element to file...", "document-save-as"),
                                    separator(), import, separator(), viewMenu()}));
  // Order counts in this comparison: the load is asked for first and the creation follows, here
  // with null as its argument.
  EXPECT_EQ(choose(findAction(menu.get(), import.text)),
            std::vector<std::string>({"loadEmbedItemData(S, Import/Reference Model-Element)", "createDynamicSystemSolver(null)"}));
}

// Uses the link without a wrapper that comes first in its container: Enable starts checked, Move
// up is greyed and Move down is offered.
TEST_F(MenusTest, AnElementMenuCallsTheWindowOncePerEntry) {
  Element *plain = system->getLink(0);
  std::unique_ptr<QMenu> menu(plain->createContextMenu());
  // menuTexts writes a separator as "-" and a submenu with a trailing ">", so this one list fixes
  // both the order and the grouping of the entries.
  EXPECT_EQ(menuTexts(menu.get()),
            std::vector<std::string>({"Edit", "Edit XML", "-", "Export model-element to file...", "-", "Copy", "Cut", "-",
                                      "Remove", "-", "Array/Pattern", "-", "Enable", "-", "Move up", "Move down", "-",
                                      "View>"}));
  // The indices used below count separators too: Copy is 5, Remove 8 and Enable 12 in the list
  // above.
  const std::vector<MenuEntry> dump = dumpMenu(menu.get());
  // The shortcut is taken from Qt's standard key instead of being spelled out, since standard keys
  // depend on the platform.
  EXPECT_EQ(dump[5], entry("Copy", "edit-copy", QKeySequence(QKeySequence::Copy).toString().toStdString()));
  EXPECT_EQ(dump[8], entry("Remove", "edit-delete", QKeySequence(QKeySequence::Delete).toString().toStdString()));
  // The lambda is called on the spot, which lets one field be changed inside the expected value.
  // An element without a wrapper counts as enabled, so the entry must be checked.
  EXPECT_EQ(dump[12], [] {
    MenuEntry e = entry("Enable");
    e.checked = true;
    return e;
  }());
  // "Move up" is left out because the first link has no neighbour above it. Enable starts checked,
  // so toggling it asks for false.
  expectCalls(menu.get(), {{"Edit", "openElementEditor(true)"},
                           {"Edit XML", "editElementSource()"},
                           {"Export model-element to file...", "exportElement(Export Model-Element)"},
                           {"Copy", "copyElement(false)"},
                           {"Cut", "copyElement(true)"},
                           {"Remove", "removeElement()"},
                           {"Array/Pattern", "openCloneEditor()"},
                           {"Enable", "enableElement(false)"},
                           {"Move down", "moveLink(false)"}});
  // Expanding is counted apart from the logged calls, and the count is compared with its earlier
  // value instead of with a fixed number.
  const int before = window.expandCalls;
  // findAction also reaches into submenus: this entry sits in View, yet it is looked up from the
  // element's menu.
  findAction(menu.get(), "Expand to depth 2")->trigger();
  EXPECT_EQ(window.expandCalls, before + 1);
  // The entry hands on its depth less one, so "Expand to depth 2" arrives as 1.
  EXPECT_EQ(window.lastDepth, 1);
}

// Each case names an element and whether it may go up or down. Frame 1 may not pass the internal
// frame although that is a neighbour, so Move up is greyed there. Link 3 has links on both sides
// and link 5 is the last.
TEST_F(MenusTest, MovesAreOfferedWhereTheNeighbourMayChangePlaces) {
  struct Case {
      Element *element;
      bool up, down;
  };
  // Frame 1 follows the internal frame; the only contour has neither neighbour.
  for (const Case &c : {Case{system->getFrame(1), false, true}, Case{system->getFrame(2), true, false},
                        Case{system->getContour(0), false, false}, Case{system->getLink(0), false, true},
                        Case{system->getLink(3), true, true}, Case{system->getLink(5), true, false}}) {
    // The trace names the element in a failure message, since all cases share the same two
    // assertions.
    SCOPED_TRACE(c.element->getName().toStdString());
    std::unique_ptr<QMenu> menu(c.element->createContextMenu());
    EXPECT_EQ(findAction(menu.get(), "Move up")->isEnabled(), c.up);
    EXPECT_EQ(findAction(menu.get(), "Move down")->isEnabled(), c.down);
  }
  // The kind of element picks the call and the flag gives the direction: a frame moved up yields
  // moveFrame(true), where the link moved down above gave moveLink(false).
  std::unique_ptr<QMenu> frame(system->getFrame(2)->createContextMenu());
  EXPECT_EQ(choose(findAction(frame.get(), "Move up")), std::vector<std::string>({"moveFrame(true)"}));
}

// Only the exact text "0" switches a wrapper off. "00", an empty count and a missing count all
// show the active icon, so the count is not judged by its numeric value. The icon and the Enable
// mark are separate: link 0 has no wrapper and shows the plain icon, yet it is enabled.
TEST_F(MenusTest, ArrayPatternShowsWhetherTheWrapperIsActive) {
  // plain, count "0", no count, "00", "3", "".
  const char *icons[] = {"embed.svg", "embed.svg", "embed-active.svg", "embed-active.svg", "embed-active.svg",
                         "embed-active.svg"};
  for (int i = 0; i < 6; ++i) {
    Element *link = system->getLink(i);
    SCOPED_TRACE(link->getName().toStdString());
    std::unique_ptr<QMenu> menu(link->createContextMenu());
    QAction *clone = findAction(menu.get(), "Array/Pattern");
    // QIcon has no comparison operator, so the cache keys are compared. They match only as long as
    // editorIcon hands out the same icon for a repeated name.
    EXPECT_EQ(clone->icon().cacheKey(), Utils::editorIcon(icons[i]).cacheKey());
    // A switched off element can still be edited as an array, so this entry stays enabled for link
    // 1 as well.
    EXPECT_TRUE(clone->isEnabled());
    EXPECT_EQ(clone->toolTip().toStdString(),
              "Create/Edit the array/pattern properties of this element using the XML 'Embed' functionality.\nWith the "
              "array/pattern functionality an element can be duplicated to an array/pattern of N elements.");
    // Link 1 is the one with count '0', so it alone must be unchecked.
    EXPECT_EQ(findAction(menu.get(), "Enable")->isChecked(), i != 1);
  }
}

// Puts a link for a moment into the state where its own XML element is the Embed element itself,
// which the loaded text does not produce.
TEST_F(MenusTest, AnElementThatIsItsEmbedOffersNoArrayPattern) {
  Element *zero = system->getLink(1);
  // Kept so that the link can be given back its real element.
  xercesc::DOMElement *own = zero->getXMLElement();
  zero->setXMLElement(zero->getEmbedXMLElement());
  // The menu settles what is enabled while it is being built, so the changed element is needed for
  // this line only. The link is restored before the assertions, and a failing one leaves the model
  // as it was loaded.
  std::unique_ptr<QMenu> menu(zero->createContextMenu());
  zero->setXMLElement(own);
  QAction *clone = findAction(menu.get(), "Array/Pattern");
  EXPECT_FALSE(clone->isEnabled());
  EXPECT_EQ(clone->toolTip().toStdString(),
            "Array/Pattern is NOT possible using UI functionality for this element.\n"
            "Please open the element dialog and directly edit the XML content of this Embed element.\n"
            "(this is because the href and/or parameterHref attribute evaluates to different files\n"
            "for dependent on the counter variable of this or parent Array/Pattern elements)");
}

TEST_F(MenusTest, TheViewMenuUnfoldsTheFocusedTreeOnly) {
  // Built on its own, without an element or container around it, so the indices below start at the
  // first expand entry.
  ViewMenu menu;
  EXPECT_EQ(menuTexts(&menu), std::vector<std::string>({"Expand to depth 0", "Expand to depth 1", "Expand to depth 2",
                                                        "Expand to depth 3", "Expand to depth 4", "Expand to depth 5",
                                                        "Expand all", "Collapse all"}));
  const std::vector<MenuEntry> dump = dumpMenu(&menu);
  const char *keys[] = {"0", "1", "2", "3", "4", "5", "Shift++", "Shift+-"};
  // Depth n is handed on as n - 1, so "Expand to depth 0" gives -1 and "Expand to depth 5" gives
  // 4. "Expand all" passes 1000, and "Collapse all" passes the same -1 as depth 0.
  const int depths[] = {-1, 0, 1, 2, 3, 4, 1000, -1};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(dump[i].shortcut, keys[i]);
    const QAction *a = menu.actions()[i];
    // Only the last of the eight entries, "Collapse all", carries the collapsed icon.
    EXPECT_EQ(a->icon().cacheKey(), Utils::editorIcon(i == 7 ? "collapsed.svg" : "expanded.svg").cacheKey());
    menu.actions()[i]->trigger();
    EXPECT_EQ(window.lastDepth, depths[i]) << dump[i].text;
  }
  // Neither tree has the focus: nothing unfolds.
  ElementTreeModel model;
  // The view gets a real project row as its current index. Without a row that could be expanded,
  // the check below would hold for the wrong reason.
  model.createProjectItem(project.get());
  window.getElementView()->setModel(&model);
  window.getElementView()->setCurrentIndex(model.index(0, 0));
  findAction(&menu, "Expand all")->trigger();
  EXPECT_FALSE(window.getElementView()->isExpanded(model.index(0, 0)));
  // The model is a local of this test, while the view belongs to the window and lives on, so the
  // two are parted here.
  window.getElementView()->setModel(nullptr);
}

TEST_F(MenusTest, EnableIsGreyedBelowASwitchedOffParent) {
  // The link has no wrapper of its own; the count '0' stands on the group around it. The entry is
  // therefore both unchecked and greyed, whereas a link that is itself switched off is merely
  // unchecked.
  Element *inner = system->getGroup(0)->getLink(0);
  std::unique_ptr<QMenu> menu(inner->createContextMenu());
  QAction *enable = findAction(menu.get(), "Enable");
  EXPECT_FALSE(enable->isEnabled());
  EXPECT_FALSE(enable->isChecked());
  // Building the menu switched nothing.
  EXPECT_TRUE(window.calls.empty());
}

// As the full dump is compared, an entry to copy, remove, export or import appearing on the
// project would fail.
TEST_F(MenusTest, TheProjectOffersEditAndView) {
  std::unique_ptr<QMenu> menu(project->createContextMenu());
  EXPECT_EQ(dumpMenu(menu.get()),
            std::vector<MenuEntry>({entry("Edit", "document-properties", "Ctrl+E"), entry("Edit XML", "document-properties"),
                                    separator(), viewMenu()}));
}

TEST_F(MenusTest, TheSolverOffersEveryRegisteredSolverInItsSubmenus) {
  // The top level lists submenus by title only. The solvers inside them are reached through
  // findAction, as with DOPRI5 below.
  std::unique_ptr<QMenu> menu(project->getSolver()->createContextMenu());
  const std::vector<std::string> texts = menuTexts(menu.get());
  // An ASSERT, not an EXPECT: the ranges below step 10 entries from the front and 3 from the back,
  // which would leave a shorter list.
  ASSERT_GE(texts.size(), 12u);
  // The unknown solver's path has one level: it stands where the kind's own class would. The
  // analyzer's submenu sorts before the integrators'.
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 10),
            std::vector<std::string>({"Edit", "Edit XML", "-", "Export solver to file...", "-",
                                      "Import/Reference solver from file (replacing the Solver) ...", "-",
                                      "Select 'Unknown solver'", "Analyzers>", "Integrators>"}));
  // Two separators meet here, one closing the block of solvers and one opening the part with View.
  // The entries between the two checked ranges are left open.
  EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()), std::vector<std::string>({"-", "-", "View>"}));
  EXPECT_EQ(choose(findAction(menu.get(), "Select 'DOPRI5 integrator'")),
            std::vector<std::string>({"selectSolver(DOPRI5 integrator, null)"}));
  // As for the system, loading comes first and creating second, this time on the project that owns
  // the solver.
  EXPECT_EQ(choose(findAction(menu.get(), "Import/Reference solver from file (replacing the Solver) ...")),
            std::vector<std::string>({"loadEmbedItemData(Project, Import/Reference Solver)", "createSolver(null)"}));
}

// Paste follows the clipboard's class: a clipboard class x container menu table.
TEST_F(MenusTest, PasteIsOfferedForTheClipboardsKindOnly) {
  // A null element stands for an empty clipboard. The flags are matched to the containers by
  // position, so their order must stay that of the list built in the loop.
  struct Row {
      Element *held;
      std::vector<bool> paste; // frames, contours, groups, objects, links, constraints, observers
  };
  // Each row has at most one true, in the column of the held element's own kind. The frame is
  // number 1 because number 0 is the internal one.
  const std::vector<Row> rows = {{nullptr, {false, false, false, false, false, false, false}},
                                 {system->getContour(0), {false, true, false, false, false, false, false}},
                                 {system->getFrame(1), {true, false, false, false, false, false, false}},
                                 {system->getLink(0), {false, false, false, false, true, false, false}},
                                 {system->getGroup(0), {false, false, true, false, false, false, false}}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.held ? row.held->getName().toStdString() : "empty");
    // Must come before the menus are built, because each menu decides on Paste during its
    // construction. That is also why the menus are made anew for every row.
    window.setElementClipboard(row.held, false);
    const std::vector<TreeItemData *> containers = {
      containerItemOf<FrameItemData>(system), containerItemOf<ContourItemData>(system),
      containerItemOf<GroupItemData>(system), containerItemOf<ObjectItemData>(system),
      containerItemOf<LinkItemData>(system), containerItemOf<ConstraintItemData>(system),
      containerItemOf<ObserverItemData>(system)};
    for (std::size_t k = 0; k < containers.size(); ++k) {
      std::unique_ptr<QMenu> menu(containers[k]->createContextMenu());
      EXPECT_EQ(findAction(menu.get(), "Paste")->isEnabled(), row.paste[k]) << containers[k]->getName().toStdString();
    }
  }
  // The flag marks the element as cut, where the rows above only copied.
  window.setElementClipboard(system->getLink(0), true);
  std::unique_ptr<QMenu> links(containerItemOf<LinkItemData>(system)->createContextMenu());
  // Paste asks for the clipboard's element first and then creates an element of the container's
  // class, named by namespace and local name. The import below ends in the same createAny call and
  // differs only in where the element comes from.
  EXPECT_EQ(choose(findAction(links.get(), "Paste")),
            std::vector<std::string>({"pasteElement(S, plain)", "createAny(null, S, {" + std::string(Plexary::jorvakURI) + "}Link)"}));
  EXPECT_EQ(choose(findAction(links.get(), "Import/Reference model-element from file...")),
            std::vector<std::string>({"loadEmbedItemData(S, Import/Reference Model-Element)",
                                      "createAny(null, S, {" + std::string(Plexary::jorvakURI) + "}Link)"}));
  EXPECT_EQ(choose(findAction(links.get(), "Add 'Joint'")), std::vector<std::string>({"addLink(Joint, S)"}));
  // The held link belongs to the project, which is destroyed before the inherited window, so the
  // clipboard is emptied while the link still exists.
  window.setElementClipboard(nullptr, false);
}

TEST_F(MenusTest, AContainerMenuStartsWithImportAndPasteAndEndsWithView) {
  std::unique_ptr<QMenu> menu(containerItemOf<ContourItemData>(system)->createContextMenu());
  // Only the two entries at the head, the separator after them and the two last rows are pinned;
  // the Add entries for contours may change freely.
  const std::vector<MenuEntry> dump = dumpMenu(menu.get());
  MenuEntry import = entry("Import/Reference model-element from file...", "document-open");
  import.toolTip = importTip;
  EXPECT_EQ(dump[0], import);
  MenuEntry paste = entry("Paste", "edit-paste", QKeySequence(QKeySequence::Paste).toString().toStdString());
  // The clipboard is empty in this test, so Paste must be present but greyed.
  paste.enabled = false;
  EXPECT_EQ(dump[1], paste);
  EXPECT_EQ(dump[2], separator());
  EXPECT_EQ(dump[dump.size() - 2], separator());
  EXPECT_EQ(dump.back(), viewMenu());
  std::unique_ptr<QMenu> groups(containerItemOf<GroupItemData>(system)->createContextMenu());
  // Group itself is registered: its entry heads the block, a separator closes it.
  const std::vector<std::string> texts = menuTexts(groups.get());
  // Skips the import, Paste and the first separator, which every container menu checked here
  // starts with. Of the two adjacent separators, the second stands before View.
  EXPECT_EQ(std::vector<std::string>(texts.begin() + 3, texts.end()),
            std::vector<std::string>({"Add 'Group'", "-", "-", "View>"}));
}

// A cut element freed with its group leaves the clipboard: Paste is decided without it.
TEST_F(MenusTest, AClipboardElementFreedWithItsGroupIsForgotten) {
  Group *off = system->getGroup(0);
  // The clipboard holds the child, not the group, so removing the group must also reach what lies
  // below it.
  window.setElementClipboard(off->getLink(0), true);
  system->removeElement(off); // deletes the group with its children
  EXPECT_EQ(window.getElementClipboard(), nullptr);
  // The link container is the one to ask: the freed element was a link, and the table above shows
  // that a held link enables Paste here.
  std::unique_ptr<QMenu> menu(containerItemOf<LinkItemData>(system)->createContextMenu());
  EXPECT_FALSE(findAction(menu.get(), "Paste")->isEnabled());
}

TEST_F(MenusTest, ParameterMenusFollowThePlaceAndTheClipboard) {
  // Two parameters are enough for both ends: a has no neighbour above it and b none below.
  Parameter *a = project->getParameter(0), *b = project->getParameter(1);
  std::unique_ptr<QMenu> first(a->createContextMenu()), last(b->createContextMenu());
  EXPECT_EQ(menuTexts(first.get()),
            std::vector<std::string>({"Edit", "-", "Copy", "Cut", "-", "Move up", "Move down", "-", "Remove"}));
  EXPECT_FALSE(findAction(first.get(), "Move up")->isEnabled());
  EXPECT_TRUE(findAction(first.get(), "Move down")->isEnabled());
  EXPECT_TRUE(findAction(last.get(), "Move up")->isEnabled());
  EXPECT_FALSE(findAction(last.get(), "Move down")->isEnabled());
  // "Move up" is missing from the table because a is the first parameter and the entry is greyed
  // for it.
  expectCalls(first.get(), {{"Edit", "openParameterEditor(true)"},
                            {"Copy", "copyParameter(false)"},
                            {"Cut", "copyParameter(true)"},
                            {"Move down", "moveParameter(false)"},
                            {"Remove", "removeParameter()"}});

  // The system has no parameters and the clipboard is empty, so the entries that need one or the
  // other must be greyed. Adding and importing are listed all the same.
  std::unique_ptr<QMenu> none(system->getParametersItem()->createContextMenu());
  EXPECT_EQ(menuTexts(none.get()),
            std::vector<std::string>({"Edit XML", "-", "Export parameters to file...", "-",
                                      "Import/Reference parameters from file...", "Paste", "-", "Remove all", "-",
                                      "Add 'Any parameter'", "Add 'Import'", "Add 'Matrix parameter'",
                                      "Add 'Scalar parameter'", "Add 'String parameter'", "Add 'Vector parameter'", "-",
                                      "View>"}));
  for (const char *off : {"Edit XML", "Export parameters to file...", "Remove all", "Paste"})
    EXPECT_FALSE(findAction(none.get(), off)->isEnabled()) << off;
  // Together with the project's own a and b this meets both conditions at once, so the entries
  // greyed above must now be enabled.
  window.setParameterClipboard(a, false);
  std::unique_ptr<QMenu> some(project->getParametersItem()->createContextMenu());
  for (const char *on : {"Edit XML", "Export parameters to file...", "Remove all", "Paste"})
    EXPECT_TRUE(findAction(some.get(), on)->isEnabled()) << on;
  // The calls name the owner of the parameters. "Remove all" therefore logs
  // removeParameter(Project), while the single parameter's Remove logged the call with no
  // argument.
  expectCalls(some.get(), {{"Edit XML", "editParametersSource()"},
                           {"Export parameters to file...", "exportParameters()"},
                           {"Import/Reference parameters from file...", "loadParameter(Project)"},
                           {"Paste", "pasteParameter(Project, a)"},
                           {"Remove all", "removeParameter(Project)"},
                           {"Add 'Vector parameter'", "addParameter(Vector parameter, Project)"}});
  // A removed parameter leaves the clipboard.
  project->removeParameter(a);
  // Checked through the window, because a must not be touched any more once it has been removed.
  EXPECT_EQ(window.getParameterClipboard(), nullptr);
  // The internal frame's parameters offer the view only.
  std::unique_ptr<QMenu> frame(system->getFrame(0)->getParametersItem()->createContextMenu());
  // The separator stays although nothing stands before it, so the list starts with "-".
  EXPECT_EQ(menuTexts(frame.get()), std::vector<std::string>({"-", "View>"}));
}

}
