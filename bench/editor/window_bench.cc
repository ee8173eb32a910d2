// The main window's own work: Edit and Apply on one body of a project of 10^4 element rows
// (through the window: dialog built and filled, snapshot, write-back, the row updated in
// place), an undo snapshot of a project of 10^4 element rows against Xerces' own deep copy of
// the same document, the undo history's memory for a 3 MB project after many edits, and the
// echo view fed 10^5 lines in chunks as a run delivers them, each chunk shown (filter, page,
// browser), against the one-pass span filter alone on the whole text, and its memory after
// 10^6 lines.
#include "bench/editor/editor_bench.h"
#include "editor/core/plain_parser.h"
#include "editor/mainwindow/echo_view.h"
#include "editor/mainwindow/mainwindow.h"
#include "testsupport/free_bodies_model.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include "editor/dialogs/property_dialog.h"
#include <benchmark/benchmark.h>
#include <boost/filesystem/operations.hpp>
#include <malloc.h>
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QString>
#include <QTreeView>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

namespace editor_bench {

namespace {

// The preview after a change runs outside the editor; it is switched off while this lasts.
class AutoRefreshOff {
  public:
    explicit AutoRefreshOff(JorvakGUI::MainWindow &w) : w(w) { set(false); }
    ~AutoRefreshOff() { set(true); }

  private:
    void set(bool on) {
      QSettings().setValue("mainwindow/options/autorefresh", on);
      w.openOptionsMenu(true);
    }
    JorvakGUI::MainWindow &w;
};

// The heap in use (the resident set would hide what reuses freed memory), with the blocks
// malloc maps on their own (every large buffer).
long heapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long>(m.uordblks + m.hblkhd);
}

void BM_EditApplyFreeBodies(benchmark::State &state) {
  if (!openFreeBodies("edit_bodies.jvkx")) {
    state.SkipWithError("the project did not open");
    return;
  }
  JorvakGUI::MainWindow &w = window();
  AutoRefreshOff off(w);
  QTreeView *view = w.getElementView();
  QAbstractItemModel *model = view->model();
  const QModelIndexList found =
    model->match(model->index(0, 0), Qt::DisplayRole, "B2500", 1, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) {
    state.SkipWithError("no row B2500");
    return;
  }
  // A rebuild of the tree would insert, remove or reset rows.
  int rowChanges = 0;
  auto count = [&rowChanges] { ++rowChanges; };
  const QMetaObject::Connection c[] = {QObject::connect(model, &QAbstractItemModel::rowsInserted, count),
                                       QObject::connect(model, &QAbstractItemModel::rowsRemoved, count),
                                       QObject::connect(model, &QAbstractItemModel::modelReset, count)};
  QElapsedTimer clock;
  double editMs = 0, applyMs = 0;
  for (auto _ : state) {
    clock.start();
    view->setCurrentIndex(found.front());
    w.openElementEditor(true);
    auto *dialog = qobject_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
    if (!dialog) {
      state.SkipWithError("the body's dialog did not open");
      break;
    }
    editMs += clock.nsecsElapsed() * 1e-6;
    clock.start();
    emit dialog->apply();
    applyMs += clock.nsecsElapsed() * 1e-6;
    state.PauseTiming();
    dialog->reject();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  for (const QMetaObject::Connection &k : c)
    QObject::disconnect(k);
  // Apply's share is mostly the undo snapshot, one deep copy of the document.
  state.counters["edit_ms"] = benchmark::Counter(editMs, benchmark::Counter::kAvgIterations);
  state.counters["apply_ms"] = benchmark::Counter(applyMs, benchmark::Counter::kAvgIterations);
  state.counters["row_changes"] = rowChanges;
  state.counters["rows_at_top"] = model->rowCount(QModelIndex());
}
BENCHMARK(BM_EditApplyFreeBodies)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UpdateUndosFreeBodies(benchmark::State &state) {
  if (!openFreeBodies("undo_bodies.jvkx")) {
    state.SkipWithError("the project did not open");
    return;
  }
  JorvakGUI::MainWindow &w = window();
  // What one snapshot costs in memory (the heap's growth over a few while the list still has
  // room) against the project's document as parsed (the heap it holds) and its file.
  const std::string file = scratch() + "/undo_bodies.jvkx";
  long before = heapBytes();
  xercesc::DOMDocument *parsed = w.getParser().parseFile(file);
  const double documentBytes = static_cast<double>(heapBytes() - before);
  w.getParser().releaseDocument(parsed);
  constexpr int probe = 4;
  before = heapBytes();
  for (int i = 0; i < probe; ++i)
    w.updateUndos();
  const double perSnapshot = static_cast<double>(heapBytes() - before) / probe;
  for (auto _ : state) {
    w.updateUndos();
    benchmark::DoNotOptimize(w.getNumberOfUndos());
  }
  state.counters["snapshots_kept"] = w.getNumberOfUndos();
  state.counters["snapshot_bytes"] = perSnapshot;
  state.counters["document_bytes"] = documentBytes;
  state.counters["file_bytes"] = static_cast<double>(boost::filesystem::file_size(file));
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

// The memory the undo history holds for a project of about 3 MB after `edits` edits, each a
// snapshot and a small change of the document, with maxUndo as large as the edits.
void BM_UndoMemoryThreeMegabyteProject(benchmark::State &state) {
  const int edits = static_cast<int>(state.range(0));
  const std::string file = scratch() + "/undo_3mb.jvkx";
  jorvak_test::FreeBodiesModel model;
  model.bodies = 1000;
  const std::size_t thousand = jorvak_test::freeBodiesModel(model).size();
  model.bodies = static_cast<int>(3e6 / thousand * 1000);
  jorvak_test::writeFile(file, jorvak_test::freeBodiesModel(model));
  JorvakGUI::MainWindow &w = window();
  QSettings().setValue("mainwindow/options/maxundo", edits);
  w.openOptionsMenu(true);
  if (!w.loadProject(QString::fromStdString(file), false)) {
    state.SkipWithError("the project did not open");
    return;
  }
  Plexary::X x;
  double heap = 0, seconds = 0;
  for (auto _ : state) {
    const long before = heapBytes();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < edits; ++i) {
      w.updateUndos();
      w.getDocument()->getDocumentElement()->setAttribute(x % "edit", x % std::to_string(i));
    }
    seconds = clock.nsecsElapsed() * 1e-9;
    heap = static_cast<double>(heapBytes() - before);
  }
  state.counters["file_bytes"] = static_cast<double>(boost::filesystem::file_size(file));
  state.counters["snapshots_kept"] = w.getNumberOfUndos();
  state.counters["undo_heap_bytes"] = heap;
  state.counters["ms_per_snapshot"] = seconds * 1e3 / edits;
  // One undo: the state restored from its snapshot.
  QElapsedTimer clock;
  clock.start();
  w.undo();
  state.counters["undo_ms"] = clock.nsecsElapsed() * 1e-6;
  QSettings().setValue("mainwindow/options/maxundo", 10);
  w.openOptionsMenu(true);
  w.setProjectModified(false);
  w.newProject();
}
BENCHMARK(BM_UndoMemoryThreeMegabyteProject)->Arg(20)->Arg(150)->ArgName("edits")->Iterations(1)
  ->Unit(benchmark::kMillisecond)->UseRealTime();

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

// The memory the echo view holds (its buffer and its document) after a run's 10^6 lines,
// delivered and shown in chunks, against the output's size in bytes.
void BM_EchoViewMemoryAfterOutput(benchmark::State &state) {
  const int lines = static_cast<int>(state.range(0));
  const QString text = runOutput(lines);
  constexpr int chunk = 1 << 16;
  double heap = 0;
  for (auto _ : state) {
    const long before = heapBytes();
    JorvakGUI::EchoView view;
    for (int at = 0; at < text.size(); at += chunk) {
      view.addOutputText(text.mid(at, chunk));
      view.updateOutput(true);
    }
    heap = static_cast<double>(heapBytes() - before);
  }
  state.counters["output_bytes"] = text.size();
  state.counters["heap_bytes"] = heap;
  state.counters["heap_per_output_byte"] = heap / text.size();
}
BENCHMARK(BM_EchoViewMemoryAfterOutput)->Arg(100000)->Arg(1000000)->ArgName("lines")->Iterations(1)
  ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EchoViewFilter(benchmark::State &state) {
  const QString text = runOutput(static_cast<int>(state.range(0)));
  const QStringList hidden{"<span class=\"JORVAKGUI_INFO\">", "<span class=\"JORVAKGUI_WARN\">"};
  for (auto _ : state)
    benchmark::DoNotOptimize(JorvakGUI::EchoView::document(text, hidden));
}
BENCHMARK(BM_EchoViewFilter)->Arg(100000)->ArgName("lines")->Unit(benchmark::kMillisecond)->UseRealTime();

}

}
