// Construction and teardown of the main window, its menus and views, and the interface the
// model uses.
#include "editor/mainwindow/mainwindow.h"
#include "editor/core/file_item_data.h"
#include "editor/core/project.h"
#include "editor/core/utils.h"
#include "editor/core/element.h"
#include "editor/core/parameter.h"
#include "editor/trees/element_tree_model.h"
#include "editor/trees/file_tree_model.h"
#include "editor/trees/parameter_tree_model.h"
#include "editor/trees/views.h"
#include "editor/mainwindow/temp_directory.h"
#include "xmlhelper/dom.h"
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <boost/filesystem/operations.hpp>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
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
  mw = this;

  configPath = qEnvironmentVariable("HOME") + "/.config/jorvak-suite/";
  try {
    uniqueTempDir = makeUniqueTempDirectory();
    const bfs::path catalog = uniqueTempDir / ".jorvakxml.catalog.xml";
    dumpCatalog(catalog);
    // The installation's compiled schemas serve when the catalog is the runner's own.
    parser = Plexary::DOMParser::create(catalog, getInstallPath() / "share" / "plexary" / "schema" / "jorvakxml.grammars");
  } catch (...) {
    // No destructor runs for a window that was not built: leave nothing behind.
    boost::system::error_code ec;
    if (!uniqueTempDir.empty())
      bfs::remove_all(uniqueTempDir, ec);
    serializer->release();
    mw = nullptr;
    throw;
  }

  buildViews();
  buildMenus();
  statusBar();

  if (arguments.contains("--maximized"))
    showMaximized();

  const QString file = projectFileArgument(arguments);
  if (arguments.contains("--autoExit")) {
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    auto *timer = new QTimer(this);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, [this, timer] {
      if (process.state() != QProcess::NotRunning)
        return;
      timer->stop();
      if (!close())
        timer->start(100);
    });
    timer->start();
  }
  if (file.isEmpty() || !loadProject(QDir::current().absoluteFilePath(file), true))
    newProject();

  statusTime.start();
  setWindowIcon(QIcon(getIconPath() + "/jorvakgui.svg"));
}

MainWindow::~MainWindow() {
  process.waitForFinished(-1);
  if (process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0)
    exitOK = false;
  boost::system::error_code ec;
  bfs::remove_all(uniqueTempDir, ec);
  bfs::remove(".Project.jvkx", ec);
  emptyTrees();
  if (ownDocument)
    ownDocument->release();
  else if (doc)
    plainParser.releaseDocument(doc);
  serializer->release();
  if (mw == this)
    mw = nullptr;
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
    } else if (info.exists())
      return a;
  }
  return QString();
}

void MainWindow::buildViews() {
  elementModel = new ElementTreeModel(this);
  elementView = new ElementView;
  elementView->setModel(elementModel);
  elementView->header()->resizeSection(0, 250);
  parameterModel = new ParameterTreeModel(this);
  parameterView = new ParameterView;
  parameterView->setModel(parameterModel);
  parameterView->header()->resizeSection(0, 200);
  fileModel = new FileTreeModel(this);
  fileView = new FileView;
  fileView->setModel(fileModel);
  fileView->header()->resizeSection(0, 200);
  connect(elementView->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current) { updateParameterTree(current); });
  connect(elementView, &QTreeView::pressed, this, &MainWindow::elementViewClicked);
  connect(parameterView, &QTreeView::pressed, this, &MainWindow::parameterViewClicked);
  auto *splitter = new QSplitter(Qt::Vertical);
  splitter->addWidget(elementView);
  splitter->addWidget(parameterView);
  splitter->addWidget(fileView);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  splitter->setStretchFactor(2, 1);
  setCentralWidget(splitter);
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

void MainWindow::updateParameterTree(const QModelIndex &current) {
  parameterModel->removeRows(0, parameterModel->rowCount());
  if (!current.isValid())
    return;
  TreeItemData *data = elementModel->getItem(current)->getItemData();
  if (auto *container = dynamic_cast<ContainerItemData *>(data))
    data = container->getElement();
  auto *item = dynamic_cast<EmbedItemData *>(data);
  if (!item)
    return;
  parameterModel->showLevelsOf(item);
  parameterView->expandAll();
}

void MainWindow::buildMenus() {
  QMenu *menu = menuBar()->addMenu("&File");
  menu->addAction("New", this, [this] { newProject(); });
  menu->addAction("Open...", this, [this] { loadProject(); });
  menu->addSeparator();
  actionSave = menu->addAction("Save", this, [this] {
    saveProject();
    for (int i = 0; i < static_cast<int>(files.size()); ++i)
      if (files[i]->getModified())
        saveReferencedFile(i);
  });
  actionSaveProject = menu->addAction("Save project only", this, [this] { saveProject(); });
  menu->addAction("Save project as...", this, [this] { saveProjectAs(); });
  menu->addSeparator();
  menu->addAction("E&xit", this, &QWidget::close);
}

void MainWindow::showEvent(QShowEvent *event) {
  QSettings settings;
  restoreGeometry(settings.value("mainwindow/geometry").toByteArray());
  restoreState(settings.value("mainwindow/state").toByteArray(), 0);
  elementView->header()->restoreState(settings.value("mainwindow/elementview/header/state").toByteArray());
  parameterView->header()->restoreState(settings.value("mainwindow/parameterview/header/state").toByteArray());
  QMainWindow::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event) {
  if (!maybeSave()) {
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
  statusBar()->showMessage(message);
  std::cerr << message.toStdString() << std::endl;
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
