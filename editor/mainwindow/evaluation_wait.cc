/*
 * Shows that an evaluation is running and takes the request to stop it through up to two presses.
 * The first press calls `stop` at once and then from a repeating timer, while a second timer waits
 * for the evaluation to end. If that one fires, the text changes, the button works again and the
 * next press calls `abandon`. Nothing here notices the end of the evaluation: the timers are
 * members and stop when the widget is destroyed.
 */
#include "editor/mainwindow/evaluation_wait.h"
#include "editor/mainwindow/mainwindow.h"
#include <algorithm>
#include <limits>
#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace JorvakGUI {

EvaluationWait::EvaluationWait(const QString &text, Calls calls_, bool inRow, QWidget *parent)
  : QWidget(parent), calls(std::move(calls_)) {
  auto *layout = new QBoxLayout(inRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
  if (inRow)
    layout->setContentsMargins(0, 0, 0, 0);
  label = new QLabel(text);
  label->setObjectName("evaluationBusyText");
  layout->addWidget(label);
  bar = new QProgressBar;
  bar->setObjectName("evaluationProgressBar");
  // An empty range makes Qt show a busy bar; it stays so until showProgress knows a total.
  bar->setRange(0, 0);
  layout->addWidget(bar);
  if (calls.progress) {
    progressText = new QLabel;
    progressText->setObjectName("evaluationProgressText");
    layout->addWidget(progressText);
    showProgress();
    QObject::connect(&progressTimer, &QTimer::timeout, this, [this] { showProgress(); });
    progressTimer.start(progressIntervalMs);
  }
  stopButton = new QPushButton("Stop");
  // In a dialog an auto-default button could be pressed by Enter, stopping the evaluation by
  // mistake.
  stopButton->setAutoDefault(false);
  connect(stopButton, &QPushButton::clicked, this, [this] { stopPressed(); });
  layout->addWidget(stopButton);
  notice.setSingleShot(true);
  QObject::connect(&notice, &QTimer::timeout, this, [this] {
    notStopping = true;
    calls.stuck();
    label->setText("The evaluation does not stop: it is inside one long call of the interpreter, which sees the "
                   "request only when that call returns.\nWait for it, or press Stop again to end the editor "
                   "(the unsaved changes are kept in the recovery file).");
    stopButton->setEnabled(true);
  });
}

void EvaluationWait::stopPressed() {
  // Tested before the repeating timer, which is still active at this point and would otherwise
  // swallow the second press.
  if (notStopping) {
    calls.abandon();
    return;
  }
  // Disabling the button does not keep out other callers, so a repeated request while stopping
  // ends here and connects no second handler.
  if (again.isActive())
    return;
  label->setText("Stopping the evaluation...");
  stopButton->setEnabled(false);
  // An interrupt ends one evaluation of the interpreter; the work may go on to the next
  // one (a parameter evaluated again elsewhere): asked again until the work has ended.
  calls.stop();
  QObject::connect(&again, &QTimer::timeout, this, [this] { calls.stop(); });
  again.start(100);
  notice.start(MainWindow::stopNoticeMs);
}

void EvaluationWait::showProgress() {
  const Progress p = calls.progress();
  if (p.total == 0)
    return;
  // The bar counts in int: a larger model is shown in proportion.
  const std::size_t scale = p.total / std::numeric_limits<int>::max() + 1;
  bar->setRange(0, static_cast<int>(p.total / scale));
  bar->setValue(static_cast<int>(std::min(p.done, p.total) / scale));
  progressText->setText(QString("%1 of %2 %3").arg(std::min(p.done, p.total)).arg(p.total).arg(p.units));
}

}
