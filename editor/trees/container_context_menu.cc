/*
 * Fills the menus that add children to one list of an element. Two templates do the work: the
 * first adds the import and paste entries, the second the class choices and the view menu, and the
 * constructors call them in that order. The entries only capture the element and its kind;
 * loading, pasting and creating go through the main window when an entry is triggered.
 */
#include "editor/trees/container_context_menu.h"
#include "editor/core/group.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/utils.h"
#include "editor/trees/import_texts.h"
#include "editor/trees/type_choice_menu.h"
#include "editor/trees/view_menu.h"
#include <QAction>

namespace JorvakGUI {

namespace {

// Steps 1 to 3: the import and paste entries; Paste when the clipboard holds a `Kind`.
template<class Kind>
void addImportAndPaste(QMenu *menu, Element *element, const char *kindName) {
  // QMenu shows no tool tips of its actions unless told to, so the one set below would stay
  // hidden.
  menu->setToolTipsVisible(true);
  const Plexary::FQN kind = JORVAK % kindName;
  auto *import = new QAction(Utils::themeIcon("document-open"), importElementText, menu);
  import->setToolTip(importElementToolTip);
  // The lambda runs long after this function has returned, so it captures by value. The element is
  // a plain pointer and must outlive the menu; with the menu as context object the connection ends
  // with it.
  QObject::connect(import, &QAction::triggered, menu, [element, kind] {
    mw->createAny(mw->loadEmbedItemData(element, importElementTitle), element, kind);
  });
  menu->addAction(import);
  auto *paste = new QAction(Utils::themeIcon("edit-paste"), "Paste", menu);
  paste->setShortcut(QKeySequence::Paste);
  // The clipboard never holds a freed element: ~Element empties it.
  paste->setEnabled(dynamic_cast<Kind *>(mw->getElementClipboard()) != nullptr);
  // The clipboard is read again on the trigger, not captured here.
  QObject::connect(paste, &QAction::triggered, menu, [element, kind] {
    mw->createAny(mw->pasteElement(element, mw->getElementClipboard()), element, kind);
  });
  menu->addAction(paste);
}

// Steps 4 to 7: the class choices of the list's add type and the view menu.
template<class AddType>
void addChoicesAndView(QMenu *menu, Element *element) {
  menu->addSeparator();
  createContextMenuFor<AddType>(menu, element, "Add '");
  menu->addSeparator();
  menu->addMenu(new ViewMenu(menu));
}

}

FramesContextMenu::FramesContextMenu(Element *element, const QString &title, QWidget *parent) : QMenu(title, parent) {
  addImportAndPaste<Frame>(this, element, "Frame");
}

// The base constructor has already added import and paste for any Frame; only the classes offered
// for a new child are narrowed to FixedRelativeFrame.
FixedRelativeFramesContextMenu::FixedRelativeFramesContextMenu(Element *element, const QString &title, QWidget *parent)
  : FramesContextMenu(element, title, parent) {
  addChoicesAndView<FixedRelativeFrame>(this, element);
}

NodeFramesContextMenu::NodeFramesContextMenu(Element *element, const QString &title, QWidget *parent)
  : FramesContextMenu(element, title, parent) {
  addChoicesAndView<NodeFrame>(this, element);
}

// `Kind` serves as the type tested for pasting, as the add type and, through #Kind, as the element
// name: for Group the name is "Group".
#define JORVAKGUI_CONTAINER_MENU(Class, Kind)                                                                      \
  Class::Class(Element *element, const QString &title, QWidget *parent) : QMenu(title, parent) {                   \
    addImportAndPaste<Kind>(this, element, #Kind);                                                                 \
    addChoicesAndView<Kind>(this, element);                                                                        \
  }

JORVAKGUI_CONTAINER_MENU(ContoursContextMenu, Contour)
JORVAKGUI_CONTAINER_MENU(GroupsContextMenu, Group)
JORVAKGUI_CONTAINER_MENU(ObjectsContextMenu, Object)
JORVAKGUI_CONTAINER_MENU(LinksContextMenu, Link)
JORVAKGUI_CONTAINER_MENU(ConstraintsContextMenu, Constraint)
JORVAKGUI_CONTAINER_MENU(ObserversContextMenu, Observer)

}
