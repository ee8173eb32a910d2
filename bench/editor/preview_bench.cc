// The window's answer while the pendulum chain's preview runs: a 5 ms timer ticks from the
// moment the project is asked to open, through its first preview (evaluation, flat file, the
// runner, the 3D view's reload), then through the preview of an Apply in the Embed row's
// dialog. The longest gap between two ticks is the longest a click would have waited for the
// window; a modal window up (the evaluation's dialog) takes clicks away from the model too,
// and is counted apart. The window is shown: the 3D view's drawing of the new scene counts.
// Compare across n (three elements per rod).
#include "bench/editor/editor_bench.h"
#include "editor/dialogs/property_dialog.h"
#include "editor/mainwindow/mainwindow.h"
#include "viewer/objects/group.h"
#include "viewer/window/mainwindow.h"
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <benchmark/benchmark.h>
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTimer>
#include <QTreeView>

namespace editor_bench {

namespace {

// The times the gaps, the runner's end and the reloads are logged at (JORVAK_BENCH_GAPS set).
const QElapsedTimer &benchClock() {
  static const QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock;
}

// The ticks of a 5 ms timer on the window's thread: the longest gap between two, and how long
// a modal window was up among them.
class Silence {
  public:
    Silence() {
      timer.setInterval(5);
      QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
      restart();
      timer.start();
    }
    void restart() {
      longest = modal = 0;
      since.start();
    }
    qint64 longestMs() {
      tick();
      return longest;
    }
    qint64 modalMs() const { return modal; }

  private:
    void tick() {
      const qint64 gap = since.restart();
      if (std::getenv("JORVAK_BENCH_GAPS") && gap > 200)
        std::cerr << "gap " << gap << " ms ending at " << benchClock().elapsed() << " ms\n";
      longest = std::max(longest, gap);
      if (QApplication::activeModalWidget())
        modal += gap;
    }
    QTimer timer;
    QElapsedTimer since;
    qint64 longest = 0, modal = 0;
};

void BM_PreviewSilencePendulumChain(benchmark::State &state) {
  const int rods = static_cast<int>(state.range(0));
  JorvakGUI::MainWindow &w = window();
  // Shown, as a user has it: the 3D view draws each scene it is given.
  w.resize(1200, 900);
  w.show();
  QSettings().setValue("mainwindow/options/autorefresh", true);
  w.openOptionsMenu(true);
  // The reloads of the 3D view since the runner last started: the view of an earlier run may
  // come in after a preview asked for is under way (the window's first project's, while the
  // chain evaluates), and is not the preview's.
  int runs = 0, reloads = 0;
  const QMetaObject::Connection counted =
    QObject::connect(w.getInlineViewer(), &GlimraGUI::MainWindow::fileReloaded, [&reloads] {
      ++reloads;
      if (std::getenv("JORVAK_BENCH_GAPS"))
        std::cerr << "reloaded at " << benchClock().elapsed() << " ms\n";
    });
  const QMetaObject::Connection started = QObject::connect(&w.getProcess(), &QProcess::started, [&runs, &reloads] {
    ++runs;
    reloads = 0;
    if (std::getenv("JORVAK_BENCH_GAPS"))
      std::cerr << "runner started at " << benchClock().elapsed() << " ms\n";
  });
  const QMetaObject::Connection ended = QObject::connect(&w.getProcess(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished), [] {
    if (std::getenv("JORVAK_BENCH_GAPS"))
      std::cerr << "runner ended at " << benchClock().elapsed() << " ms\n";
  });
  struct Disconnect {
      QMetaObject::Connection c;
      ~Disconnect() { QObject::disconnect(c); }
  } disconnect{counted}, disconnectEnded{ended}, disconnectStarted{started};
  const std::string file = pendulumChainFile(rods);
  if (file.empty()) {
    state.SkipWithError("no chain");
    return;
  }
  // The preview asked for when `before` runs had started is shown: its runner ran and ended,
  // and the view reloaded since it started.
  const auto shown = [&](int before) {
    return waitFor([&] { return runs > before && reloads > 0 && !w.isRunning(); }, 900000);
  };
  // The window's first project (a new one, opened from the event loop) and its preview are
  // over before the chain opens: neither may pass for the chain's.
  if (!waitFor([&] { return !w.isOpeningProject() && !w.isRunning(); }, 900000)) {
    state.SkipWithError("the window did not settle");
    return;
  }
  for (auto _ : state) {
    Silence silence;
    QElapsedTimer clock;
    clock.start();
    if (std::getenv("JORVAK_BENCH_GAPS"))
      std::cerr << "open at " << benchClock().elapsed() << " ms\n";
    int before = runs;
    if (!w.loadProject(QString::fromStdString(file), false)) {
      state.SkipWithError("the chain did not open");
      return;
    }
    const double openMs = clock.elapsed();
    if (std::getenv("JORVAK_BENCH_GAPS"))
      std::cerr << "opened at " << benchClock().elapsed() << " ms\n";
    if (!shown(before)) {
      state.SkipWithError("the chain's first preview did not show");
      return;
    }
    state.counters["first_ms"] = clock.elapsed();
    state.counters["open_ms"] = openMs;
    state.counters["first_silence_ms"] = silence.longestMs();
    state.counters["first_modal_ms"] = silence.modalMs();
    QTreeView *view = w.getElementView();
    QAbstractItemModel *model = view->model();
    const QModelIndexList embed =
      model->match(model->index(0, 0), Qt::DisplayRole, "Link", 1, Qt::MatchStartsWith | Qt::MatchRecursive);
    if (embed.isEmpty()) {
      state.SkipWithError("no row of the chain's rods");
      return;
    }
    view->setCurrentIndex(embed.front());
    w.openElementEditor(true);
    // The rods' dialog does not open in the first project the window opens: Refresh then
    // starts a preview, without the dialog's own evaluation (edit_by_refresh).
    auto *dialog = qobject_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
    state.counters["edit_by_refresh"] = dialog ? 0 : 1;
    silence.restart();
    clock.start();
    before = runs;
    if (std::getenv("JORVAK_BENCH_GAPS"))
      std::cerr << "apply at " << benchClock().elapsed() << " ms\n";
    if (dialog)
      emit dialog->apply();
    else
      w.refresh();
    const double applyMs = clock.elapsed();
    if (std::getenv("JORVAK_BENCH_GAPS"))
      std::cerr << "applied at " << benchClock().elapsed() << " ms\n";
    if (!shown(before)) {
      state.SkipWithError("no preview after Apply");
      return;
    }
    state.counters["edit_ms"] = clock.elapsed();
    state.counters["apply_ms"] = applyMs;
    state.counters["edit_silence_ms"] = silence.longestMs();
    state.counters["edit_modal_ms"] = silence.modalMs();
    if (dialog)
      dialog->reject();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QSettings().setValue("mainwindow/options/autorefresh", false);
  w.openOptionsMenu(true);
}
BENCHMARK(BM_PreviewSilencePendulumChain)
  ->Arg(334)
  ->Arg(3334)
  ->Arg(10000)
  ->Arg(33334)
  ->ArgName("rods")
  ->Unit(benchmark::kMillisecond)
  ->Iterations(1);

}

}
