// A symmetric 20 x 20 grid of 3 x 3 blocks (a flexible body's mode-pair integrals) read from
// its XML and linked, beside the bare toolkit making the same 3600 line edits with their texts
// and one combo box per block.
#include "bench/editor/editor_bench.h"
#include "editor/core/namespaces.h"
#include "editor/widgets/fedata/data_arrays.h"
#include "editor/widgets/xml_text.h"
#include "xmlhelper/dom.h"
#include <benchmark/benchmark.h>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;

namespace editor_bench {

namespace {

// 400 blocks of 9 entries make 3600 values; the XML grid and the plain widgets both take their
// size from here, which keeps the two timings comparable.
constexpr int blocks = 20, size = 3;

// The value i + j + r + c stays the same when i and j, or r and c, change places, so the grid is
// symmetric as a whole and within each block: block (2, 5), entry (0, 1) and block (5, 2), entry
// (1, 0) both hold 8.
std::string gridText() {
  const std::string f = Plexary::jorvakFlexibleBodyURI, pv = Plexary::plexaryURI;
  std::string t = "<K xmlns='" + f + "' xmlns:pv='" + pv + "'>";
  for (int i = 0; i < blocks; ++i) {
    t += "<row>";
    for (int j = 0; j < blocks; ++j) {
      t += "<ele><pv:xmlMatrix>";
      for (int r = 0; r < size; ++r) {
        t += "<pv:row>";
        for (int c = 0; c < size; ++c)
          t += "<pv:ele>" + std::to_string(i + j + r + c) + "</pv:ele>";
        t += "</pv:row>";
      }
      t += "</pv:xmlMatrix></ele>";
    }
    t += "</row>";
  }
  return t + "</K>";
}

void BM_PlainLineEditsAndCombos(benchmark::State &state) {
  window();
  for (auto _ : state) {
    // The parent is local to the iteration and deletes its children, so their destruction is timed
    // along with their creation.
    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    for (int b = 0; b < blocks * blocks; ++b) {
      auto *combo = new QComboBox(&w);
      combo->addItems({"Matrix", "File", "Editor"});
      layout->addWidget(combo);
      for (int k = 0; k < size * size; ++k) {
        auto *e = new QLineEdit(&w);
        e->setPlaceholderText("0");
        e->setText(QString::number(b + k));
        layout->addWidget(e);
      }
    }
  }
}

void BM_SymmetricGridRead(benchmark::State &state) {
  window();
  auto doc = scratchDocument();
  // Parsed once ahead of the loop: the timing covers building, filling and destroying the widget,
  // not turning text into DOM.
  xercesc::DOMElement *grid = parseElement(QString::fromStdString(gridText()), doc.get());
  doc->appendChild(grid);
  for (auto _ : state) {
    TwoDimMatArrayWidget w(0, 0, 0, true, JORVAKFLEX);
    w.initializeUsingXML(grid);
    benchmark::DoNotOptimize(w.getCells().size());
  }
}

}

BENCHMARK(BM_PlainLineEditsAndCombos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SymmetricGridRead)->Unit(benchmark::kMillisecond);

}
