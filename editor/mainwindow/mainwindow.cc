// Construction and teardown of the main window, its menus and views, and the interface the
// model uses.
#include "editor/mainwindow/mainwindow.h"
#include "editor/core/plain_message.h"
#include "editor/core/file_item_data.h"
#include "editor/core/project.h"
#include "editor/core/settings.h"
#include "editor/core/utils.h"
#include "editor/core/element.h"
#include "editor/core/parameter.h"
#include "editor/trees/element_tree_model.h"
#include "editor/trees/file_tree_model.h"
#include "editor/trees/parameter_tree_model.h"
#include "editor/trees/views.h"
#include "editor/mainwindow/echo_view.h"
#include "editor/mainwindow/ending_signals.h"
#include "editor/mainwindow/run_evaluation.h"
#include "editor/dialogs/results/linear_system_analysis_dialog.h"
#include "editor/dialogs/results/state_table_dialog.h"
#include "editor/mainwindow/temp_directory.h"
#include "editor/widgets/small_dialogs.h"
#include "filereplacement/replacement_temporary.h"
#include "matrix/atom.h"
#include "viewer/widgets/abstract_view_filter.h"
#include "viewer/window/mainwindow.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/message_streams.h"
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <sys/stat.h>
#include <boost/filesystem/operations.hpp>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QShortcut>
#include <QStyle>
#include <QTextStream>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QMessageBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace bfs = boost::filesystem;
using namespace xercesc;

namespace JorvakGUI {

namespace {

// Runs the installation's jorvakxml to write the catalog of every schema it knows.
void dumpCatalog(const bfs::path &catalog) {
  const QString runner = QString::fromStdString((MainWindowInterface::getInstallPath() / "bin" / "jorvakxml").string());
  QProcess dump;
  dump.setProcessChannelMode(QProcess::ForwardedChannels);
  dump.start(runner, {"--dumpXMLCatalog", QString::fromStdString(catalog.string())});
  const bool ok = dump.waitForStarted(-1) && dump.waitForFinished(-1) && dump.exitStatus() == QProcess::NormalExit &&
                  dump.exitCode() == 0;
  if (!ok)
    throw std::runtime_error("Failed to call jorvakxml --dumpXMLCatalog " + catalog.string() + ".");
}

}

MainWindow::MainWindow(const QStringList &arguments) {
  Plexary::X x;
  impl = DOMImplementationRegistry::getDOMImplementation(x % "");
  serializer = impl->createLSSerializer();
  // Error texts of this process and of the programs it starts carry their locations as HTML.
  setenv("PLEXARY_ERROROUTPUT", "HTMLXPATH", 1);
  serializer->getDomConfig()->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
  // A window that cannot be built gives the pointer back to the window it found.
  MainWindowInterface *const previousWindow = mw;
  mw = this;

  configPath = qEnvironmentVariable("HOME") + "/.config/jorvak-suite/";
  try {
    // Editors that were killed left their run directories: nobody else removes them.
    removeAbandonedRunDirectories();
    uniqueTempDir = makeUniqueTempDirectory();
    const bfs::path catalog = uniqueTempDir / ".jorvakxml.catalog.xml";
    dumpCatalog(catalog);
    // The installation's compiled schemas serve when the catalog is the runner's own.
    parser = Plexary::DOMParser::create(catalog, getInstallPath() / "share" / "plexary" / "schema" / "jorvakxml.grammars");
    initInlineGlimra();
  } catch (...) {
    // No destructor runs for a window that was not built: leave nothing behind.
    deleteInlineViewer();
    boost::system::error_code ec;
    if (!uniqueTempDir.empty())
      bfs::remove_all(uniqueTempDir, ec);
    serializer->release();
    mw = previousWindow;
    throw;
  }

  buildViews();
  buildMenus();
  makeUndoStack();
  buildDocks();
  // Says that the last run failed until one succeeds: the bar's own messages come and go.
  runFailureNote = new QLabel;
  runFailureNote->setObjectName("runFailureNote");
  runFailureNote->setStyleSheet("color: #b00000; font-weight: bold");
  runFailureNote->hide();
  statusBar()->addPermanentWidget(runFailureNote);
  installMessageStreams();
  buildCentralWidget();
  connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
          [this](int code, QProcess::ExitStatus status) {
            if (!runSafely("Run", [&] { processFinished(code, status); }))
              // The next run must stay possible.
              for (QAction *a : {actionSimulate, actionRefresh, actionDebug})
                a->setEnabled(true);
          });
  connect(&process, &QProcess::readyReadStandardOutput, this, &MainWindow::updateEchoView);
  connect(&process, &QProcess::readyReadStandardError, this, &MainWindow::updateStatus);
  connect(&process, &QProcess::errorOccurred, this, &MainWindow::processError);
  connect(&runInterrupts, &QTimer::timeout, this, [this] {
    if (runEvaluation)
      runEvaluation->interrupt();
  });
  setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);

  startMaximized = arguments.contains("--maximized");
  if (startMaximized)
    showMaximized();

  const QString file = projectFileArgument(arguments);
  autoExit = arguments.contains("--autoExit");
  if (autoExit) {
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    auto *timer = new QTimer(this);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, [this, timer] {
      // The project is still being opened, or the window waits for an evaluation.
      if (isRunning() || openingFirstProject || evaluating)
        return;
      timer->stop();
      if (!close())
        timer->start(100);
    });
    timer->start();
  }
  // Opening evaluates the project's parameters, which may take long: the window is shown
  // first, so that it can offer to stop the evaluation.
  const QString absolute = file.isEmpty() ? QString() : QDir::current().absoluteFilePath(file);
  QTimer::singleShot(0, this, [this, absolute] { openFirstProject(absolute); });

  setAcceptDrops(true);
  connect(&autoSaveTimer, &QTimer::timeout, this, &MainWindow::autoSaveProject);
  autoSaveTimer.start(Settings::intValue(Settings::autoSaveInterval) * 60000);
  // The lock files of this window's recoveries stay young while it lives: a sweep that cannot
  // see its locks (through another view of the folder) keeps what changed lately.
  auto *lockRefresh = new QTimer(this);
  connect(lockRefresh, &QTimer::timeout, this, [this] {
    for (const auto &[path, fd] : recoveryLocks.fds)
      ::futimens(fd, nullptr);
  });
  lockRefresh->start(JorvakFileReplacement::liveWriterRefreshSeconds * 1000);
  statusTime.start();
  setWindowIcon(QIcon(getIconPath() + "/jorvakgui.svg"));
  openOptionsMenu(true);
}

MainWindow::~MainWindow() {
  // The docks hide as the window goes: no more calls into what is being taken apart.
  for (QDockWidget *dock : findChildren<QDockWidget *>())
    dock->disconnect(this);
  // A run's evaluation is of no use now: asked to end, and waited for (the interpreter it
  // borrows goes back to this thread). One that does not end ends the editor as a Stop does.
  if (runEvaluation) {
    // A full run cut short is no success of the editor's run.
    if (!currentTask)
      exitOK = false;
    runEvaluation->thread()->disconnect(this);
    endRunEvaluation(endingSignal() ? 128 + endingSignal() : 1, false);
    runEvaluation.reset();
  }
  // A run still going is asked to end, then ended: the window never waits without limit. A
  // full run cut short is no success of the editor's run; a preview is the editor's own.
  bool previewCut = false;
  // The run's end, when it comes now, reaches no slot of the window being taken apart (nor
  // the failure it would report): what it means is decided here.
  process.disconnect();
  if (process.state() != QProcess::NotRunning) {
    previewCut = currentTask;
    if (!currentTask)
      exitOK = false;
    process.terminate();
    if (!process.waitForFinished(3000)) {
      process.kill();
      process.waitForFinished(1000);
    }
  }
  if (!previewCut && (process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0))
    exitOK = false;
  removeFMUInput();
  // Messages written after the window is gone go where they went before it came.
  for (std::size_t t = 0; t < previousStreams.size(); ++t)
    talvix::Atom::setCurrentMessageStream(static_cast<talvix::Atom::MsgType>(t), previousStreams[t].first,
                                          previousStreams[t].second);
  delete linearSystemAnalysisDialog;
  delete stateTableDialog;
  // The viewer lets go of the preview's files before the temporary directory goes.
  deleteInlineViewer();
  clearUndos();
  // The runs have ended and the viewer has let go: a block a killed run left registered in would
  // otherwise stay for good (named after the directory's path, so before it goes).
  removeSharedMemoryOfRunDirectory(uniqueTempDir);
  boost::system::error_code ec;
  bfs::remove_all(uniqueTempDir, ec);
  // Ended by a signal, the unsaved changes stay for the next start.
  if (!endedBySignal)
    discardRecovery();
  emptyTrees();
  releaseDocument(doc);
  doc = nullptr;
  serializer->release();
  if (mw == this)
    mw = nullptr;
}

void MainWindow::openFirstProject(const QString &file) {
  struct Opened {
      bool &flag;
      ~Opened() { flag = false; }
  } opened{openingFirstProject};
  runSafely(file.isEmpty() ? QString("Opening the project") : "Opening the project " + file, [&] {
    // The recovery is offered before the project is evaluated: a restore is its only opening.
    // A new project's (untitled, in this folder) comes after it: nothing of it evaluates long.
    if (!file.isEmpty() && openOfferingRecovery(file))
      return;
    if (!file.isEmpty() && !QFileInfo::exists(file)) {
      // A project asked for that is not there is no new project of that name: the window
      // said why and goes, and the program's status says it failed.
      exitOK = false;
      if (!autoExit)
        std::cerr << missingProjectText(file).toStdString() << std::endl;
      newProject();
      QTimer::singleShot(0, this, [this] { close(); });
      return;
    }
    newProject();
    offerRecovery(getProjectFilePath());
  });
}

void MainWindow::releaseDocument(DOMDocument *document) {
  if (document && !plainParser.releaseDocument(document))
    document->release();
}

QString MainWindow::projectFileArgument(const QStringList &arguments) const {
  static const QRegularExpression projectName("^.+\\.jvkx$");
  for (const QString &a : arguments) {
    if (a.startsWith("-"))
      continue;
    QFileInfo info(a);
    if (info.isDir()) {
      const QDir dir(a);
      for (const QString &name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (projectName.match(name).hasMatch())
          return a + "/" + name;
    } else
      // Missing too: its opening settles what a save killed part way left of it, or says so.
      return a;
  }
  return QString();
}

void MainWindow::buildViews() {
  QSettings settings;
  GlimraGUI::AbstractViewFilter::setFilterType(
    static_cast<GlimraGUI::AbstractViewFilter::FilterType>(settings.value("mainwindow/filter/type", 0).toInt()));
  GlimraGUI::AbstractViewFilter::setCaseSensitive(settings.value("mainwindow/filter/casesensitivity", false).toBool());
  connect(GlimraGUI::AbstractViewFilter::staticObject(), &GlimraGUI::AbstractViewFilterStatic::optionsChanged, this, [] {
    QSettings settings;
    settings.setValue("mainwindow/filter/type", static_cast<int>(GlimraGUI::AbstractViewFilter::filterType));
    settings.setValue("mainwindow/filter/casesensitivity", GlimraGUI::AbstractViewFilter::caseSensitive);
  });
  elementModel = new ElementTreeModel(this);
  elementView = new ElementView;
  elementView->setModel(elementModel);
  elementView->header()->resizeSection(0, 250);
  elementView->header()->resizeSection(1, 200);
  elementView->hideColumn(1);
  elementViewFilter = new GlimraGUI::AbstractViewFilter(elementView, 0, 3, QString(), {}, Qt::UserRole);
  elementViewFilter->hide();
  // New rows obey the filter text at once.
  connect(elementModel, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
    for (int r = first; r <= last; ++r)
      elementViewFilter->updateItem(elementModel->index(r, 0, parent), false);
  });
  parameterModel = new ParameterTreeModel(this);
  parameterView = new ParameterView;
  parameterView->setModel(parameterModel);
  parameterView->header()->resizeSection(0, 150);
  parameterView->header()->resizeSection(1, 200);
  parameterViewFilter = new GlimraGUI::AbstractViewFilter(parameterView, 0, 3, QString(), {}, Qt::UserRole);
  parameterViewFilter->hide();
  fileModel = new FileTreeModel(this);
  fileView = new FileView;
  fileView->setModel(fileModel);
  fileView->header()->resizeSection(0, 250);
  fileView->header()->resizeSection(1, 50);
  fileView->hideColumn(3);
  connect(elementView->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current) { elementChanged(current); });
  connect(elementView, &QTreeView::pressed, this, &MainWindow::elementViewClicked);
  connect(parameterView, &QTreeView::pressed, this, &MainWindow::parameterViewClicked);
}

namespace {
// A plain widget with the filter row above the view.
QWidget *filtered(QWidget *filter, QWidget *view) {
  auto *w = new QWidget;
  auto *layout = new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(filter);
  layout->addWidget(view);
  return w;
}
}

void MainWindow::buildDocks() {
  QMenu *docks = findChild<QMenu *>("menu/docks");
  auto add = [&](const QString &title, const QString &name, Qt::DockWidgetArea area, QWidget *content) {
    auto *dock = new QDockWidget(title, this);
    dock->setObjectName(name);
    dock->setFeatures(dock->features() | QDockWidget::DockWidgetVerticalTitleBar);
    if (content)
      dock->setWidget(content);
    addDockWidget(area, dock);
    docks->addAction(dock->toggleViewAction());
    return dock;
  };
  elementDock = add("Model Tree", "dockWidget/jvk", Qt::LeftDockWidgetArea, filtered(elementViewFilter, elementView));
  connect(elementDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    for (QShortcut *s : expandShortcuts)
      s->setEnabled(visible);
  });
  add("Parameter Tree (of selected object)", "dockWidget/parameters", Qt::LeftDockWidgetArea,
      filtered(parameterViewFilter, parameterView));
  QDockWidget *echoDock = add("Jorvak Echo Area", "dockWidget/echoArea", Qt::BottomDockWidgetArea, nullptr);
  echoView = new EchoView(echoDock);
  echoView->setOnDebugEnabled([this] { refresh(); });
  echoDock->setWidget(echoView);
}

void MainWindow::onWindowThread(const std::function<void()> &show) {
  // Messages of an evaluation on the evaluation thread reach the widgets through the event loop.
  if (QThread::currentThread() == thread())
    show();
  else
    QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
}

void MainWindow::installMessageStreams() {
  using talvix::Atom;
  const char *const kinds[] = {"INFO", "WARN", "DEBUG", "ERROR", "DEPRECATED"};
  talvix::Atom current;
  previousStreams.resize(Atom::SIZE);
  for (int t = 0; t < Atom::SIZE; ++t)
    current.getMessageStream(static_cast<Atom::MsgType>(t), previousStreams[t].first, previousStreams[t].second);
  for (int t = 0; t < Atom::Status; ++t) {
    const QString prefix = QString("<span class=\"JORVAKGUI_") + kinds[t] + "\">";
    // Text, except the locations of errors, which link to their place in the model.
    auto echo = [this, prefix](const std::string &message) {
      const QString html = prefix + QString::fromStdString(Plexary::escapeHTMLMessage(message)) + "</span>";
      onWindowThread([this, html] {
        if (echoView)
          echoView->addOutputText(html);
      });
    };
    const auto flag = t == Atom::Debug ? debugStreamActive : std::make_shared<bool>(true);
    Atom::setCurrentMessageStream(static_cast<Atom::MsgType>(t), flag, std::make_shared<talvix::PrePostfixedStream>("", "", echo));
  }
  Atom::setCurrentMessageStream(Atom::Status, std::make_shared<bool>(true),
                                std::make_shared<talvix::PrePostfixedStream>("", "", [this](const std::string &m) {
                                  if (statusTime.isValid() && statusTime.elapsed() < 250)
                                    return;
                                  statusTime.restart();
                                  onWindowThread([this, text = QString::fromStdString(m)] { statusBar()->showMessage(text); });
                                }));
}

void MainWindow::setDebugStreamActive(bool active) {
  *debugStreamActive = active;
  // The current effective stream is fixed when a stream is installed: install it again.
  std::shared_ptr<bool> flag;
  std::shared_ptr<std::ostream> stream;
  talvix::Atom().getMessageStream(talvix::Atom::Debug, flag, stream);
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Debug, debugStreamActive, stream);
}

namespace {
void runContextMenu(TreeModel *model, const QModelIndex &index) {
  if (QApplication::mouseButtons() != Qt::RightButton || !index.isValid())
    return;
  if (QMenu *menu = model->getItem(index)->getItemData()->createContextMenu()) {
    menu->exec(QCursor::pos());
    delete menu;
  }
}
}

void MainWindow::elementViewClicked(const QModelIndex &index) { runContextMenu(elementModel, index); }

void MainWindow::parameterViewClicked(const QModelIndex &index) { runContextMenu(parameterModel, index); }

void MainWindow::elementChanged(const QModelIndex &current) {
  if (!current.isValid())
    return;
  TreeItemData *data = elementModel->getItem(current)->getItemData();
  if (auto *container = dynamic_cast<ContainerItemData *>(data))
    data = container->getElement();
  auto *item = dynamic_cast<EmbedItemData *>(data);
  if (!item)
    return;
  parameterModel->removeRows(0, parameterModel->rowCount());
  parameterModel->showLevelsOf(item);
  markRefusedParameters();
  parameterView->expandAll();
  parameterView->scrollToBottom();
  auto *element = dynamic_cast<Element *>(item);
  highlightObject(element ? element->getID() : std::string());
}

void MainWindow::buildMenus() {
  auto theme = [](const char *name) { return Utils::themeIcon(name); };
  auto file = [](const char *name) { return Utils::QIconCached(getIconPath() + "/" + name); };
  auto entry = [this](QMenu *menu, const QIcon &icon, const QString &text, auto slot, const QString &tip = QString(),
                      const QKeySequence &key = QKeySequence()) {
    QAction *a = menu->addAction(icon, text, this, slot);
    if (!tip.isEmpty())
      a->setStatusTip(tip);
    if (!key.isEmpty())
      a->setShortcut(key);
    return a;
  };

  QMenu *menu = menuBar()->addMenu("File");
  entry(menu, theme("document-new"), "New", [this] { newProject(); }, QString(), QKeySequence::New);
  entry(menu, theme("document-new"), "New from template", [this] { newProjectFromTemplate(); }, "New project");
  entry(menu, theme("document-open"), "Open...", [this] { loadProject(); },
        "Open project", QKeySequence::Open);
  entry(menu, theme("document-save"), "Save", [this] {
    saveAsked([this] { saveProjectAndFiles(); });
  }, "Save project and all references", QKeySequence::Save);
  entry(menu, theme("document-save"), "Save project only", [this] { saveAsked([this] { saveProject(); }); },
        "Save project (but not the references)");
  QAction *saveAs = entry(menu, theme("document-save-as"), "Save project as...",
                          [this] { saveAsked([this] { saveProjectAs(); }); }, "Save project as new file", QKeySequence::SaveAs);
  // A desktop without a binding of its own for SaveAs (a bare X11 session) has none at all:
  // Ctrl+Shift+S, the one of most desktops, is always there.
  QList<QKeySequence> saveAsKeys = QKeySequence::keyBindings(QKeySequence::SaveAs);
  if (!saveAsKeys.contains(QKeySequence("Ctrl+Shift+S")))
    saveAsKeys << QKeySequence("Ctrl+Shift+S");
  saveAs->setShortcuts(saveAsKeys);
  entry(menu, theme("document-send"), "Save project as template...",
        [this] { saveAsked([this] { saveProjectAsTemplate(); }); }, "Save project as new template");
  menu->addSeparator();
  entry(menu, theme("document-open"), "Manage project templates...", [this] { manageTemplates(); },
        tr("Manage project templates"));
  auto *filesDialog = new QDialog(this);
  {
    auto *layout = new QVBoxLayout(filesDialog);
    layout->addWidget(fileView);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Close, filesDialog);
    connect(box, &QDialogButtonBox::rejected, filesDialog, &QDialog::hide);
    layout->addWidget(box);
  }
  entry(menu, theme("document-open"), "Show referenced files...", [filesDialog] { filesDialog->show(); },
        "Show a list of all referenced files");
  entry(menu, theme("document-properties"), "Settings...", [this] { openOptionsMenu(false); }, tr("Show settings menu"));
  entry(menu, theme("document-properties"), "3D view settings...", [this] {
          if (inlineViewer)
            inlineViewer->showSettingsDialog();
        },
        tr("Show settings menu of the 3D view (Glimra)"));
  menu->addSeparator();
  for (QAction *&a : recentProjectFileActs) {
    a = menu->addAction(QString(), this, [this] { openRecentProjectFile(); });
    a->setVisible(false);
  }
  updateRecentProjectFileActions();
  menu->addSeparator();
  entry(menu, theme("application-exit"), "E&xit", [this] { close(); }, tr("Exit the application"), QKeySequence::Quit);

  menu = menuBar()->addMenu("Edit");
  entry(menu, theme("document-properties"), "Edit", [this] { edit(); }, QString(), QKeySequence("Ctrl+E"));
  menu->addSeparator();
  actionUndo = entry(menu, theme("edit-undo"), "Undo", [this] { undo(); }, QString(), QKeySequence::Undo);
  actionRedo = entry(menu, theme("edit-redo"), "Redo", [this] { redo(); }, QString(), QKeySequence::Redo);
  actionUndo->setEnabled(false);
  actionRedo->setEnabled(false);
  menu->addSeparator();
  entry(menu, theme("edit-copy"), "Copy", [this] { copy(false); }, QString(), QKeySequence::Copy);
  entry(menu, theme("edit-cut"), "Cut", [this] { cut(); }, QString(), QKeySequence::Cut);
  entry(menu, theme("edit-paste"), "Paste", [this] { paste(); }, QString(), QKeySequence::Paste);
  menu->addSeparator();
  entry(menu, theme("edit-delete"), "Remove", [this] { remove(); }, QString(), QKeySequence::Delete);
  menu->addSeparator();
  entry(menu, theme("go-up"), "Move up", [this] { moveUp(); }, QString(), QKeySequence("Ctrl+Up"));
  entry(menu, theme("go-down"), "Move down", [this] { moveDown(); }, QString(), QKeySequence("Ctrl+Down"));

  QMenu *runMenu = menuBar()->addMenu("Run");
  const std::pair<const char *, int> keys[] = {{"0", -1}, {"1", 0},    {"2", 1},     {"3", 2},
                                               {"4", 3},  {"5", 4}, {"Shift++", 1000}, {"Shift+-", -1}};
  for (const auto &[key, depth] : keys) {
    auto *s = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WindowShortcut);
    const int d = depth;
    connect(s, &QShortcut::activated, this, [this, d] { expandToDepth(d); });
    s->setEnabled(false);
    expandShortcuts.push_back(s);
  }
  actionRefresh = new QAction(style()->standardIcon(QStyle::SP_BrowserReload), "Refresh scene view", this);
  // Asked for by the user, a run evaluates even a model restored without evaluating.
  connect(actionRefresh, &QAction::triggered, this, [this] {
    evaluationHeld = false;
    runSafely("Refresh", [this] { refresh(); });
  });

  QMenu *misc = menuBar()->addMenu("Misc");
  QMenu *dataExport = menuBar()->addMenu("Data Export");
  actionSaveDataAs = dataExport->addAction("Export all data", this, [this] { saveDataAs(); });
  actionSaveJorvakH5DataAs = dataExport->addAction("Export Jorvak data file", this, [this] { saveJorvakH5DataAs(); });
  actionSaveGlimraDataAs = dataExport->addAction("Export Glimra data", this, [this] { saveGlimraDataAs(); });
  actionSaveStateVectorAs = dataExport->addAction("Export state vector", this, [this] { saveStateVectorAs(); });
  actionSaveStateTableAs = dataExport->addAction("Export state table", this, [this] { saveStateTableAs(); });
  actionSaveLinearSystemAnalysisAs =
    dataExport->addAction("Export linear system analysis", this, [this] { saveLinearSystemAnalysisAs(); });
  menuBar()->addMenu("Docks")->setObjectName("menu/docks");
  QMenu *tools = menuBar()->addMenu("Tools");
  QMenu *helpMenu = menuBar()->addMenu("Help");
  helpMenu->addAction(theme("help-contents"), "Contents", this, [this] { help(); });
  helpMenu->addAction(theme("help-xml"), "XML Help", this, [this] { xmlHelp(QString()); });
  helpMenu->addAction(theme("help-relnotes"), "Release notes", this, [this] { relnotes(); });
  helpMenu->addAction(theme("help-about"), "About", this, [this] { about(); });

  QToolBar *runBar = addToolBar("Run Toolbar");
  runBar->setObjectName("toolbar/run");
  auto both = [](QMenu *m, QToolBar *bar, QAction *a) {
    m->addAction(a);
    bar->addAction(a);
    return a;
  };
  actionSimulate = both(runMenu, runBar, new QAction(style()->standardIcon(QStyle::SP_MediaPlay), "Start simulation", this));
  actionSimulate->setStatusTip(tr("Simulate the multibody system"));
  connect(actionSimulate, &QAction::triggered, this, [this] {
    evaluationHeld = false;
    runSafely("Simulation", [this] { simulate(); });
  });
  connect(both(runMenu, runBar, new QAction(style()->standardIcon(QStyle::SP_MediaStop), "Interrupt simulation", this)),
          &QAction::triggered, this, [this] { interrupt(); });
  connect(both(runMenu, runBar, new QAction(file("kill.svg"), "Kill simulation", this)), &QAction::triggered, this,
          [this] { kill(); });
  actionGlimra = both(runMenu, runBar, new QAction(file("glimra.svg"), "Glimra", this));
  connect(actionGlimra, &QAction::triggered, this, [this] { glimra(); });
  actionPlotrana = both(runMenu, runBar, new QAction(file("plotrana.svg"), "Plotrana", this));
  connect(actionPlotrana, &QAction::triggered, this, [this] { plotrana(); });
  actionLinearSystemAnalysis = both(runMenu, runBar, new QAction(file("eigenanalysis.svg"), "Linear system analysis", this));
  connect(actionLinearSystemAnalysis, &QAction::triggered, this, [this] { linearSystemAnalysis(); });
  actionStateTable = both(runMenu, runBar, new QAction(file("state_table.svg"), "Show state table", this));
  connect(actionStateTable, &QAction::triggered, this, [this] { showStateTable(); });
  tools->addAction(runBar->toggleViewAction());

  QToolBar *miscBar = addToolBar("Misc Toolbar");
  miscBar->setObjectName("toolbar/misc");
  connect(both(misc, miscBar, new QAction(file("FMI_bare.svg"), "Create FMU", this)), &QAction::triggered, this,
          [this] { runSafely("FMU creation", [this] { createFMU(); }); });
  connect(both(misc, miscBar, new QAction(file("fbt.svg"), "Flexible body tool", this)), &QAction::triggered, this,
          [this] { flexibleBodyTool(); });
  actionDebug = both(misc, miscBar, new QAction(file("debug.svg"), "Debug model", this));
  connect(actionDebug, &QAction::triggered, this, [this] { runSafely("Debug run", [this] { debug(); }); });
  connect(both(misc, miscBar, new QAction(file("convert.svg"), "Convert file", this)), &QAction::triggered, this,
          [this] { convertDocument(); });
  tools->addAction(miscBar->toggleViewAction());

  takeSceneViewPieces(misc, tools);
  enableResultActions(false);
}

QAction *MainWindow::findAction(const QString &text) const {
  for (QAction *a : findChildren<QAction *>())
    if (a->text() == text)
      return a;
  return nullptr;
}

void MainWindow::help() {
  QMessageBox::information(this, tr("JorvakGUI - Help"),
                           tr("<p>Please visit <a href=\"https://www.jorvak.org\">Jorvak</a> for the documentation.</p>"));
}

void MainWindow::about() {
  QMessageBox::about(this, tr("About JorvakGUI"),
                     tr("<h1>JorvakGUI</h1><p>The model editor of the Jorvak multibody simulation suite.</p>"
                        "<p>Copyright the Jorvak developers; released under the suite's licence.</p>"));
}

void MainWindow::relnotes() {
  QFile file(QString::fromStdString((getInstallPath() / "share" / "jorvak-suite" / "RELEASENOTES.md").string()));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return;
  TextEditDialog dialog("Release notes", QTextStream(&file).readAll(), true, this);
  dialog.exec();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event) {
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event) {
  bool asked = false;
  for (const QUrl &url : event->mimeData()->urls()) {
    QString name = url.toLocalFile();
    if (!name.endsWith(".jvkx"))
      continue;
    // The dropped project replaces the open one: its unsaved edits are asked for, as by Open.
    if (!asked && !maybeSave())
      return;
    asked = true;
    if (name.startsWith("//"))
      name.replace('/', '\\');
    openOfferingRecovery(name);
  }
}

void MainWindow::showEvent(QShowEvent *event) {
  QSettings settings;
  restoreGeometry(settings.value("mainwindow/geometry").toByteArray());
  // Asked for maximized, it stays so whatever size it had last time.
  if (startMaximized)
    setWindowState(windowState() | Qt::WindowMaximized);
  restoreState(settings.value("mainwindow/state").toByteArray(), 0);
  elementView->header()->restoreState(settings.value("mainwindow/elementview/header/state").toByteArray());
  parameterView->header()->restoreState(settings.value("mainwindow/parameterview/header/state").toByteArray());
  QMainWindow::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event) {
  // An evaluation that does not stop holds the program: closing ends it (the edits kept).
  if (evaluating && evaluationStuck)
    abandonEvaluation(1);
  // The window waits for an evaluation, which its busy dialog can stop.
  bool mayClose = false;
  if (!evaluating)
    saveAsked([&] { mayClose = maybeSave(); });
  if (!mayClose) {
    event->ignore();
    return;
  }
  // A full run that still goes would be ended by the exit, and its rows go with the run
  // directory: the question says so, and Cancel leaves the way to stop and export them.
  if (isRunning() && !currentTask && !autoExit &&
      QMessageBox::question(this, "Simulation running",
                            "A simulation is still running. Stop it and exit?\nThe rows it has written so far are "
                            "removed with its run directory when the editor exits. To keep them, choose Cancel, "
                            "interrupt the simulation and export its data.",
                            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Yes) {
    event->ignore();
    return;
  }
  // The run directory goes with the window: results never exported would be lost unasked.
  if (!mayRemoveUnexportedResults("which is removed when the editor exits")) {
    event->ignore();
    return;
  }
  QSettings settings;
  settings.setValue("mainwindow/geometry", saveGeometry());
  settings.setValue("mainwindow/state", saveState(0));
  settings.setValue("mainwindow/elementview/header/state", elementView->header()->saveState());
  settings.setValue("mainwindow/parameterview/header/state", parameterView->header()->saveState());
  event->accept();
}

void MainWindow::reportError(const QString &message) {
  exitOK = false;
  // The echo view has the HTML; a terminal and the status bar get file and line as text.
  const QString plain = plainMessage(message);
  statusBar()->showMessage(plain);
  std::cerr << plain.toStdString() << std::endl;
  if (collectFailures)
    reportedFailures << plain;
}

void MainWindow::saveAsked(const std::function<void()> &save) {
  struct Collecting {
      MainWindow &w;
      const bool before;
      ~Collecting() { w.collectFailures = before; }
  } collecting{*this, collectFailures};
  const QStringList outer = std::exchange(reportedFailures, QStringList());
  collectFailures = true;
  save();
  const QStringList failures = std::exchange(reportedFailures, outer);
  if (!failures.isEmpty())
    showWriteFailure(failures.join("\n"));
}

void MainWindow::showWriteFailure(const QString &message) {
  echoMessage("ERROR", message);
  if (!autoExit)
    QMessageBox::critical(this, "Save failed", message); // it says what became of the file
}

QStatusBar *MainWindow::getStatusBar() { return statusBar(); }
QTreeView *MainWindow::getElementView() { return elementView; }
QTreeView *MainWindow::getParameterView() { return parameterView; }

void MainWindow::expandToDepth(int depth) {
  QTreeView *view = elementView->hasFocus()     ? static_cast<QTreeView *>(elementView)
                    : parameterView->hasFocus() ? static_cast<QTreeView *>(parameterView)
                                                : nullptr;
  if (!view)
    return;
  // Setting the root again schedules one layout of all rows; until it runs, each expand and
  // collapse of the walk only records the state, instead of laying out the rows below it.
  view->setRootIndex(view->rootIndex());
  JorvakGUI::expandToDepth(view, view->currentIndex(), depth);
}

QString MainWindow::getProjectFilePath() const {
  const xercesc::DOMDocument *shown = loadingDoc ? loadingDoc : doc;
  return shown ? documentFile(shown) : QString();
}

QDir MainWindow::getProjectDir() const { return QFileInfo(getProjectFilePath()).absoluteDir(); }

}
