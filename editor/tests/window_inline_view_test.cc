// The inline 3D view in the real window: what it shows of a model after its preview (pixels of
// the screen), the pieces of the viewer the window takes over, the camera fitted by the first
// preview only, and the ties between the view's objects and the element tree (pick, double
// click, highlight). Each test runs in a fresh directory and HOME, with GL under xvfb-run.
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/element.h"
#include "editor/core/project.h"
#include "editor/mainwindow/echo_view.h"
#include "editor/tests/window_helpers.h"
#include "editor/trees/element_tree_model.h"
#include "editor/trees/views.h"
#include "testsupport/block_mutex_word.h"
#include "timeseries/file.h"
#include "viewer/objects/group.h"
#include "viewer/objects/object.h"
#include "viewer/scene/utils.h"
#include "viewer/widgets/touch_tree_widget.h"
#include "viewer/window/mainwindow.h"
#include "viewer/window/so_qt_my_viewer.h"
#include "visualisation/group.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSpinBox>
#include <QTextBrowser>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <Inventor/nodes/SoCamera.h>

namespace bfs = boost::filesystem;
using MainWindow = window_test::OpenedWindow;
using namespace window_test;

namespace {

const std::string sphere =
  "<gl:Sphere name=\"Body0\"><gl:diffuseColor>[0;1;1]</gl:diffuseColor><gl:radius>0.15</gl:radius></gl:Sphere>";

class InlineView : public InTestDirectory {
  protected:
    //! The falling body with its ball replaced by `body` (none: as shipped).
    bfs::path model(const std::string &body = std::string()) {
      std::string text = slurp(bfs::path(JORVAK_EXAMPLE_MODELS) / "falling_body.jorvak.xml");
      if (!body.empty())
        text.replace(text.find(sphere), sphere.size(), body);
      const bfs::path file = bfs::path(dir.path()) / "fb.jvkx";
      write(file, text);
      return file;
    }
    //! The window on the model, its preview ended and shown by the view.
    void open(const bfs::path &file) {
      w = std::make_unique<MainWindow>(QStringList{QString::fromStdString(file.string())});
      viewer = w->getInlineViewer();
      ASSERT_NE(viewer, nullptr);
      QObject::connect(viewer, &GlimraGUI::MainWindow::fileReloaded, [this] { ++reloads; });
      ASSERT_TRUE(previewShown(0));
    }
    //! Waits until the view reloaded its file after `before` reloads and the program ended.
    bool previewShown(int before) {
      QElapsedTimer t;
      t.start();
      while ((reloads <= before || w->isRunning()) && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
      QApplication::processEvents();
      return reloads > before && !w->isRunning() && w->getProcess().exitCode() == 0;
    }
    void show() {
      w->resize(1000, 700);
      w->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
      // The view laid out in the shown window.
      if (QWidget *gl = viewer ? viewer->viewer3D->getGLWidget() : nullptr) {
        ASSERT_TRUE(QTest::qWaitFor([gl] { return gl->isVisible() && gl->width() > 0 && gl->height() > 0; }, 10000));
      }
    }
    //! The view's pixels as the screen shows them after a redraw.
    QImage screenshot(const std::string &name) {
      viewer->viewer3D->render();
      // The drawing's requests reach the display server before its pixels are read back.
      QGuiApplication::sync();
      QWidget *gl = viewer->viewer3D->getGLWidget();
      const QPoint origin = gl->mapToGlobal(QPoint(0, 0));
      QImage image = QGuiApplication::primaryScreen()
                       ->grabWindow(0, origin.x(), origin.y(), gl->width(), gl->height())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
      image.save(QString::fromStdString((bfs::path(JORVAKGUI_SCREENSHOTS) / (name + ".png")).string()));
      return image;
    }
    //! The view's objects of that ID (a reload makes new ones).
    std::vector<GlimraGUI::Object *> objectsOf(const std::string &id) {
      std::vector<GlimraGUI::Object *> found;
      GlimraGUI::Utils::visitTreeWidgetItems<GlimraGUI::Object *>(viewer->objectTree->invisibleRootItem(),
                                                                  [&](GlimraGUI::Object *o) {
                                                                    if (o->getVisualObject()->getID() == id)
                                                                      found.push_back(o);
                                                                  });
      return found;
    }
    GlimraGUI::Object *objectNamed(const std::string &name) {
      GlimraGUI::Object *found = nullptr;
      GlimraGUI::Utils::visitTreeWidgetItems<GlimraGUI::Object *>(
        viewer->objectTree->invisibleRootItem(), [&](GlimraGUI::Object *o) {
          if (o->getVisualObject()->getName() == name)
            found = o;
        });
      return found;
    }
    JorvakGUI::Element *body0() {
      return w->getProject()->getDynamicSystemSolver()->getObject(0);
    }
    JorvakGUI::TreeItemData *current() {
      return w->getElementModel()->getItem(w->getElementView()->currentIndex())->getItemData();
    }
    void makeProjectCurrent() {
      w->getElementView()->selectionModel()->setCurrentIndex(w->getProject()->getModelIndex(),
                                                              QItemSelectionModel::ClearAndSelect);
    }

    std::unique_ptr<MainWindow> w;
    GlimraGUI::MainWindow *viewer = nullptr;
    int reloads = 0;
};

// The number of pixels of the image that pass `is`.
int count(const QImage &image, const std::function<bool(QRgb)> &is) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      n += is(image.pixel(x, y));
  return n;
}

// Shaded red and green, far from the background's blues and the grid's black (the small world
// frame's axes have a few such pixels).
bool red(QRgb c) { return qRed(c) > 120 && qRed(c) > qGreen(c) + 80 && qRed(c) > qBlue(c) + 80; }
bool green(QRgb c) { return qGreen(c) > 120 && qGreen(c) > qRed(c) + 80 && qGreen(c) > qBlue(c) + 80; }

TEST_F(InlineView, ThePreviewOfTheFallingBodyAndOfACubeShowsItsBody) {
  struct Case {
      const char *name;
      std::string body; // empty: the shipped ball (red)
      bool (*colour)(QRgb);
  };
  const Case cases[] = {
    {"falling_body", "", red},
    {"cube", "<gl:Cube name=\"Body0\"><gl:diffuseColor>[0.3333;1;1]</gl:diffuseColor><gl:length>0.4</gl:length></gl:Cube>",
     green},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    reloads = 0;
    open(model(c.body));
    show();
    const QImage image = screenshot(std::string("inline_view_") + c.name);
    ASSERT_GT(image.width(), 100);
    // The body, fitted into the view, covers a good many pixels; nothing else has its colour.
    EXPECT_GT(count(image, c.colour), 200);
    EXPECT_EQ(objectsOf(body0()->getID()).size(), 1u);
    w.reset();
  }
}

// The preview's writer stopped (SIGSTOP) while it holds the view's file, before its first row,
// and holds a lock of the file's block (stopped inside one of its moments under it): the window
// keeps answering, the view opens the file once it can, and Stop ends the run.
TEST_F(InlineView, APreviewWriterStoppedWhileItHoldsTheFileLeavesTheWindowAnsweringAndStopEndsIt) {
  open(model());
  show();
  const std::string data = (w->getUniqueTempDir() / "JVK_tmp.glmrh5").string();
  auto blockSays = [&data](const char *line) {
    std::ostringstream dump;
    try {
      H5::File::dumpSharedMemory(data, dump);
    } catch (...) {
      return false;
    }
    return dump.str().find(line) != std::string::npos;
  };
  // The writer holds the file from its request for it until its first row lets readers in.
  auto writerHolds = [&] { return blockSays("writerState: writeRequest") || blockSays("writerState: active"); };
  // The view's one File reads the file: a writer must wait for it to let go.
  auto viewReads = [&] {
    auto *group = dynamic_cast<GlimraGUI::Group *>(viewer->objectList()->topLevelItem(0));
    return group && group->getVisualGroup()->getHDF5File() && blockSays("activeReaders: 1\n");
  };
  using Block = H5::File::SharedMemObject;
  struct Case {
      const char *lock;
      std::size_t offset;
  };
  const Case cases[] = {
    {"the block's mutex", offsetof(Block, mutex)},
    // The last member of the condition variable.
    {"the waiters' mutex", offsetof(Block, cond) + sizeof(Block::cond) - sizeof(H5::Internal::RobustMutex)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lock);
    ASSERT_TRUE(QTest::qWaitFor(viewReads, 30000));
    w->refresh();
    pid_t writer = 0;
    QElapsedTimer t;
    t.start();
    // Once the run has started, the window handles no event until the writer is stopped: the
    // writer's request for the file stands until the window lets go of it.
    while (!writer && t.elapsed() < 60000) {
      if (w->getProcess().state() == QProcess::NotRunning)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
      else if (writerHolds())
        writer = static_cast<pid_t>(w->getProcess().processId());
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(writer, 0) << "the preview's writer never held the file";
    ASSERT_EQ(::kill(writer, SIGSTOP), 0);
    // The writer holds the lock as it would, stopped inside one of its moments under it (they
    // are too short for a stop from here to fall into), until it goes on.
    jorvak_test::BlockMutexWord word("/dev/shm/" + H5::File::createShmName(data), c.offset, sizeof(Block));
    ASSERT_TRUE(word.set(0, static_cast<unsigned>(writer)));
    std::atomic<bool> released{false};
    auto goOn = [&word, &released, writer] {
      if (!released.exchange(true))
        word.set(static_cast<unsigned>(writer), 0);
      ::kill(writer, SIGCONT);
    };
    // Should the window wait for the writer after all, the writer goes on after 10 s: the test
    // ends, with the wait shown as the window's longest silence.
    std::atomic<bool> done{false};
    std::thread resume([&done, &goOn] {
      for (int i = 0; i < 100 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!done)
        goOn();
    });
    qint64 longest = 0;
    QElapsedTimer turn, span;
    turn.start();
    span.start();
    const JorvakGUI::ElementTreeModel *m = w->getElementModel();
    const QModelIndex project = m->index(0, 0);
    while (span.elapsed() < 3000) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      longest = std::max(longest, turn.restart());
    }
    // A click on the tree is answered.
    w->getElementView()->setCurrentIndex(QModelIndex());
    const QRect rect = w->getElementView()->visualRect(project);
    QTest::mouseClick(w->getElementView()->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), rect.center());
    longest = std::max(longest, turn.restart());
    EXPECT_EQ(w->getElementView()->currentIndex(), project);
    // A window that waits for the stopped writer is silent until the writer goes on at 10 s,
    // at least 7 s: half of that is a bound the fault cannot pass and a loaded machine does not reach.
    EXPECT_LT(longest, 3500) << "the window did not answer for " << longest << " ms";
    EXPECT_TRUE(w->isRunning()) << "the stopped writer still runs";
    // Stop sends the run on, to end: the lock it held goes with its moment.
    if (!released.exchange(true))
      word.set(static_cast<unsigned>(writer), 0);
    w->interrupt();
    t.restart();
    while (w->isRunning() && t.elapsed() < 30000)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(w->isRunning()) << "Stop ends the stopped run";
    done = true;
    resume.join();
    // The view holds the file again: the run that was stopped left the last preview's.
    t.restart();
    while (!viewer->objectList()->topLevelItemCount() && t.elapsed() < 10000)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_GT(viewer->objectList()->topLevelItemCount(), 0);
    // The next preview runs to its end and is shown (the view then reads its file, which the
    // next case's writer waits for).
    w->refresh();
    ASSERT_TRUE(previewShown(reloads));
  }
}

// The copy of the seed pair: byte for byte across blocks, a missing source an empty target.
TEST_F(InTestDirectory, CopyFileCopiesEveryByteAndAMissingSourceLeavesAnEmptyTarget) {
  std::string data;
  for (int i = 0; i < 25000; ++i)
    data += static_cast<char>(i * 7 % 256);
  const bfs::path d = dir.path();
  write(d / "from.bin", data);
  write(d / "to.bin", std::string(40000, 'x'));
  MainWindow::copyFile(d / "from.bin", d / "to.bin");
  EXPECT_EQ(slurp(d / "to.bin"), data);
  MainWindow::copyFile(d / "missing.bin", d / "to.bin");
  EXPECT_TRUE(bfs::exists(d / "to.bin"));
  EXPECT_EQ(bfs::file_size(d / "to.bin"), 0u);
}

TEST_F(InlineView, TheWindowTakesTheViewersSceneMenuAndToolBarAndShowsNoneOfItsBars) {
  open(model());
  QMenu *scene = nullptr;
  QStringList menus;
  for (QAction *a : w->menuBar()->actions()) {
    menus << a->text();
    if (a->text() == "Scene View")
      scene = a->menu();
  }
  EXPECT_EQ(menus, QStringList({"File", "Edit", "Run", "Scene View", "Misc", "Data Export", "Docks", "Tools", "Help"}));
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene, viewer->sceneViewMenu);
  ASSERT_GE(scene->actions().size(), 3);
  EXPECT_EQ(scene->actions()[0]->text(), "Refresh scene view");
  EXPECT_TRUE(scene->actions()[1]->isSeparator());
  for (QAction *a : scene->actions())
    EXPECT_NE(a->objectName(), "MainWindow::sceneViewMenu::releaseCamera");
  auto *bar = w->findChild<QToolBar *>("toolbar/sceneview");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar, viewer->sceneViewToolBar);
  EXPECT_EQ(bar->parentWidget(), w.get());
  EXPECT_EQ(bar->actions()[0]->text(), "Refresh scene view");
  EXPECT_TRUE(bar->actions()[1]->isSeparator());
  EXPECT_NE(w->findAction("3D view settings..."), nullptr);
  // The one file the view shows is the preview's pair in the temporary directory.
  ASSERT_EQ(viewer->objectTree->topLevelItemCount(), 1);
  EXPECT_EQ(viewer->objectTree->topLevelItem(0)->text(0).toStdString(),
            (w->getUniqueTempDir() / "JVK_tmp.glmrx").string());
  // The viewer sits in the central widget as a plain widget, its window state the embedded
  // one: no menu bar, status bar or frame slider, its docks and other tool bars hidden.
  show();
  EXPECT_TRUE(w->centralWidget()->isAncestorOf(viewer));
  EXPECT_FALSE(viewer->isWindow());
  EXPECT_FALSE(viewer->menuBar()->isVisible());
  EXPECT_FALSE(viewer->statusBar()->isVisible());
  for (QDockWidget *dock : viewer->findChildren<QDockWidget *>())
    EXPECT_FALSE(dock->isVisible()) << dock->objectName().toStdString();
  for (QToolBar *other : viewer->findChildren<QToolBar *>())
    EXPECT_FALSE(other->isVisible()) << other->objectName().toStdString();
  EXPECT_TRUE(bar->isVisible());
}

// One viewer window at a time: a second editor window is refused while one lives, leaves the
// first as it was and nothing behind; once the first is gone the next is built.
TEST_F(InlineView, ASecondWindowIsRefusedWhileOneLivesAndBuiltOnceItIsGone) {
  open(model());
  // Other tests' editors make and remove directories beside ours at the same time: a
  // directory that appeared meanwhile must go again, as theirs do when they end.
  auto entries = [] {
    std::set<std::string> names;
    for (const auto &e : bfs::directory_iterator("/dev/shm"))
      if (e.path().filename().string().rfind("jorvakgui_", 0) == 0)
        names.insert(e.path().string());
    return names;
  };
  const std::set<std::string> before = entries();
  try {
    MainWindow second({});
    FAIL() << "a second window was built";
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "The class MainWindow is a singleton class!");
  }
  std::vector<std::string> appeared;
  for (const std::string &name : entries())
    if (!before.count(name))
      appeared.push_back(name);
  QElapsedTimer waited;
  waited.start();
  for (const std::string &name : appeared) {
    while (bfs::exists(name) && waited.elapsed() < 240000)
      QTest::qWait(100);
    EXPECT_FALSE(bfs::exists(name)) << name << " stays behind";
  }
  EXPECT_EQ(JorvakGUI::mw, w.get());
  EXPECT_EQ(GlimraGUI::MainWindow::getInstance(), viewer);
  w->refresh();
  EXPECT_TRUE(previewShown(reloads));
  w.reset();
  reloads = 0;
  open(model());
  EXPECT_EQ(GlimraGUI::MainWindow::getInstance(), viewer);
}

TEST_F(InlineView, OnlyTheFirstPreviewAfterALoadFitsTheCamera) {
  open(model());
  show();
  SoCamera *camera = viewer->viewer3D->getCamera();
  // Fitted: fitting again moves nothing; the seed's empty scene had the camera elsewhere.
  const SbVec3f fitted = camera->position.getValue();
  viewer->viewAllSlot();
  EXPECT_TRUE(camera->position.getValue().equals(fitted, 1e-5f));
  // The user moves the camera; the next preview keeps it.
  const SbVec3f moved = fitted + SbVec3f(0.3f, -0.2f, 1.5f);
  camera->position.setValue(moved);
  w->refresh();
  ASSERT_TRUE(previewShown(reloads));
  EXPECT_TRUE(camera->position.getValue().equals(moved, 1e-6f));
  // Opening a project (again) fits its first preview once more.
  const int before = reloads;
  ASSERT_TRUE(w->loadProject(QString::fromStdString((bfs::path(dir.path()) / "fb.jvkx").string()), true));
  ASSERT_TRUE(previewShown(before));
  EXPECT_TRUE(camera->position.getValue().equals(fitted, 1e-4f));
}

TEST_F(InlineView, APickMakesItsElementCurrentAndAnUnknownOrMissingObjectNothing) {
  // The ball as a compound whose inner body has no ID of its own.
  open(model("<gl:CompoundRigidBody name=\"Body0\"><gl:Cube name=\"inner\"><gl:length>0.3</gl:length></gl:Cube>"
             "</gl:CompoundRigidBody>"));
  const std::string id = body0()->getID();
  ASSERT_EQ(objectsOf(id).size(), 1u);
  GlimraGUI::Object *inner = objectNamed("inner");
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->getVisualObject()->getID(), "");

  struct Case {
      const char *name;
      std::string id;
      GlimraGUI::Object *object;
      bool selects; // Body0 becomes current
  };
  const Case cases[] = {
    {"the body's object", id, objectsOf(id)[0], true},
    {"a body of the compound without its own ID", "", inner, true},
    {"an ID no element has", "999999", objectsOf(id)[0], false},
    {"no object", id, nullptr, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    makeProjectCurrent();
    Q_EMIT viewer->objectSelected(c.id, c.object);
    if (c.selects) {
      EXPECT_EQ(current(), body0());
      EXPECT_TRUE(w->getElementView()->selectionModel()->isSelected(w->getElementView()->currentIndex()));
      EXPECT_FALSE(w->getElementView()->selectionModel()->isSelected(w->getProject()->getModelIndex()));
      EXPECT_EQ(w->getCurrentHighlight(), id);
    } else
      EXPECT_EQ(current(), w->getProject());
  }
}

TEST_F(InlineView, ADoubleClickOpensTheCurrentElementsEditorUnlessOneIsOpen) {
  open(model());
  GlimraGUI::Object *ball = objectsOf(body0()->getID())[0];
  Q_EMIT viewer->objectSelected(body0()->getID(), ball);
  Q_EMIT viewer->objectDoubleClicked(body0()->getID(), ball);
  QDialog *dialog = w->getOpenEditor();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  // While it is open another double click opens nothing.
  Q_EMIT viewer->objectDoubleClicked(body0()->getID(), ball);
  EXPECT_EQ(w->getOpenEditor(), dialog);
  int shown = 0;
  for (QWidget *top : QApplication::topLevelWidgets())
    shown += top->isVisible() && top->inherits("JorvakGUI::PropertyDialog");
  EXPECT_EQ(shown, 1);
  dialog->reject();
  QApplication::processEvents();
  EXPECT_EQ(w->getOpenEditor(), nullptr);
}

TEST_F(InlineView, TheCurrentElementStaysHighlightedAcrossAPreview) {
  open(model());
  const std::string id = body0()->getID();
  Q_EMIT viewer->objectSelected(id, objectsOf(id)[0]);
  ASSERT_EQ(current(), body0());
  EXPECT_TRUE(objectsOf(id)[0]->getHighlight());
  w->refresh();
  ASSERT_TRUE(previewShown(reloads));
  ASSERT_EQ(objectsOf(id).size(), 1u);
  EXPECT_TRUE(objectsOf(id)[0]->getHighlight());
  // The project row highlights nothing.
  makeProjectCurrent();
  EXPECT_FALSE(objectsOf(id)[0]->getHighlight());
  EXPECT_EQ(w->getCurrentHighlight(), "");
}

}

namespace {

// The view's keys belong to the view: keys typed in the trees move there as in any tree, and
// the view's own keys work while it has the focus.
TEST_F(InlineView, TheViewsKeysActOnlyWhileItHasTheFocus) {
  open(model());
  show();
  // Shortcuts of window context answer only in the active window.
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  QTreeView *tree = w->getElementView();
  tree->setFocus();
  tree->setCurrentIndex(tree->model()->index(0, 0));
  tree->expandAll();
  ASSERT_TRUE(QTest::qWaitFor([tree] { return tree->hasFocus(); }, 5000));
  const QModelIndex first = tree->currentIndex();
  const int frame = viewer->frameSpinBox->value();
  QTest::keyClick(tree, Qt::Key_Down);
  EXPECT_NE(tree->currentIndex(), first) << "the arrow went to the view";
  EXPECT_EQ(viewer->frameSpinBox->value(), frame);

  QAction *viewAll = nullptr;
  for (QAction *a : viewer->findChildren<QAction *>())
    if (a->text() == "View all")
      viewAll = a;
  ASSERT_NE(viewAll, nullptr);
  int viewAlls = 0;
  QObject::connect(viewAll, &QAction::triggered, [&viewAlls] { ++viewAlls; });
  QTest::keyClick(tree, Qt::Key_A);
  EXPECT_EQ(viewAlls, 0);
  QWidget *gl = viewer->viewer3D->getGLWidget();
  gl->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([gl] { return gl->hasFocus(); }, 5000));
  QTest::keyClick(gl, Qt::Key_A);
  EXPECT_EQ(viewAlls, 1);
}

}

namespace {

// A model the runner refuses at its first step: its messages, the fatal one among them, reach
// the echo view as errors, and the status bar and the 3D view say that the run failed until
// one succeeds.
TEST_F(InlineView, AFailedRunIsSaidInTheEchoViewTheStatusBarAndAbove3DView) {
  std::string text = slurp(bfs::path(JORVAK_EXAMPLE_MODELS) / "falling_body.jorvak.xml");
  const std::string end = "</plotStepSize>";
  const std::string good = text;
  text.replace(text.find(end), end.size(), end + "<initialState>[0;1;2]</initialState>");
  write(bfs::path(dir.path()) / "bad.jvkx", text);
  write(bfs::path(dir.path()) / "good.jvkx", good);
  w = std::make_unique<MainWindow>(QStringList{"bad.jvkx"});
  show();
  QLabel *stale = w->getStaleViewNote();
  ASSERT_NE(stale, nullptr);
  auto echoed = [this] { return w->getEchoView()->getBrowser()->toPlainText(); };
  struct Case {
      const char *what;
      std::function<void()> start;
      QString note;
      bool viewStale; // the preview's failure stays said above the view
  };
  const Case cases[] = {
    {"preview", [] {}, "Preview failed: see the echo view.", true},
    {"full run", [this] { w->simulate(); }, "Simulation failed: see the echo view.", true},
    {"debug run", [this] { w->debug(); }, "Debug run failed: see the echo view.", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    c.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isRunning() && w->getRunFailureNote() == c.note; }, 60000))
      << w->getRunFailureNote().toStdString();
    EXPECT_EQ(w->statusBar()->currentMessage(), c.note);
    EXPECT_TRUE(w->statusBar()->findChild<QLabel *>("runFailureNote")->isVisible());
    EXPECT_EQ(stale->isVisible(), c.viewStale);
    const QString out = w->getEchoView()->getOutputText();
    const int error = out.indexOf("<span class=\"JORVAKGUI_ERROR\">");
    ASSERT_GE(error, 0) << out.toStdString();
    EXPECT_GT(out.indexOf("does not match, must be 2", error), error) << out.toStdString();
    EXPECT_TRUE(echoed().contains("does not match, must be 2")) << echoed().toStdString();
    EXPECT_TRUE(echoed().contains(c.note.left(c.note.indexOf(" failed")) + " failed: ")) << echoed().toStdString();
    EXPECT_FALSE(MainWindow::exitOK);
  }
  MainWindow::exitOK = true;

  // The next preview that succeeds takes both notes away.
  ASSERT_TRUE(w->loadProject(QDir::current().absoluteFilePath("good.jvkx"), false));
  w->refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isRunning() && w->getRunFailureNote().isEmpty(); }, 60000))
    << w->getRunFailureNote().toStdString();
  EXPECT_FALSE(stale->isVisible());
  EXPECT_EQ(w->statusBar()->currentMessage(), "Ready");
}

}

namespace {

// The view rotates on Ctrl+Z, Ctrl+Shift+Z and Ctrl+X in a window of its own; in the editor
// those keys stay Undo, Redo and Cut, also while the view has the focus, and nothing is
// ambiguous.
TEST_F(InlineView, TheEditorsUndoRedoAndCutKeysAreNeverTheViews) {
  open(model());
  show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
    warnings << m;
  });
  QWidget *gl = viewer->viewer3D->getGLWidget();
  struct Case {
      QKeySequence key;
      const char *action;
  };
  const Case cases[] = {{QKeySequence("Ctrl+Z"), "Undo"}, {QKeySequence("Ctrl+Shift+Z"), "Redo"}, {QKeySequence("Ctrl+X"), "Cut"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.action);
    QAction *editorAction = w->findAction(c.action);
    ASSERT_NE(editorAction, nullptr);
    ASSERT_TRUE(editorAction->shortcuts().contains(c.key));
    for (QAction *a : viewer->findChildren<QAction *>())
      EXPECT_FALSE(a->shortcuts().contains(c.key)) << a->text().toStdString();
    // Counted only: what the action would do to the model is not this test's matter.
    QObject::disconnect(editorAction, &QAction::triggered, nullptr, nullptr);
    editorAction->setEnabled(true);
    int triggered = 0;
    QObject::connect(editorAction, &QAction::triggered, [&triggered] { ++triggered; });
    gl->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([gl] { return gl->hasFocus(); }, 5000));
    const int combination = c.key[0];
    QTest::keyClick(gl, static_cast<Qt::Key>(combination & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(combination & Qt::KeyboardModifierMask));
    EXPECT_EQ(triggered, 1);
  }
  qInstallMessageHandler(previous);
  for (const QString &m : warnings)
    EXPECT_FALSE(m.contains("Ambiguous")) << m.toStdString();
}

}
