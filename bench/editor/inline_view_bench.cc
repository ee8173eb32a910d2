// The inline 3D view after a change: from Apply in the falling body's dialog (the preview
// starts at once, the option "Auto refresh" on) to the view's reload of the new preview,
// against the same work from the shell: plexarypp on the model, then jorvakflatxml
// --stopafterfirststep on its flat file, each program started as a shell starts it.
#include "bench/editor/editor_bench.h"
#include "editor/core/element.h"
#include "editor/dialogs/property_dialog.h"
#include "editor/mainwindow/mainwindow.h"
#include "viewer/objects/group.h"
#include "viewer/window/mainwindow.h"
#include <benchmark/benchmark.h>
#include <boost/filesystem/operations.hpp>
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTreeView>

namespace editor_bench {

bool waitFor(const std::function<bool()> &done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms)
      return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

namespace {

namespace bfs = boost::filesystem;

const std::string &fallingBody() {
  static const std::string file = [] {
    const std::string to = scratch() + "/inline_view_falling_body.jvkx";
    bfs::copy_file(JORVAK_FALLING_BODY, to, bfs::copy_option::overwrite_if_exists);
    return to;
  }();
  return file;
}

void BM_ApplyToFileReloadedFallingBody(benchmark::State &state) {
  JorvakGUI::MainWindow &w = window();
  QSettings().setValue("mainwindow/options/autorefresh", true);
  w.openOptionsMenu(true);
  int reloads = 0;
  const QMetaObject::Connection counted =
    QObject::connect(w.getInlineViewer(), &GlimraGUI::MainWindow::fileReloaded, [&reloads] { ++reloads; });
  if (!w.loadProject(QString::fromStdString(fallingBody()), false) ||
      !waitFor([&] { return reloads > 0 && !w.isRunning(); })) {
    QObject::disconnect(counted);
    state.SkipWithError("the falling body's first preview did not show");
    return;
  }
  QTreeView *view = w.getElementView();
  QAbstractItemModel *model = view->model();
  const QModelIndexList found =
    model->match(model->index(0, 0), Qt::DisplayRole, "Body0", 1, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) {
    QObject::disconnect(counted);
    state.SkipWithError("no row Body0");
    return;
  }
  view->setCurrentIndex(found.front());
  w.openElementEditor(true);
  auto *dialog = qobject_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
  if (!dialog) {
    QObject::disconnect(counted);
    state.SkipWithError("the body's dialog did not open");
    return;
  }
  QElapsedTimer clock;
  for (auto _ : state) {
    const int before = reloads;
    clock.start();
    emit dialog->apply();
    if (!waitFor([&] { return reloads > before; })) {
      state.SkipWithError("no reload after Apply");
      break;
    }
    state.SetIterationTime(clock.nsecsElapsed() * 1e-9);
    // The runner's end (after the reload) is no part of the figure.
    waitFor([&] { return !w.isRunning(); });
  }
  dialog->reject();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QObject::disconnect(counted);
  QSettings().setValue("mainwindow/options/autorefresh", false);
  w.openOptionsMenu(true);
}
BENCHMARK(BM_ApplyToFileReloadedFallingBody)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);

// Runs a program of the installation to its end in the scratch directory; false unless it
// ended with status 0.
bool runProgram(const char *name, const QStringList &arguments) {
  QProcess p;
  p.setWorkingDirectory(QString::fromStdString(scratch()));
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.start(QString::fromStdString((JorvakGUI::MainWindowInterface::getInstallPath() / "bin" / name).string()), arguments);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void BM_ShellPlexaryppAndFirstStepFallingBody(benchmark::State &state) {
  const QString model = QString::fromStdString(fallingBody());
  const QString flat = QString::fromStdString(scratch() + "/inline_view_falling_body.flat.jvkx");
  for (auto _ : state)
    if (!runProgram("plexarypp", {model, flat}) || !runProgram("jorvakflatxml", {"--stopafterfirststep", flat})) {
      state.SkipWithError("a program failed");
      break;
    }
}
BENCHMARK(BM_ShellPlexaryppAndFirstStepFallingBody)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}

}
