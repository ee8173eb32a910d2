// Runs: the project is preprocessed here and run by the installation's programs in the
// window's temporary directory, one program at a time; their output goes to the echo view.
#include "editor/mainwindow/mainwindow.h"
#include "editor/mainwindow/editor_application.h"
#include "xmlhelper/out_of_memory.h"
#include "editor/mainwindow/safe_write.h"
#include "editor/core/plain_message.h"
#include "editor/core/plain_parser.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/element.h"
#include "editor/core/project.h"
#include "editor/core/settings.h"
#include "editor/core/solver.h"
#include "editor/core/namespaces.h"
#include "xmlhelper/xml_file_lock.h"
#include "editor/trees/element_tree_model.h"
#include "editor/trees/views.h"
#include "editor/mainwindow/echo_view.h"
#include "editor/mainwindow/run_evaluation.h"
#include "editor/mainwindow/window_placement.h"
#include "editor/dialogs/file_dialogs.h"
#include "editor/dialogs/results/linear_system_analysis_dialog.h"
#include "editor/dialogs/results/state_table_dialog.h"
#include "preprocessor/preprocess.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/message_streams.h"
#include <algorithm>
#include <climits>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <new>
#include <boost/filesystem/operations.hpp>
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMText.hpp>

namespace bfs = boost::filesystem;
using namespace xercesc;

namespace JorvakGUI {

namespace {

QString program(const char *name) { return QString::fromStdString((MainWindowInterface::getInstallPath() / "bin" / name).string()); }

// The FMU archives in the run directory.
QStringList madeFMUs(const bfs::path &dir) {
  QStringList paths;
  const QDir d(QString::fromStdString(dir.string()));
  for (const QString &name : d.entryList({"*.fmu"}, QDir::Files))
    paths << d.absoluteFilePath(name);
  return paths;
}

// The files a full run leaves, removed before the next one starts: a failed run must not
// pass the previous results off as its own.
const char *const runResults[] = {"statetable.asc", "statevector.asc", "linear_system_analysis.h5", "inputtable.asc",
                                  "outputtable.asc"};

}

QStringList MainWindow::messageArguments() const {
  // Each stream of the runner: on the terminal (--autoExit) plain text, as the runner writes it
  // by itself (without its terminal escapes); in the echo view a span of its class.
  static const struct {
      const char *name, *terminalChannel, *terminalPrefix, *echoClass;
  } streams[] = {
    {"info", "--stdout", "Info: ", "JORVAKGUI_INFO"},
    {"warn", "--stderr", "Warn: ", "JORVAKGUI_WARN"},
    {"debug", "--stdout", "Debug: ", "JORVAKGUI_DEBUG"},
    {"error", "--stderr", "", "JORVAKGUI_ERROR"},
    {"depr", "--stderr", "Depr: ", "JORVAKGUI_DEPRECATED"},
  };
  const bool terminal = process.processChannelMode() == QProcess::ForwardedChannels;
  QStringList arguments;
  for (const auto &s : streams) {
    if (!*debugStreamActive && QLatin1String(s.name) == QLatin1String("debug"))
      continue;
    const QString name(s.name);
    if (terminal)
      arguments << s.terminalChannel << name + "~" + s.terminalPrefix + "~";
    else
      arguments << "--stdout" << name + "~<span class=\"" + s.echoClass + "\">~</span>";
  }
  return arguments << "--stderr" << "status~~\n";
}

bool MainWindow::mayStart() {
  if (isEvaluating()) {
    statusBar()->showMessage("An evaluation is still running; wait for its end or stop it.");
    return false;
  }
  if (process.state() == QProcess::NotRunning)
    return true;
  statusBar()->showMessage("A program is still running; wait for its end or interrupt it.");
  return false;
}

void MainWindow::simulate() {
  if (!mayStart() || !mayRemoveUnexportedResults("which the new run removes"))
    return;
  statusBar()->showMessage(tr("Simulate"));
  jorvakxml(0);
}

void MainWindow::refresh() {
  // The preview that goes is of the model before this change: it gives way to this one.
  if (currentTask && !evaluating && (runEvaluation || process.state() != QProcess::NotRunning)) {
    runAgainTask = 1;
    if (runSuperseded)
      return;
    runSuperseded = true;
    statusBar()->showMessage("The model changed: its preview starts once the one before has stopped.");
    if (runEvaluation)
      supersedeRunEvaluation();
    else
      process.kill();
    return;
  }
  if (!mayStart())
    return;
  // A preview of a file changed on disk would run the window's stale copy: the user says first.
  if (!diskChangesToOffer().isEmpty()) {
    QTimer::singleShot(0, this, [this] {
      if (!offerDiskChanges())
        refresh();
    });
    return;
  }
  statusBar()->showMessage(tr("Refresh"));
  jorvakxml(1);
}

void MainWindow::enableResultActions(bool enable) {
  for (QAction *a : {actionGlimra, actionPlotrana, actionLinearSystemAnalysis, actionStateTable, actionSaveDataAs,
                     actionSaveJorvakH5DataAs, actionSaveGlimraDataAs, actionSaveStateVectorAs, actionSaveStateTableAs,
                     actionSaveLinearSystemAnalysisAs})
    if (a)
      a->setEnabled(enable);
}

std::shared_ptr<DOMDocument> MainWindow::runCopy(const std::shared_ptr<Plexary::DOMParser> &of) {
  std::shared_ptr<DOMDocument> copy = (of ? of : parser)->createDocument();
  copy->setDocumentURI(doc->getDocumentURI());
  auto *root = static_cast<DOMElement *>(copy->importNode(doc->getDocumentElement(), true));
  copy->appendChild(root);
  PlainParser::copyLineNumbers(doc->getDocumentElement(), root);
  project->processIDAndHref(root);
  return copy;
}

void MainWindow::startProgram(const QString &name, const QStringList &arguments) {
  runStopped = false;
  process.setWorkingDirectory(QString::fromStdString(uniqueTempDir.string()));
  if (process.processChannelMode() == QProcess::ForwardedChannels) {
    // The echo view's HTML form of located errors is the editor's; a terminal gets file:line.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("PLEXARY_ERROROUTPUT");
    process.setProcessEnvironment(environment);
  }
  process.start(name, arguments, QIODevice::ReadWrite);
}

void MainWindow::runFailed(const QString &error, bool stopped) {
  exitOK = false;
  // The error is text but for the locations of a located error, which link to the model.
  const QString html = QString::fromStdString(Plexary::escapeHTMLMessage(error.toStdString()));
  // One message a line, as echoMessage writes them.
  echoView->addOutputText(QString("<span class=\"JORVAKGUI_") + (stopped ? "WARN" : "ERROR") + "\">" + html + "</span>" +
                          (html.endsWith('\n') ? "" : "\n"));
  echoView->updateOutput(true);
  enableRunActions();
  const QString plain = plainMessage(error);
  statusBar()->showMessage(plain);
  std::cerr << plain.toStdString() << std::endl;
  const RunKind kind = runKind;
  // A located failure is marked in the model as the runner's refusals are.
  if (kind != RunKind::fmu && !stopped && html.contains("PLEXARY_ERROROUTPUT"))
    takeRunReport(html);
  runKind = RunKind::none;
  showRunOutcome(kind, false);
}

void MainWindow::enableRunActions() {
  actionSimulate->setEnabled(true);
  actionRefresh->setEnabled(true);
  actionDebug->setEnabled(true);
}

namespace {
QString runName(int kind) {
  const char *const names[] = {"", "Simulation", "Preview", "Debug run", "FMU creation"};
  return names[kind];
}
}

void MainWindow::echoMessage(const char *kind, const QString &text) {
  // One message a line, its line end after the span, as the runners write theirs.
  const QString line = text.endsWith('\n') ? text.left(text.size() - 1) : text;
  echoView->addOutputText(QString("<span class=\"JORVAKGUI_") + kind + "\">" + line.toHtmlEscaped() + "</span>\n");
  echoView->updateOutput(true);
}

QString MainWindow::getRunFailureNote() const { return runFailureNote ? runFailureNote->text() : QString(); }

void MainWindow::showRunOutcome(RunKind kind, bool success) {
  if (kind == RunKind::none)
    return;
  // Restored changes held unevaluated refuse every preview before it starts: none ran, and
  // none failed.
  const bool notRun = !success && kind == RunKind::preview && evaluationHeld;
  if (runFailureNote) {
    runFailureNote->setText(success  ? QString()
                            : notRun ? QString("Preview not run: see the echo view.")
                                     : runName(static_cast<int>(kind)) + (runStopped ? " stopped" : " failed") +
                                         ": see the echo view.");
    runFailureNote->setVisible(!success);
  }
  // Only a preview draws the picture: only a preview's outcome says whether it is current.
  if (kind == RunKind::preview)
    showStaleViewNote(!success, notRun);
  runStopped = false;
}

void MainWindow::jorvakxml(int task) {
  currentTask = task != 0;
  // This run is the one that was to follow.
  if (runAgainTask == task)
    runAgainTask = -1;
  runKind = currentTask ? RunKind::preview : RunKind::simulation;
  const QString flatFile = QString::fromStdString((uniqueTempDir / "Project.flat.jvkx").string());
  actionSimulate->setEnabled(false);
  actionRefresh->setEnabled(false);
  if (!currentTask) {
    for (QAction *a : {actionSaveDataAs, actionSaveJorvakH5DataAs, actionSaveGlimraDataAs, actionSaveStateVectorAs,
                       actionSaveStateTableAs, actionSaveLinearSystemAnalysisAs, actionLinearSystemAnalysis})
      a->setEnabled(false);
    actionGlimra->setEnabled(true);
    actionPlotrana->setEnabled(true);
  }
  echoView->clearOutput();
  echoView->setDebugMode(false);
  setDebugStreamActive(echoView->getEnableDebug());

  try {
    // Refused at once, not after copying the whole model.
    refuseHeldEvaluation();
    if (quitting)
      throw std::runtime_error("The editor is ending: no evaluation starts.");
    // The copy is the evaluation's own, and so is its parser: the model's documents and the
    // window's parser stay with this thread.
    if (!runParser)
      runParser = Plexary::DOMParser::create(uniqueTempDir / ".jorvakxml.catalog.xml",
                                             getInstallPath() / "share" / "plexary" / "schema" / "jorvakxml.grammars");
    runEvaluation = std::make_unique<RunEvaluation>(runCopy(runParser), project ? project->getEvaluator() : "octave",
                                                    flatFile.toStdString());
  } catch (...) {
    runEvaluation.reset();
    runFailed(runCopyFailure());
    return;
  }
  evaluationStuck = false;
  RunEvaluation *run = runEvaluation.get();
  connect(run->thread(), &QThread::finished, this, [this, run] {
    if (runEvaluation.get() == run)
      runEvaluated();
  });
  if (!run->start(evaluationStackBytes)) {
    runEvaluation.reset();
    runFailed(noThreadText(getProjectFilePath()));
    return;
  }
  runEvaluationWait = new EvaluationWait(
    "Evaluating the model " + QFileInfo(getProjectFilePath()).fileName(),
    {[this] {
       runEvaluationStopped = true;
       if (runEvaluation)
         runEvaluation->interrupt();
     },
     [this] { evaluationStuck = true; }, [this] { abandonEvaluation(1); },
     [this] {
       const Plexary::Preprocess::Progress p = runEvaluation ? runEvaluation->progress() : Plexary::Preprocess::Progress{0, 0};
       // The expanded model's XML elements: many to one element of the model.
       return EvaluationProgress{p.done, p.total, "XML elements"};
     }},
    true, this);
  runEvaluationWait->setObjectName("runEvaluationWait");
  runEvaluationWait->hide();
  // Most evaluations end at once: the wait shows only for one that does not.
  QTimer::singleShot(busyDelayMs, runEvaluationWait, [this] {
    statusBar()->addPermanentWidget(runEvaluationWait);
    runEvaluationWait->show();
  });
}

void MainWindow::scheduleRunAgain() {
  if (runAgainTask >= 0)
    QTimer::singleShot(0, this, [this] { startRunAgain(); });
}

void MainWindow::startRunAgain() {
  if (quitting)
    runAgainTask = -1;
  if (runAgainTask < 0 || evaluating || yielding || runEvaluation || process.state() != QProcess::NotRunning)
    return;
  const int task = runAgainTask;
  runAgainTask = -1;
  runSafely(task ? "Refresh" : "Simulate", [this, task] {
    if (task)
      refresh();
    else
      simulate();
  });
}

void MainWindow::runEvaluated() {
  std::unique_ptr<RunEvaluation> run = std::move(runEvaluation);
  if (!run)
    return;
  run->wait(ULONG_MAX);
  runInterrupts.stop();
  evaluationStuck = false;
  delete runEvaluationWait;
  runEvaluationWait = nullptr;
  const bool stopped = runEvaluationStopped && run->failure();
  runEvaluationStopped = false;
  if (runSuperseded) {
    // Of an older model: nothing of it is shown; the newer run follows.
    runSuperseded = false;
    runKind = RunKind::none;
    enableRunActions();
    scheduleRunAgain();
    return;
  }
  QString error;
  if (run->failure()) {
    try {
      std::rethrow_exception(run->failure());
    } catch (...) {
      // Stopped, no value was refused: the interpreter's interrupt, without a place.
      error = stopped ? stoppedEvaluationText() : runCopyFailure();
    }
  }
  const Plexary::Preprocess::Progress reached = run->reached();
  const QString systemName = run->systemName();
  const QString flatFile = QString::fromStdString((uniqueTempDir / "Project.flat.jvkx").string());
  if (!error.isEmpty()) {
    // Stopped, the interrupt is the evaluation's own word; what it means for the window
    // follows on a line of its own, and the status line keeps it.
    runStopped = stopped;
    runFailed(error, stopped);
    if (stopped) {
      const QString said =
        runName(static_cast<int>(currentTask ? RunKind::preview : RunKind::simulation)) + " stopped at element " +
        QString::number(std::min(reached.done, reached.total)) + " of " + QString::number(reached.total) +
        " of the expanded model while evaluating it: " +
        (currentTask ? "the model is shown unevaluated and the 3D view keeps its last picture"
                     : "the simulation did not start") +
        "; the model and its unsaved changes stay as they are. " +
        (currentTask ? "Press Refresh to evaluate it again." : "Simulate starts it again.");
      echoMessage("WARN", said);
      statusBar()->showMessage(said);
      std::cerr << said.toStdString() << std::endl;
    }
    scheduleRunAgain();
    return;
  }
  // An evaluation of many elements said as much: shown in parts while the runner starts.
  echoView->updateOutputInSlices(true);
  if (quitting) {
    // Ended in time, but the editor ends: no runner starts.
    runKind = RunKind::none;
    enableRunActions();
    return;
  }
  if (!currentTask) {
    runSystemName = systemName;
    resultsUnexported = false;
    boost::system::error_code ec;
    for (const char *f : runResults)
      bfs::remove(uniqueTempDir / f, ec);
    for (const char *suffix : {".jvkh5", ".glmrx", ".glmrh5"})
      bfs::remove(uniqueTempDir / (systemName.toStdString() + suffix), ec);
  }

  QStringList arguments;
  if (currentTask)
    arguments << "--stopafterfirststep";
  else {
    arguments << "--savestatetable";
    if (Settings::boolValue(Settings::saveStateVector))
      arguments << "--savefinalstatevector";
  }
  arguments << messageArguments();
  // Modules come only from the configured search path (the runner reads it): the current
  // directory is no place to load libraries from.
  arguments << flatFile;
  startProgram(program("jorvakflatxml"), arguments);
}

QString MainWindow::stoppedEvaluationText() {
  // The interpreter's message ends with the interrupt's name; its traceback says nothing of
  // the model.
  QString message, of;
  try {
    throw;
  } catch (const Plexary::DOMEvalException &e) {
    message = QString::fromStdString(e.getMessage());
    // The file it evaluated when it was stopped.
    if (!e.getLocationStack().empty())
      of = " of " + QString::fromStdString(Plexary::X() % e.getLocationStack().front().getURI());
  } catch (const std::exception &e) {
    message = QString::fromStdString(e.what());
  } catch (...) {
  }
  const QStringList lines = message.split('\n', Qt::SkipEmptyParts);
  const QString last = lines.isEmpty() ? QString() : lines.back().trimmed();
  return "The evaluation" + of + " was stopped" + (last.isEmpty() ? QString(".") : " (" + last + ").");
}

QString MainWindow::runCopyFailure() const {
  // A model's error says where it is; a failure of the memory or of the XML library needs
  // the project named.
  const QString project = getProjectFilePath();
  try {
    throw;
  } catch (const std::bad_alloc &e) {
    return "The run of the project " + project +
           " cannot be prepared: " + QString::fromStdString(Plexary::outOfMemoryMessage(e, "editor"));
  } catch (const Plexary::DOMEvalException &e) {
    // An evaluator's message (an undefined name) says what, not which element and field.
    return withPlace(e);
  } catch (const std::exception &e) {
    const QString text = QString::fromStdString(e.what());
    return text.isEmpty() ? "The run of the project " + project + " cannot be prepared: unknown error." : text;
  } catch (...) {
    const QString failure = currentFailure();
    return "The run of the project " + project + " cannot be prepared: " + failure + (failure.endsWith('.') ? "" : ".");
  }
}

bool MainWindow::writeRunCopy(const QString &file) {
  try {
    // With its location data, so that the messages name the model's own files and lines.
    Plexary::DOMParser::serialize(runCopy().get(), file.toStdString());
    return true;
  } catch (...) {
    runFailed(runCopyFailure());
  }
  return false;
}

void MainWindow::debug() {
  if (!mayStart())
    return;
  currentTask = false;
  runKind = RunKind::debug;
  const QString file = QString::fromStdString((uniqueTempDir / "Project.jvkx").string());
  if (!writeRunCopy(file))
    return;
  QStringList arguments{"--stopafterfirststep"};
  arguments << messageArguments();
  arguments << file;
  echoView->clearOutput();
  echoView->setDebugMode(true);
  startProgram(program("jorvakxml"), arguments);
  statusBar()->showMessage(tr("Debug model"));
}

void MainWindow::createFMU() {
  if (!mayStart())
    return;
  const QFileInfo projectInfo(getProjectFilePath());
  CreateFMUDialog dialog(projectInfo.absolutePath() + "/" + projectInfo.completeBaseName() + ".fmu");
  if (dialog.exec() != QDialog::Accepted || dialog.getFileName().isEmpty())
    return;
  createFMU(dialog.getFileName(), dialog.cosim(), dialog.nocompress());
}

void MainWindow::createFMU(const QString &target, bool cosim, bool nocompress) {
  if (!mayStart() || target.isEmpty())
    return;
  if (QFileInfo::exists(target) &&
      QMessageBox::question(this, "Replace file", "A file named " + target + " already exists. Do you want to replace it?",
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) != QMessageBox::Yes)
    return;
  currentTask = false;
  runKind = RunKind::fmu;
  // The creator carries the files the model reads relative to the model's own folder, so the
  // copy it reads (with the window's unsaved edits) lies beside the project; a folder this
  // user cannot write gets it in the run directory (a model without such files needs no more).
  removeFMUInput();
  const QFileInfo projectInfo(getProjectFilePath());
  const QString inputPrefix = "." + projectInfo.fileName() + ".fmu-";
  // Those of editors that ended before their creator did (killed) go now.
  const QDir projectFolder = projectInfo.absoluteDir();
  for (const QString &name : projectFolder.entryList({inputPrefix + "*.jvkx"}, QDir::Files | QDir::Hidden)) {
    bool isNumber = false;
    const qint64 pid = name.mid(inputPrefix.size(), name.size() - inputPrefix.size() - 5).toLongLong(&isNumber);
    if (isNumber && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      fmuInput = projectFolder.absoluteFilePath(name);
      removeFMUInput();
    }
  }
  fmuInput = projectFolder.absoluteFilePath(inputPrefix + QString::number(QCoreApplication::applicationPid()) + ".jvkx");
  if (!QFileInfo(projectInfo.absolutePath()).isWritable())
    fmuInput.clear();
  const QString file = fmuInput.isEmpty() ? QString::fromStdString((uniqueTempDir / "Project.jvkx").string()) : fmuInput;
  if (!writeRunCopy(file)) {
    removeFMUInput();
    return;
  }
  QStringList arguments;
  if (cosim)
    arguments << "--cosim";
  if (nocompress)
    arguments << "--nocompress";
  arguments << file;
  echoView->clearOutput();
  echoView->setDebugMode(false);
  fmuFileName = target;
  // A stale FMU of an earlier creation must not pass for this one's.
  for (const QString &stale : madeFMUs(uniqueTempDir))
    QFile::remove(stale);
  startProgram(program("jorvakCreateFMU"), arguments);
  statusBar()->showMessage(tr("Create FMU"));
}

void MainWindow::removeFMUInput() {
  if (fmuInput.isEmpty())
    return;
  // Its lock file too: no other program writes a file named after this editor's process.
  QFile::remove(fmuInput);
  QFile::remove(QString::fromStdString(Plexary::XMLFileLock::lockFileName(QFile::encodeName(fmuInput).toStdString()).string()));
  fmuInput.clear();
}

void MainWindow::processFinished(int exitCode, QProcess::ExitStatus exitStatus) {
  if (runSuperseded) {
    // A preview of an older model, ended for the newer one's: nothing of it is said.
    runSuperseded = false;
    process.readAllStandardOutput();
    process.readAllStandardError();
    runKind = RunKind::none;
    runStopped = false;
    enableRunActions();
    scheduleRunAgain();
    return;
  }
  updateEchoView();
  removeFMUInput();
  if (runKind == RunKind::fmu)
    updateStatus(); // its last errors
  else
    takeRunReport();
  const RunKind kind = runKind;
  runKind = RunKind::none;
  const bool success = exitStatus == QProcess::NormalExit && exitCode == 0;
  const QString programName = QFileInfo(process.program()).fileName();
  // A run that failed, the preview included, makes the editor's own exit status a failure:
  // with --autoExit that status is all a caller sees of the run.
  if (!success) {
    exitOK = false;
    // Said even when the program had its own message: a crash leaves none.
    echoMessage("ERROR", runName(static_cast<int>(kind)) + (runStopped ? " stopped: " : " failed: ") + programName +
                           (exitStatus == QProcess::CrashExit ? " ended abnormally."
                                                               : " ended with status " + QString::number(exitCode) + "."));
  }
  // A full run the user stopped wrote its rows up to the stop: they can be exported, and
  // quitting asks about them as about a finished run's.
  const auto inRunDirectory = [this](const std::string &name) {
    return QFileInfo::exists(QString::fromStdString((uniqueTempDir / name).string()));
  };
  if (kind == RunKind::simulation && runStopped && !success && inRunDirectory(runSystemName.toStdString() + ".jvkh5")) {
    resultsUnexported = true;
    for (QAction *a : {actionSaveDataAs, actionSaveJorvakH5DataAs, actionSaveGlimraDataAs})
      a->setEnabled(true);
    const bool table = inRunDirectory("statetable.asc");
    actionSaveStateTableAs->setEnabled(table);
    actionStateTable->setEnabled(table);
  }
  if (currentTask) {
    if (auto *element = dynamic_cast<Element *>(elementModel->getItem(elementView->currentIndex())->getItemData()))
      highlightObject(element->getID());
  } else if (exitStatus == QProcess::CrashExit) {
  } else if (kind == RunKind::fmu) {
    // The creator names the archive after the model's system.
    const QStringList fmus = madeFMUs(uniqueTempDir);
    const QString made = fmus.size() == 1 ? fmus.front() : QString();
    // The user's file is replaced only by a finished FMU, whole (the old one stays until then).
    QString reason;
    if (success && QFileInfo::exists(made))
      reason = QString::fromStdString(copyFileSafely(QFile::encodeName(made).toStdString(), QFile::encodeName(fmuFileName).toStdString()));
    if (!success || !QFileInfo::exists(made) || !reason.isEmpty()) {
      exitOK = false;
      const QString failed = "Failed to create the FMU " + fmuFileName + (reason.isEmpty() ? "" : ": " + reason) + ".";
      if (success)
        echoMessage("ERROR", failed);
      showRunOutcome(kind, false);
      statusBar()->showMessage(failed);
      std::cerr << failed.toStdString() << std::endl;
      actionSimulate->setEnabled(true);
      actionRefresh->setEnabled(true);
      actionDebug->setEnabled(true);
      return;
    }
    // The creator names the archive of the run directory, which goes at the exit.
    echoMessage("INFO", "Wrote the FMU " + QFileInfo(fmuFileName).absoluteFilePath() + ".");
  } else if (success) {
    const bool stateVector = Settings::boolValue(Settings::saveStateVector);
    if (kind == RunKind::simulation) {
      resultsUnexported = true;
      const QString where = "The results of this run are in " + QString::fromStdString(uniqueTempDir.string()) +
                            ", which is removed when the editor exits: export what you want to keep.";
      echoMessage("INFO", where);
    }
    if (kind == RunKind::simulation && Settings::boolValue(Settings::autoExport))
      saveDataTo(Settings::stringValue(Settings::autoExportDir), true);
    for (QAction *a : {actionSaveDataAs, actionSaveStateTableAs, actionStateTable, actionSaveJorvakH5DataAs,
                       actionSaveGlimraDataAs})
      a->setEnabled(true);
    actionSaveStateVectorAs->setEnabled(stateVector);
    const bool analyzer = project && project->getSolver() &&
                          project->getSolver()->getXMLType().second == "LinearSystemAnalyzer";
    actionSaveLinearSystemAnalysisAs->setEnabled(analyzer);
    actionLinearSystemAnalysis->setEnabled(analyzer);
  }
  actionSimulate->setEnabled(true);
  actionRefresh->setEnabled(true);
  actionDebug->setEnabled(true);
  showRunOutcome(kind, success);
  statusBar()->showMessage(success ? tr("Ready") : getRunFailureNote());
  scheduleRunAgain();
}

void MainWindow::processError(QProcess::ProcessError error) {
  // A program that never started sends no finished signal: report it and free the actions.
  if (error != QProcess::FailedToStart)
    return;
  runFailed("Cannot start " + process.program().toHtmlEscaped() + ": " + process.errorString().toHtmlEscaped());
}

void MainWindow::updateEchoView() {
  const QByteArray out = process.readAllStandardOutput();
  if (out.isEmpty())
    return;
  // The runners write the spans they were asked for; the FMU creator writes plain text. Its
  // archive in the run directory is not the file the user asked for (which is named once it
  // is written): that line is left out.
  if (runKind == RunKind::fmu) {
    const QString archive = "Created " + QString::fromStdString(uniqueTempDir.string()) + "/";
    QStringList lines = QString::fromUtf8(out).split('\n');
    lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(archive); }), lines.end());
    const QString shown = lines.join('\n');
    if (!shown.trimmed().isEmpty())
      echoMessage("INFO", shown);
    return;
  }
  QString shown = QString::fromUtf8(out);
  // The preview runs the system under a name of its own: its messages name the model's.
  if (currentTask && project && project->getDynamicSystemSolver()) {
    const QString name = project->getDynamicSystemSolver()->getName().toHtmlEscaped();
    for (const char *quote : {"\"", "&quot;"})
      shown.replace(QString("DynamicSystemSolver ") + quote + "JVK_tmp" + quote,
                    QString("DynamicSystemSolver ") + quote + name + quote);
  }
  echoView->addOutputText(shown);
  echoView->updateOutput(true);
}

void MainWindow::updateStatus() {
  // The FMU creator has no status line: what it writes there are its errors.
  if (runKind == RunKind::fmu) {
    const QByteArray err = process.readAllStandardError();
    if (!err.isEmpty())
      echoMessage("ERROR", QString::fromUtf8(err));
    return;
  }
  if (statusTime.isValid() && statusTime.elapsed() < 250)
    return;
  statusTime.restart();
  QByteArray err = process.readAllStandardError();
  if (err.isEmpty())
    return;
  err.chop(1);
  const int line = err.lastIndexOf('\n');
  statusBar()->showMessage(QString::fromUtf8(line < 0 ? err : err.mid(line + 1)));
}

void MainWindow::interrupt() {
  // Nothing to stop: the echo view keeps what the last run said.
  if (!isRunning())
    return;
  if (runEvaluation) {
    stopRunEvaluation();
    return;
  }
  runStopped = true;
  // What the run said up to here stays: its warnings may say why it had to be stopped.
  echoView->addOutputText("<span class=\"JORVAKGUI_WARN\">Simulation interrupted</span>\n");
  echoView->updateOutput(true);
  process.terminate();
  // A run that was stopped (SIGSTOP, a debugger) would keep the request pending until it goes
  // on: it goes on now, to end.
  if (const qint64 pid = process.processId(); pid > 0)
    ::kill(static_cast<pid_t>(pid), SIGCONT);
}

void MainWindow::kill() {
  if (!isRunning())
    return;
  if (runEvaluation) {
    stopRunEvaluation();
    return;
  }
  runStopped = true;
  echoView->addOutputText("<span class=\"JORVAKGUI_WARN\">Simulation killed</span>\n");
  echoView->updateOutput(true);
  process.kill();
}

QString MainWindow::getRunSystemName() const {
  if (!runSystemName.isEmpty())
    return runSystemName;
  return project && project->getDynamicSystemSolver() ? project->getDynamicSystemSolver()->getName() : QString();
}

void MainWindow::glimra() {
  const QString file = QString::fromStdString(uniqueTempDir.string()) + "/" + getRunSystemName() + ".glmrx";
  if (QFileInfo::exists(file))
    QProcess::startDetached(program("glimra"), {file});
}

void MainWindow::plotrana() {
  const QString file = QString::fromStdString(uniqueTempDir.string()) + "/" + getRunSystemName() + ".jvkh5";
  if (!QFileInfo::exists(file))
    return;
  // Placed by the editor: a window manager would put it over the editor's menu bar.
  const QScreen *on = screen();
  const QRect place = besideTheEditor(frameGeometry(), geometry(),
                                      menuBar()->mapToGlobal(QPoint(0, menuBar()->height() - 1)).y(),
                                      on ? on->availableGeometry() : geometry(), QSize(1000, 600));
  QProcess::startDetached(program("plotrana"), {"-qwindowgeometry", x11Geometry(place), file});
}

void MainWindow::xmlHelp(const QString &) {
  QString vocabulary = QString::fromStdString(JORVAKXML.getNamespaceURI());
  vocabulary.replace(QRegularExpression("[:/.]"), "_");
  const bfs::path page = getInstallPath() / "share" / "plexary" / "doc" / vocabulary.toStdString() / "jorvakxml.html";
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page.string())));
}

void MainWindow::linearSystemAnalysis() {
  if (!QFileInfo::exists(QString::fromStdString((uniqueTempDir / "linear_system_analysis.h5").string())) ||
      !QFileInfo::exists(QString::fromStdString((uniqueTempDir / "statetable.asc").string())))
    return;
  if (!linearSystemAnalysisDialog) {
    linearSystemAnalysisDialog = new LinearSystemAnalysisDialog(this);
    connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), linearSystemAnalysisDialog,
            [d = linearSystemAnalysisDialog] { d->updateWidget(); });
  }
  linearSystemAnalysisDialog->updateWidget();
  linearSystemAnalysisDialog->show();
}

void MainWindow::showStateTable() {
  if (!QFileInfo::exists(QString::fromStdString((uniqueTempDir / "statetable.asc").string())))
    return;
  if (!stateTableDialog) {
    stateTableDialog = new StateTableDialog(this);
    connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), stateTableDialog,
            [d = stateTableDialog] { d->updateWidget(); });
  }
  stateTableDialog->updateWidget();
  stateTableDialog->show();
}


}
