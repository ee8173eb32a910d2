#ifndef JORVAKGUI_MAINWINDOW_EVALUATION_WAIT_H
#define JORVAKGUI_MAINWINDOW_EVALUATION_WAIT_H

// What the window shows while model code evaluates on a thread of its own: a text, a bar and,
// with a progress, a line of how far it has got (read anew every progressIntervalMs), and Stop.
// Stop asks for the interpreter's interrupt, again every 100 ms until the evaluation has ended;
// one that does not end within MainWindow::stopNoticeMs of Stop (one long call of the
// interpreter, which checks for the interrupt only after it) is said to be stuck, and Stop
// then ends the editor (`abandon`). Laid out in a column (a dialog's) or in a row (the status
// bar's).

#include <functional>
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace JorvakGUI {

class EvaluationWait : public QWidget {
  public:
    static constexpr int progressIntervalMs = 100;
    //! How far an evaluation has got: `done` of `total` (0: not known) `units`.
    struct Progress {
        std::size_t done = 0, total = 0;
        const char *units = "elements";
    };
    struct Calls {
        std::function<void()> stop, stuck, abandon;
        std::function<Progress()> progress; // empty: none is known
    };
    EvaluationWait(const QString &text, Calls calls, bool inRow, QWidget *parent = nullptr);
    //! Stop (the button, Escape or the dialog's close).
    void stopPressed();

  private:
    void showProgress();

    Calls calls;
    QTimer again, notice, progressTimer;
    bool notStopping = false;
    QLabel *label = nullptr, *progressText = nullptr;
    QProgressBar *bar = nullptr;
    QPushButton *stopButton = nullptr;
};

}

#endif
