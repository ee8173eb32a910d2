// The result views and dialogs on large inputs:
// - the linear system analysis of 1000 states and excitation frequencies, 10 outputs and 500
//   modes: the frequency-response and the modal view's loadData (read, amplitudes, phases,
//   lists), and the whole dialog built (all four views load); the reference is h5py reading the
//   same datasets and numpy's abs and arctan2 on them (bench/editor/analysis_reference.py);
// - EvalDialog filling and reformatting a 1000 x 1000 table, against a bare QTableWidget
//   filled by QString::number;
// - an element browser shown over the window's 10^4 element rows.
#include "bench/editor/editor_bench.h"
#include "editor/dialogs/eval_dialog.h"
#include "editor/dialogs/results/analysis_results.h"
#include "editor/dialogs/results/frequency_response_widget.h"
#include "editor/dialogs/results/linear_system_analysis_dialog.h"
#include "editor/dialogs/results/modal_analysis_widget.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/widgets/element_browser.h"
#include "editor/core/kinds.h"
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/simple_dataset.h"
#include <complex>
#include <fstream>
#include <QComboBox>
#include <QTableWidget>
#include <benchmark/benchmark.h>

namespace G = JorvakGUI;
using Rows = std::vector<std::vector<std::complex<double>>>;

namespace {

// Shared by the writers and the tables below, so that the HDF5 datasets and the .asc tables agree
// in length. The state response is the largest dataset: 1000 x 1000 complex values.
constexpr int states = 1000, frequencies = 1000, outputs = 10, modes = 500;

// Fills an r x c matrix from sines and cosines, so every run gets the same values. The seed shifts
// both arguments and keeps the datasets apart: element (0, 0) is (sin 0, cos 0) = (0, 1) for seed
// 0 and (sin 1, cos 1) for seed 1.
Rows rows(int r, int c, double seed) {
  Rows m(r, std::vector<std::complex<double>>(c));
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j)
      m[i][j] = {std::sin(seed + i + 0.1 * j), std::cos(seed + 0.3 * i - j)};
  return m;
}

// Creates a one-dimensional dataset as long as v and fills it. A Rows argument would fit this
// template too, with T a vector; the overload below is chosen then, because a non-template wins
// over an equally good template.
template<class T>
void write(H5::GroupBase *g, const std::string &name, const std::vector<T> &v) {
  g->createChildObject<H5::SimpleDataset<std::vector<T>>>(name)(static_cast<int>(v.size()))->write(v);
}
// The column count is read from the first row, so m needs at least one row and rows of equal
// length.
void write(H5::GroupBase *g, const std::string &name, const Rows &m) {
  g->createChildObject<H5::SimpleDataset<Rows>>(name)(static_cast<int>(m.size()), static_cast<int>(m[0].size()))->write(m);
}

// The results and tables of the large analysis in the window's run directory (once).
void writeResults() {
  // The flag lasts as long as the process: the first benchmark that needs the results writes them,
  // and the later ones read the same files.
  static bool written = false;
  if (written)
    return;
  written = true;
  // G::mw has to be set by now, which is why the callers ask for editor_bench::window() before
  // they call this.
  const boost::filesystem::path dir = G::mw->getRunDirectory();
  {
    // The inner block ends the life of the file object, so the results file is closed before a
    // benchmark opens it for reading.
    H5::File file(dir / "linear_system_analysis.h5", H5::File::write);
    auto *g = file.createChildObject<H5::Group>("initial output")();
    write(g, "state (z)", std::vector<double>(states, 1.0));
    write(g, "output (y)", std::vector<double>(outputs, 1.0));
    g = file.createChildObject<H5::Group>("frequency response analysis")();
    std::vector<double> f(frequencies);
    // Runs from 0.01 (k = 0) to 10 (k = 999), evenly spaced and without a zero frequency.
    for (int k = 0; k < frequencies; ++k)
      f[k] = 0.01 * (k + 1);
    write(g, "excitation frequencies", f);
    write(g, "state response", rows(states, frequencies, 0));
    write(g, "output response", rows(outputs, frequencies, 1));
    g = file.createChildObject<H5::Group>("modal analysis")();
    std::vector<std::complex<double>> ev(modes);
    // From (0, 1) for the first mode to (-4.99, 500) for the last: the imaginary parts are all
    // different and the damping grows with m.
    for (int m = 0; m < modes; ++m)
      ev[m] = {-0.01 * m, 1.0 + m};
    write(g, "eigenvalues", ev);
    write(g, "state modes", rows(states, modes, 2));
    write(g, "output modes", rows(outputs, modes, 3));
    g = file.createChildObject<H5::Group>("eigenanalysis")();
    write(g, "eigenvalues", std::vector<std::complex<double>>(10, {-1, 2}));
    write(g, "eigenvectors", rows(10, 10, 4));
  }
  // One line per row of the state and output datasets. State 13 becomes "/Object[b1] q 1" (13 / 12
  // = 1, 13 % 6 = 1); from state 500 on the letter is u, beginning with "/Object[b41] u 2".
  std::ofstream st((dir / "statetable.asc").string()), in((dir / "inputtable.asc").string()),
    out((dir / "outputtable.asc").string());
  for (int i = 0; i < states; ++i)
    st << "/Object[b" << i / 12 << "] " << (i < states / 2 ? 'q' : 'u') << " " << i % 6 << "\n";
  in << "/Link[in] u 0\n";
  for (int i = 0; i < outputs; ++i)
    out << "/Link[out] y " << i << "\n";
}

// The numeric part of both loads: the file opened, the response and mode datasets read, the
// amplitudes and phases taken (what the reference does with h5py and numpy).
void BM_AnalysisNumbers(benchmark::State &state) {
  editor_bench::window();
  writeResults();
  for (auto _ : state) {
    // Opened anew in each pass, so the cost of opening counts as it does in the reference.
    std::unique_ptr<H5::File> file = G::openAnalysisResults();
    double sum = 0;
    for (const char *name : {"frequency response analysis/state response", "frequency response analysis/output response",
                             "modal analysis/state modes", "modal analysis/output modes"}) {
      const Rows z = G::readComplexRows(*file, name);
      // p is copied from the still empty a, which gives it the same shape; both allocations are
      // part of the time.
      std::vector<std::vector<double>> a(z.size(), std::vector<double>(z[0].size())), p = a;
      for (std::size_t i = 0; i < z.size(); ++i)
        for (std::size_t j = 0; j < z[i].size(); ++j) {
          a[i][j] = std::abs(z[i][j]);
          p[i][j] = G::phaseDegrees(z[i][j]);
        }
      // One amplitude and one phase of each dataset go into the sum, which is then handed to
      // DoNotOptimize so that the results count as used.
      sum += a[0][0] + p[0][0];
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(G::readReals(*file, "frequency response analysis/excitation frequencies"));
    benchmark::DoNotOptimize(G::readComplex(*file, "modal analysis/eigenvalues"));
  }
}

void BM_FrequencyResponseLoad(benchmark::State &state) {
  editor_bench::window();
  writeResults();
  // The widget is built once, outside the timing. From the second pass on, loadData works on a
  // view that already holds the data of the pass before.
  G::FrequencyResponseWidget view;
  for (auto _ : state)
    view.loadData();
}

void BM_ModalAnalysisLoad(benchmark::State &state) {
  editor_bench::window();
  writeResults();
  G::ModalAnalysisWidget view;
  for (auto _ : state)
    view.loadData();
}

void BM_AnalysisDialog(benchmark::State &state) {
  editor_bench::window();
  writeResults();
  for (auto _ : state) {
    // Built and destroyed within the pass, so the time covers the teardown of the views as well as
    // their loading.
    G::LinearSystemAnalysisDialog dialog;
    benchmark::DoNotOptimize(&dialog);
  }
}

// Up to 17 significant digits, enough to carry a double exactly, so most texts are long. Format g
// drops trailing zeros: row 500, column 3 is just "3.5".
std::vector<std::vector<QString>> numbers(int n) {
  std::vector<std::vector<QString>> v(n, std::vector<QString>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      v[i][j] = QString::number(0.001 * i + j, 'g', 17);
  return v;
}

void BM_EvalDialogFill(benchmark::State &state) {
  // The 10^6 texts are made before the loop; only the dialog's own work on them is timed.
  const auto v = numbers(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    G::EvalDialog d(v, 0, nullptr);
    benchmark::DoNotOptimize(&d);
  }
}

void BM_EvalDialogReformat(benchmark::State &state) {
  const auto v = numbers(static_cast<int>(state.range(0)));
  G::EvalDialog d(v, 0, nullptr);
  // Incremented before use, the index runs 1, 2, 3, 4, 0 and round again. It differs from the
  // previous pass each time, which matters because a combo box signals no change when its current
  // index is set again.
  int k = 0;
  for (auto _ : state)
    d.getFormatBox()->setCurrentIndex(++k % 5);
}

// The number formatting is inside the loop here, together with the items. The table owns the items
// and deletes them at the end of the pass, within the time.
void BM_BareTableFill(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    QTableWidget t(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        t.setItem(i, j, new QTableWidgetItem(QString::number(0.001 * i + j, 'g', 6)));
    benchmark::DoNotOptimize(&t);
  }
}

// The project is opened before the browser is built, so that the browser finds the window's 10^4
// rows. Hiding it in each pass makes the next show a real change of visibility.
void BM_ElementBrowserShow(benchmark::State &state) {
  if (!editor_bench::openFreeBodies("browser.jvkx")) {
    state.SkipWithError("the project did not open");
    return;
  }
  G::ElementBrowser<G::Frame> browser(nullptr, "Frame", &editor_bench::window());
  for (auto _ : state) {
    browser.show();
    browser.hide();
  }
}

}

BENCHMARK(BM_AnalysisNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrequencyResponseLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModalAnalysisLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisDialog)->Unit(benchmark::kMillisecond);
// The argument is the side of the square table, so 1000 means 10^6 cells here and in the two
// benchmarks after it.
BENCHMARK(BM_EvalDialogFill)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvalDialogReformat)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTableFill)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementBrowserShow)->Unit(benchmark::kMillisecond);
