// Parameter evaluation in the editor's process: the parameters visible at an item, level by
// level (the Embed parents outermost first, then the item), and a text evaluated for every
// combination of the Array/Pattern counters.
#include "editor/mainwindow/mainwindow.h"
#include "editor/mainwindow/editor_application.h"
#include "editor/core/document_form.h"
#include "editor/core/embed_item_data.h"
#include "editor/core/file_item_data.h"
#include "editor/core/namespaces.h"
#include "editor/core/parameter.h"
#include "editor/core/plain_parser.h"
#include "editor/core/project.h"
#include "editor/mainwindow/ending_signals.h"
#include "editor/mainwindow/evaluation_wait.h"
#include "editor/mainwindow/run_evaluation.h"
#include "editor/mainwindow/temp_directory.h"
#include <boost/filesystem/operations.hpp>
#include <cstdio>
#include <cstdlib>
#include "preprocessor/eval.h"
#include "xmlhelper/dom.h"
#include <functional>
#include <iostream>
#include <limits>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {

// The evaluator named by the project, else by the document's root, else "octave".
std::string evaluatorName(Project *project, DOMDocument *doc) {
  if (project)
    return project->getEvaluator();
  return doc ? evaluatorNamedIn(doc, "octave") : std::string("octave");
}

std::string attribute(DOMElement *e, const char *name) {
  return e ? Plexary::X() % e->getAttribute(Plexary::X() % name) : std::string();
}

}

std::vector<std::string> MainWindow::counterNames(const ParameterLevels &levels) {
  std::vector<std::string> names;
  for (const auto &l : levels)
    if (!l.counterName.empty())
      names.push_back(l.counterName);
  return names;
}

MainWindowInterface::ParameterLevels MainWindow::updateParameters(EmbedItemData *item, bool exceptLatestParameter) {
  // The evaluator is this thread's from here on.
  yieldRunEvaluation();
  Project *shown = getProject();
  const std::string name = evaluatorName(shown, loadingDoc ? loadingDoc : doc);
  try {
    evaluator = Plexary::Eval::createEvaluator(name, &dependencies);
  } catch (const std::exception &e) {
    // An evaluator that cannot be had (an unknown name, a plug-in that does not load) is
    // reported; the literal evaluator stands in, so that nothing that evaluates finds none.
    reportError("An exception occurred in updateParameters: " + QString::fromStdString(e.what()));
    evaluator = Plexary::Eval::createEvaluator("xmlflat", &dependencies);
  }
  ParameterLevels levels;
  if (!item)
    return levels;
  std::vector<EmbedItemData *> chain = item->getEmbedItemParents();
  chain.push_back(item);
  DOMDocument *projectDoc = loadingDoc ? loadingDoc : doc;
  for (EmbedItemData *member : chain) {
    std::shared_ptr<DOMDocument> levelDoc = parser->createDocument();
    levelDoc->setDocumentURI(projectDoc->getDocumentURI());
    DOMElement *root = Plexary::wrapDocument(levelDoc.get())->createElement(PLEXARY % "Parameter");
    levelDoc->appendChild(root);
    int n = member->getNumberOfParameters();
    if (exceptLatestParameter && member == item && n > 0)
      --n;
    std::vector<DOMElement *> sources;
    for (int i = 0; i < n; ++i) {
      DOMElement *source = member->getParameter(i)->getXMLElement();
      sources.push_back(source);
      auto *copy = static_cast<DOMElement *>(Plexary::wrapDocument(levelDoc.get())->importNode(source, true));
      root->appendChild(copy);
      PlainParser::copyLineNumbers(source, copy);
      Plexary::wrapElement(copy)->setOriginalFilename(Plexary::wrapElement(source)->sourceOfElement());
    }
    try {
      // Validation replaces the root by a typed copy.
      Plexary::wrapDocument(levelDoc.get())->validate();
      root = levelDoc->getDocumentElement();
      ParameterLevel level;
      level.item = member;
      level.document = levelDoc;
      level.parameterElement = root;
      levels.push_back(level);
      DOMElement *wrapper = member->getEmbedXMLElement();
      const std::string counter = attribute(wrapper, "counterName");
      if (!counter.empty()) {
        Plexary::Value one = evaluator->create(1.0);
        evaluator->convertIndex(one, false);
        evaluator->addParam(counter, one);
        evaluator->addParam(counter + "_count", evaluator->create(1.0));
        levels.back().counterName = counter;
        levels.back().count = attribute(wrapper, "count");
        levels.back().onlyif = attribute(wrapper, "onlyif");
      }
      // One by one, so that a failure is reported at the parameter as the user wrote it (its
      // file, its place in the project), not at the validated copy. The evaluation thread
      // reads only the level's own document; the project's is read here.
      size_t k = 0;
      // The busy dialog's count (k is the work's own).
      std::atomic<size_t> evaluated{0};
      size_t children = 0;
      for (DOMElement *p = root->getFirstElementChild(); p; p = p->getNextElementSibling())
        ++children;
      try {
        // Most levels have no parameters: no thread for them.
        if (root->getFirstElementChild())
          evaluateAside(
            evaluator,
            [&] {
              for (DOMElement *p = root->getFirstElementChild(); p; p = p->getNextElementSibling(), evaluated = ++k) {
                if (Plexary::wrapElement(p)->getTagName() == PLEXARY % "evaluator")
                  continue;
                if (Plexary::wrapElement(p)->getTagName() == PLEXARY % "import")
                  evaluator->addImport(Plexary::Detail::textOf(Plexary::wrapElement(p)->getFirstTextChild()), p);
                else
                  evaluator->addParam(attribute(p, "name"), evaluator->eval(p));
              }
            },
            [&] { return EvaluationProgress{evaluated.load(), children, "parameters"}; });
      } catch (const Plexary::DOMEvalException &ex) {
        if (k < sources.size())
          throw Plexary::DOMEvalException(ex.getMessage(), sources[k]);
        throw;
      }
    } catch (const EvaluationHeld &e) {
      // Not evaluated yet, nothing failed: the status line says why.
      statusBar()->showMessage(QString::fromStdString(e.what()));
    } catch (const Plexary::DOMEvalException &e) {
      // Stopped, no parameter was wrong.
      reportError("An exception occurred in updateParameters: " +
                  (wasEvaluationStopped() ? stoppedEvaluationText() : withPlace(e)));
    } catch (const std::exception &e) {
      reportError("An exception occurred in updateParameters: " + QString::fromStdString(e.what()));
    } catch (...) {
      reportError("An unknown exception occurred in updateParameters.");
    }
  }
  return levels;
}

namespace {

// The wait for a long evaluation of the window's: a modal dialog, which stays until the
// evaluation has ended (its Stop, Escape and close ask to stop it).
class BusyDialog : public QDialog {
  public:
    BusyDialog(QWidget *parent, const QString &text, EvaluationWait::Calls calls) : QDialog(parent) {
      setObjectName("evaluationBusyDialog");
      setWindowTitle("Evaluation");
      setModal(true);
      auto *layout = new QVBoxLayout(this);
      wait = new EvaluationWait(text, std::move(calls), false);
      layout->addWidget(wait);
    }
    void reject() override { wait->stopPressed(); }

  private:
    EvaluationWait *wait = nullptr;
};

}

void MainWindow::supersedeRunEvaluation() {
  runSuperseded = true;
  runEvaluation->interrupt();
  // An interrupt ends one evaluation of the interpreter: asked again until the work has ended.
  runInterrupts.start(100);
}

void MainWindow::stopRunEvaluation() {
  runEvaluationStopped = true;
  runEvaluation->interrupt();
  runInterrupts.start(100);
}

void MainWindow::yieldRunEvaluation() {
  if (!runEvaluation || QThread::currentThread() != thread())
    return;
  // Ended already: the interpreter is this thread's again, and the end is handled from the
  // event loop as it would have been.
  if (runEvaluation->wait(0))
    return;
  if (runAgainTask < 0)
    runAgainTask = currentTask ? 1 : 0;
  supersedeRunEvaluation();
  const struct Yielding {
      bool &flag;
      explicit Yielding(bool &f) : flag(f) { flag = true; }
      ~Yielding() { flag = false; }
  } yielding_{yielding};
  QElapsedTimer waited;
  waited.start();
  while (!runEvaluation->wait(50) && waited.elapsed() < stopNoticeMs)
    runEvaluation->interrupt();
  if (!runEvaluation->wait(0)) {
    // Inside one long call of the interpreter: the window waits in a dialog, whose Stop then
    // ends the editor.
    QEventLoop loop;
    connect(runEvaluation->thread(), &QThread::finished, &loop, &QEventLoop::quit);
    BusyDialog busy(this,
                    "The evaluation of the last run does not stop: it is inside one long call of the interpreter, "
                    "which sees the request only when that call returns.",
                    {[] {}, [] {}, [this] { abandonEvaluation(1); }, {}});
    busy.show();
    if (!runEvaluation->wait(0))
      loop.exec();
  }
  runEvaluated();
  scheduleRunAgain();
}

void MainWindow::endRunEvaluation(int status, bool said) {
  if (!runEvaluation)
    return;
  quitting = true;
  // Asked to stop, an evaluation ends at the interpreter's next check; one that does not
  // within the bound never may.
  stopRunEvaluation();
  QElapsedTimer waited;
  waited.start();
  while (!runEvaluation->wait(50)) {
    runEvaluation->interrupt();
    if (waited.elapsed() > stopNoticeMs)
      abandonEvaluation(status);
  }
  if (said)
    runEvaluated();
}

void MainWindow::abandonEvaluation(int status) {
  // The evaluation thread cannot be ended, and it still uses the interpreter and the frames of
  // this thread that wait for it: no teardown may run (it would wait for the interpreter
  // without end). What the user would lose is written first, from documents the evaluation
  // does not read; the run directory goes as at any end.
  endedBySignal = true;
  bool kept = false;
  if (hasUnsavedChanges()) {
    if (hasTextsBeforeEvaluation) {
      // The evaluation reads the window's documents: the recovery comes from their texts.
      std::vector<std::pair<DOMDocument *, QString>> sources;
      for (const TextBeforeEvaluation &t : textsBeforeEvaluation) {
        DOMDocument *copy = plainParser.parseString(t.text, t.uri.toStdString());
        if (!copy)
          break;
        copy->setDocumentURI(Plexary::X() % t.uri.toStdString());
        sources.emplace_back(copy, t.file);
      }
      kept = sources.size() == textsBeforeEvaluation.size() && writeRecovery(sources);
    } else
      kept = writeRecovery();
  }
  std::cerr << "jorvakgui: the evaluation of model code did not end when asked to stop; the editor ends." << std::endl;
  if (kept) {
    // Restored, these changes are not evaluated again before the user mends them.
    recoveryLocks.note(recoveryFile(getProjectFilePath(), recoveryTag), recoveryFile(getProjectFilePath(), recoveryTag), true);
    std::cerr << "jorvakgui: the unsaved changes are kept in " << keptRecoveryText().toStdString()
              << "; the next start on the project offers to restore them." << std::endl;
  }
  // A recovery whose restore evaluated (one kept before its evaluation ever ran, or by an
  // older editor) is what did not end: it stays where it is, and its next offer restores it
  // without evaluating. The window was not modified yet, so nothing above wrote it.
  if (!recoverySource.isEmpty() && recoveryLocks.holds(recoverySource)) {
    recoveryLocks.note(recoverySource, recoverySource, true);
    std::cerr << "jorvakgui: the unsaved changes being restored stay in " << recoverySource.toStdString()
              << "; the next start on the project offers to restore them without evaluating." << std::endl;
  }
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(1000);
  }
  removeSharedMemoryOfRunDirectory(uniqueTempDir);
  boost::system::error_code ec;
  boost::filesystem::remove_all(uniqueTempDir, ec);
  std::fflush(nullptr);
  std::_Exit(status);
}

void MainWindow::refuseHeldEvaluation() {
  // The hold is the model's it was set for (restored, or stopped while opened): a change of
  // it, or another project, ends it.
  if (evaluationHeld && (snapshotsTaken != heldSinceSnapshot || (heldDocument && heldDocument != doc)))
    evaluationHeld = false;
  if (evaluationHeld && heldByStop)
    throw EvaluationHeld("The model is not evaluated: its evaluation was stopped while it was opened. Change the "
                         "model, or press Refresh, to evaluate it.");
  if (evaluationHeld)
    throw EvaluationHeld("The model is not evaluated: the editor ended while it evaluated these restored changes. "
                         "Change the model, or press Refresh, to evaluate it.");
}

void MainWindow::evaluateAside(const std::shared_ptr<Plexary::Eval> &ev, const std::function<void()> &work,
                               const std::function<EvaluationProgress()> &progress) {
  refuseHeldEvaluation();
  yieldRunEvaluation();
  if (evaluating)
    throw std::runtime_error("An evaluation runs already: wait until it has ended.");
  if (quitting)
    throw std::runtime_error("The editor is ending: no evaluation starts.");
  evaluating = true;
  evaluationStuck = false;
  evaluationStopped = false;
  struct Done {
      MainWindow &w;
      ~Done() {
        w.evaluating = w.evaluationStuck = false;
        // A run that gave way starts again once the window's evaluation is over.
        w.scheduleRunAgain();
      }
  } done{*this};
  std::exception_ptr failure;
  // Set before the thread's end is signalled: the signal may come in a loop that ended already.
  std::atomic<bool> workDone{false};
  {
    // The interpreter belongs to the evaluation thread until the loan ends.
    const std::shared_ptr<void> loan = ev->lendInterpreter();
    std::unique_ptr<QThread> worker(QThread::create([&] {
      try {
        ev->runLent(work);
      } catch (...) {
        failure = std::current_exception();
      }
      workDone = true;
    }));
    // Deep recursion in model code needs at least the stack of a main thread.
    worker->setStackSize(evaluationStackBytes);
    // A loop's end by the application (its quit, for SIGTERM or SIGINT) returns 0.
    enum { quit, ended };
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, [&loop] { loop.exit(ended); });
    worker->start();
    // A thread that could not be made is neither running nor finished (Qt only warns).
    if (!worker->isRunning() && !worker->isFinished())
      throw std::runtime_error(noThreadText(getProjectFilePath()).toStdString());
    // Most evaluations end at once: until the dialog shows, the window handles no event, so
    // that nothing (a timer, a box) runs in the middle of what evaluates.
    if (!worker->wait(busyDelayMs)) {
      BusyDialog busy(this,
                      "Evaluating the model " + QFileInfo(getProjectFilePath()).fileName() +
                        ".\nStop ends the evaluation with an error; the model stays as it is.",
                      {[this, ev] {
                         evaluationStopped = true;
                         ev->interruptLent();
                       },
                       [this] { evaluationStuck = true; }, [this] { abandonEvaluation(1); }, progress});
      busy.show();
      // The application quits: the evaluation is stopped, not waited for without end, and no
      // other starts (the loops that will see the quit have ended already).
      if (!workDone && loop.exec() == quit)
        quitting = true;
    }
    // Asked to stop, an evaluation ends at the interpreter's next check; one that does not
    // within the bound (a signal ends the editor) never may.
    QElapsedTimer waited;
    waited.start();
    while (!worker->wait(50)) {
      ev->interruptLent();
      if (quitting && waited.elapsed() > stopNoticeMs)
        abandonEvaluation(endingSignal() ? 128 + endingSignal() : 1);
    }
  }
  if (failure && evaluationStopped && loadingDoc && !evaluationHeld) {
    // The user stopped the opening, not one evaluation of it: the items still to be built
    // are built unevaluated, and the preview is not run (loadProject keeps the hold).
    evaluationHeld = heldByStop = true;
    heldSinceSnapshot = snapshotsTaken;
    heldDocument = nullptr;
  }
  if (failure)
    std::rethrow_exception(failure);
}

void MainWindow::evaluateForWidget(const std::function<void()> &work) {
  if (QThread::currentThread() != thread()) {
    work();
    return;
  }
  evaluateAside(getEvaluator(), work);
}

MainWindowInterface::InstanceValues MainWindow::evaluateForAllArrayPattern(const ParameterLevels &levels,
                                                                          const std::string &code, DOMElement *element) {
  InstanceValues result;
  yieldRunEvaluation();
  std::shared_ptr<Plexary::Eval> ev = getEvaluator();
  // A guarded failure, noted on the evaluation thread and reported here afterwards: the
  // message (a located error without its location) in the status bar, "<prefix>: <message>"
  // on standard error. An empty message: not a located error.
  std::vector<std::pair<std::string, std::string>> failures;
  auto failed = [&failures, element](const std::string &prefix) {
    try {
      throw;
    } catch (const Plexary::DOMEvalException &e) {
      failures.emplace_back(prefix, e.getMessage());
    } catch (const std::bad_alloc &) {
      failures.emplace_back(prefix, Plexary::outOfMemoryText(element));
    } catch (...) {
      failures.emplace_back(prefix, std::string());
    }
  };
  if (levels.empty()) {
    result[{}] = ev->create(code);
    return result;
  }
  const std::size_t counters = counterNames(levels).size();
  std::function<void(std::size_t, std::size_t, std::vector<int>)> walk = [&](std::size_t l, std::size_t pos,
                                                                            std::vector<int> index) {
    const ParameterLevel &level = levels[l];
    const bool hasCounter = !level.counterName.empty();
    double count = 1.0;
    if (hasCounter)
      try {
        count = ev->cast<double>(ev->eval(level.count, element));
      } catch (...) {
        failed("Cannot evaluate Array/Pattern 'count' variable");
        count = 1.0;
      }
    int n = 1;
    try {
      n = ev->cast<int>(ev->create(count));
    } catch (...) {
      failed("The Array/Patttern 'count' variable is not of type int");
      n = 1;
    }
    for (int i = 1; i <= n; ++i) {
      Plexary::NewParamLevel scope(ev);
      if (hasCounter) {
        Plexary::Value value = ev->create(static_cast<double>(i));
        ev->convertIndex(value, false);
        ev->addParam(level.counterName, value);
        ev->addParam(level.counterName + "_count", ev->create(count));
        index[pos] = static_cast<int>(ev->cast<double>(value));
      }
      try {
        ev->addParamSet(level.parameterElement);
      } catch (...) {
        failed("Failed to add parameters");
      }
      if (hasCounter && !level.onlyif.empty())
        try {
          if (ev->cast<int>(ev->create(ev->cast<double>(ev->eval(level.onlyif, element)))) == 0)
            continue;
        } catch (...) {
          failed("Failed to evaluate Array/Pattern 'onlyif' variable, not skipping this counter");
        }
      if (l + 1 == levels.size()) {
        Plexary::Value value = ev->create(code);
        try {
          value = ev->stringToValue(code, element, false);
        } catch (...) {
          failed("Failed to evaluate parameter, adding a string value with the unevaluated code");
        }
        result.emplace(index, value);
      } else
        walk(l + 1, hasCounter ? pos + 1 : pos, index);
    }
  };
  struct Report {
      MainWindow *window;
      const std::vector<std::pair<std::string, std::string>> &failures;
      ~Report() {
        for (const auto &[prefix, message] : failures) {
          exitOK = false;
          window->statusBar()->showMessage(message.empty() ? QString("Unknown exception") : QString::fromStdString(message));
          std::cerr << prefix << ": " << (message.empty() ? std::string("Unknwon exception") : message) << std::endl;
        }
      }
  } report{this, failures};
  // The walk reads the window's documents (the element) on the evaluation thread: a recovery
  // written meanwhile comes from their texts as they are now.
  struct TextsBefore {
      MainWindow &w;
      bool taken;
      ~TextsBefore() {
        if (taken) {
          w.textsBeforeEvaluation.clear();
          w.hasTextsBeforeEvaluation = false;
        }
      }
  } texts{*this, !hasTextsBeforeEvaluation && hasUnsavedChanges()};
  if (texts.taken) {
    Plexary::X x;
    for (FileItemData *f : getFiles())
      if (f->getModified())
        textsBeforeEvaluation.push_back({QDir::cleanPath(f->getFileInfo().absoluteFilePath()),
                                         QString::fromStdString(x % f->getXMLDocument()->getDocumentURI()),
                                         documentText(f->getXMLDocument())});
    textsBeforeEvaluation.push_back(
      {getProjectFilePath(), QString::fromStdString(x % doc->getDocumentURI()), documentText(doc)});
    hasTextsBeforeEvaluation = true;
  }
  // Every level's parameters are evaluated again here: as long as where the levels were made.
  evaluateAside(ev, [&] { walk(0, 0, std::vector<int>(counters, 0)); });
  return result;
}

}
