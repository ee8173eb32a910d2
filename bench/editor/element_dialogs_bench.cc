// The element dialogs: building, filling and showing the system solver's dialog with 1 or 100
// environments in its list, and Apply (fromWidget) of a rigid body's dialog with 1 or 5000
// bodies (10^4 element rows) loaded: it writes its own element only.
#include "bench/editor/editor_bench.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/kinds.h"
#include "editor/core/project.h"
#include "editor/dialogs/elements/element_property_dialog.h"
#include "editor/mainwindow/mainwindow.h"
#include "testsupport/free_bodies_model.h"
#include "testsupport/temp_directory.h"
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <memory>
#include <string>

using namespace JorvakGUI;

namespace editor_bench {

namespace {

// Opens a project of `bodies` free bodies whose system holds `environments` environments.
bool openModel(int bodies, int environments, const std::string &name) {
  jorvak_test::FreeBodiesModel model;
  model.bodies = bodies;
  std::string text = jorvak_test::freeBodiesModel(model);
  const std::string close = "</environments>";
  const auto at = text.find(close);
  if (at == std::string::npos)
    return false;
  std::string more;
  for (int i = 1; i < environments; ++i)
    more += "<JorvakEnvironment><accelerationOfGravity>[0;0;-9.81]</accelerationOfGravity></JorvakEnvironment>";
  text.insert(at, more);
  const std::string file = scratch() + "/" + name + ".jvkx";
  jorvak_test::writeFile(file, text);
  return window().loadProject(QString::fromStdString(file), false);
}

void BM_SystemSolverDialogToWidgetAndShow(benchmark::State &state) {
  const int environments = static_cast<int>(state.range(0));
  if (!openModel(1, environments, "environments_" + std::to_string(environments))) {
    state.SkipWithError("the project did not open");
    return;
  }
  DynamicSystemSolver *system = mw->getProject()->getDynamicSystemSolver();
  for (auto _ : state) {
    std::unique_ptr<QDialog> dialog(system->createPropertyDialog());
    static_cast<ElementPropertyDialog *>(dialog.get())->toWidget();
    dialog->show();
    // Closing is not measured; the events the dialog posted are delivered before the next.
    state.PauseTiming();
    dialog.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["environments"] = environments;
}
BENCHMARK(BM_SystemSolverDialogToWidgetAndShow)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_RigidBodyApplyInAProject(benchmark::State &state) {
  const int bodies = static_cast<int>(state.range(0));
  if (!openModel(bodies, 1, "rigid_bodies_" + std::to_string(bodies))) {
    state.SkipWithError("the project did not open");
    return;
  }
  Element *body = mw->getProject()->getDynamicSystemSolver()->getObject(0);
  std::unique_ptr<QDialog> dialog(body ? body->createPropertyDialog() : nullptr);
  auto *d = dynamic_cast<ElementPropertyDialog *>(dialog.get());
  if (!d) {
    state.SkipWithError("the body has no dialog");
    return;
  }
  d->toWidget();
  for (auto _ : state)
    d->fromWidget();
  state.counters["bodies"] = bodies;
}
BENCHMARK(BM_RigidBodyApplyInAProject)->Arg(1)->Arg(5000)->Unit(benchmark::kMicrosecond);

}

}
