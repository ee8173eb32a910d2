// The main window's own work: an undo snapshot of a project of 10^4 element rows against
// Xerces' deep copy of the same document (the snapshot is one such copy per document), and the
// echo view fed 10^5 lines in chunks as a run delivers them, each chunk shown (filter, page,
// browser), against the one-pass span filter alone on the whole text.
#include "bench/editor/editor_bench.h"
#include "editor/mainwindow/echo_view.h"
#include "editor/mainwindow/mainwindow.h"
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QString>
#include <xercesc/dom/DOMDocument.hpp>

namespace editor_bench {

namespace {

void BM_UpdateUndosFreeBodies(benchmark::State &state) {
  if (!openFreeBodies("undo_bodies.jvkx")) {
    state.SkipWithError("the project did not open");
    return;
  }
  JorvakGUI::MainWindow &w = window();
  for (auto _ : state) {
    w.updateUndos();
    benchmark::DoNotOptimize(w.getNumberOfUndos());
  }
  state.counters["snapshots_kept"] = w.getNumberOfUndos();
}
BENCHMARK(BM_UpdateUndosFreeBodies)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XercesCloneFreeBodies(benchmark::State &state) {
  if (!openFreeBodies("clone_bodies.jvkx")) {
    state.SkipWithError("the project did not open");
    return;
  }
  xercesc::DOMDocument *doc = window().getDocument();
  for (auto _ : state) {
    auto *copy = static_cast<xercesc::DOMDocument *>(doc->cloneNode(true));
    benchmark::DoNotOptimize(copy);
    copy->release();
  }
}
BENCHMARK(BM_XercesCloneFreeBodies)->Unit(benchmark::kMillisecond)->UseRealTime();

// A run's output: info lines with a warning now and then, an error near the end.
QString runOutput(int lines) {
  QString text;
  for (int i = 0; i < lines; ++i) {
    if (i % 100 == 7)
      text += "<span class=\"JORVAKGUI_WARN\">step " + QString::number(i) + ": the step size is small</span>\n";
    else if (i == lines - 10)
      text += "<span class=\"JORVAKGUI_ERROR\">the integration failed</span>\n";
    else
      text += "<span class=\"JORVAKGUI_INFO\">t = " + QString::number(i * 1e-3) + "</span>\n";
  }
  return text;
}

void BM_EchoViewRunOutput(benchmark::State &state) {
  const int lines = static_cast<int>(state.range(0));
  const QString text = runOutput(lines);
  constexpr int chunk = 1 << 16; // what one read of the runner's pipe delivers at most
  JorvakGUI::EchoView view;
  for (auto _ : state) {
    view.clearOutput();
    for (int at = 0; at < text.size(); at += chunk) {
      view.addOutputText(text.mid(at, chunk));
      view.updateOutput(true);
    }
  }
  state.counters["chunks"] = (text.size() + chunk - 1) / chunk;
  state.counters["bytes"] = static_cast<double>(text.size()) * 2;
}
BENCHMARK(BM_EchoViewRunOutput)->Arg(10000)->Arg(100000)->ArgName("lines")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EchoViewFilter(benchmark::State &state) {
  const QString text = runOutput(static_cast<int>(state.range(0)));
  const QStringList hidden{"<span class=\"JORVAKGUI_INFO\">", "<span class=\"JORVAKGUI_WARN\">"};
  for (auto _ : state)
    benchmark::DoNotOptimize(JorvakGUI::EchoView::document(text, hidden));
}
BENCHMARK(BM_EchoViewFilter)->Arg(100000)->ArgName("lines")->Unit(benchmark::kMillisecond)->UseRealTime();

}

}
