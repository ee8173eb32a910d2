// The link dialogs on long reference lists: toWidget and show of a generalized gear with 100
// inputs and of a multiplexer with 100 input signals, beside a plain QTableWidget of the same
// rows (two columns: path and ratio) built and shown in the same binary.
#include "bench/editor/editor_bench.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/project.h"
#include "editor/dialogs/elements/element_property_dialog.h"
#include "editor/mainwindow/mainwindow.h"
#include "testsupport/free_bodies_model.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/namespaces.h"
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTableWidget>
#include <memory>
#include <string>

using namespace JorvakGUI;

namespace editor_bench {

namespace {

constexpr int inputs = 100;

// A project of `inputs` free bodies and, first in the links, the gear G and the multiplexer M.
bool openLists() {
  jorvak_test::FreeBodiesModel model;
  model.bodies = inputs;
  std::string text = jorvak_test::freeBodiesModel(model);
  const std::string links = "<links>\n";
  const auto at = text.find(links);
  if (at == std::string::npos)
    return false;
  std::string gear = "<GeneralizedGear name=\"G\"><gearOutput ref=\"../Object[B1]\"/>";
  std::string mux = std::string("<Multiplexer xmlns=\"") + Plexary::jorvakControlURI + "\" name=\"M\">";
  for (int i = 1; i <= inputs; ++i) {
    gear += "<gearInput ref=\"../Object[B" + std::to_string(i) + "]\" ratio=\"" + std::to_string(i) + "\"/>";
    mux += "<inputSignal ref=\"../Link[S" + std::to_string(i) + "]\"/>";
  }
  gear += "<generalizedForceLaw><BilateralConstraint/></generalizedForceLaw></GeneralizedGear>";
  mux += "</Multiplexer>";
  text.insert(at + links.size(), gear + mux);
  const std::string file = scratch() + "/link_lists.jvkx";
  jorvak_test::writeFile(file, text);
  return window().loadProject(QString::fromStdString(file), false);
}

void BM_LinkDialogToWidgetAndShow(benchmark::State &state) {
  if (!openLists()) {
    state.SkipWithError("the project did not open");
    return;
  }
  Element *link = mw->getProject()->getDynamicSystemSolver()->getLink(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<QDialog> dialog(link->createPropertyDialog());
    auto *d = dynamic_cast<ElementPropertyDialog *>(dialog.get());
    if (!d) {
      state.SkipWithError("the link has no dialog");
      return;
    }
    d->toWidget();
    dialog->show();
    state.PauseTiming();
    dialog.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetLabel(state.range(0) == 0 ? "gear" : "multiplexer");
  state.counters["rows"] = inputs;
}
BENCHMARK(BM_LinkDialogToWidgetAndShow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same rows as plain Qt: a table of paths and ratios in a dialog, shown.
void BM_PlainTableOfTheSameRows(benchmark::State &state) {
  for (auto _ : state) {
    auto dialog = std::make_unique<QDialog>();
    auto *table = new QTableWidget(inputs, 2, dialog.get());
    for (int i = 0; i < inputs; ++i) {
      table->setItem(i, 0, new QTableWidgetItem(QString("../Object[B%1]").arg(i + 1)));
      table->setItem(i, 1, new QTableWidgetItem(QString::number(i + 1)));
    }
    dialog->show();
    state.PauseTiming();
    dialog.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["rows"] = inputs;
}
BENCHMARK(BM_PlainTableOfTheSameRows)->Unit(benchmark::kMillisecond);

}

}
