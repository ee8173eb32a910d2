/*
 * Fills the pop-up menus of model elements and wires their entries to the main window through mw.
 * The base constructor adds the common entries first and stops early for elements that can't be
 * removed; the derived constructors then append their own, so the order of the constructors is the
 * order of the entries. The element is read while the menu is built, to set icons, check marks and
 * which entries are greyed out. Apart from the system's import entry, the handlers keep no pointer
 * to it.
 */
#include "editor/trees/element_context_menu.h"
#include "editor/core/group.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/utils.h"
#include "editor/trees/import_texts.h"
#include "editor/trees/view_menu.h"
#include <QAction>

namespace JorvakGUI {

namespace {

// The menu is the action's parent, so it deletes the action with itself. The default shortcut is
// an empty key sequence, which assigns no key.
QAction *addEntry(QMenu *menu, const QString &text, const char *themeIcon, const QKeySequence &shortcut = {}) {
  auto *action = new QAction(Utils::themeIcon(themeIcon), text, menu);
  action->setShortcut(shortcut);
  menu->addAction(action);
  return action;
}

// Active: a wrapper whose count is missing or other than "0".
bool embedActive(Element *element) {
  xercesc::DOMElement *embed = element->getEmbedXMLElement();
  if (!embed)
    return false;
  // A missing count still means active, so the attribute's presence is tested before its value: no
  // count or "3" gives true, "0" gives false.
  return !embed->hasAttribute(Plexary::X() % "count") || Plexary::wrapElement(embed)->getAttribute("count") != "0";
}

// Greys out the moves that would leave the list. With lowest 1 and size 3, index 1 can only go
// down (1 > 1 fails) and index 2 can only go up (2 < 2 fails). An element without a parent comes
// in as index -1 and size 0, which disables both entries.
void addMoveEntries(ElementContextMenu *menu, int index, int size, int lowest, ElementKind kind) {
  menu->addSeparator();
  QAction *up = addEntry(menu, "Move up", "go-up", QKeySequence("Ctrl+Up"));
  up->setEnabled(index > lowest);
  // The kind is captured by value because this function has returned long before the entry is
  // clicked.
  QObject::connect(up, &QAction::triggered, menu, [kind] { mw->moveElement(kind, true); });
  QAction *down = addEntry(menu, "Move down", "go-down", QKeySequence("Ctrl+Down"));
  down->setEnabled(index < size - 1);
  QObject::connect(down, &QAction::triggered, menu, [kind] { mw->moveElement(kind, false); });
  menu->addSeparator();
  menu->addMenu(new ViewMenu(menu));
}

}

ElementContextMenu::ElementContextMenu(Element *element, QWidget *parent, bool removable, bool saveable)
  : QMenu(parent) {
  // QMenu hides the tooltips of its actions by default; without this the explanations set below
  // would not appear.
  setToolTipsVisible(true);
  QAction *edit = addEntry(this, "Edit", "document-properties", QKeySequence("Ctrl+E"));
  connect(edit, &QAction::triggered, this, [] { mw->openElementEditor(true); });
  if (saveable) {
    QAction *xml = addEntry(this, "Edit XML", "document-properties");
    connect(xml, &QAction::triggered, this, [] { mw->editElementSource(); });
    addSeparator();
    QAction *save = addEntry(this, "Export model-element to file...", "document-save-as");
    connect(save, &QAction::triggered, this, [] { mw->exportElement("Export Model-Element"); });
  }
  // Everything below changes or duplicates the element within its parent, so a menu that is not
  // removable ends here: with saveable also false it holds nothing but Edit.
  if (!removable)
    return;
  addSeparator();
  QAction *copy = addEntry(this, "Copy", "edit-copy", QKeySequence::Copy);
  connect(copy, &QAction::triggered, this, [] { mw->copyElement(false); });
  QAction *cut = addEntry(this, "Cut", "edit-cut", QKeySequence::Cut);
  connect(cut, &QAction::triggered, this, [] { mw->copyElement(true); });
  addSeparator();
  QAction *remove = addEntry(this, "Remove", "edit-delete", QKeySequence::Delete);
  connect(remove, &QAction::triggered, this, [] { mw->removeElement(); });
  addSeparator();
  auto *clone = new QAction(Utils::editorIcon(embedActive(element) ? "embed-active.svg" : "embed.svg"), "Array/Pattern", this);
  clone->setToolTip("Create/Edit the array/pattern properties of this element using the XML 'Embed' functionality.\n"
                    "With the array/pattern functionality an element can be duplicated to an array/pattern of N "
                    "elements.");
  // An element that is itself written as an Embed element keeps the entry visible but greyed out,
  // and the tooltip changes from what the entry does to why it can't be used.
  if (isEmbedElement(element->getXMLElement())) {
    clone->setEnabled(false);
    clone->setToolTip("Array/Pattern is NOT possible using UI functionality for this element.\n"
                      "Please open the element dialog and directly edit the XML content of this Embed element.\n"
                      "(this is because the href and/or parameterHref attribute evaluates to different files\n"
                      "for dependent on the counter variable of this or parent Array/Pattern elements)");
  }
  connect(clone, &QAction::triggered, this, [] { mw->openCloneEditor(); });
  addAction(clone);
  addSeparator();
  auto *enable = new QAction("Enable", this);
  enable->setCheckable(true);
  enable->setChecked(element->getEnabled());
  // The switch can be used only while the parent is enabled; an element without a parent can be
  // switched at any time.
  enable->setEnabled(!element->getParent() || element->getParent()->getEnabled());
  // Connected after the check state is set: building the menu switches nothing.
  connect(enable, &QAction::toggled, this, [](bool on) { mw->enableElement(on); });
  addAction(enable);
}

DynamicSystemSolverContextMenu::DynamicSystemSolverContextMenu(Element *system, QWidget *parent)
  : ElementContextMenu(system, parent, false, true) {
  addSeparator();
  QAction *import = addEntry(this, "Import/Reference model-element from file (replacing the DSS) ...", "document-open");
  import->setToolTip(importElementToolTip);
  // The file is loaded first, as the argument, and its result is passed on as the new system. The
  // handler keeps the system pointer until the click, so the system must live as long as this menu
  // can be used.
  connect(import, &QAction::triggered, this, [system] {
    mw->createDynamicSystemSolver(mw->loadEmbedItemData(system, importElementTitle));
  });
  addSeparator();
  addMenu(new ViewMenu(this));
}

// Defines one constructor per kind. The header undefines its own two-argument macro of this name,
// so the name is free here. The kinds differ in the accessors for index and count, the kind passed
// to the main window and the lowest index that may not move up.
#define JORVAKGUI_KIND_MENU(Class, Kind, indexOf, numberOf, kind, lowest)                                          \
  Class::Class(Kind *element, QWidget *parent, bool removable) : ElementContextMenu(element, parent, removable) {   \
    Element *p = element->getParent();                                                                             \
    addMoveEntries(this, p ? p->indexOf(element) : -1, p ? p->numberOf() : 0, lowest, ElementKind::kind);      \
  }

// Frame 0 is the parent's internal frame: it keeps the first place.
JORVAKGUI_KIND_MENU(FrameContextMenu, Frame, getIndexOfFrame, getNumberOfFrames, frame, 1)
JORVAKGUI_KIND_MENU(ContourContextMenu, Contour, getIndexOfContour, getNumberOfContours, contour, 0)
JORVAKGUI_KIND_MENU(GroupContextMenu, Group, getIndexOfGroup, getNumberOfGroups, group, 0)
JORVAKGUI_KIND_MENU(ObjectContextMenu, Object, getIndexOfObject, getNumberOfObjects, object, 0)
JORVAKGUI_KIND_MENU(LinkContextMenu, Link, getIndexOfLink, getNumberOfLinks, link, 0)
JORVAKGUI_KIND_MENU(ConstraintContextMenu, Constraint, getIndexOfConstraint, getNumberOfConstraints, constraint, 0)
JORVAKGUI_KIND_MENU(ObserverContextMenu, Observer, getIndexOfObserver, getNumberOfObservers, observer, 0)

}
