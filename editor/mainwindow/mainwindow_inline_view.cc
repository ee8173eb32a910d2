// The inline 3D view: the viewer's window embedded in the central widget on the preview's
// file pair of the temporary directory, its scene menu and tool bar taken into the editor's
// bars, and the ties between its objects and the element tree (pick, double click, highlight).
#include "editor/mainwindow/mainwindow.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/element.h"
#include "editor/core/project.h"
#include "editor/trees/element_tree_model.h"
#include "viewer/objects/group.h"
#include "viewer/objects/object.h"
#include "viewer/scene/opengl_available.h"
#include "viewer/window/mainwindow.h"
#include "visualisation/rigid_body.h"
#include <algorithm>
#include <fstream>
#include <iostream>
#include <list>
#include <string>
#include <QAction>
#include <QVBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>
#include "matrix/atom.h"

namespace bfs = boost::filesystem;

namespace JorvakGUI {

void MainWindow::copyFile(const bfs::path &from, const bfs::path &to) {
  std::ifstream in(from.string(), std::ios::binary);
  // Direct write: a copy into the editor's own run directory, no user's file.
  std::ofstream out(to.string(), std::ios::binary | std::ios::trunc);
  char block[10240];
  while (in) {
    in.read(block, sizeof block);
    if (in.gcount() <= 0)
      break;
    out.write(block, in.gcount());
  }
}

const char *const MainWindow::staleViewMessage =
  "The last preview failed: the 3D view shows the model as it was before.";
const char *const MainWindow::stoppedViewMessage =
  "The last preview was stopped: the 3D view shows the model as it was before.";
const char *const MainWindow::heldStoppedViewMessage =
  "No preview ran: the evaluation was stopped while the model was opened. The 3D view shows no picture of it until "
  "the model is changed or Refresh is pressed.";
const char *const MainWindow::heldViewMessage =
  "No preview ran: the restored changes are not evaluated until the model is changed or Refresh is pressed. The "
  "3D view shows no picture of them.";

namespace {

const char *const noOpenGLMessage = "No 3D view: the display offers no OpenGL.";

// The viewer's keys (arrows, page keys, single letters) are made for a window of its own: of
// window context they would answer anywhere in the editor's window and take the trees' keys.
// Embedded they answer while the focus is in the view.
void confineKeysToTheView(QWidget *view) {
  for (QShortcut *s : view->findChildren<QShortcut *>())
    if (s->context() == Qt::WindowShortcut)
      s->setContext(Qt::WidgetWithChildrenShortcut);
  for (QAction *a : view->findChildren<QAction *>())
    if (!a->shortcuts().isEmpty() && a->shortcutContext() == Qt::WindowShortcut) {
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      view->addAction(a); // the view is where the key is typed, not its menu or tool bar
    }
}

bool isInside(const QObject *o, const QObject *ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor)
      return true;
  return false;
}

// Keys the editor's window binds itself (Undo, Redo, Cut, ...) are the editor's: a view key
// on the same sequence would make both ambiguous while the view has the focus, and neither
// would answer. The view's action keeps its menu entry, only without the key.
void yieldTheWindowsKeys(QWidget *view, QWidget *window) {
  QList<QKeySequence> taken;
  for (const QAction *a : window->findChildren<QAction *>())
    if (!isInside(a, view))
      taken += a->shortcuts();
  for (const QShortcut *s : window->findChildren<QShortcut *>())
    if (!isInside(s, view))
      taken += s->key();
  for (QAction *a : view->findChildren<QAction *>()) {
    QList<QKeySequence> keys = a->shortcuts();
    const int before = keys.size();
    keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const QKeySequence &k) { return taken.contains(k); }),
               keys.end());
    if (keys.size() != before)
      a->setShortcuts(keys);
  }
  for (QShortcut *s : view->findChildren<QShortcut *>())
    if (taken.contains(s->key()))
      s->setKey(QKeySequence());
}

}

void MainWindow::initInlineGlimra() {
  // Without GL the viewer's toolkit would stop the editor with a modal box it cannot get
  // past (no --autoExit run would end).
  if (!GlimraGUI::displayHasOpenGL())
    return;
  const bfs::path share = getInstallPath() / "share" / "jorvakgui";
  // The viewer has no refresh option: it passes over names that are no file, as these two.
  std::list<std::string> arguments{"--wst", (share / "inlineglimra.glmrwst").string(), "--hdf5RefreshDelta", "0"};
  inlineViewer = new GlimraGUI::MainWindow(arguments, true);
  inlineViewer->setWindowFlags(Qt::WindowFlags());
  confineKeysToTheView(inlineViewer);
  connect(inlineViewer, &GlimraGUI::MainWindow::objectSelected, this, &MainWindow::selectElement);
  connect(inlineViewer, &GlimraGUI::MainWindow::objectDoubleClicked, this, [this] { openElementEditor(); });
  for (const char *name : {"JVK_tmp.glmrx", "JVK_tmp.glmrh5"})
    copyFile(share / name, uniqueTempDir / name);
  inlineViewer->openFile((uniqueTempDir / "JVK_tmp.glmrx").string());
  connect(inlineViewer, &GlimraGUI::MainWindow::fileReloaded, this, [this] {
    if (viewAllOnReload)
      inlineViewer->viewAllSlot();
    viewAllOnReload = false;
    // The reload made new objects: the current highlight marks them too.
    inlineViewer->highlightObject(getCurrentHighlight());
  });
}

double MainWindow::drawnModelExtent() const { return inlineViewer ? inlineViewer->drawnExtent() : 0; }

void MainWindow::takeSceneViewPieces(QMenu *before, QMenu *tools) {
  if (!inlineViewer)
    return;
  QMenu *scene = inlineViewer->sceneViewMenu;
  if (auto *release = inlineViewer->findChild<QAction *>("MainWindow::sceneViewMenu::releaseCamera"))
    scene->removeAction(release);
  const QList<QAction *> actions = scene->actions();
  QAction *first = actions.isEmpty() ? nullptr : actions.first();
  scene->insertAction(scene->insertSeparator(first), actionRefresh);
  menuBar()->insertMenu(before->menuAction(), scene);

  QToolBar *bar = inlineViewer->sceneViewToolBar;
  addToolBar(bar);
  bar->setObjectName("toolbar/sceneview");
  const QList<QAction *> barActions = bar->actions();
  QAction *front = barActions.isEmpty() ? nullptr : barActions.first();
  bar->insertAction(bar->insertSeparator(front), actionRefresh);
  bar->show();
  tools->addAction(bar->toggleViewAction());
}

void MainWindow::showStaleViewNote(bool shown, bool notRun) {
  if (!staleViewNote)
    return;
  staleViewNote->setText(notRun      ? (heldByStop ? heldStoppedViewMessage : heldViewMessage)
                         : runStopped ? stoppedViewMessage
                                      : staleViewMessage);
  staleViewNote->setVisible(shown);
}

void MainWindow::buildCentralWidget() {
  auto *central = new QWidget;
  auto *layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (inlineViewer) {
    // A failed preview leaves the last picture in place: it must not pass for the model's.
    staleViewNote = new QLabel(staleViewMessage);
    staleViewNote->setObjectName("staleViewNote");
    staleViewNote->setAlignment(Qt::AlignCenter);
    staleViewNote->setStyleSheet("background: #b00000; color: white; font-weight: bold; padding: 3px");
    staleViewNote->hide();
    layout->addWidget(staleViewNote);
    layout->addWidget(inlineViewer);
    yieldTheWindowsKeys(inlineViewer, this);
  } else {
    // The model is edited and run as ever; only the picture is missing, and says why.
    auto *label = new QLabel(noOpenGLMessage);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    talvix::Atom::msgStatic(talvix::Atom::Warn) << noOpenGLMessage << std::endl;
    std::cerr << noOpenGLMessage << std::endl;
  }
  setCentralWidget(central);
}

void MainWindow::deleteInlineViewer() {
  if (!inlineViewer)
    return;
  if (QWidget *central = centralWidget())
    if (QLayout *layout = central->layout())
      layout->removeWidget(inlineViewer);
  delete inlineViewer;
  inlineViewer = nullptr;
}

void MainWindow::selectElement(const std::string &ID, GlimraGUI::Object *object) {
  if (!object)
    return;
  // A body of a compound without an identifier of its own stands for the nearest compound
  // that has one.
  std::string id = ID;
  auto body = std::dynamic_pointer_cast<Glimra::RigidBody>(object->getVisualObject());
  while (id.empty() && body) {
    body = body->getCompound();
    if (body)
      id = body->getID();
  }
  Element *element = id.empty() ? nullptr : getElementRegistry().find(id);
  if (!element || !project || !project->getDynamicSystemSolver())
    return;
  const QModelIndex row = elementModel->findItem(element, project->getDynamicSystemSolver()->getModelIndex());
  if (row.isValid())
    elementView->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
}

void MainWindow::highlightObject(const std::string &ID) {
  MainWindowInterface::highlightObject(ID);
  if (inlineViewer)
    inlineViewer->highlightObject(ID);
}

}
