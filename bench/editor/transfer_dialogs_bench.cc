// The linear transfer system's resize at a state size of 100: the system matrix set from 1 to
// 100 rebuilds its own grid (10^4 cells) and lets the dialog size the state, B, C and D to it.
// Beside it the same cells built as plain line edits (text and placeholder "0") in grid layouts,
// the form the dialog uses.
#include "bench/editor/editor_bench.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/project.h"
#include "editor/dialogs/elements/element_property_dialog.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/values/matrix_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "testsupport/free_bodies_model.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/namespaces.h"
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <memory>
#include <string>

using namespace JorvakGUI;

namespace editor_bench {

namespace {

constexpr int states = 100;

bool openTransferSystem() {
  jorvak_test::FreeBodiesModel model;
  model.bodies = 1;
  std::string text = jorvak_test::freeBodiesModel(model);
  const std::string links = "<links>\n";
  const auto at = text.find(links);
  if (at == std::string::npos)
    return false;
  // Matrices in the grid form, so that the dialog shows grids.
  const std::string one = std::string("<xmlMatrix xmlns=\"") + Plexary::plexaryURI + "\"><row><ele>1</ele></row></xmlMatrix>";
  text.insert(at + links.size(), std::string("<LinearTransferSystem xmlns=\"") + Plexary::jorvakControlURI +
                                   "\" name=\"T\"><inputSignal ref=\"../Link[T]\"/><systemMatrix>" + one +
                                   "</systemMatrix><inputMatrix>" + one + "</inputMatrix></LinearTransferSystem>");
  const std::string file = scratch() + "/transfer_system.jvkx";
  jorvak_test::writeFile(file, text);
  return window().loadProject(QString::fromStdString(file), false);
}

ExtWidget *rowOf(ElementPropertyDialog &d, const QString &label) {
  for (ExtWidget *r : d.getRows())
    if (r->objectName() == label)
      return r;
  return nullptr;
}

void BM_LinearTransferSystemResize(benchmark::State &state) {
  if (!openTransferSystem()) {
    state.SkipWithError("the project did not open");
    return;
  }
  std::unique_ptr<QDialog> dialog(mw->getProject()->getDynamicSystemSolver()->getLink(0)->createPropertyDialog());
  auto *d = dynamic_cast<ElementPropertyDialog *>(dialog.get());
  ExtWidget *a = d ? rowOf(*d, "System matrix") : nullptr;
  if (!a) {
    state.SkipWithError("no system matrix row");
    return;
  }
  d->toWidget();
  for (const char *label : {"Initial state", "Output matrix", "Feedthrough matrix"})
    rowOf(*d, label)->setActive(true);
  CustomSpinBox *size = a->getFirstWidget<SquareMatSizeVarBase>()->getSpinBox();
  for (auto _ : state) {
    size->setValue(states);
    state.PauseTiming();
    if (rowOf(*d, "Input matrix")->getFirstWidget<PhysicalVariableWidget>()->rows() != states) {
      state.SkipWithError("the input matrix was not resized");
      return;
    }
    size->setValue(1);
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["cells"] = states * states + 3 * states + 1;
}
BENCHMARK(BM_LinearTransferSystemResize)->Unit(benchmark::kMillisecond);

// The same cells as plain Qt: A, x0, B, C and D as line edits in grid layouts.
void BM_PlainGridsOfTheSameCells(benchmark::State &state) {
  const int shapes[][2] = {{states, states}, {states, 1}, {states, 1}, {1, states}, {1, 1}};
  for (auto _ : state) {
    auto owner = std::make_unique<QWidget>();
    auto *outer = new QVBoxLayout(owner.get());
    for (const auto &shape : shapes) {
      auto *grid = new QGridLayout;
      for (int i = 0; i < shape[0]; ++i)
        for (int j = 0; j < shape[1]; ++j) {
          auto *cell = new QLineEdit("0", owner.get());
          cell->setPlaceholderText("0");
          grid->addWidget(cell, i, j);
        }
      outer->addLayout(grid);
    }
    state.PauseTiming();
    owner.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["cells"] = states * states + 3 * states + 1;
}
BENCHMARK(BM_PlainGridsOfTheSameCells)->Unit(benchmark::kMillisecond);

}

}
