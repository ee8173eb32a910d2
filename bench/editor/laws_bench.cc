// The tyre models: a Magic Formula Sharp widget built and shown beside 64 plain rows of label,
// line edit and combo box; the keyed values of a tyre property file read beside one pass of a
// QTextStream over the same file, and the whole import with the file name's evaluation.
#include "bench/editor/editor_bench.h"
#include "editor/widgets/laws/tyre_widgets.h"
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextStream>
#include <QVBoxLayout>

using namespace JorvakGUI;

namespace editor_bench {

namespace {

void show(QWidget &w) {
  w.show();
  w.layout()->activate();
  QApplication::processEvents();
}

void BM_BarePropertyRows(benchmark::State &state) {
  window();
  for (auto _ : state) {
    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    for (int i = 0; i < 64; ++i) {
      auto *row = new QWidget;
      auto *h = new QHBoxLayout(row);
      h->addWidget(new QLabel("row " + QString::number(i)));
      h->addWidget(new QLineEdit("0"));
      auto *combo = new QComboBox;
      combo->addItems({"Scalar", "Editor"});
      h->addWidget(combo);
      layout->addWidget(row);
    }
    show(w);
  }
}

void BM_MagicFormulaSharpShown(benchmark::State &state) {
  window();
  for (auto _ : state) {
    MagicFormulaSharpWidget w;
    show(w);
  }
}

const QString propertyFile = JORVAK_ROLLING_WHEEL_PROP;

void BM_BareTextStreamPass(benchmark::State &state) {
  for (auto _ : state) {
    QFile f(propertyFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
      state.SkipWithError("no property file");
    QTextStream in(&f);
    QString line;
    int n = 0;
    while (in.readLineInto(&line))
      n += line.size();
    benchmark::DoNotOptimize(n);
  }
}

void BM_TyreFileImport(benchmark::State &state) {
  std::array<QString, 12> values;
  for (auto _ : state)
    if (!readTyreFileKeys(propertyFile, values))
      state.SkipWithError("no property file");
}

// The whole import as the file name's change starts it: the name evaluated by the window's
// evaluator, the file read, the twelve defaults set.
void BM_MagicFormula62Import(benchmark::State &state) {
  window();
  MagicFormula62Widget w;
  const QString name = "\"" + propertyFile + "\"";
  for (auto _ : state)
    w.inputFileChanged(name);
}

}

BENCHMARK(BM_BarePropertyRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MagicFormulaSharpShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTextStreamPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TyreFileImport)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MagicFormula62Import)->Unit(benchmark::kMicrosecond);

}
