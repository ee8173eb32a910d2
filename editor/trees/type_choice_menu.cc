/*
 * Builds the class choices of a context menu and carries a choice through to the main window.
 * createContextMenuFor gets the factory's records for kind T and passes them to addTypeChoices,
 * which sorts them by type path into a holder menu that is never shown itself, collapses needless
 * levels and adds the holder's actions to the caller's menu. Triggering an entry allocates an
 * object from its record, and the hand specialization for T passes it to mw. The holder is a child
 * of the caller's menu and parent to the submenus, so the entries live as long as that menu.
 */
#include "editor/trees/type_choice_menu.h"
#include "editor/core/group.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/parameter.h"
#include "editor/core/solver.h"
#include <QMenu>

namespace JorvakGUI {

namespace {

// A submenu's title: the plural of its entry's name ("Mechanical links", "Bodies").
QString plural(const QString &name) {
  static const QString vowels = "aeiou";
  // A final y becomes "ies" only after a letter that is not a vowel: "Body" gives "Bodies", but
  // "Relay" gives "Relays". The size test keeps the look at the last letter but one inside the
  // string.
  if (name.size() > 1 && name.endsWith('y') && !vowels.contains(name[name.size() - 2].toLower()))
    return name.left(name.size() - 1) + "ies";
  return name + "s";
}

// The submenu of that title in `menu`, made at its sorted place when missing.
QMenu *submenu(QMenu *menu, const QString &title) {
  // The scan stops at the first greater title or the first action without a submenu, and the new
  // submenu goes in front of it. This keeps submenus sorted and ahead of plain entries; when
  // neither is met, `before` stays null and the submenu is appended.
  QAction *before = nullptr;
  for (QAction *a : menu->actions()) {
    if (QMenu *m = a->menu()) {
      if (m->title() == title)
        return m;
      if (m->title() > title) {
        before = a;
        break;
      }
    } else {
      before = a;
      break;
    }
  }
  auto *sub = new QMenu(title, menu);
  if (before)
    menu->insertMenu(before, sub);
  else
    menu->addMenu(sub);
  return sub;
}

// A submenu holding one submenu only takes over that one's actions (one level each).
void collapse(QMenu *menu) {
  for (QAction *a : menu->actions()) {
    QMenu *s = a->menu();
    if (!s)
      continue;
    const QList<QAction *> inner = s->actions();
    if (inner.size() == 1 && inner[0]->menu()) {
      // The actions are shared, not reparented: the inner menu still owns them, so it is only
      // removed from `s` and must not be deleted here.
      s->addActions(inner[0]->menu()->actions());
      s->removeAction(inner[0]);
    }
    collapse(s);
  }
}

// There is no general definition, so a kind without a specialization below fails at link time.
template<class T> void hand(T *object, TreeItemData *item);
template<> void hand(Group *o, TreeItemData *item) { mw->addElement(ElementKind::group, o, dynamic_cast<Element *>(item)); }
template<> void hand(Contour *o, TreeItemData *item) { mw->addElement(ElementKind::contour, o, dynamic_cast<Element *>(item)); }
template<> void hand(FixedRelativeFrame *o, TreeItemData *item) { mw->addElement(ElementKind::frame, o, dynamic_cast<Element *>(item)); }
template<> void hand(NodeFrame *o, TreeItemData *item) { mw->addElement(ElementKind::frame, o, dynamic_cast<Element *>(item)); }
template<> void hand(Object *o, TreeItemData *item) { mw->addElement(ElementKind::object, o, dynamic_cast<Element *>(item)); }
template<> void hand(Link *o, TreeItemData *item) { mw->addElement(ElementKind::link, o, dynamic_cast<Element *>(item)); }
template<> void hand(Constraint *o, TreeItemData *item) { mw->addElement(ElementKind::constraint, o, dynamic_cast<Element *>(item)); }
template<> void hand(Observer *o, TreeItemData *item) { mw->addElement(ElementKind::observer, o, dynamic_cast<Element *>(item)); }
template<> void hand(Solver *o, TreeItemData *) { mw->selectSolver(o); }
template<> void hand(Parameter *o, TreeItemData *item) { mw->addParameter(o, dynamic_cast<EmbedItemData *>(item)); }

}

void addTypeChoices(QMenu *menu, const ObjectFactory::Kinds &list, const std::type_info &kind, const QString &prefix,
                    const std::function<void(const ObjectFactory::Funcs *)> &choose) {
  auto *holder = new QMenu(menu);
  if (!list.empty()) {
    auto entry = [&](QMenu *in, const ObjectFactory::Funcs *funcs) {
      auto *action = new QAction(prefix + funcs->getType() + "'", in);
      // The lambda runs long after addTypeChoices has returned, so it holds its own copy of
      // `choose`; the record is held by pointer and must outlive the menu.
      QObject::connect(action, &QAction::triggered, in, [choose, funcs] { choose(funcs); });
      return action;
    };
    const ObjectFactory::Funcs *base = nullptr;
    for (const ObjectFactory::Funcs *funcs : list) {
      const TypePath &path = funcs->getTypePath();
      if (path.empty())
        continue;
      // The kind's entry, searched from the class up; the root is never tested.
      std::size_t found = path.size() - 1;
      while (found > 0 && *path[found].second != kind)
        --found;
      // The class is the kind itself. Its entry waits until the loop is done, because submenu
      // inserts before the first plain entry and would push it off the top.
      if (found == path.size() - 1) {
        base = funcs;
        continue;
      }
      QMenu *in = holder;
      // For a path of root, kind, "Mechanical link" and class, `found` is 1 and the size 4: the
      // loop runs for e = 2 only, and the class lands in "Mechanical links".
      for (std::size_t e = found + 1; e + 1 < path.size(); ++e)
        in = submenu(in, plural(path[e].first));
      in->addAction(entry(in, funcs));
    }
    if (base) {
      QAction *first = holder->actions().isEmpty() ? nullptr : holder->actions().first();
      holder->insertAction(first, entry(holder, base));
      holder->addSeparator();
    }
    collapse(holder);
  }
  menu->addActions(holder->actions());
}

template<class T>
void createContextMenuFor(QMenu *menu, TreeItemData *item, const QString &prefix) {
  addTypeChoices(menu, ObjectFactory::getInstance()->getAllTypesForContainer<T>(), typeid(T), prefix,
                 [item](const ObjectFactory::Funcs *funcs) {
                   // The unique_ptr deletes the new object when it is not a T; after a successful
                   // cast it is released, and hand passes on the raw pointer.
                   std::unique_ptr<ObjectFactoryBase> made(funcs->allocate(nullptr, nullptr));
                   if (auto *object = dynamic_cast<T *>(made.get())) {
                     made.release();
                     hand(object, item);
                   }
                 });
}

// The template body is visible in this source only, so other sources can link just the kinds
// instantiated here; a new kind needs a line here and a hand specialization.
template JORVAKGUI_EXPORT void createContextMenuFor<Group>(QMenu *, TreeItemData *, const QString &);
template JORVAKGUI_EXPORT void createContextMenuFor<Contour>(QMenu *, TreeItemData *, const QString &);
template JORVAKGUI_EXPORT void createContextMenuFor<FixedRelativeFrame>(QMenu *, TreeItemData *, const QString &);
template JORVAKGUI_EXPORT void createContextMenuFor<NodeFrame>(QMenu *, TreeItemData *, const QString &);
template JORVAKGUI_EXPORT void createContextMenuFor<Object>(QMenu *, TreeItemData *, const QString &);
template JORVAKGUI_EXPORT void createContextMenuFor<Link>(QMenu *, TreeItemData *, const QString &);
template JORVAKGUI_EXPORT void createContextMenuFor<Constraint>(QMenu *, TreeItemData *, const QString &);
template JORVAKGUI_EXPORT void createContextMenuFor<Observer>(QMenu *, TreeItemData *, const QString &);
template JORVAKGUI_EXPORT void createContextMenuFor<Solver>(QMenu *, TreeItemData *, const QString &);
template JORVAKGUI_EXPORT void createContextMenuFor<Parameter>(QMenu *, TreeItemData *, const QString &);

}
