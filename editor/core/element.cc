/*
 * Holds what elements of the tree have in common: the lookup of their property dialog, their entry
 * in the main window's registry, their enabled state, their new XML and the paths by which they
 * refer to each other. Dialogs are found in two steps through two tables, from the C++ type to a
 * dialog name and from that name to a function that makes it, so this code needs no dialog class.
 * Paths are built from the target upwards, each ancestor putting its step in front, and they
 * depend on a system being found at the top.
 */
#include "editor/core/element.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/kinds.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/project.h"
#include <map>
#include <typeindex>
#include <QAbstractItemModel>
#include <QTreeView>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// A function-local static is built on first use, so entries can be made during static
// initialisation, whatever the order of the source files.
std::map<std::type_index, const char *> &dialogNames() {
  static std::map<std::type_index, const char *> names;
  return names;
}
std::map<std::string, ElementDialogMaker> &dialogMakers() {
  static std::map<std::string, ElementDialogMaker> makers;
  return makers;
}
}

// The lookup is by exact type: a derived class without an entry of its own gets null, not the name
// of its base.
const char *propertyDialogName(const std::type_info &type) {
  auto it = dialogNames().find(type);
  return it == dialogNames().end() ? nullptr : it->second;
}

void Detail::setPropertyDialogName(const std::type_info &type, const char *dialog) { dialogNames()[type] = dialog; }

// A second maker for the same name replaces the first.
void setElementDialogMaker(const std::string &dialog, ElementDialogMaker make) { dialogMakers()[dialog] = make; }

ElementDialogMaker elementDialogMaker(const std::string &dialog) {
  auto it = dialogMakers().find(dialog);
  return it == dialogMakers().end() ? nullptr : it->second;
}

QDialog *Element::createPropertyDialog() {
  // typeid on the dereferenced object gives its dynamic type, so this one base method serves the
  // derived classes. A gap in either table yields null, meaning no dialog.
  const char *name = propertyDialogName(typeid(*this));
  ElementDialogMaker make = name ? elementDialogMaker(name) : nullptr;
  return make ? make(this) : nullptr;
}

Element::Element() {
  if (mw)
    ID = mw->getElementRegistry().enter(this);
}

Element::~Element() {
  if (mw) {
    mw->getElementRegistry().erase(ID, this);
    // A clipboard that still held the element would decide Paste on freed memory.
    mw->forgetElement(this);
  }
}

EmbedItemData *Element::getEmbedItemParent() { return parent; }

// Climbs while an element is marked as dedicated but has no file item of its own; the first
// ancestor that fails this test, or has no parent, is the answer.
EmbedItemData *Element::getDedicatedItem() {
  if (dedicatedFileItem && !fileItem && parent)
    return parent->getDedicatedItem();
  return this;
}

void Element::updateStatus() {
  // A disabled parent overrides the element's own state. The parent's stored state is read here,
  // so parents have to be updated before their children.
  enabled = parent && !parent->getEnabled() ? false : isActive();
  const QModelIndex &index = getModelIndex();
  if (!index.isValid() || !mw)
    return;
  // An index belongs to one model, so only a view showing that very model is told of the change.
  for (QTreeView *view : {mw->getElementView(), mw->getParameterView()})
    if (view && view->model() && index.model() == view->model())
      view->model()->dataChanged(index, index, {Qt::UserRole});
}

void Element::emitDataChangedOnChildren() {
  const QModelIndex &index = getModelIndex();
  if (!index.isValid() || !mw || !mw->getElementView() || !mw->getElementView()->model())
    return;
  QAbstractItemModel *viewModel = mw->getElementView()->model();
  // Covers the direct children only; the first invalid index marks the end of the rows.
  for (int row = 0;; ++row) {
    QModelIndex child = index.model()->index(row, 0, index);
    if (!child.isValid())
      break;
    viewModel->dataChanged(child, child, {Qt::UserRole});
  }
}

QString Element::getXMLName() { return QString::fromStdString(Plexary::wrapElement(element)->getAttribute("name")); }

DOMElement *Element::createXMLElement(DOMNode *parent) {
  DOMElement *e = createElementFor(parent, getXMLType());
  Plexary::wrapElement(e)->setAttribute("name", getType().toStdString());
  parent->insertBefore(e, nullptr);
  // In the tree first: the feature names take the prefixes declared there.
  const QString on = mw && mw->getProject() ? mw->getProject()->getTrueLiteral() : "true";
  for (const Plexary::FQN &feature : getNewPlotFeatures()) {
    DOMElement *f = Plexary::wrapDocument(e->getOwnerDocument())->createElement(JORVAK % "plotFeature");
    e->insertBefore(f, nullptr);
    Plexary::wrapElement(f)->setAttribute("value", feature);
    f->appendChild(e->getOwnerDocument()->createTextNode(Plexary::X() % on.toStdString()));
  }
  // Set last, once the element is in the tree with its name and plot features.
  element = e;
  return e;
}

Element *Element::getChildByContainerAndName(const QString &, const QString &) const { return nullptr; }

namespace {

// The first matching cast decides, so a derived class gets the word of its base: a
// DynamicSystemSolver yields "Group".
QString kindWord(Element *e) {
  if (dynamic_cast<Frame *>(e))
    return "Frame";
  if (dynamic_cast<Contour *>(e))
    return "Contour";
  if (dynamic_cast<Group *>(e))
    return "Group";
  if (dynamic_cast<Object *>(e))
    return "Object";
  if (dynamic_cast<Link *>(e))
    return "Link";
  if (dynamic_cast<Constraint *>(e))
    return "Constraint";
  if (dynamic_cast<Observer *>(e))
    return "Observer";
  return "<unknown container>";
}

// The step of a container on the way up, or null for an element that has none.
bool containerStep(Element *e, QString &step) {
  // Frame and Contour are left out because they are not steps on the way; for them step stays
  // untouched. A group named arm gives "Group[arm]/".
  for (QString word : {"Group", "Object", "Link", "Constraint", "Observer"})
    if (kindWord(e) == word) {
      step = word + "[" + e->getXMLName() + "]/";
      return true;
    }
  return false;
}

bool isSystem(Element *e) { return dynamic_cast<DynamicSystemSolver *>(e) != nullptr; }

// The element and its ancestors up to and including the first system; empty without one.
std::vector<Element *> chainToSystem(Element *e) {
  std::vector<Element *> chain;
  for (; e; e = e->getParent()) {
    chain.push_back(e);
    if (isSystem(e))
      return chain;
  }
  return {};
}

// An ancestor without a step discards what was gathered below it.
void prependStep(Element *e, QString &path) {
  QString step;
  if (containerStep(e, step))
    path = step + path;
  else
    path.clear();
}

}

QString Element::getXMLPath(Element *ref, bool relative) {
  QString path = kindWord(this) + "[" + getXMLName() + "]";
  if (!relative) {
    // The system's own name is not part of the path: frame P in group arm directly below the
    // system gives "/Group[arm]/Frame[P]". Running out of parents before a system gives a null
    // string.
    for (Element *p = parent; p; p = p->getParent()) {
      if (isSystem(p))
        return "/" + path;
      prependStep(p, path);
    }
    return QString();
  }
  // The chain of ref starts at ref itself, that of the target at its parent, so ref counts as a
  // level to climb out of.
  const std::vector<Element *> a = chainToSystem(ref);
  const std::vector<Element *> b = parent ? chainToSystem(parent) : std::vector<Element *>();
  if (a.empty() || b.empty())
    return QString();
  std::size_t d = 0;
  // Both chains end with the system, so they are compared from the back. Once two branches part
  // they share no further element, so d is the length of the common top part.
  for (std::size_t i = 1; i <= std::min(a.size(), b.size()); ++i)
    if (a[a.size() - i] == b[b.size() - i])
      ++d;
  for (std::size_t i = 0; i + d < b.size(); ++i)
    prependStep(b[i], path);
  // One "../" for each level of ref below the common part. With ref a link L beside group arm, a
  // is L, system and b is arm, system; d is 1, and frame P in arm becomes
  // "../Group[arm]/Frame[P]".
  for (std::size_t i = 0; i + d < a.size(); ++i)
    path = "../" + path;
  return path;
}

}
