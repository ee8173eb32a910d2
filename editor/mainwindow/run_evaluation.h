#ifndef JORVAKGUI_MAINWINDOW_RUN_EVALUATION_H
#define JORVAKGUI_MAINWINDOW_RUN_EVALUATION_H

// The evaluation of a run's copy of the model on a thread of its own: the copy is validated,
// preprocessed, given its flat form (the evaluator "xmlflat", the names of its original files)
// and written to the flat file the runner reads. The window's thread stays free meanwhile: it
// hands over the copy (which is no document of the window's, and which it never touches again)
// and lends the interpreter for as long as the thread runs, calling no evaluator until the
// evaluation has ended (see Plexary::Eval::lendInterpreter).

#include "preprocessor/preprocess.h"
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <QString>

class QThread;

namespace XERCES_CPP_NAMESPACE {
class DOMDocument;
}

namespace JorvakGUI {

//! The evaluator a model document names: in its root (an Embed's, past its parameters), the
//! default "octave" when it names none; `otherwise` for a root embedded from a file.
std::string evaluatorNamedIn(xercesc::DOMDocument *document, const std::string &otherwise);

class RunEvaluation {
  public:
    //! The evaluation of `copy` into `flatFile`. It borrows the interpreter of the evaluator
    //! the copy names (`evaluator` when its root is embedded from a file), made here.
    RunEvaluation(std::shared_ptr<xercesc::DOMDocument> copy, const std::string &evaluator, std::string flatFile);
    //! Interrupts an evaluation still running and waits for its end.
    ~RunEvaluation();
    RunEvaluation(const RunEvaluation &) = delete;
    RunEvaluation &operator=(const RunEvaluation &) = delete;

    //! Starts the thread (with that stack), the interpreter lent to it. Before, the thread
    //! exists (its signals can be connected) but does not run. False, the loan returned, when
    //! no thread can be started (the process's limit of threads or address space is reached).
    bool start(unsigned stackBytes);
    //! The thread, whose `finished` says that the evaluation has ended.
    QThread *thread() const { return worker.get(); }
    //! Asks the evaluation to end with the interpreter's interrupt error at its next check;
    //! asked again until it has ended (an interrupt ends one evaluation of the interpreter).
    void interrupt();
    //! Waits at most `ms` for the end; true when it has ended (the interpreter is the window's
    //! thread's again).
    bool wait(unsigned long ms);
    //! How far the preprocessing has got (read while it runs).
    Plexary::Preprocess::Progress progress() const;

    // After the end.
    //! What the evaluation threw (null: the flat file is written).
    std::exception_ptr failure() const { return failed; }
    //! The progress when it failed.
    Plexary::Preprocess::Progress reached() const { return whereFailed; }
    //! The name of the flat model's system.
    const QString &systemName() const { return system; }

  private:
    void run();

    std::shared_ptr<xercesc::DOMDocument> copy;
    //! Of the kind the preprocessing chooses: the interpreter lent is the one it uses.
    std::shared_ptr<Plexary::Eval> lender;
    const std::string flatFile;
    std::shared_ptr<void> loan;
    std::unique_ptr<QThread> worker;
    bool started = false;
    // The preprocessing while it runs (null before and after), for its progress.
    mutable std::mutex runningLock;
    const Plexary::Preprocess *running = nullptr;
    std::atomic<bool> ended{false};
    std::exception_ptr failed;
    Plexary::Preprocess::Progress whereFailed{0, 0};
    QString system;
};

}

#endif
