// Structural editing (add, remove, copy, paste, move, enable), the property editors' protocol,
// and undo: snapshots of every document as compressed text, the items and rows rebuilt from
// the documents.
#include "editor/mainwindow/mainwindow.h"
#include "editor/core/document_form.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/embed.h"
#include "editor/core/file_item_data.h"
#include "editor/core/group.h"
#include "editor/core/kinds.h"
#include "editor/core/namespaces.h"
#include "editor/core/parameter.h"
#include "editor/core/project.h"
#include "editor/mainwindow/file_references.h"
#include "editor/trees/container_items.h"
#include "editor/trees/element_tree_model.h"
#include "editor/trees/file_tree_model.h"
#include "editor/trees/parameter_tree_model.h"
#include "editor/trees/views.h"
#include "viewer/widgets/abstract_view_filter.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/out_of_memory.h"
#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QUndoStack>
#include <map>
#include <memory>
#include <stdexcept>
#include <QDir>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <new>

using namespace xercesc;

namespace JorvakGUI {

namespace {

// What the operations on one kind of child need: its container element, its list and its
// container row.
#define JORVAKGUI_KIND_TRAITS(T, Name, ItemData, title, text)                                                     \
  template<> struct KindTraits<T> {                                                                              \
      using Container = ItemData;                                                                                \
      static DOMElement *container(Element *p) { return p->getXML##Name##s(); }                                  \
      static void add(Element *p, T *t) { p->add##Name(t); }                                                     \
      static int index(Element *p, T *t) { return p->getIndexOf##Name(t); }                                     \
      static int count(Element *p) { return p->getNumberOf##Name##s(); }                                        \
      static T *get(Element *p, int i) { return p->get##Name(i); }                                               \
      static void set(Element *p, T *t, int i) { p->set##Name(t, i); }                                           \
      static void row(ElementTreeModel *m, T *t, const QModelIndex &i) { m->create##Name##Item(t, i); }          \
      static constexpr const char *boxTitle = title;                                                             \
      static constexpr const char *boxText = text;                                                               \
  };
// Without a body, the primary template makes a kind with no traits line below fail to compile
// wherever its traits are used, instead of failing at run time.
template<class T> struct KindTraits;
JORVAKGUI_KIND_TRAITS(Frame, Frame, FrameItemData, "Create frame", "Cannot create frame.")
JORVAKGUI_KIND_TRAITS(Contour, Contour, ContourItemData, "Create contour", "Cannot create contour.")
JORVAKGUI_KIND_TRAITS(Group, Group, GroupItemData, "Create group", "Cannot create group.")
JORVAKGUI_KIND_TRAITS(Object, Object, ObjectItemData, "Create object", "Cannot create object.")
JORVAKGUI_KIND_TRAITS(Link, Link, LinkItemData, "Create link", "Cannot create link.")
JORVAKGUI_KIND_TRAITS(Constraint, Constraint, ConstraintItemData, "Create constraint", "Cannot create constraint.")
JORVAKGUI_KIND_TRAITS(Observer, Observer, ObserverItemData, "Create observer", "Cannot create observer.")
#undef JORVAKGUI_KIND_TRAITS

// Calls `f` with a null pointer of the class of that kind.
template<class F> void withKind(ElementKind kind, F &&f) {
  // The pointer carries only a type: callers pass a generic lambda, take the class from decltype
  // and never dereference the null. The switch has no default, so a value outside the seven kinds
  // calls nothing.
  switch (kind) {
    case ElementKind::frame: return f(static_cast<Frame *>(nullptr));
    case ElementKind::contour: return f(static_cast<Contour *>(nullptr));
    case ElementKind::group: return f(static_cast<Group *>(nullptr));
    case ElementKind::object: return f(static_cast<Object *>(nullptr));
    case ElementKind::link: return f(static_cast<Link *>(nullptr));
    case ElementKind::constraint: return f(static_cast<Constraint *>(nullptr));
    case ElementKind::observer: return f(static_cast<Observer *>(nullptr));
  }
}

// Paste, move and createAny walk this array, so a new kind needs an entry here, a case in withKind
// and a traits line above; left out here, those three would pass over it silently.
constexpr ElementKind allKinds[] = {ElementKind::frame, ElementKind::contour,    ElementKind::group,
                                    ElementKind::object, ElementKind::link, ElementKind::constraint,
                                    ElementKind::observer};

// A frame element can stand for two classes, so each is tried in turn and the result is null when
// neither takes it. The other kinds have one class each. Callers have to expect both null and an
// exception.
template<class T> T *createItem(DOMElement *element, Element *parent) {
  if constexpr (std::is_same_v<T, Frame>) {
    if (Frame *f = Embed<FixedRelativeFrame>::create(element, parent))
      return f;
    return Embed<NodeFrame>::create(element, parent);
  } else
    return Embed<T>::create(element, parent);
}

// The node that moves with an element: its wrapper, else the element.
DOMElement *movedNode(EmbedItemData *item) {
  return item->getEmbedXMLElement() ? item->getEmbedXMLElement() : item->getXMLElement();
}

// The runner refuses two elements of one kind and one name in a container: a copy pasted beside
// its namesake takes the next free number of its name ("Rod" beside "Rod": "Rod1"; "Body0":
// "Body1"). A name the model evaluates ("{...}") is left as written.
void takeFreeName(Element *parent, Element *source, DOMElement *copy, bool cut) {
  // In a wrapper the element itself is looked for as the last element child. A wrapper with no
  // child, or whose last child is a Parameter element, holds no element that could be renamed
  // here.
  DOMElement *named = isEmbedElement(copy) ? copy->getLastElementChild() : copy;
  if (!named || Plexary::wrapElement(named)->getTagName() == PLEXARY % "Parameter" ||
      !Plexary::wrapElement(named)->hasAttribute("name"))
    return;
  const QString name = QString::fromStdString(Plexary::wrapElement(named)->getAttribute("name"));
  if (name.isEmpty() || name.contains('{'))
    return;
  // A cut leaves its container: its own name is free there.
  const QStringList taken = namesOfKindIn(parent, source, cut ? source : nullptr);
  if (!taken.contains(name))
    return;
  // The digits at the end of the name are split off and counted on from: "Body09" gives the stem
  // "Body" and 9, so "Body10" is tried first. Leading zeros are not kept.
  int digits = 0;
  while (digits < name.size() && name[name.size() - 1 - digits].isDigit())
    ++digits;
  const QString stem = name.left(name.size() - digits);
  // Up to 17 digits fit a long long with room to count on. A longer run of digits is dropped, and
  // the count starts at 1 behind the stem.
  long long n = digits > 0 && digits < 18 ? name.right(digits).toLongLong() : 0;
  QString free;
  // The loop ends because the list of taken names is finite. Gaps are not searched below the
  // name's own number: "Body5" beside a free "Body2" becomes "Body6" if that is free.
  do
    free = stem + QString::number(++n);
  while (taken.contains(free));
  Plexary::wrapElement(named)->setAttribute("name", free.toStdString());
}

// Moves the element one sibling element up or down: it changes places with that sibling, and
// the text between and around them stays where it is, so that each keeps the line and the
// indentation of the place it takes.
void moveOneStep(DOMElement *node, bool up) {
  // Both directions are reduced to one case, two neighbouring elements in document order that
  // change places. At either end of the container one of them is null and nothing moves.
  DOMElement *first = up ? node->getPreviousElementSibling() : node;
  DOMElement *second = up ? node : node->getNextElementSibling();
  if (!first || !second)
    return;
  DOMNode *container = node->getParentNode();
  // The node behind the second element is read before anything moves, as it marks the place the
  // first one takes. With children A, t, B, u the first insert gives B, A, t, u and the second B,
  // t, A, u. Null here means B was the last node, and insertBefore then appends.
  DOMNode *afterSecond = second->getNextSibling();
  container->insertBefore(second, first);
  container->insertBefore(first, afterSecond);
}

// Null counts as not removable, so callers can hand in the result of a dynamic_cast unchecked. The
// project's root has no container to leave, and an internal frame belongs to its parent.
bool removable(Element *element) {
  return element && !dynamic_cast<DynamicSystemSolver *>(element) && !dynamic_cast<InternalFrame *>(element);
}

}

// --- Undo --------------------------------------------------------------------------------

// The state before one change; while the change is undone, also the state it had made. The
// window restores the documents itself and moves the stack only when that succeeded: the
// command's own undo and redo do nothing.
class MainWindow::Snapshot : public QUndoCommand {
  public:
    explicit Snapshot(PackedState before) : before(std::move(before)) {}
    void redo() override {}
    void undo() override {}
    // Counts the compressed sizes of both states. A step that is not undone has an empty `after`,
    // so it costs its `before` alone.
    long long bytes() const {
      long long n = 0;
      for (const PackedState *state : {&before, &after})
        for (const PackedDocument &d : *state)
          n += d.text.size();
      return n;
    }

    // `before` stays filled for the life of the step. `after` is filled by MainWindow::undo and
    // emptied again by MainWindow::redo. In both, entry 0 is the project's document and the files
    // follow.
    PackedState before, after;
};

namespace {

// What a snapshot's text costs to make matters more than its last bytes: zlib's fastest level
// still shrinks XML about tenfold.
constexpr int packLevel = 1;

}

// The order is a rule the undo code relies on: the project's document comes first, then the
// referenced files as getFiles lists them. restoreDocuments, undoStepDone and rebaseSnapshots take
// index 0 for the project.
std::vector<DOMDocument *> MainWindow::currentDocuments() {
  std::vector<DOMDocument *> current{doc};
  for (FileItemData *f : getFiles())
    current.push_back(f->getXMLDocument());
  return current;
}

// Packed texts are compared with each other directly, without unpacking, to tell whether a
// document changed or is back at its saved text. That works because every text goes through here
// at one fixed level, so equal texts give equal bytes.
QByteArray MainWindow::packText(const std::string &text) {
  QByteArray packed = qCompress(reinterpret_cast<const uchar *>(text.data()), static_cast<int>(text.size()), packLevel);
  packed.squeeze(); // qCompress leaves room for the uncompressed size
  return packed;
}

// The URI is the key of savedTexts and the name of a document inside a packed state. It outlives
// the document object, which each restore replaces by a newly parsed one.
QString MainWindow::uriOf(const DOMDocument *document) {
  return QString::fromStdString(Plexary::X() % document->getDocumentURI());
}

// An empty text erases the entry. The modified marks of the document then rest on other evidence:
// the stack's clean state for the project, the earlier mark and a comparison of texts for a file.
void MainWindow::rememberSavedText(const DOMDocument *document, const std::string &text) {
  if (text.empty())
    savedTexts.erase(uriOf(document));
  else
    savedTexts[uriOf(document)] = packText(text);
}

// The text comes from documentText, the same source packDocuments uses, so the entry can be
// compared byte for byte with a later snapshot.
void MainWindow::rememberSavedText(const DOMDocument *document) {
  try {
    rememberSavedText(document, documentText(document));
  } catch (...) {
    // A text that cannot be written again is no saved state to come back to.
    rememberSavedText(document, std::string());
  }
}

// A failure while writing any document leaves as an exception and changes nothing; undo and
// editSafely therefore pack before they touch the model.
MainWindow::PackedState MainWindow::packDocuments() {
  PackedState state;
  for (DOMDocument *d : currentDocuments())
    // The text a save would write: read again, it records the same attribute order and
    // spelling, so an undone edit is saved in the form of the file too.
    state.push_back({uriOf(d), packText(documentText(d))});
  return state;
}

// `state` is what will be shown and must hold at least the project's document. `replaced` is what
// is shown now and serves only to work out which files need saving; it may be empty if the caller
// sets the marks itself, as editSafely does. False means that a text did not parse and that the
// model is untouched.
bool MainWindow::restoreDocuments(const PackedState &state, const PackedState &replaced) {
  // Everything is parsed before anything changes.
  std::vector<DOMDocument *> parsed;
  for (const PackedDocument &d : state) {
    const QByteArray text = qUncompress(d.text);
    // Each text is parsed under the URI it was packed with, so the new document is found under the
    // same key in savedTexts and in later snapshots.
    DOMDocument *document = plainParser.parseString(text.toStdString(), d.uri.toStdString());
    if (!document) {
      for (DOMDocument *p : parsed)
        releaseDocument(p);
      reportError("The state to restore does not parse: " + d.uri + ": " + QString::fromStdString(plainParser.lastError()));
      return false;
    }
    parsed.push_back(document);
  }
  // A referenced file whose text the step changes needs saving, as does one that needed it.
  std::map<QString, QByteArray> before;
  // Entry 0 is left out because the project has no file item: its mark is the window's, which
  // undoStepDone sets after the step.
  for (std::size_t i = 1; i < replaced.size(); ++i)
    before[replaced[i].uri] = replaced[i].text;
  // The marks are copied by URI now, since the file items that hold them are gone by the time the
  // new ones are built.
  std::map<QString, bool> wasModified;
  for (FileItemData *f : getFiles())
    wasModified[QString::fromStdString(Plexary::X() % f->getXMLDocument()->getDocumentURI())] = f->getModified();

  // The old documents are collected while the file items can still name them. They are released
  // after every item that points into them has gone.
  const std::vector<DOMDocument *> old = currentDocuments();
  ElementView::Node treeState;
  dropItems(treeState);
  // dropItems switches this flag off again on its way out, so it is set a second time for the file
  // items. The documents are released by the loop below, once each.
  keepDocuments = true;
  while (!getFiles().empty())
    removeFile(getFiles().back());
  keepDocuments = false;
  for (DOMDocument *d : old)
    releaseDocument(d);
  // From here on the window shows the new state. The order of `state` carries over: entry 0
  // becomes the project's document and each further entry gets a file item of its own.
  doc = parsed[0];
  for (std::size_t i = 1; i < parsed.size(); ++i) {
    auto *item = new FileItemData(parsed[i]);
    const auto b = before.find(state[i].uri);
    ownContext().files.push_back(item);
    // Back at the text of its file, it holds nothing to save; else a change of its text, or one
    // it held before, does.
    const auto saved = savedTexts.find(state[i].uri);
    // With a saved text known, the comparison with it decides alone. Without one, a file stays
    // unmarked only if it was unmarked, was part of the replaced state and has the same text in
    // both: a step that changed only the project does not mark an untouched file.
    item->setModified(saved != savedTexts.end() ? saved->second != state[i].text
                                                : wasModified[state[i].uri] || b == before.end() || b->second != state[i].text);
    fileModel->createFileItem(item);
  }
  showItems(treeState);
  return true;
}

// Also called by keepUndos to build a replacement stack. The stack's signals report changes only,
// and a new stack is empty, so the actions are disabled by hand first; otherwise they would keep
// the state the previous stack left them in.
void MainWindow::makeUndoStack() {
  undoStack = new QUndoStack(this);
  if (actionUndo) {
    actionUndo->setEnabled(false);
    connect(undoStack, &QUndoStack::canUndoChanged, actionUndo, &QAction::setEnabled);
  }
  if (actionRedo) {
    actionRedo->setEnabled(false);
    connect(undoStack, &QUndoStack::canRedoChanged, actionRedo, &QAction::setEnabled);
  }
}

// The stack may not exist yet, so the pointer is tested here and in the counters below.
void MainWindow::clearUndos() {
  if (undoStack)
    undoStack->clear();
}

// The index of the stack is the number of steps done. With 5 steps of which 2 are undone it is 3:
// three undos here and two redos below.
int MainWindow::getNumberOfUndos() const { return undoStack ? undoStack->index() : 0; }

int MainWindow::getNumberOfRedos() const { return undoStack ? undoStack->count() - undoStack->index() : 0; }

// Undone steps are counted too, each with both of its states, so the sum can exceed what trimUndos
// compared with the limit after the last push.
long long MainWindow::getUndoBytes() const {
  long long n = 0;
  for (int i = 0; undoStack && i < undoStack->count(); ++i)
    n += static_cast<const Snapshot *>(undoStack->command(i))->bytes();
  return n;
}

// Has to run before an edit touches any document, because what is packed here is the state undo
// returns to. The edits below call it after their checks, so a refused edit leaves no empty step.
void MainWindow::updateUndos() { pushSnapshot(packDocuments()); }

// For changes that may turn out to change nothing: the state is packed on both sides and a step is
// pushed only if they differ. An exception from `change` passes through without a step being
// pushed.
bool MainWindow::snapshotIfChanged(const std::function<void()> &change) {
  PackedState before = packDocuments();
  change();
  const PackedState after = packDocuments();
  const auto same = [](const PackedDocument &a, const PackedDocument &b) { return a.uri == b.uri && a.text == b.text; };
  // With both ends given, std::equal also compares the lengths, so a file that was added or
  // dropped counts as a change.
  if (std::equal(before.begin(), before.end(), after.begin(), after.end(), same))
    return false;
  pushSnapshot(std::move(before));
  return true;
}

// Rewrites the project's document in every step, so that an undo after a move to another folder
// brings back references that fit the new one. The entry also gets the new URI, under which
// undoStepDone looks up the saved text. The entries of referenced files are left alone.
void MainWindow::rebaseSnapshots(const QDir &from, const QDir &to, const QString &uri) {
  auto rebase = [&](PackedState &state) {
    // A step that is not undone has no `after` state, so there is nothing to rewrite.
    if (state.empty())
      return;
    const QByteArray text = qUncompress(state[0].text);
    DOMDocument *d = plainParser.parseString(text.toStdString(), uri.toStdString());
    if (!d)
      throw std::runtime_error(plainParser.lastError());
    // The parsed document is a temporary of this lambda and is released on both ways out. The
    // exception then travels on to the loop below, which gives up all steps, including those
    // already rewritten.
    try {
      rebaseFileReferences(d, from, to);
      state[0] = {uri, packText(documentText(d))};
    } catch (...) {
      releaseDocument(d);
      throw;
    }
    releaseDocument(d);
  };
  for (int i = 0; i < undoStack->count(); ++i) {
    // The stack hands out its commands as const, but the snapshots are created non-const by this
    // class, so writing through the cast is well defined. undo, redo and keepUndos do the same.
    auto *step = const_cast<Snapshot *>(static_cast<const Snapshot *>(undoStack->command(i)));
    try {
      rebase(step->before);
      rebase(step->after);
    } catch (const std::exception &e) {
      // None of them may bring back references relative to the old folder.
      reportError("The undo steps cannot follow the project into its new folder (" + QString::fromStdString(e.what()) +
                  "): they are dropped.");
      clearUndos();
      return;
    }
  }
}

void MainWindow::pushSnapshot(PackedState before) {
  // Pushing drops the undone states; their command redoes nothing now.
  undoStack->push(new Snapshot(std::move(before)));
  // Counts pushes and is not reduced by trimming, so editSafely can tell how many steps an edit
  // took even though the stack's own count may have been cut back meanwhile.
  ++snapshotsTaken;
  trimUndos();
}

// Two limits apply, first the number of steps, then their bytes, and the oldest steps go first.
// With a byte limit of 60 and steps of 40, 30 and 20, the 40 goes and 50 stay. The newest step is
// kept even if it alone exceeds the limit, and a maxUndo below 1 counts as 1.
void MainWindow::trimUndos() {
  const int n = undoStack->count();
  int first = std::max(0, n - std::max(maxUndo, 1));
  long long bytes = 0;
  for (int i = first; i < n; ++i)
    bytes += static_cast<const Snapshot *>(undoStack->command(i))->bytes();
  while (first < n - 1 && bytes > maxUndoBytes)
    bytes -= static_cast<const Snapshot *>(undoStack->command(first++))->bytes();
  if (first > 0)
    keepUndos(first, n);
}

// Keeps the steps from `first` up to but not including `end`. Only the `before` states are carried
// over: the callers come here after a push, which has dropped the undone steps and with them the
// `after` states.
void MainWindow::keepUndos(int first, int end) {
  // QUndoStack drops commands only by its count limit, which it lets change only while
  // empty: the kept snapshots move to a new stack, the clean state with them.
  std::vector<PackedState> kept;
  for (int i = first; i < end; ++i)
    kept.push_back(std::move(const_cast<Snapshot *>(static_cast<const Snapshot *>(undoStack->command(i)))->before));
  // The clean index is shifted with the steps: clean at 5 with the first 2 dropped becomes 3. It
  // turns negative if the saved state was among the dropped ones or if there was none, and then no
  // test below matches it.
  int clean = undoStack->cleanIndex() - first;
  if (clean > static_cast<int>(kept.size()))
    clean = -1; // no longer reachable, as below 0
  QUndoStack *previous = undoStack;
  undoStack = nullptr;
  makeUndoStack();
  // A new stack counts as clean at index 0. Without this reset the oldest kept state would pass
  // for the saved one.
  undoStack->resetClean();
  // setClean marks the current index, so it is called before the push of the step that leads away
  // from the saved state. If the saved state is the newest one, the test after the loop marks it.
  for (int i = 0; i < static_cast<int>(kept.size()); ++i) {
    if (i == clean)
      undoStack->setClean();
    undoStack->push(new Snapshot(std::move(kept[i])));
  }
  if (clean == static_cast<int>(kept.size()))
    undoStack->setClean();
  previous->disconnect(); // its end must not reach the actions
  delete previous;
}

// Called after the stack has moved, with the state that is now on display, because isClean has to
// answer for the new index.
void MainWindow::undoStepDone(const PackedState &shown) {
  // The project is unmodified exactly at the text of its file, reached by any way.
  const auto saved = shown.empty() ? savedTexts.end() : savedTexts.find(shown[0].uri);
  // The comparison of texts also recognises the saved state when it is reached by another way than
  // the clean step. The stack's clean mark decides only where no saved text is known.
  setWindowModified(saved != savedTexts.end() ? saved->second != shown[0].text : !undoStack->isClean());
  if (autoRefresh)
    refresh();
}

// Takes everything down that points into the documents, while the documents themselves stay. The
// order matters: the view's state is read while the rows exist, then the rows go, then the items
// they show. `state` is filled for showItems.
void MainWindow::dropItems(ElementView::Node &state) {
  state.name = "Root";
  const QModelIndex top = elementModel->index(0, 0);
  if (top.isValid())
    elementView->save(top, state);
  parameterModel->removeRows(0, parameterModel->rowCount());
  elementModel->removeRows(0, elementModel->rowCount());
  // The clipboards hold pointers to items, not copies, and those items are deleted below.
  setElementClipboard(nullptr, false);
  setParameterClipboard(nullptr, false);
  // The documents stay: the items go before them.
  keepDocuments = true;
  delete project;
  project = nullptr;
  keepDocuments = false;
  getElementRegistry().clear();
}

// Builds the items from `doc` and reports failures instead of throwing. If create() fails halfway,
// `project` is already set and what was built is still shown; if the project cannot be built at
// all, the tree stays empty.
void MainWindow::showItems(const ElementView::Node &state) {
  try {
    project = Embed<Project>::create(doc->getDocumentElement(), nullptr);
    if (!project)
      throw std::runtime_error("The project cannot be built (a file it embeds is missing).");
    project->create();
  } catch (const std::exception &e) {
    reportError(QString::fromStdString(e.what()));
  } catch (...) {
    reportError("Unknown exception");
  }
  if (project) {
    elementModel->createProjectItem(project);
    elementView->restore(elementModel->index(0, 0), state);
  }
}

// Shows the same documents through new items. Pointers to the old items, the clipboards included,
// are gone afterwards.
void MainWindow::rebuildTree() {
  ElementView::Node state;
  dropItems(state);
  showItems(state);
}

// To be called from inside a catch block only: it throws the current exception again to find its
// type, and without one the program would terminate.
QString MainWindow::currentFailure(bool *outOfMemory) {
  if (outOfMemory)
    *outOfMemory = false;
  const auto memory = [outOfMemory] {
    if (outOfMemory)
      *outOfMemory = true;
    return QString::fromStdString(Plexary::outOfMemoryMessage(std::bad_alloc(), "editor"));
  };
  // bad_alloc has to come before std::exception, its base class, or it would lose its own message.
  // The Xerces exceptions do not derive from std::exception and need clauses of their own.
  try {
    throw;
  } catch (const std::bad_alloc &) {
    return memory();
  } catch (const OutOfMemoryException &) {
    return memory();
  } catch (const std::exception &e) {
    return QString::fromStdString(e.what());
  } catch (const DOMException &e) {
    return e.getMessage() ? QString::fromStdString(Plexary::X() % e.getMessage())
                          : "DOM error " + QString::number(e.code);
  } catch (const XMLException &e) {
    return e.getMessage() ? QString::fromStdString(Plexary::X() % e.getMessage()) : QString("XML library error");
  } catch (...) {
    return "Unknown exception";
  }
}

// False means that an exception was caught and reported. A body that gives up by a plain return
// counts as done, and nothing is rolled back here; editSafely adds that.
bool MainWindow::runSafely(const QString &what, const std::function<void()> &body) {
  try {
    body();
    return true;
  } catch (...) {
    const QString message = what + " failed: " + currentFailure();
    echoMessage("ERROR", message);
    reportError(message);
  }
  return false;
}

// Runs an edit that may fail halfway. The whole model is packed first, and after an exception it
// is put back together with the undo stack and the files' unsaved marks.
bool MainWindow::editSafely(const QString &what, const std::function<void()> &edit) {
  PackedState before;
  std::vector<bool> filesModified; // the restored files' items are new: their unsaved marks
  for (FileItemData *f : getFiles())
    filesModified.push_back(f->getModified());
  const int snapshotsBefore = snapshotsTaken;
  bool packed = false;
  const bool done = runSafely(what, [&] {
    before = packDocuments();
    packed = true;
    edit();
  });
  if (done || !packed) // done, or the packing itself failed and nothing changed
    return done;
  // The model as it was: the packed documents are shown again, and the snapshots the failed
  // edit took of the unchanged model go.
  const int taken = snapshotsTaken - snapshotsBefore;
  // With 7 steps on the stack of which the failed edit pushed 2, the first 5 stay.
  if (taken > 0)
    keepUndos(0, std::max(0, undoStack->count() - taken));
  // Run under its own guard, as the restore can fail as well. The empty second argument leaves the
  // file marks undecided where no saved text is known; the loop below sets them all.
  runSafely(what, [&] { restoreDocuments(before, {}); });
  const std::vector<FileItemData *> &files = getFiles();
  // Items and marks are paired by position, which works because the restore creates the file items
  // in the order they were packed.
  for (std::size_t i = 0; i < files.size() && i < filesModified.size(); ++i)
    files[i]->setModified(filesModified[i]);
  return false;
}

void MainWindow::undo() {
  if (!undoStack->canUndo())
    return;
  // The state that goes is packed first: a failure there leaves everything as it is. A state
  // that does not restore leaves the stack, the model and the modified mark as they were.
  auto *step = const_cast<Snapshot *>(static_cast<const Snapshot *>(undoStack->command(undoStack->index() - 1)));
  runSafely("Undo", [this, step] {
    // The state on display has two uses: it tells the restore which files the step changes, and it
    // becomes the step's `after` state for a later redo.
    PackedState now = packDocuments();
    if (!restoreDocuments(step->before, now)) {
      echoMessage("ERROR", "Undo failed: the state before the change cannot be restored; nothing was undone.");
      return;
    }
    // Reached only once the restore has succeeded. QUndoStack::undo calls the empty Snapshot::undo
    // and moves the index, which undoStepDone then relies on.
    step->after = std::move(now);
    undoStack->undo();
    undoStepDone(step->before);
  });
}

void MainWindow::redo() {
  if (!undoStack->canRedo())
    return;
  // The index names the first undone step, the one to do again; undo takes the step just below it.
  // The state on display is that step's `before`, so nothing needs to be packed here.
  auto *step = const_cast<Snapshot *>(static_cast<const Snapshot *>(undoStack->command(undoStack->index())));
  runSafely("Redo", [this, step] {
    if (!restoreDocuments(step->after, step->before)) {
      echoMessage("ERROR", "Redo failed: the state of the change cannot be restored; nothing was redone.");
      return;
    }
    // A step that is done keeps only its `before` state; the next undo packs the other one afresh.
    // The state is moved to a local because undoStepDone still reads it, and clear() makes the
    // moved-from list certain to be empty.
    const PackedState shown = std::move(step->after);
    step->after.clear();
    undoStack->redo();
    undoStepDone(shown);
  });
}

void MainWindow::changeEvent(QEvent *event) {
  if (event->type() == QEvent::ModifiedChange) {
    // The window can become modified without a new step. The stack's current index then no longer
    // stands for the saved text, so its clean mark is removed and a later undo to this index is
    // not taken for the saved state.
    if (isWindowModified() && undoStack && undoStack->isClean())
      undoStack->resetClean();
    updateWindowTitle();
  }
  // Back from another program, which may have changed a file: asked once the event is done.
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    QTimer::singleShot(0, this, [this] { offerDiskChanges(); });
  QMainWindow::changeEvent(event);
}

// --- Marks and references ----------------------------------------------------------------

void MainWindow::updateReferences(EmbedItemData *item) {
  EmbedItemData *dedicated = item->getDedicatedItem();
  FileItemData *file = dedicated->getFileItem();
  // Without a file item the element is part of the project's own document, whose unsaved mark is
  // the window's modified state.
  if (!file) {
    setWindowModified(true);
    return;
  }
  file->setModified(true);
}

// Parameters can come from a file of their own, apart from the element's, so their mark is looked
// up separately.
void MainWindow::updateParameterReferences(EmbedItemData *item) {
  if (item->getDedicatedParameterFileItem())
    item->getDedicatedParameterFileItem()->setModified(true);
  else
    setWindowModified(true);
}

// --- Structural editing ------------------------------------------------------------------

void MainWindow::copyElement(bool cut) {
  // The clipboard gets the element itself, not a copy: pasting takes it as it is at that moment,
  // and a cut removes nothing until then. Rows that are no element give null, which removable
  // refuses.
  auto *element = dynamic_cast<Element *>(elementModel->getItem(elementView->currentIndex())->getItemData());
  if (removable(element))
    setElementClipboard(element, cut);
}

void MainWindow::copyParameter(bool cut) {
  auto *parameter = dynamic_cast<Parameter *>(parameterModel->getItem(parameterView->currentIndex())->getItemData());
  if (parameter)
    setParameterClipboard(parameter, cut);
}

// The focus decides which tree is meant; with the focus elsewhere nothing is copied. remove, paste
// and move choose the same way.
void MainWindow::copy(bool cut) {
  if (elementView->hasFocus())
    copyElement(cut);
  else if (parameterView->hasFocus())
    copyParameter(cut);
}

void MainWindow::removeElement() {
  auto *element = dynamic_cast<Element *>(elementModel->getItem(elementView->currentIndex())->getItemData());
  if (!removable(element))
    return;
  updateUndos();
  forgetElement(element);
  // The parent is read before the element goes, as it is needed afterwards to take the element off
  // its list and to mark the right file.
  Element *parent = element->getParent();
  parameterModel->removeRows(0, parameterModel->rowCount());
  // The row goes before the item it shows, and the XML node before the item that knows it.
  // `element` must not be used after removeElement.
  const QModelIndex row = element->getModelIndex();
  elementModel->removeRows(row.row(), 1, row.parent());
  element->removeXMLElement(true);
  parent->removeElement(element);
  updateReferences(parent);
  if (autoRefresh)
    refresh();
}

void MainWindow::removeParameter() {
  auto *parameter = dynamic_cast<Parameter *>(parameterModel->getItem(parameterView->currentIndex())->getItemData());
  if (!parameter)
    return;
  updateUndos();
  forgetParameter(parameter);
  EmbedItemData *owner = parameter->getParent();
  const QModelIndex row = parameterView->currentIndex();
  DOMElement *e = parameter->getXMLElement();
  // Takes the text in front of the node along, so that no blank line is left. It has to run while
  // the node still has its place among its siblings.
  removePrecedingText(e);
  e->getParentNode()->removeChild(e);
  parameterModel->removeRows(row.row(), 1, row.parent());
  owner->removeParameter(parameter);
  // The wrapper may have existed only for this parameter, so it is checked once the parameter is
  // gone.
  owner->maybeRemoveEmbedXMLElement();
  updateParameterReferences(owner);
  if (autoRefresh)
    refresh();
}

// Removes all parameters of the owner at once, as a single undo step.
void MainWindow::removeParameter(EmbedItemData *owner) {
  updateUndos();
  const QModelIndex list = parameterView->currentIndex();
  // The number is kept from before the removal, since it tells below how many rows to take out of
  // the tree.
  const int n = owner->getNumberOfParameters();
  // Parameters from a file are only detached: the items and the parameterHref attribute go, while
  // the file's own XML is left as it is. In the other case the nodes are removed from the document
  // itself.
  if (owner->getParameterFileItem()) {
    while (owner->getNumberOfParameters() > 0)
      owner->removeParameter(owner->getParameter(owner->getNumberOfParameters() - 1));
    if (DOMElement *embed = owner->getEmbedXMLElement())
      embed->removeAttribute(Plexary::X() % "parameterHref");
    owner->setParameterFileItem(nullptr);
  } else {
    // Counting down keeps the remaining indices valid while the list shrinks.
    for (int i = n - 1; i >= 0; --i) {
      setParameterClipboard(nullptr, false);
      Parameter *p = owner->getParameter(i);
      DOMElement *e = p->getXMLElement();
      removePrecedingText(e);
      e->getParentNode()->removeChild(e);
      owner->removeParameter(p);
    }
  }
  owner->maybeRemoveEmbedXMLElement();
  updateParameterReferences(owner);
  if (n > 0 && list.isValid())
    parameterModel->removeRows(0, n, list);
  if (autoRefresh)
    refresh();
}

void MainWindow::remove() {
  if (elementView->hasFocus())
    removeElement();
  else if (parameterView->hasFocus())
    removeParameter();
}

// Returns a node that is not yet in the tree; createElementOfKind appends it. importNode makes the
// copy belong to the target's document, which may be another file than the source's.
DOMElement *MainWindow::pasteElement(Element *parent, Element *element) {
  updateUndos();
  auto *copy = static_cast<DOMElement *>(parent->getXMLElement()->getOwnerDocument()->importNode(movedNode(element), true));
  // Comes before the cut below, because it still reads the source element.
  takeFreeName(parent, element, copy, getElementClipboardCut());
  if (!getElementClipboardCut())
    return copy;
  // The clipboard points to the element that is removed next, so it is emptied first.
  setElementClipboard(nullptr, false);
  const QModelIndex row = element->getModelIndex();
  if (row.isValid())
    elementModel->removeRows(row.row(), 1, row.parent());
  Element *sourceParent = element->getParent();
  element->removeXMLElement(true);
  sourceParent->removeElement(element);
  return copy;
}

void MainWindow::pasteParameter(EmbedItemData *owner, Parameter *parameter) {
  updateUndos();
  DOMElement *container = owner->createParameterXMLElement();
  // The copy is made before a cut removes the original it is taken from.
  auto *copy = static_cast<DOMElement *>(container->getOwnerDocument()->importNode(parameter->getXMLElement(), true));
  if (getParameterClipboardCut()) {
    setParameterClipboard(nullptr, false);
    EmbedItemData *sourceOwner = parameter->getParent();
    DOMElement *e = parameter->getXMLElement();
    removePrecedingText(e);
    e->getParentNode()->removeChild(e);
    sourceOwner->removeParameter(parameter);
    sourceOwner->maybeRemoveEmbedXMLElement();
  }
  // Appending puts the copy last, so a parameter cut and pasted within one list moves to its end.
  container->appendChild(copy);
  layOutNew(copy);
  // The owner's parameter rows are built again from its list.
  owner->clearParameters();
  owner->createParameters();
  owner->updateName();
  updateParameterReferences(owner);
  elementChanged(elementView->currentIndex());
  if (autoRefresh)
    refresh();
}

void MainWindow::paste() {
  if (elementView->hasFocus()) {
    TreeItemData *data = elementModel->getItem(elementView->currentIndex())->getItemData();
    auto *container = dynamic_cast<ContainerItemData *>(data);
    Element *source = getElementClipboard();
    if (!container || !source)
      return;
    Element *parent = container->getElement();
    for (ElementKind kind : allKinds)
      withKind(kind, [&](auto *none) {
        using T = std::remove_pointer_t<decltype(none)>;
        if (dynamic_cast<typename KindTraits<T>::Container *>(container) && dynamic_cast<T *>(source))
          createElement(kind, pasteElement(parent, source), parent, true);
      });
  } else if (parameterView->hasFocus()) {
    // The parameters of an internal frame cannot be pasted into, just as the frame itself can be
    // neither copied nor moved.
    auto *list = dynamic_cast<Parameters *>(parameterModel->getItem(parameterView->currentIndex())->getItemData());
    if (list && getParameterClipboard() && !dynamic_cast<InternalFrame *>(list->getParent()))
      pasteParameter(list->getParent(), getParameterClipboard());
  }
}

// Takes a node that is not yet attached and makes it a child of `parent` in the XML, the parent's
// list and the tree. No undo step is taken here: that has to happen earlier, as in pasteElement.
template<class T> void MainWindow::createElementOfKind(DOMElement *element, Element *parent, bool showError) {
  using K = KindTraits<T>;
  if (!element)
    return;
  T *item = nullptr;
  try {
    item = createItem<T>(element, parent);
  } catch (const std::exception &e) {
    // A referenced file that exists but does not parse.
    reportError(QString::fromStdString(e.what()));
  }
  // The item is created before the node is attached, so a failure leaves the parent's XML and list
  // as they were.
  if (!item) {
    if (showError)
      QMessageBox::warning(this, K::boxTitle, K::boxText);
    return;
  }
  K::container(parent)->appendChild(element);
  layOutNew(element);
  K::add(parent, item);
  item->create();
  updateReferences(parent);
  // The row of the matching container is found by its type among the parent's rows.
  QModelIndex containerRow;
  const QModelIndex parentRow = parent->getModelIndex();
  for (int r = 0; r < elementModel->rowCount(parentRow); ++r) {
    const QModelIndex i = elementModel->index(r, 0, parentRow);
    if (dynamic_cast<typename K::Container *>(elementModel->getItem(i)->getItemData())) {
      containerRow = i;
      break;
    }
  }
  K::row(elementModel, item, containerRow);
  elementView->selectionModel()->setCurrentIndex(item->getModelIndex(), QItemSelectionModel::ClearAndSelect);
  if (autoRefresh)
    refresh();
}

// Leads from the kind known at run time to the template for its class.
void MainWindow::createElement(ElementKind kind, DOMElement *e, Element *p, bool s) {
  withKind(kind, [&](auto *none) { createElementOfKind<std::remove_pointer_t<decltype(none)>>(e, p, s); });
}

// The kind is given as a qualified element name, which has to match the word of a kind in the
// JORVAK namespace. A name that matches none is reported and adds nothing.
void MainWindow::createAny(DOMElement *element, Element *parent, const Plexary::FQN &kind) {
  for (ElementKind k : allKinds)
    if (kind == JORVAK % elementKindWord(k)) {
      createElement(k, element, parent, true);
      return;
    }
  QMessageBox::warning(this, "Create element", "Unknown container type of imported/referenced element.");
}

template<class T> void MainWindow::moveElementOfKind(bool up) {
  using K = KindTraits<T>;
  auto *item = dynamic_cast<T *>(elementModel->getItem(elementView->currentIndex())->getItemData());
  if (!item || !item->getParent())
    return;
  Element *parent = item->getParent();
  // An element at the end of its list is turned away before the snapshot, so a move that does
  // nothing leaves no undo step.
  const int i = K::index(parent, item);
  const int j = up ? i - 1 : i + 1;
  if (i < 0 || j < 0 || j >= K::count(parent))
    return;
  updateUndos();
  // The XML, the parent's list and the rows each hold the order, and all three are changed
  // together here.
  moveOneStep(movedNode(item), up);
  // The neighbour is read first, because the next line overwrites its slot. Moving up from 2 to 1
  // puts the item at 1 and the old entry of 1 at 2.
  T *other = K::get(parent, j);
  K::set(parent, item, j);
  K::set(parent, other, i);
  const QModelIndex containerRow = elementView->currentIndex().parent();
  elementModel->removeRows(0, elementModel->rowCount(containerRow), containerRow);
  // Internal frames are in the list but get no row, so row numbers and list indices can differ.
  for (int k = 0; k < K::count(parent); ++k)
    if (!dynamic_cast<InternalFrame *>(K::get(parent, k)))
      K::row(elementModel, K::get(parent, k), containerRow);
  // The old current index went with the removed rows, so the item is asked for its new one.
  elementView->selectionModel()->setCurrentIndex(item->getModelIndex(), QItemSelectionModel::ClearAndSelect);
  updateReferences(parent);
}

void MainWindow::moveElement(ElementKind kind, bool up) {
  withKind(kind, [&](auto *none) { moveElementOfKind<std::remove_pointer_t<decltype(none)>>(up); });
}

void MainWindow::moveParameter(bool up) {
  auto *parameter = dynamic_cast<Parameter *>(parameterModel->getItem(parameterView->currentIndex())->getItemData());
  if (!parameter)
    return;
  EmbedItemData *owner = parameter->getParent();
  const int i = owner->getIndexOfParameter(parameter);
  const int j = up ? i - 1 : i + 1;
  if (i < 0 || j < 0 || j >= owner->getNumberOfParameters())
    return;
  updateUndos();
  moveOneStep(parameter->getXMLElement(), up);
  // The items are read again from the reordered XML instead of being swapped, so `parameter` is
  // not used beyond this point.
  owner->clearParameters();
  owner->createParameters();
  updateParameterReferences(owner);
  elementChanged(elementView->currentIndex());
}

void MainWindow::move(bool up) {
  if (elementView->hasFocus()) {
    TreeItemData *data = elementModel->getItem(elementView->currentIndex())->getItemData();
    if (dynamic_cast<InternalFrame *>(data))
      return;
    if (auto *frame = dynamic_cast<Frame *>(data); frame && frame->getParent()) {
      // Index 0 is the parent's internal frame: the first frame of its own stays first.
      const int i = frame->getParent()->getIndexOfFrame(frame);
      // Frame 1 would otherwise change places with the internal frame at 0. The lower end needs no
      // test here, as moveElementOfKind refuses to go past the count.
      if (up && i <= 1)
        return;
      moveElement(ElementKind::frame, up);
    } else
      for (ElementKind kind : allKinds)
        withKind(kind, [&](auto *none) {
          if (dynamic_cast<std::remove_pointer_t<decltype(none)> *>(data))
            moveElement(kind, up);
        });
  } else if (parameterView->hasFocus())
    moveParameter(up);
}

// An element is disabled by a count of 0 on its wrapper. A count the wrapper already had is kept
// in a processing instruction inside it, so that it is saved with the file and can be put back.
void MainWindow::enableElement(bool enable) {
  auto *element = dynamic_cast<Element *>(elementModel->getItem(elementView->currentIndex())->getItemData());
  if (!element)
    return;
  updateUndos();
  if (element->getDedicatedFileItem())
    element->getDedicatedFileItem()->setModified(true);
  else
    setWindowModified(true);
  Plexary::X x;
  // This name is written into the files: with another one, counts stored earlier would not be
  // found again.
  static const char *const target = "JorvakGUI_EnabledCount";
  auto storedCount = [&](DOMElement *w) -> DOMProcessingInstruction * {
    for (DOMNode *n = w->getFirstChild(); n; n = n->getNextSibling())
      if (n->getNodeType() == DOMNode::PROCESSING_INSTRUCTION_NODE &&
          x % static_cast<DOMProcessingInstruction *>(n)->getTarget() == target)
        return static_cast<DOMProcessingInstruction *>(n);
    return nullptr;
  };
  if (!enable) {
    // An element without a wrapper gets one here, as the count is an attribute of the wrapper.
    DOMElement *w = element->createEmbedXMLElement();
    // With count="3", the 3 goes into the instruction and the attribute becomes 0; enabling reads
    // the 3 back and removes the instruction. A wrapper without a count stores nothing.
    if (w->hasAttribute(x % "count")) {
      const std::string count = x % w->getAttribute(x % "count");
      if (DOMProcessingInstruction *pi = storedCount(w))
        pi->setData(x % count);
      else
        w->insertBefore(w->getOwnerDocument()->createProcessingInstruction(x % target, x % count), w->getFirstChild());
    }
    w->setAttribute(x % "count", x % "0");
    if (!w->hasAttribute(x % "counterName"))
      w->setAttribute(x % "counterName", x % "Plexary_disabled");
  } else if (DOMElement *w = element->getEmbedXMLElement()) {
    std::string count;
    if (DOMProcessingInstruction *pi = storedCount(w)) {
      count = x % pi->getData();
      w->removeChild(pi);
    }
    // Nothing stored means there is no count to put back, so the two attributes go, and the check
    // further down can drop a wrapper that is no longer needed.
    if (count.empty()) {
      w->removeAttribute(x % "count");
      w->removeAttribute(x % "counterName");
    } else
      w->setAttribute(x % "count", x % count);
  }
  element->maybeRemoveEmbedXMLElement();
  element->updateStatus();
  elementViewFilter->updateItem(elementView->currentIndex(), true);
  if (autoRefresh)
    refresh();
}

}
